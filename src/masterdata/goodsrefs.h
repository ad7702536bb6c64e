#pragma once
// Where a goods code is used besides the goods row itself, and what happens to those rows
// when the goods is deleted or its code changes. One list serves the delete, the batch delete,
// the code lock of the editor and the code change, so that no table is forgotten by one of them.
// No widgets.
#include <QString>

enum class GoodsUsePurpose {
  Delete,      // documents, plans and stock movements hold the goods back
  CodeChange,  // the same, and every stock or ledger row; orders and quotations follow the code
};

struct GoodsUse {
  bool found = false;
  QString docNo;  // number of the first document found; "" for rows without one (stock rows)
};

// The first row that holds the goods back from the purpose: purchase-receipt lines, sales lines
// and stock-ledger movements first, then every other document line, material line, plan and
// movement row; for a code change also the opening ledger rows and the stock rows.
GoodsUse FindGoodsUse(const QString& goodsSn, GoodsUsePurpose purpose);

// The refusal of a code change ("" when the code may change).
QString GoodsCodeChangeRefusal(const QString& goodsSn);

// Gives every row that follows the goods (extra units and barcodes, sales and purchase order
// lines, quotations, reminders, bills of materials, split templates, label queue and price
// lists) the new code. Runs inside the caller's transaction.
void MoveGoodsCodeRows(const QString& from, const QString& to);

// Deletes the rows that exist only for the goods (extra units and barcodes, quotations,
// reminders, bills of materials, split templates, label queue, price lists). Runs inside the
// caller's transaction.
void DeleteGoodsOwnRows(const QString& goodsSn);
