/*
 * Checks how gifts promised on a member's top-up are paid out in instalments when
 * ProcessMemberTopUpGifts() runs for a given day. A test stores a rule and one or more top-ups,
 * runs one or several days, then looks at three places that must agree: the credit rows, the
 * member's balance, and the date and remaining gift on the top-up. That stored date is what keeps
 * a repeated run from paying twice, so the order of the runs within a test matters.
 */
#include <QDate>

#include "base/datamodule.h"
#include "base/membergifts.h"
#include "base/sessionfixture.h"

class MemberGiftTest : public SessionDbTest {
protected:
  MemberGiftTest() {
    ExecSql("insert into tzb_hyxx (hy_sn, hy_name, hy_zhje) values ('H1', '会员一', 100), ('H2', '会员二', 0)");
  }
  // The mode in the rule decides whether a run does anything; how an instalment is worked out
  // follows the mode stored on the top-up, see the test with modes 2, 3 and 4.
  static void Rule(int mode) { ExecSql("insert into tzb_hyczzs (hs_sn, hs_zsfs) values ('100001', ?)", {mode}); }
  // since serves both as the top-up date and as xf_zsrq, the day up to which gifts are settled.
  // left is the gift still to be paid out, which a run lowers in steps of instalment.
  static void TopUp(const QString& no, const QString& member, int mode, const QString& since, double instalment,
                    double left) {
    ExecSql("insert into tzb_hyxf (gl_djh, hy_sn, xf_rq, xf_je, xf_zsrq, hs_zsfs, hs_myje, hs_zsje) "
            "values (?, ?, ?, 1000, ?, ?, ?, ?)",
            {no, member, since, since, mode, instalment, left});
  }
  static void Run(const char* day) { ProcessMemberTopUpGifts(QDate::fromString(day, "yyyy-MM-dd")); }
  static double Balance(const char* member) {
    return QueryNumber("select hy_zhje from tzb_hyxx where hy_sn=?", {member});
  }
  // Joins the two values a run changes on the top-up: settled date and remaining gift.
  static QString TopUpState(const char* no) {
    return QueryScalar("select xf_zsrq || ' ' || hs_zsje from tzb_hyxf where gl_djh=?", {no});
  }
  // Credit rows carry a negative hs_zsfs: -61 for mode 1 and -63 for mode 3 in these tests. The
  // top-ups written by TopUp() have positive modes and are not counted.
  static int Credits() { return RowCount("tzb_hyxf", "hs_zsfs < 0"); }
};

TEST_F(MemberGiftTest, NothingHappensWithoutAnActiveGiftRule) {
  TopUp("XF25030210001", "H1", 1, "2025-03-02", 50, 500);
  // A rule row with mode 0 counts as no rule, even though the top-up itself has mode 1 and is
  // months overdue.
  Rule(0);
  Run("2025-06-10");
  EXPECT_EQ(Credits(), 0);
  EXPECT_EQ(TopUpState("XF25030210001"), "2025-03-02 500");
  EXPECT_DOUBLE_EQ(Balance("H1"), 100);
}

TEST_F(MemberGiftTest, MonthlyInstalmentsAreCreditedOnceWhenDue) {
  Rule(1);
  TopUp("XF25030210001", "H1", 1, "2025-03-02", 50, 500);

  Run("2025-04-05");  // before the 10th: no monthly credit yet
  EXPECT_EQ(Credits(), 0);

  // One month from March to April: 50 is credited, the balance goes from 100 to 150 and the
  // remaining gift from 500 to 450.
  Run("2025-04-10");
  ASSERT_EQ(Credits(), 1);
  TQuery& q = OpenSelect("select * from tzb_hyxf where hs_zsfs < 0");
  EXPECT_EQ(q.text("gl_djh"), "XF25041010001");
  EXPECT_EQ(q.text("hy_sn"), "H1");
  EXPECT_EQ(q.text("xf_rq"), "2025-04-10");
  EXPECT_DOUBLE_EQ(q.num("xf_je"), 50);
  EXPECT_EQ(q.text("xf_note"), "XF25030210001该单据充值按月赠送，本次赠送：1个月");
  EXPECT_EQ(q.text("xf_zt"), "按月到账");
  EXPECT_EQ(q.text("hs_zsfs"), "-61");  // counted into the balance
  EXPECT_EQ(q.text("a_name"), "admin");
  q.close();
  EXPECT_DOUBLE_EQ(Balance("H1"), 150);
  EXPECT_EQ(TopUpState("XF25030210001"), "2025-04-10 450");

  // The settled date is now 2025-04-10, so no further month has begun and both runs find nothing
  // to pay.
  Run("2025-04-10");  // the next login of the day
  Run("2025-04-30");  // same month
  EXPECT_EQ(Credits(), 1);
  EXPECT_DOUBLE_EQ(Balance("H1"), 150);

  // April to July is 3 x 50 = 150: the balance rises from 150 to 300 and the remainder falls from
  // 450 to 300.
  Run("2025-07-10");  // three months at once, as one row
  EXPECT_EQ(Credits(), 2);
  EXPECT_EQ(QueryScalar("select xf_note from tzb_hyxf where gl_djh='XF25071010001'"),
            "XF25030210001该单据充值按月赠送，本次赠送：3个月");
  EXPECT_DOUBLE_EQ(Balance("H1"), 300);
  EXPECT_EQ(TopUpState("XF25030210001"), "2025-07-10 300");
}

TEST_F(MemberGiftTest, OnlyTheInstalmentsTheRemainingGiftCoversAreCredited) {
  Rule(1);
  // Three months are due by June, but 100 / 50 covers only two, so 100 is credited and the
  // remainder ends at 0.
  TopUp("XF25030210001", "H1", 1, "2025-03-02", 50, 100);
  TopUp("XF25030210002", "H2", 1, "2025-03-02", 50, 30);  // not even one instalment left
  Run("2025-06-10");
  EXPECT_EQ(Credits(), 1);
  EXPECT_DOUBLE_EQ(QueryNumber("select xf_je from tzb_hyxf where hs_zsfs < 0"), 100);
  EXPECT_DOUBLE_EQ(Balance("H1"), 200);
  EXPECT_DOUBLE_EQ(Balance("H2"), 0);
  EXPECT_EQ(TopUpState("XF25030210001"), "2025-06-10 0");
  // When nothing is paid the settled date stays as well, so the top-up is left exactly as it was.
  EXPECT_EQ(TopUpState("XF25030210002"), "2025-03-02 30");
}

TEST_F(MemberGiftTest, DailyInstalmentsAndTheModesThatOnlyLowerTheRemainder) {
  // The active rule has mode 3, yet top-ups of modes 2 and 4 are handled in the same run.
  Rule(3);
  TopUp("XF25040410001", "H2", 3, "2025-04-04", 5, 20);
  TopUp("XF25011510001", "H1", 2, "2025-01-15", 10, 100);
  TopUp("XF25040110001", "H1", 4, "2025-04-01", 3, 100);
  Run("2025-04-05");
  EXPECT_EQ(Credits(), 1);
  EXPECT_EQ(QueryScalar("select xf_zt || ' ' || hs_zsfs || ' ' || xf_je from tzb_hyxf where hs_zsfs < 0"),
            "按天到账 -63 5");
  EXPECT_DOUBLE_EQ(Balance("H2"), 5);
  // One day from 04-04 to 04-05 pays 5 and leaves 20 - 5 = 15.
  EXPECT_EQ(TopUpState("XF25040410001"), "2025-04-05 15");
  // Mode 2: two months up to one month ago; mode 4: three days up to yesterday. No credit.
  EXPECT_EQ(TopUpState("XF25011510001"), "2025-03-05 80");
  // From 04-01 to 04-04 are three days: 100 - 3 x 3 = 91.
  EXPECT_EQ(TopUpState("XF25040110001"), "2025-04-04 91");
  EXPECT_DOUBLE_EQ(Balance("H1"), 100);

  Run("2025-04-05");
  EXPECT_EQ(Credits(), 1);
  EXPECT_DOUBLE_EQ(Balance("H2"), 5);
}

TEST_F(MemberGiftTest, AFailingRunLeavesNothingHalfDone) {
  Rule(1);
  TopUp("XF25030210001", "H1", 1, "2025-03-02", 50, 500);
  ExecSql("alter table tzb_hyxx rename to tzb_hyxx_away");  // the balance step will fail
  // The error must not reach the caller, and the credit row and the new settled date have to be
  // undone together with the failed balance update.
  EXPECT_NO_THROW(Run("2025-04-10"));
  EXPECT_EQ(Credits(), 0);
  EXPECT_EQ(TopUpState("XF25030210001"), "2025-03-02 500");
  ExecSql("alter table tzb_hyxx_away rename to tzb_hyxx");
  // Since the settled date was not moved, the same day can be run again and pays the full
  // instalment.
  Run("2025-04-10");  // the next login credits it
  EXPECT_EQ(Credits(), 1);
  EXPECT_DOUBLE_EQ(Balance("H1"), 150);
}
