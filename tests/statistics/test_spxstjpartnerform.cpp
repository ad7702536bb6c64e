// The supplier and customer tabs of the goods sales statistics window offscreen: entering a
// tab, the lower panels following the current row, the pickers, the zone and type dialog
// shared by both tabs, the customer chart by content and rights, and the prints as PDF text.
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "spxspartnerfixture.h"
#include "statistics/spxstj.h"
#include "platform/chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Prints the PDF to standard output and strips all whitespace, because column gaps and line breaks
// in the layout would otherwise split the texts looked for. Expected texts must therefore hold no
// blanks: the period is matched as "2025-02-01至2025-02-28". A timeout, a failed start or a nonzero
// exit gives a marker text instead, so the checks fail and show the cause.
QString SpxsPartnerPdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// Reads the field through shownRows, so the values come in the order on screen and rows hidden by
// a filter are left out; rowCount would count those too.
QStringList SpxsColumnValues(const TDataGrid* g, const QString& field) {
  QStringList out;
  for (int r : g->shownRows()) out << g->value(r, g->fieldIndex(field)).toString();
  return out;
}

class SpxsPartnerWindow : public SpxsPartnerFixture {
protected:
  // The folder lies beside the program's own directory and is created on demand, since saving a
  // grab into a missing folder fails.
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // The tab entered (current month), then set to February and searched again.
  static void enterFeb(TF_Spxstj& w, TSpxsPartnerTab* tab) {
    // A test may call this several times on one window; only the first call has to show it and let
    // the pending events run.
    if (!w.isVisible()) {
      w.show();
      QCoreApplication::processEvents();
    }
    // The tab change has to come before the range: entering a tab puts the period back to the
    // current month and would overwrite February.
    w.cxPage->setCurrentWidget(tab);
    tab->period->setRange(kSpxsFrom, kSpxsTo);
    tab->search();
  }
};

TEST_F(SpxsPartnerWindow, SupplierTabListsSuppliersAndTheCurrentOnesLines) {
  TF_Spxstj w;
  w.show();
  QCoreApplication::processEvents();
  Session().PickSupplierSn = "S2";  // left from elsewhere: entering the tab clears it
  w.cxPage->setCurrentWidget(w.tab2);
  EXPECT_TRUE(Session().PickSupplierSn.isEmpty());
  EXPECT_EQ(w.tab2->tpartner->text(), "全部供货商");
  EXPECT_EQ(w.tab2->tsplb->text(), "所有类别");
  EXPECT_EQ(w.tab2->period->to(), QDate::currentDate());
  enterFeb(w, w.tab2);
  TDataGrid* g = w.tab2->cxGrid21;
  EXPECT_EQ(SpxsColumnValues(g, "ghs_sn"), (QStringList{"100001", "S1", "S2", "S3"}));
  EXPECT_FALSE(g->columnByField("ghs_sn")->visible());
  EXPECT_EQ(g->footerText("ghs_name"), "供货商数：4");
  // 225 from S1 plus 30 from S2; the other two suppliers delivered nothing in February.
  EXPECT_NEAR(g->summaryValue("jhje").toDouble(), 255, 1e-9);
  // 80.4 for the goods of S1 less the 5 of the default supplier's pseudo goods.
  EXPECT_NEAR(g->summaryValue("xsje").toDouble(), 75.4, 1e-9);
  // The lower panel follows the current supplier.
  g->setCurrentRow(1);
  // Rows count from 0 and the default supplier 100001 stands first, so row 1 is S1.
  EXPECT_EQ(w.tab2->ghsname->text(), "恒通五金");
  EXPECT_EQ(w.tab2->cxGrid22->rowCount(), 6);
  EXPECT_EQ(w.tab2->cxGrid22->footerText("gl_djh"), "记录数：6");
  // The 50 bought are 45 net from S1 itself and the 5 of goods A that S2 delivered, because the
  // panel follows the goods and not the supplier of the receipt.
  EXPECT_NEAR(w.tab2->cxGrid22->summaryValue("gl_sl").toDouble(), 57, 1e-9);  // 7 sold, 50 bought
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_suppliers.png"));
  g->setCurrentRow(3);
  // S3 has no movements. The panel has to become empty here and must not keep the six rows of S1.
  EXPECT_EQ(w.tab2->cxGrid22->rowCount(), 0);

  // The document view: a purchase row opens nothing.
  int shown = 0;
  // Counts the reports instead of opening a viewer window.
  SetReportViewer([&](TReport&) { ++shown; });
  g->setCurrentRow(1);
  w.tab2->cxGrid22->setCurrentRow(0);
  EXPECT_EQ(w.tab2->cxGrid22->currentValue("gl_djh").toString(), "CJ2502090001");
  w.tab2->btn_ChaKan2Click();
  // The viewer holds a reference to the local counter, so it is taken out before that variable
  // goes away.
  SetReportViewer({});
  EXPECT_EQ(shown, 0);
}

TEST_F(SpxsPartnerWindow, PickerNarrowsToOneSupplierAndAllBringsThemBack) {
  TF_Spxstj w;
  enterFeb(w, w.tab2);
  TSpxsPartnerPicker* p = w.tab2->picker();
  // Setting the text sends no key event, so the key handler that filters the picker is called by
  // hand on the next line.
  w.tab2->tpartner->setText("恒通");
  w.tab2->partnerKeyUp();
  ASSERT_EQ(w.shownPicker(), p);
  EXPECT_EQ(p->grid->shownRows().size(), 1u);
  EXPECT_EQ(p->currentSn(), "S1");
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_supplier_picker.png"));
  // Picking does four things at once, checked below: it hides the picker, puts the name into the
  // box, keeps the serial in the session and searches again.
  p->pick();
  EXPECT_EQ(w.shownPicker(), nullptr);
  EXPECT_EQ(w.tab2->tpartner->text(), "恒通五金");
  EXPECT_EQ(Session().PickSupplierSn, "S1");
  EXPECT_EQ(SpxsColumnValues(w.tab2->cxGrid21, "ghs_sn"), QStringList{"S1"});
  // Esc first closes the picker, then the window.
  w.tab2->searchClick();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The event is delivered directly and handled before the call returns, so the state can be
  // checked at once without running the event loop.
  QCoreApplication::sendEvent(&w, &esc);
  EXPECT_EQ(w.shownPicker(), nullptr);
  EXPECT_TRUE(w.isVisible());
  // "查询全部供货商".
  w.tab2->searchClick();
  // Opened by the button, the picker shows its whole list, although the box still holds the name
  // picked before; only typing filters.
  EXPECT_EQ(p->grid->shownRows().size(), size_t(p->grid->rowCount()));
  p->chkAll->click();
  EXPECT_EQ(w.shownPicker(), nullptr);
  EXPECT_EQ(w.tab2->tpartner->text(), "全部供货商");
  EXPECT_TRUE(Session().PickSupplierSn.isEmpty());
  EXPECT_EQ(w.tab2->cxGrid21->rowCount(), 4);
  // A fresh event is used because the first one carries the accepted state left by its handling.
  QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &esc2);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(SpxsPartnerWindow, ZoneAndTypeHoldUntilATabIsEntered) {
  TF_Spxstj w;
  enterFeb(w, w.tab2);
  {
    // Left with "退出(Esc)": the boxes as shown apply all the same.
    ScopedModalRunner run([](QDialog* d) {
      auto* dlg = dynamic_cast<TF_Spxstj_Ghs*>(d);
      EXPECT_NE(dlg, nullptr);
      if (!dlg) return int(QDialog::Rejected);
      dlg->FormActivate();
      EXPECT_EQ(dlg->windowTitle(), "高级查询");
      EXPECT_EQ(dlg->comDq->currentText(), "所有地区");
      EXPECT_EQ(dlg->comLx->currentText(), "所有类型");
      dlg->comDq->setCurrentText("地市区域");
      return int(QDialog::Rejected);
    });
    w.tab2->gjcxClick();
  }
  EXPECT_EQ(SpxsColumnValues(w.tab2->cxGrid21, "ghs_sn"), QStringList{"S1"});
  w.tab2->period->setRange(QDate(2025, 2, 7), QDate(2025, 2, 7));
  w.tab2->search();  // still the zone
  // Suppliers without figures are listed too, so a lost zone would show here as four rows instead
  // of one.
  EXPECT_EQ(SpxsColumnValues(w.tab2->cxGrid21, "ghs_sn"), QStringList{"S1"});
  EXPECT_NEAR(w.tab2->cxGrid21->summaryValue("jhsl").toDouble(), -5, 1e-9);

  // Entering the customer tab clears the zone; its type is the customer type's key.
  enterFeb(w, w.tab3);
  EXPECT_TRUE(w.partnerConds.zone.isEmpty());
  EXPECT_EQ(SpxsColumnValues(w.tab3->cxGrid31, "ghs_sn"), (QStringList{"K1", "K2"}));
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* dlg = dynamic_cast<TF_Spxstj_Kh*>(d);
      EXPECT_NE(dlg, nullptr);
      if (!dlg) return int(QDialog::Rejected);
      dlg->FormActivate();
      // The box shows the type's name, but the condition must carry its key 1002; filtering
      // customers by the name finds nobody.
      dlg->comLx->setCurrentText("二级");
      return int(QDialog::Accepted);
    });
    w.tab3->gjcxClick();
  }
  EXPECT_EQ(w.partnerConds.type, "1002");
  EXPECT_EQ(SpxsColumnValues(w.tab3->cxGrid31, "ghs_sn"), QStringList{"K2"});
  w.tab3->setView(true);  // the class view obeys it too
  // K2 appears once for each of his three goods classes.
  EXPECT_EQ(SpxsColumnValues(w.tab3->cxGrid41, "ghs_sn"), (QStringList{"K2", "K2", "K2"}));
}

TEST_F(SpxsPartnerWindow, CustomerTabShowsLinesGoodsChartAndClasses) {
  TF_Spxstj w;
  enterFeb(w, w.tab3);
  TSpxsCustomerTab* t = w.tab3;
  EXPECT_TRUE(t->rDjb3->isChecked());
  EXPECT_TRUE(t->rMxb->isChecked());
  EXPECT_EQ(t->cxGrid31->footerText("khname"), "客户数：2");
  // 85.4 for K1 plus 65.2 for K2.
  EXPECT_NEAR(t->cxGrid31->summaryValue("xsje").toDouble(), 150.6, 1e-9);
  // After a search the first customer is current, so the lower panel is filled without a click.
  EXPECT_EQ(t->khxssp->text(), "华联超市");
  EXPECT_EQ(t->cxGrid32->rowCount(), 4);
  EXPECT_NEAR(t->cxGrid32->summaryValue("gl_zje").toDouble(), 85.4, 1e-9);
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_customers.png"));

  t->cxGrid31->setCurrentRow(1);
  EXPECT_EQ(t->khxssp->text(), "明珠饭店");
  t->rHzb->click();
  EXPECT_EQ(SpxsColumnValues(t->cxGrid33, "g_sn"), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(t->cxGrid33->footerText("g_sn"), "品种合计：3");
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_customer_goods.png"));

  t->rTjt->click();
  EXPECT_EQ(t->DBChart61->labels(), (QStringList{"不锈钢螺丝 M4×20", "平垫片 8mm", "压缩饼干"}));
  // Goods A, B and C in the order of the labels. They add up to K2's row: -10 + 30 + 45.2 = 65.2.
  EXPECT_EQ(t->DBChart61->values(), (QList<double>{-10, 30, 45.2}));
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_customer_chart.png"));
  t->comNr->setCurrentText("销售毛利");
  // Choosing another content redraws the chart at once. The profits add up to 27 and the
  // quantities below to 6, again K2's row.
  EXPECT_EQ(t->DBChart61->values(), (QList<double>{-4, 15, 16}));
  t->comNr->setCurrentText("销售数量");
  EXPECT_EQ(t->DBChart61->values(), (QList<double>{-1, 3, 4}));

  t->rHzb3->click();
  // Three classes for each of the two customers.
  EXPECT_EQ(t->cxGrid41->rowCount(), 6);
  EXPECT_EQ(t->cxGrid41->footerText("khname"), "记录数：6");
  ASSERT_TRUE(w.grab().save(screens() + "/spxstj_customer_classes.png"));
  // Entering the tab again starts from the customer view and its lines.
  w.cxPage->setCurrentIndex(0);
  w.cxPage->setCurrentWidget(t);
  EXPECT_TRUE(t->rMxb->isChecked());
}

TEST_F(SpxsPartnerWindow, RightsHideFiguresAndEmptyTheChart) {
  // Set before the window exists, so columns and buttons see the restricted rights from the start.
  Session().CanSeeSalePrice = false;
  TF_Spxstj w;
  enterFeb(w, w.tab3);
  TSpxsCustomerTab* t = w.tab3;
  // Profit and margin go with the sale amounts, since either of them together with the visible
  // cost would reveal the sale price.
  for (const char* f : {"xsje", "je", "xslr", "lrl"}) EXPECT_FALSE(t->cxGrid31->columnByField(f)->visible()) << f;
  EXPECT_TRUE(t->cxGrid31->columnByField("zcb")->visible());
  EXPECT_FALSE(t->btnPrin->isEnabled());
  t->rTjt->click();
  EXPECT_TRUE(t->DBChart61->labels().isEmpty());  // amounts without the right
  t->comNr->setCurrentText("销售数量");
  EXPECT_EQ(t->DBChart61->labels().size(), 3);
  w.cxPage->setCurrentWidget(w.tab2);
  EXPECT_FALSE(w.tab2->cxGrid21->columnByField("xsje")->visible());
  EXPECT_TRUE(w.tab2->cxGrid21->columnByField("jhje")->visible());
  EXPECT_FALSE(w.tab2->btnPrin->isEnabled());
}

TEST_F(SpxsPartnerWindow, PrintsTheSupplierCustomerAndClassLists) {
  Session().CompanyName = "测试商店";
  TF_Spxstj w;
  for (const char* n : {"spxstjghs", "spxstjkh", "spxstjsplb"}) {
    QDir().mkpath(db.dir().file("report"));
    // Printing reads its templates from the report folder of the test database, so the built ones
    // are copied there first.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + n + ".qrt",
                            db.dir().file(QString("report/") + n + ".qrt")));
  }
  struct Case {
    const char* dataset;
    std::function<void()> print;
    QStringList texts;
  };
  // The order matters: the class list only switches the view and relies on the customer case
  // before it having entered the tab and set February.
  const Case cases[] = {
      {"spxstjghs",
       [&] {
         enterFeb(w, w.tab2);
         w.tab2->btn_Prin2Click();
       },
       {"测试商店", "供货商商品销售统计表", "2025-02-01至2025-02-28", "恒通五金", "停用供货商", "15.56", "255.00"}},
      {"spxstjkh",
       [&] {
         enterFeb(w, w.tab3);
         w.tab3->btn_Prin3Click();
       },
       {"客户销售统计表", "华联超市", "明珠饭店", "85.40", "150.60"}},
      {"spxstjsplb",
       [&] {
         w.tab3->setView(true);
         w.tab3->btn_Prin3Click();
       },
       {"客户商品类别销售统计表", "螺丝类", "食品", "150.60"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset);
    const QString pdf = db.dir().file(QString::fromLatin1(c.dataset) + ".pdf");
    int shown = 0;
    SetReportViewer([&](TReport& r) {
      ++shown;
      EXPECT_EQ(r.variable("date1"), "2025-02-01");
      // The export happens inside the viewer call, while the report is at hand; afterwards only
      // the file is left to read.
      r.exportPdf(pdf);
    });
    c.print();
    SetReportViewer({});
    // Stops here when nothing was printed, as there would be no PDF to read.
    ASSERT_EQ(shown, 1);
    const QString text = SpxsPartnerPdfText(pdf);
    for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
  }
}

}  // namespace
