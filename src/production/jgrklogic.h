#pragma once
// Processed-goods receipts (kind JR) without widgets. A receipt takes the products of approved
// processing orders into the current stock (tzb_kcsp.kc_sl, tzb_goods.g_kc) and marks the
// received quantity on the order lines; the order's own approval booked the stock ledger and the
// book stock already, so a receipt writes no ledger, cost or money rows. Each line names exactly
// one order line by id2: a product line of either kind (sc_flag 1, tzb_scjgdlb). The order's
// approval took every material line out, so none is received; a line stored against one
// (sc_flag 2, tzb_scjgdpl) is refused at approval and taken back by the cancel of a receipt
// approved with it.
//
// Every approval, cancel and whole-order take is one transaction; questions are asked by the
// window before they begin.
#include <QString>
#include <QStringList>
#include <QVariantList>

class TQuery;

inline const QString kJrNoBarcode = QStringLiteral("没有找到与该条码匹配的商品，\r\n\r\n或入库已完成。请检查！");
inline const QString kJrTwice = QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
inline const QString kJrEmpty = QStringLiteral("单据中没有业务发生，不能保存！");
inline const QString kJrNoHandler = QStringLiteral("请选择经办人！");
inline const QString kJrNoWarehouse = QStringLiteral("请选择仓库！");
inline const QString kJrZeroQty = QStringLiteral("数量不能为0！");

// One order line a receipt can take: product or material line with its open quantity.
struct TJrOrderLine {
  qint64 id2 = 0;
  int flag = 1;           // 1 product line, 2 material line
  QString order;          // processing order number
  QString goods;          // goods received
  double qty = 0;         // processing quantity (jg_sl / pl_zsl)
  double received = 0;    // jg_rksl
  double scrapped = 0;    // jg_bfsl (product lines only)
  QString warehouse;      // order warehouse (product) or bill warehouse (material)
  bool found = false;
};
TJrOrderLine JrOrderLine(qint64 id2, int flag);

// Where a draft is written: the shown number, replaced by a fresh one when another operator's
// lines use it; the operator's own draft lines move along to it. number is updated in place;
// true when it changed.
bool JrRenumberIfTaken(QString& number, const QString& date);

struct TJrAddResult {
  QString refusal;   // non-empty: nothing written
  QString number;    // the number the line carries (may be a fresh one)
  qint64 lineId = 0;
};
// Barcode entry: the open product line (net of scrap) of the barcode's goods in an approved order
// of the warehouse, of either kind (lowest order number, then goods code). Quantity 1. Material
// lines are never offered: the order's approval consumed them.
TJrAddResult ScanJrBarcode(const QString& number, const QString& code, const QString& warehouse,
                           const QString& date);
// Adds one line for the order line (picker, quantity dialog). Refuses a second line of the same
// order line under the number, a zero quantity and a material line (flag 2) as no order line. draft: the entry tab's number, which moves
// to a fresh one when another operator took it; a pending receipt keeps its number.
TJrAddResult AddJrLine(const QString& number, qint64 id2, int flag, double qty, const QString& date,
                       bool draft = true);
// Whole order: the number's lines are replaced by one line per open product line of the order
// with its whole open quantity net of scrap, in one transaction. Returns the lines written and
// the number used.
TJrAddResult TakeWholeJrOrder(const QString& number, const QString& order, const QString& date);
// The order's warehouse and handler, as the whole-order take selects them: ck_sn, u_sn.
QStringList JrOrderWarehouseHandler(const QString& order);

// Changes a line's quantity through the line gate (the operator's draft, or the pending
// receipt the scope names, whose totals follow in the same transaction). False when the line
// is not the scope's any more (saved, approved or deleted meanwhile): nothing changed.
struct TLineScope;
bool ChangeJrLineQty(const TLineScope& scope, qint64 lineId, double qty);
// Deletes a draft line and the number's other lines of the same goods.
void DeleteJrDraftLine(qint64 lineId);
// Deletes one line of the pending receipt with the number; the last one takes the header
// along. False when the line is not that pending receipt's (nothing deleted).
bool DeleteJrPendingLine(const QString& number, qint64 lineId);
void DeletePendingJr(const QString& number);
// The draft moves to the number of the new date (the date changed); returns that number. Lines
// of a number a receipt was saved under meanwhile stay that receipt's.
QString RedateJrDraft(const QString& number, const QString& date);
// The number a new receipt's entry tab shows for the date: the next one, passing over the
// numbers the operator's other open entry windows show (docnumber.h).
QString JrEntryNumber(const QString& date, const QString& own);
// Deletes the operator's draft lines of the number ("No" on closing); a saved receipt's stay.
void DiscardJrDraft(const QString& number);
// A pending receipt's totals (sc_zsl, sc_yfje, sc_sfje) from its lines.
void UpdateJrTotals(const QString& number);
// Total of the number's lines other than the pseudo goods.
double JrTotal(const QString& number);

// ---- the picker's staging: picked order lines wait in the operator's rows of tzb_tempspxf
// until the picker is confirmed.
// Whether the order line is staged by the operator or already a line of the receipt (any
// operator's).
bool JrLineTaken(const QString& number, qint64 id2, int flag);
// Stages the order line with the quantity; the refusal (zero quantity, taken, not found) or empty.
QString StageJrLine(const QString& number, qint64 id2, int flag, double qty);
void ChangeStagedJrLine(qint64 stagedId, double qty);
void UnstageJrLine(qint64 stagedId);
void ClearJrStaging();
int JrStagedCount();
struct TJrSql;
TJrSql JrStagedSql();  // id, g_sn, goods, ts_sl, gl_djh (order), id2, sc_flag
// Writes the staged rows as lines of the number in the order staged and clears the staging, in
// one transaction; draft: the entry tab's number, moved on when another operator took it.
// Returns the number used and the lines written (lineId).
TJrAddResult TransferJrStaging(const QString& number, const QString& date, bool draft);

struct TJrHeader {
  QString number, date, warehouse, handler, note;
};
// Saves the pending header. Returns the refusal or empty. With approveOnSave the approval runs
// after it (its refusal returned; the receipt then stays pending).
QString SaveJr(const TJrHeader& h, bool approveOnSave);

// The over-receipt refusal of the receipt, or empty when every line fits its order line.
QString JrOverCheck(const QString& number);
// Approves a pending receipt in one transaction. Empty when approved or already approved.
QString ApproveJr(const QString& number);
// Cancels the approval in one transaction (CanUncheckDoc first). Empty when done or the receipt
// is pending.
QString UnapproveJr(const QString& number);
// Moves a pending receipt to a new date with its note, under the number the date dialog proposed
// (the next free one when another operator's lines hold it). Returns the number it carries.
QString ChangeJrDate(const QString& number, const QString& proposed, const QString& date, const QString& note);

// ---------------------------------------------------------------- lists
struct TJrFilter {
  QString from, to, key;
  QString warehouse = QStringLiteral("-1");
};
struct TJrSql {
  QString sql;
  QVariantList params;
};
TJrSql JrDraftLinesSql(const QString& number);           // the operator's draft lines
TJrSql JrPendingSql(const QString& key);
TJrSql JrLinesSql(const QString& number);                // every line of a receipt
TJrSql JrDocumentsSql(const TJrFilter& f);               // approved receipts
TJrSql JrSummarySql(const TJrFilter& f);                 // per goods
TJrSql JrGoodsLinesSql(const TJrFilter& f, const QString& goods);
TJrSql JrDetailsSql(const TJrFilter& f);                 // lines
TJrSql JrOpenOrderLinesSql(const TJrFilter& f);          // product lines left to receive
TJrSql JrOrderMaterialsSql(const QString& order, const QString& product);
// The picker's list: open product lines of either kind of approved orders of the warehouse
// (classSn: of one goods class). Columns id (the order line's id2), flag, gl_djh, g_sn, goods, jg_sl,
// jg_rksl, jg_bfsl and dsl, the open quantity net of scrap (a scrapped quantity is never received).
TJrSql JrPickableSql(const QString& warehouse, const QString& key, const QString& classSn = {});
// A receipt's lines for printing, with the manufacturing number of their order line.
TJrSql JrPrintLinesSql(const QString& number);
