#include "statistics/spxstjlogic.h"

#include "base/datamodule.h"
#include "statistics/statfilter.h"

#include <cmath>

QString SpxsMarginSql(const QString& profit, const QString& amount) {
  return QStringLiteral("case when abs(coalesce(%2,0))<0.000001 then 0 else round((%1)*100.0/(%2),2) end")
      .arg(profit, amount);
}

namespace {

// The conditions on the ledger rows l. The class is matched through the set of goods codes of
// the class, so the rows need no join with the goods before they are summed.
QString SpxsRowsWhere(const TSpxsFilter& f, QVariantList& params) {
  TStatWhere w;
  AddLedgerRowsCond(w, QStringLiteral("l"), {QStringLiteral("xs"), QStringLiteral("xt")}, f.from, f.to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), f.warehouse);
  if (f.docKind == QStringLiteral("销售单"))
    w.add(QStringLiteral("l.gl_flag='xs'"));
  else if (f.docKind == QStringLiteral("退货单"))
    w.add(QStringLiteral("l.gl_flag='xt'"));
  if (!f.handler.isEmpty() && f.handler != QStringLiteral("所有员工")) w.add(QStringLiteral("l.u_name=?"), {f.handler});
  if (!f.customerSn.isEmpty()) w.add(QStringLiteral("l.ghs_sn=?"), {f.customerSn});
  AddKeyCond(w, {QStringLiteral("l.g_sn"), QStringLiteral("l.g_jm"), QStringLiteral("l.g_name"), QStringLiteral("l.gg_name")},
             StatSearchText(f.key), false);
  TStatWhere cls;
  AddClassCond(cls, QStringLiteral("g.gc_sn"), f.classSn);
  if (!cls.sql.isEmpty())
    w.add(QStringLiteral("l.g_sn in (select g.g_sn from tzb_goods g where 1=1") + cls.sql + QStringLiteral(")"),
          cls.params);
  params = w.params;
  return QStringLiteral(" where 1=1") + w.sql;
}

// The first goods row of a code (goods entered twice under one code must not double a line).
const QString kSpxsGoodsOf = QStringLiteral("g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=%1)");

const QString kSpxsSums = QStringLiteral(
    "coalesce(sum(l.gl_sl),0) as sl, coalesce(sum(l.gl_zcb),0) as zcb, coalesce(sum(l.gl_zje),0) as zje, "
    "coalesce(sum(l.gl_lr),0) as lr, coalesce(sum(l.gl_je),0) as je, coalesce(sum(l.gl_taxje),0) as taxje, ");

}  // namespace

double SpxsMargin(double profit, double amount) {
  if (std::abs(amount) < 0.000001) return 0;
  return StatRatio(profit, amount, true);
}

void RunSpxsDetail(TQuery& q, const TSpxsFilter& f) {
  QVariantList params;
  // The maker is read per row from the first goods row of the code: a join with the goods (by
  // the least row key of the code) would make the planner walk the ledger in index order and
  // fetch every row at random.
  const QString from = QStringLiteral(" from tzb_goodslist l") + SpxsRowsWhere(f, params);
  OpenQuery(q,
            QStringLiteral("select l.id, l.g_sn, l.g_name, l.gl_djh, l.gl_kdrq, l.dw_name, l.gl_dj, l.gl_sl, l.gl_zje, "
                           "l.gl_tax, l.gl_taxdj, l.gl_je, l.gl_taxje, l.gl_lr, l.gg_name, l.color_name, l.ghs_name, "
                           "l.u_name, l.ck_name, l.g_jm, l.gl_cbj, l.gl_zcb, l.gl_bz, ") +
                SpxsMarginSql(QStringLiteral("l.gl_lr"), QStringLiteral("l.gl_je")) +
                QStringLiteral(" as lrl, (select g.g_sccs from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as g_sccs") + from + QStringLiteral(" order by +l.gl_kdrq desc, l.id desc"),
            params);
}

// Sums per goods code over the matching rows.
static QString SpxsPerGoodsSql(const TSpxsFilter& f, QVariantList& params) {
  return QStringLiteral("select l.g_sn, max(l.g_name) as gname, ") + kSpxsSums +
         QStringLiteral("0 as unused from tzb_goodslist l") + SpxsRowsWhere(f, params) + QStringLiteral(" group by l.g_sn");
}

void RunSpxsGoods(TQuery& q, const TSpxsFilter& f) {
  QVariantList params;
  const QString per = SpxsPerGoodsSql(f, params);
  OpenQuery(q,
            QStringLiteral("select x.g_sn, x.gname, coalesce((select s.ghs_name from tzb_ghsxx s where s.ghs_sn=g.ghs_sn "
                           "order by s.id limit 1),'') as ghsname, x.sl, x.zcb, x.zje, x.lr, x.je, x.taxje, ") +
                SpxsMarginSql(QStringLiteral("x.lr"), QStringLiteral("x.je")) + QStringLiteral(" as lrl from (") + per +
                QStringLiteral(") x left join tzb_goods g on ") + kSpxsGoodsOf.arg(QStringLiteral("x.g_sn")) +
                QStringLiteral(" order by x.g_sn"),
            params);
}

void RunSpxsClasses(TQuery& q, const TSpxsFilter& f) {
  QVariantList params;
  const QString per = SpxsPerGoodsSql(f, params);
  OpenQuery(q,
            QStringLiteral("select coalesce(g.gc_sn,'') as gc_sn, "
                           "coalesce((select c.gc_name from tzb_goodsclass c where c.gc_sn=g.gc_sn "
                           "order by c.id limit 1),'') as gcname, sum(x.sl) as sl, sum(x.zje) as zje, sum(x.je) as je, "
                           "sum(x.taxje) as taxje, sum(x.lr) as lr, sum(x.zcb) as zcb, ") +
                SpxsMarginSql(QStringLiteral("sum(x.lr)"), QStringLiteral("sum(x.je)")) + QStringLiteral(" as lrl from (") +
                per + QStringLiteral(") x left join tzb_goods g on ") + kSpxsGoodsOf.arg(QStringLiteral("x.g_sn")) +
                QStringLiteral(" group by coalesce(g.gc_sn,'') order by coalesce(g.gc_sn,'')"),
            params);
}

void RunSpxsDayGoods(TQuery& q, const QDate& day) {
  TSpxsFilter f;
  f.from = f.to = day;
  RunSpxsGoods(q, f);
}

void RunSpxsDayClasses(TQuery& q, const QDate& day) {
  TSpxsFilter f;
  f.from = f.to = day;
  RunSpxsClasses(q, f);
}

const std::vector<TSpxsColumn>& SpxsGoodsColumns() {
  using K = SpxsColumnKind;
  static const std::vector<TSpxsColumn> columns{
      {"g_sn", "商品编号"},        {"gname", "商品名称"},     {"ghsname", "最近供货商名称"},
      {"sl", "销售数量", K::Qty}, {"je", "金额", K::Money},   {"taxje", "税额", K::Money},
      {"zcb", "总成本", K::Money}, {"zje", "总销售额", K::Money}, {"lr", "毛利", K::Money},
      {"lrl", "毛利率(%)", K::Margin}};
  return columns;
}

const std::vector<TSpxsColumn>& SpxsClassColumns() {
  using K = SpxsColumnKind;
  static const std::vector<TSpxsColumn> columns{
      {"gc_sn", "gc_sn", K::Text, true}, {"gcname", "类别名称"},     {"sl", "销售数量", K::Qty},
      {"je", "金额", K::Money},          {"taxje", "税额", K::Money}, {"zcb", "总成本", K::Money},
      {"zje", "总销售额", K::Money},     {"lr", "毛利", K::Money},    {"lrl", "毛利率(%)", K::Margin}};
  return columns;
}
