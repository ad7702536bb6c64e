// The stock-in and stock-out daily and monthly reports.
#include "inventory/stockreportforms.h"

#include "base/session.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "inventory/stockalarmforms.h"
#include "inventory/stockcostforms.h"
#include "platform/datagrid.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the stock forms by name and implements the report window that serves both stock-in and
// stock-out, with side_ choosing captions, columns, partner kind and queries. On each tab a search
// fills the upper grid, and its current row then fills the detail grid below. The picked partner's
// number lives in the session behind partnerSn(), and both tabs share it along with one partner
// panel. Showing the window resets the filters before the daily search runs; the monthly search
// runs when its tab is opened.
void RegisterStockReportForms() {
  RegisterForm(QStringLiteral("TF_Rkrbyb"), [](QWidget* owner) -> QDialog* { return new TF_Rkrbyb(owner); });
  RegisterForm(QStringLiteral("TF_Ckrbyb"), [](QWidget* owner) -> QDialog* { return new TF_Ckrbyb(owner); });
  RegisterForm(QStringLiteral("TF_Kccb"), [](QWidget* owner) -> QDialog* { return new TF_Kccb(owner); });
  RegisterForm(QStringLiteral("TF_Kccb_Tj"), [](QWidget* owner) -> QDialog* { return new TF_Kccb_Tj(owner); });
  RegisterForm(QStringLiteral("TF_Kcbj"), [](QWidget* owner) -> QDialog* { return new TF_Kcbj(owner); });
}

namespace stockreportforms_detail {

// Kind 't' stays a plain column without a sum. 'q' becomes a quantity and any other letter becomes
// money, both summed in the footer.
QList<TColumnSpec> lineSpecs(const QList<TStockReportColumn>& cols) {
  QList<TColumnSpec> out;
  for (const TStockReportColumn& c : cols) {
    TColumnSpec s{c.field, c.caption, c.width};
    if (c.kind != 't') {
      s.kind = c.kind == 'q' ? ColumnKind::Qty : ColumnKind::Money;
      s.footerSum = true;
    }
    out << s;
  }
  return out;
}

// The ledger rows under a line; the monthly list shows the model after the total.
QList<TColumnSpec> detailSpecs(bool out, bool monthly) {
  QList<TColumnSpec> c{{"gl_djh", "单据号", 130},
                       {"gl_kdrq", "开单日期", 140},
                       {"g_sn", "商品编号", 100},
                       {"g_name", "商品名称", 150}};
  const TColumnSpec model{"gg_name", "规格型号", 90};
  if (!monthly) c << model;
  c << TColumnSpec{"dw_name", "单位", 50};
  // Cost price, total cost and profit are added for stock-out only. The order of these appends is
  // the order of the columns.
  if (out) c << TColumnSpec{"gl_cbj", "成本价", 80, ColumnKind::Money};
  c << TColumnSpec{"gl_dj", "单价", 80, ColumnKind::Money} << TColumnSpec{"gl_dzl", "折扣", 60, ColumnKind::Rate}
    << TColumnSpec{"gl_sl", "数量", 70, ColumnKind::Qty, false, true};
  if (out) c << TColumnSpec{"gl_zcb", "总成本", 90, ColumnKind::Money, false, true};
  c << TColumnSpec{"gl_je", "金额", 90, ColumnKind::Money, false, true}
    << TColumnSpec{"gl_tax", "税率", 60, ColumnKind::Rate} << TColumnSpec{"gl_taxdj", "含税单价", 80, ColumnKind::Money}
    << TColumnSpec{"gl_taxje", monthly ? "税额" : "税金", 80, ColumnKind::Money, false, true}
    << TColumnSpec{"gl_zje", "总金额", 90, ColumnKind::Money, false, true};
  if (monthly) c << model;
  if (out) c << TColumnSpec{"gl_lr", "毛利", 80, ColumnKind::Money, false, true};
  c << TColumnSpec{"ck_name", "仓库名称", 90};
  return c;
}

// countField names the column that carries the row count in the footer, so it should be one of
// specs: gl_djh for the detail grids, ghs_name for the line grids.
TDataGrid* makeGrid(QWidget* parent, const QList<TColumnSpec>& specs, const char* countField) {
  auto* g = new TDataGrid(parent);
  SetupGridColumns(g, specs);
  ShowRowCountFooter(g, QString::fromLatin1(countField));
  g->setFooterVisible(true);
  return g;
}

// Does nothing when the grid lacks the column, which lets applyVisibility name gl_cbj, gl_zcb and
// gl_lr for both sides although stock-in detail grids do not have them.
void showColumn(TDataGrid* g, const char* field, bool on) {
  if (TGridColumn* c = g->columnByField(QString::fromLatin1(field))) c->setVisible(on);
}

// The detail area's height: 245 pixels up to a 650-pixel window, else half of what is left.
int detailHeight(int windowHeight) { return windowHeight <= 650 ? 245 : (windowHeight - 260) / 2; }

// name is both the template to load and the dataset name it is given, so the two must agree. The
// rows come from the grid, not from a new query. The dates are texts because the daily list passes
// days and the monthly list month captions.
void printList(TDataGrid* grid, const QString& name, const QString& date1, const QString& date2, QWidget* owner) {
  TReport report;
  LoadReportTemplate(report, name);
  TPrintVars v;
  v.set(QStringLiteral("date1"), date1);
  v.set(QStringLiteral("date2"), date2);
  SetCompanyPrintVars(v, true);
  ApplyPrintVars(report, v);
  report.setDataset(name, grid->fields(), ListRowsForPrint(grid));
  ShowReport(report, owner);
}

// Adds the box and then the label after it, so the text of one box can also lead to the next, as
// the "至" between the two months does.
QSpinBox* reportMonthSpin(QHBoxLayout* row, QWidget* parent, int lo, int hi, const QString& after) {
  auto* s = new QSpinBox(parent);
  s->setRange(lo, hi);
  row->addWidget(s);
  row->addWidget(new QLabel(after, parent));
  return s;
}

}  // namespace stockreportforms_detail

using namespace stockreportforms_detail;

TStockReportWindow::TStockReportWindow(const TStockReportSide& side, QWidget* owner) : QDialog(owner), side_(side) {
  setObjectName(side.out ? QStringLiteral("F_Ckrbyb") : QStringLiteral("F_Rkrbyb"));
  setWindowTitle(side.caption);
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  v->addWidget(cxPage);

  // Only the object names follow the side: tKhName and tKhName1 for stock-out, tGhsName and
  // tGhsName1 for stock-in. The members are tGhsName and tghsname1 either way.
  const char* partnerBase = side.out ? "tKhName" : "tGhsName";
  auto partnerField = [&](QWidget* page, QHBoxLayout* row, const QString& name) {
    row->addWidget(new QLabel(side.partnerCaption, page));
    auto* e = new QLineEdit(page);
    e->setObjectName(name);
    e->setMaxLength(64);
    e->setMinimumWidth(140);
    DropUnsafeTyping(e);
    row->addWidget(e);
    auto* b = new QToolButton(page);
    b->setText(QStringLiteral("…"));
    row->addWidget(b);
    // The button lists every partner whatever is typed; typing in the field opens the same panel
    // filtered by the text.
    connect(b, &QToolButton::clicked, this, [this, e] { showPartnerPanel(e, false); });
    // Editing the name drops the partner picked before, so a typed name never shows the lines
    // of another partner.
    connect(e, &QLineEdit::textEdited, this, [this, e] {
      // Runs for typing only: setText and clear do not emit textEdited, so filling in a picked
      // name keeps its number and opens no panel.
      partnerSn().clear();
      showPartnerPanel(e, true);
    });
    return e;
  };
  // prin and exp are references to the window's own pointers, so each tab's buttons land in its
  // members. The exit button needs no member, as it is connected here.
  auto buttons = [&](QWidget* page, QVBoxLayout* lay, QPushButton*& prin, QPushButton*& exp) {
    auto* bar = new QHBoxLayout;
    prin = MakeButton(QStringLiteral("打印"), page);
    exp = MakeButton(QStringLiteral("导出"), page);
    auto* exit = MakeButton(QStringLiteral("退出"), page);
    for (QPushButton* b : {prin, exp, exit}) bar->addWidget(b);
    bar->addStretch(1);
    lay->addLayout(bar);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  };
  auto lower = [&](QWidget* page, QVBoxLayout* lay, QLabel*& label, TDataGrid*& grid, bool monthly) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(side.detailCaption, page));
    label = new QLabel(page);
    // The label shows a partner name from the data; plain text keeps QLabel from reading such a
    // name as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: red;"));
    row->addWidget(label, 1);
    lay->addLayout(row);
    grid = makeGrid(page, detailSpecs(side.out, monthly), "gl_djh");
    // For the initial window height of 700 this gives (700 - 260) / 2 = 220, less 36, so 184
    // pixels. resizeEvent computes it again from the actual height.
    grid->setFixedHeight(detailHeight(700) - 36);
    lay->addWidget(grid);
  };

  // ---- daily tab
  auto* t1 = new QWidget(cxPage);
  auto* l1 = new QVBoxLayout(t1);
  buttons(t1, l1, btn_Prin, btn_Export);
  auto* f1 = new QHBoxLayout;
  f1->addWidget(new QLabel(QStringLiteral("往来时间："), t1));
  tdate1 = new TDateEdit(t1);
  tdate2 = new TDateEdit(t1);
  f1->addWidget(tdate1);
  btnMenu = MakeDateMenuButton(t1, tdate1, tdate2, [this] {
    if (cxPage->currentIndex() == 0) btnSearch1Click();
  });
  f1->addWidget(btnMenu);
  f1->addWidget(new QLabel(QStringLiteral("至"), t1));
  f1->addWidget(tdate2);
  f1->addSpacing(8);
  tGhsName = partnerField(t1, f1, QString::fromLatin1(partnerBase));
  f1->addWidget(new QLabel(QStringLiteral("商品信息："), t1));
  tKey1 = new QLineEdit(t1);
  tKey1->setMaxLength(64);
  DropUnsafeTyping(tKey1);
  f1->addWidget(tKey1, 1);
  auto* btnSearch1 = MakeButton(QStringLiteral("查询(F2)"), t1);
  f1->addWidget(btnSearch1);
  l1->addLayout(f1);
  cxGrid1View = makeGrid(t1, lineSpecs(StockDailyColumns(side)), "ghs_name");
  l1->addWidget(cxGrid1View, 1);
  lower(t1, l1, LGhsName, cxGrid3View, false);
  cxPage->addTab(t1, side.dailyTab);

  // ---- monthly tab
  auto* t2 = new QWidget(cxPage);
  auto* l2 = new QVBoxLayout(t2);
  buttons(t2, l2, btn_Prin1, btn_Export1);
  auto* f2 = new QHBoxLayout;
  f2->addWidget(new QLabel(QStringLiteral("统计月份："), t2));
  nian1 = reportMonthSpin(f2, t2, 1900, 2100, QStringLiteral("年"));
  yue1 = reportMonthSpin(f2, t2, 1, 12, QStringLiteral("月  至"));
  nian2 = reportMonthSpin(f2, t2, 1900, 2100, QStringLiteral("年"));
  yue2 = reportMonthSpin(f2, t2, 1, 12, QStringLiteral("月"));
  f2->addSpacing(8);
  tghsname1 = partnerField(t2, f2, QString::fromLatin1(partnerBase) + QStringLiteral("1"));
  tghsname1->setToolTip(QStringLiteral("回车键开始查询"));
  f2->addWidget(new QLabel(QStringLiteral("商品信息："), t2));
  tKey2 = new QLineEdit(t2);
  tKey2->setMaxLength(64);
  DropUnsafeTyping(tKey2);
  f2->addWidget(tKey2, 1);
  auto* btnSearch2 = MakeButton(QStringLiteral("查询(F2)"), t2);
  f2->addWidget(btnSearch2);
  l2->addLayout(f2);
  cxGrid2View = makeGrid(t2, lineSpecs(StockMonthlyColumns(side)), "ghs_name");
  l2->addWidget(cxGrid2View, 1);
  lower(t2, l2, LGhsName2, cxGrid4View, true);
  cxPage->addTab(t2, side.monthlyTab);

  // ---- partner panel, over the window
  TPartnerPanelOptions o;
  o.objectName = side.out ? QStringLiteral("RzPanelKh") : QStringLiteral("RzPanel_Ghs1");
  o.searchField = false;
  o.columns = side.out ? QList<TColumnSpec>{{"kh_sn", "编号", 70},
                                            {"kh_name", "客户名称", 180},
                                            {"kh_lxr", "联系人", 80},
                                            {"kh_tele", "联系电话", 110},
                                            {"kh_address", "联系地址", 200}}
                       : QList<TColumnSpec>{{"ghs_sn", "编号", 70},
                                            {"ghs_name", "供货商名称", 180},
                                            {"ghs_lxr", "联系人", 80},
                                            {"ghs_tele", "联系电话", 110},
                                            {"ghs_address", "联系地址", 200}};
  partnerPanel = new TPartnerSearchPanel(
      side.out ? TPartnerSearchPanel::Kind::Customer : TPartnerSearchPanel::Kind::Supplier, this, o);
  partnerPanel->setAutoFillBackground(true);
  // The number is stored before the search starts, because both searches read it through
  // partnerSn(). The name goes to the field of the tab in front.
  partnerPanel->onPicked = [this](const QString& sn, const QString& name) {
    partnerSn() = sn;
    (cxPage->currentIndex() == 0 ? tGhsName : tghsname1)->setText(name);
    if (cxPage->currentIndex() == 0) btnSearch1Click();
    else btnSearch2Click();
  };
  // Drops the button's connections to the panel, so a click goes through pickPartner alone, as F5
  // and a double-click do. Left in place, the panel's own handler would run besides it.
  disconnect(partnerPanel->btnOK, nullptr, partnerPanel, nullptr);
  connect(partnerPanel->btnOK, &QPushButton::clicked, this, [this] { pickPartner(); });
  partnerPanel->grid->onDoubleClick = [this](int) { pickPartner(); };

  connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(tghsname1, &QLineEdit::returnPressed, this, [this] { btnSearch2Click(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Prin1, &QPushButton::clicked, this, [this] { btn_Prin1Click(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Export1, &QPushButton::clicked, this, [this] { btn_Export1Click(); });
  // Moving to another line reloads its ledger rows, so the lower grid follows the upper one.
  cxGrid1View->onCurrentRowChanged = [this](int) { setRbList(); };
  cxGrid2View->onCurrentRowChanged = [this](int) { setYbList(); };
  // Opening the monthly tab runs its search with the current filters; returning to the daily tab
  // keeps the list it had.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) btnSearch2Click();
  });
  // Sized after everything is built, since resizeEvent uses both detail grids and the partner
  // panel.
  resize(1280, 700);
  FitWindowToScreen(this);
}

// Gives a reference into the session, so callers read, assign and clear the number through it,
// even though the method is const. Stock-out and stock-in use different session fields. The number
// stays there after the window closes, until something clears or replaces it.
QString& TStockReportWindow::partnerSn() const {
  TSessionState& s = Session();
  return side_.out ? s.PickedCustomerSn : s.PickSupplierSn;
}

void TStockReportWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show event comes from the window system, for example when a minimized window is
  // restored. Skipping it keeps the filters and lists the operator had.
  if (!e->spontaneous()) FormActivate();
}

void TStockReportWindow::FormActivate() {
  ApplyFormFont(this);
  // Clearing the fields does not touch the partner number, so that is cleared separately. Both
  // must be empty before the search below reads them.
  for (QLineEdit* e : {tKey1, tKey2, tGhsName, tghsname1}) e->clear();
  partnerSn().clear();
  partnerPanel->hide();
  const QDate today = QDate::currentDate();
  // From the first of the current month to today: opened on the 17th, the range is the 1st to the
  // 17th.
  tdate1->setDate(QDate(today.year(), today.month(), 1));
  tdate2->setDate(today);
  for (QSpinBox* y : {nian1, nian2}) y->setValue(today.year());
  for (QSpinBox* m : {yue1, yue2}) m->setValue(today.month());
  {
    // Keeps the switch to the daily tab silent; its search is called explicitly afterwards.
    const QSignalBlocker block(cxPage);
    cxPage->setCurrentIndex(0);
  }
  btnSearch1Click();
  applyVisibility();
}

// Applies the session's rights and settings on each showing, so a change takes effect when the
// window is shown again. Amounts follow the sale price right on stock-out and the cost price right
// on stock-in, while cost and profit follow the cost price right on both sides.
void TStockReportWindow::applyVisibility() {
  const TSessionState& s = Session();
  const bool amounts = side_.out ? s.CanSeeSalePrice : s.CanSeeCostPrice;
  const bool tax = IsTrueText(s.TaxInclusiveEnabled);
  const bool discount = IsTrueText(s.DiscountEnabled);
  for (TDataGrid* g : {cxGrid1View, cxGrid2View}) {
    showColumn(g, "zje", amounts);
    // With tax off only the total zje remains of the three amounts, since je and taxje need both
    // the amount right and the tax setting.
    showColumn(g, "je", amounts && tax);
    showColumn(g, "taxje", amounts && tax);
    showColumn(g, "zcb", s.CanSeeCostPrice);
    showColumn(g, "lr", s.CanSeeCostPrice);
  }
  for (TDataGrid* g : {cxGrid3View, cxGrid4View}) {
    showColumn(g, "gl_dj", amounts);
    showColumn(g, "gl_zje", amounts);
    for (const char* f : {"gl_je", "gl_taxdj", "gl_taxje"}) showColumn(g, f, amounts && tax);
    showColumn(g, "gl_tax", tax);
    showColumn(g, "gl_dzl", discount);
    for (const char* f : {"gl_cbj", "gl_zcb", "gl_lr"}) showColumn(g, f, s.CanSeeCostPrice);
  }
  // The stock-out list holds sale amounts and costs, so printing it takes both rights: an operator
  // with the sale price right alone sees amounts there but cannot print.
  const bool print = side_.out ? s.CanSeeSalePrice && s.CanSeeCostPrice : s.CanSeeCostPrice;
  btn_Prin->setEnabled(print);
  btn_Prin1->setEnabled(print);
}

void TStockReportWindow::btnSearch1Click() {
  partnerPanel->hide();
  // The query gets the name text and the number. After a pick both are set; after typing the
  // number is empty and only the text is left.
  const TQueryStatement st =
      StockDailyLinesSql(side_, tdate1->date(), tdate2->date(), {tGhsName->text(), partnerSn(), tKey1->text()});
  OpenQuery(qDaily, st.sql, st.params);
  FillGrid(cxGrid1View, qDaily);
  if (cxGrid1View->rowCount() > 0) cxGrid1View->setCurrentRow(0);
  // Called explicitly for an empty result as well, where no row is made current and the old detail
  // rows have to go.
  setRbList();
  // Focus moves only while this tab is in front, so the arrow keys can walk the lines at once.
  if (cxPage->currentIndex() == 0) cxGrid1View->setFocus();
}

// The monthly counterpart of btnSearch1Click. The year and month boxes are joined into two month
// texts that bound the query, and setYbList then details the first line.
void TStockReportWindow::btnSearch2Click() {
  if (side_.out) partnerPanel->hide();
  const TQueryStatement st =
      StockMonthlyLinesSql(side_, ReportMonthText(nian1->value(), yue1->value()),
                           ReportMonthText(nian2->value(), yue2->value()),
                           {tghsname1->text(), partnerSn(), tKey2->text()});
  OpenQuery(qMonthly, st.sql, st.params);
  FillGrid(cxGrid2View, qMonthly);
  if (cxGrid2View->rowCount() > 0) cxGrid2View->setCurrentRow(0);
  setYbList();
  if (cxPage->currentIndex() == 1) cxGrid2View->setFocus();
}

// Fills the daily detail from the current line. Partner number, goods number and day together pick
// the ledger rows, so the line query has to deliver ghs_sn, g_sn and gl_kdrq. Both sides read the
// partner from the ghs_ fields, customers included.
void TStockReportWindow::setRbList() {
  LGhsName->clear();
  const int r = cxGrid1View->currentRow();
  if (cxGrid1View->rowCount() == 0 || r < 0) {
    // Without this, ledger rows of an earlier line would stay below an empty list.
    qDailyDetail.close();
    cxGrid3View->clearData();
    return;
  }
  LGhsName->setText(cxGrid1View->value(r, QStringLiteral("ghs_name")).toString());
  const TQueryStatement st =
      StockDailyDetailSql(side_, cxGrid1View->value(r, QStringLiteral("ghs_sn")).toString(),
                          cxGrid1View->value(r, QStringLiteral("g_sn")).toString(),
                          cxGrid1View->value(r, QStringLiteral("gl_kdrq")).toString());
  OpenQuery(qDailyDetail, st.sql, st.params);
  FillGrid(cxGrid3View, qDailyDetail);
}

// Works as setRbList does, but tjrq, the line's month, takes the place of the day.
void TStockReportWindow::setYbList() {
  LGhsName2->clear();
  const int r = cxGrid2View->currentRow();
  if (cxGrid2View->rowCount() == 0 || r < 0) {
    qMonthlyDetail.close();
    cxGrid4View->clearData();
    return;
  }
  LGhsName2->setText(cxGrid2View->value(r, QStringLiteral("ghs_name")).toString());
  const TQueryStatement st =
      StockMonthlyDetailSql(side_, cxGrid2View->value(r, QStringLiteral("ghs_sn")).toString(),
                            cxGrid2View->value(r, QStringLiteral("g_sn")).toString(),
                            cxGrid2View->value(r, QStringLiteral("tjrq")).toString());
  OpenQuery(qMonthlyDetail, st.sql, st.params);
  FillGrid(cxGrid4View, qMonthlyDetail);
}

void TStockReportWindow::btn_PrinClick() {
  // Checks the button's state itself, so a call that does not come from a click still respects the
  // right set in applyVisibility. An empty list prints nothing.
  if (!btn_Prin->isEnabled() || cxGrid1View->rowCount() == 0) return;
  printList(cxGrid1View, side_.dailyTemplate, tdate1->dateText(), tdate2->dateText(), this);
}

void TStockReportWindow::btn_Prin1Click() {
  if (!btn_Prin1->isEnabled() || cxGrid2View->rowCount() == 0) return;
  // Month captions fill the date1 and date2 print variables, where the daily print passes days.
  printList(cxGrid2View, side_.monthlyTemplate, ReportMonthCaption(nian1->value(), yue1->value()),
            ReportMonthCaption(nian2->value(), yue2->value()), this);
}

void TStockReportWindow::btn_ExportClick() { ExportShownList(cxGrid1View); }
void TStockReportWindow::btn_Export1Click() { ExportShownList(cxGrid2View); }

// panelField_ must be set before placePanel, which puts the panel below that field and needs it
// again on a resize.
void TStockReportWindow::showPartnerPanel(QLineEdit* field, bool filtered) {
  panelField_ = field;
  placePanel();
  if (filtered) partnerPanel->showFiltered(field->text().trimmed());
  else partnerPanel->showAll();
  // The panel and the tab widget are siblings in the window, so the panel is raised to lie above
  // the tabs.
  partnerPanel->raise();
}

// Shared by the panel's OK button, a double-click and F5. When pick returns true nothing is left
// to do here, as storing the number and searching belong to onPicked.
void TStockReportWindow::pickPartner() {
  if (partnerPanel->isHidden()) return;
  if (partnerPanel->pick()) return;
  // Reached when nothing was picked. Stock-in stops here, and so does stock-out while the panel
  // still lists customers; only an empty list goes on.
  if (!side_.out || !partnerPanel->grid->shownRows().empty()) return;
  // Stock-out: nothing to pick means every customer.
  partnerSn().clear();
  partnerPanel->hide();
  QLineEdit* field = cxPage->currentIndex() == 0 ? tGhsName : tghsname1;
  // The typed name has to go along with the number, or the search would still be given it.
  field->clear();
  if (cxPage->currentIndex() == 0) btnSearch1Click();
  else btnSearch2Click();
}

// Places the panel 4 pixels below the field, with 12 pixels free at the sides and bottom, or at
// 100 when no field is set. With top 108 in a window 700 high, 580 pixels are free and the limit
// of 320 applies; at 400 high it gets 280.
void TStockReportWindow::placePanel() {
  const int top = panelField_ ? panelField_->mapTo(this, QPoint(0, panelField_->height() + 4)).y() : 100;
  partnerPanel->setGeometry(12, top, width() - 24, qMin(320, height() - top - 12));
}

void TStockReportWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // A height of 900 gives (900 - 260) / 2 = 320, less 36, so 284; a height of 600 gives 245 less
  // 36, so 209.
  for (TDataGrid* g : {cxGrid3View, cxGrid4View}) g->setFixedHeight(detailHeight(height()) - 36);
  // The panel is in no layout, so it must be moved by hand. A hidden one can wait, since
  // showPartnerPanel places it on opening.
  if (partnerPanel->isVisible()) placePanel();
}

void TStockReportWindow::keyPressEvent(QKeyEvent* e) {
  // While the panel is open, Escape closes only the panel and F5 picks from it. The early returns
  // matter: QDialog would take Escape as a reject and close the whole window.
  if (partnerPanel->isVisible()) {
    if (e->key() == Qt::Key_Escape) return partnerPanel->hide();
    if (e->key() == Qt::Key_F5) return pickPartner();
  }
  if (e->key() == Qt::Key_F2) return cxPage->currentIndex() == 0 ? btnSearch1Click() : btnSearch2Click();
  QDialog::keyPressEvent(e);
}
