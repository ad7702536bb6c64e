#pragma once
// Cancelling the approval ("取消审核") of a document that wrote stock-ledger rows: everything
// the approval wrote is taken back, every running figure is recomputed from the document's
// date on and the document returns to pending (a loan return or settlement is deleted).
//
// Calling contract: the caller clears Session().UnpostResult, calls the routine of the kind
// (or UnpostDocument, which picks it by the number's first two characters) and refreshes only
// when UnpostResult reads "ok". A batch sets Session().CallerModule to "kcpd" for its duration:
// the per-document confirmation is skipped, every refusal and the negative-stock question are
// still shown.
//
// Every question is asked before anything is written; the writes of one cancellation then run
// in one transaction, so a refusal, a "No" or a database error leaves the books untouched.
#include <QString>
#include <functional>

void UnpostPurchaseReceipt(const QString& docNo);        // CJ
void UnpostPurchaseReturn(const QString& docNo);         // CT
void UnpostSalesDoc(const QString& docNo);               // XS (also point-of-sale receipts)
void UnpostSalesReturn(const QString& docNo);            // XT (also point-of-sale returns)
void UnpostSalesExchange(const QString& docNo);          // XH
void UnpostStockTransfer(const QString& docNo);          // DB
void UnpostStocktaking(const QString& docNo);            // PD
void UnpostSplitDoc(const QString& docNo);               // CF
void UnpostBundleDoc(const QString& docNo);              // KB
void UnpostLossDoc(const QString& docNo);                // BS
void UnpostOverflowDoc(const QString& docNo);            // BY
void UnpostProcessingOrder(const QString& docNo);        // JG
void UnpostProductionReceipt(const QString& docNo);      // SC
void UnpostProductionReturn(const QString& docNo);       // ST
void UnpostRequisition(const QString& docNo);            // LY
void UnpostRequisitionReturn(const QString& docNo);      // LT
void UnpostOutsourcingOrder(const QString& docNo);       // WF
void UnpostOutsourcingReceipt(const QString& docNo);     // WS
void UnpostOutsourcingAdjustment(const QString& docNo);  // WT
void UnpostCustomerLoan(const QString& docNo);           // JH
void UnpostCustomerLoanReturn(const QString& docNo);     // HH

// The bulk outsourcing receipt (ws_shbz "1", spread over several orders): its rows taken back
// row by row, and its allocations taken back from the orders and deleted. Called only from
// UnpostOutsourcingReceipt, inside its transaction.
void ReverseOutsourcingReceiptRows(const QString& docNo);
void ReverseOutsourcingReceiptLinks(const QString& docNo);

// A batch's own rule on every document it cancels, for the guard's lifetime: asked inside each
// cancellation's transaction after its questions, as the kind's own refusals are. A refusal text
// refuses that document (shown as the kind's refusals are); a WriteRefusal thrown stops the
// batch (the cancellation rolls back and the refusal leaves the routine).
class UnpostBatchRule {
public:
  explicit UnpostBatchRule(std::function<QString(const QString& docNo)> rule);
  ~UnpostBatchRule();
  UnpostBatchRule(const UnpostBatchRule&) = delete;
  UnpostBatchRule& operator=(const UnpostBatchRule&) = delete;

private:
  std::function<QString(const QString&)> previous_;
};

// Calls the routine of the number's kind. False (and nothing done) when the kind has none.
bool UnpostDocument(const QString& docNo);
