// The salesman sales and purchase statistics and the till commission windows offscreen: each
// list rendered with the February fixture, the salesman handed over by the salesman management,
// the query dialogs' filters kept for the program run, the rights on columns and prints, the document view by
// number prefix, and the prints read back as PDF text.
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "statistics/posxstc.h"
#include "statistics/ywycgtj.h"
#include "statistics/ywyxstj.h"
#include "document/partnerpanel.h"
#include "ywyfixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Runs the external pdftotext, which writes to standard output because of the "-" argument. All
// whitespace is removed, as the layout may put blanks or line breaks inside a phrase, so expected
// texts must be written without blanks: M4×20 follows 螺丝 directly. A program that cannot start,
// times out or fails gives a marker text, which then shows up in the failed comparison.
QString YwyPdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

QStringList YwyGridColumn(const TDataGrid* g, const char* field) {
  QStringList out;
  for (int r = 0; r < g->rowCount(); ++r) out << g->value(r, QLatin1String(field)).toString();
  return out;
}

class YwyWindow : public YwyFixture {
protected:
  void SetUp() override {
    YwyFixture::SetUp();
    // The dialogs' kept filters outlive a window, so without this reset one test's choices would
    // narrow the lists of the next test in the same process.
    YwyxsKept() = {};
    YwycgKept() = {};
    QDir().mkpath(db.dir().file("report"));
  }
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  void copyTemplate(const QString& name) {
    // Needs the report folder made in SetUp. QFile::copy does not overwrite: an existing target
    // stays as it is.
    QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + name + ".qrt",
                db.dir().file("report/" + name + ".qrt"));
  }
  // Shows the window first, then sets February and searches, so the dates replace whatever period
  // the window opened with. The sales window names its document period period1, as it has a second
  // one for the commission tab; if constexpr compiles only the branch that fits the window type.
  template <class W>
  static void showFeb(W& w) {
    w.show();
    QCoreApplication::processEvents();
    if constexpr (std::is_same_v<W, TF_Ywyxstj>)
      w.period1->setRange(kYwyFrom, kYwyTo);
    else
      w.period->setRange(kYwyFrom, kYwyTo);
    w.btnSearch1Click();
  }
};

TEST_F(YwyWindow, SalesWindowShowsEachSubTabWithItsLinesAndRenders) {
  TF_Ywyxstj w;
  showFeb(w);
  EXPECT_EQ(w.windowTitle(), "业务员销售统计");
  EXPECT_EQ(w.comUser->currentText(), "所有员工");
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768);
  EXPECT_FALSE(w.tkey->isVisibleTo(&w));
  ASSERT_EQ(w.cxGrid1->rowCount(), 6);
  EXPECT_EQ(w.cxGrid1->footerText("djh"), "记录数：6");
  // Selecting the row is enough to load the lower grid and the caption; no search is needed.
  w.cxGrid1->setCurrentRow(3);  // the exchange: its two ledger lines
  EXPECT_EQ(w.lblDoc->text(), "XH2502060001  李四  明珠饭店");
  EXPECT_EQ(YwyGridColumn(w.cxGrid11, "g_sn"), QStringList({"B", "A"}));
  ASSERT_TRUE(w.grab().save(screens() + "/ywyxstj_docs.png"));

  w.cxPage2->setCurrentIndex(1);
  ASSERT_EQ(w.cxGrid2->rowCount(), 6);
  // The net of all six totals: 90.4 - 10 + 8 + 30 + 45.2 + 16 = 179.6.
  EXPECT_NEAR(w.cxGrid2->summaryValue("zje").toDouble(), 179.6, 1e-9);
  w.cxGrid2->setCurrentRow(0);
  EXPECT_EQ(w.lblGoods->text(), "不锈钢螺丝 M4×20");
  EXPECT_EQ(w.cxGrid21->rowCount(), 3);  // every salesman's lines of the goods item
  ASSERT_TRUE(w.grab().save(screens() + "/ywyxstj_goods.png"));

  w.cxPage2->setCurrentIndex(2);
  EXPECT_TRUE(w.tkey->isVisibleTo(&w));
  EXPECT_EQ(w.cxGrid3->rowCount(), 7);
  w.tkey->setText("螺丝");
  w.btnSearch1Click();
  EXPECT_EQ(w.cxGrid3->rowCount(), 3);
  ASSERT_TRUE(w.grab().save(screens() + "/ywyxstj_detail.png"));
}

TEST_F(YwyWindow, SalesmanFromTheManagementWindowOrTheFirstItem) {
  struct Case {
    const char* argument;
    const char* selected;
    int docs;
  };
  // 王五 is a buyer and not in the sales window's list, so his name falls back to the first entry
  // and all six documents show, the same as with no name handed over.
  const Case cases[] = {{"李四", "李四", 2}, {"王五", "所有员工", 6}, {"", "所有员工", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Session().DialogArgument = c.argument;
    TF_Ywyxstj w;
    w.show();
    EXPECT_EQ(w.comUser->currentText(), c.selected);
    // The name is used once: showing the window empties it, so a window opened later does not
    // start with the same salesman.
    EXPECT_TRUE(Session().DialogArgument.isEmpty());
    w.period1->setRange(kYwyFrom, kYwyTo);
    w.btnSearch1Click();
    EXPECT_EQ(w.cxGrid1->rowCount(), c.docs);
  }
  // The purchase window lists the buyers: 李四 is none, 王五 is one.
  Session().DialogArgument = "李四";
  TF_Ywycgtj p;
  p.show();
  EXPECT_EQ(p.comUser->currentText(), "所有业务员");
  p.hide();
  Session().DialogArgument = "王五";
  // The same window object is shown again, which proves that the name is taken over on each show
  // and not only at construction.
  p.show();
  EXPECT_EQ(p.comUser->currentText(), "王五");
}

TEST_F(YwyWindow, SalesQueryDialogFiltersSurviveTheWindowButNotTheCustomer) {
  auto w = std::make_unique<TF_Ywyxstj>();
  showFeb(*w);
  int runs = 0;
  {
    ScopedModalRunner run([&](QDialog* d) {
      auto* dlg = static_cast<TF_Ywyxstj_Cx*>(d);
      ++runs;
      dlg->FormActivate();
      EXPECT_EQ(dlg->comCk->currentText(), "所有仓库");
      dlg->comDj->setCurrentText("销售单");
      dlg->comCk->setCurrentIndex(dlg->comCk->findText("主仓库"));
      dlg->tKh->setText("mzfd");  // typed: the list narrows, no filter yet
      // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal
      // is sent by hand to make the list narrow.
      Q_EMIT dlg->tKh->textEdited(dlg->tKh->text());
      EXPECT_TRUE(Session().PickedCustomerSn.isEmpty());
      EXPECT_EQ(dlg->RzPanel_Kh->grid->shownRows().size(), 1u);
      // EXPECT does not stop the lambda, and ASSERT cannot be used where a value is returned, so
      // this leaves the dialog unaccepted before front() is called on an empty list.
      if (dlg->RzPanel_Kh->grid->shownRows().empty()) return 0;
      dlg->RzPanel_Kh->grid->setCurrentRow(dlg->RzPanel_Kh->grid->shownRows().front());
      dlg->RzPanel_Kh->pick();
      EXPECT_EQ(dlg->tKh->text(), "明珠饭店");
      dlg->btnOkClick();
      return int(QDialog::Accepted);
    });
    w->btn_Search1Click();
    // K2 has two documents that count as sales, but the exchange belongs to the second warehouse,
    // so the main warehouse leaves one.
    EXPECT_EQ(YwyGridColumn(w->cxGrid1, "djh"), QStringList({"XS2502280001"}));
    w->cxPage2->setCurrentIndex(2);
    EXPECT_EQ(YwyGridColumn(w->cxGrid3, "gl_djh"), QStringList({"XS2502280001"}));
    w->cxPage2->setCurrentIndex(1);  // the goods totals take no dialog filters
    EXPECT_EQ(w->cxGrid2->rowCount(), 6);
    // On the goods totals tab the button opens no dialog, so the count of runs stays at 1.
    w->btn_Search1Click();
    EXPECT_EQ(runs, 1);
  }
  // A fresh window: kind and warehouse stay, the customer is gone.
  w = std::make_unique<TF_Ywyxstj>();
  showFeb(*w);
  // The new window applies the kept choices without its dialog being opened: the return is out by
  // kind and the exchange by warehouse, while the sales of other customers are back.
  EXPECT_EQ(YwyGridColumn(w->cxGrid1, "djh"),
            QStringList({"XS2502280001", "XS2502100003", "XS2502100002", "XS2502030001"}));
}

TEST_F(YwyWindow, SalesRightsHideColumnsAndPrint) {
  struct Case {
    bool cost, sale;
    QString tax;
    QStringList shown, hidden;
    bool print;
  };
  // Profit and printing need both rights: sale price and profit together would give away the cost,
  // and cost and profit the price. With the tax setting at "0" the split into net, tax and taxed
  // amounts is hidden, while the total gl_zje and the profit stay.
  const std::vector<Case> cases{
      {false, true, "1", {"gl_dj", "gl_zje", "gl_taxje"}, {"gl_cbj", "gl_zcb", "gl_lr", "lrl"}, false},
      {true, false, "1", {"gl_cbj", "gl_sl"}, {"gl_dj", "gl_zje", "gl_je", "gl_taxje", "gl_tax", "gl_lr"}, false},
      {true, true, "0", {"gl_zje", "gl_lr", "lrl"}, {"gl_je", "gl_taxje", "gl_tax", "gl_taxdj"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden.join(',').toStdString());
    Session().CanSeeCostPrice = c.cost;
    Session().CanSeeSalePrice = c.sale;
    Session().TaxInclusiveEnabled = c.tax;
    TF_Ywyxstj w;
    showFeb(w);
    for (const QString& f : c.shown) EXPECT_TRUE(w.cxGrid3->columnByField(f)->visible()) << f.toStdString();
    for (const QString& f : c.hidden) EXPECT_FALSE(w.cxGrid3->columnByField(f)->visible()) << f.toStdString();
    EXPECT_EQ(w.cxGrid1->columnByField("lr")->visible(), c.cost && c.sale);
    EXPECT_EQ(w.cxGrid1->columnByField("yfje")->visible(), c.sale);
    EXPECT_EQ(w.btn_Prin->isEnabled(), c.print);
  }
}

TEST_F(YwyWindow, DocumentViewTakesTheTemplateOfTheNumberPrefix) {
  for (const char* t : {"spxs", "xsth", "xshh", "cgjh", "cgth", "cgth2"}) copyTemplate(t);
  Session().SalesTemplate = "spxs.fr3";
  Session().SalesReturnTemplate = "xsth.fr3";
  Session().PurchaseTemplate = "cgjh.fr3";
  QStringList shown;
  // Takes the place of the report viewer and notes only the template's base name. It refers to a
  // local list, so it has to be removed before the test ends.
  SetReportViewer([&](TReport& r) { shown << QFileInfo(r.fileName()).baseName(); });
  TF_Ywyxstj w;
  showFeb(w);
  for (int row : {5, 4, 3}) {  // XS, XT, XH
    w.cxGrid1->setCurrentRow(row);
    w.btn_ChaKanClick();
  }
  w.cxPage2->setCurrentIndex(1);
  w.cxGrid2->setCurrentRow(0);
  // On the goods tab the line selected in the lower grid decides the document. Its rows come as
  // XH, XS, XT, so row 2 is the return.
  w.cxGrid21->setCurrentRow(2);  // the return behind the goods total
  w.btn_ChaKanClick();
  EXPECT_EQ(shown, QStringList({"spxs", "xsth", "xshh", "xsth"}));

  shown.clear();
  TF_Ywycgtj p;
  showFeb(p);
  p.cxGrid1->setCurrentRow(1);
  p.btn_ChaKanClick();
  p.cxGrid1->setCurrentRow(0);
  p.btn_ChaKanClick();
  // The same return opened again without the cost right must switch from cgth to cgth2. The click
  // after it, on the totals tab, opens nothing, so four clicks leave three names.
  Session().CanSeeCostPrice = false;
  p.btn_ChaKanClick();
  p.cxPage->setCurrentIndex(2);  // the goods totals name no document
  p.btn_ChaKanClick();
  SetReportViewer({});
  EXPECT_EQ(shown, QStringList({"cgjh", "cgth", "cgth2"}));
}

TEST_F(YwyWindow, PurchaseWindowTabsDialogAndRights) {
  TF_Ywycgtj w;
  showFeb(w);
  EXPECT_EQ(w.windowTitle(), "业务员采购统计");
  EXPECT_EQ(YwyGridColumn(w.cxGrid1, "djh"), QStringList({"CT2502280001", "CJ2502040001"}));
  w.cxGrid1->setCurrentRow(1);
  EXPECT_EQ(w.lblDoc->text(), "CJ2502040001  张三  恒通五金");
  EXPECT_EQ(w.cxGrid11->rowCount(), 2);
  ASSERT_TRUE(w.grab().save(screens() + "/ywycgtj_docs.png"));
  w.cxPage->setCurrentIndex(1);
  EXPECT_EQ(w.cxGrid2->rowCount(), 4);
  // This footer has an ASCII colon, unlike the full-width one in the other two grids' footers, and
  // the comparison is exact.
  EXPECT_EQ(w.cxGrid2->footerText("gl_djh"), "记录数:4");
  ASSERT_TRUE(w.grab().save(screens() + "/ywycgtj_lines.png"));
  w.cxPage->setCurrentIndex(2);
  // The figure counts rows of goods and salesman, so B, bought by 张三 and returned by 王五, counts
  // twice.
  EXPECT_EQ(w.cxGrid3->footerText("g_sn"), "品种合计：4");
  ASSERT_TRUE(w.grab().save(screens() + "/ywycgtj_goods.png"));

  // The dialog's handler moves the window's combo; its supplier lasts until the tab changes.
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* dlg = static_cast<TF_Ywycgtj_Cx*>(d);
      dlg->FormActivate();
      dlg->comUser->setCurrentText("张三");
      dlg->comDj->setCurrentText("进货单");
      dlg->tGhs->setText("htwj");
      Q_EMIT dlg->tGhs->textEdited(dlg->tGhs->text());
      dlg->RzPanel_Ghs->pick();
      EXPECT_EQ(Session().PickSupplierSn, "S1");
      dlg->btnOkClick();
      return int(QDialog::Accepted);
    });
    w.btn_Search1Click();
  }
  EXPECT_EQ(w.comUser->currentText(), "张三");
  EXPECT_EQ(w.cxGrid3->rowCount(), 2);  // A and B of 张三
  w.cxPage->setCurrentIndex(1);
  EXPECT_TRUE(Session().PickSupplierSn.isEmpty());
  EXPECT_EQ(w.cxGrid2->rowCount(), 2);
  // The salesman chosen in the dialog is still kept as 张三 after the combo moves to 王五. Both
  // conditions apply, so the list is empty.
  w.comUser->setCurrentText("王五");  // the window and the dialog now disagree
  w.btnSearch1Click();
  EXPECT_EQ(w.cxGrid2->rowCount(), 0);

  // Without the cost right every purchase amount is hidden, the document amounts too.
  Session().CanSeeCostPrice = false;
  // Column rights are applied when the window is shown, so a changed right takes effect only after
  // hiding and showing it.
  w.hide();
  w.show();
  EXPECT_FALSE(w.cxGrid1->columnByField("yfje")->visible());
  EXPECT_FALSE(w.cxGrid1->columnByField("sfje")->visible());
  EXPECT_FALSE(w.cxGrid2->columnByField("gl_zje")->visible());
  EXPECT_FALSE(w.cxGrid2->columnByField("gl_taxje")->visible());
  EXPECT_TRUE(w.cxGrid2->columnByField("gl_sl")->visible());
  EXPECT_FALSE(w.btn_Prin->isEnabled());
}

TEST_F(YwyWindow, PrintsNameTheSalesmanAndSortTheDocumentsBySalesman) {
  Session().CompanyName = "测试商店";
  DialogScript script;
  for (const char* t : {"ywyxsdjb", "ywyxshzb", "ywyxsmxb", "ywycgdjb", "ywycgmxb", "ywycghzb"}) copyTemplate(t);
  TF_Ywyxstj w;
  showFeb(w);
  struct Case {
    int page;
    const char* name;
    QStringList texts;
  };
  const Case cases[] = {
      {0, "ywyxsdjb", {"测试商店", "所有员工销售明细单据表", "XH2502060001", "2025-02-01至2025-02-28", "179.60"}},
      {1, "ywyxshzb", {"所有员工商品销售汇总表", "不锈钢螺丝M4×20", "90.40"}},
      {2, "ywyxsmxb", {"所有员工商品销售明细表", "XT2502050001", "40.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.cxPage2->setCurrentIndex(c.page);
    const QString pdf = db.dir().file(QString::fromLatin1(c.name) + ".pdf");
    int shown = 0;
    // Exports the finished report to a file in place of showing it, and counts the calls, so a
    // print that never reaches the viewer is noticed.
    SetReportViewer([&](TReport& r) {
      ++shown;
      r.exportPdf(pdf);
    });
    w.btn_PrinClick();
    // The viewer refers to variables of this loop pass, so it is removed before they go out of
    // scope.
    SetReportViewer({});
    ASSERT_EQ(shown, 1) << script.lastText().toStdString();
    const QString text = YwyPdfText(pdf);
    for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
  }
  // The document list was printed, and is now shown, by salesman: the clerkless sale first.
  w.cxPage2->setCurrentIndex(0);
  // An empty viewer lets the print run without output; what matters is the sorting it leaves in
  // the grid. By code point the order is empty name, 张三, 李四.
  SetReportViewer([](TReport&) {});
  w.btn_PrinClick();
  SetReportViewer({});
  EXPECT_EQ(YwyGridColumn(w.cxGrid1, "uname").first(), "");
  EXPECT_EQ(YwyGridColumn(w.cxGrid1, "uname").last(), "李四");

  TF_Ywycgtj p;
  showFeb(p);
  for (int page : {0, 1, 2}) {
    p.cxPage->setCurrentIndex(page);
    const QString pdf = db.dir().file(QStringLiteral("cg%1.pdf").arg(page));
    SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
    p.btn_PrinClick();
    SetReportViewer({});
    // If no report was exported, the file is absent, pdftotext fails and the marker text makes
    // both checks below fail.
    const QString text = YwyPdfText(pdf);
    EXPECT_TRUE(text.contains("恒通五金")) << text.toStdString();
    EXPECT_TRUE(text.contains(page == 0 ? "业务员采购单据表" : page == 1 ? "业务员采购明细表" : "业务员采购汇总表"));
  }
}

}  // namespace

namespace {

class YwyTcWindow : public YwyWindow {};

TEST_F(YwyTcWindow, CommissionTabComputesRendersPrintsAndReportsAFailure) {
  // Sets goods C to commission by amount at 10 percent: 张三 gets 4.52 on 45.2 and 李四 1.60 on 16.
  // The expected two rows show that the other goods earn nothing.
  ExecSql("update tzb_goods set g_tclb=2, g_tc=10 where g_sn='C'");
  Session().CompanyName = "测试商店";
  copyTemplate("ywyxstc");
  DialogScript script;
  TF_Ywyxstj w;
  showFeb(w);
  w.cxPage->setCurrentWidget(w.cxTab2);  // entering computes the current month: nothing
  EXPECT_EQ(w.comUser1->currentText(), "所有员工");
  EXPECT_EQ(w.comTcfs->count(), 6);
  EXPECT_EQ(w.cxGrid4->rowCount(), 0);
  w.period2->setRange(kYwyFrom, kYwyTo);
  w.btnSearch2Click();
  ASSERT_EQ(w.cxGrid4->rowCount(), 2);  // 张三 and 李四 on goods C, by amount
  EXPECT_EQ(w.cxGrid4->footerText("g_sn"), "记录数:2");
  EXPECT_NEAR(w.cxGrid4->summaryValue("hz_ckzje").toDouble(), 6.12, 1e-9);  // (45.2 + 16) × 10 %
  ASSERT_TRUE(w.grab().save(screens() + "/ywyxstj_commission.png"));

  const QString pdf = db.dir().file("ywyxstc.pdf");
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
  w.btn_Prin2Click();
  SetReportViewer({});
  const QString text = YwyPdfText(pdf);
  for (const char* t : {"业务员提成汇总表", "商品按金额提成", "张三", "6.12"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

  // A failing computation is reported and the previous rows stay on display.
  ExecSql("alter table tzb_xsthsp rename to tzb_xsthsp_gone");
  // The computation needs the table just renamed, so this click must fail. The name is put back
  // straight after, before the checks, because the detail list further down computes again.
  w.btnSearch2Click();
  ExecSql("alter table tzb_xsthsp_gone rename to tzb_xsthsp");
  EXPECT_TRUE(script.lastText().startsWith("业绩统计失败，本次计算已全部撤销")) << script.lastText().toStdString();
  EXPECT_EQ(w.cxGrid4->rowCount(), 2);

  // The detail: one row per ledger row of goods C, the profit column under the cost right.
  copyTemplate("ywylrtc");
  w.rLr->click();
  EXPECT_FALSE(w.cxGrid4->isVisibleTo(&w));
  // The two rows are the C lines of XS2502280001 and XS2502100003. Their commission must add up to
  // the same 6.12 as the summary.
  ASSERT_EQ(w.cxGrid41->rowCount(), 2);
  EXPECT_NEAR(w.cxGrid41->summaryValue("tcje").toDouble(), 6.12, 1e-9);
  ASSERT_TRUE(w.grab().save(screens() + "/ywyxstj_commission_detail.png"));
  const QString pdf2 = db.dir().file("ywylrtc.pdf");
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf2); });
  w.btn_Prin2Click();
  SetReportViewer({});
  EXPECT_TRUE(YwyPdfText(pdf2).contains("业务员提成明细表"));
  Session().CanSeeCostPrice = false;
  w.hide();
  w.show();
  EXPECT_FALSE(w.cxGrid41->columnByField("gl_lr")->visible());

  // Only the move to the first tab is checked here, not what it then shows.
  w.btn_Chakan2Click();
  EXPECT_EQ(w.cxPage->currentWidget(), w.cxTab1);
}

}  // namespace

namespace {

TEST_F(YwyTcWindow, TillCommissionWindowListsRowsAndExportsAnEmptyGrid) {
  // Sets goods A to a commission of 0.5 per piece: 8 × 0.5 for 张三 and -1 × 0.5 for 李四 give 3.5, so
  // a returned piece takes commission back.
  ExecSql("update tzb_goods set g_tclb=1, g_tc=0.5 where g_sn='A'");
  DialogScript script;
  TF_Posxs_Tc w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "POS销售提成");
  EXPECT_EQ(w.comUser1->currentText(), "所有员工");
  w.period->setRange(kYwyFrom, kYwyTo);
  w.btnSearch2Click();
  ASSERT_EQ(w.cxGrid->rowCount(), 2);  // goods A per piece: 张三 8 pieces, 李四 -1
  EXPECT_EQ(w.cxGrid->footerText("g_sn"), "记录数:2");
  EXPECT_NEAR(w.cxGrid->summaryValue("hz_ckzje").toDouble(), 3.5, 1e-9);
  for (const char* f : {"hz_rksl", "hz_rkzje", "hz_glkc"}) EXPECT_FALSE(w.cxGrid->columnByField(f)->visible()) << f;
  EXPECT_LE(w.width(), 1366);
  ASSERT_TRUE(w.grab().save(screens() + "/posxstc.png"));

  w.period->setRange(QDate(2020, 1, 1), QDate(2020, 1, 2));
  w.btnSearch2Click();
  EXPECT_EQ(w.cxGrid->rowCount(), 0);
  const QString file = db.dir().file("posxstc.xlsx");
  // The answer to the file dialog must be scripted before the export click that asks for it. With
  // no rows in the grid the export must still write a file.
  script.choose(file);
  w.btn_Export2Click();
  EXPECT_TRUE(QFileInfo::exists(file));
}

}  // namespace
