#pragma once
// Posting of stock transfers (DB): goods leave the source warehouse (ck_out) and arrive in the
// target warehouse (ck_in) at the source's running cost at the document date, so that the
// source keeps its average and the target receives the value the source loses. The company's total stock and the
// goods' own figures (g_kc, g_pjjj) do not change; per warehouse the stock rows, the month
// rows and the moving-average walk do. UnpostStockTransfer (unpost.h) takes it all back.
#include <QString>

// Posts an approved transfer: per line, in line order, an inbound "db" row for the target and,
// after all of them, an outbound row for the source (quantity in base units, price per base
// unit, amount = running cost × quantity; on the cost and selling-price bases the lines show
// that price, on the purchase-price basis they keep theirs); the stock rows (a target without one gets a row
// at the line's base-unit price), the month rows of both warehouses, the walk from the
// document date on and the log. A line whose goods, or a header whose handler or warehouse,
// does not exist refuses the posting (AppError) rather than posting fewer rows. One
// transaction, joining the caller's. The approver names the ledger rows' checker (empty: the
// operator).
void PostStockTransfer(const QString& docNo, const QString& approver = {});

// Approval of one saved transfer, chosen by the id of its header, in one transaction: both
// warehouses must exist, the source's stock is checked (a shortage refuses when
// AllowZeroStockOut is off; with it on the caller has asked), the header is marked approved,
// stray pending copies of its number go, and the transfer is posted. An approved header is
// refused ("该单据已经审核！"), so a transfer is never posted twice. Returns the number.
QString ApproveStockTransfer(qint64 headerId, const QString& approver);
