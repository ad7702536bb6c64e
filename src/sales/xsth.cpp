#include "sales/xsth.h"

#include "document/partnerpanel.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "ledger/stockpost.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/returndoc.h"
#include "sales/salesdoc.h"
#include "sales/salesentry.h"
#include "sales/saleswidgets.h"
#include "sales/spxsadd.h"
#include "sales/spxssele.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

bool On(const QString& s) { return IsTrueText(s); }
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The line columns of both tabs; the pending tab adds cost and operator.
QList<TColumnSpec> LineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 90},
                          {"g_name", "商品名称", 160},
                          {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80},
                          {"color_name", "颜色", 50}};
  if (pending) c << TColumnSpec{"th_cbj", "成本价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice};
  c << TColumnSpec{"th_lsj", "零售价", 70, ColumnKind::Money}
    << TColumnSpec{"th_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"th_dzl", "打折率", 60, ColumnKind::Rate}
    << TColumnSpec{"th_sl", "数量", 60, ColumnKind::Qty, false, true};
  if (pending) c << TColumnSpec{"th_zcb", "总成本", 80, ColumnKind::Money, false, true, ColumnView::CostPrice};
  c << TColumnSpec{"th_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"th_tax", "税率", 55, ColumnKind::Rate, false, false, ColumnView::SalePrice}
    << TColumnSpec{"th_taxdj", "含税单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"th_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"th_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice};
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  c << TColumnSpec{"th_bz", "备注", 100};
  return c;
}

// Columns hidden by the switches of the sales prices, as on every sales grid.
void ApplyLineSwitches(TDataGrid* grid) {
  const TSessionState& s = Session();
  auto show = [grid](const char* f, bool on) {
    if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setVisible(on && c->visible());
  };
  show("th_lsj", On(s.RetailPriceEnabled));
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs"));
  for (const char* f : {"th_je", "th_tax", "th_taxdj", "th_taxje"}) show(f, tax);
  show("th_dzl", PriceFlagVisible(s.DiscountEnabled, QStringLiteral("xs")));
}

}  // namespace

const TDocSpec& TF_Xsth::docSpec() const { return SalesReturnDocSpec(); }

TF_Xsth::TF_Xsth(QWidget* owner) : TDocWindow(owner) {
  pages = setUpTabs(QStringLiteral("F_Xsth"), QStringLiteral("顾客退货"), [this] { btnSearch2Click(); });
  buildEntryTab();
  buildPendingTab();
}

TF_Xsth::~TF_Xsth() = default;

void TF_Xsth::buildEntryTab() {
  cxTab1 = new QWidget(this);
  pages->addTab(cxTab1, QStringLiteral("销售退货"));
  auto* v = new QVBoxLayout(cxTab1);
  const TDocTitleRow title = MakeDocTitleRow(cxTab1, QStringLiteral("顾客退货"));
  gldjh = title.number;
  v->addLayout(title.layout);

  auto* g = new QGridLayout;
  const TCustomerField customer = MakeCustomerField(cxTab1);
  tkh = customer.edit;
  btnSeleGhs = customer.button;
  auto* kh = customer.layout;
  comCk = new TKeyedComboBox(cxTab1);
  dateCg = new TDateEdit(QDate::currentDate(), cxTab1);
  g->addWidget(Caption(QStringLiteral("客户名称："), cxTab1), 0, 0);
  g->addLayout(kh, 0, 1);
  g->addWidget(Caption(QStringLiteral("收货仓库："), cxTab1), 0, 2);
  g->addWidget(comCk, 0, 3);
  g->addWidget(Caption(QStringLiteral("收货日期："), cxTab1), 0, 4);
  g->addWidget(dateCg, 0, 5);
  for (int c : {1, 3, 5}) g->setColumnStretch(c, 1);
  v->addLayout(g);

  TEntryCustomerPanelOptions kpo;
  kpo.addCaption.clear();
  customers_ = std::make_unique<TEntryCustomerPanel>(cxTab1, tkh, comUser, kpo);
  RzPanelKh = customers_->frame;
  gridKh = customers_->grid;
  tkey = customers_->search;
  btnKhModi = customers_->modify;
  v->addWidget(RzPanelKh);

  auto* b = new QHBoxLayout;
  btnAddOld = MakeButton(QStringLiteral("添加商品(F2)"), cxTab1);
  btnAll = MakeButton(QStringLiteral("整单退货(F7)"), cxTab1);
  btnModi = MakeButton(QStringLiteral("修改"), cxTab1);
  btnDel = MakeButton(QStringLiteral("删除"), cxTab1);
  btnPrin = MakeButton(QStringLiteral("打印"), cxTab1);
  auto* prin = new QMenu(btnPrin);
  prin->addAction(QStringLiteral("打印单据(&W)"), this, [this] { btnPrin_WClick(); });
  prin->addAction(QStringLiteral("预览单据(&X)"), this, [this] { btnPrin_XClick(); });
  btnPrin->setMenu(prin);
  for (QPushButton* p : {btnAddOld, btnAll, btnModi, btnDel, btnPrin}) b->addWidget(p);
  b->addStretch(1);
  v->addLayout(b);

  cxGridView = new TDataGrid(cxTab1);
  SetupGridColumns(cxGridView, LineColumns(false));
  ShowRowCountFooter(cxGridView, QStringLiteral("g_sn"));
  v->addWidget(cxGridView, 1);

  auto* bottom = new QGridLayout;
  tyfje = new TCurrencyEdit(cxTab1);
  tyfje->setReadOnly(true);
  tssje = new TCurrencyEdit(cxTab1);
  comUser = new TKeyedComboBox(cxTab1);
  comYhzh = new TKeyedComboBox(cxTab1);
  tnote = new QLineEdit(cxTab1);
  tnote->setMaxLength(200);
  tfpno = new QLineEdit(cxTab1);
  tfpno->setMaxLength(32);
  tfpje = new TCurrencyEdit(cxTab1);
  bottom->addWidget(Caption(QStringLiteral("应付金额："), cxTab1), 0, 0);
  bottom->addWidget(tyfje, 0, 1);
  bottom->addWidget(Caption(QStringLiteral("实付金额："), cxTab1), 0, 2);
  bottom->addWidget(tssje, 0, 3);
  bottom->addWidget(new QLabel(QStringLiteral("余款记入应收帐款"), cxTab1), 0, 4);
  lYhzh = Caption(QStringLiteral("付款账户："), cxTab1);
  bottom->addWidget(lYhzh, 0, 5);
  bottom->addWidget(comYhzh, 0, 6);
  bottom->addWidget(Caption(QStringLiteral("经办人："), cxTab1), 1, 0);
  btnUser = MakeButton(QStringLiteral("…"), cxTab1);
  btnUser->setFixedWidth(28);
  auto* user = new QHBoxLayout;
  user->setSpacing(2);
  user->addWidget(comUser, 1);
  user->addWidget(btnUser);
  bottom->addLayout(user, 1, 1);
  bottom->addWidget(Caption(QStringLiteral("备注："), cxTab1), 1, 2);
  bottom->addWidget(tnote, 1, 3, 1, 2);
  lFp = Caption(QStringLiteral("发票号："), cxTab1);
  bottom->addWidget(lFp, 1, 5);
  auto* fp = new QHBoxLayout;
  fp->addWidget(tfpno, 1);
  lFpje = new QLabel(QStringLiteral("金额："), cxTab1);
  fp->addWidget(lFpje);
  fp->addWidget(tfpje, 1);
  bottom->addLayout(fp, 1, 6);
  for (int c : {1, 3, 6}) bottom->setColumnStretch(c, 1);
  v->addLayout(bottom);

  auto* ok = new QHBoxLayout;
  ok->addStretch(1);
  btnOK = MakeButton(QStringLiteral("保存(F5)"), cxTab1);
  btnClose = MakeButton(QStringLiteral("退出(Esc)"), cxTab1);
  ok->addWidget(btnOK);
  ok->addWidget(btnClose);
  v->addLayout(ok);

  connect(btnSeleGhs, &QPushButton::clicked, this, [this] {
    customers_->open();
    tkey->setFocus();
  });
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnUser, &QPushButton::clicked, this, [this] { btnUserClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
}

void TF_Xsth::buildPendingTab() {
  cxTab2 = new QWidget(this);
  pages->addTab(cxTab2, QStringLiteral("待审核退货单"));
  auto* v = new QVBoxLayout(cxTab2);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("单号或客户："), cxTab2));
  tchkKey = new QLineEdit(cxTab2);
  DropUnsafeTyping(tchkKey);
  top->addWidget(tchkKey, 1);
  btnSearch2 = MakeButton(QStringLiteral("查询(F2)"), cxTab2);
  btnCheck = MakeButton(QStringLiteral("审核单据"), cxTab2);
  btnCheckAll = MakeButton(QStringLiteral("审核全部"), cxTab2);
  btn_Dele = MakeButton(QStringLiteral("删除单据"), cxTab2);
  btn_ChaKan = MakeButton(QStringLiteral("查看单据"), cxTab2);
  btn_Date = MakeButton(QStringLiteral("更改"), cxTab2);
  btn_Export = MakeButton(QStringLiteral("导出"), cxTab2);
  btn_Lxdy = MakeButton(QStringLiteral("打印"), cxTab2);
  for (QPushButton* p : {btnSearch2, btn_ChaKan, btnCheck, btnCheckAll, btn_Dele, btn_Date, btn_Export, btn_Lxdy})
    top->addWidget(p);
  v->addLayout(top);
  cxGrid2View = new TDataGrid(cxTab2);
  SetupGridColumns(cxGrid2View, {{"gl_djh", "单据编号", 120},
                                 {"th_xsrq", "退货日期", 90},
                                 {"kh_name", "客户名称", 160},
                                 {"ck_name", "收货仓库", 90},
                                 {"yfje", "应付金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                                 {"sfje", "实付金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                                 {"wfje", "欠款金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                                 {"u_name", "经办人", 70},
                                 {"a_name", "操作员", 70},
                                 {"th_note", "备注", 160}});
  ShowRowCountFooter(cxGrid2View, QStringLiteral("gl_djh"));
  v->addWidget(cxGrid2View, 1);
  auto* lb = new QHBoxLayout;
  btnAdd = MakeButton(QStringLiteral("新增商品"), cxTab2);
  btnDele = MakeButton(QStringLiteral("删除商品"), cxTab2);
  btnTab2Modi = MakeButton(QStringLiteral("修改商品"), cxTab2);
  lb->addWidget(btnAdd);
  lb->addWidget(btnTab2Modi);
  lb->addWidget(btnDele);
  lb->addStretch(1);
  v->addLayout(lb);
  cxGrid3View = new TDataGrid(cxTab2);
  SetupGridColumns(cxGrid3View, LineColumns(true));
  ShowRowCountFooter(cxGrid3View, QStringLiteral("g_sn"));
  v->addWidget(cxGrid3View, 1);

  connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(tchkKey, &QLineEdit::returnPressed, this, [this] { btnSearch2Click(); });
  connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
  connect(btnCheckAll, &QPushButton::clicked, this, [this] { btnCheckAllClick(); });
  connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_Date, &QPushButton::clicked, this, [this] { btn_DateClick(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Lxdy, &QPushButton::clicked, this, [this] { btn_LxdyClick(); });
  cxGrid2View->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  cxGrid2View->onContextMenu = [this](QMenu& m, int row) {
    const bool on = row >= 0;
    m.addAction(QStringLiteral("审核单据(&W)"), this, [this] { btnCheckClick(); })->setEnabled(on && btnCheck->isEnabled());
    m.addAction(QStringLiteral("查看单据(&X)"), this, [this] { btn_ChaKanClick(); })->setEnabled(on);
    m.addAction(QStringLiteral("删除单据(&Y)"), this, [this] { btn_DeleClick(); })->setEnabled(on);
    m.addAction(QStringLiteral("更改日期(&Z)"), this, [this] { btn_DateClick(); })->setEnabled(on && btn_Date->isEnabled());
    m.addAction(QStringLiteral("导出Excel表(&E)"), this, [this] { btn_ExportClick(); })->setEnabled(on);
  };
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
  cxGrid3View->onDoubleClick = [this](int) { btnTab2ModiClick(); };
  cxGrid2View->onCurrentRowChanged = [this](int) { setShspList(); };
}

void TF_Xsth::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TF_Xsth::FormActivate() {
  ApplyFontSize(this);
  const TSessionState& s = Session();
  btnOK->setEnabled(true);
  // The customer list is this window's own: it may be the first window of the session.
  OpenCustomerList(QStringLiteral("0"));
  FilterCustomerGrid(gridKh, QString());
  if (!s.PickedSalesDocNo.isEmpty()) {
    // A whole return prepared by the sales query: its header stays as the query filled it.
    pages->setCurrentIndex(0);
    openGridViewData(number_);
    updateBottomJe();
    applyRights();
    return;
  }
  Session().PickedCustomerSn = DefaultCustomerSn();
  if (s.BindClerkToCustomer == QLatin1String("1")) {
    FillCustomerClerkCombo(comUser, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  } else {
    FillClerkCombo(comUser, QStringLiteral("u_xs"), QString());
    if (comUser->count() > 0) comUser->setCurrentIndex(0);
  }
  FillOperatorWarehouses(comCk);
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  initTab();
  applyRights();
}

void TF_Xsth::applyRights() {
  const TSessionState& s = Session();
  const bool entry = HasRight(QStringLiteral("xsgl"), 2);
  for (QPushButton* p : {btnAddOld, btnAll, btnModi, btnDel}) p->setEnabled(entry);
  btnCheck->setEnabled(HasRight(QStringLiteral("xsgl"), 8));
  customers_->applyRights();
  btn_Date->setEnabled(s.CanChangeDocDate);
  btn_Lxdy->setEnabled(s.CanSeeSalePrice);
  btnCheckAll->setEnabled(btnCheck->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{tyfje, tssje}) w->setVisible(s.CanSeeSalePrice);
  // The refund's account is asked only where cash and bank accounts are kept.
  const bool cash = s.CashBankEnabled != QLatin1String("0") && s.CashBankEnabled != QLatin1String("False");
  lYhzh->setVisible(cash);
  comYhzh->setVisible(cash);
  const bool invoices = On(s.InvoicesEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{lFp, tfpno, lFpje, tfpje}) w->setVisible(invoices);
  ApplyLineSwitches(cxGridView);
  ApplyLineSwitches(cxGrid3View);
  FormatMoneyEdit(*tyfje);
  FormatMoneyEdit(*tssje);
  FormatMoneyEdit(*tfpje);
}

void TF_Xsth::initTab() {
  btnOK->setEnabled(true);
  TSessionState& s = Session();
  if (s.PickedSalesDocNo.isEmpty()) {
    RzPanelKh->hide();
    tkh->setEnabled(true);
    btnSeleGhs->setEnabled(true);
    comCk->setEnabled(true);
    tkh->setText(DefaultCustomerName());
    s.PickedCustomerSn = DefaultCustomerSn();
    for (TCurrencyEdit* e : {tyfje, tssje, tfpje}) e->setValue(0);
    tfpno->clear();
    tnote->clear();
    const int ck = comCk->findText(DefaultWarehouseName());
    comCk->setCurrentIndex(ck >= 0 ? ck : (comCk->count() > 0 ? 0 : -1));
    comYhzh->setCurrentIndex(comYhzh->count() > 0 ? 0 : -1);
  }
  s.DocFormKind = QStringLiteral("xsth");
  pages->setCurrentIndex(0);
  reverting_ = true;
  dateCg->setDate(QDate::currentDate());
  reverting_ = false;
  acceptedDate_ = Today();
  if (s.PickedSalesDocNo.isEmpty()) number_ = EntryDocNo(SalesReturnDocSpec(), acceptedDate_);
  gldjh->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Xsth::openGridViewData(const QString& number) {
  TQuery q;
  OpenQuery(q, ReturnDraftLinesSql(), {number, Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), CurrentRowId(cxGridView));
}

void TF_Xsth::updateBottomJe() {
  // The customer and warehouse of a return are fixed while it has lines.
  const bool lines = cxGridView->rowCount() > 0;
  btnModi->setVisible(lines);
  btnDel->setVisible(lines);
  btnPrin->setVisible(lines && !On(Session().NoPrintBeforeSave));
  tkh->setEnabled(!lines);
  btnSeleGhs->setEnabled(!lines);
  comCk->setEnabled(!lines);
  const double due = ReturnDueOfNumber(number_);
  tyfje->setValue(due);
  if (Session().SalesPaidDefault == QLatin1String("0")) tssje->setValue(due);
}

void TF_Xsth::dateCgChange() {
  if (reverting_) return;
  const QString d = dateCg->dateText();
  const QString ask = SalesFutureDateQuestion(d);
  if (!ask.isEmpty() && !AskYesNo(ask)) {
    reverting_ = true;
    dateCg->setDateText(acceptedDate_);
    reverting_ = false;
    return;
  }
  if (d.isEmpty() || d == acceptedDate_) return;
  acceptedDate_ = d;
  try {
    number_ = RenumberForDate(SalesReturnDocSpec(), number_, d);
  } catch (const std::exception&) {
    return;  // a failed renumbering leaves the number as it was
  }
  gldjh->setText(number_);
  openGridViewData(number_);
}

void TF_Xsth::btnKhModiClick() { customers_->modifyCustomer(this); }

void TF_Xsth::btnUserClick() { RunHandlerPicker(QStringLiteral("xsth"), comUser, this); }

void TF_Xsth::takeCustomer() { customers_->take(); }


void TF_Xsth::btnAddOldClick() {
  if (!HasRight(QStringLiteral("xsgl"), 2)) return;
  if (comCk->count() == 0 || comCk->currentIndex() < 0) {
    ShowInfo(SalesReturnDocSpec().texts.noWarehouse);
    return;
  }
  if (tkh->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请选择客户！"));
    return;
  }
  TSalesPickContext ctx;
  ctx.kind = SalesPickKind::Return;
  ctx.number = number_;
  ctx.warehouseSn = comCk->currentKey();
  ctx.customerSn = Session().PickedCustomerSn;
  ctx.date = dateCg->dateText();
  TSalesGoodsPicker picker(ctx, this);
  RunModal(&picker);
  if (picker.transferred()) {
    number_ = picker.number();
    gldjh->setText(number_);
  }
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Xsth::btnAllClick() {
  if (!HasRight(QStringLiteral("xsgl"), 2)) return;
  if (comCk->count() == 0) {
    ShowInfo(SalesReturnDocSpec().texts.noWarehouse);
    return;
  }
  if (cxGridView->rowCount() > 0) {
    ShowInfo(QStringLiteral("请先保存本次的退货单据！"));
    return;
  }
  if (tkh->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请选择客户！"));
    return;
  }
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("xsth");
  RunRegisteredForm(QStringLiteral("TF_Xsdjcx"), this);
  Session().EditMode.clear();
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Xsth::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !HasRight(QStringLiteral("xsgl"), 2)) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("xsth");
  s.PickedGoodsSn = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  TSalesLineContext c;
  c.kind = SalesLineKind::Return;
  c.mode = SalesLineMode::Draft;
  c.goodsSn = s.PickedGoodsSn;
  c.warehouseSn = comCk->currentKey();
  c.customerSn = s.PickedCustomerSn;
  c.date = dateCg->dateText();
  c.lineId = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  RunSalesLineEditor(this, c);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Xsth::btnDelClick() {
  if (!DeleteDraftLine(SalesReturnDocSpec(), CurrentRowId(cxGridView))) return;
  openGridViewData(number_);
  updateBottomJe();
}

TReturnHeaderInput TF_Xsth::entryInput() const {
  const TSessionState& s = Session();
  TReturnHeaderInput in;
  ReadEntryHeader(in, {tkh, comCk, comUser, tyfje, tssje, tnote, comYhzh}, number_, dateCg->dateText());
  in.invoiceNo = tfpno->text();
  in.invoiceAmount = tfpje->value();
  in.sourceSale = s.PickedSalesDocNo;
  return in;
}

void TF_Xsth::btnOKClick() {
  TSessionState& s = Session();
  const TSaveResult r = SaveSalesReturn(entryInput());
  if (!r.message.isEmpty()) ShowInfo(r.message);
  if (!r.saved) return;
  s.PickedSalesDocNo.clear();
  initTab();
}

void TF_Xsth::setPrinPara(TReport& report) {
  LoadDraftReport(report, Session().SalesReturnTemplate, number_, QStringLiteral("XT"),
                  ReturnEntryPrintVars(entryInput()));
}

void TF_Xsth::btnPrin_WClick() {
  if (PrintDraft(cxGridView, [this](TReport& r) { setPrinPara(r); }, true, this)) updateBottomJe();
}

void TF_Xsth::btnPrin_XClick() {
  PrintDraft(cxGridView, [this](TReport& r) { setPrinPara(r); }, false, this);
}

QString TF_Xsth::selectedPending() const { return cxGrid2View->currentValue(QStringLiteral("gl_djh")).toString(); }

void TF_Xsth::btnSearch2Click() {
  const QString key = SanitizeText(tchkKey->text().trimmed());
  const QString keep = selectedPending();
  TQuery q;
  OpenQuery(q, PendingReturnsSql(), {key, key, key});
  FillGrid(cxGrid2View, std::move(q));
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    if (cxGrid2View->value(r, QStringLiteral("gl_djh")).toString() == keep) cxGrid2View->setCurrentRow(r);
  setShspList();
}

void TF_Xsth::setShspList() {
  const QString no = selectedPending();
  if (no.isEmpty()) {
    cxGrid3View->clearData();
  } else {
    TQuery q;
    OpenQuery(q, PendingReturnLinesSql(), {no});
    FillGrid(cxGrid3View, std::move(q), CurrentRowId(cxGrid3View));
  }
  btnAdd->setEnabled(!no.isEmpty());
  btnDele->setEnabled(cxGrid3View->rowCount() > 0);
  btnTab2Modi->setEnabled(cxGrid3View->rowCount() > 0);
}

void TF_Xsth::btnCheckClick() {
  const QString no = selectedPending();
  const int row = cxGrid2View->currentRow();
  if (no.isEmpty() || row < 0 || !btnCheck->isEnabled()) return;
  const QString can = CanCheckDoc(no, cxGrid2View->currentValue(QStringLiteral("th_xsrq")).toString().left(10));
  if (can != QLatin1String("ok")) {
    ShowInfo(can);
    return;
  }
  QVariantMap header;
  for (const char* f : {"gl_djh", "kh_name", "th_xsrq", "ck_name", "u_name", "a_name", "th_yfje", "th_sfje", "th_note",
                        "th_kmmc"})
    header.insert(QString::fromLatin1(f), cxGrid2View->value(row, QString::fromLatin1(f)));
  TF_Xsth_Check dlg(header, this);
  RunModal(&dlg);
  btnSearch2Click();
}

TF_Xsth_Check::TF_Xsth_Check(const QVariantMap& h, QWidget* owner)
    : QDialog(owner), number_(h.value(QStringLiteral("gl_djh")).toString()),
      date_(h.value(QStringLiteral("th_xsrq")).toString().left(10)) {
  setObjectName(QStringLiteral("F_Xsth_Check"));
  setWindowTitle(QStringLiteral("单据审核确认"));
  ApplyFontSize(this);
  const TSessionState& s = Session();
  auto* g = new QGridLayout;
  auto row = [&](int r, const QString& caption, QWidget* w) {
    auto* l = Caption(caption, this);
    g->addWidget(l, r, 0);
    g->addWidget(w, r, 1);
    return l;
  };
  auto text = [this](const QVariant& v) { return new QLabel(v.toString(), this); };
  lDjh = text(number_);
  lKh = text(h.value(QStringLiteral("kh_name")));
  lRq = text(date_);
  lCk = text(h.value(QStringLiteral("ck_name")));
  lUser = text(h.value(QStringLiteral("u_name")));
  lOp = text(h.value(QStringLiteral("a_name")));
  lYfje = new QLabel(MoneyText(-h.value(QStringLiteral("th_yfje")).toDouble()), this);
  tssje = new TCurrencyEdit(this);
  FormatMoneyEdit(*tssje);
  tssje->setValue(-h.value(QStringLiteral("th_sfje")).toDouble());
  tnote = new QLineEdit(h.value(QStringLiteral("th_note")).toString(), this);
  tnote->setMaxLength(200);
  comYhzh = new TKeyedComboBox(this);
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  comYhzh->setCurrentName(h.value(QStringLiteral("th_kmmc")).toString());
  row(0, QStringLiteral("单据编号："), lDjh);
  row(1, QStringLiteral("客户名称："), lKh);
  row(2, QStringLiteral("退货日期："), lRq);
  row(3, QStringLiteral("收货仓库："), lCk);
  row(4, QStringLiteral("经办人："), lUser);
  row(5, QStringLiteral("操作员："), lOp);
  QLabel* due = row(6, QStringLiteral("应付金额："), lYfje);
  QLabel* paid = row(7, QStringLiteral("实付金额："), tssje);
  row(8, QStringLiteral("备注："), tnote);
  lYhzh = row(9, QStringLiteral("付款账户："), comYhzh);
  const bool cash = s.CashBankEnabled != QLatin1String("0") && s.CashBankEnabled != QLatin1String("False");
  lYhzh->setVisible(cash);
  comYhzh->setVisible(cash);
  for (QWidget* w : std::initializer_list<QWidget*>{due, lYfje, paid, tssje}) w->setVisible(s.CanSeeSalePrice);
  btnOK = MakeButton(QStringLiteral("审核通过(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  auto* b = new QHBoxLayout;
  b->addStretch(1);
  b->addWidget(btnOK);
  b->addWidget(btnCancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  v->addLayout(b);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Xsth_Check::btnOKClick() {
  if (!btnOK->isEnabled()) return;
  const QString can = CanCheckDoc(number_, date_);
  if (can != QLatin1String("ok")) {
    ShowInfo(can);
    accept();
    return;
  }
  btnOK->setEnabled(false);
  ApproveCheckedReturn(number_, tssje->value(), tnote->text(), comYhzh->currentText());
  accept();
}

void TF_Xsth_Check::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TF_Xsth::btnCheckAllClick() {
  if (cxGrid2View->rowCount() == 0 || !btnCheckAll->isEnabled()) return;
  if (!AskYesNo(SalesReturnDocSpec().texts.askApproveAll)) return;
  QList<TListedDoc> docs;
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    docs << TListedDoc{cxGrid2View->value(r, QStringLiteral("gl_djh")).toString(),
                       cxGrid2View->value(r, QStringLiteral("th_xsrq")).toString()};
  ApproveAll(SalesReturnDocSpec(), docs,
             [](const QString& n, const QString& d) { return CanCheckDoc(n, d.left(10)); });
  btnSearch2Click();
}

void TF_Xsth::btn_ChaKanClick() {
  PreviewListedDoc(cxGrid2View, Session().SalesReturnTemplate, QStringLiteral("xsth"), QStringLiteral("XT"), this);
}

void TF_Xsth::btn_DateClick() {
  ChangeListedDocHeader(cxGrid2View, this);
  btnSearch2Click();
}

void TF_Xsth::btn_ExportClick() {
  if (selectedPending().isEmpty()) return;
  ExportGrid(cxGrid2View, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
}

void TF_Xsth::btn_LxdyClick() {
  PrintListedDocs(cxGrid2View, Session().SalesReturnTemplate, QStringLiteral("xsth"), QStringLiteral("XT"));
}

void TF_Xsth::btn_DeleClick() {
  if (DeleteListedDoc(SalesReturnDocSpec(), cxGrid2View)) btnSearch2Click();
}

void TF_Xsth::btnAddClick() {
  const QString no = selectedPending();
  if (no.isEmpty() || !CheckPendingLineRight(SalesReturnDocSpec()) || !PendingDocStillThere(SalesReturnDocSpec(), no))
    return;
  TSalesPickContext ctx;
  ctx.kind = SalesPickKind::Return;
  ctx.number = no;
  ctx.pending = true;
  ctx.warehouseSn = cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString();
  ctx.customerSn = cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString();
  ctx.date = cxGrid2View->currentValue(QStringLiteral("th_xsrq")).toString().left(10);
  Session().DocFormKind = QStringLiteral("xsthsh");
  TSalesGoodsPicker picker(ctx, this);
  RunModal(&picker);
  Session().DocFormKind = QStringLiteral("xsth");
  btnSearch2Click();
}

void TF_Xsth::btnTab2ModiClick() {
  const QString no = selectedPending();
  const int row = cxGrid3View->currentRow();
  if (no.isEmpty() || row < 0 || !CheckPendingLineRight(SalesReturnDocSpec())) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("xsth_modish");
  s.DocFormKind = QStringLiteral("xsthsh");
  TSalesLineContext c;
  c.kind = SalesLineKind::Return;
  c.mode = SalesLineMode::Pending;
  c.goodsSn = cxGrid3View->value(row, QStringLiteral("g_sn")).toString();
  c.warehouseSn = cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString();
  c.customerSn = cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString();
  c.date = cxGrid2View->currentValue(QStringLiteral("th_xsrq")).toString().left(10);
  c.lineId = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  c.pendingNumber = no;
  RunSalesLineEditor(this, c);
  s.EditMode.clear();
  s.DocFormKind = QStringLiteral("xsth");
  btnSearch2Click();
}

void TF_Xsth::btnDeleClick() {
  if (DeleteListedLine(SalesReturnDocSpec(), cxGrid2View, cxGrid3View)) btnSearch2Click();
}

void TF_Xsth::keyPressEvent(QKeyEvent* e) {
  const bool entry = pages->currentIndex() == 0;
  if (entry && customers_->key(e->key(), this)) return;
  switch (e->key()) {
    case Qt::Key_F7:
      btnAllClick();
      return;
    case Qt::Key_F5:
      if (entry) btnOKClick();
      return;
    case Qt::Key_F2:
      entry ? btnAddOldClick() : btnSearch2Click();
      return;
    default:
      TDocWindow::keyPressEvent(e);
  }
}

void RegisterSalesReturnForms() {
  RegisterForm(QStringLiteral("TF_Xsth"), [](QWidget* o) -> QDialog* { return new TF_Xsth(o); });
}
