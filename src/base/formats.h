#pragma once
// Display formats of amounts, prices and quantities. Forms never build a format themselves:
// every currency edit field, grid column and footer summary that shows an amount or a
// quantity is configured by one of the routines below, from the number settings.
#include <QString>

class QDate;

#include "platform/numfmt.h"

// The number settings the routines work from (as loaded from the system parameters).
struct DisplayDecimals {
  int MoneyDecimals = 2;              // amounts and prices
  int QtyDecimals = 2;                // quantities
  QString TotalsDecimals = "2";       // plain grid footers, text "0" to "8"
  QString CurrencySymbol = "￥";      // before amounts; empty: none
};

// How a quantity format without decimals shows zero.
enum class QtyZeroStyle {
  Blank,  // "#;-#": zero shows as an empty text
  Zero,   // "#0;-#0": zero shows as 0
};

// Format builders; each gives an empty text for decimals outside 0 to 8.
// Money: S + ",0" + decimals + ";-" + S + ",0" + decimals, S the symbol ("#", i.e. none,
// when empty), e.g. "￥,0.00;-￥,0.00".
QString MoneyFormat(int decimals, const QString& symbol);
// Footers: "#,0.00;-#,0.00", "#,0;-#,0".
QString MoneyFooterFormat(int decimals);
// Quantities: "#0.00;-#.00" (a negative quantity below one without its leading zero);
// without decimals "#;-#" or "#0;-#0" by zeroStyle.
QString QtyFormat(int decimals, QtyZeroStyle zeroStyle);

// Edit fields: decimal places and maximum length (decimals + 13), then the format.
void FormatMoneyEdit(NumberFormatTarget& edit, const DisplayDecimals& d);
void FormatQtyEdit(NumberFormatTarget& edit, const DisplayDecimals& d);
// Plain grid columns: currency-edit properties, the format, then the decimal places.
void FormatMoneyColumn(NumberFormatTarget& column, const DisplayDecimals& d);
void FormatQtyColumn(NumberFormatTarget& column, const DisplayDecimals& d);
// Banded grid columns: currency-edit properties and the format.
void FormatMoneyBandedColumn(NumberFormatTarget& column, const DisplayDecimals& d);
void FormatQtyBandedColumn(NumberFormatTarget& column, const DisplayDecimals& d);
// The first footer summary of a column: the format only. Plain money footers follow the
// totals decimals, banded ones the money decimals.
void FormatMoneySummary(NumberFormatTarget& summary, const DisplayDecimals& d);
void FormatMoneyBandedSummary(NumberFormatTarget& summary, const DisplayDecimals& d);
void FormatQtySummary(NumberFormatTarget& summary, const DisplayDecimals& d);
void FormatQtyBandedSummary(NumberFormatTarget& summary, const DisplayDecimals& d);

// The decimals of the running session (LoadSystemParams), for the one-argument routines below.
DisplayDecimals SessionDisplayDecimals();

// The same routines configured from the session's decimals: what forms call.
void FormatMoneyEdit(NumberFormatTarget& edit);
void FormatQtyEdit(NumberFormatTarget& edit);
void FormatMoneyColumn(NumberFormatTarget& column);
void FormatQtyColumn(NumberFormatTarget& column);
void FormatMoneyBandedColumn(NumberFormatTarget& column);
void FormatQtyBandedColumn(NumberFormatTarget& column);
void FormatMoneySummary(NumberFormatTarget& summary);
void FormatMoneyBandedSummary(NumberFormatTarget& summary);
void FormatQtySummary(NumberFormatTarget& summary);
void FormatQtyBandedSummary(NumberFormatTarget& summary);

// The formats of printed figures, the kinds a report template names ("qty", "price",
// "money"): the session's decimals as the windows show them, quantities by QtyDecimals
// ("#0.000;-#.000"), unit prices and amounts by MoneyDecimals with thousands separators and
// without a currency symbol ("#,0.00;-#,0.00"; a template writes its own "￥" where it wants one).
QString PrintQtyFormat();
QString PrintPriceFormat();
QString PrintMoneyFormat();

// An amount or a quantity as a label shows it, in the session's formats ("￥1,234.50", "2.00").
QString MoneyText(double value);
QString QtyText(double value);

// The end of a period that ends on `day` (its first ten characters, "yyyy-MM-dd"): the day's
// last second, "yyyy-MM-dd 23:59:59", so that nothing stamped in its last minute falls out of a
// report, a month, a till's day or a settlement. Every period end is made here.
QString DayEndText(const QString& day);
QString DayEndText(const QDate& day);
// An amount as the text of a field the user may edit or read back (the till's payment and
// refund fields, a dialog's plain amount): the money decimals at least, and every further
// decimal the figure holds (up to 8), without symbol or separators, so that the text reads
// back as the figure ("12.50", "35.123" with two money decimals; "12" with none).
QString MoneyFieldText(double value);
// A figure shown with the money decimals and thousands separators, without a symbol, as a
// printed amount shows it ("1,234.50").
QString MoneyFigureText(double value);
