/*
 * Carries a purchase order from draft lines through saving, approval, voiding and reopening, and
 * copies what is open on it into purchase receipts. Headers are in tzb_cgd and lines in tzb_cgsp,
 * joined by the number gl_djh; j_status tells pending (0) from approved (1), and j_qk=1 marks a
 * voided order. The spec built here goes to the shared save, approval and line flows, which work
 * through the lambdas handed to them. Approval sets id2 on the lines and copied receipt lines keep
 * it in id3; that link decides whether an approval may be cancelled.
 */
#include "document/linegate.h"
#include "base/formats.h"
#include "purchasing/purchaseorder.h"
#include "ledger/approval.h"
#include "ledger/linecount.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "document/barcode.h"
#include "document/docnumber.h"
#include "document/linecalc.h"
#include "document/docpending.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "base/sqlname.h"

#include <QDate>

using posting::InsertRow;
using posting::RoundTo;

namespace {


TDocSpec MakePurchaseOrderSpec() {
  TDocSpec s;
  // Runs first, so that the assignments below stand over whatever the kind "CD" filled in.
  FillSpecFromKind(s, QStringLiteral("CD"));
  s.partnerCol = QStringLiteral("ghs_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  // The entries are positional: inserting or dropping one shifts every later column to another
  // meaning. The empty texts at the end hold the places for which an order names no column.
  s.line = {QStringLiteral("jh_dj"),   QStringLiteral("jh_taxdj"), QStringLiteral("jh_tax"), QStringLiteral("jh_dzl"),
            QStringLiteral("jh_sl"),   QStringLiteral("jh_zsl"),   QStringLiteral("jh_je"),  QStringLiteral("jh_taxje"),
            QStringLiteral("jh_zje"),  QString(),                  QString(),                QString(),
            QString()};
  // An order receives nothing itself: receipts count onto its lines after approval.
  s.deliversLater = [] { return true; };
  // The same numbers are checked by hand further down: 13 for adding lines and changing the
  // header, 14 or 15 for voiding, 15 for cancelling an approval. A change here has to be made
  // there too.
  s.rights = {QStringLiteral("cggl"), 13, 14, 15, 13, 13};
  s.texts = TradeDocTexts();
  // A reference into s, so the order's own wording replaces the common trade texts in the spec
  // that is returned.
  TDocTexts& t = s.texts;
  t.askApproveOne = QStringLiteral("您确定审核选中的单据吗？");
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“采购订单查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购订单，可以在“待审核\r\n\r\n采购订单”"
      "面板中，进行修改及审核操作！");
  t.logSavedPending = QStringLiteral("增加未审核采购订单");
  t.logDeleteDoc = QStringLiteral("删除采购订单：");
  t.logDeleteEmptied = QStringLiteral("因删除单据的所有商品而删除采购订单：");
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核采购订单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的采购订单！");
  t.noRightEntry = QStringLiteral("您没有权限进行采购订单操作！");
  t.noRightApprove = QStringLiteral("您没有权限进行采购订单操作！");
  s.approve = [](qint64 id, const QString& approver) { return ApprovePurchaseOrderHeader(id, approver); };
  s.recomputeHeader = [](const QString& number) { RecomputePurchaseOrderHeader(number); };
  return s;
}

}  // namespace

// Built on the first call and kept for the rest of the run, so callers may hold the reference and
// all flows work from the same spec.
const TDocSpec& PurchaseOrderSpec() {
  static const TDocSpec spec = MakePurchaseOrderSpec();
  return spec;
}

// Fills a save request and leaves the sequence to RunSaveFlow. The order-specific parts are the
// checks, the due computed from the lines, and the lambda that inserts the header row.
TSaveResult SavePurchaseOrder(const TPurchaseOrderInput& in) {
  const TDocSpec& spec = PurchaseOrderSpec();
  const TSessionState& s = Session();
  // Read once and passed on, so the request and the confirmation question agree on whether the
  // order is approved on saving.
  const bool approve = PurchaseApproveOnSave();
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, in.supplierText, QStringLiteral("请选择供货商！"),
                                    in.clerkText, in.warehouseText, approve);
  r.figures = {{in.due, QStringLiteral("应付金额")}};
  const double paid = posting::RoundTotalsIfOn(r.storedMoney(in.paid, QStringLiteral("实付金额")));
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  r.checks << SaveConfirmation(spec, approve);
  // An order moves no stock and no money: no closed period stands in its way.
  r.canApprove = [](const QString&) { return QStringLiteral("ok"); };
  // The due is what the lines make, computed in the write and compared with the one shown.
  r.dueOfLines = PurchaseOrderDue;
  r.shownDue = in.due;
  // When both conditions hold, the amount paid is stored as the due as well: with lines making 100
  // and 95 paid, j_yfje and j_sfje both become 95. Otherwise the due comes from the lines and
  // stays 100.
  const bool dueIsPaid = in.settleMode == 0 && s.PayDifferenceMode == QLatin1String("0");
  // The input is captured by reference and must outlive the lambda, which holds as long as
  // RunSaveFlow runs it before this function returns. The two local results are captured by value.
  r.write = [&, paid, dueIsPaid](const QString& number) -> qint64 {
    const double due = dueIsPaid ? paid : PurchaseOrderDue(number);
    // The header goes in as pending (j_status 0, no checker) even when approval on saving is on;
    // the step to status 1 belongs to ApprovePurchaseOrderHeader.
    return InsertRow("tzb_cgd", {{"gl_djh", number},
                                 {"ghs_sn", in.supplierSn},
                                 {"ck_sn", in.warehouseSn},
                                 {"j_jhrq", in.date.left(10)},
                                 {"j_yfje", due},
                                 {"j_sfje", paid},
                                 {"u_sn", in.clerkSn},
                                 {"j_note", SanitizeText(in.note.trimmed())},
                                 {"a_name", Op()},
                                 {"gl_djh2", in.originalNo.trimmed()},
                                 {"j_yhje", 0},
                                 {"j_hkje", 0},
                                 {"j_th", 0},
                                 {"j_qk", 0},
                                 {"j_status", 0},
                                 {"j_checker", QString()},
                                 {"j_chkrq", QString()},
                                 {"j_jsfs", in.settleMode},
                                 {"j_kmmc", in.account}});
  };
  r.account = in.account;
  return RunSaveFlow(spec, r);
}

// Turns one pending header into the approved order and returns the number it ends up with. It
// opens no transaction of its own, so its deletes and updates stand or fall together only inside
// the caller's.
QString ApprovePurchaseOrderHeader(qint64 headerId, const QString& approver) {
  const QString shown = QueryScalar(QStringLiteral("select gl_djh from tzb_cgd where id=?"), {headerId});
  RequireKnownPartner(QStringLiteral("tzb_cgd"), headerId, shown);
  // Stray pending copies of the number go; then the order takes its own lines alone: another
  // operator's draft lines under its number move, whole, to a number of their own.
  ExecSql(QStringLiteral("delete from tzb_cgd where gl_djh=? and coalesce(j_status,0)=0 and id<>?"), {shown, headerId});
  // From here on the returned number counts, not the one read at the start: the line updates and
  // the result both use it.
  const QString number = RenumberConflictingDrafts(shown, QStringLiteral("CD"), headerId, approver);
  // Addressed by id, so no other header of the same number is touched. Setting j_qk to 0 also
  // lifts a void mark left from an earlier approval, because cancelling an approval does not clear
  // it.
  ExecSql(QStringLiteral("update tzb_cgd set j_qk=0, j_status=1, j_checker=?, j_chkrq=? where id=?"),
          {approver, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), headerId});
  // Receipts already posted from a line (its order's approval was cancelled and is given
  // again) stay counted: the line's identity does not change, so neither does what arrived.
  ExecSql(QStringLiteral("update tzb_cgsp set id2=id where gl_djh=?"), {number});
  // Comes after id2 is filled, since that is the value receipt lines carry in id3 to name their
  // order line.
  linecount::RecountOrderLines(QStringLiteral("CD"), number, true);
  return number;
}

ApproveOutcome ApprovePurchaseOrderNumber(const QString& number) { return ApproveOne(PurchaseOrderSpec(), number); }

QStringList ApproveAllPurchaseOrders(const QList<TListedDoc>& docs) {
  return ApproveAll(PurchaseOrderSpec(), docs, {});
}

// Sums the tax-inclusive line totals but leaves out lines of the goods number kPseudoGoodsSn. With
// ordinary lines of 100 and 20 and such a line of 5 the due is 120. An order without lines gives
// 0, because the sum over no rows is null and coalesce replaces it.
double PurchaseOrderDue(const QString& number) {
  return posting::RoundTotalsIfOn(QueryNumber(
      QStringLiteral("select coalesce(sum(jh_zje),0) from tzb_cgsp where gl_djh=? and g_sn<>?"), {number, kPseudoGoodsSn}));
}

// Brings a pending header back in step with its lines. It works out two sums: the due without the
// kPseudoGoodsSn lines and the total with them, for example 120 and 125. An approved header is
// never changed, as both updates ask for status 0.
void RecomputePurchaseOrderHeader(const QString& number) {
  const double due = PurchaseOrderDue(number);
  const double total =
      posting::RoundTotalsIfOn(QueryNumber(QStringLiteral("select coalesce(sum(jh_zje),0) from tzb_cgsp where gl_djh=?"), {number}));
  // Without a pending header this gives 0, which does no harm: the update below then matches no
  // row.
  const int mode = int(QueryNumber(
      QStringLiteral("select coalesce(j_jsfs,0) from tzb_cgd where gl_djh=? and coalesce(j_status,0)=0 order by id limit 1"),
      {number}));
  // In this case the paid amount is left as entered and only the due follows the lines. In the
  // other branch the paid amount is overwritten with the full total, 125 in the example above.
  if (mode == 1 && IsTrueText(Session().PurchasePaidDefault))
    ExecSql(QStringLiteral("update tzb_cgd set j_yfje=? where gl_djh=? and coalesce(j_status,0)=0"), {due, number});
  else
    ExecSql(QStringLiteral("update tzb_cgd set j_yfje=?, j_sfje=? where gl_djh=? and coalesce(j_status,0)=0"),
            {due, total, number});
}

// Puts an approved order back to pending unless a receipt line refers to it. The right is tested
// before the transaction for a quick refusal and again inside it, where the write happens. The
// lines keep id2 and their received quantities.
bool CancelPurchaseOrderApproval(const QString& number) {
  if (!HasRight(QStringLiteral("cggl"), 15)) {
    ShowInfo(QStringLiteral("您没有权限取消采购订单的审核！"));
    return false;
  }
  // A refusal is shown once the transaction has ended: a message box waiting inside it would
  // hold every other workstation's writes.
  try {
    // Lives in the try block, so it is already destroyed when the catch shows its message.
    Transaction tx;
    RefuseWithoutRight(QStringLiteral("cggl"), 15, QStringLiteral("您没有权限取消采购订单的审核！"));
    // Pending again, the order's lines could be changed or deleted under the receipts that
    // took quantities from them.
    const QString linked = PurchaseOrderLinkedReceipt(number);
    if (!linked.isEmpty())
      throw AppError(QStringLiteral("该订单已被采购进货单") + linked + QStringLiteral("引用，不能取消审核！") +
                     QStringLiteral("\r\n\r\n") + QStringLiteral("请先在该进货单中删除引用此订单的商品，然后再取消审核！"));
    // The status condition makes the update its own test: if another workstation has cancelled the
    // approval meanwhile, no row matches and the count of 0 becomes a refusal.
    if (ExecSql(QStringLiteral("update tzb_cgd set j_status=0, j_chkrq='', j_checker='' where gl_djh=? and j_status=1"),
                {number}) == 0)
      throw AppError(QStringLiteral("单据不存在或已取消审核！"));
    // A throw above skips this line, so success is reported only for a committed change.
    tx.commit();
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return false;
  }
  return true;
}

// Returns the number of the receipt with the earliest line taken from this order, or an empty
// text. Both the link and the goods must match, and lines with an id3 of 0 or null are left out.
// The receipt's status is not asked for, so a draft line blocks the cancelling just as an approved
// one does.
QString PurchaseOrderLinkedReceipt(const QString& number) {
  return QueryScalar(QStringLiteral("select l.j_sn from tzb_jhsp l join tzb_cgsp o on o.id2=l.id3 and o.g_sn=l.g_sn "
                                    "where o.gl_djh=? and coalesce(l.id3,0)<>0 order by l.id limit 1"),
                     {number});
}

// Sets or lifts the void mark of an approved order; either right is enough. A voided order stays
// approved but is hidden from the lists unless completed orders are shown, and CopyOrderLine takes
// nothing from it.
bool SetPurchaseOrderVoid(const QString& number, bool makeVoid) {
  if (!HasRight(QStringLiteral("cggl"), 14) && !HasRight(QStringLiteral("cggl"), 15)) {
    ShowInfo(QStringLiteral("您没有权限作废采购订单！"));
    return false;
  }
  int changed = 0;
  if (!WriteOrTell([&] {
        RefuseWithoutAnyRight({{QStringLiteral("cggl"), 14}, {QStringLiteral("cggl"), 15}},
                              QStringLiteral("您没有权限作废采购订单！"));
        // The count leaves the lambda through the captured variable. For a pending or unknown
        // number it is 0, and the function returns false without a message.
        changed = ExecSql(QStringLiteral("update tzb_cgd set j_qk=? where gl_djh=? and j_status=1"), {makeVoid ? 1 : 0, number});
      }))
    return false;
  return changed > 0;
}

namespace {

const QString kNoPurchaseOrderRight = QStringLiteral("您没有权限进行采购订单操作！");

// One draft line of the operator: the pick's price rounded to the money decimals, arrival
// today, nothing received.
qint64 InsertOrderLine(const QString& number, const TPurchasePick& p, const QString& barcode) {
  const int md = Session().MoneyDecimals;
  const int td = posting::TotalsDecimals();
  // The price is rounded before the tax is added, so the stored tax price can be worked out again
  // from the stored price.
  const double price = RoundTo(p.price, md);
  const double taxPrice = RoundTo(price * (1 + p.taxRate / 100), md);
  // The quantity is brought to its stored form once and then used for the base quantity and all
  // amounts, so the line agrees with itself.
  const double q = posting::KeptQty(p.qty);
  // The discounted unit price is rounded first and the amount after it. With two decimals, price
  // 10, tax 13, discount 0.9 and quantity 3: the tax price is 11.30, the net amount 9.00*3=27.00,
  // the amount with tax 10.17*3=30.51 and the tax 1.17*3=3.51.
  return InsertRow("tzb_cgsp", {{"gl_djh", number},
                                {"g_sn", p.goods},
                                {"a_name", Op()},
                                {"dw_name", p.unit},
                                {"g_sptm", barcode},
                                {"jh_dj", price},
                                {"jh_sl", q},
                                {"jh_zsl", posting::KeptBaseQty(q, p.factor)},
                                {"jh_je", RoundTo(RoundTo(price * p.discount, md) * q, td)},
                                {"jh_zje", RoundTo(RoundTo(taxPrice * p.discount, md) * q, td)},
                                {"jh_tax", p.taxRate},
                                {"jh_taxdj", taxPrice},
                                {"jh_taxje", RoundTo(RoundTo((taxPrice - price) * p.discount, md) * q, td)},
                                {"jh_dzl", p.discount},
                                {"jh_rksl", 0},
                                {"jh_qxsl", 0},
                                {"jh_bz", p.remark},
                                {"t_scrq", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
                                {"g_tmbz", QString()}});
}

}  // namespace

// Works in two passes: all picks are checked and completed first, then the lines are inserted
// under one number. A bad pick thus stops the call before anything is written. The caller goes on
// with the number returned, which is the shown one when the right is missing.
QString AddPurchaseOrderLines(const QString& shownNumber, const QString& date, const QList<TPurchasePick>& picks) {
  if (!HasRight(QStringLiteral("cggl"), 13)) {
    ShowInfo(kNoPurchaseOrderRight);
    return shownNumber;
  }
  QList<std::pair<TPurchasePick, QString>> rows;
  // Taken by value on purpose, as the unit, factor and price filled in below must not alter the
  // caller's list.
  for (TPurchasePick p : picks) {
    RequirePickedGoods(p.goods);
    RequirePurchasePick(p);
    TQuery g;
    OpenQuery(g, QStringLiteral("select dw_name, g_sptm from tzb_goods where g_sn=?"), {p.goods});
    if (p.unit.isEmpty()) {
      p.unit = g.text(QStringLiteral("dw_name"));
      p.factor = 1;
    }
    // A negative price asks for the purchase price to be looked up; 0 is a real price and stays.
    // The unit is passed only when its factor is not 1, so the base unit is asked for with an
    // empty text.
    if (p.price < 0) p.price = PurchasePriceOf(p.goods, p.factor != 1 ? p.unit : QString());
    rows.append({p, g.text(QStringLiteral("g_sptm"))});
  }
  return AddUnderNumber(PurchaseOrderSpec(), shownNumber, date, [&](const QString& number) {
    for (const auto& [p, barcode] : rows) {
      // Asked again inside the write, because the goods may have changed since the first pass.
      RequirePickedGoods(p.goods);
      InsertOrderLine(number, p, barcode);
    }
  });
}

// Adds one line for a scanned code. The result starts with the shown number, so every early return
// leaves the caller on the order it had, and added is set only once the line is in.
TPurchaseScan ScanPurchaseOrderBarcode(const QString& rawCode, const QString& shownNumber, const QString& date,
                                       bool refuseDuplicates) {
  TPurchaseScan res;
  res.number = shownNumber;
  // Keeps what stands before the first full-width comma: "123，4" is looked up as "123".
  const QString code = rawCode.trimmed().section(QStringLiteral("，"), 0, 0);
  if (code.isEmpty()) return res;
  TPurchasePick p;
  if (!LookUpPurchaseScan(PurchaseOrderSpec(), code, shownNumber, refuseDuplicates, res, p)) return res;
  // The line stores the code as scanned, whereas AddPurchaseOrderLines stores the barcode from the
  // goods' record.
  res.number = AddUnderNumber(PurchaseOrderSpec(), shownNumber, date,
                              [&](const QString& number) { res.lineId = InsertOrderLine(number, p, code); });
  res.added = true;
  res.clearField = true;
  return res;
}

bool EditPurchaseOrderLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                           const QString& pendingNumber) {
  return EditKindLine(PurchaseOrderSpec(), lineId, fieldName, text, pending, pendingNumber, kNoPurchaseOrderRight);
}

bool SetPurchaseOrderLineArrival(qint64 lineId, const QString& date, bool pending, const QString& pendingNumber) {
  // The first ten characters are the date; a time behind it is cut off before the check and is not
  // stored.
  const QString d = date.trimmed().left(10);
  if (!QDate::fromString(d, QStringLiteral("yyyy-MM-dd")).isValid()) {
    ShowInfo(QStringLiteral("请输入正确的到货日期！"));
    return false;
  }
  const TDocSpec& spec = PurchaseOrderSpec();
  if (!pending) {
    if (!HasRight(QStringLiteral("cggl"), 13)) {
      ShowInfo(kNoPurchaseOrderRight);
      return false;
    }
    // The draft scope limits the update to draft lines. No row changed means false, so a line that
    // has gone meanwhile is reported as not edited.
    return GatedLineUpdate(spec, QStringLiteral("tzb_cgsp"), TLineScope::Draft(), lineId, QStringLiteral("t_scrq=?"), {d}) > 0;
  }
  if (!CheckPendingLineRight(spec)) return false;
  // A line of a saved order is changed through the pending-document flow, with the scope tied to
  // that order's number, so a line id from another document matches nothing.
  return ChangePendingDocLine(spec, pendingNumber, [&] {
    return GatedLineUpdate(spec, QStringLiteral("tzb_cgsp"), TLineScope::Pending(pendingNumber), lineId,
                           QStringLiteral("t_scrq=?"), {d}) > 0;
  });
}

// Changes the header of a pending order and returns its number afterwards. Unlike most functions
// here it reports refusals by throwing, so the caller has to catch and show them.
QString ChangePurchaseOrderHeader(const TOrderHeaderEdit& c) {
  const TDocSpec& spec = PurchaseOrderSpec();
  if (!HasRight(QStringLiteral("cggl"), 13)) throw AppError(spec.texts.noRightLineEdit);
  Transaction tx;
  RefuseWithoutRight(QStringLiteral("cggl"), 13, spec.texts.noRightLineEdit);
  // Asked inside the transaction, since the order may have been approved or deleted while the
  // dialog was open.
  if (QueryValue(QStringLiteral("select 1 from tzb_cgd where gl_djh=? and coalesce(j_status,0)=0"), {c.number}).isNull())
    throw AppError(QStringLiteral("单据不存在或已审核！"));
  // The supplier, warehouse and clerk as they stand now: the dialog's lists may be stale.
  RefuseInWrite(MissingPartnerRefusal(QStringLiteral("ghs"), c.supplierSn, QString()));
  RefuseMissingWarehouse(c.warehouseSn);
  RefuseMissingClerk(c.clerkSn);
  // Only a changed day gives the document over to RedatePendingDoc; a different time on the same
  // day does not. The update below must use the number returned here, because the old one may no
  // longer find the header.
  const QString number = c.date.left(10) == c.loadedDate.left(10) ? c.number : RedatePendingDoc(spec, c.number, c.date);
  ExecSql(QStringLiteral("update tzb_cgd set j_jhrq=?, ghs_sn=?, ck_sn=?, u_sn=?, j_note=? where gl_djh=? and "
                         "coalesce(j_status,0)=0"),
          {c.date.left(10), c.supplierSn, c.warehouseSn, c.clerkSn, SanitizeText(c.note.trimmed()), number});
  tx.commit();
  return number;
}

// Bind the number first and the operator second: drafts of several operators can stand under one
// number, and each sees his own. The left join keeps a line whose goods record is gone, and dj is
// the price after discount.
QString PurchaseOrderDraftLinesSql() {
  return QStringLiteral(
      "select l.*, l.jh_dj*l.jh_dzl as dj, g.g_name, g.g_jm, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz "
      "from tzb_cgsp l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id");
}

// Lists the lines of all operators under the number. The column dsl is what is still to come: 10
// ordered and 4 received give 6, and a null counts as 0.
QString PurchaseOrderLinesSql() {
  return QStringLiteral(
      "select l.*, l.jh_dj*l.jh_dzl as dj, coalesce(l.jh_sl,0)-coalesce(l.jh_rksl,0) as dsl, g.g_name, g.gg_name, "
      "g.color_name, g.g_sccs from tzb_cgsp l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? order by l.id");
}

// Opens one of three lists: order lines with their header data (details), headers for the query
// tab, or headers of orders to receive from. The conditions and their values grow side by side, so
// each added question mark needs its value appended at the same point.
void OpenApprovedOrders(TQuery& q, const TApprovedOrderQuery& f) {
  const TSessionState& s = Session();
  const bool restrict = OperatorBoundToWarehouses();
  // An empty warehouse and "-1" both mean all warehouses; an operator bound to certain warehouses
  // is still held to those by the condition after it.
  const bool oneWarehouse = !f.warehouseSn.isEmpty() && f.warehouseSn != QLatin1String("-1");
  const QString key = SanitizeText(f.key.trimmed());
  QVariantList p{f.from.left(10), DayEndText(f.to)};
  QString where = QStringLiteral("d.j_status=1 and d.j_jhrq between ? and ?");
  if (oneWarehouse) {
    where += QStringLiteral(" and d.ck_sn=?");
    p << f.warehouseSn;
  }
  if (restrict) {
    where += QStringLiteral(" and d.ck_sn in (select ck_sn from tzb_ckxx where %1)").arg(WarehouseOperatorCond());
    p << s.CurOperatorSn;
  }
  QStringList keyCols{QStringLiteral("d.gl_djh"), QStringLiteral("s.ghs_name"), QStringLiteral("s.ghs_jm"),
                      QStringLiteral("s.ghs_sn")};
  // The aliases l and g exist only in the line query, so columns using them may be added only with
  // details on.
  if (f.details) keyCols << QStringLiteral("l.g_sn") << QStringLiteral("g.g_name") << QStringLiteral("g.g_jm");
  if (f.queryTab) keyCols << QStringLiteral("d.j_note");
  if (f.queryTab && f.details) keyCols << QStringLiteral("l.jh_bz") << QStringLiteral("g.gg_name");
  // The key may stand anywhere in any of the columns, and because instr is used, % and _ are
  // ordinary characters. The value is bound once per column: four times for the plain header list,
  // ten times for the query tab with details.
  if (!key.isEmpty()) {
    QStringList ors;
    for (const QString& c : keyCols) {
      ors << QStringLiteral("instr(coalesce(%1,''),?)>0").arg(c);
      p << key;
    }
    where += QStringLiteral(" and (") + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
  }
  const QString joins = QStringLiteral(
      " left join tzb_ghsxx s on s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn "
      "left join tzb_user u on u.u_sn=d.u_sn");
  QString sql;
  if (f.details) {
    // The query tab hides voided orders but keeps fully received lines; the other list also drops
    // a line once its received quantity reaches the ordered one.
    if (!f.showCompleted)
      where += f.queryTab ? QStringLiteral(" and coalesce(d.j_qk,0)=0")
                          : QStringLiteral(" and coalesce(d.j_qk,0)=0 and coalesce(l.jh_sl,0)>coalesce(l.jh_rksl,0)");
    sql = QStringLiteral(
              "select l.*, l.jh_dj*l.jh_dzl as dj, coalesce(l.jh_sl,0)-coalesce(l.jh_rksl,0) as dsl, d.j_jhrq, d.j_qk, "
              "d.j_kmmc, d.j_checker, d.j_chkrq, d.j_note, s.ghs_name, c.ck_name, u.u_name, g.g_name, g.gg_name, "
              "g.color_name, g.g_sccs from tzb_cgsp l join tzb_cgd d on d.gl_djh=l.gl_djh "
              "left join tzb_goods g on g.g_sn=l.g_sn") +
          joins + QStringLiteral(" where ") + where +
          (f.queryTab ? QStringLiteral(" order by d.gl_djh desc, l.id desc") : QStringLiteral(" order by d.gl_djh desc, l.id"));
  } else if (f.queryTab) {
    if (!f.showCompleted) where += QStringLiteral(" and coalesce(d.j_qk,0)=0");
    sql = QStringLiteral("select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_cgd d") + joins +
          QStringLiteral(" where ") + where + QStringLiteral(" order by d.id desc");
  } else {
    // One open line is enough to keep an order in the list: with lines received 5 of 5 and 4 of 10
    // it still shows. An order without lines is left out.
    if (!f.showCompleted)
      where += QStringLiteral(
          " and coalesce(d.j_qk,0)=0 and exists (select 1 from tzb_cgsp o where o.gl_djh=d.gl_djh and "
          "coalesce(o.jh_sl,0)>coalesce(o.jh_rksl,0))");
    sql = QStringLiteral("select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_cgd d") + joins +
          QStringLiteral(" where ") + where + QStringLiteral(" order by d.gl_djh desc, d.id desc");
  }
  OpenQuery(q, sql, p);
}

namespace {

// Reads the header data a receipt takes over from an approved order. For an unapproved or unknown
// number the result keeps its empty orderNumber, which ImportWholeOrder tests. A void mark is not
// looked at here.
TOrderHeaderFill HeaderOfOrder(const QString& orderNumber) {
  TOrderHeaderFill h;
  TQuery d;
  OpenQuery(d,
            QStringLiteral("select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_cgd d left join tzb_ghsxx s on "
                           "s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on "
                           "u.u_sn=d.u_sn where d.gl_djh=? and d.j_status=1 order by d.id limit 1"),
            {orderNumber});
  if (d.eof()) return h;
  h.orderNumber = orderNumber;
  h.note = d.text(QStringLiteral("j_note"));
  h.supplierName = d.text(QStringLiteral("ghs_name"));
  h.supplierSn = d.text(QStringLiteral("ghs_sn"));
  h.warehouseName = d.text(QStringLiteral("ck_name"));
  h.clerkName = d.text(QStringLiteral("u_name"));
  h.account = d.text(QStringLiteral("j_kmmc"));
  h.settleMode = int(d.num(QStringLiteral("j_jsfs")));
  return h;
}

// What receipts not yet approved (drafts and pending documents, this receipt's own lines
// included) already hold of the order line o.
// Counted in base units and read in the order line's unit.
QString heldByReceipts() { return linecount::HeldOfOrderLineSql(QStringLiteral("CD"), QStringLiteral("o"), false); }

// One receipt line per order line, from an approved order that is not voided. Q is the
// ordered quantity or the open rest, which leaves out what unapproved receipts hold so that
// an order is not received twice over; lines with nothing to copy are skipped.
// A copied open rest the quantity decimals cannot say in the order line's unit goes in the
// goods' base unit: the pieces left, at the piece's price, in the goods' unit and barcode.
void restInBaseUnit(const QString& receiptNumber) {
  // Takes the line with the highest id of the receipt, so it must run right after the insert it is
  // meant to correct.
  TQuery l;
  OpenQuery(l, QStringLiteral("select l.id, l.jh_sl, l.jh_zsl, l.jh_rksl, g.dw_name as unit, g.g_sptm as barcode from tzb_jhsp l "
                              "join tzb_goods g on g.g_sn=l.g_sn where l.j_sn=? order by l.id desc limit 1"),
            {receiptNumber});
  if (l.eof()) return;
  const double sl = l.num(QStringLiteral("jh_sl")), zsl = l.num(QStringLiteral("jh_zsl"));
  const double f = linecount::Factor(sl, zsl, 1);
  if (!linecount::RestInBaseUnit(sl, f)) return;
  const double pieces = posting::RoundTo(zsl, Session().QtyDecimals);
  // The copy wrote either 0 or the whole quantity as received, so a yes or no is enough to restate
  // it in pieces.
  const bool received = l.num(QStringLiteral("jh_rksl")) > 0;
  // With a box of 3 at price 30 and one piece left, f is 3: the price becomes 10 and both
  // quantities 1.
  ExecSql(QStringLiteral("update tzb_jhsp set jh_dj=jh_dj/?, jh_taxdj=jh_taxdj/?, jh_sl=?, jh_zsl=?, jh_rksl=?, dw_name=?, g_sptm=? "
                         "where id=?"),
          {f, f, pieces, pieces, received ? pieces : 0.0, l.text(QStringLiteral("unit")), l.text(QStringLiteral("barcode")),
           l.field(QStringLiteral("id"))});
  // A separate statement, because the right-hand sides of an UPDATE read the row as it was before:
  // within the first one the amounts would come from the old price and quantity.
  ExecSql(QStringLiteral("update tzb_jhsp set jh_zje=jh_taxdj*jh_sl*jh_dzl, jh_je=jh_dj*jh_sl*jh_dzl, "
                         "jh_taxje=(jh_taxdj-jh_dj)*jh_sl*jh_dzl where id=?"),
          {l.field(QStringLiteral("id"))});
}

// Copies one order line into the receipt and returns the number of rows inserted, 0 when the order
// is voided, not approved or has nothing to give. The quantity is a piece of SQL used throughout
// the insert: with 10 ordered, 4 received and 2 held by unapproved receipts, the rest is 4.
int CopyOrderLine(const QString& receiptNumber, qint64 orderLineId, bool originalQty) {
  const QString q = originalQty ? QStringLiteral("o.jh_sl")
                                : QStringLiteral("(coalesce(o.jh_sl,0)-coalesce(o.jh_rksl,0)-") +
                                      heldByReceipts() + QLatin1Char(')');
  // When stock comes in later, the line starts with nothing received; otherwise the copied
  // quantity counts as received at once.
  const QString received = PurchaseStockInLater() ? QStringLiteral("0") : q;
  const int copied = ExecSql(
      QStringLiteral("insert into tzb_jhsp (j_sn,jh_dj,jh_sl,jh_zje,g_sn,a_name,jh_je,jh_tax,jh_taxdj,jh_taxje,jh_rksl,"
                     "jh_qxsl,jh_zsl,dw_name,g_sptm,jh_dzl,jh_bz,gl_djh2,id3,g_tmbz) "
                     "select ?, o.jh_dj, %1, o.jh_taxdj*%1*o.jh_dzl, o.g_sn, ?, o.jh_dj*%1*o.jh_dzl, o.jh_tax, o.jh_taxdj, "
                     "(o.jh_taxdj-o.jh_dj)*%1*o.jh_dzl, %2, 0, %3, o.dw_name, o.g_sptm, o.jh_dzl, o.jh_bz, o.gl_djh, o.id2, '' "
                     "from tzb_cgsp o join tzb_cgd d on d.gl_djh=o.gl_djh and d.j_status=1 and coalesce(d.j_qk,0)=0 "
                     "where o.id=? and %4")
          .arg(q, received,
               // the pieces of the rest, at the stock's decimals (a third of a box of 3 is 1)
               QStringLiteral("qw_round(%1*%2, %3)")
                   .arg(q, linecount::FactorSql(QStringLiteral("o"), linecount::kReceiptLine))
                   .arg(posting::StockQtyDecimals()),
               linecount::RestOpenSql(q, linecount::FactorSql(QStringLiteral("o"), linecount::kReceiptLine))),
      {receiptNumber, Op(), orderLineId});
  // An original quantity stays in the order line's unit; only a computed rest can need restating.
  if (copied > 0 && !originalQty) restInBaseUnit(receiptNumber);
  return copied;
}

}  // namespace

// Replaces the receipt's lines with those of one order and returns the header data to go with
// them. The copied count may be 0 although the order was found, when none of its lines had
// anything left.
TPurchaseOrderImportResult ImportWholeOrder(const QString& receiptNumber, const QString& receiptDate, const QString& orderNumber,
                                    bool originalQty) {
  TPurchaseOrderImportResult res;
  res.receiptNumber = receiptNumber;
  res.header = HeaderOfOrder(orderNumber);
  // A voided or unapproved order offers nothing, and the receipt keeps what it had.
  if (res.header.orderNumber.isEmpty() ||
      !QueryValue(QStringLiteral("select 1 from tzb_cgd where gl_djh=? and j_status=1 and coalesce(j_qk,0)=1"),
                  {orderNumber})
           .isNull())
    return {receiptNumber, 0, {}};
  res.receiptNumber = AddUnderNumber(PurchaseDocSpec(), receiptNumber, receiptDate, [&](const QString& number) {
    // Must come before the copying: lines already in this receipt count as held, so importing the
    // same order again would otherwise find its rest used up.
    ExecSql(QStringLiteral("delete from tzb_jhsp where j_sn=?"), {number});
    TQuery l;
    OpenQuery(l, QStringLiteral("select id from tzb_cgsp where gl_djh=? order by id"), {orderNumber});
    for (; !l.eof(); l.next()) res.copied += CopyOrderLine(number, l.field(QStringLiteral("id")).toLongLong(), originalQty);
  });
  return res;
}

// Adds the chosen lines to what the receipt already has, in the order given. When open rests are
// copied, a line picked twice adds nothing the second time if the first copy took all of it.
TPurchaseOrderImportResult ImportOrderLines(const QString& receiptNumber, const QString& receiptDate,
                                    const QList<qint64>& orderLineIds, bool originalQty) {
  TPurchaseOrderImportResult res;
  res.receiptNumber = receiptNumber;
  if (orderLineIds.isEmpty()) return res;
  // The supplier, warehouse and other header data come from the order of the first line, even when
  // later lines belong to other orders.
  res.header = HeaderOfOrder(
      QueryScalar(QStringLiteral("select gl_djh from tzb_cgsp where id=?"), {orderLineIds.first()}));
  res.header.orderNumber.clear();  // chosen lines leave the receipt's original number as it is
  res.receiptNumber = AddUnderNumber(PurchaseDocSpec(), receiptNumber, receiptDate, [&](const QString& number) {
    for (qint64 id : orderLineIds) res.copied += CopyOrderLine(number, id, originalQty);
  });
  return res;
}
