#pragma once
// The sales document (kind XS) on the document kit: its description, the save with its
// checks, approval, the amounts of the entry tab and of pending documents, line edits,
// barcode entry and the lists of the window. No widgets: the form TF_Spxs gathers its
// fields into TSalesHeaderInput and calls these.
#include <functional>
#include <QString>
#include <QList>

#include "document/docflow.h"
#include "document/docspec.h"
#include "document/linecalc.h"
#include "print/printvars.h"

const TDocSpec& SalesDocSpec();

// The header fields the entry tab of every sales kind holds when the operator saves.
struct TSalesEntryHeader {
  QString number;          // shown number
  QString customerText;    // tkh as shown
  QString customerSn;      // PickedCustomerSn
  QString warehouseText, warehouseSn;
  QString clerkText, clerkSn;
  QString date;            // the document date as stored
  double due = 0;          // tyfje
  double paid = 0;         // tssje
  QString note, account;
};

// What the sales entry tab holds when the operator saves.
struct TSalesHeaderInput : TSalesEntryHeader {
  int settleMode = 0;      // 0 by the amount received, 1 rest to the receivables
  QString originalNo, invoiceNo, manufacturingNo, deliveryDate, contractSn;
  double invoiceAmount = 0, freight = 0, packing = 0;
  bool ourFreight = false;        // chkYf
  bool directIssueShown = false;  // chkZj visible
  bool directIssue = false;       // chkZj ticked
};

// Saves as the window's "保存(F5)": checks and questions, then one transaction that writes
// the header, the issue state and pay difference, links the contract and approves (with
// ApproveOnSave) or logs the pending document.
TSaveResult SaveSalesDoc(const TSalesHeaderInput& in);

// ApproveOnSave as the sales window reads it: on unless "0" or "False" (empty is on).
bool SalesApproveOnSave();

// Approval of one number (the pending tab's "单据审核", and after a save).
ApproveOutcome ApproveSalesNumber(const QString& number);
// "审核全部" over the listed pending documents.
QStringList ApproveAllSales(const QList<TListedDoc>& docs);

// The amount due of the entry tab: ls_zje of every line of the number bar the pseudo goods.
double SalesDueOfNumber(const QString& number);
// Recomputes a pending document's amounts from its lines.
void RecomputeSalesHeader(const QString& number);

// A typed edit of a line (field "dj", "taxdj", "tax", "sl", "dzl"). pending=false: a draft
// line of the entry tab (needs the entry right); pending=true: a line of a pending document
// (needs the pending line right; the header is recomputed in the same transaction). Refusals
// are shown; false when nothing changed.
bool EditSalesLine(qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                   const QString& pendingNumber = {});

// Barcode entry of the entry tab.
struct TScanResult {
  bool added = false;
  bool clearField = false;  // the duplicate refusal clears the field
  QString number;           // the number the lines carry afterwards
  qint64 lineId = 0;        // the added or accumulated line
};
TScanResult ScanSalesBarcode(const QString& code, const QString& shownNumber, const QString& warehouseSn,
                             const QString& date, bool refuseDuplicates);
// The scanned line written by write under the shown number (a fresh one when none shows): res
// then says the line was added; a failed write is shown as rolled back and res is not marked added.
TScanResult AddScannedLine(TScanResult res, const TDocSpec& spec, const QString& shownNumber, const QString& date,
                           const std::function<void(const QString& number, TScanResult& res)>& write);

// Adds one line per goods with quantity qty in its base unit at the customer's price (the
// goods picker's transfer of its staging rows). Returns the number the lines carry.
struct TPickedGoods {
  QString goods;
  double qty = 1;
  double price = -1;  // -1: the customer's price
  QString gift;       // "(赠品)" for a gift line
};
QString AddSalesLines(const QString& shownNumber, const QString& warehouseSn, const QString& date,
                      const QList<TPickedGoods>& picks);

// Adds lines to a saved pending document (its number stays: the header holds it) and
// recomputes its amounts, in one transaction; refused when the document is gone meanwhile.
bool AddPendingSalesLines(const QString& number, const QString& warehouseSn, const QString& date,
                          const QList<TPickedGoods>& picks);

// Statements of the window's lists (bound values in the returned list).
QString SalesDraftLinesSql();   // one value: the number; the operator comes second
QString PendingSalesSql(bool descending, bool restrictToWarehouses);
QString PendingSalesLinesSql();

// The print variables of the document being entered, taken from the entry tab before it is
// saved: company, customer, the header as typed, the amounts with their capital figures and
// the customer's balance before (khqk) and after (ljqkje) this document.
TPrintVars SalesEntryPrintVars(const TSalesHeaderInput& in);
// The customer (name as shown, contact, telephone, address, note) and the warehouse of a sales
// entry's print.
void SetCustomerPrintVars(TPrintVars& v, const QString& customerSn, const QString& customerText,
                          const QString& warehouseText);

// The warning when a customer's prepayment does not cover the rest of a sale; empty when it
// does or the warning is off.
QString SalesPrepaymentQuestion(const QString& customerSn, int settleMode, double due, double paid);
// The stock check of a sale as a refusal or, with AllowZeroStockOut on, a question.
TDocCheck SalesStockCheck(const QString& number, const QString& warehouseSn);
// The future-date question ("" when the date is not in the future).
QString SalesFutureDateQuestion(const QString& date10);

// What the sales kinds that share the sales columns (sales documents, sales orders) compute
// alike from a header table and its line table.
// The amount due of a number: ls_zje of its lines bar the pseudo goods.
double SalesKindDue(const QString& lineTable, const QString& number);
// A pending header's amounts from its lines: due, and paid = every line's total (only due
// when the rest goes to the customer's account and SalesPaidDefault is on).
void RecomputeSalesKindHeader(const QString& headerTable, const QString& lineTable, const QString& number);
// The pending list: headers with customer, warehouse and handler names and the amount not
// paid; knownPartiesOnly leaves out headers whose customer, warehouse or handler is gone.
// Bound: [operator], customer text ×4, free text ×5.
QString PendingSalesKindSql(const QString& headerTable, const QString& filter, bool descending, bool restrictToWarehouses,
                            bool knownPartiesOnly);
