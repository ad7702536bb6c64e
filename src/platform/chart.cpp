#include "platform/chart.h"

#include "platform/numfmt.h"

#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

QString ChartMarkText(double value, double total, ChartMarks marks, const QString& numberFormat) {
  switch (marks) {
    case ChartMarks::None: return {};
    case ChartMarks::Value: return FormatFloat(numberFormat.isEmpty() ? QStringLiteral("0.00") : numberFormat, value);
    case ChartMarks::Percent: {
      const bool none = total == 0 || !std::isfinite(total) || !std::isfinite(value);
      return FormatFloat(QStringLiteral("0.00"), none ? 0.0 : 100.0 * value / total) + u'%';
    }
  }
  return {};
}

QList<TChartPoint> ChartPoints(const std::vector<QVariantList>& rows, int labelColumn, int valueColumn) {
  QList<TChartPoint> points;
  if (labelColumn < 0 || valueColumn < 0) return points;
  for (const QVariantList& r : rows) {
    const QVariant v = r.value(valueColumn);
    bool ok = false;
    const double d = v.isNull() ? 0.0 : v.toDouble(&ok);
    points << TChartPoint{r.value(labelColumn).toString(), ok ? d : 0.0};
  }
  return points;
}

namespace {

// The value axis from 0 (or the lowest negative) to a little above the highest value; with
// a number format its labels are the format's text at the axis's own tick values.
QValueAxis* valueAxis(const QList<double>& values, const TChartOptions& o) {
  double lo = 0, hi = 0;
  for (double v : values) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (o.roomBelow) lo *= o.headroom;
  QValueAxis* axis = o.numberFormat.isEmpty() ? new QValueAxis : new QCategoryAxis;
  axis->setTitleText(o.axisTitle.toHtmlEscaped());
  axis->setRange(lo, hi > lo ? hi * o.headroom : lo + 1);
  if (o.niceAxis) axis->applyNiceNumbers();
  if (auto* steps = qobject_cast<QCategoryAxis*>(axis)) {
    steps->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    steps->setStartValue(steps->min());
    const int n = std::max(2, steps->tickCount());
    for (int i = 0; i < n; ++i) {
      const double v = steps->min() + (steps->max() - steps->min()) * i / (n - 1);
      // A format too coarse for the steps would repeat a label: the axis keeps the first.
      const QString text = FormatFloat(o.numberFormat, v);
      if (!steps->categoriesLabels().contains(text)) steps->append(text, v);
    }
  }
  return axis;
}

void addPie(QChart* chart, const QStringList& labels, const QList<double>& values, const QStringList& marks,
            const TChartOptions& o) {
  auto* series = new QPieSeries;
  for (int i = 0; i < labels.size(); ++i) {
    // A slice cannot be negative.
    QPieSlice* s = series->append(labels[i], std::max(0.0, values[i]));
    if (o.colourPerPoint) s->setColor(TChartView::pointColor(i));
    if (o.marks != ChartMarks::None) {
      s->setLabel(labels[i] + QStringLiteral(" ") + marks[i]);
      s->setLabelVisible(true);
    }
  }
  chart->addSeries(series);
}

QAbstractBarSeries* barSeries(const QStringList& labels, const QList<double>& values, const TChartOptions& o) {
  QAbstractBarSeries* series;
  if (o.colourPerPoint) {
    // One set per point gives each bar its own colour and legend entry; stacked, each bar
    // stands alone in the middle of its category.
    series = new QStackedBarSeries;
    for (int i = 0; i < labels.size(); ++i) {
      auto* set = new QBarSet(labels[i]);
      for (int j = 0; j < labels.size(); ++j) *set << (j == i ? values[i] : 0.0);
      set->setColor(TChartView::pointColor(i));
      series->append(set);
    }
  } else {
    auto* set = new QBarSet((o.axisTitle.isEmpty() ? o.title : o.axisTitle).toHtmlEscaped());
    for (double v : values) *set << v;
    series = new QBarSeries;
    series->append(set);
  }
  if (o.darkMarks)
    for (QBarSet* set : series->barSets()) set->setLabelColor(Qt::black);
  series->setBarWidth(o.barWidth);
  series->setLabelsVisible(o.marks == ChartMarks::Value);
  return series;
}

void addLine(QChart* chart, QAbstractAxis* axisX, QAbstractAxis* axisY, const QStringList& labels,
             const QList<double>& values, const TChartOptions& o) {
  auto* line = new QLineSeries;
  line->setName(o.axisTitle.toHtmlEscaped());
  for (int i = 0; i < values.size(); ++i) line->append(QPointF(i, values[i]));
  line->setPointLabelsVisible(o.marks == ChartMarks::Value);
  // The value alone: the x of a point is only its position.
  line->setPointLabelsFormat(QStringLiteral("@yPoint"));
  if (o.colourPerPoint) {
    QPen pen = line->pen();
    pen.setWidth(2);
    line->setPen(pen);
  } else {
    line->setPointsVisible(o.marks != ChartMarks::None);
  }
  chart->addSeries(line);
  line->attachAxis(axisX);
  line->attachAxis(axisY);
  if (!o.colourPerPoint) return;
  for (int i = 0; i < values.size(); ++i) {
    auto* dot = new QScatterSeries;
    dot->append(QPointF(i, values[i]));
    dot->setColor(TChartView::pointColor(i));
    dot->setMarkerSize(9);
    dot->setName(labels[i]);
    chart->addSeries(dot);
    dot->attachAxis(axisX);
    dot->attachAxis(axisY);
  }
}

}  // namespace

TChartView::TChartView(QWidget* parent) : QChartView(new QChart, parent) { setRenderHint(QPainter::Antialiasing); }

QColor TChartView::pointColor(int i) {
  // Evenly spread hues, a little darker every second turn, so neighbours stay apart.
  return QColor::fromHsv((i * 47) % 360, 170, (i / 8) % 2 ? 180 : 220);
}

void TChartView::clear() { setPoints({}, TChartOptions{}); }

void TChartView::setPoints(const QList<TChartPoint>& points, const TChartOptions& o) {
  labels_.clear();
  values_.clear();
  marks_.clear();
  double total = 0;
  for (const TChartPoint& p : points) total += p.value;
  for (const TChartPoint& p : points) {
    labels_ << p.label;
    values_ << p.value;
    marks_ << ChartMarkText(p.value, total, o.marks, o.numberFormat);
  }
  // The chart draws every text as rich text: names from the database are escaped, so that they
  // read as the characters they are (labels() keeps them as they came).
  QStringList shown;
  for (const QString& l : labels_) shown << l.toHtmlEscaped();
  auto* chart = new QChart;
  chart->setTitle(o.title.toHtmlEscaped());
  chart->legend()->setVisible(o.legend);
  if (o.kind == ChartKind::Pie) {
    addPie(chart, shown, values_, marks_, o);
  } else {
    // Bars and lines mark a share under the point's label, a value on the point itself.
    auto* axisX = new QBarCategoryAxis;
    QStringList categories = shown;
    if (o.marks == ChartMarks::Percent)
      for (int i = 0; i < categories.size(); ++i) categories[i] += u'\n' + marks_[i];
    axisX->append(categories);
    QValueAxis* axisY = valueAxis(values_, o);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    if (o.kind == ChartKind::Bar) {
      QAbstractBarSeries* series = barSeries(shown, values_, o);
      chart->addSeries(series);
      series->attachAxis(axisX);
      series->attachAxis(axisY);
    } else {
      addLine(chart, axisX, axisY, shown, values_, o);
    }
  }
  QChart* old = this->chart();
  setChart(chart);
  delete old;
}

void TChartView::paintChart(QPainter& painter, const QRectF& target) {
  QSizeF size(this->size());
  size.scale(target.size(), Qt::KeepAspectRatio);
  painter.save();
  painter.translate(target.topLeft() + QPointF((target.width() - size.width()) / 2, 0));
  painter.scale(size.width() / width(), size.height() / height());
  // The widget's own render lays out a view that was never shown; its children paint
  // through the painter, so a printer gets lines and text, not a bitmap.
  QWidget::render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.restore();
}

bool TChartView::print(QPrinter* printer) {
  QPainter painter;
  if (!printer || !painter.begin(printer)) return false;
  // The painter's origin is the corner of the printable area.
  const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
  paintChart(painter, QRectF(QPointF(0, 0), QSizeF(page.size())));
  return painter.end();
}

bool TChartView::savePicture(const QString& fileName) { return grab().save(fileName); }
