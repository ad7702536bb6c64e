// "商品销售排行": five rankings of what was sold in a period, thin over spxsphlogic.h and the statistics kit.
#include "statistics/spxsph.h"

#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/chart.h"
#include "statistics/statdialogs.h"
#include "statistics/statfilter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// The factory gives the new window its owner as parent, so it is destroyed with the owner at the
// latest.
void RegisterSpxsphForms() {
  RegisterForm(QStringLiteral("TF_Spxsph"), [](QWidget* owner) -> QDialog* { return new TF_Spxsph(owner); });
}

namespace spxsphui {

// The figures of the rankings with their rights: totals need the sale-price right, amount and
// tax the tax switch too, profit and margin both price rights.
TColumnSpec Qty(const char* field, const char* caption) { return {field, caption, 80, ColumnKind::Qty, false, true}; }
// The caption is a parameter because the same field is headed "总销售额" on the goods rankings and
// "销售金额" on the customer rankings.
TColumnSpec Total(const char* caption) {
  return {"xsje", caption, 90, ColumnKind::Money, false, true, ColumnView::SalePrice};
}
TColumnSpec Amount() { return {"je", "金额", 90, ColumnKind::Money, false, true, ColumnView::SaleTax}; }
TColumnSpec Tax() { return {"taxje", "税额", 80, ColumnKind::Money, false, true, ColumnView::SaleTax}; }
TColumnSpec Profit(const char* caption) {
  return {"xslr", caption, 90, ColumnKind::Money, false, true, ColumnView::BothPrices};
}
TColumnSpec Margin() { return {"lrl", "毛利率(%)", 80, ColumnKind::Text, false, false, ColumnView::BothPrices}; }

// Caption and count share one column here: 25 rows with the prefix "品种合计：" read as that text
// followed by 25. The field must be a column of the grid.
void CountFooter(TDataGrid* grid, const QString& field, const QString& prefix) {
  ShowRowCountFooter(grid, field);
  grid->columnByField(field)->summary().setPrefix(prefix);
}

// The order matches the entries of ContentBox(), because fillPie() uses the chosen index to look
// up the field: entry 1, "销售数量", gives "xssl". A new entry has to be added in both places.
const char* const kContent[] = {"xsje", "xssl", "xslr"};  // "销售金额", "销售数量", "销售毛利"

QComboBox* ContentBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems({QStringLiteral("销售金额"), QStringLiteral("销售数量"), QStringLiteral("销售毛利")});
  return box;
}

}  // namespace spxsphui

// The tabs are built in the order 0 to 4. That number is also the index into bars and the case
// label in search(), shownGrid() and btn_PrinClick(), so a tab cannot be moved on its own.
TF_Spxsph::TF_Spxsph(QWidget* owner) : QDialog(owner) {
  using namespace spxsphui;
  setObjectName(QStringLiteral("F_Spxsph"));
  setWindowTitle(QStringLiteral("商品销售排行"));
  resize(1280, 680);
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  cxPage->setObjectName(QStringLiteral("cxPage"));
  v->addWidget(cxPage);
  // makeTab() sets this to the empty area below the controls of the tab it has just built. The
  // variable is reused, so a tab's content has to be laid out before the next makeTab() call.
  QWidget* body = nullptr;

  // Tab 1: table and chart.
  cxPage->addTab(makeTab(0, "商品基本排行", "商品名称：", true, body), QStringLiteral("商品基本排行"));
  auto* b1 = new QVBoxLayout(body);
  b1->setContentsMargins(0, 0, 0, 0);
  cxPage1 = new QTabWidget(body);
  cxGrid1 = MakeStatGrid(cxPage1, "cxGrid1");
  cxPage1->addTab(cxGrid1, QStringLiteral("表格显示"));
  auto* chart1 = new QWidget(cxPage1);
  auto* c1 = new QVBoxLayout(chart1);
  auto* r1 = new QHBoxLayout;
  // The two radio buttons share a parent, so Qt unchecks one when the other is checked. That is
  // why setChartValue() needs to ask rZxt alone.
  rZxt = new QRadioButton(QStringLiteral("柱状显示"), chart1);
  rZxt->setObjectName(QStringLiteral("rZxt"));
  rZxt->setChecked(true);
  rBzt = new QRadioButton(QStringLiteral("饼状显示"), chart1);
  rBzt->setObjectName(QStringLiteral("rBzt"));
  r1->addWidget(rZxt);
  r1->addWidget(rBzt);
  r1->addSpacing(20);
  r1->addWidget(new QLabel(QStringLiteral("显示内容："), chart1));
  comNr = ContentBox(chart1, "comNr");
  r1->addWidget(comNr);
  r1->addStretch();
  c1->addLayout(r1);
  DBChart_Tjh = new TChartView(chart1);
  DBChart_Tjh->setObjectName(QStringLiteral("DBChart_Tjh"));
  c1->addWidget(DBChart_Tjh, 1);
  cxPage1->addTab(chart1, QStringLiteral("图表显示"));
  b1->addWidget(cxPage1);

  // Tab 2: class tree and ranking.
  cxPage->addTab(makeTab(1, "商品分类排行", "商品名称：", true, body), QStringLiteral("商品分类排行"));
  auto* b2 = new QHBoxLayout(body);
  b2->setContentsMargins(0, 0, 0, 0);
  auto* treeBox = new QGroupBox(QStringLiteral("商品类别"), body);
  auto* tv = new QVBoxLayout(treeBox);
  classTree = new TStatClassPanel(treeBox);
  // The class panel is embedded as a permanent tree here. A click on an entry already searches, so
  // its confirm and exit buttons are hidden.
  classTree->btnOk2->hide();
  classTree->btnExit2->hide();
  classTree->show();
  tv->addWidget(classTree);
  treeBox->setFixedWidth(240);
  b2->addWidget(treeBox);
  auto* rankBox = new QGroupBox(QStringLiteral("商品排行"), body);
  auto* rv = new QVBoxLayout(rankBox);
  cxGrid2 = MakeStatGrid(rankBox, "cxGrid2");
  rv->addWidget(cxGrid2);
  b2->addWidget(rankBox, 1);

  // Tab 3: one goods item by customer.
  cxPage->addTab(makeTab(2, "商品明细排行", "商品编号名称：", false, body), QStringLiteral("商品明细排行"));
  auto* b3 = new QVBoxLayout(body);
  b3->setContentsMargins(0, 0, 0, 0);
  auto* info = new QGroupBox(QStringLiteral("商品信息"), body);
  auto* ih = new QHBoxLayout(info);
  // Adds a caption and an empty value label to the row and returns the value label, which
  // btnGoodsOkClick() fills in later.
  auto label = [&](const char* caption) {
    ih->addWidget(new QLabel(QString::fromUtf8(caption), info));
    auto* l = new QLabel(info);
    l->setMinimumWidth(120);
    l->setStyleSheet(QStringLiteral("color: blue"));
    ih->addWidget(l);
    return l;
  };
  lGsn = label("商品编号：");
  lGname = label("商品名称：");
  lDw = label("单位：");
  lGg = label("规格型号：");
  ih->addStretch();
  b3->addWidget(info);
  cxPage3 = new QTabWidget(body);
  // The order of these pages is that of the view, query and grid arrays in search() and of the
  // grid array in shownGrid(): customer type, zone, customer.
  cxGrid31 = MakeStatGrid(cxPage3, "cxGrid31");
  cxGrid32 = MakeStatGrid(cxPage3, "cxGrid32");
  cxGrid33 = MakeStatGrid(cxPage3, "cxGrid33");
  cxPage3->addTab(cxGrid31, QStringLiteral("该商品按客户类型排行"));
  cxPage3->addTab(cxGrid32, QStringLiteral("该商品按客户地区排行"));
  cxPage3->addTab(cxGrid33, QStringLiteral("该商品按客户名称排行"));
  b3->addWidget(cxPage3, 1);

  // Tab 4: customers of the matching goods.
  cxPage->addTab(makeTab(3, "商品销售客户排行", "商品名称：", false, body), QStringLiteral("商品销售客户排行"));
  auto* b4 = new QVBoxLayout(body);
  b4->setContentsMargins(0, 0, 0, 0);
  cxPage4 = new QTabWidget(body);
  cxGrid4 = MakeStatGrid(cxPage4, "cxGrid4");
  cxPage4->addTab(cxGrid4, QStringLiteral("表格显示"));
  auto* chart4 = new QWidget(cxPage4);
  auto* c4 = new QVBoxLayout(chart4);
  auto* r4 = new QHBoxLayout;
  r4->addWidget(new QLabel(QStringLiteral("显示内容："), chart4));
  // This chart offers a choice of figure but none of bars or pie; setChartValue4() always asks for
  // a pie.
  comNr4 = ContentBox(chart4, "comNr4");
  r4->addWidget(comNr4);
  r4->addStretch();
  c4->addLayout(r4);
  DBChart4 = new TChartView(chart4);
  DBChart4->setObjectName(QStringLiteral("DBChart4"));
  c4->addWidget(DBChart4, 1);
  cxPage4->addTab(chart4, QStringLiteral("图表显示"));
  b4->addWidget(cxPage4);

  // Tab 5: slow movers.
  cxPage->addTab(makeTab(4, "滞销商品排行", "商品名称：", true, body), QStringLiteral("滞销商品排行"));
  auto* b5 = new QVBoxLayout(body);
  b5->setContentsMargins(0, 0, 0, 0);
  cxGrid5 = MakeStatGrid(body, "cxGrid5");
  b5->addWidget(cxGrid5);

  // The goods picker over the middle of the window.
  RzPanel_Goods = new QFrame(this);
  // The picker is a child of the window outside its layout, so it can lie over whichever tab is
  // shown. The filled background keeps the tab from showing through.
  RzPanel_Goods->setObjectName(QStringLiteral("RzPanel_Goods"));
  RzPanel_Goods->setFrameShape(QFrame::Box);
  RzPanel_Goods->setAutoFillBackground(true);
  auto* gp = new QVBoxLayout(RzPanel_Goods);
  cxGridGoods = MakeStatGrid(RzPanel_Goods, "cxGridGoods");
  SetupGridColumns(cxGridGoods, {{"g_sn", "商品编号", 90},
                                 {"g_name", "商品名称", 180},
                                 {"g_jm", "g_jm", 40},
                                 {"gc_name", "商品类别", 100},
                                 {"dw_name", "单位", 50},
                                 {"gg_name", "规格型号", 90},
                                 {"color_name", "颜色", 60},
                                 {"g_bz", "备注", 120}});
  // The column is hidden but has to stay, because showGoodsPanel() also matches the typed text
  // against it.
  cxGridGoods->columnByField(QStringLiteral("g_jm"))->setVisible(false);
  gp->addWidget(cxGridGoods, 1);
  auto* gb = new QHBoxLayout;
  gb->addStretch();
  btnGoodsOk = MakeStatButton(RzPanel_Goods, gb, "确定(F5)", "btnGoodsOk");
  btnGoodsExit = MakeStatButton(RzPanel_Goods, gb, "退出(Esc)", "btnGoodsExit");
  gp->addLayout(gb);
  RzPanel_Goods->resize(760, 360);
  // Without an explicit hide the panel would appear together with the window.
  RzPanel_Goods->hide();
  // Comes after all tabs because it needs the grids and the print buttons in bars to exist.
  setupGrids();

  QObject::connect(btnGoodsOk, &QPushButton::clicked, this, [this] { btnGoodsOkClick(); });
  QObject::connect(btnGoodsExit, &QPushButton::clicked, RzPanel_Goods, &QWidget::hide);
  cxGridGoods->onDoubleClick = [this](int) { btnGoodsOkClick(); };
  // Connected after the pages were added, since a tab widget already signals a change when it gets
  // its first page, and that must not start a search during construction.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] { cxPageChange(); });
  QObject::connect(cxPage1, &QTabWidget::currentChanged, this, [this](int page) {
    if (page != 1) return;
    // Opening the chart starts it afresh: bars of the amounts.
    {
      // The hold keeps the change of comNr from drawing, so the chart is drawn once, after both
      // controls have their starting values.
      auto hush = quiet_.hold();
      rZxt->setChecked(true);
      comNr->setCurrentIndex(0);
    }
    setChartValue();
  });
  // clicked comes from the user and not from setChecked(), so the reset above does not redraw
  // through this path.
  for (QRadioButton* r : {rZxt, rBzt}) QObject::connect(r, &QRadioButton::clicked, this, [this] { setChartValue(); });
  QObject::connect(comNr, &QComboBox::currentIndexChanged, this, [this] {
    if (!quiet_.active()) setChartValue();
  });
  QObject::connect(cxPage4, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 1) setChartValue4();
  });
  QObject::connect(comNr4, &QComboBox::currentIndexChanged, this, [this] { setChartValue4(); });
  // The three sub-pages have separate queries and search() runs the visible one, so a switch has
  // to search again.
  QObject::connect(cxPage3, &QTabWidget::currentChanged, this, [this] {
    if (!quiet_.active()) search();
  });
  QObject::connect(classTree->tree, &QTreeWidget::itemClicked, this, [this] { search(); });
  classTree->onChosen = [this] {
    classTree->show();  // the tree stays on its tab
    search();
  };
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  f2->setContext(Qt::WindowShortcut);
  QObject::connect(f2, &QShortcut::activated, this, [this] { search(); });
}

// Builds what the five tabs have in common: the tool row, the period, the goods text with its
// picker button and, if asked for, the warehouse. The controls are stored in bars[tab] and the
// finished page is returned for the caller to add. The number passed must equal the index the page
// will get, because the handlers connected here find their controls through the current tab.
QWidget* TF_Spxsph::makeTab(int tab, const char* caption, const char* textCaption, bool warehouse, QWidget*& body) {
  using namespace spxsphui;
  auto* page = new QWidget(cxPage);
  page->setObjectName(QStringLiteral("cxTab%1").arg(tab + 1));
  page->setAccessibleName(QString::fromUtf8(caption));
  auto* v = new QVBoxLayout(page);
  TSpxsphBar& b = bars[tab];
  auto* tools = new QHBoxLayout;
  b.btnExit = MakeStatButton(page, tools, "退出", "btn_Exit");
  b.btnPrin = MakeStatButton(page, tools, "打印", "btn_Prin");
  b.btnExport = MakeStatButton(page, tools, "导出", "btn_Export");
  tools->addStretch();
  v->addLayout(tools);
  auto* sel = new QHBoxLayout;
  b.period = new TStatPeriodBar(page, [this] { search(); });
  b.period->tdate1->setObjectName(QStringLiteral("tdate%11").arg(tab + 1));
  b.period->tdate2->setObjectName(QStringLiteral("tdate%12").arg(tab + 1));
  sel->addWidget(b.period);
  sel->addWidget(new QLabel(QString::fromUtf8(textCaption), page));
  b.tName = MakeStatSearchEdit(page);
  b.tName->setObjectName(QStringLiteral("tName%1").arg(tab + 1));
  b.tName->setPlaceholderText(QStringLiteral("回车键开始查询"));
  b.tName->setFixedWidth(140);
  sel->addWidget(b.tName);
  b.btnGoods = new QPushButton(QStringLiteral("…"), page);
  b.btnGoods->setAutoDefault(false);
  b.btnGoods->setFixedWidth(26);
  sel->addWidget(b.btnGoods);
  // Tabs without a warehouse leave comCk unset, and filter() and btn_PrinClick() test the pointer
  // before using it.
  if (warehouse) {
    sel->addWidget(new QLabel(QStringLiteral("仓库："), page));
    b.comCk = new TKeyedComboBox(page);
    // The first tab's box has no number, so the names come out as comCk, comCk2 and comCk5.
    b.comCk->setObjectName(tab == 0 ? QStringLiteral("comCk") : QStringLiteral("comCk%1").arg(tab + 1));
    b.comCk->setMinimumWidth(100);
    sel->addWidget(b.comCk);
    // Refilling the list in FormActivate() also changes the index; the check keeps that from
    // counting as a choice by the operator.
    QObject::connect(b.comCk, &QComboBox::currentIndexChanged, this, [this] {
      if (!quiet_.active()) search();
    });
  }
  b.btnSearch = MakeStatButton(page, sel, "查询(F2)", "btnSearch");
  sel->addStretch();
  v->addLayout(sel);
  body = new QWidget(page);
  v->addWidget(body, 1);

  QObject::connect(b.btnExit, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(b.btnPrin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  QObject::connect(b.btnExport, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  QObject::connect(b.btnSearch, &QPushButton::clicked, this, [this] { search(); });
  QObject::connect(b.btnGoods, &QPushButton::clicked, this, [this] { showGoodsPanel(); });
  // Every key in the goods text opens the picker on the typed text.
  QObject::connect(b.tName, &QLineEdit::textEdited, this, [this] { showGoodsPanel(); });
  // Enter opens the picker too. The search follows once an item is confirmed there, or through the
  // search button or F2.
  QObject::connect(b.tName, &QLineEdit::returnPressed, this, [this] { showGoodsPanel(); });
  return page;
}

void TF_Spxsph::setupGrids() {
  using namespace spxsphui;
  // The columns are set up again at each showing, so that the rights tied to them are applied for
  // the current operator. Footers follow their grid because they look the columns up by field.
  SetupStatGrid(cxGrid1, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 180}, Qty("g_kc", "当前库存量"),
                          Qty("xssl", "销售数量"), Amount(), Tax(), Total("总销售额"), Profit("毛利"), Margin()});
  CountFooter(cxGrid1, QStringLiteral("g_sn"), QStringLiteral("品种合计："));
  SetupStatGrid(cxGrid2, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 180}, {"gc_name", "商品分类", 100},
                          Qty("xssl", "销售数量"), Amount(), Tax(), Total("总销售额"), Qty("g_kc", "当前库存量"),
                          Profit("毛利"), Margin()});
  // This grid splits its footer: the caption stands under g_sn and the bare count under g_name, so
  // the count's own prefix is emptied.
  ShowRowCountFooter(cxGrid2, QStringLiteral("g_name"));
  cxGrid2->columnByField(QStringLiteral("g_name"))->summary().setPrefix(QString());
  cxGrid2->columnByField(QStringLiteral("g_sn"))->summary().setKind(SummaryKind::Label);
  cxGrid2->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("品种合计："));
  SetupStatGrid(cxGrid31, {{"kt_name", "客户类型", 160}, Qty("xssl", "销售数量"), Amount(), Tax(), Total("销售金额")});
  CountFooter(cxGrid31, QStringLiteral("kt_name"), QStringLiteral("合计："));
  SetupStatGrid(cxGrid32, {{"kt_name", "地区名称", 160}, Qty("xssl", "销售数量"), Amount(), Tax(), Total("销售金额")});
  CountFooter(cxGrid32, QStringLiteral("kt_name"), QStringLiteral("合计："));
  SetupStatGrid(cxGrid33, {{"khname", "客户名称", 180}, Qty("xssl", "销售数量"), Amount(), Tax(), Total("销售金额"),
                           Profit("毛利"), Margin()});
  CountFooter(cxGrid33, QStringLiteral("khname"), QStringLiteral("合计："));
  SetupStatGrid(cxGrid4, {{"khname", "客户名称", 180}, Qty("xssl", "销售数量"), Amount(), Tax(), Total("销售金额"),
                          Profit("销售毛利"), Margin()});
  CountFooter(cxGrid4, QStringLiteral("khname"), QStringLiteral("合计："));
  SetupStatGrid(cxGrid5, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 180}, Qty("cgsl", "采购数量"),
                          Qty("xssl", "销售数量"), Qty("g_kc", "当前库存量"), {"zzbl", "周转比率", 80}});
  CountFooter(cxGrid5, QStringLiteral("g_sn"), QStringLiteral("品种合计："));
  // The lists of the first four tabs include sale amounts or profit, so printing them takes both
  // price rights even where some columns would be hidden anyway.
  const bool both = Session().CanSeeCostPrice && Session().CanSeeSalePrice;
  for (int t = 0; t < 4; ++t) bars[t].btnPrin->setEnabled(both);
  bars[4].btnPrin->setEnabled(true);  // quantities only
}

void TF_Spxsph::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. Leaving it out keeps the operator's conditions and rows in that case.
  if (!e->spontaneous()) FormActivate();
}

// May run twice for one closing, since QDialog's close handling can call reject() as well; closing
// a query again has to stay harmless.
void TF_Spxsph::closeQueries() {
  for (TQuery* q : {&Q_Xsph1, &Q_Xsph2, &Q_Xsph3, &Q_Xsph4, &Q_Xsph5, &Q_Xsph6, &Q_Xsph7, &Q_Goods6}) q->close();
}

void TF_Spxsph::closeEvent(QCloseEvent* e) {
  closeQueries();
  QDialog::closeEvent(e);
}

// Esc reaches a dialog here and not first through closeEvent(), so the queries are closed in this
// path too.
void TF_Spxsph::reject() {
  RzPanel_Goods->hide();
  closeQueries();
  QDialog::reject();
}

void TF_Spxsph::FormActivate() {
  {
    // Filling the warehouses, setting the dates and changing the tabs would each trigger a search.
    // The hold also silences cxPageChange(), and the block ends it before the single search below.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    // The first tab alone gets its dates and text here. The others are reset by cxPageChange()
    // when they are opened.
    bars[0].period->setCurrentMonth();
    // These are the tabs that makeTab() gave a warehouse box; the other two have none to fill.
    for (int t : {0, 1, 4}) FillStatWarehouses(bars[t].comCk);
    bars[0].tName->clear();
    OpenSpxsphGoodsList(Q_Goods6);
    FillGrid(cxGridGoods, Q_Goods6);
    classTree->reload();
    RzPanel_Goods->hide();
    cxPage->setCurrentIndex(0);
    cxPage1->setCurrentIndex(0);
    setupGrids();
  }
  search();
}

TSpxsphFilter TF_Spxsph::filter(int tab) const {
  const TSpxsphBar& b = bars[tab];
  TSpxsphFilter f;
  f.from = b.period->from();
  f.to = b.period->to();
  f.key = b.tName->text();
  if (b.comCk) f.warehouse = b.comCk->currentKey();
  // The class tree belongs to the second tab; its selection must not narrow the other rankings.
  if (tab == 1) f.classSn = classTree->classSn();
  return f;
}

// The single entry point for the button, F2, the period bar, the warehouse, the tree and the
// picker. It reads the current tab's controls, runs that tab's query and refills its grid.
void TF_Spxsph::search() {
  if (quiet_.active()) return;
  const int tab = cxPage->currentIndex();
  const TSpxsphFilter f = filter(tab);
  switch (tab) {
    case 0:
      RunSpxsphGoods(Q_Xsph1, f);
      FillGrid(cxGrid1, Q_Xsph1);
      // The chart is redrawn if it is in view. Otherwise nothing is lost, because opening its page
      // draws it from the same rows.
      if (cxPage1->currentIndex() == 1) setChartValue();
      break;
    case 1:
      RunSpxsphClassGoods(Q_Xsph2, f);
      FillGrid(cxGrid2, Q_Xsph2);
      break;
    case 2: {
      // This tab describes one goods item, so without a text there is nothing to rank and the item
      // labels are emptied. The test uses the prepared search text and not the raw input.
      if (StatSearchText(f.key).isEmpty()) {
        for (QLabel* l : {lGsn, lGname, lDw, lGg}) l->clear();
        return;  // the grids keep their rows
      }
      // The three arrays run in parallel and follow the sub-pages: page 1 takes the zone view,
      // Q_Xsph4 and cxGrid32.
      static const SpxsphItemView kViews[] = {SpxsphItemView::Type, SpxsphItemView::Zone, SpxsphItemView::Customer};
      TQuery* queries[] = {&Q_Xsph3, &Q_Xsph4, &Q_Xsph5};
      TDataGrid* grids[] = {cxGrid31, cxGrid32, cxGrid33};
      const int page = cxPage3->currentIndex();
      RunSpxsphItem(*queries[page], f, kViews[page]);
      FillGrid(grids[page], *queries[page]);
      break;
    }
    case 3:
      RunSpxsphCustomers(Q_Xsph6, f);
      FillGrid(cxGrid4, Q_Xsph6);
      if (cxPage4->currentIndex() == 1) setChartValue4();
      break;
    default:
      RunSpxsphSlow(Q_Xsph7, f);
      FillGrid(cxGrid5, Q_Xsph7);
  }
}

// Opening any tab but the first resets it to the current month and its first sub-page, then
// searches once.
void TF_Spxsph::cxPageChange() {
  if (quiet_.active()) return;
  const int tab = cxPage->currentIndex();
  if (tab == 0) return;  // keeps its dates, text and rows
  RzPanel_Goods->hide();
  {
    auto hush = quiet_.hold();
    bars[tab].period->setCurrentMonth();
    // Under the hold, because this page change would otherwise search before the goods item has
    // been taken over.
    if (tab == 2) cxPage3->setCurrentIndex(0);
    if (tab == 3) cxPage4->setCurrentIndex(0);
    // The third tab's text is left alone here, since btnGoodsOkClick() overwrites it with the
    // picker's item.
    if (tab != 2) bars[tab].tName->clear();
  }
  if (tab == 2) {
    // The picker's current goods item, as if picked.
    if (cxGridGoods->currentRow() < 0 && cxGridGoods->rowCount() > 0) cxGridGoods->setCurrentRow(0);
    // This call searches by itself, hence the return. It has to stay outside the hold, which would
    // suppress that search. With an empty goods list no row is current and no query runs.
    btnGoodsOkClick();
    return;
  }
  search();
}

void TF_Spxsph::showGoodsPanel() {
  const QString typed = bars[cxPage->currentIndex()].tName->text().trimmed();
  // The column positions are looked up once, not per row. The filter takes them and the typed text
  // by value, as the grid keeps it after this method has returned.
  const int fields[] = {cxGridGoods->fieldIndex(QStringLiteral("g_name")), cxGridGoods->fieldIndex(QStringLiteral("g_jm")),
                        cxGridGoods->fieldIndex(QStringLiteral("g_sn")), cxGridGoods->fieldIndex(QStringLiteral("gg_name"))};
  if (typed.isEmpty())
    cxGridGoods->setFilter({});
  else
    cxGridGoods->setFilter([this, typed, fields](int row) {
      // One match is enough: "ab" finds an item whose code is XAB1 even if its name does not
      // contain it, because case is ignored.
      for (int f : fields)
        if (cxGridGoods->value(row, f).toString().contains(typed, Qt::CaseInsensitive)) return true;
      return false;
    });
  const auto& shown = cxGridGoods->shownRows();
  // If the filter has hidden the current row, the first visible one becomes current, so that
  // confirming takes an item the operator can see.
  if (!shown.empty() && std::find(shown.begin(), shown.end(), cxGridGoods->currentRow()) == shown.end())
    cxGridGoods->setCurrentRow(shown.front());
  // Centres the panel in the window: at 1280 by 680 and with a panel of 760 by 360 it goes to
  // (260, 160).
  RzPanel_Goods->move((width() - RzPanel_Goods->width()) / 2, (height() - RzPanel_Goods->height()) / 2);
  RzPanel_Goods->show();
  RzPanel_Goods->raise();
}

void TF_Spxsph::btnGoodsOkClick() {
  // The panel closes even when no row is current; the text and the results then stay as they were.
  RzPanel_Goods->hide();
  if (cxGridGoods->currentRow() < 0) return;
  const int tab = cxPage->currentIndex();
  // The item labels exist on the third tab alone, and btn_PrinClick() reads them from there for
  // the printed heading.
  if (tab == 2) {
    lGsn->setText(cxGridGoods->currentValue(QStringLiteral("g_sn")).toString());
    lGname->setText(cxGridGoods->currentValue(QStringLiteral("g_name")).toString());
    lDw->setText(cxGridGoods->currentValue(QStringLiteral("dw_name")).toString());
    lGg->setText(cxGridGoods->currentValue(QStringLiteral("gg_name")).toString());
  }
  // Setting the text from code does not emit textEdited, so this does not open the picker again.
  bars[tab].tName->setText(cxGridGoods->currentValue(QStringLiteral("g_name")).toString());
  search();
}

// Serves both charts and draws from rows already loaded, without a query. The parameter named bars
// chooses between bars and pie and hides the member array of the same name in this method.
void TF_Spxsph::fillPie(TChartView* chart, const TQuery& q, const TDataGrid* grid, const QString& labelField,
                        QComboBox* content, bool bars) {
  // A combo box without a selection reports -1, which is raised to 0 here and so falls back to the
  // sales amount.
  const QString field = QLatin1String(spxsphui::kContent[std::max(0, content->currentIndex())]);
  TChartOptions o;
  o.kind = bars ? ChartKind::Bar : ChartKind::Pie;
  o.marks = bars ? ChartMarks::Value : ChartMarks::Percent;
  o.axisTitle = content->currentText();
  // Bars go without a legend; a pie gets one.
  o.legend = !bars;
  QList<TChartPoint> points;
  // A figure the operator may not see leaves the chart empty.
  const int label = q.columnIndex(labelField);
  // Both lookups are checked before the loop, so a column missing from the query gives an empty
  // chart.
  const int value = q.columnIndex(field);
  if (StatFieldAllowed(grid, field) && label >= 0 && value >= 0)
    for (const QVariantList& r : q.rows()) points << TChartPoint{r.value(label).toString(), r.value(value).toDouble()};
  // Handed over even when empty, so that a chart drawn earlier does not remain.
  chart->setPoints(points, o);
}

void TF_Spxsph::setChartValue() {
  fillPie(DBChart_Tjh, Q_Xsph1, cxGrid1, QStringLiteral("g_name"), comNr, rZxt->isChecked());
}

void TF_Spxsph::setChartValue4() { fillPie(DBChart4, Q_Xsph6, cxGrid4, QStringLiteral("khname"), comNr4, false); }

// Always returns a grid, also while a chart page is in front. Print and export therefore use the
// table behind the chart and need no null check.
TDataGrid* TF_Spxsph::shownGrid() const {
  switch (cxPage->currentIndex()) {
    case 0: return cxGrid1;
    case 1: return cxGrid2;
    case 2: {
      TDataGrid* grids[] = {cxGrid31, cxGrid32, cxGrid33};
      return grids[cxPage3->currentIndex()];
    }
    case 3: return cxGrid4;
    default: return cxGrid5;
  }
}

void TF_Spxsph::btn_PrinClick() {
  const int tab = cxPage->currentIndex();
  const TSpxsphBar& b = bars[tab];
  // Tabs without a warehouse box pass an empty name on to the printout.
  const QString ck = b.comCk ? b.comCk->currentText().trimmed() : QString();
  QString name;
  QList<QPair<QString, QString>> vars;
  switch (tab) {
    case 0: name = QStringLiteral("spxsphjb"); break;
    case 1: name = QStringLiteral("spxsphfl"); break;
    case 2: {
      // The labels are read, not the picker's row, so the printout names the item that was last
      // taken over even if the picker has moved on.
      vars = {{QStringLiteral("gSn"), lGsn->text()},
              {QStringLiteral("gName"), lGname->text()},
              {QStringLiteral("dwName"), lDw->text()},
              {QStringLiteral("ggName"), lGg->text()}};
      const int page = cxPage3->currentIndex();
      if (page == 2) {
        name = QStringLiteral("spxsphkh");
      } else {
        // Customer type and zone share one template. The variables title and Lanmu give it the
        // matching heading and column caption; the customer page has a template of its own and
        // needs neither.
        name = QStringLiteral("spxsphzone");
        vars << QPair<QString, QString>{QStringLiteral("title"), page == 0 ? QStringLiteral("按客户类型统计")
                                                                           : QStringLiteral("按所属地区统计")}
             << QPair<QString, QString>{QStringLiteral("Lanmu"),
                                        page == 0 ? QStringLiteral("客户类型") : QStringLiteral("所属地区")};
      }
      break;
    }
    case 3: name = QStringLiteral("spxsphkhph"); break;
    default: name = QStringLiteral("spxsphzx");
  }
  // The grid and the period both come from the current tab. The variables are empty except on the
  // third tab.
  PrintStatListWith(name, shownGrid(), b.period->from(), b.period->to(), ck, this, name, vars);
}

void TF_Spxsph::btn_ExportClick() { ExportStatList(shownGrid()); }
