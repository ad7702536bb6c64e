#pragma once
// Posting of losses (BS) and overflows (BY): goods leave or enter one warehouse without a
// partner. A loss is valued at the warehouse's running cost at approval (its lines then show
// that price), an overflow at the price each line took when it was entered. Neither kind checks stock:
// a loss larger than the stock leaves it negative. The rows carry the running average without
// changing it. UnpostLossDoc and UnpostOverflowDoc (unpost.h) take everything back.
#include <QString>

// Posts an approved loss or overflow (chosen by the number's prefix): one ledger row per line
// in line order (a loss with quantity and amounts negated), the stock rows (a goods without one
// in the warehouse gets one at the line's price), the goods' total stock, the month row, the
// walk from the document date on, the log, and, when the document's value is not 0, one value
// row: an expense of the negative total for a loss, an income of the total for an overflow.
// A line whose goods, or a header whose handler or warehouse, does not exist refuses the
// posting (AppError) rather than posting fewer rows. One transaction, joining the caller's.
// The approver names the ledger rows' checker (empty: the operator).
void PostLossOverflow(const QString& docNo, const QString& approver = {});

// Approval of one saved loss or overflow, chosen by the id of its header in the table of the
// kind, in one transaction through ApproveDocument. Returns the number.
QString ApproveLossOverflow(const QString& prefix, qint64 headerId, const QString& approver);
