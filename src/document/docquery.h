#pragma once
// What every query window over approved documents shares, without widgets: the quick date
// ranges of its date menu, the bound end of a range, and cancelling the approval of the
// listed documents one by one or all at once through the ledger's un-posting routines.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "forms/datemenu.h"

// Who may see a column (and the figure it shows, in charts and prints alike): everyone, the
// holders of the sale-price right, of the cost-price right, of both (profit, margin), or, for
// tax figures, TaxInclusiveEnabled together with the sale or the cost right.
enum class ColumnView { Always, SalePrice, CostPrice, BothPrices, SaleTax, CostTax };
// Whether the logged-in operator may see a column of that kind.
bool ColumnViewAllowed(ColumnView view);

// A statement with its bound values.
struct TQueryStatement {
  QString sql;
  QVariantList params;
};


// The bound values of a date range: the first day and the last moment of the last day
// (a document stamped at 23:59:30 of the end date belongs to the range).
QVariantList QueryRangeParams(const QDate& from, const QDate& to);

// Cancels the approval of one document through the routine of its kind; true when the
// routine reported "ok" (its refusals and questions are its own).
bool CancelApprovalOf(const QString& number);

// Cancels the approval of every number in turn without the per-document question; each
// refusal is still shown by its routine and leaves that document approved.
struct TCancelAllResult {
  int total = 0;
  int cancelled = 0;
};
TCancelAllResult CancelApprovalOfAll(const QStringList& numbers);
// "取消审核完成，共 N 个单据，…取消审核 M 个单据，…" for the end of such a run.
QString CancelAllReport(const TCancelAllResult& r);
