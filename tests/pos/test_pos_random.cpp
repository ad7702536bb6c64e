// A seeded random sequence at the till: sales paid in full or short (refused), sales suspended
// and resumed or deleted, returns of part of an earlier sale and of more than is left
// (refused), back-office cancels of till sales and returns, and shift handovers. After every
// step the whole book check must be clean (the till's own invariants among them), and a
// refused write must leave the database as it was.
#include "common/randomsteps.h"
#include "ledger/poshandover.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "posfixture.h"
#include "pos/posreturn.h"
#include "pos/possuspend.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class RandomTill : public RandomSteps {
public:
  explicit RandomTill(unsigned seed) : RandomSteps(seed) {
    Session().AllowZeroStockOut = "1";
    db_.openingStock("G1", PosDb::wh(), "2025-01-01", 200, 6);
    db_.openingStock("G2", PosDb::wh(), "2025-01-01", 200, 2);
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
      const double r = pick(0, 1);
      if (r < 0.35) sale();
      else if (r < 0.47) suspend();
      else if (r < 0.57 && !suspended_.isEmpty()) resume();
      else if (r < 0.75) tillReturn();
      else if (r < 0.85 && !stored_.isEmpty()) cancelInTheOffice();
      else handover();
      checkBooks({});
    }
  }
  int handovers = 0;

  // A till return line and a payment handed figures that are not real: the faults of those that
  // take them.
  QStringList probes() {
    QStringList faults;
    if (stored_.isEmpty()) sale();  // a sale to probe
    const QString sold = Text("select h.gl_djh from tzb_posxsd h join tzb_lsxsd s on s.gl_djh=h.gl_djh and "
                              "s.ls_status=1 where h.gl_djh like 'XS%' and coalesce(h.pos_note,'')<>'gd' order by h.id");
    if (!sold.isEmpty()) {
      QString number;
      faults << probeFigures(
          "till return line",
          [&](double q) {
            const int line = int(Num("select min(id) from tzb_xsthsp where gl_djh=?", {number}));
            return SetPosReturnQty(number, line, q).isEmpty();
          },
          false, false, [&](double) {
            number = InitPosReturn();
            PosLookUpSale(number, sold);
          });
    }
    QString n;
    double due = 0;
    faults << probeFigures(
        "till payment in cash",
        [&](double cash) {
          TPosPayment pay;
          pay.cash = cash;
          return !PosCheckout(PosDb::sale(n, due, pay)).isEmpty();
        },
        false, false, [&](double) {
          n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
          due = PosTotalText(n).toDouble();
        });
    return faults;
  }

private:
  // The open lines of a fresh number: one to three scans of the two goods.
  QString scan() {
    QString n = NewPosSaleNumber();
    const int lines = 1 + index(3);
    for (int k = 0; k < lines; ++k) n = PosDb::add(n, chance(0.6) ? QStringLiteral("6901") : QStringLiteral("6902"));
    return n;
  }

  // Pays the open lines of the number: in full, or now and then short, which is refused.
  void checkout(const QString& n) {
    const double due = PosTotalText(n).toDouble();
    TPosPayment pay;
    pay.cash = chance(0.1) ? due - 1 : due + std::round(pick(0, 5));
    QString stored;
    if (attempt("till sale " + n, [&] {
          stored = PosCheckout(PosDb::sale(n, due, pay));
          return !stored.isEmpty();
        })) {
      ++approvals;
      stored_ << stored;
    } else {
      DeletePosLines(n);
    }
  }

  void sale() { checkout(scan()); }

  void suspend() {
    const QString n = scan();
    PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QStringLiteral("100001"), PosTotalText(n).toDouble()});
    suspended_ << n;
  }

  // A suspended sale comes back to the screen and is paid, or is deleted.
  void resume() {
    const QString n = one(suspended_);
    suspended_.removeAll(n);
    if (chance(0.3)) {
      PosDeleteSuspended(n);
      return;
    }
    PosResume(n);
    checkout(n);
  }

  // Part of what is left of a stored sale comes back; now and then more than is left.
  void tillReturn() {
    TQuery q;
    OpenQuery(q, "select h.gl_djh from tzb_posxsd h join tzb_lsxsd s on s.gl_djh=h.gl_djh and s.ls_status=1 "
                 "where h.gl_djh like 'XS%' and coalesce(h.pos_note,'')<>'gd' order by h.id");
    const auto rows = q.rows();
    if (rows.empty()) return sale();
    const QString sold = rows[size_t(index(qsizetype(rows.size())))][0].toString();
    QString number = InitPosReturn();
    TPosReturnSale s;
    try {
      s = PosLookUpSale(number, sold);
    } catch (const AppError&) {
      return;
    }
    TQuery l;
    OpenQuery(l, "select id, th_sl from tzb_xsthsp where gl_djh=? order by id", {number});
    const auto lines = l.rows();
    if (lines.empty()) return DeletePosReturnLines(number);
    const QVariantList line = lines[size_t(index(qsizetype(lines.size())))];
    const double left = line[1].toDouble();
    const QString refusal = SetPosReturnQty(number, line[0].toInt(), chance(0.15) ? left + 1 : std::max(1.0, std::floor(left / 2)));
    if (!refusal.isEmpty()) ++refusals;
    const double refund = PosReturnRefund(number, s.sale);
    TPosRefund pay;
    pay.cash = refund;
    if (attempt("till return " + number, [&] {
          PosWriteReturn(number, s, refund, pay);
          return true;
        })) {
      ++approvals;
      stored_ << number;
    } else {
      DeletePosReturnLines(number);
    }
  }

  // The back office cancels a till sale or return.
  void cancelInTheOffice() {
    const QString no = one(stored_);
    DialogScript d;
    for (int i = 0; i < 4; ++i) d.answer(MsgResult::Yes);
    if (attempt("cancel of " + no, [&] {
          Session().UnpostResult.clear();
          UnpostDocument(no);
          return Session().UnpostResult == QLatin1String("ok");
        })) {
      ++cancels;
      stored_.removeAll(no);
    }
  }

  void handover() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString end = now.toString("yyyy-MM-dd HH:mm:ss");
    const QString start = PosHandoverStart("amy", PosShiftStart("amy", now), end);
    if (start > end) return;
    const TPosShiftFigures f = CountPosShift("amy", start, end);
    if (attempt("handover from " + start, [&] { return SavePosHandover("amy", start, end, f, f.due(), QString()) != 0; }))
      ++handovers;
  }

  PosDb db_;
  QStringList stored_, suspended_;
};

}  // namespace

TEST(RandomTill, ShuffledSalesReturnsSuspendsAndHandoversKeepTheBooksWhole) {
  const unsigned seed = DriverSeed(10101u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  RandomTill till(seed);
  till.run(150);
  EXPECT_GT(till.approvals, 40);
  EXPECT_GT(till.cancels, 0);
  EXPECT_GT(till.handovers, 0);
}

// Amid a shuffled sequence, a till return line and a payment refuse figures that are not real.
TEST(RandomTill, ReturnLinesAndPaymentsRefuseFiguresThatAreNotReal) {
  const unsigned seed = DriverSeed(10201u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  RandomTill till(seed);
  till.run(30);
  const QStringList faults = till.probes();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  EXPECT_EQ(till.probed, 12);  // every probe point found its line and ran
}
