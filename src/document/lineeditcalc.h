#pragma once
// The arithmetic of the line editor dialogs of sales, sales orders and returns: the fields
// recompute each other while the operator types, the checks before a line is accepted, and
// the values a confirmed line stores. Widget-free; the dialogs feed it every change.
//
// Fields: P unit price, D discount rate (1 = none), Q quantity, T tax rate in per cent,
// PT tax-inclusive unit price, Z line total, C cost per base unit, F unit factor.
#include "document/linecalc.h"

#include <QList>
#include <QString>

enum class LineEditRules {
  Sale,    // the tax-inclusive price is rounded to the money decimals on every price change
  Return,  // the tax-inclusive price follows the price unrounded
};

enum class LineRecalcState { Idle, Opening, TotalDriven };

class TLineEditCalc {
 public:
  TLineEditCalc(const TLineDecimals& d, bool discountEnabled, LineEditRules rules = LineEditRules::Sale);

  double price() const { return m_price; }
  double discount() const { return m_discount; }
  double qty() const { return m_qty; }
  double taxRate() const { return m_taxRate; }
  double taxPrice() const { return m_taxPrice; }
  double total() const { return m_total; }
  double discountedPrice() const { return m_discounted; }  // round(P × D, md), the label beside D
  LineRecalcState state() const { return m_state; }

  // Opening fills the fields without recalculating; FinishOpening recomputes PT and Z from
  // P, T, D and Q once. Values read from a stored line may carry their own PT.
  void BeginOpening();
  void FinishOpening();

  // A change of a field, typed or set by the dialog. Setting the value a field already
  // holds is no change.
  void SetPrice(double p);
  void SetDiscount(double d);
  void SetQty(double q);
  void SetTaxRate(double t);
  // Sets PT without recalculating (the value of a stored line while opening).
  void LoadTaxPrice(double pt) { m_taxPrice = pt; }

  // A key released in the tax-inclusive price field: P follows PT.
  void TaxPriceTyped(double pt);
  // A key released in the total field: the discount (discounts on) or the price (off)
  // follows the total, which stays as typed.
  void TotalTyped(double z);

  // On confirmation: a total typed over a price of 0 becomes the price (discount 1, tax 0).
  void ApplyPriceFromTotal();

 private:
  void PriceChanged();  // discounted price and PT from P, then the total
  void UpdateTotal();   // Z from Q, PT and D

  TLineDecimals m_dec;
  bool m_discountEnabled;
  LineEditRules m_rules;
  double m_price = 0, m_discount = 1, m_qty = 1, m_taxRate = 0, m_taxPrice = 0, m_total = 0, m_discounted = 0;
  LineRecalcState m_state = LineRecalcState::Idle;
  bool m_absorbPriceChange = false;
};

// What the checks before storing a line need to know besides the fields.
struct TLineCheckContext {
  QString minDiscountText;     // the minimum sale discount as stored ("" or "0": none)
  double stockShown = 0;       // stock of the goods in the document's warehouse
  bool allowZeroStockOut = false;
  double factor = 1;           // base units per line unit
  double purchasePrice = 0;    // the goods' preset purchase price per base unit
  double costPrice = 0;        // cost per base unit
};

struct TLineCheck {
  enum Kind { Refuse, Ask } kind;
  QString text;
};

// The refusals and questions of a sale line in the order they are shown. The list ends at
// the first refusal; a question answered No stops the confirmation there.
QList<TLineCheck> SaleLineChecks(const TLineEditCalc& calc, const TLineCheckContext& ctx, int moneyDecimals);

// Returns take only the quantity check: the message, or empty when the line may be stored.
QString ReturnLineRefusal(double qty);

// The values a confirmed line stores.
struct TLineStored {
  double price = 0, discountedPrice = 0, taxPrice = 0, discountedTaxPrice = 0;
  double qty = 0, discount = 1, taxRate = 0, baseQty = 0;
  double amount = 0, taxAmount = 0, total = 0;
  double unitCost = 0, costAmount = 0, baseCost = 0, factor = 1;
};
TLineStored LineStoredValues(const TLineEditCalc& calc, const TLineDecimals& d, double factor, double baseCost);
// What the writer of a confirmed line refuses itself (a caller without the dialog): a quantity
// not above 0 at the quantity decimals, a discount not above 0, or any value that is no real
// figure; "" when the line may be stored.
QString StoredLineRefusal(const TLineStored& v);
