// Line arithmetic of document lines: the rounding rules of the amounts and what a typed value
// becomes.
#include "document/linecalc.h"

#include <gtest/gtest.h>

namespace {

// Checks how one edited field changes a document line and how typed text becomes a number. Each
// row gives RecalcLine a starting line, the field, its new value and the decimals, and states the
// line expected back. ParseLineValue is tested apart, with its substitutes for empty or negative
// input and the texts it refuses.
struct Case {
  const char* name;
  TLineAmounts before;
  LineField field;
  double value;
  TLineDecimals dec;
  bool issueLater;
  // expected
  double price, taxPrice, amount, total, tax, qty, issued, totalCost;
};

TLineAmounts Line(double price, double taxPrice, double rate, double discount, double qty, double amount = 0,
                  double cost = 0) {
  TLineAmounts l;
  l.price = price;
  l.taxPrice = taxPrice;
  l.taxRate = rate;
  l.discount = discount;
  l.qty = qty;
  l.baseQty = qty;
  l.amount = amount;
  l.cost = cost;
  l.issued = qty;
  return l;
}

TEST(LineCalc, AmountsFollowTheRoundingRules) {
  // The first number rounds prices, the second line totals: under {0, 2} the tax price 2.75
  // becomes 3, under {2, 0} the amount 3.75 becomes 4.
  const TLineDecimals md2td0{2, 0}, md2td2{2, 2}, md0td2{0, 2};
  const Case cases[] = {
      // totals without decimals: 1.25 × 3 = 3.75 → 4
      {"qty, totals 0 decimals", Line(1.25, 1.25, 0, 1, 1), LineField::Qty, 3, md2td0, false,
       1.25, 1.25, 4, 4, 0, 3, 3, 0},
      // discount 0.9 with totals 0: per-unit round(1.125, 0) = 1, × 3 = 3
      {"discount takes totals decimals per unit", Line(1.25, 1.25, 0, 1, 3, 4), LineField::Discount, 0.9, md2td0,
       false, 1.25, 1.25, 3, 3, 0, 3, 3, 0},
      {"price with 13% tax", Line(0, 0, 13, 1, 2), LineField::Price, 10, md2td2, false,
       10, 11.3, 20, 22.6, 2.6, 2, 2, 0},
      {"price with tax back to price", Line(0, 0, 13, 1, 2), LineField::TaxPrice, 11.3, md2td2, false,
       10, 11.3, 20, 22.6, 2.6, 2, 2, 0},
      // a rate change keeps the amount without tax as it was
      {"rate keeps the amount", Line(10, 10, 0, 1, 2, 20), LineField::TaxRate, 17, md2td2, false,
       10, 11.7, 20, 23.4, 3.4, 2, 2, 0},
      // exact halves go up: 0.125 → 0.13
      {"half rounds away from zero", Line(0, 0, 0, 1, 1), LineField::Price, 0.125, md2td2, false,
       0.125, 0.13, 0.13, 0.13, 0.01, 1, 1, 0},
      {"discounted per unit then times quantity", Line(9.99, 9.99, 0, 1, 7), LineField::Discount, 0.85, md2td2, false,
       9.99, 9.99, 59.43, 59.43, 0, 7, 7, 0},
      {"goods issue keeps delivered at 0", Line(2, 2, 0, 1, 1, 2, 1.5), LineField::Qty, 4, md2td2, true,
       2, 2, 8, 8, 0, 4, 0, 6},
      {"money without decimals", Line(0, 0, 10, 1, 3), LineField::Price, 2.5, md0td2, false,
       2.5, 3, 9, 9, 3, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLineAmounts r = RecalcLine(c.before, c.field, c.value, c.dec, 1, c.issueLater);
    EXPECT_DOUBLE_EQ(r.price, c.price);
    EXPECT_DOUBLE_EQ(r.taxPrice, c.taxPrice);
    EXPECT_NEAR(r.amount, c.amount, 1e-9);
    EXPECT_NEAR(r.total, c.total, 1e-9);
    // Tax has its own expected value because it need not equal total less amount: in the last row
    // both are 9 and the tax is 3, which fits 3 - 2.5 rounded up to 1 per unit, times 3.
    EXPECT_NEAR(r.taxAmount, c.tax, 1e-9);
    EXPECT_DOUBLE_EQ(r.qty, c.qty);
    // Issued follows the quantity unless issueLater is set; then it is 0, while the cost still
    // counts the full quantity: 1.5 × 4 = 6.
    EXPECT_DOUBLE_EQ(r.issued, c.issued);
    EXPECT_NEAR(r.totalCost, c.totalCost, 1e-9);
  }
}

TEST(LineCalc, QuantityInAnExtraUnitSetsTheBaseQuantity) {
  // The factor 12 scales the base quantity, 2 × 12 = 24; the amount stays price times typed units,
  // 30 × 2 = 60.
  const TLineAmounts r = RecalcLine(Line(30, 30, 0, 1, 1), LineField::Qty, 2, {2, 2}, 12);
  EXPECT_DOUBLE_EQ(r.baseQty, 24);
  EXPECT_DOUBLE_EQ(r.amount, 60);
}

// -1e14 is refused although -2 becomes 1, so the size limit has to apply before a negative
// quantity is replaced.
TEST(LineCalc, TypedValues) {
  struct {
    const char* text;
    LineField field;
    bool ok;
    double value;
  } cases[] = {
      {"", LineField::Qty, true, 1},          {"0", LineField::Qty, true, 1},
      {"-2", LineField::Qty, true, 1},        {"2.5", LineField::Qty, true, 2.5},
      {"", LineField::Discount, true, 1},     {"0", LineField::Discount, true, 1},
      {"-3", LineField::Price, true, 0},      {"", LineField::TaxRate, true, 0},
      {" 12.5 ", LineField::TaxPrice, true, 12.5},
      {"abc", LineField::Qty, false, 0},      {"12a", LineField::Price, false, 0},
      {"1e14", LineField::Price, false, 0},   {"-1e14", LineField::Qty, false, 0},
      {"nan", LineField::Price, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects -99, so a refused text that still wrote a result would show.
    double v = -99;
    QString msg;
    EXPECT_EQ(ParseLineValue(QString::fromUtf8(c.text), c.field, &v, &msg), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    } else {
      EXPECT_FALSE(msg.isEmpty());
      EXPECT_DOUBLE_EQ(v, -99);
    }
  }
}

}  // namespace
