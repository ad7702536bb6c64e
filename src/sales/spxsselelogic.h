#pragma once
// The sales line editor without its widgets: what the dialog starts from for a goods item or
// an existing line, the reference lists it shows, and the one write of a confirmed line.
#include "document/lineeditcalc.h"

#include <QString>

// "spxs_new": the line just added for a new goods item; "spxs": a draft line; "spxs_modish":
// a line of a pending document (it stays its document's operator's); "spxs_add": a new
// staging row of a goods picker; "spxs_modi": a staging row of the picker.
enum class SalesLineMode { New, Draft, Pending, StagedAdd, StagedModi };

// The document kind whose line is edited: a sale, or a customer return (its lines in
// tzb_xsthsp; no total, order number, second remark or cost to type; only the quantity is
// checked; the cost is always the current one), or a sales order (its lines in tzb_xssp; no
// stock check; delivered counts as ordered until approval).
// A gift ("(赠品)") is a sale line given away: price, discount and amounts stay 0, the cost
// is the current one, the unit the goods' base unit; only quantity and note are typed.
enum class SalesLineKind { Sale, Return, Order, Gift };

struct TSalesLineContext {
  SalesLineMode mode = SalesLineMode::Draft;
  SalesLineKind kind = SalesLineKind::Sale;
  QString goodsSn, warehouseSn, customerSn;
  QString date;           // the document's date, yyyy-MM-dd
  qint64 lineId = 0;      // the line written (the staging row with StagedModi)
  QString pendingNumber;  // Pending: the document the line belongs to
};

// The fields the dialog opens with.
struct TSalesLineStart {
  double price = 0, discount = 1, qty = 1, taxRate = 0, taxPrice = 0, retail = 0;
  double baseCost = 0;       // cost per base unit shown (the current cost unless a visible field keeps the line's)
  double stock = 0;          // stock of the goods in the warehouse
  double purchasePrice = 0;  // the goods' preset purchase price
  QString unit, orderNo, remark, remark2;
  QString goodsName, spec, baseUnit, maker, colour, note;
};
// costFieldVisible: the operator may edit the cost, so an existing line keeps its own.
TSalesLineStart OpenSalesLine(const TSalesLineContext& ctx, bool costFieldVisible);

// Whether the cost field is shown (and a line's own cost kept).
bool SaleCostEditable();

// Customer price of the goods in a unit: the base unit, or an extra unit by its name.
double SalesUnitPrice(const QString& customerSn, const QString& goodsSn, const QString& unit, bool baseUnit);
double SalesUnitRetail(const QString& goodsSn, const QString& unit, bool baseUnit);

// Reference lists: the 20 latest approved sale lines of the goods (of the customer unless
// ShowCustomerHistory is "0" or "False"), and the 10 latest quotations to the customer.
// Both take their bound values from the context.
// An order's line lists the latest order lines of the goods instead.
QString SalesLineHistorySql(bool allCustomers, int limit = 20, SalesLineKind kind = SalesLineKind::Sale);
QVariantList SalesLineHistoryParams(const TSalesLineContext& ctx, bool allCustomers);
QString SalesQuotationSql(bool oldestFirst = false);
bool HistoryOfAllCustomers();

// The texts of the dialog that are stored with the line.
struct TSalesLineTexts {
  QString unit, orderNo, remark, remark2;
  double retail = 0;
};

// Writes the confirmed line in one statement. factor: base units per line unit. Returns
// false, writing nothing, when the line is gone (or its pending document was approved or
// deleted meanwhile); the message to show is in *message.
bool StoreSalesLine(const TSalesLineContext& ctx, const TLineStored& v, const TSalesLineTexts& t, QString* message);

inline const QString kGiftMark = QStringLiteral("(赠品)");
inline const QString kGiftQtyNotPositive = QStringLiteral("数量不能为0或负数，重新输入！");
inline const QString kGiftNoStock = QStringLiteral("库存数量小于出库数量，不能出库！");

// The refusal or question of a gift quantity against the stock shown (empty: none).
QList<TLineCheck> GiftLineChecks(double qty, double stock);
// The values of a gift line of qty base units: zero price and amounts, the current cost of
// the goods in the context's warehouse on its date.
TLineStored GiftLineValues(const TSalesLineContext& ctx, double qty);
