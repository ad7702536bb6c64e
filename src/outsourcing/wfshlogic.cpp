/*
 * Carries an outsourced goods receipt from picked order lines to a pending document and then
 * serves the pending commands. Picked lines wait in tzb_tempspxf under the operator's name and
 * work key, CommitStagedReceipt turns them into rows of tzb_wfshd, and wfshSave later finds those
 * rows by their null ws_status and sets it to 0 together with the header values. SetReceiptLine
 * writes a row at any of these stages, so its mode has to match the table its row id comes from.
 * The save and the approval compare rows with the order line's open rest again, because that rest
 * can change after entry.
 */
#include "document/linegate.h"
#include "outsourcing/wfshlogic.h"
#include "outsourcing/wftzlogic.h"

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/numbering.h"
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

// The name that marks staged and draft rows as the operator's own; the queries on them compare
// a_name with it.
QString wfshOp() { return Session().CurOperatorName; }

// Whether a row of the receipt takes more than its order line still has open (sent less
// received and returned).
// drafts: the operator's draft rows of the number count, not its pending ones (approval).
bool wfshAboveOpenRest(const QString& number, bool drafts = false) {
  // Joins each receipt row to its order line by order number, product and id2, and one row above
  // the rest is enough for true. With 100 sent, 60 received and 10 returned, a row of 30 makes
  // exactly 100 and passes, while 31 makes 101 and counts as above. The 0.000005 absorbs floating
  // point noise in the sums. Bulk rows (ws_shbz 1) are left out.
  return !QueryValue(QStringLiteral("select 1 from tzb_wfshd s join tzb_wfjgd w on w.gl_djh=s.gl_djh2 and w.g_sn=s.g_sn "
                                    "and w.id2=s.id2 and w.wf_status=1 where s.gl_djh=? and ") +
                         (drafts ? QStringLiteral("s.ws_status is null and s.a_name=?") : QStringLiteral("s.ws_status=0")) +
                         QStringLiteral(" and coalesce(s.ws_shbz,0)=0 and coalesce(s.ws_sl,0)+coalesce(w.wf_shsl,0)+"
                                        "coalesce(w.wf_thsl,0)>coalesce(w.wf_sl,0)+0.000005 limit 1"),
                     drafts ? QVariantList{number, wfshOp()} : QVariantList{number})
              .isNull();
}

// The approval's questions that the operator's draft rows already raised at entry: the row
// dialog asked above the open rest; a bulk product without an open line was entered knowingly.
QStringList wfshAnsweredAtEntry(const QString& number, bool bulk) {
  // The texts have to be the ones the approval raises; for the single receipt both sides use the
  // constant kWfshOverAsk.
  QStringList out;
  if (bulk) {
    // A bulk receipt can collect both questions, so the second test is no else branch of the
    // first.
    if (const QStringList none = BulkProductsWithoutOpenLine(number); !none.isEmpty())
      out << BulkNoOpenLineQuestion(none);
    if (BulkAboveOpenRest(number, true)) out << kWfshOverAsk;
  } else if (wfshAboveOpenRest(number, true)) {
    out << kWfshOverAsk;
  }
  return out;
}

// A pending receipt's lines and date are the receipt's right (scjg 8), asked inside the write.
QString wfshPendingRefusal() {
  const TDocSpec& s = OutsourcingReceiptSpec();
  // Changing a pending row, deleting a product and redating all come through here with pendingAdd;
  // the description gives pendingDelete the same right number.
  return DocRightRefusalInWrite(s, s.rights.pendingAdd, kWfshNoRight);
}

}  // namespace

const TDocSpec& OutsourcingReceiptSpec() {
  // Built once, on the first call, and then shared by reference, so nothing that depends on the
  // current operator or document may be stored in it.
  static const TDocSpec spec = [] {
    TDocSpec s;
    // Goes first: the assignments below then replace what the kind has filled in.
    FillSpecFromKind(s, QStringLiteral("WS"));
    s.rowDocument = true;
    s.rowLinkCol = QStringLiteral("g_sn");
    s.lineTables = {QStringLiteral("tzb_wfshd")};
    s.warehouseCol = QStringLiteral("ck_sn");
    // ReceiptPendingSql puts "s." directly in front of this text, so it must stay a single
    // condition that begins with a bare column name. It keeps bulk receipts, saved with ws_shbz 1,
    // out of the single receipts' pending list.
    s.pendingFilter = QStringLiteral("ws_shbz=0");
    s.rights.module = QStringLiteral("scjg");
    s.rights.entry = s.rights.pendingAdd = s.rights.pendingDelete = 8;
    s.rights.approve = 17;
    s.rights.cancel = 28;
    TDocTexts& t = s.texts;
    t.noLines = kWfshNoRows;
    t.confirmApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“外发查询”功能中取消审核！");
    t.confirmPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的外发收货单，可以在“待审核外发\r\n\r\n收货单”面板中，进行审核操作！");
    t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
    t.askApproveAll = QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    t.askDeleteDoc = QStringLiteral("您确定要删除“待审核”单据吗！");
    t.askDeleteLine = QStringLiteral("您确定要删除当前选中的产品吗！");
    t.logSavedPending = QStringLiteral("增加未审核外发收货单");
    t.logDeleteDoc = QStringLiteral("删除外发收货单：");
    t.logDeleteEmptied = QStringLiteral("删除外发收货单：");
    t.futureDate1 = QStringLiteral("您选择的日期：");
    t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
    t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
    t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
    t.noRightLineEdit = t.noRightDelete = kWfshNoRight;
    s.approve = ApproveOutsourcingReceipt;
    // Yields at most one check. The refusal is tested first and ends the list, so the operator is
    // not asked about quantities of a receipt that cannot be approved anyway.
    s.approvalChecks = [](const QString& number, const TQuery&) -> QList<TDocCheck> {
      const QString refusal = OutsourcingReceiptRefusal(number);
      if (!refusal.isEmpty()) return {TDocCheck::refuse(refusal)};
      // A return of materials may have closed part of a line since the row was entered: a row
      // above the open rest is asked again, as the entry asks.
      if (wfshAboveOpenRest(number)) return {TDocCheck::question(kWfshOverAsk)};
      return {};
    };
    return s;
  }();
  return spec;
}

// The goods and the supplier are joined through the lowest id of their code, so a code stored
// twice does not list an order line twice. Staged and already received lines are matched by order
// number and product without id2: once one line of a product is taken, the other lines of that
// product in the same order leave the list too. A line with 100 sent, 70 received and 30 returned
// is closed.
void OpenReceiptLines(TQuery& list, const QString& supplier, const QString& number, bool byClass, const QString& classSn) {
  // Only lines of approved orders: a cancelled order's lines are not open for receipt.
  QString sql = QStringLiteral(
      "select w.id, w.gl_djh, w.id2, w.g_sn, g.g_name, g.g_jm, g.gg_name, g.dw_name, g.color_name, g.g_kc, w.wf_sl, "
      "coalesce(w.wf_shsl,0) as wf_shsl, w.wf_dj, w.wf_cb, s.ghs_name from tzb_wfjgd w left join tzb_goods g on "
      "g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=w.g_sn) left join tzb_ghsxx s on s.id=(select min(s2.id) "
      "from tzb_ghsxx s2 where s2.ghs_sn=w.ghs_sn) where w.wf_status=1 and w.ghs_sn=? and "
      "coalesce(w.wf_shsl,0)+coalesce(w.wf_thsl,0)<coalesce(w.wf_sl,0)-0.000000001 and not exists (select 1 from "
      "tzb_tempspxf t where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() and t.g_sn=w.g_sn and t.t_ph=w.gl_djh) and not exists (select 1 from tzb_wfshd "
      "r where r.gl_djh=? and r.g_sn=w.g_sn and r.gl_djh2=w.gl_djh)");
  // The values follow the question marks in the text: supplier, operator of the staging, receipt
  // number. The class comes fourth because its condition is appended behind them.
  QVariantList params{supplier, wfshOp(), number};
  if (byClass) {
    // The class is a column of the joined goods record, so with this condition an order line whose
    // goods record is gone drops out, while the unfiltered list still shows it.
    sql += QStringLiteral(" and g.gc_sn=?");
    params << classSn;
  }
  OpenQuery(list, sql + QStringLiteral(" order by w.id desc"), params);
}

TWfshLineStart ReceiptLineStart(const QString& order, const QString& product, qint64 link) {
  TQuery w;
  OpenQuery(w,
            QStringLiteral("select coalesce(wf_sl,0) as sl, coalesce(wf_shsl,0) as shsl, coalesce(wf_thsl,0) as thsl, "
                           "coalesce(wf_dj,0) as dj from tzb_wfjgd where gl_djh=? and g_sn=? and id2=? order by id limit 1"),
            {order, product, link});
  TWfshLineStart s;
  // For an order line that no longer exists every figure stays 0, and SetReceiptLine then compares
  // the typed quantity with an outstanding quantity of 0.
  if (w.eof()) return s;
  s.sent = w.num(QStringLiteral("sl"));
  s.received = w.num(QStringLiteral("shsl"));
  s.returned = w.num(QStringLiteral("thsl"));
  // 100 sent, 60 received and 10 returned leave 30. After an accepted over-receipt the result can
  // be negative: 100 sent and 110 received give -10.
  s.outstanding = s.sent - s.received - s.returned;
  s.price = w.num(QStringLiteral("dj"));
  return s;
}

// The product of quantity and price is passed as a figure of its own, because two finite numbers
// can still overflow when multiplied: 1e200 times 1e200 is infinite. Such a row is then refused
// under the name of the amount due.
QString WfshLineFigureRefusal(double qty, double price, double paid) {
  return posting::LineFiguresRefusal(qty, QStringLiteral("收货数量"),
                                     {{price, QStringLiteral("加工单价")},
                                      {paid, QStringLiteral("实付金额")},
                                      {qty * price, QStringLiteral("应付金额")}},
                                     kWfshQtyRefusal);
}

// Runs the tests and the question before the transaction opens, so no transaction waits on the
// operator's answer. Order, product and link are needed in all modes, not just for StageAdd, since
// the open rest is looked up by them.
QString SetReceiptLine(const TWfshLineInput& typed) {
  TWfshLineInput in = typed;
  // Brought to its stored form first, so that the refusal, the over-receipt question, the amount
  // due and the row all work with the same quantity.
  in.qty = posting::KeptQty(typed.qty);
  if (const QString r = WfshLineFigureRefusal(in.qty, in.price, in.paid); !r.isEmpty()) return r;
  const TWfshLineStart line = ReceiptLineStart(in.order, in.product, in.link);
  // The "-" lets the caller tell a declined question from a refusal that has a text to show.
  if (posting::QtyExceeds(in.qty, line.outstanding) && !AskYesNo(kWfshOverAsk)) return QStringLiteral("-");
  const double paid = posting::RoundTotalsIfOn(posting::TypedMoney(in.paid));
  // Used for draft and pending rows only; the staging has no column for it and CommitStagedReceipt
  // works it out later. With totals rounded to two decimals, 3 at 1.333 gives 3.999 and is kept as
  // 4.00.
  const double due = posting::RoundTotalsIfOn(in.qty * in.price);
  const QString remark = SanitizeName(in.remark.trimmed());
  const QString op = wfshOp();
  try {
    Transaction tx;
    switch (in.mode) {
      case WfshLineMode::StageAdd:
        // The order line the row receives must exist (another workstation may have deleted it
        // since the list was read); the receipt's approval asks again that its order is approved.
        RefuseMissing(QStringLiteral("select 1 from tzb_wfjgd where gl_djh=? and g_sn=? and id2=? limit 1"),
                      {in.order, in.product, in.link}, QStringLiteral("该加工单商品不存在，可能已被其他操作员删除！"));
        posting::InsertRow("tzb_tempspxf", {{"g_sn", in.product},
                                            {"ts_sl", in.qty},
                                            {"ts_dj", in.price},
                                            {"ts_zje", paid},
                                            {"t_ph", in.order},
                                            {"a_name", op},
                                            {"ts_note", remark},
                                            {"id3", in.link}});
        break;
      case WfshLineMode::StageModify:
        // The operator and the work key stand beside the id, so a row id from another operator's
        // staging changes nothing.
        ExecSql(QStringLiteral("update tzb_tempspxf set ts_dj=?, ts_sl=?, ts_zje=?, ts_note=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
                {in.price, in.qty, paid, remark, in.rowId, op});
        break;
      case WfshLineMode::Draft:
      case WfshLineMode::Pending: {
        const bool pending = in.mode == WfshLineMode::Pending;
        if (pending) {
          // Right and document are asked inside the transaction, right before the row is changed,
          // because either may have changed while the dialog was open. A missing right returns
          // before anything is written.
          if (const QString r = wfshPendingRefusal(); !r.isEmpty()) return r;
          if (!PendingDocHeld(OutsourcingReceiptSpec(), in.number)) throw AppError(PendingGoneText());
        }
        // The values must keep the order of the column list below. The operator goes last because
        // a_name is appended last, and only for a pending row, which passes to whoever changes it.
        QVariantList p{in.price, in.qty, paid, due, remark};
        if (pending) p << op;
        // A count of 0 means that the row is gone; the exception then leaves the transaction
        // without a commit, and the operator is told instead of seeing a silent success.
        if (GatedLineUpdate(OutsourcingReceiptSpec(), QStringLiteral("tzb_wfshd"), TLineScope::Of(pending, in.number), in.rowId,
                            QStringLiteral("ws_dj=?, ws_sl=?, ws_sfje=?, ws_yfje=?, ws_bz=?") +
                                (pending ? QStringLiteral(", a_name=?") : QString()),
                            p) == 0)
          throw AppError(QStringLiteral("该商品已被删除！"));
        break;
      }
    }
    tx.commit();
  } catch (const WriteRefusal& e) {
    // A refusal is passed on in its own words, while the handler below wraps other failures in the
    // rolled-back text. This handler therefore has to stand before the general one.
    return e.message();
  } catch (const std::exception& e) {
    return RolledBackText(ExceptionText(e));
  }
  return {};
}

// The left join keeps a staged line visible even when its goods record is missing, so it can still
// be changed or removed.
void ReceiptStaged(TQuery& list) {
  OpenQuery(list,
            QStringLiteral("select t.id, t.g_sn, g.g_name, g.dw_name, g.gg_name, t.ts_sl, t.ts_dj, t.ts_zje, t.t_ph, t.id3, "
                           "t.ts_note from tzb_tempspxf t left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods "
                           "g2 where g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id desc"),
            {wfshOp()});
}

// Exceptions are not caught here but reach the caller, unlike in SetReceiptLine, which turns them
// into text. With nothing staged no row is inserted and the number still comes back.
QString CommitStagedReceipt(const QString& shownNumber, const QString& date) {
  const TDocSpec& spec = OutsourcingReceiptSpec();
  Transaction tx;
  QString number = shownNumber;
  // Tested in the same transaction as the insert. The number can change here, so callers must go
  // on with the returned one and not with the one they passed.
  if (!LineNumberFree(spec, number)) number = ClaimFreshNumber(spec, number, date);
  const int places = posting::TotalsDecimals();
  // The database computes the amount due for all staged rows at once, by the rule SetReceiptLine
  // applies to a single row: rounded when the totals setting is on, otherwise the plain product.
  const QString due = IsTrueText(Session().TotalsDecimalsOn)
                          ? QStringLiteral("qw_round(ts_sl*ts_dj, %1)").arg(places)
                          : QStringLiteral("ts_sl*ts_dj");
  // ws_status is not set, which leaves the rows for the save to find as drafts. Ordering by id
  // keeps the sequence in which the lines were picked.
  ExecSql(QStringLiteral("insert into tzb_wfshd (gl_djh, g_sn, ws_sl, ws_yfje, ws_sfje, gl_djh2, a_name, ws_dj, ws_bz, id2, "
                         "ws_shbz) select ?, g_sn, ts_sl, ") +
              due +
              QStringLiteral(", ts_zje, t_ph, a_name, ts_dj, ts_note, id3, 0 from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
          {number, wfshOp()});
  // Part of the same transaction: if the insert fails the staging survives for another try, and if
  // it succeeds the lines cannot be taken over twice.
  ClearOperatorTemp();
  tx.commit();
  return number;
}

namespace {

// Shared by both receipt kinds. The bulk value is written to ws_shbz as it stands and also selects
// which questions count as answered at entry.
TSaveResult wfshSave(const TDocSpec& spec, const TWfshInput& in, int bulk) {
  const QString v = Session().ApproveOnSave;
  // Any text other than "0" and "False" means approval at once.
  const bool approveNow = v != QLatin1String("0") && v != QLatin1String("False");
  TSaveRequest r;
  r.number = in.number;
  r.date = in.date;
  r.approveOnSave = approveNow;
  r.warehouses = {in.warehouseSn};
  r.clerk = in.handlerSn;
  const auto refuseIf = [](bool refused, const QString& text) { return refused ? TDocCheck::refuse(text) : TDocCheck::pass(); };
  // The checks are queued in the order the operator should meet them: rows, warehouse, handler.
  // The description is captured by reference, which holds because the flow runs before this
  // function returns.
  r.checks << [&spec, in, refuseIf] { return refuseIf(DraftLineCount(spec, in.number) == 0, kWfshNoRows); };
  r.checks << [in, refuseIf] { return refuseIf(in.warehouseText.isEmpty(), QStringLiteral("请选择仓库！")); };
  r.checks << [in, refuseIf] { return refuseIf(in.handlerText.isEmpty(), QStringLiteral("请选择经办人！")); };
  // Comes last, so that the operator confirms only a receipt that has passed the refusals above.
  r.checks << SaveConfirmation(spec, approveNow);
  r.answeredAtEntry = [bulk](const QString& number) { return wfshAnsweredAtEntry(number, bulk == 1); };
  r.write = [in, bulk](const QString& number) -> qint64 {
    // Each row carries the header, so every draft row gets the same values. The conditions on
    // operator and null status keep another operator's drafts and rows already saved under this
    // number untouched.
    ExecSql(QStringLiteral("update tzb_wfshd set ws_bfsl=0, ws_note=?, ws_status=0, ws_shbz=?, ws_checker='', ws_chkrq='', "
                           "ws_shrq=?, ws_kmmc=?, u_sn=?, ck_sn=? where gl_djh=? and a_name=? and ws_status is null"),
            {SanitizeText(in.note.trimmed()), bulk, in.date.left(10), in.account, in.handlerSn, in.warehouseSn, number,
             wfshOp()});
    // A receipt has no header record, so the lowest id among its pending rows stands for it.
    return QueryNumber(QStringLiteral("select min(id) from tzb_wfshd where gl_djh=? and ws_status=0"), {number});
  };
  // "ok" is the only answer that permits approval; any other text is the reason against it. The
  // document check comes first, and the receipt's own refusal is asked only after it has passed.
  r.canApprove = [in](const QString& n) {
    const QString can = CanCheckDoc(n, in.date.left(10));
    if (can != QLatin1String("ok")) return can;
    const QString refusal = OutsourcingReceiptRefusal(n);
    return refusal.isEmpty() ? QStringLiteral("ok") : refusal;
  };
  r.logPending = [](const QString& n, int) { WriteLog(QStringLiteral("增加未审核外发收货单") + n); };
  r.account = in.account;
  return RunSaveFlow(spec, r);
}

}  // namespace

TSaveResult SaveOutsourcingReceipt(const TWfshInput& in) { return wfshSave(OutsourcingReceiptSpec(), in, 0); }

TSaveResult SaveBulkReceipt(const TDocSpec& bulkSpec, const TWfshInput& in) { return wfshSave(bulkSpec, in, 1); }

// The supplier is reached through the order line, since the receipt row names only the order; if
// that line is gone the row still appears, without a supplier. Each join takes the lowest matching
// id, so duplicate codes cannot multiply receipt rows. The bound flag adds one more question mark.
QString ReceiptPendingSql(bool bound) {
  return QStringLiteral(
             "select s.id, s.gl_djh, s.ws_shrq, s.g_sn, g.g_name, s.ws_sl, s.ws_dj, s.ws_yfje, s.ws_sfje, p.ghs_name, "
             "s.gl_djh2, s.id2, c.ck_name, s.a_name, u.u_name, s.ws_bz, s.ws_note from tzb_wfshd s left join tzb_wfjgd w on "
             "w.id=(select min(w2.id) from tzb_wfjgd w2 where w2.gl_djh=s.gl_djh2 and w2.g_sn=s.g_sn and w2.id2=s.id2) "
             "left join tzb_ghsxx p on p.id=(select min(p2.id) from tzb_ghsxx p2 where p2.ghs_sn=w.ghs_sn) left join "
             "tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where c2.ck_sn=s.ck_sn) left join tzb_user u on "
             "u.id=(select min(u2.id) from tzb_user u2 where u2.u_sn=s.u_sn) left join tzb_goods g on g.id=(select "
             "min(g2.id) from tzb_goods g2 where g2.g_sn=s.g_sn) where s.ws_status=0 and s.") +
         OutsourcingReceiptSpec().pendingFilter + QStringLiteral(" and ") +
         LikeAnyCond({QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("s.g_sn"),
                      QStringLiteral("g.gg_name")}) +
         (bound ? QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn")) : QString()) +
         QStringLiteral(" order by s.gl_djh, s.id");
}

QVariantList ReceiptPendingParams(const QString& key, bool bound) {
  const QString like = LikeContains(SanitizeText(key.trimmed()));
  // One value for each of the four columns searched, then the operator for the warehouse
  // condition. Call it with the same bound flag as ReceiptPendingSql, or the values no longer
  // match the question marks.
  QVariantList p{like, like, like, like};
  if (bound) p << Session().CurOperatorSn;
  return p;
}

// Takes the order number and then the product. The id2 of the order line is not part of the
// condition.
QString ReceiptMaterialsSql() {
  return QStringLiteral(
      "select l.id, l.pl_gsn, g.g_name, g.gg_name, g.dw_name, g.color_name, l.pl_sl, l.pl_cb, l.pl_zcb, l.pl_zsl, "
      "'原始配料' as pl_lx from tzb_wfjgdpl l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
      "g2.g_sn=l.pl_gsn) where l.gl_djh=? and l.g_sn=? order by l.id");
}

QString DeleteReceiptProduct(const QString& number, const QString& product) {
  try {
    Transaction tx;
    if (const QString r = wfshPendingRefusal(); !r.isEmpty()) return r;
    if (!PendingDocHeld(OutsourcingReceiptSpec(), number)) throw AppError(PendingGoneText());
    // Removes all pending rows of the product in this receipt: if it was received from two orders,
    // both rows go.
    ExecSql(QStringLiteral("delete from tzb_wfshd where gl_djh=? and g_sn=? and ws_status=0"), {number, product});
    // Logged before the commit, within the transaction, so that the entry and the deletion stand
    // or fall together.
    WriteLog(QStringLiteral("删除外发收货单商品信息：") + number + QStringLiteral(",") + product);
    tx.commit();
  } catch (const std::exception& e) {
    return RolledBackText(ExceptionText(e));
  }
  return {};
}

// Reports failure by exception and success by the number, so callers need a handler around it.
QString RedateOutsourcingReceipt(const QString& number, const QString& newNumber, const QString& newDate,
                                 const QString& note) {
  Transaction tx;
  RefuseInWrite(wfshPendingRefusal());
  if (!PendingDocHeld(OutsourcingReceiptSpec(), number)) throw AppError(PendingGoneText());
  QString target = newNumber.isEmpty() ? number : newNumber;
  // The receipt's own number is exempt, because its own rows would otherwise make it look taken.
  // Rows of any status count as use of a number.
  if (target != number && !QueryValue(QStringLiteral("select 1 from tzb_wfshd where gl_djh=? limit 1"), {target}).isNull())
    target = NextDocNo(QStringLiteral("tzb_wfshd"), QStringLiteral("gl_djh"), QStringLiteral("WS"), newDate.left(10));
  // All pending rows are changed in one statement, since number, date and note are repeated on
  // each of them and must stay equal. The note is cut to 200 characters.
  ExecSql(QStringLiteral("update tzb_wfshd set gl_djh=?, ws_shrq=?, ws_note=? where gl_djh=? and ws_status=0"),
          {target, newDate.left(10), SanitizeName(note.trimmed()).left(200), number});
  tx.commit();
  return target;
}
