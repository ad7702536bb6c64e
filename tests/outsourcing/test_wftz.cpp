// Outsourcing material adjustments and bulk receipts: the adjustment's "wt" rows with their
// orders, stock and money rows; the bulk receipt's allocation over the processor's approved open
// lines, its refusals and cancel; the order's cancel with adjustments and bulk allocations.
#include "common/onnextwrite.h"
#include "common/restarts.h"
#include "document/docnumber.h"
#include "document/linegate.h"
#include "ledger/outsourcingpost.h"
#include "ledger/purchasepost.h"
#include "ledger/approvalmeanwhile.h"
#include "ledger/unpost.h"
#include "outsourcing/wfcxreturn.h"
#include "outsourcing/wfshlogic.h"
#include "outsourcing/wftzlogic.h"
#include "platform/apperror.h"
#include "wfjgfixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

QString WtOrder(const QString& shown, double qty, double price = 2.5) {
  OutsourcingDb::stage("P1", qty, price);
  const QString no = OutsourcingDb::save(OutsourcingDb::commit(shown)).number;
  EXPECT_EQ(OutsourcingDb::approve(no), ApproveOutcome::Approved);
  return no;
}

// 100 of M1 bought at 20 into the material store on the date, moving its average.
void BuyM1(OutsourcingDb& db, const QString& date) {
  db.addSupplier("S9", "乙工厂");
  DocHead r;
  r.no = "CJ1";
  r.warehouse = "100002";
  r.date = date;
  r.partner = "S9";
  r.due = r.paid = 2000;
  ApprovePurchaseReceipt(db.saveReceipt(r, {{"M1", 100, 20}}), "admin");
}

qint64 MaterialLine(const QString& order, const QString& material) {
  return qint64(Num("select id from tzb_wfjgdpl where gl_djh=? and pl_gsn=?", {order, material}));
}

// An adjustment entered as the window does (lines staged, taken over, saved pending) and,
// unless told otherwise, approved.
QString Adjust(const QList<std::pair<qint64, double>>& lines, const QString& warehouse = "100002", bool approve = true) {
  for (const auto& [id, q] : lines) EXPECT_EQ(SetAdjustmentLine(WftzLineMode::Add, id, q), QString());
  const QString no = CommitStagedAdjustment(EntryDocNo(OutsourcingAdjustmentSpec(), "2025-03-12"), "2025-03-12");
  DialogScript script;
  script.answer(MsgResult::Yes);
  TWftzInput in{no, "2025-03-12", "G1", warehouse, "仓库", "100001", "默认员工", "调整"};
  const TSaveResult r = SaveOutsourcingAdjustment(in);
  EXPECT_TRUE(r.saved) << script.texts().join('|').toStdString();
  if (approve)
    EXPECT_EQ(ApproveOne(OutsourcingAdjustmentSpec(), r.number), ApproveOutcome::Approved)
        << script.texts().join('|').toStdString();
  return r.number;
}

// A bulk receipt of P1 from G1 entered and saved as the window does, left pending: one row
// per quantity and price.
QString PendingBulkRows(const QList<std::pair<double, double>>& rows, const QString& shown) {
  DialogScript over;
  for (const auto& [qty, price] : rows) {
    TBulkLineInput in{WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", qty, price, qty * price};
    over.answer(MsgResult::Yes);
    EXPECT_EQ(SetBulkLine(in), QString());
  }
  const QString no = CommitStagedBulk(shown, kWfDay);
  DialogScript script;
  script.answer(MsgResult::Yes);
  TWfshInput w{no, kWfDay, "100001", "主仓库", "100001", "默认员工", "现金", "集中"};
  EXPECT_TRUE(SaveBulkReceipt(OutsourcingBulkSpec(), w).saved) << script.texts().join('|').toStdString();
  return no;
}

QString PendingBulkReceipt(double qty, double price, const QString& shown) {
  return PendingBulkRows({{qty, price}}, shown);
}

// The same, approved.
QString BulkReceiptRows(const QList<std::pair<double, double>>& rows, const QString& shown) {
  const QString no = PendingBulkRows(rows, shown);
  DialogScript script;
  script.answer(MsgResult::Yes);  // above the open lines' rest, the approval asks again
  EXPECT_EQ(ApproveOne(OutsourcingBulkSpec(), no), ApproveOutcome::Approved) << script.texts().join('|').toStdString();
  return no;
}

QString BulkReceipt(double qty, double price, const QString& shown) { return BulkReceiptRows({{qty, price}}, shown); }

QString BulkShares(const QString& no) {
  return Text("select group_concat(gl_djh2||'='||t_sl, ' ') from (select * from tzb_wfshlist where gl_djh=? order by id)",
              {no});
}

double Balance() { return Num("select coalesce(ghs_lwje,0) from tzb_ghsxx where ghs_sn='G1'"); }

class WftzTest : public ::testing::TestWithParam<bool> {
protected:
  bool fifo = GetParam();
  OutsourcingDb db{fifo};
};

TEST_P(WftzTest, AdjustmentMovesMaterialsAgainstTheirOrdersWithEqualPayableAndPaid) {
  const QString a = WtOrder("WF250310001", 5), b = WtOrder("WF250310002", 3);
  const double m1 = Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'");  // 100 - 16
  const double balance = Balance();
  // +2 of M1 against the first order, −1 of M1 back from the second.
  const QString no = Adjust({{MaterialLine(a, "M1"), 2}, {MaterialLine(b, "M1"), -1}});
  EXPECT_EQ(Text("select group_concat(gl_flag||':'||g_sn||':'||gl_sl||':'||gl_zje||':'||gl_fdmc, ' ') from "
                 "(select * from tzb_goodslist where gl_djh=? order by id)", {no}),
            QStringLiteral("wt:M1:-2:-20:%1 wt:M1:1:10:%2").arg(a, b));
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), m1 - 1);
  // Material moves at its own unit value (10 for M1), per unit of material, not at the order
  // line's cost per product unit (2 × 10): the line, the cash and the supplier rows say 10.
  EXPECT_EQ(Text("select group_concat(pl_zsl||':'||pl_cb||':'||pl_zcb, ' ') from (select * from tzb_wftzdpl where "
                 "gl_djh=? order by id)", {no}),
            "2:10:20 -1:10:-10");
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=? and xj_kmmc='现金'", {no}), -10);
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk where gl_djh=?", {no}), 10);
  EXPECT_DOUBLE_EQ(Num("select k_sfje from tzb_ysyfk where gl_djh=?", {no}), 10);
  EXPECT_EQ(Text("select k_djtxt from tzb_ysyfk where gl_djh=?", {no}), "外发配料调整");
  EXPECT_NEAR(Balance(), balance, 1e-9);
  ExpectWfClean(fifo);
  // Returns only: stock rises, the cash row is positive.
  const QString back = Adjust({{MaterialLine(a, "M2"), -2}}, "100001");
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where gl_djh=?", {back}), 2);
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=?", {back}), 2);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M2' and ck_sn='100001'"), 50 - 8 + 2);
  ExpectWfClean(fifo);

  // The order stays approved while an approved adjustment names it: the adjustment keeps cash,
  // partner and FIFO rows of its own that the order's cancel cannot take back.
  const auto cancel = [](void (*unpost)(const QString&), const QString& doc) {
    DialogScript script;
    script.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    unpost(doc);
    return Session().UnpostResult == "ok" ? QStringLiteral("ok") : script.texts().join('|');
  };
  const QString books = Text("select group_concat(g_sn||ck_sn||kc_sl, ';') from tzb_kcsp") +
                        Text("select group_concat(gl_sysl, ';') from tzb_rklist") +
                        Text("select group_concat(gl_djh||xj_ljje, ';') from tzb_xjyh");
  const QString refused = cancel(UnpostOutsourcingOrder, a);
  EXPECT_TRUE(refused.contains(QStringLiteral("该单据已有审核的外发调整单%1，不能取消审核！").arg(no))) << refused.toStdString();
  EXPECT_DOUBLE_EQ(Num("select wf_status from tzb_wfjgd where gl_djh=?", {a}), 1);
  EXPECT_EQ(Text("select group_concat(g_sn||ck_sn||kc_sl, ';') from tzb_kcsp") +
                Text("select group_concat(gl_sysl, ';') from tzb_rklist") +
                Text("select group_concat(gl_djh||xj_ljje, ';') from tzb_xjyh"),
            books);
  // Adjustments first, then the order: every layer comes back with its stock and the cash
  // journal runs on without the adjustments' rows.
  ASSERT_EQ(cancel(UnpostOutsourcingAdjustment, back), "ok");
  ASSERT_EQ(cancel(UnpostOutsourcingAdjustment, no), "ok");
  ASSERT_EQ(cancel(UnpostOutsourcingOrder, a), "ok");
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_goodslist where gl_fdmc=? or gl_djh in (?,?)", {a, no, back}), 0);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), 100 - 6);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M2' and ck_sn='100001'"), 50 - 3);
  if (fifo)
    for (const char* g : {"M1", "M2"})
      EXPECT_DOUBLE_EQ(Num("select sum(gl_sysl) from tzb_rklist where g_sn=?", {QString::fromLatin1(g)}),
                       Num("select sum(kc_sl) from tzb_kcsp where g_sn=?", {QString::fromLatin1(g)}))
          << g;
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_xjyh where gl_djh in (?,?)", {no, back}), 0);
  EXPECT_NEAR(Balance(), balance, 1e-9);
  ExpectWfClean(fifo);
}

// An adjustment the operator's other window saved and approved: the first window's quantity
// dialog, still in draft mode, changes nothing of its line.
TEST_P(WftzTest, AStaleEntryTabNeverChangesAnApprovedAdjustment) {
  const QString a = WtOrder("WF250310001", 5);
  const QString no = Adjust({{MaterialLine(a, "M1"), 2}});
  const qint64 line = qint64(Num("select id from tzb_wftzdpl where gl_djh=?", {no}));
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(SetAdjustmentLine(WftzLineMode::Draft, line, 9), LineGateRefusedText());
  EXPECT_EQ(DatabaseSnapshot(), before);
  ExpectWfClean(fifo);
}

// The line routines of receipts, bulk receipts and adjustments refuse quantities, prices and
// paid amounts that are no real figure, and quantities that are 0 at the quantity decimals,
// before any staging row is written.
TEST_P(WftzTest, LineRoutinesRefuseFiguresThatAreNotReal) {
  const QString a = WtOrder("WF250310001", 5);
  const qint64 link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {a}));
  const qint64 material = MaterialLine(a, "M1");
  Session().QtyDecimals = 2;
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const QString before = DatabaseSnapshot();
  struct Case {
    double qty, price, paid;
    QString refusal;
  } cases[] = {{nan, 2, 2, "收货数量不是有效的数值！"}, {-inf, 2, 2, "收货数量不是有效的数值！"},
               {1, nan, 2, "加工单价不是有效的数值！"}, {1, inf, 2, "加工单价不是有效的数值！"},
               {1, 2, nan, "实付金额不是有效的数值！"}, {1, 2, -inf, "实付金额不是有效的数值！"},
               {1e-12, 2, 2, kWfshQtyRefusal},        {-3, 2, 2, kWfshQtyRefusal}};
  DialogScript script;  // no question may come
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal.toStdString() + " " + std::to_string(c.qty));
    TWfshLineInput r{WfshLineMode::StageAdd, 0, {}, a, "P1", link, c.qty, c.price, c.paid, {}};
    EXPECT_EQ(SetReceiptLine(r), c.refusal);
    TBulkLineInput b{WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", c.qty, c.price, c.paid};
    EXPECT_EQ(SetBulkLine(b), c.refusal);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  for (const double bad : {nan, inf, -inf, 1e300}) {
    EXPECT_EQ(SetAdjustmentLine(WftzLineMode::Add, material, bad), "调整数量不是有效的数值！");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  EXPECT_EQ(SetAdjustmentLine(WftzLineMode::Add, material, 0.001), kWftzZeroQty);
  EXPECT_TRUE(script.texts().isEmpty());
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// A typed paid amount is staged as money is kept: at the amount decimals, halves away from zero.
TEST_P(WftzTest, PaidAmountsAreStagedAtTheAmountDecimals) {
  const QString a = WtOrder("WF250310001", 5);
  const qint64 link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {a}));
  Session().MoneyDecimals = 2;
  Session().TotalsDecimalsOn = QStringLiteral("0");
  DialogScript script;  // no question may come
  for (const auto& [typed, stored] : {std::pair{100.005, 100.01}, {0.004, 0.0}, {2.675, 2.68}}) {
    SCOPED_TRACE(typed);
    ExecSql("delete from tzb_tempspxf");
    ASSERT_EQ(SetReceiptLine({WfshLineMode::StageAdd, 0, {}, a, "P1", link, 1, 2, typed, {}}), "");
    EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf"), stored);
    ExecSql("delete from tzb_tempspxf");
    ASSERT_EQ(SetBulkLine({WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", 1, 2, typed}), "");
    EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf"), stored);
  }
  EXPECT_TRUE(script.texts().isEmpty());
}

TEST_P(WftzTest, BulkReceiptSpreadsOverOpenLinesOldestFirstAndCancelGivesBackAtItsOwnPrice) {
  // Two approved orders of P1 at G1: 30 and 50 free.
  db.openingStock("M1", "100002", "2025-01-02", 200, 10);  // enough for both orders
  db.openingStock("M2", "100001", "2025-01-02", 100, 1);
  const QString a = WtOrder("WF250310001", 30, 2), b = WtOrder("WF250310002", 50, 2);
  ExecSql("update tzb_wfjgd set wf_cb=4");
  const auto bulk = BulkReceipt;
  const auto shares = BulkShares;
  const double balance = Balance();
  // The receipt price (3) differs from the orders' (2): the paid amounts follow the receipt's.
  const QString first = bulk(60, 3, "WS250310001");
  EXPECT_EQ(shares(first), QStringLiteral("%1=30 %2=30").arg(a, b));
  EXPECT_DOUBLE_EQ(Num("select wf_sfje from tzb_wfjgd where gl_djh=?", {a}), 90);
  EXPECT_DOUBLE_EQ(Num("select wf_sfje from tzb_wfjgd where gl_djh=?", {b}), 90);
  EXPECT_EQ(Text("select gl_flag||':'||gl_sl||':'||gl_dj from tzb_goodslist where gl_djh=?", {first}), "ws:60:4");
  EXPECT_NEAR(Balance() - balance, 0, 1e-9);  // paid in full
  ExpectWfClean(fifo);
  // Its cancel gives exactly the shares back.
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostOutsourcingReceipt(first);
    ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  }
  EXPECT_EQ(Text("select group_concat(coalesce(wf_shsl,0)||'/'||coalesce(wf_sfje,0), ' ') from tzb_wfjgd"), "0/0 0/0");
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_wfshlist"), 0);
  ExpectWfClean(fifo);
  // 100 over the same lines: 30 and the rest, 70, on the last.
  const QString second = bulk(100, 2, "WS250310002");
  EXPECT_EQ(shares(second), QStringLiteral("%1=30 %2=70").arg(a, b));
  // An order named by a bulk allocation stays approved.
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostOutsourcingOrder(b);
    EXPECT_NE(Session().UnpostResult, "ok");
    EXPECT_DOUBLE_EQ(Num("select wf_status from tzb_wfjgd where gl_djh=?", {b}), 1);
  }
  ExpectWfClean(fifo);
}

// One product on two rows at different prices (3 at 2, 2 at 5): the approval pays the order
// line 16, and the cancel takes back each row's share at that row's price, not the first row's.
TEST_P(WftzTest, BulkReceiptCancelTakesEachRowBackAtItsOwnPrice) {
  const QString a = WtOrder("WF250310001", 10, 2);
  const QString no = BulkReceiptRows({{3, 2}, {2, 5}}, "WS250310001");
  EXPECT_EQ(BulkShares(no), QStringLiteral("%1=3 %1=2").arg(a));
  EXPECT_EQ(Text("select wf_shsl||'/'||wf_sfje from tzb_wfjgd where gl_djh=?", {a}), "5/16");
  DialogScript script;
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostOutsourcingReceipt(no);
  ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  EXPECT_EQ(Text("select coalesce(wf_shsl,0)||'/'||coalesce(wf_sfje,0) from tzb_wfjgd where gl_djh=?", {a}), "0/0");
  ExpectWfClean(fifo);
}

TEST_P(WftzTest, BulkReceiptCountsALinesReturnedQuantityAsClosed) {
  const QString a = WtOrder("WF250310001", 10), b = WtOrder("WF250310002", 10);
  ExecSql("update tzb_wfjgd set wf_cb=4");
  // The first line's rest of 10 partly received (2 pending), the other 8 returned.
  const qint64 lineA = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}));
  ExecSql("insert into tzb_wfshd (gl_djh, g_sn, ws_sl, gl_djh2, id2, ws_status, ws_shbz) select 'WS250309001', g_sn, 2, "
          "gl_djh, id2, 0, 0 from tzb_wfjgd where id=?",
          {lineA});
  ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(lineA), 8);
  ExecSql("delete from tzb_wfshd where gl_djh='WS250309001'");
  const QString no = BulkReceipt(10, 2, "WS250310001");
  EXPECT_EQ(BulkShares(no), QStringLiteral("%1=2 %2=8").arg(a, b));
  EXPECT_EQ(Text("select group_concat(wf_shsl+wf_thsl, ' ') from (select * from tzb_wfjgd order by id)"), "10 8");
  ExpectWfClean(fifo);
}

// With FIFO costing every goods' open layers hold what its stock holds (a match may take a
// layer of another warehouse, so per goods).
void ExpectLayersHoldTheStock(bool fifo) {
  if (!fifo) return;
  TQuery q;
  OpenQuery(q, "select g_sn, sum(kc_sl), (select coalesce(sum(r.gl_sysl),0) from tzb_rklist r where r.g_sn=k.g_sn) from "
               "tzb_kcsp k group by g_sn order by g_sn");
  for (const QVariantList& r : q.rows())
    EXPECT_NEAR(r[2].toDouble(), r[1].toDouble(), 1e-6) << "layers of " << r[0].toString().toStdString();
}

QString CancelText(void (*unpost)(const QString&), const QString& doc) {
  DialogScript script;
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  unpost(doc);
  return Session().UnpostResult == "ok" ? QStringLiteral("ok") : script.texts().join('|');
}

TEST_P(WftzTest, AnAdjustmentIsApprovedOnlyWhileItsOrderIsApproved) {
  const QString opening = Text("select group_concat(g_sn||ck_sn||kc_sl, ';') from tzb_kcsp");
  const QString a = WtOrder("WF250310001", 5);
  // The order cancelled first, then the adjustment naming it approved: it has nothing to adjust.
  const QString adj = Adjust({{MaterialLine(a, "M1"), 2}}, "100002", false);
  ASSERT_EQ(CancelText(UnpostOutsourcingOrder, a), "ok");
  {
    DialogScript script;
    EXPECT_EQ(ApproveOne(OutsourcingAdjustmentSpec(), adj), ApproveOutcome::Declined);
    EXPECT_TRUE(script.texts().join('|').contains(a)) << script.texts().join('|').toStdString();
  }
  EXPECT_THROW(ApproveOutsourcingAdjustment(qint64(Num("select id from tzb_wftzd where gl_djh=?", {adj})), "admin"),
               AppError);
  EXPECT_DOUBLE_EQ(Num("select coalesce(wt_status,0) from tzb_wftzd where gl_djh=?", {adj}), 0);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_goodslist where gl_djh=?", {adj}), 0);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_xjyh where gl_djh=?", {adj}), 0);
  ExpectWfClean(fifo);
  ExpectLayersHoldTheStock(fifo);

  // Two workstations: the order is cancelled on the other one the moment this one's approval
  // begins to write (after its look and its question).
  ASSERT_EQ(OutsourcingDb::approve(a), ApproveOutcome::Approved);
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  {
    OnNextWrite meanwhile(*F_DataModule, second, [&] { ASSERT_EQ(CancelText(UnpostOutsourcingOrder, a), "ok"); });
    DialogScript script;
    script.answer(MsgResult::Yes);
    EXPECT_NE(ApproveOne(OutsourcingAdjustmentSpec(), adj), ApproveOutcome::Approved);
    EXPECT_TRUE(meanwhile.fired());
  }
  EXPECT_DOUBLE_EQ(Num("select coalesce(wt_status,0) from tzb_wftzd where gl_djh=?", {adj}), 0);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_goodslist where gl_djh=? or gl_fdmc=?", {adj, a}), 0);
  EXPECT_EQ(Text("select group_concat(g_sn||ck_sn||kc_sl, ';') from tzb_kcsp"), opening);
  ExpectWfClean(fifo);
  ExpectLayersHoldTheStock(fifo);

  // And the other way round: the adjustment approved on the other workstation the moment this
  // one's cancel of the order begins to write: the cancel is refused and names it.
  ASSERT_EQ(OutsourcingDb::approve(a), ApproveOutcome::Approved);
  {
    OnNextWrite meanwhile(*F_DataModule, second, [&] {
      DialogScript script;
      ASSERT_EQ(ApproveOne(OutsourcingAdjustmentSpec(), adj), ApproveOutcome::Approved) << script.texts().join('|').toStdString();
    });
    EXPECT_TRUE(CancelText(UnpostOutsourcingOrder, a).contains(adj));
    EXPECT_TRUE(meanwhile.fired());
  }
  EXPECT_DOUBLE_EQ(Num("select wf_status from tzb_wfjgd where gl_djh=?", {a}), 1);
  EXPECT_DOUBLE_EQ(Num("select wt_status from tzb_wftzd where gl_djh=?", {adj}), 1);
  ExpectWfClean(fifo);
  ExpectLayersHoldTheStock(fifo);
}

// Whatever adjustments sent or took back and receipts consumed, returning the whole rest gives
// back exactly what the processor still holds of each material: sent by the order and its
// adjustments, less what the received products used at the order's rate.
TEST_P(WftzTest, AReturnGivesBackWhatTheProcessorStillHolds) {
  struct Case {
    double adjusted, received;
  };
  for (const Case c : {Case{-5, 0}, Case{4, 0}, Case{-5, 4}, Case{0, 4}}) {
    SCOPED_TRACE(testing::Message() << "adjusted " << c.adjusted << " received " << c.received);
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 10);  // M1 ×2 = 20, M2 ×1 = 10
    if (c.adjusted != 0) Adjust({{MaterialLine(a, "M1"), c.adjusted}});
    if (c.received > 0) BulkReceipt(c.received, 2, "WS250310001");
    const qint64 line = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}));
    ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(line), 10 - c.received);
    // What stays out is what the received products used.
    EXPECT_NEAR(Num("select sum(kc_sl) from tzb_kcsp where g_sn='M1'"), 100 - 2 * c.received, 1e-9);
    EXPECT_NEAR(Num("select sum(kc_sl) from tzb_kcsp where g_sn='M2'"), 50 - c.received, 1e-9);
    ExpectWfClean(fifo);
    ExpectLayersHoldTheStock(fifo);
  }
}
// A rest whose share of the material does not divide evenly (8 held over 3 open, 2 of them
// returned while 1 is pending): the material comes back at the quantity decimals, 5.33, never
// as 5.3333 in stock and never more than the processor holds; FIFO off and on.
TEST_P(WftzTest, AReturnedShareOfMaterialComesBackAtTheQuantityDecimals) {
  const QString a = WtOrder("WF250310001", 3);
  Adjust({{MaterialLine(a, "M1"), 2}});
  const qint64 line = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}));
  ExecSql("insert into tzb_wfshd (gl_djh, g_sn, ws_sl, gl_djh2, id2, ws_status, ws_shbz) select 'WS250309001', g_sn, 1, "
          "gl_djh, id2, 0, 0 from tzb_wfjgd where id=?",
          {line});
  ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(line), 2);
  EXPECT_DOUBLE_EQ(Num("select -pl_zsl from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1' and pl_note='-99'", {a}), 5.33);
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where gl_djh=? and gl_flag='wp' and g_sn='M1' and gl_sl>0 "
                       "and gl_fdmc=''", {a}),
                   5.33);
  ExecSql("delete from tzb_wfshd where gl_djh='WS250309001'");
  ExpectWfClean(fifo);
}

// A bulk receipt's open quantity is net of what material returns closed: the entry and the
// approval ask above it, as the single receipt does.
TEST_P(WftzTest, ABulkReceiptAboveTheRestLeftByAReturnIsAsked) {
  const QString a = WtOrder("WF250310001", 10);
  ExecSql("update tzb_wfjgd set wf_cb=4");
  const qint64 line = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}));
  ExecSql("insert into tzb_wfshd (gl_djh, g_sn, ws_sl, gl_djh2, id2, ws_status, ws_shbz) select 'WS250309001', g_sn, 2, "
          "gl_djh, id2, 0, 0 from tzb_wfjgd where id=?",
          {line});
  ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(line), 8);
  ExecSql("delete from tzb_wfshd where gl_djh='WS250309001'");
  // 2 are open: 5 is above it.
  TBulkLineInput in{WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", 5, 2, 10};
  {
    DialogScript no;
    no.answer(MsgResult::No);
    EXPECT_EQ(SetBulkLine(in), "-");
    EXPECT_EQ(no.texts(), QStringList{kWfshOverAsk});
  }
  {
    DialogScript yes;
    yes.answer(MsgResult::Yes);
    ASSERT_EQ(SetBulkLine(in), QString());
  }
  const QString no = CommitStagedBulk("WS250310001", kWfDay);
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    TWfshInput w{no, kWfDay, "100001", "主仓库", "100001", "默认员工", "现金", "集中"};
    ASSERT_TRUE(SaveBulkReceipt(OutsourcingBulkSpec(), w).saved);
  }
  {
    DialogScript ask;
    ask.answer(MsgResult::No);
    EXPECT_EQ(ApproveOne(OutsourcingBulkSpec(), no), ApproveOutcome::Declined);
    EXPECT_EQ(ask.texts(), QStringList{kWfshOverAsk});
  }
  EXPECT_DOUBLE_EQ(Num("select wf_shsl from tzb_wfjgd where id=?", {line}), 0);
  ExpectWfClean(fifo);
}

// A pending bulk receipt holds the part of the open lines its approval will fill, as a pending
// single receipt holds its line: a material return leaves that part, and refuses naming the
// receipt when nothing else is left.
TEST_P(WftzTest, AReturnLeavesWhatAPendingBulkReceiptWillFill) {
  const QString a = WtOrder("WF250310001", 10), b = WtOrder("WF250310002", 10);
  ExecSql("update tzb_wfjgd set wf_cb=4");
  const qint64 lineA = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}));
  const qint64 lineB = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {b}));
  const QString bulk = PendingBulkReceipt(12, 2, "WS250310001");  // fills A's 10, then 2 of B
  EXPECT_DOUBLE_EQ(OutsourcingLineRest(lineA), 0);
  EXPECT_DOUBLE_EQ(OutsourcingLineRest(lineB), 8);
  {
    DialogScript script;
    EXPECT_FALSE(RunMaterialReturn(lineA));
    EXPECT_EQ(script.lastText(), QStringLiteral("该单据的剩余数量已在未审核的集中收货单%1中，不能退回配料。").arg(bulk));
  }
  EXPECT_THROW(ReturnOutsourcingMaterials(lineA), AppError);
  // The return of B's 8 is asked; the other workstation saves a bulk receipt of 1 more the moment
  // this one's return begins to write: the return sees it and leaves what it will fill.
  QString more;
  {
    TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
    OnNextWrite meanwhile(*F_DataModule, second, [&] { more = PendingBulkReceipt(1, 2, "WS250310002"); });
    DialogScript ask;
    ask.answer(MsgResult::Yes);
    EXPECT_TRUE(RunMaterialReturn(lineB)) << ask.texts().join('|').toStdString();
    EXPECT_TRUE(meanwhile.fired());
    ASSERT_FALSE(more.isEmpty());
  }
  EXPECT_DOUBLE_EQ(Num("select wf_thsl from tzb_wfjgd where id=?", {lineB}), 7);
  // The approval then finds exactly the lines' rests: nothing received beyond what was sent.
  DialogScript script;
  script.answer(MsgResult::Yes);
  ASSERT_EQ(ApproveOne(OutsourcingBulkSpec(), bulk), ApproveOutcome::Approved) << script.texts().join('|').toStdString();
  script.answer(MsgResult::Yes);
  ASSERT_EQ(ApproveOne(OutsourcingBulkSpec(), more), ApproveOutcome::Approved) << script.texts().join('|').toStdString();
  EXPECT_EQ(Text("select group_concat(wf_shsl||'/'||coalesce(wf_thsl,0), ' ') from (select * from tzb_wfjgd order by "
                 "gl_djh)"),
            "10/0 3/7");
  ExpectWfClean(fifo);
}

// Quantities typed finer than the quantity decimals (two): an adjustment's material and a bulk
// receipt's rows keep them as the field would, and the books agree after approval.
TEST_P(WftzTest, FineQuantitiesAreKeptAtTheQuantityDecimals) {
  const QString a = WtOrder("WF250310001", 5);
  const QString no = Adjust({{MaterialLine(a, "M1"), 1.2345}});
  EXPECT_EQ(Text("select pl_zsl from tzb_wftzdpl where gl_djh=?", {no}), "1.23");
  EXPECT_EQ(CheckLedgers(), QStringList());
  const QString bulk = BulkReceipt(2.3456, 1, "WS250310001");
  EXPECT_EQ(Text("select group_concat(ws_sl) from tzb_wfshd where gl_djh=?", {bulk}), "2.35");
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A bulk row entered above the processor's open lines (answered Yes in the row dialog) and
// saved with approval on save: nobody else wrote, so it is approved without the question again.
TEST_P(WftzTest, ABulkRowEnteredAboveTheOpenLinesIsApprovedOnSaveWithoutAskingAgain) {
  WtOrder("WF250310001", 10);
  ExecSql("update tzb_wfjgd set wf_cb=4");
  Session().ApproveOnSave = "1";
  {
    DialogScript entry;
    entry.answer(MsgResult::Yes);
    TBulkLineInput in{WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", 12, 2, 24};
    ASSERT_EQ(SetBulkLine(in), QString());
    EXPECT_EQ(entry.texts(), QStringList{kWfshOverAsk});
  }
  const QString shown = CommitStagedBulk("WS250310001", kWfDay);
  DialogScript script;
  script.answer(MsgResult::Yes);  // save and approve
  const TSaveResult r =
      SaveBulkReceipt(OutsourcingBulkSpec(), {shown, kWfDay, "100001", "主仓库", "100001", "默认员工", "现金", "集中"});
  EXPECT_TRUE(r.saved);
  EXPECT_TRUE(r.approved) << script.texts().join('|').toStdString();
  EXPECT_FALSE(script.texts().contains(kWfshOverAsk)) << script.texts().join('|').toStdString();
  EXPECT_EQ(Num("select count(*) from tzb_wfshd where gl_djh=? and ws_status=1", {r.number}), 1);
  ExpectWfClean(fifo);
}

INSTANTIATE_TEST_SUITE_P(CostMethods, WftzTest, ::testing::Bool(), [](const auto& i) { return i.param ? "Fifo" : "Moving"; });

TEST(WfshjzTest, WithoutAnOpenLineAtTheProcessorNothingIsAllocatedAndTheProductIsNamed) {
  OutsourcingDb db;
  // An order of P1 at another processor, and a pending one at G1: neither takes the receipt.
  db.addSupplier("G2", "加工厂乙");
  OutsourcingDb::stage("P1", 5, 2);
  const QString other = OutsourcingDb::commit("WF250310001");
  ASSERT_TRUE(OutsourcingDb::save(other).saved);
  ExecSql("update tzb_wfjgd set ghs_sn='G2' where gl_djh=?", {other});
  ASSERT_EQ(OutsourcingDb::approve(other), ApproveOutcome::Approved);
  OutsourcingDb::stage("P1", 5, 2);
  ASSERT_TRUE(OutsourcingDb::save(OutsourcingDb::commit("WF250310002")).saved);

  TQuery offered;
  BulkCandidates(offered, "G1", "WS250310001");
  EXPECT_EQ(offered.rows().size(), 0u);
  TBulkLineInput in{WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", 4, 2, 8};
  {
    DialogScript over;
    over.answer(MsgResult::Yes);
    ASSERT_EQ(SetBulkLine(in), QString());
  }
  const QString no = CommitStagedBulk("WS250310001", kWfDay);
  EXPECT_DOUBLE_EQ(Num("select ws_cb from tzb_wfshd where gl_djh=?", {no}), 0);
  // The bulk draft comes back in its own window only.
  EXPECT_EQ(ResumeDraftNumber(OutsourcingBulkSpec()), no);
  EXPECT_EQ(ResumeDraftNumber(OutsourcingReceiptSpec()), QString());
  DialogScript script;
  script.answer(MsgResult::Yes);
  TWfshInput w{no, kWfDay, "100001", "主仓库", "100001", "默认员工", "现金", ""};
  ASSERT_TRUE(SaveBulkReceipt(OutsourcingBulkSpec(), w).saved);
  // Only bulk receipts in this list.
  TQuery pending;
  OpenQuery(pending, BulkPendingSql(), ReceiptPendingParams("", false));
  EXPECT_EQ(pending.rows().size(), 1u);
  OpenQuery(pending, ReceiptPendingSql(false), ReceiptPendingParams("", false));
  EXPECT_EQ(pending.rows().size(), 0u);
  {
    // The window says so before the approval; No leaves it pending.
    DialogScript ask;
    ask.answer(MsgResult::No);
    EXPECT_EQ(ApproveOne(OutsourcingBulkSpec(), no), ApproveOutcome::Declined);
    EXPECT_TRUE(ask.texts().value(0).startsWith(kWfshjzNoOpenLine)) << ask.texts().join('|').toStdString();
    EXPECT_TRUE(ask.texts().value(0).contains("P1"));
  }
  script.answer(MsgResult::Yes);
  ASSERT_EQ(ApproveOne(OutsourcingBulkSpec(), no), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_wfshlist"), 0);
  EXPECT_DOUBLE_EQ(Num("select coalesce(sum(wf_shsl),0) from tzb_wfjgd"), 0);
  EXPECT_EQ(UnallocatedBulkProducts(no), QStringList{"P1"});
  ExpectWfClean(false);
}

}  // namespace

namespace {

double M1Stock() { return Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"); }

// An order for 5 products sends 10 of M1. Adjustments take back at most what the processor
// still holds of it: refused beyond that, before the approval's question and inside it.
TEST_P(WftzTest, AnAdjustmentTakesBackNoMoreThanTheProcessorHolds) {
  struct Case {
    const char* name;
    QList<double> approved;  // adjustments approved first
    double received;         // products received before the refused one
    double refused;
    double stock;  // M1 after all
  };
  for (const Case& c : {Case{"more than was sent", {}, 0, -15, 90}, Case{"two that together exceed", {-8}, 0, -8, 98},
                        Case{"after every product came back", {}, 5, -2, 90}}) {
    SCOPED_TRACE(c.name);
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 5);
    for (double q : c.approved) Adjust({{MaterialLine(a, "M1"), q}});
    if (c.received > 0) BulkReceipt(c.received, 2, "WS250310001");
    const QString adj = Adjust({{MaterialLine(a, "M1"), c.refused}}, "100002", false);
    const QString before = DatabaseSnapshot();
    {
      DialogScript script;
      EXPECT_EQ(ApproveOne(OutsourcingAdjustmentSpec(), adj), ApproveOutcome::Declined);
      EXPECT_TRUE(script.lastText().contains("加工商只持有")) << script.lastText().toStdString();
    }
    EXPECT_THROW(ApproveOutsourcingAdjustment(qint64(Num("select id from tzb_wftzd where gl_djh=?", {adj})), "admin"),
                 AppError);
    EXPECT_EQ(DatabaseSnapshot(), before);
    EXPECT_DOUBLE_EQ(M1Stock(), c.stock);
    ExpectWfClean(fifo);
  }
}

// An adjustment's cancel is refused while a material return of its order made after it stands:
// the return took back what the processor held with the adjustment counted in.
TEST_P(WftzTest, AnAdjustmentStaysWhileALaterMaterialReturnOfItsOrderStands) {
  for (const double q : {4.0, -4.0}) {
    SCOPED_TRACE(q);
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 5);
    const QString adj = Adjust({{MaterialLine(a, "M1"), q}});
    ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}))), 5);
    ASSERT_DOUBLE_EQ(M1Stock(), 100);
    const QString before = DatabaseSnapshot();
    const QString refused = CancelText(UnpostOutsourcingAdjustment, adj);
    EXPECT_TRUE(refused.contains("已退回配料")) << refused.toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before);
    EXPECT_DOUBLE_EQ(M1Stock(), 100);
    ExpectWfClean(fifo);
  }
}

// Cancelling an adjustment that sent material brings that material back from the processor:
// refused while a later adjustment took it back, or while the received products used it (the
// processor no longer holds it); with nothing used it goes through. A refused cancel writes
// nothing.
TEST_P(WftzTest, AnAdjustmentThatSentMaterialIsCancelledOnlyFromWhatTheProcessorStillHolds) {
  struct Case {
    const char* name;
    QList<double> before;  // approved before the one cancelled
    double received;       // products received after it
    QList<double> after;   // approved after the receipt
    const char* refusal;   // empty: the cancel goes through
  };
  for (const Case& c : {Case{"a later adjustment took it back", {}, 5, {-2}, "已退回配料“M1”，不能取消审核！"},
                        Case{"the products used it", {-2}, 5, {}, "加工商只持有0，不能取消审核！"},
                        Case{"nothing used", {}, 0, {}, ""}}) {
    SCOPED_TRACE(c.name);
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 5);  // 10 of M1 for 5 products
    for (double q : c.before) Adjust({{MaterialLine(a, "M1"), q}});
    const QString sent = Adjust({{MaterialLine(a, "M1"), 2}});
    if (c.received > 0) BulkReceipt(c.received, 2, "WS250310001");
    for (double q : c.after) Adjust({{MaterialLine(a, "M1"), q}});
    const QString before = DatabaseSnapshot();
    const QString result = CancelText(UnpostOutsourcingAdjustment, sent);
    if (QString::fromUtf8(c.refusal).isEmpty()) {
      EXPECT_EQ(result, "ok");
      EXPECT_DOUBLE_EQ(M1Stock(), 90);
    } else {
      EXPECT_TRUE(result.contains(QString::fromUtf8(c.refusal))) << result.toStdString();
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
    ExpectWfClean(fifo);
  }
}

// Books the Parts allow where the products received need more of the order's material than
// the processor still held: a receipt into the quantity whose material came back, and the whole
// order received after some of its material was taken back. The products were made without the
// order's material and the check lets them be; material coming back beyond what the processor
// held when it came back is still named.
TEST_P(WftzTest, ProductsMadeBeyondWhatTheProcessorHeldLeaveTheBooksWhole) {
  {
    SCOPED_TRACE("received into the returned rest");
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 5);
    const qint64 line = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}));
    // A receipt of 2 naming the line, entered and approved as the window does.
    TWfshLineInput in;
    in.order = a;
    in.product = "P1";
    in.link = qint64(Num("select id2 from tzb_wfjgd where id=?", {line}));
    in.qty = 2;
    in.price = 2;
    ASSERT_EQ(SetReceiptLine(in), QString());
    const QString first = CommitStagedReceipt("WS250310001", kWfDay);
    {
      DialogScript script;
      script.answer(MsgResult::Yes);
      ASSERT_TRUE(SaveOutsourcingReceipt({first, kWfDay, "100001", "主仓库", "100001", "默认员工", "现金", ""}).saved);
      ASSERT_EQ(ApproveOne(OutsourcingReceiptSpec(), first), ApproveOutcome::Approved);
    }
    ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(line), 3);
    ExpectWfClean(fifo);
    {
      // The books of a return that brought back more than the processor held are named.
      Transaction tx;
      ExecSql("update tzb_wfjgdpl set pl_zsl=-8 where gl_djh=? and pl_gsn='M1' and pl_note='-99'", {a});
      EXPECT_TRUE(CheckLedgers().join('\n').contains(QStringLiteral("outsourcing order %1 product P1 material M1: partner G1 holds -2").arg(a)))
          << CheckLedgers().join('\n').toStdString();
    }
    ASSERT_EQ(CancelText(UnpostOutsourcingReceipt, first), "ok");
    BulkReceipt(2, 2, "WS250310002");  // fills the rest the cancel opened
    DialogScript script;
    script.answer(MsgResult::Yes);  // above the line's open rest: asked, and received all the same
    ASSERT_EQ(ApproveOne(OutsourcingReceiptSpec(), first), ApproveOutcome::Approved) << script.texts().join('|').toStdString();
    EXPECT_EQ(script.texts(), QStringList{kWfshOverAsk});
    EXPECT_EQ(Text("select wf_shsl||'/'||wf_thsl from tzb_wfjgd where id=?", {line}), "4/3");
    ExpectWfClean(fifo);
  }
  {
    SCOPED_TRACE("received in full after a take-back");
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 5);
    const QString back = Adjust({{MaterialLine(a, "M1"), -2}});
    BulkReceipt(5, 2, "WS250310001");
    ExpectWfClean(fifo);
    // Had the take-back come after the products, it would have brought back what they used.
    Transaction tx;
    ExecSql("update tzb_goodslist set id=id+1000000 where gl_djh=?", {back});
    EXPECT_TRUE(CheckLedgers().join('\n').contains(QStringLiteral("outsourcing order %1 product P1 material M1: partner G1 holds -2").arg(a)))
        << CheckLedgers().join('\n').toStdString();
  }
}

// One adjustment that names an order's material twice, taking some back on one line and sending
// it again on the next, moves nothing net: it is approved against the processor's holding of
// the sum, and the books count it as one movement, whichever line comes first. A cancel of it
// stands as well.
TEST_P(WftzTest, AnAdjustmentNettingToNothingOnOneMaterialKeepsTheBooksWhole) {
  for (const QList<double>& lines : {QList<double>{-2, 2}, QList<double>{2, -2}, QList<double>{-2, 3}}) {
    SCOPED_TRACE(QString::number(lines[0]).toStdString() + "," + QString::number(lines[1]).toStdString());
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 5);  // 10 of M1 for 5 products
    BulkReceipt(5, 2, "WS250310001");            // all used: the processor holds none
    const qint64 m = MaterialLine(a, "M1");
    const QString adj = Adjust({{m, lines[0]}, {m, lines[1]}});
    EXPECT_EQ(Text("select wt_status from tzb_wftzd where gl_djh=?", {adj}), "1");
    ExpectWfClean(fifo);
    {
      // Netted, a sum that takes back more than the processor held is still named.
      Transaction tx;
      ExecSql("update tzb_wftzdpl set pl_zsl=pl_zsl-5 where id=(select min(id) from tzb_wftzdpl where gl_djh=?)", {adj});
      const double net = lines[0] + lines[1] - 5;
      EXPECT_TRUE(CheckLedgers().join('\n').contains(
          QStringLiteral("outsourcing order %1 product P1 material M1: partner G1 holds %2").arg(a).arg(net)))
          << CheckLedgers().join('\n').toStdString();
    }
    EXPECT_EQ(CancelText(UnpostOutsourcingAdjustment, adj), "ok");
    ExpectWfClean(fifo);
  }
}

// Two workstations approve one order, or one adjustment, at once: the second is told the
// document was approved meanwhile and writes nothing, no log line either.
TEST_P(WftzTest, TheSecondOfTwoApprovalsSaysApprovedMeanwhile) {
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  OutsourcingDb::stage("P1", 5, 2.5);
  const QString order = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  const auto approveTwice = [&](const TDocSpec& spec, const QString& no) {
    QString snapshot;
    OnNextWrite meanwhile(*F_DataModule, second, [&] {
      DialogScript other;
      other.answer(MsgResult::Yes);
      ASSERT_EQ(ApproveOne(spec, no), ApproveOutcome::Approved);
      snapshot = DatabaseSnapshot();
    });
    DialogScript script;
    script.answer(MsgResult::Yes);
    EXPECT_EQ(ApproveOne(spec, no), ApproveOutcome::AlreadyApproved);
    EXPECT_TRUE(meanwhile.fired());
    EXPECT_EQ(script.lastText(), DocApprovedMeanwhileText(no));
    EXPECT_EQ(DatabaseSnapshot(), snapshot);  // no row written, no log line either
  };
  approveTwice(OutsourcingOrderSpec(), order);
  const QString adj = Adjust({{MaterialLine(order, "M1"), 1}}, "100002", false);
  approveTwice(OutsourcingAdjustmentSpec(), adj);
  EXPECT_DOUBLE_EQ(M1Stock(), 89);
  ExpectWfClean(fifo);
}

// Two workstations on one order: a take-back of every M1 the processor holds and the return of
// the order's rest, the other's write landing the moment this one's begins (after its look and
// its question). Whichever comes second gives back only what is still held: M1 comes back once,
// never twice, and a refused write leaves the books as they were.
TEST_P(WftzTest, ATakeBackAndAReturnOnTwoWorkstationsBringTheMaterialBackOnce) {
  for (const bool returnFirst : {false, true}) {
    SCOPED_TRACE(returnFirst ? "the return's write first" : "the take-back's write first");
    OutsourcingDb fresh{fifo};
    TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
    const QString a = WtOrder("WF250310001", 5);  // M1 10, M2 5
    const qint64 line = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}));
    const QString adj = Adjust({{MaterialLine(a, "M1"), -10}}, "100002", false);
    const auto approveAdjustment = [&] {
      DialogScript script;
      script.answer(MsgResult::Yes);
      return ApproveOne(OutsourcingAdjustmentSpec(), adj);
    };
    const auto returnRest = [&] {
      DialogScript script;
      script.answer(MsgResult::Yes);
      return RunMaterialReturn(line);
    };
    QString afterOther;
    if (returnFirst) {
      // This workstation approves the take-back; the other returns the rest inside it.
      OnNextWrite meanwhile(*F_DataModule, other, [&] {
        EXPECT_TRUE(returnRest());
        afterOther = DatabaseSnapshot();
      });
      EXPECT_NE(approveAdjustment(), ApproveOutcome::Approved);
      EXPECT_TRUE(meanwhile.fired());
      EXPECT_EQ(DatabaseSnapshot(), afterOther);
    } else {
      OnNextWrite meanwhile(*F_DataModule, other, [&] { EXPECT_EQ(approveAdjustment(), ApproveOutcome::Approved); });
      EXPECT_TRUE(returnRest());  // M2's share still comes back
      EXPECT_TRUE(meanwhile.fired());
    }
    EXPECT_DOUBLE_EQ(M1Stock(), 100);
    EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M2' and ck_sn='100001'"), 50);
    EXPECT_NEAR(OutsourcingMaterialHeld(a, "P1", "M1"), 0, 1e-9);
    ExpectWfClean(fifo);
    ExpectLayersHoldTheStock(fifo);
  }
}

}  // namespace

// M1 goes out on the order at 10; a purchase of 100 at 20 then moves its average in the
// material store, dated after the order or back-dated before it. The adjustment on the 12th
// sends 2 more and takes 1 back at the running cost there (the walk's average), not at the
// order's 10: its rows book what the stock loses and gains, and the cash and partner rows
// follow the lines' value.
TEST_P(WftzTest, AnAdjustmentMovesMaterialAtTheRunningCostOfItsDate) {
  struct Case {
    const char* purchased;
    double cost;  // M1's average in the material store on the 12th
  };
  for (const Case& c : {Case{"2025-03-11", 15.15}, Case{"2025-03-05", 15}}) {
    SCOPED_TRACE(c.purchased);
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 3);  // M1 6 at 10
    BuyM1(fresh, c.purchased);
    ASSERT_DOUBLE_EQ(Num("select pl_dj from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1'", {a}), 10);
    const QString no = Adjust({{MaterialLine(a, "M1"), 2}, {MaterialLine(a, "M1"), -1}});
    // Quantity, unit value and amount of each ledger row and each line, in line order.
    const auto expectFigures = [&](const char* sql, double sign) {
      TQuery q;
      OpenQuery(q, QString::fromLatin1(sql), {no});
      const auto r = q.rows();
      ASSERT_EQ(r.size(), 2u);
      const double qty[] = {2, -1};
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(r[i][0].toDouble(), sign * qty[i], 1e-9) << sql;
        EXPECT_NEAR(r[i][1].toDouble(), c.cost, 1e-9) << sql;
        EXPECT_NEAR(r[i][2].toDouble(), sign * qty[i] * c.cost, 1e-9) << sql;
      }
    };
    expectFigures("select gl_sl, gl_dj, gl_zje from tzb_goodslist where gl_djh=? order by id", -1);
    expectFigures("select pl_zsl, pl_cb, pl_zcb from tzb_wftzdpl where gl_djh=? order by id", 1);
    EXPECT_NEAR(Num("select xj_je from tzb_xjyh where gl_djh=?", {no}), -c.cost, 1e-9);
    EXPECT_NEAR(Num("select k_yfje from tzb_ysyfk where gl_djh=?", {no}), c.cost, 1e-9);
    EXPECT_NEAR(Num("select k_sfje from tzb_ysyfk where gl_djh=?", {no}), c.cost, 1e-9);
    ExpectWfClean(fifo);
    ExpectLayersHoldTheStock(fifo);
  }
}

// A bill carried over from older data may name one material twice, from two warehouses (the
// bill's writers refuse that now). An order then sends M1 from both stores (10 and 5); an
// adjustment takes 12 back into the main store. The processor holds 3: the return of the rest
// brings back 3, not the main store's 5 while the material store's share counts as nothing.
TEST_P(WftzTest, AReturnGivesBackTheHoldingOfAMaterialSentFromTwoWarehouses) {
  db.openingStock("M1", "100001", "2025-01-01", 50, 10);
  ProductionDb::bom("P1", "M1", 1, "100001");
  const QString a = WtOrder("WF250310001", 5);
  ASSERT_EQ(Text("select group_concat(pl_gsn||'@'||ck_sn||':'||pl_zsl, ' ') from (select * from tzb_wfjgdpl where "
                 "gl_djh=? order by id)", {a}),
            "M1@100002:10 M2@100001:5 M1@100001:5");
  Adjust({{MaterialLine(a, "M1"), -12}}, "100001");
  ASSERT_NEAR(OutsourcingMaterialHeld(a, "P1", "M1"), 3, 1e-9);
  ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}))), 5);
  EXPECT_NEAR(Num("select sum(gl_sl) from tzb_goodslist where gl_djh=? and gl_flag='wp' and g_sn='M1' and gl_sl>0", {a}), 3,
              1e-9);
  EXPECT_NEAR(Num("select sum(kc_sl) from tzb_kcsp where g_sn='M1'"), 150, 1e-9);
  // The carried-over bill is the fixture's on purpose: its names are not unique.
  LedgerCheckOptions o;
  o.fifo = fifo;
  o.names = false;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
  ExpectLayersHoldTheStock(fifo);
}

// The order's rest comes back at the order's date, before a purchase that since moved M1's
// average (or after one back-dated before the order): the returned material comes back at the
// running cost of its place in the walk, not at today's stock cost (15.15 after the purchase of
// the 11th): its rows, its line and its layer book what the stock gains, and the month row moves
// by what the ledger walk values it at.
TEST_P(WftzTest, AReturnAfterAPriceMoveKeepsTheMonthRowWithTheLedger) {
  struct Case {
    const char* purchased;
    double cost;  // M1's average in the material store at the order's place
  };
  for (const Case& c : {Case{"2025-03-11", 10}, Case{"2025-03-05", 15}}) {
    SCOPED_TRACE(c.purchased);
    OutsourcingDb fresh{fifo};
    const QString a = WtOrder("WF250310001", 3);
    BuyM1(fresh, c.purchased);
    ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(qint64(Num("select id from tzb_wfjgd where gl_djh=?", {a}))), 3);
    EXPECT_EQ(Text("select gl_sl||':'||gl_dj||':'||gl_je||':'||gl_zje from tzb_goodslist where gl_djh=? and "
                   "gl_flag='wp' and g_sn='M1' and gl_sl>0", {a}),
              QStringLiteral("6:%1:%2:%2").arg(c.cost).arg(6 * c.cost));
    EXPECT_EQ(Text("select pl_zsl||':'||pl_dj||':'||pl_zcb from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1' and "
                   "pl_note='-99'", {a}),
              QStringLiteral("-6:%1:%2").arg(c.cost).arg(-6 * c.cost));
    if (fifo)
      EXPECT_EQ(Text("select gl_sl||':'||gl_dj||':'||gl_zje from tzb_rklist where gl_djh=? and g_sn='M1' and "
                     "gl_flag='wp'", {a}),
                QStringLiteral("6:%1:%2").arg(c.cost).arg(6 * c.cost));
    ExpectWfClean(fifo);
    ExpectLayersHoldTheStock(fifo);
    // After a restart the purchase's cancel re-prices the returned rows where it moved their
    // place's cost, and the order's cancel takes everything back.
    ProgramRestarts restarts(*F_DataModule);
    restarts.restart();
    ASSERT_EQ(CancelText(UnpostPurchaseReceipt, "CJ1"), "ok");
    ExpectWfClean(fifo);
    ExpectLayersHoldTheStock(fifo);
    restarts.restart();
    ASSERT_EQ(CancelText(UnpostOutsourcingOrder, a), "ok");
    EXPECT_DOUBLE_EQ(M1Stock(), 100);
    ExpectWfClean(fifo);
    ExpectLayersHoldTheStock(fifo);
  }
}
