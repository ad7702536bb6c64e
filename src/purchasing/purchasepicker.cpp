/*
 * Builds the SQL text and the bound values of the picker's goods lists without running them.
 * PurchasePickerList and PurchaseReturnPickerList choose the joins, the supplier condition and the
 * stock expression, then hand over to Finish, which adds the select list, the common filters,
 * class, search and order. The placeholders are positional, so every value has to enter params in
 * the order in which its question mark stands in the finished text.
 */
#include "purchasing/purchasepicker.h"
#include "base/sqlname.h"

#include <QHash>

namespace {

// The goods of the supplier's approved receipts (or orders), into the warehouse when given.
QString SupplierGoods(bool fromOrders) {
  // The subquery is left open on purpose: a caller may still add a condition on d inside it, such
  // as the warehouse, and must then append the closing bracket. Both variants call the header d
  // and take the supplier as their first value.
  return fromOrders ? QStringLiteral("g.g_sn in (select l.g_sn from tzb_cgsp l join tzb_cgd d on d.gl_djh=l.gl_djh "
                                     "where d.j_status=1 and d.ghs_sn=?")
                    : QStringLiteral("g.g_sn in (select l.g_sn from tzb_jhsp l join tzb_jhd d on d.j_sn=l.j_sn "
                                     "where d.j_status=1 and d.ghs_sn=?");
}

TPickerListQuery Finish(TPickerListQuery q, const QString& from, const QString& stock, QVariantList params,
                        const TPickerListOptions& o);

}  // namespace

TPickerListQuery PurchaseReturnPickerList(const TPickerListOptions& o) {
  TPickerListQuery q;
  q.shape = PickerListShape::WarehouseStock;
  QVariantList params{o.warehouseSn};
  // The left join keeps goods that have no stock row in this warehouse, and the select shows them
  // as 0. The dummy condition 1=1 gives the later parts, which begin with "and", a where clause to
  // continue.
  QString from = QStringLiteral("tzb_goods g ") + (o.allowZeroStock ? QStringLiteral("left ") : QString()) +
                 QStringLiteral("join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=? where ") +
                 (o.allowZeroStock ? QStringLiteral("1=1") : QStringLiteral("k.kc_sl>0"));
  if (o.returnOnlySupplier) {
    from += QStringLiteral(" and ") + SupplierGoods(false);
    params << o.supplierSn;
    if (!o.allowZeroStock) {
      // Here the warehouse is bound a second time, inside the subquery, so the values run
      // warehouse, supplier, warehouse.
      from += QStringLiteral(" and d.ck_sn=?");
      params << o.warehouseSn;
    }
    from += QStringLiteral(")");
  }
  return Finish(q, from, QStringLiteral("coalesce(k.kc_sl,0)"), params, o);
}

TPickerListQuery PurchasePickerList(const TPickerListOptions& o) {
  TPickerListQuery q;
  QString from, stock;
  QVariantList params;
  if (o.supplierOnly) {
    // Goods on approved receipts (orders) of the supplier (in the document warehouse when
    // that box is ticked too, and then only goods that have a stock row there).
    QString receipts = SupplierGoods(o.fromOrders);
    params << o.supplierSn;
    if (o.warehouseOnly) {
      receipts += QStringLiteral(" and d.ck_sn=?");
      params << o.warehouseSn;
    }
    receipts += QStringLiteral(")");
    if (o.warehouseOnly) {
      q.shape = PickerListShape::WarehouseStock;
      from = QStringLiteral("tzb_goods g join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=?");
      // The join's placeholder stands before those of the subquery, so its value goes to the
      // front. With supplier S1 and warehouse W1 the list grows from S1, W1 to W1, S1, W1,
      // matching k.ck_sn, d.ghs_sn and d.ck_sn.
      params.prepend(o.warehouseSn);
      stock = QStringLiteral("k.kc_sl");
    } else {
      q.shape = PickerListShape::SupplierGoods;
      from = QStringLiteral("tzb_goods g");
      stock = QStringLiteral("g.g_kc");
    }
    from += QStringLiteral(" where ") + receipts;
  } else if (o.warehouseOnly) {
    q.shape = PickerListShape::WarehouseStock;
    // With bindOperator on, goods without a stock row in the warehouse stay in the list and their
    // kc_sl is null; otherwise the inner join drops them.
    from = QStringLiteral("tzb_goods g ") + (o.bindOperator ? QStringLiteral("left ") : QString()) +
           QStringLiteral("join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=? where 1=1");
    params << o.warehouseSn;
    stock = QStringLiteral("k.kc_sl");
  } else {
    // The shape keeps its default Goods here, and the stock is the total held on the goods row.
    from = QStringLiteral("tzb_goods g where 1=1");
    stock = QStringLiteral("g.g_kc");
  }
  return Finish(q, from, stock, params, o);
}

namespace {

// Expects from to contain a where clause already, because each condition added here begins with
// "and". The values in params must cover exactly the placeholders in from; those added here follow
// them.
TPickerListQuery Finish(TPickerListQuery q, const QString& from, const QString& stock, QVariantList params,
                        const TPickerListOptions& o) {
  QString sql = QStringLiteral("select g.id, g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_jj, ") + stock +
                QStringLiteral(" as kc_sl from ") + from +
                QStringLiteral(" and coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'");
  if (!o.classSn.isEmpty()) {
    // A class also takes in its subclasses by comparing the beginning of the code: "01" finds "01"
    // and "0102" but not "10". The class is bound twice, once for the length and once for the
    // comparison.
    sql += QStringLiteral(" and substr(coalesce(g.gc_sn,''),1,length(?))=?");
    params << o.classSn << o.classSn;
  }
  const QString key = o.search.trimmed().toUpper();
  if (!key.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_sn"),
                                                  QStringLiteral("g.g_sptm"), QStringLiteral("g.gg_name"),
                                                  QStringLiteral("g.color_name")});
    const QString pattern = LikeContains(key);
    // One pattern per column of the search condition above; the 6 has to change together with that
    // column list.
    for (int i = 0; i < 6; ++i) params << pattern;
  }
  // Sorting is by a known column only; the stock column follows the list's shape.
  static const QHash<QString, QString> sortable = {
      {QStringLiteral("g_sn"), QStringLiteral("g.g_sn")},         {QStringLiteral("g_name"), QStringLiteral("g.g_name")},
      {QStringLiteral("dw_name"), QStringLiteral("g.dw_name")},   {QStringLiteral("gg_name"), QStringLiteral("g.gg_name")},
      {QStringLiteral("color_name"), QStringLiteral("g.color_name")}, {QStringLiteral("g_jj"), QStringLiteral("g.g_jj")}};
  const QString field = o.sortField.toLower();
  QString order;
  // The alias k is joined only in the WarehouseStock shape, so sorting by stock must use the
  // goods' total in the other shapes.
  if (field == QLatin1String("kc_sl"))
    order = q.shape == PickerListShape::WarehouseStock ? QStringLiteral("k.kc_sl") : QStringLiteral("g.g_kc");
  else
    order = sortable.value(field);
  // An empty or unknown sort field ends up here as an empty order and gets the default one. Both
  // branches finish with the goods number, so rows with equal values keep a fixed order.
  if (order.isEmpty())
    sql += QStringLiteral(" order by coalesce(g.g_cgpl,0) desc, g.g_sn");
  else
    sql += QStringLiteral(" order by ") + order + (o.descending ? QStringLiteral(" desc") : QString()) +
           QStringLiteral(", g.g_sn");
  q.sql = sql;
  q.params = params;
  return q;
}

}  // namespace
