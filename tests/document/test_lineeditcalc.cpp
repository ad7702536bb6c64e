// The line editor's arithmetic: how the fields follow each other while typed, the checks
// before a sale line is accepted, and the values a confirmed line stores.
#include "document/lineeditcalc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the line editor's arithmetic without its dialogs. A TLineEditCalc gets its fields between
// BeginOpening and FinishOpening and is then edited as an operator would; LineStoredValues turns
// its state into what the line stores, and SaleLineChecks reads the same state to list refusals
// and questions. A typed total works backwards, into the discount where discounts are enabled and
// into the price where they are not.
struct Worked {
  const char* name;
  LineEditRules rules;
  bool discountEnabled;
  TLineDecimals dec;
  std::function<void(TLineEditCalc&)> edit;  // what the operator does after opening
  double price, discount, taxPrice, total, amount, taxAmount;
};

// Opens an editor the way the dialogs do: price, discount, quantity and tax rate filled, then
// the one recalculation of the opening.
TLineEditCalc Opened(const Worked& w, double p, double d, double q, double t) {
  TLineEditCalc c(w.dec, w.discountEnabled, w.rules);
  c.BeginOpening();
  c.SetPrice(p);
  c.SetDiscount(d);
  c.SetQty(q);
  c.SetTaxRate(t);
  c.FinishOpening();
  return c;
}

TEST(LineEditCalc, WorkedAmountsForSalesAndReturns) {
  const TLineDecimals two{2, 2}, wholeTotals{2, 0};
  // Rows start from the same opened line: 10 × 0.8 × 3 = 24.00 before tax and 11.30 × 0.8 × 3 =
  // 27.12 with it, leaving 3.12 tax. With whole totals this stores 27, 24 and 3.
  const Worked cases[] = {
      {"price 10 disc 0.8 tax 13 qty 3 (sale)", LineEditRules::Sale, true, two, [](TLineEditCalc&) {}, 10, 0.8,
       11.30, 27.12, 24.00, 3.12},
      {"price 10 disc 0.8 tax 13 qty 3 (return)", LineEditRules::Return, true, two, [](TLineEditCalc&) {}, 10, 0.8,
       11.30, 27.12, 24.00, 3.12},
      {"totals to whole units (sale)", LineEditRules::Sale, true, wholeTotals, [](TLineEditCalc&) {}, 10, 0.8, 11.30,
       27, 24, 3},
      {"totals to whole units (return)", LineEditRules::Return, true, wholeTotals, [](TLineEditCalc&) {}, 10, 0.8,
       11.30, 27, 24, 3},
      {"unit price 10.005 stores 10.01", LineEditRules::Sale, true, two,
       [](TLineEditCalc& c) {
         // Clearing the opening's tax and discount leaves only the price rounding visible: 10.005
         // becomes 10.01 first, and 10.01 × 3 = 30.03; multiplied unrounded, 30.015 would give
         // 30.02.
         c.SetTaxRate(0);
         c.SetDiscount(1);
         c.SetPrice(10.005);
       },
       10.01, 1, 10.01, 30.03, 30.03, 0},
      {"tax-inclusive 11.30 typed at 13% gives price 10 (sale)", LineEditRules::Sale, true, two,
       [](TLineEditCalc& c) { c.TaxPriceTyped(11.30); }, 10, 0.8, 11.30, 27.12, 24.00, 3.12},
      {"tax-inclusive 11.30 typed at 13% gives price 10 (return)", LineEditRules::Return, true, two,
       [](TLineEditCalc& c) { c.TaxPriceTyped(11.30); }, 10, 0.8, 11.30, 27.12, 24.00, 3.12},
      {"total 100 with discounts: discount 100/120", LineEditRules::Sale, true, two,
       [](TLineEditCalc& c) {
         // 30 × 4 = 120, so a total of 100 is reached by the discount 100/120 and the price stays
         // 30.
         c.SetTaxRate(0);
         c.SetDiscount(1);
         c.SetPrice(30);
         c.SetQty(4);
         c.TotalTyped(100);
       },
       30, 100.0 / 120, 30, 100, 100, 0},
      {"total 100 without discounts: price 25", LineEditRules::Sale, false, two,
       [](TLineEditCalc& c) {
         c.SetTaxRate(0);
         c.SetDiscount(1);
         c.SetQty(4);
         c.TotalTyped(100);
       },
       25, 1, 25, 100, 100, 0},
      {"price 0, total 50 over quantity 2 becomes price 25", LineEditRules::Sale, true, two,
       [](TLineEditCalc& c) {
         // No discount can lift a price of 0 to a total of 50, so the price has to come from the
         // total: 50 / 2 = 25. The opening's discount 0.8 and 13% tax are not cleared by hand
         // here, yet the stored line has discount 1 and no tax.
         c.SetPrice(0);
         c.SetQty(2);
         c.TotalTyped(50);
         c.ApplyPriceFromTotal();
       },
       25, 1, 25, 50, 50, 0},
  };
  for (const Worked& w : cases) {
    SCOPED_TRACE(w.name);
    TLineEditCalc c = Opened(w, 10, 0.8, 3, 13);
    w.edit(c);
    const TLineStored s = LineStoredValues(c, w.dec, 1, 0);
    EXPECT_NEAR(s.price, w.price, 1e-9);
    // The tighter tolerance holds the discount to full precision: 100/120 rounded to 0.83 would
    // fail.
    EXPECT_NEAR(s.discount, w.discount, 1e-12);
    EXPECT_NEAR(s.taxPrice, w.taxPrice, 1e-9);
    EXPECT_NEAR(s.total, w.total, 1e-9);
    EXPECT_NEAR(s.amount, w.amount, 1e-9);
    EXPECT_NEAR(s.taxAmount, w.taxAmount, 1e-9);
  }
}

TEST(LineEditCalc, TotalTypedLeavesLaterPriceEditsRecalculating) {
  // After a total drives the discount, picking a new price must recompute the total, or the
  // stored total would disagree with the stored price.
  TLineEditCalc c({2, 2}, true);
  c.BeginOpening();
  c.SetPrice(30);
  c.SetQty(4);
  c.FinishOpening();
  c.TotalTyped(100);
  EXPECT_EQ(c.total(), 100);
  c.SetDiscount(1);
  c.SetPrice(20);
  EXPECT_NEAR(c.total(), 80, 1e-9);
}

TEST(LineEditCalc, ExtraUnitScalesBaseQuantityAndCost) {
  TLineEditCalc c({2, 2}, true);
  c.BeginOpening();
  c.SetPrice(120);
  c.SetQty(2);
  c.FinishOpening();
  // With twelve base units to the unit sold, 2 × 12 = 24 base units, 3.5 × 12 = 42 cost per unit
  // and 42 × 2 = 84 for the line.
  const TLineStored s = LineStoredValues(c, {2, 2}, 12, 3.5);
  EXPECT_EQ(s.baseQty, 24);
  EXPECT_EQ(s.unitCost, 42);
  EXPECT_EQ(s.costAmount, 84);
  EXPECT_EQ(s.baseCost, 3.5);
}

TEST(LineEditCalc, SaleChecksInOrder) {
  struct Case {
    const char* name;
    double price, discount, qty, factor, stock;
    bool zeroStockOut;
    QString minDiscount;
    double purchase, cost;
    QList<TLineCheck::Kind> kinds;
    QString firstText;
  };
  const QString minMsg = QStringLiteral("商品的最低折扣为：“0.8”，\r\n\r\n打折率不能低于最低折扣！");
  // A refusal is expected alone, while questions may follow one another, purchase price before
  // cost: half price, 5, lies under both 6 and 7. Stock is compared in base units, 2 × 12 = 24
  // against 20. 0.7999 must fail against 0.8, so the discount can't be rounded to two decimals
  // before the comparison.
  const Case cases[] = {
      {"discount 0", 10, 0, 1, 1, 10, false, "0", 0, 0, {TLineCheck::Refuse}, "打折率错误，重新输入！"},
      {"quantity -1", 10, 1, -1, 1, 10, false, "0", 0, 0, {TLineCheck::Refuse}, "数量不能为0或负数，重新输入！"},
      {"minimum discount met", 10, 0.8, 1, 1, 10, false, "0.8", 0, 0, {}, ""},
      {"below minimum discount", 10, 0.7999, 1, 1, 10, false, "0.8", 0, 0, {TLineCheck::Refuse}, minMsg},
      {"2 x 12 over stock 20", 10, 1, 2, 12, 20, false, "", 0, 0, {TLineCheck::Refuse},
       "库存数量小于销售数量，不能出库！"},
      {"2 x 12 over stock 20, negative stock allowed", 10, 1, 2, 12, 20, true, "", 0, 0, {TLineCheck::Ask},
       "库存数量小于销售数量，销售后将产生负库存，继续销售吗?"},
      {"below purchase and cost", 10, 0.5, 1, 1, 10, false, "", 6, 7, {TLineCheck::Ask, TLineCheck::Ask},
       "打折后售价小于进价，继续销售吗?"},
      {"below cost only", 10, 1, 1, 1, 10, false, "", 6, 10.01, {TLineCheck::Ask},
       "该商品销售价格低于其成本价格，是否继续销售?"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TLineEditCalc c({2, 2}, true);
    c.BeginOpening();
    c.SetPrice(k.price);
    c.SetDiscount(k.discount);
    c.SetQty(k.qty);
    c.FinishOpening();
    TLineCheckContext ctx;
    ctx.minDiscountText = k.minDiscount;
    ctx.stockShown = k.stock;
    ctx.allowZeroStockOut = k.zeroStockOut;
    ctx.factor = k.factor;
    ctx.purchasePrice = k.purchase;
    ctx.costPrice = k.cost;
    const QList<TLineCheck> checks = SaleLineChecks(c, ctx, 2);
    ASSERT_EQ(checks.size(), k.kinds.size());
    for (int i = 0; i < checks.size(); ++i) EXPECT_EQ(checks[i].kind, k.kinds[i]);
    if (!checks.isEmpty()) EXPECT_EQ(checks[0].text, k.firstText);
  }
  // For a return the refusal text itself is the result: empty means accepted, so quantity 0 is
  // refused and 1 passes.
  EXPECT_FALSE(ReturnLineRefusal(0).isEmpty());
  EXPECT_TRUE(ReturnLineRefusal(1).isEmpty());
}

}  // namespace
