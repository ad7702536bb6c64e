/*
 * Handles goods exchanges, where one line can both issue goods to a customer and take goods back.
 * Lines are staged in tzb_tempspxf, transferred to tzb_xshhsp under a document number, and headed
 * by a tzb_xshhd row when SaveExchangeDoc runs the common save flow. Approval repeats the line and
 * stock rules and calls PostExchange, which turns the document into sales, ledger, cash,
 * receivable and stock entries. The number gl_djh ties these rows together, and ls_status=1 on the
 * header must be set before posting. The remaining functions serve the line dialog and the queries
 * on approved exchanges.
 */
#include "salesext/exchangedoc.h"
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/sqlname.h"
#include "base/figures.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/approval.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/moneyrows.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

using posting::InsertRow;
using posting::RoundTo;

namespace {

bool ExOn(const QString& s) { return IsTrueText(s); }
// The opposite default to ExOn: an empty or unknown setting counts as on, and only "0" or "False"
// switches it off.
bool ExOnUnlessOff(const QString& s) { return s != QLatin1String("0") && s != QLatin1String("False"); }
double ExTotalsIfOn(double v) { return ExOn(Session().TotalsDecimalsOn) ? RoundTo(v, posting::TotalsDecimals()) : v; }

// The spec carries the exchange's own behaviour as callbacks, so the common document code can
// check, approve and recompute an exchange without knowing its tables. FillSpecFromKind runs first
// and the assignments after it add to or replace what it filled in; the texts likewise start from
// the trade texts.
TDocSpec MakeExchangeSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("XH"));
  s.partnerCol = QStringLiteral("kh_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  s.pendingFilter = QStringLiteral("coalesce(d.ls_dhbz,0)=0");
  // Entry and the pending line commands need 14, approval 15, cancelling 16.
  s.rights = {QStringLiteral("xsgl"), 14, 15, 16, 14, 14};
  s.texts = TradeDocTexts();
  TDocTexts& t = s.texts;
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“销售退货查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的销售单，可以在“待审核销\r\n\r\n售单”面板中，进行修改及审核操作！");
  t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
  t.logSavedPending = QStringLiteral("增加未审核销售单");
  t.logDeleteDoc = QStringLiteral("删除商品换货单：");
  t.logDeleteEmptied = QStringLiteral("删除商品换货单：");
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限进行商品换货！");
  t.noRightDelete = QStringLiteral("您没有权限进行商品换货！");
  t.noRightEntry = QStringLiteral("您没有权限进行商品换货！");
  t.noRightApprove = QStringLiteral("您没有权限进行商品换货审核！");
  s.approvalChecks = [](const QString& number, const TQuery& h) {
    // The warehouse comes from the stored header handed in, not from a form, because approval from
    // a list has no entry form behind it.
    return QList<TDocCheck>{ExchangeStockCheck(number, h.text(QStringLiteral("ck_sn")))};
  };
  s.approve = [](qint64 id, const QString& approver) { return ApproveExchange(id, approver); };
  s.recomputeHeader = [](const QString& number) { RecomputeExchangeHeader(number); };
  return s;
}

// The goods of the exchange whose issued minus taken-back quantity its warehouse does not
// cover (the first by code), empty when none.
QString ExchangeShortGoods(const QString& number, const QString& warehouseSn) {
  // The need is summed per goods item over the whole document before it is compared. Two lines
  // issuing 5 and 1 with 2 taken back need 4: a stock of 4 passes, a stock of 3 reports the item.
  // A missing stock row counts as 0, and the tolerance keeps rounding dust from being reported as
  // a shortage. The pseudo item has no stock to compare and is left out.
  return QueryScalar(
      QStringLiteral("select t.g from (select g_sn as g, sum(coalesce(ls_sl,0)-coalesce(ls_sl2,0)) as s from tzb_xshhsp "
                     "where gl_djh=? and g_sn<>? group by g_sn) t where t.s > coalesce((select k.kc_sl from tzb_kcsp k "
                     "where k.g_sn=t.g and k.ck_sn=? order by k.id limit 1),0) + ? order by t.g limit 1"),
      {number, kPseudoGoodsSn, warehouseSn, posting::kQtyTolerance});
}

QString ExchangeShortText(const QString& goods, bool ask) {
  // The closing words are those of the sales kind XS, not of XH. Asking and stopping use different
  // endings, so the flag must match the kind of check the text is put into.
  const DocKind* k = FindDocKind(QStringLiteral("XS"));
  return (ask ? QStringLiteral("该单据中至少一种商品库存不足\r\n\r\n") : QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n")) +
         QStringLiteral("“") + goods + QString::fromUtf8(ask ? k->stockShortAsk : k->stockShortStop);
}

}  // namespace

const TDocSpec& ExchangeDocSpec() {
  // Built on the first call and shared from then on, so session settings that can change while the
  // program runs are read inside the callbacks or functions and not stored in the spec.
  static const TDocSpec spec = MakeExchangeSpec();
  return spec;
}

// Used both when saving and before approval. The same shortage is a question the user may accept
// when AllowZeroStockOut is on, and a refusal when it is off.
TDocCheck ExchangeStockCheck(const QString& number, const QString& warehouseSn) {
  const QString goods = ExchangeShortGoods(number, warehouseSn);
  if (goods.isEmpty()) return TDocCheck::pass();
  const bool ask = ExOn(Session().AllowZeroStockOut);
  return ask ? TDocCheck::question(ExchangeShortText(goods, true)) : TDocCheck::refuse(ExchangeShortText(goods, false));
}

// Collects figures, checks and the header write into one request and leaves the order of execution
// to RunSaveFlow. The lambdas hold references to the input, which works because the flow finishes
// before this function returns; they must not be kept for later use.
TSaveResult SaveExchangeDoc(const TExchangeHeaderInput& in) {
  const TDocSpec& spec = ExchangeDocSpec();
  const bool approve = SalesApproveOnSave();
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, in.customerText, QStringLiteral("请选择客户！"), in.clerkText,
                                    in.warehouseText, approve);
  r.figures = {{in.due, QStringLiteral("应收金额")}};
  double paid = r.storedMoney(in.paid, QStringLiteral("实收金额"));
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  // Listed before the confirmation, so the user is told of a shortage before being asked to
  // confirm the save. It is a lambda, so the stock is read when the check runs and not while the
  // request is being put together.
  r.checks << [&] { return ExchangeStockCheck(in.number, in.warehouseSn); };
  r.checks << SaveConfirmation(spec, approve);
  // Must come before the write lambda below, which copies paid at the point where it is created;
  // rounding afterwards would not reach the stored header.
  if (ExOn(Session().TotalsDecimalsOn)) paid = RoundTo(paid, posting::TotalsDecimals());
  // The due is what the lines make, computed in the write and compared with the one shown.
  r.dueOfLines = ExchangeDue;
  r.shownDue = in.due;
  // The header uses the number the flow passes in, not in.number, and takes the due from the lines
  // under that same number. It is stored with ls_status 0; PostExchange accepts only a header with
  // ls_status 1, so a row written here cannot be posted until approval has changed it.
  r.write = [&, paid](const QString& number) -> qint64 {
    return InsertRow("tzb_xshhd", {{"gl_djh", number},
                                   {"kh_sn", in.customerSn},
                                   {"ck_sn", in.warehouseSn},
                                   {"ls_xsrq", in.date.left(10)},
                                   {"ls_yfje", ExchangeDue(number)},
                                   {"ls_sfje", paid},
                                   {"u_sn", in.clerkSn},
                                   {"ls_note", in.note.trimmed()},
                                   {"a_name", Op()},
                                   {"gl_djh2", in.originalNo.trimmed()},
                                   {"ls_yhje", 0},
                                   {"ls_status", 0},
                                   {"ls_checker", QString()},
                                   {"ls_chkrq", QString()},
                                   {"ls_jsfs", 1},
                                   {"ls_kmmc", in.account},
                                   {"ls_dhbz", 0},
                                   {"ls_yffs", QString()}});
  };
  r.account = in.account;
  const TSaveResult res = RunSaveFlow(spec, r);
  // Kept when the save was refused or cancelled, so the entry can go on with the same argument.
  if (res.saved) Session().DialogArgument.clear();
  return res;
}

// ApproveDocument supplies the surrounding steps, and the lambda holds what is particular to an
// exchange: line rules, stock rule, posting, in that order. Nothing is posted before both rules
// have passed, and a shortage leaves by an exception, so PostExchange is not reached.
QString ApproveExchange(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("XH"), headerId, approver, false, [](const QString& number) {
    // What the line dialog refuses, again: lines also arrive by pending edits and another workstation.
    RequireLineFigures(QStringLiteral("tzb_xshhsp"), QStringLiteral("gl_djh"), number,
                       {QStringLiteral("ls_sl"), QStringLiteral("ls_sl2")},
                       {{QStringLiteral("ls_dj"), QStringLiteral("换出单价")}, {QStringLiteral("ls_dj2"), QStringLiteral("退回单价")}});
    // The question (with AllowZeroStockOut) was asked before the transaction; without it a
    // shortage that arose meanwhile still stops the approval.
    if (!ExOn(Session().AllowZeroStockOut)) {
      // Reads the warehouse only from a header that already has ls_status 1, the state
      // PostExchange also asks for. Moving this ahead of the status change would find no
      // warehouse, and the stock of each item would then count as 0.
      const QString wh = QueryScalar(QStringLiteral("select ck_sn from tzb_xshhd where gl_djh=? and ls_status=1 limit 1"), {number});
      const QString goods = ExchangeShortGoods(number, wh);
      if (!goods.isEmpty()) throw AppError(ExchangeShortText(goods, false));
    }
    PostExchange(number);
  });
}

// Writes the entries of one approved exchange. The order matters: header data is read first, money
// rows and the sales header follow, costs are read before any ledger row exists, then lines and
// stock are written, and the stock recalculation, profit total and month figures come last because
// they build on those rows. It opens no transaction of its own and relies on the caller to hold
// one.
void PostExchange(const QString& N) {
  using namespace posting;
  const QString OP = Session().CurOperatorName;
  const QString T = TodayText();
  TQuery h;
  // The names are fetched by subselects limited to one row instead of joins, so a code that occurs
  // twice cannot double the header, and a deleted customer, clerk or warehouse leaves an empty
  // name instead of losing the document.
  OpenQuery(h,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) as clerk_name, "
                           "(select k.kh_name from tzb_khxx k where k.kh_sn=d.kh_sn order by k.id limit 1) as partner_name, "
                           "(select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn order by c.id limit 1) as wh_name "
                           "from tzb_xshhd d where d.gl_djh=? and d.ls_status=1 order by d.id limit 1"),
            {N});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(N));
  const QString D = h.text(QStringLiteral("ls_xsrq"));
  const QString customer = h.text(QStringLiteral("kh_sn"));
  const QString customerName = h.text(QStringLiteral("partner_name"));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString warehouseName = h.text(QStringLiteral("wh_name"));
  const QString clerkName = h.text(QStringLiteral("clerk_name"));
  const QString account = h.text(QStringLiteral("ls_kmmc"));
  const QString note = h.text(QStringLiteral("ls_note"));
  const double due = h.num(QStringLiteral("ls_yfje"));
  const double paid = h.num(QStringLiteral("ls_sfje"));

  // Money: the cash row (also for 0) and the receivables row; never an invoice row.
  CashRow cash;
  cash.date = D;
  cash.docNo = N;
  cash.kindText = QStringLiteral("商品换货");
  cash.amount = paid;
  cash.clerkName = clerkName;
  cash.partnerName = customerName;
  cash.partnerSn = customer;
  cash.warehouseName = warehouseName;
  cash.account = account;
  cash.note = note;
  cash.op = OP;
  WriteCashRow(cash);
  Checkpoint("exchange.cash");
  PartnerRow p;
  p.partner = customer;
  p.op = OP;
  p.clerkSn = h.text(QStringLiteral("u_sn"));
  p.account = account;
  p.paid = paid;
  p.due = due;
  p.type = QStringLiteral("kh");
  p.kind = QStringLiteral("XS");
  p.kindText = QStringLiteral("商品换货单");
  p.note = note;
  p.date = D;
  p.docNo = N;
  // The kind is XS although the text names an exchange, so the receivable is filed under the sales
  // kind. Due and paid go in side by side; with a due of 100 and 60 paid, both figures are on the
  // one row.
  WritePartnerLedgerRow(p);

  // The sales copy of the header.
  InsertRow("tzb_lsxsd", {{"gl_djh", N},
                          {"kh_sn", customer},
                          {"ck_sn", warehouse},
                          {"ls_xsrq", D},
                          {"ls_yfje", due},
                          {"ls_sfje", paid},
                          {"u_sn", h.field(QStringLiteral("u_sn"))},
                          {"ls_note", note},
                          {"a_name", h.field(QStringLiteral("a_name"))},
                          {"ls_jsfs", h.field(QStringLiteral("ls_jsfs"))},
                          {"ls_kmmc", account},
                          {"ls_status", 1},
                          {"ls_checker", h.field(QStringLiteral("ls_checker"))},
                          {"ls_chkrq", h.field(QStringLiteral("ls_chkrq"))},
                          {"ls_yhje", 0},
                          {"ls_th", 0},
                          {"ls_qk", 0},
                          {"hy_sn", QString()},
                          {"ls_dhbz", 0},
                          {"ls_hkje", 0},
                          {"ls_fpno", QString()},
                          {"ls_fpje", 0},
                          {"ls_yf", 0},
                          {"ls_bzf", 0},
                          {"ls_crk", 1}});
  // Gives the exchange lines the id that their ledger rows carry in id2 below, so a ledger row can
  // be traced back to its line. A line that both issues and takes back has two ledger rows with
  // the same id2.
  ExecSql(QStringLiteral("update tzb_xshhsp set id2=id where gl_djh=?"), {N});

  // Set up before the first stock change and applied as the last step, so it spans all the changes
  // made in between. The query names the goods concerned, and its result does not depend on rows
  // written later.
  MonthStockChange month(warehouse, QStringLiteral("select g_sn from tzb_xshhsp where gl_djh=?"), {N}, D);
  TQuery lines;
  OpenQuery(lines, QStringLiteral("select l.*, ") + GoodsColumnsSql() +
                       QStringLiteral(", (select g.g_sptm from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as goods_tm"
                                      " from tzb_xshhsp l") +
                       GoodsJoinSql() + QStringLiteral("where l.gl_djh=? order by l.id"),
            {N});
  // With costs following the stock at a sale's approval, the exchange is costed as a sale is:
  // at its rows' own place in the walk (the cost staged with a line is the stock's of that
  // moment), read before any row of it is written.
  // Every line's cost by one read.
  QHash<QString, double> syncedCost;
  // With the setting off the map stays empty, and the lookup in the loop falls back to the cost
  // stored with the line.
  if (IsTrueText(Session().SyncCostOnSalesApproval))
    for (const QVariantList& r : GetSalesCostsOfRows(
             QStringLiteral("select id as i, g_sn as g, ? as w from tzb_xshhsp where gl_djh=?"), {warehouse, N}, D)) {
      const QString g = VariantText(r.value(1));
      // When an item stands on several lines, the cost of its first returned row is kept and used
      // for all of them, issued and taken back alike.
      if (!syncedCost.contains(g)) syncedCost.insert(g, r.value(3).toDouble());
    }
  // Issued rows first, then the taken-back rows, each in line order: one sales line and
  // one ledger row each.
  int rows = 0;
  // One line can give two rows: issuing 3 and taking back 1 writes a row of 3 in the first pass
  // and a row of -1 in the second. The result set is rewound with first() for the second pass.
  for (int pass = 0; pass < 2; ++pass) {
    const bool back = pass == 1;
    for (lines.first(); !lines.eof(); lines.next()) {
      const double q = lines.num(back ? QStringLiteral("ls_sl2") : QStringLiteral("ls_sl"));
      // Skips the side of a line that has no quantity. Written as a negated comparison, it also
      // skips a value that is not a number, which a plain "less or equal" test would let through.
      if (!(q > kQtyTolerance)) continue;
      const QString g = lines.text(QStringLiteral("g_sn"));
      const double price = lines.num(back ? QStringLiteral("ls_dj2") : QStringLiteral("ls_dj"));
      const double cbj = syncedCost.value(g, lines.num(QStringLiteral("ls_cbj")));
      // Taken-back goods are sales with a negative quantity, and amount, cost and profit take
      // their sign from it. Issuing 2 at 50 with a cost of 30 gives 100, 60 and a profit of 40;
      // taking back 1 at the same figures gives -50, -30 and -20.
      const double sq = back ? -q : q;
      const double amount = RoundTotals(price * sq);
      const double cost = RoundTotals(cbj * sq);
      const double profit = amount - cost;
      InsertRow("tzb_lsxssp", {{"gl_djh", N},
                               {"g_sn", g},
                               {"a_name", lines.field(QStringLiteral("a_name"))},
                               {"ls_dzl", lines.field(QStringLiteral("ls_dzl"))},
                               {"ls_bz", lines.field(QStringLiteral("ls_bz"))},
                               {"ls_dj", price},
                               {"ls_sl", sq},
                               {"ls_cksl", sq},
                               {"ls_zsl", sq},
                               {"ls_zje", amount},
                               {"ls_je", amount},
                               {"ls_taxdj", price},
                               {"ls_cbj", cbj},
                               {"ls_cbj2", cbj},
                               {"ls_zcb", cost},
                               {"dw_name", lines.text(QStringLiteral("goods_dw"))},
                               {"g_sptm", lines.text(QStringLiteral("goods_tm"))},
                               {"g_zhxs", 1},
                               {"ls_zhje", 0},
                               {"ls_tax", 0},
                               {"ls_taxje", 0},
                               {"ls_lsj", 0},
                               {"ls_qxsl", 0},
                               {"ls_dhbz", 1},
                               {"t_zp", QString()},
                               {"t_ph", QString()},
                               {"t_ddh", QString()},
                               {"g_tmbz", QString()}});
      // The row is flagged xs, so it stands in the ledger among the sales. The columns ghs_sn and
      // ghs_name hold the customer here. The checker and check date are the current operator and
      // today, whereas the sales header above copies both from the exchange header.
      InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("xs")},
                                  {"gl_djh", N},
                                  {"gl_kdrq", D},
                                  {"g_sn", g},
                                  {"g_name", Cut(lines.text(QStringLiteral("goods_name")), 128)},
                                  {"g_jm", lines.text(QStringLiteral("goods_jm"))},
                                  {"dw_name", lines.text(QStringLiteral("goods_dw"))},
                                  {"gg_name", lines.text(QStringLiteral("goods_gg"))},
                                  {"color_name", lines.text(QStringLiteral("goods_color"))},
                                  {"gl_dj", price},
                                  {"gl_taxdj", price},
                                  {"gl_sl", sq},
                                  {"gl_sysl", sq},
                                  {"gl_zje", amount},
                                  {"gl_je", amount},
                                  {"gl_lr", profit},
                                  {"gl_cbj", cbj},
                                  {"gl_zcb", cost},
                                  {"gl_dzl", lines.field(QStringLiteral("ls_dzl"))},
                                  {"u_name", clerkName},
                                  {"a_name", lines.field(QStringLiteral("a_name"))},
                                  {"ck_sn", warehouse},
                                  {"ck_name", warehouseName},
                                  {"ghs_sn", customer},
                                  {"ghs_name", customerName},
                                  {"gl_pjjj", lines.num(QStringLiteral("goods_pjjj"))},
                                  {"gl_kc", 0},
                                  {"gl_dqkc", 0},
                                  {"gl_kczje", 0},
                                  {"gl_checker", OP},
                                  {"gl_chkrq", T},
                                  {"gl_bz", lines.field(QStringLiteral("ls_bz"))},
                                  {"gl_note", note},
                                  {"id2", lines.field(QStringLiteral("id"))},
                                  {"gl_djh2", h.field(QStringLiteral("gl_djh2"))},
                                  {"gl_fdmc", QString()},
                                  {"t_ddh", QString()},
                                  {"gl_sqsl", 0},
                                  {"gl_sqje", 0},
                                  {"gl_tax", 0},
                                  {"gl_taxje", 0},
                                  {"gl_lsj", 0},
                                  {"gl_qxsl", 0}});
      // Counts written rows, pseudo item included, and not distinct goods: an item both issued and
      // taken back adds 2 to the figure in the log.
      ++rows;
      // The pseudo item keeps its sales and ledger rows, so its money counts, but it has no stock
      // and must not reach the stock changes below.
      if (g == kPseudoGoodsSn) continue;
      // The signs turn round here: issuing 3 changes the stock by -3, while a taken-back row with
      // sq -1 changes it by +1. The update of g_kc below subtracts the same sq, which keeps the
      // goods total in step with the warehouse stock.
      ChangeStock(g, warehouse, -sq, -sq, sq, cbj);
      ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)-?, g_xspl=coalesce(g_xspl,0)+1 where g_sn=?"),
              {sq, g});
    }
  }
  ExecSql(QStringLiteral("update tzb_lsxssp set id2=id where gl_djh=?"), {N});
  Checkpoint("exchange.ledger");
  // Runs only after all ledger rows of the document are in place, since the recalculation is made
  // for the document as a whole and a row added later would be missed.
  RecalcDocumentStock(N, QStringLiteral("0"));
  Checkpoint("exchange.walk");
  WriteLog(QStringLiteral("审核换货单") + N + QStringLiteral("，共") + QString::number(rows) + QStringLiteral("种商品"));
  // Sums the ledger rows after the recalculation instead of adding up profit in the loop, so the
  // header agrees with the ledger as it finally stands. Pseudo item rows are part of the sum, and
  // a document without rows gets 0.
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_lr=(select coalesce(sum(gl_lr),0) from tzb_goodslist where gl_djh=?) "
                         "where gl_djh=?"),
          {N, N});
  // The month is the first seven characters of the document date, so 2024-03-15 is booked under
  // 2024-03 even when the approval happens in April.
  month.apply(D.left(7));
}

ApproveOutcome ApproveExchangeNumber(const QString& number) { return ApproveOne(ExchangeDocSpec(), number); }

QStringList ApproveAllExchanges(const QList<TListedDoc>& docs) {
  // CanCheckDoc gets the number and date of a listed document and decides on each one separately,
  // so the list may hold documents that are not to be approved.
  return ApproveAll(ExchangeDocSpec(), docs, [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
}

// Used for the header write, for the comparison with the due on screen and as the flow's own
// computation, so these cannot drift apart.
double ExchangeDue(const QString& number) { return SalesKindDue(QStringLiteral("tzb_xshhsp"), number); }

void RecomputeExchangeHeader(const QString& number) {
  RecomputeSalesKindHeader(QStringLiteral("tzb_xshhd"), QStringLiteral("tzb_xshhsp"), number);
}

// ---------------------------------------------------------------- line dialog

ExchangeLineMode ExchangeLineModeOf(const QString& m) {
  if (m == QLatin1String("spxs")) return ExchangeLineMode::Draft;
  if (m == QLatin1String("spxs_modish")) return ExchangeLineMode::Pending;
  if (m == QLatin1String("spxs_modi")) return ExchangeLineMode::StagedModi;
  // Text that matches none of the three known words is taken as adding a new staged line.
  return ExchangeLineMode::StagedAdd;
}

// Fills the dialog in layers, later ones replacing earlier ones: preset goods price, grade price,
// then either the customer's own price for a new line or the stored values of the line being
// edited. If the goods or line row is gone, the values of the earlier layers stay.
TExchangeLineStart OpenExchangeLine(const TExchangeLineContext& ctx) {
  TExchangeLineStart s;
  TQuery g;
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"), {ctx.goodsSn});
  if (!g.eof()) {
    s.goodsName = g.text(QStringLiteral("g_name"));
    s.spec = g.text(QStringLiteral("gg_name"));
    s.unit = g.text(QStringLiteral("dw_name"));
    s.maker = g.text(QStringLiteral("g_sccs"));
    s.colour = g.text(QStringLiteral("color_name"));
    s.remark = g.text(QStringLiteral("g_bz"));
    // The customer type's grade price replaces the preset price when it is set.
    double price = g.num(QStringLiteral("g_sj"));
    const QString type = GetCustomerTypeSn(ctx.customerSn);
    // The fourth character of the type code picks one of the columns g_sj1 to g_sj5: type 1003
    // reads g_sj3. Type 1000, shorter codes and other characters keep the preset price.
    if (type != QLatin1String("1000") && type.size() >= 4 && type.at(3) >= QLatin1Char('1') && type.at(3) <= QLatin1Char('5')) {
      const double grade = g.num(QStringLiteral("g_sj") + type.at(3));
      if (grade != 0) price = grade;
    }
    s.input.price = price;
    s.input.price2 = price;
  }
  s.stock = GetStockQty(ctx.warehouseSn, ctx.goodsSn).toDouble();
  TExchangeLineInput& in = s.input;
  switch (ctx.mode) {
    case ExchangeLineMode::StagedAdd: {
      // A customer price outranks the grade price. An empty text means there is none, which
      // differs from a price of 0: a stored 0 is taken over. The return price starts out equal to
      // the issue price.
      const QString cp = GetCustomerPrice(ctx.customerSn, ctx.goodsSn);
      if (!cp.isEmpty()) in.price = cp.toDouble();
      in.price2 = in.price;
      break;
    }
    case ExchangeLineMode::StagedModi: {
      TQuery r;
      OpenQuery(r, QStringLiteral("select * from tzb_tempspxf where ") + posting::OwnWorkRowById(), {ctx.lineId});
      if (!r.eof()) {
        in.price = r.num(QStringLiteral("ts_dj"));
        in.qty = r.num(QStringLiteral("ts_sl"));
        in.note = r.text(QStringLiteral("ts_note"));
        // The staging table has no columns of its own for returns: ts_lsj holds the taken-back
        // quantity and ts_taxdj its price. StoreExchangeLine writes them the same way, and
        // TransferExchangeStaging moves them to ls_sl2 and ls_dj2.
        in.qty2 = r.num(QStringLiteral("ts_lsj"));
        in.price2 = r.num(QStringLiteral("ts_taxdj"));
      }
      break;
    }
    case ExchangeLineMode::Draft:
    case ExchangeLineMode::Pending: {
      TQuery r;
      OpenQuery(r, QStringLiteral("select * from tzb_xshhsp where id=?"), {ctx.lineId});
      if (!r.eof()) {
        in.price = r.num(QStringLiteral("ls_dj"));
        in.qty = r.num(QStringLiteral("ls_sl"));
        in.note = r.text(QStringLiteral("ls_bz"));
        in.qty2 = r.num(QStringLiteral("ls_sl2"));
        in.price2 = r.num(QStringLiteral("ls_dj2"));
      }
      break;
    }
  }
  return s;
}

// Returns the first reason against the line, or an empty text. Figures are judged before the
// comparisons, so the later tests work on usable numbers. One of the two quantities may be 0,
// which makes a pure issue or a pure return; only both at 0 are refused.
QString ExchangeLineRefusal(const TExchangeLineInput& in) {
  if (const QString r = FiguresRefusal({{in.qty, QStringLiteral("换出数量")},
                                        {in.price, QStringLiteral("换出单价")},
                                        {in.qty2, QStringLiteral("退回数量")},
                                        {in.price2, QStringLiteral("退回单价")}});
      !r.isEmpty())
    return r;
  if (posting::IsZeroQty(in.qty) && posting::IsZeroQty(in.qty2)) return QStringLiteral("数量不能为0，重新输入！");
  if (in.qty < 0 || in.qty2 < 0) return QStringLiteral("数量不能小于0，重新输入！");
  if (in.price < 0 || in.price2 < 0) return QStringLiteral("价格不能小于0，重新输入！");
  return {};
}

QList<TDocCheck> ExchangeLineChecks(const TExchangeLineInput& in, double stockShown) {
  QList<TDocCheck> c;
  if (const QString r = ExchangeLineRefusal(in); !r.isEmpty()) return {TDocCheck::refuse(r)};
  // Looks at the issued quantity alone, whereas ExchangeStockCheck nets it against returns over
  // the document. With a stock of 4, issuing 5 and taking back 3 raises the shortage here, though
  // the document as a whole needs only 2.
  if (posting::QtyExceeds(in.qty, stockShown)) {
    if (ExOn(Session().AllowZeroStockOut))
      c << TDocCheck::question(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"));
    else
      c << TDocCheck::refuse(QStringLiteral("库存数量小于销售数量，不能出库！"));
  }
  return c;
}

TExchangeLineValues ExchangeLineValues(const TExchangeLineInput& in, double costPrice) {
  const int md = Session().MoneyDecimals;
  TExchangeLineValues v;
  v.price = RoundTo(in.price, md);
  v.price2 = RoundTo(in.price2, md);
  v.cost = costPrice;
  // Uses the prices already rounded, so the amount can be worked out again from the stored
  // figures. Issuing 3 at 10 and taking back 1 at 8 gives 30 - 8 = 22, and with a cost of 6 the
  // total cost is 6 * (3 - 1) = 12. Both turn negative when more is returned than issued.
  v.amount = ExTotalsIfOn(v.price * in.qty - v.price2 * in.qty2);
  v.totalCost = ExTotalsIfOn(costPrice * (in.qty - in.qty2));
  // Cut to length last, after trimming and sanitising, so that the limit of 32 characters applies
  // to the text that is stored.
  v.note = SanitizeText(in.note.trimmed()).left(32);
  return v;
}

bool StoreExchangeLine(const TExchangeLineContext& ctx, const TExchangeLineInput& typed, QString* message) {
  TExchangeLineInput in = typed;
  // The quantities are brought to their kept form before the refusal test, so the rules judge what
  // will be written and not what was typed. A quantity that becomes 0 in this step is treated as 0
  // by the test.
  in.qty = posting::KeptQty(typed.qty);
  in.qty2 = posting::KeptQty(typed.qty2);
  // Called past the dialog (a stale grid, a second workstation) the figures keep the dialog's rules.
  if (const QString r = ExchangeLineRefusal(in); !r.isEmpty()) {
    if (message) *message = r;
    return false;
  }
  // The cost is read anew for the goods and warehouse of the context on each store, so editing a
  // line also refreshes its cost.
  const TExchangeLineValues v = ExchangeLineValues(in, GetCurrentCostPrice(ctx.goodsSn, ctx.warehouseSn));
  // Through the line gate: the operator's draft, or (takeOperator) the pending exchange named.
  const auto lineUpdate = [&](bool takeOperator) {
    // The order must match the question marks in the text below; the operator's name is appended
    // to both together.
    QVariantList p{v.price, v.price2, in.qty, in.qty2, v.amount, v.cost, v.totalCost, v.note};
    QString sql = QStringLiteral("ls_dj=?, ls_dj2=?, ls_sl=?, ls_sl2=?, ls_zje=?, ls_cbj=?, ls_zcb=?, ls_bz=?");
    if (takeOperator) {
      sql += QStringLiteral(", a_name=?");
      p << Op();
    }
    // True only if a row was changed. The scope ties the update to the operator's draft or to the
    // named pending document, so a line id on its own cannot reach a line outside it.
    return GatedLineUpdate(ExchangeDocSpec(), QStringLiteral("tzb_xshhsp"), TLineScope::Of(takeOperator, ctx.pendingNumber),
                           ctx.lineId, sql, p) > 0;
  };
  switch (ctx.mode) {
    case ExchangeLineMode::Draft:
      if (!lineUpdate(false)) {
        if (message) *message = QStringLiteral("该商品已被删除！");
        return false;
      }
      return true;
    case ExchangeLineMode::Pending:
      // The pending line commands need the entry right whatever path ran them.
      if (!CheckPendingLineRight(ExchangeDocSpec())) return false;
      // The result of the line update decides the result of the change to the document. On this
      // path message is left untouched, so the caller must not expect a text there when false
      // comes back.
      return ChangePendingDocLine(ExchangeDocSpec(), ctx.pendingNumber, [&] { return lineUpdate(true); });
    case ExchangeLineMode::StagedAdd:
      // ts_dzl is set to 1 because ExchangeStagingSql and TransferExchangeStaging take only rows
      // where it is above 0. Quote staging writes 0 into the same column, so its rows do not show
      // up in an exchange.
      InsertRow("tzb_tempspxf", {{"g_sn", ctx.goodsSn},
                                 {"ts_dj", v.price},
                                 {"ts_taxdj", v.price2},
                                 {"ts_sl", in.qty},
                                 {"ts_lsj", in.qty2},
                                 {"ts_zje", v.amount},
                                 {"ts_dzl", 1},
                                 {"a_name", Op()},
                                 {"ts_cbj", v.cost},
                                 {"ts_zcb", v.totalCost},
                                 {"ts_note", v.note}});
      return true;
    case ExchangeLineMode::StagedModi:
      ExecSql(QStringLiteral("update tzb_tempspxf set ts_dj=?, ts_taxdj=?, ts_sl=?, ts_lsj=?, ts_zje=?, ts_cbj=?, ts_zcb=?, "
                             "ts_note=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {v.price, v.price2, in.qty, in.qty2, v.amount, v.cost, v.totalCost, v.note, ctx.lineId, Op()});
      return true;
  }
  return false;
}

// Reads the sales tables that PostExchange also fills, so earlier approved exchanges appear too,
// taken-back goods with a negative quantity. The list is replaced, not extended, and the customer
// is bound second, in step with the condition added to the SQL.
QString ExchangeHistorySql(const TExchangeLineContext& ctx, QVariantList* params) {
  QString sql = QStringLiteral(
      "select d.ls_xsrq, l.gl_djh, l.ls_dj, l.ls_dzl, l.ls_sl, l.ls_zje from tzb_lsxssp l join tzb_lsxsd d on d.gl_djh=l.gl_djh "
      "where l.g_sn=?");
  *params = {ctx.goodsSn};
  if (ExOnUnlessOff(Session().ShowCustomerHistory)) {
    sql += QStringLiteral(" and d.kh_sn=?");
    *params << ctx.customerSn;
  }
  return sql + QStringLiteral(" order by l.id desc limit 10");
}

// ---------------------------------------------------------------- goods chooser

QString ExchangeStagingSql() {
  // The one bound value is the operator's name. The goods are joined loosely, so a staged row
  // stays visible, and can be removed, when its goods row is gone.
  return QStringLiteral(
      "select t.id, t.g_sn, t.ts_dj, t.ts_taxdj, t.ts_sl, t.ts_lsj, t.ts_zje, t.ts_note, t.ts_dj*t.ts_dzl as g_sj, "
      "g.g_name, g.gg_name, g.color_name, g.dw_name from tzb_tempspxf t left join tzb_goods g on g.g_sn=t.g_sn "
      "where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() and coalesce(t.ts_dzl,0)>0 order by t.id desc");
}

// Looks at the operator's staging rows first and then at the document itself. In a pending
// document a line by any operator counts, while under a draft number only the operator's own lines
// do, because the same number may hold lines of someone else.
bool ExchangeGoodsPicked(const QString& number, bool pending, const QString& goods) {
  if (!QueryScalar(QStringLiteral("select id from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {Op(), goods}).isEmpty())
    return true;
  if (pending)
    return !QueryScalar(QStringLiteral("select id from tzb_xshhsp where gl_djh=? and g_sn=? limit 1"), {number, goods}).isEmpty();
  return !QueryScalar(QStringLiteral("select id from tzb_xshhsp where gl_djh=? and g_sn=? and a_name=? limit 1"),
                      {number, goods, Op()})
              .isEmpty();
}

// Moves the staged lines into the document. A draft goes through AddUnderNumber, and the caller
// has to go on with the number returned. A pending document keeps its number, and an empty result
// means that the right was missing or the change did not take place.
QString TransferExchangeStaging(const QString& number, bool pending, const QString& date) {
  const auto write = [](const QString& n) {
    // Columns are matched by position, so both lists have to be changed together. ts_zje fills
    // ls_zje, ls_zhje and ls_je, and ts_dj also fills ls_taxdj with the tax columns at 0.
    // Inserting in id order keeps the lines in the order they were staged.
    ExecSql(QStringLiteral(
                "insert into tzb_xshhsp (gl_djh, ls_dj, ls_dj2, ls_sl, ls_zje, ls_zhje, ls_je, g_sn, a_name, ls_dzl, ls_tax, "
                "ls_taxdj, ls_taxje, ls_cbj, ls_zcb, ls_sl2, ls_bz) select ?, ts_dj, ts_taxdj, ts_sl, ts_zje, ts_zje, ts_zje, "
                "g_sn, a_name, ts_dzl, 0, ts_dj, 0, ts_cbj, ts_zcb, ts_lsj, substr(coalesce(ts_note,''),1,64) from tzb_tempspxf "
                "where a_name=? and coalesce(w_key,'')=qw_wkey() and coalesce(ts_dzl,0)>0 order by id"),
            {n, Op()});
    // Belongs to the same write as the insert; if the staging rows were left behind, the next
    // transfer would add them to a document again.
    ClearOperatorTemp();
  };
  if (!pending) return AddUnderNumber(ExchangeDocSpec(), number, date, write);
  if (!CheckPendingLineRight(ExchangeDocSpec())) return {};
  if (!ChangePendingDocLine(ExchangeDocSpec(), number, [&] {
        write(number);
        return true;
      }))
    return {};
  return number;
}

// ---------------------------------------------------------------- approved exchanges

namespace {

// The conditions every view shares, on header d, customer k and warehouse c, with their values.
QString ExchangeQueryWhere(const TExchangeQueryFilter& f, QVariantList* p) {
  const TSessionState& s = Session();
  QString w = QStringLiteral(" where d.ls_status=1 and d.ls_xsrq>=? and d.ls_xsrq<=?");
  *p << QueryRangeParams(f.from, f.to);
  // "全部客户" and "当前客户" stand for no customer text.
  QString key = SanitizeText(f.customer.trimmed());
  if (key == QStringLiteral("全部客户") || key == QStringLiteral("当前客户")) key.clear();
  if (!key.isEmpty()) {
    // instr looks for the plain text, so a percent sign or underscore in the customer field stands
    // for itself and is not a wildcard.
    w += QStringLiteral(" and (instr(coalesce(k.kh_sn,''),?)>0 or instr(coalesce(k.kh_jm,''),?)>0 or "
                        "instr(coalesce(k.kh_name,''),?)>0)");
    *p << key << key << key;
  }
  if (OperatorBoundToWarehouses()) {
    // Limits the result to the warehouses of the operator, and so depends on the warehouse join
    // under alias c.
    w += QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
    *p << s.CurOperatorSn;
  }
  return w;
}

const QString kExchangeHeaderJoins = QStringLiteral(
    " from tzb_xshhd d left join tzb_khxx k on k.kh_sn=d.kh_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn "
    "left join tzb_user u on u.u_sn=d.u_sn");

}  // namespace

// The three views share one filter and differ in their grain: one row per document, per goods
// item, or per line. The values in p fit them all, because none adds a question mark of its own.
TQueryStatement ExchangeQueryStatement(ExchangeView view, const TExchangeQueryFilter& f) {
  QVariantList p;
  const QString where = ExchangeQueryWhere(f, &p);
  switch (view) {
    case ExchangeView::Documents:
      return {QStringLiteral("select d.gl_djh as djh, d.gl_djh, d.kh_sn, d.ck_sn, d.ls_xsrq as rq, d.ls_yfje as yfje, "
                             "d.ls_sfje as sfje, d.ls_note as dnote, d.a_name, k.kh_name, k.kh_jm, d.ls_checker, "
                             "d.ls_chkrq, c.ck_name, u.u_name, '1' as dsort") +
                  kExchangeHeaderJoins + where + QStringLiteral(" order by rq desc, dsort, djh desc"),
              p};
    case ExchangeView::Summary:
      // The filter sits in a subselect of document numbers, so its joins to customer, warehouse
      // and staff cannot multiply the lines being summed. Issued and taken-back quantities are
      // summed apart, while the amount is already net. Lines whose goods row is gone drop out of
      // this view, unlike in the lines view.
      return {QStringLiteral("select g.g_sn, g.g_name, g.dw_name, g.g_kc, g.gg_name, g.color_name, g.g_sccs, g.g_bz, "
                             "sum(l.ls_sl) as sl, sum(l.ls_sl2) as sl2, sum(l.ls_zje) as zje from tzb_xshhsp l "
                             "join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh in (select d.gl_djh") +
                  kExchangeHeaderJoins + where + QStringLiteral(") group by g.id order by g.id"),
              p};
    case ExchangeView::Lines:
      return {QStringLiteral("select l.*, d.ls_xsrq, d.ls_checker, d.ls_chkrq, k.kh_name, c.ck_name, u.u_name, g.g_name, "
                             "g.dw_name, g.gg_name, g.color_name from tzb_xshhsp l join tzb_xshhd d on d.gl_djh=l.gl_djh "
                             "left join tzb_khxx k on k.kh_sn=d.kh_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join "
                             "tzb_user u on u.u_sn=d.u_sn left join tzb_goods g on g.g_sn=l.g_sn") +
                  where + QStringLiteral(" order by l.id"),
              p};
  }
  return {};
}

TQueryStatement ExchangeDocumentLines(const QString& number) {
  // Sets no condition on ls_status, so it lists the lines of pending exchanges as well as approved
  // ones.
  return {QStringLiteral("select l.*, g.g_name, g.dw_name, g.gg_name, g.color_name from tzb_xshhsp l left join tzb_goods g "
                         "on g.g_sn=l.g_sn where l.gl_djh=? order by l.id"),
          {number}};
}

TQueryStatement ExchangeGoodsLines(const TExchangeQueryFilter& f, const QString& goods) {
  QVariantList p;
  const QString where = ExchangeQueryWhere(f, &p);
  // The goods condition is appended behind the shared ones, so its value has to be the last in the
  // list.
  p << goods;
  return {QStringLiteral("select l.*, d.ls_xsrq, k.kh_name, u.u_name, c.ck_name, g.g_name, g.dw_name, g.gg_name, "
                         "g.color_name from tzb_xshhsp l join tzb_xshhd d on d.gl_djh=l.gl_djh left join tzb_khxx k on "
                         "k.kh_sn=d.kh_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn "
                         "left join tzb_goods g on g.g_sn=l.g_sn") +
              where + QStringLiteral(" and l.g_sn=? order by l.id"),
          p};
}
