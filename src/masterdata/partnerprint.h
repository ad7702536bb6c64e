#pragma once
// Printing of the master-data list windows (customers, suppliers, warehouses, staff): the
// list's template from the folder "report", the company variables, and the rows the grid
// shows as the data set "frxDBDataset1", in the preview.
#include <QString>

class QWidget;
class TDataGrid;
class TReport;

// Fills the report from the template and the grid's shown rows (every field, shown or not).
void PrepareListReport(TReport& report, const QString& templateName, const TDataGrid& grid);
// Prepares and shows the report.
void PrintListGrid(const QString& templateName, const TDataGrid& grid, QWidget* parent);
// The export command of the list windows: a save dialog, then the grid as an .xlsx workbook.
void ExportListGrid(const TDataGrid& grid);
