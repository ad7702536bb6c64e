/*
 * Builds query statements for outsourcing orders, receipts and material adjustments as SQL text
 * plus a list of bound values; nothing here runs them. WfcxStatement picks a builder by tab and
 * view, while the later public functions give the detail rows under a chosen order, adjustment,
 * material or total. Filter texts become conditions through WfcxWhere, which leaves blank ones
 * out. Placeholders are positional, so each builder must append values in the order in which their
 * question marks stand in the finished text. Material figures join two sources, order material
 * rows and rows of approved adjustments, each dated by its own document.
 */
#include "outsourcing/wfcxquery.h"
#include "base/formats.h"

#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"

namespace {

// Name lookups by serial, each the first row of its table.
QString WfcxGoods(const QString& alias, const QString& snColumn) {
  // The subquery picks the lowest id for the serial, so a serial stored twice can't double a row
  // and inflate a sum. With no match the left join keeps the row and leaves the names null.
  return QStringLiteral(" left join tzb_goods %1 on %1.id=(select min(x.id) from tzb_goods x where x.g_sn=%2)")
      .arg(alias, snColumn);
}
// The lookup table is aliased x inside the subquery, so snColumn must be qualified with an alias
// of the outer statement other than x.
QString WfcxName(const QString& table, const QString& alias, const QString& key, const QString& snColumn) {
  return QStringLiteral(" left join %1 %2 on %2.id=(select min(x.id) from %1 x where x.%3=%4)")
      .arg(table, alias, key, snColumn);
}
QString WfcxSupplierJoin(const QString& alias, const QString& col) {
  return WfcxName(QStringLiteral("tzb_ghsxx"), alias, QStringLiteral("ghs_sn"), col);
}
QString WfcxDeptJoin(const QString& alias, const QString& col) {
  return WfcxName(QStringLiteral("tzb_dept"), alias, QStringLiteral("de_sn"), col);
}
QString WfcxUserJoin(const QString& alias, const QString& col) {
  return WfcxName(QStringLiteral("tzb_user"), alias, QStringLiteral("u_sn"), col);
}
QString WfcxStoreJoin(const QString& alias, const QString& col) {
  return WfcxName(QStringLiteral("tzb_ckxx"), alias, QStringLiteral("ck_sn"), col);
}
// Needs the goods joined as g. It has no trailing comma, so the text before it must end in one,
// and it closes the select list unless the caller adds a comma.
const QString kWfcxGoodsCols = QStringLiteral(" g.g_name, g.gg_name, g.dw_name, g.color_name");
// Needs the material joined as m. The renamed columns keep the material's name apart from the
// product's, which some statements select beside it from alias p.
const QString kWfcxMatCols =
    QStringLiteral(" m.g_name as gname, m.gg_name as ggname, m.dw_name as dwname, m.color_name as colorname");

// Conditions with their bound values, in order.
struct WfcxWhere {
  // Pieces open with " and ", so the text in front must already have a where clause; " where 1=1"
  // serves where there is no fixed condition.
  QString sql;
  // One value for each question mark in sql, in the same order. Text and values must grow
  // together, or later values shift to the wrong placeholder.
  QVariantList params;
  void add(const QString& cond, const QVariantList& p = {}) {
    sql += QStringLiteral(" and ") + cond;
    params << p;
  }
  // Both ends are inclusive. The start is the bare date text and the end is what DayEndText gives
  // for the last day, so the columns are compared as text of that form.
  void range(const QString& column, const TWfcxFilter& f) {
    add(column + QStringLiteral(">=? and ") + column + QStringLiteral("<=?"),
        {f.from.toString(QStringLiteral("yyyy-MM-dd")), DayEndText(f.to)});
  }
  // Matches the typed text against several columns, binding the same pattern once for each. Input
  // that is blank after trimming and sanitizing adds no condition, so it doesn't narrow the list.
  void contains(const QStringList& columns, const QString& typed) {
    const QString text = SanitizeText(typed.trimmed());
    if (text.isEmpty()) return;
    QVariantList p;
    for (int i = 0; i < columns.size(); ++i) p << LikeContains(text);
    add(LikeAnyCond(columns), p);
  }
  // An empty value means no limit, not a search for empty columns. Lists that must find rows with
  // an empty key use coalesce in a condition of their own instead.
  void equals(const QString& column, const QString& value) {
    if (!value.isEmpty()) add(column + QStringLiteral("=?"), {value});
  }
  // The value "-1" stands for no choice of department here, just like an empty one. WfcxReceipts
  // tests the same two values and must stay in step.
  void dept(const QString& column, const QString& value) {
    if (!value.isEmpty() && value != QLatin1String("-1")) add(column + QStringLiteral("=?"), {value});
  }
  // Limits rows to warehouses whose ck_asn satisfies the operator condition. With an empty
  // boundOperator nothing is added; otherwise a row whose warehouse serial finds no record drops
  // out. Exists is used instead of a join so that several matching warehouse records don't repeat
  // the row.
  void store(const QString& storeSnColumn, const TWfcxFilter& f) {
    if (f.boundOperator.isEmpty()) return;
    add(QStringLiteral("exists (select 1 from tzb_ckxx c where c.ck_sn=") + storeSnColumn + QStringLiteral(" and ") +
            WarehouseOperatorCond(QStringLiteral("c.ck_asn")) + QStringLiteral(")"),
        {f.boundOperator});
  }
};

// With spec false the search leaves out gg_name. The alias must be joined at the level of the
// statement where the condition is placed.
QStringList WfcxGoodsFields(const QString& a, bool spec = true) {
  QStringList l{a + ".g_name", a + ".g_jm", a + ".g_sn"};
  if (spec) l << a + ".gg_name";
  return l;
}

// The conditions go between head and tail, so head must end inside a where clause and tail starts
// with grouping or ordering. Only the values of w are passed on: a placeholder in head needs its
// value at the front of w.params, as WfcxAdjustmentMaterialRows arranges.
TQueryStatement WfcxMake(const QString& head, const WfcxWhere& w, const QString& tail) {
  return {head + w.sql + tail, w.params};
}

// Order lines counted by the statistics: approved, issued in the range.
const QString kWfcxOrderLineCols = QStringLiteral(
    "w.id, w.gl_djh, w.g_sn, w.ghs_sn, w.de_sn, w.wf_fdrq, w.wf_wcrq, w.wf_sl, w.wf_shsl, w.wf_thsl, w.wf_dj, w.wf_cb, "
    "w.wf_yfje, w.wf_sfje, w.wf_zcb, w.wf_checker, w.wf_chkrq, w.wf_zzdh, w.wf_bz, w.wf_note, w.a_name, "
    "case when w.wf_flag='1' then '已收货' else '未收货' end as wfsh, s.ghs_name, d.de_name, u.u_name,");

// View 0 lists approved order lines, view 1 totals the materials, and other values list single
// material rows. In the last two, a material row is tied to the first approved line with the same
// order number and product. Rows without such a line drop out, and a duplicate line can't count
// the material twice.
TQueryStatement WfcxOrders(int view, const TWfcxFilter& f) {
  WfcxWhere w;
  if (view == 0) {
    w.range(QStringLiteral("w.wf_fdrq"), f);
    // The goods text also searches the order line's own wf_bz, so a line can match without its
    // goods matching.
    w.contains(WfcxGoodsFields("g") << QStringLiteral("w.wf_bz"), f.goods);
    w.equals(QStringLiteral("w.ghs_sn"), f.supplier);
    w.contains({QStringLiteral("w.gl_djh")}, f.orderNo);
    w.dept(QStringLiteral("w.de_sn"), f.dept);
    return WfcxMake(QStringLiteral("select ") + kWfcxOrderLineCols + kWfcxGoodsCols + " from tzb_wfjgd w" +
                        WfcxGoods("g", "w.g_sn") + WfcxSupplierJoin("s", "w.ghs_sn") + WfcxDeptJoin("d", "w.de_sn") +
                        WfcxUserJoin("u", "w.u_sn") + " where w.wf_status=1",
                    w, QStringLiteral(" order by w.gl_djh desc, w.id"));
  }
  if (view == 1) {
    // Order material rows and adjustment rows together; every row counts (union all).
    WfcxWhere a, b, outer;
    // The two halves have separate conditions because they are dated by different documents: order
    // rows by wf_fdrq, adjustment rows by wt_rq.
    a.range(QStringLiteral("w.wf_fdrq"), f);
    a.equals(QStringLiteral("w.ghs_sn"), f.supplier);
    a.contains({QStringLiteral("w.gl_djh")}, f.orderNo);
    b.range(QStringLiteral("t.wt_rq"), f);
    b.equals(QStringLiteral("t.ghs_sn"), f.supplier);
    // The goods are joined once, outside the union, so this condition can only stand there and
    // applies to both halves alike.
    outer.contains(WfcxGoodsFields("m", false), f.goods);
    TQueryStatement st;
    // Null amounts become 0 before summing. An order row of 10 and an adjustment row of -2 for one
    // material give zsl 8; two equal order rows of 5 give 10, where a plain union would merge them
    // into 5. The m columns need no aggregate, since a pl_gsn leads to at most one goods row and
    // the value is the same throughout the group.
    st.sql = QStringLiteral(
                 "select r.pl_gsn, sum(r.pl_zsl) as zsl, sum(r.pl_zcb) as zcb,") + kWfcxMatCols +
             QStringLiteral(", m.g_kc as gkc from (select l.pl_gsn, coalesce(l.pl_zsl,0) as pl_zsl, coalesce(l.pl_zcb,0) "
                            "as pl_zcb from tzb_wfjgdpl l join tzb_wfjgd w on w.id=(select min(x.id) from tzb_wfjgd x "
                            "where x.gl_djh=l.gl_djh and x.g_sn=l.g_sn and x.wf_status=1) where 1=1") +
             a.sql +
             QStringLiteral(" union all select l.pl_gsn, coalesce(l.pl_zsl,0), coalesce(l.pl_zcb,0) from tzb_wftzdpl l "
                            "join tzb_wftzd t on t.gl_djh=l.gl_djh and t.wt_status=1 where 1=1") +
             b.sql + QStringLiteral(") r") + WfcxGoods("m", "r.pl_gsn") + QStringLiteral(" where 1=1") + outer.sql +
             QStringLiteral(" group by r.pl_gsn order by r.pl_gsn");
    // The same order as the text: the order half, the adjustment half, then the goods condition
    // after the union.
    st.params << a.params << b.params << outer.params;
    return st;
  }
  w.range(QStringLiteral("w.wf_fdrq"), f);
  // Searches the material m, not the product p that the row also shows.
  w.contains(WfcxGoodsFields("m"), f.goods);
  w.equals(QStringLiteral("w.ghs_sn"), f.supplier);
  w.contains({QStringLiteral("w.gl_djh")}, f.orderNo);
  w.dept(QStringLiteral("w.de_sn"), f.dept);
  return WfcxMake(
      QStringLiteral("select l.id, l.gl_djh, l.g_sn, l.pl_gsn, l.pl_zsl, l.pl_zcb, w.wf_fdrq, w.wf_sl, w.wf_shsl, "
                     "w.wf_thsl, w.wf_checker, w.wf_chkrq, l.a_name, c.ck_name, s.ghs_name, d.de_name, u.u_name, "
                     "p.g_name as pname,") +
          kWfcxMatCols + " from tzb_wfjgdpl l join tzb_wfjgd w on w.id=(select min(x.id) from tzb_wfjgd x where "
          "x.gl_djh=l.gl_djh and x.g_sn=l.g_sn and x.wf_status=1)" + WfcxGoods("m", "l.pl_gsn") +
          WfcxGoods("p", "l.g_sn") + WfcxStoreJoin("c", "l.ck_sn") + WfcxSupplierJoin("s", "w.ghs_sn") +
          WfcxDeptJoin("d", "w.de_sn") + WfcxUserJoin("u", "w.u_sn") + " where 1=1",
      w, QStringLiteral(" order by l.id desc"));
}

// Ordered minus received minus returned, with nulls as 0: 10 ordered, 6 received and 1 returned
// leave 3. Receiving 11 of 10 gives -1, so callers must allow for negative results. The outer
// brackets let it be multiplied by a price as it stands. The order line must have the alias w.
QString WfcxPendingExpr() {
  return QStringLiteral("(coalesce(w.wf_sl,0)-coalesce(w.wf_shsl,0)-coalesce(w.wf_thsl,0))");
}

// View 0 lists approved receipts, view 1 groups pending order lines by processor, department and
// product, and other values list those lines singly. Receipts are dated by ws_shrq, the pending
// views by the order's wf_fdrq.
TQueryStatement WfcxReceipts(int view, const TWfcxFilter& f) {
  if (view == 0) {
    WfcxWhere a, b;
    a.range(QStringLiteral("r.ws_shrq"), f);
    a.contains(WfcxGoodsFields("g") << QStringLiteral("w.wf_bz"), f.goods);
    a.store(QStringLiteral("r.ck_sn"), f);
    // In this half processor and department come from the order line, not from the receipt.
    a.equals(QStringLiteral("w.ghs_sn"), f.supplier);
    a.contains({QStringLiteral("r.gl_djh2")}, f.orderNo);
    a.dept(QStringLiteral("w.de_sn"), f.dept);
    // Both halves of the union use this one column list, so their columns can't drift apart; only
    // the department expression, %1, differs.
    const QString cols = QStringLiteral(
        "select r.id, r.gl_djh, r.ws_shrq, r.g_sn, g.g_name, r.ws_sl, r.ws_dj, r.ws_yfje, r.ws_sfje, s.ghs_name, "
        "r.gl_djh2, c.ck_name, %1 as de_name, r.ws_checker, r.ws_chkrq, r.a_name, u.u_name, r.ws_bz, r.ws_note from "
        "tzb_wfshd r");
    TQueryStatement st;
    // The order line must match on order number, product and id2. Number and product alone could
    // match several lines of an order and repeat the receipt. As an inner join it also leaves out
    // receipts that name no order, which the second half adds.
    st.sql = cols.arg(QStringLiteral("d.de_name")) +
             QStringLiteral(" join tzb_wfjgd w on w.gl_djh=r.gl_djh2 and w.g_sn=r.g_sn and w.id2=r.id2") +
             WfcxGoods("g", "r.g_sn") + WfcxSupplierJoin("s", "w.ghs_sn") + WfcxStoreJoin("c", "r.ck_sn") +
             WfcxUserJoin("u", "r.u_sn") + WfcxDeptJoin("d", "w.de_sn") + " where r.ws_status=1" + a.sql;
    st.params = a.params;
    // Must agree with WfcxWhere::dept on which values mean no department, or bulk receipts would
    // show up in a list limited to one department.
    const bool allDepts = f.dept.isEmpty() || f.dept == QLatin1String("-1");
    if (f.orderNo.trimmed().isEmpty() && allDepts) {
      // Bulk receipts name no order: they belong to no department and to no order number.
      b.range(QStringLiteral("r.ws_shrq"), f);
      // With no order line to look at, the note searched is the receipt's own ws_bz, and the
      // processor below is the receipt's too.
      b.contains(WfcxGoodsFields("g") << QStringLiteral("r.ws_bz"), f.goods);
      b.store(QStringLiteral("r.ck_sn"), f);
      b.equals(QStringLiteral("r.ghs_sn"), f.supplier);
      // Takes approved receipts whose gl_djh2 is null or empty and shows a fixed text in the
      // department column.
      st.sql += QStringLiteral(" union all ") + cols.arg(QStringLiteral("'集中收货'")) + WfcxGoods("g", "r.g_sn") +
                WfcxSupplierJoin("s", "r.ghs_sn") + WfcxStoreJoin("c", "r.ck_sn") + WfcxUserJoin("u", "r.u_sn") +
                QStringLiteral(" where r.ws_status=1 and coalesce(r.gl_djh2,'')=''") + b.sql;
      // Added only together with the second half; without it these values would have no
      // placeholders.
      st.params << b.params;
    }
    // Sorts by position, here gl_djh, because the order applies to the whole union and not to the
    // tables of one half.
    st.sql += QStringLiteral(" order by 2 desc");
    return st;
  }
  WfcxWhere w;
  w.range(QStringLiteral("w.wf_fdrq"), f);
  // Compares ordered with received and ignores returns: 10 ordered, 7 received and 3 returned
  // stays listed with 0 pending. Receiving more than ordered also counts as different.
  if (!f.showAll) w.add(QStringLiteral("coalesce(w.wf_sl,0)<>coalesce(w.wf_shsl,0)"));
  w.equals(QStringLiteral("w.ghs_sn"), f.supplier);
  w.contains({QStringLiteral("w.gl_djh")}, f.orderNo);
  w.dept(QStringLiteral("w.de_sn"), f.dept);
  if (view == 1) {
    w.contains(WfcxGoodsFields("g"), f.goods);
    // The digits for the averages come from the totals setting when it is switched on, otherwise
    // from the money setting. Text that is no number gives 0, which rounds to whole units.
    const int n = IsTrueText(Session().TotalsDecimalsOn) ? Session().TotalsDecimals.toInt() : Session().MoneyDecimals;
    // The same expression is both the quantity summed and the weight of the prices. Lines with 3
    // pending at 10 and 1 pending at 20 give dfje 50 and dssl 4, so wfdj is 12.5. Over-received
    // lines weigh negatively: 5 pending at 10 and -4 at 20 give -30 over 1, and abs turns that
    // into 30.
    const QString P = WfcxPendingExpr();
    // An average of a group with nothing pending would divide by 0: the group's largest price stands in.
    return WfcxMake(
        QStringLiteral("select q.*, case when q.dssl<>0 then abs(qw_round(q.dfje/q.dssl,%1)) else q.maxdj end "
                       "as wfdj, case when q.dssl<>0 then abs(qw_round(q.dfcb/q.dssl,%1)) else q.maxcb end as "
                       "wfcb from (select w.ghs_sn, w.de_sn, w.g_sn, sum(%2) as dssl, sum(coalesce(w.wf_shsl,0)) as shsl, "
                       "sum(coalesce(w.wf_sl,0)) as wfsl, sum(coalesce(w.wf_thsl,0)) as thsl, sum(%2*coalesce(w.wf_dj,0)) "
                       "as dfje, sum(%2*coalesce(w.wf_cb,0)) as dfcb, max(w.wf_dj) as maxdj, max(w.wf_cb) as maxcb, "
                       "max(g.g_name) as g_name, max(g.gg_name) as gg_name, max(g.dw_name) as dw_name, max(g.color_name) "
                       "as color_name, max(s.ghs_name) as ghs_name, max(d.de_name) as de_name from tzb_wfjgd w")
                .arg(n)
                .arg(P) +
            WfcxGoods("g", "w.g_sn") + WfcxSupplierJoin("s", "w.ghs_sn") + WfcxDeptJoin("d", "w.de_sn") +
            " where w.wf_status=1",
        w, QStringLiteral(" group by w.ghs_sn, w.de_sn, w.g_sn) q order by q.g_sn desc"));
  }
  // In this view the goods text also searches the order number and wf_bz.
  w.contains(QStringList{QStringLiteral("w.gl_djh")} << WfcxGoodsFields("g") << QStringLiteral("w.wf_bz"), f.goods);
  // The shared line columns end in a comma, so the pending amount follows directly and brings its
  // own comma for the goods columns.
  return WfcxMake(QStringLiteral("select ") + kWfcxOrderLineCols + WfcxPendingExpr() + " as dssl," + kWfcxGoodsCols +
                      " from tzb_wfjgd w" + WfcxGoods("g", "w.g_sn") + WfcxSupplierJoin("s", "w.ghs_sn") +
                      WfcxDeptJoin("d", "w.de_sn") + WfcxUserJoin("u", "w.u_sn") + " where w.wf_status=1",
                  w, QStringLiteral(" order by w.id desc"));
}

// View 0 lists approved adjustments, view 1 totals their rows by product and material, and other
// values list the rows one by one. Date, warehouse and processor are those of the adjustment t, so
// the three conditions fit every view.
TQueryStatement WfcxAdjustments(int view, const TWfcxFilter& f) {
  WfcxWhere w;
  w.range(QStringLiteral("t.wt_rq"), f);
  w.store(QStringLiteral("t.ck_sn"), f);
  w.equals(QStringLiteral("t.ghs_sn"), f.supplier);
  // Returns before the goods condition is added: this statement joins no goods, and a condition on
  // alias m would make it fail.
  if (view == 0)
    return WfcxMake(QStringLiteral("select t.id, t.gl_djh, t.wt_rq, c.ck_name, s.ghs_name, t.wt_checker, t.wt_chkrq, "
                                   "u.u_name, t.a_name, t.wt_note from tzb_wftzd t") +
                        WfcxStoreJoin("c", "t.ck_sn") + WfcxSupplierJoin("s", "t.ghs_sn") + WfcxUserJoin("u", "t.u_sn") +
                        " where t.wt_status=1",
                    w, QStringLiteral(" order by t.gl_djh desc"));
  w.contains(WfcxGoodsFields("m"), f.goods);
  // Groups by both serials, so one material used for two products gives two rows. The names are
  // wrapped in max only to have one value for the group.
  if (view == 1)
    return WfcxMake(QStringLiteral("select l.g_sn, l.pl_gsn, sum(coalesce(l.pl_zsl,0)) as zsl, sum(coalesce(l.pl_zcb,0)) "
                                   "as zcb, max(p.g_name) as pname, max(m.g_name) as gname, max(m.gg_name) as ggname, "
                                   "max(m.dw_name) as dwname, max(m.color_name) as colorname from tzb_wftzdpl l join "
                                   "tzb_wftzd t on t.gl_djh=l.gl_djh and t.wt_status=1") +
                        WfcxGoods("m", "l.pl_gsn") + WfcxGoods("p", "l.g_sn") + " where 1=1",
                    w, QStringLiteral(" group by l.g_sn, l.pl_gsn order by l.g_sn, l.pl_gsn"));
  return WfcxMake(QStringLiteral("select l.id, l.gl_djh, t.wt_rq, l.g_sn, p.g_name as pname, l.pl_gsn, l.pl_zsl, l.pl_zcb, "
                                 "l.gl_djh2, c.ck_name, s.ghs_name, u.u_name, t.a_name, t.wt_checker, t.wt_chkrq,") +
                      kWfcxMatCols + " from tzb_wftzdpl l join tzb_wftzd t on t.gl_djh=l.gl_djh and t.wt_status=1" +
                      WfcxGoods("m", "l.pl_gsn") + WfcxGoods("p", "l.g_sn") + WfcxStoreJoin("c", "t.ck_sn") +
                      WfcxSupplierJoin("s", "t.ghs_sn") + WfcxUserJoin("u", "t.u_sn") + " where 1=1",
                  w, QStringLiteral(" order by l.id desc"));
}

// The key of a statistics row: the order's department or processor.
QString WfcxStatKey(bool byProcessor) { return byProcessor ? QStringLiteral("ghs_sn") : QStringLiteral("de_sn"); }

// View 0 totals order lines by key and product, other values total materials by key and material.
// The key is a column name from WfcxStatKey placed in the text, since a placeholder can hold only
// a value.
TQueryStatement WfcxStats(bool byProcessor, int view, const TWfcxFilter& f) {
  const QString key = WfcxStatKey(byProcessor);
  if (view == 0) {
    WfcxWhere w;
    w.range(QStringLiteral("w.wf_fdrq"), f);
    w.equals(QStringLiteral("w.ghs_sn"), f.supplier);
    // The name table k is grouped to one row for each serial before joining, so duplicate names
    // can't multiply the sums. Processors are sorted by descending serial and departments
    // ascending, where %2 is filled with nothing.
    return WfcxMake(QStringLiteral("select w.%1 as skey, w.g_sn, sum(coalesce(w.wf_sl,0)) as zsl, sum(coalesce(w.wf_yfje,0)) "
                                   "as yfje, sum(coalesce(w.wf_sfje,0)) as sfje, sum(coalesce(w.wf_shsl,0)) as shsl, "
                                   "max(k.kname) as kname, max(g.g_name) as g_name, max(g.gg_name) as gg_name, "
                                   "max(g.dw_name) as dw_name from tzb_wfjgd w")
                            .arg(key) +
                        WfcxGoods("g", "w.g_sn") +
                        (byProcessor ? QStringLiteral(" left join (select ghs_sn as ksn, max(ghs_name) as kname from "
                                                      "tzb_ghsxx group by ghs_sn) k on k.ksn=w.ghs_sn")
                                     : QStringLiteral(" left join (select de_sn as ksn, max(de_name) as kname from "
                                                      "tzb_dept group by de_sn) k on k.ksn=w.de_sn")) +
                        " where w.wf_status=1",
                    w, QStringLiteral(" group by w.%1, w.g_sn order by w.%1 %2, w.g_sn")
                           .arg(key, byProcessor ? QStringLiteral("desc") : QString()));
  }
  WfcxWhere a, b;
  a.range(QStringLiteral("w.wf_fdrq"), f);
  a.equals(QStringLiteral("w.ghs_sn"), f.supplier);
  // An adjustment counts by its own date, whatever the date of the order it names.
  b.range(QStringLiteral("t.wt_rq"), f);
  b.equals(QStringLiteral("t.ghs_sn"), f.supplier);
  TQueryStatement st;
  // The adjustment half takes its key from the order named in gl_djh2, using that order's first
  // approved line whatever its product. Adjustment rows naming no approved order have no key and
  // are left out. Null amounts count as 0, and both halves must give skey, pl_gsn, quantity and
  // cost in this order.
  st.sql = QStringLiteral("select r.skey, r.pl_gsn, sum(r.pl_zsl) as zsl, sum(r.pl_zcb) as zcb, max(k.kname) as kname,") +
           kWfcxMatCols +
           QStringLiteral(" from (select w.%1 as skey, l.pl_gsn, coalesce(l.pl_zsl,0) as pl_zsl, coalesce(l.pl_zcb,0) as "
                          "pl_zcb from tzb_wfjgdpl l join tzb_wfjgd w on w.id=(select min(x.id) from tzb_wfjgd x where "
                          "x.gl_djh=l.gl_djh and x.g_sn=l.g_sn and x.wf_status=1) where 1=1")
               .arg(key) +
           a.sql +
           QStringLiteral(" union all select w.%1, l.pl_gsn, coalesce(l.pl_zsl,0), coalesce(l.pl_zcb,0) from tzb_wftzdpl l "
                          "join tzb_wftzd t on t.gl_djh=l.gl_djh and t.wt_status=1 join tzb_wfjgd w on w.id=(select "
                          "min(x.id) from tzb_wfjgd x where x.gl_djh=l.gl_djh2 and x.wf_status=1) where 1=1")
               .arg(key) +
           b.sql + QStringLiteral(") r") + WfcxGoods("m", "r.pl_gsn") +
           (byProcessor ? QStringLiteral(" left join (select ghs_sn as ksn, max(ghs_name) as kname from tzb_ghsxx group "
                                         "by ghs_sn) k on k.ksn=r.skey")
                        : QStringLiteral(" left join (select de_sn as ksn, max(de_name) as kname from tzb_dept group by "
                                         "de_sn) k on k.ksn=r.skey")) +
           QStringLiteral(" group by r.skey, r.pl_gsn order by r.skey, r.pl_gsn");
  // The key went in as a column name and takes no value, so only the values of the two halves
  // follow, orders first.
  st.params << a.params << b.params;
  return st;
}

}  // namespace

// An empty result means the operator isn't bound to warehouses; in a filter's boundOperator,
// WfcxWhere::store takes that as no limit.
QString WfcxBoundOperator() {
  return OperatorBoundToWarehouses() ? Session().CurOperatorSn : QString();
}

// Departments and processors share one builder that differs by the flag. View numbers aren't
// checked: one without a branch of its own gets the last statement of its tab.
TQueryStatement WfcxStatement(WfcxTab tab, int view, const TWfcxFilter& f) {
  switch (tab) {
    case WfcxTab::Orders: return WfcxOrders(view, f);
    case WfcxTab::Receipts: return WfcxReceipts(view, f);
    case WfcxTab::Adjustments: return WfcxAdjustments(view, f);
    case WfcxTab::Departments: return WfcxStats(false, view, f);
    case WfcxTab::Processors: return WfcxStats(true, view, f);
  }
  // Reached only with a value outside the listed tabs; the caller then gets an empty statement.
  return {};
}

// Lists an order's materials for one product, followed by those of approved adjustments that name
// the order in gl_djh2. Ids come from two tables and may overlap, so sortkey goes first to keep
// the two groups apart. Number and product are bound twice, once for each half.
TQueryStatement WfcxOrderMaterials(const QString& orderNo, const QString& product) {
  return {QStringLiteral("select * from (select 1 as sortkey, l.id, l.pl_gsn, l.pl_sl, l.pl_cb, l.pl_zsl, l.pl_zcb, "
                         "'原始配料' as pllx,") +
              kWfcxMatCols + " from tzb_wfjgdpl l" + WfcxGoods("m", "l.pl_gsn") +
              " where l.gl_djh=? and l.g_sn=? union all select 2, l.id, l.pl_gsn, l.pl_sl, l.pl_cb, l.pl_zsl, l.pl_zcb, "
              "'调整配料'," +
              kWfcxMatCols + " from tzb_wftzdpl l join tzb_wftzd t on t.gl_djh=l.gl_djh and t.wt_status=1" +
              WfcxGoods("m", "l.pl_gsn") + " where l.gl_djh2=? and l.g_sn=?) order by sortkey, id",
          {orderNo, product, orderNo, product}};
}

// Lists the single rows of one material from orders and approved adjustments, using the same order
// line match as the material totals. An order row is dated by its order and an adjustment row by
// its adjustment, both shown as fdrq.
TQueryStatement WfcxMaterialRows(const QString& material, const TWfcxFilter& f) {
  WfcxWhere a, b;
  a.range(QStringLiteral("w.wf_fdrq"), f);
  b.range(QStringLiteral("t.wt_rq"), f);
  TQueryStatement st;
  st.sql = QStringLiteral("select * from (select 1 as sortkey, l.id, l.gl_djh, w.wf_fdrq as fdrq, l.pl_gsn, l.pl_zsl, "
                          "l.pl_zcb, u.u_name, c.ck_name, w.wf_checker as checker, w.wf_chkrq as chkrq, l.a_name, "
                          "'原始配料' as pllx from tzb_wfjgdpl l join tzb_wfjgd w on w.id=(select min(x.id) from "
                          "tzb_wfjgd x where x.gl_djh=l.gl_djh and x.g_sn=l.g_sn and x.wf_status=1)") +
           WfcxStoreJoin("c", "l.ck_sn") + WfcxUserJoin("u", "w.u_sn") + " where l.pl_gsn=?" + a.sql +
           QStringLiteral(" union all select 2, l.id, l.gl_djh, t.wt_rq, l.pl_gsn, l.pl_zsl, l.pl_zcb, u.u_name, "
                          "c.ck_name, t.wt_checker, t.wt_chkrq, l.a_name, '调整配料' from tzb_wftzdpl l join tzb_wftzd t "
                          "on t.gl_djh=l.gl_djh and t.wt_status=1") +
           WfcxStoreJoin("c", "l.ck_sn") + WfcxUserJoin("u", "t.u_sn") + " where l.pl_gsn=?" + b.sql +
           QStringLiteral(") order by sortkey, id");
  // In each half the material's placeholder stands before the date range, so it must come first in
  // both pairs.
  st.params << material << a.params << material << b.params;
  return st;
}

// Gives the order lines behind one group of the pending view; product, department and processor
// are that view's grouping columns.
TQueryStatement WfcxPendingLines(const QString& product, const QString& dept, const QString& supplier,
                                 const TWfcxFilter& f) {
  WfcxWhere w;
  w.range(QStringLiteral("w.wf_fdrq"), f);
  // The coalesce lets an empty string find lines whose department or processor is null, which a
  // plain comparison would miss. The three values follow the order of the question marks.
  w.add(QStringLiteral("w.g_sn=? and coalesce(w.de_sn,'')=? and coalesce(w.ghs_sn,'')=?"), {product, dept, supplier});
  // The same test that WfcxReceipts applies when showAll is off.
  w.add(QStringLiteral("coalesce(w.wf_sl,0)<>coalesce(w.wf_shsl,0)"));
  w.contains(WfcxGoodsFields("g"), f.goods);
  return WfcxMake(QStringLiteral("select ") + kWfcxOrderLineCols + WfcxPendingExpr() + " as dssl," + kWfcxGoodsCols +
                      " from tzb_wfjgd w" + WfcxGoods("g", "w.g_sn") + WfcxSupplierJoin("s", "w.ghs_sn") +
                      WfcxDeptJoin("d", "w.de_sn") + WfcxUserJoin("u", "w.u_sn") + " where w.wf_status=1",
                  w, QStringLiteral(" order by w.id desc"));
}

// Selects by adjustment number alone, without joining tzb_wftzd, so the document's status plays no
// part.
TQueryStatement WfcxAdjustmentLines(const QString& adjustmentNo) {
  return {QStringLiteral("select l.id, l.g_sn, p.g_name as pname, l.pl_gsn, l.pl_zsl, l.pl_zcb, l.gl_djh2,") + kWfcxMatCols +
              " from tzb_wftzdpl l" + WfcxGoods("m", "l.pl_gsn") + WfcxGoods("p", "l.g_sn") +
              " where l.gl_djh=? order by l.id",
          {adjustmentNo}};
}

// Lists one material's rows in approved adjustments within the date range, sorted by id.
TQueryStatement WfcxAdjustmentMaterialRows(const QString& material, const TWfcxFilter& f) {
  WfcxWhere w;
  w.range(QStringLiteral("t.wt_rq"), f);
  return WfcxMake(QStringLiteral("select l.id, l.gl_djh, t.wt_rq, l.pl_zsl, l.pl_zcb, c.ck_name, l.a_name, l.gl_djh2, "
                                 "t.wt_checker, t.wt_chkrq from tzb_wftzdpl l join tzb_wftzd t on t.gl_djh=l.gl_djh and "
                                 "t.wt_status=1") +
                      WfcxStoreJoin("c", "l.ck_sn") + " where l.pl_gsn=?",
                  [&] {
                    // The head already holds the material's placeholder, ahead of the date
                    // conditions. A second WfcxWhere therefore puts that value first and takes
                    // over the finished text; calling add for it would put it last.
                    WfcxWhere x;
                    x.params << material << w.params;
                    x.sql = w.sql;
                    return x;
                  }(),
                  QStringLiteral(" order by l.id"));
}

// Gives the order lines behind one row of the order statistics, with the same date column and
// approval condition as WfcxStats.
TQueryStatement WfcxStatLines(bool byProcessor, const QString& key, const QString& product, const TWfcxFilter& f) {
  WfcxWhere w;
  w.range(QStringLiteral("w.wf_fdrq"), f);
  // The column name is placed in the text while its value is bound. An empty key finds lines with
  // a null key through coalesce.
  w.add(QStringLiteral("coalesce(w.%1,'')=? and w.g_sn=?").arg(WfcxStatKey(byProcessor)), {key, product});
  // Lists under a total keep to the total's processor too, so the list adds up to the total.
  w.equals(QStringLiteral("w.ghs_sn"), f.supplier);
  return WfcxMake(QStringLiteral("select ") + kWfcxOrderLineCols + kWfcxGoodsCols + " from tzb_wfjgd w" +
                      WfcxGoods("g", "w.g_sn") + WfcxSupplierJoin("s", "w.ghs_sn") + WfcxDeptJoin("d", "w.de_sn") +
                      WfcxUserJoin("u", "w.u_sn") + " where w.wf_status=1",
                  w, QStringLiteral(" order by w.id desc"));
}

// Gives the rows behind one material total of WfcxStats. Joins, dates and processor conditions
// repeat those of that statement and must change together with it, or the rows would no longer add
// up to the total.
TQueryStatement WfcxStatMaterialRows(bool byProcessor, const QString& key, const QString& material,
                                     const TWfcxFilter& f) {
  const QString k = WfcxStatKey(byProcessor);
  WfcxWhere a, b;
  a.range(QStringLiteral("w.wf_fdrq"), f);
  a.equals(QStringLiteral("w.ghs_sn"), f.supplier);
  b.range(QStringLiteral("t.wt_rq"), f);
  b.equals(QStringLiteral("t.ghs_sn"), f.supplier);
  TQueryStatement st;
  // In the adjustment half the department comes from the order named in gl_djh2, since the key may
  // be compared with it, while processor name, date and user come from the adjustment itself.
  st.sql = QStringLiteral("select * from (select 1 as sortkey, l.id, l.gl_djh, w.wf_fdrq as fdrq, l.g_sn, p.g_name, "
                          "p.gg_name, p.dw_name, l.pl_zsl, l.pl_zcb, l.a_name, s.ghs_name, d.de_name, c.ck_name, u.u_name, "
                          "'原始配料' as pllx from tzb_wfjgdpl l join tzb_wfjgd w on w.id=(select min(x.id) from "
                          "tzb_wfjgd x where x.gl_djh=l.gl_djh and x.g_sn=l.g_sn and x.wf_status=1)") +
           WfcxGoods("p", "l.g_sn") + WfcxSupplierJoin("s", "w.ghs_sn") + WfcxDeptJoin("d", "w.de_sn") +
           WfcxStoreJoin("c", "l.ck_sn") + WfcxUserJoin("u", "w.u_sn") +
           QStringLiteral(" where l.pl_gsn=? and coalesce(w.%1,'')=?").arg(k) + a.sql +
           QStringLiteral(" union all select 2, l.id, l.gl_djh, t.wt_rq, l.g_sn, p.g_name, p.gg_name, p.dw_name, l.pl_zsl, "
                          "l.pl_zcb, l.a_name, s.ghs_name, d.de_name, c.ck_name, u.u_name, '调整配料' from tzb_wftzdpl l "
                          "join tzb_wftzd t on t.gl_djh=l.gl_djh and t.wt_status=1 join tzb_wfjgd w on w.id=(select "
                          "min(x.id) from tzb_wfjgd x where x.gl_djh=l.gl_djh2 and x.wf_status=1)") +
           WfcxGoods("p", "l.g_sn") + WfcxSupplierJoin("s", "t.ghs_sn") + WfcxDeptJoin("d", "w.de_sn") +
           WfcxStoreJoin("c", "l.ck_sn") + WfcxUserJoin("u", "t.u_sn") +
           QStringLiteral(" where l.pl_gsn=? and coalesce(w.%1,'')=?").arg(k) + b.sql +
           QStringLiteral(") order by sortkey, id");
  // Each half reads material, key, then its date range and optional processor. The processor value
  // is present in both or in neither, as both test the same f.supplier.
  st.params << material << key << a.params << material << key << b.params;
  return st;
}
