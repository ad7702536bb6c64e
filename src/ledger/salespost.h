#pragma once
// Posting of sales (XS) and sales returns (XT), the renumbering of drafts that operators saved
// under one number, and the approval entry points that mark a document approved and post it
// in one transaction.
#include <QString>

// Posts an approved sale: cash journal, customer and invoice ledgers, seller-paid freight and
// packing, line costs and profit, FIFO matches, stock-ledger rows (xs), stock per warehouse
// and goods, month rows, sales-order deliveries and the scheduling row. Runs in one
// transaction (joining the caller's).
void PostSalesDoc(const QString& docNo);

// Posts an approved customer return (xt rows with negative quantities).
void PostSalesReturn(const QString& docNo);

// Cost of the return's lines of one goods (FIFO costing): the latest purchase price up to the
// date, else the earliest one after it, else the stock's cost, else the goods' average.
void SetSalesReturnCost(const QString& docNo, const QString& goods, const QString& warehouse, const QString& date);

// Makes the lines of a sale add up to the amount paid (settlement by the amount paid).
void ApplySalesPayDifference(const QString& docNo, double due, double paid);
// After a header change of a pending sale: the balancing line of the earlier amount paid is
// dropped (the due taken again from the lines when it carried part of it), then, settled by
// the amount paid, the new amount paid is balanced. One transaction (joining the caller's).
void RebalanceSalesPayDifference(const QString& docNo, double paid, bool settledByPaid);

// Approval of one saved sale or sales return, chosen by the id of its header: renumbers
// conflicting drafts, checks the stock (with AllowZeroStockOut off a shortage refuses the
// approval; with it on the caller has asked the operator beforehand), marks the header
// approved by the approver, deletes stray pending headers of the number and posts — all in
// one transaction, so an error leaves the document untouched. Returns the document number.
QString ApproveSalesDoc(qint64 headerId, const QString& approver);
// The refusal of a sale that takes more of a sales-order line it was imported from than is
// left to deliver of it ("" when none). Asked inside the sale's approval with sales orders on.
QString SaleBeyondOrder(const QString& docNo);
QString ApproveSalesReturn(qint64 headerId, const QString& approver);

// A sale is returned whole once: the refusal of a second whole return.
inline const QString kSaleReturnedWhole = QStringLiteral("该单据已经进行过整单退货，不能重复退货！");
// The sale the return was copied from when another approved return copied from it already
// took one of the same sale lines back ("" when none): such a return is refused at approval,
// inside its transaction.
QString SaleReturnedWholeElsewhere(const QString& returnNo);
