// A seeded random sequence of customer loans and exchanges: goods lent (approved on save or
// later), given back in part, kept and converted into a sale, exchanges of goods issued against
// goods taken back; cancels of loans, returns, conversion sales and exchanges in shuffled order
// and approvals again, with negative stock allowed and forbidden. After every step the whole
// book check must be clean, and a refused write must leave the database as it was.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/randomsteps.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "exchangefixture.h"
#include "loanfixture.h"
#include "platform/dialogs.h"
#include "salesext/exchangedoc.h"
#include "salesext/loansettle.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct LoanVariant {
  const char* name;
  bool negativeAllowed;
  unsigned seed;
};

class RandomLoans : public RandomSteps {
public:
  explicit RandomLoans(const LoanVariant& v) : RandomSteps(v.seed) {
    Session().AllowZeroStockOut = v.negativeAllowed ? "1" : "0";
    Session().MoneyDecimals = 2;
    Session().TotalsDecimalsOn = "0";
    ExecSql("update tzb_goods set g_sj=20, g_lsj=25");
    // More stock than the fixture's, so that most loans go out.
    db_.openingStock("G1", "100001", first_.toString("yyyy-MM-dd"), 20, 5);
    db_.openingStock("G2", "100001", first_.toString("yyyy-MM-dd"), 20, 2);
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      if (chance(0.5)) day_ = std::min(20, day_ + 1);
      const QDate date = first_.addDays(chance(0.7) ? day_ : int(pick(1, day_ + 0.99)));
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date.toString("yyyy-MM-dd")).toStdString());
      const double r = pick(0, 1);
      if (r < 0.16 && !approved.isEmpty()) cancel(one(approved));
      else if (r < 0.24 && !cancelled.isEmpty()) approve(one(cancelled));
      else if (r < 0.44) lend(date);
      else if (r < 0.62) giveBack(date);
      else if (r < 0.78) convert(date);
      else exchange(date);
      checkBooks({});
    }
  }

private:
  QString goods() { return chance(0.5) ? QStringLiteral("G1") : QStringLiteral("G2"); }
  QString numberOn(const char* prefix, const QDate& d) {
    return QString::fromLatin1(prefix) + d.toString("yyMMdd") + number("").rightJustified(5, '0');
  }

  void approve(const QString no) {
    approveDoc(no, [&] {
      if (no.startsWith("JH")) return ApproveLoan(no) == ApproveOutcome::Approved;
      if (no.startsWith("XH")) return ApproveExchangeNumber(no) == ApproveOutcome::Approved;
      ApproveSalesDoc(qint64(Num("select id from tzb_lsxsd where gl_djh=?", {no})), "admin");
      return true;
    });
  }

  // A cancelled settlement is gone; the others wait pending for an approval again.
  void cancel(const QString no) {
    cancelDoc(
        no,
        [&] {
          return unposted([&] {
            if (no.startsWith("JH")) UnpostCustomerLoan(no);
            else if (no.startsWith("HH")) UnpostCustomerLoanReturn(no);
            else if (no.startsWith("XH")) UnpostSalesExchange(no);
            else UnpostSalesDoc(no);
          });
        },
        [&] {
          return no.startsWith("HH") || Num("select count(*) from tzb_khjh where gl_djh=?", {no}) +
                                                Num("select count(*) from tzb_xshhd where gl_djh=?", {no}) +
                                                Num("select count(*) from tzb_lsxsd where gl_djh=?", {no}) ==
                                            0;
        });
  }

  void lend(const QDate& date) {
    const QString d = date.toString("yyyy-MM-dd");
    QString no = numberOn("JH", date);
    const int lines = chance(0.6) ? 1 : 2;
    for (int k = 0; k < lines; ++k) {
      TLoanLineWrite w;
      w.goods = k == 0 ? goods() : QStringLiteral("G2");
      w.warehouseSn = "100001";
      w.date = d;
      w.v = {std::round(pick(1, 5)), std::round(pick(0, 2)), 0, QStringLiteral("现金")};
      if (!WriteLoanLine(w).isEmpty()) return;
      no = TakeStagedLoanLines(no, d);
    }
    const bool atOnce = chance(0.5);
    Session().ApproveOnSave = atOnce ? "1" : "0";
    TLoanSaveInput in = LoanDb::input(no);
    in.date = d;
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    const TSaveResult r = SaveLoan(in);
    if (!r.saved) {
      ExecSql("delete from tzb_khjhsp where gl_djh=? and not exists (select 1 from tzb_khjh h where h.gl_djh=?)", {no, no});
      return;
    }
    if (r.approved) {
      ++approvals;
      approved << r.number;
    } else {
      approve(r.number);
    }
  }

  // An open line of an approved loan, with the loan's date; empty when there is none.
  QVariantList openLine() {
    TQuery q;
    OpenQuery(q, "select l.id, h.jh_rq, l.gl_djh from tzb_khjhsp l join tzb_khjh h on h.gl_djh=l.gl_djh where h.jh_status=1 "
                 "and coalesce(h.jh_flag,'jh')='jh' and coalesce(l.jh_sl,0)-coalesce(l.jh_hhsl,0)-coalesce(l.jh_xssl,0)>0 "
                 "order by l.id");
    const auto rows = q.rows();
    return rows.empty() ? QVariantList{} : rows[size_t(index(qsizetype(rows.size())))];
  }

  // Part of a loan line comes back; now and then more than is out, which is refused.
  void giveBack(const QDate& date) {
    const QVariantList l = openLine();
    if (l.isEmpty()) return lend(date);
    const qint64 line = l[0].toLongLong();
    const double out = LoanLineOutstanding(line);
    StageLoanReturn("HH", {line}, QDateTime::currentDateTime());
    const qint64 staged = qint64(Num("select max(id) from tzb_khjhsptmp"));
    const double qty = chance(0.15) ? out + 1 : std::max(1.0, std::floor(out * pick(0.3, 1)));
    if (!ChangeStagedReturnLine({staged, qty, 1, 0, 0, 0, 0, QStringLiteral("现金")}).isEmpty()) return;
    const QString d = std::max(date.toString("yyyy-MM-dd"), l[1].toString().left(10));
    QString hh;
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    if (!attempt("return of loan line " + l[0].toString(), [&] {
          hh = SaveLoanReturn({d, "100001", "还货"});
          return !hh.isEmpty();
        }))
      return;
    ++approvals;
    approved << hh;
  }

  // What is still out of a loan line is bought; now and then the dialog's quantity is stale.
  void convert(const QDate& date) {
    const QVariantList l = openLine();
    if (l.isEmpty()) return lend(date);
    const qint64 line = l[0].toLongLong();
    const double out = LoanLineOutstanding(line) + (chance(0.15) ? 1 : 0);
    const QString d = std::max(date.toString("yyyy-MM-dd"), l[1].toString().left(10));
    QString xs;
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    if (!attempt("conversion of loan line " + l[0].toString(), [&] {
          xs = SaveLoanConversion({line, {d, "100001", "转销售"}, 20, chance(0.5) ? 20 * out : 0, 1, true, 0,
                                   QStringLiteral("现金"), out});
          return !xs.isEmpty();
        }))
      return;
    ++approvals;
    approved << xs;
  }

public:
  // Loan lines, loan returns and exchange lines handed quantities that are not real positive
  // figures: the faults of those that take them. openFaults: only the probe of the fault still
  // open (an exchange line stored without its dialog takes a negative quantity).
  QStringList probes(bool openFaults) {
    if (openFaults) return exchangeProbes(false);
    QStringList faults;
    faults << probeFigures("loan line", [&](double q) {
      TLoanLineWrite w;
      w.goods = "G1";
      w.warehouseSn = "100001";
      w.date = first_.addDays(5).toString("yyyy-MM-dd");
      w.v = {q, 0, 0, QStringLiteral("现金")};
      return WriteLoanLine(w).isEmpty();
    });
    if (openLine().isEmpty()) lend(first_.addDays(5));  // a line to probe
    const QVariantList l = openLine();
    if (!l.isEmpty())
      faults << probeFigures(
          "loan return line",
          [&](double q) {
            const qint64 staged = qint64(Num("select max(id) from tzb_khjhsptmp"));
            return ChangeStagedReturnLine({staged, q, 1, 0, 0, 0, 0, QStringLiteral("现金")}).isEmpty();
          },
          false, false, [&](double) { StageLoanReturn("HH", {l[0].toLongLong()}, QDateTime::currentDateTime()); });
    return faults << exchangeProbes(true);
  }

private:
  QStringList exchangeProbes(bool negativeOk) {
    return probeFigures("exchange line", [&](double q) {
      TExchangeLineContext c;
      c.mode = ExchangeLineMode::StagedAdd;
      c.goodsSn = "G1";
      c.warehouseSn = "100001";
      c.customerSn = "K1";
      TExchangeLineInput in;
      in.qty = q;
      in.price = 20;
      in.qty2 = 1;
      in.price2 = 20;
      return StoreExchangeLine(c, in, nullptr);
    }, true, negativeOk);
  }

  void exchange(const QDate& date) {
    const QString d = date.toString("yyyy-MM-dd");
    TExchangeLineContext c;
    c.mode = ExchangeLineMode::StagedAdd;
    c.goodsSn = goods();
    c.warehouseSn = "100001";
    c.customerSn = "K1";
    TExchangeLineInput in;
    in.qty = std::round(pick(0, 3));
    in.price = 20;
    in.qty2 = std::round(pick(in.qty == 0 ? 1 : 0, 3));
    in.price2 = 20;
    if (!StoreExchangeLine(c, in, nullptr)) return;
    const QString no = TransferExchangeStaging(numberOn("XH", date), false, d);
    TExchangeHeaderInput h = ExchangeDb::input(no, 0, d);
    if (chance(0.5)) h.paid = h.due;
    Session().ApproveOnSave = "0";
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    if (SaveExchangeDoc(h).saved) approve(no);
  }

  LoanDb db_;
  const QDate first_ = QDate::currentDate().addDays(-25);
  int day_ = 1;
};

}  // namespace

TEST(RandomLoans, ShuffledLoansSettlementsAndExchangesKeepTheBooksWhole) {
  const LoanVariant variants[] = {
      {"negative stock allowed", true, DriverSeed(9801u)},
      {"negative stock forbidden", false, DriverSeed(9901u)},
  };
  for (const LoanVariant& v : variants)
    DriveVariant<RandomLoans>(v, 120, 30, 1, [](const RandomLoans&) {
      // The kinds' lines are checked against their rows.
      RandomSteps::expectCaught("update tzb_xshhsp set ls_sl=coalesce(ls_sl,0)+1 where id=(select min(l.id) from tzb_xshhsp l "
                                "join tzb_xshhd h on h.gl_djh=l.gl_djh and h.ls_status=1)",
                                "exchange XH", {});
      RandomSteps::expectCaught("update tzb_khjhsp set jh_hhsl=coalesce(jh_hhsl,0)+1 where id=(select min(l.id) from tzb_khjhsp l "
                                "join tzb_khjh h on h.gl_djh=l.gl_djh and h.jh_status=1 and h.jh_flag='hh' where "
                                "coalesce(l.jh_hhsl,0)>0)",
                                "loan settlement HH", {});
    });
}

// Amid a shuffled sequence, loan, loan return and exchange lines refuse quantities that are not
// real figures (an exchange line may issue nothing).
namespace {
void ProbeLoans(bool openFaults) {
  ProbeVariant<RandomLoans>(LoanVariant{"negative stock allowed", true, DriverSeed(10001u)}, 30, openFaults ? 5 : 16,
                            [&](RandomLoans& books) { return books.probes(openFaults); });
}
}  // namespace

TEST(RandomLoans, LinesRefuseFiguresThatAreNotQuantities) { ProbeLoans(false); }

// An exchange line stored without its dialog is refused what the dialog refuses (a quantity of −3).
TEST(RandomLoans, AnExchangeLineStoredWithoutItsDialogRefusesANegativeQuantity) { ProbeLoans(true); }
