#include "inventory/monthstocklogic.h"
#include "base/formats.h"

#include "base/datamodule.h"

#include <QDate>

namespace monthstock_detail {

QDate firstDayOf(const QString& month) {
  return QDate::fromString(month.left(7) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace monthstock_detail

using namespace monthstock_detail;

QString MonthStockEndText(const QString& month) {
  const QDate first = firstDayOf(month);
  if (!first.isValid()) return {};
  return DayEndText(first.addDays(first.daysInMonth() - 1));
}

QStringList MonthStockMonths(const QString& firstMonth, const QString& lastMonth) {
  QStringList out;
  const QDate last = firstDayOf(lastMonth);
  QDate d = firstDayOf(firstMonth);
  if (!d.isValid() || !last.isValid()) return out;
  for (; d <= last; d = d.addMonths(1)) out << d.toString(QStringLiteral("yyyy-MM"));
  return out;
}

int RebuildMonthStockRows(const QString& firstMonth, const QString& lastMonth, const TMonthStockProgress& progress) {
  const QStringList months = MonthStockMonths(firstMonth, lastMonth);
  // Deleting and refilling every month inside one transaction keeps the months whole: an
  // error leaves them as they were, and no approval of another operator can add to a month
  // between its delete and its insert.
  Transaction tx;
  int done = 0;
  for (const QString& m : months) {
    ExecSql(QStringLiteral("delete from tzb_kcjs where js_rq=?"), {m});
    // Each goods item and warehouse's last row up to the month end, found through the walk
    // index (goods, warehouse, date, id).
    ExecSql(QStringLiteral(
                "insert into tzb_kcjs (js_rq, ck_sn, js_sl, js_zje, js_xssl, js_xsje, js_cgsl, js_cgje, js_xslr, "
                "js_xscb) "
                "select ?, p.ck_sn, sum(coalesce(l.gl_kc,0)), sum(coalesce(l.gl_kczje,0)), 0, 0, 0, 0, 0, 0 "
                "from (select distinct g_sn, ck_sn from tzb_goodslist where g_sn<>'00000000') p "
                "join tzb_goodslist l on l.id=(select x.id from tzb_goodslist x where x.g_sn=p.g_sn and "
                "x.ck_sn=p.ck_sn and x.gl_kdrq<=? order by x.gl_kdrq desc, x.id desc limit 1) "
                "where p.ck_sn in (select ck_sn from tzb_ckxx) group by p.ck_sn order by p.ck_sn"),
            {m, MonthStockEndText(m)});
    ++done;
    if (progress) progress(done, int(months.size()));
  }
  tx.commit();
  return done;
}

namespace monthstock_detail {

// The month's purchases or sales, one row per month of the range: each month a plain sum over
// its own date range of the flag and date index (which carries the figures, so no table row is
// read), where grouping the whole range by the month text sorted every row of it. The date
// range is the index's reach; the month text test keeps exactly the rows of the month.
QString MonthLedgerSums(const QStringList& months, const QString& flags, const QString& sums, const QString& whCond,
                        const QString& warehouseKey, QVariantList& params) {
  QStringList parts;
  for (const QString& m : months) {
    parts << QStringLiteral("select ? as m, ") + sums +
                 QStringLiteral(" from tzb_goodslist where gl_flag in (%1) and gl_kdrq>=? and gl_kdrq<? "
                                "and substr(gl_kdrq,1,7)=? and ck_sn in (select ck_sn from tzb_ckxx)")
                     .arg(flags) +
                 whCond;
    params << m << m << firstDayOf(m).addMonths(1).toString(QStringLiteral("yyyy-MM")) << m;
    if (!whCond.isEmpty()) params << warehouseKey;
  }
  return parts.join(QStringLiteral(" union all "));
}

}  // namespace monthstock_detail

TQueryStatement StockCostStatsSql(const QString& firstMonth, const QString& lastMonth, const QString& warehouseKey,
                                  const QString& warehouseName) {
  const bool one = warehouseKey != QLatin1String("-1");
  const QString whCond = one ? QStringLiteral(" and ck_sn=?") : QString();
  // Month rows are keyed by "yyyy-MM" months, so that the months of the range are all the
  // keys a month row of the range can have.
  const QStringList months = MonthStockMonths(firstMonth, lastMonth);
  const bool byMonth = firstMonth.size() == 7 && lastMonth.size() == 7 && !months.isEmpty() &&
                       months.first() == firstMonth && months.last() == lastMonth;
  if (!byMonth) return StockCostStatsGroupedSql(firstMonth, lastMonth, warehouseKey, warehouseName);
  TQueryStatement st;
  st.params << warehouseName << firstMonth << lastMonth;
  if (one) st.params << warehouseKey;
  const QString purchases = MonthLedgerSums(
      months, QStringLiteral("'cj','ct'"),
      QStringLiteral("sum(gl_sl) as cgsl, sum(gl_zje) as cgje, sum(gl_je) as cgje3, sum(gl_taxje) as cgtaxje3"), whCond,
      warehouseKey, st.params);
  const QString sales = MonthLedgerSums(
      months, QStringLiteral("'xs','xt'"),
      QStringLiteral("sum(gl_sl) as xssl, sum(gl_zje) as xsje, sum(gl_lr) as xslr, sum(gl_zcb) as xscb, "
                     "sum(gl_je) as xsje3, sum(gl_taxje) as xstaxje3"),
      whCond, warehouseKey, st.params);
  st.sql = QStringLiteral(
               "select s.js_rq, ? as ckname, s.sl, s.zje, p.cgsl, p.cgje3, p.cgtaxje3, p.cgje, x.xssl, x.xsje3, "
               "x.xstaxje3, x.xsje, x.xslr, x.xscb from "
               "(select js_rq, sum(js_sl) as sl, qw_round(sum(js_zje), 2) as zje from tzb_kcjs "
               "where ck_sn in (select ck_sn from tzb_ckxx) and js_rq>=? and js_rq<=?") +
           whCond + QStringLiteral(" group by js_rq) s left join (") + purchases +
           QStringLiteral(") p on p.m=s.js_rq left join (") + sales +
           QStringLiteral(") x on x.m=s.js_rq order by s.js_rq desc");
  return st;
}

TQueryStatement StockCostStatsGroupedSql(const QString& firstMonth, const QString& lastMonth,
                                         const QString& warehouseKey, const QString& warehouseName) {
  const bool one = warehouseKey != QLatin1String("-1");
  const QString whCond = one ? QStringLiteral(" and ck_sn=?") : QString();
  TQueryStatement st;
  st.params << warehouseName << firstMonth << lastMonth;
  if (one) st.params << warehouseKey;
  for (int i = 0; i < 2; ++i) {
    st.params << firstMonth << lastMonth;
    if (one) st.params << warehouseKey;
  }
  const QString ledger = QStringLiteral(
                             "from tzb_goodslist where gl_flag in (%1) and ck_sn in (select ck_sn from tzb_ckxx) "
                             "and substr(gl_kdrq,1,7)>=? and substr(gl_kdrq,1,7)<=?") +
                         whCond + QStringLiteral(" group by substr(gl_kdrq,1,7)");
  st.sql = QStringLiteral(
               "select s.js_rq, ? as ckname, s.sl, s.zje, p.cgsl, p.cgje3, p.cgtaxje3, p.cgje, x.xssl, x.xsje3, "
               "x.xstaxje3, x.xsje, x.xslr, x.xscb from "
               "(select js_rq, sum(js_sl) as sl, qw_round(sum(js_zje), 2) as zje from tzb_kcjs "
               "where ck_sn in (select ck_sn from tzb_ckxx) and js_rq>=? and js_rq<=?") +
           whCond +
           QStringLiteral(
               " group by js_rq) s "
               "left join (select substr(gl_kdrq,1,7) as m, sum(gl_sl) as cgsl, sum(gl_zje) as cgje, "
               "sum(gl_je) as cgje3, sum(gl_taxje) as cgtaxje3 ") +
           ledger.arg(QStringLiteral("'cj','ct'")) +
           QStringLiteral(
               ") p on p.m=s.js_rq "
               "left join (select substr(gl_kdrq,1,7) as m, sum(gl_sl) as xssl, sum(gl_zje) as xsje, "
               "sum(gl_lr) as xslr, sum(gl_zcb) as xscb, sum(gl_je) as xsje3, sum(gl_taxje) as xstaxje3 ") +
           ledger.arg(QStringLiteral("'xs','xt'")) + QStringLiteral(") x on x.m=s.js_rq order by s.js_rq desc");
  return st;
}
