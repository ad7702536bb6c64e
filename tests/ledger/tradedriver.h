#pragma once
// The trade driver: a seeded random sequence of trade and money documents (receipts, sales,
// customer returns of what a sale sold, supplier returns, collections, payments), many
// back-dated, approved, cancelled and approved again in shuffled order, with FIFO on and off and
// negative stock allowed and forbidden, the book check after every step. A variant may settle
// the books in the middle of the run (the caller hands the settlement in): pending documents of
// every kind that name settled ones are saved first, every later step is dated after the
// cut-off, and the figures after each later step are traced, so that a run with the settlement
// can be compared with the same run without it.
#include "base/datamodule.h"
#include "common/randomsteps.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/paymentpost.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QMap>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>


struct TradeVariant {
  const char* name;
  bool fifo;
  bool negativeAllowed;
  bool figureProbes;  // approvals handed quantities of 0, −3, NaN, ±inf and 1e300
  unsigned seed;
  int settleStep = -1;  // the step before which the books are settled (none: -1)
};

class RandomTrade : public SettledSteps {
public:
  explicit RandomTrade(const TradeVariant& v) : SettledSteps(v.seed), v_(v) {
    costing(v.fifo, v.negativeAllowed).CurRoleSn = "100001";
    db_.addCustomer("K1", "甲公司");
    db_.addCustomer("K2", "丙公司");
    db_.addSupplier("S1", "乙工厂");
    for (int i = 1; i <= 3; ++i) {
      const QString g = QStringLiteral("G%1").arg(i);
      db_.addGoods(g, g, 2 + i);
      // Under FIFO the stock comes from receipts, which open their layers.
      if (!v.fifo) db_.openingStock(g, "100001", "2025-01-01", 40, 2 + i);
    }
    EnsureMonthStockRows("2025-01");
    for (const char* w : {"100001", "100002"}) UpdateMonthStockRow(w, "2025-01");
    if (v.fifo)
      for (int i = 1; i <= 3; ++i) receipt(QStringLiteral("2025-01-01"), QStringLiteral("G%1").arg(i), 40);
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      if (i == v_.settleStep) settleHere();
      if (pick(0, 1) < 0.6) day_ = std::min(27, day_ + 1);
      int d = pick(0, 1) < 0.6 ? day_ : int(pick(1, day_ + 0.99));
      if (cutDay_ > 0) d = std::max(d, cutDay_ + 1);
      const QString date = QDate(2025, 1, 1).addDays(d).toString("yyyy-MM-dd");
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date).toStdString());
      const double r = pick(0, 1);
      // The last steps cancel until one cancel went through, so that every sequence has one.
      if ((r < 0.18 || (cancels == 0 && i >= steps - 8)) && !approved.isEmpty()) cancelOne();
      else if (r < 0.26 && !cancelled.isEmpty()) {
        const QString no = cancelled[int(pick(0, cancelled.size() - 0.01))];
        if (open(no)) approve(no);
      }
      else if (r < 0.38) receipt(date, goods(), std::round(pick(1, 12)));
      else if (r < 0.56) sale(date);
      else if (r < 0.66) customerReturn(date);
      else if (r < 0.74) supplierReturn(date);
      else if (r < 0.87) money(date, pick(0, 1) < 0.5 ? "SK" : "FK");
      else if (v_.figureProbes) probe(date);
      else sale(date);
      stepDone(i);
    }
    approveOpenRest();
  }

private:
  QString goods() { return QStringLiteral("G%1").arg(int(pick(1, 3.99))); }
  double price() { return std::round(pick(1, 9) * 100) / 100.0; }
  // Now and then a line is entered in boxes of 10 pieces instead of the goods' base unit.
  double unit() { return pick(0, 1) < 0.3 ? 10.0 : 1.0; }

  // Approves a pending document; a refusal must have written nothing. Its approvals ask nothing.
  void approve(const QString no) override {
    approveDoc(
        no,
        [&] {
          if (no.startsWith("SK")) ApproveCollection(no);
          else if (no.startsWith("FK")) ApprovePayment(no);
          else if (no.startsWith("CJ")) ApprovePurchaseReceipt(tradeHeaderId(no), "admin");
          else if (no.startsWith("CT")) ApprovePurchaseReturn(tradeHeaderId(no), "admin");
          else if (no.startsWith("XT")) ApproveSalesReturn(tradeHeaderId(no), "admin");
          else ApproveSalesDoc(tradeHeaderId(no), "admin");
          return true;
        },
        0);
  }

  void receipt(const QString& date, const QString& g, double q) {
    DocHead h;
    h.no = number("CJ");
    h.date = date;
    h.partner = "S1";
    h.warehouse = "100001";
    dates_[h.no] = date;
    const double p = price();
    h.due = h.paid = std::round(q * p * 100) / 100.0;
    db_.saveReceipt(h, {{g, q, p, unit()}});
    approve(h.no);
  }
  void sale(const QString& date) {
    DocHead h;
    h.no = number("XS");
    h.date = date;
    h.partner = pick(0, 1) < 0.5 ? "K1" : "K2";
    dates_[h.no] = date;
    const double q = std::round(pick(1, 8));
    h.due = q * 10;
    h.paid = pick(0, 1) < 0.5 ? h.due : 0;
    db_.saveSale(h, {{goods(), q, 10, unit(), 3}});
    approve(h.no);
  }
  // A return of part of what an approved sale's line sold, carrying the line's link.
  void customerReturn(const QString& date) {
    TQuery q;
    OpenQuery(q, "select l.gl_djh, l.g_sn, l.id2, l.ls_zsl, h.kh_sn from tzb_lsxssp l join tzb_lsxsd h on h.gl_djh=l.gl_djh "
                 "and h.ls_status=1 where l.g_sn<>'00000000' and not exists (select 1 from tzb_xsthsp t where "
                 "t.gl_djh2=l.gl_djh and t.id2=l.id2) and h.ls_xsrq>? order by l.id",
              {cutDay_ > 0 ? day(cutDay_) + QStringLiteral(" 23:59:59") : QString()});
    const auto rows = q.rows();
    if (rows.empty()) return sale(date);
    const QVariantList r = rows[size_t(pick(0, double(rows.size()) - 0.01))];
    // Half of what the line sold in base units, in boxes when that comes to whole boxes: the
    // return's unit need not be the sale line's.
    const double half = std::max(1.0, std::floor(r[3].toDouble() / 2));
    const double f = half >= 10 && pick(0, 1) < 0.5 ? 10.0 : 1.0;
    DocLine l{r[1].toString(), std::floor(half / f), 10, f, 3};
    l.source = r[0].toString();
    l.link = r[2].toLongLong();
    DocHead h;
    h.no = number("XT");
    h.date = std::max(date, QueryScalar("select ls_xsrq from tzb_lsxsd where gl_djh=?", {l.source}));
    dates_[h.no] = h.date;
    h.partner = r[4].toString();
    h.due = h.paid = -l.qty * 10;
    db_.saveSalesReturn(h, {l});
    approve(h.no);
  }
  void supplierReturn(const QString& date) {
    DocHead h;
    h.no = number("CT");
    h.date = date;
    dates_[h.no] = date;
    h.partner = "S1";
    const double q = std::round(pick(1, 4)), p = price();
    h.due = h.paid = -std::round(q * p * 100) / 100.0;
    db_.savePurchaseReturn(h, {{goods(), q, p, unit()}});
    approve(h.no);
  }
  void money(const QString& date, const char* kind) {
    const QString no = number(kind);
    dates_[no] = date;
    const bool sk = QLatin1String(kind) == QLatin1String("SK");
    // A collection may be negative (money given back); a payment is not.
    const double amount = sk && pick(0, 1) < 0.2 ? -price() : price() * 3;
    db_.saveMoneyDoc(no, QString::fromLatin1(kind), sk ? "K1" : "S1", date, amount, 0,
                     pick(0, 1) < 0.7 ? QStringLiteral("现金") : QStringLiteral("工行帐号"));
    approve(no);
  }
  // A sale or receipt whose line quantity is not a real, positive figure: refused, nothing written.
  void probe(const QString& date) {
    const double bad[] = {0, -3, std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300};
    const double q = bad[int(pick(0, 5.99))];
    DocHead h;
    h.no = number(pick(0, 1) < 0.5 ? "XS" : "CJ");
    h.date = date;
    h.partner = h.no.startsWith("XS") ? "K1" : "S1";
    h.due = h.paid = h.no.startsWith("XS") ? 10 : 2;  // what the line amounts to
    const qint64 id = h.no.startsWith("XS") ? db_.saveSale(h, {{goods(), 1, 10, 1, 3}}) : db_.saveReceipt(h, {{goods(), 1, 2}});
    // The data module binds no quantity that is not real: it is planted as a damaged or foreign
    // writer leaves it (NaN is stored empty).
    ExecSql((h.no.startsWith("XS") ? QStringLiteral("update tzb_lsxssp set ls_sl=%1, ls_zsl=%1, ls_cksl=%1 where gl_djh=?")
                                    : QStringLiteral("update tzb_jhsp set jh_sl=%1, jh_zsl=%1, jh_rksl=%1 where j_sn=?"))
                .arg(SqlNumber(q)),
            {h.no});
    const QString before = DatabaseSnapshot();
    bool refused = false;
    try {
      if (h.no.startsWith("XS")) ApproveSalesDoc(id, "admin");
      else ApprovePurchaseReceipt(id, "admin");
    } catch (const AppError&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << h.no.toStdString() << " approved with a quantity of " << q;
    if (refused) EXPECT_EQ(DatabaseSnapshot(), before) << "refused approval of " << h.no.toStdString() << " wrote";
  }

  void cancelOne() {
    const QString no = approved[int(pick(0, approved.size() - 0.01))];
    if (!open(no)) return;
    // Money documents go with their cancel; trade documents return to pending.
    cancelDoc(
        no, [&] { return unposted([&] { UnpostDocument(no); }); },
        [&] { return no.startsWith("SK") || no.startsWith("FK") || tradeHeaderId(no) == 0; });
  }

  void check() override {
    LedgerCheckOptions o;
    o.fifo = v_.fifo;
    checkBooks(o);
  }

  static QString day(int d) { return QDate(2025, 1, 1).addDays(d).toString("yyyy-MM-dd"); }
  // Whether the document is dated after the cut-off (every one is, without a settle step).
  bool open(const QString& no) const override { return cutDay_ == 0 || dates_.value(no).left(10) > day(cutDay_); }

  // Pending documents of every kind the driver writes, dated the day after the cut-off, saved in
  // both runs: a return of a sale and one of a receipt dated up to the cut-off, a sale, a
  // receipt, a collection and a payment. Then the settlement, when given.
  void settleHere() {
    cutDay_ = day_;
    const QString next = day(cutDay_ + 1), cut = day(cutDay_) + QStringLiteral(" 23:59:59");
    TQuery q;
    OpenQuery(q, "select l.gl_djh, l.g_sn, l.id2, h.kh_sn from tzb_lsxssp l join tzb_lsxsd h on h.gl_djh=l.gl_djh and "
                 "h.ls_status=1 where l.g_sn<>'00000000' and h.ls_xsrq<=? and not exists (select 1 from tzb_xsthsp t where "
                 "t.gl_djh2=l.gl_djh and t.id2=l.id2) order by l.id limit 1",
              {cut});
    if (!q.eof()) {
      DocLine l{q.text("g_sn"), 1, 10, 1, 3};
      l.source = q.text("gl_djh");
      l.link = q.field("id2").toLongLong();
      DocHead h{number("XT"), next, q.text("kh_sn")};
      h.due = h.paid = -10;
      db_.saveSalesReturn(h, {l});
      pending(h.no, next);
    }
    OpenQuery(q, "select l.j_sn, l.g_sn, l.id2 from tzb_jhsp l join tzb_jhd h on h.j_sn=l.j_sn and h.j_status=1 where "
                 "h.j_jhrq<=? order by l.id desc limit 1",
              {cut});
    if (!q.eof()) {
      DocLine l{q.text("g_sn"), 1, 2};
      l.source = q.text("j_sn");
      l.link = q.field("id2").toLongLong();
      DocHead h{number("CT"), next, "S1"};
      h.due = h.paid = -2;
      db_.savePurchaseReturn(h, {l});
      pending(h.no, next);
    }
    DocHead xs{number("XS"), next, "K1"};
    xs.due = 20;
    db_.saveSale(xs, {{"G1", 2, 10, 1, 3}});
    pending(xs.no, next);
    DocHead cj{number("CJ"), next, "S1"};
    cj.due = cj.paid = 15;
    db_.saveReceipt(cj, {{"G2", 5, 3}});
    pending(cj.no, next);
    for (const char* kind : {"SK", "FK"}) {
      const QString no = number(kind);
      db_.saveMoneyDoc(no, QString::fromLatin1(kind), QLatin1String(kind) == QLatin1String("SK") ? "K1" : "S1", next, 7, 0);
      pending(no, next);
    }
    if (settle) settle(QDate(2025, 1, 1).addDays(cutDay_));
    check();
    trace << figures(QStringLiteral("settled"));
    day_ = std::max(day_, cutDay_ + 1);
  }
  void pending(const QString& no, const QString& date) {
    dates_[no] = date;
    cancelled << no;
  }

  // What a later step leaves: stock rows, the ledger rows after the cut-off with their running
  // figures and costs, FIFO layers, partner and account balances, and which documents stand
  // approved.
  QString figures(const QString& label) const override {
    QString out = settledFigures(label, day(cutDay_) + QStringLiteral(" 23:59:59"), "gl_zcb",
                                 {"select group_concat(x, ';') from (select gl_djh||':'||round(coalesce(ls_zcb,0),4) as x "
                                  "from tzb_lsxssp where gl_djh in (select gl_djh from tzb_lsxsd where ls_xsrq>?1) order by id)"}) +
                  QLatin1Char('\n');
    for (auto [p, t] : {std::pair{"K1", "kh"}, {"K2", "kh"}, {"S1", "ghs"}})
      out += QString::fromLatin1(p) + QLatin1Char(':') +
             QString::number(GetPartnerBalanceNow(QString::fromLatin1(p), QString::fromLatin1(t)).toDouble(), 'f', 4) +
             QLatin1Char(' ');
    for (const char* a : {"现金", "工行帐号"})
      out += QString::fromUtf8(a) + QLatin1Char(':') + QString::number(GetAccountBalance(QString::fromUtf8(a)).toDouble(), 'f', 4) +
             QLatin1Char(' ');
    return out;
  }

  TradeVariant v_;
  PostingDb db_;
  int day_ = 2;
  QMap<QString, QString> dates_;  // each document's date
};

