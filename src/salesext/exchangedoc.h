#pragma once
// The goods exchange (kind XH) on the document kit, without widgets: its description, the
// save with its checks, the approval that posts it as a sale (issued goods out, goods taken
// back as negative sales rows), the amounts of draft and pending documents, the line values
// of the line dialog and the goods chooser's selection rows. TF_Xshh and its dialogs gather
// input and call these.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include "document/docflow.h"
#include "document/docquery.h"
#include "document/docspec.h"
#include "sales/salesdoc.h"

const TDocSpec& ExchangeDocSpec();

// What the entry tab holds when the operator saves.
struct TExchangeHeaderInput : TSalesEntryHeader {
  QString originalNo;  // tsn2
};

// "保存(F5)": the refusals (no line, customer, handler, warehouse), the document stock check,
// the confirmation; then one transaction with the number test, the header and, with
// ApproveOnSave, the approval (or the pending log).
TSaveResult SaveExchangeDoc(const TExchangeHeaderInput& in);

// The stock the exchange takes: per goods item the quantity issued minus the quantity taken
// back, against the warehouse's stock. A refusal, or with AllowZeroStockOut a question.
TDocCheck ExchangeStockCheck(const QString& number, const QString& warehouseSn);

// Approves and posts the header with that id inside the caller's transaction (the kind's
// approve hook); returns the number.
QString ApproveExchange(qint64 headerId, const QString& approver);
// The posting of an approved exchange (the header already marked approved).
void PostExchange(const QString& number);

ApproveOutcome ApproveExchangeNumber(const QString& number);
QStringList ApproveAllExchanges(const QList<TListedDoc>& docs);

// The amount due of a number: ls_zje of its lines bar the pseudo goods.
double ExchangeDue(const QString& number);
// A pending exchange's amounts from its lines (only the amount due when the rest goes to the
// customer's account and SalesPaidDefault is on).
void RecomputeExchangeHeader(const QString& number);

// ---------------------------------------------------------------- line dialog

// "spxs": a draft line; "spxs_modish": a line of a pending exchange; "spxs_add": a new
// selection row of the goods chooser; "spxs_modi": a selection row.
enum class ExchangeLineMode { Draft, Pending, StagedAdd, StagedModi };
ExchangeLineMode ExchangeLineModeOf(const QString& editMode);

struct TExchangeLineContext {
  ExchangeLineMode mode = ExchangeLineMode::StagedAdd;
  QString goodsSn, warehouseSn, customerSn;
  qint64 lineId = 0;      // the line or selection row changed
  QString pendingNumber;  // Pending: the exchange the line belongs to
};

struct TExchangeLineInput {
  double qty = 1, price = 0;    // issued
  double qty2 = 1, price2 = 0;  // taken back
  QString note;
};

// What the dialog opens with: the goods, its stock in the warehouse and the line's values.
struct TExchangeLineStart {
  QString goodsName, spec, unit, maker, colour, remark;
  double stock = 0;
  TExchangeLineInput input;
};
TExchangeLineStart OpenExchangeLine(const TExchangeLineContext& ctx);

// The refusal of a line's figures ("" when they stand): each a real figure, not both quantities
// 0, no quantity or price below 0.
QString ExchangeLineRefusal(const TExchangeLineInput& in);
// The refusals and the stock question of a confirmed line, in the order shown.
QList<TDocCheck> ExchangeLineChecks(const TExchangeLineInput& in, double stockShown);

struct TExchangeLineValues {
  double price = 0, price2 = 0, amount = 0, cost = 0, totalCost = 0;
  QString note;
};
// Prices rounded to the money decimals before the amount; amount and cost to the totals
// decimals when that switch is on; the note trimmed and sanitised.
TExchangeLineValues ExchangeLineValues(const TExchangeLineInput& in, double costPrice);

// Writes the confirmed line by its mode; a pending line takes the changing operator's name
// and its exchange's amounts are recomputed in the same transaction. False (with the text
// in *message) when the line or its pending exchange is gone, or ExchangeLineRefusal refuses
// the figures (nothing written).
bool StoreExchangeLine(const TExchangeLineContext& ctx, const TExchangeLineInput& in, QString* message);

// The ten newest sales lines of the goods (of the customer when ShowCustomerHistory is on);
// bound values from *params.
QString ExchangeHistorySql(const TExchangeLineContext& ctx, QVariantList* params);

// ---------------------------------------------------------------- goods chooser

// The operator's selection rows with the goods' names, newest first; one bound value: the operator.
QString ExchangeStagingSql();
// Whether the goods is among the operator's selection rows or already a line of the exchange
// (the operator's draft lines of the shown number, or any line of the pending exchange).
bool ExchangeGoodsPicked(const QString& number, bool pending, const QString& goods);
// 确定: every selection row of the operator, in order, becomes a line of the exchange in
// one transaction, and the selection is cleared. For the draft a number another operator
// holds is replaced first with all the operator's draft lines moving along; a pending
// exchange must still be pending (its amounts are recomputed). Returns the number the lines
// carry, empty when the pending exchange was gone (shown).
QString TransferExchangeStaging(const QString& number, bool pending, const QString& date);

inline const QString kExchangeAskRepeat = QStringLiteral("该商品已添加，需要重复添加吗？");

// ---------------------------------------------------------------- approved exchanges

// The query tab's filter: the range (end day whole), the customer text ("" or "全部客户":
// every customer; otherwise key, pinyin code or name containing it). An operator bound to
// warehouses sees only exchanges of his warehouses.
struct TExchangeQueryFilter {
  QDate from, to;
  QString customer;
};
enum class ExchangeView { Documents = 0, Summary = 1, Lines = 2 };
// The rows of one view: documents (djh, rq, kh_name, yfje, sfje, ...), goods summary (g_sn,
// sl, sl2, zje, ...) or every line with its header's fields.
TQueryStatement ExchangeQueryStatement(ExchangeView view, const TExchangeQueryFilter& f);
// The lines of one approved exchange, and the lines of one goods item in the filter's exchanges.
TQueryStatement ExchangeDocumentLines(const QString& number);
TQueryStatement ExchangeGoodsLines(const TExchangeQueryFilter& f, const QString& goods);
