/*
 * Builds the customer panel and history grid of the sales dialogs and carries out commands on
 * their lists. List commands take gl_djh from the current or the shown rows and pass it to
 * printing or to the header dialog. The export and print commands catch exceptions and show their
 * text, so that a failure does not escape from a button's handler.
 */
#include "sales/saleswidgets.h"

#include "document/partnerpanel.h"
#include "document/docquery.h"

#include <QDate>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/xlsxexport.h"
#include "forms/formhost.h"
#include "print/printdoc.h"
#include "platform/widgets.h"
#include "base/sqlname.h"

// The frame belongs to parent, and grid and layout belong to the frame. The returned pointers are
// therefore not to be deleted and are valid as long as the frame lives.
TCustomerPanel MakeCustomerPanel(QWidget* parent, const QString& name, const QList<TColumnSpec>& extraColumns, int minHeight,
                                 std::function<void()> take) {
  TCustomerPanel p;
  p.frame = new QFrame(parent);
  p.frame->setObjectName(name);
  p.frame->setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(p.frame);
  // The two buttons are added first, so the caller has to insert its own controls at an index
  // before them; addWidget would put them behind.
  p.top = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), p.frame);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), p.frame);
  p.top->addWidget(ok);
  p.top->addWidget(exit);
  v->addLayout(p.top);
  p.grid = new TDataGrid(p.frame);
  QList<TColumnSpec> all = {{"kh_sn", "编号", 70},
                            {"kh_name", "客户名称", 160},
                            {"kh_lxr", "联系人", 70},
                            {"kh_tele", "联系电话", 100},
                            {"kh_address", "联系地址", 180}};
  SetupGridColumns(p.grid, all << extraColumns);
  ShowRowCountFooter(p.grid, QStringLiteral("kh_sn"));
  v->addWidget(p.grid);
  p.frame->setMinimumHeight(minHeight);
  // Starts hidden; the caller shows it when a customer is to be chosen.
  p.frame->hide();
  QObject::connect(ok, &QPushButton::clicked, p.frame, take);
  QObject::connect(exit, &QPushButton::clicked, p.frame, &QWidget::hide);
  // take is copied into both handlers, so whatever it captures must outlive the panel. The row
  // number is dropped, so take has to read the grid's current row itself.
  p.grid->onDoubleClick = [take](int) { take(); };
  return p;
}

// The row has no parent yet; the caller must add it to a layout, which then takes ownership.
QHBoxLayout* ButtonsAtRight(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* b : buttons) row->addWidget(b);
  return row;
}

void ExportGrid(const TDataGrid* grid) {
  const QString path = ChooseXlsxFile();
  // An empty path means no file was chosen, which is no error.
  if (path.isEmpty()) return;
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

namespace {
// Gives empty text when there is no current value; callers test for that before they act.
QString ListedNumber(const TDataGrid* list) { return list->currentValue(QStringLiteral("gl_djh")).toString(); }
}  // namespace

void PreviewListedDoc(const TDataGrid* list, const QString& templateName, const QString& kind, const QString& lineKind,
                      QWidget* owner) {
  const QString no = ListedNumber(list);
  if (no.isEmpty()) return;
  try {
    PreviewStoredDoc(templateName, no, kind, lineKind, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void PrintListedDocs(const TDataGrid* list, const QString& templateName, const QString& kind, const QString& lineKind) {
  QStringList numbers;
  // Takes the rows the grid shows, in that order, not the current one alone.
  for (int r : list->shownRows()) numbers << list->value(r, QStringLiteral("gl_djh")).toString();
  try {
    PrintStoredDocList(templateName, numbers, kind, lineKind);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void ChangeListedDocHeader(const TDataGrid* list, QWidget* owner) {
  const QString no = ListedNumber(list);
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  // The change dialog edits the header of the number handed over here.
  Session().PassedDocNo = no;
  // The number must stay set while the form runs. It is cleared afterwards so that a later opening
  // does not pick up this document.
  RunRegisteredForm(QStringLiteral("TF_ModiDateXs"), owner);
  Session().PassedDocNo.clear();
}

QStringList PresetPeriodItems() { return QueryDateMenuItems(); }

void PresetPeriod(int item, const QDate& today, const QDate& allFrom, QDate* from, QDate* to) {
  // item is the position in PresetPeriodItems, counted from 0. Item 7 takes just its start from
  // allFrom; its end still comes from the range.
  const QPair<QDate, QDate> r = QueryDateMenuRange(item, today);
  *from = item == 7 ? allFrom : r.first;
  *to = r.second;
}

void SetupSalesHistoryGrid(TDataGrid* grid) {
  SetupGridColumns(grid, {{"ls_xsrq", "销售日期", 130},
                          {"gl_djh", "单据号", 120},
                          {"ls_dj", "销售单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                          {"ls_dzl", "打折率", 60, ColumnKind::Rate, false, false, ColumnView::SalePrice},
                          {"ls_sl", "数量", 70, ColumnKind::Qty, false, true},
                          {"ls_zje", "总金额", 80, ColumnKind::Money, false, false, ColumnView::SalePrice}});
  // Comes after the setup because the column must exist before it can be looked up.
  if (!IsTrueText(Session().DiscountEnabled)) grid->columnByField(QStringLiteral("ls_dzl"))->setVisible(false);
}
