#include "sales/spdd.h"

#include "document/partnerpanel.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "sales/salesentry.h"
#include "sales/saleswidgets.h"
#include "sales/spddmodi.h"
#include "sales/spxsadd.h"
#include "sales/spxssele.h"
#include "sales/xsdd.h"
#include "sales/xsddimportform.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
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

bool On(const QString& s) { return IsTrueText(s); }

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The line columns of the entry grid and (pending) of the pending order's lines.
QList<TColumnSpec> LineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80}, {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  if (pending) c << TColumnSpec{"ls_cbj", "成本价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice};
  c << TColumnSpec{"ls_lsj", "零售价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_dzl", pending ? "打折率" : "折扣", 60, ColumnKind::Rate, false, false, ColumnView::SalePrice};
  if (!pending) c << TColumnSpec{"sj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice};
  c << TColumnSpec{"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true};
  if (pending) c << TColumnSpec{"ls_zcb", "总成本", 75, ColumnKind::Money, false, true, ColumnView::CostPrice};
  c << TColumnSpec{"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_tax", "税率", 60, ColumnKind::Rate, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxdj", "含税单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_bz", "备注", 100};
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

// The order list of the pending tab (query = false) and of the query tab, which shows the
// approval and the void mark in place of the account.
QList<TColumnSpec> OrderColumns(bool query) {
  QList<TColumnSpec> c = {{"gl_djh", "单据号", 135},
                          {"ls_xsrq", "开单日期", 85},
                          {"kh_name", "客户名称", 130},
                          {"ck_name", "仓库名称", 80},
                          {"ls_yfje", "应收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"ls_sfje", "实收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"ls_ckrq", "交货日期", 85}};
  const TColumnSpec handler{"u_name", "经办人", 60}, op{"a_name", "操作员", 60};
  if (query)
    c << TColumnSpec{"ls_checker", "审核人", 60} << TColumnSpec{"ls_chkrq", "审核日期", 85}
      << TColumnSpec{"gl_djh2", "原始单号", 80} << op << handler << TColumnSpec{"zf", "作废", 40};
  else
    c << TColumnSpec{"ls_kmmc", "结算方式", 70} << TColumnSpec{"gl_djh2", "原始单号", 80} << handler << op;
  c << TColumnSpec{"ls_note", "备注", 140};
  return c;
}

QList<TColumnSpec> QueryLineColumns() {
  return {{"gl_djh", "单据号", 135},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 50},
          {"dw_name", "单位", 45},
          {"ls_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_dzl", "折扣", 55, ColumnKind::Rate},
          {"dj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_cksl", "销售数量", 70, ColumnKind::Qty, false, true},
          {"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true},
          {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
          {"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_tax", "税率", 55, ColumnKind::Rate, false, false, ColumnView::SalePrice},
          {"ls_taxdj", "含税单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_taxje", "税金", 70, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"a_name", "操作员", 60},
          {"ls_bz", "备注", 100}};
}

QList<TColumnSpec> QueryDetailColumns() {
  return {{"ls_xsrq", "开单日期", 85},
          {"gl_djh", "单据号", 135},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"ls_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_dzl", "折扣", 55, ColumnKind::Rate},
          {"ls_tax", "税率", 55, ColumnKind::Rate, false, false, ColumnView::SalePrice},
          {"ls_taxdj", "含税单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_cksl", "销售数量", 70, ColumnKind::Qty, false, true},
          {"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true},
          {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
          {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"zf", "作废", 40},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80},
          {"kh_name", "客户名称", 120},
          {"ck_name", "仓库名称", 80},
          {"u_name", "经办人", 60},
          {"ls_checker", "审核人", 60},
          {"ls_chkrq", "审核日期", 85},
          {"ls_note", "备注", 120}};
}

// The goods picker of the order on the entry tab (number shown) or of a pending order;
// returns the number the lines carry afterwards ("" when nothing was written).
QString RunOrderPicker(QWidget* owner, const QString& number, bool pending, const QString& warehouse,
                       const QString& customer, const QString& date) {
  TSalesPickContext ctx;
  ctx.kind = SalesPickKind::Order;
  ctx.spec = &SalesOrderSpec();
  ctx.number = number;
  ctx.pending = pending;
  ctx.warehouseSn = warehouse;
  ctx.customerSn = customer;
  ctx.date = date;
  TSalesGoodsPicker picker(ctx, owner);
  picker.runLineEditor = [](QWidget* o, const TSalesLineContext& c) {
    TSalesLineContext order = c;
    order.kind = SalesLineKind::Order;
    return RunSalesLineEditor(o, order);
  };
  RunModal(&picker);
  return picker.transferred() ? picker.number() : QString();
}

bool EntryAllowed() {
  if (HasRight(QStringLiteral("xsgl"), 18)) return true;
  ShowInfo(QStringLiteral("您没有权限进行销售订单操作！"));
  return false;
}

}  // namespace

TF_Spdd::TF_Spdd(QWidget* owner) : TDocWindow(owner) {
  pages = setUpTabs(QStringLiteral("F_Spdd"), QStringLiteral("销售订单"), [this] { btnSearch2Click(); });
  buildEntryTab();
  buildPendingTab();
  buildQueryTab();
  connect(pages, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 2) btnSearch3Click();
  });
}

TF_Spdd::~TF_Spdd() = default;

void TF_Spdd::buildEntryTab() {
  cxTab1 = new QWidget(this);
  pages->addTab(cxTab1, QStringLiteral("销售订单"));
  auto* v = new QVBoxLayout(cxTab1);
  const TDocTitleRow title = MakeDocTitleRow(cxTab1, QStringLiteral("销售订单"));
  gldjh = title.number;
  v->addLayout(title.layout);

  const TCustomerField customer = MakeCustomerField(cxTab1);
  tkh = customer.edit;
  btnSeleGhs = customer.button;
  comCk = new TKeyedComboBox(cxTab1);
  dateCg = new TDateEdit(QDate::currentDate(), cxTab1);
  dateJh = new TDateEdit(QDate::currentDate().addDays(30), cxTab1);
  comUser = new TKeyedComboBox(cxTab1);
  tyfje = new TCurrencyEdit(cxTab1);
  tyfje->setReadOnly(true);
  tssje = new TCurrencyEdit(cxTab1);
  comJsfs = new QComboBox(cxTab1);
  const TAccountPanel account = MakeAccountPanel(cxTab1);
  RzPanel_Yhzh = account.frame;
  comYhzh = account.accounts;
  btnYhzhClose = account.close;
  btnUser = MakePickerButton(cxTab1);
  tnote = new QLineEdit(cxTab1);
  tnote->setMaxLength(200);
  LSN2 = Caption(QStringLiteral("原始单号："), cxTab1);
  tsn2 = new QLineEdit(cxTab1);
  tsn2->setMaxLength(16);
  DropUnsafeTyping(tsn2);

  auto* g = new QGridLayout;
  g->addWidget(Caption(QStringLiteral("客户名称："), cxTab1), 0, 0);
  g->addLayout(customer.layout, 0, 1);
  g->addWidget(Caption(QStringLiteral("出货仓库："), cxTab1), 0, 2);
  g->addWidget(comCk, 0, 3);
  g->addWidget(Caption(QStringLiteral("开单日期："), cxTab1), 0, 4);
  g->addWidget(dateCg, 0, 5);
  g->addWidget(Caption(QStringLiteral("交货日期："), cxTab1), 0, 6);
  g->addWidget(dateJh, 0, 7);
  g->addWidget(Caption(QStringLiteral("应收金额："), cxTab1), 1, 0);
  g->addWidget(tyfje, 1, 1);
  g->addWidget(Caption(QStringLiteral("实收金额："), cxTab1), 1, 2);
  g->addWidget(tssje, 1, 3);
  g->addWidget(Caption(QStringLiteral("结算方式："), cxTab1), 1, 4);
  g->addWidget(comJsfs, 1, 5);
  g->addWidget(Caption(QStringLiteral("经办人："), cxTab1), 1, 6);
  auto* us = new QHBoxLayout;
  us->setSpacing(2);
  us->addWidget(comUser, 1);
  us->addWidget(btnUser);
  g->addLayout(us, 1, 7);
  g->addWidget(Caption(QStringLiteral("备         注："), cxTab1), 2, 0);
  g->addWidget(tnote, 2, 1, 1, 3);
  g->addWidget(RzPanel_Yhzh, 2, 4, 1, 2);
  g->addWidget(LSN2, 2, 6);
  g->addWidget(tsn2, 2, 7);
  for (int c : {1, 3, 5, 7}) g->setColumnStretch(c, 1);
  v->addLayout(g);

  customers_ = std::make_unique<TEntryCustomerPanel>(cxTab1, tkh, comUser, TEntryCustomerPanelOptions{});
  RzPanelKh = customers_->frame;
  gridKh = customers_->grid;
  tkey = customers_->search;
  btnKhAdd = customers_->add;
  btnKhModi = customers_->modify;
  v->addWidget(RzPanelKh);

  RzGroupBox_Btns = new QWidget(cxTab1);
  auto* b = new QHBoxLayout(RzGroupBox_Btns);
  b->setContentsMargins(0, 0, 0, 0);
  btnAddOld = MakeButton(QStringLiteral("商品添加(F2)"), RzGroupBox_Btns);
  btnModi = MakeButton(QStringLiteral("修改"), RzGroupBox_Btns);
  btnDel = MakeButton(QStringLiteral("删除"), RzGroupBox_Btns);
  btnInOut = MakeButton(QStringLiteral("导入、导出"), RzGroupBox_Btns);
  btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
  auto* inOut = new QMenu(btnInOut);
  inOut->addAction(QStringLiteral("从Excel导入商品销售单(&E)"), this, [this] {
    if (!EntryAllowed()) return;
    RunRegisteredForm(QStringLiteral("TF_Spdd_Import"), this);
    openGridViewData(number_);
    updateBottomJe();
  });
  inOut->addAction(QStringLiteral("导出商品销售单到Excel(&X)"), this,
                   [this] { ExportGrid(cxGridView, QStringLiteral("(*.xls)|*.xls")); });
  btnInOut->setMenu(inOut);
  btnPrin = MakeButton(QStringLiteral("打印"), RzGroupBox_Btns);
  auto* prin = new QMenu(btnPrin);
  prin->addAction(QStringLiteral("打印单据(&W)"), this, [this] { btnPrin_WClick(); });
  prin->addAction(QStringLiteral("预览单据(&X)"), this, [this] { btnPrin_XClick(); });
  btnPrin->setMenu(prin);
  for (QPushButton* p : {btnAddOld, btnModi, btnDel, btnInOut, btnPrin}) b->addWidget(p);
  b->addStretch(1);
  auto* bb = new QHBoxLayout;
  bb->addWidget(RzGroupBox_Btns, 1);
  btnOK = MakeButton(QStringLiteral("保存(F5)"), cxTab1);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), cxTab1);
  bb->addWidget(btnOK);
  bb->addWidget(btnExit);
  v->addLayout(bb);

  cxGridView = new TDataGrid(cxTab1);
  SetupGridColumns(cxGridView, LineColumns(false));
  v->addWidget(cxGridView, 1);
  RzPanel_Tm = new TBarcodePanel(cxTab1);
  v->addWidget(RzPanel_Tm, 0, Qt::AlignLeft);

  connect(btnSeleGhs, &QPushButton::clicked, this, [this] { btnSeleGhsClick(); });
  connect(btnUser, &QToolButton::clicked, this, [this] { btnUserClick(); });
  // Entering a field shows or hides the account panel and the handler picker button.
  auto* aids = new TEntryFocusAids(RzPanel_Yhzh, {tyfje, tssje},
                                   {tkh, comCk, comUser, comJsfs, tnote, cxGridView, cxGridView->view()}, this);
  aids->addPicker(btnUser, {comUser, comJsfs});
  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  connect(dateJh, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  SetDraftContextMenu(cxGridView, RzGroupBox_Btns, RzPanel_Tm,
                      {[this] { btnAddOldClick(); }, [this] { btnModiClick(); }, [this] { btnDelClick(); },
                       [this] { btnPrin_WClick(); }, [this] { btnPrin_XClick(); }});
  RzPanel_Tm->onEnter = [this](const QString& code) { tSptmEnter(code); };
}

void TF_Spdd::buildPendingTab() {
  cxTab2 = new QWidget(this);
  pages->addTab(cxTab2, QStringLiteral("待审核销售订单"));
  auto* v = new QVBoxLayout(cxTab2);
  const TPendingSearchRow s = MakePendingSearchRow(cxTab2, QStringLiteral("客户名称："),
                                                   QStringLiteral("请输入单据相关信息进行查询："), QStringLiteral("日期排列："));
  tGhsName = s.customer;
  btnSearchGhs = s.customerButton;
  tchkKey = s.key;
  comSort = s.order;
  QPushButton* btnSearch2 = s.search;
  v->addLayout(s.layout);

  auto* cmd = new QHBoxLayout;
  btn_ChaKan = MakeButton(QStringLiteral("查看单据"), cxTab2);
  btn_Check = MakeButton(QStringLiteral("审核全部"), cxTab2);
  btn_Dele = MakeButton(QStringLiteral("删除单据"), cxTab2);
  btn_Date = MakeButton(QStringLiteral("修改"), cxTab2);
  btn_Export = MakeButton(QStringLiteral("导出"), cxTab2);
  btn_Exit = MakeButton(QStringLiteral("退出"), cxTab2);
  for (QPushButton* p : {btn_ChaKan, btn_Check, btn_Dele, btn_Date, btn_Export}) cmd->addWidget(p);
  cmd->addStretch(1);
  cmd->addWidget(btn_Exit);
  v->addLayout(cmd);

  cxGrid2View = new TDataGrid(cxTab2);
  SetupGridColumns(cxGrid2View, OrderColumns(false));
  ShowRowCountFooter(cxGrid2View, QStringLiteral("gl_djh"));
  v->addWidget(cxGrid2View, 1);

  pendingCustomers_ =
      std::make_unique<TPendingCustomerPanel>(cxTab2, tGhsName, btnSearchGhs, cxGrid2View, [this] { btnSearch2Click(); });
  RzPanel_Kh2 = pendingCustomers_->frame;
  cxGrid4 = pendingCustomers_->grid;
  chkKhAll = pendingCustomers_->all;
  v->addWidget(RzPanel_Kh2);

  auto* lb = new QHBoxLayout;
  lb->addWidget(new QLabel(QStringLiteral("客户名称："), cxTab2));
  ghsname = new QLabel(cxTab2);
  lb->addWidget(ghsname, 1);
  btnAdd = MakeButton(QStringLiteral("新增商品"), cxTab2);
  btnTab2Modi = MakeButton(QStringLiteral("修改商品"), cxTab2);
  btnDele = MakeButton(QStringLiteral("删除商品"), cxTab2);
  for (QPushButton* p : {btnAdd, btnTab2Modi, btnDele}) lb->addWidget(p);
  v->addLayout(lb);
  cxGrid3View = new TDataGrid(cxTab2);
  SetupGridColumns(cxGrid3View, LineColumns(true));
  ShowRowCountFooter(cxGrid3View, QStringLiteral("g_sn"));
  v->addWidget(cxGrid3View, 1);

  connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(comSort, &QComboBox::currentIndexChanged, this, [this] { btnSearch2Click(); });
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_Check, &QPushButton::clicked, this, [this] { btn_CheckClick(); });
  connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(btn_Date, &QPushButton::clicked, this, [this] { btn_DateClick(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] {
    if (!selectedPending().isEmpty()) ExportGrid(cxGrid2View, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
  });
  connect(btn_Exit, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  cxGrid2View->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  cxGrid2View->onCurrentRowChanged = [this](int) { setShspList(); };
  cxGrid3View->onDoubleClick = [this](int) { btnTab2ModiClick(); };
  cxGrid2View->onContextMenu = [this](QMenu& m, int row) {
    if (row < 0) return;
    m.addAction(QStringLiteral("单据审核(&W)"), this, [this] { btnRCheckClick(); })->setEnabled(btn_Check->isEnabled());
    m.addAction(QStringLiteral("查看单据(&X)"), this, [this] { btn_ChaKanClick(); });
    m.addAction(QStringLiteral("删除单据(&Y)"), this, [this] { btn_DeleClick(); });
    m.addAction(QStringLiteral("更改日期(&Z)"), this, [this] { btn_DateClick(); })->setEnabled(btn_Date->isEnabled());
    m.addAction(QStringLiteral("导出Excel表(&E)"), this,
                [this] { ExportGrid(cxGrid2View, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls")); });
  };
  cxGrid3View->onContextMenu = [this](QMenu& m, int row) {
    const bool on = btnAdd->isEnabled();
    m.addAction(QStringLiteral("增加商品(&X)"), this, [this] { btnAddClick(); })->setEnabled(on);
    m.addAction(QStringLiteral("修改商品(&Y)"), this, [this] { btnTab2ModiClick(); })->setEnabled(on && row >= 0);
    m.addAction(QStringLiteral("删除商品(&Z)"), this, [this] { btnDeleClick(); })->setEnabled(on && row >= 0);
  };
}

void TF_Spdd::buildQueryTab() {
  cxTab3 = new QWidget(this);
  pages->addTab(cxTab3, QStringLiteral("销售订单查询"));
  auto* v = new QVBoxLayout(cxTab3);
  auto* s = new QHBoxLayout;
  s->addWidget(new QLabel(QStringLiteral("查询时间："), cxTab3));
  tdate31 = new TDateEdit(cxTab3);
  s->addWidget(tdate31);
  s->addWidget(new QLabel(QStringLiteral("至"), cxTab3));
  tdate32 = new TDateEdit(cxTab3);
  s->addWidget(tdate32);
  btnMenu = new QToolButton(cxTab3);
  btnMenu->setText(QStringLiteral("▼"));
  auto* menu = new QMenu(btnMenu);
  const QStringList items = PresetPeriodItems();
  for (int i = 0; i < items.size(); ++i) menu->addAction(items[i], this, [this, i] { setPeriod(i); });
  btnMenu->setMenu(menu);
  btnMenu->setPopupMode(QToolButton::InstantPopup);
  s->addWidget(btnMenu);
  s->addWidget(new QLabel(QStringLiteral("收货仓库："), cxTab3));
  comCk3 = new TKeyedComboBox(cxTab3);
  s->addWidget(comCk3);
  s->addWidget(new QLabel(QStringLiteral("单据号/备注/客户信息："), cxTab3));
  tKey3 = new QLineEdit(cxTab3);
  DropUnsafeTyping(tKey3);
  s->addWidget(tKey3, 1);
  chkZf = new QCheckBox(QStringLiteral("显示作废单据"), cxTab3);
  s->addWidget(chkZf);
  rDjb = new QRadioButton(QStringLiteral("单据表"), cxTab3);
  rMxb = new QRadioButton(QStringLiteral("明细表"), cxTab3);
  rDjb->setChecked(true);
  s->addWidget(rDjb);
  s->addWidget(rMxb);
  auto* btnSearch3 = MakeButton(QStringLiteral("查询(F2)"), cxTab3);
  s->addWidget(btnSearch3);
  v->addLayout(s);

  auto* cmd = new QHBoxLayout;
  btn_Chakan3 = MakeButton(QStringLiteral("查看单据"), cxTab3);
  btn_Export3 = MakeButton(QStringLiteral("导出"), cxTab3);
  btn_UnChk = MakeButton(QStringLiteral("取消审核"), cxTab3);
  btn_Exit3 = MakeButton(QStringLiteral("退出"), cxTab3);
  for (QPushButton* p : {btn_Chakan3, btn_Export3, btn_UnChk}) cmd->addWidget(p);
  cmd->addStretch(1);
  cmd->addWidget(btn_Exit3);
  v->addLayout(cmd);

  RzPanel_Djb = new QWidget(cxTab3);
  auto* d = new QVBoxLayout(RzPanel_Djb);
  d->setContentsMargins(0, 0, 0, 0);
  cxGrid31 = new TDataGrid(RzPanel_Djb);
  SetupGridColumns(cxGrid31, OrderColumns(true));
  ShowRowCountFooter(cxGrid31, QStringLiteral("gl_djh"));
  d->addWidget(cxGrid31, 1);
  auto* lm = new QHBoxLayout;
  lm->addWidget(new QLabel(QStringLiteral("单据的详细信息："), RzPanel_Djb));
  LMsg = new QLabel(RzPanel_Djb);
  lm->addWidget(LMsg, 1);
  d->addLayout(lm);
  cxGrid32 = new TDataGrid(RzPanel_Djb);
  SetupGridColumns(cxGrid32, QueryLineColumns());
  ShowRowCountFooter(cxGrid32, QStringLiteral("gl_djh"));
  d->addWidget(cxGrid32, 1);
  v->addWidget(RzPanel_Djb, 1);
  RzPanel_Mxb = new QWidget(cxTab3);
  auto* m = new QVBoxLayout(RzPanel_Mxb);
  m->setContentsMargins(0, 0, 0, 0);
  cxGrid33 = new TDataGrid(RzPanel_Mxb);
  SetupGridColumns(cxGrid33, QueryDetailColumns());
  ShowRowCountFooter(cxGrid33, QStringLiteral("ls_xsrq"));
  m->addWidget(cxGrid33);
  v->addWidget(RzPanel_Mxb, 1);
  RzPanel_Mxb->hide();

  connect(btnSearch3, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  for (QRadioButton* r : {rDjb, rMxb})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      if (!on) return;
      RzPanel_Djb->setVisible(r == rDjb);
      RzPanel_Mxb->setVisible(r == rMxb);
      btnSearch3Click();
    });
  connect(btn_Chakan3, &QPushButton::clicked, this, [this] { btn_Chakan3Click(); });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  connect(btn_Export3, &QPushButton::clicked, this, [this] {
    TDataGrid* g = rMxb->isChecked() ? cxGrid33 : cxGrid31;
    if (g->rowCount() > 0) ExportGrid(g, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
  });
  connect(btn_Exit3, &QPushButton::clicked, this, [this] { reject(); });
  cxGrid31->onCurrentRowChanged = [this](int) { setCgsp(); };
  cxGrid31->onDoubleClick = [this](int) { btn_Chakan3Click(); };
  cxGrid33->onDoubleClick = [this](int) { btn_Chakan3Click(); };
  cxGrid31->onContextMenu = [this](QMenu& menu, int row) {
    if (row < 0) return;
    const bool isVoid = cxGrid31->value(row, QStringLiteral("ls_qk")).toInt() != 0;
    menu.addAction(isVoid ? QStringLiteral("取消作废(&Z)") : QStringLiteral("单据作废(&Z)"), this, [this] { btnRZfClick(); });
  };
}

void TF_Spdd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

QString TF_Spdd::date10() const { return dateCg->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString TF_Spdd::warehouseKey() const {
  return comCk->currentIndex() >= 0 ? ComboItemKey(comCk, comCk->currentIndex()) : QString();
}

const TDocSpec& TF_Spdd::docSpec() const { return SalesOrderSpec(); }

void TF_Spdd::applyRights() {
  const TSessionState& s = Session();
  customers_->applyRights();
  RzGroupBox_Btns->setEnabled(HasRight(QStringLiteral("xsgl"), 18));
  RzPanel_Tm->setEnabled(RzGroupBox_Btns->isEnabled());
  RzPanel_Tm->setVisible(RzGroupBox_Btns->isEnabled());
  btn_Check->setEnabled(HasRight(QStringLiteral("xsgl"), 19));
  btn_UnChk->setEnabled(HasRight(QStringLiteral("xsgl"), 20));
  btn_Date->setEnabled(s.CanChangeDocDate);
  const bool original = On(s.UseOriginalDocNo);
  LSN2->setVisible(original);
  tsn2->setVisible(original);
  for (TDataGrid* g : {cxGrid2View, cxGrid31})
    if (TGridColumn* c = g->columnByField(QStringLiteral("gl_djh2"))) c->setVisible(original);
  tyfje->setVisible(s.CanSeeSalePrice);
  tssje->setVisible(s.CanSeeSalePrice);
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs"));
  const bool discount = On(s.DiscountEnabled) && s.CanSeeSalePrice;
  for (TDataGrid* g : {cxGridView, cxGrid3View, cxGrid32, cxGrid33}) {
    for (const char* f : {"ls_je", "ls_tax", "ls_taxdj", "ls_taxje"})
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(tax);
    if (TGridColumn* c = g->columnByField(QStringLiteral("ls_lsj"))) c->setVisible(On(s.RetailPriceEnabled) && s.CanSeeSalePrice);
  }
  for (TDataGrid* g : {cxGridView, cxGrid3View})
    for (const char* f : {"ls_dzl", "sj"})
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(discount);
  for (TDataGrid* g : {cxGrid32, cxGrid33})
    if (TGridColumn* c = g->columnByField(QStringLiteral("ls_dzl"))) c->setVisible(On(s.DiscountEnabled));
  FormatMoneyEdit(*tyfje);
  FormatMoneyEdit(*tssje);
}

void TF_Spdd::FormActivate() {
  ApplyFormFont(this);
  const TSessionState& s = Session();
  btnOK->setEnabled(true);
  if (printing_) {
    printing_ = false;
    return;
  }
  tsn2->clear();
  tdate31->setDate(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
  tdate32->setDate(QDate::currentDate());
  tKey3->clear();
  rDjb->setChecked(true);
  chkZf->setChecked(false);
  Session().DocFormKind = QStringLiteral("spxs");
  date_.reverting = true;
  dateCg->setDate(QDate::currentDate());
  date_.reverting = false;
  Session().PickedCustomerSn = DefaultCustomerSn();
  FillSalesEntryLists(comUser, comJsfs, comCk, comYhzh);
  if (s.BindOperatorToWarehouse == QLatin1String("1") && s.CurRoleSn != QLatin1String("100001"))
    FillOperatorWarehouses(comCk3);
  else
    FillLookupComboWhereAllFirst(comCk3, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("所有仓库"),
                                 QString(), QStringLiteral("id"), QStringLiteral("ck_sn"));
  comCk3->setCurrentIndex(comCk3->count() > 0 ? 0 : -1);
  OpenCustomerList(QStringLiteral("0"));
  applyRights();
  initTab();
  if (RzPanel_Tm->isVisible()) RzPanel_Tm->tSptm->setFocus();
}

void TF_Spdd::initTab() {
  btnOK->setEnabled(true);
  Session().DocFormKind = QStringLiteral("spxs");
  pages->setCurrentIndex(0);
  ResetEntryHeader(tkh, btnSeleGhs, {tyfje, tssje}, tnote, {RzPanelKh, RzPanel_Kh2, RzPanel_Yhzh});
  StartEntryDocument(SalesOrderSpec(), dateCg, date_, number_, gldjh);
  date_.reverting = true;
  dateJh->setDate(dateCg->date().addDays(30));
  date_.reverting = false;
  Session().CallerModule.clear();
  Session().DialogResult.clear();
  Session().DialogArgument.clear();
  Session().EditMode.clear();
  openGridViewData(number_);
  updateBottomJe();
  SetSalesEntryDefaults(comJsfs, comCk, comYhzh);
  setButtons();
}

void TF_Spdd::openGridViewData(const QString& number) {
  ShowDraftLines(cxGridView, SalesOrderDraftLinesSql(), number, CurrentRowId(cxGridView));
}

void TF_Spdd::setButtons() { SetDraftButtons({cxGridView, btnModi, btnDel, btnPrin, comCk, tkh, btnSeleGhs}); }

void TF_Spdd::updateBottomJe() {
  setButtons();
  const double due = SalesOrderDue(number_);
  tyfje->setValue(due);
  if (Session().SalesPaidDefault == QLatin1String("0")) tssje->setValue(due);
}

TOrderHeaderInput TF_Spdd::entryInput() const {
  TOrderHeaderInput in;
  ReadEntryHeader(in, {tkh, comCk, comUser, tyfje, tssje, tnote, comYhzh}, number_, date10());
  in.deliveryDate = dateJh->date().toString(QStringLiteral("yyyy-MM-dd"));
  in.settleMode = qMax(0, comJsfs->currentIndex());
  in.originalNo = tsn2->text();
  return in;
}

void TF_Spdd::btnOKClick() {
  const TOrderHeaderInput in = entryInput();
  btnOK->setEnabled(false);
  const TSaveResult r = SaveSalesOrder(in);
  btnOK->setEnabled(true);
  if (!r.saved) return;
  if (On(Session().AutoPrintSalesOnSave)) {
    printing_ = true;
    PrintSavedDoc(SalesOrderTemplate(), r.number, QStringLiteral("spdd"), QStringLiteral("XD"));
    printing_ = false;
  }
  initTab();
}

void TF_Spdd::btnAddOldClick() {
  if (!EntryAllowed()) return;
  if (comCk->count() == 0 || comCk->currentIndex() < 0) {
    ShowInfo(SalesOrderSpec().texts.noWarehouse);
    return;
  }
  const QString taken = RunOrderPicker(this, number_, false, warehouseKey(), Session().PickedCustomerSn, date10());
  if (!taken.isEmpty()) {
    number_ = taken;
    gldjh->setText(number_);
  }
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spdd::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !EntryAllowed()) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("spxs");
  s.PickedGoodsSn = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  TSalesLineContext ctx;
  ctx.mode = SalesLineMode::Draft;
  ctx.kind = SalesLineKind::Order;
  ctx.goodsSn = s.PickedGoodsSn;
  ctx.warehouseSn = warehouseKey();
  ctx.customerSn = s.PickedCustomerSn;
  ctx.date = date10();
  ctx.lineId = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  RunSalesLineEditor(this, ctx);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spdd::btnDelClick() {
  const qint64 id = CurrentRowId(cxGridView);
  if (!id || !EntryAllowed() || !DeleteDraftLine(SalesOrderSpec(), id)) return;
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spdd::tSptmEnter(const QString& code) {
  const TScanResult r =
      ScanSalesOrderBarcode(code, number_, warehouseKey(), date10(), RzPanel_Tm->actNoDuplicates->isChecked());
  if (!TakeScanResult(r, RzPanel_Tm, number_, gldjh)) return;
  ShowDraftLines(cxGridView, SalesOrderDraftLinesSql(), number_, r.lineId);
  updateBottomJe();
  if (RzPanel_Tm->actOpenEditor->isChecked()) btnModiClick();
}

void TF_Spdd::dateCgChange() {
  if (!ChangeEntryDate(SalesOrderSpec(), dateCg, date_, number_, false)) return;
  gldjh->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spdd::btnSeleGhsClick() { customers_->open(); }

void TF_Spdd::filterCustomers(const QString& text) { customers_->filter(text); }

void TF_Spdd::takeCustomer() { customers_->take(); }

void TF_Spdd::btnKhAddClick() { customers_->addCustomer(this); }

void TF_Spdd::btnKhModiClick() { customers_->modifyCustomer(this); }

// The chosen handler goes into the order's handler combo.
void TF_Spdd::btnUserClick() { RunHandlerPicker(QStringLiteral("spdd"), comUser, this); }

void TF_Spdd::setPrinPara(TReport& report) {
  LoadDraftReport(report, SalesOrderTemplate(), number_, QStringLiteral("XD"), SalesOrderEntryPrintVars(entryInput()));
}

void TF_Spdd::btnPrin_WClick() {
  printing_ = true;
  if (PrintDraft(cxGridView, [this](TReport& r) { setPrinPara(r); }, true, this)) setButtons();
  printing_ = false;
}

void TF_Spdd::btnPrin_XClick() {
  PrintDraft(cxGridView, [this](TReport& r) { setPrinPara(r); }, false, this);
}

// ------------------------------------------------------------- pending tab

QString TF_Spdd::selectedPending() const { return cxGrid2View->currentValue(QStringLiteral("gl_djh")).toString(); }

void TF_Spdd::btnSearch2Click() {
  const bool descending = comSort->currentIndex() == 1;
  SearchPendingSalesList(cxGrid2View, tGhsName->text(), tchkKey->text(),
                         [descending](bool restrict) { return PendingSalesOrdersSql(descending, restrict); });
  setShspList();
}

void TF_Spdd::setShspList() {
  ghsname->clear();
  const QString no = selectedPending();
  if (no.isEmpty()) {
    for (QPushButton* p : {btnAdd, btnTab2Modi, btnDele}) p->setEnabled(false);
    cxGrid3View->clearData();
    return;
  }
  ghsname->setText(cxGrid2View->currentValue(QStringLiteral("kh_name")).toString());
  const qint64 keep = CurrentRowId(cxGrid3View);
  TQuery q;
  OpenQuery(q, SalesOrderLinesSql(), {no});
  FillGrid(cxGrid3View, std::move(q), keep);
  btnAdd->setEnabled(true);
  btnTab2Modi->setEnabled(cxGrid3View->rowCount() > 0);
  btnDele->setEnabled(cxGrid3View->rowCount() > 0);
}

void TF_Spdd::updateCheckShdjYfje() {
  const QString no = selectedPending();
  if (no.isEmpty()) return;
  RecomputeSalesOrderHeader(no);
  btnSearch2Click();
}

void TF_Spdd::btnRCheckClick() {
  const QString no = selectedPending();
  if (no.isEmpty() || !btn_Check->isEnabled()) return;
  if (!AskYesNo(SalesOrderSpec().texts.askApproveOne)) return;
  ApproveSalesOrderNumber(no);
  btnSearch2Click();
}

void TF_Spdd::btn_CheckClick() {
  if (cxGrid2View->shownRows().empty() || !btn_Check->isEnabled()) return;
  if (!AskYesNo(SalesOrderSpec().texts.askApproveAll)) return;
  ApproveAllSalesOrders(ListedDocs(cxGrid2View, QStringLiteral("ls_xsrq")));
  btnSearch2Click();
}

void TF_Spdd::btn_DeleClick() {
  if (DeleteListedDoc(SalesOrderSpec(), cxGrid2View)) btnSearch2Click();
}

void TF_Spdd::previewStored(const QString& number) {
  if (number.isEmpty()) return;
  try {
    PreviewStoredDoc(SalesOrderTemplate(), number, QStringLiteral("spdd"), QStringLiteral("XD"), this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Spdd::btn_ChaKanClick() { previewStored(selectedPending()); }

void TF_Spdd::btn_DateClick() {
  const QString no = selectedPending();
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  Session().PassedDocNo = no;
  RunRegisteredForm(QStringLiteral("TF_Spdd_Modi"), this);
  Session().PassedDocNo.clear();
  btnSearch2Click();
  // Another order may now carry the entry page's number.
  number_ = EntryDocNo(SalesOrderSpec(), date10());
  gldjh->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spdd::btnAddClick() {
  const QString no = selectedPending();
  if (no.isEmpty() || !CheckPendingLineRight(SalesOrderSpec()) || !PendingDocStillThere(SalesOrderSpec(), no)) return;
  const QString warehouse = cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString();
  const QString customer = cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString();
  Session().DocFormKind = QStringLiteral("spxssh");
  RunOrderPicker(this, no, true, warehouse, customer, cxGrid2View->currentValue(QStringLiteral("ls_xsrq")).toString().left(10));
  Session().DocFormKind = QStringLiteral("spxs");
  btnSearch2Click();
}

void TF_Spdd::btnTab2ModiClick() {
  const QString no = selectedPending();
  const int row = cxGrid3View->currentRow();
  if (no.isEmpty() || row < 0) return;
  const TDocSpec& spec = SalesOrderSpec();
  if (!CheckPendingLineRight(spec) || !PendingDocStillThere(spec, no)) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("spxs_modish");
  s.DocFormKind = QStringLiteral("spxssh");
  s.PickedGoodsSn = cxGrid3View->value(row, QStringLiteral("g_sn")).toString();
  TSalesLineContext ctx;
  ctx.mode = SalesLineMode::Pending;
  ctx.kind = SalesLineKind::Order;
  ctx.goodsSn = s.PickedGoodsSn;
  ctx.lineId = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  ctx.pendingNumber = no;
  ctx.warehouseSn = cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString();
  ctx.customerSn = cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString();
  ctx.date = cxGrid2View->currentValue(QStringLiteral("ls_xsrq")).toString().left(10);
  RunSalesLineEditor(this, ctx);
  s.DocFormKind = QStringLiteral("spxs");
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  btnSearch2Click();
}

void TF_Spdd::btnDeleClick() {
  if (DeleteListedLine(SalesOrderSpec(), cxGrid2View, cxGrid3View)) btnSearch2Click();
}

// ------------------------------------------------------------- query tab

void TF_Spdd::setPeriod(int item) {
  QDate from, to;
  PresetPeriod(item, QDate::currentDate(), QDate(2000, 1, 1), &from, &to);
  tdate31->setDate(from);
  tdate32->setDate(to);
  btnSearch3Click();
}

void TF_Spdd::btnSearch3Click() {
  TOrderQuery f;
  f.from = tdate31->dateText();
  f.to = tdate32->dateText();
  f.warehouseSn = comCk3->currentIndex() >= 0 ? ComboItemKey(comCk3, comCk3->currentIndex()) : QString();
  f.key = tKey3->text();
  f.showVoid = chkZf->isChecked();
  f.details = rMxb->isChecked();
  TQuery q;
  OpenSalesOrderQuery(q, f);
  if (f.details) {
    FillGrid(cxGrid33, std::move(q));
    return;
  }
  const QString keep = cxGrid31->currentValue(QStringLiteral("gl_djh")).toString();
  FillGrid(cxGrid31, std::move(q));
  for (int r = 0; r < cxGrid31->rowCount(); ++r)
    if (cxGrid31->value(r, QStringLiteral("gl_djh")).toString() == keep) cxGrid31->setCurrentRow(r);
  setCgsp();
}

void TF_Spdd::setCgsp() {
  const QString no = cxGrid31->currentValue(QStringLiteral("gl_djh")).toString();
  if (no.isEmpty()) {
    cxGrid32->clearData();
    LMsg->clear();
    return;
  }
  LMsg->setText(cxGrid31->currentValue(QStringLiteral("kh_name")).toString());
  TQuery q;
  OpenQuery(q, SalesOrderLinesSql(), {no});
  FillGrid(cxGrid32, std::move(q));
}

void TF_Spdd::btn_Chakan3Click() {
  TDataGrid* g = rMxb->isChecked() ? cxGrid33 : cxGrid31;
  previewStored(g->currentValue(QStringLiteral("gl_djh")).toString());
}

void TF_Spdd::btn_UnChkClick() {
  if (!btn_UnChk->isEnabled()) return;
  if (rMxb->isChecked()) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  const QString no = cxGrid31->currentValue(QStringLiteral("gl_djh")).toString();
  if (no.isEmpty() || !AskYesNo(QStringLiteral("您的操作将取消审核当前的单据，确认吗？"))) return;
  CancelSalesOrderApproval(no);
  btnSearch3Click();
}

void TF_Spdd::btnRZfClick() {
  const int row = cxGrid31->currentRow();
  if (row < 0) return;
  const QString no = cxGrid31->value(row, QStringLiteral("gl_djh")).toString();
  const bool isVoid = cxGrid31->value(row, QStringLiteral("ls_qk")).toInt() != 0;
  if (!AskYesNo(isVoid ? QStringLiteral("您的操作将取消该单据的作废状态，确认吗？")
                       : QStringLiteral("单据作废后不能继续导入到商品销售单，确认吗？")))
    return;
  SetSalesOrderVoid(no, !isVoid);
  btnSearch3Click();
}

// ------------------------------------------------------------- keys

bool TF_Spdd::FormKeyDown(int key) {
  if (customers_->key(key, this) || pendingCustomers_->key(key)) return true;
  switch (key) {
    case Qt::Key_F2:
      if (pages->currentIndex() == 0) {
        if (HasRight(QStringLiteral("xsgl"), 18)) btnAddOldClick();
      } else if (pages->currentIndex() == 1) {
        btnSearch2Click();
      } else {
        btnSearch3Click();
      }
      return true;
    case Qt::Key_F5: btnOKClick(); return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
  }
}

void TF_Spdd::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void RegisterSalesOrderForms() {
  RegisterForm(QStringLiteral("TF_Spdd"), [](QWidget* o) -> QDialog* { return new TF_Spdd(o); });
  RegisterSalesOrderImportForm();
  RegisterSpddModi();
}
