#pragma once
// Production plans without widgets: the kind's description, the product dialog's staging with
// the copy of a product's bill into material lines, the change and delete of a product line
// (its material lines go with it), the save, the approval with the progress recompute, the
// cancel of an approval, the change of date and the pending list. Every write is one
// transaction.
#include <QString>

#include "document/docflow.h"
#include "ledger/productionpost.h"
#include "production/bomlogic.h"

class TQuery;

const TDocSpec& PlanSpec();

// The planned unit cost of a product: Σ purchase price g_jj × pl_sl over its bill (0 without).
double PlanUnitCost(const QString& product);

// Where the material lines of a product are written: the operator's staging of the product
// dialog, or the plan itself.
enum class PlanMaterials { Staging, Plan };
// Replaces the material lines of the plan number and product with its bill as it is now, at
// today's purchase prices, for quantity qty (lines whose component has no goods row are left out).
void CopyPlanMaterials(PlanMaterials target, const QString& number, const QString& product, double qty);

inline const QString kPlanQtyRefusal = QStringLiteral("数量必须大于0，重新输入！");

// The product dialog's staging (tzb_tempspxf with tzb_scjgdpltmp), per operator.
// A staged product at its unit cost with its materials; the refusal or "".
QString StagePlanProduct(const QString& product, double qty, const QString& note);
// A staged product's quantity and note changed, its materials staged again.
QString RestagePlanProduct(qint64 stagedId, double qty, const QString& note);
void UnstagePlanProduct(qint64 stagedId);
// Fields: id, g_sn, g_name, dw_name, gg_name, ts_dj, ts_sl, ts_zje, ts_note. In staging order.
void StagedPlanProducts(TQuery& list);
int StagedPlanCount();
// "确定(F5)": the staged products become lines of the plan number (for the entry tab: a fresh
// number first when another operator's lines use it) with their materials, and the staging is
// cleared; all in one transaction. Returns the number the lines carry.
QString CommitStagedPlanProducts(const QString& number, const QString& date, bool pendingPlan);

// Candidates of the product dialog: goods in use of the type(s) that have a bill, not staged by
// the operator and not in the plan number. Fields: g_sn, g_name, dw_name, gg_name, color_name,
// g_kc, g_jm, gc_sn. Ordered by g_jgpl descending.
void PlanCandidates(TQuery& list, BomProductType type, const QString& planNumber, bool byClass = false,
                    const QString& classSn = {});
// The bill preview of a candidate. Fields: pl_gsn, g_name, ck_name, dw_name, gg_name, color_name, pl_sl.
void PlanCandidateBom(TQuery& lines, const QString& product);

// A product line's quantity and note (the unit cost stays as taken when it was added); its
// material lines renewed from the bill and prices as they are now. pending: a line of a pending
// plan (refused when the plan is no longer pending). The refusal or "".
QString ChangePlanLine(const QString& number, qint64 lineId, double qty, const QString& note, bool pending);

// The entry tab's plan.
struct TPlanInput {
  QString number;
  QString orderNo;        // "订单号"
  QString dept;           // de_sn
  QString handler;        // u_sn ("" none chosen)
  QString date;           // plan date yyyy-MM-dd
  QString deliveryDate;   // yyyy-MM-dd
  QString note;
};
inline const QString kPlanNoOrder = QStringLiteral("订单号必须输入！");
inline const QString kPlanNoLines = QStringLiteral("单据中没有业务发生，不能保存！");
inline const QString kPlanNoHandler = QStringLiteral("请选择经办人！");
inline const QString kPlanOrderTaken = QStringLiteral("产品订单号已存在，请重新输入！");
inline const QString kPlanConfirmSave =
    QStringLiteral("单据保存后不能再修改，是否确认保存？\r\n\r\n可以在计划查询中整单删除错误的单据！");
// The checks in order, the question, then one transaction that checks the order number and
// the plan number again (a fresh number when another operator's lines or header hold it),
// writes the header and logs. Never approves.
TSaveResult SavePlan(const TPlanInput& in);

// RecomputePlanProgress and RecomputePlanProgressForOrder: ledger/productionpost.h (the
// processing order's posting and its cancel call them too).

// Approval of a pending plan (after the window's question): status 1, approver, today; id2 and
// g_tsjf of its lines; progress recomputed. Returns the kit's outcome.
ApproveOutcome ApprovePlan(const QString& number);
inline const QString kPlanAskApprove = QStringLiteral("您确定要审核该单据吗！");

// Cancel of an approval (status 0, approver and date emptied, progress kept). False when the
// plan is not approved.
bool CancelPlanApproval(const QString& number);
inline const QString kPlanAskCancel = QStringLiteral("您的操作将取消该单据的审核，确定取消吗？");

// "更改" on a pending plan: date and note (sanitised, at most 200 characters); a new day gives it
// a fresh number of that day that no header or line carries. Returns the number afterwards.
QString RedatePlan(const QString& number, const QString& newDate, const QString& note);

// Pending plans, one row per product line (lines of plans with status 0 whose product code,
// name or pinyin code contains the text). Fields: id, gl_djh, jg_ddh, jg_rq, g_sn, g_name, gg_name,
// dw_name, jg_sl, jg_jhrq, de_name, jg_note, jg_bz, u_name, a_name, jg_cb, jg_zcb. By number.
QString PendingPlanSql();
// Material lines of a plan's product. Fields: id, pl_gsn, g_name, pl_sl, pl_zsl, g_kc, dw_name,
// gg_name, pl_note. Bound: number, product.
QString PlanMaterialLinesSql();
// The draft's product lines. Bound: number, operator.
QString PlanDraftLinesSql();

// The print dataset of a plan: product lines joined with their material lines.
void PlanPrintLines(TQuery& lines, const QString& number);
