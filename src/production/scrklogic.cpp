/*
 * Builds the SQL and the writes behind production receipts and production returns, which share the
 * line table tzb_scrksp and the header table tzb_scrkd. A side value picks the document spec, the
 * number prefix SC or ST, and the sign. Lines arrive typed, scanned or copied from the operator's
 * staging rows in tzb_tempspxf, and stay a draft while no header exists for their number.
 * SaveProduction inserts that header with status 0, which makes the document pending, and approval
 * follows through the spec. Any later change to a pending document's lines must recompute the
 * header totals in the same transaction.
 */
#include "production/scrklogic.h"
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/barcode.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/staging.h"
#include "ledger/postingutil.h"
#include "ledger/prodreceiptpost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

namespace {

QString scrkOp() { return Session().CurOperatorName; }

// The TotalsDecimalsOn setting picks the rounding of a line amount. Callers pass a cost that is
// already rounded, so the amount agrees with the stored cost times the quantity.
double scrkAmount(double cost, double qty) {
  return IsTrueText(Session().TotalsDecimalsOn) ? posting::RoundTotals(cost * qty) : posting::RoundMoney(cost * qty);
}

// Pending headers total their lines (returns negative).
void scrkRecompute(const QString& number, double sign) {
  // The sign turns positive line amounts into the header's direction: lines of 30 and 12.5 with
  // sign -1 give -42.5 in both columns. Lines of goods '00000000' are left out, a document without
  // lines gets 0, and the status condition keeps a header that has left the pending state
  // unchanged.
  ExecSql(QStringLiteral("update tzb_scrkd set sc_yfje=?*coalesce((select sum(coalesce(sc_zje,0)) from tzb_scrksp where "
                         "gl_djh=? and g_sn<>'00000000'),0), sc_sfje=?*coalesce((select sum(coalesce(sc_zje,0)) from "
                         "tzb_scrksp where gl_djh=? and g_sn<>'00000000'),0) where gl_djh=? and coalesce(sc_status,0)=0"),
          {sign, number, sign, number, number});
}

// Draft "删除" takes the operator's other lines of that goods too; a pending document's command
// takes the one line.
void scrkDeleteGoodsLines(const TLineScope& scope, qint64 lineId) {
  if (!scope.pending()) GatedGoodsRowsDelete(ProductionReceiptSpec(), QStringLiteral("tzb_scrksp"), scope, lineId);
}

// Holds what both sides have in common, while the callers add the pending filter, approval routine
// and recompute step. The single entry right also governs adding to and deleting from pending
// documents. Quantity and base quantity name the same column, so a line has no separate unit
// conversion.
TDocSpec scrkBaseSpec(const QString& prefix, int entry, int approve, int cancel, const QString& docName) {
  TDocSpec s;
  FillSpecFromKind(s, prefix);
  s.clash = DocClashRule::HeaderOrLines;
  s.warehouseCol = QStringLiteral("ck_sn");
  s.rights.module = QStringLiteral("scjg");
  s.rights.entry = s.rights.pendingAdd = s.rights.pendingDelete = entry;
  s.rights.approve = approve;
  s.rights.cancel = cancel;
  s.line.qty = s.line.baseQty = QStringLiteral("sc_sl");
  s.line.cost = QStringLiteral("sc_dj");
  s.line.totalCost = QStringLiteral("sc_zje");
  s.lineDeleting = scrkDeleteGoodsLines;
  TDocTexts& t = s.texts;
  t.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
  t.askDeleteDoc = QStringLiteral("您确定要删除“待审核”单据吗！");
  t.askDeleteLine = QStringLiteral("您确定要删除当前选中的商品吗！");
  t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
  t.askApproveAll = QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
  t.logSavedPending = QStringLiteral("增加未审核") + docName;
  t.logLinesMid = QStringLiteral("，共");
  t.logLinesEnd = QStringLiteral("种商品");
  t.logDeleteDoc = t.logDeleteEmptied = QStringLiteral("删除") + docName + QStringLiteral("：");
  t.futureDate1 = QStringLiteral("您选择的日期：");
  t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
  t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
  t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
  t.noRightLineEdit = t.noRightDelete = QStringLiteral("您没有权限进行此操作！");
  return s;
}

}  // namespace

const TDocSpec& ProductionReceiptSpec() {
  // Built on the first call and kept for the life of the program, so callers may hold the returned
  // reference, as the lambdas in SaveProduction do.
  static const TDocSpec spec = [] {
    TDocSpec s = scrkBaseSpec(QStringLiteral("SC"), 11, 19, 30, QStringLiteral("生产入库单"));
    s.pendingFilter = QStringLiteral("coalesce(h.sc_flag,0)=1");
    s.approve = ApproveProductionReceipt;
    s.recomputeHeader = [](const QString& number) { scrkRecompute(number, 1.0); };
    return s;
  }();
  return spec;
}

const TDocSpec& ProductionReturnSpec() {
  static const TDocSpec spec = [] {
    TDocSpec s = scrkBaseSpec(QStringLiteral("ST"), 13, 21, 32, QStringLiteral("生产退库单"));
    // Both sides live in the same header table, and sc_flag (1 for a receipt, -1 for a return)
    // keeps their pending lists apart.
    s.pendingFilter = QStringLiteral("coalesce(h.sc_flag,0)=-1");
    s.approve = ApproveProductionReturn;
    s.recomputeHeader = [](const QString& number) { scrkRecompute(number, -1.0); };
    // Only the return spec sets this check, because a return takes goods out of the warehouse. A
    // shortage becomes a question when AllowZeroStockOut is on and a refusal otherwise; an empty
    // list means there is nothing to ask.
    s.approvalChecks = [](const QString& number, const TQuery& header) -> QList<TDocCheck> {
      const QString shortage = CheckDocStock(number, header.text(QStringLiteral("ck_sn")), QStringLiteral("ST"));
      if (shortage.isEmpty()) return {};
      return {IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(shortage) : TDocCheck::refuse(shortage)};
    };
    return s;
  }();
  return spec;
}

const TDocSpec& ScrkSpec(ScrkSide side) {
  return side == ScrkSide::Return ? ProductionReturnSpec() : ProductionReceiptSpec();
}

// The prefix test ignores case, so "st..." is a return too. Everything that does not start with
// ST, a blank number included, counts as a receipt.
ScrkSide ScrkSideOf(const QString& number) {
  return number.left(2).toUpper() == QLatin1String("ST") ? ScrkSide::Return : ScrkSide::Receipt;
}

// Returns a refusal text for bad figures and an empty string on success; a line the gate will not
// update raises AppError instead. The mode decides whether the figures go to staging, a draft or a
// pending document.
QString SetProductionLine(const TScrkLineInput& typed, QString* number) {
  TScrkLineInput in = typed;
  // The quantity is normalised before the check, so the value tested is the value stored.
  in.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(in.qty, QStringLiteral("数量"), {{in.cost, QStringLiteral("单价")}},
                                                    kScrkQtyRefusal);
      !r.isEmpty())
    return r;
  // The cost is rounded first and the amount derived from it, so that stored cost, quantity and
  // amount fit together.
  const double cost = posting::RoundMoney(in.cost);
  const double amount = scrkAmount(cost, in.qty);
  // The cut to 60 characters comes last, so the limit holds whatever the cleaning does to the
  // length.
  const QString remark = SanitizeText(in.remark.trimmed()).left(60);
  // Line quantities and amounts are stored as entered on both sides; only this flag and the header
  // totals carry the direction.
  const int flag = in.side == ScrkSide::Return ? -1 : 1;
  const TDocSpec& spec = ScrkSpec(in.side);
  if (in.mode == ScrkLineMode::NewDraft) {
    const QString n = AddUnderNumber(spec, in.number, in.date, [&](const QString& num) {
      posting::InsertRow("tzb_scrksp", {{"gl_djh", num},
                                        {"sc_dj", cost},
                                        {"sc_sl", in.qty},
                                        {"sc_zje", amount},
                                        {"sc_bz", remark},
                                        {"g_sn", in.goods},
                                        {"a_name", scrkOp()},
                                        {"sc_flag", flag}});
    });
    // The number handed back by AddUnderNumber is the one the line was written under, so the
    // caller must go on with it rather than with the number it passed. Only this mode fills the
    // pointer, which may be null.
    if (number) *number = n;
    return {};
  }
  Transaction tx;
  switch (in.mode) {
    case ScrkLineMode::StageAdd:
      // A staged row holds no document number and no side; both are supplied when
      // CommitStagedProduction copies it.
      posting::InsertRow("tzb_tempspxf", {{"g_sn", in.goods},
                                          {"ts_dj", cost},
                                          {"ts_sl", in.qty},
                                          {"ts_zje", amount},
                                          {"ts_note", remark},
                                          {"ts_dzl", 1},
                                          {"a_name", scrkOp()}});
      break;
    case ScrkLineMode::StageModify:
      // The operator and w_key conditions confine the change to this operator's own staging rows,
      // even if the row id belongs to someone else.
      ExecSql(QStringLiteral("update tzb_tempspxf set ts_dj=?, ts_sl=?, ts_zje=?, ts_note=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {cost, in.qty, amount, remark, in.rowId, scrkOp()});
      break;
    case ScrkLineMode::Draft:
      // Zero updated rows means the gate let nothing through, and the throw leaves before the
      // commit. No totals are recomputed here because a draft has no header yet.
      if (GatedLineUpdate(spec, QStringLiteral("tzb_scrksp"), TLineScope::Draft(in.number), in.rowId,
                          QStringLiteral("sc_dj=?, sc_sl=?, sc_zje=?, sc_bz=?"), {cost, in.qty, amount, remark}) == 0)
        throw AppError(LineGateRefusedText());
      break;
    case ScrkLineMode::Pending:
      // Checked inside the transaction that also updates the line and the totals, so the pending
      // state is tested together with the change and not just when the dialog opened. Unlike a
      // draft update, this one also records the current operator on the line.
      RequirePendingDocInWrite(spec, in.number);
      if (GatedLineUpdate(spec, QStringLiteral("tzb_scrksp"), TLineScope::Pending(in.number), in.rowId,
                          QStringLiteral("sc_dj=?, sc_sl=?, sc_zje=?, sc_bz=?, a_name=?"),
                          {cost, in.qty, amount, remark, scrkOp()}) == 0)
        throw AppError(LineGateRefusedText());
      scrkRecompute(in.number, flag);
      break;
    // NewDraft has already returned above; the case only keeps the switch complete.
    case ScrkLineMode::NewDraft: break;
  }
  tx.commit();
  return {};
}

// Receipts offer every enabled article with the stock and cost held on the goods record. Returns
// offer only goods with a stock row in the given warehouse that also appear on an approved SC
// document for that warehouse, showing that row's stock and cost.
void ProductionCandidates(TQuery& list, ScrkSide side, const QString& warehouse, bool byClass, const QString& classSn) {
  QString sql;
  QVariantList params;
  if (side == ScrkSide::Receipt) {
    sql = QStringLiteral("select g.g_sn, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.color_name, g.g_sptm, g.g_kc as kc, "
                         "g.g_jj as cbj, g.gc_sn, g.g_cgpl from tzb_goods g where coalesce(g.g_jy,0)=0 and "
                         "g.g_sn<>'00000000'");
  } else {
    // Joining on the lowest stock row id keeps an article to one line even if the warehouse has
    // several rows for it. The join does not test the quantity, so goods with zero stock still
    // appear.
    sql = QStringLiteral("select g.g_sn, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.color_name, g.g_sptm, k.kc_sl as kc, "
                         "k.kc_cbj as cbj, g.gc_sn, g.g_cgpl from tzb_goods g join tzb_kcsp k on k.id=(select min(k2.id) "
                         "from tzb_kcsp k2 where k2.g_sn=g.g_sn and k2.ck_sn=?) where coalesce(g.g_jy,0)=0 and "
                         "g.g_sn<>'00000000' and exists (select 1 from tzb_scrksp l join tzb_scrkd h on h.gl_djh=l.gl_djh "
                         "where l.g_sn=g.g_sn and h.ck_sn=? and coalesce(h.sc_status,0)=1 and h.gl_djh like 'SC%')");
    // The warehouse is bound twice, first for the stock join and then for the receipt history. The
    // class parameter must follow these because its placeholder comes last in the SQL.
    params << warehouse << warehouse;
  }
  // When several goods rows share a g_sn, the one with the lowest id represents it: of ids 7 and
  // 12 only 7 can appear. If row 7 is disabled, the article is missing altogether, since the
  // minimum is taken over all its rows.
  sql += QStringLiteral(" and g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=g.g_sn)");
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=?");
    params << classSn;
  }
  sql += side == ScrkSide::Receipt ? QStringLiteral(" order by coalesce(g.g_cgpl,0) desc, g.g_sn")
                                   : QStringLiteral(" order by g.g_sn");
  OpenQuery(list, sql, params);
}

// The size limit is tested before anything is written, and the rows go in under one transaction,
// so a failure part way commits none of them. A goods number listed twice gives two staged rows.
QString StageProductionGoods(const QStringList& goods) {
  if (goods.size() > kMaxStagedGoods) return QStringLiteral("批量添加不能超过300行！");
  Transaction tx;
  for (const QString& g : goods) {
    const double cost = posting::RoundMoney(
        QueryNumber(QStringLiteral("select coalesce(g_pjjj,0) from tzb_goods where g_sn=? order by id limit 1"), {g}));
    // Each row starts with quantity 1, so its amount is simply the cost put through the totals
    // rounding.
    posting::InsertRow("tzb_tempspxf", {{"g_sn", g},
                                        {"ts_dj", cost},
                                        {"ts_sl", 1},
                                        {"ts_zje", posting::RoundTotalsIfOn(cost)},
                                        {"ts_note", QString()},
                                        {"ts_dzl", 1},
                                        {"a_name", scrkOp()}});
  }
  tx.commit();
  return {};
}

// Expects one parameter, the operator name. The newest row comes first, and the left join keeps a
// row whose goods record is gone, with an empty name.
QString ProductionStagedSql() {
  return QStringLiteral("select t.id, t.g_sn, g.g_name, g.dw_name, t.ts_dj, t.ts_sl, t.ts_zje, t.ts_note from "
                        "tzb_tempspxf t left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                        "g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id desc");
}

// Returns the number the lines ended up under. For a draft that is AddUnderNumber's result, which
// can differ from the shown number; a pending document keeps its own.
QString CommitStagedProduction(ScrkSide side, const QString& shownNumber, const QString& date, bool pendingDoc) {
  const TDocSpec& spec = ScrkSpec(side);
  const int flag = side == ScrkSide::Return ? -1 : 1;
  const auto write = [&](const QString& number) {
    // Reads the staging rows in ascending id, so document lines follow the order of entry although
    // the staging list shows the newest first.
    ExecSql(QStringLiteral("insert into tzb_scrksp (gl_djh, sc_dj, sc_sl, sc_zje, g_sn, a_name, sc_flag, sc_bz) select ?, "
                           "ts_dj, ts_sl, ts_zje, g_sn, a_name, ?, ts_note from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
            {number, flag, scrkOp()});
    // Only a pending document has a header to total. The staging rows are cleared in the same
    // write as the copy, so the two succeed or fail together and a retry does not add the goods
    // twice.
    if (pendingDoc) scrkRecompute(number, flag);
    ClearOperatorTemp();
  };
  if (!pendingDoc) return AddUnderNumber(spec, shownNumber, date, write);
  Transaction tx;
  RequirePendingDocInWrite(spec, shownNumber);
  write(shownNumber);
  tx.commit();
  return shownNumber;
}

// Adds one unit of the scanned article to a receipt draft. The result starts with the shown number
// and line id 0, so a caller can tell from the id that no line was added.
TScrkScan AddScannedProductionLine(const QString& shownNumber, const QString& date, const QString& code,
                                   bool refuseDuplicates) {
  TScrkScan r{shownNumber, 0, false};
  const QString goods = QueryScalar(
      QStringLiteral("select g_sn from tzb_goods where coalesce(g_jy,0)=0 and g_sptm=? order by id limit 1"), {code});
  // The clear flag stays false for an unknown code, unlike the duplicate case below, which sets
  // it.
  if (goods.isEmpty()) {
    ShowInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    return r;
  }
  if (refuseDuplicates &&
      !QueryValue(QStringLiteral("select 1 from tzb_scrksp where gl_djh=? and g_sn=? limit 1"), {shownNumber, goods})
           .isNull()) {
    ShowInfo(QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！"));
    r.clearField = true;
    return r;
  }
  const double cost = posting::RoundMoney(
      QueryNumber(QStringLiteral("select coalesce(g_pjjj,0) from tzb_goods where g_sn=? order by id limit 1"), {goods}));
  r.number = AddUnderNumber(ProductionReceiptSpec(), shownNumber, date, [&](const QString& number) {
    // The line id is captured by reference because it is known only inside the write, while the
    // final number comes from AddUnderNumber's return value.
    r.lineId = posting::InsertRow("tzb_scrksp", {{"gl_djh", number},
                                                 {"sc_dj", cost},
                                                 {"sc_sl", 1},
                                                 {"sc_zje", posting::RoundTotalsIfOn(cost)},
                                                 {"g_sn", goods},
                                                 {"a_name", scrkOp()},
                                                 {"sc_flag", 1}});
  });
  r.clearField = true;
  return r;
}

// Fills a save request and leaves its execution to RunSaveFlow. The lambdas capture the input by
// reference, so they must not outlive this call.
TSaveResult SaveProduction(const TScrkInput& in) {
  const TDocSpec& spec = ScrkSpec(in.side);
  const bool isReturn = in.side == ScrkSide::Return;
  const QString v = Session().ApproveOnSave;
  // Only the exact texts "0" and "False" switch approval on save off; any other text, such as "1"
  // or "false", counts as on.
  const bool approve = v != QLatin1String("0") && v != QLatin1String("False");
  TSaveRequest r;
  r.number = in.number;
  r.date = in.date;
  r.approveOnSave = approve;
  r.warehouses = {in.warehouse};
  r.clerk = in.handler;
  // The cheap refusals for missing lines, handler, warehouse and department stand before the
  // questions, so the user is not asked to confirm a document that cannot be saved.
  r.checks = {
      [&spec, &in] {
        return DraftLineCount(spec, in.number) == 0 ? TDocCheck::refuse(spec.texts.noLines) : TDocCheck::pass();
      },
      [&in] { return in.handler.isEmpty() ? TDocCheck::refuse(QStringLiteral("请选择经办人！")) : TDocCheck::pass(); },
      [&in] { return in.warehouse.isEmpty() ? TDocCheck::refuse(QStringLiteral("请选择仓库！")) : TDocCheck::pass(); },
      [&in] { return in.dept.isEmpty() ? TDocCheck::refuse(kScrkNoDept) : TDocCheck::pass(); },
      [&in, approve, isReturn] {
        // Asks about a shortage only when a return will be approved at once and negative stock is
        // allowed. Where it is not allowed, canApprove below deals with the shortage.
        if (!approve || !isReturn || !IsTrueText(Session().AllowZeroStockOut)) return TDocCheck::pass();
        const QString shortage = CheckDocStock(in.number, in.warehouse, QStringLiteral("ST"));
        return shortage.isEmpty() ? TDocCheck::pass() : TDocCheck::question(shortage);
      },
      [approve, isReturn] {
        if (approve)
          return TDocCheck::question(
              QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产查询”功能中取消审核！"));
        return TDocCheck::question(
            isReturn ? QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的退库单，可以在“待审核退\r\n\r\n"
                                      "库单”面板中，进行修改及审核操作！")
                     : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的入库单，可以在“待审核入\r\n\r\n"
                                      "库单”面板中，进行修改及审核操作！"));
      }};
  // The lines already stand in tzb_scrksp, so inserting the header is all that turns the draft
  // into a pending document. It is written with status 0 even when approval on save is on.
  r.write = [&in, isReturn](const QString& number) -> qint64 {
    const double sum = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(sc_zje,0)),0) from tzb_scrksp where gl_djh=? "
                                                  "and g_sn<>'00000000'"),
                                   {number});
    // Matches what scrkRecompute writes later: return lines of 100 and 50 give -150 in both amount
    // columns. The two must keep the same sign and the same excluded goods number.
    const double total = isReturn ? -sum : sum;
    ExecSql(QStringLiteral("insert into tzb_scrkd (gl_djh, ghs_sn, ck_sn, de_sn, u_sn, a_name, sc_flag, sc_rq, sc_note, "
                           "sc_yfje, sc_sfje, sc_status, sc_checker, sc_chkrq) values (?,'',?,?,?,?,?,?,?,?,?,0,'','')"),
            {number, in.warehouse, in.dept, in.handler, scrkOp(), isReturn ? -1 : 1, in.date.left(10),
             SanitizeText(in.note.trimmed()).left(100), total, total});
    return LastInsertId().toLongLong();
  };
  // A return short of stock without negative stock allowed: saved, left pending, the shortage shown.
  r.canApprove = [&in, isReturn](const QString& number) {
    const QString can = CanCheckDoc(number, in.date);
    // The text "ok" is the only go-ahead; anything else returned is the reason to leave the
    // document pending. Receipts and returns with negative stock allowed need no further stock
    // test.
    if (can != QLatin1String("ok") || !isReturn || IsTrueText(Session().AllowZeroStockOut)) return can;
    const QString shortage = CheckDocStock(number, in.warehouse, QStringLiteral("ST"));
    return shortage.isEmpty() ? can : shortage;
  };
  r.logPending = [&spec](const QString& number, int lines) {
    WriteLog(spec.texts.logSavedPending + number + spec.texts.logLinesMid + QString::number(lines) +
             spec.texts.logLinesEnd);
  };
  return RunSaveFlow(spec, r);
}

// Lists pending documents of one side whose number, warehouse name, warehouse number or note
// contains the key. The inner joins leave out a document whose warehouse, department or handler
// has no record.
TQueryStatement ScrkPendingStatement(ScrkSide side, const QString& key) {
  const QString like = LikeContains(SanitizeText(key.trimmed()));
  QString sql = QStringLiteral(
      "select h.id, h.gl_djh, h.sc_rq, h.ck_sn, h.de_sn, h.u_sn, h.sc_yfje, (select coalesce(sum(l.sc_sl),0) from "
      "tzb_scrksp l where l.gl_djh=h.gl_djh) as zsl, c.ck_name, d.de_name, u.u_name, h.a_name, h.sc_note from tzb_scrkd h "
      "join tzb_ckxx c on c.ck_sn=h.ck_sn join tzb_dept d on d.de_sn=h.de_sn join tzb_user u on u.u_sn=h.u_sn where "
      "coalesce(h.sc_status,0)=0 and h.sc_flag=? and ") +
                LikeAnyCond({QStringLiteral("h.gl_djh"), QStringLiteral("c.ck_name"), QStringLiteral("h.ck_sn"),
                             QStringLiteral("h.sc_note")});
  // Parameters follow the placeholders: the flag, then one pattern for each of the four searched
  // columns. A fifth column would need another pattern here.
  QVariantList params{side == ScrkSide::Return ? -1 : 1, like, like, like, like};
  const TSessionState& s = Session();
  // With the binding on, operators other than administrators see only documents of warehouses
  // matched to them. The operator's parameter goes last, as its condition does.
  if (s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole()) {
    sql += QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
    params << s.CurOperatorSn;
  }
  return {sql + QStringLiteral(" order by h.gl_djh"), params};
}

// Expects the document number as its one parameter and serves both sides. Lines come in order of
// entry, and one whose goods record is gone still shows, without a name.
QString ScrkLinesSql() {
  return QStringLiteral(
      "select l.id, l.gl_djh, l.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, l.sc_dj, l.sc_sl, l.sc_zje, l.sc_bz from "
      "tzb_scrksp l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) where "
      "l.gl_djh=? order by l.id");
}

// Finds the operator's latest unsaved document from before today, meaning lines under a number
// that has no header. Today must be in yyyy-mm-dd form, since the key is cut from fixed positions.
TEarlierDraft EarlierDayDraft(ScrkSide side, const QString& today) {
  const QString prefix = side == ScrkSide::Return ? QStringLiteral("ST") : QStringLiteral("SC");
  // The number carries the date as yymmdd after the prefix.
  const QString todayKey = prefix + today.mid(2, 2) + today.mid(5, 2) + today.mid(8, 2);
  // Comparing the first eight characters as text orders them by date, because the prefix is equal
  // and yymmdd has a fixed width. SC240304 sorts before SC240305, while numbers from today are not
  // smaller and drop out.
  const QString number = QueryScalar(
      QStringLiteral("select l.gl_djh from tzb_scrksp l where l.a_name=? and substr(l.gl_djh,1,2)=? and "
                     "substr(l.gl_djh,1,8)<? and length(l.gl_djh)>=8 and not exists (select 1 from tzb_scrkd h where "
                     "h.gl_djh=l.gl_djh) order by l.gl_djh desc limit 1"),
      {scrkOp(), prefix, todayKey});
  if (number.isEmpty()) return {};
  const QString ymd = number.mid(2, 6);
  // Rebuilds the date from the number, taking the century as 20: SC240304 followed by a serial
  // gives 240304 and then 2024-03-04.
  return {number, QStringLiteral("20") + ymd.left(2) + QLatin1Char('-') + ymd.mid(2, 2) + QLatin1Char('-') + ymd.mid(4, 2)};
}
