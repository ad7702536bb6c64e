#pragma once
// Checkout of the till: the checks before payment, the arithmetic of the payment dialog and
// the storing of a paid sale — the till's header and lines, an approved sales document of the
// back office under the same number, the rounding-off booked on it and its posting — in one
// transaction. No widgets.
#include <QString>

#include "document/docspec.h"

// Checks before payment: the stock of the lines in the warehouse (a refusal, or a question
// when stock may go below zero) and the first non-gift line sold below its cost (a question).
TDocCheck PosStockCheck(const QString& number, const QString& warehouse);
TDocCheck PosBelowCostCheck(const QString& number);

struct TPosPayment {
  double cash = 0, bank = 0, wechat = 0, alipay = 0;
  double roundOff = 0;
};

// The amount due from the screen total, cut (never rounded) to the payment decimals; "0"
// keeps the integer part.
QString PayDueText(const QString& totalText, const QString& payDecimals);
// Change: rounding-off + every payment − due.
double PayChange(double due, const TPosPayment& p);
// The rounding-off typed: held to the cashier's maximum, then taken from the first payment
// field above 0 (cash, bank card, WeChat Pay, Alipay) so that the payments meet the due.
TPosPayment ApplyRoundOff(double due, TPosPayment p, double maxRoundOff);
// Why the payment cannot be stored ("" when it can). Only cash gives change: the other
// payment kinds above what the cash leaves of the due are refused with kNonCashAboveDue.
extern const QString kNonCashAboveDue;
QString PayRefusal(double due, const TPosPayment& p, double maxRoundOff);
// "您的最大抹零金额为：…元，不能超过这一数值！"
QString RoundOffAboveMaximum(double maxRoundOff);
// The cashier's maximum rounding-off.
double MaxRoundOff();

struct TPosSaleInput {
  QString number;
  QString warehouse;
  QString customer;
  QString clerk;  // "" without a clerk
  QString note;
  double due = 0;
  TPosPayment pay;
};
// Stores and posts the sale; returns its number (a fresh one when somebody else took the
// shown number meanwhile). Raises an AppError, and leaves the database untouched, when
// the payment is refused (PayRefusal) or anything fails.
QString PosCheckout(const TPosSaleInput& in);
// Copies the till's open lines of the number into the till's stored lines, in line order.
void CopyOpenLinesToPosLines(const QString& number);
