#include "purchasing/cgjh.h"
#include "purchasing/cgrk.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docpendinglist.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "platform/apperror.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchaseprint.h"
#include "purchasing/purchasestaging.h"
#include "purchasing/purchasewindow.h"
#include "document/docmenus.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/cgth.h"
#include "purchasing/jthcx.h"
#include "purchasing/modidatejh.h"
#include "base/contracts.h"
#include "forms/pickers.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/xlsxexport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

bool On(const QString& s) { return IsTrueText(s); }

QList<TColumnSpec> LineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80},   {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  c << TColumnSpec{"jh_dj", "单价", 75, ColumnKind::Money, true, false, ColumnView::CostPrice}
    << TColumnSpec{"jh_sl", "数量", 65, ColumnKind::Qty, true, true};
  if (On(Session().TaxInclusiveEnabled))
    c << TColumnSpec{"jh_tax", "税率", 60, ColumnKind::Rate, true, false, ColumnView::CostPrice}
      << TColumnSpec{"jh_taxdj", "含税单价", 75, ColumnKind::Money, true, false, ColumnView::CostPrice};
  if (On(Session().DiscountEnabled))
    c << TColumnSpec{"jh_dzl", "折扣", 60, ColumnKind::Rate, true, false, ColumnView::CostPrice}
      << TColumnSpec{"dj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice};
  if (On(Session().TaxInclusiveEnabled))
    c << TColumnSpec{"jh_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice}
      << TColumnSpec{"jh_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::CostPrice};
  c << TColumnSpec{"jh_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice}
    << TColumnSpec{"jh_bz", "备注", 80};
  if (On(Session().ExtraRemarks)) c << TColumnSpec{"jh_bz2", "补充备注", 80};
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

// The grid column a typed edit changes, as the line arithmetic names it.
QString EditField(const QString& column) {
  static const QHash<QString, QString> m = {{"jh_dj", "dj"}, {"jh_sl", "sl"}, {"jh_tax", "tax"},
                                            {"jh_taxdj", "taxdj"}, {"jh_dzl", "dzl"}};
  return m.value(column.toLower());
}

QString KeyOf(const QComboBox* box) { return box->currentIndex() >= 0 ? ComboItemKey(box, box->currentIndex()) : QString(); }

}  // namespace

TF_Cgjh::TF_Cgjh(QWidget* owner) : TDocWindow(owner) {
  pages = setUpTabs(QStringLiteral("F_Cgjh"), QStringLiteral("采购进货"), [this] { btnSearch2Click(); });
  buildEntryTab();
  buildPendingTab();
}

void TF_Cgjh::buildEntryTab() {
  cxTab1 = new QWidget;
  pages->addTab(cxTab1, QStringLiteral("采购进货"));
  auto* v = new QVBoxLayout(cxTab1);
  auto* head = new QGridLayout;
  v->addLayout(head);
  auto label = [](const char* t) { return new QLabel(QString::fromUtf8(t)); };
  jsn = new QLabel;
  tghs = new QComboBox;
  comCk = new QComboBox;
  dateCg = new TDateEdit(QDate::currentDate());
  dateJh = new TDateEdit(QDate::currentDate());
  Ljhrq = label("到货日期：");
  comUser = new QComboBox;
  tyfje = new TCurrencyEdit;
  tyfje->setReadOnly(true);
  tsfje = new TCurrencyEdit;
  comJsfs = new QComboBox;
  comJsfs->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  comYhzh = new QComboBox;
  tnote = new QLineEdit;
  tsn2 = new QLineEdit;
  chkZj = new QCheckBox(QStringLiteral("直接入库"));
  btnUser = new QPushButton(QStringLiteral("..."));
  btnUser->setMaximumWidth(28);
  btnUser->setToolTip(QStringLiteral("选择经办人"));
  btnSeleGhs = new QPushButton(QStringLiteral("..."));
  btnSeleGhs->setMaximumWidth(28);
  btnSeleGhs->setToolTip(QStringLiteral("查找供货商(F2)"));
  btnHt = new QPushButton(QStringLiteral("添加合同"));
  LHtMsg = new QLabel;
  tfpno = new QLineEdit;
  tfpje = new TCurrencyEdit;
  tyf = new TCurrencyEdit;
  tbzf = new TCurrencyEdit;
  chkYf = new QCheckBox(QStringLiteral("我方付费"));
  FilterKeyEdit(tsn2);
  FilterKeyEdit(tfpno);
  auto withButton = [](QWidget* w, QWidget* b) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(w, 1);
    box->addWidget(b);
    return box;
  };
  head->addWidget(label("单号："), 0, 0);
  head->addWidget(jsn, 0, 1);
  head->addWidget(label("供货商："), 0, 2);
  head->addLayout(withButton(tghs, btnSeleGhs), 0, 3);
  head->addWidget(label("收货仓库："), 0, 4);
  head->addWidget(comCk, 0, 5);
  head->addWidget(label("开单日期："), 1, 0);
  head->addWidget(dateCg, 1, 1);
  head->addWidget(Ljhrq, 1, 2);
  head->addWidget(dateJh, 1, 3);
  head->addWidget(label("经办人："), 1, 4);
  head->addLayout(withButton(comUser, btnUser), 1, 5);
  head->addWidget(label("备注："), 2, 0);
  head->addWidget(tnote, 2, 1, 1, 3);
  head->addWidget(label("原始单号："), 2, 4);
  head->addWidget(tsn2, 2, 5);
  Lfp = label("发票号码：");
  Lfpje = label("发票金额：");
  head->addWidget(Lfp, 3, 0);
  head->addWidget(tfpno, 3, 1);
  head->addWidget(Lfpje, 3, 2);
  head->addWidget(tfpje, 3, 3);
  Lyf = label("运费：");
  Lbzf = label("包装费：");
  auto* freight = new QHBoxLayout;
  freight->addWidget(Lyf);
  freight->addWidget(tyf);
  freight->addWidget(Lbzf);
  freight->addWidget(tbzf);
  freight->addWidget(chkYf);
  head->addLayout(freight, 3, 4, 1, 2);
  auto* contract = new QHBoxLayout;
  contract->addWidget(btnHt);
  contract->addWidget(LHtMsg, 1);
  head->addLayout(contract, 4, 0, 1, 4);
  buildSupplierPanel(cxTab1);
  head->setColumnStretch(3, 1);
  head->setColumnStretch(5, 1);

  auto* btns = new QHBoxLayout;
  v->addLayout(btns);
  btnAddOld = new QPushButton(QStringLiteral("老商品添加(F2)"));
  btnModi = new QPushButton(QStringLiteral("修改"));
  btnDel = new QPushButton(QStringLiteral("删除"));
  btnPrin = new QPushButton(QStringLiteral("预览单据(&X)"));
  btnAddNew = new QPushButton(QStringLiteral("新商品添加(F9)"));
  btnInOut = new QPushButton(QStringLiteral("导入、导出"));
  auto* inOut = new QMenu(btnInOut);
  inOut->addAction(QStringLiteral("从Excel导入采购进货单(&E)"), this, [this] { btnImportClick(); });
  inOut->addAction(QStringLiteral("导出采购进货单到Excel(&X)"), this, [this] { btnExportClick(); });
  btnInOut->setMenu(inOut);
  for (QPushButton* b : {btnAddOld, btnAddNew, btnModi, btnDel, btnInOut, btnPrin}) btns->addWidget(b);
  btnImportDD = new QPushButton(QStringLiteral("导入订单"));
  btns->addWidget(btnImportDD);
  connect(btnImportDD, &QPushButton::clicked, this, [this] { btnImportDDClick(); });
  btns->addStretch();

  cxGridView = new TDataGrid(cxTab1);
  cxGridView->setObjectName(QStringLiteral("cxGridView"));
  v->addWidget(RzPanelGhs);
  v->addWidget(cxGridView, 1);
  RzPanel_Tm = new TBarcodePanel(cxTab1);
  v->addWidget(RzPanel_Tm);

  auto* bottom = new QHBoxLayout;
  v->addLayout(bottom);
  bottom->addWidget(label("应付金额："));
  bottom->addWidget(tyfje);
  bottom->addWidget(label("实付金额："));
  bottom->addWidget(tsfje);
  bottom->addWidget(comJsfs);
  bottom->addWidget(label("付款账户："));
  bottom->addWidget(comYhzh);
  bottom->addWidget(chkZj);
  bottom->addStretch();
  btnOK = new QPushButton(QStringLiteral("保存(F5)"));
  btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
  bottom->addWidget(btnOK);
  bottom->addWidget(btnExit);

  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrin_XClick(); });
  connect(btnAddNew, &QPushButton::clicked, this, [this] { btnAddNewClick(); });
  connect(btnUser, &QPushButton::clicked, this, [this] { btnUserClick(); });
  connect(btnHt, &QPushButton::clicked, this, [this] { btnHtClick(); });
  connect(btnSeleGhs, &QPushButton::clicked, this, [this] { btnGhsClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  connect(tghs, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) Session().PickSupplierSn = ComboItemKey(tghs, i);
  });
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  cxGridView->onCellEdited = [this](int r, const QString& f, const QVariant& val) { gridCellEdited(r, f, val); };
  RzPanel_Tm->onEnter = [this](const QString& code) { tSptmEnter(code); };
}

void TF_Cgjh::buildPendingTab() {
  TPendingCommands c;
  c.caption = QStringLiteral("待审核采购单");
  c.approveCaption = QStringLiteral("单据审核");
  c.dateCaption = QStringLiteral("修改");
  c.search = [this] { btnSearch2Click(); };
  c.view = [this] { btn_ChaKanClick(); };
  c.approveOne = [this] { btnRCheckClick(); };
  c.approveAll = [this] { btn_CheckClick(); };
  c.deleteDoc = [this] { btn_DeleClick(); };
  c.changeDate = [this] { btn_DateClick(); };
  c.printAll = [this] { btn_LxdyClick(); };
  c.print = [this] { btn_PrinClick(); };
  c.exportList = [this] { btn_ExportClick(); };
  c.addLine = [this] { btnTab2AddClick(); };
  c.modiLine = [this] { btnTab2ModiClick(); };
  c.delLine = [this] { btnDeleClick(); };
  c.approveMenuCaption = QStringLiteral("单据审核(&W)");
  c.mayApprove = [] { return HasRight(QStringLiteral("cggl"), 6); };
  c.mayDelete = [] { return HasRight(QStringLiteral("cggl"), 17); };
  c.linesEnabled = [this] { return btnTab2Add->isEnabled(); };
  c.mayDeleteLine = [this] { return btnDele->isEnabled(); };
  const TPendingTab t = BuildPendingTab(pages, this, c);
  cxTab2 = t.page;
  tchkKey = t.key;
  tGhsName2 = t.supplier;
  RzPanel_Ghs2 = t.panel;
  btn_ChaKan = t.view;
  btnRCheck = t.approveOne;
  btn_Check = t.approveAll;
  btn_Dele = t.deleteDoc;
  btn_Date = t.changeDate;
  btn_Date->setToolTip(QStringLiteral("修改开单日期"));
  btn_Lxdy = t.printAll;
  btn_Prin = t.print;
  btn_Export = t.exportList;
  btnTab2Add = t.addLine;
  btnTab2Modi = t.modiLine;
  btnDele = t.delLine;
  cxGrid2View = t.list;
  cxGrid3View = t.lines;
  SetupGridColumns(cxGrid2View, {{"j_sn", "单号", 120},
                                 {"j_jhrq", "日期", 85},
                                 {"ghs_name", "供货商", 150},
                                 {"ck_name", "仓库", 80},
                                 {"j_yfje", "应付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                 {"j_sfje", "实付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                 {"wfje", "未付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                 {"u_name", "经办人", 70},
                                 {"a_name", "操作员", 70},
                                 {"j_note", "备注", 120}});
  ShowRowCountFooter(cxGrid2View, QStringLiteral("j_sn"));
  cxGrid2View->onCurrentRowChanged = [this](int) { setShspList(); };
  cxGrid3View->onCellEdited = [this](int r, const QString& f, const QVariant& val) { pendingCellEdited(r, f, val); };
  attachMenus();
}

void TF_Cgjh::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Cgjh::FormActivate() {
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cgjh");
  SetupGridColumns(cxGridView, LineColumns(false));
  SetupGridColumns(cxGrid3View, LineColumns(true));
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  if (comUser->count() > 0) comUser->setCurrentIndex(0);
  FillSettleModeCombo(comJsfs, QStringLiteral("cg"));
  FillPurchaseWarehouses(comCk);
  FillComboBoxLookup(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QStringLiteral("id"),
                     QStringLiteral("yh_sn"));
  FillComboBoxLookup(tghs, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                     QStringLiteral("ghs_sn"));
  chkZj->setVisible(PurchaseStockInLater());
  btnImportDD->setVisible(On(s.PurchaseOrdersEnabled));
  Ljhrq->setVisible(On(s.ProductionPlanEnabled));
  dateJh->setVisible(On(s.ProductionPlanEnabled));
  const bool entry = entryAllowed();
  for (QWidget* w : std::initializer_list<QWidget*>{btnAddOld, btnModi, btnDel, RzPanel_Tm}) w->setEnabled(entry);
  btnRCheck->setVisible(HasRight(QStringLiteral("cggl"), 6));
  btn_Check->setVisible(HasRight(QStringLiteral("cggl"), 6));
  btn_Dele->setVisible(HasRight(QStringLiteral("cggl"), 17));
  btnAddNew->setVisible(entry && HasRight(QStringLiteral("cggl"), 18));
  btnInOut->setEnabled(entry);
  btnHt->setEnabled(entry);
  btn_Date->setVisible(s.CanChangeDocDate);
  const bool invoices = On(s.InvoicesEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{Lfp, tfpno, Lfpje, tfpje}) w->setVisible(invoices);
  const bool courier = On(s.CourierPrintEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{Lyf, tyf, Lbzf, tbzf, chkYf}) w->setVisible(courier);
  chkYf->setChecked(s.FreightPayerDefault == QLatin1String("0"));
  const bool contracts = On(s.ContractsEnabled);
  btnHt->setVisible(contracts);
  LHtMsg->setVisible(contracts);
  RzPanelGhs->hide();
  dateCg->blockSignals(true);
  dateCg->setDate(QDate::currentDate());
  dateCg->blockSignals(false);
  initTab();
}

void TF_Cgjh::initTab() {
  TSessionState& s = Session();
  btnOK->setEnabled(true);
  pages->setCurrentIndex(0);
  tsn2->clear();
  tfpno->clear();
  tfpje->setValue(0);
  tyf->setValue(0);
  tbzf->setValue(0);
  LHtMsg->clear();
  s.DialogArgument.clear();
  RzPanelGhs->hide();
  acceptedDate_ = ResetPurchaseHeader({tghs, comCk, comUser, dateCg, tyfje, tsfje, tnote, comYhzh},
                                      s.DocDateDefault != QLatin1String("0"));
  number_ = EntryDocNo(PurchaseDocSpec(), acceptedDate_);
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
  comJsfs->setCurrentIndex(qBound(0, s.PaymentModeDefault.toInt(), qMax(0, comJsfs->count() - 1)));
  dateJh->setDate(dateCg->date().addDays(30));
  chkZj->setChecked(false);
}

bool TF_Cgjh::entryAllowed() const { return HasRight(QStringLiteral("cggl"), 1); }

void TF_Cgjh::openGridViewData(const QString& number) {
  const qint64 keep = CurrentRowId(cxGridView);
  TQuery q;
  OpenQuery(q, PurchaseDraftLinesSql(), {number, Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), keep);
  setButtons();
}

void TF_Cgjh::setButtons() {
  const bool lines = cxGridView->rowCount() > 0;
  btnModi->setVisible(lines);
  btnDel->setVisible(lines);
  btnPrin->setVisible(lines && !On(Session().NoPrintBeforeSave));
}

void TF_Cgjh::updateBottomJe() {
  ShowPurchaseDue(tyfje, tsfje, PurchaseDueOfNumber(number_));
}

TPurchaseHeaderInput TF_Cgjh::entryInput() const {
  TPurchaseHeaderInput in;
  ReadPurchaseHeader(in, number_, {tghs, comCk, comUser, dateCg, tyfje, tsfje, tnote, comYhzh});
  in.arrivalDate = dateJh->dateText();
  in.settleMode = qMax(0, comJsfs->currentIndex());
  in.originalNo = tsn2->text();
  in.directStockInShown = chkZj->isVisible();
  in.directStockIn = chkZj->isChecked();
  in.invoiceNo = tfpno->text();
  in.invoiceAmount = tfpje->value();
  in.freight = tyf->value();
  in.packing = tbzf->value();
  in.ourFreight = chkYf->isChecked();
  in.contractSn = Session().DialogArgument;
  return in;
}

void TF_Cgjh::btnOKClick() {
  if (!btnOK->isEnabled()) return;
  btnOK->setEnabled(false);
  const TSaveResult r = SavePurchaseReceipt(entryInput());
  btnOK->setEnabled(true);
  // The contract now belongs to the saved receipt.
  if (r.saved) Session().DialogArgument.clear();
  if (r.saved && On(Session().AutoPrintPurchaseOnSave)) {
    try {
      PrintSavedPurchase(r.number, this);
    } catch (const std::exception& e) {
      ShowInfo(ExceptionText(e));
    }
  }
  if (r.saved) initTab();
}

void TF_Cgjh::btnAddOldClick() {
  if (!entryAllowed()) return;
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cgjh");
  number_ = RunPurchasePicker(this, {number_, false, dateCg->dateText(), KeyOf(comCk), s.PickSupplierSn});
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
  comUser->setFocus();
}

void TF_Cgjh::btnAddNewClick() {
  if (btnAddNew->isHidden() || !entryAllowed()) return;
  TSessionState& s = Session();
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    s.EditMode = QStringLiteral("cgjh_new");
    const QString n = RunPurchaseLineEditor(this, {PurchaseLineMode::NewLine, s.PickedGoodsSn, 0, number_,
                                                   dateCg->dateText(), KeyOf(comCk), s.PickSupplierSn});
    if (!n.isEmpty()) number_ = n;
    jsn->setText(number_);
  }
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgjh::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !entryAllowed()) return;
  TSessionState& s = Session();
  const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  s.EditMode = QStringLiteral("cgjh");
  s.PickedGoodsSn = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  RunPurchaseLineEditor(this, {PurchaseLineMode::EntryLine, s.PickedGoodsSn, id, number_, dateCg->dateText(),
                               KeyOf(comCk), s.PickSupplierSn});
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgjh::btnUserClick() {
  TSessionState& s = Session();
  s.PickerCaller = QStringLiteral("jh");
  TF_User2 dlg(TPickerTarget{QStringLiteral("jh"), comUser, nullptr}, this);
  RunModal(&dlg);
  s.PickerCaller.clear();
}

void TF_Cgjh::btnHtClick() {
  if (!entryAllowed()) return;
  TSessionState& s = Session();
  s.CallerModule = QStringLiteral("0");  // a supplier's contract
  if (s.DialogArgument.isEmpty()) {
    s.EditMode = QStringLiteral("cgddadd");
    LHtMsg->clear();
    if (RunRegisteredForm(QStringLiteral("TF_Htgl_Sele"), this) && !s.DialogArgument.isEmpty())
      LHtMsg->setText(QStringLiteral("合同编号：") + s.DialogArgument);
  } else {
    s.EditMode = QStringLiteral("modi");
    RunRegisteredForm(QStringLiteral("TF_Htgl_Sele"), this);
  }
  s.EditMode.clear();
}

void TF_Cgjh::btnImportClick() {
  if (!entryAllowed()) return;
  RunRegisteredForm(QStringLiteral("TF_Cgjh_Import"), this);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgjh::btnExportClick() {
  if (cxGridView->rowCount() == 0) return;
  const QString path = ChooseXlsxFile();
  if (path.isEmpty()) return;
  try {
    ExportGridToXlsx(*cxGridView, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgjh::done(int r) {
  TDocWindow::done(r);
  // A contract made for a receipt that was never saved has nothing to belong to.
  TSessionState& s = Session();
  if (!s.DialogArgument.isEmpty()) {
    DeleteContract(s.DialogArgument);
    s.DialogArgument.clear();
  }
}

void TF_Cgjh::btnDelClick() {
  const qint64 id = CurrentRowId(cxGridView);
  if (!id || !entryAllowed()) return;
  if (!AskYesNo(PurchaseDocSpec().texts.askDeleteLine)) return;
  ExecSql(QStringLiteral("delete from tzb_jhsp where id=? and a_name=?"), {id, Session().CurOperatorName});
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgjh::tSptmEnter(const QString& code) {
  const TPurchaseScan r = ScanPurchaseBarcode(code, number_, dateCg->dateText(), RzPanel_Tm->actNoDuplicates->isChecked());
  if (r.number != number_) {
    number_ = r.number;
    jsn->setText(number_);
  }
  if (r.clearField) RzPanel_Tm->tSptm->clear();
  if (!r.added) return;
  TQuery q;
  OpenQuery(q, PurchaseDraftLinesSql(), {number_, Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), r.lineId);
  setButtons();
  updateBottomJe();
  if (RzPanel_Tm->actOpenEditor->isChecked()) btnModiClick();
}

void TF_Cgjh::dateCgChange() {
  if (!EntryDateChanged(PurchaseDocSpec(), dateCg, &acceptedDate_, &number_)) return;
  jsn->setText(number_);
  openGridViewData(number_);
}

void TF_Cgjh::gridCellEdited(int row, const QString& field, const QVariant& value) {
  const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  if (id && !f.isEmpty()) EditPurchaseLine(id, f, value.toString(), false);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgjh::btnPrin_XClick() {
  if (cxGridView->rowCount() == 0 || On(Session().NoPrintBeforeSave)) return;
  try {
    TReport report;
    PreparePurchaseEntryPrint(report, entryInput(), ChoosePurchaseTemplate(this));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgjh::btn_ChaKanClick() {
  const QString number = selectedPending();
  if (number.isEmpty()) return;
  try {
    TReport report;
    PrepareStoredPurchasePrint(report, number, ChoosePurchaseTemplate(this));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgjh::btn_LxdyClick() {
  QStringList numbers;
  for (int r = 0; r < cxGrid2View->rowCount(); ++r) numbers << cxGrid2View->value(r, QStringLiteral("j_sn")).toString();
  if (numbers.isEmpty()) return;
  try {
    PrintPurchaseList(numbers);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

QString TF_Cgjh::selectedPending() const { return SelectedDocNumber(cxGrid2View, QStringLiteral("j_sn")); }

void TF_Cgjh::btnSearch2Click() {
  ReloadPendingList(cxGrid2View, PendingPurchaseSql(),
                    {SanitizeText(tchkKey->text().trimmed()), SupplierFilterText(tGhsName2->text())},
                    QStringLiteral("j_sn"));
  setShspList();
}

void TF_Cgjh::setShspList() {
  ShowPendingLines(cxGrid3View, PendingPurchaseLinesSql(), selectedPending());
  const bool any = cxGrid2View->rowCount() > 0;
  btnTab2Add->setEnabled(any && HasRight(QStringLiteral("cggl"), 16));
  btnTab2Modi->setEnabled(any);
  btnDele->setEnabled(any && HasRight(QStringLiteral("cggl"), 17));
}

void TF_Cgjh::btnRCheckClick() {
  const QString number = selectedPending();
  if (number.isEmpty() || !HasRight(QStringLiteral("cggl"), 6)) return;
  if (!AskYesNo(PurchaseDocSpec().texts.askApproveOne)) return;
  ApprovePurchaseNumber(number);
  btnSearch2Click();
}

void TF_Cgjh::btn_CheckClick() {
  if (cxGrid2View->rowCount() == 0 || !HasRight(QStringLiteral("cggl"), 6)) return;
  if (!AskYesNo(PurchaseDocSpec().texts.askApproveAll)) return;
  ApproveAllPurchases(ListedDocs(cxGrid2View, QStringLiteral("j_sn"), QStringLiteral("j_jhrq")));
  btnSearch2Click();
}

void TF_Cgjh::btn_DeleClick() {
  const QString number = selectedPending();
  if (number.isEmpty()) return;
  DeletePendingDoc(PurchaseDocSpec(), number);
  btnSearch2Click();
}

void TF_Cgjh::btnDeleClick() {
  const QString number = selectedPending();
  const qint64 id = CurrentRowId(cxGrid3View);
  if (number.isEmpty() || !id) return;
  DeletePendingLine(PurchaseDocSpec(), number, id);
  btnSearch2Click();
}

void TF_Cgjh::btnTab2ModiClick() {
  const QString number = selectedPending();
  const int row = cxGrid3View->currentRow();
  if (number.isEmpty() || row < 0 || !CheckPendingLineRight(PurchaseDocSpec())) return;
  TSessionState& s = Session();
  const qint64 id = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  s.EditMode = QStringLiteral("cgjh_modish");
  s.DocFormKind = QStringLiteral("cgjhsh");
  s.PickedGoodsSn = cxGrid3View->value(row, QStringLiteral("g_sn")).toString();
  RunPurchaseLineEditor(this, {PurchaseLineMode::PendingLine, s.PickedGoodsSn, id, number, QString(),
                               cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString(),
                               cxGrid2View->currentValue(QStringLiteral("ghs_sn")).toString()});
  s.DocFormKind = QStringLiteral("cgjh");
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  btnSearch2Click();
}

void TF_Cgjh::btnTab2AddClick() {
  const QString number = selectedPending();
  if (number.isEmpty() || !CheckPendingLineRight(PurchaseDocSpec())) return;
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cgjhsh");
  RunPurchasePicker(this, {number, true, cxGrid2View->currentValue(QStringLiteral("j_jhrq")).toString(),
                           cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString(),
                           cxGrid2View->currentValue(QStringLiteral("ghs_sn")).toString()});
  s.DocFormKind = QStringLiteral("cgjh");
  btnSearch2Click();
}

void TF_Cgjh::btn_ExportClick() { ExportShownList(cxGrid2View); }

void TF_Cgjh::btn_PrinClick() {
  if (selectedPending().isEmpty()) return;
  try {
    PrintListGrid(QStringLiteral("cgjhdsh"), *cxGrid2View, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgjh::btn_DateClick() {
  const QString no = selectedPending();
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  number_ = RunPendingHeaderChange(this, QStringLiteral("cgjh"), no, PurchaseDocSpec(), number_, dateCg->dateText());
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
  btnSearch2Click();
}

void TF_Cgjh::attachMenus() {
  AttachEntryLinesMenu(cxGridView, this,
                       {[this] { return entryAllowed(); }, [this] { btnAddOldClick(); }, [this] { btnModiClick(); },
                        [this] { btnDelClick(); }, [this] { btnPrin_XClick(); }, RzPanel_Tm});
}

void TF_Cgjh::buildSupplierPanel(QWidget* parent) {
  RzPanelGhs = new QFrame(parent);
  RzPanelGhs->setFrameShape(QFrame::StyledPanel);
  RzPanelGhs->setMinimumHeight(220);
  auto* v = new QVBoxLayout(RzPanelGhs);
  auto* top = new QHBoxLayout;
  tGhsKey = new QLineEdit(RzPanelGhs);
  FilterKeyEdit(tGhsKey);
  auto* ok = new QPushButton(QStringLiteral("确定(F5)"), RzPanelGhs);
  auto* add = new QPushButton(QStringLiteral("添加(F8)"), RzPanelGhs);
  auto* modi = new QPushButton(QStringLiteral("修改(F9)"), RzPanelGhs);
  auto* close = new QPushButton(QStringLiteral("退出(Esc)"), RzPanelGhs);
  top->addWidget(new QLabel(QStringLiteral("查找供货商(F2)："), RzPanelGhs));
  top->addWidget(tGhsKey, 1);
  for (QPushButton* b : {ok, add, modi, close}) {
    b->setAutoDefault(false);
    top->addWidget(b);
  }
  add->setVisible(HasRight(QStringLiteral("qtcz"), 2));
  modi->setVisible(HasRight(QStringLiteral("qtcz"), 2));
  v->addLayout(top);
  gridGhs = new TDataGrid(RzPanelGhs);
  SetupGridColumns(gridGhs, {{"ghs_sn", "编号", 70},
                             {"ghs_name", "供货商名称", 180},
                             {"ghs_lxr", "联系人", 70},
                             {"ghs_tele", "联系电话", 100},
                             {"ghs_address", "联系地址", 200},
                             {"gt_name", "供货商类型", 90}});
  v->addWidget(gridGhs, 1);
  connect(tGhsKey, &QLineEdit::textChanged, this, [this](const QString& t) { filterSuppliers(t); });
  connect(ok, &QPushButton::clicked, this, [this] { btnGhsOKClick(); });
  connect(close, &QPushButton::clicked, RzPanelGhs, &QWidget::hide);
  connect(add, &QPushButton::clicked, this, [this] {
    RunRegisteredForm(QStringLiteral("TF_Ghsgl_Add"), this);
    FillComboBoxLookup(tghs, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                       QStringLiteral("ghs_sn"));
    filterSuppliers(tGhsKey->text());
  });
  connect(modi, &QPushButton::clicked, this, [this] {
    if (gridGhs->currentRow() < 0) return;
    Session().PickSupplierSn = gridGhs->currentValue(QStringLiteral("ghs_sn")).toString();
    RunRegisteredForm(QStringLiteral("TF_Ghsgl_Modi"), this);
    filterSuppliers(tGhsKey->text());
  });
  gridGhs->onDoubleClick = [this](int) { btnGhsOKClick(); };
  gridGhs->onEnterKey = [this](int) {
    btnGhsOKClick();
    return true;
  };
  RzPanelGhs->hide();
}

void TF_Cgjh::btnGhsClick() {
  RzPanelGhs->show();
  tGhsKey->clear();
  filterSuppliers(QString());
  tGhsKey->setFocus();
}

void TF_Cgjh::filterSuppliers(const QString& text) {
  TQuery q;
  OpenQuery(q, PurchaseSupplierSearchSql(), {SanitizeText(text.trimmed())});
  FillGrid(gridGhs, std::move(q));
}

void TF_Cgjh::btnGhsOKClick() {
  const int row = gridGhs->currentRow();
  if (row < 0) return;
  const int i = tghs->findText(gridGhs->value(row, QStringLiteral("ghs_name")).toString());
  if (i >= 0) tghs->setCurrentIndex(i);
  Session().PickSupplierSn = gridGhs->value(row, QStringLiteral("ghs_sn")).toString();
  RzPanelGhs->hide();
}

void TF_Cgjh::pendingCellEdited(int row, const QString& field, const QVariant& value) {
  const qint64 id = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  if (id && !f.isEmpty()) EditPurchaseLine(id, f, value.toString(), true, selectedPending());
  btnSearch2Click();
}

const TDocSpec& TF_Cgjh::docSpec() const { return PurchaseDocSpec(); }

bool TF_Cgjh::FormKeyDown(int key) {
  const bool entryTab = pages->currentIndex() == 0;
  if (!entryTab && RzPanel_Ghs2->handleKey(key)) return true;
  switch (key) {
    case Qt::Key_F2:
      if (entryTab && RzPanelGhs->isVisible())
        tGhsKey->setFocus();
      else
        entryTab ? btnAddOldClick() : btnSearch2Click();
      return true;
    case Qt::Key_F9:
      if (entryTab) btnAddNewClick();
      return entryTab;
    case Qt::Key_Escape:
      if (entryTab && RzPanelGhs->isVisible()) {
        RzPanelGhs->hide();
        return true;
      }
      return false;
    case Qt::Key_F5:
      if (entryTab && RzPanelGhs->isVisible())
        btnGhsOKClick();
      else if (entryTab)
        btnOKClick();
      return entryTab;
    default:
      return false;
  }
}

void TF_Cgjh::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void RegisterPurchaseForms() {
  RegisterForm(QStringLiteral("TF_Cgjh"), [](QWidget* o) -> QDialog* { return new TF_Cgjh(o); });
  RegisterCgrk();
  RegisterPurchaseReturnForm();
  RegisterPurchasePickers();
  RegisterPurchaseQueryForm();
  RegisterPendingChangeForm();
}
