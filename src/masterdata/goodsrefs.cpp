#include "masterdata/goodsrefs.h"

#include "base/datamodule.h"
#include "ledger/dockinds.h"

#include <QList>

namespace {

// What a row that names the goods means for a delete and for a code change.
enum class Role {
  Business,  // a document, plan or movement: holds back both
  Order,     // an order line or member entitlement: holds back a delete, follows a code change
  Own,       // exists only for the goods: deleted with it, follows a code change
  Stock,     // a stock or opening row: deleted with the goods, holds back a code change
};

struct Source {
  QString table;
  QString column;     // the column holding the goods code
  QString numberCol;  // document number; "" when the row has none
  QString where;      // further condition (fixed text)
  Role role;
};

QList<Source> BuildSources() {
  QList<Source> s;
  const QString gsn = QStringLiteral("g_sn");
  const QString plGsn = QStringLiteral("pl_gsn");
  const QString djh = QStringLiteral("gl_djh");
  // The three the goods list has always named first, in its order.
  s << Source{QStringLiteral("tzb_jhsp"), gsn, QStringLiteral("j_sn"), {}, Role::Business}
    << Source{QStringLiteral("tzb_lsxssp"), gsn, djh, {}, Role::Business}
    << Source{QStringLiteral("tzb_goodslist"), gsn, djh, QStringLiteral("gl_flag <> 'qc'"), Role::Business};
  // Every document kind: its lines, its material lines and a header that names goods.
  QStringList seen{QStringLiteral("tzb_jhsp"), QStringLiteral("tzb_lsxssp")};
  auto add = [&](const QString& table, const QString& numberCol, Role role) {
    if (table.isEmpty() || seen.contains(table)) return;
    seen << table;
    if (ColumnExists(table, gsn)) s << Source{table, gsn, numberCol, {}, role};
    if (ColumnExists(table, plGsn)) s << Source{table, plGsn, numberCol, {}, role};
  };
  for (const DocKind& k : DocKinds()) {
    const QString prefix = QString::fromLatin1(k.prefix);
    // Orders are plans of a sale or purchase: they follow a new code.
    const Role role = (prefix == QLatin1String("XD") || prefix == QLatin1String("CD")) ? Role::Order : Role::Business;
    add(QString::fromLatin1(k.lineTable), QString::fromLatin1(k.lineNumberCol), role);
    add(QString::fromLatin1(k.materialTable), QString::fromLatin1(k.lineNumberCol), role);
    add(QString::fromLatin1(k.headerTable), QString::fromLatin1(k.headerNumberCol), role);
  }
  // Unapproved copies, till lines, scheduling, first-in-first-out layers and older layouts.
  for (const char* t : {"tzb_scjgdwshlb", "tzb_scjgdwshpl", "tzb_scrkspwsh", "tzb_posxssp", "tzb_posthsp",
                        "tzb_hyxssp", "tzb_dhzp", "tzb_rjsp", "tzb_wxsp", "tzb_jhgl", "tzb_shsp", "tzb_planpd",
                        "tzb_wfshlist", "tzb_rklist", "tzb_cklist", "tzb_hycsjl"})
    add(QString::fromLatin1(t), djh, Role::Business);
  for (const char* t : {"tzb_fcwxd", "tzb_tkc", "tzb_hyzp"}) add(QString::fromLatin1(t), {}, Role::Business);
  add(QStringLiteral("tzb_hycs"), {}, Role::Order);
  // Rows that exist only for the goods.
  for (const char* t : {"tzb_goodsdw", "tzb_goodstm", "tzb_khbj", "tzb_ghsbj", "tzb_tx", "tzb_goodsprice",
                        "tzb_goodsremind", "tzb_dxdz", "tzb_tm", "tzb_plxx", "tzb_cfkbmb"})
    add(QString::fromLatin1(t), {}, Role::Own);
  // The opening rows and the stock rows.
  s << Source{QStringLiteral("tzb_goodslist"), gsn, djh, QStringLiteral("gl_flag = 'qc'"), Role::Stock}
    << Source{QStringLiteral("tzb_kcsp"), gsn, {}, {}, Role::Stock};
  return s;
}

// Built once: the schema does not change while the program runs.
const QList<Source>& Sources() {
  static const QList<Source> s = BuildSources();
  return s;
}

bool HoldsBack(Role r, GoodsUsePurpose p) {
  switch (r) {
    case Role::Business: return true;
    case Role::Order: return p == GoodsUsePurpose::Delete;
    case Role::Stock: return p == GoodsUsePurpose::CodeChange;
    case Role::Own: return false;
  }
  return false;
}

}  // namespace

GoodsUse FindGoodsUse(const QString& sn, GoodsUsePurpose purpose) {
  GoodsUse u;
  for (const Source& src : Sources()) {
    if (!HoldsBack(src.role, purpose)) continue;
    // Table and column names come from the fixed list above, never from input.
    const QString number = src.numberCol.isEmpty() ? QStringLiteral("''")
                                                   : QStringLiteral("coalesce(%1, '')").arg(src.numberCol);
    QString sql = QStringLiteral("select %1 from %2 where %3 = ?").arg(number, src.table, src.column);
    if (!src.where.isEmpty()) sql += QStringLiteral(" and ") + src.where;
    sql += QStringLiteral(" order by id limit 1");
    const QVariant v = QueryValue(sql, {sn});
    if (v.isNull()) continue;
    u.found = true;
    u.docNo = v.toString();
    return u;
  }
  return u;
}

QString GoodsCodeChangeRefusal(const QString& sn) {
  const GoodsUse u = FindGoodsUse(sn, GoodsUsePurpose::CodeChange);
  if (!u.found) return {};
  if (u.docNo.isEmpty()) return QStringLiteral("该商品已发生过业务，不能修改商品编号！");
  return QStringLiteral("该商品已发生过业务，单据号：%1 不能修改商品编号！").arg(u.docNo);
}

void MoveGoodsCodeRows(const QString& from, const QString& to) {
  for (const Source& src : Sources()) {
    if (src.role != Role::Own && src.role != Role::Order) continue;
    ExecSql(QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(src.table, src.column), {to, from});
  }
}

void DeleteGoodsOwnRows(const QString& sn) {
  for (const Source& src : Sources()) {
    if (src.role != Role::Own) continue;
    ExecSql(QStringLiteral("delete from %1 where %2 = ?").arg(src.table, src.column), {sn});
  }
}
