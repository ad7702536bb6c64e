#pragma once
// What every random driver shares: a seeded generator and its picks, document numbers, the
// step counters, each driver's seed, and the two checks of each step: a refused
// write left the database as it was, and the book check is clean.
#include <QDate>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

class RandomSteps {
public:
  explicit RandomSteps(unsigned seed) : rng_(seed) {}

  double pick(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  bool chance(double p) { return pick(0, 1) < p; }
  // An index into n items (n > 0).
  int index(qsizetype n) { return std::min(int(n) - 1, int(pick(0, double(n)))); }
  template <class List> auto one(const List& l) { return l[index(l.size())]; }
  QString number(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(++counter_); }

  // Runs one write that may be refused (it returns false or throws AppError): a refusal is
  // counted and must have written nothing. Returns whether the write went through.
  bool attempt(const QString& what, const std::function<bool()>& write) {
    const QString before = DatabaseSnapshot();
    bool done = false;
    try {
      done = write();
    } catch (const AppError&) {
      done = false;
    }
    if (!done) {
      ++refusals;
      EXPECT_TRUE(DatabaseSnapshot() == before) << "refused " << what.toStdString() << " wrote";
    }
    return done;
  }

  // Approves a pending document by `write` (true: approved), its first questions answered yes
  // (none: no script, each question takes its default): an approval is counted and the
  // document joins `approved`; either way it leaves `cancelled`. (By value: the number may be
  // an element of the lists.)
  bool approveDoc(const QString no, const std::function<bool()>& write, int yesAnswers = 4) {
    std::optional<DialogScript> s;
    if (yesAnswers > 0) s.emplace();
    for (int i = 0; i < yesAnswers; ++i) s->answer(MsgResult::Yes);
    const bool done = attempt("approval of " + no, write);
    cancelled.removeAll(no);
    if (!done) return false;
    ++approvals;
    approved << no;
    return true;
  }

  // Cancels an approved document by `write` (true: cancelled), its questions answered yes: a
  // cancel is counted, the document leaves `approved` and waits in `cancelled` for an approval
  // again, unless `gone` (asked after the cancel) says the cancel removed it.
  bool cancelDoc(const QString no, const std::function<bool()>& write, const std::function<bool()>& gone = {}) {
    DialogScript s;
    for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
    if (!attempt("cancel of " + no, write)) return false;
    ++cancels;
    approved.removeAll(no);
    if (!gone || !gone()) cancelled << no;
    return true;
  }

  // The session a driver's books run under: its costing (FIFO or average) and whether stock may
  // go below zero. Returned for the driver's further settings.
  static TSessionState& costing(bool fifo, bool negativeAllowed) {
    TSessionState& s = Session();
    s.CostMethod = fifo ? "1" : "0";
    s.AllowZeroStockOut = negativeAllowed ? "1" : "0";
    return s;
  }

  // The header id of a trade document by its number: a receipt (CJ), a return to the supplier
  // (CT), a sales return (XT) or a sale.
  static qint64 tradeHeaderId(const QString& no) {
    const char* sql = no.startsWith("CJ")   ? "select id from tzb_jhd where j_sn=?"
                      : no.startsWith("CT") ? "select id from tzb_thd where gl_djh=?"
                      : no.startsWith("XT") ? "select id from tzb_xsthd where gl_djh=?"
                                            : "select id from tzb_lsxsd where gl_djh=?";
    return QueryValue(QString::fromLatin1(sql), {no}).toLongLong();
  }

  // Runs an un-posting routine, which reports in the session: whether it cancelled.
  static bool unposted(const std::function<void()>& unpost) {
    Session().UnpostResult.clear();
    unpost();
    return Session().UnpostResult == QLatin1String("ok");
  }

  // The whole book check after a step: it stops the driver at the first step that breaks it.
  static void checkBooks(const LedgerCheckOptions& o) {
    const QStringList issues = CheckLedgers(o);
    ASSERT_TRUE(issues.isEmpty()) << issues.mid(0, 8).join('\n').toStdString();
  }

  // On the books a run left: one figure changed by a direct statement (in a transaction never
  // committed) must be named by the check.
  static void expectCaught(const char* sql, const char* reported, const LedgerCheckOptions& o) {
    QStringList problems;
    {
      Transaction tx;
      ExecSql(QString::fromUtf8(sql));
      problems = CheckLedgers(o);
    }
    EXPECT_TRUE(problems.join('\n').contains(QString::fromUtf8(reported)))
        << "expected \"" << reported << "\" in:\n" << problems.mid(0, 8).join('\n').toStdString();
  }

  // Hands a writer what it must refuse; prepare (the window's own rows and save, if any; an
  // AppError there is a refusal before the writer) runs before the snapshot. A case must be
  // refused (false or AppError) with the database as it was: the cases that went through, or
  // wrote while refusing, are returned named, for the caller to assert on. (No transaction
  // wraps a case: a routine's own rollback would then keep its writes until the end.)
  QStringList probe(const QString& what, const QStringList& cases, const std::function<bool(int)>& write,
                    const std::function<void(int)>& prepare = {}) {
    QStringList faults;
    for (int k = 0; k < cases.size(); ++k) {
      ++probed;
      try {
        if (prepare) prepare(k);
      } catch (const AppError&) {
        continue;  // the window's own row refuses the figure: it never reaches the writer
      }
      const QString before = DatabaseSnapshot();
      bool done = false;
      try {
        done = write(k);
      } catch (const AppError&) {
        done = false;
      }
      if (done) faults << what + QStringLiteral(" took ") + cases[k];
      else if (const QString after = DatabaseSnapshot(); after != before)
        faults << what + QStringLiteral(" wrote refusing ") + cases[k] + QStringLiteral(": ") + firstDifference(before, after);
    }
    return faults;
  }

  // The figures a quantity or amount never takes: 0, −3, NaN, ±inf and 1e300 (minus those the
  // writer's rule accepts, such as a negative adjustment).
  QStringList probeFigures(const QString& what, const std::function<bool(double)>& write, bool zeroOk = false,
                           bool negativeOk = false, const std::function<void(double)>& prepare = {}) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    QList<double> figures{std::nan(""), inf, -inf, 1e300};
    if (!zeroOk) figures.prepend(0);
    if (!negativeOk) figures.prepend(-3);
    QStringList names;
    for (double f : figures) names << QString::number(f);
    return probe(
        what, names, [&](int k) { return write(figures[k]); },
        prepare ? std::function<void(int)>([&](int k) { prepare(figures[k]); }) : std::function<void(int)>());
  }

  int approvals = 0, cancels = 0, refusals = 0, probed = 0;
  QStringList approved, cancelled;  // documents approved; cancelled and pending again

  // What a step of a run that settles its books leaves, traced so that the run can be compared
  // with the same run without the settlement: the stock rows, the ledger rows after the cut-off
  // with their running figures and the value column named, the FIFO layers, then the driver's
  // own selects (each yields one text; ?1 stands for the cut-off), and the approved documents.
  QString settledFigures(const QString& label, const QString& cut, const char* valueColumn,
                         std::initializer_list<const char*> own) const {
    QStringList selects{
        QStringLiteral("select group_concat(x, ';') from (select g_sn||'/'||ck_sn||':'||round(kc_sl,6)||'/'||"
                       "round(kc_zsl,6)||'/'||round(coalesce(kc_cbj,0),6) as x from tzb_kcsp order by g_sn, ck_sn)"),
        QStringLiteral("select group_concat(x, ';') from (select gl_djh||'/'||g_sn||'/'||ck_sn||'/'||gl_flag||':'||gl_sl||'/'||"
                       "round(gl_kc,6)||'/'||round(gl_kczje,4)||'/'||round(gl_pjjj,6)||'/'||round(coalesce(%1,0),4) as x from "
                       "tzb_goodslist where gl_kdrq>?1 order by gl_kdrq, id)")
            .arg(QLatin1String(valueColumn)),
        QStringLiteral("select group_concat(x, ';') from (select g_sn||':'||round(sum(gl_sysl),6) as x from tzb_rklist "
                       "group by g_sn order by g_sn)")};
    for (const char* sql : own) selects << QString::fromLatin1(sql);
    QString out = label + QLatin1Char('\n');
    for (QString sql : selects) {
      const int uses = int(sql.count(QStringLiteral("?1")));
      sql.replace(QStringLiteral("?1"), QStringLiteral("?"));
      out += QueryScalar(sql, QVariantList(uses, cut)) + QLatin1Char('\n');
    }
    return out + QStringList(approved).join(QLatin1Char(','));
  }

private:
  // The first row of a snapshot that another changed, with the table it belongs to.
  static QString firstDifference(const QString& before, const QString& after) {
    const QStringList a = before.split('\n'), b = after.split('\n');
    QString table;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
      const QString x = a.value(i), y = b.value(i);
      if (!x.contains('|')) table = x;
      if (x != y) return table + QStringLiteral(": ") + x.left(160) + QStringLiteral(" -> ") + y.left(160);
    }
    return {};
  }

  std::mt19937 rng_;
  int counter_ = 0;
};

// A driver that may settle its books in the middle of its run: after the settle step each step's
// figures are traced, so that the run can be compared with the same run without the settlement.
class SettledSteps : public RandomSteps {
public:
  using RandomSteps::RandomSteps;
  virtual ~SettledSteps() = default;

  // The settlement a variant with a settle step runs (given the cut-off day); none: the same
  // run, with the same pending documents saved at that step, without it.
  std::function<void(const QDate&)> settle;
  // After the settle step: the figures after each later step.
  QStringList trace;

protected:
  // What the driver knows of its own documents and books.
  virtual bool open(const QString& no) const = 0;  // dated after the cut-off (every one, unsettled)
  virtual void approve(const QString no) = 0;
  virtual void check() = 0;
  virtual QString figures(const QString& label) const = 0;

  // The end of step i: the books checked, and after the cut-off its figures traced.
  void stepDone(int i) {
    check();
    if (cutDay_ > 0) trace << figures(QStringLiteral("step %1").arg(i));
  }
  // The end of a run: whatever is still pending after the cut-off is approved, each approval
  // checked and traced.
  void approveOpenRest() {
    if (cutDay_ > 0)
      for (const QString& no : QStringList(cancelled))
        if (open(no)) {
          approve(no);
          check();
          trace << figures(QStringLiteral("end ") + no);
        }
  }

  int cutDay_ = 0;  // the cut-off day once the settle step is passed
};

// A driver's seed is fixed, so that CI turns red only on a fault someone just wrote, never on a
// sequence a later day happens to walk. QW_RANDOM_SHIFT=<n> moves every driver's seed by n to
// explore other sequences; a failure's trace names the driver and its seed, and the shift that
// replays it is that seed less the driver's base.
inline unsigned DriverSeed(unsigned base) {
  bool ok = false;
  const int shift = qEnvironmentVariableIntValue("QW_RANDOM_SHIFT", &ok);
  return ok ? base + unsigned(shift) : base;
}

// The trace a driver's failure carries: its variant and seed.
template <class Variant>
std::string VariantTrace(const Variant& v) {
  return QStringLiteral("%1, seed %2").arg(QLatin1String(v.name)).arg(v.seed).toStdString();
}

// One variant of a driver (a RandomSteps built from the variant) run for its steps: the sequence
// must have approved and cancelled more than the minimums; `after` then looks at the driver and
// the books it left.
template <class Driver, class Variant>
void DriveVariant(const Variant& v, int steps, int minApprovals, int minCancels,
                  const std::function<void(const Driver&)>& after = {}) {
  SCOPED_TRACE(VariantTrace(v));
  Driver books(v);
  books.run(steps);
  EXPECT_GT(books.approvals, minApprovals);
  EXPECT_GT(books.cancels, minCancels);
  if (after) after(books);
}

// After a driver's steps, its writers are handed what they must refuse (`probes`, with every
// question answered yes): none may take it, and every probe point must have found its line and
// run (`probes` cases in all).
template <class Driver, class Variant>
void ProbeVariant(const Variant& v, int steps, int probes, const std::function<QStringList(Driver&)>& probe) {
  SCOPED_TRACE(VariantTrace(v));
  Driver books(v);
  books.run(steps);
  DialogScript s;
  for (int i = 0; i < 60; ++i) s.answer(MsgResult::Yes);
  const QStringList faults = probe(books);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  EXPECT_EQ(books.probed, probes);
}
