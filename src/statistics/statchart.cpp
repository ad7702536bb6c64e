/*
 * Draws label/value rows as a Qt bar, pie or line chart. setPoints keeps the labels, values and
 * mark texts, builds a new chart from them and then exchanges it for the one in the view, so the
 * accessors and the picture come from the same call. Shares go through ChartMarkText to StatRatio,
 * and pointColor picks a colour by position alone.
 */
#include "statistics/statchart.h"

#include "statistics/statfilter.h"

#include <QBarCategoryAxis>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

QString ChartMarkText(double value, double total, ChartMarks marks) {
  switch (marks) {
    case ChartMarks::None: return {};
    case ChartMarks::Value: return QString::number(value, 'f', 2);
    case ChartMarks::Percent: return QString::number(StatRatio(value, total, true), 'f', 2) + u'%';
  }
  return {};
}

TStatChart::TStatChart(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  view_ = new QChartView(new QChart, this);
  view_->setRenderHint(QPainter::Antialiasing);
  lay->addWidget(view_);
}

// Point 0 has hue 0 at brightness 220; point 8 comes round to hue 16 (376 % 360) but at 180, which
// tells the two apart.
QColor TStatChart::pointColor(int i) {
  // Evenly spread hues, a little darker every second turn, so neighbours stay apart.
  return QColor::fromHsv((i * 47) % 360, 170, (i / 8) % 2 ? 180 : 220);
}

void TStatChart::clear() { setPoints({}, TChartOptions{}); }

void TStatChart::setPoints(const QList<TChartPoint>& points, const TChartOptions& o) {
  labels_.clear();
  values_.clear();
  marks_.clear();
  double total = 0;
  // The total must be complete before the first mark is written. It is a signed sum: 30 and -10
  // give 20, so their shares read 150.00% and -50.00%.
  for (const TChartPoint& p : points) total += p.value;
  for (const TChartPoint& p : points) {
    labels_ << p.label;
    values_ << p.value;
    marks_ << ChartMarkText(p.value, total, o.marks);
  }
  auto* chart = new QChart;
  chart->setTitle(o.title);
  chart->legend()->setVisible(o.legend);
  if (o.kind == ChartKind::Pie) {
    auto* series = new QPieSeries;
    for (int i = 0; i < labels_.size(); ++i) {
      // A slice cannot have a negative size, so such a value gets an empty one; its mark keeps the
      // sign.
      QPieSlice* s = series->append(labels_[i], std::max(0.0, values_[i]));
      s->setColor(pointColor(i));
      if (o.marks != ChartMarks::None) {
        s->setLabel(labels_[i] + QStringLiteral(" ") + marks_[i]);
        s->setLabelVisible(true);
      }
    }
    chart->addSeries(series);
  } else {
    // Bars and lines mark a share under the point's label, a value on the point itself.
    const bool shareMarks = o.marks == ChartMarks::Percent;
    auto* axisX = new QBarCategoryAxis;
    QStringList categories = labels_;
    if (shareMarks)
      for (int i = 0; i < categories.size(); ++i) categories[i] += u'\n' + marks_[i];
    axisX->append(categories);
    auto* axisY = new QValueAxis;
    axisY->setTitleText(o.axisTitle);
    double lo = 0, hi = 0;
    for (double v : values_) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // lo and hi start at 0, so the zero line stays in view. The top gets a tenth of headroom (200
    // ends at 220); when every value is 0, the range becomes 0 to 1 instead of collapsing.
    axisY->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    if (o.kind == ChartKind::Bar) {
      // One set per point gives each bar its own colour and legend entry; stacked, each bar
      // stands alone in the middle of its category.
      auto* series = new QStackedBarSeries;
      for (int i = 0; i < labels_.size(); ++i) {
        auto* set = new QBarSet(labels_[i]);
        for (int j = 0; j < labels_.size(); ++j) *set << (j == i ? values_[i] : 0.0);
        set->setColor(pointColor(i));
        series->append(set);
      }
      series->setBarWidth(0.9);
      series->setLabelsVisible(o.marks == ChartMarks::Value);
      chart->addSeries(series);
      series->attachAxis(axisX);
      series->attachAxis(axisY);
    } else {
      auto* line = new QLineSeries;
      line->setName(o.axisTitle);
      // The category axis centres category i on x = i, so the index puts the point above its
      // label.
      for (int i = 0; i < values_.size(); ++i) line->append(QPointF(i, values_[i]));
      line->setPointLabelsVisible(o.marks == ChartMarks::Value);
      // The value alone: the x of a point is only its position.
      line->setPointLabelsFormat(QStringLiteral("@yPoint"));
      QPen pen = line->pen();
      pen.setWidth(2);
      line->setPen(pen);
      // A series must belong to the chart before an axis can be attached to it.
      chart->addSeries(line);
      line->attachAxis(axisX);
      line->attachAxis(axisY);
      for (int i = 0; i < values_.size(); ++i) {
        // A series has one colour and one legend name, so each point gets a series of its own on
        // top of the line.
        auto* dot = new QScatterSeries;
        dot->append(QPointF(i, values_[i]));
        dot->setColor(pointColor(i));
        dot->setMarkerSize(9);
        dot->setName(labels_[i]);
        chart->addSeries(dot);
        dot->attachAxis(axisX);
        dot->attachAxis(axisY);
      }
    }
  }
  // setChart hands the previous chart back to the caller, so it is deleted here, once the view no
  // longer uses it.
  QChart* old = view_->chart();
  view_->setChart(chart);
  delete old;
}
