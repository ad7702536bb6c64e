/*
 * Turns the shown rows of a grid, or rows made by the caller, into a filled report or a workbook,
 * and holds two helpers for search boxes. The grid functions copy the rows with ShownGridRows and
 * pass them to the row-based ones, so both ways share the loading of the template and the company
 * variables.
 */
#include "print/gridprint.h"

#include "base/session.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"

#include <QLineEdit>
#include <QRegularExpression>

std::vector<QVariantList> ShownGridRows(const TDataGrid& grid) {
  std::vector<QVariantList> rows;
  const int n = int(grid.fields().size());
  for (int r : grid.shownRows()) {
    QVariantList row;
    // Values follow the order of grid.fields(), which PrepareGridReport passes along as the names;
    // the two must stay in step.
    for (int f = 0; f < n; ++f) row << grid.value(r, f);
    rows.push_back(row);
  }
  return rows;
}

void PrepareRowsReport(TReport& report, const QString& templateName, const QStringList& fields,
                       std::vector<QVariantList> rows, const TReportVars& vars) {
  LoadReportTemplate(report, templateName);
  const TSessionState& s = Session();
  const TReportVars company{{QStringLiteral("comName"), s.CompanyName},     {QStringLiteral("comTele"), s.CompanyTele},
                            {QStringLiteral("comLxr"), s.CompanyContact},   {QStringLiteral("comNote"), s.CompanyNote},
                            {QStringLiteral("comAddress"), s.CompanyAddress}};
  for (const auto& v : company + vars) report.setVariable(v.first, v.second);
  report.setDataset(kPrintDataset, fields, std::move(rows));
}

void PrepareGridReport(TReport& report, const QString& templateName, const TDataGrid& grid, const TReportVars& vars) {
  PrepareRowsReport(report, templateName, grid.fields(), ShownGridRows(grid), vars);
}

void PreviewGridReport(const QString& templateName, const TDataGrid& grid, const TReportVars& vars, QWidget* parent) {
  // Tested before the template is loaded, so an empty list opens no preview and cannot fail on a
  // template.
  if (grid.shownRows().empty()) return;
  TReport report;
  PrepareGridReport(report, templateName, grid, vars);
  ShowReport(report, parent);
}

void PreviewRowsReport(const QString& templateName, const QStringList& fields, std::vector<QVariantList> rows,
                       const TReportVars& vars, QWidget* parent) {
  if (rows.empty()) return;
  TReport report;
  PrepareRowsReport(report, templateName, fields, std::move(rows), vars);
  ShowReport(report, parent);
}

void ExportShownGrid(const TDataGrid& grid) {
  if (grid.shownRows().empty()) return;
  const QString path = ChooseXlsxFile();
  // No file chosen means nothing is written.
  if (path.isEmpty()) return;
  ExportGridToXlsx(grid, path);
}

void FilterGridByText(TDataGrid* grid, const QStringList& fields, const QString& text) {
  // The filter outlives this call, so the fields and text are captured by value; the grid is
  // captured as a pointer. Empty text is contained in any value, so it shows all rows as long as
  // at least one field is given.
  grid->setFilter([grid, fields, text](int row) {
    for (const QString& f : fields)
      if (grid->value(row, f).toString().contains(text, Qt::CaseInsensitive)) return true;
    return false;
  });
}

void DropOddCharacters(QLineEdit* box) {
  // Typing "a%b" leaves "ab". setText does not emit textEdited, so the correction does not trigger
  // itself.
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& t) {
    QString s = t;
    s.remove(QRegularExpression(QStringLiteral("[!\"%&',=?@\\[\\\\\\]^]")));
    if (s != t) box->setText(s);
  });
}
