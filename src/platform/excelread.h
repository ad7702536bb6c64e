#pragma once
// Read-only access to Excel workbooks (.xls through freexl, .xlsx through QuaZip).
// Every cell is read as text; the workbook file is never modified. A missing file,
// a missing sheet or a damaged workbook raises AppError with a clear message.
#include <QString>
#include <QStringList>
#include <vector>

struct ExcelSheet {
  QStringList columns;             // the first row: the column names
  std::vector<QStringList> rows;   // the following rows, each as long as columns
};

QStringList ExcelSheetNames(const QString& path);
ExcelSheet ReadExcelSheet(const QString& path, const QString& sheetName);
