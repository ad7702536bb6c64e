#pragma once
// The goods editor "修改商品": loading a goods item, the code lock, the save with its checks,
// the carrying of a code change to extra units and barcodes and of name, unit, specification
// and colour changes into the stock ledger, and the class-wide commission. No widgets.
#include "masterdata/goodsfields.h"

#include <QString>

struct GoodsEditRecord {
  qint64 id = 0;
  GoodsInput in;  // every field as stored (numbers as text)
};

// The goods row of the code with its class name; id 0 when there is none.
GoodsEditRecord LoadGoodsForEdit(const QString& goodsSn);

// The code cannot change once a document, plan, movement, opening or stock row names the goods
// (orders, quotations and the goods' own rows follow a new code instead).
bool GoodsCodeLocked(const QString& goodsSn);

// Runs the save of the editor for the row id whose code was loadedSn: the checks with their
// messages and questions, then in one transaction the update, the log row, the move of the rows
// that follow the goods to a new code (extra units, barcodes, orders, quotations, reminders, ...), the second unit, the ledger renames and, with classWide,
// the commission of every goods item of exactly the class code. The picture follows after the
// rows are written. Returns whether it saved.
bool SaveEditedGoods(qint64 id, const QString& loadedSn, const GoodsInput& in, bool classWide);
