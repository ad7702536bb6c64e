#pragma once
// The selling price that applies to a customer, unit factors and barcodes, stock on hand and
// the current cost price: what a document form asks when a line is added.
#include <QString>
#include <QStringList>

// Selling price of the goods item in its base unit for the customer: a quoted price
// (tzb_khbj) first; then, with SalePriceDefault "1", the customer's last approved non-gift
// price in the base unit; then the price of the customer's grade (GradePricesEnabled);
// then the list price g_sj; "0" when none. Rounded to MoneyDecimals, shortest text.
QString GetCustomerPrice(const QString& customerSn, const QString& goodsSn);

// Selling price in one of the goods item's extra units: with SalePriceDefault "1" the
// customer's latest approved non-gift price in that unit, else the unit's grade price.
QString GetCustomerUnitPrice(const QString& customerSn, const QString& goodsSn, const QString& unitName);

// The customer's type when GradePricesEnabled is on, "1000" when off or the customer has none.
QString GetCustomerTypeSn(const QString& customerSn);

// kc_sl of the warehouse and goods item, "0" without a stock row.
QString GetStockQty(const QString& warehouseSn, const QString& goodsSn);

// Base units per one unitName of the goods item; 1 for the base unit and for a unit that is
// not one of its extra units.
double GetUnitFactor(const QString& goodsSn, const QString& unitName);

// The barcode of the unit: with ExtraUnitsEnabled the extra unit's own, else the goods
// item's, else its first extra barcode; with it off the goods item's own.
QString GetUnitBarcode(const QString& goodsSn, const QString& unitName);

// Cost price now: the purchase price g_jj for a fixed-cost goods item, else the warehouse's
// kc_cbj, else the goods item's average cost g_pjjj. Rounded to MoneyDecimals.
double GetCurrentCostPrice(const QString& goodsSn, const QString& warehouseSn);

// Unit names of the goods item for a unit choice: the base unit, then with ExtraUnitsEnabled
// its extra units (each name once).
QStringList GoodsUnitNames(const QString& goodsSn);

// Rounds a price to decimals places, halves away from zero (a hair of 1e-9 added to the
// magnitude absorbs binary representation error).
double RoundPriceValue(double value, int decimals);
// The same, as the shortest decimal text ("2.35", "10", "-0.5").
QString RoundPriceText(double value, int decimals);
