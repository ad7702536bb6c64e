// An approval stands or falls as a whole: an error at any point, or the process being killed,
// leaves the document either fully posted or exactly as it was.
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/paymentpost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "platform/apperror.h"

#include <QElapsedTimer>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fixture gives every test one goods with 20 pieces in stock, a customer and a supplier. The
// tests save drafts, interrupt their approval by an exception or by SIGKILL, and compare the
// database with its state before. Afterwards an undisturbed approval must still post, or the
// surviving books must agree with each document's status.
class Atomic : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CostMethod = "1";
    Session().InvoicesEnabled = "1";
    db.addGoods("G1", "螺丝", 5);
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.openingStock("G1", "100001", "2025-01-01", 20, 5);
  }
  DocHead head(const QString& no, const QString& partner, double due, double paid) {
    DocHead h;
    h.no = no;
    h.date = "2025-01-10";
    h.partner = partner;
    h.due = due;
    h.paid = paid;
    h.freightPayer = "我方付运费";
    // Freight borne by our side gives an approved sale a second cash row beside the customer's
    // payment, so the cash ledger too can be caught half written.
    h.freight = 3;
    return h;
  }
  // Returns the id of the second document only, the one to approve. Its lines add up to the amount
  // due, 4 × 20 + 1 × 20 = 100, of which 60 is paid.
  qint64 sale(const QString& no) {
    DocHead other = head(no, "K1", 10, 10);
    other.op = "B";  // a clashing draft of another operator, renumbered inside the approval
    db.saveSale(other, {{"G1", 1, 10}});
    return db.saveSale(head(no, "K1", 100, 60), {{"G1", 4, 20, 1, 5}, {"G1", 1, 20, 1, 5}});
  }
};

// A type of its own lets EXPECT_THROW tell the planted error from a real AppError, while code that
// handles AppError treats both alike.
struct Injected : AppError {
  Injected() : AppError(QStringLiteral("injected")) {}
};

}  // namespace

TEST_F(Atomic, AnErrorAtAnyStepLeavesTheDatabaseAsItWas) {
  struct Kind {
    const char* name;
    std::function<void()> approve;
    QStringList steps;
  };
  // All drafts exist before the first snapshot, so within the loop only approvals can change the
  // database.
  const qint64 saleId = sale("XS25011010001");
  const qint64 returnId = db.saveSalesReturn(head("XT25011010001", "K1", -20, -20), {{"G1", 2, 10, 1, 4}});
  const qint64 receiptId = db.saveReceipt(head("CJ25011010001", "S1", 30, 10), {{"G1", 5, 6}});
  const qint64 preturnId = db.savePurchaseReturn(head("CT25011010001", "S1", -12, 0), {{"G1", 2, 6}});
  db.saveMoneyDoc("SK25011010001", "SK", "K1", "2025-01-10", 30, 0.5);
  db.saveMoneyDoc("FK25011010001", "FK", "S1", "2025-01-10", 40, 1);
  const QList<Kind> kinds = {
      {"sale", [&] { ApproveSalesDoc(saleId, "admin"); },
       {"renumbered", "approved", "sales.cash", "sales.lines", "sales.ledger", "sales.walk", "posted"}},
      {"sales return", [&] { ApproveSalesReturn(returnId, "admin"); },
       {"renumbered", "approved", "return.money", "return.ledger", "posted"}},
      {"receipt", [&] { ApprovePurchaseReceipt(receiptId, "admin"); },
       {"renumbered", "approved", "receipt.money", "receipt.ledger", "receipt.walk", "posted"}},
      {"purchase return", [&] { ApprovePurchaseReturn(preturnId, "admin"); },
       {"renumbered", "approved", "preturn.money", "preturn.ledger", "posted"}},
      {"collection", [] { ApproveCollection("SK25011010001"); }, {"money.ledger", "money.cash"}},
      {"payment", [] { ApprovePayment("FK25011010001"); }, {"money.ledger", "money.cash"}},
  };
  // Each kind is approved for good at the end of its turn, so the next kind fails and posts on
  // books that the earlier ones have already moved.
  for (const Kind& k : kinds) {
    for (const QString& step : k.steps) {
      SCOPED_TRACE(std::string(k.name) + " at " + step.toStdString());
      const QString before = DatabaseSnapshot();
      bool reached = false;
      posting::SetCheckpointHook([&](const char* s) {
        if (step == QLatin1String(s)) {
          reached = true;
          throw Injected();
        }
      });
      EXPECT_THROW(k.approve(), Injected);
      // The hook refers to locals of this loop turn and would also break the real approval below,
      // so it is removed before either matters.
      posting::SetCheckpointHook({});
      EXPECT_TRUE(reached);
      EXPECT_EQ(DatabaseSnapshot(), before);
      // Equal contents alone would not show that the failed approval also closed its transaction.
      EXPECT_EQ(F_DataModule->txDepth, 0);
    }
    const QString before = DatabaseSnapshot();
    k.approve();  // and without the fault it posts
    // An approval that did nothing would pass all the comparisons above; this rules it out.
    EXPECT_NE(DatabaseSnapshot(), before) << k.name;
  }
  // Operator B's draft began with the same number and must not be approved along with the sale.
  EXPECT_EQ(RowCount("tzb_lsxsd", "ls_status=1"), 1);
  EXPECT_EQ(RowCount("tzb_ysyfk_dj", "k_check=1"), 2);
  EXPECT_TRUE(CheckLedgers(LedgerCheckOptions{2, 2, 2, true, true}).isEmpty());
}

namespace {

// Runs work in a child process with its own connection to the same database file and returns
// its wait status. The child leaves with _exit so that nothing of the parent is torn down twice.
int inChild(const std::function<void()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      // An SQLite connection must not be used across a fork, so the child opens its own and leaves
      // the inherited one alone.
      F_DataModule = new TF_DataModule(QStringLiteral("tzb.db"), QStringLiteral("crashchild"));
      work();
    } catch (...) {
      // An exception must not climb into the child's copy of the test runner; it becomes exit code
      // 3 instead.
      code = 3;
    }
    _exit(code);
  }
  int status = 0;
  // Waiting here means the child is gone before the caller looks at the database.
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST_F(Atomic, AKilledApprovalLeavesTheDocumentUntouched) {
  const qint64 id = sale("XS25011010001");
  const QString before = DatabaseSnapshot();
  for (const char* step : {"renumbered", "sales.cash", "sales.ledger", "sales.walk", "posted"}) {
    SCOPED_TRACE(step);
    const int status = inChild([&] {
      // Set inside the child, the hook never exists in the parent. SIGKILL cannot be caught, so no
      // destructor or rollback runs and only the database's own recovery can undo the partial
      // work.
      posting::SetCheckpointHook([step](const char* s) {
        if (std::strcmp(s, step) == 0) raise(SIGKILL);
      });
      ApproveSalesDoc(id, "admin");
    });
    // If the child was not killed, it may have posted the sale, which would spoil the remaining
    // rounds, so the test stops here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // A child that is not killed posts the whole document.
  const int status = inChild([&] { ApproveSalesDoc(id, "admin"); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where id=?", {id}), 1);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh='XS25011010001'"), 2);
  // The opening stock of 20 covers both lines, so each matches a single lot.
  EXPECT_EQ(RowCount("tzb_cklist", "gl_djh='XS25011010001'"), 2);
  EXPECT_TRUE(CheckLedgers(LedgerCheckOptions{2, 2, 2, true, true}).isEmpty());
}

TEST_F(Atomic, KilledAtARandomMomentEveryDocumentIsAllOrNothing) {
  QList<qint64> ids;
  for (int i = 0; i < 120; ++i) {
    // For i = 25 this gives XS25011510026, dated 2025-01-15. Dates run from the 10th to the 29th
    // and start over, so from the 21st sale on approvals are back-dated among rows already posted.
    const QString no = QStringLiteral("XS2501%1%2").arg(10 + i % 20).arg(10001 + i);
    DocHead h = head(no, "K1", 20, 15);
    h.date = QStringLiteral("2025-01-%1").arg(10 + i % 20);
    ids << db.saveSale(h, {{"G1", 1, 12}, {"G1", 1, 8}});
  }
  std::mt19937 rng(4242);
  const pid_t pid = fork();
  if (pid == 0) {
    F_DataModule = new TF_DataModule(QStringLiteral("tzb.db"), QStringLiteral("crashchild"));
    for (qint64 id : ids) ApproveSalesDoc(id, "admin");
    _exit(0);
  }
  // Let the child get well into its work, then kill it without warning, somewhere inside one
  // of its next approvals.
  const int target = std::uniform_int_distribution<int>(10, 80)(rng);
  // The 60-second limit keeps a stuck child from hanging the test.
  QElapsedTimer waited;
  waited.start();
  while (RowCount("tzb_lsxsd", "ls_status=1") < target && waited.elapsed() < 60000) usleep(200);
  // Up to 3 ms of extra delay moves the kill off the moment at which a commit was just seen.
  usleep(useconds_t(std::uniform_int_distribution<int>(0, 3000)(rng)));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);

  int posted = 0;
  // The document's own status decides what each ledger must hold: the full set of rows or none.
  for (qint64 id : ids) {
    const QString no = Text("select gl_djh from tzb_lsxsd where id=?", {id});
    const bool approved = Num("select ls_status from tzb_lsxsd where id=?", {id}) == 1;
    SCOPED_TRACE(no.toStdString());
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {no}), approved ? 2 : 0);
    EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {no}), approved ? 2 : 0);  // sale and freight
    EXPECT_EQ(RowCount("tzb_ysyfk", "gl_djh=?", {no}), approved ? 1 : 0);
    EXPECT_EQ(RowCount("tzb_fpdjb", "gl_djh=?", {no}), approved ? 1 : 0);
    EXPECT_EQ(RowCount("tzb_log", "log_note like ?", {QStringLiteral("%") + no + QStringLiteral("%")}), approved ? 1 : 0);
    posted += approved;
  }
  std::printf("[ killed after %d of %d approvals ]\n", posted, int(ids.size()));
  // More may be posted than the target, since the child goes on working until the signal arrives.
  EXPECT_GE(posted, target);
  // Had all 120 been approved, the kill would have interrupted nothing.
  EXPECT_LT(posted, int(ids.size()));
  EXPECT_TRUE(CheckLedgers(LedgerCheckOptions{2, 2, 2, true, true}).isEmpty());
}
