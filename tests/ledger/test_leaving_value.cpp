// Goods that leave a warehouse by a transfer, a loss or a split leave at the warehouse's running
// cost when the document is approved, whatever price the line captured when it was entered:
// the warehouse keeps its average, the ledger row books what the stock loses, a transfer's
// target receives that same value, and the document shows it (a transfer on the purchase-price
// basis keeps the prices it shows and prints).
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/splitpost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kSourceWh = QStringLiteral("100001");
const QString kTargetWh = QStringLiteral("100002");

class LeavingValue : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    db.addSupplier("S1", "乙工厂");
    db.addGoods("PART", "零件", 3);
    EnsureMonthStockRows("2025-01");
  }
  // 100 at 2 on hand, a line entered at 2 (pending), then a receipt of 100 at 4: average 3.
  void stockAtTwoThenThree(const QString& goods) {
    db.addGoods(goods, goods, 2);
    db.openingStock(goods, kSourceWh, "2025-01-01", 100, 2);
    ExecSql("update tzb_goods set g_kc=100 where g_sn=?", {goods});
    UpdateMonthStockRow(kSourceWh, "2025-01");
  }
  void receiptAtFour(const QString& goods) {
    DocHead h;
    h.no = "CJ" + goods;
    h.date = "2025-01-05";
    h.partner = "S1";
    h.due = h.paid = 400;
    ApprovePurchaseReceipt(db.saveReceipt(h, {{goods, 100, 4}}), "admin");
  }
  static qint64 transfer(const QString& no, const QString& goods, double price) {
    posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", goods}, {"db_sl", 10}, {"db_dj", price}, {"db_zsl", 10},
                                    {"db_zje", 10 * price}, {"a_name", "admin"}});
    return posting::InsertRow("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", kSourceWh}, {"ck_in", kTargetWh},
                                            {"db_dbrq", "2025-01-10"}, {"db_status", 0}, {"u_sn", "100001"},
                                            {"a_name", "admin"}});
  }
  static qint64 loss(const QString& no, const QString& goods) {
    posting::InsertRow("tzb_bssp", {{"gl_djh", no}, {"g_sn", goods}, {"bs_sl", 10}, {"bs_dj", 2}, {"bs_zje", 20},
                                    {"a_name", "admin"}});
    return posting::InsertRow("tzb_bsd", {{"gl_djh", no}, {"ck_sn", kSourceWh}, {"bs_bsrq", "2025-01-10"},
                                          {"bs_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
  }
  static qint64 split(const QString& no, const QString& goods) {
    posting::InsertRow("tzb_cfsp", {{"gl_djh", no}, {"g_sn", "PART"}, {"cf_sl", 10}, {"cf_dj", 3}, {"cf_zje", 30},
                                    {"ck_sn", kSourceWh}, {"a_name", "admin"}});
    return posting::InsertRow("tzb_cfd", {{"gl_djh", no}, {"ck_sn", kSourceWh}, {"cf_cfrq", "2025-01-10"},
                                          {"g_sn", goods}, {"cf_cbj", 2}, {"cf_sl", 10}, {"cf_status", 0},
                                          {"u_sn", "100001"}, {"a_name", "admin"}});
  }
  // A bundle of 1 made from 10 of the goods, its line entered at 2 (the header's cost follows it).
  static qint64 bundle(const QString& no, const QString& goods) {
    posting::InsertRow("tzb_kbsp", {{"gl_djh", no}, {"g_sn", goods}, {"kb_sl", 10}, {"kb_dj", 2}, {"kb_zje", 20},
                                    {"ck_sn", kSourceWh}, {"a_name", "admin"}});
    return posting::InsertRow("tzb_kbd", {{"gl_djh", no}, {"ck_sn", kSourceWh}, {"kb_kbrq", "2025-01-10"},
                                          {"g_sn", "PART"}, {"kb_cbj", 20}, {"kb_sl", 1}, {"kb_status", 0},
                                          {"u_sn", "100001"}, {"a_name", "admin"}});
  }
  // A count of 190 entered while the stock stood at 100 at 2; approved after the receipt, it is
  // 10 short.
  static qint64 shortCount(const QString& no, const QString& goods) {
    posting::InsertRow("tzb_kcpdsp", {{"gl_djh", no}, {"g_sn", goods}, {"pd_sl", 190}, {"pd_dj", 2}, {"kc_sl", 100},
                                      {"kc_zsl", 100}, {"pd_zje", 180}, {"a_name", "admin"}});
    return posting::InsertRow("tzb_kcpd", {{"gl_djh", no}, {"ck_sn", kSourceWh}, {"pd_rq", "2025-01-10"},
                                           {"pd_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
  }
  static double last(const QString& goods, const QString& wh, const char* col) {
    return Num(QStringLiteral("select %1 from tzb_goodslist where g_sn=? and ck_sn=? order by gl_kdrq desc, id desc limit 1")
                   .arg(QLatin1String(col)),
               {goods, wh});
  }
};

}  // namespace

TEST_F(LeavingValue, GoodsLeaveAtTheRunningCostAndTheWarehouseKeepsItsAverage) {
  const struct {
    const char* goods;
    const char* basis;  // the transfer price basis in force
    std::function<void(const QString&)> approve;
    const char* shown;  // the document's price and amount after the approval
  } cases[] = {
      {"GT0", "0", [](const QString& g) { ApproveStockTransfer(transfer("DB" + g, g, 2), "admin"); },
       "select db_dj||'/'||db_zje from tzb_dbsp where gl_djh='DBGT0'"},
      // Entered at the purchase price 7: the document keeps it, the books take the cost.
      {"GT2", "2", [](const QString& g) { ApproveStockTransfer(transfer("DB" + g, g, 7), "admin"); },
       "select db_dj||'/'||db_zje from tzb_dbsp where gl_djh='DBGT2'"},
      {"GL", "0", [](const QString& g) { ApproveLossOverflow("BS", loss("BS" + g, g), "admin"); },
       "select bs_dj||'/'||bs_zje from tzb_bssp where gl_djh='BSGL'"},
      {"GS", "0", [](const QString& g) { ApproveSplitBundle("CF", split("CF" + g, g), "admin"); },
       "select cf_cbj||'/'||(cf_cbj*cf_sl) from tzb_cfd where gl_djh='CFGS'"},
      // The bundle's line leaves; the bundle goods arrives at what the line took away.
      {"GB", "0", [](const QString& g) { ApproveSplitBundle("KB", bundle("KB" + g, g), "admin"); },
       "select l.kb_dj||'/'||l.kb_zje||'/'||h.kb_cbj from tzb_kbsp l join tzb_kbd h on h.gl_djh=l.gl_djh where l.gl_djh='KBGB'"},
      // A count's shortage leaves the warehouse as a loss does.
      {"GC", "0", [](const QString& g) { ApproveStocktaking(shortCount("PD" + g, g), "admin"); },
       "select pd_dj||'/'||pd_zje from tzb_kcpdsp where gl_djh='PDGC'"},
  };
  for (const auto& c : cases) {
    const QString g = QString::fromLatin1(c.goods);
    SCOPED_TRACE(c.goods);
    Session().TransferPriceBasis = QString::fromLatin1(c.basis);
    stockAtTwoThenThree(g);
    receiptAtFour(g);
    ASSERT_DOUBLE_EQ(last(g, kSourceWh, "gl_pjjj"), 3);
    const double valueBefore = last(g, kSourceWh, "gl_kczje");
    const double monthBefore = Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn=?", {kSourceWh});

    c.approve(g);
    const double leaving = Num("select gl_zje from tzb_goodslist where g_sn=? and ck_sn=? and gl_sl<0", {g, kSourceWh});
    EXPECT_DOUBLE_EQ(leaving, -30);
    EXPECT_DOUBLE_EQ(last(g, kSourceWh, "gl_pjjj"), 3);
    EXPECT_DOUBLE_EQ(last(g, kSourceWh, "gl_kczje"), valueBefore - 30);
    EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn=? and ck_sn=?", {g, kSourceWh}), 3);
    const double monthAfter = Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn=?", {kSourceWh});
    if (g.startsWith(QLatin1String("GT"))) {
      // The target receives what the source lost, and the warehouses' value together stays.
      EXPECT_DOUBLE_EQ(last(g, kTargetWh, "gl_kczje"), 30);
      EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn=? and ck_sn=?", {g, kTargetWh}), 3);
      EXPECT_DOUBLE_EQ(monthAfter - monthBefore, -30);
      EXPECT_EQ(Text(QString::fromLatin1(c.shown)), g == QLatin1String("GT2") ? "7/70" : "3/30");
    } else if (g == QLatin1String("GL") || g == QLatin1String("GC")) {
      EXPECT_DOUBLE_EQ(Num("select fy_je from tzb_yyfy where gl_djh=?", {(g == QLatin1String("GL") ? "BS" : "PD") + g}), -30);
      EXPECT_DOUBLE_EQ(monthAfter - monthBefore, -30);
      EXPECT_EQ(Text(QString::fromLatin1(c.shown)), g == QLatin1String("GL") ? "3/30" : "3/-30");
    } else if (g == QLatin1String("GB")) {
      EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh='KBGB'"), 0);
      EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='KBGB' and g_sn='PART'"), 30);
      EXPECT_EQ(Text(QString::fromLatin1(c.shown)), "3/30/30");
    } else {
      // The lines arrive at 30 as well: nothing is left for a cost-difference row.
      EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh='CFGS'"), 0);
      EXPECT_EQ(Text(QString::fromLatin1(c.shown)), "3/30");
    }
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
}

// Goods found in excess are the same goods as the stock: the overflow brings them in at the
// warehouse's running cost, which it keeps, so its ledger row, its income row and the month row
// book what the stock gains, whatever price the line captured before the average moved.
TEST_F(LeavingValue, AnOverflowBooksWhatTheStockGains) {
  stockAtTwoThenThree("GO");
  posting::InsertRow("tzb_bysp", {{"gl_djh", "BYGO"}, {"g_sn", "GO"}, {"by_sl", 10}, {"by_dj", 2}, {"by_zje", 20},
                                  {"a_name", "admin"}});
  const qint64 id = posting::InsertRow("tzb_byd", {{"gl_djh", "BYGO"}, {"ck_sn", kSourceWh}, {"by_byrq", "2025-01-10"},
                                                   {"by_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
  receiptAtFour("GO");
  const double valueBefore = last("GO", kSourceWh, "gl_kczje");
  const double monthBefore = Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn=?", {kSourceWh});

  ApproveLossOverflow("BY", id, "admin");
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='BYGO'"), 30);
  EXPECT_DOUBLE_EQ(Num("select fy_je from tzb_yyfy where gl_djh='BYGO'"), 30);
  EXPECT_DOUBLE_EQ(last("GO", kSourceWh, "gl_kczje"), valueBefore + 30);
  EXPECT_DOUBLE_EQ(last("GO", kSourceWh, "gl_pjjj"), 3);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='GO' and ck_sn=?", {kSourceWh}), 3);
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn=?", {kSourceWh}) - monthBefore, 30);
  EXPECT_EQ(Text("select by_dj||'/'||by_zje from tzb_bysp where gl_djh='BYGO'"), "3/30");
  QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();

  // The cancel takes back exactly what the approval added.
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostOverflowDoc("BYGO");
  }
  ASSERT_EQ(Session().UnpostResult, "ok");
  EXPECT_DOUBLE_EQ(last("GO", kSourceWh, "gl_kczje"), valueBefore);
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn=?", {kSourceWh}), monthBefore);
  issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

namespace {

// A place that holds no stock of the goods has no average of its own: the first row that brings
// goods in or takes them out there is valued at the goods' average of that moment. Every later
// walk of the place must open at that same average, not at the goods' average of its own day,
// which moves with every other warehouse; FIFO off and on.
class EmptyPlace : public LeavingValue, public ::testing::WithParamInterface<bool> {
protected:
  static qint64 stockDoc(const char* kind, const QString& no, const QString& goods, double qty, const QString& date) {
    const bool loss = QLatin1String(kind) == QLatin1String("BS");
    posting::InsertRow(loss ? "tzb_bssp" : "tzb_bysp", {{"gl_djh", no}, {"g_sn", goods}, {loss ? "bs_sl" : "by_sl", qty},
                                                        {loss ? "bs_dj" : "by_dj", 1}, {loss ? "bs_zje" : "by_zje", qty},
                                                        {"a_name", "admin"}});
    return posting::InsertRow(loss ? "tzb_bsd" : "tzb_byd",
                              {{"gl_djh", no}, {"ck_sn", kTargetWh}, {loss ? "bs_bsrq" : "by_byrq", date},
                               {loss ? "bs_status" : "by_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
  }
  static void expectClean(bool fifo) {
    LedgerCheckOptions o;
    o.fifo = fifo;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

TEST_P(EmptyPlace, KeepsTheAverageItsFirstRowWasValuedAt) {
  const bool fifo = GetParam();
  Session().CostMethod = fifo ? "1" : "0";
  stockAtTwoThenThree("GE");
  ApproveLossOverflow("BY", stockDoc("BY", "BYGE1", "GE", 5, "2025-01-10"), "admin");
  ASSERT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='BYGE1'"), 10);
  receiptAtFour("GE");
  ASSERT_NE(Num("select g_pjjj from tzb_goods where g_sn='GE'"), 2);  // the goods' average moved since

  // A loss the same day walks the place from before its first row: the 5 found stay worth 10,
  // and the loss books what the stock loses.
  ApproveLossOverflow("BS", stockDoc("BS", "BSGE", "GE", 3, "2025-01-10"), "admin");
  EXPECT_DOUBLE_EQ(Num("select gl_kczje from tzb_goodslist where gl_djh='BYGE1'"), 10);
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='BSGE'"), -6);
  EXPECT_DOUBLE_EQ(last("GE", kTargetWh, "gl_kczje"), 4);
  expectClean(fifo);

  // A back-dated overflow becomes the place's first row at today's goods average: the stock's
  // cost price follows the average the walk carries on to the place's last row. (The later
  // rows keep their booked amounts until the next cost synchronisation, as after any
  // back-dated document.)
  ApproveLossOverflow("BY", stockDoc("BY", "BYGE2", "GE", 1, "2025-01-08"), "admin");
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='GE' and ck_sn=?", {kTargetWh}),
                   last("GE", kTargetWh, "gl_pjjj"));
}

INSTANTIATE_TEST_SUITE_P(Costing, EmptyPlace, ::testing::Values(false, true));

}  // namespace
