// The point-of-sale report windows offscreen over rows the till wrote: each renders with rows
// (the ranking with its chart), filters and rights act on the grids, each print and the
// receipt view are read back as PDF text, and a cash movement is recorded through the dialog.
#include "posxsfixture.h"

#include "common/gridfigures.h"

#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "statistics/posxs.h"
#include "platform/chart.h"
#include "pos/posedit.h"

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
#include <QTimeEdit>

namespace {

// All whitespace is removed, because the layout output spaces table cells unpredictably. Expected
// texts must therefore be written without spaces, as POS出款 for POS 出款. If the tool is missing,
// fails or exceeds 30 seconds, a marker text is returned, so the contains checks fail and show the
// cause.
QString PosxsPdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// Adds to the fixture what the window tests share: report templates in the test database's
// directory, a viewer that captures prints, choosing in a combo box, and screenshots. Templates
// have to be copied before the first print that needs them.
class PosxsForms : public PosxsFixture {
protected:
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  void copyTemplates(const QStringList& names) {
    // Reports are expected under the database directory, so the folder is made there first.
    // QFile::copy does not overwrite and reports failure only through its return value; a template
    // that was not copied shows up later, at the print.
    QDir().mkpath(db.dir().file("report"));
    for (const QString& name : names)
      QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + name + ".qrt", db.dir().file("report/" + name + ".qrt"));
  }
  // Runs the action and returns the PDF text of the one report it shows ("" when none).
  QString printed(const std::function<void()>& action, int* shown = nullptr) {
    const QString pdf = db.dir().file("shown.pdf");
    // Removes the result of an earlier print, so that an old file cannot pass for the new one.
    QFile::remove(pdf);
    int n = 0;
    SetReportViewer([&](TReport& r) {
      ++n;
      r.exportPdf(pdf);
    });
    action();
    // The viewer refers to local variables of this function and must be taken out before it
    // returns. If the action shows several reports, each overwrites the same file and the last is
    // the one read; the count in shown tells them apart.
    SetReportViewer({});
    if (shown) *shown = n;
    return n ? PosxsPdfText(pdf) : QString();
  }
  // A text that is not in the box fails the test, but ASSERT leaves only this helper: the caller
  // carries on with the old selection.
  static void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
  }
  static void save(QWidget& w, const char* name) {
    w.resize(w.size());
    // Lets pending layout and paint events run, so the picture shows the finished window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screens() + "/" + name + ".png"));
  }
};

}  // namespace

TEST_F(PosxsForms, JournalTabsFiltersPrintsAndReceipt) {
  Session().CompanyName = QStringLiteral("测试商店");
  copyTemplates({"poslsz", "posmxb", "posxsd"});
  TF_Posxs_Lsz w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("POS销售流水账"));
  EXPECT_LE(w.width(), 1366);
  EXPECT_EQ(w.tab1->grid->rowCount(), 5);
  EXPECT_EQ(w.tab1->grid->footerText("pos_xsrq"), QStringLiteral("记录数：5"));
  // The held sale adds 0 because nothing was paid on it, leaving 111.
  EXPECT_NEAR(w.tab1->grid->summaryValue("pos_sfje").toDouble(), 33 + 95 - 20 + 0 + 3, 1e-9);
  save(w, "posxs_lsz_receipts");
  choose(w.comAdmin, QStringLiteral("amy"));
  w.tab1->search();
  // Sale1, sale2, the return and the held sale are amy's. The search is started explicitly after
  // the choice.
  EXPECT_EQ(w.tab1->grid->rowCount(), 4);

  // The print follows the filter: 108.00 is amy's total, while all cashiers together would give
  // 111.00.
  QString text = printed([&] { w.tab1->printClick(); });
  for (const QString& t : {QStringLiteral("测试商店"), QStringLiteral("POS销售流水账"), sale1, ret, QStringLiteral("108.00")})
    EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();

  // The receipt of the current row.
  for (int r = 0; r < w.tab1->grid->rowCount(); ++r)
    if (w.tab1->grid->value(r, w.tab1->grid->fieldIndex("gl_djh")).toString() == ret) w.tab1->grid->setCurrentRow(r);
  // The view takes the current row of the grid, so the return is selected first. A return is
  // titled POS退货单.
  text = printed([&] { w.tab1->viewClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("POS退货单"))) << text.toStdString();
  EXPECT_TRUE(text.contains(ret)) << text.toStdString();

  // The lines tab searches when it is entered.
  w.cxPage->setCurrentWidget(w.tab2);
  // All six lines appear although amy is still chosen for the receipts: the lines tab is not
  // limited by that box.
  EXPECT_EQ(w.tab2->grid->rowCount(), 6);
  save(w, "posxs_lsz_lines");
  w.tkey->setText(QStringLiteral("螺丝"));
  w.tab2->btnSearch->click();
  // 螺丝 is G1, sold in sale1 and sale2 and taken back in the return.
  EXPECT_EQ(w.tab2->grid->rowCount(), 3);
  text = printed([&] { w.tab2->printClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("POS商品明细表"))) << text.toStdString();
  EXPECT_TRUE(text.contains(sale2)) << text.toStdString();

  // Without the selling-price right the lines hide their prices and cannot be printed.
  Session().CanSeeSalePrice = false;
  // The rights are applied when the window is shown, so a change in the session takes effect after
  // hiding and showing it again.
  w.hide();
  w.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.tab2->grid->columnByField("pos_zje")->visible());
  EXPECT_FALSE(w.tab2->btnPrint->isEnabled());
  EXPECT_TRUE(w.tab1->grid->columnByField("pos_sfje")->visible());
  int shown = 0;
  // Calls the handler directly, past the disabled button, to show that printing itself checks the
  // right. No report may reach the viewer.
  printed([&] { w.tab2->printClick(); }, &shown);
  EXPECT_EQ(shown, 0);
}

TEST_F(PosxsForms, GoodsTotalsOpenTheDetailWithTheirDates) {
  copyTemplates({"postj"});
  TF_Posxs_Tj w;
  w.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.tab->grid->rowCount(), 2);
  save(w, "posxs_tj");
  // A range other than the default, so that the detail below can be seen to take over these dates
  // instead of starting with its own.
  w.tab->period->setRange(today.addDays(-3), today);
  w.tab->search();
  w.tab->grid->setCurrentRow(0);  // G1
  int opened = 0;
  {
    // The runner receives each modal dialog in place of a user. The block around it ends its
    // effect before the checks that follow. FormActivate is called by hand to fill the dialog,
    // which then searches with the dates and goods of the selected row.
    ScopedModalRunner runner([&](QDialog* d) {
      auto* mx = dynamic_cast<TF_Posxs_Tjmx*>(d);
      EXPECT_NE(mx, nullptr);
      if (!mx) return 0;
      ++opened;
      mx->FormActivate();
      EXPECT_EQ(mx->tab->period->from(), today.addDays(-3));
      EXPECT_EQ(mx->g_name->text(), QStringLiteral("螺丝"));
      EXPECT_EQ(mx->tab->grid->rowCount(), 3);
      EXPECT_EQ(mx->tab->grid->footerText("pos_xsrq"), QStringLiteral("单据数：3"));
      EXPECT_NEAR(mx->tab->grid->summaryValue("pos_zje").toDouble(), 105, 1e-9);
      // Amy2 sold no G1, so the detail becomes empty.
      choose(mx->comAdmin, QStringLiteral("amy2"));
      mx->tab->search();
      EXPECT_EQ(mx->tab->grid->rowCount(), 0);
      return 0;
    });
    w.tab->viewClick();
  }
  // The checks inside the runner would be skipped silently if no dialog opened; the counter
  // catches that. The goods code handed over through the session must be cleared afterwards.
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(Session().PickedGoodsSn.isEmpty());
  const QString text = printed([&] { w.tab->printClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("POS商品销售统计"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("105.00"))) << text.toStdString();
}

TEST_F(PosxsForms, RankingTabsChartsRightsAndPrints) {
  copyTemplates({"posxsph1", "posxsph2", "posxsph3"});
  Session().CurrencySymbol = QStringLiteral("¥");
  TF_Posxs_Ph w;
  w.show();
  QCoreApplication::processEvents();
  auto& goods = w.tabs[0];
  ASSERT_EQ(goods.page->grid->rowCount(), 2);
  // Page 1 inside each tab is the chart. Its labels and values follow the order of the grid rows,
  // so value 0 belongs to 螺丝 and value 1 to 螺母.
  goods.inner->setCurrentIndex(1);
  EXPECT_EQ(goods.chart->labels(), (QStringList{QStringLiteral("螺丝"), QStringLiteral("螺母")}));
  EXPECT_NEAR(goods.chart->values().value(0), 105, 1e-9);
  save(w, "posxs_ph_chart");
  choose(goods.comXsnr, QStringLiteral("销售数量"));
  EXPECT_NEAR(goods.chart->values().value(1), 2, 1e-9);
  goods.rBzt->click();
  save(w, "posxs_ph_pie");

  // The cashier tab starts from the current month and its grid each time it is entered.
  auto& cashiers = w.tabs[1];
  // Puts the second tab into a stale state, an old period with its chart in front, to show that
  // entering it resets both and searches again.
  cashiers.page->period->setRange(today.addDays(-40), today.addDays(-30));
  cashiers.inner->setCurrentIndex(1);
  w.cxPage->setCurrentIndex(1);
  EXPECT_EQ(cashiers.page->period->to(), today);
  EXPECT_EQ(cashiers.inner->currentIndex(), 0);
  EXPECT_EQ(cashiers.page->grid->rowCount(), 2);
  EXPECT_EQ(cashiers.page->grid->value(0, cashiers.page->grid->fieldIndex("a_name")).toString(), QStringLiteral("amy"));
  // The margin rate is a plain number with two decimals on both tabs, never money.
  for (TDataGrid* g : {goods.page->grid, cashiers.page->grid}) {
    const QString rate = g->displayText(0, QStringLiteral("lrl"));
    // Accepts 12.34 or -0.50 but not ¥12.34, 1,234.00 or 12.34%. The currency symbol is set at the
    // start of the test, so a money format on this column would be caught.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d$")).match(rate).hasMatch()) << rate.toStdString();
  }

  QString text = printed([&] { cashiers.page->printClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("收银员销售排行"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("amy2"))) << text.toStdString();
  text = printed([&] { goods.page->printClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("螺母"))) << text.toStdString();
  w.cxPage->setCurrentIndex(2);
  text = printed([&] { w.tabs[2].page->printClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("商品类别销售排行"))) << text.toStdString();

  // Without the cost right: no profit, no margin chart, no print.
  Session().CanSeeCostPrice = false;
  w.hide();
  w.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(goods.page->grid->columnByField("lr")->visible());
  EXPECT_FALSE(goods.page->btnPrint->isEnabled());
  goods.inner->setCurrentIndex(1);
  // The margin can still be chosen without the cost right, but the chart must stay empty, since
  // its bars would give away the hidden figures.
  choose(goods.comXsnr, QStringLiteral("销售毛利率"));
  EXPECT_TRUE(goods.chart->values().isEmpty());
  int shown = 0;
  printed([&] { goods.page->printClick(); }, &shown);
  EXPECT_EQ(shown, 0);
}

TEST_F(PosxsForms, CashierTakingsDetailAndSummary) {
  copyTemplates({"possytj1", "possytj2"});
  TF_Posxs_Sytj w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.ttime2->time(), QTime(23, 59, 59));
  // The period starts yesterday, so the held sale with its bare date falls inside it. That the
  // detail still has five lines is then due to its being held, not to the dates.
  w.tdate1->setDate(today.addDays(-1));
  w.btnSearchClick();
  EXPECT_EQ(w.tab->grid->rowCount(), 5);  // amy's four lines and amy2's one; the held sale is no takings
  save(w, "posxs_sytj_detail");
  QString text = printed([&] { w.tab->btnPrint->click(); });
  EXPECT_TRUE(text.contains(QStringLiteral("收银员收银明细表"))) << text.toStdString();

  w.rHzb->setChecked(true);
  // Switching to the summary does not search by itself; the grid fills with the next search.
  EXPECT_EQ(w.cxGridSyy->rowCount(), 0);  // until searched
  w.btnSearchClick();
  ASSERT_EQ(w.cxGridSyy->rowCount(), 2);
  w.cxGridSyy->setCurrentRow(0);
  // Fills the lower grid with the receipts of the cashier in the current row, so the row has to be
  // set first.
  w.setSyyDetail();
  EXPECT_EQ(w.lMsg->text(), QStringLiteral("amy"));
  EXPECT_EQ(w.cxGridSyy1->rowCount(), 4);  // the held sale listed, remark gd
  // 108 for amy and 3 for amy2. The held sale in the lower grid does not enter this sum.
  EXPECT_NEAR(w.cxGridSyy->summaryValue("yfje").toDouble(), 111, 1e-9);
  save(w, "posxs_sytj_summary");
  text = printed([&] { w.tab->btnPrint->click(); });
  EXPECT_TRUE(text.contains(QStringLiteral("收银员收银汇总表"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("111.00"))) << text.toStdString();
}

// A sale of 180 boxes (17,100, paid 20,000 in cash): the journal's and the cashier
// takings' amounts, margins and totals show whole, on both tabs and both panels.
TEST_F(PosxsForms, FiguresOfALargeSaleShowWhole) {
  Session().MoneyDecimals = 2;
  Session().CurrencySymbol = QStringLiteral("¥");
  // 180 boxes of 10 take 1,800 base units, so the stock is raised by 2,000 before the sale.
  ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=kc_sl+2000, kc_zsl=kc_zsl+2000 where g_sn='G1'"));
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("69010"));
  // The goods are added by barcode, then the line is loaded by its id and its quantity changed. At
  // 95 a box, 180 boxes come to the 17,100 that is paid below.
  TPosLineEdit e = LoadPosLineEdit(n, int(QueryNumber(QStringLiteral("select id from tzb_lsxssp where gl_djh=?"), {n})));
  e.qty = 180;
  ConsentedPosLineEdit(e);
  TPosPayment cash;
  cash.cash = 20000;
  PosCheckout(PosDb::sale(n, 17100, cash));
  // An empty grid has no cut figures, so the row count is checked first; otherwise the test could
  // pass without looking at anything. The list names each figure that does not fit its column.
  auto expectWhole = [](TDataGrid* grid, const char* where) {
    ASSERT_GT(grid->rowCount(), 0) << where;
    const QStringList cut = CutGridFigures(grid);
    EXPECT_TRUE(cut.isEmpty()) << where << ":\n" << cut.join("\n").toStdString();
  };

  TF_Posxs_Lsz lsz;
  lsz.show();
  QCoreApplication::processEvents();
  // The column sums the cash tendered, not the price: the new sale enters with 20,000 although
  // 2,900 goes back as change, and the earlier receipts add a net 20.
  EXPECT_EQ(lsz.tab1->grid->footerText("pos_xj"), QStringLiteral("20,020.00"));
  expectWhole(lsz.tab1->grid, "journal");
  save(lsz, "posxs_lsz_large");
  lsz.cxPage->setCurrentIndex(1);
  lsz.tab2->search();
  expectWhole(lsz.tab2->grid, "journal lines");

  TF_Posxs_Sytj sytj;
  sytj.show();
  QCoreApplication::processEvents();
  sytj.btnSearchClick();
  expectWhole(sytj.tab->grid, "takings detail");
  save(sytj, "posxs_sytj_large");
  // The summary has two grids, cashiers above and the receipts of the current cashier below, and
  // both must show the large amounts whole.
  sytj.rHzb->setChecked(true);
  sytj.btnSearchClick();
  expectWhole(sytj.cxGridSyy, "takings by cashier");
  expectWhole(sytj.cxGridSyy1, "receipts of the cashier");
}

TEST_F(PosxsForms, CashMovementThroughTheDialog) {
  copyTemplates({"poscrk"});
  TF_Posxs_Crk w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.tab->grid->rowCount(), 0);
  // Answers the message boxes in the order the answers are given and keeps the last text shown, so
  // it has to exist before the dialog opens.
  DialogScript script;
  int runs = 0;
  {
    ScopedModalRunner runner([&](QDialog* d) {
      auto* add = dynamic_cast<TF_Posxs_Crk_Add*>(d);
      EXPECT_NE(add, nullptr);
      if (!add) return 0;
      ++runs;
      add->FormActivate();
      EXPECT_EQ(add->windowTitle(), QStringLiteral("出款"));
      EXPECT_EQ(add->gldjh->text(), QStringLiteral("CK") + today.toString("yyMMdd") + QStringLiteral("10001"));
      // The amount is still 0 here, so the dialog refuses and stays open for the next steps.
      add->btnOKClick();  // 0
      EXPECT_EQ(script.lastText(), QStringLiteral("金额不能为0，请重新输入！"));
      add->tje->setText(QStringLiteral("12.5"));
      choose(add->comAdmin, QStringLiteral("amy2"));
      script.answer(MsgResult::No);
      add->btnOKClick();
      // Answering No must leave nothing saved and keep the entries, because the second press of OK
      // relies on the same 12.5 and amy2.
      EXPECT_TRUE(add->saved.isEmpty());
      script.answer(MsgResult::Yes);
      add->btnOKClick();
      EXPECT_EQ(script.lastText(), QStringLiteral("您确认生成出款单 ") + add->gldjh->text() + QStringLiteral(" 吗？"));
      // Passes the dialog's own result to the window that opened it, as a real run would.
      return add->result();
    });
    w.btn_Ck->click();
  }
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(Session().DocFormKind.isEmpty());
  // The new row is in the grid without a search by the test, so the window refreshes itself after
  // the dialog. It belongs to the chosen cashier amy2.
  ASSERT_EQ(w.tab->grid->rowCount(), 1);
  EXPECT_EQ(w.tab->grid->currentValue("a_name").toString(), QStringLiteral("amy2"));
  EXPECT_NEAR(w.tab->grid->summaryValue("ckje").toDouble(), 12.5, 1e-9);
  EXPECT_EQ(w.tab->grid->currentValue("dnote").toString(), QStringLiteral("POS 出款"));
  save(w, "posxs_crk");
  const QString text = printed([&] { w.tab->printClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("12.50"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("POS出款"))) << text.toStdString();
}
