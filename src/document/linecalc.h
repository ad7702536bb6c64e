#pragma once
// The arithmetic of one document line after an edit of its price, price with tax, tax rate,
// quantity or discount. Every rounding adds 0.000000001 first and takes halves away from
// zero; per-unit amounts use the money decimals, line totals the totals decimals.
//   amount = round(round(price × discount, md) × quantity, td)
//   total  = round(round(price with tax × discount, md) × quantity, td)
//   tax    = round(round((price with tax − price) × discount, md) × quantity, td)
#include <QString>

struct TDocSpec;

enum class LineField { Price, TaxPrice, TaxRate, Qty, Discount };

struct TLineAmounts {
  double price = 0, taxPrice = 0, taxRate = 0, discount = 1, qty = 0, baseQty = 0;
  double amount = 0, taxAmount = 0, total = 0, cost = 0, totalCost = 0, issued = 0;
};

struct TLineDecimals {
  int money = 2;   // md
  int totals = 2;  // td: TotalsDecimals when TotalsDecimalsOn, else md
};
TLineDecimals SessionLineDecimals();

// The line after the edit. value is already the accepted number (see ParseLineValue);
// factor: base units per line unit; issueLater: delivered quantity stays 0 (goods issue).
TLineAmounts RecalcLine(TLineAmounts line, LineField field, double value, const TLineDecimals& d,
                        double factor = 1, bool issueLater = false);

// Reads what the operator typed for a field. Empty, negative (prices, rates) or not above 0
// (quantity, discount) take the replacement the line rules give (0 for prices and rates,
// 1 for quantity and discount). Letters, or a number beyond what the column can hold, give
// false with the message to show.
bool ParseLineValue(const QString& text, LineField field, double* value, QString* message);

// The refusal of a value a caller hands StoreLineEdit / StoreStagingLineEdit past
// ParseLineValue (a second workstation, a stale grid): a price, price with tax or rate that is
// no real figure or below 0, a quantity or discount not above 0 (a quantity at the quantity
// decimals), or beyond kMaxLineValue; "" when the value stands.
QString LineValueRefusal(LineField field, double value);
// The same refusal raised as an AppError.
void RequireLineValue(LineField field, double value);
// A picked quantity and price (a picker's pick before it becomes a line) as RequireLineValue
// takes them; a finite price below 0 stands for "the goods' default price" and passes.
void RequirePickedFigures(double qty, double price);
// The picked goods still exist ("商品“X”已不存在，请重新选择！" when not). A writer asks before its
// transaction and again inside it, since another workstation may delete the goods in between.
void RequirePickedGoods(const QString& goods);

// The field name the grids pass ("dj", "taxdj", "tax", "sl", "dzl").
bool LineFieldFromName(const QString& name, LineField* field);

// The largest magnitude a price, rate or quantity may take (13 digits before the point, as
// the amount edits allow).
inline constexpr double kMaxLineValue = 1e13;

// Applies the edit to the stored line with that id in one statement (spec.line columns;
// factor from the goods' unit when extra units are on); a value LineValueRefusal refuses
// raises its refusal as an AppError, nothing written. The minimum discount of sales is
// the caller's business (it decides the value). Returns false, changing nothing, when the
// line no longer exists.
// The line is written through the line gate: only while it is in the scope's document (the
// operator's draft or the pending document named).
struct TLineScope;
bool StoreLineEdit(const TDocSpec& spec, const TLineScope& scope, qint64 lineId, LineField field, double value);
// The same for a work row of a picking list (no document yet: the kind's draft condition alone).
bool StoreStagingLineEdit(const TDocSpec& spec, qint64 lineId, LineField field, double value);
