#pragma once
// Read-only access to Excel workbooks (.xls through freexl, with formula results, booleans and
// errors from the workbook stream through libgsf; .xlsx through minizip).
// Every cell is read as text; the workbook file is never modified. A missing file,
// a missing sheet or a damaged workbook raises AppError with a clear message.
//
// A sheet is read the way importers have always seen it: the used range of the sheet
// (from its first to its last non-empty cell), its first row giving the column names
// (an empty heading becomes "F" + the column's position, 1-based) and every further row
// as long as the heading row, blanks filled with empty texts. Numbers come as their plain
// text (12, 12.5), cells formatted as dates as "yyyy-MM-dd" (with " HH:mm:ss" when they
// hold a time), as times of day "HH:mm:ss", as elapsed time "36:00:00", booleans as
// "TRUE"/"FALSE", errors as shown ("#DIV/0!"), formula cells as their last computed value.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct ExcelSheet {
  QStringList columns;             // the first row: the column names
  std::vector<QStringList> rows;   // the following rows, each as long as columns
};

// Bounds against damaged or hostile workbooks: reading stops with "Excel工作表的数据太多"
// as soon as a sheet holds more cells than maxCells or a part of an .xlsx package unpacks to
// more than maxPartBytes.
struct ExcelReadLimits {
  qint64 maxCells = 10'000'000;
  qint64 maxPartBytes = qint64(512) << 20;
};
// The limits in force (tests lower them).
ExcelReadLimits& ExcelLimits();

// Names of the worksheets in workbook order.
QStringList ExcelSheetNames(const QString& path);
// The named sheet; the name is matched exactly, else ignoring letter case; a trailing "$"
// (the way sheet names used to be written in import statements) is accepted.
ExcelSheet ReadExcelSheet(const QString& path, const QString& sheetName);

// The same sheet as ReadExcelSheet, handed out row by row instead of kept whole, for imports
// of large sheets: onColumns is called once with the column names (an empty list for a sheet
// without cells), then onRow with every further row; onRow returning false stops reading.
// The whole sheet is read and checked before the first row is handed out, so a damaged
// workbook or a sheet over the limits raises AppError before onColumns is called.
using ExcelColumnsFn = std::function<void(const QStringList& columns)>;
using ExcelRowFn = std::function<bool(const QStringList& row)>;
void ReadExcelRows(const QString& path, const QString& sheetName, const ExcelColumnsFn& onColumns,
                   const ExcelRowFn& onRow);

// The rows of a sheet for code that goes through them once or more: a sheet held in memory
// (taken as it is, not copied, so it must outlive this), or a workbook's sheet read from its
// file row by row on every pass, so that a large sheet is never held whole.
class ExcelRows {
public:
  ExcelRows() = default;
  ExcelRows(const ExcelSheet& sheet) : held_(&sheet), columns_(sheet.columns) {}  // NOLINT: held sheets pass as they are
  // Reads the whole sheet once, so that a damaged workbook is told now, and keeps its column names.
  static ExcelRows FromFile(const QString& path, const QString& sheetName);

  const QStringList& columns() const { return columns_; }
  // Every row in order until fn returns false. A workbook changed on disk since it was opened
  // raises AppError before any row is handed out.
  void forEach(const ExcelRowFn& fn) const;

private:
  const ExcelSheet* held_ = nullptr;
  QString path_, sheetName_;
  QStringList columns_;
  qint64 size_ = -1;
  qint64 modified_ = 0;
};

// A cell's number as the user sees it in a plain cell: 15 significant digits, no
// trailing zeros, no exponent for ordinary magnitudes (12, 12.5, 0.1, 6901234567890).
QString ExcelNumberText(double value);
