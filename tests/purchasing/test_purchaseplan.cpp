// Purchase scheduling: the open list of approved receipts still awaiting goods, its order,
// notes and taking receipts off the list and back.
#include "purchasefixture.h"

#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "purchasing/cgpd.h"
#include "purchasing/purchaseplan.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Each test starts with three approved receipts of G1 for 3, 5 and 7 pieces, one line each. The
// tests rely on receipts[0] to receipts[2] also being the starting order of the open list.
class PurchasePlan : public ::testing::Test {
protected:
  PurchaseDb db;
  QStringList receipts;

  void SetUp() override {
    Session().ProductionPlanEnabled = "1";
    Session().GoodsReceiptEnabled = "1";  // goods arrive later: the lines stay open
    // The number AddPurchaseLines returns is the one saved, approved and kept, not the number
    // passed in. A failing ASSERT ends SetUp, and GoogleTest then skips the test body, so no test
    // runs on a partial list.
    for (double qty : {3, 5, 7}) {
      const QString n = AddPurchaseLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {{"G1", {}, 1, qty, 8}});
      ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(n)).saved);
      DialogScript d;
      d.answer(MsgResult::Yes);
      ASSERT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved);
      receipts << n;
    }
  }
  static TPlanFilter all() { return {"2025-01-01", "2025-01-31", {}, {}}; }
  static QStringList openOrder() {
    TQuery q;
    OpenPurchasePlan(q, all());
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text("gl_djh");
    return out;
  }
  static qint64 planOf(const QString& n) {
    return QueryValue("select id from tzb_planpd where gl_djh=?", {n}).toLongLong();
  }
};

TEST_F(PurchasePlan, UpAndDownSwapTheOrderAndTheListKeepsIt) {
  ASSERT_EQ(openOrder(), receipts);
  EXPECT_FALSE(MovePurchasePlan(planOf(receipts[0]), true));  // first: nothing above
  EXPECT_FALSE(MovePurchasePlan(planOf(receipts[2]), false));
  // With A, B and C for the three receipts, this turns A B C into A C B, and moving A down next
  // gives C A B.
  ASSERT_TRUE(MovePurchasePlan(planOf(receipts[2]), true));
  EXPECT_EQ(openOrder(), (QStringList{receipts[0], receipts[2], receipts[1]}));
  ASSERT_TRUE(MovePurchasePlan(planOf(receipts[0]), false));
  // Read anew, the list shows the stored positions.
  EXPECT_EQ(openOrder(), (QStringList{receipts[2], receipts[0], receipts[1]}));
  // Rows of sales documents in the same table are not neighbours.
  ExecSql("insert into tzb_planpd (gl_djh, plan_sort, plan_flag) values ('XS2501100001', 0, 0)");
  // The sales row has position 0 and is open, so a search for the row above that ignored the kind
  // of document could find it and swap with it. The receipt on top must still have nowhere to go.
  EXPECT_FALSE(MovePurchasePlan(planOf(receipts[2]), true));
}

TEST_F(PurchasePlan, OffTheListGoesToHistoryAndComesBack) {
  // Two of the 5 pieces are cancelled, which leaves 5 - 2 = 3 outstanding in both history queries
  // below.
  ExecSql("update tzb_jhsp set jh_qxsl=2 where j_sn=?", {receipts[1]});
  SetPurchasePlanOff(planOf(receipts[1]), true);
  EXPECT_EQ(openOrder(), (QStringList{receipts[0], receipts[2]}));
  TQuery h;
  OpenPurchasePlanHistory(h, all(), false);
  ASSERT_FALSE(h.eof());
  EXPECT_EQ(h.text("gl_djh"), receipts[1]);
  EXPECT_DOUBLE_EQ(h.num("wdh"), 3);  // the history's "未到货" leaves the cancelled 2 out
  TQuery sum;
  OpenPurchasePlanHistory(sum, all(), true);
  ASSERT_FALSE(sum.eof());
  EXPECT_DOUBLE_EQ(sum.num("wjh"), 3);
  EXPECT_DOUBLE_EQ(sum.num("jh_qxsl"), 2);
  SetPurchasePlanOff(planOf(receipts[1]), false);
  // Back on the list, the receipt stands in the middle again and not at the end.
  EXPECT_EQ(openOrder(), receipts);
  // A line that has arrived completely leaves the open list.
  ExecSql("update tzb_jhsp set jh_rksl=jh_sl where j_sn=?", {receipts[0]});
  // Only the line's arrived quantity changed, 3 of 3, and the plan row was left alone, so the open
  // list must judge by the lines.
  EXPECT_EQ(openOrder(), (QStringList{receipts[1], receipts[2]}));
}

TEST_F(PurchasePlan, NoteForTheReceiptAndExpectedDateForOneLine) {
  const qint64 line = QueryValue("select id from tzb_jhsp where j_sn=?", {receipts[1]}).toLongLong();
  // The note belongs to the receipt's plan row and is stored trimmed; the date goes only to the
  // line whose id is passed.
  SetPurchasePlanNote(receipts[1], "  催货 ", line, "2025-03-01");
  EXPECT_EQ(Text("select plan_note from tzb_planpd where gl_djh=?", {receipts[1]}), "催货");
  EXPECT_EQ(Text("select t_ph from tzb_jhsp where id=?", {line}), "2025-03-01");
  EXPECT_NE(Text("select t_ph from tzb_jhsp where j_sn=?", {receipts[0]}), "2025-03-01");
}

TEST_F(PurchasePlan, WindowMovesAReceiptAndSetsItsNote) {
  TF_Cgpd f;
  f.show();
  f.tdate11->setDateText("2025-01-01");
  f.btnSearch1Click();
  ASSERT_EQ(f.gridOpen->rowCount(), 3);
  f.gridOpen->setCurrentRow(2);
  f.btnRUpClick();
  EXPECT_EQ(f.gridOpen->value(1, "gl_djh").toString(), receipts[2]);
  // The selection moves with the receipt. The note dialog and the removal below depend on it,
  // since both act on the current row.
  EXPECT_EQ(f.gridOpen->currentRow(), 1);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* bz = dynamic_cast<TF_Cgpd_Bz*>(d);
      if (!bz) return 0;
      bz->tnote->setText("加急");
      bz->tdate->setDateText("2025-02-20");
      bz->btnOKClick();
      return bz->result();
    });
    f.btn_ModiClick();
  }
  EXPECT_EQ(f.gridOpen->value(1, "plan_note").toString(), "加急");
  EXPECT_EQ(f.gridOpen->value(1, "t_ph").toString(), "2025-02-20");
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(f.grab().save(dir + "/cgpd.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_QxpdClick();
  }
  EXPECT_EQ(f.gridOpen->rowCount(), 2);
  f.hide();
}

}  // namespace
