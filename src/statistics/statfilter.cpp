/*
 * Builds the conditions that statistics statements share and rounds their ratios. The Add
 * functions append SQL text and bound values to a TStatWhere together, so placeholders and params
 * match only while both are used in the order they were added. StatLedgerRowsWhere joins these
 * pieces for the ledger. The warehouse functions also depend on the session's current operator.
 */
#include "statistics/statfilter.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docquery.h"

#include <cmath>

void TStatWhere::add(const QString& cond, const QVariantList& values) {
  // The parentheses hold a condition with its own " or ", such as AddKeyCond's, together against
  // the conditions around it.
  sql += QStringLiteral(" and (") + cond + u')';
  params += values;
}

QString StatPeriodStart(const QDate& from) { return from.toString(QStringLiteral("yyyy-MM-dd")); }

QString StatPeriodEnd(const QDate& to) { return DayEndText(to); }

void AddPeriodCond(TStatWhere& w, const QString& dateColumn, const QDate& from, const QDate& to) {
  w.add(SqlName(dateColumn) + QStringLiteral(" between ? and ?"), QueryRangeParams(from, to));
}

// The plus applies from 93 days' difference on: January 1 to April 3 of a common year is 92 and
// still uses the index, April 4 does not. An invalid date also leaves it out.
void AddLedgerRowsCond(TStatWhere& w, const QString& alias, const QStringList& flags, const QDate& from,
                       const QDate& to) {
  const QString a = SqlName(alias);
  // A unary plus keeps the planner off the column's index.
  const QString scan = from.isValid() && to.isValid() && from.daysTo(to) > 92 ? QStringLiteral("+") : QString();
  QStringList marks;
  QVariantList values;
  for (const QString& f : flags) marks << QStringLiteral("?"), values << f;
  w.add(scan + a + QStringLiteral(".gl_flag in (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"), values);
  w.add(scan + a + QStringLiteral(".gl_kdrq between ? and ?"), QueryRangeParams(from, to));
}


std::vector<TStatWarehouse> StatWarehouseList() {
  std::vector<TStatWarehouse> out{{kAllWarehouses, QStringLiteral("所有仓库")}};
  TQuery q;
  if (OperatorBoundToWarehouses())
    OpenQuery(q, QStringLiteral("select ck_sn, ck_name from tzb_ckxx where ") + WarehouseOperatorCond() +
                     QStringLiteral(" order by id"),
              {Session().CurOperatorSn});
  else
    OpenQuery(q, QStringLiteral("select ck_sn, ck_name from tzb_ckxx order by id"));
  for (; !q.eof(); q.next()) out.push_back({q.text(QStringLiteral("ck_sn")), q.text(QStringLiteral("ck_name"))});
  return out;
}

void AddWarehouseCond(TStatWhere& w, const QString& ckColumn, const QString& warehouseKey, bool operatorBinding) {
  const QString col = SqlName(ckColumn);
  // The two conditions add up: a bound operator who asks for a warehouse that does not list him
  // gets no rows.
  if (!warehouseKey.isEmpty() && warehouseKey != kAllWarehouses) w.add(col + QStringLiteral("=?"), {warehouseKey});
  if (operatorBinding && OperatorBoundToWarehouses())
    w.add(col + QStringLiteral(" in (select ck_sn from tzb_ckxx where ") + WarehouseOperatorCond() + u')',
          {Session().CurOperatorSn});
}

TStatWhere StatLedgerRowsWhere(const QStringList& flags, const QDate& from, const QDate& to, const QString& classSn) {
  TStatWhere w;
  AddLedgerRowsCond(w, QStringLiteral("l"), flags, from, to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), kAllWarehouses);
  // Collected separately because the text goes inside the subquery; its leading " and " follows
  // kStatFirstGoods. Without a class the subquery is dropped, so ledger rows whose code has no
  // goods row still count.
  TStatWhere cls;
  AddClassCond(cls, QStringLiteral("g.gc_sn"), classSn);
  if (!cls.sql.isEmpty())
    w.add(QStringLiteral("l.g_sn in (select g.g_sn from tzb_goods g where ") + kStatFirstGoods + cls.sql +
              QStringLiteral(")"),
          cls.params);
  return w;
}

void AddClassCond(TStatWhere& w, const QString& gcColumn, const QString& classSn) {
  if (classSn.isEmpty()) return;
  // The code is bound twice, for the length and for the comparison: "01" finds "01" and "0102" but
  // not "10". A null class counts as empty and does not match.
  w.add(QStringLiteral("substr(coalesce(%1,''),1,length(?))=?").arg(SqlName(gcColumn)), {classSn, classSn});
}

QString StatSearchText(const QString& typed) { return SanitizeText(typed.trimmed()); }

void AddKeyCond(TStatWhere& w, const QStringList& columns, const QString& key, bool exact) {
  if (key.isEmpty() || columns.isEmpty()) return;
  QStringList parts;
  QVariantList values;
  for (const QString& c : columns) {
    // instr in place of LIKE: the key's own % and _ stay plain characters.
    parts << (exact ? SqlName(c) + QStringLiteral("=?")
                    : QStringLiteral("instr(upper(coalesce(%1,'')), upper(?))>0").arg(SqlName(c)));
    // One value per column, matching the single placeholder in each part.
    values << key;
  }
  w.add(parts.join(QStringLiteral(" or ")), values);
}

double StatRatio(double part, double whole, bool percent) {
  if (whole == 0 || !std::isfinite(whole) || !std::isfinite(part)) return 0;
  const double r = (percent ? 100.0 : 1.0) * part / whole;
  // Half away from zero; the small nudge keeps 0.125 (stored as 0.12499999...) at 0.13.
  const double scaled = std::fabs(r) * 100.0;
  const double rounded = std::floor(scaled + 0.5 + 1e-9) / 100.0;
  return r < 0 ? -rounded : rounded;
}
