/*
 * Checks which price a customer is offered for a goods item, and the unit, barcode, stock and cost
 * lookups beside it. The fixture holds one goods item G1 with two extra units and two customers of
 * different type; the tests add quotations and sales and then switch session settings. The main
 * tests remove or disable one price source at a time, so each expected value depends on the
 * statements before it.
 */
#include <QComboBox>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/sessionfixture.h"

class PriceTest : public SessionDbTest {
protected:
  // The prices are all different, so a result shows its source: 10 is the list price, 8.456 the
  // third grade, 6 and 6.2 feed the cost tests. Unit 件 has an empty barcode on purpose.
  PriceTest() {
    ExecSql("insert into tzb_goods (g_sn, g_name, dw_name, g_sj, g_sj1, g_sj3, g_jj, g_pjjj, g_sptm) values "
            "('G1', '可乐', '瓶', 10, 9.5, 8.456, 6, 6.2, '690001')");
    ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_zhxs, g_sj, g_sj3, g_sptm) values "
            "('G1', '箱', 12, 110, 100, '690012'), ('G1', '件', 24, 200, 190, '')");
    ExecSql("insert into tzb_khxx (kh_sn, kh_name, kt_sn) values ('K3', '三级客户', '1003'), "
            "('K0', '零售客户', '1000')");
  }
  static void Sale(const QString& no, const QString& customer, int status, const QString& date) {
    ExecSql("insert into tzb_lsxsd (gl_djh, kh_sn, ls_status, ls_xsrq) values (?, ?, ?, ?)",
            {no, customer, status, date});
  }
  // Adds a line for G1 to a sale. Without a gift text t_zp is stored as NULL, which marks an
  // ordinary line.
  static void SaleLine(const QString& no, const QString& unit, double price, const QString& gift = {}) {
    ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, dw_name, ls_dj, t_zp) values (?, 'G1', ?, ?, ?)",
            {no, unit, price, gift.isEmpty() ? QVariant() : QVariant(gift)});
  }
};

TEST_F(PriceTest, EachSourceInTurn) {
  Session().SalePriceDefault = "1";
  Session().GradePricesEnabled = "1";
  // Two quotations for the same pair: the one written later, 7.25, is expected. Each delete below
  // uncovers the next source.
  ExecSql("insert into tzb_khbj (kh_sn, g_sn, kb_bj) values ('K3', 'G1', 7), ('K3', 'G1', 7.25)");
  Sale("XS1", "K3", 1, "2025-01-05");
  SaleLine("XS1", "瓶", 9.1);

  EXPECT_EQ(GetCustomerPrice("K3", "G1"), "7.25");  // newest quotation
  ExecSql("delete from tzb_khbj");
  EXPECT_EQ(GetCustomerPrice("K3", "G1"), "9.1");   // last price
  ExecSql("delete from tzb_lsxssp");
  EXPECT_EQ(GetCustomerPrice("K3", "G1"), "8.46");  // grade price g_sj3, rounded
  Session().GradePricesEnabled = "0";
  EXPECT_EQ(GetCustomerPrice("K3", "G1"), "10");    // list price

  // The grade rule of the preset-price setting.
  Session().SalePriceDefault = "0";
  Session().GradePricesEnabled = "1";
  EXPECT_EQ(GetCustomerPrice("K3", "G1"), "8.46");
  // Type 1000 has no grade of its own and gets the list price even with grades switched on.
  EXPECT_EQ(GetCustomerPrice("K0", "G1"), "10");
  ExecSql("update tzb_goods set g_sj3 = NULL");
  EXPECT_EQ(GetCustomerPrice("K3", "G1"), "10");  // empty grade price falls back to the list price
  ExecSql("update tzb_goods set g_sj = NULL");
  // With neither a grade nor a list price the text is "0", not empty.
  EXPECT_EQ(GetCustomerPrice("K3", "G1"), "0");
}

TEST_F(PriceTest, LastPriceUsesOnlyApprovedNonGiftBaseUnitLines) {
  Session().SalePriceDefault = "1";
  // Each later line breaks exactly one condition and would otherwise win as the newer sale, so 9.3
  // is left only if all of them are checked.
  Sale("XS1", "K0", 1, "2025-01-05");
  SaleLine("XS1", "瓶", 9.3);
  Sale("XS2", "K0", 1, "2025-01-06");
  SaleLine("XS2", "箱", 105);        // another unit
  SaleLine("XS2", "瓶", 0, "赠品");  // a gift
  Sale("XS3", "K0", 0, "2025-01-07");
  SaleLine("XS3", "瓶", 8);          // not approved
  Sale("XS4", "K3", 1, "2025-01-07");
  SaleLine("XS4", "瓶", 7);          // another customer
  EXPECT_EQ(GetCustomerPrice("K0", "G1"), "9.3");
}

TEST_F(PriceTest, UnitPriceTakesTheLatestSaleInThatUnitThenTheUnitsGradePrice) {
  Session().SalePriceDefault = "1";
  Session().GradePricesEnabled = "1";
  Sale("XS1", "K3", 1, "2025-01-09");
  SaleLine("XS1", "箱", 101);
  // By order of writing 99 would win; by sale date it is 101.
  Sale("XS2", "K3", 1, "2025-01-05");  // written later, dated earlier
  SaleLine("XS2", "箱", 99);
  EXPECT_EQ(GetCustomerUnitPrice("K3", "G1", "箱"), "101");
  EXPECT_EQ(GetCustomerUnitPrice("K3", "G1", "件"), "190");  // no sale: grade 3 of the unit
  Session().SalePriceDefault = "0";
  // The box was sold at 101, but with this setting the unit's grade price of 100 applies; without
  // grades it is the unit's list price, 110.
  EXPECT_EQ(GetCustomerUnitPrice("K3", "G1", "箱"), "100");
  Session().GradePricesEnabled = "0";
  EXPECT_EQ(GetCustomerUnitPrice("K3", "G1", "箱"), "110");
  // A unit the goods item does not have yields "0" and not the base unit's price.
  EXPECT_EQ(GetCustomerUnitPrice("K3", "G1", "盒"), "0");
  // While grades are off every customer asked for reports type 1000, although K3 is stored with
  // 1003.
  EXPECT_EQ(GetCustomerTypeSn("K3"), "1000");
  Session().GradePricesEnabled = "1";
  EXPECT_EQ(GetCustomerTypeSn("K3"), "1003");
}

TEST(PriceRounding, HalvesAwayFromZeroShortestText) {
  struct Case {
    double v;
    int d;
    const char* text;
  };
  // 1.005 is held as a double slightly below that value, so simple rounding would give 1 instead
  // of 1.01. Trailing zeros are dropped, and a negative value that rounds to nothing must read
  // "0", not "-0".
  const Case cases[] = {{2.345, 2, "2.35"}, {-2.345, 2, "-2.35"}, {1.005, 2, "1.01"}, {10.0, 2, "10"},
                        {2.5, 0, "3"},      {-2.5, 0, "-3"},      {0.1 + 0.2, 4, "0.3"}, {-0.001, 2, "0"}};
  for (const Case& c : cases) EXPECT_EQ(RoundPriceText(c.v, c.d), c.text) << c.v << " @" << c.d;
}

TEST_F(PriceTest, UnitFactorsBarcodesAndUnitNames) {
  EXPECT_DOUBLE_EQ(GetUnitFactor("G1", "瓶"), 1.0);
  EXPECT_DOUBLE_EQ(GetUnitFactor("G1", "箱"), 12.0);
  // An unknown unit counts as factor 1, the same as the base unit.
  EXPECT_DOUBLE_EQ(GetUnitFactor("G1", "盒"), 1.0);

  Session().ExtraUnitsEnabled = "0";
  // With extra units switched off even a unit that has its own barcode answers with that of the
  // goods item.
  EXPECT_EQ(GetUnitBarcode("G1", "箱"), "690001");
  EXPECT_EQ(GoodsUnitNames("G1"), QStringList({"瓶"}));
  Session().ExtraUnitsEnabled = "1";
  EXPECT_EQ(GetUnitBarcode("G1", "箱"), "690012");
  EXPECT_EQ(GetUnitBarcode("G1", "件"), "690001");  // unit without its own code
  // With no code on the unit or the goods item, the first row of the additional barcodes is used.
  ExecSql("update tzb_goods set g_sptm = NULL");
  ExecSql("insert into tzb_goodstm (g_sn, g_sptm) values ('G1', '690099'), ('G1', '690100')");
  EXPECT_EQ(GetUnitBarcode("G1", "件"), "690099");

  // A second row for 箱 shows that the box offers each unit name once, base unit first.
  ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_zhxs) values ('G1', '箱', 12)");
  QComboBox box;
  FillUnitCombo(&box, "G1");
  QStringList names;
  for (int i = 0; i < box.count(); ++i) names << box.itemText(i);
  EXPECT_EQ(names, QStringList({"瓶", "箱", "件"}));
  // A goods item without a base unit name still offers its base unit first.
  ExecSql("update tzb_goods set dw_name='' where g_sn='G1'");
  FillUnitCombo(&box, "G1");
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(0), "");
  EXPECT_EQ(box.itemText(1), "箱");
}

TEST_F(PriceTest, StockAndCurrentCost) {
  ExecSql("insert into tzb_kcsp (ck_sn, g_sn, kc_sl, kc_cbj) values ('100001', 'G1', 5, 6.789)");
  EXPECT_EQ(GetStockQty("100001", "G1"), "5");
  EXPECT_EQ(GetStockQty("100002", "G1"), "0");
  // The stock row's cost 6.789 is rounded to two places.
  EXPECT_DOUBLE_EQ(GetCurrentCostPrice("G1", "100001"), 6.79);
  EXPECT_DOUBLE_EQ(GetCurrentCostPrice("G1", "100002"), 6.2);  // no stock row: average cost
  // With this mark the purchase price g_jj = 6 is used, even though warehouse 100001 has a cost of
  // its own.
  ExecSql("update tzb_goods set g_gdcbj = 1");
  EXPECT_DOUBLE_EQ(GetCurrentCostPrice("G1", "100001"), 6.0);  // fixed cost wins
}
