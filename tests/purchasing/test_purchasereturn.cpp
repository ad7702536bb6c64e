// Purchase returns: the stock check, negative amounts, approval into the ledgers, the whole
// return of a receipt marked once.
#include "purchasefixture.h"

#include "common/onnextwrite.h"
#include "ledger/ledgercheck.h"
#include "ledger/purchasepost.h"
#include "ledger/stockpost.h"
#include "purchasing/purchasereturn.h"

#include <gtest/gtest.h>

namespace {

// Returns are saved with the stock check strict, so a shortage refuses the save unless a test sets
// AllowZeroStockOut to "1". The tests count on 20 pieces of G1 and none of G2 in warehouse 100001.
class PurchaseReturn : public ::testing::Test {
protected:
  PurchaseDb db;
  void SetUp() override {
    Session().AllowZeroStockOut = "0";
    Session().PurchasePaidDefault = "0";
  }
  static TPurchaseReturnInput input(const QString& number) { return PurchaseDb::returnInput(number); }
  static QString first() { return EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()); }
};

TEST_F(PurchaseReturn, RefusedByTheStockCheckOrAskedWhenShortStockIsAllowed) {
  // G2 has no stock in the warehouse.
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G2", 2, 3}});
  // The whole database is compared before and after, so a refused save may not leave even a
  // partial header or a changed line.
  const QString before = DatabaseSnapshot();
  {
    DialogScript d;
    EXPECT_FALSE(SavePurchaseReturn(input(n)).saved);
    EXPECT_EQ(d.lastText(), CheckDocStock(n, "100001", "CT"));
    // Without this, two empty texts would satisfy the comparison above and the refusal would have
    // no reason shown.
    EXPECT_FALSE(d.lastText().isEmpty());
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  // The same shortage now becomes a question. It comes first, with the same text as the refusal,
  // and the second Yes is for the question that follows it.
  Session().AllowZeroStockOut = "1";
  DialogScript d;
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  EXPECT_TRUE(SavePurchaseReturn(input(n)).saved);
  EXPECT_EQ(d.texts().first(), CheckDocStock(n, "100001", "CT"));
}

TEST_F(PurchaseReturn, StoredNegativeAndApprovedIntoTheLedgers) {
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 4, 5}});
  // The draft's amount is positive, 4 x 5 = 20. The sign is turned only when the header is stored,
  // where both the due and the received amount become -20.
  EXPECT_DOUBLE_EQ(PurchaseReturnDueOfNumber(n), 20);
  DialogScript d;
  d.answer(MsgResult::Yes);
  const TSaveResult r = SavePurchaseReturn(input(n));
  ASSERT_TRUE(r.saved);
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_thd where gl_djh=?", {n}), -20);
  EXPECT_DOUBLE_EQ(Num("select th_sfje from tzb_thd where gl_djh=?", {n}), -20);
  EXPECT_EQ(Text("select th_status from tzb_thd where gl_djh=?", {n}), "0");
  ASSERT_EQ(ApprovePurchaseReturnNumber(n), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select th_checker from tzb_thd where gl_djh=?", {n}), "amy");
  // The stock falls from 20 to 16.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 16);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and gl_flag='ct'", {n}), 1);
  // The stock walk finds the posting's figures.
  const StockWalkResult w = RecalcStockRun("G1", "100001", "2025-01-01");
  // The walk recalculates the stock from the ledger and would rewrite rows that differ. No row
  // written means the posting left the same figures the walk arrives at.
  EXPECT_EQ(w.rowsWritten, 0);
  EXPECT_DOUBLE_EQ(w.stock, 16);
  // A second approval must be recognised and must not post again, or the stock would drop to 12.
  EXPECT_EQ(ApprovePurchaseReturnNumber(n), ApproveOutcome::AlreadyApproved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 16);
}

TEST_F(PurchaseReturn, ApprovalRechecksTheStock) {
  // 15 of the 20 in stock pass the check when the return is saved.
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 15, 5}});
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(input(n)).saved);
  }
  // Meanwhile most of the stock left.
  ExecSql("update tzb_kcsp set kc_sl=10, kc_zsl=10 where g_sn='G1' and ck_sn='100001'");
  // The warehouse row and the goods total are lowered together, so they still agree. Only the
  // shortage, 15 wanted and 10 there, can decline the approval.
  ExecSql("update tzb_goods set g_kc=10 where g_sn='G1'");
  DialogScript d;
  EXPECT_EQ(ApprovePurchaseReturnNumber(n), ApproveOutcome::Declined);
  EXPECT_EQ(Text("select th_status from tzb_thd where gl_djh=?", {n}), "0");
}

TEST_F(PurchaseReturn, WholeReturnMarksTheReceiptOnce) {
  // The receipt is inserted directly as approved and not yet returned. It has no lines, since this
  // test only looks at the mark the save puts on it.
  ExecSql("insert into tzb_jhd (j_sn, ghs_sn, ck_sn, j_status, j_th) values ('CJ9', 'S1', '100001', 1, 0)");
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 1, 5}});
  TPurchaseReturnInput in = input(n);
  // Naming the source receipt is what makes this a whole return; the save then sets j_th on it and
  // stores the return's number in j_dhdid.
  in.sourceReceipt = "CJ9";
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(SavePurchaseReturn(in).saved);
  EXPECT_EQ(Text("select j_th from tzb_jhd where j_sn='CJ9'"), "1");
  EXPECT_EQ(Text("select j_dhdid from tzb_jhd where j_sn='CJ9'"), n);
}

TEST_F(PurchaseReturn, PendingLineEditRecomputesTheNegativeHeader) {
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 2, 5}});
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(input(n)).saved);
  }
  const qint64 id = Num("select id from tzb_thsp where gl_djh=?", {n});
  // Changing 2 pieces to 3 gives 3 x 5 = 15. The line keeps a positive amount while the stored
  // header follows with -15.
  EXPECT_TRUE(EditPurchaseReturnLine(id, "sl", "3", true, n));
  EXPECT_DOUBLE_EQ(Num("select th_zje from tzb_thsp where id=?", {id}), 15);
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_thd where gl_djh=?", {n}), -15);
  // A role without the return right may not change it.
  ExecSql("insert into tzb_role (r_sn, r_name, cggl) values ('100002', '采购员', '100000000000000000')");
  Session().CurRoleSn = "100002";
  DialogScript d;
  EXPECT_FALSE(EditPurchaseReturnLine(id, "sl", "1", true, n));
  // The refused edit must leave the 3 pieces of the earlier one.
  EXPECT_DOUBLE_EQ(Num("select th_sl from tzb_thsp where id=?", {id}), 3);
}

}  // namespace

#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "purchasing/cgth.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>

namespace {

TEST_F(PurchaseReturn, WindowSavesShowsPositiveAndApprovesFromThePendingTab) {
  Session().CanSeeCostPrice = true;
  TF_Cgth f;
  f.show();
  // The supplier has to be chosen before there are lines, because the box is locked as soon as the
  // return has some.
  f.tghs->setCurrentIndex(f.tghs->findText("乙工厂"));
  const QString n = AddPurchaseReturnLines(f.shownNumber(), QDate::currentDate().toString("yyyy-MM-dd"), {{"G1", 2, 5}});
  ASSERT_EQ(n, f.shownNumber());
  // The line was added behind the window's back, so the grid and the totals are refreshed by hand,
  // in this order.
  f.openGridViewData(n);
  f.updateBottomJe();
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 10);
  EXPECT_FALSE(f.tghs->isEnabled());  // the supplier stays that of the lines
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/cgth.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // F5 saves the return being entered. The window shows 10 and the header stores -10, and
    // afterwards the window offers a new number for the next return.
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
  }
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_thd where gl_djh=?", {n}), -10);
  EXPECT_NE(f.shownNumber(), n);
  // The second tab lists the saved returns awaiting approval, with the lines of the selected one
  // below.
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid6View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid7View->rowCount(), 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_CheckClick();
  }
  EXPECT_EQ(f.cxGrid6View->rowCount(), 0);
  // Approval takes the 2 pieces out of the stock of 20.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 18);
  f.hide();
}

TEST_F(PurchaseReturn, CancelOnTheCloseQuestionKeepsTheReceiptReturnedWhole) {
  TF_Cgth f;
  f.show();
  // The line is needed for the close question to come up.
  AddPurchaseReturnLines(f.shownNumber(), QDate::currentDate().toString("yyyy-MM-dd"), {{"G1", 1, 5}});
  // This session value remembers the receipt picked for a whole return. Cancel goes back to the
  // entry and must keep it, or the later save would not mark the receipt. No drops the draft and
  // must clear it, or the next return would be tied to this receipt.
  Session().PickedSalesDocNo = "CJ9";
  DialogScript d;
  d.answer(MsgResult::Cancel);
  f.reject();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(Session().PickedSalesDocNo, "CJ9");
  d.answer(MsgResult::No);
  f.reject();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(Session().PickedSalesDocNo.isEmpty());
}

// The close box closes the window as Escape does: answered "No", the receipt picked for a
// whole return is forgotten.
TEST_F(PurchaseReturn, TheCloseBoxForgetsTheReceiptPicked) {
  TF_Cgth f;
  f.show();
  AddPurchaseReturnLines(f.shownNumber(), QDate::currentDate().toString("yyyy-MM-dd"), {{"G1", 1, 5}});
  Session().PickedSalesDocNo = "CJ9";
  DialogScript d;
  d.answer(MsgResult::No);
  f.close();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(Session().PickedSalesDocNo.isEmpty());
}

TEST_F(PurchaseReturn, YesOnTheCloseQuestionClosesOnlyWhenTheSaveSucceeded) {
  TF_Cgth f;
  f.show();
  // G2 has no stock in the warehouse: the save is refused by the stock check.
  const QString n = AddPurchaseReturnLines(f.shownNumber(), QDate::currentDate().toString("yyyy-MM-dd"), {{"G2", 2, 3}});
  f.openGridViewData(n);
  f.updateBottomJe();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.reject();
    // The order of the messages matters: first the close question, then the stock refusal from the
    // save that Yes started.
    EXPECT_EQ(d.texts().first(), PurchaseReturnDocSpec().texts.closeUnsaved);
    EXPECT_EQ(d.lastText(), CheckDocStock(n, "100001", "CT"));
  }
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.shownNumber(), n);
  // After the failed save the line still stands under the same number and no header was stored, so
  // the operator can go on with the entry.
  EXPECT_EQ(RowCount("tzb_thsp", "gl_djh=?", {n}), 1);
  EXPECT_EQ(RowCount("tzb_thd"), 0);
  // Once the stock allows it, Yes saves and closes.
  Session().AllowZeroStockOut = "1";
  DialogScript d;
  // With a shortage now allowed, Yes is needed for the close question, for the shortage and for
  // the save's own question.
  for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
  f.reject();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(RowCount("tzb_thd", "gl_djh=?", {n}), 1);
}

}  // namespace

namespace {

// Adds an approved receipt of 3 G1 at 6 and 2 G2 at 4, 18 + 8 = 26 in all. Its approval also
// brings the goods into stock. G2 has none otherwise, and returning its 2 pieces would be refused
// by the strict stock check.
class WholeReturn : public PurchaseReturn {
protected:
  QString receipt;
  void SetUp() override {
    // The base class sets the session values that the saves below depend on, so it must run first.
    PurchaseReturn::SetUp();
    QString n = AddPurchaseLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {{"G1", {}, 1, 3, 6}, {"G2", {}, 1, 2, 4}});
    n = PurchaseDb::save(PurchaseDb::input(n)).number;
    DialogScript d;
    EXPECT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved);
    receipt = n;
  }
};

TEST_F(WholeReturn, AReceiptIsReturnedWholeOnlyOnce) {
  TWholeReturnSource src;
  QString n;
  ASSERT_TRUE(CopyReceiptForWholeReturn(receipt, first(), PurchaseDb::date(), &src, &n));
  // Both lines are copied, and each names the receipt it came from in gl_djh2.
  EXPECT_EQ(RowCount("tzb_thsp", "gl_djh=? and gl_djh2=?", {n, receipt}), 2);
  EXPECT_DOUBLE_EQ(PurchaseReturnDueOfNumber(n), 26);
  // A second draft of the same receipt before the first is saved.
  TWholeReturnSource src2;
  QString n2;
  // The second draft is made as another operator, so that two drafts of the same receipt stand
  // side by side. At this point neither is saved, and the receipt is therefore still open for
  // copying.
  Session().CurOperatorName = "bob";
  ASSERT_TRUE(CopyReceiptForWholeReturn(receipt, first(), PurchaseDb::date(), &src2, &n2));
  Session().CurOperatorName = "amy";
  TPurchaseReturnInput in = input(n);
  in.sourceReceipt = receipt;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(in).saved);
  }
  EXPECT_EQ(Text("select j_dhdid from tzb_jhd where j_sn=?", {receipt}), n);
  DialogScript d;
  // Once the receipt carries the mark, the copy is refused at the start.
  EXPECT_FALSE(CopyReceiptForWholeReturn(receipt, first(), PurchaseDb::date(), &src, &n));
  EXPECT_EQ(d.lastText(), kReturnedWholeAlready);
  // The other draft cannot be saved as a second whole return either.
  Session().CurOperatorName = "bob";
  TPurchaseReturnInput in2 = input(n2);
  in2.sourceReceipt = receipt;
  // This draft was copied before the mark was set, so the check at copying could not stop it. The
  // save has to check the receipt again.
  EXPECT_FALSE(SavePurchaseReturn(in2).saved);
  EXPECT_EQ(d.lastText(), kReturnedWholeAlready);
  // A return's own number is refused.
  EXPECT_FALSE(CopyReceiptForWholeReturn(n, first(), PurchaseDb::date(), &src, &n2));
  EXPECT_EQ(d.lastText(), "单据" + n + "不能退货，只有“CJ”开头的单据才能退货！");
}

// Two workstations draft whole returns of one receipt; the other saves its return the moment
// this one's save begins to write, after this one's checks found the receipt not yet returned.
// This save is refused inside its write: the receipt is returned whole once.
TEST_F(WholeReturn, ASecondWorkstationsWholeReturnSavedMeanwhileRefusesThisOne) {
  TWholeReturnSource src, src2;
  QString n, n2;
  ASSERT_TRUE(CopyReceiptForWholeReturn(receipt, first(), PurchaseDb::date(), &src, &n));
  // A second connection to the same database file plays the other workstation. Functions such as
  // ExecSql and the saves go through the global F_DataModule, so pointing it at this object makes
  // them run there.
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  // Bob drafts his return at his own workstation (whose draft number is its own).
  Session().CurOperatorName = "bob";
  F_DataModule = &second;
  const bool copied = CopyReceiptForWholeReturn(receipt, first(), PurchaseDb::date(), &src2, &n2);
  // The global pointer is put back before the ASSERT, because a failure would leave the test and
  // destroy the object it points to.
  F_DataModule = &db.dm();
  ASSERT_TRUE(copied);
  Session().CurOperatorName = "amy";
  {
    // The callback runs when the first connection begins its next write, on the second connection.
    // By then the outer save has passed its checks, so only a check made inside the write can
    // still notice the other return.
    OnNextWrite meanwhile(db.dm(), second, [&] {
      Session().CurOperatorName = "bob";
      TPurchaseReturnInput in2 = input(n2);
      in2.sourceReceipt = receipt;
      DialogScript d;
      d.answer(MsgResult::Yes);
      EXPECT_TRUE(SavePurchaseReturn(in2).saved);
      // The outer save goes on after the callback returns, so the operator has to be amy again.
      Session().CurOperatorName = "amy";
    });
    TPurchaseReturnInput in = input(n);
    in.sourceReceipt = receipt;
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_FALSE(SavePurchaseReturn(in).saved);
    // Confirms that the other save really came in between; otherwise the refusal would have some
    // other cause.
    ASSERT_TRUE(meanwhile.fired());
    EXPECT_EQ(d.lastText(), kReturnedWholeAlready);
  }
  // The receipt belongs to the return that was stored first, and the refused one leaves no header,
  // so a single return exists in the end.
  EXPECT_EQ(Text("select j_dhdid from tzb_jhd where j_sn=?", {receipt}), n2);
  EXPECT_EQ(RowCount("tzb_thd", "gl_djh=?", {n}), 0);
  EXPECT_EQ(RowCount("tzb_thd"), 1);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(WholeReturn, CancelOnTheCloseQuestionThenSaveStillMarksTheReceipt) {
  TF_Cgth f;
  // The copy is made before the window is shown, so the activation that follows must not start a
  // fresh, empty return over it.
  ASSERT_TRUE(f.startWholeReturn(receipt));
  f.show();
  EXPECT_EQ(f.cxGridView->rowCount(), 2);  // the activation kept the copy
  EXPECT_EQ(f.tghs->currentText(), "乙工厂");
  DialogScript d;
  d.answer(MsgResult::Cancel);
  f.reject();
  ASSERT_TRUE(f.isVisible());
  // The number is read before saving, since a successful save moves the window on to the next one.
  const QString n = f.shownNumber();
  d.answer(MsgResult::Yes);
  f.btnOKClick();
  // The receipt is marked although the close question came up in between, so Cancel must not have
  // forgotten the source.
  EXPECT_EQ(Text("select j_th from tzb_jhd where j_sn=?", {receipt}), "1");
  EXPECT_EQ(Text("select j_dhdid from tzb_jhd where j_sn=?", {receipt}), n);
  f.hide();
}

TEST_F(WholeReturn, DeletingTheLastLineOfThePendingReturnClearsTheMark) {
  TF_Cgth f;
  ASSERT_TRUE(f.startWholeReturn(receipt));
  f.show();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  ASSERT_EQ(Text("select j_th from tzb_jhd where j_sn=?", {receipt}), "1");
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid7View->rowCount(), 2);
  DialogScript d;
  // Each deletion asks once. The first leaves one line and the return stays pending; the second
  // removes the last line, and with it the return disappears from the list and the receipt becomes
  // free again.
  for (int i = 0; i < 2; ++i) {
    d.answer(MsgResult::Yes);
    f.btnDeleClick();
  }
  EXPECT_EQ(f.cxGrid6View->rowCount(), 0);
  EXPECT_EQ(Text("select j_th from tzb_jhd where j_sn=?", {receipt}), "0");
  // Both parts of the mark have to go, the flag and the number of the return.
  EXPECT_EQ(Text("select j_dhdid from tzb_jhd where j_sn=?", {receipt}), "");
  f.hide();
}

}  // namespace

#include "purchasing/cgthcheck.h"
#include <QLabel>
#include <QLineEdit>

namespace {

TEST_F(PurchaseReturn, ApprovalDialogStoresTheReceivedAmountAndApprovesOnce) {
  Session().CanSeeCostPrice = true;
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 4, 25}});
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(input(n)).saved);
  }
  TF_Cgth_Check dlg(n);
  // The header stores -100 for 4 x 25, but the dialog shows and takes positive amounts. The 80
  // entered below is stored as -80.
  EXPECT_EQ(dlg.sh_yfje->text(), "100.00 元");
  dlg.tsfje->setValue(80);
  dlg.tnote->setText("部分退款");
  DialogScript d;
  dlg.saveCheckedValueTab2();
  // A second posting would add another ledger row and lower the stock from 16 to 12, which the
  // last two checks would catch.
  dlg.saveCheckedValueTab2();  // a second F5 does nothing
  EXPECT_EQ(Text("select th_status from tzb_thd where gl_djh=?", {n}), "1");
  EXPECT_DOUBLE_EQ(Num("select th_sfje from tzb_thd where gl_djh=?", {n}), -80);
  EXPECT_EQ(Text("select th_note from tzb_thd where gl_djh=?", {n}), "部分退款");
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {n}), 1);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 16);
}

TEST_F(PurchaseReturn, DeclinedApprovalKeepsTheEnteredValues) {
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 15, 5}});
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(input(n)).saved);
  }
  // With 1 piece left for a return of 15, the approval is declined by the stock check.
  ExecSql("update tzb_kcsp set kc_sl=1, kc_zsl=1 where g_sn='G1'");
  ExecSql("update tzb_goods set g_kc=1 where g_sn='G1'");
  DialogScript d;
  EXPECT_EQ(ApprovePurchaseReturnWith(n, 10, "x", "现金"), ApproveOutcome::Declined);
  // The amount 10 and the note passed in must not be stored when the approval is declined. The
  // header keeps -(15 x 5) = -75 and an empty note.
  EXPECT_DOUBLE_EQ(Num("select th_sfje from tzb_thd where gl_djh=?", {n}), -75);
  EXPECT_EQ(Text("select th_note from tzb_thd where gl_djh=?", {n}), "");
}

// The approval dialog's account (or the one a pending receipt was saved with) deleted by the
// other workstation as the approval begins: the approval is refused inside its transaction and
// neither the return's entered values nor any journal row under the gone account is written.
TEST_F(PurchaseReturn, AnAccountDeletedMeanwhileRefusesTheApproval) {
  // The row has a fixed id, so inserting it again after each deletion restores exactly the same
  // row and the database can be compared with the earlier snapshot.
  const QString addBank =
      QStringLiteral("insert into tzb_yhzh (id, yh_sn, yh_type, yh_name, yh_zje) values (900, '9', '农行合计', '农行', 0)");
  ExecSql(addBank);
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 4, 25}});
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(input(n)).saved);
  }
  DocHead h;
  h.no = QStringLiteral("CJ9");
  h.date = PurchaseDb::date();
  h.partner = QStringLiteral("S1");
  h.due = 30;
  h.paid = 30;
  h.account = QStringLiteral("农行");
  // This receipt, 3 x 10 = 30 paid in full, is saved with the account already in its header. It
  // covers the second way an account reaches an approval, besides being passed in by the dialog.
  const qint64 receipt = db.saveReceipt(h, {{"G1", 3, 10, 1, 0, {}, -1}});
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  const QString gone = QStringLiteral("该银行账户不存在，可能已被其他操作员删除！");
  // Taken once both documents are stored, so any difference later comes from the approvals or from
  // the deleted account.
  const QString before = DatabaseSnapshot();
  {
    // The account still exists when the approval starts and is gone when its write begins. A check
    // made only before the transaction would miss that.
    OnNextWrite remove(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_yhzh where yh_name='农行'")); });
    DialogScript d;
    EXPECT_EQ(ApprovePurchaseReturnWith(n, 80, "部分退款", "农行"), ApproveOutcome::Declined);
    EXPECT_TRUE(remove.fired());
    EXPECT_EQ(d.lastText(), gone);
  }
  // Makes sure the account is restored through the first connection, after the block that worked
  // with the second one.
  F_DataModule = &db.dm();
  ExecSql(addBank);
  EXPECT_EQ(DatabaseSnapshot(), before);
  {
    OnNextWrite remove(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_yhzh where yh_name='农行'")); });
    // This function reports the refusal by throwing AppError and not through an outcome, so
    // reaching the next statement counts as a failure.
    try {
      ApprovePurchaseReceipt(receipt, QStringLiteral("admin"));
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), gone);
    }
    EXPECT_TRUE(remove.fired());
  }
  F_DataModule = &db.dm();
  ExecSql(addBank);
  EXPECT_EQ(DatabaseSnapshot(), before);
  // No journal row may name the deleted account, since it could not be assigned to any account
  // afterwards.
  EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='农行'"), 0);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

}  // namespace

#include "platform/report.h"
#include <QFile>
#include "print/printdoc.h"

namespace {

TEST_F(PurchaseReturn, MissingTemplateIsReportedAndNothingIsShown) {
  const QString n = AddPurchaseReturnLines(first(), PurchaseDb::date(), {{"G1", 1, 5}});
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(input(n)).saved);
  }
  // The file is gone from the folder after this test as well, so tests that print returns copy the
  // templates in first.
  QFile::remove(ReportTemplatePath("cgth"));
  TF_Cgth f;
  f.show();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid6View->rowCount(), 1);
  bool shown = false;
  SetReportViewer([&](TReport&) { shown = true; });
  DialogScript d;
  f.btn_Chakan2Click();
  SetReportViewer({});
  EXPECT_FALSE(shown);
  // The message has to name the template, so that the user can tell which file is absent.
  EXPECT_TRUE(d.lastText().contains("cgth")) << d.lastText().toStdString();
  f.hide();
}

}  // namespace

namespace {

TEST_F(PurchaseReturn, ContinuousPrintPrintsEveryListedReturnWithItsLines) {
  const QString target = QFileInfo(ReportTemplatePath("cgth")).absolutePath();
  QDir().mkpath(target);
  for (const QString& f : PurchaseTemplateSource().entryList({"cgth*.qrt"}, QDir::Files))
    QFile::copy(PurchaseTemplateSource().filePath(f), target + '/' + f);
  Session().CanSeeCostPrice = true;
  // Two pending returns with two lines each. Both lines are G1 at different prices, 5 and 4, and
  // must stay separate. Together they take 5 of the 20 in stock, so the strict check lets both be
  // saved.
  for (double qty : {1.0, 2.0}) {
    const QString n = AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()), PurchaseDb::date(),
                                             {{"G1", qty, 5}, {"G1", 1, 4}});
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(input(n)).saved);
  }
  TF_Cgth f;
  f.show();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid6View->rowCount(), 2);
  QList<int> lines;
  // The row count is taken while each return is printed, as the print query is filled anew for the
  // next one.
  SetReportPrinter([&](TReport&) { lines << F_DataModule->Q_GoodsPrin.recordCount(); });
  DialogScript d;
  d.answer(MsgResult::Yes);
  f.btn_LxdyClick();
  SetReportPrinter({});
  // Two rows for each return show that the lines were neither left over from the first nor added
  // up to 4.
  EXPECT_EQ(lines, QList<int>({2, 2}));
  f.hide();
}

}  // namespace

#include "purchasing/purchasewindow.h"

#include <QPushButton>

namespace {

// Two pending returns of different days: "日期排列：" orders the list and reruns it; the
// supplier of the selected return shows above its lines.
TEST_F(PurchaseReturn, PendingListFollowsTheDateOrderAndNamesTheSupplier) {
  QStringList saved;
  // The later day is saved first, so the order of saving is the opposite of the order by date and
  // cannot pass for it.
  for (const QString date : {QStringLiteral("2025-01-12"), QStringLiteral("2025-01-09")}) {
    const QString n = AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), date), date, {{"G1", 1, 5}});
    TPurchaseReturnInput in = input(n);
    // The date is put into the header as well, because the input helper is given only the number.
    in.date = date;
    DialogScript d;
    d.answer(MsgResult::Yes);
    const TSaveResult r = SavePurchaseReturn(in);
    ASSERT_TRUE(r.saved);
    saved << r.number;
  }
  TF_Cgth f;
  f.show();
  f.pages->setCurrentIndex(1);
  f.btnSearch2Click();
  const auto listed = [&] {
    QStringList out;
    for (int r = 0; r < f.cxGrid6View->rowCount(); ++r) out << f.cxGrid6View->value(r, "gl_djh").toString();
    return out;
  };
  ASSERT_EQ(f.comSort->currentText(), "顺序");
  EXPECT_EQ(listed(), QStringList({saved[1], saved[0]}));  // the older day first
  // Choosing the other order is enough to run the list again; the search button is not pressed.
  f.comSort->setCurrentIndex(f.comSort->findText("倒序"));
  EXPECT_EQ(listed(), QStringList({saved[0], saved[1]}));
  // The expected name is looked up from the selected return through its supplier number, so the
  // check holds whichever row is current.
  EXPECT_EQ(f.lblGhsName->text(), Text("select ghs_name from tzb_ghsxx where ghs_sn=?",
                                       {Text("select ghs_sn from tzb_thd where gl_djh=?", {f.cxGrid6View->currentValue("gl_djh")})}));
  EXPECT_FALSE(f.lblGhsName->text().isEmpty());
  EXPECT_TRUE(f.btnAdd->isEnabled());
  f.resize(1280, 760);
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/cgth_pending.png"));
  // No supplier has this name. With nothing listed there is no selected return, so the name above
  // the lines must be cleared and adding a line must be disabled.
  f.tGhsName->setText("没有这家");
  f.btnSearch2Click();
  EXPECT_EQ(f.cxGrid6View->rowCount(), 0);
  EXPECT_TRUE(f.lblGhsName->text().isEmpty());
  EXPECT_FALSE(f.btnAdd->isEnabled());
  f.hide();
}

TEST_F(PurchaseReturn, PendingLinesPanelTakesItsHeightFromTheWindow) {
  const struct {
    // The panel does not shrink below 245, which windows of 600 and 650 both get. Between 900 and
    // 1060 it grows by 80 for 160 more of window height.
    int window, panel;
  } cases[] = {{600, 245}, {650, 245}, {900, 320}, {1060, 400}};
  for (const auto& c : cases) EXPECT_EQ(PendingLinesHeight(c.window), c.panel) << c.window;
  TF_Cgth f;
  f.show();
  f.resize(1200, 900);
  // A window of 900 gives a panel of 320, and the grid gets that height less 36, which is 284.
  EXPECT_EQ(f.cxGrid7View->height(), 320 - 36);
}

}  // namespace
