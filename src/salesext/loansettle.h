#pragma once
// Customer loans, the settlement (HH) side: goods given back (a return) or kept and bought (a
// conversion into a sale). A settlement is written approved: the settled quantity comes back
// into the loan's warehouse ("hh" rows), the loan line records what was returned or sold and
// the rent charged, and the rent is booked as income per account. A conversion also writes and
// posts the sale, which takes the goods out again. Widget-free.
#include <QDateTime>
#include <QList>
#include <QString>

// Whole days from the loan date to the moment, plus 1 (a loan settled on its own day counts 1).
int LoanDaysLent(const QString& loanDate, const QDateTime& now);

// ---- returns ------------------------------------------------------------------------------

// Stages the return lines (tzb_khjhsptmp, the operator's rows replaced) for the loan lines
// given that are not settled: the whole outstanding quantity, the days lent until now, the rent
// for them and the deposit to pay back (available deposit − rent, not below 0).
void StageLoanReturn(const QString& hhNumber, const QList<qint64>& loanLineIds, const QDateTime& now);
// The operator's staged return lines take the number shown after a date change, so that the
// staged return prints under the number it will be saved with.
void RenumberStagedLoanReturn(const QString& hhNumber);
// The open loan lines of a loan-out, in line order.
QList<qint64> OpenLoanLines(const QString& loanNumber);

struct TStagedReturnChange {
  qint64 id = 0;  // the staged row
  double qty = 0, days = 0, rent = 0, availableDeposit = 0, totalRent = 0, depositBack = 0;
  QString account;
};
// The line dialog's check and write: the refusal text, or "" when written.
QString ChangeStagedReturnLine(const TStagedReturnChange& c);

struct TLoanSettleHeader {
  QString date;     // yyyy-MM-dd: of the return, or of the sale and its settlement
  QString clerkSn;
  QString note;
};
// Saves the staged return as an approved HH document after the question, in one transaction:
// every loan line's outstanding quantity is read again inside it. Returns the HH number, or ""
// when refused, declined or failed (the message was shown; nothing was written).
QString SaveLoanReturn(const TLoanSettleHeader& h);

// ---- conversion into a sale ---------------------------------------------------------------

struct TLoanConversion {
  qint64 loanLine = 0;
  TLoanSettleHeader header;
  double price = 0;
  double paid = 0;
  int settleMode = 1;      // 0 按实付款结算, 1 余款记入应收帐
  bool rentWaived = true;
  double rentCharged = 0;  // used when the rent is not waived
  QString account;
  double quantity = 0;     // what the dialog showed still out: price, payment and rent are for it
};
// The outstanding quantity of a loan line (lent − returned − sold).
double LoanLineOutstanding(qint64 loanLine);
// The deposit a loan line has left for what is still out: its deposit less what earlier returns
// used of it, at least 0 (rent above the deposit has used it up; it never makes the rest
// unreturnable). What a return proposes and accepts as its available deposit.
double LoanDepositLeft(qint64 loanLine);
// The rent a conversion charges when not waived: outstanding × rent per unit and day × days.
double ConversionRent(qint64 loanLine, int days);
// After the question, in one transaction: the HH settlement with its "销售" line and "hh" row,
// the loan line sold, the rent income, then the approved sale with its posting. Refused when
// what is still out is no longer the quantity the dialog showed (settled meanwhile elsewhere)
// or a figure is no real amount. Returns the sale's number, or "" (message shown, nothing
// written).
QString SaveLoanConversion(const TLoanConversion& c);
