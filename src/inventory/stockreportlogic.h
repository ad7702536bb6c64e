#pragma once
// The stock-in and stock-out reports without widgets: the ledger rows of one side (purchase
// receipts and returns per supplier, or sales and sales returns per customer) summed per
// partner, goods and day or month, the ledger rows behind one summed line, and the previous
// day's stock-in workbook of the daily report e-mail.
//
// Every amount is summed as posted, so returns subtract. Only warehouses still in tzb_ckxx
// count, and an operator bound to warehouses sees only his own.
#include <QDate>
#include <QString>
#include <QStringList>

#include "document/docquery.h"

// What differs between the two reports.
struct TStockReportSide {
  bool out = false;           // stock-out (customers, cost and profit) or stock-in (suppliers)
  QString caption;            // "入库日报月报" / "出库日报月报"
  QString dailyTab, monthlyTab;
  QStringList flags;          // the two movement codes
  QString partnerCaption;     // "供货商名称：" / "客户名称："
  QString detailCaption;      // "当前供货商业务明细：" / "当前客户业务明细："
  QString dailyTemplate, monthlyTemplate;  // also the report data set names
};
const TStockReportSide& StockInReportSide();
const TStockReportSide& StockOutReportSide();

// What the operator asked for. partnerText is the partner field as shown; when it holds
// anything, only the lines of partnerSn count (the serial picked from the panel, empty when
// the name was typed without a pick: then nothing matches). key looks into the ledger rows'
// own goods code, short code and name.
struct TStockReportFilter {
  QString partnerText;
  QString partnerSn;
  QString key;
};

// Daily lines from the first day to the last day (through 23:59:59 of it). Stock-in keeps the
// whole date text of each ledger row, so documents kept to the second stay apart; stock-out
// sums per calendar day. Fields: ghs_name, gl_kdrq, g_sn, g_name, dw_name, gg_name, color_name,
// g_sptm, g_sccs, g_bz, ghs_sn, sl, je, taxje, zje (stock-out also zcb, lr). Newest first.
TQueryStatement StockDailyLinesSql(const TStockReportSide& side, const QDate& from, const QDate& to,
                                   const TStockReportFilter& filter);
// Monthly lines of the months "yyyy-MM" first to last: as the daily lines with tjrq in place
// of gl_kdrq.
TQueryStatement StockMonthlyLinesSql(const TStockReportSide& side, const QString& firstMonth,
                                     const QString& lastMonth, const TStockReportFilter& filter);

// The ledger rows behind a line: every column of the rows of the partner, goods and day
// (daily: the line's gl_kdrq) or month (monthly: the line's tjrq), newest first.
TQueryStatement StockDailyDetailSql(const TStockReportSide& side, const QString& partnerSn, const QString& goods,
                                    const QString& day);
TQueryStatement StockMonthlyDetailSql(const TStockReportSide& side, const QString& partnerSn, const QString& goods,
                                      const QString& month);

// "yyyy-MM" of a year and month.
QString ReportMonthText(int year, int month);
// The printed form of a month: "2024年 03月".
QString ReportMonthCaption(int year, int month);

// The daily column list shared by the window and the workbook: field, caption, and whether
// the column is an amount (money format) or a quantity.
struct TStockReportColumn {
  const char* field;
  const char* caption;
  int width;
  char kind;  // 't' text, 'q' quantity, 'm' money
};
QList<TStockReportColumn> StockDailyColumns(const TStockReportSide& side);
QList<TStockReportColumn> StockMonthlyColumns(const TStockReportSide& side);

// The daily report e-mail's stock-in attachment: the stock-in lines of the day before `today`
// from 00:00 to 23:59:59, without warehouse, partner or goods conditions, written with the
// daily columns (amounts as "￥,0.00;-￥,0.00") to an .xlsx workbook at path. Reads with a query
// of its own, so an open report window keeps what it shows. Returns the number of lines;
// a file that cannot be written raises AppError.
int WriteStockInDailyWorkbook(const QString& path, const QDate& today);
