// A seeded random sequence at the till: sales paid in full or short (refused), sales suspended
// and resumed or deleted, returns of part of an earlier sale and of more than is left
// (refused), back-office cancels of till sales and returns, and shift handovers; beside them
// the back office enters documents dated before the till's sales (receipts, sales, returns of
// part of a till sale line or of more than is left) and cancels and approves them again.
// After every step the whole book check must be clean (the till's own invariants among them),
// and a refused write must leave the database as it was.
#include "common/randomsteps.h"
#include "ledger/poscash.h"
#include "ledger/poshandover.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "posfixture.h"
#include "pos/posreturn.h"
#include "pos/possuspend.h"

#include <QDateTime>
#include <QThread>
#include <QTime>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class RandomTill : public RandomSteps {
public:
  explicit RandomTill(unsigned seed) : RandomSteps(seed) {
    Session().AllowZeroStockOut = "1";
    db_.addSupplier("S1", "乙工厂");
    db_.openingStock("G1", PosDb::wh(), "2025-01-01", 200, 6);
    db_.openingStock("G2", PosDb::wh(), "2025-01-01", 200, 2);
  }

  // backDated: the share of steps the back office takes with documents dated earlier.
  void run(int steps, double backDated = 0) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
      if (chance(backDated)) {
        backOffice();
        checkBooks({});
        continue;
      }
      const double r = pick(0, 1);
      if (r < 0.35) sale();
      else if (r < 0.47) suspend();
      else if (r < 0.57 && !suspended_.isEmpty()) resume();
      else if (r < 0.75) tillReturn();
      else if (r < 0.85 && !stored_.isEmpty()) cancelInTheOffice();
      else if (r < 0.92) handover();
      else handoverWhileTheOtherTillSells();
      checkBooks({});
    }
  }
  int handovers = 0, backOfficeDone = 0;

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
          ConsentedPosReturn(number, s, refund, pay);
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

  // The back office, on a day before today's till sales: a receipt or a sale of the till's goods,
  // a return of part of a till sale line (now and then of more than is left, which is refused),
  // a cancel of one of its documents or an approval again of one it cancelled.
  void backOffice() {
    const QString date = QDate::currentDate().addDays(-1 - index(90)).toString("yyyy-MM-dd");
    const double r = pick(0, 1);
    if (r < 0.15 && !office_.isEmpty()) return officeCancel(one(office_));
    if (r < 0.25 && !officeCancelled_.isEmpty()) return officeApprove(one(officeCancelled_));
    DocHead h;
    h.date = date;
    const QString g = chance(0.5) ? QStringLiteral("G1") : QStringLiteral("G2");
    const double q = std::round(pick(1, 8));
    if (r < 0.5) {
      h.no = number("CJ");
      h.partner = QStringLiteral("S1");
      h.due = h.paid = q * 4;
      db_.saveReceipt(h, {{g, q, 4}});
    } else if (r < 0.75) {
      h.no = number("XS");
      h.partner = QStringLiteral("K1");
      h.due = h.paid = q * 10;
      db_.saveSale(h, {{g, q, 10, 1, 3}});
    } else {
      // A line of a stored till sale and what is left of it after every return so far.
      TQuery l;
      OpenQuery(l, "select s.id, s.g_sn, s.ls_zsl, s.ls_dj, s.gl_djh, coalesce((select sum(t.th_zsl) from tzb_xsthsp t join "
                   "tzb_xsthd d on d.gl_djh=t.gl_djh and d.th_status=1 where t.id2=s.id),0) from tzb_lsxssp s join tzb_posxsd p "
                   "on p.gl_djh=s.gl_djh join tzb_lsxsd x on x.gl_djh=s.gl_djh and x.ls_status=1 order by s.id");
      const auto lines = l.rows();
      if (lines.empty()) return;
      const QVariantList line = lines[size_t(index(qsizetype(lines.size())))];
      const double left = line[2].toDouble() - line[5].toDouble();
      const double back = chance(0.2) ? left + 1 : std::max(1.0, std::floor(left / 2));
      h.no = number("XT");
      h.partner = QStringLiteral("K1");
      h.due = h.paid = -back * line[3].toDouble();
      DocLine t{line[1].toString(), back, line[3].toDouble(), 1, 3};
      t.source = line[4].toString();
      t.link = line[0].toLongLong();
      db_.saveSalesReturn(h, {t});
    }
    officeApprove(h.no);
  }

  static qint64 officeHeader(const QString& no) {
    const char* header = no.startsWith("CJ") ? "tzb_jhd where j_sn" : no.startsWith("XT") ? "tzb_xsthd where gl_djh"
                                                                                            : "tzb_lsxsd where gl_djh";
    return qint64(Num(QStringLiteral("select id from %1=?").arg(QLatin1String(header)), {no}));
  }

  void officeApprove(const QString no) {
    officeCancelled_.removeAll(no);
    DialogScript d;
    for (int i = 0; i < 4; ++i) d.answer(MsgResult::Yes);
    if (!attempt("back-office approval of " + no, [&] {
          const qint64 id = officeHeader(no);
          if (!id) return false;
          if (no.startsWith("CJ")) ApprovePurchaseReceipt(id, "admin");
          else if (no.startsWith("XT")) ApproveSalesReturn(id, "admin");
          else ApproveSalesDoc(id, "admin");
          return true;
        }))
      return;
    ++approvals;
    ++backOfficeDone;
    office_ << no;
  }

  void officeCancel(const QString no) {
    DialogScript d;
    for (int i = 0; i < 4; ++i) d.answer(MsgResult::Yes);
    if (!attempt("back-office cancel of " + no, [&] {
          Session().UnpostResult.clear();
          UnpostDocument(no);
          return Session().UnpostResult == QLatin1String("ok");
        }))
      return;
    ++cancels;
    office_.removeAll(no);
    if (officeHeader(no)) officeCancelled_ << no;
  }

  void handover() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString end = now.toString("yyyy-MM-dd HH:mm:ss");
    const QString start = PosHandoverFrom("amy", PosShiftStart("amy", now), end);
    if (start > end) return;
    const TPosShiftFigures f = CountPosShift("amy", start, end);
    if (attempt("handover from " + start, [&] { return SavePosHandover("amy", start, end, f, f.due(), QString()) != 0; }))
      ++handovers;
  }

  // amy's second till: her handover window is opened (the shift as the database holds it, as
  // after a restart), then the other till sells or moves cash, or hands over itself, before she
  // confirms. The save finds the figures changed, writes nothing, and the window counts again.
  void handoverWhileTheOtherTillSells() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString end = now.toString("yyyy-MM-dd HH:mm:ss");
    const QString start = PosHandoverFrom("amy", PosShiftStart("amy", now), end);
    if (start > end) return;
    const TPosShiftFigures shown = CountPosShift("amy", start, end);
    const double r = pick(0, 1);
    if (r < 0.5) sale();
    else if (r < 0.7) ConsentedPosCash(chance(0.5), std::round(pick(1, 20)), NextPosCashNumber(true));
    else handover();
    const QString later = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    qint64 saved = 0;
    if (!attempt("handover shown from " + start, [&] { return (saved = SavePosHandover("amy", start, later, shown, shown.due(), QString())) != 0; })) {
      // Counted again over what is left, as the window does, and confirmed.
      const QString rest = PosHandoverFrom("amy", start, later);
      if (rest > later) return;
      const TPosShiftFigures again = CountPosShift("amy", rest, later);
      if (attempt("handover again from " + rest, [&] { return SavePosHandover("amy", rest, later, again, again.due(), QString()) != 0; }))
        ++handovers;
    } else {
      ++handovers;
    }
  }

  PosDb db_;
  QStringList stored_, suspended_, office_, officeCancelled_;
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

// The same till with the back office entering, cancelling and approving again documents dated
// before the till's sales: receipts and sales that the till's sales now follow in the walk,
// and returns of till sale lines that must stay within what the till sold.
TEST(RandomTill, BackDatedBackOfficeDocumentsAmidTheTillKeepTheBooksWhole) {
  const unsigned seed = DriverSeed(10151u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  RandomTill till(seed);
  till.run(150, 0.35);
  EXPECT_GT(till.backOfficeDone, 15);
  EXPECT_GT(till.cancels, 3);
  EXPECT_GT(till.refusals, 0);
}

// Sales re-costed at approval, back-dated receipts that re-price them later, and amy's second
// till handing over while the first sells: every till sale is handed over once, its handover's
// figures are its span's, and the till's lines cost what the ledger booked.
TEST(RandomTill, ReCostedSalesAndTwoTillsOfOneCashierKeepTheBooksWhole) {
  const unsigned seed = DriverSeed(10171u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  RandomTill till(seed);
  Session().SyncCostOnSalesApproval = QStringLiteral("1");
  till.run(150, 0.3);
  // Handovers are stamped to the second: a run of a few seconds saves a few, however many it tries.
  EXPECT_GT(till.handovers, 0);
  EXPECT_GT(till.backOfficeDone, 10);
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

// Found by the back-dated till driver (seed 10151, step 9): once a later month has its row, a
// sale dated in an earlier month without one created that month's row from today's stock, and
// no rebuild put it right ("month 2026-10 warehouse 100001 stock: written 544, recomputed 534").
TEST(RandomTillFound, ABackDatedSaleBeforeTheFirstMonthRowGetsThatMonthsStock) {
  PosDb db;
  db.addSupplier("S1", "乙工厂");
  DocHead r;
  r.no = "CJ1";
  r.date = "2026-11-10";
  r.partner = "S1";
  r.due = r.paid = 20;
  ApprovePurchaseReceipt(db.saveReceipt(r, {{"G1", 5, 4}}), "admin");
  DocHead s;
  s.no = "XS2";
  s.date = "2026-10-01";
  s.partner = "K1";
  s.due = s.paid = 30;
  ApproveSalesDoc(db.saveSale(s, {{"G1", 3, 10, 1, 3}}), "admin");
  const QStringList issues = CheckLedgers({});
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

// Found by the back-dated till driver (seed 10151, shift 0, step 72, when its first till step is a
// suspend: "cashier amy: till sale XS… of 13:31:29 lies in no handover"), left to the till's
// owner: the cashier's shift starts at the first receipt of the day, and when that is a
// suspended sale (stamped with the day alone) PosShiftStart falls back to now, so the sales
// between the last handover and now are never handed over.
TEST(RandomTillFound, ASuspendedSaleFirstInTheDayLeavesNoSaleOutOfTheHandovers) {
  PosDb db;
  Session().AllowZeroStockOut = "1";
  const QString suspended = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  PosSuspend({suspended, PosDb::wh(), QStringLiteral("K1"), QStringLiteral("100001"), PosTotalText(suspended).toDouble()});
  const auto handOver = [] {
    const QDateTime now = QDateTime::currentDateTime();
    const QString end = now.toString("yyyy-MM-dd HH:mm:ss");
    const QString start = PosHandoverFrom("amy", PosShiftStart("amy", now), end);
    const TPosShiftFigures f = CountPosShift("amy", start, end);
    return SavePosHandover("amy", start, end, f, f.due(), QString()) != 0;
  };
  const auto sell = [] {
    const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6902"));
    const double due = PosTotalText(n).toDouble();
    TPosPayment pay;
    pay.cash = due;
    return !PosCheckout(PosDb::sale(n, due, pay)).isEmpty();
  };
  ASSERT_TRUE(sell());
  ASSERT_TRUE(handOver());
  QThread::msleep(1100);
  ASSERT_TRUE(sell());  // a second after the handover
  QThread::msleep(1100);
  ASSERT_TRUE(handOver());  // must start no later than that sale
  const QStringList issues = CheckLedgers({});
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}
