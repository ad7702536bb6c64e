#include "sales/saleschart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPointF>
#include <QValueAxis>
#include <QVBoxLayout>

TSalesChart::TSalesChart(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  view_ = new QChartView(new QChart, this);
  view_->setObjectName(QStringLiteral("DBChart_Tjh"));
  view_->setRenderHint(QPainter::Antialiasing);
  lay->addWidget(view_);
}

void TSalesChart::setDays(const QList<TSalesDay>& days, Content content, bool bars, const QString& caption) {
  labels_.clear();
  values_.clear();
  for (const TSalesDay& d : days) {
    labels_ << d.day;
    values_ << (content == Amount ? d.amount : content == Quantity ? d.qty : d.profit);
  }
  auto* chart = new QChart;
  chart->legend()->hide();
  auto* axisX = new QBarCategoryAxis;
  axisX->append(labels_);
  auto* axisY = new QValueAxis;
  axisY->setTitleText(caption);
  double lo = 0, hi = 0;
  for (double v : values_) {
    lo = qMin(lo, v);
    hi = qMax(hi, v);
  }
  axisY->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY, Qt::AlignLeft);
  if (bars) {
    auto* set = new QBarSet(caption);
    for (double v : values_) *set << v;
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
  } else {
    auto* series = new QLineSeries;
    for (int i = 0; i < values_.size(); ++i) series->append(QPointF(i, values_.at(i)));
    series->setPointsVisible(true);
    series->setPointLabelsVisible(true);
    chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
  }
  QChart* old = view_->chart();
  view_->setChart(chart);
  delete old;
}
