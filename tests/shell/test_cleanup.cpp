// Data cleanup and the clearing step of the first-use guide.
#include "base/progdir.h"
#include "base/session.h"
#include "common/testdb.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/schema.h"
#include "platform/dialogs.h"
#include "shell/backup.h"
#include "shell/cleanup.h"
#include "shell/cleanupform.h"
#include "forms/formhost.h"
#include "shell/guideform.h"
#include "shell/mainlogic.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QDate>
#include <QMap>
#include <gtest/gtest.h>

namespace {

class CleanupTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    Session().ProductTitle = QStringLiteral("Quarrow");
    Session().CurOperatorName = QStringLiteral("admin");
    Session().CurRoleSn = QStringLiteral("100001");  // the administration is the administrator's
    for (const QString& t : AllTablesInOrder()) defaults[t] = RowCount(t);
    // One row more in every table, as a working database would have.
    for (const QString& t : AllTablesInOrder()) ExecSql(QStringLiteral("insert into ") + t + QStringLiteral(" default values"));
    ExecSql(QStringLiteral("update tzb_goods set g_kc=5"));
    stockRows = RowCount(QStringLiteral("tzb_kcsp"), QStringLiteral("g_sn is not '00000000'"));
    ExecSql(QStringLiteral("update tzb_admin set a_pwd='secret' where a_name='admin'"));
  }
  void TearDown() override { Session().clear(); }

  // Every table holds either what it held before the cleanup (kept) or its default rows.
  // Keeping the stock rows, the stock's books are opened from them: the month rows of the current
  // month and the warehouses' rows of the pseudo goods they need are made afresh.
  void expectKept(const QStringList& kept) {
    const bool opened = kept.contains(QStringLiteral("tzb_kcsp")) && !kept.contains(QStringLiteral("tzb_kcjs"));
    for (const QString& t : AllTablesInOrder()) {
      SCOPED_TRACE(t.toStdString());
      if (opened && t == QStringLiteral("tzb_kcjs")) {
        EXPECT_EQ(RowCount(t, QStringLiteral("js_rq<>'%1'").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM")))), 0);
        continue;
      }
      const QString where = opened && t == QStringLiteral("tzb_kcsp") ? QStringLiteral("g_sn is not '00000000'") : QString();
      if (!where.isEmpty()) {
        EXPECT_EQ(RowCount(t, where), stockRows);
        continue;
      }
      EXPECT_EQ(RowCount(t), kept.contains(t) ? defaults[t] + 1 : defaults[t]);
    }
  }
  static QStringList keptByClear() {
    QStringList k = TablesKeptByReset();
    k.removeAll(QStringLiteral("tzb_kcsp"));
    return k;
  }

  TestDb db;
  QMap<QString, int> defaults;
  int stockRows = 0;  // the stock rows of real goods
};

TEST_F(CleanupTest, KeepBasicsKeepsExactlyTheMasterTables) {
  DialogScript s;
  s.answer(MsgResult::No);   // no backup
  s.answer(MsgResult::Yes);  // delete the business data
  EXPECT_TRUE(CleanupWithQuestions(CleanupMode::KeepBasics));
  EXPECT_EQ(s.lastText(), QStringLiteral("删除完成！"));
  ASSERT_TRUE(TablesKeptByReset().contains(QStringLiteral("tzb_goods")));
  expectKept(keptByClear());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("coalesce(g_kc,0)<>0")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_kcsp")), 0);
}

TEST_F(CleanupTest, DeleteAllLeavesANewDatabase) {
  DialogScript s;
  s.answer(MsgResult::No);
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(CleanupWithQuestions(CleanupMode::DeleteAll));
  expectKept({});
  EXPECT_EQ(QueryScalar(QStringLiteral("select coalesce(a_pwd,'') from tzb_admin where a_name='admin'")), QString());
}

// Every operator but the built-in administrator is gone: the one working now logs in anew,
// as after a restore. Keeping the basics keeps him. Either way the kept windows are rebuilt.
TEST_F(CleanupTest, DeleteAllAsksForANewLogin) {
  for (const CleanupMode mode : {CleanupMode::KeepBasics, CleanupMode::DeleteAll}) {
    SCOPED_TRACE(int(mode));
    ClearReloginRequest();
    ClearKeptWindowsRebuildRequest();
    DialogScript s;
    s.answer(MsgResult::No);
    s.answer(MsgResult::Yes);
    EXPECT_TRUE(CleanupWithQuestions(mode));
    const bool all = mode == CleanupMode::DeleteAll;
    EXPECT_EQ(ReloginRequested(), all);
    EXPECT_TRUE(KeptWindowsRebuildRequested());
    EXPECT_EQ(s.lastText(), all ? QStringLiteral("删除完成！\r\n\r\n请重新登录。") : QStringLiteral("删除完成！"));
  }
  // The guide's "clear everything" as well.
  ClearReloginRequest();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    EXPECT_TRUE(GuideClearStep(GuideClear::All));
  }
  EXPECT_TRUE(ReloginRequested());
  ClearReloginRequest();
  ClearKeptWindowsRebuildRequest();
}

TEST_F(CleanupTest, NoToTheQuestionClearsNothingButTheBackupIsMade) {
  DialogScript s;
  s.answer(MsgResult::Yes);  // backup
  s.answer(MsgResult::No);   // do not delete
  EXPECT_FALSE(CleanupWithQuestions(CleanupMode::DeleteAll));
  const QStringList all = AllTablesInOrder();
  expectKept(all);
  const QStringList copies = QDir(ProgramDir()).entryList({QStringLiteral("Quarrow*.DAT")}, QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_TRUE(IsOwnBackupName(copies.front()));
  EXPECT_EQ(CheckSystemDatabaseFile(QDir(ProgramDir()).filePath(copies.front())), QString());
  EXPECT_TRUE(s.texts().join(QLatin1Char('|')).contains(QStringLiteral("备份成功！备份文件保存在")));
}

TEST_F(CleanupTest, FailedBackupStopsTheCleanup) {
  const QString home = ProgramDir();
  SetProgramDir(home + QStringLiteral("/no/such/folder"));
  DialogScript s;
  s.answer(MsgResult::Yes);  // backup wanted; it fails and nothing further is asked
  const bool cleared = CleanupWithQuestions(CleanupMode::DeleteAll);
  SetProgramDir(home);
  EXPECT_FALSE(cleared);
  EXPECT_TRUE(s.lastText().startsWith(QStringLiteral("备份失败")));
  expectKept(AllTablesInOrder());
}

TEST_F(CleanupTest, GuideClearingChoices) {
  struct Case {
    GuideClear choice;
    QStringList kept;
  };
  const Case cases[] = {
      {GuideClear::KeepPartners, TablesKeptByReset()},
      {GuideClear::KeepGoods, keptByClear()},
      {GuideClear::All, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.choice));
    // No keeps the page and the data.
    {
      DialogScript s;
      s.answer(MsgResult::No);
      EXPECT_FALSE(GuideClearStep(c.choice));
      EXPECT_EQ(s.lastText(), QStringLiteral("您确定要进行数据清理操做吗？"));
    }
    expectKept(AllTablesInOrder());
    DialogScript s;
    s.answer(MsgResult::Yes);
    EXPECT_TRUE(GuideClearStep(c.choice));
    expectKept(c.kept);
    // Dirty the database again for the next case.
    for (const QString& t : AllTablesInOrder()) {
      ExecSql(QStringLiteral("delete from ") + t + QStringLiteral(" where id not in (select id from ") + t +
              QStringLiteral(" order by id limit ?)"),
              {defaults[t]});
      ExecSql(QStringLiteral("insert into ") + t + QStringLiteral(" default values"));
    }
  }
  DialogScript s;
  s.answer(MsgResult::No);
  EXPECT_FALSE(GuideClearStep(GuideClear::Skip));
  EXPECT_EQ(s.lastText(), QStringLiteral("您确定不清除任何数据，准备进行下一步吗？"));
}

// The partners' ledgers are emptied with the business data: their stored balances go too,
// as the stock goes with the stock ledger.
TEST(CleanupBalances, KeepingTheBasicsResetsPartnerBalances) {
  for (const GuideClear how : {GuideClear::KeepGoods, GuideClear::KeepPartners}) {
    SCOPED_TRACE(int(how));
    PostingDb db;
    Session().CurRoleSn = QStringLiteral("100001");  // the cleanup is the administrator's
    db.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 5);
    db.addCustomer(QStringLiteral("K1"), QStringLiteral("甲公司"));
    db.addSupplier(QStringLiteral("S1"), QStringLiteral("乙工厂"));
    DocHead r{QStringLiteral("CJ1"), QStringLiteral("2025-01-05"), QStringLiteral("S1")};
    r.due = 300;
    ApprovePurchaseReceipt(db.saveReceipt(r, {{QStringLiteral("G1"), 30, 10}}), QStringLiteral("admin"));
    DocHead h{QStringLiteral("XS1"), QStringLiteral("2025-01-06"), QStringLiteral("K1")};
    h.due = 500;
    ApproveSalesDoc(db.saveSale(h, {{QStringLiteral("G1"), 10, 50, 1, 5}}), QStringLiteral("admin"));
    ASSERT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='K1'"), 500);
    ASSERT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), 300);
    {
      DialogScript s;
      s.answer(MsgResult::Yes);
      ASSERT_TRUE(GuideClearStep(how));
    }
    EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk")), 0);
    EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='K1'"), 0);
    EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), 0);
    // Keeping the partners keeps the stock rows and opens them in the books; keeping the basics
    // empties them too.
    EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), how == GuideClear::KeepPartners ? 20 : 0);
    EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
    ClearKeptWindowsRebuildRequest();
  }
}

TEST_F(CleanupTest, CompanyDataOfTheGuide) {
  ExecSql(QStringLiteral("delete from tzb_company"));
  TCompanyData c;
  c.name = QStringLiteral("  ");
  EXPECT_FALSE(SaveCompanyData(c));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_company")), 0);
  c.name = QStringLiteral(" 甲公司 ");
  EXPECT_TRUE(SaveCompanyData(c));  // a full name alone is enough
  c.shortName = QStringLiteral("甲");
  c.address = QString(300, u'路');
  EXPECT_TRUE(SaveCompanyData(c));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_company")), 1);
  const TCompanyData back = LoadCompanyData();
  EXPECT_EQ(back.name, QStringLiteral("甲公司"));
  EXPECT_EQ(back.shortName, QStringLiteral("甲"));
  EXPECT_EQ(back.address.size(), 128);  // cut to the column instead of failing the save
}

TEST_F(CleanupTest, CleanupDialogF6StartsWithKeepBasics) {
  TF_Sjql dlg;
  DialogScript s;
  s.answer(MsgResult::No);   // no backup
  s.answer(MsgResult::Yes);  // delete
  // F6 while the first panel is shown: the selected second-panel choice, both questions.
  EXPECT_TRUE(dlg.FormKeyDown(Qt::Key_F6));
  EXPECT_EQ(s.lastText(), QStringLiteral("删除完成！"));
  expectKept(keptByClear());
}

TEST_F(CleanupTest, GuidePages) {
  TF_Guide g;
  DialogScript s;
  // The built-in data: the guide closes and nothing changes.
  g.btnOK1Click();
  EXPECT_EQ(g.result(), int(QDialog::Accepted));
  expectKept(AllTablesInOrder());

  g.FormActivate();
  g.rUse->setChecked(true);
  EXPECT_EQ(g.btnOK1->text(), QStringLiteral("下一步"));
  g.btnOK1Click();
  EXPECT_EQ(g.currentPage(), 2);
  g.tname->clear();
  g.btnNext2Click();
  g.btnNext2Click();
  EXPECT_EQ(g.currentPage(), 2);  // an empty full name keeps the page, silently
  EXPECT_TRUE(s.shown().empty());
  g.tname->setText(QStringLiteral("乙公司"));
  g.btnNext2Click();
  EXPECT_EQ(g.currentPage(), 3);
  EXPECT_EQ(LoadCompanyData().name, QStringLiteral("乙公司"));

  g.rClear4->setChecked(true);
  s.answer(MsgResult::Yes);
  g.btnNext3Click();
  EXPECT_EQ(g.currentPage(), 4);
  expectKept(AllTablesInOrder());

  // Windows not in this build say so; the guide stays.
  g.btnSetClick(2);
  EXPECT_EQ(s.lastText(), QStringLiteral("该功能尚未包含在本版本中。"));
  g.btnNext4Click();
  EXPECT_EQ(g.currentPage(), 5);
  int opened = 0;
  RegisterForm(QStringLiteral("TF_Cgjh"), [&](QWidget* o) {
    ++opened;
    return new QDialog(o);
  });
  ScopedModalRunner runner([](QDialog*) { return int(QDialog::Accepted); });
  g.btnNext5Click();
  UnregisterForm(QStringLiteral("TF_Cgjh"));
  EXPECT_EQ(opened, 1);
}

}  // namespace
