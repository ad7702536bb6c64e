#pragma once
// The daily sales chart of the sales query: one bar or point per day, showing the amount,
// the quantity or the profit of each day, on the system's chart.
#include <QList>

#include "platform/chart.h"
#include "sales/xsdjcxlogic.h"

class TSalesChart : public TChartView {
public:
  enum Content { Amount = 0, Quantity = 1, Profit = 2 };
  explicit TSalesChart(QWidget* parent = nullptr);
  // Draws the days again: bars or a line, with the content's caption on the value axis.
  void setDays(const QList<TSalesDay>& days, Content content, bool bars, const QString& caption);
};
