#include "production/xspclogic.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/sqlname.h"
#include "base/textutil.h"

namespace xspc_detail {
const QString kPlanJoinXs = QStringLiteral(
    " from tzb_planpd p join tzb_lsxsd d on d.gl_djh=p.gl_djh join tzb_lsxssp l on l.gl_djh=d.gl_djh "
    "left join tzb_goods g on g.g_sn=l.g_sn left join tzb_khxx k on k.kh_sn=d.kh_sn "
    "left join tzb_user u on u.u_sn=d.u_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn where p.gl_djh like 'XS%'");

const QString kPlanColsXs = QStringLiteral(
    "select p.id, l.id as id2, p.gl_djh, p.plan_note, p.plan_sort, p.plan_up, p.plan_down, p.jg_ddbh, l.t_yjrq, "
    "d.ls_xsrq, l.g_sn, l.ls_sl, l.ls_cksl, l.t_jhrq, g.g_name, l.dw_name, g.gg_name, g.color_name, k.kh_name, "
    "u.u_name, c.ck_name, d.ls_fdmc");

QString filtersXs(const TSalesPlanFilter& f, QVariantList& p) {
  QString w = QStringLiteral(" and d.ls_xsrq>=? and d.ls_xsrq<=?");
  p << f.from.left(10) << f.to.left(10) + QStringLiteral(" 23:59:00");
  if (!f.customerSn.isEmpty()) {
    w += QStringLiteral(" and d.kh_sn=?");
    p << f.customerSn;
  }
  const QString k = SanitizeText(f.key.trimmed());
  if (!k.isEmpty()) {
    w += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("p.gl_djh"), QStringLiteral("d.ls_fdmc")});
    p << LikeContains(k) << LikeContains(k);
  }
  return w;
}
}  // namespace xspc_detail

using namespace xspc_detail;

TSalesPlanSql SalesPlanSql(const TSalesPlanFilter& f) {
  QVariantList p;
  const QString w = filtersXs(f, p);
  return {kPlanColsXs + QStringLiteral(", coalesce(l.ls_sl,0)-coalesce(l.ls_cksl,0) as wjh") + kPlanJoinXs +
              QStringLiteral(" and coalesce(p.plan_flag,0)=0 and coalesce(l.ls_dhbz,0)=0 and coalesce(l.ls_sl,0)>"
                             "coalesce(l.ls_cksl,0)+coalesce(l.ls_qxsl,0)") +
              w + QStringLiteral(" order by p.plan_sort, l.id"),
          p};
}

TSalesPlanSql SalesPlanHistorySql(const TSalesPlanFilter& f, bool summary) {
  QVariantList p;
  const QString w = filtersXs(f, p);
  const QString closed = QStringLiteral(
      " and (coalesce(l.ls_sl,0)<=coalesce(l.ls_cksl,0)+coalesce(l.ls_qxsl,0) or coalesce(l.ls_dhbz,0)=1 or "
      "coalesce(p.plan_flag,0)=1)");
  if (!summary)
    return {kPlanColsXs + QStringLiteral(", l.ls_qxsl, coalesce(l.ls_sl,0)-coalesce(l.ls_cksl,0)-coalesce(l.ls_qxsl,0) "
                                         "as wjh") +
                kPlanJoinXs + closed + w + QStringLiteral(" order by p.plan_sort, l.id"),
            p};
  return {QStringLiteral("select l.g_sn, g.g_name, g.gg_name, g.color_name, d.kh_sn, k.kh_name, l.dw_name, "
                         "sum(l.ls_sl) as lssl, sum(l.ls_cksl) as cksl, sum(l.ls_qxsl) as qxsl, "
                         "sum(coalesce(l.ls_sl,0)-coalesce(l.ls_cksl,0)-coalesce(l.ls_qxsl,0)) as wjh") +
              kPlanJoinXs + closed + w +
              QStringLiteral(" group by l.g_sn, d.kh_sn, l.dw_name order by d.kh_sn, l.g_sn"),
          p};
}

QString SalesPlanEditRefusal() { return HasRight(QStringLiteral("scjh"), 5) ? QString() : kSalesPlanNoRight; }

bool MoveSalesPlan(qint64 planId, bool up) {
  Transaction tx;
  const QVariant sortV = QueryValue(QStringLiteral("select plan_sort from tzb_planpd where id=?"), {planId});
  if (sortV.isNull()) return false;
  const qint64 sort = sortV.toLongLong();
  TQuery n;
  OpenQuery(n,
            up ? QStringLiteral("select id, plan_sort from tzb_planpd where gl_djh like 'XS%' and plan_sort<? "
                                "order by plan_sort desc, id desc limit 1")
               : QStringLiteral("select id, plan_sort from tzb_planpd where gl_djh like 'XS%' and plan_sort>? "
                                "order by plan_sort, id limit 1"),
            {sort});
  if (n.rows().empty()) return false;
  ExecSql(QStringLiteral("update tzb_planpd set plan_sort=? where id=?"), {n.rows().front()[1], planId});
  ExecSql(QStringLiteral("update tzb_planpd set plan_sort=? where id=?"), {sort, n.rows().front()[0]});
  tx.commit();
  return true;
}

void TakeSalesPlanOff(qint64 planId) {
  Transaction tx;
  ExecSql(QStringLiteral("update tzb_planpd set plan_flag=1 where id=?"), {planId});
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_dhbz=1 where gl_djh=(select gl_djh from tzb_planpd where id=?)"),
          {planId});
  tx.commit();
}

void CloseSalesPlanLine(qint64 lineId) {
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_dhbz=1 where id=?"), {lineId});
}

void ReopenSalesPlan(qint64 planId) {
  Transaction tx;
  ExecSql(QStringLiteral("update tzb_planpd set plan_flag=0 where id=?"), {planId});
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_dhbz=0 where gl_djh=(select gl_djh from tzb_planpd where id=?)"),
          {planId});
  tx.commit();
}

void SetSalesPlanNote(const TSalesPlanNote& n) {
  const QString newNo = n.orderNo.trimmed().left(32);
  const QString oldNo = n.oldOrderNo.trimmed();
  Transaction tx;
  ExecSql(QStringLiteral("update tzb_planpd set plan_note=?, jg_ddbh=? where gl_djh=?"),
          {SanitizeText(n.note.trimmed()).left(200), SanitizeText(n.orderCode.trimmed()).left(32), n.number});
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_fdmc=? where gl_djh=?"), {newNo, n.number});
  ExecSql(QStringLiteral("update tzb_lsxssp set t_yjrq=? where id=? and gl_djh=?"),
          {n.deliveryDate.left(10), n.lineId, n.number});
  // An empty number ties nothing together, so it is never renamed.
  if (!oldNo.isEmpty()) {
    ExecSql(QStringLiteral("update tzb_scjgdlb set jg_zzdh=? where jg_zzdh=?"), {newNo, oldNo});
    ExecSql(QStringLiteral("update tzb_wfjgd set wf_zzdh=? where wf_zzdh=?"), {newNo, oldNo});
  }
  tx.commit();
}
