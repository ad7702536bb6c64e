// The system's chart: mark texts, points from query rows, what each kind of chart builds,
// the value axis (range and number format), and the chart as a picture and a printed page.
#include "platform/chart.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <gtest/gtest.h>

namespace {

// One row for ChartMarkText: the value, the total its share is taken of, the kind of mark, the
// number format (empty for the default) and the text expected.
struct MarkCase {
  double value, total;
  ChartMarks marks;
  const char* format;
  const char* shown;
};

// Gives null when there is no vertical axis or it is of another kind, so callers check it before
// use. A QCategoryAxis passes the cast as well, because it derives from QValueAxis.
QValueAxis* valueAxisOf(const TChartView& v) {
  return qobject_cast<QValueAxis*>(v.chart()->axes(Qt::Vertical).value(0));
}

QList<TChartPoint> threeMonths() { return {{"2025-01", 120}, {"2025-02", 80}, {"2025-03", 30}}; }

}  // namespace

TEST(ChartMarks, TextOfValuesAndShares) {
  // 80.4 of 158.6 is 0.50693, shown as 50.69%. The double nearest 1.005 lies slightly below it, so
  // rounding the raw binary value would give 1.00; the row requires 1.01. A zero total must not
  // lead to a division.
  const MarkCase cases[] = {
      {80.4, 158.6, ChartMarks::Value, "", "80.40"},
      {-10, 0, ChartMarks::Value, "", "-10.00"},
      {1.005, 0, ChartMarks::Value, "", "1.01"},  // halves away from zero, as every amount
      {12345.6, 0, ChartMarks::Value, "#,0.0", "12,345.6"},
      {80.4, 158.6, ChartMarks::Percent, "", "50.69%"},
      {1, 8, ChartMarks::Percent, "#,0", "12.50%"},  // a share keeps its two decimals
      {5, 0, ChartMarks::Percent, "", "0.00%"},      // no total: no share
      {5, 10, ChartMarks::None, "", ""},
  };
  for (const MarkCase& c : cases)
    EXPECT_EQ(ChartMarkText(c.value, c.total, c.marks, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown))
        << c.value << " of " << c.total << " as " << c.format;
}

// A row whose number is null or unreadable still yields a point, so points and rows keep the same
// positions. Text that does hold a number, such as "7", is converted.
TEST(ChartPointsFromRows, LabelsAndNumbersWithNullAndTextAsZero) {
  const std::vector<QVariantList> rows = {
      {QStringLiteral("螺丝"), 30.5}, {QStringLiteral("垫片"), QVariant()}, {QStringLiteral("弹簧"), QStringLiteral("n/a")},
      {QVariant(), QStringLiteral("7")}};
  const QList<TChartPoint> points = ChartPoints(rows, 0, 1);
  ASSERT_EQ(points.size(), 4);
  EXPECT_EQ(points[0].label, QStringLiteral("螺丝"));
  EXPECT_DOUBLE_EQ(points[0].value, 30.5);
  EXPECT_DOUBLE_EQ(points[1].value, 0);
  EXPECT_DOUBLE_EQ(points[2].value, 0);
  EXPECT_EQ(points[3].label, QString());
  EXPECT_DOUBLE_EQ(points[3].value, 7);
  // A negative index stands for a column that was not found, and either one being negative gives
  // no points at all instead of points with blanks.
  EXPECT_TRUE(ChartPoints(rows, 0, -1).isEmpty());  // a column the query lacks
  EXPECT_TRUE(ChartPoints(rows, -1, 1).isEmpty());
}

TEST(ChartView, BarsInAColourEachOrOneSeries) {
  TChartView v;
  TChartOptions o;
  // The options are untouched here, so this part also pins the defaults: bars, a colour per point
  // and visible marks.
  v.setPoints(threeMonths(), o);
  auto* stacked = qobject_cast<QStackedBarSeries*>(v.chart()->series().value(0));
  ASSERT_TRUE(stacked);
  ASSERT_EQ(stacked->count(), 3);  // a set per point, each only in its own category
  // Each set spans all three categories but is zero outside its own, so set 1 reads 0, 80, 0.
  // Stacking then leaves one full-width bar in each category.
  EXPECT_EQ(stacked->barSets()[1]->at(0), 0);
  EXPECT_EQ(stacked->barSets()[1]->at(1), 80);
  EXPECT_EQ(stacked->barSets()[2]->color().rgb(), TChartView::pointColor(2).rgb());
  EXPECT_NE(TChartView::pointColor(0), TChartView::pointColor(1));
  EXPECT_TRUE(stacked->isLabelsVisible());

  o.colourPerPoint = false;
  o.marks = ChartMarks::None;
  o.barWidth = 0.5;
  // The same view is filled a second time. Looking at series 0 shows that the old series were
  // removed and not added to.
  v.setPoints(threeMonths(), o);
  // QStackedBarSeries and QBarSeries are siblings, neither derived from the other, so this cast
  // fails if the stacked form is still in use.
  auto* single = qobject_cast<QBarSeries*>(v.chart()->series().value(0));
  ASSERT_TRUE(single);
  ASSERT_EQ(single->count(), 1);
  EXPECT_EQ(single->barSets()[0]->count(), 3);
  EXPECT_DOUBLE_EQ(single->barWidth(), 0.5);
  EXPECT_FALSE(single->isLabelsVisible());
  EXPECT_EQ(v.values(), (QList<double>{120, 80, 30}));
}

TEST(ChartView, SharesGoUnderTheLabelsAndNegativeSlicesAreEmpty) {
  TChartView v;
  TChartOptions o;
  o.marks = ChartMarks::Percent;
  // The total is 30 + 10 = 40, which gives shares of 75% and 25%. They become a second line of the
  // axis category, while labels() keeps returning the bare names.
  v.setPoints({{"螺丝", 30}, {"垫片", 10}}, o);
  auto* x = qobject_cast<QBarCategoryAxis*>(v.chart()->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->categories(), (QStringList{"螺丝\n75.00%", "垫片\n25.00%"}));
  EXPECT_EQ(v.labels(), (QStringList{"螺丝", "垫片"}));  // the labels drawn stay the rows'

  o.kind = ChartKind::Pie;
  o.marks = ChartMarks::Value;
  // A pie cannot draw a negative amount, so the slice gets the value 0. The mark must still show
  // the real -20.00, so that the loss is not hidden.
  v.setPoints({{"收入", 50}, {"冲减", -20}}, o);
  auto* pie = qobject_cast<QPieSeries*>(v.chart()->series().value(0));
  ASSERT_TRUE(pie);
  ASSERT_EQ(pie->count(), 2);
  EXPECT_EQ(pie->slices()[0]->label(), QStringLiteral("收入 50.00"));
  EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 0);
  EXPECT_EQ(v.marks().value(1), QStringLiteral("-20.00"));
}

TEST(ChartView, LinesWithColouredDotsOrPlain) {
  TChartView v;
  TChartOptions o;
  o.kind = ChartKind::Line;
  v.setPoints(threeMonths(), o);
  // Series 0 is the line and series 1 to 3 are the dots, so the dot at index 3 belongs to point 2
  // and has its colour.
  ASSERT_EQ(v.chart()->series().size(), 4);  // the line and a dot per point
  auto* line = qobject_cast<QLineSeries*>(v.chart()->series().value(0));
  ASSERT_TRUE(line);
  // @yPoint is the Qt Charts placeholder for a point's y value.
  EXPECT_EQ(line->pointLabelsFormat(), QStringLiteral("@yPoint"));
  EXPECT_EQ(qobject_cast<QScatterSeries*>(v.chart()->series().value(3))->color().rgb(), TChartView::pointColor(2).rgb());

  o.colourPerPoint = false;
  o.marks = ChartMarks::None;
  v.setPoints(threeMonths(), o);
  ASSERT_EQ(v.chart()->series().size(), 1);
  line = qobject_cast<QLineSeries*>(v.chart()->series().value(0));
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->pointsVisible());
  EXPECT_FALSE(line->pointLabelsVisible());
  // The x value is the point's position in the list, counted from 0, not anything read from its
  // label.
  EXPECT_EQ(line->at(2), QPointF(2, 30));
}

TEST(ChartView, ValueAxisRange) {
  struct RangeCase {
    QList<double> values;
    double headroom;
    bool roomBelow;
    double min, max;
  };
  // The top is the largest value times the headroom: 120 × 1.1 = 132. The bottom is 0, or the
  // smallest value if that is negative, and the headroom applies to it only with roomBelow: -10
  // becomes -11. No values, or zeros alone, give 0 to 1, as a range without height could not be
  // drawn.
  const RangeCase cases[] = {
      {{120, 80}, 1.1, false, 0, 132},
      {{-10, 30}, 1.1, false, -10, 33},  // a loss reaches the bottom
      {{-10, 30}, 1.1, true, -11, 33},
      {{}, 1.1, false, 0, 1},           // nothing to show still has an axis
      {{0, 0}, 1.15, false, 0, 1},
      {{200}, 1.15, false, 0, 230},
  };
  // One view serves all cases, so each range has to come from the new points alone, with nothing
  // left from the previous case.
  TChartView v;
  for (const RangeCase& c : cases) {
    QList<TChartPoint> points;
    for (double d : c.values) points << TChartPoint{QStringLiteral("x"), d};
    TChartOptions o;
    o.headroom = c.headroom;
    o.roomBelow = c.roomBelow;
    v.setPoints(points, o);
    QValueAxis* y = valueAxisOf(v);
    ASSERT_TRUE(y);
    // Compared with a tolerance because products such as 200 × 1.15 are not exact in binary.
    EXPECT_NEAR(y->min(), c.min, 1e-9) << c.values.size();
    EXPECT_NEAR(y->max(), c.max, 1e-9) << c.values.size();
  }
  TChartOptions nice;
  nice.headroom = 1.15;
  nice.niceAxis = true;
  v.setPoints({{"2026-02", 910}, {"2026-01", 880}}, nice);
  // The highest value is 910, and 910 × 1.15 = 1046.5 before rounding.
  EXPECT_DOUBLE_EQ(valueAxisOf(v)->max(), 1500);  // 1046.5 rounded up to the next step
}

TEST(ChartView, AxisLabelsInTheNumberFormat) {
  TChartView v;
  TChartOptions o;
  o.numberFormat = QStringLiteral("#,0");
  // With a headroom of 1 the axis ends at the value itself, so 12,000 divides into four steps of
  // 3,000 and the labels come out whole.
  o.headroom = 1;
  v.setPoints({{"A", 12000}}, o);
  auto* y = qobject_cast<QCategoryAxis*>(valueAxisOf(v));
  ASSERT_TRUE(y);
  EXPECT_EQ(y->categoriesLabels(), (QStringList{"0", "3,000", "6,000", "9,000", "12,000"}));
  EXPECT_EQ(v.marks().value(0), QStringLiteral("12,000"));
  // A format coarser than the steps names each value once.
  v.setPoints({{"A", 1}}, o);
  // Quarter steps from 0 to 1 would read 0, 0, 1, 1, 1 in this format, so the repeats have to be
  // dropped. The axis is fetched again because setPoints may have replaced the one held in y.
  EXPECT_EQ(qobject_cast<QCategoryAxis*>(valueAxisOf(v))->categoriesLabels(), (QStringList{"0", "1"}));
}

TEST(ChartView, PictureAndPrintedPage) {
  QTemporaryDir dir;
  TChartView v;
  // The pixel checks below depend on this size. Drawn 800 wide, the 400 × 300 view doubles to 800
  // × 600 and leaves the lower 400 rows of the page white.
  v.resize(400, 300);
  TChartOptions o;
  o.marks = ChartMarks::None;
  v.setPoints({{"A", 10}}, o);
  QImage page(800, 1000, QImage::Format_ARGB32);
  page.fill(Qt::white);
  {
    // The inner scope ends the painter before the page's pixels are read.
    QPainter p(&page);
    v.paintChart(p, QRectF(0, 0, 800, 1000));
  }
  // Scaled to the width, proportions kept: the bar stands in the upper 600 pixels only.
  EXPECT_EQ(page.pixel(400, 400), TChartView::pointColor(0).rgb());
  EXPECT_EQ(page.pixel(400, 800), QColor(Qt::white).rgb());

  // PNG keeps colours exactly, so the saved pixel can be compared for equality and not just for
  // closeness.
  ASSERT_TRUE(v.savePicture(dir.filePath("chart.png")));
  const QImage saved(dir.filePath("chart.png"));
  EXPECT_EQ(saved.size(), QSize(400, 300));
  // The one bar shows in its colour in the middle of the picture.
  EXPECT_EQ(saved.pixel(200, 200), TChartView::pointColor(0).rgb());
  // The folder does not exist, so saving has to report failure.
  EXPECT_FALSE(v.savePicture(dir.filePath("missing/chart.png")));

  QPrinter printer(QPrinter::HighResolution);
  // PDF output goes to a file, so the test needs no real printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("chart.pdf"));
  ASSERT_TRUE(v.print(&printer));
  QFile pdf(dir.filePath("chart.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
  // A null printer must be refused with false and not dereferenced.
  EXPECT_FALSE(v.print(nullptr));
}

// Names from the database read as the characters they are: the chart draws its texts as rich
// text, so a name like "<b>王</b>" must reach it escaped.
TEST(ChartView, NamesAreDrawnAsTheCharactersTheyAre) {
  TChartView v;
  TChartOptions o;
  o.title = QStringLiteral("<i>排行</i>");
  const QString name = QStringLiteral("<b>王</b>");
  v.setPoints({{name, 30}, {QStringLiteral("垫片"), 10}}, o);
  v.resize(640, 480);
  v.show();
  // Showing the view and handling the pending events lets the chart lay out its text items before
  // the scene is searched.
  QCoreApplication::processEvents();
  QStringList drawn;
  for (QGraphicsItem* item : v.scene()->items())
    if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) drawn << t->toPlainText();
  EXPECT_TRUE(drawn.contains(name)) << drawn.join(u'|').toStdString();
  EXPECT_TRUE(drawn.contains(o.title)) << drawn.join(u'|').toStdString();
  // Escaping is for drawing only; labels() must hand back the name as it was given.
  EXPECT_EQ(v.labels().value(0), name);

  o.kind = ChartKind::Pie;
  o.marks = ChartMarks::None;
  v.setPoints({{name, 30}}, o);
  auto* pie = qobject_cast<QPieSeries*>(v.chart()->series().value(0));
  ASSERT_TRUE(pie);
  // With marks off the slice label is the name alone, so the whole escaped text can be compared.
  EXPECT_EQ(pie->slices()[0]->label(), name.toHtmlEscaped());
}
