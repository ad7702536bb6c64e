#include "statistics/ywyxstjlogic.h"

#include "base/datamodule.h"
#include "statistics/statfilter.h"

namespace {

bool YwyxsAllStaff(const QString& salesman) { return salesman.isEmpty() || salesman == kYwyxsAllStaff; }

// One header part of the document list, the sales or the returns, with the table's own columns
// named as the list's fields.
struct TYwyxsHeader {
  const char* table;
  const char* date;
  const char* fields;  // the select list after the joined names
};

const TYwyxsHeader kYwyxsSales{
    "tzb_lsxsd", "ls_xsrq",
    "d.gl_djh as djh, d.kh_sn as khsn, d.ck_sn, d.ls_xsrq as rq, d.ls_yfje as yfje, d.ls_sfje as sfje, "
    "coalesce(d.ls_yfje,0)-coalesce(d.ls_sfje,0)-coalesce(d.ls_yhje,0)-coalesce(d.ls_hkje,0) as wfje, "
    "d.ls_yhje as yhje, '销售付款' as fktype, d.u_sn, d.ls_note as dnote, d.a_name as aname, d.gl_djh2, d.ls_th, "
    "%1, '1' as dsort, d.ht_sn, d.ls_checker as checker, d.ls_chkrq as chkrq, d.ls_hkje as hkje, d.ls_yf, "
    "d.ls_bzf, d.ls_yffs, d.ls_lr as lr"};
const TYwyxsHeader kYwyxsReturns{
    "tzb_xsthd", "th_xsrq",
    "d.gl_djh as djh, d.kh_sn as khsn, d.ck_sn, d.th_xsrq as rq, d.th_yfje as yfje, d.th_sfje as sfje, "
    "coalesce(d.th_yfje,0)-coalesce(d.th_sfje,0)-coalesce(d.th_hkje,0) as wfje, "
    "0 as yhje, '退货支出' as fktype, d.u_sn, d.th_note as dnote, d.a_name as aname, '' as gl_djh2, '' as ls_th, "
    "%1, '2' as dsort, '' as ht_sn, d.th_checker as checker, d.th_chkrq as chkrq, d.th_hkje as hkje, 0 as ls_yf, "
    "0 as ls_bzf, '' as ls_yffs, d.th_lr as lr"};

QString YwyxsHeaderSelect(const TYwyxsHeader& h, const TYwyxsFilter& f, QVariantList& params) {
  const QString statusCol = QLatin1String(h.table) == QLatin1String("tzb_lsxsd") ? QStringLiteral("d.ls_status")
                                                                                 : QStringLiteral("d.th_status");
  TStatWhere w;
  w.add(statusCol + QStringLiteral("=1"));
  AddPeriodCond(w, QStringLiteral("d.") + QLatin1String(h.date), f.from, f.to);
  AddWarehouseCond(w, QStringLiteral("d.ck_sn"), f.warehouse);
  if (!YwyxsAllStaff(f.salesman)) w.add(QStringLiteral("u.u_name=?"), {f.salesman});
  if (!f.customerSn.isEmpty()) w.add(QStringLiteral("d.kh_sn=?"), {f.customerSn});
  params += w.params;
  const QString names = QStringLiteral(
      "coalesce(k.kh_name,'') as khname, coalesce(k.kh_jm,'') as kh_jm, coalesce(k.kh_tele,'') as kh_tele, "
      "coalesce(u.u_name,'') as uname, coalesce(c.ck_name,'') as ckname");
  // The first master row of a key, so that a key entered twice cannot double a document.
  return QStringLiteral("select ") + QString::fromUtf8(h.fields).arg(names) + QStringLiteral(" from ") +
         QLatin1String(h.table) +
         QStringLiteral(" d left join tzb_khxx k on k.id=(select min(k2.id) from tzb_khxx k2 where k2.kh_sn=d.kh_sn)"
                        " left join tzb_user u on u.id=(select min(u2.id) from tzb_user u2 where u2.u_sn=d.u_sn)"
                        " left join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where c2.ck_sn=d.ck_sn)"
                        " where 1=1") +
         w.sql;
}

// The sales and return rows of the ledger in the period, for the salesman, in the operator's
// warehouses.
TStatWhere YwyxsLedgerWhere(const TYwyxsFilter& f, const QString& warehouse = kAllWarehouses) {
  TStatWhere w;
  // Over a long period the rows are read in table order, not fetched one by one through the
  // date index.
  AddLedgerRowsCond(w, QStringLiteral("l"), {QStringLiteral("xs"), QStringLiteral("xt")}, f.from, f.to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), warehouse);
  if (!YwyxsAllStaff(f.salesman)) w.add(QStringLiteral("l.u_name=?"), {f.salesman});
  return w;
}

}  // namespace

TYwyxsKept& YwyxsKept() {
  static TYwyxsKept kept;
  return kept;
}

void RunYwyxsDocs(TQuery& q, const TYwyxsFilter& f, bool byName) {
  QVariantList params;
  QStringList parts;
  if (f.docKind != QStringLiteral("退货单")) parts << YwyxsHeaderSelect(kYwyxsSales, f, params);
  if (f.docKind != QStringLiteral("销售单")) parts << YwyxsHeaderSelect(kYwyxsReturns, f, params);
  OpenQuery(q, QStringLiteral("select * from (") + parts.join(QStringLiteral(" union ")) +
                   (byName ? QStringLiteral(") x order by x.uname, x.rq desc, x.djh desc")
                           : QStringLiteral(") x order by x.rq desc, x.djh desc")),
            params);
}

void RunYwyxsDocLines(TQuery& q, const QString& number) {
  OpenQuery(q,
            QStringLiteral("select l.id, l.g_sn, l.g_name, l.dw_name, coalesce(g.gg_name,l.gg_name) as gg_name, "
                           "l.gl_sl as sl, l.gl_dj as dj, l.gl_zje as zje, l.gl_tax as tax, l.gl_je as je, "
                           "l.gl_taxdj as taxdj, l.gl_taxje as taxje, l.gl_cbj as cbj, l.gl_zcb as zcb "
                           "from tzb_goodslist l left join tzb_goods g on "
                           "g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) "
                           "where l.gl_djh=? order by l.id"),
            {number});
}

void RunYwyxsGoods(TQuery& q, const TYwyxsFilter& f) {
  const TStatWhere w = YwyxsLedgerWhere(f);
  // Summed per goods item and salesman before the goods are joined. Over a long period the rows
  // come in that order from the ledger's goods-and-salesman index, which holds every column
  // summed here: the period's rows are summed as they come, never sorted. A code or name written
  // in other letters counts as the same; the code and name shown are those sorting first as
  // written.
  OpenQuery(q,
            QStringLiteral("select x.g_sn, coalesce(x.u_name,'') as u_name, coalesce(g.g_name,x.gname) as g_name, "
                           "coalesce(g.dw_name,'') as dw_name, coalesce(g.gg_name,'') as gg_name, "
                           "coalesce(g.color_name,'') as color_name, coalesce(g.g_sccs,'') as g_sccs, "
                           "coalesce(g.g_bz,'') as g_bz, coalesce(g.g_kc,0) as g_kc, x.sl, x.je, x.taxje, x.zje, x.lr "
                           "from (select min(l.g_sn collate binary) collate nocase as g_sn, "
                           "min(l.u_name collate binary) collate nocase as u_name, max(l.g_name) as gname, "
                           "sum(l.gl_sl) as sl, sum(l.gl_je) as je, sum(l.gl_taxje) as taxje, sum(l.gl_zje) as zje, "
                           "sum(l.gl_lr) as lr from tzb_goodslist l where 1=1") +
                w.sql +
                QStringLiteral(" group by l.g_sn, l.u_name) x "
                               "left join tzb_goods g on "
                               "g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=x.g_sn) "
                               "order by x.g_sn, coalesce(x.u_name,'')"),
            w.params);
}

void RunYwyxsGoodsLines(TQuery& q, const TYwyxsFilter& f, const QString& goodsSn) {
  TStatWhere w = YwyxsLedgerWhere(f);
  w.add(QStringLiteral("l.g_sn=?"), {goodsSn});
  OpenQuery(q,
            QStringLiteral("select l.id, l.gl_djh, l.gl_kdrq, l.dw_name, l.gl_dj, l.gl_sl, l.gl_zje, l.gl_lr, l.gl_tax, "
                           "l.gl_taxdj, l.gl_je, l.gl_taxje, l.gg_name, l.color_name, l.ghs_name, l.gl_cbj, l.gl_zcb "
                           "from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" order by l.gl_djh, l.id"),
            w.params);
}

void RunYwyxsDetail(TQuery& q, const TYwyxsFilter& f) {
  TStatWhere w = YwyxsLedgerWhere(f, f.warehouse);
  if (!f.customerSn.isEmpty()) w.add(QStringLiteral("l.ghs_sn=?"), {f.customerSn});
  if (f.docKind == QStringLiteral("销售单"))
    w.add(QStringLiteral("l.gl_flag='xs'"));
  else if (f.docKind == QStringLiteral("退货单"))
    w.add(QStringLiteral("l.gl_flag='xt'"));
  AddKeyCond(w, {QStringLiteral("l.g_sn"), QStringLiteral("l.g_jm"), QStringLiteral("l.g_name")}, StatSearchText(f.key),
             false);
  OpenQuery(q,
            QStringLiteral("select l.id, l.gl_djh, l.gl_kdrq, l.g_sn, l.g_name, l.dw_name, l.gl_cbj, l.gl_dj, l.gl_sl, "
                           "l.gl_zcb, l.gl_je, l.gl_tax, l.gl_taxdj, l.gl_taxje, l.gl_zje, l.gl_lr, "
                           "case when abs(coalesce(l.gl_je,0))<0.000001 then 0 else qw_round(l.gl_lr*100.0/l.gl_je,2) end "
                           "as lrl, l.gg_name, l.u_name, l.ghs_name, l.ck_name "
                           "from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" order by l.gl_kdrq desc, l.gl_djh, l.id"),
            w.params);
}
