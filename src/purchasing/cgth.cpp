#include "purchasing/cgth.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docpendinglist.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "ledger/stockpost.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/cgthcheck.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchaseprint.h"
#include "purchasing/purchasereturn.h"
#include "purchasing/purchasewindow.h"
#include "document/docmenus.h"

#include <QComboBox>
#include <QDate>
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

bool On(const QString& s) { return IsTrueText(s); }
QString KeyOf(const QComboBox* box) { return box->currentIndex() >= 0 ? ComboItemKey(box, box->currentIndex()) : QString(); }

QList<TColumnSpec> LineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80},   {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  c << TColumnSpec{"th_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice};
  if (On(Session().DiscountEnabled))
    c << TColumnSpec{"th_dzl", "打折率", 60, ColumnKind::Rate, false, false, ColumnView::CostPrice};
  c << TColumnSpec{"th_sl", "数量", 65, ColumnKind::Qty, false, true};
  if (On(Session().TaxInclusiveEnabled))
    c << TColumnSpec{"th_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice}
      << TColumnSpec{"th_tax", "税率", 60, ColumnKind::Rate, false, false, ColumnView::CostPrice}
      << TColumnSpec{"th_taxdj", "含税单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice}
      << TColumnSpec{"th_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::CostPrice};
  c << TColumnSpec{"th_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice}
    << TColumnSpec{"th_bz", "备注", 80};
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

}  // namespace

TF_Cgth::TF_Cgth(QWidget* owner) : TDocWindow(owner) {
  pages = setUpTabs(QStringLiteral("F_Cgth"), QStringLiteral("采购退货"), [this] { btnSearch2Click(); });
  auto* tab1 = new QWidget;
  pages->addTab(tab1, QStringLiteral("采购退货"));
  auto* v = new QVBoxLayout(tab1);
  auto* head = new QGridLayout;
  v->addLayout(head);
  auto label = [](const char* t) { return new QLabel(QString::fromUtf8(t)); };
  jsn = new QLabel;
  tghs = new QComboBox;
  comCk = new QComboBox;
  dateCg = new TDateEdit(QDate::currentDate());
  comUser = new QComboBox;
  tnote = new QLineEdit;
  tnote->setMaxLength(200);
  tfpno = new QLineEdit;
  tfpno->setMaxLength(32);
  tfpje = new TCurrencyEdit;
  tyfje = new TCurrencyEdit;
  tyfje->setReadOnly(true);
  tsfje = new TCurrencyEdit;
  comYhzh = new QComboBox;
  Lfp = label("发票号：");
  Lfpje = label("发票金额：");
  head->addWidget(label("单号："), 0, 0);
  head->addWidget(jsn, 0, 1);
  head->addWidget(label("供货商："), 0, 2);
  head->addWidget(tghs, 0, 3);
  head->addWidget(label("出货仓库："), 0, 4);
  head->addWidget(comCk, 0, 5);
  head->addWidget(label("退货日期："), 1, 0);
  head->addWidget(dateCg, 1, 1);
  head->addWidget(label("经办人："), 1, 2);
  head->addWidget(comUser, 1, 3);
  head->addWidget(label("备注："), 2, 0);
  head->addWidget(tnote, 2, 1, 1, 3);
  head->addWidget(Lfp, 1, 4);
  head->addWidget(tfpno, 1, 5);
  head->addWidget(Lfpje, 2, 4);
  head->addWidget(tfpje, 2, 5);
  head->setColumnStretch(3, 1);
  head->setColumnStretch(5, 1);
  auto* btns = new QHBoxLayout;
  v->addLayout(btns);
  btnAddOld = new QPushButton(QStringLiteral("添加商品(F2)"));
  btnModi = new QPushButton(QStringLiteral("修改"));
  btnDel = new QPushButton(QStringLiteral("删除"));
  btnZdth = new QPushButton(QStringLiteral("整单退货"));
  btnPrin = new QPushButton(QStringLiteral("打印单据(&W)"));
  btnPreview = new QPushButton(QStringLiteral("预览单据(&X)"));
  for (QPushButton* b : {btnAddOld, btnZdth, btnModi, btnDel, btnPrin, btnPreview}) btns->addWidget(b);
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrinClick(); });
  connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
  connect(btnZdth, &QPushButton::clicked, this, [this] { btnZdthClick(); });
  btns->addStretch();
  cxGridView = new TDataGrid(tab1);
  v->addWidget(cxGridView, 1);
  auto* bottom = new QHBoxLayout;
  v->addLayout(bottom);
  bottom->addWidget(label("应收金额："));
  bottom->addWidget(tyfje);
  bottom->addWidget(label("实收金额："));
  bottom->addWidget(tsfje);
  bottom->addWidget(label("余款记入应付帐款"));
  bottom->addWidget(label("收款账户："));
  bottom->addWidget(comYhzh);
  bottom->addStretch();
  btnOK = new QPushButton(QStringLiteral("保存(F5)"));
  btnCancel = new QPushButton(QStringLiteral("退出(Esc)"));
  bottom->addWidget(btnOK);
  bottom->addWidget(btnCancel);
  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  connect(tghs, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) Session().PickSupplierSn = ComboItemKey(tghs, i);
  });
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  cxGridView->onContextMenu = [this](QMenu& m, int row) {
    const bool entry = entryAllowed();
    m.addAction(QStringLiteral("增加商品(&W)"), this, [this] { btnAddOldClick(); })->setEnabled(entry);
    m.addAction(QStringLiteral("修改商品(&X)"), this, [this] { btnModiClick(); })->setEnabled(entry && row >= 0);
    m.addAction(QStringLiteral("删除商品(&Y)"), this, [this] { btnDelClick(); })->setEnabled(entry && row >= 0);
    if (entryPrintOffered()) {
      m.addSeparator();
      m.addAction(QStringLiteral("打印单据(&Y)"), this, [this] { btnPrinClick(); });
      m.addAction(QStringLiteral("预览单据(&Z)"), this, [this] { btnPreviewClick(); });
    }
  };

  TPendingCommands c;
  c.caption = QStringLiteral("待审核退货单");
  c.approveCaption = QStringLiteral("审核单据");
  c.dateCaption = QStringLiteral("更改");
  c.search = [this] { btnSearch2Click(); };
  c.view = [this] { btn_Chakan2Click(); };
  c.approveOne = [this] { btnRCheckClick(); };
  c.approveAll = [this] { btn_CheckClick(); };
  c.deleteDoc = [this] { btn_DeleClick(); };
  c.changeDate = [this] { btn_DateClick(); };
  c.printAll = [this] { btn_LxdyClick(); };
  c.print = [this] { btn_PrinClick(); };
  c.exportList = [this] { btn_ExportClick(); };
  c.addLine = [this] { btnAddClick(); };
  c.modiLine = [this] { btnTab2ModiClick(); };
  c.delLine = [this] { btnDeleClick(); };
  c.approveMenuCaption = QStringLiteral("审核单据(&W)");
  c.mayApprove = [] { return HasRight(QStringLiteral("cggl"), 7); };
  c.dateOrder = true;
  c.supplierLabel = true;
  pendingTab_ = BuildPendingTab(pages, this, c);
  const TPendingTab& t = pendingTab_;
  comSort = t.order;
  lblGhsName = t.lineSupplier;
  btnAdd = t.addLine;
  tchkKey = t.key;
  tGhsName = t.supplier;
  btnSearchGhs = t.supplierButton;
  RzPanel_Ghs2 = t.panel;
  btnRCheck = t.approveOne;
  btn_Check = t.approveAll;
  btn_Dele = t.deleteDoc;
  btn_Date = t.changeDate;
  btn_Export = t.exportList;
  btnTab2Modi = t.modiLine;
  btnDele = t.delLine;
  cxGrid6View = t.list;
  cxGrid7View = t.lines;
  SetupGridColumns(cxGrid6View, {{"gl_djh", "单据号", 120},
                                 {"th_thrq", "开单日期", 85},
                                 {"ghs_name", "供货商", 150},
                                 {"ck_name", "仓库名称", 80},
                                 {"th_yfje", "应收金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                 {"th_sfje", "实收金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                 {"th_kmmc", "结算方式", 80},
                                 {"u_name", "经办人", 70},
                                 {"a_name", "操作员", 70},
                                 {"th_note", "备注", 120}});
  ShowRowCountFooter(cxGrid6View, QStringLiteral("gl_djh"));
  cxGrid6View->onCurrentRowChanged = [this](int) { setShspList(); };
}

void TF_Cgth::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

bool TF_Cgth::entryAllowed() const { return HasRight(QStringLiteral("cggl"), 2); }

void TF_Cgth::FormActivate() {
  TSessionState& s = Session();
  ApplyFontSize(this);
  btnOK->setEnabled(true);
  if (wholeReturn_) {
    // Filled from a receipt before it was shown: only the lines are read again.
    wholeReturn_ = false;
    pages->setCurrentIndex(0);
    openGridViewData(number_);
    return;
  }
  SetupGridColumns(cxGridView, LineColumns(false));
  SetupGridColumns(cxGrid7View, LineColumns(true));
  FillComboBoxLookup(tghs, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                     QStringLiteral("ghs_sn"));
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  if (comUser->count() > 0) comUser->setCurrentIndex(0);
  FillPurchaseWarehouses(comCk);
  const bool entry = entryAllowed();
  for (QPushButton* b : {btnAddOld, btnModi, btnDel, btnZdth}) b->setEnabled(entry);
  btnRCheck->setVisible(HasRight(QStringLiteral("cggl"), 7));
  btn_Check->setVisible(HasRight(QStringLiteral("cggl"), 7));
  btn_Date->setVisible(s.CanChangeDocDate);
  const bool invoices = On(s.InvoicesEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{Lfp, tfpno, Lfpje, tfpje}) w->setVisible(invoices);
  tyfje->setVisible(s.CanSeeCostPrice);
  tsfje->setVisible(s.CanSeeCostPrice);
  initTab();
}

void TF_Cgth::initTab() {
  TSessionState& s = Session();
  btnOK->setEnabled(true);
  pages->setCurrentIndex(0);
  tyfje->setValue(0);
  tfpje->setValue(0);
  tfpno->clear();
  s.PickedSalesDocNo.clear();
  FillComboBoxLookup(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QStringLiteral("id"),
                     QStringLiteral("yh_sn"));
  s.DocFormKind = QStringLiteral("cgth");
  // A return's date always starts at today.
  acceptedDate_ = ResetPurchaseHeader({tghs, comCk, comUser, dateCg, tyfje, tsfje, tnote, comYhzh}, false);
  number_ = EntryDocNo(PurchaseReturnDocSpec(), acceptedDate_);
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgth::openGridViewData(const QString& number) {
  TQuery q;
  OpenQuery(q, PurchaseReturnDraftLinesSql(), {number, Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), CurrentRowId(cxGridView));
  setButtons();
}

void TF_Cgth::setButtons() {
  const bool lines = cxGridView->rowCount() > 0;
  btnModi->setVisible(lines);
  btnDel->setVisible(lines);
  btnPrin->setVisible(entryPrintOffered());
  btnPreview->setVisible(entryPrintOffered());
  // The supplier and the warehouse stay those of the lines entered.
  tghs->setEnabled(!lines);
  comCk->setEnabled(!lines);
}

void TF_Cgth::updateBottomJe() {
  setButtons();
  ShowPurchaseDue(tyfje, tsfje, PurchaseReturnDueOfNumber(number_));
}

TPurchaseReturnInput TF_Cgth::entryInput() const {
  TPurchaseReturnInput in;
  ReadPurchaseHeader(in, number_, {tghs, comCk, comUser, dateCg, tyfje, tsfje, tnote, comYhzh});
  in.invoiceNo = tfpno->text();
  in.invoiceAmount = tfpje->value();
  in.sourceReceipt = Session().PickedSalesDocNo;
  return in;
}

void TF_Cgth::btnOKClick() {
  if (!btnOK->isEnabled() || printing_) return;
  btnOK->setEnabled(false);
  const TSaveResult r = SavePurchaseReturn(entryInput());
  btnOK->setEnabled(true);
  if (r.saved) initTab();
}

void TF_Cgth::btnAddOldClick() {
  if (!entryAllowed()) return;
  if (tghs->currentText().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请选择供货商！"));
    return;
  }
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cgth");
  number_ = RunPurchasePicker(
      this, {number_, false, dateCg->dateText(), KeyOf(comCk), s.PickSupplierSn, PurchaseKind::Return});
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgth::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !entryAllowed()) return;
  RunPurchaseLineEditor(this, {PurchaseLineMode::EntryLine, cxGridView->value(row, QStringLiteral("g_sn")).toString(),
                               cxGridView->value(row, QStringLiteral("id")).toLongLong(), number_, dateCg->dateText(),
                               KeyOf(comCk), Session().PickSupplierSn, PurchaseKind::Return});
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgth::btnDelClick() {
  const qint64 id = CurrentRowId(cxGridView);
  if (!id || !entryAllowed()) return;
  if (!AskYesNo(PurchaseReturnDocSpec().texts.askDeleteLine)) return;
  ExecSql(QStringLiteral("delete from tzb_thsp where id=? and a_name=?"), {id, Session().CurOperatorName});
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgth::btnZdthClick() {
  if (!entryAllowed()) return;
  if (cxGridView->rowCount() > 0) {
    ShowInfo(QStringLiteral("请先保存本次的退货单据！"));
    return;
  }
  if (tghs->currentText().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请选择供货商！"));
    return;
  }
  if (comCk->count() == 0) {
    ShowInfo(QStringLiteral("请选择仓库！"));
    return;
  }
  if (comUser->count() == 0) {
    ShowInfo(QStringLiteral("请选择经办人！"));
    return;
  }
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("cgth");
  RunRegisteredForm(QStringLiteral("TF_Jthcx"), this);
  s.EditMode.clear();
  openGridViewData(number_);
  updateBottomJe();
}

bool TF_Cgth::startWholeReturn(const QString& receipt) {
  if (!entryAllowed()) return false;
  if (number_.isEmpty()) {
    FormActivate();  // lists and a number of today before the copy
  }
  TWholeReturnSource src;
  QString number;
  if (!CopyReceiptForWholeReturn(receipt, number_, dateCg->dateText(), &src, &number)) return false;
  number_ = number;
  jsn->setText(number_);
  const auto select = [](QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); };
  select(tghs, src.supplierName);
  Session().PickSupplierSn = src.supplierSn;
  select(comCk, src.warehouseName);
  select(comUser, src.clerkName);
  if (comYhzh->count() > 0) comYhzh->setCurrentIndex(0);
  tnote->setText(src.note);
  tfpno->setText(src.invoiceNo);
  tfpje->setValue(src.invoiceAmount);
  openGridViewData(number_);
  tyfje->setValue(src.due);
  tsfje->setValue(src.paid);
  Session().PickedSalesDocNo = receipt;
  wholeReturn_ = true;
  return true;
}

void TF_Cgth::dateCgChange() {
  if (!EntryDateChanged(PurchaseReturnDocSpec(), dateCg, &acceptedDate_, &number_)) return;
  jsn->setText(number_);
  openGridViewData(number_);
}

QString TF_Cgth::selectedPending() const { return SelectedDocNumber(cxGrid6View, QStringLiteral("gl_djh")); }

void TF_Cgth::btnSearch2Click() {
  ReloadPendingList(cxGrid6View, PendingPurchaseReturnSql(comSort->currentIndex() == 1),
                    {SanitizeText(tchkKey->text().trimmed()), SupplierFilterText(tGhsName->text())},
                    QStringLiteral("gl_djh"));
  setShspList();
}

void TF_Cgth::setShspList() {
  ShowPendingLines(cxGrid7View, PendingPurchaseReturnLinesSql(), selectedPending());
  const bool any = cxGrid6View->rowCount() > 0;
  btnAdd->setEnabled(any);
  btnTab2Modi->setEnabled(any);
  btnDele->setEnabled(any);
  lblGhsName->setText(any ? cxGrid6View->currentValue(QStringLiteral("ghs_name")).toString() : QString());
}

void TF_Cgth::btnRCheckClick() {
  const QString number = selectedPending();
  if (number.isEmpty() || !HasRight(QStringLiteral("cggl"), 7)) return;
  const QString ok = CanCheckDoc(number, cxGrid6View->currentValue(QStringLiteral("th_thrq")).toString());
  if (ok != QLatin1String("ok")) {
    ShowInfo(ok);
    return;
  }
  TF_Cgth_Check dlg(number, this);
  RunModal(&dlg);
  btnSearch2Click();
}

void TF_Cgth::btn_Chakan2Click() {
  const QString number = selectedPending();
  if (number.isEmpty()) return;
  try {
    TReport report;
    PrepareStoredPurchaseReturnPrint(report, number);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgth::btn_LxdyClick() {
  QStringList numbers;
  for (const TListedDoc& d : ListedDocs(cxGrid6View, QStringLiteral("gl_djh"), QStringLiteral("th_thrq"))) numbers << d.number;
  if (numbers.isEmpty()) return;
  try {
    PrintPurchaseReturnList(numbers);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgth::btn_PrinClick() {
  if (selectedPending().isEmpty()) return;
  try {
    PrintListGrid(QStringLiteral("cgthdsh"), *cxGrid6View, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgth::btn_CheckClick() {
  if (cxGrid6View->rowCount() == 0 || !HasRight(QStringLiteral("cggl"), 7)) return;
  if (!AskYesNo(PurchaseReturnDocSpec().texts.askApproveAll)) return;
  ApproveAllPurchaseReturns(ListedDocs(cxGrid6View, QStringLiteral("gl_djh"), QStringLiteral("th_thrq")));
  btnSearch2Click();
}

void TF_Cgth::btn_DeleClick() {
  const QString number = selectedPending();
  if (number.isEmpty()) return;
  DeletePendingDoc(PurchaseReturnDocSpec(), number);
  ClearWholeReturnMark(number);
  btnSearch2Click();
}

void TF_Cgth::btnDeleClick() {
  const QString number = selectedPending();
  const qint64 id = CurrentRowId(cxGrid7View);
  if (number.isEmpty() || !id) return;
  DeletePendingLine(PurchaseReturnDocSpec(), number, id);
  // With its last line the return itself went; its receipt can be returned whole again.
  ClearWholeReturnMark(number);
  btnSearch2Click();
}

void TF_Cgth::btnAddClick() {
  RunPendingPicker(this, PurchaseKind::Return, cxGrid6View, selectedPending(), QStringLiteral("th_thrq"),
                   QStringLiteral("cgthsh"), QStringLiteral("cgth"));
  btnSearch2Click();
}

void TF_Cgth::resizeEvent(QResizeEvent* e) {
  TDocWindow::resizeEvent(e);
  PlacePendingLines(pendingTab_, height());
}

void TF_Cgth::btnTab2ModiClick() {
  const QString number = selectedPending();
  if (number.isEmpty() || cxGrid7View->currentRow() < 0 || !CheckPendingLineRight(PurchaseReturnDocSpec())) return;
  RunPendingPurchaseLineEditor(this, PurchaseKind::Return, number, cxGrid6View, cxGrid7View);
  btnSearch2Click();
}

void TF_Cgth::done(int r) {
  TDocWindow::done(r);
  // Only a window that really closed forgets the receipt being returned whole: Cancel on the
  // close question keeps it, so the later save still marks the receipt.
  Session().PickedSalesDocNo.clear();
}

void TF_Cgth::btn_DateClick() {
  const QString no = selectedPending();
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  number_ = RunPendingHeaderChange(this, QStringLiteral("cgth"), no, PurchaseReturnDocSpec(), number_,
                                   dateCg->dateText());
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
  btnSearch2Click();
}

bool TF_Cgth::entryPrintOffered() const {
  return cxGridView->rowCount() > 0 && !On(Session().NoPrintBeforeSave);
}

void TF_Cgth::btnPrinClick() {
  if (!entryPrintOffered()) return;
  // A save started while the printer is chosen waits for the print.
  printing_ = true;
  const TPrinterChoice printer = ChoosePrinter(QStringLiteral("打印"));
  try {
    if (!printer.isEmpty()) {
      TReport report;
      PreparePurchaseReturnEntryPrint(report, entryInput());
      PrintReportDirect(report, printer);
    }
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
  printing_ = false;
}

void TF_Cgth::btnPreviewClick() {
  if (!entryPrintOffered()) return;
  try {
    TReport report;
    PreparePurchaseReturnEntryPrint(report, entryInput());
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
}

void TF_Cgth::btn_ExportClick() {
  if (selectedPending().isEmpty()) return;
  ExportShownList(cxGrid6View);
}

const TDocSpec& TF_Cgth::docSpec() const { return PurchaseReturnDocSpec(); }

bool TF_Cgth::FormKeyDown(int key) {
  const bool entryTab = pages->currentIndex() == 0;
  if (!entryTab && RzPanel_Ghs2->handleKey(key)) return true;
  switch (key) {
    case Qt::Key_F2:
      entryTab ? btnAddOldClick() : btnSearch2Click();
      return true;
    case Qt::Key_F5:
      if (entryTab) btnOKClick();
      return entryTab;
    default:
      return false;
  }
}

void TF_Cgth::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void RegisterPurchaseReturnForm() {
  RegisterForm(QStringLiteral("TF_Cgth"), [](QWidget* o) -> QDialog* { return new TF_Cgth(o); });
}
