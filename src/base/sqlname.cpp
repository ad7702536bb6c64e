#include "base/sqlname.h"

#include <QRegularExpression>

#include "platform/apperror.h"

QString SqlName(const QString& name) {
  static const QRegularExpression re(
      QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
  if (!re.match(name).hasMatch()) throw AppError(QStringLiteral("无效的数据表或字段名：%1").arg(name));
  return name;
}

QString SqlOrderBy(const QString& orderBy) {
  static const QRegularExpression re(QStringLiteral(
      "^\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*(?:\\s+(?:asc|desc))?"
      "(?:\\s*,\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*(?:\\s+(?:asc|desc))?)*\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  if (!re.match(orderBy).hasMatch()) throw AppError(QStringLiteral("无效的排序字段：%1").arg(orderBy));
  return orderBy;
}
