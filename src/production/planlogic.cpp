/*
 * Stages, saves, changes and approves production plans, and supplies the queries that list and
 * print them. Chosen products wait in tzb_tempspxf, with materials drawn from tzb_plxx in
 * tzb_scjgdpltmp, both held per operator and work key; CommitStagedPlanProducts then moves them
 * under a plan number into tzb_planlb and tzb_planpl. SavePlan adds the tzb_plan header with
 * status 0, approval sets it to 1 and a cancel sets it back. A material line belongs to its
 * product line by plan number and product, not by a line id, so a changed quantity means copying
 * that product's materials again.
 */
#include "document/linegate.h"
#include "production/planlogic.h"
#include "ledger/approval.h"
#include "ledger/postingutil.h"

#include <QDate>

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "platform/apperror.h"

namespace {

QString PlanOperator() { return Session().CurOperatorName; }

// The name is spliced into SQL, so it comes from these two literals only. CopyPlanMaterials writes
// the same columns to both tables, apart from w_key, which only the staging gets.
QString PlanTableFor(PlanMaterials target) {
  return target == PlanMaterials::Staging ? QStringLiteral("tzb_scjgdpltmp") : QStringLiteral("tzb_planpl");
}

// A header with this order number counts whatever its status, so a pending plan holds the order
// just as an approved one does.
bool PlanOrderTaken(const QString& orderNo) {
  return QueryValue(QStringLiteral("select id from tzb_plan where jg_ddh=? limit 1"), {orderNo}).isValid();
}

// Approval inside the kit's transaction.
QString PlanApproveHeader(qint64 headerId, const QString& approver) {
  // The approval arrives with a header id, while the product lines and the progress are keyed by
  // the plan number, so the number is read first.
  const QString number = QueryScalar(QStringLiteral("select gl_djh from tzb_plan where id=?"), {headerId});
  RequireKnownPartner(QStringLiteral("tzb_plan"), headerId, number);
  ExecSql(QStringLiteral("update tzb_plan set jg_status=1, jg_checker=?, jg_chkrq=? where id=?"),
          {approver, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), headerId});
  // Pending copies of the number (none are made, but a plan is one header).
  ExecSql(QStringLiteral("update tzb_planlb set id2=id, g_tsjf=0 where gl_djh=?"), {number});
  // A plan approved again after a cancel keeps what processing already did for its order.
  RecomputePlanProgress(number);
  return number;
}

}  // namespace

const TDocSpec& PlanSpec() {
  // Built once, at the first call, and alive until the program ends, so callers may keep the
  // reference. The lineDeleting lambda calls PlanSpec() again, which works because it runs only
  // after this initialisation has finished.
  static const TDocSpec spec = [] {
    TDocSpec s;
    // Goes first: the assignments below are laid over what the kind filled in, and a later call
    // could overwrite them.
    FillSpecFromKind(s, QStringLiteral("PL"));
    s.clash = DocClashRule::HeaderOrLines;
    s.rights.module = QStringLiteral("scjh");
    // One right, number 1 of scjh, covers all five actions. RefusePlanRight names the same module
    // and number on its own, so a change here has to be made there too.
    s.rights.entry = s.rights.approve = s.rights.cancel = s.rights.pendingAdd = s.rights.pendingDelete = 1;
    TDocTexts& t = s.texts;
    t.noLines = kPlanNoLines;
    t.confirmPending = kPlanConfirmSave;
    t.askApproveOne = kPlanAskApprove;
    t.askDeleteDoc = QStringLiteral("您确定要删除该“待审核”单据吗！");
    t.askDeleteLine = QStringLiteral("您确定要删除当前选中的产品吗！");
    t.logSavedPending = QStringLiteral("增加生产计划单");
    t.logLinesMid = QStringLiteral("，共");
    t.logLinesEnd = QStringLiteral("种商品");
    t.logDeleteDoc = QStringLiteral("删除生产计划单");
    t.logDeleteEmptied = QStringLiteral("删除生产计划单");
    t.futureDate1 = QStringLiteral("您选择的日期：");
    t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
    t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
    t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
    t.noRightLineEdit = t.noRightDelete = QStringLiteral("您没有权限进行此操作！");
    s.approve = PlanApproveHeader;
    // A product line carries its material lines: they go with it.
    s.lineDeleting = [](const TLineScope& scope, qint64 lineId) {
      GatedGoodsRowsDelete(PlanSpec(), QStringLiteral("tzb_planpl"), scope, lineId);
    };
    return s;
  }();
  return spec;
}

// Sums price times quantity per unit over the product's materials: 2 of a material at 3.50 and 1
// at 4 give 11. A missing price or quantity counts as 0, and a product without materials costs 0.
// The sum is not rounded here.
double PlanUnitCost(const QString& product) {
  return QueryNumber(QStringLiteral("select coalesce(sum(coalesce(g.g_jj,0)*coalesce(l.pl_sl,0)),0) from tzb_plxx l "
                                    "join tzb_goods g on g.g_sn=l.pl_gsn where l.g_sn=?"),
                     {product});
}

// Replaces the product's material lines instead of adding to them, so calling it again with
// another quantity leaves one set. Prices are those in tzb_goods at the time of the call. The
// number matters only for the plan table; staging callers pass an empty one.
void CopyPlanMaterials(PlanMaterials target, const QString& number, const QString& product, double qty) {
  const QString table = PlanTableFor(target);
  // Keeps the delete and the insert together, as a failed insert must not leave the product
  // without its materials.
  Transaction tx;
  // The staging is the operator's, whatever number it was drawn for.
  if (target == PlanMaterials::Staging)
    ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where g_sn=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {product, PlanOperator()});
  else
    ExecSql(QStringLiteral("delete from tzb_planpl where gl_djh=? and g_sn=?"), {number, product});
  const bool staging = target == PlanMaterials::Staging;
  // Each material's total is what a processing order of the quantity takes (per unit times
  // units at the quantity decimals), its value following it, rounded as a stored amount: the
  // plan's rest closes on it.
  const QString total = posting::PerUnitQtySql(QStringLiteral("l.pl_sl"), QStringLiteral("?"));
  // The total expression carries one placeholder and appears twice, for pl_zsl and inside pl_zcb,
  // hence qty twice in the parameters. For 0.5 per unit at price 3 and a quantity of 10, pl_cb is
  // 1.5, pl_zsl 5 and pl_zcb 15. Each %1 is filled within its own fragment; the work key column
  // and its value must appear or vanish together.
  ExecSql(QStringLiteral("insert into ") + table +
              QStringLiteral(" (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, pl_note, ck_sn, a_name%1) "
                             "select coalesce(?,''), l.g_sn, l.pl_gsn, l.pl_sl, coalesce(g.g_jj,0), l.pl_sl*coalesce(g.g_jj,0), ")
                  .arg(staging ? QStringLiteral(", w_key") : QString()) +
              total + QStringLiteral(", qw_round(coalesce(g.g_jj,0)*") + total +
              QStringLiteral(", %1)").arg(Session().MoneyDecimals) +
              QStringLiteral(", l.pl_note, l.ck_sn, ?%1 from tzb_plxx l ")
                  .arg(staging ? QStringLiteral(", qw_wkey()") : QString()) +
              QStringLiteral("join tzb_goods g on g.g_sn=l.pl_gsn where l.g_sn=? order by l.id"),
          {number, qty, qty, PlanOperator(), product});
  tx.commit();
}

// Returns an empty string on success, otherwise the refusal to show. Materials are staged by
// product and not by staged row, so this counts on a product being staged once; PlanCandidates
// helps by leaving staged products out.
QString StagePlanProduct(const QString& product, double typedQty, const QString& note) {
  // Reduced to the kept quantity before the check, so that the figure tested is the one stored and
  // multiplied.
  const double qty = posting::KeptQty(typedQty);
  if (const QString r = posting::LineFiguresRefusal(qty, QStringLiteral("数量"), {}, kPlanQtyRefusal); !r.isEmpty()) return r;
  Transaction tx;
  const double cost = PlanUnitCost(product);
  ExecSql(QStringLiteral("insert into tzb_tempspxf (w_key, g_sn, ts_dj, ts_sl, ts_zje, a_name, ts_note) values (qw_wkey(), ?,?,?,?,?,?)"),
          {product, cost, qty, cost * qty, PlanOperator(), note.trimmed()});
  CopyPlanMaterials(PlanMaterials::Staging, QString(), product, qty);
  tx.commit();
  return {};
}

// Changes quantity and note but keeps the unit cost taken at staging: with ts_dj 11, going from 3
// to 5 moves ts_zje from 33 to 55. The materials are copied afresh, at current prices.
QString RestagePlanProduct(qint64 stagedId, double typedQty, const QString& note) {
  const double qty = posting::KeptQty(typedQty);
  if (const QString r = posting::LineFiguresRefusal(qty, QStringLiteral("数量"), {}, kPlanQtyRefusal); !r.isEmpty()) return r;
  Transaction tx;
  const QString product =
      QueryScalar(QStringLiteral("select g_sn from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {stagedId, PlanOperator()});
  // An id that is not this operator's row under the current work key ends here, with nothing
  // written and the same empty result as a success.
  if (product.isEmpty()) return {};
  // OwnWorkRowById brings the placeholder for the row id, so stagedId stays last in the
  // parameters.
  ExecSql(QStringLiteral("update tzb_tempspxf set ts_sl=?, ts_zje=?*coalesce(ts_dj,0), ts_note=? where ") + posting::OwnWorkRowById(),
          {qty, qty, note.trimmed(), stagedId});
  CopyPlanMaterials(PlanMaterials::Staging, QString(), product, qty);
  tx.commit();
  return {};
}

void UnstagePlanProduct(qint64 stagedId) {
  Transaction tx;
  // Materials go first because the subquery finds their product through the staged row; with that
  // row already deleted, nothing would match and they would stay behind.
  ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=(select g_sn from tzb_tempspxf where ") +
              posting::OwnWorkRowById() + QStringLiteral(")"),
          {PlanOperator(), stagedId});
  ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {stagedId, PlanOperator()});
  tx.commit();
}

void StagedPlanProducts(TQuery& list) {
  OpenQuery(list,
            QStringLiteral("select t.id, t.g_sn, g.g_name, g.dw_name, g.gg_name, t.ts_dj, t.ts_sl, t.ts_zje, t.ts_note "
                           "from tzb_tempspxf t left join tzb_goods g on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id"),
            {PlanOperator()});
}

int StagedPlanCount() {
  return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {PlanOperator()}));
}

// Returns the number the lines were really written under, which may differ from the one shown. The
// caller has to carry on with the returned number.
QString CommitStagedPlanProducts(const QString& shownNumber, const QString& date, bool pendingPlan) {
  Transaction tx;
  QString number = shownNumber;
  if (pendingPlan) {
    // An existing plan keeps its number and must still be pending at this moment; only a plan
    // being entered may move to a fresh number.
    RequirePendingDocInWrite(PlanSpec(), number);
  } else if (!LineNumberFree(PlanSpec(), number)) {
    number = ClaimFreshNumber(PlanSpec(), number, date);
  }
  // A product already in the plan is never added twice (the candidates leave it out; another
  // window may have added it meanwhile).
  const QString notInPlan = QStringLiteral(" and t.g_sn not in (select g_sn from tzb_planlb where gl_djh=?)");
  // Materials must be copied before the products. The filter looks in tzb_planlb, so once the
  // products were inserted there, each would count as already in the plan and its materials would
  // be skipped.
  ExecSql(QStringLiteral("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, "
                         "pl_note, ck_sn, a_name) select ?, t.g_sn, t.pl_gsn, t.pl_sl, t.pl_dj, t.pl_cb, t.pl_zsl, "
                         "t.pl_zcb, t.pl_note, t.ck_sn, t.a_name from tzb_scjgdpltmp t where t.a_name=? and coalesce(t.w_key,'')=qw_wkey()") +
              notInPlan + QStringLiteral(" order by t.id"),
          {number, PlanOperator(), number});
  ExecSql(QStringLiteral("insert into tzb_planlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, a_name, g_tsjf, jg_bz) "
                         "select ?, t.g_sn, t.ts_sl, t.ts_dj, t.ts_zje, t.a_name, 0, t.ts_note from tzb_tempspxf t "
                         "where t.a_name=? and coalesce(t.w_key,'')=qw_wkey()") +
              notInPlan + QStringLiteral(" order by t.id"),
          {number, PlanOperator(), number});
  // Comes after both inserts, which read the staged rows.
  ClearOperatorTemp();
  tx.commit();
  return number;
}

// Offers products that have materials in tzb_plxx and are neither staged by this operator nor
// already on the given plan. A type other than finished or semi-finished selects both kinds.
void PlanCandidates(TQuery& list, BomProductType type, const QString& planNumber, bool byClass, const QString& classSn) {
  const QString types = type == BomProductType::Finished       ? QStringLiteral("g.g_lx='成品'")
                        : type == BomProductType::SemiFinished ? QStringLiteral("g.g_lx='半成品'")
                                                               : QStringLiteral("g.g_lx in ('成品','半成品')");
  // The "is not null" tests matter: in SQL, NOT IN against a set holding a null is never true, so
  // a single null product would empty the whole list.
  QString sql = QStringLiteral("select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_kc, g.g_jm, g.gc_sn "
                               "from tzb_goods g where coalesce(g.g_jy,0)=0 and ") +
                types +
                QStringLiteral(" and exists (select 1 from tzb_plxx p where p.g_sn=g.g_sn) "
                               "and g.g_sn not in (select g_sn from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn is not null) "
                               "and g.g_sn not in (select g_sn from tzb_planlb where gl_djh=? and g_sn is not null)");
  QVariantList params{PlanOperator(), planNumber};
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=?");
    params << classSn;
  }
  OpenQuery(list, sql + QStringLiteral(" order by coalesce(g.g_jgpl,0) desc, g.g_sn"), params);
}

// Joins the goods the same way as CopyPlanMaterials, so it shows the materials a copy would take,
// with quantities per unit. The left join keeps a material whose ck_sn matches no tzb_ckxx row.
void PlanCandidateBom(TQuery& lines, const QString& product) {
  OpenQuery(lines,
            QStringLiteral("select l.id, l.pl_gsn, g.g_name, c.ck_name, g.dw_name, g.gg_name, g.color_name, l.pl_sl "
                           "from tzb_plxx l join tzb_goods g on g.g_sn=l.pl_gsn left join tzb_ckxx c on c.ck_sn=l.ck_sn "
                           "where l.g_sn=? order by l.id"),
            {product});
}

// Serves both the lines of a plan being entered and those of a pending one. Returns an empty
// string on success, otherwise the text to show.
QString ChangePlanLine(const QString& number, qint64 lineId, double typedQty, const QString& note, bool pending) {
  const double qty = posting::KeptQty(typedQty);
  if (const QString r = posting::LineFiguresRefusal(qty, QStringLiteral("数量"), {}, kPlanQtyRefusal); !r.isEmpty()) return r;
  Transaction tx;
  // The right and the pending state are tested inside the transaction, since either may have
  // changed while the dialog was open. Lines still being entered have no header, so these tests do
  // not apply to them.
  if (pending) {
    const TDocSpec& spec = PlanSpec();
    if (const QString r = DocRightRefusalInWrite(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit); !r.isEmpty())
      return r;
    if (!PendingDocHeld(spec, number)) return PendingGoneText();
  }
  const QString product =
      QueryScalar(QStringLiteral("select g_sn from tzb_planlb where id=? and gl_djh=?"), {lineId, number});
  // A line no longer on the plan named (deleted, or of another plan) changed nothing: said so.
  if (product.isEmpty()) return LineGateRefusedText();
  // Zero updated rows means the line was refused, and the function leaves before touching the
  // materials, so they cannot drift from the line's quantity. The total uses the unit cost stored
  // on the line, not today's price.
  if (GatedLineUpdate(PlanSpec(), QStringLiteral("tzb_planlb"), TLineScope::Of(pending, number), lineId,
                      QStringLiteral("jg_sl=?, jg_zcb=?*coalesce(jg_cb,0), jg_bz=?"), {qty, qty, note.trimmed()}) == 0)
    return LineGateRefusedText();
  CopyPlanMaterials(PlanMaterials::Plan, number, product, qty);
  tx.commit();
  return {};
}

// The product lines must already stand under in.number, put there by CommitStagedPlanProducts;
// this adds the header. The lambdas hold references to in, so the request must not outlive this
// call.
TSaveResult SavePlan(const TPlanInput& in) {
  const TDocSpec& spec = PlanSpec();
  const QString orderNo = in.orderNo.trimmed();
  TSaveRequest r;
  r.clerk = in.handler;
  r.number = in.number;
  r.date = in.date;
  // The confirmation question stands last, behind the four refusals.
  r.checks = {
      [orderNo] { return orderNo.isEmpty() ? TDocCheck::refuse(kPlanNoOrder) : TDocCheck::pass(); },
      [&spec, &in] {
        return DraftLineCount(spec, in.number) == 0 ? TDocCheck::refuse(kPlanNoLines) : TDocCheck::pass();
      },
      [&in] { return in.handler.isEmpty() ? TDocCheck::refuse(kPlanNoHandler) : TDocCheck::pass(); },
      [orderNo] { return PlanOrderTaken(orderNo) ? TDocCheck::refuse(kPlanOrderTaken) : TDocCheck::pass(); },
      [] { return TDocCheck::question(kPlanConfirmSave); }};
  r.write = [&in, orderNo](const QString& number) -> qint64 {
    // Checked again inside the transaction: another operator may have saved the order meanwhile.
    if (PlanOrderTaken(orderNo)) throw AppError(kPlanOrderTaken);
    // Status 0 with an empty checker is what makes the plan pending for PendingPlanSql. Dates are
    // cut to ten characters, so "2024-05-01 08:30:00" is stored as "2024-05-01".
    ExecSql(QStringLiteral("insert into tzb_plan (gl_djh, jg_ddh, kh_sn, de_sn, u_sn, a_name, jg_jhrq, jg_rq, jg_note, "
                           "jg_status, jg_checker, jg_chkrq) values (?,?,'',?,?,?,?,?,?,0,'','')"),
            {number, orderNo, in.dept, in.handler, PlanOperator(), in.deliveryDate.left(10), in.date.left(10),
             SanitizeText(in.note.trimmed())});
    // Read straight after the insert, before another insert can replace the last id.
    return LastInsertId().toLongLong();
  };
  r.logPending = [&spec](const QString& number, int lines) {
    // For three lines the text reads 增加生产计划单, the number, then ，共3种商品.
    WriteLog(spec.texts.logSavedPending + number + spec.texts.logLinesMid + QString::number(lines) +
             spec.texts.logLinesEnd);
  };
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApprovePlan(const QString& number) { return ApproveOne(PlanSpec(), number); }

namespace {
// The plan window's right (scjh 1), of the account as it stands inside the write.
void RefusePlanRight() { RefuseWithoutMenuRight(QStringLiteral("scjh"), 1, QStringLiteral("生产计划！")); }
}  // namespace

// Returns false when the number is unknown or the plan is not approved, because the update matches
// status 1 only. Product and material lines stay as they are.
bool CancelPlanApproval(const QString& number) {
  Transaction tx;
  RefusePlanRight();
  const int n = ExecSql(QStringLiteral("update tzb_plan set jg_status=0, jg_checker='', jg_chkrq='' where gl_djh=? "
                                       "and coalesce(jg_status,0)=1"),
                        {number});
  tx.commit();
  return n > 0;
}

QString RedatePlan(const QString& number, const QString& newDate, const QString& note) {
  Transaction tx;
  RefusePlanRight();
  // A new day gives the plan a fresh number of that day (one no other plan or draft carries).
  const QString result = RedatePendingDoc(PlanSpec(), number, newDate.left(10));
  // Written under the returned number: after a change of day the old number would no longer find
  // the plan. The note is cut to 200 characters.
  ExecSql(QStringLiteral("update tzb_plan set jg_note=? where gl_djh=?"), {SanitizeName(note.trimmed()).left(200), result});
  tx.commit();
  return result;
}

// Gives one row per product line, with the header fields repeated. The inner join to tzb_plan
// leaves out lines still being entered, which have no header yet.
QString PendingPlanSql() {
  return QStringLiteral(
             "select l.id, l.gl_djh, p.jg_ddh, p.jg_rq, l.g_sn, g.g_name, g.gg_name, g.dw_name, l.jg_sl, p.jg_jhrq, "
             "d.de_name, p.jg_note, l.jg_bz, u.u_name, p.a_name, l.jg_cb, l.jg_zcb from tzb_planlb l "
             "join tzb_plan p on p.gl_djh=l.gl_djh left join tzb_goods g on g.g_sn=l.g_sn "
             "left join tzb_dept d on d.de_sn=p.de_sn left join tzb_user u on u.u_sn=p.u_sn "
             "where coalesce(p.jg_status,0)=0 and ") +
         LikeAnyCond({QStringLiteral("l.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm")}) +
         QStringLiteral(" order by l.gl_djh, l.id");
}

// Binds the plan number, then the product, the pair that ties materials to a product line.
QString PlanMaterialLinesSql() {
  return QStringLiteral(
      "select m.id, m.pl_gsn, g.g_name, m.pl_sl, m.pl_zsl, g.g_kc, g.dw_name, g.gg_name, m.pl_note from tzb_planpl m "
      "left join tzb_goods g on g.g_sn=m.pl_gsn where m.gl_djh=? and m.g_sn=? order by m.id");
}

// Binds the number, then the operator name, so lines another operator entered under the same
// number stay out. It does not touch tzb_plan, as a draft has no header.
QString PlanDraftLinesSql() {
  return QStringLiteral(
      "select l.id, l.g_sn, g.g_name, g.dw_name, g.gg_name, l.jg_sl, l.jg_cb, l.jg_zcb, l.jg_bz from tzb_planlb l "
      "left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id");
}

// Gives one row per product and material, with the product fields repeated: products with three
// and two materials make five rows. The inner join drops a product that has no material lines. The
// material's goods fields get aliases of their own because the product's already use the plain
// names.
void PlanPrintLines(TQuery& lines, const QString& number) {
  OpenQuery(lines,
            QStringLiteral("select l.*, g.g_name, g.dw_name, g.gg_name, m.g_sn as gsn, m.pl_gsn, m.pl_sl, m.pl_dj, "
                           "m.pl_cb, m.pl_zsl, m.pl_zcb, m.pl_note, mg.g_name as gname, mg.dw_name as dwname, "
                           "mg.gg_name as ggnme, c.ck_name from tzb_planlb l join tzb_planpl m on m.gl_djh=l.gl_djh "
                           "and m.g_sn=l.g_sn left join tzb_goods g on g.g_sn=l.g_sn "
                           "left join tzb_goods mg on mg.g_sn=m.pl_gsn left join tzb_ckxx c on c.ck_sn=m.ck_sn "
                           "where l.gl_djh=? order by l.id, m.id"),
            {number});
}
