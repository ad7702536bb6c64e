// The single-item analysis: the table of one goods item for a fixed today (approved documents in
// base units, shares of all goods and of the class, cost from the first stock row, profit and
// margin), an item without sales today or stock, the rights on its figures, and the chart points.
#include "spxsfixture.h"
#include "statistics/spxstjfxlogic.h"

namespace {

class SpxsSingleItem : public SpxsFixture {
protected:
  void SetUp() override {
    SpxsFixture::SetUp();
    addGoods("D", "自攻螺丝", "100101", "ZGLS", "");
    sale("XS1", "2025-06-15 10:00:00", 1, {{"A", 12, 120}, {"D", 4, 40}});  // A: one box of twelve
    sale("XS2", "2025-06-03 09:00:00", 1, {{"A", 6, 60}, {"B", 10, 50}});
    sale("XS3", "2025-02-01 09:00:00", 1, {{"A", 2, 20}, {"C", 8, 80}});
    sale("XS4", "2025-06-15 11:00:00", 0, {{"A", 100, 1000}});  // pending
    sale("XS5", "2024-12-31 23:00:00", 1, {{"A", 50, 500}});    // last year
    ret("XT1", "2025-06-15 12:00:00", 1, {{"A", 3, 30}});
    ret("XT2", "2025-06-15 12:00:00", 0, {{"A", 1, 10}});       // pending
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_cbj) values ('A',?,4),('A',?,9)", {kSpxsW1, kSpxsW2});
  }
  struct Line {
    const char* g;
    double zsl, zje;
  };
  static void sale(const char* djh, const char* date, int status, std::initializer_list<Line> lines) {
    ExecSql("insert into tzb_lsxsd (gl_djh, ls_xsrq, ls_status) values (?,?,?)", {djh, date, status});
    for (const Line& l : lines)
      ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_zsl, ls_zje) values (?,?,?,?)", {djh, l.g, l.zsl, l.zje});
  }
  static void ret(const char* djh, const char* date, int status, std::initializer_list<Line> lines) {
    ExecSql("insert into tzb_xsthd (gl_djh, th_xsrq, th_status) values (?,?,?)", {djh, date, status});
    for (const Line& l : lines)
      ExecSql("insert into tzb_xsthsp (gl_djh, g_sn, th_zsl, th_zje) values (?,?,?,?)", {djh, l.g, l.zsl, l.zje});
  }
};

TEST_F(SpxsSingleItem, TableGivesYearMonthAndDayOfTheItem) {
  const auto items = SpxsSingleItemTable("A", QDate(2025, 6, 15));
  struct Row {
    int no;
    const char* note;
    double year, month, day;
  };
  const Row expected[] = {
      {5, "销售数量", 17, 15, 9},
      {6, "销售金额(元)", 170, 150, 90},
      {7, "销售量占全部商品的百分比(%)", 43.59, 51.72, 69.23},
      {8, "销售额占全部商品的百分比(%)", 50, 62.5, 69.23},
      {9, "销售量占本类商品的百分比(%)", 80.95, 78.95, 69.23},
      {10, "销售额占本类商品的百分比(%)", 80.95, 78.95, 69.23},
      {11, "销售毛利(元)", 102, 90, 54},
      {12, "销售毛利率(%)", 60, 60, 60},
      {13, "销售成本(元)", 68, 60, 36},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].no);
    EXPECT_EQ(items[i].no, expected[i].no);
    EXPECT_EQ(items[i].note, QString::fromUtf8(expected[i].note));
    EXPECT_NEAR(items[i].year, expected[i].year, 1e-9);
    EXPECT_NEAR(items[i].month, expected[i].month, 1e-9);
    EXPECT_NEAR(items[i].day, expected[i].day, 1e-9);
  }
}

// A class with a large share of the goods is summed beside all goods, a small one through the
// lines' goods index: the figures agree, and a line whose code differs only in letter case
// counts in the class either way.
TEST_F(SpxsSingleItem, TableIsTheSameForALargeAndASmallClass) {
  sale("XS6", "2025-06-15 13:00:00", 1, {{"d", 2, 30}});
  const auto large = SpxsSingleItemTable("A", QDate(2025, 6, 15));  // A and D: 2 of 5 goods
  for (int i = 0; i < 12; ++i) addGoods(QString("F%1").arg(i), "填充", "1002", "TC", "");
  const auto small = SpxsSingleItemTable("A", QDate(2025, 6, 15));  // 2 of 17
  ASSERT_EQ(large.size(), small.size());
  for (size_t i = 0; i < large.size(); ++i) {
    SCOPED_TRACE(large[i].no);
    EXPECT_NEAR(small[i].year, large[i].year, 1e-9);
    EXPECT_NEAR(small[i].month, large[i].month, 1e-9);
    EXPECT_NEAR(small[i].day, large[i].day, 1e-9);
  }
  EXPECT_NEAR(small[4].day, 60, 1e-9);  // A 9 of the class's 9 + 4 + 2
  EXPECT_NEAR(small[5].day, 56.25, 1e-9);  // 90 of 90 + 40 + 30
}

TEST_F(SpxsSingleItem, ItemWithoutSalesTodayOrStockGivesZeroSharesAndNoCost) {
  const auto items = SpxsSingleItemTable("C", QDate(2025, 6, 15));
  for (const auto& it : items) EXPECT_EQ(it.day, 0) << it.no;  // division by 0 gives 0
  EXPECT_NEAR(items[0].year, 8, 1e-9);
  EXPECT_NEAR(items[6].year, 80, 1e-9);  // profit equals the amount without a stock row
  EXPECT_NEAR(items[8].year, 0, 1e-9);
  EXPECT_NEAR(items[4].year, 100, 1e-9);  // alone in its class
}

TEST_F(SpxsSingleItem, RightsDecideWhichFiguresShow) {
  Session().CanSeeCostPrice = false;
  EXPECT_TRUE(SpxsFxFigureAllowed(SpxsFxFigure::Quantity));
  EXPECT_TRUE(SpxsFxFigureAllowed(SpxsFxFigure::Amount));
  EXPECT_FALSE(SpxsFxFigureAllowed(SpxsFxFigure::Cost));
  EXPECT_FALSE(SpxsFxFigureAllowed(SpxsFxFigure::Profit));
  const auto items = SpxsSingleItemTable("A", QDate(2025, 6, 15));
  EXPECT_EQ(items[6].figure, SpxsFxFigure::Profit);
  EXPECT_EQ(items[8].figure, SpxsFxFigure::Cost);
  EXPECT_EQ(items[1].figure, SpxsFxFigure::Amount);
}

TEST_F(SpxsSingleItem, ChartPointsComeFromThePostedLedgerRows) {
  using P = std::vector<std::pair<QString, double>>;
  EXPECT_EQ(SpxsDayPoints("A", QDate(2025, 2, 1), QDate(2025, 2, 28)),
            (P{{"2025-02-03 09:15:00", 10}, {"2025-02-05 10:00:00", -2}, {"2025-02-06 11:00:00", -1}}));
  EXPECT_EQ(SpxsMonthPoints("A", "2025-01", "2025-03"), (P{{"2025-01", 5}, {"2025-02", 7}, {"2025-03", 7}}));
  EXPECT_EQ(SpxsMonthPoints("A", "2025-02", "2025-02"), (P{{"2025-02", 7}}));
  EXPECT_TRUE(SpxsDayPoints("B", QDate(2025, 3, 1), QDate(2025, 3, 31)).empty());
}

}  // namespace
