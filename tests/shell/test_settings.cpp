// The settings window's save, restore and protected mailbox password.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/onnextwrite.h"
#include "common/testdb.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/secrets.h"
#include "shell/settingslogic.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Takes the settings page through load, edit and save or restore against a test database, then
// reads the tables back with SQL to show what was stored, corrected or left alone. The page is
// addressed by control name and keeps what it read at loading; a save is refused when another
// connection has changed those values since, so setup SQL has to run before the load. Scripted
// dialogs supply the answers and record the messages that the checks compare. The one-line helper
// pastes a column name into its query and relies on tzb_xtcs holding a single row.
QString Xtcs(const QString& col) { return QueryScalar(QStringLiteral("select %1 from tzb_xtcs").arg(col)); }

// The session is global to the process, so it is cleared both before and after a test; otherwise
// the role set here would leak into whichever test runs next.
class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    Session().CurRoleSn = QStringLiteral("100001");
    // This date is the marker that saves and restores have to carry over. It loads as
    // LoadedSchemaVersion, and later tests look for the same text in cs_employdate.
    ExecSql(QStringLiteral("update tzb_xtcs set cs_employdate='2024-05-01'"));
  }
  void TearDown() override { Session().clear(); }
  // GoogleTest builds a new fixture object per test, and members are constructed before SetUp
  // runs, so the SQL there already has its database.
  TestDb db;
};

TEST_F(SettingsTest, SaveKeepsMarkerAndAppliesSaveRules) {
  // The columns start at values other than those expected after the save, so a 0 or an empty text
  // found later was really written. cs_mchid and cs_wxzf are the opposite case: no edit below
  // names them and they must come through unchanged.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_kddy=1, cs_cs032=1, cs_cgyh=2, cs_mchid='M-77', cs_key='K-secret', "
                         "cs_wxzf=1, cs_barcode=1, cs_ts='old'"));
  ExecSql(QStringLiteral("update tzb_email set e_date='2026-12-16'"));
  SettingsPage p = LoadSettingsPage();
  EXPECT_EQ(p.LoadedSchemaVersion, QStringLiteral("2024-05-01"));
  EXPECT_FALSE(p.on(QStringLiteral("chkCgyh")));  // 2 is not "1"
  // cs_kddy holds 1 and still loads as off, and the save then writes 0 over it.
  EXPECT_FALSE(p.on(QStringLiteral("chkKddy")));
  p.set(QStringLiteral("tname"), QStringLiteral("  新公司  "));
  // Twenty characters go in and the first sixteen are stored: the ten up to 十, then 一 to 六.
  p.set(QStringLiteral("tjc"), QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
  // With this box off, the 0.8 typed below is dropped and cs_zdzk becomes 0; the second half of
  // the test ticks the box and the same 0.8 is kept.
  p.set(QStringLiteral("chkJhzk"), false);
  p.set(QStringLiteral("tzdzk"), 0.8);
  p.set(QStringLiteral("chkHs"), false);
  p.set(QStringLiteral("tTax"), 13.0);
  // Decimal counts out of range are corrected without a message: 9 is stored as 8, the -1 below as
  // 0, and the 12 in tzjews as 8.
  p.set(QStringLiteral("tXsws"), 9.0);
  p.set(QStringLiteral("tCbjs"), -1.0);
  p.set(QStringLiteral("chkZjews"), true);
  p.set(QStringLiteral("tzjews"), 12.0);
  p.set(QStringLiteral("chkXsdhs"), false);
  // A figure counts only while its box is ticked: 20 with chkXsdhs off ends as 0 in cs_cs005,
  // while 15 with chkCgdhs on reaches cs_cs006 as 15.
  p.set(QStringLiteral("txsdhs"), 20.0);
  p.set(QStringLiteral("chkCgdhs"), true);
  p.set(QStringLiteral("tcgdhs"), 15.0);
  p.set(QStringLiteral("chkFzdw"), false);
  p.set(QStringLiteral("chkFzdwsl"), true);
  p.set(QStringLiteral("chkRgf"), false);
  p.set(QStringLiteral("chkRgfCb"), true);
  p.set(QStringLiteral("chkXsyh"), true);
  p.set(QStringLiteral("tXshbfh"), QStringLiteral(" $ "));
  // The prefix is stored as a number without its leading zero, so 02 becomes 2. The refusal of
  // equal prefixes further down depends on the same reading.
  p.set(QStringLiteral("tjzqz"), QStringLiteral("02"));
  p.set(QStringLiteral("comTmlx"), 3);
  // The script has to exist before the save so that it catches whatever is shown. Its empty list
  // afterwards proves that the corrections above raise no message.
  DialogScript s;
  ASSERT_TRUE(SaveSettingsPage(p));
  EXPECT_TRUE(s.shown().empty());

  EXPECT_EQ(RowCount(QStringLiteral("tzb_xtcs")), 1);
  struct { const char* col; const char* want; } cases[] = {
      {"cs_employdate", "2024-05-01"}, {"cs_zdzk", "0"}, {"cs_tax", "0"}, {"cs_xsws", "8"}, {"cs_cbjs", "0"},
      {"cs_jews", "8"}, {"cs_cs005", "0"}, {"cs_cs006", "15"}, {"cs_cs003", "0"}, {"cs_cs024", "0"},
      {"cs_kddy", "0"}, {"cs_cs032", "0"}, {"cs_barcode", "0"}, {"cs_cgyh", "0"}, {"cs_xsyh", "1"},
      {"cs_mchid", "M-77"}, {"cs_wxzf", "1"}, {"cs_hbfh", "$"}, {"cs_ts", ""},
  };
  // Values are compared as text, so this also pins the stored form, such as 8 and not 8.0. The
  // column name is streamed so that a failure tells which case broke.
  for (const auto& c : cases) EXPECT_EQ(Xtcs(QString::fromLatin1(c.col)), QString::fromUtf8(c.want)) << c.col;
  QString key;
  EXPECT_TRUE(IsProtectedSecret(Xtcs(QStringLiteral("cs_key"))));
  EXPECT_TRUE(RevealSecret(Xtcs(QStringLiteral("cs_key")), kPayKeySecretPurpose, &key));
  EXPECT_EQ(key, QStringLiteral("K-secret"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select c_name from tzb_company")), QStringLiteral("新公司"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select c_jc from tzb_company")), QStringLiteral("一二三四五六七八九十一二三四五六"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select pos_jzqz from tzb_poscs")), QStringLiteral("2"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select pos_tmlx from tzb_poscs")), QStringLiteral("3"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select e_date from tzb_email")), QString());

  // The minimum discount is kept when discounts are on, and a negative one is refused.
  p = LoadSettingsPage();
  p.set(QStringLiteral("chkJhzk"), true);
  p.set(QStringLiteral("tzdzk"), 0.8);
  ASSERT_TRUE(SaveSettingsPage(p));
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select cs_zdzk from tzb_xtcs")), 0.8);
  // Loading again makes the stored 0.8 the starting point, so finding 0.8 after the refusal shows
  // that -0.5 never reached the table.
  p = LoadSettingsPage();
  p.set(QStringLiteral("tzdzk"), -0.5);
  EXPECT_FALSE(SaveSettingsPage(p));
  EXPECT_EQ(s.lastText(), QStringLiteral("最低销售折扣不能小于0！"));
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select cs_zdzk from tzb_xtcs")), 0.8);
}

// The merchant key is kept like the mail password: a value in the clear is read once and
// stored protected, by its first reading or by a save of the settings window, and a
// protected value survives a save whole (the text box is shorter than its stored form).
TEST_F(SettingsTest, MerchantKeyIsProtectedOnceAndSurvivesSaves) {
  const QString key = QStringLiteral("0123456789abcdef0123456789ABCDEF");
  ExecSql(QStringLiteral("update tzb_xtcs set cs_key=?"), {key});
  EXPECT_EQ(PayMerchantKey(), key);
  const QString stored = Xtcs(QStringLiteral("cs_key"));
  EXPECT_TRUE(IsProtectedSecret(stored));
  // This second reading meets the protected form and has to open it, whereas the first one met
  // clear text and replaced it in the table.
  EXPECT_EQ(PayMerchantKey(), key);
  EXPECT_EQ(Xtcs(QStringLiteral("cs_key")), stored);  // not protected a second time

  DialogScript s;
  SettingsPage p = LoadSettingsPage();
  ASSERT_TRUE(SaveSettingsPage(p));
  // The stored text must be identical, not merely open to the same key: the save passes the
  // protected form through without shortening it or protecting it again.
  EXPECT_EQ(Xtcs(QStringLiteral("cs_key")), stored);
  EXPECT_EQ(PayMerchantKey(), key);

  // A clear value carried into a save is stored protected.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_key='K-legacy'"));
  // The page is loaded after the SQL change because a page read earlier would hold the old key,
  // and its save would be refused as changed by another operator.
  p = LoadSettingsPage();
  ASSERT_TRUE(SaveSettingsPage(p));
  EXPECT_TRUE(IsProtectedSecret(Xtcs(QStringLiteral("cs_key"))));
  EXPECT_EQ(PayMerchantKey(), QStringLiteral("K-legacy"));

  // The login's sweep protects both secrets still in the clear.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_key='K-2'"));
  ExecSql(QStringLiteral("update tzb_email set e_sqpwd='pw-2'"));
  ProtectLegacySecrets();
  // Both columns are checked before PayMerchantKey is called, since that call protects a clear key
  // by itself and would hide a sweep that did nothing.
  EXPECT_TRUE(IsProtectedSecret(Xtcs(QStringLiteral("cs_key"))));
  EXPECT_TRUE(IsProtectedSecret(QueryScalar(QStringLiteral("select e_sqpwd from tzb_email"))));
  EXPECT_EQ(PayMerchantKey(), QStringLiteral("K-2"));
}

TEST_F(SettingsTest, RefusedSavesWriteNothing) {
  struct Case {
    const char* what;
    // The edit is applied to a freshly loaded page and should break just the rule whose message
    // stands beside it. A case that broke two rules would depend on the order of the checks.
    std::function<void(SettingsPage&)> edit;
    QString message;
  };
  const std::vector<Case> cases = {
      {"empty short name", [](SettingsPage& p) { p.set(QStringLiteral("tjc"), QStringLiteral("  ")); },
       QStringLiteral("公司信息必须填写！")},
      {"pos decimals 4", [](SettingsPage& p) { p.set(QStringLiteral("tdjws"), 4.0); },
       QStringLiteral("POS金额小数位数、POS单价小数位数、\r\n\r\nPOS重量小数位数，不能超过3位")},
      {"equal prefixes", [](SettingsPage& p) { p.set(QStringLiteral("tjzqz"), QStringLiteral("25")); },
       QStringLiteral("计重前缀和计数前缀不能相同！")},
      {"equal prefixes as numbers", [](SettingsPage& p) { p.set(QStringLiteral("tjsqz"), QStringLiteral("024")); },
       QStringLiteral("计重前缀和计数前缀不能相同！")},
      {"mail without address", [](SettingsPage& p) { p.set(QStringLiteral("comLx"), 2); },
       QStringLiteral("邮箱地址必须输入！")},
      {"mail address without at", [](SettingsPage& p) {
         // Type 2 is refused for the address alone, without a server or password being set; type
         // 1, used further down, needs those as well.
         p.set(QStringLiteral("comLx"), 2);
         p.set(QStringLiteral("temail"), QStringLiteral("boss.example.com"));
       }, QStringLiteral("邮箱地址不对，请重新输入！")},
      {"mail address with a line break", [](SettingsPage& p) {
         // In a mail header a line break ends the line, so the text after it would be read as a
         // header of its own. Having an at sign and a dot is therefore not enough for an address
         // to pass.
         p.set(QStringLiteral("comLx"), 2);
         p.set(QStringLiteral("temail"), QStringLiteral("boss@example.com\r\nBcc: spy@example.com"));
       }, QStringLiteral("邮箱地址不对，请重新输入！")},
      {"mail address with a control character", [](SettingsPage& p) {
         // The hex escape stops at the m, which is not a hexadecimal digit, so the string holds
         // the single character 1 followed by mple.com.
         p.set(QStringLiteral("comLx"), 2);
         p.set(QStringLiteral("temail"), QStringLiteral("boss@exa\x01mple.com"));
       }, QStringLiteral("邮箱地址不对，请重新输入！")},
      {"own mailbox without password", [](SettingsPage& p) {
         p.set(QStringLiteral("comLx"), 1);
         p.set(QStringLiteral("temail"), QStringLiteral("boss@example.com"));
         p.set(QStringLiteral("tsmtp"), QStringLiteral("smtp.example.com"));
       }, QStringLiteral("SMTP邮件服务器和邮箱授权密码必须输入！")},
      {"server without dot", [](SettingsPage& p) {
         // The address and password are filled in so that the check for missing entries passes and
         // the one on the server's form is reached.
         p.set(QStringLiteral("comLx"), 1);
         p.set(QStringLiteral("temail"), QStringLiteral("boss@example.com"));
         p.set(QStringLiteral("tsmtp"), QStringLiteral("localhost"));
         p.set(QStringLiteral("tsqpwd"), QStringLiteral("pw"));
       }, QStringLiteral("SMTP邮件服务器不正确，请重新输入！")},
      // A page filled without the window: a number box holds a real figure.
      {"minimum discount NaN", [](SettingsPage& p) {
         // The box must be ticked for the minimum discount to matter. NaN needs a check of its own
         // because a comparison such as less than 0 is false for it.
         p.set(QStringLiteral("chkJhzk"), true);
         p.set(QStringLiteral("tzdzk"), std::numeric_limits<double>::quiet_NaN());
       }, QStringLiteral("最低销售折扣不是有效的数值！")},
      {"tax rate inf", [](SettingsPage& p) { p.set(QStringLiteral("tTax"), std::numeric_limits<double>::infinity()); },
       QStringLiteral("默认税率不是有效的数值！")},
      {"tax rate 1e300", [](SettingsPage& p) { p.set(QStringLiteral("tTax"), 1e300); },
       QStringLiteral("默认税率不是有效的数值！")},
  };
  // The id is compared along with the values, because a row deleted and inserted again could hold
  // the same settings under another id.
  const QString idBefore = Xtcs(QStringLiteral("id"));
  for (const Case& c : cases) {
    SettingsPage p = LoadSettingsPage();
    // This edit is valid by itself and would store 5. Finding the 2 still there shows that a
    // refusal holds back the good values too, not just the bad one.
    p.set(QStringLiteral("tXsws"), 5.0);
    c.edit(p);
    DialogScript s;
    EXPECT_FALSE(SaveSettingsPage(p)) << c.what;
    EXPECT_EQ(s.lastText(), c.message) << c.what;
    EXPECT_EQ(Xtcs(QStringLiteral("id")), idBefore) << c.what;
    EXPECT_EQ(Xtcs(QStringLiteral("cs_xsws")), QStringLiteral("2")) << c.what;
  }
}

TEST_F(SettingsTest, SwitchQuestionsAndOpenLines) {
  // Switching goods stock-in on asks; No unticks the box and saves nothing.
  SettingsPage p = LoadSettingsPage();
  p.set(QStringLiteral("chkSprk"), true);
  {
    DialogScript s;
    s.answer(MsgResult::No);
    EXPECT_FALSE(SaveSettingsPage(p));
    // The save changes the page it is given: after No the box is off in the page as well, so the
    // window can show what still applies.
    EXPECT_FALSE(p.on(QStringLiteral("chkSprk")));
    EXPECT_EQ(Xtcs(QStringLiteral("cs_sprk")), QStringLiteral("0"));
  }
  // Of the 10 in jh_sl, 4 are in jh_rksl and 1 in jh_qxsl, which leaves 10 - 4 - 1 = 5 open.
  ExecSql(QStringLiteral("insert into tzb_jhsp (j_sn,g_sn,jh_sl,jh_rksl,jh_qxsl) values ('JH001','G1',10,4,1)"));
  // Stock-in off when loaded: a stop at a later check must not mark the open lines.
  p = LoadSettingsPage();
  p.set(QStringLiteral("comLx"), 2);  // refused: no address
  {
    DialogScript s;
    // Marking the lines has to wait until the checks have passed; done earlier, this refusal would
    // leave 10 in jh_rksl while the settings stayed as they were.
    EXPECT_FALSE(SaveSettingsPage(p));
  }
  EXPECT_EQ(QueryScalar(QStringLiteral("select jh_rksl from tzb_jhsp")), QStringLiteral("4"));
  // A save that goes through marks them received.
  p.set(QStringLiteral("comLx"), 0);
  {
    DialogScript s;
    // The page refused above is corrected and saved without a reload, so a refusal must leave it
    // usable. The line goes from 4 and 1 to 10 and 0, closing the open 5.
    ASSERT_TRUE(SaveSettingsPage(p));
  }
  EXPECT_EQ(QueryScalar(QStringLiteral("select jh_rksl||'/'||jh_qxsl from tzb_jhsp")), QStringLiteral("10/0"));
  // Stock-in on when loaded: unticking it is refused while a line is open.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_sprk=1"));
  ExecSql(QStringLiteral("update tzb_jhsp set jh_rksl=2"));
  // The load must follow both updates, so that the page knows stock-in as on. The line is open
  // again with 10 - 2 - 0 = 8.
  p = LoadSettingsPage();
  p.set(QStringLiteral("chkSprk"), false);
  DialogScript s;
  EXPECT_FALSE(SaveSettingsPage(p));
  EXPECT_EQ(s.lastText(), QStringLiteral("至少有一种商品没有完成入库，\r\n\r\n单据号：JH001，商品编号：G1\r\n\r\n不能取消商品入库功能！"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_sprk")), QStringLiteral("1"));
}

// The window read stock-in off; at the moment its save begins, the other workstation switches
// stock-in on and books a receipt whose goods wait for their stock-in. Saved, the window would
// switch the function off again and leave the line waiting for good: refused, nothing written.
TEST_F(SettingsTest, StockFunctionsSwitchedMeanwhileRefuseTheSave) {
  SettingsPage p = LoadSettingsPage();
  // A second connection to the same database file plays the other workstation.
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  DialogScript s;
  {
    OnNextWrite other(db.dm(), second, [] {
      ExecSql(QStringLiteral("update tzb_xtcs set cs_sprk=1"));
      ExecSql(QStringLiteral("insert into tzb_jhsp (j_sn,g_sn,jh_sl,jh_rksl,jh_qxsl) values ('JH001','G1',10,0,0)"));
    });
    EXPECT_FALSE(SaveSettingsPage(p));
    // Without this check the test could pass for the wrong reason, with the other workstation's
    // change never having run between the load and the save.
    EXPECT_TRUE(other.fired());
  }
  EXPECT_EQ(s.lastText(), QStringLiteral("系统参数已被其他操作员修改，请重新打开后再修改！"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_sprk")), QStringLiteral("1"));
  // Still 0: the closing of open lines, which an accepted save with stock-in off performs, did not
  // touch the new receipt.
  EXPECT_EQ(QueryScalar(QStringLiteral("select jh_rksl from tzb_jhsp")), QStringLiteral("0"));
}

// The window changes only the company name; at the moment its save begins, the other
// workstation changes a value of each settings table the window never touched. Saved, the
// window would write back what it read over the other's change: refused, nothing written.
TEST_F(SettingsTest, AnyValueChangedMeanwhileRefusesTheSave) {
  const struct {
    const char* change;
    const char* check;
    const char* kept;
  } cases[] = {
      {"update tzb_xtcs set cs_xsws=5", "select cs_xsws from tzb_xtcs", "5"},
      {"update tzb_poscs set pos_jzqz='29'", "select pos_jzqz from tzb_poscs", "29"},
      {"update tzb_email set e_email='other@example.com'", "select e_email from tzb_email", "other@example.com"},
      {"update tzb_company set c_tele='555'", "select c_tele from tzb_company", "555"},
  };
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  for (const auto& c : cases) {
    // Each pass loads after the change made in the pass before, so that change belongs to what
    // this page read and only the new one can cause the refusal.
    SettingsPage p = LoadSettingsPage();
    p.set(QStringLiteral("tname"), QStringLiteral("改名公司"));
    DialogScript s;
    {
      OnNextWrite other(db.dm(), second, [&] { ExecSql(QString::fromLatin1(c.change)); });
      EXPECT_FALSE(SaveSettingsPage(p)) << c.change;
      EXPECT_TRUE(other.fired()) << c.change;
    }
    EXPECT_EQ(s.lastText(), QStringLiteral("系统参数已被其他操作员修改，请重新打开后再修改！")) << c.change;
    EXPECT_EQ(QueryScalar(QString::fromLatin1(c.check)), QString::fromLatin1(c.kept)) << c.change;
    // The refused page's own edit must be absent as well, which rules out a save that writes
    // tzb_company first and notices the conflict afterwards.
    EXPECT_NE(QueryScalar(QStringLiteral("select c_name from tzb_company")), QStringLiteral("改名公司")) << c.change;
  }
  // Opened again, the change is saved, and the same page may be saved once more.
  SettingsPage p = LoadSettingsPage();
  p.set(QStringLiteral("tname"), QStringLiteral("改名公司"));
  DialogScript s;
  ASSERT_TRUE(SaveSettingsPage(p)) << s.lastText().toStdString();
  EXPECT_EQ(QueryScalar(QStringLiteral("select c_name||c_tele from tzb_company")), QStringLiteral("改名公司555"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_xsws")), QStringLiteral("5"));
  // The first save must leave the page matching the rows it wrote; otherwise its own changes would
  // look like another operator's and this second save would be refused.
  EXPECT_TRUE(SaveSettingsPage(p)) << s.lastText().toStdString();
}

TEST_F(SettingsTest, SaveFailingHalfwayKeepsOldSettings) {
  ExecSql(QStringLiteral("update tzb_xtcs set cs_xsws=3"));
  const QString idBefore = Xtcs(QStringLiteral("id"));
  // The last write of a save fails: everything before it must be undone.
  ExecSql(QStringLiteral("create trigger fail_email before update on tzb_email begin "
                         "select raise(abort, 'disk full'); end"));
  SettingsPage p = LoadSettingsPage();
  p.set(QStringLiteral("tXsws"), 6.0);
  p.set(QStringLiteral("tname"), QStringLiteral("改名公司"));
  DialogScript s;
  // In SQLite raise(abort) undoes only the statement that failed. The writes made before it
  // disappear only if the save runs in one transaction and rolls it back when the error passes
  // through.
  EXPECT_ANY_THROW(SaveSettingsPage(p));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_xtcs")), 1);
  EXPECT_EQ(Xtcs(QStringLiteral("id")), idBefore);
  EXPECT_EQ(Xtcs(QStringLiteral("cs_xsws")), QStringLiteral("3"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_employdate")), QStringLiteral("2024-05-01"));
  EXPECT_NE(QueryScalar(QStringLiteral("select c_name from tzb_company")), QStringLiteral("改名公司"));
}

TEST_F(SettingsTest, RestoreDefaultsKeepsMarkerAndCompany) {
  // The starting values differ from the defaults expected later (2 and 0 here, 24 for pos_jzqz),
  // so the restore has something to change and the No answer something to keep.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_xsws=5, cs_hs=1"));
  ExecSql(QStringLiteral("update tzb_poscs set pos_jzqz='30'"));
  ExecSql(QStringLiteral("update tzb_email set e_email='x@y.com', e_lx=1"));
  ExecSql(QStringLiteral("update tzb_company set c_name='保留公司'"));
  {
    DialogScript s;
    s.answer(MsgResult::No);
    EXPECT_FALSE(RestoreDefaultSettings());
    EXPECT_EQ(Xtcs(QStringLiteral("cs_xsws")), QStringLiteral("5"));
  }
  DialogScript s;
  s.answer(MsgResult::Yes);
  ASSERT_TRUE(RestoreDefaultSettings());
  // The question is checked as the first message shown, so a later message would not disturb the
  // test.
  EXPECT_EQ(s.shown().front().text, QStringLiteral("您的操作要恢复系统默认设置，确认吗？"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_employdate")), QStringLiteral("2024-05-01"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_xsws")), QStringLiteral("2"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_hs")), QStringLiteral("0"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select pos_jzqz from tzb_poscs")), QStringLiteral("24"));
  // The default may be stored as NULL or as empty text; ifnull makes both pass.
  EXPECT_EQ(QueryScalar(QStringLiteral("select ifnull(e_email,'') from tzb_email")), QString());
  EXPECT_EQ(QueryScalar(QStringLiteral("select c_name from tzb_company")), QStringLiteral("保留公司"));
}

TEST_F(SettingsTest, RestoreRefusedWhileSalesLineAwaitsIssue) {
  // Three sold and none issued leaves 3 open. Restoring the defaults would switch stock issue off,
  // so it is refused by the same kind of rule that protects an open stock-in line.
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh,g_sn,ls_sl,ls_cksl,ls_qxsl) values ('XS9','G2',3,0,0)"));
  ExecSql(QStringLiteral("update tzb_xtcs set cs_xsws=5"));
  DialogScript s;
  EXPECT_FALSE(RestoreDefaultSettings());
  EXPECT_EQ(s.lastText(), QStringLiteral("至少有一种商品没有完成出库，\r\n\r\n单据号：XS9，商品编号：G2\r\n\r\n不能取消商品出库功能！"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_xsws")), QStringLiteral("5"));
}

TEST_F(SettingsTest, MailPasswordIsStoredProtected) {
  const QString pwd = QStringLiteral("abcdEFGH12345678abcdEFGH12345678");  // 32 characters, the most a box takes
  SettingsPage p = LoadSettingsPage();
  p.set(QStringLiteral("comLx"), 1);
  p.set(QStringLiteral("temail"), QStringLiteral("boss@example.com"));
  p.set(QStringLiteral("tsmtp"), QStringLiteral("smtp.example.com"));
  p.set(QStringLiteral("tsqpwd"), pwd);
  p.set(QStringLiteral("chkFj2"), true);
  DialogScript s;
  ASSERT_TRUE(SaveSettingsPage(p));
  const QString stored = QueryScalar(QStringLiteral("select e_sqpwd from tzb_email"));
  EXPECT_TRUE(IsProtectedSecret(stored));
  // The fragment occurs twice in the password, so even a form that kept part of it readable would
  // be caught.
  EXPECT_FALSE(stored.contains(QStringLiteral("abcd")));
  // The longest password the box takes is used, so this limit on the stored form holds at the
  // upper end and not just for short ones.
  EXPECT_LE(stored.size(), 64);
  EXPECT_EQ(QueryScalar(QStringLiteral("select e_send from tzb_email")), QStringLiteral("1"));
  // Never loaded back into the window; a save with the box left empty keeps it.
  SettingsPage again = LoadSettingsPage();
  EXPECT_TRUE(again.text(QStringLiteral("tsqpwd")).isEmpty());
  EXPECT_TRUE(again.mailPasswordStored);
  // An empty password box means unchanged, not cleared. The page has to carry the stored form
  // along, or a save for some other setting would wipe the password.
  ASSERT_TRUE(SaveSettingsPage(again));
  QString back;
  ASSERT_TRUE(RevealSecret(QueryScalar(QStringLiteral("select e_sqpwd from tzb_email")), kMailSecretPurpose, &back));
  EXPECT_EQ(back, pwd);

  QFileInfo key(SecretKeyPath());
  ASSERT_TRUE(key.exists());
  // The mask picks out the read and write bits of group and others, and none may be set: the key
  // file is for its owner alone.
  EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                 QFileDevice::WriteOther),
            QFileDevice::Permissions());

  // Another key (a database copied to another installation) cannot read it.
  QFile::remove(SecretKeyPath());
  ProtectSecret(QStringLiteral("x"), QStringLiteral("other"));  // makes a new key
  SettingsPage other = LoadSettingsPage();
  // The protected text is still in the table but no longer opens, so it is reported as unreadable
  // and does not count as a stored password.
  EXPECT_TRUE(other.mailPasswordUnreadable);
  EXPECT_FALSE(other.mailPasswordStored);
}

TEST_F(SettingsTest, PlainMailPasswordIsAcceptedOnceThenProtected) {
  // Type, address and server are filled in too, because a save with type 1 is refused without them
  // and would never reach the password.
  ExecSql(QStringLiteral("update tzb_email set e_sqpwd='legacy-pw', e_lx=1, e_email='a@b.com', e_smtp='smtp.b.com'"));
  SettingsPage p = LoadSettingsPage();
  EXPECT_TRUE(p.text(QStringLiteral("tsqpwd")).isEmpty());
  // A clear password counts as stored although the box stays empty, so the save below is accepted
  // and converts it without its being typed again.
  EXPECT_TRUE(p.mailPasswordStored);
  DialogScript s;
  ASSERT_TRUE(SaveSettingsPage(p));
  const QString stored = QueryScalar(QStringLiteral("select e_sqpwd from tzb_email"));
  EXPECT_TRUE(IsProtectedSecret(stored));
  QString back;
  ASSERT_TRUE(RevealSecret(stored, kMailSecretPurpose, &back));
  EXPECT_EQ(back, QStringLiteral("legacy-pw"));
  // Bound to its purpose: the same value does not open as another secret.
  EXPECT_FALSE(RevealSecret(stored, QStringLiteral("tzb_xtcs.cs_key"), &back));
}

}  // namespace

#include "shell/settingsform.h"

#include <QCheckBox>

namespace {

// The window shows every column's value in its control and writes it back unchanged.
TEST_F(SettingsTest, WindowCarriesEveryControlThroughASave) {
  // Mostly values other than 0 are used, since a control left unconnected could show an empty or
  // zero default and pass unnoticed.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_cgdj=1, cs_xsdj=1, cs_dysx=3, cs_cs031=2, cs_tax=6.5, cs_hs=1, "
                         "cs_zdzk=0.85, cs_jhzk=1, cs_hbfh='US', cs_posfkws=1, cs_cs004=1, cs_shtc=1, cs_cgyh=1, "
                         "cs_cs015=1, cs_cs005=12, cs_xsws=4, cs_cbjs=3"));
  ExecSql(QStringLiteral("update tzb_poscs set pos_kxjk=3, pos_jzqz='21', pos_jews=1"));
  const SettingsPage before = LoadSettingsPage();
  TF_Xtcs form;
  form.FormActivate();
  const SettingsPage shown = form.page();
  // The loop runs over the program's own table of controls, so one added there later is checked
  // here without changing the test.
  for (const ParamControl& c : ParamControls()) {
    if (c.kind == ParamKind::Number)
      EXPECT_DOUBLE_EQ(shown.number(c.control), before.number(c.control)) << c.control.toStdString();
    else
      EXPECT_EQ(shown.v.value(c.control).toString(), before.v.value(c.control).toString()) << c.control.toStdString();
  }
  // Fixed values are checked as well, because the loop compares two pages and would also pass if
  // both had read the same wrong thing.
  EXPECT_EQ(shown.text(QStringLiteral("tjzqz")), QStringLiteral("21"));
  EXPECT_EQ(shown.index(QStringLiteral("comKxjk")), 3);

  // Unticking the operator binding by hand unticks the wider binding.
  auto* cgyh = qobject_cast<QCheckBox*>(form.control(QStringLiteral("chkCgyh")));
  auto* shtc = qobject_cast<QCheckBox*>(form.control(QStringLiteral("chkShtc")));
  // In Qt setChecked does not emit clicked, so the handler is called by hand to stand for the
  // user's click. The two handlers keep one rule: chkShtc is never left ticked while chkCgyh is
  // off.
  cgyh->setChecked(false);
  form.chkCgyhClick();
  EXPECT_FALSE(shtc->isChecked());
  shtc->setChecked(true);
  form.chkShtcClick();
  EXPECT_TRUE(cgyh->isChecked());

  DialogScript s;
  ASSERT_TRUE(form.saveValue());
  // Columns are joined to check several at once: 1, 1 and 3 give 113. In the same way 4, 3 and 1
  // give 431 below, and 3, 21 and 1 give 3211.
  EXPECT_EQ(Xtcs(QStringLiteral("cs_cgdj")) + Xtcs(QStringLiteral("cs_xsdj")) + Xtcs(QStringLiteral("cs_dysx")),
            QStringLiteral("113"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_xsws")) + Xtcs(QStringLiteral("cs_cbjs")) + Xtcs(QStringLiteral("cs_cs004")),
            QStringLiteral("431"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_tax")), QStringLiteral("6.5"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_zdzk")), QStringLiteral("0.85"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_hbfh")), QStringLiteral("US"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_cs031")), QStringLiteral("2"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_cs005")), QStringLiteral("12"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select pos_kxjk||pos_jzqz||pos_jews from tzb_poscs")), QStringLiteral("3211"));
  EXPECT_EQ(Xtcs(QStringLiteral("cs_employdate")), QStringLiteral("2024-05-01"));
}

}  // namespace
