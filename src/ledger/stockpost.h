#pragma once
// Stock posting helpers: month rows, the moving-average walk of the stock ledger, the cost
// lookups, the stock check before goods leave a warehouse and the approval hooks.
//
// The stock ledger tzb_goodslist keeps per goods and warehouse, in the order (gl_kdrq, id),
// the stock and value before each row (gl_sqsl, gl_sqje) and the stock, value and
// moving-average cost after it (gl_kc, gl_kczje, gl_pjjj). Every change re-walks only the
// goods and warehouse it touched, and only from its own date on.
#include <QString>
#include <QStringList>
#include <QMap>
#include <QVariantList>
#include <utility>

// A month row holds the warehouse's book stock and its value, what the month-end rebuild makes
// from the ledger (each goods item's last row up to the month's end), whatever still waits for
// a separate goods issue or stock-in: those move the current stock only and leave the rows alone.
//
// Creates the missing placeholder rows (pseudo goods per warehouse) and month rows of
// tzb_kcjs; when it created a month row it fills the new rows (and the rows of later months)
// from the ledger and returns true.
bool EnsureMonthStockRows(const QString& month);
// Sets the warehouse's row of the month, and of every later month that has one, from the ledger
// (RebuildMonthStockFigures).
void UpdateMonthStockRow(const QString& warehouse, const QString& month);
// After a document dated in month: when the warehouse has rows of later months, its rows from
// that month on take the stock quantity and value that the month-end rebuild computes from the
// ledger (each goods item's last row up to the month's end). Returns whether it did; a
// document of the latest month leaves the rows to the caller's own update.
bool RefreshBackdatedMonths(const QString& warehouse, const QString& month);
// The warehouse's existing month rows from the month on, as the month-end rebuild makes them.
void RebuildMonthStockFigures(const QString& warehouse, const QString& fromMonth);

// Keeps a warehouse's month row current through one posting by the change in the book stock of
// the goods the posting touches, instead of summing every goods of the warehouse again.
// Made before the posting writes its ledger rows; apply() after it (in place of
// EnsureMonthStockRows and UpdateMonthStockRow): the month row moves by the difference of those
// goods' book stock and value in the ledger (each one's last row), or is filled from the ledger
// when the month's rows were just created or the goods have rows dated after the month.
class MonthStockChange {
public:
  // goodsSql selects the g_sn of the goods the posting touches, with its parameters. This form
  // knows no month: measured at the book stock of all the ledger, a month with later month rows
  // has its rows from the month on filled from the ledger (the whole warehouse summed again).
  // A posting that knows its month takes the form below.
  MonthStockChange(const QString& warehouse, const QString& goodsSql, const QVariantList& params);
  // Measured in the ledger instead (each goods item's last row up to the month's end): for
  // postings whose value is what the walk leaves (goods coming in re-weigh the average), not
  // what the stock rows were moved by. Made before the posting writes its ledger rows.
  //
  // This form moves every month row of the warehouse from ledgerMonth on (a back-dated document
  // changes the closing of its goods at each later month's end, by what the walk re-costed), by
  // the change in the document's goods' closing at that month's end: one read of those closings
  // before and one after, and one update for all the months. The warehouse's other goods are
  // not summed again.
  MonthStockChange(const QString& warehouse, const QString& goodsSql, const QVariantList& params,
                   const QString& ledgerMonth);
  void apply(const QString& month);

private:
  struct MonthFigures {
    QMap<QString, std::pair<double, double>> byMonth;  // month: the goods' closing stock and value
    qint64 lastRow = 0;  // the newest of the warehouse's month rows from the month on
  };
  MonthFigures monthFigures() const;
  void applyByMonths();
  QString warehouse_, goodsSql_;
  QVariantList params_;
  QString ledgerMonth_;
  std::pair<double, double> before_;
  qint64 lastRowBefore_ = 0;  // the newest month row when the change was measured
  MonthFigures months_;
  quint64 rebuildsBefore_ = 0;  // the warehouse's month-row rebuilds when the change was measured
};

// The month rows of every warehouse and month a posting or a cancellation moves, each measured
// in the ledger (MonthStockChange's ledger form): a month row moves by what the walk leaves for
// the goods, which differs from the amounts the rows carry wherever the walk re-weighs the
// average (goods coming into negative stock, into a warehouse that holds them at another cost,
// a cancellation re-walking later rows). Made before the ledger rows are written or deleted;
// apply() once the ledger has been walked.
class MonthStockChanges {
public:
  using Place = std::pair<QString, QString>;  // warehouse, month ("yyyy-MM", or a date)
  MonthStockChanges(const QList<Place>& places, const QString& goodsSql, const QVariantList& params);
  void apply();

private:
  QList<std::pair<QString, MonthStockChange>> changes_;
};

// Re-walks the running figures of the row's goods and warehouse from the row's date on.
// Mode "0": after a posting wrote the row. Mode "1": before a cancellation deletes the
// row's document, so the walk leaves that document's rows out.
void RecalcMovingCost(const QString& rowId, const QString& mode);

// ghs_name of the ledger row (code qc, quantity 0) by which a set average revalues a stock.
inline const QString kSetAverageMark = QStringLiteral("均价调整");

struct MovementCode;
// How a ledger row moves the running value of its goods and warehouse in the moving-average walk.
enum class WalkWeighing {
  None,              // the row moves goods at the average, which stays
  Weighs,            // the row's booked value is weighed into the average
  KeepsAverage,      // goods taken out of positive stock at cost: the average stays
  TakesBookedValue,  // goods going back at their booked price out of positive stock that stays
                     // positive (a return to the supplier, a production return): the row takes
                     // out what it books, never more than the stock is worth
};
// The one rule the walk and the cost synchronisation share; q is the row's quantity, stock the
// running stock before it.
WalkWeighing WalkWeighingOf(const MovementCode* code, double q, double stock);

struct StockWalkResult {
  int rowsWalked = 0;
  int rowsWritten = 0;  // rows whose running figures changed
  double stock = 0;     // figures after the last row
  double value = 0;
  double average = 0;
};

// One walk of goods × warehouse from a date on (the date of the earliest row a posting wrote
// or a cancellation removes). excludeDoc: rows of this document are left out. The stock's
// cost price kc_cbj takes the final average when setStockCost is true or when the walk
// changed the average of a later receipt-like row, as a back-dated sale before a receipt
// does (unless FixedCostPrice is on).
StockWalkResult RecalcStockRun(const QString& goods, const QString& warehouse, const QString& fromDate,
                               const QString& excludeDoc = {}, bool setStockCost = false);

// Walks every goods × warehouse that has rows of the document once, from the earliest date
// of its rows there. mode "0" or "1" as RecalcMovingCost. The pseudo goods is left out.
void RecalcDocumentStock(const QString& docNo, const QString& mode);

// What a material line's pl_cb holds: the material's cost per unit of product (pl_sl × price,
// the lines of an order) or its own unit value (the lines of an outsourcing adjustment).
enum class MaterialUnitCost { PerProduct, PerMaterial };

// Prices the material lines of a document (table: tzb_scjgdpl, tzb_wfjgdpl or tzb_wftzdpl, their
// own columns pl_gsn, ck_sn, pl_sl, pl_zsl) at the running cost of each material in its
// warehouse at the date: pl_dj, pl_cb (as unitCost says) and pl_zcb for the line. Every line is
// priced before any is written. extraCond narrows the lines (an "and …" clause without
// parameters); warehouse, when given, is where every line's material moves (a document whose
// header names the warehouse) in place of the line's own ck_sn.
void PriceMaterialLinesAtRunningCost(const char* table, const QString& docNo, const QString& date,
                                     const char* extraCond = "", const QString& warehouse = {},
                                     MaterialUnitCost unitCost = MaterialUnitCost::PerProduct);

// Cost price of the goods in the warehouse at the date (rounded to MoneyDecimals).
double GetCostPrice(const QString& goods, const QString& warehouse, const QString& date);
// The running cost of the goods in the warehouse at the place a row dated date (the text the row
// carries) takes when it is written now: the moving average the ledger walk reached with the
// last row dated up to it (the goods' average when there is none). A row later the same day
// comes after it and does not count. Goods that leave at this cost leave the average as it was.
double GetRunningCost(const QString& goods, const QString& warehouse, const QString& date);
// The rows linesSql selects (its parameters bound; it names each row's id i, goods g and
// warehouse w, and may select more columns after them), in id order, each followed by its
// GetRunningCost at the date: the costs of all a document's lines read by one statement.
QList<QVariantList> GetRunningCostsOfRows(const QString& linesSql, const QVariantList& params, const QString& date);
// The rows linesSql selects (as GetRunningCostsOfRows), each followed by the GetCostPrice of its
// goods and warehouse at the date: a document's cost prices read by one statement.
QList<QVariantList> GetCostPricesOfRows(const QString& linesSql, const QVariantList& params, const QString& date);
// The same, each row followed by the GetSalesCostAt of its goods and warehouse at the date.
QList<QVariantList> GetSalesCostsOfRows(const QString& linesSql, const QVariantList& params, const QString& date);
// The running cost just before a given ledger row: the average the walk reached with the row
// before it (date text, then id), or where none precedes it the average the row itself carries
// (the one the walk opens its place at). What a row taking goods out leaves at, so that its
// amount is what the stock loses.
double GetRunningCostBefore(const QString& goods, const QString& warehouse, const QString& date, const QString& rowId);
// The sales cost just before a given ledger row (a sale's or a sales return's): the goods' fixed
// sales cost where it has one, else GetRunningCostBefore. The fixed cost is a sales cost only:
// every other row leaves at the running cost.
double GetCostPriceBefore(const QString& goods, const QString& warehouse, const QString& date,
                          const QString& rowId);
// The sales cost of a sale's row dated date (the text the row carries) written now: the goods'
// fixed sales cost where it has one, the stock's cost price while FixedCostPrice is on, else
// the running cost at the row's place (GetRunningCost): a receipt stamped later the same day
// comes after the row in the walk and is no cost it leaves at.
double GetSalesCostAt(const QString& goods, const QString& warehouse, const QString& date);

// Empty when every goods of the document is covered by the warehouse's stock, otherwise the
// message naming the first goods that is not.
QString CheckDocStock(const QString& docNo, const QString& warehouse, const QString& kind);

// Approval hooks: "ok" lets the approval or cancellation run.
// A settlement folded every ledger row dated up to its cut-off into the carried opening rows:
// approving a document dated up to the latest cut-off would post beside rows that already hold
// that period's end (its stock and money counted on top of the carried figures, and no later
// cancel could take it back). Such an approval is refused; RequireDocumentDate makes this
// check inside every approval's transaction.
QString CanCheckDoc(const QString& docNo, const QString& date);
// A year-end settlement folded every ledger row dated up to its cut-off into the carried opening
// rows: a document dated up to the latest cut-off has no rows of its own left to take back, so
// cancelling its approval would leave its stock and money in the opening rows while it stands
// pending again (and approving it again would book it twice). Such a cancellation is refused;
// the document's date is read from its kind's header.
QString CanUncheckDoc(const QString& docNo);
// The same rule for a document (or ledger row) whose date the caller holds.
QString CanUncheckDocDated(const QString& docNo, const QString& date);
// CanUncheckDoc made inside the cancellation's transaction: raises WriteRefusal with its refusal.
void RefuseUncheckInWrite(const QString& docNo);
// CanCheckDoc made inside the approval's transaction: raises WriteRefusal with its refusal.
void RefuseCheckInWrite(const QString& docNo, const QString& date);
// The cut-off of a settlement of `day` (yyyy-MM-dd): the day's last second.
QString SettlementCutoffOf(const QString& day);
