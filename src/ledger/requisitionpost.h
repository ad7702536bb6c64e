#pragma once
// Approval and posting of department requisitions (LY: goods out to a department, "ly" rows),
// their returns (LT: goods back against requisition lines, negative "lt" rows and a FIFO layer
// each) and scrap documents (LF: status only). The three share tzb_bmlyd / tzb_bmlysp.
#include <QString>

// Posts an approved requisition; runs inside the approval's transaction.
void PostRequisition(const QString& docNo);
// Posts an approved return; runs inside the approval's transaction. Refuses (AppError, nothing
// written) a line whose requisition line is not approved, does not cover what the line returns
// (returned and written-off quantities counted), or is returned twice by the document.
void PostRequisitionReturn(const QString& docNo);

// ApproveDocument with the postings above: one transaction each. The requisition's stock check
// refuses without AllowZeroStockOut (the window asks before when it is on).
QString ApproveRequisition(qint64 headerId, const QString& approver);
QString ApproveRequisitionReturn(qint64 headerId, const QString& approver);
// A scrap document: status, approver and date only.
QString ApproveScrap(qint64 headerId, const QString& approver);

// The first approved return naming a line of the requisition, or (when none) a text saying its
// lines were written off as consumed; "" when the requisition's approval may be cancelled.
QString RequisitionCancelRefusal(const QString& docNo);
