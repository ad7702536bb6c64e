// What a warehouse's stock is worth and what leaving goods take with them, where the price a
// document carries is not the running cost at its place: a place that a sale or a return opens,
// goods whose sales cost is fixed, a sale costed at approval with a receipt stamped later that
// day, a processing order's materials priced when it was entered. The book check after each: the stock row's cost, the month rows and every leaving row
// agree with the walk of the ledger.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/undoscope.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "ledger/tzbsync.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CostAtPlace : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    Session().AllowZeroStockOut = "1";
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.addGoods("G1", "螺丝", 2);
    db.openingStock("G1", "100001", "2025-01-01", 10, 2);
    EnsureMonthStockRows("2025-01");
    for (const char* w : {"100001", "100002"}) UpdateMonthStockRow(w, "2025-01");
  }
  static qint64 header(const char* table, posting::Fields fields) {
    fields.append(std::make_pair("u_sn", QVariant("100001")));
    fields.append(std::make_pair("a_name", QVariant("admin")));
    return posting::InsertRow(table, fields);
  }
  void sale(const char* no, const char* wh, const char* date, double qty, double cost) {
    DocHead s;
    s.no = no;
    s.warehouse = wh;
    s.date = date;
    s.partner = "K1";
    s.due = s.paid = qty * 10;
    ApproveSalesDoc(db.saveSale(s, {{"G1", qty, 10, 1, cost}}), "admin");
  }
  static QString problems() { return CheckLedgers().join('\n'); }
  // The stock row's cost price and the month row's value of the second warehouse, against the
  // average and value its ledger rows leave.
  static void expectPlaceFollowsLedger() {
    const char* last = "select %1 from tzb_goodslist where g_sn='G1' and ck_sn='100002' order by gl_kdrq desc, id desc limit 1";
    EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100002'"),
                     Num(QString::fromLatin1(last).arg("gl_pjjj")));
    EXPECT_NEAR(Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn='100002'"),
                Num(QString::fromLatin1(last).arg("gl_kczje")), 1e-6);
  }
};

// The goods' average is 2; the lines came with an entered cost of 7. The place opens at 2 in
// the ledger; its stock row was made at 7, so the stock, the month row and the goods' book
// average were valued at 7 (the month row -21 where the ledger leaves -6).
TEST_F(CostAtPlace, APlaceThatASaleOrAReturnOpensIsCostedAtTheAverageItsRowsCarry) {
  const struct {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"a sale into negative stock", [&] { sale("XS1", "100002", "2025-01-03", 3, 7); }},
      {"a return into a warehouse without the goods",
       [&] {
         DocHead t;
         t.no = "XT1";
         t.warehouse = "100002";
         t.date = "2025-01-03";
         t.partner = "K1";
         t.due = t.paid = -30;
         ApproveSalesReturn(db.saveSalesReturn(t, {{"G1", 3, 10, 1, 7}}), "admin");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUndo undo;
    c.run();
    expectPlaceFollowsLedger();
    EXPECT_EQ(problems(), QString());
  }
}

// A goods whose purchase price is its fixed sales cost (5) still leaves its warehouse at the
// running cost (2) when it is transferred, lost or counted short: the synchronisation priced
// those rows at 5, so the transfer brought 20 into the other warehouse for 8 that left, and the
// loss and the count booked more than the stock lost. A sale keeps the fixed cost.
TEST_F(CostAtPlace, TheSynchronisationMovesGoodsWithAFixedSalesCostAtTheirRunningCost) {
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=5 where g_sn='G1'");
  posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 4}, {"db_dj", 2}, {"db_zsl", 4},
                                  {"db_zje", 8}, {"a_name", "admin"}});
  ApproveStockTransfer(header("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", "100001"}, {"ck_in", "100002"},
                                            {"db_dbrq", "2025-01-03"}, {"db_status", 0}}),
                       "admin");
  posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", 1}, {"bs_dj", 2}, {"bs_zje", 2},
                                  {"a_name", "admin"}});
  ApproveLossOverflow("BS", header("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", "100001"}, {"bs_bsrq", "2025-01-04"},
                                               {"bs_status", 0}}),
                      "admin");
  posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "G1"}, {"pd_sl", 3}, {"pd_dj", 2}, {"kc_sl", 5},
                                    {"kc_zsl", 5}, {"pd_zje", 0}, {"a_name", "admin"}});
  ApproveStocktaking(header("tzb_kcpd", {{"gl_djh", "PD1"}, {"ck_sn", "100001"}, {"pd_rq", "2025-01-05"}, {"pd_status", 0}}),
                     "admin");
  sale("XS1", "100001", "2025-01-06", 1, 5);
  ASSERT_EQ(problems(), QString());
  RunCostSync(CostSyncPairs("2025-01-01", "-1"), true, "2025-01-01");
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='DB1' and gl_sl>0"), 8);
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='BS1'"), -2);
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='PD1'"), -4);
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_goodslist where gl_djh='XS1'"), 5);
  EXPECT_EQ(problems(), QString());
}

// Costs follow the stock at the sale's approval. A sale at 09:00 comes before a receipt stamped
// 15:00 the same day in the walk: it leaves at 2, not at the 5 the receipt brings the average to.
TEST_F(CostAtPlace, ASaleCostedAtItsApprovalTakesTheCostAtItsOwnPlace) {
  Session().SyncCostOnSalesApproval = "1";
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-03 15:00:00";
  r.partner = "S1";
  r.due = r.paid = 80;
  ApprovePurchaseReceipt(db.saveReceipt(r, {{"G1", 10, 8}}), "admin");
  sale("XS1", "100001", "2025-01-03 09:00", 3, 0);
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_goodslist where gl_djh='XS1'"), 6);
  EXPECT_EQ(problems(), QString());
}

// A processing order's materials leave at the running cost when it is approved, not at the
// price its line captured before a receipt moved G1's average from 2 to 5: the ledger books
// what the stock lost (2 × 5), and the product costs what its materials now cost.
TEST_F(CostAtPlace, AProcessingOrdersMaterialsLeaveAtTheRunningCostWhenItIsApproved) {
  db.addGoods("P1", "支架", 0);
  const QString no = QStringLiteral("JG25011010001");
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, a_name) "
          "values (?,'P1',1,4,4,0,0,0,0,'admin')",
          {no});
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, a_name) "
          "values (?,'P1','G1',2,2,4,2,4,'100001','admin')",
          {no});
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name) "
          "values (?,'100002','100002','2025-01-10',0,'100001','admin')",
          {no});
  const qint64 order = LastInsertId().toLongLong();
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-05";
  r.partner = "S1";
  r.due = r.paid = 80;
  ApprovePurchaseReceipt(db.saveReceipt(r, {{"G1", 10, 8}}), "admin");
  ApproveProcessingOrder(order, "admin");
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh=? and gl_flag='pl'", {no}), -10);
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh=? and gl_flag='jg'", {no}), 10);
  EXPECT_EQ(problems(), QString());
}

}  // namespace
