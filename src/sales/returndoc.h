#pragma once
// Customer returns (kind XT) without their widgets: the kind's description for the document
// kit, the amount due of a draft, the save, and the statements of the window's lists. A
// return's lines hold positive values; its header stores due, refund and invoice amount as
// −1 × what the window shows, since the money goes to the customer.
#include "document/docflow.h"
#include "sales/salesdoc.h"

#include <QString>

const TDocSpec& SalesReturnDocSpec();

// Whether returns are approved as they are saved (empty counts as on).
bool ReturnApproveOnSave();

// The amount due of the operator's draft lines under the number (goods "00000000" left out),
// rounded to the totals decimals when they are on.
double ReturnDueOfNumber(const QString& number);

// The amounts as the window shows them (positive).
struct TReturnHeaderInput : TSalesEntryHeader {
  QString invoiceNo;
  double invoiceAmount = 0;
  QString sourceSale;  // the sale a whole return came from (marked when the return is saved)
};

// Checks, asks and writes the header (approving it at once when returns are approved on
// save); a whole return marks its sale with the return's number in the same transaction.
TSaveResult SaveSalesReturn(const TReturnHeaderInput& in);

struct TPrintVars;
// The report variables of the return being entered, before it is saved: company, customer,
// warehouse, date, note, handler, account, due and refund in capital figures, the customer's
// balance now (khqk) and after the return (ljqkje = khqk − due + refund); no approver.
TPrintVars ReturnEntryPrintVars(const TReturnHeaderInput& in);

// Recomputes due (and refund, unless the rest goes to the customer's account with the
// refund typed by hand) of a pending return from its lines, stored negative.
void RecomputeReturnHeader(const QString& number);

// Approves the pending return with what the check dialog shows: the refund (stored negated),
// the note and the account are written with the approval, or not at all when the approval is
// declined or fails.
ApproveOutcome ApproveCheckedReturn(const QString& number, double refund, const QString& note, const QString& account);

// Statements of the window's lists (bound values as noted).
QString ReturnDraftLinesSql();    // number, operator
QString PendingReturnsSql();      // the search text three times
QString PendingReturnLinesSql();  // number
