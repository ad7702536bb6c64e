#pragma once
// Small widget pieces the list pages of the document windows share: the date menu beside a
// date range, and the export of the list on display.
#include <QDate>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <vector>
#include <functional>

#include "forms/datemenu.h"

class QToolButton;
class QWidget;
class TDataGrid;
class TDateEdit;


// Every row of the list's data, each with the values of all its fields in the grid's field
// order: what a list's print template is fed.
std::vector<QVariantList> ListRowsForPrint(const TDataGrid* grid);

// "导出" of a list: nothing for an empty list; otherwise the save dialog and the list as shown
// written to the workbook chosen. Failures are shown. Returns the file written ("" when none).
QString ExportShownList(const TDataGrid* grid);
