/*
 * Gives the shared document code what is particular to purchase receipts: columns, rights,
 * wordings and the steps for approving and recomputing. Lines are written first, by
 * ScanPurchaseBarcode or AddPurchaseLines, each with its amounts already worked out;
 * SavePurchaseReceipt later puts a header over the lines of that number. The due is always summed
 * from the stored lines, both at saving and when RecomputePurchaseHeader brings a pending header
 * up to date. Session settings are read at each call and decide default prices, rounding, approval
 * on saving and whether goods enter stock later.
 */
#include "purchasing/purchasedoc.h"

#include "document/docpendinglist.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/barcode.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/linecalc.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "base/sqlname.h"

#include <cmath>

using posting::InsertRow;
using posting::RoundTo;

namespace {


const QString kNoReceiptRight = QStringLiteral("您没有权限进行采购进货！");

// The defaults of kind CJ are filled in first, so the assignments after it have the last word.
TDocSpec MakeReceiptSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("CJ"));
  s.partnerCol = QStringLiteral("ghs_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  s.contractCol = QStringLiteral("ht_sn");
  // A receipt goes into the warehouse chosen at saving, whatever lines it has.
  s.warehouseLocksWithLines = false;
  // Matched to the members by position. All are plain texts, so two swapped names would still
  // compile; the empty ones mark figures for which receipt lines have no column.
  s.line = {QStringLiteral("jh_dj"),  QStringLiteral("jh_taxdj"), QStringLiteral("jh_tax"),   QStringLiteral("jh_dzl"),
            QStringLiteral("jh_sl"),  QStringLiteral("jh_zsl"),   QStringLiteral("jh_je"),    QStringLiteral("jh_taxje"),
            QStringLiteral("jh_zje"), QString(),                  QString(),                  QStringLiteral("jh_rksl"),
            QStringLiteral("jh_qxsl")};
  s.rights = {QStringLiteral("cggl"), 1, 6, 10, 16, 17};
  s.texts = TradeDocTexts();
  // A reference: the wordings below replace the shared trade texts inside the spec itself.
  TDocTexts& t = s.texts;
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“进退货查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n购单”面板中，进行修改及审核操作！");
  t.logSavedPending = QStringLiteral("增加未审核进货单");
  t.logDeleteDoc = QStringLiteral("删除采购进货单：");
  t.logDeleteEmptied = QStringLiteral("因删除单据的所有商品而删除采购进货单：");
  t.noWarehouse = QStringLiteral("请选择仓库！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核采购单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的采购单！");
  t.noRightEntry = QStringLiteral("您没有权限进行采购进货！");
  t.noRightApprove = QStringLiteral("您没有权限进行采购进货审核！");

  // The settled discount is stored on the header first, so the approval works on a header that
  // already carries it.
  s.approve = [](qint64 id, const QString& approver) {
    StoreSettledDiscount(QStringLiteral("tzb_jhd"), QStringLiteral("j_"), id);
    return ApprovePurchaseReceipt(id, approver);
  };
  s.recomputeHeader = [](const QString& number) { RecomputePurchaseHeader(number); };
  // A function rather than a stored value, because the spec is built once while the session
  // setting must be asked each time.
  s.deliversLater = [] { return PurchaseStockInLater(); };
  return s;
}

}  // namespace

// Built on the first call and kept until the program ends, so references to it stay valid. A
// session setting copied into the spec as a value would stay frozen at that first call.
const TDocSpec& PurchaseDocSpec() {
  static const TDocSpec spec = MakeReceiptSpec();
  return spec;
}

bool PurchaseApproveOnSave() { return IsOnUnlessOff(Session().ApproveOnSave); }
// When true, new lines start with jh_rksl 0 and new headers with j_crk 0, unless direct stock-in
// is chosen at saving.
bool PurchaseStockInLater() { return IsTrueText(Session().GoodsReceiptEnabled); }

// Collects checks and amounts into a request; the header is written only when RunSaveFlow calls
// r.write. The lines must already be stored under the number.
TSaveResult SavePurchaseReceipt(const TPurchaseHeaderInput& in) {
  const TDocSpec& spec = PurchaseDocSpec();
  const TSessionState& s = Session();
  const bool approve = PurchaseApproveOnSave();
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, in.supplierText, QStringLiteral("请选择供货商！"),
                                    in.clerkText, in.warehouseText, approve);
  r.figures = {{in.due, QStringLiteral("应付金额")}};
  // Rounded as totals are, like the due from PurchaseDueOfNumber, so that the two can be compared
  // without a rounding remainder.
  const double paid = posting::RoundTotalsIfOn(r.storedMoney(in.paid, QStringLiteral("实付金额")));
  const double invoiceAmount = r.storedMoney(in.invoiceAmount, QStringLiteral("发票金额"));
  const double freight = r.storedMoney(in.freight, QStringLiteral("运费"));
  const double packing = r.storedMoney(in.packing, QStringLiteral("包装费"));
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  r.checks << SaveConfirmation(spec, approve);

  // The due is what the lines make, computed in the write and compared with the one shown.
  r.dueOfLines = PurchaseDueOfNumber;
  r.shownDue = in.due;
  // In this case the header records the paid amount as the due. With lines of 1003 and 1000 paid,
  // j_yfje becomes 1000, while the steps after the header still receive 1003 and 1000 and so know
  // the difference of 3.
  const bool dueIsPaid = in.settleMode == 0 && s.PayDifferenceMode == QLatin1String("0");

  // Holds references to in and other locals, so it must run before this function returns and must
  // not be kept.
  r.write = [&, paid, invoiceAmount, freight, packing, dueIsPaid](const QString& number) -> qint64 {
    // Summed again from the stored lines within the write; the due shown in the window serves only
    // for the comparison.
    const double lineDue = PurchaseDueOfNumber(number);
    const double due = dueIsPaid ? paid : lineDue;
    int crk = PurchaseStockInLater() ? 0 : 1;
    // Direct stock-in overrides the setting only if its box was shown; a tick in a hidden box does
    // not count here.
    if (in.directStockInShown && in.directStockIn) crk = 1;
    QString freightPayer;
    // Who pays is recorded only if there is freight or packing to pay; otherwise the text stays
    // empty.
    if (freight > 0 || packing > 0) freightPayer = in.ourFreight ? posting::kOurFreight : QStringLiteral("对方付运费");
    // The header starts with j_status 0 even when the save approves at once, because approval is a
    // separate step on a stored document.
    const qint64 id = InsertRow("tzb_jhd", {{"j_sn", number},
                                            {"ghs_sn", in.supplierSn},
                                            {"ck_sn", in.warehouseSn},
                                            {"j_jhrq", in.date.left(10)},
                                            {"j_yfje", due},
                                            {"j_sfje", paid},
                                            {"u_sn", in.clerkSn},
                                            {"j_note", SanitizeText(in.note.trimmed())},
                                            {"a_name", Op()},
                                            {"j_sn2", in.originalNo.trimmed()},
                                            {"j_yhje", 0},
                                            {"j_hkje", 0},
                                            {"j_th", 0},
                                            {"j_crk", crk},
                                            {"j_qk", in.directStockIn ? 1 : 0},
                                            {"j_fpno", in.invoiceNo.trimmed()},
                                            {"j_fpje", invoiceAmount},
                                            {"j_yf", freight},
                                            {"j_bzf", packing},
                                            {"j_yffs", freightPayer},
                                            {"j_dhdid", in.arrivalDate.left(10)},
                                            {"j_status", 0},
                                            {"j_checker", QString()},
                                            {"j_chkrq", QString()},
                                            {"j_jsfs", in.settleMode},
                                            {"j_kmmc", in.account},
                                            {"ht_sn", in.contractSn},
                                            {"j_dhbz", 0}});
    // Runs after the insert because these steps belong to a number whose header exists. They get
    // lineDue and not due: where the due was set to the paid amount, the difference would
    // otherwise vanish.
    RunStepsAfterHeader(spec, number,
                        {in.directStockInShown && in.directStockIn, in.contractSn, in.supplierSn, in.settleMode,
                         lineDue, paid, ApplyPurchasePayDifference});
    return id;
  };
  r.account = in.account;
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApprovePurchaseNumber(const QString& number) { return ApproveOne(PurchaseDocSpec(), number); }

// CanCheckDoc is handed over as the check on a listed document, by its number and date.
QStringList ApproveAllPurchases(const QList<TListedDoc>& docs) {
  return ApproveAll(PurchaseDocSpec(), docs, [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
}

// Leaves out the line of the pseudo goods, so the due covers real goods only. A number without
// lines gives 0.
double PurchaseDueOfNumber(const QString& number) {
  return posting::RoundTotalsIfOn(QueryNumber(
      QStringLiteral("select coalesce(sum(jh_zje),0) from tzb_jhsp where j_sn=? and g_sn<>?"), {number, kPseudoGoodsSn}));
}

// Rewrites the amounts of a pending header after its lines changed. Both updates ask for j_status
// 0, so an approved header is not touched.
void RecomputePurchaseHeader(const QString& number) {
  const double due = PurchaseDueOfNumber(number);
  // Unlike the due, this sum includes the pseudo goods. Lines of 600 and 400 with a pseudo line of
  // -5 give a due of 1000 and 995 here, which becomes the paid amount.
  const double all =
      posting::RoundTotalsIfOn(QueryNumber(QStringLiteral("select coalesce(sum(jh_zje),0) from tzb_jhsp where j_sn=?"), {number}));
  const int mode = int(QueryNumber(
      QStringLiteral("select coalesce(j_jsfs,0) from tzb_jhd where j_sn=? and coalesce(j_status,0)=0 order by id limit 1"),
      {number}));
  // The paid amount follows the lines, except where the rest is owed to the supplier and
  // the paid amount is one the operator types (PurchasePaidDefault): then it stays.
  if (mode == 1 && IsTrueText(Session().PurchasePaidDefault))
    ExecSql(QStringLiteral("update tzb_jhd set j_yfje=? where j_sn=? and coalesce(j_status,0)=0"), {due, number});
  else
    ExecSql(QStringLiteral("update tzb_jhd set j_yfje=?, j_sfje=? where j_sn=? and coalesce(j_status,0)=0"),
            {due, all, number});
}

bool EditPurchaseLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                      const QString& pendingNumber) {
  return EditKindLine(PurchaseDocSpec(), lineId, fieldName, text, pending, pendingNumber, kNoReceiptRight);
}

// Default price of a goods in the given unit; an empty unit means the goods' own. The setting
// picks the column, and any value other than "1" or "2", also an empty one, takes g_pjjj.
double PurchasePriceOf(const QString& goods, const QString& unit) {
  const QString mode = Session().PurchasePriceDefault;
  const QString col = mode == QLatin1String("1")   ? QStringLiteral("g_scjj")
                      : mode == QLatin1String("2") ? QStringLiteral("g_jj")
                                                   : QStringLiteral("g_pjjj");
  double price = 0;
  if (!unit.isEmpty() && IsTrueText(Session().ExtraUnitsEnabled)) {
    TQuery dw;
    OpenQuery(dw, QStringLiteral("select coalesce(") + col +
                      QStringLiteral(",0) as p from tzb_goodsdw where g_sn=? and dw_name=? order by id limit 1"),
              {goods, unit});
    // A unit row that exists settles the price, even if that is 0; only without such a row does
    // the goods' own row answer.
    if (!dw.eof()) return RoundTo(dw.num(QStringLiteral("p")), Session().MoneyDecimals);
  }
  // The column name is joined into the statement because a name cannot be bound; it is one of the
  // three literals above.
  price = QueryNumber(QStringLiteral("select coalesce(") + col + QStringLiteral(",0) from tzb_goods where g_sn=?"), {goods});
  return RoundTo(price, Session().MoneyDecimals);
}

namespace {

// Works out all amounts of a line and stores it. The line belongs to the current operator unless
// an owner is given, and PurchaseDraftLinesSql finds draft lines by that name.
qint64 InsertPurchaseLine(const QString& number, const TPurchasePick& p, const QString& barcode, const QString& owner = {}) {
  const int md = Session().MoneyDecimals;
  const double price = RoundTo(p.price, md);
  const double rate = p.taxRate / 100;
  // With price 10, tax 13, discount 0.9, quantity 3 and two decimals: the taxed price is 11.30,
  // the unit amounts are 9.00, 10.17 and 1.17, and the line gets 27.00, 30.51 and 3.51, where net
  // and tax add up to the total.
  const double taxPrice = RoundTo(price * (1 + rate), md);
  const double q = posting::KeptQty(p.qty);
  // The discount is a factor, 1 meaning none. It is applied and rounded per unit before the
  // quantity comes in: 0.33 at 0.9 is 0.30, so 100 pieces make 30.00 and not 29.70.
  const double unitAmount = RoundTo(price * p.discount, md);
  const double unitTotal = RoundTo(taxPrice * p.discount, md);
  const double unitTax = RoundTo((taxPrice - price) * p.discount, md);
  // Totals have their own number of decimals, which may differ from that of prices.
  const int td = posting::TotalsDecimals();
  return InsertRow("tzb_jhsp", {{"j_sn", number},
                                {"g_sn", p.goods},
                                {"a_name", owner.isEmpty() ? Op() : owner},
                                {"dw_name", p.unit},
                                {"g_sptm", barcode},
                                {"jh_dj", price},
                                {"jh_sl", q},
                                {"jh_zsl", posting::KeptBaseQty(q, p.factor)},
                                {"jh_je", RoundTo(unitAmount * q, td)},
                                {"jh_zje", RoundTo(unitTotal * q, td)},
                                {"jh_tax", p.taxRate},
                                {"jh_taxdj", taxPrice},
                                {"jh_taxje", RoundTo(unitTax * q, td)},
                                {"jh_dzl", p.discount},
                                {"jh_rksl", PurchaseStockInLater() ? 0.0 : q},
                                {"jh_qxsl", 0},
                                {"jh_bz", p.remark},
                                {"jh_bz2", p.remark2},
                                {"g_tmbz", QString()}});
}

}  // namespace

// Finds the goods, unit, factor and price for a scanned code. p is filled only when the result is
// true; its other members keep what the caller set. Each refusal has already been shown, so the
// caller has nothing to report.
bool LookUpPurchaseScan(const TDocSpec& spec, const QString& code, const QString& shownNumber, bool refuseDuplicates,
                        TPurchaseScan& res, TPurchasePick& p) {
  if (!HasRight(spec.rights.module, spec.rights.entry)) {
    ShowInfo(kNoReceiptRight);
    return false;
  }
  const TBarcodeMatch m = FindIncomingBarcode(code, IsTrueText(Session().ExtraUnitsEnabled));
  // Disabled goods get the same answer as an unknown code, and the scan field is not marked for
  // clearing.
  if (!m.found || m.disabled) {
    ShowInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    return false;
  }
  // Compares the goods alone, so the same goods in another unit or from another operator also
  // counts as a duplicate. Table and column come from the spec because names cannot be bound.
  if (refuseDuplicates && !QueryScalar(QStringLiteral("select id from %1 where %2=? and g_sn=? limit 1")
                                           .arg(spec.lineTable(), spec.lineNumberCol),
                                       {shownNumber, m.goods})
                               .isEmpty()) {
    ShowInfo(QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！"));
    res.clearField = true;
    return false;
  }
  p.goods = m.goods;
  p.unit = m.unit;
  p.factor = posting::UnitFactor(m.factor);
  // The unit is passed only if the barcode belongs to an extra unit; otherwise the empty unit
  // leads to the goods' own price.
  p.price = PurchasePriceOf(m.goods, m.extraUnit ? m.unit : QString());
  return true;
}

// Adds one scanned goods to the document. A blank code, a refusal or a failed write returns the
// number as shown with added still false.
TPurchaseScan ScanPurchaseBarcode(const QString& rawCode, const QString& shownNumber, const QString& date,
                                  bool refuseDuplicates) {
  TPurchaseScan res;
  res.number = shownNumber;
  const QString code = rawCode.trimmed();
  if (code.isEmpty()) return res;
  const TDocSpec& spec = PurchaseDocSpec();
  TPurchasePick p;
  if (!LookUpPurchaseScan(spec, code, shownNumber, refuseDuplicates, res, p)) return res;
  try {
    // The lines must go under the number handed to the callback, which need not be the one shown.
    // If the write throws, res.number is not assigned and keeps the shown one.
    res.number = AddUnderNumber(spec, shownNumber, date, [&](const QString& number) {
      // The assignment inside the condition is intended: a line id other than 0 means an existing
      // line took the scan, and 0 goes on to insert a new line.
      if (IsTrueText(Session().ScanAccumulates) &&
          (res.lineId = AccumulateScannedLine(spec, number, p.goods, code, p.factor)))
        return;
      res.lineId = InsertPurchaseLine(number, p, code);
    });
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return res;
  }
  // Reached only once AddUnderNumber has returned without an error.
  res.added = true;
  res.clearField = true;
  return res;
}

// There is no result to test, so a refusal leaves by exception; callers must run this before they
// write anything.
void RequirePurchasePick(const TPurchasePick& p) {
  RequirePickedFigures(p.qty, p.price);  // a price below 0: PurchasePriceOf
  RequireLineValue(LineField::TaxRate, p.taxRate);
  RequireLineValue(LineField::Discount, p.discount);
  RequireFigure(p.factor, QStringLiteral("转换系数"), FigureSign::Positive);
}

// Works in two passes: all picks are checked and completed first, then inserted under one number,
// so a bad pick stops the call before its first line is written. Errors go to the caller, unlike
// in ScanPurchaseBarcode.
QString AddPurchaseLines(const QString& shownNumber, const QString& date, const QList<TPurchasePick>& picks) {
  QList<std::pair<TPurchasePick, QString>> lines;
  // A copy, since unit, factor and price are filled in below while the caller's list stays as it
  // is.
  for (TPurchasePick p : picks) {
    RequirePickedGoods(p.goods);
    RequirePurchasePick(p);
    TQuery g;
    OpenQuery(g, QStringLiteral("select dw_name, g_sptm from tzb_goods where g_sn=?"), {p.goods});
    QString barcode = g.text(QStringLiteral("g_sptm"));
    // Without a unit the goods' own is taken, and the factor is set to 1 whatever the caller
    // passed.
    if (p.unit.isEmpty()) {
      p.unit = g.text(QStringLiteral("dw_name"));
      p.factor = 1;
    } else if (p.unit != g.text(QStringLiteral("dw_name"))) {
      // Another unit has its own barcode, which replaces that of the goods.
      barcode = QueryScalar(QStringLiteral("select g_sptm from tzb_goodsdw where g_sn=? and dw_name=? order by id limit 1"),
                            {p.goods, p.unit});
    }
    // A price below 0 means that none was given: -1 is looked up, while 0 stays as a real price.
    // The unit matters for the lookup only if its factor is not 1.
    if (p.price < 0) p.price = PurchasePriceOf(p.goods, p.factor != 1 ? p.unit : QString());
    lines.append({p, barcode});
  }
  return AddUnderNumber(PurchaseDocSpec(), shownNumber, date, [&](const QString& number) {
    for (const auto& [p, barcode] : lines) {
      // Asked again inside the write, because the goods may have changed since the first pass.
      RequirePickedGoods(p.goods);
      InsertPurchaseLine(number, p, barcode);
    }
  });
}

// Binds the document number, then the operator: a draft shows only the operator's own lines. The
// left join keeps lines that have no goods row.
QString PurchaseDraftLinesSql() {
  return QStringLiteral(
      "select l.*, l.jh_dj*l.jh_dzl as dj, g.g_name, g.g_jm, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz "
      "from tzb_jhsp l left join tzb_goods g on g.g_sn=l.g_sn where l.j_sn=? and l.a_name=? order by l.id");
}

// Binds the number alone, because a pending document shows the lines of every operator.
QString PendingPurchaseLinesSql() {
  return QStringLiteral(
      "select l.*, l.jh_dj*l.jh_dzl as dj, g.g_name, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz "
      "from tzb_jhsp l left join tzb_goods g on g.g_sn=l.g_sn where l.j_sn=? order by l.id");
}

// Pending receipts, filtered by a search text and a supplier text, bound in this order. An empty
// or null text filters nothing.
QString PendingPurchaseSql() {
  // The one-row table p lets each text be bound once though it is compared many times. instr looks
  // for the text anywhere in a column and has no wildcards, so a typed % is an ordinary character.
  // The open amount wfje is due less paid less j_yhje: 1000 - 600 - 50 = 350.
  return QStringLiteral(
      "select d.*, coalesce(d.j_yfje,0)-coalesce(d.j_sfje,0)-coalesce(d.j_yhje,0) as wfje, s.ghs_name, c.ck_name, "
      "u.u_name from tzb_jhd d left join tzb_ghsxx s on s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn "
      "left join tzb_user u on u.u_sn=d.u_sn cross join (select coalesce(?,'') as k, coalesce(?,'') as g) p "
      "where coalesce(d.j_status,0)=0 and (p.k='' or "
      "instr(coalesce(s.ghs_name,''),p.k)>0 or instr(coalesce(s.ghs_sn,''),p.k)>0 or instr(coalesce(s.ghs_jm,''),p.k)>0 or "
      "instr(d.j_sn,p.k)>0 or instr(coalesce(c.ck_name,''),p.k)>0 or instr(coalesce(d.j_note,''),p.k)>0) "
      "and (p.g='' or instr(coalesce(s.ghs_name,''),p.g)>0 or instr(coalesce(s.ghs_jm,''),p.g)>0 or "
      "instr(coalesce(s.ghs_sn,''),p.g)>0) order by d.j_jhrq, d.j_sn, d.id");
}

QString PurchaseSupplierSearchSql() { return SupplierSearchSql(); }

// Offers an operator bound to warehouses only those matching the condition, and others the whole
// table. Both ways use ck_sn as the entry's key, which the dialogs read back when saving or
// searching.
void FillPurchaseWarehouses(QComboBox* box) {
  const TSessionState& s = Session();
  if (OperatorBoundToWarehouses())
    FillLookupComboWhere(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                         WarehouseOperatorCond(), QStringLiteral("id"), QStringLiteral("ck_sn"),
                         {s.CurOperatorSn});
  else
    FillComboBoxLookup(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("id"),
                       QStringLiteral("ck_sn"));
}
