// A seeded random driver of stale windows on purchase receipts, returns and orders: a line written from a
// grid read before another window saved the draft, approved the receipt (or cancelled and
// approved it again) or deleted it, or from a window that shows another receipt. Every line
// writer of the kind must leave the database as it was, and the books stay whole.
#include "common/randomsteps.h"
#include "common/stalewindow.h"
#include "document/docpending.h"
#include "document/linecalc.h"
#include "ledger/unpost.h"
#include "purchasefixture.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchaseline.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchasereturn.h"

#include <gtest/gtest.h>

namespace {

// Describes receipts, returns and orders as sets of callbacks for StaleWindows. The random draws
// come from the seeded base class, so the same seed repeats the same documents. Some callbacks
// hold this object's pointer, so it must outlive the windows that use them.
class StalePurchases : public RandomSteps {
public:
  // The setting is made in the body, after the base and db_ have been constructed.
  explicit StalePurchases(unsigned seed) : RandomSteps(seed) { Session().AllowZeroStockOut = "1"; }

  StaleKind receipts() {
    StaleKind k;
    k.name = "purchase receipt";
    // Returns the number of a draft, or of a saved pending receipt when asked for one; an empty
    // number reports a failed save. The line count is drawn once, before the loop starts.
    k.make = [this](bool pending) {
      const QString no = PurchaseDb::firstNumber();
      for (int i = 0, lines = 1 + index(2); i < lines; ++i) PurchaseDb::scan(no, chance(0.5) ? "6901" : "6902");
      if (!pending) return no;
      // Keeps the save from approving at once, since the driver needs the receipt to stay pending.
      Session().ApproveOnSave = "0";
      const TSaveResult r = PurchaseDb::save(PurchaseDb::input(no));
      return r.saved ? r.number : QString();
    };
    // Yields 0 when the receipt has no lines left, instead of a null.
    k.firstLine = [](const QString& no) { return qint64(Num("select coalesce(min(id),0) from tzb_jhsp where j_sn=?", {no})); };
    k.save = [](const QString& no) {
      Session().ApproveOnSave = "0";
      return PurchaseDb::save(PurchaseDb::input(no)).saved;
    };
    k.approve = [](const QString& no) { return ApprovePurchaseNumber(no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) {
      // UnpostDocument reports through the session. The old result is cleared first so that an
      // earlier "ok" is not taken for this call's.
      Session().UnpostResult.clear();
      UnpostDocument(no);
      return Session().UnpostResult == QLatin1String("ok");
    };
    k.remove = [](const QString& no) { return DeletePendingDoc(PurchaseDocSpec(), no); };
    // Each writer returns true if it wrote. The scope is what the stale window still believes, its
    // number and whether it is pending, while the line id comes from the earlier read.
    k.writers = {
        {"line editor",
         [](const TLineScope& sc, qint64 line, double v) {
           TPurchaseLineInput in;
           // Read from the row as it is now, so the goods text has nothing to come from once the
           // line is deleted.
           in.goods = Text("select g_sn from tzb_jhsp where id=?", {line});
           in.price = in.taxPrice = 5;
           in.qty = v;
           const TPurchaseLineTarget t{line, sc.number(), PurchaseDb::date()};
           return !ApplyPurchaseLineEdit(sc.pending() ? PurchaseLineMode::PendingLine : PurchaseLineMode::EntryLine, in, t)
                       .isEmpty();
         }},
        {"grid edit",
         [](const TLineScope& sc, qint64 line, double v) {
           // A pending line gets a new quantity and an entry line a new price, so the two scopes
           // also cover two fields.
           return sc.pending() ? ChangePendingLine(PurchaseDocSpec(), sc.pendingNumber, line, LineField::Qty, v)
                               : StoreLineEdit(PurchaseDocSpec(), sc, line, LineField::Price, v);
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           // An entry scope has no pending line to delete and counts as not written.
           return sc.pending() && DeletePendingLine(PurchaseDocSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }

  // The line writers every purchase kind shares: the typed edit of the entry or pending tab and
  // the pending tab's delete.
  static QList<StaleKind::Writer> typedWriters(const TDocSpec& (*spec)(),
                                               bool (*edit)(qint64, const QString&, const QString&, bool, const QString&)) {
    // The lambdas capture the function pointers by value, since they are called long after this
    // function has returned. The DialogScript in the typed edits takes any message a refusal
    // brings up.
    return {
        {"typed quantity",
         [edit](const TLineScope& sc, qint64 line, double v) {
           DialogScript d;
           return edit(line, QStringLiteral("sl"), QString::number(v), sc.pending(), sc.pendingNumber);
         }},
        {"typed price",
         [edit](const TLineScope& sc, qint64 line, double v) {
           DialogScript d;
           return edit(line, QStringLiteral("dj"), QString::number(v), sc.pending(), sc.pendingNumber);
         }},
        {"pending line delete",
         [spec](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(spec(), sc.pendingNumber, line);
         }},
    };
  }

  StaleKind returns() {
    StaleKind k;
    k.name = "purchase return";
    k.make = [this](bool pending) {
      // G1 is in every return and G2 joins about half of them, so returns with one line and with
      // two both occur.
      QList<TReturnPick> picks{{QStringLiteral("G1"), double(1 + index(3)), 5}};
      if (chance(0.5)) picks << TReturnPick{QStringLiteral("G2"), 1, 2};
      const QString no = AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()), PurchaseDb::date(), picks);
      if (!pending || no.isEmpty()) return no;
      return saveReturn(no) ? no : QString();
    };
    k.firstLine = [](const QString& no) { return qint64(Num("select coalesce(min(id),0) from tzb_thsp where gl_djh=?", {no})); };
    k.save = [](const QString& no) { return saveReturn(no); };
    k.approve = [](const QString& no) { return ApprovePurchaseReturnNumber(no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) {
      Session().UnpostResult.clear();
      UnpostDocument(no);
      return Session().UnpostResult == QLatin1String("ok");
    };
    k.remove = [](const QString& no) { return DeletePendingDoc(PurchaseReturnDocSpec(), no); };
    k.writers = typedWriters(&PurchaseReturnDocSpec, &EditPurchaseReturnLine);
    return k;
  }

  StaleKind orders() {
    StaleKind k;
    k.name = "purchase order";
    k.make = [this](bool pending) {
      QList<TPurchasePick> picks;
      TPurchasePick p;
      p.goods = QStringLiteral("G1");
      p.qty = 1 + index(5);
      p.price = 5;
      picks << p;
      const QString no = AddPurchaseOrderLines(EntryDocNo(PurchaseOrderSpec(), PurchaseDb::date()), PurchaseDb::date(), picks);
      if (!pending || no.isEmpty()) return no;
      return saveOrder(no) ? no : QString();
    };
    k.firstLine = [](const QString& no) { return qint64(Num("select coalesce(min(id),0) from tzb_cgsp where gl_djh=?", {no})); };
    k.save = [](const QString& no) { return saveOrder(no); };
    k.approve = [](const QString& no) { return ApprovePurchaseOrderNumber(no) == ApproveOutcome::Approved; };
    // Orders are cancelled by their own call, which returns the outcome directly and needs no
    // session result.
    k.cancel = [](const QString& no) { return CancelPurchaseOrderApproval(no); };
    k.remove = [](const QString& no) { return DeletePendingDoc(PurchaseOrderSpec(), no); };
    k.writers = typedWriters(&PurchaseOrderSpec, &EditPurchaseOrderLine);
    // Turns the driver's number into a date: 3 gives 2025-02-13. Whole values from 0 to 18 stay
    // within February, from the 10th to the 28th.
    k.writers << StaleKind::Writer{"arrival date", [](const TLineScope& sc, qint64 line, double v) {
                                     DialogScript d;
                                     return SetPurchaseOrderLineArrival(line, QStringLiteral("2025-02-%1").arg(int(v) + 10),
                                                                        sc.pending(), sc.pendingNumber);
                                   }};
    return k;
  }

private:
  static bool saveReturn(const QString& no) {
    Session().ApproveOnSave = "0";
    DialogScript d;
    // Up to three questions of the save are answered with Yes.
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    return SavePurchaseReturn(PurchaseDb::returnInput(no)).saved;
  }
  static bool saveOrder(const QString& no) {
    Session().ApproveOnSave = "0";
    TPurchaseOrderInput in;
    in.number = no;
    in.supplierText = QStringLiteral("乙工厂");
    in.supplierSn = QStringLiteral("S1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = QStringLiteral("100001");
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = PurchaseDb::date();
    // The amount due is computed from the stored lines, so it matches whatever quantity was drawn
    // or edited.
    in.due = PurchaseOrderDue(no);
    in.account = QStringLiteral("现金");
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    return SavePurchaseOrder(in).saved;
  }

  // Declared as a member so that the database exists for as long as the driver and its callbacks.
  PurchaseDb db_;
};

}  // namespace

TEST(RandomStalePurchases, AStaleWindowWritesNoLineOfAReceiptChangedSince) {
  const unsigned seed = DriverSeed(11101u);
  // Puts the seed into every failure message, so a failing run can be repeated.
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  StalePurchases p(seed);
  StaleWindows windows(p, {p.receipts()});
  windows.run(60, {});
  // Guards against an empty success: a run that seldom reached a refused write would prove little.
  // More than 30 refusals are required of 60 steps.
  EXPECT_GT(windows.refused, 30);
}

TEST(RandomStalePurchases, AStaleWindowWritesNoLineOfAReturnOrAnOrderChangedSince) {
  const unsigned seed = DriverSeed(11102u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  StalePurchases p(seed);
  // Both kinds share one driver and database, so returns and orders are mixed within the same 80
  // steps.
  StaleWindows windows(p, {p.returns(), p.orders()});
  windows.run(80, {});
  EXPECT_GT(windows.refused, 40);
}
