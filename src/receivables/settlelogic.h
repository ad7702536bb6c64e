#pragma once
// Settling what is outstanding on one document: a sale (XS) or sales return (XT) through a
// collection, a purchase receipt (CJ) or purchase return (CT) through a payment. Either a
// collection or payment registration linked to the document is written (and posted at once
// with ApproveOnSave), or the arrear is only cleared on the document; both raise the
// document's settled amount and append a line to its note. One transaction.
#include <QString>

struct TSettleDoc {
  bool found = false;
  QString docNo;
  bool isReturn = false;
  QString partnerSn, partnerName, clerkName, account;
  double due = 0, paid = 0, settled = 0, discount = 0;
  double proposal() const { return due - paid - settled; }
};

// side "kh" (collections) or "ghs" (payments). Any number other than a return is looked for
// among the sales documents (purchase receipts); found is false when no header carries it.
TSettleDoc LoadSettleDoc(const QString& side, const QString& docNo);

struct TSettleInput {
  QString date;  // yyyy-MM-dd
  double amount = 0;
  QString clerkSn;
  QString account;  // the account's name
  QString remark;
  bool clearOnly = false;
};
// Returns the registration's number ("" when only the arrear was cleared); on a refusal
// returns "" with the message in *error (nothing written).
QString SettleDocument(const QString& side, const QString& docNo, const TSettleInput& in, QString* error);

// What is still outstanding on the document as the management windows test it: the
// discount counts for sales and receipts. 0 when the document is not found.
double OutstandingAmount(const QString& side, const QString& docNo);

// Moves the settled amount of the document (its hkje column) by delta; with stopAtZero a sale
// or receipt stays at 0 or above and a return at 0 or below. A number of no settled kind is
// left alone.
void MoveSettledAmount(const QString& side, const QString& docNo, double delta, bool stopAtZero);
