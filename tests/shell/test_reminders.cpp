// Today's reminders: the due rule, the five lists, the opening page and the reminder dialogs.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "shell/remindersform.h"
#include "shell/reminders.h"
#include "shell/render.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>

#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Reads one column from the first row to the end and returns the texts in row order. It leaves the
// query past its last row, so a caller that reads fields directly afterwards must call first()
// again.
QStringList Column(TQuery& q, const char* col) {
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.text(QString::fromLatin1(col));
  return out;
}

// Fixture with a fresh test database per test. The session is global state, so it is cleared
// before and after each test and no operator or warehouse binding leaks into the next one.
class ReminderTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    Session().CurOperatorSn = "100001";
    Session().CurOperatorName = "admin";
    Session().CurRoleSn = "100001";
    // Warehouse 01 names operator 100002 in ck_asn and 02 names nobody;
    // BoundOperatorSeesOnlyHisWarehouses rests on this difference.
    ExecSql("insert into tzb_ckxx (ck_sn, ck_name, ck_asn) values ('01', '总仓', '100002'), ('02', '分仓', '')");
    // G1 holds 3 against a minimum of 10 and is the one article short of stock. G2 (50 against 10)
    // and M1 (0 against 0) are not below theirs.
    Goods("G1", "钢笔", 3, 10);
    Goods("G2", "铅笔", 50, 10);
    Goods("M1", "塑料粒", 0, 0, "原材料");
  }
  void TearDown() override { Session().clear(); }
  static void Goods(const QString& sn, const QString& name, double stock, double min, const QString& kind = "商品") {
    ExecSql("insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_kc, g_zdkc, g_jy, g_lx) values (?, ?, '', '个', ?, ?, 0, ?)",
            {sn, name, stock, min, kind});
  }
  // Inserts a reminder addressed to '-1', which the search reports as "全体人员". The text in when has
  // to fit the rule: a date for 1, "每周1,3,5" for 3, "每月11日" for 4; rule 2 is due on any day.
  static void Remind(const QString& goods, int rule, const QString& when, const QString& note) {
    ExecSql("insert into tzb_tx (g_sn, tx_dx, tx_fs, tx_sj, tx_note, tx_tjsj, a_name, tx_lb) values (?, '-1', ?, ?, ?, '2026-01-01', 'admin', 0)",
            {goods, rule, when, note});
  }
  TestDb db;
  // Fixed so that results don't depend on the day of the run: as a Wednesday and the 11th it meets
  // both "每周1,3,5" and "每月11日".
  const QDate today{2026, 3, 11};  // a Wednesday (3)
};

TEST_F(ReminderTest, DueRuleByPeriodWeekdayAndDayOfMonth) {
  Remind("G1", 1, "2026-03-11", "今天一次");
  Remind("G1", 1, "2026-03-12", "明天一次");
  Remind("G1", 2, "程序启动时", "每天");
  Remind("G1", 3, "每周1,3,5", "周三");
  Remind("G1", 3, "每周2", "周二");
  Remind("G2", 4, "每月11日", "十一号");
  Remind("G2", 4, "每月20日", "二十号");
  TQuery q;
  // The range is the single day 2026-03-11, so tomorrow's reminder, Tuesday's and the one for the
  // 20th drop out.
  SearchDueReminders(q, today, today, "", today);
  EXPECT_EQ(Column(q, "tx_note"), (QStringList{"今天一次", "每天", "周三", "十一号"}));
  EXPECT_EQ(Column(q, "dx_name").value(0), "全体人员");
  // A week and more: every weekly reminder; over a month: every monthly one.
  SearchDueReminders(q, today.addDays(-7), today, "", today);
  // 4 to 11 March takes in a Tuesday, which adds "周二". The 20th and the one-time reminder of 12
  // March still lie outside.
  EXPECT_EQ(Column(q, "tx_note"), (QStringList{"今天一次", "每天", "周三", "周二", "十一号"}));
  SearchDueReminders(q, today.addDays(-31), today.addDays(1), "", today);
  // 8 February to 12 March contains 20 February and also ends on the date of "明天一次", so all seven
  // rows are due.
  EXPECT_EQ(Column(q, "tx_note").size(), 7);
  // The key searches goods and note; a percent sign is text.
  SearchDueReminders(q, today, today, " 铅笔 ", today);
  // The blanks around the key are ignored and it matches the name of G2. Of the two reminders for
  // G2, the one for the 20th is not due today.
  EXPECT_EQ(Column(q, "tx_note"), QStringList{"十一号"});
  // Taken as a wildcard, the percent sign would match all four reminders due today.
  SearchDueReminders(q, today, today, "%", today);
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(ReminderTest, EachPageListsItsDueRows) {
  // Stock: G1 below its minimum overall; in warehouse 02 only.
  ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('G1', '01', 12), ('G1', '02', 1), ('M1', '01', 2)");
  TQuery q;
  // "-1" stands for all warehouses. The stock compared is then g_kc of the article (3), not the
  // sum of the warehouse rows: 12 + 1 = 13 would be above the minimum of 10.
  SearchStockAlarms(q, "-1", "");
  EXPECT_EQ(Column(q, "g_sn"), QStringList{"G1"});
  // In warehouse 01, G1 holds 12 and is not short. G2 has no stock row there and is not listed
  // either, although its minimum is 10.
  SearchStockAlarms(q, "01", "");
  EXPECT_TRUE(q.isEmpty());
  SearchStockAlarms(q, "02", "钢");
  EXPECT_EQ(Column(q, "kcsl"), QStringList{"1"});

  // Materials: an open sale of P1 plans 10 of M1 from warehouse 01, which holds 2; an issued
  // line and one of a closed sale add nothing.
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_cksl, ls_dhbz) values ('XS1', 'P1', 5, 0, 0), "
          "('XS2', 'P1', 5, 5, 0), ('XS3', 'P1', 5, 0, 1)");
  // If the issued XS2 and the closed XS3 counted, the need for M1 would be 10 + 7 + 9 = 26 instead
  // of 10.
  ExecSql("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_zsl, ck_sn) values ('XS1', 'P1', 'M1', 10, '01'), "
          "('XS2', 'P1', 'M1', 7, '01'), ('XS3', 'P1', 'M1', 9, '01')");
  SearchMaterialShortfalls(q, "-1", "");
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_DOUBLE_EQ(q.num("plsl"), 10);
  // Shortfall is need less stock in the planned warehouse: 10 - 2 = 8.
  EXPECT_DOUBLE_EQ(q.num("bcsl"), 8);
  EXPECT_EQ(q.text("ck_name"), "总仓");
  SearchMaterialShortfalls(q, "02", "");
  EXPECT_TRUE(q.isEmpty());

  // Open receipts: 10 ordered, 4 arrived, none cancelled; a fully arrived line is not listed.
  ExecSql("insert into tzb_jhd (j_sn, ck_sn, j_jhrq) values ('CJ1', '01', '2026-03-01')");
  // The open quantity is ordered less arrived less cancelled: 10 - 4 - 0 = 6 for G1. For G2 it is
  // 5 - 3 - 2 = 0, so a cancelled remainder closes a line just as an arrival does.
  ExecSql("insert into tzb_jhsp (j_sn, g_sn, jh_sl, jh_rksl, jh_qxsl) values ('CJ1', 'G1', 10, 4, 0), ('CJ1', 'G2', 5, 3, 2)");
  SearchOpenReceipts(q, "-1", "");
  ASSERT_EQ(Column(q, "g_sn"), QStringList{"G1"});
  // Column has run the query to its end; without this the next read would not be on the row of G1.
  q.first();
  EXPECT_DOUBLE_EQ(q.num("wdsl"), 6);
  SearchOpenReceipts(q, "02", "");
  EXPECT_TRUE(q.isEmpty());
}

// k_ljje is a running balance, so the row with the latest date decides and amounts are not added
// up. K1 owes 300, not 500 or 800; K2 has come down to 0 and is left out; K3 still shows 100 but
// is disabled by kh_forbid.
TEST_F(ReminderTest, DebtorsByTheirLatestLedgerRow) {
  ExecSql("insert into tzb_user (u_sn, u_name) values ('U1', '小王')");
  ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_forbid, ck_sn) values ('K1', '华联', 0, '-1'), ('K2', '步步高', 0, '-1'), "
          "('K3', '停用户', 1, '-1')");
  const char* rows[][4] = {{"K1", "2026-03-01", "500", "U1"}, {"K1", "2026-03-05", "300", "U1"},
                           {"K2", "2026-03-01", "800", "U1"}, {"K2", "2026-03-06", "0", "U1"},
                           {"K3", "2026-03-01", "100", "U1"}};
  for (const auto& r : rows)
    ExecSql("insert into tzb_ysyfk (k_ghskh, k_type, k_rq, k_ljje, u_sn, gl_djh) values (?, 'kh', ?, ?, ?, 'X')",
            {QString(r[0]), QString(r[1]), QString(r[2]).toDouble(), QString(r[3])});
  TQuery q;
  SearchDebtors(q, "");
  EXPECT_EQ(Column(q, "kh_name"), QStringList{"华联"});
  EXPECT_EQ(Column(q, "k_ljje"), QStringList{"300"});
  SearchDebtors(q, "K2");
  EXPECT_TRUE(q.isEmpty());
}

// Pins the order of preference. With the flag set, material hits win over purchase hits, and both
// win over goods and stock. With the flag off those two counts are ignored, as in {0, 2, 5, 5,
// false}, which opens on stock. Goods win over stock and are also the page when nothing was hit.
TEST_F(ReminderTest, OpeningPage) {
  struct {
    TReminderHits hits;
    ReminderPage page;
  } cases[] = {
      {{0, 0, 0, 0, false}, ReminderPage::Goods},
      {{0, 2, 0, 0, false}, ReminderPage::Stock},
      {{1, 2, 0, 0, false}, ReminderPage::Goods},
      {{1, 2, 1, 1, true}, ReminderPage::Material},
      {{1, 2, 0, 1, true}, ReminderPage::Purchase},
      {{0, 2, 5, 5, false}, ReminderPage::Stock},
  };
  for (const auto& c : cases) EXPECT_EQ(OpeningPage(c.hits), c.page);
}

TEST_F(ReminderTest, BoundOperatorSeesOnlyHisWarehouses) {
  const int all = RowCount("tzb_ckxx") + 1;  // with "所有仓库"
  EXPECT_EQ(ReminderWarehouseItems().size(), all);
  EXPECT_EQ(ReminderWarehouseItems()[0].text, "所有仓库");
  // The binding alone does not narrow the list; it takes effect once the role is no longer the
  // administrator's.
  Session().BindOperatorToWarehouse = "1";
  EXPECT_EQ(ReminderWarehouseItems().size(), all);  // the administrator role sees all
  Session().CurOperatorSn = "100002";
  Session().CurRoleSn = "100005";
  const TLookupItems items = ReminderWarehouseItems();
  // The bound operator gets warehouse 01 and loses the "所有仓库" entry as well, so he cannot pick a
  // search across all warehouses. The assertion also guards the access to items[0] below.
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].text, "总仓");
}

// Both rows use rule 2, which is due on any day, so the target operator is what separates them:
// 100001 exists and supplies dx_name, 199999 has no operator record.
TEST_F(ReminderTest, AReminderForAnOperatorNoLongerThereIsLeftOut) {
  for (const char* target : {"100001", "199999"})
    ExecSql("insert into tzb_tx (g_sn, tx_dx, tx_fs, tx_sj, tx_note, tx_tjsj) values ('G1', ?, 2, '程序启动时', ?, "
            "'2026-01-01')",
            {QString::fromLatin1(target), QStringLiteral("给") + QString::fromLatin1(target)});
  TQuery q;
  SearchDueReminders(q, today, today, "", today);
  EXPECT_EQ(Column(q, "tx_note"), QStringList{"给100001"});
  EXPECT_EQ(Column(q, "dx_name"), QStringList{"admin"});
}

TEST_F(ReminderTest, ReminderTimeTextsRoundTrip) {
  TReminder r;
  r.goodsSn = "G1";
  r.note = " 到期检查 ";
  r.rule = 3;
  // Deliberately unsorted: the stored text and the reloaded list both come out as 1, 3, 5.
  r.weekdays = {5, 1, 3};
  // An empty result means success; otherwise the message to show is returned. Saving a new
  // reminder also fills in r.id, which the queries below use.
  EXPECT_EQ(SaveReminder(r, today), "");
  EXPECT_EQ(QueryScalar("select tx_sj || '|' || tx_note || '|' || tx_tjsj from tzb_tx where id=?", {r.id}),
            "每周1,3,5|到期检查|2026-03-11");
  TReminder back = LoadReminder(r.id);
  EXPECT_EQ(back.weekdays, (QList<int>{1, 3, 5}));
  back.rule = 4;
  back.monthDay = 5;
  // The loaded id makes this an update of the same row. The entry date tx_tjsj stays at 2026-03-11
  // although the save happens three days later, and day 5 is stored with two digits as "每月05日".
  EXPECT_EQ(SaveReminder(back, today.addDays(3)), "");
  EXPECT_EQ(RowCount("tzb_tx"), 1);
  EXPECT_EQ(QueryScalar("select tx_sj || '|' || tx_tjsj from tzb_tx"), "每月05日|2026-03-11");
  EXPECT_EQ(LoadReminder(r.id).monthDay, 5);
  r.weekdays.clear();
  r.rule = 3;
  // A weekly rule without weekdays has no time text.
  EXPECT_EQ(ReminderTimeText(r), "");
  // The goods are checked before the note, and a note of blanks counts as empty.
  TReminder missing;
  missing.note = "x";
  EXPECT_EQ(SaveReminder(missing, today), "提醒商品必须填写！");
  missing.goodsSn = "G1";
  missing.note = "  ";
  EXPECT_EQ(SaveReminder(missing, today), "提醒内容必须填写！");
}

// Takes the window through a whole session: open on the stock page, add a reminder in the dialog,
// reopen on the goods page, delete it, close.
TEST_F(ReminderTest, WindowOpensOnItsHitsCountsThemAndKeepsTheStartBox) {
  TF_Sjtx w;
  // Set before FormActivate, which searches and counts the hits by this date.
  w.today = today;
  w.FormActivate();
  EXPECT_EQ(w.cxPage->currentWidget(), w.cxTab3);  // G1 is short
  EXPECT_EQ(w.kctx->text(), "1 条");
  EXPECT_EQ(w.sptx->text(), "0 条");
  EXPECT_FALSE(w.chkTc->isChecked());
  // A reminder added through the dialog appears on the goods page.
  {
    // Id 0 opens the dialog for a new reminder. Its own today becomes the default date, which is
    // checked in grid2 below.
    TF_Sjtxgl_Add add(0, &w);
    add.today = today;
    add.FormActivate();
    add.gridGoods->setCurrentRow(0);
    add.btnSeleClick();
    add.tnote->setPlainText("补货");
    // Note, rule, target and time sit in their group "提醒设置".
    auto* group = qobject_cast<QGroupBox*>(add.tnote->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "提醒设置");
    EXPECT_EQ(add.comAdmin->parentWidget(), group);
    add.show();
    SaveRender(&add, QStringLiteral("sjtxgl_add"));
    add.btnOKClick();
  }
  // Activating again repeats the counts; goods hits now win over the short stock, so the page
  // changes.
  w.FormActivate();
  EXPECT_EQ(w.cxPage->currentWidget(), w.cxTab2);
  EXPECT_EQ(w.sptx->text(), "1 条");
  EXPECT_EQ(w.grid2->value(0, "tx_sj").toString(), "2026-03-11");
  // Deleting asks first.
  w.grid2->setCurrentRow(0);
  DialogScript script;
  // Answers are queued before the click that asks. No has to leave the row in place, Yes removes
  // it.
  script.answer(MsgResult::No);
  w.btn_DeleClick();
  EXPECT_EQ(RowCount("tzb_tx"), 1);
  script.answer(MsgResult::Yes);
  w.btn_DeleClick();
  EXPECT_EQ(script.lastText(), "您确定要删除该提醒信息吗！");
  EXPECT_EQ(RowCount("tzb_tx"), 0);
  w.chkTc->setChecked(true);
  // Closing is what stores the start box; RemindersStartBoxTicked then reads it back without the
  // window.
  w.FormClose();
  EXPECT_TRUE(RemindersStartBoxTicked());
}

TEST_F(ReminderTest, StockPagePrintsItsWarehouse) {
  QDir().mkpath(db.dir().file("report"));
  // The report template is copied into the test database's own report directory, where printing
  // looks for it.
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/sjtxkc.qrt", db.dir().file("report/sjtxkc.qrt")));
  TF_Sjtx w;
  w.today = today;
  w.FormActivate();
  QStringList printed;
  // Stands in for the preview and collects the text of each item on the prepared pages.
  SetReportViewer([&](TReport& r) {
    for (const TPreparedPage& p : r.pages())
      for (const TPreparedItem& i : p.items) printed << i.text;
  });
  // No page is chosen here: G1 being short has already opened the window on the stock page, and
  // that is the page printed.
  w.printClick();
  // The viewer holds a reference to the local list, so it must be removed before the test ends.
  SetReportViewer({});
  EXPECT_TRUE(printed.contains("钢笔"));
  EXPECT_FALSE(printed.contains("铅笔"));
  EXPECT_TRUE(printed.contains("仓库：所有仓库"));
}

}  // namespace

// Needed and missing quantities stand out in red, supplied and arrived ones in blue; zero
// quantities keep the grid's colour.
TEST_F(ReminderTest, MaterialAndReceiptPagesColourTheirQuantities) {
  ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('M1', '01', 2)");
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_cksl, ls_dhbz) values ('XS1', 'P1', 5, 0, 0)");
  ExecSql("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_zsl, ck_sn) values ('XS1', 'P1', 'M1', 10, '01')");
  ExecSql("insert into tzb_jhd (j_sn, ck_sn, j_jhrq) values ('CJ1', '01', '2026-03-01')");
  ExecSql("insert into tzb_jhsp (j_sn, g_sn, jh_sl, jh_rksl, jh_qxsl) values ('CJ1', 'G1', 10, 4, 0), ('CJ1', 'G2', 5, 0, 0)");
  TF_Sjtx w;
  w.today = today;
  w.FormActivate();
  w.btnSearch4Click();
  w.btnSearch5Click();
  // Asks the grid's model for the text colour of a cell, finding the column by field name so that
  // column order doesn't matter. A cell without a colour of its own gives an invalid QColor.
  const auto colour = [](TDataGrid* g, int row, const char* field) {
    const int col = g->columnByField(QString::fromLatin1(field))->index();
    return g->view()->model()->index(row, col).data(Qt::ForegroundRole).value<QColor>();
  };
  ASSERT_EQ(w.grid4->rowCount(), 1);
  EXPECT_EQ(colour(w.grid4, 0, "plsl"), QColor(Qt::red));
  // bcsl is 10 - 2 = 8 here.
  EXPECT_EQ(colour(w.grid4, 0, "bcsl"), QColor(Qt::blue));
  EXPECT_FALSE(colour(w.grid4, 0, "kc_sl").isValid());
  ASSERT_EQ(w.grid5->rowCount(), 2);
  for (int r = 0; r < 2; ++r) {
    // Decided from the row's own value, so the order of the two lines is free. G1 has 4 arrived
    // and shows blue, G2 has 0 and keeps the default; their open quantities, 6 and 5, are both
    // red.
    const bool arrived = w.grid5->value(r, "jh_rksl").toDouble() > 0;
    EXPECT_EQ(colour(w.grid5, r, "jh_rksl").isValid(), arrived);
    if (arrived) EXPECT_EQ(colour(w.grid5, r, "jh_rksl"), QColor(Qt::blue));
    EXPECT_EQ(colour(w.grid5, r, "wdsl"), QColor(Qt::red));
  }
}

TEST_F(ReminderTest, AllCustomersTextListsEveryDebtor) {
  ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_forbid, ck_sn) values ('K1', '华联', 0, '-1'), ('K2', '步步高', 0, '-1')");
  ExecSql("insert into tzb_user (u_sn, u_name) values ('U1', '小王')");
  ExecSql("insert into tzb_ysyfk (k_ghskh, k_type, k_rq, k_ljje, u_sn, gl_djh) values ('K1', 'kh', '2026-03-01', 500, 'U1', 'X')");
  TF_Sjtx w;
  w.today = today;
  w.FormActivate();
  // K2 has no ledger rows, so a search that still used this pick would find nothing. The text
  // "全部客户" has to override it and bring up K1 with its 500.
  Session().PickedCustomerSn = "K2";  // left over from an earlier pick
  w.tKhName->setText("全部客户");
  w.btnSearch1Click();
  EXPECT_EQ(w.grid1->rowCount(), 1);
}
