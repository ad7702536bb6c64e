// The outbound cost synchronisation and the difference check over posted documents: a sale
// entered before a back-dated purchase receipt takes the running average before it, rows
// already right stay as they are, a failure in the middle of a run leaves the books as they
// were, and the ledger walk is clean afterwards.
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "sales/xsdjcxlogic.h"
#include "ledger/tzbsync.h"
#include "statistics/ywyxstjlogic.h"

#include <gtest/gtest.h>

namespace {

DocHead syncHead(const QString& no, const QString& date, const QString& partner, double amount) {
  DocHead h;
  h.no = no;
  h.date = date;
  h.partner = partner;
  h.due = amount;
  h.paid = amount;
  return h;
}

struct LedgerRow {
  double cbj, zcb, lr, dj, zje, je, pjjj, kc, kczje;
};

LedgerRow ledgerRowOf(const QString& doc, const QString& goods = QStringLiteral("G1")) {
  TQuery q;
  OpenQuery(q, "select * from tzb_goodslist where gl_djh=? and g_sn=?", {doc, goods});
  return {q.num("gl_cbj"), q.num("gl_zcb"), q.num("gl_lr"),  q.num("gl_dj"),  q.num("gl_zje"),
          q.num("gl_je"),  q.num("gl_pjjj"), q.num("gl_kc"), q.num("gl_kczje")};
}

QString rowText(const QString& doc) {
  TQuery q;
  OpenQuery(q, "select * from tzb_goodslist where gl_djh=? order by id", {doc});
  QString out;
  for (const QVariantList& r : q.rows())
    for (const QVariant& v : r) out += v.toString() + QLatin1Char('|');
  return out;
}

// Two snapshots line by line, naming the rows that differ.
void expectSameRows(const QString& now, const QString& before) {
  const QStringList a = now.split('\n'), b = before.split('\n');
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i)
    EXPECT_EQ(a[i].toStdString(), b[i].toStdString());
}

// Opening stock 10 at 5 on the 1st; a sale of 4 at 10 on the 20th saved with the cost of the
// day (5); then a purchase receipt of 10 at 8 dated the 10th: the average from the 10th on is
// 6.5, but the sale still carries 5. A second sale on the 25th was entered after the receipt
// and carries 6.5 already.
class CostSync : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    db.addWarehouse("100001", "主仓库");
    db.addWarehouse("100002", "配料仓库");
    db.addCustomer("K1", "顾客甲");
    db.addSupplier("S1", "供货商甲");
    db.addGoods("G1", "螺丝", 5);
    db.addGoods("G2", "垫片", 2);
    db.openingStock("G1", "100001", "2025-01-01", 10, 5);
    db.openingStock("G2", "100001", "2025-01-01", 10, 2);
    DocLine sale{"G1", 4, 10};
    sale.cost = 5;
    ApproveSalesDoc(db.saveSale(syncHead("XS2501200001", "2025-01-20", "K1", 40), {sale}), "admin");
    ApprovePurchaseReceipt(db.saveReceipt(syncHead("CJ2501100001", "2025-01-10", "S1", 80), {{"G1", 10, 8}}), "admin");
    DocLine later{"G1", 2, 10};
    later.cost = 6.5;
    ApproveSalesDoc(db.saveSale(syncHead("XS2501250001", "2025-01-25", "K1", 20), {later}), "admin");
    ASSERT_EQ(RowCount("tzb_goodslist", "gl_djh like 'XS%'"), 2);
  }
  void TearDown() override { posting::SetCheckpointHook({}); }
};

TEST_F(CostSync, SaleBeforeBackDatedReceiptTakesTheRunningAverageBeforeIt) {
  ASSERT_DOUBLE_EQ(ledgerRowOf("XS2501200001").cbj, 5);
  const QString laterBefore = rowText("XS2501250001");
  const QList<TCostSyncPair> pairs = CostSyncPairs("2025-01-01", "-1");
  ASSERT_EQ(pairs, (QList<TCostSyncPair>{{"G1", "100001"}}));  // G2 has only its opening row
  EXPECT_EQ(RunCostSync(pairs, false, "2025-01-01"), 1);

  const LedgerRow s = ledgerRowOf("XS2501200001");
  EXPECT_DOUBLE_EQ(s.cbj, 6.5);
  EXPECT_DOUBLE_EQ(s.zcb, 26);
  EXPECT_DOUBLE_EQ(s.lr, 40 - 26);  // amount without tax less cost
  EXPECT_EQ(rowText("XS2501250001"), laterBefore);  // already right: untouched
  // Without the box the sales line keeps its cost.
  EXPECT_DOUBLE_EQ(Num("select ls_cbj from tzb_lsxssp where gl_djh='XS2501200001'"), 5);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(CostSync, WithTheBoxTheSalesLineAndItsHeaderProfitFollow) {
  RunCostSync(CostSyncPairs("2025-01-01", "100001"), true, "2025-01-01");
  EXPECT_DOUBLE_EQ(Num("select ls_cbj from tzb_lsxssp where gl_djh='XS2501200001'"), 6.5);
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh='XS2501200001'"), 26);
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh='XS2501200001'"), 14);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

// Every report of profit agrees with the ledger after a synchronisation, with or without the
// box: the document lists read the headers' profit, the statistics the ledger rows.
TEST_F(CostSync, HeaderProfitOfSalesAndReturnsFollowsTheRewrittenRows) {
  // A return on the 22nd, entered with the old cost 5 where the running average is 6.5.
  DocLine back{"G1", 1, 10};
  back.cost = 5;
  DocHead r = syncHead("XT2501220001", "2025-01-22", "K1", -10);
  ApproveSalesReturn(db.saveSalesReturn(r, {back}), "admin");
  // The fixture enters the main warehouse a second time; the document list joins its warehouse
  // plainly, so one row of it is enough here.
  ExecSql("delete from tzb_ckxx where ck_sn='100001' and id>(select min(id) from tzb_ckxx where ck_sn='100001')");
  for (bool rewriteLines : {false, true}) {
    SCOPED_TRACE(rewriteLines ? "with the box" : "without the box");
    ExecSql("update tzb_goodslist set gl_cbj=5, gl_zcb=gl_sl*5, gl_lr=gl_je-gl_sl*5 "
            "where gl_djh in ('XS2501200001','XT2501220001')");
    ExecSql("update tzb_lsxsd set ls_lr=20 where gl_djh='XS2501200001'");
    ExecSql("update tzb_xsthd set th_lr=-5 where gl_djh='XT2501220001'");
    ASSERT_EQ(RunCostSync(CostSyncPairs("2025-01-01", "-1"), rewriteLines, "2025-01-01"), 2);
    for (const auto& [no, header] : {std::pair{"XS2501200001", "select ls_lr from tzb_lsxsd where gl_djh=?"},
                                     std::pair{"XT2501220001", "select th_lr from tzb_xsthd where gl_djh=?"}}) {
      SCOPED_TRACE(no);
      const double ledger = Num("select sum(gl_lr) from tzb_goodslist where gl_djh=?", {QString(no)});
      EXPECT_DOUBLE_EQ(Num(header, {QString(no)}), ledger);
    }
    EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh='XS2501200001'"), 14);  // 40 − 4 × 6.5
    EXPECT_DOUBLE_EQ(Num("select th_lr from tzb_xsthd where gl_djh='XT2501220001'"), -3.5);  // −(10 − 6.5)

    // The reports over January: the document lists against the ledger's sales and returns.
    const double ledger = Num("select sum(gl_lr) from tzb_goodslist where gl_flag in ('xs','xt')");
    TSalesQueryFilter f;
    f.from = QDate(2025, 1, 1);
    f.to = QDate(2025, 1, 31);
    const TQueryStatement st = SalesDocListSql(f);
    TQuery list;
    OpenQuery(list, st.sql, st.params);
    double listed = 0;
    for (; !list.eof(); list.next()) listed += list.num("ls_lr");
    EXPECT_NEAR(listed, ledger, 1e-9);
    TYwyxsFilter y;
    y.from = f.from;
    y.to = f.to;
    TQuery docs;
    RunYwyxsDocs(docs, y);
    double byDocs = 0;
    for (docs.first(); !docs.eof(); docs.next()) byDocs += docs.num("lr");
    EXPECT_NEAR(byDocs, ledger, 1e-9);
    EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
  }
}

TEST_F(CostSync, StartAfterEveryMovementOrAnotherWarehouseChangesNothing) {
  const QString before = DatabaseSnapshot();
  EXPECT_TRUE(CostSyncPairs("2025-02-01", "-1").isEmpty());
  EXPECT_TRUE(CostSyncPairs("2025-01-01", "100002").isEmpty());
  EXPECT_EQ(RunCostSync(CostSyncPairs("2025-02-01", "-1"), true, "2025-02-01"), 0);
  // From the 21st only the later sale takes part, and it is right already.
  EXPECT_EQ(RunCostSync(CostSyncPairs("2025-01-21", "-1"), true, "2025-01-21"), 0);
  EXPECT_DOUBLE_EQ(ledgerRowOf("XS2501200001").cbj, 5);
  expectSameRows(DatabaseSnapshot(), before);
}

TEST_F(CostSync, PointsRedemptionChangesInTheLedgerOnly) {
  // A redemption row carried over from older data, priced at the old cost.
  const qint64 id = posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("dh")},
                                                         {"gl_djh", QStringLiteral("DH2501220001")},
                                                         {"gl_kdrq", QStringLiteral("2025-01-22")},
                                                         {"g_sn", QStringLiteral("G1")},
                                                         {"ck_sn", QStringLiteral("100001")},
                                                         {"gl_sl", 1},
                                                         {"gl_dj", 5},
                                                         {"gl_je", 5},
                                                         {"gl_zje", 5}});
  posting::ChangeStock("G1", "100001", -1, -1, 0, 0);
  ExecSql("update tzb_goods set g_kc=g_kc-1 where g_sn='G1'");
  RecalcMovingCost(QString::number(id), "0");
  const QString others = DatabaseSnapshot();
  RunCostSync(CostSyncPairs("2025-01-21", "-1"), true, "2025-01-21");
  const LedgerRow r = ledgerRowOf("DH2501220001");
  EXPECT_DOUBLE_EQ(r.dj, 6.5);
  EXPECT_DOUBLE_EQ(r.zje, 6.5);
  EXPECT_DOUBLE_EQ(r.je, 6.5);
  // Nothing outside the ledger, the stock's cost and the month rows moved; the month row now
  // holds what the ledger holds at the month's end.
  auto outside = [](const QString& snap) {
    QString out;
    for (const QString& block : snap.split("\ntzb_"))
      if (!block.startsWith("goodslist") && !block.startsWith("kcsp") && !block.startsWith("kcjs") &&
          !block.startsWith("tzb_goodslist"))
        out += block;
    return out;
  };
  expectSameRows(outside(DatabaseSnapshot()), outside(others));
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"),
                   Num("select gl_kc from tzb_goodslist where g_sn='G1' order by gl_kdrq desc, id desc limit 1") +
                       Num("select gl_kc from tzb_goodslist where g_sn='G2' order by gl_kdrq desc, id desc limit 1"));
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(CostSync, AFailureInTheMiddleOfARunLeavesTheBooksAsTheyWere) {
  // A second goods item with a stale cost, so that the run has two pairs to rewrite.
  DocLine sale{"G2", 2, 4};
  sale.cost = 2;
  ApproveSalesDoc(db.saveSale(syncHead("XS2501210001", "2025-01-21", "K1", 8), {sale}), "admin");
  ApprovePurchaseReceipt(db.saveReceipt(syncHead("CJ2501110001", "2025-01-11", "S1", 40), {{"G2", 10, 4}}), "admin");
  const QList<TCostSyncPair> pairs = CostSyncPairs("2025-01-01", "-1");
  ASSERT_EQ(pairs.size(), 2);
  const QString before = DatabaseSnapshot();
  int seen = 0;
  posting::SetCheckpointHook([&](const char* step) {
    if (QByteArray(step) == "costsync.pair" && ++seen == 2) throw AppError(QStringLiteral("中途失败"));
  });
  EXPECT_THROW(RunCostSync(pairs, true, "2025-01-01"), AppError);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(DatabaseSnapshot(), before);
  posting::SetCheckpointHook({});
  EXPECT_EQ(RunCostSync(pairs, true, "2025-01-01"), 2);
  EXPECT_DOUBLE_EQ(ledgerRowOf("XS2501210001", "G2").cbj, 3);  // (20 + 40) / 20
}

TEST(DifferenceCheck, TakesRowsBeyondOneInEveryWarehouseAndNeverThePseudoGoods) {
  const QList<TDifferenceRow> rows = {
      {"A", 6}, {kPseudoGoodsSn, 50}, {"B", 1}, {"C", -1}, {"D", -1.5}, {"E", 0.3}, {"F", 1.0000000001},
  };
  EXPECT_EQ(DifferencePairs(rows, {"W1", "W2"}),
            (QList<TCostSyncPair>{{"A", "W1"}, {"D", "W1"}, {"A", "W2"}, {"D", "W2"}}));
  EXPECT_TRUE(DifferencePairs(rows, {}).isEmpty());
}

}  // namespace
