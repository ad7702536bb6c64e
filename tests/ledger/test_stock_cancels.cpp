// Cancelling stock documents against each other: a stocktaking cancelled after an earlier
// document was cancelled takes back only its own difference, and every cancel that checks
// stock or later business checks again inside its own transaction, where another operator's
// approval made between the question and the writes is seen.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/tradefixture.h"
#include "ledger/postingutil.h"
#include "ledger/prodreceiptpost.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kMainWh = QStringLiteral("100001");
const QString kBranchWh = QStringLiteral("100002");

class StockCancels : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    db.addGoods("G1", "螺丝", 2);
    db.addGoods("G2", "垫片", 2);
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.openingStock("G1", kMainWh, "2025-01-01", 100, 2);
    db.openingStock("G2", kMainWh, "2025-01-01", 50, 2);
    ExecSql("update tzb_goods set g_kc=100 where g_sn='G1'");
    ExecSql("update tzb_goods set g_kc=50 where g_sn='G2'");
    EnsureMonthStockRows("2025-01");
    for (const QString& w : {kMainWh, kBranchWh}) UpdateMonthStockRow(w, "2025-01");
  }
  void TearDown() override { posting::SetCheckpointHook({}); }

  static void transfer(const QString& no, const QString& date, const QString& goods, double qty,
                       const QString& from = kMainWh, const QString& to = kBranchWh) {
    posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", goods}, {"db_sl", qty}, {"db_dj", 2}, {"db_zsl", qty},
                                    {"db_zje", 2 * qty}, {"a_name", "admin"}});
    ApproveStockTransfer(posting::InsertRow("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", from}, {"ck_in", to},
                                                          {"db_dbrq", date}, {"db_status", 0}, {"u_sn", "100001"},
                                                          {"a_name", "admin"}}),
                         "admin");
  }
  static void loss(const QString& no, const QString& date, const QString& goods, double qty) {
    posting::InsertRow("tzb_bssp", {{"gl_djh", no}, {"g_sn", goods}, {"bs_sl", qty}, {"bs_dj", 2}, {"bs_zje", 2 * qty},
                                    {"a_name", "admin"}});
    ApproveLossOverflow("BS", posting::InsertRow("tzb_bsd", {{"gl_djh", no}, {"ck_sn", kMainWh}, {"bs_bsrq", date},
                                                             {"bs_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                        "admin");
  }
  // A count of one goods; the approval reads its book quantity again.
  static void count(const QString& no, const QString& date, const QString& wh, const QString& goods, double counted) {
    posting::InsertRow("tzb_kcpdsp", {{"gl_djh", no}, {"g_sn", goods}, {"pd_sl", counted}, {"pd_dj", 2}, {"kc_sl", 0},
                                      {"kc_zsl", 0}, {"pd_zje", 0}, {"a_name", "admin"}});
    ApproveStocktaking(posting::InsertRow("tzb_kcpd", {{"gl_djh", no}, {"ck_sn", wh}, {"pd_rq", date}, {"pd_status", 0},
                                                       {"u_sn", "100001"}, {"a_name", "admin"}}),
                       "admin");
  }
  void sale(const QString& no, const QString& date, const QString& wh, const QString& goods, double qty,
            double issued = -1) {
    ApproveSaleToK1(db, no, date, {{goods, qty, 10, 1, 2, {}, issued}}, wh);
  }
  // Cancels with Yes to every question; true when the cancellation went through.
  static bool cancel(const QString& no, QString* said = nullptr) {
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(no);
    if (said) *said = s.lastText();
    return Session().UnpostResult == QLatin1String("ok");
  }
  static double stock(const QString& goods, const QString& wh, const char* col = "kc_sl") {
    return Num(QStringLiteral("select coalesce(sum(%1),0) from tzb_kcsp where g_sn=? and ck_sn=?").arg(QLatin1String(col)),
               {goods, wh});
  }
  static double ledger(const QString& goods, const QString& wh) {
    return Num("select coalesce(sum(gl_sl),0) from tzb_goodslist where g_sn=? and ck_sn=? and gl_flag<>'xs'", {goods, wh}) -
           Num("select coalesce(sum(gl_sl),0) from tzb_goodslist where g_sn=? and ck_sn=? and gl_flag='xs'", {goods, wh});
  }
  static void expectClean(bool allIssued = true) {
    LedgerCheckOptions o;
    o.allIssued = allIssued;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

}  // namespace

TEST_F(StockCancels, ACountCancelledAfterAnEarlierDocumentTakesBackOnlyItsOwnDifference) {
  // Transfer of 10 into kBranchWh, count of 12 there, transfer cancelled, count cancelled: kBranchWh holds
  // nothing and the goods' total is what it was.
  transfer("DB1", "2025-01-05", "G1", 10);
  count("PD1", "2025-01-10", kBranchWh, "G1", 12);
  ASSERT_DOUBLE_EQ(stock("G1", kBranchWh), 12);
  ASSERT_TRUE(cancel("DB1"));
  ASSERT_TRUE(cancel("PD1"));
  EXPECT_DOUBLE_EQ(stock("G1", kBranchWh), 0);
  EXPECT_DOUBLE_EQ(stock("G1", kBranchWh, "kc_zsl"), 0);
  EXPECT_DOUBLE_EQ(stock("G1", kMainWh), 100);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), 100);
  EXPECT_DOUBLE_EQ(Num("select sum(kc_sl) from tzb_kcsp where g_sn='G1'"), 100);
  expectClean();

  // Loss of 7, count of 40, loss cancelled, count cancelled: stock and ledger both read 50.
  loss("BS1", "2025-01-05", "G2", 7);
  count("PD2", "2025-01-10", kMainWh, "G2", 40);
  ASSERT_TRUE(cancel("BS1"));
  ASSERT_TRUE(cancel("PD2"));
  EXPECT_DOUBLE_EQ(stock("G2", kMainWh), 50);
  EXPECT_DOUBLE_EQ(ledger("G2", kMainWh), 50);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G2'"), 50);
  expectClean();
}

TEST_F(StockCancels, ACountMovesBookStockByItsDifferenceWhileGoodsAwaitTheirIssue) {
  // A sale of 5 approved but not issued: current 100, book 95. A count of 98 books -2.
  sale("XS1", "2025-01-05", kMainWh, "G1", 5, 0);
  ASSERT_DOUBLE_EQ(stock("G1", kMainWh, "kc_zsl"), 95);
  count("PD1", "2025-01-10", kMainWh, "G1", 98);
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where gl_djh='PD1'"), -2);
  EXPECT_DOUBLE_EQ(stock("G1", kMainWh), 98);
  EXPECT_DOUBLE_EQ(stock("G1", kMainWh, "kc_zsl"), 93);
  expectClean(false);
  ASSERT_TRUE(cancel("PD1"));
  EXPECT_DOUBLE_EQ(stock("G1", kMainWh), 100);
  EXPECT_DOUBLE_EQ(stock("G1", kMainWh, "kc_zsl"), 95);
  expectClean(false);
}

// Between the questions and the cancellation's transaction another operator approves a sale
// that takes the stock the cancellation would give back (or, for a count, moves its goods).
// With negative stock forbidden, the cancellation refuses inside its transaction and writes
// nothing; the document stays approved.
TEST_F(StockCancels, ChecksAreMadeAgainInsideTheCancellationsTransaction) {
  Session().AllowZeroStockOut = "0";
  db.addGoods("G9", "新品", 3);
  const struct {
    const char* no;
    std::function<void()> approve;
    QString saleWh;
    double saleQty;
    const char* says;
  } cases[] = {
      {"DB1", [] { transfer("DB1", "2025-01-10", "G1", 10); }, kBranchWh, 8, "“G1”：不能出库！"},
      {"CJ1",
       [this] { ApproveReceiptFromS1(db, "CJ1", "2025-01-10", {{"G9", 10, 3}}); },
       kMainWh, 8, "“G9”：不能出库！"},
      {"SC1",
       [] {
         posting::InsertRow("tzb_scrksp", {{"gl_djh", "SC1"}, {"g_sn", "G9"}, {"sc_sl", 10}, {"sc_dj", 3}, {"sc_zje", 30},
                                           {"a_name", "admin"}});
         ApproveProductionReceipt(posting::InsertRow("tzb_scrkd", {{"gl_djh", "SC1"}, {"de_sn", "100002"}, {"ck_sn", kMainWh},
                                                                   {"sc_rq", "2025-01-10"}, {"sc_status", 0},
                                                                   {"u_sn", "100001"}, {"a_name", "admin"}}),
                                  "admin");
       },
       kMainWh, 8, "“G9”：不能出库！"},
      // The count's refusal of later business: a sale of a counted goods posted after it.
      {"PD1", [] { count("PD1", "2025-01-10", kMainWh, "G2", 45); }, kMainWh, 8, "单号为：【XSPD1】"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.no);
    c.approve();
    const QString goods = Text("select g_sn from tzb_goodslist where gl_djh=? order by id limit 1", {c.no});
    const QString saleNo = QStringLiteral("XS") + QLatin1String(c.no);
    bool sold = false;
    posting::SetCheckpointHook([&](const char* step) {
      if (sold || QLatin1String(step) != QLatin1String("unpost.begin")) return;
      sold = true;
      sale(saleNo, "2025-01-20", c.saleWh, goods, c.saleQty);
    });
    const double before = stock(goods, c.saleWh);
    QString said;
    EXPECT_FALSE(cancel(c.no, &said));
    posting::SetCheckpointHook({});
    EXPECT_TRUE(sold);
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    EXPECT_DOUBLE_EQ(stock(goods, c.saleWh), before - c.saleQty);
    EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh=?", {c.no}) > 0, true);
    expectClean();
    // With the sale cancelled the document is cancelled as before.
    ASSERT_TRUE(cancel(saleNo));
    EXPECT_TRUE(cancel(c.no));
    expectClean();
  }
}
