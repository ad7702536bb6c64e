/*
 * Builds the stock loss (BS) and overflow (BY) documents from one body of code, in which an
 * overflow flag or the number's prefix picks the document description, the tables and the column
 * prefix. A new document's lines start as staging rows, which TakeLossStaging prices at the
 * warehouse's current cost and copies under a document number. SaveLossOverflow then writes the
 * header with status 0 through the shared save flow, and approval goes through the same
 * description. The list functions at the end only build SQL text and parameters, so the order of
 * placeholders and values must stay in step throughout.
 */
#include "inventory/lossoverflow.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/staging.h"
#include "inventory/stocklines.h"
#include "inventory/transfer.h"
#include "ledger/losspost.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

using posting::InsertRow;
using posting::RoundTo;

namespace {

// Starts from the general values of the kind and the trade documents' texts, then overrides what
// differs. FillSpecFromKind has to come first, because later lines replace or read what is in the
// description, such as the prefix used for approval.
TDocSpec MakeLossOverflowSpec(bool overflow) {
  TDocSpec s;
  FillSpecFromKind(s, overflow ? QStringLiteral("BY") : QStringLiteral("BS"));
  const QString p = overflow ? QStringLiteral("by_") : QStringLiteral("bs_");
  s.warehouseCol = QStringLiteral("ck_sn");
  s.line.price = p + QStringLiteral("dj");
  s.line.qty = p + QStringLiteral("sl");
  s.line.amount = p + QStringLiteral("zje");
  // Lines and documents of the pending tab need the entry right, as adding lines does.
  s.rights = {QStringLiteral("kcgl"), 3, 10, 14, 3, 3};
  s.texts = TradeDocTexts();
  TDocTexts& t = s.texts;
  t.noLines = QStringLiteral("请选择商品！");
  t.confirmApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的报损报溢单，可以在“待审核报损\r\n\r\n报溢单”"
      "面板中，进行修改及审核操作！");
  t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
  t.logSavedPending = overflow ? QStringLiteral("增加未审核商品报溢单") : QStringLiteral("增加未审核商品报损单");
  t.logDeleteDoc = overflow ? QStringLiteral("删除商品报溢单：") : QStringLiteral("删除商品报损单：");
  // Copies the text set on the line above, so it must stay after that assignment to carry the
  // wording of the right kind.
  t.logDeleteEmptied = t.logDeleteDoc;
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核报损报溢单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的报损报溢单！");
  // The prefix is copied out so that the approval callback holds its own value; a reference to s
  // would dangle once this function has returned.
  const QString prefix = s.prefix;
  s.approve = [prefix](qint64 id, const QString& approver) { return ApproveLossOverflow(prefix, id, approver); };
  s.deliversLater = [] { return false; };
  return s;
}

// A column of the kind's tables: "bs_sl" or "by_sl".
QString KindCol(bool overflow, const char* suffix) {
  // Joins the kind's prefix and the suffix: KindCol(true, "sl") gives "by_sl" and KindCol(false,
  // "sl") gives "bs_sl". The result goes into SQL as a name, so suffixes must be fixed literals
  // and not typed text.
  return (overflow ? QStringLiteral("by_") : QStringLiteral("bs_")) + QLatin1String(suffix);
}
QString HeaderTable(bool overflow) { return overflow ? QStringLiteral("tzb_byd") : QStringLiteral("tzb_bsd"); }
QString LineTable(bool overflow) { return overflow ? QStringLiteral("tzb_bysp") : QStringLiteral("tzb_bssp"); }

// A stock figure that does not convert to a number reads as 0.
double StockOf(const QString& warehouse, const QString& goods) { return GetStockQty(warehouse, goods).toDouble(); }

// A line's amount: its price × quantity, rounded as document totals are.
double LossAmount(double price, double qty) { return posting::RoundTotals(price * qty); }

// These columns need the aliases l for the line and g for the goods. The class name is a
// sub-select limited to one row, so a class code stored twice does not double a line.
const QString kLossGoodsCols = QStringLiteral(
    "g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, g.g_bz, "
    "(select c.gc_name from tzb_goodsclass c where c.gc_sn=g.gc_sn order by c.id limit 1) as gc_name");
// Joins by the lowest goods id of the code, so a code with several goods rows still gives one row
// per line and sums are not inflated. As a left join it keeps a line whose goods row is gone, with
// empty goods columns.
const QString kLossGoodsJoin =
    QStringLiteral(" left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn)");

// A bound operator sees the documents of the warehouses that list him.
void LossWarehouseRule(QString& where, QVariantList& params) {
  // For an operator who is not bound, neither text nor value is added, which keeps the
  // placeholders and params in step.
  if (!OperatorBoundToWarehouses()) return;
  where += QStringLiteral(" and exists (select 1 from tzb_ckxx w where w.ck_sn=h.ck_sn and instr(coalesce(w.ck_asn,''), ?) > 0)");
  params << Session().CurOperatorSn;
}

// The date columns repeat the kind's letters after the prefix (by_byrq, bs_bsrq), so one shared
// suffix passed to KindCol cannot name both.
QString DateCol(bool overflow) { return overflow ? QStringLiteral("by_byrq") : QStringLiteral("bs_bsrq"); }

// The header columns of the lists over the header h: number, date rq, note dnote, operator,
// warehouse and handler names, checker and approval date.
QString LossHeaderCols(bool overflow) {
  // The aliases rq, dnote, checker and chkrq hide the kind's prefix, so callers read both kinds
  // alike and the two selects of the pending list can be joined by a union.
  return QStringLiteral("h.gl_djh, h.") + DateCol(overflow) + QStringLiteral(" as rq, h.") + KindCol(overflow, "note") +
         QStringLiteral(" as dnote, h.a_name, h.ck_sn, h.u_sn, "
                        "(select w.ck_name from tzb_ckxx w where w.ck_sn=h.ck_sn order by w.id limit 1) as ck_name, "
                        "(select u.u_name from tzb_user u where u.u_sn=h.u_sn order by u.id limit 1) as u_name, h.") +
         KindCol(overflow, "checker") + QStringLiteral(" as checker, h.") + KindCol(overflow, "chkrq") +
         QStringLiteral(" as chkrq");
}

// The line columns of the lists over the line l: sl, dj, zje, dnote and the goods.
QString LossLineCols(bool overflow) {
  return QStringLiteral("l.id, l.gl_djh, l.g_sn, l.a_name as line_a_name, l.") + KindCol(overflow, "sl") +
         QStringLiteral(" as sl, l.") + KindCol(overflow, "dj") + QStringLiteral(" as dj, l.") + KindCol(overflow, "zje") +
         QStringLiteral(" as zje, l.") + KindCol(overflow, "note") + QStringLiteral(" as dnote, ") + kLossGoodsCols;
}

// The approved documents of the filter: where text over the header h.
void LossApprovedWhere(const TLossFilter& f, QString& where, QVariantList& params) {
  where = QStringLiteral(" where coalesce(h.") + KindCol(f.overflow, "status") + QStringLiteral(",0)=1 and h.") +
          DateCol(f.overflow) + QStringLiteral(">=? and h.") + DateCol(f.overflow) + QStringLiteral("<=?");
  // Fills the two date placeholders just written. This function assigns where instead of
  // appending, so it has to run before the other conditions are added.
  params << QueryRangeParams(f.from, f.to);
  LossWarehouseRule(where, params);
  // An empty code and "-1" both mean no restriction by warehouse; the handler below follows the
  // same rule.
  if (!f.warehouse.isEmpty() && f.warehouse != QLatin1String("-1")) {
    where += QStringLiteral(" and h.ck_sn=?");
    params << f.warehouse;
  }
  if (!f.clerk.isEmpty() && f.clerk != QLatin1String("-1")) {
    where += QStringLiteral(" and h.u_sn=?");
    params << f.clerk;
  }
}

// The keyword over the number and one note column.
void LossKeyWhere(const QString& key, const QString& noteCol, QString& where, QVariantList& params) {
  // The key is trimmed and cleaned before the test, so a key with nothing left in it adds no
  // condition and the list stays unfiltered.
  const QString k = SanitizeText(key.trimmed());
  if (k.isEmpty()) return;
  where += QStringLiteral(" and (h.gl_djh like ? escape '\\' or coalesce(") + noteCol + QStringLiteral(",'') like ? escape '\\')");
  // The same pattern is bound twice, once for the number and once for the note column the caller
  // chose.
  params << ContainsPattern(k) << ContainsPattern(k);
}

// The columns a picker list may be sorted by, and what they sort.
QString LossSortExpr(const QString& column) {
  // A column name cannot be a bound value, so it is matched against this fixed list before it
  // enters the SQL. A name outside the list, including an empty one, falls back to the goods code;
  // kc_sl is handled apart because it belongs to the stock row k, not to the goods g.
  static const QStringList goodsCols = {"g_sn", "g_name", "dw_name", "gg_name", "color_name", "g_jm", "g_sptm"};
  if (column == QLatin1String("kc_sl")) return QStringLiteral("k.kc_sl");
  if (goodsCols.contains(column)) return QStringLiteral("g.") + column;
  return QStringLiteral("g.g_sn");
}

}  // namespace

const TDocSpec& LossDocSpec() {
  // Built on the first call and kept for the life of the program, so callers may hold the
  // reference or a pointer to it.
  static const TDocSpec spec = MakeLossOverflowSpec(false);
  return spec;
}

const TDocSpec& OverflowDocSpec() {
  static const TDocSpec spec = MakeLossOverflowSpec(true);
  return spec;
}

// The prefix test ignores case, so "bs…" and "BS…" both give the loss description. Callers must
// handle nullptr for other prefixes.
const TDocSpec* LossOverflowSpecOf(const QString& number) {
  if (number.startsWith(QLatin1String("BS"), Qt::CaseInsensitive)) return &LossDocSpec();
  if (IsOverflowNumber(number)) return &OverflowDocSpec();
  return nullptr;
}

TSaveResult SaveLossOverflow(const TLossOverflowInput& in) {
  const TDocSpec& spec = LossOverflowSpec(in.overflow);
  // Read once, so that the save request and the question put to the operator agree on whether the
  // document is approved at once.
  const bool approve = TransferApproveOnSave();
  // No partner and no stock check: the trade documents' refusals less the partner, then the question.
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, {}, {}, in.clerkText.trimmed(), in.warehouseText.trimmed(),
                                    approve);
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  // Appended after the checks that TradeSaveRequest has already put in the request, so the
  // question keeps its place behind them.
  r.checks << SaveConfirmation(spec, approve);
  const bool overflow = in.overflow;
  // The callback refers to the caller's input and must not be kept beyond this call. It writes the
  // number it is handed, not in.number, because the save may have drawn a fresh one.
  r.write = [&in, overflow](const QString& number) -> qint64 {
    const QString note = in.note.trimmed().left(200);
    // Both branches write the same header with status 0 and an empty checker and approval date.
    // Approval is a separate step, so a header must not be inserted as already approved.
    if (overflow)
      return InsertRow("tzb_byd", {{"gl_djh", number}, {"ck_sn", in.warehouseSn}, {"by_byrq", in.date.left(10)},
                                   {"by_status", 0}, {"by_checker", QString()}, {"by_chkrq", QString()},
                                   {"u_sn", in.clerkSn}, {"by_note", note}, {"a_name", Op()}});
    return InsertRow("tzb_bsd", {{"gl_djh", number}, {"ck_sn", in.warehouseSn}, {"bs_bsrq", in.date.left(10)},
                                 {"bs_status", 0}, {"bs_checker", QString()}, {"bs_chkrq", QString()},
                                 {"u_sn", in.clerkSn}, {"bs_note", note}, {"a_name", Op()}});
  };
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApproveLossOverflowNumber(const QString& number) {
  const TDocSpec* spec = LossOverflowSpecOf(number);
  // A number with neither prefix is answered with NoLines instead of an exception.
  return spec ? ApproveOne(*spec, number) : ApproveOutcome::NoLines;
}

QStringList ApproveAllLossOverflow(const QList<TListedDoc>& docs) {
  // The description is looked up for each number, so one list may mix losses and overflows.
  // CanCheckDoc is handed over as the test on a document's number and date.
  return ApproveAllBy([](const QString& n) { return LossOverflowSpecOf(n); }, docs,
                      [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
}

QString RedatePendingLossOverflow(const QString& number, const QString& newDate) {
  const TDocSpec* spec = LossOverflowSpecOf(number);
  if (!spec) throw AppError(QStringLiteral("单据%1不是报损单或报溢单！").arg(number));
  // Only the day is passed on: "2024-05-01 08:30" becomes "2024-05-01".
  return RedatePendingDoc(*spec, number, newDate.left(10));
}

// ---------------------------------------------------------------- line entry

TLossContext PendingLossContext(const QString& number) {
  TLossContext c;
  // Any number that does not start with BY is taken as a loss here, so callers should pass only
  // numbers of these two kinds.
  c.overflow = IsOverflowNumber(number);
  c.number = number;
  c.pending = true;
  // The warehouse comes from the saved header, so new lines are priced and stock is shown for the
  // document's own warehouse, whatever is selected on the entry tab.
  c.warehouse = QueryScalar(QStringLiteral("select ck_sn from ") + HeaderTable(c.overflow) +
                                QStringLiteral(" where gl_djh=? order by id limit 1"),
                            {number});
  c.date = QueryScalar(QStringLiteral("select ") + DateCol(c.overflow) + QStringLiteral(" from ") + HeaderTable(c.overflow) +
                           QStringLiteral(" where gl_djh=? order by id limit 1"),
                       {number})
               .left(10);
  return c;
}

QString LossPickerGoodsSql(bool byClass, const QString& sortColumn, bool descending) {
  // The inner join starts at the stock rows, so goods without one in the warehouse do not appear.
  // Values are bound as warehouse, then class if byClass is set. The direction applies to the
  // chosen column only; k.id then settles ties, so equal values keep a steady order.
  return QStringLiteral("select g.*, k.kc_sl from tzb_kcsp k join tzb_goods g on g.g_sn=k.g_sn "
                        "where k.ck_sn=? and coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'") +
         (byClass ? QStringLiteral(" and g.gc_sn=?") : QString()) + QStringLiteral(" order by ") + LossSortExpr(sortColumn) +
         (descending ? QStringLiteral(" desc") : QString()) + QStringLiteral(", k.id");
}

QString LossStagingSql() {
  // Rows must match both the operator bound as the value and the key returned by qw_wkey(); a null
  // w_key counts as an empty one. Changes to this condition belong in TakeLossStaging too, or the
  // picker would show other rows than it turns into lines.
  return QStringLiteral("select t.id, t.g_sn, t.ts_sl, t.ts_note, g.g_name, g.dw_name, g.gg_name, g.color_name from "
                        "tzb_tempspxf2 t left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                        "g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
}

qint64 StageLossGoods(const QString& goods, double typedQty, const QString& note) {
  // No refusal happens here, so a caller with a typed quantity has to check it first, as
  // SaveLossLine does. Price and amount are staged as 0, because the cost is looked up only when
  // the rows become lines.
  const double qty = posting::KeptQty(typedQty);
  return InsertRow("tzb_tempspxf2", {{"g_sn", goods},
                                    {"ts_sl", qty},
                                    {"ts_note", SanitizeName(note.trimmed()).left(64)},
                                    {"ts_dj", 0},
                                    {"ts_zje", 0},
                                    {"ts_dzl", 0},
                                    {"a_name", Op()}});
}

QString TakeLossStaging(const TLossContext& c) {
  const TDocSpec& spec = LossOverflowSpec(c.overflow);
  const QString L = LineTable(c.overflow);
  // TakeStagingInto supplies the number, which may differ from c.number, so the lines are written
  // under the parameter. Reading the rows, inserting the lines and clearing the staging belong
  // together: split up, a failure could lose rows or add them twice.
  const auto copy = [&](const QString& number) {
    // The price of each line is the warehouse's cost of this moment; a goods without a stock
    // row there gives no line (the picker lists none).
    TQuery t;
    // Taking the lowest stock row id gives one cost per staged row even when the warehouse holds
    // several stock rows for the goods. The columns are read by position below: goods, quantity,
    // note, operator, cost.
    OpenQuery(t,
              QStringLiteral("select t.g_sn, t.ts_sl, t.ts_note, t.a_name, k.kc_cbj from tzb_tempspxf2 t join tzb_kcsp k on "
                             "k.id=(select min(k2.id) from tzb_kcsp k2 where k2.g_sn=t.g_sn and k2.ck_sn=?) "
                             "where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id"),
              {c.warehouse, Op()});
    for (const QVariantList& r : t.rows()) {
      const double qty = posting::Num(r.value(1));
      const double price = posting::Num(r.value(4));
      // Each staged row becomes its own line, so goods staged twice give two lines. A quantity of
      // 3 at a cost of 2.5 is stored with price 2.5 and amount 7.5.
      ExecSql(QStringLiteral("insert into ") + L + QStringLiteral(" (gl_djh, g_sn, ") + KindCol(c.overflow, "sl") +
                  QStringLiteral(", ") + KindCol(c.overflow, "dj") + QStringLiteral(", ") + KindCol(c.overflow, "zje") +
                  QStringLiteral(", ") + KindCol(c.overflow, "note") + QStringLiteral(", a_name) values (?,?,?,?,?,?,?)"),
              {number, r.value(0), qty, price, LossAmount(price, qty), r.value(2), r.value(3)});
    }
    ClearStaging();
  };
  return TakeStagingInto(spec, c.pending, c.number, c.date, copy);
}

TLossLineValues LossLineStart(LossLineMode mode, const TLossContext& c, const QString& goods, qint64 rowId) {
  TLossLineValues v;
  v.goods = goods;
  v.rowId = rowId;
  // A new staging row has nothing to read and keeps the defaults, quantity 1 and an empty note.
  // The other modes select their columns under the names sl and note, so one block below reads
  // them all.
  if (mode != LossLineMode::StagedAdd) {
    TQuery r;
    if (mode == LossLineMode::StagedModi)
      OpenQuery(r, QStringLiteral("select g_sn, ts_sl as sl, ts_note as note from tzb_tempspxf2 where ") + posting::OwnWorkRowById(), {rowId});
    else
      OpenQuery(r,
                QStringLiteral("select g_sn, ") + KindCol(c.overflow, "sl") + QStringLiteral(" as sl, ") +
                    KindCol(c.overflow, "note") + QStringLiteral(" as note from ") + LineTable(c.overflow) +
                    QStringLiteral(" where id=?"),
                {rowId});
    // If the row no longer exists, the goods passed in and the default values stay.
    if (!r.eof()) {
      v.goods = r.text(QStringLiteral("g_sn"));
      v.qty = r.num(QStringLiteral("sl"));
      v.note = r.text(QStringLiteral("note"));
    }
  }
  // Looked up last, because the goods code may just have been replaced by the one stored in the
  // row. The figure is for display; saving the line does not test it.
  v.stock = StockOf(c.warehouse, v.goods);
  return v;
}

bool SaveLossLine(LossLineMode mode, const TLossContext& c, const TLossLineValues& typed) {
  TLossLineValues v = typed;
  // The quantity is brought to its stored form before the check, so the refusal judges the figure
  // that would really be written.
  v.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(v.qty, QStringLiteral("数量")); !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  const TDocSpec& spec = LossOverflowSpec(c.overflow);
  const QString note = SanitizeName(v.note.trimmed()).left(64);
  const QString L = LineTable(c.overflow);
  // The amount follows the price the line took when it was added, not today's cost.
  const auto writeLine = [&](const QString* op, QVariantList& p) {
    // Reads the price stored in the line itself. With a stored price of 12.5, changing the
    // quantity from 2 to 4 gives an amount of 50, even if the warehouse's cost is 13 by now.
    const double price = QueryNumber(QStringLiteral("select coalesce(") + KindCol(c.overflow, "dj") +
                                         QStringLiteral(",0) from ") + L + QStringLiteral(" where id=?"),
                                     {v.rowId});
    QString sql = KindCol(c.overflow, "sl") + QStringLiteral("=?, ") + KindCol(c.overflow, "zje") + QStringLiteral("=?, ") +
                  KindCol(c.overflow, "note") + QStringLiteral("=?");
    // The values must follow the order of the placeholders above: quantity, amount, note, and then
    // the operator if one is given.
    p << v.qty << LossAmount(price, v.qty) << note;
    // Without an operator the line's a_name is left as it is.
    if (op) {
      sql += QStringLiteral(", a_name=?");
      p << *op;
    }
    return sql;
  };
  switch (mode) {
    case LossLineMode::Entry:
    case LossLineMode::Pending:
      // Both document modes share this call and differ in the pending flag. It receives only the
      // set part of the update from writeLine, and the row id separately.
      return WriteStockDocLine(spec, mode == LossLineMode::Pending, c.number, L, v.rowId, writeLine);
    case LossLineMode::StagedAdd:
      // The raw note is passed because StageLossGoods cleans and shortens it itself.
      StageLossGoods(v.goods, v.qty, v.note);
      return true;
    case LossLineMode::StagedModi:
      // The operator and work key conditions keep the update to the operator's own staging row,
      // even if the id belongs to another. Price and amount are left alone, as they are set when
      // the row becomes a line.
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_sl=?, ts_note=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {v.qty, note, v.rowId, Op()});
      return true;
  }
  return true;
}

// ---------------------------------------------------------------- lists

QString LossDraftLinesSql(bool overflow) {
  // The operator condition keeps apart the drafts of two operators who have the same number on
  // screen.
  return QStringLiteral("select ") + LossLineCols(overflow) + QStringLiteral(" from ") + LineTable(overflow) +
         QStringLiteral(" l") + kLossGoodsJoin + QStringLiteral(" where l.gl_djh=? and l.a_name=? order by l.id");
}

QString LossLinesSql(bool overflow) {
  return QStringLiteral("select ") + LossLineCols(overflow) + QStringLiteral(" from ") + LineTable(overflow) +
         QStringLiteral(" l") + kLossGoodsJoin + QStringLiteral(" where l.gl_djh=? order by l.id");
}

TQueryStatement PendingLossOverflowStatement(const QString& key) {
  TQueryStatement st;
  QStringList parts;
  // Losses come first, then overflows, and the values gather in that order. For a bound operator
  // with a key, each half adds the operator and the pattern twice, so the statement binds six
  // values; without a key it binds two.
  for (const bool overflow : {false, true}) {
    QString where = QStringLiteral(" where coalesce(h.") + KindCol(overflow, "status") + QStringLiteral(",0)=0");
    LossWarehouseRule(where, st.params);
    LossKeyWhere(key, QStringLiteral("h.") + KindCol(overflow, "note"), where, st.params);
    parts << QStringLiteral("select ") + LossHeaderCols(overflow) + QStringLiteral(", '") +
                 (overflow ? QStringLiteral("商品报溢") : QStringLiteral("商品报损")) + QStringLiteral("' as djlx from ") +
                 HeaderTable(overflow) + QStringLiteral(" h") + where;
  }
  // The sort stands after the whole union and covers both kinds, using the shared column name
  // gl_djh.
  st.sql = parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by gl_djh");
  return st;
}

TQueryStatement LossQueryStatement(int view, const TLossFilter& f, const QString& key) {
  TQueryStatement st;
  QString where;
  // The values for the date range, bound operator, warehouse and handler come first. Whatever a
  // view adds must append its text and its values in the same order.
  LossApprovedWhere(f, where, st.params);
  const QString H = HeaderTable(f.overflow);
  const QString L = LineTable(f.overflow);
  switch (view) {
    case 0:
      LossKeyWhere(key, QStringLiteral("h.") + KindCol(f.overflow, "note"), where, st.params);
      st.sql = QStringLiteral("select ") + LossHeaderCols(f.overflow) + QStringLiteral(" from ") + H + QStringLiteral(" h") +
               where + QStringLiteral(" order by h.gl_djh desc");
      break;
    case 1:
      // The summary and the line view search the line's note, while the document list searches the
      // header's.
      LossKeyWhere(key, QStringLiteral("l.") + KindCol(f.overflow, "note"), where, st.params);
      // The stocktaking's own losses are summed only on request.
      if (!f.overflow)
        where += f.stocktaking == QLatin1String("1") ? QStringLiteral(" and coalesce(h.bs_note,'')=?")
                                                     : QStringLiteral(" and coalesce(h.bs_note,'')<>?");
      // Pushed after the key's values because its condition stands after theirs. A header without
      // a note counts as an ordinary loss, and overflows get neither the condition nor the value.
      if (!f.overflow) st.params << kStocktakingLossNote;
      // The goods columns can stand beside the sum because the join finds one goods row per code,
      // so they are the same throughout a group.
      st.sql = QStringLiteral("select l.g_sn, sum(l.") + KindCol(f.overflow, "sl") +
               QStringLiteral(") as sl, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, g.g_bz from ") + L +
               QStringLiteral(" l join ") + H + QStringLiteral(" h on h.gl_djh=l.gl_djh") + kLossGoodsJoin + where +
               QStringLiteral(" group by l.g_sn order by l.g_sn");
      break;
    // Any view other than 0 and 1 lands here and gives one row per line, with the header's columns
    // repeated on each.
    default:
      LossKeyWhere(key, QStringLiteral("l.") + KindCol(f.overflow, "note"), where, st.params);
      st.sql = QStringLiteral("select ") + LossHeaderCols(f.overflow) + QStringLiteral(", ") + LossLineCols(f.overflow) +
               QStringLiteral(" from ") + L + QStringLiteral(" l join ") + H + QStringLiteral(" h on h.gl_djh=l.gl_djh") +
               kLossGoodsJoin + where + QStringLiteral(" order by h.gl_djh desc, l.id");
      break;
  }
  return st;
}

TQueryStatement LossGoodsRowsStatement(const TLossFilter& f, const QString& key, const QString& goods) {
  TQueryStatement st;
  QString where;
  LossApprovedWhere(f, where, st.params);
  // Uses the same filter and line note search as the summary, so the key narrows these rows as it
  // narrowed the sums.
  LossKeyWhere(key, QStringLiteral("l.") + KindCol(f.overflow, "note"), where, st.params);
  where += QStringLiteral(" and l.g_sn=?");
  // The goods code is the last value because its condition is the last one appended.
  st.params << goods;
  st.sql = QStringLiteral("select ") + LossHeaderCols(f.overflow) + QStringLiteral(", ") + LossLineCols(f.overflow) +
           QStringLiteral(" from ") + LineTable(f.overflow) + QStringLiteral(" l join ") + HeaderTable(f.overflow) +
           QStringLiteral(" h on h.gl_djh=l.gl_djh") + kLossGoodsJoin + where + QStringLiteral(" order by h.id desc, l.id");
  return st;
}
