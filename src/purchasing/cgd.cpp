#include "purchasing/cgd.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchaseorderprint.h"
#include "purchasing/purchasewindow.h"
#include "document/docmenus.h"
#include "masterdata/partnerwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

bool On(const QString& s) { return IsTrueText(s); }
QString KeyOf(const QComboBox* box) { return box->currentIndex() >= 0 ? ComboItemKey(box, box->currentIndex()) : QString(); }
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QDate MonthStart() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }

// The lines of an order; progress adds what was received and what is still open.
QList<TColumnSpec> OrderLineColumns(bool progress) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80}, {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}};
  c << TColumnSpec{"jh_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice};
  if (On(Session().DiscountEnabled))
    c << TColumnSpec{"jh_dzl", "折扣", 60, ColumnKind::Rate, false, false, ColumnView::CostPrice};
  c << TColumnSpec{"jh_sl", "订单数量", 70, ColumnKind::Qty, false, true};
  if (progress)
    c << TColumnSpec{"jh_rksl", "采购数量", 70, ColumnKind::Qty, false, true}
      << TColumnSpec{"dsl", "剩余数量", 70, ColumnKind::Qty, false, true};
  c << TColumnSpec{"jh_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice}
    << TColumnSpec{"t_scrq", "到货日期", 85, ColumnKind::Text, !progress} << TColumnSpec{"jh_bz", "备注", 100} << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

QList<TColumnSpec> OrderColumns() {
  return {{"gl_djh", "单据号", 120},
          {"j_jhrq", "开单日期", 85},
          {"ghs_name", "供货商", 150},
          {"ck_name", "仓库名称", 80},
          {"j_yfje", "应付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"j_sfje", "实付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"j_checker", "审核人", 70},
          {"j_chkrq", "审核日期", 85},
          {"a_name", "操作员", 70},
          {"u_name", "经办人", 70},
          {"j_qk", "作废", 45},
          {"j_note", "备注", 120}};
}

// The query tab's lines of every listed order ("明细表").
QList<TColumnSpec> OrderQueryLineColumns() {
  return {{"j_jhrq", "开单日期", 85},
          {"gl_djh", "单据号", 120},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"jh_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"jh_dzl", "折扣", 55, ColumnKind::Rate, false, false, ColumnView::CostPrice},
          {"jh_je", "金额", 75, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"jh_rksl", "采购数量", 70, ColumnKind::Qty, false, true},
          {"jh_sl", "订单数量", 70, ColumnKind::Qty, false, true},
          {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
          {"jh_zje", "总金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"j_qk", "作废", 40},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 70},
          {"ghs_name", "供货商名称", 120},
          {"ck_name", "仓库名称", 70},
          {"u_name", "经办人", 60},
          {"j_checker", "审核人", 60},
          {"j_chkrq", "审核日期", 85},
          {"jh_bz", "备注", 90},
          {"t_scrq", "到货日期", 85}};
}

void FillWarehouses(QComboBox* box, bool allItem) {
  const TSessionState& s = Session();
  if (s.BindOperatorToWarehouse == QLatin1String("1") && s.CurRoleSn != QLatin1String("100001")) {
    FillLookupComboWhere(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                         WarehouseOperatorCond(), QStringLiteral("id"), QStringLiteral("ck_sn"),
                         {s.CurOperatorSn});
    return;
  }
  FillComboBoxLookup(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("id"),
                     QStringLiteral("ck_sn"));
  if (allItem) box->insertItem(0, QStringLiteral("所有仓库"), QStringLiteral("-1"));
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

QLabel* Caption(const char* t) { return new QLabel(QString::fromUtf8(t)); }

}  // namespace

TF_Cgd::TF_Cgd(QWidget* owner) : TDocWindow(owner) {
  pages = setUpTabs(QStringLiteral("F_Cgd"), QStringLiteral("采购订单"), [this] { btnSearch2Click(); });
  buildEntryTab();
  buildPendingTab();
  buildQueryTab();
  connect(pages, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 2) btnSearch3Click();
  });
}

void TF_Cgd::buildEntryTab() {
  auto* tab = new QWidget;
  pages->addTab(tab, QStringLiteral("采购订单"));
  auto* v = new QVBoxLayout(tab);
  auto* head = new QGridLayout;
  v->addLayout(head);
  jsn = new QLabel;
  tghs = new QComboBox;
  comCk = new QComboBox;
  dateCg = new TDateEdit(QDate::currentDate());
  comUser = new QComboBox;
  tyfje = new TCurrencyEdit;
  tyfje->setReadOnly(true);
  tsfje = new TCurrencyEdit;
  comJsfs = new QComboBox;
  comJsfs->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  comYhzh = new QComboBox;
  tnote = new QLineEdit;
  tnote->setMaxLength(200);
  tsn2 = new QLineEdit;
  tsn2->setMaxLength(16);
  head->addWidget(Caption("单号："), 0, 0);
  head->addWidget(jsn, 0, 1);
  head->addWidget(Caption("供货商："), 0, 2);
  head->addWidget(tghs, 0, 3);
  head->addWidget(Caption("收货仓库："), 0, 4);
  head->addWidget(comCk, 0, 5);
  head->addWidget(Caption("订购日期："), 1, 0);
  head->addWidget(dateCg, 1, 1);
  head->addWidget(Caption("经办人："), 1, 2);
  head->addWidget(comUser, 1, 3);
  Lsn2 = Caption("原始单号：");
  head->addWidget(Lsn2, 1, 4);
  head->addWidget(tsn2, 1, 5);
  head->addWidget(Caption("备注："), 2, 0);
  head->addWidget(tnote, 2, 1, 1, 5);
  head->setColumnStretch(3, 1);
  head->setColumnStretch(5, 1);
  auto* btns = new QHBoxLayout;
  v->addLayout(btns);
  btnAddOld = new QPushButton(QStringLiteral("老商品添加(F2)"));
  btnAddNew = new QPushButton(QStringLiteral("新商品添加(F9)"));
  btnDel = new QPushButton(QStringLiteral("删除"));
  btnPrin = new QPushButton(QStringLiteral("预览单据(&X)"));
  btnModi = new QPushButton(QStringLiteral("修改"));
  btns->addWidget(btnAddOld);
  btns->addWidget(btnAddNew);
  btns->addWidget(btnModi);
  btns->addWidget(btnDel);
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  btns->addWidget(btnPrin);
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrin_XClick(); });
  auto* btnInOut = new QPushButton(QStringLiteral("导入、导出"));
  btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
  btnInOut->setMenu(new QMenu(btnInOut));
  btnInOut->menu()->addAction(QStringLiteral("从Excel导入采购进货单(&E)"), this, [this] {
    if (!HasRight(QStringLiteral("cggl"), 13)) return;
    RunRegisteredForm(QStringLiteral("TF_Cgd_Import"), this);
    openGridViewData(number_);
    updateBottomJe();
  });
  btns->addWidget(btnInOut);
  btns->addStretch();
  cxGridView = new TDataGrid(tab);
  v->addWidget(cxGridView, 1);
  RzPanel_Tm = new TBarcodePanel(tab);
  v->addWidget(RzPanel_Tm);
  RzPanel_Tm->onEnter = [this](const QString& code) { tSptmEnter(code); };
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  cxGridView->onCellEdited = [this](int row, const QString& field, const QVariant& value) {
    if (field.compare(QLatin1String("t_scrq"), Qt::CaseInsensitive) == 0)
      SetPurchaseOrderLineArrival(cxGridView->value(row, QStringLiteral("id")).toLongLong(), value.toString(), false);
    openGridViewData(number_);
  };
  auto* bottom = new QHBoxLayout;
  v->addLayout(bottom);
  bottom->addWidget(Caption("应付金额："));
  bottom->addWidget(tyfje);
  bottom->addWidget(Caption("实付金额："));
  bottom->addWidget(tsfje);
  bottom->addWidget(comJsfs);
  bottom->addWidget(Caption("付款账户："));
  bottom->addWidget(comYhzh);
  bottom->addStretch();
  btnOK = new QPushButton(QStringLiteral("保存(F5)"));
  auto* exit = new QPushButton(QStringLiteral("退出(Esc)"));
  bottom->addWidget(btnOK);
  bottom->addWidget(exit);
  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnAddNew, &QPushButton::clicked, this, [this] { btnAddNewClick(); });
  AttachEntryLinesMenu(cxGridView, this,
                       {[] { return HasRight(QStringLiteral("cggl"), 13); }, [this] { btnAddOldClick(); },
                        [this] { btnModiClick(); }, [this] { btnDelClick(); }, [this] { btnPrin_XClick(); }, RzPanel_Tm});
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  connect(tghs, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) Session().PickSupplierSn = ComboItemKey(tghs, i);
  });
}

void TF_Cgd::buildPendingTab() {
  TPendingCommands c;
  c.caption = QStringLiteral("待审核采购订单");
  c.approveCaption = QStringLiteral("单据审核");
  c.dateCaption = QStringLiteral("修改");
  c.search = [this] { btnSearch2Click(); };
  c.view = [this] { btn_ChakanClick(); };
  c.approveOne = [this] { btnRCheckClick(); };
  c.approveAll = [this] { btn_CheckClick(); };
  c.deleteDoc = [this] { btn_DeleClick(); };
  c.changeDate = [this] { btnModiHeadClick(); };
  c.exportList = [this] { btn_ExportClick(); };
  c.addLine = [this] { btnAddClick(); };
  c.modiLine = [this] { btnTab2ModiClick(); };
  c.delLine = [this] { btnDeleClick(); };
  c.approveMenuCaption = QStringLiteral("单据审核(&W)");
  c.mayApprove = [] { return HasRight(QStringLiteral("cggl"), 14); };
  c.linesEnabled = [this] { return cxGrid2View->rowCount() > 0; };
  c.dateOrder = true;
  c.supplierLabel = true;
  const TPendingTab t = BuildPendingTab(pages, this, c);
  btnAdd = t.addLine;
  comSort = t.order;
  lblGhsName = t.lineSupplier;
  tchkKey = t.key;
  tGhsName = t.supplier;
  btnSearchGhs = t.supplierButton;
  RzPanel_Ghs2 = t.panel;
  btnRCheck = t.approveOne;
  btn_Check = t.approveAll;
  btn_Dele = t.deleteDoc;
  btn_Export = t.exportList;
  cxGrid2View = t.list;
  cxGrid21View = t.lines;
  cxGrid2View->onCurrentRowChanged = [this](int) { setShspList(); };
  cxGrid21View->onCellEdited = [this](int row, const QString& field, const QVariant& value) {
    if (field.compare(QLatin1String("t_scrq"), Qt::CaseInsensitive) == 0)
      SetPurchaseOrderLineArrival(cxGrid21View->value(row, QStringLiteral("id")).toLongLong(), value.toString(), true,
                                  currentNumber(cxGrid2View));
    setShspList();
  };
}

void TF_Cgd::buildQueryTab() {
  auto* tab = new QWidget;
  pages->addTab(tab, QStringLiteral("采购订单查询"));
  auto* v = new QVBoxLayout(tab);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  tdate31 = new TDateEdit(MonthStart());
  tdate32 = new TDateEdit(QDate::currentDate());
  comCk3 = new QComboBox;
  tKey3 = new QLineEdit;
  rDjb = new QRadioButton(QStringLiteral("单据表"));
  rMxb = new QRadioButton(QStringLiteral("明细表"));
  rDjb->setChecked(true);
  chkZf = new QCheckBox(QStringLiteral("显示作废单据"));
  auto* search = new QPushButton(QStringLiteral("查询(F2)"));
  btn_UnChk = new QPushButton(QStringLiteral("取消审核"));
  btnRZf = new QPushButton(QStringLiteral("单据作废(&Z)"));
  btn_Export3 = new QPushButton(QStringLiteral("导出"));
  auto* look = new QPushButton(QStringLiteral("查看单据"));
  connect(look, &QPushButton::clicked, this, [this] { btn_Chakan3Click(); });
  top->addWidget(Caption("查询时间："));
  top->addWidget(tdate31);
  top->addWidget(Caption("至"));
  top->addWidget(tdate32);
  top->addWidget(MakeDateMenuButton(tab, tdate31, tdate32, [this] { btnSearch3Click(); }));
  top->addWidget(Caption("收货仓库："));
  top->addWidget(comCk3);
  top->addWidget(Caption("单据号/备注/供货商信息："));
  top->addWidget(tKey3, 1);
  auto* second = new QHBoxLayout;
  v->addLayout(second);
  for (QWidget* w : std::initializer_list<QWidget*>{rDjb, rMxb, chkZf}) second->addWidget(w);
  second->addStretch();
  for (QPushButton* b : {search, look, btn_UnChk, btnRZf, btn_Export3}) second->addWidget(b);
  cxGrid31View = new TDataGrid(tab);
  cxGrid32View = new TDataGrid(tab);
  cxGrid33View = new TDataGrid(tab);
  LCgsp = new QLabel(QStringLiteral("单据的详细信息："));
  v->addWidget(cxGrid31View, 1);
  v->addWidget(LCgsp);
  v->addWidget(cxGrid32View, 1);
  v->addWidget(cxGrid33View, 2);
  cxGrid33View->hide();
  connect(search, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  connect(btnRZf, &QPushButton::clicked, this, [this] { btnRZfClick(); });
  connect(btn_Export3, &QPushButton::clicked, this, [this] { btn_Export3Click(); });
  connect(rMxb, &QRadioButton::toggled, this, [this] { btnSearch3Click(); });
  cxGrid31View->onCurrentRowChanged = [this](int) { setCgsp(); };
  cxGrid31View->onDoubleClick = [this](int) { btn_Chakan3Click(); };
  cxGrid32View->onDoubleClick = [this](int) { btn_Chakan3Click(); };
  cxGrid33View->onDoubleClick = [this](int) { btn_Chakan3Click(); };
  cxGrid31View->onContextMenu = [this](QMenu& menu, int row) {
    if (row < 0) return;
    menu.addAction(cxGrid31View->value(row, QStringLiteral("j_qk")).toInt() == 1 ? QStringLiteral("取消作废(&Z)")
                                                                                  : QStringLiteral("单据作废(&Z)"),
                   this, [this] { btnRZfClick(); });
  };
}

void TF_Cgd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Cgd::FormActivate() {
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cgjh");
  SetupGridColumns(cxGridView, OrderLineColumns(false));
  SetupGridColumns(cxGrid21View, OrderLineColumns(false));
  SetupGridColumns(cxGrid32View, OrderLineColumns(true));
  SetupGridColumns(cxGrid2View, OrderColumns());
  SetupGridColumns(cxGrid31View, OrderColumns());
  SetupGridColumns(cxGrid33View, OrderQueryLineColumns());
  ShowRowCountFooter(cxGrid33View, QStringLiteral("j_jhrq"));
  FillWarehouses(comCk3, true);
  btnAddNew->setVisible(HasRight(QStringLiteral("cggl"), 13) && HasRight(QStringLiteral("qtcz"), 1));
  ShowRowCountFooter(cxGrid2View, QStringLiteral("gl_djh"));
  ShowRowCountFooter(cxGrid31View, QStringLiteral("gl_djh"));
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  if (comUser->count() > 0) comUser->setCurrentIndex(0);
  FillSettleModeCombo(comJsfs, QStringLiteral("cg"));
  FillWarehouses(comCk, false);
  FillComboBoxLookup(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QStringLiteral("id"),
                     QStringLiteral("yh_sn"));
  FillComboBoxLookup(tghs, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                     QStringLiteral("ghs_sn"));
  tsn2->clear();
  tsn2->setVisible(On(s.UseOriginalDocNo));
  Lsn2->setVisible(On(s.UseOriginalDocNo));
  btnAddOld->setEnabled(HasRight(QStringLiteral("cggl"), 13));
  RzPanel_Tm->setVisible(HasRight(QStringLiteral("cggl"), 13));
  btnRCheck->setVisible(HasRight(QStringLiteral("cggl"), 14));
  btn_Check->setVisible(HasRight(QStringLiteral("cggl"), 14));
  btn_UnChk->setEnabled(HasRight(QStringLiteral("cggl"), 15));
  dateCg->blockSignals(true);
  dateCg->setDate(QDate::currentDate());
  dateCg->blockSignals(false);
  initTab();
}

void TF_Cgd::initTab() {
  TSessionState& s = Session();
  btnOK->setEnabled(true);
  pages->setCurrentIndex(0);
  s.EditMode.clear();
  acceptedDate_ = ResetPurchaseHeader({tghs, comCk, comUser, dateCg, tyfje, tsfje, tnote, comYhzh},
                                      s.DocDateDefault != QLatin1String("0"));
  number_ = EntryDocNo(PurchaseOrderSpec(), acceptedDate_);
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
  comJsfs->setCurrentIndex(qBound(0, s.PaymentModeDefault.toInt(), qMax(0, comJsfs->count() - 1)));
}

void TF_Cgd::openGridViewData(const QString& number) {
  TQuery q;
  OpenQuery(q, PurchaseOrderDraftLinesSql(), {number, Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), CurrentRowId(cxGridView));
  btnDel->setVisible(cxGridView->rowCount() > 0);
  btnModi->setVisible(cxGridView->rowCount() > 0);
  btnPrin->setVisible(cxGridView->rowCount() > 0 && !On(Session().NoPrintBeforeSave));
}

void TF_Cgd::updateBottomJe() {
  ShowPurchaseDue(tyfje, tsfje, PurchaseOrderDue(number_));
}

TPurchaseOrderInput TF_Cgd::entryInput() const {
  TPurchaseOrderInput in;
  ReadPurchaseHeader(in, number_, {tghs, comCk, comUser, dateCg, tyfje, tsfje, tnote, comYhzh});
  in.settleMode = qMax(0, comJsfs->currentIndex());
  in.originalNo = tsn2->text();
  return in;
}

void TF_Cgd::btnOKClick() {
  if (!btnOK->isEnabled()) return;
  btnOK->setEnabled(false);
  const TSaveResult r = SavePurchaseOrder(entryInput());
  btnOK->setEnabled(true);
  // Orders print on save with the purchase documents' switch.
  if (r.saved && On(Session().AutoPrintPurchaseOnSave)) {
    try {
      PrintSavedPurchaseOrder(r.number);
    } catch (const std::exception& e) {
      ShowInfo(ExceptionText(e));
    }
  }
  if (r.saved) initTab();
}

void TF_Cgd::btnPrin_XClick() {
  if (cxGridView->rowCount() == 0 || On(Session().NoPrintBeforeSave)) return;
  try {
    TReport report;
    PreparePurchaseOrderEntryPrint(report, entryInput());
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgd::preview(const QString& number) {
  if (number.isEmpty()) return;
  try {
    PreviewStoredPurchaseOrder(number, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgd::btn_ChakanClick() { preview(currentNumber(cxGrid2View)); }
void TF_Cgd::btn_Chakan3Click() { preview(currentNumber(rMxb->isChecked() ? cxGrid33View : cxGrid31View)); }

void TF_Cgd::btnAddOldClick() {
  if (!HasRight(QStringLiteral("cggl"), 13)) return;
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cgjh");
  number_ = RunPurchasePicker(
      this, {number_, false, dateCg->dateText(), KeyOf(comCk), s.PickSupplierSn, PurchaseKind::Order});
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgd::btnAddNewClick() {
  if (btnAddNew->isHidden() || !HasRight(QStringLiteral("cggl"), 13)) return;
  TSessionState& s = Session();
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    const QString goods = s.PickedGoodsSn;
    s.EditMode = QStringLiteral("cgjh_new");
    try {
      TPurchasePick p;
      p.goods = goods;
      p.qty = 1;
      p.price = PurchasePriceOf(goods);
      number_ = AddPurchaseOrderLines(number_, dateCg->dateText(), {p});
    } catch (const std::exception& e) {
      ShowInfo(ExceptionText(e));
    }
    jsn->setText(number_);
    openGridViewData(number_);
    // The new goods' line is the last one; the editor sets its quantity and price, and a
    // line the operator did not confirm is not kept.
    const int row = cxGridView->rowCount() - 1;
    if (row >= 0 && cxGridView->value(row, QStringLiteral("g_sn")).toString() == goods) {
      cxGridView->setCurrentRow(row);
      const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
      if (!RunLineEditorOnRow(this, cxGridView, row, PurchaseOrderSpec().line,
                              [id](const QString& f, const QString& t) { return EditPurchaseOrderLine(id, f, t, false); }))
        ExecSql(QStringLiteral("delete from tzb_cgsp where id=? and a_name=?"), {id, s.CurOperatorName});
    }
  }
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgd::btnDelClick() {
  const qint64 id = CurrentRowId(cxGridView);
  if (!id || !HasRight(QStringLiteral("cggl"), 13)) return;
  if (!AskYesNo(PurchaseOrderSpec().texts.askDeleteLine)) return;
  ExecSql(QStringLiteral("delete from tzb_cgsp where id=? and a_name=?"), {id, Session().CurOperatorName});
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgd::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !HasRight(QStringLiteral("cggl"), 13)) return;
  RunPurchaseLineEditor(this, {PurchaseLineMode::EntryLine, cxGridView->value(row, QStringLiteral("g_sn")).toString(),
                               cxGridView->value(row, QStringLiteral("id")).toLongLong(), number_, dateCg->dateText(),
                               KeyOf(comCk), Session().PickSupplierSn, PurchaseKind::Order});
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgd::tSptmEnter(const QString& code) {
  const TPurchaseScan r =
      ScanPurchaseOrderBarcode(code, number_, dateCg->dateText(), RzPanel_Tm->actNoDuplicates->isChecked());
  if (r.number != number_) {
    number_ = r.number;
    jsn->setText(number_);
  }
  if (r.clearField) RzPanel_Tm->tSptm->clear();
  if (!r.added) return;
  TQuery q;
  OpenQuery(q, PurchaseOrderDraftLinesSql(), {number_, Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), r.lineId);
  openGridViewData(number_);
  updateBottomJe();
  if (RzPanel_Tm->actOpenEditor->isChecked()) btnModiClick();
}

void TF_Cgd::dateCgChange() {
  const QString date = dateCg->dateText();
  const QString today = Today();
  const TDocTexts& t = PurchaseOrderSpec().texts;
  if (date > today && !AskYesNo(t.futureDate1 + date + t.futureDate2 + today + t.futureDate3)) {
    dateCg->blockSignals(true);
    dateCg->setDateText(acceptedDate_);
    dateCg->blockSignals(false);
    return;
  }
  if (date == acceptedDate_) return;
  acceptedDate_ = date;
  number_ = RenumberForDate(PurchaseOrderSpec(), number_, date);
  jsn->setText(number_);
  openGridViewData(number_);
}

QString TF_Cgd::currentNumber(const TDataGrid* grid) const {
  const int row = grid->currentRow();
  return row < 0 ? QString() : grid->value(row, QStringLiteral("gl_djh")).toString();
}

void TF_Cgd::btnSearch2Click() {
  const QString keep = currentNumber(cxGrid2View);
  const QString key = SanitizeText(tchkKey->text().trimmed());
  const QString supplier = SupplierFilterText(tGhsName->text());
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_cgd d left join tzb_ghsxx s on "
                           "s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on "
                           "u.u_sn=d.u_sn cross join (select coalesce(?,'') as k, coalesce(?,'') as g) p "
                           "where coalesce(d.j_status,0)=0 and (p.k='' or instr(d.gl_djh,p.k)>0 or "
                           "instr(coalesce(s.ghs_name,''),p.k)>0 or instr(coalesce(d.j_note,''),p.k)>0) and (p.g='' or "
                           "instr(coalesce(s.ghs_name,''),p.g)>0 or instr(coalesce(s.ghs_jm,''),p.g)>0 or "
                           "instr(coalesce(s.ghs_sn,''),p.g)>0)") +
                (comSort->currentIndex() == 1 ? QStringLiteral(" order by d.j_jhrq desc, d.gl_djh desc, d.id desc")
                                              : QStringLiteral(" order by d.j_jhrq, d.gl_djh, d.id")),
            {key, supplier});
  FillGrid(cxGrid2View, std::move(q));
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    if (cxGrid2View->value(r, QStringLiteral("gl_djh")).toString() == keep) cxGrid2View->setCurrentRow(r);
  setShspList();
}

void TF_Cgd::setShspList() {
  TQuery q;
  OpenQuery(q, PurchaseOrderLinesSql(), {currentNumber(cxGrid2View)});
  FillGrid(cxGrid21View, std::move(q));
  const bool any = cxGrid2View->rowCount() > 0;
  btnAdd->setEnabled(any);
  lblGhsName->setText(any ? cxGrid2View->currentValue(QStringLiteral("ghs_name")).toString() : QString());
}

void TF_Cgd::btnAddClick() {
  RunPendingPicker(this, PurchaseKind::Order, cxGrid2View, currentNumber(cxGrid2View), QStringLiteral("j_jhrq"),
                   QStringLiteral("cgjhsh"), QStringLiteral("cgjh"));
  btnSearch2Click();
}

void TF_Cgd::btnRCheckClick() {
  const QString number = currentNumber(cxGrid2View);
  if (number.isEmpty() || !HasRight(QStringLiteral("cggl"), 14)) return;
  if (!AskYesNo(PurchaseOrderSpec().texts.askApproveOne)) return;
  ApprovePurchaseOrderNumber(number);
  btnSearch2Click();
}

void TF_Cgd::btn_CheckClick() {
  if (cxGrid2View->rowCount() == 0 || !HasRight(QStringLiteral("cggl"), 14)) return;
  if (!AskYesNo(PurchaseOrderSpec().texts.askApproveAll)) return;
  QList<TListedDoc> docs;
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    docs << TListedDoc{cxGrid2View->value(r, QStringLiteral("gl_djh")).toString(),
                       cxGrid2View->value(r, QStringLiteral("j_jhrq")).toString()};
  ApproveAllPurchaseOrders(docs);
  btnSearch2Click();
}

void TF_Cgd::btn_DeleClick() {
  const QString number = currentNumber(cxGrid2View);
  if (number.isEmpty()) return;
  DeletePendingDoc(PurchaseOrderSpec(), number);
  btnSearch2Click();
}

void TF_Cgd::btnDeleClick() {
  const QString number = currentNumber(cxGrid2View);
  const qint64 id = CurrentRowId(cxGrid21View);
  if (number.isEmpty() || !id) return;
  DeletePendingLine(PurchaseOrderSpec(), number, id);
  btnSearch2Click();
}

void TF_Cgd::btnTab2ModiClick() {
  const QString number = currentNumber(cxGrid2View);
  if (number.isEmpty() || cxGrid21View->currentRow() < 0 || !CheckPendingLineRight(PurchaseOrderSpec())) return;
  RunPendingPurchaseLineEditor(this, PurchaseKind::Order, number, cxGrid2View, cxGrid21View);
  btnSearch2Click();
}

void TF_Cgd::btnModiHeadClick() {
  const QString number = currentNumber(cxGrid2View);
  if (number.isEmpty() || !CheckPendingLineRight(PurchaseOrderSpec())) return;
  TF_Cgd_Modi dialog(number, this);
  if (RunModal(&dialog) != QDialog::Accepted) return;
  number_ = RedrawEntryNumber(PurchaseOrderSpec(), number_, dateCg->dateText());
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
  btnSearch2Click();
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    if (cxGrid2View->value(r, QStringLiteral("gl_djh")).toString() == dialog.number()) cxGrid2View->setCurrentRow(r);
}

TF_Cgd_Modi::TF_Cgd_Modi(const QString& number, QWidget* owner) : QDialog(owner), number_(number) {
  setObjectName(QStringLiteral("F_Cgd_Modi"));
  setWindowTitle(QStringLiteral("修改采购订单"));
  TQuery h;
  OpenQuery(h, QStringLiteral("select * from tzb_cgd where gl_djh=? order by id limit 1"), {number});
  loadedDate_ = h.eof() ? QString() : h.text(QStringLiteral("j_jhrq"));
  auto* g = new QGridLayout(this);
  dateCg = new TDateEdit(QDate::currentDate());
  dateCg->setDateText(loadedDate_.left(10));
  comGhs = new QComboBox;
  comCk = new QComboBox;
  comUser = new QComboBox;
  tnote = new QLineEdit(h.eof() ? QString() : h.text(QStringLiteral("j_note")));
  tnote->setMaxLength(200);
  FillComboBoxLookup(comGhs, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                     QStringLiteral("ghs_sn"));
  FillWarehouses(comCk, false);
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  auto select = [&h](QComboBox* box, const char* col) {
    for (int i = 0; i < box->count(); ++i)
      if (!h.eof() && ComboItemKey(box, i) == h.text(QString::fromLatin1(col))) box->setCurrentIndex(i);
  };
  select(comGhs, "ghs_sn");
  select(comCk, "ck_sn");
  select(comUser, "u_sn");
  g->addWidget(Caption("单据号："), 0, 0);
  g->addWidget(new QLabel(number), 0, 1);
  g->addWidget(Caption("订购日期："), 1, 0);
  g->addWidget(dateCg, 1, 1);
  g->addWidget(Caption("供货商："), 2, 0);
  g->addWidget(comGhs, 2, 1);
  g->addWidget(Caption("收货仓库："), 3, 0);
  g->addWidget(comCk, 3, 1);
  g->addWidget(Caption("经办人："), 4, 0);
  g->addWidget(comUser, 4, 1);
  g->addWidget(Caption("备注："), 5, 0);
  g->addWidget(tnote, 5, 1);
  auto* btns = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("确定(F5)"));
  auto* cancel = new QPushButton(QStringLiteral("退出(Esc)"));
  btns->addStretch();
  btns->addWidget(ok);
  btns->addWidget(cancel);
  g->addLayout(btns, 6, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TF_Cgd_Modi::btnOKClick() {
  try {
    number_ = ChangePurchaseOrderHeader(
        {number_, loadedDate_, dateCg->dateText(), KeyOf(comGhs), KeyOf(comCk), KeyOf(comUser), tnote->text()});
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  accept();
}

void TF_Cgd::btnSearch3Click() {
  const bool lines = rMxb->isChecked();
  cxGrid31View->setVisible(!lines);
  cxGrid32View->setVisible(!lines);
  LCgsp->setVisible(!lines);
  cxGrid33View->setVisible(lines);
  TApprovedOrderQuery f;
  f.from = tdate31->dateText();
  f.to = tdate32->dateText();
  f.warehouseSn = KeyOf(comCk3);
  f.key = tKey3->text();
  f.showCompleted = chkZf->isChecked();
  f.details = lines;
  f.queryTab = true;
  TQuery q;
  OpenApprovedOrders(q, f);
  if (lines) {
    FillGrid(cxGrid33View, std::move(q), CurrentRowId(cxGrid33View));
    return;
  }
  const QString keep = currentNumber(cxGrid31View);
  FillGrid(cxGrid31View, std::move(q));
  for (int r = 0; r < cxGrid31View->rowCount(); ++r)
    if (cxGrid31View->value(r, QStringLiteral("gl_djh")).toString() == keep) cxGrid31View->setCurrentRow(r);
  setCgsp();
}

void TF_Cgd::btn_Export3Click() { ExportShownList(rMxb->isChecked() ? cxGrid33View : cxGrid31View); }

void TF_Cgd::btn_ExportClick() { ExportShownList(cxGrid2View); }

void TF_Cgd::setCgsp() {
  const int row = cxGrid31View->currentRow();
  btnRZf->setText(row >= 0 && cxGrid31View->value(row, QStringLiteral("j_qk")).toInt() == 1
                      ? QStringLiteral("取消作废(&Z)")
                      : QStringLiteral("单据作废(&Z)"));
  TQuery q;
  OpenQuery(q, PurchaseOrderLinesSql(), {currentNumber(cxGrid31View)});
  FillGrid(cxGrid32View, std::move(q));
}

void TF_Cgd::btn_UnChkClick() {
  if (!btn_UnChk->isEnabled()) return;
  if (rMxb->isChecked()) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  const QString number = currentNumber(cxGrid31View);
  if (number.isEmpty()) return;
  if (!AskYesNo(QStringLiteral("您的操作将取消审核当前的单据，确认吗？"))) return;
  CancelPurchaseOrderApproval(number);
  btnSearch3Click();
}

void TF_Cgd::btnRZfClick() {
  const int row = cxGrid31View->currentRow();
  if (row < 0 || rMxb->isChecked()) return;
  const QString number = cxGrid31View->value(row, QStringLiteral("gl_djh")).toString();
  const bool makeVoid = cxGrid31View->value(row, QStringLiteral("j_qk")).toInt() != 1;
  if (!AskYesNo(makeVoid ? QStringLiteral("单据作废后不能继续导入到采购进货，确认吗？")
                         : QStringLiteral("您的操作将取消该单据的作废状态，确认吗？")))
    return;
  SetPurchaseOrderVoid(number, makeVoid);
  btnSearch3Click();
}

const TDocSpec& TF_Cgd::docSpec() const { return PurchaseOrderSpec(); }

void TF_Cgd::keyPressEvent(QKeyEvent* e) {
  const int tab = pages->currentIndex();
  if (tab == 1 && RzPanel_Ghs2->handleKey(e->key())) return;
  if (e->key() == Qt::Key_F9 && tab == 0) {
    btnAddNewClick();
    return;
  }
  if (e->key() == Qt::Key_F2) {
    tab == 0 ? btnAddOldClick() : (tab == 1 ? btnSearch2Click() : btnSearch3Click());
    return;
  }
  if (e->key() == Qt::Key_F5 && tab == 0) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

TF_Cgjh_ImportDD::TF_Cgjh_ImportDD(const QString& receiptNumber, const QString& receiptDate, QWidget* owner)
    : QDialog(owner), receipt_(receiptNumber), date_(receiptDate) {
  setObjectName(QStringLiteral("F_Cgjh_ImportDD"));
  setWindowTitle(QStringLiteral("导入采购订单"));
  resize(960, 600);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("明细表可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选，"
                                         "点击【确定】按钮或者右键添加     明细表可以查询商品信息")));
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  rMxb = new QCheckBox(QStringLiteral("明细表"));
  chkYssl = new QCheckBox(QStringLiteral("导入单据的原始数量"));
  chkWc = new QCheckBox(QStringLiteral("显示已完成单据"));
  comCk3 = new QComboBox;
  tKey3 = new QLineEdit;
  tdate31 = new TDateEdit(MonthStart());
  tdate32 = new TDateEdit(QDate::currentDate());
  auto* search = new QPushButton(QStringLiteral("查询(F2)"));
  auto* ok = new QPushButton(QStringLiteral("确定"));
  auto* exit = new QPushButton(QStringLiteral("退出"));
  top->addWidget(Caption("收货仓库："));
  top->addWidget(comCk3);
  top->addWidget(Caption("供货商/单据号："));
  top->addWidget(tKey3);
  top->addWidget(Caption("查询时间："));
  top->addWidget(tdate31);
  top->addWidget(Caption("至"));
  top->addWidget(tdate32);
  auto* opts = new QHBoxLayout;
  v->addLayout(opts);
  for (QWidget* w : std::initializer_list<QWidget*>{rMxb, chkYssl, chkWc}) opts->addWidget(w);
  opts->addStretch();
  for (QPushButton* b : {search, ok, exit}) opts->addWidget(b);
  gridOrders = new TDataGrid(this);
  LMsg = new QLabel;
  gridLines = new TDataGrid(this);
  gridLines->setMultiSelect(true);
  v->addWidget(gridOrders, 1);
  v->addWidget(LMsg);
  v->addWidget(gridLines, 1);
  SetupGridColumns(gridOrders, {{"ghs_name", "供货商名称", 150},
                                {"gl_djh", "单据号", 120},
                                {"j_jhrq", "开单日期", 85},
                                {"ck_name", "入库仓库", 80},
                                {"j_yfje", "订单金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                {"j_checker", "审核人", 70},
                                {"j_chkrq", "审核时间", 85},
                                {"u_name", "经办人", 70},
                                {"a_name", "操作员", 70},
                                {"j_note", "备注", 120}});
  ShowRowCountFooter(gridOrders, QStringLiteral("ghs_name"));
  QList<TColumnSpec> lines = {{"gl_djh", "单据号", 120}};
  lines << OrderLineColumns(true);
  SetupGridColumns(gridLines, lines);
  ShowRowCountFooter(gridLines, QStringLiteral("gl_djh"));
  FillWarehouses(comCk3, true);
  connect(search, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  connect(rMxb, &QCheckBox::toggled, this, [this] { btnSearch3Click(); });
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  gridOrders->onCurrentRowChanged = [this](int) { setCgsp(); };
  gridLines->onContextMenu = [this](QMenu& menu, int) {
    if (rMxb->isChecked()) menu.addAction(QStringLiteral("添加选中商品(&Z)"), this, [this] { btnOKClick(); });
  };
  btnSearch3Click();
}

void TF_Cgjh_ImportDD::btnSearch3Click() {
  TApprovedOrderQuery f;
  f.from = tdate31->dateText();
  f.to = tdate32->dateText();
  f.warehouseSn = KeyOf(comCk3);
  f.key = tKey3->text();
  f.showCompleted = chkWc->isChecked();
  f.details = rMxb->isChecked();
  TQuery q;
  OpenApprovedOrders(q, f);
  gridOrders->setVisible(!f.details);
  LMsg->setVisible(!f.details);
  if (f.details) {
    FillGrid(gridLines, std::move(q));
    return;
  }
  FillGrid(gridOrders, std::move(q));
  setCgsp();
}

void TF_Cgjh_ImportDD::setCgsp() {
  const int row = gridOrders->currentRow();
  const QString number = row < 0 ? QString() : gridOrders->value(row, QStringLiteral("gl_djh")).toString();
  LMsg->setText(row < 0 ? QString() : number + QLatin1Char(' ') + gridOrders->value(row, QStringLiteral("ck_name")).toString());
  TQuery q;
  OpenQuery(q, PurchaseOrderLinesSql(), {number});
  FillGrid(gridLines, std::move(q));
}

void TF_Cgjh_ImportDD::btnOKClick() {
  TOrderImportResult r;
  try {
    if (rMxb->isChecked()) {
      QList<qint64> ids;
      for (int row : gridLines->selectedRows()) ids << gridLines->value(row, QStringLiteral("id")).toLongLong();
      if (ids.isEmpty()) return;
      r = ImportOrderLines(receipt_, date_, ids, chkYssl->isChecked());
    } else {
      const int row = gridOrders->currentRow();
      if (row < 0) return;
      r = ImportWholeOrder(receipt_, date_, gridOrders->value(row, QStringLiteral("gl_djh")).toString(),
                           chkYssl->isChecked());
    }
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  if (onImported) onImported(r);
  accept();
}

void RegisterPurchaseOrderForms() {
  RegisterForm(QStringLiteral("TF_Cgd"), [](QWidget* o) -> QDialog* { return new TF_Cgd(o); });
}
