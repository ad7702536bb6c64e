// Sales posting, the pay difference and the renumbering of clashing drafts.
#include "common/statementtrace.h"
#include "base/session.h"
#include "common/statementtrace.h"
#include "ledger/dockinds.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/approval.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

namespace {

// Runs sales through saving, pay difference, renumbering and approval, then reads the tables back
// to compare them with figures worked out by hand. The starting stock in warehouse 100001 is 20 of
// G1 at 5 and 10 of G2 at 2, and most expected quantities, costs and values follow from it. A test
// builds a header with head(), saves it with its lines as a pending document, and may change it by
// SQL or ApplySalesPayDifference before ApproveSalesDoc posts it. That order matters, because
// approval works on what the saved rows hold and refuses a document approved before. Changing the
// opening figures means recalculating the expectations throughout.
class Sales : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    db.addGoods("G1", "螺丝", 5);
    db.addGoods("G2", "垫片", 2);
    db.addCustomer("K1", "甲公司");
    db.openingStock("G1", "100001", "2025-01-01", 20, 5);
    db.openingStock("G2", "100001", "2025-01-01", 10, 2);
  }
  DocHead head(const QString& no = QStringLiteral("XS25011010001"), double due = 100, double paid = 100) {
    DocHead h;
    h.no = no;
    h.date = "2025-01-10";
    h.partner = "K1";
    h.due = due;
    h.paid = paid;
    return h;
  }
  double balance() { return Num("select kh_lwje from tzb_khxx where kh_sn='K1'"); }
};

}  // namespace

TEST_F(Sales, ApprovalWritesEveryLedger) {
  // A line reads goods, quantity, price, units per line unit, cost. Here 4 × 20 + 5 × 4 = 100 is
  // due and 80 of it is paid.
  const qint64 id = db.saveSale(head("XS25011010001", 100, 80), {{"G1", 4, 20, 1, 5}, {"G2", 5, 4, 1, 2}});
  EXPECT_EQ(ApproveSalesDoc(id, "admin"), "XS25011010001");

  TQuery h;
  OpenQuery(h, "select * from tzb_lsxsd where id=?", {id});
  EXPECT_EQ(h.integer("ls_status"), 1);
  EXPECT_EQ(h.text("ls_checker"), "admin");
  EXPECT_EQ(h.text("ls_chkrq"), posting::TodayText());
  // Profit is line amount less cost, 60 + 10 = 70; the 20 still unpaid does not lower it.
  EXPECT_DOUBLE_EQ(h.num("ls_lr"), (80 - 20) + (20 - 10));

  // Cash, receivables (rest to the customer's balance) and the handler's use count.
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh='XS25011010001'"), 80);
  // The running cash total equals the amount because this is the first cash row.
  EXPECT_DOUBLE_EQ(Num("select xj_ljje from tzb_xjyh where gl_djh='XS25011010001'"), 80);
  EXPECT_EQ(Text("select xj_dlx from tzb_xjyh where gl_djh='XS25011010001'"), "商品销售");
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk where gl_djh='XS25011010001'"), 100);
  // 100 due less 80 received leaves 20, the same figure the customer's balance must show.
  EXPECT_DOUBLE_EQ(Num("select k_ljje from tzb_ysyfk where gl_djh='XS25011010001'"), 20);
  EXPECT_DOUBLE_EQ(balance(), 20);
  EXPECT_EQ(Text("select k_djtxt from tzb_ysyfk where gl_djh='XS25011010001'"), "商品销售单");
  EXPECT_EQ(RowCount("tzb_fpdjb"), 0);  // invoices off
  // Counted once per document, though the sale has two lines.
  EXPECT_EQ(Num("select u_xspl from tzb_user where u_sn='100001'"), 1);

  // Stock-ledger rows, stock per warehouse and goods, the walk.
  TQuery g;
  // Ordered by id so that the row read below is the first line's, G1.
  OpenQuery(g, "select * from tzb_goodslist where gl_djh='XS25011010001' order by id");
  ASSERT_EQ(g.recordCount(), 2);
  EXPECT_EQ(g.text("gl_flag"), "xs");
  EXPECT_EQ(g.text("g_name"), "螺丝");
  EXPECT_EQ(g.text("ghs_name"), "甲公司");
  EXPECT_EQ(g.text("ck_name"), "主仓库");
  EXPECT_EQ(g.text("u_name"), "默认员工");
  EXPECT_DOUBLE_EQ(g.num("gl_sl"), 4);
  EXPECT_DOUBLE_EQ(g.num("gl_lr"), 60);
  // The row holds the stock before and after it: 20, less 4 sold, is 16, worth 16 × 5 = 80.
  EXPECT_DOUBLE_EQ(g.num("gl_sqsl"), 20);
  EXPECT_DOUBLE_EQ(g.num("gl_kc"), 16);
  EXPECT_DOUBLE_EQ(g.num("gl_pjjj"), 5);
  EXPECT_DOUBLE_EQ(g.num("gl_kczje"), 80);
  // id2 ties the ledger row to the sale line it came from.
  EXPECT_EQ(g.integer("id2"), Num("select id from tzb_lsxssp where gl_djh='XS25011010001' and g_sn='G1'"));
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 16);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 16);
  EXPECT_DOUBLE_EQ(Num("select kc_xssl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 4);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G2'"), 5);
  EXPECT_EQ(Num("select g_xspl from tzb_goods where g_sn='G2'"), 1);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh='XS25011010001' and id2=id and ls_dhbz=1"), 2);

  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "销售单XS25011010001通过审核，共2种商品");
  // The month row is per warehouse and adds all goods together: 16 of G1 and 5 of G2.
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 21);
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 16 * 5 + 5 * 2);
}

TEST_F(Sales, SettlementByAmountPaidLeavesTheBalance) {
  DocHead h = head("XS25011010001", 100, 80);
  // With settle 0 the receivable is written at the 80 paid, not the 100 due, so the missing 20
  // never reaches the customer's balance.
  h.settle = 0;
  ApproveSalesDoc(db.saveSale(h, {{"G1", 5, 20}}), "admin");
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk where gl_djh=?", {h.no}), 80);
  EXPECT_DOUBLE_EQ(Num("select k_sfje from tzb_ysyfk where gl_djh=?", {h.no}), 80);
  EXPECT_DOUBLE_EQ(balance(), 0);
}

TEST_F(Sales, FreightInvoicesIssueAndBalancingLine) {
  Session().InvoicesEnabled = "1";
  DocHead h = head("XS25011010001", 100, 100);
  h.freightPayer = "我方付运费";
  h.freight = 12;
  h.packing = 3;
  h.invoiced = 40;
  // G2 is not issued yet (a separate goods issue follows); a balancing line carries -5.
  const qint64 id = db.saveSale(h, {{"G1", 4, 20}, {"G2", 2, 12.5, 1, 0, "", 0}, {kPseudoGoodsSn, 0, 0}});
  // The line is saved with no amount and gets its -5 here, which brings the document to 80 + 25 -
  // 5 = 100.
  ExecSql("update tzb_lsxssp set ls_je=-5, ls_zje=-5 where g_sn=?", {kPseudoGoodsSn});
  ApproveSalesDoc(id, "admin");

  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {h.no}), 2);
  // Expenses are stored as negative amounts.
  EXPECT_DOUBLE_EQ(Num("select fy_je from tzb_yyfy where fy_lx='运费'"), -12);
  EXPECT_EQ(Text("select fy_note from tzb_yyfy where fy_lx='包装费'"), "销售单XS25011010001产生的包装费");
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=? and xj_dlx='费用付款'", {h.no}), 2);
  // The last cash row shows 100 received less 12 freight and 3 packing.
  EXPECT_DOUBLE_EQ(Num("select xj_ljje from tzb_xjyh where gl_djh=? order by id desc limit 1", {h.no}), 85);
  // Still to be invoiced: 100 due less the 40 invoiced already.
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where gl_djh=?", {h.no}), 60);

  // kc_sl and g_kc move only when goods are issued, so they stay at 10; kc_zsl and the ledger's
  // gl_kc take the sale at once and fall to 8.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2' and ck_sn='100001'"), 10);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G2' and ck_sn='100001'"), 8);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G2'"), 10);
  EXPECT_DOUBLE_EQ(Num("select gl_kc from tzb_goodslist where gl_djh=? and g_sn='G2'", {h.no}), 8);
  EXPECT_EQ(Num("select ls_dhbz from tzb_lsxssp where gl_djh=? and g_sn='G2'", {h.no}), 0);  // not issued yet
  EXPECT_EQ(Num("select ls_dhbz from tzb_lsxssp where gl_djh=? and g_sn='G1'", {h.no}), 1);

  // With no cost against it, the whole -5 is a loss on the balancing line.
  EXPECT_DOUBLE_EQ(Num("select gl_lr from tzb_goodslist where gl_djh=? and g_sn=?", {h.no, kPseudoGoodsSn}), -5);
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn=? and kc_zsl<>0", {kPseudoGoodsSn}), 0);
  // Three lines were posted, but the balancing line is not counted as goods.
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "销售单XS25011010001通过审核，共2种商品");

  // Freight paid by the buyer: no expense, no second cash row.
  DocHead b = head("XS25011010002", 10, 10);
  b.freightPayer = "对方付运费";
  b.freight = 12;
  ApproveSalesDoc(db.saveSale(b, {{"G1", 1, 10}}), "admin");
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {b.no}), 0);
  // The one row is the buyer's payment.
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {b.no}), 1);
}

TEST_F(Sales, CostSynchronisationAndSalesOrders) {
  Session().SyncCostOnSalesApproval = "1";
  Session().SalesOrdersEnabled = "1";
  // An order line for 6, of which 2 are delivered; the sale of 4 below completes it.
  const qint64 order = posting::InsertRow("tzb_xssp", {{"gl_djh", "XD1"}, {"g_sn", "G1"}, {"ls_sl", 6}, {"ls_cksl", 2}});
  ExecSql("update tzb_xssp set id2=id where id=?", {order});
  // The 2 delivered before came with an approved sale of the line.
  posting::InsertRow("tzb_lsxsd", {{"gl_djh", "XS0"}, {"ls_status", 1}});
  posting::InsertRow("tzb_lsxssp", {{"gl_djh", "XS0"}, {"g_sn", "G1"}, {"ls_sl", 2}, {"ls_zsl", 2}, {"id3", order}});
  DocHead h = head("XS25011010001", 80, 80);
  // The entered cost of 99 is deliberately far off, so that a cost left unsynchronised would show
  // in each figure below.
  db.saveSale(h, {{"G1", 4, 20, 1, 99}});
  // id3 points a sale line at its order line; without it approval could not tell which order to
  // move on.
  ExecSql("update tzb_lsxssp set id3=? where gl_djh=?", {order, h.no});
  ApproveSalesDoc(Num("select id from tzb_lsxsd where gl_djh=?", {h.no}), "admin");
  EXPECT_DOUBLE_EQ(Num("select ls_cbj from tzb_lsxssp where gl_djh=?", {h.no}), 5);
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh=?", {h.no}), 20);
  // 80 due less the synchronised cost of 4 × 5; the entered 99 would have given a heavy loss.
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh=?", {h.no}), 60);
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_goodslist where gl_djh=?", {h.no}), 20);
  // 2 + 4 = 6 reaches the ordered quantity, which also sets the line's ls_dhbz to 1.
  EXPECT_DOUBLE_EQ(Num("select ls_cksl from tzb_xssp where id=?", {order}), 6);
  EXPECT_EQ(Num("select ls_dhbz from tzb_xssp where id=?", {order}), 1);
  // The day of approval, not the document's date of 2025-01-10.
  EXPECT_EQ(Text("select t_jhrq from tzb_xssp where id=?", {order}), posting::TodayText());
}

// With costs following the stock, every line of a sale is costed at its goods' sales cost of the
// sale's moment (G1 re-weighed to 6.5 by a later opening row, G2 at 2, a box of 12 by the
// piece), and all lines read by one statement and written by one, not one pair per goods.
TEST_F(Sales, SynchronisedCostsOfAllLinesAreReadAndWrittenTogether) {
  Session().SyncCostOnSalesApproval = "1";
  // (20 × 5 + 20 × 8) / 40 = 6.5, still dated before the sale.
  db.openingStock("G1", "100001", "2025-01-05", 20, 8);
  const qint64 id = db.saveSale(head("XS25011010001", 140, 140),
                                {{"G1", 1, 10, 1, 1}, {"G2", 2, 10, 1, 1}, {"G1", 1, 100, 12, 1}, {"G2", 1, 10, 1, 1}});
  // Started after saving and stopped before the checks, so that only the statements of the
  // approval are counted.
  StatementTrace trace;
  EXPECT_EQ(ApproveSalesDoc(id, "admin"), "XS25011010001");
  trace.stop();
  EXPECT_EQ(trace.count("g_gdcbj"), 1) << "the goods' costs, read per goods";
  EXPECT_EQ(trace.count("update tzb_lsxssp set ls_cbj"), 1) << "the lines' costs, written per goods";
  // The box costs 12 × 6.5 = 78 while its unit cost stays per piece; two of G2 cost 2 × 2 = 4.
  EXPECT_EQ(Text("select group_concat(g_sn||':'||ls_cbj||':'||ls_zcb, ' ') from (select * from tzb_lsxssp where "
                 "gl_djh='XS25011010001' order by id)"),
            "G1:6.5:6.5 G2:2:4 G1:6.5:78 G2:2:2");
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

// Costs following the stock: every line at its goods' sales cost of the sale's place (G1 on
// two lines, G2 at its fixed sales cost, 2.345, though its stock leaves at 2), all of them read
// by one statement and written by one; the stock loses its running average all the same.
TEST_F(Sales, CostSynchronisationReadsAndWritesTheLinesOnce) {
  Session().SyncCostOnSalesApproval = "1";
  // g_gdcbj=1 makes g_jj the sales cost of G2 in place of its average of 2.
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='G2'");
  DocHead h = head("XS25011010001", 100, 100);
  const qint64 id = db.saveSale(h, {{"G1", 2, 20}, {"G2", 4, 10}, {"G1", 1, 20}});
  StatementTrace trace;
  ApproveSalesDoc(id, "admin");
  trace.stop();
  EXPECT_EQ(trace.count("g_gdcbj"), 1) << "the goods' sales costs, read per goods";
  EXPECT_EQ(trace.count("update tzb_lsxssp set ls_cbj="), 1) << "the lines' costs, written per goods";
  // The cost is rounded to cents before it is multiplied: 2.345 becomes 2.35, and 4 × 2.35 = 9.4,
  // where the unrounded cost would give 9.38.
  EXPECT_EQ(Text("select group_concat(g_sn||':'||ls_cbj||':'||ls_zcb, ' ') from (select * from tzb_lsxssp where "
                 "gl_djh=? order by id)", {h.no}).toStdString(),
            "G1:5:10 G2:2.35:9.4 G1:5:5");
  // The lines' costs add up to 10 + 9.4 + 5 = 24.4.
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh=?", {h.no}), 100 - 24.4);
  // The 6 left are valued at the average, 6 × 2 = 12; taking off the fixed cost instead would
  // leave 20 - 9.4 = 10.6.
  EXPECT_DOUBLE_EQ(Num("select gl_kczje from tzb_goodslist where gl_djh=? and g_sn='G2'", {h.no}), 12);
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

TEST_F(Sales, ShortStockRefusesTheApprovalWhenNotAllowed) {
  Session().AllowZeroStockOut = "0";
  const qint64 id = db.saveSale(head(), {{"G1", 25, 4}});
  // Compared after the refusal, so a row written before the stock check and left behind would fail
  // the test.
  const QString before = DatabaseSnapshot();
  // Caught by hand rather than with EXPECT_THROW because the wording, which names the goods that
  // are short, is checked too.
  try {
    ApproveSalesDoc(id, "admin");
    FAIL() << "approved a sale beyond the stock";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), "该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能销售！");
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  Session().AllowZeroStockOut = "1";
  // The refusal left the document pending, so the same id can be approved once the option allows
  // it: 20 - 25 = -5.
  ApproveSalesDoc(id, "admin");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), -5);
  EXPECT_THROW(ApproveSalesDoc(id, "admin"), AppError);  // approved already
}

// ----------------------------------------------------------------- pay difference

namespace {
double lineAmount(const QString& goods) {
  return Num("select ls_zje from tzb_lsxssp where gl_djh='XS1' and g_sn=?", {goods});
}
}  // namespace

TEST_F(Sales, PayDifferenceIsSpreadOverOrdinaryLines) {
  DocHead h = head("XS1", 107, 102);
  // 60 + 40 + 7 = 107 due and 102 paid: the missing 5 is split evenly over the two ordinary lines,
  // 2.5 each, whatever their size.
  db.saveSale(h, {{"G1", 3, 20}, {"G2", 4, 10}, {"G1", 1, 7, 1, 0, "赠品"}});
  ApplySalesPayDifference("XS1", 107, 102);
  // G1 is on two lines, so the gift mark has to tell them apart.
  EXPECT_DOUBLE_EQ(Num("select ls_zje from tzb_lsxssp where gl_djh='XS1' and g_sn='G1' and coalesce(t_zp,'')=''"), 57.5);
  EXPECT_DOUBLE_EQ(lineAmount("G2"), 37.5);
  EXPECT_DOUBLE_EQ(Num("select ls_zje from tzb_lsxssp where gl_djh='XS1' and t_zp='赠品'"), 7);  // gifts keep theirs
  // The unit price is worked back from the new amount and rounded: 37.5 / 4 = 9.375 becomes 9.38.
  // ls_je is then 4 × 9.38 = 37.52, and ls_taxje holds the -0.02 that leads back to 37.5.
  EXPECT_DOUBLE_EQ(Num("select ls_taxdj from tzb_lsxssp where gl_djh='XS1' and g_sn='G2'"), 9.38);
  EXPECT_NEAR(Num("select ls_je from tzb_lsxssp where gl_djh='XS1' and g_sn='G2'"), 37.52, 1e-9);
  EXPECT_NEAR(Num("select ls_taxje from tzb_lsxssp where gl_djh='XS1' and g_sn='G2'"), -0.02, 1e-9);
  // The header takes the lines' total, the gift's 7 included.
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh='XS1'"), 102);
  EXPECT_DOUBLE_EQ(Num("select ls_sfje from tzb_lsxsd where gl_djh='XS1'"), 102);
}

TEST_F(Sales, PayDifferenceSpreadingAlwaysEnds) {
  struct Case {
    const char* name;
    QList<double> lines;  // amounts of ordinary lines
    // expectTotal applies to the header and to the sum of the lines alike; expectBalancing is 0
    // when no balancing line may appear.
    double due, paid, expectTotal, expectBalancing;
  };
  // Some shares do not divide into cents. 0.01 over three lines rounds to 0 each, which alone
  // would never use up the difference; 0.55 over two is 0.275, and 0.28 twice would take a cent
  // too much. Where the only ordinary line holds 1 and 51 is missing, the balancing line takes it
  // all: 1 + 100 - 51 = 50. Paying more than is due changes nothing.
  const QList<Case> cases = {
      {"even", {60, 40}, 100, 95, 95, 0},
      // A rest below one cent per line comes off the last line; the lines give up exactly the difference.
      {"share rounds to zero", {40, 30, 30}, 100, 99.99, 99.99, 0},
      {"share of a half cent", {10, 2.55}, 12.55, 12.5, 12.5, 0},
      {"share that rounds up", {10, 2.55}, 12.55, 12, 12, 0},
      {"no line bears the share", {1}, 101, 50, 50, -51},  // the other 100 sits on a gift line
      {"paid nothing", {60, 40}, 100, 0, 0, 0},
      {"paid more", {60, 40}, 100, 120, 100, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so each needs a number of its own.
    const QString no = QStringLiteral("XS%1").arg(++n);
    DocHead h = head(no, c.due, c.paid);
    QList<DocLine> lines;
    for (double a : c.lines) lines.append({"G1", 1, a});
    // The gift line is tied to the case by its name; renaming the case without this string would
    // drop the 100 and break its totals.
    if (QString(c.name) == "no line bears the share") lines.append({"G2", 1, 100, 1, 0, "赠品"});
    db.saveSale(h, lines);
    ApplySalesPayDifference(no, c.due, c.paid);
    EXPECT_NEAR(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {no}), c.expectTotal, 1e-9);
    EXPECT_NEAR(Num("select sum(ls_zje) from tzb_lsxssp where gl_djh=?", {no}), c.expectTotal, 1e-9);
    EXPECT_NEAR(Num("select coalesce(sum(ls_zje),0) from tzb_lsxssp where gl_djh=? and g_sn=?", {no, kPseudoGoodsSn}),
                c.expectBalancing, 1e-9);
  }
}

TEST_F(Sales, PayDifferenceAsBalancingLine) {
  Session().PayDifferenceMode = "1";
  db.saveSale(head("XS1", 100, 95), {{"G1", 5, 20}});
  ApplySalesPayDifference("XS1", 100, 95);
  TQuery l;
  OpenQuery(l, "select * from tzb_lsxssp where gl_djh='XS1' and g_sn=?", {kPseudoGoodsSn});
  ASSERT_EQ(l.recordCount(), 1);
  EXPECT_DOUBLE_EQ(l.num("ls_zje"), -5);
  EXPECT_DOUBLE_EQ(l.num("ls_je"), -5);
  EXPECT_DOUBLE_EQ(l.num("ls_sl"), 0);
  EXPECT_EQ(l.text("ghs_sn"), "100001");
  // A second call rewrites the balancing line instead of adding another: 97 - 100 = -3, measured
  // from the due passed in and not from the earlier -5. The row count of 2 is the goods line plus
  // this one.
  ApplySalesPayDifference("XS1", 100, 97);
  EXPECT_DOUBLE_EQ(Num("select ls_zje from tzb_lsxssp where gl_djh='XS1' and g_sn=?", {kPseudoGoodsSn}), -3);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh='XS1'"), 2);
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh='XS1'"), 100);  // header unchanged
  ApplySalesPayDifference("XS1", 100, 100.0000001);  // no difference: nothing happens
  // A difference this small counts as none, and the line from the earlier call is left at -3
  // rather than removed.
  EXPECT_DOUBLE_EQ(Num("select ls_zje from tzb_lsxssp where gl_djh='XS1' and g_sn=?", {kPseudoGoodsSn}), -3);
}

// ----------------------------------------------------------------- drafts under one number

TEST_F(Sales, RenumberKeepsTheFirstOperatorWhenNobodyApproved) {
  DocHead a = head("XS25011010001");
  a.op = "A";
  DocHead b = a;
  b.op = "B";
  b.date = "2025-01-12";
  // B is saved first and so has the lower id; A keeping the number below shows that the order of
  // saving does not decide.
  const qint64 idB = db.saveSale(b, {{"G2", 1, 3}});
  const qint64 idA = db.saveSale(a, {{"G1", 1, 10}, {"G1", 2, 10}});
  EXPECT_EQ(RenumberConflictingDrafts(a.no, "XS"), a.no);
  EXPECT_EQ(Text("select gl_djh from tzb_lsxsd where id=?", {idA}), a.no);
  // The new number is built from B's own date, 2025-01-12, and takes the first serial of that day.
  EXPECT_EQ(Text("select gl_djh from tzb_lsxsd where id=?", {idB}), "XS25011210001");
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh='XS25011210001' and a_name='B'"), 1);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='A'", {a.no}), 2);
  EXPECT_EQ(RenumberConflictingDrafts(a.no, "XH"), a.no);
}

TEST_F(Sales, ApprovalKeepsTheSelectedDocumentAndMovesTheOthers) {
  DocHead a = head("XS25011010001");
  a.op = "A";
  DocHead b = a;
  b.op = "B";
  DocHead c = a;
  c.op = "C";
  const qint64 idA = db.saveSale(a, {{"G1", 1, 10}});
  const qint64 idB = db.saveSale(b, {{"G2", 2, 3}, {"G2", 1, 3}});
  db.saveSale(b, {}, true);  // a stray second header of B
  const qint64 idC = db.saveSale(c, {{"G1", 7, 1}});
  // B approves its own document: it keeps the number, A and C move with all their lines.
  EXPECT_EQ(ApproveSalesDoc(idB, "B"), a.no);
  // The stray header of B has to be gone from the number as well, or two headers would claim the
  // same lines.
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=?", {a.no}), 1);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {a.no}), 2);
  // B's own 2 + 1; a line of A or C posted by mistake would add 1 or 7.
  EXPECT_DOUBLE_EQ(Num("select sum(gl_sl) from tzb_goodslist where gl_djh=?", {a.no}), 3);
  const QString noA = Text("select gl_djh from tzb_lsxsd where id=?", {idA});
  const QString noC = Text("select gl_djh from tzb_lsxsd where id=?", {idC});
  EXPECT_NE(noA, a.no);
  EXPECT_NE(noC, a.no);
  EXPECT_NE(noA, noC);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='A'", {noA}), 1);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='C'", {noC}), 1);
  // Moving a document does not approve it.
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where id=?", {idA}), 0);

  // A's document now stands alone; a later approval of the old number by D moves D instead.
  DocHead d = a;
  d.op = "D";
  const qint64 idD = db.saveSale(d, {{"G1", 1, 10}});
  // The number now belongs to a posted document, so this time the document being approved has to
  // move. Callers must go on with the returned number, not the one they saved.
  const QString noD = ApproveSalesDoc(idD, "D");
  EXPECT_NE(noD, a.no);
  EXPECT_EQ(Text("select gl_djh from tzb_lsxsd where id=?", {idD}), noD);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {noD}), 1);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {a.no}), 2);  // B's posting untouched
  // The same operator's pending copy of an approved number is refused.
  const qint64 stray = db.saveSale(b, {}, true);
  // D could move because its operator differs from the posted document's; this copy carries B's
  // own name and is turned away.
  EXPECT_THROW(ApproveSalesDoc(stray, "B"), AppError);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {a.no}), 2);
}

// ----------------------------------------------------------------- units, other drafts, stock rows

TEST_F(Sales, LedgerCostIsPerBaseUnitWhateverTheLineUnit) {
  // One box of 12 pieces, entered with a cost of 60 per box.
  ApproveSalesDoc(db.saveSale(head("XS1", 100, 100), {{"G1", 1, 100, 12, 60}}), "admin");
  // The entered cost is per box, so the ledger divides it: 60 / 12 = 5 a piece.
  EXPECT_DOUBLE_EQ(Num("select gl_cbj from tzb_goodslist where gl_djh='XS1'"), 5);
  // With the cost synchronised the line's cost is per piece already: 24 × 5.
  Session().SyncCostOnSalesApproval = "1";
  // XS1 left 20 - 12 = 8 pieces and this sale takes 24, so it depends on selling below zero being
  // allowed.
  ApproveSalesDoc(db.saveSale(head("XS2", 200, 200), {{"G1", 2, 100, 12, 60}}), "admin");
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh='XS2'"), 120);
  // Not divided by 12 a second time, which would give about 0.42.
  EXPECT_DOUBLE_EQ(Num("select gl_cbj from tzb_goodslist where gl_djh='XS2'"), 5);
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_goodslist where gl_djh='XS2'"), 120);
}

TEST_F(Sales, AnotherOperatorsDraftLinesUnderTheNumberAreNotPosted) {
  DocHead a = head("XS25011010001");
  a.op = "A";
  DocHead b = a;
  b.op = "B";
  const qint64 idA = db.saveSale(a, {{"G1", 2, 50}});
  db.saveSale(b, {{"G2", 3, 4}, {"G1", 1, 50}}, false);  // B's draft, not saved yet
  // The approver is neither A nor B, so the lines to post must be chosen by the document's
  // operator and not by who approves.
  EXPECT_EQ(ApproveSalesDoc(idA, "admin"), a.no);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {a.no}), 1);
  // B's 3 of G2 were not taken from the 10 in stock.
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G2'"), 10);
  // B's draft lives on, whole, under a number of its own.
  const QString noB = Text("select gl_djh from tzb_lsxssp where a_name='B' limit 1");
  EXPECT_NE(noB, a.no);
  // Both of B's lines have to move together, including the one whose goods also stand on A's
  // document.
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='B'", {noB}), 2);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {a.no}), 1);
  // A line of the document that the approver edited on the pending tab stays with it.
  DocHead c = head("XS25011010009");
  c.op = "C";
  const qint64 idC = db.saveSale(c, {{"G1", 1, 50}, {"G2", 1, 4}});
  // The line now bears the approver's name while the header still says C; filtering by the
  // header's operator alone would leave it out of the posting.
  ExecSql("update tzb_lsxssp set a_name='admin' where gl_djh=? and g_sn='G2'", {c.no});
  ApproveSalesDoc(idC, "admin");
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {c.no}), 2);
}

TEST_F(Sales, GoodsNeverStockedInTheWarehouseAreShort) {
  // No opening stock is given, so G3 has no quantity in the warehouse to compare with; that must
  // count as short, not as nothing to check.
  db.addGoods("G3", "新品", 1);
  Session().AllowZeroStockOut = "0";
  const qint64 id = db.saveSale(head(), {{"G3", 1, 10}});
  // Called directly, the check returns the message as text; the approval below turns the same
  // shortage into an exception and must write nothing.
  EXPECT_EQ(CheckDocStock(head().no, "100001", "XS"), "该单据中至少一种商品库存不足，\r\n\r\n“G3”：不能销售！");
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(ApproveSalesDoc(id, "admin"), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
}
