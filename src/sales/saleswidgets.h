#pragma once
// Widgets the sales dialogs share: the typing guard of partner and code fields and the
// customer panel over the customer list.
#include <QList>
#include <QString>
#include <functional>

#include "base/lookups.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class TDataGrid;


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
class QLabel;
class QPushButton;

// The grid as shown, to the .xlsx workbook the operator chooses.
void ExportGrid(const TDataGrid* grid);

// Commands of a pending list that differ only by the document kind (the number is the
// list's current gl_djh): the preview of the chosen document, continuous printing of every
// listed one, and the header change of the chosen one (with CanChangeDocDate). Failures are
// shown.
void PreviewListedDoc(const TDataGrid* list, const QString& templateName, const QString& kind, const QString& lineKind,
                      QWidget* owner);
void PrintListedDocs(const TDataGrid* list, const QString& templateName, const QString& kind, const QString& lineKind);
void ChangeListedDocHeader(const TDataGrid* list, QWidget* owner);


// A row of buttons standing at its right end.
QHBoxLayout* ButtonsAtRight(std::initializer_list<QWidget*> buttons);

class QDate;
// The preset periods of the date menus of the query lists ("今天(&T)" … "所有时间(&A)"), and
// the range of one of them; "所有时间" starts at allFrom.
QStringList PresetPeriodItems();
void PresetPeriod(int item, const QDate& today, const QDate& allFrom, QDate* from, QDate* to);

// The grid "客户消费该商品记录" of the sales, return and exchange line dialogs: 销售日期, 单据号,
// 销售单价 (before the line's discount), 打折率, 数量, 总金额, so that a row's price, rate and
// quantity give its total. Prices only for operators who may see them; the rate only while
// discounts are in use. Applied again at every showing (the operator or the settings may have
// changed); the query must deliver ls_xsrq, gl_djh, ls_dj, ls_dzl, ls_sl and ls_zje.
void SetupSalesHistoryGrid(TDataGrid* grid);
