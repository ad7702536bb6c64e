// QLatin1String reads its bytes as Latin-1: a Chinese literal in it never equals the same
// text in a QString, so a comparison with one silently fails. Literals outside ASCII belong
// in QStringLiteral.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

TEST(SourceText, NoNonAsciiLatin1Literals) {
  const QString root = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../src"));
  ASSERT_TRUE(QDir(root).exists()) << root.toStdString();
  static const QRegularExpression bad(QStringLiteral("QLatin1String\\(\"[^\"]*[^\\x{0}-\\x{7f}][^\"]*\"\\)"));
  QStringList found;
  int files = 0;
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ++files;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
      if (bad.match(lines[i]).hasMatch()) found << QStringLiteral("%1:%2").arg(it.filePath()).arg(i + 1);
  }
  EXPECT_GT(files, 100);
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Typed text is matched as text: every LIKE that takes a bound value carries the escape
// clause of the one helper (LikeCond / LikeContains), so % _ and \ in a search never act as
// wildcards. The goods search index is the one exception: it is handed only texts without
// wildcards (GoodsFindUsable) and narrows candidates that are tested again with the helper.
TEST(SourceText, EveryLikeWithABoundValueEscapes) {
  const QString root = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../src"));
  static const QRegularExpression bare(QStringLiteral("\\blike\\s+(\\?(?!\\s*escape)|'%'\\s*\\|\\|\\s*\\?)"),
                                       QRegularExpression::CaseInsensitiveOption);
  QStringList found;
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(QLatin1String("ledger/goodsfind.cpp"))) continue;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
      if (bare.match(lines[i]).hasMatch()) found << QStringLiteral("%1:%2").arg(path).arg(i + 1);
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
