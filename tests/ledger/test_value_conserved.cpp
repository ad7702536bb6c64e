// Value conserved through returns to the supplier, and periods that end at their last second:
// each case states the sound figures and ends with the book check.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/productionpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/schema.h"
#include "ledger/tradefixture.h"
#include "ledger/stockpost.h"

#include <gtest/gtest.h>

namespace {

class ValueConserved : public TradeTest {
protected:
  void supplierReturn(const char* no, const char* date, double qty, double price) {
    ApprovePurchaseReturn(db_.savePurchaseReturn(head(no, date, "S1", -qty * price), {{"G1", qty, price}}), "admin");
  }
  static double last(const char* column) {
    return QueryNumber(QStringLiteral("select %1 from tzb_goodslist where g_sn='G1' order by gl_kdrq desc, id desc limit 1")
                           .arg(QLatin1String(column)));
  }
};

// A return to the supplier takes out what it books: above the average it lowers it, below the
// average it raises it, and one that books more than the stock is worth leaves it worth nothing.
TEST_F(ValueConserved, AReturnToTheSupplierTakesOutTheValueItBooks) {
  struct Case {
    double opening, openingPrice, returned, price;
    double average, value;
  };
  const Case cases[] = {
      {100, 2, 10, 4, 1.78, 160.20},  // 200 − 40 over 90
      {100, 2, 10, 1, 2.11, 189.90},  // 200 − 10 over 90
      {10, 2, 5, 10, 0, 0},           // books 50 of a stock worth 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    PostingDb db;
    Session().CurRoleSn = "100001";
    Session().AllowZeroStockOut = "1";
    db.addSupplier("S1", "乙工厂");
    db.addGoods("G1", "G1", c.openingPrice);
    db.openingStock("G1", "100001", "2025-01-01", c.opening, c.openingPrice);
    ApprovePurchaseReturn(db.savePurchaseReturn(head("CT1", "2025-01-05", "S1", -c.returned * c.price),
                                                {{"G1", c.returned, c.price}}),
                          "admin");
    EXPECT_NEAR(last("gl_pjjj"), c.average, 1e-9);
    EXPECT_NEAR(last("gl_kczje"), c.value, 1e-9);
    EXPECT_NEAR(QueryNumber("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), c.average, 1e-9);
    // The return books its refund, which the purchase reports read.
    EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='CT1'"), -c.returned * c.price, 1e-9);
    EXPECT_EQ(CheckLedgers().join('\n'), QString());
  }
}

// A later sale is costed at the average the return left, and a back-dated receipt before the
// return walks it again without weighing the return in.
TEST_F(ValueConserved, LaterWalksKeepTheReturnsValue) {
  db_.openingStock("G1", "100001", "2025-01-01", 100, 2);
  supplierReturn("CT1", "2025-01-05", 10, 4);
  ApproveSalesDoc(db_.saveSale(head("XS1", "2025-01-06", "K1", 100), {{"G1", 10, 10, 1, 1.78}}), "admin");
  ApprovePurchaseReceipt(db_.saveReceipt(head("CJ1", "2025-01-03", "S1", 300), {{"G1", 100, 3}}), "admin");
  // 200 + 300 over 200 = 2.50; the return takes 40 out: 460 over 190 = 2.42; the sale leaves at it.
  EXPECT_NEAR(last("gl_pjjj"), 2.42, 1e-9);
  EXPECT_NEAR(last("gl_kc"), 180, 1e-9);
  EXPECT_EQ(CheckLedgers().join('\n'), QString());
}

// A sale in the last minute of the month counts in its month's stock as in its sales.
TEST_F(ValueConserved, TheMonthEndsAtItsLastSecond) {
  db_.openingStock("G1", "100001", "2025-01-01", 140, 2);
  ApproveSalesDoc(db_.saveSale(head("XS1", "2025-01-31", "K1", 70), {{"G1", 7, 10, 1, 2}}), "admin");
  // Stamped as the till stamps its sales, to the second.
  ExecSql("update tzb_goodslist set gl_kdrq='2025-01-31 23:59:30' where gl_djh='XS1'");
  EnsureMonthStockRows("2025-02");
  RebuildMonthStockFigures("100001", "2025-01");
  EXPECT_NEAR(QueryNumber("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 133, 1e-9);
  EXPECT_EQ(SettlementCutoffOf("2025-01-31"), QStringLiteral("2025-01-31 23:59:59"));
  EXPECT_EQ(CheckLedgers().join('\n'), QString());
}

// The guide's clearing that keeps the partners keeps the stock rows and brings the rest in step
// with them: the goods totals, the book stock, an opening row at each row's cost, and under FIFO
// its layer; a later sale leaves at that cost.
TEST_F(ValueConserved, TheClearingThatKeepsPartnersOpensTheKeptStock) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "average");
    PostingDb db;
    Session().CurRoleSn = "100001";
    Session().AllowZeroStockOut = "1";
    Session().CostMethod = fifo ? "1" : "0";
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.addGoods("G1", "G1", 0);
    db.addGoods("G2", "G2", 0);
    db.addWarehouse("100002", "二号库");
    ApprovePurchaseReceipt(db.saveReceipt(head("CJ1", "2025-01-03", "S1", 300), {{"G1", 30, 10}}), "admin");
    DocHead second = head("CJ2", "2025-01-04", "S1", 40);
    second.warehouse = "100002";
    ApprovePurchaseReceipt(db.saveReceipt(second, {{"G1", 4, 2.5}, {"G2", 8, 5}}), "admin");
    // A book stock the documents made apart from the current one, and a digit finer than the stock keeps.
    ExecSql("update tzb_kcsp set kc_zsl=kc_zsl-3, kc_sl=kc_sl+0.00004 where g_sn='G2'");
    ResetBusinessTables();
    EXPECT_NEAR(QueryNumber("select g_kc from tzb_goods where g_sn='G1'"), 34, 1e-9);
    EXPECT_NEAR(QueryNumber("select g_kc from tzb_goods where g_sn='G2'"), 8, 1e-9);
    EXPECT_NEAR(QueryNumber("select kc_zsl from tzb_kcsp where g_sn='G2'"), 8, 1e-9);
    EXPECT_EQ(QueryNumber("select count(*) from tzb_goodslist where gl_flag='qc'"), 3);
    EXPECT_NEAR(QueryNumber("select sum(gl_kczje) from tzb_goodslist where gl_flag='qc'"), 350, 1e-9);
    EXPECT_EQ(QueryNumber("select count(*) from tzb_rklist"), fifo ? 3 : 0);
    EXPECT_NEAR(QueryNumber("select js_zje from tzb_kcjs where ck_sn='100001'"), 300, 1e-9);
    LedgerCheckOptions o;
    o.fifo = fifo;
    EXPECT_EQ(CheckLedgers(o).join('\n'), QString());
    ApproveSalesDoc(db.saveSale(head("XS1", "2025-02-01", "K1", 200), {{"G1", 10, 20, 1, 10}}), "admin");
    EXPECT_NEAR(QueryNumber("select gl_kczje from tzb_goodslist where gl_djh='XS1'"), 200, 1e-9);
    EXPECT_EQ(CheckLedgers(o).join('\n'), QString());
  }
  Session().CostMethod = "0";
}


// Under the fixed cost price a stock row keeps the cost its first document gave it, finer than
// a price is kept (a processing order's 1,000 products at 0.333 × 3 each: 0.999). The clearing
// opens it at the cost the walk keeps, and the stock row keeps that cost with it: the ledger's
// value is what the stock rows are worth, and a walk from the opening row leaves it as it is.
TEST_F(ValueConserved, TheClearingOpensAFinerFixedCostAtTheCostPriceKept) {
  Session().FixedCostPrice = "1";
  ApprovePurchaseReceipt(db_.saveReceipt(head("CJ1", "2025-01-03", "S1", 1006), {{"G1", 1006, 1}}), "admin");
  ExecSql("update tzb_kcsp set kc_cbj=0.999 where g_sn='G1'");
  ResetBusinessTables();
  EXPECT_NEAR(QueryNumber("select kc_cbj from tzb_kcsp where g_sn='G1'"), 1, 1e-9);
  EXPECT_NEAR(QueryNumber("select gl_pjjj from tzb_goodslist where gl_flag='qc' and g_sn='G1'"), 1, 1e-9);
  EXPECT_NEAR(QueryNumber("select gl_kczje from tzb_goodslist where gl_flag='qc' and g_sn='G1'"), 1006, 1e-9);
  LedgerCheckOptions o;
  o.stockCostIsAverage = o.warehouseValues = false;
  EXPECT_EQ(CheckLedgers(o).join('\n'), QString());
  Session().FixedCostPrice = "0";
}

// Trade lines written outside the program with digits the stock does not keep: each approval
// moves the stock by the base quantity at the running stock's decimals, as the ledger does.
TEST_F(ValueConserved, TradeApprovalsKeepABaseQuantityWrittenOutsideTheProgram) {
  Session().QtyDecimals = 2;
  db_.openingStock("G1", "100001", "2025-01-01", 100, 2);
  ApprovePurchaseReceipt(db_.saveReceipt(head("CJ1", "2025-01-03", "S1", 300), {{"G1", 99.9996, 3}}), "admin");
  EXPECT_NEAR(QueryNumber("select jh_zsl from tzb_jhsp"), 100, 1e-9);
  EXPECT_EQ(CheckLedgers().join('\n'), QString());
  ApproveSalesDoc(db_.saveSale(head("XS1", "2025-01-06", "K1", 100), {{"G1", 10.0004, 10, 1, 2}}), "admin");
  EXPECT_EQ(CheckLedgers().join('\n'), QString());
  ApprovePurchaseReturn(db_.savePurchaseReturn(head("CT1", "2025-01-07", "S1", -3), {{"G1", 1.0004, 3}}), "admin");
  EXPECT_NEAR(QueryNumber("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 189, 1e-9);
  EXPECT_EQ(CheckLedgers().join('\n'), QString());
}

// A processing order's products stay worth what their materials book: when a material line is
// re-priced (a cancel before it), and when one product is the material of another in the same
// warehouse (it leaves at the average the product left).
// The products of a processing order are worth what their materials booked, and a product that
// another product takes as material leaves at the average it left, under FIFO too: the layers
// its material line matched (G1's opening at 2) are no value the stock lost.
class ValueConservedCosting : public ValueConserved, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    Session().CostMethod = GetParam() ? "1" : "0";
    ValueConserved::SetUp();
  }
  void TearDown() override { Session().CostMethod = "0"; }
};

TEST_P(ValueConservedCosting, ProcessingProductsFollowTheirMaterialsValue) {
  const bool fifo = GetParam();
  LedgerCheckOptions o;
  o.fifo = fifo;
  db_.addGoods("M", "M", 1);
  db_.addGoods("P", "P", 0);
  db_.openingStock("M", "100001", "2025-01-01", 100, 1);
  db_.openingStock("G1", "100001", "2025-01-01", 10, 2);
  ApprovePurchaseReceipt(db_.saveReceipt(head("CJ1", "2025-01-02", "S1", 300), {{"M", 100, 3}}), "admin");  // M at 2
  // G1 made of 0.5 M each; P made of 1 G1 each (G1 goes in first, at 1 each: 10 at 2 and 10 at 1).
  auto line = [](const char* product, double made, const char* material, double per) {
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
            "pl_flag, a_name) select 'JG1',?,?,1,?,0,0,'',0,0,'1','admin' where not exists (select 1 from tzb_scjgdlb "
            "where gl_djh='JG1' and g_sn=?)",
            {product, made, made, product});
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, a_name) "
            "values ('JG1',?,?,?,1,?,?,?,'100001','1','admin')",
            {product, material, per, per, per * made, per * made});
  };
  line("G1", 10, "M", 0.5);
  line("P", 5, "G1", 1);
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_note, jg_status, jg_checker, jg_chkrq, u_sn, a_name) "
          "values ('JG1','100001','100002','2025-01-05','',0,'','','100001','admin')");
  if (fifo)  // the opening entries made their layers
    ASSERT_EQ(QueryNumber("select count(*) from tzb_rklist where gl_flag='qc'"), 2);
  ApproveProcessingOrder(QueryNumber("select id from tzb_scjgd"), "admin");
  if (fifo)  // P's 5 of G1 matched the opening layer at 2, not the 1.5 the stock stands at
    ASSERT_NEAR(QueryNumber("select sum(gl_sl*gl_cbj) from tzb_cklist where gl_djh='JG1' and g_sn='G1'"), 10, 1e-9);
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='JG1' and g_sn='G1' and gl_flag='pl'"), -7.5, 1e-9);
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='JG1' and g_sn='P'"), 7.5, 1e-9);
  EXPECT_EQ(CheckLedgers(o).join('\n'), QString());
  // Without the receipt M stood at 1: the order's material, and so both products, cost less.
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(UnpostDocument("CJ1"));
  }
  // G1: 10 worth 5 in beside 10 worth 20, at 1.25; P takes 5 of them.
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='JG1' and g_sn='G1' and gl_flag='jg'"), 5, 1e-9);
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='JG1' and g_sn='P'"), 6.25, 1e-9);
  EXPECT_EQ(CheckLedgers(o).join('\n'), QString());
}

INSTANTIATE_TEST_SUITE_P(Costing, ValueConservedCosting, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Fifo" : "Average"; });

}  // namespace
