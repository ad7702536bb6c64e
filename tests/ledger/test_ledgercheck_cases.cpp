// Faults the book check sees on today's code, each reproduced as small as it goes: the test
// states the sound outcome (the check stays clean), so it fails until the fault is mended.
// They are disabled while the corrections are open; enable each with its correction.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/undoscope.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/splitpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/stockpost.h"
#include "ledger/tradefixture.h"
#include "ledger/transferpost.h"
#include "ledger/tzbsync.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class CheckedCases : public TradeTest {
protected:
  static QString problems(const LedgerCheckOptions& o = {}) { return CheckLedgers(o).join('\n'); }
};

// A till return carries the sale's number but no line link, so the back office returns the
// same line again: 6 returned of 3 sold (the till's limit per sale line).
TEST_F(CheckedCases, ATillReturnAndABackOfficeReturnShareTheSaleLine) {
  db_.openingStock("G1", "100001", "2025-01-01", 30, 2);
  DocHead s;
  s.no = "XS1";
  s.date = "2025-01-02";
  s.partner = "K1";
  s.due = s.paid = 30;
  ApproveSalesDoc(db_.saveSale(s, {{"G1", 3, 10, 1, 2}}), "admin");
  const qint64 link = QueryValue("select id2 from tzb_lsxssp where gl_djh='XS1'").toLongLong();
  DocLine till{"G1", 3, 10, 1, 2};
  till.source = "XS1";  // as the till writes it: the sale's number, no line link
  DocHead t;
  t.no = "XT1";
  t.date = "2025-01-03";
  t.partner = "K1";
  t.due = t.paid = -30;
  ApproveSalesReturn(db_.saveSalesReturn(t, {till}), "admin");
  DocLine office = till;
  office.link = link;
  t.no = "XT2";
  try {
    ApproveSalesReturn(db_.saveSalesReturn(t, {office}), "admin");
  } catch (const std::exception&) {
    // refused: the sound outcome
  }
  EXPECT_EQ(problems(), QString());
}

// A January transfer approved after a February loss leaves February's month rows at what
// they were: the approval writes the document's own month only.
TEST_F(CheckedCases, ABackDatedTransferReachesTheLaterMonthRows) {
  db_.openingStock("G1", "100001", "2025-01-01", 100, 2);
  EnsureMonthStockRows("2025-01");
  for (const char* w : {"100001", "100002"}) UpdateMonthStockRow(w, "2025-01");
  loss("BS1", "2025-02-10", 10);
  posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 10}, {"db_dj", 2}, {"db_zsl", 10},
                                  {"db_zje", 20}, {"a_name", "admin"}});
  ApproveStockTransfer(header("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", "100001"}, {"ck_in", "100002"},
                                            {"db_dbrq", "2025-01-15"}, {"db_status", 0}}),
                       "admin");
  EXPECT_EQ(problems(), QString());
}

// Under FIFO a loss consumes no layer: its 10 units stay open while the stock is gone.
TEST_F(CheckedCases, ALossConsumesItsFifoLayers) {
  Session().CostMethod = "1";
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-02";
  r.partner = "S1";
  r.due = r.paid = 40;
  ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 20, 2}}), "admin");
  loss("BS1", "2025-01-03", 10);
  LedgerCheckOptions o;
  o.fifo = true;
  EXPECT_EQ(problems(o), QString());
}

// An approved sale whose due is not a real figure: stored empty, posted as 0 for 13 of goods.
TEST_F(CheckedCases, ASaleWithAnEmptyDueIsRefused) {
  db_.openingStock("G1", "100001", "2025-01-01", 10, 2);
  DocHead s;
  s.no = "XS1";
  s.date = "2025-01-02";
  s.partner = "K1";
  s.due = std::nan("");
  s.paid = 0;
  try {
    ApproveSalesDoc(db_.saveSale(s, {{"G1", 1, 13, 1, 2}}), "admin");
  } catch (const std::exception&) {
    // refused: the sound outcome
  }
  EXPECT_EQ(problems(), QString());
}

// Once a leaving row is booked, cancelling the receipt before it leaves its cost behind: the
// transfer out of the second warehouse keeps the receipt's cost until a synchronisation that
// does not re-price transfers.
TEST_F(CheckedCases, ATransferLeavesAtTheCostOfTheStockItLeaves) {
  db_.openingStock("G1", "100002", "2025-01-01", 10, 2);
  DocHead r;
  r.no = "CJ1";
  r.warehouse = "100002";
  r.date = "2025-01-02";
  r.partner = "S1";
  r.due = r.paid = 80;
  ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 10, 8}}), "admin");
  posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 4}, {"db_dj", 5}, {"db_zsl", 4},
                                  {"db_zje", 20}, {"a_name", "admin"}});
  ApproveStockTransfer(header("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", "100002"}, {"ck_in", "100001"},
                                            {"db_dbrq", "2025-01-03"}, {"db_status", 0}}),
                       "admin");
  DialogScript answers;
  for (int i = 0; i < 4; ++i) answers.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostDocument("CJ1");
  ASSERT_EQ(Session().UnpostResult, "ok");
  EXPECT_EQ(problems(), QString());
}

// Goods brought into negative stock leave their place worth what the walk leaves (nothing at
// stock 0), not what the incoming row's amount adds: the month row follows the ledger when a
// bundle, a split or a count brings them in, and when a cancel takes a transfer back.
TEST_F(CheckedCases, MonthRowsFollowTheLedgerWhereGoodsComeIntoNegativeStock) {
  const auto into = [&](const char* wh) {  // G2 at 2 below nothing in the warehouse, worth -8
    db_.openingStock("G2", wh, "2025-01-01", 3, 4);
    db_.openingStock("G1", wh, "2025-01-01", 30, 2);
    EnsureMonthStockRows("2025-01");
    for (const char* w : {"100001", "100002"}) UpdateMonthStockRow(w, "2025-01");
    posting::InsertRow("tzb_bssp", {{"gl_djh", "BS9"}, {"g_sn", "G2"}, {"bs_sl", 5}, {"bs_dj", 4}, {"bs_zje", 20},
                                    {"a_name", "admin"}});
    ApproveLossOverflow("BS", header("tzb_bsd", {{"gl_djh", "BS9"}, {"ck_sn", wh}, {"bs_bsrq", "2025-01-02"}, {"bs_status", 0}}),
                        "admin");
  };
  const struct {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"a bundle",
       [&] {
         into("100001");
         posting::InsertRow("tzb_kbsp", {{"gl_djh", "KB1"}, {"g_sn", "G1"}, {"kb_sl", 10}, {"kb_dj", 2}, {"kb_zje", 20},
                                         {"ck_sn", "100001"}, {"a_name", "admin"}});
         ApproveSplitBundle("KB", header("tzb_kbd", {{"gl_djh", "KB1"}, {"ck_sn", "100001"}, {"kb_kbrq", "2025-01-03"},
                                                     {"g_sn", "G2"}, {"kb_cbj", 10}, {"kb_sl", 2}, {"kb_status", 0}}),
                            "admin");
       }},
      {"a split",
       [&] {
         into("100001");
         posting::InsertRow("tzb_cfsp", {{"gl_djh", "CF1"}, {"g_sn", "G2"}, {"cf_sl", 2}, {"cf_dj", 10}, {"cf_zje", 20},
                                         {"ck_sn", "100001"}, {"a_name", "admin"}});
         ApproveSplitBundle("CF", header("tzb_cfd", {{"gl_djh", "CF1"}, {"ck_sn", "100001"}, {"cf_cfrq", "2025-01-03"},
                                                     {"g_sn", "G1"}, {"cf_cbj", 2}, {"cf_sl", 10}, {"cf_status", 0}}),
                            "admin");
       }},
      {"a count",
       [&] {
         into("100001");
         posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "G2"}, {"pd_sl", 0}, {"pd_dj", 9}, {"kc_sl", -2},
                                           {"kc_zsl", -2}, {"pd_zje", 0}, {"a_name", "admin"}});
         ApproveStocktaking(header("tzb_kcpd", {{"gl_djh", "PD1"}, {"ck_sn", "100001"}, {"pd_rq", "2025-01-03"},
                                                {"pd_status", 0}}),
                            "admin");
       }},
      {"a transfer's cancel",
       [&] {
         into("100002");
         db_.openingStock("G2", "100001", "2025-01-01", 10, 1);
         posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G2"}, {"db_sl", 2}, {"db_dj", 1}, {"db_zsl", 2},
                                         {"db_zje", 2}, {"a_name", "admin"}});
         ApproveStockTransfer(header("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", "100001"}, {"ck_in", "100002"},
                                                   {"db_dbrq", "2025-01-03"}, {"db_status", 0}}),
                              "admin");
         ASSERT_EQ(problems(), QString());
         DialogScript answers;
         for (int i = 0; i < 4; ++i) answers.answer(MsgResult::Yes);
         Session().UnpostResult.clear();
         UnpostDocument("DB1");
         ASSERT_EQ(Session().UnpostResult, "ok");
       }},
  };
  db_.addGoods("G2", "G2", 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUndo undo;
    c.run();
    EXPECT_EQ(problems(), QString());
  }
}

// The cost synchronisation prices each leaving row at the average just before it in the walk. A
// loss out of a place without stock, followed the same day by a receipt, was priced at the
// receipt's average (the cost "up to the date"): 4.21 where the place opened at 6.
TEST_F(CheckedCases, TheSynchronisationPricesALeavingRowAtItsOwnPlaceInTheWalk) {
  db_.openingStock("G1", "100002", "2025-01-01", 60, 6);
  posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", 11}, {"bs_dj", 6}, {"bs_zje", 66},
                                  {"a_name", "admin"}});
  ApproveLossOverflow("BS", header("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", "100001"}, {"bs_bsrq", "2025-01-03"},
                                               {"bs_status", 0}}),
                      "admin");
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-03";
  r.partner = "S1";
  r.due = r.paid = 30.72;
  ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 12, 2.56}}), "admin");
  ASSERT_EQ(problems(), QString());
  RunCostSync({{"G1", "100001"}}, true, "2025-01-01");
  EXPECT_NEAR(Num("select gl_zje from tzb_goodslist where gl_djh='BS1'"), -11 * Num("select gl_pjjj from tzb_goodslist where gl_djh='BS1'"), 0.006);
  EXPECT_EQ(problems(), QString());
}

}  // namespace

// A return approved, cancelled back to pending, then its sale cancelled: approving the return
// again returns what is no longer sold ("returned 2 of 0 sold"). The approval must refuse it.
// Found by the trade driver (QW_RANDOM_SHIFT=27, seed 9328, step 22; also seeds 9221, 9329).
TEST_F(CheckedCases, AReturnIsNotApprovedAgainOnceItsSaleIsCancelled) {
  db_.openingStock("G1", "100001", "2025-01-01", 30, 2);
  DocHead s;
  s.no = "XS1";
  s.date = "2025-01-02";
  s.partner = "K1";
  s.due = s.paid = 40;
  ApproveSalesDoc(db_.saveSale(s, {{"G1", 4, 10, 1, 2}}), "admin");
  DocLine back{"G1", 2, 10, 1, 2};
  back.source = "XS1";
  back.link = QueryValue("select id2 from tzb_lsxssp where gl_djh='XS1'").toLongLong();
  DocHead t;
  t.no = "XT1";
  t.date = "2025-01-03";
  t.partner = "K1";
  t.due = t.paid = -20;
  const qint64 ret = db_.saveSalesReturn(t, {back});
  ApproveSalesReturn(ret, "admin");
  DialogScript d;
  for (int i = 0; i < 8; ++i) d.answer(MsgResult::Yes);
  UnpostDocument("XT1");
  UnpostDocument("XS1");
  ASSERT_EQ(QueryValue("select ls_status from tzb_lsxsd where gl_djh='XS1'").toInt(), 0);
  try {
    ApproveSalesReturn(ret, "admin");
  } catch (const std::exception&) {
    // refused: the sound outcome
  }
  EXPECT_EQ(problems(), QString());
}

// Under FIFO a sale beyond its layers leaves the shortfall unmatched and a later receipt opens a
// full layer: the open layers are the book stock plus that shortfall, and a layer or a match
// written off by one is seen, with the stock negative or not.
TEST_F(CheckedCases, UnderFifoTheOpenLayersAreTheBookStockAndWhatNoLayerCovered) {
  Session().CostMethod = "1";
  LedgerCheckOptions o;
  o.fifo = true;
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-02";
  r.partner = "S1";
  r.due = r.paid = 20;
  ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 10, 2}}), "admin");
  DocHead s;
  s.no = "XS1";
  s.date = "2025-01-03";
  s.partner = "K1";
  s.due = s.paid = 250;
  ApproveSalesDoc(db_.saveSale(s, {{"G1", 25, 10, 1, 2}}), "admin");
  const char* faults[][2] = {
      {"update tzb_rklist set gl_sysl=gl_sysl+1 where gl_djh='CJ1'", "update tzb_rklist set gl_sysl=gl_sysl-1 where gl_djh='CJ1'"},
      {"update tzb_cklist set gl_sl=gl_sl-1 where gl_djh='XS1'", "update tzb_cklist set gl_sl=gl_sl+1 where gl_djh='XS1'"},
  };
  const auto expectEachFaultSeen = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(problems(o), QString());
    for (const auto& f : faults) {
      ExecSql(QString::fromLatin1(f[0]));
      EXPECT_TRUE(problems(o).contains("goods G1: open FIFO layers")) << f[0];
      ExecSql(QString::fromLatin1(f[1]));
    }
  };
  expectEachFaultSeen("stock -15, nothing open");
  r.no = "CJ2";
  r.date = "2025-01-04";
  r.due = r.paid = 40;
  ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 20, 2}}), "admin");
  EXPECT_DOUBLE_EQ(QueryValue("select sum(gl_sysl) from tzb_rklist where g_sn='G1'").toDouble(), 20);
  expectEachFaultSeen("stock 5, a full layer of 20 open");
}
