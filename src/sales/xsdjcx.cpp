// TF_Xsdjcx "销售退货查询".
#include "sales/xsdjcx.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/prinsele.h"
#include "print/printdoc.h"
#include "sales/saleschart.h"
#include "sales/saleswidgets.h"
#include "sales/xsth.h"
#include "sales/xsthsearch.h"
#include "shell/couriersform.h"
#include "print/gridprint.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Searches sales and return documents in three list views and a chart page, and starts the
// commands on a found document, such as preview, batch printing, cancelling approval, collection
// and whole return. TDocQueryTab runs the list searches through the callbacks of its spec, which
// build their statements from filter(), so the date bar, kind menu and advanced search all act
// through that one function. Commands that change a document search again afterwards. Other
// windows get arguments and give answers through the shared Session(), so its fields are set
// before a call and cleared or restored after it.
const QString kXS = QStringLiteral("XS"), kXT = QStringLiteral("XT"), kXH = QStringLiteral("XH");

}  // namespace

// Built anew at each call, as applyVisibility needs it whenever the window is shown. Some field
// names are used as strings elsewhere: btn_FukuanClick reads yfje, sfje, yhje and hkje,
// btnRHtClick reads ht_sn, and the text colours depend on gtype, wfje and hkje.
QList<TColumnSpec> SalesDocListColumns() {
  return {{"gl_djh", "单据号", 130},
          {"rq", "开单日期", 130},
          {"kh_name", "客户名称", 130},
          {"ck_name", "仓库名称", 80},
          {"yfje", "应收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"sfje", "实收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"wfje", "欠款金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"hkje", "回款金额", 85, ColumnKind::Money, false, true},
          {"yhje", "优惠金额", 75, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_lr", "毛利", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"ls_yf", "运费", 70, ColumnKind::Money, false, true},
          {"ls_bzf", "包装费", 70, ColumnKind::Money, false, true},
          {"ls_yffs", "付费方式", 70},
          {"ht_sn", "合同编号", 80},
          {"gtype", "单据类型", 70},
          {"checker", "审核人", 60},
          {"chkrq", "审核日期", 120},
          {"u_name", "经办人", 60},
          {"a_name", "操作员", 60},
          {"gl_djh2", "原始单号", 100},
          {"dnote", "备注 ", 160}};
}

namespace {

// The ledger rows as the three lower and detail lists show them.
QList<TColumnSpec> LedgerColumns(bool detail) {
  // The plain form has 29 columns, the detail form 34: two for profit and three for the customer's
  // contact data are added, and two captions differ.
  QList<TColumnSpec> c = {{"gl_djh", "单据号", 130},
                          {"gl_kdrq", "日期", 130},
                          {"ghs_name", "客户名称", 120},
                          {"g_sn", "商品编号", 80},
                          {"g_name", "商品名称", 150},
                          {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80},
                          {"color_name", "颜色", 60},
                          {"gc_name", "商品类别", 80},
                          {"ck_name", "仓库名称", 80},
                          {"gl_cbj", "成本价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                          {"gl_lsj", "零售价", 75, ColumnKind::Money},
                          {"gl_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice},
                          {"gl_dzl", detail ? "折扣" : "打折率", 65, ColumnKind::Rate, false, false, ColumnView::SalePrice},
                          {"gl_sl", "数量", 70, ColumnKind::Qty, false, true},
                          {"gl_zcb", "总成本", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
                          {"gl_je", "金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"gl_tax", "税率", 65, ColumnKind::Rate, false, false, ColumnView::SalePrice},
                          {"gl_taxdj", "含税单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice},
                          {"gl_taxje", "税额", 75, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"gl_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice}};
  // The order of appending is the order on screen, so the profit columns stand directly after the
  // total amount and before the remarks.
  if (detail)
    c += QList<TColumnSpec>{{"lr", "毛利", 75, ColumnKind::Money, false, true, ColumnView::CostPrice},
                            {"lrl", "毛利率", 65, ColumnKind::Money, false, false, ColumnView::CostPrice}};
  c += QList<TColumnSpec>{{"gl_bz", detail ? "备注" : "商品备注", 100},
                          {"gl_bz2", "补充备注", 100},
                          {"gl_note", "单据备注", 120},
                          {"gl_djh2", "原始单号", 100},
                          {"gl_checker", "审核人", 60},
                          {"gl_chkrq", "审核日期", 120},
                          {"u_name", "经办人", 60},
                          {"a_name", "操作员", 60}};
  if (detail)
    c += QList<TColumnSpec>{{"kh_lxr", "客户联系人", 80}, {"kh_address", "客户地址", 140}, {"kh_tele", "联系电话", 100}};
  return c;
}

// The lower list finds its rows by this list's g_sn and takes its caption from g_name.
QList<TColumnSpec> SummaryColumns() {
  return {{"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 160},
          {"gc_name", "商品类别", 90},
          {"dw_name", "单位", 50},
          {"sl", "数量", 80, ColumnKind::Qty, false, true},
          {"je", "金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"taxje", "税额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"g_kc", "库存数量", 80, ColumnKind::Qty, false, true},
          {"gg_name", "规格型号", 90},
          {"color_name", "颜色", 60},
          {"g_sccs", "生产厂商", 100},
          {"g_bz", "备注", 120}};
}

// Can only hide. With on true the column stays as SetupGridColumns left it, so a program setting
// cannot bring back a column that the operator's rights keep away.
void ShowColumn(TDataGrid* grid, const char* field, bool on) {
  if (!on)
    if (TGridColumn* c = grid->columnByField(QString::fromLatin1(field))) c->setVisible(false);
}

bool Switch(const QString& v) { return IsTrueText(v); }

}  // namespace

// The right is chosen once, from the mode the session has at this moment, and kept in
// openedUnder_. The session's mode changes later, for instance in btnKddClick, while the search
// and waybill dialogs must still be given the right this window was opened under.
TF_Xsdjcx::TF_Xsdjcx(QWidget* owner)
    : QDialog(owner),
      openedUnder_(Session().EditMode == QLatin1String("xsth") ? SalesReturnWindowRight() : SalesQueryRight()) {
  setObjectName(QStringLiteral("TF_Xsdjcx"));
  setWindowTitle(QStringLiteral("销售退货查询"));
  resize(1280, 700);
  TDocQuerySpec spec;
  spec.documentColumns = SalesDocListColumns();
  spec.summaryColumns = SummaryColumns();
  spec.detailColumns = LedgerColumns(true);
  spec.documentLineColumns = LedgerColumns(false);
  spec.goodsRowColumns = LedgerColumns(false);
  // filter() reads the tab and the two combos, none of which exist yet at this point, so it may
  // run only when a search asks for the statement.
  spec.statementOf = [this](int view) {
    const TSalesQueryFilter f = filter();
    return view == 0 ? SalesDocListSql(f) : view == 1 ? SalesGoodsSummarySql(f) : SalesDetailSql(f);
  };
  // Views other than the three lists have no statement; for the chart page the tab calls this
  // instead.
  spec.searchOther = [this](int) { searchChart(); };
  spec.documentLinesOf = [](const TDataGrid* g, int row) {
    return SalesDocLinesSql(g->value(row, QStringLiteral("gl_djh")).toString());
  };
  // Applies the controls as they stand when the lower list is loaded, narrowed to one goods
  // number. A key or sort order changed since the last search already counts here.
  spec.goodsRowsOf = [this](const TDataGrid* g, int row) {
    return SalesGoodsRowsSql(filter(), g->value(row, QStringLiteral("g_sn")).toString());
  };
  spec.documentLinesCaption = [](const TDataGrid* g, int row) {
    return g->value(row, QStringLiteral("gl_djh")).toString() + QStringLiteral("  ") +
           g->value(row, QStringLiteral("kh_name")).toString();
  };
  spec.goodsRowsCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("g_name")).toString(); };

  auto* lay = new QVBoxLayout(this);
  tab = new TDocQueryTab(spec, this);
  tab->views->setTabText(0, QStringLiteral("单据表"));
  tab->views->setTabText(1, QStringLiteral("汇总表"));
  tab->views->setTabText(2, QStringLiteral("明细表"));
  tab->tkey->setPlaceholderText(QStringLiteral("回车键开始查询"));
  DropOddCharacters(tab->tkey);

  // Controls beside the dates.
  QHBoxLayout* top = tab->topBar;
  // The date basis combo names the dates itself.
  if (auto* label = qobject_cast<QLabel*>(top->itemAt(0)->widget())) label->hide();
  btnMenu = new QToolButton(this);
  btnMenu->setText(QStringLiteral("▼"));
  btnMenu->setMenu(BuildDateMenu(btnMenu, [this](int i) { setDateMenu(i); }));
  btnMenu->setPopupMode(QToolButton::InstantPopup);
  // Index 4 counts the bar as it is before comRq goes in at 0, which moves this button to 5. The
  // label hidden above is likewise found at index 0 only while comRq is not there yet.
  top->insertWidget(4, btnMenu);
  comRq = new QComboBox(this);
  comRq->addItems({QStringLiteral("开单日期"), QStringLiteral("审核日期")});
  comSort = new QComboBox(this);
  comSort->addItems({QStringLiteral("倒序"), QStringLiteral("顺序")});
  top->insertWidget(0, comRq);
  top->addWidget(comSort);
  btn_GuoLv = new QToolButton(this);
  btn_GuoLv->setText(QStringLiteral("数据过滤"));
  auto* kindMenu = new QMenu(btn_GuoLv);
  // The codes end up in the kind field of the filter; an empty one puts no limit on the kind of
  // document.
  kindMenu->addAction(QStringLiteral("所有单据(&W)"), this, [this] { setKindFilter(QString()); });
  kindMenu->addAction(QStringLiteral("销售单(&X)"), this, [this] { setKindFilter(QStringLiteral("xs")); });
  kindMenu->addAction(QStringLiteral("退货单(&Y)"), this, [this] { setKindFilter(QStringLiteral("xt")); });
  kindMenu->addAction(QStringLiteral("欠款单据查询(&Z)"), this, [this] { setKindFilter(QStringLiteral("qk")); });
  btn_GuoLv->setMenu(kindMenu);
  btn_GuoLv->setPopupMode(QToolButton::InstantPopup);
  btn_GuoLv->setMinimumWidth(90);
  top->addWidget(btn_GuoLv);

  // The command row.
  auto* bar = new QHBoxLayout;
  // Each call adds at the end of the row, so the order of the calls below is the order of the
  // buttons.
  auto button = [this, bar](const char* text) {
    QPushButton* b = MakeButton(QString::fromUtf8(text), this);
    bar->addWidget(b);
    return b;
  };
  btn_ChaKan = button("查看单据");
  btn_Lxdy = button("连续打印");
  btn_UnChk = button("取消审核");
  btn_UnChkAll = button("全部取消");
  btn_Zdth = button("整单退货");
  btn_Fukuan = button("销售收款");
  btnKdd = button("打快递单");
  btn_ChaZhao = button("高级查询");
  btn_Prin = button("打印");
  btn_Export = button("导出");
  btn_Exit = button("退出");
  bar->addStretch(1);
  lay->addLayout(bar);
  lay->addWidget(tab, 1);
  auto* hint = new QLabel(QStringLiteral("已做过“整单退货”的销售单，“单据类型”字段显示为红色文字。"), this);
  lay->addWidget(hint);
  // Must follow the creation of the tab, to which it adds a page after the three lists. The page
  // tests in the commands rely on that place: a view above 2 is the chart.
  buildChartPage();

  // Connected after the combos were filled, because the first item added to an empty combo already
  // changes its index and would start a search during construction.
  connect(comRq, &QComboBox::currentIndexChanged, this, [this] { btnSearch2Click(); });
  connect(comSort, &QComboBox::currentIndexChanged, this, [this] { btnSearch2Click(); });
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_Lxdy, &QPushButton::clicked, this, [this] { btn_LxdyClick(); });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  connect(btn_UnChkAll, &QPushButton::clicked, this, [this] { btn_UnChkAllClick(); });
  connect(btn_Zdth, &QPushButton::clicked, this, [this] { btn_ZdthClick(); });
  connect(btn_Fukuan, &QPushButton::clicked, this, [this] { btn_FukuanClick(); });
  connect(btnKdd, &QPushButton::clicked, this, [this] { btnKddClick(); });
  connect(btn_ChaZhao, &QPushButton::clicked, this, [this] { btn_ChaZhaoClick(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] {
    // The detail view has a single grid and exports it without asking. The first two views have an
    // upper and a lower grid, so a menu asks which; the chart has nothing to export.
    if (tab->currentView() == 2) {
      btn_ExportClick(0);
      return;
    }
    if (tab->currentView() > 2) return;
    QMenu m(this);
    const bool docs = tab->currentView() == 0;
    m.addAction(docs ? QStringLiteral("单据表(&Y)") : QStringLiteral("汇总表(&Y)"), this, [this] { btn_ExportClick(0); });
    m.addAction(docs ? QStringLiteral("单据的详细信息(&Z)") : QStringLiteral("单据明细表(&Z)"), this,
                [this] { btn_ExportClick(1); });
    // exec returns only after the choice, which lets the menu live on the stack.
    m.exec(btn_Export->mapToGlobal(QPoint(0, 57)));
  });
  connect(btn_Exit, &QPushButton::clicked, this, [this] { reject(); });

  // Grid events: a double click opens the document; the document list's colours and menu.
  tab->gridDocuments->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  tab->gridGoodsRows->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  tab->gridDetails->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  TDataGrid* docs = tab->gridDocuments;
  // A sale is shown red in gtype only if ls_th is 1 as well. Amounts are coloured when not zero:
  // 120 in wfje is red and 120 in hkje blue, while 0 returns an invalid colour, meaning none of
  // its own.
  docs->cellTextColor = [docs](int row, const QString& field, const QVariant& v) -> QColor {
    if (field == QLatin1String("gtype") && docs->value(row, QStringLiteral("ls_th")).toString() == QLatin1String("1") &&
        v.toString() == QStringLiteral("商品销售"))
      return Qt::red;
    if (field == QLatin1String("hkje") && v.toDouble() != 0) return Qt::blue;
    if (field == QLatin1String("wfje") && v.toDouble() != 0) return Qt::red;
    return {};
  };
  docs->onContextMenu = [this](QMenu& m, int row) {
    // The row only tells whether a document was hit; the commands take the document from the tab's
    // selection.
    if (row < 0) return;
    m.addAction(QStringLiteral("取消审核(&W)"), this, [this] { btn_UnChkClick(); })->setEnabled(btn_UnChk->isEnabled());
    m.addAction(QStringLiteral("整单退货(&X)"), this, [this] { btn_ZdthClick(); })->setEnabled(btn_Zdth->isEnabled());
    // Collection is withheld by hiding its button, not by disabling it, so the menu asks for
    // visibility where the two entries above ask for the enabled state.
    m.addAction(QStringLiteral("单据收款(&Y)"), this, [this] { btn_FukuanClick(); })->setEnabled(btn_Fukuan->isVisibleTo(this));
    m.addAction(QStringLiteral("查看合同(&Z)"), this, [this] { btnRHtClick(); })->setEnabled(Switch(Session().ContractsEnabled));
  };
}

// Builds the chart with its choices and a goods panel that stays hidden until it is asked for.
// What is drawn comes from chartDays_, so changing content or shape redraws without a new query.
void TF_Xsdjcx::buildChartPage() {
  auto* page = new QWidget(tab->views);
  auto* lay = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("统计内容："), page));
  comNr = new QComboBox(page);
  // setChartValue casts the position in this list to TSalesChart::Content, so the entries must
  // keep the order of that enum.
  comNr->addItems({QStringLiteral("销售总金额"), QStringLiteral("销售总数量"), QStringLiteral("销售总毛利")});
  top->addWidget(comNr);
  rZxt = new QRadioButton(QStringLiteral("以柱形图显示"), page);
  rQxt = new QRadioButton(QStringLiteral("以曲线图显示"), page);
  auto* group = new QButtonGroup(page);
  group->addButton(rZxt);
  group->addButton(rQxt);
  rZxt->setChecked(true);
  top->addWidget(rZxt);
  top->addWidget(rQxt);
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("商品："), page));
  tTjtKey = new QLineEdit(page);
  top->addWidget(tTjtKey);
  btnGoods = MakeButton(QStringLiteral("选择商品"), page);
  top->addWidget(btnGoods);
  top->addStretch(1);
  lay->addLayout(top);
  RzPanel_Goods = new QFrame(page);
  RzPanel_Goods->setFrameShape(QFrame::StyledPanel);
  auto* gl = new QVBoxLayout(RzPanel_Goods);
  cxGrid6 = new TDataGrid(RzPanel_Goods);
  SetupGridColumns(cxGrid6, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 180}, {"gc_name", "商品类别", 90},
                             {"gg_name", "规格型号", 90}, {"dw_name", "单位", 50}});
  gl->addWidget(cxGrid6, 1);
  auto* btnKhOK = MakeButton(QStringLiteral("确定(F5)"), RzPanel_Goods);
  auto* btnKhExit = MakeButton(QStringLiteral("退出(Esc)"), RzPanel_Goods);
  gl->addLayout(ButtonsAtRight({btnKhOK, btnKhExit}));
  RzPanel_Goods->setMaximumHeight(260);
  RzPanel_Goods->hide();
  lay->addWidget(RzPanel_Goods);
  chart = new TSalesChart(page);
  lay->addWidget(chart, 1);
  tab->views->addTab(page, QStringLiteral("日销售统计图"));

  connect(comNr, &QComboBox::currentIndexChanged, this, [this] { setChartValue(); });
  // One connection is enough: the two radio buttons exclude each other, so choosing either one
  // toggles rZxt.
  connect(rZxt, &QRadioButton::toggled, this, [this] { setChartValue(); });
  connect(btnGoods, &QPushButton::clicked, RzPanel_Goods, &QWidget::show);
  connect(btnKhOK, &QPushButton::clicked, this, [this] { btnKhOKClick(); });
  connect(btnKhExit, &QPushButton::clicked, RzPanel_Goods, &QWidget::hide);
  cxGrid6->onDoubleClick = [this](int) { btnKhOKClick(); };
  // textEdited reports typing only. setText in btnKhOKClick and clear in searchChart would emit
  // textChanged, and that would open the goods panel again right after a choice.
  connect(tTjtKey, &QLineEdit::textEdited, this, [this](const QString& t) {
    RzPanel_Goods->show();
    const QString k = t.trimmed().toUpper();
    // An empty key lifts the filter. Otherwise the trimmed upper-case text is looked for in three
    // fields, of which g_jm is not among the grid's columns.
    if (k.isEmpty())
      cxGrid6->setFilter({});
    else
      FilterGridByText(cxGrid6, {QStringLiteral("g_jm"), QStringLiteral("g_name"), QStringLiteral("g_sn")}, k);
  });
}

void TF_Xsdjcx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Xsdjcx::FormActivate() {
  ApplyFormFont(this);
  // A show event during batch printing would otherwise reset the period and search again in the
  // middle of the run.
  if (batch_) return;
  TSessionState& s = Session();
  // In the return window's mode the picked number belongs to that window and is kept.
  if (s.EditMode != QStringLiteral("xsth")) s.PickedSalesDocNo.clear();
  const QDate today = QDate::currentDate();
  {
    // Resetting these controls would fire their change handlers one after another on old data.
    // They stay silent until the block ends, and the single search at the end of this method
    // brings everything up to date.
    const QSignalBlocker b1(tab->views), b2(comNr), b3(rZxt);
    tab->setRange(QDate(today.year(), today.month(), 1), today);
    tab->views->setCurrentIndex(0);
    // Index 1 is the total quantity, the second entry of the list.
    comNr->setCurrentIndex(1);
    rZxt->setChecked(true);
  }
  // Limits set in the advanced search last only until the window is shown again.
  warehouse_.clear();
  operator_.clear();
  goodsClass_.clear();
  // Any one of the three rights permits cancelling a single document, since the list can hold
  // different kinds. Cancelling all needs every one of them: with 11 and 12 but not 16, this
  // button is enabled and the next is not.
  btn_UnChk->setEnabled(HasRight(QStringLiteral("xsgl"), 11) || HasRight(QStringLiteral("xsgl"), 12) ||
                        HasRight(QStringLiteral("xsgl"), 16));
  btn_UnChkAll->setEnabled(HasRight(QStringLiteral("xsgl"), 11) && HasRight(QStringLiteral("xsgl"), 12) &&
                           HasRight(QStringLiteral("xsgl"), 16));
  btn_Zdth->setEnabled(HasRight(QStringLiteral("xsgl"), 2));
  applyVisibility();
  btnSearch2Click();
}

// Rebuilds the columns first and hides some afterwards. The order matters because ShowColumn never
// shows a column again: without the rebuild, one hidden for an earlier operator or setting would
// stay hidden.
void TF_Xsdjcx::applyVisibility() {
  const TSessionState& s = Session();
  // Columns afresh from the rights of the operator now logged in.
  SetupGridColumns(tab->gridDocuments, SalesDocListColumns());
  SetupGridColumns(tab->gridSummary, SummaryColumns());
  SetupGridColumns(tab->gridDetails, LedgerColumns(true));
  SetupGridColumns(tab->gridDocLines, LedgerColumns(false));
  SetupGridColumns(tab->gridGoodsRows, LedgerColumns(false));
  ShowRowCountFooter(tab->gridDocuments, QStringLiteral("gl_djh"));
  ShowRowCountFooter(tab->gridSummary, QStringLiteral("g_sn"));
  ShowRowCountFooter(tab->gridDetails, QStringLiteral("gl_djh"));
  ShowRowCountFooter(tab->gridDocLines, QStringLiteral("gl_djh"));
  ShowRowCountFooter(tab->gridGoodsRows, QStringLiteral("gl_djh"));

  const bool courier = Switch(s.CourierPrintEnabled);
  const bool collection = Switch(s.DocCollectionEnabled) && HasRight(QStringLiteral("wlzk"), 2);
  // Profit together with one price reveals the other: cost 60 and profit 40 give a sale price of
  // 100. The profit columns and the print button therefore ask for both rights.
  const bool both = s.CanSeeCostPrice && s.CanSeeSalePrice;
  btnKdd->setVisible(courier);
  btn_Fukuan->setVisible(collection);
  btn_Prin->setEnabled(both);
  TDataGrid* docs = tab->gridDocuments;
  ShowColumn(docs, "ls_yf", courier);
  ShowColumn(docs, "ls_bzf", courier);
  ShowColumn(docs, "ls_yffs", courier);
  ShowColumn(docs, "hkje", collection);
  ShowColumn(docs, "ls_lr", both);
  ShowColumn(docs, "gl_djh2", Switch(s.UseOriginalDocNo));
  ShowColumn(docs, "ht_sn", Switch(s.ContractsEnabled));
  // Without tax the net amount gl_je goes together with the tax columns, and gl_zje remains as the
  // amount column.
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs"));
  for (TDataGrid* g : {tab->gridDocLines, tab->gridGoodsRows, tab->gridDetails}) {
    ShowColumn(g, "gl_lsj", Switch(s.RetailPriceEnabled));
    for (const char* f : {"gl_tax", "gl_taxdj", "gl_je", "gl_taxje"}) ShowColumn(g, f, tax);
    ShowColumn(g, "gl_bz2", Switch(s.ExtraRemarks));
  }
  ShowColumn(tab->gridSummary, "je", tax);
  ShowColumn(tab->gridSummary, "taxje", tax);
  ShowColumn(tab->gridDetails, "lr", both);
  ShowColumn(tab->gridDetails, "lrl", both);
  ShowColumn(tab->gridDetails, "gl_dzl", Switch(s.DiscountEnabled) && s.CanSeeSalePrice);
  ShowColumn(tab->gridDocLines, "gl_dzl", PriceFlagVisible(s.DiscountEnabled, QStringLiteral("xs")));
  ShowColumn(tab->gridDetails, "gl_djh2", Switch(s.UseOriginalDocNo));
  // LedgerColumns serves the detail list too, so the original number is among its columns and has
  // to be taken out of the two lower lists whatever the setting.
  ShowColumn(tab->gridDocLines, "gl_djh2", false);
  ShowColumn(tab->gridGoodsRows, "gl_djh2", false);
}

// Reads the controls and the remembered limits at the moment of the call and stores nothing, so
// two calls can differ if the user changed something in between.
TSalesQueryFilter TF_Xsdjcx::filter() const {
  TSalesQueryFilter f;
  f.from = tab->dateFrom->date();
  f.to = tab->dateTo->date();
  // Both combos are read by position: index 1 is the approval date here and ascending order in the
  // next line, so their items cannot be rearranged alone.
  f.byApproval = comRq->currentIndex() == 1;
  f.ascending = comSort->currentIndex() == 1;
  f.key = tab->tkey->text();
  f.kind = kind_;
  f.warehouse = warehouse_;
  f.operatorName = operator_;
  f.goodsClass = goodsClass_;
  return f;
}

void TF_Xsdjcx::btnSearch2Click() { tab->btnSearchClick(); }

// The kind stays in force for later searches in each view, the chart included, until another entry
// is chosen.
void TF_Xsdjcx::setKindFilter(const QString& kind) {
  kind_ = kind;
  btnSearch2Click();
}

void TF_Xsdjcx::setDateMenu(int item) {
  const auto r = QueryDateMenuRange(item, QDate::currentDate());
  tab->setRange(r.first, r.second);
  btnSearch2Click();
}

// A new search returns the chart to all goods, so the goods choice and its text are dropped first.
// The goods list is loaded anew each time as well, after the chart is drawn.
void TF_Xsdjcx::searchChart() {
  chartGoods_.clear();
  tTjtKey->clear();
  chartDays_ = SalesChartDays(filter());
  setChartValue();
  TQuery q;
  // Goods whose g_jy is null count as 0 and are listed; the left join also keeps goods whose class
  // is not found.
  OpenQuery(q, QStringLiteral("select g.*, gc.gc_name from tzb_goods g left join tzb_goodsclass gc on gc.gc_sn = g.gc_sn "
                              "where coalesce(g.g_jy,0) = 0 order by g.id"));
  FillGrid(cxGrid6, std::move(q));
}

void TF_Xsdjcx::setChartValue() {
  chart->setDays(chartDays_, TSalesChart::Content(comNr->currentIndex()), rZxt->isChecked(), comNr->currentText());
}

// Narrows the chart to the current goods of the panel. Without a current row the panel and the
// chart stay as they are.
void TF_Xsdjcx::btnKhOKClick() {
  if (cxGrid6->currentRow() < 0) return;
  chartGoods_ = cxGrid6->currentValue(QStringLiteral("g_sn")).toString();
  tTjtKey->setText(cxGrid6->currentValue(QStringLiteral("g_name")).toString());
  RzPanel_Goods->hide();
  // Only the dates and the goods number go in, so the kind, warehouse, operator and key of
  // filter() have no effect on this chart.
  chartDays_ = SalesGoodsChartDays(tab->dateFrom->date(), tab->dateTo->date(), chartGoods_);
  setChartValue();
}

void TF_Xsdjcx::btn_ChaZhaoClick() {
  // The chart page has no advanced search.
  if (tab->currentView() > 2) return;
  TSessionState& s = Session();
  s.PickerCaller = QStringLiteral("xsdjcx");
  s.PickedGoodsSn.clear();
  // The dialog answers through this field, and "1" means confirmed. Emptied beforehand, a value
  // left by another window cannot pass for a confirmation.
  s.CallerModule.clear();
  TF_Xsth_Search dlg(this, openedUnder_);
  RunModal(&dlg);
  if (s.CallerModule == QStringLiteral("1")) {
    s.CallerModule.clear();
    // The dialog object still exists after it has closed, so its controls can be read here.
    tab->setRange(dlg.tdate1->date(), dlg.tdate2->date());
    tab->tkey->setText(dlg.tkh->text().trimmed());
    // Neither a combo without selection nor the entry with key -1 limits the warehouse; both end
    // as an empty string.
    warehouse_ = dlg.comCk->currentIndex() >= 0 ? ComboItemKey(dlg.comCk, dlg.comCk->currentIndex()) : QString();
    if (warehouse_ == QStringLiteral("-1")) warehouse_.clear();
    operator_ = dlg.comAdmin->currentText();
    if (operator_ == QStringLiteral("所有操作员")) operator_.clear();
    // In this exchange PickedGoodsSn carries a goods class, not a goods number.
    goodsClass_ = s.PickedGoodsSn;
    btnSearch2Click();
  }
  // Also reached after a cancel, so the next user of these shared fields finds them empty.
  s.PickedGoodsSn.clear();
  s.PickerCaller.clear();
}

// which is 0 for the upper grid and 1 for the lower one. In the detail view it makes no
// difference, and the chart page returns without exporting.
void TF_Xsdjcx::btn_ExportClick(int which) {
  TDataGrid* grid = nullptr;
  switch (tab->currentView()) {
    case 0: grid = which == 0 ? tab->gridDocuments : tab->gridDocLines; break;
    case 1: grid = which == 0 ? tab->gridSummary : tab->gridGoodsRows; break;
    case 2: grid = tab->gridDetails; break;
    default: return;
  }
  try {
    ExportShownGrid(*grid);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Xsdjcx::btn_PrinClick() {
  if (!btn_Prin->isEnabled()) return;
  // The position in the table is the view number, so the rows must keep the order of the tabs. The
  // check below keeps the chart's number from reaching past the end.
  const struct {
    const char* templ;
    TDataGrid* grid;
  } lists[] = {{"xsdjcxdjb", tab->gridDocuments}, {"xsdjcxhzb", tab->gridSummary}, {"xsthmxb", tab->gridDetails}};
  const int v = tab->currentView();
  if (v > 2) return;
  const TReportVars vars{{QStringLiteral("date1"), tab->dateFrom->dateText()}, {QStringLiteral("date2"), tab->dateTo->dateText()}};
  try {
    PreviewGridReport(QString::fromLatin1(lists[v].templ), *lists[v].grid, vars, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// ---- Actions ----

void TF_Xsdjcx::previewDocument(const QString& number, bool printNow) {
  const TSessionState& s = Session();
  // The first two letters of the number decide the layout, in either case: xt0012 is handled as
  // XT. A number with any other start is neither previewed nor printed.
  const QString kind = number.left(2).toUpper();
  QString templ, varKind;
  if (kind == kXS) {
    // In a batch the session's template is used, so the user is not asked for a layout at every
    // document.
    templ = batch_ ? s.SalesTemplate : OfferPrintChoice(QStringLiteral("spxs"), this);
    // Without the sale price right the layout without prices is printed.
    if (!s.CanSeeSalePrice) templ = QStringLiteral("spxs4");
    varKind = QStringLiteral("spxs");
  } else if (kind == kXT) {
    templ = s.CanSeeSalePrice ? s.SalesReturnTemplate : QStringLiteral("xsth4");
    varKind = QStringLiteral("xsth");
  } else if (kind == kXH) {
    templ = s.CanSeeSalePrice ? QStringLiteral("xshh") : QStringLiteral("xshh4");
    varKind = QStringLiteral("xshh");
  } else {
    return;
  }
  if (!printNow) {
    PreviewStoredDoc(templ, number, varKind, kind, this);
    return;
  }
  TReport report;
  LoadReportTemplate(report, templ);
  try {
    PrepareStoredDocPrint(report, number, varKind, kind);
    PrintReportDirect(report);
  } catch (...) {
    // The shared print query is closed on failure as well as after success, and the exception goes
    // on to the caller, which shows it and ends a batch.
    F_DataModule->Q_GoodsPrin.close();
    throw;
  }
  F_DataModule->Q_GoodsPrin.close();
}

void TF_Xsdjcx::btn_ChaKanClick() {
  const QString no = tab->selectedNumber();
  if (no.isEmpty()) return;
  try {
    previewDocument(no, false);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// Takes the rows the grid shows, in their order. The numbers are copied out, so a later search can
// replace the grid's rows without touching the list.
QStringList TF_Xsdjcx::listedNumbers() const {
  QStringList numbers;
  const TDataGrid* g = tab->gridDocuments;
  for (int r : g->shownRows()) numbers << g->value(r, QStringLiteral("gl_djh")).toString();
  return numbers;
}

// Tells the user why a command is unavailable and returns false, so callers can simply leave.
bool TF_Xsdjcx::inDocumentList(const QString& refusal) const {
  if (tab->currentView() == 0) return true;
  ShowInfo(refusal);
  return false;
}

void TF_Xsdjcx::btn_LxdyClick() {
  if (!inDocumentList(QStringLiteral("连续打印只能在“单据表”进行。"))) return;
  const QStringList numbers = listedNumbers();
  if (numbers.isEmpty()) return;
  if (!AskYesNo(QStringLiteral("您的操作将打印当前查询中的所有单据，\r\n\r\n将直接打印不做预览，确认打印吗？"))) return;
  // Set for the whole run; previewDocument and FormActivate both look at it. It has to be cleared
  // on the error path too, or the window would no longer reset when shown.
  batch_ = true;
  try {
    // The first failure ends the run: if the third of five documents fails, two have been handed
    // to the printer and the last two are not tried.
    for (const QString& no : numbers) previewDocument(no, true);
  } catch (const std::exception& e) {
    batch_ = false;
    ShowInfo(ExceptionText(e));
    return;
  }
  batch_ = false;
}

void TF_Xsdjcx::btn_UnChkClick() {
  // The enabled state holds the rights checked in FormActivate, and asking it here covers calls
  // that do not come from the button.
  if (!btn_UnChk->isEnabled()) return;
  if (!inDocumentList(QStringLiteral("取消审核操作只能在“单据表”进行。"))) return;
  const QString no = tab->selectedNumber();
  if (no.isEmpty()) return;
  // The list is loaded again only if an approval was really cancelled.
  if (CancelApprovalOf(no)) btnSearch2Click();
}

void TF_Xsdjcx::btn_UnChkAllClick() {
  if (!btn_UnChk->isEnabled() || !btn_UnChkAll->isEnabled()) return;
  if (!inDocumentList(QStringLiteral("取消审核只能在单据表进行！"))) return;
  // The numbers are fixed before the question, so what the user confirms is what is processed.
  // Rows hidden in the grid are not included.
  const QStringList numbers = listedNumbers();
  if (numbers.isEmpty()) return;
  if (!AskYesNo(QStringLiteral("您的操作将取消当前界面中所有已审核的单据，\r\n\r\n（如需取消审核某个单据，请按【否(N)】！），"
                               "\r\n\r\n如果在取消审核结束后仍有未取消审核的单据，\r\n\r\n请单独取消审核！")))
    return;
  const TCancelAllResult r = CancelApprovalOfAll(numbers);
  // The list is refreshed before the report, so it already shows the new state behind the message.
  btnSearch2Click();
  ShowInfo(CancelAllReport(r));
}

void TF_Xsdjcx::btn_FukuanClick() {
  if (!inDocumentList(QStringLiteral("收款只能在“单据表”进行！"))) return;
  const TDataGrid* g = tab->gridDocuments;
  const QString no = tab->selectedNumber();
  // Documents starting with XH are passed over without a message.
  if (no.isEmpty() || no.startsWith(kXH)) return;
  auto num = [g](const char* f) { return g->currentValue(QString::fromLatin1(f)).toDouble(); };
  if (!SalesDocNeedsCollection(no, num("yfje"), num("sfje"), num("yhje"), num("hkje"))) {
    ShowInfo(QStringLiteral("该单据不需要收款！"));
    return;
  }
  TSessionState& s = Session();
  // The collection form gets the number through two session fields and answers through
  // AuxDialogMode. That field is emptied first, so anything in it afterwards was set during the
  // call and counts as saved.
  s.PickedGoodsSn = no;
  s.PassedDocNo = no;
  s.AuxDialogMode.clear();
  RunRegisteredForm(QStringLiteral("TF_Yskgl_Sk"), this);
  const bool saved = !s.AuxDialogMode.isEmpty();
  // All three fields are cleared whether or not something was saved, because other windows read
  // the same ones.
  s.PickedGoodsSn.clear();
  s.PassedDocNo.clear();
  s.AuxDialogMode.clear();
  if (saved) btnSearch2Click();
}

void TF_Xsdjcx::btnKddClick() {
  TSessionState& s = Session();
  // What the return window handed this window ("xsth" and its number) stays for its commands.
  const QString mode = s.EditMode, argument = s.DialogArgument;
  s.EditMode = QStringLiteral("kdddy_add");
  // With no document selected the dialog still opens, with an empty number.
  s.DialogArgument = tab->selectedNumber();
  {
    // The waybill's writes ask the right this window was opened under.
    TF_Kdddy_Sele dlg(this, openedUnder_);
    RunModal(&dlg);
  }
  // Restored only after the inner block has destroyed the dialog, so it has its own mode for its
  // whole life.
  s.EditMode = mode;
  s.DialogArgument = argument;
}

void TF_Xsdjcx::btnRHtClick() {
  if (tab->gridDocuments->currentRow() < 0) return;
  const QString contract = tab->gridDocuments->currentValue(QStringLiteral("ht_sn")).toString();
  if (contract.isEmpty()) return;
  // The contract number travels in the field that btn_ChaZhaoClick uses as its confirmation flag,
  // so it must not stay set after the call.
  Session().CallerModule = contract;
  RunRegisteredForm(QStringLiteral("TF_Htgl_Chakan"), this);
  Session().CallerModule.clear();
}

void TF_Xsdjcx::btn_ZdthClick() {
  if (!btn_Zdth->isEnabled()) return;
  if (tab->currentView() > 2) {
    ShowInfo(QStringLiteral("整单退货不能在统计图界面完成！"));
    return;
  }
  const QString no = tab->selectedNumber();
  if (no.isEmpty()) return;
  // An empty text means the return is allowed; otherwise it is the reason shown to the user.
  const QString refusal = WholeReturnRefusal(no);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  TSessionState& s = Session();
  // In this mode no second return window is opened. The dialog closes only if the opener took the
  // copy; otherwise it stays open for another choice.
  if (s.EditMode == QStringLiteral("xsth")) {
    // Opened by the return window: the copy goes into its draft.
    if (auto* opener = dynamic_cast<TF_Xsth*>(parentWidget()); opener && opener->startWholeReturn(no)) accept();
    return;
  }
  if (!IsFormRegistered(QStringLiteral("TF_Xsth"))) {
    RunRegisteredForm(QStringLiteral("TF_Xsth"), this);  // says the window is not in this build
    return;
  }
  {
    TF_Xsth window(this);
    // The return window appears only if it could take over the document. The inner block destroys
    // it before the list is loaded again.
    if (window.startWholeReturn(no)) RunModal(&window);
  }
  OpenCustomerQuery();
  btnSearch2Click();
}

// F2 searches from any page. F5 and Esc belong to the goods panel only while it can be seen; on
// another page isVisible is false even if the panel was left open, so Esc reaches QDialog and
// closes the window.
void TF_Xsdjcx::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) {
    btnSearch2Click();
    return;
  }
  if (RzPanel_Goods->isVisible()) {
    if (e->key() == Qt::Key_F5) {
      btnKhOKClick();
      return;
    }
    if (e->key() == Qt::Key_Escape) {
      RzPanel_Goods->hide();
      return;
    }
  }
  QDialog::keyPressEvent(e);
}

// The advanced search is registered as a window of its own too; opened that way it is not given
// the right that btn_ChaZhaoClick passes.
void RegisterSalesQueryForms() {
  RegisterForm(QStringLiteral("TF_Xsdjcx"), [](QWidget* o) -> QDialog* { return new TF_Xsdjcx(o); });
  RegisterForm(QStringLiteral("TF_Xsth_Search"), [](QWidget* o) -> QDialog* { return new TF_Xsth_Search(o); });
}
