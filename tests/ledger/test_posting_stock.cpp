// Document kinds, the moving-average walk, cost lookups, the stock check and month rows.
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/schema.h"
#include "ledger/stockpost.h"

#include <gtest/gtest.h>

namespace {

// A stock-ledger row written directly, as any posting writes it before the walk.
qint64 ledgerRow(const QString& code, const QString& date, double qty, double amount, double price,
                 const QString& goods = QStringLiteral("G1"), const QString& doc = QStringLiteral("D"),
                 const QString& wh = QStringLiteral("100001")) {
  return posting::InsertRow("tzb_goodslist", {{"gl_flag", code},
                                              {"gl_djh", doc},
                                              {"gl_kdrq", date},
                                              {"g_sn", goods},
                                              {"ck_sn", wh},
                                              {"gl_sl", qty},
                                              {"gl_je", amount},
                                              {"gl_dj", price}});
}

struct Running {
  double sqsl, sqje, kc, kczje, pjjj;
};

Running running(qint64 id) {
  TQuery q;
  OpenQuery(q, "select gl_sqsl,gl_sqje,gl_kc,gl_kczje,gl_pjjj from tzb_goodslist where id=?", {id});
  return {q.num("gl_sqsl"), q.num("gl_sqje"), q.num("gl_kc"), q.num("gl_kczje"), q.num("gl_pjjj")};
}

void walk(qint64 id, const char* mode = "0") { RecalcMovingCost(QString::number(id), QString::fromLatin1(mode)); }

}  // namespace

TEST(DocKinds, EveryTableAndColumnNamedExistsInTheSchema) {
  for (const DocKind& k : DocKinds()) {
    SCOPED_TRACE(k.prefix);
    const TableDesc* h = FindTableDesc(QString::fromLatin1(k.headerTable));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h->column(QString::fromLatin1(k.headerNumberCol)), nullptr);
    for (const char* c : {k.statusCol, k.checkerCol, k.checkDateCol, k.dateCol})
      if (*c) EXPECT_NE(h->column(QString::fromLatin1(c)), nullptr) << c;
    if (*k.lineTable) {
      const TableDesc* l = FindTableDesc(QString::fromLatin1(k.lineTable));
      ASSERT_NE(l, nullptr);
      EXPECT_NE(l->column(QString::fromLatin1(k.lineNumberCol)), nullptr);
      if (*k.stockCheckQtyCol && !*k.materialTable) EXPECT_NE(l->column(QString::fromLatin1(k.stockCheckQtyCol)), nullptr);
    }
    if (*k.materialTable) {
      const TableDesc* m = FindTableDesc(QString::fromLatin1(k.materialTable));
      ASSERT_NE(m, nullptr);
      if (*k.stockCheckQtyCol) EXPECT_NE(m->column(QString::fromLatin1(k.stockCheckQtyCol)), nullptr);
    }
    for (const QString& c : k.codes()) EXPECT_NE(FindMovementCode(c), nullptr) << qPrintable(c);
    if (*k.stockCheckQtyCol) {
      EXPECT_TRUE(QString::fromUtf8(k.stockShortAsk).startsWith(QStringLiteral("”：")));
      EXPECT_TRUE(QString::fromUtf8(k.stockShortStop).startsWith(QStringLiteral("”：")));
    }
  }
}

TEST(DocKinds, LookupsGroupsAndCaptions) {
  ASSERT_NE(FindDocKind("XS25010510001"), nullptr);
  EXPECT_STREQ(FindDocKind("XS25010510001")->lineTable, "tzb_lsxssp");
  EXPECT_STREQ(FindDocKind("cj")->headerNumberCol, "j_sn");
  EXPECT_EQ(FindDocKind("QQ"), nullptr);
  EXPECT_EQ(FindMovementCode("xs")->group, StockGroup::Out);
  EXPECT_EQ(FindMovementCode("dh")->group, StockGroup::Out);
  EXPECT_EQ(FindMovementCode("wt")->group, StockGroup::In);
  EXPECT_EQ(MovementCaption("xs", 2), "商品销售单");
  EXPECT_EQ(MovementCaption("xs", -2), "顾客退货单");
  EXPECT_EQ(MovementCaption("db", -1), "库存调拨出库");
  EXPECT_EQ(MovementCaption("db", 1), "库存调拨入库");
  EXPECT_EQ(MovementCaption("cf", -1), "被拆分出库");
  EXPECT_EQ(MovementCodesOf(StockGroup::Out), (QStringList{"xs", "xt", "ly", "lt", "jh", "dh"}));
  EXPECT_EQ(MovementCodesOf(StockGroup::In).size(), 18);
}

class StockWalk : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override { db.addGoods("G1", "螺丝", 3.0); }
};

TEST_F(StockWalk, ReceiptIntoNegativeStockIsWeighedWithAbsoluteValues) {
  // A sale with no earlier row starts from the goods' average 3.00: stock -5, value -15.
  const qint64 sale = ledgerRow("xs", "2025-01-01", 5, 50, 10);
  const qint64 rec = ledgerRow("cj", "2025-01-02", 10, 20, 2);
  walk(sale);
  const Running s = running(sale);
  EXPECT_DOUBLE_EQ(s.kc, -5);
  EXPECT_DOUBLE_EQ(s.kczje, -15);
  EXPECT_DOUBLE_EQ(s.pjjj, 3);
  const Running r = running(rec);
  EXPECT_DOUBLE_EQ(r.sqsl, -5);
  EXPECT_DOUBLE_EQ(r.sqje, -15);
  EXPECT_DOUBLE_EQ(r.pjjj, 2.33);  // (15 + 20) / (5 + 10)
  EXPECT_DOUBLE_EQ(r.kc, 5);
  EXPECT_DOUBLE_EQ(r.kczje, 11.65);  // the rounded average times the stock
}

TEST_F(StockWalk, PurchaseReturnOutOfPositiveStock) {
  const qint64 q = ledgerRow("qc", "2025-01-01", 10, 20, 2);
  const qint64 ret = ledgerRow("ct", "2025-01-02", -3, -12, 4);
  walk(q);
  const Running r = running(ret);
  EXPECT_DOUBLE_EQ(r.pjjj, 1.14);  // (20 - 12) / 7: the return takes out what it books
  EXPECT_DOUBLE_EQ(r.kc, 7);
  EXPECT_NEAR(r.kczje, 7.98, 1e-9);
}

TEST_F(StockWalk, EmptyingAndZeroingTheStock) {
  const qint64 q = ledgerRow("qc", "2025-01-01", 10, 20, 2);
  const qint64 sale = ledgerRow("xs", "2025-01-02", 10, 80, 8);
  walk(q);
  EXPECT_DOUBLE_EQ(running(sale).kc, 0);
  EXPECT_DOUBLE_EQ(running(sale).kczje, 0);
  EXPECT_DOUBLE_EQ(running(sale).pjjj, 2);  // the average stays

  const qint64 sale2 = ledgerRow("xs", "2025-01-03", 4, 40, 10);
  const qint64 rec = ledgerRow("cj", "2025-01-04", 4, 10, 2.5);
  walk(sale2);
  EXPECT_DOUBLE_EQ(running(sale2).kc, -4);
  EXPECT_DOUBLE_EQ(running(rec).kc, 0);
  EXPECT_DOUBLE_EQ(running(rec).pjjj, 2.5);  // stock exactly 0: the receipt's unit price
  EXPECT_DOUBLE_EQ(running(rec).kczje, 0);
}

TEST_F(StockWalk, GoodsWithoutEarlierRowStartsFromItsAverage) {
  const qint64 sale = ledgerRow("xs", "2025-01-01", 2, 20, 10);
  walk(sale);
  EXPECT_DOUBLE_EQ(running(sale).pjjj, 3);
  EXPECT_DOUBLE_EQ(running(sale).kczje, -6);
}

TEST_F(StockWalk, TransferRowsAndSplitRowsFollowTheirSignRules) {
  // db out of an empty warehouse keeps the average; db in to exactly zero stock takes its price.
  const qint64 out = ledgerRow("db", "2025-01-01", -2, -8, 4);
  const qint64 in = ledgerRow("db", "2025-01-02", 2, 10, 5);
  walk(out);
  EXPECT_DOUBLE_EQ(running(out).pjjj, 4);  // |(0+8)/(0+2)| : both db rows recompute the average
  EXPECT_DOUBLE_EQ(running(in).kc, 0);
  EXPECT_DOUBLE_EQ(running(in).pjjj, 5);
  // A negative cf row neither recomputes nor zero-prices; a by row never recomputes.
  const qint64 cf = ledgerRow("cf", "2025-01-03", -1, -1, 100);
  const qint64 by = ledgerRow("by", "2025-01-04", 3, 300, 100);
  walk(cf);
  EXPECT_DOUBLE_EQ(running(cf).pjjj, 5);
  EXPECT_DOUBLE_EQ(running(by).pjjj, 5);
  EXPECT_DOUBLE_EQ(running(by).kc, 2);
  EXPECT_DOUBLE_EQ(running(by).kczje, 10);
}

TEST_F(StockWalk, ModeOneLeavesTheDocumentOut) {
  const qint64 q = ledgerRow("qc", "2025-01-01", 10, 20, 2, "G1", "");
  const qint64 rec = ledgerRow("cj", "2025-01-02", 5, 20, 4, "G1", "CJ1");
  const qint64 sale = ledgerRow("xs", "2025-01-03", 3, 30, 10, "G1", "XS1");
  walk(q);
  EXPECT_DOUBLE_EQ(running(sale).pjjj, 2.67);
  EXPECT_DOUBLE_EQ(running(sale).kc, 12);
  walk(rec, "1");
  const Running s = running(sale);
  EXPECT_DOUBLE_EQ(s.sqsl, 10);
  EXPECT_DOUBLE_EQ(s.kc, 7);
  EXPECT_DOUBLE_EQ(s.pjjj, 2);
  EXPECT_DOUBLE_EQ(s.kczje, 14);
}

TEST_F(StockWalk, StockCostFollowsReceiptsAndBackDatedSalesThatMoveTheAverage) {
  posting::ChangeStock("G1", "100001", 0, 0, 0, 0);
  walk(ledgerRow("qc", "2025-01-01", 10, 20, 2, "G1", ""));
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1'"), 2);
  walk(ledgerRow("cj", "2025-01-05", 10, 30, 3, "G1", "CJ1"));
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1'"), 2.5);
  // A current sale keeps the average: kc_cbj untouched even if someone set it by hand.
  ExecSql("update tzb_kcsp set kc_cbj=9 where g_sn='G1'");
  walk(ledgerRow("xs", "2025-01-06", 1, 10, 10, "G1", "XS1"));
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1'"), 9);
  // A back-dated sale before the receipt changes the receipt's weighing: (5*2+30)/15 = 2.67.
  walk(ledgerRow("xs", "2025-01-02", 5, 50, 10, "G1", "XS2"));
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1'"), 2.67);
  // FixedCostPrice keeps the stock's cost price as it is.
  Session().FixedCostPrice = "1";
  ExecSql("update tzb_kcsp set kc_cbj=9 where g_sn='G1'");
  walk(ledgerRow("cj", "2025-01-07", 1, 100, 100, "G1", "CJ2"));
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1'"), 9);
}

TEST_F(StockWalk, OneRunPerGoodsAndWarehouseEqualsOneWalkPerRow) {
  // A back-dated document with two lines of one goods: the batched run gives every later row
  // the figures that one walk per line gives.
  const qint64 q = ledgerRow("qc", "2025-01-01", 10, 20, 2, "G1", "");
  const qint64 later = ledgerRow("xs", "2025-01-09", 4, 40, 10, "G1", "XS9");
  const qint64 late2 = ledgerRow("cj", "2025-01-10", 6, 30, 5, "G1", "CJ9");
  walk(q);
  const qint64 a = ledgerRow("cj", "2025-01-03", 5, 15, 3, "G1", "CJ3");
  const qint64 b = ledgerRow("cj", "2025-01-03", 5, 20, 4, "G1", "CJ3");
  RecalcDocumentStock("CJ3", "0");
  const Running batched[2] = {running(later), running(late2)};
  walk(a);
  walk(b);
  EXPECT_DOUBLE_EQ(running(later).kc, batched[0].kc);
  EXPECT_DOUBLE_EQ(running(later).pjjj, batched[0].pjjj);
  EXPECT_DOUBLE_EQ(running(late2).kczje, batched[1].kczje);
  EXPECT_DOUBLE_EQ(running(late2).kc, 22);
}

TEST_F(StockWalk, ADocumentOverManyGoodsAndWarehousesWalksEachOnItsOwn) {
  // 25 goods x 3 warehouses, more runs and changed rows than one write takes at a time. Runs with
  // and without an earlier row, a sale or a receipt back-dated before a sale and a receipt.
  db.addWarehouse("100002", "二号库");
  db.addWarehouse("100003", "三号库");
  const QStringList whs{"100001", "100002", "100003"};
  for (int g = 2; g <= 25; ++g) db.addGoods(QStringLiteral("G%1").arg(g), QStringLiteral("件%1").arg(g), 1 + g * 0.25);
  qint64 noEarlierSale = 0;
  for (int g = 1; g <= 25; ++g) {
    const QString goods = QStringLiteral("G%1").arg(g);
    for (int w = 0; w < 3; ++w) {
      const QString& wh = whs[w];
      ExecSql("insert into tzb_kcsp (g_sn,ck_sn,kc_sl,kc_zsl,kc_xssl,kc_cbj) values (?,?,0,0,0,0)", {goods, wh});
      const bool earlier = (g + w) % 3 != 0;
      if (earlier) ledgerRow("qc", "2025-01-01", 10 + g, (10 + g) * (w + 1.37), w + 1.37, goods, "", wh);
      ledgerRow("xs", "2025-01-10", 3, 30, 10, goods, "XS1", wh);
      ledgerRow("cj", "2025-01-12", 4, 4 * (2.11 + g * 0.1), 2.11 + g * 0.1, goods, "CJ1", wh);
      RecalcStockRun(goods, wh, "2000-01-01", {}, true);
      const bool sale = (g + 2 * w) % 2 == 0;
      const qint64 row = sale ? ledgerRow("xs", "2025-01-05", 2 + w, 20, 10, goods, "X", wh)
                              : ledgerRow("cj", "2025-01-05", 5 + w, (5 + w) * (0.93 + g * 0.07), 0.93 + g * 0.07, goods, "X", wh);
      if (sale && !earlier && !noEarlierSale) noEarlierSale = row;
    }
  }
  // The stock rows hold what the ledger ends with, as the postings keep them.
  auto settleStock = [] {
    ExecSql("update tzb_kcsp set kc_sl=(select l.gl_kc from tzb_goodslist l where l.g_sn=tzb_kcsp.g_sn and "
            "l.ck_sn=tzb_kcsp.ck_sn order by l.gl_kdrq desc, l.id desc limit 1) where g_sn like 'G%'");
    ExecSql("update tzb_kcsp set kc_zsl=kc_sl where g_sn like 'G%'");
    ExecSql("update tzb_goods set g_kc=(select sum(k.kc_sl) from tzb_kcsp k where k.g_sn=tzb_goods.g_sn)");
  };

  RecalcDocumentStock("X", "0");
  settleStock();
  // The walk is tried on bare ledger rows: no document stands behind them.
  LedgerCheckOptions bareRows;
  bareRows.documents = false;
  QStringList issues = CheckLedgers(bareRows);
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  ASSERT_NE(noEarlierSale, 0);
  EXPECT_DOUBLE_EQ(running(noEarlierSale).sqsl, 0);
  EXPECT_DOUBLE_EQ(running(noEarlierSale).pjjj, Num("select g_pjjj from tzb_goods where g_sn=(select g_sn from "
                                                   "tzb_goodslist where id=?)", {noEarlierSale}));

  // Cancelling: the walk leaves the document out, then its rows go.
  RecalcDocumentStock("X", "1");
  ExecSql("delete from tzb_goodslist where gl_djh='X'");
  settleStock();
  issues = CheckLedgers(bareRows);
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

TEST_F(StockWalk, CostLookups) {
  db.addWarehouse("100009", "三号库");
  posting::ChangeStock("G1", "100001", 0, 0, 0, 4.0);
  // No ledger row: the stock's cost, then the goods' average.
  EXPECT_DOUBLE_EQ(GetCostPrice("G1", "100001", "2025-01-01"), 4);
  EXPECT_DOUBLE_EQ(GetCostPrice("G1", "100009", "2025-01-01"), 3);
  const qint64 q = ledgerRow("qc", "2025-01-01", 10, 20, 2);
  const qint64 c = ledgerRow("cj", "2025-01-05 10:30:00", 10, 40, 4);
  walk(q);
  EXPECT_DOUBLE_EQ(GetCostPrice("G1", "100001", "2025-01-04"), 2);
  EXPECT_DOUBLE_EQ(GetCostPrice("G1", "100001", "2025-01-05"), 3);  // rows stamped later that day count
  EXPECT_DOUBLE_EQ(GetCostPriceBefore("G1", "100001", "2025-01-05", QString::number(c)), 2);
  EXPECT_DOUBLE_EQ(GetCostPriceBefore("G1", "100001", "2025-01-06", QString::number(c + 1)), 3);
  Session().FixedCostPrice = "1";
  EXPECT_DOUBLE_EQ(GetCostPrice("G1", "100001", "2025-01-05"), Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100001'"));
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=7.125 where g_sn='G1'");
  EXPECT_DOUBLE_EQ(GetCostPrice("G1", "100001", "2025-01-05"), 7.13);
  EXPECT_DOUBLE_EQ(GetCostPriceBefore("G1", "100001", "2025-01-05", "1"), 7.13);
}

TEST_F(StockWalk, CheckDocStockMessages) {
  db.addGoods("G2", "垫片");
  posting::ChangeStock("G1", "100001", 5, 5, 0, 1);
  db.addCustomer("K1", "甲");
  DocHead h;
  h.no = "XS25010110001";
  h.date = "2025-01-01";
  h.partner = "K1";
  db.saveSale(h, {{"G1", 3, 10}, {"G1", 3, 10}, {"G2", 100, 1}, {kPseudoGoodsSn, 0, 0}});
  Session().AllowZeroStockOut = "0";
  EXPECT_EQ(CheckDocStock(h.no, "100001", "XS"), "该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能销售！");
  Session().AllowZeroStockOut = "1";
  EXPECT_EQ(CheckDocStock(h.no, "100001", "XS"), "该单据中至少一种商品库存不足\r\n\r\n“G1”：销售将会出现负库存，是否继续？");
  // A goods without a stock row in the warehouse has a stock of 0 there.
  EXPECT_EQ(CheckDocStock(h.no, "100002", "XS"), "该单据中至少一种商品库存不足\r\n\r\n“G1”：销售将会出现负库存，是否继续？");
  ExecSql("update tzb_kcsp set kc_sl=6 where g_sn='G1'");
  EXPECT_EQ(CheckDocStock(h.no, "100001", "XS"), "该单据中至少一种商品库存不足\r\n\r\n“G2”：销售将会出现负库存，是否继续？");
  posting::ChangeStock("G2", "100001", 100, 100, 0, 1);
  EXPECT_EQ(CheckDocStock(h.no, "100001", "XS"), "");
  EXPECT_EQ(CheckDocStock(h.no, "100001", "PD"), "");  // kinds without a check

  // Materials are compared per their own warehouse.
  posting::InsertRow("tzb_scjgdpl", {{"gl_djh", "JG1"}, {"g_sn", "P"}, {"pl_gsn", "G1"}, {"ck_sn", "100001"}, {"pl_zsl", 7}});
  EXPECT_EQ(CheckDocStock("JG1", "", "JG"), "该单据中至少一种配料库存不足，\r\n\r\n“G1”：配料将会出现负库存，是否继续？");
  Session().AllowZeroStockOut = "0";
  EXPECT_EQ(CheckDocStock("JG1", "", "JG"), "该单据中至少一种配料库存不足，\r\n\r\n“G1”：不能出库！");
  posting::InsertRow("tzb_scjgdpl", {{"gl_djh", "JG2"}, {"g_sn", "P"}, {"pl_gsn", "G2"}, {"ck_sn", "100002"}, {"pl_zsl", 1}});
  EXPECT_EQ(CheckDocStock("JG2", "", "JG"), "该单据中至少一种配料库存不足，\r\n\r\n“G2”：不能出库！");
  EXPECT_EQ(CanCheckDoc("X", "2025-01-01"), "ok");
  EXPECT_EQ(CanUncheckDoc("X"), "ok");
}

// A month row holds the book stock of the ledger, not the current stock of the stock rows.
TEST_F(StockWalk, MonthRows) {
  posting::ChangeStock("G1", "100001", 4, 4, 0, 2.5);
  walk(ledgerRow("qc", "2025-01-01", 4, 10, 2.5));
  EnsureMonthStockRows("2025-01");
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn=?", {kPseudoGoodsSn}), 2);  // one per warehouse
  EXPECT_EQ(RowCount("tzb_kcjs", "js_rq='2025-01'"), 2);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 4);
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 10);
  // Current stock moved alone (goods issued or stocked in later) is no book stock.
  posting::ChangeStock("G1", "100001", 3, 0, 0, 0);
  UpdateMonthStockRow("100001", "2025-01");
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 4);
  // Rows that exist keep their figures; UpdateMonthStockRow sets them from the ledger.
  posting::ChangeStock("G1", "100001", 2, 2, 0, 0);
  walk(ledgerRow("cj", "2025-01-05", 2, 5, 2.5, "G1", "CJ1"));
  EnsureMonthStockRows("2025-01");
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn=?", {kPseudoGoodsSn}), 2);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 4);
  UpdateMonthStockRow("100001", "2025-01");
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 6);
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 15);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100002'"), 0);
}

TEST(PostingRound, HalvesAwayFromZeroAfterTheNudge) {
  EXPECT_DOUBLE_EQ(posting::RoundTo(2.325, 2), 2.33);
  EXPECT_DOUBLE_EQ(posting::RoundTo(1.005, 2), 1.01);
  EXPECT_DOUBLE_EQ(posting::RoundTo(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(posting::RoundTo(-2.344, 2), -2.34);
  EXPECT_DOUBLE_EQ(posting::RoundTo(-0.001, 2), 0);
}

// A negative half rounds as its positive twin, away from zero: a cancel or a return mirrors
// the amount it undoes to the last decimal.
TEST(PostingRound, NegativeHalvesMirrorThePositiveOnes) {
  const struct {
    double value;
    int decimals;
    double rounded;
  } cases[] = {{100.005, 2, 100.01}, {1.005, 2, 1.01}, {2.325, 2, 2.33}, {0.125, 2, 0.13},
               {2.5, 0, 3},          {0.0005, 3, 0.001}, {12.3445, 3, 12.345}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_DOUBLE_EQ(posting::RoundTo(c.value, c.decimals), c.rounded);
    EXPECT_DOUBLE_EQ(posting::RoundTo(-c.value, c.decimals), -c.rounded);
  }
  const int decimals = Session().MoneyDecimals;
  Session().MoneyDecimals = 2;
  EXPECT_DOUBLE_EQ(posting::RoundMoney(-100.005), -100.01);
  EXPECT_DOUBLE_EQ(posting::RoundMoney(-100.005) + posting::RoundMoney(100.005), 0);
  Session().MoneyDecimals = decimals;
}
