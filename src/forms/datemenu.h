#pragma once
// The date menu of every search window: a small button beside the two date fields whose menu
// holds the preset periods; each item sets both dates (or hands its number to the window) and
// runs the search. One table of periods serves every window.
#include <QDate>
#include <QPair>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QMenu;
class QToolButton;
class QWidget;
class TDateEdit;

// The items of the date menu, in order, with the range each sets counted from today:
// "今天(&T)", "昨天(&U)", "前天(&V)", "最近七天(&W)", "最近一月(&X)", "本月(&Y)", "上月(&Z)",
// "所有时间(&A)".
QStringList QueryDateMenuItems();
QPair<QDate, QDate> QueryDateMenuRange(int item, const QDate& today);
// The same menu with "最近6个月(&6)" and "最近12个月(&1)" before "所有时间(&A)": the first day
// of the month six (twelve) months back to today.
QStringList QueryDateMenuItemsWithMonths();
QPair<QDate, QDate> QueryDateMenuRangeWithMonths(int item, const QDate& today);

// The range an item of the date menu sets, counted from today.
using TDateMenuRange = std::function<QPair<QDate, QDate>(int item, const QDate& today)>;

// A menu of the given items; choosing one calls pick with its number.
QMenu* BuildDateMenu(QWidget* parent, const std::function<void(int item)>& pick,
                     const QStringList& items = QueryDateMenuItems());
// A menu whose items set the two dates (through rangeOf, the shared ranges when empty) and
// then run the search (when given).
QMenu* BuildDateRangeMenu(QWidget* parent, TDateEdit* from, TDateEdit* to, std::function<void()> search,
                          TDateMenuRange rangeOf = {}, const QStringList& items = QueryDateMenuItems());
// Gives the button such a menu, popping up below it; returns the menu.
QMenu* AttachDateMenu(QAbstractButton* button, TDateEdit* from, TDateEdit* to, std::function<void()> search);
// A "▼" tool button opening such a menu.
QToolButton* MakeDateMenuButton(QWidget* parent, TDateEdit* from, TDateEdit* to, std::function<void()> search,
                                TDateMenuRange rangeOf = {});
