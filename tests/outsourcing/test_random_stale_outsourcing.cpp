// A seeded random driver of stale windows on outsourcing orders: a product or material line
// written from a grid read before another window saved the draft, approved the order (or
// cancelled and approved it again) or deleted it, or from a window that shows another order.
// Every line writer must leave the database as it was, and the books stay whole.
#include "common/randomsteps.h"
#include "common/stalewindow.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/unpost.h"
#include "outsourcing/wfjglogic.h"
#include "wfjgfixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StaleOutsourcing : public RandomSteps {
public:
  explicit StaleOutsourcing(unsigned seed) : RandomSteps(seed) {
    // Materials for every order the run approves.
    db_.openingStock("M1", "100002", "2025-01-01", 600, 10);
    db_.openingStock("M2", "100001", "2025-01-01", 300, 1);
  }

  StaleKind orders() {
    StaleKind k;
    k.name = "outsourcing order";
    k.make = [this](bool pending) {
      // P1 is made of its materials; P2, without a bill, is processed from the main store.
      const bool direct = chance(0.3);
      TWfjgLineInput in;
      in.product = direct ? "P2" : "P1";
      in.qty = std::round(pick(1, 6));
      in.price = 3;
      in.finishDate = "2025-04-09";
      in.warehouse = direct ? "100001" : "";
      if (!SetOutsourcingLine(in).isEmpty()) return QString();
      const QString no = OutsourcingDb::commit(EntryDocNo(OutsourcingOrderSpec(), kWfDay));
      if (!pending) return no;
      const TSaveResult r = OutsourcingDb::save(no);
      return r.saved ? r.number : QString();
    };
    k.firstLine = [](const QString& no) { return qint64(Num("select coalesce(min(id),0) from tzb_wfjgd where gl_djh=?", {no})); };
    k.save = [](const QString& no) { return OutsourcingDb::save(no).saved; };
    k.approve = [](const QString& no) { return OutsourcingDb::approve(no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) {
      Session().UnpostResult.clear();
      UnpostOutsourcingOrder(no);
      return Session().UnpostResult == QLatin1String("ok");
    };
    k.remove = [](const QString& no) { return DeletePendingDoc(OutsourcingOrderSpec(), no); };
    // The material line of the product row's order, when the window's scope names that order
    // (the material and product commands reach only the lines of the order the window shows).
    const auto material = [](const TLineScope& sc, qint64 line) {
      return qint64(Num("select coalesce(min(p.id),0) from tzb_wfjgdpl p join tzb_wfjgd d on d.gl_djh=p.gl_djh and "
                        "d.id=? where p.gl_djh=?",
                        {line, sc.pendingNumber}));
    };
    k.writers = {
        {"product line dialog",
         [](const TLineScope& sc, qint64 line, double v) {
           TWfjgLineInput in;
           in.mode = sc.pending() ? WfjgLineMode::Pending : WfjgLineMode::Draft;
           in.number = sc.number();
           in.rowId = line;
           in.product = Text("select g_sn from tzb_wfjgd where id=?", {line});
           in.qty = v;
           in.price = 3;
           in.finishDate = "2025-04-09";
           if (in.product == "P2") in.warehouse = "100001";
           return SetOutsourcingLine(in).isEmpty();
         }},
        {"material quantity",
         [material](const TLineScope& sc, qint64 line, double v) {
           const qint64 m = sc.pending() ? material(sc, line) : 0;
           return m && ModifyOutsourcingMaterial(m, v).isEmpty();
         }},
        {"material delete",
         [material](const TLineScope& sc, qint64 line, double) {
           const qint64 m = sc.pending() ? material(sc, line) : 0;
           return m && DeleteOutsourcingMaterial(m).isEmpty();
         }},
        {"product delete",
         [material](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && material(sc, line) &&
                  DeleteOutsourcingProduct(sc.pendingNumber, Text("select g_sn from tzb_wfjgd where id=?", {line})).isEmpty();
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(OutsourcingOrderSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }

private:
  OutsourcingDb db_;
};

}  // namespace

TEST(RandomStaleOutsourcing, AStaleWindowWritesNoLineOfAnOrderChangedSince) {
  const unsigned seed = DriverSeed(11301u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  StaleOutsourcing o(seed);
  StaleWindows windows(o, {o.orders()});
  windows.run(60, {});
  EXPECT_GT(windows.refused, 30);
}
