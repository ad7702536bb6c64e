/*
 * Reads a data grid out for its list page, either as plain rows or as a workbook saved where the
 * user chooses.
 */
#include "document/docmenus.h"

#include "document/docquery.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"

#include <QMenu>
#include <QToolButton>

std::vector<QVariantList> ListRowsForPrint(const TDataGrid* grid) {
  std::vector<QVariantList> rows;
  rows.reserve(grid->rowCount());
  for (int r = 0; r < grid->rowCount(); ++r) {
    QVariantList row;
    for (int c = 0; c < grid->fields().size(); ++c) row << grid->value(r, c);
    rows.push_back(row);
  }
  return rows;
}

QString ExportShownList(const TDataGrid* grid) {
  // An empty result covers a null grid, no rows, no file chosen and a failed export alike, so
  // callers cannot tell these apart.
  if (!grid || grid->rowCount() == 0) return {};
  const QString path = ChooseXlsxFile();
  if (path.isEmpty()) return {};
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return {};
  }
  return path;
}
