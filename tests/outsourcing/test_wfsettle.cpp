// The year-end settlement across outsourcing: an order with products or material still at the
// processor is open business, kept with the receipts and adjustments that name it, so that its
// pending receipt is approved and what the processor holds stays as without the settlement.
#include "ledger/outsourcingpost.h"
#include "outsourcing/wfcxreturn.h"
#include "outsourcing/wfshlogic.h"
#include "platform/apperror.h"
#include "shell/settle.h"
#include "wfjgfixture.h"

#include <gtest/gtest.h>

namespace {

QString SettleReceipt(const QString& order, double qty, const QString& date) {
  TWfshLineInput in;
  in.order = order;
  in.product = "P1";
  in.link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=? and g_sn='P1'", {order}));
  in.qty = qty;
  in.price = 2.5;
  {
    DialogScript over;
    over.answer(MsgResult::Yes);
    EXPECT_EQ(SetReceiptLine(in), QString());
  }
  const QString no = CommitStagedReceipt(QStringLiteral("WS%1").arg(date.mid(2, 2) + date.mid(5, 2) + date.mid(8, 2)), date);
  DialogScript script;
  script.answer(MsgResult::Yes);
  TWfshInput head = ReceiptHeader(no);
  head.date = date;
  const TSaveResult r = SaveOutsourcingReceipt(head);
  EXPECT_TRUE(r.saved) << script.texts().join('|').toStdString();
  return r.number;
}

ApproveOutcome ApproveSettleReceipt(const QString& no) {
  DialogScript script;
  return ApproveOne(OutsourcingReceiptSpec(), no);
}

double SettleStock(const char* g) { return Num("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn=?", {QString::fromLatin1(g)}); }

class WfSettleTest : public ::testing::TestWithParam<bool> {
protected:
  bool fifo = GetParam();
  OutsourcingDb db{fifo};
  LedgerCheckOptions settledCheck() const {
    LedgerCheckOptions o;
    o.fifo = fifo;
    return o;
  }
};

// 10 × P1 sent out on 2025-03-10 (M1 ×20, M2 ×10), 4 received, the other 6 in a receipt saved
// pending after the cut-off: the order and its receipt stay, the pending receipt is approved
// and P1 ends at 10 with nothing left at the processor, as without the settlement.
TEST_P(WfSettleTest, AnOrderStillAtTheProcessorStaysWithItsReceipts) {
  OutsourcingDb::stage("P1", 10, 2.5);
  const QString order = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  ASSERT_EQ(OutsourcingDb::approve(order), ApproveOutcome::Approved);
  const QString first = SettleReceipt(order, 4, "2025-03-12");
  ASSERT_EQ(ApproveSettleReceipt(first), ApproveOutcome::Approved);
  // A closed order of the same day goes as history: all received, no material left out.
  OutsourcingDb::stage("P1", 2, 2.5);
  const QString closed = OutsourcingDb::save(OutsourcingDb::commit("WF250310002")).number;
  ASSERT_EQ(OutsourcingDb::approve(closed), ApproveOutcome::Approved);
  ASSERT_EQ(ApproveSettleReceipt(SettleReceipt(closed, 2, "2025-03-13")), ApproveOutcome::Approved);
  const QString pending = SettleReceipt(order, 6, "2025-07-02");
  ASSERT_EQ(CheckLedgers(settledCheck()).join('\n').toStdString(), "");
  const double m1Held = OutsourcingMaterialHeld(order, "P1", "M1");
  ASSERT_DOUBLE_EQ(m1Held, 12);

  RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 5));

  EXPECT_EQ(RowCount("tzb_wfjgd", "gl_djh=?", {order}), 1);
  EXPECT_EQ(RowCount("tzb_wfjgdpl", "gl_djh=?", {order}), 2);
  EXPECT_EQ(RowCount("tzb_wfshd", "gl_djh=?", {first}), 1);
  EXPECT_EQ(RowCount("tzb_wfjgd", "gl_djh=?", {closed}), 0);
  EXPECT_DOUBLE_EQ(OutsourcingMaterialHeld(order, "P1", "M1"), m1Held);
  // The picker still offers the open line.
  TQuery open;
  OpenReceiptLines(open, "G1", "WS250705001");
  EXPECT_EQ(open.recordCount(), 1);
  // The summary counts the closed order and its receipt only.
  EXPECT_EQ(Num("select coalesce(sum(nj_ds),0) from tzb_nj where nj_xm='外发加工单'"), 1);
  EXPECT_EQ(Num("select coalesce(sum(nj_sl),0) from tzb_nj where nj_xm='外发加工单'"), 2);
  EXPECT_EQ(Num("select coalesce(sum(nj_ds),0) from tzb_nj where nj_xm='外发收货单'"), 1);
  EXPECT_EQ(CheckLedgers(settledCheck()).join('\n').toStdString(), "");
  // Its rest does not come back as materials: they would come back at the order's date, into
  // the settled period. Refused, writing nothing.
  {
    const QString before = DatabaseSnapshot();
    try {
      ReturnOutsourcingMaterials(qint64(Num("select id from tzb_wfjgd where gl_djh=?", {order})));
      ADD_FAILURE() << "returned";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message().toStdString(), (QStringLiteral("单据") + order +
                                 QStringLiteral("的日期在数据结算日期2025-06-30及之前，该期间的账目已结转为期初数据，不能审核！")).toStdString());
    }
    EXPECT_TRUE(DatabaseSnapshot() == before);
  }

  ASSERT_EQ(ApproveSettleReceipt(pending), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(SettleStock("P1"), 12);
  EXPECT_NEAR(OutsourcingMaterialHeld(order, "P1", "M1"), 0, 1e-9);
  EXPECT_NEAR(OutsourcingMaterialHeld(order, "P1", "M2"), 0, 1e-9);
  EXPECT_EQ(CheckLedgers(settledCheck()).join('\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Costing, WfSettleTest, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Fifo" : "Average"); });

}  // namespace
