#pragma once
// The cashier detail: per goods item, the quantity and amount a cashier rang up on the till
// in a date range (line amounts, before rounding-off; returns count negative), from the
// lines stored under the cashier's name. Unpaid suspended sales are no takings and stay out,
// as in the shift handover. Its print: the list in the template of the paper width with the
// title, the dates and the company. No widgets.
#include <QString>

class TDataGrid;
class TQuery;
class TReport;

// Dates as yyyy-MM-dd; the end counts up to 23:59:59 of its day. Highest goods code first;
// columns g_sn, gname, sl, zje.
void OpenPosCashierDetail(TQuery& q, const QString& cashier, const QString& from, const QString& to);

// "当前收银员“amy”明细".
QString PosCashierDetailTitle(const QString& cashier);
// Loads the template ("possyymx", "possyymx58" for 58 mm paper), sets the variables and
// hands over the rows as the grid shows them.
void PreparePosCashierDetailReport(TReport& report, const TDataGrid& list, const QString& cashier, const QString& from,
                                   const QString& to);
