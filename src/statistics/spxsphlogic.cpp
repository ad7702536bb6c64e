/*
 * Builds and runs the SQL behind the goods and customer rankings, reading the ledger table
 * tzb_goodslist. The Run functions start from RowsWhere, which turns the filter into conditions
 * with their bound values, then add a goods text condition and pass the finished statement to
 * OpenQuery, which fills the caller's query. Placeholders are positional, so values must be listed
 * in the order in which their conditions appear in the text. Rows are summed before another table
 * is joined, so a join cannot multiply the figures. Nothing is kept between calls.
 */
#include "statistics/spxsphlogic.h"

#include "base/datamodule.h"
#include "statistics/spxstjlogic.h"
#include "statistics/statfilter.h"

namespace spxsphlogic {

// The goods table may hold several rows with one code; only the one with the smallest id joins.
// With ids 4 and 9 under the same code, id 4 supplies name and stock, and the ranking keeps one
// line per code.
const QString kFirstGoods = QStringLiteral("g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=g.g_sn)");
const QStringList kSales{QStringLiteral("xs"), QStringLiteral("xt")};
// The aliases are part of the contract: outer selects and order by clauses refer to xssl, xslr and
// je by name. The text expects the ledger table under the alias l.
const QString kSums = QStringLiteral(
    "sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, sum(l.gl_lr) as xslr, sum(l.gl_je) as je, sum(l.gl_taxje) as taxje");

// The rows l of the movement codes in the period and the warehouse (the operator's own only).
TStatWhere RowsWhere(const TSpxsphFilter& f, const QStringList& flags) {
  // Each condition is appended with its own leading "and", which is why the statements open with
  // "where 1=1". Text and values grow together, so callers may add further conditions afterwards.
  TStatWhere w;
  AddLedgerRowsCond(w, QStringLiteral("l"), flags, f.from, f.to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), f.warehouse);
  return w;
}

// Goods that may be ranked: not blocked, not the discount pseudo goods.
const QString kRankable = QStringLiteral("coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'");

// These are the texts stored in the ledger row itself, so a search through them finds goods under
// the name written at the time of the sale, not the present one in tzb_goods.
QStringList RowGoodsColumns() {
  return {QStringLiteral("l.g_sn"), QStringLiteral("l.g_jm"), QStringLiteral("l.g_name"), QStringLiteral("l.gg_name")};
}

}  // namespace spxsphlogic


namespace spxsphlogic {
// Shared by the plain and the class ranking. The text is matched against the goods table here, and
// byClass adds the class condition and the gc_name column.
void RankGoods(TQuery& q, const TSpxsphFilter& f, bool byClass) {
  const TStatWhere rows = spxsphlogic::RowsWhere(f, spxsphlogic::kSales);
  TStatWhere goods;
  goods.add(spxsphlogic::kRankable);
  AddKeyCond(goods, {QStringLiteral("g.g_sn"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_name"), QStringLiteral("g.gg_name")},
             StatSearchText(f.key), false);
  QString classCols;
  if (byClass) {
    AddClassCond(goods, QStringLiteral("g.gc_sn"), f.classSn);
    // Drops goods whose class row is missing, which would otherwise appear with a null gc_name.
    goods.add(QStringLiteral("exists (select 1 from tzb_goodsclass c where c.gc_sn=g.gc_sn)"));
    classCols = QStringLiteral(", (select c.gc_name from tzb_goodsclass c where c.gc_sn=g.gc_sn order by c.id limit 1) "
                               "as gc_name");
  }
  // The row conditions sit in the inner select and the goods conditions in the outer where, so the
  // values follow in that order.
  QVariantList params = rows.params;
  params << goods.params;
  // Summed per goods code before the goods are joined, so that only the sums meet them.
  OpenQuery(q,
            QStringLiteral("select x.g_sn, g.g_name, coalesce(g.g_kc,0) as g_kc, x.xssl, x.xsje, x.xslr, x.je, x.taxje, ") +
                SpxsMarginSql(QStringLiteral("x.xslr"), QStringLiteral("x.je")) + QStringLiteral(" as lrl") + classCols +
                QStringLiteral(" from (select l.g_sn, ") + spxsphlogic::kSums + QStringLiteral(" from tzb_goodslist l where 1=1") +
                rows.sql + QStringLiteral(" group by l.g_sn) x join tzb_goods g on g.g_sn=x.g_sn and ") + spxsphlogic::kFirstGoods +
                QStringLiteral(" where 1=1") + goods.sql + QStringLiteral(" order by x.xssl desc, x.g_sn"),
            params);
}

}  // namespace spxsphlogic

void RunSpxsphGoods(TQuery& q, const TSpxsphFilter& f) { spxsphlogic::RankGoods(q, f, false); }

void RunSpxsphClassGoods(TQuery& q, const TSpxsphFilter& f) { spxsphlogic::RankGoods(q, f, true); }

void RunSpxsphItem(TQuery& q, const TSpxsphFilter& f, SpxsphItemView view) {
  // Works on a copy, so a warehouse set by the caller has no effect and the caller's filter stays
  // unchanged.
  TSpxsphFilter all = f;
  all.warehouse = kAllWarehouses;
  TStatWhere w = spxsphlogic::RowsWhere(all, spxsphlogic::kSales);
  const QString key = StatSearchText(f.key);
  // The three placeholders take the same text, hence key is listed three times. Code and name must
  // match in full, the specification only in part and without regard to case.
  w.add(QStringLiteral("l.g_sn=? or l.g_name=? or instr(upper(coalesce(l.gg_name,'')), upper(?))>0"), {key, key, key});
  if (view == SpxsphItemView::Customer) {
    // Grouped by the name in the rows, so two customer codes written with the same name share one
    // line. No customer table is joined, so buyers missing from it still appear here.
    OpenQuery(q,
              QStringLiteral("select l.ghs_name as khname, ") + spxsphlogic::kSums + QStringLiteral(", ") +
                  SpxsMarginSql(QStringLiteral("sum(l.gl_lr)"), QStringLiteral("sum(l.gl_je)")) +
                  QStringLiteral(" as lrl from tzb_goodslist l where 1=1") + w.sql +
                  QStringLiteral(" group by l.ghs_name order by xssl desc, khname"),
              w.params);
    return;
  }
  // Per customer first; each customer's type or zone from his first row in the customer table.
  const QString group = view == SpxsphItemView::Type ? QStringLiteral("k.kt_name") : QStringLiteral("k.z_name");
  // The inner select gives one line per customer code, the outer one adds these up per type or
  // zone. Customers without a row in tzb_khxx drop out through the join. A null type or zone
  // counts as empty text, and the group by repeats the coalesce so that both fall into one group.
  OpenQuery(q,
            QStringLiteral("select coalesce(") + group +
                QStringLiteral(",'') as kt_name, sum(y.xssl) as xssl, sum(y.xsje) as xsje, sum(y.je) as je, "
                               "sum(y.taxje) as taxje from (select l.ghs_sn, ") +
                spxsphlogic::kSums + QStringLiteral(" from tzb_goodslist l where 1=1") + w.sql +
                QStringLiteral(" group by l.ghs_sn) y join tzb_khxx k on k.kh_sn=y.ghs_sn and "
                               "k.id=(select min(k2.id) from tzb_khxx k2 where k2.kh_sn=k.kh_sn) group by coalesce(") +
                group + QStringLiteral(",'') order by xssl desc, kt_name"),
            w.params);
}

void RunSpxsphCustomers(TQuery& q, const TSpxsphFilter& f) {
  TSpxsphFilter all = f;
  all.warehouse = kAllWarehouses;
  TStatWhere w = spxsphlogic::RowsWhere(all, spxsphlogic::kSales);
  AddKeyCond(w, spxsphlogic::RowGoodsColumns(), StatSearchText(f.key), false);
  // Grouped by customer code, unlike the customer view of RunSpxsphItem: a customer renamed
  // between two sales stays on one line, under the greater of the names.
  OpenQuery(q,
            QStringLiteral("select l.ghs_sn, max(l.ghs_name) as khname, ") + spxsphlogic::kSums + QStringLiteral(", ") +
                SpxsMarginSql(QStringLiteral("sum(l.gl_lr)"), QStringLiteral("sum(l.gl_je)")) +
                QStringLiteral(" as lrl from tzb_goodslist l where 1=1") + w.sql +
                QStringLiteral(" group by l.ghs_sn order by xssl desc, l.ghs_sn"),
            w.params);
}

void RunSpxsphSlow(TQuery& q, const TSpxsphFilter& f) {
  // Purchases and sales are read in one pass and told apart by the case expressions below.
  TStatWhere w = spxsphlogic::RowsWhere(
      f, {QStringLiteral("xs"), QStringLiteral("xt"), QStringLiteral("cj"), QStringLiteral("ct")});
  AddKeyCond(w, spxsphlogic::RowGoodsColumns(), StatSearchText(f.key), false);
  const QString bought = QStringLiteral("l.gl_flag in ('cj','ct')");
  // nb and ns count rows instead of testing the sums: a sale of 5 and a return of -5 give xssl 0
  // but ns 2, so the item stays listed. The margin helper serves as a plain percentage here: 30
  // sold against 50 bought and 10 in stock gives 30 * 100 / 60 = 50.
  OpenQuery(q,
            QStringLiteral("select x.g_sn, g.g_name, x.cgsl, x.xssl, coalesce(g.g_kc,0) as g_kc, ") +
                SpxsMarginSql(QStringLiteral("x.xssl"), QStringLiteral("x.cgsl+coalesce(g.g_kc,0)")) +
                QStringLiteral(" as zzbl from (select l.g_sn, sum(case when ") + bought +
                QStringLiteral(" then l.gl_sl else 0 end) as cgsl, sum(case when ") + bought +
                QStringLiteral(" then 0 else l.gl_sl end) as xssl, sum(case when ") + bought +
                QStringLiteral(" then 1 else 0 end) as nb, sum(case when ") + bought +
                QStringLiteral(" then 0 else 1 end) as ns from tzb_goodslist l where 1=1") + w.sql +
                QStringLiteral(" group by l.g_sn) x join tzb_goods g on g.g_sn=x.g_sn and ") + spxsphlogic::kFirstGoods +
                QStringLiteral(" where x.nb>0 and x.ns>0 and ") + spxsphlogic::kRankable + QStringLiteral(" order by zzbl, x.g_sn"),
            w.params);
}

void OpenSpxsphGoodsList(TQuery& q) {
  // Codes are not reduced to their first row here, so goods rows sharing a code are all listed,
  // the lowest id first.
  OpenQuery(q, QStringLiteral("select g.g_sn, g.g_name, g.g_jm, coalesce((select c.gc_name from tzb_goodsclass c "
                              "where c.gc_sn=g.gc_sn order by c.id limit 1),'') as gc_name, g.dw_name, g.gg_name, "
                              "g.color_name, g.g_sccs, g.g_bz from tzb_goods g where ") +
                   spxsphlogic::kRankable + QStringLiteral(" order by g.g_sn, g.id"));
}
