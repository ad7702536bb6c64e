#pragma once
// The header change of a pending purchase receipt or return ("修改开单日期"): a new date
// gives the document a fresh number, under which its header and every line (of every
// operator) move together; the other header fields are rewritten. No widgets.
#include <QString>

struct TPendingPurchaseChange {
  QString kind;          // "cgjh" receipt, "cgth" return
  QString formerNumber;
  QString formerDate;    // yyyy-MM-dd the document had
  QString date;          // yyyy-MM-dd chosen
  QString supplierSn, warehouseSn, clerkSn;
  QString note, invoiceNo, account;
  double invoiceAmount = 0;
  double paid = 0;       // as shown (positive for returns too)
  // Receipts only.
  int settleMode = 1;
  double freight = 0, packing = 0;
  bool ourFreight = false;
  QString originalNo;
};

// The number the document would carry for the chosen date: the former one for the former
// date, else a fresh number of that day.
QString PendingChangeNumber(const TPendingPurchaseChange& c);

// Checks (returns: the warehouse must hold every goods, then the stock check), then one
// transaction that rewrites the header and moves every line to the new number. Returns the
// number the document carries afterwards, or an empty text when refused (shown).
QString ApplyPendingPurchaseChange(const TPendingPurchaseChange& c);
