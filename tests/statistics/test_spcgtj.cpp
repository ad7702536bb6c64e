// Goods purchase statistics over a seeded ledger: each list net of the purchase returns, the
// search conditions, the class summary ignoring them, and the price comparison.
#include "spcgfixture.h"
#include "statistics/spcgtjlogic.h"

#include <functional>
#include <map>

namespace {

// Runs the purchase lists against the fixture's ledger and checks their rows, totals and order. A
// test starts from the February filter, narrows it where needed, and hands it with a query object
// to one of the RunSpcg functions. The rows are then read by moving the query's cursor. A query
// object is reused for several runs, and each run replaces the rows of the one before.
TSpcgFilter SpcgFeb() {
  TSpcgFilter f;
  f.from = kSpcgFrom;
  f.to = kSpcgTo;
  return f;
}

// Leaves the cursor past the last row, so a caller that reads single fields afterwards has to call
// first() again.
QStringList SpcgColumn(TQuery& q, const QString& field) {
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.text(field);
  return out;
}

class SpcgLogic : public SpcgFixture {};

TEST_F(SpcgLogic, DetailAndGoodsAreNetOfReturnsAndKeepRemovedSuppliers) {
  TQuery q;
  RunSpcgDetail(q, SpcgFeb());
  // The order is by date, newest first, not by the whole number: the return CT2502070001 stands
  // between the 9th and the 4th, while a plain descending sort would put CT before CJ.
  EXPECT_EQ(SpcgColumn(q, "gl_djh"),
            (QStringList{"CJ2502280001", "CJ2502140001", "CJ2502130001", "CJ2502120001", "CJ2502100001", "CJ2502090001",
                         "CT2502070001", "CJ2502040001"}));
  RunSpcgGoods(q, SpcgFeb());
  EXPECT_EQ(SpcgColumn(q, "g_sn"), (QStringList{"00000000", "A", "B", "C", "D"}));
  struct Case {
    const char* g;
    double sl, je, taxje, zje;
    const char* ghsname;  // "" = not checked
  };
  // The total is the net amount plus tax: for A, 300 + 5.85 = 305.85. The pseudo goods 00000000
  // keep a positive quantity with a negative amount.
  const Case cases[] = {{"A", 60, 300, 5.85, 305.85, ""},
                        {"B", 10, 60, 0, 60, "旧供货商"},
                        {"C", 3, 9, 0, 9, "老供货商"},
                        {"00000000", 1, -5, 0, -5, "恒通五金"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    q.first();
    while (!q.eof() && q.text("g_sn") != c.g) q.next();
    // A missing goods item ends the test here, before fields are read with no current row.
    ASSERT_FALSE(q.eof());
    EXPECT_NEAR(q.num("sl"), c.sl, 1e-9);
    EXPECT_NEAR(q.num("je"), c.je, 1e-9);
    EXPECT_NEAR(q.num("taxje"), c.taxje, 1e-9);
    EXPECT_NEAR(q.num("zje"), c.zje, 1e-9);
    if (*c.ghsname) EXPECT_EQ(q.text("ghsname"), c.ghsname);
  }
}

TEST_F(SpcgLogic, SearchConditionsNarrowDetailAndGoods) {
  struct Case {
    const char* what;
    std::function<void(TSpcgFilter&)> set;
    QStringList djh;
  };
  // The blanks around " shg " must not stop the match. In the last case the "all" handler and
  // warehouse "-1" count as no condition, so the eight documents lose just the return.
  const Case cases[] = {
      {"returns", [](TSpcgFilter& f) { f.docKind = "退货单"; }, {"CT2502070001"}},
      {"supplier text", [](TSpcgFilter& f) { f.supplierText = " shg "; }, {"CJ2502100001"}},
      {"supplier name", [](TSpcgFilter& f) { f.supplierText = "老供货"; }, {"CJ2502280001", "CJ2502090001"}},
      // A picked supplier overrides the typed text.
      {"picked", [](TSpcgFilter& f) { f.supplierSn = "S2", f.supplierText = "shg"; }, {"CJ2502280001", "CJ2502090001"}},
      {"handler", [](TSpcgFilter& f) { f.handler = "李四"; }, {"CJ2502100001"}},
      {"warehouse", [](TSpcgFilter& f) { f.warehouse = kSpxsW2; }, {"CJ2502100001"}},
      {"goods text", [](TSpcgFilter& f) { f.key = "pdp"; }, {"CJ2502120001"}},
      {"class", [](TSpcgFilter& f) { f.classSn = "1002"; }, {"CJ2502280001", "CJ2502130001"}},
      {"receipts, all", [](TSpcgFilter& f) { f.docKind = "进货单"; f.handler = "所有业务员"; f.warehouse = "-1"; },
       {"CJ2502280001", "CJ2502140001", "CJ2502130001", "CJ2502120001", "CJ2502100001", "CJ2502090001",
        "CJ2502040001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh filter for each case keeps the conditions from piling up.
    TSpcgFilter f = SpcgFeb();
    c.set(f);
    TQuery d, g;
    RunSpcgDetail(d, f);
    EXPECT_EQ(SpcgColumn(d, "gl_djh"), c.djh);
    RunSpcgGoods(g, f);
    // Both lists must apply the same conditions, so the quantities of the detail rows add up to
    // those of the goods. Returns count as negative in both.
    double dsl = 0, gsl = 0;
    for (d.first(); !d.eof(); d.next()) dsl += d.num("gl_sl");
    for (g.first(); !g.eof(); g.next()) gsl += g.num("sl");
    EXPECT_NEAR(gsl, dsl, 1e-9);
  }
}

TEST_F(SpcgLogic, ClassesIgnoreGoodsTextAndSearchConditions) {
  TQuery q;
  TSpcgFilter f = SpcgFeb();
  // Taken together these would leave no row, since "pdp" matches a single receipt and the kind
  // asks for returns. Getting all the classes back shows that they are ignored.
  f.key = "pdp";
  f.docKind = "退货单";
  f.supplierSn = "S2";
  RunSpcgClasses(q, f);
  std::map<QString, std::pair<double, double>> got;
  for (q.first(); !q.eof(); q.next()) got[q.text("gcname")] = {q.num("sl"), q.num("zje")};
  ASSERT_EQ(got.size(), 4u);  // with the pseudo goods' class
  EXPECT_NEAR(got["螺丝类"].first, 60, 1e-9);
  EXPECT_NEAR(got["螺丝类"].second, 305.85, 1e-9);
  EXPECT_NEAR(got["五金"].second, 60, 1e-9);  // the removed supplier's receipt counts here too
  EXPECT_NEAR(got["食品"].first, 5, 1e-9);     // the blocked goods too
  // The class does narrow the summary, and it brings its sub-classes: 1001 also yields 螺丝类, which
  // is 100101. The conditions set above are still in the filter.
  f.classSn = "1001";
  RunSpcgClasses(q, f);
  EXPECT_EQ(SpcgColumn(q, "gcname"), (QStringList{"五金", "螺丝类"}));
}

TEST_F(SpcgLogic, PriceComparisonListsSuppliersCheapestFirstFromReceiptsOnly) {
  TQuery q;
  TSpcgFilter f = SpcgFeb();
  f.docKind = "退货单";  // the comparison knows no document kind
  RunSpcgPrices(q, f);
  QStringList rows;
  // QString::number drops trailing zeros, so a price of 5 reads "5" and 4.5 reads "4.5".
  for (q.first(); !q.eof(); q.next()) rows << q.text("g_sn") + "/" + q.text("ghs_sn") + "/" + QString::number(q.num("dj"));
  // Neither the blocked D nor the pseudo goods; A's return does not lower its price.
  EXPECT_EQ(rows, (QStringList{"A/S3/4.5", "A/S1/5", "A/S2/6", "B/S9/6", "C/S2/3"}));
  q.first();
  EXPECT_EQ(q.text("ghsname"), "三号供货商");
  EXPECT_EQ(q.text("gname"), "不锈钢螺丝 M4×20");
  // A cheaper receipt from S2 puts it first.
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, ghs_sn, ghs_name, ck_sn, gl_sl, gl_dj, "
          "gl_je, gl_zje) values ('cj','CJ2502200001','2025-02-20','A','x','S2','老供货商',?,1,4,4,4)",
          {kSpxsW1});
  // The new price of 4 beats the 4.5 of S3, where S2 stood last with 6 before.
  RunSpcgPrices(q, SpcgFeb());
  q.first();
  EXPECT_EQ(q.text("ghs_sn"), "S2");
  EXPECT_NEAR(q.num("dj"), 4, 1e-9);
  // Unlike the document kind, the supplier text does narrow the comparison.
  f = SpcgFeb();
  f.supplierText = "shg";
  RunSpcgPrices(q, f);
  EXPECT_EQ(SpcgColumn(q, "ghs_sn"), QStringList{"S3"});
}

}  // namespace
