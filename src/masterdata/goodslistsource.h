#pragma once
// The goods window's rows as the grid reads them. A list of 100,000 goods is read in one pass
// into a compact store (numbers as they come, texts as the UTF-8 bytes the database holds);
// a cell becomes a QVariant only when the grid asks for it (the rows painted, a footer, a
// filter), and a text once converted is kept. Reading every cell into a QVariant up front
// cost more than the statement itself.
#include "masterdata/spxxgllogic.h"
#include "platform/datagrid.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

class TCompactRowsSource : public TGridSource {
public:
  // Runs the statement on the open database and reads every row. Fields named in tickFields
  // read as "√" for a value other than 0 and as an empty text otherwise (the yes/no columns).
  // Raises a DbError when the statement fails.
  static std::shared_ptr<TCompactRowsSource> Read(const QString& sql, const QVariantList& params,
                                                  const QStringList& tickFields = {});

  const QStringList& fields() const override { return fields_; }
  int rowCount() const override { return rows_; }
  QVariant value(int row, int field) const override;
  bool number(int row, int field, double* out) const override;

  // Makes every text of the field into a string now (the fields a filter reads on each
  // keystroke, so that the first keystroke does not pay for all of them).
  void makeTexts(const QString& field) const;
  // How many text cells have been made into strings so far (what the grid has asked for).
  qsizetype convertedTexts() const { return converted_; }
  // A cell without making it a QVariant: whether it is NULL, its integer (0 unless it is one),
  // and the UTF-8 bytes of a text (empty otherwise). For callers that order or group the rows
  // themselves without a string per cell.
  bool isNull(int row, int field) const { return kindAt(row, field) == Null; }
  std::int64_t integer(int row, int field) const {
    return kindAt(row, field) == Integer ? valueAt(row, field) : 0;
  }
  QByteArrayView textBytes(int row, int field) const {
    return kindAt(row, field) == Text ? keptBytes(valueAt(row, field)) : QByteArrayView();
  }

private:
  enum Kind : std::uint8_t { Null, Integer, Float, Text, Blob, Tick, NoTick };
  // A cell is 9 bytes (a year of a large ledger holds millions of them): its kind, and the
  // integer, the double's bits, or the address of its kept bytes (0 for an empty text). Kept
  // bytes start with their length (7 bits a byte, the last byte's high bit clear); a text equal
  // to the one above it in the column shares its bytes.
  // Cells are kept column by column, in blocks of a fixed number of rows (a growing list is never
  // copied to a larger one): a footer or a sort that reads one column over every row, in
  // whatever order the rows are shown, stays within that column's cells.
  static constexpr int kBlockShift = 12;  // 4096 rows
  static constexpr size_t kBlockMask = (size_t(1) << kBlockShift) - 1;
  static constexpr size_t kByteBlock = 64 * 1024;
  void addCell(int column, std::int64_t value, Kind kind);
  std::int64_t keepBytes(int column, const char* p, size_t n);
  static QByteArrayView keptBytes(std::int64_t at);
  std::int64_t valueAt(int row, int field) const {
    return columns_[size_t(field)].values[size_t(row) >> kBlockShift][size_t(row) & kBlockMask];
  }
  Kind kindAt(int row, int field) const {
    return columns_[size_t(field)].kinds[size_t(row) >> kBlockShift][size_t(row) & kBlockMask];
  }
  struct Column {
    QMetaType nullType;  // what a NULL reads as (by the column's declared type)
    bool tick = false;
    std::vector<std::unique_ptr<std::int64_t[]>> values;  // the cells, row by row
    std::vector<std::unique_ptr<Kind[]>> kinds;
    std::int64_t* fillValues = nullptr;  // the last blocks, filled while reading
    Kind* fillKinds = nullptr;
    std::int64_t lastKept = 0;  // the bytes of the text read last in the column (while reading)
    // Texts made so far, by row in blocks of 4096 rows, a block made when a row of it is asked
    // for: the rows painted of a long list need no string slot for every row.
    mutable std::vector<std::unique_ptr<QString[]>> texts;
  };
  QStringList fields_;
  std::vector<Column> columns_;
  std::vector<std::unique_ptr<char[]>> byteBlocks_;  // the texts and blobs, one after another
  size_t byteFree_ = 0;                              // room left in the last block
  int rows_ = 0;
  mutable qsizetype converted_ = 0;
};

// The goods list of the filter as the window shows it: its yes/no columns (forbidden, gift,
// sale-cost flag) as ticks.
std::shared_ptr<TCompactRowsSource> LoadGoodsListSource(const GoodsListFilter& f);
