/*
 * Writes one row each into the cash journal, the partner ledger and the invoice ledger, then has
 * the running balances recalculated from that row on. PostDocumentMoney turns one filled
 * DocumentMoney into these rows; HeaderMoney fills only its header part, and the caller adds
 * account, texts and amounts. The cash insert throws unless a transaction is open, so the posting
 * functions that write cash must run inside the caller's. A row without a date is refused before
 * it is inserted.
 */
#include "ledger/moneyrows.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/balancewalk.h"
#include "ledger/postingutil.h"
#include "base/writecheck.h"
#include "platform/apperror.h"

#include <stdexcept>

namespace posting {

namespace {
// A running-balance ledger orders its rows by date: a row without one would come first, where
// no walk from a date reaches it, and the later balances would never count its amount.
void requireRowDate(const QString& docNo, const QString& date) {
  if (date.isEmpty()) throw AppError(InvalidDocumentDateRefusal(docNo, date));
}

// Returns the new row's id, which WriteCashRow hands to the balance recalculation. Calling it
// outside a transaction is a programming error (std::logic_error), not a refusal meant for the
// operator.
qint64 insertCashRow(const CashRow& r) {
  // Every approval that moves money writes its journal row here: the account the document
  // names is looked for in the approval's own transaction, as another workstation may have
  // deleted it since the document was saved or its window listed it. The row goes in only
  // while the account exists (one statement); none written, the refusal says why.
  if (!F_DataModule || F_DataModule->txDepth <= 0)
    throw std::logic_error("a write's check must run inside the write's transaction");
  requireRowDate(r.docNo, r.date);
  // The account is bound twice: as the row's xj_kmmc and, last, as the name looked up. The select
  // has no table of its own, so it yields one row or none, even if several accounts share the
  // name. The running balance xj_ljje starts at 0.
  const int n = ExecSql(QStringLiteral("insert into tzb_xjyh (xj_rq,gl_djh,xj_dlx,xj_je,u_name,ghs_name,ghs_sn,ck_name,"
                                       "xj_kmmc,xj_note,a_name,xj_chk,xj_ljje) select ?,?,?,?,?,?,?,?,?,?,?,'1',0 where "
                                       "exists (select 1 from tzb_yhzh where yh_name=?)"),
                        {r.date, r.docNo, r.kindText, r.amount, r.clerkName, r.partnerName, r.partnerSn,
                         r.warehouseName, r.account, r.note, r.op, r.account});
  // Must come before the id is read: with n = 0 nothing was inserted, and the last id would not
  // belong to this row.
  if (n == 0) RefuseMissingAccount(r.account);
  return LastInsertId().toLongLong();
}
}  // namespace

// Unlike the cash insert this demands no open transaction, so passing it does not replace the test
// made within the insert itself.
void RequireExistingAccount(const QString& docNo, const QString& noun, const QString& account) {
  if (QueryValue(QStringLiteral("select 1 from tzb_yhzh where yh_name=? limit 1"), {account}).isNull())
    throw AppError(QStringLiteral("单据%1的%2账户“%3”已不存在，请修改后再审核！").arg(docNo, noun, account));
}

void InsertCashRow(const CashRow& r) { insertCashRow(r); }

// The insert is an argument of the recalculation, so the row is in the table before the
// recalculation starts.
void WriteCashRow(const CashRow& r) { RecalcAccountBalancesFromRow(r.account, insertCashRow(r), r.date); }

PartnerRow RegistrationPartnerRow(const TQuery& d, const QString& docNo) {
  PartnerRow row;
  row.partner = d.text(QStringLiteral("k_ghskh"));
  row.op = d.field(QStringLiteral("a_name"));
  row.clerkSn = d.field(QStringLiteral("u_sn"));
  row.account = d.field(QStringLiteral("k_fkfs"));
  row.paid = d.num(QStringLiteral("k_sfje"));
  row.discount = d.num(QStringLiteral("k_yhje"));
  row.opening = d.num(QStringLiteral("k_qcje"));
  row.due = d.num(QStringLiteral("k_yfje"));
  row.type = d.field(QStringLiteral("k_type"));
  row.kind = d.field(QStringLiteral("k_djlx"));
  row.kindText = d.field(QStringLiteral("k_djtxt"));
  row.note = d.field(QStringLiteral("k_note"));
  row.flag = d.field(QStringLiteral("k_flag"));
  // Assigning makes the optional set even when the column is null, so InsertPartnerRow then writes
  // gl_djh2 as well.
  row.link = d.field(QStringLiteral("gl_djh2"));
  row.date = d.text(QStringLiteral("k_rq"));
  row.docNo = docNo;
  return row;
}

qint64 InsertPartnerRow(const PartnerRow& r) {
  requireRowDate(r.docNo, r.date);
  Fields f{{"k_ghskh", r.partner},
           {"a_name", r.op},
           {"u_sn", r.clerkSn},
           {"k_fkfs", r.account},
           {"k_sfje", r.paid},
           {"k_yhje", r.discount},
           {"k_qcje", r.opening},
           {"k_yfje", r.due},
           {"k_type", r.type},
           {"k_djlx", r.kind},
           {"k_djtxt", r.kindText},
           {"k_note", r.note},
           {"k_flag", r.flag}};
  // With no link the column is left out of the insert altogether, rather than written as null.
  if (r.link) f.append({"gl_djh2", *r.link});
  f.append({"k_rq", r.date});
  f.append({"gl_djh", r.docNo});
  f.append({"k_ljje", r.running});
  return InsertRow("tzb_ysyfk", f);
}

void WritePartnerLedgerRow(const PartnerRow& r) {
  // Partner and type together choose the balances to recalculate.
  RecalcPartnerBalancesFromRow(r.partner, r.type.toString(), InsertPartnerRow(r), r.date);
}

void WriteInvoiceRow(const InvoiceRow& r) {
  requireRowDate(r.docNo, r.date);
  // Approved at once: the checker is the row's operator and the check date is the document's date,
  // not today's. Opening and running amounts start at 0.
  const qint64 id = InsertRow("tzb_fpdjb", {{"fp_ghskh", r.partner},
                          {"a_name", r.op},
                          {"u_sn", r.clerkSn},
                          {"fp_sfje", r.paid},
                          {"fp_qcje", 0},
                          {"fp_yfje", r.due},
                          {"fp_kpje", r.invoiced},
                          {"fp_no", r.invoiceNo},
                          {"fp_type", r.type},
                          {"fp_djlx", r.kind},
                          {"fp_djtxt", r.kindText},
                          {"fp_note", r.note},
                          {"fp_flag", 1},
                          {"fp_rq", r.date},
                          {"gl_djh", r.docNo},
                          {"fp_check", 1},
                          {"fp_checker", r.op},
                          {"fp_chkrq", r.date},
                          {"fp_ljje", 0}});
  RecalcInvoiceBalancesFromRow(r.partner, r.type, id, r.date);
}

// The cash row goes first, so a missing account stops the posting before either ledger is touched.
// It is written for an amount of 0 too.
void PostDocumentMoney(const DocumentMoney& m) {
  CashRow cash;
  cash.date = m.date;
  cash.docNo = m.docNo;
  cash.kindText = m.cashText;
  // Taken with the sign the caller gave it; nothing here derives it from paid, which goes to the
  // ledgers separately.
  cash.amount = m.cashAmount;
  cash.clerkName = m.clerkName;
  cash.partnerName = m.partnerName;
  cash.partnerSn = m.partner;
  cash.warehouseName = m.warehouseName;
  cash.account = m.account;
  cash.note = m.note;
  cash.op = m.op;
  WriteCashRow(cash);
  if (m.cashCheckpoint) Checkpoint(m.cashCheckpoint);

  // Discount, opening and running balance keep their default 0, flag its 1, and link stays unset.
  PartnerRow p;
  p.partner = m.partner;
  p.op = m.op;
  p.clerkSn = m.clerkSn;
  p.account = m.account;
  p.paid = m.paid;
  p.due = m.ledgerDue;
  p.type = m.partnerType;
  p.kind = m.kind;
  p.kindText = m.kindText;
  p.note = m.note;
  p.date = m.date;
  p.docNo = m.docNo;
  WritePartnerLedgerRow(p);

  // Read at posting time. The invoice row repeats the partner row's paid and due, and adds the
  // invoiced amount and number.
  if (IsTrueText(Session().InvoicesEnabled)) {
    InvoiceRow inv;
    inv.partner = m.partner;
    inv.op = m.op;
    inv.clerkSn = m.clerkSn;
    inv.paid = m.paid;
    inv.due = m.ledgerDue;
    inv.invoiced = m.invoiced;
    inv.invoiceNo = m.invoiceNo;
    inv.type = m.partnerType;
    inv.kind = m.kind;
    inv.kindText = m.kindText;
    inv.note = m.note;
    inv.date = m.date;
    inv.docNo = m.docNo;
    WriteInvoiceRow(inv);
  }
}

DocumentMoney HeaderMoney(const TQuery& h, const QString& partnerColumn, const QString& partnerType,
                          const QString& docNo, const QString& date) {
  DocumentMoney m;
  m.docNo = docNo;
  m.date = date;
  // The operator signed in now, not the one stored on the header.
  m.op = Session().CurOperatorName;
  m.partner = h.text(partnerColumn);
  m.partnerType = partnerType;
  m.partnerName = h.text(QStringLiteral("partner_name"));
  m.clerkSn = h.text(QStringLiteral("u_sn"));
  m.clerkName = h.text(QStringLiteral("clerk_name"));
  m.warehouseName = h.text(QStringLiteral("wh_name"));
  return m;
}

}  // namespace posting
