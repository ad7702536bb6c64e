#pragma once
// Posting of stocktakings (PD): the approval makes the counted warehouse's stock equal to the
// count. Every line whose count differs from its book quantity becomes one "pd" ledger row
// of the signed difference valued at the line's costing price (a shortage at the warehouse's
// running cost at the count's date, which the line then shows); the current stock becomes the
// count, and the book stock, the goods total and the month row move by the difference, the
// moving-average walk runs from the document's date, and the total value of the differences is
// booked as one expense (loss) or income (gain) row. UnpostStocktaking (unpost.h) takes back
// that difference, whatever was cancelled since. A goods counted twice or a count below 0
// refuses the posting.
#include <QString>

// The text that stops a stocktaking whose counted goods moved in its warehouse after its date
// (a ledger row of another document dated after the day's end, an approved later count of
// the goods, or an approved goods issue, stock-in or processed-goods receipt dated after the
// day), naming the first such document; empty when none did. Asked by the approval guard and
// again inside the approval's transaction.
QString StocktakingLaterBusiness(const QString& docNo, const QString& date, const QString& warehouse);

// The refusal of a count's cancel (docNo's rows dated before the day of another approved
// stocktaking of their goods and warehouse): the cancel sets the goods back to the book figures
// the count found, which would undo what the later count found, also when that one, equal to
// the books, wrote no ledger row. "" when none is; opening stock is left out.
QString BeforeApprovedCount(const QString& docNo);

// Posts an approved stocktaking, in one transaction (joining the caller's). Before posting,
// each line's book figures (kc_sl, kc_zsl) and difference value are read again from the
// warehouse's stock row, so that a movement posted since the goods was counted cannot leave
// the stock row and the ledger apart. A missing stock row is created; a missing goods, handler
// or warehouse, and later business of a counted goods, refuse the posting (AppError).
void PostStocktaking(const QString& docNo, const QString& approver = {});

// Approval of one saved stocktaking chosen by its header id, through the kit's approval
// (approved header refused, stray pending copies deleted), then PostStocktaking. Returns the
// number.
QString ApproveStocktaking(qint64 headerId, const QString& approver);
