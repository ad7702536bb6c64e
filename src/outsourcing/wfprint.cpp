/*
 * Builds the outsourcing printouts by loading a report template, filling its named variables,
 * attaching rows and, for a stored document or the pending list, showing the result. Both document
 * printouts choose their template by the session's cost-price right. A failure while showing is
 * caught and put in a message box, whereas draft preparation lets exceptions reach its caller,
 * which also does the showing.
 */
#include "outsourcing/wfprint.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "document/docmenus.h"

void SetProcessorPrintVars(TPrintVars& v) {
  TQuery g;
  // The lowest id wins if the supplier number occurs more than once.
  OpenQuery(g, QStringLiteral("select ghs_name, ghs_lxr, ghs_tele, ghs_address from tzb_ghsxx where ghs_sn=? order by id limit 1"),
            {Session().PickSupplierSn});
  v.set(QStringLiteral("ghsName"), g.text(QStringLiteral("ghs_name")));
  v.set(QStringLiteral("ghsLxr"), g.text(QStringLiteral("ghs_lxr")));
  v.set(QStringLiteral("ghsTele"), g.text(QStringLiteral("ghs_tele")));
  v.set(QStringLiteral("ghsAddress"), g.text(QStringLiteral("ghs_address")));
}

void ShowStoredOutsourcingDoc(QWidget* owner, const QString& number, const QString& base, const QString& kind) {
  if (number.isEmpty()) return;
  try {
    TReport report;
    // Without the cost-price right, base "wfshd" loads "wfshd2", so both templates must exist.
    LoadReportTemplate(report, Session().CanSeeCostPrice ? base : base + QStringLiteral("2"));
    PrepareStoredDocPrint(report, number, kind, kind);
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void PrintOutsourcingPendingList(QWidget* owner, const TDataGrid* list, const QString& listTemplate) {
  if (list->rowCount() == 0) return;
  try {
    TReport report;
    LoadReportTemplate(report, listTemplate);
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    ApplyPrintVars(report, v);
    // Template and dataset share one name, so renaming the template means renaming the dataset
    // inside it as well.
    report.setDataset(listTemplate, list->fields(), ListRowsForPrint(list));
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void PrepareOutsourcingDraftPrint(TReport& report, const QString& base, const QString& kind,
                                  const TOutsourcingDraftHeader& h, const std::function<void(TPrintVars&)>& more) {
  LoadReportTemplate(report, Session().CanSeeCostPrice ? base : base + QStringLiteral("2"));
  TPrintVars v;
  SetCompanyPrintVars(v, true);
  v.set(QStringLiteral("gldjh"), h.number);
  v.set(QStringLiteral("uName"), h.handler);
  v.set(QStringLiteral("jhDate"), h.date);
  v.set(h.placeVar, h.place);
  v.set(QStringLiteral("Note"), h.note.trimmed());
  // Runs after the header variables and before the processor's, so it can build on the former but
  // should not set the four ghs names.
  if (more) more(v);
  SetProcessorPrintVars(v);
  ApplyPrintVars(report, v);
  const TPrintSql lines = BuildPrintLinesSql(h.number, kind);
  // The rows travel through the shared Q_GoodsPrin query, which must be opened before
  // BindPrintQuery because that call is given just the report.
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  BindPrintQuery(report);
}
