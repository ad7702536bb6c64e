#pragma once
// Small widget pieces the list pages of the document windows share: the date menu beside a
// date range, and the export of the list on display.
#include <QDate>
#include <QPair>
#include <QString>
#include <functional>

class QToolButton;
class QWidget;
class TDataGrid;
class TDateEdit;

// The range an item of the date menu sets, counted from today.
using TDateMenuRange = std::function<QPair<QDate, QDate>(int item, const QDate& today)>;

// A button opening the date menu (QueryDateMenuItems); each item sets the two dates and runs
// the search. rangeOf replaces the shared ranges for a page whose presets differ.
QToolButton* MakeDateMenuButton(QWidget* parent, TDateEdit* from, TDateEdit* to, std::function<void()> search,
                                TDateMenuRange rangeOf = {});

// "导出" of a list: nothing for an empty list; otherwise the save dialog and the list as shown
// written to the workbook chosen. Failures are shown. Returns the file written ("" when none).
QString ExportShownList(const TDataGrid* grid);
