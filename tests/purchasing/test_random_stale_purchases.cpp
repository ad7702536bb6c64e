// A seeded random driver of stale windows on purchase receipts: a receipt line written from a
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

#include <gtest/gtest.h>

namespace {

class StalePurchases : public RandomSteps {
public:
  explicit StalePurchases(unsigned seed) : RandomSteps(seed) { Session().AllowZeroStockOut = "1"; }

  StaleKind receipts() {
    StaleKind k;
    k.name = "purchase receipt";
    k.make = [this](bool pending) {
      const QString no = PurchaseDb::firstNumber();
      for (int i = 0, lines = 1 + index(2); i < lines; ++i) PurchaseDb::scan(no, chance(0.5) ? "6901" : "6902");
      if (!pending) return no;
      Session().ApproveOnSave = "0";
      const TSaveResult r = PurchaseDb::save(PurchaseDb::input(no));
      return r.saved ? r.number : QString();
    };
    k.firstLine = [](const QString& no) { return qint64(Num("select coalesce(min(id),0) from tzb_jhsp where j_sn=?", {no})); };
    k.save = [](const QString& no) {
      Session().ApproveOnSave = "0";
      return PurchaseDb::save(PurchaseDb::input(no)).saved;
    };
    k.approve = [](const QString& no) { return ApprovePurchaseNumber(no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) {
      Session().UnpostResult.clear();
      UnpostDocument(no);
      return Session().UnpostResult == QLatin1String("ok");
    };
    k.remove = [](const QString& no) { return DeletePendingDoc(PurchaseDocSpec(), no); };
    k.writers = {
        {"line editor",
         [](const TLineScope& sc, qint64 line, double v) {
           TPurchaseLineInput in;
           in.goods = Text("select g_sn from tzb_jhsp where id=?", {line});
           in.price = in.taxPrice = 5;
           in.qty = v;
           const TPurchaseLineTarget t{line, sc.number(), PurchaseDb::date()};
           return !ApplyPurchaseLineEdit(sc.pending() ? PurchaseLineMode::PendingLine : PurchaseLineMode::EntryLine, in, t)
                       .isEmpty();
         }},
        {"grid edit",
         [](const TLineScope& sc, qint64 line, double v) {
           return sc.pending() ? ChangePendingLine(PurchaseDocSpec(), sc.pendingNumber, line, LineField::Qty, v)
                               : StoreLineEdit(PurchaseDocSpec(), sc, line, LineField::Price, v);
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(PurchaseDocSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }

private:
  PurchaseDb db_;
};

}  // namespace

TEST(RandomStalePurchases, AStaleWindowWritesNoLineOfAReceiptChangedSince) {
  const unsigned seed = DriverSeed(11101u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  StalePurchases p(seed);
  StaleWindows windows(p, {p.receipts()});
  windows.run(60, {});
  EXPECT_GT(windows.refused, 30);
}
