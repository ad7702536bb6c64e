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
#include "shell/settle.h"
#include "wfjgfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct OutsourcingVariant {
  const char* name;
  bool fifo;
  unsigned seed;
  int settleStep = -1;  // the step before which the books are settled (none: -1)
};

class RandomOutsourcing : public SettledSteps {
public:
  explicit RandomOutsourcing(const OutsourcingVariant& v) : SettledSteps(v.seed), v_(v), db_(v.fifo) {
    Session().LabourCostIntoCost = "1";
    db_.addSupplier("S9", "材料供应商");
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      if (i == v_.settleStep) settleHere();
      // Most documents are dated the day the sequence has reached; some are back-dated, and
      // a receipt or adjustment is never dated before its order. After a settlement every
      // document is dated after its cut-off.
      if (chance(0.5)) day_ = std::min(28, day_ + 1);
      date_ = QDate(2025, 3, std::max(cutDay_ + 1, chance(0.7) ? day_ : int(pick(1, day_ + 0.99)))).toString("yyyy-MM-dd");
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date_).toStdString());
      const double r = pick(0, 1);
      if (r < 0.15 && !approved.isEmpty()) cancel(one(approved));
      else if (r < 0.22 && !cancelled.isEmpty()) {
        const QString no = one(cancelled);
        if (open(no)) approve(no);
      }
      else if (r < 0.40) order();
      else if (r < 0.58) receipt();
      else if (r < 0.68) bulk();
      else if (r < 0.80) adjustment();
      else if (r < 0.88) purchase();
      else materialReturn();
      stepDone(i);
    }
    approveOpenRest();
  }

private:
  static const TDocSpec& specOf(const QString& no) {
    return no.startsWith("WF")   ? OutsourcingOrderSpec()
           : no.startsWith("WS") ? OutsourcingReceiptSpec()
           : no.startsWith("WT") ? OutsourcingAdjustmentSpec()
                                 : OutsourcingBulkSpec();
  }

  // Held back (at the settle step), a document is left pending.
  void approve(const QString no) override {
    if (holdBack_) {
      cancelled << no;
      return;
    }
    approveDoc(no, [&] { return ApproveOne(specOf(no), no) == ApproveOutcome::Approved; });
  }

  static QString dateOf(const QString& no) {
    return Text("select coalesce((select min(wf_fdrq) from tzb_wfjgd where gl_djh=?1), (select min(ws_shrq) from tzb_wfshd "
                "where gl_djh=?1), (select min(wt_rq) from tzb_wftzd where gl_djh=?1), '')",
                {no});
  }
  static QString day(int d) { return QDate(2025, 3, d).toString("yyyy-MM-dd"); }
  // Whether the document is dated after the cut-off (every one is, without a settle step): the
  // later steps cancel, approve again and return the rest of only those, in both runs alike.
  bool open(const QString& no) const override { return cutDay_ == 0 || dateOf(no).left(10) > day(cutDay_); }

  // Pending documents of every kind the driver writes, dated the day after the cut-off and saved
  // in both runs (an order, a receipt and a bulk receipt of open lines, an adjustment); then the
  // settlement, when given.
  void settleHere() {
    cutDay_ = day_;
    date_ = day(cutDay_ + 1);
    holdBack_ = true;
    order();
    receipt();
    bulk();
    adjustment();
    holdBack_ = false;
    if (settle) settle(QDate(2025, 3, cutDay_));
    check();
    trace << figures(QStringLiteral("settled"));
    day_ = std::max(day_, cutDay_ + 1);
  }

  // What a later step leaves: stock rows, the ledger rows after the cut-off with their running
  // figures, FIFO layers, the open orders' figures and material lines, and which documents stand
  // approved.
  QString figures(const QString& label) const override {
    return settledFigures(label, day(cutDay_) + QStringLiteral(" 23:59:59"), "gl_zje", {"select group_concat(x, ';') from (select gl_djh||'/'||g_sn||':'||wf_sl||'/'||round(coalesce(wf_shsl,0),6)||'/'||"
          "round(coalesce(wf_thsl,0),6) as x from tzb_wfjgd where wf_status=1 and (wf_fdrq>?1 or "
          "wf_sl-coalesce(wf_shsl,0)-coalesce(wf_thsl,0)>0.000001) order by gl_djh, g_sn)",
                                                 "select group_concat(x, ';') from (select p.gl_djh||'/'||p.g_sn||'/'||p.pl_gsn||'/'||coalesce(p.pl_note,'')||':'||"
          "round(sum(p.pl_zsl),6) as x from tzb_wfjgdpl p where p.gl_djh in (select gl_djh from tzb_wfjgd where wf_status=1 "
          "and (wf_fdrq>?1 or wf_sl-coalesce(wf_shsl,0)-coalesce(wf_thsl,0)>0.000001)) group by p.gl_djh, p.g_sn, p.pl_gsn, "
          "coalesce(p.pl_note,'') order by 1)"});
  }


  void cancel(const QString no) {
    if (!open(no)) return;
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
    // After a settlement, of the orders both runs hold: those dated after the cut-off and those
    // with products still at the processor (the settlement deletes a finished order before it).
    OpenQuery(q, "select p.id from tzb_wfjgdpl p join tzb_wfjgd h on h.gl_djh=p.gl_djh and h.g_sn=p.g_sn and h.wf_status=1 "
                 "where coalesce(p.pl_note,'')<>'-99' and (?1='' or h.wf_fdrq>?1 or h.wf_sl-coalesce(h.wf_shsl,0)-"
                 "coalesce(h.wf_thsl,0)>0.000001) order by p.id",
              {cutDay_ > 0 ? day(cutDay_) + QStringLiteral(" 23:59:59") : QString()});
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
    if (l.isEmpty() || !open(l[1].toString())) return;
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
  void check() override { checkBooks(options(v_.fifo)); }

  OutsourcingVariant v_;
  OutsourcingDb db_;
  int day_ = 10;
  int purchases_ = 0;
  QString date_;
  bool holdBack_ = false;  // documents written are left pending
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

// The driver with a year-end settlement in the middle of its run, under average costing and
// FIFO: orders with products and material at the processor, pending orders, receipts, bulk
// receipts and adjustments wait across it; the book check holds before and after it, and every
// later step leaves the figures the same run leaves without it.
namespace {
QStringList SettleOutsourcingRun(const OutsourcingVariant& v, bool settled, int steps) {
  RandomOutsourcing books(v);
  if (settled) books.settle = [](const QDate& cut) { RunSettlement(cut, QDate(2025, 6, 1)); };
  SCOPED_TRACE(settled ? "with the settlement" : "without the settlement");
  books.run(steps);
  EXPECT_GT(books.approvals, steps / 4);
  if (settled) EXPECT_GT(RowCount("tzb_nj"), 0);
  return books.trace;
}
}  // namespace

TEST(RandomOutsourcingSettled, LaterStepsGoOnAsWithoutTheSettlement) {
  const OutsourcingVariant variants[] = {
      {"average, settled", false, DriverSeed(10501u), 25},
      {"FIFO, settled", true, DriverSeed(10601u), 25},
      {"FIFO, settled late", true, DriverSeed(10701u), 40},
  };
  for (const OutsourcingVariant& v : variants) {
    SCOPED_TRACE(VariantTrace(v));
    const QStringList without = SettleOutsourcingRun(v, false, 80);
    if (::testing::Test::HasFatalFailure()) return;
    const QStringList with = SettleOutsourcingRun(v, true, 80);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(with.size(), without.size());
    ASSERT_GT(with.size(), 20);
    for (qsizetype i = 0; i < with.size(); ++i)
      ASSERT_EQ(with[i].toStdString(), without[i].toStdString()) << "trace entry " << i;
  }
}
