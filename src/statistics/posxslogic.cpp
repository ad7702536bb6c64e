#include "statistics/posxslogic.h"

#include "base/datamodule.h"
#include "ledger/poscash.h"
#include "ledger/poshandover.h"
#include "document/docquery.h"
#include "statistics/statfilter.h"

namespace {

// The receipt header d with its warehouse restriction and period. With walk, a period holding a
// large share of the receipts is read in one pass rather than row by row through the date index
// (the unary + keeps the planner off it): the goods totals then walk the receipts' number index,
// which carries the date, warehouse and note, in number order, and find the lines in the order
// of the lines' number index.
TStatWhere PosxsHeaderWhere(const TPosxsPeriod& p, bool walk = false) {
  TStatWhere w;
  const QVariantList range = QueryRangeParams(p.from, p.to);
  const bool large = walk && StatPeriodIsLarge(QStringLiteral("tzb_posxsd"), QStringLiteral("pos_xsrq"),
                                               range.value(0).toString(), range.value(1).toString());
  w.add((large ? QStringLiteral("+") : QString()) + QStringLiteral("d.pos_xsrq between ? and ?"), range);
  AddWarehouseCond(w, QStringLiteral("d.ck_sn"), kAllWarehouses);
  return w;
}

TStatWhere PosxsMomentWhere(const TPosxsMoments& p) {
  TStatWhere w;
  const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  w.add(QStringLiteral("d.pos_xsrq between ? and ?"), {p.from.toString(fmt), p.to.toString(fmt)});
  AddWarehouseCond(w, QStringLiteral("d.ck_sn"), kAllWarehouses);
  return w;
}

void PosxsEquals(TStatWhere& w, const QString& column, const QString& value) {
  if (!value.isEmpty()) w.add(column + QStringLiteral("=?"), {value});
}

// The master row of a key, one per key (a code entered twice must not double a line): the
// small master tables are grouped once rather than looked up row by row.
QString PosxsFirst(const QString& table, const QString& alias, const QString& key, const QString& on,
                   const QStringList& columns) {
  QStringList picked;
  for (const QString& c : columns) picked << QStringLiteral("min(%1) as %1").arg(c);
  return QStringLiteral(" left join (select %1, %2 from %3 group by %1) %4 on %4.%1=%5")
      .arg(key, picked.join(QStringLiteral(", ")), table, alias, on);
}

const QStringList kPosxsGoodsColumns{QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("dw_name"),
                                     QStringLiteral("gg_name"), QStringLiteral("color_name"), QStringLiteral("g_bz"),
                                     QStringLiteral("g_sccs")};

QString PosxsMarginSql(const QString& profit, const QString& amount) {
  return QStringLiteral("case when abs(coalesce(%2,0))<0.000001 then 0 else qw_round((%1)*100.0/(%2),2) end")
      .arg(profit, amount);
}

const QString kPosxsLedgerRows = QStringLiteral(" from tzb_goodslist l where l.gl_flag in ('xs','xt') and l.gl_fdmc='99'");

TStatWhere PosxsLedgerWhere(const TPosxsPeriod& p) {
  TStatWhere w;
  AddPeriodCond(w, QStringLiteral("l.gl_kdrq"), p.from, p.to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), kAllWarehouses);
  return w;
}

const QString kPosxsRankSums = QStringLiteral(
    "coalesce(sum(l.gl_sl),0) as sl, coalesce(sum(l.gl_zje),0) as zje, coalesce(sum(l.gl_lr),0) as lr");

}  // namespace

void RunPosReceipts(TQuery& q, const TPosxsPeriod& p, const QString& clerkSn, const QString& cashier) {
  TStatWhere w = PosxsHeaderWhere(p);
  PosxsEquals(w, QStringLiteral("d.u_sn"), clerkSn);
  PosxsEquals(w, QStringLiteral("d.a_name"), cashier);
  OpenQuery(q,
            QStringLiteral("select d.id, d.pos_xsrq, d.gl_djh, d.pos_yfje, d.pos_sfje, d.pos_xj, d.pos_czk, d.pos_yhk, "
                           "d.pos_djq, d.pos_mlje, d.pos_wxje, d.pos_zfbje, d.pos_yhzkje, d.pos_zlje, d.a_name, d.u_sn, "
                           "coalesce(u.u_name,'') as u_name, d.pos_note, coalesce(c.ck_name,'') as ck_name "
                           "from tzb_posxsd d") +
                PosxsFirst(QStringLiteral("tzb_user"), QStringLiteral("u"), QStringLiteral("u_sn"), QStringLiteral("d.u_sn"),
                           {QStringLiteral("u_name")}) +
                PosxsFirst(QStringLiteral("tzb_ckxx"), QStringLiteral("c"), QStringLiteral("ck_sn"), QStringLiteral("d.ck_sn"),
                           {QStringLiteral("ck_name")}) +
                QStringLiteral(" where 1=1") + w.sql + QStringLiteral(" order by d.pos_xsrq desc, d.id desc"),
            w.params);
}

void RunPosLines(TQuery& q, const TPosxsPeriod& p, const QString& key) {
  const TStatWhere w = PosxsHeaderWhere(p);
  const QString customers = PosxsFirst(QStringLiteral("tzb_khxx"), QStringLiteral("k"), QStringLiteral("kh_sn"),
                                       QStringLiteral("d.kh_sn"), {QStringLiteral("kh_name"), QStringLiteral("kh_jm")});
  const QString goods =
      PosxsFirst(QStringLiteral("tzb_goods"), QStringLiteral("g"), QStringLiteral("g_sn"), QStringLiteral("s.g_sn"), kPosxsGoodsColumns);
  // The key is matched on the name as shown, gift marker included. The number and the
  // customer's texts are the receipt's: they are matched once per receipt of the period, and a
  // line's own texts only when its receipt did not match.
  TStatWhere k;
  QString from = QStringLiteral(" from tzb_posxssp s");
  QString join = QStringLiteral(" join tzb_posxsd d on d.gl_djh=s.gl_djh");
  QString matchingCte;
  QVariantList cteParams, fromParams;
  const QString text = StatSearchText(key);
  if (!text.isEmpty()) {
    TStatWhere receipt = PosxsHeaderWhere(p, true);
    AddKeyCond(receipt,
               {QStringLiteral("d.gl_djh"), QStringLiteral("d.kh_sn"), QStringLiteral("k.kh_name"), QStringLiteral("k.kh_jm")},
               text, false);
    // Computed once (a materialised list the two tests below read): testing the receipts' texts
    // is most of the cost of a keyword.
    matchingCte = QStringLiteral("with pos_mr as materialized (select d.gl_djh from tzb_posxsd d") + customers +
                  QStringLiteral(" where 1=1") + receipt.sql + QStringLiteral(") ");
    const QString matchingReceipts = QStringLiteral("select gl_djh from pos_mr");
    // The line's own texts as the key condition tests a text: its goods code, and the name as
    // shown.
    const QString like = QStringLiteral("instr(upper(%1), upper(?))>0");
    TStatWhere line;
    line.add(like.arg(QStringLiteral("coalesce(s.g_sn,'')")) + QStringLiteral(" or ") +
                 like.arg(QStringLiteral("coalesce(g.g_name,'')||coalesce(s.t_zp,'')")),
             {text, text});
    k.add(QStringLiteral("(d.gl_djh in (") + matchingReceipts + QStringLiteral(") or (1=1") + line.sql +
              QStringLiteral("))"),
          line.params);
    // Only lines that can match are read, found through the indexes rather than by joining every
    // line of the period: those of the matching receipts, those of the goods codes that match
    // on their code or name, and those with a gift marker (whose name as shown is more than the
    // goods name). The full test above then decides.
    from = QStringLiteral(" from (select s.id from tzb_posxssp s where s.gl_djh in (") + matchingReceipts +
           QStringLiteral(") union select s.id from tzb_posxssp s where s.g_sn in (select c.g_sn from (select "
                          "distinct g_sn from tzb_posxssp) c") +
           PosxsFirst(QStringLiteral("tzb_goods"), QStringLiteral("g"), QStringLiteral("g_sn"), QStringLiteral("c.g_sn"),
                      {QStringLiteral("g_name")}) +
           QStringLiteral(" where ") + like.arg(QStringLiteral("coalesce(c.g_sn,'')")) + QStringLiteral(" or ") +
           like.arg(QStringLiteral("coalesce(g.g_name,'')")) +
           QStringLiteral(") union select s.id from tzb_posxssp s where coalesce(s.t_zp,'')<>'') c "
                          "cross join tzb_posxssp s on s.id=c.id");
    // The few candidate lines lead (cross join: the planner would otherwise walk every line of the
    // period and look each up among them), each reaching its receipt by number.
    join = QStringLiteral(" cross join tzb_posxsd d on d.gl_djh=s.gl_djh");
    cteParams = receipt.params;
    fromParams = QVariantList{text, text};
  }
  OpenQuery(q,
            matchingCte + QStringLiteral("select s.id, d.pos_xsrq, s.gl_djh, s.g_sn, "
                           "coalesce(g.g_name,'')||coalesce(s.t_zp,'') as gname, s.pos_dj, s.pos_dzl, s.pos_sl, s.pos_zje, "
                           "coalesce(nullif(s.dw_name,''),g.dw_name,'') as dw_name, coalesce(g.gg_name,'') as gg_name, "
                           "coalesce(g.color_name,'') as color_name, d.kh_sn, coalesce(k.kh_name,'') as kh_name, "
                           "coalesce(k.kh_jm,'') as kh_jm") +
                from + join + goods + customers +
                QStringLiteral(" where 1=1") + w.sql + k.sql + QStringLiteral(" order by d.pos_xsrq desc, s.id"),
            cteParams + fromParams + w.params + k.params);
}

void RunPosGoodsTotals(TQuery& q, const TPosxsPeriod& p, const QString& key) {
  TStatWhere w = PosxsHeaderWhere(p, true);
  w.add(PosTakingsCondition(QStringLiteral("d")));
  TStatWhere k;
  AddKeyCond(k, {QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("x.g_sn")}, StatSearchText(key), false);
  // The lines of the period's receipts summed per goods code first, then named; a line whose goods row is gone has no name to be
  // shown under and is left out. The receipts' numbers (each once, as "in" counts a line once) lead, and each reaches its
  // lines through the lines' number index, which carries the goods code and figures: a line is never tested against the
  // list of numbers one by one.
  OpenQuery(q,
            QStringLiteral("select x.g_sn, g.g_name as gname, x.sl, x.zje from (select s.g_sn, coalesce(sum(s.pos_zsl),0) as sl, "
                           "coalesce(sum(s.pos_zje),0) as zje from (select distinct d.gl_djh from tzb_posxsd d where 1=1") +
                w.sql +
                QStringLiteral(") r cross join tzb_posxssp s on s.gl_djh=r.gl_djh group by s.g_sn) x join (select g_sn, min(g_name) as g_name, min(g_jm) as g_jm from tzb_goods "
                               "group by g_sn) g on g.g_sn=x.g_sn where 1=1") +
                k.sql + QStringLiteral(" order by x.g_sn"),
            w.params + k.params);
}

void RunPosGoodsDetail(TQuery& q, const QString& goodsSn, const TPosxsPeriod& p, const QString& cashier) {
  TStatWhere w = PosxsHeaderWhere(p);
  w.add(PosTakingsCondition(QStringLiteral("d")));
  w.add(QStringLiteral("s.g_sn=?"), {goodsSn});
  PosxsEquals(w, QStringLiteral("s.a_name"), cashier);
  OpenQuery(q,
            QStringLiteral("select s.id, d.pos_xsrq, s.gl_djh, s.pos_dj, s.dw_name, s.pos_dzl, s.pos_sl, s.pos_zje, s.a_name, "
                           "s.pos_zsl from tzb_posxssp s join tzb_posxsd d on d.gl_djh=s.gl_djh where 1=1") +
                w.sql + QStringLiteral(" order by d.pos_xsrq desc, s.id"),
            w.params);
}

void RunPosRankGoods(TQuery& q, const TPosxsPeriod& p, const QString& key) {
  TStatWhere w = PosxsLedgerWhere(p);
  AddKeyCond(w, {QStringLiteral("l.g_sn"), QStringLiteral("l.g_name"), QStringLiteral("l.g_jm")}, StatSearchText(key), false);
  OpenQuery(q,
            QStringLiteral("select x.*, ") + PosxsMarginSql(QStringLiteral("x.lr"), QStringLiteral("x.zje")) +
                QStringLiteral(" as lrl from (select l.g_sn, max(l.g_name) as gname, ") + kPosxsRankSums + kPosxsLedgerRows +
                w.sql + QStringLiteral(" group by l.g_sn) x order by x.g_sn"),
            w.params);
}

void RunPosRankCashiers(TQuery& q, const TPosxsPeriod& p, const QString& cashier) {
  TStatWhere w = PosxsLedgerWhere(p);
  PosxsEquals(w, QStringLiteral("l.a_name"), cashier);
  OpenQuery(q,
            QStringLiteral("select coalesce((select max(a.a_sn) from tzb_admin a where a.a_name=x.a_name),'') as a_sn, x.*, ") +
                PosxsMarginSql(QStringLiteral("x.lr"), QStringLiteral("x.zje")) +
                QStringLiteral(" as lrl from (select coalesce(l.a_name,'') as a_name, ") + kPosxsRankSums + kPosxsLedgerRows +
                w.sql + QStringLiteral(" group by coalesce(l.a_name,'')) x order by lrl desc, x.a_name"),
            w.params);
}

void RunPosRankClasses(TQuery& q, const TPosxsPeriod& p, const QString& classSn) {
  TStatWhere w = PosxsLedgerWhere(p);
  TStatWhere cls;
  AddClassCond(cls, QStringLiteral("g.gc_sn"), classSn);
  OpenQuery(q,
            QStringLiteral("select y.gc_sn, coalesce((select c.gc_name from tzb_goodsclass c where c.gc_sn=y.gc_sn order by c.id "
                           "limit 1),'') as gcname, sum(y.sl) as sl, sum(y.zje) as zje, sum(y.lr) as lr, ") +
                PosxsMarginSql(QStringLiteral("sum(y.lr)"), QStringLiteral("sum(y.zje)")) +
                QStringLiteral(" as lrl from (select coalesce(g.gc_sn,'') as gc_sn, x.* from (select l.g_sn, ") + kPosxsRankSums +
                kPosxsLedgerRows + w.sql + QStringLiteral(" group by l.g_sn) x") +
                PosxsFirst(QStringLiteral("tzb_goods"), QStringLiteral("g"), QStringLiteral("g_sn"), QStringLiteral("x.g_sn"),
                           {QStringLiteral("gc_sn")}) +
                QStringLiteral(" where 1=1") + cls.sql + QStringLiteral(") y group by y.gc_sn order by lrl desc, y.gc_sn"),
            w.params + cls.params);
}

void RunPosTakingsLines(TQuery& q, const TPosxsMoments& p, const QString& cashier) {
  TStatWhere w = PosxsMomentWhere(p);
  w.add(PosTakingsCondition(QStringLiteral("d")));
  PosxsEquals(w, QStringLiteral("s.a_name"), cashier);
  OpenQuery(q,
            QStringLiteral("select s.id, d.pos_xsrq, s.gl_djh, s.g_sn, coalesce(g.g_name,'')||coalesce(s.t_zp,'') as g_name, "
                           "s.dw_name, coalesce(g.gg_name,'') as gg_name, s.pos_dj, s.pos_cbj, s.pos_dzl, s.pos_sl, s.pos_zcb, "
                           "s.pos_zje, coalesce(s.pos_zje,0)-coalesce(s.pos_zcb,0) as lr, s.a_name, "
                           "coalesce(u.u_name,'') as u_name, coalesce(g.g_bz,'') as g_bz, coalesce(g.g_sccs,'') as g_sccs "
                           "from tzb_posxssp s join tzb_posxsd d on d.gl_djh=s.gl_djh") +
                PosxsFirst(QStringLiteral("tzb_goods"), QStringLiteral("g"), QStringLiteral("g_sn"), QStringLiteral("s.g_sn"), kPosxsGoodsColumns) +
                PosxsFirst(QStringLiteral("tzb_user"), QStringLiteral("u"), QStringLiteral("u_sn"), QStringLiteral("d.u_sn"),
                           {QStringLiteral("u_name")}) +
                QStringLiteral(" where 1=1") + w.sql + QStringLiteral(" order by s.gl_djh desc, s.id"),
            w.params);
}

void RunPosTakingsCashiers(TQuery& q, const TPosxsMoments& p, const QString& cashier) {
  TStatWhere w = PosxsMomentWhere(p);
  w.add(PosTakingsCondition(QStringLiteral("d")));
  PosxsEquals(w, QStringLiteral("d.a_name"), cashier);
  OpenQuery(q,
            QStringLiteral("select coalesce((select max(a.a_sn) from tzb_admin a where a.a_name=x.a_name),'') as sn, x.* from "
                           "(select coalesce(d.a_name,'') as a_name, coalesce(sum(d.pos_yfje),0) as yfje, "
                           "coalesce(sum(d.pos_sfje),0) as sfje from tzb_posxsd d where 1=1") +
                w.sql + QStringLiteral(" group by coalesce(d.a_name,'')) x order by x.a_name"),
            w.params);
}

void RunPosTakingsReceipts(TQuery& q, const TPosxsMoments& p, const QString& cashier) {
  TStatWhere w = PosxsMomentWhere(p);
  w.add(QStringLiteral("coalesce(d.a_name,'')=?"), {cashier});
  OpenQuery(q,
            QStringLiteral("select d.id, d.gl_djh, d.pos_xsrq, d.pos_yfje, d.pos_sfje, d.pos_mlje, d.pos_xj, d.pos_czk, "
                           "d.pos_yhk, d.pos_djq, d.pos_wxje, d.pos_zfbje, d.pos_zlje, d.pos_note from tzb_posxsd d where 1=1") +
                w.sql + QStringLiteral(" order by d.pos_xsrq desc, d.id desc"),
            w.params);
}

void RunPosCashList(TQuery& q, const TPosxsPeriod& p, const QString& cashier) {
  TStatWhere w;
  AddPeriodCond(w, QStringLiteral("crk_rq"), p.from, p.to);
  w.add(QStringLiteral("crk_flag in ('r','c')"));
  PosxsEquals(w, QStringLiteral("a_name"), cashier);
  OpenQuery(q,
            QStringLiteral("select id, gl_djh, crk_rq, case when crk_flag='r' then crk_je else 0 end as rkje, "
                           "case when crk_flag='c' then crk_je else 0 end as ckje, "
                           "case when crk_flag='r' then 'POS 入款' else 'POS 出款' end as dnote, a_name, "
                           "coalesce(a_name2,'') as a_name2 from tzb_crk where 1=1") +
                w.sql + QStringLiteral(" order by id desc"),
            w.params);
}

QString PosCashAddRefusal(double amount) {
  if (amount == 0) return QStringLiteral("金额不能为0，请重新输入！");
  return PosCashRefusal(amount);
}

QString PosCashAddQuestion(bool cashIn, const QString& number) {
  return cashIn ? QStringLiteral("您确认生成入款单吗 ") + number + QStringLiteral("？")
                : QStringLiteral("您确认生成出款单 ") + number + QStringLiteral(" 吗？");
}
