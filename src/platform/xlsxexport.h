#pragma once
// Export of a data grid to an Excel workbook (.xlsx): what the grid shows, as it shows it:
// the band row of a banded grid (each band merged over its columns), the visible columns in
// their order with their captions, the rows in the shown order
// (with group rows and subtotals when grouped) and the footer totals. Numbers are written
// as numbers with the column's display format, everything else as text.
#include <QString>

class TDataGrid;

// Writes the workbook and returns the path written. A path ending in ".xls" is written as
// ".xlsx" (workbooks are always written in the newer format). A file that cannot be
// written raises AppError.
QString ExportGridToXlsx(const TDataGrid& grid, const QString& path);

// The Excel number format for a float display format ("￥,0.00;-￥,0.00" gives
// "\"￥\"#,##0.00;-\"￥\"#,##0.00"); "" for "".
QString ExcelNumberFormat(const QString& displayFormat);
