#include "statistics/spxstjfxlogic.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "statistics/statfilter.h"

#include <algorithm>

namespace {

// Base figures of one period (index 0 year, 1 month, 2 day): quantity and amount of all goods,
// of the item's class and of the item.
struct SpxsFxBase {
  double q[3][3] = {};  // [period][scope]
  double a[3][3] = {};
};

// The approved sales lines and the approved return lines (negated) of the documents dated in
// [from, to), as rows (rq, g_sn, q, a, f). linesCond picks the lines of "sp" (sales) and "tp"
// (returns) by their goods, e.g. "%1.g_sn=?"; flagExpr, when given, marks lines as f. Each side
// binds, in order: the flag's values, from, to, the condition's values.
QString SpxsFxLinesSql(const QString& linesCond, const QString& flagExpr = QString()) {
  const auto cond = [&](const char* alias) {
    return linesCond.isEmpty() ? QString() : QStringLiteral(" and ") + linesCond.arg(QLatin1String(alias));
  };
  const auto flag = [&](const char* alias) {
    return QStringLiteral(", ") + (flagExpr.isEmpty() ? QStringLiteral("0") : flagExpr.arg(QLatin1String(alias))) +
           QStringLiteral(" as f");
  };
  return QStringLiteral("select d.ls_xsrq as rq, sp.g_sn, sp.ls_zsl as q, sp.ls_zje as a") + flag("sp") +
         QStringLiteral(" from tzb_lsxsd d join tzb_lsxssp sp on sp.gl_djh=d.gl_djh"
                        " where d.ls_status=1 and d.ls_xsrq>=? and d.ls_xsrq<?") +
         cond("sp") + QStringLiteral(" union all select t.th_xsrq, tp.g_sn, -tp.th_zsl, -tp.th_zje") + flag("tp") +
         QStringLiteral(" from tzb_xsthd t join tzb_xsthsp tp on tp.gl_djh=t.gl_djh"
                        " where t.th_status=1 and t.th_xsrq>=? and t.th_xsrq<?") +
         cond("tp");
}

// All lines of each period (year, month, day), found through the header's date index: q[p],
// a[p]; with flagExpr also the flagged lines' fq[p], fa[p]. Each period is read as its own range,
// which is cheaper than testing every line of the year against the month and the day.
void SpxsFxReadPeriods(const QString ranges[3][2], const QString& flagExpr, const QVariantList& flagValues,
                       double* q, double* a, double* fq, double* fa) {
  const bool flagged = !flagExpr.isEmpty();
  const QString sql = QStringLiteral("select total(x.q), total(x.a)") +
                      (flagged ? QStringLiteral(", total(case when x.f then x.q end), total(case when x.f then x.a end)")
                               : QString()) +
                      QStringLiteral(" from (") + SpxsFxLinesSql(QString(), flagExpr) + QStringLiteral(") x");
  for (int p = 0; p < 3; ++p) {
    const QVariantList side = flagValues + QVariantList{ranges[p][0], ranges[p][1]};
    TQuery t;
    OpenQuery(t, sql, side + side);
    q[p] = t.value(0).toDouble();
    a[p] = t.value(1).toDouble();
    if (flagged) {
      fq[p] = t.value(2).toDouble();
      fa[p] = t.value(3).toDouble();
    }
  }
}

// The lines linesCond picks through the lines' goods index (a few goods' lines of every year),
// summed per period in one pass over the span of the three periods: q[p], a[p].
void SpxsFxReadPicked(const QString ranges[3][2], const QString& linesCond, const QVariantList& condValues,
                      double* q, double* a) {
  QString lo = ranges[0][0], hi = ranges[0][1];
  for (int p = 1; p < 3; ++p) {
    lo = std::min(lo, ranges[p][0]);
    hi = std::max(hi, ranges[p][1]);
  }
  QString sums;
  QVariantList params;
  for (int p = 0; p < 3; ++p) {
    for (const char* v : {"q", "a"}) {
      if (!sums.isEmpty()) sums += u',';
      sums += QStringLiteral("total(case when x.rq collate nocase>=? and x.rq collate nocase<? then x.%1 end)")
                  .arg(QLatin1String(v));
      params << ranges[p][0] << ranges[p][1];
    }
  }
  params << lo << hi << condValues << lo << hi << condValues;
  TQuery t;
  OpenQuery(t, QStringLiteral("select ") + sums + QStringLiteral(" from (") + SpxsFxLinesSql(linesCond) +
                   QStringLiteral(") x"),
            params);
  for (int p = 0; p < 3; ++p) {
    q[p] = t.value(2 * p).toDouble();
    a[p] = t.value(2 * p + 1).toDouble();
  }
}

SpxsFxBase SpxsFxReadBase(const QString& goodsSn, const QString& classSn, const QDate& today) {
  // Each period is a range of the header's date. The item's lines, and those of a class holding
  // a small share of the goods, are found through the lines' goods index, so that the lines of
  // the year need no goods look-up. A large class (the root holds every goods item) is summed
  // beside all goods, with a look-up per line: through the index its lines of every year would
  // be read.
  const QDate monthStart(today.year(), today.month(), 1);
  const QString ranges[3][2] = {
      {today.toString(QStringLiteral("yyyy")), QString::number(today.year() + 1)},
      {today.toString(QStringLiteral("yyyy-MM")), monthStart.addMonths(1).toString(QStringLiteral("yyyy-MM"))},
      {today.toString(QStringLiteral("yyyy-MM-dd")), today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
  const QString inClass =
      QStringLiteral("%1.g_sn in (select g.g_sn from tzb_goods g where substr(coalesce(g.gc_sn,''),1,length(?))=?)");
  const QVariantList classValues{classSn, classSn};
  TQuery share;
  OpenQuery(share,
            QStringLiteral("select count(*), count(case when substr(coalesce(gc_sn,''),1,length(?))=? then 1 end)"
                           " from tzb_goods"),
            classValues);
  const bool largeClass = share.value(1).toLongLong() * 4 > share.value(0).toLongLong();
  double q[3][3], a[3][3];  // [scope][period]
  if (largeClass) {
    SpxsFxReadPeriods(ranges, inClass, classValues, q[0], a[0], q[1], a[1]);
  } else {
    SpxsFxReadPeriods(ranges, QString(), {}, q[0], a[0], nullptr, nullptr);
    SpxsFxReadPicked(ranges, inClass, classValues, q[1], a[1]);
  }
  SpxsFxReadPicked(ranges, QStringLiteral("%1.g_sn=?"), {goodsSn}, q[2], a[2]);
  SpxsFxBase b;
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < 3; ++s) {
      b.q[p][s] = q[s][p];
      b.a[p][s] = a[s][p];
    }
  return b;
}

}  // namespace

std::vector<TSpxsFxItem> SpxsSingleItemTable(const QString& goodsSn, const QDate& today) {
  const QString classSn = QueryScalar(
      QStringLiteral("select gc_sn from tzb_goods where g_sn=? order by id limit 1"), {goodsSn});
  const double cost =
      QueryScalar(QStringLiteral("select kc_cbj from tzb_kcsp where g_sn=? order by id limit 1"), {goodsSn}).toDouble();
  const SpxsFxBase b = SpxsFxReadBase(goodsSn, classSn, today);
  using F = SpxsFxFigure;
  std::vector<TSpxsFxItem> items{
      {5, QStringLiteral("销售数量"), F::Quantity},
      {6, QStringLiteral("销售金额(元)"), F::Amount},
      {7, QStringLiteral("销售量占全部商品的百分比(%)"), F::Quantity},
      {8, QStringLiteral("销售额占全部商品的百分比(%)"), F::Amount},
      {9, QStringLiteral("销售量占本类商品的百分比(%)"), F::Quantity},
      {10, QStringLiteral("销售额占本类商品的百分比(%)"), F::Amount},
      {11, QStringLiteral("销售毛利(元)"), F::Profit},
      {12, QStringLiteral("销售毛利率(%)"), F::Profit},
      {13, QStringLiteral("销售成本(元)"), F::Cost},
  };
  for (int p = 0; p < 3; ++p) {
    const double qty = b.q[p][2], amount = b.a[p][2];
    const double costSum = qty * cost;
    const double profit = amount - costSum;
    const double values[] = {qty,
                             amount,
                             StatRatio(qty, b.q[p][0], true),
                             StatRatio(amount, b.a[p][0], true),
                             StatRatio(qty, b.q[p][1], true),
                             StatRatio(amount, b.a[p][1], true),
                             profit,
                             StatRatio(profit, amount, true),
                             costSum};
    for (size_t i = 0; i < items.size(); ++i) (p == 0 ? items[i].year : p == 1 ? items[i].month : items[i].day) = values[i];
  }
  return items;
}

bool SpxsFxFigureAllowed(SpxsFxFigure figure) {
  const TSessionState& s = Session();
  switch (figure) {
    case SpxsFxFigure::Quantity: return true;
    case SpxsFxFigure::Amount: return s.CanSeeSalePrice;
    case SpxsFxFigure::Cost: return s.CanSeeCostPrice;
    case SpxsFxFigure::Profit: return s.CanSeeSalePrice && s.CanSeeCostPrice;
  }
  return false;
}

namespace {
std::vector<std::pair<QString, double>> SpxsFxPoints(const QString& sql, const QVariantList& params) {
  TQuery q;
  OpenQuery(q, sql, params);
  std::vector<std::pair<QString, double>> out;
  for (q.first(); !q.eof(); q.next()) out.emplace_back(q.value(0).toString(), q.value(1).toDouble());
  return out;
}
}  // namespace

std::vector<std::pair<QString, double>> SpxsDayPoints(const QString& goodsSn, const QDate& from, const QDate& to) {
  return SpxsFxPoints(QStringLiteral("select gl_kdrq, coalesce(sum(gl_sl),0) from tzb_goodslist"
                                     " where gl_flag in ('xs','xt') and g_sn=? and gl_kdrq between ? and ?"
                                     " group by gl_kdrq order by gl_kdrq"),
                      {goodsSn, StatPeriodStart(from), StatPeriodEnd(to)});
}

std::vector<std::pair<QString, double>> SpxsMonthPoints(const QString& goodsSn, const QString& fromMonth,
                                                        const QString& toMonth) {
  return SpxsFxPoints(QStringLiteral("select substr(gl_kdrq,1,7) as kdrq, coalesce(sum(gl_sl),0) from tzb_goodslist"
                                     " where gl_flag in ('xs','xt') and g_sn=? and substr(gl_kdrq,1,7) between ? and ?"
                                     " group by substr(gl_kdrq,1,7) order by 1"),
                      {goodsSn, fromMonth, toMonth});
}
