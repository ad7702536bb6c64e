// The statistics kit without widgets: ratios, the warehouse list with the binding rule, the
// period's bound end, and the column rights.
#include "document/docquery.h"
#include "statistics/statfilter.h"
#include "tzbfixture.h"

namespace {

TEST(StatRatio, ZeroDivisorAndRoundingHalfAwayFromZero) {
  const struct {
    double part, whole;
    bool percent;
    double expected;
  } cases[] = {
      {1, 0, false, 0},      {5, 0, true, 0},       {1, 3, false, 0.33},     {2, 3, false, 0.67},
      {1, 8, false, 0.13},   {-1, 8, false, -0.13}, {1, 3, true, 33.33},     {1, 8, true, 12.5},
      {0.125, 1, false, 0.13}, {-0.125, 1, false, -0.13}, {1.005, 1, false, 1.01}, {-5, 2, true, -250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.part << "/" << c.whole << (c.percent ? " %" : ""));
    EXPECT_DOUBLE_EQ(StatRatio(c.part, c.whole, c.percent), c.expected);
  }
}

class StatKit : public TzbFixture {};

TEST_F(StatKit, WarehouseListFollowsTheBindingRule) {
  // Builds the list anew on each call, so every check sees the session and table as they stand at
  // that moment.
  auto names = [] {
    QStringList out;
    for (const TStatWarehouse& w : StatWarehouseList()) out << w.key + "=" + w.name;
    return out;
  };
  EXPECT_EQ(names(), (QStringList{"-1=所有仓库", "100001=主仓库", "100002=配料仓库"}));
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";  // the administrators' role still sees all
  EXPECT_EQ(names().size(), 3);
  s.CurRoleSn = "100002";
  s.CurOperatorSn = "100005";
  // With the rule in force and no warehouse naming the operator, just the entry for all warehouses
  // is left; the list does not become empty.
  EXPECT_EQ(names(), QStringList{"-1=所有仓库"});
  // The operators of a warehouse are kept in one text, each serial followed by a comma.
  ExecSql("update tzb_ckxx set ck_asn='100001,100005,' where ck_sn=?", {kW2});
  EXPECT_EQ(names(), (QStringList{"-1=所有仓库", "100002=配料仓库"}));
  // A serial that is only part of another one does not count.
  s.CurOperatorSn = "10000";
  // 10000 is the beginning of both 100001 and 100005, so a plain text search would wrongly find
  // the warehouse.
  EXPECT_EQ(names(), QStringList{"-1=所有仓库"});
  EXPECT_TRUE(OperatorBoundToWarehouses());
  s.BindOperatorToWarehouse = "0";
  EXPECT_FALSE(OperatorBoundToWarehouses());
}

TEST_F(StatKit, ConditionsBindEveryValue) {
  TStatWhere w;
  AddPeriodCond(w, "l.gl_kdrq", QDate(2025, 2, 1), QDate(2025, 2, 28));
  // The key -1 and the empty class and search text mean no restriction. They add no value, which
  // is why the list below still holds just the two dates.
  AddWarehouseCond(w, "l.ck_sn", "-1");
  AddClassCond(w, "g.gc_sn", "");
  AddKeyCond(w, {"g.g_name"}, "", false);
  // The end date is extended to the last second of its day, so that documents of the 28th with a
  // time are included.
  EXPECT_EQ(w.params, (QVariantList{"2025-02-01", "2025-02-28 23:59:59"}));
  AddKeyCond(w, {"g.g_name"}, "x' or 1=1 --", false);
  // The search text travels as a bound value and never becomes part of the statement.
  EXPECT_FALSE(w.sql.contains("1=1"));
  EXPECT_EQ(w.params.size(), 3);
  // Column names cannot be bound and have to go into the SQL text, so one that is not a plain
  // column name is refused with an exception.
  EXPECT_THROW(AddKeyCond(w, {"g.g_name; drop table x"}, "k", true), std::exception);
}

TEST_F(StatKit, LedgerRowsOfShortAndLongPeriodsAlike) {
  // The seeded rows would disturb the counts below.
  ExecSql("delete from tzb_goodslist");
  ExecSql("insert into tzb_goodslist (gl_flag, gl_kdrq, g_sn) values ('xs','2025-02-10','A'), "
          "('ct','2025-02-28 23:59:30','A'), ('xs','2024-01-01','A'), ('jh','2025-02-11','A')");
  const struct {
    QStringList flags;
    QDate from, to;
    int rows;
    bool scan;  // read in one pass over the table
  } cases[] = {
      {{"xs", "ct"}, QDate(2025, 2, 1), QDate(2025, 2, 28), 2, false},
      {{"xs"}, QDate(2025, 2, 1), QDate(2025, 2, 28), 1, false},
      {{"xs"}, QDate(2024, 1, 1), QDate(2025, 12, 31), 2, true},
      {{"xs", "ct", "jh"}, QDate(2000, 1, 1), QDate(9999, 12, 31), 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags.join(",").toStdString() + " " + c.to.toString().toStdString());
    TStatWhere w;
    AddLedgerRowsCond(w, "l", c.flags, c.from, c.to);
    // The plus before the column marks the one-pass form. It may change how the rows are read but
    // not which ones are found, hence the count on the next line.
    EXPECT_EQ(w.sql.contains("+l.gl_flag"), c.scan);
    // The condition begins with its own "and", so it needs a where clause in front, and the alias
    // l has to match the one passed in.
    EXPECT_EQ(QueryScalar("select count(*) from tzb_goodslist l where 1=1" + w.sql, w.params).toInt(), c.rows);
  }
}

// A tax column needs the tax switch and the right to its own price; both prices need both rights.
// An empty switch counts as off, just like "0".
TEST_F(StatKit, ColumnViewsFollowTheRights) {
  TSessionState& s = Session();
  const struct {
    bool cost, sale;
    const char* tax;
    bool always, salePrice, costPrice, both, saleTax, costTax;
  } cases[] = {
      {true, true, "1", true, true, true, true, true, true},
      {true, false, "1", true, false, true, false, false, true},
      {false, true, "1", true, true, false, false, true, false},
      {true, true, "0", true, true, true, true, false, false},
      {true, true, "", true, true, true, true, false, false},
  };
  for (const auto& c : cases) {
    s.CanSeeCostPrice = c.cost;
    s.CanSeeSalePrice = c.sale;
    s.TaxInclusiveEnabled = c.tax;
    SCOPED_TRACE(testing::Message() << c.cost << c.sale << c.tax);
    EXPECT_EQ(ColumnViewAllowed(ColumnView::Always), c.always);
    EXPECT_EQ(ColumnViewAllowed(ColumnView::SalePrice), c.salePrice);
    EXPECT_EQ(ColumnViewAllowed(ColumnView::CostPrice), c.costPrice);
    EXPECT_EQ(ColumnViewAllowed(ColumnView::BothPrices), c.both);
    EXPECT_EQ(ColumnViewAllowed(ColumnView::SaleTax), c.saleTax);
    EXPECT_EQ(ColumnViewAllowed(ColumnView::CostTax), c.costTax);
  }
}

}  // namespace
