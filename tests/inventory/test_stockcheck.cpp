// Stock maintenance: the check against the ledger's running balance, the sync with its balancing
// row, the rebuild and the manual average cost, and the check window with its dialogs.
#include "base/datamodule.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "inventory/stockcheckforms.h"
#include "inventory/stockchecklogic.h"
#include "ledger/fifo.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

const QString kCheckW1 = QStringLiteral("100001");
const QString kCheckW2 = QStringLiteral("100002");

class StockCheckTest : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CurRoleSn = QStringLiteral("100001");
    s.CurOperatorSn = QStringLiteral("100001");
    db.addGoods("G1", "螺丝", 5);
    db.addGoods("G2", "垫片", 2);
    db.addGoods("G3", "弹簧", 1);
    db.addCustomer("K1", "甲公司");
    db.openingStock("G1", kCheckW1, "2025-01-01", 20, 5);
    db.openingStock("G2", kCheckW1, "2025-01-01", 10, 2);
  }
  static QStringList listed(const QString& warehouse = QStringLiteral("-1"), const QString& text = {}) {
    TQuery q;
    RunStockCheck(q, warehouse, text);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.text("g_sn") + "/" + q.text("ck_sn");
    return out;
  }
  static void setStock(const QString& goods, const QString& wh, double current, double book) {
    ExecSql("update tzb_kcsp set kc_sl=?, kc_zsl=? where g_sn=? and ck_sn=?", {current, book, goods, wh});
  }
  static double stock(const QString& col, const QString& goods, const QString& wh = kCheckW1) {
    return Num("select " + col + " from tzb_kcsp where g_sn=? and ck_sn=?", {goods, wh});
  }
  static QStringList ledgerIssues() {
    LedgerCheckOptions o;
    o.allIssued = !StockCheckUsesBookStock();
    return CheckLedgers(o);
  }
};

}  // namespace

TEST_F(StockCheckTest, CheckListsRowsWhoseComparedFigureDiffersFromTheLastBalance) {
  EXPECT_TRUE(listed().isEmpty());
  setStock("G2", kCheckW1, 12, 12);                                  // current and book stock both off
  posting::ChangeStock("G3", kCheckW1, 4, 4, 0, 1);                  // stock without any ledger row
  EXPECT_EQ(listed(), QStringList{"G2/100001"});
  EXPECT_EQ(listed(kCheckW2), QStringList());
  EXPECT_EQ(listed("-1", "垫"), QStringList{"G2/100001"});
  EXPECT_EQ(listed("-1", "主仓"), QStringList{"G2/100001"});  // the warehouse name counts
  EXPECT_EQ(listed("-1", "%"), QStringList());                 // a wildcard is matched as text

  // With the goods receipt on, the balance is compared with book stock: current stock that is
  // still waiting for its receipt is no mismatch.
  Session().GoodsReceiptEnabled = "1";
  setStock("G1", kCheckW1, 15, 20);
  setStock("G2", kCheckW1, 10, 13);
  EXPECT_EQ(listed(), QStringList{"G2/100001"});

  // An operator bound to his warehouses sees only theirs (here: none).
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";
  s.CurRoleSn = "100002";
  s.CurOperatorSn = "100007";
  EXPECT_TRUE(StockCheckWarehouses().empty());
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(listed(kCheckW1).isEmpty());  // also when a warehouse of others is asked for
}

TEST_F(StockCheckTest, SyncOfTheBalanceWritesAWalkedBalancingRowAndTheCheckComesOutClean) {
  Session().GoodsReceiptEnabled = "1";
  // A sale dated ahead of today: the balancing row of today lies before it.
  DocHead h;
  h.no = "XS-AHEAD";
  h.date = QDate::currentDate().addDays(10).toString(kDay);
  h.partner = "K1";
  h.due = h.paid = 30;
  ApproveSalesDoc(db.saveSale(h, {{"G2", 3, 10, 1, 2}}), "admin");
  ASSERT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where gl_djh='XS-AHEAD'"), 7);
  setStock("G2", kCheckW1, 9, 9);  // two more found
  setStock("G1", kCheckW1, 26, 26);
  ExecSql("update tzb_goods set g_kc=coalesce((select sum(kc_sl) from tzb_kcsp k where k.g_sn=tzb_goods.g_sn),0)");
  ASSERT_EQ(listed(), (QStringList{"G1/100001", "G2/100001"}));

  TQuery list;
  RunStockCheck(list, "-1", {});
  const TStockSyncResult r = SyncStock(StockSyncMode::BookToBalance, StockSyncRows(list));
  EXPECT_EQ(r.balancingRows, 2);

  TQuery row;
  OpenQuery(row, "select * from tzb_goodslist where g_sn='G1' and ghs_name='同步'");
  ASSERT_EQ(row.recordCount(), 1);
  EXPECT_EQ(row.text("gl_flag"), "qc");
  EXPECT_EQ(row.text("gl_kdrq"), posting::TodayText());
  EXPECT_EQ(row.text("gl_note"), "库存同步");
  EXPECT_EQ(row.text("gl_djh"), "");
  EXPECT_DOUBLE_EQ(row.num("gl_sl"), 6);
  EXPECT_DOUBLE_EQ(row.num("gl_sqsl"), 20);
  EXPECT_DOUBLE_EQ(row.num("gl_kc"), 26);
  EXPECT_DOUBLE_EQ(row.num("gl_dj"), 5);
  EXPECT_DOUBLE_EQ(row.num("gl_kczje"), 130);
  // The later sale follows the balancing row of G2.
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where g_sn='G2' and ghs_name='同步'"), 2);
  EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where gl_djh='XS-AHEAD'"), 9);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(ledgerIssues(), QStringList());
}

namespace {

struct SyncCase {
  StockSyncMode mode;
  bool receiptOn;
  double current, book, balance, goodsTotal;  // after the sync; it starts at 23 / 26, balance 20
};

class SyncWays : public StockCheckTest, public ::testing::WithParamInterface<SyncCase> {};

}  // namespace

TEST_P(SyncWays, ReplaceTheTargetFigureOnly) {
  const SyncCase c = GetParam();
  Session().GoodsReceiptEnabled = c.receiptOn ? "1" : "0";
  setStock("G1", kCheckW1, 23, 26);
  const std::vector<StockSyncMode> offered = StockSyncModes();
  EXPECT_NE(std::find(offered.begin(), offered.end(), c.mode), offered.end());
  SyncStock(c.mode, {{"G1", kCheckW1}});
  EXPECT_DOUBLE_EQ(stock("kc_sl", "G1"), c.current);
  EXPECT_DOUBLE_EQ(stock("kc_zsl", "G1"), c.book);
  EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where g_sn='G1' order by gl_kdrq desc, id desc limit 1"),
                   c.balance);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), c.goodsTotal);
}

INSTANTIATE_TEST_SUITE_P(
    AllWays, SyncWays,
    ::testing::Values(SyncCase{StockSyncMode::BalanceToCurrent, false, 20, 20, 20, 20},
                      SyncCase{StockSyncMode::CurrentToBalance, false, 23, 23, 23, 20},
                      SyncCase{StockSyncMode::BalanceToBook, true, 23, 20, 20, 23},
                      SyncCase{StockSyncMode::BookToBalance, true, 23, 26, 26, 20},
                      SyncCase{StockSyncMode::CurrentToBook, true, 23, 23, 20, 20},
                      SyncCase{StockSyncMode::BookToCurrent, true, 26, 26, 20, 26}));

TEST_F(StockCheckTest, RebuildRepairsBalancesDuplicatesTotalsAndQuantitiesSold) {
  DocHead h;
  h.no = "XS1";
  h.date = "2025-02-10";
  h.partner = "K1";
  h.due = h.paid = 50;
  ApproveSalesDoc(db.saveSale(h, {{"G1", 5, 10, 1, 5}}), "admin");
  h.no = "XT1";
  h.date = "2025-02-12";
  h.due = h.paid = -20;
  ApproveSalesReturn(db.saveSalesReturn(h, {{"G1", 2, 10, 1, 5}}), "admin");
  ASSERT_DOUBLE_EQ(stock("kc_xssl", "G1"), 3);
  ASSERT_TRUE(ledgerIssues().isEmpty());

  // Broken by hand: a running balance, a sold quantity, the goods total, a duplicate stock row,
  // and an upgrade opening row (dated before the start date) that the ledger no longer wants.
  ExecSql("update tzb_goodslist set gl_kc=999, gl_kczje=1 where gl_djh='XS1'");
  ExecSql("update tzb_kcsp set kc_xssl=0 where g_sn='G1'");
  ExecSql("update tzb_kcsp set kc_xssl=4 where g_sn='G2'");
  ExecSql("update tzb_goods set g_kc=777");
  posting::InsertRow("tzb_kcsp", {{"g_sn", "G1"}, {"ck_sn", kCheckW1}, {"kc_sl", 7}, {"kc_zsl", 7}, {"kc_cbj", 1}});
  posting::InsertRow("tzb_goodslist", {{"gl_flag", "qc"}, {"gl_kdrq", "2025-01-05"}, {"g_sn", "G2"}, {"ck_sn", kCheckW1},
                                       {"gl_sl", 10}, {"gl_dj", 2}, {"gl_je", 20}, {"gl_kc", 20},
                                       {"ghs_name", "期初结转"}});
  ASSERT_FALSE(ledgerIssues().isEmpty());

  int reports = 0;
  const TRebuildResult r = RebuildStockFigures("2025-02-01", "-1", [&](int done, int total) {
    EXPECT_LE(done, total);
    ++reports;
  });
  EXPECT_EQ(r.openingRowsRemoved, 1);
  EXPECT_EQ(r.duplicatesRemoved, 1);
  EXPECT_GT(reports, 0);
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn='G1' and ck_sn=?", {kCheckW1}), 1);
  EXPECT_DOUBLE_EQ(stock("kc_sl", "G1"), 17);  // current and book stock are left as they are
  EXPECT_DOUBLE_EQ(stock("kc_xssl", "G1"), 3);
  EXPECT_DOUBLE_EQ(stock("kc_xssl", "G2"), 4);  // no sales rows: kept
  EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where gl_djh='XS1'"), 15);
  EXPECT_EQ(ledgerIssues(), QStringList());
  EXPECT_TRUE(listed().isEmpty());
}

// Under FIFO an upgrade's opening row that an opening correction gave a layer (the correction
// takes the first row without a document) goes with its layer: a layer left behind would offer
// goods the ledger no longer has. The month rows after the removed row follow the ledger.
TEST_F(StockCheckTest, RebuildTakesTheLayersOfTheOpeningRowsItRemovesAndKeepsMonthRows) {
  Session().CostMethod = QStringLiteral("1");
  for (const QVariantList& id : [] {  // the fixture's entries, made before FIFO was on
         TQuery q;
         OpenQuery(q, "select id from tzb_goodslist where gl_flag='qc'");
         return q.rows();
       }())
    SyncOpeningLayer(id.value(0).toLongLong());
  db.openingStock("G3", kCheckW1, "2025-01-01", 5, 1);
  const qint64 upgraded = posting::InsertRow(
      "tzb_goodslist", {{"gl_flag", "qc"}, {"gl_kdrq", "2025-01-05"}, {"g_sn", "G3"}, {"ck_sn", kCheckW1}, {"gl_sl", 4},
                        {"gl_dj", 1}, {"gl_je", 4}, {"gl_zje", 4}, {"ghs_name", "期初结转"}});
  SyncOpeningLayer(upgraded);
  ASSERT_DOUBLE_EQ(Num("select sum(gl_sysl) from tzb_rklist where g_sn='G3'"), 9);
  EnsureMonthStockRows("2025-02");
  ExecSql("update tzb_kcjs set js_sl=js_sl+4, js_zje=js_zje+4 where js_rq='2025-02' and ck_sn=?", {kCheckW1});  // the upgrade row's

  const TRebuildResult r = RebuildStockFigures("2025-02-01", "-1");
  EXPECT_EQ(r.openingRowsRemoved, 1);
  EXPECT_DOUBLE_EQ(Num("select sum(gl_sysl) from tzb_rklist where g_sn='G3'"), 5);
  EXPECT_EQ(RowCount("tzb_rklist", "id2=?", {upgraded}), 0);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-02' and ck_sn=?", {kCheckW1}), 35);
  LedgerCheckOptions o;
  o.fifo = true;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  Session().CostMethod = QStringLiteral("0");
}

// Under FIFO a sale that took its goods from an upgrade row's layer takes them again from the
// layers that stand when the rebuild removes that row: a match left on the gone layer would cost
// goods the ledger no longer has and leave the open layers above the book stock. The sale's cost
// follows its new pieces (3 at the entry's 2, not at the upgrade's 1).
TEST_F(StockCheckTest, RebuildMatchesASaleAgainWhenTheLayerItTookGoesWithItsUpgradeRow) {
  Session().CostMethod = QStringLiteral("1");
  for (const QVariantList& id : [] {  // the fixture's entries, made before FIFO was on
         TQuery q;
         OpenQuery(q, "select id from tzb_goodslist where gl_flag='qc'");
         return q.rows();
       }())
    SyncOpeningLayer(id.value(0).toLongLong());
  db.openingStock("G3", kCheckW1, "2025-01-01", 5, 2);
  const qint64 upgraded = posting::InsertRow(
      "tzb_goodslist", {{"gl_flag", "qc"}, {"gl_kdrq", "2024-12-31"}, {"g_sn", "G3"}, {"ck_sn", kCheckW1}, {"gl_sl", 4},
                        {"gl_dj", 1}, {"gl_je", 4}, {"gl_zje", 4}, {"ghs_name", "期初结转"}});
  SyncOpeningLayer(upgraded);
  DocHead h;
  h.no = "XS1";
  h.date = "2025-01-10";
  h.partner = "K1";
  h.due = h.paid = 30;
  ApproveSalesDoc(db.saveSale(h, {{"G3", 3, 10, 1, 1}}), "admin");
  ASSERT_DOUBLE_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_djh='XS1' and rkid=?", {upgraded}), 3);

  RebuildStockFigures("2025-01-01", "-1");
  EXPECT_EQ(RowCount("tzb_cklist", "not exists (select 1 from tzb_rklist r where coalesce(r.gl_djh,'')="
                                   "coalesce(tzb_cklist.gl_djh2,'') and r.id2=tzb_cklist.rkid)"),
            0);
  EXPECT_DOUBLE_EQ(Num("select sum(gl_sysl) from tzb_rklist where g_sn='G3'"), 2);
  for (const char* sql : {"select ls_zcb from tzb_lsxssp where gl_djh='XS1'", "select gl_zcb from tzb_goodslist where gl_djh='XS1'"})
    EXPECT_DOUBLE_EQ(Num(sql), 6) << sql;
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh='XS1'"), 24);
  LedgerCheckOptions o;
  o.fifo = true;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  Session().CostMethod = QStringLiteral("0");
}

TEST_F(StockCheckTest, RebuildThatFailsChangesNothing) {
  posting::InsertRow("tzb_kcsp", {{"g_sn", "G1"}, {"ck_sn", kCheckW1}, {"kc_sl", 7}, {"kc_zsl", 7}, {"kc_cbj", 1}});
  ExecSql("update tzb_goodslist set gl_kc=999 where g_sn='G2'");
  ExecSql("create trigger t_fail before update on tzb_goods begin select raise(abort, 'disk full'); end");
  const QString before = DatabaseSnapshot();
  EXPECT_ANY_THROW(RebuildStockFigures("2000-01-01", "-1"));
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(StockCheckTest, SetAverageForOneWarehouseOrAll) {
  db.openingStock("G1", kCheckW2, "2025-01-01", 10, 2);
  EXPECT_EQ(SetStockAverage("G1", kCheckW1, -1), "商品均价不能为负数！");
  EXPECT_DOUBLE_EQ(stock("kc_cbj", "G1"), 5);

  EnsureMonthStockRows("2025-01");
  EnsureMonthStockRows("2025-02");
  ASSERT_EQ(SetStockAverage("G1", kCheckW1, 8), "");
  EXPECT_DOUBLE_EQ(stock("kc_cbj", "G1"), 8);
  // The revaluation is dated today: the months before keep their value, this month's row shows
  // the stock at the new average (20 at 8 and 10 at 2).
  for (const char* m : {"2025-01", "2025-02"})
    EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq=? and ck_sn=?", {m, kCheckW1}), 120) << m;
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq=? and ck_sn=?", {posting::TodayText().left(7), kCheckW1}),
                   180);
  EXPECT_DOUBLE_EQ(stock("kc_cbj", "G1", kCheckW2), 2);
  EXPECT_DOUBLE_EQ(Num("select gl_pjjj from tzb_goodslist where g_sn='G1' and ck_sn=? order by gl_kdrq desc, id desc limit 1", {kCheckW1}), 8);
  EXPECT_DOUBLE_EQ(Num("select gl_kczje from tzb_goodslist where g_sn='G1' and ck_sn=? order by gl_kdrq desc, id desc limit 1", {kCheckW1}), 160);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G1'"), 6);  // (20 × 8 + 10 × 2) / 30
  EXPECT_DOUBLE_EQ(Num("select g_cbj from tzb_goods where g_sn='G1'"), 6);

  ASSERT_EQ(SetStockAverage("G1", "-1", 4), "");
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn='G1' and kc_cbj<>4"), 0);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G1'"), 4);
  EXPECT_DOUBLE_EQ(Num("select gl_kczje from tzb_goodslist where g_sn='G1' and ck_sn=? order by gl_kdrq desc, id desc limit 1", {kCheckW2}), 40);
  EXPECT_DOUBLE_EQ(Num("select gl_pjjj from tzb_goodslist where g_sn='G1' and ck_sn=? order by gl_kdrq desc, id desc limit 1", {kCheckW1}), 4);

  ASSERT_EQ(SetStockAverage("G1", kCheckW1, 0), "");  // 0 is a price
  EXPECT_DOUBLE_EQ(stock("kc_cbj", "G1"), 0);
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();

  // Book stock that sums to 0 leaves the goods' average alone.
  ExecSql("update tzb_kcsp set kc_zsl=0 where g_sn='G2'");
  ASSERT_EQ(SetStockAverage("G2", kCheckW1, 9), "");
  EXPECT_DOUBLE_EQ(stock("kc_cbj", "G2"), 9);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G2'"), 2);
}

// An average that is no real figure is refused with the field's message, for one warehouse
// and for all, before anything is written.
TEST_F(StockCheckTest, SetAverageRefusesFiguresThatAreNotReal) {
  const double inf = std::numeric_limits<double>::infinity();
  const QString before = DatabaseSnapshot();
  for (const QString& wh : {QString(kCheckW1), QStringLiteral("-1")})
    for (const double bad : {std::nan(""), inf, -inf, 1e300}) {
      SCOPED_TRACE(wh.toStdString() + " " + std::to_string(bad));
      EXPECT_EQ(SetStockAverage("G1", wh, bad), "商品均价不是有效的数值！");
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
}

// ---------------------------------------------------------------- windows

TEST_F(StockCheckTest, CheckWindowListsRendersAndSyncs) {
  setStock("G2", kCheckW1, 12, 12);
  TF_kccx_Hd f;
  f.show();
  ASSERT_EQ(f.cxGrid1View->rowCount(), 1);
  EXPECT_EQ(f.comCk->currentKey(), "-1");
  EXPECT_FALSE(f.cxGrid1View->columnByField("kc_zsl")->visible());
  EXPECT_EQ(f.cxGrid1View->footerText("g_sn"), "记录数：1");
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(dir + "/kccx_hd.png"));

  {
    ScopedModalRunner run([](QDialog* d) {
      auto* tb = dynamic_cast<TF_Kccx_Tb*>(d);
      if (!tb) return 0;
      EXPECT_EQ(tb->comKctb->count(), 2);
      tb->comKctb->setCurrentIndex(1);  // current stock to the balance
      tb->btnSaveClick();
      return int(tb->result());
    });
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnKchdClick();
    EXPECT_EQ(d.lastText(), "同步完成！");
  }
  EXPECT_EQ(f.cxGrid1View->rowCount(), 0);
  EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where g_sn='G2' order by gl_kdrq desc, id desc limit 1"), 12);

  // The rebuild dialog: No changes nothing; Yes runs and reports.
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* js = dynamic_cast<TF_Kccx_Js*>(d);
      if (!js) return 0;
      const QDate first = QDate::currentDate().addMonths(-1);
      EXPECT_EQ(js->tdate1->date(), QDate(first.year(), first.month(), 1));
      js->tdate1->setDateText("2000-01-01");
      js->btnSaveClick();
      return int(js->result());
    });
    ExecSql("update tzb_goodslist set gl_kc=50 where g_sn='G1'");
    DialogScript d;
    d.answer(MsgResult::No);
    f.btn_CxjsClick();
    EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where g_sn='G1'"), 50);
    d.answer(MsgResult::Yes);
    f.btn_CxjsClick();
    EXPECT_EQ(d.lastText(), "重新计算完成！");
    EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where g_sn='G1'"), 20);
  }
}

TEST_F(StockCheckTest, SetAverageDialogThroughTheRegistry) {
  RegisterStockCheckForms();
  QDialog* d = CreateRegisteredForm("TF_Kccx_Jj", nullptr);
  ASSERT_NE(d, nullptr);
  // Filled by object name, as an opener that only knows the registry does it.
  d->findChild<QLabel*>("gsn")->setText("G1");
  d->findChild<QLabel*>("RSN")->setText(kCheckW1);
  auto* edit = d->findChild<TCurrencyEdit*>("txjj");
  ASSERT_NE(edit, nullptr);
  auto* jj = dynamic_cast<TF_Kccx_Jj*>(d);
  DialogScript s;
  edit->setValue(-2);
  jj->btnOKClick();
  EXPECT_EQ(s.lastText(), "商品均价不能为负数！");
  EXPECT_NE(jj->result(), QDialog::Accepted);
  edit->setValue(6.5);
  jj->btnOKClick();
  EXPECT_EQ(jj->result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(stock("kc_cbj", "G1"), 6.5);
  delete d;
}
