// The goods sales statistics window offscreen: the first tab's pages and chart rendered, the
// rights on columns, chart and print, the filter dialog's kind, handler and customer, the
// daily mail's statements against the window's pages, and the prints read back as PDF text.
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "common/gridfigures.h"
#include "spxsfixture.h"
#include "platform/chart.h"
#include "statistics/spxstj.h"
#include "statistics/spxstjfx.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Runs the external pdftotext tool, which must be on the path, and reads its standard output.
// Blanks and line breaks are all removed, because -layout pads columns, so a text searched for in
// the result must itself contain no blanks. A tool that doesn't start, takes over 30 seconds or
// exits with an error yields a marker that matches no expected text and appears in the failure
// message.
QString SpxsPdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

class SpxsWindow : public SpxsFixture {
protected:
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // The print looks for its template in the report folder of the test database. QFile::copy
  // refuses to overwrite, so a name can be copied only once per database folder. A failed
  // assertion here leaves only this helper; the calling test runs on.
  void copyTemplate(const QString& name) {
    QDir().mkpath(db.dir().file("report"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + name + ".qrt",
                            db.dir().file("report/" + name + ".qrt")));
  }
  // Shown, then set to February and searched on the given page.
  static void showFeb(TF_Spxstj& w, int page = 0) {
    w.show();
    QCoreApplication::processEvents();
    w.period1->setRange(kSpxsFrom, kSpxsTo);
    w.cxPage2->setCurrentIndex(page);  // searches
    // Setting a tab that is already current emits no change and so starts no search. The explicit
    // click makes the February rows load for page 0 too.
    w.btnSearch1Click();
  }
};

TEST_F(SpxsWindow, FirstTabShowsEveryPageAndTheChartAndRenders) {
  TF_Spxstj w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "商品销售统计");
  EXPECT_EQ(w.tsplb1->text(), "所有类别");
  EXPECT_EQ(w.comCk->currentText(), "所有仓库");
  EXPECT_EQ(w.period1->to(), QDate::currentDate());
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768);
  w.period1->setRange(kSpxsFrom, kSpxsTo);
  w.btnSearch1Click();
  EXPECT_EQ(w.cxGrid1->rowCount(), 8);
  EXPECT_EQ(w.cxGrid1->footerText("gl_djh"), "合计：8");
  // Net amount with tax over all goods: 80.4 for A, 38 for B, 45.2 for C and -5 for the pseudo
  // goods give 158.6.
  EXPECT_NEAR(w.cxGrid1->summaryValue("gl_zje").toDouble(), 158.6, 1e-9);
  EXPECT_FALSE(w.cxGrid1->columnByField("g_jm")->visible());
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_detail.png"));

  w.cxPage2->setCurrentIndex(1);
  EXPECT_EQ(w.cxGrid2->rowCount(), 4);
  EXPECT_EQ(w.cxGrid2->footerText("g_sn"), "品种合计：4");
  EXPECT_NEAR(w.cxGrid2->summaryValue("lr").toDouble(), 54, 1e-9);
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_goods.png"));

  w.cxPage2->setCurrentIndex(2);
  EXPECT_EQ(w.cxGrid3->rowCount(), 4);
  EXPECT_FALSE(w.cxGrid3->columnByField("gc_sn")->visible());
  EXPECT_EQ(w.cxGrid3->footerText("gcname"), "品种合计：4");

  w.cxPage2->setCurrentIndex(3);
  const QStringList labels = w.DBChart_Tjh->labels();
  ASSERT_EQ(labels.size(), 4);
  // The bar is looked up by class name, so the test doesn't depend on the order in which the chart
  // draws the classes.
  const int screws = labels.indexOf("螺丝类");
  ASSERT_GE(screws, 0);
  EXPECT_NEAR(w.DBChart_Tjh->values().at(screws), 80.4, 1e-9);
  EXPECT_EQ(w.DBChart_Tjh->marks().at(screws), "80.40");
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_chart_bar.png"));
  w.rBzt->click();  // redrawn from the rows, as shares
  // The divisor includes the pseudo goods' -5. With the positive classes alone it would be 163.6
  // and the share 49.14%.
  EXPECT_EQ(w.DBChart_Tjh->marks().at(screws), "50.69%");  // 80.4 of 158.6
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_chart_pie.png"));
}

// The columns keep their set widths while the figures fit and widen to show a four-digit
// margin and the totals whole on every page: an elided amount reads as another one.
TEST_F(SpxsWindow, ListsShowEveryFigureWhole) {
  Session().MoneyDecimals = 2;
  Session().CurrencySymbol = QStringLiteral("¥");
  TF_Spxstj w;
  showFeb(w, 1);
  const QHeaderView* h = w.cxGrid2->header();
  // With the seeded small figures the drawn section must still equal the column's set width; only
  // the large sale added below may widen it.
  EXPECT_EQ(h->sectionSize(w.cxGrid2->columnByField("lr")->index()), w.cxGrid2->columnByField("lr")->width());
  EXPECT_TRUE(CutGridFigures(w.cxGrid2).isEmpty()) << CutGridFigures(w.cxGrid2).join("\n").toStdString();

  // One sale of 3000 with cost 1320 and profit 1680. It lifts A's profit from 28 to 1708 and the
  // total from 54 to 1734, so both cells and footers need more room.
  addRow({"xs", "XS2502150001", "2025-02-15 10:00:00", "A", "K1", "张三", kSpxsW1, 10, 3000, 0, 1320, 1680});
  for (int page = 0; page < 3; ++page) {
    w.cxPage2->setCurrentIndex(page);
    w.btnSearch1Click();
    QCoreApplication::processEvents();
    TDataGrid* grid = w.shownGrid();
    ASSERT_NE(grid, nullptr) << page;
    EXPECT_GT(grid->rowCount(), 0) << page;
    const QStringList cut = CutGridFigures(grid);
    EXPECT_TRUE(cut.isEmpty()) << page << ":\n" << cut.join("\n").toStdString();
    if (page == 0) ASSERT_TRUE(w.grab().save(screens() + "/spxstj_detail_large.png"));
  }
  w.cxPage2->setCurrentIndex(1);
  // Plain footers show the totals decimals without the symbol, whatever an earlier window or
  // load left in the session.
  for (const char* totals : {"", "2"}) {
    // Set before the window is built, so that each new window meets the setting as an earlier one
    // could have left it. Empty and "2" must give the same footer.
    Session().TotalsDecimals = QString::fromLatin1(totals);
    TF_Spxstj again;
    showFeb(again, 1);
    EXPECT_EQ(again.cxGrid2->footerText("lr"), "1,734.00") << "totals decimals \"" << totals << "\"";
  }
  Session().TotalsDecimals.clear();
}

TEST_F(SpxsWindow, RightsHideColumnsChartAndPrint) {
  // Without the sale price right, amounts and the margin rate go, since a price could be worked
  // out from them, while quantity and cost stay. Printing is disabled and the chart gets no points
  // at all.
  Session().CanSeeSalePrice = false;
  TF_Spxstj w;
  showFeb(w, 1);
  EXPECT_FALSE(w.cxGrid2->columnByField("zje")->visible());
  EXPECT_FALSE(w.cxGrid2->columnByField("je")->visible());
  EXPECT_FALSE(w.cxGrid2->columnByField("lrl")->visible());
  EXPECT_TRUE(w.cxGrid2->columnByField("zcb")->visible());
  EXPECT_TRUE(w.cxGrid2->columnByField("sl")->visible());
  EXPECT_FALSE(w.btn_Prin->isEnabled());
  w.cxPage2->setCurrentIndex(3);
  EXPECT_TRUE(w.DBChart_Tjh->labels().isEmpty());
  // Tax columns need the tax switch too; rights are read again at the next showing.
  Session().CanSeeSalePrice = true;
  Session().TaxInclusiveEnabled = "0";
  // Showing a window that is already visible does nothing in Qt, so it must be hidden first for
  // the changed rights to be read.
  w.hide();
  w.show();
  EXPECT_TRUE(w.cxGrid1->columnByField("gl_zje")->visible());
  EXPECT_FALSE(w.cxGrid1->columnByField("gl_taxje")->visible());
  EXPECT_TRUE(w.btn_Prin->isEnabled());
}

// 销售商品明细表 shows each line's discount rate beside its unit price while discounts are in
// use, so that 380.00 × 2 at 0.9 reads as the 684.00 it totals; without them the column is off.
TEST_F(SpxsWindow, DetailShowsTheDiscountRateWhileDiscountsAreInUse) {
  ExecSql("update tzb_goodslist set gl_dzl=0.9 where id=(select min(id) from tzb_goodslist where gl_flag='xs')");
  const int discounted = QueryNumber("select min(id) from tzb_goodslist where gl_flag='xs'");
  for (const char* on : {"1", "0"}) {
    SCOPED_TRACE(on);
    Session().DiscountEnabled = on;
    TF_Spxstj w;
    showFeb(w);
    TGridColumn* rate = w.cxGrid1->columnByField("gl_dzl");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->caption(), "打折率");
    EXPECT_EQ(rate->visible(), QString(on) == "1");
    // Guards against a loop that never meets the changed row. The rate is read with the setting
    // off as well: hiding the column doesn't remove the value from the row.
    bool seen = false;
    for (int r = 0; r < w.cxGrid1->rowCount(); ++r)
      if (w.cxGrid1->value(r, "id").toInt() == discounted) {
        EXPECT_NEAR(w.cxGrid1->value(r, "gl_dzl").toDouble(), 0.9, 1e-9);
        seen = true;
      }
    EXPECT_TRUE(seen);
  }
  Session().DiscountEnabled = "1";
  // Discounts being in use isn't enough: the rate also needs the sale price right.
  Session().CanSeeSalePrice = false;
  TF_Spxstj w;
  showFeb(w);
  EXPECT_FALSE(w.cxGrid1->columnByField("gl_dzl")->visible());
}

TEST_F(SpxsWindow, FilterDialogSetsKindHandlerAndCustomerUntilTheNextShowing) {
  TF_Spxstj w;
  showFeb(w);
  // A cancelled dialog changes nothing.
  {
    // While the runner is in scope, a dialog opened by the window is handed to this function,
    // whose return value becomes the dialog's result. The cast is unchecked, so only the filter
    // dialog may open inside this block.
    ScopedModalRunner run([](QDialog* d) {
      auto* dlg = static_cast<TF_Spxstj_Cx*>(d);
      dlg->FormActivate();
      dlg->comDj->setCurrentText("退货单");
      return int(QDialog::Rejected);
    });
    w.btn_Search1Click();
  }
  // Had the cancelled choice been taken over, only the single return XT2502050001 would be left.
  EXPECT_EQ(w.cxGrid1->rowCount(), 8);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* dlg = static_cast<TF_Spxstj_Cx*>(d);
      dlg->FormActivate();
      EXPECT_EQ(dlg->comUser->itemText(0), "所有员工");
      dlg->comDj->setCurrentText("销售单");
      dlg->comUser->addItem("张三");  // the staff list of the test database may not hold him
      dlg->comUser->setCurrentText("张三");
      // The customer picker, filtered by the typed pinyin code.
      dlg->tKh->setText("mzfd");
      dlg->tKhChanged();
      EXPECT_EQ(dlg->cxGridKhView->shownRows().size(), 1u);
      dlg->cxGridKhView->setCurrentRow(dlg->cxGridKhView->shownRows().front());
      // Confirms the picker, not the dialog: the name goes into the text field and the code into
      // the session, from where the search takes the customer.
      dlg->btnOk2Click();
      EXPECT_EQ(dlg->tKh->text(), "明珠饭店");
      EXPECT_EQ(Session().PickedCustomerSn, "K2");
      dlg->btnOkClick();
      return int(QDialog::Accepted);
    });
    w.btn_Search1Click();
  }
  // Sales of 张三 to the customer K2 only: the sale of the 28th.
  ASSERT_EQ(w.cxGrid1->rowCount(), 1);
  EXPECT_EQ(w.cxGrid1->value(0, w.cxGrid1->fieldIndex("gl_djh")).toString(), "XS2502280001");
  w.cxPage2->setCurrentIndex(1);  // every page keeps the conditions
  ASSERT_EQ(w.cxGrid2->rowCount(), 1);
  EXPECT_NEAR(w.cxGrid2->summaryValue("sl").toDouble(), 4, 1e-9);
  // The next showing starts afresh.
  w.hide();
  showFeb(w);
  EXPECT_EQ(w.cxGrid1->rowCount(), 8);
  EXPECT_TRUE(Session().PickedCustomerSn.isEmpty());
}

TEST_F(SpxsWindow, MailStatementsEqualTheWindowsSummariesOfTheDay) {
  const QDate day(2025, 2, 6);
  TF_Spxstj w;
  w.show();
  w.period1->setRange(day, day);
  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    // No search click follows: the change of page alone loads the list for the day set above.
    w.cxPage2->setCurrentIndex(page);
    TQuery mail;
    if (page == 1)
      RunSpxsDayGoods(mail, day);
    else
      RunSpxsDayClasses(mail, day);
    TDataGrid* g = page == 1 ? w.cxGrid2 : w.cxGrid3;
    const auto& cols = page == 1 ? SpxsGoodsColumns() : SpxsClassColumns();
    // Rows are compared by position below, so both sides must have equal length and the same
    // order. The next check keeps an empty day from passing without any comparison.
    ASSERT_EQ(g->rowCount(), mail.recordCount());
    ASSERT_GT(mail.recordCount(), 0);
    for (int r = 0; r < mail.recordCount(); ++r)
      for (const TSpxsColumn& c : cols) {
        EXPECT_EQ(g->value(r, g->fieldIndex(c.field)), mail.value(r, mail.columnIndex(c.field))) << c.field;
        EXPECT_EQ(g->columnByField(c.field)->caption(), QString::fromUtf8(c.caption));
      }
  }
}

TEST_F(SpxsWindow, PrintsEachListWithItsOwnTemplateAndDataSet) {
  Session().CompanyName = "测试商店";
  DialogScript script;
  TF_Spxstj w;
  showFeb(w);
  for (const char* t : {"spxstjmxb", "spxstjhzb", "spxstjflb"}) copyTemplate(t);
  struct Case {
    int page;
    const char* dataset;
    QStringList texts;
  };
  const Case cases[] = {
      {0, "spxstjmxb", {"测试商店", "商品销售明细表", "XS2502280001", "2025-02-01至2025-02-28", "158.60"}},
      {1, "spxstjhzb", {"商品销售汇总表", "恒通五金", "80.40", "47.37", "54.00"}},
      {2, "spxstjflb", {"商品销售分类统计表", "螺丝类", "五金", "158.60"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset);
    w.cxPage2->setCurrentIndex(c.page);
    const QString pdf = db.dir().file(QString::fromLatin1(c.dataset) + ".pdf");
    int shown = 0;
    // Replaces the preview: the finished report is written to a PDF and counted. The function
    // holds references to locals of this loop pass, so it is taken out again right after the
    // print.
    SetReportViewer([&](TReport& r) {
      ++shown;
      EXPECT_EQ(r.variable("ckName"), "所有仓库");
      r.exportPdf(pdf);
    });
    w.btn_PrinClick();
    SetReportViewer({});
    ASSERT_EQ(shown, 1);
    const QString text = SpxsPdfText(pdf);
    for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
  }
  // The chart page and an empty list print nothing.
  int shown = 0;
  SetReportViewer([&](TReport&) { ++shown; });
  w.cxPage2->setCurrentIndex(3);
  w.btn_PrinClick();
  w.cxPage2->setCurrentIndex(0);
  // A period before the seeded ledger leaves the detail list empty, so this print must not reach
  // the viewer either.
  w.period1->setRange(QDate(2020, 1, 1), QDate(2020, 1, 2));
  w.btnSearch1Click();
  w.btn_PrinClick();
  SetReportViewer({});
  EXPECT_EQ(shown, 0);
}

TEST_F(SpxsWindow, SingleItemOpensForGoodsRowsAndShowsTableAndChart) {
  Session().CanSeeCostPrice = false;
  TF_Spxstj w;
  showFeb(w, 1);
  int opened = 0;
  ScopedModalRunner run([&](QDialog* d) {
    auto* dlg = dynamic_cast<TF_Spxstj_Fx*>(d);
    EXPECT_NE(dlg, nullptr);
    if (!dlg) return 0;
    ++opened;
    EXPECT_EQ(dlg->spmc->text(), "不锈钢螺丝 M4×20");
    // The chosen goods code reaches the dialog through the session, as the customer code does in
    // the filter dialog.
    EXPECT_EQ(Session().PickedGoodsSn, "A");
    dlg->FormActivate();
    EXPECT_EQ(dlg->cxGrid1->rowCount(), 9);
    // Without the cost right the cost and profit items stay empty; quantities show.
    const int year = dlg->cxGrid1->fieldIndex("ts_dj");
    EXPECT_FALSE(dlg->cxGrid1->value(0, year).isNull());
    // Rows follow the order of the single-item table: 0 is the quantity, 6 the profit and 8 the
    // cost.
    EXPECT_TRUE(dlg->cxGrid1->value(6, year).isNull());
    EXPECT_TRUE(dlg->cxGrid1->value(8, year).isNull());
    dlg->resize(900, 600);
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->grab().save(screens() + "/spxstj_fx_table.png"));
    dlg->cxPage->setCurrentIndex(1);
    dlg->rYfxClick();
    dlg->nian1->setValue(2025);
    dlg->nian2->setValue(2025);
    dlg->btnSearch2Click();
    EXPECT_EQ(dlg->DBChart_Tjh->labels(), (QStringList{"2025-01", "2025-02", "2025-03"}));
    // Monthly net quantities from the ledger. February is 10 sold, less 2 returned and 1 taken
    // back in an exchange, which gives 7.
    EXPECT_EQ(dlg->DBChart_Tjh->values(), (QList<double>{5, 7, 7}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->grab().save(screens() + "/spxstj_fx_chart.png"));
    return 0;
  });
  // The summary is ordered by code, so 00000000 comes first and A second.
  w.cxGrid2->setCurrentRow(0);  // the pseudo goods: nothing
  w.btn_FxClick();
  EXPECT_EQ(opened, 0);
  w.cxGrid2->setCurrentRow(1);
  w.btn_FxClick();
  EXPECT_EQ(opened, 1);
  w.cxPage2->setCurrentIndex(2);  // classes: nothing
  w.btn_FxClick();
  EXPECT_EQ(opened, 1);
}

}  // namespace
