/*
 * Turns SQL over the master tables into ordered item lists, default serials and names, and two
 * shared open queries. Most list routines build a statement and let AddRows append its rows, so an
 * "all" item comes first or last simply by being added before or after that call. Table and column
 * names are pasted into the SQL text while values are bound by position, so params must follow the
 * order of the question marks. The session's operator and switches are read afresh on each call
 * and decide whether the warehouse restriction narrows a result. The customer and supplier queries
 * are single objects, so the latest open replaces what earlier users of them see.
 */
#include "base/lookups.h"
#include "base/rights.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/textutil.h"
#include "base/session.h"
#include "base/sqlname.h"

namespace {

const QString kAllKey = QStringLiteral("-1");

TLookupItem Keyed(const QString& text, const QString& key) { return {text, {key}, true}; }
TLookupItem Plain(const QString& text) { return {text, {}, false}; }

// Restriction to the parties of the operator's warehouses, for a table with ck_sn.
QString WarehouseCondition(const QString& ckColumn) {
  // A row whose ck_sn is '-1' belongs to no single warehouse and passes for every operator. The
  // text from WarehouseOperatorCond holds one question mark, so whoever adds this condition must
  // also append CurOperatorSn to the params at the matching position.
  return QStringLiteral("(%1 = '-1' or %1 in (select ck_sn from tzb_ckxx where %2))").arg(ckColumn, WarehouseOperatorCond());
}

// Appends to items and never clears them, so what the caller put in beforehand stays in front.
// Both columns must be in the result set of sql; an empty result adds nothing.
void AddRows(TLookupItems& items, const QString& sql, const QVariantList& params,
             const QString& displayColumn, const QString& keyColumn) {
  TQuery q;
  OpenQuery(q, sql, params);
  for (; !q.eof(); q.next()) items << Keyed(q.text(displayColumn), q.text(keyColumn));
}

void AddWhereRows(TLookupItems& items, const QString& table, const QString& displayColumn,
                  const QString& where, const QString& orderBy, const QString& keyColumn,
                  const QVariantList& params) {
  // The where text brings its own "where" keyword, and an empty one selects the whole table. The
  // three texts go into one arg call, which substitutes them in a single pass, so a percent sign
  // followed by a digit inside the where text is not taken for a placeholder.
  AddRows(items,
          QStringLiteral("select * from %1 %2 order by %3")
              .arg(SqlName(table), where, SqlOrderBy(orderBy)),
          params, SqlName(displayColumn), SqlName(keyColumn));
}

// There is no distinct here: a value held by three rows comes back three times, and blank values
// are kept.
QStringList ColumnValues(const QString& table, const QString& column, const QString& orderBy) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select %2 from %1 order by %3")
                   .arg(SqlName(table), SqlName(column), SqlOrderBy(orderBy)));
  QStringList values;
  for (; !q.eof(); q.next()) values << q.text(column);
  return values;
}

}  // namespace

bool PartiesRestrictedToWarehouse() {
  const TSessionState& s = Session();
  // Administrators are exempt even when the switch is on. The callers that add WarehouseCondition
  // bind its operator serial in the same branch as this test, which keeps placeholders and params
  // equal in number.
  return IsTrueText(s.BindPartiesToWarehouse) && !IsAdministratorRole();
}

TLookupItems LookupComboItems(const QString& table, const QString& displayColumn,
                              const QString& allCaption, const QString& orderBy,
                              const QString& keyColumn) {
  TLookupItems items;
  if (!allCaption.isEmpty()) items << Keyed(allCaption, kAllKey);
  AddWhereRows(items, table, displayColumn, QString(), orderBy, keyColumn, {});
  return items;
}

TLookupItems LookupComboWhereItems(const QString& table, const QString& displayColumn,
                                   const QString& allCaption, const QString& where,
                                   const QString& orderBy, const QString& keyColumn,
                                   const QVariantList& params) {
  TLookupItems items;
  AddWhereRows(items, table, displayColumn, where, orderBy, keyColumn, params);
  // The "all" item needs a where text that is more than spaces; an unfiltered call returns just
  // the rows, even with a caption.
  if (!where.trimmed().isEmpty() && !allCaption.isEmpty()) items << Keyed(allCaption, kAllKey);
  return items;
}

TLookupItems LookupComboWhereAllFirstItems(const QString& table, const QString& displayColumn,
                                           const QString& allCaption, const QString& where,
                                           const QString& orderBy, const QString& keyColumn,
                                           const QVariantList& params) {
  TLookupItems items;
  if (!allCaption.isEmpty()) items << Keyed(allCaption, kAllKey);
  AddWhereRows(items, table, displayColumn, where, orderBy, keyColumn, params);
  return items;
}

TLookupItems WarehouseComboItems(const QString& table, const QString& displayColumn,
                                 const QString& caption, const QString& where,
                                 const QString& orderBy, const QString& keyColumn,
                                 const QVariantList& params) {
  TLookupItems items;
  // Other captions are dropped silently, so a caller cannot get an "all" item here by passing its
  // own wording.
  if (caption == QStringLiteral("所有仓库")) items << Keyed(caption, kAllKey);
  AddWhereRows(items, table, displayColumn, where, orderBy, keyColumn, params);
  return items;
}

TLookupItems OperatorWarehouseItems(const QString& allCaption) {
  // For a bound operator allCaption is ignored: the empty caption passed on yields no "all" item,
  // so he cannot choose warehouses beyond his own. The single param fills the question mark in
  // WarehouseOperatorCond.
  if (OperatorBoundToWarehouses())
    return WarehouseComboItems(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                               QStringLiteral("where ") + WarehouseOperatorCond(), QStringLiteral("id"),
                               QStringLiteral("ck_sn"), {Session().CurOperatorSn});
  return LookupComboItems(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), allCaption, QStringLiteral("id"),
                          QStringLiteral("ck_sn"));
}

TLookupItems ComboValuesItems(const QString& table, const QString& column, const QString& extraItem,
                              const QString& emptyFlag, const QString& orderBy) {
  TLookupItems items;
  if (!extraItem.isEmpty()) items << Plain(extraItem);
  if (emptyFlag == QLatin1String("1")) items << Plain(QString());
  for (const QString& v : ColumnValues(table, column, orderBy)) items << Plain(v);
  return items;
}

TLookupItems ComboBoxValuesItems(const QString& table, const QString& column,
                                 const QString& extraItem, const QString& emptyFlag,
                                 const QString& orderBy) {
  TLookupItems items;
  if (emptyFlag == QLatin1String("1")) items << Plain(QString());
  if (!extraItem.isEmpty()) items << Plain(extraItem);
  for (const QString& v : ColumnValues(table, column, orderBy)) items << Plain(v);
  return items;
}

TLookupItems UnitComboItems(const QString& goodsSn) {
  TLookupItems items;
  TQuery base;
  OpenQuery(base, QStringLiteral("select dw_name from tzb_goods where g_sn = ? order by id limit 1"), {goodsSn});
  // The test is for a missing row, not an empty name. An unknown goodsSn gives no base item, while
  // a goods row with a blank unit still gives one blank item.
  if (!base.eof()) items << Plain(base.text(QStringLiteral("dw_name")));
  if (IsTrueText(Session().ExtraUnitsEnabled)) {
    TQuery q;
    // Grouping removes repeated names and min(id) keeps the order of first entry: rows 5 箱, 7 盒, 9
    // 箱 give 箱 (firstid 5), then 盒 (firstid 7).
    OpenQuery(q, QStringLiteral("select dw_name, min(id) as firstid from tzb_goodsdw where g_sn = ? "
                                "and coalesce(dw_name, '') <> '' group by dw_name order by firstid"),
              {goodsSn});
    for (; !q.eof(); q.next()) items << Plain(q.text(QStringLiteral("dw_name")));
  }
  return items;
}

TLookupItems OperatorComboItems(const QString& allCaption) {
  const TSessionState& s = Session();
  TLookupItems items;
  // The "all" item depends on the role, not on the restriction: an operator who is neither
  // administrator nor restricted gets the full list without it. As administrators are never
  // restricted, it cannot end up in front of the one-row list below.
  if (IsAdministratorRole() && !allCaption.isEmpty())
    items << Keyed(allCaption, kAllKey);
  if (PartiesRestrictedToWarehouse())
    AddRows(items,
            QStringLiteral("select * from tzb_admin where coalesce(a_jyt, 0) = 0 and a_sn = ? order by id"),
            {s.CurOperatorSn}, QStringLiteral("a_name"), QStringLiteral("a_sn"));
  else
    AddRows(items, QStringLiteral("select * from tzb_admin where coalesce(a_jyt, 0) = 0 order by id"), {},
            QStringLiteral("a_name"), QStringLiteral("a_sn"));
  return items;
}

TLookupItems ClerkComboItems(const QString& flagColumn, const QString& allCaption) {
  const TSessionState& s = Session();
  const bool restricted = PartiesRestrictedToWarehouse();
  TLookupItems items;
  // A restricted operator gets no "all" item, since its key "-1" would stand for staff outside his
  // warehouses too.
  if (!allCaption.isEmpty() && !restricted) items << Keyed(allCaption, kAllKey);
  QString sql = QStringLiteral("select * from tzb_user where coalesce(u_jy, 0) = 0");
  QVariantList params;
  // A column name cannot be bound as a param, so it is checked by SqlName and pasted in. A NULL
  // flag counts as 0 and leaves the person out.
  if (!flagColumn.isEmpty()) sql += QStringLiteral(" and coalesce(%1, 0) <> 0").arg(SqlName(flagColumn));
  if (restricted) {
    sql += QStringLiteral(" and ") + WarehouseCondition(QStringLiteral("ck_sn"));
    params << s.CurOperatorSn;
  }
  sql += QStringLiteral(" order by id");
  AddRows(items, sql, params, QStringLiteral("u_name"), QStringLiteral("u_sn"));
  return items;
}

TLookupItems CustomerClerkComboItems(const QString& displayColumn, const QString& keyColumn,
                                     const QString& allCaption) {
  const TSessionState& s = Session();
  const QString own = QueryScalar(
      QStringLiteral("select kh_usn from tzb_khxx where kh_sn = ? order by id limit 1"), {s.PickedCustomerSn});
  QString cond = QStringLiteral("coalesce(u_jy, 0) = 0 and coalesce(u_xs, 0) <> 0");
  // The customer's handler text must stay the first param: its question mark stands in the select
  // list, ahead of the one that the warehouse condition may add in the where clause.
  QVariantList params{own};
  if (PartiesRestrictedToWarehouse()) {
    cond += QStringLiteral(" and ") + WarehouseCondition(QStringLiteral("ck_sn"));
    params << s.CurOperatorSn;
  }
  // Handlers listed on the customer sort first (key 1), the other sales handlers after (key 2).
  const QString sql = QStringLiteral(
                          "select *, case when u_sn <> '' and instr(?, u_sn) > 0 then 1 else 2 end as sortkey "
                          "from tzb_user where %1 order by sortkey, u_sn")
                          .arg(cond);
  TLookupItems items;
  AddRows(items, sql, params, SqlName(displayColumn), SqlName(keyColumn));
  // Added last and, unlike in ClerkComboItems, also under the warehouse restriction, so the first
  // item is a handler whenever one was found.
  if (!allCaption.isEmpty()) items << Keyed(allCaption, kAllKey);
  return items;
}

TLookupItems SettleModeItems(const QString& kind) {
  // Any other kind leaves this single item. Key "2" means payable for "cg" and receivable for
  // "xs", so code reading the key must also know the kind.
  TLookupItems items{Keyed(QStringLiteral("按实付款结算"), QStringLiteral("1"))};
  if (kind == QLatin1String("cg")) items << Keyed(QStringLiteral("余款记入应付帐"), QStringLiteral("2"));
  else if (kind == QLatin1String("xs")) items << Keyed(QStringLiteral("余款记入应收帐"), QStringLiteral("2"));
  return items;
}

// ---------------------------------------------------------------- defaults

namespace {

// The column of the first row (lowest id) matching the preferred condition, else of the first
// row matching the fallback condition.
QString FirstOf(const QString& table, const QString& column, const QString& preferred,
                const QString& fallback) {
  // All three parts are pasted in unchecked, so pass code constants only. Each arg call returns a
  // new string and leaves the template intact for the second query.
  const QString sql = QStringLiteral("select %2 from %1 where %3 order by id limit 1");
  const QVariant v = QueryValue(sql.arg(table, column, preferred));
  // Null means that the preferred query gave no value. An empty but non-null text counts as found
  // and is returned without trying the fallback.
  if (!v.isNull()) return VariantText(v);
  return QueryScalar(sql.arg(table, column, fallback));
}

const QString kCustomerDefault = QStringLiteral("coalesce(kh_default, 0) <> 0 and coalesce(kh_forbid, 0) = 0");
const QString kCustomerActive = QStringLiteral("coalesce(kh_forbid, 0) = 0");
const QString kSupplierDefault = QStringLiteral("coalesce(ghs_default, 0) <> 0 and coalesce(ghs_forbid, 0) = 0");
const QString kSupplierActive = QStringLiteral("coalesce(ghs_forbid, 0) = 0");
const QString kWarehouseDefault = QStringLiteral("coalesce(ck_default, 0) <> 0");
// Unlike the other defaults this looks at no flag: the preferred row is one with a blank u_name,
// and without such a row the lowest id is taken.
const QString kClerkDefault = QStringLiteral("coalesce(u_name, '') = ''");
const QString kAnyRow = QStringLiteral("1 = 1");

}  // namespace

// The serial and the name of a default come from two separate queries. They describe the same row
// because both use the same conditions and id order, so change such a pair together.
QString DefaultCustomerSn() { return FirstOf("tzb_khxx", "kh_sn", kCustomerDefault, kCustomerActive); }
QString DefaultCustomerName() { return FirstOf("tzb_khxx", "kh_name", kCustomerDefault, kCustomerActive); }
QString DefaultSupplierSn() { return FirstOf("tzb_ghsxx", "ghs_sn", kSupplierDefault, kSupplierActive); }
QString DefaultSupplierName() { return FirstOf("tzb_ghsxx", "ghs_name", kSupplierDefault, kSupplierActive); }
QString DefaultWarehouseSn() { return FirstOf("tzb_ckxx", "ck_sn", kWarehouseDefault, kAnyRow); }
QString DefaultWarehouseName() { return FirstOf("tzb_ckxx", "ck_name", kWarehouseDefault, kAnyRow); }
QString DefaultClerkSn() { return FirstOf("tzb_user", "u_sn", kClerkDefault, kAnyRow); }
QString DefaultClerkName() { return FirstOf("tzb_user", "u_name", kClerkDefault, kAnyRow); }

// ---------------------------------------------------------------- shared lists

TQuery& Q_Khxx() {
  // Created on the first call and kept until the program ends. Callers hold a reference to this
  // one object, so reopening it moves every holder to the new rows.
  static TQuery q;
  return q;
}

TQuery& Q_Ghsxx() {
  static TQuery q;
  return q;
}

void OpenSupplierQuery() {
  // Ignores the warehouse restriction, yet opens the same object as OpenSupplierList; whichever of
  // the two ran last determines the rows that Q_Ghsxx shows.
  OpenQuery(Q_Ghsxx(), QStringLiteral("select * from tzb_ghsxx where coalesce(ghs_forbid, 0) = 0 order by id"));
}

void OpenCustomerQuery() {
  OpenQuery(Q_Khxx(), QStringLiteral("select * from tzb_khxx where coalesce(kh_forbid, 0) = 0 order by id"));
}

void OpenSupplierList(const QString& descending) {
  QString sql = QStringLiteral("select * from tzb_ghsxx where coalesce(ghs_forbid, 0) = 0");
  QVariantList params;
  if (PartiesRestrictedToWarehouse()) {
    sql += QStringLiteral(" and ") + WarehouseCondition(QStringLiteral("ck_sn"));
    params << Session().CurOperatorSn;
  }
  sql += descending == QLatin1String("1") ? QStringLiteral(" order by id desc") : QStringLiteral(" order by id asc");
  OpenQuery(Q_Ghsxx(), sql, params);
}

void OpenCustomerList(const QString& descending) {
  // This is an inner join: a customer whose kt_sn has no row in tzb_khtype is absent here, though
  // OpenCustomerQuery lists it. With two tables joined, the columns added further down carry the
  // a. prefix so that a name present in both is not ambiguous.
  QString sql = QStringLiteral(
      "select a.*, b.kt_name as ktname from tzb_khxx a, tzb_khtype b "
      "where a.kt_sn = b.kt_sn and coalesce(a.kh_forbid, 0) = 0");
  QVariantList params;
  if (PartiesRestrictedToWarehouse()) {
    sql += QStringLiteral(" and ") + WarehouseCondition(QStringLiteral("a.ck_sn"));
    params << Session().CurOperatorSn;
  }
  sql += descending == QLatin1String("1") ? QStringLiteral(" order by a.id desc") : QStringLiteral(" order by a.id asc");
  OpenQuery(Q_Khxx(), sql, params);
}

// ---------------------------------------------------------------- counters

void IncClerkPurchaseUse(const QString& clerkSn) {
  // The addition happens inside the update, so no count read earlier can overwrite a newer one. A
  // NULL counter becomes 1, and a serial that matches nobody changes nothing.
  ExecSql(QStringLiteral("update tzb_user set u_cgpl = coalesce(u_cgpl, 0) + 1 where u_sn = ?"), {clerkSn});
}

void IncClerkSalesUse(const QString& clerkSn) {
  ExecSql(QStringLiteral("update tzb_user set u_xspl = coalesce(u_xspl, 0) + 1 where u_sn = ?"), {clerkSn});
}

void EnsureZone(const QString& zoneName) {
  if (zoneName.isEmpty()) return;
  // The lookup, the new serial and the insert share one transaction, so that another program
  // cannot add the same name or take the same serial between these steps.
  Transaction tx;
  if (QueryValue(QStringLiteral("select 1 from tzb_zone where z_name = ? limit 1"), {zoneName}).isNull())
    ExecSql(QStringLiteral("insert into tzb_zone (z_sn, z_name, z_jm, z_default) values (?, ?, ?, 0)"),
            {NextSerial(QStringLiteral("tzb_zone"), QStringLiteral("z_sn")), zoneName, GetPinyinCode(zoneName)});
  // Reached also when the zone already exists; the commit then just ends a transaction that wrote
  // nothing.
  tx.commit();
}
