#pragma once
// Approval and posting of production receipts (SC: products into a warehouse, "sc" rows, a FIFO
// layer per line) and production returns (ST: the same with the opposite sign, "st" rows drawn
// from the production layers first). Both live in tzb_scrkd / tzb_scrksp.
#include <QString>

// Post inside the approval's transaction. Refuse (AppError, nothing written) a document whose
// department does not exist.
void PostProductionReceipt(const QString& docNo);
void PostProductionReturn(const QString& docNo);

// ApproveDocument with the postings above, one transaction each; the return's stock check
// refuses without AllowZeroStockOut (the window asks before when it is on).
QString ApproveProductionReceipt(qint64 headerId, const QString& approver);
QString ApproveProductionReturn(qint64 headerId, const QString& approver);
