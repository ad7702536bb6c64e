// The purchase query: receipts and returns together under each filter, and cancelling the
// approvals of every listed document.
#include "purchasefixture.h"

#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/modal.h"
#include "purchasing/cgth.h"
#include "purchasing/jthcx.h"
#include "purchasing/jthcxsearch.h"
#include "purchasing/purchasequery.h"
#include "purchasing/purchasereturn.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/purchaseprint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The three approved documents are a receipt of 20 paid in full, a receipt of 30 with 10 paid, so
// 20 still owed, and a return of one G1 at 5. Each has a single line of G1, which is why document
// counts and ledger row counts agree in the tests.
class PurchaseQuery : public ::testing::Test {
protected:
  PurchaseDb db;
  QString paidReceipt, owingReceipt, ret;
  void SetUp() override {
    Session().CanSeeCostPrice = true;
    Session().AllowZeroStockOut = "0";
    Session().PurchasePaidDefault = "0";
    paidReceipt = receipt(20, 20);
    owingReceipt = receipt(30, 10);
    QString n = AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()), PurchaseDb::date(),
                                       {{"G1", 1, 5}});
    const TPurchaseReturnInput in = PurchaseDb::returnInput(n);
    DialogScript d;
    d.answer(MsgResult::Yes);
    // The number is taken from the save result and not from the draft, since later checks look the
    // document up by its stored number.
    ret = SavePurchaseReturn(in).number;
    EXPECT_EQ(ApprovePurchaseReturnNumber(ret), ApproveOutcome::Approved);
  }
  // Builds one line of 2 pieces at half the amount, so the total equals due: 30 becomes 2 x 15.
  // What stays owed is due minus paid.
  static QString receipt(double due, double paid) {
    QString n = AddPurchaseLines(EntryDocNo(PurchaseDocSpec(), PurchaseDb::date()), PurchaseDb::date(),
                                 {{"G1", {}, 1, 2, due / 2}});
    TPurchaseHeaderInput in = PurchaseDb::input(n);
    in.paid = paid;
    n = PurchaseDb::save(in).number;
    DialogScript d;
    EXPECT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved);
    return n;
  }
  // The SQL takes its parameters by position: start date, end date, then the values the filter
  // added, so extra must come from the same spec as the SQL. The end carries 23:59:59 to include
  // all of today. The result is sorted, so callers compare contents and not the query's order, and
  // duplicates are kept.
  static QStringList numbers(const QString& sql, const QVariantList& extra, const QString& field) {
    TQuery q;
    QVariantList p{QStringLiteral("2025-01-01"), QDate::currentDate().toString("yyyy-MM-dd") + " 23:59:59"};
    OpenQuery(q, sql, p << extra);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text(field);
    out.sort();
    return out;
  }
};

TEST_F(PurchaseQuery, UnionListsBothKindsUnderEachFilter) {
  // The kinds select everything, receipts only, returns only, and documents with money owed. The
  // last leaves only the receipt of 30 with 10 paid.
  const struct {
    const char* kind;
    QStringList docs;
  } cases[] = {{"", {paidReceipt, owingReceipt, ret}},
               {"cj", {paidReceipt, owingReceipt}},
               {"ct", {ret}},
               {"qk", {owingReceipt}}};  // returns (negative) never owe
  for (const auto& c : cases) {
    TPurchaseQueryFilter f;
    f.kind = c.kind;
    const TDocQuerySpec spec = PurchaseQuerySpec(f);
    QStringList want = c.docs;
    want.sort();
    EXPECT_EQ(numbers(spec.documentsSql, spec.extraParams, "djh"), want) << c.kind;
    // The ledger views follow the kind; an unpaid-rest filter matches no ledger row.
    const int ledgerRows = numbers(spec.detailsSql, spec.extraParams, "gl_djh").size();
    EXPECT_EQ(ledgerRows, QString(c.kind) == "qk" ? 0 : int(c.docs.size())) << c.kind;
  }
  TPurchaseQueryFilter other;
  // No document of the fixture lies in this warehouse, so both the document list and the summary
  // must come back empty.
  other.warehouseSn = "100009";
  const TDocQuerySpec spec = PurchaseQuerySpec(other);
  EXPECT_TRUE(numbers(spec.documentsSql, spec.extraParams, "djh").isEmpty());
  EXPECT_TRUE(numbers(spec.summarySql, spec.extraParams, "g_sn").isEmpty());
  // Returns are listed with their negative amounts as stored.
  TPurchaseQueryFilter returns;
  returns.kind = "ct";
  const TDocQuerySpec r = PurchaseQuerySpec(returns);
  TQuery q;
  OpenQuery(q, r.documentsSql,
            QVariantList{"2025-01-01", QDate::currentDate().toString("yyyy-MM-dd") + " 23:59:59"} << r.extraParams);
  ASSERT_FALSE(q.eof());
  EXPECT_DOUBLE_EQ(q.num("yfje"), -5);
  EXPECT_EQ(q.text("gtype"), "采购退货");
}

TEST(PurchaseQueryPayment, OnlyADocumentWithMoneyOpenNeedsAPayment) {
  // A payment is needed while due - paid - discount - settled is not zero. 100 - 60 - 0 - 30
  // leaves 10, and a return of -100 with -60 paid leaves -40, so both need one. An XS number never
  // does, whatever is open. In the last case 0.8 - 0.1 - 0.7 leaves a tiny remainder in doubles,
  // which must count as settled.
  const struct {
    const char* no;
    double due, paid, discount, settled;
    bool needed;
  } cases[] = {{"CJ1", 100, 60, 0, 40, false}, {"CJ1", 100, 60, 0, 30, true},   {"CJ1", 100, 60, 40, 0, false},
               {"CT1", -100, -100, 0, 0, false}, {"CT1", -100, -60, 0, 0, true}, {"CT1", -100, -60, 0, -40, false},
               {"XS1", 100, 0, 0, 0, false},      {"CJ1", 0.8, 0.1, 0, 0.7, false}};
  for (const auto& c : cases)
    EXPECT_EQ(PurchaseDocNeedsPayment(c.no, c.due, c.paid, c.discount, c.settled), c.needed)
        << c.no << " " << c.due << " " << c.paid << " " << c.settled;
}

// The payment dialog opens on the selected document, whatever number another window left
// behind; a saved payment shows in the list at once; a settled document, another view, the
// switch off or the right missing open nothing.
TEST_F(PurchaseQuery, PaymentTakesTheSelectedDocumentAndRefreshesTheList) {
  Session().DocPaymentEnabled = "1";
  QStringList opened;
  // A bare dialog is registered under the payment form's name, so the runner below decides what
  // the payment does and how it ends.
  RegisterForm("TF_Yfkgl_Fk", [](QWidget* o) -> QDialog* { return new QDialog(o); });
  // Despite its name, PickedGoodsSn carries the document number to the payment form. Recording it
  // on each run shows both which document was opened and how often.
  ScopedModalRunner run([&](QDialog*) {
    opened << Session().PickedGoodsSn;
    // What a saved payment of 20 leaves behind.
    ExecSql("update tzb_jhd set j_hkje=20 where j_sn=?", {Session().PickedGoodsSn});
    Session().AuxDialogMode = "20";
    return int(QDialog::Accepted);
  });
  TF_Jthcx f;
  // The filter outlives the window, so it is emptied before showing; otherwise conditions of an
  // earlier window would narrow the list.
  f.filter() = {};
  f.show();
  f.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  f.btnSearch2Click();
  EXPECT_TRUE(f.btn_Fukuan->isVisibleTo(&f));
  EXPECT_TRUE(f.query->gridDocuments->columnByField("hkje")->visible());
  // Looks the document up by number, because its row can change whenever the list is read again.
  // The result tells whether the wanted document really is the current one.
  const auto select = [&f](const QString& number) {
    TDataGrid* g = f.query->gridDocuments;
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->value(r, "djh").toString() == number) g->setCurrentRow(r);
    return g->currentValue("djh").toString() == number;
  };
  Session().PickedGoodsSn = "CJ99999999999";  // left by another window
  ASSERT_TRUE(select(owingReceipt));
  {
    DialogScript d;
    f.btn_FukuanClick();
    EXPECT_TRUE(d.shown().empty());
  }
  EXPECT_EQ(opened, QStringList{owingReceipt});
  ASSERT_TRUE(select(owingReceipt));
  EXPECT_DOUBLE_EQ(f.query->gridDocuments->currentValue("hkje").toDouble(), 20);  // the list was read again
  // After the payment the first receipt stands at 30 - 10 - 20 = 0, and the second was paid from
  // the start, so both are refused with the same message.
  for (const QString& settled : {owingReceipt, paidReceipt}) {
    ASSERT_TRUE(select(settled));
    DialogScript d;
    f.btn_FukuanClick();
    EXPECT_EQ(d.lastText(), "该单据不需要付款！");
  }
  f.query->views->setCurrentIndex(1);
  {
    DialogScript d;
    f.btn_FukuanClick();
    EXPECT_EQ(d.lastText(), "付款只能在“单据表”进行！");
  }
  f.query->views->setCurrentIndex(0);
  // Without the switch, or without the right to register payments: no button, no command.
  ExecSql("insert into tzb_role (r_sn, r_name, wlzk, cggl) values ('200001', '采购', '1111011111', '1111111111111111111')");
  // Each pair lacks exactly one condition: first the switch is off for a role that may pay, then
  // the switch is on for the role without the right.
  for (const auto& [paymentSwitch, role] : {std::pair{"0", "100001"}, std::pair{"1", "200001"}}) {
    Session().DocPaymentEnabled = paymentSwitch;
    Session().CurRoleSn = role;
    // The button and the column are set up on activation, so it is called by hand after the
    // session values changed.
    f.FormActivate();
    f.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
    f.btnSearch2Click();
    EXPECT_FALSE(f.btn_Fukuan->isVisibleTo(&f)) << role;
    EXPECT_FALSE(f.query->gridDocuments->columnByField("hkje")->visible()) << role;
    // The receipt owes 20 again. Without this the click would do nothing useful anyway, because
    // the document is settled, and the check on the missing right would prove nothing.
    ExecSql("update tzb_jhd set j_hkje=0");
    ASSERT_TRUE(select(owingReceipt));
    f.btn_FukuanClick();
    EXPECT_EQ(opened.size(), 1) << role;
  }
  // The session and the form registry are shared by the whole test program, so both are put back
  // for later tests.
  Session().CurRoleSn = "100001";
  UnregisterForm("TF_Yfkgl_Fk");
  f.hide();
}

// The summary lists, under the selected goods, its ledger rows under the summary's conditions:
// the search text is matched as the summary matches it (number, supplier, note), and the
// document view, the whole return and the export take the row chosen there.
TEST_F(PurchaseQuery, SummaryListsTheLedgerRowsOfTheSelectedGoods) {
  TF_Jthcx f;
  f.filter() = {};
  f.show();
  f.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  f.query->views->setCurrentIndex(1);
  f.btnSearch2Click();
  TDataGrid* rows = f.query->gridGoodsRows;
  ASSERT_NE(rows, nullptr);
  // All three documents hold only G1, so the summary has one row and the grid below it three.
  ASSERT_EQ(f.query->gridSummary->rowCount(), 1);
  // Reads the numbers from the grid on screen, unlike the fixture's function of the same name,
  // which runs the SQL itself.
  const auto numbers = [rows] {
    QStringList out;
    for (int r = 0; r < rows->rowCount(); ++r) out << rows->value(r, "gl_djh").toString();
    out.sort();
    return out;
  };
  QStringList all{paidReceipt, owingReceipt, ret};
  all.sort();
  EXPECT_EQ(numbers(), all);
  EXPECT_EQ(f.query->lGoodsRows->text(), "螺丝");
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/jthcx_summary.png"));

  // The supplier matches all three documents and the return's number only itself. The last text
  // matches nothing, and then the lower grid must be emptied too and not keep the rows of the
  // previous search.
  const struct {
    QString key;
    QStringList rows;
  } searches[] = {{"乙工厂", all}, {ret, {ret}}, {"无此", {}}};
  for (const auto& k : searches) {
    f.query->tkey->setText(k.key);
    f.btnSearch2Click();
    EXPECT_EQ(f.query->gridSummary->rowCount(), k.rows.isEmpty() ? 0 : 1) << k.key.toStdString();
    EXPECT_EQ(numbers(), k.rows) << k.key.toStdString();
  }
  // The last search left nothing listed, so the full list is restored for the export, the view and
  // the whole return below.
  f.query->tkey->clear();
  f.btnSearch2Click();

  // The export offers the rows under the summary.
  f.btn_ExportClick();
  QAction* detail = nullptr;
  for (QAction* a : f.exportMenu->actions())
    if (a->text() == "商品采购明细表(&Z)") detail = a;
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->isEnabled());
  f.exportMenu->hide();

  // Viewing the return chosen under the summary prints the return.
  const QString target = QFileInfo(ReportTemplatePath("cgth")).absolutePath();
  QDir().mkpath(target);
  for (const QString& t : PurchaseTemplateSource().entryList({"cgjh*.qrt", "cgth*.qrt"}, QDir::Files))
    QFile::copy(PurchaseTemplateSource().filePath(t), target + '/' + t);
  const auto choose = [rows](const QString& number) {
    for (int r = 0; r < rows->rowCount(); ++r)
      if (rows->value(r, "gl_djh").toString() == number) rows->setCurrentRow(r);
  };
  choose(ret);
  QString viewed;
  // Instead of showing the report, this notes its template and the number of rows it would print.
  // The one-line return is expected to give its own template's name followed by ":1".
  SetReportViewer([&](TReport& r) {
    viewed = QFileInfo(r.fileName()).baseName() + ":" + QString::number(F_DataModule->Q_GoodsPrin.recordCount());
  });
  {
    DialogScript d;
    f.btn_ChaKanClick();
    EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  }
  // The viewer is global and captures a local variable by reference, so it must be taken out
  // before the test ends.
  SetReportViewer({});
  EXPECT_EQ(viewed, QFileInfo(PurchaseReturnTemplateName()).baseName() + ":1");

  // The whole return of the receipt chosen there fills a new return with its lines.
  choose(owingReceipt);
  QString copied;
  {
    ScopedModalRunner run([&](QDialog* d) {
      // The copied lines are read while the return window is still open, and the window is then
      // rejected. Lines of a whole return name their receipt in gl_djh2.
      if (dynamic_cast<TF_Cgth*>(d))
        copied = Text("select group_concat(g_sn) from tzb_thsp where gl_djh2=?", {owingReceipt});
      return int(QDialog::Rejected);
    });
    DialogScript d;
    f.btn_ZdthClick();
  }
  EXPECT_EQ(copied, "G1");
  f.hide();
}

TEST_F(PurchaseQuery, CancelAllCountsAndKeepsAReceiptWithStockIn) {
  // A stock-in row for this receipt is what keeps its approval from being cancelled.
  ExecSql("insert into tzb_rksp (j_sn, g_sn) values (?, 'G1')", {owingReceipt});
  TF_Jthcx f;
  f.filter() = {};
  f.show();
  f.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  f.btnSearch2Click();
  ASSERT_EQ(f.query->gridDocuments->rowCount(), 3);
  EXPECT_GT(f.cxGrid3View->rowCount(), 0);  // the lines of the first document
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/jthcx.png"));
  DialogScript d;
  d.answer(MsgResult::Yes);  // the question of the batch
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  f.btn_UnChkAllClick();
  // Three documents were listed and two cancelled; the receipt with the stock-in is the
  // difference.
  EXPECT_EQ(d.lastText(), CancelAllReport({3, 2}));
  EXPECT_EQ(Text("select j_status from tzb_jhd where j_sn=?", {owingReceipt}), "1");
  EXPECT_EQ(Text("select j_status from tzb_jhd where j_sn=?", {paidReceipt}), "0");
  EXPECT_EQ(Text("select th_status from tzb_thd where gl_djh=?", {ret}), "0");
  // The list is read again after the batch, and only the receipt that is still approved remains in
  // it.
  EXPECT_EQ(f.query->gridDocuments->rowCount(), 1);
  f.hide();
}

TEST_F(PurchaseQuery, AdvancedWarehouseHoldsAfterReopeningAndEscKeepsTheFilters) {
  // The second warehouse has no documents, so an empty list shows that its filter is in force.
  db.addWarehouse("100002", "二号仓");
  {
    // The first window is destroyed at the end of this block. The next one does not reset its
    // filter, so an empty list there proves that the warehouse was kept outside the window.
    TF_Jthcx f;
    f.filter() = {};
    f.show();
    ScopedModalRunner run([](QDialog* d) {
      auto* s = dynamic_cast<TF_Cgth_Zdth_Search*>(d);
      if (!s) return 0;
      s->tdate1->setDate(QDate(2025, 1, 1));
      s->comCk->setCurrentIndex(s->comCk->findText("二号仓"));
      s->btnSearchClick();
      return int(s->result());
    });
    f.btn_SearchClick();
    EXPECT_EQ(f.query->gridDocuments->rowCount(), 0);
    f.hide();
  }
  TF_Jthcx again;
  again.show();
  again.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  again.btnSearch2Click();
  EXPECT_EQ(again.query->gridDocuments->rowCount(), 0);  // still the second warehouse
  {
    ScopedModalRunner run([](QDialog*) { return int(QDialog::Rejected); });
    again.btn_SearchClick();
  }
  EXPECT_EQ(again.filter().warehouseSn, "100002");
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* s = dynamic_cast<TF_Cgth_Zdth_Search*>(d);
      // The search is accepted without choosing a warehouse, which replaces the second warehouse
      // kept until now.
      if (s) s->btnSearchClick();  // every warehouse
      return s ? int(s->result()) : 0;
    });
    again.btn_SearchClick();
  }
  again.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  again.btnSearch2Click();
  EXPECT_EQ(again.query->gridDocuments->rowCount(), 3);
  // Leaves no filter behind for windows opened by later tests.
  again.filter() = {};
  again.hide();
}

}  // namespace

#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/purchaseprint.h"

#include <QFile>
#include <QFileInfo>

namespace {

// "连续打印" works on the document table only; there every listed receipt and return is
// printed in its own template after one question, and No prints nothing.
TEST_F(PurchaseQuery, ContinuousPrintPrintsEveryListedDocumentInItsTemplate) {
  const QString target = QFileInfo(ReportTemplatePath("cgth")).absolutePath();
  QDir().mkpath(target);
  for (const QString& f : PurchaseTemplateSource().entryList({"cgjh*.qrt", "cgth*.qrt"}, QDir::Files))
    QFile::copy(PurchaseTemplateSource().filePath(f), target + '/' + f);
  TF_Jthcx f;
  f.filter() = {};
  f.show();
  f.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  f.btnSearch2Click();
  ASSERT_EQ(f.query->gridDocuments->rowCount(), 3);
  QStringList printed;
  // Notes the template and whether lines were loaded at the moment each document is printed, so a
  // report sent out before its lines were read would show as ":none".
  SetReportPrinter([&](TReport& r) {
    printed << QFileInfo(r.fileName()).baseName() + (F_DataModule->Q_GoodsPrin.recordCount() > 0 ? ":lines" : ":none");
  });
  f.query->views->setCurrentIndex(1);
  {
    DialogScript d;
    f.btn_LxdyClick();
    EXPECT_EQ(d.lastText(), "连续打印只能在“单据表”进行。");
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.shown().front().caption, "系统提示");
  }
  f.query->views->setCurrentIndex(0);
  {
    DialogScript d;
    d.answer(MsgResult::No);
    f.btn_LxdyClick();
  }
  EXPECT_TRUE(printed.isEmpty());
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_LxdyClick();
    EXPECT_EQ(d.texts().size(), 1);  // the one question, no format choice and no error
  }
  SetReportPrinter({});
  // In list order, each with its lines: receipts in the receipt template, the return in
  // the return template.
  QStringList want;
  const TDataGrid* g = f.query->gridDocuments;
  for (int r = 0; r < g->rowCount(); ++r) {
    // The prefix CJ tells a receipt from a return, and the list of expected templates is built in
    // grid order. The comparison is not sorted, so the printing order counts as well.
    const bool receipt = g->value(r, "djh").toString().startsWith("CJ");
    want << QFileInfo(receipt ? PurchaseTemplateName() : PurchaseReturnTemplateName()).baseName() + ":lines";
  }
  EXPECT_EQ(printed, want);
  f.hide();
}

}  // namespace
