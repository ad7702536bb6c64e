// The date menu of the query windows: the range each item sets, counted from today.
#include "document/docquery.h"

#include <gtest/gtest.h>

namespace {

// Pins the date menu of the query windows against fixed days, so the results don't depend on the
// clock. An item number and a day go into the range function, which returns the first and the last
// day, both inclusive; QueryRangeParams turns such a pair into two query parameters. The month
// variant inserts two items before the last one, so an item number only has meaning with the range
// function of its own menu.
TEST(QueryDateMenu, EveryItemSetsItsRange) {
  const QDate today(2025, 3, 1);  // the first of a month after a short February
  const struct {
    int item;
    QDate from, to;
  } cases[] = {
      {0, today, today},
      {1, QDate(2025, 2, 28), QDate(2025, 2, 28)},
      {2, QDate(2025, 2, 27), QDate(2025, 2, 27)},
      {3, QDate(2025, 2, 22), today},
      {4, QDate(2025, 2, 1), today},
      {5, QDate(2025, 3, 1), today},
      {6, QDate(2025, 2, 1), QDate(2025, 2, 28)},
      {7, QDate(2000, 1, 1), QDate(9999, 12, 31)},
  };
  ASSERT_EQ(QueryDateMenuItems().size(), 8);
  for (const auto& c : cases) {
    const auto r = QueryDateMenuRange(c.item, today);
    EXPECT_EQ(r.first, c.from) << QueryDateMenuItems().at(c.item).toStdString();
    EXPECT_EQ(r.second, c.to) << QueryDateMenuItems().at(c.item).toStdString();
  }
  // January: the previous month is last year's December.
  EXPECT_EQ(QueryDateMenuRange(6, QDate(2025, 1, 15)).first, QDate(2024, 12, 1));
  EXPECT_EQ(QueryDateMenuRange(6, QDate(2025, 1, 15)).second, QDate(2024, 12, 31));
}

TEST(QueryDateMenu, MonthItemsStartOnTheFirstOfTheMonthBack) {
  const QStringList items = QueryDateMenuItemsWithMonths();
  ASSERT_EQ(items.size(), 10);
  // The month items take positions 7 and 8, so the item for the whole time moves from 7 to 9.
  EXPECT_EQ(items.mid(7), (QStringList{QStringLiteral("最近6个月(&6)"), QStringLiteral("最近12个月(&1)"),
                                       QStringLiteral("所有时间(&A)")}));
  const QDate today(2026, 3, 15);
  const struct {
    int item;
    QDate from, to;
  } cases[] = {
      {4, QDate(2026, 2, 1), today},
      {7, QDate(2025, 9, 1), today},
      {8, QDate(2025, 3, 1), today},
      {9, QDate(2000, 1, 1), QDate(9999, 12, 31)},
  };
  for (const auto& c : cases) {
    const auto r = QueryDateMenuRangeWithMonths(c.item, today);
    EXPECT_EQ(r.first, c.from) << items.at(c.item).toStdString();
    EXPECT_EQ(r.second, c.to) << items.at(c.item).toStdString();
  }
}

TEST(QueryDateMenu, RangeEndsWithTheLastSecondOfTheDay) {
  // The end carries 23:59:59 so that a time on the last day still falls inside the range; the
  // start is a bare date.
  EXPECT_EQ(QueryRangeParams(QDate(2025, 1, 1), QDate(9999, 12, 31)),
            QVariantList({QStringLiteral("2025-01-01"), QStringLiteral("9999-12-31 23:59:59")}));
}

}  // namespace
