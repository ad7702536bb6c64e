// Seeded random drivers of the customer loans and exchanges on two workstations and in stale
// windows:
// - each step a write of this workstation (a loan's approval or cancel, the save of a loan
//   draft, a return or a conversion of a loan line, the cancel of a return or a conversion
//   sale, an exchange's save, approval or cancel) and, the moment it begins its transaction, a
//   write of the other workstation, often on the same document or loan line: approval against
//   cancel, both saving one draft, both converting what the dialog showed outstanding;
// - stale windows: a loan or exchange line written from a grid read before another window saved
//   the draft, approved the document (or cancelled and approved it again) or deleted it, or from
//   a window that shows another document.
// After every step the whole book check must be clean, no number carries two headers or a
// header without lines, and a refused write must leave the database as the other workstation
// left it.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/randomsteps.h"
#include "common/stalewindow.h"
#include "common/twoworkstations.h"
#include "document/docpending.h"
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

class LoanDesks : public RandomSteps {
public:
  using Write = TwoWorkstations::Write;

  LoanDesks(unsigned seed, bool negativeAllowed) : RandomSteps(seed) {
    Session().AllowZeroStockOut = negativeAllowed ? "1" : "0";
    Session().MoneyDecimals = 2;
    Session().TotalsDecimalsOn = "0";
    ExecSql("update tzb_goods set g_sj=20, g_lsj=25");
    db_.openingStock("G1", "100001", "2025-01-01", 20, 5);
    db_.openingStock("G2", "100001", "2025-01-01", 20, 2);
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
      date_ = QStringLiteral("2025-01-%1").arg(10 + i / 15, 2, 10, QLatin1Char('0'));
      QString target;
      const Write mine = anyWrite(true, &target);
      const Write theirs = !target.isEmpty() && chance(0.45) ? sameTarget(target) : anyWrite(false, nullptr);
      desks_.step(mine, theirs);
      check();
    }
  }

  // The loan kind for the stale windows.
  StaleKind staleKind() {
    date_ = LoanDb::date();
    StaleKind k;
    k.name = "loan";
    k.make = [this](bool pending) {
      const QString no = draft();
      return pending && !save(no, false) ? QString() : no;
    };
    k.firstLine = [](const QString& no) {
      return qint64(Num("select coalesce(min(id),0) from tzb_khjhsp where gl_djh=?", {no}));
    };
    k.save = [this](const QString& no) { return save(no, false); };
    k.approve = [](const QString& no) { return ApproveLoan(no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) {
      Session().UnpostResult.clear();
      UnpostCustomerLoan(no);
      return Session().UnpostResult == QLatin1String("ok");
    };
    k.remove = [](const QString& no) { return DeletePendingDoc(LoanDocSpec(), no); };
    k.writers = {
        {"loan line dialog",
         [this](const TLineScope& sc, qint64 line, double v) {
           TLoanLineWrite w;
           w.mode = sc.pending() ? LoanLineMode::ModifyPending : LoanLineMode::ModifyEntry;
           w.id = line;
           w.goods = Text("select g_sn from tzb_khjhsp where id=?", {line});
           w.warehouseSn = "100001";
           w.date = date_;
           w.pendingNumber = sc.pendingNumber;
           w.v = {v, 1, 0, QStringLiteral("现金")};
           return WriteLoanLine(w).isEmpty();
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(LoanDocSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }

  // The exchange kind for the stale windows.
  StaleKind staleExchangeKind() {
    date_ = LoanDb::date();
    StaleKind k;
    k.name = "exchange";
    k.make = [this](bool pending) {
      const QString no = exchangeDraft();
      return no.isEmpty() || (pending && !saveExchange(no, false)) ? QString() : no;
    };
    k.firstLine = [](const QString& no) {
      return qint64(Num("select coalesce(min(id),0) from tzb_xshhsp where gl_djh=?", {no}));
    };
    k.save = [this](const QString& no) { return saveExchange(no, false); };
    k.approve = [](const QString& no) { return ApproveExchangeNumber(no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) {
      Session().UnpostResult.clear();
      UnpostSalesExchange(no);
      return Session().UnpostResult == QLatin1String("ok");
    };
    k.remove = [](const QString& no) { return DeletePendingDoc(ExchangeDocSpec(), no); };
    k.writers = {
        {"exchange line dialog",
         [](const TLineScope& sc, qint64 line, double v) {
           TExchangeLineContext c;
           c.mode = sc.pending() ? ExchangeLineMode::Pending : ExchangeLineMode::Draft;
           c.goodsSn = Text("select g_sn from tzb_xshhsp where id=?", {line});
           c.warehouseSn = "100001";
           c.customerSn = "K1";
           c.lineId = line;
           c.pendingNumber = sc.pendingNumber;
           TExchangeLineInput in;
           in.qty = v;
           in.price = 20;
           in.qty2 = 1;
           in.price2 = 20;
           return StoreExchangeLine(c, in, nullptr);
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(ExchangeDocSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }

  void check() {
    checkBooks({});
    for (const auto& [header, lines] : {std::pair{"tzb_khjh", "tzb_khjhsp"}, std::pair{"tzb_xshhd", "tzb_xshhsp"}}) {
      const QString twice =
          Text(QStringLiteral("select gl_djh from %1 group by gl_djh having count(*)>1 limit 1").arg(QLatin1String(header)));
      ASSERT_TRUE(twice.isEmpty()) << twice.toStdString() << " carries two headers";
      const QString empty = Text(QStringLiteral("select h.gl_djh from %1 h where not exists (select 1 from %2 l where "
                                                "l.gl_djh=h.gl_djh) limit 1")
                                     .arg(QLatin1String(header), QLatin1String(lines)));
      ASSERT_TRUE(empty.isEmpty()) << empty.toStdString() << " was saved without lines";
    }
  }

private:
  QString goods() { return chance(0.5) ? QStringLiteral("G1") : QStringLiteral("G2"); }

  // The operator's draft of one or two loan lines under a fresh number.
  QString draft() {
    const QString no = QStringLiteral("JH250110") + number("").rightJustified(5, '0');
    QString carried;
    for (int k = 0, lines = chance(0.6) ? 1 : 2; k < lines; ++k) {
      TLoanLineWrite w;
      w.goods = goods();
      w.warehouseSn = "100001";
      w.date = date_;
      w.v = {std::round(pick(1, 5)), std::round(pick(0, 2)), 0, QStringLiteral("现金")};
      if (!WriteLoanLine(w).isEmpty()) break;
      carried = TakeStagedLoanLines(no, date_);
    }
    return carried;
  }

  bool save(const QString& no, bool atOnce) {
    Session().ApproveOnSave = atOnce ? "1" : "0";
    TLoanSaveInput in = LoanDb::input(no);
    in.date = date_;
    DialogScript s;
    for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
    const TSaveResult r = SaveLoan(in);
    if (r.saved && r.approved) ++approvals;
    return r.saved;
  }

  // The operator's draft of one exchange line (goods issued against goods taken back).
  QString exchangeDraft() {
    TExchangeLineContext c;
    c.goodsSn = goods();
    c.warehouseSn = "100001";
    c.customerSn = "K1";
    TExchangeLineInput in;
    in.qty = std::round(pick(1, 3));
    in.price = 20;
    in.qty2 = std::round(pick(0, 2));
    in.price2 = 20;
    if (!StoreExchangeLine(c, in, nullptr)) return {};
    return TransferExchangeStaging(QStringLiteral("XH250110") + number("").rightJustified(5, '0'), false, date_);
  }

  bool saveExchange(const QString& no, bool atOnce) {
    TExchangeHeaderInput h = ExchangeDb::input(no, 0, date_);
    h.paid = h.due;
    Session().ApproveOnSave = atOnce ? "1" : "0";
    DialogScript s;
    for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
    const TSaveResult r = SaveExchangeDoc(h);
    if (r.saved && r.approved) ++approvals;
    return r.saved;
  }

  static QStringList numbers(const char* sql) {
    TQuery q;
    OpenQuery(q, QString::fromUtf8(sql));
    QStringList out;
    for (const QVariantList& r : q.rows()) out << r[0].toString();
    return out;
  }

  // An open line of an approved loan; 0 when there is none.
  qint64 openLine() {
    const QStringList lines = numbers(
        "select l.id from tzb_khjhsp l join tzb_khjh h on h.gl_djh=l.gl_djh where h.jh_status=1 and "
        "coalesce(h.jh_flag,'jh')='jh' and coalesce(l.jh_sl,0)-coalesce(l.jh_hhsl,0)-coalesce(l.jh_xssl,0)>0 order by l.id");
    return lines.isEmpty() ? 0 : one(lines).toLongLong();
  }

  // mine: this workstation's write (only it stages a return: the staging rows are the
  // operator's, so the other workstation settles by conversions). target: the loan or "#line".
  Write anyWrite(bool mine, QString* target) {
    const double r = pick(0, 1);
    const QStringList pending = numbers("select gl_djh from tzb_khjh where jh_status=0 union all select gl_djh from "
                                        "tzb_xshhd where ls_status=0 order by 1");
    const QStringList approved = numbers("select gl_djh from tzb_khjh where jh_status=1 and coalesce(jh_flag,'jh')='jh' "
                                         "union all select gl_djh from tzb_xshhd where ls_status=1 order by 1");
    const QStringList settled = numbers("select gl_djh from tzb_khjh where jh_status=1 and coalesce(jh_flag,'jh')<>'jh' "
                                        "union all select gl_djh from tzb_lsxsd where ls_status=1 order by 1");
    QString t;
    Write w;
    if (r < 0.2 && !pending.isEmpty()) {
      t = one(pending);
      w = approveWrite(t);
    } else if (r < 0.32 && !approved.isEmpty()) {
      t = one(approved);
      w = cancelWrite(t);
    } else if (r < 0.4 && !settled.isEmpty()) {
      w = cancelWrite(one(settled));
    } else if (r < 0.5) {
      t = exchangeDraft();
      const bool atOnce = chance(0.5);
      w = t.isEmpty() ? Write([] { return false; }) : Write([this, t, atOnce] { return saveExchange(t, atOnce); });
    } else if (r < 0.65) {
      t = draft();
      const bool atOnce = chance(0.5);
      w = t.isEmpty() ? Write([] { return false; }) : Write([this, t, atOnce] { return save(t, atOnce); });
    } else if (const qint64 line = openLine()) {
      t = QStringLiteral("#%1").arg(line);
      w = mine && chance(0.5) ? returnWrite(line) : conversionWrite(line);
    } else {
      w = [] { return false; };
    }
    if (target) *target = t;
    return w;
  }

  Write sameTarget(const QString& t) {
    if (t.startsWith('#')) return conversionWrite(t.mid(1).toLongLong());
    const bool exchange = t.startsWith("XH");
    const QVariant status = exchange ? QueryValue("select max(ls_status) from tzb_xshhd where gl_djh=?", {t})
                                     : QueryValue("select max(jh_status) from tzb_khjh where gl_djh=?", {t});
    if (status.isNull()) {  // both save one draft
      const bool atOnce = chance(0.5);
      if (exchange) return [this, t, atOnce] { return saveExchange(t, atOnce); };
      return [this, t, atOnce] { return save(t, atOnce); };
    }
    return chance(0.5) ? approveWrite(t) : cancelWrite(t);
  }

  Write approveWrite(const QString& no) {
    return [this, no] {
      DialogScript s;
      for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
      const bool done = (no.startsWith("XH") ? ApproveExchangeNumber(no) : ApproveLoan(no)) == ApproveOutcome::Approved;
      if (done) ++approvals;
      return done;
    };
  }

  Write cancelWrite(const QString& no) {
    return [this, no] {
      DialogScript s;
      for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
      Session().UnpostResult.clear();
      if (no.startsWith("JH")) UnpostCustomerLoan(no);
      else if (no.startsWith("HH")) UnpostCustomerLoanReturn(no);
      else if (no.startsWith("XH")) UnpostSalesExchange(no);
      else UnpostSalesDoc(no);
      const bool done = Session().UnpostResult == QLatin1String("ok");
      if (done) ++cancels;
      return done;
    };
  }

  // What the dialog showed outstanding is bought (read now, written when the step runs).
  Write conversionWrite(qint64 line) {
    const double out = LoanLineOutstanding(line);
    const QString loanDate = Text("select h.jh_rq from tzb_khjh h join tzb_khjhsp l on l.gl_djh=h.gl_djh where l.id=?", {line});
    const QString d = std::max(date_, loanDate.left(10));
    return [this, line, out, d] {
      DialogScript s;
      for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
      const bool done =
          !SaveLoanConversion({line, {d, "100001", "转销售"}, 20, 0, 1, true, 0, QStringLiteral("现金"), out}).isEmpty();
      if (done) ++approvals;
      return done;
    };
  }

  // Part of what the dialog showed outstanding comes back: staged now, saved when the step runs.
  Write returnWrite(qint64 line) {
    const double out = LoanLineOutstanding(line);
    ExecSql("delete from tzb_khjhsptmp");
    StageLoanReturn("HH", {line}, QDateTime::currentDateTime());
    const qint64 staged = qint64(Num("select coalesce(max(id),0) from tzb_khjhsptmp"));
    if (!staged || !ChangeStagedReturnLine({staged, std::max(1.0, std::floor(out * pick(0.3, 1))), 1, 0, 0, 0, 0,
                                            QStringLiteral("现金")})
                        .isEmpty())
      return [] { return false; };
    const QString loanDate = Text("select h.jh_rq from tzb_khjh h join tzb_khjhsp l on l.gl_djh=h.gl_djh where l.id=?", {line});
    const QString d = std::max(date_, loanDate.left(10));
    return [this, d] {
      DialogScript s;
      for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
      const bool done = !SaveLoanReturn({d, "100001", "还货"}).isEmpty();
      if (done) ++approvals;
      return done;
    };
  }

  LoanDb db_;
  TF_DataModule second_{QStringLiteral("tzb.db"), QStringLiteral("second")};

public:
  TwoWorkstations desks_{*this, db_.dm(), second_};

private:
  QString date_ = LoanDb::date();
};

}  // namespace

TEST(RandomLoanWorkstations, TwoWorkstationsOnLoansKeepTheBooksWhole) {
  for (const bool negative : {false, true}) {
    const unsigned seed = DriverSeed(negative ? 10902u : 10901u);
    SCOPED_TRACE(QStringLiteral("negative stock %1, seed %2").arg(negative).arg(seed).toStdString());
    LoanDesks desks(seed, negative);
    desks.run(100);
    EXPECT_GT(desks.approvals, 25);
    EXPECT_GT(desks.cancels, 3);
    EXPECT_GT(desks.refusals, 5);
    // The other workstation wrote inside this one's writes. Many steps end before a transaction
    // by design (a short stock refused where it may not go below zero, a loan with returns that
    // cannot be cancelled, no open loan line): a sequence that runs a goods out of stock early
    // meets in fewer than 40 steps (seed 10983 of the first variant: 38).
    EXPECT_GT(desks.desks_.interleaved, 30);
  }
}

TEST(RandomLoanWorkstations, AStaleWindowWritesNoLineOfALoanOrExchangeChangedSince) {
  const unsigned seed = DriverSeed(11001u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  LoanDesks desks(seed, true);
  StaleWindows windows(desks, {desks.staleKind(), desks.staleExchangeKind()});
  windows.run(80, {});
  EXPECT_GT(windows.refused, 40);
}
