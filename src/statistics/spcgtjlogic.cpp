/*
 * Turns a TSpcgFilter into SQL over tzb_goodslist and opens the caller's query with the result.
 * Conditions gather in a TStatWhere, whose text follows "where 1=1" and whose parameters go along
 * with it, so a condition and its values must be added together. The detail and goods lists share
 * ListWhere() and select the same rows. The class summary uses BaseWhere() alone, and the price
 * comparison adds limits of its own.
 */
#include "statistics/spcgtjlogic.h"

#include "base/datamodule.h"
#include "statistics/statfilter.h"

namespace spcgtjlogic {

// Period, operator's warehouses and class of the rows l.
TStatWhere BaseWhere(const TSpcgFilter& f, const QStringList& flags) { return StatLedgerRowsWhere(flags, f.from, f.to, f.classSn); }

// The goods text and the search dialog's conditions (the document kind when asked for).
void AddSearchConds(TStatWhere& w, const TSpcgFilter& f, bool withKind) {
  AddKeyCond(w, {QStringLiteral("l.g_sn"), QStringLiteral("l.g_jm"), QStringLiteral("l.g_name"), QStringLiteral("l.gg_name")},
             StatSearchText(f.key), false);
  // A picked code is matched exactly and the typed text is then ignored. Without one, the text
  // selects suppliers in a subquery, which is added only if the text produced a condition.
  if (!f.supplierSn.isEmpty()) {
    w.add(QStringLiteral("l.ghs_sn=?"), {f.supplierSn});
  } else {
    TStatWhere s;
    AddKeyCond(s, {QStringLiteral("s.ghs_sn"), QStringLiteral("s.ghs_jm"), QStringLiteral("s.ghs_name")},
               StatSearchText(f.supplierText), false);
    if (!s.sql.isEmpty())
      w.add(QStringLiteral("l.ghs_sn in (select s.ghs_sn from tzb_ghsxx s where 1=1") + s.sql + QStringLiteral(")"),
            s.params);
  }
  // The dialog passes its combo texts unchanged, so the caption for all handlers has to be
  // recognised here as no restriction.
  if (!f.handler.isEmpty() && f.handler != QStringLiteral("所有业务员")) w.add(QStringLiteral("l.u_name=?"), {f.handler});
  if (withKind && f.docKind == QStringLiteral("进货单")) w.add(QStringLiteral("l.gl_flag='cj'"));
  if (withKind && f.docKind == QStringLiteral("退货单")) w.add(QStringLiteral("l.gl_flag='ct'"));
  if (!f.warehouse.isEmpty() && f.warehouse != kAllWarehouses) w.add(QStringLiteral("l.ck_sn=?"), {f.warehouse});
}

const QStringList kBoth{QStringLiteral("cj"), QStringLiteral("ct")};

TStatWhere ListWhere(const TSpcgFilter& f) {
  TStatWhere w = BaseWhere(f, kBoth);
  AddSearchConds(w, f, true);
  return w;
}

}  // namespace spcgtjlogic


void RunSpcgDetail(TQuery& q, const TSpcgFilter& f) {
  const TStatWhere w = spcgtjlogic::ListWhere(f);
  OpenQuery(q, QStringLiteral("select l.* from tzb_goodslist l where 1=1") + w.sql +
                   QStringLiteral(" order by +l.gl_kdrq desc, l.id desc"),
            w.params);
}

void RunSpcgGoods(TQuery& q, const TSpcgFilter& f) {
  const TStatWhere w = spcgtjlogic::ListWhere(f);
  // Grouping by code needs one text per column, so max() picks the greatest where the rows differ.
  // The sums still cover all rows of the code.
  OpenQuery(q,
            QStringLiteral("select l.g_sn, max(l.g_name) as gname, max(l.dw_name) as dwname, max(l.gg_name) as ggname, "
                           "max(l.color_name) as colorname, max(l.ghs_name) as ghsname, sum(l.gl_sl) as sl, "
                           "sum(l.gl_zje) as zje, sum(l.gl_je) as je, sum(l.gl_taxje) as taxje "
                           "from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" group by l.g_sn order by l.g_sn"),
            w.params);
}

void RunSpcgClasses(TQuery& q, const TSpcgFilter& f) {
  const TStatWhere w = spcgtjlogic::BaseWhere(f, spcgtjlogic::kBoth);
  // Summed per goods item first, so that only those sums meet the goods.
  OpenQuery(q,
            QStringLiteral("select g.gc_sn, coalesce((select c.gc_name from tzb_goodsclass c where c.gc_sn=g.gc_sn "
                           "order by c.id limit 1),'') as gcname, sum(y.sl) as sl, sum(y.zje) as zje, sum(y.je) as je, "
                           "sum(y.taxje) as taxje from (select l.g_sn, sum(l.gl_sl) as sl, sum(l.gl_zje) as zje, "
                           "sum(l.gl_je) as je, sum(l.gl_taxje) as taxje from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" group by l.g_sn) y join tzb_goods g on g.g_sn=y.g_sn and ") + kStatFirstGoods +
                QStringLiteral(" group by g.gc_sn order by g.gc_sn"),
            w.params);
}

void RunSpcgPrices(TQuery& q, const TSpcgFilter& f) {
  TStatWhere w = spcgtjlogic::BaseWhere(f, {QStringLiteral("cj")});
  spcgtjlogic::AddSearchConds(w, f, false);
  w.add(QStringLiteral("l.g_sn<>'00000000'"));
  w.add(QStringLiteral("l.g_sn in (select g.g_sn from tzb_goods g where coalesce(g.g_jy,0)=0 and ") + kStatFirstGoods +
        QStringLiteral(")"));
  // With one supplier at 5 and 4 and another at 4.5, dj is 4 and 4.5, so the first supplier leads.
  OpenQuery(q,
            QStringLiteral("select l.g_sn, l.ghs_sn, max(l.g_name) as gname, max(l.dw_name) as dwname, "
                           "max(l.gg_name) as ggname, max(l.color_name) as colorname, max(l.ghs_name) as ghsname, "
                           "min(l.gl_dj) as dj, sum(l.gl_sl) as sl, sum(l.gl_taxje) as taxje, sum(l.gl_zje) as zje "
                           "from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" group by l.g_sn, l.ghs_sn order by l.g_sn, dj, l.ghs_sn"),
            w.params);
}
