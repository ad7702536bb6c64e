#pragma once
// Customer loans, the loan-out (JH) side: goods lent to a customer leave the warehouse when the
// loan-out is approved; each loan line carries a rent per unit and day and a deposit that stay
// on the line until a return or a conversion settles it. Widget-free: the loan window and its
// dialogs gather input and call these.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "document/docflow.h"
#include "document/docquery.h"

class TQuery;

// The loan-out as a document kind of the kit (header tzb_khjh with jh_flag "jh", lines
// tzb_khjhsp "借货", numbers counted over the lines).
const TDocSpec& LoanDocSpec();

// Whether a save approves at once (ApproveOnSave other than "0" and "False").
bool LoanApproveOnSave();

// The stock check of a loan-out: summed quantity per goods against the warehouse's stock; a
// shortage is a question with AllowZeroStockOut on, a refusal otherwise.
TDocCheck LoanStockCheck(const QString& number, const QString& warehouseSn);

struct TLoanSaveInput {
  QString number;
  QString customerSn;  // the customer taken in the list (never the typed text)
  QString warehouseText, warehouseSn;
  QString clerkText, clerkSn;
  QString date;  // yyyy-MM-dd
  QString note;
};
// Refusals (no line, handler, warehouse), the stock check and the confirmation first; then
// one transaction: the number tested again (a clash moves the operator's draft to a fresh
// number), the pending header, the log and, when loans are approved on save, the approval.
TSaveResult SaveLoan(const TLoanSaveInput& in);

// Approves the pending loan-out with its questions; an approved one is not posted again.
ApproveOutcome ApproveLoan(const QString& number);
// One stock-ledger row (tzb_goodslist) of a loan line: line a tzb_khjhsp row with the goods
// columns, h its header with the warehouse, handler and customer names; flag and fdmc "jh" for
// the loan-out, "hh" and the settlement's kind for a return or sale; rest is the row's gl_sysl;
// loanLine, when given, the loan line a settlement row settles (id2).
void InsertLoanLedgerRow(const TQuery& h, const TQuery& line, const QString& flag, const QString& fdmc,
                         const QString& number, const QString& date, double qty, double rest, const QString& checkDate,
                         const QVariant& loanLine = {});

// Posts an approved loan-out inside the approval's transaction: one "jh" stock-ledger row per
// line at the line's unit cost, stock and goods totals down, the month row, the running cost.
void PostLoanOut(const QString& number);

// ---- lines --------------------------------------------------------------------------------

// The picker's staged rows of the operator (tzb_tempspxf) with goods name, unit, spec and colour.
QString StagedLoanLinesSql();  // bound: the operator
// The draft lines of the entry tab (bound: number, operator) and a pending document's lines
// (bound: number).
QString LoanDraftLinesSql();
QString PendingLoanLinesSql();

// Goods with a stock row in the warehouse (bound: the warehouse, then with classSn its class
// code), ordered by a column of the list (code when the column is not one of them).
TQueryStatement LoanPickableGoods(const QString& warehouseSn, bool byClass, const QString& classSn,
                                  const QString& orderField, bool descending);

// What the line dialog edits.
enum class LoanLineMode {
  Add,            // a new staged row of the picker
  ModifyStaged,   // a staged row of the picker
  ModifyEntry,    // a draft line of the entry tab
  ModifyPending   // a line of a pending loan-out
};
LoanLineMode LoanLineModeFromEditMode(const QString& editMode, bool* known = nullptr);

struct TLoanLineValues {
  double qty = 1, rent = 0, deposit = 0;
  QString account;
};
// The values the dialog opens with: a new row 1, 0, 0 and the first account; otherwise the
// row's (id: staged row or loan line).
TLoanLineValues LoanLineStart(LoanLineMode mode, qint64 id, const QString& firstAccount);

struct TLoanLineWrite {
  LoanLineMode mode = LoanLineMode::Add;
  qint64 id = 0;          // staged row or loan line (not for Add)
  QString goods;
  QString warehouseSn;    // W and V of the document served: value at this warehouse and date
  QString date;
  QString pendingNumber;  // ModifyPending: the document, still pending when written
  TLoanLineValues v;
};
extern const QString kLoanQtyRefusal;      // quantity 0 or below
extern const QString kLoanNegativeRefusal;  // rent or deposit below 0
// Checks the values and writes them: empty text when written, otherwise the refusal (nothing
// written). The cost is GetCostPrice of the goods at the warehouse and date given.
QString WriteLoanLine(const TLoanLineWrite& w);

// The staged rows become loan lines in id order, then the staging is cleared. Entry: under the
// shown number, a fresh one claimed (with the operator's draft) when another operator holds
// lines under it; returns the number the lines carry. Pending: under the pending number,
// refused with an AppError when the document is no longer pending.
QString TakeStagedLoanLines(const QString& shownNumber, const QString& date);
void TakeStagedLoanLinesPending(const QString& pendingNumber);

// ---- pending tab --------------------------------------------------------------------------

// The pending loan-outs whose customer (name, short code, key), number, warehouse (name, key)
// or note holds the key; the operator's warehouses only when he is bound to them.
TQueryStatement PendingLoansStatement(const QString& key);
// Changes date and note of a pending loan-out in one transaction: a new day gives header and
// lines a fresh number of that day. Returns the number afterwards; raises AppError when the
// document is no longer pending.
QString RedateLoan(const QString& number, const QString& newDate, const QString& note);
