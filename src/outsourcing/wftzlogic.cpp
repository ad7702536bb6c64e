/*
 * Builds and runs the database work behind outsourcing material adjustments and bulk outsourced
 * receipts. In both flows, open order lines are listed as candidates, picked ones go into a
 * temporary table under the operator's name and session key, and a commit function moves them
 * under a document number. A later edit goes through the same setter, whose mode selects the
 * staged, draft or pending row. The adjustment's header row is written when it is saved, after its
 * lines exist. The two document specs carry the rights, texts and approval checks that the shared
 * document routines use.
 */
#include "document/linegate.h"
#include "outsourcing/wftzlogic.h"

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/outsourcingpost.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "outsourcing/wfshlogic.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

namespace {

// Staged rows are stored and found by this name together with qw_wkey(), so the insert, update,
// list, copy and delete statements have to agree on both.
QString wftzOp() { return Session().CurOperatorName; }

// The open lines of approved orders (received plus returned below the quantity sent).
const char* const kWftzOpenLine =
    "w.wf_status=1 and coalesce(w.wf_shsl,0)+coalesce(w.wf_thsl,0)<coalesce(w.wf_sl,0)";

// Runs fn inside one transaction and reports by text: empty means committed, anything else means
// nothing was kept. fn may return a refusal to show as it stands, or throw, in which case the
// message is wrapped by RolledBackText. Exceptions derived from std::exception don't reach the
// caller.
template <class Fn>
QString wftzWrite(Fn&& fn) {
  try {
    Transaction tx;
    const QString refusal = fn();
    // Leaving before commit() is what drops writes fn has already made, so a refusal may come
    // after a partial write.
    if (!refusal.isEmpty()) return refusal;
    tx.commit();
  } catch (const std::exception& e) {
    return RolledBackText(ExceptionText(e));
  }
  return {};
}

}  // namespace

// ------------------------------------------------------------------ material adjustments

const TDocSpec& OutsourcingAdjustmentSpec() {
  // Built once, on the first call, and then shared by reference. Lambdas elsewhere may keep that
  // reference because the object lives until the program ends.
  static const TDocSpec spec = [] {
    TDocSpec s;
    // Has to come first: the assignments below replace part of what the kind filled in, and a
    // later call could overwrite them.
    FillSpecFromKind(s, QStringLiteral("WT"));
    // The kinds table names the lines as the kind's material table: here they are its lines.
    s.lineTables = {QStringLiteral("tzb_wftzdpl")};
    s.partnerCol = QStringLiteral("ghs_sn");
    s.warehouseCol = QStringLiteral("ck_sn");
    s.rights.module = QStringLiteral("scjg");
    // Entering lines, adding to a pending adjustment and deleting from it share one right, so
    // changing the number moves all three together. Approval and cancelling have their own.
    s.rights.entry = s.rights.pendingAdd = s.rights.pendingDelete = 9;
    s.rights.approve = 18;
    s.rights.cancel = 29;
    TDocTexts& t = s.texts;
    t.noLines = kWftzNoLines;
    t.confirmApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“外发查询”功能中取消审核！");
    t.confirmPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的外发调整单，可以在“待审核调\r\n\r\n整单”面板中，进行审核操作！");
    t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
    t.askApproveAll = QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    t.askDeleteDoc = QStringLiteral("您确定要删除“待审核”单据吗！");
    t.askDeleteLine = QStringLiteral("您确定要删除当前选中的配料吗！");
    t.logSavedPending = QStringLiteral("增加待审核外发调整单");
    t.logLinesMid = QStringLiteral("，共");
    t.logLinesEnd = QStringLiteral("种材料");
    t.logDeleteDoc = QStringLiteral("删除外发调整单：");
    t.logDeleteEmptied = QStringLiteral("删除外发调整单：");
    t.futureDate1 = QStringLiteral("您选择的日期：");
    t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
    t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
    t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
    t.noRightLineEdit = t.noRightDelete = QStringLiteral("您没有权限进行此操作！");
    s.approve = ApproveOutsourcingAdjustment;
    // Yields a refusal, not a question, so the operator can't choose to approve past it. An empty
    // list means there is no objection.
    s.approvalChecks = [](const QString& number, const TQuery&) -> QList<TDocCheck> {
      const QString refusal = OutsourcingAdjustmentRefusal(number);
      if (!refusal.isEmpty()) return {TDocCheck::refuse(refusal)};
      return {};
    };
    return s;
  }();
  return spec;
}

// Lists the material lines of one processor's open orders, newest first. The order, goods and
// department joins each pick the row with the smallest id, so a duplicated code can't make a
// material line appear twice. The order join is an inner one: a line whose order row is gone isn't
// listed.
void AdjustmentCandidates(TQuery& list, const QString& supplier, const QString& from, const QString& to,
                          const QString& key) {
  QString sql = QStringLiteral(
                    "select l.id, l.gl_djh, l.g_sn, gp.g_name, gp.g_jm, l.pl_gsn, gm.g_name as plname, gm.g_jm as gjm, "
                    "l.pl_sl, l.pl_cb, l.pl_zsl, l.pl_note, l.ck_sn, d.de_name, case when w.wf_flag='1' then '已收货' "
                    "else '未收货' end as zt from tzb_wfjgdpl l join tzb_wfjgd w on w.id=(select min(w2.id) from "
                    "tzb_wfjgd w2 where w2.gl_djh=l.gl_djh and w2.g_sn=l.g_sn) left join tzb_goods gp on gp.id=(select "
                    "min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) left join tzb_goods gm on gm.id=(select min(g3.id) "
                    "from tzb_goods g3 where g3.g_sn=l.pl_gsn) left join tzb_dept d on d.id=(select min(d2.id) from "
                    "tzb_dept d2 where d2.de_sn=w.de_sn) where ") +
                QString::fromLatin1(kWftzOpenLine) + QStringLiteral(" and w.ghs_sn=? and w.wf_fdrq>=? and w.wf_fdrq<=?");
  // Order matters, since the values bind by position: processor, start, end. Both dates are cut to
  // their first ten characters, and the end is widened to the end of its day so that orders
  // carrying a time on the last day still match.
  QVariantList params{supplier, from.left(10), posting::EndOfDay(to.left(10))};
  const QString text = SanitizeText(key.trimmed());
  // A blank key, or one that sanitizing empties, adds no text condition and the whole date range
  // is listed.
  if (!text.isEmpty()) {
    const QString like = LikeContains(text);
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("gm.g_name"), QStringLiteral("gm.g_jm"),
                                                   QStringLiteral("l.pl_gsn"), QStringLiteral("l.gl_djh")});
    params << like << like << like << like;
  }
  OpenQuery(list, sql + QStringLiteral(" order by l.id desc"), params);
}

// Stores a signed quantity and the total derived from it, quantity times unit value, in whichever
// row the mode names. In Add mode id is the order's material line; in the other modes it is the
// staged or document line itself. The result is empty on success, otherwise the text to show.
QString SetAdjustmentLine(WftzLineMode mode, qint64 id, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  // An adjustment adds (above 0) or takes back (below 0) material: any sign but 0.
  if (const QString r = FigureRefusal(qty, QStringLiteral("调整数量")); !r.isEmpty()) return r;
  // Tested on the rounded figure, so a tiny amount that rounds to zero is refused just like a
  // typed 0.
  if (posting::IsZeroQty(posting::RoundQty(qty))) return kWftzZeroQty;
  const QString op = wftzOp();
  return wftzWrite([&]() -> QString {
    switch (mode) {
      // The unit value is copied into pl_cb as well, and later edits multiply by that column. With
      // pl_dj 2.5, a quantity of 4 gives a total of 10 and -4 gives -10; a missing pl_dj counts as
      // 0. If no row is inserted, the order line has vanished since it was listed, and the write
      // is abandoned.
      case WftzLineMode::Add:
        // The material moves at its own unit value (the order material line's pl_dj), per
        // unit of material: pl_cb there is the material's cost per product unit.
        if (ExecSql(QStringLiteral("insert into tzb_scjgdpltmp (w_key, gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, "
                                   "pl_note, ck_sn, a_name) select qw_wkey(), gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, "
                                   "coalesce(pl_dj,0), ?, ?*coalesce(pl_dj,0), pl_note, ck_sn, ? from tzb_wfjgdpl where id=?"),
                    {qty, qty, op, id}) == 0)
          throw AppError(QStringLiteral("该配料已被删除！"));
        break;
      case WftzLineMode::StageModify:
        // The total is recomputed from the unit value staged by Add, so quantity and total change
        // together. The operator and session conditions keep the update off another session's
        // staged rows, even if given their id.
        ExecSql(QStringLiteral("update tzb_scjgdpltmp set pl_zsl=?, pl_zcb=?*coalesce(pl_cb,0) where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
                {qty, qty, id, op});
        break;
      case WftzLineMode::Draft:
        // The draft scope is part of the update itself, so a line that no longer qualifies changes
        // no row and comes back as a refusal.
        if (GatedLineUpdate(OutsourcingAdjustmentSpec(), QStringLiteral("tzb_wftzdpl"), TLineScope::Draft(), id,
                            QStringLiteral("pl_zsl=?, pl_zcb=?*coalesce(pl_cb,0)"), {qty, qty}) == 0)
          return LineGateRefusedText();
        break;
      // The right and the document's pending state are checked again inside the transaction,
      // because either may have changed while the dialog was open. The document number is read
      // from the line, as the caller passes just the line id. The editing operator's name is
      // stored along with the new figures.
      case WftzLineMode::Pending: {
        const TDocSpec& spec = OutsourcingAdjustmentSpec();
        if (const QString r = DocRightRefusalInWrite(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit);
            !r.isEmpty())
          return r;
        const QString number = QueryScalar(QStringLiteral("select gl_djh from tzb_wftzdpl where id=?"), {id});
        if (!PendingDocHeld(spec, number)) throw AppError(PendingGoneText());
        if (GatedLineUpdate(spec, QStringLiteral("tzb_wftzdpl"), TLineScope::Pending(number), id,
                            QStringLiteral("pl_zsl=?, pl_zcb=?*coalesce(pl_cb,0), a_name=?"), {qty, qty, op}) == 0)
          return LineGateRefusedText();
        break;
      }
    }
    return {};
  });
}

// Shows the current operator's staged materials for this session in the order they were added,
// which is also the order CommitStagedAdjustment copies them in.
void AdjustmentStaged(TQuery& list) {
  OpenQuery(list,
            QStringLiteral("select t.id, t.gl_djh, t.g_sn, t.pl_gsn, g.g_name, t.pl_zsl, t.pl_cb, t.pl_zcb from "
                           "tzb_scjgdpltmp t left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                           "g2.g_sn=t.pl_gsn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id"),
            {wftzOp()});
}

// Moves the staged materials into the adjustment's lines and returns the number they were stored
// under, which the caller should use from then on. An empty pendingNumber means a draft; otherwise
// the lines join that pending adjustment. Failures here are thrown, unlike in SetAdjustmentLine,
// so the caller has to catch them.
QString CommitStagedAdjustment(const QString& number, const QString& date, const QString& pendingNumber) {
  const TDocSpec& spec = OutsourcingAdjustmentSpec();
  // The staged gl_djh is the order's number: it goes to gl_djh2, while gl_djh takes the
  // adjustment's number n. Copy and delete must share a transaction, or a failure between them
  // would leave the lines staged and ready to be added a second time.
  const auto write = [](const QString& n) {
    ExecSql(QStringLiteral("insert into tzb_wftzdpl (gl_djh, gl_djh2, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, "
                           "pl_note, ck_sn, a_name) select ?, gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, "
                           "pl_note, ck_sn, a_name from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
            {n, Session().CurOperatorName});
    ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Session().CurOperatorName});
  };
  if (pendingNumber.isEmpty()) return AddUnderNumber(spec, number, date, write);
  Transaction tx;
  // Both checks come before the write and throw, so neither a missing right nor a document that is
  // no longer pending lets a line in.
  RefuseWithoutDocRight(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit);
  if (!PendingDocHeld(spec, pendingNumber)) throw AppError(PendingGoneText());
  write(pendingNumber);
  tx.commit();
  return pendingNumber;
}

// Saves the header for lines already entered under in.number. The function only assembles the
// request, its checks and the header insert; RunSaveFlow carries them out and supplies the result.
TSaveResult SaveOutsourcingAdjustment(const TWftzInput& in) {
  const TDocSpec& spec = OutsourcingAdjustmentSpec();
  const QString v = Session().ApproveOnSave;
  // Any value other than "0" or "False" means approve at once, and that includes an empty setting.
  const bool approveNow = v != QLatin1String("0") && v != QLatin1String("False");
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, QStringLiteral("-"), QString(), in.handlerText,
                                    in.warehouseText, approveNow);
  r.warehouses = {in.warehouseSn};
  r.clerk = in.handlerSn;
  // The order of its refusals: lines, warehouse, handler.
  const auto refuseIf = [](bool refused, const QString& text) { return refused ? TDocCheck::refuse(text) : TDocCheck::pass(); };
  // Drops the checks that TradeSaveRequest brought along, so that this document's own list, in its
  // own order, is the whole list.
  r.checks.clear();
  r.checks << [&spec, in, refuseIf] { return refuseIf(DraftLineCount(spec, in.number) == 0, kWftzNoLines); };
  r.checks << [in, refuseIf] { return refuseIf(in.warehouseText.isEmpty(), QStringLiteral("请选择仓库！")); };
  r.checks << [in, refuseIf] { return refuseIf(in.handlerText.isEmpty(), QStringLiteral("请选择经办人！")); };
  // Placed after the refusals, so the confirmation isn't the first thing asked about a document
  // that lacks lines, a warehouse or a handler.
  r.checks << SaveConfirmation(spec, approveNow);
  // Uses the number handed in rather than in.number, so the header follows whatever number the
  // save flow settles on. The row starts with status 0 and no checker, which is the state
  // AdjustmentPendingSql selects.
  r.write = [in](const QString& number) -> qint64 {
    return posting::InsertRow("tzb_wftzd", {{"gl_djh", number},
                                            {"ck_sn", in.warehouseSn},
                                            {"wt_rq", in.date.left(10)},
                                            {"ghs_sn", in.supplier},
                                            {"wt_note", SanitizeText(in.note.trimmed())},
                                            {"u_sn", in.handlerSn},
                                            {"a_name", Session().CurOperatorName},
                                            {"wt_status", 0},
                                            {"wt_checker", QString()},
                                            {"wt_chkrq", QString()}});
  };
  return RunSaveFlow(spec, r);
}

// Lists unapproved adjustments; a header with no status counts as unapproved too. The statement
// takes five search values, and a sixth for the operator when bound is true, so it must be run
// with AdjustmentPendingParams called with the same bound.
QString AdjustmentPendingSql(bool bound) {
  return QStringLiteral(
             "select h.id, h.gl_djh, h.wt_rq, c.ck_name, s.ghs_name, h.ghs_sn, u.u_name, h.a_name, h.wt_note from "
             "tzb_wftzd h left join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where c2.ck_sn=h.ck_sn) left "
             "join tzb_ghsxx s on s.id=(select min(s2.id) from tzb_ghsxx s2 where s2.ghs_sn=h.ghs_sn) left join tzb_user "
             "u on u.id=(select min(u2.id) from tzb_user u2 where u2.u_sn=h.u_sn) where coalesce(h.wt_status,0)=0 and ") +
         LikeAnyCond({QStringLiteral("s.ghs_name"), QStringLiteral("s.ghs_jm"), QStringLiteral("h.ghs_sn"),
                      QStringLiteral("h.gl_djh"), QStringLiteral("h.wt_note")}) +
         (bound ? QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn")) : QString()) +
         QStringLiteral(" order by h.gl_djh");
}

// Supplies one search value for each of the five columns searched in AdjustmentPendingSql, then
// the operator code. Adding a column there means adding a value here.
QVariantList AdjustmentPendingParams(const QString& key, bool bound) {
  const QString like = LikeContains(SanitizeText(key.trimmed()));
  QVariantList p{like, like, like, like, like};
  if (bound) p << Session().CurOperatorSn;
  return p;
}

// Takes the document number as its one parameter. Goods are joined twice, once for the material
// and once for the product it belongs to, hence the separate cpname alias; gl_djh2 is the order
// the material came from.
QString AdjustmentLinesSql() {
  return QStringLiteral(
      "select l.id, l.g_sn, gp.g_name as cpname, l.pl_gsn, g.g_name, g.gg_name, g.dw_name, l.pl_zsl, l.pl_cb, l.pl_zcb, "
      "l.gl_djh2 from tzb_wftzdpl l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
      "g2.g_sn=l.pl_gsn) left join tzb_goods gp on gp.id=(select min(g3.id) from tzb_goods g3 where g3.g_sn=l.g_sn) "
      "where l.gl_djh=? order by l.id");
}

// ------------------------------------------------------------------ bulk receipts

const TDocSpec& OutsourcingBulkSpec() {
  // Starts from a copy of the ordinary receipt spec and narrows it to rows with ws_shbz=1, the
  // value CommitStagedBulk writes. Whatever isn't replaced here follows changes made to the
  // receipt spec.
  static const TDocSpec spec = [] {
    TDocSpec s = OutsourcingReceiptSpec();
    s.pendingFilter = QStringLiteral("ws_shbz=1");
    // A product without an open line at its processor is received without allocation: said
    // before the approval, which the operator may still let run.
    s.approvalChecks = [](const QString& number, const TQuery&) -> QList<TDocCheck> {
      // The hard refusal is tested first, and the function returns at the first finding. A
      // document with both a product lacking open lines and one above its open rest therefore
      // raises just the first question.
      const QString refusal = OutsourcingReceiptRefusal(number);
      if (!refusal.isEmpty()) return {TDocCheck::refuse(refusal)};
      const QStringList none = BulkProductsWithoutOpenLine(number);
      if (!none.isEmpty())
        return {TDocCheck::question(BulkNoOpenLineQuestion(none))};
      // A return of materials may have closed part of the lines since the row was entered: a
      // product above what its processor's lines still have open is asked again, as the entry asks.
      if (BulkAboveOpenRest(number)) return {TDocCheck::question(kWfshOverAsk)};
      return {};
    };
    // Set after the copy so that bulk receipts have rights separate from those of ordinary
    // receipts.
    s.rights.entry = s.rights.pendingAdd = s.rights.pendingDelete = 35;
    s.rights.approve = 36;
    return s;
  }();
  return spec;
}

// Offers one row per product still open at the processor, adding up its open order lines and
// showing the lowest price among them. Lines of 100 sent with 40 received and 50 sent with 0
// received appear as 150 and 40. Products already staged or already in this document are left out.
// The "is not null" tests are needed because a single NULL inside NOT IN would make the list come
// back empty.
void BulkCandidates(TQuery& list, const QString& supplier, const QString& number, bool byClass, const QString& classSn) {
  QString sql = QStringLiteral(
                    "select w.g_sn, g.g_name, g.g_jm, g.gg_name, g.dw_name, g.color_name, sum(coalesce(w.wf_sl,0)) as "
                    "wf_sl, sum(coalesce(w.wf_shsl,0)) as wf_shsl, min(coalesce(w.wf_dj,0)) as wf_dj, w.ghs_sn from "
                    "tzb_wfjgd w left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                    "g2.g_sn=w.g_sn) where ") +
                QString::fromLatin1(kWftzOpenLine) +
                QStringLiteral(" and w.ghs_sn=? and w.g_sn not in (select g_sn from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn is "
                               "not null) and w.g_sn not in (select g_sn from tzb_wfshd where gl_djh=? and g_sn is not null)");
  QVariantList params{supplier, wftzOp(), number};
  // The class condition is added after the three fixed ones, so its value must be appended last.
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=?");
    params << classSn;
  }
  OpenQuery(list, sql + QStringLiteral(" group by w.g_sn, w.ghs_sn order by w.g_sn desc"), params);
}

// Returns the product codes in line order, one entry per line, so a product entered on two lines
// is named twice. An open line at a different processor doesn't count.
QStringList BulkProductsWithoutOpenLine(const QString& number) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select s.g_sn from tzb_wfshd s where s.gl_djh=? and not exists (select 1 from tzb_wfjgd w where "
                           "w.g_sn=s.g_sn and w.ghs_sn=s.ghs_sn and ") +
                QString::fromLatin1(kWftzOpenLine) + QStringLiteral(") order by s.id"),
            {number});
  QStringList out;
  for (const QVariantList& r : q.rows()) out << VariantText(r.value(0));
  return out;
}

QString BulkNoOpenLineQuestion(const QStringList& products) {
  return kWfshjzNoOpenLine + products.join(QStringLiteral("，")) + QStringLiteral("\r\n\r\n确认审核吗？");
}

// True if at least one line asks for more than its product's open lines at that processor still
// expect. With 100 sent, 60 received and 10 returned the rest is 30: a line of 30 passes and one
// of 31 doesn't. Without an open line the rest is 0, so a positive quantity counts as above it.
// The 0.000005 margin absorbs floating point noise. Drafts are limited to the current operator's
// lines, which is why that case binds a second value.
bool BulkAboveOpenRest(const QString& number, bool drafts) {
  return !QueryValue(QStringLiteral("select 1 from tzb_wfshd s where s.gl_djh=? and ") +
                         (drafts ? QStringLiteral("s.ws_status is null and s.a_name=?") : QStringLiteral("s.ws_status=0")) +
                         QStringLiteral(" and coalesce(s.ws_sl,0)>"
                                    "coalesce((select sum(coalesce(w.wf_sl,0)-coalesce(w.wf_shsl,0)-coalesce(w.wf_thsl,0)) "
                                    "from tzb_wfjgd w where w.g_sn=s.g_sn and w.ghs_sn=s.ghs_sn and ") +
                         QString::fromLatin1(kWftzOpenLine) + QStringLiteral("),0)+0.000005 limit 1"),
                     drafts ? QVariantList{number, wftzOp()} : QVariantList{number})
              .isNull();
}

// Gathers the starting figures for one product at one processor from its open order lines.
// Quantities are summed and the price is the lowest.
TBulkStart BulkLineStart(const QString& product, const QString& supplier) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select sum(coalesce(w.wf_sl,0)) as sl, sum(coalesce(w.wf_shsl,0)) as shsl, "
                           "sum(coalesce(w.wf_thsl,0)) as thsl, min(coalesce(w.wf_dj,0)) as dj from tzb_wfjgd w where "
                           "w.g_sn=? and w.ghs_sn=? and ") +
                QString::fromLatin1(kWftzOpenLine),
            {product, supplier});
  TBulkStart s;
  s.sent = q.num(QStringLiteral("sl"));
  s.received = q.num(QStringLiteral("shsl"));
  s.returned = q.num(QStringLiteral("thsl"));
  s.price = q.num(QStringLiteral("dj"));
  // The cost comes from a single line, the first by order number and then id, not from an average.
  // If the first order costs 8 and the next 9, the result is 8.
  s.cost = QueryNumber(QStringLiteral("select coalesce(w.wf_cb,0) from tzb_wfjgd w where w.g_sn=? and w.ghs_sn=? and ") +
                           QString::fromLatin1(kWftzOpenLine) + QStringLiteral(" order by w.gl_djh, w.id limit 1"),
                       {product, supplier});
  return s;
}

// Checks and stores one bulk receipt line, staged, draft or pending. Cost is looked up afresh on
// each call, so editing a line also brings its cost up to date with the orders open at that
// moment. An empty result means stored; "-" means the operator answered no to the excess question,
// and other text is a message.
QString SetBulkLine(const TBulkLineInput& typed) {
  TBulkLineInput in = typed;
  in.qty = posting::KeptQty(typed.qty);
  if (const QString r = WfshLineFigureRefusal(in.qty, in.price, in.paid); !r.isEmpty()) return r;
  // Read before the transaction starts, so the question below doesn't hold one open while it
  // waits. With 100 sent, 60 received and 10 returned, typing 30 reaches exactly 100 and passes,
  // while 31 makes 101 and asks.
  const TBulkStart start = BulkLineStart(in.product, in.supplier);
  // What a material return closed is not expected back.
  if (posting::QtyExceeds(in.qty + start.received + start.returned, start.sent) && !AskYesNo(kWfshOverAsk))
    return QStringLiteral("-");
  // Paid, due and total cost go through the same optional rounding, so the stored totals are
  // comparable with one another.
  const double paid = posting::RoundTotalsIfOn(posting::TypedMoney(in.paid));
  const double due = posting::RoundTotalsIfOn(in.qty * in.price);
  const double cost = start.cost, totalCost = posting::RoundTotalsIfOn(start.cost * in.qty);
  const QString op = wftzOp();
  return wftzWrite([&]() -> QString {
    switch (in.mode) {
      case WfshjzLineMode::StageAdd:
        // The staging table has general columns: t_ph carries the processor and ts_zje the amount
        // paid. The amount due isn't staged; CommitStagedBulk works it out from quantity and
        // price.
        posting::InsertRow("tzb_tempspxf", {{"g_sn", in.product},
                                            {"ts_sl", in.qty},
                                            {"ts_dj", in.price},
                                            {"ts_zje", paid},
                                            {"ts_cbj", cost},
                                            {"ts_zcb", totalCost},
                                            {"t_ph", in.supplier},
                                            {"a_name", op}});
        break;
      case WfshjzLineMode::StageModify:
        ExecSql(QStringLiteral("update tzb_tempspxf set ts_dj=?, ts_sl=?, ts_zje=?, ts_cbj=?, ts_zcb=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
                {in.price, in.qty, paid, cost, totalCost, in.rowId, op});
        break;
      case WfshjzLineMode::Draft:
      case WfshjzLineMode::Pending: {
        const bool pending = in.mode == WfshjzLineMode::Pending;
        // A pending document needs more than the line gate: the right is checked again and the
        // document must still be pending, both within this transaction.
        if (pending) {
          const TDocSpec& spec = OutsourcingBulkSpec();
          if (const QString r = DocRightRefusalInWrite(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit);
              !r.isEmpty())
            return r;
          if (!PendingDocHeld(spec, in.number)) throw AppError(PendingGoneText());
        }
        // The values follow the order of the columns in the update text below. The operator's name
        // goes last and is present only for a pending line, matching the optional a_name there.
        QVariantList p{in.price, in.qty, paid, due, cost, totalCost};
        if (pending) p << op;
        if (GatedLineUpdate(OutsourcingBulkSpec(), QStringLiteral("tzb_wfshd"), TLineScope::Of(pending, in.number), in.rowId,
                            QStringLiteral("ws_dj=?, ws_sl=?, ws_sfje=?, ws_yfje=?, ws_cb=?, ws_zcb=?") +
                                (pending ? QStringLiteral(", a_name=?") : QString()),
                            p) == 0)
          throw AppError(QStringLiteral("该商品已被删除！"));
        break;
      }
    }
    return {};
  });
}

// Moves the staged products into receipt lines and returns the number used. That can differ from
// shownNumber: if it is no longer free, a fresh one is claimed in the same transaction as the
// insert. Errors are thrown to the caller.
QString CommitStagedBulk(const QString& shownNumber, const QString& date) {
  const TDocSpec& spec = OutsourcingBulkSpec();
  Transaction tx;
  QString number = shownNumber;
  if (!LineNumberFree(spec, number)) number = ClaimFreshNumber(spec, number, date);
  // Repeats in SQL the rounding that SetBulkLine applies to the amount due, so a line has the same
  // total whether committed from staging or edited later. With one decimal, 3 at 1.23 gives 3.69
  // and is stored as 3.7.
  const QString due = IsTrueText(Session().TotalsDecimalsOn)
                          ? QStringLiteral("qw_round(ts_sl*ts_dj, %1)").arg(posting::TotalsDecimals())
                          : QStringLiteral("ts_sl*ts_dj");
  ExecSql(QStringLiteral("insert into tzb_wfshd (gl_djh, g_sn, ws_sl, ws_yfje, ws_sfje, ghs_sn, a_name, ws_dj, ws_cb, ws_zcb, "
                         "ws_shbz) select ?, g_sn, ts_sl, ") +
              due + QStringLiteral(", ts_zje, t_ph, a_name, ts_dj, ts_cbj, ts_zcb, 1 from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
          {number, wftzOp()});
  // Cleared before the commit so that copying and clearing succeed or fail together, and the
  // products can't be committed twice.
  ClearOperatorTemp();
  tx.commit();
  return number;
}

// Lists pending bulk receipts line by line, since header data such as date, warehouse and handler
// sits on the line rows. The "s." prefix is glued straight onto pendingFilter, so that filter has
// to stay a single condition starting with a bare column name. The caller binds the search value
// for the four searched columns, then the operator when bound is true.
QString BulkPendingSql(bool bound) {
  return QStringLiteral(
             "select s.id, s.gl_djh, s.ws_shrq, s.g_sn, g.g_name, s.ws_sl, s.ws_dj, s.ws_yfje, s.ws_sfje, p.ghs_name, "
             "s.ghs_sn, c.ck_name, s.a_name, u.u_name, s.ws_bz, s.ws_note from tzb_wfshd s left join tzb_ghsxx p on p.id=(select "
             "min(p2.id) from tzb_ghsxx p2 where p2.ghs_sn=s.ghs_sn) left join tzb_ckxx c on c.id=(select min(c2.id) from "
             "tzb_ckxx c2 where c2.ck_sn=s.ck_sn) left join tzb_user u on u.id=(select min(u2.id) from tzb_user u2 where "
             "u2.u_sn=s.u_sn) left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=s.g_sn) "
             "where s.ws_status=0 and s.") +
         OutsourcingBulkSpec().pendingFilter + QStringLiteral(" and ") +
         LikeAnyCond({QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("s.g_sn"),
                      QStringLiteral("g.gg_name")}) +
         (bound ? QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn")) : QString()) +
         QStringLiteral(" order by s.gl_djh, s.id");
}
