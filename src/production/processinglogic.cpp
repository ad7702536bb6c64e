/*
 * Holds the processing order's logic from the product dialog to the save. SetProcessingLine checks
 * one product, writes its material lines, derives the product's cost from them and then writes the
 * product line, either to the operator's staging tables or to a draft or pending order.
 * CommitStagedProcessing moves the staging onto an order, and ImportPlanIntoProcessing fills a
 * draft from an approved plan instead. SaveProcessing then hands the checks, the header insert and
 * the approval test to RunSaveFlow under the rules of ProcessingSpec. Product and material lines
 * are tied by order number and product code, so a product may stand only once on an order and both
 * sets must change in one transaction.
 */
#include "production/processinglogic.h"
#include "base/formats.h"
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

namespace {

QString procOperator() { return Session().CurOperatorName; }

// Received quantity written with a line: the products count as received at once unless the
// finished-goods receipt takes them in.
double procReceived(double qty) { return IsTrueText(Session().ProcessingReceiptEnabled) ? 0.0 : qty; }

// Picks the target tables: the staging modes work on tzb_tempspxf and tzb_scjgdpltmp, the others
// on tzb_scjgdlb and tzb_scjgdpl.
bool procStaging(ProcessingLineMode m) {
  return m == ProcessingLineMode::StageAdd || m == ProcessingLineMode::StageModify;
}

// One line of a product's bill with the stock and unit cost of its material in the line's own
// warehouse, as they stood when the bill was read.
struct ProcBomLine {
  QString material, warehouse, note, positions, flag;
  double perUnit = 0;
  bool hasStock = false;
  double stock = 0, cost = 0;
};

// The left join keeps bill lines without a stock row so that the caller can refuse them. Joining
// on the lowest stock id gives at most one stock row per bill line; a plain join would repeat the
// line, and its quantity, for a duplicate stock row.
QList<ProcBomLine> procBom(const QString& product) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.pl_gsn, l.ck_sn, l.pl_sl, l.pl_note, l.pl_wh, l.pl_flag, k.id as kid, k.kc_sl, "
                           "k.kc_cbj from tzb_plxx l left join tzb_kcsp k on k.id=(select min(k2.id) from tzb_kcsp k2 "
                           "where k2.g_sn=l.pl_gsn and k2.ck_sn=l.ck_sn) where l.g_sn=? order by l.id"),
            {product});
  QList<ProcBomLine> out;
  for (; !q.eof(); q.next()) {
    ProcBomLine b;
    b.material = q.text(QStringLiteral("pl_gsn"));
    b.warehouse = q.text(QStringLiteral("ck_sn"));
    b.perUnit = q.num(QStringLiteral("pl_sl"));
    b.note = q.text(QStringLiteral("pl_note"));
    b.positions = q.text(QStringLiteral("pl_wh"));
    b.flag = q.text(QStringLiteral("pl_flag"));
    // The stock row's id tells a missing row from a row with quantity 0; kc_sl alone could not.
    b.hasStock = !q.field(QStringLiteral("kid")).isNull();
    b.stock = q.num(QStringLiteral("kc_sl"));
    b.cost = q.num(QStringLiteral("kc_cbj"));
    out << b;
  }
  return out;
}

}  // namespace

// Built once on the first call and shared afterwards. The lambdas call ProcessingSpec() only when
// they run, which must be after the static is complete; calling it while the spec is still being
// built would re-enter the initialisation.
const TDocSpec& ProcessingSpec() {
  static const TDocSpec spec = [] {
    TDocSpec s;
    // Comes first so that the values set below it win over whatever the kind fills in.
    FillSpecFromKind(s, QStringLiteral("JG"));
    s.clash = DocClashRule::HeaderOrLines;
    s.warehouseCol = QStringLiteral("ck_sn");
    s.rights.module = QStringLiteral("scjg");
    s.rights.entry = s.rights.pendingAdd = s.rights.pendingDelete = 2;
    s.rights.approve = 15;
    s.rights.cancel = 26;
    TDocTexts& t = s.texts;
    t.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
    t.askDeleteDoc = QStringLiteral("您确定要删除“待审核”单据吗！");
    t.askDeleteLine = QStringLiteral("您确定要删除当前选中的商品吗！");
    t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
    t.askApproveAll = QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    t.logSavedPending = QStringLiteral("增加未审核生产加工单");
    t.logLinesMid = QStringLiteral("，共");
    t.logLinesEnd = QStringLiteral("种商品");
    t.logDeleteDoc = QStringLiteral("删除产品加工单：");
    t.logDeleteEmptied = QStringLiteral("删除产品加工单：");
    t.futureDate1 = QStringLiteral("您选择的日期：");
    t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
    t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
    t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
    t.noRightLineEdit = t.noRightDelete = QStringLiteral("您没有权限进行此操作！");
    s.approve = ApproveProcessingOrder;
    // Materials short: asked when stock may go below zero, refused otherwise.
    s.approvalChecks = [](const QString& number, const TQuery& header) -> QList<TDocCheck> {
      const QString shortage = CheckDocStock(number, header.text(QStringLiteral("ck_sn")), QStringLiteral("JG"));
      if (shortage.isEmpty()) return {};
      return {IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(shortage) : TDocCheck::refuse(shortage)};
    };
    // A product line carries its material lines: they go with it.
    s.lineDeleting = [](const TLineScope& scope, qint64 lineId) {
      GatedGoodsRowsDelete(ProcessingSpec(), QStringLiteral("tzb_scjgdpl"), scope, lineId);
    };
    return s;
  }();
  return spec;
}

// Decides what a product consumes: "1" means the materials of its bill, "2" means the product's
// own stock. A raw material gets "2" even if it has a bill, and so does any product without one.
QString ProcessingLineFlag(const QString& product) {
  const bool raw = QueryScalar(QStringLiteral("select g_lx from tzb_goods where g_sn=? order by id limit 1"), {product}) ==
                   QStringLiteral("原材料");
  const bool bill = !QueryValue(QStringLiteral("select 1 from tzb_plxx where g_sn=? limit 1"), {product}).isNull();
  return raw || !bill ? QStringLiteral("2") : QStringLiteral("1");
}

QString ProcessingNoStockText(const QString& material) {
  return QStringLiteral("此产品配料 ") + material + QStringLiteral(" 没有库存，不能添加生产！");
}

// Returns a refusal text, "-" when the operator answers no to a question, or an empty string once
// the line is written. Figures, duplicates, stock and the order number are all dealt with before
// anything is written. The material lines are then replaced as a whole, and the product line comes
// last because its cost is summed from them.
QString SetProcessingLine(const TProcessingLineInput& typed) {
  TProcessingLineInput in = typed;
  // The quantity is brought to its stored form first, so that the checks, the material totals and
  // the written line all work with the same number.
  in.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(in.qty, QStringLiteral("数量"), {{in.labourPrice, QStringLiteral("加工费")}},
                                                    kProcessingQtyRefusal);
      !r.isEmpty())
    return r;
  const QString op = procOperator();
  const QString flag = ProcessingLineFlag(in.product);
  // The approval pairs materials with their product by product: a product may be on a
  // document once.
  if (in.mode == ProcessingLineMode::StageAdd &&
      (!QueryValue(QStringLiteral("select 1 from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {op, in.product})
            .isNull() ||
       !QueryValue(QStringLiteral("select 1 from tzb_scjgdlb where gl_djh=? and g_sn=? limit 1"), {in.number, in.product})
            .isNull()))
    return kProcessingProductTwice;

  // With flag "2" the list stays empty and the stock loops below do nothing; the product's own
  // stock is asked about later, in ProcessingOwnStockQuestion.
  const QList<ProcBomLine> bom = flag == QLatin1String("1") ? procBom(in.product) : QList<ProcBomLine>{};
  // A material without a stock row is refused whatever the negative stock setting says; one with a
  // row at 0 goes on to the shortage check below.
  for (const ProcBomLine& b : bom)
    if (!b.hasStock) return ProcessingNoStockText(b.material);
  // A material whose quantity keeps to 0 at the quantity decimals would leave nothing while the
  // product came in worth it.
  for (const ProcBomLine& b : bom)
    if (posting::IsZeroQty(posting::PerUnitQty(b.perUnit, in.qty))) return posting::kQtyNotAboveZero;
  // The setting decides whether a shortage stops the line or becomes a question. After a yes the
  // loop ends, so the operator is asked once and not for each short material.
  for (const ProcBomLine& b : bom) {
    // The small allowance keeps floating point residue from counting as a shortage: at 2 per unit
    // and quantity 3 the need is 6, and a stock of 5.999999 still passes.
    if (b.stock + 0.000005 >= posting::PerUnitQty(b.perUnit, in.qty)) continue;
    if (!IsTrueText(Session().AllowZeroStockOut)) return kProcessingShortStop;
    if (!AskYesNo(kProcessingShortAsk)) return QStringLiteral("-");
    break;
  }
  // The order number is optional. One that matches no approved plan is only questioned, so work
  // outside a plan can still be entered.
  const QString order = in.orderNo.trimmed();
  if (!order.isEmpty() &&
      QueryValue(QStringLiteral("select 1 from tzb_plan where jg_ddh=? and coalesce(jg_status,0)=1 limit 1"), {order})
          .isNull() &&
      !AskYesNo(kProcessingUnknownOrder))
    return QStringLiteral("-");

  // Opened only after the last question, so no transaction is held while a dialog waits for the
  // operator.
  Transaction tx;
  const bool staging = procStaging(in.mode);
  const char* table = staging ? "tzb_scjgdpltmp" : "tzb_scjgdpl";
  const QString T = QString::fromLatin1(table);
  const bool pending = in.mode == ProcessingLineMode::Pending;
  const TLineScope scope = TLineScope::Of(pending, in.number);
  if (!staging) {
    // Checked inside the transaction, because the order may have been approved or removed while
    // the dialog was open.
    if (pending) RequirePendingDocInWrite(ProcessingSpec(), in.number);
    // The product line (and with it its material lines) is written only while it is the
    // draft's or the pending order's: an order saved or approved meanwhile keeps its own.
    if (!LineInGate(ProcessingSpec(), QStringLiteral("tzb_scjgdlb"), scope, in.rowId)) throw AppError(LineGateRefusedText());
  }
  // The old material lines go before the new ones are written; otherwise changing a staged
  // product, or adding it over leftovers, would count its materials twice.
  if (staging)
    ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=?"), {op, in.product});
  else {
    // The product is the first value because g_sn=? precedes the gate condition, which adds its
    // own values to the same list.
    QVariantList mp{in.product};
    const QString gate = LineGateCond(ProcessingSpec(), QStringLiteral("tzb_scjgdpl"), scope, mp);
    ExecSql(QStringLiteral("delete from tzb_scjgdpl where g_sn=? and ") + gate, mp);
  }

  if (flag == QLatin1String("1")) {
    // The approval moves each material by its total, and its value follows that quantity.
    for (const ProcBomLine& b : bom) {
      // Uses the same rounding as the stock check. For example 0.5 per unit at cost 4 and quantity
      // 10 gives a total of 5, a cost per product of 2 and a line value of 20.
      const double total = posting::PerUnitQty(b.perUnit, in.qty);
      posting::InsertRow(table, {{"gl_djh", in.number},
                                 {"g_sn", in.product},
                                 {"pl_gsn", b.material},
                                 {"pl_sl", b.perUnit},
                                 {"pl_dj", b.cost},
                                 {"pl_cb", b.perUnit * b.cost},
                                 {"pl_zsl", total},
                                 {"pl_zcb", b.cost * total},
                                 {"pl_note", b.note},
                                 {"ck_sn", b.warehouse},
                                 {"pl_flag", b.flag},
                                 {"a_name", op},
                                 {"pl_wh", b.positions}});
    }
  } else {
    // The product is its own single material, one for one, at its current cost in the material
    // warehouse: 10 pieces at cost 3 book a value of 30.
    const double cost = GetCurrentCostPrice(in.product, in.materialWarehouse);
    posting::InsertRow(table, {{"gl_djh", in.number},
                               {"g_sn", in.product},
                               {"pl_gsn", in.product},
                               {"pl_sl", 1},
                               {"pl_dj", cost},
                               {"pl_cb", cost},
                               {"pl_zsl", in.qty},
                               {"pl_zcb", cost * in.qty},
                               {"pl_note", QStringLiteral("配料直接加工")},
                               {"ck_sn", in.materialWarehouse},
                               {"pl_flag", QStringLiteral("1")},
                               {"a_name", op},
                               {"pl_wh", QString()}});
  }

  // The product is worth what its material lines book; its unit cost is that value over its
  // quantity (the approval sums it again from the materials' running cost).
  double lineCost = QueryNumber(QStringLiteral("select coalesce(sum(pl_zcb),0) from ") + T +
                                    QStringLiteral(" where a_name=? and g_sn=?") +
                                    (staging ? QStringLiteral(" and coalesce(w_key,'')=qw_wkey()") : QStringLiteral(" and gl_djh=?")),
                                staging ? QVariantList{op, in.product} : QVariantList{op, in.product, in.number});
  // The fee is per piece and is kept apart from the material value, so it is not part of lineCost
  // or C.
  double labour = in.labourPrice * in.qty;
  if (IsTrueText(Session().TotalsDecimalsOn)) {
    lineCost = posting::RoundTotals(lineCost);
    labour = posting::RoundTotals(labour);
  }
  // The total is the leading figure and the unit cost follows from it: a value of 10 over 3 pieces
  // gives 3.33333333, while the line keeps 10. The zero test guards the division.
  double C = posting::IsZeroQty(in.qty) ? 0.0 : posting::RoundTo(lineCost / in.qty, 8);
  // Only a product without a bill takes this way out when its own stock carries no cost. A product
  // with a bill whose materials are worth 0 keeps a cost of 0.
  if (posting::IsZeroQty(lineCost) &&
      QueryValue(QStringLiteral("select 1 from tzb_plxx where g_sn=? limit 1"), {in.product}).isNull()) {
    // Here the direction is reversed: the unit price is looked up for the receiving warehouse and
    // date, rounded, and the total is multiplied out from it.
    C = posting::RoundMoney(GetCostPrice(in.product, in.receivingWarehouse, in.date));
    lineCost = C * in.qty;
    if (IsTrueText(Session().TotalsDecimalsOn)) lineCost = posting::RoundTotals(lineCost);
  }

  switch (in.mode) {
    case ProcessingLineMode::StageAdd:
      // The staging table has no columns named for this use: ghs_sn carries the flag, ts_tax the
      // fee per piece and ts_je the total fee. CommitStagedProcessing reads them back the same
      // way, so both places must change together.
      posting::InsertRow("tzb_tempspxf", {{"g_sn", in.product},
                                          {"ts_dj", C},
                                          {"ts_sl", in.qty},
                                          {"ts_zje", lineCost},
                                          {"a_name", op},
                                          {"ghs_sn", flag},
                                          {"t_ddh", order},
                                          {"ts_tax", in.labourPrice},
                                          {"ts_je", labour}});
      break;
    case ProcessingLineMode::StageModify:
      // The operator and w_key conditions restrict the change to the caller's own staging, even if
      // the id belongs to another row.
      ExecSql(QStringLiteral("update tzb_tempspxf set ts_sl=?, ts_dj=?, ts_zje=?, t_ddh=?, ts_tax=?, ts_je=? "
                             "where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {in.qty, C, lineCost, order, in.labourPrice, labour, in.rowId, op});
      break;
    case ProcessingLineMode::Draft:
    case ProcessingLineMode::Pending: {
      // The values must follow the order of the set clause below. On a pending order the
      // operator's name comes last, matching the name just written on the new material lines.
      QVariantList values{in.qty, C, lineCost, procReceived(in.qty), order, in.labourPrice, labour};
      if (pending) values << op;
      // No row updated means the line left the gate. The throw happens before the commit, so the
      // replaced material lines are not committed without their product line.
      if (GatedLineUpdate(ProcessingSpec(), QStringLiteral("tzb_scjgdlb"), scope, in.rowId,
                          QStringLiteral("jg_sl=?, jg_cb=?, jg_zcb=?, jg_rksl=?, jg_zzdh=?, jg_rgf=?, jg_zrgf=?") +
                              (pending ? QStringLiteral(", a_name=?") : QString()),
                          values) == 0)
        throw AppError(LineGateRefusedText());
      break;
    }
  }
  tx.commit();
  return {};
}

// A pending order keeps its number, but a draft may be given a fresh one if its number is no
// longer free. The caller must go on with the returned number, because the lines carry that one.
QString CommitStagedProcessing(const QString& shownNumber, const QString& date, bool pendingDoc) {
  const QString op = procOperator();
  Transaction tx;
  QString number = shownNumber;
  if (pendingDoc) {
    RequirePendingDocInWrite(ProcessingSpec(), number);
  } else if (!LineNumberFree(ProcessingSpec(), number)) {
    number = ClaimFreshNumber(ProcessingSpec(), number, date);
  }
  const bool receipt = IsTrueText(Session().ProcessingReceiptEnabled);
  // A product already on the document is never added twice.
  const QString notThere = QStringLiteral(" and t.g_sn not in (select g_sn from tzb_scjgdlb where gl_djh=? and g_sn is "
                                          "not null)");
  // The materials must go in before the product lines. The condition looks at the product lines on
  // the order, so once those were inserted it would shut out the materials of the very products
  // being added.
  ExecSql(QStringLiteral("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, pl_note, "
                         "ck_sn, pl_flag, a_name, pl_wh, jg_rksl) select ?, t.g_sn, t.pl_gsn, t.pl_sl, t.pl_dj, t.pl_cb, "
                         "t.pl_zsl, t.pl_zcb, t.pl_note, t.ck_sn, t.pl_flag, t.a_name, t.pl_wh, ") +
              (receipt ? QStringLiteral("0") : QStringLiteral("t.pl_zsl")) +
              QStringLiteral(" from tzb_scjgdpltmp t where t.a_name=? and coalesce(t.w_key,'')=qw_wkey()") + notThere + QStringLiteral(" order by t.id"),
          {number, op, number});
  // Turns the borrowed staging columns back into the order's own: ghs_sn becomes pl_flag, ts_tax
  // becomes jg_rgf and ts_je becomes jg_zrgf. A t_ddh of null is stored as empty text.
  ExecSql(QStringLiteral("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, a_name, jg_bfsl, pl_flag, jg_rksl, "
                         "jg_zzdh, jg_rgf, jg_zrgf) select ?, t.g_sn, t.ts_sl, t.ts_dj, t.ts_zje, t.a_name, 0, t.ghs_sn, ") +
              (receipt ? QStringLiteral("0") : QStringLiteral("t.ts_sl")) +
              QStringLiteral(", coalesce(t.t_ddh,''), t.ts_tax, t.ts_je from tzb_tempspxf t where t.a_name=? and coalesce(t.w_key,'')=qw_wkey()") + notThere +
              QStringLiteral(" order by t.id"),
          {number, op, number});
  // Belongs to the same transaction as the inserts, so a failure on the way does not lose what the
  // operator staged.
  ClearOperatorTemp();
  tx.commit();
  return number;
}

void ProcessingCandidates(TQuery& list, BomProductType type, const QString& number, bool pendingDoc, bool byClass,
                          const QString& classSn) {
  const QString types = type == BomProductType::Finished       ? QStringLiteral("g.g_lx='成品'")
                        : type == BomProductType::SemiFinished ? QStringLiteral("g.g_lx='半成品'")
                                                               : QStringLiteral("g.g_lx in ('成品','半成品')");
  // The null test inside "not in" matters: a single null product code in the subquery would make
  // the condition unknown for the remaining goods and empty the list.
  QString sql = QStringLiteral("select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_kc, g.g_jm, g.gc_sn "
                               "from tzb_goods g where coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000' and ") +
                types +
                QStringLiteral(" and exists (select 1 from tzb_plxx p where p.g_sn=g.g_sn) "
                               "and g.g_sn not in (select g_sn from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn is not null)");
  QVariantList params{procOperator()};
  // The number is looked at only for a pending order. For a draft, a product already on it may
  // still be listed, and SetProcessingLine refuses it when it is staged again.
  if (pendingDoc) {
    sql += QStringLiteral(" and g.g_sn not in (select g_sn from tzb_scjgdlb where gl_djh=? and g_sn is not null)");
    params << number;
  }
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=?");
    params << classSn;
  }
  OpenQuery(list, sql + QStringLiteral(" order by coalesce(g.g_jgpl,0) desc, g.g_sn"), params);
}

// Goods are joined by their lowest id, so a staged line appears once even if its code has several
// goods rows. The newest line comes first.
void ProcessingStaged(TQuery& list) {
  OpenQuery(list,
            QStringLiteral("select t.id, t.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, t.ts_sl, t.ts_dj, t.ts_zje, "
                           "t.t_ddh, t.ts_tax from tzb_tempspxf t left join tzb_goods g on g.id=(select min(g2.id) from "
                           "tzb_goods g2 where g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id desc"),
            {procOperator()});
}

void RemoveStagedProcessing(qint64 id) {
  Transaction tx;
  // The product code has to be read before the row is deleted, because the staged materials are
  // linked by product and not by the staged id.
  const QString product =
      QueryScalar(QStringLiteral("select g_sn from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, procOperator()});
  ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, procOperator()});
  // The code is empty when the id is not in this operator's staging; then there are no materials
  // to remove.
  if (!product.isEmpty())
    ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=?"), {procOperator(), product});
  tx.commit();
}

// Lists the lines of approved plans with something left to make: 10 planned and 4 made is offered,
// 10 and 10 is not. The upper date is extended to the end of its day so that times on the last day
// are included.
void PlanImportCandidates(TQuery& list, const QString& from, const QString& to, const QString& search) {
  const QString text = SanitizeName(search.trimmed());
  QString sql = QStringLiteral(
      "select l.id, l.gl_djh, p.jg_ddh, l.g_sn, g.g_name, g.dw_name, l.jg_sl, coalesce(l.jg_scsl,0) as jg_scsl, "
      "p.jg_jhrq, p.jg_rq, d.de_name, u.u_name, p.a_name, p.jg_note from tzb_planlb l join tzb_plan p on "
      "p.gl_djh=l.gl_djh and coalesce(p.jg_status,0)=1 left join tzb_goods g on g.g_sn=l.g_sn left join tzb_dept d on "
      "d.de_sn=p.de_sn left join tzb_user u on u.u_sn=p.u_sn where coalesce(l.jg_sl,0)-coalesce(l.jg_scsl,0)>0 and "
      "p.jg_rq>=? and p.jg_rq<=?");
  QVariantList params{from, DayEndText(to)};
  if (!text.isEmpty()) {
    const QString like = LikeContains(text);
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("l.gl_djh"), QStringLiteral("p.jg_ddh"),
                                                   QStringLiteral("l.g_sn"), QStringLiteral("g.g_name"),
                                                   QStringLiteral("g.g_jm")});
    // One copy for each of the five columns searched above; adding a column needs another copy
    // here.
    params << like << like << like << like << like;
  }
  OpenQuery(list, sql + QStringLiteral(" order by l.gl_djh desc, l.g_sn"), params);
}

// Brings the unmade remainder of an approved plan onto the draft in one transaction and returns
// the header values for the caller to show. A product already on the draft is skipped, not added
// up, which keeps the rule of one line per product. The returned number may differ from
// draftNumber.
TPlanImportResult ImportPlanIntoProcessing(const QString& plan, const QString& draftNumber, const QString& date) {
  const QString op = procOperator();
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select p.jg_ddh, p.de_sn, p.u_sn, p.jg_note, d.de_name, u.u_name from tzb_plan p left join "
                           "tzb_dept d on d.de_sn=p.de_sn left join tzb_user u on u.u_sn=p.u_sn where p.gl_djh=? and "
                           "coalesce(p.jg_status,0)=1 order by p.id limit 1"),
            {plan});
  // The approval is tested inside the transaction and ahead of the first write, as the plan may
  // have been cancelled since it was listed.
  if (h.eof()) throw AppError(QStringLiteral("计划单%1不存在或未审核！").arg(plan));
  TPlanImportResult r;
  r.deptSn = h.text(QStringLiteral("de_sn"));
  r.deptName = h.text(QStringLiteral("de_name"));
  r.handlerSn = h.text(QStringLiteral("u_sn"));
  r.handlerName = h.text(QStringLiteral("u_name"));
  r.note = h.text(QStringLiteral("jg_note"));
  r.number = draftNumber;
  if (!LineNumberFree(ProcessingSpec(), r.number)) r.number = ClaimFreshNumber(ProcessingSpec(), r.number, date);
  const QString N = r.number;
  // Used as an SQL fragment wherever a quantity is needed, so products, materials, fees and costs
  // all follow the same remainder: 10 planned and 4 made leaves 6. It relies on the plan line
  // having the alias l.
  const QString rest = QStringLiteral("(coalesce(l.jg_sl,0)-coalesce(l.jg_scsl,0))");
  const bool receipt = IsTrueText(Session().ProcessingReceiptEnabled);
  // Only what is left to make comes along, as the plan's own entry takes no line of 0: a line
  // made already (or over) would reach the draft with a quantity the order's approval refuses.
  // Materials first: "not yet on the draft" is decided before the product lines arrive.
  // The material of what is left to make, at the quantity decimals as the line dialog takes it,
  // its value following it.
  const QString total = posting::PerUnitQtySql(QStringLiteral("coalesce(m.pl_sl,0)"), rest);
  // Each plan material is joined to the first plan line of its product to find the remainder;
  // joining all lines of that product would repeat the material. With 6 left, 2 per unit at price
  // 5 gives a total of 12 and a value of 60.
  ExecSql(QStringLiteral("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, pl_note, "
                         "a_name, ck_sn) select ?, m.g_sn, m.pl_gsn, m.pl_sl, m.pl_dj, m.pl_cb, ") +
              total + QStringLiteral(", coalesce(m.pl_dj,0)*") + total +
              QStringLiteral(", m.pl_note, ?, m.ck_sn from tzb_planpl m join tzb_planlb l on l.id=(select min(l2.id) from "
                             "tzb_planlb l2 where l2.gl_djh=m.gl_djh and l2.g_sn=m.g_sn) where m.gl_djh=? and ") +
              rest + QStringLiteral(">0 and m.g_sn not in (select g_sn from tzb_scjgdpl where gl_djh=? and g_sn is not "
                                    "null) order by m.id"),
          {N, op, plan, N});
  // The goods' labour fee comes along as the line dialog proposes it for an order typed by hand:
  // the approval books wages from it, and the product's cost must carry the same.
  const QString labour = QStringLiteral("coalesce((select g.g_rgf from tzb_goods g where g.g_sn=l.g_sn order by g.id "
                                        "limit 1),0)");
  // With 6 left, a fee of 1.5 and a plan cost of 20, the line gets a total fee of 9 and a total
  // cost of 120. The flag is always '1', since the materials come from the plan's own material
  // lines.
  ExecSql(QStringLiteral("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_rgf, jg_zrgf, jg_bfsl, jg_cb, jg_zcb, id2, "
                         "jg_zzdh, jg_rksl, pl_flag, a_name, jg_bz) select ?, l.g_sn, ") +
              rest + QStringLiteral(", ") + labour + QStringLiteral(", ") + labour + QStringLiteral("*") + rest +
              QStringLiteral(", 0, l.jg_cb, coalesce(l.jg_cb,0)*") + rest + QStringLiteral(", 0, ?, ") +
              (receipt ? QStringLiteral("0") : rest) +
              QStringLiteral(", '1', ?, l.jg_bz from tzb_planlb l where l.gl_djh=? and ") + rest +
              QStringLiteral(">0 and l.g_sn not in (select g_sn from tzb_scjgdlb where gl_djh=? and g_sn is not null) "
                             "order by l.id"),
          {N, h.text(QStringLiteral("jg_ddh")), op, plan, N});
  tx.commit();
  return r;
}

// Only the texts "0" and "False" switch it off; any other value, an empty one included, means
// approve on save.
bool ProcessingApproveOnSave() {
  const QString v = Session().ApproveOnSave;
  return v != QLatin1String("0") && v != QLatin1String("False");
}

// Covers the products that consume their own stock, which SetProcessingLine does not check. It
// names the first short line of this operator, a missing stock row counting as 0: with 3 in stock
// and 5 to make the question is asked. The result is empty when nothing is short.
QString ProcessingOwnStockQuestion(const QString& number, const QString& warehouse) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.g_sn, g.g_name, c.ck_name from tzb_scjgdlb l left join tzb_goods g on g.g_sn=l.g_sn "
                           "left join tzb_ckxx c on c.ck_sn=? where l.gl_djh=? and l.a_name=? and l.pl_flag='2' and "
                           "coalesce((select k.kc_sl from tzb_kcsp k where k.g_sn=l.g_sn and k.ck_sn=? order by k.id "
                           "limit 1),0) < coalesce(l.jg_sl,0) order by l.id limit 1"),
            {warehouse, number, procOperator(), warehouse});
  if (q.eof()) return {};
  return QStringLiteral("配料：") + q.text(QStringLiteral("g_sn")) + QStringLiteral("(") + q.text(QStringLiteral("g_name")) +
         QStringLiteral(")") + QStringLiteral(" ") + QStringLiteral("\r\n\r\n") + QStringLiteral(" 在 [") +
         q.text(QStringLiteral("ck_name")) + QStringLiteral("]中 库存不足，不足以生产，") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("继续生产库存将变为负数，是否继续生产？");
}

// Only describes the save; RunSaveFlow carries it out. The lambdas hold the input by reference,
// which is sound because the flow runs before this function returns, so the request must not be
// kept for later.
TSaveResult SaveProcessing(const TProcessingInput& in) {
  const TDocSpec& spec = ProcessingSpec();
  const bool approve = ProcessingApproveOnSave();
  TSaveRequest r;
  r.number = in.number;
  r.date = in.date;
  r.approveOnSave = approve;
  r.warehouses = {in.warehouse};
  r.clerk = in.handler;
  // Refusals for missing entries stand ahead of the stock questions, and the final confirmation is
  // last, where its wording tells whether the order will be approved at once.
  r.checks = {
      [&spec, &in] {
        return DraftLineCount(spec, in.number) == 0 ? TDocCheck::refuse(spec.texts.noLines) : TDocCheck::pass();
      },
      [&in] { return in.handler.isEmpty() ? TDocCheck::refuse(kProcessingNoHandler) : TDocCheck::pass(); },
      [&in] { return in.warehouse.isEmpty() ? TDocCheck::refuse(kProcessingNoWarehouse) : TDocCheck::pass(); },
      [&in] { return in.dept.isEmpty() ? TDocCheck::refuse(kProcessingNoDept) : TDocCheck::pass(); },
      [&in] {
        const QString q = ProcessingOwnStockQuestion(in.number, in.warehouse);
        return q.isEmpty() ? TDocCheck::pass() : TDocCheck::question(q);
      },
      // Approving on save with materials short and negative stock allowed: asked before the save.
      [&in, approve] {
        // When negative stock is not allowed there is nothing to ask here: canApprove below finds
        // the shortage and the order stays pending.
        if (!approve || !IsTrueText(Session().AllowZeroStockOut)) return TDocCheck::pass();
        const QString shortage = CheckDocStock(in.number, in.warehouse, QStringLiteral("JG"));
        return shortage.isEmpty() ? TDocCheck::pass() : TDocCheck::question(shortage);
      },
      [approve] {
        return TDocCheck::question(
            approve ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产查询”功能中取消审核！")
                    : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的生产加工单，"
                                     "可以在“待审核生产\r\n\r\n加工单”面板中，进行修改及审核操作！"));
      }};
  r.write = [&in](const QString& number) -> qint64 {
    // Written as pending with no approver even when approval follows at once. It uses the number
    // passed in, not in.number, because the flow may hand over a different one.
    ExecSql(QStringLiteral("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, u_sn, a_name, jg_scrq, jg_note, jg_status, "
                           "jg_checker, jg_chkrq) values (?,?,?,?,?,?,?,0,'','')"),
            {number, in.warehouse, in.dept, in.handler, procOperator(), in.date.left(10),
             SanitizeText(in.note.trimmed()).left(200)});
    return LastInsertId().toLongLong();
  };
  // Materials short without negative stock allowed: saved, left pending, the shortage shown.
  r.canApprove = [&in](const QString& number) {
    const QString can = CanCheckDoc(number, in.date);
    // With negative stock allowed the shortage was already put to the operator before the save, so
    // it must not hold up the approval here. Any text other than "ok" is passed on as the reason.
    if (can != QLatin1String("ok") || IsTrueText(Session().AllowZeroStockOut)) return can;
    const QString shortage = CheckDocStock(number, in.warehouse, QStringLiteral("JG"));
    return shortage.isEmpty() ? can : shortage;
  };
  r.logPending = [&spec](const QString& number, int lines) {
    WriteLog(spec.texts.logSavedPending + number + spec.texts.logLinesMid + QString::number(lines) +
             spec.texts.logLinesEnd);
  };
  return RunSaveFlow(spec, r);
}
