// Under FIFO costing the stock documents take part in the layers: what a loss, a count's
// shortage, a split or a bundle takes out consumes the oldest layers as a sale does and its
// cancel gives them back; what an overflow, a count's surplus, a split's products or a bundle's
// goods bring in opens a layer at the row's unit cost; a transfer neither opens nor consumes.
// Month rows after a back-dated document follow the ledger in its month and every later one; a
// production return leaves at the running cost.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/prodreceiptpost.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/splitpost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kWh = QStringLiteral("100001");
const QString kOther = QStringLiteral("100002");

qint64 lossOf(const char* no, const char* code, double qty) {
  const bool loss = QByteArray(code) == "bs";
  const QString p = QString::fromLatin1(code);
  posting::InsertRow(loss ? "tzb_bssp" : "tzb_bysp", {{"gl_djh", no}, {"g_sn", "G1"}, {(p + "_sl").toLatin1().constData(), qty},
                                                      {(p + "_dj").toLatin1().constData(), 2},
                                                      {(p + "_zje").toLatin1().constData(), 2 * qty}, {"a_name", "admin"}});
  return posting::InsertRow(loss ? "tzb_bsd" : "tzb_byd",
                            {{"gl_djh", no}, {"ck_sn", kWh}, {(p + (loss ? "_bsrq" : "_byrq")).toLatin1().constData(), "2025-01-05"},
                             {(p + "_status").toLatin1().constData(), 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
}

qint64 countOf(const char* no, double counted) {
  posting::InsertRow("tzb_kcpdsp", {{"gl_djh", no}, {"g_sn", "G1"}, {"pd_sl", counted}, {"pd_dj", 2}, {"kc_sl", 20},
                                    {"kc_zsl", 20}, {"pd_zje", 0}, {"a_name", "admin"}});
  return posting::InsertRow("tzb_kcpd", {{"gl_djh", no}, {"ck_sn", kWh}, {"pd_rq", "2025-01-05"}, {"pd_status", 0},
                                         {"u_sn", "100001"}, {"a_name", "admin"}});
}

// A split of 10 G1 into 10 PART at 2.5, or a bundle of 10 G1 into 1 PART.
qint64 splitOf(const char* no) {
  posting::InsertRow("tzb_cfsp", {{"gl_djh", no}, {"g_sn", "PART"}, {"cf_sl", 10}, {"cf_dj", 2.5}, {"cf_zje", 25},
                                  {"ck_sn", kWh}, {"a_name", "admin"}});
  return posting::InsertRow("tzb_cfd", {{"gl_djh", no}, {"ck_sn", kWh}, {"cf_cfrq", "2025-01-05"}, {"g_sn", "G1"},
                                        {"cf_cbj", 2}, {"cf_sl", 10}, {"cf_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
}
qint64 bundleOf(const char* no) {
  posting::InsertRow("tzb_kbsp", {{"gl_djh", no}, {"g_sn", "G1"}, {"kb_sl", 10}, {"kb_dj", 2}, {"kb_zje", 20},
                                  {"ck_sn", kWh}, {"a_name", "admin"}});
  return posting::InsertRow("tzb_kbd", {{"gl_djh", no}, {"ck_sn", kWh}, {"kb_kbrq", "2025-01-05"}, {"g_sn", "PART"},
                                        {"kb_cbj", 20}, {"kb_sl", 1}, {"kb_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
}

class StockLayers : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    Session().CostMethod = "1";
    db.addSupplier("S1", "乙工厂");
    db.addCustomer("K1", "甲商店");
    db.addGoods("G1", "甲", 0);
    db.addGoods("PART", "零件", 0);
    EnsureMonthStockRows("2025-01");
    receipt("CJ1", "2025-01-02", 2);
    receipt("CJ2", "2025-01-03", 4);
  }
  void receipt(const QString& no, const QString& date, double price) {
    DocHead h;
    h.no = no;
    h.date = date;
    h.partner = "S1";
    h.due = h.paid = 10 * price;
    ApprovePurchaseReceipt(db.saveReceipt(h, {{"G1", 10, price}}), "admin");
  }
  double saleCost() {
    DocHead h;
    h.no = "XS1";
    h.date = "2025-01-06";
    h.partner = "K1";
    h.due = h.paid = 100;
    DocLine l{"G1", 10, 10};
    l.cost = 1;
    ApproveSalesDoc(db.saveSale(h, {l}), "admin");
    return Num("select ls_zcb from tzb_lsxssp where gl_djh='XS1'");
  }
  static double open(const QString& no) { return Num("select coalesce(sum(gl_sysl),0) from tzb_rklist where gl_djh=?", {no}); }
  static void cancel(const std::function<void()>& unpost) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    unpost();
    ASSERT_EQ(Session().UnpostResult, "ok");
  }
  static void expectClean() {
    LedgerCheckOptions o;
    o.fifo = true;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

struct Leaving {
  const char* no;
  std::function<qint64()> save;
  std::function<void(qint64)> approve;
  std::function<void(const QString&)> unpost;
};

const Leaving kLeaving[] = {
    {"BS1", [] { return lossOf("BS1", "bs", 10); }, [](qint64 id) { ApproveLossOverflow("BS", id, "admin"); }, UnpostLossDoc},
    {"PD1", [] { return countOf("PD1", 10); }, [](qint64 id) { ApproveStocktaking(id, "admin"); }, UnpostStocktaking},
    {"CF1", [] { return splitOf("CF1"); }, [](qint64 id) { ApproveSplitBundle("CF", id, "admin"); }, UnpostSplitDoc},
    {"KB1", [] { return bundleOf("KB1"); }, [](qint64 id) { ApproveSplitBundle("KB", id, "admin"); }, UnpostBundleDoc},
};

class StockLayersLeaving : public StockLayers, public ::testing::WithParamInterface<int> {};

}  // namespace

// 10 at 2, then 10 at 4; a document takes 10 out: it consumes the layer at 2, its cancel gives
// it back, and once approved again the later sale of the other 10 costs 40.
TEST_P(StockLayersLeaving, TakingOutConsumesTheOldestLayerAndItsCancelGivesItBack) {
  const Leaving& k = kLeaving[GetParam()];
  SCOPED_TRACE(k.no);
  const qint64 id = k.save();
  k.approve(id);
  EXPECT_DOUBLE_EQ(open("CJ1"), 0);
  EXPECT_DOUBLE_EQ(open("CJ2"), 10);
  EXPECT_DOUBLE_EQ(Num("select coalesce(sum(gl_sl*gl_cbj),0) from tzb_cklist where gl_djh=? and g_sn='G1'", {QString(k.no)}), 20);
  expectClean();

  cancel([&] { k.unpost(k.no); });
  EXPECT_DOUBLE_EQ(open("CJ1"), 10);
  EXPECT_EQ(RowCount("tzb_cklist", "gl_djh=?", {QString(k.no)}), 0);
  EXPECT_EQ(RowCount("tzb_rklist", "gl_djh=?", {QString(k.no)}), 0);

  k.approve(id);
  EXPECT_DOUBLE_EQ(saleCost(), 40);
  expectClean();
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockLayersLeaving, ::testing::Range(0, 4));

// What comes in opens a layer at the unit cost its row books.
TEST_F(StockLayers, BringingInOpensALayerAtTheRowsUnitCost) {
  ApproveStocktaking(countOf("PD1", 23), "admin");  // 3 more than the 20 on hand
  ApproveLossOverflow("BY", lossOf("BY1", "by", 5), "admin");
  ApproveSplitBundle("CF", splitOf("CF1"), "admin");
  ApproveSplitBundle("KB", bundleOf("KB1"), "admin");
  for (const auto& [no, goods] : {std::pair{"BY1", "G1"}, std::pair{"PD1", "G1"}, std::pair{"CF1", "PART"}, std::pair{"KB1", "PART"}}) {
    SCOPED_TRACE(no);
    TQuery layer;
    OpenQuery(layer, "select gl_dj, gl_sl, gl_sysl, g_sn from tzb_rklist where gl_djh=?", {QString(no)});
    ASSERT_FALSE(layer.eof());
    EXPECT_EQ(layer.text("g_sn"), goods);
    const double rowPrice = Num("select gl_dj from tzb_goodslist where gl_djh=? and g_sn=? and gl_sl>0", {QString(no), QString(goods)});
    EXPECT_DOUBLE_EQ(layer.num("gl_dj"), rowPrice);
    EXPECT_DOUBLE_EQ(layer.num("gl_sysl"), layer.num("gl_sl"));
  }
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_rklist where gl_djh='CF1'"), 10);
  EXPECT_DOUBLE_EQ(Num("select gl_dj from tzb_rklist where gl_djh='CF1'"), 2.5);
  expectClean();
  // The overflow's cancel takes its layer away.
  cancel([] { UnpostOverflowDoc("BY1"); });
  EXPECT_EQ(RowCount("tzb_rklist", "gl_djh='BY1'"), 0);
}

TEST_F(StockLayers, ATransferNeitherOpensNorConsumes) {
  posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 10}, {"db_dj", 2}, {"db_zsl", 10},
                                  {"db_zje", 20}, {"a_name", "admin"}});
  ApproveStockTransfer(posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", kWh}, {"ck_in", kOther},
                                                        {"db_dbrq", "2025-01-05"}, {"db_status", 0}, {"u_sn", "100001"},
                                                        {"a_name", "admin"}}),
                       "admin");
  EXPECT_EQ(RowCount("tzb_rklist", "gl_djh='DB1'"), 0);
  EXPECT_EQ(RowCount("tzb_cklist", "gl_djh='DB1'"), 0);
  EXPECT_DOUBLE_EQ(open("CJ1") + open("CJ2"), 20);
  expectClean();
}

// A February loss makes the February rows; a January transfer entered afterwards moves both
// warehouses' January and February rows to what the ledger holds at each month's end.
TEST(MonthRowsAfterBackDating, EveryLaterMonthFollowsTheLedger) {
  PostingDb db;
  Session().CurRoleSn = "100001";
  db.addGoods("G1", "甲", 2);
  EnsureMonthStockRows("2025-01");
  db.openingStock("G1", kWh, "2025-01-01", 156, 2.5);
  UpdateMonthStockRow(kWh, "2025-01");
  posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", 10}, {"bs_dj", 2}, {"bs_zje", 20},
                                  {"a_name", "admin"}});
  ApproveLossOverflow("BS", posting::InsertRow("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", kWh}, {"bs_bsrq", "2025-02-10"},
                                                           {"bs_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                      "admin");
  posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 10}, {"db_dj", 2.5}, {"db_zsl", 10},
                                  {"db_zje", 25}, {"a_name", "admin"}});
  const qint64 db1 = posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", kWh}, {"ck_in", kOther},
                                                      {"db_dbrq", "2025-01-20"}, {"db_status", 0}, {"u_sn", "100001"},
                                                      {"a_name", "admin"}});
  ApproveStockTransfer(db1, "admin");
  auto month = [](const QString& m, const QString& wh) {
    return QString::number(Num("select js_sl from tzb_kcjs where js_rq=? and ck_sn=?", {m, wh})) + "/" +
           QString::number(Num("select js_zje from tzb_kcjs where js_rq=? and ck_sn=?", {m, wh}));
  };
  EXPECT_EQ(month("2025-01", kWh), "146/365");
  EXPECT_EQ(month("2025-02", kWh), "136/340");
  EXPECT_EQ(month("2025-01", kOther), "10/25");
  EXPECT_EQ(month("2025-02", kOther), "10/25");
  // Its cancel takes both months back.
  DialogScript s;
  s.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostStockTransfer("DB1");
  ASSERT_EQ(Session().UnpostResult, "ok");
  EXPECT_EQ(month("2025-02", kWh), "146/365");
  EXPECT_EQ(month("2025-02", kOther), "0/0");
  EXPECT_EQ(month("2025-01", kOther), "0/0");
}

// A production return takes the goods out at their running cost, whatever price its line was
// typed with: 10 received at 20, 4 returned typed at 50 leave 6 worth 120, and the last 6
// leave nothing behind. Its line and header show that cost.
TEST(ProductionReturnCost, LeavesAtTheRunningCost) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "average");
    PostingDb db;
    Session().CurRoleSn = "100001";
    Session().CostMethod = fifo ? "1" : "0";
    db.addGoods("G1", "甲", 0);
    EnsureMonthStockRows("2025-01");
    auto doc = [](const char* no, const char* date, double qty, double price) {
      posting::InsertRow("tzb_scrksp", {{"gl_djh", no}, {"g_sn", "G1"}, {"sc_sl", qty}, {"sc_dj", price},
                                        {"sc_zje", qty * price}, {"a_name", "admin"}});
      return posting::InsertRow("tzb_scrkd", {{"gl_djh", no}, {"de_sn", "100002"}, {"ck_sn", kWh}, {"sc_rq", date},
                                              {"sc_status", 0}, {"sc_yfje", qty * price}, {"u_sn", "100001"},
                                              {"a_name", "admin"}});
    };
    ApproveProductionReceipt(doc("SC1", "2025-01-10", 10, 20), "admin");
    ApproveProductionReturn(doc("ST1", "2025-01-12", 4, 50), "admin");
    EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='ST1'"), -80);
    EXPECT_DOUBLE_EQ(Num("select gl_kczje from tzb_goodslist where gl_djh='ST1'"), 120);
    EXPECT_DOUBLE_EQ(Num("select gl_pjjj from tzb_goodslist where gl_djh='ST1'"), 20);
    EXPECT_DOUBLE_EQ(Num("select sc_dj from tzb_scrksp where gl_djh='ST1'"), 20);
    EXPECT_DOUBLE_EQ(Num("select sc_zje from tzb_scrksp where gl_djh='ST1'"), 80);
    EXPECT_DOUBLE_EQ(Num("select sc_yfje from tzb_scrkd where gl_djh='ST1'"), -80);
    ApproveProductionReturn(doc("ST2", "2025-01-13", 6, 50), "admin");
    EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where gl_djh='ST2'"), 0);
    EXPECT_DOUBLE_EQ(Num("select gl_kczje from tzb_goodslist where gl_djh='ST2'"), 0);
    EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='ST2'"), -120);
    LedgerCheckOptions o;
    o.fifo = fifo;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
}

// One goods on two lines of a sale, in two units and two letter cases: the second line takes
// the rest of the layer the first left and goes on into the next; the cancel gives both back.
TEST_F(StockLayers, TwoLinesOfOneGoodsTakeTheLayersOneAfterTheOther) {
  DocHead h;
  h.no = "XS2";
  h.date = "2025-01-06";
  h.partner = "K1";
  h.due = h.paid = 130;
  DocLine boxes{"G1", 2, 40, 4};  // 8 pieces: 8 of the layer at 2
  DocLine pieces{"g1", 5, 10};    // 2 more at 2, then 3 at 4
  boxes.cost = pieces.cost = 1;
  ApproveSalesDoc(db.saveSale(h, {boxes, pieces}), "admin");
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh='XS2' order by id limit 1"), 16);
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh='XS2' order by id limit 1 offset 1"), 16);
  EXPECT_DOUBLE_EQ(open("CJ1"), 0);
  EXPECT_DOUBLE_EQ(open("CJ2"), 7);
  expectClean();
  cancel([] { UnpostSalesDoc("XS2"); });
  EXPECT_DOUBLE_EQ(open("CJ1"), 10);
  EXPECT_DOUBLE_EQ(open("CJ2"), 10);
  expectClean();
}
