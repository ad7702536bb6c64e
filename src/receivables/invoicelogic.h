#pragma once
// The invoice ledger (tzb_fpdjb) of one side: "ghs" purchase invoices of suppliers, "kh"
// sales invoices of customers. Approved rows are the ledger with a running balance of what
// is still to be invoiced; pending rows wait on the management page. Invoices are added
// (own numbers "CP"/"XP"), modified and deleted while pending, approved, taken out of the
// ledger again, and registered on the row of an approved document. Every change brings the
// partner's running balances back to the rule from the date it touches, and each change with
// that recompute is one transaction: a failure leaves the ledger as it was.
#include <QDate>
#include <QString>

class TQuery;

struct TInvoiceFilter {
  QDate from, to;
  bool partnerFiltered = false;  // the partner name edit is not empty
  QString partnerSn;
  QString key;                   // part of the number, invoice number or remark
};

struct TInvoiceInput {
  QString partnerSn;             // adding only
  QDate invoiceDate;
  QString invoiceNo;
  double amount = 0;
  QString note;
  QString clerkSn;
};

// "CP" for suppliers, "XP" for customers.
QString InvoicePrefix(const QString& side);

// Pending rows (management page), newest first, with the partner's and handler's names.
void OpenPendingInvoices(TQuery& q, const QString& side, const TInvoiceFilter& f);
// The ledger (statistics page): per partner an opening row "期初应开" carrying the balance
// before the period, then the period's approved rows, by partner, date and id.
void OpenInvoiceLedger(TQuery& q, const QString& side, const TInvoiceFilter& f);

// Summaries per partner, in order of the partner key, with partner_name. Pending rows
// (management page): yfje, what the pending rows of the period add to invoice, disabled
// partners included. Ledger (statistics page): partners not disabled with approved rows in
// the period: qcje the balance before the period, yfje and kpje the period's sums, wfje the
// balance at its end.
void OpenPendingInvoiceSummary(TQuery& q, const QString& side, const TInvoiceFilter& f);
void OpenInvoiceLedgerSummary(TQuery& q, const QString& side, const TInvoiceFilter& f);

// Recomputes the running balances from the date: of the picked partner when a name is
// typed, else of every partner of the side in key order (disabled ones too). A name typed
// but not picked is refused (false, the request to pick in *error).
bool RecalcInvoicePartners(const QString& side, bool partnerFiltered, const QString& partnerSn, const QDate& from,
                           QString* error);

// A new registration; its number, or "" with the refusal in *error.
QString AddInvoice(const QString& side, const TInvoiceInput& in, QString* error);
// Changes a pending registration (own prefix only); false with *error otherwise.
bool ModifyInvoice(const QString& side, qint64 rowId, const TInvoiceInput& in, QString* error);
// Deletes a pending registration of the own prefix; false when the row is no such row.
bool DeleteInvoice(const QString& side, qint64 rowId);
// Approves the first row of the number.
void ApproveInvoice(const QString& docNo);
// Takes an approved row with a number out of the ledger; "" or the refusal to show.
QString TakeOutInvoiceRow(qint64 rowId);
inline const QString kInvoiceRowGone = QStringLiteral("该单据不存在，可能已被其他操作员取消审核！");
// Registers an invoice on the row of an approved document (purchase receipts "CJ"; sales
// "XS"/"WX"): its invoiced amount is replaced. The row is read and written inside one
// transaction: a row that is gone (the document's approval cancelled on another workstation
// meanwhile) is refused with kInvoiceRowGone and nothing logged. False with *error when refused.
bool RegisterInvoice(const QString& side, qint64 rowId, const TInvoiceInput& in, QString* error);
