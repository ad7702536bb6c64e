#pragma once
// The purchase document query without widgets: approved receipts and returns together (the
// document table), a summary per goods and the ledger lines, under the window's filters; and
// the cancelling of approvals from its document table.
#include <QString>
#include <QStringList>

#include "document/docwidgets.h"

struct TPurchaseQueryFilter {
  QString kind;             // "" both, "cj" receipts, "ct" returns, "qk" both with an unpaid rest
  bool byApprovalDate = false;  // "审核日期" in place of "开单日期"
  bool descending = true;       // "倒序"
  QString warehouseSn;      // advanced search; empty: every warehouse
  QString operatorName;     // advanced search; empty: every operator
  QString classSn;          // advanced search; a class code prefix, empty: every class
  QString key;              // the search text of the search edit
};

// The three views' statements and columns, and the columns of the ledger rows under the
// summary. Each statement takes the first day and the last moment of the range, then
// extraParams (the filters and the search text, all bound). The search text is matched as
// each view matches it: documents by supplier code, name and pinyin code, number, original
// number and note; the summary's ledger rows by number, supplier name, pinyin code and code
// and document note; the ledger lines by number, supplier name, note and goods code, name
// and pinyin code.
TDocQuerySpec PurchaseQuerySpec(const TPurchaseQueryFilter& f);
// The statement of one view (0 documents, 1 summary, 2 ledger lines) for the range.
TQueryStatement PurchaseQueryStatement(const TPurchaseQueryFilter& f, int view, const QDate& from, const QDate& to);
// The ledger rows of one goods under the summary: the summary's conditions for that goods,
// in the order of the ledger lines.
TQueryStatement PurchaseGoodsRowsStatement(const TPurchaseQueryFilter& f, const QString& goodsSn, const QDate& from,
                                           const QDate& to);

// Whether a listed receipt or return still needs a payment: a receipt while paid, discount
// and settled amounts stay below its due; a return (amounts negative) while less than its
// due has been received back. Never for another kind of number.
bool PurchaseDocNeedsPayment(const QString& number, double due, double paid, double discount, double settled);

// Cancelling approvals goes through the kit (document/docquery.h): CancelApprovalOf and
// CancelApprovalOfAll dispatch receipts and returns by their number.
