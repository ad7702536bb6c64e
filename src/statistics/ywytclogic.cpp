#include "statistics/ywytclogic.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "statistics/statfilter.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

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
  return QStringLiteral("(coalesce(u.u_zdlr,0)=0 or qw_round(l.gl_dj-l.gl_cbj,%1)>qw_round(u.u_zdlr,%1))").arg(d);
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
  // Payments on approved sales and returns, in the operator's warehouses when restricted. Each
  // payment of the period looks its document up by number: the period holds far fewer payments
  // than the year holds approved documents, which a list of them would first have to gather.
  for (const auto& [table, status] : {std::pair{"tzb_lsxsd", "ls_status"}, std::pair{"tzb_xsthd", "th_status"}}) {
    p << c.start << c.end;
    QString docs = QStringLiteral("select 1 from %1 d where d.gl_djh=k.gl_djh and d.%2=1")
                       .arg(QLatin1String(table), QLatin1String(status));
    docs += c.warehouseCond(QStringLiteral("d.ck_sn"), p);
    parts << ledger + QStringLiteral(" and exists (") + docs + QStringLiteral(") group by k.u_sn");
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

  // The partial sums are gathered once and both rows of each salesman read them.
  const QString sums = QStringLiteral("with x as materialized (") + parts.join(QStringLiteral(" union all ")) +
                       QStringLiteral(") ");
  QVariantList tail;
  const QString who = c.salesmanCond(tail);
  const QString from = QStringLiteral(" from x join tzb_user u on ") + kYwyTcUserByKey.arg(QStringLiteral("x.usn")) +
                       QStringLiteral(" where u.u_tcfs=0 and u.u_tc>0") + who + QStringLiteral(" group by u.u_sn");
  QVariantList params = p;
  for (int row = 0; row < 2; ++row) params << c.op << tail;
  YwyTcInsert(sums +
                  QStringLiteral("select u.u_sn, max(u.u_name), '业务员按销售额提成', '1001', sum(x.kc), sum(x.kczje), 0, 0, 0, "
                                 "sum(x.kczje)*max(u.u_tc)*0.01, 0, max(u.u_tc), ?") +
                  from +
                  QStringLiteral(" union all select u.u_sn, max(u.u_name), '业务员按销售额提成欠款', '1002', 0, "
                                 "sum(x.kczje-x.kc), 0, 0, 0, sum(x.kczje-x.kc)*max(u.u_tc)*0.01, 0, max(u.u_tc), ?") +
                  from,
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
  // The first goods row of each code is gathered once (a few thousand goods) and each ledger row
  // finds it by its code, not a lookup of the code's first row per ledger row.
  QString sql = QStringLiteral(" from tzb_goodslist l cross join tzb_user u on ") + kYwyTcUserByName.arg(QStringLiteral("l.u_name")) +
                QStringLiteral(" left join (select g_sn, min(id) as id from tzb_goods group by g_sn) fg on fg.g_sn=l.g_sn "
                               "left join tzb_goods g on g.id=fg.id") +
                QStringLiteral(" where l.gl_flag in ('xs','xt') and l.gl_kdrq between ? and ? and ") + goodsCond;
  sql += c.warehouseCond(QStringLiteral("l.ck_sn"), p);
  if (giftsOut) sql += QStringLiteral(" and not ") + kYwyTcGift;
  sql += c.salesmanCond(p);
  return sql + QStringLiteral(" group by u.u_sn");
}

// One commission part read from the period's ledger rows: which rows it takes (over the ledger
// row l, its staff row u and goods row g) and what its summary row shows, per salesman and
// goods rule (0 for the goods without one).
struct TYwyTcRowsPart {
  QString cond;
  QString caption, flag;  // hz_txt2, hz_flag
  QStringList figures;    // hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, hz_glkc, hz_glkczje
};

// Salesman by profit: the goods without a rule of their own sold by staff paid by profit.
TYwyTcRowsPart YwyTcSalesmanProfit(const TYwyTcCtx& c) {
  const bool till = c.in.rules == YwyTcRules::Till;
  // The till's discount and gift rows of sales: their own profit, whatever the minimum.
  const QString extra = till ? QStringLiteral("(l.gl_flag='xs' and (l.g_sn='00000000' or ") + kYwyTcGift +
                                   QStringLiteral("))")
                             : QStringLiteral("0");
  // The threshold is tested on the undiscounted unit profit; what earns is the discounted one
  // (the undiscounted one at the till).
  const QString price = till ? QStringLiteral("l.gl_dj") : QStringLiteral("l.gl_dj*coalesce(l.gl_dzl,1)");
  QString cond =
      QStringLiteral("coalesce(g.g_tclb,0)=0 and u.u_tcfs=1 and u.u_tc>0 and (%1 or %2)").arg(extra, YwyTcAboveMinimum());
  if (!till && c.in.noGifts && c.in.rules == YwyTcRules::Salesman) cond += QStringLiteral(" and not ") + kYwyTcGift;
  const QString base = QStringLiteral("sum(case when %1 then l.gl_lr else (%2-l.gl_cbj-coalesce(u.u_zdlr,0))*l.gl_sl end)")
                           .arg(extra, price);
  return {cond,
          QStringLiteral("'业务员按利润提成'"),
          QStringLiteral("'2001'"),
          {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("sum(l.gl_lr)"), base, QStringLiteral("0"),
           base + QStringLiteral("*max(u.u_tc)*0.01"), QStringLiteral("max(coalesce(u.u_zdlr,0))"),
           QStringLiteral("max(u.u_tc)")}};
}

// The goods with their own rule (1 per piece, 2 by amount, 3 by profit): one row per salesman
// and rule.
TYwyTcRowsPart YwyTcGoods(const TYwyTcCtx& c, const QList<int>& rules) {
  QStringList marks;
  for (int r : rules) marks << QString::number(r);
  QString cond = QStringLiteral("g.g_tclb in (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
  // Gifts leave the per-piece and by-profit bases when asked, never the by-amount one.
  if (c.in.noGifts && c.in.rules == YwyTcRules::Salesman)
    cond += QStringLiteral(" and (g.g_tclb=2 or not ") + kYwyTcGift + QStringLiteral(")");
  return {cond,
          QStringLiteral("case when g.g_tclb=1 then '商品按件提成' when g.g_tclb=2 then '商品按金额提成' else '商品按利润提成' end"),
          QStringLiteral("case when g.g_tclb=1 then '3001' when g.g_tclb=2 then '4001' else '5001' end"),
          {QStringLiteral("case when g.g_tclb=2 then sum(l.gl_zje) else 0 end"),
           QStringLiteral("case when g.g_tclb=2 then sum(l.gl_zje) else 0 end"),
           QStringLiteral("case when g.g_tclb=3 then sum(l.gl_lr) else 0 end"),
           QStringLiteral("case when g.g_tclb=3 then sum(l.gl_lr) else 0 end"),
           QStringLiteral("case when g.g_tclb=1 then sum(l.gl_sl) else 0 end"),
           QStringLiteral("case when g.g_tclb=1 then sum(l.gl_sl*coalesce(g.g_tc,0)) when g.g_tclb=2 then "
                          "sum(l.gl_zje*coalesce(g.g_tc,0))*0.01 else sum(l.gl_lr*coalesce(g.g_tc,0))*0.01 end"),
           QStringLiteral("0"), QStringLiteral("0")}};
}

// The wanted parts of salesman profit (rule 0) and goods rules in one walk over the period's
// rows, grouped per salesman and goods rule: the parts take disjoint rows (a goods item has a
// rule or none), so each group belongs to one part and shows that part's row.
void YwyTcLedgerParts(const TYwyTcCtx& c, const std::optional<TYwyTcRowsPart>& profit,
                      const std::optional<TYwyTcRowsPart>& goods) {
  if (!profit && !goods) return;
  const QString rule = QStringLiteral("coalesce(g.g_tclb,0)");
  // One value of each group's row: the part's own expression, or with both parts each's by the rule.
  auto pick = [&](auto of) {
    if (!profit || !goods) return of(profit ? *profit : *goods);
    return QStringLiteral("case when %1=0 then %2 else %3 end").arg(rule, of(*profit), of(*goods));
  };
  const QString cond = profit && goods ? QStringLiteral("((%1) or (%2))").arg(profit->cond, goods->cond)
                                       : u'(' + (profit ? *profit : *goods).cond + u')';
  QStringList values{pick([](const TYwyTcRowsPart& x) { return x.caption; }),
                     pick([](const TYwyTcRowsPart& x) { return x.flag; })};
  for (int i = 0; i < 8; ++i) values << pick([i](const TYwyTcRowsPart& x) { return x.figures.at(i); });
  QVariantList p{c.op};
  const QString rows = YwyTcLedgerRows(c, cond, false, p) + QStringLiteral(", ") + rule;
  YwyTcInsert(QStringLiteral("select u.u_sn, max(u.u_name), ") + values.join(QStringLiteral(", ")) +
                  QStringLiteral(", ?") + rows,
              p);
}

// The detail's goods fields of a ledger row l, or empty ones for a payment.
const QString kYwyTcGoodsFields = QStringLiteral(
    "l.g_sn, l.g_name, l.dw_name, l.gg_name, l.color_name, l.gl_djh, l.gl_kdrq, l.ghs_sn, l.ghs_name, l.gl_sl, "
    "l.gl_taxdj");
const QString kYwyTcNoGoods = QStringLiteral("'' as g_sn, '' as g_name, '' as dw_name, '' as gg_name, '' as color_name");

// One detail select per ledger row of a part; exprs: gl_zje, gl_lr, u_tc, u_zdlr, tcje.
QString YwyTcDetailLedger(const TYwyTcCtx& c, const QString& caption, const QString& kind, const QString& goodsCond,
                          bool giftsOut, const QStringList& exprs, QVariantList& p) {
  static const char* const names[] = {"gl_zje", "gl_lr", "u_tc", "u_zdlr", "tcje"};
  QStringList named;
  for (int i = 0; i < 5; ++i) named << exprs.at(i) + QStringLiteral(" as ") + QLatin1String(names[i]);
  const QString values = named.join(QStringLiteral(", "));
  p << caption << kind;
  QString rows = YwyTcLedgerRows(c, goodsCond, giftsOut, p);
  rows.chop(QStringLiteral(" group by u.u_sn").size());
  return QStringLiteral("select u.u_sn, u.u_name, ? as tcfs, ? as dsort, ") + kYwyTcGoodsFields + QStringLiteral(", ") +
         values + QStringLiteral(", l.gl_cbj, l.gl_zcb") + rows;
}

}  // namespace

void RunYwyTcDetail(TQuery& q, const TYwyTcInput& in) {
  const TYwyTcCtx c{in, Session().CurOperatorName, StatPeriodStart(in.from), StatPeriodEnd(in.to)};
  QVariantList p;
  QStringList parts;
  // Columns after the goods fields: gl_zje, gl_lr, u_tc, u_zdlr, tcje, gl_cbj, gl_zcb.
  if (c.wants(YwyTcCategory::SalesmanAmount)) {
    const QString amountStaff = QStringLiteral(" and u.u_tcfs=0 and u.u_tc>0");
    // Payments on sales and returns of the same customer.
    for (const auto& [table, status] : {std::pair{"tzb_lsxsd", "ls_status"}, std::pair{"tzb_xsthd", "th_status"}}) {
      p << QStringLiteral("业务员按销售额提成") << c.start << c.end;
      QString sql = QStringLiteral(
          "select u.u_sn, u.u_name, ? as tcfs, '1001' as dsort, ") + kYwyTcNoGoods +
          QStringLiteral(", k.gl_djh, k.k_rq as gl_kdrq, k.k_ghskh as ghs_sn, coalesce((select kh.kh_name from tzb_khxx kh "
                         "where kh.kh_sn=k.k_ghskh order by kh.id limit 1),'') as ghs_name, 0 as gl_sl, 0 as gl_taxdj, "
                         "k.k_sfje as gl_zje, 0 as gl_lr, u.u_tc, u.u_zdlr, k.k_sfje*u.u_tc*0.01 as tcje, 0 as gl_cbj, "
                         "0 as gl_zcb from tzb_ysyfk k join %1 d on d.gl_djh=k.gl_djh and d.kh_sn=k.k_ghskh and d.%2=1 "
                         "join tzb_user u on ")
              .arg(QLatin1String(table), QLatin1String(status)) +
          kYwyTcUserByKey.arg(QStringLiteral("k.u_sn")) +
          QStringLiteral(" where k.k_type='kh' and k.k_rq between ? and ? and abs(coalesce(k.k_sfje,0))>0.000001") +
          amountStaff;
      sql += c.warehouseCond(QStringLiteral("d.ck_sn"), p);
      sql += c.salesmanCond(p);
      parts << sql;
    }
    // Collections, never restricted.
    p << QStringLiteral("业务员按销售额提成") << c.start << c.end;
    QString sk = QStringLiteral("select u.u_sn, u.u_name, ? as tcfs, '1001' as dsort, ") + kYwyTcNoGoods +
                 QStringLiteral(", k.gl_djh, k.k_rq, k.k_ghskh, coalesce((select kh.kh_name from tzb_khxx kh "
                                "where kh.kh_sn=k.k_ghskh order by kh.id limit 1),''), 0, 0, k.k_sfje-k.k_yfje, 0, "
                                "u.u_tc, u.u_zdlr, k.k_sfje*u.u_tc*0.01, 0, 0 from tzb_ysyfk k join tzb_user u on ") +
                 kYwyTcUserByKey.arg(QStringLiteral("k.u_sn")) +
                 QStringLiteral(" where k.k_type='kh' and k.k_djlx='SK' and k.k_rq between ? and ?") + amountStaff;
    sk += c.salesmanCond(p);
    parts << sk;
    // Ledger rows of goods with their own rule, taken out of the base.
    QString own = YwyTcDetailLedger(c, QStringLiteral("业务员按销售额提成-扣除商品提成"), QStringLiteral("1001"),
                                    QStringLiteral("coalesce(g.g_tclb,0)<>0 and abs(coalesce(l.gl_zje,0))>0.000001 and "
                                                   "u.u_tcfs=0 and u.u_tc>0"),
                                    false,
                                    {QStringLiteral("-l.gl_zje"), QStringLiteral("0"), QStringLiteral("u.u_tc"), QStringLiteral("u.u_zdlr"),
                                     QStringLiteral("-l.gl_zje*u.u_tc*0.01")}, p);
    parts << own;
    // Each salesman's shortfall over all his customer rows of the period.
    p << QStringLiteral("业务员按销售额提成欠款") << c.start << c.start << c.end;
    QString due = QStringLiteral("select u.u_sn, max(u.u_name), ? as tcfs, '1002' as dsort, ") + kYwyTcNoGoods +
                  QStringLiteral(", '', ?, '', '', 0, 0, -sum(k.k_yfje-k.k_sfje), 0, max(u.u_tc), max(u.u_zdlr), "
                                 "-sum(k.k_yfje-k.k_sfje)*max(u.u_tc)*0.01, 0, 0 from tzb_ysyfk k join tzb_user u on ") +
                  kYwyTcUserByKey.arg(QStringLiteral("k.u_sn")) +
                  QStringLiteral(" where k.k_type='kh' and k.k_rq between ? and ?") + amountStaff;
    due += c.salesmanCond(p);
    parts << due + QStringLiteral(" group by u.u_sn");
  }
  if (c.wants(YwyTcCategory::SalesmanProfit)) {
    const QString earn = QStringLiteral("(l.gl_dj*coalesce(l.gl_dzl,1)-l.gl_cbj-coalesce(u.u_zdlr,0))*l.gl_sl");
    parts << YwyTcDetailLedger(c, QStringLiteral("业务员按利润提成"), QStringLiteral("2001"),
                               QStringLiteral("coalesce(g.g_tclb,0)=0 and u.u_tcfs=1 and u.u_tc>0 and ") +
                                   YwyTcAboveMinimum(),
                               c.in.noGifts,
                               {QStringLiteral("l.gl_zje"), earn, QStringLiteral("u.u_tc"), QStringLiteral("u.u_zdlr"),
                                earn + QStringLiteral("*u.u_tc*0.01")}, p);
  }
  if (c.wants(YwyTcCategory::GoodsPiece))
    parts << YwyTcDetailLedger(c, QStringLiteral("商品按件提成"), QStringLiteral("3001"), QStringLiteral("g.g_tclb=1"),
                               c.in.noGifts, {QStringLiteral("l.gl_zje"), QStringLiteral("0"), QStringLiteral("g.g_tc"), QStringLiteral("0"),
                                QStringLiteral("l.gl_sl*coalesce(g.g_tc,0)")}, p);
  if (c.wants(YwyTcCategory::GoodsAmount))
    parts << YwyTcDetailLedger(c, QStringLiteral("商品按金额提成"), QStringLiteral("4001"), QStringLiteral("g.g_tclb=2"),
                               false, {QStringLiteral("l.gl_zje"), QStringLiteral("0"), QStringLiteral("g.g_tc"), QStringLiteral("0"),
                                QStringLiteral("l.gl_zje*coalesce(g.g_tc,0)*0.01")}, p);
  if (c.wants(YwyTcCategory::GoodsProfit))
    parts << YwyTcDetailLedger(c, QStringLiteral("商品按利润提成"), QStringLiteral("5001"), QStringLiteral("g.g_tclb=3"),
                               c.in.noGifts, {QStringLiteral("l.gl_zje"), QStringLiteral("l.gl_lr"), QStringLiteral("g.g_tc"), QStringLiteral("0"),
                                QStringLiteral("l.gl_lr*coalesce(g.g_tc,0)*0.01")},
                               p);
  OpenQuery(q, QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
                   QStringLiteral(") x order by 1, 4, 11 desc"),
            p);
}

const QStringList& YwyTcCategoryNames() {
  static const QStringList names{QStringLiteral("全部类别"),       QStringLiteral("业务员按销售额提成"),
                                 QStringLiteral("业务员按毛利提成"), QStringLiteral("商品按件数提成"),
                                 QStringLiteral("商品按销售额提成"), QStringLiteral("商品按毛利提成")};
  return names;
}

void ComputeYwyTc(const TYwyTcInput& in) {
  const TYwyTcCtx c{in, Session().CurOperatorName, StatPeriodStart(in.from), StatPeriodEnd(in.to)};
  Transaction t;
  ExecSql(QStringLiteral("delete from tzb_tzbhz where a_name=?"), {c.op});
  if (c.wants(YwyTcCategory::SalesmanAmount)) YwyTcSalesmanAmount(c);
  std::optional<TYwyTcRowsPart> profit, goods;
  if (c.wants(YwyTcCategory::SalesmanProfit)) profit = YwyTcSalesmanProfit(c);
  QList<int> goodsRules;
  if (c.wants(YwyTcCategory::GoodsPiece)) goodsRules << 1;
  if (c.wants(YwyTcCategory::GoodsAmount)) goodsRules << 2;
  if (c.wants(YwyTcCategory::GoodsProfit)) goodsRules << 3;
  if (!goodsRules.isEmpty()) goods = YwyTcGoods(c, goodsRules);
  YwyTcLedgerParts(c, profit, goods);
  // A shortfall that pays nothing is no row.
  ExecSql(QStringLiteral("delete from tzb_tzbhz where a_name=? and hz_flag='1002' and abs(coalesce(hz_ckzje,0))<0.000001"),
          {c.op});
  t.commit();
}

void OpenYwyTcSummary(TQuery& q) {
  OpenQuery(q,
            QStringLiteral("select id, g_sn, hz_txt1, hz_txt2, hz_flag, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, "
                           "hz_glkczje, hz_glkc, hz_ckzje from tzb_tzbhz where a_name=? order by g_sn, hz_flag"),
            {Session().CurOperatorName});
}

void RunYwyTcDay(TQuery& q, const QDate& day) {
  TYwyTcInput in;
  in.from = in.to = day;
  ComputeYwyTc(in);
  OpenYwyTcSummary(q);
}

const std::vector<TYwyTcColumn>& YwyTcSummaryColumns() {
  static const std::vector<TYwyTcColumn> columns{
      {"g_sn", "业务员编号", false},  {"hz_txt1", "业务员姓名", false}, {"hz_txt2", "统计类别", false},
      {"hz_kc", "销售金额", true},     {"hz_kczje", "可提成金额", true},  {"hz_rksl", "销售毛利", true},
      {"hz_rkzje", "可提成毛利", true}, {"hz_cksl", "提成数量", true},    {"hz_glkczje", "提成比例", false},
      {"hz_glkc", "最低提成毛利", false}, {"hz_ckzje", "提成金额", true}};
  return columns;
}
