// The account ledger windows offscreen: documents with their lines, the refusal to collect
// from the freight summary, the statement's title and balance, the goods tab and the chart.
#include "base/datamodule.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "platform/chart.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "receivables/accountform.h"
#include "receivables/accountlogic.h"
#include "print/gridprint.h"
#include "receivables/settlelogic.h"
#include "receivables/receivables.h"
#include "receivables/regsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include "ledger/ledgercheck.h"

namespace {

// Works the account windows the way a user would, without showing them: a test fills in fields,
// calls the button handlers and reads grids, footers, charts and printed texts. Control runs
// through the global Session(), which holds the role, the function switches and the number of the
// picked partner; these are set before the window is activated or searched. The constructor posts
// documents dated today, which the windows list without a period being chosen. Dialogs and
// messages are caught by ScopedModalRunner and DialogScript, which have to exist before the
// command that raises them.
class AccountForms : public RegsDb {
protected:
  // Leaves C1 owing 100: the sale is 120 with 20 paid, and the return of 40 was paid back in full.
  // C2 owes 40 from 2020, outside the current documents, which shows whether a balance really
  // covers all customers: 140. The opening stock is dated 2020 so that it precedes the documents
  // of 2024 posted further down.
  AccountForms() {
    TSessionState& s = Session();
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.DocCollectionEnabled = QStringLiteral("1");
    s.CanSeeCostPrice = s.CanSeeSalePrice = true;
    db.addGoods(QStringLiteral("G1"), QStringLiteral("铁观音茶叶"));
    db.openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2020-01-01"), 100, 5);
    const QDate today = QDate::currentDate();
    day = today.toString(QStringLiteral("yyyy-MM-dd"));
    ApproveRegistration(RegKind("YS"), add("YS", "C2", "2020-01-05", 40));
    ApproveSalesDoc(db.saveSale(head("XS", "C1", 120, 20), {{"G1", 3, 40, 1, 5}}), "admin");
    ApproveSalesReturn(db.saveSalesReturn(head("XT", "C1", -40, -40), {{"G1", 1, 40, 1, 5}}), "admin");
    ApprovePurchaseReceipt(db.saveReceipt(head("CJ", "S1", 60, 0), {{"G1", 10, 6}}), "admin");
    RegisterReceivablesForms();
  }
  // The number is the kind, today's date and a fixed 10001: on 2026-03-10 a sale becomes
  // XS26031010001. There is thus one number for each kind and day, and a test that needs a second
  // document of a kind must set h.no itself.
  DocHead head(const char* kind, const char* partner, double due, double paid) {
    DocHead h;
    h.no = QString::fromLatin1(kind) + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10001");
    h.date = day;
    h.partner = QString::fromLatin1(partner);
    h.due = due;
    h.paid = paid;
    return h;
  }
  // Writes a picture into a screens folder next to the program's folder. The test checks that it
  // could be saved; the image is not compared with anything.
  static QString shot(QWidget& w, const char* name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png");
    EXPECT_TRUE(w.grab().save(path));
    return path;
  }
  QString day;
};

TEST_F(AccountForms, CustomerDocumentsLinesFreightAndStatement) {
  // Goes through the form registry, which the fixture's constructor has filled, so the registered
  // name is tested together with the window.
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm(QStringLiteral("TF_WlzwKh"), nullptr));
  ASSERT_TRUE(dlg);
  auto& f = *static_cast<TAccountForm*>(dlg.get());
  // The caller hands over the partner's name in DialogArgument and the number in PickedCustomerSn,
  // both before the activation. The activation uses up the argument; if it stayed set, the next
  // window opened could take it for its own.
  Session().DialogArgument = QStringLiteral("张三商行");
  Session().PickedCustomerSn = QStringLiteral("C1");
  f.FormActivate();
  EXPECT_TRUE(Session().DialogArgument.isEmpty());
  ASSERT_EQ(f.gridDj->rowCount(), 2);
  EXPECT_EQ(f.gridDj->value(1, QStringLiteral("fktype")).toString(), QStringLiteral("销售退货支出"));
  EXPECT_DOUBLE_EQ(f.gridDj->value(0, QStringLiteral("wfje")).toDouble(), 100);
  // Changing the current row is what loads the lines below and the info text, so the checks after
  // it speak of the return and not of the sale in row 0.
  f.gridDj->setCurrentRow(1);
  ASSERT_EQ(f.gridDjList->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.gridDjList->value(0, QStringLiteral("sl")).toDouble(), 1);
  EXPECT_TRUE(f.info->text().contains(QStringLiteral("入货仓库：")));
  f.resize(1366, 720);
  shot(f, "wlzwkh");

  // The template must lie in the test's program folder before the print command runs.
  useTemplates({QStringLiteral("khdzd")});
  const QStringList printed = printedTexts([&] { f.btnPrinClick(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("张三商行客户对账单"))) << printed.join(QLatin1Char('|')).toStdString();
  // The name field "全部客户" prints every customer's balance under the title "所有".
  f.tName1->setText(QStringLiteral("全部客户"));
  f.btnSearch1Click();
  EXPECT_GE(f.gridDj->rowCount(), 2);
  // 140.00 is C1's 100 from today's documents plus C2's 40 of 2020, which has no row in the grid.
  const QStringList all = printedTexts([&] { f.btnPrinClick(); });
  EXPECT_TRUE(all.contains(QStringLiteral("所有客户对账单")));
  EXPECT_TRUE(all.join(QLatin1Char('|')).contains(QStringLiteral("140.00"))) << all.join(QLatin1Char('|')).toStdString();

  // Collects the message texts from here on; the refusal below is read from it.
  DialogScript script;
  // In the freight summary a row is not a document to collect against, so the command must stop
  // with a message instead of opening the collection dialog.
  f.rFyb->setChecked(true);
  f.btnSearch1Click();
  f.btnFukuanClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("收款只能在单据表进行！"));
}

// Rows show a return's amounts as positive figures; the footer adds them with their sign: the
// customer owes 100 on the sale and the return still owes 30 back, so 70 in all.
TEST_F(AccountForms, FooterAddsReturnsWithTheirSign) {
  DocHead h = head("XT", "C1", -40, -10);
  // The fixture's own return already has the number ending in 10001.
  h.no = QStringLiteral("XT") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10002");
  ApproveSalesReturn(db.saveSalesReturn(h, {{"G1", 1, 40, 1, 5}}), "admin");
  // Built directly and not through the registry; the side "kh" or "ghs" decides between the
  // customer and the supplier window.
  TAccountForm f(QStringLiteral("kh"));
  Session().PickedCustomerSn = QStringLiteral("C1");
  f.tName1->setText(QStringLiteral("张三商行"));
  f.FormActivate();
  ASSERT_EQ(f.gridDj->rowCount(), 3);
  EXPECT_DOUBLE_EQ(f.gridDj->value(2, QStringLiteral("wfje")).toDouble(), 30);  // shown positive
  EXPECT_DOUBLE_EQ(f.gridDj->summaryValue(QStringLiteral("yfje")).toDouble(), 40);   // 120 − 40 − 40
  EXPECT_DOUBLE_EQ(f.gridDj->summaryValue(QStringLiteral("sfje")).toDouble(), -30);  // 20 − 40 − 10
  EXPECT_DOUBLE_EQ(f.gridDj->summaryValue(QStringLiteral("wfje")).toDouble(), 70);   // 100 + 0 − 30
  EXPECT_EQ(f.gridDj->footerText(QStringLiteral("wfje")), QStringLiteral("70.00"));
  // The statement prints the same total.
  useTemplates({QStringLiteral("khdzd")});
  // Compared as one joined text, because the label and the figure belong to the same printed item.
  const QString printed = printedTexts([&] { f.btnPrinClick(); }).join(QLatin1Char('|'));
  EXPECT_TRUE(printed.contains(QStringLiteral("欠款金额 70.00"))) << printed.toStdString();
}

// A statement adds up: the balance brought forward, the documents of the period and the
// period's other ledger entries give the balance of its heading. A collection against a listed
// document lowers that document and is not listed again; a free registration and a collection
// against an earlier document are listed; an arrear cleared on the document without a
// registration and a collection after the period leave the statement's figures alone.
TEST_F(AccountForms, StatementAddsUpToItsHeading) {
  Session().ApproveOnSave = QStringLiteral("1");
  struct Side {
    const char* side;
    const char* partner;
    const char* freeKind;  // the registration not made against a document
    const char* doc;       // the documents' prefix
    const char* title;
  };
  // Both sides run through the same steps and must give the same figures: collections from a
  // customer and payments to a supplier lower what is owed in the same way. The trace names the
  // side when a check fails.
  for (const Side& sd : {Side{"kh", "C1", "SK", "XS", "张三商行客户对账单"}, Side{"ghs", "S1", "FK", "CJ", "王五批发供货商对账单"}}) {
    SCOPED_TRACE(sd.side);
    const QString side = QString::fromLatin1(sd.side);
    const bool c = side == QLatin1String("kh");
    // Posts a document of one piece priced at the whole amount and with nothing paid, so what is
    // owed at first equals due. Returns the full number, such as XS24031010001.
    const auto doc = [&](const char* no, const char* date, double due) {
      DocHead h = head(sd.doc, sd.partner, due, 0);
      h.no = QString::fromLatin1(sd.doc) + QString::fromLatin1(no);
      h.date = QString::fromLatin1(date);
      if (c)
        ApproveSalesDoc(db.saveSale(h, {{"G1", 1, due, 1, 5}}), "admin");
      else
        ApprovePurchaseReceipt(db.saveReceipt(h, {{"G1", 1, due}}), "admin");
      return h.no;
    };
    // Lies before the period that starts on 2024-03-01, so its 80 is the balance brought forward.
    const QString earlier = doc("24021510001", "2024-02-15", 80);
    const QString listed = doc("24031010001", "2024-03-10", 142);
    const QString free = add(sd.freeKind, sd.partner, "2024-03-12", 100);
    ApproveRegistration(RegKind(QString::fromLatin1(sd.freeKind)), free);
    // Settles through the same function as the program and returns the registration's number. With
    // clearOnly the arrear is written off on the document, and the returned value is not used.
    const auto settle = [&](const QString& no, const char* date, double amount, bool clearOnly) {
      TSettleInput in;
      in.date = QString::fromLatin1(date);
      in.amount = amount;
      in.clerkSn = QStringLiteral("100001");
      in.account = QStringLiteral("现金");
      in.clearOnly = clearOnly;
      QString error;
      const QString reg = SettleDocument(side, no, in, &error);
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
      return reg;
    };
    // Four settlements, each for one rule: 30 on the listed document within the period, 12 cleared
    // without a registration, 50 within the period on the February document, and 5 on the listed
    // document after the period.
    const QString against = settle(listed, "2024-03-15", 30, false);
    settle(listed, "2024-03-16", 12, true);
    const QString old = settle(earlier, "2024-03-20", 50, false);
    settle(listed, "2024-04-02", 5, false);
    // Stops here if the postings themselves disagree, so that a later difference can be put down
    // to the statement.
    ASSERT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();

    TAccountForm f(side);
    // Both picks are set so that the same steps serve either side.
    Session().PickedCustomerSn = QStringLiteral("C1");
    Session().PickSupplierSn = QStringLiteral("S1");
    f.tName1->setText(c ? QStringLiteral("张三商行") : QStringLiteral("王五批发"));
    f.FormActivate();
    // The period is set after the activation and takes effect with the search.
    f.tdate11->setDate(QDate(2024, 3, 1));
    f.tdate12->setDate(QDate(2024, 3, 31));
    f.btnSearch1Click();
    ASSERT_EQ(f.gridDj->rowCount(), 1);
    // The grid shows the document as it stands now, so all four reductions of its arrear count
    // whatever their date, the one of April included. The statement rows built below differ on
    // purpose.
    EXPECT_DOUBLE_EQ(f.gridDj->value(0, QStringLiteral("wfje")).toDouble(), 95);  // 142 − 30 − 12 − 5

    TAccountFilter flt;
    flt.from = QDate(2024, 3, 1);
    flt.to = QDate(2024, 3, 31);
    flt.partnerFiltered = true;
    flt.partnerSn = QString::fromLatin1(sd.partner);
    // A copy of the rows on screen, which BuildStatementRows then changes in place: it puts the
    // balance brought forward on top, adds the registrations that have no listed document and
    // restates the documents as of the period's end. Its return value is the balance brought
    // forward.
    std::vector<QVariantList> rows = ShownGridRows(*f.gridDj);
    const QStringList& fields = f.gridDj->fields();
    EXPECT_DOUBLE_EQ(BuildStatementRows(side, flt, fields, rows), 80);
    // Rows are plain lists in the order of the grid's fields, so a cell is found through the
    // field's position.
    const auto at = [&](int r, const char* field) { return rows[r].value(fields.indexOf(QString::fromLatin1(field))); };
    QStringList numbers;
    double owed = 0;
    for (int r = 0; r < int(rows.size()); ++r) {
      numbers << at(r, "djh").toString();
      // wfje_s is the signed amount meant for adding up: 80 + 112 − 100 − 50 = 42.
      owed += at(r, "wfje_s").toDouble();
    }
    // The opening row has no number; the others follow by date: 03-10, 03-12 and 03-20.
    EXPECT_EQ(numbers, (QStringList{QString(), listed, free, old})) << numbers.join(' ').toStdString();
    EXPECT_EQ(at(0, "fktype").toString(), QStringLiteral("上期结余"));
    EXPECT_DOUBLE_EQ(at(1, "hkje").toDouble(), 30);
    // 142 − 30. The 12 cleared without a registration and the 5 of April are put back, since the
    // heading's ledger balance on 03-31 knows neither; leaving the grid's 95 would make the rows
    // miss the heading by 17.
    EXPECT_DOUBLE_EQ(at(1, "wfje").toDouble(), 112);
    // A free registration has no document to lower, so it stands as a negative arrear of its own.
    EXPECT_DOUBLE_EQ(at(2, "wfje").toDouble(), -100);
    EXPECT_DOUBLE_EQ(at(3, "sfje").toDouble(), 50);
    EXPECT_FALSE(numbers.contains(against));
    const double heading = StatementBalance(side, flt.partnerSn, flt.to);
    EXPECT_DOUBLE_EQ(heading, 42);  // 80 + 142 − 100 − 30 − 50
    EXPECT_NEAR(owed, heading, 1e-9);

    useTemplates({QString::fromLatin1(c ? "khdzd" : "ghsdzd")});
    // The window has to reach the same figures by itself when it prints, from its own dates and
    // partner.
    const QString printed = printedTexts([&] { f.btnPrinClick(); }).join(QLatin1Char('|'));
    EXPECT_TRUE(printed.contains(QString::fromUtf8(sd.title))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("上期结余：80.00  截至2024-03-31累计欠款：42.00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("欠款金额 42.00"))) << printed.toStdString();
    // A number cell on its own (the listed document's note names its collections).
    const auto cell = [](const QString& t) { return QLatin1Char('|') + t + QLatin1Char('|'); };
    EXPECT_TRUE(printed.contains(cell(free))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(cell(old))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(cell(against))) << printed.toStdString();
  }
}

// Under the default settings (no retail price, no courier printing, no production planning)
// the columns of those functions are hidden; switching a function on shows its columns.
TEST_F(AccountForms, ColumnsFollowTheFunctionsSwitchedOn) {
  TAccountForm f(QStringLiteral("kh"));
  // sw points to the Session() field that switches the function, which lets one loop set and check
  // all columns. shownWhenOn is false for a column that gives way when its function is on.
  struct Col {
    TDataGrid* grid;
    const char* field;
    QString TSessionState::*sw;
    bool shownWhenOn;
  };
  const Col cols[] = {
      {f.gridDjList, "gl_lsj", &TSessionState::RetailPriceEnabled, true},
      {f.gridGList, "gl_lsj", &TSessionState::RetailPriceEnabled, true},
      {f.gridLs, "gl_lsj", &TSessionState::RetailPriceEnabled, true},
      {f.gridDj, "yf", &TSessionState::CourierPrintEnabled, true},
      {f.gridDj, "bzf", &TSessionState::CourierPrintEnabled, true},
      {f.gridDj, "yffs", &TSessionState::CourierPrintEnabled, true},
      {f.gridDj, "ckrq", &TSessionState::ProductionPlanEnabled, true},
      {f.gridDj, "fdmc", &TSessionState::ProductionPlanEnabled, true},
      {f.gridGList, "gl_fdmc", &TSessionState::ProductionPlanEnabled, true},
      {f.gridLs, "gl_fdmc", &TSessionState::ProductionPlanEnabled, true},
      {f.gridDjList, "t_ddh", &TSessionState::ProductionPlanEnabled, false},
  };
  for (const bool on : {false, true}) {
    // Several columns share a switch, so it is written more than once with the same value. All
    // switches are set before the activation, which is where the window reads them.
    for (const Col& c : cols) Session().*c.sw = on ? QStringLiteral("1") : QString();
    f.FormActivate();
    for (const Col& c : cols)
      EXPECT_EQ(c.grid->columnByField(QString::fromLatin1(c.field))->visible(), on == c.shownWhenOn)
          << c.field << " with the function " << (on ? "on" : "off");
    // The window is never shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the control would appear together with the window.
    EXPECT_EQ(f.rFyb->isVisibleTo(&f), on);
    EXPECT_EQ(f.rDjb->isVisibleTo(&f), on);
  }
  // Without the collection right the collection column and button go, even with the function on.
  Session().DocCollectionEnabled = QStringLiteral("1");
  f.FormActivate();
  EXPECT_TRUE(f.btnFukuan->isVisibleTo(&f));
  // Takes all rights of this group from the role. The activation reads them again, so no new
  // window is needed.
  ExecSql(QStringLiteral("update tzb_role set wlzk='0000000000' where r_sn='100001'"));
  f.FormActivate();
  EXPECT_FALSE(f.btnFukuan->isVisibleTo(&f));
  EXPECT_FALSE(f.gridDj->columnByField(QStringLiteral("hkje"))->visible());
}

TEST_F(AccountForms, GoodsTabAndTheMonthlyChartRender) {
  TAccountForm f(QStringLiteral("kh"));
  f.FormActivate();
  f.tabs->setCurrentIndex(1);
  f.tName2->setText(QStringLiteral("张三商行"));
  Session().PickedCustomerSn = QStringLiteral("C1");
  f.btnSearch2Click();
  ASSERT_EQ(f.gridHz->rowCount(), 1);
  // 3 sold less 1 returned. The journal below it keeps both lines.
  EXPECT_DOUBLE_EQ(f.gridHz->value(0, QStringLiteral("sl")).toDouble(), 2);
  EXPECT_EQ(f.gridGList->rowCount(), 2);

  f.rChart->setChecked(true);
  // Choosing the chart is not enough for the test; the search fills it.
  f.btnSearch2Click();
  QChart* chart = f.chart->chart();
  ASSERT_EQ(chart->series().size(), 1);
  auto* bars = qobject_cast<QBarSeries*>(chart->series().first());
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->count(), 1);
  // One month and therefore one bar: 3 × 40 = 120.
  EXPECT_DOUBLE_EQ(bars->barSets().first()->at(0), 120);  // the return does not enter
  EXPECT_EQ(chart->title(), QStringLiteral("月销费统计图"));
  f.resize(1366, 720);
  shot(f, "wlzwkh_chart");
  // Changes the chart to a line and its content from amount to quantity; the point is then 3,
  // again without the returned piece.
  f.comChartKind->setCurrentIndex(1);
  f.comNr->setCurrentIndex(1);
  f.btnSearch2Click();
  // The series is fetched anew after the search. value(0) gives null on an empty list, so a
  // missing series fails the assertion below instead of crashing.
  auto* line = qobject_cast<QLineSeries*>(f.chart->chart()->series().value(0));
  ASSERT_TRUE(line);
  ASSERT_EQ(line->count(), 1);
  EXPECT_DOUBLE_EQ(line->at(0).y(), 3);
}

TEST_F(AccountForms, SupplierWindowListsReceipts) {
  TAccountForm f(QStringLiteral("ghs"));
  f.FormActivate();
  // No supplier has been chosen, so the window lists the receipts of all suppliers in its period.
  ASSERT_EQ(f.gridDj->rowCount(), 1);
  EXPECT_EQ(f.gridDj->value(0, QStringLiteral("fktype")).toString(), QStringLiteral("进货支付"));
  EXPECT_FALSE(f.rChart->isVisibleTo(&f));
  f.tabs->setCurrentIndex(1);
  f.tName2->setText(QStringLiteral("王五批发"));
  // The goods tab searches with the picked number, which belongs to the name typed above.
  Session().PickSupplierSn = QStringLiteral("S1");
  f.btnSearch2Click();
  ASSERT_EQ(f.gridHz->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.gridHz->value(0, QStringLiteral("sl")).toDouble(), 10);
  f.resize(1366, 720);
  shot(f, "wlzwghs");
}

// Triggers the item of the menu whose text is given; false when the menu has no such item.
bool trigger(QMenu* menu, const QString& text) {
  // The text has to match exactly, including the shortcut mark such as (&Y). Entries inside
  // submenus are not searched.
  for (QAction* a : menu->actions())
    if (a->text() == text) {
      a->trigger();
      return true;
    }
  return false;
}

TEST_F(AccountForms, QuickFiltersKeepTheShownDocumentsAndTheStatementPrintsThem) {
  TAccountForm f(QStringLiteral("kh"));
  f.FormActivate();
  ASSERT_EQ(f.gridDj->rowCount(), 2);
  // shownRows() gives the row numbers that the quick filter leaves, and value() takes those same
  // numbers. Two letters of the document number are enough to tell a sale from a return.
  const auto shown = [&f] {
    QStringList out;
    for (int r : f.gridDj->shownRows()) out << f.gridDj->value(r, QStringLiteral("djh")).toString().left(2);
    return out;
  };
  ASSERT_TRUE(trigger(f.filterMenu, QStringLiteral("欠款单据查询(&Y)")));
  // The sale still has 100 open; the return was paid back in full, so nothing is owed on it.
  EXPECT_EQ(shown(), QStringList{QStringLiteral("XS")});
  // Collected beyond what was owed: a negative owed amount still counts as owing.
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_hkje=150"));
  f.btnSearch1Click();
  EXPECT_EQ(shown().size(), 2);  // a search drops the quick filter
  ASSERT_TRUE(trigger(f.filterMenu, QStringLiteral("欠款单据查询(&Y)")));
  EXPECT_EQ(shown(), QStringList{QStringLiteral("XS")});
  ASSERT_TRUE(trigger(f.filterMenu, QStringLiteral("退货单(&W)")));
  EXPECT_EQ(shown(), QStringList{QStringLiteral("XT")});
  EXPECT_TRUE(f.info->text().startsWith(QStringLiteral("XT")));  // the lines follow the shown row
  // The print follows the quick filter: with returns chosen, the sale must not appear on paper
  // either.
  useTemplates({QStringLiteral("khdzd")});
  const QString printed = printedTexts([&] { f.btnPrinClick(); }).join(QLatin1Char('|'));
  EXPECT_TRUE(printed.contains(QStringLiteral("XT"))) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QStringLiteral("XS"))) << printed.toStdString();
  ASSERT_TRUE(trigger(f.filterMenu, QStringLiteral("所有单据(&U)")));
  EXPECT_EQ(shown().size(), 2);

  // The goods tab's date menu offers the last 6 and 12 months; the supplier's menus do not.
  const QDate monthStart(QDate::currentDate().year(), QDate::currentDate().month(), 1);
  f.tabs->setCurrentIndex(1);
  ASSERT_TRUE(trigger(f.dateMenu2, QStringLiteral("最近12个月(&1)")));
  // Counted from the first of the current month: on any day of March 2026 the start is 2025-03-01,
  // while the end is today.
  EXPECT_EQ(f.tdate21->date(), monthStart.addMonths(-12));
  EXPECT_EQ(f.tdate22->date(), QDate::currentDate());
  // A supplier window that is never activated or searched; it serves for comparing menus and
  // columns, which exist from construction, and its record count is therefore 0.
  TAccountForm g(QStringLiteral("ghs"));
  EXPECT_FALSE(trigger(g.dateMenu2, QStringLiteral("最近6个月(&6)")));

  // The goods summaries differ: the customer's shows the maker, the supplier's does not and
  // puts its count under the goods name.
  EXPECT_EQ(f.gridHz->columnByField(QStringLiteral("gg_name"))->caption(), QStringLiteral("商品规格"));
  EXPECT_NE(f.gridHz->columnByField(QStringLiteral("g_sccs")), nullptr);
  EXPECT_EQ(g.gridHz->columnByField(QStringLiteral("gg_name"))->caption(), QStringLiteral("规格型号"));
  EXPECT_EQ(g.gridHz->columnByField(QStringLiteral("g_sccs")), nullptr);
  EXPECT_EQ(g.gridHz->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数："));
  EXPECT_EQ(g.gridHz->footerText(QStringLiteral("g_name")), QStringLiteral("0"));

  // The advanced query's goods key holds through later searches until the window opens again.
  f.tName2->setText(QStringLiteral("张三商行"));
  Session().PickedCustomerSn = QStringLiteral("C1");
  f.btnSearch2Click();
  ASSERT_EQ(f.gridHz->rowCount(), 1);
  {
    // Takes the place of the user in the modal dialog: enters the key, presses OK and returns the
    // dialog's result. It must be installed before the command, and the braces end it so that
    // later dialogs don't meet it.
    ScopedModalRunner run([](QDialog* d) {
      auto* q = static_cast<TGoodsQueryDialog*>(d);
      EXPECT_EQ(q->windowTitle(), QStringLiteral("客户消费情况高级查询"));
      q->tkey->setText(QStringLiteral("咖啡"));
      q->btnOKClick();
      return q->result();
    });
    f.btnSearchAdvClick(1);
  }
  // No goods here match 咖啡, so an empty grid shows that the key was applied. It stays empty after
  // the date menu's search, and one row returns once the activation has dropped the key.
  EXPECT_EQ(f.gridHz->rowCount(), 0);
  ASSERT_TRUE(trigger(f.dateMenu2, QStringLiteral("所有时间(&A)")));
  EXPECT_EQ(f.gridHz->rowCount(), 0);
  f.FormActivate();
  f.btnSearch2Click();
  EXPECT_EQ(f.gridHz->rowCount(), 1);
}

TEST_F(AccountForms, SupplierSalesTabWithTheAdvancedQuery) {
  // The sales tab goes by the supplier entered on the goods, not by who delivered them, so the
  // goods must name S1 first.
  ExecSql(QStringLiteral("update tzb_goods set ghs_sn='S1'"));
  // Makes S1 the one default supplier, which the tab fills in when it is entered.
  ExecSql(QStringLiteral("update tzb_ghsxx set ghs_default=case ghs_sn when 'S1' then 1 else 0 end"));
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm(QStringLiteral("TF_WlzwGhs"), nullptr));
  auto& f = *static_cast<TAccountForm*>(dlg.get());
  f.FormActivate();
  DialogScript script;
  // Entering the tab also runs its search: the grid is filled without a button being pressed.
  f.tabs->setCurrentIndex(2);  // entering starts from the default supplier
  EXPECT_EQ(f.tName3->text(), QStringLiteral("王五批发"));
  ASSERT_EQ(f.gridGhsXs->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.gridGhsXs->value(0, QStringLiteral("xssl")).toDouble(), 2);  // 3 sold, 1 returned
  EXPECT_DOUBLE_EQ(f.gridGhsXs->value(0, QStringLiteral("xsje")).toDouble(), 80);
  EXPECT_EQ(f.gridGhsXs->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数："));
  EXPECT_EQ(f.gridGhsXs->footerText(QStringLiteral("gname")), QStringLiteral("1"));
  f.resize(1366, 720);
  shot(f, "wlzwghs_xs_hz");

  // Narrowed to goods matching a key; the key holds for tab 2 as well until the tab is entered again.
  const QString period = f.tdate31->dateText() + QStringLiteral(" 至 ") + f.tdate32->dateText();
  {
    ScopedModalRunner run([&](QDialog* d) {
      auto* q = static_cast<TGoodsQueryDialog*>(d);
      EXPECT_EQ(q->objectName(), QStringLiteral("TF_WlzwGhs_GhsGh"));
      EXPECT_EQ(q->lPeriod->text(), period);
      EXPECT_EQ(q->lPartner->text(), QStringLiteral("王五批发"));
      q->tkey->setText(QStringLiteral("咖啡"));
      q->btnOKClick();
      return q->result();
    });
    f.btnSearchAdvClick(2);
  }
  EXPECT_EQ(f.gridGhsXs->rowCount(), 0);
  // The dialog hands its answer back through Session(); it has to be emptied after use so that no
  // later caller reads an old one.
  EXPECT_TRUE(Session().DialogResult.isEmpty());
  f.tabs->setCurrentIndex(1);
  EXPECT_EQ(f.gridHz->rowCount(), 0);
  // Entering the tab drops the key, so the goods are listed again.
  f.tabs->setCurrentIndex(2);
  EXPECT_EQ(f.gridGhsXs->rowCount(), 1);

  // click() acts like the user's mouse, and the view changes and fills at once with no search call
  // after it.
  f.rLsb3->click();
  EXPECT_EQ(f.views3->currentWidget(), f.gridGlist7);
  ASSERT_EQ(f.gridGlist7->rowCount(), 2);
  // In sales lines the ghs_name column holds the customer, even in this supplier window.
  EXPECT_EQ(f.gridGlist7->value(0, QStringLiteral("ghs_name")).toString(), QStringLiteral("张三商行"));
  useTemplates({QStringLiteral("ghsxslsb")});
  EXPECT_TRUE(printedTexts([&] { f.btnPrin3Click(); }).contains(QStringLiteral("王五批发商品销售流水表")));
  f.resize(1366, 720);
  shot(f, "wlzwghs_xs");

  f.tName3->clear();
  f.btnSearch3Click();
  EXPECT_EQ(script.lastText(), QStringLiteral("请选择供货商！"));
  // Both commands refuse with the same text; without clearing, the second check could pass on the
  // first message.
  script.clear();
  f.btnSearchAdvClick(2);
  EXPECT_EQ(script.lastText(), QStringLiteral("请选择供货商！"));
}

TEST_F(AccountForms, AnalysisTabCountsTypesAndFindsLapsedCustomers) {
  TAccountForm f(QStringLiteral("kh"));
  f.FormActivate();
  f.tabs->setCurrentIndex(2);
  ASSERT_GE(f.byType.grid->rowCount(), 1);
  // C2 has a registration but bought no goods, so the amount is C1's alone and the detail grid has
  // one customer.
  EXPECT_DOUBLE_EQ(f.byType.grid->value(0, QStringLiteral("xsje")).toDouble(), 80);  // 120 sold, 40 returned
  EXPECT_EQ(f.byType.detail->rowCount(), 1);
  f.byType.graph->setChecked(true);
  // The chart choice takes effect with a new search.
  f.btnSearchStats(false);
  ASSERT_EQ(f.byType.chart->chart()->series().size(), 1);
  f.resize(1366, 720);
  shot(f, "wlzwkh_type_chart");

  // The boundary: quiet for exactly N days is not lapsed, N + 1 days is.
  f.analysis->setCurrentIndex(2);
  EXPECT_EQ(f.tlsts->text(), QStringLiteral("60"));
  // The sale and the return are dated today, so nobody has been quiet for 60 days.
  EXPECT_EQ(f.gridLapsed->rowCount(), 0);
  for (const auto& [back, lapsed] : std::vector<std::pair<int, int>>{{60, 0}, {61, 1}}) {
    // Moves all of C1's lines back together; a single line left at today would keep the customer
    // active. Sales lines carry the customer's number in ghs_sn.
    ExecSql(QStringLiteral("update tzb_goodslist set gl_kdrq=? where ghs_sn='C1'"),
            {QDate::currentDate().addDays(-back).toString(QStringLiteral("yyyy-MM-dd"))});
    f.btnSearch63Click();
    EXPECT_EQ(f.gridLapsed->rowCount(), lapsed) << back;
  }
  // The loop ended with 61 days, so C1 is the current row and its sale and return make up the
  // history.
  EXPECT_EQ(f.gridHistory->rowCount(), 2);
  EXPECT_EQ(f.lMsg->text(), QStringLiteral("客户：张三商行 历史消费清单"));
  shot(f, "wlzwkh_lapsed");
  useTemplates({QStringLiteral("wlzwkhls"), QStringLiteral("wlzwkhtype")});
  const QStringList lapsedPrint = printedTexts([&] { f.btnPrin6Click(); });
  EXPECT_TRUE(lapsedPrint.contains(QStringLiteral("最近60天没有发生业务往来的客户信息清单")));
  EXPECT_TRUE(lapsedPrint.contains(QStringLiteral("张三商行")));
}

TEST_F(AccountForms, GoodsViewsPrintTheirRows) {
  TAccountForm f(QStringLiteral("kh"));
  f.FormActivate();
  f.tabs->setCurrentIndex(1);
  f.tName2->setText(QStringLiteral("张三商行"));
  Session().PickedCustomerSn = QStringLiteral("C1");
  // One template for the goods summary and one for the journal, as btnPrin1Click prints whichever
  // view is chosen.
  useTemplates({QStringLiteral("wlzwkhxfhzb"), QStringLiteral("khdzmxb")});
  f.btnSearch2Click();
  EXPECT_TRUE(printedTexts([&] { f.btnPrin1Click(); }).contains(QStringLiteral("铁观音茶叶")));
  // setChecked alone picks the view; the search after it loads the journal with its two lines,
  // sale and return.
  f.rLsb->setChecked(true);
  f.btnSearch2Click();
  ASSERT_EQ(f.gridLs->rowCount(), 2);
  const QStringList journal = printedTexts([&] { f.btnPrin1Click(); });
  EXPECT_TRUE(journal.join(QLatin1Char('|')).contains(QStringLiteral("客户：张三商行"))) << journal.join(QLatin1Char('|')).toStdString();
}

}  // namespace

TEST_F(AccountForms, SettlingADocumentNeedsTheRightNotOnlyTheSwitch) {
  // right is the position in the role's rights text counted from 1, and sw is the switch that must
  // be on as well. Each side has its own right, switch and refusal.
  struct Side {
    const char* side;
    int right;
    QString TSessionState::*sw;
    const char* refusal;
  } sides[] = {{"kh", 2, &TSessionState::DocCollectionEnabled, "您没有权限进行收款登记！"},
               {"ghs", 5, &TSessionState::DocPaymentEnabled, "您没有权限进行付款登记！"}};
  for (const Side& x : sides) {
    TSessionState& s = Session();
    s.*x.sw = QStringLiteral("1");
    // All rights but one are granted, so a refusal can come only from the right under test: for
    // the customer side, right 2, the character at index 1 is set to 0.
    QString rights(60, QLatin1Char('1'));
    rights[x.right - 1] = QLatin1Char('0');
    // The second pass inserts the same role number again, so the row of the first pass has to go.
    ExecSql(QStringLiteral("delete from tzb_role where r_sn='100009'"));
    ExecSql(QStringLiteral("insert into tzb_role (r_sn, r_name, cggl, xsgl, scjg, scjh, kcgl, wlzk, tjgl, rcgl, qtcz)"
                           " values ('100009', '开单员', '', '', '', '', '', ?, '', '', '')"),
            {rights});
    s.CurRoleSn = QStringLiteral("100009");
    TAccountForm f(QString::fromLatin1(x.side));
    int opened = 0;
    // Counts the dialogs that open and closes each as cancelled, so nothing is settled and the
    // document stays as it was.
    ScopedModalRunner run([&](QDialog*) {
      ++opened;
      return 0;
    });
    DialogScript script;
    // Switch on, right missing: neither the button, the popup item nor the settled column.
    f.FormActivate();
    ASSERT_GT(f.gridDj->rowCount(), 0) << x.side;
    // isHidden() reports that the button was hidden by name, which also holds for a window that is
    // never shown.
    EXPECT_TRUE(f.btnFukuan->isHidden()) << x.side;
    EXPECT_FALSE(f.gridDj->columnByField(QStringLiteral("hkje"))->visible()) << x.side;
    // With the right they are there and the command runs.
    ExecSql(QStringLiteral("update tzb_role set wlzk=? where r_sn='100009'"), {QString(60, QLatin1Char('1'))});
    f.FormActivate();
    EXPECT_FALSE(f.btnFukuan->isHidden()) << x.side;
    EXPECT_TRUE(f.gridDj->columnByField(QStringLiteral("hkje"))->visible()) << x.side;
    // The command works on the current row, so one is chosen first.
    f.gridDj->setCurrentRow(0);
    f.btnFukuanClick();
    EXPECT_EQ(opened, 1) << x.side;
    // The right taken away while the window stays open: the command refuses when it runs.
    ExecSql(QStringLiteral("update tzb_role set wlzk=? where r_sn='100009'"), {rights});
    // The window is not activated again, so its button is still there. The command has to read the
    // right itself when it runs; a check made only at activation would open the dialog a second
    // time.
    f.btnFukuanClick();
    EXPECT_EQ(opened, 1) << x.side;
    EXPECT_EQ(script.lastText(), QString::fromUtf8(x.refusal)) << x.side;
    s.CurRoleSn = QStringLiteral("100001");
  }
}
