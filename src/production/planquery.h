#pragma once
// The two query tabs of the plan window without widgets: approved plans per product or per plan
// line with the materials behind them, and the material needs of approved plans per material or
// per material line. Only approved plans are read; the date range covers the whole last day.
#include <QDate>
#include <QString>

class TQuery;

struct TPlanQueryFilter {
  QDate from, to;
  QString dept;               // de_sn; "" every department
  QString text;               // the search box as typed
  bool delivered = false;     // "查看已交货的单据": the finished ones in place of the unfinished
  bool byDeliveryDate = false;  // "按照交货日期查询": the range on the delivery date
};

// "汇总表": per product g_sn, g_name, jhs (Σ jg_sl), ysc (Σ jg_scsl), wsc (Σ jg_sl − jg_scsl),
// dw_name, gg_name, g_sccs; unfinished (planned sum above produced sum) or, with delivered, the
// others. By product code.
void PlanSummary(TQuery& list, const TPlanQueryFilter& f);
// Its lower grid: the focused product's material lines of approved plans whose number or order
// number contains the text, in the department and plan-date range, with a stock row in the
// line's warehouse. Fields: id, gl_djh, pl_gsn, g_name, pl_sl, pl_zsl, pl_jgzsl, wsc, kc_sl.
void PlanSummaryMaterials(TQuery& lines, const TPlanQueryFilter& f, const QString& product);
// "单据表": product lines of approved plans, unfinished (jg_sl > jg_scsl) or finished. Fields:
// id, gl_djh, jg_ddh, g_sn, g_name, dw_name, jg_sl, jg_scsl, sysl, jg_jhrq, jg_rq, de_name, u_name,
// a_name, jg_bz, jg_note. By number descending, then product code.
void PlanDocs(TQuery& list, const TPlanQueryFilter& f);
// Its lower grid: the line's materials with a stock row in their warehouse. Fields: id, pl_gsn,
// g_name, pl_sl, pl_zsl, pl_jgzsl, sysl, kc_sl, dw_name, gg_name, ck_name, pl_note.
void PlanDocMaterials(TQuery& lines, const QString& number, const QString& product);

struct TMaterialQueryFilter {
  QDate from, to;
  QString dept;
  QString text;
  bool byClass = false;     // "配料类型": the text matches the material's class code or name
  bool shortOnly = false;   // "只显示库存不足的配料"
};
// "汇总表": per material pl_gsn, g_name, gg_name, gc_name, dw_name, xqzs (Σ pl_zsl), yjh
// (Σ pl_jgzsl), wjh (Σ outstanding), zcb (Σ pl_zsl × pl_dj), g_kc, g_sccs, g_bz. With shortOnly
// only materials whose outstanding need is above 0 and above the total stock. By material code.
void MaterialSummary(TQuery& list, const TMaterialQueryFilter& f);
// "明细表": material lines. Fields: id, gl_djh, jg_ddh, jg_rq, jg_jhrq, cp_name, pl_gsn, g_name,
// gc_name, ck_name, pl_sl, pl_zsl, pl_jgzsl, wjh, u_name, a_name, pl_note. By number descending,
// then product code.
void MaterialDetail(TQuery& list, const TMaterialQueryFilter& f);
