// The log viewer "查看日志".
#include "forms/datemenu.h"
#include "shell/viewlogform.h"

#include "base/gridquery.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "forms/formhost.h"
#include "print/gridprint.h"
#include "shell/viewloglogic.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_ViewLog::TF_ViewLog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("查看日志"));
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  btnClear = MakeButton(QStringLiteral("清空"), this);
  auto* ex = MakeButton(QStringLiteral("退出"), this);
  bar->addWidget(btnClear);
  bar->addWidget(ex);
  bar->addStretch();
  v->addLayout(bar);
  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(QStringLiteral("日志记录的时间段："), this));
  dateFrom = new TDateEdit(this);
  dateTo = new TDateEdit(this);
  filter->addWidget(dateFrom);
  filter->addWidget(new QLabel(QStringLiteral("至"), this));
  filter->addWidget(dateTo);
  auto* menuBtn = new QToolButton(this);
  menuBtn->setText(QStringLiteral("▼"));
  filter->addWidget(menuBtn);
  filter->addWidget(new QLabel(QStringLiteral("输入日志记录的相关内容进行查询："), this));
  tkey = new QLineEdit(this);
  tkey->setPlaceholderText(QStringLiteral("回车键开始查询"));
  filter->addWidget(tkey);
  auto* go = MakeButton(QStringLiteral("查询(F2)"), this);
  filter->addWidget(go);
  v->addLayout(filter);
  grid = new TDataGrid(this);
  // The row count stands under this column, in the footer switched on below.
  TGridColumn& c = grid->addColumn(QStringLiteral("log_time"), QStringLiteral("日志日期"), 150);
  c.summary().setKind(SummaryKind::Count);
  c.summary().setPrefix(QStringLiteral("记录数："));
  grid->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 100);
  grid->addColumn(QStringLiteral("log_note"), QStringLiteral("日志内容"), 420);
  grid->setFooterVisible(true);
  FitGridToColumns(grid);
  v->addWidget(grid);

  // The menu is built once and reused; a choice comes back as an item number to menuItemClick.
  dateMenu = BuildDateMenu(this, [this](int i) { menuItemClick(i); });
  connect(menuBtn, &QToolButton::clicked, this, [this, menuBtn] { dateMenu->popup(menuBtn->mapToGlobal(QPoint(0, menuBtn->height()))); });
  connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
  connect(ex, &QPushButton::clicked, this, [this] { close(); });
  connect(go, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  DropOddCharacters(tkey);
  // FormShow reads and sets the buttons, dates, key field and grid, so it can run only after all
  // of them exist. The window therefore opens with its first search done.
  FormShow();
  FitWindowToScreen(this);
}

// Resets the filter to the current month so far: opened on the 15th, it lists the 1st to the 15th,
// with no search text.
void TF_ViewLog::FormShow() {
  ApplyFormFont(this);
  // Hiding the button is only for show; ClearLog tests the right again itself.
  btnClear->setVisible(HasRight(QStringLiteral("qtcz"), 13));
  const QDate today = QDate::currentDate();
  dateFrom->setDate(QDate(today.year(), today.month(), 1));
  dateTo->setDate(today);
  tkey->clear();
  btnSearchClick();
}

// Reads the filter controls afresh on each call. A start date after the end date matches no row
// and gives an empty list.
void TF_ViewLog::btnSearchClick() {
  TQuery q;
  SearchLog(q, dateFrom->date(), dateTo->date(), tkey->text());
  ShowQueryInGrid(grid, q);
}

// Both dates are set before the one search, so no list for a half-changed range is loaded.
void TF_ViewLog::menuItemClick(int item) {
  const auto [from, to] = QueryDateMenuRange(item, QDate::currentDate());
  dateFrom->setDate(from);
  dateTo->setDate(to);
  btnSearchClick();
}

// An empty grid makes ClearLog stop before its question. A confirmed clearing deletes the whole
// log, not just the rows the filter shows, and only then is the list read again.
void TF_ViewLog::btnClearClick() {
  if (ClearLog(grid->shownRows().empty())) btnSearchClick();
}

void TF_ViewLog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnSearchClick();
  // The cast lets close(), which returns bool, stand in the return of a void function.
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// The maintenance panel opens the viewer by this text, so both places must use the same name.
void RegisterViewLogForm() {
  RegisterForm(QStringLiteral("TF_ViewLog"), [](QWidget* o) -> QDialog* { return new TF_ViewLog(o); });
}
