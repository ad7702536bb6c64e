#pragma once
// The filters every statistics and list window puts together, without widgets: the period,
// the goods class, the warehouse with the operator's binding, the typed search text, and the
// ratios of the figures. Each filter adds one condition with its bound values to a TStatWhere,
// which the window's statement appends to its own where clause:
//
//   TStatWhere w;
//   AddPeriodCond(w, "l.gl_kdrq", from, to);
//   AddWarehouseCond(w, "l.ck_sn", warehouseKey);
//   AddClassCond(w, "g.gc_sn", classSn);
//   AddKeyCond(w, {"g.g_sn", "g.g_name"}, StatSearchText(typed), exact);
//   OpenQuery(q, "select ... from tzb_goodslist l ... where 1=1" + w.sql + " order by ...", w.params);
//
// Column names are the caller's own text; every value is bound. No condition ever comes
// from input.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// Conditions, each written as " and (...)", with their bound values in order.
struct TStatWhere {
  QString sql;
  QVariantList params;
  void add(const QString& cond, const QVariantList& values = {});
};

// ---- Period
// The first day as "yyyy-MM-dd" and the last moment of the last day ("yyyy-MM-dd 23:59:59"),
// so that a row stamped in the end day's last minute counts.
QString StatPeriodStart(const QDate& from);
QString StatPeriodEnd(const QDate& to);
// "<column> between ? and ?" over the stored date text.
void AddPeriodCond(TStatWhere& w, const QString& dateColumn, const QDate& from, const QDate& to);
// Whether the rows of a table dated from start to end ("between", as stored) are more than a
// fifth of its rows (and it holds at least minRows): then a statement reads them in one pass
// over a covering index in the order it sums or joins in, rather than one by one through the
// date index. Counted on the date index only as far as that fifth, which takes a few
// milliseconds per 100,000 rows.
bool StatPeriodIsLarge(const QString& table, const QString& dateColumn, const QString& start, const QString& end,
                       qint64 minRows = 50000);

// The movement codes and the period of the ledger rows of an alias ("l": l.gl_flag, l.gl_kdrq).
// Over a long period (more than about a quarter) the rows are read in one pass over the table
// rather than looked up one by one through the code and date index, which is several times
// faster once the period holds a large share of the ledger; a short period reads the index.
// A list in date order sorts by "+l.gl_kdrq": ordered by the bare column, the planner walks the
// whole date index in place of that pass.
void AddLedgerRowsCond(TStatWhere& w, const QString& alias, const QStringList& flags, const QDate& from,
                       const QDate& to);

// The first goods row of a code, for a goods table aliased g: goods entered twice under one code
// count once, with the supplier and class of the first.
inline const QString kStatFirstGoods = QStringLiteral("g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=g.g_sn)");

// The ledger rows l of the movement codes in the period, the operator's warehouses and the
// goods class. The class is matched through the goods codes of the class, so the rows need no
// join with the goods before they are summed.
TStatWhere StatLedgerRowsWhere(const QStringList& flags, const QDate& from, const QDate& to, const QString& classSn);

// ---- Warehouses
// The key of the item "所有仓库": no warehouse chosen.
inline const QString kAllWarehouses = QStringLiteral("-1");
// Whether the operator only sees the warehouses that list him (BindOperatorToWarehouse "1"
// and a role other than the administrators' "100001").
struct TStatWarehouse {
  QString key;
  QString name;
};
// "所有仓库" (key "-1") first, then every warehouse in id order, or for a bound operator only
// the warehouses that list him.
std::vector<TStatWarehouse> StatWarehouseList();
// The chosen warehouse (nothing for "-1" or ""), and for a bound operator, whatever was
// chosen, only the warehouses that list him. ckColumn names the statement's warehouse key.
// A report of the whole business (the daily mail) passes operatorBinding false: then only the
// chosen warehouse narrows the rows, whoever is logged in.
void AddWarehouseCond(TStatWhere& w, const QString& ckColumn, const QString& warehouseKey, bool operatorBinding = true);

// ---- Goods class
// Goods of the class and its sub-classes: the class code is a prefix of the goods' gc_sn.
// The root "所有类别" has the empty code and adds no condition.
void AddClassCond(TStatWhere& w, const QString& gcColumn, const QString& classSn);

// ---- Search text
// What a typed search text is compared as: trimmed and passed through SanitizeText.
QString StatSearchText(const QString& typed);
// Rows where one of the columns equals the key (exact) or contains it, letters compared
// without regard to case; '%' and '_' are plain characters. An empty key adds nothing.
void AddKeyCond(TStatWhere& w, const QStringList& columns, const QString& key, bool exact);

// ---- Ratios
// part / whole in floating point, rounded half away from zero to 2 decimals (as a percentage
// when percent is set: 100 * part / whole); 0 when whole is 0.
double StatRatio(double part, double whole, bool percent = false);
