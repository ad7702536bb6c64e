/*
 * Builds the filter rows of the finance windows, fills their grids from a statement and opens
 * print previews. A choice in the date menu goes to the caller's preset function, which can hand
 * the item to ApplyDatePreset with the two editors from AddDateRange. The previews prepare and
 * show the report inside one try, so an AppError from any step ends as a message.
 */
#include "forms/datemenu.h"
#include "finance/financewidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "masterdata/partnerprint.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/widgets.h"
#include "shell/viewloglogic.h"

// Both output pointers must be non-null; they are filled before the menu is built. The owner is
// the Qt parent of the new widgets and deletes them.
void AddDateRange(QHBoxLayout* row, QWidget* owner, TDateEdit** from, TDateEdit** to,
                  const std::function<void(int)>& preset) {
  row->addWidget(new QLabel(QStringLiteral("查询日期："), owner));
  *from = new TDateEdit(owner);
  *to = new TDateEdit(owner);
  for (TDateEdit* d : {*from, *to}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  row->addWidget(*from);
  row->addWidget(new QLabel(QStringLiteral("至"), owner));
  row->addWidget(*to);
  auto* b = new QPushButton(owner);
  b->setFixedWidth(28);
  b->setMenu(BuildDateMenu(owner, preset));
  row->addWidget(b);
}

void ApplyDatePreset(int item, TDateEdit* from, TDateEdit* to) {
  // Today is read when the item is chosen, so a window left open past midnight uses the new day.
  const auto [a, b] = QueryDateMenuRange(item, QDate::currentDate());
  from->setDate(a);
  to->setDate(b);
}

QComboBox* AddLabeledCombo(QHBoxLayout* row, QWidget* owner, const QString& caption, int minWidth) {
  row->addWidget(new QLabel(caption, owner));
  auto* box = new QComboBox(owner);
  box->setMinimumWidth(minWidth);
  row->addWidget(box);
  return box;
}

// Parameters must be in the order of the statement's placeholders. Unlike the previews, an error
// is not caught here and reaches the caller.
void ShowStatement(TDataGrid* grid, const QString& sql, const QVariantList& params) {
  TQuery q;
  OpenQuery(q, sql, params);
  ShowQueryInGrid(grid, q);
}

void PreviewFinanceList(const QString& templateName, const TDataGrid& grid, const QDate& from, const QDate& to,
                        QWidget* parent) {
  try {
    TReport report;
    PrepareListReport(report, templateName, grid);
    report.setVariable(QStringLiteral("date1"), from.toString(QStringLiteral("yyyy-MM-dd")));
    report.setVariable(QStringLiteral("date2"), to.toString(QStringLiteral("yyyy-MM-dd")));
    ShowReport(report, parent);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

void PreviewWithVariables(const QString& templateName, const QMap<QString, QString>& vars, QWidget* parent) {
  try {
    TReport report;
    LoadReportTemplate(report, templateName);
    // An empty map sets nothing, and the template is still shown.
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) report.setVariable(it.key(), it.value());
    ShowReport(report, parent);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}
