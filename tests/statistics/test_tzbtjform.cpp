// The summary window offscreen: activation, the views and their options, a goods item handed in
// by the stock query, rights on columns and prints, the banded grid, the export read back and
// the printed report.
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/excelread.h"
#include "platform/gridbands.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "platform/chart.h"
#include "statistics/tzbtj.h"
#include "tzbfixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Fixture whose data depends on the day of the month: it seeds movements from the first of the
// month through today, so the tests compute their expected counts from the current day instead of
// using constants. Each test then builds its own window on this data, sets any session values
// before show(), and calls the click handlers directly.
class TzbWindow : public TzbFixture {
protected:
  QDate monthStart;
  void SetUp() override {
    TzbFixture::SetUp();
    const QDate today = QDate::currentDate();
    monthStart = QDate(today.year(), today.month(), 1);
    addGoods("A", "不锈钢螺丝 M4×20", "100101", "BXGLS", "M4×20");
    addGoods("B", "平垫片 8mm", "100101", "PDP", "8mm");
    addGoods("C", "压缩弹簧", "1002", "YSTH", "Φ10");
    // A month of movements up to today, in both warehouses.
    const QString before = monthStart.addDays(-3).toString("yyyy-MM-dd");
    // These two rows are dated before the month, so the default period leaves them out of the
    // detail rows. They supply the opening balances the loop continues from: A 100 pieces at 5, B
    // 200 at 0.5. C has none.
    addRow({"qc", "QC0001", qPrintable(before), "A", kW1, 100, 500, 0, 100, 500, 5, 500});
    addRow({"qc", "QC0002", qPrintable(before), "B", kW1, 200, 100, 0, 200, 100, 0.5, 100});
    double kcA = 100, kcB = 200;
    int n = 0;
    // Today is included, so a run on the 10th seeds 10 receipts of A, 10 sales of B and 2
    // transfers of C. Every balance must follow from the row before it: A gains 10 a day, and B
    // loses 3, staying positive even after 31 days.
    for (QDate d = monthStart; d <= today; d = d.addDays(1)) {
      const QByteArray day = d.toString("yyyy-MM-dd").toLatin1();
      const QByteArray cj = "CJ" + d.toString("yyMMdd").toLatin1() + "10001";
      const QByteArray xs = "XS" + d.toString("yyMMdd").toLatin1() + "10001";
      kcA += 10;
      addRow({"cj", cj.constData(), day.constData(), "A", kW1, 10, 50, 0, kcA, kcA * 5, 5, 50});
      kcB -= 3;
      // The joined date and time is a temporary that lives only until this statement ends, so
      // addRow must be finished with the pointer when it returns. The time of day also checks that
      // the period's last date covers the whole day.
      addRow({"xs", xs.constData(), (day + " 15:20:00").constData(), "B", kW1, 3, 6, 1.5, kcB, kcB * 0.5, 2, 6.6, 0.5});
      // C first moves on the 4th. Each transfer adds 2 pieces at 4, so with n = 8 the balance is 4
      // pieces worth 16.
      if (++n % 4 == 0) addRow({"db", "DB", day.constData(), "C", kW2, 2, 8, 0, n / 2.0, n * 2.0, 4, 8});
    }
  }
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // QFile::copy does not overwrite, so copying the same template twice within a test fails. The
  // assertion leaves only this helper; the calling test goes on.
  void copyTemplate(const QString& name) {
    QDir().mkpath(db.dir().file("report"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + name + ".qrt",
                            db.dir().file("report/" + name + ".qrt")));
  }
};

TEST_F(TzbWindow, ActivationShowsTheDetailOfTheMonthWithBandsAndRenders) {
  TF_Tzbtj w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "tzb统计");
  EXPECT_EQ(w.period->from(), monthStart);
  EXPECT_EQ(w.period->to(), QDate::currentDate());
  EXPECT_TRUE(w.rMxb->isChecked());
  EXPECT_TRUE(w.chkBq->isChecked());
  // isHidden reports the widget's own hidden state, whatever its parents show. The box is checked
  // although the detail view does not offer it.
  EXPECT_TRUE(w.chkBq->isHidden());
  EXPECT_TRUE(w.chkZero->isHidden());
  EXPECT_EQ(w.comCk->count(), 3);
  const int days = QDate::currentDate().day();
  // One row per movement in the period: on the 10th, 10 + 10 + 2 = 22. The integer division
  // matches the every-fourth-day rule in SetUp.
  EXPECT_EQ(w.cxGrid1->rowCount(), 2 * days + days / 4);
  EXPECT_EQ(w.cxGrid1->footerText("gl_djh"), QStringLiteral("记录数：%1").arg(2 * days + days / 4));
  // Receipts of A plus transfers of C: on the 10th, 100 + 2 × 2 = 104.
  EXPECT_NEAR(w.cxGrid1->summaryValue("rksl").toDouble(), 10 * days + 2 * (days / 4), 1e-9);
  std::vector<QString> bands;
  for (const TGridBandSpan& s : GridBandSpans(*w.cxGrid1)) bands.push_back(s.caption);
  EXPECT_EQ(bands, (std::vector<QString>{"商品信息", "上期", "入库", "出库", "结存", "其他信息"}));
  EXPECT_FALSE(w.cxGrid1->columnByField("id")->visible());
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768);
  ASSERT_TRUE(w.grab().save(screens() + "/tzbtj_detail.png"));

  w.rHzbClick();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.chkBq->isHidden());
  EXPECT_TRUE(w.chkQcjz->isHidden());
  // The summary has one row per goods item. C has no opening balance and no movement before the
  // 4th, so it is absent until then.
  EXPECT_EQ(w.cxGrid2->rowCount(), days >= 4 ? 3 : 2);
  EXPECT_EQ(w.cxGrid2->footerText("g_sn"), "记录数：");
  EXPECT_FALSE(w.cxGrid2->columnByField("cesl")->visible());
  w.chkCbj->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand to apply the option. The
  // same handler serves chkCbj.
  w.chkBqClick();
  EXPECT_TRUE(w.cxGrid2->columnByField("cesl")->visible());  // cost mode with the setting on
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(screens() + "/tzbtj_summary.png"));
  w.chkCbj->setChecked(false);
  w.chkBqClick();
  EXPECT_FALSE(w.cxGrid2->columnByField("ceje")->visible());
}

TEST_F(TzbWindow, ExportHoldsTheBandRowAndTheFiguresShown) {
  TF_Tzbtj w;
  w.show();
  w.rHzbClick();
  DialogScript script;
  const QString path = db.dir().file("tzb.xls");
  // The answer has to be queued before the click, because the export asks for its file name while
  // the handler runs.
  script.choose(path);
  w.btn_ExportClick();
  // The chosen name ends in .xls, but the file is written as .xlsx.
  const QString written = path + "x";
  ASSERT_TRUE(QFile::exists(written));
  const ExcelSheet sheet = ReadExcelSheet(written, "Sheet1");
  const auto cols = w.cxGrid2->visibleColumns();
  ASSERT_EQ(sheet.columns.size(), int(cols.size()));
  // The reader takes the sheet's first row as column names, so the bands arrive in sheet.columns
  // and the field captions in rows[0]. Grid row r is therefore found at rows[1 + r].
  EXPECT_EQ(sheet.columns[0], "商品信息");
  // A band's caption is expected at the band's first column, which here is gl_kc.
  const int upTo = w.cxGrid2->columnByField("gl_kc")->visualIndex();
  EXPECT_EQ(sheet.columns[upTo], "上期结存");
  EXPECT_TRUE(sheet.columns.contains("本期入库") && sheet.columns.contains("期末存量"));
  EXPECT_FALSE(sheet.columns.contains("差额"));  // hidden band, hidden columns
  ASSERT_GE(sheet.rows.size(), size_t(1 + w.cxGrid2->rowCount()));
  EXPECT_EQ(sheet.rows[0][0], "商品编号");
  for (int r = 0; r < w.cxGrid2->rowCount(); ++r) {
    for (int c = 0; c < int(cols.size()); ++c) {
      const QVariant v = w.cxGrid2->value(r, cols[c]->fieldName());
      double d = 0;
      // Numbers are compared with a tolerance, not by their text. A value in a numeric column that
      // does not convert is compared as text.
      if (cols[c]->isNumeric() && GridValueToNumber(v, &d))
        EXPECT_NEAR(sheet.rows[1 + r][c].toDouble(), d, 1e-6) << cols[c]->fieldName().toStdString();
      else
        EXPECT_EQ(sheet.rows[1 + r][c], v.toString());
    }
  }
}

TEST_F(TzbWindow, GoodsHandedInByTheStockQueryIsAnExactKeyUnderTheCallersCaption) {
  TF_Tzbtj w;
  // The key must be set before show(), which takes it over as an exact search and clears it, so
  // the next showing starts without it. A title set beforehand survives only together with such a
  // key.
  Session().StockQueryGoodsSn = "B";
  w.setWindowTitle("商品库存明细表(平垫片 8mm)");
  w.show();
  EXPECT_EQ(w.windowTitle(), "商品库存明细表(平垫片 8mm)");
  EXPECT_EQ(w.tkey->text(), "B");
  EXPECT_TRUE(w.chkJq->isChecked());
  EXPECT_EQ(Session().StockQueryGoodsSn, "");
  const int days = QDate::currentDate().day();
  // B has exactly one sale a day, and its opening row lies before the period.
  EXPECT_EQ(w.cxGrid1->rowCount(), days);
  // Closing a dialog does not activate the window again: the key and rows stay.
  w.tsplbClick();
  w.classPanel->btnExit2->click();
  EXPECT_EQ(w.tkey->text(), "B");
  // The next showing from the main window lists every goods item again.
  w.hide();
  w.show();
  EXPECT_EQ(w.windowTitle(), "tzb统计");
  EXPECT_EQ(w.cxGrid1->rowCount(), 2 * days + days / 4);
}

TEST_F(TzbWindow, ClassPanelChoosesAClassAndTheRootMeansEvery) {
  TF_Tzbtj w;
  w.show();
  EXPECT_EQ(w.classPanel->classSn(), "");
  EXPECT_EQ(w.classPanel->className(), "所有类别");
  w.tsplbClick();
  EXPECT_TRUE(w.classPanel->isVisible());
  QTreeWidgetItem* food = nullptr;
  for (QTreeWidgetItemIterator i(w.classPanel->tree); *i; ++i)
    if ((*i)->text(0) == "食品") food = *i;
  // Stops here if the class is missing, before the null pointer reaches setCurrentItem.
  ASSERT_NE(food, nullptr);
  w.classPanel->tree->setCurrentItem(food);
  w.classPanel->btnOk2->click();
  EXPECT_FALSE(w.classPanel->isVisible());
  EXPECT_EQ(w.tsplb->text(), "食品");
  // C is the only goods item seeded outside class 100101.
  for (int r = 0; r < w.cxGrid1->rowCount(); ++r) EXPECT_EQ(w.cxGrid1->value(r, "g_sn").toString(), "C");
  EXPECT_GT(w.cxGrid1->rowCount(), 0);
}

TEST_F(TzbWindow, RightsHideFiguresInTheGridAndInThePrint) {
  Session().CanSeeSalePrice = false;
  TF_Tzbtj w;
  w.show();
  EXPECT_FALSE(w.cxGrid1->columnByField("ckje")->visible());
  EXPECT_TRUE(w.cxGrid1->columnByField("rkje")->visible());
  // The summary's issues are valued at cost, so the cost right shows them, not the sale right.
  EXPECT_TRUE(w.cxGrid2->columnByField("ckzje")->visible());
  EXPECT_FALSE(w.btn_Prin->isEnabled());
  EXPECT_FALSE(w.chkCbj->isHidden());
  // The print data never carries a figure the operator may not see.
  copyTemplate("tzbtjmxb");
  TReport report;
  // The print button is disabled here, so the report is prepared directly from the grid.
  PrepareStatReport(report, "tzbtjmxb", w.cxGrid1, w.period->from(), w.period->to(), w.comCk->currentText());
  EXPECT_EQ(report.variable("ckName"), "所有仓库");
  EXPECT_EQ(report.variable("date1"), monthStart.toString("yyyy-MM-dd"));
  ASSERT_GT(report.pageCount(), 0);
  const auto rows = StatPrintRows(w.cxGrid1);
  ASSERT_EQ(rows.size(), size_t(w.cxGrid1->rowCount()));
  const int ckje = w.cxGrid1->fieldIndex("ckje"), cksl = w.cxGrid1->fieldIndex("cksl");
  bool sold = false;
  for (const QVariantList& r : rows) {
    // The row keeps a slot for the hidden field, so the field indexes stay valid, but the slot
    // holds null.
    EXPECT_TRUE(r.value(ckje).isNull());
    sold = sold || r.value(cksl).toDouble() > 0;
  }
  EXPECT_TRUE(sold);  // the quantities are still there
  // Rights are applied at every showing (another operator may have logged in meanwhile).
  Session().CanSeeCostPrice = false;
  Session().CanSeeSalePrice = true;
  w.hide();
  w.show();
  EXPECT_TRUE(w.chkCbj->isHidden());
  EXPECT_FALSE(w.cxGrid1->columnByField("rkje")->visible());
  // The right works in both directions: a column hidden at the first showing comes back.
  EXPECT_TRUE(w.cxGrid1->columnByField("ckje")->visible());
  EXPECT_FALSE(w.cxGrid2->columnByField("glkczje")->visible());
  EXPECT_FALSE(w.cxGrid2->columnByField("ckzje")->visible());
}

TEST_F(TzbWindow, PrintShowsTheListAndReportsAMissingTemplate) {
  TF_Tzbtj w;
  w.show();
  w.rHzbClick();
  DialogScript script;
  int shown = 0;
  QString total;
  // The viewer replaces the preview and captures locals by reference, so it must be reset before
  // the test returns.
  SetReportViewer([&](TReport& r) {
    ++shown;
    ASSERT_GT(r.pageCount(), 0);
    ASSERT_TRUE(r.exportPng(screens() + "/tzbtjhzb.png").size() > 0);
  });
  w.btn_PrinClick();  // no template in the program folder
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(script.lastText().isEmpty());
  copyTemplate("tzbtjhzb");
  // The same window now finds the template, so the lookup happens at each click.
  w.btn_PrinClick();
  EXPECT_EQ(shown, 1);
  SetReportViewer({});
}

TEST_F(TzbWindow, ChartDrawsWhatItIsFed) {
  TChartView chart;
  chart.resize(600, 400);
  chart.setPoints({{"螺丝", 30}, {"垫片", 10}, {"弹簧", 0}}, {ChartKind::Pie, ChartMarks::Percent, "销售占比", {}, true});
  // Shares of the total 30 + 10 + 0 = 40. A zero point still gets its mark.
  EXPECT_EQ(chart.marks(), (QStringList{"75.00%", "25.00%", "0.00%"}));
  chart.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(chart.grab().save(screens() + "/statchart_pie.png"));
  chart.setPoints({{"螺丝", 30}, {"垫片", -10}}, {ChartKind::Bar, ChartMarks::Value, "销售额", "金额", false});
  EXPECT_EQ(chart.marks(), (QStringList{"30.00", "-10.00"}));
  EXPECT_NE(TChartView::pointColor(0), TChartView::pointColor(1));
  QCoreApplication::processEvents();
  ASSERT_TRUE(chart.grab().save(screens() + "/statchart.png"));
  // A total of zero gives 0.00% instead of a division by zero.
  EXPECT_EQ(ChartMarkText(5, 0, ChartMarks::Percent), "0.00%");
}

}  // namespace
