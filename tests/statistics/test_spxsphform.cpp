// The goods sales ranking window offscreen: every tab rendered, the goods picker, tab 3 taking
// the picker's goods on entry, the charts by content and rights, the prints with their own
// variables, and print enabled by rights except on the slow movers.
#include "platform/datagrid.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "spcgfixture.h"
#include "statistics/spxsph.h"
#include "platform/chart.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Drives the sales ranking window tab by tab and compares the shown rows, chart values and printed
// text with the purchase fixture's sales. Each tab has its own search controls in the bars array,
// and enterFeb shows the window if needed, enters a tab, sets that tab's period and calls the
// common search. Grids are read in their displayed order, since the ranking itself is under test.
// Prints go through a replaced report viewer into a PDF, whose text is compared without white
// space.
QString SpxsphPdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// shownRows gives data row numbers in display order, so filtering and sorting are reflected.
// Numbers come back as text in their shortest form, 40 rather than 40.00.
QStringList SpxsphGridColumn(const TDataGrid* g, const QString& field) {
  QStringList out;
  for (int r : g->shownRows()) out << g->value(r, g->fieldIndex(field)).toString();
  return out;
}

class SpxsphWindow : public SpcgFixture {
protected:
  // The base set-up runs first because the updates need its rows. A gets a stock of 20 while B and
  // C stay at 0, which decides their turnover. The types and zones give the item tab something to
  // group by.
  void SetUp() override {
    SpcgFixture::SetUp();
    ExecSql("update tzb_goods set g_kc=20 where g_sn='A'");
    ExecSql("update tzb_khxx set kt_name='一级', z_name='省会地区' where kh_sn='K1'");
    ExecSql("update tzb_khxx set kt_name='二级', z_name='地市区域' where kh_sn='K2'");
  }
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // The tab entered, then set to February and searched.
  static void enterFeb(TF_Spxsph& w, int tab) {
    // The same window is passed in again for further tabs, so it is shown just once.
    if (!w.isVisible()) {
      w.show();
      QCoreApplication::processEvents();
    }
    // The tab is entered before its dates are set, because entering can itself fill in search
    // values, as the item tab does with the picker's goods.
    w.cxPage->setCurrentIndex(tab);
    w.bars[tab].period->setRange(kSpcgFrom, kSpcgTo);
    w.search();
  }
};

TEST_F(SpxsphWindow, EveryTabRanksAndRenders) {
  TF_Spxsph w;
  enterFeb(w, 0);
  EXPECT_EQ(w.windowTitle(), "商品销售排行");
  EXPECT_EQ(w.bars[0].comCk->currentText(), "所有仓库");
  // Net quantities decide the order: A 7, C 6, B 4.
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid1, "g_sn"), (QStringList{"A", "C", "B"}));
  EXPECT_EQ(w.cxGrid1->footerText("g_sn"), "品种合计：3");
  ASSERT_TRUE(w.grab().save(screens() + "/spxsph_goods.png"));
  w.cxPage1->setCurrentIndex(1);  // bars of the amounts
  EXPECT_EQ(w.DBChart_Tjh->labels(), (QStringList{"不锈钢螺丝 M4×20", "压缩饼干", "平垫片 8mm"}));
  // The bars keep the order of the grid and show amounts at first. The next choice of content
  // switches them to the quantities without a new search.
  EXPECT_EQ(w.DBChart_Tjh->values(), (QList<double>{80.4, 45.2, 38}));
  w.comNr->setCurrentIndex(1);
  EXPECT_EQ(w.DBChart_Tjh->values(), (QList<double>{7, 6, 4}));
  // As a pie the marks are shares, hence the percent sign.
  w.rBzt->click();
  EXPECT_TRUE(w.DBChart_Tjh->marks().front().endsWith("%"));
  ASSERT_TRUE(w.grab().save(screens() + "/spxsph_goods_chart.png"));

  enterFeb(w, 1);
  EXPECT_EQ(w.bars[1].tName->text(), "");
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid2, "gc_name"), (QStringList{"螺丝类", "食品", "五金"}));
  // Here the label and the count sit in two footer cells, while the first tab has both in one.
  EXPECT_EQ(w.cxGrid2->footerText("g_sn"), "品种合计：");
  EXPECT_EQ(w.cxGrid2->footerText("g_name"), "3");
  ASSERT_TRUE(w.grab().save(screens() + "/spxsph_classes.png"));

  enterFeb(w, 4);
  // A: 7 of 60 bought + 20 in stock; B: 4 of 10 + 0; C: 6 of 3 + 0.
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid5, "g_sn"), (QStringList{"A", "B", "C"}));
  // The rate is sales over purchases plus stock, in percent: 7 / 80 = 8.75, 4 / 10 = 40. It can
  // pass 100 when more was sold than bought and stocked, as 6 / 3 = 200 for C.
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid5, "zzbl"), (QStringList{"8.75", "40", "200"}));
  ASSERT_TRUE(w.grab().save(screens() + "/spxsph_slow.png"));
}

TEST_F(SpxsphWindow, ItemTabTakesThePickersGoodsAndTheTypedPick) {
  TF_Spxsph w;
  w.show();
  QCoreApplication::processEvents();
  enterFeb(w, 2);
  // Entered with the picker's first goods item.
  EXPECT_EQ(w.lGsn->text(), "A");
  EXPECT_EQ(w.bars[2].tName->text(), "不锈钢螺丝 M4×20");
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid31, "kt_name"), (QStringList{"一级", "二级"}));
  w.cxPage3->setCurrentIndex(2);
  // No search is needed after changing the inner page; the customers of the same goods item are
  // there.
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid33, "khname"), (QStringList{"华联超市", "明珠饭店"}));
  ASSERT_TRUE(w.grab().save(screens() + "/spxsph_item.png"));
  // Typing opens the picker on the text; picking fills the labels and queries.
  w.bars[2].tName->setText("ysbg");
  // Called directly, since setText alone is not the user's typing.
  w.showGoodsPanel();
  EXPECT_TRUE(w.RzPanel_Goods->isVisible());
  ASSERT_EQ(w.cxGridGoods->shownRows().size(), 1u);
  ASSERT_TRUE(w.grab().save(screens() + "/spxsph_picker.png"));
  w.btnGoodsOkClick();
  EXPECT_FALSE(w.RzPanel_Goods->isVisible());
  EXPECT_EQ(w.lGsn->text(), "C");
  EXPECT_EQ(w.lGname->text(), "压缩饼干");
  // Picking runs the query by itself: these are already the customers of C, in the reverse order
  // of those of A.
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid33, "khname"), (QStringList{"明珠饭店", "华联超市"}));
  // An empty text empties the labels and keeps the rows.
  w.bars[2].tName->clear();
  w.search();
  EXPECT_EQ(w.lGsn->text(), "");
  // The two rows are still those of C: with no goods named, the search empties the labels and
  // leaves the last result alone.
  EXPECT_EQ(w.cxGrid33->rowCount(), 2);
}

TEST_F(SpxsphWindow, CustomerTabChartFollowsContentAndRights) {
  // Set before the window is built, so columns, chart and print buttons all start without the
  // right.
  Session().CanSeeCostPrice = false;
  TF_Spxsph w;
  enterFeb(w, 3);
  // The last row holds sales without a customer. It stays in the ranking and gives the chart a bar
  // with an empty label.
  EXPECT_EQ(SpxsphGridColumn(w.cxGrid4, "ghs_sn"), (QStringList{"K1", "K2", ""}));
  EXPECT_FALSE(w.cxGrid4->columnByField("xslr")->visible());
  EXPECT_TRUE(w.cxGrid4->columnByField("xsje")->visible());
  w.cxPage4->setCurrentIndex(1);
  EXPECT_EQ(w.DBChart4->labels(), (QStringList{"华联超市", "明珠饭店", ""}));
  EXPECT_EQ(w.DBChart4->values(), (QList<double>{85.4, 65.2, 8}));
  w.comNr4->setCurrentIndex(2);  // profit without the cost right: nothing
  EXPECT_TRUE(w.DBChart4->labels().isEmpty());
  ASSERT_TRUE(w.grab().save(screens() + "/spxsph_customers_chart.png"));
  for (int t = 0; t < 4; ++t) EXPECT_FALSE(w.bars[t].btnPrin->isEnabled()) << t;
  EXPECT_TRUE(w.bars[4].btnPrin->isEnabled());
}

TEST_F(SpxsphWindow, PrintsCarryTheirVariables) {
  Session().CompanyName = "测试商店";
  TF_Spxsph w;
  // The templates must be in the fixture's report directory before the first print.
  for (const char* n : {"spxsphjb", "spxsphzone", "spxsphzx"}) {
    QDir().mkpath(db.dir().file("report"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + n + ".qrt",
                            db.dir().file(QString("report/") + n + ".qrt")));
  }
  struct Case {
    int tab;
    // The inner page matters for the item tab alone, where 1 is the grouping by zone; the other
    // cases ignore it.
    int inner;
    QStringList texts;
  };
  // The totals come from the goods rows: 80.4 + 45.2 + 38 = 163.60 in sales, and 60 + 10 + 3 =
  // 73.00 bought. The item print names A because entering that tab takes the picker's first goods
  // item.
  const Case cases[] = {
      {0, 0, {"测试商店", "商品销售排行统计", "统计仓库：所有仓库", "不锈钢螺丝M4×20", "163.60"}},
      {2, 1, {"按所属地区统计", "所属地区", "省会地区", "商品编号：A", "规格型号："}},
      {4, 0, {"周转比率(%)", "8.75", "73.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    enterFeb(w, c.tab);
    if (c.tab == 2) w.cxPage3->setCurrentIndex(c.inner);
    const QString pdf = db.dir().file(QString("ph%1.pdf").arg(c.tab));
    int shown = 0;
    SetReportViewer([&](TReport& r) {
      ++shown;
      r.exportPdf(pdf);
    });
    w.btn_PrinClick();
    // Removed before the count is checked: a failed ASSERT leaves the test at once, and the viewer
    // would then keep references to locals that are gone.
    SetReportViewer({});
    ASSERT_EQ(shown, 1);
    const QString text = SpxsphPdfText(pdf);
    for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
  }
}

}  // namespace
