// The business analysis window offscreen: the panel for all warehouses and one, its print with
// and without the cost right, the daily and monthly tabs with chart and prints, the stock
// statistics dialog, and the seven links with their rights.
#include "yyfxfixture.h"

#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "shell/commands.h"
#include "platform/chart.h"
#include "statistics/yyfx.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Returns a PDF's text with all whitespace removed, so column gaps and line wraps can't split a
// searched string. Expected strings must therefore be written without spaces. The final "-" makes
// pdftotext write to standard output.
QString YyfxPdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // waitForFinished also returns false when the program could not be started. The marker then
  // shows up in the failure message in place of the report's text.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// Adds to the seeded month what the window needs for printing, the report templates, and helpers
// that run a print and read it back as text.
class YyfxForm : public YyfxFixture {
protected:
  void SetUp() override {
    YyfxFixture::SetUp();
    // The templates are copied from beside the test program into the report folder of the test
    // database's directory; QFile::copy doesn't create folders, so the folder is made first.
    QDir().mkpath(db.dir().file("report"));
    for (const char* t : {"yyfx", "yyfxrb", "yyfxyb"})
      QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + t + ".qrt",
                  db.dir().file(QStringLiteral("report/") + t + ".qrt"));
  }
  // Screenshots go to a folder beside the program's own directory, so they outlast the test's
  // data. mkpath also succeeds when the folder exists.
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // Runs an action that prints and returns the text of the report, or an empty string if no report
  // reached the viewer. The viewer hook exports to a PDF; if the action printed several reports,
  // they would share one path. The number of reports goes to shown when it is given.
  QString printed(const std::function<void()>& action, int* shown = nullptr) {
    const QString pdf = db.dir().file("yyfx.pdf");
    // A file left by an earlier print in the same test must not be read as this one's result.
    QFile::remove(pdf);
    int n = 0;
    SetReportViewer([&](TReport& r) {
      ++n;
      r.exportPdf(pdf);
    });
    action();
    // The hook refers to the locals n and pdf, so it has to be removed before this function
    // returns.
    SetReportViewer({});
    if (shown) *shown = n;
    return n ? YyfxPdfText(pdf) : QString();
  }
  // Shows the window, sets the period to March 2025 and computes the panel. The period is set
  // after the show events have run, so that set-up done on showing can't overwrite it.
  static void march(TF_Yyfx& w) {
    w.show();
    QCoreApplication::processEvents();
    w.period1->setRange(kYyfxFrom, kYyfxTo);
    w.btnTjClick();
  }
  // Reads a label by its key; the map holds the date and weekday labels as well as the amounts.
  static QString label(TF_Yyfx& w, const char* name) { return w.figures.value(QLatin1String(name))->text(); }
};

}  // namespace

TEST_F(YyfxForm, PanelForAllWarehousesAndOneRendersAndPrints) {
  TF_Yyfx w;
  march(w);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("营业分析"));
  // The window has to fit a screen of 1366 by 768.
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768);
  EXPECT_EQ(label(w, "date1"), QStringLiteral("2025-03-01"));
  EXPECT_EQ(label(w, "week"), WeekdayName());
  EXPECT_EQ(label(w, "cgsl"), QStringLiteral("28"));
  EXPECT_EQ(label(w, "xsmll"), QStringLiteral("42.22%"));
  EXPECT_EQ(label(w, "kczj"), QStringLiteral("60元"));
  w.grab().save(screens() + "/yyfx_panel.png");
  // The warehouse is found by the name that the fixture gives to 100002.
  w.comCk->setCurrentIndex(w.comCk->findText(QStringLiteral("二号仓")));  // recomputes
  // The only transfer leaves from 100001, so the second warehouse counts none.
  EXPECT_EQ(label(w, "djzs"), QStringLiteral("0"));
  EXPECT_EQ(label(w, "xsthje"), QStringLiteral("20元"));
  // Back to the entry for all warehouses, which the print below relies on for its 240元 and 42.22%.
  w.comCk->setCurrentIndex(0);

  Session().CompanyName = QStringLiteral("测试商店");
  QString text = printed([&] { w.printPanel(); });
  for (const char* t : {"营业(综合)分析", "测试商店", "操作员：admin", "2025-03-01", "240元", "42.22%", "100.00元"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

  // Without the cost right the cost figures are blank on the panel and in the print.
  Session().CanSeeCostPrice = false;
  // The labels keep the texts of the last computation, so a changed right shows only after
  // computing again.
  w.btnTjClick();
  EXPECT_EQ(label(w, "cgje"), QString());
  EXPECT_EQ(label(w, "xscb"), QString());
  EXPECT_EQ(label(w, "xsje"), QStringLiteral("65元"));
  text = printed([&] { w.printPanel(); });
  EXPECT_FALSE(text.contains(QStringLiteral("240元"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("42.22%"))) << text.toStdString();
  // The sales amount must remain; this also proves that a report was produced and read, which the
  // two absence checks above can't show.
  EXPECT_TRUE(text.contains(QStringLiteral("65元"))) << text.toStdString();
}

// Goes through both table tabs in one window: search, chart and print for the days, then search,
// print and the stock statistics dialog for the months. Later steps build on the period and rows
// set by earlier ones.
TEST_F(YyfxForm, DailyAndMonthlyTabsWithChartPrintsAndStockStatistics) {
  TF_Yyfx w;
  march(w);
  w.cxPage->setCurrentWidget(w.tab2);
  EXPECT_EQ(w.tab2->period->to(), QDate::currentDate());
  // The tab has its own period, apart from the panel's, and starts with today as its end.
  w.tab2->period->setRange(kYyfxFrom, kYyfxTo);
  w.searchDays();
  ASSERT_EQ(w.tab2->grid->rowCount(), 6);
  EXPECT_EQ(w.tab2->grid->footerText("gl_kdrq"), QStringLiteral("记录数：6"));
  w.rTb2->click();
  EXPECT_EQ(w.DBChart_Tjh->labels().size(), 6);
  // Point 3 is 12 March, a day of returns only, so the chart has to carry a negative value.
  EXPECT_NEAR(w.DBChart_Tjh->values().value(3), -20, 1e-9);
  w.grab().save(screens() + "/yyfx_days_chart.png");
  QString text = printed([&] { w.tab2->printClick(); });
  for (const char* t : {"营业(每日)分析", "2025-03-12", "2025-03-01至2025-03-31"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

  w.cxPage->setCurrentWidget(w.tab3);
  EXPECT_EQ(w.yue2->value(), 12);
  EXPECT_EQ(w.views3->currentIndex(), 0);
  w.nian1->setValue(2025);
  w.nian2->setValue(2025);
  w.yue1->setValue(1);
  w.yue2->setValue(3);
  w.searchMonths();
  // January was asked for too but has no stock row yet, which leaves February and March.
  ASSERT_EQ(w.tab3->grid->rowCount(), 2);
  w.grab().save(screens() + "/yyfx_months.png");
  text = printed([&] { w.tab3->btnPrint->click(); });
  for (const char* t : {"营业(每月)分析", "2025年01月至2025年03月", "2025-02"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

  // "库存统计": the inventory dialog gets the months and rebuilds; the table is read again.
  int ran = 0;
  RegisterForm(QStringLiteral("TF_Kccb_Tj"), [](QWidget* o) -> QDialog* {
    auto* d = new QDialog(o);
    (new QLabel(d))->setObjectName(QStringLiteral("lrq1"));
    (new QLabel(d))->setObjectName(QStringLiteral("lrq2"));
    return d;
  });
  {
    // The runner is called instead of a modal loop, so these checks run while the dialog counts as
    // open.
    ScopedModalRunner runner([&](QDialog* d) {
      ++ran;
      EXPECT_EQ(Session().EditMode, QStringLiteral("yyfx"));
      EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lrq1"))->text(), QStringLiteral("2025-01"));
      EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lrq2"))->text(), QStringLiteral("2025-03"));
      // Plays the part of the rebuild by adding January's stock row; the third grid row checked
      // below can appear only if the table is read again afterwards.
      ExecSql("insert into tzb_kcjs (js_rq, js_sl, js_zje, ck_sn) values ('2025-01',1,1,'100001')");
      return 1;
    });
    w.btnKctj->click();
  }
  // The registration is global and would otherwise stay in place for later tests.
  UnregisterForm(QStringLiteral("TF_Kccb_Tj"));
  // The checks inside the runner count only if it ran, and it must run just once.
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(Session().EditMode.isEmpty());
  EXPECT_EQ(w.tab3->grid->rowCount(), 3);

  // Without the cost right: no cost columns and no print.
  Session().CanSeeCostPrice = false;
  // The tabs take up the changed right when the window is shown, hence the hide and show.
  w.hide();
  w.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.tab2->btnPrint->isEnabled());
  EXPECT_FALSE(w.tab3->grid->columnByField("zje")->visible());
}

// Opens the seven links in turn with a restricted role: four reach their window and three end in a
// message, two refusals and one for a form that isn't registered.
TEST_F(YyfxForm, LinksRefuseWithoutTheirRightsAndOpenTheRegisteredWindow) {
  // A role without tjgl 2 (purchase statistics) and without any transfer right.
  QString all(40, u'1');
  QString tjgl = all, kcgl = all, scjg = all;
  tjgl[1] = u'0';
  // Rights are numbered from 1 and the string is indexed from 0, hence n - 1.
  for (int n : {1, 8, 12}) kcgl[n - 1] = u'0';
  scjg[2] = u'0';
  ExecSql("insert into tzb_role (r_sn, r_name, cggl, xsgl, scjg, scjh, kcgl, wlzk, tjgl, rcgl, qtcz) "
          "values ('100050','店员',?,?,?,?,?,?,?,?,?)",
          {all, all, scjg, all, kcgl, all, tjgl, all, all});
  Session().CurRoleSn = QStringLiteral("100050");
  QStringList opened;
  QString callerSeen, captionSeen;
  for (const TYyfxLink& l : YyfxLinks()) {
    const QString form = QLatin1String(l.form);
    // Each link's form gets an empty dialog named after it, so the runner can tell which one was
    // opened. The name is captured by value because the factory outlives the loop pass.
    RegisterForm(form, [form](QWidget* o) -> QDialog* {
      auto* d = new QDialog(o);
      d->setObjectName(form);
      return d;
    });
  }
  UnregisterForm(QStringLiteral("TF_Cwbb"));  // not in this build
  TF_Yyfx w;
  march(w);
  DialogScript script;
  {
    ScopedModalRunner runner([&](QDialog* d) {
      // PickerCaller is set only while the dialog is open, so it has to be read here; it is
      // checked to be empty afterwards.
      if (d->objectName() == QStringLiteral("TF_Bsby")) callerSeen = Session().PickerCaller;
      if (d->objectName() == QStringLiteral("TF_Kccx")) captionSeen = d->windowTitle();
      opened << d->objectName();
      return 0;
    });
    for (int i = 0; i < 7; ++i) w.openLink(i);
  }
  EXPECT_EQ(opened, (QStringList{"TF_Spxstj", "TF_Bsby", "TF_Kccx", "TF_Spxsph"}));
  EXPECT_EQ(callerSeen, QStringLiteral("yyfx"));
  EXPECT_TRUE(Session().PickerCaller.isEmpty());
  EXPECT_EQ(captionSeen, QStringLiteral("库存商品变动查询"));
  const QStringList texts = script.texts();
  EXPECT_EQ(texts, (QStringList{RefusalText(QStringLiteral("商品采购统计！")), RefusalText(QStringLiteral("库存调拨！")),
                                NotInBuildText()}));
  for (const TYyfxLink& l : YyfxLinks()) UnregisterForm(QLatin1String(l.form));
  // The session is shared, so the administrator's role is put back.
  Session().CurRoleSn = QStringLiteral("100001");
}
