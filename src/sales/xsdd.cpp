/*
 * Keeps the sales order from the entry tab to approval, cancelling, voiding and listing, with
 * headers in tzb_xsd and lines in tzb_xssp. What is particular to the kind sits in one TDocSpec,
 * whose callbacks lead back into the functions here, so the shared save and approval flows run
 * order code. Approval sets ls_status to 1 and fills each line's id2; cancelling sets the status
 * back to 0 and is refused once a sales line points at such an id2 through its id3. Commands that
 * change a stored order test the operator's right before the write and again inside it. The
 * statement builders and the functions that bind their values must agree on the order of the
 * placeholders.
 */
#include "sales/xsdd.h"
#include "base/formats.h"
#include "ledger/approval.h"
#include "ledger/linecount.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "document/barcode.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "base/sqlname.h"

#include <QDate>

using posting::InsertRow;
using posting::RoundTo;

namespace {


const QString kNoOrderRight = QStringLiteral("您没有权限进行销售订单操作！");

// FillSpecFromKind runs first, so whatever is assigned after it wins over what the kind filled in.
TDocSpec MakeOrderSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("XD"));
  s.partnerCol = QStringLiteral("kh_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  // The columns are matched by position and all have the same type, so a name left out would shift
  // the rest without a compile error. The last slot stays empty.
  s.line = {QStringLiteral("ls_dj"),  QStringLiteral("ls_taxdj"), QStringLiteral("ls_tax"), QStringLiteral("ls_dzl"),
            QStringLiteral("ls_sl"),  QStringLiteral("ls_zsl"),   QStringLiteral("ls_je"),  QStringLiteral("ls_taxje"),
            QStringLiteral("ls_zje"), QStringLiteral("ls_cbj"),   QStringLiteral("ls_zcb"), QStringLiteral("ls_cksl"),
            QString()};
  // Until approval a line's delivered quantity is its ordered quantity.
  s.deliversLater = [] { return false; };
  // These numbers are positional too. The functions below ask for the same ones by hand: 18 to
  // change a header, 20 to cancel an approval, 19 or 20 to void. A change here has to be carried
  // over to them.
  s.rights = {QStringLiteral("xsgl"), 18, 19, 20, 18, 18};
  s.texts = TradeDocTexts();
  // The reference writes into the spec's own copy of the shared trade texts; entries not assigned
  // below keep the shared wording.
  TDocTexts& t = s.texts;
  t.askApproveOne = QStringLiteral("您确定审核选中的单据吗？");
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“销售订单查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的销售订单，可以在“待审核\r\n\r\n销售订单”"
      "面板中，进行修改及审核操作！");
  t.logSavedPending = QStringLiteral("增加未审核销售订单");
  t.logDeleteDoc = QStringLiteral("删除销售订单：");
  t.logDeleteEmptied = QStringLiteral("因删除单据的所有商品而删除销售订单：");
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核销售订单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的销售订单！");
  t.noRightEntry = QStringLiteral("您没有权限进行销售订单操作！");
  t.noRightApprove = QStringLiteral("您没有权限进行销售订单操作！");
  // The callback returns the number the order's lines are filed under after approval, which
  // callers should use in place of the one they had.
  s.approve = [](qint64 id, const QString& approver) { return ApproveSalesOrderHeader(id, approver); };
  s.recomputeHeader = [](const QString& number) { RecomputeSalesOrderHeader(number); };
  return s;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be held, as the
// lambdas and flows here do. Anything that depends on the session must therefore be asked in a
// callback and not stored while building.
const TDocSpec& SalesOrderSpec() {
  static const TDocSpec spec = MakeOrderSpec();
  return spec;
}

// Only gathers the request; nothing is written until RunSaveFlow at the end calls back into
// r.write. The lambda refers to the caller's header input, so the request must not outlive this
// call.
TSaveResult SaveSalesOrder(const TOrderHeaderInput& in) {
  const TDocSpec& spec = SalesOrderSpec();
  const TSessionState& s = Session();
  // Read once, so the question put to the operator and the request itself cannot disagree on
  // whether the order is approved at once.
  const bool approve = SalesApproveOnSave();
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, in.customerText, QStringLiteral("请选择客户！"),
                                    in.clerkText, in.warehouseText, approve);
  r.figures = {{in.due, QStringLiteral("应收金额")}};
  double paid = r.storedMoney(in.paid, QStringLiteral("实收金额"));
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  r.checks << SaveConfirmation(spec, approve);
  // An order moves no stock and no money: no closed period stands in its way.
  r.canApprove = [](const QString&) { return QStringLiteral("ok"); };
  // Has to come before r.write is built, because that lambda copies paid; rounding afterwards
  // would leave the unrounded amount in the header.
  if (IsTrueText(s.TotalsDecimalsOn)) paid = RoundTo(paid, posting::TotalsDecimals());
  // The due is what the lines make, computed in the write and compared with the one shown.
  r.dueOfLines = SalesOrderDue;
  r.shownDue = in.due;
  // With both conditions met the amount received becomes the due, so the header carries no
  // difference. Lines making 100.00 with 98.00 received store 98.00 in both ls_yfje and ls_sfje;
  // in the other cases ls_yfje stays 100.00.
  const bool dueIsPaid = in.settleMode == 0 && s.PayDifferenceMode == QLatin1String("0");
  // The number comes in as a parameter and is used for both the due and the row, so header and
  // lines match even if it is not the one in the input.
  r.write = [&, paid, dueIsPaid](const QString& number) -> qint64 {
    const double due = dueIsPaid ? paid : SalesOrderDue(number);
    // The row goes in as pending with no approver, also when the order is approved on saving:
    // ApproveSalesOrderHeader is what sets status, approver and date, by the id of the row.
    return InsertRow("tzb_xsd", {{"gl_djh", number},
                                 {"kh_sn", in.customerSn},
                                 {"ck_sn", in.warehouseSn},
                                 {"ls_xsrq", in.date.left(10)},
                                 {"ls_ckrq", in.deliveryDate.left(10)},
                                 {"ls_yfje", due},
                                 {"ls_sfje", paid},
                                 {"u_sn", in.clerkSn},
                                 {"ls_note", SanitizeText(in.note.trimmed())},
                                 {"a_name", Op()},
                                 {"ls_qk", 0},
                                 {"ls_status", 0},
                                 {"ls_checker", QString()},
                                 {"ls_chkrq", QString()},
                                 {"ls_jsfs", in.settleMode},
                                 {"ls_kmmc", in.account},
                                 {"ls_th", 0},
                                 {"ls_dhbz", 0},
                                 {"gl_djh2", in.originalNo.trimmed()}});
  };
  r.account = in.account;
  return RunSaveFlow(spec, r);
}

// Works on the header by id, because several pending rows can share a number until the stray
// copies are deleted. The steps depend on each other: strays go, foreign draft lines move away,
// the header is marked, and then the lines are linked and recounted.
QString ApproveSalesOrderHeader(qint64 headerId, const QString& approver) {
  const QString shown = QueryScalar(QStringLiteral("select gl_djh from tzb_xsd where id=?"), {headerId});
  RequireKnownPartner(QStringLiteral("tzb_xsd"), headerId, shown);
  // Stray pending copies of the number go; then the order takes its own lines alone: another
  // operator's draft lines under its number move, whole, to a number of their own.
  ExecSql(QStringLiteral("delete from tzb_xsd where gl_djh=? and coalesce(ls_status,0)=0 and id<>?"), {shown, headerId});
  // Must precede the line update below, which goes by number alone: otherwise another operator's
  // draft lines would be linked to this order.
  const QString number = RenumberConflictingDrafts(shown, QStringLiteral("XD"), headerId, approver);
  ExecSql(QStringLiteral("update tzb_xsd set ls_status=1, ls_checker=?, ls_chkrq=? where id=?"),
          {approver, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), headerId});
  // This is the promised delivery date of the header, not an amount; it is copied to t_yjrq of
  // each line.
  const QString due = QueryScalar(QStringLiteral("select ls_ckrq from tzb_xsd where id=?"), {headerId});
  // Sales already posted from the line (its approval was cancelled and is given again)
  // stay counted: the line's identity does not change, so neither does what was delivered.
  ExecSql(QStringLiteral("update tzb_xssp set id2=id, id3=0, ls_qxsl=0, t_yjrq=? where gl_djh=?"), {due, number});
  // Comes after the update because the count goes by the link in id2, which a first approval has
  // only just set. A scanned line of 10 was stored with ls_cksl 10; the recount brings it to 0
  // when no approved sale holds the link, or to 4 when approved sales hold 4.
  linecount::RecountOrderLines(QStringLiteral("XD"), number, true);
  return number;
}

ApproveOutcome ApproveSalesOrderNumber(const QString& number) { return ApproveOne(SalesOrderSpec(), number); }

QStringList ApproveAllSalesOrders(const QList<TListedDoc>& docs) { return ApproveAll(SalesOrderSpec(), docs, {}); }

// Saving uses this same sum for the comparison with the shown due and for the stored ls_yfje, so a
// change to its rule reaches both.
double SalesOrderDue(const QString& number) { return SalesKindDue(QStringLiteral("tzb_xssp"), number); }

void RecomputeSalesOrderHeader(const QString& number) {
  RecomputeSalesKindHeader(QStringLiteral("tzb_xsd"), QStringLiteral("tzb_xssp"), number);
}

// A sales line counts when its id3 equals an order line's id2 and both name the same goods. Lines
// with id3 empty or 0 were not taken from an order and are left out, since 0 could otherwise meet
// an order line whose id2 is 0. The status of the sale is not looked at.
QString SalesOrderLinkedSale(const QString& number) {
  return QueryScalar(QStringLiteral("select l.gl_djh from tzb_lsxssp l join tzb_xssp o on o.id2=l.id3 and o.g_sn=l.g_sn "
                                    "where o.gl_djh=? and coalesce(l.id3,0)<>0 order by l.id limit 1"),
                     {number});
}

bool CancelSalesOrderApproval(const QString& number) {
  // Tested here so that a refusal needs no transaction, and once more inside it, where the right
  // may have been withdrawn meanwhile.
  if (!HasRight(QStringLiteral("xsgl"), 20)) {
    ShowInfo(QStringLiteral("您没有权限取消销售订单的审核！"));
    return false;
  }
  // Each refusal inside is raised as an exception and so leaves the block before the commit: the
  // status and the plan rows change together or not at all.
  try {
    Transaction tx;
    RefuseWithoutRight(QStringLiteral("xsgl"), 20, QStringLiteral("您没有权限取消销售订单的审核！"));
    // Pending again, the order's lines could be changed or deleted under the sales that
    // took quantities from them.
    const QString linked = SalesOrderLinkedSale(number);
    if (!linked.isEmpty())
      throw AppError(QStringLiteral("该订单已被商品销售单") + linked + QStringLiteral("引用，不能取消审核！") +
                     QStringLiteral("\r\n\r\n") + QStringLiteral("请先在该销售单中删除引用此订单的商品，然后再取消审核！"));
    // The status in the condition makes the update its own check: no row changed means the order
    // is gone or another workstation has already cancelled it. The lines are not touched, so they
    // keep id2 and the next approval sets the same value again.
    if (ExecSql(QStringLiteral("update tzb_xsd set ls_status=0, ls_chkrq='', ls_checker='' where gl_djh=? and ls_status=1"),
                {number}) == 0)
      throw AppError(QStringLiteral("单据不存在或已取消审核！"));
    // A table name cannot be bound as a parameter, so it is joined in from this fixed list, while
    // the number is bound.
    if (IsTrueText(Session().ProductionPlanEnabled))
      for (const char* t : {"tzb_plan", "tzb_planlb", "tzb_planpl", "tzb_planpd"})
        ExecSql(QStringLiteral("delete from ") + QString::fromLatin1(t) + QStringLiteral(" where gl_djh=?"), {number});
    tx.commit();
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return false;
  }
  return true;
}

// Either right is enough. Voiding sets ls_qk and leaves status, lines and delivered quantities
// alone, so restoring only has to clear the flag; meanwhile the import refuses the order and the
// lists can hide it.
bool SetSalesOrderVoid(const QString& number, bool makeVoid) {
  if (!HasRight(QStringLiteral("xsgl"), 19) && !HasRight(QStringLiteral("xsgl"), 20)) {
    ShowInfo(QStringLiteral("您没有权限作废销售订单！"));
    return false;
  }
  int changed = 0;
  if (!WriteOrTell([&] {
        RefuseWithoutAnyRight({{QStringLiteral("xsgl"), 19}, {QStringLiteral("xsgl"), 20}},
                              QStringLiteral("您没有权限作废销售订单！"));
        changed = ExecSql(QStringLiteral("update tzb_xsd set ls_qk=? where gl_djh=? and ls_status=1"), {makeVoid ? 1 : 0, number});
      }))
    return false;
  // False at this point comes without a message: the write went through, but no approved order
  // carries the number. A pending order is never voided here.
  return changed > 0;
}

namespace {

// Carries what a scan found to the insert. The default quantity stands when the caller sets none,
// which is how a scan yields a line of one unit.
struct TOrderLine {
  QString goods, unit, barcode;
  // factor is the number of base units in one entered unit, and costPerBase is the cost of one
  // base unit. rawPrice keeps the decimals of the price list for ls_je, while price is rounded to
  // the money decimals on insert.
  double qty = 1, factor = 1, price = 0, rawPrice = 0, retail = 0, costPerBase = 0;
};

// A new line priced as barcode entry and the picker price it: discount 1, the default tax.
qint64 InsertOrderLine(const QString& number, const TOrderLine& n, const QString& owner = {}) {
  const TSessionState& s = Session();
  const int md = s.MoneyDecimals;
  // The setting is a percentage, so 13 becomes 0.13; text that is not a number counts as 0 and
  // gives a line without tax.
  const double t = s.DefaultTaxRate.toDouble() / 100;
  // Rounded once, before any amount is computed, so the amounts belong to the quantity that is
  // stored.
  const double q = posting::KeptQty(n.qty);
  const double price = RoundTo(n.price, md);
  // Cost of one entered unit: 2.50 a piece with 12 pieces to the box gives 30.00.
  const double lineCost = n.costPerBase * n.factor;
  // With a price of 10.00, tax of 13 percent, quantity 3 and factor 12, ls_je is 30.00, ls_taxdj
  // 11.30, ls_taxje 3.90, ls_zje 33.90 and ls_zsl 36. The ordered quantity also goes into ls_cksl,
  // so nothing shows as open before approval.
  return InsertRow("tzb_xssp", {{"gl_djh", number},
                                {"g_sn", n.goods},
                                {"a_name", owner.isEmpty() ? Op() : owner},
                                {"t_zp", QString()},
                                {"ls_sl", q},
                                {"ls_cksl", q},
                                {"ls_dj", price},
                                {"ls_zhje", price},
                                {"ls_dzl", 1},
                                {"ls_je", posting::RoundTotalsIfOn(n.rawPrice * q)},
                                {"ls_tax", t * 100},
                                {"ls_taxdj", RoundTo((t + 1) * price, md)},
                                {"ls_taxje", posting::RoundTotalsIfOn(price * t * q)},
                                {"ls_zje", posting::RoundTotalsIfOn((t + 1) * price * q)},
                                {"ls_lsj", n.retail},
                                {"ls_zsl", posting::KeptBaseQty(q, n.factor)},
                                {"g_zhxs", n.factor},
                                {"dw_name", n.unit},
                                {"g_sptm", n.barcode},
                                {"ls_cbj", lineCost},
                                {"ls_zcb", posting::RoundTotalsIfOn(lineCost * q)},
                                {"ls_cbj2", n.costPerBase}});
}

}  // namespace

// The price follows the customer in Session().PickedCustomerSn, which is no parameter: it has to
// match the entry tab's customer before a scan, or the line is priced for somebody else.
TScanResult ScanSalesOrderBarcode(const QString& rawCode, const QString& shownNumber, const QString& warehouseSn,
                                  const QString& date, bool refuseDuplicates) {
  TScanResult res;
  // Set before the first return, so a scan that adds nothing leaves the window with the number it
  // shows.
  res.number = shownNumber;
  // What stands before the first full-width comma is the code: "A12，3" is looked up as "A12".
  // Input that begins with that comma comes out empty and adds nothing.
  const QString code = rawCode.trimmed().section(QStringLiteral("，"), 0, 0);
  if (code.isEmpty()) return res;
  const TDocSpec& spec = SalesOrderSpec();
  const TSessionState& s = Session();
  const TScanStart start = CheckScannedCode(spec, code, shownNumber, warehouseSn, refuseDuplicates, kNoOrderRight);
  // Taken over before the test of go, so that a refused scan can also have the input field
  // emptied.
  res.clearField = start.clearField;
  if (!start.go) return res;
  const TBarcodeMatch& m = start.match;
  TOrderLine n;
  n.goods = m.goods;
  n.unit = m.unit;
  n.retail = m.retail;
  // An empty or zero factor counts as 1; multiplied in as it is, it would make cost and base
  // quantity 0.
  n.factor = posting::UnitFactor(m.factor);
  n.barcode = code;
  // The unit's own price beats the customer's price when the code is an extra unit's.
  n.rawPrice = (m.extraUnit ? GetCustomerUnitPrice(s.PickedCustomerSn, m.goods, m.unit)
                            : GetCustomerPrice(s.PickedCustomerSn, m.goods))
                   .toDouble();
  n.price = n.rawPrice;
  n.costPerBase = GetCostPrice(m.goods, warehouseSn, date.left(10));
  // The insert uses the number passed to the lambda, not shownNumber, because the line may have to
  // go under another one.
  return AddScannedLine(res, spec, shownNumber, date,
                        [&](const QString& number, TScanResult& r) { r.lineId = InsertOrderLine(number, n); });
}

QString FreshSalesOrderNumber(const QString& date) { return FreshDocNo(SalesOrderSpec(), date.left(10)); }

// The pseudo goods is left out of the test, so a line carrying it does not block a change of
// warehouse. When several goods are missing, the one on the lowest line id is named.
QString GoodsMissingInWarehouse(const QString& number, const QString& warehouseSn) {
  return QueryScalar(QStringLiteral("select l.g_sn from tzb_xssp l where l.gl_djh=? and l.g_sn<>? and not exists "
                                    "(select 1 from tzb_kcsp k where k.g_sn=l.g_sn and k.ck_sn=?) order by l.id limit 1"),
                     {number, kPseudoGoodsSn, warehouseSn});
}

// Refusals leave as exceptions and no message is shown here, unlike in CancelSalesOrderApproval,
// so the caller has to catch them.
QString ChangeSalesOrderHeader(const TOrderHeaderChange& c) {
  if (!HasRight(QStringLiteral("xsgl"), 18)) throw AppError(SalesOrderSpec().texts.noRightLineEdit);
  // An early answer without a transaction; the same question is put again below, because lines or
  // stock rows can change in between.
  const QString missing = GoodsMissingInWarehouse(c.number, c.warehouseSn);
  if (!missing.isEmpty())
    throw AppError(QStringLiteral("当前仓库中不存在商品：“") + missing + QStringLiteral("”，不能更换仓库！"));
  const TDocSpec& spec = SalesOrderSpec();
  Transaction tx;
  RefuseWithoutRight(QStringLiteral("xsgl"), 18, spec.texts.noRightLineEdit);
  // Asked inside the transaction, so an order approved while the dialog was open is refused before
  // anything is written.
  if (QueryScalar(QStringLiteral("select id from tzb_xsd where gl_djh=? and ls_status=0 limit 1"), {c.number}).isEmpty())
    throw AppError(QStringLiteral("单据不存在或已审核，不能修改！"));
  // What the dialog offered may be gone since (another workstation), or never have been (a
  // caller without the dialog): the order would name a customer, warehouse or clerk nobody has.
  RefuseInWrite(MissingPartnerRefusal(QStringLiteral("kh"), c.customerSn, QString()));
  RefuseMissingWarehouse(c.warehouseSn);
  RefuseMissingClerk(c.clerkSn);
  if (const QString gone = GoodsMissingInWarehouse(c.number, c.warehouseSn); !gone.isEmpty())
    throw AppError(QStringLiteral("当前仓库中不存在商品：“") + gone + QStringLiteral("”，不能更换仓库！"));
  // The update below must go by the returned number: after a change of date the old one no longer
  // finds the header.
  const QString number = RedatePendingDoc(spec, c.number, c.date.left(10));
  ExecSql(QStringLiteral("update tzb_xsd set kh_sn=?, ck_sn=?, u_sn=?, ls_xsrq=?, ls_note=? where gl_djh=?"),
          {c.customerSn, c.warehouseSn, c.clerkSn, c.date.left(10), SanitizeName(c.note.trimmed()).left(200), number});
  tx.commit();
  return number;
}

// The operator is part of the condition because two operators can have draft lines under one
// number, and each should see just their own. sj is the discounted price: 100.00 at a discount of
// 0.9 shows 90.00. A line whose goods record is gone is still listed, with empty goods columns.
QString SalesOrderDraftLinesSql() {
  return QStringLiteral(
      "select l.*, g.g_name, g.g_jm, g.g_jj, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz, l.ls_dj*l.ls_dzl as sj "
      "from tzb_xssp l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id");
}

QString PendingSalesOrdersSql(bool descending, bool restrictToWarehouses) {
  // An order whose customer, warehouse or handler is gone is not listed.
  return PendingSalesKindSql(QStringLiteral("tzb_xsd"), QString(), descending, restrictToWarehouses, true);
}

// Lists the lines of every operator. dsl is the quantity still to deliver: 10 ordered and 4
// delivered give 6, with an empty quantity counted as 0. Here dj is the discounted price, next to
// the stored ls_dj.
QString SalesOrderLinesSql() {
  return QStringLiteral(
      "select l.*, g.g_name, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz, l.ls_dj*l.ls_dzl as dj, "
      "coalesce(l.ls_sl,0)-coalesce(l.ls_cksl,0) as dsl from tzb_xssp l left join tzb_goods g on g.g_sn=l.g_sn "
      "where l.gl_djh=? order by l.id");
}

namespace {

// The placeholders come in a fixed order: from, to, the warehouse if asked for, the operator if
// restricted, then the search key. A condition added here needs its value added at the same place
// in OpenSalesOrderQuery.
QString SalesOrderQuerySql(bool details, bool withWarehouse, bool restrictToWarehouses, bool showVoid) {
  QString where = QStringLiteral(" where d.ls_status=1 and d.ls_xsrq between ? and ?");
  if (withWarehouse) where += QStringLiteral(" and d.ck_sn=?");
  if (restrictToWarehouses) where += QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
  if (!showVoid) where += QStringLiteral(" and coalesce(d.ls_qk,0)=0");
  const QString joins = QStringLiteral(
      " left join tzb_khxx k on k.kh_sn=d.kh_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn "
      "left join tzb_user u on u.u_sn=d.u_sn");
  // An empty key passes every row through the first test. instr looks for plain text, so a percent
  // sign or underscore in the key is no wildcard.
  if (!details)
    return QStringLiteral("select d.*, k.kh_name, c.ck_name, u.u_name, case when coalesce(d.ls_qk,0)<>0 then '是' else '' "
                          "end as zf from tzb_xsd d") +
           joins + where +
           QStringLiteral(" and (coalesce(?,'')='' or instr(d.gl_djh,?)>0 or instr(coalesce(d.ls_note,''),?)>0 or "
                          "instr(coalesce(k.kh_name,''),?)>0 or instr(coalesce(k.kh_jm,''),?)>0 or "
                          "instr(coalesce(k.kh_sn,''),?)>0) order by d.id desc");
  return QStringLiteral(
             "select l.*, d.ls_xsrq, d.ls_kmmc, d.ls_checker, d.ls_chkrq, d.ls_note, d.ls_qk, k.kh_name, c.ck_name, "
             "u.u_name, g.g_name, g.gg_name, g.color_name, g.g_sccs, coalesce(l.ls_sl,0)-coalesce(l.ls_cksl,0) as dsl, "
             "case when coalesce(d.ls_qk,0)<>0 then '是' else '' end as zf from tzb_xssp l join tzb_xsd d on "
             "d.gl_djh=l.gl_djh left join tzb_goods g on g.g_sn=l.g_sn") +
         joins + where +
         QStringLiteral(" and (coalesce(?,'')='' or instr(d.gl_djh,?)>0 or instr(coalesce(d.ls_note,''),?)>0 or "
                        "instr(coalesce(k.kh_name,''),?)>0 or instr(coalesce(k.kh_jm,''),?)>0 or "
                        "instr(coalesce(k.kh_sn,''),?)>0 or instr(coalesce(l.ls_bz,''),?)>0 or "
                        "instr(coalesce(g.g_name,''),?)>0 or instr(coalesce(g.g_jm,''),?)>0 or "
                        "instr(coalesce(l.g_sn,''),?)>0 or instr(coalesce(g.gg_name,''),?)>0) "
                        "order by l.gl_djh desc, l.id desc");
}

}  // namespace

void OpenSalesOrderQuery(TQuery& q, const TOrderQuery& f) {
  const TSessionState& s = Session();
  const bool restrict = OperatorBoundToWarehouses();
  const bool oneWarehouse = !f.warehouseSn.isEmpty() && f.warehouseSn != QLatin1String("-1");
  // Values are appended in the order of the placeholders, under the same flags that are passed to
  // SalesOrderQuerySql.
  QVariantList p{f.from.left(10), DayEndText(f.to)};
  if (oneWarehouse) p << f.warehouseSn;
  if (restrict) p << s.CurOperatorSn;
  const QString key = SanitizeText(f.key.trimmed());
  // One copy of the key for each placeholder: 6 in the list of orders, 11 in the list of lines,
  // which also searches the line note and the goods.
  for (int i = 0; i < (f.details ? 11 : 6); ++i) p << key;
  OpenQuery(q, SalesOrderQuerySql(f.details, oneWarehouse, restrict, f.showVoid), p);
}

QString SalesOrderTemplate() { return Session().CanSeeSalePrice ? QStringLiteral("xsd") : QStringLiteral("xsd2"); }

TPrintVars SalesOrderEntryPrintVars(const TOrderHeaderInput& in) {
  TPrintVars v;
  SetCompanyPrintVars(v);
  SetCustomerPrintVars(v, in.customerSn, in.customerText, in.warehouseText);
  // Read at the moment of printing and used twice, so both balance variables show the same figure.
  const QString balance = GetPartnerBalanceNow(in.customerSn, QStringLiteral("kh"));
  SetEntryMoneyPrintVars(v, {balance, in.originalNo, in.clerkText, in.account, QString(), 0, 0, in.due, in.paid, 0});
  v.set(QStringLiteral("ljqkje"), balance);  // an order moves no balance
  v.set(QStringLiteral("jhDate"), in.date.left(10));
  v.set(QStringLiteral("Note"), in.note);
  return v;
}
