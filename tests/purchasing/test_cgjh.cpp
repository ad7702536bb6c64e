// The purchase receipt window, offscreen with scripted dialogs.
#include "purchasefixture.h"

#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "base/lookups.h"
#include "ledger/postingutil.h"
#include "document/docwidgets.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/cgjh.h"
#include "purchasing/purchasestaging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {


// Drives the purchase receipt window: scanning, saving, approval on the pending tab, refused
// commands, closing with a draft, and printing. Scanned lines stand in tzb_jhsp under the shown
// number before a header exists; saving writes the header to tzb_jhd and gives the window a new
// number. Tests that look a receipt up afterwards therefore read shownNumber() before they save.
// Changing to tab 1 loads the pending receipts and the lines of the selected one. Session switches
// that shape the window are set before it is built.
class Cgjh : public ::testing::Test {
protected:
  PurchaseDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.DocDateDefault = "0";
    s.PurchasePaidDefault = "0";
  }
};

TEST_F(Cgjh, ScanSaveAndApproveFromThePendingTab) {
  TF_Cgjh f;
  f.show();
  EXPECT_EQ(f.tghs->currentText(), DefaultSupplierName());
  f.tghs->setCurrentIndex(f.tghs->findText("乙工厂"));
  // Choosing a supplier also puts its key in the session, where code outside this window can read
  // it.
  EXPECT_EQ(Session().PickSupplierSn, "S1");
  for (const char* code : {"6901", "6902"}) f.tSptmEnter(code);
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  // The edit goes in as if typed into the first row. The amount due has to be worked out again at
  // once, and the amount paid follows it.
  f.gridCellEdited(0, "jh_sl", "4");
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 20);
  EXPECT_DOUBLE_EQ(f.tsfje->value(), 20);
  const QString number = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // F5 takes the same way as the OK button, including its question; true means that the window
    // used the key.
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
    EXPECT_EQ(d.lastText(), PurchaseDocSpec().texts.confirmPending);
  }
  // Status 0 is a pending receipt: the header is stored, but the stock has not moved yet.
  EXPECT_EQ(RowCount("tzb_jhd", "j_sn=? and j_status=0 and ghs_sn='S1'", {number}), 1);
  EXPECT_EQ(f.cxGridView->rowCount(), 0);  // a new, empty receipt
  EXPECT_NE(f.shownNumber(), number);

  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 2);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_CheckClick();
  }
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  // Only the approval moves the stock: 20 before it plus the 4 typed into the first row.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 24);
  f.hide();
}

TEST_F(Cgjh, PendingLineCommandsCheckTheirRightsWhenTheyRun) {
  TF_Cgjh f;
  f.show();
  f.tSptmEnter("6901");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid3View->rowCount(), 1);
  ExecSql("insert into tzb_role (r_sn, r_name, cggl) values ('100002', '采购员', '111111111111111000')");
  // The role changes only after the window is open and the receipt is saved. A right read once
  // when the window opened would still let the commands through.
  Session().CurRoleSn = "100002";
  // Taken after the role is inserted, so that a difference could only come from the refused
  // commands.
  const QString before = DatabaseSnapshot();
  // No answer is queued, as a command has to stop at its refusal before it asks anything.
  DialogScript d;
  f.btnTab2ModiClick();
  EXPECT_EQ(d.lastText(), PurchaseDocSpec().texts.noRightLineEdit);
  f.pendingCellEdited(0, "jh_sl", "5");
  EXPECT_EQ(d.lastText(), PurchaseDocSpec().texts.noRightLineEdit);
  f.btn_DeleClick();
  EXPECT_EQ(d.lastText(), PurchaseDocSpec().texts.noRightDelete);
  EXPECT_EQ(DatabaseSnapshot(), before);
  f.hide();
}

TEST_F(Cgjh, ClosingWithADraftAndNoDeletesOnlyOwnLines) {
  TF_Cgjh f;
  f.show();
  f.tSptmEnter("6901");
  // A line of another operator under the very same number. Deleting the draft by number alone
  // would take it along.
  posting::InsertRow("tzb_jhsp", {{"j_sn", f.shownNumber()}, {"g_sn", "G2"}, {"a_name", "bob"}});
  DialogScript d;
  d.answer(MsgResult::No);
  // True lets the window close; the No has dropped the draft instead of keeping the window open.
  EXPECT_TRUE(f.FormClose());
  EXPECT_EQ(RowCount("tzb_jhsp", "a_name='amy'"), 0);
  EXPECT_EQ(RowCount("tzb_jhsp", "a_name='bob'"), 1);
}

// With stock-in later, the ticked "直接入库" receives the goods also when the receipt is saved
// through the close question while the pending tab is in front.
TEST_F(Cgjh, DirectStockInHoldsWhenSavedOnClosingFromThePendingTab) {
  Session().GoodsReceiptEnabled = "1";
  Session().ApproveOnSave = "0";
  TF_Cgjh f;
  f.show();
  f.tSptmEnter("6901");
  const QString number = f.shownNumber();
  ASSERT_TRUE(f.chkZj->isVisible());
  f.chkZj->setChecked(true);
  // The tick sits on the entry tab, which is now behind the pending tab. The save has to go by its
  // state and not by whether it can be seen.
  f.pages->setCurrentIndex(1);
  DialogScript d;
  d.answer(MsgResult::Yes);  // save on closing
  d.answer(MsgResult::Yes);  // the save's confirmation
  EXPECT_TRUE(f.FormClose());
  EXPECT_EQ(Text("select j_crk||'|'||j_qk from tzb_jhd where j_sn=?", {number}), "1|1");
  // The condition jh_sl>0 is needed because a line with both quantities at 0 would also count as
  // fully received.
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and jh_rksl=jh_sl and jh_sl>0", {number}), 1);
}

TEST_F(Cgjh, PreviewAndPrintOnSaveTakeTheReceiptsLines) {
  // The templates come with the program, in its folder "report".
  const QString target = QFileInfo(ReportTemplatePath("cgjh")).absolutePath();
  QDir().mkpath(target);
  // QFile::copy leaves a file that is already there alone and returns false, so on a repeated run
  // the ignored result does no harm.
  for (const QString& f : PurchaseTemplateSource().entryList({"cgjh*.qrt"}, QDir::Files))
    QFile::copy(PurchaseTemplateSource().filePath(f), target + '/' + f);
  Session().AutoPrintPurchaseOnSave = "1";
  TF_Cgjh f;
  f.show();
  for (const char* code : {"6901", "6902"}) f.tSptmEnter(code);
  // -1 tells a callback that was never called from one that found an empty dataset, which would
  // give 0.
  int previewed = -1, printed = -1;
  // The count is taken inside the callback, while the dataset still holds the lines of this very
  // printout.
  SetReportViewer([&](TReport&) { previewed = F_DataModule->Q_GoodsPrin.recordCount(); });
  SetReportPrinter([&](TReport&) { printed = F_DataModule->Q_GoodsPrin.recordCount(); });
  // The preview runs on the draft, before the receipt is saved; the print below comes from the
  // save itself.
  f.btnPrin_XClick();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  // Both callbacks refer to local variables of this test and must not outlive it.
  SetReportViewer({});
  SetReportPrinter({});
  EXPECT_EQ(previewed, 2);
  EXPECT_EQ(printed, 2);
  f.hide();
}

TEST_F(Cgjh, HeaderExtrasAreSavedAndThePendingListPrints) {
  // The list is empty when the template does not exist, so the loop also serves as the check for
  // the file.
  for (const QString& f : PurchaseTemplateSource().entryList({"cgjhdsh.qrt"}, QDir::Files)) {
    QDir().mkpath(QFileInfo(ReportTemplatePath("cgjhdsh")).absolutePath());
    QFile::copy(PurchaseTemplateSource().filePath(f), ReportTemplatePath("cgjhdsh"));
  }
  TSessionState& s = Session();
  s.InvoicesEnabled = "1";
  s.CourierPrintEnabled = "1";
  s.FreightPayerDefault = "0";
  TF_Cgjh f;
  f.show();
  // The freight tick follows FreightPayerDefault, which is why the session is set before the
  // window is built. The save below stores the ticked state as posting::kOurFreight.
  EXPECT_TRUE(f.chkYf->isChecked());
  f.tSptmEnter("6901");
  f.tfpno->setText("FP-7");
  f.tyf->setValue(12);
  const QString number = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  EXPECT_EQ(Text("select j_fpno from tzb_jhd where j_sn=?", {number}), "FP-7");
  EXPECT_DOUBLE_EQ(Num("select j_yf from tzb_jhd where j_sn=?", {number}), 12);
  EXPECT_EQ(Text("select j_yffs from tzb_jhd where j_sn=?", {number}), posting::kOurFreight);
  f.pages->setCurrentIndex(1);
  int pages = 0;
  QString firstNumber;
  SetReportViewer([&](TReport& r) {
    // The page count is read while the viewer has the report; only the plain values are kept for
    // the checks.
    pages = r.pageCount();
    firstNumber = r.hasDataset("frxDBDataset1") ? "ok" : "";
  });
  f.btn_PrinClick();
  SetReportViewer({});
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(firstNumber, "ok");
  f.hide();
}

TEST_F(Cgjh, RendersWithData) {
  TF_Cgjh f;
  f.show();
  // The third scan repeats the first code, so goods already on the receipt are scanned again as
  // well.
  for (const char* code : {"6901", "6902", "6901"}) f.tSptmEnter(code);
  f.gridCellEdited(0, "jh_sl", "12");
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(f.grab().save(dir + "/cgjh.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  // The second picture needs the save above: without it the pending tab would have no receipt to
  // show.
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/cgjh_pending.png"));
  EXPECT_GT(QFileInfo(dir + "/cgjh.png").size(), 0);
  f.hide();
}

}  // namespace
