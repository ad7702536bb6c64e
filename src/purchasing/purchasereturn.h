#pragma once
// The purchase return (kind CT) on the document kit: goods sent back to a supplier out of one
// warehouse. Its amounts are stored negative (the supplier owes them back); the stock of the
// warehouse is checked at saving and at approval. No widgets.
#include <QList>
#include <QString>

#include "document/docflow.h"
#include "document/docspec.h"

const TDocSpec& PurchaseReturnDocSpec();

struct TPurchaseReturnInput {
  QString number;
  QString supplierText, supplierSn;
  QString warehouseText, warehouseSn;
  QString clerkText, clerkSn;
  QString date;           // yyyy-MM-dd
  double due = 0;         // tyfje as shown (positive)
  double paid = 0;        // tsfje as shown (positive)
  QString note, account, invoiceNo;
  double invoiceAmount = 0;
  QString sourceReceipt;  // a receipt returned whole: marked returned by this save
};

// "保存(F5)": the refusals, the stock check, the question, then one transaction that writes the
// header (amounts negative), marks a receipt returned whole and approves (ApproveOnSave) or
// logs the pending return.
TSaveResult SavePurchaseReturn(const TPurchaseReturnInput& in);

ApproveOutcome ApprovePurchaseReturnNumber(const QString& number);
QStringList ApproveAllPurchaseReturns(const QList<TListedDoc>& docs);

// The return's total: th_zje of every line of the number, positive.
double PurchaseReturnDueOfNumber(const QString& number);
// Recomputes a pending return's stored (negative) amounts from its lines.
void RecomputePurchaseReturnHeader(const QString& number);

// A typed edit of a return line ("dj", "taxdj", "tax", "sl", "dzl"); pending=true for a line
// of a pending return. Refusals are shown.
bool EditPurchaseReturnLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                            const QString& pendingNumber = {});

// One goods item sent back: quantity and price (without tax) in the base unit.
struct TReturnPick {
  QString goods;
  double qty = 1;
  double price = 0;
};
// Adds the picks as the operator's draft lines (renumbering first when somebody else uses the
// number). Returns the number the lines carry.
QString AddPurchaseReturnLines(const QString& shownNumber, const QString& date, const QList<TReturnPick>& picks);

QString PurchaseReturnDraftLinesSql();    // values: the number, the operator
QString PendingPurchaseReturnLinesSql();  // value: the number
// The pending returns by date, oldest first (newest first when descending); two bound values: the search text and the supplier text
// (name, pinyin code or code; empty: every supplier).
QString PendingPurchaseReturnSql(bool descending = false);

// The whole return of an approved receipt: the receipt's header as the return window takes it.
struct TWholeReturnSource {
  QString receipt, supplierSn, supplierName, warehouseName, clerkName, note, invoiceNo;
  double due = 0, paid = 0, invoiceAmount = 0;
};
inline const QString kReturnedWholeAlready = QStringLiteral("该单据已经进行过整单退货，不能重复退货！");
// Refuses a return's number and a receipt returned whole already (shown), else copies every
// line of the receipt as the operator's draft lines of the return (renumbering first when
// somebody else uses the shown number). Returns false when refused or the receipt is gone.
bool CopyReceiptForWholeReturn(const QString& receipt, const QString& shownNumber, const QString& date,
                               TWholeReturnSource* source, QString* number);
// After a pending return was deleted (or lost its last line with its header): the receipt it
// returned whole can be returned again.
void ClearWholeReturnMark(const QString& returnNumber);

// "审核通过(F5)" of the return approval dialog: the approver's received amount (positive as
// shown), note and account are stored with the approval; a declined approval keeps the
// return as it was.
ApproveOutcome ApprovePurchaseReturnWith(const QString& number, double received, const QString& note,
                                         const QString& account);
