/*
 * Answers column rights from the session and cancels approvals through it. The un-posting call
 * returns nothing used here: its outcome is read from UnpostResult afterwards. The bulk run
 * repeats the single cancellation for each number while CallerModule is set.
 */
#include "document/docquery.h"
#include "base/formats.h"

#include "base/session.h"
#include "ledger/unpost.h"

QVariantList QueryRangeParams(const QDate& from, const QDate& to) {
  return {from.toString(QStringLiteral("yyyy-MM-dd")), DayEndText(to)};
}

bool ColumnViewAllowed(ColumnView view) {
  const TSessionState& s = Session();
  switch (view) {
    case ColumnView::Always: return true;
    case ColumnView::SalePrice: return s.CanSeeSalePrice;
    case ColumnView::CostPrice: return s.CanSeeCostPrice;
    case ColumnView::BothPrices: return s.CanSeeSalePrice && s.CanSeeCostPrice;
    case ColumnView::SaleTax: return IsTrueText(s.TaxInclusiveEnabled) && s.CanSeeSalePrice;
    case ColumnView::CostTax: return IsTrueText(s.TaxInclusiveEnabled) && s.CanSeeCostPrice;
  }
  return true;
}

bool CancelApprovalOf(const QString& number) {
  // Cleared first, so an "ok" left by an earlier document cannot count for this one.
  Session().UnpostResult.clear();
  UnpostDocument(number);
  const bool ok = Session().UnpostResult == QStringLiteral("ok");
  Session().UnpostResult.clear();
  return ok;
}

TCancelAllResult CancelApprovalOfAll(const QStringList& numbers) {
  TCancelAllResult r;
  r.total = int(numbers.size());
  TSessionState& s = Session();
  s.CallerModule = QStringLiteral("kcpd");
  try {
    for (const QString& n : numbers)
      if (CancelApprovalOf(n)) ++r.cancelled;
  } catch (...) {
    // Cleared on this way out too before the exception goes on; left set, the mark would still
    // stand when a single document is cancelled later.
    s.CallerModule.clear();
    throw;
  }
  s.CallerModule.clear();
  return r;
}

QString CancelAllReport(const TCancelAllResult& r) {
  return QStringLiteral("取消审核完成，共 ") + QString::number(r.total) + QStringLiteral(" 个单据，") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("取消审核 ") + QString::number(r.cancelled) +
         QStringLiteral(" 个单据，") + QStringLiteral("\r\n\r\n") + QStringLiteral("如果有未取消审核的单据，") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("请单独取消审核！");
}
