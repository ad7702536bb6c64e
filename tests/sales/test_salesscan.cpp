// Barcode entry of the sales window.
#include "sales/salesfixture.h"

#include <gtest/gtest.h>

namespace {

// Checks how a scanned barcode becomes a sales line in tzb_lsxssp: which unit, price and cost it
// takes, when it joins an existing line, and when it is refused. Scans that should succeed mostly
// go through db.scan, which returns the number in use; refusals call ScanSalesBarcode directly to
// read its result and the dialog text. The stock row, the goods record, the operator's role and
// the session settings decide the outcome, so tests change them before scanning.
const QString kScanNo = "XS25011010001";

class SalesScan : public ::testing::Test {
protected:
  SalesDb db;
  // Gives G1 two more barcodes: 6901-12 for a box of 12 with its own prices, and 6901-R, which
  // stays in the base unit and carries a remark.
  void SetUp() override {
    Session().ExtraUnitsEnabled = "1";
    Session().MoneyDecimals = 2;
    ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_sj, g_lsj) values ('G1', '盒', '6901-12', 12, 100, 130)");
    ExecSql("insert into tzb_goodstm (g_sn, g_sptm, g_tmbz) values ('G1', '6901-R', '红色')");
  }
  // Ordering by id returns the lines in the order they were added, which the tests rely on when
  // they step through with next().
  TQuery line(const QString& where, const QVariantList& p = {}) {
    TQuery q;
    OpenQuery(q, "select * from tzb_lsxssp where " + where + " order by id", p);
    return q;
  }
};

TEST_F(SalesScan, MainExtraUnitAndExtraBarcode) {
  DialogScript d;
  db.scan(kScanNo, "6901");
  db.scan(kScanNo, "6901-12");
  db.scan(kScanNo, "6901-R");
  EXPECT_TRUE(d.shown().empty());
  TQuery q = line("gl_djh=?", {kScanNo});
  ASSERT_EQ(q.recordCount(), 3);
  // main barcode: base unit, the customer's price (the list price), cost from the warehouse
  EXPECT_EQ(q.text("dw_name"), "个");
  EXPECT_EQ(q.num("ls_sl"), 1);
  EXPECT_EQ(q.num("ls_zsl"), 1);
  EXPECT_EQ(q.num("ls_dj"), 10);
  EXPECT_EQ(q.num("ls_zje"), 10);
  EXPECT_EQ(q.num("ls_lsj"), 12);
  EXPECT_EQ(q.num("ls_cbj"), 5);
  EXPECT_EQ(q.text("a_name"), "amy");
  q.next();
  // a box of 12: one box, twelve base units, the box's price and cost
  EXPECT_EQ(q.text("dw_name"), "盒");
  EXPECT_EQ(q.num("ls_sl"), 1);
  EXPECT_EQ(q.num("ls_zsl"), 12);
  EXPECT_EQ(q.num("g_zhxs"), 12);
  EXPECT_EQ(q.num("ls_dj"), 100);
  EXPECT_EQ(q.num("ls_lsj"), 130);
  // The box costs 12 x 5 = 60, while ls_cbj2 keeps the cost of one base unit.
  EXPECT_EQ(q.num("ls_cbj"), 60);
  EXPECT_EQ(q.num("ls_cbj2"), 5);
  q.next();
  // an extra barcode keeps the base unit and carries its remark
  EXPECT_EQ(q.text("dw_name"), "个");
  // The seeded remark has no leading space; the space is added when the line is written.
  EXPECT_EQ(q.text("g_tmbz"), " 红色");
  EXPECT_EQ(q.text("g_sptm"), "6901-R");
}

TEST_F(SalesScan, AccumulateAddsToTheLineOfTheSameBarcodeElseAppends) {
  Session().ScanAccumulates = "1";
  db.scan(kScanNo, "6901");
  db.scan(kScanNo, "6901");
  db.scan(kScanNo, "6901-R");  // same goods through another barcode: a line of its own
  TQuery q = line("gl_djh=?", {kScanNo});
  ASSERT_EQ(q.recordCount(), 2);
  // The second scan raised the first line to 2 units, with amount 2 x 10 = 20 and cost 2 x 5 = 10.
  EXPECT_EQ(q.num("ls_sl"), 2);
  EXPECT_EQ(q.num("ls_zsl"), 2);
  EXPECT_EQ(q.num("ls_zje"), 20);
  EXPECT_EQ(q.num("ls_zcb"), 10);
  EXPECT_EQ(q.num("ls_cksl"), 2);

  Session().ScanAccumulates = "0";
  // With accumulating off, a barcode that already has a line still gets a new one, the third.
  db.scan(kScanNo, "6901");
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {kScanNo}), 3);
}

TEST_F(SalesScan, RefusalsLeaveTheLinesUnchanged) {
  // The cases run in order on one database and their changes stay: the third disables G2, so the
  // fourth has to enable it again before it sets the stock to 0.5, less than the one unit a scan
  // sells.
  struct {
    const char* name;
    QString code;
    std::function<void()> before;
    QString text;
  } cases[] = {
      {"unknown code", "999", [] {}, "当前仓库中没有找到与该条码匹配的商品，请检查！"},
      {"not stocked in the warehouse", "6901",
       [] { ExecSql("update tzb_kcsp set ck_sn='100002' where g_sn='G1'"); },
       "当前仓库中没有找到与该条码匹配的商品，请检查！"},
      {"disabled goods", "6902", [] { ExecSql("update tzb_goods set g_jy=1 where g_sn='G2'"); },
       "没有找到与该条码匹配的商品，请检查！"},
      {"half a unit in stock", "6902",
       [] { ExecSql("update tzb_goods set g_jy=0 where g_sn='G2'"); ExecSql("update tzb_kcsp set kc_sl=0.5 where g_sn='G2'"); },
       "库存数量小于销售数量，不能出库！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    DialogScript d;
    const TScanResult r = ScanSalesBarcode(c.code, kScanNo, "100001", SalesDb::date(), false);
    EXPECT_FALSE(r.added);
    EXPECT_EQ(d.lastText(), c.text);
    EXPECT_EQ(RowCount("tzb_lsxssp"), 0);
  }
}

TEST_F(SalesScan, DuplicateRefusalClearsTheField) {
  db.scan(kScanNo, "6901");
  DialogScript d;
  // 6901-R is another barcode of G1, so the duplicate is recognised by goods and not by code. The
  // last argument, true here and false in the other direct calls, turns this refusal on.
  const TScanResult r = ScanSalesBarcode("6901-R", kScanNo, "100001", SalesDb::date(), true);
  EXPECT_FALSE(r.added);
  EXPECT_TRUE(r.clearField);
  EXPECT_EQ(d.lastText(), "该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
  EXPECT_EQ(RowCount("tzb_lsxssp"), 1);
}

TEST_F(SalesScan, NegativeStockIsAskedWhenAllowed) {
  Session().AllowZeroStockOut = "1";
  ExecSql("update tzb_kcsp set kc_sl=0 where g_sn='G2'");
  DialogScript d;
  d.answer(MsgResult::No);
  EXPECT_FALSE(ScanSalesBarcode("6902", kScanNo, "100001", SalesDb::date(), false).added);
  // The same scan again with the other answer; the single row at the end shows that the No added
  // nothing.
  d.answer(MsgResult::Yes);
  EXPECT_TRUE(ScanSalesBarcode("6902", kScanNo, "100001", SalesDb::date(), false).added);
  EXPECT_EQ(d.lastText(), "库存数量小于销售数量，销售后将产生负库存，继续销售吗?");
  EXPECT_EQ(RowCount("tzb_lsxssp"), 1);
}

TEST_F(SalesScan, ANumberAnotherOperatorUsesIsReplacedAndTheDraftFollows) {
  db.scan(kScanNo, "6901");
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, a_name) values (?, 'G2', 'bob')", {kScanNo});
  // Bob's line makes the number shared. The scan returns a new one, and amy's earlier line moves
  // there along with the new line, while bob's stays.
  const QString n = db.scan(kScanNo, "6902");
  EXPECT_NE(n, kScanNo);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='amy'", {n}), 2);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {kScanNo}), 1);
}

TEST_F(SalesScan, WithoutTheEntryRightNothingIsAdded) {
  // The role has its first position off and the others on, so the refusal can come from that one
  // right alone.
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '收银', '0111111111111111111111')");
  Session().CurRoleSn = "100002";
  DialogScript d;
  EXPECT_FALSE(ScanSalesBarcode("6901", kScanNo, "100001", SalesDb::date(), false).added);
  EXPECT_EQ(d.lastText(), "您没有权限进行商品销售！");
  EXPECT_EQ(RowCount("tzb_lsxssp"), 0);
}

}  // namespace
