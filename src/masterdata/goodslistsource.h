#pragma once
// The goods window's rows as the grid reads them. A list of 100,000 goods is read in one pass
// into a compact store (numbers as they come, texts as the UTF-8 bytes the database holds);
// a cell becomes a QVariant only when the grid asks for it (the rows painted, a footer, a
// filter), and a text once converted is kept. Reading every cell into a QVariant up front
// cost more than the statement itself.
#include "masterdata/spxxgllogic.h"
#include "platform/datagrid.h"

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

  // Makes every text of the field into a string now (the fields a filter reads on each
  // keystroke, so that the first keystroke does not pay for all of them).
  void makeTexts(const QString& field) const;
  // How many text cells have been made into strings so far (what the grid has asked for).
  qsizetype convertedTexts() const { return converted_; }

private:
  enum Kind : std::uint8_t { Null, Integer, Float, Text, Blob, Tick, NoTick };
  // One cell: the integer, the double's bits, or the address of its bytes.
  struct Cell {
    std::int64_t value;
    std::uint32_t length;
    Kind kind;
  };
  // Cells and bytes are kept in blocks of a fixed size: a growing list is never copied to a
  // larger one, and blocks freed by the last reload serve the next.
  static constexpr int kBlockShift = 12;  // 4096 cells, 64 KB
  static constexpr size_t kByteBlock = 64 * 1024;
  void addCell(const Cell& c);
  const char* keepBytes(const char* p, size_t n);
  const Cell& cellAt(size_t i) const { return cellBlocks_[i >> kBlockShift][i & ((size_t(1) << kBlockShift) - 1)]; }
  struct Column {
    QMetaType nullType;  // what a NULL reads as (by the column's declared type)
    bool tick = false;
    mutable std::vector<QString> texts;  // texts made so far, by row
  };
  QStringList fields_;
  std::vector<Column> columns_;
  std::vector<std::unique_ptr<Cell[]>> cellBlocks_;  // row by row
  size_t cellCount_ = 0;
  std::vector<std::unique_ptr<char[]>> byteBlocks_;  // the texts and blobs, one after another
  size_t byteFree_ = 0;                              // room left in the last block
  int rows_ = 0;
  mutable qsizetype converted_ = 0;
};

// The goods list of the filter as the window shows it: its yes/no columns (forbidden, gift,
// sale-cost flag) as ticks.
std::shared_ptr<TCompactRowsSource> LoadGoodsListSource(const GoodsListFilter& f);
