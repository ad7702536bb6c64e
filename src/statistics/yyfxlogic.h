#pragma once
// The business analysis without widgets: the panel of a period's business (documents of each
// kind with their quantities and amounts, the stock, payments and collections, cost and profit
// of the sales), purchases and sales per day, and stock with purchases and sales per month.
//
// Quantities are counted in base units, as the daily and monthly tables count them: two boxes
// of 12 and three pieces are 27 pieces, not 5. Purchase amounts, the stock value and the
// supplier payments are cost figures and, like cost and profit, need the cost-price right.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class TQuery;

// Every figure of the panel under its label name (cgds, cgsl, cgje, ... xsmll).
using TYyfxPanel = QMap<QString, double>;
TYyfxPanel ComputeYyfxPanel(const QDate& from, const QDate& to, const QString& warehouseKey);
// The label names in panel order.
const QStringList& YyfxFigureNames();
// The figures that need the cost-price right.
const QStringList& YyfxCostFigures();
// The text of every label: counts as integers, quantities in their shortest form, amounts with
// "元", the two totals with two decimals, payments with two decimals and "元", the margin with
// "%". A figure the operator may not see is "".
QMap<QString, QString> YyfxPanelTexts(const TYyfxPanel& panel, bool canSeeCost);

// Purchases ("cj"/"ct") and sales ("xs"/"xt") of the ledger per day, earliest first: gl_kdrq,
// cgsl, cgje, cgtaxje, cgzje, xssl, xsje, xstaxje, xszje, xscb, xslr, lrl.
void RunYyfxDays(TQuery& q, const QDate& from, const QDate& to);
// "yyyy-MM" of a year and a month (3 -> "03").
QString YyfxMonth(int year, int month);
// One row per month that has monthly stock rows, latest first, with the month's purchases and
// sales: js_rq, sl, zje, cgsl, cgje3, cgtaxje3, cgje, xssl, xsje3, xstaxje3, xsje, xscb, xslr, lrl.
void RunYyfxMonths(TQuery& q, const QString& fromMonth, const QString& toMonth);

// The seven links of the panel: the window each opens and the rights with which the main window
// opens it (any one suffices).
struct TYyfxLink {
  const char* caption;      // the section title
  const char* form;         // registered form class
  std::vector<std::pair<const char*, int>> rights;
  const char* refusalName;  // the name in the refusal message
  bool pickerCaller;        // opens with PickerCaller "yyfx"
  const char* windowCaption;  // "" keeps the window's own
};
const std::vector<TYyfxLink>& YyfxLinks();
bool YyfxLinkAllowed(const TYyfxLink& link);
