// The windows of the stock reports, the cost statistics and the stock alarms, offscreen: what
// they list, what the operator's rights show, the dialogs they open, their prints, and a
// rendering of each.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "inventory/monthstocklogic.h"
#include "inventory/stockalarmforms.h"
#include "inventory/stockcostforms.h"
#include "inventory/stockreportforms.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "platform/chart.h"
#include "platform/datagrid.h"
#include "platform/excelread.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Drives the stock-in, stock-out, cost and alarm windows offscreen by calling their handlers and
// reading their grids, labels and charts. The window tests write ledger or stock rows first and
// then show the window, whose first query runs with it. Prints go through printed(), which puts
// its own viewer in place, and modal dialogs are answered by a ScopedModalRunner. Rights and picks
// travel through the shared Session(), so a test that changes rights there calls FormActivate to
// make an open window follow.
const QString kWhA = QStringLiteral("100001");
const QString kWhB = QStringLiteral("100002");

QString screens() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

// The offscreen screen is narrower than a shop's 1366 × 768 one: the window is shown at the
// size it takes there.
void saveShot(QWidget& w, const QString& name, QSize size = {1280, 700}) {
  // A widget's minimum size wins over resize(), so the checks after the grab catch a layout that
  // needs more room than the screen has. The events are processed first so that the layout has
  // settled before the picture is taken.
  w.resize(size);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.grab().save(screens() + "/" + name + ".png"));
  EXPECT_LE(w.width(), 1366);
  EXPECT_LE(w.height(), 768);
}

// The template from the source tree into the test's program folder.
void copyTemplate(const QString& name) {
  // QFile::copy does not overwrite, so an earlier copy has to go first. ASSERT_TRUE leaves just
  // this helper: the calling test goes on after a failed copy.
  QDir().mkpath(ProgramPath("report"));
  QFile::remove(ProgramPath("report/" + name + ".qrt"));
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/" + name +
                                                                                              ".qrt"),
                          ProgramPath("report/" + name + ".qrt")));
}

// Prints through the window's handler, keeps the prepared report's rows and renders page 1.
int printed(const std::function<void()>& print, const QString& png, QHash<QString, QString>* vars = nullptr) {
  // The result tells whether the viewer ran, not how many rows were printed: -1 when print() never
  // reached it, 1 when it ran to its end.
  int rows = -1;
  SetReportViewer([&](TReport& r) {
    rows = 0;
    for (const QString& n : r.variableNames())
      if (vars) vars->insert(n.toLower(), r.variable(n));
    EXPECT_GE(r.pageCount(), 1);
    EXPECT_TRUE(r.warnings().isEmpty());
    r.exportPng(screens() + "/" + png + ".png");
    rows = 1;
  });
  print();
  // The viewer holds references to rows and vars, so it must be taken out before this function
  // returns.
  SetReportViewer({});
  return rows;
}

// Writes one ledger row with derived fields. The document number is the flag in capitals plus the
// day, so cj rows of one day share a number. A partner code starting with S gets the supplier's
// name and everything else, the empty code included, the customer's; S2 therefore carries S1's
// name in the ledger. The balance gl_kc is the row's own quantity and not a running sum, which the
// cost test's numbers build on. The price is 0 for a zero quantity to avoid the division.
void ledger(const char* flag, const QString& date, const char* goods, const QString& wh, const char* partner,
            double qty, double amount, double cost = 0) {
  posting::InsertRow("tzb_goodslist", {{"gl_flag", flag},
                                       {"gl_djh", QStringLiteral("%1%2").arg(QString::fromLatin1(flag).toUpper(), date.left(10))},
                                       {"gl_kdrq", date},
                                       {"g_sn", goods},
                                       {"g_name", QStringLiteral("x")},
                                       {"dw_name", QStringLiteral("个")},
                                       {"ck_sn", wh},
                                       {"ck_name", wh == kWhA ? QStringLiteral("主仓库") : QStringLiteral("配料仓库")},
                                       {"ghs_sn", partner},
                                       {"ghs_name", partner[0] == 'S' ? QStringLiteral("华东五金供应") : QStringLiteral("城南建材店")},
                                       {"gl_sl", qty},
                                       {"gl_dj", qty != 0 ? amount / qty : 0},
                                       {"gl_zje", amount},
                                       {"gl_je", amount},
                                       {"gl_taxje", 0},
                                       {"gl_zcb", cost},
                                       {"gl_lr", amount - cost},
                                       {"gl_dzl", 1},
                                       {"gl_kc", qty},
                                       {"gl_kczje", amount}});
}

class StockReportFormTest : public ::testing::Test {
protected:
  PostingDb db;
  QString today = QDate::currentDate().toString("yyyy-MM-dd");
  void SetUp() override {
    TSessionState& s = Session();
    s.CurRoleSn = QStringLiteral("100001");
    s.CurOperatorSn = QStringLiteral("100001");
    s.CanSeeCostPrice = s.CanSeeSalePrice = true;
    s.CompanyName = QStringLiteral("示例商贸有限公司");
    db.addGoods("G1", "不锈钢螺丝 M6");
    db.addGoods("G2", "平垫片 8mm");
    db.addSupplier("S1", "华东五金供应");
    db.addSupplier("S2", "北方紧固件");
    db.addCustomer("K1", "城南建材店");
  }
};

}  // namespace

TEST_F(StockReportFormTest, StockInWindowListsPicksAndKeepsItsLinesWhileTheMailRoutineRuns) {
  ledger("cj", today + " 09:10:00", "G1", kWhA, "S1", 20, 160);
  ledger("cj", today + " 15:45:00", "G1", kWhA, "S1", 10, 80);
  ledger("ct", today, "G2", kWhB, "S1", -3, -6);
  ledger("xs", today, "G1", kWhA, "K1", 2, 30);
  const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
  ledger("cj", yesterday + " 23:59:30", "G2", kWhA, "S2", 50, 100);

  TF_Rkrbyb f;
  f.show();
  EXPECT_EQ(f.windowTitle(), "入库日报月报");
  // Just a lower bound: whether yesterday's receipt is listed too depends on the range the window
  // opens with.
  ASSERT_GE(f.cxGrid1View->rowCount(), 3);
  EXPECT_EQ(f.cxGrid1View->footerText("ghs_name"), QStringLiteral("记录数：%1").arg(f.cxGrid1View->rowCount()));
  EXPECT_EQ(f.LGhsName->text(), "华东五金供应");
  EXPECT_GE(f.cxGrid3View->rowCount(), 1);
  // Tax columns only with the tax switch; the discount column only with discounts.
  EXPECT_FALSE(f.cxGrid1View->columnByField("taxje")->visible());
  EXPECT_FALSE(f.cxGrid3View->columnByField("gl_dzl")->visible());
  EXPECT_TRUE(f.cxGrid1View->columnByField("zje")->visible());
  saveShot(f, "rkrbyb");

  // Typing a name drops any pick: no lines until a partner is picked from the panel.
  f.tGhsName->setText("北方");
  // setText does not emit textEdited, which Qt keeps for edits by the user, so the test emits it
  // to imitate typing.
  Q_EMIT f.tGhsName->textEdited("北方");
  EXPECT_TRUE(f.partnerPanel->isVisible());
  f.btnSearch1Click();
  EXPECT_EQ(f.cxGrid1View->rowCount(), 0);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 0);
  f.showPartnerPanel(f.tGhsName, true);
  saveShot(f, "rkrbyb_partner");
  f.pickPartner();
  EXPECT_EQ(Session().PickSupplierSn, "S2");
  EXPECT_EQ(f.tGhsName->text(), "北方紧固件");
  EXPECT_FALSE(f.partnerPanel->isVisible());
  // No row count is asserted here because S2's single receipt is dated yesterday and may lie
  // outside the window's range.
  for (int r = 0; r < f.cxGrid1View->rowCount(); ++r) EXPECT_EQ(f.cxGrid1View->value(r, "ghs_sn").toString(), "S2");

  f.tGhsName->clear();
  f.btnSearch1Click();
  const int shown = f.cxGrid1View->rowCount();
  ASSERT_GT(shown, 0);
  // The mail's attachment reads on its own: the open window keeps its lines.
  const QString path = db.dir().file("mail.xlsx");
  // The workbook covers the day before the given date, so it holds the one late receipt. The
  // unchanged grid and qDaily show that the routine does not go through the window's query.
  EXPECT_EQ(WriteStockInDailyWorkbook(path, QDate::currentDate()), 1);
  EXPECT_EQ(f.cxGrid1View->rowCount(), shown);
  EXPECT_EQ(f.qDaily.recordCount(), shown);
  const ExcelSheet sheet = ReadExcelSheet(path, ExcelSheetNames(path).value(0));
  ASSERT_EQ(sheet.rows.size(), 1u);
  EXPECT_EQ(sheet.rows[0].value(1), yesterday + " 23:59:30");

  // Monthly tab: choosing it runs its query; the print carries the months in words.
  f.cxPage->setCurrentIndex(1);
  ASSERT_GT(f.cxGrid2View->rowCount(), 0);
  EXPECT_GT(f.cxGrid4View->rowCount(), 0);
  copyTemplate("rkybb");
  QHash<QString, QString> vars;
  EXPECT_EQ(printed([&] { f.btn_Prin1Click(); }, "rkybb_print", &vars), 1);
  EXPECT_EQ(vars.value("date1"), QStringLiteral("%1年 %2月").arg(QDate::currentDate().year()).arg(
                                     QDate::currentDate().month(), 2, 10, QLatin1Char('0')));
  EXPECT_EQ(vars.value("comname"), "示例商贸有限公司");
  saveShot(f, "rkrbyb_month");
}

TEST_F(StockReportFormTest, StockOutWindowSumsTheDayAndFollowsThePriceRights) {
  // The two sales of K1 fold into one line: 3 + 2 = 5 pieces, and profit (45 - 24) + (30 - 16) =
  // 35. The return of G2 makes the second line.
  ledger("xs", today + " 09:00:00", "G1", kWhA, "K1", 3, 45, 24);
  ledger("xs", today + " 17:20:00", "G1", kWhA, "K1", 2, 30, 16);
  ledger("xt", today + " 18:00:00", "G2", kWhA, "K1", -1, -4, -2);
  TF_Ckrbyb f;
  f.show();
  ASSERT_EQ(f.cxGrid1View->rowCount(), 2);
  const int g1 = f.cxGrid1View->value(0, "g_sn").toString() == "G1" ? 0 : 1;
  EXPECT_DOUBLE_EQ(f.cxGrid1View->value(g1, "sl").toDouble(), 5);
  EXPECT_DOUBLE_EQ(f.cxGrid1View->value(g1, "lr").toDouble(), 35);
  f.cxGrid1View->setCurrentRow(g1);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 2);  // both sales of the day
  EXPECT_EQ(f.LGhsName->text(), "城南建材店");
  copyTemplate("ckrbb");
  EXPECT_EQ(printed([&] { f.btn_PrinClick(); }, "ckrbb_print"), 1);
  saveShot(f, "ckrbyb");

  // Without the selling-price right: no amounts and no print; cost columns follow the cost right.
  Session().CanSeeSalePrice = false;
  // The window takes up changed rights when it is activated, so the handler is called by hand
  // after the session field changes.
  f.FormActivate();
  EXPECT_FALSE(f.cxGrid1View->columnByField("zje")->visible());
  EXPECT_FALSE(f.cxGrid3View->columnByField("gl_dj")->visible());
  EXPECT_TRUE(f.cxGrid1View->columnByField("zcb")->visible());
  EXPECT_FALSE(f.btn_Prin->isEnabled());

  // Picking from an empty customer list means every customer.
  Session().PickedCustomerSn = "K9";
  // The session still holds a pick from before; picking with no row shown has to empty both it and
  // the name field, after which both lines are back.
  f.tGhsName->setText("没有这个客户");
  f.showPartnerPanel(f.tGhsName, true);
  ASSERT_TRUE(f.partnerPanel->grid->shownRows().empty());
  f.pickPartner();
  EXPECT_EQ(Session().PickedCustomerSn, "");
  EXPECT_EQ(f.tGhsName->text(), "");
  EXPECT_EQ(f.cxGrid1View->rowCount(), 2);
}

TEST_F(StockReportFormTest, CostStatisticsTableChartRightsAndRebuild) {
  const QDate now = QDate::currentDate();
  const QString jan = QStringLiteral("%1-01").arg(now.year());
  const QString feb = QStringLiteral("%1-02").arg(now.year());
  // As ledger() stores each row's quantity as its balance, the last row per goods and warehouse
  // decides: January has 100 + 40 in the first warehouse, February adds 2 from the second, where
  // the sale's balance replaces the receipt's 5.
  ledger("qc", jan + "-02", "G1", kWhA, "", 100, 800);
  ledger("cj", jan + "-10", "G2", kWhA, "S1", 40, 80);
  ledger("cj", feb + "-03", "G1", kWhB, "S1", 5, 40);
  ledger("xs", feb + "-20", "G1", kWhB, "K1", 2, 30, 16);
  TF_Kccb f;
  f.show();
  EXPECT_EQ(f.comCk->currentText(), "所有仓库");
  EXPECT_EQ(f.cxGrid1View->rowCount(), 0);  // no month rows yet

  {
    // Answers the rebuild dialog while btn_CxjsClick is waiting for it; a dialog of another type
    // is closed with 0. The block ends the runner and the script before the later steps.
    ScopedModalRunner run([&](QDialog* d) {
      auto* tj = dynamic_cast<TF_Kccb_Tj*>(d);
      if (!tj) return 0;
      EXPECT_EQ(Session().EditMode, "kccb");
      EXPECT_EQ(tj->lrq1->text(), jan.left(7));
      tj->btnSaveClick();
      EXPECT_EQ(tj->progress->value(), 100);
      return int(tj->result());
    });
    DialogScript d;
    f.nian1->setValue(now.year());
    f.yue1->setValue(1);
    f.yue2->setValue(2);
    f.btn_CxjsClick();
    EXPECT_EQ(d.lastText(), "统计完成！");
  }
  EXPECT_EQ(Session().EditMode, "");
  ASSERT_EQ(f.cxGrid1View->rowCount(), 2);  // the table read again
  EXPECT_EQ(f.cxGrid1View->value(0, "js_rq").toString(), feb.left(7));
  EXPECT_DOUBLE_EQ(f.cxGrid1View->value(0, "sl").toDouble(), 142);  // 140 in A, 2 left in B
  EXPECT_DOUBLE_EQ(f.cxGrid1View->value(0, "xslr").toDouble(), 14);
  EXPECT_DOUBLE_EQ(f.cxGrid1View->value(0, "cgsl").toDouble(), 5);
  EXPECT_EQ(f.cxGrid1View->footerText("js_rq"), "记录数：2");
  copyTemplate("kccb");
  EXPECT_EQ(printed([&] { f.btnPrin1Click(); }, "kccb_print"), 1);
  saveShot(f, "kccb_table", {1150, 640});

  f.cxPage->setCurrentIndex(1);
  // The chart takes the months in the table's order, newest first, so index 1 is January with 800
  // + 80 = 880.
  EXPECT_EQ(f.DBChart_Kccbtj->labels(), (QStringList{feb.left(7), jan.left(7)}));
  EXPECT_DOUBLE_EQ(f.DBChart_Kccbtj->values().value(1), 880);
  saveShot(f, "kccb_chart", {1150, 640});
  f.cxPage->setCurrentIndex(0);

  // One warehouse; then an operator without the cost right.
  f.comCk->setCurrentKey(kWhB);
  f.btnSearch1Click();
  // The second warehouse has no ledger row before February, so the rebuild wrote no January row
  // for it.
  ASSERT_EQ(f.cxGrid1View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid1View->value(0, "ckname").toString(), "配料仓库");
  // The right is withdrawn in the role's row and not in the session fields; FormActivate has to
  // bring it to the grid.
  ExecSql("update tzb_role set qtcz='111111011111' where r_sn='100001'");
  f.FormActivate();
  for (const char* hidden : {"zje", "cgsl", "cgje", "cgje3", "xslr", "xscb"})
    EXPECT_FALSE(f.cxGrid1View->columnByField(hidden)->visible()) << hidden;
  EXPECT_TRUE(f.cxGrid1View->columnByField("xsje")->visible());
  EXPECT_FALSE(f.btnPrin1->isEnabled());
  // The handler is called directly, past the disabled button, and must stop before a report
  // reaches the viewer.
  EXPECT_EQ(printed([&] { f.btnPrin1Click(); }, "kccb_none"), -1);
}

TEST_F(StockReportFormTest, AlarmWindowListsShowsHistoryAndEditsTheLimitUnderAllWarehouses) {
  // G1 is below its limit in total, 3 against 10. G2 is above it in total, 50 against 20, but its
  // 8 in the first warehouse are below, so it alarms just when that warehouse is picked.
  ExecSql("update tzb_goods set g_kc=3, g_zdkc=10, g_sccs='宁波标准件厂', g_scjj=0.8 where g_sn='G1'");
  ExecSql("update tzb_goods set g_kc=50, g_zdkc=20 where g_sn='G2'");
  posting::InsertRow("tzb_kcsp", {{"g_sn", "G1"}, {"ck_sn", kWhA}, {"kc_sl", 3}});
  posting::InsertRow("tzb_kcsp", {{"g_sn", "G2"}, {"ck_sn", kWhA}, {"kc_sl", 8}});
  DocHead h;
  h.no = "JH260101";
  h.date = today;
  h.partner = "S1";
  db.saveReceipt(h, {{"G1", 2, 10, 12}});
  ExecSql("update tzb_jhd set j_status=1");

  TF_Kcbj f;
  f.show();
  ASSERT_EQ(f.cxGrid1View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid1View->footerText("g_sn"), "商品合计：");
  EXPECT_EQ(f.khmsg->text(), "不锈钢螺丝 M6");
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.cxGrid2View->value(0, "rksl").toDouble(), 2);  // as entered, not 24
  saveShot(f, "kcbj", {1000, 650});
  copyTemplate("kcbj");
  QHash<QString, QString> vars;
  EXPECT_EQ(printed([&] { f.btn_PrinClick(); }, "kcbj_print", &vars), 1);
  EXPECT_EQ(vars.value("ckname"), "所有仓库");

  // In one warehouse G2 alarms too; the limit editor does nothing there.
  int opened = 0;
  ScopedModalRunner run([&](QDialog* d) {
    auto* m = dynamic_cast<TF_Kcbj_Modi*>(d);
    if (!m) return 0;
    ++opened;
    EXPECT_EQ(m->gname->text(), "不锈钢螺丝 M6");
    EXPECT_EQ(m->gkc->text(), "3");
    // The entry starts at 1, not at the present limit of 10.
    EXPECT_EQ(m->tsl->text(), "1");
    m->tsl->setText("3");
    m->btnOKClick();
    return int(m->result());
  });
  f.comCk->setCurrentKey(kWhA);
  EXPECT_EQ(f.cxGrid1View->rowCount(), 2);
  f.btnModi1Click();
  EXPECT_EQ(opened, 0);
  f.comCk->setCurrentKey("-1");
  f.btnModi1Click();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(f.cxGrid1View->rowCount(), 0);  // at its new limit: no alarm
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  EXPECT_DOUBLE_EQ(Num("select g_zdkc from tzb_goods where g_sn='G1'"), 3);

  // An operator bound to warehouses has only his own and no "所有仓库": the editor stays shut.
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";
  s.CurRoleSn = "100002";
  s.CurOperatorSn = "100001";  // listed on both default warehouses
  f.FormActivate();
  EXPECT_EQ(f.comCk->count(), 2);
  EXPECT_EQ(f.comCk->findText("所有仓库"), -1);
  ASSERT_EQ(f.cxGrid1View->rowCount(), 1);  // G2 below its limit in the first warehouse
  f.btnModi1Click();
  EXPECT_EQ(opened, 1);
}

TEST_F(StockReportFormTest, RegisteredUnderTheirNames) {
  RegisterStockReportForms();
  for (const char* name : {"TF_Rkrbyb", "TF_Ckrbyb", "TF_Kccb", "TF_Kccb_Tj", "TF_Kcbj"}) {
    QDialog* d = CreateRegisteredForm(name, nullptr);
    ASSERT_NE(d, nullptr) << name;
    // Created without a parent, so the test owns the dialog and deletes it.
    delete d;
  }
}
