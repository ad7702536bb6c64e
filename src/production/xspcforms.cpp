// TF_Xspd "销售排单": the sales scheduling window.
#include "production/xspcforms.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "production/prodlistprint.h"
#include "production/xspclogic.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace xspcforms_detail {
// Worked out afresh at each call, so a window shown again in a later month starts from that
// month's first day: on 17 March it gives 1 March, on 2 April it gives 1 April.
QDate monthStartXs() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }

// Both line lists share this layout so that they can't drift apart. The open page passes its edit
// right as arrows and false for history; the history page passes false and true. The field names
// plan_up and plan_down also serve as click targets, because the grid's click handler passes on
// the field name of the clicked column.
QList<TColumnSpec> planColumnsXs(bool arrows, bool history) {
  QList<TColumnSpec> c;
  if (arrows) c << TColumnSpec{"plan_up", "上移", 40} << TColumnSpec{"plan_down", "下移", 40};
  c << TColumnSpec{"gl_djh", "销售单号", 115} << TColumnSpec{"ls_fdmc", "制造单号", 90}
    << TColumnSpec{"jg_ddbh", "订单编号", 80} << TColumnSpec{"kh_name", "客户名称", 130}
    << TColumnSpec{"ls_xsrq", "开单日期", 85} << TColumnSpec{"g_sn", "商品编号", 75}
    << TColumnSpec{"g_name", "商品名称", 140} << TColumnSpec{"dw_name", "单位", 45}
    << TColumnSpec{"gg_name", "规格型号", 70} << TColumnSpec{"color_name", "颜色", 50}
    << TColumnSpec{"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true}
    << TColumnSpec{"ls_cksl", "已交付", 65, ColumnKind::Qty, false, true};
  if (history) c << TColumnSpec{"ls_qxsl", "取消数量", 65, ColumnKind::Qty, false, true};
  // The field stays wjh on both pages and only the caption changes. Code that looks for the open
  // quantity by field name therefore needs no case for the page.
  c << TColumnSpec{"wjh", history ? "未交货" : "未交付", 65, ColumnKind::Qty, false, true}
    << TColumnSpec{"t_yjrq", "交货日期", 85} << TColumnSpec{"t_jhrq", "实际交货", 85}
    << TColumnSpec{"u_name", "业务员", 60} << TColumnSpec{"ck_name", "仓库", 70}
    << TColumnSpec{"plan_note", "备注", 100};
  return c;
}

// The fields lssl, cksl and qxsl are the names SalesScheduleKind gives as sumQty, sumDone and
// sumCancelled, so a rename has to be made in both places. There is no document number here, since
// a row sums up several lines; the row count footer therefore sits on kh_name in this layout.
QList<TColumnSpec> summaryColumnsXs() {
  return {{"kh_name", "客户名称", 140},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 50},
          {"lssl", "订单数量", 75, ColumnKind::Qty, false, true},
          {"cksl", "交货数量", 75, ColumnKind::Qty, false, true},
          {"qxsl", "取消数量", 75, ColumnKind::Qty, false, true},
          {"wjh", "未交货", 75, ColumnKind::Qty, false, true}};
}

// The picked code counts only while the field still yields a filter text. Emptying the field is
// thus enough to search all customers: the member keeps the old code, say K01, but the search
// receives an empty string.
QString pickedCustomerXs(const QLineEdit* field, const QString& picked) {
  return PartnerFilterText(field->text()).isEmpty() ? QString() : picked;
}
}  // namespace xspcforms_detail

using namespace xspcforms_detail;

// ---------------------------------------------------------------- note dialog

TF_Xspd_Bz::TF_Xspd_Bz(const TScheduleNoteShown& shown, QWidget* owner)
    : TScheduleNoteDialog(SalesScheduleKind(), shown, owner) {
  setObjectName(QStringLiteral("F_Xspd_Bz"));
}

// ---------------------------------------------------------------- window

TF_Xspd::TF_Xspd(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Xspd"));
  setWindowTitle(QStringLiteral("销售排单"));
  resize(1180, 620);
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget;
  v->addWidget(cxPage);

  // Builds one page and hands its widgets back through the reference parameters, so the same code
  // fills the members of both pages. The search callback goes only to the date menu here; the
  // other triggers are connected further down.
  const auto page = [&](const QString& caption, TDateEdit*& from, TDateEdit*& to, QLineEdit*& key, QLineEdit*& kh,
                        QPushButton*& khBtn, QHBoxLayout*& buttons, TDataGrid*& grid, std::function<void()> search) {
    auto* w = new QWidget;
    cxPage->addTab(w, caption);
    auto* pv = new QVBoxLayout(w);
    auto* top = new QHBoxLayout;
    pv->addLayout(top);
    from = new TDateEdit(monthStartXs());
    to = new TDateEdit(QDate::currentDate());
    key = new QLineEdit;
    key->setMinimumWidth(130);
    kh = new QLineEdit;
    kh->setMinimumWidth(160);
    kh->setPlaceholderText(QStringLiteral("回车键开始查询"));
    khBtn = new QPushButton(QStringLiteral("..."));
    khBtn->setMaximumWidth(30);
    top->addWidget(new QLabel(QStringLiteral("开单日期：")));
    top->addWidget(from);
    top->addWidget(new QLabel(QStringLiteral("至")));
    top->addWidget(to);
    top->addWidget(MakeDateMenuButton(w, from, to, search, ScheduleDateRange));
    top->addWidget(new QLabel(QStringLiteral("客户：")));
    top->addWidget(kh);
    top->addWidget(khBtn);
    top->addWidget(new QLabel(QStringLiteral("单据号/制造单号：")));
    top->addWidget(key);
    top->addStretch();
    buttons = new QHBoxLayout;
    pv->addLayout(buttons);
    // The stretch goes in before any button, which pushes the buttons added later by the caller to
    // the right edge.
    buttons->addStretch();
    grid = new TDataGrid(w);
    pv->addWidget(grid, 1);
    return w;
  };
  QPushButton *kh1, *kh2;
  QHBoxLayout *b1, *b2;
  page(QStringLiteral("销售排单"), tdate1, tdate2, tKey1, tKhName1, kh1, b1, gridPlan, [this] { btnSearch1Click(); });
  gridPlan->setObjectName(QStringLiteral("cxGrid11"));
  QWidget* hist =
      page(QStringLiteral("历史排单"), tdate3, tdate4, tKey2, tKhName2, kh2, b2, gridHistory, [this] { btnSearch2Click(); });
  Q_UNUSED(hist);

  auto* search1 = new QPushButton(QStringLiteral("查询(F2)"));
  btn_Modi = new QPushButton(QStringLiteral("修改"));
  btn_Qxpd = new QPushButton(QStringLiteral("取消排序"));
  btn_Qxsp = new QPushButton(QStringLiteral("取消商品"));
  auto* prin1 = new QPushButton(QStringLiteral("打印"));
  auto* export1 = new QPushButton(QStringLiteral("导出"));
  auto* exit1 = new QPushButton(QStringLiteral("退出"));
  for (QPushButton* b : {search1, btn_Modi, btn_Qxpd, btn_Qxsp, prin1, export1, exit1}) b1->addWidget(b);
  rMxb2 = new QRadioButton(QStringLiteral("明细表"));
  rHzb2 = new QRadioButton(QStringLiteral("汇总表"));
  // Checked before the toggled signal is connected, so building the window runs no history query.
  // The two radio buttons exclude each other once the layout has given them the page as their
  // common parent.
  rMxb2->setChecked(true);
  auto* search2 = new QPushButton(QStringLiteral("查询(F2)"));
  btn_Hfpd = new QPushButton(QStringLiteral("恢复排单"));
  auto* prin2 = new QPushButton(QStringLiteral("打印"));
  auto* export2 = new QPushButton(QStringLiteral("导出"));
  auto* exit2 = new QPushButton(QStringLiteral("退出"));
  b2->addWidget(rMxb2);
  b2->addWidget(rHzb2);
  for (QPushButton* b : {search2, btn_Hfpd, prin2, export2, exit2}) b2->addWidget(b);

  RzPanelKh = new TPartnerFilterPanel(TPartnerSearchPanel::Kind::Customer, this);
  v->addWidget(RzPanelKh);
  // One panel serves the customer fields of both pages. Each field keeps its pick in its own
  // member, so the pages can filter by different customers, while the session holds whichever pick
  // came last.
  RzPanelKh->attach(tKhName1, kh1, [this] { btnSearch1Click(); }, [this](const QString& sn) {
    customer1_ = sn;
    Session().PickedCustomerSn = sn;
  });
  RzPanelKh->attach(tKhName2, kh2, [this] { btnSearch2Click(); }, [this](const QString& sn) {
    customer2_ = sn;
    Session().PickedCustomerSn = sn;
  });

  connect(search1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  connect(search2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  // One connection covers both directions: choosing either radio button toggles this one too.
  // Connecting rMxb2 as well would run the history query twice for each switch.
  connect(rHzb2, &QRadioButton::toggled, this, [this] { btnSearch2Click(); });
  connect(btn_Modi, &QPushButton::clicked, this, [this] { btn_ModiClick(); });
  connect(btn_Qxpd, &QPushButton::clicked, this, [this] { btn_QxpdClick(); });
  connect(btn_Qxsp, &QPushButton::clicked, this, [this] { btn_QxspClick(); });
  connect(btn_Hfpd, &QPushButton::clicked, this, [this] { btn_HfpdClick(); });
  connect(prin1, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(prin2, &QPushButton::clicked, this, [this] { btn_Prin2Click(); });
  connect(export1, &QPushButton::clicked, this, [this] { ExportShownList(gridPlan); });
  connect(export2, &QPushButton::clicked, this, [this] { ExportShownList(gridHistory); });
  connect(exit1, &QPushButton::clicked, this, [this] { reject(); });
  connect(exit2, &QPushButton::clicked, this, [this] { reject(); });
  // Connected after both pages were added, because adding the first tab already emits
  // currentChanged. From then on a page change always queries the page it shows.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) { i == 0 ? btnSearch1Click() : btnSearch2Click(); });
  connect(gridPlan->view(), &QTableView::clicked, this, [this](const QModelIndex& idx) {
    // The view may report a column the grid doesn't define, so the index is checked before
    // column() is asked.
    if (!idx.isValid() || idx.column() >= gridPlan->columnCount()) return;
    // The clicked view row is translated into a data row, and a negative result is dropped. The
    // field name is passed on instead of the column position, because the two arrow columns exist
    // only with the edit right and shift the others by two.
    const int row = gridPlan->viewRowData(idx.row());
    if (row >= 0) cellClicked(row, gridPlan->column(idx.column()).fieldName());
  });
  // Created once both grids exist, and needed before the first show, since FormActivate asks it
  // for the edit right. The callbacks let it rerun this window's searches, learn which history
  // view is chosen and open this window's own note dialog.
  commands_ = std::make_unique<TScheduleCommands>(SalesScheduleKind(), this, gridPlan, gridHistory);
  commands_->reloadOpen = [this] { btnSearch1Click(); };
  commands_->reloadHistory = [this] { btnSearch2Click(); };
  commands_->historyShowsLines = [this] { return rMxb2->isChecked(); };
  commands_->makeNoteDialog = [this](const TScheduleNoteShown& shown) { return new TF_Xspd_Bz(shown, this); };
  gridPlan->onContextMenu = [this](QMenu& menu, int) { commands_->fillPopup(menu); };
}

void TF_Xspd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs at every show, so a changed edit right takes effect on the next opening, in the arrow
// columns as well as in the buttons. The dates are reset before the radio button and the page,
// because changing either of those can start a search that reads them.
void TF_Xspd::FormActivate() {
  ApplyFormFont(this);
  const bool may = commands_->mayEdit(false);
  SetupGridColumns(gridPlan, planColumnsXs(may, false));
  ShowRowCountFooter(gridPlan, QStringLiteral("gl_djh"));
  btn_Modi->setEnabled(may);
  btn_Qxpd->setEnabled(may);
  tKey1->clear();
  tKey2->clear();
  RzPanelKh->hide();
  for (TDateEdit* d : {tdate1, tdate3}) d->setDate(monthStartXs());
  for (TDateEdit* d : {tdate2, tdate4}) d->setDate(QDate::currentDate());
  rMxb2->setChecked(true);
  cxPage->setCurrentIndex(0);
  // Called explicitly because setCurrentIndex emits nothing when the first page is already
  // current.
  btnSearch1Click();
}

// The current row's id is read before the grid is refilled and is handed to the refill; the
// history search passes none.
void TF_Xspd::btnSearch1Click() {
  const TSalesPlanSql s =
      SalesPlanSql({tdate1->dateText(), tdate2->dateText(), tKey1->text(), pickedCustomerXs(tKhName1, customer1_)});
  FillProductionGrid(gridPlan, s.sql, s.params, CurrentRowId(gridPlan));
}

void TF_Xspd::btnSearch2Click() {
  // Read once, so that columns, footer and query agree on the view. The columns are set up again
  // at each search because the two views have different fields; the footer column has to be one of
  // them.
  const bool summary = rHzb2->isChecked();
  SetupGridColumns(gridHistory, summary ? summaryColumnsXs() : planColumnsXs(false, true));
  ShowRowCountFooter(gridHistory, summary ? QStringLiteral("kh_name") : QStringLiteral("gl_djh"));
  const TSalesPlanSql s = SalesPlanHistorySql(
      {tdate3->dateText(), tdate4->dateText(), tKey2->text(), pickedCustomerXs(tKhName2, customer2_)}, summary);
  FillProductionGrid(gridHistory, s.sql, s.params);
}

// This and the handlers below leave the work to commands_, which acts on the grids it received in
// the constructor.
void TF_Xspd::cellClicked(int row, const QString& field) { commands_->cellClicked(row, field); }
void TF_Xspd::btnRUpClick() { commands_->move(true); }
void TF_Xspd::btnRDownClick() { commands_->move(false); }
void TF_Xspd::btn_ModiClick() { commands_->note(); }
void TF_Xspd::btn_QxpdClick() { commands_->takeOff(); }
void TF_Xspd::btn_QxspClick() { commands_->closeLine(); }
void TF_Xspd::btn_HfpdClick() { commands_->reopen(); }

void TF_Xspd::btn_PrinClick() {
  PrintProductionList(QStringLiteral("planpd"), gridPlan, this, tdate1->dateText(), tdate2->dateText());
}

void TF_Xspd::btn_Prin2Click() {
  // The radio button can pick the print name because toggling it refills the grid at once, so name
  // and shown columns belong together.
  PrintProductionList(rHzb2->isChecked() ? QStringLiteral("xspdhzb") : QStringLiteral("xspdmxb"), gridHistory, this,
                      tdate3->dateText(), tdate4->dateText());
}

void TF_Xspd::keyPressEvent(QKeyEvent* e) {
  // The customer panel gets each key first, and a key it takes goes no further. F2 then searches
  // the shown page, and the rest goes to QDialog, which closes on Esc.
  if (RzPanelKh->handleKey(e->key())) return;
  if (e->key() == Qt::Key_F2) {
    cxPage->currentIndex() == 0 ? btnSearch1Click() : btnSearch2Click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Makes the window available under its name; it has to run before the window is opened by that
// name.
void RegisterSalesPlanForms() {
  RegisterForm(QStringLiteral("TF_Xspd"), [](QWidget* o) -> QDialog* { return new TF_Xspd(o); });
}
