/*
 * Turns a list grid into a template report for display, or writes it to an xlsx file.
 */
#include "masterdata/partnerprint.h"
#include "print/gridprint.h"

#include "base/session.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"

void PrepareListReport(TReport& report, const QString& templateName, const TDataGrid& grid) {
  PrepareGridReport(report, templateName, grid, {});
}

void PrintListGrid(const QString& templateName, const TDataGrid& grid, QWidget* parent) {
  TReport report;
  PrepareListReport(report, templateName, grid);
  // The report is a local and ends with this function.
  ShowReport(report, parent);
}

void ExportListGrid(const TDataGrid& grid) {
  const QString path = ChooseXlsxFile();
  // Without a path nothing is exported, and the caller is not told.
  if (path.isEmpty()) return;
  ExportGridToXlsx(grid, path);
}
