#pragma once
// The salesman statistics' statements as they were before they were made faster, kept to time
// the new ones against in the same run and to compare their rows.
#include "base/datamodule.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "statistics/statfilter.h"
#include "statistics/ywytclogic.h"
#include "statistics/ywyxstjlogic.h"

#include <algorithm>

namespace before {


// The conditions and values every part of one computation shares.
struct TYwyTcCtx {
  const TYwyTcInput& in;
  QString op;
  QString start, end;
  bool wants(YwyTcCategory c) const { return in.category == YwyTcCategory::All || in.category == c; }
  // The salesman u of the part, when one is chosen.
  QString salesmanCond(QVariantList& p) const {
    if (in.salesmanSn.isEmpty() || in.salesmanSn == QLatin1String("-1")) return {};
    p << in.salesmanSn;
    return QStringLiteral(" and u.u_sn=?");
  }
  QString warehouseCond(const QString& ckColumn, QVariantList& p) const {
    if (!in.restrict) return {};
    p << Session().CurOperatorSn;
    return QStringLiteral(" and %1 in (select ck_sn from tzb_ckxx where ").arg(ckColumn) + WarehouseOperatorCond() +
           QStringLiteral(")");
  }
};

// The first staff row of a key or a name (a key entered twice must not pay twice).
const QString kYwyTcUserByKey = QStringLiteral("u.id=(select min(u2.id) from tzb_user u2 where u2.u_sn=%1)");
const QString kYwyTcUserByName = QStringLiteral("u.id=(select min(u2.id) from tzb_user u2 where u2.u_name=%1)");
const QString kYwyTcGoodsOf = QStringLiteral("g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=%1)");
// A gift row of the ledger: its goods name ends with the marker.
const QString kYwyTcGift = QStringLiteral("substr(coalesce(l.g_name,''),-4)='(赠品)'");

// A salesman's unit profit above his minimum: money compared at the money decimals, so that a
// profit of exactly the minimum (10.31 - 5.31 against 5) is not above it through a binary rest.
QString YwyTcAboveMinimum() {
  const QString d = QString::number(std::clamp(Session().MoneyDecimals, 0, 8));
  return QStringLiteral("(coalesce(u.u_zdlr,0)=0 or round(l.gl_dj-l.gl_cbj,%1)>round(u.u_zdlr,%1))").arg(d);
}

void YwyTcInsert(const QString& select, const QVariantList& params) {
  ExecSql(QStringLiteral("insert into tzb_tzbhz (g_sn, hz_txt1, hz_txt2, hz_flag, hz_kc, hz_kczje, hz_rksl, hz_rkzje, "
                         "hz_cksl, hz_ckzje, hz_glkc, hz_glkczje, a_name) ") +
              select,
          params);
}

// Salesman by amount: the partial sums of each source ("101"), totalled per salesman into the
// "1001" row and its shortfall "1002" (received less than due).
void YwyTcSalesmanAmount(const TYwyTcCtx& c) {
  QVariantList p;
  QStringList parts;
  const QString ledger = QStringLiteral(
      "select k.u_sn as usn, sum(k.k_yfje) as kc, sum(k.k_sfje) as kczje from tzb_ysyfk k "
      "where k.k_type='kh' and k.k_rq between ? and ?");
  // Payments on approved sales and returns, in the operator's warehouses when restricted.
  for (const auto& [table, status] : {std::pair{"tzb_lsxsd", "ls_status"}, std::pair{"tzb_xsthd", "th_status"}}) {
    p << c.start << c.end;
    QString docs = QStringLiteral("select d.gl_djh from %1 d where d.%2=1").arg(QLatin1String(table), QLatin1String(status));
    docs += c.warehouseCond(QStringLiteral("d.ck_sn"), p);
    parts << ledger + QStringLiteral(" and k.gl_djh in (") + docs + QStringLiteral(") group by k.u_sn");
  }
  // Receivable and collection registrations, never restricted.
  p << c.start << c.end;
  parts << ledger + QStringLiteral(" and k.k_djlx in ('YS','SK') group by k.u_sn");
  // Lines of goods with their own rule leave the base: sold ones subtracted, returned ones
  // (stored as on the return) added.
  const QString lines = QStringLiteral(
      "select d.u_sn as usn, %1 as kc, %1 as kczje from %2 s join %3 d on d.gl_djh=s.gl_djh "
      "join tzb_goods g on ") + kYwyTcGoodsOf.arg(QStringLiteral("s.g_sn")) +
      QStringLiteral(" where d.%4=1 and d.%5 between ? and ? and coalesce(g.g_tclb,0)<>0");
  p << c.start << c.end;
  QString sold = lines.arg(QStringLiteral("-sum(s.ls_zje)"), QStringLiteral("tzb_lsxssp"), QStringLiteral("tzb_lsxsd"),
                           QStringLiteral("ls_status"), QStringLiteral("ls_xsrq")) +
                 QStringLiteral(" and coalesce(s.t_zp,'')<>'(赠品)'");
  sold += c.warehouseCond(QStringLiteral("d.ck_sn"), p);
  parts << sold + QStringLiteral(" group by d.u_sn");
  p << c.start << c.end;
  QString back = lines.arg(QStringLiteral("sum(s.th_zje)"), QStringLiteral("tzb_xsthsp"), QStringLiteral("tzb_xsthd"),
                           QStringLiteral("th_status"), QStringLiteral("th_xsrq"));
  back += c.warehouseCond(QStringLiteral("d.ck_sn"), p);
  parts << back + QStringLiteral(" group by d.u_sn");

  const QString sums = QStringLiteral("(") + parts.join(QStringLiteral(" union all ")) + QStringLiteral(")");
  QVariantList tail;
  const QString who = c.salesmanCond(tail);
  const QString from = QStringLiteral(" from ") + sums + QStringLiteral(" x join tzb_user u on ") +
                       kYwyTcUserByKey.arg(QStringLiteral("x.usn")) +
                       QStringLiteral(" where u.u_tcfs=0 and u.u_tc>0") + who + QStringLiteral(" group by u.u_sn");
  QVariantList params{c.op};
  params += p;
  params += tail;
  YwyTcInsert(QStringLiteral("select u.u_sn, max(u.u_name), '业务员按销售额提成', '1001', sum(x.kc), sum(x.kczje), 0, 0, 0, "
                             "sum(x.kczje)*max(u.u_tc)*0.01, 0, max(u.u_tc), ?") + from,
              params);
  YwyTcInsert(QStringLiteral("select u.u_sn, max(u.u_name), '业务员按销售额提成欠款', '1002', 0, sum(x.kczje-x.kc), 0, 0, "
                             "0, sum(x.kczje-x.kc)*max(u.u_tc)*0.01, 0, max(u.u_tc), ?") + from,
              params);
}

// The ledger rows of a goods or salesman-profit part: "xs" and "xt" in the period of goods g
// sold by staff u (by name), in the operator's warehouses when restricted, gifts left out
// when asked.
QString YwyTcLedgerRows(const TYwyTcCtx& c, const QString& goodsCond, bool giftsOut, QVariantList& p) {
  giftsOut = giftsOut && c.in.rules == YwyTcRules::Salesman;
  p << c.start << c.end;
  // The ledger rows lead (cross join keeps that order): a staff row is found per ledger row,
  // never the period's rows scanned once per staff member.
  QString sql = QStringLiteral(" from tzb_goodslist l cross join tzb_user u on ") + kYwyTcUserByName.arg(QStringLiteral("l.u_name")) +
                QStringLiteral(" left join tzb_goods g on ") + kYwyTcGoodsOf.arg(QStringLiteral("l.g_sn")) +
                QStringLiteral(" where l.gl_flag in ('xs','xt') and l.gl_kdrq between ? and ? and ") + goodsCond;
  sql += c.warehouseCond(QStringLiteral("l.ck_sn"), p);
  if (giftsOut) sql += QStringLiteral(" and not ") + kYwyTcGift;
  sql += c.salesmanCond(p);
  return sql + QStringLiteral(" group by u.u_sn");
}

void YwyTcSalesmanProfit(const TYwyTcCtx& c) {
  QVariantList p{c.op};
  const bool till = c.in.rules == YwyTcRules::Till;
  // The till's discount and gift rows of sales: their own profit, whatever the minimum.
  const QString extra = till ? QStringLiteral("(l.gl_flag='xs' and (l.g_sn='00000000' or ") + kYwyTcGift +
                                   QStringLiteral("))")
                             : QStringLiteral("0");
  // The threshold is tested on the undiscounted unit profit; what earns is the discounted one
  // (the undiscounted one at the till).
  const QString price = till ? QStringLiteral("l.gl_dj") : QStringLiteral("l.gl_dj*coalesce(l.gl_dzl,1)");
  const QString rows = YwyTcLedgerRows(
      c,
      QStringLiteral("coalesce(g.g_tclb,0)=0 and u.u_tcfs=1 and u.u_tc>0 and (%1 or %2)").arg(extra, YwyTcAboveMinimum()),
      !till && c.in.noGifts, p);
  const QString base = QStringLiteral("sum(case when %1 then l.gl_lr else (%2-l.gl_cbj-coalesce(u.u_zdlr,0))*l.gl_sl end)")
                           .arg(extra, price);
  YwyTcInsert(QStringLiteral("select u.u_sn, max(u.u_name), '业务员按利润提成', '2001', 0, 0, sum(l.gl_lr), %1, 0, "
                             "%1*max(u.u_tc)*0.01, max(coalesce(u.u_zdlr,0)), max(u.u_tc), ?")
                      .arg(base) +
                  rows,
              p);
}

// The goods with their own rule (1 per piece, 2 by amount, 3 by profit), the wanted rules in
// one walk over the period's rows: one row per salesman and rule.
void YwyTcGoods(const TYwyTcCtx& c, const QList<int>& rules) {
  if (rules.isEmpty()) return;
  QVariantList p{c.op};
  QStringList marks;
  for (int r : rules) marks << QString::number(r);
  QString goodsCond = QStringLiteral("g.g_tclb in (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
  // Gifts leave the per-piece and by-profit bases when asked, never the by-amount one.
  if (c.in.noGifts && c.in.rules == YwyTcRules::Salesman)
    goodsCond += QStringLiteral(" and (g.g_tclb=2 or not ") + kYwyTcGift + QStringLiteral(")");
  const QString rows = YwyTcLedgerRows(c, goodsCond, false, p) + QStringLiteral(", g.g_tclb");
  const QString select = QStringLiteral(
      "select u.u_sn, max(u.u_name), "
      "case when g.g_tclb=1 then '商品按件提成' when g.g_tclb=2 then '商品按金额提成' else '商品按利润提成' end, "
      "case when g.g_tclb=1 then '3001' when g.g_tclb=2 then '4001' else '5001' end, "
      "case when g.g_tclb=2 then sum(l.gl_zje) else 0 end, case when g.g_tclb=2 then sum(l.gl_zje) else 0 end, "
      "case when g.g_tclb=3 then sum(l.gl_lr) else 0 end, case when g.g_tclb=3 then sum(l.gl_lr) else 0 end, "
      "case when g.g_tclb=1 then sum(l.gl_sl) else 0 end, "
      "case when g.g_tclb=1 then sum(l.gl_sl*coalesce(g.g_tc,0)) when g.g_tclb=2 then sum(l.gl_zje*coalesce(g.g_tc,0))*0.01 "
      "else sum(l.gl_lr*coalesce(g.g_tc,0))*0.01 end, 0, 0, ?");
  YwyTcInsert(select + rows, p);
}


void ComputeYwyTc(const TYwyTcInput& in) {
  const TYwyTcCtx c{in, Session().CurOperatorName, StatPeriodStart(in.from), StatPeriodEnd(in.to)};
  Transaction t;
  ExecSql(QStringLiteral("delete from tzb_tzbhz where a_name=?"), {c.op});
  if (c.wants(YwyTcCategory::SalesmanAmount)) YwyTcSalesmanAmount(c);
  if (c.wants(YwyTcCategory::SalesmanProfit)) YwyTcSalesmanProfit(c);
  QList<int> goodsRules;
  if (c.wants(YwyTcCategory::GoodsPiece)) goodsRules << 1;
  if (c.wants(YwyTcCategory::GoodsAmount)) goodsRules << 2;
  if (c.wants(YwyTcCategory::GoodsProfit)) goodsRules << 3;
  YwyTcGoods(c, goodsRules);
  // A shortfall that pays nothing is no row.
  ExecSql(QStringLiteral("delete from tzb_tzbhz where a_name=? and hz_flag='1002' and abs(coalesce(hz_ckzje,0))<0.000001"),
          {c.op});
  t.commit();
}


void RunYwyxsGoods(TQuery& q, const TYwyxsFilter& f) {
  TStatWhere w;
  AddLedgerRowsCond(w, QStringLiteral("l"), {QStringLiteral("xs"), QStringLiteral("xt")}, f.from, f.to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), kAllWarehouses);
  if (!f.salesman.isEmpty() && f.salesman != kYwyxsAllStaff) w.add(QStringLiteral("l.u_name=?"), {f.salesman});
  // Summed per goods item and salesman before the goods are joined: a year of rows stays fast.
  // The rows are first summed per code and name as written (a plain byte comparison sorts the
  // year's rows far faster), those sums then per code and name regardless of letter case.
  OpenQuery(q,
            QStringLiteral("select x.g_sn, coalesce(x.u_name,'') as u_name, coalesce(g.g_name,x.gname) as g_name, "
                           "coalesce(g.dw_name,'') as dw_name, coalesce(g.gg_name,'') as gg_name, "
                           "coalesce(g.color_name,'') as color_name, coalesce(g.g_sccs,'') as g_sccs, "
                           "coalesce(g.g_bz,'') as g_bz, coalesce(g.g_kc,0) as g_kc, x.sl, x.je, x.taxje, x.zje, x.lr "
                           "from (select y.g_sn collate nocase as g_sn, y.u_name collate nocase as u_name, "
                           "max(y.gname collate nocase) as gname, sum(y.sl) as sl, sum(y.je) as je, "
                           "sum(y.taxje) as taxje, sum(y.zje) as zje, sum(y.lr) as lr "
                           "from (select l.g_sn collate binary as g_sn, l.u_name collate binary as u_name, "
                           "max(l.g_name) as gname, sum(l.gl_sl) as sl, sum(l.gl_je) as je, sum(l.gl_taxje) as taxje, "
                           "sum(l.gl_zje) as zje, sum(l.gl_lr) as lr from tzb_goodslist l where 1=1") +
                w.sql +
                QStringLiteral(" group by 1, 2) y group by y.g_sn collate nocase, y.u_name collate nocase) x "
                               "left join tzb_goods g on "
                               "g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=x.g_sn) "
                               "order by x.g_sn, coalesce(x.u_name,'')"),
            w.params);
}

}  // namespace before
