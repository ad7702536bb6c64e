#pragma once
// The one chart of the system: bars, a line or a pie over label/value points, with a title,
// a value-axis title, the value or its share marked on each point, a legend, the axis in the
// system's number format, and printing or saving as a picture. A window describes its chart
// (TChartOptions) and feeds it points, usually from the rows of a query (ChartPoints); the
// view keeps what it drew so that tests and prints can read it back.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtCharts/QChartView>

#include <vector>

class QPainter;
class QPrinter;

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
  // Each point in a colour of its own (bars apart, a pie's slices, a dot on every point of a
  // line), or the whole series in the theme's one colour.
  bool colourPerPoint = true;
  double barWidth = 0.9;   // the part of its category a bar fills
  double headroom = 1.1;   // the value axis reaches this many times the highest value
  bool roomBelow = false;  // ... and as far below the lowest when that is negative
  bool niceAxis = false;   // the value axis ends on round steps
  bool darkMarks = false;  // marks on bars in black rather than the theme's light colour
  // A FormatFloat format for the value axis and the marked values ("#,##0.00"). Empty: Qt's
  // own axis labels and values with two decimals. The value Qt writes on a bar or a line
  // point is Qt's number text either way.
  QString numberFormat;
};

class TChartView : public QChartView {
public:
  explicit TChartView(QWidget* parent = nullptr);
  // Draws the points anew.
  void setPoints(const QList<TChartPoint>& points, const TChartOptions& options);
  void clear();

  // What is drawn: labels, values and the mark text of each point.
  const QStringList& labels() const { return labels_; }
  const QList<double>& values() const { return values_; }
  const QStringList& marks() const { return marks_; }

  // The chart scaled into `target`, keeping its proportions (a page, a picture).
  void paintChart(QPainter& painter, const QRectF& target);
  // One page on the printer; false when the printer cannot be painted on.
  bool print(QPrinter* printer);
  // The chart as a picture file of the view's size; the suffix gives the format (png, jpg,
  // bmp). False when the file cannot be written.
  bool savePicture(const QString& fileName);

  // The colour of point i (the same for every kind of chart).
  static QColor pointColor(int i);

private:
  QStringList labels_;
  QList<double> values_;
  QStringList marks_;
};

// The text marked on a point: the value (in `numberFormat`, else with two decimals), or its
// share of the total as "12.50%" (0.00% when the total is 0).
QString ChartMarkText(double value, double total, ChartMarks marks, const QString& numberFormat = {});

// One point per row: the label column's text and the value column's number (NULL and text
// that is no number read as 0). A column that is absent (-1) gives no points.
QList<TChartPoint> ChartPoints(const std::vector<QVariantList>& rows, int labelColumn, int valueColumn);
