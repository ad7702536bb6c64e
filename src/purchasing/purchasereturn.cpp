/*
 * Takes goods sent back to a supplier from draft lines in tzb_thsp to a header in tzb_thd and on
 * to approval. Lines come in as picks or as a copy of a whole receipt, and the save writes the
 * header over them through the document kit, using the spec built here. Line amounts stay positive
 * while the header's amounts are stored negated, so a figure moved between the two has to change
 * sign. A receipt returned whole carries j_th=1 and the return's number in tzb_jhd; the save sets
 * that mark, and ClearWholeReturnMark lifts it once the return's header is gone.
 */
#include "purchasing/purchasereturn.h"

#include "base/writecheck.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/linecalc.h"
#include "document/docpending.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/returnlimit.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "purchasing/purchasedoc.h"

using posting::InsertRow;
using posting::RoundTo;

namespace {


// An empty text from CheckDocStock means there is nothing to object to. Otherwise the same text
// becomes a question when AllowZeroStockOut is on and a refusal when it is off. Saving and
// approving both come through here, so they judge the stock alike.
TDocCheck StockCheck(const QString& number, const QString& warehouseSn) {
  const QString s = CheckDocStock(number, warehouseSn, QStringLiteral("CT"));
  if (s.isEmpty()) return TDocCheck::pass();
  return IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(s) : TDocCheck::refuse(s);
}

TDocSpec MakePurchaseReturnSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("CT"));
  s.partnerCol = QStringLiteral("ghs_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  // The positions matter: the kit reads each column by its place in this list, and an empty name
  // marks a place for which return lines have no column.
  s.line = {QStringLiteral("th_dj"),  QStringLiteral("th_taxdj"), QStringLiteral("th_tax"),   QStringLiteral("th_dzl"),
            QStringLiteral("th_sl"),  QStringLiteral("th_zsl"),   QStringLiteral("th_je"),    QStringLiteral("th_taxje"),
            QStringLiteral("th_zje"), QString(),                  QString(),                  QString(),
            QString()};
  // Pending lines and deletes need the window's add right.
  s.rights = {QStringLiteral("cggl"), 2, 7, 11, 2, 2};
  s.texts = TradeDocTexts();
  TDocTexts& t = s.texts;
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“进退货查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的退货单，可以在“待审核\r\n\r\n退货单”面板中，进行修改及审核操作！");
  t.logSavedPending = QStringLiteral("增加未审核采购退货单");
  t.logDeleteDoc = QStringLiteral("删除采购退货单：");
  t.logDeleteEmptied = QStringLiteral("因删除单据的所有商品而删除采购退货单：");
  t.noWarehouse = QStringLiteral("请选择仓库！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核退货单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的退货单！");
  t.noRightEntry = QStringLiteral("您没有权限进行采购退货！");
  t.noRightApprove = QStringLiteral("您没有权限进行采购退货审核！");
  s.approvalChecks = [](const QString& number, const TQuery& h) {
    // Refused before any question, as the approval refuses it again inside its transaction.
    if (!ReceiptNotApprovedForReturn(number).isEmpty())
      return QList<TDocCheck>{TDocCheck::refuse(kReceiptNotApprovedForReturn)};
    // At approval the warehouse is read from the stored header, whereas the save passes the one
    // chosen in the window.
    return QList<TDocCheck>{StockCheck(number, h.text(QStringLiteral("ck_sn")))};
  };
  s.approve = [](qint64 id, const QString& approver) { return ApprovePurchaseReturn(id, approver); };
  s.recomputeHeader = [](const QString& number) { RecomputePurchaseReturnHeader(number); };
  s.deliversLater = [] { return false; };
  return s;
}

}  // namespace

// Built on the first call and then shared by all callers, so a setting that can change has to be
// read inside a callback, as StockCheck does, and not while the spec is being made.
const TDocSpec& PurchaseReturnDocSpec() {
  static const TDocSpec spec = MakePurchaseReturnSpec();
  return spec;
}

// Fills a save request and leaves its running to RunSaveFlow. The checks and the write hold
// references to the input, so the request must not outlive this call.
TSaveResult SavePurchaseReturn(const TPurchaseReturnInput& in) {
  const TDocSpec& spec = PurchaseReturnDocSpec();
  // Read once, so that the request and the confirmation text agree on whether this save also
  // approves.
  const bool approve = PurchaseApproveOnSave();
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, in.supplierText, QStringLiteral("请选择供货商！"),
                                    in.clerkText, in.warehouseText, approve);
  r.figures = {{in.due, QStringLiteral("应收金额")}};
  // The paid amount gets the same rounding of totals as the due, so the two can be compared; the
  // invoice amount is kept without it.
  const double paid = posting::RoundTotalsIfOn(r.storedMoney(in.paid, QStringLiteral("实收金额")));
  const double invoiceAmount = r.storedMoney(in.invoiceAmount, QStringLiteral("发票金额"));
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  r.checks << [&] { return StockCheck(in.number, in.warehouseSn); };
  // A receipt is returned whole once, also when two returns of it were drafted.
  r.checks << [&] {
    // An ordinary return has no source receipt and passes here without a query.
    if (in.sourceReceipt.isEmpty() ||
        QueryScalar(QStringLiteral("select id from tzb_jhd where j_sn=? and j_th=1 limit 1"), {in.sourceReceipt}).isEmpty())
      return TDocCheck::pass();
    return TDocCheck::refuse(kReturnedWholeAlready);
  };
  // Added last, behind the checks that can refuse, so the operator is not asked to confirm a
  // return that cannot be saved.
  r.checks << SaveConfirmation(spec, approve);
  // The due is what the lines make, computed in the write and compared with the one shown.
  r.dueOfLines = PurchaseReturnDueOfNumber;
  r.shownDue = in.due;
  r.write = [&, paid, invoiceAmount](const QString& number) -> qint64 {
    // The window's positive figures change sign here: lines worth 150 with 100 received give
    // th_yfje -150 and th_sfje -100. The due is summed from the lines again and not taken from the
    // input. Status 0 means pending, and the header starts that way even when the save approves at
    // once. The th_jsfs of 1 is what RecomputePurchaseReturnHeader later looks at when it decides
    // whether to keep the received amount.
    const qint64 id = InsertRow("tzb_thd", {{"gl_djh", number},
                                            {"ghs_sn", in.supplierSn},
                                            {"ck_sn", in.warehouseSn},
                                            {"th_thrq", in.date.left(10)},
                                            {"th_yfje", -PurchaseReturnDueOfNumber(number)},
                                            {"th_sfje", -paid},
                                            {"u_sn", in.clerkSn},
                                            {"th_note", SanitizeText(in.note.trimmed())},
                                            {"a_name", Op()},
                                            {"th_status", 0},
                                            {"th_checker", QString()},
                                            {"th_chkrq", QString()},
                                            {"th_fpno", in.invoiceNo.trimmed()},
                                            {"th_fpje", -invoiceAmount},
                                            {"th_jsfs", 1},
                                            {"th_hkje", 0},
                                            {"th_kmmc", in.account},
                                            {"th_qk", 0}});
    // The receipt returned whole is marked in the same transaction, so it can be returned
    // whole only once: another workstation's whole return of it saved since the check above
    // refuses this one (rolled back, shown after).
    if (!in.sourceReceipt.isEmpty()) {
      RefuseFound(QStringLiteral("select 1 from tzb_jhd where j_sn=? and j_th=1 limit 1"), {in.sourceReceipt},
                  kReturnedWholeAlready);
      // The return's number goes into j_dhdid because ClearWholeReturnMark finds the receipt by
      // it.
      ExecSql(QStringLiteral("update tzb_jhd set j_th=1, j_dhdid=? where j_sn=?"), {number, in.sourceReceipt});
    }
    return id;
  };
  r.account = in.account;
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApprovePurchaseReturnNumber(const QString& number) { return ApproveOne(PurchaseReturnDocSpec(), number); }

QStringList ApproveAllPurchaseReturns(const QList<TListedDoc>& docs) {
  return ApproveAll(PurchaseReturnDocSpec(), docs, [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
}

// Sums the lines of the number whoever entered them, and gives 0 when there are none. Rounding is
// applied to the sum, not line by line. The result is positive, so callers negate it for the
// header.
double PurchaseReturnDueOfNumber(const QString& number) {
  return posting::RoundTotalsIfOn(
      QueryNumber(QStringLiteral("select coalesce(sum(th_zje),0) from tzb_thsp where gl_djh=?"), {number}));
}

// Touches pending headers only: with an approved return, or before the header exists, both updates
// match no row.
void RecomputePurchaseReturnHeader(const QString& number) {
  const double total = PurchaseReturnDueOfNumber(number);
  const int mode = int(QueryNumber(
      QStringLiteral("select coalesce(th_jsfs,0) from tzb_thd where gl_djh=? and coalesce(th_status,0)=0 order by id limit 1"),
      {number}));
  // In this case the received amount was settled separately and stays. Otherwise it follows the
  // due: when the lines drop from 150 to 120, th_yfje becomes -120 in both branches, but a th_sfje
  // of -100 stays in the first and becomes -120 in the second.
  if (mode == 1 && IsTrueText(Session().PurchasePaidDefault))
    ExecSql(QStringLiteral("update tzb_thd set th_yfje=? where gl_djh=? and coalesce(th_status,0)=0"), {-total, number});
  else
    ExecSql(QStringLiteral("update tzb_thd set th_yfje=?, th_sfje=? where gl_djh=? and coalesce(th_status,0)=0"),
            {-total, -total, number});
}

bool EditPurchaseReturnLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                            const QString& pendingNumber) {
  return EditKindLine(PurchaseReturnDocSpec(), lineId, fieldName, text, pending, pendingNumber,
                      QStringLiteral("您没有权限进行采购退货！"));
}

QString AddPurchaseReturnLines(const QString& shownNumber, const QString& date, const QList<TReturnPick>& picks) {
  // The whole list is checked before AddUnderNumber starts, so a bad pick in the middle does not
  // leave the earlier ones behind as lines.
  for (const TReturnPick& p : picks) {
    RequirePickedGoods(p.goods);
    RequireLineValue(LineField::Qty, p.qty);
    RequireLineValue(LineField::Price, p.price);
  }
  return AddUnderNumber(PurchaseReturnDocSpec(), shownNumber, date, [&](const QString& number) {
    for (const TReturnPick& p : picks) {
      // Checked again inside the write, because the goods may have been deleted since the first
      // pass.
      RequirePickedGoods(p.goods);
      const QString unit = QueryScalar(QStringLiteral("select dw_name from tzb_goods where g_sn=?"), {p.goods});
      const QString code = QueryScalar(QStringLiteral("select g_sptm from tzb_goods where g_sn=?"), {p.goods});
      // Price and quantity are brought to their stored form before they are multiplied, so the
      // amount agrees with what the line shows. With two money decimals, 12.346 becomes 12.35 and
      // three pieces make 37.05, not 37.038.
      const double price = RoundTo(p.price, Session().MoneyDecimals);
      const double qty = posting::KeptQty(p.qty);
      const double amount = posting::RoundTotalsIfOn(price * qty);
      // A pick is in the base unit and without tax, so the unit factor is 1 and three pairs hold
      // equal values: th_sl and th_zsl, th_dj and th_taxdj, th_je and th_zje. A change to one has
      // to reach its partner.
      InsertRow("tzb_thsp", {{"gl_djh", number},  {"g_sn", p.goods},    {"a_name", Op()},     {"th_dj", price},
                             {"th_dzl", 1},       {"th_sl", qty},       {"th_je", amount},    {"th_tax", 0},
                             {"th_taxdj", price}, {"th_taxje", 0},      {"th_zje", amount},   {"th_zsl", qty},
                             {"dw_name", unit},   {"g_sptm", code},     {"th_bz", QString()}});
    }
  });
}

// The dj column is the price per chosen unit: a th_dj of 2.5 with a th_dzl of 12 shows as 30. The
// left join keeps a line whose goods record is gone, with empty goods columns.
QString PurchaseReturnDraftLinesSql() {
  return QStringLiteral(
      "select l.*, l.th_dj*l.th_dzl as dj, g.g_name, g.g_jm, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz "
      "from tzb_thsp l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id");
}

// Not limited to one operator, unlike the draft lines, since a pending return can be opened by
// somebody other than the one who entered it.
QString PendingPurchaseReturnLinesSql() {
  return QStringLiteral(
      "select l.*, l.th_dj*l.th_dzl as dj, g.g_name, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz "
      "from tzb_thsp l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? order by l.id");
}

// The one-row subquery p holds both search texts, so each is bound once although it is compared
// with many columns. A null text becomes empty there and matches everything. The texts are found
// as plain substrings, so a percent sign has no special meaning. The id settles the order of rows
// with equal date and number.
QString PendingPurchaseReturnSql(bool descending) {
  const QString order = descending ? QStringLiteral(" order by d.th_thrq desc, d.gl_djh desc, d.id desc")
                                   : QStringLiteral(" order by d.th_thrq, d.gl_djh, d.id");
  return QStringLiteral(
      "select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_thd d left join tzb_ghsxx s on s.ghs_sn=d.ghs_sn "
      "left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn "
      "cross join (select coalesce(?,'') as k, coalesce(?,'') as g) p where coalesce(d.th_status,0)=0 and (p.k='' or "
      "instr(coalesce(s.ghs_name,''),p.k)>0 or instr(coalesce(s.ghs_sn,''),p.k)>0 or instr(coalesce(s.ghs_jm,''),p.k)>0 or "
      "instr(d.gl_djh,p.k)>0 or instr(coalesce(c.ck_name,''),p.k)>0 or instr(coalesce(d.th_note,''),p.k)>0) "
      "and (p.g='' or instr(coalesce(s.ghs_name,''),p.g)>0 or instr(coalesce(s.ghs_jm,''),p.g)>0 or "
      "instr(coalesce(s.ghs_sn,''),p.g)>0)") + order;
}

// Source and number are filled only after the refusals are passed. The receipt is not marked here
// but by SavePurchaseReturn, so a copied draft that is given up leaves the receipt free to be
// returned.
bool CopyReceiptForWholeReturn(const QString& receipt, const QString& shownNumber, const QString& date,
                               TWholeReturnSource* source, QString* number) {
  if (receipt.startsWith(QLatin1String("CT"))) {
    ShowInfo(QStringLiteral("单据") + receipt + QStringLiteral("不能退货，只有“CJ”开头的单据才能退货！"));
    return false;
  }
  if (!QueryScalar(QStringLiteral("select id from tzb_jhd where j_sn=? and j_th=1 limit 1"), {receipt}).isEmpty()) {
    ShowInfo(kReturnedWholeAlready);
    return false;
  }
  TQuery h;
  // Only an approved receipt is found. One that is pending or deleted ends in false without a
  // message.
  OpenQuery(h,
            QStringLiteral("select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_jhd d left join tzb_ghsxx s on "
                           "s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on "
                           "u.u_sn=d.u_sn where d.j_sn=? and d.j_status=1 order by d.id limit 1"),
            {receipt});
  if (h.eof()) return false;
  source->receipt = receipt;
  source->supplierSn = h.text(QStringLiteral("ghs_sn"));
  source->supplierName = h.text(QStringLiteral("ghs_name"));
  source->warehouseName = h.text(QStringLiteral("ck_name"));
  source->clerkName = h.text(QStringLiteral("u_name"));
  source->note = h.text(QStringLiteral("j_note"));
  source->invoiceNo = h.text(QStringLiteral("j_fpno"));
  // Amounts are handed over as the receipt stores them, without a change of sign; the save negates
  // them for the return's header.
  source->due = h.num(QStringLiteral("j_yfje"));
  source->paid = h.num(QStringLiteral("j_sfje"));
  source->invoiceAmount = h.num(QStringLiteral("j_fpje"));
  *number = AddUnderNumber(PurchaseReturnDocSpec(), shownNumber, date, [&](const QString& n) {
    // The line amounts are copied and not worked out again, so the return's lines add up to what
    // the receipt's lines did, whatever the rounding settings are now. Each line keeps the
    // receipt's number in gl_djh2, and the order by id keeps the receipt's sequence.
    ExecSql(QStringLiteral("insert into tzb_thsp (gl_djh, g_sn, th_dj, th_sl, th_zje, a_name, th_je, th_tax, th_taxdj, "
                           "th_taxje, th_zsl, dw_name, g_sptm, th_dzl, th_bz, id2, gl_djh2) "
                           "select ?, g_sn, jh_dj, jh_sl, jh_zje, ?, jh_je, jh_tax, jh_taxdj, jh_taxje, jh_zsl, dw_name, "
                           "g_sptm, jh_dzl, jh_bz, id2, j_sn from tzb_jhsp where j_sn=? order by id"),
            {n, Op(), receipt});
  });
  return true;
}

// Has to run after the header was deleted: while a header with this number exists, the receipt
// keeps its mark and nothing is changed.
void ClearWholeReturnMark(const QString& returnNumber) {
  if (!QueryScalar(QStringLiteral("select id from tzb_thd where gl_djh=? limit 1"), {returnNumber}).isEmpty()) return;
  ExecSql(QStringLiteral("update tzb_jhd set j_th=0, j_dhdid='' where j_th=1 and j_dhdid=?"), {returnNumber});
}

ApproveOutcome ApprovePurchaseReturnWith(const QString& number, double received, const QString& note,
                                         const QString& account) {
  // Written in the approval's own transaction, after its checks: a refusal (the account
  // deleted meanwhile among them) writes nothing, and nothing is to be put back.
  return ApproveOne(PurchaseReturnDocSpec(), number, [&](qint64 headerId) {
    // The amount arrives positive and is stored negated, so 80 received is kept as -80. The note
    // is cut to 200 characters after cleaning.
    ExecSql(QStringLiteral("update tzb_thd set th_sfje=?, th_note=?, th_kmmc=? where id=?"),
            {-posting::RoundTotalsIfOn(received), SanitizeName(note.trimmed()).left(200), account, headerId});
  });
}
