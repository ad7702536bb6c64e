// The windows test runs on an offscreen screen of the size QW_SCREEN names ("1024x768" when
// unset), so that what fits is what fits on such a computer.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QByteArray size = qgetenv("QW_SCREEN");
  if (size.isEmpty()) size = "1024x768";
  const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(QString::fromLatin1(size));
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (m.hasMatch() && (platform.isEmpty() || platform == "offscreen")) {
    const QString path = QDir::temp().filePath(QStringLiteral("qw_screen_%1.json").arg(QString::fromLatin1(size)));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      f.write(QStringLiteral("{\"screens\":[{\"name\":\"shop\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                             "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                  .arg(m.captured(1), m.captured(2))
                  .toUtf8());
      f.close();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    }
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
