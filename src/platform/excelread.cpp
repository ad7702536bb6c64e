// Reading workbooks: which reader a file needs, and what every import reads through.
#include "platform/excelread.h"
#include "platform/apperror.h"
#include "platform/excelsheet.h"
#include "platform/numfmt.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <tuple>

using excelsheet::Shown;

namespace {

// ------------------------------------------------------------------ which reader

enum class BookKind { Xls, Xlsx };

// Decided by the file's first bytes, so that a workbook saved under the other extension
// (an .xlsx renamed to .xls and the other way round, which users do) still reads.
BookKind KindOf(const QString& path) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) excelsheet::ThrowCannotOpen(path);
  const QByteArray head = f.read(8);
  static const QByteArray kOle2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (head == kOle2) return BookKind::Xls;
  if (head.startsWith("PK")) return BookKind::Xlsx;
  excelsheet::ThrowDamaged(path);
}


}  // namespace

QString ExcelNumberText(double value) {
  // Whole numbers (codes, quantities, barcodes) are most cells: no digit splitting for them.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
  return PlainNumberText(value);
}

ExcelReadLimits& ExcelLimits() {
  static ExcelReadLimits limits;
  return limits;
}

QStringList ExcelSheetNames(const QString& path) {
  return KindOf(path) == BookKind::Xls ? excelsheet::XlsSheetNames(path) : excelsheet::XlsxSheetNames(path);
}

void ReadExcelRows(const QString& path, const QString& sheetName, const ExcelColumnsFn& onColumns,
                   const ExcelRowFn& onRow) {
  if (KindOf(path) == BookKind::Xls)
    excelsheet::ReadXlsRows(path, sheetName, onColumns, onRow);
  else
    excelsheet::ReadXlsxRows(path, sheetName, onColumns, onRow);
}

ExcelSheet ReadExcelSheet(const QString& path, const QString& sheetName) {
  ExcelSheet out;
  ReadExcelRows(
      path, sheetName, [&](const QStringList& columns) { out.columns = columns; },
      [&](const QStringList& row) {
        out.rows.push_back(row);
        return true;
      });
  return out;
}

namespace {

[[noreturn]] void ThrowChanged(const QString& path) {
  throw AppError(QStringLiteral("Excel文件在打开后已被修改，请重新打开：%1").arg(Shown(path)));
}

// What tells a workbook file changed: its size and time of change.
std::pair<qint64, qint64> FileStamp(const QString& path) {
  const QFileInfo info(path);
  return {info.exists() ? info.size() : -1, info.lastModified().toMSecsSinceEpoch()};
}

}  // namespace

ExcelRows ExcelRows::FromFile(const QString& path, const QString& sheetName) {
  ExcelRows out;
  out.path_ = path;
  out.sheetName_ = sheetName;
  std::tie(out.size_, out.modified_) = FileStamp(path);
  ReadExcelRows(
      path, sheetName, [&](const QStringList& columns) { out.columns_ = columns; },
      [](const QStringList&) { return false; });
  return out;
}

void ExcelRows::forEach(const ExcelRowFn& fn) const {
  if (held_) {
    for (const QStringList& row : held_->rows)
      if (!fn(row)) return;
    return;
  }
  if (path_.isEmpty()) return;
  if (FileStamp(path_) != std::make_pair(size_, modified_)) ThrowChanged(path_);
  ReadExcelRows(
      path_, sheetName_,
      [&](const QStringList& columns) {
        if (columns != columns_) ThrowChanged(path_);
      },
      fn);
}
