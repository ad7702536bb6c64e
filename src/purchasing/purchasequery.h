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
};

// The three views' statements, columns and search fields. The filters are bound values.
TDocQuerySpec PurchaseQuerySpec(const TPurchaseQueryFilter& f);

// Cancelling approvals goes through the kit (document/docquery.h): CancelApprovalOf and
// CancelApprovalOfAll dispatch receipts and returns by their number.
