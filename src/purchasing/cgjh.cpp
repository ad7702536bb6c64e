#include "purchasing/cgjh.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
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

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
  head->addWidget(label("单号："), 0, 0);
  head->addWidget(jsn, 0, 1);
  head->addWidget(label("供货商："), 0, 2);
  head->addWidget(tghs, 0, 3);
  head->addWidget(label("收货仓库："), 0, 4);
  head->addWidget(comCk, 0, 5);
  head->addWidget(label("开单日期："), 1, 0);
  head->addWidget(dateCg, 1, 1);
  head->addWidget(Ljhrq, 1, 2);
  head->addWidget(dateJh, 1, 3);
  head->addWidget(label("经办人："), 1, 4);
  head->addWidget(comUser, 1, 5);
  head->addWidget(label("备注："), 2, 0);
  head->addWidget(tnote, 2, 1, 1, 3);
  head->addWidget(label("原始单号："), 2, 4);
  head->addWidget(tsn2, 2, 5);
  head->setColumnStretch(3, 1);
  head->setColumnStretch(5, 1);

  auto* btns = new QHBoxLayout;
  v->addLayout(btns);
  btnAddOld = new QPushButton(QStringLiteral("老商品添加(F2)"));
  btnModi = new QPushButton(QStringLiteral("修改"));
  btnDel = new QPushButton(QStringLiteral("删除"));
  btnPrin = new QPushButton(QStringLiteral("预览单据(&X)"));
  for (QPushButton* b : {btnAddOld, btnModi, btnDel, btnPrin}) btns->addWidget(b);
  btnImportDD = new QPushButton(QStringLiteral("导入订单"));
  btns->addWidget(btnImportDD);
  connect(btnImportDD, &QPushButton::clicked, this, [this] { btnImportDDClick(); });
  btns->addStretch();

  cxGridView = new TDataGrid(cxTab1);
  cxGridView->setObjectName(QStringLiteral("cxGridView"));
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
  cxTab2 = new QWidget;
  pages->addTab(cxTab2, QStringLiteral("待审核采购单"));
  auto* v = new QVBoxLayout(cxTab2);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  tchkKey = new QLineEdit;
  auto* search = new QPushButton(QStringLiteral("查询(F2)"));
  btnRCheck = new QPushButton(QStringLiteral("单据审核"));
  btn_Check = new QPushButton(QStringLiteral("审核全部"));
  btn_Dele = new QPushButton(QStringLiteral("删除单据"));
  btnDele = new QPushButton(QStringLiteral("删除商品"));
  btnTab2Modi = new QPushButton(QStringLiteral("修改商品"));
  btn_ChaKan = new QPushButton(QStringLiteral("查看单据"));
  btn_Lxdy = new QPushButton(QStringLiteral("连续打印"));
  top->addWidget(new QLabel(QStringLiteral("查找：")));
  top->addWidget(tchkKey);
  for (QPushButton* b : {search, btnRCheck, btn_Check, btn_Dele, btnTab2Modi, btnDele, btn_ChaKan, btn_Lxdy}) top->addWidget(b);
  top->addStretch();
  cxGrid2View = new TDataGrid(cxTab2);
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
  cxGrid3View = new TDataGrid(cxTab2);
  v->addWidget(cxGrid2View, 1);
  v->addWidget(cxGrid3View, 1);
  connect(search, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(btnRCheck, &QPushButton::clicked, this, [this] { btnRCheckClick(); });
  connect(btn_Check, &QPushButton::clicked, this, [this] { btn_CheckClick(); });
  connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
  cxGrid3View->onDoubleClick = [this](int) { btnTab2ModiClick(); };
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_Lxdy, &QPushButton::clicked, this, [this] { btn_LxdyClick(); });
  cxGrid2View->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  cxGrid2View->onCurrentRowChanged = [this](int) { setShspList(); };
  cxGrid3View->onCellEdited = [this](int r, const QString& f, const QVariant& val) { pendingCellEdited(r, f, val); };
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
  if (s.BindOperatorToWarehouse == QLatin1String("1") && s.CurRoleSn != QLatin1String("100001"))
    FillLookupComboWhere(comCk, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                         QStringLiteral("instr(coalesce(ck_asn,''),?)>0"), QStringLiteral("id"), QStringLiteral("ck_sn"),
                         {s.CurOperatorSn});
  else
    FillComboBoxLookup(comCk, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("id"),
                       QStringLiteral("ck_sn"));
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
  tnote->clear();
  tsfje->setValue(0);
  const int sup = tghs->findText(DefaultSupplierName());
  tghs->setCurrentIndex(sup >= 0 ? sup : (tghs->count() > 0 ? 0 : -1));
  s.PickSupplierSn = KeyOf(tghs);
  if (s.DocDateDefault == QLatin1String("0")) {
    dateCg->blockSignals(true);
    dateCg->setDate(QDate::currentDate());
    dateCg->blockSignals(false);
  }
  acceptedDate_ = dateCg->dateText();
  number_ = EntryDocNo(PurchaseDocSpec(), acceptedDate_);
  jsn->setText(number_);
  openGridViewData(number_);
  updateBottomJe();
  comJsfs->setCurrentIndex(qBound(0, s.PaymentModeDefault.toInt(), qMax(0, comJsfs->count() - 1)));
  const int ck = comCk->findText(DefaultWarehouseName());
  comCk->setCurrentIndex(ck >= 0 ? ck : (comCk->count() > 0 ? 0 : -1));
  if (comYhzh->count() > 0) comYhzh->setCurrentIndex(0);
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
  tyfje->setValue(PurchaseDueOfNumber(number_));
  if (Session().PurchasePaidDefault == QLatin1String("0")) tsfje->setValue(tyfje->value());
}

TPurchaseHeaderInput TF_Cgjh::entryInput() const {
  TPurchaseHeaderInput in;
  in.number = number_;
  in.supplierText = tghs->currentText();
  in.supplierSn = KeyOf(tghs);
  in.warehouseText = comCk->currentText();
  in.warehouseSn = KeyOf(comCk);
  in.clerkText = comUser->currentText();
  in.clerkSn = KeyOf(comUser);
  in.date = dateCg->dateText();
  in.arrivalDate = dateJh->dateText();
  in.due = tyfje->value();
  in.paid = tsfje->value();
  in.settleMode = qMax(0, comJsfs->currentIndex());
  in.note = tnote->text();
  in.originalNo = tsn2->text();
  in.account = comYhzh->currentText();
  in.directStockInShown = chkZj->isVisible();
  in.directStockIn = chkZj->isChecked();
  return in;
}

void TF_Cgjh::btnOKClick() {
  if (!btnOK->isEnabled()) return;
  btnOK->setEnabled(false);
  const TSaveResult r = SavePurchaseReceipt(entryInput());
  btnOK->setEnabled(true);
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
  TGoodsPicker picker(QStringLiteral("增加商品(采购进货)"), KeyOf(comCk), [](const QString& g) { return PurchasePriceOf(g); },
                      this);
  picker.onPick = [this](const QString& goods) {
    DuplicateAnswer answer = DuplicateAnswer::NotAsked;
    StagePurchaseGoods(goods, 1, number_, &answer);
  };
  picker.onStagedEdit = [](qint64 id, const QString& field, const QVariant& value) {
    const QString f = field.compare(QLatin1String("ts_sl"), Qt::CaseInsensitive) == 0 ? QStringLiteral("sl")
                                                                                      : QStringLiteral("dj");
    EditStagedRow(id, f, value.toString());
  };
  picker.onTransfer = [this](const QList<TStagedGoods>&) {
    number_ = TransferPurchaseStaging({number_, false, dateCg->dateText()});
    jsn->setText(number_);
  };
  RunModal(&picker);
  openGridViewData(number_);
  updateBottomJe();
}

void TF_Cgjh::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !entryAllowed()) return;
  const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  RunLineEditorOnRow(this, cxGridView, row, PurchaseDocSpec().line,
                     [id](const QString& f, const QString& t) { return EditPurchaseLine(id, f, t, false); });
  openGridViewData(number_);
  updateBottomJe();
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
  const QString date = dateCg->dateText();
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const TDocTexts& t = PurchaseDocSpec().texts;
  if (date > today && !AskYesNo(t.futureDate1 + date + t.futureDate2 + today + t.futureDate3)) {
    dateCg->blockSignals(true);
    dateCg->setDateText(acceptedDate_);
    dateCg->blockSignals(false);
    return;
  }
  if (date == acceptedDate_) return;
  acceptedDate_ = date;
  number_ = RenumberForDate(PurchaseDocSpec(), number_, date);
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

QString TF_Cgjh::selectedPending() const {
  const int row = cxGrid2View->currentRow();
  return row < 0 ? QString() : cxGrid2View->value(row, QStringLiteral("j_sn")).toString();
}

void TF_Cgjh::btnSearch2Click() {
  const QString keep = selectedPending();
  TQuery q;
  OpenQuery(q, PendingPurchaseSql(), {SanitizeText(tchkKey->text().trimmed())});
  FillGrid(cxGrid2View, std::move(q));
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    if (cxGrid2View->value(r, QStringLiteral("j_sn")).toString() == keep) cxGrid2View->setCurrentRow(r);
  setShspList();
}

void TF_Cgjh::setShspList() {
  TQuery q;
  OpenQuery(q, PendingPurchaseLinesSql(), {selectedPending()});
  FillGrid(cxGrid3View, std::move(q), CurrentRowId(cxGrid3View));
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
  QList<TListedDoc> docs;
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    docs << TListedDoc{cxGrid2View->value(r, QStringLiteral("j_sn")).toString(),
                       cxGrid2View->value(r, QStringLiteral("j_jhrq")).toString()};
  ApproveAllPurchases(docs);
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
  const qint64 id = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  RunLineEditorOnRow(this, cxGrid3View, row, PurchaseDocSpec().line, [id, number](const QString& f, const QString& t) {
    return EditPurchaseLine(id, f, t, true, number);
  });
  btnSearch2Click();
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

void TF_Cgjh::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void RegisterPurchaseForms() {
  RegisterForm(QStringLiteral("TF_Cgjh"), [](QWidget* o) -> QDialog* { return new TF_Cgjh(o); });
}
