/*
 * Builds a bracketed SQL condition for a search box and appends its values to the caller's list.
 * The placeholders are positional, so the condition must stand in the statement where its values
 * fall in that list.
 */
#include "shell/keyfilter.h"

QString KeyFilterSql(const QStringList& columns, const QString& key, QVariantList& params) {
  QString sql = QStringLiteral("(?=''");
  // One value for the empty-key test and one per column: two columns append the key three times.
  params << key;
  for (const QString& c : columns) {
    sql += QStringLiteral(" or instr(lower(ifnull(") + c + QStringLiteral(",'')),lower(?))>0");
    params << key;
  }
  return sql + QLatin1Char(')');
}
