/*
 * Carries an outsourcing order from staged goods to a pending document, with product rows in
 * tzb_wfjgd and their material lines in tzb_wfjgdpl. SetOutsourcingLine stages rows per operator,
 * CommitStagedOutsourcing moves them onto the draft, and SaveOutsourcingOrder turns the draft
 * (wf_status null) into a pending order (wf_status 0). A product may stand on several rows while
 * its material lines are kept once for the product and cover the summed quantity, so a changed row
 * means new lines, and a changed line means new costs on the rows. Material edits on a pending
 * order run through wfjgPendingWrite, which checks the right first; the edits then check that the
 * order is still pending.
 */
#include "document/linegate.h"
#include "outsourcing/wfjglogic.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/outsourcingpost.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

namespace {

// The operator's name is the owner key: it is matched against a_name to keep one operator's staged
// and draft rows apart from another's.
QString wfjgOp() { return Session().CurOperatorName; }

// The two staging modes write the operator's temporary tables; Draft and Pending write the order's
// own tables.
bool wfjgStaging(WfjgLineMode m) { return m == WfjgLineMode::StageAdd || m == WfjgLineMode::StageModify; }

// One component of a product's bill. perUnit is the quantity for one unit of the product; stock
// and cost belong to the component's own warehouse. hasStock tells a missing stock row apart from
// a row that holds zero.
struct WfjgBomLine {
  QString material, warehouse, note;
  double perUnit = 0;
  bool hasStock = false;
  double stock = 0, cost = 0;
};

// Reads the bill in its own order, with stock and cost beside each component. The left join keeps
// components that have no stock row, and joining on the lowest id keeps a component from appearing
// twice when its warehouse holds two stock rows for it.
QList<WfjgBomLine> wfjgBom(const QString& product) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.pl_gsn, l.ck_sn, l.pl_sl, l.pl_note, k.id as kid, k.kc_sl, k.kc_cbj from tzb_plxx l "
                           "left join tzb_kcsp k on k.id=(select min(k2.id) from tzb_kcsp k2 where k2.g_sn=l.pl_gsn and "
                           "k2.ck_sn=l.ck_sn) where l.g_sn=? order by l.id"),
            {product});
  QList<WfjgBomLine> out;
  for (; !q.eof(); q.next()) {
    WfjgBomLine b;
    b.material = q.text(QStringLiteral("pl_gsn"));
    b.warehouse = q.text(QStringLiteral("ck_sn"));
    b.perUnit = q.num(QStringLiteral("pl_sl"));
    b.note = q.text(QStringLiteral("pl_note"));
    // The joined id decides, not the quantity, because an existing stock row may itself hold a
    // null or a zero.
    b.hasStock = !q.field(QStringLiteral("kid")).isNull();
    b.stock = q.num(QStringLiteral("kc_sl"));
    // A component without a stock row in its warehouse is costed as the stock would cost it
    // now, so that a line kept after the question carries a cost like every other.
    b.cost = b.hasStock ? q.num(QStringLiteral("kc_cbj")) : GetCurrentCostPrice(b.material, b.warehouse);
    out << b;
  }
  return out;
}

// The order still pending (another operator may have approved or deleted it meanwhile).
void wfjgRequirePending(const QString& number) {
  // Throws instead of returning a text, so a caller in the middle of a transaction leaves without
  // reaching its commit.
  if (!PendingDocHeld(OutsourcingOrderSpec(), number)) throw AppError(PendingGoneText());
}

// A material line's quantity per product: its total over the product's summed quantity on the
// pending order (the lines cover all the product's rows).
double wfjgPerUnit(const QString& number, const QString& product, double total) {
  // Rows of 10 and 15 make 25, so a total of 50 gives 2 per product.
  const double made = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(wf_sl,0)),0) from tzb_wfjgd where gl_djh=? "
                                                 "and g_sn=? and wf_status=0"),
                                  {number, product});
  // With no quantity on the rows there is nothing to divide by, so the total itself stands as the
  // rate.
  return posting::IsZeroQty(made) ? total : total / made;
}

// A pending order's lines and date are the order's right (scjg 7), asked inside the write.
QString wfjgPendingRefusal() {
  return DocRightRefusalInWrite(OutsourcingOrderSpec(), OutsourcingOrderSpec().rights.pendingAdd, kWfjgNoRight);
}

// Runs a change to a pending order as one transaction. fn returns an empty text to have its work
// committed and a message to refuse; an exception comes back as text too, so callers get a QString
// either way. The right is asked before fn runs, but the order's state is not: fn has to call
// wfjgRequirePending itself.
template <class Fn>
QString wfjgPendingWrite(Fn&& fn) {
  try {
    Transaction tx;
    if (const QString r = wfjgPendingRefusal(); !r.isEmpty()) return r;
    const QString refusal = fn();
    // Leaves before the commit, so whatever fn wrote before refusing is not kept.
    if (!refusal.isEmpty()) return refusal;
    tx.commit();
  } catch (const std::exception& e) {
    return RolledBackText(ExceptionText(e));
  }
  return {};
}

}  // namespace

// Built once, on the first call, and shared from then on, so the reference stays valid and lambdas
// may capture it. Anything that can change during a session must be read inside the spec's
// lambdas, not while the spec is being built.
const TDocSpec& OutsourcingOrderSpec() {
  static const TDocSpec spec = [] {
    TDocSpec s;
    // Runs before the assignments below, so that their values stand over what it filled in.
    FillSpecFromKind(s, QStringLiteral("WF"));
    // The order has no header table here: supplier, department, handler and date are written onto
    // its product rows by SaveOutsourcingOrder.
    s.rowDocument = true;
    s.rowLinkCol = QStringLiteral("g_sn");
    s.lineTables = {QStringLiteral("tzb_wfjgd"), QStringLiteral("tzb_wfjgdpl")};
    s.partnerCol = QStringLiteral("ghs_sn");
    s.clash = DocClashRule::HeaderOrLines;
    s.rights.module = QStringLiteral("scjg");
    // Entering an order and changing or deleting a pending one share a single right; approving and
    // cancelling each have their own.
    s.rights.entry = s.rights.pendingAdd = s.rights.pendingDelete = 7;
    s.rights.approve = 16;
    s.rights.cancel = 27;
    TDocTexts& t = s.texts;
    t.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
    t.confirmApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“外发查询”功能中取消审核！");
    t.confirmPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的外发加工单，可以在“待审核外发\r\n\r\n加工单”面板中，进行审核操作！");
    t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
    t.askApproveAll = QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    t.askDeleteDoc = QStringLiteral("您确定要删除选中的“待审核”单据吗！");
    t.askDeleteLine = QStringLiteral("您确定要删除当前选中的产品吗！");
    t.logSavedPending = QStringLiteral("增加待审核外发加工单");
    t.logLinesMid = QStringLiteral("，共");
    t.logLinesEnd = QStringLiteral("种材料");
    t.logDeleteDoc = QStringLiteral("删除外发加工单：");
    t.logDeleteEmptied = QStringLiteral("删除外发加工单：");
    t.futureDate1 = QStringLiteral("您选择的日期：");
    t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
    t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
    t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
    t.noRightLineEdit = t.noRightDelete = kWfjgNoRight;
    s.approve = ApproveOutsourcingOrder;
    // The missing rows are named before anything is asked; a material short is asked when
    // stock may go below zero, refused otherwise.
    s.approvalChecks = [](const QString& number, const TQuery&) -> QList<TDocCheck> {
      const QString refusal = OutsourcingOrderRefusal(number);
      if (!refusal.isEmpty()) return {TDocCheck::refuse(refusal)};
      const QString shortage = CheckDocStock(number, QString(), QStringLiteral("WF"));
      if (shortage.isEmpty()) return {};
      // The setting is read when the check runs, not when the spec is built.
      return {IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(shortage) : TDocCheck::refuse(shortage)};
    };
    // A product row carries its material lines: deleting the draft's product takes its other
    // rows and its lines.
    s.lineDeleting = [](const TLineScope& scope, qint64 rowId) {
      GatedGoodsRowsDelete(OutsourcingOrderSpec(), QStringLiteral("tzb_wfjgdpl"), scope, rowId);
      if (!scope.pending()) GatedGoodsRowsDelete(OutsourcingOrderSpec(), QStringLiteral("tzb_wfjgd"), scope, rowId);
    };
    return s;
  }();
  return spec;
}

// Decides how a product is sent out: with a bill its components become the material lines, without
// one the product itself is the single material.
bool WfjgHasBom(const QString& product) {
  return !QueryValue(QStringLiteral("select 1 from tzb_plxx where g_sn=? limit 1"), {product}).isNull();
}

// Suggests a processing price: the labour figure on the goods record if it is not zero, otherwise
// the price on the newest order row of that product, whatever order or status that row has. With
// g_rgf 0 and a last row at 3.5 the answer is 3.5.
double WfjgStartPrice(const QString& product) {
  const double labour = QueryNumber(QStringLiteral("select coalesce(g_rgf,0) from tzb_goods where g_sn=? order by id limit 1"),
                                    {product});
  if (!posting::IsZeroQty(labour)) return labour;
  return QueryNumber(QStringLiteral("select coalesce(wf_dj,0) from tzb_wfjgd where g_sn=? order by id desc limit 1"),
                     {product});
}

// Finds the warehouse already chosen for a product sent out without a bill, taken from its first
// material line. StageModify looks among the operator's staged lines; the other modes, StageAdd
// included, look on the order with the given number.
QString WfjgDirectWarehouse(WfjgLineMode mode, const QString& number, const QString& product) {
  if (mode == WfjgLineMode::StageModify)
    return QueryScalar(QStringLiteral("select ck_sn from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? order by id limit 1"),
                       {wfjgOp(), product});
  return QueryScalar(QStringLiteral("select ck_sn from tzb_wfjgdpl where gl_djh=? and g_sn=? order by id limit 1"),
                     {number, product});
}

// Adds or changes one product row, then builds the product's material lines again. Refusals and
// questions come first, outside the transaction, so no dialog waits while it is open. The result
// is empty when written, "-" when the operator answered no to a question, and otherwise the
// message to show; a draft or pending row that has vanished throws.
QString SetOutsourcingLine(const TWfjgLineInput& typed) {
  TWfjgLineInput in = typed;
  // Done before anything reads the quantity, so the checks, the amounts and the stored row all
  // work from the same figure.
  in.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(in.qty, QStringLiteral("数量"), {{in.price, QStringLiteral("加工单价")}},
                                                    kWfjgQtyRefusal);
      !r.isEmpty())
    return r;
  const QString op = wfjgOp();
  // Asked once here, and used for the checks, the cost and the lines alike, so that they cannot
  // disagree about the path taken.
  const bool bill = WfjgHasBom(in.product);
  const QList<WfjgBomLine> bom = bill ? wfjgBom(in.product) : QList<WfjgBomLine>{};
  // A component without a stock row comes first, then one whose stock does not cover the need.
  bool shortage = false;
  for (const WfjgBomLine& b : bom) shortage = shortage || !b.hasStock;
  // The small allowance absorbs floating-point residue: a need of 10 passes with 9.999999 in stock
  // and is short with 9.99. A product without a bill has an empty list, so neither loop marks it
  // short.
  for (const WfjgBomLine& b : bom) shortage = shortage || b.stock + 0.000005 < posting::PerUnitQty(b.perUnit, in.qty);
  if (shortage) {
    if (!IsTrueText(Session().AllowZeroStockOut)) return kWfjgShortStop;
    if (!AskYesNo(kWfjgShortAsk)) return QStringLiteral("-");
  }
  // A manufacturing number without a matching order of status 1 is questioned, not refused; an
  // empty one skips the lookup and the question.
  const QString order = in.orderNo.trimmed();
  if (!order.isEmpty() &&
      QueryValue(QStringLiteral("select 1 from tzb_lsxsd where ls_fdmc=? and ls_status=1 limit 1"), {order}).isNull() &&
      !AskYesNo(kWfjgUnknownOrder))
    return QStringLiteral("-");
  // Without a bill the single material line takes its warehouse from the input, so it cannot be
  // left open. With a bill each component brings its own.
  if (!bill && in.warehouse.isEmpty()) return QStringLiteral("请选择仓库！");

  // Material cost of one product: 2 of a component at 1.5 plus 0.5 of another at 4 gives 5.
  // Rounding comes once, after the sum, so that the components' own roundings do not add up.
  double unitCost = 0;
  for (const WfjgBomLine& b : bom) unitCost += b.perUnit * b.cost;
  unitCost = posting::RoundMoney(unitCost);
  // Without a bill the loop above had nothing to add, so the cost per unit comes from the goods
  // record.
  if (posting::IsZeroQty(unitCost) && !bill)
    unitCost = posting::RoundMoney(
        QueryNumber(QStringLiteral("select coalesce(g_pjjj,0) from tzb_goods where g_sn=? order by id limit 1"), {in.product}));
  // Material value and processing fee are kept as separate figures: a unit cost of 5, a price of
  // 1.2 and a quantity of 10 give 50 and 12.
  const double materialTotal = posting::RoundTotalsIfOn(unitCost * in.qty);
  const double fee = posting::RoundTotalsIfOn(in.price * in.qty);
  const QString remark = SanitizeName(in.remark.trimmed());

  // Opened after the last question. The product row and its material lines are committed together,
  // so neither can be stored without the other.
  Transaction tx;
  double Q = 0;
  switch (in.mode) {
    case WfjgLineMode::StageAdd:
      // The staging table's columns are borrowed: t_ph holds the completion date, ts_dzl the
      // material cost per unit, ts_zhdj the material total, t_ddh the manufacturing number, and
      // t_zp is 0 with a bill and 1 without. CommitStagedOutsourcing reads them back under the
      // same meanings, so the two must change together.
      posting::InsertRow("tzb_tempspxf", {{"g_sn", in.product},
                                          {"ts_dj", in.price},
                                          {"ts_sl", in.qty},
                                          {"ts_zje", fee},
                                          {"t_ph", in.finishDate},
                                          {"ts_dzl", unitCost},
                                          {"ts_zhdj", materialTotal},
                                          {"a_name", op},
                                          {"t_ddh", SanitizeText(order)},
                                          {"ts_note", remark},
                                          {"t_zp", bill ? QStringLiteral("0") : QStringLiteral("1")}});
      break;
    case WfjgLineMode::StageModify:
      // The operator and the workstation key stand in the condition beside the id, so an id alone
      // cannot reach a row staged elsewhere. The product and its t_zp mark stay as they were
      // inserted.
      ExecSql(QStringLiteral("update tzb_tempspxf set ts_dj=?, ts_sl=?, ts_zje=?, t_ph=?, ts_dzl=?, ts_zhdj=?, t_ddh=?, "
                             "ts_note=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {in.price, in.qty, fee, in.finishDate, unitCost, materialTotal, SanitizeText(order), remark, in.rowId, op});
      break;
    case WfjgLineMode::Draft:
    case WfjgLineMode::Pending: {
      const bool pending = in.mode == WfjgLineMode::Pending;
      if (pending) {
        // Asked inside the transaction, because the right or the order's state may have changed
        // while the dialog was open.
        if (const QString r = wfjgPendingRefusal(); !r.isEmpty()) return r;
        wfjgRequirePending(in.number);
      }
      // Only the operator's own draft row, or a row of the pending order.
      QVariantList p{in.qty, unitCost, materialTotal, in.price, fee, in.finishDate, SanitizeName(order), remark};
      // A pending row takes the name of the operator who changes it. Placeholders bind by
      // position, so this value and the a_name fragment below must be added under the same
      // condition and both come last.
      if (pending) p << op;
      if (GatedLineUpdate(OutsourcingOrderSpec(), QStringLiteral("tzb_wfjgd"), TLineScope::Of(pending, in.number), in.rowId,
                          QStringLiteral("wf_sl=?, wf_cb=?, wf_zcb=?, wf_dj=?, wf_yfje=?, wf_wcrq=?, wf_zzdh=?, wf_bz=?") +
                              (pending ? QStringLiteral(", a_name=?") : QString()),
                          p) == 0)
        throw AppError(QStringLiteral("该商品已被删除！"));
      break;
    }
  }

  // The product's material lines cover the summed quantity of all its rows.
  const bool staging = wfjgStaging(in.mode);
  // Both tables carry the columns written below, so one block of inserts serves staged and stored
  // lines.
  const char* table = staging ? "tzb_scjgdpltmp" : "tzb_wfjgdpl";
  if (staging) {
    // The old lines go first; otherwise each change would add another full set of materials for
    // the product.
    ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=?"), {op, in.product});
    // Summed after the row above was written, so the new quantity is already in it: 10 staged
    // earlier and 5 added now give 15.
    Q = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ts_sl,0)),0) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=?"),
                    {op, in.product});
  } else {
    const bool pending = in.mode == WfjgLineMode::Pending;
    QVariantList mp{in.product};
    // The gate's condition brings its own parameters, which are added to mp. The product must
    // already be in the list, since its placeholder comes first in the statement.
    const QString gate = LineGateCond(OutsourcingOrderSpec(), QStringLiteral("tzb_wfjgdpl"),
                                      TLineScope::Of(pending, in.number), mp);
    // The rebuild starts from the bill, so material lines entered or changed by hand for this
    // product are replaced as well.
    ExecSql(QStringLiteral("delete from tzb_wfjgdpl where g_sn=? and ") + gate, mp);
    // A pending order counts the product's rows whoever entered them; a draft counts the
    // operator's own unsaved rows, because several operators may have drafts.
    Q = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(wf_sl,0)),0) from tzb_wfjgd where gl_djh=? and g_sn=? and ") +
                        (pending ? QStringLiteral("wf_status=0") : QStringLiteral("a_name=? and wf_status is null")),
                    pending ? QVariantList{in.number, in.product} : QVariantList{in.number, in.product, op});
  }
  if (bill) {
    // Each material goes out as per unit × quantity at the quantity decimals the stock is kept
    // at, its value following that quantity.
    for (const WfjgBomLine& b : bom) {
      // A rate of 0.5 at cost 4 for a summed quantity of 15 gives pl_zsl 7.5, pl_cb 2 and pl_zcb
      // 30.
      const double total = posting::PerUnitQty(b.perUnit, Q);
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
                                 {"a_name", op}});
    }
  } else {
    // The product is its own material, one for one, so the quantity sent equals the summed
    // quantity. The number on a staged line is provisional: CommitStagedOutsourcing writes the one
    // it settles on.
    const double cost = GetCurrentCostPrice(in.product, in.warehouse);
    posting::InsertRow(table, {{"gl_djh", in.number},
                               {"g_sn", in.product},
                               {"pl_gsn", in.product},
                               {"pl_sl", 1},
                               {"pl_dj", cost},
                               {"pl_cb", cost},
                               {"pl_zsl", Q},
                               {"pl_zcb", cost * Q},
                               {"pl_note", QStringLiteral("配料直接加工")},
                               {"ck_sn", in.warehouse},
                               {"a_name", op}});
  }
  tx.commit();
  return {};
}

// Fills the picker's list, leaving out disabled goods (g_jy not 0) and the reserved code. Kind 3
// lists goods without a bill, whatever their type. The other kinds require a bill: 1 takes
// finished goods, 2 semi-finished goods, and any other value both.
void OutsourcingCandidates(TQuery& list, int kind, bool byClass, const QString& classSn) {
  QString sql = QStringLiteral("select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_kc, g.g_jm from tzb_goods g "
                               "where coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000' and ");
  if (kind == 3) {
    sql += QStringLiteral("not exists (select 1 from tzb_plxx p where p.g_sn=g.g_sn)");
  } else {
    sql += QStringLiteral("exists (select 1 from tzb_plxx p where p.g_sn=g.g_sn) and ");
    sql += kind == 1   ? QStringLiteral("g.g_lx='成品'")
           : kind == 2 ? QStringLiteral("g.g_lx='半成品'")
                       : QStringLiteral("g.g_lx in ('成品','半成品')");
  }
  QVariantList params;
  // The placeholder and its parameter are added together, so that the statement and the list stay
  // in step.
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=?");
    params << classSn;
  }
  OpenQuery(list, sql + QStringLiteral(" order by coalesce(g.g_jgpl,0) desc, g.g_sn"), params);
}

// Lists what this operator has staged at this workstation, newest first. The left join keeps a row
// whose goods record is gone, so that it can still be seen and removed.
void OutsourcingStaged(TQuery& list) {
  OpenQuery(list,
            QStringLiteral("select t.id, t.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, t.ts_sl, t.ts_dj, t.ts_zje, "
                           "t.ts_dzl, t.ts_zhdj, t.t_ph, t.t_ddh, t.ts_note, t.t_zp from tzb_tempspxf t left join tzb_goods "
                           "g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by "
                           "t.id desc"),
            {wfjgOp()});
}

// Removes one staged row, and the product's material lines once no other staged row needs them.
// Lines that remain keep their old totals; CommitStagedOutsourcing takes their rates and works the
// totals out afresh.
void RemoveStagedOutsourcing(qint64 id) {
  Transaction tx;
  // Read before the delete, since afterwards nothing would tell which product the row was for.
  const QString product = QueryScalar(QStringLiteral("select g_sn from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, wfjgOp()});
  ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, wfjgOp()});
  // The product's other staged rows keep their lines, which covered the summed quantity.
  if (!product.isEmpty() &&
      QueryValue(QStringLiteral("select 1 from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {wfjgOp(), product}).isNull())
    ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=?"), {wfjgOp(), product});
  tx.commit();
}

// Moves the operator's staged rows and lines onto the draft and returns the number actually used.
// The caller must go on with that number, because it differs from the shown one when that was no
// longer free.
QString CommitStagedOutsourcing(const QString& shownNumber, const QString& date) {
  const QString op = wfjgOp();
  const TDocSpec& spec = OutsourcingOrderSpec();
  Transaction tx;
  QString number = shownNumber;
  if (!LineNumberFree(spec, number)) number = ClaimFreshNumber(spec, number, date);
  // A product already on the draft gets its staged rows added; its material lines are built
  // again for the summed quantity of all its rows.
  TQuery staged;
  OpenQuery(staged, QStringLiteral("select distinct g_sn from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {op});
  QStringList products;
  // Collected up front, because the product list is still needed once the rows have been copied
  // and must be known before the staging tables are cleared.
  for (; !staged.eof(); staged.next()) products << staged.text(QStringLiteral("g_sn"));
  // wf_status is not among the columns: a draft row is one where it is null, which is how the sum
  // below and the save find it. The received quantity and the paid amount start at 0.
  ExecSql(QStringLiteral("insert into tzb_wfjgd (gl_djh, g_sn, wf_wcrq, wf_sl, wf_cb, wf_zcb, wf_dj, wf_yfje, wf_sfje, "
                         "wf_shsl, a_name, wf_zzdh, wf_bz, wf_pl) select ?, g_sn, t_ph, ts_sl, ts_dzl, ts_zhdj, ts_dj, "
                         "ts_zje, 0, 0, a_name, t_ddh, ts_note, t_zp from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
          {number, op});
  for (const QString& p : products) {
    // Taken after the copy, so it holds the rows already on the draft as well. With 20 there and
    // 10 staged, a rate of 0.4 at price 2 gives a need of 12 and a value of 24.
    const double Q = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(wf_sl,0)),0) from tzb_wfjgd where gl_djh=? "
                                                "and g_sn=? and a_name=? and wf_status is null"),
                                 {number, p, op});
    // The lines from an earlier commit give way to the staged set, whose rates and prices are the
    // newer ones.
    ExecSql(QStringLiteral("delete from tzb_wfjgdpl where gl_djh=? and g_sn=? and a_name=?"), {number, p, op});
    // Each line covers the summed quantity at its rate, at the quantity decimals as the line
    // dialog stages it, its value following.
    TQuery lines;
    OpenQuery(lines, QStringLiteral("select id, coalesce(pl_sl,0) as sl, coalesce(pl_dj,0) as dj from tzb_scjgdpltmp where "
                                    "a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? order by id"),
              {op, p});
    for (; !lines.eof(); lines.next()) {
      const double need = posting::PerUnitQty(lines.num(QStringLiteral("sl")), Q);
      // The two totals are given fresh; the remaining figures, the warehouse and the note are
      // copied from the staged line.
      ExecSql(QStringLiteral("insert into tzb_wfjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, pl_note, "
                             "ck_sn, a_name) select ?, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, ?, ?, pl_note, ck_sn, a_name from "
                             "tzb_scjgdpltmp where id=?"),
              {number, need, need * lines.num(QStringLiteral("dj")), lines.field(QStringLiteral("id"))});
    }
  }
  // Comes after the last read of the staged lines and before the commit, so a failure here also
  // undoes the copy and nothing is left half moved.
  ClearOperatorTemp();
  tx.commit();
  return number;
}

// Approving on save is the default: any value other than exactly "0" or "False" counts as yes, an
// empty setting included.
bool WfjgApproveOnSave() {
  const QString v = Session().ApproveOnSave;
  return v != QLatin1String("0") && v != QLatin1String("False");
}

// Assembles the save as a request of checks, write, approval test and log text, which RunSaveFlow
// carries out. Building it writes nothing. The lambdas keep their own copy of the input, and spec
// may be held by reference because it lives as long as the program.
TSaveResult SaveOutsourcingOrder(const TWfjgInput& in) {
  const TDocSpec& spec = OutsourcingOrderSpec();
  const bool approveNow = WfjgApproveOnSave();
  TSaveRequest r;
  r.number = in.number;
  r.date = in.date;
  r.approveOnSave = approveNow;
  r.clerk = in.handlerSn;
  const auto refuseIf = [](bool refused, const QString& text) { return refused ? TDocCheck::refuse(text) : TDocCheck::pass(); };
  // The refusals are listed ahead of the confirmation, so that the operator is not asked to
  // confirm an order that lacks lines, a department or a handler.
  r.checks << [&spec, in, refuseIf] { return refuseIf(DraftLineCount(spec, in.number) == 0, spec.texts.noLines); };
  r.checks << [in, refuseIf] { return refuseIf(in.deptText.trimmed().isEmpty(), kWfjgNoDept); };
  r.checks << [in, refuseIf] { return refuseIf(in.handlerText.trimmed().isEmpty(), kWfjgNoHandler); };
  r.checks << SaveConfirmation(spec, approveNow);
  // Approved on save: a shortage is asked before the transaction (stock may go below zero) or
  // leaves the order saved as pending with the message.
  if (approveNow && IsTrueText(Session().AllowZeroStockOut))
    r.checks << [in] {
      const QString shortage = CheckDocStock(in.number, QString(), QStringLiteral("WF"));
      return shortage.isEmpty() ? TDocCheck::pass() : TDocCheck::question(shortage);
    };
  r.write = [in](const QString& number) -> qint64 {
    const QString op = wfjgOp();
    // Puts the header fields on each of the operator's draft rows under this number, and wf_status
    // 0 makes them pending. It works with the number handed in, not in.number, as the flow may
    // settle on another. The material lines need no change, being tied by number and product.
    ExecSql(QStringLiteral("update tzb_wfjgd set wf_note=?, u_sn=?, ghs_sn=?, de_sn=?, ck_sn='', wf_fdrq=?, wf_flag='0', "
                           "wf_status=0, wf_checker='', wf_chkrq='' where gl_djh=? and a_name=? and wf_status is null"),
            {SanitizeText(in.note.trimmed()), in.handlerSn, in.supplier, in.deptSn, in.date.left(10), number, op});
    // An order made of rows has no single id of its own, so its lowest row id stands for it.
    return QueryNumber(QStringLiteral("select min(id) from tzb_wfjgd where gl_djh=? and wf_status=0"), {number});
  };
  // Answers "ok" or the reason against approval. A shortage counts here when stock may not go
  // below zero; in the other case it was already put to the operator among the checks.
  r.canApprove = [in](const QString& n) {
    const QString can = CanCheckDoc(n, in.date.left(10));
    if (can != QLatin1String("ok")) return can;
    const QString refusal = OutsourcingOrderRefusal(n);
    if (!refusal.isEmpty()) return refusal;
    if (!IsTrueText(Session().AllowZeroStockOut)) {
      const QString shortage = CheckDocStock(n, QString(), QStringLiteral("WF"));
      if (!shortage.isEmpty()) return shortage;
    }
    return QStringLiteral("ok");
  };
  r.logPending = [&spec](const QString& n, int lines) {
    WriteLog(spec.texts.logSavedPending + n + spec.texts.logLinesMid + QString::number(lines) + spec.texts.logLinesEnd);
  };
  return RunSaveFlow(spec, r);
}

// Lists the rows of the pending orders. The joins are inner ones, so a row appears when its goods,
// supplier, department and handler are all on record. Each join takes the lowest id for a code, so
// a duplicated code does not repeat the row.
QString OutsourcingPendingSql() {
  return QStringLiteral(
             "select w.id, w.gl_djh, w.g_sn, g.g_name, g.gg_name, g.dw_name, g.color_name, s.ghs_name, d.de_name, u.u_name, "
             "w.wf_fdrq, w.wf_wcrq, w.wf_sl, w.wf_cb, w.wf_zcb, w.wf_dj, w.wf_yfje, w.wf_zzdh, w.wf_bz, w.wf_note, w.a_name "
             "from tzb_wfjgd w join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=w.g_sn) "
             "join tzb_ghsxx s on s.id=(select min(s2.id) from tzb_ghsxx s2 where s2.ghs_sn=w.ghs_sn) "
             "join tzb_dept d on d.id=(select min(d2.id) from tzb_dept d2 where d2.de_sn=w.de_sn) "
             "join tzb_user u on u.id=(select min(u2.id) from tzb_user u2 where u2.u_sn=w.u_sn) "
             "where w.wf_status=0 and ") +
         LikeAnyCond({QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("w.g_sn"),
                      QStringLiteral("g.gg_name")}) +
         QStringLiteral(" order by w.gl_djh, w.id");
}

// One pattern for each of the four columns searched in OutsourcingPendingSql; a column added there
// needs another copy here.
QVariantList OutsourcingPendingParams(const QString& key) {
  const QString like = LikeContains(SanitizeText(key.trimmed()));
  return {like, like, like, like};
}

// Expects the order number, then the product. The left joins keep a line in view even if its
// material or warehouse record is missing.
QString OutsourcingMaterialsSql() {
  return QStringLiteral(
      "select l.id, l.pl_gsn, g.g_name, g.dw_name, g.gg_name, g.color_name, c.ck_name, l.pl_sl, l.pl_dj, l.pl_cb, "
      "l.pl_zsl, l.pl_zcb, l.pl_note from tzb_wfjgdpl l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods "
      "g2 where g2.g_sn=l.pl_gsn) left join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where "
      "c2.ck_sn=l.ck_sn) where l.gl_djh=? and l.g_sn=? order by l.id");
}

void UpdateOutsourcingCost(const QString& number, const QString& product) {
  // The material lines cover the summed quantity of the product's rows: each row costs its
  // share of their value by its quantity (a product added twice stands on two rows), so that the
  // rows add up to what the lines send; the cost per unit is the same on every row. Figures
  // stored whole would divide as integers, hence the 1.0.
  const QString lines = QStringLiteral(" from tzb_wfjgdpl p where p.gl_djh=tzb_wfjgd.gl_djh and p.g_sn=tzb_wfjgd.g_sn");
  // Adds up the product's pending rows. The update leaves wf_sl alone, so the sum is the same for
  // each row it reaches.
  const QString made = QStringLiteral(
      "(select sum(coalesce(w.wf_sl,0)) from tzb_wfjgd w where w.gl_djh=tzb_wfjgd.gl_djh and w.g_sn=tzb_wfjgd.g_sn and "
      "w.wf_status=0)");
  const QString total = QStringLiteral("(select coalesce(sum(coalesce(p.pl_zcb,0)),0)") + lines + QStringLiteral(")");
  Transaction tx;
  // Lines worth 80 over rows of 10 and 30 give the rows 20 and 60. If the rows add up to zero, the
  // case avoids the division and a row takes the total as it is.
  ExecSql(QStringLiteral("update tzb_wfjgd set wf_cb=(select coalesce(sum(coalesce(p.pl_cb,0)),0)") + lines +
              QStringLiteral("), wf_zcb=case when abs(coalesce(") + made + QStringLiteral(",0))<1e-12 then ") + total +
              QStringLiteral(" else ") + total + QStringLiteral("*1.0*coalesce(wf_sl,0)/") + made +
              QStringLiteral(" end where gl_djh=? and g_sn=? and wf_status=0"),
          {number, product});
  tx.commit();
}

void OutsourcingMaterialCandidates(TQuery& list, const QString& number, const QString& product, const QString& key) {
  // Leaves out the product itself and materials already on the order under any product, the same
  // cases AddOutsourcingMaterial refuses. The null test inside the subquery matters: a single null
  // in a "not in" list would make the condition unknown for each remaining candidate and empty the
  // list.
  QString sql = QStringLiteral(
      "select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_kc from tzb_goods g where g.g_sn<>'00000000' "
      "and coalesce(g.g_jy,0)=0 and g.g_lx in ('原材料','半成品') and g.g_sn<>? and g.g_sn not in (select pl_gsn from "
      "tzb_wfjgdpl where gl_djh=? and pl_gsn is not null)");
  // The order follows the placeholders: the product, the order number, then four patterns if a
  // search text was typed.
  QVariantList params{product, number};
  const QString text = key.trimmed();
  if (!text.isEmpty()) {
    const QString like = LikeContains(text);
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"),
                                                   QStringLiteral("g.g_sn"), QStringLiteral("g.gg_name")});
    params << like << like << like << like;
  }
  OpenQuery(list, sql + QStringLiteral(" order by g.g_sn"), params);
}

// Adds a material by hand to a product of a pending order. The quantity is the total for all the
// product's rows, not a rate. The checks are made again inside the transaction, because the
// picker's list may be out of date by the time the operator confirms.
QString AddOutsourcingMaterial(const QString& number, const QString& product, const QString& material,
                               const QString& warehouse, double typedQty, const QString& note) {
  const double qty = posting::KeptQty(typedQty);
  if (const QString r = posting::LineFiguresRefusal(qty, QStringLiteral("数量"), {}, kWfjgQtyRefusal); !r.isEmpty()) return r;
  return wfjgPendingWrite([&]() -> QString {
    wfjgRequirePending(number);
    if (material == product ||
        !QueryValue(QStringLiteral("select 1 from tzb_wfjgdpl where gl_djh=? and pl_gsn=? limit 1"), {number, material})
             .isNull())
      return QStringLiteral("该配料已经在单据中，不能重复添加！");
    // A material another workstation deleted meanwhile would be sent out as goods that do not exist.
    if (QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {material}).isNull())
      return QStringLiteral("该配料已被删除！");
    if (QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {warehouse}).isNull())
      return QStringLiteral("请选择仓库！");
    const double price = GetCurrentCostPrice(material, warehouse);
    // The dialog asks for the total the order sends; the line also keeps it per product, which
    // the receipt's cost and the material return read.
    const double perUnit = wfjgPerUnit(number, product, qty);
    posting::InsertRow("tzb_wfjgdpl", {{"gl_djh", number},
                                       {"g_sn", product},
                                       {"pl_gsn", material},
                                       {"pl_sl", perUnit},
                                       {"pl_zsl", qty},
                                       {"pl_dj", price},
                                       {"pl_cb", perUnit * price},
                                       {"pl_zcb", price * qty},
                                       {"pl_note", SanitizeText(note.trimmed())},
                                       {"ck_sn", warehouse},
                                       {"a_name", wfjgOp()}});
    // Must follow the insert, since it adds up the lines as they now stand.
    UpdateOutsourcingCost(number, product);
    return {};
  });
}

// Sets a new total on one material line. The price already on the line is kept, and the rate and
// both cost figures are worked out from it.
QString ModifyOutsourcingMaterial(const QString& number, qint64 lineId, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  if (const QString r = posting::LineFiguresRefusal(qty, QStringLiteral("数量"), {}, kWfjgQtyRefusal); !r.isEmpty()) return r;
  return wfjgPendingWrite([&]() -> QString {
    wfjgRequirePending(number);
    // Only a line of the order named: an id from a stale grid never reaches another order.
    TQuery l;
    OpenQuery(l, QStringLiteral("select g_sn, pl_gsn, ck_sn from tzb_wfjgdpl where id=? and gl_djh=?"), {lineId, number});
    if (l.eof()) throw AppError(QStringLiteral("该配料已被删除！"));
    // The material leaves the line's warehouse: its stock there must cover the quantity.
    TQuery k;
    OpenQuery(k, QStringLiteral("select kc_sl from tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1"),
              {l.text(QStringLiteral("pl_gsn")), l.text(QStringLiteral("ck_sn"))});
    // A missing stock row is refused whatever the setting; a quantity that is merely too low
    // passes when stock may go below zero.
    if (k.eof()) return kWfjgModiNoStock;
    if (k.num(QStringLiteral("kc_sl")) + 0.000005 < qty && !IsTrueText(Session().AllowZeroStockOut)) return kWfjgModiShort;
    const double perUnit = wfjgPerUnit(number, l.text(QStringLiteral("g_sn")), qty);
    // With 12 of the product on order and a line price of 4, a total of 30 stores 2.5 per product,
    // 10 as its cost and 120 as the line's value.
    if (GatedLineUpdate(OutsourcingOrderSpec(), QStringLiteral("tzb_wfjgdpl"), TLineScope::Pending(number), lineId,
                        QStringLiteral("pl_sl=?, pl_cb=?*coalesce(pl_dj,0), pl_zsl=?, pl_zcb=?*coalesce(pl_dj,0)"),
                        {perUnit, perUnit, qty, qty}) == 0)
      throw AppError(QStringLiteral("该配料已被删除！"));
    UpdateOutsourcingCost(number, l.text(QStringLiteral("g_sn")));
    return {};
  });
}

// Takes one material line off a pending order. What follows depends on what is left: other lines
// mean the product's cost is worked out again, none means the product's rows go as well.
QString DeleteOutsourcingMaterial(const QString& number, qint64 lineId) {
  return wfjgPendingWrite([&]() -> QString {
    wfjgRequirePending(number);
    TQuery l;
    OpenQuery(l, QStringLiteral("select g_sn from tzb_wfjgdpl where id=? and gl_djh=?"), {lineId, number});
    if (l.eof()) throw AppError(QStringLiteral("该配料已被删除！"));
    // Kept before the delete, because the checks and the cost update afterwards need the product.
    const QString product = l.text(QStringLiteral("g_sn"));
    if (GatedLineDelete(OutsourcingOrderSpec(), QStringLiteral("tzb_wfjgdpl"), TLineScope::Pending(number), lineId) == 0)
      throw AppError(QStringLiteral("该配料已被删除！"));
    if (QueryValue(QStringLiteral("select 1 from tzb_wfjgdpl where gl_djh=? and g_sn=? limit 1"), {number, product}).isNull()) {
      // A product without material lines would be approved issuing nothing: it goes too.
      ExecSql(QStringLiteral("delete from tzb_wfjgd where gl_djh=? and g_sn=? and wf_status=0"), {number, product});
      WriteLog(QStringLiteral("删除外发加工单的商品：") + number + QStringLiteral(",") + product);
    } else {
      UpdateOutsourcingCost(number, product);
    }
    return {};
  });
}

// Removes a product with all its pending rows and its material lines. The order exists through its
// rows alone, so taking its last product leaves no pending order under that number.
QString DeleteOutsourcingProduct(const QString& number, const QString& product) {
  return wfjgPendingWrite([&]() -> QString {
    wfjgRequirePending(number);
    ExecSql(QStringLiteral("delete from tzb_wfjgd where gl_djh=? and g_sn=? and wf_status=0"), {number, product});
    ExecSql(QStringLiteral("delete from tzb_wfjgdpl where gl_djh=? and g_sn=?"), {number, product});
    WriteLog(QStringLiteral("删除外发加工单的商品：") + number + QStringLiteral(",") + product);
    return {};
  });
}

// Gives a pending order a new date, note and possibly number, and returns the number it ends up
// with. Since the result is a number, a refusal cannot be returned as text the way the other edits
// do, so it goes through RefuseInWrite.
QString RedateOutsourcingOrder(const QString& number, const QString& newNumber, const QString& newDate,
                               const QString& note) {
  Transaction tx;
  RefuseInWrite(wfjgPendingRefusal());
  wfjgRequirePending(number);
  // An empty new number keeps the present one. If the wanted number is taken, the next one for the
  // new date is used instead, without asking.
  QString target = newNumber.isEmpty() ? number : newNumber;
  // Any row of another order under the number makes it taken (the order's own rows do not).
  if (target != number &&
      !QueryValue(QStringLiteral("select 1 from tzb_wfjgd where gl_djh=? limit 1"), {target}).isNull())
    target = NextDocNo(QStringLiteral("tzb_wfjgd"), QStringLiteral("gl_djh"), QStringLiteral("WF"), newDate.left(10));
  ExecSql(QStringLiteral("update tzb_wfjgd set gl_djh=?, wf_fdrq=?, wf_note=? where gl_djh=? and wf_status=0"),
          {target, newDate.left(10), SanitizeName(note.trimmed()).left(200), number});
  // Rows and material lines are tied by the number, so both must change in the same transaction or
  // the order would lose its materials.
  ExecSql(QStringLiteral("update tzb_wfjgdpl set gl_djh=? where gl_djh=?"), {target, number});
  tx.commit();
  return target;
}
