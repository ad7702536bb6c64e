// Changing the header of a pending receipt or return.
#include "common/rightslogins.h"
#include "purchasefixture.h"

#include "ledger/ledgercheck.h"
#include "ledger/postingutil.h"
#include "ledger/unpost.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "purchasing/cgjh.h"
#include "purchasing/modidatejh.h"
#include "purchasing/purchasechange.h"
#include "purchasing/purchasereturn.h"

#include <QComboBox>
#include <QLabel>
#include "platform/datagrid.h"
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Changes the header of pending receipts and returns, both by calling ApplyPendingPurchaseChange
// and through the dialog of the receipt window. A change names the document by its former number
// and date: on the same day the number stays, on another day the header and its lines move to a
// fresh one. The function returns the number now valid, or an empty string after it has shown why
// it refused. Refusals are checked by comparing database snapshots, and changes that touch amounts
// or postings also by CheckLedgers.
class PendingChange : public ::testing::Test {
protected:
  PurchaseDb db;
  // Gives a saved receipt with two lines. The second is inserted after the save and belongs to
  // someone else, so a change that moved only the operator's own lines would leave it behind.
  QString pendingReceipt() {
    const QString n = PurchaseDb::scan(PurchaseDb::firstNumber(), "6901");
    EXPECT_TRUE(PurchaseDb::save(PurchaseDb::input(n)).saved);
    // A line another operator added on the pending tab.
    posting::InsertRow("tzb_jhsp", {{"j_sn", n}, {"g_sn", "G2"}, {"a_name", "bob"}, {"jh_sl", 1}});
    return n;
  }
};

TEST_F(PendingChange, NewDateMovesTheHeaderAndEveryLineToAFreshNumber) {
  const QString n = pendingReceipt();
  TPendingPurchaseChange c;
  c.kind = "cgjh";
  c.formerNumber = n;
  c.formerDate = PurchaseDb::date();
  c.date = "2025-01-12";
  c.supplierSn = "S1";
  c.warehouseSn = "100001";
  c.clerkSn = "100001";
  c.note = "改过";
  // The stored amount is passed back unchanged, so the change is about the date, the note and the
  // keys but not the money.
  c.paid = Num("select j_sfje from tzb_jhd where j_sn=?", {n});
  const QString moved = ApplyPendingPurchaseChange(c);
  ASSERT_FALSE(moved.isEmpty());
  EXPECT_NE(moved, n);
  // The number carries the new date after its prefix: 2025-01-12 becomes 250112.
  EXPECT_TRUE(moved.startsWith("CJ250112"));
  // No line may stay under the old number, where no header would be left to show it.
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {n}), 0);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {moved}), 2);
  EXPECT_EQ(Text("select j_note from tzb_jhd where j_sn=?", {moved}), "改过");
  EXPECT_EQ(Text("select j_jhrq from tzb_jhd where j_sn=?", {moved}), "2025-01-12");
  // Only the note changed: the number stays.
  c.formerNumber = moved;
  // The former number and date have to follow the move. With date and formerDate equal again, the
  // second change has no reason to draw a number.
  c.formerDate = c.date;
  c.note = "再改";
  EXPECT_EQ(ApplyPendingPurchaseChange(c), moved);
}

// The dialog stays open while another operator approves the document: the save must leave
// the approved document and its postings alone, and cancelling its approval must restore the
// stock exactly.
// The change dialog is the date right's (qtcz 8): asked again of the account as it stands when
// the change writes, also when the day stays, and a refused change leaves the receipt as it was.
TEST_F(PendingChange, TheChangeAsksTheDateRightInsideTheWrite) {
  namespace rl = rightslogins;
  const QString n = pendingReceipt();
  rl::Create();
  rl::ExpectTheRightAskedInsideEachWrite("qtcz", 8, "您没有权限进行此操作！",
                                        {{"ApplyPendingPurchaseChange", [&] {
                                            TPendingPurchaseChange c;
                                            c.kind = "cgjh";
                                            c.formerNumber = n;
                                            c.formerDate = c.date = PurchaseDb::date();
                                            c.supplierSn = "S1";
                                            c.warehouseSn = "100001";
                                            c.clerkSn = "100001";
                                            c.note = "改过";
                                            c.paid = Num("select j_sfje from tzb_jhd where j_sn=?", {n});
                                            DialogScript d;
                                            // Hands back the refusal's text, or an empty string
                                            // when the change was written. The script lives inside
                                            // the callback, so each call reads its own message.
                                            return ApplyPendingPurchaseChange(c).isEmpty() ? d.lastText() : QString();
                                          }}},
                                        [] { return DatabaseSnapshot(); });
}

TEST_F(PendingChange, DocumentApprovedMeanwhileIsRefusedAndNothingMoves) {
  const QString n = PurchaseDb::scan(PurchaseDb::firstNumber(), "6901");
  TPurchaseHeaderInput in = PurchaseDb::input(n);
  in.settleMode = 0;
  // With settleMode 0, paying 1 less than due gives the receipt a balancing line of -1, so the
  // approval has more to post than the goods alone.
  in.paid = in.due - 1;
  ASSERT_TRUE(PurchaseDb::save(in).saved);
  // Filled before the approval below, as a dialog opened earlier would hold it: it still takes the
  // receipt for pending.
  TPendingPurchaseChange c;
  c.kind = "cgjh";
  c.formerNumber = n;
  c.formerDate = PurchaseDb::date();
  c.date = "2025-01-12";
  c.supplierSn = "S1";
  c.warehouseSn = c.clerkSn = "100001";
  c.settleMode = 0;
  c.paid = in.paid;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved);
  }
  // Taken after the approval, because the refused change has to leave the approved state
  // untouched, not the pending one.
  const QString approved = DatabaseSnapshot();
  DialogScript d;
  EXPECT_TRUE(ApplyPendingPurchaseChange(c).isEmpty());
  EXPECT_EQ(d.lastText(), "单据不存在，可能已被其他操作员审核或删除！");
  EXPECT_EQ(DatabaseSnapshot(), approved);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
  // Queued only now, after the refusal, for the question that comes with cancelling the approval.
  d.answer(MsgResult::Yes);
  // Emptied first, so that the "ok" checked below can only come from this cancellation.
  Session().UnpostResult.clear();
  ASSERT_TRUE(UnpostDocument(n));
  ASSERT_EQ(Session().UnpostResult, "ok");
  // 20 is the stock of G1 before the receipt was approved.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 20);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

// Saved due 13 paid 10 by the amount paid (a balancing line of -3); the header changed to 11
// and then to the full 13 keeps exactly the balancing line the new figures need.
TEST_F(PendingChange, PaidAmountChangeReplacesTheBalancingLine) {
  // 2 pieces at 6.5 make the 13 that stay due throughout the test.
  const QString n0 = AddPurchaseLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {{"G1", {}, 1, 2, 6.5}});
  TPurchaseHeaderInput in = PurchaseDb::input(n0);
  in.settleMode = 0;
  in.paid = 10;
  const QString n = PurchaseDb::save(in).number;
  ASSERT_FALSE(n.isEmpty());
  // Collects the amounts of all balancing lines, which are the lines with goods 00000000. A line
  // left over from an earlier change would show up as "-3,-2", and no line at all reads as an
  // empty text.
  const auto balancing = [&] {
    return Text("select group_concat(jh_zje) from tzb_jhsp where j_sn=? and g_sn='00000000'", {n});
  };
  ASSERT_EQ(balancing(), "-3");
  TPendingPurchaseChange c;
  c.kind = "cgjh";
  c.formerNumber = n;
  c.formerDate = c.date = PurchaseDb::date();
  c.supplierSn = "S1";
  c.warehouseSn = c.clerkSn = "100001";
  c.settleMode = 0;
  c.account = QStringLiteral("现金");  // the window always names the account paid from
  // 11 paid of 13 due needs a line of -2. With 13 paid nothing is left to balance, so the line has
  // to go and not stay with an amount of 0.
  const struct {
    double paid;
    const char* line;
  } steps[] = {{11, "-2"}, {13, ""}};
  for (const auto& st : steps) {
    c.paid = st.paid;
    ASSERT_EQ(ApplyPendingPurchaseChange(c), n);
    EXPECT_EQ(balancing(), st.line) << st.paid;
    // Goods and balancing line together make the amount paid: 13 - 2 = 11 in the first step, 13 in
    // the second. The amount due in the header does not follow and stays 13.
    EXPECT_DOUBLE_EQ(Num("select sum(jh_zje) from tzb_jhsp where j_sn=?", {n}), st.paid);
    EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {n}), 13);
  }
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved);
  // After full payment nothing of the earlier shortfalls may reach the posting: j_yhje is 0 and
  // the posted lines add up to the whole 13.
  EXPECT_DOUBLE_EQ(Num("select j_yhje from tzb_jhd where j_sn=?", {n}), 0);
  EXPECT_DOUBLE_EQ(Num("select sum(gl_zje) from tzb_goodslist where gl_djh=?", {n}), 13);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

TEST_F(PendingChange, ReturnRefusedForAWarehouseWithoutTheGoods) {
  // The second warehouse exists but has no goods, so the refusal below is about the missing G1 and
  // not about an unknown warehouse.
  db.addWarehouse("100002", "二号仓");
  QString n = AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()), PurchaseDb::date(),
                                     {{"G1", 1, 5}});
  // The header is written directly as a pending return. Its amounts are negative, which is how
  // returns are stored.
  posting::InsertRow("tzb_thd", {{"gl_djh", n}, {"ghs_sn", "S1"}, {"ck_sn", "100001"}, {"th_status", 0},
                                 {"th_thrq", PurchaseDb::date()}, {"th_yfje", -5}, {"th_sfje", -5}});
  TPendingPurchaseChange c;
  c.kind = "cgth";
  c.formerNumber = n;
  c.formerDate = c.date = PurchaseDb::date();
  c.supplierSn = "S1";
  c.warehouseSn = "100002";
  const QString before = DatabaseSnapshot();
  DialogScript d;
  EXPECT_TRUE(ApplyPendingPurchaseChange(c).isEmpty());
  EXPECT_EQ(d.lastText(), "当前仓库中不存在商品：“G1”，不能更换仓库！");
  EXPECT_EQ(DatabaseSnapshot(), before);
  c.warehouseSn = "100001";
  // The change takes the amount as the operator types it, 4, and the function turns the sign for a
  // return, so -4 is stored.
  c.paid = 4;
  EXPECT_EQ(ApplyPendingPurchaseChange(c), n);
  EXPECT_DOUBLE_EQ(Num("select th_sfje from tzb_thd where gl_djh=?", {n}), -4);
}

TEST_F(PendingChange, DialogFromThePendingTabChangesTheSelectedReceipt) {
  RegisterPurchaseForms();
  const QString n = pendingReceipt();
  // Set before the window is built, so that it opens with the right to change the date.
  Session().CanChangeDocDate = true;
  DialogScript d;
  TF_Cgjh f;
  f.show();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  QString moved;
  {
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* m = dynamic_cast<TF_ModiDateJh*>(dlg);
      if (!m) return 0;
      m->show();
      EXPECT_EQ(m->gldjh->text(), n);
      m->dateCg->setDateText("2025-01-11");
      // Another date shows another number at once, before anything is saved.
      EXPECT_NE(m->gldjh->text(), n);
      m->btnSaveClick();
      // The number is copied out while the dialog is still at hand; the checks after the callback
      // need it.
      moved = m->savedNumber();
      return int(m->result());
    });
    f.btn_DateClick();
  }
  ASSERT_FALSE(moved.isEmpty());
  // The pending list is read again after the dialog and has to stand on the receipt under its new
  // number, so that its two lines show below.
  EXPECT_EQ(f.cxGrid2View->currentValue("j_sn").toString(), moved);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 2);
  f.hide();
}

// Moved to today while the entry tab is empty, the receipt takes the entry tab's number; the
// entry tab draws a new one and the receipt keeps both its lines.
TEST_F(PendingChange, AReceiptMovedOntoTheEntryNumberKeepsItsLines) {
  RegisterPurchaseForms();
  const QString n = pendingReceipt();
  Session().CanChangeDocDate = true;
  DialogScript d;
  TF_Cgjh f;
  f.show();
  // Noted beforehand, because the entry tab gives this number up during the test.
  const QString entry = f.shownNumber();
  f.pages->setCurrentIndex(1);
  QString moved;
  {
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* m = dynamic_cast<TF_ModiDateJh*>(dlg);
      if (!m) return 0;
      m->show();
      // Today is the day the entry tab is on, so the next free number for that day is the one it
      // shows but has not used.
      m->dateCg->setDateText(QDate::currentDate().toString("yyyy-MM-dd"));
      m->btnSaveClick();
      moved = m->savedNumber();
      return int(m->result());
    });
    f.btn_DateClick();
  }
  ASSERT_EQ(moved, entry);
  // When the entry tab moves on to another number, it must not clear lines under the old one: they
  // belong to the moved receipt now.
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {moved}), 2);
  EXPECT_NE(f.shownNumber(), moved);
  EXPECT_EQ(f.cxGridView->rowCount(), 0);
  f.hide();
}

}  // namespace
