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
// approved (id2 = id, received and returned quantities 0) and posted. An order already approved
// is left as it is. Returns the number.
QString ApproveOutsourcingOrder(qint64 rowId, const QString& approver);
