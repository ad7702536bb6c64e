// The programs' command-line answers (--help, --version).
#include "shell/cmdline.h"

#include "base/productinfo.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

QString CommandLineUsage(const QString& program, const QString& dir) {
  const QDir d(dir);
  // The comparison is case-sensitive, and a name other than the till's gets the back-office text.
  // That text also ends with the note on the first start, which the till's leaves out.
  const bool till = program == QLatin1String("Tillory");
  QString t = QStringLiteral("用法：%1 [--help] [--version]\n").arg(program);
  t += till ? QStringLiteral("%1：进销存系统的前台收银程序。\n").arg(program)
            : QStringLiteral("%1：进销存系统的后台管理程序。\n").arg(program);
  t += QStringLiteral("\n  程序目录：%1\n").arg(QDir::toNativeSeparators(d.absolutePath()));
  t += QStringLiteral("  数据库：  %1\n").arg(QDir::toNativeSeparators(d.absoluteFilePath(QStringLiteral("data/tzb.db"))));
  t += QStringLiteral("  收银设备：%1（小票打印机、钱箱、顾客显示屏的设置）\n")
           .arg(QDir::toNativeSeparators(d.absoluteFilePath(QStringLiteral("pos.ini"))));
  t += QStringLiteral("\n  --help     显示本说明并退出\n  --version  显示版本并退出\n");
  if (!till) t += QStringLiteral("\n数据库不存在时，第一次启动会自动建立；用 admin 登录，初始密码为空。\n");
  return t;
}

QString CommandLineVersion(const QString& program) {
  return QStringLiteral("%1 %2\n").arg(program, GetProductInfo().ProductVersion);
}

int AnswerCommandLine(const QStringList& args, const QString& program, const QString& dir, QString* out) {
  // The first known argument decides: "--version --help" prints the version. Unknown arguments are
  // passed over, so "x --help" still prints the usage. With no match, out stays untouched and -1
  // lets the program start.
  for (const QString& a : args) {
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      *out = CommandLineUsage(program, dir);
      return 0;
    }
    if (a == QLatin1String("--version")) {
      *out = CommandLineVersion(program);
      return 0;
    }
  }
  return -1;
}

int AnswerCommandLine(int argc, char** argv, const QString& program) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // The program folder is the executable's; /proc names it even when started through a link.
  QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  // Without a readable /proc link the path comes from argv[0]; a relative one is resolved against
  // the current folder.
  if (exe.isEmpty() && argc > 0) exe = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
  QString text;
  const int code = AnswerCommandLine(args, program, QFileInfo(exe).absolutePath(), &text);
  if (code >= 0) {
    // The text goes out as UTF-8 whatever the locale, and is flushed before the caller gets the
    // exit code.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
  }
  return code;
}
