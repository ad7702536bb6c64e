#pragma once
// Losses (BS: goods written off from one warehouse) and overflows (BY: goods found in excess)
// on the document kit: the two kinds' descriptions, the save, the approvals (posted by
// losspost.h), the line entry through the picker's staging rows and the line dialog, and the
// lists of the pending and query tabs. Neither kind checks stock at any step. No widgets.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "document/docflow.h"
#include "document/docquery.h"
#include "document/docspec.h"

const TDocSpec& LossDocSpec();
const TDocSpec& OverflowDocSpec();
inline const TDocSpec& LossOverflowSpec(bool overflow) { return overflow ? OverflowDocSpec() : LossDocSpec(); }
// The kind of a number by its prefix; nullptr for a number of another kind.
const TDocSpec* LossOverflowSpecOf(const QString& number);
inline bool IsOverflowNumber(const QString& number) { return number.startsWith(QLatin1String("BY"), Qt::CaseInsensitive); }

// The stocktaking's own losses are told apart by this document note.
inline const QString kStocktakingLossNote = QStringLiteral("盘点库存报损");

struct TLossOverflowInput {
  bool overflow = false;
  QString number;
  QString date;  // yyyy-MM-dd
  QString warehouseSn, warehouseText;
  QString clerkSn, clerkText;
  QString note;
};

// "保存(F5)": no lines, no handler, no warehouse, the question; then one transaction that takes
// a fresh number when the shown one is used by somebody else, writes the pending header and
// approves it at once (ApproveOnSave, after CanCheckDoc) or logs it as pending.
TSaveResult SaveLossOverflow(const TLossOverflowInput& in);

// Approval of a pending document of either kind (by its prefix); approving all takes each
// listed number by its own kind.
ApproveOutcome ApproveLossOverflowNumber(const QString& number);
QStringList ApproveAllLossOverflow(const QList<TListedDoc>& docs);

// "更改日期" of a pending document: a new day gives it a fresh number; the note stays.
QString RedatePendingLossOverflow(const QString& number, const QString& newDate);

// ---------------------------------------------------------------- line entry

// Where lines go: the entry tab's draft of the type, or the pending document of the number.
struct TLossContext {
  bool overflow = false;
  QString number;
  QString warehouse;
  QString date;  // yyyy-MM-dd
  bool pending = false;
};
// The context of a pending document: its kind, number and warehouse.
TLossContext PendingLossContext(const QString& number);

// The goods a picker lists: enabled goods with a stock row in the warehouse (value 1), also
// at zero or negative stock; byClass: those of the class (value 2). By goods code; sortColumn
// (a column of the list, checked against a fixed list) and descending change the order.
// Columns: the goods' columns and kc_sl.
QString LossPickerGoodsSql(bool byClass, const QString& sortColumn = {}, bool descending = false);
// The operator's staging rows of the kit's pickers (value: the operator) with goods name, unit, specification, colour.
QString LossStagingSql();
// A staging row for the goods (quick add: quantity 1, no note).
qint64 StageLossGoods(const QString& goods, double qty, const QString& note);
// OK of the picker: the staging rows, in the order staged, become lines of the context's number
// at the stock row's cost price of this moment (the entry tab's number through
// AddUnderNumber; a pending document only while it is still pending, with kcgl 3) and the
// staging is cleared, in one transaction. Returns the number the lines carry ("" when refused).
QString TakeLossStaging(const TLossContext& c);

enum class LossLineMode {
  Entry,       // a draft line of the entry tab
  Pending,     // a line of the pending document
  StagedAdd,   // a new staging row of the picker
  StagedModi,  // a staging row of the picker
};
struct TLossLineValues {
  QString goods;
  qint64 rowId = 0;  // the line or staging row (not for StagedAdd)
  double qty = 1;
  QString note;
  double stock = 0;  // of the goods in the context's warehouse
};
// What the line dialog opens with.
TLossLineValues LossLineStart(LossLineMode mode, const TLossContext& c, const QString& goods, qint64 rowId);
// OK of the line dialog: a quantity not above 0 is refused (shown); a line's amount is its
// stored price × the quantity, rounded to the totals decimals. Returns whether it may close.
bool SaveLossLine(LossLineMode mode, const TLossContext& c, const TLossLineValues& v);

// ---------------------------------------------------------------- lists

// The operator's draft lines of a number (values: number, operator), in line order.
QString LossDraftLinesSql(bool overflow);
// The lines of a saved document (value: number), in line order.
QString LossLinesSql(bool overflow);
// The pending documents of both kinds whose number or note contains the text, limited to the
// operator's warehouses when he is bound; by number. Columns: gl_djh, rq, dnote, a_name, ck_name,
// u_name, djlx, ck_sn.
TQueryStatement PendingLossOverflowStatement(const QString& key);

// The query tab: approved documents of one kind in a date range with the advanced query's keys.
struct TLossFilter {
  QDate from, to;
  bool overflow = false;
  QString warehouse = QStringLiteral("-1"), clerk = QStringLiteral("-1");
  QString stocktaking = QStringLiteral("0");  // "1": only the stocktaking's losses in the summary
};
// view 0: documents (newest number first; key: number or note); 1: per goods, sums sl (key:
// number or line note); 2: every line (number descending).
TQueryStatement LossQueryStatement(int view, const TLossFilter& f, const QString& key);
// The matching lines of one goods item under the summary, newest header first (the stocktaking
// flag does not apply).
TQueryStatement LossGoodsRowsStatement(const TLossFilter& f, const QString& key, const QString& goods);
