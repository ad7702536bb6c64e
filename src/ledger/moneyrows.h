#pragma once
// The money rows that postings write: the cash journal, the partner ledger and the invoice
// ledger, each followed by the running balances it moves.
#include <QString>
#include <QVariant>

#include <optional>

class TQuery;

namespace posting {

// One row of the cash journal (tzb_xjyh).
struct CashRow {
  QString date, docNo, kindText;
  double amount = 0;
  QString clerkName, partnerName, partnerSn, warehouseName, account;
  QVariant note, op;
};
// Refuses (AppError) an approval of the document whose cash or bank account no longer
// exists: its journal row would stand under no account. noun names the document's money
// ("收款", "费用", ...).
void RequireExistingAccount(const QString& docNo, const QString& noun, const QString& account);
// Inserts the row only (the caller recalculates the account's balances).
void InsertCashRow(const CashRow& r);
// Inserts the row, then the account's balances from the date on.
void WriteCashRow(const CashRow& r);

// One row of the partner ledger (tzb_ysyfk).
struct PartnerRow {
  QString partner;
  QVariant op, clerkSn, account;
  double paid = 0;
  QVariant discount = 0, opening = 0;
  double due = 0;
  QVariant type, kind, kindText, note, flag = 1;
  std::optional<QVariant> link;  // gl_djh2, written only when set
  QString date, docNo;
  QVariant running = 0;
};
// Inserts the row only; returns its id.
qint64 InsertPartnerRow(const PartnerRow& r);
// The partner-ledger row of a registration of tzb_ysyfk_dj (the current row of d) under its
// number: its columns copied, gl_djh2 as the registration has it; running balance 0 for the
// caller to set.
PartnerRow RegistrationPartnerRow(const TQuery& d, const QString& docNo);
// Inserts the row, then the partner's balances from the date on.
void WritePartnerLedgerRow(const PartnerRow& r);

// One row of the invoice ledger (tzb_fpdjb), approved as it is written.
struct InvoiceRow {
  QString partner, op, clerkSn;
  double paid = 0, due = 0, invoiced = 0;
  QString invoiceNo, type, kind, kindText, note, date, docNo;
};
// Inserts the row, then the partner's invoice balances from the date on.
void WriteInvoiceRow(const InvoiceRow& r);

// The money side of a sale, a sales return, a purchase receipt or a purchase return: the cash
// row, the partner-ledger row and, when invoices are kept, the invoice-ledger row.
struct DocumentMoney {
  QString docNo, date, op;
  QString partner, partnerType, partnerName;
  QString clerkSn, clerkName, warehouseName;
  QString account, note;
  QString cashText;          // kind of the cash row
  double cashAmount = 0;     // signed as the cash journal sees it
  QString kind, kindText;    // document kind of the ledger rows
  double paid = 0, ledgerDue = 0, invoiced = 0;
  QString invoiceNo;
  const char* cashCheckpoint = nullptr;  // named point right after the cash row, if any
};
void PostDocumentMoney(const DocumentMoney& m);

// The fields read from a document header opened with partner_name, clerk_name and wh_name
// beside its own columns: the partner (of the given column and ledger type), clerk and
// warehouse, with the document number, date and the current operator.
DocumentMoney HeaderMoney(const TQuery& h, const QString& partnerColumn, const QString& partnerType,
                          const QString& docNo, const QString& date);

}  // namespace posting
