#pragma once
// The daily sales chart of the sales query: one bar or point per day, showing the amount,
// the quantity or the profit of each day.
#include <QList>
#include <QWidget>

#include "sales/xsdjcxlogic.h"

class QChart;
class QChartView;

class TSalesChart : public QWidget {
public:
  enum Content { Amount = 0, Quantity = 1, Profit = 2 };
  explicit TSalesChart(QWidget* parent = nullptr);
  // Draws the days again: bars or a line, with the content's caption on the value axis.
  void setDays(const QList<TSalesDay>& days, Content content, bool bars, const QString& caption);
  // What is drawn: the day labels and their values.
  const QStringList& labels() const { return labels_; }
  const QList<double>& values() const { return values_; }
  QChartView* view() const { return view_; }

private:
  QChartView* view_;
  QStringList labels_;
  QList<double> values_;
};
