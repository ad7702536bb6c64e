#pragma once
// The single-item sales analysis, without widgets: one goods item's net sales this year, this
// month and today, its shares of all goods and of its class, its cost, profit and margin; and
// its sold quantity per day or per month from the posted ledger rows.
//
// The table counts approved sales and returns only, in base units, like the charts: pending
// documents may still change or vanish, and quantities entered in boxes and in pieces cannot be
// added together.
#include <QDate>
#include <QString>
#include <utility>
#include <vector>

enum class SpxsFxFigure { Quantity, Amount, Cost, Profit };

struct TSpxsFxItem {
  int no = 0;      // 5 .. 13 as the table numbers them
  QString note;    // the item's text
  SpxsFxFigure figure = SpxsFxFigure::Quantity;  // which price right it needs
  double year = 0, month = 0, day = 0;
};

// Items 5 to 13 in the order shown: 销售数量, 销售金额(元), the four shares, 销售毛利(元),
// 销售毛利率(%), 销售成本(元). The periods are the year, month and day of today.
std::vector<TSpxsFxItem> SpxsSingleItemTable(const QString& goodsSn, const QDate& today);
// Whether the operator may see the item's figures.
bool SpxsFxFigureAllowed(SpxsFxFigure figure);

// Net sold base quantity of the item from its "xs" and "xt" ledger rows: per distinct date
// text from..to (the end day counts to its last minute), or per month "yyyy-MM" fromMonth..toMonth.
std::vector<std::pair<QString, double>> SpxsDayPoints(const QString& goodsSn, const QDate& from, const QDate& to);
std::vector<std::pair<QString, double>> SpxsMonthPoints(const QString& goodsSn, const QString& fromMonth,
                                                        const QString& toMonth);
