/*
 * Settles goods lent to customers, either by taking them back or by turning what is still out into
 * a sale. A return goes through a staging table: the loan lines are copied there with proposed
 * figures, edited one at a time, then saved as a settlement, while a conversion is saved straight
 * from the dialog's figures. Both saves ask first, run in one transaction, read the loan line
 * again inside it, and write an already approved settlement header and lines before the shared
 * posting step reads them back. That step moves stock, adds to the loan line's settled quantity
 * and used deposit, and books rent as income. A conversion then writes and posts a sales document
 * for the same goods.
 */
#include "salesext/loansettle.h"

#include <QHash>
#include "salesext/loanlogic.h"

#include <QDate>
#include <QHash>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "sales/salesdoc.h"

using posting::InsertRow;

namespace loansettle_detail {

const QString kAskSave = QStringLiteral("数据保存后不能再修改，是否确认保存！");
// Shown before the question when no clerk is chosen, and thrown inside the transaction when the
// chosen one has no row in tzb_user.
const QString kNoHandler = QStringLiteral("请选择经办人！");

// Deposit less what earlier settlements used, never below 0. A deposit of 100 with 30 used leaves
// 70. Rent is added to the used side in full, so it can pass the deposit: with 130 used the
// difference is -30 and the result is 0.
double DepositLeft(const TQuery& l) {
  return qMax(0.0, posting::RoundMoney(l.num(QStringLiteral("jh_yj")) - l.num(QStringLiteral("jh_yj2"))));
}

// Lent less returned less sold: 10 lent, 3 returned and 2 sold leave 5. The result is not clamped
// or rounded, so callers compare it through QtyExceeds.
double Outstanding(const TQuery& l) {
  return l.num(QStringLiteral("jh_sl")) - l.num(QStringLiteral("jh_hhsl")) - l.num(QStringLiteral("jh_xssl"));
}

// The loan line with its loan-out's header (customer, warehouse, date), or AppError.
TQuery LoanLine(qint64 id) {
  // The join demands an approved header (jh_status=1) and the flag keeps settlement lines, which
  // share the table, from being taken for loans. A cancelled approval therefore ends in the
  // exception, and a caller that gets a result may use it without testing eof.
  TQuery l;
  OpenQuery(l,
            QStringLiteral("select l.*, h.kh_sn, h.ck_sn, h.jh_rq from tzb_khjhsp l join tzb_khjh h on "
                           "h.gl_djh=l.gl_djh and h.jh_status=1 where l.id=? and l.jh_flag=? limit 1"),
            {id, QStringLiteral("借货")});
  if (l.eof()) throw AppError(QStringLiteral("借货单据不存在或已取消审核，不能还货！"));
  return l;
}

// A settlement is dated on or after its loan: before it, the goods were not yet out, and the
// stock row it writes would give back what the warehouse did not hold on that day.
void RequireAfterLoan(const TQuery& l, const QString& date) {
  // Both sides are cut to yyyy-MM-dd, where text order is date order. A settlement on the day of
  // the loan itself passes.
  const QString lent = l.text(QStringLiteral("jh_rq")).left(10);
  if (date.left(10) < lent) throw AppError(QStringLiteral("还货日期不能早于借货日期（%1），不能保存！").arg(lent));
}

// What a settlement's rows need to exist: refused before anything is written.
void RequireParties(const QString& goods, const QString& warehouse, const QString& customer, const QString& clerk) {
  // The clerk comes first, so a missing clerk is reported even if the goods, warehouse or customer
  // is missing too.
  if (QueryValue(QStringLiteral("select 1 from tzb_user where u_sn=? limit 1"), {clerk}).isNull())
    throw AppError(kNoHandler);
  if (QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {goods}).isNull())
    throw AppError(QStringLiteral("商品“%1”不存在，不能保存！").arg(goods));
  if (QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {warehouse}).isNull())
    throw AppError(QStringLiteral("仓库“%1”不存在，不能保存！").arg(warehouse));
  if (QueryValue(QStringLiteral("select 1 from tzb_khxx where kh_sn=? limit 1"), {customer}).isNull())
    throw AppError(QStringLiteral("客户“%1”不存在，不能保存！").arg(customer));
}

// Posts the lines of the settlement H: one row per line back into stock (quantity from qtyCol),
// the loan line's settled quantity and used deposit, the month row, the running cost and the
// rent income per account.
void PostSettlement(const QString& H, const QString& qtyCol, const QString& fdmc) {
  // The header and lines of H must already be in the tables, with jh_dj holding the cost at which
  // the goods come back. It opens no transaction of its own and relies on the caller's, because a
  // failure halfway would leave stock and loan line out of step.
  TQuery h;
  // Left joins keep the header row even where a warehouse, clerk or customer has no match; the
  // joined names travel in h to the ledger row.
  OpenQuery(h,
            QStringLiteral("select d.*, c.ck_name, u.u_name, k.kh_name from tzb_khjh d left join tzb_ckxx c on "
                           "c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn left join tzb_khxx k on "
                           "k.kh_sn=d.kh_sn where d.gl_djh=? limit 1"),
            {H});
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString date = h.text(QStringLiteral("jh_rq")).left(10);
  RefuseCheckInWrite(H, date);
  // Set up before the loop changes any stock and applied after the document's stock is
  // recalculated; keep the two on either side of those steps.
  MonthStockChange month(warehouse, QStringLiteral("select g_sn from tzb_khjhsp where gl_djh=?"), {H}, date);
  TQuery lines;
  OpenQuery(lines,
            QStringLiteral("select l.*, ") + posting::GoodsColumnsSql() + QStringLiteral(" from tzb_khjhsp l") +
                posting::GoodsJoinSql() + QStringLiteral("where l.gl_djh=? order by l.id"),
            {H});
  // fdmc decides which column of the loan line grows, so it must agree with qtyCol: "xs" goes with
  // jh_xssl, and "hh" with jh_hhsl. A mixed pair would credit the quantity to the wrong side of
  // the loan.
  const bool sale = fdmc == QLatin1String("xs");
  for (; !lines.eof(); lines.next()) {
    const QString g = lines.text(QStringLiteral("g_sn"));
    const double q = lines.num(qtyCol);
    const double dj = lines.num(QStringLiteral("jh_dj"));
    const double rent = lines.num(QStringLiteral("jh_zzj"));
    // id2 is the id of the loan line being settled, not of the settlement's own line; the update
    // below goes to that loan line.
    const QVariant link = lines.field(QStringLiteral("id2"));
    InsertLoanLedgerRow(h, lines, QStringLiteral("hh"), fdmc, H, date, q, sale ? q : rent, posting::TodayText(), link);
    // Settlements add up: a line sold again after a return was cancelled keeps what it sold
    // before, so that what is still out (lent − returned − sold) never exceeds what was lent.
    const QString settled = sale ? QStringLiteral("jh_xssl") : QStringLiteral("jh_hhsl");
    // With 10 lent and 3 returned before, a return of 4 makes jh_hhsl 7 and leaves 3 out. The rent
    // is added to the used deposit in the same statement, so DepositLeft falls by it for the next
    // settlement. The coalesce matters because null plus a number stays null in SQL.
    ExecSql(QStringLiteral("update tzb_khjhsp set %1=coalesce(%1,0)+?, jh_yj2=coalesce(jh_yj2,0)+? where id=?").arg(settled),
            {q, rent, link});
    posting::ChangeStock(g, warehouse, q, q, 0, dj);
    // The goods row keeps a stock figure of its own beside the warehouse's, and both must move by
    // the same q.
    ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {q, g});
  }
  posting::Checkpoint("loan.settle.ledger");
  RecalcDocumentStock(H, QStringLiteral("0"));
  month.apply(date.left(7));

  TQuery income;
  // Lines naming the same account share one income row, in the order their first lines appear.
  // Lines without rent are left out, so a settlement free of rent books no income.
  OpenQuery(income,
            QStringLiteral("select jh_kmmc, sum(jh_zzj) as je from tzb_khjhsp where gl_djh=? and coalesce(jh_zzj,0)<>0 "
                           "group by jh_kmmc order by min(id)"),
            {H});
  for (; !income.eof(); income.next()) {
    const double je = posting::RoundMoney(income.num(QStringLiteral("je")));
    // Tested after rounding, so a sum that comes to nothing at the money decimals writes no zero
    // row.
    if (std::abs(je) < 1e-9) continue;
    // The rent is income on the account the line names: looked for inside the settlement's
    // transaction, as another workstation may have deleted it since the line was staged.
    if (const QString account = income.text(QStringLiteral("jh_kmmc")); !account.isEmpty()) RefuseMissingAccount(account);
    InsertRow("tzb_yyfy", {{"gl_djh", H},
                           {"fy_rq", date},
                           {"fy_lx", QStringLiteral("收入")},
                           {"fy_je", je},
                           {"u_sn", h.text(QStringLiteral("u_sn"))},
                           {"fy_note", QStringLiteral("还货单") + H + QStringLiteral("产生的借货收入")},
                           {"a_name", Op()},
                           {"fy_sc", QStringLiteral("收入")},
                           {"fy_flag", QStringLiteral("2")},
                           {"de_sn", QStringLiteral("100001")},
                           {"fy_kmmc", income.text(QStringLiteral("jh_kmmc"))},
                           {"fy_chk", QStringLiteral("1")}});
  }
}

// The settlement is born approved: status 1, the operator as checker and the settlement date as
// check date, so no separate approval follows. The header's flag is "hh", while its lines carry
// "还货" or "销售". The note is cut to 200 after any suffix has been added, so a long note can lose
// the suffix.
qint64 InsertSettlementHeader(const QString& H, const QString& customer, const QString& warehouse,
                              const TLoanSettleHeader& hd, const QString& note) {
  return InsertRow("tzb_khjh", {{"gl_djh", H},
                                {"kh_sn", customer},
                                {"ck_sn", warehouse},
                                {"jh_rq", hd.date.left(10)},
                                {"u_sn", hd.clerkSn},
                                {"jh_flag", QStringLiteral("hh")},
                                {"jh_note", posting::Cut(note, 200)},
                                {"a_name", Op()},
                                {"jh_status", 1},
                                {"jh_checker", Op()},
                                {"jh_chkrq", hd.date.left(10)}});
}

// Runs write in one transaction after the question; a refusal or failure is shown and
// everything rolls back. Returns write's result, or "".
QString InOneTransaction(const std::function<QString()>& write) {
  // Asked before the transaction opens, so nothing stays locked while the operator thinks.
  // Declining returns the same "" as a failure, and the caller can't tell them apart.
  if (!AskYesNo(kAskSave)) return {};
  try {
    // Declared inside the try block, so it is destroyed, and the work undone, before a catch
    // branch shows its message.
    Transaction tx;
    // The loan window's right, of the account as it stands after the question.
    RefuseWithoutMenuRight(QStringLiteral("rcgl"), 4, QStringLiteral("客户借货管理！"));
    const QString r = write();
    tx.commit();
    return r;
  } catch (const AppError& e) {
    // A refusal raised by the rules is shown in its own words; other exceptions go through
    // RolledBackText. AppError has to be caught first, or the general branch could take it.
    ShowInfo(ExceptionText(e));
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
  }
  return {};
}

}  // namespace loansettle_detail

using namespace loansettle_detail;

// Counts both the day of the loan and today: lent on the 1st and seen on the 4th gives 3 + 1 = 4,
// and lent today gives 1. A loan date in the future or one that can't be read also gives 1, so the
// rent is charged for at least one day.
int LoanDaysLent(const QString& loanDate, const QDateTime& now) {
  const QDate d = QDate::fromString(loanDate.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) return 1;
  return int(qMax<qint64>(0, d.daysTo(now.date()))) + 1;
}

// Changes the number on the staged rows only. SaveLoanReturn draws its own number and doesn't copy
// this one, so the staged number is provisional.
void RenumberStagedLoanReturn(const QString& hhNumber) {
  ExecSql(QStringLiteral("update tzb_khjhsptmp set gl_djh=? where a_name=? and coalesce(w_key,'')=qw_wkey()"), {hhNumber, Session().CurOperatorName});
}

// Ids of the loan-out's lines with something still out, in line order. The approval isn't tested
// here; LoanLine does that when the lines are staged. The comparison is exact, so a remainder too
// small for QtyExceeds can be listed here and is then skipped by StageLoanReturn.
QList<qint64> OpenLoanLines(const QString& loanNumber) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select id from tzb_khjhsp where gl_djh=? and jh_flag=? and "
                           "coalesce(jh_hhsl,0)+coalesce(jh_xssl,0)<coalesce(jh_sl,0) order by id"),
            {loanNumber, QStringLiteral("借货")});
  QList<qint64> ids;
  for (; !q.eof(); q.next()) ids << q.field(QStringLiteral("id")).toLongLong();
  return ids;
}

// Replaces the operator's earlier staging with a proposal to return everything still out. Deleting
// and filling form one transaction, so if LoanLine throws for one of the ids, the former staging
// is still there.
void StageLoanReturn(const QString& hhNumber, const QList<qint64>& loanLineIds, const QDateTime& now) {
  Transaction tx;
  ExecSql(QStringLiteral("delete from tzb_khjhsptmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
  for (qint64 id : loanLineIds) {
    const TQuery l = LoanLine(id);
    const double o = Outstanding(l);
    if (!posting::QtyExceeds(o, 0)) continue;
    const int days = LoanDaysLent(l.text(QStringLiteral("jh_rq")), now);
    const double available = DepositLeft(l);
    // Daily rent per unit times days times quantity out: 2 a day for 3 days on 5 units is 30. From
    // an available deposit of 100 that proposes 70 back; from 20 it proposes 0, not a negative
    // amount.
    const double rent = posting::RoundMoney(l.num(QStringLiteral("jh_zj")) * days * o);
    // Some columns change meaning against the loan line: jh_hhsl is the quantity coming back now,
    // not what was returned before, and jh_yj is the deposit still available, not the one first
    // paid. id2 and gl_djh2 lead back to the loan line and its document.
    InsertRow("tzb_khjhsptmp", {{"gl_djh", hhNumber},
                                {"g_sn", l.text(QStringLiteral("g_sn"))},
                                {"jh_sl", l.num(QStringLiteral("jh_sl"))},
                                {"jh_sl2", l.num(QStringLiteral("jh_sl2"))},
                                {"jh_dj", l.num(QStringLiteral("jh_dj"))},
                                {"jh_zje", l.num(QStringLiteral("jh_zje"))},
                                {"jh_zj", l.num(QStringLiteral("jh_zj"))},
                                {"jh_kmmc", l.text(QStringLiteral("jh_kmmc"))},
                                {"id2", id},
                                {"jh_yj2", l.num(QStringLiteral("jh_yj2"))},
                                {"a_name", Op()},
                                {"jh_flag", QStringLiteral("还货")},
                                {"jh_hhsl", o},
                                {"jh_xssl", 0},
                                {"gl_djh2", l.text(QStringLiteral("gl_djh"))},
                                {"jh_yj", available},
                                {"jh_ts", days},
                                {"jh_zzj", rent},
                                {"jh_thyj", qMax(0.0, posting::RoundMoney(available - rent))}});
  }
  tx.commit();
}

// Returns the refusal text, or "" when the row was updated. A loan cancelled meanwhile isn't
// returned as text: LoanLine throws AppError, which the caller has to catch.
QString ChangeStagedReturnLine(const TStagedReturnChange& typed) {
  TStagedReturnChange c = typed;
  // Done before the checks, so the limit and the amount are worked out on the quantity that is
  // stored.
  c.qty = posting::KeptQty(typed.qty);
  // Rent, days and deposits are typed: any of them below 0 would book income or cash the other way.
  constexpr FigureSign kNotNegative = FigureSign::NotNegative;
  if (const QString why = posting::LineFiguresRefusal(c.qty, QStringLiteral("数量"),
                                                      {{c.days, QStringLiteral("租借天数"), kNotNegative},
                                                       {c.rent, QStringLiteral("每天租金"), kNotNegative},
                                                       {c.availableDeposit, QStringLiteral("可用押金"), kNotNegative},
                                                       {c.totalRent, QStringLiteral("租金合计"), kNotNegative},
                                                       {c.depositBack, QStringLiteral("退回押金"), kNotNegative}});
      !why.isEmpty())
    return why;
  TQuery s;
  OpenQuery(s, QStringLiteral("select id2, jh_dj from tzb_khjhsptmp where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {c.id, Op()});
  // A staged row that no longer exists, or belongs to other staging, changes nothing and returns
  // "" as well.
  if (s.eof()) return {};
  const TQuery l = LoanLine(s.field(QStringLiteral("id2")).toLongLong());
  // Taken from the loan line as it stands now, not from the staged copy, which may be older than
  // another settlement.
  const double max = Outstanding(l);
  // Fifteen significant digits, because the default of six would show 1234567 as 1.23457e+06.
  if (posting::QtyExceeds(c.qty, max)) return QStringLiteral("还货数量不能超过：") + QString::number(max, 'g', 15);
  if (posting::QtyExceeds(c.availableDeposit, DepositLeft(l)))
    return QStringLiteral("可用押金不能大于剩余押金，重新输入！");
  // The total rent and the deposit back are stored as typed and not worked out again from days and
  // daily rent, so the operator may agree other sums. Only the amount is derived: 4 units at a
  // jh_dj of 12.5 give 50. jh_sl keeps the lent quantity.
  ExecSql(QStringLiteral("update tzb_khjhsptmp set jh_sl2=?, jh_hhsl=?, jh_ts=?, jh_zj=?, jh_yj=?, jh_zzj=?, jh_thyj=?, "
                         "jh_kmmc=?, jh_zje=? where ") + posting::OwnWorkRowById(),
          {c.qty, c.qty, c.days, c.rent, c.availableDeposit, posting::TypedMoney(c.totalRent), posting::TypedMoney(c.depositBack),
           c.account,
           posting::RoundMoney(c.qty * s.num(QStringLiteral("jh_dj"))), c.id});
  return {};
}

// Returns the settlement's number, or "" if nothing was saved. The two checks before the question
// spare the operator a confirmation that could only fail; the row check is repeated inside.
QString SaveLoanReturn(const TLoanSettleHeader& hd) {
  if (QueryNumber(QStringLiteral("select count(*) from tzb_khjhsptmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()}) == 0) {
    ShowInfo(QStringLiteral("单据表中没有数据，不能保存！"));
    return {};
  }
  if (hd.clerkSn.isEmpty()) {
    ShowInfo(kNoHandler);
    return {};
  }
  return InOneTransaction([&] {
    const QString R = hd.date.left(10);
    const QString H = NextDocNo(QStringLiteral("tzb_khjhsp"), QStringLiteral("gl_djh"), QStringLiteral("HH"), R);
    // The staged figures become the settlement's lines, its rent income and the deposit used.
    posting::RequireFiniteNumbers(QStringLiteral("tzb_khjhsptmp"), QStringLiteral("a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()}, H);
    TQuery staged;
    OpenQuery(staged, QStringLiteral("select * from tzb_khjhsptmp where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"), {Op()});
    // The staged rows are read inside the transaction and taken by it: a second window of the
    // operator that saves the same staging afterwards finds nothing to save.
    if (staged.eof()) throw AppError(QStringLiteral("单据表中没有数据，不能保存！"));
    QString customer, warehouse;
    // Missing keys start at 0, so the first staged row of a loan line needs no special case.
    QHash<qint64, double> returning;  // per loan line, what the staged rows bring back together
    for (; !staged.eof(); staged.next()) {
      // Read again inside the transaction: another operator may have settled the line meanwhile.
      const qint64 loanLine = staged.field(QStringLiteral("id2")).toLongLong();
      const TQuery l = LoanLine(loanLine);
      customer = l.text(QStringLiteral("kh_sn"));
      warehouse = l.text(QStringLiteral("ck_sn"));
      RequireParties(l.text(QStringLiteral("g_sn")), warehouse, customer, hd.clerkSn);
      constexpr FigureSign kNotNegative = FigureSign::NotNegative;
      RequireFigures({{staged.num(QStringLiteral("jh_ts")), QStringLiteral("租借天数"), kNotNegative},
                      {staged.num(QStringLiteral("jh_zj")), QStringLiteral("每天租金"), kNotNegative},
                      {staged.num(QStringLiteral("jh_yj")), QStringLiteral("可用押金"), kNotNegative},
                      {staged.num(QStringLiteral("jh_zzj")), QStringLiteral("租金合计"), kNotNegative},
                      {staged.num(QStringLiteral("jh_thyj")), QStringLiteral("退回押金"), kNotNegative}});
      RequireAfterLoan(l, R);
      const double q = staged.num(QStringLiteral("jh_hhsl"));
      const double max = Outstanding(l);
      // One loan line staged twice returns what both rows bring back.
      if (!(q > 0) || posting::QtyExceeds(returning[loanLine] += q, max))
        throw AppError(QStringLiteral("还货数量不能超过：") + QString::number(max, 'g', 15));
    }
    InsertSettlementHeader(H, customer, warehouse, hd, SanitizeName(hd.note.trimmed()));
    // jh_yj2 takes the staged jh_zzj, so the settlement line records its rent as the deposit it
    // used, the same figure PostSettlement adds to the loan line. The flag "还货" comes along from
    // staging and keeps these rows out of LoanLine and OpenLoanLines.
    ExecSql(QStringLiteral(
                "insert into tzb_khjhsp (gl_djh,a_name,jh_xssl,jh_yj2,jh_sl,g_sn,jh_flag,jh_dj,jh_zje,jh_hhsl,gl_djh2,"
                "jh_sl2,jh_yj,jh_zj,jh_ts,jh_zzj,jh_thyj,jh_kmmc,id2) select ?,?,0,jh_zzj,jh_sl,g_sn,jh_flag,jh_dj,jh_zje,"
                "jh_hhsl,gl_djh2,jh_sl2,jh_yj,jh_zj,jh_ts,jh_zzj,jh_thyj,jh_kmmc,id2 from tzb_khjhsptmp where a_name=? and coalesce(w_key,'')=qw_wkey() "
                "order by id"),
            {H, Op(), Op()});
    // Part of the same transaction: if pricing or posting fails later, the staged rows come back
    // and the operator can try again.
    ExecSql(QStringLiteral("delete from tzb_khjhsptmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
    // Valued at the running cost at the return's place in the walk, which is what the stock gains
    // back (a fixed sales cost is a sales cost only): every line's read by one statement and
    // written by another.
    QList<QVariantList> priced;
    // Value 0 of a result row is the line id and value 3 the cost, following the three selected
    // columns. This must finish before PostSettlement, which takes jh_dj from the saved lines for
    // the stock change.
    for (const QVariantList& r : GetRunningCostsOfRows(
             QStringLiteral("select id as i, g_sn as g, ? as w from tzb_khjhsp where gl_djh=?"), {warehouse, H}, R))
      priced << QVariantList{r.value(0), r.value(3)};
    posting::ExecWithRows(QStringLiteral("i,c"),
                          QStringLiteral("update tzb_khjhsp set jh_dj=v.c, jh_zje=qw_round(coalesce(jh_hhsl,0)*v.c, ?) "
                                         "from v where tzb_khjhsp.id=v.i"),
                          priced, {Session().MoneyDecimals});
    PostSettlement(H, QStringLiteral("jh_hhsl"), QStringLiteral("hh"));
    // Counted on the saved lines, since the staging is already empty here.
    WriteLog(QStringLiteral("增加还货单") + H + QStringLiteral("，共") +
             QString::number(int(QueryNumber(QStringLiteral("select count(*) from tzb_khjhsp where gl_djh=?"), {H}))) +
             QStringLiteral("种商品"));
    return H;
  });
}

// This and the next function read the loan line afresh on each call and throw AppError if its
// loan-out is no longer approved.
double LoanLineOutstanding(qint64 loanLine) { return Outstanding(LoanLine(loanLine)); }
double LoanDepositLeft(qint64 loanLine) { return DepositLeft(LoanLine(loanLine)); }

// The same formula as in staging, but for days given by the caller: 5 out at 2 a day for 3 days is
// 30.
double ConversionRent(qint64 loanLine, int days) {
  const TQuery l = LoanLine(loanLine);
  return posting::RoundMoney(Outstanding(l) * l.num(QStringLiteral("jh_zj")) * days);
}

// Sells everything still out on one loan line; there is no partial conversion. Returns the number
// of the sales document, not of the settlement, or "" if nothing was saved.
QString SaveLoanConversion(const TLoanConversion& typed) {
  // The payment is kept as money is kept: at the amount decimals, halves away from zero.
  TLoanConversion c = typed;
  c.paid = posting::TypedMoney(typed.paid);
  if (c.header.clerkSn.isEmpty()) {
    ShowInfo(kNoHandler);
    return {};
  }
  // A price of 0 is accepted, so lent goods can be given away.
  if (c.price < 0) {
    ShowInfo(QStringLiteral("销售单价不能小于0，重新输入！"));
    return {};
  }
  // Waived rent becomes 0 before the checks, so a leftover figure in rentCharged can't cause a
  // refusal, and no income row is written for it.
  const double rent = c.rentWaived ? 0.0 : c.rentCharged;
  // A payment or a deducted rent below 0 would write cash and income the other way.
  if (const QString why = FiguresRefusal({{c.price, QStringLiteral("销售单价")},
                                          {c.paid, QStringLiteral("实付金额"), FigureSign::NotNegative},
                                          {rent, QStringLiteral("扣除押金"), FigureSign::NotNegative},
                                          {c.quantity * c.price, QStringLiteral("应付金额")}});
      !why.isEmpty()) {
    ShowInfo(why);
    return {};
  }
  return InOneTransaction([&] {
    const TQuery l = LoanLine(c.loanLine);
    const double q = Outstanding(l);
    if (!posting::QtyExceeds(q, 0)) throw AppError(QStringLiteral("该商品已经还货结束，不能销售！"));
    // Read inside the transaction: a return or conversion saved meanwhile elsewhere leaves a
    // quantity the dialog did not price.
    if (posting::QtyExceeds(q, c.quantity) || posting::QtyExceeds(c.quantity, q))
      throw AppError(QStringLiteral("该商品未还数量已变为：%1，请重新打开！").arg(QString::number(q, 'g', 15)));
    const QString goods = l.text(QStringLiteral("g_sn"));
    const QString customer = l.text(QStringLiteral("kh_sn"));
    const QString warehouse = l.text(QStringLiteral("ck_sn"));
    RequireParties(goods, warehouse, customer, c.header.clerkSn);
    const QString S = c.header.date.left(10);
    RequireAfterLoan(l, S);
    // The sale costs what the loan line does (a fixed sales cost where the goods has one); the
    // goods first come back at the running cost at the settlement's place, what the stock gains.
    const double cost = l.num(QStringLiteral("jh_dj"));
    const double back = GetRunningCost(goods, warehouse, S);
    const double rentCharged = posting::RoundMoney(rent);
    // Counted to the current day, not to the settlement date. It is only recorded on the line; the
    // rent charged comes from the dialog.
    const int days = LoanDaysLent(l.text(QStringLiteral("jh_rq")), QDateTime::currentDateTime());

    const QString H = NextDocNoToday(QStringLiteral("tzb_khjhsp"), QStringLiteral("gl_djh"), QStringLiteral("HH"));
    const QString note = SanitizeName(c.header.note.trimmed());
    InsertSettlementHeader(H, customer, warehouse, c.header, note + QStringLiteral("还货：借货转销售"));
    // The quantity stands in jh_xssl with jh_hhsl at 0, so the posting counts it as sold, not
    // returned. The deposit back is 0 because a conversion records no refund on this line.
    InsertRow("tzb_khjhsp", {{"gl_djh", H},
                             {"g_sn", goods},
                             {"jh_dj", back},
                             {"jh_zje", posting::RoundMoney(back * q)},
                             {"jh_sl", l.num(QStringLiteral("jh_sl"))},
                             {"jh_hhsl", 0},
                             {"jh_sl2", q},
                             {"jh_xssl", q},
                             {"gl_djh2", l.text(QStringLiteral("gl_djh"))},
                             {"jh_flag", QStringLiteral("销售")},
                             {"a_name", Op()},
                             {"jh_kmmc", c.account},
                             {"id2", c.loanLine},
                             {"jh_yj", DepositLeft(l)},
                             {"jh_yj2", rentCharged},
                             {"jh_zzj", rentCharged},
                             {"jh_ts", days},
                             {"jh_zj", l.num(QStringLiteral("jh_zj"))},
                             {"jh_thyj", 0}});
    // Puts the goods back into stock at the cost in back. It has to precede PostSalesDoc, which
    // sells the same goods from the same warehouse.
    PostSettlement(H, QStringLiteral("jh_xssl"), QStringLiteral("xs"));
    WriteLog(QStringLiteral("增加还货单") + H + QStringLiteral("，共1种商品"));

    const QString X = FreshDocNo(SalesDocSpec(), S);
    TQuery g;
    // The row is sure to exist, as RequireParties has just found the goods in this transaction.
    OpenQuery(g, QStringLiteral("select dw_name, g_sptm, g_lsj from tzb_goods where g_sn=?"), {goods});
    // Quantity times price, 5 at 20 being 100. The rent is not taken off here; the settlement has
    // already booked it as income.
    const double due = posting::RoundMoney(q * c.price);
    // With tax at 0 and the taxed price equal to the price, the three amounts are the same due,
    // and the three quantities the same q. The cost is the loan line's, not the running cost used
    // for the settlement.
    InsertRow("tzb_lsxssp", {{"gl_djh", X},
                             {"g_sn", goods},
                             {"a_name", Op()},
                             {"ls_dzl", 1},
                             {"ls_dj", c.price},
                             {"ls_taxdj", c.price},
                             {"ls_sl", q},
                             {"ls_cksl", q},
                             {"ls_zsl", q},
                             {"ls_zje", due},
                             {"ls_zhje", due},
                             {"ls_je", due},
                             {"ls_tax", 0},
                             {"ls_taxje", 0},
                             {"t_zp", QString()},
                             {"g_tmbz", QString()},
                             {"ls_lsj", g.num(QStringLiteral("g_lsj"))},
                             {"dw_name", g.text(QStringLiteral("dw_name"))},
                             {"g_sptm", g.text(QStringLiteral("g_sptm"))},
                             {"ls_cbj", cost},
                             {"ls_cbj2", cost},
                             {"ls_zcb", posting::RoundMoney(cost * q)},
                             {"g_zhxs", 1}});
    // With 100 due and 95 paid, settle mode 0 writes 95 as both ls_yfje and ls_sfje and leaves the
    // 5 to ApplySalesPayDifference; other modes write 100 and 95. Like the settlement, the
    // document is written as approved, and gl_djh2 names the loan-out it came from.
    InsertRow("tzb_lsxsd", {{"gl_djh", X},
                            {"a_name", Op()},
                            {"kh_sn", customer},
                            {"ck_sn", warehouse},
                            {"u_sn", c.header.clerkSn},
                            {"ls_xsrq", S},
                            {"ls_yfje", c.settleMode == 0 ? c.paid : due},
                            {"ls_sfje", c.paid},
                            {"ls_note", posting::Cut(note + QStringLiteral("销售：借货转销售"), 200)},
                            {"gl_djh2", l.text(QStringLiteral("gl_djh"))},
                            {"ls_yhje", 0},
                            {"ls_th", 0},
                            {"ls_qk", 0},
                            {"ls_fpje", 0},
                            {"ls_yf", 0},
                            {"ls_bzf", 0},
                            {"ls_hkje", 0},
                            {"ls_fpno", QString()},
                            {"ls_status", 1},
                            {"ls_checker", Op()},
                            {"ls_chkrq", S},
                            {"ls_jsfs", c.settleMode},
                            {"ls_kmmc", c.account},
                            {"ls_crk", 1},
                            {"ls_dhbz", 0}});
    // Ties the settlement to its sale, which had no number yet when the settlement header was
    // inserted.
    ExecSql(QStringLiteral("update tzb_khjh set jh_xsdjh=? where gl_djh=?"), {X, H});
    // Both amounts are already rounded as money, so the small threshold only ignores
    // floating-point residue. The difference is applied once the document's rows exist and before
    // they are posted.
    if (c.settleMode == 0 && std::abs(due - c.paid) > 1e-9) ApplySalesPayDifference(X, due, c.paid);
    PostSalesDoc(X);
    return X;
  });
}
