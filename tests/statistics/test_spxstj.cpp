// Goods sales statistics over a seeded ledger: each page's sums net of returns and exchanges,
// the margin without amount, every filter of the first tab, the pseudo goods, the bound
// operator and the daily mail's statements.
#include "spxsfixture.h"
#include "statistics/spxstjlogic.h"

#include <map>

namespace {

TSpxsFilter SpxsFeb() {
  TSpxsFilter f;
  f.from = kSpxsFrom;
  f.to = kSpxsTo;
  return f;
}

struct SpxsSums {
  double sl, je, taxje, zcb, zje, lr, lrl;
};

void ExpectSums(const TQuery& q, const SpxsSums& e, const QString& what) {
  SCOPED_TRACE(what.toStdString());
  EXPECT_NEAR(q.num("sl"), e.sl, 1e-9);
  EXPECT_NEAR(q.num("je"), e.je, 1e-9);
  EXPECT_NEAR(q.num("taxje"), e.taxje, 1e-9);
  EXPECT_NEAR(q.num("zcb"), e.zcb, 1e-9);
  EXPECT_NEAR(q.num("zje"), e.zje, 1e-9);
  EXPECT_NEAR(q.num("lr"), e.lr, 1e-9);
  EXPECT_NEAR(q.num("lrl"), e.lrl, 1e-9);
}

// Rows of a result keyed by one field.
std::map<QString, int> SpxsIndex(TQuery& q, const QString& key) {
  std::map<QString, int> at;
  for (q.first(); !q.eof(); q.next()) at[q.text(key)] = q.recNo();
  return at;
}

class SpxsLogic : public SpxsFixture {};

TEST_F(SpxsLogic, GoodsSummaryIsNetOfReturnsAndExchangesWithTheRecordedSupplier) {
  TQuery q;
  RunSpxsGoods(q, SpxsFeb());
  auto at = SpxsIndex(q, "g_sn");
  ASSERT_EQ(at.size(), 4u);
  struct Case {
    const char* g;
    const char* gname;
    const char* ghsname;
    SpxsSums sums;
  };
  // A: sale 10, the return of a January sale -2, taken back in an exchange -1.
  // C: a gift line without amount (margin 0 on the line) and a taxed sale.
  // The pseudo goods: profit equal to its (negative) amount.
  const Case cases[] = {
      {"00000000", "优惠商品", "普通供货商", {1, -5, 0, 0, -5, -5, 100}},
      {"A", "不锈钢螺丝 M4×20", "恒通五金", {7, 70, 10.4, 42, 80.4, 28, 40}},
      {"B", "平垫片 8mm", "", {4, 38, 0, 20, 38, 18, 47.37}},
      {"C", "压缩饼干", "", {6, 40, 5.2, 27, 45.2, 13, 32.5}},
  };
  for (const Case& c : cases) {
    q.setRecNo(at.at(c.g));
    EXPECT_EQ(q.text("gname"), QString::fromUtf8(c.gname));
    EXPECT_EQ(q.text("ghsname"), QString::fromUtf8(c.ghsname));
    ExpectSums(q, c.sums, c.g);
  }
  q.first();
  EXPECT_EQ(q.text("g_sn"), "00000000");  // ordered by code
}

TEST_F(SpxsLogic, ClassSummaryKeepsEachGoodsInItsOwnClass) {
  TQuery q;
  TSpxsFilter f = SpxsFeb();
  RunSpxsClasses(q, f);
  QStringList order;
  for (q.first(); !q.eof(); q.next()) order << q.text("gc_sn");
  ASSERT_EQ(order.size(), 4);  // the pseudo goods' class too
  order.removeAll(QueryScalar("select gc_sn from tzb_goods where g_sn='00000000'"));
  EXPECT_EQ(order, (QStringList{"1001", "100101", "1002"}));
  auto at = SpxsIndex(q, "gc_sn");
  q.setRecNo(at.at("100101"));
  EXPECT_EQ(q.text("gcname"), "螺丝类");
  ExpectSums(q, {7, 70, 10.4, 42, 80.4, 28, 40}, "100101");
  q.setRecNo(at.at("1001"));
  EXPECT_EQ(q.text("gcname"), "五金");
  ExpectSums(q, {4, 38, 0, 20, 38, 18, 47.37}, "1001");
  // A parent class as filter lists its sub-class as a row of its own.
  f.classSn = "1001";
  RunSpxsClasses(q, f);
  order.clear();
  for (q.first(); !q.eof(); q.next()) order << q.text("gcname");
  EXPECT_EQ(order, (QStringList{"五金", "螺丝类"}));
}

TEST_F(SpxsLogic, DetailListsThePeriodNewestFirstWithEachRowsMargin) {
  TQuery q;
  RunSpxsDetail(q, SpxsFeb());
  ASSERT_EQ(q.recordCount(), 8);
  q.first();
  EXPECT_EQ(q.text("gl_djh"), "XS2502280001");  // 23:50 on the last day counts
  EXPECT_EQ(q.text("g_sccs"), "厂家");
  double sl = 0, zje = 0, lr = 0;
  bool gift = false;
  for (q.first(); !q.eof(); q.next()) {
    sl += q.num("gl_sl");
    zje += q.num("gl_zje");
    lr += q.num("gl_lr");
    if (q.text("g_sn") == "C" && q.num("gl_je") == 0) {
      gift = true;
      EXPECT_EQ(q.num("lrl"), 0);  // profit -3 over no amount
    }
    if (q.text("gl_djh") == "XT2502050001") EXPECT_NEAR(q.num("lrl"), 40, 1e-9);
  }
  EXPECT_TRUE(gift);
  EXPECT_NEAR(sl, 18, 1e-9);
  EXPECT_NEAR(zje, 158.6, 1e-9);
  EXPECT_NEAR(lr, 54, 1e-9);
}

// Rows of one moment follow the row key, newest first; the maker comes from the first goods row
// of the code whatever the letter case of the code on the ledger row, and stays empty or NULL
// as that goods row has it.
TEST_F(SpxsLogic, DetailBreaksTiesByRowKeyAndTakesTheMakerOfTheCodesFirstGoodsRow) {
  // A code held by two goods rows is found only in an older database, without the code index.
  ExecSql("drop index ux_goods_gsn");
  ExecSql("insert into tzb_goods (g_sn, g_name, gc_sn, g_sccs) values ('a', '同号后录', '1002', '后录厂家')");
  ExecSql("update tzb_goods set g_sccs='' where g_sn='B'");
  ExecSql("update tzb_goods set g_sccs=null where g_sn='C'");
  ExecSql("update tzb_goodslist set g_sn='b' where gl_djh='XS2502100002'");
  const QVariant pseudo = QueryValue("select g_sccs from tzb_goods where g_sn='00000000' order by id limit 1");
  struct Want {
    const char* djh;
    const char* goods;
    QVariant maker;
  };
  const QVariant none;
  const std::vector<Want> want{{"XS2502280001", "C", none},
                               {"XS2502110001", "00000000", pseudo},
                               {"XS2502110001", "C", none},
                               {"XS2502100002", "b", QString("")},
                               {"XH2502060001", "A", QString("厂家")},
                               {"XH2502060001", "B", QString("")},
                               {"XT2502050001", "A", QString("厂家")},
                               {"XS2502030001", "A", QString("厂家")}};
  TQuery q;
  RunSpxsDetail(q, SpxsFeb());
  ASSERT_EQ(q.recordCount(), int(want.size()));
  qint64 lastId = 0;
  QString lastDate;
  for (q.first(); !q.eof(); q.next()) {
    const Want& w = want[size_t(q.recNo())];
    SCOPED_TRACE(q.recNo());
    EXPECT_EQ(q.text("gl_djh"), w.djh);
    EXPECT_EQ(q.text("g_sn"), w.goods);
    EXPECT_EQ(q.field("g_sccs").isNull(), w.maker.isNull());
    EXPECT_EQ(q.text("g_sccs"), w.maker.toString());
    if (q.text("gl_kdrq") == lastDate) EXPECT_LT(q.field("id").toLongLong(), lastId);
    lastDate = q.text("gl_kdrq");
    lastId = q.field("id").toLongLong();
  }
}

// Every filter narrows all three pages alike: the detail's row count, and the goods and class
// summaries' totals equal the detail's.
TEST_F(SpxsLogic, FiltersNarrowEveryPageAlike) {
  struct Case {
    const char* what;
    std::function<void(TSpxsFilter&)> set;
    QStringList djh;  // detail rows, newest first
    double sl;
  };
  const Case cases[] = {
      {"退货单", [](TSpxsFilter& f) { f.docKind = "退货单"; }, {"XT2502050001"}, -2},
      {"销售单", [](TSpxsFilter& f) { f.docKind = "销售单"; },
       {"XS2502280001", "XS2502110001", "XS2502110001", "XS2502100002", "XH2502060001", "XH2502060001", "XS2502030001"}, 20},
      {"所有单据", [](TSpxsFilter& f) { f.docKind = "所有单据"; f.handler = "所有员工"; }, {}, 18},
      {"handler", [](TSpxsFilter& f) { f.handler = "李四"; }, {"XH2502060001", "XH2502060001"}, 2},
      {"customer", [](TSpxsFilter& f) { f.customerSn = "K2"; }, {"XS2502280001", "XH2502060001", "XH2502060001"}, 6},
      {"warehouse", [](TSpxsFilter& f) { f.warehouse = kSpxsW2; }, {"XH2502060001", "XH2502060001"}, 2},
      {"class", [](TSpxsFilter& f) { f.classSn = "100101"; }, {"XH2502060001", "XT2502050001", "XS2502030001"}, 7},
      {"pinyin", [](TSpxsFilter& f) { f.key = " pdp "; }, {"XS2502100002", "XH2502060001"}, 4},
      {"name", [](TSpxsFilter& f) { f.key = "M4×20"; }, {"XH2502060001", "XT2502050001", "XS2502030001"}, 7},
      {"one day", [](TSpxsFilter& f) { f.from = f.to = QDate(2025, 2, 28); }, {"XS2502280001"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSpxsFilter f = SpxsFeb();
    c.set(f);
    TQuery d, g, k;
    RunSpxsDetail(d, f);
    if (!c.djh.isEmpty()) {
      QStringList got;
      for (d.first(); !d.eof(); d.next()) got << d.text("gl_djh");
      EXPECT_EQ(got, c.djh);
    }
    RunSpxsGoods(g, f);
    RunSpxsClasses(k, f);
    double dsl = 0, gsl = 0, ksl = 0, dlr = 0, glr = 0, klr = 0;
    for (d.first(); !d.eof(); d.next()) dsl += d.num("gl_sl"), dlr += d.num("gl_lr");
    for (g.first(); !g.eof(); g.next()) gsl += g.num("sl"), glr += g.num("lr");
    for (k.first(); !k.eof(); k.next()) ksl += k.num("sl"), klr += k.num("lr");
    EXPECT_NEAR(dsl, c.sl, 1e-9);
    EXPECT_NEAR(gsl, c.sl, 1e-9);
    EXPECT_NEAR(ksl, c.sl, 1e-9);
    EXPECT_NEAR(glr, dlr, 1e-9);
    EXPECT_NEAR(klr, dlr, 1e-9);
  }
}

TEST_F(SpxsLogic, SearchTextIsBoundAndNormalised) {
  TSpxsFilter f = SpxsFeb();
  f.key = "%";  // a plain character, not a wildcard
  TQuery q;
  RunSpxsDetail(q, f);
  EXPECT_TRUE(q.isEmpty());
  f.key = "' or 1=1 --";
  RunSpxsGoods(q, f);
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(SpxsLogic, BoundOperatorSeesOnlyHisWarehouses) {
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";
  s.CurRoleSn = "100002";
  s.CurOperatorSn = "100005";
  ExecSql("update tzb_ckxx set ck_asn='100001,100005,' where ck_sn=?", {kSpxsW2});
  TQuery q;
  RunSpxsGoods(q, SpxsFeb());
  auto at = SpxsIndex(q, "g_sn");
  ASSERT_EQ(at.size(), 2u);
  q.setRecNo(at.at("B"));
  EXPECT_NEAR(q.num("sl"), 3, 1e-9);
  TSpxsFilter f = SpxsFeb();
  f.warehouse = kSpxsW1;  // someone else's
  RunSpxsClasses(q, f);
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(SpxsLogic, MailStatementsGiveOneDayWithTheListedColumns) {
  TQuery g, k;
  RunSpxsDayGoods(g, QDate(2025, 2, 6));
  auto at = SpxsIndex(g, "g_sn");
  ASSERT_EQ(at.size(), 2u);
  g.setRecNo(at.at("A"));
  ExpectSums(g, {-1, -10, 0, -6, -10, -4, 40}, "A");
  g.setRecNo(at.at("B"));
  ExpectSums(g, {3, 30, 0, 15, 30, 15, 50}, "B");
  RunSpxsDayClasses(k, QDate(2025, 2, 6));
  EXPECT_EQ(k.recordCount(), 2);
  // Every listed column is a field of its statement.
  for (const TSpxsColumn& c : SpxsGoodsColumns()) EXPECT_TRUE(g.hasField(c.field)) << c.field;
  for (const TSpxsColumn& c : SpxsClassColumns()) EXPECT_TRUE(k.hasField(c.field)) << c.field;
  RunSpxsDayGoods(g, QDate(2025, 2, 7));
  EXPECT_TRUE(g.isEmpty());
}

}  // namespace
