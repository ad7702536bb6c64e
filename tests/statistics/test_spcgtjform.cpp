// The goods purchase statistics window offscreen: every tab rendered with the purchase fixture,
// the search dialog's conditions spent by one query, rights on columns, chart and print, and
// the prints read back as PDF text.
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "spcgfixture.h"
#include "statistics/spcgtj.h"
#include "platform/chart.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Drives the purchase statistics window through its public widgets and click handlers, then reads
// back grids, footers, chart values and printed text. Most tests go through showFeb, which shows
// the window, sets February and searches on a chosen tab. Dialogs are answered by a
// ScopedModalRunner and reports are caught by SetReportViewer, so neither waits for a user. Rights
// and the company name come from the shared Session, which the tests set before the window is
// shown.
QString SpcgPdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // A tool that is missing, hangs or fails yields a marker text, so the text checks fail and print
  // it.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  // The layout pads columns with blanks and may break lines, so all white space goes. Expected
  // texts must be written without it too, such as 不锈钢螺丝M4×20 for a name that has a space.
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

class SpcgWindow : public SpcgFixture {
protected:
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // The dates are set after showing because a freshly shown window has a period ending today,
  // which would miss the seeded February rows.
  static void showFeb(TF_Spcgtj& w, int tab = 0) {
    w.show();
    QCoreApplication::processEvents();
    w.period->setRange(kSpcgFrom, kSpcgTo);
    w.cxPage->setCurrentIndex(tab);
    w.btnSearch1Click();
  }
};

TEST_F(SpcgWindow, EveryTabShowsAndRenders) {
  TF_Spcgtj w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "商品采购统计");
  EXPECT_EQ(w.tsplb->text(), "所有类别");
  EXPECT_EQ(w.period->to(), QDate::currentDate());
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768);
  w.period->setRange(kSpcgFrom, kSpcgTo);
  w.btnSearch1Click();
  EXPECT_EQ(w.cxGrid1->rowCount(), 8);
  EXPECT_EQ(w.cxGrid1->footerText("gl_djh"), "合计数：");
  EXPECT_EQ(w.cxGrid1->footerText("gl_kdrq"), "8");
  // The goods make up this total: A 305.85, B 60, C 9 and the pseudo goods -5 give 369.85, and D
  // adds the remaining 20.
  EXPECT_NEAR(w.cxGrid1->summaryValue("gl_zje").toDouble(), 389.85, 1e-9);
  EXPECT_FALSE(w.cxGrid1->columnByField("a_name")->visible());
  ASSERT_TRUE(w.grab().save(screens() + "/spcgtj_detail.png"));

  // Changing the tab is enough to fill its grid; no search click follows here or on the later
  // tabs.
  w.cxPage->setCurrentIndex(1);
  EXPECT_EQ(w.cxGrid2->rowCount(), 5);
  EXPECT_EQ(w.cxGrid2->footerText("g_sn"), "品种合计：");
  EXPECT_EQ(w.cxGrid2->footerText("gname"), "5");
  ASSERT_TRUE(w.grab().save(screens() + "/spcgtj_goods.png"));

  w.cxPage->setCurrentIndex(2);
  EXPECT_EQ(w.cxGrid3->rowCount(), 4);
  // The classes regroup the same rows, so the total equals that of the detail tab.
  EXPECT_NEAR(w.cxGrid3->summaryValue("zje").toDouble(), 389.85, 1e-9);

  w.cxPage->setCurrentIndex(3);
  // The bar is looked up by its label, so the test does not depend on the order of the classes.
  // The check after it keeps -1 from being used as an index.
  const int screws = w.DBChart_Tjh->labels().indexOf("螺丝类");
  ASSERT_GE(screws, 0);
  EXPECT_NEAR(w.DBChart_Tjh->values().at(screws), 305.85, 1e-9);
  ASSERT_TRUE(w.grab().save(screens() + "/spcgtj_chart.png"));

  w.cxPage->setCurrentIndex(4);
  // One row for each goods item and supplier: three suppliers for A, one each for B and C.
  EXPECT_EQ(w.cxGrid5->rowCount(), 5);
  EXPECT_EQ(w.cxGrid5->footerText("g_sn"), "记录数：5");
  EXPECT_FALSE(w.cxGrid5->columnByField("zje")->visible());
  EXPECT_EQ(w.cxGrid5->value(0, w.cxGrid5->fieldIndex("ghsname")).toString(), "三号供货商");
  ASSERT_TRUE(w.grab().save(screens() + "/spcgtj_prices.png"));
}

TEST_F(SpcgWindow, SearchConditionsServeOneQueryAndAPickedSupplierWins) {
  TF_Spcgtj w;
  showFeb(w);
  // Nothing on the class tabs.
  w.cxPage->setCurrentIndex(2);
  int opened = 0;
  {
    // The comma counts the call before rejecting, so a dialog opened by mistake is closed at once
    // and shows up in the count.
    ScopedModalRunner run([&](QDialog*) { return ++opened, int(QDialog::Rejected); });
    w.btn_Search1Click();
  }
  EXPECT_EQ(opened, 0);
  w.cxPage->setCurrentIndex(0);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* dlg = dynamic_cast<TF_Spcgtj_Cx*>(d);
      EXPECT_NE(dlg, nullptr);
      if (!dlg) return int(QDialog::Rejected);
      dlg->FormActivate();
      EXPECT_EQ(dlg->comUser->itemText(0), "所有业务员");
      dlg->tGhs->setText("shg");  // typed: S3 by its pinyin code
      // The handler is called directly after setText, so the list is filtered whichever signal of
      // the edit it is connected to.
      dlg->tGhsChanged();
      EXPECT_EQ(dlg->cxGridGhsView->shownRows().size(), 1u);
      dlg->tGhs->setText("老供");
      dlg->tGhsChanged();
      // The current row is a row of the data, not a position on screen, so it is taken from the
      // rows the filter left.
      dlg->cxGridGhsView->setCurrentRow(dlg->cxGridGhsView->shownRows().front());
      dlg->btnOk2Click();  // picked: S2
      dlg->tGhs->setText("shg");  // the typed text no longer counts
      dlg->btnOkClick();
      return int(QDialog::Accepted);
    });
    w.btn_Search1Click();
  }
  // S2 has two documents in February. Had the typed "shg" won, the single one of S3 would be
  // listed.
  ASSERT_EQ(w.cxGrid1->rowCount(), 2);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(w.cxGrid1->value(r, w.cxGrid1->fieldIndex("ghs_sn")).toString(), "S2");
  // The pick travels through the Session, where a leftover would still be present for the next
  // query.
  EXPECT_TRUE(Session().PickSupplierSn.isEmpty());
  // The next query runs without them.
  w.cxPage->setCurrentIndex(1);
  EXPECT_EQ(w.cxGrid2->rowCount(), 5);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* dlg = static_cast<TF_Spcgtj_Cx*>(d);
      dlg->FormActivate();
      dlg->comDj->setCurrentText("退货单");
      dlg->btnOkClick();
      return int(QDialog::Accepted);
    });
    w.btn_Search1Click();
  }
  // The one return is of 5 pieces of A, so a single goods row with -5 is left. The plain search
  // that follows brings back all five.
  ASSERT_EQ(w.cxGrid2->rowCount(), 1);
  EXPECT_NEAR(w.cxGrid2->summaryValue("sl").toDouble(), -5, 1e-9);
  w.btnSearch1Click();
  EXPECT_EQ(w.cxGrid2->rowCount(), 5);
}

TEST_F(SpcgWindow, WithoutTheCostRightPricesChartAndPrintAreHidden) {
  // Set before the window exists, so the first showing already works without the right.
  Session().CanSeeCostPrice = false;
  TF_Spcgtj w;
  showFeb(w);
  for (const char* f : {"gl_dj", "gl_zje", "gl_je", "gl_taxje"}) EXPECT_FALSE(w.cxGrid1->columnByField(f)->visible()) << f;
  EXPECT_TRUE(w.cxGrid1->columnByField("gl_sl")->visible());
  EXPECT_FALSE(w.btn_Prin->isEnabled());
  w.cxPage->setCurrentIndex(3);
  EXPECT_TRUE(w.DBChart_Tjh->labels().isEmpty());
  w.cxPage->setCurrentIndex(4);
  EXPECT_FALSE(w.cxGrid5->columnByField("dj")->visible());
  // With the right, tax columns still need the tax switch.
  Session().CanSeeCostPrice = true;
  Session().TaxInclusiveEnabled = "0";
  // Showing a visible window again does nothing, so it is hidden first; the next show then applies
  // the changed rights to the columns.
  w.hide();
  showFeb(w);
  EXPECT_TRUE(w.cxGrid1->columnByField("gl_zje")->visible());
  EXPECT_FALSE(w.cxGrid1->columnByField("gl_taxje")->visible());
  EXPECT_TRUE(w.btn_Prin->isEnabled());
}

TEST_F(SpcgWindow, PrintsEachListWithItsOwnTemplate) {
  Session().CompanyName = "测试商店";
  TF_Spcgtj w;
  showFeb(w);
  // The templates are looked for under the fixture's own directory, so they must be there before
  // the first print. QFile::copy does not overwrite and returns false if the target exists.
  for (const char* n : {"spcgtjmxb", "spcgtjhzb", "spcgtjflb"}) {
    QDir().mkpath(db.dir().file("report"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + n + ".qrt",
                            db.dir().file(QString("report/") + n + ".qrt")));
  }
  struct Case {
    int tab;
    const char* dataset;
    QStringList texts;
  };
  const Case cases[] = {
      {0, "spcgtjmxb", {"测试商店", "商品采购明细表", "2025-02-01至2025-02-28", "CT2502070001", "旧供货商", "389.85"}},
      {1, "spcgtjhzb", {"商品采购汇总表", "不锈钢螺丝M4×20", "305.85"}},
      {2, "spcgtjflb", {"商品采购分类统计表", "螺丝类", "食品", "389.85"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset);
    w.cxPage->setCurrentIndex(c.tab);
    const QString pdf = db.dir().file(QString::fromLatin1(c.dataset) + ".pdf");
    int shown = 0;
    // Takes the place of the preview: it counts the report and writes it to a PDF. It holds
    // references to locals of this pass, so it is removed right after the click, before any check
    // can leave the test.
    SetReportViewer([&](TReport& r) {
      ++shown;
      r.exportPdf(pdf);
    });
    w.btn_PrinClick();
    SetReportViewer({});
    ASSERT_EQ(shown, 1);
    const QString text = SpcgPdfText(pdf);
    for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
  }
  int shown = 0;
  SetReportViewer([&](TReport&) { ++shown; });
  // The chart and the price comparison have no print, so the viewer must not be called.
  for (int tab : {3, 4}) {
    w.cxPage->setCurrentIndex(tab);
    w.btn_PrinClick();
  }
  SetReportViewer({});
  EXPECT_EQ(shown, 0);
}

}  // namespace
