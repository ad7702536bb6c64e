// Staging goods for a purchase receipt: the duplicate answer, the batch limit, corrections
// and the transfer into the receipt.
#include "purchasefixture.h"

#include "document/docflow.h"
#include "document/docpending.h"
#include "document/staging.h"
#include "ledger/postingutil.h"
#include "purchasing/purchasestaging.h"

#include <gtest/gtest.h>

namespace {

class Staging : public ::testing::Test {
protected:
  PurchaseDb db;
  QString N = PurchaseDb::firstNumber();
  int staged(const QString& goods = {}) {
    return goods.isEmpty() ? RowCount("tzb_tempspxf2", "a_name='amy'")
                           : RowCount("tzb_tempspxf2", "a_name='amy' and g_sn=?", {goods});
  }
};

TEST_F(Staging, TheFirstDuplicateAnswerHoldsForTheBatch) {
  PurchaseDb::scan(N, "6901");  // G1 already on the receipt
  {
    DialogScript d;
    d.answer(MsgResult::No);
    EXPECT_EQ(StagePurchaseBatch({"G1", "G2", "G1"}, 2, N), 1);
    EXPECT_EQ(d.texts(), QStringList{kAskAddAgain});  // asked once
  }
  EXPECT_EQ(staged("G1"), 0);
  EXPECT_EQ(staged("G2"), 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(StagePurchaseBatch({"G2", "G1", "G2"}, 2, N), 3);
    EXPECT_EQ(d.texts(), QStringList{kAskAddAgain});
  }
  EXPECT_EQ(staged("G2"), 3);
  EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf2 where g_sn='G1'"), 10);
}

TEST_F(Staging, BatchLimitAndQuantity) {
  QStringList many;
  for (int i = 0; i < 301; ++i) {
    const QString sn = QString("M%1").arg(i, 3, 10, QChar('0'));
    db.addGoods(sn, sn, 1);
    many << sn;
  }
  DialogScript d;
  EXPECT_EQ(StagePurchaseBatch(many, 1, N), 0);
  EXPECT_EQ(d.lastText(), kBatchTooLarge);
  EXPECT_EQ(StagePurchaseBatch({"G1", "G2"}, 0, N), 0);
  EXPECT_EQ(d.lastText(), kQtyNotPositive);
  EXPECT_EQ(staged(), 0);
  many.removeLast();
  EXPECT_EQ(StagePurchaseBatch(many, 1, N), 300);
  EXPECT_EQ(d.pendingAnswers(), 0);
}

TEST_F(Staging, CorrectedRowsTransferInOrderAndSave) {
  DialogScript d;
  StagePurchaseBatch({"G2", "G1"}, 3, N);
  const qint64 g2 = QueryValue("select id from tzb_tempspxf2 where g_sn='G2'").toLongLong();
  ASSERT_TRUE(EditStagedRow(g2, "dj", "4"));
  ASSERT_TRUE(EditStagedRow(g2, "dzl", "0.5"));
  EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf2 where id=?", {g2}), 6);
  // Somebody else's lines under the number: the transfer moves to a fresh one.
  posting::InsertRow("tzb_jhsp", {{"j_sn", N}, {"g_sn", "G2"}, {"a_name", "bob"}});
  const QString n = TransferPurchaseStaging({N, false, PurchaseDb::date()});
  EXPECT_NE(n, N);
  EXPECT_EQ(staged(), 0);
  TQuery l;
  OpenQuery(l, "select g_sn, jh_zje, jh_dzl, jh_rksl from tzb_jhsp where j_sn=? order by id", {n});
  ASSERT_FALSE(l.eof());
  EXPECT_EQ(l.text("g_sn"), "G2");
  EXPECT_DOUBLE_EQ(l.num("jh_zje"), 6);
  EXPECT_DOUBLE_EQ(l.num("jh_dzl"), 0.5);
  EXPECT_DOUBLE_EQ(l.num("jh_rksl"), 3);
  l.next();
  EXPECT_EQ(l.text("g_sn"), "G1");
  EXPECT_DOUBLE_EQ(l.num("jh_zje"), 15);
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(SavePurchaseReceipt(PurchaseDb::input(n)).saved);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {n}), 21);
}

TEST_F(Staging, TransferToAPendingReceiptKeepsItsNumberAndOwner) {
  Session().GoodsReceiptEnabled = "1";
  N = PurchaseDb::scan(N, "6901");
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(N)).saved);
  Session().CurOperatorName = "bob";
  DialogScript d;
  StagePurchaseBatch({"G2"}, 2, N);
  ExecSql("update tzb_tempspxf2 set ts_dj=3, ts_taxdj=3, ts_je=6, ts_zje=6");
  EXPECT_EQ(TransferPurchaseStaging({N, true, {}}), N);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and a_name='amy'", {N}), 2);
  EXPECT_DOUBLE_EQ(Num("select jh_rksl from tzb_jhsp where g_sn='G2'"), 0);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {N}), 11);
}

}  // namespace

// The picker was opened on a pending document that another window approved (or deleted) before
// OK: nothing is added to it, the transfer reports the refusal as a failure (no number), the
// refusal is shown once the write has ended, and the picks stay for another try.
TEST_F(Staging, ATransferIntoADocumentGoneMeanwhileAddsNothingAndFails) {
  for (const bool approved : {true, false}) {
    SCOPED_TRACE(approved ? "approved" : "deleted");
    const QString n = PurchaseDb::scan(EntryDocNo(PurchaseDocSpec(), PurchaseDb::date()), "6901");
    ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(n)).saved);
    StagePurchaseBatch({"G2"}, 2, n);
    {
      DialogScript other;
      if (approved)
        ASSERT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved) << other.lastText().toStdString();
      else
        ExecSql("delete from tzb_jhd where j_sn=?", {n});
    }
    DialogScript d;
    EXPECT_EQ(TransferPurchaseStaging({n, true, {}}), QString());
    EXPECT_EQ(d.texts(), QStringList{PendingGoneText()});
    EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {n}), 1);
    EXPECT_EQ(staged("G2"), 1);
    ClearStaging();
  }
}
