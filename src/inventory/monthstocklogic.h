#pragma once
// The month stock rows (tzb_kcjs: one row per warehouse and month, summed over all goods)
// rebuilt from the stock ledger, and the stock cost statistics read from them, without
// widgets.
#include <QString>
#include <QStringList>
#include <functional>

#include "document/docquery.h"

// The month end a month "yyyy-MM" is counted up to: its last day's last second (DayEndText).
// Ledger rows whose date text is at or before it belong to the month's stock.
QString MonthStockEndText(const QString& month);
// The months "yyyy-MM" from first to last, both included; empty when first lies after last
// or either is no month.
QStringList MonthStockMonths(const QString& firstMonth, const QString& lastMonth);

// Reported after each month: months done and months in all. May throw to stop the rebuild,
// which then leaves every month as it was.
using TMonthStockProgress = std::function<void(int done, int total)>;

// Rebuilds the month rows of every month of the range in one transaction: the month's rows of
// every warehouse are deleted, then each warehouse still in tzb_ckxx gets one row whose
// quantity and value are the sums of gl_kc and gl_kczje of every goods item's last ledger row
// up to the month end (latest date text, then highest id; the placeholder goods "00000000" left
// out). The sales, purchase, profit and cost totals are 0, production and outsourcing empty. A
// warehouse without any ledger row up to the month end gets no row. An error rolls everything
// back. Returns the number of months rebuilt.
int RebuildMonthStockRows(const QString& firstMonth, const QString& lastMonth,
                          const TMonthStockProgress& progress = {});

// The statistics of the months first to last ("yyyy-MM"), for one warehouse or, with key
// "-1", for all: one row per month that has month rows, newest first, with the stock quantity
// sl and value zje (to 2 decimals) of the month rows, and the month's purchases (cgsl, cgje,
// cgje3 before tax, cgtaxje3) and sales (xssl, xsje, xslr, xscb, xsje3, xstaxje3) from the
// ledger, empty where the month had none. ckname is warehouseName for every row.
TQueryStatement StockCostStatsSql(const QString& firstMonth, const QString& lastMonth, const QString& warehouseKey,
                                  const QString& warehouseName);
// The same statistics grouped over the whole range by the month text of each ledger row: the
// form for a range whose ends are not both "yyyy-MM" months, and the reference the faster
// month-by-month form is measured and checked against.
TQueryStatement StockCostStatsGroupedSql(const QString& firstMonth, const QString& lastMonth,
                                         const QString& warehouseKey, const QString& warehouseName);
