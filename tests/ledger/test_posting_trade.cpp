// Sales returns, purchase receipts and returns, collections and payments.
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/ledgercheck.h"
#include "ledger/paymentpost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/schemadump.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

class Trade : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    db.addGoods("G1", "螺丝", 5);
    db.addGoods("G2", "垫片", 0);
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.openingStock("G1", "100001", "2025-01-01", 20, 5);
  }
  DocHead head(const QString& no, const QString& partner, double due, double paid) {
    DocHead h;
    h.no = no;
    h.date = "2025-01-10";
    h.partner = partner;
    h.due = due;
    h.paid = paid;
    return h;
  }
  double customerBalance() { return Num("select kh_lwje from tzb_khxx where kh_sn='K1'"); }
  double supplierBalance() { return Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"); }
};

}  // namespace

// ----------------------------------------------------------------- approvals refuse what the dialogs refuse

// An approval called without its dialog (a stale grid, another workstation, a driver) refuses
// what the entry dialogs refuse, inside its transaction, and leaves the database as it was.
TEST_F(Trade, ApprovalsRefuseWhatTheEntryDialogsRefuse) {
  Session().QtyDecimals = 2;
  struct Case {
    const char* name;
    bool sale;
    QList<DocLine> lines;
    QString date;
    const char* refusal;  // the start of the message after the number
  } cases[] = {
      {"sale without lines", true, {}, "2025-01-10", "中没有商品"},
      {"sale of 0", true, {{"G1", 0, 10}}, "2025-01-10", "中商品“G1”的数量不能为0或负数"},
      {"sale of -3", true, {{"G1", -3, 10}}, "2025-01-10", "中商品“G1”的数量不能为0或负数"},
      {"sale of 1e-12", true, {{"G1", 1e-12, 10}}, "2025-01-10", "中商品“G1”的数量不能为0或负数"},
      {"sale without a date", true, {{"G1", 1, 10}}, "", "的日期"},
      {"receipt without lines", false, {}, "2025-01-10", "中没有商品"},
      {"receipt of 0", false, {{"G2", 0, 10}}, "2025-01-10", "中商品“G2”的数量不能为0或负数"},
      {"receipt of -3", false, {{"G2", -3, 10}}, "2025-01-10", "中商品“G2”的数量不能为0或负数"},
      {"receipt of 1e-12", false, {{"G2", 1e-12, 10}}, "2025-01-10", "中商品“G2”的数量不能为0或负数"},
      {"receipt at -5", false, {{"G2", 1, -5}}, "2025-01-10", "中商品“G2”的单价不能为负数"},
  };
  // Returns, their lines written by another path than the line editors: the same refusals.
  struct ReturnCase {
    const char* name;
    bool sales;
    DocLine line;
    const char* refusal;
  } returns[] = {
      {"sales return of 0", true, {"G1", 0, 10, 1, 4}, "中商品“G1”的数量不能为0或负数"},
      {"sales return of -3", true, {"G1", -3, 10, 1, 4}, "中商品“G1”的数量不能为0或负数"},
      {"sales return of 1e-12", true, {"G1", 1e-12, 10, 1, 4}, "中商品“G1”的数量不能为0或负数"},
      {"sales return at -5", true, {"G1", 1, -5, 1, 4}, "中商品“G1”的单价不能为负数"},
      {"purchase return of -3", false, {"G1", -3, 5}, "中商品“G1”的数量不能为0或负数"},
      {"purchase return of 1e-12", false, {"G1", 1e-12, 5}, "中商品“G1”的数量不能为0或负数"},
      {"purchase return at -5", false, {"G1", 1, -5}, "中商品“G1”的单价不能为负数"},
  };
  int r = 0;
  for (const ReturnCase& c : returns) {
    SCOPED_TRACE(c.name);
    const QString no = QString(c.sales ? "XT%1" : "CT%1").arg(++r);
    const double due = -c.line.qty * c.line.price;
    const qint64 id = c.sales ? db.saveSalesReturn(head(no, "K1", due, 0), {c.line})
                              : db.savePurchaseReturn(head(no, "S1", due, 0), {c.line});
    const QString before = DatabaseSnapshot();
    try {
      c.sales ? ApproveSalesReturn(id, "admin") : ApprovePurchaseReturn(id, "admin");
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().startsWith("单据" + no + QString::fromUtf8(c.refusal))) << e.message().toStdString();
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString no = QString(c.sale ? "XS%1" : "CJ%1").arg(++n);
    double due = 0;  // what the lines add up to: only the lines are what the approval refuses
    for (const DocLine& l : c.lines) due += l.qty * l.price;
    DocHead h = head(no, c.sale ? "K1" : "S1", due, 0);
    h.date = c.date;
    const qint64 id = c.sale ? db.saveSale(h, c.lines) : db.saveReceipt(h, c.lines);
    const QString before = DatabaseSnapshot();
    try {
      c.sale ? ApproveSalesDoc(id, "admin") : ApprovePurchaseReceipt(id, "admin");
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().startsWith("单据" + no + QString::fromUtf8(c.refusal))) << e.message().toStdString();
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // A payment to a supplier that does not exist would post to nobody.
  db.saveMoneyDoc("FK25011010001", "FK", "S9", "2025-01-10", 100, 0);
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(ApprovePayment("FK25011010001"), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
}

// ----------------------------------------------------------------- sales returns

TEST_F(Trade, SalesReturnRefundedInFullOrOwed) {
  const qint64 a = db.saveSalesReturn(head("XT1", "K1", -50, -50), {{"G1", 5, 10, 1, 4}});
  ApproveSalesReturn(a, "admin");
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh='XT1'"), -50);
  EXPECT_EQ(Text("select xj_dlx from tzb_xjyh where gl_djh='XT1'"), "顾客退货");
  EXPECT_DOUBLE_EQ(customerBalance(), 0);
  EXPECT_DOUBLE_EQ(Num("select th_lr from tzb_xsthd where gl_djh='XT1'"), 20 - 50);

  TQuery g;
  OpenQuery(g, "select * from tzb_goodslist where gl_djh='XT1'");
  EXPECT_EQ(g.text("gl_flag"), "xt");
  EXPECT_DOUBLE_EQ(g.num("gl_sl"), -5);
  EXPECT_DOUBLE_EQ(g.num("gl_sysl"), 5);
  EXPECT_DOUBLE_EQ(g.num("gl_je"), -50);
  EXPECT_DOUBLE_EQ(g.num("gl_zcb"), -20);
  EXPECT_DOUBLE_EQ(g.num("gl_lr"), -30);
  EXPECT_DOUBLE_EQ(g.num("gl_kc"), 25);
  EXPECT_TRUE(g.text("id2").isEmpty());
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 25);
  EXPECT_DOUBLE_EQ(Num("select kc_xssl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), -5);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), 25);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "审核顾客退货单XT1，共1种商品");

  // Nothing refunded: the customer's balance falls by 50; the settlement mode changes nothing.
  DocHead h = head("XT2", "K1", -50, 0);
  h.settle = 0;
  ApproveSalesReturn(db.saveSalesReturn(h, {{"G1", 5, 10, 1, 4}}), "admin");
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk where gl_djh='XT2'"), -50);
  EXPECT_DOUBLE_EQ(customerBalance(), -50);
  // With average costing the lines keep the cost entered with them; no layer is written.
  EXPECT_DOUBLE_EQ(Num("select th_cbj from tzb_xsthsp where gl_djh='XT2'"), 4);
  EXPECT_EQ(RowCount("tzb_rklist"), 0);
}

TEST_F(Trade, SalesReturnUnderFifoCostsFreeLinesAndLayersThem) {
  Session().CostMethod = "1";
  // A goods never purchased: the stock's cost, then the goods' average, then 0.
  db.addGoods("G3", "新品", 0);
  posting::ChangeStock("G2", "100001", 0, 0, 0, 6.5);
  ExecSql("update tzb_goods set g_pjjj=1.25 where g_sn='G3'");
  db.addGoods("G4", "无价", 0);
  ApproveSalesReturn(db.saveSalesReturn(head("XT1", "K1", -30, -30), {{"G2", 2, 5}, {"G3", 2, 5}, {"G4", 2, 5}}), "admin");
  EXPECT_DOUBLE_EQ(Num("select th_cbj from tzb_xsthsp where g_sn='G2'"), 6.5);
  EXPECT_DOUBLE_EQ(Num("select th_cbj from tzb_xsthsp where g_sn='G3'"), 1.25);
  EXPECT_DOUBLE_EQ(Num("select th_cbj from tzb_xsthsp where g_sn='G4'"), 0);
  EXPECT_DOUBLE_EQ(Num("select th_zcb from tzb_xsthsp where g_sn='G2'"), 13);
  EXPECT_DOUBLE_EQ(Num("select gl_dj from tzb_rklist where gl_djh='XT1' and g_sn='G2'"), 6.5);
  EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_rklist where gl_djh='XT1' and g_sn='G3'"), 2);
  EXPECT_EQ(Text("select gl_flag from tzb_rklist where gl_djh='XT1' limit 1"), "xt");
  EXPECT_EQ(RowCount("tzb_xsthsp", "gl_djh='XT1' and id2=id"), 3);
  EXPECT_DOUBLE_EQ(Num("select th_lr from tzb_xsthd where gl_djh='XT1'"), 13 + 2.5 + 0 - 30);

  // An approved purchase receipt sets the cost of later free returns of its goods.
  const qint64 r = db.saveReceipt(head("CJ1", "S1", 30, 30), {{"G2", 10, 3}});
  ApprovePurchaseReceipt(r, "admin");
  DocHead h = head("XT2", "K1", -10, -10);
  h.date = "2025-01-11";
  ApproveSalesReturn(db.saveSalesReturn(h, {{"G2", 2, 5}}), "admin");
  EXPECT_DOUBLE_EQ(Num("select th_cbj from tzb_xsthsp where gl_djh='XT2'"), 3);
}

// ----------------------------------------------------------------- purchase receipts and returns

TEST_F(Trade, PurchaseReceiptWritesEveryLedger) {
  Session().InvoicesEnabled = "1";
  db.addWarehouse("100003", "三号库");
  posting::ChangeStock("G1", "100003", 10, 10, 0, 8);  // another warehouse: 10 at 8
  DocHead h = head("CJ25011010001", "S1", 120, 100);
  h.freightPayer = "我方付运费";
  h.freight = 6;
  h.invoiced = 50;
  // 2 boxes of 10 at 60 a box: 20 pieces at 6.
  const qint64 id = db.saveReceipt(h, {{"G1", 2, 60, 10}});
  ApprovePurchaseReceipt(id, "admin");

  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=? and xj_dlx='采购进货'", {h.no}), -100);
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=? and xj_dlx='费用付款'", {h.no}), -6);
  EXPECT_EQ(Text("select fy_note from tzb_yyfy where gl_djh=?", {h.no}), "采购单CJ25011010001产生的运费");
  EXPECT_DOUBLE_EQ(supplierBalance(), 20);
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where gl_djh=?", {h.no}), 70);

  TQuery g;
  OpenQuery(g, "select * from tzb_goodslist where gl_djh=?", {h.no});
  EXPECT_EQ(g.text("gl_flag"), "cj");
  EXPECT_DOUBLE_EQ(g.num("gl_dj"), 6);
  EXPECT_DOUBLE_EQ(g.num("gl_sl"), 20);
  EXPECT_DOUBLE_EQ(g.num("gl_sysl"), 2);
  EXPECT_DOUBLE_EQ(g.num("gl_taxdj"), 6);
  EXPECT_DOUBLE_EQ(g.num("gl_pjjj"), 5.5);  // (20×5 + 120) / 40
  EXPECT_DOUBLE_EQ(g.num("gl_kc"), 40);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 5.5);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 40);
  // The goods' average is weighed over every warehouse: (40×5.5 + 10×8) / 50.
  TQuery goods;
  OpenQuery(goods, "select * from tzb_goods where g_sn='G1'");
  EXPECT_DOUBLE_EQ(goods.num("g_pjjj"), 6);
  EXPECT_DOUBLE_EQ(goods.num("g_scjj"), 6);
  EXPECT_EQ(goods.text("ghs_sn"), "S1");
  EXPECT_EQ(goods.integer("g_cgpl"), 1);
  EXPECT_DOUBLE_EQ(goods.num("g_kc"), 40);
  EXPECT_EQ(Num("select u_cgpl from tzb_user where u_sn='100001'"), 1);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "审核采购进货单CJ25011010001，共1种商品");
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and id2=id", {h.no}), 1);
}

TEST_F(Trade, ReceiptWithSeparateStockInAndSettlementByPayment) {
  Session().GoodsReceiptEnabled = "1";
  DocHead h = head("CJ1", "S1", 50, 0);
  h.settle = 0;
  ApprovePurchaseReceipt(db.saveReceipt(h, {{"G2", 10, 5, 1, 0, "", 0}}), "admin");
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G2'"), 10);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2'"), 0);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G2'"), 0);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G2'"), 5);
  EXPECT_DOUBLE_EQ(Num("select g_scjj from tzb_goods where g_sn='G2'"), 5);
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk where gl_djh='CJ1'"), 0);
  EXPECT_DOUBLE_EQ(Num("select k_sfje from tzb_ysyfk where gl_djh='CJ1'"), 0);
  EXPECT_DOUBLE_EQ(supplierBalance(), 0);
}

TEST_F(Trade, ReceiptOrdersAndAverageWhenBookStockSumsToZero) {
  Session().PurchaseOrdersEnabled = "1";
  const qint64 order = posting::InsertRow("tzb_cgsp", {{"gl_djh", "CD1"}, {"g_sn", "G2"}, {"jh_sl", 8}, {"jh_rksl", 3}});
  ExecSql("update tzb_cgsp set id2=id where id=?", {order});
  // The 3 received before came with an approved receipt of the line.
  posting::InsertRow("tzb_jhd", {{"j_sn", "CJ0"}, {"j_status", 1}});
  posting::InsertRow("tzb_jhsp", {{"j_sn", "CJ0"}, {"g_sn", "G2"}, {"jh_sl", 3}, {"jh_zsl", 3}, {"id3", order}});
  posting::ChangeStock("G2", "100002", -5, -5, 0, 2);  // 5 short in the other warehouse
  const qint64 id = db.saveReceipt(head("CJ1", "S1", 25, 25), {{"G2", 5, 5}});
  ExecSql("update tzb_jhsp set id3=? where j_sn='CJ1'", {order});
  ApprovePurchaseReceipt(id, "admin");
  EXPECT_DOUBLE_EQ(Num("select jh_rksl from tzb_cgsp where id=?", {order}), 8);
  EXPECT_EQ(Num("select jh_qxsl from tzb_cgsp where id=?", {order}), 1);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G2'"), 5);  // the receipt's unit price
}

TEST_F(Trade, PurchaseReturnAgainstItsReceiptUnderFifo) {
  Session().CostMethod = "1";
  ApprovePurchaseReceipt(db.saveReceipt(head("CJ1", "S1", 20, 20), {{"G2", 10, 2}}), "admin");
  DocHead h2 = head("CJ2", "S1", 40, 40);
  h2.date = "2025-01-11";
  ApprovePurchaseReceipt(db.saveReceipt(h2, {{"G2", 10, 4}}), "admin");
  EXPECT_EQ(RowCount("tzb_rklist", "g_sn='G2' and gl_sysl=10"), 2);

  DocHead r = head("CT1", "S1", -12, -12);
  r.date = "2025-01-12";
  const qint64 id = db.savePurchaseReturn(r, {{"G2", 3, 4, 1, 0, "", -1, "CJ2"}});
  ApprovePurchaseReturn(id, "admin");
  EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_rklist where gl_djh='CJ2'"), 7);
  EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_rklist where gl_djh='CJ1'"), 10);
  EXPECT_EQ(Text("select gl_djh2 from tzb_cklist where gl_djh='CT1'"), "CJ2");

  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh='CT1'"), 12);
  EXPECT_DOUBLE_EQ(supplierBalance(), 0);
  TQuery g;
  OpenQuery(g, "select * from tzb_goodslist where gl_djh='CT1'");
  EXPECT_EQ(g.text("gl_flag"), "ct");
  EXPECT_DOUBLE_EQ(g.num("gl_sl"), -3);
  EXPECT_DOUBLE_EQ(g.num("gl_sysl"), -3);
  EXPECT_DOUBLE_EQ(g.num("gl_je"), -12);
  EXPECT_DOUBLE_EQ(g.num("gl_kc"), 17);
  EXPECT_DOUBLE_EQ(g.num("gl_pjjj"), 2.82);  // (60 - 12) / 17: the return takes out what it books
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2'"), 17);
  EXPECT_EQ(Num("select g_cgpl from tzb_goods where g_sn='G2'"), 1);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加采购退货单CT1，共1种商品");

  // A return beyond the stock is refused when that is not allowed.
  Session().AllowZeroStockOut = "0";
  DocHead big = head("CT2", "S1", -400, 0);
  const qint64 bigId = db.savePurchaseReturn(big, {{"G2", 100, 4}});
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(ApprovePurchaseReturn(bigId, "admin"), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(Trade, PurchasePayDifference) {
  db.saveReceipt(head("CJ1", "S1", 100, 90), {{"G1", 4, 15}, {"G2", 2, 20}});
  ApplyPurchasePayDifference("CJ1", 100, 90);
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where j_sn='CJ1' and g_sn='G1'"), 55);
  EXPECT_DOUBLE_EQ(Num("select jh_taxdj from tzb_jhsp where j_sn='CJ1' and g_sn='G1'"), 13.75);
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where j_sn='CJ1' and g_sn='G2'"), 35);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn='CJ1'"), 90);
  EXPECT_DOUBLE_EQ(Num("select j_sfje from tzb_jhd where j_sn='CJ1'"), 90);

  Session().PayDifferenceMode = "1";
  db.saveReceipt(head("CJ2", "S1", 100, 90), {{"G1", 4, 25}});
  ApplyPurchasePayDifference("CJ2", 100, 90);
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where j_sn='CJ2' and g_sn=?", {kPseudoGoodsSn}), -10);
  EXPECT_DOUBLE_EQ(Num("select jh_je from tzb_jhsp where j_sn='CJ2' and g_sn=?", {kPseudoGoodsSn}), -10);
  ApplyPurchasePayDifference("CJ2", 100, 98);
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where j_sn='CJ2' and g_sn=?", {kPseudoGoodsSn}), -2);
  EXPECT_DOUBLE_EQ(Num("select jh_je from tzb_jhsp where j_sn='CJ2' and g_sn=?", {kPseudoGoodsSn}), -2);
  // The balancing line is posted with its amount and no stock.
  ApprovePurchaseReceipt(Num("select id from tzb_jhd where j_sn='CJ2'"), "admin");
  EXPECT_DOUBLE_EQ(Num("select gl_je from tzb_goodslist where gl_djh='CJ2' and g_sn=?", {kPseudoGoodsSn}), -2);
  EXPECT_DOUBLE_EQ(Num("select gl_lr from tzb_goodslist where gl_djh='CJ2' and g_sn=?", {kPseudoGoodsSn}), 0);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "审核采购进货单CJ2，共1种商品");
}

// ----------------------------------------------------------------- collections and payments

// The approval's check of a document's figures reads the columns of the database in use:
// after a reconnect to a database whose collection table has other columns, and after the
// table of the same connection changed, a collection is approved (or refused) by the columns
// it has now.
TEST(NumberCheck, ColumnsFollowTheDatabaseInUse) {
  {
    PostingDb db;
    db.addCustomer("K1", "甲公司");
    db.saveMoneyDoc("SK25011010001", "SK", "K1", "2025-01-10", 100, 0);
    ASSERT_NO_THROW(ApproveCollection("SK25011010001"));
  }
  PostingDb db;
  db.addCustomer("K1", "甲公司");
  RebuildWithout("tzb_ysyfk_dj", {"k_ljje"});
  db.saveMoneyDoc("SK25011010001", "SK", "K1", "2025-01-10", 100, 0);
  EXPECT_NO_THROW(ApproveCollection("SK25011010001"));
  EXPECT_EQ(RowCount("tzb_ysyfk_dj", "k_check=1"), 1);
  ExecSql("alter table tzb_ysyfk_dj add column k_ljje numeric(28,8)");
  db.saveMoneyDoc("SK25011010002", "SK", "K1", "2025-01-10", 100, 0);
  ExecSql("update tzb_ysyfk_dj set k_ljje=1e300 where gl_djh=?", {"SK25011010002"});
  EXPECT_THROW(ApproveCollection("SK25011010002"), AppError);
  EXPECT_EQ(RowCount("tzb_ysyfk_dj", "k_check=1"), 1);
}

TEST_F(Trade, CollectionWithRoundOff) {
  posting::InsertRow("tzb_ysyfk", {{"k_ghskh", "K1"}, {"k_type", "kh"}, {"k_rq", "2025-01-02"}, {"k_yfje", 100.5}, {"k_sfje", 0}, {"k_qcje", 0}, {"k_ljje", 100.5}});
  db.saveMoneyDoc("SK25011010001", "SK", "K1", "2025-01-10", 100, 0.5);
  ApproveCollection("SK25011010001");

  TQuery k;
  OpenQuery(k, "select * from tzb_ysyfk where k_ghskh='K1' order by id");
  ASSERT_EQ(k.recordCount(), 3);
  k.next();
  EXPECT_EQ(k.text("gl_djh"), "SK25011010001");
  EXPECT_DOUBLE_EQ(k.num("k_sfje"), 100);
  EXPECT_DOUBLE_EQ(k.num("k_ljje"), 0.5);
  k.next();
  EXPECT_EQ(k.text("gl_djh"), "YS25011010001");
  EXPECT_EQ(k.text("gl_djh2"), "SK25011010001");
  EXPECT_DOUBLE_EQ(k.num("k_yfje"), -0.5);
  EXPECT_EQ(k.text("k_fkfs"), "应收款");
  EXPECT_EQ(k.text("k_djtxt"), "增加应收款(抹零)");
  EXPECT_EQ(k.text("k_note"), "收款单抹零登记：SK25011010001");
  EXPECT_DOUBLE_EQ(k.num("k_ljje"), 0);
  EXPECT_DOUBLE_EQ(customerBalance(), 0);

  TQuery g;
  OpenQuery(g, "select * from tzb_goodslist where gl_djh='YS25011010001'");
  ASSERT_EQ(g.recordCount(), 1);
  EXPECT_EQ(g.text("gl_flag"), "xs");
  EXPECT_EQ(g.text("g_sn"), kPseudoGoodsSn);
  EXPECT_DOUBLE_EQ(g.num("gl_je"), -0.5);
  EXPECT_DOUBLE_EQ(g.num("gl_lr"), -0.5);
  EXPECT_DOUBLE_EQ(g.num("gl_sl"), 0);
  EXPECT_EQ(g.text("ck_sn"), "100001");
  EXPECT_EQ(g.text("ck_name"), "主仓库");
  EXPECT_EQ(g.integer("id2"), Num("select id from tzb_ysyfk where gl_djh='YS25011010001'"));

  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh='SK25011010001'"), 100);
  EXPECT_EQ(Text("select xj_dlx from tzb_xjyh where gl_djh='SK25011010001'"), "收款单");
  EXPECT_EQ(Num("select k_check from tzb_ysyfk_dj where gl_djh='SK25011010001'"), 1);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "审核收款，客户：甲公司，金额：100");
  EXPECT_THROW(ApproveCollection("SK25011010001"), AppError);
  EXPECT_THROW(ApprovePayment("SK25011010001"), AppError);
}

TEST_F(Trade, CollectionWithoutRoundOffAndPayment) {
  db.saveMoneyDoc("SK1", "SK", "K1", "2025-01-10", 30);
  ApproveCollection("SK1");
  EXPECT_EQ(RowCount("tzb_ysyfk", "k_djlx='YS'"), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "g_sn=?", {kPseudoGoodsSn}), 0);
  EXPECT_DOUBLE_EQ(customerBalance(), -30);

  db.saveMoneyDoc("FK1", "FK", "S1", "2025-01-10", 200, 1.5);
  ApprovePayment("FK1");
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh='FK1'"), -200);
  EXPECT_EQ(Text("select xj_dlx from tzb_xjyh where gl_djh='FK1'"), "付款单");
  EXPECT_DOUBLE_EQ(supplierBalance(), -201.5);
  EXPECT_EQ(Text("select k_djtxt from tzb_ysyfk where k_djlx='YF'"), "增加应付款(抹零)");
  EXPECT_EQ(Text("select gl_djh from tzb_ysyfk where k_djlx='YF'"), "YF25011010001");
  EXPECT_EQ(Text("select gl_flag from tzb_goodslist where gl_djh='YF25011010001'"), "cj");
  EXPECT_DOUBLE_EQ(Num("select gl_lr from tzb_goodslist where gl_djh='YF25011010001'"), 0);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "审核付款，供货商：乙工厂，金额：200");
}

// ----------------------------------------------------------------- units, residues and refused input

TEST_F(Trade, GoodsAverageIgnoresTheResidueOfDecimalBookStocks) {
  db.addWarehouse("100003", "三号库");
  db.addWarehouse("100004", "四号库");
  // Book stocks of 0.1 and 0.2 elsewhere; the receipt brings the third warehouse from -0.6 to
  // -0.3, so that the book stock sums to nothing but float noise.
  posting::ChangeStock("G2", "100003", 0.1, 0.1, 0, 4);
  posting::ChangeStock("G2", "100004", 0.2, 0.2, 0, 4);
  posting::ChangeStock("G2", "100002", -0.6, -0.6, 0, 4);
  DocHead h = head("CJ1", "S1", 0.9, 0.9);
  h.warehouse = "100002";
  ApprovePurchaseReceipt(db.saveReceipt(h, {{"G2", 0.3, 3}}), "admin");
  ASSERT_LT(std::fabs(Num("select sum(kc_zsl) from tzb_kcsp where g_sn='G2'")), 1e-9);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G2'"), 3);
}

TEST_F(Trade, FreeReturnInBoxesIsCostedByBaseQuantity) {
  Session().CostMethod = "1";
  posting::ChangeStock("G2", "100001", 0, 0, 0, 5);  // cost 5 per piece
  DocLine boxes{"G2", 2, 70, 12};                     // 2 boxes of 12
  ApproveSalesReturn(db.saveSalesReturn(head("XT1", "K1", -140, -140), {boxes}), "admin");
  EXPECT_DOUBLE_EQ(Num("select th_zcb from tzb_xsthsp where gl_djh='XT1'"), 120);
  EXPECT_DOUBLE_EQ(Num("select th_cbj from tzb_xsthsp where gl_djh='XT1'"), 60);  // per box
  EXPECT_DOUBLE_EQ(Num("select gl_cbj from tzb_goodslist where gl_djh='XT1'"), 5);
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_goodslist where gl_djh='XT1'"), -120);
  // The layer holds 24 pieces at 5.
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_rklist where gl_djh='XT1'"), 24);
  EXPECT_DOUBLE_EQ(Num("select gl_dj from tzb_rklist where gl_djh='XT1'"), 5);
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_rklist where gl_djh='XT1'"), 120);
  // A purchase price entered per box is a price per piece once divided by the box.
  ApprovePurchaseReceipt(db.saveReceipt(head("CJ1", "S1", 72, 72), {{"G2", 1, 72, 12}}), "admin");
  DocHead later = head("XT2", "K1", -70, -70);
  later.date = "2025-01-11";
  ApproveSalesReturn(db.saveSalesReturn(later, {boxes}), "admin");
  EXPECT_DOUBLE_EQ(Num("select th_zcb from tzb_xsthsp where gl_djh='XT2'"), 144);
  EXPECT_DOUBLE_EQ(Num("select th_cbj from tzb_xsthsp where gl_djh='XT2'"), 72);
}

TEST_F(Trade, ApprovalsRefuseValuesNoFormCanSend) {
  const struct {
    const char* name;
    std::function<qint64()> save;
    std::function<void(qint64)> approve;
  } cases[] = {
      {"infinite line price",
       [&] {
         // As a writer left it before the data module refused to bind it.
         const qint64 id = db.saveSale(head("XS1", "K1", 10, 10), {{"G1", 1, 10}});
         ExecSql("update tzb_lsxssp set ls_dj=9e999 where gl_djh='XS1'");
         return id;
       },
       [](qint64 id) { ApproveSalesDoc(id, "admin"); }},
      {"amount due beyond any real amount",
       [&] {
         const qint64 id = db.saveReceipt(head("CJ1", "S1", 5, 0), {{"G1", 1, 5}});
         ExecSql("update tzb_jhd set j_yfje=1e18 where j_sn='CJ1'");
         return id;
       },
       [](qint64 id) { ApprovePurchaseReceipt(id, "admin"); }},
      {"quantity given as text that reads infinite",
       [&] {
         const qint64 id = db.saveSalesReturn(head("XT1", "K1", -5, -5), {{"G1", 1, 5}});
         ExecSql("update tzb_xsthsp set th_zsl='inf' where gl_djh='XT1'");
         return id;
       },
       [](qint64 id) { ApproveSalesReturn(id, "admin"); }},
      {"date that is not a date",
       [&] {
         DocHead h = head("CT1", "S1", -5, -5);
         h.date = "abc";
         return db.savePurchaseReturn(h, {{"G1", 1, 5}});
       },
       [](qint64 id) { ApprovePurchaseReturn(id, "admin"); }},
      {"unknown goods", [&] { return db.saveSale(head("XS2", "K1", 5, 5), {{"NOPE", 1, 5}}); },
       [](qint64 id) { ApproveSalesDoc(id, "admin"); }},
      {"unknown warehouse",
       [&] {
         DocHead h = head("CJ2", "S1", 5, 5);
         h.warehouse = "999999";
         return db.saveReceipt(h, {{"G1", 1, 5}});
       },
       [](qint64 id) { ApprovePurchaseReceipt(id, "admin"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 id = c.save();
    const QString before = DatabaseSnapshot();
    EXPECT_THROW(c.approve(id), AppError);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // A collection whose amount is not a number in range is refused the same way.
  db.saveMoneyDoc("SK1", "SK", "K1", "2025-01-10", 5);
  ExecSql("update tzb_ysyfk_dj set k_sfje=9e999 where gl_djh='SK1'");
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(ApproveCollection("SK1"), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  ExecSql("update tzb_ysyfk_dj set k_sfje=5, k_rq='2025-13-45' where gl_djh='SK1'");
  EXPECT_THROW(ApproveCollection("SK1"), AppError);
}

// ----------------------------------------------------------------- FIFO layers of whole documents

// A FIFO purchase return and sales, each of several lines, take the layers line after line: a
// layer emptied by one line is passed by the next, box and piece lines of one goods take in
// base units, a code in other letters takes the same layers, the warehouse's own layers go
// first and then the others, a rest no layer covers is costed at the line's cost price (per
// base unit), and the cancels give every piece back.
TEST_F(Trade, FifoDocumentsTakeTheirLayersLineAfterLine) {
  Session().CostMethod = "1";
  Session().AllowZeroStockOut = "1";
  Session().CurRoleSn = "100001";  // the cancels' right
  SyncOpeningLayer(qint64(Num("select id from tzb_goodslist where gl_flag='qc'")));  // G1's opening, now layered
  const auto receipt = [&](const QString& no, const QString& date, const QString& wh, DocLine line) {
    DocHead h = head(no, "S1", line.qty * line.price, line.qty * line.price);
    h.date = date;
    h.warehouse = wh;
    ApprovePurchaseReceipt(db.saveReceipt(h, {line}), "admin");
  };
  receipt("CJ1", "2025-01-02", "100001", {"G2", 10, 2});
  receipt("CJ2", "2025-01-03", "100002", {"G2", 10, 4});
  receipt("CJ3", "2025-01-04", "100001", {"G2", 2, 36, 6});  // 12 pieces at 6
  const auto books = [] {
    const QStringList issues = CheckLedgers();
    return issues.join('\n').toStdString();
  };
  ASSERT_EQ(books(), "");
  const auto pieces = [](const QString& doc) {
    QStringList rows;
    TQuery m;
    OpenQuery(m, "select gl_flag, g_sn, gl_sl, gl_cbj, gl_zcb, gl_djh2, gl_kdrq from tzb_cklist where gl_djh=? "
                 "order by id",
              {doc});
    for (const QVariantList& r : m.rows()) {
      QStringList cells;
      for (const QVariant& v : r) cells << v.toString();
      rows << cells.join('|');
    }
    return rows;
  };
  const auto open = [] {
    QStringList rows;
    TQuery m;
    OpenQuery(m, "select gl_djh, gl_sysl from tzb_rklist where g_sn='G2' order by id");
    for (const QVariantList& r : m.rows()) rows << r[0].toString() + "=" + r[1].toString();
    return rows;
  };

  // Back-dated before the sales: two lines against CJ1, one against CJ3, one free.
  DocHead ct = head("CT1", "S1", -42, -42);
  ct.date = "2025-01-06";
  ApprovePurchaseReturn(db.savePurchaseReturn(ct, {{"G2", 3, 6, 1, 0, "", -1, "CJ3"},
                                                   {"g2", 4, 2},
                                                   {"G2", 1, 12, 6, 0, "", -1, "CJ1"},
                                                   {"G2", 2, 2, 1, 0, "", -1, "CJ1"}}),
                        "admin");
  EXPECT_EQ(pieces("CT1"), (QStringList{"ct|G2|3|6|18|CJ3|2025-01-06", "ct|g2|4|2|8|CJ1|2025-01-06",
                                        "ct|G2|6|2|12|CJ1|2025-01-06", "ct|G2|2|6|12|CJ3|2025-01-06"}));
  EXPECT_EQ(open(), (QStringList{"CJ1=0", "CJ2=10", "CJ3=7"}));
  EXPECT_EQ(books(), "");

  ApproveSalesDoc(db.saveSale(head("XS1", "K1", 190, 190), {{"G2", 5, 10}, {"g2", 1, 60, 6}, {"G2", 8, 10, 1, 3}}),
                  "admin");
  EXPECT_EQ(pieces("XS1"), (QStringList{"xs|G2|5|6|30|CJ3|2025-01-10", "xs|g2|2|6|12|CJ3|2025-01-10",
                                        "xs|g2|4|4|28|CJ2|2025-01-10", "xs|G2|6|4|24|CJ2|2025-01-10"}));
  TQuery l;
  OpenQuery(l, "select ls_zcb, ls_cbj from tzb_lsxssp where gl_djh='XS1' order by id");
  const std::vector<QVariantList> costs = l.rows();
  ASSERT_EQ(costs.size(), 3u);
  EXPECT_DOUBLE_EQ(costs[0][0].toDouble(), 30);
  EXPECT_DOUBLE_EQ(costs[0][1].toDouble(), 6);
  EXPECT_DOUBLE_EQ(costs[1][0].toDouble(), 28);
  EXPECT_DOUBLE_EQ(costs[1][1].toDouble(), 28.0 / 6);
  EXPECT_DOUBLE_EQ(costs[2][0].toDouble(), 30);  // 24 from CJ2 and 2 short at the line's 3
  EXPECT_DOUBLE_EQ(costs[2][1].toDouble(), 30.0 / 8);
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh='XS1'"), 190 - 88);
  EXPECT_DOUBLE_EQ(Num("select sum(gl_zcb) from tzb_goodslist where gl_djh='XS1'"), 88);
  EXPECT_EQ(open(), (QStringList{"CJ1=0", "CJ2=0", "CJ3=0"}));
  EXPECT_EQ(books(), "");

  // Back-dated, with no layer left: a box line is short of all its 6 pieces at 30 a box.
  DocHead early = head("XS2", "K1", 60, 60);
  early.date = "2025-01-05";
  ApproveSalesDoc(db.saveSale(early, {{"G2", 1, 60, 6, 30}}), "admin");
  EXPECT_TRUE(pieces("XS2").isEmpty());
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh='XS2'"), 30);
  EXPECT_DOUBLE_EQ(Num("select ls_cbj from tzb_lsxssp where gl_djh='XS2'"), 5);
  EXPECT_EQ(books(), "");

  const auto cancel = [](const char* no) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(no);
    EXPECT_EQ(Session().UnpostResult, "ok") << no << s.texts().join('\n').toStdString();
  };
  cancel("XS1");
  EXPECT_EQ(open(), (QStringList{"CJ1=0", "CJ2=10", "CJ3=7"}));
  cancel("CT1");
  EXPECT_EQ(open(), (QStringList{"CJ1=10", "CJ2=10", "CJ3=12"}));
  EXPECT_EQ(RowCount("tzb_cklist"), 0);
  EXPECT_EQ(books(), "");
}

// A FIFO sale cancelled and approved again against the same layers costs its lines as the first
// approval did: a rest no layer covers is costed at the cost price the line was entered at, not
// at the blend of layers and rest that the first costing left on the line. Lines as the sales
// entry writes them (with their cost price per base unit) and lines without one (as a foreign
// writer leaves them) alike, through two rounds of cancel and approve.
TEST_F(Trade, AFifoSaleApprovedAgainCostsItsRestAsBefore) {
  Session().CostMethod = "1";
  Session().AllowZeroStockOut = "1";
  Session().CurRoleSn = "100001";  // the cancels' right
  SyncOpeningLayer(qint64(Num("select id from tzb_goodslist where gl_flag='qc'")));  // G1's opening, now layered
  DocHead h = head("CJ1", "S1", 4, 4);
  h.date = "2025-01-02";
  ApprovePurchaseReceipt(db.saveReceipt(h, {{"G2", 2, 2}}), "admin");  // 2 pieces of G2 at 2
  struct Case {
    const char* name;
    QList<DocLine> lines;
    const char* entered;  // what the lines carry as their cost price per base unit (empty: nothing)
    QString costs;
  };
  const std::vector<Case> cases = {
      // 2 × 2 + 4 short at 30/6; then 4 short at 5.
      {"a box and a piece line", {{"G2", 1, 60, 6, 30}, {"G2", 4, 10, 1, 5}}, "", "24 20"},
      {"a box and a piece line, as entered", {{"G2", 1, 60, 6, 30}, {"G2", 4, 10, 1, 5}}, "ls_cbj/g_zhxs", "24 20"},
      // 2 × 2 + 1 short at 7; then 3 short at 3.
      {"two piece lines of one goods", {{"G2", 3, 10, 1, 7}, {"G2", 3, 10, 1, 3}}, "", "11 9"},
      {"two piece lines of one goods, as entered", {{"G2", 3, 10, 1, 7}, {"G2", 3, 10, 1, 3}}, "ls_cbj/g_zhxs", "11 9"},
      // Two boxes of 4 at 12 a box: 2 × 2 + 6 short at 3; then a piece line of another goods with
      // its own layer (G1's opening stock at 5).
      {"two boxes beside another goods", {{"G2", 2, 50, 4, 12}, {"G1", 3, 10, 1, 9}}, "", "22 15"},
  };
  const auto costs = [](const QString& no) {
    return Text("select group_concat(ls_zcb, ' ') from (select ls_zcb from tzb_lsxssp where gl_djh=? order by id)",
                {no});
  };
  const auto books = [] { return CheckLedgers().join('\n').toStdString(); };
  ASSERT_EQ(books(), "");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString no = QStringLiteral("XS%1").arg(++n);
    double due = 0;
    for (const DocLine& l : c.lines) due += l.qty * l.price;
    const qint64 id = db.saveSale(head(no, "K1", due, due), c.lines);
    if (*c.entered)
      ExecSql(QStringLiteral("update tzb_lsxssp set ls_cbj2=%1 where gl_djh=?").arg(QLatin1String(c.entered)), {no});
    ApproveSalesDoc(id, "admin");
    EXPECT_EQ(costs(no), c.costs);
    EXPECT_EQ(books(), "");
    for (int round = 0; round < 2; ++round) {
      DialogScript s;
      s.answer(MsgResult::Yes);
      Session().UnpostResult.clear();
      UnpostDocument(no);
      ASSERT_EQ(Session().UnpostResult, "ok") << s.texts().join('\n').toStdString();
      EXPECT_EQ(books(), "") << round;
      ApproveSalesDoc(qint64(Num("select id from tzb_lsxsd where gl_djh=? order by id desc limit 1", {no})), "admin");
      EXPECT_EQ(costs(no), c.costs) << round;
      EXPECT_EQ(Num("select sum(gl_zcb) from tzb_goodslist where gl_djh=?", {no}),
                Num("select sum(ls_zcb) from tzb_lsxssp where gl_djh=?", {no}))
          << round;
      EXPECT_EQ(books(), "") << round;
    }
    // Each case leaves the layers as it found them.
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(no);
    ASSERT_EQ(Session().UnpostResult, "ok");
  }
}
