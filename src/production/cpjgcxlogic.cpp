/*
 * Builds the SQL text and positional parameters behind the lists of the production query window.
 * Each query function starts a Stmt with its select and joins, adds the filters that are set, and
 * closes it with done(), which yields a TQueryStatement for the caller to run; only CpjgScrapFacts
 * runs its query itself. Text and parameters have to grow in the same order, because placeholders
 * are matched by position. The ...Rows functions take the grouping keys of a summary row and list
 * the lines behind it. Template names and the detail panel height are plain lookups beside the
 * queries.
 */
#include "production/cpjgcxlogic.h"

#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"

namespace cpjgcxq {

// A statement under construction. It has no constructor, so ledgerRows' result can be reopened
// with Stmt{sql, params}; adding a constructor would break that form. Any text containing "?" must
// be followed by its values before further text with placeholders is added.
struct Stmt {
  QString sql;
  QVariantList params;
  // Starts with " and ", so a where clause must already be open; queries with nothing fixed to
  // test open it with "where 1=1". A group by must come after the last cond of its level.
  void cond(const QString& c) { sql += QStringLiteral(" and ") + c; }
  void cond(const QString& c, const QVariant& v) {
    cond(c);
    params << v;
  }
  // The text contained in any of the columns; always added (an empty text matches rows with a value).
  void contains(const QStringList& cols, const QString& text) {
    // The text is cleaned and turned into one pattern, which is then bound once per column, since
    // every column has a placeholder of its own: the four goods columns take four copies of the
    // same value.
    const QString like = LikeContains(SanitizeText(text.trimmed()));
    cond(LikeAnyCond(cols));
    for (int i = 0; i < cols.size(); ++i) params << like;
  }
  // As contains, but an empty text adds nothing.
  void containsIfSet(const QStringList& cols, const QString& text) {
    // Emptiness is tested on the cleaned text, the same form contains() searches for, so a key of
    // blanks alone adds no condition.
    if (!SanitizeText(text.trimmed()).isEmpty()) contains(cols, text);
  }
  // Both ends are inclusive. The column name is repeated in the text and two placeholders are
  // used, so QueryRangeParams has to deliver exactly the lower and then the upper bound.
  void range(const QString& col, const TCpjgcxFilter& f) {
    cond(col + QStringLiteral(">=? and ") + col + QStringLiteral("<=?"));
    params << QueryRangeParams(f.from, f.to);
  }
  // Limits the rows to the warehouses of the current operator, and adds nothing for an operator
  // who is not bound to any. The column passed is c.ck_asn, so the query must have joined tzb_ckxx
  // as c at the level where this is called.
  void bind(const QString& asnColumn) {
    if (OperatorBoundToWarehouses()) cond(WarehouseOperatorCond(asnColumn), Session().CurOperatorSn);
  }
  // Both an empty number and "-1" mean all departments, so neither may reach the SQL as a value to
  // compare with.
  void dept(const QString& col, const QString& sn) {
    if (!sn.isEmpty() && sn != QLatin1String("-1")) cond(col + QStringLiteral("=?"), sn);
  }
  // Only an empty value means no filter here; unlike dept(), "-1" would be compared literally.
  void equalIfSet(const QString& col, const QString& v) {
    if (!v.isEmpty()) cond(col + QStringLiteral("=?"), v);
  }
  // A class is matched by the start of its code rather than by equality, so choosing 01 also takes
  // goods classed 0102.
  void classPrefix(const QString& col, const QString& cls) {
    if (!cls.isEmpty()) cond(LikeCond(col), LikeStartsWith(cls));
  }
  // Splices in a part that already carries its own values. Appending text and parameters together
  // keeps the positions right, provided the part is added at the point where its text belongs.
  void append(const Stmt& other) {
    sql += other.sql;
    params << other.params;
  }
  // Raw SQL without values; a placeholder written through here needs its value pushed to params by
  // the caller.
  void text(const QString& s) { sql += s; }
  // The tail takes what must stand last, such as group by and order by. It may hold no
  // placeholder, because no value is added for it.
  TQueryStatement done(const QString& tail) const { return {sql + tail, params}; }
};

// The columns a goods key is searched in, for the goods table under the alias given. Queries that
// join goods twice call it once for the material (m) and once for the product (pg).
QStringList goodsKeyCols(const QString& g) {
  return {g + QStringLiteral(".g_sn"), g + QStringLiteral(".g_name"), g + QStringLiteral(".g_jm"),
          g + QStringLiteral(".gg_name")};
}

// The approved orders of the range (and department) as conditions on header h.
void approvedOrders(Stmt& s, const TCpjgcxFilter& f, bool withDept) {
  // Opens the where clause, so it has to follow the last join and precede every cond of that
  // level. It expects tzb_scjgd under the alias h.
  s.text(QStringLiteral(" where h.jg_status=1"));
  s.range(QStringLiteral("h.jg_scrq"), f);
  // Callers pass false when their list has no department filter, or when the department comes from
  // a chosen row instead of the filter.
  if (withDept) s.dept(QStringLiteral("h.de_sn"), f.deptSn);
}

// As with dept(), an empty number or "-1" stands for every handler. It reads the handler on the
// header h, so that join must be present.
void handler(Stmt& s, const QString& sn) {
  if (!sn.isEmpty() && sn != QLatin1String("-1")) s.cond(QStringLiteral("h.u_sn=?"), sn);
}

}  // namespace cpjgcxq

using cpjgcxq::Stmt;

// One row per product line of the approved orders, newest number first. The same query serves the
// document list and the scrap list, and scrapOnly decides which of two conditions is added.
TQueryStatement CpjgcxOrderLines(const TCpjgcxFilter& f, bool scrapOnly) {
  Stmt s;
  s.text(QStringLiteral(
      "select l.id, l.gl_djh, l.g_sn, l.jg_sl, coalesce(l.jg_bfsl,0) as jg_bfsl, l.jg_cb, l.jg_zcb, l.jg_zzdh, l.jg_rgf, "
      "l.jg_zrgf, l.pl_flag, h.jg_scrq, h.ck_sn, h.jg_note, h.jg_checker, h.jg_chkrq, c.ck_name, u.u_name, d.de_name, "
      "g.g_name, g.dw_name, g.gg_name, g.color_name, '生产增加' as dnote from tzb_scjgdlb l join tzb_scjgd h on "
      "h.gl_djh=l.gl_djh left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn left join "
      "tzb_dept d on d.de_sn=h.de_sn left join tzb_goods g on g.g_sn=l.g_sn"));
  cpjgcxq::approvedOrders(s, f, false);
  s.bind(QStringLiteral("c.ck_asn"));
  cpjgcxq::handler(s, f.handlerSn);
  // The two filters exclude each other: the scrap list shows each line with scrap in the range and
  // ignores the key. A null scrap quantity counts as 0 and so stays out.
  if (scrapOnly)
    s.cond(QStringLiteral("coalesce(l.jg_bfsl,0)>0"));
  else
    s.containsIfSet(cpjgcxq::goodsKeyCols(QStringLiteral("g")), f.key);
  return s.done(QStringLiteral(" order by l.gl_djh desc, l.g_sn"));
}

// The materials of one product in one order, picked by number and product alone. The stock row is
// an inner join on goods and warehouse, so a material line is listed only if its warehouse has a
// stock row for it.
TQueryStatement CpjgcxOrderMaterials(const QString& number, const QString& product) {
  Stmt s;
  s.text(QStringLiteral(
      "select p.id, p.pl_gsn, g.g_name, c.ck_name, p.pl_dj, p.pl_sl, p.pl_zsl, p.pl_zcb, k.kc_sl, g.dw_name, g.gg_name, "
      "g.color_name from tzb_scjgdpl p join tzb_kcsp k on k.g_sn=p.pl_gsn and k.ck_sn=p.ck_sn left join tzb_goods g on "
      "g.g_sn=p.pl_gsn left join tzb_ckxx c on c.ck_sn=p.ck_sn where p.gl_djh=? and p.g_sn=?"));
  // These two values belong to the placeholders already in the text above and must be pushed
  // before bind() adds the operator's.
  s.params << number << product;
  s.bind(QStringLiteral("c.ck_asn"));
  return s.done(QStringLiteral(" order by p.id"));
}

TQueryStatement CpjgcxProductSummary(const TCpjgcxFilter& f) {
  // The stock column sums the warehouses the operator may see, and only the orders of those
  // warehouses count: a bound operator learns nothing of the others.
  Stmt s;
  // Groups by product and unit cost, so 10 pieces at 2.5 and 5 at 3 give two rows with totals of
  // 25.00 and 15.00. The stock figure kcsl is per product and repeats on both rows; adding that
  // column up would count the stock twice.
  s.text(QStringLiteral("select t.g_sn, g.g_name, k.kcsl, t.scsl, t.jg_cb, qw_round(t.scsl*t.jg_cb, 2) as sczcb, t.zrgf, "
                        "g.dw_name, g.gg_name, g.color_name, g.g_sccs from (select l.g_sn, l.jg_cb, sum(l.jg_sl) as "
                        "scsl, sum(coalesce(l.jg_zrgf,0)) as zrgf from tzb_scjgdlb l join tzb_scjgd h on "
                        "h.gl_djh=l.gl_djh left join tzb_ckxx c on c.ck_sn=h.ck_sn"));
  cpjgcxq::approvedOrders(s, f, false);
  s.bind(QStringLiteral("c.ck_asn"));
  cpjgcxq::handler(s, f.handlerSn);
  // Closes the order subquery and opens the stock subquery. The operator is bound once in each, so
  // the parameters run: dates, operator, handler, operator again, then the key. The stock part is
  // an inner join: a product without a stock row in the visible warehouses does not appear.
  s.text(QStringLiteral(" group by l.g_sn, l.jg_cb) t join (select k.g_sn, sum(k.kc_sl) as kcsl from tzb_kcsp k "
                        "left join tzb_ckxx c on c.ck_sn=k.ck_sn where 1=1"));
  s.bind(QStringLiteral("c.ck_asn"));
  s.text(QStringLiteral(" group by k.g_sn) k on k.g_sn=t.g_sn join tzb_goods g on g.g_sn=t.g_sn where 1=1"));
  s.containsIfSet(cpjgcxq::goodsKeyCols(QStringLiteral("g")), f.key);
  return s.done(QStringLiteral(" order by t.g_sn, t.jg_cb"));
}

// The lines behind one row of CpjgcxProductSummary, so it repeats that query's date, warehouse and
// handler conditions and adds the row's two grouping keys. A filter changed in one must be changed
// in the other, or the list no longer matches the row.
TQueryStatement CpjgcxProductSummaryRows(const TCpjgcxFilter& f, const QString& product, double unitCost) {
  Stmt s;
  s.text(QStringLiteral(
      "select l.id, h.jg_scrq, l.gl_djh, l.g_sn, d.de_name, l.jg_sl, l.jg_cb, l.jg_zcb, l.jg_rgf, l.jg_zrgf, c.ck_name, "
      "h.jg_checker, h.jg_chkrq, u.u_name, h.jg_note from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh left join "
      "tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn left join tzb_dept d on d.de_sn=h.de_sn"));
  cpjgcxq::approvedOrders(s, f, false);
  s.cond(QStringLiteral("l.g_sn=?"), product);
  // The cost comes in as a double and is compared with a tolerance, since exact equality could
  // miss lines through rounding. For 2.5, a stored 2.5000004 matches and 2.500002 does not.
  s.cond(QStringLiteral("abs(l.jg_cb-?)<0.000001"), unitCost);
  s.bind(QStringLiteral("c.ck_asn"));
  cpjgcxq::handler(s, f.handlerSn);
  return s.done(QStringLiteral(" order by l.g_sn, l.id"));
}

// One row per material, product, price and warehouse; CpjgcxMaterialSummaryRows takes these four
// keys to list the lines. plzsl adds up the total quantities and gives the amount (price times
// plzsl, rounded to 2 places), while plsl only adds up the per-unit quantities.
TQueryStatement CpjgcxMaterialSummary(const TCpjgcxFilter& f) {
  Stmt s;
  s.text(QStringLiteral(
      "select m.g_name, m.dw_name, m.gg_name, m.color_name, k.kc_sl, t.pl_gsn, t.pl_dj, t.plzsl, qw_round(t.pl_dj*t.plzsl, 2) "
      "as cbhj, pg.g_name as cp_name, t.g_sn, t.ck_sn, t.plsl, m.g_sccs, m.g_bz from (select p.pl_gsn, p.g_sn, p.pl_dj, "
      "p.ck_sn, sum(p.pl_sl) as plsl, sum(p.pl_zsl) as plzsl from tzb_scjgdpl p join tzb_scjgd h on h.gl_djh=p.gl_djh "
      "left join tzb_ckxx c on c.ck_sn=p.ck_sn"));
  cpjgcxq::approvedOrders(s, f, false);
  // The warehouse tested is the one the material was taken from (p.ck_sn), not the order's own
  // h.ck_sn, because c is joined on the material line.
  s.bind(QStringLiteral("c.ck_asn"));
  s.text(QStringLiteral(" group by p.pl_gsn, p.g_sn, p.pl_dj, p.ck_sn) t join tzb_kcsp k on k.g_sn=t.pl_gsn and "
                        "k.ck_sn=t.ck_sn join tzb_goods m on m.g_sn=t.pl_gsn left join tzb_goods pg on pg.g_sn=t.g_sn "
                        "where 1=1"));
  // key searches the material and key2 the product it went into. Both apply when both are set, and
  // either may be left empty.
  s.containsIfSet(cpjgcxq::goodsKeyCols(QStringLiteral("m")), f.key);
  s.containsIfSet(cpjgcxq::goodsKeyCols(QStringLiteral("pg")), f.key2);
  return s.done(QStringLiteral(" order by t.pl_gsn"));
}

// The ungrouped counterpart of CpjgcxMaterialSummary, with the same date, warehouse and key
// filters. The joins besides the header are left joins, so a missing class, user or department
// only leaves its column empty.
TQueryStatement CpjgcxMaterialDetails(const TCpjgcxFilter& f) {
  Stmt s;
  s.text(QStringLiteral(
      "select p.id, h.jg_scrq, p.gl_djh, p.g_sn, pg.g_name as cp_name, p.pl_gsn, m.g_name, d.de_name, '配料消耗' as dnote, "
      "p.pl_sl, p.pl_dj, p.pl_zsl, p.pl_zcb, gc.gc_name, c.ck_name, u.u_name, h.a_name, p.pl_note from tzb_scjgdpl p join "
      "tzb_scjgd h on h.gl_djh=p.gl_djh left join tzb_goods m on m.g_sn=p.pl_gsn left join tzb_goodsclass gc on "
      "gc.gc_sn=m.gc_sn left join tzb_goods pg on pg.g_sn=p.g_sn left join tzb_ckxx c on c.ck_sn=p.ck_sn left join "
      "tzb_user u on u.u_sn=h.u_sn left join tzb_dept d on d.de_sn=h.de_sn"));
  cpjgcxq::approvedOrders(s, f, false);
  s.bind(QStringLiteral("c.ck_asn"));
  s.containsIfSet(cpjgcxq::goodsKeyCols(QStringLiteral("m")), f.key);
  s.containsIfSet(cpjgcxq::goodsKeyCols(QStringLiteral("pg")), f.key2);
  return s.done(QStringLiteral(" order by p.g_sn, p.id"));
}

namespace cpjgcxq {

// Product lines (lb) and material lines (pl) of the approved orders of the range and
// department, grouped per department and goods; the two parts are joined with UNION ALL so
// that equal rows both count. A product line is produced and a material line consumed whatever
// its flag: the flag tells how the line was built (from a bill, or a goods processed without
// one; a material flagged as a raw material's bill line), while the order's approval brings
// every product line in and takes every material line out.
Stmt productPart(const TCpjgcxFilter& f, const QString& remark) {
  // Carries its own where clause and values (dates, then the department if set), so it can be
  // appended as a whole into an outer from (...). remark is placed in the text as SQL, so callers
  // pass a quoted literal, two quotes for a blank one.
  Stmt s;
  s.text(QStringLiteral("select h.de_sn, l.g_sn as gsn, sum(l.jg_sl) as qty, sum(l.jg_zcb) as cost, "
                        "sum(coalesce(l.jg_bfsl,0)) as bfsl, ") +
         remark + QStringLiteral(" as remark from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh"));
  approvedOrders(s, f, true);
  s.text(QStringLiteral(" group by h.de_sn, l.g_sn"));
  return s;
}

// The scrap of a material line is the scrap of its product line times the quantity per unit.
Stmt materialPart(const TCpjgcxFilter& f, const QString& remark) {
  Stmt s;
  // The inner select adds up the scrap of the product within the same order, which is then
  // multiplied by pl_sl: 3 scrapped pieces at 2 per unit give 6. With no product line found, or
  // nulls on either side, the result is 0. The columns must keep the order of productPart, as the
  // union pairs them by position.
  s.text(QStringLiteral("select h.de_sn, p.pl_gsn as gsn, sum(p.pl_zsl) as qty, sum(p.pl_zcb) as cost, "
                        "sum(coalesce((select sum(coalesce(l.jg_bfsl,0)) from tzb_scjgdlb l where l.gl_djh=p.gl_djh "
                        "and l.g_sn=p.g_sn),0)*coalesce(p.pl_sl,0)) as bfsl, ") +
         remark + QStringLiteral(" as remark from tzb_scjgdpl p join tzb_scjgd h on h.gl_djh=p.gl_djh"));
  approvedOrders(s, f, true);
  s.text(QStringLiteral(" group by h.de_sn, p.pl_gsn"));
  return s;
}

}  // namespace cpjgcxq

// Shows production and consumption side by side per department. A goods that is both made and used
// in a department gets two rows, told apart by the remark, because the parts are grouped
// separately before the union.
TQueryStatement CpjgcxProductionStats(const TCpjgcxFilter& f) {
  Stmt s;
  s.text(QStringLiteral("select d.de_name, x.de_sn, x.gsn as g_sn, g.g_name, g.g_lx, x.remark, g.gg_name, g.dw_name, "
                        "x.qty as fss, x.cost as fscb, x.bfsl, coalesce(t.ljsl,0) as ljsl from ("));
  // The product part goes first: a union takes its column names from the first select, and its
  // values must precede those of the material part.
  s.append(cpjgcxq::productPart(f, QStringLiteral("'生产增加'")));
  s.text(QStringLiteral(" union all "));
  s.append(cpjgcxq::materialPart(f, QStringLiteral("'配料消耗'")));
  // All time, all departments: what the goods ever went through processing orders.
  s.text(QStringLiteral(
      ") x left join (select gsn, sum(q) as ljsl from (select l.g_sn as gsn, sum(l.jg_sl) as q from tzb_scjgdlb l join "
      "tzb_scjgd h on h.gl_djh=l.gl_djh where h.jg_status=1 group by l.g_sn union all select p.pl_gsn, sum(p.pl_zsl) "
      "from tzb_scjgdpl p join tzb_scjgd h on h.gl_djh=p.gl_djh where h.jg_status=1 group by p.pl_gsn) group by gsn) t "
      "on t.gsn=x.gsn left join tzb_dept d on d.de_sn=x.de_sn left join tzb_goods g on g.g_sn=x.gsn"));
  return s.done(QStringLiteral(" order by d.de_name, g.g_lx, x.gsn"));
}

// The product half of CpjgcxProductionStats on its own, one row per department and product. The
// remark is blank because the outer select does not read it; CpjgcxProductStatRows lists the lines
// of a row.
TQueryStatement CpjgcxProductStats(const TCpjgcxFilter& f) {
  Stmt s;
  s.text(QStringLiteral("select d.de_name, x.de_sn, x.gsn as g_sn, g.g_name, g.gg_name, g.dw_name, g.color_name, "
                        "x.qty as sczl, x.bfsl, x.cost as sccb from ("));
  s.append(cpjgcxq::productPart(f, QStringLiteral("''")));
  s.text(QStringLiteral(") x left join tzb_dept d on d.de_sn=x.de_sn left join tzb_goods g on g.g_sn=x.gsn"));
  return s.done(QStringLiteral(" order by x.de_sn, x.gsn"));
}

// The material half on its own, with the quantity and cost of each material per department.
// CpjgcxMaterialStatRows opens a row from its de_sn and g_sn.
TQueryStatement CpjgcxMaterialStats(const TCpjgcxFilter& f) {
  Stmt s;
  s.text(QStringLiteral("select d.de_name, x.de_sn, x.gsn as g_sn, g.g_name, g.gg_name, g.dw_name, g.color_name, "
                        "x.qty as clsl, x.cost as clzcb from ("));
  s.append(cpjgcxq::materialPart(f, QStringLiteral("''")));
  s.text(QStringLiteral(") x left join tzb_dept d on d.de_sn=x.de_sn left join tzb_goods g on g.g_sn=x.gsn"));
  return s.done(QStringLiteral(" order by x.de_sn, x.gsn"));
}

namespace cpjgcxq {

// Advanced filters on a header (warehouse, operator, handler).
void advancedOnHeader(Stmt& s, const TCpjgcxFilter& f) {
  // Works for receipts and requisitions alike because both name these header columns the same and
  // are joined as h. The operator is matched by name, the handler by number.
  s.equalIfSet(QStringLiteral("h.ck_sn"), f.warehouseSn);
  s.equalIfSet(QStringLiteral("h.a_name"), f.operatorName);
  s.equalIfSet(QStringLiteral("h.u_sn"), f.advHandlerSn);
}

// Stock-ledger rows of the movement codes, for the detail views of tabs 4 and 5.
TQueryStatement ledgerRows(const TCpjgcxFilter& f, const QStringList& flags, const QString& kindText) {
  // Returns the statement without an order by, so that the caller can reopen it, add its own key
  // search with contains() and only then close it. kindText is an SQL expression over gl.gl_flag,
  // not a value.
  Stmt s;
  s.text(QStringLiteral("select gl.id, gl.gl_djh, gl.gl_kdrq, gl.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, ") +
         kindText +
         QStringLiteral(" as djlx, gl.gl_dj, gl.gl_sl, gl.gl_zje, gl.ghs_name, c.ck_name, gc.gc_name, gl.gl_checker, "
                        "gl.gl_chkrq, gl.u_name, gl.a_name, gl.gl_bz, gl.gl_note from tzb_goodslist gl left join "
                        "tzb_goods g on g.g_sn=gl.g_sn left join tzb_goodsclass gc on gc.gc_sn=g.gc_sn left join "
                        "tzb_ckxx c on c.ck_sn=gl.ck_sn where gl.gl_flag in ("));
  // One placeholder per movement code, giving in (?,?) for two codes. Their values must be pushed
  // here, ahead of the date range. The list may not be empty; both callers supply at least one
  // code.
  for (int i = 0; i < flags.size(); ++i) {
    s.text(i ? QStringLiteral(",?") : QStringLiteral("?"));
    s.params << flags[i];
  }
  s.text(QStringLiteral(")"));
  s.range(QStringLiteral("gl.gl_kdrq"), f);
  s.bind(QStringLiteral("c.ck_asn"));
  // The ledger row is filtered through ghs_sn here, where the header views use h.de_sn.
  s.dept(QStringLiteral("gl.ghs_sn"), f.deptSn);
  s.equalIfSet(QStringLiteral("gl.ck_sn"), f.warehouseSn);
  s.equalIfSet(QStringLiteral("gl.a_name"), f.operatorName);
  s.classPrefix(QStringLiteral("g.gc_sn"), f.classSn);
  // The filter holds the handler's number but the ledger row is compared by name, so the number is
  // looked up first. A number without a user yields null and matches no row.
  if (!f.advHandlerSn.isEmpty())
    s.cond(QStringLiteral("gl.u_name=(select u_name from tzb_user where u_sn=?)"), f.advHandlerSn);
  return s.done({});
}

}  // namespace cpjgcxq

// View 0 lists documents, view 1 totals per department and goods, and any other view gives the
// ledger rows. The filters are the same set, but the class applies only to views 1 and 2, where a
// goods is at hand.
TQueryStatement CpjgcxReceipts(const TCpjgcxFilter& f, int view) {
  Stmt s;
  if (view == 0) {
    // Quantities are multiplied by sc_flag, which is 1 for a receipt, so a return stored with -1
    // counts against it. The subselect totals the lines without multiplying the header rows.
    s.text(QStringLiteral(
        "select h.id, h.gl_djh, h.sc_rq, case when h.sc_flag=1 then '入库单' else '退库单' end as djlx, (select "
        "sum(s.sc_flag*s.sc_sl) from tzb_scrksp s where s.gl_djh=h.gl_djh) as scsl, h.sc_sfje, d.de_name, c.ck_name, "
        "h.sc_checker, h.sc_chkrq, u.u_name, h.a_name, h.sc_note from tzb_scrkd h left join tzb_dept d on "
        "d.de_sn=h.de_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn where "
        "h.sc_status=1"));
    s.range(QStringLiteral("h.sc_rq"), f);
    // 0 means both kinds; any other value is compared with sc_flag directly, so receiptKind has to
    // use the flag's own values.
    if (f.receiptKind != 0) s.cond(QStringLiteral("h.sc_flag=?"), f.receiptKind);
    s.contains({QStringLiteral("h.gl_djh"), QStringLiteral("h.sc_note")}, f.key);
    s.dept(QStringLiteral("h.de_sn"), f.deptSn);
    cpjgcxq::advancedOnHeader(s, f);
    s.bind(QStringLiteral("c.ck_asn"));
    return s.done(QStringLiteral(" order by h.gl_djh desc"));
  }
  if (view == 1) {
    s.text(QStringLiteral(
        "select d.de_name, h.de_sn, s.g_sn, g.g_name, gc.gc_name, g.dw_name, g.gg_name, g.color_name, "
        "sum(s.sc_flag*s.sc_sl) as scsl, sum(s.sc_flag*s.sc_zje) as zcb from tzb_scrksp s join tzb_scrkd h on "
        "h.gl_djh=s.gl_djh left join tzb_goods g on g.g_sn=s.g_sn left join tzb_goodsclass gc on gc.gc_sn=g.gc_sn left "
        "join tzb_dept d on d.de_sn=h.de_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn where h.sc_status=1"));
    s.range(QStringLiteral("h.sc_rq"), f);
    if (f.receiptKind != 0) s.cond(QStringLiteral("h.sc_flag=?"), f.receiptKind);
    s.bind(QStringLiteral("c.ck_asn"));
    cpjgcxq::advancedOnHeader(s, f);
    s.dept(QStringLiteral("h.de_sn"), f.deptSn);
    // Added even for an empty key, so a line whose goods is missing from tzb_goods drops out: all
    // four columns are null there and match no pattern.
    s.contains(cpjgcxq::goodsKeyCols(QStringLiteral("g")), f.key);
    s.classPrefix(QStringLiteral("g.gc_sn"), f.classSn);
    return s.done(QStringLiteral(" group by h.de_sn, s.g_sn order by h.de_sn, s.g_sn"));
  }
  QStringList flags;
  // Turns the kind into ledger codes: a positive kind gives sc, a negative one st, and 0 passes
  // both tests and gives both codes.
  if (f.receiptKind >= 0) flags << QStringLiteral("sc");
  if (f.receiptKind <= 0) flags << QStringLiteral("st");
  TCpjgcxFilter g = f;
  TQueryStatement st = cpjgcxq::ledgerRows(g, flags, QStringLiteral("case when gl.gl_flag='sc' then '入库单' else '退库单' end"));
  // Reopens the finished ledger statement. Its where clause is still the last thing in the text,
  // so the key condition can simply be added behind it.
  Stmt tail{st.sql, st.params};
  tail.contains({QStringLiteral("g.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"),
                 QStringLiteral("g.gg_name"), QStringLiteral("gl.gl_note")},
                f.key);
  return tail.done(QStringLiteral(" order by gl.id desc"));
}

// Same three views as CpjgcxReceipts. The kind is a two-letter prefix, empty for all: the header
// views compare it with the start of the document number, the ledger view with its lower-case form
// as movement code.
TQueryStatement CpjgcxRequisitions(const TCpjgcxFilter& f, int view) {
  Stmt s;
  const QString kindCond = QStringLiteral("substr(h.gl_djh,1,2)=?");
  if (view == 0) {
    s.text(QStringLiteral(
        "select h.id, h.gl_djh, h.ly_rq, case substr(h.gl_djh,1,2) when 'LY' then '领用单' when 'LT' then '退回单' else "
        "'报废单' end as djlx, (select sum(s.ly_flag*s.ly_sl) from tzb_bmlysp s where s.gl_djh=h.gl_djh) as sl, "
        "h.ly_zje, d.de_name, c.ck_name, h.ly_checker, h.ly_chkrq, u.u_name, h.a_name, h.ly_note from tzb_bmlyd h left "
        "join tzb_dept d on d.de_sn=h.de_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on "
        "u.u_sn=h.u_sn where h.ly_status=1"));
    s.range(QStringLiteral("h.ly_rq"), f);
    if (!f.requisitionKind.isEmpty()) s.cond(kindCond, f.requisitionKind);
    // Only the number is searched in this view; the goods views below search the goods columns
    // instead.
    s.contains({QStringLiteral("h.gl_djh")}, f.key);
    s.dept(QStringLiteral("h.de_sn"), f.deptSn);
    cpjgcxq::advancedOnHeader(s, f);
    s.bind(QStringLiteral("c.ck_asn"));
    return s.done(QStringLiteral(" order by h.gl_djh desc"));
  }
  if (view == 1) {
    // Base units: a line entered in boxes counts its pieces.
    s.text(QStringLiteral(
        "select d.de_name, h.de_sn, s.g_sn, g.g_name, gc.gc_name, g.dw_name, g.gg_name, g.color_name, "
        "sum(s.ly_flag*s.ly_zsl) as zsl, sum(s.ly_flag*s.ly_zje) as zcb from tzb_bmlysp s join tzb_bmlyd h on "
        "h.gl_djh=s.gl_djh left join tzb_goods g on g.g_sn=s.g_sn left join tzb_goodsclass gc on gc.gc_sn=g.gc_sn left "
        "join tzb_dept d on d.de_sn=h.de_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn where h.ly_status=1"));
    s.range(QStringLiteral("h.ly_rq"), f);
    if (!f.requisitionKind.isEmpty()) s.cond(kindCond, f.requisitionKind);
    s.bind(QStringLiteral("c.ck_asn"));
    cpjgcxq::advancedOnHeader(s, f);
    s.dept(QStringLiteral("h.de_sn"), f.deptSn);
    s.contains({QStringLiteral("g.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm")}, f.key);
    s.classPrefix(QStringLiteral("g.gc_sn"), f.classSn);
    return s.done(QStringLiteral(" group by h.de_sn, s.g_sn order by h.de_sn, s.g_sn"));
  }
  QStringList flags;
  // Without a kind all three codes are listed, otherwise the prefix is lowered, LT becoming lt. A
  // kind must therefore be upper case for the header views and have a ledger code of the same
  // letters.
  if (f.requisitionKind.isEmpty())
    flags = {QStringLiteral("ly"), QStringLiteral("lt"), QStringLiteral("lf")};
  else
    flags = {f.requisitionKind.toLower()};
  TQueryStatement st = cpjgcxq::ledgerRows(
      f, flags,
      QStringLiteral("case gl.gl_flag when 'ly' then '领用单' when 'lt' then '退回单' else '报废单' end"));
  Stmt tail{st.sql, st.params};
  tail.contains(cpjgcxq::goodsKeyCols(QStringLiteral("g")), f.key);
  return tail.done(QStringLiteral(" order by gl.id desc"));
}

// View 0 lists the single product lines, any other view totals quantity and wage per product and
// department. Both share the joins and conditions, so they cover the same lines; only the select
// list and the tail differ.
TQueryStatement CpjgcxWages(const TCpjgcxFilter& f, int view) {
  Stmt s;
  const bool detail = view == 0;
  s.text(detail ? QStringLiteral("select l.id, l.gl_djh, h.jg_scrq, l.g_sn, g.g_name, g.gg_name, l.jg_rgf, l.jg_sl, "
                                 "coalesce(l.jg_zrgf,0) as jg_zrgf, d.de_name, u.u_name, h.a_name")
                : QStringLiteral("select l.g_sn, g.g_name, g.gg_name, sum(l.jg_sl) as zsl, sum(coalesce(l.jg_zrgf,0)) "
                                 "as zfy, d.de_name, h.de_sn"));
  s.text(QStringLiteral(" from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh left join tzb_goods g on "
                        "g.g_sn=l.g_sn left join tzb_dept d on d.de_sn=h.de_sn left join tzb_user u on u.u_sn=h.u_sn"));
  cpjgcxq::approvedOrders(s, f, true);
  // Scope 0 keeps lines with a unit wage, 1 those without, and any other value keeps both. A null
  // wage counts as 0 and so falls under scope 1.
  if (f.wageScope == 0) s.cond(QStringLiteral("coalesce(l.jg_rgf,0)>0"));
  if (f.wageScope == 1) s.cond(QStringLiteral("coalesce(l.jg_rgf,0)=0"));
  s.contains({QStringLiteral("g.g_sn"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_name")}, f.key);
  return s.done(detail ? QStringLiteral(" order by h.de_sn, h.jg_scrq, l.id")
                       : QStringLiteral(" group by l.g_sn, h.de_sn order by h.de_sn, l.g_sn"));
}

// Up to 650 the height is fixed at 245; above that it is half of what remains after 260, by
// integer division: 651 gives 195, 750 gives 245 and 900 gives 320.
int CpjgcxDetailPanelHeight(int windowHeight) {
  return windowHeight <= 650 ? 245 : (windowHeight - 260) / 2;
}

// The lines of one receipt or return in id order, with quantities and amounts as stored; sc_flag
// is not applied here, unlike in the lists.
TQueryStatement CpjgcxReceiptLines(const QString& number) {
  return {QStringLiteral("select s.id, s.g_sn, g.g_name, g.gg_name, g.dw_name, s.sc_dj, s.sc_sl, s.sc_zje, s.sc_bz from "
                         "tzb_scrksp s left join tzb_goods g on g.g_sn=s.g_sn where s.gl_djh=? order by s.id"),
          {number}};
}

// The unit is the line's own dw_name, not the goods' one, because ly_sl is the quantity as
// entered, which may be in boxes. The totals use ly_zsl instead.
TQueryStatement CpjgcxRequisitionLines(const QString& number) {
  return {QStringLiteral("select s.id, s.gl_djh, s.g_sn, g.g_name, g.gg_name, g.color_name, s.dw_name, s.ly_dj, s.ly_sl, "
                         "s.ly_zje, s.t_ph from tzb_bmlysp s left join tzb_goods g on g.g_sn=s.g_sn where s.gl_djh=? "
                         "order by s.id"),
          {number}};
}

namespace cpjgcxq {

// The header joins of a processing order's lines: warehouse, handler.
const char* const kOrderJoins =
    " left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn";

}  // namespace cpjgcxq

TQueryStatement CpjgcxProductStatRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods) {
  // The product lines the row counts, of either flag, so that the list adds up to the row.
  Stmt s;
  s.text(QStringLiteral("select x.* from (select l.id, l.gl_djh, h.jg_scrq, l.g_sn, l.jg_sl as scsl, "
                        "coalesce(l.jg_bfsl,0) as bfsl, l.jg_zcb as cb, c.ck_name, u.u_name, l.a_name, h.jg_note "
                        "from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh") +
         QLatin1String(cpjgcxq::kOrderJoins));
  // The filter's department is left out and the row's used instead, by plain equality. dept()
  // would not do, as it drops the condition for an empty number or "-1".
  cpjgcxq::approvedOrders(s, f, false);
  s.cond(QStringLiteral("h.de_sn=?"), deptSn);
  s.cond(QStringLiteral("l.g_sn=?"), goods);
  s.bind(QStringLiteral("c.ck_asn"));
  return s.done(QStringLiteral(") x order by x.id desc"));
}

TQueryStatement CpjgcxMaterialStatRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods) {
  // The material lines the row counts, of either flag, each with the product it went into.
  Stmt s;
  s.text(QStringLiteral("select x.* from (select p.id, p.gl_djh, h.jg_scrq, p.g_sn as cp_sn, pg.g_name as cp_name, "
                        "pg.gg_name as cp_gg, pg.dw_name as cp_dw, p.pl_zsl as clsl, p.pl_zcb as clcb, c.ck_name, "
                        "u.u_name, h.a_name, h.jg_note from tzb_scjgdpl p join tzb_scjgd h on h.gl_djh=p.gl_djh left "
                        "join tzb_goods pg on pg.g_sn=p.g_sn left join tzb_ckxx c on c.ck_sn=p.ck_sn left join "
                        "tzb_user u on u.u_sn=h.u_sn"));
  // Dates come from the filter, department and material from the chosen row. The rows are ordered
  // by product, so the lines of one product stay together.
  cpjgcxq::approvedOrders(s, f, false);
  s.cond(QStringLiteral("h.de_sn=?"), deptSn);
  s.cond(QStringLiteral("p.pl_gsn=?"), goods);
  s.bind(QStringLiteral("c.ck_asn"));
  return s.done(QStringLiteral(") x order by x.cp_sn desc, x.id"));
}

TQueryStatement CpjgcxReceiptSummaryRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods) {
  // Every kind of the goods: the kind filter narrows the lists above, not the goods' history.
  // The amount is the line's own, signed, so that the list adds up to the row's 总成本.
  Stmt s;
  s.text(QStringLiteral(
      "select s.id, h.gl_djh, h.sc_rq, s.sc_dj, s.sc_flag*s.sc_sl as scsl, s.sc_flag*s.sc_zje as sczje, d.de_name, "
      "c.ck_name, gc.gc_name, h.sc_checker, h.sc_chkrq, u.u_name, h.a_name, h.sc_note from tzb_scrksp s join tzb_scrkd h "
      "on h.gl_djh=s.gl_djh left join tzb_goods g on g.g_sn=s.g_sn left join tzb_goodsclass gc on gc.gc_sn=g.gc_sn left "
      "join tzb_dept d on d.de_sn=h.de_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn "
      "where h.sc_status=1"));
  // The filter's goods key is not applied, since the goods is already fixed by the row. The signed
  // columns make a return of 3 at 2 appear as -3 and -6.
  s.range(QStringLiteral("h.sc_rq"), f);
  s.cond(QStringLiteral("s.g_sn=?"), goods);
  s.dept(QStringLiteral("h.de_sn"), deptSn);
  s.bind(QStringLiteral("c.ck_asn"));
  cpjgcxq::advancedOnHeader(s, f);
  s.classPrefix(QStringLiteral("g.gc_sn"), f.classSn);
  return s.done(QStringLiteral(" order by s.id"));
}

// The lines behind a row of the requisition totals. It keeps the kind filter, which
// CpjgcxReceiptSummaryRows leaves out on purpose, and takes the department from the row.
TQueryStatement CpjgcxRequisitionSummaryRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods) {
  Stmt s;
  s.text(QStringLiteral(
      "select s.id, h.gl_djh, h.ly_rq, c.ck_name, d.de_name, s.ly_dj, s.ly_sl, s.ly_zje, h.ly_checker, h.ly_chkrq, "
      "gc.gc_name, u.u_name, h.a_name, s.t_ph from tzb_bmlysp s join tzb_bmlyd h on h.gl_djh=s.gl_djh left join "
      "tzb_goods g on g.g_sn=s.g_sn left join tzb_goodsclass gc on gc.gc_sn=g.gc_sn left join tzb_dept d on "
      "d.de_sn=h.de_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn where "
      "h.ly_status=1"));
  s.range(QStringLiteral("h.ly_rq"), f);
  s.cond(QStringLiteral("s.g_sn=?"), goods);
  if (!f.requisitionKind.isEmpty()) s.cond(QStringLiteral("substr(h.gl_djh,1,2)=?"), f.requisitionKind);
  s.dept(QStringLiteral("h.de_sn"), deptSn);
  s.bind(QStringLiteral("c.ck_asn"));
  cpjgcxq::advancedOnHeader(s, f);
  s.classPrefix(QStringLiteral("g.gc_sn"), f.classSn);
  return s.done(QStringLiteral(" order by s.id"));
}

// Takes all four grouping keys of CpjgcxMaterialSummary; leaving one out would mix in lines of
// neighbouring rows, such as the same material drawn from another warehouse.
TQueryStatement CpjgcxMaterialSummaryRows(const TCpjgcxFilter& f, const QString& material, const QString& product,
                                          double unitCost, const QString& warehouse) {
  Stmt s;
  s.text(QStringLiteral(
      "select p.id, h.jg_scrq, p.gl_djh, p.g_sn, pg.g_name as cp_name, d.de_name, '配料消耗' as dnote, p.pl_sl, p.pl_zsl, "
      "p.pl_dj, p.pl_zcb, c.ck_name, u.u_name, h.a_name, p.pl_note from tzb_scjgdpl p join tzb_scjgd h on "
      "h.gl_djh=p.gl_djh left join tzb_goods pg on pg.g_sn=p.g_sn left join tzb_ckxx c on c.ck_sn=p.ck_sn left join "
      "tzb_user u on u.u_sn=h.u_sn left join tzb_dept d on d.de_sn=h.de_sn"));
  cpjgcxq::approvedOrders(s, f, false);
  s.cond(QStringLiteral("p.pl_gsn=?"), material);
  s.cond(QStringLiteral("p.g_sn=?"), product);
  // Same tolerance as for the product's unit cost, but a null price is read as 0, so lines without
  // a price are found when unitCost is 0.
  s.cond(QStringLiteral("abs(coalesce(p.pl_dj,0)-?)<0.000001"), unitCost);
  s.cond(QStringLiteral("p.ck_sn=?"), warehouse);
  s.bind(QStringLiteral("c.ck_asn"));
  return s.done(QStringLiteral(" order by pg.g_name, p.id"));
}

// The rows follow the Tab enum and the columns the views, both counted from 0. A new or moved tab
// needs its row here and the bounds below adjusted. An empty name means the view has no list
// template.
QString CpjgcxListTemplate(int tab, int view) {
  static const char* const names[6][3] = {
      {"cpjgdjb", "cpjghzb", "cpjgdjb"},   // 单据表, 汇总表, 报废表 (the document list's template)
      {"cpjgplhz", "", "cpjgplmx"},        // 汇总表, 明细表
      {"cpjgbmsc", "cpjgbmcp", "cpjgbmcl"},
      {"scrkdjb", "scrkhzb", "scrkmxb"},
      {"bmlydjb", "bmlyhzb", "bmlymxb"},
      {"cpjggzmxb", "cpjggzhzb", ""},      // 明细表, 汇总表
  };
  // Checked before the table is read, so an unknown tab or view gives an empty name instead of an
  // access outside the array.
  if (tab < 0 || tab >= 6 || view < 0 || view >= 3) return {};
  return QString::fromLatin1(names[tab][view]);
}

// Reads the goods facts and produced quantity of one product line. A line id that is not found
// returns the facts as default-constructed.
TCpjgScrapFacts CpjgScrapFacts(qint64 lineId) {
  TQuery q;
  // A goods code may occur in several goods rows, and a plain join would return the line once for
  // each; min(id) settles on one. Ordering by h.id with limit 1 does the same should several
  // headers share the number.
  OpenQuery(q,
            QStringLiteral("select l.g_sn, g.g_name, g.gg_name, g.dw_name, g.color_name, d.de_name, h.jg_note, l.jg_sl "
                           "from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh left join tzb_goods g on g.id=(select "
                           "min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) left join tzb_dept d on d.de_sn=h.de_sn "
                           "where l.id=? order by h.id limit 1"),
            {lineId});
  TCpjgScrapFacts f;
  if (q.eof()) return f;
  f.goods = q.text(QStringLiteral("g_sn"));
  f.name = q.text(QStringLiteral("g_name"));
  f.spec = q.text(QStringLiteral("gg_name"));
  f.unit = q.text(QStringLiteral("dw_name"));
  f.department = q.text(QStringLiteral("de_name"));
  f.color = q.text(QStringLiteral("color_name"));
  f.note = q.text(QStringLiteral("jg_note"));
  f.produced = q.num(QStringLiteral("jg_sl"));
  return f;
}

// Picks the print template and document kind from the first two letters of the number, in either
// case. Without the right to see costs the template name gets a "2": a JG number gives cpjgd2 with
// kind JG.
TCpjgcxDocPrint CpjgcxDocPrint(const QString& number, bool canSeeCost) {
  // Several prefixes share a kind but keep their own template: ST prints with sctkd yet counts as
  // SC, and LT and LF count as LY.
  static const struct {
    const char* prefix;
    const char* templ;
    const char* kind;
  } kinds[] = {{"JG", "cpjgd", "JG"}, {"SC", "scrkd", "SC"}, {"ST", "sctkd", "SC"},
               {"LY", "bmlyd", "LY"}, {"LT", "bmthd", "LY"}, {"LF", "bmbfd", "LY"}};
  const QString prefix = number.left(2).toUpper();
  for (const auto& k : kinds)
    if (prefix == QLatin1String(k.prefix))
      return {QString::fromLatin1(k.templ) + (canSeeCost ? QString() : QStringLiteral("2")), QString::fromLatin1(k.kind)};
  // An unknown prefix, or a number shorter than two letters, gives an empty result, which callers
  // have to take as nothing to print.
  return {};
}
