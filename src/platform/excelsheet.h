#pragma once
// What the two workbook readers (.xlsx and .xls) share: the refusals in the system's words, the
// cell table a sheet is gathered into, the two-pass reading of a sheet, and the number formats
// that make a number a date or a time. Only the readers include it.
#include "platform/excelread.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace excelsheet {

// More cells than this in one sheet's used range is refused rather than exhausting memory
// (a damaged or hostile file can claim a cell at the far corner of the sheet).
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

// A path as the user knows it, for the messages.
QString Shown(const QString& path);
[[noreturn]] void ThrowCannotOpen(const QString& path);
[[noreturn]] void ThrowDamaged(const QString& path);
[[noreturn]] void ThrowTooMuch(const QString& sheet);
[[noreturn]] void ThrowPassword(const QString& path);
[[noreturn]] void ThrowUnsupported(const QString& path);
[[noreturn]] void ThrowNoSheet(const QString& sheet);

// ------------------------------------------------------------------ cells into a table

// Non-empty cells of one sheet by 1-based row and column. Writers put cells in row and column
// order, which is kept in one vector per row; a cell that comes out of order goes to a map,
// so that no order of cells, however hostile, makes inserting them slow. A cell written again
// at its position replaces the earlier one; the count of cells is checked as they come, so a
// hostile sheet is refused at the limit, not at its end.
class CellGrid {
public:
  explicit CellGrid(QString sheet) : sheet_(std::move(sheet)), limit_(ExcelLimits().maxCells) {}

  void set(int row, int col, QString text) {
    auto rowIt = rows.find(row);
    if (rowIt == rows.end()) {
      if (text.isEmpty() && scattered.empty()) return;
      rowIt = rows.emplace(row, std::vector<std::pair<int, QString>>()).first;
      rowIt->second.reserve(widthHint_);  // rows tend to be as wide as the one before
    }
    auto& cells = rowIt->second;
    if (cells.empty() || cells.back().first < col) {
      if (!scattered.empty() && setScattered(row, col, text, false)) return;
      if (text.isEmpty()) return;
      cells.emplace_back(col, std::move(text));
      widthHint_ = std::max(widthHint_, std::min<size_t>(cells.size(), 256));
      added();
      return;
    }
    auto at = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const std::pair<int, QString>& c, int v) { return c.first < v; });
    if (at != cells.end() && at->first == col) {
      if (!text.isEmpty()) {
        at->second = std::move(text);
        return;
      }
      cells.erase(at);
      --count_;
      return;
    }
    setScattered(row, col, text, true);
  }

  std::map<int, std::vector<std::pair<int, QString>>> rows;   // cells that came in order
  std::map<std::pair<int, int>, QString> scattered;          // cells that came out of order

private:
  // Replaces or removes a scattered cell; with `add`, a new one is added. True when the
  // position was (or now is) a scattered cell.
  bool setScattered(int row, int col, QString& text, bool add) {
    auto it = scattered.find({row, col});
    if (it != scattered.end()) {
      if (text.isEmpty()) {
        scattered.erase(it);
        --count_;
      } else {
        it->second = std::move(text);
      }
      return true;
    }
    if (!add || text.isEmpty()) return false;
    scattered.emplace(std::make_pair(row, col), std::move(text));
    added();
    return true;
  }
  void added() {
    if (++count_ > limit_) ThrowTooMuch(sheet_);
  }
  QString sheet_;
  qint64 limit_;
  qint64 count_ = 0;
  size_t widthHint_ = 0;
};

// The sheet held in a grid, row by row as ReadExcelRows hands it out.
void LayoutEach(const CellGrid& g, const QString& sheetName, const ExcelColumnsFn& onColumns,
                const ExcelRowFn& onRow);

// The extent of a sheet whose cells come row after row (as every writer puts them), found by
// a first reading that keeps nothing but the current row's columns. A row that comes back
// after a later one makes the sheet `scattered`: such a sheet is read into a grid instead.
class SheetExtent {
public:
  explicit SheetExtent(QString sheet) : sheet_(std::move(sheet)), limit_(ExcelLimits().maxCells) {}

  struct Scattered {};  // thrown to end the first reading early

  void set(int row, int col, const QString& text) { mark(row, col, !text.isEmpty()); }
  void mark(int row, int col, bool hasText) {
    if (row != row_) {
      if (row < row_) throw Scattered{};
      endRow();
      row_ = row;
    }
    quint8& st = state_[size_t(col)];
    if (st == 0) touched_.push_back(col);
    st = hasText ? 2 : 1;  // the last text written at a position counts
  }
  void finish() {
    endRow();
    if (maxRow > 0 && qint64(maxRow - minRow + 1) * (maxCol - minCol + 1) > limit_) ThrowTooMuch(sheet_);
  }

  int minRow = kMaxRow + 1, maxRow = 0, minCol = kMaxCol + 1, maxCol = 0;

private:
  void endRow() {
    bool any = false;
    for (int c : touched_) {
      if (state_[size_t(c)] == 2) {
        any = true;
        minCol = std::min(minCol, c);
        maxCol = std::max(maxCol, c);
        if (++count_ > limit_) ThrowTooMuch(sheet_);
      }
      state_[size_t(c)] = 0;
    }
    touched_.clear();
    if (any) {
      minRow = std::min(minRow, row_);
      maxRow = std::max(maxRow, row_);
    }
  }
  QString sheet_;
  qint64 limit_;
  qint64 count_ = 0;
  int row_ = 0;
  std::vector<quint8> state_ = std::vector<quint8>(size_t(kMaxCol) + 1);  // 0 untouched, 1 empty, 2 text
  std::vector<int> touched_;
};

// The second reading of a sheet whose extent is known: each row is handed out as soon as the
// next one begins, rows without cells in between as blank rows.
class RowEmitter {
public:
  struct Stop {};  // onRow asked to stop

  RowEmitter(const SheetExtent& e, const ExcelColumnsFn& onColumns, const ExcelRowFn& onRow)
      : e_(e), onColumns_(onColumns), onRow_(onRow), width_(e.maxCol - e.minCol + 1), next_(e.minRow) {
    line_.resize(width_);
  }

  void set(int row, int col, QString text) {
    if (row != row_) {
      flush();
      row_ = row;
    }
    if (col >= e_.minCol && col <= e_.maxCol) line_[col - e_.minCol] = std::move(text);
  }
  void finish() { flush(); }

private:
  void flush() {
    if (row_ >= e_.minRow && row_ <= e_.maxRow) {
      if (row_ == e_.minRow) {
        for (int i = 0; i < width_; ++i)
          if (line_[i].isEmpty()) line_[i] = QStringLiteral("F%1").arg(i + 1);
        onColumns_(line_);
      } else {
        if (next_ < row_) {
          QStringList blank;
          blank.resize(width_);
          for (; next_ < row_; ++next_)
            if (!onRow_(blank)) throw Stop{};
        }
        if (!onRow_(line_)) throw Stop{};
      }
      next_ = row_ + 1;
    }
    if (row_ != 0) {
      line_ = QStringList();
      line_.resize(width_);
    }
  }
  const SheetExtent& e_;
  const ExcelColumnsFn& onColumns_;
  const ExcelRowFn& onRow_;
  int width_;
  int next_;
  int row_ = 0;
  QStringList line_;
};

template <class Named>
const Named* FindSheet(const std::vector<Named>& sheets, const QString& wanted) {
  auto find = [&](const QString& name) -> const Named* {
    for (const Named& s : sheets)
      if (s.name == name) return &s;
    for (const Named& s : sheets)
      if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
  };
  if (const Named* s = find(wanted)) return s;
  if (wanted.endsWith(u'$') && wanted.size() > 1) return find(wanted.chopped(1));
  return nullptr;
}

// What a number format shows: a plain number, a date (perhaps with a time), a time of day,
// or elapsed time ([h]:mm:ss, which goes past 24 hours).
enum class NumKind : quint8 { Number, Date, Time, Elapsed };

// Built-in number formats and format codes: what a number styled so shows.
NumKind BuiltinKind(int id);
NumKind FormatCodeKind(const QString& code);
QString DateText(const QDate& d);
// A number cell's text as the sheet shows it (a date or time where its format says so).
QString NumberCellText(double v, NumKind kind, bool date1904);
// An ISO date or time written as text (the "d" cells of .xlsx) in the system's form.
QString IsoDateText(const QString& raw);

// What both readers' books answer alike: the names of their sheets, and one sheet row by row.
template <class Book>
QStringList SheetNamesOf(const QString& path) {
  QStringList names;
  Book book(path);
  for (const auto& s : book.sheets()) names << s.name;
  return names;
}
template <class Book>
void ReadRowsOf(const QString& path, const QString& sheetName, const ExcelColumnsFn& onColumns,
                const ExcelRowFn& onRow) {
  Book book(path);
  const auto* sheet = FindSheet(book.sheets(), sheetName);
  if (!sheet) ThrowNoSheet(sheetName);
  book.readRows(*sheet, onColumns, onRow);
}

// The two readers: the sheets' names, and one sheet row by row as ReadExcelRows hands it out.
QStringList XlsxSheetNames(const QString& path);
void ReadXlsxRows(const QString& path, const QString& sheetName, const ExcelColumnsFn& onColumns,
                  const ExcelRowFn& onRow);
QStringList XlsSheetNames(const QString& path);
void ReadXlsRows(const QString& path, const QString& sheetName, const ExcelColumnsFn& onColumns,
                 const ExcelRowFn& onRow);

}  // namespace excelsheet
