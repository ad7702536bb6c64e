#pragma once
// The purchase order (kind CD) on the document kit: its description, saving, the approval
// that prepares the lines for receiving, cancelling the approval, void, the lines the picker
// adds, and the import of open order lines into a purchase receipt. No widgets.
//
// Receiving link: approval gives every order line id2 = its own id; receipt lines taken from
// the order carry that value in id3 and the order number in gl_djh2, and the posting of a
// receipt raises (its un-posting lowers) the order line's received quantity jh_rksl.
#include <QList>
#include <QString>

#include "document/docflow.h"
#include "document/docspec.h"
#include "purchasing/purchasedoc.h"

const TDocSpec& PurchaseOrderSpec();

// What the entry tab holds when the operator saves.
struct TPurchaseOrderInput {
  QString number;
  QString supplierText, supplierSn;
  QString warehouseText, warehouseSn;
  QString clerkText, clerkSn;
  QString date;  // order date, yyyy-MM-dd
  double due = 0, paid = 0;
  int settleMode = 0;  // 0 by the amount paid, 1 rest to the payables
  QString note, originalNo, account;
};

// "保存(F5)": the refusals, the confirmation, then one transaction that writes the header
// and approves it at once with ApproveOnSave, or logs the pending order.
TSaveResult SavePurchaseOrder(const TPurchaseOrderInput& in);

// Approval of the header with that id inside the caller's transaction: approver and date,
// stray pending copies of the number deleted, every line linked for receiving. A line's
// received quantity is what the approved receipts carrying its link hold (0 for a new
// order), so approving again after a cancelled approval keeps what was received.
QString ApprovePurchaseOrderHeader(qint64 headerId, const QString& approver);
ApproveOutcome ApprovePurchaseOrderNumber(const QString& number);
QStringList ApproveAllPurchaseOrders(const QList<TListedDoc>& docs);

// The payable of the number: jh_zje of its lines bar the pseudo goods.
double PurchaseOrderDue(const QString& number);
// Recomputes a pending order's amounts from its lines.
void RecomputePurchaseOrderHeader(const QString& number);

// Cancels the approval of an approved order (needs cggl 15); its lines keep their received
// quantities. False with a message shown when refused.
// Refused, naming the receipt, while a receipt line (draft, pending or approved) was taken from
// one of the order's lines (its id3).
bool CancelPurchaseOrderApproval(const QString& number);
// The number of the first purchase receipt with a line taken from one of the order's lines, or
// empty.
QString PurchaseOrderLinkedReceipt(const QString& number);
// Voids (or restores) an approved order; needs the order approval or cancel right.
bool SetPurchaseOrderVoid(const QString& number, bool makeVoid);

// The goods picker's transfer: one draft line per pick (renumbering first when somebody else
// uses the number). Returns the number the lines carry.
QString AddPurchaseOrderLines(const QString& shownNumber, const QString& date, const QList<TPurchasePick>& picks);

// Barcode entry of the entry tab: one line of quantity 1 in the unit of the code, at the
// purchase price of that unit.
TPurchaseScan ScanPurchaseOrderBarcode(const QString& code, const QString& shownNumber, const QString& date,
                                       bool refuseDuplicates);
// A typed edit of a line (field "dj", "taxdj", "tax", "sl", "dzl"); pending=true for a line
// of a pending order (its own right; the header is recomputed with it). Refusals are shown.
bool EditPurchaseOrderLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                           const QString& pendingNumber = {});

// The arrival date of a line (yyyy-MM-dd; anything else is refused with a message): a draft
// line of the operator, or with pending a line of the pending order with that number.
bool SetPurchaseOrderLineArrival(qint64 lineId, const QString& date, bool pending, const QString& pendingNumber = {});

// The header change of a pending order (needs cggl 13). A new date gives it a number of that
// day that neither headers nor anybody's lines carry, which its header and all its lines take
// (so the entry tab's draft never merges into it). Returns the number it carries afterwards;
// refusals raise an AppError and change nothing.
struct TOrderHeaderEdit {
  QString number, loadedDate;
  QString date, supplierSn, warehouseSn, clerkSn, note;
};
QString ChangePurchaseOrderHeader(const TOrderHeaderEdit& c);

// Statements of the window's lists.
QString PurchaseOrderDraftLinesSql();  // number, operator
QString PurchaseOrderLinesSql();       // number: every line with its open rest dsl

// Approved orders (or their lines) of a period, newest first: for the receipt's order import
// (only orders with something open unless showCompleted) and for the order window's query tab
// (every approved order; voided ones only with showCompleted, "显示作废单据").
struct TApprovedOrderQuery {
  QString from, to;     // yyyy-MM-dd
  QString warehouseSn;  // "-1" or empty: every warehouse the operator may see
  QString key;
  bool showCompleted = false;  // also fully received and voided orders (the query tab: voided)
  bool details = false;        // lines instead of orders
  bool queryTab = false;       // the order window's list: no open-rest filter, the key also in notes
};
class TQuery;
void OpenApprovedOrders(TQuery& q, const TApprovedOrderQuery& filter);

// What the receipt's header takes from the imported order.
struct TOrderHeaderFill {
  QString orderNumber;
  QString note, supplierName, supplierSn, warehouseName, clerkName, account;
  int settleMode = 0;
};

// Copies order lines into the receipt being entered (number check first). A whole order
// replaces the receipt's lines; chosen lines (order line ids, in the order given) are added.
// Without originalQty a line copies its open rest and lines with nothing open are skipped.
struct TPurchaseOrderImportResult {
  QString receiptNumber;  // the number the receipt's lines carry afterwards
  int copied = 0;
  TOrderHeaderFill header;
};
TPurchaseOrderImportResult ImportWholeOrder(const QString& receiptNumber, const QString& receiptDate,
                                    const QString& orderNumber, bool originalQty);
TPurchaseOrderImportResult ImportOrderLines(const QString& receiptNumber, const QString& receiptDate,
                                    const QList<qint64>& orderLineIds, bool originalQty);
