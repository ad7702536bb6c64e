// Registrations of receivables, payables, collections and payments: saving, approval,
// cancellation and deletion against the partner ledger and the cash journal.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "receivables/regsfixture.h"
#include "receivables/regslogic.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

namespace {

// Takes registrations through their life in a test database and reads the tables back with SQL
// after the steps. add stores a pending registration, ApproveRegistration posts it to the partner
// ledger, CancelRegistration takes the posting back, and DeleteRegistration drops the record while
// it is pending. YS and YF change a partner's balance; SK and FK also book money to an account in
// the cash journal. Running balances, the partner's stored balance and the journal have to agree,
// which is why CheckLedgers closes many of the tests. RegOutcome tells a step that worked from one
// that found nothing to do.
class RegsTest : public RegsDb {};

TEST_F(RegsTest, ReceivableApproveAndCancelRestoreTheBalance) {
  // An earlier receivable and a later one: approving the earlier dated one moves every later
  // running balance; cancelling it brings them back.
  const QString later = add("YS", "C1", "2026-03-10", 50);
  ASSERT_EQ(ApproveRegistration(RegKind("YS"), later), RegOutcome::Done);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 50);

  const QString earlier = add("YS", "C1", "2026-03-01", 200);
  ASSERT_EQ(ApproveRegistration(RegKind("YS"), earlier), RegOutcome::Done);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 250);
  // The later row was posted with a running balance of 50; the 200 slipped in before it has to
  // lift that to 250, although the row itself was not approved again.
  EXPECT_DOUBLE_EQ(Num("select k_ljje from tzb_ysyfk where gl_djh=?", {later}), 250);
  EXPECT_EQ(Text("select k_check from tzb_ysyfk_dj where gl_djh=?", {earlier}), QStringLiteral("1"));
  EXPECT_EQ(Text("select k_checker from tzb_ysyfk_dj where gl_djh=?", {earlier}), QStringLiteral("admin"));
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
  // A second approval (another operator was faster) changes nothing.
  EXPECT_EQ(ApproveRegistration(RegKind("YS"), earlier), RegOutcome::Unchanged);
  // One ledger row for each of the two registrations; a repeated posting would make it three.
  EXPECT_EQ(RowCount("tzb_ysyfk"), 2);

  ASSERT_EQ(CancelRegistration(RegKind("YS"), earlier), RegOutcome::Done);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 50);
  EXPECT_DOUBLE_EQ(Num("select k_ljje from tzb_ysyfk where gl_djh=?", {later}), 50);
  EXPECT_EQ(Text("select k_check from tzb_ysyfk_dj where gl_djh=?", {earlier}), QStringLiteral("0"));
  // Cancelling twice is as harmless as approving twice: the second call finds the registration
  // pending and must not subtract the 200 again.
  EXPECT_EQ(CancelRegistration(RegKind("YS"), earlier), RegOutcome::Unchanged);
  EXPECT_TRUE(CheckLedgers().isEmpty());
}

TEST_F(RegsTest, PayableAndNegativeAmounts) {
  // A negative amount is valid and lowers the balance; zero is the amount that saving refuses.
  const QString no = add("YF", "S1", "2026-03-02", -30);
  ASSERT_EQ(ApproveRegistration(RegKind("YF"), no), RegOutcome::Done);
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), -30);
  EXPECT_EQ(Text("select k_fkfs||'/'||k_djtxt||'/'||k_flag from tzb_ysyfk where gl_djh=?", {no}),
            QStringLiteral("应付款/增加应付款/1"));
  // The number is the kind followed by the registration's date as yyMMdd, so 2026-03-02 gives
  // YF260302 and then a serial.
  EXPECT_TRUE(no.startsWith(QStringLiteral("YF260302")));
}

TEST_F(RegsTest, SaveRefusals) {
  struct Case {
    const char* kind;
    double amount;
    const char* clerk;
    const char* account;
    const char* message;
  } cases[] = {
      {"YS", 0, "100001", "", "应收款不能为0！"},
      {"YF", 0, "100001", "", "应付款不能为0！"},
      {"SK", 0, "100001", "现金", "收款不能为0！"},
      {"FK", 5, "", "现金", "经办人不能为空！"},
      // Money needs an account to land in.
      {"SK", 5, "100001", " ", "请选择收款账户！"},
      {"FK", 5, "100001", "", "请选择付款账户！"},
  };
  for (const Case& c : cases) {
    // input supplies an otherwise acceptable registration; amount, clerk and account come from the
    // case, so the message can be traced to them.
    TRegInput in = input(c.kind, "2026-03-02", c.amount);
    in.clerkSn = QString::fromUtf8(c.clerk);
    in.account = QString::fromUtf8(c.account);
    QString error;
    // A refusal is reported as an empty document number with the reason in error, not as an
    // exception.
    EXPECT_TRUE(SaveRegistration(RegKind(QString::fromLatin1(c.kind)), in, &error).isEmpty()) << c.kind;
    EXPECT_EQ(error, QString::fromUtf8(c.message)) << c.kind;
  }
  EXPECT_EQ(RowCount("tzb_ysyfk_dj"), 0);
}

TEST_F(RegsTest, ChangeKeepsNumberAndIsRefusedOnceApproved) {
  const QString no = add("SK", "C1", "2026-03-02", 80, 2);
  TRegInput in = input("SK", "2026-03-05", 90);
  // A filled docNo turns the save into a change of that registration. The number comes back as it
  // was, still carrying 2026-03-02 although the date moves to 03-05.
  in.docNo = no;
  in.roundOff = 1;
  in.note = QStringLiteral("  改过  ");
  QString error;
  EXPECT_EQ(SaveRegistration(RegKind("SK"), in, &error), no);
  // Joining the columns checks date, amount, round-off and note in one query; the blanks around
  // the note are trimmed on saving.
  EXPECT_EQ(Text("select k_rq||'/'||k_sfje||'/'||k_mlje||'/'||k_note from tzb_ysyfk_dj where gl_djh=?", {no}),
            QStringLiteral("2026-03-05/90/1/改过"));
  ApproveRegistration(RegKind("SK"), no);
  EXPECT_TRUE(SaveRegistration(RegKind("SK"), in, &error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("该单据已审核，不能修改！"));
}

TEST_F(RegsTest, CollectionWithRoundOffPostsAndCancelRemovesEverything) {
  // sum over an empty journal yields null, hence the coalesce. Both starting values are kept
  // because the cancellation has to lead back to exactly these.
  const double before = Num("select coalesce(sum(xj_je),0) from tzb_xjyh");
  const double cashBefore = GetAccountBalance(QStringLiteral("现金")).toDouble();
  const QString ys = add("YS", "C1", "2026-03-01", 500);
  ApproveRegistration(RegKind("YS"), ys);
  const QString sk = add("SK", "C1", "2026-03-03", 300, 5);
  ASSERT_EQ(ApproveRegistration(RegKind("SK"), sk), RegOutcome::Done);
  // The round-off settles debt like money does: 500 - 300 - 5 = 195.
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 195);
  // The 5 rounded off gets a ledger row of its own under its own number; gl_djh2 holds the
  // collection's number and is what ties the two together.
  EXPECT_EQ(RowCount("tzb_ysyfk", "gl_djh2=?", {sk}), 1);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh2=?", {sk}), 1);
  // The journal takes the 300 received and not the 5, since no money moved for the round-off.
  EXPECT_DOUBLE_EQ(Num("select sum(xj_je) from tzb_xjyh where gl_djh=?", {sk}), 300);
  EXPECT_DOUBLE_EQ(GetAccountBalance(QStringLiteral("现金")).toDouble(), cashBefore + 300);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();

  // A receivable registered later that day draws a number past the round-off row's, so
  // cancelling either never takes the other's ledger row.
  const QString roundOffNo = Text("select gl_djh from tzb_ysyfk where gl_djh2=?", {sk});
  const QString ys2 = add("YS", "C1", "2026-03-03", 10);
  EXPECT_NE(ys2, roundOffNo);
  EXPECT_GT(ys2, roundOffNo);
  ApproveRegistration(RegKind("YS"), ys2);

  ASSERT_EQ(CancelRegistration(RegKind("SK"), sk), RegOutcome::Done);
  // Both columns are searched because the collection's own row carries its number in gl_djh and
  // the round-off row carries it in gl_djh2.
  EXPECT_EQ(RowCount("tzb_ysyfk", "gl_djh=? or gl_djh2=?", {sk, sk}), 0);
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {sk}), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh2=?", {sk}), 0);
  EXPECT_EQ(RowCount("tzb_ysyfk", "gl_djh=?", {ys2}), 1);
  // With ys2 approved the balance stood at 205; giving back 300 and 5 makes 510, which is the two
  // receivables 500 + 10.
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 510);
  EXPECT_DOUBLE_EQ(Num("select coalesce(sum(xj_je),0) from tzb_xjyh"), before);
  EXPECT_DOUBLE_EQ(GetAccountBalance(QStringLiteral("现金")).toDouble(), cashBefore);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
}

TEST_F(RegsTest, CancellingAReceivableLeavesAForeignRoundOffRowAlone) {
  // A database that already holds a round-off row numbered like the receivable (written
  // before the numbers were kept apart).
  const QString ys = add("YS", "C1", "2026-03-03", 100);
  ApproveRegistration(RegKind("YS"), ys);
  // The row shares its gl_djh with the receivable and differs by its gl_djh2, which names a
  // collection. Its running balance continues the ledger: 100 - 3 = 97.
  posting::InsertRow("tzb_ysyfk", {{"k_ghskh", QStringLiteral("C1")}, {"k_type", QStringLiteral("kh")},
                                   {"k_djlx", QStringLiteral("YS")}, {"k_yfje", -3}, {"k_sfje", 0}, {"k_qcje", 0},
                                   {"k_ljje", 97}, {"k_rq", QStringLiteral("2026-03-03")}, {"gl_djh", ys},
                                   {"gl_djh2", QStringLiteral("SK26030310001")}});
  CancelRegistration(RegKind("YS"), ys);
  // The one row left is the round-off row; a cancellation that matched on gl_djh alone would have
  // removed both.
  EXPECT_EQ(RowCount("tzb_ysyfk", "gl_djh=?", {ys}), 1);
  // The balance follows from the rows that remain, so it is -3 rather than 0 or 97.
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), -3);
}

TEST_F(RegsTest, PaymentPostsMoneyOut) {
  const int cashRows = RowCount("tzb_xjyh");
  const QString fk = add("FK", "S1", "2026-03-03", 120, -2);
  ApproveRegistration(RegKind("FK"), fk);
  // A negative round-off works the other way: the payment lowers the balance by 120 - 2 = 118,
  // while the journal below shows the full 120 going out.
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), -118);
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=?", {fk}), -120);
  CancelRegistration(RegKind("FK"), fk);
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), 0);
  EXPECT_EQ(RowCount("tzb_xjyh"), cashRows);
  EXPECT_TRUE(CheckLedgers().isEmpty());
}

TEST_F(RegsTest, AnAccountDeletedWhilePendingIsRefusedAtApproval) {
  for (const char* kind : {"SK", "FK"}) {
    // Inserted anew in each pass, because the pass before deleted it.
    ExecSql(QStringLiteral("insert into tzb_yhzh (yh_sn, yh_type, yh_name, yh_zje) values ('100009', '农行合计', '农行', 0)"));
    TRegInput in = input(kind, "2026-03-03", 80);
    in.account = QStringLiteral("农行");
    QString error;
    // Saving succeeds while the account is still there, so it is the approval that has to look it
    // up again.
    const QString no = SaveRegistration(RegKind(QString::fromLatin1(kind)), in, &error);
    ASSERT_FALSE(no.isEmpty()) << error.toStdString();
    ExecSql(QStringLiteral("delete from tzb_yhzh where yh_name='农行'"));  // as another operator's window did
    // Taken after the account is gone, so the comparison below covers what the approval did and
    // nothing else.
    const QString before = DatabaseSnapshot();
    try {
      ApproveRegistration(RegKind(QString::fromLatin1(kind)), no);
      // Reached if the approval did not throw, which would mean it posted money to an account that
      // no longer exists.
      ADD_FAILURE() << kind;
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("“农行”已不存在"))) << e.message().toStdString();
    }
    EXPECT_EQ(DatabaseSnapshot(), before) << kind;
    EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='农行'"), 0) << kind;
    // Clears the pending registration so that the next kind starts without it.
    ExecSql(QStringLiteral("delete from tzb_ysyfk_dj"));
  }
  EXPECT_TRUE(CheckLedgers().isEmpty());
}

TEST_F(RegsTest, DeleteOnlyPending) {
  const QString no = add("YS", "C1", "2026-03-03", 100);
  ApproveRegistration(RegKind("YS"), no);
  // The three outcomes in turn: Unchanged while approved, Done once the approval is cancelled,
  // Missing when the record no longer exists.
  EXPECT_EQ(DeleteRegistration(RegKind("YS"), no), RegOutcome::Unchanged);
  CancelRegistration(RegKind("YS"), no);
  EXPECT_EQ(DeleteRegistration(RegKind("YS"), no), RegOutcome::Done);
  EXPECT_EQ(RowCount("tzb_ysyfk_dj"), 0);
  EXPECT_EQ(DeleteRegistration(RegKind("YS"), no), RegOutcome::Missing);
}

TEST_F(RegsTest, ListFiltersByDatePartnerAndText) {
  // The amounts 1 to 4 serve as labels in the results. The dates sit on both ends of March and one
  // day past it, and the SK entry checks that other kinds stay out.
  add("YS", "C1", "2026-03-01", 1, 0, QStringLiteral("房租"));
  add("YS", "C2", "2026-03-31", 2);
  add("YS", "C1", "2026-04-01", 3);
  add("SK", "C1", "2026-03-05", 4);
  // Fills in March for dates the caller leaves invalid, so a case need only state the filter it is
  // about.
  auto amounts = [&](TRegFilter f) {
    f.from = f.from.isValid() ? f.from : QDate(2026, 3, 1);
    f.to = f.to.isValid() ? f.to : QDate(2026, 3, 31);
    TQuery q;
    OpenRegList(q, RegKind("YS"), f);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.text(QStringLiteral("k_yfje"));
    return out.join(',');
  };
  // Both boundary days are included, and the registration of 03-31 is listed before that of 03-01.
  EXPECT_EQ(amounts({}), QStringLiteral("2,1"));
  EXPECT_EQ(amounts({{}, {}, true, QStringLiteral("C1"), {}}), QStringLiteral("1"));
  // A typed name without a pick filters on no partner at all.
  EXPECT_EQ(amounts({{}, {}, true, QString(), {}}), QString());
  // The text is trimmed before the search and is found in the note here; the next case finds part
  // of a document number.
  EXPECT_EQ(amounts({{}, {}, false, {}, QStringLiteral(" 房租 ")}), QStringLiteral("1"));
  EXPECT_EQ(amounts({{}, {}, false, {}, QStringLiteral("YS2603311")}), QStringLiteral("2"));
}

TEST_F(RegsTest, PrintedBalanceIncludesAPendingReceivableOnly) {
  const QString a = add("YS", "C1", "2026-03-01", 100);
  ApproveRegistration(RegKind("YS"), a);
  const QString b = add("YS", "C1", "2026-03-02", 40);
  // The approved 100 plus the pending 40, which the ledger does not hold yet.
  EXPECT_EQ(RegPrintBalance(RegKind("YS"), b), QStringLiteral("140"));
  ApproveRegistration(RegKind("YS"), b);
  // Now the ledger itself holds 140; adding the amount once more would print 180.
  EXPECT_EQ(RegPrintBalance(RegKind("YS"), b), QStringLiteral("140"));
  const QString sk = add("SK", "C1", "2026-03-02", 40);
  // A pending collection of 40 is not taken off, so the print says 140 and not 100.
  EXPECT_EQ(RegPrintBalance(RegKind("SK"), sk), QStringLiteral("140"));
}

TEST_F(RegsTest, ApprovalIsAllOrNothing) {
  const QString sk = add("SK", "C1", "2026-03-03", 300, 5);
  const QString snapshot = DatabaseSnapshot();
  // The hook is called with the name of each posting step it reaches; throwing at money.cash
  // breaks the approval off partway.
  posting::SetCheckpointHook([](const char* step) {
    if (QByteArray(step) == "money.cash") throw std::runtime_error("disk full");
  });
  EXPECT_ANY_THROW(ApproveRegistration(RegKind("SK"), sk));
  // The hook outlives the call, so it has to be removed before anything else posts.
  posting::SetCheckpointHook({});
  // Equal snapshots mean that steps done before the failure were rolled back and the registration
  // is still pending.
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
}

}  // namespace
