/*
 * Moves current stock against the lines of approved source documents: sales going out, purchases
 * and processed goods coming in. The same functions serve the three cases, and a TStockMoveSide
 * supplies tables, columns, rights and message words, which are spliced into the SQL. Lines are
 * added to a draft, a header with status 0 is saved over them, and ApproveStockMove books them
 * into stock and into the source lines' moved quantity. UnapproveStockMove takes that back, and
 * CancelStockMoveRest closes what was not moved by booking a return. Writers hold a Transaction
 * and read rights and open rests again inside it.
 */
#include "document/stockmove.h"
#include "base/formats.h"

#include "ledger/approvalmeanwhile.h"
#include "document/linegate.h"
#include "ledger/approval.h"

#include <algorithm>
#include <QSet>

#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/dockinds.h"
#include "ledger/linecount.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/restreturn.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/stockshort.h"
#include "base/sqlname.h"
#include "document/docnumber.h"
#include "document/docspec.h"
#include "platform/apperror.h"

using posting::InsertRow;
using posting::RoundTotals;
using posting::TodayText;

namespace {
const QString kTol = QStringLiteral("0.000000001");

TStockMoveSide makeIssue() {
  TStockMoveSide s;
  s.kind = QStringLiteral("CK");
  s.header = QStringLiteral("tzb_ckd");
  s.lines = QStringLiteral("tzb_cksp");
  s.qty = QStringLiteral("ck_sl");
  s.baseQty = QStringLiteral("ck_zsl");
  s.date = QStringLiteral("ck_rq");
  // This header column has the same name as the lines' base quantity, but StockMoveTotal and
  // RecomputeStockMoveTotal fill it with the sum of the lines' qty column, in line units.
  s.total = QStringLiteral("ck_zsl");
  s.note = QStringLiteral("ck_note");
  s.status = QStringLiteral("ck_status");
  s.checker = QStringLiteral("ck_checker");
  s.checkDate = QStringLiteral("ck_chkrq");
  s.partner = QStringLiteral("kh_sn");
  s.sourceRef = QStringLiteral("gl_djh2");
  // Approval multiplies a line's base quantity by this, so 12 pieces change the stock by -12. A
  // negative direction also switches on the stock checks in CheckStockMoveQty,
  // ScanStockMoveBarcode and WholeSourceShortGoods.
  s.direction = -1;
  s.srcHeader = QStringLiteral("tzb_lsxsd");
  s.srcNo = QStringLiteral("gl_djh");
  s.srcLines = QStringLiteral("tzb_lsxssp");
  s.srcQty = QStringLiteral("ls_sl");
  s.srcDone = QStringLiteral("ls_cksl");
  s.srcCancelled = QStringLiteral("ls_qxsl");
  s.srcDay = QStringLiteral("t_jhrq");
  // Of the three sides only this one names a delivered mark. Approval sets it on a source line
  // once the moved quantity reaches the ordered one, and cancelling the approval sets it back to
  // 0.
  s.srcDeliveredMark = QStringLiteral("ls_dhbz");
  s.srcClosed = QStringLiteral("ls_crk");
  s.srcStatus = QStringLiteral("ls_status");
  s.srcDate = QStringLiteral("ls_xsrq");
  s.srcAccount = QStringLiteral("ls_kmmc");
  s.srcNoteCol = QStringLiteral("ls_note");
  s.srcPrice = QStringLiteral("ls_taxdj");
  s.srcBaseQty = QStringLiteral("ls_zsl");
  // Selects the return tables: XT means tzb_xsthd with tzb_xsthsp, another non-empty kind means
  // tzb_thd with tzb_thsp. A side with an empty kind cannot cancel its rest.
  s.returnKind = QStringLiteral("XT");
  s.rightModule = QStringLiteral("xsgl");
  s.rightEnter = 6;
  s.rightApprove = 9;
  s.rightUnapprove = 13;
  s.rightApproverGuard = 11;
  s.rightReturnApprove = 8;
  s.caption = QStringLiteral("商品出库");
  s.srcKindName = QStringLiteral("商品销售单");
  s.moveWord = QStringLiteral("出库");
  s.srcWord = QStringLiteral("销售");
  s.overMessage = QStringLiteral("已经完成出库或出库数量大于销售数量或已经取消出库，");
  s.docWord = QStringLiteral("出库单");
  s.returnWord = QStringLiteral("顾客退货单");
  s.approveLog = QStringLiteral("审核出库单");
  s.unapproveLog = QStringLiteral("取消审核商品出库单：");
  return s;
}

TStockMoveSide makeStockIn() {
  TStockMoveSide s;
  s.kind = QStringLiteral("RK");
  s.header = QStringLiteral("tzb_rkd");
  s.lines = QStringLiteral("tzb_rksp");
  s.qty = QStringLiteral("rk_sl");
  s.baseQty = QStringLiteral("rk_zsl");
  s.date = QStringLiteral("rk_rq");
  s.total = QStringLiteral("rk_zsl");
  s.note = QStringLiteral("rk_note");
  s.status = QStringLiteral("rk_status");
  s.checker = QStringLiteral("rk_checker");
  s.checkDate = QStringLiteral("rk_chkrq");
  s.partner = QStringLiteral("ghs_sn");
  // The reference on the movement line and the number on the source carry the same column name
  // here, so joined queries must qualify it with their aliases, b for the movement line and a for
  // the source line.
  s.sourceRef = QStringLiteral("j_sn");
  s.direction = 1;
  s.srcHeader = QStringLiteral("tzb_jhd");
  s.srcNo = QStringLiteral("j_sn");
  s.srcLines = QStringLiteral("tzb_jhsp");
  s.srcQty = QStringLiteral("jh_sl");
  s.srcDone = QStringLiteral("jh_rksl");
  s.srcCancelled = QStringLiteral("jh_qxsl");
  s.srcDay = QStringLiteral("t_scrq");
  s.srcClosed = QStringLiteral("j_crk");
  s.srcStatus = QStringLiteral("j_status");
  s.srcDate = QStringLiteral("j_jhrq");
  s.srcAccount = QStringLiteral("j_kmmc");
  s.srcNoteCol = QStringLiteral("j_note");
  s.srcPrice = QStringLiteral("jh_taxdj");
  s.srcBaseQty = QStringLiteral("jh_zsl");
  s.returnKind = QStringLiteral("CT");
  s.rightModule = QStringLiteral("cggl");
  s.rightEnter = 8;
  s.rightApprove = 9;
  s.rightUnapprove = 12;
  s.rightApproverGuard = 10;
  s.rightReturnApprove = 7;
  s.caption = QStringLiteral("商品入库");
  s.srcKindName = QStringLiteral("采购进货单");
  s.moveWord = QStringLiteral("入库");
  s.srcWord = QStringLiteral("采购");
  s.overMessage = QStringLiteral("已经完成入库或入库数量大于采购数量或已经取消入库，");
  s.docWord = QStringLiteral("入库单");
  s.returnWord = QStringLiteral("退货单");
  s.approveLog = QStringLiteral("审核入库单");
  s.unapproveLog = QStringLiteral("取消审核商品入库单：");
  return s;
}

// Processed goods arrive against the product lines of approved processing orders, whatever
// their kind; scrapped quantity is never received. A material line is consumed by the order's
// approval and has nothing to receive: lines stored against one are only taken back by their
// cancel. No partner, no rest closed by a return: what is not received stays open on the order.
TStockMoveSide makeProcessingReceipt() {
  TStockMoveSide s;
  s.kind = QStringLiteral("JR");
  s.header = QStringLiteral("tzb_jgrkd");
  s.lines = QStringLiteral("tzb_jgrksp");
  s.qty = QStringLiteral("sc_sl");
  // Both quantity fields name the one column sc_sl. A processing line therefore counts in base
  // units already, which fits the factor of 1 that factorExpr gives for this side.
  s.baseQty = QStringLiteral("sc_sl");
  s.date = QStringLiteral("sc_rq");
  s.total = QStringLiteral("sc_zsl");
  s.note = QStringLiteral("sc_note");
  s.status = QStringLiteral("sc_status");
  s.checker = QStringLiteral("sc_checker");
  s.checkDate = QStringLiteral("sc_chkrq");
  s.sourceRef = QStringLiteral("gl_djh2");
  s.direction = 1;
  s.srcHeader = QStringLiteral("tzb_scjgd");
  s.srcNo = QStringLiteral("gl_djh");
  s.srcLines = QStringLiteral("tzb_scjgdlb");
  s.srcQty = QStringLiteral("jg_sl");
  s.srcDone = QStringLiteral("jg_rksl");
  s.srcStatus = QStringLiteral("jg_status");
  s.srcDate = QStringLiteral("jg_scrq");
  s.srcNoteCol = QStringLiteral("jg_note");
  s.srcScrapped = QStringLiteral("jg_bfsl");
  // The flag tells which source table a receipt line points to: 2 means the alternative table set
  // below, while anything else, null included, means the main one. Setting it makes sourceTables
  // return two entries.
  s.lineFlag = QStringLiteral("sc_flag");
  s.srcAltLines = QStringLiteral("tzb_scjgdpl");
  s.srcAltQty = QStringLiteral("pl_zsl");
  s.srcAltGoods = QStringLiteral("pl_gsn");
  s.srcAltTakeBackOnly = true;
  // Goods that come out of processing may have no stock row in the warehouse yet. With this set,
  // moveStock inserts one instead of updating a row that is not there.
  s.createsStockRow = true;
  s.lineUnit = QStringLiteral("g.dw_name");
  s.srcUnit = QStringLiteral("g.dw_name");
  s.lineDay = QStringLiteral("b.t_scrq");
  // Lets the search key of the approved lists match the source number too. approvedWhere then adds
  // one more condition and one more bound value.
  s.keyMatchesSource = true;
  s.templateName = QStringLiteral("cprkd");
  s.listTemplatePrefix = QStringLiteral("cprk");
  // The flag test stands in the join, not in the where clause, so a line flagged 2 is still
  // printed, only with an empty jg_zzdh.
  s.printLines = QStringLiteral(
      "select b.id, b.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sptm, b.sc_sl, b.gl_djh2, a.jg_zzdh "
      "from tzb_jgrksp b left join tzb_goods g on g.g_sn=b.g_sn left join tzb_scjgdlb a on a.g_sn=b.g_sn and "
      "a.id2=b.id2 and coalesce(b.sc_flag,1)<>2 where b.gl_djh=? order by b.id");
  s.printDataset = QStringLiteral("cprkd");
  s.rightModule = QStringLiteral("scjg");
  s.rightEnter = 23;
  s.rightApprove = 24;
  s.rightUnapprove = 34;
  s.caption = QStringLiteral("加工产品入库");
  s.srcKindName = QStringLiteral("产品加工单");
  s.moveWord = QStringLiteral("入库");
  s.srcWord = QStringLiteral("加工");
  s.overMessage = QStringLiteral("已经完成入库或入库数量大于加工数量，");
  s.docWord = QStringLiteral("入库单");
  s.approveLog = QStringLiteral("增加生产加入库商品");
  s.unapproveLog = QStringLiteral("取消审核生产入库单：");
  return s;
}

// One table of source lines with the columns the movement reads, and the condition on a
// movement line (alias b) that picks it.
// A table whose lines are taken back only (takeBackOnly) offers nothing to move: the approval
// refuses a line against it as over its open rest, the cancel takes back what a line moved.
struct SourceTable {
  QString table, qty, goods, scrapped, cancelled, lineCond;
  bool takeBackOnly = false;
};

QList<SourceTable> sourceTables(const TStockMoveSide& s) {
  // A position in this list is what Line::table stores, so documentLines and the code that indexes
  // the list depend on the same order. With a flag the two conditions exclude each other and null
  // counts as the main table, so a movement line belongs to one entry only.
  if (s.lineFlag.isEmpty()) return {{s.srcLines, s.srcQty, QStringLiteral("g_sn"), s.srcScrapped, s.srcCancelled, {}}};
  return {{s.srcLines, s.srcQty, QStringLiteral("g_sn"), s.srcScrapped, s.srcCancelled,
           QStringLiteral("coalesce(b.%1,1)<>2").arg(s.lineFlag)},
          {s.srcAltLines, s.srcAltQty, s.srcAltGoods, QString(), QString(), QStringLiteral("b.%1=2").arg(s.lineFlag),
           s.srcAltTakeBackOnly}};
}

// " and <cond>" or nothing.
QString andCond(const QString& cond) { return cond.isEmpty() ? QString() : QStringLiteral(" and ") + cond; }

// "+coalesce(a.col,0)" for each column the source has.
QString lessExpr(const QString& a, const QStringList& cols) {
  QString out;
  for (const QString& c : cols)
    if (!c.isEmpty()) out += QStringLiteral("+coalesce(%1.%2,0)").arg(a, c);
  return out;
}

// The open rest: neither moved, nor cancelled, nor scrapped.
QString restExpr(const TStockMoveSide& s, const QString& a) {
  // With 10 ordered, 4 moved and 1 cancelled this gives 10-(4+1)=5. The inner parentheses matter
  // because lessExpr adds its columns with plus signs. Columns the side does not name drop out,
  // and null counts as 0.
  return QStringLiteral("(coalesce(%1.%2,0)-(coalesce(%1.%3,0)%4))")
      .arg(a, s.srcQty, s.srcDone, lessExpr(a, {s.srcCancelled, s.srcScrapped}));
}

// Base units per line unit of a source line (a source without a second unit counts in its own).
QString factorExpr(const TStockMoveSide& s, const QString& a) {
  // Sales lines store the factor itself, and 0 or null is read as 1 so that a rest is not
  // multiplied away.
  if (s.kind == QLatin1String("CK"))
    return QStringLiteral("(case when coalesce(%1.g_zhxs,0)=0 then 1 else %1.g_zhxs end)").arg(a);
  if (s.srcQty != QLatin1String("jh_sl")) return QStringLiteral("1");
  // Purchase lines store only the two quantities, so the factor is derived: 24 pieces for 2 boxes
  // give 12. The 1.0 keeps the fraction where the database would divide integers to a whole
  // number, and a zero on either side falls back to 1.
  return QStringLiteral("(case when coalesce(%1.jh_sl,0)=0 or coalesce(%1.jh_zsl,0)=0 then 1 else 1.0*%1.jh_zsl/%1.jh_sl end)")
      .arg(a);
}

// The source line still has something to move: its open rest in base units is more than
// nothing at the stock's decimals.
QString openCond(const TStockMoveSide& s, const QString& a) {
  return linecount::RestOpenSql(restExpr(s, a), factorExpr(s, a));
}

QString warehouseBinding(const QString& col) {
  const TSessionState& ss = Session();
  // Gives an empty text when operators are not bound to warehouses or the operator has the
  // administrator role. The callers here bind CurOperatorSn only when the text is not empty, so
  // the number of placeholders and values stays in step.
  if (ss.BindOperatorToWarehouse != QLatin1String("1") || IsAdministratorRole()) return {};
  return QStringLiteral(" and ") + col +
         QStringLiteral(" in (select ck_sn from tzb_ckxx where ") + WarehouseOperatorCond() + QStringLiteral(")");
}

// Filled by position in documentLines, so the field order must follow the values listed there. The
// link is the id2 shared with the source line and source is the source document's number. Together
// they address the source row to update.
struct Line {
  qint64 id;
  QString goods;
  double qty, base;
  QVariant link;
  QString source;
  int table = 0;  // index into sourceTables()
};

// Reads a document's lines together with the source table each one belongs to. The join demands
// the same id2, goods and source number, so a line without such a source row is left out.
// foreignSourceLineRefusal builds on that to find lines that do not fit.
QList<Line> documentLines(const TStockMoveSide& s, const QString& number) {
  QStringList parts;
  QVariantList params;
  int table = 0;
  for (const SourceTable& t : sourceTables(s)) {
    parts << QStringLiteral("select b.id, b.g_sn, b.%1 as q, b.%2 as z, b.id2, b.%3 as src, %4 as tbl from %5 b join %6 a on "
                            "a.id2=b.id2 and a.%7=b.g_sn and a.%8=b.%3 where b.gl_djh=? and b.g_sn<>?")
                 .arg(s.qty, s.baseQty, s.sourceRef, QString::number(table++), s.lines, t.table, t.goods, s.srcNo) +
                 andCond(t.lineCond);
    // Each part of the union has two placeholders of its own, so number and pseudo goods are bound
    // once per source table.
    params << number << kPseudoGoodsSn;
  }
  TQuery q;
  // Sorting the whole union by id brings the lines of both tables back into the order in which
  // they were added.
  OpenQuery(q, QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") order by id"),
            params);
  QList<Line> out;
  for (; !q.eof(); q.next())
    out.append({q.field(QStringLiteral("id")).toLongLong(), q.text(QStringLiteral("g_sn")), q.num(QStringLiteral("q")),
                q.num(QStringLiteral("z")), q.field(QStringLiteral("id2")), q.text(QStringLiteral("src")),
                q.field(QStringLiteral("tbl")).toInt()});
  return out;
}

// Gives each source number once, sorted, so a source with several lines in the movement is closed,
// reopened or recounted a single time after all its lines are done.
QStringList sourcesOf(const QList<Line>& lines) {
  QStringList s;
  for (const Line& l : lines)
    if (!s.contains(l.source)) s << l.source;
  s.sort();
  return s;
}

// Changes the warehouse row and the goods' overall quantity g_kc by the same signed amount, which
// keeps the two in step. The direction is already applied by the caller: an issue of 5 pieces
// arrives as -5, its cancel as 5.
void moveStock(const TStockMoveSide& s, const QString& warehouse, const QString& goods, double baseQty,
               const QString& date) {
  // Only an incoming quantity may create the row. A new row starts with the moved quantity and a
  // cost from GetCostPrice, while an existing one only has kc_sl changed and keeps its cost.
  if (s.createsStockRow && baseQty > 0 &&
      QueryValue(QStringLiteral("select 1 from tzb_kcsp where ck_sn=? and g_sn=? limit 1"), {warehouse, goods}).isNull())
    ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_xssl, kc_cbj) values (?,?,?,?,0,?)"),
            {goods, warehouse, baseQty, baseQty, GetCostPrice(goods, warehouse, date)});
  else
    ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=coalesce(kc_sl,0)+? where ck_sn=? and g_sn=?"),
            {baseQty, warehouse, goods});
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {baseQty, goods});
}

// A scrap of a source line takes from the current stock only what was moved beyond the line's
// open rest (the rest lives in the book stock alone). When a cancel takes moved quantity back,
// that part of the scrap falls into the open rest again: its share comes back to the current
// stock, or the scrap would be counted twice. In line units; 0 for a side without scrap.
double scrapBackToCurrent(const TStockMoveSide& s, const SourceTable& t, const Line& l) {
  if (t.scrapped.isEmpty()) return 0;
  TQuery a;
  OpenQuery(a,
            QStringLiteral("select coalesce(%1,0) as q, coalesce(%2,0) as done, coalesce(%3,0) as scrap from %4 where id2=? "
                           "and %5=? order by id limit 1")
                .arg(t.qty, s.srcDone, t.scrapped, t.table, s.srcNo),
            {l.link, l.source});
  // Without the source row there is no scrap to share out, and the cancel moves just the line's
  // own quantity.
  if (a.eof()) return 0;
  const double q = a.num(QStringLiteral("q")), scrap = a.num(QStringLiteral("scrap"));
  // The clamp at 0 mirrors the max(...,0) with which UnapproveStockMove lowers the moved quantity.
  // The done value must still be the one from before that update.
  const double done = a.num(QStringLiteral("done")), after = std::max(0.0, done - l.qty);
  const auto fromCurrent = [q, scrap](double moved) { return std::max(0.0, scrap - std::max(0.0, q - moved)); };
  // Example: 10 ordered, 3 scrapped, 9 moved. One is left open, so 2 of the scrap came out of
  // current stock. Cancelling the 9 leaves 10 open, which covers all 3, so fromCurrent falls from
  // 2 to 0 and 2 come back.
  return fromCurrent(done) - fromCurrent(after);
}

}  // namespace

const TStockMoveSide& GoodsIssueSide() {
  // Built on first use and kept for the program's life, so a reference to the side can be stored
  // by windows and passed around freely.
  static const TStockMoveSide s = makeIssue();
  return s;
}

const TStockMoveSide& StockInSide() {
  static const TStockMoveSide s = makeStockIn();
  return s;
}

const TStockMoveSide& ProcessingReceiptSide() {
  static const TStockMoveSide s = makeProcessingReceipt();
  return s;
}

namespace {
// The side's right n, asked of the account as it stands now inside the caller's write: the
// refusal, or "" when he holds it.
QString moveRightRefusal(const TStockMoveSide& s, int n, const QString& refusal) {
  return HoldsRightInWrite(s.rightModule, n) ? QString() : refusal;
}
QString enterRefusalText(const TStockMoveSide& s) { return QStringLiteral("您没有权限进行") + s.caption + QStringLiteral("！"); }

TDocSpec makeMoveSpec(const TStockMoveSide& side) {
  TDocSpec spec;
  // The kind's general settings come first, then the assignments below replace table, number and
  // status names with the side's own. In the reverse order the fill could overwrite them.
  FillSpecFromKind(spec, side.kind);
  spec.headerTable = side.header;
  spec.numberCol = QStringLiteral("gl_djh");
  spec.lineTables = QStringList{side.lines};
  spec.lineNumberCol = QStringLiteral("gl_djh");
  spec.statusCol = side.status;
  spec.texts.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
  return spec;
}
}  // namespace

// Finds the spec by kind only, comparing it with the prefix the spec received. A side passed in
// with a known kind but other tables would still get the spec built from the standard side. An
// unknown kind throws.
const TDocSpec& StockMoveDocSpec(const TStockMoveSide& side) {
  static const TDocSpec issue = makeMoveSpec(GoodsIssueSide());
  static const TDocSpec stockIn = makeMoveSpec(StockInSide());
  static const TDocSpec processing = makeMoveSpec(ProcessingReceiptSide());
  if (side.kind == issue.prefix) return issue;
  if (side.kind == stockIn.prefix) return stockIn;
  if (side.kind == processing.prefix) return processing;
  throw AppError(QStringLiteral("未知的单据类型：%1").arg(side.kind));
}

QString StockMoveDraftCond(const TStockMoveSide& side, const QString& alias) {
  // The fragment binds the document number first and then whatever draftCond asks for.
  // SaveStockMoveHeader uses the same condition with the number followed by the operator's name.
  const TDocSpec& spec = StockMoveDocSpec(side);
  return alias + QStringLiteral(".id in (select id from ") + side.lines + QStringLiteral(" where gl_djh=? and ") +
         spec.draftCond(side.lines) + QStringLiteral(")");
}

// ---------------------------------------------------------------- save and approval

double StockMoveTotal(const TStockMoveSide& s, const QString& number) {
  // Adds up line quantities in their own units, not base units, and leaves the pseudo goods out. A
  // document without lines gives 0.
  return posting::Num(QueryValue(
      QStringLiteral("select coalesce(sum(%1),0) from %2 where gl_djh=? and g_sn<>?").arg(s.qty, s.lines),
      {number, kPseudoGoodsSn}));
}

// Writes the draft header over lines already stored under the number. The result is empty on
// success and a refusal text otherwise. The number finally used may differ from h.number, so
// callers that need it must read savedNumber.
QString SaveStockMoveHeader(const TStockMoveSide& s, const TStockMoveHeader& h, const QString& op, QString* savedNumber) {
  const TDocSpec& spec = StockMoveDocSpec(s);
  const QString noLines = QStringLiteral("单据中没有业务发生，不能保存！");
  const auto draftLines = [&](const QString& number) {
    return QueryNumber(QStringLiteral("select count(*) from %1 where gl_djh=? and ").arg(s.lines) + spec.draftCond(s.lines),
                       {number, op});
  };
  // This first count and the two tests after it only give a quick answer without taking the write
  // lock. The same count is repeated inside the transaction, and that one decides.
  if (draftLines(h.number) == 0) return noLines;
  if (h.clerk.isEmpty()) return QStringLiteral("请选择经办人！");
  if (h.warehouse.isEmpty()) return QStringLiteral("请选择仓库！");
  Transaction tx;  // immediate: no other window saves the same draft between the test and the header
  QString number = h.number;
  // Another window of the operator may have saved this draft since: its lines are that
  // document's, and this save finds nothing to write.
  if (draftLines(number) == 0) {
    tx.commit();
    return noLines;
  }
  // Leaves without a commit, like the refusals below. Nothing has been written up to here.
  if (const QString r = StockMoveEnterRefusal(s); !r.isEmpty()) return r;
  try {
    RefuseMissingWarehouse(h.warehouse);
    RefuseMissingClerk(h.clerk);
  } catch (const WriteRefusal& e) {
    return e.message();  // the transaction rolls back
  }
  // If the number has been taken since, a fresh one is claimed. StockMoveTotal below reads the
  // lines under the resulting number, so they must already carry it when the header is inserted.
  if (!SaveNumberFree(spec, number)) number = ClaimFreshNumber(spec, number, h.date);
  // The header starts as a draft: status 0 with empty checker and check date. The date is cut to
  // its first 10 characters, which drops a time part, and the trimmed note is limited to 200
  // characters.
  ExecSql(QStringLiteral("insert into %1 (gl_djh, ck_sn, %2, %3, %4, u_sn, %5, a_name, %6, %7, %8) "
                         "values (?,?,?,?,?,?,?,?,0,'','')")
              .arg(s.header, s.partner, s.total, s.date, s.note, s.status, s.checker, s.checkDate),
          {number, h.warehouse, h.partner, StockMoveTotal(s, number), h.date.left(10), h.clerk,
           h.note.trimmed().left(200), op});
  tx.commit();
  // Handed out only after the commit, so a caller does not see a number whose header was rolled
  // back. The pointer may be null.
  if (savedNumber) *savedNumber = number;
  return {};
}

// Looks for a line that would take its source line past the ordered quantity and returns a message
// for the first one by id, or an empty text. It measures a draft, whose own quantity is not yet
// part of the moved one.
QString StockMoveOverCheck(const TStockMoveSide& s, const QString& number) {
  QStringList parts;
  QVariantList params;
  for (const SourceTable& t : sourceTables(s)) {
    // With 10 ordered, 6 moved and 1 cancelled, a line of 3 passes because 10 is not below 10,
    // while a line of 4 is refused because 10 is below 11. A table that is only taken back offers
    // 0 in place of its quantity, so a positive line against it is refused.
    parts << QStringLiteral("select b.id, a.%1 as src, b.g_sn from %2 a join %3 b on a.id2=b.id2 and a.%4=b.g_sn and "
                            "a.%1=b.%5 where b.gl_djh=? and %6+%7<coalesce(a.%8,0)%9+coalesce(b.%10,0)")
                 .arg(s.srcNo, t.table, s.lines, t.goods, s.sourceRef,
                      t.takeBackOnly ? QStringLiteral("0") : QStringLiteral("coalesce(a.%1,0)").arg(t.qty), kTol, s.srcDone,
                      lessExpr(QStringLiteral("a"), {t.cancelled, t.scrapped}), s.qty) +
                 andCond(t.lineCond);
    params << number;
  }
  TQuery q;
  OpenQuery(q, QStringLiteral("select src, g_sn from (") + parts.join(QStringLiteral(" union all ")) +
                   QStringLiteral(") order by id limit 1"),
            params);
  if (q.eof()) return {};
  return s.srcKindName + QStringLiteral("【") + q.text(QStringLiteral("src")) + QStringLiteral("】的商品【") +
         q.text(QStringLiteral("g_sn")) + QStringLiteral("】") + QStringLiteral("\r\n\r\n") + s.overMessage +
         QStringLiteral("\r\n\r\n") + QStringLiteral("不能重复") + s.moveWord + QStringLiteral("，请检查！");
}

QString StockMoveSourceRefusal(const TStockMoveSide& s, const QString& number) {
  // Picks the first line whose source number has no header in approved state. A source that was
  // deleted and one whose approval was cancelled are treated alike, and the pseudo goods are
  // skipped.
  const QString src = QueryScalar(QStringLiteral("select b.%1 from %2 b where b.gl_djh=? and b.g_sn<>? and not exists (select 1 "
                                                 "from %3 h where h.%4=b.%1 and h.%5=1) order by b.id limit 1")
                                      .arg(s.sourceRef, s.lines, s.srcHeader, s.srcNo, s.srcStatus),
                                  {number, kPseudoGoodsSn});
  if (src.isEmpty()) return {};
  return s.srcKindName + QStringLiteral("【") + src + QStringLiteral("】未审核或已取消审核，不能") + s.moveWord +
         QStringLiteral("，请检查！");
}

namespace {
// A line the movement cannot act on, whatever way it came (a pending-line edit, another
// workstation's picker, a draft replaced under the same number): one whose goods is not what
// its source line holds, or whose source document belongs to another warehouse than the
// movement's (the source booked its goods in its own warehouse; moving them in another would
// take current stock from a place whose books never held the sale or receipt). The refusal
// naming the source, empty when every line fits.
QString foreignSourceLineRefusal(const TStockMoveSide& s, const QString& number, const QString& warehouse) {
  // The ids documentLines could join to a source line of the same goods. The query below lists the
  // document's lines without that join, so an id outside this set has no fitting source.
  QSet<qint64> fitting;
  for (const Line& l : documentLines(s, number)) fitting.insert(l.id);
  TQuery b;
  OpenQuery(b,
            QStringLiteral("select b.id, b.g_sn, b.%1 as src, (select h.ck_sn from %2 h where h.%3=b.%1 and h.%4=1 order by "
                           "h.id limit 1) as src_wh from %5 b where b.gl_djh=? and b.g_sn<>? order by b.id")
                .arg(s.sourceRef, s.srcHeader, s.srcNo, s.srcStatus, s.lines),
            {number, kPseudoGoodsSn});
  for (; !b.eof(); b.next()) {
    const QString src = b.text(QStringLiteral("src"));
    if (!fitting.contains(b.field(QStringLiteral("id")).toLongLong()))
      return s.srcKindName + QStringLiteral("【") + src + QStringLiteral("】中没有该行商品【") + b.text(QStringLiteral("g_sn")) +
             QStringLiteral("】，不能") + s.moveWord + QStringLiteral("，请检查！");
    // The source's warehouse comes from its approved header. If none is found the text is empty
    // and differs from a real warehouse code, which also ends in a refusal. Letter case is
    // ignored.
    if (b.text(QStringLiteral("src_wh")).compare(warehouse, Qt::CaseInsensitive) != 0)
      return s.srcKindName + QStringLiteral("【") + src + QStringLiteral("】的仓库不是本") + s.docWord +
             QStringLiteral("的仓库，不能") + s.moveWord + QStringLiteral("，请检查！");
  }
  return {};
}
}  // namespace

// Returns an empty text once the document is approved and a refusal otherwise. The refusals all
// come before the header update, so a refused call leaves stock and source lines as they were.
// Most of them return without a commit and let the transaction roll back.
QString ApproveStockMove(const TStockMoveSide& s, const QString& number, const QString& approver) {
  Transaction tx;
  // The approval's right as the account stands now, after the questions asked before.
  if (const QString r = moveRightRefusal(s, s.rightApprove,
                                         QStringLiteral("您没有权限进行") + s.caption + QStringLiteral("审核！"));
      !r.isEmpty()) {
    tx.commit();  // nothing written; a caller's batch transaction stays usable
    return r;
  }
  TQuery h;
  // Sorting by status in descending order puts an approved header before a draft with the same
  // number, so a document already approved is recognised even when a stray draft header exists
  // beside it.
  OpenQuery(h,
            QStringLiteral("select id, %1 as st, ck_sn, %2 as d from %3 where gl_djh=? order by %1 desc, id limit 1")
                .arg(s.status, s.date, s.header),
            {number});
  if (h.eof()) return QStringLiteral("单据") + number + QStringLiteral("不存在！");
  // Removes draft headers that share the number. On the normal path it may run only after this
  // header's status was set to 1, otherwise it would delete the very header being approved.
  const auto deleteStray = [&] {
    ExecSql(QStringLiteral("delete from %1 where gl_djh=? and %2=0").arg(s.header, s.status), {number});
  };
  if (h.num(QStringLiteral("st")) == 1) {
    // Approved meanwhile by another workstation: nothing is moved twice, and nobody is told of
    // an approval that did not happen here.
    deleteStray();
    tx.commit();
    return DocApprovedMeanwhileText(number);
  }
  // A quantity that is no real figure is refused with the line editor's message before the
  // sources are measured against it.
  for (const Line& l : documentLines(s, number))
    if (const QString r = RealFigureRefusal(l.qty, QStringLiteral("数量")); !r.isEmpty()) return r;
  // An approved document is never moved twice, so the checks of its sources come after: each
  // still approved (another workstation may have cancelled one since the line was added) and
  // each line within its source line's open rest.
  const QString source = StockMoveSourceRefusal(s, number);
  if (!source.isEmpty()) return source;
  const QString over = StockMoveOverCheck(s, number);
  if (!over.isEmpty()) return over;
  const QString partner = UnknownPartnerRefusal(s.header, h.field(QStringLiteral("id")).toLongLong(), number);
  if (!partner.isEmpty()) return partner;
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString date = h.text(QStringLiteral("d"));
  // What the header editor refuses, whatever way the header came: a date that is no date (its
  // month rows would be filed under no month) and a warehouse that does not exist.
  if (const QString r = posting::InvalidDocumentDateRefusal(number, date); !r.isEmpty()) return r;
  if (const QString r = posting::UnknownWarehouseRefusal(number, warehouse); !r.isEmpty()) return r;
  if (const QString r = foreignSourceLineRefusal(s, number, warehouse); !r.isEmpty()) return r;
  // A settlement may have run since the window offered the approval.
  if (const QString can = CanCheckDoc(number, date); can != QLatin1String("ok")) return can;
  const QString today = TodayText();
  // Read after foreignSourceLineRefusal has shown that the document's real goods lines join to a
  // source, so no line is left out of the booking without a message.
  const QList<Line> lines = documentLines(s, number);
  // What the line editor refuses, whatever way the line came (a pending-line edit, another
  // workstation): a quantity of zero or below would move the goods the wrong way.
  for (const Line& l : lines)
    if (!(l.qty > 0)) return QStringLiteral("数量必须大于0！");
  // Addresses the header by the id read above, so a second header with the same number is not
  // approved along with it.
  ExecSql(QStringLiteral("update %1 set %2=1, %3=?, %4=? where id=?").arg(s.header, s.status, s.checker, s.checkDate),
          {approver, today, h.field(QStringLiteral("id"))});
  // Indexed by Line::table. Both come from sourceTables for the same side, so the positions agree.
  const QList<SourceTable> tables = sourceTables(s);
  for (const Line& l : lines) {
    // Stock changes in base units while the source line below counts in line units. A line of 2
    // boxes of 12 takes 24 from the stock and adds 2 to the moved quantity.
    moveStock(s, warehouse, l.goods, s.direction * l.base, date);
    // Sides without a day column go through the table the line belongs to, which processing needs
    // for its two source tables. The sides that have a day column use a single source table, so
    // the other branch can name srcLines directly and stamp today's date.
    if (s.srcDay.isEmpty())
      ExecSql(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where id2=? and %3=?").arg(tables[l.table].table, s.srcDone, s.srcNo),
              {l.qty, l.link, l.source});
    else
      ExecSql(QStringLiteral("update %1 set %2=coalesce(%2,0)+?, %3=? where id2=? and %4=?")
                  .arg(s.srcLines, s.srcDone, s.srcDay, s.srcNo),
              {l.qty, today, l.link, l.source});
    // Runs after the moved quantity was raised, since it compares that new value. Cancelled
    // quantity does not count here: with 10 ordered, 4 cancelled and 6 moved the mark stays unset,
    // although the closing below sees nothing open.
    if (!s.srcDeliveredMark.isEmpty())
      ExecSql(QStringLiteral("update %1 set %2=1 where id2=? and %3=? and coalesce(%4,0)+%6>=coalesce(%5,0)")
                  .arg(s.srcLines, s.srcDeliveredMark, s.srcNo, s.srcDone, s.srcQty, kTol),
              {l.link, l.source});
    posting::Checkpoint("stockmove.line");
  }
  WriteLog(s.approveLog + number + QStringLiteral("，共") + QString::number(lines.size()) + QStringLiteral("种商品"));
  // Waits until all lines are booked, because one source may have several lines in the document.
  // The source is closed only when none of its lines has an open rest. A source with something
  // left keeps its flag unchanged.
  if (!s.srcClosed.isEmpty())
    for (const QString& src : sourcesOf(lines))
      ExecSql(QStringLiteral("update %1 set %2=1 where %3=? and not exists (select 1 from %4 a where a.%3=? and %5)")
                .arg(s.srcHeader, s.srcClosed, s.srcNo, s.srcLines, openCond(s, QStringLiteral("a"))),
            {src, src});
  // The month rows hold the book stock, which a movement of the current stock leaves as it is.
  deleteStray();
  tx.commit();
  return {};
}

// ---------------------------------------------------------------- cancelling an approval

QString StockMoveUnapproveRefusal(const TStockMoveSide& s, const QString& number) {
  // Empty when the number has no approved header. UnapproveStockMove reads the approver again
  // inside its write, because this answer can be out of date by then.
  const QString approver =
      QueryScalar(QStringLiteral("select %1 from %2 where gl_djh=? and %3=1 order by id limit 1").arg(s.checker, s.header, s.status),
                  {number});
  // A side without an approver guard lets anyone holding its cancel right take the approval back.
  if (s.rightApproverGuard > 0)
    if (QString lock = ApproverLockRefusal(s.rightModule, s.rightApproverGuard, approver, number); !lock.isEmpty()) return lock;
  // Without a return kind there are no return documents that could stand on the same source lines,
  // so the check ends here.
  if (s.returnKind.isEmpty()) return {};
  // An approved return that stands on the same source line stands in the way: one booked for
  // a cancelled rest, or one that took the line back (a whole return), which counted the
  // moved goods back into the current stock already.
  const QString ret = QueryScalar(
      QStringLiteral("select r.gl_djh from %1 b join %2 r on r.id2=b.id2 and r.g_sn=b.g_sn and r.gl_djh2=b.%3 "
                     "join %4 rh on rh.gl_djh=r.gl_djh and rh.th_status=1 where b.gl_djh=? and b.g_sn<>? "
                     "order by b.id, r.id limit 1")
          .arg(s.lines, s.returnKind == QLatin1String("XT") ? QStringLiteral("tzb_xsthsp") : QStringLiteral("tzb_thsp"),
               s.sourceRef, s.returnKind == QLatin1String("XT") ? QStringLiteral("tzb_xsthd") : QStringLiteral("tzb_thd")),
      {number, kPseudoGoodsSn});
  // Names the first return found by line order. If several returns stand in the way, the next one
  // shows up when the cancel is tried again.
  if (!ret.isEmpty())
    return s.docWord + QStringLiteral("：") + number + QStringLiteral("，至少有一种商品做了取消") + s.moveWord +
           QStringLiteral("，") + QStringLiteral("\r\n\r\n") + QStringLiteral("请先取消审核") + s.returnWord + QStringLiteral("：") +
           ret + QStringLiteral("，") + QStringLiteral("\r\n\r\n") + QStringLiteral("然后才能取消审核该") + s.docWord +
           QStringLiteral("！");
  return {};
}

namespace {
// What the cancel moves in the current stock for a line (in base units): the movement taken
// back, plus the share of a scrap that falls into the open rest again.
double unapproveChange(const TStockMoveSide& s, const SourceTable& t, const Line& l) {
  // For a processing line of 9 with 2 of scrap falling back, the stock changes by -9+2=-7. The
  // scrap share is in line units and is scaled by the line's own base per unit. A quantity of 0
  // uses 1 to avoid dividing by zero.
  return -s.direction * l.base + scrapBackToCurrent(s, t, l) * (l.qty == 0 ? 1 : l.base / l.qty);
}
}  // namespace

// Tells whether the current stock can give back what the cancel would take out. It can be asked
// before the cancel as a question, and UnapproveStockMove asks it again inside its transaction
// where negative stock is not allowed.
QString StockMoveUnapproveShortage(const TStockMoveSide& s, const QString& number) {
  const QString warehouse =
      QueryScalar(QStringLiteral("select ck_sn from %1 where gl_djh=? and %2=1 order by id limit 1").arg(s.header, s.status),
                  {number});
  const QList<SourceTable> tables = sourceTables(s);
  QStringList rows;
  QVariantList params;
  for (const Line& l : documentLines(s, number)) {
    rows << QStringLiteral("select ? as g, ? as c, ? as s");
    // The sign is turned because the check wants the quantity needed. Cancelling a receipt of 9
    // asks for 9, while cancelling an issue gives a negative need, since goods come back. Three
    // values per row match the three placeholders above.
    params << l.goods << warehouse << -unapproveChange(s, tables[l.table], l);
  }
  // A document without joined lines would leave an empty query, so it is answered here with no
  // shortage.
  return rows.isEmpty() ? QString() : CheckRowsStock(rows.join(QStringLiteral(" union all ")), params);
}

// Takes an approval back in one transaction: stock, the source lines' moved quantity, marks and
// closing flags, and at the end the header's status. It returns an empty text on success and a
// refusal otherwise. The refusals all come before the first write.
QString UnapproveStockMove(const TStockMoveSide& s, const QString& number) {
  Transaction tx;
  if (const QString r = moveRightRefusal(s, s.rightUnapprove,
                                         QStringLiteral("您没有取消审核") + s.docWord + QStringLiteral("的权限！"));
      !r.isEmpty()) {
    tx.commit();  // nothing written; a caller's batch transaction stays usable
    return r;
  }
  // Only sides with a guard right look up who approved the document. The lock is read inside the
  // write, so a right changed since the window asked is seen.
  if (s.rightApproverGuard > 0) {
    const QString approver = QueryScalar(
        QStringLiteral("select %1 from %2 where gl_djh=? and %3=1 order by id limit 1").arg(s.checker, s.header, s.status), {number});
    if (const QString lock = ApproverLockRefusalInWrite(s.rightModule, s.rightApproverGuard, approver, number); !lock.isEmpty()) {
      tx.commit();  // nothing written; a caller's batch transaction stays usable
      return lock;
    }
  }
  // Inside the transaction: a settlement run meanwhile may have folded the rows to take back.
  if (const QString ok = CanUncheckDoc(number); ok != QLatin1String("ok")) {
    tx.commit();  // nothing written; a caller's batch transaction stays usable
    return ok;
  }
  TQuery h;
  OpenQuery(h, QStringLiteral("select id, ck_sn, %1 as d from %2 where gl_djh=? and %3=1 order by id limit 1")
                   .arg(s.date, s.header, s.status),
            {number});
  if (h.eof()) return QStringLiteral("单据") + number + QStringLiteral("不是已审核的单据！");
  // Uses the same join as the approval, so each line comes with the source row whose moved
  // quantity has to go down again.
  const QList<Line> lines = documentLines(s, number);
  // A line changed to zero or below since the approval no longer tells what moved: reversing
  // it would move the goods the wrong way.
  for (const Line& l : lines)
    if (!(l.qty > 0)) return QStringLiteral("数量必须大于0！");
  // The goods a stock-in brought may have left since the question: refused here where negative
  // stock is forbidden (where it is allowed the question was the operator's say).
  if (!IsTrueText(Session().AllowZeroStockOut)) {
    const QString shortage = StockMoveUnapproveShortage(s, number);
    if (!shortage.isEmpty()) return shortage;
  }
  // Clears stray draft headers while this one still has status 1. After the update at the end it
  // has status 0 itself, and the same statement would remove it.
  ExecSql(QStringLiteral("delete from %1 where gl_djh=? and %2=0").arg(s.header, s.status), {number});
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QList<SourceTable> tables = sourceTables(s);
  for (const Line& l : lines) {
    // Must come before the update below: unapproveChange reads the source line's moved quantity to
    // work out the scrap share, and that figure has to be the one from before the cancel.
    moveStock(s, warehouse, l.goods, unapproveChange(s, tables[l.table], l), h.text(QStringLiteral("d")));
    // The moved quantity stops at 0, so taking back 5 from a stored 4 does not go negative. On a
    // side with a delivered mark the mark is dropped in the same statement.
    ExecSql(QStringLiteral("update %1 set %2=max(coalesce(%2,0)-?,0)%3 where id2=? and %4=?")
                .arg(tables[l.table].table, s.srcDone,
                     s.srcDeliveredMark.isEmpty() ? QString() : QStringLiteral(", ") + s.srcDeliveredMark + QStringLiteral("=0"),
                     s.srcNo),
            {l.qty, l.link, l.source});
    // The day is cleared only when nothing moved is left. If 10 were received in two documents and
    // one of 4 is cancelled, 6 remain and the day stays. A residue within the tolerance is set to
    // exactly 0.
    if (!s.srcDay.isEmpty())
      ExecSql(QStringLiteral("update %1 set %2='', %3=0 where id2=? and %4=? and coalesce(%3,0)<=%5")
                  .arg(s.srcLines, s.srcDay, s.srcDone, s.srcNo, kTol),
              {l.link, l.source});
  }
  // Unlike the approval, this sets the flag without testing the lines for an open rest.
  if (!s.srcClosed.isEmpty())
    for (const QString& src : sourcesOf(lines))
      ExecSql(QStringLiteral("update %1 set %2=0 where %3=?").arg(s.srcHeader, s.srcClosed, s.srcNo), {src});
  // A return approved after the movement took back goods that came through the door; with the
  // movement gone they count against what never moved first, as a return does.
  if (!s.returnKind.isEmpty())
    for (const QString& src : sourcesOf(lines)) RecountReturnedRests(s.returnKind, src);
  // The lines stay stored, so the document returns to the pending list as a draft that can be
  // edited or approved again.
  ExecSql(QStringLiteral("update %1 set %2=0, %3='', %4='' where id=?").arg(s.header, s.status, s.checkDate, s.checker),
          {h.field(QStringLiteral("id"))});
  WriteLog(s.unapproveLog + number);
  tx.commit();
  return {};
}

// ---------------------------------------------------------------- the unmoved rest

namespace {
// The refusal of cancelling the rest, with `holds` telling whether the operator holds a right
// of the side's module: the menu's look, or the account read inside the write.
QString cancelRestRefusal(const TStockMoveSide& s, const std::function<bool(int)>& holds) {
  // A side without return documents has nothing to book a cancelled rest on, so its rest stays
  // open on the source.
  if (s.returnKind.isEmpty())
    return QStringLiteral("未") + s.moveWord + QStringLiteral("的数量留在") + s.srcKindName + QStringLiteral("上，不能取消") +
           s.moveWord + QStringLiteral("！");
  // Two rights are needed because the cancel does two things: it acts on the movement, and it
  // writes a return that is approved at once with the operator as its checker.
  if (!holds(s.rightEnter))
    return QStringLiteral("您没有") + s.caption + QStringLiteral("的权限，不能取消") + s.moveWord + QStringLiteral("！");
  if (!holds(s.rightReturnApprove))
    return QStringLiteral("您没有审核") + s.returnWord + QStringLiteral("的权限，不能取消") + s.moveWord + QStringLiteral("！");
  return {};
}
}  // namespace

QString CancelStockMoveRestRefusal(const TStockMoveSide& s) {
  // Asks the rights as the session knows them, which is enough for a menu. CancelStockMoveRest
  // passes the reading made inside the write to the same function.
  return cancelRestRefusal(s, [&s](int n) { return HasRight(s.rightModule, n); });
}

// Turns the open rest of a source document into cancelled quantity and books an approved return
// over it. It returns the number of that return. An empty text means there was nothing to do: no
// return kind, no approved source, or no open line.
QString CancelStockMoveRest(const TStockMoveSide& s, const QString& sourceNo) {
  const TSessionState& ss = Session();
  const bool issue = s.returnKind == QLatin1String("XT");
  if (s.returnKind.isEmpty()) return {};
  Transaction tx;
  RefuseInWrite(cancelRestRefusal(s, [&s](int n) { return HoldsRightInWrite(s.rightModule, n); }));
  TQuery h;
  OpenQuery(h, QStringLiteral("select * from %1 where %2=? and %3=1 order by id limit 1").arg(s.srcHeader, s.srcNo, s.srcStatus),
            {sourceNo});
  if (h.eof()) return {};
  TQuery open;
  // Takes all columns of the source line, because the return line copies prices, units and links
  // from it, plus the computed rest as the quantity to return.
  OpenQuery(open,
            QStringLiteral("select a.*, %1 as rest from %2 a where a.%3=? and %4 order by a.id")
                .arg(restExpr(s, QStringLiteral("a")), s.srcLines, s.srcNo, openCond(s, QStringLiteral("a"))),
            {sourceNo});
  if (open.eof()) return {};
  const QString today = TodayText();
  const QString op = ss.CurOperatorName;
  const QString returnLines = issue ? QStringLiteral("tzb_xsthsp") : QStringLiteral("tzb_thsp");
  // Drawn from the return lines' table inside the transaction and used for the lines and the
  // header alike.
  const QString number = NextDocNoToday(returnLines, QStringLiteral("gl_djh"), s.returnKind);
  const QString remark = RestReturnRemark(s.returnKind);
  double total = 0;
  for (open.first(); !open.eof(); open.next()) {
    // With 10 ordered and 6 moved the rest is 4. Adding those 4 to the cancelled quantity leaves
    // the line with nothing open. The value is read before the update and reused for the return
    // line's amounts.
    const double q = open.num(QStringLiteral("rest"));
    ExecSql(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where id=?").arg(s.srcLines, s.srcCancelled),
            {q, open.field(QStringLiteral("id"))});
    // Sales and purchase lines name their price columns alike apart from this prefix, so the
    // amounts can be worked out once for both.
    const QString p = issue ? QStringLiteral("ls_") : QStringLiteral("jh_");
    const double dj = open.num(p + QStringLiteral("dj")), taxdj = open.num(p + QStringLiteral("taxdj"));
    const double dzl = open.num(p + QStringLiteral("dzl")), tax = open.num(p + QStringLiteral("tax"));
    // The factor dzl multiplies and tax is a percentage. For 4 units at 10 net, 13 percent tax,
    // 11.3 with tax and a factor of 1, the line comes to 45.2 in total, 40 net and 5.2 tax.
    const double zje = RoundTotals(q * taxdj * dzl), je = RoundTotals(q * dj * dzl);
    const double taxje = RoundTotals(q * dj * tax / 100);
    total += zje;
    if (issue) {
      // The same rule as factorExpr for sales lines: a missing or zero factor counts as 1, so the
      // base quantity does not become 0.
      const double f = open.num(QStringLiteral("g_zhxs")) == 0 ? 1 : open.num(QStringLiteral("g_zhxs"));
      InsertRow("tzb_xsthsp", {{"gl_djh", number},          {"g_sn", open.text(QStringLiteral("g_sn"))},
                               {"th_dj", dj},               {"th_sl", q},
                               {"th_zje", zje},             {"th_dzl", dzl},
                               {"th_zhje", zje},            {"a_name", open.text(QStringLiteral("a_name"))},
                               {"dw_name", open.text(QStringLiteral("dw_name"))},
                               {"g_sptm", open.text(QStringLiteral("g_sptm"))},
                               {"g_zhxs", f},               {"id2", open.field(QStringLiteral("id2"))},
                               {"th_je", je},               {"th_tax", tax},
                               {"th_taxdj", taxdj},         {"th_taxje", taxje},
                               {"th_zsl", linecount::RestBase(q, f)}, {"th_lsj", open.num(QStringLiteral("ls_lsj"))},
                               {"th_cbj", open.num(QStringLiteral("ls_cbj"))},
                               {"th_zcb", RoundTotals(q * open.num(QStringLiteral("ls_cbj")))},
                               {"th_bz", remark},           {"gl_djh2", sourceNo}});
    } else {
      // The purchase factor again comes from the two stored quantities, as in factorExpr, with 1
      // when either is 0.
      const double sl = open.num(QStringLiteral("jh_sl")), zsl = open.num(QStringLiteral("jh_zsl"));
      InsertRow("tzb_thsp", {{"gl_djh", number},    {"g_sn", open.text(QStringLiteral("g_sn"))},
                             {"th_dj", dj},         {"th_sl", q},
                             {"th_zje", zje},       {"th_je", je},
                             {"th_tax", tax},       {"th_taxdj", taxdj},
                             {"th_taxje", taxje},   {"th_zsl", linecount::RestBase(q, sl != 0 && zsl != 0 ? zsl / sl : 1)},
                             {"th_dzl", dzl},       {"a_name", open.text(QStringLiteral("a_name"))},
                             {"dw_name", open.text(QStringLiteral("dw_name"))},
                             {"g_sptm", open.text(QStringLiteral("g_sptm"))},
                             {"id2", open.field(QStringLiteral("id2"))},
                             {"th_bz", remark},     {"gl_djh2", sourceNo}});
    }
  }
  // Tests the lines after their rests were cancelled and writes 1 when none is open, otherwise 0.
  // The inner query refers to the header by its table name because the update gives it no alias.
  ExecSql(QStringLiteral("update %1 set %2=%3 where %4=?")
              .arg(s.srcHeader, s.srcClosed,
                   QStringLiteral("case when exists (select 1 from %1 a where a.%2=%3.%2 and %4) then 0 else 1 end")
                       .arg(s.srcLines, s.srcNo, s.srcHeader, openCond(s, QStringLiteral("a"))),
                   s.srcNo),
          {sourceNo});
  const QString note = QStringLiteral("单据") + sourceNo + QStringLiteral("取消出库");
  // The header is stored as approved from the start, with the operator as checker and today as
  // check date. The amount is negative because a return reduces what is owed: a total of 45.2 is
  // stored as -45.2.
  const posting::Fields common = {{"gl_djh", number},
                                  {"ck_sn", h.text(QStringLiteral("ck_sn"))},
                                  {"u_sn", h.text(QStringLiteral("u_sn"))},
                                  {"th_yfje", -RoundTotals(total)},
                                  {"th_sfje", 0},
                                  {"th_fpje", 0},
                                  {"th_hkje", 0},
                                  {"th_note", note},
                                  {"a_name", op},
                                  {"th_checker", op},
                                  {"th_status", 1},
                                  {"th_chkrq", today},
                                  {"th_fpno", QString()},
                                  {"th_jsfs", 1},
                                  {"th_kmmc", h.text(s.srcAccount)},
                                  {"th_qk", 0}};
  posting::Fields head = common;
  // The two kinds differ in the partner column and the date column. The posting call receives only
  // the number, so lines and header must be stored before it runs.
  if (issue) {
    head << std::pair<const char*, QVariant>{"kh_sn", h.text(QStringLiteral("kh_sn"))}
         << std::pair<const char*, QVariant>{"th_xsrq", today};
    InsertRow("tzb_xsthd", head);
    PostSalesReturn(number);
  } else {
    head << std::pair<const char*, QVariant>{"ghs_sn", h.text(QStringLiteral("ghs_sn"))}
         << std::pair<const char*, QVariant>{"th_thrq", today};
    InsertRow("tzb_thd", head);
    PostPurchaseReturn(number);
  }
  tx.commit();
  return number;
}

// ---------------------------------------------------------------- lines

QString OpenSourceLinesSql(const TStockMoveSide& s) {
  // The price shown includes tax and the line's factor, with a missing factor read as 1. The
  // amount is that of the whole source line, not of its open rest. The statement binds one value,
  // the source number.
  const QString price = s.kind == QLatin1String("CK") ? QStringLiteral("a.ls_taxdj*coalesce(a.ls_dzl,1)")
                                                      : QStringLiteral("a.jh_taxdj*coalesce(a.jh_dzl,1)");
  const QString amount = s.kind == QLatin1String("CK") ? QStringLiteral("a.ls_zje") : QStringLiteral("a.jh_zje");
  return QStringLiteral("select a.id, a.id2, a.%1 as src_no, a.g_sn, g.g_name, g.g_jm, g.gg_name, g.color_name, a.dw_name, "
                        "a.g_sptm, a.%2 as src_qty, a.%3 as done_qty, %4 as dsl, %5 as price, %6 as amount "
                        "from %7 a left join tzb_goods g on g.g_sn=a.g_sn where a.%1=? and %8 order by a.id")
      .arg(s.srcNo, s.srcQty, s.srcDone, restExpr(s, QStringLiteral("a")), price, amount, s.srcLines,
           openCond(s, QStringLiteral("a")));
}

// Lists open lines of approved sources in one warehouse, across documents. Goods whose g_jy is not
// 0 and the pseudo goods are left out.
QString PickableSourceLinesSql(const TStockMoveSide& s, bool anyPartner, bool byClass) {
  // Values are bound in the order warehouse, partner, class. With anyPartner the partner test
  // becomes "?=?", which takes two values and holds when they are equal. Otherwise it takes the
  // one partner code, and the class value is needed only with byClass.
  return QStringLiteral("select a.id, a.id2, a.%1 as src_no, a.g_sn, g.g_name, g.g_jm, g.gg_name, g.color_name, a.dw_name, "
                        "a.g_sptm, a.%2 as src_qty, a.%3 as done_qty, %4 as dsl from %5 a join %6 h on h.%1=a.%1 "
                        "join tzb_goods g on g.g_sn=a.g_sn where h.%7=1 and h.ck_sn=? %8 and coalesce(g.g_jy,0)=0 and "
                        "a.g_sn<>'00000000' and %9")
             .arg(s.srcNo, s.srcQty, s.srcDone, restExpr(s, QStringLiteral("a")), s.srcLines, s.srcHeader, s.srcStatus,
                  anyPartner ? QStringLiteral("and ?=?") : QStringLiteral("and h.") + s.partner + QStringLiteral("=?"),
                  openCond(s, QStringLiteral("a"))) +
         (byClass ? QStringLiteral(" and g.gc_sn=?") : QString()) + QStringLiteral(" order by a.%1, a.g_sn").arg(s.srcNo);
}

QString WholeSourceShortGoods(const TStockMoveSide& s, const QString& sourceNo) {
  // Goods coming in need no stock, so only an outgoing side is checked.
  if (s.direction > 0) return {};
  // Compares the whole rest in base units with the warehouse's current stock. A rest of 3 boxes of
  // 12 needs 36, so a stock of 30 returns that goods code. The first line by id is reported.
  return QueryScalar(QStringLiteral("select a.g_sn from %1 a join %2 h on h.%3=a.%3 join tzb_kcsp k on k.g_sn=a.g_sn and "
                                    "k.ck_sn=h.ck_sn where a.%3=? and a.g_sn<>? and %4*%5>coalesce(k.kc_sl,0)+%6 "
                                    "order by a.id limit 1")
                         .arg(s.srcLines, s.srcHeader, s.srcNo, restExpr(s, QStringLiteral("a")),
                              factorExpr(s, QStringLiteral("a")), kTol),
                     {sourceNo, kPseudoGoodsSn});
}

namespace {
// A line's base quantity: the rest's own when it takes the whole open rest of its source line
// (a fraction of a box moves the pieces left), else its kept quantity in the line's unit.
double lineBase(const TQuery& a, double qty) {
  // Both columns come from sourceLineSql, so the query passed in has to be built with it and stand
  // on a row. For a rest of 5, a quantity of 2 goes through KeptBaseQty, and only a quantity of 5
  // takes the rest's own base.
  const double rest = a.num(QStringLiteral("rest")), f = a.num(QStringLiteral("factor"));
  return std::fabs(qty - rest) <= posting::kQtyTolerance && linecount::RestOpen(rest, f) ? linecount::RestBase(rest, f)
                                                                                       : posting::KeptBaseQty(qty, f);
}

qint64 insertLine(const TStockMoveSide& s, const QString& number, const TQuery& a, double qty, const QString& op,
                  const QString& day, const QString& batch) {
  // The two quantity columns and the source reference are named by the side, and the values below
  // must follow this column order exactly.
  const QString sql = QStringLiteral("insert into %1 (gl_djh, %2, g_sn, a_name, %3, id2, %4, dw_name, g_sptm, t_jhrq, t_ph) "
                                     "values (?,?,?,?,?,?,?,?,?,?,?)")
                          .arg(s.lines, s.qty, s.sourceRef, s.baseQty);
  ExecSql(sql, {number, qty, a.text(QStringLiteral("g_sn")), op, a.text(QStringLiteral("src_no")), a.field(QStringLiteral("id2")),
                lineBase(a, qty), a.text(QStringLiteral("dw_name")), a.text(QStringLiteral("g_sptm")), day,
                batch});
  // The highest id is the new row's because the callers hold a write transaction, so no other line
  // can be added in between.
  return QueryValue(QStringLiteral("select max(id) from ") + s.lines).toLongLong();
}

QString sourceLineSql(const TStockMoveSide& s, const QString& where) {
  // Only sales headers supply a batch text for the line. The other sides select an empty text
  // under the same column name, so readers need not tell them apart.
  const QString batch = s.kind == QLatin1String("CK") ? QStringLiteral("coalesce(h.ls_fdmc,'')") : QStringLiteral("''");
  // Demands an approved source header, so a line whose source lost its approval reads as not
  // found. The caller's condition is appended after the placeholders were filled and may bring its
  // own order and limit. It can use the aliases a for the line and h for the header.
  return QStringLiteral("select a.id, a.id2, a.%1 as src_no, a.g_sn, a.dw_name, a.g_sptm, a.%2 as src_qty, a.%3 as done_qty, "
                        "%4 as rest, %5 as factor, %6 as batch, h.ck_sn from %7 a join %8 h on h.%1=a.%1 where h.%9=1 and ")
             .arg(s.srcNo, s.srcQty, s.srcDone, restExpr(s, QStringLiteral("a")), factorExpr(s, QStringLiteral("a")), batch,
                  s.srcLines, s.srcHeader, s.srcStatus) +
         where;
}

// What the source line still lets a line move, read inside the line's write (another
// workstation's document approved meanwhile has moved part of it): the refusal or empty.
QString restRefusal(const TStockMoveSide& s, qint64 sourceLine, double qty) {
  return OverLimitRefusal(qty,
                          QStringLiteral("select rest from (") +
                              sourceLineSql(s, QStringLiteral("a.id2=? order by a.id limit 1")) + QStringLiteral(")"),
                          {sourceLine}, s.moveWord + QStringLiteral("数量不能大于") + s.srcWord + QStringLiteral("数量！"));
}
}  // namespace

// Replaces the document's lines by all open lines of one source, each with its full rest. It
// returns the number of lines added, 0 when nothing was open, or -1 when the number is not within
// the given scope.
int AddWholeSourceDoc(const TStockMoveSide& s, const TLineScope& scope, const QString& sourceNo, const QString& op) {
  const TDocSpec& spec = StockMoveDocSpec(s);
  const QString& number = scope.number();
  Transaction tx;
  RefuseInWrite(StockMoveEnterRefusal(s));
  if (!NumberInGate(spec, scope, number)) return -1;
  QVariantList gate;
  // Clears the lines the scope covers first, so repeating the call for the same source does not
  // double them. This also holds when the source turns out to have nothing open.
  ExecSql(QStringLiteral("delete from %1 where ").arg(s.lines) + LineGateCond(spec, s.lines, scope, gate), gate);
  TQuery a;
  OpenQuery(a,
            sourceLineSql(s, QStringLiteral("a.%1=? and a.g_sn<>? and %2 order by a.id").arg(s.srcNo, openCond(s, QStringLiteral("a")))),
            {sourceNo, kPseudoGoodsSn});
  int n = 0;
  const QString today = TodayText();
  // Passing the rest as the quantity makes lineBase use the rest's own base quantity. The batch
  // stays empty on this path.
  for (; !a.eof(); a.next(), ++n) insertLine(s, number, a, a.num(QStringLiteral("rest")), op, today, QString());
  // A pending document already has a header with a stored total, which has to follow its lines.
  // RecomputeStockMoveTotal brings it up to date before the commit.
  if (scope.pending()) RecomputeStockMoveTotal(s, number);
  tx.commit();
  return n;
}

QString StockMoveLineInfoSql(const TStockMoveSide& s) {
  // Binds the warehouse first, for the stock subquery, and then the source line's id2. Goods
  // without a stock row in that warehouse show a stock of 0.
  return QStringLiteral("select a.g_sn, g.g_name, g.gg_name, g.color_name, g.g_sccs, g.g_bz, a.dw_name, a.%1 as src_qty, "
                        "a.%2 as done_qty, a.%3 as src_no, coalesce((select k.kc_sl from tzb_kcsp k where k.ck_sn=? and "
                        "k.g_sn=a.g_sn order by k.id limit 1),0) as stock from %4 a left join tzb_goods g on g.g_sn=a.g_sn "
                        "where a.id2=? order by a.id limit 1")
      .arg(s.srcQty, s.srcDone, s.srcNo, s.srcLines);
}

QString StockMoveQtyRefusal(double qty) {
  return FigureRefusal(qty, QStringLiteral("数量"), FigureSign::Positive, Session().QtyDecimals);
}

// Checks a typed quantity while the dialog is open and writes nothing. A refusal means the
// quantity cannot be used, while stockShort is reported separately and leaves the decision to the
// caller. The binding check of the rest is made again when the line is written.
TStockMoveLineCheck CheckStockMoveQty(const TStockMoveSide& s, qint64 sourceLine, double typedQty, const QString& warehouse) {
  double qty = typedQty;
  TStockMoveLineCheck r;
  r.refusal = StockMoveQtyRefusal(qty);
  if (!r.refusal.isEmpty()) return r;
  TQuery a;
  OpenQuery(a, sourceLineSql(s, QStringLiteral("a.id2=? order by a.id limit 1")), {sourceLine});
  if (a.eof()) {
    r.refusal = QStringLiteral("没有找到该商品！");
    return r;
  }
  // The rest is what is neither moved nor cancelled: a cancelled rest is never moved. The rest
  // as the field can say it is the whole rest.
  qty = linecount::TakenOfRest(qty, a.num(QStringLiteral("rest")), a.num(QStringLiteral("factor")));
  // The small margin lets a quantity equal to the rest pass when the two differ only by rounding
  // noise.
  if (qty > a.num(QStringLiteral("rest")) + 0.000000001) {
    r.refusal = s.moveWord + QStringLiteral("数量不能大于") + s.srcWord + QStringLiteral("数量！");
    return r;
  }
  // Only outgoing goods can run short. The comparison is in base units: 2 boxes of 12 need 24, so
  // a stock of 20 sets the flag. A missing stock row is read through posting::Num.
  if (s.direction < 0) {
    const double stock = posting::Num(
        QueryValue(QStringLiteral("select kc_sl from tzb_kcsp where ck_sn=? and g_sn=? order by id limit 1"),
                   {warehouse, a.text(QStringLiteral("g_sn"))}));
    r.stockShort = lineBase(a, qty) > stock + 0.000000001;
  }
  return r;
}

QString AddStockMoveLine(const TStockMoveSide& s, const QString& number, qint64 sourceLine, double typedQty, const QString& op,
                         const QString& day) {
  // Reduced to the kept quantity first, so the check and everything after it see the figure that
  // will be stored.
  double qty = posting::KeptQty(typedQty);
  if (const QString r = StockMoveQtyRefusal(qty); !r.isEmpty()) return r;
  // Checked with the write's lock held; a refusal writes nothing (the transaction an outer
  // writer holds stays usable for its own refusal).
  Transaction tx;
  // The checks sit in a lambda so that each refusal still reaches the commit below. Returning from
  // the function directly would drop the transaction instead.
  const QString refusal = [&]() -> QString {
    if (QString r = StockMoveEnterRefusal(s); !r.isEmpty()) return r;
    // One source line may stand in a document only once. A second add is refused, and the existing
    // line's quantity has to be changed.
    if (!QueryScalar(QStringLiteral("select 1 from %1 where gl_djh=? and id2=? limit 1").arg(s.lines), {number, sourceLine})
             .isEmpty())
      return QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
    TQuery a;
    OpenQuery(a, sourceLineSql(s, QStringLiteral("a.id2=? order by a.id limit 1")), {sourceLine});
    if (a.eof()) return QStringLiteral("没有找到该商品！");
    // A typed figure that stands for the whole rest is first turned into the rest itself. Only
    // then is it measured against the limit, so rounding in the field does not cause a refusal.
    qty = linecount::TakenOfRest(qty, a.num(QStringLiteral("rest")), a.num(QStringLiteral("factor")));
    if (QString r = restRefusal(s, sourceLine, qty); !r.isEmpty()) return r;
    insertLine(s, number, a, qty, op, day, a.text(QStringLiteral("batch")));
    return {};
  }();
  tx.commit();
  return refusal;
}

bool StockMoveLineTaken(const TStockMoveSide& s, const QString& number, qint64 sourceLine) {
  // Looks in two places: the operator's staging rows, where id3 holds the source line, and the
  // document's own lines. The source line is therefore bound twice, after the operator's name and
  // after the number.
  return !QueryScalar(QStringLiteral("select 1 from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and id3=? union all "
                                     "select 1 from %1 where gl_djh=? and id2=? limit 1")
                          .arg(s.lines),
                      {Session().CurOperatorName, sourceLine, number, sourceLine})
              .isEmpty();
}

// Puts a chosen source line into the operator's staging rows without touching the document. A bad
// quantity throws, while a repeated or vanished line is reported through the result. The open rest
// is not enforced here. AddStockMoveLine does that when the rows are transferred.
StockMoveStage StageStockMoveLine(const TStockMoveSide& s, const QString& number, qint64 sourceLine, double typedQty,
                                  const QString& day) {
  double qty = posting::KeptQty(typedQty);
  if (const QString r = StockMoveQtyRefusal(qty); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  // Tested inside the transaction that inserts the row, so the same line is not staged twice. This
  // return and the next have written nothing.
  if (StockMoveLineTaken(s, number, sourceLine)) return StockMoveStage::AlreadyAdded;
  TQuery a;
  OpenQuery(a, sourceLineSql(s, QStringLiteral("a.id2=? order by a.id limit 1")), {sourceLine});
  if (a.eof()) return StockMoveStage::NotFound;
  qty = linecount::TakenOfRest(qty, a.num(QStringLiteral("rest")), a.num(QStringLiteral("factor")));
  // The source line's id is kept in the integer column: a line id does not fit every text column.
  posting::InsertRow("tzb_tempspxf2", {{"g_sn", a.text(QStringLiteral("g_sn"))},
                                       {"ts_sl", qty},
                                       {"ts_zsl", lineBase(a, qty)},
                                       {"a_name", Session().CurOperatorName},
                                       {"id3", sourceLine},
                                       {"t_zp", a.text(QStringLiteral("src_no"))},
                                       {"t_ph", a.text(QStringLiteral("batch"))},
                                       {"dw_name", a.text(QStringLiteral("dw_name"))},
                                       {"g_sptm", a.text(QStringLiteral("g_sptm"))},
                                       {"t_jhrq", day}});
  tx.commit();
  return StockMoveStage::Added;
}

QString StagedStockMoveSql() {
  // Gives the staging columns the names the line code expects: id3 comes back as id2 and t_zp as
  // src_no. The statement binds the operator's name, and its id order is the order in which lines
  // are transferred.
  return QStringLiteral("select t.id, t.g_sn, g.g_name, t.dw_name, g.gg_name, g.color_name, t.ts_sl, t.ts_zsl, "
                        "t.t_zp as src_no, t.id3 as id2, t.t_ph, t.t_jhrq from tzb_tempspxf2 t left join tzb_goods g "
                        "on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
}

void ChangeStagedStockMoveLine(const TStockMoveSide& s, qint64 stagedId, double typedQty, const QString& day) {
  double qty = posting::KeptQty(typedQty);
  if (const QString r = StockMoveQtyRefusal(qty); !r.isEmpty()) throw AppError(r);
  // The source line is looked up through the staging row itself. If the row is not the operator's
  // own, the link is null, no source is found and the update below matches nothing.
  const QVariant link =
      QueryValue(QStringLiteral("select id3 from tzb_tempspxf2 where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {stagedId, Session().CurOperatorName});
  TQuery a;
  OpenQuery(a, sourceLineSql(s, QStringLiteral("a.id2=? order by a.id limit 1")), {link});
  // Without a source line the quantity is kept as typed and also stored as the base quantity,
  // since there is no factor to apply.
  if (!a.eof()) qty = linecount::TakenOfRest(qty, a.num(QStringLiteral("rest")), a.num(QStringLiteral("factor")));
  ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_sl=?, ts_zsl=?, t_jhrq=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
          {qty, a.eof() ? qty : lineBase(a, qty), day, stagedId, Session().CurOperatorName});
}

// Moves the operator's staged lines into the document and returns how many were written, or -1
// when the number is not within the scope. Staging and document change together or not at all.
int TransferStockMoveStaging(const TStockMoveSide& s, const TLineScope& scope, const QString& owner) {
  const QString& number = scope.number();
  Transaction tx;
  if (!NumberInGate(StockMoveDocSpec(s), scope, number)) return -1;
  TQuery t;
  // Each row passes through AddStockMoveLine, so right, duplicate and open rest are checked again
  // as they stand at this moment, not as they were when the line was staged.
  OpenQuery(t, StagedStockMoveSql(), {Session().CurOperatorName});
  int written = 0;
  // A row the line writer refuses (its source line is gone, done, or its quantity no longer
  // holds) refuses the whole transfer: the transaction rolls back and the staging stays.
  for (; !t.eof(); t.next()) {
    RefuseInWrite(AddStockMoveLine(s, number, t.field(QStringLiteral("id2")).toLongLong(), t.num(QStringLiteral("ts_sl")),
                                   owner, t.text(QStringLiteral("t_jhrq"))));
    ++written;
  }
  // Emptied only after the last row was accepted. Until the commit a failure brings the rows back,
  // and the operator can correct them and try again.
  ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Session().CurOperatorName});
  if (scope.pending()) RecomputeStockMoveTotal(s, number);
  tx.commit();
  return written;
}

// Changes quantity and day of one stored line. False means the line is outside the scope or was no
// longer updated, and nothing is kept in that case. Refusals and bad quantities leave by
// exception.
bool ChangeStockMoveLine(const TStockMoveSide& s, const TLineScope& scope, qint64 lineId, double typedQty, const QString& day,
                         const QString& op) {
  double qty = posting::KeptQty(typedQty);
  if (const QString r = StockMoveQtyRefusal(qty); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  RefuseInWrite(StockMoveEnterRefusal(s));
  const QVariant link = QueryValue(QStringLiteral("select id2 from %1 where id=?").arg(s.lines), {lineId});
  TQuery a;
  OpenQuery(a, sourceLineSql(s, QStringLiteral("a.id2=? order by a.id limit 1")), {link});
  if (!a.eof()) qty = linecount::TakenOfRest(qty, a.num(QStringLiteral("rest")), a.num(QStringLiteral("factor")));
  if (!LineInGate(StockMoveDocSpec(s), s.lines, scope, lineId)) return false;
  // A draft line is not part of the source's moved quantity, so the rest read here does not
  // include it. With 10 ordered and 4 moved, a draft line of 4 may be raised to 6.
  RefuseInWrite(restRefusal(s, link.toLongLong(), qty));
  // The scope is applied again in the update itself. When no row was changed the function returns
  // before the commit. The base quantity is recomputed along with the line quantity so that the
  // two stay in proportion.
  if (GatedLineUpdate(StockMoveDocSpec(s), s.lines, scope, lineId, QStringLiteral("%1=?, %2=?, t_jhrq=?, a_name=?").arg(s.qty, s.baseQty),
                      {qty, a.eof() ? qty : lineBase(a, qty), day, op}) == 0)
    return false;
  if (scope.pending()) RecomputeStockMoveTotal(s, scope.pendingNumber);
  tx.commit();
  return true;
}

// Adds one unit of the goods with the scanned barcode, taken from an open source line of the
// warehouse. An empty text is the answer both after a successful add and for an empty code, where
// nothing is done.
QString ScanStockMoveBarcode(const TStockMoveSide& s, const QString& number, const QString& code, const QString& warehouse,
                             const QString& op) {
  QString text = code.trimmed();
  // Only the part before a full-width comma is the barcode: "A1，B2" is looked up as "A1".
  const int comma = text.indexOf(QStringLiteral("，"));
  if (comma >= 0) text = text.left(comma);
  if (text.isEmpty()) return {};
  Transaction tx;  // a refusal below writes nothing
  if (QString r = StockMoveEnterRefusal(s); !r.isEmpty()) return r;
  TQuery a;
  // Any approved source of this warehouse may supply the line. Of several open lines with the
  // barcode, the one with the lowest id is taken.
  OpenQuery(a,
            sourceLineSql(s, QStringLiteral("h.ck_sn=? and a.g_sptm=? and %1 order by a.id limit 1").arg(openCond(s, QStringLiteral("a")))),
            {warehouse, text});
  if (a.eof())
    return QStringLiteral("没有找到与该条码匹配的商品，\r\n\r\n或") +
           (s.direction < 0 ? QStringLiteral("出库") : QStringLiteral("收货")) + QStringLiteral("已完成。请检查！");
  if (!QueryScalar(QStringLiteral("select 1 from %1 where gl_djh=? and id2=? limit 1").arg(s.lines),
                   {number, a.field(QStringLiteral("id2"))})
           .isEmpty())
    return QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
  if (s.direction < 0) {
    const double stock = posting::Num(QueryValue(
        QStringLiteral("select kc_sl from tzb_kcsp where ck_sn=? and g_sn=? order by id limit 1"), {warehouse, a.text(QStringLiteral("g_sn"))}));
    // Compares base units: one box of 12 needs 12 in stock. With half a unit left open only that
    // half is needed, because the smaller of 1 and the rest is what will be inserted.
    if (lineBase(a, std::min(1.0, a.num(QStringLiteral("rest")))) > stock + 0.000000001)
      return QStringLiteral("出库数量不能大于库存数量，请使用\r\n\r\n“商品添加”按钮，调整出库数量！");
  }
  // One unit scanned, or the rest when less is left.
  const qint64 id = insertLine(s, number, a, std::min(1.0, a.num(QStringLiteral("rest"))), op, TodayText(),
                               a.text(QStringLiteral("batch")));
  ExecSql(QStringLiteral("update %1 set g_sptm=? where id=?").arg(s.lines), {text, id});
  tx.commit();
  return {};
}

// Reads the right inside a write, so callers open their Transaction before asking.
QString StockMoveEnterRefusal(const TStockMoveSide& s) { return moveRightRefusal(s, s.rightEnter, enterRefusalText(s)); }

void DeletePendingStockMove(const TStockMoveSide& s, const QString& number) {
  Transaction tx;
  RefuseInWrite(StockMoveEnterRefusal(s));
  // An approved document with the number keeps its lines.
  if (!QueryScalar(QStringLiteral("select 1 from %1 where gl_djh=? and %2=1 limit 1").arg(s.header, s.status), {number}).isEmpty())
    return;
  ExecSql(QStringLiteral("delete from %1 where gl_djh=?").arg(s.header), {number});
  ExecSql(QStringLiteral("delete from %1 where gl_djh=?").arg(s.lines), {number});
  tx.commit();
}

// Deletes one line of a pending document and returns false when the line is not within that
// document's scope. The header is adjusted in the same transaction.
bool DeleteStockMoveLine(const TStockMoveSide& s, const QString& number, qint64 lineId) {
  Transaction tx;
  RefuseInWrite(StockMoveEnterRefusal(s));
  if (GatedLineDelete(StockMoveDocSpec(s), s.lines, TLineScope::Pending(number), lineId) == 0) return false;
  // With the last line gone the draft header goes too, so no empty document stays in the pending
  // list. Otherwise the header's total is brought up to date.
  if (QueryScalar(QStringLiteral("select 1 from %1 where gl_djh=? limit 1").arg(s.lines), {number}).isEmpty())
    ExecSql(QStringLiteral("delete from %1 where gl_djh=? and %2=0").arg(s.header, s.status), {number});
  else
    RecomputeStockMoveTotal(s, number);
  tx.commit();
  return true;
}

void RecomputeStockMoveTotal(const TStockMoveSide& s, const QString& number) {
  // Touches only headers with status 0, so the total of an approved document stays as it was
  // booked. The number is bound twice, first for the lines and then for the header.
  ExecSql(QStringLiteral("update %1 set %2=(select coalesce(sum(%3),0) from %4 where gl_djh=?) where gl_djh=? and %5=0")
              .arg(s.header, s.total, s.qty, s.lines, s.status),
          {number, number});
}

// ---------------------------------------------------------------- lists

namespace {
QString partnerTable(const TStockMoveSide& s) {
  // The join gives the partner the alias p for both partner tables, which partnerName and
  // partnerKeyCond rely on. A side without partner gets no join here.
  if (s.partner.isEmpty()) return {};
  return s.partner == QLatin1String("kh_sn") ? QStringLiteral("left join tzb_khxx p on p.kh_sn=h.kh_sn")
                                             : QStringLiteral("left join tzb_ghsxx p on p.ghs_sn=h.ghs_sn");
}
QString partnerName(const TStockMoveSide& s) {
  // An empty literal keeps the column in the result, so lists have the same columns whether or not
  // the side has a partner.
  if (s.partner.isEmpty()) return QStringLiteral("''");
  return s.partner == QLatin1String("kh_sn") ? QStringLiteral("p.kh_name") : QStringLiteral("p.ghs_name");
}
QString partnerSn(const TStockMoveSide& s) {
  return s.partner.isEmpty() ? QStringLiteral("''") : QStringLiteral("h.") + s.partner;
}
// The key condition on the partner (" or ..." with its bound values counted in n); nothing
// for a side without partner.
QString partnerKeyCond(const TStockMoveSide& s, int& n) {
  if (s.partner.isEmpty()) return {};
  const QString k = s.partner == QLatin1String("kh_sn") ? QStringLiteral("kh") : QStringLiteral("ghs");
  // Counts the three conditions added below: name, short code and code. The caller binds the key n
  // times, so this figure must change together with the number of conditions.
  n += 3;
  return QStringLiteral(" or ") + LikeCond(QStringLiteral("p.%1_name").arg(k)) + QStringLiteral(" or ") +
         LikeCond(QStringLiteral("p.%1_jm").arg(k)) + QStringLiteral(" or ") + LikeCond(QStringLiteral("p.%1_sn").arg(k));
}
// The condition on a movement line b that its source line is one of the first source table.
QString mainSourceCond(const TStockMoveSide& s) {
  return s.lineFlag.isEmpty() ? QString() : QStringLiteral(" and coalesce(b.%1,1)<>2").arg(s.lineFlag);
}
QString like(const QString& key) { return LikeContains(key); }

// The approved-document conditions shared by the three views.
void approvedWhere(const TStockMoveSide& s, const TStockMoveFilter& f, QString& where, QVariantList& params, bool bind) {
  where = QStringLiteral(" where h.%1=1 and h.%2>=? and h.%2<=?").arg(s.status, s.date);
  // Values are appended in the order their conditions join the text. The end of the range is taken
  // through DayEndText, so that entries carrying a time on the last day are meant to fall inside
  // it.
  params << f.from << DayEndText(f.to);
  // Both an empty warehouse and "-1" mean that no warehouse is singled out.
  if (!f.warehouse.isEmpty() && f.warehouse != QLatin1String("-1")) {
    where += QStringLiteral(" and h.ck_sn=?");
    params << f.warehouse;
  }
  const QString key = SanitizeText(f.key.trimmed());
  if (!key.isEmpty()) {
    // Starts with document number and batch. The source number adds one and a partner adds three,
    // so a processing receipt binds the key 3 times.
    int n = 2;
    QString source;
    if (s.keyMatchesSource) {
      source = QStringLiteral(" or ") + LikeCond(QStringLiteral("b.") + s.sourceRef);
      ++n;
    }
    where += QStringLiteral(" and (") + LikeCond(QStringLiteral("h.gl_djh")) + QStringLiteral(" or ") +
             LikeCond(QStringLiteral("b.t_ph")) + source + partnerKeyCond(s, n) + QStringLiteral(")");
    for (int i = 0; i < n; ++i) params << like(key);
  }
  // The caller decides whether the operator's own warehouses limit the result. The summary and the
  // line details ask for it, the document list does not.
  if (bind) {
    const QString b = warehouseBinding(QStringLiteral("h.ck_sn"));
    if (!b.isEmpty()) {
      where += b;
      params << Session().CurOperatorSn;
    }
  }
}

void goodsWhere(const TStockMoveFilter& f, QString& where, QVariantList& params) {
  // An empty key adds no condition. Otherwise the key is bound three times, once per column, and
  // the query must have the goods table under the alias g.
  const QString g = SanitizeText(f.goodsKey.trimmed());
  if (g.isEmpty()) return;
  where += QStringLiteral(" and ") +
           LikeAnyCond({QStringLiteral("g.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm")});
  params << like(g) << like(g) << like(g);
}
}  // namespace

TSql PendingStockMovesSql(const TStockMoveSide& s, const QString& key) {
  TSql r;
  // Lists draft headers, newest first. Warehouse, clerk and partner are joined from the left, so a
  // header still shows when one of them is missing from its table.
  r.sql = QStringLiteral("select h.id, h.gl_djh, h.%1 as doc_date, w.ck_name, h.%2 as total, %3 as partner_name, u.u_name, "
                         "h.a_name, h.%4 as note, h.ck_sn, h.u_sn, %5 as partner_sn from %6 h left join tzb_ckxx w on "
                         "w.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn %7 where h.%8=0")
              .arg(s.date, s.total, partnerName(s), s.note, partnerSn(s), s.header, partnerTable(s), s.status);
  const QString b = warehouseBinding(QStringLiteral("h.ck_sn"));
  // The operator's value goes in before the search key's four, matching the order in which the
  // conditions are appended.
  if (!b.isEmpty()) {
    r.sql += b;
    r.params << Session().CurOperatorSn;
  }
  const QString k = SanitizeText(key.trimmed());
  if (!k.isEmpty()) {
    r.sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("h.gl_djh"), QStringLiteral("w.ck_name"),
                                                   QStringLiteral("h.ck_sn"), QStringLiteral("h.") + s.note});
    for (int i = 0; i < 4; ++i) r.params << like(k);
  }
  r.sql += QStringLiteral(" order by h.id desc");
  return r;
}

TSql StockMoveLinesSql(const TStockMoveSide& s, const QString& number) {
  // The unit and day expressions come from the side, since not all sides keep them on the movement
  // line. A side without a flag reports 1, the value that stands for the main source table.
  return {QStringLiteral("select b.id, b.gl_djh, b.g_sn, g.g_name, g.gg_name, g.color_name, %4 as dw_name, b.%1 as qty, "
                         "b.t_ph, b.%2 as src_no, %5 as t_jhrq, b.id2, %6 as line_flag, b.a_name from %3 b left join "
                         "tzb_goods g on g.g_sn=b.g_sn where b.gl_djh=? order by b.id")
              .arg(s.qty, s.sourceRef, s.lines, s.lineUnit, s.lineDay,
                   s.lineFlag.isEmpty() ? QStringLiteral("1") : QStringLiteral("coalesce(b.%1,1)").arg(s.lineFlag)),
          {number}};
}

TSql StockMoveDocumentsSql(const TStockMoveSide& s, const TStockMoveFilter& f) {
  TSql r;
  QString where;
  approvedWhere(s, f, where, r.params, false);
  // The lines are joined only for their batch and for the key search, which would repeat a header
  // per line. Distinct folds lines with the same batch into one row, so a document shows once for
  // each different batch it holds.
  r.sql = QStringLiteral("select distinct h.id, h.gl_djh, b.t_ph, h.%1 as doc_date, w.ck_name, h.%2 as total, %3 as partner_name, "
                         "h.%4 as checker, h.%5 as check_date, u.u_name, h.a_name, h.%6 as note, h.ck_sn from %7 h "
                         "left join %8 b on b.gl_djh=h.gl_djh left join tzb_ckxx w on w.ck_sn=h.ck_sn left join tzb_user u "
                         "on u.u_sn=h.u_sn %9")
              .arg(s.date, s.total, partnerName(s), s.checker, s.checkDate, s.note, s.header, s.lines, partnerTable(s)) +
          where + QStringLiteral(" order by h.id desc");
  return r;
}

// Sums in two steps because a source line may be moved by several documents. If 10 ordered are
// moved as 4 and 6, a direct join would count the ordered 10 twice. Grouping per source line first
// gives 10 moved against 10 ordered.
TSql StockMoveSummarySql(const TStockMoveSide& s, const TStockMoveFilter& f) {
  TSql r;
  QString where;
  approvedWhere(s, f, where, r.params, true);
  // Issued per source line first, then summed per goods and unit with the lines' own quantity.
  const QString inner =
      QStringLiteral("select b.id2, b.%1 as src_no, b.g_sn, %6 as flag, sum(b.%2) as moved from %3 b join %4 h on "
                     "h.gl_djh=b.gl_djh %5")
          .arg(s.sourceRef, s.qty, s.lines, s.header, partnerTable(s),
               s.lineFlag.isEmpty() ? QStringLiteral("1") : QStringLiteral("b.") + s.lineFlag) +
      where + QStringLiteral(" group by b.id2, b.%1, b.g_sn, flag").arg(s.sourceRef);
  // Kept apart from the inner condition because it belongs to the outer query. Its values are
  // appended after those of the inner one, which matches the order of the placeholders in the
  // finished text.
  QString gw;
  goodsWhere(f, gw, r.params);
  // A side with a second source table keeps its lines of that table (no source quantity here).
  r.sql = QStringLiteral("select g.g_sn, g.g_name, %5 as dw_name, g.gg_name, g.color_name, g.g_kc, sum(t.moved) as moved, "
                         "sum(a.%1) as src_qty, g.g_bz, g.g_sccs from (%2) t %6 %3 a on a.id2=t.id2 and a.%4=t.src_no "
                         "and a.g_sn=t.g_sn%7 join tzb_goods g on g.g_sn=t.g_sn where 1=1")
              .arg(s.srcQty, inner, s.srcLines, s.srcNo, s.srcUnit,
                   s.lineFlag.isEmpty() ? QStringLiteral("join") : QStringLiteral("left join"),
                   s.lineFlag.isEmpty() ? QString() : QStringLiteral(" and coalesce(t.flag,1)<>2")) +
          gw + QStringLiteral(" group by g.g_sn, %1 order by g.g_sn, %1").arg(s.srcUnit);
  return r;
}

namespace {
// The lines of the approved documents; goods: only that goods item (the goods key unused).
TSql detailsSql(const TStockMoveSide& s, const TStockMoveFilter& f, const QString* goods) {
  TSql r;
  QString where;
  approvedWhere(s, f, where, r.params, true);
  // The pointer tells two uses apart: with a goods code the list is limited to exactly that item,
  // and with null the filter's free search key applies.
  if (goods) {
    where += QStringLiteral(" and b.g_sn=?");
    r.params << *goods;
  } else {
    goodsWhere(f, where, r.params);
  }
  // The first arg call fills %1 to %9 and the second continues with the lowest placeholder left,
  // %10. The extra condition in the join keeps a line of the second source table from being paired
  // with a main source line that happens to share its id2, so its src_qty stays empty.
  r.sql = QStringLiteral("select b.id, b.gl_djh, h.%1 as doc_date, b.g_sn, g.g_name, %13 as dw_name, g.gg_name, "
                         "g.color_name, b.%2 as qty, a.%3 as src_qty, %4 as partner_name, h.%5 as checker, h.%6 as check_date, "
                         "b.a_name, b.t_ph, b.%7 as src_no, %14 as t_jhrq, h.%8 as note, w.ck_name, h.ck_sn from %9 b join %10 h on "
                         "h.gl_djh=b.gl_djh left join %11 a on a.id2=b.id2 and a.%12=b.%7%15 left join tzb_goods g on "
                         "g.g_sn=b.g_sn left join tzb_ckxx w on w.ck_sn=h.ck_sn ")
              .arg(s.date, s.qty, s.srcQty, partnerName(s), s.checker, s.checkDate, s.sourceRef, s.note, s.lines)
              .arg(s.header, s.srcLines, s.srcNo, s.lineUnit, s.lineDay, mainSourceCond(s)) +
          partnerTable(s) + where + QStringLiteral(" order by b.id");
  return r;
}
}  // namespace

TSql StockMoveDetailsSql(const TStockMoveSide& s, const TStockMoveFilter& f) { return detailsSql(s, f, nullptr); }

TSql StockMoveGoodsLinesSql(const TStockMoveSide& s, const TStockMoveFilter& f, const QString& goods) {
  // The address is used only while the text is being built. The goods code itself is copied into
  // the bound values.
  return detailsSql(s, f, &goods);
}

// Lists approved source documents that still have at least one line with an open rest, within the
// date range. It uses the same open test as the pickers, so a listed document has something to
// move. Of the filter only the dates and the search key are read.
TSql AwaitingSourcesSql(const TStockMoveSide& s, const TStockMoveFilter& f) {
  TSql r;
  const QString due = s.kind == QLatin1String("CK") ? QStringLiteral("h.ls_yfje") : QStringLiteral("h.j_yfje");
  const QString paid = s.kind == QLatin1String("CK") ? QStringLiteral("h.ls_sfje") : QStringLiteral("h.j_sfje");
  const QString checker = s.kind == QLatin1String("CK") ? QStringLiteral("ls_") : QStringLiteral("j_");
  // The placeholder %6 is a column prefix, so "%6checker" becomes ls_checker for sales and
  // j_checker otherwise. The source header's own column names are used because no movement exists
  // yet.
  r.sql = QStringLiteral("select h.id, h.%1 as src_no, h.%2 as doc_date, %3 as due, %4 as paid, w.ck_name, %5 as partner_name, "
                         "u.u_name, h.a_name, h.%6checker as checker, h.%6chkrq as check_date, h.%7 as note, h.ck_sn, "
                         "h.u_sn, %8 as partner_sn from %9 h left join tzb_ckxx w on w.ck_sn=h.ck_sn left join tzb_user u "
                         "on u.u_sn=h.u_sn ")
              .arg(s.srcNo, s.srcDate, due, paid, partnerName(s), checker, s.srcNoteCol, partnerSn(s), s.srcHeader) +
          partnerTable(s) +
          QStringLiteral(" where h.%1=1 and exists (select 1 from %2 a where a.%3=h.%3 and %4) and h.%5>=? and h.%5<=?")
              .arg(s.srcStatus, s.srcLines, s.srcNo, openCond(s, QStringLiteral("a")), s.srcDate);
  // Bound first because the date conditions stand first in the text, followed by the operator's
  // warehouse limit and then the search key.
  r.params << f.from << DayEndText(f.to);
  const QString b = warehouseBinding(QStringLiteral("h.ck_sn"));
  if (!b.isEmpty()) {
    r.sql += b;
    r.params << Session().CurOperatorSn;
  }
  const QString key = SanitizeText(f.key.trimmed());
  if (!key.isEmpty()) {
    // Counts source number and note. partnerKeyCond raises it while the condition is being built,
    // so the values can only be appended after that statement.
    int n = 2;
    r.sql += QStringLiteral(" and (") + LikeCond(QStringLiteral("h.") + s.srcNo) + QStringLiteral(" or ") +
             LikeCond(QStringLiteral("h.") + s.srcNoteCol) + partnerKeyCond(s, n) + QStringLiteral(")");
    for (int i = 0; i < n; ++i) r.params << like(key);
  }
  r.sql += QStringLiteral(" order by h.id desc");
  return r;
}

