/*
 * Builds the parts of a statement that cannot be bound as values: identifiers, sort lists and LIKE
 * conditions. SqlName and SqlOrderBy return their argument unchanged when it fits the pattern and
 * throw AppError otherwise, so an empty name throws too. The Like functions come in pairs: one
 * escapes the text to bind, the other writes the condition that declares the escape character.
 */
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

QString LikeEscaped(const QString& text) {
  QString t = text;
  // The backslash goes first; done later, it would double the ones just added for % and _. "a_5%"
  // becomes "a\_5\%".
  t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return t;
}

QString LikeContains(const QString& text) { return QLatin1Char('%') + LikeEscaped(text) + QLatin1Char('%'); }

QString LikeStartsWith(const QString& text) { return LikeEscaped(text) + QLatin1Char('%'); }

QString LikeCond(const QString& column) { return column + QStringLiteral(" like ? escape '\\'"); }

QString LikeAnyCond(const QStringList& columns) {
  QStringList parts;
  for (const QString& c : columns) parts << LikeCond(c);
  return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Commas around both sides make the match whole-entry: ",0001," is not found in
// ",100001,100002,,". "?" bypasses SqlName, which would refuse it.
QString WarehouseOperatorCond(const QString& column, const QString& serial) {
  // nullif: an empty serial makes the searched text null, and the condition false.
  return QStringLiteral("instr(','||coalesce(%1,'')||',', ','||nullif(%2,'')||',') > 0")
      .arg(SqlName(column), serial == QLatin1String("?") ? serial : SqlName(serial));
}
