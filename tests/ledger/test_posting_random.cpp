// A seeded random sequence of current and back-dated postings of all six kinds, after which the
// independent checker must agree with every running figure that posting wrote.
#include "base/session.h"
#include "common/randomsteps.h"
#include "ledger/ledgercheck.h"
#include "ledger/paymentpost.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"

#include <QDate>
#include <gtest/gtest.h>
#include <random>

namespace {

// Posts a long run of random documents into a small set of books, so that each approval works on
// the state the earlier ones left. run() draws a date and a kind; the method for that kind draws
// lines and a header, saves them through db_ and approves the result. Numbers of approved sales
// and receipts are kept, because later returns may refer to them. The random choices share one
// generator, so adding, dropping or moving a single draw changes everything after it for a given
// seed.
class RandomBooks {
public:
  explicit RandomBooks(unsigned seed) : rng_(seed) {
    for (int i = 1; i <= 6; ++i) db_.addGoods(QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i), pick(0, 5));
    for (int i = 1; i <= 3; ++i) db_.addCustomer(QStringLiteral("K%1").arg(i), QStringLiteral("客户%1").arg(i));
    for (int i = 1; i <= 2; ++i) db_.addSupplier(QStringLiteral("S%1").arg(i), QStringLiteral("供货商%1").arg(i));
  }

  void run(int steps) {
    for (int i = 0; i < steps; ++i) {
      // Mostly the current day (which moves on), otherwise a day back in the past.
      const bool current = chance(0.6);
      // Truncating 0 to 1.4 gives 0 about 71% of the time and 1 otherwise, so many documents share
      // a day and 400 steps cover roughly ten weeks.
      if (current) day_ += int(pick(0, 1.4));
      // The 0.99 lets the truncated draw reach day_ itself, so a step that is not current can
      // still land on the current day; that is why backDated_ tests d rather than the flag.
      const int d = current ? day_ : int(pick(0, day_ + 0.99));
      if (d < day_) ++backDated_;
      const QString date = QDate(2025, 1, 1).addDays(d).toString("yyyy-MM-dd");
      const double r = pick(0, 1);
      // Halfway, a sale paid in part balanced on a line of its own unless one came already.
      if (i == steps / 2 && RowCount("tzb_lsxssp", "g_sn='00000000'") == 0) sale(date, true);
      else if (r < 0.25) receipt(date);
      else if (r < 0.55) sale(date);
      else if (r < 0.65) salesReturn(date);
      else if (r < 0.75) purchaseReturn(date);
      else if (r < 0.87) money(date, "SK");
      else money(date, "FK");
    }
  }
  int backDated() const { return backDated_; }
  int posted() const { return posted_; }

private:
  double pick(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  bool chance(double p) { return pick(0, 1) < p; }
  // Truncation turns 1 to 6.99 into 1 to 6; an upper bound of 7 would risk naming goods that the
  // constructor never added.
  QString goods() { return QStringLiteral("G%1").arg(int(pick(1, 6.99))); }
  QString warehouse() { return chance(0.7) ? QStringLiteral("100001") : QStringLiteral("100002"); }
  // One counter serves all the prefixes, so a number cannot repeat even when dates go backwards.
  // The first document, a receipt of 2025-01-01, would be CJ25010110001.
  QString number(const char* prefix, const QString& date) {
    return QString::fromLatin1(prefix) + QDate::fromString(date, "yyyy-MM-dd").toString("yyMMdd") +
           QString::number(10001 + counter_++);
  }
  // One draw in five gives halves from 0.5 to 10, the rest whole numbers from 1 to 15.
  double qty() { return chance(0.2) ? std::round(pick(1, 20)) / 2.0 : std::round(pick(1, 15)); }
  double price() { return std::round(pick(1, 20) * 100) / 100.0; }

  QList<DocLine> lines(bool withCost) {
    QList<DocLine> out;
    const int n = int(pick(1, 3.99));
    for (int i = 0; i < n; ++i) {
      // Braced initialisers are evaluated left to right, which fixes the order of the three draws.
      // Goods may repeat within a document.
      DocLine l{goods(), qty(), price()};
      if (chance(0.15)) l.factor = 2;
      if (withCost) l.cost = price();
      out.append(l);
    }
    return out;
  }
  static double total(const QList<DocLine>& ls) {
    double t = 0;
    // Rounded to cents per line before adding: two lines of 0.5 at 1.23 make 0.62 + 0.62 = 1.24,
    // not 1.23.
    for (const DocLine& l : ls) t += std::round(l.qty * l.price * 100) / 100.0;
    return t;
  }
  DocHead head(const char* prefix, const QString& date, const QString& partner, double due) {
    DocHead h;
    h.no = number(prefix, date);
    h.date = date;
    h.partner = partner;
    h.warehouse = warehouse();
    h.due = due;
    const double r = pick(0, 1);
    // Half are paid in full, a quarter not at all and a quarter in part. The returns overwrite
    // this, since their due is negative.
    h.paid = r < 0.5 ? due : r < 0.75 ? 0 : std::round(due * pick(0, 1) * 100) / 100.0;
    h.settle = chance(0.7) ? 1 : 0;
    h.invoiced = chance(0.3) ? std::round(due * 50) / 100.0 : 0;
    return h;
  }

  void receipt(const QString& date) {
    const QList<DocLine> ls = lines(false);
    DocHead h = head("CJ", date, chance(0.5) ? "S1" : "S2", total(ls));
    const qint64 id = db_.saveReceipt(h, ls);
    // The difference is worked into the saved lines before approval, because approval posts the
    // lines as it finds them.
    if (h.settle == 0 && h.paid > 0 && h.paid < h.due) {
      Session().PayDifferenceMode = chance(0.5) ? "0" : "1";
      ApplyPurchasePayDifference(h.no, h.due, h.paid);
    }
    ApprovePurchaseReceipt(id, "admin");
    receipts_.append(h.no);
    ++posted_;
  }
  void sale(const QString& date, bool balanced = false) {
    const QList<DocLine> ls = lines(true);
    DocHead h = head("XS", date, QStringLiteral("K%1").arg(int(pick(1, 3.99))), total(ls));
    if (balanced) {
      // Half of the due with settle 0 meets the condition below for certain, so the forced sale
      // cannot miss its balancing line.
      h.settle = 0;
      h.paid = std::round(h.due * 50) / 100.0;
    }
    const qint64 id = db_.saveSale(h, ls);
    if (h.settle == 0 && h.paid > 0 && h.paid < h.due) {
      // The condition is (balanced || chance(0.5)), so a forced sale takes mode 1 without using up
      // a draw.
      Session().PayDifferenceMode = balanced || chance(0.5) ? "1" : "0";
      ApplySalesPayDifference(h.no, h.due, h.paid);
    }
    ApproveSalesDoc(id, "admin");
    sales_.append(h.no);
    ++posted_;
  }
  void salesReturn(const QString& date) {
    QList<DocLine> ls = lines(true);
    if (!sales_.isEmpty() && chance(0.4)) {
      // Lines returned from a sale take that sale's goods and line link, as the return form copies
      // them, no more than the line sold, and only lines no other return took.
      const QString sale = sales_[int(pick(0, sales_.size() - 0.01))];
      TQuery q;
      OpenQuery(q, "select l.g_sn, l.id2, l.ls_zsl from tzb_lsxssp l where l.gl_djh=? and l.g_sn<>'00000000' and not "
                   "exists (select 1 from tzb_xsthsp t where t.gl_djh2=l.gl_djh and t.id2=l.id2 and t.g_sn=l.g_sn) order by l.id",
                {sale});
      QList<DocLine> back;
      for (const QVariantList& r : q.rows()) {
        // ls_zsl counts base units. Less than one whole unit is skipped, and 2.5 sold allows at
        // most 2 back.
        if (r[2].toDouble() < 1) continue;
        DocLine l{r[0].toString(), std::min(qty(), std::floor(r[2].toDouble())), price()};
        l.cost = price();
        l.source = sale;
        l.link = r[1].toLongLong();
        back.append(l);
      }
      // If other returns already took all the lines of the chosen sale, the unlinked lines drawn
      // at the start are posted instead.
      if (!back.isEmpty()) ls = back;
    }
    const double t = total(ls);
    // Returns carry a negative due, and the refund is either the whole amount or nothing.
    DocHead h = head("XT", date, QStringLiteral("K%1").arg(int(pick(1, 3.99))), -t);
    h.paid = chance(0.5) ? -t : 0;
    ApproveSalesReturn(db_.saveSalesReturn(h, ls), "admin");
    ++posted_;
  }
  void purchaseReturn(const QString& date) {
    QList<DocLine> ls = lines(false);
    if (!receipts_.isEmpty() && chance(0.5))
      for (DocLine& l : ls) l.source = receipts_[int(pick(0, receipts_.size() - 0.01))];
    const double t = total(ls);
    DocHead h = head("CT", date, chance(0.5) ? "S1" : "S2", -t);
    h.paid = chance(0.5) ? -t : 0;
    ApprovePurchaseReturn(db_.savePurchaseReturn(h, ls), "admin");
    ++posted_;
  }
  void money(const QString& date, const char* kind) {
    const bool sk = QLatin1String(kind) == QLatin1String("SK");
    const QString no = number(kind, date);
    const QString partner = sk ? QStringLiteral("K%1").arg(int(pick(1, 3.99))) : (chance(0.5) ? "S1" : "S2");
    // The amount, 3 to 60, is drawn without looking at what is open with the partner.
    db_.saveMoneyDoc(no, QString::fromLatin1(kind), partner, date, price() * 3, chance(0.3) ? 0.5 : 0,
                     chance(0.8) ? QStringLiteral("现金") : QStringLiteral("工行帐号"));
    if (sk) ApproveCollection(no);
    else ApprovePayment(no);
    ++posted_;
  }

  PostingDb db_;
  std::mt19937 rng_;
  int day_ = 0;
  int counter_ = 0;
  int backDated_ = 0;
  int posted_ = 0;
  QStringList sales_, receipts_;
};

void runRandomBooks(const char* costMethod, unsigned seed) {
  SCOPED_TRACE(QStringLiteral("cost method %1, seed %2").arg(QLatin1String(costMethod)).arg(seed).toStdString());
  RandomBooks books(seed);
  Session().CostMethod = costMethod;
  Session().InvoicesEnabled = "1";
  books.run(400);
  ASSERT_EQ(books.posted(), 400);
  // Four steps in ten draw a past day, about 160 of 400, less those that hit the current day, so
  // 100 leaves room for chance.
  EXPECT_GT(books.backDated(), 100);
  LedgerCheckOptions o;
  o.fifo = QLatin1String(costMethod) == QLatin1String("1");
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.size() << " disagreements, first: "
                                << qPrintable(issues.mid(0, 8).join(QStringLiteral("\n")));
  EXPECT_GT(RowCount("tzb_goodslist"), 500);
  // The sequence reached the cases that matter: receipts into negative stock, returns out of
  // positive stock, balancing lines, round-offs, and (under FIFO) sales beyond the layers.
  EXPECT_GT(RowCount("tzb_goodslist", "gl_flag='cj' and gl_sqsl<0 and g_sn<>'00000000'"), 0);
  EXPECT_GT(RowCount("tzb_goodslist", "gl_flag='ct' and gl_sqsl>0"), 0);
  EXPECT_GT(RowCount("tzb_goodslist", "gl_djh like 'XS%' and g_sn='00000000'"), 0);
  EXPECT_GT(RowCount("tzb_ysyfk", "k_djlx in ('YS','YF')"), 0);
  // A sale line counts when the layers recorded for it in tzb_cklist add up to less than it sold;
  // coalesce makes a line with no layers count too.
  if (o.fifo) EXPECT_GT(RowCount("tzb_lsxssp l", "l.ls_zsl > (select coalesce(sum(c.gl_sl),0) from tzb_cklist c "
                                                 "where c.gl_djh=l.gl_djh and c.ckid=l.id2)"),
                        0);
}

}  // namespace

TEST(RandomBooks, MovingAverageAgreesWithTheChecker) { runRandomBooks("0", DriverSeed(20250101u)); }
TEST(RandomBooks, FifoAgreesWithTheChecker) { runRandomBooks("1", DriverSeed(77u)); }

TEST(RandomBooks, CheckerNoticesATamperedFigure) {
  RandomBooks books(5u);
  books.run(60);
  // The books must agree before anything is altered, or the disagreements expected below would
  // prove nothing.
  ASSERT_EQ(CheckLedgers().join('\n'), QString());
  ExecSql("update tzb_goodslist set gl_kc=gl_kc+1 where id=(select max(id) from tzb_goodslist where g_sn<>'00000000')");
  EXPECT_FALSE(CheckLedgers().isEmpty());
  // Puts the same row back, as nothing was posted in between, so the next check can only fail on
  // the cash figure.
  ExecSql("update tzb_goodslist set gl_kc=gl_kc-1 where id=(select max(id) from tzb_goodslist where g_sn<>'00000000')");
  ExecSql("update tzb_xjyh set xj_ljje=xj_ljje+0.01 where id=(select min(id) from tzb_xjyh where gl_djh<>'')");
  EXPECT_FALSE(CheckLedgers().isEmpty());
}
