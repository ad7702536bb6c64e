#pragma once
// The stocktaking (kind PD) on the document kit: for one warehouse, the counted quantity of
// each goods beside the book quantity the system held. Saving with its two date tests, the
// approval guard, approving one or all pending documents, cancelling every document after
// the last stocktaking, the picker's staging and the counted-quantity dialog, the workbook
// import, and the lists of the window. No widgets.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "document/docflow.h"
#include "document/docquery.h"
#include "document/docspec.h"
#include "document/lineimport.h"

const TDocSpec& StocktakingDocSpec();

// ---------------------------------------------------------------- save and approval

struct TStocktakingInput {
  QString number;
  QString date;  // yyyy-MM-dd
  QString warehouseSn, warehouseText;
  QString clerkSn, clerkText;
  QString note;
};

// The save's two tests: another stocktaking of the warehouse dated after the date; a counted
// goods of the number that moved in the warehouse after the day. Empty when neither holds.
QString LaterStocktakingText(const QString& warehouse, const QString& date);
QString LaterBusinessText(const QString& number, const QString& warehouse, const QString& date);

// "保存(F5)": no lines, no warehouse, no handler, the two tests, the question; then one
// transaction that takes a fresh number when the shown one is used by somebody else, writes
// the pending header with the totals of the lines and approves it at once (ApproveOnSave) or
// logs it as pending.
TSaveResult SaveStocktaking(const TStocktakingInput& in);

// The approval guard of the pending tab: '' when the document may be approved.
QString StocktakingGuard(const QString& number, const QString& date, const QString& warehouse);
// One pending stocktaking: the guard (shown), then the approval in one transaction.
ApproveOutcome ApproveStocktakingNumber(const QString& number);
// "审核全部": every listed document in order; the guard's texts are collected and shown in one
// box at the end; the others are approved. Returns the numbers approved.
struct TListedStocktaking {
  QString number, date, warehouse;
};
QStringList ApproveAllStocktakings(const QList<TListedStocktaking>& docs);

// ---------------------------------------------------------------- cancelling after the last one

struct TLastStocktaking {
  QString number, date;  // empty when no stocktaking is approved
};
// The approved stocktaking with the latest date, among equal dates the latest saved.
TLastStocktaking LastStocktaking();
// The numbers of the documents whose ledger rows (other than stocktakings and opening stock)
// have a date text after the date, of every warehouse, in number order.
QStringList DocumentsAfter(const QString& date);
// "取消盘点之后的全部单据": refused when no stocktaking is approved; the question naming the
// last one; then the approval of each later document is cancelled by its kind's routine
// without the per-document question, and the counts are shown.
TCancelAllResult CancelEverythingAfterLastStocktaking();

// ---------------------------------------------------------------- lines: picker and count dialog

// Where lines go: the entry tab's draft or the selected pending document.
struct TCountContext {
  QString number;
  QString warehouse;
  QString date;  // yyyy-MM-dd
  bool pending = false;
};

inline const QString kCountAlreadyAdded =
    QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");

// Whether the goods is staged already or on a line of the context's number (any operator).
bool CountGoodsTaken(const TCountContext& c, const QString& goods);
// Quick add of one goods: a staging row whose count is its book quantity. A goods already
// taken is skipped and marks taken; the caller shows kCountAlreadyAdded once per action, after
// its write. Returns whether it was staged.
bool QuickStageCount(const TCountContext& c, const QString& goods, bool* taken);
// Several goods at once: more than 300 refused; each quick-added under one warned flag.
int StageCountRows(const TCountContext& c, const QStringList& goods);
// OK of the picker: the staging rows become lines of the context's number (the entry tab's
// through AddUnderNumber, a pending document only while it is pending; goods that have a line
// there already are left out) and the staging is cleared, in one transaction. Returns the
// number the lines carry ("" when the pending document is gone: shown).
QString TakeCountStaging(const TCountContext& c);
// The operator's staging rows (value: operator) with the goods' name, unit, model and colour,
// newest first: g_sn, ts_dj (book), ts_sl (count), ts_dzl (cost), ts_zje, ts_je.
QString CountStagingSql();
// The goods of the picker: enabled goods with a stock row in the warehouse (value 1);
// byClass: of the class and its subclasses (values 2 and 3: the class code twice). Columns:
// goods columns and kc_sl.
QString CountPickerGoodsSql(bool byClass);

enum class CountMode {
  Entry,       // "kcpd": a draft line of the entry tab
  Pending,     // "kcpd_modi2": a line of the pending document
  StagedAdd,   // "kcpd_add": a new staging row
  StagedModi,  // "kcpd_modi": a staging row
};
struct TCountStart {
  QString goods, name, model, unit, colour, maker, remark;
  double stock = 0;      // kc_sl of the warehouse, shown as 当前库存
  double bookTotal = 0;  // kc_zsl of the warehouse
  double count = 0;      // what 盘点数量 opens with
};
// What the dialog opens with for the goods (StagedAdd) or the row (other modes).
TCountStart CountDialogStart(CountMode mode, const TCountContext& c, const QString& goods, qint64 rowId);
// OK of the dialog: a count below 0 refused ("数量不能为负数！"); then the row written with the
// warehouse's cost price now. Returns whether the dialog may close.
bool SaveCount(CountMode mode, const TCountContext& c, const TCountStart& start, qint64 rowId, double count);

// ---------------------------------------------------------------- entry and pending tab

// The operator's draft lines of a number (values: number, operator), in line order, with the
// goods' name, unit, model, colour and cysl.
QString CountDraftLinesSql();
// The lines of a saved stocktaking (value: number), newest first, with cysl.
QString CountLinesSql();
struct TCountTotals {
  double count = 0, book = 0;
};
// Sums of pd_sl and kc_sl over every line of the number.
TCountTotals CountTotals(const QString& number);
// 删除 on the entry tab: the operator's rows of that goods under the number.
void DeleteDraftGoods(const QString& number, const QString& goods);
// The header's pd_sl and kc_sl set to the sums over its lines.
void UpdateStocktakingTotals(const QString& number);
// The pending stocktakings whose number contains the key, with cysl and ck_name, limited to
// the operator's warehouses when he is bound, by number.
TQueryStatement PendingStocktakingsStatement(const QString& key);
// "更改日期": as the kit's redating, with the note (trimmed, sanitised, cut to 200 characters).
QString RedatePendingStocktaking(const QString& number, const QString& newDate, const QString& note);

// Query tab. view 0: approved documents of the range whose number contains the key, newest
// number first; 1: their lines whose goods code, short code or name contains the key.
TQueryStatement StocktakingQueryStatement(int view, const QDate& from, const QDate& to, const QString& key);

// ---------------------------------------------------------------- import

// The entry document the import fills.
TLineImportTarget CountImportTarget(const TCountContext& c);
// "导入(F5)": the importable staging rows become lines under the entry number (a fresh one,
// with all the operator's lines, when somebody else uses it). Returns the number.
QString ImportCountLines(const TCountContext& c);
