// The back office's point-of-sale reports.
#include "statistics/posxs.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "ledger/poscash.h"
#include "ledger/posmoney.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "platform/chart.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// Shows till receipts, goods totals, rankings, cashier takings and cash movements in searchable
// grids, and records new cash movements. Each report window holds one or more pages built from a
// spec of columns, captions and print template, and gives each page a run callback that reads the
// filter widgets and fills the page's query, from which the grid is loaded. Showing a window calls
// FormActivate, which resets the filters while quiet_ is held, so that handlers testing it stay
// still, and then searches. The session carries the rights, and also hands the picked goods number
// or the kind of cash movement to a sub-dialog, so it must be set before that dialog opens.
void RegisterPosxsForms() {
  // The goods detail and the cash entry dialogs are not registered here: their parent windows
  // create them directly, because both read a session value that the parent sets first.
  RegisterForm(QStringLiteral("TF_Posxs_Lsz"), [](QWidget* o) -> QDialog* { return new TF_Posxs_Lsz(o); });
  RegisterForm(QStringLiteral("TF_Posxs_Tj"), [](QWidget* o) -> QDialog* { return new TF_Posxs_Tj(o); });
  RegisterForm(QStringLiteral("TF_Posxs_Ph"), [](QWidget* o) -> QDialog* { return new TF_Posxs_Ph(o); });
  RegisterForm(QStringLiteral("TF_Posxs_Sytj"), [](QWidget* o) -> QDialog* { return new TF_Posxs_Sytj(o); });
  RegisterForm(QStringLiteral("TF_Posxs_Crk"), [](QWidget* o) -> QDialog* { return new TF_Posxs_Crk(o); });
}

namespace {

using K = ColumnKind;
using V = ColumnView;

// Auto-default is switched off because a push button in a QDialog has it on, and Enter typed in a
// filter box would then click one of these buttons.
QPushButton* PosxsButton(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

// The text of a fixed list, "" for its "all" item (the first).
QString PosxsListValue(const QComboBox* box) { return box->currentIndex() <= 0 ? QString() : box->currentText(); }

QComboBox* PosxsCashierBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("comAdmin"));
  box->setMinimumWidth(110);
  return box;
}

// Signals are blocked so that refilling the list does not look like a choice by the operator.
// Index 0 is the "all cashiers" item, which PosxsListValue turns into an empty filter.
void PosxsFillCashiers(QComboBox* box) {
  const QSignalBlocker block(box);
  FillOperatorCombo(box, QStringLiteral("所有收银员"));
  box->setCurrentIndex(0);
}

// Amount columns of the till's receipts, as the journal and the takings show them.
QList<TColumnSpec> PosxsPayColumns(bool withDue) {
  // With withDue false this gives one column, pos_sfje captioned as the total. With true it gives
  // pos_yfje for the amount due, then the same pos_sfje captioned as the amount received.
  QList<TColumnSpec> c;
  if (withDue) c << TColumnSpec{"pos_yfje", "应收金额", 72, K::Money, false, true};
  c << TColumnSpec{"pos_sfje", withDue ? "实收金额" : "总金额", 72, K::Money, false, true};
  return c;
}

}  // namespace

// An empty number is ignored, so callers may pass the cell of a grid without checking it. A
// failure while the receipt is built or printed ends in a message here and does not reach the
// caller.
void PosxsViewReceipt(const QString& number, QWidget* parent) {
  (void)parent;
  if (number.isEmpty()) return;
  TReport report;
  try {
    PrintPosSaleDoc(report, number);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// ------------------------------------------------------------------ page

TPosxsPage::TPosxsPage(QWidget* parent, const TPosxsPageSpec& s) : QWidget(parent), spec(s) {
  // The layout has three parts from top to bottom: tool buttons, filters, and a body that
  // stretches. Windows later insert their own widgets into these parts, so tools, filters and body
  // are kept as members.
  auto* v = new QVBoxLayout(this);
  tools = new QHBoxLayout;
  // The test reads the first character, so a spec text may be empty but not null. An empty caption
  // leaves btnView null, and an empty print template does the same to btnPrint; code using either
  // must allow for that.
  if (*spec.viewCaption) {
    btnView = PosxsButton(this, QString::fromUtf8(spec.viewCaption), "btn_ChaKan");
    tools->addWidget(btnView);
    QObject::connect(btnView, &QPushButton::clicked, this, [this] { viewClick(); });
  }
  if (*spec.printTemplate) {
    btnPrint = PosxsButton(this, QStringLiteral("打印"), "btn_Prin");
    tools->addWidget(btnPrint);
    QObject::connect(btnPrint, &QPushButton::clicked, this, [this] { printClick(); });
  }
  btnExport = PosxsButton(this, QStringLiteral("导出"), "btn_Export");
  tools->addWidget(btnExport);
  btnExit = PosxsButton(this, QStringLiteral("退出"), "btn_Exit");
  tools->addWidget(btnExit);
  tools->addStretch();
  v->addLayout(tools);

  filters = new QHBoxLayout;
  if (spec.period) {
    // The bar gets search() as its callback, and spec.rangeOf lets a window replace the way a menu
    // item becomes a date range, as the rankings do.
    period = new TStatPeriodBar(this, [this] { search(); }, spec.rangeOf);
    period->setCaption(QString::fromUtf8(spec.periodCaption));
    filters->addWidget(period);
  }
  btnSearch = PosxsButton(this, QString::fromUtf8(spec.searchCaption), "btnSearch");
  filters->addWidget(btnSearch);
  filters->addStretch();
  v->addLayout(filters);

  body = new QVBoxLayout;
  grid = new TDataGrid(this);
  grid->setObjectName(QStringLiteral("cxGrid"));
  body->addWidget(grid, 1);
  v->addLayout(body, 1);
  // Lays out the columns once at construction. The windows call setupGrid() again in FormActivate,
  // so later changes to single columns have to come after that call.
  setupGrid();

  // These lambdas use the page as their context object. That lets a window remove them with a
  // disconnect naming the page as receiver and put its own handlers in their place, as the takings
  // window does.
  QObject::connect(btnExport, &QPushButton::clicked, this, [this] { exportClick(); });
  QObject::connect(btnSearch, &QPushButton::clicked, this, [this] { search(); });
  // The page is only a child inside the tab widget, so it closes window(); close() on the page
  // itself would hide the page and leave the dialog open.
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { window()->close(); });
  // A double click acts like the view button, and does nothing on pages built without one.
  grid->onDoubleClick = [this](int) {
    if (btnView) viewClick();
  };
}

// countField must name one of spec.columns, since the column found for it is used at once to put
// the prefix before the row count in the footer.
void TPosxsPage::setupGrid() {
  SetupStatGrid(grid, spec.columns);
  const QString count = QString::fromLatin1(spec.countField);
  ShowRowCountFooter(grid, count);
  grid->columnByField(count)->summary().setPrefix(QString::fromUtf8(spec.countPrefix));
}

// Puts a filter just before the search button, so filters appear in the order they are added. An
// empty label adds the widget alone, which suits radio buttons and a time box that follows its
// date.
void TPosxsPage::addFilter(const QString& label, QWidget* w) {
  const int at = filters->indexOf(btnSearch);
  if (!label.isEmpty()) filters->insertWidget(at, new QLabel(label, this));
  // The position is looked up again because the label has moved the button. With the period bar at
  // 0 and the button at 1, the label takes 1, the button moves to 2, and the widget then goes in
  // at 2.
  filters->insertWidget(filters->indexOf(btnSearch), w);
}

// Inserts at the far left, so of several leading buttons the one added last comes first. The
// caller connects the click.
QPushButton* TPosxsPage::addLeadingButton(const QString& caption, const char* name) {
  auto* b = PosxsButton(this, caption, name);
  tools->insertWidget(0, b);
  return b;
}

// A page whose spec turns the period off has no bar and returns a default-made period; the takings
// window reads its own date and time boxes instead.
TPosxsPeriod TPosxsPage::periodValue() const {
  if (!period) return {};
  return {period->from(), period->to()};
}

// Does nothing until the window has set run, which happens after the page is built. The result
// stays in q after the grid is filled, and the ranking charts draw from it later.
void TPosxsPage::search() {
  if (!run) return;
  run(q);
  FillGrid(grid, q);
}

void TPosxsPage::viewClick() {
  if (grid->currentRow() < 0) return;
  // A window's onView replaces the default action. Without it the current row's gl_djh is opened
  // as a receipt, so a page relying on the default needs that field in its rows.
  if (onView) {
    onView();
    return;
  }
  PosxsViewReceipt(grid->currentValue(QStringLiteral("gl_djh")).toString(), this);
}

void TPosxsPage::printClick() {
  // The enabled state is tested here too, because this method can be called without a click on the
  // button. FormActivate disables the button when the operator lacks the price rights for the
  // list.
  if (!btnPrint || !btnPrint->isEnabled()) return;
  const QString name = QString::fromLatin1(spec.printTemplate);
  const TPosxsPeriod p = periodValue();
  PrintStatList(name, grid, p.from, p.to, QString(), this, name);
}

void TPosxsPage::exportClick() {
  // With no rows shown there is nothing to export, and the click is ignored.
  if (grid->shownRows().empty()) return;
  ExportStatList(grid);
}

// ------------------------------------------------------------------ window

TPosxsWindow::TPosxsWindow(QWidget* owner, const char* objectName, const QString& caption) : QDialog(owner) {
  setObjectName(QLatin1String(objectName));
  setWindowTitle(caption);
  resize(1180, 640);
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  cxPage->setObjectName(QStringLiteral("cxPage"));
  v->addWidget(cxPage);
  // F2 works wherever the focus is within the window, including inside a filter box.
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  f2->setContext(Qt::WindowShortcut);
  QObject::connect(f2, &QShortcut::activated, this, [this] { searchCurrent(); });
}

// Clicks the page's button rather than calling search(), so a page whose search button has been
// rewired runs its own handler. The takings window depends on this in its summary mode.
void TPosxsWindow::searchCurrent() {
  if (TPosxsPage* p = currentPage()) p->btnSearch->click();
}

TPosxsPage* TPosxsWindow::addPage(const QString& caption, const TPosxsPageSpec& spec) {
  auto* p = new TPosxsPage(cxPage, spec);
  cxPage->addTab(p, caption);
  // A single page needs no tab, which is why windows with one page pass an empty caption. The bar
  // appears as soon as a second page is added.
  cxPage->tabBar()->setVisible(cxPage->count() > 1);
  return p;
}

// The result is null when the index has no widget or the widget is not a TPosxsPage, so callers
// test it before use.
TPosxsPage* TPosxsWindow::page(int i) const { return dynamic_cast<TPosxsPage*>(cxPage->widget(i)); }
TPosxsPage* TPosxsWindow::currentPage() const { return dynamic_cast<TPosxsPage*>(cxPage->currentWidget()); }

void TPosxsWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Skipping them keeps the operator's filters and results; a show by the program resets
  // the form.
  if (!e->spontaneous()) FormActivate();
}

void TPosxsWindow::closeQueries() {
  for (int i = 0; i < cxPage->count(); ++i)
    if (TPosxsPage* p = page(i)) p->q.close();
}

// Esc reaches reject() without a close event, while the exit button and the title bar come through
// here. Both paths therefore close the queries, and may both run for one closing, so closing a
// query twice must stay harmless.
void TPosxsWindow::closeEvent(QCloseEvent* e) {
  closeQueries();
  QDialog::closeEvent(e);
}

void TPosxsWindow::reject() {
  closeQueries();
  QDialog::reject();
}

// ------------------------------------------------------------------ journal

TF_Posxs_Lsz::TF_Posxs_Lsz(QWidget* owner) : TPosxsWindow(owner, "F_Posxs_Lsz", QStringLiteral("POS销售流水账")) {
  TPosxsPageSpec s1;
  s1.columns = {{"pos_xsrq", "销售日期", 128}, {"gl_djh", "单据号", 110}};
  s1.columns << PosxsPayColumns(false);
  s1.columns << QList<TColumnSpec>{{"pos_xj", "现金", 64, K::Money, false, true},
                                   {"pos_czk", "储值卡", 60, K::Money, false, true},
                                   {"pos_yhk", "银行卡", 60, K::Money, false, true},
                                   {"pos_djq", "兑金券", 60, K::Money, false, true},
                                   {"pos_mlje", "抹零金额", 60, K::Money, false, true},
                                   {"pos_wxje", "微信", 60, K::Money, false, true},
                                   {"pos_zfbje", "支付宝", 60, K::Money, false, true},
                                   {"pos_yhzkje", "优惠金额", 64, K::Money, false, true},
                                   {"pos_zlje", "找零金额", 64, K::Money, false, true},
                                   {"a_name", "收银员", 64},
                                   {"u_name", "经办人", 64},
                                   {"pos_note", "备注", 90}};
  s1.countField = "pos_xsrq";
  s1.printTemplate = "poslsz";
  tab1 = addPage(QStringLiteral("单据流水表"), s1);
  tab1->setObjectName(QStringLiteral("cxTab1"));
  comAdmin = PosxsCashierBox(tab1);
  tab1->addFilter(QStringLiteral("收银员："), comAdmin);
  comUser = new QComboBox(tab1);
  comUser->setObjectName(QStringLiteral("comUser"));
  comUser->setMinimumWidth(110);
  tab1->addFilter(QStringLiteral("经办人："), comUser);
  // The filters are read when the search runs, not when the callback is made, so the callback can
  // be set once in the constructor.
  tab1->run = [this](TQuery& q) {
    // Index 0 means all clerks, and a key of "-1" is treated the same way: both give an empty
    // filter. The clerk is filtered by the key stored in the combo, the cashier by the name shown
    // in the list.
    const QString clerk = comUser->currentIndex() <= 0 ? QString() : ComboItemKey(comUser, comUser->currentIndex());
    RunPosReceipts(q, tab1->periodValue(), clerk == QStringLiteral("-1") ? QString() : clerk, PosxsListValue(comAdmin));
  };

  TPosxsPageSpec s2;
  s2.columns = {{"pos_xsrq", "销售时间", 128},
                {"gl_djh", "单据号", 110},
                {"g_sn", "商品编号", 80},
                {"gname", "商品名称", 160},
                {"pos_dj", "单价", 64, K::Money, false, false, V::SalePrice},
                {"pos_dzl", "打折率", 56, K::Rate, false, false, V::SalePrice},
                {"pos_sl", "数量", 60, K::Qty, false, true},
                {"pos_zje", "总金额", 72, K::Money, false, true, V::SalePrice},
                {"dw_name", "单位", 44},
                {"gg_name", "规格型号", 80}};
  s2.countField = "pos_xsrq";
  s2.printTemplate = "posmxb";
  tab2 = addPage(QStringLiteral("商品明细表"), s2);
  tab2->setObjectName(QStringLiteral("cxTab2"));
  tkey = MakeStatSearchEdit(tab2);
  tkey->setObjectName(QStringLiteral("tkey"));
  tkey->setFixedWidth(150);
  tab2->addFilter(QStringLiteral("单据号/客户编号名称/商品名称编号："), tkey);
  tab2->run = [this](TQuery& q) { RunPosLines(q, tab2->periodValue(), tkey->text()); };
  // Connected after both pages exist, because adding the first tab already changes the current one
  // and would call the handler before the window is complete.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] { cxPageChange(); });
}

void TF_Posxs_Lsz::FormActivate() {
  {
    // The hold lasts until the end of this block and keeps cxPageChange from searching while the
    // filters and the current tab are being reset.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    tab1->period->setCurrentMonth();
    tab2->period->setCurrentMonth();
    tkey->clear();
    cxPage->setCurrentWidget(tab1);
    {
      const QSignalBlocker block(comUser);
      FillClerkCombo(comUser, QStringLiteral("u_xs"), QStringLiteral("所有经办人"));
      comUser->setCurrentIndex(0);
    }
    PosxsFillCashiers(comAdmin);
    tab1->setupGrid();
    tab2->setupGrid();
    // The line list shows sale prices, so printing it needs that right. The receipt list on the
    // first tab has no columns tied to a price right and keeps its print button.
    tab2->btnPrint->setEnabled(Session().CanSeeSalePrice);
  }
  tab1->search();
}

void TF_Posxs_Lsz::cxPageChange() {
  if (quiet_.active()) return;
  // The goods lines are searched on each visit to their tab, while the receipts keep their last
  // result when the operator comes back to them.
  if (cxPage->currentWidget() == tab2) tab2->search();
}

// ------------------------------------------------------------------ goods totals

TF_Posxs_Tj::TF_Posxs_Tj(QWidget* owner) : TPosxsWindow(owner, "F_Posxs_Tj", QStringLiteral("POS 商品销售统计")) {
  TPosxsPageSpec s;
  s.columns = {{"g_sn", "商品编号", 90},
               {"gname", "商品名称", 220},
               {"sl", "数量", 80, K::Qty, false, true},
               {"zje", "金额", 90, K::Money, false, true, V::SalePrice}};
  s.countField = "g_sn";
  s.printTemplate = "postj";
  s.viewCaption = "查看明细";
  s.periodCaption = "销售日期：";
  tab = addPage(QString(), s);
  tkey = MakeStatSearchEdit(tab);
  tkey->setObjectName(QStringLiteral("tkey"));
  tkey->setFixedWidth(140);
  tab->addFilter(QStringLiteral("商品信息："), tkey);
  tab->run = [this](TQuery& q) { RunPosGoodsTotals(q, tab->periodValue(), tkey->text()); };
  // The rows here are goods, not receipts, and have no gl_djh, so viewing opens the detail dialog
  // for the goods number instead.
  tab->onView = [this] { btn_ChakanClick(); };
  resize(760, 600);
}

void TF_Posxs_Tj::FormActivate() {
  {
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    tab->period->setCurrentMonth();
    tkey->clear();
    tab->setupGrid();
    tab->btnPrint->setEnabled(Session().CanSeeSalePrice);
  }
  tab->search();
}

void TF_Posxs_Tj::btn_ChakanClick() {
  if (tab->grid->currentRow() < 0) return;
  TSessionState& s = Session();
  // The detail dialog takes the goods number from the session each time it searches, so the value
  // must be there before the dialog is shown and must stay until it has closed.
  s.PickedGoodsSn = tab->grid->currentValue(QStringLiteral("g_sn")).toString();
  {
    TF_Posxs_Tjmx dlg(this);
    // The dialog's own activation leaves the period alone, so the range copied here is still in
    // place for its first search and matches the totals being looked into.
    dlg.tab->period->setRange(tab->period->from(), tab->period->to());
    dlg.g_name->setText(tab->grid->currentValue(QStringLiteral("gname")).toString());
    RunModal(&dlg);
  }
  // Cleared once the dialog is gone, so that no later form finds a goods number left over from
  // this one.
  s.PickedGoodsSn.clear();
}

TF_Posxs_Tjmx::TF_Posxs_Tjmx(QWidget* owner) : TPosxsWindow(owner, "F_Posxs_Tjmx", QStringLiteral("商品销售明细")) {
  TPosxsPageSpec s;
  s.columns = {{"pos_xsrq", "开单日期", 128},
               {"gl_djh", "单据号", 110},
               {"pos_dj", "单价", 64, K::Money, false, false, V::SalePrice},
               {"dw_name", "单位", 44},
               {"pos_dzl", "打折率", 56, K::Rate, false, false, V::SalePrice},
               {"pos_sl", "数量", 64, K::Qty, false, true},
               {"pos_zje", "总金额", 80, K::Money, false, true, V::SalePrice},
               {"a_name", "收银员", 70}};
  s.countField = "pos_xsrq";
  s.countPrefix = "单据数：";
  tab = addPage(QString(), s);
  g_name = new QLabel(tab);
  g_name->setObjectName(QStringLiteral("g_name"));
  // Plain text is set because a QLabel otherwise guesses the format, and a goods name that looks
  // like markup would be shown altered.
  g_name->setTextFormat(Qt::PlainText);
  tab->addFilter(QStringLiteral("商品名称："), g_name);
  comAdmin = PosxsCashierBox(tab);
  tab->addFilter(QStringLiteral("收银员："), comAdmin);
  tab->run = [this](TQuery& q) {
    RunPosGoodsDetail(q, Session().PickedGoodsSn, tab->periodValue(), PosxsListValue(comAdmin));
  };
  resize(900, 520);
}

// The period is deliberately not reset, unlike in the other windows: the parent has set it before
// showing this dialog. The goods number likewise comes from the session through the run callback.
void TF_Posxs_Tjmx::FormActivate() {
  {
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    PosxsFillCashiers(comAdmin);
    tab->setupGrid();
  }
  tab->search();
}

// ------------------------------------------------------------------ rankings

namespace {
// "最近一月(&X)" of the rankings ends yesterday.
QPair<QDate, QDate> PosxsRankRange(int item, const QDate& today) {
  // Takes the common menu range and changes only the end for item 4. If today is the 10th the
  // range ends on the 9th, and on the 1st it ends on the last day of the previous month.
  QPair<QDate, QDate> r = QueryDateMenuRange(item, today);
  if (item == 4) r.second = today.addDays(-1);
  return r;
}

// The two arrays run in step: the position chosen in the combo picks the field, so item 2, gross
// profit, reads "lr". Adding or moving an entry in one needs the same change in the other.
const char* const kPosxsShowItems[] = {"总销售额", "销售数量", "销售毛利", "销售毛利率"};
const char* const kPosxsShowFields[] = {"zje", "sl", "lr", "lrl"};
}  // namespace

TF_Posxs_Ph::TF_Posxs_Ph(QWidget* owner) : TPosxsWindow(owner, "F_Posxs_Ph", QStringLiteral("POS 销售排行")) {
  // The three rankings share these figures and differ in their first two columns. The order here
  // is not that of the chart's combo, so a combo index must not be used as a column number.
  const QList<TColumnSpec> figures{{"sl", "销售数量", 80, K::Qty, false, true},
                                   {"zje", "总销售额", 90, K::Money, false, true, V::SalePrice},
                                   {"lr", "毛利", 80, K::Money, false, true, V::BothPrices},
                                   {"lrl", "毛利率(%)", 70, K::Percent, false, false, V::BothPrices}};
  struct Desc {
    const char* caption;
    const char* idField;
    const char* idCaption;
    const char* nameField;
    const char* nameCaption;
    const char* print;
    const char* title;
  } const descs[3] = {
      {"商品销售排行", "g_sn", "商品编号", "gname", "商品名称", "posxsph1", "商品销售排行"},
      {"收银员销售排行", "a_sn", "操作员编号", "a_name", "操作员姓名", "posxsph2", "收银员销售排行"},
      {"商品类别销售排行", "gc_sn", "类别编号", "gcname", "类别名称", "posxsph3", "商品类别销售排行"},
  };
  // Each turn builds one ranking from its row in descs. For i = 1 the page lists a_sn and a_name,
  // prints with posxsph2, and its inner tabs are named cxPage2. The spec may keep the pointers
  // from this local array because they point to string literals.
  for (int i = 0; i < 3; ++i) {
    const Desc& d = descs[i];
    TPosxsPageSpec s;
    s.columns = {{d.idField, d.idCaption, 90}, {d.nameField, d.nameCaption, 200}};
    s.columns << figures;
    s.countField = d.idField;
    s.printTemplate = d.print;
    s.viewCaption = "";
    s.rangeOf = PosxsRankRange;
    TRankTab& t = tabs[i];
    t.page = addPage(QString::fromUtf8(d.caption), s);
    t.title = QString::fromUtf8(d.title);
    t.labelField = QString::fromLatin1(d.nameField);
    // The grid and the chart as two inner pages.
    t.inner = new QTabWidget(t.page);
    t.inner->setObjectName(QStringLiteral("cxPage%1").arg(i + 1));
    // The grid leaves the body layout before the inner tabs take it over. t.page->grid still
    // points to the same widget, so the page's search goes on filling it.
    t.page->body->removeWidget(t.page->grid);
    t.inner->addTab(t.page->grid, QStringLiteral("表格显示"));
    auto* chartPage = new QWidget(t.inner);
    auto* cv = new QVBoxLayout(chartPage);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("显示内容："), chartPage));
    t.comXsnr = new QComboBox(chartPage);
    t.comXsnr->setObjectName(QStringLiteral("comXsnr%1").arg(i + 1));
    for (const char* item : kPosxsShowItems) t.comXsnr->addItem(QString::fromUtf8(item));
    row->addWidget(t.comXsnr);
    // Radio buttons with the same parent exclude each other, so giving each ranking's pair its own
    // chartPage keeps the three choices independent.
    t.rZzt = new QRadioButton(QStringLiteral("柱状显示"), chartPage);
    t.rZzt->setChecked(true);
    t.rBzt = new QRadioButton(QStringLiteral("饼状显示"), chartPage);
    row->addWidget(t.rZzt);
    row->addWidget(t.rBzt);
    row->addStretch();
    cv->addLayout(row);
    t.chart = new TChartView(chartPage);
    cv->addWidget(t.chart, 1);
    t.inner->addTab(chartPage, QStringLiteral("图形显示"));
    t.page->body->addWidget(t.inner, 1);
    // The chart is drawn when the operator turns to it: index 1 is the chart page, 0 the grid.
    // Returning to the grid draws nothing.
    QObject::connect(t.inner, &QTabWidget::currentChanged, this, [this, i](int index) {
      if (index == 1) setChart(i);
    });
    // Resetting the combo in code also sends this signal, hence the test of quiet_. The radio
    // buttons below need no such test, since clicked is not sent when setChecked changes them.
    QObject::connect(t.comXsnr, &QComboBox::currentIndexChanged, this, [this, i] {
      if (!quiet_.active()) setChart(i);
    });
    QObject::connect(t.rZzt, &QRadioButton::clicked, this, [this, i] { setChart(i); });
    QObject::connect(t.rBzt, &QRadioButton::clicked, this, [this, i] { setChart(i); });
  }
  tKey = MakeStatSearchEdit(tabs[0].page);
  tKey->setObjectName(QStringLiteral("tKey"));
  tKey->setMaxLength(32);
  tKey->setFixedWidth(140);
  tabs[0].page->addFilter(QStringLiteral("商品名称："), tKey);
  comAdmin = PosxsCashierBox(tabs[1].page);
  tabs[1].page->addFilter(QStringLiteral("收银员名称："), comAdmin);
  tsplb = new QLineEdit(tabs[2].page);
  tsplb->setObjectName(QStringLiteral("tsplb"));
  tsplb->setReadOnly(true);
  tsplb->setFixedWidth(120);
  // The class box is read-only, so a mouse press on it is caught in eventFilter and opens the
  // class panel in place of typing.
  tsplb->installEventFilter(this);
  tabs[2].page->addFilter(QStringLiteral("类别名称："), tsplb);
  // The panel is a child of the window rather than of the page, so it can lie over the tabs and is
  // placed in window coordinates.
  classPanel = new TStatClassPanel(this);
  classPanel->setObjectName(QStringLiteral("RzPanel_GClass"));
  classPanel->resize(240, 320);
  // Choosing a class shows its name and searches at once. The search itself uses the panel's
  // classSn(), so the text in the box is for display only.
  classPanel->onChosen = [this] {
    tsplb->setText(classPanel->className());
    tabs[2].page->search();
  };
  tabs[0].page->run = [this](TQuery& q) { RunPosRankGoods(q, tabs[0].page->periodValue(), tKey->text()); };
  tabs[1].page->run = [this](TQuery& q) {
    RunPosRankCashiers(q, tabs[1].page->periodValue(), PosxsListValue(comAdmin));
  };
  tabs[2].page->run = [this](TQuery& q) { RunPosRankClasses(q, tabs[2].page->periodValue(), classPanel->classSn()); };
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] { cxPageChange(); });
  auto* note = new QLabel(QStringLiteral("说明：查询显示的总金额不包括优惠金额"), this);
  layout()->addWidget(note);
}

// Places the panel directly under the box by mapping the box's lower left corner into the window,
// then raises it above its siblings. The event still goes on to the base class, so the box handles
// the press as usual.
bool TF_Posxs_Ph::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tsplb && event->type() == QEvent::MouseButtonPress) {
    classPanel->move(tsplb->mapTo(this, QPoint(0, tsplb->height())));
    classPanel->show();
    classPanel->raise();
  }
  return TPosxsWindow::eventFilter(watched, event);
}

void TF_Posxs_Ph::FormActivate() {
  {
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    classPanel->hide();
    // Only the goods tab gets its period here, because it is the one searched below. The other two
    // are set to the current month by cxPageChange when they are visited.
    tabs[0].page->period->setCurrentMonth();
    PosxsFillCashiers(comAdmin);
    cxPage->setCurrentIndex(0);
    const TSessionState& s = Session();
    for (TRankTab& t : tabs) {
      t.inner->setCurrentIndex(0);
      t.comXsnr->setCurrentIndex(0);
      t.rZzt->setChecked(true);
      t.page->setupGrid();
      // Each ranking has profit figures, which are worked out from both prices, so printing needs
      // both rights.
      t.page->btnPrint->setEnabled(s.CanSeeCostPrice && s.CanSeeSalePrice);
    }
    tKey->clear();
    // The panel is reloaded before its name is read, so the box shows the class that the next
    // search will filter by.
    classPanel->reload();
    tsplb->setText(classPanel->className());
  }
  tabs[0].page->search();
}

void TF_Posxs_Ph::cxPageChange() {
  if (quiet_.active()) return;
  const int i = cxPage->currentIndex();
  if (i == 0) return;  // the goods tab keeps its filters and results
  // Each visit to the cashier or class tab returns to the current month, the first figure, the bar
  // chart and the grid, then searches. The chosen cashier or class is kept. The hold stops the
  // combo reset from drawing a chart.
  TRankTab& t = tabs[i];
  {
    auto hush = quiet_.hold();
    t.page->period->setCurrentMonth();
    t.comXsnr->setCurrentIndex(0);
    t.rZzt->setChecked(true);
    t.inner->setCurrentIndex(0);
  }
  t.page->search();
}

// Draws ranking i from the result of its last search without asking the database again. With no
// rows it returns and leaves the chart as it is.
void TF_Posxs_Ph::setChart(int i) {
  TRankTab& t = tabs[i];
  const TQuery& q = t.page->q;
  if (q.isEmpty()) return;
  // A combo with nothing selected has index -1, which becomes 0 and so means total sales, keeping
  // the array index in range.
  const int item = std::max(0, t.comXsnr->currentIndex());
  const QString field = QLatin1String(kPosxsShowFields[item]);
  TChartOptions o;
  o.kind = t.rBzt->isChecked() ? ChartKind::Pie : ChartKind::Bar;
  o.marks = ChartMarks::Value;
  o.title = t.title;
  o.axisTitle = t.comXsnr->currentText();
  o.legend = t.rBzt->isChecked();
  QList<TChartPoint> points;
  // A figure the operator may not see draws an empty chart.
  if (StatFieldAllowed(t.page->grid, field)) {
    // The columns are found by name once, before the loop. A row too short for an index gives an
    // empty label or 0, because QList::value returns a default value there.
    const int label = q.columnIndex(t.labelField), value = q.columnIndex(field);
    for (const QVariantList& r : q.rows()) points << TChartPoint{r.value(label).toString(), r.value(value).toDouble()};
  }
  t.chart->setPoints(points, o);
}

// ------------------------------------------------------------------ cashier takings

TF_Posxs_Sytj::TF_Posxs_Sytj(QWidget* owner) : TPosxsWindow(owner, "F_Posxs_Sytj", QStringLiteral("收银员收银统计")) {
  TPosxsPageSpec s;
  s.columns = {{"pos_xsrq", "销售时间", 128},
               {"gl_djh", "单据号", 110},
               {"g_sn", "商品编号", 80},
               {"g_name", "商品名称", 150},
               {"dw_name", "单位", 44},
               {"gg_name", "规格型号", 70},
               {"pos_dj", "单价", 64, K::Money, false, false, V::SalePrice},
               {"pos_cbj", "成本价", 64, K::Money, false, false, V::CostPrice},
               {"pos_dzl", "打折率", 56, K::Rate},
               {"pos_sl", "数量", 60, K::Qty, false, true},
               {"pos_zcb", "总成本", 72, K::Money, false, true, V::CostPrice},
               {"pos_zje", "总金额", 72, K::Money, false, true, V::SalePrice},
               {"lr", "毛利", 72, K::Money, false, true, V::CostPrice},
               {"a_name", "收银员", 64},
               {"u_name", "导购", 64}};
  s.countField = "pos_xsrq";
  s.printTemplate = "possytj2";
  // The common bar picks whole days, but takings are also cut by time of day, so this page goes
  // without it and builds its own date and time boxes.
  s.period = false;
  tab = addPage(QString(), s);

  // "查询时间：" with times of day.
  tdate1 = new TDateEdit(tab);
  tdate1->setObjectName(QStringLiteral("tdate1"));
  ttime1 = new QTimeEdit(tab);
  ttime1->setObjectName(QStringLiteral("ttime1"));
  ttime1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  tdate2 = new TDateEdit(tab);
  tdate2->setObjectName(QStringLiteral("tdate2"));
  ttime2 = new QTimeEdit(tab);
  ttime2->setObjectName(QStringLiteral("ttime2"));
  ttime2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  tab->addFilter(QStringLiteral("查询时间："), tdate1);
  tab->addFilter(QString(), ttime1);
  tab->addFilter(QStringLiteral("至："), tdate2);
  tab->addFilter(QString(), ttime2);
  // The date menu calls btnSearchClick rather than the page's search, so a quick range refreshes
  // whichever of the detail and summary is selected.
  tab->addFilter(QString(), MakeDateMenuButton(tab, tdate1, tdate2, [this] { btnSearchClick(); }));
  comAdmin = PosxsCashierBox(tab);
  tab->addFilter(QStringLiteral("收银员："), comAdmin);
  rMxb = new QRadioButton(QStringLiteral("明细表"), tab);
  rMxb->setObjectName(QStringLiteral("rMxb"));
  rHzb = new QRadioButton(QStringLiteral("汇总表"), tab);
  rHzb->setObjectName(QStringLiteral("rHzb"));
  // Both buttons have the page as parent, so checking one unchecks the other. The code therefore
  // tests rMxb alone, and unchecked means the summary.
  tab->addFilter(QString(), rMxb);
  tab->addFilter(QString(), rHzb);

  // The detail grid and the summary panel, one shown at a time.
  panels = new QStackedWidget(tab);
  tab->body->removeWidget(tab->grid);
  // The order in the stack matters: the detail grid is index 0 and the summary index 1, as
  // switchPanel expects.
  panels->addWidget(tab->grid);
  auto* summary = new QWidget(panels);
  summary->setObjectName(QStringLiteral("RzPanel_Hzb"));
  auto* sv = new QVBoxLayout(summary);
  sv->setContentsMargins(0, 0, 0, 0);
  cxGridSyy = new TDataGrid(summary);
  cxGridSyy->setObjectName(QStringLiteral("cxGridSyy"));
  sv->addWidget(cxGridSyy, 2);
  auto* caption = new QHBoxLayout;
  caption->addWidget(new QLabel(QStringLiteral("收银员收银明细："), summary));
  lMsg = new QLabel(summary);
  lMsg->setObjectName(QStringLiteral("lMsg"));
  lMsg->setTextFormat(Qt::PlainText);
  caption->addWidget(lMsg);
  caption->addStretch();
  sv->addLayout(caption);
  cxGridSyy1 = new TDataGrid(summary);
  cxGridSyy1->setObjectName(QStringLiteral("cxGridSyy1"));
  sv->addWidget(cxGridSyy1, 3);
  panels->addWidget(summary);
  tab->body->addWidget(panels, 1);

  tab->run = [this](TQuery& q) { RunPosTakingsLines(q, moments(), PosxsListValue(comAdmin)); };
  // The page's own click handler is removed first; otherwise one click would also run the detail
  // search while the summary is selected. The view, print and export buttons are rewired below in
  // the same way.
  QObject::disconnect(tab->btnSearch, nullptr, tab, nullptr);
  QObject::connect(tab->btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  // One connection covers both directions, as rMxb sends toggled when it is checked and when
  // checking rHzb unchecks it.
  QObject::connect(rMxb, &QRadioButton::toggled, this, [this] { switchPanel(); });
  tab->onView = [this] { PosxsViewReceipt(tab->grid->currentValue(QStringLiteral("gl_djh")).toString(), this); };
  // The upper grid lists cashiers and the lower one the receipts of the current cashier, so moving
  // in the upper grid reloads the lower.
  cxGridSyy->onCurrentRowChanged = [this](int) { setSyyDetail(); };
  cxGridSyy1->onDoubleClick = [this](int) {
    if (cxGridSyy1->currentRow() >= 0)
      PosxsViewReceipt(cxGridSyy1->currentValue(QStringLiteral("gl_djh")).toString(), this);
  };
  // The view, print and export buttons act on the panel shown.
  QObject::disconnect(tab->btnView, nullptr, tab, nullptr);
  QObject::connect(tab->btnView, &QPushButton::clicked, this, [this] {
    if (rMxb->isChecked())
      tab->viewClick();
    else if (cxGridSyy1->currentRow() >= 0)
      PosxsViewReceipt(cxGridSyy1->currentValue(QStringLiteral("gl_djh")).toString(), this);
  });
  QObject::disconnect(tab->btnPrint, nullptr, tab, nullptr);
  QObject::connect(tab->btnPrint, &QPushButton::clicked, this, [this] {
    // In detail mode the page's own print is used, with its check of the price rights. The summary
    // prints the upper grid of cashiers with a template of its own, and passes the two dates
    // without their times.
    if (rMxb->isChecked())
      tab->printClick();
    else
      PrintStatList(QStringLiteral("possytj1"), cxGridSyy, tdate1->date(), tdate2->date(), QString(), this,
                    QStringLiteral("possytj1"));
  });
  QObject::disconnect(tab->btnExport, nullptr, tab, nullptr);
  QObject::connect(tab->btnExport, &QPushButton::clicked, this, [this] {
    // In summary mode the export takes the list of cashiers, not the receipts below it.
    TDataGrid* g = rMxb->isChecked() ? tab->grid : cxGridSyy;
    if (!g->shownRows().empty()) ExportStatList(g);
  });
  resize(1280, 660);
}

// Joins each date with its time. After activation this runs from the 1st of the month at 00:00:00
// to today at 23:59:59, so today's sales are included.
TPosxsMoments TF_Posxs_Sytj::moments() const {
  return {QDateTime(tdate1->date(), ttime1->time()), QDateTime(tdate2->date(), ttime2->time())};
}

void TF_Posxs_Sytj::FormActivate() {
  {
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    const QDate today = QDate::currentDate();
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    ttime1->setTime(QTime(0, 0, 0));
    tdate2->setDate(today);
    ttime2->setTime(QTime(23, 59, 59));
    lMsg->clear();
    PosxsFillCashiers(comAdmin);
    // The window opens in detail mode whatever was shown before, so the search at the end of this
    // method fills the detail grid.
    rMxb->setChecked(true);
    panels->setCurrentIndex(0);
    tab->setupGrid();
    // Has to follow setupGrid(), which lays out the columns from the spec again. The discount rate
    // is hidden when the session does not have discounts switched on.
    if (!IsTrueText(Session().DiscountEnabled)) tab->grid->columnByField(QStringLiteral("pos_dzl"))->setVisible(false);
    tab->btnPrint->setEnabled(Session().CanSeeCostPrice && Session().CanSeeSalePrice);
    SetupStatGrid(cxGridSyy, {{"sn", "收银员编号", 90},
                              {"a_name", "收银员名称", 120},
                              {"yfje", "应收金额", 100, K::Money, false, true},
                              {"sfje", "实收金额", 100, K::Money, false, true}});
    ShowRowCountFooter(cxGridSyy, QStringLiteral("sn"));
    QList<TColumnSpec> receipts{{"gl_djh", "单据号", 110}, {"pos_xsrq", "开单日期", 128}};
    receipts << PosxsPayColumns(true);
    receipts << QList<TColumnSpec>{{"pos_mlje", "抹零金额", 64, K::Money, false, true},
                                   {"pos_xj", "现金", 64, K::Money, false, true},
                                   {"pos_czk", "储值卡", 60, K::Money, false, true},
                                   {"pos_yhk", "银行卡", 60, K::Money, false, true},
                                   {"pos_djq", "代金券", 60, K::Money, false, true},
                                   {"pos_wxje", "微信", 60, K::Money, false, true},
                                   {"pos_zfbje", "支付宝", 60, K::Money, false, true},
                                   {"pos_zlje", "找零金额", 64, K::Money, false, true},
                                   {"pos_note", "备注", 80}};
    SetupStatGrid(cxGridSyy1, receipts);
    ShowRowCountFooter(cxGridSyy1, QStringLiteral("gl_djh"));
  }
  btnSearchClick();
}

void TF_Posxs_Sytj::switchPanel() {
  // Only the panel changes; the summary shows its last result until the next search.
  panels->setCurrentIndex(rMxb->isChecked() ? 0 : 1);
}

// Detail mode uses the page's search. Summary mode loads the totals for each cashier and then the
// receipts of the current one; the direct call to setSyyDetail refreshes those even if filling the
// grid reports no change of row.
void TF_Posxs_Sytj::btnSearchClick() {
  if (rMxb->isChecked()) {
    tab->search();
    return;
  }
  RunPosTakingsCashiers(Q_Possytj, moments(), PosxsListValue(comAdmin));
  FillGrid(cxGridSyy, Q_Possytj);
  setSyyDetail();
}

void TF_Posxs_Sytj::setSyyDetail() {
  // With no cashier selected, the lower query is closed and its grid filled from it, so receipts
  // and the name from an earlier search do not stay on screen.
  if (cxGridSyy->rowCount() == 0 || cxGridSyy->currentRow() < 0) {
    Q_Possytj1.close();
    FillGrid(cxGridSyy1, Q_Possytj1);
    lMsg->clear();
    return;
  }
  const QString name = cxGridSyy->currentValue(QStringLiteral("a_name")).toString();
  lMsg->setText(name);
  // The receipts are looked up by the cashier's name, the value shown in the upper grid, and not
  // by the number in "sn".
  RunPosTakingsReceipts(Q_Possytj1, moments(), name);
  FillGrid(cxGridSyy1, Q_Possytj1);
}

// ------------------------------------------------------------------ cash in and out

TF_Posxs_Crk::TF_Posxs_Crk(QWidget* owner) : TPosxsWindow(owner, "F_Posxs_Crk", QStringLiteral("POS 出入款管理")) {
  TPosxsPageSpec s;
  s.columns = {{"gl_djh", "单据号", 120},
               {"crk_rq", "开单日期", 130},
               {"rkje", "入款金额", 90, K::Money, false, true},
               {"ckje", "出款金额", 90, K::Money, false, true},
               {"dnote", "单据类型", 80},
               {"a_name", "收银员", 80},
               {"a_name2", "操作员", 80}};
  s.countField = "gl_djh";
  s.printTemplate = "poscrk";
  s.viewCaption = "";
  s.periodCaption = "查询日期：";
  tab = addPage(QString(), s);
  // Leading buttons are put in at the left, so adding cash out first and cash in second shows cash
  // in as the leftmost button.
  btn_Ck = tab->addLeadingButton(QStringLiteral("出款"), "btn_Ck");
  btn_Rk = tab->addLeadingButton(QStringLiteral("入款"), "btn_Rk");
  comAdmin = PosxsCashierBox(tab);
  tab->addFilter(QStringLiteral("收银员："), comAdmin);
  tab->run = [this](TQuery& q) { RunPosCashList(q, tab->periodValue(), PosxsListValue(comAdmin)); };
  QObject::connect(btn_Rk, &QPushButton::clicked, this, [this] { addMovement(true); });
  QObject::connect(btn_Ck, &QPushButton::clicked, this, [this] { addMovement(false); });
  resize(860, 560);
}

void TF_Posxs_Crk::FormActivate() {
  {
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    tab->period->setCurrentMonth();
    PosxsFillCashiers(comAdmin);
    tab->setupGrid();
  }
  tab->search();
}

// The dialog learns its direction from the session: "r" for cash in, "c" for cash out. The value
// must be set before the dialog is shown and is cleared after it has been destroyed.
void TF_Posxs_Crk::addMovement(bool cashIn) {
  TSessionState& s = Session();
  s.DocFormKind = cashIn ? QStringLiteral("r") : QStringLiteral("c");
  QString saved;
  {
    TF_Posxs_Crk_Add dlg(this);
    RunModal(&dlg);
    // Copied out while the dialog still exists. It stays empty when the operator cancels, and then
    // the list is not searched again.
    saved = dlg.saved;
  }
  s.DocFormKind.clear();
  if (!saved.isEmpty()) tab->search();
}

TF_Posxs_Crk_Add::TF_Posxs_Crk_Add(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Posxs_Crk_Add"));
  auto* v = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  form->addWidget(new QLabel(QStringLiteral("单据号："), this), 0, 0);
  gldjh = new QLabel(this);
  gldjh->setObjectName(QStringLiteral("gldjh"));
  form->addWidget(gldjh, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("金额："), this), 1, 0);
  tje = new QLineEdit(this);
  tje->setObjectName(QStringLiteral("tje"));
  tje->setMaxLength(9);
  tje->setValidator(NewPosMoneyValidator(tje));
  form->addWidget(tje, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("收银员："), this), 2, 0);
  comAdmin = new QComboBox(this);
  comAdmin->setObjectName(QStringLiteral("comAdmin"));
  form->addWidget(comAdmin, 2, 1);
  v->addLayout(form);
  // The OK button and F5 both run btnOKClick, so the checks and the question are the same by mouse
  // and by keyboard.
  const TDialogButtons b = AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"),
                                            [this] { btnOKClick(); });
  btnOK = b.ok;
  btnCancel = b.exit;
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  QObject::connect(f5, &QShortcut::activated, this, [this] { btnOKClick(); });
  setFixedSize(300, 170);
}

// Reads the session on each call, so the title, the number, the question and the save agree only
// while DocFormKind stays unchanged. Anything other than "r" counts as cash out.
bool TF_Posxs_Crk_Add::cashIn() const { return Session().DocFormKind == QStringLiteral("r"); }

void TF_Posxs_Crk_Add::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TF_Posxs_Crk_Add::FormActivate() {
  ApplyFormFont(this);
  setWindowTitle(cashIn() ? QStringLiteral("入款") : QStringLiteral("出款"));
  // The number shown is the next one now; the save draws it again should a till take it.
  gldjh->setText(NextPosCashNumber(cashIn()));
  FillOperatorCombo(comAdmin, QString());
  comAdmin->setCurrentIndex(0);
  tje->setText(QStringLiteral("0"));
  // Emptied on each showing, so a number saved earlier cannot be taken for the result of this one.
  saved.clear();
}

// The order is: read the amount, ask whether it is allowed, have the operator confirm, then save.
// Each step that fails or is declined returns with the dialog still open and the input kept, so it
// can be corrected.
void TF_Posxs_Crk_Add::btnOKClick() {
  double amount = 0;
  // The returned text is the error message, and an empty one means that amount has been read and
  // may be used.
  const QString wrong = ReadPosMoney(tje->text(), QStringLiteral("金额"), &amount);
  if (!wrong.isEmpty()) {
    ShowInfo(wrong);
    return;
  }
  const QString refusal = PosCashAddRefusal(amount);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  if (!AskYesNo(PosCashAddQuestion(cashIn(), gldjh->text()))) return;
  try {
    // saved is assigned only if the call returns. When it throws, the message is shown, saved
    // stays empty, and the operator can try again or cancel.
    saved = SavePosCash(cashIn(), amount, gldjh->text(), comAdmin->currentText());
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  // Reached only after a successful save, so closing the dialog this way always leaves the stored
  // number in saved for addMovement.
  accept();
}
