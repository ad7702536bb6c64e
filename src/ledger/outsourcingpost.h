#pragma once
// Approval and posting of outsourcing orders (WF). An order has no header apart from its rows:
// each row of tzb_wfjgd is one product with the order's header values, and its material lines
// (tzb_wfjgdpl) leave their own warehouses as "wp" rows when the order is approved, with stock,
// moving-average cost, month rows and FIFO matches.
#include <QString>

// Refusals of an approval that are not the stock check: empty when the order may be approved,
// otherwise the text naming the missing processor, handler, department, goods or warehouse row
// (or a material line without its product row). Read before the approval asks anything.
QString OutsourcingOrderRefusal(const QString& docNo);

// Posts the approved order's material lines; runs inside the approval's transaction.
void PostOutsourcingOrder(const QString& docNo);

// Approves every pending row of the order that holds rowId in one transaction (joining the
// caller's): the refusals above and, unless AllowZeroStockOut is on (the window asks before),
// the material stock check raise an AppError with nothing written; then the rows are marked
// approved (id2 = id, received and returned quantities 0) and posted. An order approved already
// (by another workstation meanwhile) is refused, nothing written. Returns the number.
QString ApproveOutsourcingOrder(qint64 rowId, const QString& approver);

// Outsourced goods receipts (WS): rows of tzb_wfshd without a header, each receiving one line of
// an approved outsourcing order. Refusals of an approval: empty, or the text naming the missing
// goods, order line (of an approved order), supplier, handler or warehouse row.
QString OutsourcingReceiptRefusal(const QString& docNo);
// Posts the approved receipt inside the approval's transaction: a cash row of −paid on the
// receipt's account (also for 0), a partner row with payable and paid, "ws" rows at the order
// line's material cost (plus the processing price with LabourCostIntoCost), stock, goods
// average, the order lines' received quantity and paid amount, FIFO layers and month rows.
void PostOutsourcingReceipt(const QString& docNo);
// Approves every pending row of the receipt that holds rowId in one transaction (joining the
// caller's); a receipt approved already (by another workstation meanwhile) is refused, nothing
// written. Returns the number.
QString ApproveOutsourcingReceipt(qint64 rowId, const QString& approver);

// Bulk receipts (WS rows with ws_shbz 1): posted like a single receipt at each row's own unit
// cost (ws_cb), then each row's quantity is spread over its processor's open lines of the product
// on approved orders, oldest order number first, the rest on the last line, into tzb_wfshlist.
// A product with no such line is allocated nothing. Runs inside the approval's transaction.
void PostOutsourcingBulkReceipt(const QString& docNo);
// The products of an approved bulk receipt that received no allocation (no open order line at
// their processor), for the window to name.
QStringList UnallocatedBulkProducts(const QString& docNo);

// Material adjustments (WT, header tzb_wftzd with lines tzb_wftzdpl). Refusals: empty, or the
// text naming the missing processor, handler, warehouse or material goods row, an order line
// no longer approved, or a material taken back beyond what the processor holds of it
// (OutsourcingMaterialHeld). Asked before the approval's questions and again inside it.
QString OutsourcingAdjustmentRefusal(const QString& docNo);
// The refusal of cancelling the approved adjustment, or empty: material it sent would come back
// beyond what the processor still holds of it, or from under a later adjustment's take-back.
QString OutsourcingAdjustmentCancelRefusal(const QString& docNo);
// A processor's share of material at the quantity decimals, never above the exact figure: what
// a return brings back of the rest. Cut, not rounded half up, so that a return gives back no
// more than the processor holds; values follow the cut figure. (What an order sends is per unit
// × quantity at the quantity decimals, as every per-unit material is: posting::PerUnitQty.)
double OutsourcingShareQty(double exact);
// What the processor holds of a material for an order's product: what the order sent, plus its
// approved adjustments, less its material returns and what the received products used at the
// order's rate.
double OutsourcingMaterialHeld(const QString& order, const QString& product, const QString& material);
// The same figure as an SQL expression over three SQL expressions naming the order number, the
// product and the material (columns of an outer query, or bound parameters), for statements
// that ask it of many orders at once.
QString OutsourcingMaterialHeldSql(const QString& order, const QString& product, const QString& material);
// Posts the approved adjustment inside its transaction: "wt" rows (quantity −adjustment, source
// the line's order), stock, goods, month row, FIFO matches of the material sent, a cash row of −V
// on "现金" and a partner row with payable = paid = V (V the lines' value).
void PostOutsourcingAdjustment(const QString& docNo);
// Approves the header with that id in one transaction (joining the caller's); an adjustment
// approved already (by another workstation meanwhile) is refused, nothing written. Returns the
// number.
QString ApproveOutsourcingAdjustment(qint64 headerId, const QString& approver);
