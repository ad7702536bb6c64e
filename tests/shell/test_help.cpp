// The daily tip's rotation and start switch, the memo pad shared between operators.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "shell/commands.h"
#include "shell/helpforms.h"
#include "shell/helplogic.h"
#include "shell/mainform.h"
#include "shell/settingslogic.h"
#include "base/progdir.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "forms/formhost.h"

#include <QTextBrowser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class TipTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    ExecSql("delete from tzb_mryt");
    for (int i = 1; i <= 5; ++i)
      ExecSql("insert into tzb_mryt (id, mr_ts, mr_state, mr_rq) values (?, ?, '0', '')", {i, QString("贴士%1").arg(i)});
  }
  void TearDown() override { Session().clear(); }
  static int Marked() { return QueryScalar("select count(*) from tzb_mryt where mr_state='1'").toInt(); }
  TestDb db;
  const QDate day{2026, 3, 12};
};

TEST_F(TipTest, RotationWrapsBothWaysAndMovesTheOneMark) {
  TF_Mryt w;
  w.today = day;
  w.FormActivate();
  EXPECT_EQ(w.currentTip(), 1);
  EXPECT_EQ(w.lMsg->text(), "贴士1");
  QList<qint64> seen;
  for (int i = 0; i < 5; ++i) {
    w.btnNextClick();
    seen << w.currentTip();
    EXPECT_EQ(Marked(), 1);
  }
  EXPECT_EQ(seen, (QList<qint64>{2, 3, 4, 5, 1}));
  w.btnPrevClick();
  EXPECT_EQ(w.currentTip(), 5);
  EXPECT_EQ(w.lMsg->text(), "贴士5");
  EXPECT_EQ(QueryScalar("select mr_rq from tzb_mryt where mr_state='1'"), "2026-03-12");
  EXPECT_EQ(QueryScalar("select id from tzb_mryt where mr_state='1'"), "5");
}

TEST_F(TipTest, StartTipFollowsTheShownMarkAndDay) {
  // The default rows: all unmarked, all carrying an old date: the first start skips tip 1.
  ExecSql("update tzb_mryt set mr_rq='2011-1-1'");
  EXPECT_EQ(ChooseStartTip(day), 2);
  MarkTipShown(2, day, true);
  // The same day: tip 1 still comes first and is old, so the second in order (3) ...
  EXPECT_EQ(ChooseStartTip(day), 3);
  // ... and with tip 1 shown today, that tip stays the choice on the same day.
  MarkTipShown(1, day, true);
  EXPECT_EQ(ChooseStartTip(day), 2);
  ExecSql("update tzb_mryt set mr_rq='' where id=2");
  EXPECT_EQ(ChooseStartTip(day), 2);
  // A single tip dated another day is shown anyway.
  ExecSql("delete from tzb_mryt where id<>4");
  EXPECT_EQ(ChooseStartTip(day), 4);
}

TEST_F(TipTest, StartSwitchFollowsTheBoxOnExit) {
  {
    TF_Mryt w;
    w.FormActivate();
    EXPECT_TRUE(w.chkDisp->isChecked());
    w.chkDisp->setChecked(false);
    w.btnExitClick();
  }
  EXPECT_FALSE(TipShownAtStart());
  {
    TF_Mryt w;
    w.FormActivate();
    EXPECT_FALSE(w.chkDisp->isChecked());
    w.chkDisp->setChecked(true);
    w.btnExitClick();
  }
  EXPECT_TRUE(TipShownAtStart());
}

TEST(MemoSearch, FromTheSecondCharacterIgnoringCase) {
  EXPECT_EQ(FindInMemo("Apple apple", "APPLE"), 6);
  EXPECT_EQ(FindInMemo("xabc", " ABC "), 1);
  EXPECT_EQ(FindInMemo("abc", "zz"), -1);
  EXPECT_EQ(FindInMemo("abc", "  "), -1);
}

class MemoTest : public ::testing::Test {
protected:
  void SetUp() override { Session().clear(); }
  TestDb db;
};

TEST_F(MemoTest, RichTextIsSavedAndReadBackByAnotherOperator) {
  EXPECT_EQ(RowCount("tzb_bqjl"), 0);
  {
    Session().CurOperatorName = "admin";
    TF_Bqjl w;
    w.FormActivate();
    w.bqNote->setPlainText("进货提醒");
    w.bqNote->document()->setModified(true);
    w.bqNote->selectAll();
    w.btnJcClick();
    w.FormClose();
  }
  EXPECT_EQ(RowCount("tzb_bqjl"), 1);
  {
    Session().CurOperatorName = "张三";
    TF_Bqjl w;
    w.FormActivate();
    EXPECT_EQ(w.bqNote->toPlainText(), "进货提醒");
    QTextCursor c(w.bqNote->document());
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    // His change goes into the same row.
    w.bqNote->append("第二行");
    w.FormClose();
  }
  EXPECT_EQ(RowCount("tzb_bqjl"), 1);
  EXPECT_TRUE(LoadMemo().contains("第二行"));
  // Closing without a change writes nothing.
  ExecSql("update tzb_bqjl set bq_txt='外部修改'");
  {
    TF_Bqjl w;
    w.FormActivate();
    w.FormClose();
  }
  EXPECT_EQ(LoadMemo(), "外部修改");
}

TEST_F(MemoTest, AMemoClosedEmptyStoresTheNoContentText) {
  {
    TF_Bqjl w;
    w.FormActivate();
    w.bqNote->clear();
    w.bqNote->document()->setModified(true);
    w.FormClose();
    EXPECT_EQ(w.bqNote->toPlainText(), "无内容");
  }
  EXPECT_EQ(LoadMemo(), "无内容");
  TF_Bqjl w;
  w.FormActivate();
  EXPECT_EQ(w.bqNote->toPlainText(), "无内容");
}

TEST_F(MemoTest, SearchSelectsTheFoundCharacter) {
  TF_Bqjl w;
  w.FormActivate();
  w.bqNote->setPlainText("今天要给客户ABC发货");
  w.tword->setText("abc");
  w.btnSearchClick();
  EXPECT_EQ(w.bqNote->textCursor().selectionStart(), 6);
  EXPECT_EQ(w.bqNote->textCursor().selectedText(), "A");
  w.tword->setText("无此文字");
  w.btnSearchClick();
  EXPECT_FALSE(w.bqNote->textCursor().hasSelection());
}

}  // namespace

namespace {

// The help window's buttons open their windows through the registry, as the main window
// and the sales query do.
TEST_F(TipTest, HelpWindowOpensTheRegisteredWindows) {
  RegisterPeripheryForms();
  for (const char* name : {"TF_Mryt", "TF_Rjbz", "TF_About", "TF_Bqjl", "TF_Sjtx", "TF_Kdgs", "TF_Kdddy", "TF_Kdddy_Sele"})
    EXPECT_TRUE(IsFormRegistered(QString::fromLatin1(name))) << name;
  QStringList opened;
  SetModalRunner([&](QDialog* d) {
    opened << d->windowTitle();
    return 0;
  });
  TF_Rjbz w;
  w.btn_MrytClick();
  w.btn_SjtxClick();
  w.btn_AboutClick();
  SetModalRunner({});
  EXPECT_EQ(opened, (QStringList{"每日一贴", "今日事件提醒", "关于软件"}));
  // Without a readme.htm in the program folder the built-in help is shown.
  EXPECT_TRUE(w.Web1->toPlainText().contains("软件帮助"));
}

// The guide the help button opens is built beside the programs, and every picture it shows is
// there with it.
TEST(HelpDocument, ShippedBesideTheProgramsWithItsPictures) {
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const char* page : {"readme.htm", "readme2.htm", "readme3.htm"}) {
    QFile f(bin.filePath(QString::fromLatin1(page)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page << " is not installed";
  }
  QFile guide(bin.filePath(QStringLiteral("readme2.htm")));
  ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(guide.readAll());
  for (const char* topic : {"登录", "系统设置", "基础资料", "采购进货", "商品销售", "退货", "收款", "库存", "收银", "备份"})
    EXPECT_TRUE(html.contains(QString::fromUtf8(topic))) << topic;
  static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
  int pictures = 0;
  for (auto m = img.globalMatch(html); m.hasNext(); ++pictures) {
    const QString file = m.next().captured(1);
    EXPECT_TRUE(QFileInfo(bin.filePath(file)).size() > 0) << file.toStdString();
  }
  EXPECT_GT(pictures, 0);
}

// The guide describes the system as it is: every command of the main window and of the
// point-of-sale report menu is named in it by its caption, the settings pages by the window's
// own tab names, and nothing is said to be missing from this version.
TEST(HelpDocument, NamesEveryMainWindowCommandInTheWindowsOwnWords) {
  QFile guide(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("readme2.htm")));
  ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(guide.readAll());
  static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)$"));
  for (const TCommand& c : CommandTable()) {
    const QString caption = QString(c.caption).remove(accelerator);
    if (!caption.isEmpty()) EXPECT_TRUE(html.contains(caption)) << c.button.toStdString() << " " << caption.toStdString();
  }
  for (int page : PageOrder()) EXPECT_TRUE(html.contains(PageName(page))) << page;
  for (const char* tab : {"系统参数", "POS参数", "钱箱参数", "条码秤参数", "微信支付宝参数"})
    EXPECT_TRUE(html.contains(QString::fromUtf8(tab))) << tab;
  EXPECT_FALSE(html.contains(QStringLiteral("尚未包含")));
  EXPECT_FALSE(html.contains(QStringLiteral("收银参数")));
}

// The guide promises what the system does and says what a day's work needs: the statements a
// workshop's and a cashier's day tripped over, in the windows' own words, and none of the
// promises the system does not keep.
TEST(HelpDocument, SaysWhatTheSystemDoesAndNothingItDoesNot) {
  QFile guide(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("readme2.htm")));
  ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(guide.readAll());
  for (const char* said : {"“回款金额”一列和“销售收款”按钮只在启用“单据收款”", "不在单据列表中列出",
                           "整单退货(F7)", "给出的是打折前的单价", "380", "商品销售实收金额默认为", "采购进货实付金额默认为",
                           "日期为录入当天", "移动加权平均", "报价单不会转为销售单", "“打印”打印报价列表",
                           "<kbd>F10</kbd>", "先选好客户再点“增加”", "先选好供货商再点“增加”", "0.365", "0.37",
                           "销售单标题1/2", "公司信息", "对账单第一行是“上期结余”", "不再单独列出",
                           "等于抬头“截至期末累计欠款”", "对以前期间单据的“单据收款”"})
    EXPECT_TRUE(html.contains(QString::fromUtf8(said))) << said;
  for (const char* promise : {"可以从原销售单中选", "客户确认后转为销售", "加权平均或先进先出", "按 <kbd>F2</kbd> 锁定屏幕。各功能",
                              "只计入打印对账单时的累计欠款"})
    EXPECT_FALSE(html.contains(QString::fromUtf8(promise))) << promise;
  // The help window is 974 pixels wide: the page never is wider.
  static const QRegularExpression width(QStringLiteral("\\.page \\{[^}]*max-width: (\\d+)px;[^}]*box-sizing: border-box"));
  const QRegularExpressionMatch m = width.match(html);
  ASSERT_TRUE(m.hasMatch());
  EXPECT_LE(m.captured(1).toInt(), 974 - 20);  // room for the scroll bar
}

// F1 and the help button open their pages with the desktop's browser; a page that is missing
// is reported instead of nothing happening.
TEST_F(TipTest, HelpPagesOpenOrTheirAbsenceIsReported) {
  QList<QUrl> opened;
  SetDesktopOpener([&](const QUrl& u) { opened << u; });
  SetBrowserFinder([] { return true; });
  const QString page2 = ProgramPath(QStringLiteral("readme2.htm"));
  {
    DialogScript d;
    EXPECT_FALSE(OpenHelpDocument(QStringLiteral("readme2.htm")));
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_TRUE(d.lastText().contains(QStringLiteral("找不到帮助文档")));
    EXPECT_TRUE(d.lastText().contains(QDir::toNativeSeparators(page2)));
  }
  EXPECT_TRUE(opened.isEmpty());
  for (const QString& name : {QStringLiteral("readme.htm"), QStringLiteral("readme2.htm")}) {
    QFile f(ProgramPath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body>帮助</body></html>");
  }
  {
    DialogScript d;
    TF_MainForm main;
    EXPECT_TRUE(main.FormKeyDown(Qt::Key_F1));
    main.ButtonClick(QStringLiteral("btn_Help"));
    EXPECT_TRUE(d.shown().empty());
  }
  SetDesktopOpener({});
  SetBrowserFinder({});
  EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(ProgramPath(QStringLiteral("readme.htm"))),
                                 QUrl::fromLocalFile(page2)}));
}

// Without a browser on the desktop the guide opens inside the program, and nothing is handed
// to the desktop (which would show an empty terminal window).
TEST_F(TipTest, WithoutABrowserTheGuideOpensInsideTheProgram) {
  QList<QUrl> opened;
  SetDesktopOpener([&](const QUrl& u) { opened << u; });
  SetBrowserFinder([] { return false; });
  {
    QFile f(ProgramPath(QStringLiteral("readme2.htm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body>进销存使用说明</body></html>");
  }
  QStringList shown;
  {
    ScopedModalRunner runner([&](QDialog* d) {
      if (auto* page = dynamic_cast<TF_HelpPage*>(d)) shown << d->windowTitle() + u'|' + page->Web1->toPlainText();
      return 0;
    });
    DialogScript d;
    TF_MainForm main;
    main.ButtonClick(QStringLiteral("btn_Help"));
    EXPECT_TRUE(d.shown().empty());
  }
  SetDesktopOpener({});
  SetBrowserFinder({});
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(shown, QStringList{QStringLiteral("帮助文档|进销存使用说明")});
}

// What a workshop's and a till's first day needs is in the guide, in the program's own words:
// the settings that make the production buttons appear and put the fees into the product's
// cost, the supervisor's consent to a till return, the scale-code layout, the receipt queue.
TEST(HelpDocument, TellsWhatTheFirstDayNeedsInTheProgramsOwnWords) {
  QFile guide(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("readme2.htm")));
  ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(guide.readAll());
  QStringList captions;
  for (const ParamControl& c : ParamControls()) captions << c.caption;
  for (const char* setting : {"启用生产入库、生产退库功能", "启用加工费或人工费功能", "加工费或人工费记入产品成本"}) {
    EXPECT_TRUE(captions.contains(QString::fromUtf8(setting))) << setting << " is no setting of the program";
    EXPECT_TRUE(html.contains(QString::fromUtf8(setting))) << setting;
  }
  for (const char* words : {"退货-柜长授权", "POS柜长", "条码秤参数", "计重商品前缀", "ReceiptQueue", "pos.ini",
                            "小票打印之前先预览", "原材料", "半成品"})
    EXPECT_TRUE(html.contains(QString::fromUtf8(words))) << words;
  // 钱箱参数 and 条码秤参数 are groups of the one POS参数 page, not pages of their own.
  EXPECT_FALSE(html.contains(QStringLiteral("各有一页")));
}

}  // namespace


// --help and --version print and end the program without a screen or a database, as Linux
// programs do; the usage names the program folder, the database and the till's device file.
TEST(CommandLine, HelpAndVersionPrintAndExitWithoutStarting) {
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const char* program : {"Quarrow", "Tillory"}) {
    for (const char* arg : {"--help", "--version"}) {
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.remove(QStringLiteral("DISPLAY"));
      env.remove(QStringLiteral("WAYLAND_DISPLAY"));
      env.remove(QStringLiteral("QT_QPA_PLATFORM"));
      p.setProcessEnvironment(env);
      p.start(bin.filePath(QString::fromLatin1(program)), {QString::fromLatin1(arg)});
      ASSERT_TRUE(p.waitForFinished(10000)) << program << " " << arg << " did not end";
      EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(p.exitCode(), 0) << program << " " << arg;
      const QString out = QString::fromUtf8(p.readAllStandardOutput());
      if (QByteArray(arg) == "--version") {
        EXPECT_TRUE(out.startsWith(QString::fromLatin1(program) + QLatin1Char(' '))) << out.toStdString();
        continue;
      }
      EXPECT_TRUE(out.startsWith(QStringLiteral("用法：") + QString::fromLatin1(program))) << out.toStdString();
      EXPECT_TRUE(out.contains(bin.absolutePath())) << out.toStdString();
      EXPECT_TRUE(out.contains(bin.absoluteFilePath(QStringLiteral("data/tzb.db")))) << out.toStdString();
      EXPECT_TRUE(out.contains(bin.absoluteFilePath(QStringLiteral("pos.ini")))) << out.toStdString();
    }
  }
}
