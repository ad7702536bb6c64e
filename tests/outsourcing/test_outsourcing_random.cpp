// A seeded random sequence of outsourced processing: orders (their materials sent out), receipts
// of part of an order line, bulk receipts of a processor's product, material adjustments sent
// out or taken back, purchases of the materials that move their running cost, the return of an
// order line's rest as its materials; cancels of every kind
// in shuffled order and approvals again, FIFO on and off. After every step the whole book check
// must be clean, and a refused write must leave the database as it was.
#include "common/randomsteps.h"
#include "document/docnumber.h"
#include "ledger/purchasepost.h"
#include "ledger/unpost.h"
#include "outsourcing/wfcxreturn.h"
#include "outsourcing/wfshlogic.h"
#include "outsourcing/wftzlogic.h"
#include "wfjgfixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct OutsourcingVariant {
  const char* name;
  bool fifo;
  unsigned seed;
};

class RandomOutsourcing : public RandomSteps {
public:
  explicit RandomOutsourcing(const OutsourcingVariant& v) : RandomSteps(v.seed), v_(v), db_(v.fifo) {
    Session().LabourCostIntoCost = "1";
    db_.addSupplier("S9", "材料供应商");
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      // Most documents are dated the day the sequence has reached; some are back-dated, and
      // a receipt or adjustment is never dated before its order.
      if (chance(0.5)) day_ = std::min(28, day_ + 1);
      date_ = QDate(2025, 3, chance(0.7) ? day_ : int(pick(1, day_ + 0.99))).toString("yyyy-MM-dd");
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date_).toStdString());
      const double r = pick(0, 1);
      if (r < 0.15 && !approved.isEmpty()) cancel(one(approved));
      else if (r < 0.22 && !cancelled.isEmpty()) approve(one(cancelled));
      else if (r < 0.40) order();
      else if (r < 0.58) receipt();
      else if (r < 0.68) bulk();
      else if (r < 0.80) adjustment();
      else if (r < 0.88) purchase();
      else materialReturn();
      check();
    }
  }

private:
  static const TDocSpec& specOf(const QString& no) {
    return no.startsWith("WF")   ? OutsourcingOrderSpec()
           : no.startsWith("WS") ? OutsourcingReceiptSpec()
           : no.startsWith("WT") ? OutsourcingAdjustmentSpec()
                                 : OutsourcingBulkSpec();
  }

  void approve(const QString no) {
    approveDoc(no, [&] { return ApproveOne(specOf(no), no) == ApproveOutcome::Approved; });
  }

  void cancel(const QString no) {
    cancelDoc(no, [&] {
      return unposted([&] {
        if (no.startsWith("WF")) UnpostOutsourcingOrder(no);
        else if (no.startsWith("WT")) UnpostOutsourcingAdjustment(no);
        else UnpostOutsourcingReceipt(no);
      });
    });
  }

  void order() {
    TWfjgLineInput in;
    in.mode = WfjgLineMode::StageAdd;
    in.product = "P1";
    in.qty = std::round(pick(1, 8));
    in.price = 2.5;
    in.finishDate = QStringLiteral("2025-04-09");
    // Short of material the line dialog refuses the product (negative stock forbidden).
    if (!SetOutsourcingLine(in).isEmpty()) {
      ++refusals;
      return;
    }
    const TSaveResult r = OutsourcingDb::save(OutsourcingDb::commit(EntryDocNo(OutsourcingOrderSpec(), date_), date_), "100002",
                                              "100001", date_);
    if (r.saved) approve(r.number);
  }

  // An approved order line of P1 with something still open, or none.
  QVariantList openLine() {
    TQuery q;
    OpenQuery(q, "select id, gl_djh, id2, wf_sl-coalesce(wf_shsl,0)-coalesce(wf_thsl,0), wf_fdrq from tzb_wfjgd where wf_status=1 "
                 "and g_sn='P1' and wf_sl-coalesce(wf_shsl,0)-coalesce(wf_thsl,0)>0 order by id");
    const auto rows = q.rows();
    return rows.empty() ? QVariantList{} : rows[size_t(index(qsizetype(rows.size())))];
  }

  QString saveReceipt(const QString& no, const QString& date, bool isBulk) {
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    TWfshInput in{no, date, "100001", "主仓库", "100001", "默认员工", "现金", ""};
    const TSaveResult r = isBulk ? SaveBulkReceipt(OutsourcingBulkSpec(), in) : SaveOutsourcingReceipt(in);
    return r.saved ? r.number : QString();
  }

  // Part of an order line's open quantity comes back made.
  void receipt() {
    const QVariantList l = openLine();
    if (l.isEmpty()) return order();
    TWfshLineInput in;
    in.order = l[1].toString();
    in.product = "P1";
    in.link = l[2].toLongLong();
    in.qty = std::max(1.0, std::floor(l[3].toDouble() * pick(0.3, 1)));
    in.price = 2.5;
    in.paid = chance(0.5) ? in.qty * 2.5 : 0;
    {
      DialogScript over;
      over.answer(MsgResult::Yes);
      if (!SetReceiptLine(in).isEmpty()) return;
    }
    const QString date = std::max(date_, l[4].toString().left(10));
    const QString no = saveReceipt(CommitStagedReceipt(EntryDocNo(OutsourcingReceiptSpec(), date), date), date, false);
    if (!no.isEmpty()) approve(no);
  }

  // A processor's products received without naming the order: the approval shares them over
  // the open lines.
  void bulk() {
    if (openLine().isEmpty()) return order();
    const double qty = std::round(pick(1, 5));
    {
      DialogScript over;
      over.answer(MsgResult::Yes);
      if (!SetBulkLine({WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", qty, 2.5, 0}).isEmpty()) return;
    }
    const QString no = saveReceipt(CommitStagedBulk(EntryDocNo(OutsourcingBulkSpec(), date_), date_), date_, true);
    if (!no.isEmpty()) approve(no);
  }

  // More of a material sent to the processor, or some of it taken back.
  void adjustment() {
    TQuery q;
    OpenQuery(q, "select p.id from tzb_wfjgdpl p join tzb_wfjgd h on h.gl_djh=p.gl_djh and h.g_sn=p.g_sn and h.wf_status=1 "
                 "where coalesce(p.pl_note,'')<>'-99' order by p.id");
    const auto rows = q.rows();
    if (rows.empty()) return order();
    const qint64 line = rows[size_t(index(qsizetype(rows.size())))][0].toLongLong();
    const double qty = chance(0.6) ? std::round(pick(1, 4)) : -std::round(pick(1, 4));
    if (!SetAdjustmentLine(WftzLineMode::Add, line, qty).isEmpty()) return;
    const QString date = std::max(date_, Text("select h.wf_fdrq from tzb_wfjgdpl p join tzb_wfjgd h on h.gl_djh=p.gl_djh "
                                               "and h.g_sn=p.g_sn where p.id=?", {line}).left(10));
    const QString shown = EntryDocNo(OutsourcingAdjustmentSpec(), date);
    const QString no = CommitStagedAdjustment(shown, date);
    const QString warehouse = Text("select ck_sn from tzb_wfjgdpl where id=?", {line});
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    const TSaveResult r = SaveOutsourcingAdjustment({no, date, "G1", warehouse, "仓库", "100001", "默认员工", ""});
    if (r.saved) approve(r.number);
  }

  // A purchase of a material at a price of its own moves the material's running cost, so that
  // orders and adjustments dated after it (or before it, when it is back-dated) send material at
  // a cost other than what earlier orders sent it at.
  void purchase() {
    const bool m1 = chance(0.5);
    DocHead h;
    h.no = QStringLiteral("CJ%1").arg(++purchases_);
    h.date = date_;
    h.partner = "S9";
    h.warehouse = m1 ? "100002" : "100001";
    const double q = std::round(pick(5, 30));
    const double price = std::round(pick(m1 ? 5 : 0.5, m1 ? 25 : 3) * 100) / 100;
    h.due = h.paid = std::round(q * price * 100) / 100;
    const qint64 id = db_.saveReceipt(h, {{m1 ? "M1" : "M2", q, price}});
    if (attempt("purchase " + h.no, [&] {
          ApprovePurchaseReceipt(id, "admin");
          return true;
        }))
      ++approvals;
  }

  // An order line's rest comes back from the processor as its materials.
  void materialReturn() {
    const QVariantList l = openLine();
    if (l.isEmpty()) return;
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    if (attempt("material return of line " + l[0].toString(), [&] { return RunMaterialReturn(l[0].toLongLong()); }))
      ++approvals;
  }

public:
  // Every writer of the kinds, handed figures that are not real quantities and keys that name
  // nothing: the faults of those that take them. openFaults: only the probes of faults still open
  // (a negative processing price, a receipt line naming an order line that does not exist).
  QStringList probes(bool openFaults) {
    if (openFaults) return openProbes();
    QStringList faults;
    faults << probeFigures("order line", [&](double q) {
      TWfjgLineInput in;
      in.product = "P1";
      in.qty = q;
      in.price = 2.5;
      in.finishDate = QStringLiteral("2025-04-09");
      return SetOutsourcingLine(in).isEmpty();
    });
    if (openLine().isEmpty()) order();  // a line to probe
    const QVariantList l = openLine();
    if (!l.isEmpty())
      faults << probeFigures("receipt line", [&](double q) { return receiptLine(l, q, l[2].toLongLong()); });
    faults << probeFigures("bulk receipt line",
                           [&](double q) { return SetBulkLine({WfshjzLineMode::StageAdd, 0, {}, "P1", "G1", q, 2.5, 0}).isEmpty(); });
    const qint64 material = qint64(Num("select coalesce(min(p.id),0) from tzb_wfjgdpl p join tzb_wfjgd h on "
                                       "h.gl_djh=p.gl_djh and h.g_sn=p.g_sn and h.wf_status=1"));
    // A negative adjustment takes material back from the processor.
    if (material != 0)
      faults << probeFigures("adjustment line", [&](double q) { return SetAdjustmentLine(WftzLineMode::Add, material, q).isEmpty(); },
                             false, true);
    faults << probe("adjustment line", {"a material line that does not exist"},
                    [&](int) { return SetAdjustmentLine(WftzLineMode::Add, 99999999, 1).isEmpty(); });
    faults << probe("material return", {"an order line that does not exist"}, [&](int) { return RunMaterialReturn(99999999); });
    return faults;
  }

private:
  static bool receiptLine(const QVariantList& l, double q, qint64 link) {
    TWfshLineInput in;
    in.order = l[1].toString();
    in.product = "P1";
    in.link = link;
    in.qty = q;
    in.price = 2.5;
    return SetReceiptLine(in).isEmpty();
  }

  QStringList openProbes() {
    QStringList faults = probeFigures(
        "order line price",
        [&](double p) {
          TWfjgLineInput in;
          in.product = "P1";
          in.qty = 1;
          in.price = p;
          in.finishDate = QStringLiteral("2025-04-09");
          return SetOutsourcingLine(in).isEmpty();
        },
        true, true);  // the order dialog takes a processing price of 0 or below
    if (openLine().isEmpty()) order();  // a line to probe
    const QVariantList l = openLine();
    if (!l.isEmpty())
      faults << probe("receipt line", {"an order line that does not exist"}, [&](int) { return receiptLine(l, 1, 99999999); });
    return faults;
  }

public:
  // The check of every step, and of the books a run leaves.
  static LedgerCheckOptions options(bool fifo) {
    LedgerCheckOptions o;
    o.fifo = fifo;
    return o;
  }

private:
  void check() { checkBooks(options(v_.fifo)); }

  OutsourcingVariant v_;
  OutsourcingDb db_;
  int day_ = 10;
  int purchases_ = 0;
  QString date_;
};

}  // namespace

TEST(RandomOutsourcing, ShuffledOutsourcingDocumentsKeepTheBooksWhole) {
  const OutsourcingVariant variants[] = {
      {"average", false, DriverSeed(10201u)},
      {"FIFO", true, DriverSeed(10301u)},
  };
  for (const OutsourcingVariant& v : variants)
    DriveVariant<RandomOutsourcing>(v, 100, 25, 0, [&](const RandomOutsourcing&) {
      // The kinds' lines are checked against their rows.
      const LedgerCheckOptions o = RandomOutsourcing::options(v.fifo);
      RandomSteps::expectCaught("update tzb_wfshd set ws_sl=ws_sl+1 where id=(select min(id) from tzb_wfshd where ws_status=1)",
                                "outsourcing receipt", o);
      RandomSteps::expectCaught("update tzb_wfjgdpl set pl_zsl=pl_zsl+1 where id=(select min(l.id) from tzb_wfjgdpl l join "
                                "tzb_wfjgd h on h.gl_djh=l.gl_djh and h.g_sn=l.g_sn and h.wf_status=1)",
                                "outsourcing order WF", o);
    });
}

// Writers of orders, receipts, bulk receipts, adjustments and material returns, amid a shuffled
// sequence, refuse quantities that are not real positive figures and lines that do not exist.
namespace {
void ProbeOutsourcing(bool openFaults) {
  ProbeVariant<RandomOutsourcing>(OutsourcingVariant{"average", false, DriverSeed(10401u)}, 30, openFaults ? 5 : 25,
                                  [&](RandomOutsourcing& books) { return books.probes(openFaults); });
}
}  // namespace

TEST(RandomOutsourcing, WritersRefuseFiguresThatAreNotQuantitiesAndLinesThatDoNotExist) { ProbeOutsourcing(false); }

// An order line's processing price that is no real figure, and a receipt line naming an order
// line that does not exist.
TEST(RandomOutsourcing, LinesRefuseAPriceThatIsNotRealAndAnOrderLineThatDoesNotExist) { ProbeOutsourcing(true); }
