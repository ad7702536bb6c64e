#pragma once
// The goods entry "增加商品": staging of extra units and barcodes under the goods code "-1",
// the save with its checks and questions, the opening stock, the copy of a goods item and the
// hand-back to the document form that asked for a new goods item. No widgets.
#include "masterdata/goodsfields.h"

#include <QString>

// Deletes the operator's staged extra units and barcodes (tzb_goodsdwtmp, tzb_goodstmp).
void ClearGoodsStaging();

struct GoodsSaveResult {
  bool saved = false;
  QString goodsSn;   // the code written
  QString focus;     // control to focus after a refusal ("g_jj" after the zero-price question)
};

// Runs the save of the entry dialog: the checks with their messages and questions (through
// the dialog service), then, in one transaction, the goods row, the staged extra units and
// barcodes that are not duplicates, and the opening stock (stock row, month row and the
// opening stock-ledger row "qc"). The picture is stored after the rows are written. A refusal
// or a No writes nothing; an error while writing rolls everything back and is raised.
GoodsSaveResult SaveNewGoods(const GoodsInput& in);
// The right of the goods dialogs, asked inside the caller's write of the account as it stands
// now: the goods list's (qtcz 1) or a purchase receipt's right to add new goods (cggl 18), refused
// with the goods list's menu text. A new goods item, and the short lists the goods dialogs open
// (units, colours, specifications, shelves), ask it.
void RefuseWithoutGoodsDialogRight();

// What the dialog hands back to the document form that opened it: PickedGoodsSn := code and
// DialogResult := the opening quantity as text ("0" when none), for the document kinds that
// take a new goods item back. Returns true when the dialog closes after the save.
bool HandBackNewGoods(const QString& docFormKind, const QString& goodsSn, const QString& openingQty);
// The opening quantity as the shortest decimal text ("0" when empty or not above 0).
QString QtyHandBackText(const QString& typed);

// The fields a copy takes over from the goods row of the id: class (key, code, name), name,
// specification, unit, colour, type, shelf, lower limit, purchase and sale price, maker, note,
// and a fresh code proposed in the class. False when the id names no goods row.
bool LoadGoodsCopy(qint64 goodsId, GoodsInput* in);

// Whether goods codes are proposed when a class is taken (AutoGoodsSn not "0" and not
// "False"; an empty value counts as on).
bool AutoGoodsSnOn();
