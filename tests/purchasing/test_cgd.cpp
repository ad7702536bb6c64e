// The purchase order window and the receipt's order import, offscreen with scripted dialogs.
#include "purchasefixture.h"

#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "purchasing/cgd.h"
#include "purchasing/cgjh.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchaseorderprint.h"

#include <QFile>
#include <QFileInfo>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Drives the purchase order window from entry through the pending tab to the query tab, then
// checks the printouts and the receipt window that takes over an approved order. SetUp fills the
// session switches before a test builds its window. The tests call the click handlers directly and
// read the outcome from the grids or by SQL. A DialogScript or ScopedModalRunner has to exist
// before the handler that asks is called, hence the small scopes around them. enterAndApprove is
// the shared route: it stores an order of two lines, approves it and returns its number with the
// window on the pending tab.
class CgdForm : public ::testing::Test {
protected:
  PurchaseDb db;
  void SetUp() override {
    // The tests write to the same Session(), and one of them ends with PurchaseOrdersEnabled at
    // "0", so the switches are set again for each test.
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.DocDateDefault = "0";
    s.PurchasePaidDefault = "0";
    s.PurchaseOrdersEnabled = "1";
  }
  static QString screens() {
    // The folder is taken relative to the program, not the working directory. It must exist before
    // a picture is saved, as QPixmap::save creates no folders and would return false.
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // Enters, saves and approves an order of 10 G1 and 4 G2 through the window.
  static QString enterAndApprove(TF_Cgd& f) {
    f.tghs->setCurrentIndex(f.tghs->findText("乙工厂"));
    // The lines go straight into the table under the number the window shows. The window learns of
    // them only when openGridViewData loads that number, so the two calls belong together.
    const QString n = AddPurchaseOrderLines(f.shownNumber(), f.dateCg->dateText(),
                                            {{"G1", {}, 1, 10, 8}, {"G2", {}, 1, 4, 10}});
    f.openGridViewData(n);
    f.updateBottomJe();
    EXPECT_EQ(f.cxGridView->rowCount(), 2);
    // 10 x 8 for G1 plus 4 x 10 for G2.
    EXPECT_DOUBLE_EQ(f.tyfje->value(), 120);
    {
      DialogScript d;
      d.answer(MsgResult::Yes);
      f.btnOKClick();
      EXPECT_EQ(d.lastText(), PurchaseOrderSpec().texts.confirmPending);
    }
    // Saving clears the entry tab for the next order, so the order is from here on reached by its
    // number or through the pending tab.
    EXPECT_EQ(f.cxGridView->rowCount(), 0);
    // No search is called: changing the tab has to load the pending list and the lines of its
    // selected order.
    f.pages->setCurrentIndex(1);
    EXPECT_EQ(f.cxGrid2View->rowCount(), 1);
    EXPECT_EQ(f.cxGrid21View->rowCount(), 2);
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnRCheckClick();
    EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
    return n;
  }
};

TEST_F(CgdForm, OrderGoesFromEntryThroughApprovalToTheQueryAndIsVoided) {
  TF_Cgd f;
  f.show();
  const QString n = enterAndApprove(f);
  // The start date is put back before the tab is changed, because the change itself runs the
  // query. The order then falls in the range whatever start date the window proposes.
  f.tdate31->setDateText("2000-01-01");
  f.pages->setCurrentIndex(2);
  ASSERT_EQ(f.cxGrid31View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid32View->rowCount(), 2);
  // 10 is the G1 quantity, so the lines also have to come in the order they were added.
  EXPECT_DOUBLE_EQ(f.cxGrid32View->value(0, "dsl").toDouble(), 10);
  // Lets outstanding layout and paint events run, so that the picture shows the filled grids.
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(screens() + "/cgd_query.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // The voided order leaves the list while chkZf is not ticked. Below it is found again with the
    // tick and a new search, and the button then offers to cancel the voiding.
    f.btnRZfClick();
  }
  EXPECT_EQ(f.cxGrid31View->rowCount(), 0);
  f.chkZf->setChecked(true);
  f.btnSearch3Click();
  ASSERT_EQ(f.cxGrid31View->rowCount(), 1);
  EXPECT_EQ(f.btnRZf->text(), "取消作废(&Z)");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // Taking back the approval is tried on the order while it is voided; its j_status has to
    // return to 0.
    f.btn_UnChkClick();
  }
  EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "0");
  f.hide();
}

TEST_F(CgdForm, RendersTheEntryTabWithData) {
  TF_Cgd f;
  f.show();
  const QString n = AddPurchaseOrderLines(f.shownNumber(), f.dateCg->dateText(),
                                          {{"G1", {}, 1, 10, 8}, {"G2", {}, 1, 4, 10}});
  // Only lines exist under this number, no header was saved. That makes them the draft which
  // closing the window asks about.
  f.openGridViewData(n);
  f.updateBottomJe();
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(screens() + "/cgd.png"));
  // Closing with the draft and answering No drops the operator's lines.
  DialogScript d;
  d.answer(MsgResult::No);
  f.reject();
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=?", {n}), 0);
}

TEST_F(CgdForm, ReceiptImportsTheOrderAndTakesItsHeader) {
  QString order;
  {
    // The order window is gone before the receipt window opens. Only the number is kept, so the
    // receipt has to get the order from the database.
    TF_Cgd f;
    f.show();
    order = enterAndApprove(f);
    f.hide();
  }
  TF_Cgjh r;
  r.show();
  ASSERT_TRUE(r.btnImportDD->isVisible());
  // Clears the supplier, so that the name checked after the import can only have come from the
  // order.
  r.tghs->setCurrentIndex(-1);
  // Counts the import dialogs the callback met. Without this count a dialog that never opened
  // would skip the checks inside the callback unnoticed.
  int shown = 0;
  {
    ScopedModalRunner run([&](QDialog* d) {
      auto* dlg = dynamic_cast<TF_Cgjh_ImportDD*>(d);
      // Another dialog than the expected one is answered with 0, the value of QDialog::Rejected,
      // and is not counted.
      if (!dlg) return 0;
      ++shown;
      dlg->tdate31->setDateText("2000-01-01");
      dlg->btnSearch3Click();
      EXPECT_EQ(dlg->gridOrders->rowCount(), 1);
      EXPECT_EQ(dlg->gridLines->rowCount(), 2);
      dlg->show();
      QCoreApplication::processEvents();
      EXPECT_TRUE(dlg->grab().save(screens() + "/cgjh_importdd.png"));
      dlg->btnOKClick();
      return dlg->result();
    });
    r.btnImportDDClick();
  }
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(r.cxGridView->rowCount(), 2);
  EXPECT_EQ(r.tsn2->text(), order);
  EXPECT_EQ(r.tghs->currentText(), "乙工厂");
  EXPECT_EQ(r.tnote->text(), "");
  EXPECT_DOUBLE_EQ(r.tyfje->value(), 120);
  // The imported lines already stand under the receipt's number before it is saved. Both must name
  // the order in gl_djh2 and have id3 filled.
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and gl_djh2=? and id3 is not null", {r.shownNumber(), order}), 2);
  r.hide();
  // Without purchase orders the receipt offers no import.
  Session().PurchaseOrdersEnabled = "0";
  // A second window is built after the switch is turned off; the visibility is checked on this new
  // one, not on the window opened before.
  TF_Cgjh plain;
  plain.show();
  EXPECT_FALSE(plain.btnImportDD->isVisible());
  DialogScript d;
  d.answer(MsgResult::No);
  plain.hide();
}

// Installs the order templates in the program's report folder; returns the folder.
QString InstallOrderTemplates() {
  // Cuts the file name off the template path: "/x/report/cgd.qrt" gives "/x/report".
  const QString target = QDir(ReportTemplatePath("cgd")).absolutePath().section('/', 0, -2);
  QDir().mkpath(target);
  // The templates are found from the path of this source file, two folders up, so the source tree
  // must be present when the test runs.
  const QDir src(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report"));
  for (const QString& f : src.entryList({"cgd*.qrt"}, QDir::Files)) {
    // QFile::copy does not overwrite. Without the removal an older template in the target folder
    // would stay in use.
    QFile::remove(target + '/' + f);
    QFile::copy(src.filePath(f), target + '/' + f);
  }
  return target;
}

TEST_F(CgdForm, PrintOnSaveFollowsThePurchaseSwitchAndAMissingTemplatePrintsNothing) {
  const QString folder = InstallOrderTemplates();
  QStringList printed;
  // The printer callback only notes the supplier name. It holds a reference to the local list, so
  // it has to be taken out again before the test returns.
  SetReportPrinter([&](TReport& r) { printed << r.variable("ghsName"); });
  Session().AutoPrintPurchaseOnSave = "1";
  // With the sales switch off, a printout can only be due to the purchase switch.
  Session().AutoPrintSalesOnSave = "0";
  {
    TF_Cgd f;
    f.show();
    enterAndApprove(f);
    f.hide();
  }
  // The order is both saved and approved by now, and the two steps together may print only once.
  ASSERT_EQ(printed.size(), 1);
  EXPECT_EQ(printed.first(), "乙工厂");
  // Without the template the operator is told and nothing goes to the printer.
  QFile::remove(folder + "/cgd.qrt");
  // Drops the first printout, so that the empty list at the end speaks for the second order alone.
  printed.clear();
  {
    TF_Cgd f;
    f.show();
    f.tghs->setCurrentIndex(f.tghs->findText("乙工厂"));
    const QString n = AddPurchaseOrderLines(f.shownNumber(), f.dateCg->dateText(), {{"G1", {}, 1, 1, 8}});
    f.openGridViewData(n);
    f.updateBottomJe();  // the due the window shows for the lines it shows
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
    // The order is stored although its template is missing: a failed printout does not undo the
    // save.
    EXPECT_EQ(RowCount("tzb_cgd", "gl_djh=?", {n}), 1);
    EXPECT_FALSE(d.lastText().isEmpty());
    f.hide();
  }
  EXPECT_TRUE(printed.isEmpty());
  SetReportPrinter({});
}

TEST_F(CgdForm, StoredOrderPrintsItsSupplierAndLines) {
  InstallOrderTemplates();
  QString order;
  {
    TF_Cgd f;
    f.show();
    order = enterAndApprove(f);
    f.hide();
  }
  TReport report;
  LoadReportTemplate(report, PurchaseOrderTemplate());
  // The window that entered the order no longer exists, so the supplier, the approver and the
  // lines have to come from the stored rows.
  PrepareStoredDocPrint(report, order, "cgd", "CD");
  EXPECT_EQ(report.variable("ghsName"), "乙工厂");
  EXPECT_EQ(report.variable("checker"), "amy");
  const QString pdf = QCoreApplication::applicationDirPath() + "/../artifacts/print_purchase_order.pdf";
  QDir().mkpath(QFileInfo(pdf).absolutePath());
  report.exportPdf(pdf);
  // QFileInfo gives size 0 for a file that does not exist, so this also catches an export that
  // wrote nothing.
  EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(CgdForm, ScanThenChangeThePendingOrderAndDeleteALine) {
  TF_Cgd f;
  f.show();
  ASSERT_TRUE(f.RzPanel_Tm->isVisible());
  f.tghs->setCurrentIndex(f.tghs->findText("乙工厂"));
  for (const char* code : {"6901", "6902"}) f.tSptmEnter(code);
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  // The code box is emptied after a scan, ready for the next code.
  EXPECT_TRUE(f.RzPanel_Tm->tSptm->text().isEmpty());
  // Read before saving, because the save moves the window on to another number.
  const QString n = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* m = dynamic_cast<TF_Cgd_Modi*>(d);
      if (!m) return 0;
      EXPECT_EQ(m->comGhs->currentText(), "乙工厂");
      m->tnote->setText("电话确认");
      m->btnOKClick();
      return m->result();
    });
    f.btnModiHeadClick();
  }
  EXPECT_EQ(Text("select j_note from tzb_cgd where gl_djh=?", {n}), "电话确认");
  // The lines have to be shown again after the header change, since the delete command below works
  // on the selected one.
  ASSERT_EQ(f.cxGrid21View->rowCount(), 2);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnDeleClick();
  }
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=?", {n}), 1);
  f.hide();
}

}  // namespace

namespace {

// The pending orders by date, oldest first or, with "倒序", newest first; the supplier of the
// selected order shows above its lines.
TEST_F(CgdForm, PendingOrdersFollowTheDateOrder) {
  QStringList saved;
  // The later date is saved first. Date order is thus the reverse of entry order, and a list
  // merely in entry order would fail the first check.
  for (const QString date : {QStringLiteral("2025-01-12"), QStringLiteral("2025-01-09")}) {
    TPurchaseOrderInput in;
    in.number = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), date), date, {{"G1", {}, 1, 2, 8}});
    in.supplierText = "乙工厂";
    in.supplierSn = "S1";
    in.warehouseText = "主仓库";
    in.warehouseSn = "100001";
    in.clerkText = "张三";
    in.clerkSn = "100001";
    in.date = date;
    // 2 pieces at 8, paid in full.
    in.due = in.paid = 16;
    DialogScript d;
    d.answer(MsgResult::Yes);
    const TSaveResult r = SavePurchaseOrder(in);
    ASSERT_TRUE(r.saved);
    saved << r.number;
  }
  TF_Cgd f;
  f.show();
  f.pages->setCurrentIndex(1);
  f.btnSearch2Click();
  // Reads the grid anew at each call, so the same helper serves before and after the sort order
  // changes.
  const auto listed = [&] {
    QStringList out;
    for (int r = 0; r < f.cxGrid2View->rowCount(); ++r) out << f.cxGrid2View->value(r, "gl_djh").toString();
    return out;
  };
  EXPECT_EQ(listed(), QStringList({saved[1], saved[0]}));
  // Choosing the order is enough to sort the list again; no search is called in between.
  f.comSort->setCurrentIndex(f.comSort->findText("倒序"));
  EXPECT_EQ(listed(), QStringList({saved[0], saved[1]}));
  EXPECT_EQ(f.lblGhsName->text(), "乙工厂");
  EXPECT_TRUE(f.btnAdd->isEnabled());
  f.hide();
}

}  // namespace
