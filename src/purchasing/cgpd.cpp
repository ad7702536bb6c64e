// TF_Cgpd "进货排单": the purchase scheduling window.
#include "purchasing/cgpd.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "document/docwidgets.h"
#include "document/docquery.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "purchasing/purchaseplan.h"
#include "purchasing/purchaseprint.h"
#include "platform/apperror.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/purchasewindow.h"
#include "document/docmenus.h"
#include "base/session.h"
#include "masterdata/partnerwidgets.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The default start of both date ranges: on 17 May it gives 1 May.
QDate MonthStart() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }

// The line columns shared by both pages. With arrows, two narrow columns come first; a click on
// them is told apart by the field names plan_up and plan_down, not by position.
QList<TColumnSpec> PlanColumns(bool arrows) {
  QList<TColumnSpec> c;
  if (arrows) c << TColumnSpec{"plan_up", "上移", 40} << TColumnSpec{"plan_down", "下移", 40};
  c << TColumnSpec{"ghs_name", "供货商名称", 140} << TColumnSpec{"j_jhrq", "开单日期", 85}
    << TColumnSpec{"gl_djh", "采购单号", 115} << TColumnSpec{"u_name", "采购员", 60}
    << TColumnSpec{"g_sn", "商品编号", 75} << TColumnSpec{"g_name", "商品名称", 140}
    << TColumnSpec{"dw_name", "单位", 45} << TColumnSpec{"gg_name", "规格型号", 70}
    << TColumnSpec{"jh_sl", "进货数量", 70, ColumnKind::Qty, false, true}
    << TColumnSpec{"jh_rksl", "已到货", 65, ColumnKind::Qty, false, true}
    << TColumnSpec{"wdh", "未到货", 65, ColumnKind::Qty, false, true} << TColumnSpec{"t_ph", "预计到货日期", 95}
    << TColumnSpec{"t_scrq", "实际到货日期", 95} << TColumnSpec{"ck_name", "收货仓库", 75}
    << TColumnSpec{"plan_note", "备注", 100};
  return c;
}

// The summary has one set of quantities per supplier and goods item and no document number. That
// is why btn_ChaKan2Click does nothing while it is shown.
QList<TColumnSpec> SummaryColumns() {
  return {{"ghs_name", "供货商名称", 140},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 50},
          {"jh_sl", "订单数量", 75, ColumnKind::Qty, false, true},
          {"jh_rksl", "交货数量", 75, ColumnKind::Qty, false, true},
          {"wjh", "未交货", 75, ColumnKind::Qty, false, true},
          {"jh_qxsl", "取消数量", 75, ColumnKind::Qty, false, true}};
}

// The supplier a page filters by: the one picked, unless its field is empty or names all.
QString PickedFilterSupplier(const QLineEdit* field, const QString& picked) {
  // The picked number outlives the text in the field. After a pick, emptying the field still
  // leaves the number stored, so the text decides: empty means no supplier filter.
  return SupplierFilterText(field->text()).isEmpty() ? QString() : picked;
}

}  // namespace

// Builds both pages, the supplier panel they share and the command object behind the buttons. No
// search runs here; the first comes from FormActivate when the window is shown.
TF_Cgpd::TF_Cgpd(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cgpd"));
  setWindowTitle(QStringLiteral("进货排单"));
  resize(1180, 620);
  auto* v = new QVBoxLayout(this);
  pages = new QTabWidget;
  v->addWidget(pages);

  auto* open = new QWidget;
  pages->addTab(open, QStringLiteral("进货排单"));
  auto* ov = new QVBoxLayout(open);
  auto* ot = new QHBoxLayout;
  ov->addLayout(ot);
  tdate11 = new TDateEdit(MonthStart());
  tdate12 = new TDateEdit(QDate::currentDate());
  tsn1 = new QLineEdit;
  tGhsName1 = new QLineEdit;
  tGhsName1->setMinimumWidth(160);
  tsn1->setMinimumWidth(130);
  FilterKeyEdit(tGhsName1);
  auto* ghs1 = new QPushButton(QStringLiteral("..."));
  ghs1->setMaximumWidth(30);
  auto* search1 = new QPushButton(QStringLiteral("查询(F2)"));
  btn_Modi = new QPushButton(QStringLiteral("修改"));
  btn_Qxpd = new QPushButton(QStringLiteral("取消排序"));
  auto* view1 = new QPushButton(QStringLiteral("查看单据"));
  auto* look1 = new QPushButton(QStringLiteral("打印"));
  auto* export1 = new QPushButton(QStringLiteral("导出"));
  auto* exit1 = new QPushButton(QStringLiteral("退出"));
  ot->addWidget(new QLabel(QStringLiteral("开单日期：")));
  ot->addWidget(tdate11);
  ot->addWidget(new QLabel(QStringLiteral("至")));
  ot->addWidget(tdate12);
  ot->addWidget(MakeDateMenuButton(open, tdate11, tdate12, [this] { btnSearch1Click(); }, ScheduleDateRange));
  ot->addWidget(new QLabel(QStringLiteral("供货商名称：")));
  ot->addWidget(tGhsName1);
  ot->addWidget(ghs1);
  ot->addWidget(new QLabel(QStringLiteral("单据号：")));
  ot->addWidget(tsn1);
  ot->addStretch();
  // The commands get a row of their own so that the two text fields keep a usable width.
  auto* ob = new QHBoxLayout;
  ov->addLayout(ob);
  ob->addStretch();
  for (QPushButton* b : {search1, btn_Modi, btn_Qxpd, view1, look1, export1, exit1}) ob->addWidget(b);
  gridOpen = new TDataGrid(open);
  ov->addWidget(gridOpen, 1);

  auto* hist = new QWidget;
  pages->addTab(hist, QStringLiteral("历史排单"));
  auto* hv = new QVBoxLayout(hist);
  auto* ht = new QHBoxLayout;
  hv->addLayout(ht);
  tdate21 = new TDateEdit(MonthStart());
  tdate22 = new TDateEdit(QDate::currentDate());
  tsn2 = new QLineEdit;
  rHzb2 = new QCheckBox(QStringLiteral("汇总表"));
  tGhsName2 = new QLineEdit;
  tGhsName2->setMinimumWidth(160);
  tsn2->setMinimumWidth(130);
  FilterKeyEdit(tGhsName2);
  auto* ghs2 = new QPushButton(QStringLiteral("..."));
  ghs2->setMaximumWidth(30);
  auto* search2 = new QPushButton(QStringLiteral("查询(F2)"));
  auto* back = new QPushButton(QStringLiteral("恢复排单"));
  auto* view2 = new QPushButton(QStringLiteral("查看单据"));
  auto* print2 = new QPushButton(QStringLiteral("打印"));
  auto* export2 = new QPushButton(QStringLiteral("导出"));
  auto* exit2 = new QPushButton(QStringLiteral("退出"));
  ht->addWidget(new QLabel(QStringLiteral("开单日期：")));
  ht->addWidget(tdate21);
  ht->addWidget(new QLabel(QStringLiteral("至")));
  ht->addWidget(tdate22);
  ht->addWidget(MakeDateMenuButton(hist, tdate21, tdate22, [this] { btnSearch2Click(); }, ScheduleDateRange));
  ht->addWidget(new QLabel(QStringLiteral("供货商名称：")));
  ht->addWidget(tGhsName2);
  ht->addWidget(ghs2);
  ht->addWidget(new QLabel(QStringLiteral("单据号：")));
  ht->addWidget(tsn2);
  ht->addWidget(rHzb2);
  ht->addStretch();
  auto* hb = new QHBoxLayout;
  hv->addLayout(hb);
  hb->addStretch();
  for (QPushButton* b : {search2, back, view2, print2, export2, exit2}) hb->addWidget(b);
  gridHistory = new TDataGrid(hist);
  hv->addWidget(gridHistory, 1);

  // A single panel serves both pages. It belongs to the window's own layout rather than to a page,
  // so it stays available on either one.
  RzPanel_Ghs = new TSupplierFilterPanel(this);
  v->addWidget(RzPanel_Ghs);
  // Each page keeps its own picked supplier, so filtering one leaves the other alone. The
  // session's PickSupplierSn holds whichever was picked last on either page.
  RzPanel_Ghs->attach(tGhsName1, ghs1, [this] { btnSearch1Click(); }, [this](const QString& sn) {
    supplier1_ = sn;
    Session().PickSupplierSn = sn;
  });
  RzPanel_Ghs->attach(tGhsName2, ghs2, [this] { btnSearch2Click(); }, [this](const QString& sn) {
    supplier2_ = sn;
    Session().PickSupplierSn = sn;
  });
  connect(view1, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(view2, &QPushButton::clicked, this, [this] { btn_ChaKan2Click(); });
  connect(look1, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(print2, &QPushButton::clicked, this, [this] { btn_Prin2Click(); });
  connect(export1, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(export2, &QPushButton::clicked, this, [this] { btn_Export2Click(); });
  // The clicked view row is translated to a data row first; a column beyond the grid's own or a
  // negative data row is ignored. The field name is passed on instead of the column number,
  // because the two arrow columns shift all the others when present.
  connect(gridOpen->view(), &QTableView::clicked, this, [this](const QModelIndex& idx) {
    if (!idx.isValid() || idx.column() >= gridOpen->columnCount()) return;
    const int row = gridOpen->viewRowData(idx.row());
    if (row >= 0) cellClicked(row, gridOpen->column(idx.column()).fieldName());
  });
  connect(search1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  connect(search2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  // Ticking the box changes both the columns and the query, so the history is searched again at
  // once.
  connect(rHzb2, &QCheckBox::toggled, this, [this] { btnSearch2Click(); });
  connect(btn_Modi, &QPushButton::clicked, this, [this] { btn_ModiClick(); });
  connect(btn_Qxpd, &QPushButton::clicked, this, [this] { btn_QxpdClick(); });
  connect(back, &QPushButton::clicked, this, [this] { btn_HfpdClick(); });
  connect(exit1, &QPushButton::clicked, this, [this] { reject(); });
  connect(exit2, &QPushButton::clicked, this, [this] { reject(); });
  // Connected after the tabs were added, because adding the first tab already changes the current
  // page. From here on, every change of page runs the search of the page that comes to the front.
  connect(pages, &QTabWidget::currentChanged, this,
          [this](int i) { i == 0 ? btnSearch1Click() : btnSearch2Click(); });
  // Created after the two grids it works on. The handlers connected above use commands_ only when
  // an event arrives, so they may be connected before it exists.
  commands_ = std::make_unique<TScheduleCommands>(PurchaseScheduleKind(), this, gridOpen, gridHistory);
  commands_->reloadOpen = [this] { btnSearch1Click(); };
  commands_->reloadHistory = [this] { btnSearch2Click(); };
  // Lets the commands ask at the time of use whether the history shows single order lines or
  // summary rows.
  commands_->historyShowsLines = [this] { return !rHzb2->isChecked(); };
  commands_->makeNoteDialog = [this](const TScheduleNoteShown& shown) { return new TF_Cgpd_Bz(shown, this); };
  gridOpen->onContextMenu = [this](QMenu& menu, int) { commands_->fillPopup(menu); };
}

// The window starts afresh at each show event, not just the first.
void TF_Cgpd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Resets the window: the editing right decides on the arrow columns and two buttons, the number
// fields are emptied, and the dates go back to the current month up to today. The supplier fields
// and their picks are left as they are.
void TF_Cgpd::FormActivate() {
  const bool may = commands_->mayEdit(false);
  // The right is asked for at each showing, so the columns are built here and not in the
  // constructor. They must be in place before the search fills the grid.
  SetupGridColumns(gridOpen, PlanColumns(may));
  ShowRowCountFooter(gridOpen, QStringLiteral("ghs_name"));
  btn_Modi->setEnabled(may);
  btn_Qxpd->setEnabled(may);
  tsn1->clear();
  tsn2->clear();
  RzPanel_Ghs->hide();
  for (TDateEdit* d : {tdate11, tdate21}) d->setDate(MonthStart());
  for (TDateEdit* d : {tdate12, tdate22}) d->setDate(QDate::currentDate());
  pages->setCurrentIndex(0);
  // Called outright, because setCurrentIndex emits nothing when the first page is already in
  // front.
  btnSearch1Click();
}

// Reads the filter fields and refills the open page. The commands also use it as their reload.
void TF_Cgpd::btnSearch1Click() {
  TQuery q;
  OpenPurchasePlan(q, {tdate11->dateText(), tdate12->dateText(), PickedFilterSupplier(tGhsName1, supplier1_), tsn1->text()});
  // The current row's id is taken before the grid is refilled and handed to FillGrid, so that the
  // operator's place can be found again after a reload.
  FillGrid(gridOpen, std::move(q), CurrentRowId(gridOpen));
}

// The columns are rebuilt before each fill, since the summary and the line list have different
// fields. The same check box selects both the layout and the query, so the two always match.
void TF_Cgpd::btnSearch2Click() {
  SetupGridColumns(gridHistory, rHzb2->isChecked() ? SummaryColumns() : PlanColumns(false));
  ShowRowCountFooter(gridHistory, QStringLiteral("ghs_name"));
  TQuery q;
  OpenPurchasePlanHistory(q, {tdate21->dateText(), tdate22->dateText(), PickedFilterSupplier(tGhsName2, supplier2_),
                              tsn2->text()},
                          rHzb2->isChecked());
  // No row id is passed here: the rows may just have changed between lines and summary.
  FillGrid(gridHistory, std::move(q));
}

void TF_Cgpd::cellClicked(int row, const QString& field) { commands_->cellClicked(row, field); }

void TF_Cgpd::btn_PrinClick() {
  PrintShownList(QStringLiteral("planpd2"), gridOpen, this, tdate11->dateText(), tdate12->dateText());
}

void TF_Cgpd::btn_Prin2Click() {
  // The print form follows the same check box as the columns, one for the summary and one for the
  // line list.
  PrintShownList(rHzb2->isChecked() ? QStringLiteral("cgpdhzb") : QStringLiteral("cgpdmxb"), gridHistory, this,
                 tdate21->dateText(), tdate22->dateText());
}

void TF_Cgpd::btn_ExportClick() { ExportShownList(gridOpen); }

// Shows the document of the grid's current row, found by its gl_djh. Without a current row it does
// nothing. A failure while preparing or showing the report becomes a message, and the window stays
// open.
void TF_Cgpd::viewReceipt(const TDataGrid* grid) {
  const int row = grid->currentRow();
  if (row < 0) return;
  try {
    TReport report;
    PreparePurchasePlanPrint(report, grid->value(row, QStringLiteral("gl_djh")).toString());
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  // Placed after the try block so that the shared query is closed after a caught failure as well
  // as after a normal showing.
  F_DataModule->Q_GoodsPrin.close();
}

void TF_Cgpd::btn_ChaKanClick() { viewReceipt(gridOpen); }

void TF_Cgpd::btn_ChaKan2Click() {
  // Summary rows carry no gl_djh, so there is no document to open from them.
  if (!rHzb2->isChecked()) viewReceipt(gridHistory);
}
void TF_Cgpd::btn_Export2Click() { ExportShownList(gridHistory); }

// The supplier panel gets each key first, and what it handles goes no further. F2 then searches
// the page in front, and the remaining keys go to QDialog, where Esc closes the window.
void TF_Cgpd::keyPressEvent(QKeyEvent* e) {
  if (RzPanel_Ghs->handleKey(e->key())) return;
  if (e->key() == Qt::Key_F2) {
    pages->currentIndex() == 0 ? btnSearch1Click() : btnSearch2Click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// This and the handlers below only forward to the command object, which reloads the pages through
// the callbacks set in the constructor. True moves the row up, false down.
void TF_Cgpd::btnRUpClick() { commands_->move(true); }
void TF_Cgpd::btnRDownClick() { commands_->move(false); }
void TF_Cgpd::btn_ModiClick() { commands_->note(); }
void TF_Cgpd::btn_QxpdClick() { commands_->takeOff(); }
void TF_Cgpd::btn_HfpdClick() { commands_->reopen(); }

// The base class is constructed first, so its tdate1 already exists when tdate is initialised from
// it.
TF_Cgpd_Bz::TF_Cgpd_Bz(const TScheduleNoteShown& shown, QWidget* owner)
    : TScheduleNoteDialog(PurchaseScheduleKind(), shown, owner), tdate(tdate1) {
  setObjectName(QStringLiteral("F_Cgpd_Bz"));
}

// Must run before the window is opened by its class name. The factory makes a new window at each
// call, with the given owner as its parent.
void RegisterPurchasePlanForms() {
  RegisterForm(QStringLiteral("TF_Cgpd"), [](QWidget* o) -> QDialog* { return new TF_Cgpd(o); });
}
