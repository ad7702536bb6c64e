// Purchase orders: save and approval with the receiving link, void and cancel, the import of
// open order lines into a receipt and the receipt's posting counting them back.
#include "purchasefixture.h"

#include "common/refusal.h"
#include "common/rightslogins.h"

#include "document/docflow.h"
#include "document/docpending.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "purchasing/purchaseorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PurchaseOrder : public ::testing::Test {
protected:
  PurchaseDb db;

  PurchaseOrder() { Session().PurchaseOrdersEnabled = QStringLiteral("1"); }

  // The entry tab of an order of the fixture's supplier, warehouse and clerk.
  static TPurchaseOrderInput orderInput(const QString& n, const QString& date) {
    TPurchaseOrderInput in;
    in.number = n;
    in.supplierText = QStringLiteral("乙工厂");
    in.supplierSn = QStringLiteral("S1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = QStringLiteral("100001");
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = date;
    in.due = in.paid = PurchaseOrderDue(n);
    return in;
  }
  static void savePending(const TPurchaseOrderInput& in) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseOrder(in).saved);
  }

  // An approved order of 10 G1 at 8 and 4 G2 at 10; returns its number.
  static QString approvedOrder() {
    const QString d = PurchaseDb::date();
    const QString n =
        AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 10, 8}, {"G2", {}, 1, 4, 10}});
    TPurchaseOrderInput in = orderInput(n, d);
    in.settleMode = 1;
    in.note = QStringLiteral("月底前到货");
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult r = SavePurchaseOrder(in);
    EXPECT_TRUE(r.saved);
    DialogScript a;
    a.answer(MsgResult::Yes);
    EXPECT_EQ(ApprovePurchaseOrderNumber(r.number), ApproveOutcome::Approved);
    return r.number;
  }
  static qint64 orderLine(const QString& order, const char* goods) {
    return QueryValue("select id from tzb_cgsp where gl_djh=? and g_sn=?", {order, QString(goods)}).toLongLong();
  }
  static double received(qint64 line) { return Num("select jh_rksl from tzb_cgsp where id=?", {line}); }
  static double done(qint64 line) { return Num("select jh_qxsl from tzb_cgsp where id=?", {line}); }

  // A receipt of the chosen order lines, saved and approved; returns its number.
  static QString receive(const QList<qint64>& lines, double g1Qty = -1) {
    const TPurchaseOrderImportResult imp = ImportOrderLines(PurchaseDb::firstNumber(), PurchaseDb::date(), lines, false);
    if (g1Qty >= 0)
      ExecSql("update tzb_jhsp set jh_sl=?, jh_rksl=?, jh_zsl=? where j_sn=? and g_sn='G1'",
              {g1Qty, g1Qty, g1Qty, imp.receiptNumber});
    TPurchaseHeaderInput in = PurchaseDb::input(imp.receiptNumber);
    EXPECT_TRUE(PurchaseDb::save(in).saved);
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(ApprovePurchaseNumber(imp.receiptNumber), ApproveOutcome::Approved);
    return imp.receiptNumber;
  }
  static void unpost(const QString& receipt) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    ASSERT_TRUE(UnpostDocument(receipt));
    ASSERT_EQ(Session().UnpostResult, "ok");
  }
};

// The operator's other window adds a line to the draft after this window showed its due: the
// save refuses the shown due and writes nothing; with the due shown again it stores what the
// lines make.
TEST_F(PurchaseOrder, TheSavedDueIsWhatTheLinesMake) {
  const QString d = PurchaseDb::date();
  const QString n = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 1, 5}});
  TPurchaseOrderInput in = orderInput(n, d);  // 5 shown
  ASSERT_EQ(AddPurchaseOrderLines(n, d, {{"G2", {}, 1, 1, 5}}), n);
  {
    const QString before = DatabaseSnapshot();
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult r = SavePurchaseOrder(in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, DueChangedText());
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  in.due = in.paid = 10;
  savePending(in);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_cgd where gl_djh=?", {n}), 10);
}

TEST_F(PurchaseOrder, ApprovalLinksEveryLineAndStartsReceivingAtZero) {
  const QString n = approvedOrder();
  EXPECT_TRUE(n.startsWith("CD250110"));
  EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "1");
  EXPECT_EQ(Text("select j_checker from tzb_cgd where gl_djh=?", {n}), "amy");
  EXPECT_EQ(RowCount("tzb_cgd", "gl_djh=?", {n}), 1);
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=? and id2=id and coalesce(jh_rksl,0)=0 and coalesce(jh_qxsl,0)=0", {n}), 2);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_cgd where gl_djh=?", {n}), 120);
  // An order moves no stock.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {n}), 0);
}

TEST_F(PurchaseOrder, SaveRefusesWithoutSupplierAndWritesNothing) {
  const QString d = PurchaseDb::date();
  const QString n = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 1, 8}});
  TPurchaseOrderInput in;
  in.number = n;
  in.clerkText = QStringLiteral("张三");
  in.warehouseText = QStringLiteral("主仓库");
  in.date = d;
  DialogScript s;
  EXPECT_FALSE(SavePurchaseOrder(in).saved);
  EXPECT_EQ(s.lastText(), "请选择供货商！");
  EXPECT_EQ(RowCount("tzb_cgd", "1=1"), 0);
}

TEST_F(PurchaseOrder, ImportCopiesTheOpenRestOrTheOrderedQuantity) {
  const QString n = approvedOrder();
  const qint64 g1 = orderLine(n, "G1");
  ExecSql("update tzb_cgsp set jh_rksl=4 where id=?", {g1});
  struct Case {
    bool original;
    double g1;
  } cases[] = {{false, 6}, {true, 10}};
  for (const Case& c : cases) {
    const TPurchaseOrderImportResult r = ImportWholeOrder(PurchaseDb::firstNumber(), PurchaseDb::date(), n, c.original);
    EXPECT_EQ(r.copied, 2);
    EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_jhsp where j_sn=? and g_sn='G1'", {r.receiptNumber}), c.g1);
    EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where j_sn=? and g_sn='G1'", {r.receiptNumber}), c.g1 * 8);
    EXPECT_EQ(Text("select gl_djh2 from tzb_jhsp where j_sn=? and g_sn='G1'", {r.receiptNumber}), n);
    EXPECT_EQ(Text("select id3 from tzb_jhsp where j_sn=? and g_sn='G1'", {r.receiptNumber}), QString::number(g1));
    // The whole order replaces what the receipt held: imported twice, still two lines.
    EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {r.receiptNumber}), 2);
    EXPECT_EQ(r.header.supplierSn, "S1");
    EXPECT_EQ(r.header.note, "月底前到货");
  }
  // A fully received line is skipped; chosen lines are added to the receipt's own, with the
  // rest less what the receipt already holds (1 of the 4).
  ExecSql("update tzb_cgsp set jh_rksl=10 where id=?", {g1});
  ExecSql("update tzb_jhsp set jh_sl=1, jh_zsl=1 where g_sn='G2'");
  const TPurchaseOrderImportResult r =
      ImportOrderLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {g1, orderLine(n, "G2")}, false);
  EXPECT_EQ(r.copied, 1);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {r.receiptNumber}), 3);
  EXPECT_DOUBLE_EQ(Num("select sum(jh_sl) from tzb_jhsp where j_sn=? and g_sn='G2'", {r.receiptNumber}), 4);
}

// An order line of 2 boxes of 3 with 5 pieces received leaves a third of a box: at whole
// quantities the receipt takes it as the piece left, at the piece's price and in the goods'
// unit, and its approval closes the order line.
TEST_F(PurchaseOrder, ARestThatIsAFractionOfABoxIsCopiedInPieces) {
  Session().QtyDecimals = 0;
  const QString n = approvedOrder();
  const qint64 g1 = orderLine(n, "G1");
  ExecSql("update tzb_cgsp set jh_sl=2, jh_zsl=6, dw_name='箱' where id=?", {g1});
  receive({g1}, 5);
  ASSERT_NEAR(received(g1), 5.0 / 3, 1e-6);
  const TPurchaseOrderImportResult r = ImportOrderLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {g1}, false);
  ASSERT_EQ(r.copied, 1);
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_jhsp where j_sn=? and g_sn='G1'", {r.receiptNumber}), 1);
  EXPECT_DOUBLE_EQ(Num("select jh_zsl from tzb_jhsp where j_sn=? and g_sn='G1'", {r.receiptNumber}), 1);
  EXPECT_NEAR(Num("select jh_zje from tzb_jhsp where j_sn=? and g_sn='G1'", {r.receiptNumber}), 8.0 / 3, 1e-6);
  EXPECT_EQ(Text("select l.dw_name=g.dw_name from tzb_jhsp l join tzb_goods g on g.g_sn=l.g_sn where l.j_sn=? and l.g_sn='G1'",
                 {r.receiptNumber}),
            "1");
  TPurchaseHeaderInput in = PurchaseDb::input(r.receiptNumber);
  ASSERT_TRUE(PurchaseDb::save(in).saved);
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_EQ(ApprovePurchaseNumber(r.receiptNumber), ApproveOutcome::Approved);
  EXPECT_NEAR(received(g1), 2, 1e-6);
  EXPECT_EQ(done(g1), 1);
}

// What receipts not yet approved hold of an order line is not offered again, so the order
// cannot be received twice over; an approved receipt counts once, as received.
TEST_F(PurchaseOrder, ImportLeavesOutWhatUnapprovedReceiptsHold) {
  const QString n = approvedOrder();
  const qint64 g1 = orderLine(n, "G1");
  const TPurchaseOrderImportResult first = ImportOrderLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {g1}, false);
  ExecSql("update tzb_jhsp set jh_sl=6, jh_zsl=6, jh_rksl=6 where j_sn=?", {first.receiptNumber});
  const TSaveResult pending = PurchaseDb::save(PurchaseDb::input(first.receiptNumber));
  ASSERT_TRUE(pending.saved);
  const auto g1Of = [](const QString& receipt) {
    return Num("select coalesce(sum(jh_sl),0) from tzb_jhsp where j_sn=? and g_sn='G1'", {receipt});
  };

  const TPurchaseOrderImportResult second = ImportWholeOrder(PurchaseDb::firstNumber(), PurchaseDb::date(), n, false);
  ASSERT_NE(second.receiptNumber, pending.number);
  EXPECT_DOUBLE_EQ(g1Of(second.receiptNumber), 4);
  // Chosen again into the same receipt: nothing is left to offer.
  EXPECT_EQ(ImportOrderLines(second.receiptNumber, PurchaseDb::date(), {g1}, false).copied, 0);
  EXPECT_DOUBLE_EQ(g1Of(second.receiptNumber), 4);

  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_EQ(ApprovePurchaseNumber(pending.number), ApproveOutcome::Approved);
  ASSERT_DOUBLE_EQ(received(g1), 6);
  // The whole order replaces the second receipt's lines: the rest after the received 6.
  EXPECT_DOUBLE_EQ(g1Of(ImportWholeOrder(second.receiptNumber, PurchaseDb::date(), n, false).receiptNumber), 4);
}

TEST_F(PurchaseOrder, VoidedOrderIsGoneFromTheImport) {
  const QString n = approvedOrder();
  auto listed = [&](bool details, bool completed) {
    TQuery q;
    OpenApprovedOrders(q, {"2025-01-01", "2025-01-31", "-1", {}, completed, details});
    int rows = 0;
    for (; !q.eof(); q.next()) ++rows;
    return rows;
  };
  EXPECT_EQ(listed(false, false), 1);
  EXPECT_EQ(listed(true, false), 2);
  ASSERT_TRUE(SetPurchaseOrderVoid(n, true));
  EXPECT_EQ(listed(false, false), 0);
  EXPECT_EQ(listed(true, false), 0);
  EXPECT_EQ(listed(false, true), 1);
  const TPurchaseOrderImportResult r = ImportWholeOrder(PurchaseDb::firstNumber(), PurchaseDb::date(), n, false);
  EXPECT_EQ(r.copied, 0);
  EXPECT_EQ(ImportOrderLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {orderLine(n, "G1")}, false).copied, 0);
  ASSERT_TRUE(SetPurchaseOrderVoid(n, false));
  EXPECT_EQ(listed(false, false), 1);
}

TEST_F(PurchaseOrder, ReceiptApprovalRaisesReceivedAndItsCancelLowersThem) {
  const QString n = approvedOrder();
  const qint64 g1 = orderLine(n, "G1"), g2 = orderLine(n, "G2");
  const QString first = receive({g1, g2}, 6);
  EXPECT_DOUBLE_EQ(received(g1), 6);
  EXPECT_DOUBLE_EQ(done(g1), 0);
  EXPECT_DOUBLE_EQ(received(g2), 4);
  EXPECT_DOUBLE_EQ(done(g2), 1);
  // The rest of G1 is what the import offers next.
  TQuery q;
  OpenApprovedOrders(q, {"2025-01-01", "2025-01-31", "-1", {}, false, true});
  ASSERT_FALSE(q.eof());
  EXPECT_DOUBLE_EQ(q.num("dsl"), 4);
  q.next();
  EXPECT_TRUE(q.eof());

  unpost(first);
  EXPECT_DOUBLE_EQ(received(g1), 0);
  EXPECT_DOUBLE_EQ(received(g2), 0);
  EXPECT_DOUBLE_EQ(done(g2), 0);
  // Counts that were already wrong never go below 0.
  const QString again = receive({g1}, 3);
  ExecSql("update tzb_cgsp set jh_rksl=1 where id=?", {g1});
  unpost(again);
  EXPECT_DOUBLE_EQ(received(g1), 0);
}

// While a receipt line takes from an order line, the order keeps its approval: pending, its
// lines could be changed or deleted under the receipt, which counts back into them.
TEST_F(PurchaseOrder, CancelIsRefusedWhileAReceiptTakesFromTheOrder) {
  const QString n = approvedOrder();
  const qint64 g1 = orderLine(n, "G1"), g2 = orderLine(n, "G2");
  const QString receipt = receive({g1, g2});
  ASSERT_DOUBLE_EQ(received(g1), 10);
  const auto refused = [&](const char* why) {
    SCOPED_TRACE(why);
    DialogScript s;
    EXPECT_FALSE(CancelPurchaseOrderApproval(n));
    EXPECT_TRUE(s.lastText().contains(receipt)) << s.lastText().toStdString();
    EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "1");
  };
  refused("approved receipt");
  // Taken back to pending, the receipt still holds the order's lines.
  unpost(receipt);
  refused("pending receipt");
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(DeletePendingDoc(PurchaseDocSpec(), receipt));
  }
  {
    DialogScript s;
    ASSERT_TRUE(CancelPurchaseOrderApproval(n)) << s.lastText().toStdString();
  }
  EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "0");
  DialogScript a;
  a.answer(MsgResult::Yes);
  ASSERT_EQ(ApprovePurchaseOrderNumber(n), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(received(g1), 0);
  EXPECT_EQ(ImportWholeOrder(PurchaseDb::firstNumber(), PurchaseDb::date(), n, false).copied, 2);
}

// The refusal is shown once the cancel's transaction has ended: a box waiting inside it would
// hold every other workstation's writes until it is closed.
TEST_F(PurchaseOrder, CancelRefusalIsShownOutsideTheTransaction) {
  const QString n = approvedOrder();
  receive({orderLine(n, "G1")});
  int depth = -1;
  QTimer closer;  // the box runs its own loop: closed from there, noting the transactions open
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        depth = F_DataModule->txDepth;
        box->done(QMessageBox::Ok);
      }
  });
  closer.start(10);
  EXPECT_FALSE(CancelPurchaseOrderApproval(n));
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "1");
}

TEST_F(PurchaseOrder, RightsGuardCancelVoidAndLineEntry) {
  const QString n = approvedOrder();
  ExecSql("insert into tzb_role (r_sn, r_name, cggl) values ('100002', '采购员', '000000000000000000')");
  Session().CurRoleSn = "100002";
  DialogScript s;
  EXPECT_FALSE(CancelPurchaseOrderApproval(n));
  EXPECT_FALSE(SetPurchaseOrderVoid(n, true));
  const QString d = PurchaseDb::date();
  AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 1, 8}});
  EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "1");
  EXPECT_EQ(Text("select coalesce(j_qk,0) from tzb_cgd where gl_djh=?", {n}), "0");
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh<>?", {n}), 0);
}

// The order's cancel, void and header change ask their rights (cggl 15; 14 or 15; 13) of the
// account as it stands when they write: a caller without the window, or a window open while the
// right was withdrawn, the account disabled or deleted, is refused and the order stays as it was.
TEST_F(PurchaseOrder, CancelVoidAndHeaderChangeAskTheirRightsInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  const QString approved = approvedOrder();
  const QString d = PurchaseDb::date();
  const QString pending = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 3, 8}});
  savePending(orderInput(pending, d));
  const auto orders = [] { return DatabaseSnapshot(); };
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("cggl"), 15, QStringLiteral("您没有权限取消采购订单的审核！"),
      {{"CancelPurchaseOrderApproval", [&] { return RefusalOfWrite([&] { return CancelPurchaseOrderApproval(approved); }); }}},
      orders);
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("cggl"), 14, QStringLiteral("您没有权限作废采购订单！"),
      {{"SetPurchaseOrderVoid", [&] { return RefusalOfWrite([&] { return SetPurchaseOrderVoid(approved, true); }); }}}, orders);
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("cggl"), 13, PurchaseOrderSpec().texts.noRightLineEdit,
      {{"ChangePurchaseOrderHeader", [&] {
          return RefusalOf([&] {
            ChangePurchaseOrderHeader({pending, d, d, "S1", "100001", "100001", "改了备注"});
            return QString();
          });
        }}},
      orders);
}

TEST_F(PurchaseOrder, BarcodeAddsOneUnitAndRefusesWhatItCannotAdd) {
  const QString d = PurchaseDb::date();
  const QString n0 = EntryDocNo(PurchaseOrderSpec(), d);
  DialogScript s;
  TPurchaseScan r = ScanPurchaseOrderBarcode("6901，x", n0, d, true);
  ASSERT_TRUE(r.added);
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_cgsp where id=?", {r.lineId}), 1);
  EXPECT_EQ(Text("select g_sptm from tzb_cgsp where id=?", {r.lineId}), "6901");
  EXPECT_EQ(Text("select a_name from tzb_cgsp where id=?", {r.lineId}), "amy");
  r = ScanPurchaseOrderBarcode("6901", r.number, d, true);
  EXPECT_FALSE(r.added);
  EXPECT_EQ(s.lastText(), "该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
  r = ScanPurchaseOrderBarcode("0000", r.number, d, false);
  EXPECT_FALSE(r.added);
  EXPECT_EQ(s.lastText(), "没有找到与该条码匹配的商品，请检查！");
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=?", {r.number}), 1);
  // Another operator's draft under the shown number: the scan goes to a fresh number.
  ExecSql("update tzb_cgsp set a_name='bob'");
  r = ScanPurchaseOrderBarcode("6902", n0, d, false);
  ASSERT_TRUE(r.added);
  EXPECT_NE(r.number, n0);
}

TEST_F(PurchaseOrder, LineEditRecomputesThePendingOrder) {
  const QString d = PurchaseDb::date();
  const QString n = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 10, 8}});
  savePending(orderInput(n, d));
  const qint64 line = orderLine(n, "G1");
  DialogScript s;
  ASSERT_TRUE(EditPurchaseOrderLine(line, "sl", "12", true, n));
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_cgsp where id=?", {line}), 96);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_cgd where gl_djh=?", {n}), 96);
  EXPECT_FALSE(EditPurchaseOrderLine(line, "sl", "abc", true, n));
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_cgsp where id=?", {line}), 12);
  // The arrival date: a real date only.
  EXPECT_TRUE(SetPurchaseOrderLineArrival(line, "2025-02-01", true, n));
  EXPECT_FALSE(SetPurchaseOrderLineArrival(line, "2025-02-30", true, n));
  EXPECT_EQ(Text("select t_scrq from tzb_cgsp where id=?", {line}), "2025-02-01");
}

TEST_F(PurchaseOrder, HeaderChangeToAnotherDayRenumbersWithoutTakingTheDraft) {
  const QString d = PurchaseDb::date();
  const QString n = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 10, 8}});
  savePending(orderInput(n, d));
  // The entry tab's draft of the new day shows the first number of that day.
  const QString day2 = "2025-01-12";
  const QString draft = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), day2), day2, {{"G2", {}, 1, 2, 5}});
  const QString moved = ChangePurchaseOrderHeader({n, d, day2, "S1", "100001", "100001", " 改期 "});
  EXPECT_NE(moved, n);
  EXPECT_NE(moved, draft);
  EXPECT_EQ(Text("select j_jhrq from tzb_cgd where gl_djh=?", {moved}), day2);
  EXPECT_EQ(Text("select j_note from tzb_cgd where gl_djh=?", {moved}), "改期");
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=?", {moved}), 1);
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=? and g_sn='G2'", {draft}), 1);
  // The entry tab showed the day's second number while the order counted there; now the
  // first one is free again and the draft follows it.
  const QString second = QString(n).replace("10001", "10002");
  ASSERT_EQ(AddPurchaseOrderLines(second, d, {{"G1", {}, 1, 1, 8}}), second);
  EXPECT_EQ(RedrawEntryNumber(PurchaseOrderSpec(), second, d), n);
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=? and a_name='amy'", {n}), 1);
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=?", {second}), 0);
  // An approved order is not changed.
  {
    DialogScript a;
    ASSERT_EQ(ApprovePurchaseOrderNumber(moved), ApproveOutcome::Approved);
  }
  EXPECT_THROW(ChangePurchaseOrderHeader({moved, day2, day2, "S1", "100001", "100001", "x"}), AppError);
}

// The supplier, warehouse and clerk a header change names are read inside its write: one
// another workstation deleted meanwhile is refused and the order stays as it was.
TEST_F(PurchaseOrder, HeaderChangeRefusesWhatIsGoneMeanwhile) {
  const QString d = PurchaseDb::date();
  const QString n = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), d), d, {{"G1", {}, 1, 10, 8}});
  savePending(orderInput(n, d));
  const QString keys = "select ghs_sn || '/' || ck_sn || '/' || coalesce(u_sn,'') || '/' || j_jhrq from tzb_cgd where gl_djh=?";
  const QString before = Text(keys, {n});
  const struct {
    const char* what;
    TOrderHeaderEdit edit;
    const char* message;
  } cases[] = {
      {"supplier", {n, d, "2025-01-12", "S9", "100001", "100001", "x"}, "供货商“S9”不存在！"},
      {"warehouse", {n, d, "2025-01-12", "S1", "100009", "100001", "x"}, "该仓库不存在，可能已被其他操作员删除！"},
      {"clerk", {n, d, "2025-01-12", "S1", "100001", "100009", "x"}, "该经办人不存在，可能已被其他操作员删除！"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    try {
      ChangePurchaseOrderHeader(k.edit);
      ADD_FAILURE() << "written";
    } catch (const AppError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(k.message));
    }
    EXPECT_EQ(Text(keys, {n}), before);
  }
}

}  // namespace
