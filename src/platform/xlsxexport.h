#pragma once
// Export of a data grid to an Excel workbook (.xlsx): what the grid shows, as it shows it:
// the visible columns in their order with their captions, the rows in the shown order
// (with group rows and subtotals when grouped) and the footer totals. Numbers are written
// as numbers with the column's display format, everything else as text.
#include <QString>

class TDataGrid;

// The save dialog's filter of every export: the workbooks written are .xlsx.
inline const QString kXlsxSaveFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");

// The file an export writes for a name as typed: ".xlsx" appended to a name without it, and a
// typed ".xls" replaced (the content is an .xlsx workbook whatever the name says).
QString XlsxFileName(const QString& path);

// The save dialog of an export; "" when cancelled, otherwise the name with its ".xlsx". When
// that name differs from the one typed and the file exists already, the operator is asked
// before it is replaced (the dialog only asked about the name as typed).
QString ChooseXlsxFile(const QString& caption = QStringLiteral("导出"));

// Writes the workbook into XlsxFileName(path) and returns that path. A file that cannot be
// written raises AppError.
QString ExportGridToXlsx(const TDataGrid& grid, const QString& path);

// The Excel number format for a float display format ("￥,0.00;-￥,0.00" gives
// "\"￥\"#,##0.00;-\"￥\"#,##0.00"); "" for "".
QString ExcelNumberFormat(const QString& displayFormat);
