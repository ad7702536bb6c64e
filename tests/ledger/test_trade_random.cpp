// A seeded random sequence of trade and money documents (receipts, sales, customer returns of
// what a sale sold, supplier returns, collections, payments), many back-dated, approved,
// cancelled and approved again in shuffled order, with FIFO on and off and negative stock
// allowed and forbidden. After every step the whole book check must be clean, and a refused
// approval or cancellation must leave the database as it was. Probes hand an approval lines
// whose quantity is not a real, positive figure: each must be refused without a write.
#include "base/datamodule.h"
#include "common/randomsteps.h"
#include "base/session.h"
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
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TradeVariant {
  const char* name;
  bool fifo;
  bool negativeAllowed;
  bool figureProbes;  // approvals handed quantities of 0, −3, NaN, ±inf and 1e300
  unsigned seed;
};

class RandomTrade : public RandomSteps {
public:
  explicit RandomTrade(const TradeVariant& v) : RandomSteps(v.seed), v_(v) {
    TSessionState& s = Session();
    s.CurRoleSn = "100001";
    s.CostMethod = v.fifo ? "1" : "0";
    s.AllowZeroStockOut = v.negativeAllowed ? "1" : "0";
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
      if (pick(0, 1) < 0.6) day_ = std::min(27, day_ + 1);
      const int d = pick(0, 1) < 0.6 ? day_ : int(pick(1, day_ + 0.99));
      const QString date = QDate(2025, 1, 1).addDays(d).toString("yyyy-MM-dd");
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date).toStdString());
      const double r = pick(0, 1);
      // The last steps cancel until one cancel went through, so that every sequence has one.
      if ((r < 0.18 || (cancels == 0 && i >= steps - 8)) && !approved.isEmpty()) cancelOne();
      else if (r < 0.26 && !cancelled.isEmpty()) approve(QString(cancelled[int(pick(0, cancelled.size() - 0.01))]));
      else if (r < 0.38) receipt(date, goods(), std::round(pick(1, 12)));
      else if (r < 0.56) sale(date);
      else if (r < 0.66) customerReturn(date);
      else if (r < 0.74) supplierReturn(date);
      else if (r < 0.87) money(date, pick(0, 1) < 0.5 ? "SK" : "FK");
      else if (v_.figureProbes) probe(date);
      else sale(date);
      check();
    }
  }

private:
  QString goods() { return QStringLiteral("G%1").arg(int(pick(1, 3.99))); }
  double price() { return std::round(pick(1, 9) * 100) / 100.0; }
  // Now and then a line is entered in boxes of 10 pieces instead of the goods' base unit.
  double unit() { return pick(0, 1) < 0.3 ? 10.0 : 1.0; }

  static qint64 headerId(const QString& no) {
    const char* sql = no.startsWith("CJ")   ? "select id from tzb_jhd where j_sn=?"
                      : no.startsWith("CT") ? "select id from tzb_thd where gl_djh=?"
                      : no.startsWith("XT") ? "select id from tzb_xsthd where gl_djh=?"
                                            : "select id from tzb_lsxsd where gl_djh=?";
    return QueryValue(QString::fromLatin1(sql), {no}).toLongLong();
  }

  // Approves a pending document; a refusal must have written nothing. Its approvals ask nothing.
  void approve(const QString no) {
    approveDoc(
        no,
        [&] {
          if (no.startsWith("SK")) ApproveCollection(no);
          else if (no.startsWith("FK")) ApprovePayment(no);
          else if (no.startsWith("CJ")) ApprovePurchaseReceipt(headerId(no), "admin");
          else if (no.startsWith("CT")) ApprovePurchaseReturn(headerId(no), "admin");
          else if (no.startsWith("XT")) ApproveSalesReturn(headerId(no), "admin");
          else ApproveSalesDoc(headerId(no), "admin");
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
                 "t.gl_djh2=l.gl_djh and t.id2=l.id2) order by l.id");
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
    h.partner = r[4].toString();
    h.due = h.paid = -l.qty * 10;
    db_.saveSalesReturn(h, {l});
    approve(h.no);
  }
  void supplierReturn(const QString& date) {
    DocHead h;
    h.no = number("CT");
    h.date = date;
    h.partner = "S1";
    const double q = std::round(pick(1, 4)), p = price();
    h.due = h.paid = -std::round(q * p * 100) / 100.0;
    db_.savePurchaseReturn(h, {{goods(), q, p, unit()}});
    approve(h.no);
  }
  void money(const QString& date, const char* kind) {
    const QString no = number(kind);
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
    // Money documents go with their cancel; trade documents return to pending.
    cancelDoc(
        no, [&] { return unposted([&] { UnpostDocument(no); }); },
        [&] { return no.startsWith("SK") || no.startsWith("FK") || headerId(no) == 0; });
  }

  void check() {
    LedgerCheckOptions o;
    o.fifo = v_.fifo;
    checkBooks(o);
  }

  TradeVariant v_;
  PostingDb db_;
  int day_ = 2;
};

void RunTrade(const TradeVariant& v, int steps) { DriveVariant<RandomTrade>(v, steps, steps / 3, 0); }

}  // namespace

TEST(RandomTrade, ShuffledTradeAndMoneyDocumentsKeepTheBooksWhole) {
  const TradeVariant variants[] = {
      {"average, negative stock allowed", false, true, false, DriverSeed(9101u)},
      {"average, negative stock forbidden", false, false, false, DriverSeed(9201u)},
      {"FIFO, negative stock allowed", true, true, false, DriverSeed(9301u)},
      {"FIFO, negative stock forbidden", true, false, false, DriverSeed(9401u)},
  };
  for (const TradeVariant& v : variants) RunTrade(v, 50);
}

TEST(RandomTrade, ApprovalsRefuseQuantitiesThatAreNotRealPositiveFigures) {
  RunTrade({"average, figure probes", false, true, true, DriverSeed(9501u)}, 50);
}
