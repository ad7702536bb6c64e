#include "masterdata/partnerprint.h"

#include "base/session.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"

void PrepareListReport(TReport& report, const QString& templateName, const TDataGrid& grid) {
  LoadReportTemplate(report, templateName);
  const TSessionState& s = Session();
  report.setVariable(QStringLiteral("comName"), s.CompanyName);
  report.setVariable(QStringLiteral("comTele"), s.CompanyTele);
  report.setVariable(QStringLiteral("comLxr"), s.CompanyContact);
  report.setVariable(QStringLiteral("comNote"), s.CompanyNote);
  report.setVariable(QStringLiteral("comAddress"), s.CompanyAddress);
  std::vector<QVariantList> rows;
  const int n = int(grid.fields().size());
  for (int r : grid.shownRows()) {
    QVariantList row;
    for (int f = 0; f < n; ++f) row << grid.value(r, f);
    rows.push_back(row);
  }
  report.setDataset(kPrintDataset, grid.fields(), std::move(rows));
}

void PrintListGrid(const QString& templateName, const TDataGrid& grid, QWidget* parent) {
  TReport report;
  PrepareListReport(report, templateName, grid);
  ShowReport(report, parent);
}

void ExportListGrid(const TDataGrid& grid) {
  const QString path = ChooseXlsxFile();
  if (path.isEmpty()) return;
  ExportGridToXlsx(grid, path);
}
