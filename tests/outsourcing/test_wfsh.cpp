// Outsourced goods receipts: the picker's open order lines, staging and row dialog, the save,
// the approval's posting (cash, partner ledger, "ws" stock rows at the order's cost with or
// without labour, stock, average, order line, FIFO layers, month rows) with its refusals, and
// the cancel that restores every figure.
#include "common/refusal.h"
#include "common/rightslogins.h"
#include "common/onnextwrite.h"
#include "common/refusal.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/outsourcingpost.h"
#include "ledger/unpost.h"
#include "outsourcing/wfcxreturn.h"
#include "outsourcing/wfshlogic.h"
#include "platform/apperror.h"
#include "wfjgfixture.h"

namespace {

// An approved order of 10 × P1 at processing price 2.5 from G1; its material cost per unit is
// set to 4. Returns the order number.
QString ApprovedOrder(const QString& shown = "WF250310001", double qty = 10) {
  OutsourcingDb::stage("P1", qty, 2.5);
  const QString no = OutsourcingDb::save(OutsourcingDb::commit(shown)).number;
  EXPECT_EQ(OutsourcingDb::approve(no), ApproveOutcome::Approved);
  ExecSql("update tzb_wfjgd set wf_cb=4 where gl_djh=?", {no});
  return no;
}

struct RcvLine {
  QString order;
  double qty, price, paid;
};

// A receipt entered as the window does: each line picked and staged, OK, then saved pending.
QString SaveReceipt(const QList<RcvLine>& lines, const QString& account = "现金", const QString& shown = "WS250310001") {
  for (const RcvLine& l : lines) {
    TWfshLineInput in;
    in.order = l.order;
    in.product = "P1";
    in.link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=? and g_sn='P1'", {l.order}));
    in.qty = l.qty;
    in.price = l.price;
    in.paid = l.paid;
    DialogScript over;
    over.answer(MsgResult::Yes);
    EXPECT_EQ(SetReceiptLine(in), QString());
  }
  const QString no = CommitStagedReceipt(shown, kWfDay);
  DialogScript script;
  script.answer(MsgResult::Yes);
  const TSaveResult r = SaveOutsourcingReceipt(ReceiptHeader(no, account, "收货"));
  EXPECT_TRUE(r.saved) << script.texts().join('|').toStdString();
  return r.number;
}

ApproveOutcome ApproveReceipt(const QString& no) {
  DialogScript script;
  return ApproveOne(OutsourcingReceiptSpec(), no);
}

QString RcvBooks() {
  QString out;
  for (const char* sql :
       {"select group_concat(g_sn||ck_sn||round(kc_sl,6)||'/'||round(kc_zsl,6), ';') from tzb_kcsp where kc_sl<>0",
        "select group_concat(g_sn||round(g_kc,6), ';') from tzb_goods",
        "select group_concat(js_rq||ck_sn||round(js_sl,6)||'/'||round(js_zje,6), ';') from tzb_kcjs",
        "select group_concat(gl_flag||gl_djh||g_sn||gl_sl, ';') from tzb_goodslist",
        "select group_concat(gl_djh||g_sn||gl_sl||'/'||gl_sysl, ';') from tzb_rklist",
        "select group_concat(gl_djh||round(wf_shsl,6)||'/'||round(wf_sfje,6)||wf_flag, ';') from tzb_wfjgd",
        "select group_concat(gl_djh||k_yfje||'/'||k_sfje, ';') from tzb_ysyfk",
        "select group_concat(gl_djh||xj_je, ';') from tzb_xjyh",
        "select group_concat(ghs_sn||round(ghs_lwje,6), ';') from tzb_ghsxx"})
    out += Text(sql) + "\n";
  return out;
}

class WfshPostTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
  bool fifo = std::get<0>(GetParam()), labour = std::get<1>(GetParam());
  OutsourcingDb db{fifo};
  void SetUp() override { Session().LabourCostIntoCost = labour ? "1" : "0"; }
};

TEST_P(WfshPostTest, ReceiptEntersStockAtOrderCostBooksPayableAndPaidAndCancelRestoresAll) {
  const QString order = ApprovedOrder();
  const QString before = RcvBooks();
  const double balance = Num("select coalesce(ghs_lwje,0) from tzb_ghsxx where ghs_sn='G1'");
  const QString no = SaveReceipt({{order, 10, 2.5, 20}}, "工行帐号");
  ASSERT_EQ(ApproveReceipt(no), ApproveOutcome::Approved);

  const double unit = labour ? 6.5 : 4;
  EXPECT_EQ(Text("select gl_flag||':'||g_sn||':'||ck_sn||':'||gl_sl||':'||gl_dj||':'||gl_zje||':'||gl_fdmc||':'||ghs_sn "
                 "from tzb_goodslist where gl_djh=?", {no}),
            QStringLiteral("ws:P1:100001:10:%1:%2:%3:G1").arg(unit).arg(unit * 10).arg(order));
  // No stock row of P1 before: one is made at the receipt's cost, which the goods average takes.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 10);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), unit);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='P1'"), unit);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='P1'"), 10);
  EXPECT_DOUBLE_EQ(Num("select wf_shsl from tzb_wfjgd where gl_djh=?", {order}), 10);
  EXPECT_DOUBLE_EQ(Num("select wf_sfje from tzb_wfjgd where gl_djh=?", {order}), 20);
  EXPECT_EQ(Text("select wf_flag from tzb_wfjgd where gl_djh=?", {order}), "1");
  // Payable 25, paid 20 on the chosen account: the supplier owes grows by 5.
  EXPECT_EQ(Text("select k_yfje||'/'||k_sfje||'/'||k_type||'/'||k_djtxt||'/'||k_ghskh from tzb_ysyfk where gl_djh=?", {no}),
            "25/20/ghs/外发收货单/G1");
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='G1'") - balance, 5);
  EXPECT_EQ(Text("select xj_je||'/'||xj_kmmc||'/'||xj_dlx from tzb_xjyh where gl_djh=?", {no}), "-20/工行帐号/外发加工收货");
  // The main store: M2 50 less the 10 the order issued, P2 30, and the 10 received.
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100001'"), 50 - 10 + 30 + 10);
  if (fifo)
    EXPECT_EQ(Text("select gl_sl||'/'||gl_sysl||'/'||gl_dj from tzb_rklist where gl_djh=?", {no}),
              QStringLiteral("10/10/%1").arg(unit));
  ExpectWfClean(fifo);

  DialogScript script;
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostOutsourcingReceipt(no);
  ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  ExpectWfClean(fifo);
  EXPECT_EQ(RcvBooks().toStdString(), before.toStdString());
}

INSTANTIATE_TEST_SUITE_P(CostAndLabour, WfshPostTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& i) {
                           return std::string(std::get<0>(i.param) ? "Fifo" : "Moving") +
                                  (std::get<1>(i.param) ? "Labour" : "Material");
                         });

class WfshTest : public ::testing::Test {
protected:
  OutsourcingDb db;
};

TEST_F(WfshTest, PickerOffersOpenLinesOfApprovedOrdersOnlyWithTheirRest) {
  const QString order = ApprovedOrder();
  // A pending order of the same supplier is not offered.
  OutsourcingDb::stage("P1", 4, 2.5);
  const QString pendingOrder = OutsourcingDb::save(OutsourcingDb::commit("WF250310002")).number;
  const auto offered = [] {
    TQuery q;
    OpenReceiptLines(q, "G1", "WS250310009");
    QStringList out;
    for (const QVariantList& r : q.rows()) out << r[1].toString();
    return out;
  };
  EXPECT_EQ(offered(), QStringList{order});
  EXPECT_FALSE(offered().contains(pendingOrder));
  // Staged: not offered twice; the dialog proposes the rest and the order's price.
  EXPECT_DOUBLE_EQ(ReceiptLineStart(order, "P1", qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {order}))).outstanding, 10);
  const QString partial = SaveReceipt({{order, 4, 2.5, 0}});
  ASSERT_EQ(ApproveReceipt(partial), ApproveOutcome::Approved);
  EXPECT_EQ(offered(), QStringList{order});
  EXPECT_DOUBLE_EQ(ReceiptLineStart(order, "P1", qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {order}))).outstanding, 6);
  const QString rest = SaveReceipt({{order, 6, 2.5, 0}}, "现金", "WS250310002");
  ASSERT_EQ(ApproveReceipt(rest), ApproveOutcome::Approved);
  EXPECT_TRUE(offered().isEmpty());
  // A paid amount of 0 still journals a cash row of 0 on the account.
  EXPECT_EQ(Text("select xj_je||'/'||xj_kmmc from tzb_xjyh where gl_djh=?", {rest}), "0/现金");
  ExpectWfClean(false);
}

TEST_F(WfshTest, StagedLinesAndTheReceiptsOwnRowsAreNotOfferedAndOverReceiptIsAsked) {
  const QString order = ApprovedOrder();
  const qint64 link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {order}));
  TWfshLineInput in{WfshLineMode::StageAdd, 0, {}, order, "P1", link, 12, 2.5, 30, {}};
  {
    DialogScript script;
    script.answer(MsgResult::No);
    EXPECT_EQ(SetReceiptLine(in), "-");
    EXPECT_EQ(script.texts().value(0), kWfshOverAsk);
  }
  in.qty = 0;
  EXPECT_EQ(SetReceiptLine(in), kWfshQtyRefusal);
  in.qty = 3;
  ASSERT_EQ(SetReceiptLine(in), QString());
  TQuery q;
  OpenReceiptLines(q, "G1", "WS250310001");
  EXPECT_EQ(q.rows().size(), 0u);
  const QString no = CommitStagedReceipt("WS250310001", kWfDay);
  OpenReceiptLines(q, "G1", no);
  EXPECT_EQ(q.rows().size(), 0u);
  EXPECT_EQ(Text("select ws_sl||'/'||ws_yfje||'/'||ws_sfje||'/'||gl_djh2||'/'||(id2=?) from tzb_wfshd where gl_djh=?",
                 {link, no}),
            QStringLiteral("3/7.5/30/%1/1").arg(order));
}

// A receipt line for an order line that does not exist is not staged; a receipt naming a
// handler or warehouse that does not exist is not saved.
TEST_F(WfshTest, LinesAndHeadersNamingWhatDoesNotExistAreRefused) {
  const QString order = ApprovedOrder();
  TWfshLineInput line;
  line.order = order;
  line.product = "P1";
  line.link = 99999999;
  line.qty = 1;
  line.price = 2.5;
  QString before = DatabaseSnapshot();
  {
    DialogScript over;  // nothing outstanding on a line that does not exist: asked, Yes
    over.answer(MsgResult::Yes);
    EXPECT_EQ(SetReceiptLine(line), "该加工单商品不存在，可能已被其他操作员删除！");
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  line.link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=? and g_sn='P1'", {order}));
  {
    DialogScript over;
    over.answer(MsgResult::Yes);
    ASSERT_EQ(SetReceiptLine(line), QString());
  }
  const QString no = CommitStagedReceipt("WS250310001", kWfDay);
  for (const auto& [warehouse, handler, text] :
       {std::tuple{"NOPE", "100001", "该仓库不存在，可能已被其他操作员删除！"},
        std::tuple{"100001", "NOPE", "该经办人不存在，可能已被其他操作员删除！"}}) {
    TWfshInput in;
    in.number = no;
    in.date = kWfDay;
    in.warehouseSn = warehouse;
    in.warehouseText = "主仓库";
    in.handlerSn = handler;
    in.handlerText = "默认员工";
    in.account = "现金";
    before = DatabaseSnapshot();
    DialogScript script;
    for (int i = 0; i < 3; ++i) script.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveOutsourcingReceipt(in).saved);
    EXPECT_EQ(script.lastText(), text);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(WfshTest, MissingRowsRefuseTheApprovalWithNothingWritten) {
  const QString order = ApprovedOrder();
  struct Case {
    const char* damage;
    const char* text;
  } cases[] = {
      {"update tzb_wfshd set ck_sn='999999' where gl_djh=?", "仓库“999999”不存在"},
      {"update tzb_wfshd set u_sn='999999' where gl_djh=?", "经办人“999999”不存在"},
      {"update tzb_wfshd set id2=-5 where gl_djh=?", "不存在或未审核"},
      {"update tzb_wfshd set g_sn='NOPE' where gl_djh=?", "产品“NOPE”不存在"},
      // Quantities the row dialog refuses, arrived by another path.
      {"update tzb_wfshd set ws_sl=0 where gl_djh=?", "数量必须大于0，重新输入！"},
      {"update tzb_wfshd set ws_sl=-2, ws_yfje=-5 where gl_djh=?", "数量必须大于0，重新输入！"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    const QString no = SaveReceipt({{order, 1, 2.5, 1}}, "现金", QStringLiteral("WS25031000%1").arg(++n));
    ExecSql(QString::fromLatin1(c.damage), {no});
    const QString before = DatabaseSnapshot();
    DialogScript script;
    EXPECT_EQ(ApproveOne(OutsourcingReceiptSpec(), no), ApproveOutcome::Declined);
    EXPECT_TRUE(script.texts().join('|').contains(QString::fromUtf8(c.text))) << script.texts().join('|').toStdString();
    EXPECT_THROW(ApproveOutsourcingReceipt(qint64(Num("select min(id) from tzb_wfshd where gl_djh=?", {no})), "boss"),
                 AppError);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // The order's approval cancelled: its receipt is refused too.
  ExecSql("update tzb_wfjgd set wf_status=0 where gl_djh=?", {order});
  const QString late = SaveReceipt({{order, 1, 2.5, 1}}, "现金", "WS250310009");
  EXPECT_EQ(ApproveReceipt(late), ApproveOutcome::Declined);
}

// A pending receipt's line, product and date writes ask the receipt's right (scjg 8) of the
// account as it stands when they write; a refused one leaves the receipt as it was.
TEST_F(WfshTest, PendingWritesAskTheReceiptsRightInsideTheWrite) {
  namespace rl = rightslogins;
  const QString order = ApprovedOrder();
  const QString no = SaveReceipt({{order, 4, 2.5, 0}});
  rl::Create();
  const qint64 row = Num("select id from tzb_wfshd where gl_djh=?", {no});
  TWfshLineInput in{WfshLineMode::Pending, row, no, order, "P1", qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {order})),
                    3, 2.5, 0, {}};
  rl::ExpectTheRightAskedInsideEachWrite(
      "scjg", 8, kWfshNoRight,
      {{"SetReceiptLine (pending)", [&] { return SetReceiptLine(in); }},
       {"DeleteReceiptProduct", [&] { return DeleteReceiptProduct(no, "P1"); }},
       {"RedateOutsourcingReceipt", [&] {
          return RefusalOf([&] {
            RedateOutsourcingReceipt(no, "", "2025-03-11", "改");
            return QString();
          });
        }}},
      [] { return DatabaseSnapshot(); });
}

TEST_F(WfshTest, ApproveAllOverTwoRowsOfOneReceiptApprovesItOnceAndTheDraftSurvivesARedate) {
  const QString a = ApprovedOrder("WF250310001", 5);
  const QString b = ApprovedOrder("WF250310002", 5);
  const QString no = SaveReceipt({{a, 5, 2.5, 0}, {b, 5, 2.5, 12.5}});
  TQuery list;
  OpenQuery(list, ReceiptPendingSql(false), ReceiptPendingParams("", false));
  QList<TListedDoc> docs;
  for (const QVariantList& r : list.rows()) docs << TListedDoc{r[1].toString(), r[2].toString()};
  ASSERT_EQ(docs.size(), 2);
  // A draft row on the entry tab while the pending receipt moves to another day.
  TWfshLineInput in{WfshLineMode::StageAdd, 0, {}, a, "P1", qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {a})),
                    1, 2.5, 0, {}};
  {
    DialogScript over;
    over.answer(MsgResult::Yes);
    ASSERT_EQ(SetReceiptLine(in), QString());
  }
  const QString draft = CommitStagedReceipt("WS250310002", kWfDay);
  const QString moved = RedateOutsourcingReceipt(no, "WS250301001", "2025-03-01", "改日期");
  EXPECT_EQ(moved, "WS250301001");
  EXPECT_EQ(ResumeDraftNumber(OutsourcingReceiptSpec()), draft);
  DialogScript script;
  EXPECT_EQ(ApproveAll(OutsourcingReceiptSpec(), {{moved, "2025-03-01"}, {moved, "2025-03-01"}}, {}),
            QStringList{moved});
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_goodslist where gl_djh=?", {moved}), 2);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_ysyfk where gl_djh=?", {moved}), 1);
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_wfshd where gl_djh=? and ws_status is null", {draft}), 1);
  ExpectWfClean(false);
}

// Two windows of one operator: the first still shows receipt A pending (or a draft) while the
// second saves and approves receipt B. Handed B's row id from the stale grid, the draft and the
// pending row writers and the product delete refuse and leave B as posted; the books stay whole.
TEST_F(WfshTest, AStaleGridsRowIdNeverReachesAReceiptSavedMeanwhile) {
  const QString order = ApprovedOrder("WF250310001", 10);
  const QString a = SaveReceipt({{order, 2, 2.5, 0}}, "现金", "WS250310001");
  const QString b = SaveReceipt({{order, 3, 2.5, 0}}, "现金", "WS250310002");
  ASSERT_NE(a, b);
  ASSERT_EQ(ApproveReceipt(b), ApproveOutcome::Approved);
  const qint64 bRow = Num("select id from tzb_wfshd where gl_djh=?", {b});
  const auto row = [&](WfshLineMode mode, const QString& number) {
    TWfshLineInput in{mode, bRow, number, order, "P1", qint64(Num("select id2 from tzb_wfjgd where gl_djh=?", {order})),
                      1, 2.5, 0, {}};
    DialogScript over;
    over.answer(MsgResult::Yes);
    return RefusalOf([&] { return SetReceiptLine(in); });
  };
  const QString before = DatabaseSnapshot();
  EXPECT_NE(row(WfshLineMode::Draft, QString()), QString());
  EXPECT_NE(row(WfshLineMode::Pending, a), QString());
  // Named itself, the approved receipt is no longer pending.
  EXPECT_TRUE(row(WfshLineMode::Pending, b).contains(PendingGoneText()));
  EXPECT_TRUE(DeleteReceiptProduct(b, "P1").contains(PendingGoneText()));
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(Num("select wf_shsl from tzb_wfjgd where gl_djh=?", {order}), 3);
  ExpectWfClean(false);
}

// Materials added and changed by hand on a pending order: the order of 10 × P1 gets 5 of M3 (at
// 20) and M1 changed from 20 to 12, so 12 × 10 + 10 × 1 + 5 × 20 = 230 of materials go out.
class WfMaterialTest : public ::testing::TestWithParam<bool> {
protected:
  bool fifo = GetParam();
  OutsourcingDb db{fifo};
  QString order;
  void SetUp() override {
    db.openingStock("M3", "100002", "2025-01-01", 50, 20);
    ExecSql("update tzb_goods set g_pjjj=20 where g_sn='M3'");
    OutsourcingDb::stage("P1", 10, 2.5);
    order = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
    ASSERT_EQ(AddOutsourcingMaterial(order, "P1", "M3", "100002", 5, "手工"), QString());
    ASSERT_EQ(ModifyOutsourcingMaterial(order, qint64(Num("select id from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1'", {order})), 12),
              QString());
    ASSERT_EQ(OutsourcingDb::approve(order), ApproveOutcome::Approved);
  }
  static double stock(const char* g) {
    return Num("select sum(kc_sl) from tzb_kcsp where g_sn=?", {QString::fromLatin1(g)});
  }
};

TEST_P(WfMaterialTest, PerUnitFiguresFollowTheTotalsTheDialogsSet) {
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_sl||':'||pl_zsl||':'||pl_cb||':'||pl_zcb, ' ') from (select * from "
                 "tzb_wfjgdpl where gl_djh=? order by id)", {order}),
            "M1:1.2:12:12:120 M2:1:10:1:10 M3:0.5:5:10:100");
  EXPECT_DOUBLE_EQ(Num("select wf_cb from tzb_wfjgd where gl_djh=?", {order}), 23);
  EXPECT_DOUBLE_EQ(stock("M1"), 88);
  EXPECT_DOUBLE_EQ(stock("M3"), 45);
}

TEST_P(WfMaterialTest, TheWholeReturnGivesBackWhatWasSent) {
  DialogScript script;
  script.answer(MsgResult::Yes);
  ASSERT_TRUE(RunMaterialReturn(qint64(Num("select id from tzb_wfjgd where gl_djh=?", {order}))))
      << script.texts().join('|').toStdString();
  EXPECT_DOUBLE_EQ(stock("M1"), 100);
  EXPECT_DOUBLE_EQ(stock("M2"), 50);
  EXPECT_DOUBLE_EQ(stock("M3"), 50);
  ExpectWfClean(fifo);
}

TEST_P(WfMaterialTest, ReceivedGoodsCarryTheMaterialValueSent) {
  const QString no = SaveReceipt({{order, 10, 2.5, 25}});
  ASSERT_EQ(ApproveReceipt(no), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh=?", {no}), 230);
  EXPECT_DOUBLE_EQ(Num("select sum(-gl_zje) from tzb_goodslist where gl_djh=? and gl_flag='wp'", {order}), 230);
  ExpectWfClean(fifo);
}

INSTANTIATE_TEST_SUITE_P(CostMethods, WfMaterialTest, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Fifo" : "Moving"; });

// The material return against receipts still pending, and their approval after it.
TEST_F(WfshTest, AReturnLeavesWhatPendingReceiptsHoldAndTheirApprovalAsksAboveTheOpenRest) {
  const QString order = ApprovedOrder();
  const qint64 line = qint64(Num("select id from tzb_wfjgd where gl_djh=?", {order}));
  const QString held = SaveReceipt({{order, 4, 2.5, 0}});
  EXPECT_DOUBLE_EQ(OutsourcingLineRest(line), 6);
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    ASSERT_TRUE(RunMaterialReturn(line));
    EXPECT_TRUE(script.texts().join('|').contains("未收货的商品数量：6，")) << script.texts().join('|').toStdString();
  }
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), 100 - 20 + 12);
  // The rest is all held now: refused, naming the receipt.
  {
    DialogScript script;
    EXPECT_FALSE(RunMaterialReturn(line));
    EXPECT_EQ(script.lastText(), QStringLiteral("该单据的剩余数量已在未审核的外发收货单%1中，不能退回配料。").arg(held));
  }
  // A pending row changed past the open rest (4 left after 6 returned) is asked again at approval.
  ExecSql("update tzb_wfshd set ws_sl=10, ws_yfje=25 where gl_djh=?", {held});
  const QString before = DatabaseSnapshot();
  {
    DialogScript script;
    script.answer(MsgResult::No);
    EXPECT_EQ(ApproveOne(OutsourcingReceiptSpec(), held), ApproveOutcome::Declined);
    EXPECT_EQ(script.texts().value(0), kWfshOverAsk);
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  ExecSql("update tzb_wfshd set ws_sl=4, ws_yfje=10 where gl_djh=?", {held});
  ASSERT_EQ(ApproveReceipt(held), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select wf_shsl||'/'||wf_thsl from tzb_wfjgd where id=?", {line}), "4/6");
  // The entry's dialog proposes nothing more and asks for any quantity.
  const qint64 link = qint64(Num("select id2 from tzb_wfjgd where id=?", {line}));
  EXPECT_DOUBLE_EQ(ReceiptLineStart(order, "P1", link).outstanding, 0);
  TWfshLineInput in{WfshLineMode::StageAdd, 0, {}, order, "P1", link, 1, 2.5, 0, {}};
  DialogScript script;
  script.answer(MsgResult::No);
  EXPECT_EQ(SetReceiptLine(in), "-");
  ExpectWfClean(false);
}

// One receipt of P1 from two orders: its cancel gives each order line its own paid amount.
TEST_F(WfshTest, CancelGivesEachOrderLineItsOwnPaidAmount) {
  const QString a = ApprovedOrder("WF250310001", 5), b = ApprovedOrder("WF250310002", 5);
  // An earlier receipt of the second order stays: its 1 received and 2 paid remain.
  ASSERT_EQ(ApproveReceipt(SaveReceipt({{b, 1, 2.5, 2}}, "现金", "WS250310001")), ApproveOutcome::Approved);
  const QString no = SaveReceipt({{a, 5, 2.5, 10}, {b, 4, 2.5, 40}}, "现金", "WS250310002");
  ASSERT_EQ(ApproveReceipt(no), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select group_concat(wf_sfje, ' ') from (select * from tzb_wfjgd order by id)"), "10 42");
  DialogScript script;
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostOutsourcingReceipt(no);
  ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  EXPECT_EQ(Text("select group_concat(coalesce(wf_shsl,0)||'/'||coalesce(wf_sfje,0), ' ') from (select * from tzb_wfjgd "
                 "order by id)"),
            "0/0 1/2");
  ExpectWfClean(false);
}

// A received quantity typed finer than the quantity decimals (two) is kept as the field would:
// the receipt's line, the stock it brings in and the books agree.
TEST_F(WfshTest, AFineReceivedQuantityIsKeptAtTheQuantityDecimals) {
  const QString order = ApprovedOrder();
  const QString no = SaveReceipt({{order, 2.3456, 2.5, 0}});
  EXPECT_EQ(Text("select ws_sl from tzb_wfshd where gl_djh=?", {no}), "2.35");
  EXPECT_EQ(ApproveReceipt(no), ApproveOutcome::Approved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// Two workstations each receive the open rest of one order line: each row looked open when it
// was entered, and the other's approval lands the moment this one's write begins. The second
// approval is then above the rest, and is asked as the entry would have asked: No leaves the
// books as the first approval left them, Yes receives beyond the order.
TEST_F(WfshTest, TheSecondOfTwoReceiptsOfTheOpenRestIsAskedAboveIt) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "answered Yes" : "answered No");
    OutsourcingDb fresh;
    TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
    const QString order = ApprovedOrder();
    const QString mine = SaveReceipt({{order, 10, 2.5, 0}}, "现金", "WS250310001");
    const QString theirs = SaveReceipt({{order, 10, 2.5, 0}}, "现金", "WS250310002");
    QString afterTheirs;
    OnNextWrite meanwhile(*F_DataModule, other, [&] {
      EXPECT_EQ(ApproveReceipt(theirs), ApproveOutcome::Approved);
      afterTheirs = DatabaseSnapshot();
    });
    DialogScript script;
    script.answer(yes ? MsgResult::Yes : MsgResult::No);
    EXPECT_EQ(ApproveOne(OutsourcingReceiptSpec(), mine), yes ? ApproveOutcome::Approved : ApproveOutcome::Declined);
    EXPECT_TRUE(meanwhile.fired());
    EXPECT_TRUE(script.texts().contains(kWfshOverAsk)) << script.texts().join('|').toStdString();
    if (!yes) EXPECT_EQ(DatabaseSnapshot(), afterTheirs);
    EXPECT_DOUBLE_EQ(Num("select wf_shsl from tzb_wfjgd where gl_djh=?", {order}), yes ? 20 : 10);
    EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), yes ? 20 : 10);
    ExpectWfClean(false);
  }
}

// The same race when the receipts approve on save: the other's approval lands as this save
// begins its write. The question nobody answered is asked once the save is over: No leaves this
// receipt saved and pending beside the other's approval, Yes approves it beyond the order.
TEST_F(WfshTest, AReceiptApprovedOnSaveAsksTheQuestionTheOtherWorkstationRaised) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "answered Yes" : "answered No");
    OutsourcingDb fresh;
    TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
    const QString order = ApprovedOrder();
    const QString theirs = SaveReceipt({{order, 10, 2.5, 0}}, "现金", "WS250310002");
    Session().ApproveOnSave = "1";
    TWfshLineInput line;
    line.order = order;
    line.product = "P1";
    line.link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=? and g_sn='P1'", {order}));
    line.qty = 10;
    line.price = 2.5;
    ASSERT_EQ(SetReceiptLine(line), QString());
    const QString mine = CommitStagedReceipt("WS250310001", kWfDay);
    OnNextWrite meanwhile(*F_DataModule, other, [&] { EXPECT_EQ(ApproveReceipt(theirs), ApproveOutcome::Approved); });
    DialogScript script;
    script.answer(MsgResult::Yes);  // save and approve
    script.answer(yes ? MsgResult::Yes : MsgResult::No);
    const TSaveResult r = SaveOutsourcingReceipt(ReceiptHeader(mine, "现金"));
    EXPECT_TRUE(meanwhile.fired());
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.approved, yes);
    EXPECT_TRUE(script.texts().contains(kWfshOverAsk)) << script.texts().join('|').toStdString();
    EXPECT_EQ(Num("select count(*) from tzb_wfshd where gl_djh=? and ws_status=?", {r.number, yes ? 1 : 0}), 1);
    EXPECT_DOUBLE_EQ(Num("select wf_shsl from tzb_wfjgd where gl_djh=?", {order}), yes ? 20 : 10);
    EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), yes ? 20 : 10);
    ExpectWfClean(false);
  }
}

// A row entered above the order (answered Yes in the row dialog) and saved with approval on
// save: nobody else wrote, so the save approves it as it stands, without asking the entry's
// question a second time.
TEST_F(WfshTest, ARowEnteredAboveTheOrderIsApprovedOnSaveWithoutAskingAgain) {
  const QString order = ApprovedOrder();
  Session().ApproveOnSave = "1";
  TWfshLineInput line;
  line.order = order;
  line.product = "P1";
  line.link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=? and g_sn='P1'", {order}));
  line.qty = 12;
  line.price = 2.5;
  {
    DialogScript entry;
    entry.answer(MsgResult::Yes);
    ASSERT_EQ(SetReceiptLine(line), QString());
    EXPECT_EQ(entry.texts(), QStringList{kWfshOverAsk});
  }
  const QString shown = CommitStagedReceipt("WS250310001", kWfDay);
  DialogScript script;
  script.answer(MsgResult::Yes);  // save and approve
  const TSaveResult r = SaveOutsourcingReceipt(ReceiptHeader(shown, "现金"));
  EXPECT_TRUE(r.saved);
  EXPECT_TRUE(r.approved);
  EXPECT_FALSE(script.texts().contains(kWfshOverAsk)) << script.texts().join('|').toStdString();
  EXPECT_EQ(Num("select count(*) from tzb_wfshd where gl_djh=? and ws_status=1", {r.number}), 1);
  EXPECT_DOUBLE_EQ(Num("select wf_shsl from tzb_wfjgd where gl_djh=?", {order}), 12);
  ExpectWfClean(false);
}

}  // namespace
