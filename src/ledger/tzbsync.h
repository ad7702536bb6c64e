#pragma once
// Outbound cost synchronisation, without widgets: every ledger row of the movements valued at
// cost (losses, overflows, material issues, requisitions and their returns, customer loans and
// loan returns, points redemptions, sales and sales returns) from a start date on gets the cost
// price just before it, and optionally its document line too. The difference check runs the
// same rewrite for the goods whose summary row shows a difference.
//
// A run is one transaction: an error anywhere rolls every goods item of the run back. Each
// goods and warehouse that had a row rewritten is walked again from the start date, so running
// average, stock value and the stock's cost price agree with the ledger afterwards.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct TCostSyncPair {
  QString goods, warehouse;
  bool operator==(const TCostSyncPair&) const = default;
};

// The movement codes whose rows are valued at the cost before them.
const QStringList& CostSyncCodes();

// The goods and warehouse pairs with rows taking part dated on or after start, restricted to
// one warehouse unless it is "-1"; ordered by goods code and warehouse code.
QList<TCostSyncPair> CostSyncPairs(const QString& start, const QString& warehouse);

// The rewrite of one goods item in one warehouse (inside the caller's transaction); a sale or
// sales return whose rows changed has its header's profit summed from them again. Returns the
// number of ledger rows whose price changed.
// The leaving rows of transfers, splits, bundles, counts and product scraps take part too, and
// carry their new value on: a transfer's receiving rows and a bundle's goods follow (those runs are walked
// again and added to moved), and the value rows of losses, overflows, counts, splits and
// bundles book what their rows book.
int SyncGoodsCost(const QString& goods, const QString& warehouse, bool rewriteLines, const QString& start,
                  QList<TCostSyncPair>* moved = nullptr, bool sales = true);

// The pairs in one transaction with the walk afterwards; progress(done, total) after each pair.
// Returns the number of ledger rows rewritten; an error rolls back and is raised again.
using TCostSyncProgress = std::function<void(int done, int total)>;
int RunCostSync(const QList<TCostSyncPair>& pairs, bool rewriteLines, const QString& start,
                const TCostSyncProgress& progress = {}, bool sales = true);

// Goods × warehouse with the date from which rows were taken out of the ledger.
struct TCostSyncRun {
  QString goods, warehouse, from;
};
// The runs of the ledger rows that the condition selects (taken before those rows are deleted).
QList<TCostSyncRun> CostSyncRunsOf(const QString& where, const QVariantList& params);
// After rows were taken out of the ledger (a cancellation, a deleted entry): the leaving rows
// from each run's date on carry the running cost at their place again, with their lines, value
// rows and what they carry on (a transfer's receiving side), as the cost synchronisation makes
// them, inside the caller's transaction. Without this a receipt's cancel would leave later
// leaving rows booking its cost: value that no longer stands in stock. Sales and returns take
// part only when their costs follow the stock at approval. Under FIFO a sale's cost comes from the
// layers it took, as the synchronisation prices it; every other row keeps to the running cost.
void RepriceAfterRemoval(const QList<TCostSyncRun>& runs);

// The warehouses of a difference check: the one chosen, or every warehouse in the order of id.
QStringList CostSyncWarehouses(const QString& warehouse);

// One summary row as the difference check reads it.
struct TDifferenceRow {
  QString goods;
  double ceje = 0;  // the amount difference
};
// The pairs a difference check rewrites: each row whose difference lies beyond ±1 (the pseudo
// goods never), in each warehouse.
QList<TCostSyncPair> DifferencePairs(const QList<TDifferenceRow>& rows, const QStringList& warehouses);
