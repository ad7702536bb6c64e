#pragma once
// Posting of splits (CF: one goods leaves a warehouse, several goods arrive, each in a
// warehouse of its own) and bundles (KB: several goods leave, each from a warehouse of its
// own, one goods arrives). What leaves does so at its warehouse's running cost at approval: a
// split's header goods (the header then shows it) and a bundle's lines (the lines then show it,
// and the bundle goods arrives at their total); a split's lines arrive at their own values, and
// what the two sides differ by is booked as one expense row. A split takes no more than its
// goods' stock; a bundle's lines are checked as a sale's goods are (BundleStockShortage).
// UnpostSplitDoc and UnpostBundleDoc (unpost.h) take everything back.
#include <QString>

// Posts an approved split or bundle (chosen by the number's prefix): the header's ledger row
// (split: out, bundle: in) and one row per line in its own warehouse, in line order; the
// stock rows (a missing one created at the row's price), the goods totals, the average cost of
// the lines' goods over all warehouses (the row's price when their book stock sums to 0; the
// header goods keeps its own), the month rows of every warehouse touched, the walk from the
// document date on, the log, and the expense row when the amounts do not sum to 0. A header
// or line whose goods or warehouse, or a header whose handler, does not exist refuses the
// posting (AppError) rather than posting fewer rows. One transaction, joining the caller's.
void PostSplitBundle(const QString& docNo, const QString& approver = {});

// The shortage a bundle's lines would leave in their warehouses, worded as CheckRowsStock words
// it ("" when none, and for a split).
QString BundleStockShortage(const QString& docNo);

// Approval of one saved split or bundle by the id of its header, in one transaction through
// ApproveDocument. Returns the number.
QString ApproveSplitBundle(const QString& prefix, qint64 headerId, const QString& approver);
