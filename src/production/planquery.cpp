/*
 * Builds the select statements behind the two query tabs and opens them on the TQuery the caller
 * passes in; nothing is written. PlanQueryBase supplies the approval, date and department
 * conditions and PlanQueryLike the search condition, and both append their values to the caller's
 * parameter list as they build the text. The values are bound by position, so a statement works
 * only while its question marks and that list stay in the same order. PlanDocMaterials stands
 * apart: it takes a plan number and a product directly and applies no filter.
 */
#include "production/planquery.h"

#include "base/datamodule.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docquery.h"

namespace {

// The conditions every query shares: approved plans, the date range, the department.
QString PlanQueryBase(const QDate& from, const QDate& to, const QString& dept, const QString& dateCol,
                      QVariantList& params) {
  // A null status counts as 0 and so as not approved. The date column is spliced in as text, not
  // bound, so callers must pass a fixed column name of tzb_plan, without the alias, and never
  // typed input.
  QString w = QStringLiteral(" coalesce(p.jg_status,0)=1 and p.") + dateCol + QStringLiteral(">=? and p.") + dateCol +
              QStringLiteral("<=?");
  params << QueryRangeParams(from, to);
  // The condition and its value are added together or not at all; adding only one would shift each
  // value bound after it.
  if (!dept.isEmpty()) {
    w += QStringLiteral(" and p.de_sn=?");
    params << dept;
  }
  return w;
}

// The same pattern is appended once per column because each column in the condition has its own
// placeholder: five columns need five copies. Call it right after the text before it has been
// given its values.
QString PlanQueryLike(const QStringList& cols, const QString& text, QVariantList& params) {
  const QString p = LikeContains(text);
  for (int i = 0; i < cols.size(); ++i) params << p;
  return QStringLiteral(" and ") + LikeAnyCond(cols);
}

}  // namespace

// The search and date conditions act on the plan lines before they are grouped, so searching for
// one plan number sums that plan's quantities only. Finished or unfinished is decided on the sums:
// lines of 10 planned with 10 made and 5 planned with 2 made give 15 against 12, so the product is
// unfinished with wsc 3.
void PlanSummary(TQuery& list, const TPlanQueryFilter& f) {
  QVariantList params;
  QString w = PlanQueryBase(f.from, f.to, f.dept, f.byDeliveryDate ? QStringLiteral("jg_jhrq") : QStringLiteral("jg_rq"),
                            params);
  w += PlanQueryLike({QStringLiteral("p.gl_djh"), QStringLiteral("p.jg_ddh"), QStringLiteral("l.g_sn"),
                      QStringLiteral("g.g_name"), QStringLiteral("g.g_jm")},
                     SanitizeName(f.text.trimmed()), params);
  OpenQuery(list,
            QStringLiteral("select l.g_sn, g.g_name, sum(coalesce(l.jg_sl,0)) as jhs, sum(coalesce(l.jg_scsl,0)) as ysc, "
                           "sum(coalesce(l.jg_sl,0)-coalesce(l.jg_scsl,0)) as wsc, g.dw_name, g.gg_name, g.g_sccs "
                           "from tzb_planlb l join tzb_plan p on p.gl_djh=l.gl_djh left join tzb_goods g on g.g_sn=l.g_sn "
                           "where") +
                w +
                QStringLiteral(" group by l.g_sn, g.g_name, g.dw_name, g.gg_name, g.g_sccs having ") +
                (f.delivered ? QStringLiteral("sum(coalesce(l.jg_sl,0))<=sum(coalesce(l.jg_scsl,0))")
                             : QStringLiteral("sum(coalesce(l.jg_sl,0))>sum(coalesce(l.jg_scsl,0))")) +
                QStringLiteral(" order by l.g_sn"),
            params);
}

void PlanSummaryMaterials(TQuery& lines, const TPlanQueryFilter& f, const QString& product) {
  // The product goes in first because m.g_sn=? stands ahead of the shared conditions in the where
  // clause.
  QVariantList params{product};
  QString w = PlanQueryBase(f.from, f.to, f.dept, QStringLiteral("jg_rq"), params);
  // The text is matched against the plan and order number only, since the product is already fixed
  // by the bound code.
  w += PlanQueryLike({QStringLiteral("p.gl_djh"), QStringLiteral("p.jg_ddh")}, SanitizeName(f.text.trimmed()), params);
  OpenQuery(lines,
            QStringLiteral("select m.id, m.gl_djh, m.pl_gsn, g.g_name, m.pl_sl, m.pl_zsl, m.pl_jgzsl, "
                           "coalesce(m.pl_zsl,0)-coalesce(m.pl_jgzsl,0) as wsc, k.kc_sl, g.dw_name, g.gg_name "
                           "from tzb_planpl m join tzb_plan p on p.gl_djh=m.gl_djh "
                           "join tzb_kcsp k on k.g_sn=m.pl_gsn and k.ck_sn=m.ck_sn "
                           "left join tzb_goods g on g.g_sn=m.pl_gsn where m.g_sn=? and") +
                w + QStringLiteral(" order by m.id"),
            params);
}

// Joins the plan lines as PlanSummary does but does not group them, so one product can appear once
// for each plan line.
void PlanDocs(TQuery& list, const TPlanQueryFilter& f) {
  QVariantList params;
  QString w = PlanQueryBase(f.from, f.to, f.dept, f.byDeliveryDate ? QStringLiteral("jg_jhrq") : QStringLiteral("jg_rq"),
                            params);
  w += PlanQueryLike({QStringLiteral("p.gl_djh"), QStringLiteral("p.jg_ddh"), QStringLiteral("l.g_sn"),
                      QStringLiteral("g.g_name"), QStringLiteral("g.g_jm")},
                     SanitizeName(f.text.trimmed()), params);
  // The test is made on each line alone: of two lines with 10 of 10 and 2 of 5 made, the first is
  // listed as finished and the second as unfinished. Nulls count as 0, and a line with 0 planned
  // and 0 made is finished.
  w += f.delivered ? QStringLiteral(" and coalesce(l.jg_sl,0)<=coalesce(l.jg_scsl,0)")
                   : QStringLiteral(" and coalesce(l.jg_sl,0)>coalesce(l.jg_scsl,0)");
  OpenQuery(list,
            QStringLiteral("select l.id, l.gl_djh, p.jg_ddh, l.g_sn, g.g_name, g.dw_name, g.gg_name, l.jg_sl, l.jg_scsl, "
                           "coalesce(l.jg_sl,0)-coalesce(l.jg_scsl,0) as sysl, p.jg_jhrq, p.jg_rq, d.de_name, u.u_name, "
                           "p.a_name, l.jg_bz, p.jg_note from tzb_planlb l join tzb_plan p on p.gl_djh=l.gl_djh "
                           "left join tzb_goods g on g.g_sn=l.g_sn left join tzb_dept d on d.de_sn=p.de_sn "
                           "left join tzb_user u on u.u_sn=p.u_sn where") +
                w + QStringLiteral(" order by l.gl_djh desc, l.g_sn"),
            params);
}

// Approval is not tested here, so the caller has to pass the number and product of a line PlanDocs
// listed. The stock join drops materials without a stock row, while the goods and warehouse joins
// keep the line with empty names.
void PlanDocMaterials(TQuery& lines, const QString& number, const QString& product) {
  OpenQuery(lines,
            QStringLiteral("select m.id, m.pl_gsn, g.g_name, m.pl_sl, m.pl_zsl, m.pl_jgzsl, "
                           "coalesce(m.pl_zsl,0)-coalesce(m.pl_jgzsl,0) as sysl, k.kc_sl, g.dw_name, g.gg_name, c.ck_name, "
                           "m.pl_note from tzb_planpl m join tzb_kcsp k on k.g_sn=m.pl_gsn and k.ck_sn=m.ck_sn "
                           "left join tzb_goods g on g.g_sn=m.pl_gsn left join tzb_ckxx c on c.ck_sn=m.ck_sn "
                           "where m.gl_djh=? and m.g_sn=? order by m.id"),
            {number, product});
}

// Two goods rows are joined: g is the material and cp the product it is needed for. Stock and the
// other goods columns are in the group by so that they can be selected and, for g_kc, compared in
// the having clause.
void MaterialSummary(TQuery& list, const TMaterialQueryFilter& f) {
  QVariantList params;
  QString w = PlanQueryBase(f.from, f.to, f.dept, QStringLiteral("jg_rq"), params);
  const QString t = SanitizeText(f.text.trimmed());
  // By class the text is looked for in the material's class; otherwise in the plan, the order and
  // the product being made, not in the material itself.
  if (f.byClass)
    w += PlanQueryLike({QStringLiteral("g.gc_sn"), QStringLiteral("gc.gc_name")}, t, params);
  else
    w += PlanQueryLike({QStringLiteral("p.gl_djh"), QStringLiteral("p.jg_ddh"), QStringLiteral("m.g_sn"),
                        QStringLiteral("cp.g_name"), QStringLiteral("cp.g_jm")},
                       t, params);
  QString having;
  // The shortage is tested after grouping because the need of all matching lines together competes
  // for the same stock: two lines still needing 4 each make 8, which is short against a stock of 5
  // but not against 8. The first condition drops materials with nothing outstanding even if their
  // stock is below zero.
  if (f.shortOnly)
    having = QStringLiteral(
        " having sum(coalesce(m.pl_zsl,0)-coalesce(m.pl_jgzsl,0))>0 and "
        "sum(coalesce(m.pl_zsl,0)-coalesce(m.pl_jgzsl,0))>coalesce(g.g_kc,0)");
  OpenQuery(list,
            QStringLiteral("select m.pl_gsn, g.g_name, g.gg_name, gc.gc_name, g.dw_name, sum(coalesce(m.pl_zsl,0)) as xqzs, "
                           "sum(coalesce(m.pl_jgzsl,0)) as yjh, sum(coalesce(m.pl_zsl,0)-coalesce(m.pl_jgzsl,0)) as wjh, "
                           "sum(coalesce(m.pl_zsl,0)*coalesce(m.pl_dj,0)) as zcb, g.g_kc, g.g_sccs, g.g_bz "
                           "from tzb_planpl m join tzb_plan p on p.gl_djh=m.gl_djh "
                           "left join tzb_goods g on g.g_sn=m.pl_gsn left join tzb_goods cp on cp.g_sn=m.g_sn "
                           "left join tzb_goodsclass gc on gc.gc_sn=g.gc_sn where") +
                w +
                QStringLiteral(" group by m.pl_gsn, g.g_name, g.gg_name, gc.gc_name, g.dw_name, g.g_kc, g.g_sccs, g.g_bz") +
                having + QStringLiteral(" order by m.pl_gsn"),
            params);
}

// One search covers the plan, the order, the material and its class together, so byClass and
// shortOnly play no part here. The product's name comes from the second goods join, cp.
void MaterialDetail(TQuery& list, const TMaterialQueryFilter& f) {
  QVariantList params;
  QString w = PlanQueryBase(f.from, f.to, f.dept, QStringLiteral("jg_rq"), params);
  w += PlanQueryLike({QStringLiteral("p.gl_djh"), QStringLiteral("p.jg_ddh"), QStringLiteral("m.pl_gsn"),
                      QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("g.gc_sn"),
                      QStringLiteral("gc.gc_name")},
                     SanitizeText(f.text.trimmed()), params);
  OpenQuery(list,
            QStringLiteral("select m.id, m.gl_djh, p.jg_ddh, p.jg_rq, p.jg_jhrq, cp.g_name as cp_name, m.pl_gsn, g.g_name, "
                           "gc.gc_name, c.ck_name, m.pl_sl, m.pl_zsl, m.pl_jgzsl, "
                           "coalesce(m.pl_zsl,0)-coalesce(m.pl_jgzsl,0) as wjh, u.u_name, p.a_name, m.pl_note "
                           "from tzb_planpl m join tzb_plan p on p.gl_djh=m.gl_djh "
                           "left join tzb_goods g on g.g_sn=m.pl_gsn left join tzb_goods cp on cp.g_sn=m.g_sn "
                           "left join tzb_goodsclass gc on gc.gc_sn=g.gc_sn left join tzb_ckxx c on c.ck_sn=m.ck_sn "
                           "left join tzb_user u on u.u_sn=p.u_sn where") +
                w + QStringLiteral(" order by m.gl_djh desc, m.g_sn"),
            params);
}
