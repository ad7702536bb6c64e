#pragma once
// Header change of a pending sale (XS), customer return (XT) or exchange (XH): date (a new
// day gives a new number), customer, warehouse, handler, amount paid or refunded, account,
// note and, by kind, invoice, freight and source number. The header and every line of the
// document, whoever entered them, move to the new number together. No widgets: the dialog
// TF_ModiDateXs fills a THeaderChange and calls these.
#include <QString>

struct THeaderChange {
  QString kind;          // "XS", "XT" or "XH": the number's first two characters
  QString openNumber;    // the number when the dialog opened
  QString openDate;      // yyyy-MM-dd when the dialog opened
  QString number;        // the number to be saved (shown)
  QString date;          // yyyy-MM-dd
  QString customerSn, warehouseSn, clerkSn;
  QString customerName, warehouseName, clerkName;  // for the dialog's fields
  double due = 0;        // shown only; a return's due is shown positive
  double paid = 0;       // paid (XS, XH) or refunded (XT, entered positive)
  QString account, note;
  QString invoiceNo;     // XS, XT
  double invoiceAmount = 0;
  double freight = 0, packing = 0;  // XS
  bool ourFreight = false;          // XS "我方付费"
  int settleMode = 0;               // XS: 0 "按实付款结算", 1 "余款记入应收帐"
  QString sourceNo;                 // XS gl_djh2
  QString contractSn;               // XS, read only
};

// The pending header of the number as the dialog shows it; kind empty when there is none.
THeaderChange LoadHeaderChange(const QString& number);

// The number to show after the date was picked: the number at opening for the opening
// day, otherwise the next number of the kind for that day. A day after today asks first;
// on No the date goes back to the opening day (and the number with it).
void HeaderDateChanged(THeaderChange& c, const QString& today);

// Saves the change: the kind's checks (stock for XS, stock rows of the warehouse for XT),
// a fresh number when another operator's lines already use the shown one on a new day,
// then header and lines in one transaction, the pay difference (XS by the amount paid)
// and the contract link. Returns the saved number, empty when refused (nothing written).
QString SaveHeaderChange(THeaderChange c);
