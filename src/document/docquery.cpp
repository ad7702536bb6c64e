#include "document/docquery.h"

#include "base/session.h"
#include "ledger/unpost.h"

QStringList QueryDateMenuItems() {
  return {QStringLiteral("今天(&T)"),   QStringLiteral("昨天(&U)"), QStringLiteral("前天(&V)"),
          QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QStringLiteral("本月(&Y)"),
          QStringLiteral("上月(&Z)"),   QStringLiteral("所有时间(&A)")};
}

QPair<QDate, QDate> QueryDateMenuRange(int item, const QDate& today) {
  const QDate monthStart(today.year(), today.month(), 1);
  const QDate prevMonthStart = monthStart.addMonths(-1);
  switch (item) {
    case 0: return {today, today};
    case 1: return {today.addDays(-1), today.addDays(-1)};
    case 2: return {today.addDays(-2), today.addDays(-2)};
    case 3: return {today.addDays(-7), today};
    case 4: return {prevMonthStart, today};
    case 5: return {monthStart, today};
    case 6: return {prevMonthStart, monthStart.addDays(-1)};
    default: return {QDate(2000, 1, 1), QDate(9999, 12, 31)};
  }
}

QStringList QueryDateMenuItemsWithMonths() {
  QStringList items = QueryDateMenuItems();
  items.insert(items.size() - 1, QStringLiteral("最近6个月(&6)"));
  items.insert(items.size() - 1, QStringLiteral("最近12个月(&1)"));
  return items;
}

QPair<QDate, QDate> QueryDateMenuRangeWithMonths(int item, const QDate& today) {
  const int plain = int(QueryDateMenuItems().size()) - 1;  // the items before "所有时间"
  if (item < plain) return QueryDateMenuRange(item, today);
  const QDate monthStart(today.year(), today.month(), 1);
  if (item == plain) return {monthStart.addMonths(-6), today};
  if (item == plain + 1) return {monthStart.addMonths(-12), today};
  return QueryDateMenuRange(plain, today);
}

QVariantList QueryRangeParams(const QDate& from, const QDate& to) {
  return {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
}

bool CancelApprovalOf(const QString& number) {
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
