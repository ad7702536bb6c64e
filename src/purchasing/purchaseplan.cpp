#include "purchasing/purchaseplan.h"

#include "base/datamodule.h"
#include "base/textutil.h"

namespace {

// The scheduling rows of receipts with their header, lines and names; where and order follow.
const QString kJoin = QStringLiteral(
    " from tzb_planpd p join tzb_jhd d on d.j_sn=p.gl_djh join tzb_jhsp l on l.j_sn=d.j_sn "
    "left join tzb_goods g on g.g_sn=l.g_sn left join tzb_ghsxx s on s.ghs_sn=d.ghs_sn "
    "left join tzb_user u on u.u_sn=d.u_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn where p.gl_djh like 'CJ%' ");
const QString kComplete =
    QStringLiteral("coalesce(l.jh_sl,0)<=coalesce(l.jh_rksl,0)+coalesce(l.jh_qxsl,0)");

QString Filters(const TPlanFilter& f, QVariantList& p) {
  QString w = QStringLiteral(" and d.j_jhrq between ? and ?");
  p << f.from.left(10) << f.to.left(10) + QStringLiteral(" 23:59:00");
  if (!f.supplierSn.isEmpty()) {
    w += QStringLiteral(" and d.ghs_sn=?");
    p << f.supplierSn;
  }
  const QString n = SanitizeText(f.number.trimmed());
  if (!n.isEmpty()) {
    w += QStringLiteral(" and instr(p.gl_djh,?)>0");
    p << n;
  }
  return w;
}

const QString kLineCols = QStringLiteral(
    "select p.id as plan_id, p.gl_djh, p.plan_up, p.plan_down, p.plan_note, p.plan_sort, p.plan_flag, l.id, l.g_sn, "
    "l.dw_name, l.jh_sl, l.jh_rksl, l.jh_qxsl, coalesce(l.jh_sl,0)-coalesce(l.jh_rksl,0) as wdh, "
    "coalesce(l.jh_sl,0)-coalesce(l.jh_rksl,0)-coalesce(l.jh_qxsl,0) as wjh, l.t_ph, l.t_scrq, d.j_jhrq, d.ghs_sn, "
    "s.ghs_name, u.u_name, c.ck_name, g.g_name, g.gg_name, g.color_name");

}  // namespace

void OpenPurchasePlan(TQuery& q, const TPlanFilter& f) {
  QVariantList p;
  const QString w = Filters(f, p);
  OpenQuery(q, kLineCols + kJoin + QStringLiteral("and coalesce(p.plan_flag,0)=0 and not ") + kComplete + w +
                   QStringLiteral(" order by p.plan_sort, l.id"),
            p);
}

void OpenPurchasePlanHistory(TQuery& q, const TPlanFilter& f, bool summary) {
  QVariantList p;
  const QString w = Filters(f, p);
  const QString cond = QStringLiteral("and (") + kComplete + QStringLiteral(" or coalesce(p.plan_flag,0)=1)");
  if (!summary) {
    OpenQuery(q, kLineCols + kJoin + cond + w + QStringLiteral(" order by p.plan_sort, l.id"), p);
    return;
  }
  OpenQuery(q,
            QStringLiteral("select d.ghs_sn, s.ghs_name, l.g_sn, g.g_name, l.dw_name, g.gg_name, g.color_name, "
                           "sum(l.jh_sl) as jh_sl, sum(l.jh_rksl) as jh_rksl, sum(coalesce(l.jh_sl,0)-"
                           "coalesce(l.jh_rksl,0)-coalesce(l.jh_qxsl,0)) as wjh, sum(l.jh_qxsl) as jh_qxsl") +
                kJoin + cond + w +
                QStringLiteral(" group by d.ghs_sn, s.ghs_name, l.g_sn, g.g_name, l.dw_name, g.gg_name, g.color_name "
                               "order by d.ghs_sn, l.g_sn"),
            p);
}

bool MovePurchasePlan(qint64 planId, bool up) {
  Transaction tx;
  const QVariant sortV = QueryValue(QStringLiteral("select plan_sort from tzb_planpd where id=?"), {planId});
  if (sortV.isNull()) return false;
  const qint64 sort = sortV.toLongLong();
  const QString sql = up ? QStringLiteral("select id, plan_sort from tzb_planpd where gl_djh like 'CJ%' and plan_sort<? "
                                          "order by plan_sort desc, id desc limit 1")
                         : QStringLiteral("select id, plan_sort from tzb_planpd where gl_djh like 'CJ%' and plan_sort>? "
                                          "order by plan_sort, id limit 1");
  TQuery n;
  OpenQuery(n, sql, {sort});
  if (n.eof()) return false;
  ExecSql(QStringLiteral("update tzb_planpd set plan_sort=? where id=?"), {n.field(QStringLiteral("plan_sort")), planId});
  ExecSql(QStringLiteral("update tzb_planpd set plan_sort=? where id=?"), {sort, n.field(QStringLiteral("id"))});
  tx.commit();
  return true;
}

void SetPurchasePlanNote(const QString& number, const QString& note, qint64 lineId, const QString& expected) {
  Transaction tx;
  ExecSql(QStringLiteral("update tzb_planpd set plan_note=? where gl_djh=?"), {SanitizeText(note.trimmed()), number});
  ExecSql(QStringLiteral("update tzb_jhsp set t_ph=? where id=? and j_sn=?"), {expected.left(10), lineId, number});
  tx.commit();
}

void SetPurchasePlanOff(qint64 planId, bool off) {
  ExecSql(QStringLiteral("update tzb_planpd set plan_flag=? where id=?"), {off ? 1 : 0, planId});
}
