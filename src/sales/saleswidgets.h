#pragma once
// Widgets the sales dialogs share: the typing guard of partner and code fields and the
// customer panel over the customer list.
#include <QList>
#include <QString>
#include <functional>

#include "document/docwidgets.h"

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class TDataGrid;

// Drops typed characters that must not reach a partner, code or search field.
void GuardTyping(QLineEdit* e);

// A customer panel: a row of commands over the customer list. The caller puts its own
// controls into `top` before the two buttons "确定(F5)" and "退出(Esc)"; take runs on the
// first and on a double click, the second hides the panel.
struct TCustomerPanel {
  QFrame* frame;
  QHBoxLayout* top;
  TDataGrid* grid;
};
TCustomerPanel MakeCustomerPanel(QWidget* parent, const QString& name, const QList<TColumnSpec>& extraColumns, int minHeight,
                                 std::function<void()> take);

class QComboBox;
// The warehouses the operator may use, in id order: all of them, or with
// BindOperatorToWarehouse "1" (and a role other than the administrators') only those
// assigned to the operator.
void FillOperatorWarehouses(QComboBox* box);

// The grid as shown, to the workbook the operator chooses in a save dialog with the filter
// (always written as .xlsx); a failure is shown.
void ExportGridChosen(const TDataGrid* grid, const QString& filter);

class QDate;
// The preset periods of the date menus of the query lists ("今天(&T)" … "所有时间(&A)"), and
// the range of one of them; "所有时间" starts at allFrom.
QStringList PresetPeriodItems();
void PresetPeriod(int item, const QDate& today, const QDate& allFrom, QDate* from, QDate* to);

// Fills a customer panel's grid from the customer list and keeps the customers whose name,
// short code, code, telephone, contact or address holds the text; "全部客户" and
// "当前客户" count as nothing typed.
void FilterCustomerList(TDataGrid* grid, QString text);
