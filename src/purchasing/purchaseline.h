#pragma once
// The line editor of purchase lines without its widgets: what OK turns the entered fields
// into, and where it writes them in each of its five modes. One editor serves receipts,
// returns and orders; the kind says which line table and which extra fields.
#include <QString>

struct TDocSpec;

// The purchase document a line belongs to.
enum class PurchaseKind {
  Receipt,  // CJ: a total field, an extra remark, the received quantity
  Return,   // CT: no total, no extra remark, the warehouse's stock limits the quantity
  Order     // CD: the arrival date
};
const TDocSpec& PurchaseKindSpec(PurchaseKind kind);

// The callers of the line editor.
enum class PurchaseLineMode {
  EntryLine,    // "cgjh": a line of the receipt being entered
  NewLine,      // "cgjh_new": a new line of the receipt being entered
  StageNew,     // "cgjh_add": a new staging row of the picker
  StagedRow,    // "cgjh_modi": a staging row of the picker
  PendingLine   // "cgjh_modish": a line of a pending receipt
};
bool PurchaseLineModeFromText(const QString& editMode, PurchaseLineMode* mode);

// The editor's fields as the operator left them.
struct TPurchaseLineInput {
  QString goods;
  QString unit;          // the unit list's text (empty: the base unit)
  double price = 0;      // 参考进价, without tax
  double taxRate = 0;
  double taxPrice = 0;   // 含税单价
  double discount = 1;
  double qty = 1;
  double total = 0;      // 总计 as shown
  bool totalTyped = false;  // the operator typed the total last
  QString remark, remark2;
  PurchaseKind kind = PurchaseKind::Receipt;
  QString arrival;          // Order: expected arrival, yyyy-MM-dd
  double stockShown = 0;    // Return: the warehouse's stock of the goods as the editor showed it
};

// The stored values of the line.
struct TPurchaseLineValues {
  double price = 0, qty = 0, total = 0, amount = 0, taxRate = 0, taxPrice = 0, taxAmount = 0, baseQty = 0,
         discount = 1;
  QString unit, barcode, remark, remark2, arrival;
};

inline const QString kQtyNotAboveZero = QStringLiteral("数量不能为0或负数，重新输入！");
inline const QString kReturnBeyondStock = QStringLiteral("库存数量小于退货数量，不能退货！");
inline const QString kReturnNegativeStock = QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?");

// The total the editor shows for its fields.
double PurchaseEditorTotal(double taxPrice, double discount, double qty);

// OK's arithmetic; false (with the refusal shown) when the quantity is not above 0, and for a
// return when its base quantity exceeds the stock shown and negative stock is not allowed (or
// the operator declined the question that allows it).
bool ComputePurchaseLine(TPurchaseLineInput in, TPurchaseLineValues* out);

// Where the values go.
struct TPurchaseLineTarget {
  qint64 rowId = 0;     // the line or staging row edited (EntryLine, StagedRow, PendingLine)
  QString number;       // the receipt's number (NewLine: shown number; PendingLine: its number)
  QString date;         // yyyy-MM-dd of the receipt (NewLine)
};

// Computes and writes; returns the number the receipt's lines carry afterwards (for NewLine
// it may be a fresh one), or an empty text when nothing was written.
QString ApplyPurchaseLineEdit(PurchaseLineMode mode, const TPurchaseLineInput& in, const TPurchaseLineTarget& target);

// The ten latest approved purchases of the goods (values: the goods, then the supplier twice,
// empty for every supplier; see PurchaseHistoryBySupplier): receipt lines, or for an order the
// lines of approved orders. Columns: j_jhrq, the number (j_sn), jh_dj, jh_sl, jh_zje.
QString PurchaseHistorySql(PurchaseKind kind = PurchaseKind::Receipt);
bool PurchaseHistoryBySupplier();

// What the line editor opens with: the goods' data and, by mode, the values of the line or
// staging row edited, or the defaults of a new line.
struct TPurchaseLineStart {
  QString goodsName, spec, baseUnit, colour, note, maker;
  double stock = 0;       // in the document warehouse
  double lastPrice = 0;   // g_scjj, the last purchase price
  double price = 0, taxRate = 0, taxPrice = 0, discount = 1, qty = 1;
  bool storedTaxPrice = false;  // taxPrice read from the line (else computed from price and rate)
  QString unit, remark, remark2;
  QString arrival;  // Order: the stored arrival date, or today + 7 days
};
// rowId: the line (EntryLine, PendingLine) or staging row (StagedRow); newQty: the quantity a
// new line starts with (the editor's previous one).
TPurchaseLineStart OpenPurchaseLine(PurchaseLineMode mode, const QString& goods, qint64 rowId,
                                    const QString& warehouseSn, double newQty,
                                    PurchaseKind kind = PurchaseKind::Receipt);

// The supplier's ten oldest quotes of the goods (values: the goods, the supplier).
QString PurchaseQuotesSql();
