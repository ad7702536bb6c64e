/*
 * Builds three select statements with their parameter lists for following a sale through its
 * related documents; nothing here runs them. Two serve the sales list and the lines of one sale,
 * while the third puts the matching sales headers in a common table and joins each document kind
 * to it in a union. The placeholders are positional, so a piece of SQL that adds question marks
 * must append its values in the same order. The sales list and the tracking statement clean the
 * key through one helper, and an empty key adds no condition.
 */
#include "production/djgzlogic.h"
#include "base/formats.h"
#include "base/rights.h"

#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"

namespace djgz_detail {
QString keyOfDjgz(const TTrackFilter& f) { return SanitizeText(f.key.trimmed()); }

// Sales headers matching the key and dated in the range, as the common table "s".
QString salesCte(const TTrackFilter& f, QVariantList& p) {
  // The status is carried along and not tested here. Only the sale's own branch of the union asks
  // for ls_status=1, so the other branches also follow a sale that is not approved.
  QString sql = QStringLiteral(
      "with s as (select gl_djh, coalesce(ls_fdmc,'') as fdmc, ls_status, ls_xsrq, kh_sn, ck_sn, u_sn from tzb_lsxsd "
      "where ls_xsrq>=? and ls_xsrq<=?");
  p << f.from.left(10) << DayEndText(f.to);
  const QString k = keyOfDjgz(f);
  if (!k.isEmpty()) {
    // The condition names two columns, so the same pattern is bound twice, after the two dates.
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("gl_djh"), QStringLiteral("ls_fdmc")});
    p << LikeContains(k) << LikeContains(k);
  }
  return sql + QStringLiteral(") ");
}

// Stands in each branch of the union, so every branch must give tzb_goods the alias g. Adding a
// column here shifts the positions used by the closing order by.
const QString kGoodsDjgz = QStringLiteral("g.g_name, g.dw_name, g.gg_name");
}  // namespace djgz_detail

using namespace djgz_detail;

TTrackSql TrackedSalesSql(const TTrackFilter& f) {
  QVariantList p{f.from.left(10), DayEndText(f.to)};
  QString sql = QStringLiteral(
      "select d.gl_djh, d.ls_fdmc, d.ls_xsrq, k.kh_name, c.ck_name, u.u_name, d.ls_yfje, d.ls_sfje, d.ls_yhje, "
      "d.ls_ckrq, d.ls_note, d.a_name from tzb_lsxsd d left join tzb_khxx k on k.kh_sn=d.kh_sn left join tzb_ckxx c on "
      "c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn where d.ls_status=1 and coalesce(d.ls_fdmc,'')<>'' and "
      "d.ls_xsrq>=? and d.ls_xsrq<=?");
  const TSessionState& ss = Session();
  if (ss.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole()) {
    // The operator's placeholder comes after the two dates and before the key patterns, so its
    // value is appended at this point and not later.
    sql += QStringLiteral(" and d.ck_sn in (select ck_sn from tzb_ckxx where ") + WarehouseOperatorCond() +
           QStringLiteral(")");
    p << ss.CurOperatorSn;
  }
  const QString k = keyOfDjgz(f);
  if (!k.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("d.gl_djh"), QStringLiteral("d.ls_fdmc")});
    p << LikeContains(k) << LikeContains(k);
  }
  return {sql + QStringLiteral(" order by d.ls_xsrq desc, d.gl_djh desc"), p};
}

TTrackSql TrackedSalesLinesSql(const QString& number) {
  // The gift mark needs coalesce because joining text to null gives null, which would blank the
  // goods name of an ordinary line. The stock is that of the sale's own warehouse, and a line
  // without a stock row is still listed.
  return {QStringLiteral("select l.*, coalesce(g.g_name,'')||coalesce(l.t_zp,'') as g_name, g.gg_name, g.color_name, "
                         "g.g_sccs, k.kc_sl, g.g_bz from tzb_lsxssp l join tzb_lsxsd d on d.gl_djh=l.gl_djh left join "
                         "tzb_goods g on g.g_sn=l.g_sn left join tzb_kcsp k on k.g_sn=l.g_sn and k.ck_sn=d.ck_sn where "
                         "l.gl_djh=? order by l.id"),
          {number}};
}

TTrackSql TrackingSql(const TTrackFilter& f) {
  QVariantList p;
  // Only the common table holds placeholders, so p is complete after this call. The test
  // s.fdmc<>'' in the later branches stops a blank number from matching orders whose number is
  // blank too. Plain union merges equal rows, so an order reached through two sales with one
  // manufacturing number is listed once.
  const QString cte = salesCte(f, p);
  // Each kind's row: gl_djh, zzdh, rq, g_sn, goods, danwei, ck_name, ls_sl, djlx, zt, dsort, u_name.
  const QString sql = cte + QStringLiteral(
      "select l.gl_djh, s.fdmc as zzdh, s.ls_xsrq as rq, l.g_sn, ") + kGoodsDjgz + QStringLiteral(
      ", kh.kh_name as danwei, c.ck_name, l.ls_sl, '商品销售' as djlx, '已排单' as zt, 1 as dsort, u.u_name "
      "from s join tzb_lsxssp l on l.gl_djh=s.gl_djh left join tzb_goods g on g.g_sn=l.g_sn "
      "left join tzb_khxx kh on kh.kh_sn=s.kh_sn left join tzb_ckxx c on c.ck_sn=s.ck_sn "
      "left join tzb_user u on u.u_sn=s.u_sn where s.ls_status=1 "
      "union "
      "select a.gl_djh, a.jg_zzdh, h.jg_scrq, a.g_sn, ") + kGoodsDjgz + QStringLiteral(
      ", de.de_name, c.ck_name, a.jg_sl, '产品加工', case when h.jg_status=0 then '待加工' else '已加工' end, 2, "
      "u.u_name from s join tzb_scjgdlb a on a.jg_zzdh=s.fdmc join tzb_scjgd h on h.gl_djh=a.gl_djh "
      "left join tzb_goods g on g.g_sn=a.g_sn left join tzb_dept de on de.de_sn=h.de_sn left join tzb_ckxx c on "
      "c.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn where s.fdmc<>'' "
      "union "
      "select b.gl_djh, a.jg_zzdh, r.sc_rq, b.g_sn, ") + kGoodsDjgz + QStringLiteral(
      ", '', c.ck_name, b.sc_sl, '产品入库', case when r.sc_status=0 then '待入库' else '已入库' end, 4, u.u_name "
      "from s join tzb_scjgdlb a on a.jg_zzdh=s.fdmc join tzb_jgrksp b on b.gl_djh2=a.gl_djh and b.g_sn=a.g_sn "
      "join tzb_jgrkd r on r.gl_djh=b.gl_djh left join tzb_goods g on g.g_sn=b.g_sn left join tzb_ckxx c on "
      "c.ck_sn=r.ck_sn left join tzb_user u on u.u_sn=r.u_sn where s.fdmc<>'' "
      "union "
      "select w.gl_djh, w.wf_zzdh, w.wf_fdrq, w.g_sn, ") + kGoodsDjgz + QStringLiteral(
      ", de.de_name, '', w.wf_sl, '外发加工', case when w.wf_status=0 then '待外发' else '已外发' end, 6, u.u_name "
      "from s join tzb_wfjgd w on w.wf_zzdh=s.fdmc left join tzb_goods g on g.g_sn=w.g_sn left join tzb_dept de on "
      "de.de_sn=w.de_sn left join tzb_user u on u.u_sn=w.u_sn where s.fdmc<>'' "
      "union "
      "select x.gl_djh, w.wf_zzdh, x.ws_shrq, x.g_sn, ") + kGoodsDjgz + QStringLiteral(
      ", de.de_name, c.ck_name, x.ws_sl, '外发收货', case when x.ws_status=0 then '待收货' else '已收货' end, 8, "
      "u.u_name from s join tzb_wfjgd w on w.wf_zzdh=s.fdmc join tzb_wfshd x on x.gl_djh2=w.gl_djh and x.g_sn=w.g_sn "
      "left join tzb_goods g on g.g_sn=x.g_sn left join tzb_dept de on de.de_sn=w.de_sn left join tzb_ckxx c on "
      "c.ck_sn=x.ck_sn left join tzb_user u on u.u_sn=x.u_sn where s.fdmc<>'' "
      "union "
      "select t.gl_djh, s.fdmc, k.ck_rq, t.g_sn, ") + kGoodsDjgz + QStringLiteral(
      ", kh.kh_name, c.ck_name, t.ck_sl, '商品出库', case when k.ck_status=0 then '待出库' else '已出库' end, 10, "
      "u.u_name from s join tzb_lsxssp l on l.gl_djh=s.gl_djh join tzb_cksp t on t.id2=l.id2 join tzb_ckd k on "
      "k.gl_djh=t.gl_djh left join tzb_goods g on g.g_sn=t.g_sn left join tzb_khxx kh on kh.kh_sn=k.kh_sn "
      "left join tzb_ckxx c on c.ck_sn=k.ck_sn left join tzb_user u on u.u_sn=k.u_sn "
      "order by 2, 13, 4, 3");
  // The order by counts columns: 2 is zzdh, 13 dsort, 4 g_sn and 3 rq. A column added or moved in
  // the branches means changing these numbers.
  return {sql, p};
}
