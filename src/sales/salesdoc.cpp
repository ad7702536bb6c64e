/*
 * Describes the sale to the document kit through one shared spec and supplies the sale's own steps
 * around it. Draft lines are written first, by scan or picker, under a document number; saving
 * later adds a header row under that number, and approval works on the saved header. Due amounts
 * are summed from the stored lines, both for the save and for pending documents. Session settings,
 * read at call time, decide rounding, stock refusal, tax and approval. The functions that take
 * table names let other kinds with the same columns share the sums and the pending list.
 */
#include "sales/salesdoc.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/barcode.h"
#include "document/docnumber.h"
#include "document/linecalc.h"
#include "document/docpending.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "base/sqlname.h"

#include <QDate>
#include <cmath>

using posting::InsertRow;
using posting::RoundTo;

namespace {

// A switch that only "0" and "False" turn off (empty counts as on).

QString PlainNumber(double v) {
  return StoredFigureText(v);
}

int TotalsDec() { return posting::TotalsDecimals(); }

// Begins with what the kind gives and then assigns the sale's own columns, rights and texts. The
// assignments must stay behind FillSpecFromKind and TradeDocTexts, or the general values would
// replace them.
TDocSpec MakeSaleSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("XS"));
  s.partnerCol = QStringLiteral("kh_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  s.contractCol = QStringLiteral("ht_sn");
  // Names the header by the alias d, so it only works in statements that use this alias, as
  // PendingSalesKindSql does. An empty flag counts as 0, the value SaveSalesDoc writes.
  s.pendingFilter = QStringLiteral("coalesce(d.ls_dhbz,0)=0");
  // Filled by position: every entry is a plain string, so two swapped columns would still compile
  // and then send figures to the wrong column.
  s.line = {QStringLiteral("ls_dj"),   QStringLiteral("ls_taxdj"), QStringLiteral("ls_tax"),  QStringLiteral("ls_dzl"),
            QStringLiteral("ls_sl"),   QStringLiteral("ls_zsl"),   QStringLiteral("ls_je"),   QStringLiteral("ls_taxje"),
            QStringLiteral("ls_zje"),  QStringLiteral("ls_cbj"),   QStringLiteral("ls_zcb"),  QStringLiteral("ls_cksl"),
            QStringLiteral("ls_qxsl")};
  s.rights = {QStringLiteral("xsgl"), 1, 7, 11, 21, 22};
  s.texts = TradeDocTexts();
  TDocTexts& t = s.texts;
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“销售退货查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的销售单，可以在“待审核销\r\n\r\n售单”面板中，进行修改及审核操作！");
  t.logSavedPending = QStringLiteral("增加未审核销售单");
  t.logDeleteDoc = QStringLiteral("删除商品销售单：");
  t.logDeleteEmptied = QStringLiteral("因删除单据的所有商品而删除商品销售单：");
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核销售单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的销售单！");
  t.noRightEntry = QStringLiteral("您没有权限进行商品销售！");
  t.noRightApprove = QStringLiteral("您没有权限进行商品销售审核！");

  // Runs the same stock and prepayment checks as the save, but on the amounts and settle mode of
  // the stored header in h, not on what the window shows.
  s.approvalChecks = [](const QString& number, const TQuery& h) {
    QList<TDocCheck> c;
    c << SalesStockCheck(number, h.text(QStringLiteral("ck_sn")));
    c << TDocCheck::question(SalesPrepaymentQuestion(h.text(QStringLiteral("kh_sn")), h.integer(QStringLiteral("ls_jsfs")),
                                                     h.num(QStringLiteral("ls_yfje")), h.num(QStringLiteral("ls_sfje"))));
    return c;
  };
  // The settled discount is stored on the header before the approval starts; the outcome handed
  // back is that of ApproveSalesDoc alone.
  s.approve = [](qint64 id, const QString& approver) {
    StoreSettledDiscount(QStringLiteral("tzb_lsxsd"), QStringLiteral("ls_"), id);
    return ApproveSalesDoc(id, approver);
  };
  s.recomputeHeader = [](const QString& number) { RecomputeSalesHeader(number); };
  return s;
}

// Holds the same words as noRightEntry in the spec, for the line edit and the scan, which take the
// text as an argument. Change both together.
const QString kNoSaleRight = QStringLiteral("您没有权限进行商品销售！");

}  // namespace

// Built on the first call and kept until the program ends, so references to it and to its texts
// stay valid. Its lambdas capture nothing and look up session settings when they run, so a changed
// setting needs no new spec.
const TDocSpec& SalesDocSpec() {
  static const TDocSpec spec = MakeSaleSpec();
  return spec;
}

bool SalesApproveOnSave() { return IsOnUnlessOff(Session().ApproveOnSave); }

// The balance is positive when the customer owes, so its negative is the prepayment. With a
// balance of −500, due 800 and paid 200, the rest is 600 and 500 does not cover it, so the
// question comes; with 300 paid the rest is 500 and nothing is asked. A customer who already owes
// 100 counts as a prepayment of −100 and is asked about even when the sale is fully paid.
QString SalesPrepaymentQuestion(const QString& customerSn, int settleMode, double due, double paid) {
  if (settleMode != 1 || !IsTrueText(Session().WarnPrepaymentShort)) return {};
  // The two bounds are compared as text and enclose every date, so the whole history counts and
  // not one period.
  QString bal = GetPartnerBalance(customerSn, QStringLiteral("kh"), QStringLiteral("0"), QStringLiteral("9999-12-31"));
  if (bal.isEmpty()) bal = QStringLiteral("0");
  const double prepay = -bal.toDouble();
  // The small tolerance keeps a prepayment that equals the rest from raising the question through
  // floating point error.
  if (!(prepay < due - paid - 1e-9)) return {};
  return QStringLiteral("该客户当前的预付款余额为：") + PlainNumber(prepay) + QStringLiteral("，") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("不足以支付本单的金额。") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("继续保存吗？");
}

// An empty text from CheckDocStock means enough stock. Otherwise the same text serves as a
// question the operator may accept or as a refusal, depending on the setting.
TDocCheck SalesStockCheck(const QString& number, const QString& warehouseSn) {
  const QString s = CheckDocStock(number, warehouseSn, QStringLiteral("XS"));
  if (s.isEmpty()) return TDocCheck::pass();
  return IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(s) : TDocCheck::refuse(s);
}

// Compares text, which gives date order only because year, month and day stand in that order with
// fixed widths. Pass exactly ten characters: today's date with a time behind it would compare as
// later than today.
QString SalesFutureDateQuestion(const QString& date10) {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  if (date10 <= today) return {};
  const TDocTexts& t = SalesDocSpec().texts;
  return t.futureDate1 + date10 + t.futureDate2 + today + t.futureDate3;
}

// Gathers the request and leaves the order of checks, transaction and approval to RunSaveFlow. The
// checks and the write refer to in and to local variables, so they may run only before this
// function returns.
TSaveResult SaveSalesDoc(const TSalesHeaderInput& in) {
  const TDocSpec& spec = SalesDocSpec();
  const TSessionState& s = Session();
  const bool approve = SalesApproveOnSave();
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, in.customerText, QStringLiteral("请选择客户！"),
                                    in.clerkText, in.warehouseText, approve);
  r.figures = {{in.due, QStringLiteral("应收金额")}};
  double paid = r.storedMoney(in.paid, QStringLiteral("实收金额"));
  const double invoiceAmount = r.storedMoney(in.invoiceAmount, QStringLiteral("发票金额"));
  const double freight = r.storedMoney(in.freight, QStringLiteral("运费"));
  const double packing = r.storedMoney(in.packing, QStringLiteral("包装费"));
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  // The checks are stored as functions and evaluated when the flow reaches them, not here. The
  // confirmation is appended last, behind the stock and prepayment checks.
  r.checks << [&] { return SalesStockCheck(in.number, in.warehouseSn); };
  r.checks << [&] {
    return TDocCheck::question(SalesPrepaymentQuestion(in.customerSn, in.settleMode, in.due, in.paid));
  };
  r.checks << SaveConfirmation(spec, approve);

  // Must come before the write is built, since that lambda copies paid; rounding it later would
  // leave the unrounded figure in the header.
  if (IsTrueText(s.TotalsDecimalsOn)) paid = RoundTo(paid, TotalsDec());
  // The due is what the lines make, computed in the write and compared with the one shown.
  r.dueOfLines = SalesDueOfNumber;
  r.shownDue = in.due;
  // In this mode the amount received settles the sale. If the lines make 102.50 and 100 is paid,
  // the header stores 100 as due and no rest stays open; in settle mode 1 it would store 102.50.
  const bool dueIsPaid = in.settleMode == 0 && s.PayDifferenceMode == QLatin1String("0");

  r.write = [&, paid, invoiceAmount, freight, packing, dueIsPaid](const QString& number) -> qint64 {
    const double lineDue = SalesDueOfNumber(number);
    const double due = dueIsPaid ? paid : lineDue;
    // Nineteen characters keep the date with its time to the second, ten keep the date alone.
    const QString date = IsTrueText(s.SalesTimeToSecond) ? in.date.left(19) : in.date.left(10);
    // Becomes 1 when separate goods issue is off, or when direct issue is ticked and its box is
    // visible. A tick left in a hidden box does not change it.
    int crk = IsTrueText(s.GoodsIssueEnabled) ? 0 : 1;
    if (in.directIssueShown && in.directIssue) crk = 1;
    QString freightPayer;
    // Stays empty when neither freight nor packing is above 0, so a sale without such costs names
    // no payer.
    if (freight > 0 || packing > 0) freightPayer = in.ourFreight ? posting::kOurFreight : QStringLiteral("对方付运费");
    // The zeros in ls_status and ls_dhbz make the new row count as pending: the pending list and
    // the recomputation look for exactly these values until the approval changes the status.
    const qint64 id = InsertRow("tzb_lsxsd", {{"gl_djh", number},
                                              {"kh_sn", in.customerSn},
                                              {"ck_sn", in.warehouseSn},
                                              {"ls_xsrq", date},
                                              {"ls_yfje", due},
                                              {"ls_sfje", paid},
                                              {"u_sn", in.clerkSn},
                                              {"ls_note", SanitizeText(in.note.trimmed())},
                                              {"a_name", Op()},
                                              {"gl_djh2", in.originalNo.trimmed()},
                                              {"ls_yhje", 0},
                                              {"ls_status", 0},
                                              {"ls_checker", QString()},
                                              {"ls_chkrq", QString()},
                                              {"ls_crk", crk},
                                              {"ls_jsfs", in.settleMode},
                                              {"ls_kmmc", in.account},
                                              {"ls_fpno", in.invoiceNo.trimmed()},
                                              {"ls_fpje", invoiceAmount},
                                              {"ls_yf", freight},
                                              {"ls_bzf", packing},
                                              {"ls_th", 0},
                                              {"ls_hkje", 0},
                                              {"ls_dhbz", 0},
                                              {"ls_qk", in.directIssue ? 1 : 0},
                                              {"ls_yffs", freightPayer},
                                              {"ht_sn", in.contractSn},
                                              {"ls_ckrq", in.deliveryDate.left(10)},
                                              {"ls_fdmc", in.manufacturingNo.trimmed()}});
    // Needs the header row to exist. It receives lineDue, not the due stored in the header: when
    // the paid amount replaced the due, only lineDue still shows the difference that
    // ApplySalesPayDifference is there for.
    RunStepsAfterHeader(spec, number,
                        {in.directIssueShown && in.directIssue, in.contractSn, in.customerSn, in.settleMode, lineDue,
                         paid, ApplySalesPayDifference});
    return id;
  };
  r.account = in.account;
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApproveSalesNumber(const QString& number) { return ApproveOne(SalesDocSpec(), number); }

QStringList ApproveAllSales(const QList<TListedDoc>& docs) {
  return ApproveAll(SalesDocSpec(), docs, [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
}

// The save uses this one sum twice, for the comparison with the shown due and for the header, so
// the two cannot differ by rounding.
double SalesDueOfNumber(const QString& number) { return SalesKindDue(QStringLiteral("tzb_lsxssp"), number); }

// The table name is joined into the statement, so it must be a constant of the program and never
// typed text; the number is bound. A number without lines gives 0, since the sum over no rows is
// null. Rounding is applied once, to the finished sum.
double SalesKindDue(const QString& lineTable, const QString& number) {
  const double due =
      QueryNumber(QStringLiteral("select coalesce(sum(ls_zje),0) from ") + lineTable + QStringLiteral(" where gl_djh=? and g_sn<>?"),
                  {number, kPseudoGoodsSn});
  return posting::RoundTotalsIfOn(due);
}

void RecomputeSalesHeader(const QString& number) {
  RecomputeSalesKindHeader(QStringLiteral("tzb_lsxsd"), QStringLiteral("tzb_lsxssp"), number);
}

// Due leaves out the pseudo goods while paid includes them, so a pseudo line moves only paid:
// goods lines of 300 and a pseudo line of −20 give due 300 and paid 280.
void RecomputeSalesKindHeader(const QString& headerTable, const QString& lineTable, const QString& number) {
  const double due = SalesKindDue(lineTable, number);
  const double paid = posting::RoundTotalsIfOn(
      QueryNumber(QStringLiteral("select coalesce(sum(ls_zje),0) from ") + lineTable + QStringLiteral(" where gl_djh=?"), {number}));
  // Shared by the read and both updates, so an approved header keeps its amounts even when its
  // number is passed. An empty status counts as pending.
  const QString pending = QStringLiteral(" where gl_djh=? and coalesce(ls_status,0)=0");
  const int mode = int(QueryNumber(
      QStringLiteral("select coalesce(ls_jsfs,0) from ") + headerTable + pending + QStringLiteral(" order by id limit 1"), {number}));
  // Here the rest goes to the customer's account and paid is the operator's own figure, so
  // overwriting it with the line total would lose what was entered.
  if (mode == 1 && IsTrueText(Session().SalesPaidDefault))
    ExecSql(QStringLiteral("update ") + headerTable + QStringLiteral(" set ls_yfje=?") + pending, {due, number});
  else
    ExecSql(QStringLiteral("update ") + headerTable + QStringLiteral(" set ls_yfje=?, ls_sfje=?") + pending, {due, paid, number});
}

// Adds only the sale's minimum discount to the shared line edit, as a function that may replace
// the typed value. EditKindLine handles rights, the write and the pending header.
bool EditSalesLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                   const QString& pendingNumber) {
  // A discount under the minimum falls back to none, with the reason.
  const auto minimumDiscount = [](LineField field, double value) {
    // Discounts are fractions, with 1 meaning none. With a minimum of 0.8, a typed 0.75 is
    // reported and becomes 1, while 0.8 itself is kept. An empty minimum reads as 0 and so refuses
    // no discount from 0 upwards.
    if (field != LineField::Discount) return value;
    const double minDiscount = Session().MinSaleDiscount.toDouble();
    if (value >= minDiscount) return value;
    ShowInfo(QStringLiteral("商品的最低折扣为：“") + Session().MinSaleDiscount + QStringLiteral("”，") +
             QStringLiteral("\r\n\r\n") + QStringLiteral("打折率不能低于最低折扣！") + QStringLiteral("\r\n\r\n") +
             QStringLiteral("已恢复到无折扣状态！"));
    return 1.0;
  };
  return EditKindLine(SalesDocSpec(), lineId, fieldName, text, pending, pendingNumber, kNoSaleRight, minimumDiscount);
}

namespace {

// One new draft line of the entry tab.
struct TNewLine {
  // qty, price and retail are in the sold unit and costPerBase in the base unit; factor is the
  // number of base units in one sold unit. Any text in gift makes the line a gift.
  QString goods, unit, barcode, remark, gift;
  double qty = 1, factor = 1, price = 0, retail = 0, costPerBase = 0;
};

// Works out every stored amount of a new line, so callers supply only price, quantity, factor and
// cost. The owner decides where the line shows: SalesDraftLinesSql selects by a_name, and an empty
// owner means the current operator.
qint64 InsertSalesLine(const QString& number, const TNewLine& n, const QString& owner = {}) {
  const TSessionState& s = Session();
  const int md = s.MoneyDecimals;
  const double r = s.DefaultTaxRate.toDouble() / 100;
  const bool gift = !n.gift.isEmpty();
  // A gift has price 0, which makes its amounts 0 whatever the tax rate, but its cost is still
  // stored. Other prices are rounded first, and the amounts below build on the rounded price.
  const double price = gift ? 0 : RoundTo(n.price, md);
  const double lineCost = n.costPerBase * n.factor;
  const double q = posting::KeptQty(n.qty);
  // Totals come from price and quantity, not from the rounded taxed price. With price 3.33, tax 13
  // and quantity 3 at two decimals, ls_taxdj is 3.76, but ls_zje is 11.29 and not 3 × 3.76 =
  // 11.28. ls_cksl starts at 0 when goods are issued separately, otherwise at the full quantity.
  return InsertRow("tzb_lsxssp", {{"gl_djh", number},
                                  {"g_sn", n.goods},
                                  {"a_name", owner.isEmpty() ? Op() : owner},
                                  {"ls_sl", q},
                                  {"ls_zsl", posting::KeptBaseQty(q, n.factor)},
                                  {"g_zhxs", n.factor},
                                  {"dw_name", n.unit},
                                  {"g_sptm", n.barcode},
                                  {"g_tmbz", n.remark},
                                  {"ls_dj", price},
                                  {"ls_zhje", price},
                                  {"ls_je", posting::RoundTotalsIfOn(price * q)},
                                  {"ls_dzl", 1},
                                  {"ls_tax", gift ? 0.0 : s.DefaultTaxRate.toDouble()},
                                  {"ls_taxdj", RoundTo((1 + (gift ? 0 : r)) * price, md)},
                                  {"ls_zje", posting::RoundTotalsIfOn((1 + r) * price * q)},
                                  {"ls_taxje", posting::RoundTotalsIfOn(price * r * q)},
                                  {"ls_lsj", n.retail},
                                  {"ls_cbj", lineCost},
                                  {"ls_zcb", posting::RoundTotalsIfOn(lineCost * q)},
                                  {"ls_cbj2", n.costPerBase},
                                  {"ls_cksl", IsTrueText(s.GoodsIssueEnabled) ? 0.0 : q},
                                  {"ls_qxsl", 0},
                                  {"t_ph", QString()},
                                  {"gl_djh2", QString()},
                                  {"t_zp", n.gift}});
}

}  // namespace

// Goes from code to goods, price, stock question and cost before anything is written; each early
// return leaves added false and the shown number as it was.
TScanResult ScanSalesBarcode(const QString& rawCode, const QString& shownNumber, const QString& warehouseSn,
                             const QString& date, bool refuseDuplicates) {
  TScanResult res;
  res.number = shownNumber;
  const QString code = rawCode.trimmed();
  if (code.isEmpty()) return res;
  const TDocSpec& spec = SalesDocSpec();
  const TSessionState& s = Session();
  const TScanStart start = CheckScannedCode(spec, code, shownNumber, warehouseSn, refuseDuplicates, kNoSaleRight);
  // Taken over before the stop below, so that a refused code can still clear the field.
  res.clearField = start.clearField;
  if (!start.go) return res;
  const TBarcodeMatch& m = start.match;
  TNewLine n;
  n.goods = m.goods;
  n.unit = m.unit;
  n.retail = m.retail;
  n.factor = posting::UnitFactor(m.factor);
  n.remark = m.remark;
  n.barcode = code;
  // The price is that of the session's picked customer. A barcode for an extra unit replaces it
  // with the price of that unit, as the first one does not take the unit into account.
  double price = GetCustomerPrice(s.PickedCustomerSn, m.goods).toDouble();
  if (m.extraUnit) price = GetCustomerUnitPrice(s.PickedCustomerSn, m.goods, m.unit).toDouble();
  // Stock is held in base units and one scan sells one unit, so the factor is the quantity needed:
  // a box of 12 with 10 in stock brings the question or the refusal. The document as a whole is
  // checked again at the save.
  if (GetStockQty(warehouseSn, m.goods).toDouble() < n.factor) {
    if (IsTrueText(s.AllowZeroStockOut)) {
      if (!AskYesNo(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"))) return res;
    } else {
      ShowInfo(QStringLiteral("库存数量小于销售数量，不能出库！"));
      return res;
    }
  }
  n.costPerBase = GetCostPrice(m.goods, warehouseSn, date.left(10));
  n.price = RoundTo(price, s.MoneyDecimals);

  return AddScannedLine(res, spec, shownNumber, date, [&](const QString& number, TScanResult& r) {
    // A line id other than 0 means the scan was added to an existing line and nothing is inserted.
    // With 0, or with accumulation off, the scan gets a line of its own.
    if (IsTrueText(s.ScanAccumulates) && (r.lineId = AccumulateScannedLine(spec, number, m.goods, code, n.factor))) return;
    r.lineId = InsertSalesLine(number, n);
  });
}

TScanResult AddScannedLine(TScanResult res, const TDocSpec& spec, const QString& shownNumber, const QString& date,
                           const std::function<void(const QString& number, TScanResult& res)>& write) {
  // When the write throws, res.number still holds what the caller passed, because the assignment
  // never happens. lineId may already name a row that was rolled back, so use it only when added
  // is true.
  try {
    res.number = AddUnderNumber(spec, shownNumber, date, [&](const QString& number) { write(number, res); });
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return res;
  }
  res.added = true;
  res.clearField = true;
  return res;
}

namespace {

// Prepares all lines before the transaction, which then only has to insert them. Picked goods are
// sold in the unit of their goods record, so factor stays 1 and barcode and remark stay empty.
QList<TNewLine> LinesOf(const QList<TPickedGoods>& picks, const QString& customerSn, const QString& warehouseSn,
                        const QString& date) {
  QList<TNewLine> lines;
  for (const TPickedGoods& p : picks) {
    RequirePickedGoods(p.goods);
    RequirePickedFigures(p.qty, p.price);
    TQuery g;
    OpenQuery(g, QStringLiteral("select dw_name, g_lsj from tzb_goods where g_sn=?"), {p.goods});  // a price below 0: the customer's price
    TNewLine n;
    n.goods = p.goods;
    n.unit = g.text(QStringLiteral("dw_name"));
    n.retail = g.num(QStringLiteral("g_lsj"));
    n.qty = p.qty;
    n.gift = p.gift;
    // Only a negative price asks for the customer's price; 0 is a real price and is kept.
    n.price = p.price >= 0 ? p.price : GetCustomerPrice(customerSn, p.goods).toDouble();
    n.costPerBase = GetCostPrice(p.goods, warehouseSn, date.left(10));
    lines << n;
  }
  return lines;
}

}  // namespace

// The goods are checked once more inside the write, after the check in LinesOf, to catch a change
// in between. Nothing is caught here: unlike with a scan, an exception reaches the caller.
QString AddSalesLines(const QString& shownNumber, const QString& warehouseSn, const QString& date,
                      const QList<TPickedGoods>& picks) {
  const QList<TNewLine> lines = LinesOf(picks, Session().PickedCustomerSn, warehouseSn, date);
  return AddUnderNumber(SalesDocSpec(), shownNumber, date, [&](const QString& number) {
    for (const TNewLine& n : lines) {
      RequirePickedGoods(n.goods);
      InsertSalesLine(number, n);
    }
  });
}

bool AddPendingSalesLines(const QString& number, const QString& warehouseSn, const QString& date,
                          const QList<TPickedGoods>& picks) {
  // Prices follow the customer of the saved document; the session's picked customer belongs to the
  // entry tab and may be another one.
  const QString customer =
      QueryScalar(QStringLiteral("select kh_sn from tzb_lsxsd where gl_djh=? order by id limit 1"), {number});
  const QList<TNewLine> lines = LinesOf(picks, customer, warehouseSn, date);
  // The lines belong to the saved document, whoever adds them: under the adding operator's
  // name they would look like that operator's unsaved draft, which approval moves to a
  // number of its own instead of posting it.
  return !AddToPendingDoc(SalesDocSpec(), number, [&](const QString& n, const QString& owner) {
            for (const TNewLine& l : lines) {
              RequirePickedGoods(l.goods);
              InsertSalesLine(n, l, owner);
            }
          }).isEmpty();
}

// The left join keeps lines whose goods record is gone. Each part of the name is guarded against
// null, since one null part would make the whole joined name null. sj is the price after discount:
// 10 at 0.9 gives 9.
QString SalesDraftLinesSql() {
  return QStringLiteral(
      "select l.*, coalesce(g.g_name,'') || coalesce(l.g_tmbz,'') || coalesce(l.t_zp,'') as g_name, g.g_jm, g.g_jj, "
      "g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz, l.ls_dj*l.ls_dzl as sj "
      "from tzb_lsxssp l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id");
}

QString PendingSalesSql(bool descending, bool restrictToWarehouses) {
  return PendingSalesKindSql(QStringLiteral("tzb_lsxsd"), SalesDocSpec().pendingFilter, descending, restrictToWarehouses,
                             false);
}

// Table and filter are joined into the text, so pass only constants of the program; the filter may
// use the aliases d, k, c and u. The warehouse condition stands before the search texts, so its
// operator is bound first and shifts the nine others by one.
QString PendingSalesKindSql(const QString& headerTable, const QString& filter, bool descending, bool restrictToWarehouses,
                            bool knownPartiesOnly) {
  // Applied to all three sort columns, so descending is the exact reverse of ascending; the id
  // settles equal dates and numbers.
  const QString dir = descending ? QStringLiteral(" desc") : QString();
  const QString join = knownPartiesOnly ? QStringLiteral(" join ") : QStringLiteral(" left join ");
  // wfje is what remains open: due 500, paid 300 and ls_yhje 20 leave 180. Empty amounts count as
  // 0, as one null would blank the result.
  return QStringLiteral(
             "select d.*, coalesce(d.ls_yfje,0)-coalesce(d.ls_sfje,0)-coalesce(d.ls_yhje,0) as wfje, k.kh_name, c.ck_name, "
             "u.u_name from ") +
         headerTable + QStringLiteral(" d") + join + QStringLiteral("tzb_khxx k on k.kh_sn=d.kh_sn") + join +
         QStringLiteral("tzb_ckxx c on c.ck_sn=d.ck_sn") + join +
         QStringLiteral("tzb_user u on u.u_sn=d.u_sn where coalesce(d.ls_status,0)=0") +
         (filter.isEmpty() ? QString() : QStringLiteral(" and ") + filter) +
         (restrictToWarehouses ? QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn")) : QString()) +
         QStringLiteral(
             " and (coalesce(?,'')='' or instr(coalesce(k.kh_name,''),?)>0 or instr(coalesce(k.kh_sn,''),?)>0 or "
             "instr(coalesce(k.kh_jm,''),?)>0) and (coalesce(?,'')='' or instr(coalesce(d.gl_djh,''),?)>0 or "
             "instr(coalesce(c.ck_name,''),?)>0 or instr(coalesce(d.ck_sn,''),?)>0 or instr(coalesce(d.ls_note,''),?)>0) "
             "order by d.ls_xsrq") +
         dir + QStringLiteral(", d.gl_djh") + dir + QStringLiteral(", d.id") + dir;
}

// Unlike the draft list this does not filter by operator, since a saved document shows its lines
// whoever entered them.
QString PendingSalesLinesSql() {
  return QStringLiteral(
      "select l.*, coalesce(g.g_name,'') || coalesce(l.g_tmbz,'') || coalesce(l.t_zp,'') as g_name, g.gg_name, "
      "g.color_name, g.g_sccs, g.g_kc, g.g_bz from tzb_lsxssp l left join tzb_goods g on g.g_sn=l.g_sn "
      "where l.gl_djh=? order by l.id");
}

void SetCustomerPrintVars(TPrintVars& v, const QString& customerSn, const QString& customerText,
                          const QString& warehouseText) {
  v.set(QStringLiteral("khName"), customerText.trimmed());
  TQuery c;
  OpenQuery(c, QStringLiteral("select kh_lxr, kh_tele, kh_address, kh_note from tzb_khxx where kh_sn=? order by id limit 1"),
            {customerSn});
  // Every variable is set even when the customer is not found, then to an empty text, so no report
  // variable is left without a value.
  for (const auto& [var, col] : {std::pair{"khLxr", "kh_lxr"}, std::pair{"khTele", "kh_tele"},
                                 std::pair{"khAddress", "kh_address"}, std::pair{"khNote", "kh_note"}})
    v.set(QString::fromLatin1(var), c.eof() ? QString() : c.text(QString::fromLatin1(col)));
  v.set(QStringLiteral("ckName"), warehouseText);
}

// Mixes two sources: the header comes from the input as typed, while the line total is read from
// the draft lines already stored under the number.
TPrintVars SalesEntryPrintVars(const TSalesHeaderInput& in) {
  const TSessionState& s = Session();
  TPrintVars v;
  SetCompanyPrintVars(v);
  SetCustomerPrintVars(v, in.customerSn, in.customerText, in.warehouseText);
  SetEntryMoneyPrintVars(v, {GetPartnerBalanceNow(in.customerSn, QStringLiteral("kh")), in.originalNo, in.clerkText,
                             in.account, in.invoiceNo, in.freight, in.packing, in.due, in.paid, in.settleMode});
  v.set(QStringLiteral("jhDate"), IsTrueText(s.SalesTimeToSecond) ? in.date : in.date.left(10));
  v.set(QStringLiteral("Note"), in.note);
  v.set(QStringLiteral("ddh"), in.manufacturingNo.trimmed());
  v.set(QStringLiteral("fpje"), PlainNumber(in.invoiceAmount));
  // Sums ls_je, the amounts before tax, over all lines including the pseudo goods, so it can
  // differ from the due, which is taxed and leaves those out.
  const double linesTotal =
      QueryNumber(QStringLiteral("select coalesce(sum(ls_je),0) from tzb_lsxssp where gl_djh=?"), {in.number});
  v.set(QStringLiteral("yf2"), AmountInCapitals(posting::RoundMoney(linesTotal)));
  return v;
}
