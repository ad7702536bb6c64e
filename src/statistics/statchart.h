#pragma once
// The one chart of the statistics windows: bars, a pie or a line over label/value rows, a
// colour per point, the value or its share marked on each point, a title, an axis title and
// a legend. Windows feed it the rows of their grid; a figure a right hides is never fed
// (StatFieldAllowed).
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QChartView;

struct TChartPoint {
  QString label;
  double value = 0;
};

enum class ChartKind { Bar, Pie, Line };
enum class ChartMarks { None, Value, Percent };  // Percent: each value's share of the total

struct TChartOptions {
  ChartKind kind = ChartKind::Bar;
  ChartMarks marks = ChartMarks::Value;
  QString title;
  QString axisTitle;  // the value axis (bars, line)
  bool legend = false;
};

class TStatChart : public QWidget {
public:
  explicit TStatChart(QWidget* parent = nullptr);
  // Draws the points anew.
  void setPoints(const QList<TChartPoint>& points, const TChartOptions& options);
  void clear();

  // What is drawn: labels, values and the mark text of each point, and the colour of each.
  const QStringList& labels() const { return labels_; }
  const QList<double>& values() const { return values_; }
  const QStringList& marks() const { return marks_; }
  QChartView* view() const { return view_; }
  // The colour of point i (the same for every kind of chart).
  static QColor pointColor(int i);

private:
  QChartView* view_;
  QStringList labels_;
  QList<double> values_;
  QStringList marks_;
};

// The text marked on a point: the value with two decimals, or its share of the total as
// "12.50%" (0% when the total is 0).
QString ChartMarkText(double value, double total, ChartMarks marks);
