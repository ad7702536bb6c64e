/*
 * Prints the rows held by a production list grid through a report template, and loads such a grid
 * from a SQL statement; the printed data set comes from the grid, not from a second statement.
 */
#include "production/prodlistprint.h"

#include "base/datamodule.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printvars.h"

void PrintProductionList(const QString& templateName, const TDataGrid* grid, QWidget* owner, const QString& date1,
                         const QString& date2, bool evenEmpty) {
  // evenEmpty lifts only the row check; a null grid still ends here.
  if (!grid || (grid->rowCount() == 0 && !evenEmpty)) return;
  try {
    TReport report;
    LoadReportTemplate(report, templateName);
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    ApplyPrintVars(report, v);
    // An empty date leaves the template's variable unset instead of giving it an empty text.
    if (!date1.isEmpty()) report.setVariable(QStringLiteral("date1"), date1);
    if (!date2.isEmpty()) report.setVariable(QStringLiteral("date2"), date2);
    report.setDataset(templateName, grid->fields(), ListRowsForPrint(grid));
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void FillProductionGrid(TDataGrid* grid, const QString& sql, const QVariantList& params, qint64 keepId) {
  TQuery q;
  OpenQuery(q, sql, params);
  FillGrid(grid, std::move(q), keepId);
}
