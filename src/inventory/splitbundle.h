#pragma once
// Splits (CF: one goods taken out of a warehouse becomes several goods, each arriving in a
// warehouse of its own) and bundles (KB: several goods, each leaving a warehouse of its own,
// become one goods) on the document kit: the two kinds' descriptions, the save with its
// template step, the bundle's unit cost, the line entry through the pickers' staging rows and
// the line editors, the templates, and the lists. Posted by splitpost.h. No widgets.
#include <QDate>
#include <QList>
#include <QString>

#include "document/docflow.h"
#include "document/docquery.h"
#include "document/docspec.h"

const TDocSpec& SplitDocSpec();
const TDocSpec& BundleDocSpec();
inline const TDocSpec& SplitBundleSpec(bool bundle) { return bundle ? BundleDocSpec() : SplitDocSpec(); }
// The kind of a number by its prefix; nullptr for a number of another kind.
const TDocSpec* SplitBundleSpecOf(const QString& number);

// The unit cost of a bundle: the lines' total over its quantity (1 when 0 or less), kept to the
// columns' 8 decimals.
double BundleUnitCost(double linesTotal, double qty);
// The total of the lines of a number: the operator's draft lines, or all lines of a saved one.
double SplitBundleLinesTotal(bool bundle, const QString& number, bool draftOnly);
// Rewrites a pending bundle's kb_cbj from its lines (joins the caller's transaction).
void RecomputeBundleCost(const QString& number);

struct TSplitBundleInput {
  bool bundle = false;
  QString number;
  QString date;  // yyyy-MM-dd
  QString warehouseSn, warehouseText;  // split: where the goods leaves; bundle: where it arrives
  QString goods;                        // the header goods
  double cost = 0;                      // split: the header goods' cost shown (a bundle's is computed)
  double qty = 0;
  QString clerkSn, clerkText;
  QString note;
  bool asTemplate = false;  // "该单据作为模板"
};

// "下一步(&N)": no warehouse, no header goods, a quantity not above 0, and for a split a quantity
// above the stock of the goods in the split warehouse are refused (shown). True when it may go on.
bool CheckSplitBundleStep(const TSplitBundleInput& in);

// The result preview of the entry tab after those checks: the window's rows of tzb_cfsptmp
// written anew, the header goods first (split: what leaves, bundle: what arrives, at the
// document's cost), then each draft line, each with the stock of its warehouse before and
// after. One transaction.
void WriteSplitBundlePreview(const TSplitBundleInput& in);
// The window's preview rows (value: operator), in order.
QString SplitBundlePreviewSql();

// "确定(F5)": no lines, no handler, no warehouse, a template with a quantity other than 1, the
// question; then one transaction that takes a fresh number when the shown one is used by
// somebody else, writes the pending header (a bundle's cost from its lines), replaces the
// goods' template of the kind when asked, and approves at once (ApproveOnSave, after
// CanCheckDoc) or logs it as pending.
TSaveResult SaveSplitBundle(const TSplitBundleInput& in);

ApproveOutcome ApproveSplitBundleNumber(const QString& number);
QStringList ApproveAllSplitBundle(const QList<TListedDoc>& docs);

// ---------------------------------------------------------------- templates

// Replaces the goods' template of the kind by the lines of the number (joins the caller's
// transaction).
void SaveSplitBundleTemplate(bool bundle, const QString& goods, const QString& number);
// Loads the goods' template × qty as the operator's lines of the entry number (a fresh number
// when another operator's lines use it; the operator's earlier lines of the number replaced),
// each line at its goods' average cost g_pjjj. One transaction. Returns the number.
QString LoadSplitBundleTemplate(bool bundle, const QString& number, const QString& date, const QString& goods, double qty);
// The goods with a template of the kind, by code; and the template lines of one goods (values:
// goods) with their goods and warehouse names.
QString TemplateGoodsSql(bool bundle);
QString TemplateLinesSql(bool bundle);

// ---------------------------------------------------------------- line entry

struct TSplitBundleContext {
  bool bundle = false;
  QString number;
  QString date;        // yyyy-MM-dd
  QString headerGoods; // never listed by the pickers
  bool pending = false;
};
TSplitBundleContext PendingSplitBundleContext(const QString& number);

// The goods a picker lists: split: every active goods (no value); bundle: those with a stock row
// in the warehouse (value 1); byClass adds the class (one more value); the header goods (last
// value) is left out. sortColumn (checked against a fixed list) and descending set the order.
QString SplitBundlePickerGoodsSql(bool bundle, bool byClass, const QString& sortColumn = {}, bool descending = false);
// The operator's staging rows (value: operator), newest first, with goods and warehouse names.
QString SplitBundleStagingSql();
// A line's amount: quantity × cost, rounded to the totals decimals only when they are on.
double SplitBundleAmount(double cost, double qty);
// A direct add (double-click): one at the cost price of the goods in the warehouse at the date;
// a bundle refuses (shown) a goods with less than 1 in stock there. Returns whether staged.
bool DirectAddSplitBundle(const TSplitBundleContext& c, const QString& goods, const QString& warehouse, double stock);
// OK of the picker: the staging rows become lines of the context's number (the entry number
// through AddUnderNumber; a pending document while still pending, with kcgl 5, its bundle cost
// kept current), in one transaction. Returns the number ("" when refused).
QString TakeSplitBundleStaging(const TSplitBundleContext& c);

enum class SplitBundleLineMode { Entry, Pending, StagedAdd, StagedModi };
struct TSplitBundleLine {
  QString goods;
  qint64 rowId = 0;
  double qty = 1, cost = 0;
  QString warehouse;
  double stock = 0;  // of the goods in the line's warehouse
};
// What the editor opens with (StagedAdd: quantity 1 at the cost price in the warehouse).
TSplitBundleLine SplitBundleLineStart(SplitBundleLineMode mode, const TSplitBundleContext& c, const QString& goods,
                                      qint64 rowId, const QString& warehouse);
// OK of the editor: quantity not above 0 refused; a bundle line above the stock of its warehouse
// refused; then the row is written (a pending bundle's cost kept current). Returns whether it may close.
bool SaveSplitBundleLine(SplitBundleLineMode mode, const TSplitBundleContext& c, const TSplitBundleLine& v);

// ---------------------------------------------------------------- lists

QString SplitBundleDraftLinesSql(bool bundle);  // values: number, operator
QString SplitBundleLinesSql(bool bundle);       // value: number
// Pending documents of a kind by number; the key (trimmed, sanitised) is looked for in the
// header goods' name, short code, code and model, the number and the note.
TQueryStatement PendingSplitBundleStatement(bool bundle, const QString& key);
// The advanced query's keys ("" or "-1": any), shared by both query tabs.
struct TSplitBundleFilter {
  QString warehouse, clerk;
};
// Approved documents of a kind in a range, newest number first (key as above).
TQueryStatement SplitBundleQueryStatement(bool bundle, const QDate& from, const QDate& to, const QString& key,
                                          const TSplitBundleFilter& filter = {});

// ---------------------------------------------------------------- entry tab

// The goods the entry tab's goods panel offers for the header (active goods, not the placeholder,
// not a line of the entry number): split: those with a stock row in the warehouse, with its kc_sl
// and kc_cbj (values: warehouse, number); bundle: every such goods with its total stock as kc_sl
// (value: number). sortColumn (checked against a fixed list) sets the order, by code otherwise.
QString SplitBundleHeaderGoodsSql(bool bundle, const QString& sortColumn = {}, bool descending = false);
// The stock row of a goods in a warehouse: found, kc_sl, kc_cbj.
struct TSbStockRow {
  bool found = false;
  double qty = 0, cost = 0;
};
TSbStockRow SplitBundleStockRow(const QString& warehouse, const QString& goods);
// The entry tab's bundle cost: the operator's draft lines' total and that over the quantity.
struct TSbBundleCost {
  double total = 0, unitCost = 0;
};
TSbBundleCost EntryBundleCost(const QString& number, double qty);
// "更改日期": the pending document takes the date (a new day: a fresh number for header and
// lines) and the note, in one transaction. Returns the number it carries afterwards.
QString RedatePendingSplitBundle(const QString& number, const QString& newDate, const QString& note);
// Drops the operator's draft lines of the number (a draft discarded), in one transaction.
void DiscardSplitBundleDraft(bool bundle, const QString& number);
// Deletes one of the operator's draft lines.
void DeleteSplitBundleDraftLine(bool bundle, const QString& number, qint64 lineId);
