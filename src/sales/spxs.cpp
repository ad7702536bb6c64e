#include "sales/spxs.h"
#include "document/partnerpanel.h"
#include "sales/wxfk.h"
#include "sales/spck.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "platform/apperror.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "ledger/stockpost.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/prinsele.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "forms/pickers.h"
#include "platform/xlsxexport.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "sales/salesdoc.h"
#include "sales/salesentry.h"
#include "sales/saleswidgets.h"
#include "sales/modidatexs.h"
#include "sales/spxsadd.h"
#include "sales/spxssele.h"
#include "sales/xsdjcx.h"
#include "shell/shellprint.h"
#include "sales/xsth.h"
#include "sales/spdd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QResizeEvent>
#include <QToolButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The line columns of the entry grid, and (pending = true) of the pending tab's lines grid,
// which adds the cost columns and the operator.
QList<TColumnSpec> LineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80}, {"g_name", "商品名称", 170}};
  const QList<TColumnSpec> goods = {{"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  const TColumnSpec unit{"dw_name", "单位", 45};
  if (pending) {
    c << goods << unit << TColumnSpec{"ls_cbj", "成本价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice};
  } else {
    c << unit << goods;
  }
  c << TColumnSpec{"ls_lsj", "零售价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_dj", "单价", 75, ColumnKind::Money, true, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_sl", "数量", 65, ColumnKind::Qty, true, true}
    << TColumnSpec{"ls_tax", "税率", 60, ColumnKind::Rate, true, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxdj", "含税单价", 75, ColumnKind::Money, true, false, ColumnView::SalePrice};
  if (pending)
    c << TColumnSpec{"ls_dzl", "打折率", 60, ColumnKind::Rate, true, false, ColumnView::SalePrice}
      << TColumnSpec{"ls_zcb", "总成本", 75, ColumnKind::Money, false, true, ColumnView::CostPrice};
  else
    c << TColumnSpec{"ls_dzl", "折扣", 60, ColumnKind::Rate, true, false, ColumnView::SalePrice}
      << TColumnSpec{"sj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice};
  c << TColumnSpec{"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"t_ddh", "制造单号", 80} << TColumnSpec{"ls_bz", "备注", 80} << TColumnSpec{"ls_bz2", "补充备注", 80};
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

const QList<TColumnSpec>& PendingColumns() {
  static const QList<TColumnSpec> c = {
      {"gl_djh", "单据号", 135},
      {"ls_fdmc", "制造单号", 80},
      {"ls_xsrq", "开单日期", 90},
      {"kh_name", "客户名称", 120},
      {"ck_name", "仓库名称", 80},
      {"ls_yfje", "应收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"ls_sfje", "实收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"ls_yhje", "优惠金额", 75, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"wfje", "欠款金额", 75, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"ls_kmmc", "结算方式", 70},
      {"ls_yf", "运费", 60, ColumnKind::Money, false, true},
      {"ls_bzf", "包装费", 60, ColumnKind::Money, false, true},
      {"ls_yffs", "付费方式", 70},
      {"ls_ckrq", "交货日期", 80},
      {"gl_djh2", "原始单号", 80},
      {"ht_sn", "合同编号", 70},
      {"u_name", "经办人", 60},
      {"a_name", "操作员", 60},
      {"ls_note", "备注", 120},
  };
  return c;
}

// The grid field of an editable line column as the line arithmetic names it.
QString EditField(const QString& column) {
  static const QHash<QString, QString> m = {{"ls_dj", "dj"}, {"ls_sl", "sl"}, {"ls_tax", "tax"},
                                            {"ls_taxdj", "taxdj"}, {"ls_dzl", "dzl"}};
  return m.value(column.toLower());
}

bool On(const QString& s) { return IsTrueText(s); }

bool OnUnlessOff(const QString& s) { return s != QLatin1String("0") && s != QLatin1String("False"); }


bool IsGiftRow(const TDataGrid* grid, int row) {
  return grid->value(row, QStringLiteral("t_zp")).toString() == QStringLiteral("(赠品)");
}

// Entering or changing lines of the document being entered needs the entry right, on every path.
bool EntryAllowed() {
  if (HasRight(QStringLiteral("xsgl"), 1)) return true;
  ShowInfo(QStringLiteral("您没有权限进行商品销售！"));
  return false;
}

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

TF_Spxs::TF_Spxs(QWidget* owner) : TDocWindow(owner) {
  pages = setUpTabs(QStringLiteral("F_Spxs"), QStringLiteral("商品销售"), [this] { btnSearch2Click(); });
  buildEntryTab();
  buildPendingTab();
}

TF_Spxs::~TF_Spxs() = default;

void TF_Spxs::buildEntryTab() {
  cxTab1 = new QWidget(this);
  pages->addTab(cxTab1, QStringLiteral("商品销售"));
  auto* v = new QVBoxLayout(cxTab1);

  const TDocTitleRow title = MakeDocTitleRow(cxTab1, QStringLiteral("商品销售"));
  lTitle = title.title;
  gldjh = title.number;
  v->addLayout(title.layout);

  auto* g = new QGridLayout;
  const TCustomerField customer = MakeCustomerField(cxTab1);
  tkh = customer.edit;
  btnSeleGhs = customer.button;
  auto* kh = customer.layout;
  comCk = new TKeyedComboBox(cxTab1);
  dateCg = new QDateTimeEdit(QDateTime::currentDateTime(), cxTab1);
  dateCg->setCalendarPopup(true);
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
  btnDjbz = MakePickerButton(cxTab1);
  lddh = Caption(QStringLiteral("制造单号："), cxTab1);
  tfdmc = new QLineEdit(cxTab1);
  tfdmc->setMaxLength(32);
  Ljhrq = Caption(QStringLiteral("交货日期："), cxTab1);
  dateJh = new QDateEdit(QDate::currentDate().addDays(30), cxTab1);
  dateJh->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  dateJh->setCalendarPopup(true);
  btnHt = MakeButton(QStringLiteral("添加合同"), cxTab1);
  LHtMsg = new QLabel(cxTab1);
  btnWxsk = MakeButton(QStringLiteral("微信收款(F6)"), cxTab1);
  tnote = new QLineEdit(cxTab1);
  tnote->setMaxLength(200);
  LSN2 = Caption(QStringLiteral("原始单号："), cxTab1);
  tsn2 = new QLineEdit(cxTab1);
  tsn2->setMaxLength(16);
  DropUnsafeTyping(tsn2);
  lFp = Caption(QStringLiteral("发票号："), cxTab1);
  tfpno = new QLineEdit(cxTab1);
  tfpno->setMaxLength(32);
  lFpje = Caption(QStringLiteral("发票金额："), cxTab1);
  tfpje = new TCurrencyEdit(cxTab1);
  lYf = Caption(QStringLiteral("运         费："), cxTab1);
  tyf = new TCurrencyEdit(cxTab1);
  lBzf = Caption(QStringLiteral("包   装   费："), cxTab1);
  tbzf = new TCurrencyEdit(cxTab1);
  chkYf = new QCheckBox(QStringLiteral("我方付费"), cxTab1);
  chkZj = new QCheckBox(QStringLiteral("本单商品直接出库"), cxTab1);

  g->addWidget(Caption(QStringLiteral("客户名称："), cxTab1), 0, 0);
  g->addLayout(kh, 0, 1);
  g->addWidget(Caption(QStringLiteral("出货仓库："), cxTab1), 0, 2);
  g->addWidget(comCk, 0, 3);
  g->addWidget(Caption(QStringLiteral("开单日期："), cxTab1), 0, 4);
  g->addWidget(dateCg, 0, 5);
  g->addWidget(Caption(QStringLiteral("经办人："), cxTab1), 0, 6);
  auto* us = new QHBoxLayout;
  us->setSpacing(2);
  us->addWidget(comUser, 1);
  us->addWidget(btnUser);
  g->addLayout(us, 0, 7);
  g->addWidget(Caption(QStringLiteral("应收金额："), cxTab1), 1, 0);
  g->addWidget(tyfje, 1, 1);
  g->addWidget(Caption(QStringLiteral("实收金额："), cxTab1), 1, 2);
  g->addWidget(tssje, 1, 3);
  g->addWidget(Caption(QStringLiteral("结算方式："), cxTab1), 1, 4);
  g->addWidget(comJsfs, 1, 5);
  g->addWidget(RzPanel_Yhzh, 1, 6, 1, 2);
  g->addWidget(Caption(QStringLiteral("备         注："), cxTab1), 2, 0);
  auto* nt = new QHBoxLayout;
  nt->setSpacing(2);
  nt->addWidget(tnote, 1);
  nt->addWidget(btnDjbz);
  g->addLayout(nt, 2, 1, 1, 3);
  g->addWidget(LSN2, 2, 4);
  g->addWidget(tsn2, 2, 5);
  g->addWidget(chkZj, 2, 6, 1, 2);
  g->addWidget(lFp, 3, 0);
  g->addWidget(tfpno, 3, 1);
  g->addWidget(lFpje, 3, 2);
  g->addWidget(tfpje, 3, 3);
  g->addWidget(lYf, 3, 4);
  g->addWidget(tyf, 3, 5);
  g->addWidget(lBzf, 3, 6);
  auto* bz = new QHBoxLayout;
  bz->addWidget(tbzf, 1);
  bz->addWidget(chkYf);
  g->addLayout(bz, 3, 7);
  g->addWidget(lddh, 4, 0);
  g->addWidget(tfdmc, 4, 1);
  g->addWidget(Ljhrq, 4, 2);
  g->addWidget(dateJh, 4, 3);
  auto* ht = new QHBoxLayout;
  ht->addWidget(btnHt);
  ht->addWidget(LHtMsg, 1);
  g->addLayout(ht, 4, 4, 1, 3);
  g->addWidget(btnWxsk, 4, 7);
  for (int c : {1, 3, 5, 7}) g->setColumnStretch(c, 1);
  v->addLayout(g);

  // Customer panel: the customer list filtered by what is typed.
  TEntryCustomerPanelOptions kpo;
  kpo.searchCaption = QStringLiteral("查询：");
  kpo.addCaption = QStringLiteral("添加(F8)");
  kpo.withOrder = true;
  kpo.minHeight = 220;
  customers_ = std::make_unique<TEntryCustomerPanel>(cxTab1, tkh, comUser, kpo);
  RzPanelKh = customers_->frame;
  gridKh = customers_->grid;
  tkey = customers_->search;
  comSx = customers_->order;
  btnKhAdd = customers_->add;
  btnKhModi = customers_->modify;
  v->addWidget(RzPanelKh);

  RzGroupBox_Btns = new QWidget(cxTab1);
  auto* b = new QHBoxLayout(RzGroupBox_Btns);
  b->setContentsMargins(0, 0, 0, 0);
  btnAddOld = MakeButton(QStringLiteral("商品添加(F2)"), RzGroupBox_Btns);
  btnModi = MakeButton(QStringLiteral("修改"), RzGroupBox_Btns);
  btnDel = MakeButton(QStringLiteral("删除"), RzGroupBox_Btns);
  btnAddNew = MakeButton(QStringLiteral("新商品添加"), RzGroupBox_Btns);
  btnZpAdd = MakeButton(QStringLiteral("添加赠品"), RzGroupBox_Btns);
  btnInOut = MakeButton(QStringLiteral("导入、导出"), RzGroupBox_Btns);
  auto* inOut = new QMenu(btnInOut);
  inOut->addAction(QStringLiteral("从Excel导入商品销售单(&E)"), this, [this] { btnImportClick(); });
  inOut->addAction(QStringLiteral("导出商品销售单到Excel(&X)"), this, [this] { btnExportClick(); });
  btnInOut->setMenu(inOut);
  btnCgdImport = MakeButton(QStringLiteral("导入订单"), RzGroupBox_Btns);
  btnPrin = MakeButton(QStringLiteral("打印"), RzGroupBox_Btns);
  auto* prin = new QMenu(btnPrin);
  prin->addAction(QStringLiteral("打印单据(&W)"), this, [this] { btnPrin_WClick(); });
  prin->addAction(QStringLiteral("预览单据(&X)"), this, [this] { btnPrin_XClick(); });
  btnPrin->setMenu(prin);
  for (QPushButton* p : {btnAddOld, btnAddNew, btnZpAdd, btnModi, btnDel, btnInOut, btnCgdImport, btnPrin}) b->addWidget(p);
  b->addStretch(1);
  auto* bb = new QHBoxLayout;
  bb->addWidget(RzGroupBox_Btns, 1);
  btnOK = MakeButton(QStringLiteral("保存(F5)"), cxTab1);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), cxTab1);
  bb->addWidget(btnOK);
  bb->addWidget(btnExit);
  v->addLayout(bb);

  cxGridView = new TDataGrid(cxTab1);
  cxGridView->setObjectName(QStringLiteral("cxGridView"));
  SetupGridColumns(cxGridView, LineColumns(false));
  v->addWidget(cxGridView, 1);

  // The barcode panel floats over the lines; placePanels puts it in place on resize.
  RzPanel_Tm = new TBarcodePanel(cxTab1);
  RzPanel_Tm->adjustSize();
  cxTab1->installEventFilter(this);

  connect(btnSeleGhs, &QPushButton::clicked, this, [this] { btnSeleGhsClick(); });
  connect(btnUser, &QToolButton::clicked, this, [this] { btnUserClick(); });
  connect(btnDjbz, &QToolButton::clicked, this, [this] { btnDjbzClick(); });
  connect(btnAddNew, &QPushButton::clicked, this, [this] { btnAddNewClick(); });
  connect(btnZpAdd, &QPushButton::clicked, this, [this] { btnZpAddClick(); });
  connect(btnCgdImport, &QPushButton::clicked, this, [this] { btnCgdImportClick(); });
  connect(btnHt, &QPushButton::clicked, this, [this] { btnHtClick(); });
  connect(btnWxsk, &QPushButton::clicked, this, [this] { btnWxskClick(); });
  // Entering a field shows or hides the panels and picker buttons that serve it.
  auto* aids = new TEntryFocusAids(RzPanel_Yhzh, {tyfje, tssje},
                                   {tkh, comCk, comUser, comJsfs, tnote, cxGridView, cxGridView->view()}, this);
  aids->addPicker(btnUser, {comUser, comJsfs});
  aids->addPicker(btnDjbz, {tnote});
  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  cxGridView->onDeleteKey = [this](int row) {
    if (row >= 0) btnDelClick();
    return true;
  };
  SetDraftContextMenu(cxGridView, RzGroupBox_Btns, RzPanel_Tm,
                      {[this] { btnAddOldClick(); }, [this] { btnModiClick(); }, [this] { btnDelClick(); },
                       [this] { btnPrin_WClick(); }, [this] { btnPrin_XClick(); }});
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(dateCg, &QDateTimeEdit::dateChanged, this, [this] { dateCgChange(); });
  // A change of the delivery date runs the document date's check as well.
  connect(dateJh, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  RzPanel_Tm->onEnter = [this](const QString& code) { tSptmEnter(code); };
  cxGridView->onCellEdited = [this](int r, const QString& f, const QVariant& v) { gridCellEdited(r, f, v); };
}

void TF_Spxs::buildPendingTab() {
  cxTab2 = new QWidget(this);
  pages->addTab(cxTab2, QStringLiteral("待审核销售单"));
  auto* v = new QVBoxLayout(cxTab2);
  const TPendingSearchRow s = MakePendingSearchRow(cxTab2, QStringLiteral("客户："), QStringLiteral("关键字："));
  tGhsName = s.customer;
  btnSeleGhs2 = s.customerButton;
  tchkKey = s.key;
  comSort = s.order;
  QPushButton* btnSearch2 = s.search;
  v->addLayout(s.layout);

  auto* cmd = new QHBoxLayout;
  btnRCheck = MakeButton(QStringLiteral("审核单据"), cxTab2);
  btn_Check = MakeButton(QStringLiteral("审核全部"), cxTab2);
  btn_Dele = MakeButton(QStringLiteral("删除单据"), cxTab2);
  btn_Exit = MakeButton(QStringLiteral("退出"), cxTab2);
  btn_ChaKan = MakeButton(QStringLiteral("查看单据"), cxTab2);
  btn_Lxdy = MakeButton(QStringLiteral("连续打印"), cxTab2);
  btn_Export = MakeButton(QStringLiteral("导出"), cxTab2);
  btn_Date = MakeButton(QStringLiteral("修改"), cxTab2);
  btnCkHt = MakeButton(QStringLiteral("查看合同"), cxTab2);
  for (QPushButton* p : {btn_ChaKan, btnRCheck, btn_Check, btn_Dele, btn_Date, btnCkHt, btn_Lxdy, btn_Export})
    cmd->addWidget(p);
  btn_Prin = MakeButton(QStringLiteral("打印"), cxTab2);
  cmd->addWidget(btn_Prin);
  cmd->addStretch(1);
  auto* note = new QLabel(QStringLiteral("说明：“待审核”的销售单不会使库存减少，\n不影响帐务，且允许修改。“已审核”的单据会影响\n帐务，且不允许修改。"),
                          cxTab2);
  note->setWordWrap(false);  // the explanation keeps its own line breaks
  cmd->addWidget(note, 2);
  cmd->addWidget(btn_Exit);
  v->addLayout(cmd);

  cxGrid2View = new TDataGrid(cxTab2);
  SetupGridColumns(cxGrid2View, PendingColumns());
  ShowRowCountFooter(cxGrid2View, QStringLiteral("gl_djh"));
  v->addWidget(cxGrid2View, 1);

  // Customer panel of the tab: the customer list filtered by what is typed.
  pendingCustomers_ =
      std::make_unique<TPendingCustomerPanel>(cxTab2, tGhsName, btnSeleGhs2, cxGrid2View, [this] { btnSearch2Click(); });
  RzPanel_Kh2 = pendingCustomers_->frame;
  gridKh2 = pendingCustomers_->grid;
  chkAllKh = pendingCustomers_->all;
  v->addWidget(RzPanel_Kh2);

  // The lines area; placePanels sizes it with the window.
  pendingLines = new QWidget(cxTab2);
  auto* pl = new QVBoxLayout(pendingLines);
  pl->setContentsMargins(0, 0, 0, 0);
  auto* lb = new QHBoxLayout;
  lb->addWidget(new QLabel(QStringLiteral("客户："), pendingLines));
  ghsname = new QLabel(pendingLines);
  lb->addWidget(ghsname, 1);
  btnAdd = MakeButton(QStringLiteral("新增商品"), pendingLines);
  btnTab2Modi = MakeButton(QStringLiteral("修改商品"), pendingLines);
  btnDele = MakeButton(QStringLiteral("删除商品"), pendingLines);
  btnZpAdd2 = MakeButton(QStringLiteral("添加赠品"), pendingLines);
  for (QPushButton* p : {btnAdd, btnTab2Modi, btnDele, btnZpAdd2}) lb->addWidget(p);
  pl->addLayout(lb);
  cxGrid3View = new TDataGrid(pendingLines);
  SetupGridColumns(cxGrid3View, LineColumns(true));
  ShowRowCountFooter(cxGrid3View, QStringLiteral("g_sn"));
  pl->addWidget(cxGrid3View, 1);
  v->addWidget(pendingLines);

  connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(comSort, &QComboBox::currentIndexChanged, this, [this] { btnSearch2Click(); });
  connect(btnRCheck, &QPushButton::clicked, this, [this] { btnRCheckClick(); });
  connect(btn_Check, &QPushButton::clicked, this, [this] { btn_CheckClick(); });
  connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, [this] { reject(); });
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_Lxdy, &QPushButton::clicked, this, [this] { btn_LxdyClick(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  cxGrid2View->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
  connect(btnZpAdd2, &QPushButton::clicked, this, [this] { btnZpAdd2Click(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Date, &QPushButton::clicked, this, [this] { btn_DateClick(); });
  connect(btnCkHt, &QPushButton::clicked, this, [this] { btnCkHtClick(); });
  cxGrid3View->onDoubleClick = [this](int) { btnTab2ModiClick(); };
  cxGrid2View->onCurrentRowChanged = [this](int) { setShspList(); };
  cxGrid3View->onCellEdited = [this](int r, const QString& f, const QVariant& val) { pendingCellEdited(r, f, val); };
  cxGrid2View->onContextMenu = [this](QMenu& m, int row) {
    if (row < 0) return;
    m.addAction(QStringLiteral("单据审核(&W)"), this, [this] { btnRCheckClick(); })->setEnabled(btnRCheck->isEnabled());
    m.addAction(QStringLiteral("查看单据(&X)"), this, [this] { btn_ChaKanClick(); });
    m.addAction(QStringLiteral("删除单据(&Y)"), this, [this] { btn_DeleClick(); })->setEnabled(btn_Dele->isEnabled());
    m.addAction(QStringLiteral("更改日期(&Z)"), this, [this] { btn_DateClick(); })->setEnabled(btn_Date->isEnabled());
    m.addAction(QStringLiteral("导出Excel表(&E)"), this, [this] { btn_ExportClick(); });
  };
  cxGrid3View->onContextMenu = [this](QMenu& m, int row) {
    m.addAction(QStringLiteral("增加商品(&X)"), this, [this] { btnAddClick(); })->setEnabled(btnAdd->isEnabled());
    m.addAction(QStringLiteral("修改商品(&Y)"), this, [this] { btnTab2ModiClick(); })
        ->setEnabled(row >= 0 && btnTab2Modi->isEnabled());
    m.addAction(QStringLiteral("删除商品(&Z)"), this, [this] { btnDeleClick(); })->setEnabled(row >= 0 && btnDele->isEnabled());
  };
  // The Delete key runs the same command as the button, with its right checked there.
  cxGrid3View->onDeleteKey = [this](int row) {
    if (row >= 0) btnDeleClick();
    return true;
  };
}

void TF_Spxs::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

QString TF_Spxs::date10() const { return dateCg->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString TF_Spxs::dateText() const {
  return dateCg->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TF_Spxs::applyRights() {
  const TSessionState& s = Session();
  RzGroupBox_Btns->setEnabled(HasRight(QStringLiteral("xsgl"), 1));
  RzPanel_Tm->setEnabled(RzGroupBox_Btns->isEnabled());
  btn_Check->setEnabled(HasRight(QStringLiteral("xsgl"), 7));
  btnRCheck->setEnabled(btn_Check->isEnabled());
  btn_Dele->setEnabled(HasRight(QStringLiteral("xsgl"), 22));
  btn_Prin->setEnabled(s.CanSeeSalePrice);
  customers_->applyRights();
  btnAddNew->setVisible(HasRight(QStringLiteral("qtcz"), 1));
  btn_Date->setEnabled(s.CanChangeDocDate);
  const bool plan = On(s.ProductionPlanEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{lddh, tfdmc, Ljhrq, dateJh}) w->setVisible(plan);
  const bool contracts = On(s.ContractsEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{btnHt, LHtMsg, btnCkHt}) w->setVisible(contracts);
  btnCgdImport->setVisible(On(s.SalesOrdersEnabled));
  btnWxsk->setVisible(On(s.WxPayEnabled) && !s.PayMerchantId.isEmpty() && !s.PayMerchantKey.isEmpty());
  tyfje->setVisible(s.CanSeeSalePrice);
  tssje->setVisible(s.CanSeeSalePrice);
  LSN2->setVisible(On(s.UseOriginalDocNo));
  tsn2->setVisible(On(s.UseOriginalDocNo));
  for (QWidget* w : std::initializer_list<QWidget*>{lFp, tfpno, lFpje, tfpje}) w->setVisible(On(s.InvoicesEnabled));
  for (QWidget* w : std::initializer_list<QWidget*>{lYf, tyf, lBzf, tbzf, chkYf}) w->setVisible(On(s.CourierPrintEnabled));
  chkYf->setChecked(s.FreightPayerDefault != QLatin1String("0"));
  chkZj->setVisible(On(s.GoodsIssueEnabled));
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs"));
  const bool discount = On(s.DiscountEnabled) && s.CanSeeSalePrice;
  for (TDataGrid* grid : {cxGridView, cxGrid3View}) {
    for (const char* f : {"ls_je", "ls_tax", "ls_taxdj", "ls_taxje"})
      if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setVisible(tax);
    for (const char* f : {"ls_dzl", "sj"})
      if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setVisible(discount);
    if (TGridColumn* c = grid->columnByField(QStringLiteral("ls_lsj"))) c->setVisible(On(s.RetailPriceEnabled) && s.CanSeeSalePrice);
    if (TGridColumn* c = grid->columnByField(QStringLiteral("ls_bz2"))) c->setVisible(On(s.ExtraRemarks));
    if (TGridColumn* c = grid->columnByField(QStringLiteral("t_ddh"))) c->setVisible(!On(s.ProductionPlanEnabled));
    const bool priceEdit = On(s.AllowSalePriceEdit);
    for (const char* f : {"ls_dj", "ls_taxdj"})
      if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setReadOnly(!priceEdit);
  }
  for (const char* f : {"ls_yf", "ls_bzf", "ls_yffs"})
    if (TGridColumn* c = cxGrid2View->columnByField(QString::fromLatin1(f))) c->setVisible(On(s.CourierPrintEnabled));
  for (const char* f : {"ls_fdmc", "ls_ckrq"})
    if (TGridColumn* c = cxGrid2View->columnByField(QString::fromLatin1(f))) c->setVisible(On(s.ProductionPlanEnabled));
  if (TGridColumn* c = cxGrid2View->columnByField(QStringLiteral("gl_djh2"))) c->setVisible(On(s.UseOriginalDocNo));
  if (TGridColumn* c = cxGrid2View->columnByField(QStringLiteral("ht_sn"))) c->setVisible(On(s.ContractsEnabled));
  FormatMoneyEdit(*tyfje);
  FormatMoneyEdit(*tssje);
}

void TF_Spxs::FormActivate() {
  ApplyFormFont(this);
  const TSessionState& s = Session();
  setWindowTitle(QStringLiteral("商品销售"));
  btnOK->setEnabled(true);
  // An activation while the draft is being printed leaves the document on screen as it is.
  if (printing_) {
    printing_ = false;
    return;
  }
  Session().DocFormKind = QStringLiteral("spxs");
  dateCg->setDisplayFormat(On(s.SalesTimeToSecond) ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
  date_.reverting = true;
  dateCg->setDateTime(QDateTime::currentDateTime());
  date_.reverting = false;
  Session().PickedCustomerSn = DefaultCustomerSn();
  FillSalesEntryLists(comUser, comJsfs, comCk, comYhzh);
  customers_->reopen();
  applyRights();
  initTab();
  RzPanel_Tm->show();
  RzPanel_Tm->tSptm->setFocus();
}

void TF_Spxs::initTab() {
  const TSessionState& s = Session();
  lTitle->setText(On(s.ProductionPlanEnabled) ? QStringLiteral("销售排单") : QStringLiteral("商品销售"));
  btnOK->setEnabled(true);
  Session().DocFormKind = QStringLiteral("spxs");
  tsn2->clear();
  pages->setCurrentIndex(0);
  ResetEntryHeader(tkh, btnSeleGhs, {tyfje, tssje, tfpje, tyf, tbzf}, tnote, {RzPanelKh, RzPanel_Kh2, RzPanel_Yhzh});
  tfpno->clear();
  tfdmc->clear();
  LHtMsg->clear();
  Session().DialogArgument.clear();
  StartEntryDocument(SalesDocSpec(), dateCg, date_, number_, gldjh);
  dateJh->setDate(dateCg->date().addDays(30));
  Session().CallerModule.clear();
  Session().EditMode.clear();
  openGridViewData(number_);
  updateBottomJe();
  SetSalesEntryDefaults(comJsfs, comCk, comYhzh);
  chkZj->setChecked(false);
  setButtons();
}

void TF_Spxs::openGridViewData(const QString& number) {
  ShowDraftLines(cxGridView, SalesDraftLinesSql(), number, CurrentRowId(cxGridView));
}

void TF_Spxs::setButtons() { SetDraftButtons({cxGridView, btnModi, btnDel, btnPrin, comCk, tkh, btnSeleGhs}); }

void TF_Spxs::updateBottomJe() {
  setButtons();
  const double due = SalesDueOfNumber(number_);
  tyfje->setValue(due);
  if (Session().SalesPaidDefault == QLatin1String("0") || Session().SalesPaidDefault.isEmpty()) tssje->setValue(due);
}

QString TF_Spxs::warehouseKey() const {
  return comCk->currentIndex() >= 0 ? ComboItemKey(comCk, comCk->currentIndex()) : QString();
}

TSalesHeaderInput TF_Spxs::entryInput() const {
  TSalesHeaderInput in;
  ReadEntryHeader(in, {tkh, comCk, comUser, tyfje, tssje, tnote, comYhzh}, number_, dateText());
  in.settleMode = qMax(0, comJsfs->currentIndex());
  in.originalNo = tsn2->text();
  in.invoiceNo = tfpno->text();
  in.invoiceAmount = tfpje->value();
  in.freight = tyf->value();
  in.packing = tbzf->value();
  in.ourFreight = chkYf->isChecked();
  in.directIssueShown = On(Session().GoodsIssueEnabled);  // chkZj is shown exactly then
  in.directIssue = chkZj->isChecked();
  in.contractSn = Session().DialogArgument;
  in.deliveryDate = dateJh->date().toString(QStringLiteral("yyyy-MM-dd"));
  in.manufacturingNo = tfdmc->text();
  return in;
}

void TF_Spxs::btnOKClick() {
  const TSalesHeaderInput in = entryInput();
  btnOK->setEnabled(false);  // a second click cannot start a second save
  const TSaveResult r = SaveSalesDoc(in);
  btnOK->setEnabled(true);
  if (!r.saved) return;
  if (On(Session().AutoPrintSalesOnSave)) {
    PrintSavedDoc(Session().SalesTemplate, r.number, QStringLiteral("spxs"), QStringLiteral("XS"));
  }
  initTab();
}

void TF_Spxs::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !EntryAllowed()) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("spxs");
  s.PickedGoodsSn = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  TSalesLineContext ctx = draftLineContext(SalesLineMode::Draft, cxGridView->value(row, QStringLiteral("id")).toLongLong());
  if (IsGiftRow(cxGridView, row)) ctx.kind = SalesLineKind::Gift;
  RunSalesLineEditor(this, ctx);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  openGridViewData(number_);
  updateBottomJe();
}

TSalesLineContext TF_Spxs::draftLineContext(SalesLineMode mode, qint64 lineId) const {
  TSalesLineContext ctx;
  ctx.mode = mode;
  ctx.goodsSn = Session().PickedGoodsSn;
  ctx.warehouseSn = warehouseKey();
  ctx.customerSn = Session().PickedCustomerSn;
  ctx.date = date10();
  ctx.lineId = lineId;
  return ctx;
}

void TF_Spxs::btnAddOldClick() { runEntryPicker(SalesPickKind::Sale); }

void TF_Spxs::runEntryPicker(SalesPickKind kind) {
  if (!EntryAllowed()) return;
  if (comCk->count() == 0 || comCk->currentIndex() < 0) {
    ShowInfo(SalesDocSpec().texts.noWarehouse);
    return;
  }
  TSalesPickContext ctx;
  ctx.kind = kind;
  ctx.number = number_;
  ctx.warehouseSn = ComboItemKey(comCk, comCk->currentIndex());
  ctx.customerSn = Session().PickedCustomerSn;
  ctx.date = date10();
  TSalesGoodsPicker picker(ctx, this);
  RunModal(&picker);
  if (picker.transferred()) {
    number_ = picker.number();
    gldjh->setText(number_);
  }
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spxs::btnDelClick() {
  const qint64 id = CurrentRowId(cxGridView);
  if (!id || !EntryAllowed() || !DeleteDraftLine(SalesDocSpec(), id)) return;
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spxs::tSptmEnter(const QString& code) {
  const QString warehouse = comCk->currentIndex() >= 0 ? ComboItemKey(comCk, comCk->currentIndex()) : QString();
  const TScanResult r = ScanSalesBarcode(code, number_, warehouse, dateText(), RzPanel_Tm->actNoDuplicates->isChecked());
  if (!TakeScanResult(r, RzPanel_Tm, number_, gldjh)) return;
  ShowDraftLines(cxGridView, SalesDraftLinesSql(), number_, r.lineId);
  updateBottomJe();
  if (RzPanel_Tm->actOpenEditor->isChecked()) btnModiClick();
}

void TF_Spxs::dateCgChange() {
  if (!ChangeEntryDate(SalesDocSpec(), dateCg, date_, number_, true)) return;
  gldjh->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spxs::gridCellEdited(int row, const QString& field, const QVariant& value) {
  const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  if (id && !f.isEmpty()) EditSalesLine(id, f, value.toString(), false);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spxs::btnSeleGhsClick() { customers_->open(); }

void TF_Spxs::filterCustomers(const QString& text) { customers_->filter(text); }

void TF_Spxs::takeCustomer() { customers_->take(); }

QString TF_Spxs::selectedPending() const { return cxGrid2View->currentValue(QStringLiteral("gl_djh")).toString(); }

void TF_Spxs::btnSearch2Click() {
  const bool descending = comSort->currentIndex() == 1;
  SearchPendingSalesList(cxGrid2View, tGhsName->text(), tchkKey->text(),
                         [descending](bool restrict) { return PendingSalesSql(descending, restrict); });
  setShspList();
}

void TF_Spxs::setShspList() {
  ghsname->clear();
  const QString no = selectedPending();
  if (no.isEmpty()) {
    for (QPushButton* p : {btnAdd, btnTab2Modi, btnDele, btnZpAdd2}) p->setEnabled(false);
    cxGrid3View->clearData();
    return;
  }
  ghsname->setText(cxGrid2View->currentValue(QStringLiteral("kh_name")).toString());
  const qint64 keep = CurrentRowId(cxGrid3View);
  TQuery q;
  OpenQuery(q, PendingSalesLinesSql(), {no});
  FillGrid(cxGrid3View, std::move(q), keep);
  btnAdd->setEnabled(HasRight(QStringLiteral("xsgl"), 21));
  btnZpAdd2->setEnabled(btnAdd->isEnabled());
  btnTab2Modi->setEnabled(cxGrid3View->rowCount() > 0);
  btnDele->setEnabled(cxGrid3View->rowCount() > 0 && btn_Dele->isEnabled());
}

void TF_Spxs::updateCheckShdjYfje() {
  const QString no = selectedPending();
  if (no.isEmpty()) return;
  RecomputeSalesHeader(no);
  btnSearch2Click();
}

void TF_Spxs::btnRCheckClick() {
  const QString no = selectedPending();
  if (no.isEmpty()) return;
  if (!HasRight(QStringLiteral("xsgl"), 7)) {
    ShowInfo(QStringLiteral("您没有权限进行商品销售审核！"));
    return;
  }
  if (!AskYesNo(SalesDocSpec().texts.askApproveOne)) return;
  ApproveSalesNumber(no);
  btnSearch2Click();
}

void TF_Spxs::btn_CheckClick() {
  if (cxGrid2View->shownRows().empty()) return;
  if (!HasRight(QStringLiteral("xsgl"), 7)) {
    ShowInfo(QStringLiteral("您没有权限进行商品销售审核！"));
    return;
  }
  if (!AskYesNo(SalesDocSpec().texts.askApproveAll)) return;
  ApproveAllSales(ListedDocs(cxGrid2View, QStringLiteral("ls_xsrq")));
  btnSearch2Click();
}

void TF_Spxs::btn_DeleClick() {
  if (DeleteListedDoc(SalesDocSpec(), cxGrid2View)) btnSearch2Click();
}

void TF_Spxs::btnAddClick() { runPendingPicker(SalesPickKind::Sale); }

void TF_Spxs::runPendingPicker(SalesPickKind kind) {
  const QString no = selectedPending();
  if (no.isEmpty() || !CheckPendingLineRight(SalesDocSpec()) || !PendingDocStillThere(SalesDocSpec(), no)) return;
  const QString warehouse = cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString();
  const QString customer = cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString();
  const QString date = cxGrid2View->currentValue(QStringLiteral("ls_xsrq")).toString();
  Session().DocFormKind = QStringLiteral("spxssh");
  // Lines of a saved document stay under its number: the header holds it.
  TSalesPickContext ctx;
  ctx.kind = kind;
  ctx.number = no;
  ctx.pending = true;
  ctx.warehouseSn = warehouse;
  ctx.customerSn = customer;
  ctx.date = date.left(10);
  TSalesGoodsPicker picker(ctx, this);
  RunModal(&picker);
  Session().DocFormKind = QStringLiteral("spxs");
  btnSearch2Click();
}

void TF_Spxs::btnDeleClick() {
  if (DeleteListedLine(SalesDocSpec(), cxGrid2View, cxGrid3View)) btnSearch2Click();
}

void TF_Spxs::pendingCellEdited(int row, const QString& field, const QVariant& value) {
  const QString no = selectedPending();
  const qint64 id = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  if (!no.isEmpty() && id && !f.isEmpty()) EditSalesLine(id, f, value.toString(), true, no);
  btnSearch2Click();
}

void TF_Spxs::btn_ChaKanClick() {
  PreviewListedDoc(cxGrid2View, Session().SalesTemplate, QStringLiteral("spxs"), QStringLiteral("XS"), this);
}

void TF_Spxs::btn_LxdyClick() {
  PrintListedDocs(cxGrid2View, Session().SalesTemplate, QStringLiteral("spxs"), QStringLiteral("XS"));
}

void TF_Spxs::btn_PrinClick() {
  if (!btn_Prin->isEnabled() || selectedPending().isEmpty()) return;
  try {
    PreviewGridReport(QStringLiteral("spxsdsh"), *cxGrid2View, {}, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

const TDocSpec& TF_Spxs::docSpec() const { return SalesDocSpec(); }

bool TF_Spxs::FormKeyDown(int key) {
  if (customers_->key(key, this) || pendingCustomers_->key(key)) return true;
  switch (key) {
    case Qt::Key_F2:
      if (pages->currentIndex() == 0)
        btnAddOldClick();
      else
        btnSearch2Click();
      return true;
    case Qt::Key_F5:
      if (pages->currentIndex() == 0) btnOKClick();
      return true;
    case Qt::Key_F6:
      if (!btnWxsk->isHidden()) btnWxskClick();
      return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
  }
}

void TF_Spxs::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// ------------------------------------------------------------- header aids

void TF_Spxs::btnKhAddClick() { customers_->addCustomer(this); }

void TF_Spxs::btnKhModiClick() { customers_->modifyCustomer(this); }

void TF_Spxs::btnUserClick() { RunHandlerPicker(QStringLiteral("xs"), comUser, this); }

void TF_Spxs::btnDjbzClick() {
  TSessionState& s = Session();
  s.PickerCaller = QStringLiteral("xs");
  TF_Djbz dlg(TPickerTarget{QStringLiteral("xs"), nullptr, tnote}, this);
  RunModal(&dlg);
  s.PickerCaller.clear();
}

void TF_Spxs::btnHtClick() {
  TSessionState& s = Session();
  s.CallerModule = QStringLiteral("1");
  if (s.DialogArgument.isEmpty()) {
    s.EditMode = QStringLiteral("spddadd");
    LHtMsg->clear();
    if (RunRegisteredForm(QStringLiteral("TF_Htgl_Sele"), this) && !s.DialogArgument.isEmpty())
      LHtMsg->setText(QStringLiteral("合同编号：") + s.DialogArgument);
  } else {
    s.EditMode = QStringLiteral("modi");
    RunRegisteredForm(QStringLiteral("TF_Htgl_Sele"), this);
  }
  s.EditMode.clear();
  s.CallerModule.clear();
}

void TF_Spxs::btnWxskClick() {
  if (btnWxsk->isHidden()) return;
  if (cxGridView->rowCount() == 0) {
    ShowInfo(QStringLiteral("单据中没有业务发生，不能收款！"));
    return;
  }
  TSessionState& s = Session();
  s.PassedDocNo = number_;
  s.AuxDialogMode = QString::number(tssje->value(), 'f', qMax(0, s.MoneyDecimals));
  s.ModiDateKind = QStringLiteral("spxs");
  if (RunRegisteredForm(QStringLiteral("TF_Wxfk"), this)) {
    bool ok = false;
    const double paid = s.AuxDialogMode.toDouble(&ok);
    if (ok) tssje->setValue(paid);
  }
  s.PassedDocNo.clear();
  s.AuxDialogMode.clear();
  s.ModiDateKind.clear();
}

// ------------------------------------------------------------- entry tab lines

void TF_Spxs::btnAddNewClick() {
  if (btnAddNew->isHidden() || !EntryAllowed()) return;
  if (comCk->count() == 0 || comCk->currentIndex() < 0) {
    ShowInfo(SalesDocSpec().texts.noWarehouse);
    return;
  }
  TSessionState& s = Session();
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    const QString goods = s.PickedGoodsSn;
    try {
      number_ = AddSalesLines(number_, warehouseKey(), dateText(), {TPickedGoods{goods, 1}});
      gldjh->setText(number_);
      TQuery q;
      OpenQuery(q, SalesDraftLinesSql(), {number_, s.CurOperatorName});
      FillGrid(cxGridView, std::move(q), -1);
      // The new goods' line is written when the editor is confirmed, as a line entered
      // through the editor is.
      const int row = cxGridView->rowCount() - 1;
      const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
      s.EditMode = QStringLiteral("spxs_new");
      s.PickedGoodsSn = goods;
      if (!RunSalesLineEditor(this, draftLineContext(SalesLineMode::New, id)))
        ExecSql(QStringLiteral("delete from tzb_lsxssp where id=? and a_name=?"), {id, s.CurOperatorName});
    } catch (const std::exception& e) {
      ShowInfo(ExceptionText(e));
    }
  }
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spxs::btnZpAddClick() { runEntryPicker(SalesPickKind::Gift); }

void TF_Spxs::btnImportClick() {
  if (!EntryAllowed()) return;
  RunRegisteredForm(QStringLiteral("TF_Spxs_Import"), this);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spxs::btnExportClick() { ExportGrid(cxGridView, QStringLiteral("(*.xls)|*.xls")); }

void TF_Spxs::btnCgdImportClick() {
  if (btnCgdImport->isHidden() || !EntryAllowed()) return;
  Session().PickedSourceRef.clear();
  RunRegisteredForm(QStringLiteral("TF_Spxs_ImportDD"), this);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Spxs::setPrinPara(TReport& report) {
  LoadDraftReport(report, OfferPrintChoice(QStringLiteral("spxs"), this), number_, QStringLiteral("XS"),
                  SalesEntryPrintVars(entryInput()));
}

void TF_Spxs::btnPrin_WClick() {
  printing_ = true;
  if (PrintDraft(cxGridView, [this](TReport& r) { setPrinPara(r); }, true, this)) setButtons();
  printing_ = false;
}

void TF_Spxs::btnPrin_XClick() {
  PrintDraft(cxGridView, [this](TReport& r) { setPrinPara(r); }, false, this);
}

// ------------------------------------------------------------- pending tab

void TF_Spxs::btnTab2ModiClick() {
  const QString no = selectedPending();
  const int row = cxGrid3View->currentRow();
  if (no.isEmpty() || row < 0) return;
  const TDocSpec& spec = SalesDocSpec();
  if (!CheckPendingLineRight(spec) || !PendingDocStillThere(spec, no)) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("spxs_modish");
  s.DocFormKind = QStringLiteral("spxssh");
  s.PickedGoodsSn = cxGrid3View->value(row, QStringLiteral("g_sn")).toString();
  {
    TSalesLineContext ctx;
    // A gift line keeps its document's operator like any pending line.
    if (IsGiftRow(cxGrid3View, row)) ctx.kind = SalesLineKind::Gift;
    ctx.mode = SalesLineMode::Pending;
    ctx.goodsSn = s.PickedGoodsSn;
    ctx.lineId = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
    ctx.pendingNumber = no;
    TQuery h;
    OpenQuery(h, QStringLiteral("select ck_sn, kh_sn, ls_xsrq from tzb_lsxsd where gl_djh=? order by id limit 1"), {no});
    if (!h.eof()) {
      ctx.warehouseSn = h.text(QStringLiteral("ck_sn"));
      ctx.customerSn = h.text(QStringLiteral("kh_sn"));
      ctx.date = h.text(QStringLiteral("ls_xsrq")).left(10);
    }
    RunSalesLineEditor(this, ctx);
  }
  s.DocFormKind = QStringLiteral("spxs");
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  btnSearch2Click();  // the document and the line stay selected
}

void TF_Spxs::btnZpAdd2Click() { runPendingPicker(SalesPickKind::Gift); }

void TF_Spxs::btn_ExportClick() {
  if (selectedPending().isEmpty()) return;
  ExportGrid(cxGrid2View, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
}

void TF_Spxs::btn_DateClick() {
  ChangeListedDocHeader(cxGrid2View, this);
  btnSearch2Click();
}

void TF_Spxs::btnCkHtClick() {
  const QString contract = cxGrid2View->currentValue(QStringLiteral("ht_sn")).toString();
  if (selectedPending().isEmpty() || contract.isEmpty()) return;
  Session().CallerModule = contract;
  RunRegisteredForm(QStringLiteral("TF_Htgl_Chakan"), this);
  Session().CallerModule.clear();
}

void TF_Spxs::btnSeleGhs2Click() { pendingCustomers_->open(); }

void TF_Spxs::filterCustomers2(const QString& text) { pendingCustomers_->filter(text); }

void TF_Spxs::takeCustomer2() { pendingCustomers_->take(); }

void TF_Spxs::chkAllKhClick() { pendingCustomers_->listAll(); }

// ------------------------------------------------------------- layout and focus

void TF_Spxs::placePanels() {
  if (!pendingLines) return;  // still being built
  const int h = height();
  RzPanel_Tm->adjustSize();
  RzPanel_Tm->move(0, h <= 650 ? 388 : cxTab1->height() - 150);
  RzPanel_Tm->raise();
  const int lines = h <= 650 ? 245 : (h - 260) / 2;
  pendingLines->setFixedHeight(lines);
  cxGrid3View->setFixedHeight(lines - 36);
}

void TF_Spxs::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  placePanels();
}

bool TF_Spxs::eventFilter(QObject* watched, QEvent* event) {
  // The tab takes its size from the window's layout after the window's own resize.
  if (watched == cxTab1 && event->type() == QEvent::Resize) placePanels();
  return QDialog::eventFilter(watched, event);
}

void TF_Spxs::setShownNumber(const QString& number) {
  number_ = number;
  gldjh->setText(number_);
}

void RegisterSalesForms() {
  RegisterModiDateXs();
  RegisterWxfk();
  RegisterSalesQueryForms();
  RegisterSalesReturnForms();
  RegisterSalesOrderForms();
  RegisterForm(QStringLiteral("TF_Spxs"), [](QWidget* o) -> QDialog* { return new TF_Spxs(o); });
  RegisterSpck();
}
