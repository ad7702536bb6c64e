#pragma once
// What the finance windows share: toolbar buttons, the date range with its preset menu, and
// showing a statement's rows in a grid.
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <functional>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QWidget;
class TDataGrid;
class TDateEdit;

// "查询日期：" from "至" to, and the preset button whose items call preset(item).
void AddDateRange(QHBoxLayout* row, QWidget* owner, TDateEdit** from, TDateEdit** to,
                  const std::function<void(int item)>& preset);
// Sets the pair to a preset item's range.
void ApplyDatePreset(int item, TDateEdit* from, TDateEdit* to);
// A labelled combo box appended to the row.
QComboBox* AddLabeledCombo(QHBoxLayout* row, QWidget* owner, const QString& caption, int minWidth = 110);
void ShowStatement(TDataGrid* grid, const QString& sql, const QVariantList& params);
// Previews the grid's shown rows through a list template with the company variables and the
// range as date1/date2 (yyyy-MM-dd); a missing template is reported, nothing is shown.
void PreviewFinanceList(const QString& templateName, const TDataGrid& grid, const QDate& from, const QDate& to,
                        QWidget* parent);
// Previews a template filled with the given variables (receipts and vouchers).
void PreviewWithVariables(const QString& templateName, const QMap<QString, QString>& vars, QWidget* parent);
