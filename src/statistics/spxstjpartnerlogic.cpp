/*
 * Builds and runs the SQL behind the supplier and customer sales statistics. Each entry point
 * takes the tab's filter, turns it into a ledger condition with positional parameters, and opens
 * the result in the caller's query. The supplier and customer summaries apply the picked partner,
 * zone and type, while the detail queries take one partner number and keep only the period and
 * class from the filter. Text and parameters are assembled side by side, so each placeholder must
 * keep its place in the parameter list.
 */
#include "statistics/spxstjpartnerlogic.h"

#include "base/datamodule.h"
#include "statistics/spxstjlogic.h"
#include "statistics/statfilter.h"

namespace spxspartner {

// The ledger rows l of the movement codes in the period, the operator's warehouses and the
// goods class.
TStatWhere RowsWhere(const TSpxsPartnerFilter& f, const QStringList& flags) {
  return StatLedgerRowsWhere(flags, f.from, f.to, f.classSn);
}

// The sums add the rows of both codes as they are stored; no sign is changed here.
const QStringList kSales{QStringLiteral("xs"), QStringLiteral("xt")};
const QStringList kPurchases{QStringLiteral("cj"), QStringLiteral("ct")};

// Rows whose partner is a customer of the customer table that meets the picked customer,
// zone and type.
TStatWhere CustomerRowsWhere(const TSpxsPartnerFilter& f) {
  // Only sales codes count for customers, so a purchase row never enters these results, even if
  // its partner number also exists in the customer table.
  TStatWhere w = RowsWhere(f, kSales);
  TStatWhere k;
  if (!f.partnerSn.isEmpty()) k.add(QStringLiteral("k.kh_sn=?"), {f.partnerSn});
  if (!f.zone.isEmpty()) k.add(QStringLiteral("k.z_name=?"), {f.zone});
  if (!f.type.isEmpty()) k.add(QStringLiteral("k.kt_sn=?"), {f.type});
  // The subquery stays even when no condition is set, so rows with a null partner or one absent
  // from the customer table drop out. Its placeholders follow those of the ledger condition, and
  // k.params is appended in that order.
  w.add(QStringLiteral("l.ghs_sn in (select k.kh_sn from tzb_khxx k where 1=1") + k.sql + QStringLiteral(")"), k.params);
  return w;
}

const QString kRowMargin = QStringLiteral(" as lrl");

}  // namespace spxspartner


void RunSpxsSuppliers(TQuery& q, const TSpxsPartnerFilter& f) {
  // One pass over the period's sales and purchase rows, summed per goods item and (on purchase
  // rows) partner; the purchases then go to the partner of each receipt, the sales to the
  // supplier recorded on the goods item.
  const TStatWhere rows = spxspartner::RowsWhere(f, spxspartner::kSales + spxspartner::kPurchases);
  // These conditions restrict only the final supplier list; the sums before it cover all partners.
  // A supplier that passes them without any movement still gets a row, with zero quantities and
  // amounts.
  TStatWhere kept;
  if (!f.partnerSn.isEmpty()) kept.add(QStringLiteral("s.ghs_sn=?"), {f.partnerSn});
  if (!f.zone.isEmpty()) kept.add(QStringLiteral("s.z_name=?"), {f.zone});
  if (!f.type.isEmpty()) kept.add(QStringLiteral("s.gt_name=?"), {f.type});
  // The ledger condition stands in the first subquery and the supplier conditions at the end of
  // the statement, so the parameters must be joined in this order.
  QVariantList params = rows.params;
  params << kept.params;
  // Must name the same codes as kPurchases. Purchase rows get a partner text, empty if missing,
  // and all others get null, which is what marks them as sales further down. A code added to
  // kPurchases alone would be summed as a sale.
  const QString bought = QStringLiteral("l.gl_flag in ('cj','ct')");
  OpenQuery(q,
            QStringLiteral("with t as materialized (select l.g_sn, case when ") + bought +
                QStringLiteral(" then coalesce(l.ghs_sn,'') end as pn, sum(l.gl_sl) as sl, sum(l.gl_zje) as zje, "
                               "sum(l.gl_lr) as lr from tzb_goodslist l where 1=1") +
                rows.sql +
                QStringLiteral(" group by l.g_sn, 2), "
                               "tg as (select t.*, g.ghs_sn as rec from t join tzb_goods g on g.g_sn=t.g_sn and ") +
                kStatFirstGoods +
                QStringLiteral(") "
                               "select s.ghs_sn, s.ghs_name, coalesce(p.jhsl,0) as jhsl, coalesce(p.jhje,0) as jhje, "
                               "coalesce(x.xssl,0) as xssl, coalesce(x.xsje,0) as xsje, coalesce(x.xslr,0) as xslr, ") +
                SpxsMarginSql(QStringLiteral("coalesce(x.xssl,0)"), QStringLiteral("p.jhsl")) +
                QStringLiteral(" as xswcl, ") +
                SpxsMarginSql(QStringLiteral("coalesce(x.xslr,0)"), QStringLiteral("x.xsje")) +
                QStringLiteral(" as lrl from tzb_ghsxx s "
                               "left join (select pn, sum(sl) as jhsl, sum(zje) as jhje from tg where pn is not null "
                               "and rec in (select s2.ghs_sn from tzb_ghsxx s2) group by pn) p on p.pn=s.ghs_sn "
                               "left join (select rec, sum(sl) as xssl, sum(zje) as xsje, sum(lr) as xslr from tg "
                               "where pn is null group by rec) x on x.rec=s.ghs_sn where 1=1") +
                kept.sql + QStringLiteral(" order by s.ghs_sn, s.id"),
            params);
}

// Selects by the supplier recorded on the goods item, for purchases as well as sales. If an item
// recorded under S1 was received from S2, the receipt is listed under S1 here, while the summary
// adds its quantity to S2.
void RunSpxsSupplierLines(TQuery& q, const TSpxsPartnerFilter& f, const QString& ghsSn) {
  TStatWhere w = spxspartner::RowsWhere(f, spxspartner::kSales + spxspartner::kPurchases);
  w.add(QStringLiteral("l.g_sn in (select g.g_sn from tzb_goods g where g.ghs_sn=? and ") + kStatFirstGoods +
            QStringLiteral(")"),
        {ghsSn});
  // Newest first, with the higher id first among equal dates. The unary plus leaves the value
  // unchanged but makes the sort term an expression instead of a plain column.
  OpenQuery(q,
            QStringLiteral("select l.*, ") + SpxsMarginSql(QStringLiteral("l.gl_lr"), QStringLiteral("l.gl_je")) +
                spxspartner::kRowMargin + QStringLiteral(" from tzb_goodslist l where 1=1") + w.sql +
                QStringLiteral(" order by +l.gl_kdrq desc, l.id desc"),
            w.params);
}

namespace spxspartner {
const QString kCustomerSums = QStringLiteral(
    "sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, sum(l.gl_lr) as xslr, sum(l.gl_zcb) as zcb, sum(l.gl_je) as je, "
    "sum(l.gl_taxje) as taxje");
}  // namespace spxspartner

// One row per partner number. If the ledger holds several names for a number, max picks the one
// that sorts last, so a renamed customer is not split in two.
void RunSpxsCustomers(TQuery& q, const TSpxsPartnerFilter& f) {
  const TStatWhere w = spxspartner::CustomerRowsWhere(f);
  // The rate is built from the summed profit and amount, not averaged over rows: profits of 10 on
  // 100 and 90 on 300 enter as 100 and 400.
  OpenQuery(q,
            QStringLiteral("select l.ghs_sn, max(l.ghs_name) as khname, sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, "
                           "sum(l.gl_lr) as xslr, ") +
                SpxsMarginSql(QStringLiteral("sum(l.gl_lr)"), QStringLiteral("sum(l.gl_je)")) +
                QStringLiteral(" as lrl, sum(l.gl_zcb) as zcb, sum(l.gl_je) as je, sum(l.gl_taxje) as taxje "
                               "from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" group by l.ghs_sn order by l.ghs_sn"),
            w.params);
}

// One row per customer and goods class. Items without a goods record or without a class share the
// empty class number, so their sales stay in the customer's total.
void RunSpxsCustomerClasses(TQuery& q, const TSpxsPartnerFilter& f) {
  const TStatWhere w = spxspartner::CustomerRowsWhere(f);
  // Summed per customer and goods item first, so that only those sums meet the goods.
  OpenQuery(q,
            QStringLiteral("select y.ghs_sn, max(y.khname) as khname, sum(y.xssl) as xssl, sum(y.xsje) as xsje, "
                           "sum(y.xslr) as xslr, ") +
                SpxsMarginSql(QStringLiteral("sum(y.xslr)"), QStringLiteral("sum(y.je)")) +
                QStringLiteral(" as lrl, sum(y.zcb) as zcb, sum(y.je) as je, sum(y.taxje) as taxje, "
                               "coalesce(g.gc_sn,'') as gc_sn, coalesce((select c.gc_name from tzb_goodsclass c "
                               "where c.gc_sn=g.gc_sn order by c.id limit 1),'') as gcname "
                               "from (select l.ghs_sn, l.g_sn, max(l.ghs_name) as khname, ") +
                spxspartner::kCustomerSums + QStringLiteral(" from tzb_goodslist l where 1=1") + w.sql +
                QStringLiteral(" group by l.ghs_sn, l.g_sn) y left join tzb_goods g on g.g_sn=y.g_sn and ") +
                kStatFirstGoods +
                QStringLiteral(" group by y.ghs_sn, coalesce(g.gc_sn,'') order by y.ghs_sn, coalesce(g.gc_sn,'')"),
            w.params);
}

// Here khSn alone selects the partner; the filter's partner, zone and type are not applied, nor is
// the customer table consulted.
void RunSpxsCustomerLines(TQuery& q, const TSpxsPartnerFilter& f, const QString& khSn) {
  TStatWhere w = spxspartner::RowsWhere(f, spxspartner::kSales);
  w.add(QStringLiteral("l.ghs_sn=?"), {khSn});
  OpenQuery(q,
            QStringLiteral("select l.*, ") + SpxsMarginSql(QStringLiteral("l.gl_lr"), QStringLiteral("l.gl_je")) +
                spxspartner::kRowMargin + QStringLiteral(" from tzb_goodslist l where 1=1") + w.sql +
                QStringLiteral(" order by +l.gl_kdrq desc, l.id desc"),
            w.params);
}

// One row per goods item sold to the customer, under the same ledger condition as
// RunSpxsCustomerLines. The left join also keeps items that have no goods record.
void RunSpxsCustomerGoods(TQuery& q, const TSpxsPartnerFilter& f, const QString& khSn) {
  TStatWhere w = spxspartner::RowsWhere(f, spxspartner::kSales);
  w.add(QStringLiteral("l.ghs_sn=?"), {khSn});
  // A goods item whose recorded supplier is gone keeps its sales (with no supplier name), so
  // that the goods add up to the customer's lines.
  OpenQuery(q,
            QStringLiteral("select y.g_sn, y.gname, coalesce((select s.ghs_name from tzb_ghsxx s where "
                           "s.ghs_sn=g.ghs_sn order by s.id limit 1),'') as ghsname, y.xssl, y.xsje, y.xslr, y.je, "
                           "y.taxje, ") +
                SpxsMarginSql(QStringLiteral("y.xslr"), QStringLiteral("y.je")) +
                QStringLiteral(" as lrl from (select l.g_sn, max(l.g_name) as gname, ") + spxspartner::kCustomerSums +
                QStringLiteral(" from tzb_goodslist l where 1=1") + w.sql +
                QStringLiteral(" group by l.g_sn) y left join tzb_goods g on g.g_sn=y.g_sn and ") + kStatFirstGoods +
                QStringLiteral(" order by y.g_sn"),
            w.params);
}
