#pragma once
// How lines reach a stock transfer: the goods picker stages goods in the operator's staging
// rows (tzb_tempspxf2) and hands them over on OK; the line dialog sets quantity, unit and
// price of one goods item (a new staged row, a staged row, a draft line or a pending line);
// barcode entry writes a line at once. All three price a line by TransferPriceBasis and
// check the stock of the source warehouse. Questions and refusals go through the dialog
// service; no widgets.
#include <QList>
#include <QString>

enum class TransferBasis {
  Cost,      // "0" (and anything unknown): cost price in the source warehouse at the date
  Selling,   // "1": priced at cost, but the amount and the print show the selling value
  Purchase,  // "2": the goods' (or the extra unit's) purchase price
};
TransferBasis CurrentTransferBasis();

// Where lines go: the entry tab's draft ("kcdb") or the selected pending document ("kcdbsh").
struct TTransferContext {
  QString number;
  QString warehouse;  // the source warehouse
  QString date;       // yyyy-MM-dd
  bool pending = false;
};

// A unit of a goods item as a line takes it: the base unit (factor 1) or one of its extra
// units, with that unit's purchase and selling price and barcode.
struct TTransferUnit {
  QString unit;
  double factor = 1;
  double purchase = 0;
  double selling = 0;
};
TTransferUnit TransferUnitOf(const QString& goods, const QString& unitName = {});
// The price a line starts with in that unit: the unit's purchase price with basis "2", else
// the cost price in the warehouse at the date times the factor.
double TransferStartPrice(const QString& goods, const TTransferUnit& u, const QString& warehouse, const QString& date);

// Amount of a quick add or a scan: price (selling price with basis "1") × quantity, rounded
// to the totals decimals only when they are on.
double TransferQuickAmount(double price, double selling, double qty);
// Amount of the line dialog: rounded to the money decimals, or to the totals decimals when on.
double TransferDialogAmount(double price, double selling, double qty);

// ---------------------------------------------------------------- the picker

inline constexpr int kMaxTransferBatch = 300;

// The answer of one add action to the stock question, kept for the rest of the action.
enum class StockAnswer { NotAsked, Refused, Accepted };

// Quick add of one goods item with quantity qty: when the stock is below qty the question (or
// the refusal) comes once per action; a goods item the answer refuses is skipped. Returns
// whether a staging row was written.
bool QuickStageTransfer(const TTransferContext& c, const QString& goods, double stock, double qty, StockAnswer* answer);

struct TTransferPickRow {
  QString goods;
  double stock = 0;
};
// "加入所选商品" with several rows: more than 300 and a default quantity not above 0 are
// refused (shown); the rows are quick-added in order under one answer. Returns how many.
int StageTransferRows(const TTransferContext& c, const QList<TTransferPickRow>& rows, double qty);
// A default quantity not above 0 is refused (shown) before a quick add.
bool CheckDefaultQty(double qty);

// The goods a picker lists: enabled goods with a stock row in the warehouse (value 1), by
// stock row; byClass: those whose class begins with the class code (value 2), by code
// descending. Columns: the goods' columns, kc_sl, ck_sn, kc_cbj.
QString TransferPickerGoodsSql(bool byClass);
// The operator's staging rows (value: the operator) with goods name, specification, colour.
QString TransferStagingSql();
// OK of the picker: the staging rows, in the order staged, become lines of the context's
// number (the entry tab's number through AddUnderNumber; a pending document only while it is
// still pending) and the staging is cleared, in one transaction. Returns the number the lines
// carry ("" when the pending document is gone: shown).
QString TakeTransferStaging(const TTransferContext& c);

// ---------------------------------------------------------------- the line dialog

enum class TransferLineMode {
  Entry,       // "kcdb": a draft line of the entry tab
  Pending,     // "modish": a line of the pending document
  StagedAdd,   // "kcdb_add": a new staging row of the picker
  StagedModi,  // "kcdb_modi": a staging row of the picker
};

struct TTransferLineValues {
  QString goods;
  qint64 rowId = 0;  // the line or staging row (not for StagedAdd)
  QString unit;
  double qty = 1, price = 0, selling = 0;
  double stock = 0;  // of the goods in the source warehouse, as the dialog shows it
};
// What the dialog opens with for the goods (StagedAdd) or the row (other modes).
TTransferLineValues TransferLineStart(TransferLineMode mode, const TTransferContext& c, const QString& goods,
                                      qint64 rowId);
// A change of unit in the dialog: that unit's purchase and selling price, the price then the
// cost price × factor unless the basis is "2".
TTransferLineValues TransferUnitChanged(const TTransferLineValues& v, const TTransferContext& c, const QString& unit);
// OK of the dialog: quantity not above 0 refused; more than the shown stock refused, or asked
// when stock may go below zero; then the row is written. Returns whether the dialog may close.
bool SaveTransferLine(TransferLineMode mode, const TTransferContext& c, const TTransferLineValues& v);

// ---------------------------------------------------------------- barcode entry

// The part of a scanned text that is looked up: trimmed, cut at the first "，".
QString ScannedTransferCode(const QString& text);
struct TTransferScan {
  bool added = false;
  bool clearField = false;
  QString number;  // the number the lines carry afterwards
  qint64 lineId = 0;
};
// A code scanned into the entry tab's draft: entry right, goods of the code in the source
// warehouse, enabled, the no-repeat option, the unit of the code, the stock question, then
// the line (one more of the same code and goods when scans accumulate).
TTransferScan ScanTransferCode(const TTransferContext& c, const QString& code, bool refuseDuplicates);
