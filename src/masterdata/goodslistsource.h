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
#include <string>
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
  // One cell: the integer, the double's bits, or where its bytes lie in bytes_.
  struct Cell {
    std::int64_t value;
    std::uint32_t length;
    Kind kind;
  };
  struct Column {
    QMetaType nullType;  // what a NULL reads as (by the column's declared type)
    bool tick = false;
    mutable std::vector<QString> texts;  // texts made so far, by row
  };
  QStringList fields_;
  std::vector<Column> columns_;
  std::vector<Cell> cells_;  // row by row
  std::string bytes_;        // the texts and blobs, one after another
  int rows_ = 0;
  mutable qsizetype converted_ = 0;
};

// The goods list of the filter as the window shows it: its yes/no columns (forbidden, gift,
// sale-cost flag) as ticks.
std::shared_ptr<TCompactRowsSource> LoadGoodsListSource(const GoodsListFilter& f);
