/*
 * Turns sales days into points of the platform chart, taking one of three figures from each day,
 * and passes points and options in one call so that both always match.
 */
#include "sales/saleschart.h"

TSalesChart::TSalesChart(QWidget* parent) : TChartView(parent) { setObjectName(QStringLiteral("DBChart_Tjh")); }

void TSalesChart::setDays(const QList<TSalesDay>& days, Content content, bool bars, const QString& caption) {
  QList<TChartPoint> points;
  for (const TSalesDay& d : days)
    points << TChartPoint{d.day, content == Amount ? d.amount : content == Quantity ? d.qty : d.profit};
  TChartOptions o;
  o.kind = bars ? ChartKind::Bar : ChartKind::Line;
  o.axisTitle = caption;
  // The days in the theme's one colour, each with its value.
  o.colourPerPoint = false;
  o.barWidth = 0.5;
  setPoints(points, o);
}
