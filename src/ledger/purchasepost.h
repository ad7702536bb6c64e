#pragma once
// Posting of purchase receipts (CJ) and purchase returns (CT) and their approval entry points.
#include <QString>

// Posts an approved purchase receipt: cash journal, supplier and invoice ledgers, buyer-paid
// freight and packing, stock-ledger rows (cj), stock per warehouse and goods with the goods'
// average and last purchase price, month rows, purchase-order receipts, the scheduling row and
// the FIFO layers. One transaction (joining the caller's).
void PostPurchaseReceipt(const QString& docNo);
// Posts an approved purchase return (ct rows with negative quantities).
void PostPurchaseReturn(const QString& docNo);

// Makes the lines of a receipt add up to the amount paid (settlement by the amount paid).
void ApplyPurchasePayDifference(const QString& docNo, double due, double paid);
// The same after a header change of a pending receipt (see RebalanceSalesPayDifference).
void RebalancePurchasePayDifference(const QString& docNo, double paid, bool settledByPaid);

// Approval of one saved receipt or return, chosen by the id of its header, in one transaction
// (see ApproveSalesDoc). A return is refused when stock is short and AllowZeroStockOut is off.
QString ApprovePurchaseReceipt(qint64 headerId, const QString& approver);
QString ApprovePurchaseReturn(qint64 headerId, const QString& approver);
