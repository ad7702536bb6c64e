// The receivables windows' writes (registrations of each kind, invoices, settling a document)
// called by an operator whose account, as it stands when each one writes, lacks the window's
// right: a role without any right, a disabled operator, and a right withdrawn on another
// workstation after the window let him in. Each is refused with its window's text and writes
// nothing; approvals also ask their own right; the administrator does all of it.
#include <gtest/gtest.h>

#include <functional>

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "receivables/invoicelogic.h"
#include "receivables/regsfixture.h"
#include "receivables/regslogic.h"
#include "receivables/settlelogic.h"

namespace {

namespace rl = rightslogins;

// Runs the receivables writes as operators with differing rights and compares the whole database
// before and after. A case pairs one write with the refusal text it must give; the fixture
// prepares a document in the right state for each, and refusalOf turns returned and raised
// refusals into one string. The tests log in, take a snapshot, run the write and compare, with a
// TestUndo around each round so that the cases do not affect one another. Further tests cover the
// separate rights to approve and to change the date of money.
struct TReceivableCase {
  const char* name;
  QString refusal;
  std::function<QString()> run;  // the refusal it returned ("" for none); a raised one is caught
};

class ReceivableRights : public RegsDb {
protected:
  QString ys, sk, approvedYs, invoice, approvedInvoice;
  qint64 invoiceRow = 0, ledgerRow = 0;

  ReceivableRights() {
    Session().CurOperatorName = QStringLiteral("admin");
    // With approval on save off, ys, sk and invoice stay pending, as the approve, delete and
    // modify cases need them.
    Session().ApproveOnSave = QStringLiteral("0");
    rl::Create();
    ys = add("YS", "C1", "2026-03-02", 100);
    sk = add("SK", "C1", "2026-03-02", 40);
    approvedYs = add("YS", "C1", "2026-03-03", 50);
    // The cancelling cases need a document that is approved, so a failure here would make their
    // results worthless.
    EXPECT_EQ(ApproveRegistration(RegKind(QStringLiteral("YS")), approvedYs), RegOutcome::Done);
    QString error;
    invoice = AddInvoice(QStringLiteral("ghs"), invoiceInput(20), &error);
    // Modifying, deleting and taking out go by row id while AddInvoice returns a document number,
    // so the ids are looked up.
    invoiceRow = QueryValue(QStringLiteral("select id from tzb_fpdjb where gl_djh=?"), {invoice}).toLongLong();
    approvedInvoice = AddInvoice(QStringLiteral("ghs"), invoiceInput(30), &error);
    ApproveInvoice(approvedInvoice);
    ledgerRow = QueryValue(QStringLiteral("select id from tzb_fpdjb where gl_djh=?"), {approvedInvoice}).toLongLong();
    // The sale is wholly unpaid, so the 150 of settleInput fits within its 500.
    ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, kh_sn, u_sn, ls_yfje, ls_sfje, ls_hkje, ls_kmmc) "
                           "values ('XS26030110001', 'C1', '100001', 500, 0, 0, '现金')"));
    GiveStandInHeadersTheirLines();
  }

  static TInvoiceInput invoiceInput(double amount) {
    TInvoiceInput in;
    in.partnerSn = QStringLiteral("S1");
    in.invoiceDate = QDate(2026, 3, 5);
    in.invoiceNo = QStringLiteral("FP001");
    in.amount = amount;
    in.clerkSn = QStringLiteral("100001");
    return in;
  }
  static TSettleInput settleInput() {
    TSettleInput i;
    i.date = QStringLiteral("2026-03-05");
    i.amount = 150;
    i.clerkSn = QStringLiteral("100001");
    i.account = QStringLiteral("现金");
    return i;
  }
  // Anything but Done becomes a text that matches no refusal, so a write that quietly did nothing
  // fails both the refusal test and the success test.
  static QString outcome(RegOutcome o) { return o == RegOutcome::Done ? QString() : QStringLiteral("not done"); }

  // The lambdas read the fixture's numbers when they run, so the list must not outlive the
  // fixture. The order of the cases does not matter as long as each runs in its own undo scope.
  std::vector<TReceivableCase> cases() {
    const QString ysMenu = MenuRefusalText(QStringLiteral("应收登记！"));
    const QString skMenu = MenuRefusalText(QStringLiteral("收款登记！"));
    const QString cpMenu = MenuRefusalText(QStringLiteral("进货发票！"));
    return {
        {"SaveRegistration (YS)", ysMenu,
         [] {
           QString error;
           // The returned number is dropped here; a refusal shows in error, which stays empty when
           // the save succeeds.
           SaveRegistration(RegKind(QStringLiteral("YS")), input("YS", "2026-03-04", 10), &error);
           return error;
         }},
        {"SaveRegistration (SK)", skMenu,
         [] {
           QString error;
           SaveRegistration(RegKind(QStringLiteral("SK")), input("SK", "2026-03-04", 10), &error);
           return error;
         }},
        {"ApproveRegistration (YS)", ysMenu, [this] { return outcome(ApproveRegistration(RegKind(QStringLiteral("YS")), ys)); }},
        {"ApproveRegistration (SK)", skMenu, [this] { return outcome(ApproveRegistration(RegKind(QStringLiteral("SK")), sk)); }},
        {"CancelRegistration", ysMenu, [this] { return outcome(CancelRegistration(RegKind(QStringLiteral("YS")), approvedYs)); }},
        {"DeleteRegistration", skMenu, [this] { return outcome(DeleteRegistration(RegKind(QStringLiteral("SK")), sk)); }},
        {"AddInvoice", cpMenu,
         [] {
           QString error;
           AddInvoice(QStringLiteral("ghs"), invoiceInput(5), &error);
           return error;
         }},
        {"ModifyInvoice", cpMenu,
         [this] {
           QString error;
           ModifyInvoice(QStringLiteral("ghs"), invoiceRow, invoiceInput(25), &error);
           return error;
         }},
        {"DeleteInvoice", cpMenu, [this] { return DeleteInvoice(QStringLiteral("ghs"), invoiceRow) ? QString() : QStringLiteral("not done"); }},
        {"ApproveInvoice", cpMenu,
         [this] {
           // Nothing returned tells whether this one worked. A refusal arrives only as a raised
           // AppError, so getting past the call counts as none.
           ApproveInvoice(invoice);
           return QString();
         }},
        {"TakeOutInvoiceRow", cpMenu, [this] { return TakeOutInvoiceRow(ledgerRow); }},
        {"SettleDocument", QStringLiteral("您没有权限进行收款登记！"),
         [] {
           QString error;
           SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), settleInput(), &error);
           return error;
         }},
    };
  }

  // Some writes return their refusal and others raise it; both end up as the same text, and an
  // empty one means the write was let through.
  static QString refusalOf(const TReceivableCase& c) {
    try {
      return c.run();
    } catch (const AppError& e) {
      return e.message();
    }
  }
};

TEST_F(ReceivableRights, EveryWriteRefusesAnOperatorWithoutTheWindowsRight) {
  struct TActor {
    const char* name;
    // A null pointer means that the operator lacks the right from the start; otherwise the
    // function takes it away after the login.
    void (*afterTheWindowsCheck)();
  };
  // boss appears twice: once he loses his rights and once his account is disabled, both after the
  // window's check has passed.
  const TActor actors[] = {{"nobody", nullptr}, {"gone", nullptr}, {"boss", &rl::WithdrawEveryRight}, {"boss", &rl::DisableBoss}};
  for (const TActor& a : actors) {
    for (const TReceivableCase& c : cases()) {
      SCOPED_TRACE(std::string(a.name) + (a.afterTheWindowsCheck ? " withdrawn " : " ") + c.name);
      // Declared before the login, so it is destroyed last in the round and the next case finds
      // the fixture's documents untouched.
      TestUndo undo;
      rl::Login(QString::fromLatin1(a.name));
      if (a.afterTheWindowsCheck) {
        ASSERT_TRUE(HasRight(QStringLiteral("wlzk"), 1));  // the window let him in
        // HasRight has just said yes, so only a check of the account made by the write itself can
        // refuse now.
        a.afterTheWindowsCheck();
      }
      // The snapshot is taken after the login and the withdrawal, since both may change the
      // database and only the write is to be measured.
      const QString before = DatabaseSnapshot();
      EXPECT_EQ(refusalOf(c).toStdString(), c.refusal.toStdString());
      EXPECT_EQ(DatabaseSnapshot(), before);
      rl::Logout();
    }
  }
}

// The window's right without the approval's: approvals and their cancelling are refused with
// the approval's own text; saving with approve-on-save leaves the invoice or the collection
// pending.
TEST_F(ReceivableRights, ApprovalsAskTheirOwnRight) {
  QString wlzk = rl::kNone;
  // Rights are counted from 1 and the string from 0, so right 12 is the character at index 11.
  for (int n : {1, 2, 12}) wlzk[n - 1] = u'1';
  // This is the role of the operator nobody, who logs in below; it must be changed before he does.
  ExecSql(QStringLiteral("update tzb_role set wlzk=? where r_sn='900003'"), {wlzk});
  const TRegKind& YS = RegKind(QStringLiteral("YS"));
  const TRegKind& SK = RegKind(QStringLiteral("SK"));
  const struct {
    const char* name;
    std::function<void()> run;
    const char* refusal;
  } approvals[] = {
      {"ApproveRegistration (YS)", [&] { ApproveRegistration(YS, ys); }, "您没有权限进行应收款登记审核！"},
      {"CancelRegistration (YS)", [&] { CancelRegistration(YS, approvedYs); }, "您没有权限进行应收款登记审核！"},
      {"ApproveRegistration (SK)", [&] { ApproveRegistration(SK, sk); }, "您没有权限进行收款登记审核！"},
      {"ApproveInvoice", [&] { ApproveInvoice(invoice); }, "您没有权限进行进货发票审核！"},
  };
  for (const auto& c : approvals) {
    SCOPED_TRACE(c.name);
    TestUndo undo;
    rl::Login(QStringLiteral("nobody"));
    const QString before = DatabaseSnapshot();
    // Wraps the call in a case just to reuse refusalOf; the empty refusal field is not read.
    // Holding c by reference is fine because the lambda runs within this round.
    EXPECT_EQ(refusalOf({c.name, {}, [&c] { c.run(); return QString(); }}).toStdString(), c.refusal);
    EXPECT_EQ(DatabaseSnapshot(), before);
    rl::Logout();
  }
  // Set only after the loop, because approving on save is what the two writes below must decline
  // to do for want of the approval right.
  Session().ApproveOnSave = QStringLiteral("1");
  rl::Login(QStringLiteral("nobody"));
  QString error;
  const QString fp = AddInvoice(QStringLiteral("ghs"), invoiceInput(7), &error);
  ASSERT_FALSE(fp.isEmpty()) << error.toStdString();
  // The invoice is saved but fp_check stays 0: lacking the approval right holds back the approval,
  // not the saving.
  EXPECT_EQ(QueryValue(QStringLiteral("select fp_check from tzb_fpdjb where gl_djh=?"), {fp}).toInt(), 0);
  // The collection made from a sale follows the same rule, with its state in k_check of
  // tzb_ysyfk_dj.
  const QString paid = SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), settleInput(), &error);
  ASSERT_FALSE(paid.isEmpty()) << error.toStdString();
  EXPECT_EQ(QueryValue(QStringLiteral("select k_check from tzb_ysyfk_dj where gl_djh=?"), {paid}).toInt(), 0);
  rl::Logout();
}

TEST_F(ReceivableRights, TheAdministratorAndAnOperatorWithTheRightDoAllOfIt) {
  // The same cases as in the refusal test run here, which shows that the refusals there come from
  // the rights and not from unusable input.
  for (const char* actor : {"chief", "boss"}) {
    for (const TReceivableCase& c : cases()) {
      SCOPED_TRACE(std::string(actor) + " " + c.name);
      TestUndo undo;
      rl::Login(QString::fromLatin1(actor));
      const QString before = DatabaseSnapshot();
      EXPECT_EQ(refusalOf(c).toStdString(), "");
      // An empty refusal alone could also come from a write that did nothing, so the database must
      // have changed as well.
      EXPECT_NE(DatabaseSnapshot(), before);
      rl::Logout();
    }
  }
}

// The date of a collection or payment is the operator's only with the right to change it
// (wlzk 11) as his account stands when it is written: without it (never held, or withdrawn
// after the window enabled the date) a new one is dated today and a changed one keeps its date.
TEST_F(ReceivableRights, TheDateOfMoneyNeedsTheDateRightInTheWrite) {
  const TRegKind& SK = RegKind(QStringLiteral("SK"));
  const QString today = posting::TodayText();
  const struct {
    const char* name;
    std::function<QString()> write;  // the number written
    // A new document falls back to today, a changed one to the date it already had.
    QString kept;                    // its date without the right
    QString typed;                   // its date with it
  } writes[] = {
      {"new collection", [&] { QString e; return SaveRegistration(SK, input("SK", "2026-03-04", 10), &e); }, today,
       QStringLiteral("2026-03-04")},
      {"changed collection",
       [&] {
         TRegInput in = input("SK", "2026-03-04", 45);
         // The number makes this a change of sk, dated 2026-03-02, and not a new collection;
         // without the date right it must keep that date.
         in.docNo = sk;
         QString e;
         return SaveRegistration(SK, in, &e);
       },
       QStringLiteral("2026-03-02"), QStringLiteral("2026-03-04")},
      {"settling a document",
       [] { QString e; return SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), settleInput(), &e); },
       today, QStringLiteral("2026-03-05")},
  };
  const auto dateOf = [](const QString& no) {
    // The number returned by the write leads back to its row, so the test reads the date that was
    // stored, not the one passed in.
    return QueryValue(QStringLiteral("select k_rq from tzb_ysyfk_dj where gl_djh=? and k_djlx='SK'"), {no}).toString();
  };
  QString open = rl::kNone;
  // Right 2 sits at index 1, and right 11, the date right, at index 10 below.
  open[1] = u'1';  // 收款登记 only
  QString withDate = open;
  withDate[10] = u'1';
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    for (const char* how : {"never held", "withdrawn", "held"}) {
      SCOPED_TRACE(how);
      TestUndo undo;
      // The role is set before the login, so that in the withdrawn and held rounds the operator
      // starts with the date right.
      ExecSql(QStringLiteral("update tzb_role set wlzk=? where r_sn='900003'"),
              {QString::fromLatin1(how) == QLatin1String("never held") ? open : withDate});
      rl::Login(QStringLiteral("nobody"));
      // Makes sure the round starts as its name says: the date right is there in two of the three,
      // also in the one about to lose it.
      ASSERT_EQ(HasRight(QStringLiteral("wlzk"), 11), QString::fromLatin1(how) != QLatin1String("never held"));
      // Taken away between the check above and the write, so a write relying on the earlier answer
      // would wrongly keep the typed date.
      if (QString::fromLatin1(how) == QLatin1String("withdrawn"))
        ExecSql(QStringLiteral("update tzb_role set wlzk=? where r_sn='900003'"), {open});
      const QString no = w.write();
      ASSERT_FALSE(no.isEmpty());
      // Only the first ten characters, the date itself, are compared, as the stored text may go on
      // with a time. Withdrawn must give the same date as never held.
      EXPECT_EQ(dateOf(no).left(10), QString::fromLatin1(how) == QLatin1String("held") ? w.typed : w.kept);
      rl::Logout();
    }
  }
}

}  // namespace
