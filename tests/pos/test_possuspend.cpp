// Suspended sales: park, list, resume under the same number, delete, purge.
#include "posfixture.h"

#include <cmath>
#include <limits>

#include "platform/apperror.h"
#include "pos/posedit.h"
#include "pos/possuspend.h"

class PosSuspendTest : public ::testing::Test {
protected:
  PosDb db;
  QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  int suspendedCount(const QString& number) {
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_posxsd where gl_djh=? and pos_note='gd'"), {number}));
  }
  QString suspend() {
    QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
    n = PosDb::add(n, QStringLiteral("6902"));
    n = PosDb::add(n, QStringLiteral("6902"));
    TPosSuspendInput in{n, PosDb::wh(), QStringLiteral("K1"), QStringLiteral("100001"), PosTotalText(n).toDouble()};
    PosSuspend(in);
    return n;
  }
};

TEST_F(PosSuspendTest, SuspendFreesTheNumberAndResumeBringsTheSaleBack) {
  const QString n = suspend();
  EXPECT_EQ(PosLineCount(n), 0);
  EXPECT_NE(NewPosSaleNumber(), n);
  TQuery q;
  OpenQuery(q, PosSuspendedSql(), PosSuspendedParams(QString(), today, today));
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.value(0).toString(), n);
  EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 16);

  // Another sale is stored meanwhile; the suspended one stays.
  const QString other = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosPayment pay;
  pay.cash = 10;
  PosCheckout(PosDb::sale(other, 10, pay));
  EXPECT_EQ(suspendedCount(n), 1);

  const TPosResumed r = PosResume(n);
  EXPECT_EQ(r.customer, QStringLiteral("K1"));
  EXPECT_EQ(PosLineCount(n), 2);
  EXPECT_EQ(PosTotalText(n), QStringLiteral("16"));
  EXPECT_EQ(suspendedCount(n), 0);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_posxssp where gl_djh=?"), {n}), 0);
}

TEST_F(PosSuspendTest, ASaleAnotherTillTookMeanwhileDoesNotComeBack) {
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6902"));
  PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QStringLiteral("100001"), 13});
  // Both tills list the suspended sale; the first resumes and stores it.
  PosResume(n);
  TPosPayment pay;
  pay.cash = 13;
  ASSERT_EQ(PosCheckout(PosDb::sale(n, 13, pay)), n);
  const double g1 = QueryNumber(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?"), {PosDb::wh()});
  // The second till's list still shows it: its resume is refused, and the stored sale keeps
  // its own lines only.
  for (int i = 0; i < 2; ++i) {
    try {
      PosResume(n);
      ADD_FAILURE() << "resumed a stored sale";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), kSuspendedSaleTaken);
    }
  }
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_lsxssp where gl_djh=? and g_sn<>'00000000'"), {n}), 2);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(ls_zje) from tzb_lsxssp where gl_djh=?"), {n}), 13);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_posxssp where gl_djh=?"), {n}), 2);
  // A sale the other till deleted is refused alike.
  const QString m = suspend();
  PosDeleteSuspended(m);
  EXPECT_THROW(PosResume(m), AppError);
  EXPECT_EQ(PosLineCount(m), 0);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?"), {PosDb::wh()}), g1);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosSuspendTest, GiftLinesComeBackAsGifts) {
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  SetPosGift(n, int(QueryNumber(QStringLiteral("select id from tzb_lsxssp where gl_djh=?"), {n})));
  PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString(), 0});
  PosResume(n);
  EXPECT_EQ(QueryScalar(QStringLiteral("select t_zp from tzb_lsxssp where gl_djh=?"), {n}), QStringLiteral("(赠品)"));
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select ls_zje from tzb_lsxssp where gl_djh=?"), {n}), 0);
}

TEST_F(PosSuspendTest, SearchDeleteAndPurge) {
  const QString n = suspend();
  TQuery q;
  OpenQuery(q, PosSuspendedSql(), PosSuspendedParams(QStringLiteral("没有这个客户"), today, today));
  EXPECT_TRUE(q.eof());
  // Yesterday's suspended sale goes at the purge unless the settings keep it.
  ExecSql(QStringLiteral("update tzb_posxsd set pos_xsrq='2000-01-01' where gl_djh=?"), {n});
  Session().PosKeepTodaySuspended = QStringLiteral("0");
  PurgeOldSuspendedSales();
  EXPECT_EQ(suspendedCount(n), 1);
  Session().PosKeepTodaySuspended = QString();
  PurgeOldSuspendedSales();
  EXPECT_EQ(suspendedCount(n), 0);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_posxssp where gl_djh=?"), {n}), 0);

  const QString m = suspend();
  PosDeleteSuspended(m);
  EXPECT_EQ(suspendedCount(m), 0);
}

// The suspended header holds what the lines come to: a total the screen handed over that the
// lines no longer make (999) is refused with the checkout's words, one that is no real figure
// with the field's, a clerk that does not exist as gone; nothing is parked.
TEST_F(PosSuspendTest, ASuspendedSaleHoldsWhatItsLinesComeTo) {
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6902"));
  const struct {
    double shown;
    const char* clerk;
    const char* refusal;
  } cases[] = {{999.0, "", "商品已有变动，应付金额与商品金额不符，请重新结账！"},
               {std::nan(""), "", "应付金额不是有效的数值！"},
               {std::numeric_limits<double>::infinity(), "", "应付金额不是有效的数值！"},
               {13, "NOPE", "该经办人不存在，可能已被其他操作员删除！"}};
  for (const auto& c : cases) {
    try {
      PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString::fromUtf8(c.clerk), c.shown});
      ADD_FAILURE() << c.shown;
    } catch (const AppError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.refusal));
    }
    EXPECT_EQ(suspendedCount(n), 0);
    EXPECT_EQ(PosLineCount(n), 2);
  }
  PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString(), 13});
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select pos_yfje from tzb_posxsd where gl_djh=?"), {n}), 13);
}
