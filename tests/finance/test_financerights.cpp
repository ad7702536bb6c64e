// The finance windows' writes (cash and bank, expenses and income, fixed assets) called by an
// operator whose account, as it stands when each one writes, lacks the window's right: a role
// without any right, a disabled operator, and a right withdrawn on another workstation after
// the window let him in. Each is refused with the main window's text of the window's command
// and writes nothing; an approval also asks its own right; the administrator does all of it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/sessionfixture.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "finance/assetcards.h"
#include "finance/assetlogic.h"
#include "finance/cashlogic.h"
#include "finance/expenselogic.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"

namespace {

namespace rl = rightslogins;

// One write to be tried under some login. The tests call arrange first when it is set, then log
// in, then pass the case to refusalOf, which calls run. An empty arrange means SetUp's rows are
// enough.
struct TFinanceCase {
  const char* name;
  const char* menu;  // the command's name in the main window's refusal
  std::function<void()> run;
  std::function<void()> arrange = {};  // done as the administrator before the login
};

// Holds one row of each kind the writes need, and the table of writes. The lambdas in the table
// capture this and read the ids when they run, so a case must not outlive its fixture object.
class FinanceRights : public SessionDbTest {
protected:
  QTemporaryDir dir;
  // Row ids, 0 until filled. SetUp fills all but emptyAccount, which the arrange step of the
  // DeleteAccount case sets.
  qint64 account = 0, emptyAccount = 0, expenseType = 0, card = 0, category = 0, param = 0, change = 0, lending = 0, disposal = 0;
  // Document numbers, not row ids. The pending pair stays unapproved for the modify, delete and
  // approve cases; the approved pair is for the cancelling ones.
  QString pendingMove, approvedMove, pendingExpense, approvedExpense;

  static TMoveInput Move(double amount) {
    TMoveInput in;
    in.kind = TMoveKind::In;
    in.account = QStringLiteral("农行");
    in.amount = amount;
    in.handler = QStringLiteral("张三");
    in.date = QDate(2024, 2, 1);
    return in;
  }
  // The handler U1 is the operator SetUp inserts into tzb_user, so that insert has to come before
  // the first expense.
  static TExpenseInput Expense(double amount) {
    TExpenseInput in;
    in.type = QStringLiteral("费用");
    in.account = QStringLiteral("农行");
    in.handlerSn = QStringLiteral("U1");
    in.deptSn = QStringLiteral("100001");
    in.amount = amount;
    in.date = QDate(2024, 2, 1);
    return in;
  }
  // Reads back the id of a row whose add function's result is not used here. Call it right after
  // the add, before anything else inserts into that table. The table name is pasted into the SQL
  // because a name cannot be bound as a parameter, so pass literals only.
  static qint64 LastId(const char* table) {
    return QueryValue(QStringLiteral("select max(id) from %1").arg(QLatin1String(table))).toLongLong();
  }

  // The order matters: the account comes before the moves and expenses that name it, and card A1
  // before its change, lending and disposal. A failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetProgramDir(dir.path());
    Session().CurrencySymbol = QStringLiteral("￥");
    rl::Create();
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy) values ('U1','张三',0)");
    // What the writes work on, entered by the administrator.
    TAccountInput a;
    a.name = QStringLiteral("农行");
    a.type = QStringLiteral("银行");
    a.amount = 1000;
    a.date = QDate(2024, 1, 1);
    account = AddAccount(a);
    pendingMove = AddMove(Move(10));
    approvedMove = AddMove(Move(20));
    // Without a real approval the UnapproveMove case would have nothing to cancel, so the setup
    // stops here if it did not succeed.
    ASSERT_TRUE(ApproveMove(approvedMove));
    pendingExpense = AddExpense(Expense(5));
    approvedExpense = AddExpense(Expense(6));
    ASSERT_TRUE(ApproveExpense(approvedExpense));
    AddExpenseType(QStringLiteral("差旅"), {}, false);
    expenseType = LastId("tzb_fylx");
    card = AddAssetCard(TestAssetCard(QStringLiteral("A1")), {});
    category = AddAssetCategory();
    param = AddAssetParam(kAssetApprover);
    TAssetChange ch;
    ch.date = QDate(2024, 2, 3);
    ch.reason = QStringLiteral("调拨");
    AddAssetChange(QStringLiteral("A1"), ch);
    change = LastId("tzb_gdzcbg");
    TAssetLending l;
    // Two units, so that the ModifyAssetLending case, which sets 3, really changes the row.
    l.quantity = 2;
    AddAssetLending(QStringLiteral("A1"), l);
    lending = LastId("tzb_gdzcjy");
    TAssetDisposal d;
    AddAssetDisposal(QStringLiteral("A1"), d);
    disposal = LastId("tzb_gdzcbf");
  }

  // Every entry runs inside its own TestUndo, so entries may spend the same row: DeleteMove and
  // ApproveMove both take pendingMove. Each must change the database when allowed, because the
  // last test demands a different snapshot. That is why RecomputeBalances first has xj_ljje set to
  // 0: correct balances would be recomputed to the same values. A new write needs an entry that
  // meets this too.
  std::vector<TFinanceCase> cases() {
    const char* cash = "现金银行！";
    const char* fy = "费用及收入！";
    const char* zc = "固定资产！";
    return {
        {"AddAccount", cash,
         [] {
           TAccountInput a;
           a.name = QStringLiteral("工行");
           a.type = QStringLiteral("工行合计");
           AddAccount(a);
         }},
        {"ModifyAccount", cash,
         [this] {
           TAccountInput a;
           a.name = QStringLiteral("农行");
           a.type = QStringLiteral("银行");
           // Name and type repeat what SetUp entered; the note is the new value.
           a.note = QStringLiteral("改");
           ModifyAccount(account, a, false);
         }},
        {"DeleteAccount", cash, [this] { DeleteAccount(emptyAccount); },
         [this] {
           TAccountInput a;  // an account without business: one that has some stays
           a.name = QStringLiteral("空户");
           a.type = QStringLiteral("空户合计");
           // The id is stored in the fixture, where run picks it up after the login. It belongs to
           // this one pass, and the next pass arranges a new account and overwrites it.
           emptyAccount = AddAccount(a);
         }},
        {"SetOpeningAmount", cash, [this] { SetOpeningAmount(account, 2000); }},
        {"AddMove", cash, [] { AddMove(Move(30)); }},
        {"ModifyMove", cash,
         [this] {
           // ModifyMove takes the row id while AddMove gave a document number, hence the lookup.
           // The amount goes from 10 to 11.
           ModifyMove(QueryValue("select id from tzb_xjyh where gl_djh=?", {pendingMove}).toLongLong(), Move(11));
         }},
        {"DeleteMove", cash, [this] { DeleteMove(pendingMove); }},
        {"ApproveMove", cash, [this] { ApproveMove(pendingMove); }},
        {"UnapproveMove", cash, [this] { UnapproveMove(approvedMove); }},
        {"RecomputeBalances", cash, [] { RecomputeBalances(QStringLiteral("农行"), QDate(2024, 1, 1)); },
         [] { ExecSql("update tzb_xjyh set xj_ljje=0"); }},
        {"AddExpense", fy, [] { AddExpense(Expense(7)); }},
        {"ModifyExpense", fy,
         [this] {
           // Same lookup by document number, in the expense table; the amount goes from 5 to 8.
           ModifyExpense(QueryValue("select id from tzb_yyfy where gl_djh=?", {pendingExpense}).toLongLong(), Expense(8));
         }},
        {"DeleteExpense", fy, [this] { DeleteExpense(pendingExpense); }},
        {"ApproveExpense", fy, [this] { ApproveExpense(pendingExpense); }},
        {"UnapproveExpense", fy, [this] { UnapproveExpense(approvedExpense); }},
        {"AddExpenseType", fy, [] { AddExpenseType(QStringLiteral("房租"), {}, false); }},
        {"RenameExpenseType", fy, [this] { RenameExpenseType(expenseType, QStringLiteral("出差"), {}); }},
        {"DeleteExpenseType", fy, [this] { DeleteExpenseType(expenseType); }},
        {"AddAssetCard", zc, [] { AddAssetCard(TestAssetCard(QStringLiteral("A2")), {}); }},
        {"ModifyAssetCard", zc,
         [this] {
           // Starts from the stored card so that only the name differs. This read happens inside
           // run, so it is done under the tested login.
           TAssetCard c = StoredAssetCard(card);
           c.name = QStringLiteral("车床");
           ModifyAssetCard(card, c, false, {});
         }},
        {"CopyAssetCard", zc, [this] { CopyAssetCard(card, QStringLiteral("A3")); }},
        {"DeleteAssetCard", zc, [this] { DeleteAssetCard(card); }},
        {"SetAssetsKeeperOrLocation", zc, [this] { SetAssetsKeeperOrLocation({card}, QStringLiteral("cfdd"), QStringLiteral("二楼")); }},
        {"AddAssetCategory", zc, [] { AddAssetCategory(); }},
        {"RenameAssetCategory", zc, [this] { RenameAssetCategory(category, QStringLiteral("车辆")); }},
        {"DeleteAssetCategory", zc, [this] { DeleteAssetCategory(category); }},
        {"AddAssetParam", zc, [] { AddAssetParam(kAssetApprover); }},
        {"RenameAssetParam", zc, [this] { RenameAssetParam(param, QStringLiteral("王五")); }},
        {"DeleteAssetParam", zc, [this] { DeleteAssetParam(param); }},
        {"AddAssetChange", zc,
         [] {
           TAssetChange ch;
           ch.date = QDate(2024, 3, 1);
           AddAssetChange(QStringLiteral("A1"), ch);
         }},
        {"ModifyAssetChange", zc,
         [this] {
           TAssetChange ch;
           ch.date = QDate(2024, 3, 2);
           ch.reason = QStringLiteral("改");
           ModifyAssetChange(change, ch);
         }},
        {"DeleteAssetChange", zc, [this] { DeleteAssetChange(change); }},
        {"AddAssetLending", zc, [] { AddAssetLending(QStringLiteral("A1"), TAssetLending{}); }},
        {"ModifyAssetLending", zc,
         [this] {
           TAssetLending l;
           l.quantity = 3;
           ModifyAssetLending(lending, l);
         }},
        {"ReturnAssetLending", zc, [this] { ReturnAssetLending(lending, QStringLiteral("好"), QDate(2024, 5, 1)); }},
        {"DeleteAssetLending", zc, [this] { DeleteAssetLending(lending); }},
        {"AddAssetDisposal", zc, [] { AddAssetDisposal(QStringLiteral("A1"), TAssetDisposal{}); }},
        {"ModifyAssetDisposal", zc,
         [this] {
           TAssetDisposal d;
           d.quantity = 2;
           ModifyAssetDisposal(disposal, d);
         }},
        {"DeleteAssetDisposal", zc, [this] { DeleteAssetDisposal(disposal); }},
        {"RunDepreciation", zc, [] { RunDepreciation(QDateTime(QDate(2025, 6, 1), QTime(9, 0))); }},
    };
  }

  // Returns the refusal text, or an empty string when the write went through. Only AppError counts
  // as a refusal; another exception leaves this function and fails the test.
  static QString refusalOf(const TFinanceCase& c) {
    try {
      c.run();
    } catch (const AppError& e) {
      return e.message();
    }
    return {};
  }
};

TEST_F(FinanceRights, EveryWriteRefusesAnOperatorWithoutTheWindowsRight) {
  struct TActor {
    const char* name;
    // Null when the login is to be refused as it stands. Otherwise it is called after the login,
    // to take the right away while the session is already open.
    void (*afterTheWindowsCheck)();
  };
  const TActor actors[] = {{"nobody", nullptr}, {"gone", nullptr}, {"boss", &rl::WithdrawEveryRight}, {"boss", &rl::DisableBoss}};
  for (const TActor& a : actors) {
    for (const TFinanceCase& c : cases()) {
      SCOPED_TRACE(std::string(a.name) + (a.afterTheWindowsCheck ? " withdrawn " : " ") + c.name);
      // Declared before arrange so that the arranged rows are undone along with whatever the write
      // did.
      TestUndo undo;
      if (c.arrange) c.arrange();
      rl::Login(QString::fromLatin1(a.name));
      if (a.afterTheWindowsCheck) {
        // Shows that the later refusal comes from the change made next, not from a right boss
        // never had. This one right is asked whichever window the case belongs to.
        ASSERT_TRUE(HasRight(QStringLiteral("rcgl"), 8));  // the window let him in
        a.afterTheWindowsCheck();
      }
      // Taken after arrange, login and withdrawal, so that their own changes are not mistaken for
      // something the refused write did.
      const QString before = DatabaseSnapshot();
      EXPECT_EQ(refusalOf(c).toStdString(), MenuRefusalText(QString::fromUtf8(c.menu)).toStdString());
      EXPECT_EQ(DatabaseSnapshot(), before);
      // Ends the tested login, since the next case's arrange step must run as the administrator
      // again.
      rl::Logout();
    }
  }
}

// The approvals and their cancelling ask the approval's right as well: the window's right alone
// is refused, with the approval's own text.
TEST_F(FinanceRights, ApprovalsAskTheirOwnRight) {
  QString rcgl = rl::kNone;
  rcgl[6] = u'1';  // expenses and income
  rcgl[7] = u'1';  // cash and bank
  // Done outside the loop's TestUndo, so the two window rights hold for every approval below and
  // for the writes after the loop.
  ExecSql(QStringLiteral("update tzb_role set rcgl=? where r_sn='900003'"), {rcgl});
  const struct {
    const char* name;
    std::function<void()> run;
    const char* refusal;
  } approvals[] = {
      {"ApproveMove", [this] { ApproveMove(pendingMove); }, "您没有权限进行现金银行审核！"},
      {"UnapproveMove", [this] { UnapproveMove(approvedMove); }, "您没有权限进行现金银行审核！"},
      {"ApproveExpense", [this] { ApproveExpense(pendingExpense); }, "您没有权限进行费用及收入审核！"},
      {"UnapproveExpense", [this] { UnapproveExpense(approvedExpense); }, "您没有权限进行费用及收入审核！"},
  };
  for (const auto& c : approvals) {
    SCOPED_TRACE(c.name);
    TestUndo undo;
    rl::Login(QStringLiteral("nobody"));
    const QString before = DatabaseSnapshot();
    // Wraps the approval in a TFinanceCase to reuse refusalOf, which does not read the menu name,
    // so that stays empty.
    EXPECT_EQ(refusalOf({c.name, "", c.run}).toStdString(), c.refusal);
    EXPECT_EQ(DatabaseSnapshot(), before);
    rl::Logout();
  }
  // The window's other writes are his.
  rl::Login(QStringLiteral("nobody"));
  // A returned document number shows the move was saved. A refusal would throw AppError, which
  // nothing catches here, and fail the test.
  EXPECT_FALSE(AddMove(Move(40)).isEmpty());
  EXPECT_FALSE(AddExpense(Expense(9)).isEmpty());
  rl::Logout();
}

// Runs the same table as the refusal test with logins that hold the rights. If a case failed here
// for bad input, its refusal there would prove little about rights.
TEST_F(FinanceRights, TheAdministratorAndAnOperatorWithTheRightDoAllOfIt) {
  for (const char* actor : {"chief", "boss"}) {
    for (const TFinanceCase& c : cases()) {
      SCOPED_TRACE(std::string(actor) + " " + c.name);
      TestUndo undo;
      if (c.arrange) c.arrange();
      rl::Login(QString::fromLatin1(actor));
      const QString before = DatabaseSnapshot();
      EXPECT_EQ(refusalOf(c).toStdString(), "");
      // An empty message alone would also fit a write that quietly did nothing, so the snapshot
      // has to differ as well.
      EXPECT_NE(DatabaseSnapshot(), before);
      rl::Logout();
    }
  }
}

}  // namespace
