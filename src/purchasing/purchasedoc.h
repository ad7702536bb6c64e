#pragma once
// The purchase receipt (kind CJ) on the document kit: its description, the save with its
// checks, approval, the amounts of the entry tab and of pending receipts, line edits,
// barcode entry and the lines the goods picker transfers. No widgets.
#include <QString>
#include <QList>

#include "document/docflow.h"
#include "document/docspec.h"

const TDocSpec& PurchaseDocSpec();

// What the entry tab holds when the operator saves.
struct TPurchaseHeaderInput {
  QString number;           // shown number
  QString supplierText;     // tghs as shown
  QString supplierSn;       // PickSupplierSn
  QString warehouseText, warehouseSn;
  QString clerkText, clerkSn;
  QString date;             // yyyy-MM-dd of dateCg
  QString arrivalDate;      // dateJh, yyyy-MM-dd
  double due = 0;           // tyfje
  double paid = 0;          // tsfje
  int settleMode = 0;       // 0 by the amount paid, 1 rest to the payables
  QString note, originalNo, account, invoiceNo, contractSn;
  double invoiceAmount = 0, freight = 0, packing = 0;
  bool ourFreight = false;          // chkYf
  bool directStockInShown = false;  // chkZj applies (stock-in comes later)
  bool directStockIn = false;       // chkZj ticked
};

// ApproveOnSave as the receipt window reads it: on unless "0" or "False" (empty is on).
bool PurchaseApproveOnSave();
// Whether received quantities wait for a separate goods stock-in.
bool PurchaseStockInLater();

// "保存(F5)": checks and the question, then one transaction that writes the header, the
// received quantities and the pay difference, links the contract and approves (with
// ApproveOnSave) or logs the pending receipt.
TSaveResult SavePurchaseReceipt(const TPurchaseHeaderInput& in);

ApproveOutcome ApprovePurchaseNumber(const QString& number);
QStringList ApproveAllPurchases(const QList<TListedDoc>& docs);

// The amount due of the number: jh_zje of its lines bar the pseudo goods.
double PurchaseDueOfNumber(const QString& number);
// Recomputes a pending receipt's amounts from its lines.
void RecomputePurchaseHeader(const QString& number);

// A typed edit of a line (field "dj", "taxdj", "tax", "sl", "dzl"); pending=true for a line
// of a pending receipt (its own right; the header is recomputed with it). Refusals are shown.
bool EditPurchaseLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                      const QString& pendingNumber = {});

struct TPurchaseScan {
  bool added = false;
  bool clearField = false;
  QString number;      // the number the lines carry afterwards
  qint64 lineId = 0;   // the added or accumulated line
};
TPurchaseScan ScanPurchaseBarcode(const QString& code, const QString& shownNumber, const QString& date,
                                  bool refuseDuplicates);
struct TPurchasePick;
// What a scan into a purchase kind's entry tab checks before it adds: the kind's entry right,
// a known and enabled barcode, and (refuseDuplicates) goods not yet on the shown number. Fills
// the pick (goods, unit, factor, price) and returns true; otherwise shows why, marks res, and
// returns false.
bool LookUpPurchaseScan(const TDocSpec& spec, const QString& code, const QString& shownNumber, bool refuseDuplicates,
                        TPurchaseScan& res, TPurchasePick& pick);

// The purchase price of a goods item (or of one of its extra units) by PurchasePriceDefault:
// the moving average, the last purchase price or the reference purchase price.
double PurchasePriceOf(const QString& goods, const QString& unit = {});

// One goods item the picker or the line editor hands over.
struct TPurchasePick {
  QString goods;
  QString unit;        // empty: the base unit
  double factor = 1;   // base units per line unit
  double qty = 1;
  double price = -1;   // -1: PurchasePriceOf
  double taxRate = 0;
  double discount = 1;
  QString remark, remark2;
};
// Raises the refusal of a pick's quantity, price, tax rate, discount or unit factor as its
// line's rules refuse them (a price below 0: PurchasePriceOf).
void RequirePurchasePick(const TPurchasePick& p);
// Adds the picks as draft lines of the operator (renumbering first when somebody else uses
// the number). Returns the number the lines carry.
QString AddPurchaseLines(const QString& shownNumber, const QString& date, const QList<TPurchasePick>& picks);

// Statements of the window's lists.
QString PurchaseDraftLinesSql();  // values: the number, the operator
QString PendingPurchaseLinesSql();  // value: the number
// The pending receipts, oldest first; two bound values: the search text (supplier name, code
// or short code, number, warehouse or note; empty lists all) and the supplier text (name,
// short code or code; empty: every supplier).
QString PendingPurchaseSql();
// The supplier panel's list: suppliers whose name, short code, code, phone or address
// contains the bound text (empty lists all), by code.
QString PurchaseSupplierSearchSql();

class QComboBox;
// The warehouses the operator may use, in id order: all, or with BindOperatorToWarehouse
// "1" (and a role other than the administrators') those assigned to the operator.
void FillPurchaseWarehouses(QComboBox* box);
