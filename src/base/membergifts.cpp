#include "base/membergifts.h"

#include <QList>
#include <cmath>
#include <limits>

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/prices.h"
#include "base/session.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Month boundaries between two days, as a calendar month difference counts them.
int MonthsBetween(const QDate& from, const QDate& to) {
  return (to.year() * 12 + to.month()) - (from.year() * 12 + from.month());
}
int DaysBetween(const QDate& from, const QDate& to) { return int(from.daysTo(to)); }

struct TopUp {
  qint64 id = 0;
  QString docNo;
  QString memberSn;
  QDate since;     // xf_zsrq: instalments credited up to this day
  double left = 0;  // hs_zsje: gift still to be credited
  double instalment = 0;  // hs_myje
};

QList<TopUp> TopUpsOfMode(int mode) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select id, gl_djh, hy_sn, xf_zsrq, hs_zsje, hs_myje from tzb_hyxf "
                              "where hs_zsfs = ? order by id"),
            {mode});
  QList<TopUp> rows;
  for (; !q.eof(); q.next()) {
    TopUp t;
    t.id = q.field(QStringLiteral("id")).toLongLong();
    t.docNo = q.text(QStringLiteral("gl_djh"));
    t.memberSn = q.text(QStringLiteral("hy_sn"));
    t.since = QDate::fromString(q.text(QStringLiteral("xf_zsrq")).left(10), kDateFormat);
    t.left = q.num(QStringLiteral("hs_zsje"));
    t.instalment = q.num(QStringLiteral("hs_myje"));
    rows << t;
  }
  return rows;
}

bool Covers(double left, double amount) { return left + 1e-9 >= amount; }

// Amount decimals; before the parameters are loaded nothing is cut.
int AmountDecimals() { return Session().ParamsLoaded ? Session().MoneyDecimals : 8; }
double Money(double v) { return RoundPriceValue(v, AmountDecimals()); }

struct CreditKind {
  int mode;          // hs_zsfs of the top-ups
  int creditMode;    // hs_zsfs of the credit rows until they reach the balance
  bool monthly;
  const char* note;  // note text between the top-up's number and the count
  const char* unit;  // "个月" or "天"
  const char* state; // xf_zt
};

// Writes one credit row per top-up whose instalments fell due (as many instalments as have
// passed and the remaining gift covers) and moves the top-up on. Returns the greatest number
// of elapsed periods among the top-ups that had one due.
int CreditDue(const CreditKind& kind, const QDate& today, const QString& number) {
  const QString todayText = today.toString(kDateFormat);
  int greatest = 0;
  for (const TopUp& t : TopUpsOfMode(kind.mode)) {
    if (!t.since.isValid()) continue;
    const int elapsed = kind.monthly ? MonthsBetween(t.since, today) : DaysBetween(t.since, today);
    if (elapsed < 1 || !Covers(t.left, t.instalment)) continue;
    greatest = qMax(greatest, elapsed);
    if (t.instalment <= 0) continue;  // nothing to credit
    const double coverable = std::floor((t.left + 1e-9) / t.instalment);
    const int k = int(qMin<double>(elapsed, coverable));
    if (k < 1) continue;
    const QString note = (t.docNo + QString::fromUtf8(kind.note) + QString::number(k) +
                          QString::fromUtf8(kind.unit))
                             .left(200);
    ExecSql(QStringLiteral(
                "insert into tzb_hyxf (gl_djh, hy_sn, xf_rq, xf_je, xf_yhje, xf_djq, xf_czk, xf_xj, "
                "xf_xyk, xf_wxje, xf_zfbje, xf_zlje, a_name, xf_note, xf_zt, xf_zsrq, hs_zsfs, hs_myje, "
                "hs_zsje) values (?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, 0, 0)"),
            {number, t.memberSn, todayText, Money(k * t.instalment), Session().CurOperatorName, note,
             QString::fromUtf8(kind.state), todayText, kind.creditMode});
    ExecSql(QStringLiteral("update tzb_hyxf set xf_zsrq = ?, hs_zsje = ? where id = ?"),
            {todayText, Money(t.left - k * t.instalment), t.id});
  }
  return greatest;
}

// Modes 2 and 4 only lower the remaining gift by the periods elapsed up to `until` and move
// the top-up to that day; they credit nothing.
void LowerRemaining(int mode, bool monthly, const QDate& until) {
  const QString untilText = until.toString(kDateFormat);
  for (const TopUp& t : TopUpsOfMode(mode)) {
    if (!t.since.isValid()) continue;
    const int elapsed = monthly ? MonthsBetween(t.since, until) : DaysBetween(t.since, until);
    if (elapsed < 1 || !Covers(t.left, t.instalment)) continue;
    ExecSql(QStringLiteral("update tzb_hyxf set hs_zsje = ?, xf_zsrq = ? where id = ?"),
            {Money(t.left - t.instalment * elapsed), untilText, t.id});
  }
  ExecSql(QStringLiteral("update tzb_hyxf set hs_zsje = 0 where hs_zsfs = ? and hs_zsje < 0"), {mode});
}

// Adds the credit rows not yet counted to the members' balances and marks them counted.
void PostCreditsToBalances() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select hy_sn, sum(xf_je) as total from tzb_hyxf where hs_zsfs in (-1, -3) "
                              "group by hy_sn"));
  for (; !q.eof(); q.next())
    ExecSql(QStringLiteral("update tzb_hyxx set hy_zhje = ? + coalesce(hy_zhje, 0) where hy_sn = ?"),
            {Money(q.num(QStringLiteral("total"))), q.text(QStringLiteral("hy_sn"))});
  ExecSql(QStringLiteral("update tzb_hyxf set hs_zsfs = -61 where hs_zsfs = -1"));
  ExecSql(QStringLiteral("update tzb_hyxf set hs_zsfs = -63 where hs_zsfs = -3"));
}

}  // namespace

void ProcessMemberTopUpGifts() { ProcessMemberTopUpGifts(QDate::currentDate()); }

void ProcessMemberTopUpGifts(const QDate& today) {
  static const CreditKind monthly{1, -1, true, "该单据充值按月赠送，本次赠送：", "个月", "按月到账"};
  static const CreditKind daily{3, -3, false, "该单据充值按天赠送，本次赠送：", "天", "按天到账"};
  try {
    // Immediate transaction: a second program logging in at the same moment waits and then
    // finds every instalment already moved on.
    Transaction tx;
    if (QueryValue(QStringLiteral("select 1 from tzb_hyczzs where hs_zsfs > 0 limit 1")).isNull()) {
      tx.commit();
      return;
    }
    const QString number =
        NextDocNo(QStringLiteral("tzb_hyxf"), QStringLiteral("gl_djh"), QStringLiteral("XF"), today.toString(kDateFormat));
    if (today.day() > 9) CreditDue(monthly, today, number);
    LowerRemaining(2, true, today.addMonths(-1));
    if (CreditDue(daily, today, number) > 0) LowerRemaining(4, false, today.addDays(-1));
    PostCreditsToBalances();
    tx.commit();
  } catch (const std::exception&) {
    // Silent by design: the login goes on and the next login tries again.
  }
}
