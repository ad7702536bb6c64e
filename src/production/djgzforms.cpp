// TF_Cpzz "单据追踪": read-only.
#include "production/djgzforms.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "production/djgzlogic.h"
#include "production/prodlistprint.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace djgzforms_detail {
// Read-only tracking dialog with two pages: sales orders with the lines of the current order below
// them, and a production-number list covering several kinds of document. Each search builds its
// SQL from that page's two dates and key text, then fills a grid whose columns were set up in the
// constructor. Showing the dialog resets both pages' filters and runs the sales search. Asking for
// an order's details copies the date range and its production number to the second page, and the
// page change starts the search there.
QDate lastMonthStartDjgz() { return QDate::currentDate().addMonths(-1).addDays(1 - QDate::currentDate().addMonths(-1).day()); }

// setShspList and btn_CkmxClick read cells by the keys gl_djh, kh_name and ls_fdmc, so renaming
// one of these here also means changing those methods.
QList<TColumnSpec> salesColumnsDjgz() {
  return {{"gl_djh", "单据号", 115},
          {"ls_fdmc", "制造单号", 95},
          {"ls_xsrq", "开单日期", 85},
          {"kh_name", "客户名称", 140},
          {"ck_name", "仓库", 80},
          {"u_name", "业务员", 60},
          {"ls_yfje", "应收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_sfje", "实收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_ckrq", "交货日期", 85},
          {"ls_note", "备注", 120},
          {"a_name", "操作员", 60}};
}

QList<TColumnSpec> lineColumnsDjgz() {
  return {{"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 160},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 50},
          {"ls_sl", "数量", 70, ColumnKind::Qty, false, true},
          {"ls_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_cksl", "已出库", 70, ColumnKind::Qty, false, true},
          {"kc_sl", "库存", 70, ColumnKind::Qty},
          {"g_sccs", "生产厂商", 90},
          {"g_bz", "备注", 100}};
}

// The zzdh column has the same heading as ls_fdmc in the sales grid; btn_CkmxClick carries the
// number from that grid to this page's search.
QList<TColumnSpec> trackColumnsDjgz() {
  return {{"zzdh", "制造单号", 95},
          {"djlx", "单据类型", 75},
          {"gl_djh", "单据号", 115},
          {"rq", "开单日期", 85},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80},
          {"danwei", "相关单位", 120},
          {"ck_name", "仓库", 80},
          {"ls_sl", "数量", 70, ColumnKind::Qty, false, true},
          {"zt", "状态", 60},
          {"u_name", "经办人", 60}};
}
}  // namespace djgzforms_detail

using namespace djgzforms_detail;

// Builds the widgets, columns and connections but loads no data; the first query runs from
// FormActivate when the dialog is shown.
TF_Cpzz::TF_Cpzz(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cpzz"));
  setWindowTitle(QStringLiteral("单据追踪"));
  resize(1180, 640);
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget;
  v->addWidget(cxPage);

  auto* p1 = new QWidget;
  cxPage->addTab(p1, QStringLiteral("销售订单"));
  auto* v1 = new QVBoxLayout(p1);
  auto* t1 = new QHBoxLayout;
  v1->addLayout(t1);
  tdate11 = new TDateEdit(lastMonthStartDjgz());
  tdate12 = new TDateEdit(QDate::currentDate());
  tKey = new QLineEdit;
  tKey->setMinimumWidth(140);
  auto* search1 = new QPushButton(QStringLiteral("查询(F2)"));
  auto* ckmx = new QPushButton(QStringLiteral("查看明细"));
  auto* export1 = new QPushButton(QStringLiteral("导出"));
  auto* exit1 = new QPushButton(QStringLiteral("退出"));
  t1->addWidget(new QLabel(QStringLiteral("开单日期：")));
  t1->addWidget(tdate11);
  t1->addWidget(new QLabel(QStringLiteral("至")));
  t1->addWidget(tdate12);
  t1->addWidget(MakeDateMenuButton(p1, tdate11, tdate12, [this] { btnSearch1Click(); }, QueryDateMenuRange));
  t1->addWidget(new QLabel(QStringLiteral("单据号/制造单号：")));
  t1->addWidget(tKey);
  t1->addStretch();
  for (QPushButton* b : {search1, ckmx, export1, exit1}) t1->addWidget(b);
  gridSales = new TDataGrid(p1);
  v1->addWidget(gridSales, 1);
  LabelDjh = new QLabel;
  v1->addWidget(LabelDjh);
  gridLines = new TDataGrid(p1);
  gridLines->setMinimumHeight(150);
  // Added without a stretch factor, so the sales grid takes the spare height while resizeEvent
  // sets this one's height.
  v1->addWidget(gridLines);

  auto* p2 = new QWidget;
  cxPage->addTab(p2, QStringLiteral("制造单查询"));
  auto* v2 = new QVBoxLayout(p2);
  auto* t2 = new QHBoxLayout;
  v2->addLayout(t2);
  tdate21 = new TDateEdit(lastMonthStartDjgz());
  tdate22 = new TDateEdit(QDate::currentDate());
  tkey2 = new QLineEdit;
  tkey2->setMinimumWidth(140);
  auto* search2 = new QPushButton(QStringLiteral("查询(F2)"));
  auto* export2 = new QPushButton(QStringLiteral("导出"));
  auto* exit2 = new QPushButton(QStringLiteral("退出"));
  t2->addWidget(new QLabel(QStringLiteral("开单日期：")));
  t2->addWidget(tdate21);
  t2->addWidget(new QLabel(QStringLiteral("至")));
  t2->addWidget(tdate22);
  t2->addWidget(MakeDateMenuButton(p2, tdate21, tdate22, [this] { btnSearch2Click(); }, QueryDateMenuRange));
  t2->addWidget(new QLabel(QStringLiteral("单据号/制造单号：")));
  t2->addWidget(tkey2);
  t2->addStretch();
  for (QPushButton* b : {search2, export2, exit2}) t2->addWidget(b);
  gridTrack = new TDataGrid(p2);
  v2->addWidget(gridTrack, 1);

  SetupGridColumns(gridSales, salesColumnsDjgz());
  ShowRowCountFooter(gridSales, QStringLiteral("gl_djh"));
  SetupGridColumns(gridLines, lineColumnsDjgz());
  ShowRowCountFooter(gridLines, QStringLiteral("g_sn"));
  SetupGridColumns(gridTrack, trackColumnsDjgz());
  ShowRowCountFooter(gridTrack, QStringLiteral("zzdh"));

  connect(search1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  connect(search2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(ckmx, &QPushButton::clicked, this, [this] { btn_CkmxClick(); });
  connect(export1, &QPushButton::clicked, this, [this] { ExportShownList(gridSales); });
  connect(export2, &QPushButton::clicked, this, [this] { ExportShownList(gridTrack); });
  connect(exit1, &QPushButton::clicked, this, [this] { reject(); });
  connect(exit2, &QPushButton::clicked, this, [this] { reject(); });
  gridSales->onDoubleClick = [this](int) { btn_CkmxClick(); };
  // The row argument is ignored because setShspList asks the grid for its current row itself.
  gridSales->onCurrentRowChanged = [this](int) { setShspList(); };
  // Entering the second page always searches, so btn_CkmxClick only has to fill the filters and
  // switch. Returning to the first page keeps its rows as they were.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) btnSearch2Click();
  });
}

// Runs the reset on every show event, so filters typed earlier do not survive closing and showing
// the same dialog again.
void TF_Cpzz::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Cpzz::FormActivate() {
  ApplyFormFont(this);
  // Signals are muted so that going back to the first page does not reach the page-change handler
  // during the reset.
  cxPage->blockSignals(true);
  cxPage->setCurrentIndex(0);
  cxPage->blockSignals(false);
  // The start date is the first day of the previous month. On 31 March, addMonths(-1) gives 28
  // February in a common year, and adding 1 - 28 = -27 days gives 1 February.
  for (TDateEdit* d : {tdate11, tdate21}) d->setDate(lastMonthStartDjgz());
  for (TDateEdit* d : {tdate12, tdate22}) d->setDate(QDate::currentDate());
  tKey->clear();
  tkey2->clear();
  btnSearch1Click();
}

void TF_Cpzz::btnSearch1Click() {
  const TTrackSql s = TrackedSalesSql({tdate11->dateText(), tdate12->dateText(), tKey->text()});
  FillProductionGrid(gridSales, s.sql, s.params);
  // Called directly so the label and lower grid match the new result, including when the search
  // finds nothing.
  setShspList();
}

// With no current row, the label is cleared and the lines query still runs with an empty number,
// so the grid is refilled rather than left with the previous order's lines. The label shows the
// customer name, not the document number.
void TF_Cpzz::setShspList() {
  const int row = gridSales->currentRow();
  const QString number = row < 0 ? QString() : gridSales->value(row, QStringLiteral("gl_djh")).toString();
  LabelDjh->setText(row < 0 ? QString() : gridSales->value(row, QStringLiteral("kh_name")).toString());
  const TTrackSql s = TrackedSalesLinesSql(number);
  FillProductionGrid(gridLines, s.sql, s.params);
}

void TF_Cpzz::btn_CkmxClick() {
  const int row = gridSales->currentRow();
  if (row < 0) return;
  // Dates and key must be set before the page changes, because the handler reads them as soon as
  // the switch happens.
  tdate21->setDate(tdate11->date());
  tdate22->setDate(tdate12->date());
  tkey2->setText(gridSales->value(row, QStringLiteral("ls_fdmc")).toString());
  // QTabWidget emits currentChanged only when the index really changes, so an already open second
  // page needs a direct search; otherwise the switch triggers it, and the query runs once either
  // way.
  if (cxPage->currentIndex() == 1)
    btnSearch2Click();
  else
    cxPage->setCurrentIndex(1);
}

void TF_Cpzz::btnSearch2Click() {
  const TTrackSql s = TrackingSql({tdate21->dateText(), tdate22->dateText(), tkey2->text()});
  FillProductionGrid(gridTrack, s.sql, s.params);
}

// F2 searches the visible page and stops there. Other keys go to QDialog, which keeps its usual
// handling such as Escape closing the dialog.
void TF_Cpzz::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) {
    cxPage->currentIndex() == 0 ? btnSearch1Click() : btnSearch2Click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TF_Cpzz::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Up to a height of 650 the lower grid gets a constant 245 - 36 = 209 pixels, as at the initial
  // 640. Above that it grows by half the extra height: at 1000, (1000 - 260) / 2 = 370, less 36,
  // gives 334.
  const int h = height() <= 650 ? 245 : (height() - 260) / 2;
  gridLines->setFixedHeight(qMax(120, h - 36));
}

// Must run before the form can be created by its registered name; each call of the factory builds
// a new dialog with the given owner as its Qt parent.
void RegisterTrackingForms() {
  RegisterForm(QStringLiteral("TF_Cpzz"), [](QWidget* o) -> QDialog* { return new TF_Cpzz(o); });
}
