/*
 * Reads stored handovers from tzb_poshb and turns one of them into a printed receipt. The role
 * test appears twice, in the list of operator names and again in the query, so the query does not
 * rely on what the caller offered for choice. Printing goes by id alone: the row is fetched first,
 * then the template, then the columns are copied into its variables.
 */
#include "pos/poshbhistory.h"
#include "base/formats.h"
#include "base/rights.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "platform/report.h"
#include "pos/posreceipt.h"
#include "print/printdoc.h"

QStringList PosHandoverOperators() {
  if (!IsAdministratorRole()) return {Session().CurOperatorName};
  QStringList names{kAllPosOperators};
  TQuery q;
  OpenQuery(q, QStringLiteral("select a_name from tzb_admin order by id"));
  for (; !q.eof(); q.next()) names << q.value(0).toString();
  return names;
}

void OpenPosHandovers(TQuery& q, const QString& from, const QString& to, const QString& chosen) {
  QString sql = QStringLiteral("select * from tzb_poshb where jb_begintime>=? and jb_begintime<=?");
  // Only the start is tested, so a shift that starts at 22:00 on the last day and ends the next
  // morning is still listed.
  QVariantList p{from, DayEndText(to)};
  const QString name = IsAdministratorRole() ? chosen : Session().CurOperatorName;
  if (name != kAllPosOperators) {
    sql += QStringLiteral(" and a_name=?");
    p << name;
  }
  OpenQuery(q, sql + QStringLiteral(" order by id"), p);
}

QString PosHandoverTemplate() { return PosPaperTemplate(LoadPosPrintSettings(), QStringLiteral("jbxp")); }

// The row is checked before the template is loaded, so an unknown id throws while the report is
// still untouched.
void PreparePosHandoverReceipt(TReport& report, qint64 id) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_poshb where id=?"), {id});
  if (q.eof()) throw AppError(QStringLiteral("交班记录不存在！"));
  LoadReportTemplate(report, PosHandoverTemplate());
  // Left the template's variable, right the column. The names don't always match: xsje2 is filled
  // from jb_xfje.
  static const std::pair<const char*, const char*> vars[] = {
      {"aname", "a_name"},   {"czk", "jb_czkje"},   {"xj", "jb_xjje"},     {"thje", "jb_thje"},   {"yhk", "jb_yhkje"},
      {"rkje", "jb_rkje"},   {"djq", "jb_djqje"},   {"ckje", "jb_ckje"},   {"wx", "jb_wxje"},     {"zfb", "jb_zfbje"},
      {"xsje", "jb_xsje"},   {"note", "jb_note"},   {"mlje", "jb_mlje"},   {"zlje", "jb_zlje"},   {"xj2", "jb_xjje2"},
      {"yhk2", "jb_yhkje2"}, {"wx2", "jb_wxje2"},   {"zfb2", "jb_zfbje2"}, {"xsje2", "jb_xfje"},  {"zlje2", "jb_zlje2"},
      {"yjje", "jb_yjje"},   {"sjje", "jb_sjje"},   {"stime", "jb_begintime"}, {"etime", "jb_endtime"}};
  for (const auto& [var, column] : vars)
    report.setVariable(QString::fromLatin1(var), q.text(QString::fromLatin1(column)));
}

void PrintPosHandoverReceipt(qint64 id) {
  TReport report;
  PreparePosHandoverReceipt(report, id);
  // Without a settings row: the normal template, printed without preview.
  OutputPosReport(report, LoadPosPrintSettings(), 1);
}
