/*
 * Prepares, saves, approves and lists warehouse counts, supplying SQL and rules to the shared
 * document routines that run the flow. Goods are staged per operator in tzb_tempspxf2, copied to
 * tzb_kcpdsp as lines, and saving adds a tzb_kcpd header whose totals are sums over those lines.
 * Each line keeps the book quantity beside the counted one, so the difference is computed when
 * read while its value is stored. A header stays at pd_status 0 while pending; approved ones, at
 * 1, feed the query tab and decide which count is the last.
 */
#include "inventory/stocktaking.h"
#include "base/formats.h"
#include "inventory/stocklines.h"
#include "document/linegate.h"

#include <cmath>

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/staging.h"
#include "inventory/transfer.h"
#include "ledger/postingutil.h"
#include "ledger/stocktakingpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

namespace {

// FillSpecFromKind runs first so that the assignments below have the last word over whatever it
// sets for the kind.
TDocSpec MakeStocktakingSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("PD"));
  // Quantity and base quantity name the same column because a count line holds a single counted
  // figure.
  s.line.qty = QStringLiteral("pd_sl");
  s.line.baseQty = QStringLiteral("pd_sl");
  s.line.price = QStringLiteral("pd_dj");
  s.line.amount = QStringLiteral("pd_zje");
  // Changing and deleting lines or documents of the pending tab need the entry right.
  s.rights = {QStringLiteral("kcgl"), 2, 9, 13, 2, 2};
  TDocTexts& t = s.texts;
  t.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“库存盘点查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，"
      "进行修改及审核操作！");
  t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
  t.askApproveAll = QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
  t.askDeleteDoc = QStringLiteral("您确定要删除“待审核”单据吗！");
  t.askDeleteLine = QStringLiteral("您确定要删除当前选中的商品吗！");
  t.logSavedPending = QStringLiteral("增加库存盘点单");
  t.logLinesMid = QStringLiteral("，共");
  t.logLinesEnd = QStringLiteral("种商品");
  t.logDeleteDoc = QStringLiteral("删除库存盘点单：");
  t.logDeleteEmptied = QStringLiteral("删除库存盘点单：");
  t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核盘点单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的盘点单！");
  // The guard's text is passed to refuse even when it is empty, so an empty text has to mean that
  // the check passes. Date and warehouse come from the stored header row, not from the screen.
  s.approvalChecks = [](const QString& number, const TQuery& h) {
    return QList<TDocCheck>{TDocCheck::refuse(
        StocktakingGuard(number, h.text(QStringLiteral("pd_rq")), h.text(QStringLiteral("ck_sn"))))};
  };
  s.approve = [](qint64 id, const QString& approver) { return ApproveStocktaking(id, approver); };
  s.recomputeHeader = [](const QString& number) { UpdateStocktakingTotals(number); };
  s.deliversLater = [] { return false; };
  return s;
}

// Goods columns of a line aliased l.
const QString kCountGoods = QStringLiteral(
    "g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_jm from tzb_kcpdsp l left join tzb_goods g on "
    "g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn)");

// A bound operator sees the documents of the warehouses that list him.
void CountWarehouseRule(QString& where, QVariantList& params) {
  // The condition and its value are added together because the values are bound by position: call
  // this only after the earlier placeholders in where have their values in params. The query must
  // use h for the header. A warehouse with a null ck_asn is compared as an empty list.
  if (!OperatorBoundToWarehouses()) return;
  where += QStringLiteral(" and exists (select 1 from tzb_ckxx w where w.ck_sn=h.ck_sn and instr(coalesce(w.ck_asn,''), ?) > 0)");
  params << Session().CurOperatorSn;
}

// The name comes from a subselect on the lowest id, not a join, so two warehouse rows with one
// code cannot double a header. A count of 8 against a book quantity of 10 gives cysl -2.
const QString kCountHeaderCols = QStringLiteral(
    "h.*, coalesce(h.pd_sl,0)-coalesce(h.kc_sl,0) as cysl, (select w.ck_name from tzb_ckxx w where w.ck_sn=h.ck_sn "
    "order by w.id limit 1) as ck_name");

// The warehouse's stock row of the goods: current, book stock and cost (0 without a row).
struct CountStockRow {
  double sl = 0, zsl = 0, cost = 0;
};
// Should the goods have several rows in the warehouse, the one with the lowest id is used, so
// repeated reads pick the same row.
CountStockRow ReadCountStock(const QString& goods, const QString& warehouse) {
  TQuery k;
  OpenQuery(k, QStringLiteral("select coalesce(kc_sl,0) as sl, coalesce(kc_zsl,0) as zsl, coalesce(kc_cbj,0) as cbj from "
                              "tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1"),
            {goods, warehouse});
  // The member initialisers supply the zeros. A cost of 0 also makes the difference value 0,
  // whatever was counted.
  if (k.eof()) return {};
  return {k.num(QStringLiteral("sl")), k.num(QStringLiteral("zsl")), k.num(QStringLiteral("cbj"))};
}

// A difference value as the count dialog stores it: the totals decimals when they are on,
// otherwise money decimals for a new staging row and the plain product for the rest.
double CountDialogValue(CountMode mode, double v) {
  // The session switch is tested first and applies in every mode: with TotalsDecimals 1, a value
  // of 12.34 becomes 12.3. The mode matters only while the switch is off.
  const TSessionState& s = Session();
  if (IsTrueText(s.TotalsDecimalsOn)) return posting::RoundTo(v, s.TotalsDecimals.toInt());
  if (mode == CountMode::StagedAdd) return posting::RoundTo(v, s.MoneyDecimals);
  return v;
}

}  // namespace

// Built on the first call and kept until the program ends, so lambdas and flows may hold a
// reference to it. Anything that can change during a session has to be read inside the spec's
// lambdas, not while it is built.
const TDocSpec& StocktakingDocSpec() {
  static const TDocSpec spec = MakeStocktakingSpec();
  return spec;
}

// ---------------------------------------------------------------- save and approval

QString LaterStocktakingText(const QString& warehouse, const QString& date) {
  // Dates are compared as yyyy-MM-dd text, so the input is cut to ten characters first. The test
  // is strict: a count on the 10th blocks one dated the 9th but not another on the 10th. The
  // status is not part of the condition, so a pending count blocks as well.
  const QString day = date.left(10);
  if (QueryValue(QStringLiteral("select 1 from tzb_kcpd where ck_sn=? and pd_rq>? limit 1"), {warehouse, day}).isNull())
    return {};
  return QStringLiteral("在【") + day + QStringLiteral("】日期之后已有盘点单，不能再次盘点！");
}

QString LaterBusinessText(const QString& number, const QString& warehouse, const QString& date) {
  const QString day = date.left(10);
  // The day's end is the bound, so movements on the count's own day do not block it. Only goods
  // with a line under the number are looked at; movements of other goods in the warehouse do not
  // matter.
  if (QueryValue(QStringLiteral("select 1 from tzb_goodslist where ck_sn=? and gl_kdrq>? and g_sn in (select l.g_sn "
                                "from tzb_kcpdsp l where l.gl_djh=?) limit 1"),
                 {warehouse, DayEndText(day), number})
          .isNull())
    return {};
  return QStringLiteral("在【") + day + QStringLiteral("】日期之后盘点的商品已发生业务，不能盘点！");
}

// Collects the checks and the write step in a request and leaves running them to RunSaveFlow. The
// lambdas hold in, day and spec by reference, which works because the flow is called before this
// function returns.
TSaveResult SaveStocktaking(const TStocktakingInput& in) {
  const TDocSpec& spec = StocktakingDocSpec();
  const bool approve = IsOnUnlessOff(Session().ApproveOnSave);
  const QString day = in.date.left(10);
  TSaveRequest r;
  r.number = in.number;
  r.date = day;
  r.approveOnSave = approve;
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  const auto refuseIf = [](bool refused, const QString& text) {
    return refused ? TDocCheck::refuse(text) : TDocCheck::pass();
  };
  r.checks << [&] { return refuseIf(DraftLineCount(spec, in.number) == 0, spec.texts.noLines); };
  // Without a warehouse or a handler the approval would have nothing to post into or nobody
  // to name: refused before anything is written.
  r.checks << [&] {
    // Both the code and the shown text must be filled, so a code left behind an emptied box is
    // refused, and so is a typed name that has no code.
    return refuseIf(in.warehouseSn.isEmpty() || in.warehouseText.trimmed().isEmpty(), QStringLiteral("请选择盘点仓库！"));
  };
  r.checks << [&] { return refuseIf(in.clerkSn.isEmpty() || in.clerkText.trimmed().isEmpty(), QStringLiteral("请选择经办人！")); };
  // An empty text passes here as it does in the spec's approval check.
  r.checks << [&] { return TDocCheck::refuse(LaterStocktakingText(in.warehouseSn, day)); };
  r.checks << [&] { return TDocCheck::refuse(LaterBusinessText(in.number, in.warehouseSn, day)); };
  // The question comes last so that the operator is not asked to confirm a document that one of
  // the tests above would refuse.
  r.checks << SaveConfirmation(spec, approve);
  r.write = [&](const QString& number) -> qint64 {
    // The totals are read under the number handed in, not in.number: the flow may have taken a
    // fresh one, and the old number could then cover somebody else's lines.
    const TCountTotals t = CountTotals(number);
    // The header starts as pending even when it is to be approved at once, because approval is a
    // separate step that follows the insert.
    return posting::InsertRow("tzb_kcpd", {{"gl_djh", number},
                                           {"pd_sl", t.count},
                                           {"kc_sl", t.book},
                                           {"pd_status", 0},
                                           {"pd_rq", day},
                                           {"pd_note", SanitizeText(in.note.trimmed()).left(200)},
                                           {"pd_checker", QString()},
                                           {"pd_chkrq", QString()},
                                           {"ck_sn", in.warehouseSn},
                                           {"u_sn", in.clerkSn},
                                           {"a_name", Op()}});
  };
  // The reference to spec stays valid because the spec is a static object.
  r.logPending = [&spec](const QString& n, int lines) {
    WriteLog(spec.texts.logSavedPending + n + spec.texts.logLinesMid + QString::number(lines) + spec.texts.logLinesEnd);
  };
  return RunSaveFlow(spec, r);
}

QString StocktakingGuard(const QString& number, const QString& date, const QString& warehouse) {
  // Both the spec's approval check and the run over all documents go through here, so a change to
  // the rule reaches both.
  return StocktakingLaterBusiness(number, date, warehouse);
}

ApproveOutcome ApproveStocktakingNumber(const QString& number) { return ApproveOne(StocktakingDocSpec(), number); }

// The guard is run here before ApproveOne so that its text can be kept for the single box at the
// end and one refusal does not halt the rest. With three documents of which the first is refused,
// the other two are still tried.
QStringList ApproveAllStocktakings(const QList<TListedStocktaking>& docs) {
  QStringList done;
  QString refused;
  for (const TListedStocktaking& d : docs) {
    const QString why = StocktakingGuard(d.number, d.date.left(10), d.warehouse);
    if (!why.isEmpty()) {
      refused += why;
      continue;
    }
    // Only a real approval is reported back; with any other outcome the number stays out of the
    // list.
    if (ApproveOne(StocktakingDocSpec(), d.number) == ApproveOutcome::Approved) done << d.number;
  }
  if (!refused.isEmpty()) ShowInfo(refused);
  return done;
}

// ---------------------------------------------------------------- cancelling after the last one

TLastStocktaking LastStocktaking() {
  TQuery q;
  // Pending counts are ignored, so saving a count without approving it does not move the point
  // that cancelling works from.
  OpenQuery(q, QStringLiteral("select gl_djh, pd_rq from tzb_kcpd where pd_status=1 order by pd_rq desc, id desc limit 1"));
  if (q.eof()) return {};
  return {q.text(QStringLiteral("gl_djh")), q.text(QStringLiteral("pd_rq")).left(10)};
}

// A document has a ledger row per posting, hence the distinct. The flag is coalesced because a
// null compared with not in yields null and would silently drop the row. The bound is the bare
// day, so a date text that carries a time on that same day sorts after it and is included.
QStringList DocumentsAfter(const QString& date) {
  QStringList out;
  if (date.isEmpty()) return out;  // no stocktaking: nothing is "after" it
  TQuery q;
  OpenQuery(q, QStringLiteral("select distinct gl_djh from tzb_goodslist where coalesce(gl_flag,'') not in ('pd','qc') and "
                              "gl_kdrq>? and coalesce(gl_djh,'')<>'' order by gl_djh"),
            {date});
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("gl_djh"));
  return out;
}

// The last count is read first, named in the question and then kept in last as the reference for
// the whole run. Answering no returns an empty result and changes nothing.
TCancelAllResult CancelEverythingAfterLastStocktaking() {
  const TLastStocktaking last = LastStocktaking();
  if (last.number.isEmpty()) {
    ShowInfo(QStringLiteral("没有已审核的盘点单！"));
    return {};
  }
  if (!AskYesNo(QStringLiteral("您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：") + last.number +
                QStringLiteral("，开单日期：") + last.date + QStringLiteral("，") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("之后的所有其他业务单据，确认吗？")))
    return {};
  // The question was answered on the count read before it. Each cancellation reads the last
  // count again inside its own transaction: a count approved meanwhile (at another workstation)
  // stops the run, since the documents before it are counted by it now; and a document is
  // cancelled only while it still stands after the count.
  UnpostBatchRule stillAfter([&last](const QString& docNo) -> QString {
    // The rule object is not mentioned again after its declaration: it works by being alive while
    // CancelApprovalOfAll runs, so it must stay declared before that call and in the same or an
    // outer scope.
    const TLastStocktaking now = LastStocktaking();
    if (now.number != last.number)
      throw WriteRefusal(QStringLiteral("最后一笔库存盘点单已变为：") + now.number + QStringLiteral("，开单日期：") +
                         now.date + QStringLiteral("，请重新取消盘点之后的全部单据！"));
    // These conditions repeat those of DocumentsAfter and have to change with them. The returned
    // text refuses just this document, whereas the throw above ends the run.
    if (QueryValue(QStringLiteral("select 1 from tzb_goodslist where gl_djh=? and coalesce(gl_flag,'') not in ('pd','qc') "
                                  "and gl_kdrq>? limit 1"),
                   {docNo, last.date})
            .isNull())
      return QStringLiteral("单据：") + docNo + QStringLiteral("，不在最后一笔库存盘点单之后，不能取消审核！");
    return {};
  });
  TCancelAllResult r;
  try {
    r = CancelApprovalOfAll(DocumentsAfter(last.date));
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
    return r;
  }
  ShowInfo(QStringLiteral("取消审核完成，共") + QString::number(r.total) + QStringLiteral("个单据，") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("取消审核 ") + QString::number(r.cancelled) +
           QStringLiteral(" 个单据。"));
  return r;
}

// ---------------------------------------------------------------- lines: picker and count dialog

bool CountGoodsTaken(const TCountContext& c, const QString& goods) {
  // The staging half looks at the operator's rows under the current work key, while the line half
  // looks at the number alone. The goods is bound twice, once for each half, in the order of the
  // placeholders.
  return !QueryValue(QStringLiteral("select 1 from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? union all select 1 from "
                                    "tzb_kcpdsp where gl_djh=? and g_sn=? limit 1"),
                     {Op(), goods, c.number, goods})
              .isNull();
}

// The flag is set to true but not cleared here, so the caller starts it at false and can share it
// over many goods.
bool QuickStageCount(const TCountContext& c, const QString& goods, bool* taken) {
  if (CountGoodsTaken(c, goods)) {
    *taken = true;
    return false;
  }
  const CountStockRow k = ReadCountStock(goods, c.warehouse);
  // The staging columns are reused: ts_dj holds the book quantity, ts_sl the count, ts_dzl the
  // cost and ts_je the kc_zsl figure. With stock 10 and cost 3 the row gets 10, 10 and 3, and
  // ts_zje is 0 because count and book are equal.
  posting::InsertRow("tzb_tempspxf2", {{"g_sn", goods},
                                       {"ts_dj", k.sl},
                                       {"ts_sl", k.sl},
                                       {"ts_dzl", k.cost},
                                       {"ts_zje", 0},
                                       {"ts_je", k.zsl},
                                       {"a_name", Op()}});
  return true;
}

// The limit is tested before anything is written, so a list that is too long stages nothing rather
// than its first part.
int StageCountRows(const TCountContext& c, const QStringList& goods) {
  if (goods.size() > kMaxStagedGoods) {
    ShowInfo(QStringLiteral("批量添加不能超过300行！"));
    return 0;
  }
  bool taken = false;
  int n = 0;
  {
    Transaction tx;
    // Each goods is tested against the rows staged just before it, so a code listed twice is added
    // once: A, B, A gives 2 and sets taken.
    for (const QString& g : goods) n += QuickStageCount(c, g, &taken) ? 1 : 0;
    tx.commit();
  }
  // Shown after the transaction block has closed, so the database is not held while the box waits
  // for an answer.
  if (taken) ShowInfo(kCountAlreadyAdded);
  return n;
}

// Both routes share one copy step, which takes the number as an argument because AddUnderNumber
// may settle on another one than c.number. Clearing the staging is part of that step, so rows are
// cleared only where they were copied.
QString TakeCountStaging(const TCountContext& c) {
  const TDocSpec& spec = StocktakingDocSpec();
  const auto copy = [](const QString& number) {
    // The select maps the reused staging columns back to their line columns: ts_dj becomes kc_sl,
    // ts_dzl becomes pd_dj and ts_je becomes kc_zsl. Keep the two column lists in the same order.
    // Ordering by t.id inserts the lines in the order of staging.
    ExecSql(QStringLiteral("insert into tzb_kcpdsp (gl_djh, g_sn, pd_sl, kc_sl, a_name, pd_dj, pd_zje, kc_zsl) select ?, "
                           "t.g_sn, t.ts_sl, t.ts_dj, t.a_name, t.ts_dzl, t.ts_zje, t.ts_je from tzb_tempspxf2 t where "
                           "t.a_name=? and coalesce(t.w_key,'')=qw_wkey() and not exists (select 1 from tzb_kcpdsp l where l.gl_djh=? and l.g_sn=t.g_sn) "
                           "order by t.id"),
            {number, Op(), number});
    ClearStaging();
  };
  if (!c.pending) return AddUnderNumber(spec, c.number, c.date, copy);
  bool held = false;
  QString refusal;
  {
    // The right and the pending state are tested inside the transaction that writes, so neither
    // can be judged on an earlier reading. When one fails, copy is skipped and the staging rows
    // remain for another try.
    Transaction tx;
    refusal = DocRightRefusalInWrite(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit);
    held = refusal.isEmpty() && PendingDocHeld(spec, c.number);
    if (held) copy(c.number);
    tx.commit();
  }
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return {};
  }
  if (!held) {
    ShowInfo(PendingGoneText());
    return {};
  }
  return c.number;
}

// The goods are joined through their lowest id, so duplicate codes in tzb_goods do not repeat a
// staging row, and the left join keeps a row whose goods record is missing.
QString CountStagingSql() {
  return QStringLiteral("select t.id, t.g_sn, t.ts_dj, t.ts_sl, t.ts_dzl, t.ts_zje, t.ts_je, g.g_name, g.dw_name, "
                        "g.gg_name, g.color_name from tzb_tempspxf2 t left join tzb_goods g on g.id=(select min(g2.id) "
                        "from tzb_goods g2 where g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id desc");
}

// The class test compares a prefix as long as the code given, which is why the code is bound
// twice: 01 takes in 0102 as well as 01 itself. The warehouse value comes first.
QString CountPickerGoodsSql(bool byClass) {
  return QStringLiteral("select g.g_sn, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.g_sptm, g.color_name, k.kc_sl from "
                        "tzb_goods g join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=? where coalesce(g.g_jy,0)=0 and "
                        "g.g_sn<>'00000000'") +
         (byClass ? QStringLiteral(" and substr(g.gc_sn, 1, length(?))=?") : QString()) +
         QStringLiteral(" order by g.g_sn");
}

// StagedAdd works from the goods passed in and ignores rowId; the other modes ignore goods and
// look it up from the row.
TCountStart CountDialogStart(CountMode mode, const TCountContext& c, const QString& goods, qint64 rowId) {
  TCountStart s;
  s.goods = goods;
  if (mode != CountMode::StagedAdd) {
    const QString table = mode == CountMode::StagedModi ? QStringLiteral("tzb_tempspxf2") : QStringLiteral("tzb_kcpdsp");
    // Staging rows are reached through OwnWorkRowById and document lines by plain id, yet both
    // conditions take rowId as their single value.
    s.goods = QueryScalar(QStringLiteral("select g_sn from ") + table + QStringLiteral(" where ") +
                              (mode == CountMode::StagedModi ? posting::OwnWorkRowById() : QStringLiteral("id=?")),
                          {rowId});
  }
  TQuery g;
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"), {s.goods});
  s.name = g.text(QStringLiteral("g_name"));
  s.model = g.text(QStringLiteral("gg_name"));
  s.unit = g.text(QStringLiteral("dw_name"));
  s.colour = g.text(QStringLiteral("color_name"));
  s.maker = g.text(QStringLiteral("g_sccs"));
  s.remark = g.text(QStringLiteral("g_bz"));
  // This is the stock now, which may differ from the book quantity stored on an existing row.
  // SaveCount therefore works out the difference for existing rows from their stored figure, not
  // from this one.
  const CountStockRow k = ReadCountStock(s.goods, c.warehouse);
  s.stock = k.sl;
  s.bookTotal = k.zsl;
  // The opening value for a new row; the switch below replaces it with the row's own count in the
  // other modes.
  s.count = k.sl;
  switch (mode) {
    case CountMode::Entry:
    case CountMode::Pending:
      s.count = posting::Num(QueryValue(QStringLiteral("select pd_sl from tzb_kcpdsp where id=?"), {rowId}));
      break;
    case CountMode::StagedModi:
      s.count = posting::Num(QueryValue(QStringLiteral("select ts_sl from tzb_tempspxf2 where ") + posting::OwnWorkRowById(), {rowId}));
      break;
    case CountMode::StagedAdd:
      break;
  }
  return s;
}

bool SaveCount(CountMode mode, const TCountContext& c, const TCountStart& start, qint64 rowId, double typed) {
  // The figure is brought to its stored form before the test, so what is judged is what gets
  // written.
  const double count = posting::KeptQty(typed);
  if (const QString r = FigureRefusal(count, QStringLiteral("数量"), FigureSign::NotNegative); !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  const double cost = ReadCountStock(start.goods, c.warehouse).cost;
  // The book quantity is an argument because its source depends on the mode. With cost 3, count 8
  // and book 10 the value is 3 * (8 - 10) = -6, so a shortage is negative.
  const auto value = [&](double book) { return CountDialogValue(mode, cost * (count - book)); };
  switch (mode) {
    case CountMode::Entry:
    case CountMode::Pending:
      // The callback returns the set clause and appends its values in the same order. Without an
      // operator, a_name is left out of both and the line keeps the name it has.
      return WriteStockDocLine(StocktakingDocSpec(), mode == CountMode::Pending, c.number, QStringLiteral("tzb_kcpdsp"), rowId,
                               [&](const QString* op, QVariantList& values) {
                                 // Read from the line as it is being written, so the difference
                                 // refers to the book quantity stored with the line, even if the
                                 // stock has moved since.
                                 const double book = posting::Num(
                                     QueryValue(QStringLiteral("select kc_sl from tzb_kcpdsp where id=?"), {rowId}));
                                 values << count << cost << value(book);
                                 if (!op) return QStringLiteral("pd_sl=?, pd_dj=?, pd_zje=?");
                                 values << *op;
                                 return QStringLiteral("pd_sl=?, pd_dj=?, pd_zje=?, a_name=?");
                               });
    case CountMode::StagedModi: {
      // Reading the book quantity and updating the row share a transaction, so the stored value
      // fits the ts_dj it was worked out from.
      Transaction tx;
      const double book =
          posting::Num(QueryValue(QStringLiteral("select ts_dj from tzb_tempspxf2 where ") + posting::OwnWorkRowById(), {rowId}));
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_sl=?, ts_dzl=?, ts_zje=? where ") + posting::OwnWorkRowById(),
              {count, cost, value(book), rowId});
      tx.commit();
      break;
    }
    case CountMode::StagedAdd:
      // The book figures are those the dialog opened with, and the value is computed from the same
      // start.stock that goes into ts_dj, so the new row agrees with itself. Only the cost is read
      // afresh.
      posting::InsertRow("tzb_tempspxf2", {{"g_sn", start.goods},
                                           {"ts_dj", start.stock},
                                           {"ts_sl", count},
                                           {"ts_dzl", cost},
                                           {"ts_zje", value(start.stock)},
                                           {"a_name", Op()},
                                           {"ts_je", start.bookTotal}});
      break;
  }
  return true;
}

// ---------------------------------------------------------------- entry and pending tab

QString CountDraftLinesSql() {
  // kCountGoods already holds the from clause and the goods join, so the where text must follow it
  // directly and extra columns must come before it.
  return QStringLiteral("select l.*, coalesce(l.pd_sl,0)-coalesce(l.kc_sl,0) as cysl, ") + kCountGoods +
         QStringLiteral(" where l.gl_djh=? and l.a_name=? order by l.id");
}

QString CountLinesSql() {
  return QStringLiteral("select l.*, coalesce(l.pd_sl,0)-coalesce(l.kc_sl,0) as cysl, ") + kCountGoods +
         QStringLiteral(" where l.gl_djh=? order by l.id desc");
}

TCountTotals CountTotals(const QString& number) {
  TQuery q;
  // A sum over no rows is null; the coalesce turns it into 0, so a number without lines gives zero
  // totals.
  OpenQuery(q, QStringLiteral("select coalesce(sum(pd_sl),0) as p, coalesce(sum(kc_sl),0) as k from tzb_kcpdsp where gl_djh=?"),
            {number});
  return {q.num(QStringLiteral("p")), q.num(QStringLiteral("k"))};
}

void DeleteDraftGoods(const QString& number, const QString& goods) {
  // Only the draft's lines: a count saved meanwhile under the number keeps its own.
  QVariantList p{goods};
  // LineGateCond adds its own values to p, so p must already hold the goods and the gate must stay
  // behind g_sn=? in the statement.
  const QString gate = LineGateCond(StocktakingDocSpec(), QStringLiteral("tzb_kcpdsp"), TLineScope::Draft(number), p);
  ExecSql(QStringLiteral("delete from tzb_kcpdsp where g_sn=? and ") + gate, p);
}

// Both figures are summed afresh from the lines rather than adjusted, so repeated calls do no
// harm. The status condition leaves an approved header as it was posted.
void UpdateStocktakingTotals(const QString& number) {
  const TCountTotals t = CountTotals(number);
  ExecSql(QStringLiteral("update tzb_kcpd set pd_sl=?, kc_sl=? where gl_djh=? and coalesce(pd_status,0)=0"),
          {t.count, t.book, number});
}

// A blank key lists every pending count the operator may see. The values are appended in the order
// in which the conditions join the where text.
TQueryStatement PendingStocktakingsStatement(const QString& key) {
  TQueryStatement st;
  QString where = QStringLiteral(" where coalesce(h.pd_status,0)=0");
  CountWarehouseRule(where, st.params);
  const QString k = SanitizeText(key.trimmed());
  if (!k.isEmpty()) {
    where += QStringLiteral(" and h.gl_djh like ? escape '\\'");
    st.params << ContainsPattern(k);
  }
  st.sql = QStringLiteral("select ") + kCountHeaderCols + QStringLiteral(" from tzb_kcpd h") + where +
           QStringLiteral(" order by h.gl_djh");
  return st;
}

// The note is written under the number that redating returns, since that may differ from the one
// passed in. One transaction covers both, so the date does not change without the note.
QString RedatePendingStocktaking(const QString& number, const QString& newDate, const QString& note) {
  Transaction tx;
  const QString result = RedatePendingDoc(StocktakingDocSpec(), number, newDate.left(10));
  ExecSql(QStringLiteral("update tzb_kcpd set pd_note=? where gl_djh=? and coalesce(pd_status,0)=0"),
          {SanitizeName(note.trimmed()).left(200), result});
  tx.commit();
  return result;
}

// The range values are bound first, then the operator, then the key, matching the order of the
// placeholders; a new condition has to keep to this. Any view other than 0 gives lines.
TQueryStatement StocktakingQueryStatement(int view, const QDate& from, const QDate& to, const QString& key) {
  TQueryStatement st;
  QString where = QStringLiteral(" where coalesce(h.pd_status,0)=1 and h.pd_rq>=? and h.pd_rq<=?");
  st.params << QueryRangeParams(from, to);
  CountWarehouseRule(where, st.params);
  const QString k = SanitizeText(key.trimmed());
  if (view == 0) {
    if (!k.isEmpty()) {
      where += QStringLiteral(" and h.gl_djh like ? escape '\\'");
      st.params << ContainsPattern(k);
    }
    st.sql = QStringLiteral("select ") + kCountHeaderCols + QStringLiteral(" from tzb_kcpd h") + where +
             QStringLiteral(" order by h.gl_djh desc");
    return st;
  }
  if (!k.isEmpty()) {
    where += QStringLiteral(" and (l.g_sn like ? escape '\\' or g.g_jm like ? escape '\\' or g.g_name like ? escape '\\')");
    // The key stands in three conditions, code, short code and name, so it is bound three times.
    for (int i = 0; i < 3; ++i) st.params << ContainsPattern(k);
  }
  // The header is joined after kCountGoods, which ends in the goods join's condition, so h is
  // available to the where text and to the columns listed before it.
  st.sql = QStringLiteral("select l.*, coalesce(l.pd_sl,0)-coalesce(l.kc_sl,0) as cysl, h.pd_rq, h.pd_checker, h.pd_chkrq, "
                          "(select w.ck_name from tzb_ckxx w where w.ck_sn=h.ck_sn order by w.id limit 1) as ck_name, ") +
           kCountGoods + QStringLiteral(" join tzb_kcpd h on h.gl_djh=l.gl_djh") + where +
           QStringLiteral(" order by l.gl_djh desc, l.id");
  return st;
}

// ---------------------------------------------------------------- import

TLineImportTarget CountImportTarget(const TCountContext& c) {
  TLineImportTarget t;
  t.number = c.number;
  t.warehouse = c.warehouse;
  t.date = c.date;
  return t;
}

QString ImportCountLines(const TCountContext& c) {
  // The number from the context only starts the process: AddUnderNumber passes the one to use, and
  // it replaces t.number before the import writes any line.
  return AddUnderNumber(StocktakingDocSpec(), c.number, c.date, [&c](const QString& number) {
    TLineImportTarget t = CountImportTarget(c);
    t.number = number;
    ImportStagedLines(LineImportKind::Stocktaking, t);
  });
}
