// Cash and bank: accounts with their opening rows, movements, approval and running balances,
// the lists, the receipt's digit slots.
#include <gtest/gtest.h>

#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "finance/cashlogic.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"

namespace {

// Runs the cash and bank functions on a test database and compares stored rows, refusal texts and
// running balances. Helpers turn short arguments into the input structs; the tests then follow a
// movement from its save as a pending row, through approval, which gives it a place in the running
// balance, to un-approval and deletion. Reading the approved rows back in journal order checks
// every step of the balance, not only its end. Operator, role and currency live in the shared
// session, so SetUp sets them before each test.
struct CashTest : ::testing::Test {
  TestDb db;
  void SetUp() override {
    Session().CurOperatorName = QStringLiteral("admin");
    Session().CurRoleSn = QStringLiteral("100001");  // the window's writes are the administrator's here
    Session().CurrencySymbol = QStringLiteral("￥");
  }
  // Gives 0 when no account has the name, because an absent value converts to 0; the last test
  // relies on that to see that an account is gone.
  static qint64 Id(const QString& name) {
    return QueryValue(QStringLiteral("select id from tzb_yhzh where yh_name=?"), {name}).toLongLong();
  }
  // The default number format drops trailing zeros, so 200.00 reads 200. It also keeps six
  // significant digits only, so amounts tested through it have to stay short.
  static QString Balance(const QString& name) { return QString::number(GetAccountBalance(name).toDouble()); }
  // Saves through AddMove and returns the document number, which ApproveMove, UnapproveMove and
  // DeleteMove take. The row stays pending until it is approved, and toAccount is filled for
  // transfers only.
  static QString Move(TMoveKind kind, const QString& account, double amount, const QString& date,
                      const QString& to = {}, const QString& note = {}) {
    TMoveInput in;
    in.kind = kind;
    in.account = account;
    in.toAccount = to;
    in.amount = amount;
    in.handler = QStringLiteral("张三");
    in.note = note;
    // The pattern wants two-digit months and days; a text that does not fit gives an invalid date
    // instead of an error here.
    in.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return AddMove(in);
  }
  // Running balances of the account's approved rows in journal order.
  static QStringList Running(const QString& account) {
    QStringList out;
    TQuery q;
    // The order by date and then id is the order the balances are expected to accumulate in; rows
    // of one day follow their entry. Pending rows are left out because they have no part in the
    // balance.
    OpenQuery(q, QStringLiteral("select xj_ljje from tzb_xjyh where xj_kmmc=? and xj_chk='1' order by xj_rq,id"), {account});
    for (; !q.eof(); q.next()) out << QString::number(q.num(QStringLiteral("xj_ljje")));
    return out;
  }
  // Returns the new account's id; a refusal leaves as an AppError, which the reserved-name test
  // catches.
  static qint64 AddBank(const QString& name, const QString& type, double amount, const QString& date) {
    TAccountInput in;
    in.name = name;
    in.type = type;
    in.amount = amount;
    in.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return AddAccount(in);
  }
};

}  // namespace

TEST_F(CashTest, AccountsAddModifyDeleteAndOpeningAmount) {
  const qint64 id = AddBank(QStringLiteral("农行"), QStringLiteral("农行合计"), 300, QStringLiteral("2024-01-01"));
  EXPECT_EQ(QueryScalar("select yh_sn from tzb_yhzh where id=?", {id}), "100004");
  // The opening amount is a journal row of its own. It is approved from the start (xj_chk 1) and
  // carries the first running balance, so no ApproveMove is needed before it counts.
  EXPECT_EQ(QueryScalar("select xj_dlx||'/'||xj_chk||'/'||xj_ljje from tzb_xjyh where xj_kmmc='农行'"), "期初金额/1/300");
  AddBank(QStringLiteral("零元户"), QStringLiteral("零"), 0, QStringLiteral("2024-01-01"));
  // An opening of 0 gets its row too, so the account's running balances start with 0 and not with
  // the first movement.
  EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='零元户' and xj_dlx='期初金额'"), 1);

  TAccountInput dup;
  // The name is new and only the type repeats that of the first account, so the type alone is
  // enough for the refusal.
  dup.name = QStringLiteral("另一个");
  dup.type = QStringLiteral("农行合计");
  EXPECT_EQ(CheckAccountInput(dup), "账户名称或账户类型不能重复！");
  dup.type = QStringLiteral("其他");
  // A name of one blank counts as empty. The type is changed to a free one first, so that the
  // duplicate check cannot answer instead.
  dup.name = QStringLiteral(" ");
  EXPECT_EQ(CheckAccountInput(dup), "账户名称必须填写！");
  EXPECT_EQ(AccountModifyRefusal(QStringLiteral("现金")), "“现金”不能修改！");
  EXPECT_EQ(AccountDeleteRefusal(QStringLiteral("现金")), "“现金”不能删除！");

  // A later approved payment; a new opening amount shifts its running balance by the difference.
  const QString no = Move(TMoveKind::In, QStringLiteral("农行"), 50, QStringLiteral("2024-02-01"));
  // Asserted, since the expected balances below make sense only with this payment in the journal.
  ASSERT_TRUE(ApproveMove(no));
  EXPECT_EQ(Running(QStringLiteral("农行")), QStringList({"300", "350"}));
  // The opening goes from 300 to 500, a difference of 200, and the later 350 becomes 550.
  SetOpeningAmount(id, 500);
  EXPECT_EQ(Running(QStringLiteral("农行")), QStringList({"500", "550"}));
  EXPECT_EQ(AccountDeleteRefusal(QStringLiteral("农行")), "该账户已发生过业务，不能删除！");

  // Modify with business: the amount stays; a rename reaches every journal row and documents.
  ExecSql("insert into tzb_lsxsd (gl_djh, ls_kmmc) values ('XS24020110001','农行')");
  TAccountInput m;
  m.name = QStringLiteral("农业银行");
  m.type = QStringLiteral("农行合计");
  // Far from the stored 500, so a write of the amount would show in yh_zje below.
  m.amount = 9999;
  ModifyAccount(id, m, true);
  EXPECT_EQ(QueryScalar("select yh_zje from tzb_yhzh where id=?", {id}).toDouble(), 500);
  // Journal rows refer to their account by name, not by id. A row left under the old name would
  // drop out of the account's balance.
  EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='农行'"), 0);
  EXPECT_EQ(Running(QStringLiteral("农业银行")), QStringList({"500", "550"}));
  EXPECT_EQ(QueryScalar("select ls_kmmc from tzb_lsxsd"), "农业银行");

  // Only the opening row: deleted with the account; a pending payment blocks the deletion.
  const qint64 zero = Id(QStringLiteral("零元户"));
  Move(TMoveKind::Out, QStringLiteral("零元户"), 5, QStringLiteral("2024-03-01"));
  EXPECT_EQ(AccountDeleteRefusal(QStringLiteral("零元户")), "该账户已发生过业务，不能删除！");
  // The opening row is approved, so the condition xj_chk='0' finds the pending payment alone.
  DeleteMove(QueryScalar("select gl_djh from tzb_xjyh where xj_kmmc='零元户' and xj_chk='0'"));
  DeleteAccount(zero);
  EXPECT_EQ(RowCount("tzb_yhzh", "yh_name='零元户'"), 0);
  EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='零元户'"), 0);
}

// The lists reserve two account names; amounts are stored at the amount decimals, halves away
// from zero, so that balances read what was meant (100.005 typed at two decimals is 100.01).
TEST_F(CashTest, ReservedNamesAreRefusedAndAmountsStoredAtTheAmountDecimals) {
  Session().MoneyDecimals = 2;
  // The snapshot covers the database as text, so a refused save that left a row behind would show
  // as a difference.
  const QString before = DatabaseSnapshot();
  // The blanks around the second name show that the name is trimmed before it is compared, and the
  // message quotes the trimmed form.
  for (const char* reserved : {"全部账户", " 不记入账户 "}) {
    try {
      AddBank(QString::fromUtf8(reserved), QStringLiteral("合计"), 0, QStringLiteral("2024-01-01"));
      // Reached only when the save went through without an exception.
      ADD_FAILURE() << reserved;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("账户名称不能为“%1”！").arg(QString::fromUtf8(reserved).trimmed()));
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // As a binary number 100.005 lies slightly below the half, at about 100.004999999999995. Cutting
  // or rounding that value directly would give 100.00, so the expected 100.01 checks that the
  // typed decimal is what gets rounded.
  const qint64 id = AddBank(QStringLiteral("农行"), QStringLiteral("农行合计"), 100.005, QStringLiteral("2024-01-01"));
  EXPECT_EQ(Balance(QStringLiteral("农行")), "100.01");
  TAccountInput renamed;
  renamed.name = QStringLiteral("全部账户");
  renamed.type = QStringLiteral("农行合计");
  // The reserved names are refused on a rename as well, and the old name has to survive the
  // refusal.
  EXPECT_THROW(ModifyAccount(id, renamed, false), AppError);
  EXPECT_EQ(QueryScalar("select yh_name from tzb_yhzh where id=?", {id}), "农行");
  SetOpeningAmount(id, 200.004);
  EXPECT_EQ(Balance(QStringLiteral("农行")), "200");
  // The amount rounds to 0.01 and a payment out is stored negative, hence -0.01. The half moves
  // away from zero on the negative side too.
  const QString out = Move(TMoveKind::Out, QStringLiteral("农行"), 0.005, QStringLiteral("2024-01-02"));
  EXPECT_EQ(QueryScalar("select xj_je from tzb_xjyh where gl_djh=?", {out}), "-0.01");
  const QString snapshot = DatabaseSnapshot();
  EXPECT_THROW(Move(TMoveKind::In, QStringLiteral("农行"), 0.004, QStringLiteral("2024-01-02")), AppError);  // 0 as stored
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
}

TEST_F(CashTest, MovementsApproveUnapproveAndRunningBalances) {
  AddBank(QStringLiteral("A"), QStringLiteral("ta"), 100, QStringLiteral("2024-01-01"));
  AddBank(QStringLiteral("B"), QStringLiteral("tb"), 0, QStringLiteral("2024-01-01"));

  const QString out = Move(TMoveKind::Out, QStringLiteral("A"), 30, QStringLiteral("2024-01-10"));
  // The number starts with the kind and the movement's own date, here XC and 240110 for
  // 2024-01-10.
  EXPECT_TRUE(out.startsWith(QStringLiteral("XC240110")));
  EXPECT_EQ(QueryScalar("select xj_je from tzb_xjyh where gl_djh=?", {out}).toDouble(), -30);
  // A payment out stores the negated amount, so -100 becomes +100 and raises the balance once
  // approved.
  const QString neg = Move(TMoveKind::Out, QStringLiteral("A"), -100, QStringLiteral("2024-01-11"));
  EXPECT_EQ(QueryScalar("select xj_je from tzb_xjyh where gl_djh=?", {neg}).toDouble(), 100);
  DeleteMove(neg);

  // Transfer: refused above the approved balance (pending rows do not count); exactly it passes.
  TMoveInput t;
  t.kind = TMoveKind::Transfer;
  t.account = QStringLiteral("A");
  t.toAccount = QStringLiteral("B");
  t.handler = QStringLiteral("张三");
  t.amount = 100.01;
  EXPECT_EQ(CheckMove(t), "转出的金额不能大于出款账户中的金额！");
  // A's approved balance is its opening 100. Had the pending 30 counted, only 70 would be left and
  // this transfer would be refused.
  t.amount = 100;
  EXPECT_EQ(CheckMove(t), "");
  // The amount is still the allowed 100, so only the equal accounts can cause the refusal.
  t.toAccount = QStringLiteral("A");
  EXPECT_EQ(CheckMove(t), "出款、入款不能为同一个账户！");
  t.toAccount = QStringLiteral("B");
  t.amount = 0;
  EXPECT_EQ(CheckMove(t), "金额必须大于0！");
  // B's approved balance is its opening 0, so even 1 is too much.
  t.account = QStringLiteral("B");
  t.toAccount = QStringLiteral("A");
  t.amount = 1;
  EXPECT_EQ(CheckMove(t), "转出的金额不能大于出款账户中的金额！");  // B holds only pending money

  // One transfer writes two rows under one number, one for each account. Its date, 2024-01-05,
  // lies before the pending payment of the 10th, which matters for the approvals below.
  const QString xz = Move(TMoveKind::Transfer, QStringLiteral("A"), 50, QStringLiteral("2024-01-05"), QStringLiteral("B"),
                          QStringLiteral(" 房租,押金"));
  // The paying row's note is trimmed and its comma turned into the full-width one, while the
  // receiving row keeps the text as typed. The two rows can therefore differ in their notes.
  EXPECT_EQ(QueryScalar("select xj_note from tzb_xjyh where gl_djh=? and xj_kmmc='A'", {xz}), "房租，押金");
  EXPECT_EQ(QueryScalar("select xj_note from tzb_xjyh where gl_djh=? and xj_kmmc='B'", {xz}), " 房租,押金");
  EXPECT_EQ(MoveModifyRefusal(xz), "只能修改出款和入款信息！");

  ASSERT_TRUE(ApproveMove(out));
  EXPECT_EQ(Running(QStringLiteral("A")), QStringList({"100", "70"}));
  // A transfer dated before the payment out: the later row's balance moves too, both accounts.
  ASSERT_TRUE(ApproveMove(xz));
  // 100 - 50 = 50 for the transfer, then 50 - 30 = 20 for the payment that was approved first but
  // is dated later.
  EXPECT_EQ(Running(QStringLiteral("A")), QStringList({"100", "50", "20"}));
  EXPECT_EQ(Running(QStringLiteral("B")), QStringList({"0", "50"}));
  EXPECT_THROW(ApproveMove(xz), AppError);  // approving twice changes nothing

  EXPECT_THROW(DeleteMove(xz), AppError);  // approved rows are un-approved first
  // One call by number takes back both rows: A's later balance returns from 20 to 70, and B keeps
  // its opening only.
  ASSERT_TRUE(UnapproveMove(xz));
  EXPECT_EQ(Running(QStringLiteral("A")), QStringList({"100", "70"}));
  EXPECT_EQ(Running(QStringLiteral("B")), QStringList({"0"}));
  // An opening row has no number, and XS is the prefix of a sale. The number decides here, and
  // both get the same refusal.
  EXPECT_EQ(MoveUnapproveRefusal(QString()), "只能取消审核出款、入款和转账信息！");
  EXPECT_EQ(MoveUnapproveRefusal(QStringLiteral("XS24010110001")), "只能取消审核出款、入款和转账信息！");
  DeleteMove(xz);
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {xz}), 0);

  // Modify a pending payment: new date and amount, number kept; an approved one is refused.
  const QString in = Move(TMoveKind::In, QStringLiteral("B"), 20, QStringLiteral("2024-01-20"));
  const qint64 row = QueryValue("select id from tzb_xjyh where gl_djh=?", {in}).toLongLong();
  // StoredMove gives the amount as it was typed, without the stored sign; the payment out below,
  // stored as -30, reads 30. Otherwise saving it unchanged through ModifyMove would turn its
  // direction.
  TMoveInput edit = StoredMove(row);
  EXPECT_EQ(edit.amount, 20);
  edit.amount = 25;
  edit.date = QDate(2024, 1, 22);
  ModifyMove(row, edit);
  // The number still carries the first date, 240120, although the row is now dated the 22nd.
  EXPECT_EQ(QueryScalar("select gl_djh||'/'||xj_rq||'/'||xj_je from tzb_xjyh where id=?", {row}), in + "/2024-01-22/25");
  EXPECT_EQ(StoredMove(QueryValue("select id from tzb_xjyh where gl_djh=?", {out}).toLongLong()).amount, 30);
  ApproveMove(in);
  EXPECT_THROW(ModifyMove(row, edit), AppError);

  // Recompute after a hand-made damage restores the walk.
  ExecSql("update tzb_xjyh set xj_ljje=12345 where xj_kmmc='A'");
  // The stored 12345 no longer equals the sum of A's rows up to each one, and CheckLedgers reports
  // that as a non-empty list.
  EXPECT_FALSE(CheckLedgers().isEmpty());
  // The start date lies before the first row, so the whole journal is computed again.
  RecomputeBalances(kAllAccounts, QDate(2000, 1, 1));
  EXPECT_EQ(Running(QStringLiteral("A")), QStringList({"100", "70"}));
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(CashTest, ListsFilterByDateAccountAndKeyword) {
  AddBank(QStringLiteral("A"), QStringLiteral("ta"), 100, QStringLiteral("2024-01-01"));
  const QString p1 = Move(TMoveKind::Out, QStringLiteral("A"), 10, QStringLiteral("2024-01-31"), {}, QStringLiteral("100%房租"));
  const QString p2 = Move(TMoveKind::In, QStringLiteral("现金"), 5, QStringLiteral("2024-02-01"));
  // As text, '2024-01-31 10:00' sorts after '2024-01-31'. A plain comparison with the end date
  // would lose the row.
  ExecSql("update tzb_xjyh set xj_rq='2024-01-31 10:00' where gl_djh=?", {p1});
  // Reads a list into "number:account" texts; an opening row, having no number, gives ":A".
  auto rows = [](const QString& sql, const QVariantList& params) {
    QStringList out;
    TQuery q;
    OpenQuery(q, sql, params);
    for (; !q.eof(); q.next()) out << q.text(QStringLiteral("gl_djh")) + u':' + q.text(QStringLiteral("xj_kmmc"));
    return out;
  };
  QString sql;
  QVariantList params;
  TCashFilter f{QDate(2024, 1, 1), QDate(2024, 1, 31), kAllAccounts, {}};
  PendingMovesSql(f, &sql, &params);
  EXPECT_EQ(rows(sql, params), QStringList({p1 + ":A"}));  // the whole end day counts
  f.key = QStringLiteral("100%");  // searched in its full-width form, not as a wildcard
  PendingMovesSql(f, &sql, &params);
  EXPECT_EQ(rows(sql, params).size(), 1);
  // With the later end date both pending rows lie in the period. A percent sign taken as a
  // wildcard would match both, so one hit proves it is searched as a character.
  f.key = QStringLiteral("%");
  f.to = QDate(2024, 2, 28);
  PendingMovesSql(f, &sql, &params);
  EXPECT_EQ(rows(sql, params).size(), 1);

  // Approval moves both rows from the pending list to the journal, which the remaining queries
  // read.
  ApproveMove(p1);
  ApproveMove(p2);
  f = TCashFilter{QDate(2024, 1, 1), QDate(2024, 1, 31), kAllAccounts, {}};
  JournalDetailSql(f, &sql, &params);
  // A's opening row and its payment; the default accounts' openings are dated today.
  EXPECT_EQ(rows(sql, params), QStringList({":A", p1 + ":A"}));
  // Summary: the closing balance at the end date, even when the keyword leaves only some rows.
  f.key = QStringLiteral("房租");
  JournalSummarySql(f, &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.text("xj_kmmc"), "A");
  // The sum covers only the row the keyword leaves, -10, while the closing balance still includes
  // the opening row: 100 - 10 = 90.
  EXPECT_EQ(q.num("sfje"), -10);
  EXPECT_EQ(q.num("ljje"), 90);
}

TEST(CashReceipt, DigitSlots) {
  struct Case {
    double amount;
    // Lowest digit first. The currency sign takes the slot above the highest digit, so 1234.56 has
    // it in wan. An amount below 1 shows no sign, twelve digits leave no room for it, and a minus
    // pushes it one slot further: -12.5 has "-" in bai and "$" in qian.
    std::vector<const char*> slots;  // fen jiao yuan shi bai qian wan shiwan baiwan qianwan yi shiyi
  } cases[] = {
      {1234.56, {"6", "5", "4", "3", "2", "1", "$", "", "", "", "", ""}},
      {0.5, {"0", "5", "", "", "", "", "", "", "", "", "", ""}},
      {1234567890.12, {"2", "1", "0", "9", "8", "7", "6", "5", "4", "3", "2", "1"}},
      {-12.5, {"0", "5", "2", "1", "-", "$", "", "", "", "", "", ""}},
  };
  const char* names[] = {"fen", "jiao", "yuan", "shi", "bai", "qian", "wan", "shiwan", "baiwan", "qianwan", "yi", "shiyi"};
  for (const Case& c : cases) {
    const QMap<QString, QString> s = ReceiptDigitSlots(c.amount, QStringLiteral("$"));
    // A missing key also reads as an empty text, so an absent slot and a blank one count as equal.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.value(QLatin1String(names[i])), QLatin1String(c.slots[i])) << c.amount << names[i];
  }
}

TEST_F(CashTest, StoredReceiptOfATransferRowIsAPaymentSlip) {
  Session().CompanyShortName = QStringLiteral("泰和");
  AddBank(QStringLiteral("A"), QStringLiteral("ta"), 100, QStringLiteral("2024-01-01"));
  const QString xz = Move(TMoveKind::Transfer, QStringLiteral("A"), 50, QStringLiteral("2024-01-05"), QStringLiteral("现金"));
  // Both rows of the transfer share the number, so the account has to pick the receiving one.
  const qint64 to = QueryValue("select id from tzb_xjyh where gl_djh=? and xj_kmmc='现金'", {xz}).toLongLong();
  const QMap<QString, QString> v = StoredReceiptVars(to);
  EXPECT_EQ(v.value("bTitle"), "泰和付款单");
  EXPECT_EQ(v.value("yuan"), "0");
  EXPECT_EQ(v.value("shi"), "5");
  // The receiving row holds +50, and on a payment slip that reads as -50.00: 0 in yuan, 5 in shi
  // and the minus above them.
  EXPECT_EQ(v.value("bai"), "-");
  EXPECT_EQ(v.value("gldjh"), xz);
}

TEST_F(CashTest, AnAccountOfPendingCollectionsOrPaymentsStays) {
  for (const char* kind : {"SK", "FK"}) {
    const qint64 id = AddBank(QStringLiteral("农行"), QStringLiteral("农行合计"), 0, QStringLiteral("2024-01-01"));
    // The registration names the account in k_fkfs and has no journal row yet, so a look at the
    // journal alone would let the account go.
    ExecSql(QStringLiteral("insert into tzb_ysyfk_dj (gl_djh, k_djlx, k_fkfs, k_sfje, k_check) values (?, ?, '农行', 50, 0)"),
            {QString::fromLatin1(kind) + QStringLiteral("24010210001"), QString::fromLatin1(kind)});
    EXPECT_EQ(AccountDeleteRefusal(QStringLiteral("农行")), "该账户还有未审核的收款或付款登记，不能删除！") << kind;
    // DeleteAccount checks by itself, so a caller that did not ask for the refusal text first is
    // stopped too.
    EXPECT_THROW(DeleteAccount(id), AppError) << kind;
    EXPECT_EQ(Id(QStringLiteral("农行")), id) << kind;
    // Once the registration is gone the account may go.
    ExecSql(QStringLiteral("delete from tzb_ysyfk_dj"));
    EXPECT_EQ(AccountDeleteRefusal(QStringLiteral("农行")), "") << kind;
    // The account has to go before the next round, which adds the same name and type again.
    DeleteAccount(id);
    EXPECT_EQ(Id(QStringLiteral("农行")), 0) << kind;
  }
}
