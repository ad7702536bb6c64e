// Stocktakings without a screen: the approval's postings against the ledger walk, the save's
// date tests and the approval guard, the refusals that keep the books untouched, cancelling
// every document after the last stocktaking, the picker's staging with the count dialog, and
// the workbook import.
#include "common/rightslogins.h"
#include "common/onnextwrite.h"
#include <QTemporaryDir>

#include "common/undoscope.h"
#include "base/datamodule.h"
#include "document/docnumber.h"
#include "document/stockmove.h"
#include "ledger/stocktakingpost.h"
#include "platform/apperror.h"
#include "imports/importfixture.h"
#include "imports/importkit.h"
#include "inventory/invfixture.h"
#include "inventory/stocktaking.h"
#include "ledger/ledgercheck.h"
#include "ledger/salespost.h"
#include "ledger/tradefixture.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "platform/workkey.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

class Stocktaking : public ::testing::Test {
protected:
  InventoryDb db;
  Stocktaking() {
    db.addCustomer("K1", "甲公司");
    Session().ApproveOnSave = "1";
    Session().MoneyDecimals = 2;
    Session().TotalsDecimalsOn = "0";
  }

  // A new stocktaking of the warehouse with the goods counted as given (through the picker's
  // staging and the count dialog); returns its number.
  QString draft(const QString& warehouse, const QList<QPair<QString, double>>& counts, const QString& date = kDocDay) {
    const TDocSpec& spec = StocktakingDocSpec();
    TCountContext c{EntryDocNo(spec, date), warehouse, date};
    for (const auto& g : counts) {
      const TCountStart s = CountDialogStart(CountMode::StagedAdd, c, g.first, 0);
      EXPECT_TRUE(SaveCount(CountMode::StagedAdd, c, s, 0, g.second));
    }
    return TakeCountStaging(c);
  }
  static TStocktakingInput input(const QString& number, const QString& warehouse = W1, const QString& date = kDocDay) {
    return {number, date, warehouse, "主仓库", "100001", "默认员工", "年终盘点"};
  }
  // Saves the draft, approved at once unless pending is asked for.
  TSaveResult save(const QString& number, const QString& warehouse = W1, bool pending = false,
                   const QString& date = kDocDay) {
    Session().ApproveOnSave = pending ? "0" : "1";
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult r = SaveStocktaking(input(number, warehouse, date));
    EXPECT_TRUE(r.saved) << s.lastText().toStdString();
    return r;
  }
  // An approved sale of the goods in the main warehouse.
  void sale(const QString& no, const QString& date, const QString& goods, double qty, const QString& wh = W1) {
    ApproveSaleToK1(db, no, date, {{goods, qty, 10}}, wh);
  }
  static void expectClean() {
    const QStringList findings = CheckLedgers();
    EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
  }
};

TEST_F(Stocktaking, ApprovalSetsStockToTheCountAndBooksTheDifference) {
  db.addGoods("G4", "扳手", 2.5);
  db.openingStock("G4", W1, "2025-01-01", 10, 2.5);
  ExecSql("update tzb_goods set g_kc=10 where g_sn='G4'");
  UpdateMonthStockRow(W1, "2025-01");
  const double monthQty = Num("select js_sl from tzb_kcjs where ck_sn=? and js_rq='2025-01'", {W1});
  const double monthValue = Num("select js_zje from tzb_kcjs where ck_sn=? and js_rq='2025-01'", {W1});

  const QString n = draft(W1, {{"G4", 8}});
  EXPECT_TRUE(save(n).approved);

  EXPECT_EQ(Text("select gl_flag||'|'||gl_sl||'|'||gl_zje||'|'||gl_sysl||'|'||ghs_name||'|'||u_name||'|'||ck_name "
                 "from tzb_goodslist where gl_djh=?", {n}),
            "pd|-2|-5|8|库存盘点|默认员工|主仓库");
  EXPECT_EQ(Num("select count(*) from tzb_kcpdsp where gl_djh=? and id2=id", {n}), 1);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G4' and ck_sn=?", {W1}), 8);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G4' and ck_sn=?", {W1}), 8);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G4'"), 8);
  EXPECT_NEAR(Num("select js_sl from tzb_kcjs where ck_sn=? and js_rq='2025-01'", {W1}), monthQty - 2, 1e-9);
  EXPECT_NEAR(Num("select js_zje from tzb_kcjs where ck_sn=? and js_rq='2025-01'", {W1}), monthValue - 5, 1e-9);
  EXPECT_EQ(Text("select fy_lx||'|'||fy_sc||'|'||fy_flag||'|'||fy_je||'|'||fy_note||'|'||fy_kmmc||'|'||de_sn||'|'||fy_chk "
                 "from tzb_yyfy where gl_djh=?", {n}),
            "费用|费用|1|-5|商品盘点单" + n + "成本差额|现金|100001|1");
  EXPECT_EQ(Text("select pd_status||'|'||pd_checker from tzb_kcpd where gl_djh=?", {n}), "1|admin");
  EXPECT_EQ(Text("select log_note from tzb_log where log_note like '库存盘点单通过%'"), "库存盘点单通过" + n + "审核，共1个商品");
  expectClean();

  // Cancelling gives everything back.
  DialogScript s;
  s.answer(MsgResult::Yes);
  UnpostStocktaking(n);
  EXPECT_EQ(Session().UnpostResult, "ok");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G4' and ck_sn=?", {W1}), 10);
  EXPECT_EQ(Num("select count(*) from tzb_yyfy where gl_djh=?", {n}), 0);
  expectClean();
}

// A second window of the same operator saving the count the first saved and approved finds no
// draft: the count keeps its line, closing with "No" deletes nothing, and it can be cancelled.
TEST_F(Stocktaking, ACountSavedInAnotherWindowIsNotSavedAgainAndStaysCancellable) {
  const QString n = draft(W1, {{"G1", 90}});
  ASSERT_TRUE(save(n).approved);
  const QString before = DatabaseSnapshot();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveStocktaking(input(n)).saved);
    EXPECT_EQ(s.lastText(), "单据中没有业务发生，不能保存！");
  }
  DeleteDraftRows(StocktakingDocSpec(), n);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(RowCount("tzb_kcpdsp", "gl_djh=?", {n}), 1);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 90);
  expectClean();
  DialogScript s;
  s.answer(MsgResult::Yes);
  UnpostStocktaking(n);
  EXPECT_EQ(Session().UnpostResult, "ok");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 100);
  expectClean();
}

TEST_F(Stocktaking, BalancedAndEqualCountsBookNoValueRow) {
  const struct {
    const char* name;
    QList<QPair<QString, double>> counts;
    int rows;
    const char* log;
  } cases[] = {
      // G2 and G3 at their costs 3 and 4: +4 × 3 and −3 × 4 balance.
      {"gain and loss balance", {{"G2", 5}, {"G3", 47}}, 2, "共2个商品"},
      {"all counts equal", {{"G1", 100}, {"G3", 50}}, 0, "共0个商品"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUndo undo;
    const QString before = Text("select group_concat(kc_sl||'/'||kc_zsl) from tzb_kcsp where g_sn='G1'");
    const QString n = draft(W1, c.counts);
    EXPECT_TRUE(save(n).approved);
    EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh=?", {n}), c.rows);
    EXPECT_EQ(Num("select count(*) from tzb_yyfy where gl_djh=?", {n}), 0);
    EXPECT_EQ(Num("select pd_status from tzb_kcpd where gl_djh=?", {n}), 1);
    EXPECT_TRUE(Text("select log_note from tzb_log where log_note like '库存盘点单通过%'").endsWith(c.log));
    EXPECT_EQ(Text("select group_concat(kc_sl||'/'||kc_zsl) from tzb_kcsp where g_sn='G1'"), before);
    expectClean();
  }
}

TEST_F(Stocktaking, SaveRefusesInTheOrderOfItsTests) {
  const QString n = draft(W1, {{"G1", 90}});
  const QString later = "在【2025-01-10】日期之后已有盘点单，不能再次盘点！";
  const QString moved = "在【2025-01-10】日期之后盘点的商品已发生业务，不能盘点！";
  const struct {
    const char* name;
    std::function<void(TStocktakingInput&)> arrange;
    QString text;  // empty: the save goes through to its question
  } cases[] = {
      {"no lines", [](TStocktakingInput& in) { in.number = "PD0"; }, "单据中没有业务发生，不能保存！"},
      {"no warehouse", [](TStocktakingInput& in) { in.warehouseText.clear(); }, "请选择盘点仓库！"},
      {"no handler", [](TStocktakingInput& in) { in.clerkSn.clear(), in.clerkText.clear(); }, "请选择经办人！"},
      {"later stocktaking, pending",
       [](TStocktakingInput&) { posting::InsertRow("tzb_kcpd", {{"gl_djh", "PDX"}, {"pd_rq", "2025-01-12"}, {"ck_sn", W1}, {"pd_status", 0}}); },
       later},
      {"later stocktaking beats later business",
       [this](TStocktakingInput&) {
         posting::InsertRow("tzb_kcpd", {{"gl_djh", "PDX"}, {"pd_rq", "2025-01-12"}, {"ck_sn", W1}, {"pd_status", 1}});
         sale("XS1", "2025-01-11", "G1", 1);
       },
       later},
      {"same-day stocktaking is no obstacle",
       [](TStocktakingInput&) { posting::InsertRow("tzb_kcpd", {{"gl_djh", "PDX"}, {"pd_rq", kDocDay}, {"ck_sn", W1}, {"pd_status", 1}}); },
       {}},
      {"other warehouse's stocktaking is none",
       [](TStocktakingInput&) { posting::InsertRow("tzb_kcpd", {{"gl_djh", "PDX"}, {"pd_rq", "2025-01-12"}, {"ck_sn", W2}, {"pd_status", 1}}); },
       {}},
      {"sale of a counted goods the next day", [this](TStocktakingInput&) { sale("XS1", "2025-01-11", "G1", 1); }, moved},
      {"sale of that day", [this](TStocktakingInput&) { sale("XS1", kDocDay, "G1", 1); }, {}},
      {"sale of another goods the next day", [this](TStocktakingInput&) { sale("XS1", "2025-01-11", "G2", 1); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUndo undo;
    TStocktakingInput in = input(n);
    c.arrange(in);
    const QString before = DatabaseSnapshot();
    DialogScript s;
    if (c.text.isEmpty()) s.answer(MsgResult::No);
    EXPECT_FALSE(SaveStocktaking(in).saved);
    EXPECT_EQ(s.lastText(), c.text.isEmpty() ? StocktakingDocSpec().texts.confirmApprove : c.text);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(Stocktaking, LaterSaleBlocksApprovalAndCancellingButNotASaleOfThatDay) {
  sale("XS0", kDocDay, "G1", 2);  // the counting day's own sale stands in no way
  const QString pending = draft(W1, {{"G1", 95}});
  save(pending, W1, true);
  EXPECT_EQ(Num("select count(*) from tzb_log where log_note=?", {"增加库存盘点单" + pending + "，共1种商品"}), 1);
  sale("XS1", "2025-01-11", "G1", 1);
  {
    DialogScript s;
    EXPECT_EQ(ApproveStocktakingNumber(pending), ApproveOutcome::Declined);
    EXPECT_EQ(s.lastText(), "在【2025-01-10】日期之后盘点的商品已发生业务，，\r\n\r\n单号为：【XS1】，\r\n\r\n不能盘点，该盘点单 " +
                                pending + " 已作废！");
    EXPECT_EQ(Num("select pd_status from tzb_kcpd where gl_djh=?", {pending}), 0);
  }
  // With the later sale cancelled the document approves.
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    UnpostSalesDoc("XS1");
    EXPECT_EQ(ApproveStocktakingNumber(pending), ApproveOutcome::Approved);
  }
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 95);
  sale("XS2", "2025-01-11", "G1", 1);
  DialogScript s;
  Session().UnpostResult.clear();
  UnpostStocktaking(pending);
  EXPECT_NE(Session().UnpostResult, "ok");
  EXPECT_TRUE(s.lastText().contains("单号为：【XS2】")) << s.lastText().toStdString();
  EXPECT_EQ(Num("select pd_status from tzb_kcpd where gl_djh=?", {pending}), 1);
  expectClean();
}

TEST_F(Stocktaking, ApprovalReadsTheBookQuantityAgainAndCreatesAMissingStockRow) {
  // G1 counted at 90 against 100; a sale of 5 of that day is posted before the approval.
  const QString n = draft(W1, {{"G1", 90}});
  save(n, W1, true);
  sale("XS1", kDocDay, "G1", 5);
  // G2 counted in the second warehouse, where it has no stock row (the row went after counting).
  const QString m = draft(W2, {{"G2", 0}});
  ExecSql("update tzb_kcpdsp set pd_sl=4, pd_dj=3, pd_zje=12 where gl_djh=?", {m});
  save(m, W2, true);
  const double g2 = Num("select g_kc from tzb_goods where g_sn='G2'");
  DialogScript s;
  EXPECT_EQ(ApproveAllStocktakings({{n, kDocDay, W1}, {m, kDocDay, W2}}), (QStringList{n, m}));
  EXPECT_TRUE(s.texts().isEmpty()) << s.lastText().toStdString();
  EXPECT_EQ(Text("select gl_sl||'|'||gl_zje from tzb_goodslist where gl_djh=?", {n}), "-5|-10");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 90);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcpdsp where gl_djh=?", {n}), 95);
  EXPECT_DOUBLE_EQ(Num("select kc_sl+kc_zsl from tzb_kcsp where g_sn='G2' and ck_sn=?", {W2}), 8);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G2'"), g2 + 4);
  EXPECT_EQ(Text("select fy_sc||'|'||fy_je from tzb_yyfy where gl_djh=?", {m}), "收入|12");
  expectClean();
}

// The approval refuses what its joins would drop (the save, which approves, refuses a handler or
// warehouse gone already); the save's transaction then writes nothing.
void ExpectRefusedApproval(Stocktaking* t, const QString& n, const char* says) {
  const QString before = DatabaseSnapshot();
  DialogScript s;
  s.answer(MsgResult::Yes);
  Session().ApproveOnSave = "1";
  EXPECT_FALSE(SaveStocktaking({n, kDocDay, W1, "主仓库", "100001", "默认员工", {}}).saved);
  EXPECT_TRUE(s.lastText().contains(QString::fromUtf8(says))) << s.lastText().toStdString();
  EXPECT_EQ(DatabaseSnapshot(), before);
  (void)t;
}

TEST_F(Stocktaking, RefusedApprovalWithoutItsHandlerWritesNothing) {
  const QString n = draft(W1, {{"G1", 90}});
  ExecSql("delete from tzb_user where u_sn='100001'");
  ExpectRefusedApproval(this, n, "该经办人不存在，可能已被其他操作员删除！");
}

TEST_F(Stocktaking, RefusedApprovalWithoutItsGoodsOrWarehouseWritesNothing) {
  const QString n = draft(W1, {{"G1", 90}});
  ExecSql("update tzb_goods set g_sn='G1X' where g_sn='G1'");
  ExpectRefusedApproval(this, n, "商品“G1”不存在");
  ExecSql("update tzb_goods set g_sn='G1' where g_sn='G1X'");
  ExecSql("delete from tzb_ckxx where ck_sn=?", {W1});
  ExpectRefusedApproval(this, n, "该仓库不存在，可能已被其他操作员删除！");
}

TEST_F(Stocktaking, ApproveAllCollectsTheGuardTextsInOneBox) {
  const QString a = draft(W1, {{"G1", 99}});
  save(a, W1, true);
  const QString b = draft(W1, {{"G2", 0}});
  save(b, W1, true);
  const QString c = draft(W1, {{"G3", 49}});
  save(c, W1, true);
  sale("XS1", "2025-01-11", "G1", 1);
  sale("XS2", "2025-01-11", "G3", 1);
  DialogScript s;
  EXPECT_EQ(ApproveAllStocktakings({{a, kDocDay, W1}, {b, kDocDay, W1}, {c, kDocDay, W1}}), QStringList{b});
  ASSERT_EQ(s.texts().size(), 1);
  EXPECT_EQ(s.lastText(), StocktakingGuard(a, kDocDay, W1) + StocktakingGuard(c, kDocDay, W1));
  EXPECT_TRUE(s.lastText().contains("【XS1】") && s.lastText().contains("【XS2】"));
}

// ---------------------------------------------------------------- cancelling after the last one

class CancelAfter : public Stocktaking {
protected:
  QString last;
  CancelAfter() {
    db.openingStock("G1", W2, "2025-01-01", 20, 2);
    // An earlier stocktaking of the same date, then the last one (higher id).
    save(draft(W2, {{"G1", 20}}));
    last = draft(W1, {{"G3", 48}});
    save(last);
    sale("XS1", kDocDay, "G1", 1);                        // date without time: not after
    sale("XS2", kDocDay, "G1", 2);                        // the same day with a time (the till's): after
    ExecSql("update tzb_goodslist set gl_kdrq=? where gl_djh='XS2'", {kDocDay + " 15:20:00"});
    sale("XS3", "2025-01-12", "G1", 1, W2);               // another warehouse
    transfer("DB1", kDocDay);
    posting::InsertRow("tzb_goodslist", {{"gl_flag", "qc"}, {"gl_djh", "QC1"}, {"gl_kdrq", "2025-01-20"}, {"g_sn", "G2"},
                                         {"ck_sn", W2}, {"gl_sl", 0}});
    RecalcDocumentStock("QC1", "0");
  }
  void transfer(const QString& no, const QString& date) {
    const qint64 id = posting::InsertRow("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", W1}, {"ck_in", W2}, {"db_dbrq", date},
                                                       {"u_sn", "100001"}, {"db_status", 0}, {"a_name", "admin"}});
    posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", "G2"}, {"db_sl", 1}, {"db_zsl", 1}, {"db_dj", 3},
                                    {"a_name", "admin"}});
    ApproveStockTransfer(id, "admin");
  }
  static int approved(const QString& no) {
    return int(Num("select coalesce(ls_status,0) from tzb_lsxsd where gl_djh=?", {no}));
  }
};

TEST_F(CancelAfter, CancelsTheLaterDocumentsOfEveryWarehouse) {
  EXPECT_EQ(LastStocktaking().number, last);
  EXPECT_EQ(DocumentsAfter(kDocDay), (QStringList{"XS2", "XS3"}));
  DialogScript s;
  s.answer(MsgResult::Yes);
  const TCancelAllResult r = CancelEverythingAfterLastStocktaking();
  EXPECT_EQ(s.shown().front().text, "您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：" + last +
                                        "，开单日期：2025-01-10，\r\n\r\n之后的所有其他业务单据，确认吗？");
  EXPECT_EQ(s.lastText(), "取消审核完成，共2个单据，\r\n\r\n取消审核 2 个单据。");
  EXPECT_EQ(r.cancelled, 2);
  EXPECT_EQ(approved("XS1"), 1);
  EXPECT_EQ(approved("XS2"), 0);
  EXPECT_EQ(approved("XS3"), 0);
  EXPECT_EQ(Num("select db_status from tzb_kcdbd where gl_djh='DB1'"), 1);
  EXPECT_EQ(Num("select count(*) from tzb_kcpd where pd_status=1"), 2);
  EXPECT_TRUE(Session().CallerModule.isEmpty());
  expectClean();
}

// The run asks about the last count, and another workstation approves a later count while
// the first cancellation begins: the documents before that count are counted by it now, so
// the run stops with nothing cancelled (and says which count is the last now).
TEST_F(CancelAfter, ACountApprovedMeanwhileStopsTheRun) {
  const QString later = draft(W2, {{"G1", 16}}, "2025-01-15");
  save(later, W2, true, "2025-01-15");
  TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
  OnNextWrite meanwhile(*F_DataModule, other, [&] { EXPECT_EQ(ApproveStocktakingNumber(later), ApproveOutcome::Approved); });
  DialogScript s;
  s.answer(MsgResult::Yes);
  CancelEverythingAfterLastStocktaking();
  EXPECT_TRUE(meanwhile.fired());
  EXPECT_EQ(LastStocktaking().number, later);
  EXPECT_EQ(approved("XS2"), 1);
  EXPECT_EQ(approved("XS3"), 1);
  EXPECT_EQ(s.lastText(), "最后一笔库存盘点单已变为：" + later + "，开单日期：2025-01-15，请重新取消盘点之后的全部单据！");
  expectClean();
}

TEST_F(CancelAfter, RefusedDocumentsCountOnlyInTheTotal) {
  posting::InsertRow("tzb_role", {{"r_sn", "200001"}, {"r_name", "店员"}, {"xsgl", "0000000000000000"},
                                  {"kcgl", "1111111111111111"}});
  Session().CurRoleSn = "200001";
  DialogScript s;
  s.answer(MsgResult::Yes);
  const TCancelAllResult r = CancelEverythingAfterLastStocktaking();
  EXPECT_EQ(s.texts().count("您没有取消审核商品销售单的权限！"), 2);
  EXPECT_EQ(s.lastText(), "取消审核完成，共2个单据，\r\n\r\n取消审核 0 个单据。");
  EXPECT_EQ(r.total, 2);
  EXPECT_EQ(approved("XS2"), 1);
}

TEST_F(Stocktaking, CancelAfterRefusesWithoutAnApprovedStocktakingAndStopsOnNo) {
  DialogScript s;
  EXPECT_EQ(CancelEverythingAfterLastStocktaking().total, 0);
  EXPECT_EQ(s.texts(), QStringList{"没有已审核的盘点单！"});
  EXPECT_TRUE(DocumentsAfter({}).isEmpty());
  save(draft(W1, {{"G1", 100}}));
  sale("XS1", "2025-01-11", "G1", 1);
  s.answer(MsgResult::No);
  EXPECT_EQ(CancelEverythingAfterLastStocktaking().total, 0);
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh='XS1'"), 1);
}

// ---------------------------------------------------------------- picker and count dialog

TEST_F(Stocktaking, PickerStagesBookQuantitiesAndRefusesGoodsAlreadyTaken) {
  const TDocSpec& spec = StocktakingDocSpec();
  TCountContext c{EntryDocNo(spec, kDocDay), W1, kDocDay};
  // Another operator counted G2 under the same number already.
  posting::InsertRow("tzb_kcpdsp", {{"gl_djh", c.number}, {"g_sn", "G2"}, {"pd_sl", 1}, {"kc_sl", 1}, {"a_name", "bob"}});
  DialogScript s;
  EXPECT_EQ(StageCountRows(c, {"G1", "G2", "G1", "G2"}), 1);
  EXPECT_EQ(s.texts(), QStringList{kCountAlreadyAdded});  // once per multiple add
  EXPECT_EQ(Text("select g_sn||'|'||ts_dj||'|'||ts_sl||'|'||ts_dzl||'|'||ts_zje||'|'||ts_je from tzb_tempspxf2"),
            "G1|100|100|2|0|100");
  QStringList many;
  for (int i = 0; i < 301; ++i) many << "G3";
  EXPECT_EQ(StageCountRows(c, many), 0);
  EXPECT_EQ(s.lastText(), "批量添加不能超过300行！");
  // OK copies the staging rows under the number; the other operator's number is taken, so the
  // lines go to a fresh one.
  const QString n = TakeCountStaging(c);
  EXPECT_NE(n, c.number);
  EXPECT_EQ(Num("select count(*) from tzb_kcpdsp where gl_djh=? and g_sn='G1' and a_name='admin'", {n}), 1);
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 0);
}

// The picker's rows taken into a pending count are the count's line right (kcgl 2), asked of the
// account as it stands when they are written; a refused one adds no line.
TEST_F(Stocktaking, RowsTakenIntoAPendingCountAskTheLineRightInsideTheWrite) {
  namespace rl = rightslogins;
  const QString n = save(draft(W1, {{"G1", 90}}), W1, true).number;
  rl::Create();
  const TDocSpec& spec = StocktakingDocSpec();
  rl::ExpectTheRightAskedInsideEachWrite(
      spec.rights.module, spec.rights.pendingAdd, DocRightRefusal(spec, spec.texts.noRightLineEdit),
      {{"TakeCountStaging (pending)", [&] {
          const TCountContext c{n, W1, kDocDay, true};
          DialogScript d;
          StageCountRows(c, {"G2"});
          TakeCountStaging(c);
          return d.lastText();
        }}},
      [n] { return Text("select group_concat(g_sn) from tzb_kcpdsp where gl_djh=?", {n}); });
}

TEST_F(Stocktaking, CountDialogRoundsAsTheWayTheCountWasEntered) {
  ExecSql("update tzb_kcsp set kc_sl=10, kc_zsl=10, kc_cbj=1.005 where g_sn='G1' and ck_sn=?", {W1});
  TCountContext c{EntryDocNo(StocktakingDocSpec(), kDocDay), W1, kDocDay};
  DialogScript s;
  TCountStart st = CountDialogStart(CountMode::StagedAdd, c, "G1", 0);
  EXPECT_DOUBLE_EQ(st.count, 10);
  EXPECT_FALSE(SaveCount(CountMode::StagedAdd, c, st, 0, -1));
  EXPECT_EQ(s.lastText(), "数量不能为负数！");
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
    EXPECT_FALSE(SaveCount(CountMode::StagedAdd, c, st, 0, bad));
    EXPECT_EQ(s.lastText(), "数量不是有效的数值！");
  }
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 0);
  EXPECT_TRUE(SaveCount(CountMode::StagedAdd, c, st, 0, 7));
  // -3 × 1.005 = -3.015: a negative half rounds away from zero, as 3.015 rounds to 3.02.
  EXPECT_NEAR(Num("select ts_zje from tzb_tempspxf2"), -3.02, 1e-9);
  c.number = TakeCountStaging(c);
  const qint64 line = qint64(Num("select id from tzb_kcpdsp where gl_djh=?", {c.number}));
  st = CountDialogStart(CountMode::Entry, c, {}, line);
  EXPECT_EQ(st.goods, "G1");
  EXPECT_DOUBLE_EQ(st.count, 7);
  EXPECT_TRUE(SaveCount(CountMode::Entry, c, st, line, 7));
  EXPECT_NEAR(Num("select pd_zje from tzb_kcpdsp where id=?", {line}), -3.015, 1e-9);
  Session().TotalsDecimalsOn = "1";
  Session().TotalsDecimals = "1";
  EXPECT_TRUE(SaveCount(CountMode::Entry, c, st, line, 7));
  EXPECT_NEAR(Num("select pd_zje from tzb_kcpdsp where id=?", {line}), -3.0, 1e-9);
}

TEST_F(Stocktaking, PendingLineChangeMarksTheOperatorAndUpdatesTheTotals) {
  const QString n = draft(W1, {{"G1", 90}, {"G3", 50}});
  save(n, W1, true);
  Session().CurOperatorName = "bob";
  const qint64 line = qint64(Num("select id from tzb_kcpdsp where gl_djh=? and g_sn='G3'", {n}));
  TCountContext c{n, W1, kDocDay, true};
  const TCountStart st = CountDialogStart(CountMode::Pending, c, {}, line);
  EXPECT_TRUE(SaveCount(CountMode::Pending, c, st, line, 45));
  EXPECT_EQ(Text("select a_name||'|'||pd_sl||'|'||pd_zje from tzb_kcpdsp where id=?", {line}), "bob|45|-20");
  EXPECT_EQ(Text("select pd_sl||'|'||kc_sl from tzb_kcpd where gl_djh=?", {n}), "135|150");
}

// ---------------------------------------------------------------- import

class CountImport : public Stocktaking {
protected:
  QTemporaryDir tmp;
  TCountContext c{EntryDocNo(StocktakingDocSpec(), kDocDay), W1, kDocDay};
  CountImport() {
    db.addGoods("G4", "扳手", 1);
    db.openingStock("G4", W1, "2025-01-01", 5, 1);
  }
  TLineImportCount stage(const std::vector<QVariantList>& rows) {
    std::vector<QVariantList> all = {{"盘点数量", "商品编号"}};
    all.insert(all.end(), rows.begin(), rows.end());
    return StageImportLines(LineImportKind::Stocktaking, ReadImportSheet(WriteWorkbook(tmp.filePath("pd.xlsx"), all)),
                            CountImportTarget(c));
  }
  static QStringList notes() {
    QStringList out;
    TQuery q;
    OpenQuery(q, "select ghs_sn, g_sn, ts_note from tzb_tempspxf2 where a_name='admin' order by id");
    for (; !q.eof(); q.next()) out << q.text("ghs_sn") + ":" + q.text("g_sn") + ":" + q.text("ts_note");
    return out;
  }
};

TEST_F(CountImport, FiveRowsImportThreeAndNameTheLastFailingTest) {
  const TLineImportCount n = stage({{95, "G1"}, {"", "G4"}, {3, "G2"}, {"", "NOPE"}, {0, "G3"}});
  EXPECT_EQ(n.read, 5);
  EXPECT_EQ(n.failed, 2);
  EXPECT_EQ(notes(), (QStringList{"0:G1:可顺利导入", "2:G4:数量不能为空", "0:G2:可顺利导入", "2:NOPE:商品编号不正确",
                                  "0:G3:可顺利导入"}));
  EXPECT_EQ(ImportCountLines(c), c.number);
  EXPECT_EQ(Text("select group_concat(g_sn||':'||pd_sl||':'||kc_sl||':'||pd_zje, ' ') from (select * from tzb_kcpdsp "
                 "order by id)"),
            "G1:95:100:-10 G2:3:1:6 G3:0:50:-200");
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 0);
  EXPECT_EQ(ImportSummary(n.read, n.imported(), n.failed), "导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败2条");
}

TEST_F(CountImport, AStaleEntryTabNeverChangesAnApprovedCount) {
  c.number = draft(W1, {{"G1", 90}});
  const qint64 line = qint64(Num("select id from tzb_kcpdsp where gl_djh=?", {c.number}));
  // The first window's count dialog and its import opened on the draft; the operator's other
  // window saves and approves it.
  const TCountStart st = CountDialogStart(CountMode::Entry, c, {}, line);
  ASSERT_EQ(stage({{3, "G4"}}).failed, 0);
  ASSERT_TRUE(save(c.number).approved);
  const QString before = DatabaseSnapshot();
  {
    DialogScript s;
    EXPECT_FALSE(SaveCount(CountMode::Entry, c, st, line, 40));
  }
  DeleteDraftGoods(c.number, "G1");
  EXPECT_THROW(ImportStagedLines(LineImportKind::Stocktaking, CountImportTarget(c)), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(Text("select group_concat(g_sn||':'||pd_sl) from tzb_kcpdsp where gl_djh=?", {c.number}), "G1:90");
  expectClean();
}

TEST_F(CountImport, RepeatsWordsAndGoodsOnTheDocumentStayOut) {
  posting::InsertRow("tzb_kcpdsp", {{"gl_djh", c.number}, {"g_sn", "G3"}, {"pd_sl", 1}, {"kc_sl", 50}, {"a_name", "bob"}});
  ExecSql("update tzb_kcsp set kc_sl=10, kc_cbj=1.005 where g_sn='G2' and ck_sn=?", {W1});
  Session().TotalsDecimals = "2";
  const TLineImportCount n = stage({{7, "G2"}, {"abc", "G1"}, {8, "G2"}, {2, "G3"}, {-1, "G4"}});
  EXPECT_EQ(n.failed, 4);
  EXPECT_EQ(notes(), (QStringList{"0:G2:可顺利导入", "2:G1:数量必须为数字", "2:G2:商品不能重复盘点",
                                  "2:G3:商品已在盘点单中，不能重复盘点", "2:G4:数量不能为负数"}));
  // The number is another operator's: the import moves the operator's lines to a fresh one.
  const QString number = ImportCountLines(c);
  EXPECT_NE(number, c.number);
  EXPECT_EQ(Text("select g_sn||':'||pd_sl||':'||pd_zje from tzb_kcpdsp where gl_djh=?", {number}), "G2:7:-3.02");
}

}  // namespace

namespace {

// A count of the 10th saved pending; a later count of the 20th approved with G1 equal to the
// books (no ledger row for it). Approving the count of the 10th would set G1 back: refused,
// naming the later count, on the pending tab, by "审核全部" and inside the approval.
TEST_F(Stocktaking, ALaterApprovedCountOfTheGoodsBlocksTheApproval) {
  const QString early = draft(W1, {{"G1", 90}});
  save(early, W1, true);
  const QString later = draft(W1, {{"G1", 100}, {"G2", 0}}, "2025-01-20");
  EXPECT_TRUE(save(later, W1, false, "2025-01-20").approved);
  ASSERT_EQ(RowCount("tzb_goodslist", "gl_djh=? and g_sn='G1'", {later}), 0);
  const QString before = DatabaseSnapshot();
  {
    DialogScript s;
    EXPECT_EQ(ApproveStocktakingNumber(early), ApproveOutcome::Declined);
    EXPECT_TRUE(s.lastText().contains("单号为：【" + later + "】")) << s.lastText().toStdString();
  }
  {
    DialogScript s;
    EXPECT_TRUE(ApproveAllStocktakings({{early, kDocDay, W1}}).isEmpty());
  }
  EXPECT_THROW(PostStocktaking(early), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 100);
  expectClean();
}

// A count of the 10th finds 98 of 100 while 30 sold that day wait for their goods issue; the
// issue of the 11th takes them out. The count, approved after it, would set the stock to 98
// and lose the issue: refused, naming the goods issue.
TEST_F(Stocktaking, ALaterGoodsIssueOfTheCountedGoodsBlocksTheApproval) {
  Session().GoodsIssueEnabled = "1";
  Session().AllowZeroStockOut = "0";
  {
    // Sold, not yet issued.
    ApproveSaleToK1(db, "XS1", kDocDay, {{"G1", 30, 10, 1, 2, {}, 0}}, W1);
  }
  ASSERT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 100);
  const QString n = draft(W1, {{"G1", 98}});
  save(n, W1, true);
  const qint64 soldLine = qint64(Num("select id2 from tzb_lsxssp where gl_djh='XS1'"));
  ASSERT_EQ(AddStockMoveLine(GoodsIssueSide(), "CK1", soldLine, 30, "admin", "2025-01-11"), "");
  ASSERT_EQ(SaveStockMoveHeader(GoodsIssueSide(), {"CK1", W1, "K1", "100001", "2025-01-11", ""}, "admin"), "");
  ASSERT_EQ(ApproveStockMove(GoodsIssueSide(), "CK1", "admin"), "");
  ASSERT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 70);
  DialogScript s;
  EXPECT_EQ(ApproveStocktakingNumber(n), ApproveOutcome::Declined);
  EXPECT_TRUE(s.lastText().contains("单号为：【CK1】")) << s.lastText().toStdString();
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 70);
  expectClean();
}

}  // namespace

// Two count windows of one operator: a staged row's id that reaches the other window (its grid
// read before, a stale id) names nothing there: its count dialog starts empty and its save
// changes neither window's row.
TEST_F(Stocktaking, AStagedCountIsChangedOnlyByTheWindowThatStagedIt) {
  const QString first = NewWorkKey(), second = NewWorkKey();
  TCountContext c{EntryDocNo(StocktakingDocSpec(), kDocDay), W1, kDocDay};
  qint64 row = 0;
  {
    TWorkKeyScope key(first);
    const TCountStart s = CountDialogStart(CountMode::StagedAdd, c, "G1", 0);
    ASSERT_TRUE(SaveCount(CountMode::StagedAdd, c, s, 0, 7));
    row = qint64(Num("select max(id) from tzb_tempspxf2"));
  }
  {
    TWorkKeyScope key(second);
    const TCountStart s = CountDialogStart(CountMode::StagedModi, c, {}, row);
    EXPECT_EQ(s.goods, "");
    SaveCount(CountMode::StagedModi, c, s, row, 2);
  }
  EXPECT_DOUBLE_EQ(Num("select ts_sl from tzb_tempspxf2 where id=?", {row}), 7);
  TWorkKeyScope key(first);
  const TCountStart s = CountDialogStart(CountMode::StagedModi, c, {}, row);
  EXPECT_EQ(s.goods, "G1");
  EXPECT_DOUBLE_EQ(s.count, 7);
  EXPECT_TRUE(SaveCount(CountMode::StagedModi, c, s, row, 5));
  EXPECT_DOUBLE_EQ(Num("select ts_sl from tzb_tempspxf2 where id=?", {row}), 5);
}
