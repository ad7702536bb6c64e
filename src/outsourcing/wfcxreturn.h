#pragma once
// Returning the materials of an order line's rest: the quantity of an approved order line that
// was neither received nor returned comes back from the processor as its materials. The order's
// own material lines of the product (with their quantities per product and their warehouses) are
// written again as "-99" rows with negative quantities, stock comes back through positive "wp"
// rows at the order's date, and the line's returned quantity rises. Cancelling the order's
// approval takes all of it back.
#include <QString>

// The rest of the order line with that id: wf_sl − wf_shsl − wf_thsl, less what pending receipts
// hold of it: single receipts naming it, and the part of the processor's pending bulk receipts of
// the product that their approval would put on it (0 for no such approved line).
double OutsourcingLineRest(qint64 lineId);
// The first pending receipt that holds part of the line, or "".
QString PendingReceiptOfLine(qint64 lineId);

// The rest as the messages and the log write it: shortest general form ("2.5", "3").
QString RestText(double rest);

// Writes the return of the line's rest in one transaction (joining the caller's): returned
// material rows, "wp" rows, stock, goods stock, month rows, the running figures and wf_thsl, and
// the log. Raises an AppError (nothing written) when the line is not an approved order line or
// its rest is not above 0. Returns the returned quantity.
double ReturnOutsourcingMaterials(qint64 lineId);

// The window's flow: the refusal when nothing is left, the question, then the return; its
// errors are shown and roll everything back. True when the return was written.
bool RunMaterialReturn(qint64 lineId);
