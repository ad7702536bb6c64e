// The business analysis: every panel figure and its text for all warehouses and for one, the
// cost right, the daily and monthly tables.
#include "statistics/yyfxlogic.h"
#include "yyfxfixture.h"

// The expected numbers are sums over the fixture's rows. Purchases come to 24 + 3 + 1 = 28 pieces
// and 240, and the return of 1 piece for 8 leaves cgzsl 27 and cgzje 232. The margin is profit
// over net sales, so it can't be added up across warehouses: 19 / 45 gives 42.22, 17 / 40 gives
// 42.5 and 2 / 5 gives 40.
TEST_F(YyfxFixture, PanelFiguresForAllWarehousesAndForEach) {
  // One row holds a figure's key and its value for all warehouses, for 100001 and for 100002. The
  // supplier and customer figures repeat one number three times, because the seeded payments carry
  // no warehouse.
  struct Case {
    const char* figure;
    double all, w1, w2;
  } const cases[] = {
      {"cgds", 2, 1, 1},     {"cgsl", 28, 27, 1},   {"cgje", 240, 230, 10}, {"cgthds", 1, 1, 0}, {"cgthsl", 1, 1, 0},
      {"cgthje", 8, 8, 0},   {"cgzsl", 27, 26, 1},  {"cgzje", 232, 222, 10}, {"xsds", 2, 1, 1},  {"xssl", 3, 2, 1},
      {"xsje", 65, 40, 25},  {"xsthds", 1, 0, 1},   {"xsthsl", 1, 0, 1},   {"xsthje", 20, 0, 20}, {"xszsl", 2, 2, 0},
      {"xszje", 45, 40, 5},  {"djzs", 1, 1, 0},     {"dczl", 4, 4, 0},     {"drzl", 4, 4, 0},   {"bsds", 1, 0, 1},
      {"bssl", 2, 0, 2},     {"bsje", 6, 0, 6},     {"byds", 1, 1, 0},     {"bysl", 1, 1, 0},   {"byje", 3, 3, 0},
      {"kczl", 14, 10, 4},   {"kczj", 60, 50, 10},  {"ghsds", 1, 1, 1},    {"yfghs", 100, 100, 100},
      {"sfghs", 80, 80, 80}, {"khds", 1, 1, 1},     {"yskh", 60, 60, 60},  {"sskh", 60, 60, 60},
      {"xscb", 26, 23, 3},   {"xslr", 19, 17, 2},   {"xsmll", 42.22, 42.5, 40},
  };
  // "-1" selects all warehouses; otherwise the argument is a warehouse number.
  const TYyfxPanel all = ComputeYyfxPanel(kYyfxFrom, kYyfxTo, QStringLiteral("-1"));
  const TYyfxPanel w1 = ComputeYyfxPanel(kYyfxFrom, kYyfxTo, QStringLiteral("100001"));
  const TYyfxPanel w2 = ComputeYyfxPanel(kYyfxFrom, kYyfxTo, QStringLiteral("100002"));
  // Ties the panel to the list of names: a figure added to one and not to the other fails here.
  EXPECT_EQ(all.size(), YyfxFigureNames().size());
  for (const Case& c : cases) {
    const QString f = QLatin1String(c.figure);
    // The tolerance is far below a cent, so the margin has to arrive already rounded to 42.22.
    EXPECT_NEAR(all.value(f), c.all, 1e-9) << c.figure;
    EXPECT_NEAR(w1.value(f), c.w1, 1e-9) << c.figure;
    EXPECT_NEAR(w2.value(f), c.w2, 1e-9) << c.figure;
  }
}

// The form of the text depends on the figure: counts are bare, some amounts drop their zero
// decimals ("240元") while others keep two ("100.00元"), and the net amounts have no unit.
TEST_F(YyfxFixture, PanelTextsAndTheCostRight) {
  const QMap<QString, QString> t = YyfxPanelTexts(ComputeYyfxPanel(kYyfxFrom, kYyfxTo, QStringLiteral("-1")), true);
  const QMap<QString, QString> expected{{"cgds", "2"},       {"cgsl", "28"},       {"cgje", "240元"},   {"cgzje", "232.00"},
                                        {"xszje", "45.00"},  {"kczj", "60元"},     {"yfghs", "100.00元"},
                                        {"sskh", "60.00元"}, {"xsmll", "42.22%"},  {"xslr", "19元"},    {"dczl", "4"}};
  for (auto it = expected.begin(); it != expected.end(); ++it) EXPECT_EQ(t.value(it.key()), it.value()) << it.key().toStdString();
  const QMap<QString, QString> hidden = YyfxPanelTexts(ComputeYyfxPanel(kYyfxFrom, kYyfxTo, QStringLiteral("-1")), false);
  // QMap::value gives an empty string for an absent key too, so a cost figure may be either blank
  // or left out.
  for (const QString& f : YyfxCostFigures()) EXPECT_EQ(hidden.value(f), QString()) << f.toStdString();
  EXPECT_EQ(hidden.value(QStringLiteral("xsje")), QStringLiteral("65元"));
  EXPECT_EQ(hidden.value(QStringLiteral("cgsl")), QStringLiteral("28"));

  // A period without business: zeros in every form.
  const QMap<QString, QString> none = YyfxPanelTexts(ComputeYyfxPanel(QDate(2020, 1, 1), QDate(2020, 1, 2), "-1"), true);
  EXPECT_EQ(none.value(QStringLiteral("cgds")), QStringLiteral("0"));
  EXPECT_EQ(none.value(QStringLiteral("cgje")), QStringLiteral("0元"));
  EXPECT_EQ(none.value(QStringLiteral("cgzje")), QStringLiteral("0.00"));
  // With no sales the divisor is 0, and the margin must still read as zero.
  EXPECT_EQ(none.value(QStringLiteral("xsmll")), QStringLiteral("0%"));
}

TEST_F(YyfxFixture, StockValueRoundsToTheTotalsDecimals) {
  ExecSql("update tzb_kcsp set kc_cbj=0.25 where g_sn='G2'");  // 10 + 50 -> 51; halves go up
  // G1 is now worth 1 * 0.5 = 0.5 and G2 4 * 0.25 = 1.
  ExecSql("update tzb_kcsp set kc_sl=1, kc_cbj=0.5 where g_sn='G1'");
  Session().TotalsDecimals = QStringLiteral("0");
  EXPECT_DOUBLE_EQ(ComputeYyfxPanel(kYyfxFrom, kYyfxTo, "-1").value("kczj"), 2);  // 0.5 + 1 = 1.5 -> 2
  // The session outlives this test body, so the fixture's setting is put back.
  Session().TotalsDecimals = QStringLiteral("2");
}

// The rows come from the ledger, grouped by day without the time. The January row lies outside the
// period and adds no day.
TEST_F(YyfxFixture, DailyTableListsReturnDaysAndZeroMargins) {
  TQuery q;
  RunYyfxDays(q, kYyfxFrom, kYyfxTo);
  QStringList days;
  for (q.first(); !q.eof(); q.next()) days << q.text(QStringLiteral("gl_kdrq"));
  EXPECT_EQ(days, (QStringList{"2025-03-05", "2025-03-07", "2025-03-10", "2025-03-12", "2025-03-20", "2025-03-31"}));
  // Record numbers start at 0, so 3 is the fourth day, 12 March. Profit and amount are both
  // negative there, and -8 / -20 gives a margin of 40.
  q.setRecNo(3);  // returns only
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xssl")), -1);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xsje")), -20);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xscb")), -12);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("lrl")), 40);
  // 20 March, the gift: a cost of 3 with no amount gives a loss of 3, and the margin is 0 instead
  // of a division by zero.
  q.setRecNo(4);  // amount 0
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("lrl")), 0);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xslr")), -3);
  // 5 March has a purchase only, so its sales columns read as 0.
  q.setRecNo(0);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("cgsl")), 24);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xssl")), 0);
}

// The months are taken from tzb_kcjs and the ledger is summed onto them. March adds up both
// warehouses: 20 + 5 = 25 pieces and 100 + 12.5 = 112.5; its purchases are 24 - 1 = 23.
TEST_F(YyfxFixture, MonthlyTableOnlyListsMonthsWithStockRows) {
  EXPECT_EQ(YyfxMonth(2025, 3), QStringLiteral("2025-03"));
  TQuery q;
  RunYyfxMonths(q, YyfxMonth(2025, 1), YyfxMonth(2025, 3));
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.text(QStringLiteral("js_rq")), QStringLiteral("2025-03"));  // latest first
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("sl")), 25);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("zje")), 112.5);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("cgsl")), 23);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xsje")), 45);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xslr")), 19);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("lrl")), 42.22);
  // February is stored as 150.004 and comes out rounded; it has no ledger rows, so its sales are
  // 0.
  q.next();
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("zje")), 150);
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xssl")), 0);
  // Once January has a stock row the month appears, and with it the sale of 50 that was in the
  // ledger all along.
  ExecSql("insert into tzb_kcjs (js_rq, js_sl, js_zje, ck_sn) values ('2025-01',1,1,'100001')");
  RunYyfxMonths(q, YyfxMonth(2025, 1), YyfxMonth(2025, 3));
  ASSERT_EQ(q.recordCount(), 3);
  q.last();
  EXPECT_EQ(q.text(QStringLiteral("js_rq")), QStringLiteral("2025-01"));
  EXPECT_DOUBLE_EQ(q.num(QStringLiteral("xsje")), 50);
}
