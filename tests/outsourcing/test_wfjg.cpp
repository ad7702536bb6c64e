// Outsourcing orders: entry through the line dialog and the picker (bill explosion, direct
// processing, a product on two rows), drafts per operator, the approval's "wp" posting in both
// cost methods with its refusals, the pending commands and the cancel that restores every figure.
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/outsourcingpost.h"
#include "ledger/purchasepost.h"
#include "ledger/unpost.h"
#include "outsourcing/wfcxreturn.h"
#include "platform/apperror.h"
#include "platform/workkey.h"
#include "base/rights.h"
#include "wfjgfixture.h"
#include "common/refusal.h"
#include "common/rightslogins.h"
#include "ledger/ledgercheck.h"

#include <functional>
#include <limits>

namespace {

QString WfBooks() {
  QString out;
  const char* tables[][2] = {
      {"tzb_kcsp", "g_sn, ck_sn, round(kc_sl,6), round(kc_zsl,6) from tzb_kcsp where kc_zsl<>0 or kc_sl<>0"},
      {"tzb_goods", "g_sn, round(g_kc,6)"},
      {"tzb_kcjs", "js_rq, ck_sn, round(js_sl,6), round(js_zje,6)"},
      {"tzb_goodslist", "gl_flag, gl_djh, g_sn, ck_sn, gl_sl, gl_kc"},
      {"tzb_rklist", "gl_djh, g_sn, gl_sl, gl_sysl"},
      {"tzb_cklist", "gl_djh, g_sn, gl_sl"},
      {"tzb_wfjgd", "gl_djh, g_sn, wf_status, round(wf_sl,6)"}};
  for (const auto& t : tables) {
    TQuery q;
    const QString cols = QString::fromLatin1(t[1]);
    OpenQuery(q, "select " + cols + (cols.contains(" from ") ? QString() : " from " + QString::fromLatin1(t[0])) +
                     " order by id");
    out += QString::fromLatin1(t[0]) + ":";
    for (const QVariantList& r : q.rows()) {
      QStringList cells;
      for (const QVariant& v : r) cells << v.toString();
      out += cells.join(',') + ";";
    }
    out += "\n";
  }
  return out;
}

class WfjgPostTest : public ::testing::TestWithParam<bool> {
protected:
  bool fifo = GetParam();
  OutsourcingDb db{fifo};
};

TEST_P(WfjgPostTest, BomOrderApprovesIntoWpRowsPerMaterialLineAndCancelRestoresAll) {
  // P1 staged twice (3 + 2): two order rows, one set of material lines for 5.
  OutsourcingDb::stage("P1", 3, 4);
  OutsourcingDb::stage("P1", 2, 4);
  const QString no = OutsourcingDb::commit("WF250310001");
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_sl||':'||pl_zsl||':'||pl_zcb||':'||ck_sn, ' ') from tzb_wfjgdpl "
                 "where gl_djh=?", {no}),
            "M1:2:10:100:100002 M2:1:5:5:100001");
  EXPECT_EQ(Text("select group_concat(wf_sl||':'||wf_cb||':'||wf_zcb||':'||wf_yfje, ' ') from tzb_wfjgd where gl_djh=?",
                 {no}),
            "3:21:63:12 2:21:42:8");
  const QString before = WfBooks();
  const TSaveResult saved = OutsourcingDb::save(no);
  ASSERT_TRUE(saved.saved);
  ASSERT_EQ(OutsourcingDb::approve(saved.number), ApproveOutcome::Approved);

  EXPECT_EQ(Text("select group_concat(gl_flag||':'||g_sn||':'||ck_sn||':'||gl_sl||':'||gl_zje||':'||ghs_sn, ' ') from "
                 "tzb_goodslist where gl_djh=? order by id", {saved.number}),
            "wp:M1:100002:-10:-100:G1 wp:M2:100001:-5:-5:G1");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), 90);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M2' and ck_sn='100001'"), 45);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='M1'"), 90);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100002'"), 90);
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq='2025-03' and ck_sn='100001'"), 50 - 5 + 180);
  EXPECT_EQ(Text("select group_concat(wf_status||':'||(id2=id)||':'||wf_shsl, ' ') from tzb_wfjgd where gl_djh=?",
                 {saved.number}),
            "1:1:0 1:1:0");
  if (fifo) {
    EXPECT_DOUBLE_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_djh=? and g_sn='M1'", {saved.number}), 10);
    EXPECT_DOUBLE_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_djh=?", {saved.number}), 15);
  }
  ExpectWfClean(fifo);
  // Approving again does nothing.
  EXPECT_EQ(OutsourcingDb::approve(saved.number), ApproveOutcome::AlreadyApproved);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_goodslist where gl_djh=?", {saved.number}), 2);

  DialogScript script;
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostOutsourcingOrder(saved.number);
  ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  ExpectWfClean(fifo);
  // Back to pending: the books as before the approval (the rows now pending, not draft).
  ExecSql("update tzb_wfjgd set wf_status=null where gl_djh=?", {saved.number});
  EXPECT_EQ(WfBooks().toStdString(), before.toStdString());
}

// A rate that does not divide at the quantity decimals (M1 0.335 per product): each material
// line is cut to them, never above what its products need (3 send 1.005 as 1, 7 send 2.345 as
// 2.34), its value at the cut quantity; the stock the approval takes and the share a return
// brings back of a rest follow the same rule.
TEST_P(WfjgPostTest, MaterialAtARateIsSentAtTheQuantityDecimalsAndAReturnCutsItsShare) {
  ExecSql("update tzb_plxx set pl_sl=0.335 where g_sn='P1' and pl_gsn='M1'");
  const auto m1 = [] { return Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"); };
  OutsourcingDb::stage("P1", 3, 4);
  EXPECT_EQ(Text("select pl_zsl||':'||pl_zcb from tzb_scjgdpltmp where pl_gsn='M1'"), "1.01:10.1");
  OutsourcingDb::stage("P1", 4, 4);
  EXPECT_EQ(Text("select pl_zsl||':'||pl_zcb from tzb_scjgdpltmp where pl_gsn='M1'"), "2.35:23.5");
  const QString no = OutsourcingDb::commit("WF250310001");
  EXPECT_EQ(Text("select pl_zsl||':'||pl_zcb from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1'", {no}), "2.35:23.5");
  const TSaveResult saved = OutsourcingDb::save(no);
  ASSERT_TRUE(saved.saved);
  ASSERT_EQ(OutsourcingDb::approve(saved.number), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select gl_sl||':'||gl_zje from tzb_goodslist where gl_djh=? and g_sn='M1'", {saved.number}), "-2.35:-23.5");
  EXPECT_NEAR(m1(), 97.65, 1e-9);
  ExpectWfClean(fifo);
  // The row of 3 received: the processor holds 2.35 × 4/7 = 1.342… of M1, and the other row's
  // rest of 4 brings back 1.34 of it, never more than it holds.
  ExecSql("update tzb_wfjgd set wf_shsl=3 where id=(select min(id) from tzb_wfjgd where gl_djh=?)", {saved.number});
  ASSERT_DOUBLE_EQ(ReturnOutsourcingMaterials(qint64(Num("select max(id) from tzb_wfjgd where gl_djh=?", {saved.number}))), 4);
  EXPECT_EQ(Text("select pl_zsl||':'||pl_zcb from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1' and pl_note='-99'",
                 {saved.number}),
            "-1.34:-13.4");
  EXPECT_NEAR(m1(), 98.99, 1e-9);
  ExpectWfClean(fifo);
}

TEST_P(WfjgPostTest, DirectProcessingIssuesTheProductItselfAtItsAverage) {
  OutsourcingDb::stage("P2", 4, 2.5, "100001");
  const QString no = OutsourcingDb::commit("WF250310001");
  EXPECT_EQ(Text("select pl_gsn||':'||pl_sl||':'||pl_zsl||':'||pl_dj||':'||pl_note||':'||ck_sn from tzb_wfjgdpl "
                 "where gl_djh=?", {no}),
            "P2:1:4:6:配料直接加工:100001");
  EXPECT_EQ(Text("select wf_cb||':'||wf_zcb||':'||wf_pl from tzb_wfjgd where gl_djh=?", {no}), "6:24:1");
  const TSaveResult saved = OutsourcingDb::save(no);
  ASSERT_EQ(OutsourcingDb::approve(saved.number), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P2' and ck_sn='100001'"), 26);
  EXPECT_EQ(Text("select gl_flag||':'||gl_sl||':'||gl_zje from tzb_goodslist where gl_djh=?", {saved.number}),
            "wp:-4:-24");
  ExpectWfClean(fifo);
}

// The materials leave at the running cost when the order is approved, not at the cost staged
// with the line before a receipt moved M1's average from 10 to 15: the ledger books what the
// stock lost, and the product costs what its materials now cost (2 × 15 + 1 × 1), which its
// receipt brings back.
TEST_P(WfjgPostTest, MaterialsLeaveAtTheRunningCostWhenTheOrderIsApproved) {
  OutsourcingDb::stage("P1", 3, 4);
  const QString no = OutsourcingDb::commit("WF250310001");
  db.addSupplier("S9", "乙工厂");
  DocHead r;
  r.no = "CJ1";
  r.warehouse = "100002";
  r.date = "2025-03-05";
  r.partner = "S9";
  r.due = r.paid = 2000;
  ApprovePurchaseReceipt(db.saveReceipt(r, {{"M1", 100, 20}}), "admin");
  const TSaveResult saved = OutsourcingDb::save(no);
  ASSERT_TRUE(saved.saved);
  ASSERT_EQ(OutsourcingDb::approve(saved.number), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select group_concat(g_sn||':'||gl_zje, ' ') from (select g_sn, gl_zje from tzb_goodslist where "
                 "gl_djh=? order by id)", {saved.number}),
            "M1:-90 M2:-3");
  EXPECT_EQ(Text("select wf_cb||':'||wf_zcb from tzb_wfjgd where gl_djh=?", {saved.number}), "31:93");
  ExpectWfClean(fifo);
}

INSTANTIATE_TEST_SUITE_P(CostMethods, WfjgPostTest, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Fifo" : "Moving"; });

class WfjgTest : public ::testing::Test {
protected:
  OutsourcingDb db;
};

TEST_F(WfjgTest, MissingRowsRefuseTheApprovalWithNothingWritten) {
  struct Case {
    const char* damage;
    const char* text;
  } cases[] = {
      {"update tzb_wfjgdpl set ck_sn='999999' where pl_gsn='M2'", "配料的仓库“999999”不存在"},
      {"update tzb_wfjgdpl set pl_gsn='NOPE' where pl_gsn='M2'", "配料“NOPE”不存在"},
      {"update tzb_wfjgd set ghs_sn='G9'", "加工商“G9”不存在"},
      {"update tzb_wfjgd set u_sn='999999'", "经办人“999999”不存在"},
      {"update tzb_wfjgd set de_sn='999999'", "外发部门“999999”不存在"},
      // Quantities the line dialogs refuse, arrived by another path.
      {"update tzb_wfjgd set wf_sl=0", "数量必须大于0，重新输入！"},
      {"update tzb_wfjgd set wf_sl=-3", "数量必须大于0，重新输入！"},
      {"update tzb_wfjgdpl set pl_zsl=-1 where pl_gsn='M2'", "数量必须大于0，重新输入！"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    OutsourcingDb::stage("P1", 1, 4);
    const QString no = OutsourcingDb::commit(QStringLiteral("WF25031000%1").arg(++n));
    ASSERT_TRUE(OutsourcingDb::save(no).saved);
    ExecSql(QString::fromLatin1(c.damage) + (QString::fromLatin1(c.damage).contains("where") ? " and gl_djh=?" : " where gl_djh=?"),
            {no});
    const QString before = DatabaseSnapshot();
    DialogScript script;
    EXPECT_EQ(ApproveOne(OutsourcingOrderSpec(), no), ApproveOutcome::Declined);
    EXPECT_TRUE(script.texts().join('|').contains(QString::fromUtf8(c.text))) << script.texts().join('|').toStdString();
    // The posting's own entry refuses too when called without the window's checks.
    EXPECT_THROW(ApproveOutsourcingOrder(Num("select min(id) from tzb_wfjgd where gl_djh=?", {no}), "boss"), AppError);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(WfjgTest, ShortMaterialIsRefusedOrAskedAndAComponentWithoutStockIsKeptAtItsCost) {
  TWfjgLineInput in;
  in.product = "P1";
  in.qty = 60;  // M1 needs 120 of 100
  EXPECT_EQ(SetOutsourcingLine(in), kWfjgShortStop);
  Session().AllowZeroStockOut = "1";
  {
    DialogScript script;
    script.answer(MsgResult::No);
    EXPECT_EQ(SetOutsourcingLine(in), "-");
  }
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_tempspxf"), 0);
  // A component with no stock row in its warehouse becomes a line at its current cost.
  ExecSql("update tzb_goods set g_jj=3 where g_sn='M3'");
  ProductionDb::bom("P1", "M3", 1, "100002");
  in.qty = 2;
  DialogScript script;
  script.answer(MsgResult::Yes);
  ASSERT_EQ(SetOutsourcingLine(in), QString());
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_zsl, ' ') from tzb_scjgdpltmp"), "M1:4 M2:2 M3:2");
  EXPECT_DOUBLE_EQ(Num("select ts_dzl from tzb_tempspxf"),
                   21 + Num("select pl_dj from tzb_scjgdpltmp where pl_gsn='M3'"));
}

// A bill's quantity per unit may carry more decimals than quantities keep (an import stores it as
// read): the order sends each material as per unit × the product's quantity at the quantity
// decimals, its value following that quantity.
TEST_F(WfjgTest, EachMaterialIsSentAtTheQuantityDecimals) {
  ProductionDb::bom("P2", "M2", 0.333, "100001");
  const double cost = Num("select kc_cbj from tzb_kcsp where g_sn='M2' and ck_sn='100001'");
  TWfjgLineInput in;
  in.product = "P2";
  for (const auto& [qty, sent] : {std::pair{3.0, 1.0}, std::pair{7.0, 2.33}}) {
    SCOPED_TRACE(qty);
    ClearOperatorTemp();
    in.qty = qty;
    ASSERT_EQ(SetOutsourcingLine(in), QString());
    EXPECT_DOUBLE_EQ(Num("select pl_zsl from tzb_scjgdpltmp where pl_gsn='M2'"), sent);
    EXPECT_NEAR(Num("select pl_zcb from tzb_scjgdpltmp where pl_gsn='M2'"), cost * sent, 1e-9);
  }
}

TEST_F(WfjgTest, DraftComesBackAndAnotherOperatorsRowsStayUntouched) {
  // Operator "li" has a pending order under the number the admin's window shows.
  ExecSql("insert into tzb_wfjgd (gl_djh, g_sn, wf_sl, wf_status, a_name, ghs_sn, de_sn, u_sn, wf_fdrq) values "
          "('WF250310001','P1',1,0,'li','G1','100002','100001',?)",
          {kWfDay});
  ExecSql("insert into tzb_wfjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, ck_sn, a_name) values "
          "('WF250310001','P1','M1',2,2,'100002','li')");
  const QString liRows = Text("select group_concat(id||gl_djh||a_name||wf_status) from tzb_wfjgd");
  OutsourcingDb::stage("P1", 1, 4);
  const QString no = OutsourcingDb::commit("WF250310001");
  EXPECT_NE(no, "WF250310001");
  // Left unsaved: the window opening again finds it.
  EXPECT_EQ(ResumeDraftNumber(OutsourcingOrderSpec()), no);
  // A save under the other operator's number moves the draft, never touching li's rows.
  ExecSql("update tzb_wfjgd set gl_djh='WF250310001' where a_name='admin'");
  ExecSql("update tzb_wfjgdpl set gl_djh='WF250310001' where a_name='admin'");
  const TSaveResult saved = OutsourcingDb::save("WF250310001");
  ASSERT_TRUE(saved.saved);
  EXPECT_NE(saved.number, "WF250310001");
  EXPECT_EQ(Text("select group_concat(id||gl_djh||a_name||wf_status) from tzb_wfjgd where a_name='li'"), liRows);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_wfjgdpl where gl_djh='WF250310001'"), 1);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_wfjgdpl where gl_djh=?", {saved.number}), 2);
  EXPECT_EQ(ResumeDraftNumber(OutsourcingOrderSpec()), QString());
}

// Two windows of one operator: the order window's staged product is neither taken nor cleared by
// the other window's picker; each commits its own product with its own materials.
TEST_F(WfjgTest, AWindowCommitsAndClearsOnlyTheRowsItStaged) {
  const QString orderWindow = NewWorkKey(), otherWindow = NewWorkKey();
  {
    TWorkKeyScope key(orderWindow);
    OutsourcingDb::stage("P1", 10, 10);
  }
  QString other;
  {
    TWorkKeyScope key(otherWindow);
    ClearOperatorTemp();  // the other window starts
    OutsourcingDb::stage("P2", 3, 2, "100001");
    other = OutsourcingDb::commit("WF250310002");
    ClearOperatorTemp();  // and closes its picker
  }
  EXPECT_EQ(Text("select group_concat(g_sn) from tzb_wfjgd where gl_djh=?", {other}), "P2");
  QString mine;
  {
    TWorkKeyScope key(orderWindow);
    mine = OutsourcingDb::commit("WF250310001");
  }
  EXPECT_EQ(Text("select group_concat(g_sn||':'||wf_sl) from tzb_wfjgd where gl_djh=?", {mine}), "P1:10");
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_zsl) from (select * from tzb_wfjgdpl where gl_djh=? order by id)",
                 {mine}),
            "M1:20,M2:10");
}

TEST_F(WfjgTest, PendingMaterialCommandsKeepCostsAndTheLastMaterialTakesItsProduct) {
  OutsourcingDb::stage("P1", 2, 4);
  const QString no = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  // A material by hand: never the product itself nor one already there.
  EXPECT_NE(AddOutsourcingMaterial(no, "P1", "M1", "100002", 1, ""), QString());
  EXPECT_NE(AddOutsourcingMaterial(no, "P1", "P1", "100002", 1, ""), QString());
  TQuery offered;
  OutsourcingMaterialCandidates(offered, no, "P1", "");
  for (const QVariantList& r : offered.rows()) EXPECT_TRUE(r[0] != "M1" && r[0] != "M2" && r[0] != "P1");
  ExecSql("update tzb_goods set g_jj=4 where g_sn='M3'");
  ASSERT_EQ(AddOutsourcingMaterial(no, "P1", "M3", "100002", 3, "手工"), QString());
  // The dialog's quantity is the order's total; per product (2 of P1) it is half of it.
  EXPECT_EQ(Text("select pl_sl||':'||pl_zsl from tzb_wfjgdpl where pl_gsn='M3'"), "1.5:3");
  EXPECT_EQ(Num("select pl_cb-1.5*pl_dj from tzb_wfjgdpl where pl_gsn='M3'"), 0);
  EXPECT_EQ(Num("select pl_zcb-3*pl_dj from tzb_wfjgdpl where pl_gsn='M3'"), 0);
  EXPECT_DOUBLE_EQ(Num("select wf_cb from tzb_wfjgd where gl_djh=?", {no}),
                   Num("select sum(pl_cb) from tzb_wfjgdpl where gl_djh=?", {no}));
  EXPECT_DOUBLE_EQ(Num("select wf_zcb from tzb_wfjgd where gl_djh=?", {no}),
                   Num("select sum(pl_zcb) from tzb_wfjgdpl where gl_djh=?", {no}));
  // The quantity dialog checks the material's stock in the line's warehouse.
  const qint64 m1 = Num("select id from tzb_wfjgdpl where pl_gsn='M1'");
  EXPECT_EQ(ModifyOutsourcingMaterial(no, m1, 101), kWfjgModiShort);
  EXPECT_EQ(ModifyOutsourcingMaterial(no, Num("select id from tzb_wfjgdpl where pl_gsn='M3'"), 1), kWfjgModiNoStock);
  ASSERT_EQ(ModifyOutsourcingMaterial(no, m1, 7), QString());
  EXPECT_EQ(Text("select pl_sl||':'||pl_zsl||':'||pl_zcb from tzb_wfjgdpl where id=?", {m1}), "3.5:7:70");
  EXPECT_DOUBLE_EQ(Num("select pl_cb from tzb_wfjgdpl where id=?", {m1}), 35);
  EXPECT_DOUBLE_EQ(Num("select wf_zcb from tzb_wfjgd where gl_djh=?", {no}),
                   Num("select sum(pl_zcb) from tzb_wfjgdpl where gl_djh=?", {no}));
  // Without the entry right nothing changes.
  Session().CurRoleSn = "100009";
  ExecSql("insert into tzb_role (r_sn, r_name, scjg) values ('100009','无权','0000000000')");
  EXPECT_EQ(DeleteOutsourcingMaterial(no, m1), kWfjgNoRight);
  Session().CurRoleSn = "100001";
  TQuery lines;
  OpenQuery(lines, "select id from tzb_wfjgdpl where gl_djh=? order by id", {no});
  for (const QVariantList& r : lines.rows()) ASSERT_EQ(DeleteOutsourcingMaterial(no, r[0].toLongLong()), QString());
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_wfjgd where gl_djh=?", {no}), 0);
}

// A pending order's line, material and date writes ask the order's right (scjg 7) of the account
// as it stands when they write: a caller without the window, or a window open while the right
// was withdrawn or the account disabled or deleted, is refused and the order stays as it was.
TEST_F(WfjgTest, PendingWritesAskTheOrdersRightInsideTheWrite) {
  namespace rl = rightslogins;
  OutsourcingDb::stage("P1", 2, 4);
  const QString no = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  rl::Create();
  const qint64 m1 = Num("select id from tzb_wfjgdpl where pl_gsn='M1'");
  const qint64 row = Num("select id from tzb_wfjgd where gl_djh=?", {no});
  TWfjgLineInput line;
  line.mode = WfjgLineMode::Pending;
  line.number = no;
  line.rowId = row;
  line.product = "P1";
  line.qty = 3;
  line.price = 4;
  line.finishDate = "2025-04-09";
  rl::ExpectTheRightAskedInsideEachWrite(
      "scjg", 7, kWfjgNoRight,
      {{"SetOutsourcingLine (pending)", [&] { return SetOutsourcingLine(line); }},
       {"AddOutsourcingMaterial", [&] { return AddOutsourcingMaterial(no, "P1", "M3", "100002", 3, ""); }},
       {"ModifyOutsourcingMaterial", [&] { return ModifyOutsourcingMaterial(no, m1, 7); }},
       {"DeleteOutsourcingMaterial", [&] { return DeleteOutsourcingMaterial(no, m1); }},
       {"DeleteOutsourcingProduct", [&] { return DeleteOutsourcingProduct(no, "P1"); }},
       {"RedateOutsourcingOrder", [&] { return RefusalOfWrite([&] { RedateOutsourcingOrder(no, "", "2025-03-11", "改"); }); }}},
      [] { return DatabaseSnapshot(); });
}

// A product added twice stands on two rows (3 and 7) with one set of material lines for the 10.
// Every material command rewrites the rows' costs: each row keeps the cost per unit and its own
// share of the lines' value, so the rows add up to what the lines send, as the approval then
// books them.
TEST_F(WfjgTest, AProductOnTwoRowsCostsEachRowItsShareOfTheMaterials) {
  OutsourcingDb::stage("P1", 3, 4);
  OutsourcingDb::stage("P1", 7, 4);
  const QString no = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  // Each row's quantity, cost per unit and total cost, against what they should be.
  const auto expectRows = [&](double perUnit, double total) {
    TQuery q;
    OpenQuery(q, "select wf_sl, wf_cb, wf_zcb from tzb_wfjgd where gl_djh=? order by id", {no});
    const auto r = q.rows();
    ASSERT_EQ(r.size(), 2u);
    for (const QVariantList& row : r) {
      SCOPED_TRACE(row[0].toDouble());
      EXPECT_NEAR(row[1].toDouble(), perUnit, 1e-9);
      EXPECT_NEAR(row[2].toDouble(), total * row[0].toDouble() / 10, 1e-9);
    }
  };
  expectRows(21, 210);
  const std::function<QString()> commands[] = {
      [&] { return ModifyOutsourcingMaterial(no, Num("select id from tzb_wfjgdpl where pl_gsn='M2'"), 12); },
      [&] { return AddOutsourcingMaterial(no, "P1", "M3", "100002", 5, ""); },
      [&] { return DeleteOutsourcingMaterial(no, Num("select id from tzb_wfjgdpl where pl_gsn='M3'")); },
  };
  for (const auto& command : commands) {
    ASSERT_EQ(command(), QString());
    expectRows(Num("select sum(pl_cb) from tzb_wfjgdpl where gl_djh=?", {no}),
               Num("select sum(pl_zcb) from tzb_wfjgdpl where gl_djh=?", {no}));
  }
  ASSERT_EQ(OutsourcingDb::approve(no), ApproveOutcome::Approved);
  expectRows(21.2, 212);
  ExpectWfClean(false);
}

// Two windows of one operator: the pending tab shows order A while the other window saves,
// then approves, order B. Handed B's ids from its stale grid, every writer of A's product row
// and its materials refuses and writes nothing; B's books stay what its approval posted.
TEST_F(WfjgTest, AStaleGridsIdsNeverReachAnotherOrder) {
  OutsourcingDb::stage("P1", 2, 4);
  const QString a = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  OutsourcingDb::stage("P1", 3, 4);
  const QString b = OutsourcingDb::save(OutsourcingDb::commit("WF250310002")).number;
  ASSERT_NE(a, b);
  const qint64 bRow = Num("select id from tzb_wfjgd where gl_djh=?", {b});
  const qint64 bMaterial = Num("select id from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1'", {b});
  const auto row = [&](WfjgLineMode mode, const QString& number) {
    TWfjgLineInput in;
    in.mode = mode;
    in.number = number;
    in.rowId = bRow;
    in.product = "P1";
    in.qty = 9;
    in.price = 1;
    in.finishDate = "2025-04-09";
    return SetOutsourcingLine(in);
  };
  for (const bool approved : {false, true}) {
    SCOPED_TRACE(approved ? "B approved" : "B pending");
    if (approved) ASSERT_EQ(OutsourcingDb::approve(b), ApproveOutcome::Approved);
    const QString before = DatabaseSnapshot();
    const struct {
      const char* name;
      std::function<QString()> call;
    } cases[] = {
        {"material of A", [&] { return ModifyOutsourcingMaterial(a, bMaterial, 7); }},
        {"material delete of A", [&] { return DeleteOutsourcingMaterial(a, bMaterial); }},
        {"row of A", [&] { return row(WfjgLineMode::Pending, a); }},
        {"draft row", [&] { return row(WfjgLineMode::Draft, QString()); }},
    };
    for (const auto& c : cases) {
      EXPECT_NE(RefusalOf(c.call), QString()) << c.name;
      EXPECT_EQ(DatabaseSnapshot(), before) << c.name;
    }
    if (approved) {
      // Named itself, the approved order is no longer pending.
      EXPECT_TRUE(RefusalOf([&] { return ModifyOutsourcingMaterial(b, bMaterial, 7); }).contains(PendingGoneText()));
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
    ExpectWfClean(false);
  }
  EXPECT_EQ(Num("select pl_zsl from tzb_wfjgdpl where id=?", {bMaterial}), 6);
}

TEST_F(WfjgTest, ApproveAllOverTwoRowsOfOneNumberApprovesItOnce) {
  OutsourcingDb::stage("P1", 1, 4);
  OutsourcingDb::stage("P2", 2, 3, "100001");
  const QString no = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  TQuery list;
  OpenQuery(list, OutsourcingPendingSql(), OutsourcingPendingParams(""));
  QList<TListedDoc> docs;
  for (const QVariantList& r : list.rows()) docs << TListedDoc{r[1].toString(), kWfDay};
  ASSERT_EQ(docs.size(), 2);
  DialogScript script;
  EXPECT_EQ(ApproveAll(OutsourcingOrderSpec(), docs, {}), QStringList{no});
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_goodslist where gl_djh=?", {no}), 3);
  ExpectWfClean(false);
}

}  // namespace

// The order's line and material writers called without their dialogs: a quantity or price that
// is no real figure, a quantity the line refuses, and a material deleted meanwhile are refused
// with the system's message before any write.
TEST_F(WfjgTest, LineAndMaterialWritersRefuseFiguresThatAreNotRealAndGoodsGone) {
  OutsourcingDb::stage("P1", 2, 4);
  const QString no = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  const qint64 m1 = Num("select id from tzb_wfjgdpl where pl_gsn='M1'");
  ExecSql("delete from tzb_goods where g_sn='M3'");
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const auto line = [](double qty, double price) {
    TWfjgLineInput in;
    in.product = "P1";
    in.qty = qty;
    in.price = price;
    return SetOutsourcingLine(in);
  };
  struct Case {
    const char* name;
    std::function<QString()> call;
    const char* refusal;
  } cases[] = {
      {"line quantity NaN", [&] { return line(nan, 4); }, "数量不是有效的数值！"},
      {"line quantity 1e300", [&] { return line(1e300, 4); }, "数量不是有效的数值！"},
      {"line quantity 0", [&] { return line(0, 4); }, "数量必须大于0，重新输入！"},
      {"line price inf", [&] { return line(1, inf); }, "加工单价不是有效的数值！"},
      {"material NaN", [&] { return AddOutsourcingMaterial(no, "P1", "M2", "100002", nan, ""); }, "数量不是有效的数值！"},
      {"material -inf", [&] { return AddOutsourcingMaterial(no, "P1", "M2", "100002", -inf, ""); }, "数量不是有效的数值！"},
      {"material gone", [&] { return AddOutsourcingMaterial(no, "P1", "M3", "100002", 1, ""); }, "该配料已被删除！"},
      {"material change NaN", [&] { return ModifyOutsourcingMaterial(no, m1, nan); }, "数量不是有效的数值！"},
      {"material change 1e300", [&] { return ModifyOutsourcingMaterial(no, m1, 1e300); }, "数量不是有效的数值！"},
  };
  for (const Case& c : cases) {
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(RefusalOf(c.call), QString::fromUtf8(c.refusal)) << c.name;
    EXPECT_EQ(DatabaseSnapshot(), before) << c.name;
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}
