#pragma once
// Printing and export of a list as it is shown (reminders, couriers, account ledgers, the sales
// lists): a template of the folder "report" filled with the company data, the caller's
// variables and the rows a grid shows (the data set "frxDBDataset1"), previewed; and the grid
// saved as a workbook.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class QLineEdit;
class QWidget;
class TDataGrid;
class TReport;

using TReportVars = QList<QPair<QString, QString>>;

// Loads the template and fills it; the company variables comName, comTele, comLxr, comNote
// and comAddress come from the session.
void PrepareGridReport(TReport& report, const QString& templateName, const TDataGrid& grid, const TReportVars& vars);
// Nothing when the grid has no rows; otherwise prepares the report and shows its preview.
void PreviewGridReport(const QString& templateName, const TDataGrid& grid, const TReportVars& vars, QWidget* parent);
// The rows the grid shows, in its order, one value per field of the grid.
std::vector<QVariantList> ShownGridRows(const TDataGrid& grid);
// The same with rows made by the caller (a statement that adds rows to the shown ones).
void PrepareRowsReport(TReport& report, const QString& templateName, const QStringList& fields,
                       std::vector<QVariantList> rows, const TReportVars& vars);
void PreviewRowsReport(const QString& templateName, const QStringList& fields, std::vector<QVariantList> rows,
                       const TReportVars& vars, QWidget* parent);
// Nothing when the grid has no rows; otherwise asks for a file and writes the workbook.
void ExportShownGrid(const TDataGrid& grid);
// The pickers' search: shows only the rows where any of the fields contains the text,
// ignoring letter case.
void FilterGridByText(TDataGrid* grid, const QStringList& fields, const QString& text);
// The search boxes of the list windows drop the characters ! " % & ' , = ? @ [ \ ] ^ as
// they are typed.
void DropOddCharacters(QLineEdit* box);
