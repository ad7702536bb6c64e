// The cashier detail window "打印当前收银员“…”明细".
#include "pos/possyymx.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "pos/possyy.h"
#include "print/printdoc.h"
#include "sales/saleswidgets.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TF_Posxs_Syymx::TF_Posxs_Syymx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Posxs_Syymx"));
  setWindowTitle(QStringLiteral("打印当前收银员明细"));
  ApplyFormFont(this);
  resize(760, 560);
  sdate = new TDateEdit(this);
  eDate = new TDateEdit(this);
  btnSearch = new QPushButton(QStringLiteral("查询(F2)"), this);
  btnPrinmx = new QPushButton(QStringLiteral("打印明细(F3)"), this);
  btn_Export = new QPushButton(QStringLiteral("导出Excel(F4)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
  auto* strip = new QHBoxLayout;
  strip->addWidget(new QLabel(QStringLiteral("开始时间："), this));
  strip->addWidget(sdate);
  strip->addWidget(new QLabel(QStringLiteral("截止时间："), this));
  strip->addWidget(eDate);
  // Without this a QDialog would let Enter in a date box press one of these buttons.
  for (QPushButton* b : {btnSearch, btnPrinmx, btn_Export, btnExit}) {
    b->setAutoDefault(false);
    strip->addWidget(b);
  }
  strip->addStretch(1);
  cxGrid1 = new TDataGrid(this);
  cxGrid1->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 140);
  cxGrid1->addColumn(QStringLiteral("gname"), QStringLiteral("商品名称"), 260);
  cxGrid1->addColumn(QStringLiteral("sl"), QStringLiteral("商品数量"), 110);
  cxGrid1->addColumn(QStringLiteral("zje"), QStringLiteral("商品金额"), 130);
  // The query groups by goods code, so counting rows gives the number of different items.
  cxGrid1->column(0).summary().setKind(SummaryKind::Count);
  cxGrid1->column(0).summary().setPrefix(QStringLiteral("品种："));
  cxGrid1->column(2).summary().setKind(SummaryKind::Sum);
  cxGrid1->column(3).summary().setKind(SummaryKind::Sum);
  cxGrid1->setFooterVisible(true);
  auto* note = new QLabel(QStringLiteral("说明：查询的商品总金额不包括抹零金额"), this);
  note->setStyleSheet(QStringLiteral("color: #c00000;"));
  auto* v = new QVBoxLayout(this);
  v->addLayout(strip);
  v->addWidget(cxGrid1, 1);
  v->addWidget(note);
  // Buttons and function keys both call the handlers through TApplication::guarded, so an action
  // behaves the same however it is started.
  QObject::connect(btnSearch, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSearchClick(); }); });
  QObject::connect(btnPrinmx, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnPrinmxClick(); }); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnExportClick(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  // These widgets can use up a key press before the dialog sees it, so the dialog looks at their
  // keys first through eventFilter.
  for (QWidget* w : {static_cast<QWidget*>(sdate), static_cast<QWidget*>(eDate), static_cast<QWidget*>(cxGrid1->view())})
    w->installEventFilter(this);
}

// A dialog gets a show event each time it appears again; shown_ keeps the dates the cashier has
// chosen from being reset to today.
void TF_Posxs_Syymx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!shown_) FormShow();
}

// shown_ is set at the start, so an exception from the first search does not make the next show
// event run the setup again. The dates must be filled before the search, which reads them from the
// boxes.
void TF_Posxs_Syymx::FormShow() {
  shown_ = true;
  setWindowTitle(QStringLiteral("打印") + PosCashierDetailTitle(Session().CurOperatorName));
  sdate->setDate(QDate::currentDate());
  eDate->setDate(QDate::currentDate());
  FormatQtyColumn(cxGrid1->column(2));
  FormatQtySummary(cxGrid1->column(2).summary());
  FormatMoneyColumn(cxGrid1->column(3));
  FormatMoneySummary(cxGrid1->column(3).summary());
  btnSearchClick();
}

// The cashier is always the logged-in operator, as in the title and the print. The query is handed
// over to the grid by move, so q is not to be used afterwards.
void TF_Posxs_Syymx::btnSearchClick() {
  TQuery q;
  OpenPosCashierDetail(q, Session().CurOperatorName, sdate->dateText(), eDate->dateText());
  ShowQueryInGrid(cxGrid1, std::move(q));
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(0);
}

// Works from the grid, so rows that are not shown are left out of the print.
void TF_Posxs_Syymx::btnPrinmxClick() {
  TReport report;
  PreparePosCashierDetailReport(report, *cxGrid1, Session().CurOperatorName, sdate->dateText(), eDate->dateText());
  ShowReport(report, this);
}

// An empty list is passed over without a message.
void TF_Posxs_Syymx::btnExportClick() {
  if (cxGrid1->rowCount() > 0) ExportGrid(cxGrid1);
}

// Returns true when the key was used. Both callers rely on this: the filter then keeps the key
// from the focused widget, and keyPressEvent keeps it from QDialog.
bool TF_Posxs_Syymx::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_F2: TApplication::guarded([this] { btnSearchClick(); }); return true;
    case Qt::Key_F3: TApplication::guarded([this] { btnPrinmxClick(); }); return true;
    case Qt::Key_F4: TApplication::guarded([this] { btnExportClick(); }); return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
  }
}

// Receives keys from widgets without the filter, such as the buttons, and those the filtered
// widgets ignored. Keys that are not used here keep QDialog's own handling.
void TF_Posxs_Syymx::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// Returning false passes the event on, so typing in the date boxes and moving in the grid work as
// usual.
bool TF_Posxs_Syymx::eventFilter(QObject*, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  return FormKeyDown(static_cast<QKeyEvent*>(e)->key());
}
