/*
 * Carries a loan-out from typed figures to posted stock. WriteLoanLine values a line and stores
 * it, either in the staging table tzb_tempspxf or in tzb_khjhsp; the TakeStaged functions turn
 * staged rows into loan lines under a document number. SaveLoan then adds the pending header over
 * lines that already exist, and approval goes through the callbacks in LoanDocSpec to PostLoanOut,
 * which writes the ledger and lowers the stock. The functions share no objects of their own: state
 * passes through the database tables, the operator and the settings in Session.
 */
#include "salesext/loanlogic.h"
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/figures.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/approval.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

using posting::InsertRow;

const QString kLoanQtyRefusal = QStringLiteral("数量不能为0或负数，重新输入！");
const QString kLoanNegativeRefusal = QStringLiteral("租金和押金不能小于0，重新输入！");

namespace loanlogic_detail {

// The comparison is exact, and an empty setting counts as on, so a workstation where ApproveOnSave
// was never set approves at once.
bool OnUnlessOff(const QString& s) { return s != QLatin1String("0") && s != QLatin1String("False"); }

TDocSpec MakeLoanSpec() {
  TDocSpec s;
  // Has to come first: the assignments below replace what the kind filled in, and the other way
  // round the loan columns and texts could be overwritten.
  FillSpecFromKind(s, QStringLiteral("JH"));
  s.numberTable = QStringLiteral("tzb_khjhsp");  // JH and HH numbers are counted over the lines
  s.partnerCol = QStringLiteral("kh_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  // A header with a null jh_flag counts as a loan-out. The text names the alias d, so a query that
  // appends it, as PendingLoansStatement does, must call the header table d.
  s.pendingFilter = QStringLiteral("coalesce(d.jh_flag,'jh')='jh'");
  // Loans have no delivery state and no line arithmetic of price, tax or discount.
  s.line.qty = QStringLiteral("jh_sl");
  // Loans have no second unit here: every write of jh_sl in this code puts the same number into
  // jh_sl2, and a new write must keep the two equal.
  s.line.baseQty = QStringLiteral("jh_sl2");
  s.line.amount = QStringLiteral("jh_zje");
  s.rights = {QStringLiteral("rcgl"), 4, 4, 4, 4, 4};
  s.texts = TradeDocTexts();
  TDocTexts& t = s.texts;
  t.noLines = QStringLiteral("还没有添加商品信息，不能保存！");
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“借货查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的借货单，可以在“待审核借货\r\n\r\n单”面板中，进行修改及审核操作！");
  t.logSavedPending = QStringLiteral("增加未审核借货单");
  t.logDeleteDoc = QStringLiteral("删除客户借货单：");
  t.logDeleteEmptied = QStringLiteral("删除客户借货单：");
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限进行客户借货管理！");
  t.noRightDelete = QStringLiteral("您没有权限进行客户借货管理！");
  t.noRightEntry = QStringLiteral("您没有权限进行客户借货管理！");
  t.noRightApprove = QStringLiteral("您没有权限进行客户借货管理！");
  // The warehouse comes from the stored header, not from a form, so the check tests the stock that
  // PostLoanOut will lower.
  s.approvalChecks = [](const QString& number, const TQuery& h) {
    return QList<TDocCheck>{LoanStockCheck(number, h.text(QStringLiteral("ck_sn")))};
  };
  // The figures are tested before PostLoanOut because posting turns jh_sl straight into a stock
  // change: a quantity of -3 would add 3 to the warehouse instead of taking goods out.
  s.approve = [](qint64 id, const QString& approver) {
    return ApproveDocument(QStringLiteral("JH"), id, approver, true, [](const QString& number) {
      // What the line dialog refuses, again: lines also arrive by pending edits and another workstation.
      RequireLineFigures(QStringLiteral("tzb_khjhsp"), QStringLiteral("gl_djh"), number, {QStringLiteral("jh_sl")},
                         {{QStringLiteral("jh_zj"), QStringLiteral("每天租金")}, {QStringLiteral("jh_yj"), QStringLiteral("借货押金")}});
      PostLoanOut(number);
    });
  };
  return s;
}

}  // namespace loanlogic_detail

const TDocSpec& LoanDocSpec() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Settings that can change meanwhile, such as ApproveOnSave, are read from Session at each use
  // and not stored in the spec.
  static const TDocSpec spec = loanlogic_detail::MakeLoanSpec();
  return spec;
}

bool LoanApproveOnSave() { return loanlogic_detail::OnUnlessOff(Session().ApproveOnSave); }

TDocCheck LoanStockCheck(const QString& number, const QString& warehouseSn) {
  // An empty text means enough stock. Otherwise the same shortage text serves as question or
  // refusal, and the setting decides only whether the operator may go on. The check runs before a
  // save and again before an approval, as stock may have changed in between.
  const QString s = CheckDocStock(number, warehouseSn, QStringLiteral("JH"));
  if (s.isEmpty()) return TDocCheck::pass();
  return IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(s) : TDocCheck::refuse(s);
}

TSaveResult SaveLoan(const TLoanSaveInput& in) {
  const TDocSpec& spec = LoanDocSpec();
  // Read once, so that the confirmation text and the request handed to the save flow agree on
  // whether the document will be approved.
  const bool approve = LoanApproveOnSave();
  TSaveRequest r;
  r.number = in.number;
  r.date = in.date;
  r.approveOnSave = approve;
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  const auto refuseIf = [](bool refused, const QString& text) {
    return refused ? TDocCheck::refuse(text) : TDocCheck::pass();
  };
  // The checks stand in the order the operator should meet them: plain refusals, then the stock
  // check, which may be a question, and the confirmation last, so nobody confirms a save that
  // would then be refused.
  r.checks << [&] { return refuseIf(DraftLineCount(spec, in.number) == 0, spec.texts.noLines); };
  // Text and key must both be present. Typed text without a key names nobody, and a key left from
  // an earlier choice does not count once the box is empty. The warehouse below follows the same
  // rule.
  r.checks << [&] { return refuseIf(in.clerkText.isEmpty() || in.clerkSn.isEmpty(), QStringLiteral("请选择经办人！")); };
  r.checks << [&] {
    return refuseIf(in.warehouseText.isEmpty() || in.warehouseSn.isEmpty(), QStringLiteral("请选择仓库！"));
  };
  r.checks << [&] { return LoanStockCheck(in.number, in.warehouseSn); };
  r.checks << SaveConfirmation(spec, approve);
  r.canApprove = [&in](const QString& n) { return CanCheckDoc(n, in.date.left(10)); };
  // Uses the number it is given and not in.number: after a clash the draft has moved to a fresh
  // number, and a header under the old one would have no lines of this loan. The captured
  // references hold because RunSaveFlow finishes before this function returns.
  r.write = [&](const QString& number) -> qint64 {
    const int lines = DraftLineCount(spec, number);  // counted before the header makes them its own
    // The header starts with status 0 and no checker even when approval follows at once, so both
    // ways of saving pass through the same pending state. The note is cleaned before it is cut, so
    // the 200 limit applies to the text stored.
    const qint64 id = InsertRow("tzb_khjh", {{"gl_djh", number},
                                             {"kh_sn", in.customerSn},
                                             {"ck_sn", in.warehouseSn},
                                             {"jh_rq", in.date.left(10)},
                                             {"u_sn", in.clerkSn},
                                             {"jh_note", posting::Cut(SanitizeText(in.note.trimmed()), 200)},
                                             {"jh_flag", QStringLiteral("jh")},
                                             {"a_name", Op()},
                                             {"jh_status", 0},
                                             {"jh_checker", QString()},
                                             {"jh_chkrq", QString()}});
    // Logged as saved pending also when it is approved next: the approval logs nothing itself.
    WriteLog(spec.texts.logSavedPending + number + spec.texts.logLinesMid + QString::number(lines) +
             spec.texts.logLinesEnd);
    return id;
  };
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApproveLoan(const QString& number) { return ApproveOne(LoanDocSpec(), number); }

void PostLoanOut(const QString& number) {
  TQuery h;
  // The left joins keep the header when its warehouse, handler or customer record is gone; only
  // the names are then blank. The names are read here because the ledger rows store them as text.
  OpenQuery(h,
            QStringLiteral("select d.*, c.ck_name, u.u_name, k.kh_name from tzb_khjh d "
                           "left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn "
                           "left join tzb_khxx k on k.kh_sn=d.kh_sn where d.gl_djh=? order by d.id limit 1"),
            {number});
  // Stops before the first write, so a missing header leaves no line, ledger or stock change
  // behind.
  if (h.eof()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString date = h.text(QStringLiteral("jh_rq")).left(10);
  const QString today = posting::TodayText();
  // Set up before the first stock change and applied after the last one. Keep the two calls around
  // the loop: a stock change moved outside them would not lie between the start and the end of the
  // month's change.
  MonthStockChange month(warehouse, QStringLiteral("select g_sn from tzb_khjhsp where gl_djh=?"), {number}, date);

  ExecSql(QStringLiteral("update tzb_khjhsp set id2=id where gl_djh=?"), {number});
  TQuery lines;
  OpenQuery(lines,
            QStringLiteral("select l.*, ") + posting::GoodsColumnsSql() + QStringLiteral(" from tzb_khjhsp l") +
                posting::GoodsJoinSql() + QStringLiteral("where l.gl_djh=? order by l.id"),
            {number});
  // For a line of 5 at unit cost 20, the ledger row gets quantity 5 and rest 5, the warehouse
  // stock falls by 5, and a goods total of 12 becomes 7.
  for (; !lines.eof(); lines.next()) {
    const QString g = lines.text(QStringLiteral("g_sn"));
    const double q = lines.num(QStringLiteral("jh_sl"));
    const double dj = lines.num(QStringLiteral("jh_dj"));
    // The quantity goes in twice, as gl_sl and as the rest gl_sysl: at the moment of lending
    // nothing has been returned or sold yet. The row carries the loan date, while the check date
    // is today.
    InsertLoanLedgerRow(h, lines, QStringLiteral("jh"), QStringLiteral("jh"), number, date, q, q, today);
    posting::ChangeStock(g, warehouse, -q, -q, 0, dj);
    // The goods total is kept apart from the warehouse stock and must move by the same quantity. A
    // null total counts as 0; without coalesce the subtraction would leave it null.
    ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)-? where g_sn=?"), {q, g});
  }
  posting::Checkpoint("loan.ledger");
  // Works by document number, so it has to wait until the loop has written the ledger rows of that
  // number.
  RecalcDocumentStock(number, QStringLiteral("0"));
  // The month is that of the loan date, not of the approval: a loan dated in March and approved in
  // April changes March.
  month.apply(date.left(7));
}

void InsertLoanLedgerRow(const TQuery& h, const TQuery& line, const QString& flag, const QString& fdmc,
                         const QString& number, const QString& date, double qty, double rest, const QString& checkDate,
                         const QVariant& loanLine) {
  // The line's stored unit cost fills the price columns gl_dj, gl_pjjj and gl_taxdj alike. Tax and
  // profit are written as 0, since lending sells nothing.
  const double dj = line.num(QStringLiteral("jh_dj"));
  // The amounts are copied from jh_zje and not computed from qty, so the line passed in must carry
  // the amount that belongs to that quantity. The operator is the one on the line, while the
  // checker is whoever runs the posting. The customer goes into the ghs columns.
  posting::Fields row = {{"gl_flag", flag},
                         {"gl_djh", number},
                         {"gl_kdrq", date},
                         {"g_sn", line.text(QStringLiteral("g_sn"))},
                         {"g_name", line.text(QStringLiteral("goods_name"))},
                         {"g_jm", line.text(QStringLiteral("goods_jm"))},
                         {"dw_name", line.text(QStringLiteral("goods_dw"))},
                         {"gg_name", line.text(QStringLiteral("goods_gg"))},
                         {"color_name", line.text(QStringLiteral("goods_color"))},
                         {"gl_dj", dj},
                         {"gl_pjjj", dj},
                         {"gl_taxdj", dj},
                         {"gl_sl", qty},
                         {"gl_sysl", rest},
                         {"gl_zje", line.num(QStringLiteral("jh_zje"))},
                         {"gl_je", line.num(QStringLiteral("jh_zje"))},
                         {"gl_lr", 0},
                         {"gl_dzl", 1},
                         {"u_name", h.text(QStringLiteral("u_name"))},
                         {"a_name", line.text(QStringLiteral("a_name"))},
                         {"ck_sn", h.text(QStringLiteral("ck_sn"))},
                         {"ck_name", h.text(QStringLiteral("ck_name"))},
                         {"ghs_sn", h.text(QStringLiteral("kh_sn"))},
                         {"ghs_name", h.text(QStringLiteral("kh_name"))},
                         {"gl_fdmc", fdmc},
                         {"gl_dqkc", 0},
                         {"gl_kc", 0},
                         {"gl_kczje", 0},
                         {"gl_checker", Op()},
                         {"gl_chkrq", checkDate},
                         {"gl_sqsl", 0},
                         {"gl_sqje", 0},
                         {"gl_tax", 0},
                         {"gl_taxje", 0},
                         {"gl_lsj", 0},
                         {"gl_note", QString()}};
  // The default argument is an invalid QVariant, which leaves the id2 column out of the insert. A
  // loan line id of 0 would be valid and would be written.
  if (loanLine.isValid()) row.append({"id2", loanLine});
  InsertRow("tzb_goodslist", row);
}

// ---------------------------------------------------------------------------------- lines

QString StagedLoanLinesSql() {
  // A row counts as the operator's own when both name and w_key match; a null w_key is treated as
  // an empty one. A staged row whose goods record is gone still shows, without a name.
  return QStringLiteral(
      "select t.*, g.g_name, g.dw_name, g.gg_name, g.color_name from tzb_tempspxf t left join tzb_goods g "
      "on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
}

QString LoanDraftLinesSql() {
  // The operator is part of the condition because two operators can hold draft lines under the
  // same shown number; each sees his own. The pending query below leaves it out, since a stored
  // document shows its lines whoever entered them.
  return QStringLiteral(
      "select l.*, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_jj, g.g_pjjj from tzb_khjhsp l "
      "left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id");
}

QString PendingLoanLinesSql() {
  return QStringLiteral(
      "select l.*, g.g_name, g.gg_name, g.dw_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz from tzb_khjhsp l "
      "left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? order by l.id");
}

TQueryStatement LoanPickableGoods(const QString& warehouseSn, bool byClass, const QString& classSn,
                                  const QString& orderField, bool descending) {
  // The order column comes from the grid: only the listed columns are accepted.
  static const QStringList kColumns = {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("dw_name"),
                                       QStringLiteral("gg_name"), QStringLiteral("color_name"),
                                       QStringLiteral("kc_sl")};
  const QString col = kColumns.contains(orderField) ? orderField : QStringLiteral("g_sn");
  // The stock column belongs to alias k, the others to g. The goods code at the end fixes the
  // order of equal values: kc_sl descending gives "k.kc_sl desc, g.g_sn".
  const QString order = (col == QLatin1String("kc_sl") ? QStringLiteral("k.kc_sl") : QStringLiteral("g.") + col) +
                        (descending ? QStringLiteral(" desc") : QString()) + QStringLiteral(", g.g_sn");
  // Values must be added in the order of their marks: the warehouse stands in the join, the class
  // code at the end of the condition.
  QVariantList p{warehouseSn};
  // The inner join demands a stock row, not a positive stock: goods at 0 in this warehouse are
  // listed, goods without a row there are not. A null g_jy counts as 0.
  QString sql = QStringLiteral(
      "select g.g_sn, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.color_name, k.kc_sl from tzb_goods g "
      "join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=? where coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'");
  if (byClass) {
    sql += QStringLiteral(" and ") + LikeCond(QStringLiteral("coalesce(g.gc_sn,'')"));
    // Matches by the start of the class code, so choosing class 01 also brings goods of class
    // 0102.
    p << LikeStartsWith(classSn);
  }
  return {sql + QStringLiteral(" order by ") + order, p};
}

// Mind the close names: "khjh_modi" is a staged row, plain "khjh" a draft line of the entry. An
// unknown text also gives Add, so a caller that must tell them apart has to pass known.
LoanLineMode LoanLineModeFromEditMode(const QString& editMode, bool* known) {
  if (known) *known = true;
  if (editMode == QLatin1String("khjh_add")) return LoanLineMode::Add;
  if (editMode == QLatin1String("khjh_modi")) return LoanLineMode::ModifyStaged;
  if (editMode == QLatin1String("khjh")) return LoanLineMode::ModifyEntry;
  if (editMode == QLatin1String("khjh_modish")) return LoanLineMode::ModifyPending;
  if (known) *known = false;
  return LoanLineMode::Add;
}

TLoanLineValues LoanLineStart(LoanLineMode mode, qint64 id, const QString& firstAccount) {
  TLoanLineValues v;
  // Set before anything is read, so the first account also stands when the row to edit no longer
  // exists. A row that is found brings its own account, even a blank one.
  v.account = firstAccount;
  if (mode == LoanLineMode::Add) return v;
  TQuery q;
  if (mode == LoanLineMode::ModifyStaged) {
    // The staging table has no loan columns: rent is kept in ts_tax, the deposit in ts_taxdj and
    // the account in t_zp. The aliases bring both tables to the same names, so the reading below
    // serves either.
    OpenQuery(q, QStringLiteral("select ts_sl as sl, ts_tax as zj, ts_taxdj as yj, t_zp as km from tzb_tempspxf where ") + posting::OwnWorkRowById(),
              {id});
  } else {
    OpenQuery(q, QStringLiteral("select jh_sl as sl, jh_zj as zj, jh_yj as yj, jh_kmmc as km from tzb_khjhsp where id=?"),
              {id});
  }
  if (q.eof()) return v;
  v.qty = q.num(QStringLiteral("sl"));
  v.rent = q.num(QStringLiteral("zj"));
  v.deposit = q.num(QStringLiteral("yj"));
  v.account = q.text(QStringLiteral("km"));
  return v;
}

QString WriteLoanLine(const TLoanLineWrite& typed) {
  TLoanLineWrite w = typed;
  // Rounded before anything else, so the checks, the amount and the stored value all use the same
  // quantity. With two quantity decimals, 0.004 becomes 0 and is refused below.
  w.v.qty = posting::KeptQty(typed.v.qty);
  if (const QString r = FiguresRefusal({{w.v.qty, QStringLiteral("数量")},
                                        {w.v.rent, QStringLiteral("每天租金")},
                                        {w.v.deposit, QStringLiteral("借货押金")}});
      !r.isEmpty())
    return r;
  // A quantity is the one stored, at the quantity decimals: one that rounds to 0 there is 0.
  if (!FigureRefusal(w.v.qty, QString(), FigureSign::Positive, Session().QtyDecimals).isEmpty()) return kLoanQtyRefusal;
  // Zero is allowed for both: goods can be lent without rent or deposit.
  if (w.v.rent < 0 || w.v.deposit < 0) return kLoanNegativeRefusal;
  // The cost is fetched again on every write, also when only the rent changed, so an edited line
  // takes the value valid for its warehouse and date now.
  const double c = GetCostPrice(w.goods, w.warehouseSn, w.date.left(10));
  // Value of the goods at cost: 3 pieces at 12.35 give 37.05. Rent and deposit stay out of it.
  const double amount = posting::RoundMoney(c * w.v.qty);
  switch (w.mode) {
    case LoanLineMode::Add:
      InsertRow("tzb_tempspxf", {{"g_sn", w.goods},
                                 {"ts_dj", c},
                                 {"ts_sl", w.v.qty},
                                 {"ts_zje", amount},
                                 {"ts_dzl", 1},
                                 {"a_name", Op()},
                                 {"ts_tax", w.v.rent},
                                 {"ts_taxdj", w.v.deposit},
                                 {"t_zp", w.v.account}});
      break;
    case LoanLineMode::ModifyStaged:
      ExecSql(QStringLiteral("update tzb_tempspxf set ts_sl=?, ts_dj=?, ts_zje=?, ts_tax=?, ts_taxdj=?, t_zp=? "
                             "where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {w.v.qty, c, amount, w.v.rent, w.v.deposit, w.v.account, w.id, Op()});
      break;
    case LoanLineMode::ModifyEntry:
    case LoanLineMode::ModifyPending: {
      // Through the line gate: the operator's draft, or the pending loan named.
      const TLineScope scope = TLineScope::Of(w.mode == LoanLineMode::ModifyPending, w.pendingNumber);
      // The early return below leaves without commit, so only a line that was really updated is
      // kept.
      Transaction tx;
      // Tested inside the transaction, so the document cannot pass as pending here and be written
      // after an approval seen too late. A draft line has no header to test.
      if (scope.pending()) RequirePendingDocInWrite(LoanDocSpec(), w.pendingNumber);
      // A blank account is accepted; a named one must still exist.
      if (!w.v.account.isEmpty()) RefuseMissingAccount(w.v.account);
      // The extra condition on jh_flag limits the update to loan-out lines. A count of 0 means no
      // line matched the scope, the id and that flag, and is reported as a deleted line.
      if (GatedLineUpdate(LoanDocSpec(), QStringLiteral("tzb_khjhsp"), scope, w.id,
                          QStringLiteral("jh_sl=?, jh_sl2=?, jh_dj=?, jh_zje=?, jh_zj=?, jh_yj=?, jh_kmmc=?"),
                          {w.v.qty, w.v.qty, c, amount, w.v.rent, w.v.deposit, w.v.account}, QStringLiteral("jh_flag=?"),
                          {QStringLiteral("借货")}) == 0)
        return QStringLiteral("该商品已被删除！");
      tx.commit();
      break;
    }
  }
  return {};
}

namespace loanlogic_detail {

// The operator's staged rows as loan lines of the number, in the order they were chosen.
void InsertStagedAsLines(const QString& number) {
  // The account a line names may have been deleted since the row was staged.
  TQuery accounts;
  OpenQuery(accounts,
            QStringLiteral("select distinct t_zp from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() "
                           "and coalesce(t_zp,'')<>''"),
            {Op()});
  for (const auto& r : accounts.rows()) RefuseMissingAccount(r[0].toString());
  // Cost and amount are taken as staged, not valued again. Note the crossed order: ts_taxdj goes
  // to jh_yj and ts_tax to jh_zj. The counters for returned, sold, days and refunds start at 0.
  // The caller must hold the transaction, so that the account check and the insert stand or fall
  // together.
  ExecSql(QStringLiteral(
              "insert into tzb_khjhsp (gl_djh,g_sn,jh_sl,jh_sl2,a_name,jh_flag,jh_dj,jh_zje,jh_yj,jh_zj,jh_kmmc,"
              "jh_hhsl,jh_xssl,jh_ts,jh_zzj,jh_thyj,jh_yj2,gl_djh2) "
              "select ?,g_sn,ts_sl,ts_sl,a_name,?,ts_dj,ts_zje,ts_taxdj,ts_tax,t_zp,0,0,0,0,0,0,'' "
              "from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
          {number, QStringLiteral("借货"), Op()});
}

}  // namespace loanlogic_detail

QString TakeStagedLoanLines(const QString& shownNumber, const QString& date) {
  const TDocSpec& spec = LoanDocSpec();
  QString n = shownNumber;
  {
    Transaction tx;
    // A number a saved document carries (the entry kept an old one) is never added to.
    // Its lines are the document's, not a draft: nothing moves, the new lines take a fresh number.
    if (ValueExists(spec.headerTable, spec.numberCol, n)) n = FreshDocNo(spec, date);
    // AddUnderNumber may settle on another number than the one passed, so its result is what the
    // lines carry and what the form must show from then on.
    n = AddUnderNumber(spec, n, date, loanlogic_detail::InsertStagedAsLines);
    tx.commit();
  }
  // Cleared only after the commit: if anything above throws, the staged rows are still there and
  // the operator can try again.
  ClearOperatorTemp();
  return n;
}

void TakeStagedLoanLinesPending(const QString& pendingNumber) {
  {
    Transaction tx;
    // Comes before the insert and in the same transaction: lines added to an approved loan-out
    // would never have been posted to stock.
    RequirePendingDocInWrite(LoanDocSpec(), pendingNumber);
    loanlogic_detail::InsertStagedAsLines(pendingNumber);
    tx.commit();
  }
  ClearOperatorTemp();
}

// ---------------------------------------------------------------------------- pending tab

TQueryStatement PendingLoansStatement(const QString& key) {
  const TSessionState& s = Session();
  // The restriction applies when the setting is exactly "1"; administrators see all warehouses
  // even then.
  const bool restrict = s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole();
  const QString k = SanitizeText(key.trimmed());
  QVariantList p;
  // The operator's value goes first because the warehouse condition stands before the search
  // condition in the text.
  if (restrict) p << s.CurOperatorSn;
  // Eight marks: one for the test whether the key is empty, seven for the columns searched. Adding
  // a column means raising this count too, otherwise marks and values no longer match.
  for (int i = 0; i < 8; ++i) p << k;
  // An empty key lists every pending loan-out in reach. instr treats % and _ as ordinary
  // characters, so they need no escaping here.
  const QString sql =
      QStringLiteral("select d.*, k.kh_name, c.ck_name, u.u_name from tzb_khjh d left join tzb_khxx k on k.kh_sn=d.kh_sn "
                     "left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn "
                     "where coalesce(d.jh_status,0)=0 and ") +
      LoanDocSpec().pendingFilter +
      (restrict ? QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn")) : QString()) +
      QStringLiteral(
          " and (coalesce(?,'')='' or instr(coalesce(k.kh_name,''),?)>0 or instr(coalesce(k.kh_jm,''),?)>0 or "
          "instr(coalesce(k.kh_sn,''),?)>0 or instr(coalesce(d.gl_djh,''),?)>0 or instr(coalesce(c.ck_name,''),?)>0 or "
          "instr(coalesce(d.ck_sn,''),?)>0 or instr(coalesce(d.jh_note,''),?)>0) order by d.id desc");
  return {sql, p};
}

QString RedateLoan(const QString& number, const QString& newDate, const QString& note) {
  Transaction tx;
  const QString n = RedatePendingDoc(LoanDocSpec(), number, newDate.left(10));
  // Uses n, since a new day may just have changed the number; under the old one the update would
  // find no header. A failure here also takes back the change of date.
  ExecSql(QStringLiteral("update tzb_khjh set jh_note=? where gl_djh=? and coalesce(jh_status,0)=0"),
          {SanitizeName(note.trimmed()).left(200), n});
  tx.commit();
  return n;
}
