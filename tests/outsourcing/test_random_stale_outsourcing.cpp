// A seeded random driver of stale windows on outsourcing orders and receipts: a product, material
// or receipt line
// written from a grid read before another window saved the draft, approved the order (or
// cancelled and approved it again) or deleted it, or from a window that shows another one.
// Every line writer must leave the database as it was, and the books stay whole.
#include "common/randomsteps.h"
#include "common/stalewindow.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/unpost.h"
#include "outsourcing/wfjglogic.h"
#include "outsourcing/wfshlogic.h"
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
           return m && ModifyOutsourcingMaterial(sc.pendingNumber, m, v).isEmpty();
         }},
        {"material delete",
         [material](const TLineScope& sc, qint64 line, double) {
           const qint64 m = sc.pending() ? material(sc, line) : 0;
           return m && DeleteOutsourcingMaterial(sc.pendingNumber, m).isEmpty();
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

  // Receipts of part of an approved order's product.
  StaleKind receipts() {
    StaleKind k;
    k.name = "outsourcing receipt";
    k.make = [this](bool pending) {
      // An approved order of P1 to receive from.
      TWfjgLineInput o;
      o.product = "P1";
      o.qty = 6;
      o.price = 3;
      o.finishDate = "2025-04-09";
      if (!SetOutsourcingLine(o).isEmpty()) return QString();
      const TSaveResult order = OutsourcingDb::save(OutsourcingDb::commit(EntryDocNo(OutsourcingOrderSpec(), kWfDay)));
      if (!order.saved || OutsourcingDb::approve(order.number) != ApproveOutcome::Approved) return QString();
      TWfshLineInput in;
      in.order = order.number;
      in.product = "P1";
      in.link = qint64(Num("select id2 from tzb_wfjgd where gl_djh=? and g_sn='P1'", {order.number}));
      in.qty = std::round(pick(1, 5));
      in.price = 3;
      if (!SetReceiptLine(in).isEmpty()) return QString();
      const QString no = CommitStagedReceipt(EntryDocNo(OutsourcingReceiptSpec(), kWfDay), kWfDay);
      return pending && !saveReceipt(no) ? QString() : no;
    };
    k.firstLine = [](const QString& no) { return qint64(Num("select coalesce(min(id),0) from tzb_wfshd where gl_djh=?", {no})); };
    k.save = [](const QString& no) { return saveReceipt(no); };
    k.approve = [](const QString& no) { return ApproveOne(OutsourcingReceiptSpec(), no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) {
      Session().UnpostResult.clear();
      UnpostOutsourcingReceipt(no);
      return Session().UnpostResult == QLatin1String("ok");
    };
    k.remove = [](const QString& no) { return DeletePendingDoc(OutsourcingReceiptSpec(), no); };
    k.writers = {
        {"receipt line dialog",
         [](const TLineScope& sc, qint64 line, double v) {
           TWfshLineInput in;
           in.mode = sc.pending() ? WfshLineMode::Pending : WfshLineMode::Draft;
           in.rowId = line;
           in.number = sc.number();
           in.product = Text("select g_sn from tzb_wfshd where id=?", {line});
           in.qty = v;
           in.price = 3;
           return SetReceiptLine(in).isEmpty();
         }},
        {"receipt product delete",
         [](const TLineScope& sc, qint64 line, double) {
           // Only the window's own receipt's products are offered.
           const QString product =
               Text("select g_sn from tzb_wfshd where id=? and gl_djh=?", {line, sc.pendingNumber});
           return sc.pending() && !product.isEmpty() && DeleteReceiptProduct(sc.pendingNumber, product).isEmpty();
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(OutsourcingReceiptSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }

private:
  static bool saveReceipt(const QString& no) {
    DialogScript script;
    for (int i = 0; i < 3; ++i) script.answer(MsgResult::Yes);
    return SaveOutsourcingReceipt(ReceiptHeader(no)).saved;
  }

  OutsourcingDb db_;
};

}  // namespace

TEST(RandomStaleOutsourcing, AStaleWindowWritesNoLineOfAnOrderOrReceiptChangedSince) {
  const unsigned seed = DriverSeed(11301u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  StaleOutsourcing o(seed);
  StaleWindows windows(o, {o.orders(), o.receipts()});
  windows.run(80, {});
  EXPECT_GT(windows.refused, 40);
}
