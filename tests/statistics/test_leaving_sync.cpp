// Goods that leave at cost before a back-dated receipt moved the running cost: the leaving row
// keeps its booked value and leaves the source's average alone, and the outbound cost
// synchronisation re-prices every kind that takes goods out at cost (transfers, losses, splits,
// bundles, count shortages) with what depends on the value: a transfer's receiving rows, a
// bundle's goods, the value rows, and with the box the lines and headers. Stock value is
// conserved afterwards.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/fifo.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/splitpost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "ledger/tzbsync.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kSrc = QStringLiteral("100001");
const QString kDst = QStringLiteral("100002");

class LeavingSync : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    Session().TransferPriceBasis = "0";
    db.addSupplier("S1", "乙工厂");
    db.addGoods("G1", "甲", 2);
    db.addGoods("PART", "零件", 3);
    EnsureMonthStockRows("2025-01");
    db.openingStock("G1", kSrc, "2025-01-01", 100, 2);
    ExecSql("update tzb_goods set g_kc=100 where g_sn='G1'");
    UpdateMonthStockRow(kSrc, "2025-01");
  }
  // 100 at 4 dated the 5th, entered after a document of the 10th: the running cost from the 5th on is 3.
  void backDatedReceipt() {
    DocHead h;
    h.no = "CJ1";
    h.date = "2025-01-05";
    h.partner = "S1";
    h.due = h.paid = 400;
    ApprovePurchaseReceipt(db.saveReceipt(h, {{"G1", 100, 4}}), "admin");
  }
  static double stockValue() {
    return Num("select coalesce(sum(l.gl_kczje),0) from tzb_goodslist l where l.id in (select (select x.id from "
               "tzb_goodslist x where x.g_sn=p.g_sn and x.ck_sn=p.ck_sn order by x.gl_kdrq desc, x.id desc limit 1) "
               "from (select distinct g_sn, ck_sn from tzb_goodslist where g_sn<>'00000000') p)");
  }
  static double last(const QString& goods, const QString& wh, const char* col) {
    return Num(QStringLiteral("select %1 from tzb_goodslist where g_sn=? and ck_sn=? order by gl_kdrq desc, id desc limit 1")
                   .arg(QLatin1String(col)),
               {goods, wh});
  }
};

struct Kind {
  const char* name;
  std::function<void()> approve;
  double valueOut;        // what leaves the books altogether (loss, shortage), after the sync
  const char* valueRow;   // the document's value row after the sync ("" when it has none)
  const char* shown;      // its line or header after the sync with the box
  // Under FIFO the open layers' value after the sync: the rows leave at the running cost all
  // the same (the walk takes them out at it), while the matches keep the layers they took.
  double fifoLayers;
};

const Kind kKinds[] = {
      {"DB",
       [] {
         posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 10}, {"db_dj", 2}, {"db_zsl", 10},
                                         {"db_zje", 20}, {"a_name", "admin"}});
         ApproveStockTransfer(posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", kSrc}, {"ck_in", kDst},
                                                               {"db_dbrq", "2025-01-10"}, {"db_status", 0},
                                                               {"u_sn", "100001"}, {"a_name", "admin"}}),
                              "admin");
       },
       0, "", "select db_dj||'/'||db_zje from tzb_dbsp where gl_djh='DB1'", 600},
      {"BS",
       [] {
         posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", 10}, {"bs_dj", 2}, {"bs_zje", 20},
                                         {"a_name", "admin"}});
         ApproveLossOverflow("BS", posting::InsertRow("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", kSrc},
                                                                  {"bs_bsrq", "2025-01-10"}, {"bs_status", 0},
                                                                  {"u_sn", "100001"}, {"a_name", "admin"}}),
                             "admin");
       },
       30, "-30", "select bs_dj||'/'||bs_zje from tzb_bssp where gl_djh='BS1'", 580},
      // The products arrive at their typed 30: once the goods leave at 30, no difference is left.
      {"CF",
       [] {
         posting::InsertRow("tzb_cfsp", {{"gl_djh", "CF1"}, {"g_sn", "PART"}, {"cf_sl", 10}, {"cf_dj", 3}, {"cf_zje", 30},
                                         {"ck_sn", kSrc}, {"a_name", "admin"}});
         ApproveSplitBundle("CF", posting::InsertRow("tzb_cfd", {{"gl_djh", "CF1"}, {"ck_sn", kSrc}, {"cf_cfrq", "2025-01-10"},
                                                                 {"g_sn", "G1"}, {"cf_cbj", 2}, {"cf_sl", 10},
                                                                 {"cf_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                            "admin");
       },
       0, "", "select cf_cbj from tzb_cfd where gl_djh='CF1'", 610},
      {"KB",
       [] {
         posting::InsertRow("tzb_kbsp", {{"gl_djh", "KB1"}, {"g_sn", "G1"}, {"kb_sl", 10}, {"kb_dj", 2}, {"kb_zje", 20},
                                         {"ck_sn", kSrc}, {"a_name", "admin"}});
         ApproveSplitBundle("KB", posting::InsertRow("tzb_kbd", {{"gl_djh", "KB1"}, {"ck_sn", kSrc}, {"kb_kbrq", "2025-01-10"},
                                                                 {"g_sn", "PART"}, {"kb_cbj", 20}, {"kb_sl", 1},
                                                                 {"kb_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                            "admin");
       },
       0, "", "select l.kb_dj||'/'||l.kb_zje||'/'||h.kb_cbj from tzb_kbsp l join tzb_kbd h on h.gl_djh=l.gl_djh", 610},
      {"PD",
       [] {
         posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "G1"}, {"pd_sl", 90}, {"pd_dj", 2}, {"kc_sl", 100},
                                           {"kc_zsl", 100}, {"pd_zje", -20}, {"a_name", "admin"}});
         ApproveStocktaking(posting::InsertRow("tzb_kcpd", {{"gl_djh", "PD1"}, {"ck_sn", kSrc}, {"pd_rq", "2025-01-10"},
                                                            {"pd_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                            "admin");
       },
       30, "-30", "select pd_dj||'/'||pd_zje from tzb_kcpdsp where gl_djh='PD1'", 580},
};

// Each kind, with FIFO layers off and on.
class LeavingSyncKind : public LeavingSync, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
  // The costing method is chosen before the opening stock is entered, so that under FIFO it
  // opens its layer.
  void SetUp() override {
    Session().CostMethod = std::get<1>(GetParam()) ? "1" : "0";
    LeavingSync::SetUp();
  }
};

}  // namespace

TEST_P(LeavingSyncKind, BackDatedReceiptThenSyncReValuesTheLeavingKind) {
  const Kind& k = kKinds[std::get<0>(GetParam())];
  const bool fifo = std::get<1>(GetParam());
  Session().CostMethod = fifo ? "1" : "0";
  {
    k.approve();
    backDatedReceipt();
    // The stale leaving row does not bend the source's average: it stays at the receipt's 3.
    EXPECT_DOUBLE_EQ(last("G1", kSrc, "gl_pjjj"), 3);

    RunCostSync(CostSyncPairs("2025-01-01", "-1"), true, "2025-01-01");
    const double leaving = Num("select gl_zje from tzb_goodslist where g_sn='G1' and ck_sn=? and gl_sl<0 and gl_djh<>''",
                               {kSrc});
    const QString valueRow = Text(QStringLiteral("select fy_je from tzb_yyfy where gl_djh='%1'").arg(QLatin1String(k.name) + "1"));
    const QString shown = Text(QString::fromLatin1(k.shown));
    EXPECT_DOUBLE_EQ(last("G1", kSrc, "gl_kczje"), 190 * 3);
    EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn=?", {kSrc}), 3);
    // Under FIFO too the leaving rows book the running cost, with their lines and value rows:
    // what they take out is what the stock loses. The layers keep what their matches took.
    if (fifo) EXPECT_NEAR(Num("select coalesce(sum(gl_sysl*gl_dj),0) from tzb_rklist"), k.fifoLayers, 1e-9);
    EXPECT_DOUBLE_EQ(leaving, -30);
    // Value is conserved: the opening 200 and the receipt's 400, less what left the books.
    EXPECT_NEAR(stockValue(), 600 - k.valueOut, 1e-9);
    if (*k.valueRow)
      EXPECT_DOUBLE_EQ(valueRow.toDouble(), QString::fromLatin1(k.valueRow).toDouble());
    else
      EXPECT_TRUE(valueRow.isEmpty()) << valueRow.toStdString();
    if (QLatin1String(k.name) == QLatin1String("DB")) {
      EXPECT_DOUBLE_EQ(last("G1", kDst, "gl_kczje"), 30);
      EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn=?", {kDst}), 3);
      EXPECT_EQ(shown, "3/30");
    } else if (QLatin1String(k.name) == QLatin1String("KB")) {
      EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='KB1' and g_sn='PART'"), 30);
      EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='PART' and ck_sn=?", {kSrc}), 30);
      EXPECT_EQ(shown, "3/30/30");
    } else if (QLatin1String(k.name) == QLatin1String("CF")) {
      EXPECT_EQ(shown, "3");
    } else {
      EXPECT_EQ(shown, QLatin1String(k.name) == QLatin1String("PD") ? "3/-30" : "3/30");
    }
    // The month row follows the ledger the synchronisation rewrote.
    EXPECT_NEAR(Num("select sum(js_zje) from tzb_kcjs where js_rq='2025-01'"), 600 - k.valueOut, 1e-9);
    LedgerCheckOptions o;
    o.fifo = fifo;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LeavingSyncKind, ::testing::Combine(::testing::Range(0, 5), ::testing::Bool()));

// The synchronisation also rewrites what a loan return booked: its line is worth the quantity
// that came back, not the quantity lent.
TEST_F(LeavingSync, LoanReturnLineIsWorthWhatCameBack) {
  posting::InsertRow("tzb_khjhsp", {{"gl_djh", "JH1"}, {"g_sn", "G1"}, {"jh_sl", 10}, {"jh_hhsl", 4}, {"jh_dj", 2},
                                    {"jh_zje", 20}, {"a_name", "admin"}});
  for (const auto& [code, qty] : {std::pair{"jh", 10.0}, std::pair{"hh", -4.0}})
    posting::InsertRow("tzb_goodslist", {{"gl_flag", code}, {"gl_djh", "JH1"}, {"gl_kdrq", "2025-01-10"}, {"g_sn", "G1"},
                                         {"ck_sn", kSrc}, {"gl_sl", qty}, {"gl_dj", 2}, {"gl_zje", 2 * qty},
                                         {"gl_je", 2 * qty}});
  backDatedReceipt();
  RunCostSync(CostSyncPairs("2025-01-01", "-1"), true, "2025-01-01");
  EXPECT_DOUBLE_EQ(Num("select jh_dj from tzb_khjhsp where gl_djh='JH1'"), 3);
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_khjhsp where gl_djh='JH1'"), 12);
}

// Under FIFO a sale costs the layers it took: the synchronisation after a back-dated receipt
// leaves it at the opening layer's 2 (the running average before it would say 3). A loss that
// took the next layer still leaves at the running 3: the walk takes 30 out of the stock, and a
// loss booking 20 would leave 10 of value with nothing behind it.
TEST_F(LeavingSync, UnderFifoASaleKeepsTheCostOfTheLayersItTookAndALossTheRunningCost) {
  Session().CostMethod = "1";
  for (const QVariantList& id : [] {  // the fixture's entry, made before FIFO was on
         TQuery q;
         OpenQuery(q, "select id from tzb_goodslist where gl_flag='qc'");
         return q.rows();
       }())
    SyncOpeningLayer(id.value(0).toLongLong());
  db.addCustomer("K1", "甲公司");
  DocHead h;
  h.no = "XS1";
  h.date = "2025-01-10";
  h.partner = "K1";
  h.due = h.paid = 100;
  ApproveSalesDoc(db.saveSale(h, {{"G1", 10, 10, 1, 2}}), "admin");
  kKinds[1].approve();  // the loss of 10 takes the next 10 of the opening layer
  backDatedReceipt();
  RunCostSync(CostSyncPairs("2025-01-01", "-1"), true, "2025-01-01");
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_goodslist where gl_djh='XS1'"), 20);
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh='XS1'"), 20);
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='BS1'"), -30);
  EXPECT_DOUBLE_EQ(Num("select fy_je from tzb_yyfy where gl_djh='BS1'"), -30);
  LedgerCheckOptions o;
  o.fifo = true;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  Session().CostMethod = "0";
}

// Under FIFO a cancel re-prices too: a transfer takes no layer and leaves at the running cost,
// which the back-dated receipt's synchronisation made 3 and its cancel makes 2 again, with the
// receiving side, and so does the loss.
TEST_F(LeavingSync, UnderFifoACancelLeavesTheLaterLeavingRowsAsTheSynchronisationPricesThem) {
  Session().CostMethod = "1";
  for (const QVariantList& id : [] {  // the fixture's entry, made before FIFO was on
         TQuery q;
         OpenQuery(q, "select id from tzb_goodslist where gl_flag='qc'");
         return q.rows();
       }())
    SyncOpeningLayer(id.value(0).toLongLong());
  kKinds[0].approve();  // the transfer of 10
  kKinds[1].approve();  // the loss of 10
  backDatedReceipt();
  RunCostSync(CostSyncPairs("2025-01-01", "-1"), true, "2025-01-01");
  ASSERT_DOUBLE_EQ(last("G1", kDst, "gl_kczje"), 30);
  DialogScript confirm;
  confirm.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostPurchaseReceipt("CJ1");
  ASSERT_EQ(Num("select count(*) from tzb_goodslist where gl_djh='CJ1'"), 0);
  for (const auto& [sql, want] : {std::pair{"select gl_zje from tzb_goodslist where gl_djh='DB1' and gl_sl<0", -20.0},
                                  std::pair{"select gl_zje from tzb_goodslist where gl_djh='DB1' and gl_sl>0", 20.0},
                                  std::pair{"select db_zje from tzb_dbsp where gl_djh='DB1'", 20.0},
                                  std::pair{"select gl_zje from tzb_goodslist where gl_djh='BS1'", -20.0},
                                  std::pair{"select fy_je from tzb_yyfy where gl_djh='BS1'", -20.0}})
    EXPECT_DOUBLE_EQ(Num(sql), want) << sql;
  EXPECT_DOUBLE_EQ(last("G1", kDst, "gl_kczje"), 20);
  EXPECT_DOUBLE_EQ(last("G1", kSrc, "gl_kczje"), 80 * 2);
  LedgerCheckOptions o;
  o.fifo = true;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  Session().CostMethod = "0";
}
