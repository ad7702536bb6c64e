/*
 * Turns a menu number into a pair of dates for the search windows. Labels and ranges live in
 * separate functions tied together only by position, so a change in one list has to be matched in
 * the other. The builders stack: the range menu wraps the plain one, and both button helpers wrap
 * the range menu. A click ends in two date fields being set and then the search being called.
 */
#include "forms/datemenu.h"

#include <QAbstractButton>
#include <QMenu>
#include <QToolButton>

#include "platform/widgets.h"

QStringList QueryDateMenuItems() {
  return {QStringLiteral("今天(&T)"),   QStringLiteral("昨天(&U)"), QStringLiteral("前天(&V)"),
          QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QStringLiteral("本月(&Y)"),
          QStringLiteral("上月(&Z)"),   QStringLiteral("所有时间(&A)")};
}

QPair<QDate, QDate> QueryDateMenuRange(int item, const QDate& today) {
  // Both month starts are derived from this day, and addMonths crosses the year, so in January the
  // previous month is December. For 2024-03-15, item 4 gives 2024-02-01 to 2024-03-15 and item 6
  // gives 2024-02-01 to 2024-02-29.
  const QDate monthStart(today.year(), today.month(), 1);
  const QDate prevMonthStart = monthStart.addMonths(-1);
  switch (item) {
    case 0: return {today, today};
    case 1: return {today.addDays(-1), today.addDays(-1)};
    case 2: return {today.addDays(-2), today.addDays(-2)};
    case 3: return {today.addDays(-7), today};
    case 4: return {prevMonthStart, today};
    case 5: return {monthStart, today};
    case 6: return {prevMonthStart, monthStart.addDays(-1)};
    // Item 7 and any number outside the list land here; fixed wide bounds stand for all time.
    default: return {QDate(2000, 1, 1), QDate(9999, 12, 31)};
  }
}

QStringList QueryDateMenuItemsWithMonths() {
  QStringList items = QueryDateMenuItems();
  items.insert(items.size() - 1, QStringLiteral("最近6个月(&6)"));
  items.insert(items.size() - 1, QStringLiteral("最近12个月(&1)"));
  return items;
}

// plain is 7, so item 7 is six months and item 8 twelve: from 2024-03-15 they start at 2023-09-01
// and 2023-03-01. Item 9 is passed on as 7, which is all time in the shorter table.
QPair<QDate, QDate> QueryDateMenuRangeWithMonths(int item, const QDate& today) {
  const int plain = int(QueryDateMenuItems().size()) - 1;  // the items before "所有时间"
  if (item < plain) return QueryDateMenuRange(item, today);
  const QDate monthStart(today.year(), today.month(), 1);
  if (item == plain) return {monthStart.addMonths(-6), today};
  if (item == plain + 1) return {monthStart.addMonths(-12), today};
  return QueryDateMenuRange(plain, today);
}

QMenu* BuildDateMenu(QWidget* parent, const std::function<void(int item)>& pick, const QStringList& items) {
  auto* menu = new QMenu(parent);
  for (int i = 0; i < items.size(); ++i) menu->addAction(items.at(i), parent, [pick, i] { pick(i); });
  return menu;
}

QMenu* BuildDateRangeMenu(QWidget* parent, TDateEdit* from, TDateEdit* to, std::function<void()> search,
                          TDateMenuRange rangeOf, const QStringList& items) {
  if (!rangeOf) rangeOf = QueryDateMenuRange;
  return BuildDateMenu(
      parent,
      [from, to, search, rangeOf](int item) {
        // The day is read at each click, so a menu built before midnight still counts from the
        // current date.
        const QPair<QDate, QDate> r = rangeOf(item, QDate::currentDate());
        from->setDate(r.first);
        to->setDate(r.second);
        if (search) search();
      },
      items);
}

QMenu* AttachDateMenu(QAbstractButton* button, TDateEdit* from, TDateEdit* to, std::function<void()> search) {
  QMenu* menu = BuildDateRangeMenu(button, from, to, std::move(search));
  QObject::connect(button, &QAbstractButton::clicked, menu,
                   [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
  return menu;
}

QToolButton* MakeDateMenuButton(QWidget* parent, TDateEdit* from, TDateEdit* to, std::function<void()> search,
                                TDateMenuRange rangeOf) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("▼"));
  button->setToolTip(QStringLiteral("快速选择查询日期"));
  button->setPopupMode(QToolButton::InstantPopup);
  // The labels stay the eight standard ones, so rangeOf has to answer for items 0 to 7.
  button->setMenu(BuildDateRangeMenu(button, from, to, std::move(search), std::move(rangeOf)));
  return button;
}
