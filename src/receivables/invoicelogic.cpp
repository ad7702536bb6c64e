/*
 * Opens the lists and summaries of the invoice table tzb_fpdjb and makes the changes to its rows,
 * for customers and suppliers alike; the side text picks the partner table, the rights and the
 * number prefix. The list functions build one statement from partnersOf and rowFilter and bind
 * values in the order their question marks appear. Changes that take a typed invoice round and
 * check it first, then open a transaction, ask the right, read the row again, write and log.
 * Approving, taking out, deleting and registering also recompute the partner's running balances
 * from a date before they commit. A return ahead of the commit leaves the change unsaved.
 */
#include "receivables/invoicelogic.h"
#include "base/formats.h"

#include "ledger/stockpost.h"
#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "ledger/approval.h"
#include "ledger/balances.h"
#include "ledger/postingutil.h"
#include "receivables/mgmtlogic.h"
#include "base/sqlname.h"

#include <QVariantList>

namespace {

// Only "kh" means customers; any other text is handled as the supplier side, so callers have to
// pass exactly "kh" or "ghs".
bool customerSide(const QString& side) { return side == QLatin1String("kh"); }

// The invoice windows' rights: sales invoices wlzk 13 (approval 15), purchase invoices wlzk 12
// (approval 14).
int InvoiceRight(const QString& side) { return customerSide(side) ? 13 : 12; }
int InvoiceApproveRight(const QString& side) { return customerSide(side) ? 15 : 14; }
QString InvoiceMenuName(const QString& side) {
  return customerSide(side) ? QStringLiteral("销售发票！") : QStringLiteral("进货发票！");
}
// Every write of an invoice window asks the window's right of the account as it stands now,
// inside the write; an approval asks the approval's right too.
void RefuseInvoiceRight(const QString& side, bool approval = false) {
  // The last argument is 0 for an ordinary write, which asks the window's right alone; an approval
  // passes its own right number as well.
  RefuseWithoutWindowRight(QStringLiteral("wlzk"), InvoiceRight(side), InvoiceMenuName(side),
                           approval ? InvoiceApproveRight(side) : 0);
}
// Year, month, day with leading zeros makes text order equal to date order. The conditions on
// fp_rq and earlier() depend on that. An invalid QDate gives an empty text.
QString invoiceDay(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The names by which one side's partner table differs from the other's, plus the word used in log
// lines. Table and column names cannot be bound as parameters, so they go into the SQL through
// arg(); they come only from the literals in partnersOf.
struct Partners {
  QString table, key, name, forbid, word;
};
Partners partnersOf(const QString& side) {
  if (customerSide(side))
    return {QStringLiteral("tzb_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh_name"), QStringLiteral("kh_forbid"),
            QStringLiteral("客户")};
  return {QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs_name"), QStringLiteral("ghs_forbid"),
          QStringLiteral("供货商")};
}

// Period, partner and key conditions on the rows of alias r.
QString rowFilter(const TInvoiceFilter& f, QVariantList& p, bool withKey) {
  // The text starts with "and", so the caller's statement must already have its where clause, and
  // p must already hold the values of the question marks before it. The upper bound goes through
  // DayEndText so that a row of the last day that carries a time still falls inside the period.
  QString w = QStringLiteral(" and r.fp_rq between ? and ?");
  p << invoiceDay(f.from) << DayEndText(invoiceDay(f.to));
  // The flag decides, not the key: with the flag set and an empty partnerSn the condition is still
  // added, and the list does not fall back to all partners.
  if (f.partnerFiltered) {
    w += QStringLiteral(" and r.fp_ghskh=?");
    p << f.partnerSn;
  }
  const QString key = SanitizeText(f.key.trimmed());
  if (withKey && !key.isEmpty()) {
    // Three columns are searched, so three patterns are bound below; a further column needs a
    // further pattern.
    w += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("r.gl_djh"), QStringLiteral("r.fp_no"), QStringLiteral("r.fp_note")});
    p << LikeContains(key) << LikeContains(key) << LikeContains(key);
  }
  return w;
}

// The invoice as it is stored: its amount at the amount decimals, halves away from zero (an
// amount that is no real figure comes back as it is, for its refusal).
TInvoiceInput asStored(const TInvoiceInput& typed) {
  TInvoiceInput in = typed;
  in.amount = posting::TypedMoney(typed.amount);
  return in;
}

QString refusal(const TInvoiceInput& in) {
  if (in.amount > -0.000000001 && in.amount < 0.000000001) return QStringLiteral("开票金额不能为0！");
  if (const QString r = RealFigureRefusal(in.amount, QStringLiteral("开票金额")); !r.isEmpty()) return r;
  if (in.clerkSn.trimmed().isEmpty()) return QStringLiteral("经办人不能为空！");
  return {};
}

// Fifteen significant digits keep large amounts readable in the log: 1234567.89 stays as it is,
// where the default of six would give 1.23457e+06.
QString amountText(double v) { return QString::number(v, 'g', 15); }

// Used for log lines; the invoice rows themselves carry the partner's key, not its name.
QString partnerName(const Partners& k, const QString& sn) {
  return QueryScalar(QStringLiteral("select %1 from %2 where %3=?").arg(k.name, k.table, k.key), {sn});
}

// The earlier of two dates as text, where an empty one does not count: "2024-03-05" and
// "2024-03-12" give the first, "" and "2024-03-12" give the second. A date without a time sorts
// before the same date with one, so the whole day is covered.
QString earlier(const QString& a, const QString& b) { return a.isEmpty() ? b : (b.isEmpty() || a < b ? a : b); }

}  // namespace

// The prefix starts the numbers AddInvoice draws and is stored as the row's type. ModifyInvoice
// and DeleteInvoice match it against gl_djh, which keeps them off the rows of other documents.
QString InvoicePrefix(const QString& side) { return customerSide(side) ? QStringLiteral("XP") : QStringLiteral("CP"); }

// Both joins are inner ones, so a row whose partner is disabled or whose handler has no user
// record is not listed. OpenPendingInvoiceSummary does count such rows, so its totals can exceed
// what this list shows.
void OpenPendingInvoices(TQuery& q, const QString& side, const TInvoiceFilter& f) {
  const Partners k = partnersOf(side);
  QVariantList p{side};
  QString sql = QStringLiteral("select r.*, g.%1 as partner_name, u.u_name from tzb_fpdjb r join %2 g on g.%3=r.fp_ghskh "
                               "and coalesce(g.%4,0)=0 join tzb_user u on u.u_sn=r.u_sn "
                               "where coalesce(r.fp_check,0)=0 and r.fp_type=?")
                    .arg(k.name, k.table, k.key, k.forbid);
  // The filter is appended after arg() has run, and its values follow the side already in p.
  sql += rowFilter(f, p, true) + QStringLiteral(" order by r.id desc");
  OpenQuery(q, sql, p);
}

// Joins two selects: part 0 gives one opening row per partner, part 1 the approved rows of the
// period. The opening row is found by numbering a partner's earlier approved rows from the newest
// down and keeping number 1. A partner without an earlier approved row gets no opening row.
void OpenInvoiceLedger(TQuery& q, const QString& side, const TInvoiceFilter& f) {
  const Partners k = partnersOf(side);
  const QString from = invoiceDay(f.from);
  // This condition goes inside the numbered select, and its value must be bound right after the
  // first select's date limit.
  const QString partner = f.partnerFiltered ? QStringLiteral(" and r.fp_ghskh=?") : QString();
  // Opening rows: each partner's last approved row before the period, carried as its balance.
  QString sql = QStringLiteral(
                    "select * from (select o.id, o.fp_ghskh, g.%1 as partner_name, u.u_name, ? as fp_rq, o.fp_ljje as fp_qcje, "
                    "o.fp_ljje, 0 as fp_yfje, 0 as fp_kpje, '期初应开' as fp_djtxt, '' as gl_djh, '' as fp_no, '' as fp_note, "
                    "'' as fp_checker, '' as fp_chkrq, '' as fp_kprq, '' as fp_djlx, 0 as part from (select r.*, row_number() "
                    "over (partition by r.fp_ghskh order by r.fp_rq desc, r.id desc) as rn from tzb_fpdjb r "
                    "where coalesce(r.fp_check,0)<>0 and r.fp_type=? and r.fp_rq<?%2) o join %3 g on g.%4=o.fp_ghskh "
                    "and coalesce(g.%5,0)=0 join tzb_user u on u.u_sn=o.u_sn where o.rn=1 ")
                    .arg(k.name, partner, k.table, k.key, k.forbid);
  // The first value is the date shown on the opening row, the second the side, the third the limit
  // the earlier rows must lie before.
  QVariantList p{from, side, from};
  if (f.partnerFiltered) p << f.partnerSn;
  // A union matches columns by position and takes the names from the first select, so both column
  // lists must keep the same order and length.
  sql += QStringLiteral("union all select r.id, r.fp_ghskh, g.%1, u.u_name, r.fp_rq, coalesce(r.fp_qcje,0), r.fp_ljje, "
                        "coalesce(r.fp_yfje,0), coalesce(r.fp_kpje,0), r.fp_djtxt, r.gl_djh, r.fp_no, r.fp_note, "
                        "r.fp_checker, r.fp_chkrq, r.fp_kprq, r.fp_djlx, 1 from tzb_fpdjb r join %2 g on g.%3=r.fp_ghskh "
                        "and coalesce(g.%4,0)=0 join tzb_user u on u.u_sn=r.u_sn "
                        "where coalesce(r.fp_check,0)<>0 and r.fp_type=?")
             .arg(k.name, k.table, k.key, k.forbid);
  p << side;
  // The search key narrows only the period's rows; opening rows are listed whatever it is. Sorting
  // by part after the date puts the opening row, dated on the first day, ahead of rows of that
  // same day: with 2024-03-01 on both, part 0 comes before part 1.
  sql += rowFilter(f, p, true) + QStringLiteral(") order by fp_ghskh, fp_rq, part, id");
  OpenQuery(q, sql, p);
}

// The left join keeps pending rows whose partner record is not found, with an empty name. max() is
// there because the grouping is by key alone; a key's rows share one name.
void OpenPendingInvoiceSummary(TQuery& q, const QString& side, const TInvoiceFilter& f) {
  const Partners k = partnersOf(side);
  QVariantList p{side};
  QString sql = QStringLiteral("select r.fp_ghskh, max(g.%1) as partner_name, sum(coalesce(r.fp_yfje,0)) as yfje "
                               "from tzb_fpdjb r left join %2 g on g.%3=r.fp_ghskh "
                               "where coalesce(r.fp_check,0)=0 and r.fp_type=?")
                    .arg(k.name, k.table, k.key);
  sql += rowFilter(f, p, true) + QStringLiteral(" group by r.fp_ghskh order by r.fp_ghskh");
  OpenQuery(q, sql, p);
}

// The inner select t sums the period per partner, and o supplies the balance before it. The
// closing figure is worked out here: 1000 before, 500 to invoice and 300 invoiced give 1200. A
// partner without an earlier approved row starts from 0. One without matching rows in the period
// does not appear, whatever its balance.
void OpenInvoiceLedgerSummary(TQuery& q, const QString& side, const TInvoiceFilter& f) {
  const Partners k = partnersOf(side);
  const QString from = invoiceDay(f.from);
  QVariantList p;
  // The balance before the period: the partner's last approved row dated before it.
  QString sql = QStringLiteral(
                    "select t.fp_ghskh, g.%1 as partner_name, coalesce(o.fp_ljje,0) as qcje, t.yfje, t.kpje, "
                    "coalesce(o.fp_ljje,0)+t.yfje-t.kpje as wfje from (select r.fp_ghskh, "
                    "sum(coalesce(r.fp_yfje,0)) as yfje, sum(coalesce(r.fp_kpje,0)) as kpje from tzb_fpdjb r "
                    "where coalesce(r.fp_check,0)<>0 and r.fp_type=?")
                    .arg(k.name);
  p = {side};
  sql += rowFilter(f, p, true);
  sql += QStringLiteral(" group by r.fp_ghskh) t join %1 g on g.%2=t.fp_ghskh and coalesce(g.%3,0)=0 "
                        "left join (select fp_ghskh, fp_ljje, row_number() over (partition by fp_ghskh "
                        "order by fp_rq desc, id desc) as rn from tzb_fpdjb where coalesce(fp_check,0)<>0 "
                        "and fp_type=? and fp_rq<?) o on o.fp_ghskh=t.fp_ghskh and o.rn=1 order by t.fp_ghskh")
             .arg(k.table, k.key, k.forbid);
  // The joined select o stands after the filter in the text, so its side and date are bound last.
  p << side << from;
  OpenQuery(q, sql, p);
}

bool RecalcInvoicePartners(const QString& side, bool partnerFiltered, const QString& partnerSn, const QDate& from,
                           QString* error) {
  // RecalcSidePartners is given the invoice ledger's own recompute as the step to run for the
  // partners.
  return RecalcSidePartners(side, partnerFiltered, partnerSn, from, RecalcInvoiceBalances, error);
}

// Saves a new row, approved at once or pending. The amount is rounded first, so the check, the
// stored figures and the log all use the same value.
QString AddInvoice(const QString& side, const TInvoiceInput& typed, QString* error) {
  const TInvoiceInput in = asStored(typed);
  if (const QString r = refusal(in); !r.isEmpty()) {
    *error = r;
    // Refused before the transaction opens, so nothing has been touched yet.
    return {};
  }
  const Partners k = partnersOf(side);
  const TSessionState& s = Session();
  // Two dates are kept: the invoice's own date goes to fp_kprq, while the row takes its place in
  // the ledger by today's date in fp_rq.
  const QString date = invoiceDay(in.invoiceDate);
  const QString today = invoiceDay(QDate::currentDate());
  Transaction tx;
  RefuseInvoiceRight(side);
  // Approved on saving only when the account holds the approval's right now; else it waits.
  const bool approved = s.ApproveOnSave != QLatin1String("0") && s.ApproveOnSave != QLatin1String("False") &&
                        HoldsRightInWrite(QStringLiteral("wlzk"), InvoiceApproveRight(side));
  // An invoice of a partner that does not exist would be posted to nobody.
  if (const QString r = MissingPartnerRefusal(side, in.partnerSn, QString()); !r.isEmpty()) {
    *error = r;
    return {};
  }
  // The balance as of the invoice date, from which the new row's fp_ljje is worked out: 1000 still
  // to invoice less an invoice of 300 is stored as 700.
  const double balance = GetInvoiceBalance(in.partnerSn, side, QStringLiteral("0"), date).toDouble();
  const QString no = NextDocNo(QStringLiteral("tzb_fpdjb"), QStringLiteral("gl_djh"), InvoicePrefix(side), date);
  // An added invoice brings nothing new to invoice, so fp_yfje is 0 and the amount goes to
  // fp_kpje, which lowers the balance.
  posting::InsertRow("tzb_fpdjb", {{"gl_djh", no},
                                   {"fp_type", side},
                                   {"fp_ghskh", in.partnerSn},
                                   {"fp_rq", today},
                                   {"fp_djlx", InvoicePrefix(side)},
                                   {"fp_djtxt", QStringLiteral("增加发票")},
                                   {"fp_yfje", 0},
                                   {"fp_kpje", in.amount},
                                   {"fp_sfje", 0},
                                   {"fp_qcje", 0},
                                   {"fp_ljje", balance - in.amount},
                                   {"fp_no", in.invoiceNo.trimmed()},
                                   {"fp_kprq", date},
                                   {"fp_note", in.note.trimmed()},
                                   {"fp_flag", 1},
                                   {"fp_check", approved ? 1 : 0},
                                   {"fp_checker", approved ? s.CurOperatorName : QString()},
                                   {"fp_chkrq", approved ? date : QString()},
                                   {"u_sn", in.clerkSn},
                                   {"a_name", s.CurOperatorName}});
  WriteLog(QStringLiteral("增加开票，") + k.word + QStringLiteral("：") + partnerName(k, in.partnerSn) +
           QStringLiteral("，金额：") + amountText(in.amount));
  // Pending rows are outside the running balance, so only an approved one calls for a recompute.
  // It starts at the earlier date: an invoice of 2024-03-05 entered on 2024-03-12 recomputes from
  // the 5th.
  if (approved) RecalcInvoiceBalances(in.partnerSn, side, earlier(date, today));
  tx.commit();
  // The number is handed back only after the commit, so a caller that gets one knows the row is
  // saved.
  return no;
}

// Changes amount, invoice number, remark, invoice date and handler of a pending row. The partner
// in the input is not used; the one stored on the row stays.
bool ModifyInvoice(const QString& side, qint64 rowId, const TInvoiceInput& typed, QString* error) {
  const TInvoiceInput in = asStored(typed);
  if (const QString r = refusal(in); !r.isEmpty()) {
    *error = r;
    return false;
  }
  // Read inside the write's transaction: an invoice another workstation approved meanwhile
  // stands in the running balance with its amount and is not changed under it.
  Transaction tx;
  RefuseInvoiceRight(side);
  // All conditions sit in one query: right side, still pending, own prefix. An empty result
  // therefore means the row may not be changed, and the query below only chooses the message.
  const QString partner = QueryScalar(QStringLiteral("select fp_ghskh from tzb_fpdjb where id=? and fp_type=? and "
                                                     "coalesce(fp_check,0)=0 and gl_djh like ? escape '\\'"),
                                      {rowId, side, LikeStartsWith(InvoicePrefix(side))});
  if (partner.isEmpty()) {
    // An approved row gets its own message; anything else, a deleted row included, gets the one
    // about the prefix.
    const bool approved =
        QueryNumber(QStringLiteral("select count(*) from tzb_fpdjb where id=? and fp_type=? and coalesce(fp_check,0)<>0 "
                                   "and gl_djh like ? escape '\\'"),
                    {rowId, side, LikeStartsWith(InvoicePrefix(side))}) > 0;
    *error = approved ? QStringLiteral("该单据已审核，不能修改！")
                      : QStringLiteral("修改、删除功能只对单据号以“") + InvoicePrefix(side) + QStringLiteral("”开头的单据起作用。");
    return false;
  }
  // The partner the row names must still exist: its balance is recomputed below.
  if (const QString r = MissingPartnerRefusal(side, partner, QString()); !r.isEmpty()) {
    *error = r;
    return false;
  }
  // The id alone is enough here because the conditions were checked above in the same transaction.
  ExecSql(QStringLiteral("update tzb_fpdjb set u_sn=?, fp_kpje=?, fp_no=?, fp_note=?, fp_kprq=?, a_name=? where id=?"),
          {in.clerkSn, in.amount, in.invoiceNo.trimmed(), in.note.trimmed(), invoiceDay(in.invoiceDate),
           Session().CurOperatorName, rowId});
  const Partners k = partnersOf(side);
  WriteLog(QStringLiteral("修改开票，") + k.word + QStringLiteral("：") + partnerName(k, partner) + QStringLiteral("，金额：") +
           amountText(in.amount));
  tx.commit();
  return true;
}

// Returns false without a reason when the row is gone, approved, of the other side or not of the
// own prefix; the caller supplies the message.
bool DeleteInvoice(const QString& side, qint64 rowId) {
  Transaction tx;
  RefuseInvoiceRight(side);
  TQuery q;
  // Partner and date are read before the delete because the recompute needs them once the row no
  // longer exists.
  OpenQuery(q, QStringLiteral("select fp_ghskh, fp_rq from tzb_fpdjb where id=? and fp_type=? and coalesce(fp_check,0)=0 "
                              "and gl_djh like ? escape '\\'"),
            {rowId, side, LikeStartsWith(InvoicePrefix(side))});
  if (q.isEmpty()) return false;
  ExecSql(QStringLiteral("delete from tzb_fpdjb where id=?"), {rowId});
  RecalcInvoiceBalances(q.text(QStringLiteral("fp_ghskh")), side, q.text(QStringLiteral("fp_rq")));
  tx.commit();
  return true;
}

// There is no return value, and no result of the checks is tested here, so a refusal has to leave
// the function from inside the check itself. All checks stand before the first write.
void ApproveInvoice(const QString& docNo) {
  Transaction tx;
  TQuery q;
  // Read inside the write: another workstation may have approved or deleted the row meanwhile;
  // approving it again would stamp a second approver and date.
  RefuseApprovalMeanwhile("tzb_fpdjb", "gl_djh", docNo, "coalesce(fp_check,0)<>0", true);
  OpenQuery(q, QStringLiteral("select id, fp_ghskh, fp_type, fp_rq from tzb_fpdjb where gl_djh=? order by id limit 1"),
            {docNo});
  // Only the number is passed in, so the row's own fp_type tells which side's rights apply.
  RefuseInvoiceRight(q.text(QStringLiteral("fp_type")), true);
  RefuseCheckInWrite(docNo, q.text(QStringLiteral("fp_rq")));
  // The partner whose balance the walk below writes must still exist.
  RefuseInWrite(MissingPartnerRefusal(q.text(QStringLiteral("fp_type")), q.text(QStringLiteral("fp_ghskh")), docNo));
  // The amounts the row carries; its running balance fp_ljje is only what the save saw then,
  // and the walk below writes it afresh.
  posting::RequireFiniteNumbers(QStringLiteral("tzb_fpdjb"), QStringLiteral("id=?"), {q.field(QStringLiteral("id"))}, docNo,
                                {QStringLiteral("fp_ljje")});
  // The flag must be set before the recompute, since only approved rows count in the running
  // balance.
  ExecSql(QStringLiteral("update tzb_fpdjb set fp_check=1, fp_checker=?, fp_chkrq=? where id=?"),
          {Session().CurOperatorName, invoiceDay(QDate::currentDate()), q.field(QStringLiteral("id"))});
  // Starts at the row's own date because the balances after it shift too: approving an invoice of
  // 300 lowers the later ones by 300.
  RecalcInvoiceBalances(q.text(QStringLiteral("fp_ghskh")), q.text(QStringLiteral("fp_type")), q.text(QStringLiteral("fp_rq")));
  tx.commit();
}

// Turns an approved row back into a pending one. Here refusals come back as text to show, and the
// side is read from the row since the caller gives only an id.
QString TakeOutInvoiceRow(qint64 rowId) {
  Transaction tx;
  TQuery q;
  OpenQuery(q, QStringLiteral("select gl_djh, fp_ghskh, fp_type, fp_rq, coalesce(fp_check,0)<>0 as approved from tzb_fpdjb "
                              "where id=?"),
            {rowId});
  // Taken out, or its document's approval cancelled, on another workstation meanwhile.
  if (q.isEmpty()) return kDocGoneMeanwhile;
  if (const QString side = q.text(QStringLiteral("fp_type")); !HoldsRightInWrite(QStringLiteral("wlzk"), InvoiceRight(side)))
    return MenuRefusalText(InvoiceMenuName(side));
  // ApproveInvoice finds rows by number, so a row without one could not be approved again once
  // taken out.
  if (q.text(QStringLiteral("gl_djh")).trimmed().isEmpty()) return QStringLiteral("单据号为空不能排除！");
  if (q.integer(QStringLiteral("approved")) == 0) return DocCancelledMeanwhileText(q.text(QStringLiteral("gl_djh")));
  // Only the exact answer "ok" allows the step; any other text is the reason and is passed on to
  // be shown.
  if (const QString ok = CanUncheckDocDated(q.text(QStringLiteral("gl_djh")), q.text(QStringLiteral("fp_rq")));
      ok != QLatin1String("ok"))
    return ok;
  // Amounts and number stay on the row, so it can be approved again later. The approver and date
  // are cleared because they belong to the approval being undone.
  ExecSql(QStringLiteral("update tzb_fpdjb set fp_check=0, fp_checker='', fp_chkrq='' where id=?"), {rowId});
  RecalcInvoiceBalances(q.text(QStringLiteral("fp_ghskh")), q.text(QStringLiteral("fp_type")), q.text(QStringLiteral("fp_rq")));
  tx.commit();
  return {};
}

// Writes the invoice onto the row of an existing document. The amount replaces the earlier one and
// is not added to it: registering 200 over 500 leaves 200.
bool RegisterInvoice(const QString& side, qint64 rowId, const TInvoiceInput& typed, QString* error) {
  const TInvoiceInput in = asStored(typed);
  if (const QString r = refusal(in); !r.isEmpty()) {
    *error = r;
    return false;
  }
  const QString date = invoiceDay(in.invoiceDate);
  // Read inside the write's transaction: another workstation may have cancelled the document's
  // approval meanwhile, which takes its row away; nothing is registered, and nothing logged,
  // for a row that is gone.
  Transaction tx;
  RefuseInvoiceRight(side);
  TQuery q;
  OpenQuery(q, QStringLiteral("select gl_djh, fp_ghskh, fp_rq from tzb_fpdjb where id=? and fp_type=?"), {rowId, side});
  if (q.isEmpty()) {
    *error = kInvoiceRowGone;
    return false;
  }
  // Upper case makes the prefix test accept numbers stored in small letters.
  const QString no = q.text(QStringLiteral("gl_djh")).toUpper();
  const bool fits = customerSide(side) ? (no.startsWith(QLatin1String("XS")) || no.startsWith(QLatin1String("WX")))
                                       : no.startsWith(QLatin1String("CJ"));
  if (!fits) {
    *error = customerSide(side) ? QStringLiteral("只能登记销售单的发票信息！") : QStringLiteral("只能登记采购单的发票信息！");
    return false;
  }
  if (const QString r = MissingPartnerRefusal(side, q.text(QStringLiteral("fp_ghskh")), no); !r.isEmpty()) {
    *error = r;
    return false;
  }
  // The count of changed rows is tested as well, so that a row gone by now is refused and not
  // logged as registered.
  if (ExecSql(QStringLiteral("update tzb_fpdjb set u_sn=?, fp_kpje=?, fp_no=?, fp_note=?, fp_kprq=?, a_name=? where id=? and "
                             "fp_type=?"),
              {in.clerkSn, in.amount, in.invoiceNo.trimmed(), in.note.trimmed(), date, Session().CurOperatorName, rowId,
               side}) == 0) {
    *error = kInvoiceRowGone;
    return false;
  }
  const QString partner = q.text(QStringLiteral("fp_ghskh"));
  // Starts at the earlier of invoice date and row date: for a row of 2024-03-10, an invoice dated
  // the 5th recomputes from the 5th, one dated the 20th from the 10th.
  RecalcInvoiceBalances(partner, side, earlier(date, q.text(QStringLiteral("fp_rq"))));
  const Partners k = partnersOf(side);
  WriteLog(QStringLiteral("发票登记，") + k.word + QStringLiteral("：") + partnerName(k, partner) + QStringLiteral("，金额：") +
           amountText(in.amount));
  tx.commit();
  return true;
}
