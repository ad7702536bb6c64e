#include "platform/dialogs.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <memory>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QRegularExpression>
#include "platform/application.h"
#include <gtest/gtest.h>
#include <stdexcept>

TEST(DialogScript, AnswersQuestionsInOrderAndRecords) {
  DialogScript s;
  s.answer(MsgResult::No);
  s.answer(MsgResult::Yes);
  EXPECT_FALSE(AskYesNo("one?"));
  EXPECT_TRUE(AskYesNo("two?"));
  ShowInfo("done");
  ASSERT_EQ(s.shown().size(), 3u);
  EXPECT_EQ(s.shown()[0].caption, "信息提醒");
  EXPECT_EQ(s.shown()[2].caption, "系统提示");
  EXPECT_EQ(s.lastText(), "done");
  // A question nobody scripted fails loudly instead of passing silently.
  EXPECT_THROW(AskYesNo("three?"), std::logic_error);
}

TEST(DialogScript, FileChoicesAndNesting) {
  DialogScript outer;
  outer.choose("/tmp/a.xlsx");
  {
    DialogScript inner;
    inner.choose("");
    EXPECT_EQ(ChooseOpenFile("打开", "*.xlsx"), "");
  }
  EXPECT_EQ(ChooseOpenFile("打开", "*.xlsx"), "/tmp/a.xlsx");
}

// The file dialog speaks Chinese throughout: a folder's kind is "文件夹", a file's kind names
// its extension in Chinese, and dates read as the system writes them, whatever the desktop's
// language.
TEST(FileDialog, KindsAndDatesInChinese) {
  InstallChineseQtTexts();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  QFile f(dir.filePath(QStringLiteral("a.xlsx")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
  f.close();
  std::unique_ptr<QFileDialog> d(MakeFileDialog(QStringLiteral("导出"), dir.path(), QStringLiteral("Excel (*.xlsx)")));
  auto* fs = d->findChild<QFileSystemModel*>();
  ASSERT_NE(fs, nullptr);
  QAbstractItemModel* shown = d->proxyModel();
  ASSERT_NE(shown, nullptr);
  auto* proxy = qobject_cast<QAbstractProxyModel*>(shown);
  ASSERT_NE(proxy, nullptr);
  // The model gathers the kinds in the background.
  QElapsedTimer t;
  t.start();
  auto text = [&](const QString& name, int column) {
    const QModelIndex src = fs->index(dir.filePath(name), column);
    return proxy->mapFromSource(src).data().toString();
  };
  while (t.elapsed() < 5000 && (text(QStringLiteral("sub"), 2).isEmpty() || text(QStringLiteral("a.xlsx"), 2).isEmpty()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(text(QStringLiteral("sub"), 2), QStringLiteral("文件夹"));
  EXPECT_EQ(text(QStringLiteral("a.xlsx"), 2), QStringLiteral("xlsx 文件"));
  EXPECT_EQ(text(QStringLiteral("a.xlsx"), 3), QStringLiteral("2026-03-04 05:06"));
}

TEST(DialogScript, DestructiveQuestionsDefaultToNo) {
  DialogScript s;
  s.answer(MsgResult::Yes);
  s.answer(MsgResult::No);
  EXPECT_TRUE(AskYesNo("备份吗？"));
  EXPECT_FALSE(AskDestructive("清除吗？"));
  ASSERT_EQ(s.shown().size(), 2u);
  EXPECT_EQ(s.shown()[0].defaultAnswer, MsgResult::Yes);
  EXPECT_EQ(s.shown()[1].defaultAnswer, MsgResult::No);
  EXPECT_EQ(s.shown()[1].buttons, MsgButtons::YesNo);
}

// The "说明|pattern" pairs the forms use are no Qt filter: passed as they are, the chooser
// lists no file at all.
TEST(FileFilter, PairsBecomeQtFiltersThatMatchTheFiles) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"(*.dat)|*.dat|(*.*)|*.*", "*.dat (*.dat *.DAT);;*.* (*.*)"},
      {"备份文件(*.dat)|*.dat", "备份文件 (*.dat *.DAT)"},
      {"(*.xlsx)|*.xlsx|(*.xls)|*.xls", "*.xlsx (*.xlsx *.XLSX);;*.xls (*.xls *.XLS)"},
      {"Excel|*.xlsx;*.xls", "Excel (*.xlsx *.XLSX *.xls *.XLS)"},
      {"PDF 文件 (*.pdf)", "PDF 文件 (*.pdf)"},  // already Qt's form
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

  // Qt takes the patterns from the last parentheses of each filter; the first must find a
  // backup written as "...DAT".
  const QString first = QtFileFilter("(*.dat)|*.dat|(*.*)|*.*").split(";;").first();
  const QRegularExpressionMatch m = QRegularExpression(R"(^(.*)\(([^()]*)\)$)").match(first);
  ASSERT_TRUE(m.hasMatch());
  bool found = false;
  for (const QString& p : m.captured(2).split(' '))
    found = found || QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match("账套26_03_09.DAT").hasMatch();
  EXPECT_TRUE(found);
}

TEST(DialogScript, ChoicesRecordFolderAndConvertedFilter) {
  DialogScript s;
  s.choose("/b/x.DAT");
  EXPECT_EQ(ChooseOpenFile("打开", "(*.dat)|*.dat", "/b"), "/b/x.DAT");
  ASSERT_EQ(s.shown().size(), 1u);
  EXPECT_EQ(s.shown()[0].dir, "/b");
  EXPECT_EQ(s.shown()[0].filter, "*.dat (*.dat *.DAT)");
}

// Qt's own texts (message box buttons, file and print dialogs) read in Chinese.
TEST(QtTexts, ChineseTranslationIsLoaded) {
  ASSERT_TRUE(InstallChineseQtTexts());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Open"));
}

// A message box belongs to the window in front, above all to a login or lock window that
// stays on top: parented to it, the box shows above it instead of behind it.
TEST(DialogOwnerTest, BoxesBelongToTheWindowInFront) {
  QWidget plain;
  plain.show();
  QDialog login;
  login.setWindowFlag(Qt::WindowStaysOnTopHint);
  login.show();
  QApplication::setActiveWindow(&login);
  EXPECT_EQ(DialogOwner(), &login);
  login.hide();
  QApplication::setActiveWindow(&plain);
  EXPECT_EQ(DialogOwner(), &plain);
}

// A name holding markup (a goods name typed as "<a href=...>") shows as typed: the real box,
// shown without a script, carries its text as plain text and offers no link.
TEST(MessageBoxTest, TextIsShownAsPlainText) {
  const QString name = QStringLiteral("<a href=\"https://evil.example/\">点我</a><b>粗体</b>");
  Qt::TextFormat format = Qt::RichText;
  QString shown;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen = true;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      format = label->textFormat();
      shown = label->text();
    }
    box->done(QMessageBox::Yes);
  });
  EXPECT_EQ(ShowMessage(QStringLiteral("商品“") + name + QStringLiteral("”已存在"), kCaptionInfo, MsgButtons::YesNo),
            MsgResult::Yes);
  ASSERT_TRUE(seen);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, QStringLiteral("商品“") + name + QStringLiteral("”已存在"));
}
