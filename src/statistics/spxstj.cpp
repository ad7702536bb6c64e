// "商品销售统计": what was sold in a period, from the posted sales and return rows of the stock ledger.
#include "statistics/spxstj.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/prinsele.h"
#include "statistics/spxstjfx.h"
#include "platform/chart.h"
#include "statistics/statdialogs.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

// The factory only creates the window under the given owner; lists and dates are filled later by
// FormActivate.
void RegisterSpxstjForms() {
  RegisterForm(QStringLiteral("TF_Spxstj"), [](QWidget* owner) -> QDialog* { return new TF_Spxstj(owner); });
}

// The dialog lives on the stack and RunModal returns when it is closed, so the name has to be set
// beforehand. Only the name is passed; SpxsAnalyseItem puts the goods code into the session first.
void SpxsRunSingleItem(QWidget* owner, const QString& goodsName) {
  TF_Spxstj_Fx dlg(owner);
  dlg.spmc->setText(goodsName);
  RunModal(&dlg);
}

void SpxsAnalyseItem(QWidget* owner, const QString& goodsSn, const QString& goodsName) {
  // The discount pseudo goods balances documents; it has no sales of its own to analyse.
  if (goodsSn.isEmpty() || goodsSn == QStringLiteral("00000000")) return;
  // Must come before the call below, which does not return until the analysis dialog is closed.
  Session().PickedGoodsSn = goodsSn;
  SpxsRunSingleItem(owner, goodsName);
}

namespace {

// Columns of the detail list. The view value ties a price column to the matching right, so a new
// column that reveals a price needs one as well. g_jm is carried in the grid but hidden by
// setupGrids.
QList<TColumnSpec> SpxsDetailColumns() {
  using K = ColumnKind;
  using V = ColumnView;
  return {{"gl_djh", "单据号", 110},
          {"gl_kdrq", "销售日期", 128},
          {"ghs_name", "客户名称", 90},
          {"g_sn", "商品编号", 70},
          {"g_name", "商品名称", 120},
          {"dw_name", "单位", 36},
          {"gl_cbj", "成本价", 60, K::Money, false, false, V::CostPrice},
          {"gl_dj", "销售单价", 60, K::Money, false, false, V::SalePrice},
          {"gl_dzl", "打折率", 50, K::Rate, false, false, V::SalePrice},
          {"gl_sl", "销售数量", 60, K::Qty, false, true},
          {"gl_zcb", "总成本", 70, K::Money, false, true, V::CostPrice},
          {"gl_je", "金额", 70, K::Money, false, true, V::SaleTax},
          {"gl_tax", "税率", 50, K::Rate, false, false, V::SaleTax},
          {"gl_taxdj", "含税单价", 60, K::Money, false, false, V::SaleTax},
          {"gl_taxje", "税额", 60, K::Money, false, true, V::SaleTax},
          {"gl_zje", "总金额", 70, K::Money, false, true, V::SalePrice},
          {"gl_lr", "毛利", 64, K::Money, false, true, V::BothPrices},
          {"lrl", "毛利率(%)", 64, K::Text, false, false, V::BothPrices},
          {"u_name", "经办人", 56},
          {"ck_name", "仓库名称", 70},
          {"gg_name", "规格型号", 70},
          {"color_name", "颜色", 44},
          {"gl_bz", "备注", 90},
          {"g_jm", "g_jm", 40}};
}

// The summary lists from the column lists the daily mail exports, with their formats and rights.
QList<TColumnSpec> SpxsSummaryColumns(const std::vector<TSpxsColumn>& cols) {
  using V = ColumnView;
  // Translates the column descriptions shared with the mail export into grid columns: format from
  // the kind, width and price right from the field name.
  QList<TColumnSpec> out;
  for (const TSpxsColumn& c : cols) {
    const QString f = QLatin1String(c.field);
    TColumnSpec s{c.field, c.caption, 80};
    if (f == QLatin1String("gname") || f == QLatin1String("ghsname") || f == QLatin1String("gcname")) s.width = 150;
    if (c.kind == SpxsColumnKind::Qty) s.kind = ColumnKind::Qty;
    if (c.kind == SpxsColumnKind::Money) s.kind = ColumnKind::Money;
    // Only quantities and amounts are added up in the footer; a sum of percentages such as the
    // margin would mean nothing.
    s.footerSum = c.kind == SpxsColumnKind::Qty || c.kind == SpxsColumnKind::Money;
    // Rights are assigned by field name, so a price field added to the shared lists gets no view
    // until it is named here.
    if (f == QLatin1String("zcb")) s.view = V::CostPrice;
    if (f == QLatin1String("zje")) s.view = V::SalePrice;
    if (f == QLatin1String("je") || f == QLatin1String("taxje")) s.view = V::SaleTax;
    // Profit depends on both prices: with an amount of 100 and a profit of 30 on show, a cost of
    // 70 can be worked out.
    if (f == QLatin1String("lr") || f == QLatin1String("lrl")) s.view = V::BothPrices;
    out << s;
  }
  return out;
}

// "品种合计：" or "合计：" and the row count under the first shown column.
void SpxsCountFooter(TDataGrid* grid, const QString& field, const QString& prefix) {
  // The grid must already have its columns, since the field is looked up directly; setupGrids
  // therefore calls this after SetupStatGrid.
  ShowRowCountFooter(grid, field);
  grid->columnByField(field)->summary().setPrefix(prefix);
}

}  // namespace

// ------------------------------------------------------------------ filter dialog

TF_Spxstj_Cx::TF_Spxstj_Cx(QWidget* owner)
    : TStatQueryDialog(owner, "F_Spxstj_Cx", QStringLiteral("过滤"),
                       {QStringLiteral("仓        库："), QStringLiteral("单      据："),
                        {QStringLiteral("所有单据"), QStringLiteral("销售单"), QStringLiteral("退货单")},
                        QStringLiteral("经 办 人："), QStringLiteral("客户名称："), "tKh"}) {
  // The partner box belongs to the base dialog; tKh is a second name for it and has to be set
  // before the picker below is built on it.
  tKh = partner_;
  addButtons();
  // The picker works on tKh and is told which session field takes the chosen code.
  // TF_Spxstj::filter1 later reads the customer from that same field, not from this dialog.
  RzPanel_Kh = new TStatPartnerPicker(this, "RzPanel_Kh", "cxGridKhView",
                                      {{"kh_sn", "客户编号", 80}, {"kh_name", "客户名称", 160}, {"kh_jm", "kh_jm", 40}},
                                      tKh, &TSessionState::PickedCustomerSn);
  cxGridKhView = RzPanel_Kh->grid;
  btnOk2 = RzPanel_Kh->btnOk2;
  btnExit2 = RzPanel_Kh->btnExit2;
  resize(360, 200);

  QObject::connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  // textEdited fires for typing only, so text set by the program does not filter the list again.
  QObject::connect(tKh, &QLineEdit::textEdited, this, [this] { tKhChanged(); });
}

bool TF_Spxstj_Cx::partnerKey(int key) { return RzPanel_Kh->handleKey(key); }

// Brings the dialog back to an unconfirmed state without a customer and refills its lists, so a
// code picked earlier cannot slip into the next query.
void TF_Spxstj_Cx::FormActivate() {
  ApplyFormFont(this);
  confirmed = false;
  Session().PickedCustomerSn.clear();
  tKh->clear();
  tKh->setFocus();
  FillStatWarehouses(comCk);
  FillClerkCombo(comUser, QStringLiteral("u_xs"), QStringLiteral("所有员工"));
  comUser->setCurrentIndex(0);
  TQuery q;
  // A null kh_forbid counts as not blocked, so such customers remain selectable.
  OpenQuery(q, QStringLiteral("select kh_sn, kh_name, kh_jm from tzb_khxx where coalesce(kh_forbid,0)=0 order by id"));
  // The query is handed over to the grid; q must not be used after this.
  FillGrid(cxGridKhView, std::move(q));
}

void TF_Spxstj_Cx::btnSearchClick() { RzPanel_Kh->showUnderField(); }

void TF_Spxstj_Cx::tKhChanged() { RzPanel_Kh->filterByField(); }

void TF_Spxstj_Cx::btnOk2Click() { RzPanel_Kh->pick(); }

// ------------------------------------------------------------------ the window

TF_Spxstj::TF_Spxstj(QWidget* owner) : TStatWindow(owner) {
  // Builds the tool row, the filter row and the inner tabs of the first page, then the two partner
  // pages, and connects the signals last, so that adding tabs does not start a query through them.
  QVBoxLayout* v = StartStatWindow(this, "F_Spxstj", QStringLiteral("商品销售统计"));
  cxPage = new QTabWidget(this);
  cxPage->setObjectName(QStringLiteral("cxPage"));
  v->addWidget(cxPage);

  cxTab1 = new QWidget(cxPage);
  auto* t1 = new QVBoxLayout(cxTab1);
  AddStatToolRow(cxTab1, t1,
                 {{btn_Search1, "过滤", "btn_Search1"},
                  {btn_ChaKan, "查看单据", "btn_ChaKan"},
                  {btn_Fx, "单品分析", "btn_Fx"},
                  {btn_Export, "导出", "btn_Export"},
                  {btn_Prin, "打印", "btn_Prin"},
                  {btn_Exit, "退出", "btn_Exit"}});

  auto* filters = new QHBoxLayout;
  // A change reported by the period bar runs the query at once, except while quiet_ is held.
  period1 = new TStatPeriodBar(cxTab1, [this] { btnSearch1Click(); });
  period1->tdate1->setObjectName(QStringLiteral("tdate11"));
  period1->tdate2->setObjectName(QStringLiteral("tdate12"));
  period1->btnMenu->setObjectName(QStringLiteral("btnMenu1"));
  filters->addWidget(period1);
  filters->addWidget(new QLabel(QStringLiteral("商品类别："), cxTab1));
  tsplb1 = new QLineEdit(cxTab1);
  tsplb1->setObjectName(QStringLiteral("tsplb1"));
  tsplb1->setReadOnly(true);
  tsplb1->setFixedWidth(110);
  // QLineEdit has no clicked signal, so the mouse press is caught in eventFilter, which opens the
  // class panel.
  tsplb1->installEventFilter(this);
  filters->addWidget(tsplb1);
  filters->addWidget(new QLabel(QStringLiteral("仓库："), cxTab1));
  comCk = new TKeyedComboBox(cxTab1);
  comCk->setObjectName(QStringLiteral("comCk"));
  comCk->setMinimumWidth(100);
  filters->addWidget(comCk);
  filters->addWidget(new QLabel(QStringLiteral("商品名称或编号："), cxTab1));
  tName = MakeStatSearchEdit(cxTab1);
  tName->setObjectName(QStringLiteral("tName"));
  tName->setPlaceholderText(QStringLiteral("回车键开始查询"));
  tName->setFixedWidth(130);
  filters->addWidget(tName);
  btnSearch1 = MakeStatButton(cxTab1, filters, "查询(F2)", "btnSearch1");
  filters->addStretch();
  t1->addLayout(filters);

  cxPage2 = new QTabWidget(cxTab1);
  cxPage2->setObjectName(QStringLiteral("cxPage2"));
  // The order of these tabs is fixed: btnSearch1Click, shownGrid, btn_FxClick and the print
  // templates go by index, 0 to 2 for the grids and 3 for the chart.
  cxGrid1 = AddStatGridTab(cxPage2, "cxGrid1", "销售商品明细表");
  cxGrid2 = AddStatGridTab(cxPage2, "cxGrid2", "销售商品汇总表");
  cxGrid3 = AddStatGridTab(cxPage2, "cxGrid3", "销售商品分类统计表");
  // The callback only redraws from the rows already in Q_Sptj3, without another query.
  AddStatChartTab(cxPage2, QStringLiteral("分类销售额图表显示"), rZxt, rBzt, DBChart_Tjh, [this] { setChartValue(); });
  t1->addWidget(cxPage2, 1);
  cxPage->addTab(cxTab1, QStringLiteral("商品销售统计表"));

  // One class panel serves all three pages. It is a child of the window rather than of a page, so
  // it can be placed under whichever class box asked for it.
  classPanel = new TStatClassPanel(this);
  classPanel->resize(240, 320);
  // The partner pages reach the window only through this host: the shared class panel, the
  // document preview and partnerConds, which is passed by address and so is common to both.
  TSpxsTabHost host;
  host.classes = classPanel;
  host.showClasses = [this](QLineEdit* box) { showClasses(box); };
  host.viewDoc = [this](const QString& number) { prinDj(number); };
  host.conds = &partnerConds;
  tab2 = new TSpxsSupplierTab(cxPage, host);
  cxPage->addTab(tab2, QStringLiteral("按供货商统计"));
  tab3 = new TSpxsCustomerTab(cxPage, host);
  cxPage->addTab(tab3, QStringLiteral("按客户统计"));
  // Needs tab2 and tab3 to exist, because it sets up their grids too.
  setupGrids();
  classPanel->raise();
  // The chosen class goes to the class box of the tab shown, whose query runs.
  classPanel->onChosen = [this] {
    // On a partner page the class goes to that page's box and query; without one, the first page
    // is shown and gets it below.
    if (TSpxsPartnerTab* t = partnerTab()) {
      t->tsplb->setText(classPanel->className());
      t->search();
      return;
    }
    tsplb1->setText(classPanel->className());
    btnSearch1Click();
  };
  // The panel hangs under a box of the page being left, so it is hidden. Only the partner pages
  // have an entry step; returning to the first page keeps its list as it was.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] {
    if (quiet_.active()) return;
    classPanel->hide();
    if (TSpxsPartnerTab* t = partnerTab()) t->enter();
  });
  for (QPushButton* b : {tab2->btnExit, tab3->btnExit}) QObject::connect(b, &QPushButton::clicked, this, [this] { close(); });

  QObject::connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  QObject::connect(btn_Search1, &QPushButton::clicked, this, [this] { btn_Search1Click(); });
  QObject::connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  QObject::connect(btn_Fx, &QPushButton::clicked, this, [this] { btn_FxClick(); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  QObject::connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  QObject::connect(btn_Exit, &QPushButton::clicked, this, [this] { close(); });
  // Also fires while the warehouse list is refilled, which is why FormActivate holds quiet_ during
  // that step.
  QObject::connect(comCk, &QComboBox::currentIndexChanged, this, [this] { btnSearch1Click(); });
  // Each inner tab has its own list, filled only when shown, so switching runs the query for the
  // new tab with the current filter.
  QObject::connect(cxPage2, &QTabWidget::currentChanged, this, [this] { btnSearch1Click(); });
  // A double click on the class grid has no effect, as btn_FxClick returns for that tab.
  for (TDataGrid* g : {cxGrid1, cxGrid2, cxGrid3}) g->onDoubleClick = [this](int) { btn_FxClick(); };
  for (TDataGrid* g : {cxGrid1, cxGrid2})
    g->onContextMenu = [this](QMenu& menu, int) {
      menu.addAction(QStringLiteral("单品分析(&Y)"), this, [this] { btn_FxClick(); });
      menu.addAction(QStringLiteral("查看单据(&Z)"), this, [this] { btn_ChaKanClick(); });
      menu.addAction(QStringLiteral("导出Excel(&E)"), this, [this] { btn_ExportClick(); });
    };
  AddStatShortcut(this, Qt::Key_F2, [this] {
    if (shownPicker()) return;  // the picker first
    if (TSpxsPartnerTab* t = partnerTab())
      t->search();
    else
      btnSearch1Click();
  });
  // F5 confirms the partner picker and does nothing while none is open.
  AddStatShortcut(this, Qt::Key_F5, [this] {
    if (TSpxsPartnerPicker* p = shownPicker()) p->pick();
  });
}

// Null stands for the first page; callers use this as the test for which page a command belongs
// to.
TSpxsPartnerTab* TF_Spxstj::partnerTab() const {
  if (cxPage->currentWidget() == tab2) return tab2;
  if (cxPage->currentWidget() == tab3) return tab3;
  return nullptr;
}

// Asks only the page in front, so a picker on another page does not count.
TSpxsPartnerPicker* TF_Spxstj::shownPicker() const {
  TSpxsPartnerTab* t = partnerTab();
  return t && t->picker()->isVisible() ? t->picker() : nullptr;
}

// Escape closes an open picker and stops there. Passed on to QDialog it would reject the whole
// window, so a second press is needed to leave.
void TF_Spxstj::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    if (TSpxsPartnerPicker* p = shownPicker()) {
      p->hide();
      return;
    }
  }
  QDialog::keyPressEvent(e);
}

void TF_Spxstj::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Small screens keep a fixed lower panel; larger windows give it about half the height.
  const int h = height() <= 650 ? 260 : height() / 2 + 40;
  // At a height of 650 the panel gets 260; at 651 it gets 651 / 2 + 40 = 365, and at 800 it gets
  // 440.
  tab2->lowerPanel->setFixedHeight(h);
  tab3->lowerPanel->setFixedHeight(h);
}

void TF_Spxstj::showClasses(QLineEdit* box) {
  // The box may sit in any page, so its lower left corner is converted to window coordinates, in
  // which the panel is positioned.
  classPanel->move(box->mapTo(this, QPoint(0, box->height())));
  classPanel->show();
  classPanel->raise();
}

// Runs in the constructor and again on each activation, so the columns follow the session's
// current discount setting.
void TF_Spxstj::setupGrids() {
  SetupStatGrid(cxGrid1, SpxsDetailColumns());
  cxGrid1->columnByField(QStringLiteral("g_jm"))->setVisible(false);
  // The unit price is before the line's discount: with discounts in use the rate shows beside
  // it, so that price × quantity × rate gives the row's total.
  if (!IsTrueText(Session().DiscountEnabled)) cxGrid1->columnByField(QStringLiteral("gl_dzl"))->setVisible(false);
  SpxsCountFooter(cxGrid1, QStringLiteral("gl_djh"), QStringLiteral("合计："));
  SetupStatGrid(cxGrid2, SpxsSummaryColumns(SpxsGoodsColumns()));
  SpxsCountFooter(cxGrid2, QStringLiteral("g_sn"), QStringLiteral("品种合计："));
  SetupStatGrid(cxGrid3, SpxsSummaryColumns(SpxsClassColumns()));
  // Columns marked hidden stay in the grid with their values and are only taken out of view.
  for (const TSpxsColumn& c : SpxsClassColumns())
    if (c.hidden) cxGrid3->columnByField(QLatin1String(c.field))->setVisible(false);
  SpxsCountFooter(cxGrid3, QStringLiteral("gcname"), QStringLiteral("品种合计："));
  tab2->setupGrids();
  tab3->setupGrids();
}

// Closes the queries of this window and of both partner pages. The detail list has no query here,
// since LoadSpxsDetail hands its rows straight to the grid.
void TF_Spxstj::closeQueries() {
  Q_Sptj2.close();
  Q_Sptj3.close();
  for (TQuery* q : {&tab2->Q_Sptj5, &tab2->Q_Sptj6, &tab3->Q_Sptj4, &tab3->Q_Sptj7, &tab3->Q_Sptj8, &tab3->Q_GoodsPrice,
                    &Q_Ghsxx(), &Q_Khxx()})
    q->close();
}

bool TF_Spxstj::eventFilter(QObject* watched, QEvent* event) {
  // The press is not consumed; the box still receives it after the panel has opened.
  if (watched == tsplb1 && event->type() == QEvent::MouseButtonPress) showClasses(tsplb1);
  return QDialog::eventFilter(watched, event);
}

void TF_Spxstj::FormActivate() {
  TSessionState& s = Session();
  {
    // Resetting the dates, refilling the warehouses and switching tabs would each start a query or
    // enter a page. The hold ends with this block, and the single query follows after it; moved
    // inside, that query would be skipped.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    // filter1 reads the customer from the session, so a pick left over from other work would
    // narrow the first list.
    s.PickedCustomerSn.clear();
    docKind.clear();
    handler.clear();
    tsplb1->setText(QStringLiteral("所有类别"));
    tName->clear();
    period1->setCurrentMonth();
    classPanel->reload();
    FillStatWarehouses(comCk);
    setupGrids();
    // Printing is open only to operators who may see both cost and sale prices.
    btn_Prin->setEnabled(s.CanSeeCostPrice && s.CanSeeSalePrice);
    cxPage->setCurrentWidget(cxTab1);
    cxPage2->setCurrentIndex(0);
    tab3->setViewQuietly(false);
  }
  btnSearch1Click();
}

// Gathers the conditions from three places: the filter row on screen, the session for the
// customer, and docKind and handler as left by the filter dialog.
TSpxsFilter TF_Spxstj::filter1() const {
  TSpxsFilter f;
  f.from = period1->from();
  f.to = period1->to();
  // The caption itself marks "no class limit", so it must stay identical to the text set in
  // FormActivate.
  f.classSn = tsplb1->text() == QStringLiteral("所有类别") ? QString() : classPanel->classSn();
  f.warehouse = comCk->currentKey();
  f.key = tName->text();
  f.customerSn = Session().PickedCustomerSn;
  f.docKind = docKind;
  f.handler = handler;
  return f;
}

// Null means the chart tab is in front; export and print then do nothing.
TDataGrid* TF_Spxstj::shownGrid() const {
  switch (cxPage2->currentIndex()) {
    case 0: return cxGrid1;
    case 1: return cxGrid2;
    case 2: return cxGrid3;
    default: return nullptr;
  }
}

// Runs only the query of the inner tab shown. While quiet_ is held it returns at once, which lets
// the window change several controls without a query for each.
void TF_Spxstj::btnSearch1Click() {
  if (quiet_.active()) return;
  const TSpxsFilter f = filter1();
  switch (cxPage2->currentIndex()) {
    case 0:
      cxGrid1->setSource(LoadSpxsDetail(f));
      // Selects the first row, so that viewing a document or analysing an item works without a
      // click in the list; an empty list has no row to select.
      if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(0);
      break;
    case 1:
      RunSpxsGoods(Q_Sptj2, f);
      FillGrid(cxGrid2, Q_Sptj2);
      break;
    // Covers the class list and the chart, which share one query. The chart is drawn only
    // afterwards, from the rows just read.
    default:
      RunSpxsClasses(Q_Sptj3, f);
      FillGrid(cxGrid3, Q_Sptj3);
      if (cxPage2->currentIndex() == 3) setChartValue();
  }
}

// Draws sales per class from the rows in Q_Sptj3 without querying. The pie marks shares in
// percent, the bars mark amounts.
void TF_Spxstj::setChartValue() {
  TChartOptions o;
  o.kind = rBzt->isChecked() ? ChartKind::Pie : ChartKind::Bar;
  o.marks = rBzt->isChecked() ? ChartMarks::Percent : ChartMarks::Value;
  o.title = QStringLiteral("分类销售额(") + period1->from().toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral("至") + period1->to().toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral(") 统计仓库：") + comCk->currentText();
  o.axisTitle = QStringLiteral("销售额(元)");
  o.legend = false;
  QList<TChartPoint> points;
  // The totals are sale amounts: without the right the chart stays empty.
  if (StatFieldAllowed(cxGrid3, QStringLiteral("zje")))
    for (const QVariantList& r : Q_Sptj3.rows())
      points << TChartPoint{r.value(Q_Sptj3.columnIndex(QStringLiteral("gcname"))).toString(),
                            r.value(Q_Sptj3.columnIndex(QStringLiteral("zje"))).toDouble()};
  // Called even without points, so that an earlier chart does not stay on screen when the result
  // is empty or the right is missing.
  DBChart_Tjh->setPoints(points, o);
}

void TF_Spxstj::tsplb1Click() { showClasses(tsplb1); }

void TF_Spxstj::btn_Search1Click() {
  // A cancelled dialog is kept and opens again with its entries; a confirmed one is deleted below,
  // so the next use builds a new one.
  if (!filterDlg_) filterDlg_ = new TF_Spxstj_Cx(this);
  filterDlg_->confirmed = false;
  RunModal(filterDlg_);
  if (!filterDlg_->confirmed) return;  // kept for the next use; its customer pick stands
  {
    auto hush = quiet_.hold();
    // The index can be copied because FillStatWarehouses fills both boxes. The hold keeps the
    // change from running a query before docKind and handler are set.
    comCk->setCurrentIndex(filterDlg_->comCk->currentIndex());
  }
  // Both conditions are kept as the captions shown in the boxes. They have to be read before the
  // dialog is deleted.
  docKind = filterDlg_->comDj->currentText();
  handler = filterDlg_->comUser->currentText();
  delete filterDlg_;
  filterDlg_ = nullptr;
  btnSearch1Click();
}

void TF_Spxstj::btn_ChaKanClick() {
  // Only the detail list has a document number per row; the other tabs show sums over many
  // documents.
  if (cxPage2->currentIndex() != 0 || cxGrid1->currentRow() < 0) return;
  prinDj(cxGrid1->currentValue(QStringLiteral("gl_djh")).toString());
}

// The first two letters of the number choose the document kind and its print template, in either
// case: "xs0001" is treated as XS. Sales let the operator choose a template, returns use the one
// in the session, XH has a fixed one, and other prefixes open nothing.
void TF_Spxstj::prinDj(const QString& number) {
  const QString kind = number.left(2).toUpper();
  TSessionState& s = Session();
  if (kind == QStringLiteral("XS")) {
    const QString tpl = OfferPrintChoice(QStringLiteral("spxs"), this);
    PreviewStoredDoc(tpl, number, QStringLiteral("spxs"), QStringLiteral("XS"), this);
  } else if (kind == QStringLiteral("XT")) {
    PreviewStoredDoc(s.SalesReturnTemplate, number, QStringLiteral("xsth"), QStringLiteral("XT"), this);
  } else if (kind == QStringLiteral("XH")) {
    PreviewStoredDoc(QStringLiteral("xshh"), number, QStringLiteral("xshh"), QStringLiteral("XH"), this);
  }
}

// The goods name is called g_name in the detail list but gname in the summary, so the field is
// chosen together with the grid.
void TF_Spxstj::btn_FxClick() {
  TDataGrid* g = nullptr;
  QString nameField;
  switch (cxPage2->currentIndex()) {
    case 0: g = cxGrid1, nameField = QStringLiteral("g_name"); break;
    case 1: g = cxGrid2, nameField = QStringLiteral("gname"); break;
    default: return;  // classes have no single item
  }
  if (g->currentRow() < 0) return;
  SpxsAnalyseItem(this, g->currentValue(QStringLiteral("g_sn")).toString(), g->currentValue(nameField).toString());
}

void TF_Spxstj::btn_ExportClick() {
  // The partner pages come first, because shownGrid knows only the first page's inner tabs and
  // would return one of its grids even while another page is in front.
  if (cxPage->currentWidget() == tab2)
    ExportStatList(tab2->cxGrid21);
  else if (cxPage->currentWidget() == tab3)
    ExportStatList(tab3->shownGrid());
  else if (TDataGrid* g = shownGrid())
    ExportStatList(g);
}

void TF_Spxstj::btn_PrinClick() {
  // In the order of the inner tabs: detail, summary, classes. The chart has index 3 and no entry,
  // so the null check on the grid must stay ahead of the lookup.
  static const char* const kTemplates[] = {"spxstjmxb", "spxstjhzb", "spxstjflb"};
  TDataGrid* g = shownGrid();
  if (!g) return;  // the chart prints nothing
  const QString name = QLatin1String(kTemplates[cxPage2->currentIndex()]);
  PrintStatList(name, g, period1->from(), period1->to(), comCk->currentText().trimmed(), this, name);
}
