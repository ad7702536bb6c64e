/*
 * Turns typed quantity, factor and cost into a line's stored figures; amount and base quantity are
 * computed from the cleaned inputs, not the typed ones.
 */
#include "document/costline.h"

#include "base/session.h"
#include "ledger/postingutil.h"

TCostLine CostLineOf(double qty, double factor, double enteredCost) {
  TCostLine c;
  c.qty = posting::KeptQty(qty);
  c.factor = posting::UnitFactor(factor);
  c.unitCost = posting::RoundMoney(enteredCost);
  c.baseQty = posting::KeptBaseQty(c.qty, c.factor);
  const double raw = c.unitCost * c.qty;
  c.amount = IsTrueText(Session().TotalsDecimalsOn) ? posting::RoundTotals(raw) : posting::RoundMoney(raw);
  return c;
}
