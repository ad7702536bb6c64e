// Month rows through back-dated documents: a document dated before later months' rows moves each
// of them by what it changed in its own goods' closing at that month's end, so every month row
// stays the sum of its warehouse's goods' closing stock and value, also where the walk re-costs
// later rows and where the warehouse holds goods the document never names.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/tradefixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/transferpost.h"
#include "ledger/tzbsync.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kMainWh = QStringLiteral("100001");
const QString kBranchWh = QStringLiteral("100002");
const QStringList kMonths = {QStringLiteral("2025-01"), QStringLiteral("2025-02"), QStringLiteral("2025-03")};

class BackdatedMonths : public ::testing::Test {
public:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    db.addGoods("G1", "螺丝", 2);
    db.addGoods("G2", "垫片", 2);
    db.addGoods("G3", "螺母", 3);  // never named by the back-dated documents
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.openingStock("G1", kMainWh, "2025-01-01", 100, 2);
    db.openingStock("G2", kMainWh, "2025-01-01", 50, 2);
    db.openingStock("G3", kMainWh, "2025-01-01", 30, 3);
    db.openingStock("G1", kBranchWh, "2025-01-01", 10, 2);
    ExecSql("update tzb_goods set g_kc=110 where g_sn='G1'");
    ExecSql("update tzb_goods set g_kc=50 where g_sn='G2'");
    ExecSql("update tzb_goods set g_kc=30 where g_sn='G3'");
    for (const QString& m : kMonths) EnsureMonthStockRows(m);
    for (const QString& w : {kMainWh, kBranchWh}) UpdateMonthStockRow(w, kMonths.first());
    // Later business the back-dated documents re-cost: a sale in February leaves at the average
    // of its place, a receipt in March weighs in at another price.
    sale("XS25021510001", "2025-02-15", "G1", 40);
    sale("XS25021510002", "2025-02-16", "G3", 5);
    receipt("CJ25031010001", "2025-03-10", "G1", 20, 4);
    expectSound("after the later business");
  }

  void sale(const QString& no, const QString& date, const QString& goods, double qty, const QString& wh = kMainWh) {
    ApproveSaleToK1(db, no, date, {{goods, qty, 10, 1, 2}}, wh);
  }
  void receipt(const QString& no, const QString& date, const QString& goods, double qty, double price) {
    ApproveReceiptFromS1(db, no, date, {{goods, qty, price}});
  }
  static bool cancel(const QString& no) {
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(no);
    return Session().UnpostResult == QLatin1String("ok");
  }
  // What the month-end rebuild makes of one month row, summed here from each goods' last row.
  static std::pair<double, double> closing(const QString& wh, const QString& month) {
    const QString end = QDate::fromString(month + "-01", "yyyy-MM-dd").addMonths(1).addDays(-1).toString("yyyy-MM-dd") +
                        " 23:59:59";
    double sl = 0, zje = 0;
    for (const char* g : {"G1", "G2", "G3"}) {
      TQuery q;
      OpenQuery(q, "select gl_kc, gl_kczje from tzb_goodslist where g_sn=? and ck_sn=? and gl_kdrq<=? "
                   "order by gl_kdrq desc, id desc limit 1",
                {g, wh, end});
      if (q.eof()) continue;
      sl += q.num("gl_kc");
      zje += q.num("gl_kczje");
    }
    return {sl, zje};
  }
  static void expectSound(const QString& after) {
    for (const QString& wh : {kMainWh, kBranchWh})
      for (const QString& m : kMonths) {
        const std::pair<double, double> c = closing(wh, m);
        EXPECT_NEAR(Num("select js_sl from tzb_kcjs where ck_sn=? and js_rq=?", {wh, m}), c.first, 1e-9)
            << qPrintable(after) << ": " << qPrintable(wh) << " " << qPrintable(m);
        EXPECT_NEAR(Num("select js_zje from tzb_kcjs where ck_sn=? and js_rq=?", {wh, m}), c.second, 1e-6)
            << qPrintable(after) << ": " << qPrintable(wh) << " " << qPrintable(m);
      }
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << qPrintable(after) << ":\n" << issues.join('\n').toStdString();
  }
  static double monthValue(const QString& wh, const QString& m) {
    return Num("select js_zje from tzb_kcjs where ck_sn=? and js_rq=?", {wh, m});
  }
};

}  // namespace

// Each back-dated step, then its cancel, from the same later business. A receipt at another
// price changes the average the February sale leaves at: the later months move by more (or
// less) than January did, so a change carried over from the document's own month is wrong.
TEST_F(BackdatedMonths, EveryLaterMonthFollowsItsOwnClosing) {
  const struct {
    const char* what;
    const char* no;
    std::function<void(BackdatedMonths&)> post;
  } cases[] = {
      {"receipt in January at a higher price", "CJ25011010009",
       [](BackdatedMonths& t) { t.receipt("CJ25011010009", "2025-01-10", "G1", 50, 5); }},
      {"sale in January of two goods", "XS25011010009",
       [](BackdatedMonths& t) {
         ApproveSaleToK1(t.db, "XS25011010009", "2025-01-10", {{"G1", 10, 10, 1, 2}, {"G2", 10, 10, 1, 2}});
       }},
      {"sale in January of one goods on two lines in two letter cases", "XS25011010008",
       [](BackdatedMonths& t) {
         ApproveSaleToK1(t.db, "XS25011010008", "2025-01-10", {{"G1", 10, 10, 1, 2}, {"g1", 5, 10, 1, 2}});
       }},
      {"transfer in January to a warehouse opened since, which has no month rows yet", "DB25011010008",
       [](BackdatedMonths& t) {
         t.db.addWarehouse("100003", "新仓");
         posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB25011010008"}, {"g_sn", "G1"}, {"db_sl", 30}, {"db_dj", 2},
                                         {"db_zsl", 30}, {"db_zje", 60}, {"a_name", "admin"}});
         ApproveStockTransfer(posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB25011010008"}, {"ck_out", kMainWh},
                                                               {"ck_in", "100003"}, {"db_dbrq", "2025-01-10"},
                                                               {"db_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                              "admin");
       }},
      {"receipt in January, whose month rows are not made yet", "CJ25011010007",
       [](BackdatedMonths& t) {
         ExecSql("delete from tzb_kcjs where js_rq='2025-01'");
         t.receipt("CJ25011010007", "2025-01-10", "G1", 50, 5);
       }},
      {"transfer in January to the branch", "DB25011010009",
       [](BackdatedMonths&) {
         posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB25011010009"}, {"g_sn", "G1"}, {"db_sl", 30}, {"db_dj", 2},
                                         {"db_zsl", 30}, {"db_zje", 60}, {"a_name", "admin"}});
         ApproveStockTransfer(posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB25011010009"}, {"ck_out", kMainWh},
                                                               {"ck_in", kBranchWh}, {"db_dbrq", "2025-01-10"},
                                                               {"db_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                              "admin");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double febBefore = monthValue(kMainWh, "2025-02"), g3Feb = closing(kMainWh, "2025-02").second;
    c.post(*this);
    expectSound(QStringLiteral("%1 approved").arg(QLatin1String(c.what)));
    EXPECT_NE(monthValue(kMainWh, "2025-02"), febBefore);  // the later month did move
    ASSERT_TRUE(cancel(QString::fromLatin1(c.no)));
    expectSound(QStringLiteral("%1 cancelled").arg(QLatin1String(c.what)));
    EXPECT_NEAR(monthValue(kMainWh, "2025-02"), febBefore, 1e-6);
    EXPECT_NEAR(closing(kMainWh, "2025-02").second, g3Feb, 1e-6);
  }
}

// A back-dated receipt re-costs the later sale: February's value moves by what January's moved
// less what the sale now takes out at the higher average, March's by what its receipt then
// weighs into.
TEST_F(BackdatedMonths, AReceiptBeforeALaterSaleMovesLaterMonthsByTheReCostedValue) {
  const double jan = monthValue(kMainWh, "2025-01"), feb = monthValue(kMainWh, "2025-02"),
               mar = monthValue(kMainWh, "2025-03");
  receipt("CJ25011010009", "2025-01-10", "G1", 100, 4);  // G1: 100 at 2 and 100 at 4, average 3
  EXPECT_NEAR(monthValue(kMainWh, "2025-01") - jan, 400, 1e-6);
  // The February sale of 40 now leaves at 3 instead of 2: 40 less in value than January gained.
  EXPECT_NEAR(monthValue(kMainWh, "2025-02") - feb, 400 - 40, 1e-6);
  // March's receipt of 20 at 4 weighs into 160 at 3 (average 3.11 over 180: 559.80) where it
  // weighed into 60 at 2 (average 2.50 over 80: 200).
  EXPECT_NEAR(monthValue(kMainWh, "2025-03") - mar, 559.8 - 200, 1e-6);
  expectSound("receipt before the later sale");
}

// The cost synchronisation re-prices the later rows a back-dated receipt changed: the month rows
// of the warehouses it walks follow the ledger, the branch's too, whose transfer in follows the
// re-priced transfer out (a run the synchronisation reaches only through another).
TEST_F(BackdatedMonths, TheCostSynchronisationMovesTheMonthsOfEveryRunItWalks) {
  posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB25022010001"}, {"g_sn", "G1"}, {"db_sl", 10}, {"db_dj", 2},
                                  {"db_zsl", 10}, {"db_zje", 20}, {"a_name", "admin"}});
  ApproveStockTransfer(posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB25022010001"}, {"ck_out", kMainWh},
                                                        {"ck_in", kBranchWh}, {"db_dbrq", "2025-02-20"},
                                                        {"db_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                       "admin");
  receipt("CJ25011010009", "2025-01-10", "G1", 100, 4);
  const double branchMar = monthValue(kBranchWh, "2025-03");
  RunCostSync({{"G1", kMainWh}}, true, "2025-01-10");
  expectSound("cost synchronisation after the back-dated receipt");
  EXPECT_NE(monthValue(kBranchWh, "2025-03"), branchMar);  // the branch's transfer in was re-priced
}
