/*
 * Writes and lists requisition and department return documents, with lines in tzb_bmlysp and
 * headers in tzb_bmlyd. Picked goods are first staged in tzb_tempspxf2 under the operator's name,
 * then a commit copies them either into a draft, which has lines but no header, or into a pending
 * document, whose header total is then recomputed. Saving a draft adds its header, and the specs
 * tell the shared document code which columns, rights, texts and approval apply. A return line
 * keeps the id of the requisition line it came from, and the open-line rules compare what that
 * line issued, took back and wrote off.
 */
#include "production/bmlylogic.h"

#include "base/writecheck.h"
#include "document/linegate.h"

#include <QDate>

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/barcode.h"
#include "document/costline.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/staging.h"
#include "ledger/postingutil.h"
#include "ledger/requisitionpost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

namespace {

QString bmlyOp() { return Session().CurOperatorName; }
bool bmlyShortAllowed() { return IsTrueText(Session().AllowZeroStockOut); }

// "(values (?,?),..)": the picked items in the order picked, each as (its place, the item), their
// values appended to params; columns column1 and column2.
template <typename Items>
QString bmlyPickedValues(const Items& items, QVariantList& params) {
  // An empty list would give "(values )", which is not valid SQL, so callers test for an empty
  // list before running the text built here.
  QString sql = QStringLiteral("(values ");
  for (qsizetype at = 0; at < items.size(); ++at) {
    sql += (at ? QStringLiteral(",(?,?)") : QStringLiteral("(?,?)"));
    // The place travels as a column because a joined read need not give the rows back in the order
    // of the values list.
    params << qint64(at) << items[at];
  }
  return sql + QStringLiteral(")");
}

// Draft "删除" takes the operator's other lines of that goods too; a pending document's
// command takes the one line.
void bmlyDeleteGoodsLines(const TLineScope& scope, qint64 lineId) {
  // Does nothing for a pending scope. In a draft it widens the deletion of one line to the
  // operator's lines of the same goods, through the gated delete.
  if (!scope.pending()) GatedGoodsRowsDelete(RequisitionSpec(), QStringLiteral("tzb_bmlysp"), scope, lineId);
}

// Base of the specs below. The two document kinds differ in prefix, right numbers and document
// name here; the pending filter, approval function and total's sign are added by the callers.
TDocSpec bmlyBaseSpec(const QString& kindPrefix, int entry, int approve, int cancel, const QString& docName) {
  TDocSpec s;
  // Must come first: the assignments after it replace whatever the kind has filled in for the same
  // fields.
  FillSpecFromKind(s, kindPrefix);
  s.clash = DocClashRule::HeaderOrLines;
  s.warehouseCol = QStringLiteral("ck_sn");
  s.rights.module = QStringLiteral("scjg");
  // One right covers entering a document and adding to or deleting from a pending one, so changing
  // the entry number moves all three together.
  s.rights.entry = s.rights.pendingAdd = s.rights.pendingDelete = entry;
  s.rights.approve = approve;
  s.rights.cancel = cancel;
  // Two quantities are kept per line: ly_sl in the line's own unit and ly_zsl in base units. 2
  // boxes of 12 are ly_sl 2 and ly_zsl 24.
  s.line.qty = QStringLiteral("ly_sl");
  s.line.baseQty = QStringLiteral("ly_zsl");
  s.line.cost = QStringLiteral("ly_dj");
  s.line.totalCost = QStringLiteral("ly_zje");
  s.lineDeleting = bmlyDeleteGoodsLines;
  TDocTexts& t = s.texts;
  t.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
  t.askDeleteDoc = QStringLiteral("您确定要删除“待审核”单据吗！");
  t.askDeleteLine = QStringLiteral("您确定要删除当前选中的商品吗！");
  t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
  t.askApproveAll = QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
  t.logSavedPending = QStringLiteral("增加未审核") + docName;
  t.logLinesMid = QStringLiteral("，共");
  t.logLinesEnd = QStringLiteral("种商品");
  t.logDeleteDoc = QStringLiteral("删除") + docName + QStringLiteral("：");
  // Copied from the text set just above, so the order of these two lines matters.
  t.logDeleteEmptied = t.logDeleteDoc;
  t.futureDate1 = QStringLiteral("您选择的日期：");
  t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
  t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
  t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
  t.noRightLineEdit = t.noRightDelete = QStringLiteral("您没有权限进行此操作！");
  return s;
}

// A return's or scrap document's total is the negated sum of its lines.
void bmlyRecompute(const QString& number, double sign) {
  // The status condition leaves an approved header's total as it is. With sign -1, lines of 20 and
  // 10 store -30; a document whose last line is gone gets 0 instead of null.
  ExecSql(QStringLiteral("update tzb_bmlyd set ly_zje=?*coalesce((select sum(coalesce(ly_zje,0)) from tzb_bmlysp "
                         "where gl_djh=?),0) where gl_djh=? and coalesce(ly_status,0)=0"),
          {sign, number, number});
}

}  // namespace

// Built once, on the first call, and shared by reference from then on. Settings that may change
// during the session therefore belong inside the lambdas, which read them when they run, and not
// in the fields.
const TDocSpec& RequisitionSpec() {
  static const TDocSpec spec = [] {
    TDocSpec s = bmlyBaseSpec(QStringLiteral("LY"), 12, 20, 31, QStringLiteral("部门领用单"));
    s.pendingFilter = QStringLiteral("coalesce(h.ly_flag,0)=1");
    s.approve = ApproveRequisition;
    // An empty shortage text means there is nothing to object to. Otherwise the same text becomes
    // a question the operator can accept when short stock is allowed, or a refusal when it is not.
    s.approvalChecks = [](const QString& number, const TQuery& header) -> QList<TDocCheck> {
      const QString shortage = CheckDocStock(number, header.text(QStringLiteral("ck_sn")), QStringLiteral("LY"));
      if (shortage.isEmpty()) return {};
      return {bmlyShortAllowed() ? TDocCheck::question(shortage) : TDocCheck::refuse(shortage)};
    };
    // Requisition totals are stored positive, the plain sum of the lines.
    s.recomputeHeader = [](const QString& number) { bmlyRecompute(number, 1.0); };
    return s;
  }();
  return spec;
}

// Mirrors the requisition's spec with ly_flag -1 and a negated total. It sets no stock check of
// its own before approval.
const TDocSpec& DeptReturnSpec() {
  static const TDocSpec spec = [] {
    TDocSpec s = bmlyBaseSpec(QStringLiteral("LT"), 14, 22, 33, QStringLiteral("部门退回单"));
    s.pendingFilter = QStringLiteral("coalesce(h.ly_flag,0)=-1");
    s.approve = ApproveRequisitionReturn;
    s.recomputeHeader = [](const QString& number) { bmlyRecompute(number, -1.0); };
    return s;
  }();
  return spec;
}

// Starts from a copy of the return's spec and changes the prefix and the approval. Rights, texts,
// the pending filter on ly_flag -1 and the negated total stay the return's, so a later change to
// DeptReturnSpec reaches scrap documents too.
const TDocSpec& ScrapSpec() {
  static const TDocSpec spec = [] {
    TDocSpec s = DeptReturnSpec();
    s.prefix = QStringLiteral("LF");
    s.approve = ApproveScrap;
    return s;
  }();
  return spec;
}

// Since returns and scrap documents share ly_flag -1, the number's first two letters are what
// separates them. Case is ignored, so "lf..." gives the scrap spec; any other prefix, or an empty
// number, falls through to the requisition.
const TDocSpec& BmlySpecOf(const QString& number) {
  const QString p = number.left(2).toUpper();
  if (p == QLatin1String("LF")) return ScrapSpec();
  if (p == QLatin1String("LT")) return DeptReturnSpec();
  return RequisitionSpec();
}

// Only the exact texts "0" and "False" switch this off. Any other value, an empty one included,
// means that saving also approves.
bool BmlyApproveOnSave() {
  const QString v = Session().ApproveOnSave;
  return v != QLatin1String("0") && v != QLatin1String("False");
}

// ---------------------------------------------------------------- requisition lines

double BmlyStock(const QString& goods, const QString& warehouse) {
  // Reads the stock row with the lowest id and gives 0 when the warehouse has none. Duplicate rows
  // are not added up, and the candidate list and the kit issue join the same lowest row, so the
  // figures agree.
  return QueryNumber(QStringLiteral("select coalesce((select kc_sl from tzb_kcsp where g_sn=? and ck_sn=? order by id "
                                    "limit 1),0)"),
                     {goods, warehouse});
}

// How many base units one of the given unit holds. With extra units switched off, or no unit
// given, it is 1 and the quantity counts as base units already.
double BmlyUnitFactor(const QString& goods, const QString& unit) {
  if (!IsTrueText(Session().ExtraUnitsEnabled) || unit.isEmpty()) return 1.0;
  return posting::UnitFactor(GetUnitFactor(goods, unit));
}

namespace {

QString bmlyBaseUnit(const QString& goods) {
  // Takes the goods row with the lowest id, the same choice the list queries make with min(id), so
  // a duplicated goods code shows one unit everywhere.
  return QueryScalar(QStringLiteral("select dw_name from tzb_goods where g_sn=? order by id limit 1"), {goods});
}

}  // namespace

// Writes one requisition line, staged, draft or pending according to the mode. An empty result
// means it was written, a text is the refusal to show, and "-" means that the operator said no to
// the short-stock question. A line that the gate no longer lets through ends in an exception
// instead.
QString SetRequisitionLine(const TBmlyLineInput& typed) {
  TBmlyLineInput in = typed;
  // Everything below works on this quantity and not on the typed one, so the checks judge the same
  // figure that gets stored.
  in.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(in.qty, QStringLiteral("数量"), {{in.cost, QStringLiteral("单价")}},
                                                    kBmlyQtyRefusal);
      !r.isEmpty())
    return r;
  // The unit is settled before the factor, the barcode and the stored dw_name are derived, so all
  // three describe the same unit.
  const QString unit = in.unit.isEmpty() ? bmlyBaseUnit(in.goods) : in.unit;
  const double factor = BmlyUnitFactor(in.goods, unit);
  // The stock is in base units: a line of 2 boxes of 12 needs 24 of it.
  if (posting::QtyExceeds(in.qty * factor, BmlyStock(in.goods, in.warehouse))) {
    if (!bmlyShortAllowed()) return kBmlyShortStop;
    // The caller has to tell this mark from a real message: the operator has already answered, so
    // there is nothing more to show.
    if (!AskYesNo(kBmlyShortAsk)) return QStringLiteral("-");
  }
  const TCostLine c = CostLineOf(in.qty, factor, in.cost);
  const QString barcode = GetUnitBarcode(in.goods, unit);
  // Cut to 32 characters after trimming, so leading blanks do not use up the room.
  const QString remark = in.remark.trimmed().left(32);
  // Opened after the question above, so no transaction is held while a dialog waits for the
  // operator.
  Transaction tx;
  switch (in.mode) {
    case BmlyLineMode::StageAdd:
      // ts_sl is in the chosen unit, ts_zsl in base units, and ts_zhdj is the factor between them.
      // The commit copies these columns into the document as they are, so they have to agree with
      // each other here.
      posting::InsertRow("tzb_tempspxf2", {{"g_sn", in.goods},
                                           {"ts_dj", c.unitCost},
                                           {"t_ph", remark},
                                           {"ts_sl", c.qty},
                                           {"ts_zje", c.amount},
                                           {"ts_dzl", 0},
                                           {"a_name", bmlyOp()},
                                           {"ts_zsl", c.baseQty},
                                           {"ts_zhdj", c.factor},
                                           {"dw_name", unit},
                                           {"g_sptm", barcode}});
      break;
    case BmlyLineMode::StageModify:
      // The row id is not enough on its own: the row must also carry this operator's name and the
      // current w_key, so another operator's staged rows stay untouched.
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_dj=?, t_ph=?, ts_sl=?, ts_zje=?, ts_zsl=?, ts_zhdj=?, dw_name=?, "
                             "g_sptm=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {c.unitCost, remark, c.qty, c.amount, c.baseQty, c.factor, unit, barcode, in.rowId, bmlyOp()});
      break;
    case BmlyLineMode::Draft:
    // Drafts and pending documents keep their lines in the same table, so one update serves both.
    // What differs is the scope given to the gate, the operator stamp and the header total.
    case BmlyLineMode::Pending: {
      const bool pending = in.mode == BmlyLineMode::Pending;
      // Checked inside the transaction, because the document may have been approved or deleted
      // since its line dialog was opened.
      if (pending) RequirePendingDocInWrite(RequisitionSpec(), in.number);
      // The order must follow the column list in the update below. The operator's name goes last
      // because ", a_name=?" is appended at the end for pending lines.
      QVariantList values{remark, c.qty, c.unitCost, c.amount, c.baseQty, c.factor, unit, barcode};
      if (pending) values << bmlyOp();
      // Zero updated rows means the gate's condition no longer matched the line. The exception
      // leaves before the commit, so the refusal cannot pass for a successful edit.
      if (GatedLineUpdate(RequisitionSpec(), QStringLiteral("tzb_bmlysp"), TLineScope::Of(pending, in.number), in.rowId,
                          QStringLiteral("t_ph=?, ly_sl=?, ly_dj=?, ly_zje=?, ly_zsl=?, g_zhxs=?, dw_name=?, g_sptm=?") +
                              (pending ? QStringLiteral(", a_name=?") : QString()),
                          values) == 0)
        throw AppError(LineGateRefusedText());
      // A draft has no header yet, and its total is summed when it is saved. A pending document
      // already has one, which must follow the changed line in the same transaction.
      if (pending) bmlyRecompute(in.number, 1.0);
      break;
    }
  }
  tx.commit();
  return {};
}

void RequisitionCandidates(TQuery& list, const QString& warehouse, bool byClass, const QString& classSn) {
  // The inner join drops goods without a stock row in the warehouse. Goods marked in g_jy and the
  // code 00000000 are left out as well.
  QString sql = QStringLiteral(
      "select g.g_sn, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.color_name, g.g_sptm, g.g_pjjj, k.kc_sl, g.gc_sn from "
      "tzb_goods g join tzb_kcsp k on k.id=(select min(k2.id) from tzb_kcsp k2 where k2.g_sn=g.g_sn and k2.ck_sn=?) "
      "where coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'");
  QVariantList params{warehouse};
  // When short stock is not allowed, goods at zero or below are not offered at all, which spares
  // the operator a refusal later.
  if (!bmlyShortAllowed()) sql += QStringLiteral(" and coalesce(k.kc_sl,0)>0");
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=?");
    // Added together with its condition, since the placeholders are matched by position and the
    // warehouse comes first.
    params << classSn;
  }
  OpenQuery(list, sql + QStringLiteral(" order by coalesce(g.g_cgpl,0) desc, g.g_sn"), params);
}

// Stages one base unit of each picked goods. The picks are sorted first, with at most one dialog
// for all short goods; then the rows are priced and inserted in a single transaction. Goods
// skipped as short are not an error: the result is still empty, and the count tells how many were
// taken.
QString StageRequisitionGoods(const QStringList& goods, const QString& warehouse, const QString& date, int* added) {
  // Set before the first return, so a refused batch reports 0 and not whatever the caller's
  // variable held.
  if (added) *added = 0;
  if (goods.size() > kMaxStagedGoods) return kBmlyBatchTooLarge;
  // One question (or refusal) for the whole action, at its first short goods.
  int shortAnswer = 0;  // 0 not asked, 1 add them, -1 skip them
  QStringList take;
  for (const QString& g : goods) {
    // One base unit is staged per goods, so that is all the stock has to cover. A stock of 0.5 is
    // short; a stock a hair under 1 from rounding is not.
    if (BmlyStock(g, warehouse) < 1 - posting::kQtyTolerance) {
      if (shortAnswer == 0) {
        if (!bmlyShortAllowed()) {
          ShowInfo(kBmlyShortStop);
          // Recorded as a skip, so the message appears once however many of the picked goods are
          // short.
          shortAnswer = -1;
        } else {
          shortAnswer = AskYesNo(kBmlyShortAsk) ? 1 : -1;
        }
      }
      // Passes over this goods only. Later picks with enough stock are still taken, and later
      // short ones follow the same answer without asking again.
      if (shortAnswer < 0) continue;
    }
    take << g;
  }
  Transaction tx;
  // The goods taken (in the order picked), their cost prices, units and barcodes by one read,
  // the staged rows written by one insert.
  QVariantList params{warehouse};
  // The warehouse is already in params because its placeholder stands in the select list, ahead of
  // the values; the helper appends the rest behind it. Turning the two round would bind the
  // warehouse as a picked item.
  const QString picked = bmlyPickedValues(take, params);
  QList<posting::Fields> staged;
  // With all goods skipped there is no valid values list to query, so the read is left out and the
  // insert gets an empty list.
  if (!take.isEmpty())
    for (const QVariantList& r : GetCostPricesOfRows(
             QStringLiteral("select p.column1 as i, p.column2 as g, ? as w, (select dw_name from tzb_goods where "
                            "g_sn=p.column2 order by id limit 1), (select g_sptm from tzb_goods where g_sn=p.column2 "
                            "order by id limit 1) from ") +
                 picked + QStringLiteral(" p"),
             params, date)) {
      // The select yields five columns, 0 to 4, and the cost price comes after them at 5. A column
      // added to the select moves this index and must be followed here.
      const TCostLine c = CostLineOf(1, 1, r.value(5).toDouble());
      staged << posting::Fields{{"g_sn", VariantText(r.value(1))},
                                {"ts_dj", c.unitCost},
                                {"ts_sl", 1},
                                {"ts_zje", c.amount},
                                {"ts_dzl", 0},
                                {"a_name", bmlyOp()},
                                {"ts_zhdj", 1},
                                {"ts_zsl", 1},
                                {"dw_name", VariantText(r.value(3))},
                                {"g_sptm", VariantText(r.value(4))},
                                {"t_ph", QString()}};
    }
  posting::InsertRows("tzb_tempspxf2", staged);
  tx.commit();
  // Counts the goods kept after the stock question, so a caller can see that some of its picks
  // were left out.
  if (added) *added = int(take.size());
  return {};
}

QString BmlyStagedSql() {
  // Takes one parameter, the operator. The goods are left-joined, so a staged row stays visible
  // even when its goods row is gone, and ordering by id keeps the order of picking.
  return QStringLiteral("select t.id, t.g_sn, g.g_name, t.dw_name, t.ts_dj, t.ts_sl, t.ts_zje, t.t_ph, t.ghs_sn, t.t_zp, "
                        "t.ts_zhdj from tzb_tempspxf2 t left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods "
                        "g2 where g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
}

namespace {

// Moves the staged rows into a document and gives back the number they went under. The same write
// step runs on two paths: a draft goes through AddUnderNumber, which passes the number to use,
// while a pending document keeps its own number and is written in a transaction opened here.
QString bmlyCommit(const TDocSpec& spec, const QString& shownNumber, const QString& date, bool pendingDoc,
                   bool isReturn) {
  const QString op = bmlyOp();
  const auto write = [&](const QString& number) {
    if (isReturn) {
      // A requisition line is returned once per document: the approval adds each line's quantity.
      ExecSql(QStringLiteral("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, a_name, ly_flag, t_ph, ly_hhsl, "
                             "ly_qxsl, gl_djh2, id2, g_zhxs, ly_zsl, dw_name, g_sptm) select ?, t.g_sn, t.ts_sl, t.ts_dj, "
                             "t.ts_zje, t.a_name, -1, t.t_ph, 0, 0, t.t_zp, cast(t.ghs_sn as integer), t.ts_zhdj, t.ts_zsl, "
                             "t.dw_name, t.g_sptm from tzb_tempspxf2 t where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() and cast(t.ghs_sn as integer) not "
                             "in (select coalesce(id2,0) from tzb_bmlysp where gl_djh=?) and t.id=(select min(t2.id) from "
                             "tzb_tempspxf2 t2 where t2.a_name=t.a_name and coalesce(t2.w_key,'')=coalesce(t.w_key,'') and t2.ghs_sn=t.ghs_sn) order by t.id"),
              {number, op, number});
    } else {
      // Copied without a filter for duplicates: the same goods staged twice become two requisition
      // lines. The flag 1 and the empty gl_djh2 set them apart from return lines.
      ExecSql(QStringLiteral("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, a_name, ly_flag, t_ph, gl_djh2, "
                             "g_zhxs, ly_zsl, dw_name, g_sptm) select ?, t.g_sn, t.ts_sl, t.ts_dj, t.ts_zje, t.a_name, 1, "
                             "t.t_ph, '', t.ts_zhdj, t.ts_zsl, t.dw_name, t.g_sptm from tzb_tempspxf2 t where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() "
                             "order by t.id"),
              {number, op});
    }
    // Done after the insert, so the sum includes the new lines. A draft is skipped because it has
    // no header to update.
    if (pendingDoc) bmlyRecompute(number, isReturn ? -1.0 : 1.0);
    ClearOperatorTemp();
  };
  // The returned number may differ from the one shown, so callers should go on with the result and
  // not with the number they passed in.
  if (!pendingDoc) return AddUnderNumber(spec, shownNumber, date, write);
  Transaction tx;
  // Stops the copy if the document is no longer pending. It runs before the write, so the staged
  // rows are not touched in that case.
  RequirePendingDocInWrite(spec, shownNumber);
  write(shownNumber);
  tx.commit();
  return shownNumber;
}

}  // namespace

QString CommitStagedRequisition(const QString& number, const QString& date, bool pendingDoc) {
  return bmlyCommit(RequisitionSpec(), number, date, pendingDoc, false);
}

// The spec follows from the number here, so the same commit serves scrap documents as well as
// ordinary returns.
QString CommitStagedReturn(const QString& number, const QString& date, bool pendingDoc) {
  return bmlyCommit(BmlySpecOf(number), number, date, pendingDoc, true);
}

// ---------------------------------------------------------------- kit issue, barcode, delete

void KitProducts(TQuery& list) {
  // A goods counts as a kit when at least one tzb_plxx row names it. The min(id) condition lists a
  // duplicated goods code once.
  OpenQuery(list, QStringLiteral("select g.g_sn, g.g_name, g.g_jm, g.gg_name, g.dw_name, g.color_name from tzb_goods g "
                                 "where coalesce(g.g_jy,0)=0 and exists (select 1 from tzb_plxx p where p.g_sn=g.g_sn) "
                                 "and g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=g.g_sn) order by g.g_sn"));
}

void KitMaterials(TQuery& list, const QString& product) {
  // Left-joined, so a material without a goods row still shows with its code and quantity instead
  // of silently missing from the bill.
  OpenQuery(list,
            QStringLiteral("select p.id, p.pl_gsn, g.g_name, g.dw_name, g.gg_name, p.pl_sl, g.g_kc from tzb_plxx p left "
                           "join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=p.pl_gsn) where "
                           "p.g_sn=? order by p.id"),
            {product});
}

// Adds every material of a kit to the draft as requisition lines. It first looks for a short
// material and refuses or asks, then writes the lines and rounds the draft's amounts under one
// number. Each early return leaves the result without its done mark, so the caller can tell a
// stopped issue from a finished one.
TKitIssue IssueKit(const QString& shownNumber, const QString& date, const QString& warehouse, const QString& product,
                   double sets) {
  TKitIssue r;
  // Zero or negative sets would give no lines or negative ones, so they are turned away before the
  // bill is read.
  if (sets <= 0) {
    ShowInfo(kBmlyQtyRefusal);
    return r;
  }
  // A material short in the warehouse, first among those with a stock row there, then the
  // first without one. Each material goes out as the bill's quantity per set times the sets,
  // at the quantity decimals the stock is kept at; its amount follows that quantity.
  QString shortMaterial = QueryScalar(
      QStringLiteral("select k.g_sn from tzb_kcsp k join tzb_plxx p on p.pl_gsn=k.g_sn and p.g_sn=? where k.ck_sn=? and "
                     "coalesce(k.kc_sl,0)-") + posting::PerUnitQtySql(QStringLiteral("coalesce(p.pl_sl,0)"), QStringLiteral("?")) +
          QStringLiteral(" < 0 order by k.id limit 1"),
      {product, warehouse, sets});
  // The first query joins the stock rows and so cannot see a material that has none. This one
  // finds it, and ignores materials whose need rounds to 0, which would not be issued anyway.
  if (shortMaterial.isEmpty())
    shortMaterial = QueryScalar(QStringLiteral("select p.pl_gsn from tzb_plxx p where p.g_sn=? and not exists (select 1 "
                                               "from tzb_kcsp k where k.g_sn=p.pl_gsn and k.ck_sn=?) and ") +
                                    posting::PerUnitQtySql(QStringLiteral("coalesce(p.pl_sl,0)"), QStringLiteral("?")) +
                                    QStringLiteral(" > 0 order by p.id limit 1"),
                                {product, warehouse, sets});
  // One material is named even if several are short. For example, 3 per set times 4 sets needs 12;
  // a stock of 10 leaves -2, so that material is reported.
  if (!shortMaterial.isEmpty()) {
    if (!bmlyShortAllowed()) {
      ShowInfo(QStringLiteral("至少一个配料：") + shortMaterial + QStringLiteral("，库存数量小于出库数量，不能出库！"));
      return r;
    }
    if (!AskYesNo(QStringLiteral("至少一个配料：") + shortMaterial +
                  QStringLiteral("，库存数量小于出库数量，出库后将产生负库存，继续出库吗?")))
      return r;
  }
  const QString name = QueryScalar(QStringLiteral("select g_name from tzb_goods where g_sn=? order by id limit 1"), {product});
  // Format 'g' with 12 digits drops trailing zeros: 2 sets read "2" and 2.50 read "2.5".
  r.note = name + QStringLiteral("：【数量：") + QString::number(sets, 'g', 12) + QStringLiteral("】  配料领用出库。");
  // Read once, so the new lines and the later pass over the whole draft round in the same way.
  const bool totals = IsTrueText(Session().TotalsDecimalsOn);
  // The lambda takes its number as a parameter and must use that one: the number shown in the
  // window may no longer be the one the lines go under.
  r.number = AddUnderNumber(RequisitionSpec(), shownNumber, date, [&](const QString& number) {
    TQuery m;
    OpenQuery(m,
              QStringLiteral("select p.pl_gsn, p.pl_sl, g.dw_name, g.g_sptm, g.g_pjjj, k.id as kid, k.kc_cbj from tzb_plxx p "
                             "left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=p.pl_gsn) "
                             "left join tzb_kcsp k on k.id=(select min(k2.id) from tzb_kcsp k2 where k2.g_sn=p.pl_gsn and "
                             "k2.ck_sn=?) where p.g_sn=? order by p.id"),
              {warehouse, product});
    for (; !m.eof(); m.next()) {
      // Uses the per-unit rounding that the shortage queries apply in SQL, so what is issued
      // matches what was checked.
      const double qty = posting::PerUnitQty(m.num(QStringLiteral("pl_sl")), sets);
      // Less than the quantity decimals can show: nothing of it goes out (a line of 0 would
      // stop the approval).
      if (!(qty > 0)) continue;
      // Tests the joined row's id and not its cost, so a stock row with a cost of 0 keeps that 0.
      // The goods' own g_pjjj is used where the warehouse has no stock row.
      const double cost = m.field(QStringLiteral("kid")).isNull() ? m.num(QStringLiteral("g_pjjj"))
                                                                  : m.num(QStringLiteral("kc_cbj"));
      // Taken from the unrounded cost, so ly_zje may differ slightly from the rounded ly_dj times
      // ly_sl. Multiplying the rounded price would carry its rounding error into large quantities.
      const double amount = cost * qty;
      // The bill's quantities are in base units, so ly_sl equals ly_zsl and the factor is 1.
      posting::InsertRow("tzb_bmlysp", {{"gl_djh", number},
                                        {"g_sn", m.text(QStringLiteral("pl_gsn"))},
                                        {"ly_sl", qty},
                                        {"ly_zsl", qty},
                                        {"g_zhxs", 1},
                                        {"ly_dj", posting::RoundMoney(cost)},
                                        {"ly_zje", totals ? posting::RoundTotals(amount) : posting::RoundMoney(amount)},
                                        {"ly_flag", 1},
                                        {"dw_name", m.text(QStringLiteral("dw_name"))},
                                        {"g_sptm", m.text(QStringLiteral("g_sptm"))},
                                        {"t_ph", QString()},
                                        {"gl_djh2", QString()},
                                        {"a_name", bmlyOp()}});
    }
    // The whole draft's amounts rounded alike, also those of lines entered before.
    TQuery all;
    // Limited to the operator's own lines, since a draft belongs to the operator who entered it.
    OpenQuery(all, QStringLiteral("select id, ly_zje from tzb_bmlysp where gl_djh=? and a_name=?"), {number, bmlyOp()});
    for (; !all.eof(); all.next()) {
      const double v = all.num(QStringLiteral("ly_zje"));
      // Goes through the gate with a draft scope, as the other line edits do, instead of updating
      // the row directly.
      GatedLineUpdate(RequisitionSpec(), QStringLiteral("tzb_bmlysp"), TLineScope::Draft(number),
                      all.field(QStringLiteral("id")).toLongLong(), QStringLiteral("ly_zje=?"),
                      {totals ? posting::RoundTotals(v) : posting::RoundMoney(v)});
    }
  });
  // Reached after AddUnderNumber has returned, so an exception during the write cannot leave a
  // result marked as done.
  r.done = true;
  return r;
}

// Adds one scanned unit as a new draft line. A refusal or a "no" gives back the shown number with
// line id 0, which is how the caller recognises that nothing was added.
TBmlyScan AddScannedRequisitionLine(const QString& shownNumber, const QString& date, const QString& warehouse,
                                    const TBarcodeMatch& match, const QString& code) {
  TBmlyScan r{shownNumber, 0};
  const double factor = posting::UnitFactor(match.factor);
  // One scanned unit is worth factor base units: scanning a box of 12 with 10 in stock is short,
  // although just one piece was scanned.
  if (posting::QtyExceeds(factor, BmlyStock(match.goods, warehouse))) {
    if (!bmlyShortAllowed()) {
      ShowInfo(QStringLiteral("库存数量小于领用数量，不能出库！"));
      return r;
    }
    if (!AskYesNo(QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?"))) return r;
  }
  // The cost price is per base unit while ly_dj is per line unit. At 2.5 a piece, a box of 12
  // costs 30.
  const double cost = GetCostPrice(match.goods, warehouse, date) * factor;
  const QString unit = match.unit.isEmpty() ? bmlyBaseUnit(match.goods) : match.unit;
  r.number = AddUnderNumber(RequisitionSpec(), shownNumber, date, [&](const QString& number) {
    // The scanned code itself is stored as the line's barcode, and the new row's id is kept so the
    // caller can find the line it has just added.
    r.lineId = posting::InsertRow("tzb_bmlysp", {{"gl_djh", number},
                                                 {"g_sn", match.goods},
                                                 {"ly_sl", 1},
                                                 {"ly_dj", cost},
                                                 {"ly_zje", posting::RoundTotalsIfOn(cost)},
                                                 {"ly_flag", 1},
                                                 {"g_zhxs", factor},
                                                 {"ly_zsl", posting::KeptBaseQty(1, factor)},
                                                 {"dw_name", unit},
                                                 {"g_sptm", code},
                                                 {"gl_djh2", QString()},
                                                 {"a_name", bmlyOp()}});
  });
  return r;
}

void DeleteDraftGoodsLines(const TDocSpec& spec, const QString& number, qint64 lineId) {
  DeleteDraftLine(spec, number, lineId);
}

// ---------------------------------------------------------------- saves

namespace {

// Fills a save request and hands it to RunSaveFlow, which does the work. The lambdas hold
// references to the input and the spec, so the request must be used up before this function
// returns and must not be stored for later.
TSaveResult bmlySave(const TBmlyInput& in, bool isReturn) {
  const TDocSpec& spec = isReturn ? DeptReturnSpec() : RequisitionSpec();
  // Read once, so the question shown to the operator and the flag that decides on approval cannot
  // disagree.
  const bool approve = BmlyApproveOnSave();
  TSaveRequest r;
  r.number = in.number;
  r.date = in.date;
  r.approveOnSave = approve;
  r.warehouses = {in.warehouse};
  r.clerk = in.handler;
  // Listed from hard refusals to questions: lines, handler, warehouse and department come first,
  // the stock check next, and the confirmation is added last, when there is nothing left to object
  // to.
  r.checks = {
      [&spec, &in] {
        return DraftLineCount(spec, in.number) == 0 ? TDocCheck::refuse(spec.texts.noLines) : TDocCheck::pass();
      },
      [&in] { return in.handler.isEmpty() ? TDocCheck::refuse(kBmlyNoHandler) : TDocCheck::pass(); },
      [&in] { return in.warehouse.isEmpty() ? TDocCheck::refuse(kBmlyNoWarehouse) : TDocCheck::pass(); },
      [&in] { return in.dept.isEmpty() ? TDocCheck::refuse(kBmlyNoDept) : TDocCheck::pass(); }};
  // Added for requisitions only, because they take goods out of the warehouse and returns do not.
  if (!isReturn)
    r.checks << [&in] {
      // Applies the same rule as the approval check in RequisitionSpec. A change to one of them
      // should be made in the other, or saving and approving will judge a document differently.
      const QString shortage = CheckDocStock(in.number, in.warehouse, QStringLiteral("LY"));
      if (shortage.isEmpty()) return TDocCheck::pass();
      return bmlyShortAllowed() ? TDocCheck::question(shortage) : TDocCheck::refuse(shortage);
    };
  // Captures its two flags by value and asks in every case. The wording depends on whether the
  // save approves at once or leaves the document pending.
  r.checks << [approve, isReturn] {
    if (approve)
      return TDocCheck::question(
          QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产查询”功能中取消审核！"));
    return TDocCheck::question(
        isReturn ? QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的退回单，可以在“待审核退\r\n\r\n"
                                  "回单”面板中，进行修改及审核操作！")
                 : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的领用单，可以在“待审核领\r\n\r\n"
                                  "用单”面板中，进行修改及审核操作！"));
  };
  r.write = [&in, isReturn](const QString& number) -> qint64 {
    // Summed from the stored lines under the final number, not taken from the window, so the
    // header agrees with its lines.
    const double sum = QueryNumber(
        QStringLiteral("select coalesce(sum(coalesce(ly_zje,0)),0) from tzb_bmlysp where gl_djh=?"), {number});
    // The header goes in with status 0 and empty checker fields even when approval follows at
    // once; approving is a separate step on an existing pending document. A return stores the
    // negated sum and flag -1, as the pending filter and bmlyRecompute expect.
    ExecSql(QStringLiteral("insert into tzb_bmlyd (gl_djh, ck_sn, de_sn, u_sn, a_name, ly_rq, ly_zje, ly_note, ly_status, "
                           "ly_checker, ly_chkrq, ly_flag) values (?,?,?,?,?,?,?,?,0,'','',?)"),
            {number, in.warehouse, in.dept, in.handler, bmlyOp(), in.date.left(10), isReturn ? -sum : sum,
             SanitizeText(in.note.trimmed()).left(100), isReturn ? -1 : 1});
    // Must directly follow the insert, since another insert in between would change the id that is
    // returned.
    return LastInsertId().toLongLong();
  };
  r.canApprove = [&in](const QString& number) { return CanCheckDoc(number, in.date); };
  r.logPending = [&spec](const QString& number, int lines) {
    WriteLog(spec.texts.logSavedPending + number + spec.texts.logLinesMid + QString::number(lines) +
             spec.texts.logLinesEnd);
  };
  return RunSaveFlow(spec, r);
}

}  // namespace

TSaveResult SaveRequisition(const TBmlyInput& in) { return bmlySave(in, false); }
TSaveResult SaveDeptReturn(const TBmlyInput& in) { return bmlySave(in, true); }

// ---------------------------------------------------------------- returns

namespace {

// Open means that something is left after returns and write-offs. 10 issued with 4 returned is
// open; once the other 6 are written off, 10 > 4+6 fails and the line is closed. The text needs
// the line table under the alias r.
const char* const kBmthOpenLine = "coalesce(r.ly_sl,0) > coalesce(r.ly_hhsl,0)+coalesce(r.ly_qxsl,0)";
// Also written for the alias r. Status 1 with flag 1 demands an approved requisition, so lines of
// drafts and pending documents cannot be returned.
const char* const kBmthApprovedReq =
    "exists (select 1 from tzb_bmlyd h where h.gl_djh=r.gl_djh and coalesce(h.ly_status,0)=1 and h.ly_flag=1)";

}  // namespace

void ReturnCandidates(TQuery& list, const QString& warehouse, const QString& dept, const QString& number, bool byClass,
                      const QString& classSn) {
  // Lines already in this return or already staged are hidden, so one cannot be picked twice. The
  // coalesce around id2 matters: a single null in a "not in" list makes the test fail for every
  // row, and the picker would be empty.
  QString sql = QStringLiteral(
      "select r.id, r.gl_djh, r.g_sn, g.g_name, g.g_jm, g.gg_name, g.color_name, coalesce(r.g_sptm, g.g_sptm) as g_sptm, "
      "u.u_name, r.dw_name, r.ly_sl, coalesce(r.ly_hhsl,0) as ly_hhsl, r.ly_dj, r.g_zhxs, r.t_ph, g.gc_sn from tzb_bmlysp r "
      "join tzb_bmlyd h on h.id=(select min(h2.id) from tzb_bmlyd h2 where h2.gl_djh=r.gl_djh and "
      "coalesce(h2.ly_status,0)=1 and h2.ly_flag=1) left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 "
      "where g2.g_sn=r.g_sn) left join tzb_user u on u.u_sn=h.u_sn where h.ck_sn=? and h.de_sn=? and "
      "coalesce(r.ly_flag,0)=1 and coalesce(g.g_jy,0)=0 and r.g_sn<>'00000000' and ") +
                QString::fromLatin1(kBmthOpenLine) +
                QStringLiteral(" and r.id not in (select coalesce(id2,0) from tzb_bmlysp where gl_djh=?) and r.id not in "
                               "(select cast(ghs_sn as integer) from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and coalesce(ghs_sn,'')<>'')");
  // In the order of the placeholders: warehouse and department from the where clause, then the
  // document number, then the operator of the staged rows. The class, if given, follows.
  QVariantList params{warehouse, dept, number, bmlyOp()};
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=?");
    params << classSn;
  }
  OpenQuery(list, sql + QStringLiteral(" order by r.gl_djh, r.g_sn, r.id"), params);
}

double ReturnOutstanding(qint64 sourceLine) {
  return QueryNumber(QStringLiteral("select coalesce(ly_sl,0)-coalesce(ly_hhsl,0) from tzb_bmlysp where id=?"), {sourceLine});
}

// Return counterpart of SetRequisitionLine. The operator supplies quantity, cost and remark;
// goods, unit, factor and barcode are read from the requisition line, so a return cannot drift
// from what was issued. The early refusals leave before the commit with nothing written.
QString SetReturnLine(const TBmthLineInput& typed) {
  TBmthLineInput in = typed;
  in.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(in.qty, QStringLiteral("数量"), {{in.cost, QStringLiteral("单价")}},
                                                    kBmlyQtyRefusal);
      !r.isEmpty())
    return r;
  // The requisition line and what is left on it are read with the write's lock held: another
  // workstation's return approved meanwhile has brought back part of it.
  Transaction tx;
  TQuery src;
  OpenQuery(src, QStringLiteral("select r.gl_djh, r.g_sn, r.g_zhxs, r.dw_name, r.g_sptm from tzb_bmlysp r where r.id=? and "
                                "coalesce(r.ly_flag,0)=1"),
            {in.sourceLine});
  // Covers a line deleted since it was picked and also an id that belongs to a line of another
  // flag.
  if (src.eof()) return QStringLiteral("领用单中的该商品已不存在！");
  // What the approval lets a return bring back: neither returned nor written off, on an
  // approved requisition.
  if (const QString r = OverLimitRefusal(
          in.qty,
          QStringLiteral("select coalesce(r.ly_sl,0)-coalesce(r.ly_hhsl,0)-coalesce(r.ly_qxsl,0) from tzb_bmlysp r where "
                         "r.id=? and ") + QString::fromLatin1(kBmthApprovedReq),
          {in.sourceLine}, kBmthOverOutstanding, [](double v) { return posting::RoundQty(v); });
      !r.isEmpty())
    return r;
  // The quantity is in the requisition line's unit: returning 2 from a line issued in boxes of 12
  // brings back 24 base units.
  const TCostLine c = CostLineOf(in.qty, src.num(QStringLiteral("g_zhxs")), in.cost);
  const QString remark = SanitizeText(in.remark.trimmed()).left(60);
  const QString unit = src.text(QStringLiteral("dw_name"));
  const QString barcode = src.text(QStringLiteral("g_sptm"));
  switch (in.mode) {
    case BmlyLineMode::StageAdd:
      // ghs_sn carries the source line's id as text and t_zp its document number. The commit casts
      // ghs_sn back to an integer, so it must hold nothing but that id.
      posting::InsertRow("tzb_tempspxf2", {{"g_sn", src.text(QStringLiteral("g_sn"))},
                                           {"ts_dj", c.unitCost},
                                           {"ts_sl", c.qty},
                                           {"ts_zje", c.amount},
                                           {"ts_dzl", 0},
                                           {"a_name", bmlyOp()},
                                           {"t_ph", remark},
                                           {"ghs_sn", QString::number(in.sourceLine)},
                                           {"t_zp", src.text(QStringLiteral("gl_djh"))},
                                           {"ts_zsl", c.baseQty},
                                           {"ts_zhdj", c.factor},
                                           {"dw_name", unit},
                                           {"g_sptm", barcode}});
      break;
    case BmlyLineMode::StageModify:
      // The link to the source line is left as it was staged; quantity, cost and remark change,
      // and the derived columns are refreshed with them.
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_sl=?, ts_dj=?, ts_zje=?, t_ph=?, ts_zsl=?, ts_zhdj=?, dw_name=?, "
                             "g_sptm=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {c.qty, c.unitCost, c.amount, remark, c.baseQty, c.factor, unit, barcode, in.rowId, bmlyOp()});
      break;
    case BmlyLineMode::Draft:
    case BmlyLineMode::Pending: {
      const bool pending = in.mode == BmlyLineMode::Pending;
      // The spec comes from the number, so a pending scrap document is checked as what it is and
      // not as an ordinary return.
      if (pending) RequirePendingDocInWrite(BmlySpecOf(in.number), in.number);
      // Here the quantity comes first and the remark fourth, unlike in SetRequisitionLine. The
      // order belongs to the column list below, so the two lists cannot be swapped.
      QVariantList values{c.qty, c.unitCost, c.amount, remark, c.baseQty, c.factor, unit, barcode};
      if (pending) values << bmlyOp();
      if (GatedLineUpdate(BmlySpecOf(in.number), QStringLiteral("tzb_bmlysp"), TLineScope::Of(pending, in.number), in.rowId,
                          QStringLiteral("ly_sl=?, ly_dj=?, ly_zje=?, t_ph=?, ly_zsl=?, g_zhxs=?, dw_name=?, g_sptm=?") +
                              (pending ? QStringLiteral(", a_name=?") : QString()),
                          values) == 0)
        throw AppError(LineGateRefusedText());
      // Lines hold positive amounts and the header the negated sum, hence -1.
      if (pending) bmlyRecompute(in.number, -1.0);
      break;
    }
  }
  tx.commit();
  return {};
}

// Stages picked requisition lines with the quantity still to be returned as the proposal. Nothing
// is asked here; the operator can change each row afterwards through SetReturnLine.
QString StageReturnLines(const QList<qint64>& sourceLines, const QString& warehouse, const QString& date) {
  if (sourceLines.size() > kMaxStagedGoods) return kBmlyBatchTooLarge;
  Transaction tx;
  // The picked lines (each in the order picked, as often as picked) and their costs by one read,
  // the staged rows written by one insert.
  QVariantList params{warehouse};
  const QString picked = bmlyPickedValues(sourceLines, params);
  QList<posting::Fields> staged;
  // The inner join drops picked ids that no longer exist or are not requisition lines, so fewer
  // rows than picks may be staged.
  if (!sourceLines.isEmpty())
    for (const QVariantList& r : GetCostPricesOfRows(
             QStringLiteral("select p.column1 as i, r.g_sn as g, ? as w, r.id, r.gl_djh, r.g_zhxs, r.dw_name, r.g_sptm, "
                            "coalesce(r.ly_sl,0)-coalesce(r.ly_hhsl,0) from ") +
                 picked + QStringLiteral(" p join tzb_bmlysp r on r.id=p.column2 and coalesce(r.ly_flag,0)=1"),
             params, date)) {
      const double f = posting::UnitFactor(posting::Num(r.value(5)));
      const double qty = posting::Num(r.value(8));
      // Nine columns are selected, so the cost stands at index 9. It is per base unit: with a cost
      // of 2 and a factor of 12 the line price is 24, and 5 of them make an amount of 120 and a
      // base quantity of 60.
      const double cost = r.value(9).toDouble() * f;
      staged << posting::Fields{{"g_sn", VariantText(r.value(1))},
                                {"ts_dj", cost},
                                {"ts_sl", qty},
                                {"ts_zje", posting::RoundTotalsIfOn(cost * qty)},
                                {"ts_dzl", 0},
                                {"a_name", bmlyOp()},
                                {"t_ph", QString()},
                                {"ghs_sn", QString::number(r.value(3).toLongLong())},
                                {"t_zp", VariantText(r.value(4))},
                                {"ts_zsl", posting::KeptBaseQty(qty, f)},
                                {"ts_zhdj", f},
                                {"dw_name", VariantText(r.value(6))},
                                {"g_sptm", VariantText(r.value(7))}};
    }
  posting::InsertRows("tzb_tempspxf2", staged);
  tx.commit();
  return {};
}

// Takes over the open lines of one requisition in a single action, without staging. The lines are
// inserted first without prices; then the whole document is priced again. Lines already in the
// document are skipped, so repeating the action does not double them.
QString ReturnWholeRequisition(const QString& shownNumber, const QString& date, const QString& warehouse,
                               const QString& requisition, bool pendingDoc, bool replaceDraft) {
  const TDocSpec& spec = BmlySpecOf(shownNumber);
  const auto write = [&](const QString& number) {
    const TLineScope scope = TLineScope::Of(pendingDoc, number);
    // Clears earlier draft lines when asked to. The flag has no effect on a pending document,
    // whose lines are kept. The delete runs inside the same write as the insert, so the old lines
    // are not given up separately.
    if (replaceDraft && !pendingDoc) {
      QVariantList p;
      ExecSql(QStringLiteral("delete from tzb_bmlysp where ") + LineGateCond(spec, QStringLiteral("tzb_bmlysp"), scope, p), p);
    }
    // Copies what is still out, with the link back to the source line. From 10 issued in boxes of
    // 12 with 4 returned, it writes 6 and a base quantity of 72; a factor of 0 or null counts as
    // 1. Price and amount are left for the update below.
    ExecSql(QStringLiteral("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_flag, ly_hhsl, ly_qxsl, gl_djh2, id2, g_zhxs, "
                           "dw_name, g_sptm, t_ph, ly_zsl, a_name) select ?, r.g_sn, coalesce(r.ly_sl,0)-coalesce(r.ly_hhsl,0), "
                           "-1, 0, 0, r.gl_djh, r.id, r.g_zhxs, r.dw_name, r.g_sptm, r.t_ph, (coalesce(r.ly_sl,0)-"
                           "coalesce(r.ly_hhsl,0))*(case when coalesce(r.g_zhxs,0)=0 then 1 else r.g_zhxs end), ? from "
                           "tzb_bmlysp r where r.gl_djh=? and coalesce(r.ly_flag,0)=1 and ") +
                QString::fromLatin1(kBmthOpenLine) + QStringLiteral(" and ") + QString::fromLatin1(kBmthApprovedReq) +
                QStringLiteral(" and r.id not in (select coalesce(id2,0) from tzb_bmlysp where gl_djh=?) order by r.id"),
            {number, bmlyOp(), requisition, number});
    // Every line of the document at the warehouse's cost of the date, those entered before too.
    // Their costs read by one statement, the lines written by one gated update.
    QList<QVariantList> costed;
    // In a draft only the operator's own lines are priced, while a pending document is priced
    // whole. The extra parameter has to come and go together with its condition.
    for (const QVariantList& r : GetCostPricesOfRows(
             QStringLiteral("select id as i, g_sn as g, ? as w, ly_sl, g_zhxs from tzb_bmlysp where gl_djh=?") +
                 (pendingDoc ? QString() : QStringLiteral(" and a_name=?")),
             pendingDoc ? QVariantList{warehouse, number} : QVariantList{warehouse, number, bmlyOp()}, date)) {
      // Index 5 is the cost behind the five selected columns; index 4 is the line's factor, which
      // turns the base-unit cost into a price per line unit.
      const double cost = r.value(5).toDouble() * posting::UnitFactor(posting::Num(r.value(4)));
      // Same order as the names "i,d,z" given to the update: line id, price, amount.
      costed << QVariantList{r.value(0), cost, posting::RoundTotalsIfOn(cost * posting::Num(r.value(3)))};
    }
    GatedLinesUpdate(spec, QStringLiteral("tzb_bmlysp"), scope, QStringLiteral("i,d,z"), QStringLiteral("ly_dj=v.d, ly_zje=v.z"),
                     costed);
    // Has to wait until the prices are in, as the inserted lines carry no amount before that.
    if (pendingDoc) bmlyRecompute(number, -1.0);
  };
  if (!pendingDoc) return AddUnderNumber(spec, shownNumber, date, write);
  Transaction tx;
  RequirePendingDocInWrite(spec, shownNumber);
  write(shownNumber);
  tx.commit();
  return shownNumber;
}

// Closes what is left open on a requisition, so it no longer appears for return. False means there
// was no open line to close, for instance when it is called a second time.
bool WriteOffOutstanding(const QString& requisition) {
  Transaction tx;
  // The return window's right (any of its entry, approval and cancel rights), as the account
  // stands after the window's question.
  RefuseWithoutAnyRight({{QStringLiteral("scjg"), 14}, {QStringLiteral("scjg"), 22}, {QStringLiteral("scjg"), 33}},
                        MenuRefusalText(QStringLiteral("部门退回！")));
  // The quantity written off is whatever has not come back: 10 issued and 4 returned give 6.
  // ly_hhsl stays untouched, so goods returned and goods written off can still be told apart. The
  // conditions repeat the open-line and approved rules with the table's own name, since the update
  // has no alias r.
  const int n = ExecSql(QStringLiteral("update tzb_bmlysp set ly_qxsl=max(coalesce(ly_sl,0)-coalesce(ly_hhsl,0),0) where "
                                       "gl_djh=? and coalesce(ly_flag,0)=1 and coalesce(ly_sl,0) > "
                                       "coalesce(ly_hhsl,0)+coalesce(ly_qxsl,0) and exists (select 1 from tzb_bmlyd h where "
                                       "h.gl_djh=tzb_bmlysp.gl_djh and coalesce(h.ly_status,0)=1 and h.ly_flag=1)"),
                        {requisition});
  tx.commit();
  return n > 0;
}

TRequisitionHeader RequisitionHeaderOf(const QString& requisition) {
  TQuery h;
  // Should several headers carry the number, the one with the highest status wins and then the
  // lowest id, so an approved header is preferred to a pending one.
  OpenQuery(h,
            QStringLiteral("select h.ck_sn, h.de_sn, d.de_name, h.u_sn, u.u_name from tzb_bmlyd h left join tzb_dept d on "
                           "d.de_sn=h.de_sn left join tzb_user u on u.u_sn=h.u_sn where h.gl_djh=? order by "
                           "coalesce(h.ly_status,0) desc, h.id limit 1"),
            {requisition});
  return {h.text(QStringLiteral("ck_sn")), h.text(QStringLiteral("de_sn")), h.text(QStringLiteral("de_name")),
          h.text(QStringLiteral("u_sn")), h.text(QStringLiteral("u_name"))};
}

// ---------------------------------------------------------------- lists

namespace {

void bmlyBindWarehouses(QString& sql, QVariantList& params, const QString& column) {
  const TSessionState& s = Session();
  // Adds the restriction when the setting is "1" and the operator is not an administrator. It
  // extends the SQL and the parameters together, so it must be called when the two are in step:
  // after the parameters of earlier conditions and before any later condition is added.
  if (s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole()) {
    sql += QStringLiteral(" and ") + WarehouseOperatorCond(column);
    params << s.CurOperatorSn;
  }
}

}  // namespace

TQueryStatement BmlyPendingStatement(int flag, const QString& key) {
  const QString like = LikeContains(SanitizeText(key.trimmed()));
  // The inner join on the grouped lines leaves out headers that have no line with the given flag.
  // That flag selects requisitions with 1 and returns with -1.
  QString sql = QStringLiteral(
      "select h.id, h.gl_djh, h.ly_rq, h.ck_sn, h.de_sn, h.u_sn, t.zsl, h.ly_zje, c.ck_name, d.de_name, u.u_name, "
      "h.a_name, h.ly_note from tzb_bmlyd h join (select gl_djh, sum(coalesce(ly_sl,0)) as zsl from tzb_bmlysp where "
      "coalesce(ly_flag,0)=? group by gl_djh) t on t.gl_djh=h.gl_djh left join tzb_ckxx c on c.ck_sn=h.ck_sn left join "
      "tzb_dept d on d.de_sn=h.de_sn left join tzb_user u on u.u_sn=h.u_sn where coalesce(h.ly_status,0)=0 and ") +
                LikeAnyCond({QStringLiteral("h.gl_djh"), QStringLiteral("h.ly_note")});
  // The flag comes first because its placeholder sits in the joined subquery, ahead of the where
  // clause. The search text is bound twice, once for each searched column.
  QVariantList params{flag, like, like};
  bmlyBindWarehouses(sql, params, QStringLiteral("c.ck_asn"));
  return {sql + QStringLiteral(" order by h.gl_djh"), params};
}

QString BmlyLinesSql() {
  // Serves requisitions and returns alike. In a return, id2 and gl_djh2 name the requisition line
  // and document it came from.
  return QStringLiteral(
      "select l.id, l.gl_djh, l.g_sn, g.g_name, g.gg_name, g.color_name, l.dw_name, l.ly_dj, l.ly_sl, l.ly_zje, l.t_ph, "
      "l.id2, l.gl_djh2, l.g_zhxs from tzb_bmlysp l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 "
      "where g2.g_sn=l.g_sn) where l.gl_djh=? order by l.id");
}

TQueryStatement RequisitionQueryStatement(const QDate& from, const QDate& to, const QString& key,
                                          const QString& deptName) {
  const QString like = LikeContains(SanitizeText(key.trimmed()));
  // One row per line of the approved requisitions, with the header's columns repeated on each row;
  // rid is the header's id and id the line's.
  QString sql = QStringLiteral(
      "select l.id, l.gl_djh, h.ly_rq, l.g_sn, g.g_name, l.dw_name, g.gg_name, l.ly_dj, l.ly_sl, coalesce(l.ly_hhsl,0) as "
      "ly_hhsl, coalesce(l.ly_qxsl,0) as ly_qxsl, l.ly_zje, u.u_name, d.de_name, c.ck_name, g.color_name, l.t_ph, "
      "l.gl_djh2, l.a_name, h.ly_checker, h.ly_chkrq, h.ly_note, h.id as rid from tzb_bmlysp l join tzb_bmlyd h on "
      "h.gl_djh=l.gl_djh and coalesce(h.ly_status,0)=1 and h.ly_flag=1 left join tzb_goods g on g.id=(select min(g2.id) "
      "from tzb_goods g2 where g2.g_sn=l.g_sn) left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_dept d on "
      "d.de_sn=h.de_sn left join tzb_user u on u.u_sn=h.u_sn where h.ly_rq>=? and h.ly_rq<=? and ") +
                LikeAnyCond({QStringLiteral("l.gl_djh"), QStringLiteral("h.ly_note"), QStringLiteral("l.g_sn"),
                             QStringLiteral("g.g_jm"), QStringLiteral("g.g_name"), QStringLiteral("l.t_ph")});
  QVariantList params = QueryRangeParams(from, to);
  // One value for each of the six columns in LikeAnyCond above. Adding a column there needs one
  // more here.
  params << like << like << like << like << like << like;
  bmlyBindWarehouses(sql, params, QStringLiteral("c.ck_asn"));
  const QString dept = SanitizeText(deptName.trimmed());
  // An empty department name adds no condition. That matters because a filter on de_name would
  // also drop documents whose department is not found by the left join.
  if (!dept.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("d.de_name")});
    params << LikeContains(dept);
  }
  return {sql + QStringLiteral(" order by h.ly_rq desc, l.gl_djh desc, l.id"), params};
}

TQueryStatement OpenRequisitionsStatement(const QDate& from, const QDate& to, const QString& key,
                                          const QString& deptName) {
  const QString like = LikeContains(SanitizeText(key.trimmed()));
  // The sums cover open lines, not whole documents. If one line of 10 is fully returned and
  // another of 5 has 2 back, the row shows 5, 2 and 3 outstanding. A requisition with no open line
  // has no group and drops out of the list.
  QString sql = QStringLiteral(
      "select h.id, h.gl_djh, h.ly_rq, t.zsl, t.hhsl, t.zsl-t.hhsl as dtsl, h.ly_zje as zje, h.ck_sn, h.de_sn, h.u_sn, "
      "c.ck_name, d.de_name, u.u_name, h.a_name, h.ly_checker, h.ly_chkrq, h.ly_note from tzb_bmlyd h join (select "
      "r.gl_djh, sum(coalesce(r.ly_sl,0)) as zsl, sum(coalesce(r.ly_hhsl,0)) as hhsl from tzb_bmlysp r where "
      "coalesce(r.ly_flag,0)=1 and ") +
                QString::fromLatin1(kBmthOpenLine) +
                QStringLiteral(" group by r.gl_djh) t on t.gl_djh=h.gl_djh left join tzb_ckxx c on c.ck_sn=h.ck_sn left join "
                               "tzb_dept d on d.de_sn=h.de_sn left join tzb_user u on u.u_sn=h.u_sn where "
                               "coalesce(h.ly_status,0)=1 and h.ly_flag=1 and h.ly_rq>=? and h.ly_rq<=? and ") +
                LikeAnyCond({QStringLiteral("h.gl_djh"), QStringLiteral("h.ly_note")});
  QVariantList params = QueryRangeParams(from, to);
  params << like << like;
  // Called before the department condition is appended, so that both lists of placeholders and
  // values grow in the same order.
  bmlyBindWarehouses(sql, params, QStringLiteral("c.ck_asn"));
  const QString dept = SanitizeText(deptName.trimmed());
  if (!dept.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("d.de_name")});
    params << LikeContains(dept);
  }
  return {sql + QStringLiteral(" order by h.id desc"), params};
}

QString OpenRequisitionLinesSql() {
  // Uses the same open-line condition as OpenRequisitionsStatement, so the lines shown under a
  // requisition add up to the sums in its row.
  return QStringLiteral(
             "select r.id, r.gl_djh, r.g_sn, g.g_name, r.dw_name, g.gg_name, g.color_name, r.ly_sl, coalesce(r.ly_hhsl,0) as "
             "ly_hhsl, r.ly_dj, r.ly_zje, r.t_ph from tzb_bmlysp r left join tzb_goods g on g.id=(select min(g2.id) from "
             "tzb_goods g2 where g2.g_sn=r.g_sn) where r.gl_djh=? and coalesce(r.ly_flag,0)=1 and ") +
         QString::fromLatin1(kBmthOpenLine) + QStringLiteral(" order by r.id");
}
