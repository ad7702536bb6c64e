/*
 * Keeps the price, tax price, discount, quantity, tax rate and total of a line in step while it is
 * being edited, then checks the result and turns it into the figures to store. The setters
 * calculate forward from price to total, while TaxPriceTyped and TotalTyped work back from the
 * typed figure. Both directions share m_state and m_absorbPriceChange, which keep a derived price
 * from setting off a recalculation over the typed figure. Initial values are loaded between
 * BeginOpening and FinishOpening.
 */
#include "document/lineeditcalc.h"

#include "ledger/postingutil.h"

using posting::RoundTo;

TLineEditCalc::TLineEditCalc(const TLineDecimals& d, bool discountEnabled, LineEditRules rules)
    : m_dec(d), m_discountEnabled(discountEnabled), m_rules(rules) {}

void TLineEditCalc::BeginOpening() {
  m_state = LineRecalcState::Opening;
  m_absorbPriceChange = false;
}

// While opening, the setters only store their values, so they can be called in any order; this one
// recalculation then derives the tax price and total from them.
void TLineEditCalc::FinishOpening() {
  m_state = LineRecalcState::Idle;
  PriceChanged();
}

void TLineEditCalc::PriceChanged() {
  // A typed total is driving the change, and recalculating would overwrite it.
  if (m_state == LineRecalcState::TotalDriven) return;
  m_discounted = RoundTo(m_price * m_discount, m_dec.money);
  const double pt = (m_taxRate / 100 + 1) * m_price;
  // Price 9.99 at 13 percent gives 11.29 under the sale rules and an unrounded 11.2887 otherwise.
  m_taxPrice = m_rules == LineEditRules::Sale ? RoundTo(pt, m_dec.money) : pt;
  UpdateTotal();
}

void TLineEditCalc::UpdateTotal() {
  // The unit figure is rounded before it is multiplied: 11.2887 at discount 1 for 100 units gives
  // 1129.00, not 1128.87.
  m_total = RoundTo(m_qty * RoundTo(m_taxPrice * m_discount, m_dec.money), m_dec.totals);
}

void TLineEditCalc::SetPrice(double p) {
  if (p == m_price) return;
  m_price = p;
  if (m_state == LineRecalcState::Opening) return;
  // The flag swallows one real change. An equal price returns above and leaves it set, which is
  // why the callers that set it also clear it afterwards.
  if (m_absorbPriceChange) {
    m_absorbPriceChange = false;
    return;
  }
  PriceChanged();
}

void TLineEditCalc::SetDiscount(double d) {
  if (d == m_discount) return;
  m_discount = d;
  // A discount of 0 is stored, but the derived figures keep their last values.
  if (m_state == LineRecalcState::Opening || d == 0) return;
  PriceChanged();
}

void TLineEditCalc::SetQty(double q) {
  if (q == m_qty) return;
  m_qty = q;
  if (m_state == LineRecalcState::Opening) return;
  UpdateTotal();
}

void TLineEditCalc::SetTaxRate(double t) {
  if (t == m_taxRate) return;
  m_taxRate = t;
  if (m_state != LineRecalcState::Idle) return;
  if (m_rules == LineEditRules::Return) {
    PriceChanged();
    return;
  }
  // The discounted price does not depend on the rate, so only the tax price and total are renewed.
  m_taxPrice = RoundTo((t / 100 + 1) * m_price, m_dec.money);
  UpdateTotal();
}

void TLineEditCalc::TaxPriceTyped(double pt) {
  m_taxPrice = pt;
  if (m_rules == LineEditRules::Return) {
    // The price follows unrounded; the typed tax-inclusive price stays as typed.
    m_absorbPriceChange = true;
    SetPrice(m_taxRate <= 0 ? pt : pt / (m_taxRate / 100 + 1));
    m_absorbPriceChange = false;
    m_discounted = RoundTo(m_price * m_discount, m_dec.money);
    UpdateTotal();
    return;
  }
  m_absorbPriceChange = true;
  if (m_taxRate <= 0) {
    SetPrice(pt);
  } else {
    SetPrice(pt / (m_taxRate / 100 + 1));  // absorbed
    // The first call used up the flag, so this one recalculates if rounding changed the price, and
    // the tax price then follows from the rounded price. At 13 percent a typed 1.17 gives
    // 1.035398, then 1.04, and the tax price becomes 1.18.
    SetPrice(RoundTo(m_price, m_dec.money));  // a real change when the rounding moved it
  }
  UpdateTotal();
  m_absorbPriceChange = false;
}

void TLineEditCalc::TotalTyped(double z) {
  if (m_state == LineRecalcState::Opening) return;
  m_total = z;
  // In this state PriceChanged returns at once, so the setters below only store and m_total stays
  // as typed.
  m_state = LineRecalcState::TotalDriven;
  if (m_discountEnabled) {
    // Guards the division; with a zero quantity or tax price the discount stays as it was. A total
    // of 45 for 5 units at 10 gives a discount of 0.9.
    if (m_qty != 0 && m_taxPrice != 0) {
      SetDiscount(z / (m_taxPrice * m_qty));
      m_discounted = RoundTo(m_price * m_discount, m_dec.money);
    }
  } else {
    if (m_qty != 0) {
      // A total of 113 for 2 units at 13 percent gives a price of 50 and a tax price of 56.50.
      SetPrice(z / m_qty / (m_taxRate / 100 + 1));
      SetPrice(RoundTo(m_price, m_dec.money));
    }
    m_taxPrice = RoundTo((m_taxRate / 100 + 1) * m_price, m_dec.money);
  }
  // The price changes above ran no recalculation because the total drove them; nothing is
  // left to swallow, so a later price edit (typed or picked) recomputes the total again.
  m_absorbPriceChange = false;
  m_state = LineRecalcState::Idle;
}

void TLineEditCalc::ApplyPriceFromTotal() {
  // Acts only when a positive total has no price behind it. Discount 1 and rate 0 let the price
  // alone account for the total: 100 for 3 units keeps 33.333... unrounded.
  if (!(m_total > 0 && m_price == 0 && m_qty != 0)) return;
  m_state = LineRecalcState::TotalDriven;
  m_discount = 1;
  m_taxRate = 0;
  m_price = m_total / m_qty;
  m_taxPrice = m_price;
  m_discounted = RoundTo(m_price, m_dec.money);
  m_state = LineRecalcState::Idle;
}

// A refusal is returned alone and ends the checks; questions collect in order, so one line can
// raise several.
QList<TLineCheck> SaleLineChecks(const TLineEditCalc& c, const TLineCheckContext& ctx, int md) {
  QList<TLineCheck> out;
  if (c.discount() <= 0) return {{TLineCheck::Refuse, QStringLiteral("打折率错误，重新输入！")}};
  if (c.qty() <= 0) return {{TLineCheck::Refuse, QStringLiteral("数量不能为0或负数，重新输入！")}};
  // Empty or unreadable text converts to 0, which sets no minimum.
  const double minDiscount = ctx.minDiscountText.trimmed().toDouble();
  if (c.discount() < minDiscount)
    return {{TLineCheck::Refuse, QStringLiteral("商品的最低折扣为：“") + ctx.minDiscountText +
                                     QStringLiteral("”，") + "\r\n\r\n" + QStringLiteral("打折率不能低于最低折扣！")}};
  // Stock is compared in base units: 3 units at factor 12 need 36.
  if (c.qty() * ctx.factor > ctx.stockShown) {
    if (!ctx.allowZeroStockOut)
      return {{TLineCheck::Refuse, QStringLiteral("库存数量小于销售数量，不能出库！")}};
    out.append({TLineCheck::Ask, QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")});
  }
  const double sold = RoundTo(c.price() * c.discount(), md);
  if (sold < RoundTo(ctx.factor * ctx.purchasePrice, md))
    out.append({TLineCheck::Ask, QStringLiteral("打折后售价小于进价，继续销售吗?")});
  if (sold < RoundTo(ctx.factor * ctx.costPrice, md))
    out.append({TLineCheck::Ask, QStringLiteral("该商品销售价格低于其成本价格，是否继续销售?")});
  return out;
}

QString ReturnLineRefusal(double qty) { return posting::LineFiguresRefusal(qty, QStringLiteral("数量")); }

QString StoredLineRefusal(const TLineStored& v) {
  return posting::LineFiguresRefusal(
      v.qty, QStringLiteral("数量"),
      {{v.price, QStringLiteral("单价")}, {v.discountedPrice, QStringLiteral("折后单价")},
       {v.taxPrice, QStringLiteral("含税单价")}, {v.discountedTaxPrice, QStringLiteral("折后含税单价")},
       {v.discount, QStringLiteral("折扣"), FigureSign::Positive}, {v.taxRate, QStringLiteral("税率")},
       {v.baseQty, QStringLiteral("基本数量")}, {v.amount, QStringLiteral("金额")}, {v.taxAmount, QStringLiteral("税额")},
       {v.total, QStringLiteral("总计")}, {v.unitCost, QStringLiteral("成本价")}, {v.costAmount, QStringLiteral("成本金额")},
       {v.baseCost, QStringLiteral("成本价")}, {v.factor, QStringLiteral("转换系数")}});
}

TLineStored LineStoredValues(const TLineEditCalc& c, const TLineDecimals& d, double factor, double baseCost) {
  TLineStored s;
  const int md = d.money, td = d.totals;
  s.price = RoundTo(c.price(), md);
  s.discountedPrice = RoundTo(c.price() * c.discount(), md);
  s.taxPrice = RoundTo(c.taxPrice(), md);
  s.discountedTaxPrice = RoundTo(c.taxPrice() * c.discount(), md);
  s.qty = posting::KeptQty(c.qty());
  s.discount = c.discount();
  s.taxRate = c.taxRate();
  s.factor = factor;
  s.baseQty = posting::KeptBaseQty(s.qty, factor);
  // The amounts are the stored quantity's: a line of 1.23 is not priced as the 1.2345 typed.
  s.amount = RoundTo(s.qty * s.discountedPrice, td);
  // Taken from the rounded unit prices so the parts add up: 3 units at 9.99 and 11.29 give 29.97
  // and 3.90, together 33.87.
  s.taxAmount = RoundTo(s.qty * (s.discountedTaxPrice - s.discountedPrice), td);
  // A total typed (or derived) for the quantity as stored stands; one for finer digits than the
  // line keeps is the stored quantity's, as the entry field would have computed it.
  s.total = posting::IsZeroQty(s.qty - c.qty()) ? c.total() : RoundTo(s.qty * s.discountedTaxPrice, td);
  s.baseCost = baseCost;
  // The cost per line unit stays unrounded; only the cost amount is rounded.
  s.unitCost = factor * baseCost;
  s.costAmount = RoundTo(s.qty * s.unitCost, td);
  return s;
}
