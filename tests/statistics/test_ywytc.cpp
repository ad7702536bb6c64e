// The salesman commissions: each rule against hand-computed figures, the gift switch, the
// category choice, the operator's own rows and a failed computation that keeps them.
#include "statistics/ywytclogic.h"
#include "ywyfixture.h"

#include <map>

namespace {

struct YwyTcRow {
  double kc, kczje, rksl, rkzje, cksl, ckzje, glkc, rate;
};

class YwyTc : public YwyFixture {
protected:
  void SetUp() override {
    resetSession();
    // 张三: by amount 5 %; 李四: by amount at rate 0; 王五: by profit 10 % above 5 a unit;
    // 赵六: by profit 10 % without minimum.
    ExecSql("insert into tzb_user (u_sn, u_name, u_xs, u_tcfs, u_tc, u_zdlr) values ('U1','张三',1,0,5,0),"
            "('U2','李四',1,0,0,0),('U3','王五',1,1,10,5),('U4','赵六',1,1,10,0)");
    ExecSql("insert into tzb_khxx (kh_sn, kh_name) values ('K1','华联超市')");
    addGoods("A", "不锈钢螺丝", "A");
    addGoods("P", "按件商品", "P");
    addGoods("Q", "按额商品", "Q");
    addGoods("R", "按利商品", "R");
    ExecSql("update tzb_goods set g_tclb=0, g_tc=0");
    ExecSql("update tzb_goods set g_tclb=1, g_tc=2 where g_sn='P'");
    ExecSql("update tzb_goods set g_tclb=2, g_tc=10 where g_sn='Q'");
    ExecSql("update tzb_goods set g_tclb=3, g_tc=20 where g_sn='R'");

    // 张三's sale of 100 (80 received) with a line of P, its return of 20 with P back, and a
    // later collection of 15; 李四 and an unknown key have payments too.
    addSale("XS1", "K1", kYwyW1, "2025-02-03 09:00:00", 100, 80, 0, "U1", 0);
    addReturn("XT1", "K1", kYwyW1, "2025-02-05 09:00:00", -20, -20, "U1", 0);
    addSale("XS2", "K1", kYwyW1, "2025-02-06 09:00:00", 50, 50, 0, "U2", 0);
    ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_zje, t_zp) values ('XS1','A',60,''),('XS1','P',40,''),"
            "('XS1','Q',0,'(赠品)')");
    ExecSql("insert into tzb_xsthsp (gl_djh, g_sn, th_zje) values ('XT1','P',10)");
    addPartner("XS1", "", "2025-02-03 09:00:00", 100, 80, "U1");
    addPartner("XT1", "", "2025-02-05 09:00:00", -20, -20, "U1");
    addPartner("SK1", "SK", "2025-02-10 09:00:00", 0, 15, "U1");
    addPartner("XS2", "", "2025-02-06 09:00:00", 50, 50, "U2");
    addPartner("SK2", "SK", "2025-02-10 09:00:00", 0, 99, "UX");
    addPartner("SK3", "SK", "2025-03-01 00:00:00", 0, 99, "U1");  // after the period

    // Ledger rows: flag, number, date, goods, partner, handler, warehouse, qty, price, tax, cost, discount.
    addLedger({"xs", "L1", "2025-02-07 10:00:00", "A", "K1", "王五", kYwyW1, 2, 20, 0, 10, 0.9});  // earns 6
    addLedger({"xs", "L2", "2025-02-07 10:00:00", "A", "K1", "王五", kYwyW1, 1, 14, 0, 10});       // 4 <= 5: out
    addLedger({"xs", "L10", "2025-02-07 10:00:00", "A", "K1", "王五", kYwyW1, 1, 10.31, 0, 5.31});  // 5.00 <= 5: out
    addLedger({"xs", "L3", "2025-02-07 10:00:00", "A", "K1", "赵六", kYwyW1, 1, 8, 0, 10});        // below cost: -2
    addLedger({"xs", "L4", "2025-02-07 10:00:00", "A", "K1", "赵六", kYwyW1, 1, 20, 0, 10});       // 10
    addLedger({"xs", "G1", "2025-02-07 10:00:00", "A", "K1", "赵六", kYwyW1, 1, 0, 0, 10});        // gift: -10
    addLedger({"xs", "L5", "2025-02-08 10:00:00", "P", "K1", "张三", kYwyW1, 3, 10, 0, 5});
    addLedger({"xt", "L6", "2025-02-08 11:00:00", "P", "K1", "张三", kYwyW1, -1, 10, 0, 5});
    addLedger({"xs", "G2", "2025-02-08 10:00:00", "P", "K1", "张三", kYwyW1, 1, 0, 0, 5});   // gift piece
    addLedger({"xs", "L7", "2025-02-08 10:00:00", "Q", "K1", "张三", kYwyW1, 1, 50, 0, 20});
    addLedger({"xs", "G3", "2025-02-08 10:00:00", "Q", "K1", "张三", kYwyW1, 1, 10, 0, 20});  // gift with amount
    addLedger({"xs", "L8", "2025-02-08 10:00:00", "R", "K1", "张三", kYwyW1, 1, 30, 0, 10});  // profit 20
    addLedger({"xs", "G4", "2025-02-08 10:00:00", "R", "K1", "张三", kYwyW1, 1, 0, 0, 10});   // gift: -10
    addLedger({"xs", "L9", "2025-02-08 10:00:00", "P", "K1", "无名氏", kYwyW1, 5, 10, 0, 5});  // nobody's
    ExecSql("update tzb_goodslist set g_name=g_name||'(赠品)' where gl_djh like 'G%'");
  }
  static void addPartner(const QString& djh, const QString& kind, const QString& date, double due, double paid,
                         const QString& u) {
    ExecSql("insert into tzb_ysyfk (gl_djh, k_type, k_djlx, k_rq, k_yfje, k_sfje, k_ghskh, u_sn) "
            "values (?,'kh',?,?,?,?,'K1',?)",
            {djh, kind, date, due, paid, u});
  }
  static TYwyTcInput feb() {
    TYwyTcInput in;
    in.from = kYwyFrom;
    in.to = kYwyTo;
    return in;
  }
  // The operator's rows by "salesman/kind".
  static std::map<QString, YwyTcRow> rows() {
    TQuery q;
    OpenYwyTcSummary(q);
    std::map<QString, YwyTcRow> out;
    auto v = [&](const QVariantList& r, const char* f) { return r.value(q.columnIndex(QLatin1String(f))).toDouble(); };
    for (const QVariantList& r : q.rows())
      out[r.value(q.columnIndex("hz_txt1")).toString() + "/" + r.value(q.columnIndex("hz_flag")).toString()] =
          YwyTcRow{v(r, "hz_kc"),   v(r, "hz_kczje"), v(r, "hz_rksl"), v(r, "hz_rkzje"),
                   v(r, "hz_cksl"), v(r, "hz_ckzje"), v(r, "hz_glkc"), v(r, "hz_glkczje")};
    return out;
  }
  static void expectRow(const std::map<QString, YwyTcRow>& got, const QString& key, const YwyTcRow& e) {
    SCOPED_TRACE(key.toStdString());
    ASSERT_TRUE(got.count(key));
    const YwyTcRow& g = got.at(key);
    EXPECT_NEAR(g.kc, e.kc, 1e-6);
    EXPECT_NEAR(g.kczje, e.kczje, 1e-6);
    EXPECT_NEAR(g.rksl, e.rksl, 1e-6);
    EXPECT_NEAR(g.rkzje, e.rkzje, 1e-6);
    EXPECT_NEAR(g.cksl, e.cksl, 1e-6);
    EXPECT_NEAR(g.ckzje, e.ckzje, 1e-6);
    EXPECT_NEAR(g.glkc, e.glkc, 1e-6);
    EXPECT_NEAR(g.rate, e.rate, 1e-6);
  }
};

TEST_F(YwyTc, EveryRuleWithGiftsCounted) {
  ComputeYwyTc(feb());
  const auto got = rows();
  // Amount: due 100-20+0, received 80-20+15, P's 40 out and its 10 back.
  expectRow(got, "张三/1001", {50, 45, 0, 0, 0, 2.25, 0, 5});
  // Received 5 less than due.
  expectRow(got, "张三/1002", {0, -5, 0, 0, 0, -0.25, 0, 5});
  // Profit above 5 a unit on the discounted price: (18-10-5)×2; the line of unit profit 4 is out.
  expectRow(got, "王五/2001", {0, 0, 16, 6, 0, 0.6, 5, 10});
  // Without minimum the line below cost and the gift lower the base: -2 + 10 - 10.
  expectRow(got, "赵六/2001", {0, 0, -2, -2, 0, -0.2, 0, 10});
  expectRow(got, "张三/3001", {0, 0, 0, 0, 3, 6, 0, 0});          // 3 - 1 + 1 gift, 2 a piece
  expectRow(got, "张三/4001", {60, 60, 0, 0, 0, 6, 0, 0});        // 50 + the gift's 10, at 10 %
  expectRow(got, "张三/5001", {0, 0, 10, 10, 0, 2, 0, 0});        // 20 - 10 at 20 %
  // A rate of 0 pays nothing under the salesman's rule; unknown keys and names pay nobody.
  EXPECT_EQ(got.count("李四/1001") + got.count("李四/1002"), 0u);
  EXPECT_EQ(got.size(), 7u);
}

// One walk over the ledger serves the salesman's profit and the goods rules: a salesman paid by
// profit who sells goods with their own rule gets a row of each, each from its own rows.
TEST_F(YwyTc, ProfitSalesmanSellingGoodsWithTheirOwnRuleGetsARowOfEach) {
  addLedger({"xs", "L11", "2025-02-09 10:00:00", "R", "K1", "赵六", kYwyW1, 2, 30, 0, 10});  // profit 40
  addLedger({"xs", "L12", "2025-02-09 10:00:00", "P", "K1", "王五", kYwyW1, 4, 10, 0, 5});   // 4 pieces
  for (bool noGifts : {false, true}) {
    SCOPED_TRACE(noGifts ? "without gifts" : "with gifts");
    TYwyTcInput in = feb();
    in.noGifts = noGifts;
    ComputeYwyTc(in);
    const auto got = rows();
    expectRow(got, "赵六/2001", noGifts ? YwyTcRow{0, 0, 8, 8, 0, 0.8, 0, 10} : YwyTcRow{0, 0, -2, -2, 0, -0.2, 0, 10});
    expectRow(got, "赵六/5001", {0, 0, 40, 40, 0, 8, 0, 0});
    expectRow(got, "王五/2001", {0, 0, 16, 6, 0, 0.6, 5, 10});
    expectRow(got, "王五/3001", {0, 0, 0, 0, 4, 8, 0, 0});
    expectRow(got, "张三/5001", noGifts ? YwyTcRow{0, 0, 20, 20, 0, 4, 0, 0} : YwyTcRow{0, 0, 10, 10, 0, 2, 0, 0});
  }
}

TEST_F(YwyTc, GiftsLeaveProfitPieceAndGoodsProfitButNotAmount) {
  TYwyTcInput in = feb();
  in.noGifts = true;
  ComputeYwyTc(in);
  const auto got = rows();
  expectRow(got, "赵六/2001", {0, 0, 8, 8, 0, 0.8, 0, 10});
  expectRow(got, "张三/3001", {0, 0, 0, 0, 2, 4, 0, 0});
  expectRow(got, "张三/4001", {60, 60, 0, 0, 0, 6, 0, 0});
  expectRow(got, "张三/5001", {0, 0, 20, 20, 0, 4, 0, 0});
}

TEST_F(YwyTc, PaidInFullDropsTheShortfallAndCategoriesComputeOnlyTheirPart) {
  ExecSql("update tzb_ysyfk set k_sfje=k_yfje where gl_djh in ('XS1','SK1')");
  ComputeYwyTc(feb());
  auto got = rows();
  EXPECT_EQ(got.count("张三/1002"), 0u);
  EXPECT_EQ(got.count("张三/1001"), 1u);

  const std::vector<std::pair<YwyTcCategory, QStringList>> cases{
      {YwyTcCategory::SalesmanAmount, {"张三/1001"}},
      {YwyTcCategory::SalesmanProfit, {"王五/2001", "赵六/2001"}},
      {YwyTcCategory::GoodsPiece, {"张三/3001"}},
      {YwyTcCategory::GoodsAmount, {"张三/4001"}},
      {YwyTcCategory::GoodsProfit, {"张三/5001"}},
  };
  for (const auto& [category, keys] : cases) {
    SCOPED_TRACE(int(category));
    TYwyTcInput in = feb();
    in.category = category;
    ComputeYwyTc(in);
    QStringList have;
    for (const auto& [k, r] : rows()) have << k;
    have.sort();
    EXPECT_EQ(have, keys);
  }
  // One salesman only; an empty range gives nothing.
  TYwyTcInput in = feb();
  in.salesmanSn = "U3";
  ComputeYwyTc(in);
  EXPECT_EQ(rows().size(), 1u);
  in = feb();
  in.from = in.to = QDate(2024, 1, 1);
  ComputeYwyTc(in);
  EXPECT_TRUE(rows().empty());
}

TEST_F(YwyTc, WarehouseRestrictionLeavesOtherWarehousesOut) {
  ExecSql("update tzb_lsxsd set ck_sn=? where gl_djh='XS1'", {kYwyW2});
  ExecSql("update tzb_goodslist set ck_sn=? where gl_djh='L1'", {kYwyW2});
  ExecSql("update tzb_ckxx set ck_asn='' where ck_sn=?", {kYwyW2});
  TYwyTcInput in = feb();
  in.restrict = true;
  ComputeYwyTc(in);
  const auto got = rows();
  // The sale's payment and its P line are out; the return and the collection stay.
  expectRow(got, "张三/1001", {-20 + 0 + 10, -20 + 15 + 10, 0, 0, 0, 0.25, 0, 5});
  EXPECT_EQ(got.count("王五/2001"), 0u);
}

TEST_F(YwyTc, OperatorsKeepTheirOwnRowsAndAFailureKeepsThePreviousOnes) {
  ComputeYwyTc(feb());
  const auto admin = rows();
  Session().CurOperatorName = "小王";
  TYwyTcInput in = feb();
  in.category = YwyTcCategory::GoodsAmount;
  ComputeYwyTc(in);
  EXPECT_EQ(rows().size(), 1u);
  Session().CurOperatorName = "admin";
  EXPECT_EQ(rows().size(), admin.size());

  // A computation that fails half way leaves the rows of the one before.
  ExecSql("alter table tzb_xsthsp rename to tzb_xsthsp_gone");
  EXPECT_ANY_THROW(ComputeYwyTc(feb()));
  ExecSql("alter table tzb_xsthsp_gone rename to tzb_xsthsp");
  EXPECT_EQ(rows().size(), admin.size());
  EXPECT_EQ(RowCount("tzb_tzbhz", "a_name=?", {"小王"}), 1);
}

TEST_F(YwyTc, DailyMailComputesTheDayWithEveryCategory) {
  TQuery q;
  RunYwyTcDay(q, QDate(2025, 2, 8));
  QStringList kinds;
  for (const QVariantList& r : q.rows()) kinds << r.value(q.columnIndex("hz_flag")).toString();
  EXPECT_EQ(kinds, QStringList({"3001", "4001", "5001"}));  // 张三's goods of the 8th, gifts counted
  for (const TYwyTcColumn& c : YwyTcSummaryColumns()) EXPECT_GE(q.columnIndex(QLatin1String(c.field)), 0) << c.field;
}

}  // namespace

namespace {

TEST_F(YwyTc, DetailRowsCarryEachContributionAndAddUpToTheSummary) {
  TQuery d;
  RunYwyTcDetail(d, feb());
  auto col = [&](int r, const char* f) { return d.rows().at(r).value(d.columnIndex(QLatin1String(f))); };
  std::map<QString, double> byKind;
  int minimumExample = -1, shortfall = -1;
  for (int r = 0; r < d.rows().size(); ++r) {
    byKind[col(r, "u_name").toString() + "/" + col(r, "dsort").toString()] += col(r, "tcje").toDouble();
    if (col(r, "gl_djh").toString() == "L1") minimumExample = r;
    if (col(r, "dsort").toString() == "1002") shortfall = r;
  }
  ASSERT_GE(minimumExample, 0);
  EXPECT_EQ(col(minimumExample, "tcfs").toString(), "业务员按利润提成");
  EXPECT_NEAR(col(minimumExample, "gl_lr").toDouble(), 6, 1e-9);
  EXPECT_NEAR(col(minimumExample, "tcje").toDouble(), 0.6, 1e-9);
  EXPECT_NEAR(col(minimumExample, "u_zdlr").toDouble(), 5, 1e-9);
  ASSERT_GE(shortfall, 0);
  EXPECT_NEAR(col(shortfall, "gl_zje").toDouble(), -5, 1e-9);  // due 80, received 75
  EXPECT_EQ(col(shortfall, "gl_kdrq").toString(), "2025-02-01");
  EXPECT_EQ(col(0, "u_sn").toString(), "U1");

  // The ledger-row kinds add up to the summary's commissions.
  ComputeYwyTc(feb());
  TQuery s;
  OpenYwyTcSummary(s);
  for (const QVariantList& r : s.rows()) {
    const QString kind = r.value(s.columnIndex("hz_flag")).toString();
    if (kind == "1001" || kind == "1002") continue;  // payments and lines, not ledger rows
    const QString key = r.value(s.columnIndex("hz_txt1")).toString() + "/" + kind;
    EXPECT_NEAR(byKind[key], r.value(s.columnIndex("hz_ckzje")).toDouble(), 1e-9) << key.toStdString();
  }
  // A single category gives only its rows.
  TYwyTcInput in = feb();
  in.category = YwyTcCategory::GoodsPiece;
  RunYwyTcDetail(d, in);
  ASSERT_FALSE(d.rows().empty());
  for (int r = 0; r < d.rows().size(); ++r) EXPECT_EQ(col(r, "dsort").toString(), "3001");
}

}  // namespace

namespace {

TEST_F(YwyTc, TillRulesPayOnTheUndiscountedPriceAndCountDiscountAndGiftRowsOnce) {
  addLedger({"xs", "D1", "2025-02-07 10:00:00", "00000000", "K1", "王五", kYwyW1, 1, -5, 0, 0});
  TYwyTcInput in = feb();
  in.rules = YwyTcRules::Till;
  in.noGifts = true;  // the till has no gift switch
  ComputeYwyTc(in);
  auto got = rows();
  // (20-10-5)×2 undiscounted, plus the discount row's own -5 although its unit margin is below 5.
  expectRow(got, "王五/2001", {0, 0, 11, 5, 0, 0.5, 5, 10});
  // Without a minimum the gift row counts once: -2 + 10 - 10.
  expectRow(got, "赵六/2001", {0, 0, -2, -2, 0, -0.2, 0, 10});
  expectRow(got, "张三/3001", {0, 0, 0, 0, 3, 6, 0, 0});
  expectRow(got, "张三/1001", {50, 45, 0, 0, 0, 2.25, 0, 5});
  // The salesman statistics leave the discount row under the threshold out.
  ComputeYwyTc(feb());
  got = rows();
  expectRow(got, "王五/2001", {0, 0, 16, 6, 0, 0.6, 5, 10});
}

}  // namespace
