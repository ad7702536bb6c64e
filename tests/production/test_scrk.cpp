// Production receipts and returns: approval and cancel (FIFO off and on), the stock row and
// average a receipt creates, the return's stock check and its draw from production layers, the
// cancel of a receipt whose goods left meanwhile; and the header change of pending production
// documents (number, lines, warehouse checks, re-costing, the operator's own draft kept apart).
#include "common/statementtrace.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "common/refusal.h"
#include "common/rightslogins.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "ledger/ledgercheck.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "prodfixture.h"
#include "production/bmlylogic.h"
#include "production/modidatelogic.h"
#include "production/processinglogic.h"
#include "production/scrklogic.h"

#include <gtest/gtest.h>

#include <functional>

namespace scrktest {

const QString kWh = QStringLiteral("100001");
const QString kDay = QStringLiteral("2025-03-10");

struct ScLine {
  QString goods;
  double qty, cost;
};

QString SaveSc(const QString& no, const QList<ScLine>& lines, ScrkSide side, const QString& date = kDay) {
  for (const ScLine& l : lines)
    ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag, a_name) values (?,?,?,?,?,?,'admin')",
            {no, l.goods, l.qty, l.cost, l.qty * l.cost, side == ScrkSide::Return ? -1 : 1});
  Session().ApproveOnSave = "0";
  DialogScript s;
  s.answer(MsgResult::Yes);
  const TSaveResult r = SaveProduction({side, no, date, kWh, "100002", "100001", "备注"});
  EXPECT_TRUE(r.saved) << s.lastText().toStdString();
  return r.number;
}

ApproveOutcome ApproveSc(const QString& no, QString* shown = nullptr, MsgResult answer = MsgResult::No) {
  DialogScript s;
  s.answer(answer);
  const ApproveOutcome o = ApproveOne(ScrkSpec(ScrkSideOf(no)), no);
  if (shown) *shown = s.lastText();
  return o;
}

bool CancelSc(const QString& no, QString* shown = nullptr, int answers = 1) {
  DialogScript s;
  for (int i = 0; i < answers; ++i) s.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  if (no.startsWith("SC"))
    UnpostProductionReceipt(no);
  else
    UnpostProductionReturn(no);
  if (shown) *shown = s.texts().join("|");
  return Session().UnpostResult == "ok";
}

QString ScBooks() {
  QString out;
  const char* sql[] = {
      "select g_sn, ck_sn, round(kc_sl,6), round(kc_zsl,6) from tzb_kcsp where kc_sl<>0 or kc_zsl<>0 order by g_sn, ck_sn",
      "select g_sn, round(g_kc,6) from tzb_goods order by g_sn",
      "select js_rq, ck_sn, round(js_sl,6), round(js_zje,6) from tzb_kcjs order by id",
      "select gl_flag, gl_djh, g_sn, gl_sl, round(gl_kc,6) from tzb_goodslist order by id",
      "select gl_djh, g_sn, gl_sl, round(gl_sysl,6) from tzb_rklist order by id",
      "select gl_djh, g_sn, gl_sl from tzb_cklist order by id"};
  for (const char* s : sql) {
    TQuery q;
    OpenQuery(q, QString::fromLatin1(s));
    for (const QVariantList& r : q.rows()) {
      QStringList cells;
      for (const QVariant& v : r) cells << v.toString();
      out += cells.join(',') + ";";
    }
    out += "\n";
  }
  return out;
}

class ScrkTest : public ::testing::TestWithParam<bool> {
protected:
  ProductionDb db;
  bool fifo = false;
  void SetUp() override {
    fifo = GetParam();
    Session().CostMethod = fifo ? "1" : "0";
    Session().AllowZeroStockOut = "0";
    Session().TotalsDecimalsOn = "0";
    db.openingStock("P1", kWh, "2025-01-01", 5, 12);
    ExecSql("update tzb_goods set g_pjjj=12 where g_sn='P1'");
    EnsureMonthStockRows("2025-03");
  }
  void expectClean() {
    LedgerCheckOptions o;
    o.fifo = fifo;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
  }
};

TEST_P(ScrkTest, ReceiptRaisesStockAndItsCancelTakesItBack) {
  // P2 has no stock row in the warehouse; it is short 2 elsewhere, so the book stock sums to 0.
  db.openingStock("P2", "100002", "2025-01-01", -2, 5);
  const QString sc = SaveSc("SC250310001", {{"P1", 3, 20}, {"P2", 2, 7}, {"P1", 1, 20}}, ScrkSide::Receipt);
  EXPECT_DOUBLE_EQ(Num("select sc_yfje from tzb_scrkd where gl_djh=?", {sc}), 94);
  const QString before = ScBooks();
  ASSERT_EQ(ApproveSc(sc), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn=?", {kWh}), 9);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='P1' and ck_sn=?", {kWh}), 9);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='P1'"), 9);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='P2' and ck_sn=?", {kWh}), 7);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='P2'"), 7);
  EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh=? and gl_flag='sc' and g_sn='P1'", {sc}), 2);
  EXPECT_EQ(Text("select ghs_name from tzb_goodslist where gl_djh=? order by id limit 1", {sc}), "生产部");
  if (fifo) EXPECT_EQ(Num("select count(*) from tzb_rklist where gl_djh=? and g_sn='P1'", {sc}), 2);
  expectClean();
  ASSERT_TRUE(CancelSc(sc));
  EXPECT_EQ(ScBooks(), before);
  expectClean();
}

TEST_P(ScrkTest, CancellingAReceiptWhoseGoodsLeftIsStoppedFirst) {
  const QString sc = SaveSc("SC250310001", {{"P1", 3, 20}}, ScrkSide::Receipt);
  ASSERT_EQ(ApproveSc(sc), ApproveOutcome::Approved);
  // 7 of the 8 leave with a requisition.
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, a_name) values "
          "('LY250311001','P1',7,15,105,1,1,7,'admin')");
  ExecSql("insert into tzb_bmlyd (gl_djh, ck_sn, de_sn, u_sn, a_name, ly_rq, ly_zje, ly_status, ly_checker, ly_chkrq, "
          "ly_flag) values ('LY250311001',?,'100002','100001','admin','2025-03-11',105,0,'','',1)",
          {kWh});
  ASSERT_EQ(ApproveOne(RequisitionSpec(), "LY250311001"), ApproveOutcome::Approved);
  const QString books = ScBooks();
  QString shown;
  EXPECT_FALSE(CancelSc(sc, &shown, 0));
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_EQ(ScBooks(), books);
  if (!fifo) {
    // With negative stock allowed the shortage is asked first; No leaves everything.
    Session().AllowZeroStockOut = "1";
    DialogScript s;
    s.answer(MsgResult::No);
    Session().UnpostResult.clear();
    UnpostProductionReceipt(sc);
    EXPECT_TRUE(s.texts().value(0).contains("P1")) << s.texts().join("|").toStdString();
    EXPECT_EQ(s.texts().size(), 1);
    EXPECT_EQ(ScBooks(), books);
  }
  expectClean();
}

TEST_P(ScrkTest, ReturnIsCheckedAndDrawsProductionLayersFirst) {
  ASSERT_EQ(ApproveSc(SaveSc("SC250310001", {{"P1", 3, 20}}, ScrkSide::Receipt)), ApproveOutcome::Approved);
  // 8 in stock: 10 is refused without negative stock.
  const QString big = SaveSc("ST250310001", {{"P1", 10, 20}}, ScrkSide::Return);
  EXPECT_DOUBLE_EQ(Num("select sc_yfje from tzb_scrkd where gl_djh=?", {big}), -200);
  const QString books = ScBooks();
  QString shown;
  EXPECT_EQ(ApproveSc(big, &shown), ApproveOutcome::Declined);
  EXPECT_TRUE(shown.contains("不能退货")) << shown.toStdString();
  EXPECT_EQ(ScBooks(), books);
  Session().AllowZeroStockOut = "1";
  EXPECT_EQ(ApproveSc(big, &shown, MsgResult::No), ApproveOutcome::Declined);
  EXPECT_TRUE(shown.contains("退货将会出现负库存")) << shown.toStdString();
  Session().AllowZeroStockOut = "0";
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ExecSql("delete from tzb_scrksp where gl_djh=?", {big});
    ExecSql("delete from tzb_scrkd where gl_djh=?", {big});
  }
  const QString st = SaveSc("ST250310002", {{"P1", 6, 20}}, ScrkSide::Return);
  const QString beforeSt = ScBooks();
  ASSERT_EQ(ApproveSc(st), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn=?", {kWh}), 2);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='P1'"), 2);
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where gl_djh=?", {st}), -6);
  EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_goodslist where gl_djh=?", {st}), 6);
  if (fifo) {
    // The 3 of the production layer first, the other 3 from the opening layer.
    EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_rklist where gl_flag='sc'"), 0);
    EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_rklist where gl_flag='qc'"), 2);
  }
  expectClean();
  // The cancel brings the goods back without a stock question: only the confirmation.
  QString asked;
  ASSERT_TRUE(CancelSc(st, &asked));
  EXPECT_FALSE(asked.contains("库存不足")) << asked.toStdString();
  EXPECT_EQ(ScBooks(), beforeSt);
  expectClean();
}

// Lines of 0 or below reach the approval by pending-line edits and imports: refused with the
// entry dialog's message, nothing written, the receipt still pending.
TEST_P(ScrkTest, ApprovalRefusesQuantitiesTheDialogRefuses) {
  int n = 0;
  for (const QList<ScLine>& lines : {QList<ScLine>{{"P1", 0, 10}}, QList<ScLine>{{"P2", 2, 5}, {"P1", -3, 10}}}) {
    SCOPED_TRACE(++n);
    const QString no = SaveSc(QStringLiteral("SC25031000%1").arg(n), lines, ScrkSide::Receipt);
    const QString before = DatabaseSnapshot();
    QString shown;
    EXPECT_NE(ApproveSc(no, &shown), ApproveOutcome::Approved);
    EXPECT_TRUE(shown.contains(kScrkQtyRefusal)) << shown.toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before);
    EXPECT_EQ(Num("select sc_status from tzb_scrkd where gl_djh=?", {no}), 0);
  }
  expectClean();
}

// The first window's entry tab still shows the draft the operator's other window saved: its
// line editor and its delete reach neither the pending receipt nor, once approved, the posted one.
TEST_P(ScrkTest, AStaleEntryTabNeverWritesASavedReceiptsLine) {
  const QString sc = SaveSc("SC250310001", {{"P1", 5, 20}, {"P1", 1, 20}}, ScrkSide::Receipt);
  const qint64 line = qint64(Num("select min(id) from tzb_scrksp where gl_djh=?", {sc}));
  TScrkLineInput in;
  in.side = ScrkSide::Receipt;
  in.mode = ScrkLineMode::Draft;
  in.number = sc;
  in.date = kDay;
  in.rowId = line;
  in.goods = "P1";
  in.qty = 8;
  in.cost = 20;
  // The operator's other receipt, pending: its tab handed the stale id names it.
  const QString other = SaveSc("SC250310002", {{"P1", 1, 20}}, ScrkSide::Receipt);
  const auto staleTab = [&] {
    const QString before = DatabaseSnapshot();
    for (const auto& [mode, number] : {std::pair{ScrkLineMode::Draft, sc}, std::pair{ScrkLineMode::Pending, other}}) {
      in.mode = mode;
      in.number = number;
      DialogScript s;
      try {
        EXPECT_NE(SetProductionLine(in), QString());
      } catch (const std::exception&) {  // refused as a rolled-back write
      }
    }
    DeleteDraftLine(ProductionReceiptSpec(), sc, line);
    EXPECT_EQ(DatabaseSnapshot(), before);
  };
  staleTab();
  ASSERT_EQ(ApproveSc(sc), ApproveOutcome::Approved);
  staleTab();
  expectClean();
  ASSERT_TRUE(CancelSc(sc));
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn=?", {kWh}), 5);
  expectClean();
}

// A pending receipt's line, and a pending processing order's product line, are written only by
// an operator who holds the kind's line right as his account stands when the line is written.
TEST_P(ScrkTest, PendingLineWritesAskTheKindsRightInsideTheWrite) {
  namespace rl = rightslogins;
  const QString sc = SaveSc("SC250310002", {{"P1", 1, 20}}, ScrkSide::Receipt);
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, a_name, pl_flag) values "
          "('JG25031010001','P2',1,3,3,'other','2')");
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, u_sn, a_name, jg_scrq, jg_status) values "
          "('JG25031010001',?,'100002','100001','other','2025-03-10',0)",
          {kWh});
  rl::Create();
  TScrkLineInput in;
  in.side = ScrkSide::Receipt;
  in.mode = ScrkLineMode::Pending;
  in.number = sc;
  in.date = kDay;
  in.rowId = qint64(Num("select min(id) from tzb_scrksp where gl_djh=?", {sc}));
  in.goods = "P1";
  in.qty = 2;
  in.cost = 20;
  TProcessingLineInput jg;
  jg.mode = ProcessingLineMode::Pending;
  jg.number = "JG25031010001";
  jg.rowId = qint64(Num("select id from tzb_scjgdlb where gl_djh='JG25031010001'"));
  jg.product = "P2";
  jg.qty = 3;
  jg.materialWarehouse = jg.receivingWarehouse = kWh;
  jg.date = "2025-03-10";
  const auto said = [](const std::function<QString()>& write) { return RefusalOf(write); };
  for (const auto& [spec, write] :
       {std::pair{&ProductionReceiptSpec(), std::function<QString()>([&] { return said([&] { return SetProductionLine(in); }); })},
        std::pair{&ProcessingSpec(), std::function<QString()>([&] { return said([&] { return SetProcessingLine(jg); }); })}}) {
    SCOPED_TRACE(spec->headerTable.toStdString());
    rl::ExpectTheRightAskedInsideEachWrite(spec->rights.module, spec->rights.pendingAdd,
                                          DocRightRefusal(*spec, spec->texts.noRightLineEdit), {{"pending line", write}},
                                          [] { return DatabaseSnapshot(); });
  }
  expectClean();
}

// Receipts, returns and requisitions keep each month row what the rebuild makes from the ledger
// while only their own goods move it: the warehouse holds another goods, the months around the
// documents have rows already, and the documents fall in the last month (the row moves by the
// change) and in an earlier one (its later months follow). Cancels run in another order.
TEST_P(ScrkTest, MonthRowsFollowTheLedgerAcrossMonths) {
  db.openingStock("M1", kWh, "2025-01-01", 40, 10);
  ExecSql("update tzb_goods set g_pjjj=10 where g_sn='M1'");
  for (const char* m : {"2025-01", "2025-02", "2025-04"}) EnsureMonthStockRows(m);
  const auto requisition = [](const QString& no, const QString& date, double qty) {
    ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, dw_name, a_name, "
            "ly_hhsl, ly_qxsl) values (?,'M1',?,10,?,1,1,?,'个','admin',0,0)",
            {no, qty, qty * 10, qty});
    Session().ApproveOnSave = "0";
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult r = SaveRequisition({no, date, kWh, "100002", "100001", ""});
    EXPECT_TRUE(r.saved) << s.lastText().toStdString();
    DialogScript a;
    EXPECT_EQ(ApproveOne(BmlySpecOf(r.number), r.number), ApproveOutcome::Approved) << a.lastText().toStdString();
    return r.number;
  };
  const auto step = [&](const char* what, const std::function<void()>& f) {
    SCOPED_TRACE(what);
    f();
    expectClean();
  };
  QString scLast, scEarlier, st, lyLast, lyEarlier;
  step("receipt in the last month", [&] {
    scLast = SaveSc("SC250410001", {{"P1", 4, 20}, {"P1", 1, 26}}, ScrkSide::Receipt, "2025-04-10");
    ASSERT_EQ(ApproveSc(scLast), ApproveOutcome::Approved);
  });
  step("receipt in an earlier month", [&] {
    scEarlier = SaveSc("SC250210001", {{"P1", 3, 15}}, ScrkSide::Receipt, "2025-02-10");
    ASSERT_EQ(ApproveSc(scEarlier), ApproveOutcome::Approved);
  });
  step("requisition in the last month", [&] { lyLast = requisition("LY250411001", "2025-04-11", 6); });
  step("requisition in an earlier month", [&] { lyEarlier = requisition("LY250115001", "2025-01-15", 5); });
  step("return in the last month", [&] {
    st = SaveSc("ST250412001", {{"P1", 2, 0}}, ScrkSide::Return, "2025-04-12");
    ASSERT_EQ(ApproveSc(st), ApproveOutcome::Approved);
  });
  step("the earlier requisition cancelled", [&] {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostRequisition(lyEarlier);
    ASSERT_EQ(Session().UnpostResult, "ok") << s.lastText().toStdString();
  });
  step("the return cancelled", [&] { ASSERT_TRUE(CancelSc(st)); });
  step("the earlier receipt cancelled", [&] { ASSERT_TRUE(CancelSc(scEarlier)); });
  step("the last requisition cancelled", [&] {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostRequisition(lyLast);
    ASSERT_EQ(Session().UnpostResult, "ok") << s.lastText().toStdString();
  });
  step("the last receipt cancelled", [&] { ASSERT_TRUE(CancelSc(scLast)); });
  // Back where the opening stock left the warehouse, in every month.
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where ck_sn=? and js_rq='2025-04'", {kWh}), 45);
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where ck_sn=? and js_rq='2025-02'", {kWh}), 460);
}

INSTANTIATE_TEST_SUITE_P(Fifo, ScrkTest, ::testing::Bool(), [](const auto& i) { return i.param ? "Fifo" : "Average"; });

class ModiDate : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    Session().AllowZeroStockOut = "0";
    Session().TotalsDecimalsOn = "0";
    db.openingStock("M1", kWh, "2025-01-01", 50, 10);
    db.openingStock("M1", "100002", "2025-01-01", 50, 14);
  }
};

TEST_F(ModiDate, NumberFollowsTheDayAndTheLinesFollowTheNumber) {
  const QString sc = SaveSc("SC250310001", {{"P1", 2, 20}, {"P2", 1, 5}}, ScrkSide::Receipt);
  // Only the note: the number stays.
  TProductionHeader to = PendingProductionHeader(sc);
  ASSERT_EQ(to.number, sc);
  to.note = "改过";
  EXPECT_EQ(ChangePendingProductionHeader(sc, to), sc);
  EXPECT_EQ(Text("select sc_note from tzb_scrkd where gl_djh=?", {sc}), "改过");
  // Another day: that day's next number is shown and taken; the opening day gives the opening one back.
  EXPECT_EQ(ProductionHeaderNumberFor(sc, kDay, "2025-03-12"), "SC25031210001");
  EXPECT_EQ(ProductionHeaderNumberFor(sc, kDay, kDay), sc);
  // The operator's own draft already under that day's first number is not absorbed.
  ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag, a_name) values "
          "('SC25031210001','M1',1,1,1,1,'admin')");
  to.date = "2025-03-12";
  to.warehouse = "100002";
  const QString moved = ChangePendingProductionHeader(sc, to);
  EXPECT_EQ(moved, "SC25031210002");
  EXPECT_EQ(Text("select sc_rq||'/'||ck_sn from tzb_scrkd where gl_djh=?", {moved}), "2025-03-12/100002");
  EXPECT_EQ(Num("select count(*) from tzb_scrksp where gl_djh=?", {moved}), 2);
  EXPECT_EQ(Num("select count(*) from tzb_scrksp where gl_djh='SC25031210001'"), 1);
  EXPECT_EQ(Num("select count(*) from tzb_scrkd where gl_djh=?", {sc}), 0);
}

TEST_F(ModiDate, RequisitionNeedsAStockRowInTheNewWarehouse) {
  Session().AllowZeroStockOut = "1";
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_flag, g_zhxs, ly_zsl, a_name) values "
          "('LY250310001','M1',1,1,1,1,'admin'), ('LY250310001','M3',1,1,1,1,'admin')");
  ExecSql("insert into tzb_bmlyd (gl_djh, ck_sn, de_sn, u_sn, a_name, ly_rq, ly_status, ly_flag) values "
          "('LY250310001',?,'100002','100001','admin',?,0,1)",
          {kWh, kDay});
  db.openingStock("M3", kWh, "2025-01-01", 5, 1);
  TProductionHeader to = PendingProductionHeader("LY250310001");
  to.warehouse = "100002";  // no M3 there
  DialogScript s;
  EXPECT_EQ(ChangePendingProductionHeader("LY250310001", to), "");
  EXPECT_EQ(s.lastText(), "当前仓库中不存在商品：“M3”，不能更换仓库！");
  EXPECT_EQ(Text("select ck_sn from tzb_bmlyd where gl_djh='LY250310001'"), kWh);
}

// Ten products without materials (M1 on two lines, one of them in lower case; P2 with no row in
// the new warehouse, at its own average; M2 at its fixed cost) moved to another warehouse: each
// line at its cost price there, read by one statement and written by one gated update.
TEST_F(ModiDate, TenProductsAreCostedByOneReadAndOneWrite) {
  db.openingStock("M2", "100002", "2025-01-01", 5, 3);
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='M2'");
  ExecSql("update tzb_goods set g_pjjj=1.234 where g_sn='P2'");
  QStringList values;
  for (const auto& [g, qty] : {std::pair{"M1", 3}, std::pair{"m1", 1}, std::pair{"M2", 2}, std::pair{"P2", 4},
                               std::pair{"M1", 1}, std::pair{"M1", 2}, std::pair{"M1", 5}, std::pair{"M2", 1},
                               std::pair{"M1", 7}, std::pair{"M1", 1}})
    values << QString("('JG250310001','%1',%2,1,1,'admin')").arg(g).arg(qty);
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, a_name) values " + values.join(','));
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, u_sn, a_name, jg_scrq, jg_status) values "
          "('JG250310001',?,'100002','100001','admin',?,0)",
          {kWh, kDay});
  TProductionHeader to = PendingProductionHeader("JG250310001");
  to.warehouse = "100002";
  StatementTrace trace;
  EXPECT_EQ(ChangePendingProductionHeader("JG250310001", to), "JG250310001");
  trace.stop();
  const int reads = trace.count("g_gdcbj"), writes = trace.count("update tzb_scjgdlb set jg_cb");
  EXPECT_EQ(reads, 1) << "the products' cost prices, read per line";
  EXPECT_EQ(writes, 1) << "the products' costs, written per line";
  EXPECT_EQ(Text("select group_concat(g_sn||':'||jg_cb||':'||jg_zcb, ' ') from (select * from tzb_scjgdlb where "
                 "gl_djh='JG250310001' order by id)"),
            "M1:14:42 m1:14:14 M2:2.35:4.7 P2:1.23:4.92 M1:14:14 M1:14:28 M1:14:70 M2:2.35:2.35 M1:14:98 M1:14:14");
}

TEST_F(ModiDate, ProcessingProductsWithoutMaterialsAreCostedAgain) {
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, a_name) values "
          "('JG250310001','M1',3,10,30,'admin'), ('JG250310001','P1',2,8,16,'admin')");
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, ck_sn, a_name) values "
          "('JG250310001','P1','M2',1,2,?,'admin')",
          {kWh});
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, u_sn, a_name, jg_scrq, jg_status) values "
          "('JG250310001',?,'100002','100001','admin',?,0)",
          {kWh, kDay});
  TProductionHeader to = PendingProductionHeader("JG250310001");
  to.warehouse = "100002";
  EXPECT_EQ(ChangePendingProductionHeader("JG250310001", to), "JG250310001");
  EXPECT_DOUBLE_EQ(Num("select jg_cb from tzb_scjgdlb where g_sn='M1'"), 14);
  EXPECT_DOUBLE_EQ(Num("select jg_zcb from tzb_scjgdlb where g_sn='M1'"), 42);
  EXPECT_DOUBLE_EQ(Num("select jg_cb from tzb_scjgdlb where g_sn='P1'"), 8) << "a product with materials keeps its cost";
}

}  // namespace scrktest

namespace scrktest {

TEST_F(ModiDate, EarlierDayDraftIsFoundForItsOperatorAndSide) {
  ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_flag, a_name) values ('SC25030810001','P1',1,1,'admin'), "
          "('SC25030910001','P1',1,1,'admin'), ('SC25031010001','P1',1,1,'admin'), ('SC25030910002','P1',1,1,'other'), "
          "('ST25030710001','P1',1,-1,'admin')");
  // Saved numbers are documents, not drafts.
  ExecSql("insert into tzb_scrkd (gl_djh, sc_status, sc_flag) values ('SC25030910001',0,1)");
  const TEarlierDraft sc = EarlierDayDraft(ScrkSide::Receipt, "2025-03-10");
  EXPECT_EQ(sc.number, "SC25030810001");
  EXPECT_EQ(sc.date, "2025-03-08");
  EXPECT_EQ(EarlierDayDraft(ScrkSide::Return, "2025-03-10").number, "ST25030710001");
  EXPECT_TRUE(EarlierDayDraft(ScrkSide::Return, "2025-03-07").number.isEmpty());
}

}  // namespace scrktest
