// The stock maintenance tools keep value: a set average is a ledger row of value that every later
// walk and rebuild keeps; a rebuild that removes the upgrade's opening rows re-prices what left
// after them. Each case states the sound figures and ends with the book check.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/onnextwrite.h"
#include "inventory/stockchecklogic.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/stockpost.h"
#include "ledger/tradefixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class StockValue : public TradeTest {
protected:
  void SetUp() override {
    UseFirstWarehouse();
    Session().CurOperatorName = "admin";
    db_.addSupplier("S1", "乙工厂");
    db_.addGoods("G1", "G1", 2);
    db_.openingStock("G1", "100001", "2025-01-01", 100, 2);
  }
  static double average() {
    return QueryNumber("select gl_pjjj from tzb_goodslist where g_sn='G1' and ck_sn='100001' order by gl_kdrq desc, id "
                       "desc limit 1");
  }
  static double cost() { return QueryNumber("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
  static QString problems() { return CheckLedgers().join('\n'); }
};

// The set average is a row of value: the stock is worth what its rows brought in, a back-dated
// loss approved afterwards and a rebuild keep the revaluation, and the row is no opening entry.
TEST_F(StockValue, ASetAverageIsARowOfValueThatLaterWalksKeep) {
  receipt("CJ1", "2025-01-10", 100, 4);  // 200 at 3
  ASSERT_EQ(SetStockAverage("G1", "100001", 5), QString());
  EXPECT_NEAR(average(), 5, 1e-9);
  EXPECT_NEAR(cost(), 5, 1e-9);
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where ghs_name=?", {kSetAverageMark}), 400, 1e-9);
  EXPECT_EQ(problems(), QString());

  loss("BS1", "2025-01-05", 10);
  // 01-05: 90 worth 180; 01-10: 190 worth 580 (3.05); the revaluation adds its 400: 5.16.
  EXPECT_NEAR(average(), 5.16, 1e-9);
  EXPECT_NEAR(cost(), 5.16, 1e-9);
  EXPECT_EQ(problems(), QString());

  RebuildStockFigures("2025-01-01", "-1");
  EXPECT_NEAR(average(), 5.16, 1e-9);
  EXPECT_EQ(RowCount("tzb_goodslist", QStringLiteral("ghs_name='%1'").arg(kSetAverageMark)), 1);
  EXPECT_EQ(problems(), QString());
}

// A set average of stock the ledger holds none of carries no value, and sets the price the
// next movement into the empty place starts from.
TEST_F(StockValue, ASetAverageOfAnEmptyStockCarriesNoValue) {
  loss("BS1", "2025-01-05", 100);
  ASSERT_EQ(SetStockAverage("G1", "-1", 7), QString());
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where ghs_name=?", {kSetAverageMark}), 0, 1e-9);
  EXPECT_NEAR(average(), 7, 1e-9);
  EXPECT_NEAR(cost(), 7, 1e-9);
  EXPECT_EQ(problems(), QString());
}

// Removing the upgrade's opening row drops the average before a loss back: the loss and its
// expense row book what it now takes out.
TEST_F(StockValue, ARebuildRepricesWhatLeftAfterTheRowsItRemoves) {
  const qint64 id = posting::InsertRow("tzb_goodslist", {{"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_kdrq", "2025-01-02"},
                                                         {"g_sn", "G1"}, {"ck_sn", "100001"}, {"gl_dj", 6},
                                                         {"gl_sl", 50}, {"gl_je", 300}, {"gl_zje", 300},
                                                         {"ghs_name", "期初结转"}});
  posting::ChangeStock("G1", "100001", 50, 50, 0, 6);
  RecalcMovingCost(QString::number(id), "0");
  loss("BS1", "2025-01-05", 10);  // leaves at 500 / 150 = 3.33
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='BS1'"), -33.30, 1e-9);
  // The stock row is brought back to what the ledger will hold without the removed row.
  ExecSql("update tzb_kcsp set kc_sl=kc_sl-50, kc_zsl=kc_zsl-50 where g_sn='G1' and ck_sn='100001'");
  RebuildStockFigures("2025-01-01", "-1");
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='BS1'"), -20, 1e-9);
  EXPECT_NEAR(average(), 2, 1e-9);
  EXPECT_EQ(problems(), QString());
}

// The book check holds the revaluation: an average written onto the last row with no row of value
// behind it (as the stock check once set it), and a walk that drops the set average's row and so
// puts the average back, are both reported.
TEST_F(StockValue, TheBookCheckReportsAnAverageSetWithoutItsRowAndAWalkThatDropsIt) {
  receipt("CJ1", "2025-01-10", 100, 4);  // 200 at 3
  ExecSql("update tzb_goodslist set gl_pjjj=5, gl_kczje=1000 where gl_djh='CJ1'");
  ExecSql("update tzb_kcsp set kc_cbj=5 where g_sn='G1' and ck_sn='100001'");
  EXPECT_NE(problems(), QString());
  // Walked again, the books are whole and the average back at 3.
  RecalcStockRun("G1", "100001", "2025-01-01", QString(), true);
  ExecSql("update tzb_kcsp set kc_cbj=3 where g_sn='G1' and ck_sn='100001'");
  ASSERT_EQ(problems(), QString());
  ASSERT_EQ(SetStockAverage("G1", "100001", 5), QString());
  loss("BS1", "2025-01-05", 10);
  ASSERT_EQ(problems(), QString());
  // What a walk that weighs no value of a row without quantity leaves: the average back at 3.05
  // (190 worth 579.50) under the row that books the revaluation's 400.
  ExecSql("update tzb_goodslist set gl_pjjj=3.05, gl_kczje=579.5 where ghs_name=?", {kSetAverageMark});
  ExecSql("update tzb_kcsp set kc_cbj=3.05 where g_sn='G1' and ck_sn='100001'");
  EXPECT_TRUE(problems().contains(QStringLiteral("moves 400.0000"))) << problems().toStdString();
}

// A set average lowering the value, with a back-dated loss afterwards that takes most of the stock
// from under it: the revaluation takes the stock down to nothing, never to a negative value
// weighed as a positive one (20 worth 40, less the 100 it books, read as 60 at 3).
TEST_F(StockValue, ARevaluationBookingMoreThanTheStockIsWorthLeavesItWorthNothing) {
  ASSERT_EQ(SetStockAverage("G1", "100001", 1), QString());
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where ghs_name=?", {kSetAverageMark}), -100, 1e-9);
  loss("BS1", "2025-01-05", 80);
  EXPECT_NEAR(QueryNumber("select gl_kczje from tzb_goodslist where ghs_name=?", {kSetAverageMark}), 0, 1e-9);
  EXPECT_NEAR(average(), 0, 1e-9);
  EXPECT_EQ(problems(), QString());
}

// Two workstations: the other desk approves a back-dated loss, or posts a back-dated receipt, the
// moment this one begins to set the average or to rebuild. The write of this desk reads the
// stock inside its own transaction, after the other's: the set average holds on the stock as it
// now stands, and the books add up.
TEST_F(StockValue, ASetAverageOrARebuildWhileTheOtherDeskPostsBackdated) {
  receipt("CJ1", "2025-01-10", 100, 4);  // 200 at 3
  TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
  {
    OnNextWrite meanwhile(*F_DataModule, other, [&] { loss("BS1", "2025-01-05", 10); });
    ASSERT_EQ(SetStockAverage("G1", "100001", 5), QString());
    ASSERT_TRUE(meanwhile.fired());
  }
  EXPECT_NEAR(QueryNumber("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 190, 1e-9);
  EXPECT_NEAR(average(), 5, 1e-9);
  EXPECT_NEAR(cost(), 5, 1e-9);
  ASSERT_EQ(problems(), QString());
  {
    OnNextWrite meanwhile(*F_DataModule, other, [&] { receipt("CJ2", "2025-01-02", 10, 8); });
    RebuildStockFigures("2025-01-01", "-1");
    ASSERT_TRUE(meanwhile.fired());
  }
  EXPECT_NEAR(QueryNumber("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 200, 1e-9);
  EXPECT_EQ(problems(), QString());
  // And the other way round: this desk's back-dated loss begins, the other sets the average first.
  {
    OnNextWrite meanwhile(*F_DataModule, other, [&] { EXPECT_EQ(SetStockAverage("G1", "100001", 6), QString()); });
    loss("BS2", "2025-01-03", 20);
    ASSERT_TRUE(meanwhile.fired());
  }
  EXPECT_NEAR(QueryNumber("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 180, 1e-9);
  EXPECT_EQ(problems(), QString());
}

// No average that is no real figure is set, and nothing is written.
TEST_F(StockValue, AnAverageThatIsNoRealFigureIsRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double v : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, 1e15}) {
    SCOPED_TRACE(v);
    for (const char* warehouse : {"100001", "-1"}) {
      const QString before = DatabaseSnapshot();
      EXPECT_EQ(SetStockAverage("G1", warehouse, v), QStringLiteral("商品均价不是有效的数值！"));
      EXPECT_TRUE(DatabaseSnapshot() == before);
    }
  }
  EXPECT_EQ(problems(), QString());
}

}  // namespace
