// Two seeded random drivers of the sales documents:
// - two workstations on one file: a write of this workstation (an approval, a cancel, a new
//   sale or receipt approved at once) and, the moment it begins its transaction, a write of
//   the other workstation, often on the same document or the same goods;
// - stale windows: a line edit or delete handed a line id and a scope from a window that
//   another window has since saved, approved, cancelled and approved again, or deleted.
// After every step the whole book check must be clean; a refused write must leave the database
// as the other workstation left it, and a stale window's write must be refused.
#include "common/randomsteps.h"
#include "common/twoworkstations.h"
#include "document/docpending.h"
#include "document/linecalc.h"
#include "document/linegate.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "salesfixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class TwoDesks : public RandomSteps {
public:
  explicit TwoDesks(unsigned seed) : RandomSteps(seed) {
    Session().AllowZeroStockOut = "0";
    Session().CurOperatorName = "admin";
    db_.addSupplier("S1", "乙工厂");
  }

  using Write = TwoWorkstations::Write;

  void runTwoWorkstations(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
      const QString date = QStringLiteral("2025-01-%1").arg(10 + i / 20, 2, 10, QLatin1Char('0'));
      const Write mine = anyWrite(date), theirs = anyWrite(date);
      desks_.step(mine, theirs);
      checkBooks({});
    }
  }

  void runStaleWindows(int steps) {
    Session().AllowZeroStockOut = "1";
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
      staleEdit();
      checkBooks({});
    }
  }

  int staleRefused = 0;

private:
  static qint64 saleId(const QString& no) { return qint64(Num("select id from tzb_lsxsd where gl_djh=?", {no})); }

  // A sale of one or two lines, saved pending; returns its number.
  QString pendingSale(const QString& date, bool header = true) {
    DocHead h;
    h.no = number("XS");
    h.date = date;
    h.partner = "K1";
    h.op = "admin";
    QList<DocLine> lines{{chance(0.5) ? "G1" : "G2", std::round(pick(1, 4)), 10, 1, 3}};
    if (chance(0.3)) lines << DocLine{"G1", 1, 10, 1, 3};
    for (const DocLine& l : lines) h.due += l.qty * l.price;
    h.paid = chance(0.5) ? h.due : 0;
    db_.saveSale(h, lines, header);
    if (header) pending_ << h.no;
    return h.no;
  }

  Write anyWrite(const QString& date) {
    const double r = pick(0, 1);
    if (r < 0.3 && !pending_.isEmpty()) {
      const QString no = one(pending_);
      return [this, no] { return approve(no); };
    }
    if (r < 0.5 && !approved_.isEmpty()) {
      const QString no = one(approved_);
      return [this, no] { return cancel(no); };
    }
    if (r < 0.6) {
      return [this, date] {
        DocHead h;
        h.no = number("CJ");
        h.date = date;
        h.partner = "S1";
        h.op = "admin";
        const double q = std::round(pick(1, 6));
        h.due = h.paid = q * 4;
        const qint64 id = db_.saveReceipt(h, {{"G2", q, 4}});
        ApprovePurchaseReceipt(id, "admin");
        return true;
      };
    }
    // A new sale, saved before the step: the write is its approval.
    const QString no = pendingSale(date);
    return [this, no] { return approve(no); };
  }

  bool approve(const QString& no) {
    const qint64 id = saleId(no);
    if (!id) return false;
    ApproveSalesDoc(id, "admin");
    pending_.removeAll(no);
    if (!approved_.contains(no)) approved_ << no;
    ++approvals;
    return true;
  }

  bool cancel(const QString& no) {
    DialogScript s;
    for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(no);
    if (Session().UnpostResult != QLatin1String("ok")) return false;
    ++cancels;
    approved_.removeAll(no);
    if (!pending_.contains(no)) pending_ << no;
    return true;
  }

  // What another window did to the document since this window read its line.
  enum class Since { Saved, Approved, ApprovedAgain, Deleted, OtherDocument };

  void staleEdit() {
    const Since since = Since(index(5));
    const QString date = QStringLiteral("2025-01-10");
    const QString no = pendingSale(date, since != Since::Saved);
    const qint64 line = qint64(Num("select min(id) from tzb_lsxssp where gl_djh=?", {no}));
    // The scope the stale window writes under.
    TLineScope scope = TLineScope::Pending(no);
    switch (since) {
      case Since::Saved: {
        scope = TLineScope::Draft(no);
        // The other window saves the draft: its header appears and the lines are pending.
        DocHead h;
        h.no = no;
        h.date = date;
        h.partner = "K1";
        h.op = "admin";
        h.due = Num("select sum(ls_zje) from tzb_lsxssp where gl_djh=?", {no});
        db_.saveSale(h, {});
        pending_ << no;
        break;
      }
      case Since::Approved:
      case Since::ApprovedAgain:
        try {
          if (!approve(no) || (since == Since::ApprovedAgain && (!cancel(no) || !approve(no)))) return;
        } catch (const AppError&) {
          return;  // short of stock: nothing to be stale about
        }
        break;
      case Since::Deleted: {
        DialogScript s;
        s.answer(MsgResult::Yes);
        if (!DeletePendingDoc(SalesDocSpec(), no)) return;
        pending_.removeAll(no);
        break;
      }
      case Since::OtherDocument:
        // The window shows another pending sale and is handed this one's line.
        scope = TLineScope::Pending(pendingSale(date));
        break;
    }
    const QString before = DatabaseSnapshot();
    // Every one of these writes is out of the window's scope now: refused, nothing written.
    DialogScript s;
    for (int i = 0; i < 2; ++i) s.answer(MsgResult::Yes);
    const LineField field = chance(0.5) ? LineField::Qty : LineField::Price;
    const double value = std::round(pick(2, 9));
    const double r = pick(0, 1);
    bool edited = false;
    if (since == Since::Saved || r < 0.3) edited = StoreLineEdit(SalesDocSpec(), scope, line, field, value);
    else if (r < 0.65) edited = ChangePendingLine(SalesDocSpec(), scope.pendingNumber, line, field, value);
    else edited = DeletePendingLine(SalesDocSpec(), scope.pendingNumber, line);
    EXPECT_FALSE(edited) << "a stale window wrote line " << line << " of " << no.toStdString();
    if (!edited) ++staleRefused;
    EXPECT_TRUE(DatabaseSnapshot() == before) << "a refused stale write wrote";
  }

  SalesDb db_;
  TF_DataModule second_{QStringLiteral("tzb.db"), QStringLiteral("second")};

public:
  TwoWorkstations desks_{*this, db_.dm(), second_};

private:
  QStringList pending_, approved_;
};

}  // namespace

TEST(RandomWorkstations, TwoWorkstationsInterleavedKeepTheBooksWhole) {
  const unsigned seed = DriverSeed(10401u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  TwoDesks desks(seed);
  desks.runTwoWorkstations(120);
  EXPECT_GT(desks.approvals, 30);
  EXPECT_GT(desks.cancels, 5);
  EXPECT_GT(desks.refusals, 3);
  EXPECT_GT(desks.desks_.interleaved, 80);  // the other workstation wrote inside this one's writes
}

TEST(RandomWorkstations, AStaleWindowWritesNoLineOfADocumentChangedSince) {
  const unsigned seed = DriverSeed(10501u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  TwoDesks desks(seed);
  desks.runStaleWindows(60);
  EXPECT_GT(desks.staleRefused, 40);
}
