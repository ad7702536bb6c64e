#include "production/jgrklogic.h"
#include "base/formats.h"
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "document/docnumber.h"
#include "document/docspec.h"
#include "document/stockmove.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

namespace jgrk_detail {
const QString kTolJr = QStringLiteral("0.000000001");

QString op() { return Session().CurOperatorName; }

// The receipt's numbers as the document kit keeps them: a draft is only the operator's lines of
// a number no header carries, so a second window of the operator never saves, moves, empties or
// adds to a receipt the first one saved.
const TDocSpec& jrDraftSpec() {
  static const TDocSpec spec = [] {
    TDocSpec s;
    FillSpecFromKind(s, QStringLiteral("JR"));
    return s;
  }();
  return spec;
}

QString bindingJr(const QString& col, QVariantList& params) {
  const TSessionState& ss = Session();
  if (ss.BindOperatorToWarehouse != QLatin1String("1") || IsAdministratorRole()) return {};
  params << ss.CurOperatorSn;
  return QStringLiteral(" and ") + col + QStringLiteral(" in (select ck_sn from tzb_ckxx where ") +
         WarehouseOperatorCond() + QStringLiteral(")");
}

// Product and material lines number their id2 each in their own table: a receipt line names
// one by the pair (id2, kind).
bool lineTaken(const QString& number, qint64 id2, int flag) {
  return !QueryValue(QStringLiteral("select 1 from tzb_jgrksp where gl_djh=? and id2=? and "
                                    "(case when sc_flag=2 then 2 else 1 end)=? limit 1"),
                     {number, id2, flag == 2 ? 2 : 1})
              .isNull();
}

// A picked quantity: a real figure, not 0 at the quantity decimals (kJrZeroQty).
QString jrQtyRefusal(double qty) {
  return FigureRefusal(qty, QStringLiteral("数量"), FigureSign::NonZero, Session().QtyDecimals);
}

qint64 insertLine(const QString& number, const TJrOrderLine& l, double qty) {
  ExecSql(QStringLiteral("insert into tzb_jgrksp (gl_djh, sc_sl, g_sn, a_name, gl_djh2, id2, sc_flag) "
                         "values (?,?,?,?,?,?,?)"),
          {number, qty, l.goods, op(), l.order, l.id2, l.flag});
  return LastInsertId().toLongLong();
}

// Lines of approved orders: columns id2, flag, order, goods, qty, received, scrapped, warehouse.
const QString kProductLineSql = QStringLiteral(
    "select l.id2, 1 as flag, l.gl_djh, l.g_sn, l.jg_sl, coalesce(l.jg_rksl,0), coalesce(l.jg_bfsl,0), h.ck_sn "
    "from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh and h.jg_status=1");
const QString kMaterialLineSql = QStringLiteral(
    "select p.id2, 2 as flag, p.gl_djh, p.pl_gsn, p.pl_zsl, coalesce(p.jg_rksl,0), 0, "
    "(select x.ck_sn from tzb_plxx x where x.g_sn=p.g_sn and x.pl_gsn=p.pl_gsn order by x.id limit 1) "
    "from tzb_scjgdpl p join tzb_scjgd h on h.gl_djh=p.gl_djh and h.jg_status=1");

// What a receipt takes in: a product line of an approved order with an open quantity net of
// scrap, whatever its kind (made from a bill, or a goods processed without one): the order's
// approval brought every product line into the book stock and took every material line out,
// so material lines have nothing to receive. Alias l; binds the pseudo goods.
QString openProductLineCond() {
  return QStringLiteral("l.g_sn<>? and l.jg_sl>coalesce(l.jg_rksl,0)+coalesce(l.jg_bfsl,0)+") + kTolJr;
}

TJrOrderLine readOrderLine(const QVariantList& r) {
  TJrOrderLine l;
  l.id2 = r[0].toLongLong();
  l.flag = r[1].toInt();
  l.order = r[2].toString();
  l.goods = r[3].toString();
  l.qty = posting::Num(r[4]);
  l.received = posting::Num(r[5]);
  l.scrapped = posting::Num(r[6]);
  l.warehouse = r[7].toString();
  l.found = true;
  return l;
}

QString keyCondJr(const QString& key, const QStringList& cols, QVariantList& params) {
  const QString k = SanitizeText(key.trimmed());
  if (k.isEmpty()) return {};
  for (int i = 0; i < cols.size(); ++i) params << LikeContains(k);
  return QStringLiteral(" and ") + LikeAnyCond(cols);
}

QString rangeCondJr(const TJrFilter& f, const QString& col, QVariantList& params) {
  params << f.from << DayEndText(f.to);
  return QStringLiteral(" and ") + col + QStringLiteral(">=? and ") + col + QStringLiteral("<=?");
}


const QString kGoodsColsJr = QStringLiteral("g.g_name, g.dw_name, g.gg_name, g.color_name");
}  // namespace jgrk_detail

using namespace jgrk_detail;

TJrOrderLine JrOrderLine(qint64 id2, int flag) {
  TQuery q;
  OpenQuery(q, (flag == 2 ? kMaterialLineSql : kProductLineSql) +
                   (flag == 2 ? QStringLiteral(" where p.id2=? limit 1") : QStringLiteral(" where l.id2=? limit 1")),
            {id2});
  if (q.rows().empty()) return {};
  return readOrderLine(q.rows().front());
}

bool JrRenumberIfTaken(QString& number, const QString& date) {
  if (LineNumberFree(jrDraftSpec(), number)) return false;
  number = ClaimFreshNumber(jrDraftSpec(), number, date);
  return true;
}

// An order line a receipt may take a line of: product lines only (stored lines of material
// lines are shown and taken back, never added).
namespace jgrk_detail {
TJrOrderLine receivableJrLine(qint64 id2, int flag) { return flag == 2 ? TJrOrderLine{} : JrOrderLine(id2, 1); }
}  // namespace jgrk_detail

TJrAddResult ScanJrBarcode(const QString& number, const QString& code, const QString& warehouse,
                           const QString& date) {
  TJrAddResult out;
  out.number = number;
  const QString key = code.trimmed();
  TQuery q;
  OpenQuery(q,
            kProductLineSql + QStringLiteral(" join tzb_goods g on g.g_sn=l.g_sn where g.g_sptm=? and coalesce(g.g_jy,0)=0 "
                                             "and ") +
                openProductLineCond() + QStringLiteral(" and h.ck_sn=? order by l.gl_djh, l.g_sn, l.id limit 1"),
            {key, kPseudoGoodsSn, warehouse});
  if (q.rows().empty()) {
    out.refusal = kJrNoBarcode;
    return out;
  }
  const TJrOrderLine line = readOrderLine(q.rows().front());
  if (lineTaken(number, line.id2, line.flag)) {
    out.refusal = kJrTwice;
    return out;
  }
  Transaction tx;
  out.refusal = StockMoveEnterRefusal(ProcessingReceiptSide());
  if (!out.refusal.isEmpty()) return out;
  JrRenumberIfTaken(out.number, date);
  out.lineId = insertLine(out.number, line, 1);
  tx.commit();
  return out;
}

TJrAddResult AddJrLine(const QString& number, qint64 id2, int flag, double typedQty, const QString& date, bool draft) {
  const double qty = posting::KeptQty(typedQty);
  TJrAddResult out;
  out.number = number;
  out.refusal = jrQtyRefusal(qty);
  if (!out.refusal.isEmpty()) return out;
  const TJrOrderLine line = receivableJrLine(id2, flag);
  if (!line.found) {
    out.refusal = kJrNoBarcode;
    return out;
  }
  Transaction tx;
  out.refusal = StockMoveEnterRefusal(ProcessingReceiptSide());
  if (!out.refusal.isEmpty()) return out;
  // A pending receipt takes lines only while it is pending: one approved or deleted meanwhile
  // keeps the lines it was posted with.
  if (!draft && !NumberInGate(jrDraftSpec(), TLineScope::Pending(number), number)) {
    out.refusal = LineGateRefusedText();
    return out;
  }
  if (draft) JrRenumberIfTaken(out.number, date);
  if (lineTaken(out.number, id2, flag)) {
    out.refusal = kJrTwice;
    return out;
  }
  out.lineId = insertLine(out.number, line, qty);
  tx.commit();
  return out;
}

TJrAddResult TakeWholeJrOrder(const QString& number, const QString& order, const QString& date) {
  TJrAddResult out;
  out.number = number;
  Transaction tx;
  out.refusal = StockMoveEnterRefusal(ProcessingReceiptSide());
  if (!out.refusal.isEmpty()) return out;
  JrRenumberIfTaken(out.number, date);
  ExecSql(QStringLiteral("delete from tzb_jgrksp where gl_djh=?"), {out.number});
  TQuery q;
  // Every open product line comes in as a product line, whatever its kind.
  OpenQuery(q, kProductLineSql + QStringLiteral(" where l.gl_djh=? and ") + openProductLineCond() + QStringLiteral(" order by l.id"),
            {order, kPseudoGoodsSn});
  int n = 0;
  for (const QVariantList& r : q.rows()) {
    const TJrOrderLine l = readOrderLine(r);
    insertLine(out.number, l, posting::RoundQty(l.qty - l.received - l.scrapped));
    ++n;
  }
  tx.commit();
  out.lineId = n;
  return out;
}

QStringList JrOrderWarehouseHandler(const QString& order) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select ck_sn, u_sn from tzb_scjgd where gl_djh=? order by id limit 1"), {order});
  if (q.rows().empty()) return {QString(), QString()};
  return {q.rows().front()[0].toString(), q.rows().front()[1].toString()};
}

bool ChangeJrLineQty(const TLineScope& scope, qint64 lineId, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  // A quantity of 0 or below is left to the approval, which refuses it.
  RequireRealFigure(qty, QStringLiteral("数量"));
  Transaction tx;
  RefuseInWrite(StockMoveEnterRefusal(ProcessingReceiptSide()));
  // A pending receipt's line keeps its operator: under the editor's name it would read as a draft.
  const QString set = scope.pending() ? QStringLiteral("sc_sl=?") : QStringLiteral("sc_sl=?, a_name=?");
  const QVariantList values = scope.pending() ? QVariantList{qty} : QVariantList{qty, op()};
  if (GatedLineUpdate(jrDraftSpec(), QStringLiteral("tzb_jgrksp"), scope, lineId, set, values) == 0) return false;
  if (scope.pending()) UpdateJrTotals(scope.pendingNumber);
  tx.commit();
  return true;
}

void DeleteJrDraftLine(qint64 lineId) {
  // The draft's other lines of the goods go with it; a line saved meanwhile is that receipt's.
  const TLineScope draft = TLineScope::Draft();
  Transaction tx;
  RefuseInWrite(StockMoveEnterRefusal(ProcessingReceiptSide()));
  GatedGoodsRowsDelete(jrDraftSpec(), QStringLiteral("tzb_jgrksp"), draft, lineId);
  GatedLineDelete(jrDraftSpec(), QStringLiteral("tzb_jgrksp"), draft, lineId);
  tx.commit();
}

bool DeleteJrPendingLine(const QString& number, qint64 lineId) {
  Transaction tx;
  if (!DeleteStockMoveLine(ProcessingReceiptSide(), number, lineId)) return false;
  UpdateJrTotals(number);
  tx.commit();
  return true;
}

void DeletePendingJr(const QString& number) { DeletePendingStockMove(ProcessingReceiptSide(), number); }

QString RedateJrDraft(const QString& number, const QString& date) { return RenumberForDate(jrDraftSpec(), number, date); }

QString JrEntryNumber(const QString& date, const QString& own) { return EntryDocNo(jrDraftSpec(), date, own); }

void DiscardJrDraft(const QString& number) { DeleteDraftRows(jrDraftSpec(), number); }

double JrTotal(const QString& number) { return StockMoveTotal(ProcessingReceiptSide(), number); }

void UpdateJrTotals(const QString& number) {
  const double amount = posting::Num(QueryValue(
      QStringLiteral("select coalesce(sum(sc_zje),0) from tzb_jgrksp where gl_djh=? and g_sn<>?"), {number, kPseudoGoodsSn}));
  // Only a pending receipt's header follows its lines: an approved one's figures are posted.
  ExecSql(QStringLiteral("update tzb_jgrkd set sc_yfje=?, sc_sfje=?, sc_zsl=? where gl_djh=? and coalesce(sc_status,0)=0"),
          {amount, amount, JrTotal(number), number});
}

QString SaveJr(const TJrHeader& h, bool approveOnSave) {
  const TDocSpec& spec = jrDraftSpec();
  if (DraftLineCount(spec, h.number) == 0) return kJrEmpty;
  if (h.handler.isEmpty()) return kJrNoHandler;
  if (h.warehouse.isEmpty()) return kJrNoWarehouse;
  QString number = h.number;
  {
    Transaction tx;
    if (const QString r = StockMoveEnterRefusal(ProcessingReceiptSide()); !r.isEmpty()) return r;
    // Another window of the operator may have saved these lines since: they are that
    // receipt's, and this save has nothing to write. Another operator's lines under the
    // number: the draft moves to a fresh one.
    if (!LineNumberFree(spec, number)) number = ClaimFreshNumber(spec, number, h.date);
    const int kinds = DraftLineCount(spec, number);
    if (kinds == 0) return kJrEmpty;
    ExecSql(QStringLiteral("insert into tzb_jgrkd (gl_djh, ghs_sn, de_sn, ck_sn, u_sn, a_name, sc_flag, sc_rq, sc_note, "
                           "sc_zsl, sc_status, sc_checker, sc_chkrq) values (?,'','',?,?,?,1,?,?,?,0,'','')"),
            {number, h.warehouse, h.handler, op(), h.date.left(10), SanitizeText(h.note.trimmed()).left(100),
             JrTotal(number)});
    if (!approveOnSave)
      WriteLog(QStringLiteral("增加未审核生产入库单") + number + QStringLiteral("，共") + QString::number(kinds) +
               QStringLiteral("种商品"));
    tx.commit();
  }
  if (!approveOnSave) return {};
  const QString ok = CanCheckDoc(number, h.date.left(10));
  if (ok != QLatin1String("ok")) return ok;
  return ApproveJr(number);
}

QString JrOverCheck(const QString& number) { return StockMoveOverCheck(ProcessingReceiptSide(), number); }

QString ApproveJr(const QString& number) { return ApproveStockMove(ProcessingReceiptSide(), number, op()); }

QString UnapproveJr(const QString& number) {
  // A pending receipt has nothing to take back: skipped without a refusal.
  if (QueryValue(QStringLiteral("select 1 from tzb_jgrkd where gl_djh=? and sc_status=1 limit 1"), {number}).isNull())
    return {};
  return UnapproveStockMove(ProcessingReceiptSide(), number);
}

QString ChangeJrDate(const QString& number, const QString& proposed, const QString& date, const QString& note) {
  Transaction tx;
  RefuseInWrite(StockMoveEnterRefusal(ProcessingReceiptSide()));
  // Still pending, asked inside the write: a receipt another workstation approved meanwhile
  // keeps its number and its lines.
  if (QueryValue(QStringLiteral("select 1 from tzb_jgrkd where gl_djh=? and sc_status=0 limit 1"), {number}).isNull() ||
      !QueryValue(QStringLiteral("select 1 from tzb_jgrkd where gl_djh=? and sc_status=1 limit 1"), {number}).isNull())
    return number;
  // The dialog proposes the opening number for the opening day and the next free number of a
  // new day; lines another operator drafted meanwhile under it push the receipt on to the next.
  QString newNumber = proposed.isEmpty() ? number : proposed;
  if (newNumber != number && IsDocNoTaken(QStringLiteral("tzb_jgrksp"), QStringLiteral("gl_djh"), newNumber))
    newNumber = NextDocNo(QStringLiteral("tzb_jgrksp"), QStringLiteral("gl_djh"), QStringLiteral("JR"), date);
  ExecSql(QStringLiteral("update tzb_jgrkd set gl_djh=?, sc_rq=?, sc_note=? where gl_djh=? and sc_status=0"),
          {newNumber, date.left(10), SanitizeName(note.trimmed()).left(200), number});
  // The lines follow only their pending header.
  ExecSql(QStringLiteral("update tzb_jgrksp set gl_djh=? where gl_djh=? and exists (select 1 from tzb_jgrkd h "
                         "where h.gl_djh=? and h.sc_status=0)"),
          {newNumber, number, newNumber});
  tx.commit();
  return newNumber;
}

// ---------------------------------------------------------------- the picker's staging

bool JrLineTaken(const QString& number, qint64 id2, int flag) {
  return lineTaken(number, id2, flag) ||
         !QueryValue(QStringLiteral("select 1 from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and id3=? and "
                                    "(case when ts_dzl=2 then 2 else 1 end)=? limit 1"),
                     {op(), id2, flag == 2 ? 2 : 1})
              .isNull();
}

QString StageJrLine(const QString& number, qint64 id2, int flag, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  if (const QString r = jrQtyRefusal(qty); !r.isEmpty()) return r;
  const TJrOrderLine line = receivableJrLine(id2, flag);
  if (!line.found) return kJrNoBarcode;
  if (JrLineTaken(number, id2, flag)) return kJrTwice;
  // The order line's id stays in the integer column: it need not fit a short text column.
  ExecSql(QStringLiteral("insert into tzb_tempspxf (w_key, g_sn, ts_sl, a_name, id3, t_zp, ts_dzl) values (qw_wkey(), ?,?,?,?,?,?)"),
          {line.goods, qty, op(), id2, line.order, line.flag});
  return {};
}

void ChangeStagedJrLine(qint64 stagedId, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  RequireRealFigure(qty, QStringLiteral("数量"));
  ExecSql(QStringLiteral("update tzb_tempspxf set ts_sl=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {qty, stagedId, op()});
}

void UnstageJrLine(qint64 stagedId) {
  ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {stagedId, op()});
}

void ClearJrStaging() { ExecSql(QStringLiteral("delete from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {op()}); }

int JrStagedCount() {
  return QueryValue(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {op()}).toInt();
}

TJrSql JrStagedSql() {
  return {QStringLiteral("select t.id, t.g_sn, ") + kGoodsColsJr +
              QStringLiteral(", t.ts_sl, t.t_zp as gl_djh, t.id3 as id2, t.ts_dzl as sc_flag from tzb_tempspxf t "
                             "left join tzb_goods g on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id"),
          {op()}};
}

TJrAddResult TransferJrStaging(const QString& number, const QString& date, bool draft) {
  TJrAddResult out;
  out.number = number;
  Transaction tx;
  out.refusal = StockMoveEnterRefusal(ProcessingReceiptSide());
  if (!out.refusal.isEmpty()) return out;
  if (draft) JrRenumberIfTaken(out.number, date);
  TQuery q;
  OpenQuery(q, QStringLiteral("select id3, ts_dzl, ts_sl from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"), {op()});
  int n = 0;
  for (const QVariantList& r : q.rows()) {
    const int flag = r[1].toInt() == 2 ? 2 : 1;
    const TJrOrderLine line = receivableJrLine(r[0].toLongLong(), flag);
    // A line taken meanwhile (another operator's pick under the same number) is not doubled.
    if (!line.found || lineTaken(out.number, line.id2, flag)) continue;
    insertLine(out.number, line, posting::Num(r[2]));
    ++n;
  }
  ClearJrStaging();
  tx.commit();
  out.lineId = n;
  return out;
}

// ---------------------------------------------------------------- lists

TJrSql JrDraftLinesSql(const QString& number) {
  return {QStringLiteral("select b.id, b.g_sn, ") + kGoodsColsJr +
              QStringLiteral(", b.sc_sl, b.gl_djh2, b.id2, b.sc_flag, b.sc_dj, b.sc_zje from tzb_jgrksp b "
                             "left join tzb_goods g on g.g_sn=b.g_sn where b.gl_djh=? and b.a_name=? and not exists "
                             "(select 1 from tzb_jgrkd h where h.gl_djh=b.gl_djh) order by b.id"),
          {number, op()}};
}

namespace jgrk_detail {
TStockMoveFilter coreFilterJr(const TJrFilter& f) {
  TStockMoveFilter c;
  c.from = f.from;
  c.to = f.to;
  c.key = f.key;
  c.warehouse = f.warehouse;
  return c;
}

// The core's list under the names the receipt's grids and templates use, real goods only when
// goodsCol is given; the list of documents, which the core leaves unbound, is kept to the
// operator's warehouses.
TJrSql renamedJr(const TSql& core, const QString& cols, const QString& goodsCol, const QString& order,
                 bool distinct = false) {
  TJrSql r{QStringLiteral("select %1%2 from (").arg(distinct ? QStringLiteral("distinct ") : QString(), cols) + core.sql +
               QStringLiteral(") t where 1=1"),
           core.params};
  if (!goodsCol.isEmpty()) {
    r.sql += QStringLiteral(" and ") + goodsCol + QStringLiteral("<>?");
    r.params << kPseudoGoodsSn;
  }
  if (goodsCol.isEmpty()) r.sql += bindingJr(QStringLiteral("t.ck_sn"), r.params);
  return {r.sql + QStringLiteral(" order by ") + order, r.params};
}
}  // namespace jgrk_detail

TJrSql JrPendingSql(const QString& key) {
  const TSql core = PendingStockMovesSql(ProcessingReceiptSide(), key);
  return {QStringLiteral("select t.id, t.gl_djh, t.doc_date as sc_rq, t.ck_sn, t.ck_name, t.u_name, t.total as sc_zsl, "
                         "t.note as sc_note, t.a_name from (") +
              core.sql + QStringLiteral(") t order by t.doc_date desc, t.gl_djh desc"),
          core.params};
}

TJrSql JrLinesSql(const QString& number) {
  const TSql core = StockMoveLinesSql(ProcessingReceiptSide(), number);
  return {QStringLiteral("select t.id, t.g_sn, t.g_name, t.dw_name, t.gg_name, t.color_name, t.qty as sc_sl, "
                         "t.src_no as gl_djh2, t.id2, t.line_flag as sc_flag, t.a_name from (") +
              core.sql + QStringLiteral(") t order by t.id"),
          core.params};
}

TJrSql JrDocumentsSql(const TJrFilter& f) {
  // One row per receipt: the core's list repeats a document per manufacturing number.
  return renamedJr(StockMoveDocumentsSql(ProcessingReceiptSide(), coreFilterJr(f)),
                   QStringLiteral("t.id, t.gl_djh, t.doc_date as sc_rq, t.ck_name, t.u_name, t.total as sc_zsl, "
                                  "t.checker as sc_checker, t.check_date as sc_chkrq, t.note as sc_note, t.a_name, t.ck_sn"),
                   {}, QStringLiteral("sc_rq desc, gl_djh desc"), true);
}

TJrSql JrSummarySql(const TJrFilter& f) {
  TSql core = StockMoveSummarySql(ProcessingReceiptSide(), coreFilterJr(f));
  TJrSql r{QStringLiteral("select t.g_sn, t.g_name, t.dw_name, t.gg_name, t.color_name, t.moved as rksl, "
                          "t.src_qty as jhsl from (") +
               core.sql + QStringLiteral(") t where t.g_sn<>? order by t.g_sn"),
           core.params};
  r.params << kPseudoGoodsSn;
  return r;
}

namespace jgrk_detail {
const QString kLineColsJr = QStringLiteral(
    "t.id, t.gl_djh, t.doc_date as sc_rq, t.checker as sc_checker, t.check_date as sc_chkrq, t.ck_name, "
    "t.src_no as gl_djh2, t.g_sn, t.g_name, t.dw_name, t.gg_name, t.color_name, t.qty as sc_sl, t.src_qty as jg_sl, "
    "t.ck_sn");
}  // namespace jgrk_detail

TJrSql JrGoodsLinesSql(const TJrFilter& f, const QString& goods) {
  return renamedJr(StockMoveGoodsLinesSql(ProcessingReceiptSide(), coreFilterJr(f), goods), kLineColsJr,
                   QStringLiteral("t.g_sn"), QStringLiteral("t.id"));
}

TJrSql JrDetailsSql(const TJrFilter& f) {
  return renamedJr(StockMoveDetailsSql(ProcessingReceiptSide(), coreFilterJr(f)), kLineColsJr,
                   QStringLiteral("t.g_sn"), QStringLiteral("t.id"));
}

TJrSql JrOpenOrderLinesSql(const TJrFilter& f) {
  QVariantList p{kPseudoGoodsSn};
  QString sql = QStringLiteral(
      "select l.id, l.gl_djh, h.jg_scrq, l.g_sn, ") + kGoodsColsJr + QStringLiteral(
      ", l.jg_sl, coalesce(l.jg_rksl,0) as jg_rksl, coalesce(l.jg_bfsl,0) as jg_bfsl, "
      "l.jg_sl-coalesce(l.jg_rksl,0)-coalesce(l.jg_bfsl,0) as dsl, l.jg_cb, l.jg_zcb, l.jg_zzdh, c.ck_name, u.u_name, "
      "d.de_name, h.jg_checker, h.jg_chkrq from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh and h.jg_status=1 "
      "left join tzb_goods g on g.g_sn=l.g_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on "
      "u.u_sn=h.u_sn left join tzb_dept d on d.de_sn=h.de_sn where ") + openProductLineCond();
  sql += rangeCondJr(f, QStringLiteral("h.jg_scrq"), p);
  sql += bindingJr(QStringLiteral("h.ck_sn"), p);
  sql += keyCondJr(f.key, {QStringLiteral("l.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"),
                           QStringLiteral("g.gg_name")},
                   p);
  return {sql + QStringLiteral(" order by l.gl_djh, l.g_sn"), p};
}

TJrSql JrOrderMaterialsSql(const QString& order, const QString& product) {
  QVariantList p{order, product};
  QString sql = QStringLiteral(
      "select p.id, p.pl_gsn, g.g_name, g.dw_name, g.gg_name, p.pl_sl, p.pl_zsl, p.pl_dj, p.pl_zcb, c.ck_name, k.kc_sl "
      "from tzb_scjgdpl p join tzb_kcsp k on k.g_sn=p.pl_gsn and k.ck_sn=p.ck_sn left join tzb_goods g on "
      "g.g_sn=p.pl_gsn left join tzb_ckxx c on c.ck_sn=p.ck_sn where p.gl_djh=? and p.g_sn=?");
  sql += bindingJr(QStringLiteral("p.ck_sn"), p);
  return {sql + QStringLiteral(" order by p.pl_gsn"), p};
}

TJrSql JrPickableSql(const QString& warehouse, const QString& key, const QString& classSn) {
  QVariantList p{kPseudoGoodsSn, warehouse};
  QString sql = QStringLiteral(
      "select l.id2 as id, 1 as flag, l.gl_djh, l.g_sn, ") + kGoodsColsJr + QStringLiteral(
      ", l.jg_sl, coalesce(l.jg_rksl,0) as jg_rksl, coalesce(l.jg_bfsl,0) as jg_bfsl, "
      "l.jg_sl-coalesce(l.jg_rksl,0)-coalesce(l.jg_bfsl,0) as dsl, g.g_jm from tzb_scjgdlb l join tzb_scjgd h on "
      "h.gl_djh=l.gl_djh and h.jg_status=1 join tzb_goods g on g.g_sn=l.g_sn where ") + openProductLineCond() +
      QStringLiteral(" and coalesce(g.g_jy,0)=0 and h.ck_sn=?");
  if (!classSn.isEmpty()) {
    sql += QStringLiteral(" and g.gc_sn=?");
    p << classSn;
  }
  sql += keyCondJr(key, {QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_sn"),
                         QStringLiteral("g.gg_name")},
                   p);
  return {sql + QStringLiteral(" order by 3, 4"), p};
}

TJrSql JrPrintLinesSql(const QString& number) { return {ProcessingReceiptSide().printLines, {number}}; }
