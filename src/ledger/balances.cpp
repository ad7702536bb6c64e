#include "ledger/balances.h"
#include "ledger/balancewalk.h"

#include "base/datamodule.h"
#include "base/shiftlog.h"
#include "ledger/postingutil.h"

#include <cmath>

using posting::Num;

namespace {

// One ledger with a running balance: its key columns, date, movement and balance.
struct RunningLedger {
  const char* table;
  const char* where;     // filter of one partner or account, with its '?'
  const char* date;      // date column
  const char* movement;  // the row's change of the balance
  const char* balance;   // running balance column
};

const RunningLedger kPartner{"tzb_ysyfk", "k_ghskh=? and k_type=?", "k_rq",
                             "coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0)", "k_ljje"};
const RunningLedger kInvoice{"tzb_fpdjb", "fp_ghskh=? and fp_type=? and coalesce(fp_check,0)<>0", "fp_rq",
                             "coalesce(fp_qcje,0)+coalesce(fp_yfje,0)-coalesce(fp_kpje,0)", "fp_ljje"};
const RunningLedger kCash{"tzb_xjyh", "xj_kmmc=? and xj_chk='1'", "xj_rq", "coalesce(xj_je,0)", "xj_ljje"};

QString str(const char* s) { return QString::fromLatin1(s); }

// The balance of the last row on or before the date (and below the row id, when given).
QString balanceAt(const RunningLedger& l, QVariantList keys, const QString& rowId, const QString& date) {
  QString sql = QStringLiteral("select ") + str(l.balance) + QStringLiteral(" from ") + str(l.table) +
                QStringLiteral(" where ") + str(l.where) + QStringLiteral(" and ") + str(l.date) +
                QStringLiteral("<=?");
  keys << posting::EndOfDay(date);
  if (!rowId.isEmpty() && rowId != QLatin1String("0")) {
    sql += QStringLiteral(" and id<?");
    keys << rowId.toLongLong();
  }
  sql += QStringLiteral(" order by ") + str(l.date) + QStringLiteral(" desc, id desc limit 1");
  TCursor q(sql, keys);
  if (!q.next()) return QStringLiteral("0");
  return VariantText(QVariant(q.num(0)));
}

// Walks the rows of one partner or account from the date on (with fromId, from that row of the
// date on: a row just appended leaves the balances of the rows before it as they were); returns
// the final balance. The running sum is taken by the database in one statement (a window over
// the rows from the start on, in date and id order), which rewrites only the rows whose balance
// changes: a back-dated row costs one pass over the later rows, without a round trip per row.
double walk(const RunningLedger& l, const QVariantList& keys, const QString& date, qint64 fromId = 0) {
  const QString d = str(l.date);
  const QString from = fromId ? QStringLiteral("(") + d + QStringLiteral(",id)>=(?,?)") : d + QStringLiteral(">=?");
  const QString before = fromId ? QStringLiteral("(") + d + QStringLiteral(",id)<(?,?)") : d + QStringLiteral("<?");
  QVariantList start{date};
  if (fromId) start << fromId;
  double S = 0;
  {
    TCursor o(QStringLiteral("select ") + str(l.balance) + QStringLiteral(" as b from ") + str(l.table) +
                  QStringLiteral(" where ") + str(l.where) + QStringLiteral(" and ") + before +
                  QStringLiteral(" order by ") + d + QStringLiteral(" desc, id desc limit 1"),
              keys + start);
    if (o.next()) S = o.num(0);
  }
  if (fromId) {
    const QString where = QStringLiteral(" from ") + str(l.table) + QStringLiteral(" where ") + str(l.where);
    const QString after = QStringLiteral(" and (") + d + QStringLiteral(",id)>(?,?)");
    const QString bal = str(l.balance);
    double own = 0, m = 0;  // the new row's balance and movement
    {
      TCursor o(QStringLiteral("update ") + str(l.table) + QStringLiteral(" set ") + bal + QStringLiteral("=?+") +
                    str(l.movement) + QStringLiteral(" where id=? returning ") + bal + QStringLiteral(", ") +
                    str(l.movement),
                {S, fromId});
      if (o.next()) {
        own = o.num(0);
        m = o.num(1);
      }
    }
    // The rows after it (none for the row appended last in the ledger's order, which only takes
    // its own balance) move by its own amount, in one statement without a window, when they
    // are in step: each one's balance a number and equal to its predecessor's plus its own
    // movement. The shift proves it row by row as the update visits them (qw_shift,
    // base/shiftlog.h), without handing every row back (an update that returns its rows visits
    // them twice); a later row that is not in step (no balance, one that is no number, a stale
    // one) or rows that came out of the ledger's order make it a full walk from the new row,
    // which rewrites every later row from its predecessor. A balance that is no number becomes
    // NULL in the shift ('' + 25 would read as 25).
    const QString rest = d + QStringLiteral(", id, ") + str(l.movement);
    // exact on purpose: only a row that moves nothing leaves the later balances as they are
    if (m != 0.0) {
      StartShiftProof(own);
      ExecSql(QStringLiteral("update ") + str(l.table) + QStringLiteral(" set ") + bal + QStringLiteral("=qw_shift(?, ") +
                  rest + QStringLiteral(", ") + bal + QStringLiteral(")") +
                  where.mid(where.indexOf(QStringLiteral(" where "))) + after,
              QVariantList{m} + keys + start);
    } else {
      ShiftProof& proof = StartShiftProof(own);
      TCursor later(QStringLiteral("select ") + rest + QStringLiteral(", ") + bal + QStringLiteral(", typeof(") + bal +
                        QStringLiteral(") in ('integer','real')") + where + after + QStringLiteral(" order by ") + d +
                        QStringLiteral(", id"),
                    keys + start);
      while (later.next()) {
        const QByteArray date = later.text(0).toUtf8();
        proof.take(date.constData(), int(date.size()), later.int64(1), later.num(2), later.num(3), later.int64(4) != 0);
      }
    }
    const ShiftProof& proof = LastShiftProof();
    if (proof.holds()) return proof.rows ? proof.previous : own;
  }
  const QString rows = QStringLiteral(" from ") + str(l.table) + QStringLiteral(" where ") + str(l.where) +
                       QStringLiteral(" and ") + from;
  QVariantList p{S};
  p << keys << start;
  ExecSql(QStringLiteral("update ") + str(l.table) + QStringLiteral(" set ") + str(l.balance) +
              QStringLiteral("=w.b from (select id, ?+sum(") + str(l.movement) + QStringLiteral(") over (order by ") + d +
              QStringLiteral(", id rows unbounded preceding) as b") + rows + QStringLiteral(") w where ") +
              str(l.table) + QStringLiteral(".id=w.id and (") + str(l.table) + QStringLiteral(".") + str(l.balance) +
              QStringLiteral(" is null or ") + str(l.table) + QStringLiteral(".") + str(l.balance) +
              QStringLiteral("<>w.b)"),
          p);
  return S + QueryNumber(QStringLiteral("select coalesce(sum(") + str(l.movement) + QStringLiteral("),0)") + rows,
                         keys + start);
}

void storePartnerBalance(const QString& partner, const QString& type, double s) {
  if (type == QLatin1String("kh"))
    ExecSql(QStringLiteral("update tzb_khxx set kh_lwje=? where kh_sn=?"), {s, partner});
  else if (type == QLatin1String("ghs"))
    ExecSql(QStringLiteral("update tzb_ghsxx set ghs_lwje=? where ghs_sn=?"), {s, partner});
}

}  // namespace

QString GetPartnerBalance(const QString& partner, const QString& type, const QString& rowId, const QString& date) {
  return balanceAt(kPartner, {partner, type}, rowId, date);
}

QString GetPartnerBalanceNow(const QString& partner, const QString& type) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select k_ljje from tzb_ysyfk where k_ghskh=? and k_type=? "
                           "order by k_rq desc, id desc limit 1"),
            {partner, type});
  if (q.eof()) return QStringLiteral("0");
  return VariantText(QVariant(posting::RoundTotals(q.num(QStringLiteral("k_ljje")))));
}

void RecalcPartnerBalances(const QString& partner, const QString& type, const QString& date) {
  storePartnerBalance(partner, type, walk(kPartner, {partner, type}, date));
}

void RecalcPartnerBalancesFromRow(const QString& partner, const QString& type, qint64 rowId, const QString& rowDate) {
  storePartnerBalance(partner, type, walk(kPartner, {partner, type}, rowDate, rowId));
}

void RecalcInvoiceBalancesFromRow(const QString& partner, const QString& type, qint64 rowId, const QString& rowDate) {
  walk(kInvoice, {partner, type}, rowDate, rowId);
}

void RecalcAccountBalancesFromRow(const QString& account, qint64 rowId, const QString& rowDate) {
  walk(kCash, {account}, rowDate, rowId);
}

QString GetInvoiceBalance(const QString& partner, const QString& type, const QString& rowId, const QString& date) {
  return balanceAt(kInvoice, {partner, type}, rowId, date);
}

void RecalcInvoiceBalances(const QString& partner, const QString& type, const QString& date) {
  walk(kInvoice, {partner, type}, date);
}

QString GetAccountBalance(const QString& account) {
  return balanceAt(kCash, {account}, QString(), QStringLiteral("9999-12-31 99"));
}

void RecalcAccountBalances(const QString& account, const QString& date) { walk(kCash, {account}, date); }
