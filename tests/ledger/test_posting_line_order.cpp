// The stock, goods and month figures that sales and processing orders write for the whole
// document at once come out as line by line: the same goods on two lines adds in the lines'
// order (fractional quantities whose sum depends on it), a stock row that did not exist is made
// once and costed at the average its ledger rows carry, and ledger rows keep the lines' order.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"

#include <gtest/gtest.h>

namespace {

class LineOrder : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().AllowZeroStockOut = QStringLiteral("1");
    db.addGoods("G1", "螺丝", 5);
    db.addGoods("G2", "垫片", 2);
    db.addGoods("P1", "支架", 0);
    db.addGoods("P2", "底座", 0);
    db.addCustomer("K1", "甲公司");
  }
  void TearDown() override { Session().AllowZeroStockOut = QString(); }
  static double stock(const char* col, const QString& g, const QString& w) {
    return Num(QStringLiteral("select coalesce(%1,0) from tzb_kcsp where g_sn=? and ck_sn=?").arg(QLatin1String(col)),
               {g, w});
  }
  static double goods(const char* col, const QString& g) {
    return Num(QStringLiteral("select coalesce(%1,0) from tzb_goods where g_sn=?").arg(QLatin1String(col)), {g});
  }
};

}  // namespace

// Summed first, 0.3 - (0.1 + 0.2) is -5.6e-17; line by line (0.3 - 0.1) - 0.2 is +2.8e-17.
TEST(LineOrderArithmetic, TheFixturesQuantitiesTellTheOrderApart) {
  volatile double a = 0.3, b = 0.1, c = 0.2;
  EXPECT_NE((a - b) - c, a - (b + c));
}

TEST_F(LineOrder, SaleOfTheSameGoodsOnTwoLinesAddsLineByLine) {
  db.openingStock("G1", "100001", "2025-01-01", 0.3, 5);
  const double sl0 = stock("kc_sl", "G1", "100001"), zsl0 = stock("kc_zsl", "G1", "100001");
  const double xssl0 = stock("kc_xssl", "G1", "100001"), kc0 = goods("g_kc", "G1"), pl0 = goods("g_xspl", "G1");
  DocHead h;
  h.no = "XS25011010001";
  h.date = "2025-01-10";
  h.partner = "K1";
  // G2 has no stock row in the warehouse: its two lines make one, at the average its ledger rows
  // carry (the goods' average), not at a line's entered cost.
  const qint64 id = db.saveSale(h, {{"G1", 0.1, 9, 1, 5}, {"G2", 0.25, 4, 1, 3}, {"G1", 0.2, 9, 1, 5},
                                    {"G2", 0.5, 4, 1, 7}});
  ApproveSalesDoc(id, "admin");

  EXPECT_EQ(stock("kc_sl", "G1", "100001"), (sl0 - 0.1) - 0.2);
  EXPECT_EQ(stock("kc_zsl", "G1", "100001"), (zsl0 - 0.1) - 0.2);
  EXPECT_EQ(stock("kc_xssl", "G1", "100001"), (xssl0 + 0.1) + 0.2);
  EXPECT_EQ(goods("g_kc", "G1"), (kc0 - 0.1) - 0.2);
  EXPECT_EQ(goods("g_xspl", "G1"), pl0 + 2);

  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn='G2' and ck_sn='100001'"), 1);
  EXPECT_EQ(stock("kc_sl", "G2", "100001"), -0.25 + -0.5);
  EXPECT_EQ(stock("kc_xssl", "G2", "100001"), 0.25 + 0.5);
  EXPECT_EQ(stock("kc_cbj", "G2", "100001"), 2);

  TQuery g;
  OpenQuery(g, "select g_sn, gl_sl from tzb_goodslist where gl_djh='XS25011010001' order by id");
  QStringList order;
  for (; !g.eof(); g.next()) order << g.text("g_sn") + "/" + QString::number(g.num("gl_sl"));
  EXPECT_EQ(order, QStringList({"G1/0.1", "G2/0.25", "G1/0.2", "G2/0.5"}));
}

TEST_F(LineOrder, ProcessingOrderMovesStockGoodsAndMonthRowsLineByLine) {
  const QString no = QStringLiteral("JG25031010001");
  const QString mat = QStringLiteral("100002");
  db.openingStock("G1", mat, "2025-01-01", 0.3, 5);
  EnsureMonthStockRows("2025-03");
  const double js0 = Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn=?", {mat});
  const double kc0 = goods("g_kc", "G1");
  // G1 on both products at different prices; G2 never stocked in the material warehouse.
  const struct {
    const char* product;
    const char* goods;
    double qty, price;
  } materials[] = {{"P1", "G1", 0.1, 1}, {"P1", "G2", 0.05, 3}, {"P2", "G1", 0.2, 2}, {"P2", "G2", 0.05, 7}};
  for (const char* p : {"P1", "P2"})
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, a_name) "
            "values (?,?,1,10,10,0,0,0,0,'admin')",
            {no, p});
  for (const auto& m : materials)
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, a_name) "
            "values (?,?,?,?,?,?,?,?,?,'admin')",
            {no, m.product, m.goods, m.qty, m.price, m.price * m.qty, m.qty, m.price * m.qty, mat});
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name) "
          "values (?,'100001','100002','2025-03-10',0,'100001','admin')",
          {no});
  const double cgpl0 = goods("g_cgpl", "G1"), scjj0 = goods("g_scjj", "G1");
  ApproveProcessingOrder(LastInsertId().toLongLong(), "admin");

  // The month row moves by what the walk leaves for the materials in the ledger (G1 taken down
  // to nothing is worth nothing, whatever the lines' prices), not by the lines' amounts.
  const auto ledger = [&](const char* col) {
    return Num(QStringLiteral("select coalesce(sum(l.%1),0) from tzb_goodslist l where l.ck_sn=? and l.id=(select x.id "
                              "from tzb_goodslist x where x.g_sn=l.g_sn and x.ck_sn=l.ck_sn order by x.gl_kdrq desc, "
                              "x.id desc limit 1)")
                   .arg(QLatin1String(col)),
               {mat});
  };
  EXPECT_NEAR(Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn=?", {mat}), js0 - 0.4, 1e-9);
  EXPECT_NEAR(Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn=?", {mat}), ledger("gl_kc"), 1e-9);
  EXPECT_NEAR(Num("select js_zje from tzb_kcjs where js_rq='2025-03' and ck_sn=?", {mat}), ledger("gl_kczje"), 1e-9);
  EXPECT_EQ(stock("kc_zsl", "G1", mat), (0.3 - 0.1) - 0.2);
  EXPECT_EQ(goods("g_kc", "G1"), (kc0 - 0.1) - 0.2);
  // A material leaving is no purchase: its count and last purchase price stay. The book
  // average is the running cost it left at (G1's average 5, whatever the lines captured); its
  // book stock is nothing but noise, so no book average of its own.
  EXPECT_EQ(goods("g_cgpl", "G1"), cgpl0);
  EXPECT_EQ(goods("g_scjj", "G1"), scjj0);
  EXPECT_EQ(goods("g_pjjj", "G1"), 5);
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn='G2' and ck_sn=?", {mat}), 1);
  EXPECT_EQ(stock("kc_sl", "G2", mat), -0.05 + -0.05);
  EXPECT_EQ(stock("kc_cbj", "G2", mat), 2);  // the average its rows carry, not a line's price
  EXPECT_EQ(Text("select group_concat(g_sn || ':' || gl_sl, ' ') from (select g_sn, gl_sl from tzb_goodslist "
                 "where gl_djh=? order by id)",
                 {no}),
            "P1:1 P2:1 G1:-0.1 G2:-0.05 G1:-0.2 G2:-0.05");
}
