// Production plans: staging with the bill copy, the line change, the save with its refusals and
// numbers, the deletes with their material lines, approval with the progress recompute.
#include "common/rightslogins.h"
#include "document/linegate.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "platform/dialogs.h"
#include "platform/workkey.h"
#include "production/planlogic.h"
#include "prodfixture.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

class PlanTest : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    ProductionDb::bom("P1", "M1", 2);
    ProductionDb::bom("P1", "M2", 8);
    ProductionDb::bom("P2", "M1", 1);
    ProductionDb::bom("P2", "S1", 4);
  }
  static QString entryNumber() { return EntryDocNo(PlanSpec(), kToday); }
  // Stages the products and turns them into draft lines of the entry number.
  static QString draft(const QList<QPair<QString, double>>& products, const QString& number = entryNumber()) {
    for (const auto& p : products) EXPECT_EQ(StagePlanProduct(p.first, p.second, " 急 "), "");
    return CommitStagedPlanProducts(number, kToday, false);
  }
  static TPlanInput input(const QString& number, const QString& order) {
    TPlanInput in;
    in.number = number;
    in.orderNo = order;
    in.dept = "100002";
    in.handler = "100001";
    in.date = kToday;
    in.deliveryDate = QDate::currentDate().addDays(10).toString("yyyy-MM-dd");
    return in;
  }
  static QString saved(const QList<QPair<QString, double>>& products, const QString& order) {
    DialogScript script;
    script.answer(MsgResult::Yes);
    const TSaveResult r = SavePlan(input(draft(products), order));
    EXPECT_TRUE(r.saved) << r.message.toStdString();
    return r.number;
  }
  static QStringList materials(const QString& number, const QString& product, const QString& table = "tzb_planpl") {
    TQuery q;
    const QString done = table == "tzb_planpl" ? "coalesce(pl_jgzsl,0)" : "0";
    OpenQuery(q, "select pl_gsn, pl_dj, pl_cb, pl_zsl, pl_zcb, " + done + " as done from " + table +
                     " where gl_djh=? and g_sn=? order by id",
              {number, product});
    QStringList out;
    for (; !q.eof(); q.next())
      out << QString("%1 dj%2 cb%3 zsl%4 zcb%5 done%6")
                 .arg(q.text("pl_gsn"), q.text("pl_dj"), q.text("pl_cb"), q.text("pl_zsl"), q.text("pl_zcb"),
                      q.text("done"));
    return out;
  }
  // An approved processing order whose lines name manufacturing numbers.
  static void processing(const QString& number, const QList<std::tuple<QString, double, QString>>& lines, int status = 1) {
    ExecSql("insert into tzb_scjgd (gl_djh, jg_status) values (?,?)", {number, status});
    for (const auto& [goods, qty, order] : lines)
      ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_zzdh) values (?,?,?,?)", {number, goods, qty, order});
  }
  static QString progress(const QString& number) {
    TQuery q;
    OpenQuery(q, "select g_sn, coalesce(jg_scsl,0) as s from tzb_planlb where gl_djh=? order by id", {number});
    QString out;
    for (; !q.eof(); q.next()) out += q.text("g_sn") + "=" + q.text("s") + " ";
    OpenQuery(q, "select pl_gsn, coalesce(pl_jgzsl,0) as s from tzb_planpl where gl_djh=? order by id", {number});
    for (; !q.eof(); q.next()) out += q.text("pl_gsn") + "=" + q.text("s") + " ";
    return out.trimmed();
  }
};

TEST_F(PlanTest, AProductBringsItsBillTimesTheQuantityAtPurchasePrices) {
  ASSERT_EQ(StagePlanProduct("P1", 4, "n"), "");
  // Unit cost Σ g_jj × pl_sl = 10×2 + 0.5×8 = 24.
  EXPECT_NEAR(Num("select ts_dj from tzb_tempspxf where g_sn='P1'"), 24, 1e-9);
  EXPECT_NEAR(Num("select ts_zje from tzb_tempspxf where g_sn='P1'"), 96, 1e-9);
  EXPECT_EQ(materials("", "P1", "tzb_scjgdpltmp"),
            QStringList({"M1 dj10 cb20 zsl8 zcb80 done0", "M2 dj0.5 cb4 zsl32 zcb16 done0"}));
  EXPECT_EQ(StagePlanProduct("P2", 0, ""), kPlanQtyRefusal);
  const QString number = CommitStagedPlanProducts(entryNumber(), kToday, false);
  EXPECT_EQ(number, entryNumber());
  EXPECT_EQ(RowCount("tzb_tempspxf"), 0);
  EXPECT_EQ(RowCount("tzb_scjgdpltmp"), 0);
  EXPECT_EQ(Text("select jg_sl || '/' || jg_cb || '/' || jg_zcb || '/' || a_name from tzb_planlb where gl_djh=?", {number}),
            "4/24/96/admin");
  EXPECT_EQ(materials(number, "P1"), QStringList({"M1 dj10 cb20 zsl8 zcb80 done0", "M2 dj0.5 cb4 zsl32 zcb16 done0"}));
}

TEST_F(PlanTest, QuantityChangeRenewsMaterialsFromTheCurrentBillAndKeepsTheUnitCost) {
  const QString number = draft({{"P1", 4}});
  const qint64 line = Num("select id from tzb_planlb where gl_djh=?", {number});
  // The bill and a price change after the product was added.
  ExecSql("update tzb_goods set g_jj=12 where g_sn='M1'");
  ExecSql("delete from tzb_plxx where g_sn='P1' and pl_gsn='M2'");
  ProductionDb::bom("P1", "M3", 1);
  EXPECT_EQ(ChangePlanLine(number, line, 0, "", false), kPlanQtyRefusal);
  EXPECT_EQ(ChangePlanLine(number, line, 5, " 改 ", false), "");
  EXPECT_EQ(Text("select jg_sl || '/' || jg_cb || '/' || jg_zcb || '/' || jg_bz from tzb_planlb where id=?", {line}),
            "5/24/120/改");
  EXPECT_EQ(materials(number, "P1"), QStringList({"M1 dj12 cb24 zsl10 zcb120 done0", "M3 dj4 cb4 zsl5 zcb20 done0"}));
}

// A plan the operator's other window saved: the first window's product dialog still in draft
// mode changes nothing of it, and a draft delete handed its number takes the draft line's own
// materials, not the saved plan's.
TEST_F(PlanTest, AStaleEntryTabNeverWritesASavedPlan) {
  const QString number = saved({{"P1", 4}}, "O-1");
  const qint64 line = Num("select id from tzb_planlb where gl_djh=?", {number});
  const QString own = draft({{"P1", 1}});
  ASSERT_NE(own, number);
  const qint64 ownLine = Num("select id from tzb_planlb where gl_djh=?", {own});
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(ChangePlanLine(number, line, 9, "", false), LineGateRefusedText());
  EXPECT_EQ(DatabaseSnapshot(), before);
  DeleteDraftLine(PlanSpec(), number, ownLine);
  EXPECT_EQ(materials(number, "P1").size(), 2);
  EXPECT_EQ(RowCount("tzb_planlb", "gl_djh=?", {own}), 0);
  EXPECT_EQ(RowCount("tzb_planpl", "gl_djh=?", {own}), 0);
}

// A pending plan's product dialog handed a line that is no longer on the plan it names (the
// line of another plan from a stale grid, or one deleted meanwhile) changes nothing and says
// so, instead of reporting the change done.
TEST_F(PlanTest, ALineNotOnThePlanNamedIsRefusedNotReportedDone) {
  const QString first = saved({{"P1", 4}}, "O-1");
  const QString second = saved({{"P2", 2}, {"P1", 1}}, "O-2");
  ASSERT_NE(first, second);
  const qint64 foreign = Num("select id from tzb_planlb where gl_djh=? and g_sn='P2'", {second});
  const qint64 gone = Num("select id from tzb_planlb where gl_djh=? and g_sn='P1'", {second});
  ExecSql("delete from tzb_planlb where id=?", {gone});
  const QString before = DatabaseSnapshot();
  for (const qint64 line : {foreign, gone}) {
    EXPECT_EQ(ChangePlanLine(first, line, 9, "", true), LineGateRefusedText()) << line;
    EXPECT_EQ(ChangePlanLine(first, line, 9, "", false), LineGateRefusedText()) << line;
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(PlanTest, ProductDialogOffersProductsWithABillNotYetChosen) {
  TQuery q;
  const auto listed = [&q] {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.text("g_sn");
    out.sort();
    return out;
  };
  PlanCandidates(q, BomProductType::All, entryNumber());
  EXPECT_EQ(listed(), QStringList({"P1", "P2"}));  // S1 has no bill
  const QString number = draft({{"P1", 1}});
  ASSERT_EQ(StagePlanProduct("P2", 1, ""), "");
  PlanCandidates(q, BomProductType::All, number);
  EXPECT_EQ(listed(), QStringList());
}

TEST_F(PlanTest, SaveRefusesInOrderAndWritesNothing) {
  saved({{"P2", 1}}, "ORD-1");  // another plan holds ORD-1
  const QString number = draft({{"P1", 1}});
  struct Case {
    QString order, handler, number, want;
  } cases[] = {{" ", "", "none", kPlanNoOrder},
               {"ORD-2", "", "PL000000", kPlanNoLines},
               {"ORD-2", "", "", kPlanNoHandler},
               {"ORD-1", "100001", "", kPlanOrderTaken}};
  for (const Case& c : cases) {
    DialogScript script;
    TPlanInput in = input(c.number.isEmpty() ? number : c.number, c.order);
    in.handler = c.handler;
    const int plans = RowCount("tzb_plan");
    EXPECT_FALSE(SavePlan(in).saved);
    EXPECT_EQ(script.lastText(), c.want);
    EXPECT_EQ(RowCount("tzb_plan"), plans);
  }
}

TEST_F(PlanTest, TwoOperatorsSavingOnOneDayGetTwoNumbers) {
  const QString shown = entryNumber();
  Session().CurOperatorName = "bob";
  draft({{"P2", 2}}, shown);
  Session().CurOperatorName = "admin";
  // admin's draft under the same shown number: bob's lines are there, so admin's move on.
  const QString mine = draft({{"P1", 1}}, shown);
  EXPECT_NE(mine, shown);
  DialogScript script;
  script.answer(MsgResult::Yes);
  const TSaveResult a = SavePlan(input(mine, "A-1"));
  ASSERT_TRUE(a.saved);
  Session().CurOperatorName = "bob";
  script.answer(MsgResult::Yes);
  const TSaveResult b = SavePlan(input(shown, "B-1"));
  ASSERT_TRUE(b.saved);
  EXPECT_NE(a.number, b.number);
  EXPECT_EQ(Text("select group_concat(distinct g_sn) from tzb_planlb where gl_djh=?", {a.number}), "P1");
  EXPECT_EQ(Text("select group_concat(distinct g_sn) from tzb_planpl where gl_djh=?", {b.number}), "P2");
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加生产计划单" + b.number + "，共1种商品");
  // A save whose number a header took meanwhile moves to a fresh one.
  const QString again = draft({{"P1", 1}}, a.number);
  script.answer(MsgResult::Yes);
  const TSaveResult c = SavePlan(input(again, "B-2"));
  ASSERT_TRUE(c.saved);
  EXPECT_NE(c.number, a.number);
  EXPECT_EQ(RowCount("tzb_planlb", "gl_djh=?", {a.number}), 1);
}

TEST_F(PlanTest, DeletingAProductTakesItsMaterialsAndTheLastOneThePlan) {
  const QString number = draft({{"P1", 1}, {"P2", 1}});
  const qint64 p1 = Num("select id from tzb_planlb where gl_djh=? and g_sn='P1'", {number});
  DeleteDraftLine(PlanSpec(), number, p1);
  EXPECT_EQ(RowCount("tzb_planpl", "g_sn='P1'"), 0);
  EXPECT_EQ(RowCount("tzb_planpl", "g_sn='P2'"), 2);
  DialogScript script;
  script.answer(MsgResult::Yes);
  ASSERT_TRUE(SavePlan(input(number, "O-9")).saved);
  // A pending plan gets a product from the dialog.
  EXPECT_EQ(StagePlanProduct("P1", 1, " 急 "), "");
  EXPECT_EQ(CommitStagedPlanProducts(number, kToday, true), number);
  const qint64 p2 = Num("select id from tzb_planlb where gl_djh=? and g_sn='P2'", {number});
  const qint64 p1b = Num("select id from tzb_planlb where gl_djh=? and g_sn='P1'", {number});
  script.answer(MsgResult::Yes);
  ASSERT_TRUE(DeletePendingLine(PlanSpec(), number, p2));
  EXPECT_EQ(RowCount("tzb_planpl", "gl_djh=? and g_sn='P2'", {number}), 0);
  EXPECT_EQ(RowCount("tzb_plan", "gl_djh=?", {number}), 1);
  script.answer(MsgResult::Yes);
  ASSERT_TRUE(DeletePendingLine(PlanSpec(), number, p1b));
  EXPECT_EQ(RowCount("tzb_plan", "gl_djh=?", {number}), 0);
  EXPECT_EQ(RowCount("tzb_planpl", "gl_djh=?", {number}), 0);
}

TEST_F(PlanTest, ApprovalRecomputesProgressFromApprovedProcessingAndCancelKeepsIt) {
  const QString number = saved({{"P1", 4}, {"P2", 2}}, "MO-7");
  processing("JG1", {{"P1", 3, "MO-7"}, {"P2", 1, "MO-7"}, {"P1", 9, "OTHER"}});
  processing("JG2", {{"P2", 5, "MO-7"}});            // more than planned: capped
  processing("JG3", {{"P1", 1, "MO-7"}}, 0);         // pending: not counted
  ExecSql("update tzb_planlb set jg_scsl=77 where gl_djh=?", {number});  // stale figures are replaced
  ASSERT_EQ(ApprovePlan(number), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select jg_status || '/' || jg_checker || '/' || jg_chkrq from tzb_plan where gl_djh=?", {number}),
            "1/admin/" + kToday);
  EXPECT_EQ(RowCount("tzb_planlb", "gl_djh=? and id2=id and g_tsjf=0", {number}), 2);
  // P1: 3 of 4; its materials 2×3 and 8×3. P2: min(2, 6); M1 min(2, 1×6), S1 min(8, 4×6).
  const QString want = "P1=3 P2=2 M1=6 M2=24 M1=2 S1=8";
  EXPECT_EQ(progress(number), want);
  ASSERT_TRUE(CancelPlanApproval(number));
  EXPECT_EQ(Text("select jg_status || '/' || jg_checker || '/' || jg_chkrq from tzb_plan where gl_djh=?", {number}), "0//");
  EXPECT_EQ(progress(number), want);
  EXPECT_FALSE(CancelPlanApproval(number));
  ASSERT_EQ(ApprovePlan(number), ApproveOutcome::Approved);
  EXPECT_EQ(progress(number), want);
  // A processing order approved later names the order: the same routine brings the plan along.
  processing("JG4", {{"P1", 1, "MO-7"}});
  RecomputePlanProgressForOrder("MO-7");
  EXPECT_EQ(progress(number), "P1=4 P2=2 M1=8 M2=32 M1=2 S1=8");
}

// The plan window's cancel of an approval and its date change ask the window's right (scjh 1)
// of the account as it stands when they write; a refused one leaves the plan as it was.
TEST_F(PlanTest, CancelAndRedateAskThePlanRightInsideTheWrite) {
  namespace rl = rightslogins;
  const QString approved = saved({{"P1", 4}}, "MO-7");
  ASSERT_EQ(ApprovePlan(approved), ApproveOutcome::Approved);
  const QString pending = saved({{"P2", 2}}, "MO-8");
  rl::Create();
  const QString later = QDate::currentDate().addDays(1).toString("yyyy-MM-dd");
  rl::ExpectTheRightAskedInsideEachWrite(
      "scjh", 1, MenuRefusalText("生产计划！"),
      rl::RaisingWrites({{"CancelPlanApproval", [&] { CancelPlanApproval(approved); }},
                         {"RedatePlan", [&] { RedatePlan(pending, later, "改期"); }}}),
      [] { return DatabaseSnapshot(); });
}

TEST_F(PlanTest, RedateGivesANewDaysNumberToHeaderAndLines) {
  const QString number = saved({{"P1", 1}}, "R-1");
  const QString day = QDate::currentDate().addDays(-3).toString("yyyy-MM-dd");
  const QString moved = RedatePlan(number, day, " 新备注 ");
  EXPECT_TRUE(moved.startsWith("PL" + QDate::currentDate().addDays(-3).toString("yyMMdd")));
  EXPECT_EQ(Text("select jg_rq || '/' || jg_note from tzb_plan where gl_djh=?", {moved}), day + "/新备注");
  EXPECT_EQ(RowCount("tzb_planlb", "gl_djh=?", {moved}), 1);
  EXPECT_EQ(RowCount("tzb_planpl", "gl_djh=?", {moved}), 2);
  EXPECT_EQ(RowCount("tzb_planpl", "gl_djh=?", {number}), 0);
}

}  // namespace

// Two plan windows of one operator staging the same product: removing with an id that is not
// the window's own (a stale id from the other window's grid) takes nothing of either window.
TEST_F(PlanTest, RemovingAStagedProductTakesOnlyTheWindowsOwnRows) {
  const QString first = NewWorkKey(), second = NewWorkKey();
  const auto stage = [](const QString& window, double qty) {
    TWorkKeyScope key(window);
    EXPECT_EQ(StagePlanProduct("P1", qty, ""), "");
    return qint64(Num("select max(id) from tzb_tempspxf"));
  };
  const qint64 mine = stage(first, 1), theirs = stage(second, 2);
  const auto rows = [](const QString& window) {
    return Text("select count(*)||'/'||(select count(*) from tzb_scjgdpltmp where w_key=?) from tzb_tempspxf where w_key=?",
                {window, window});
  };
  {
    TWorkKeyScope key(first);
    UnstagePlanProduct(theirs);
    EXPECT_EQ(rows(first), "1/2");
    EXPECT_EQ(RestagePlanProduct(theirs, 5, ""), "");
    UnstagePlanProduct(mine);
  }
  EXPECT_EQ(rows(first), "0/0");
  EXPECT_EQ(rows(second), "1/2");
  EXPECT_DOUBLE_EQ(Num("select ts_sl from tzb_tempspxf where id=?", {theirs}), 2);
}

namespace {

// A bill whose per-unit material is finer than the stock's quantity decimals: the plan's material
// totals and their progress are what a processing order of that quantity takes, per unit times
// units at the quantity decimals, so that the plan's rest closes on what was made.
TEST_F(PlanTest, MaterialTotalsAndProgressAreAtTheQuantityDecimals) {
  Session().QtyDecimals = 2;
  ProductionDb::bom("P9", "M1", 0.0333);
  const QString number = saved({{"P9", 7}}, "MO-9");
  // 0.0333 × 7 = 0.2331; its value follows the cut quantity at the purchase price 10.
  EXPECT_EQ(materials(number, "P9"), QStringList({"M1 dj10 cb0.333 zsl0.23 zcb2.3 done0"}));
  processing("JG9", {{"P9", 3, "MO-9"}});
  ASSERT_EQ(ApprovePlan(number), ApproveOutcome::Approved);
  // 0.0333 × 3 = 0.0999: the order took 0.1.
  EXPECT_EQ(progress(number), "P9=3 M1=0.1");
  processing("JG10", {{"P9", 4, "MO-9"}});
  RecomputePlanProgressForOrder("MO-9");
  EXPECT_EQ(progress(number), "P9=7 M1=0.23");
  EXPECT_EQ(Num("select count(*) from tzb_planpl where gl_djh=? and abs(pl_zsl-pl_jgzsl)>1e-12", {number}), 0);
}

}  // namespace
