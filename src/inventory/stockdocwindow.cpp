#include "inventory/stockdocwindow.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docflow.h"
#include "document/docmenus.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docpendinglist.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "ledger/stockpost.h"
#include "inventory/safetyping.h"
#include "inventory/stockquery.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool On(const QString& s) { return IsTrueText(s); }

void FillFromStatement(TDataGrid* grid, const TQueryStatement& st, qint64 keep = 0) {
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  FillGrid(grid, std::move(q), keep);
}

}  // namespace

void SafeTyping(QLineEdit* e) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^!\"%&',=?\\[\\\\\\]^@]*")), e));
}

TStockDocWindow::TStockDocWindow(QWidget* owner) : TDocWindow(owner) {}

void TStockDocWindow::build(const TStockDocDesc& d) {
  desc_ = d;
  spec_ = d.spec;
  cxPage = setUpTabs(d.objectName, d.caption, [this] { btnSearchClick(); });
  auto* entry = new QWidget(cxPage);
  auto* pending = new QWidget(cxPage);
  auto* approved = new QWidget(cxPage);
  cxPage->addTab(entry, d.entryTab);
  cxPage->addTab(pending, d.pendingTab);
  cxPage->addTab(approved, d.queryTab);
  buildEntry(entry);
  buildPending(pending);
  buildQuery(approved);
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
    if (i != 2) return;
    // The query opens on this month and the document view.
    const QDate today = QDate::currentDate();
    query->setRange(QDate(today.year(), today.month(), 1), today);
    clearQueryKeys();
    if (query->views->currentIndex() != 0) query->views->setCurrentIndex(0);  // searches
    else searchQuery();
  });
}

// ---------------------------------------------------------------- entry tab

void TStockDocWindow::buildEntry(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  auto* head = new QGridLayout;
  gldjh = new QLabel(page);
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  dateCg = new TDateEdit(QDate::currentDate(), page);
  comCk = new TKeyedComboBox(page);
  comCk->setMinimumWidth(130);
  comUser = new TKeyedComboBox(page);
  comUser->setMinimumWidth(110);
  btnUser = MakeButton(QStringLiteral("…"), page);
  btnUser->setMaximumWidth(26);
  tnote = new QLineEdit(page);
  tnote->setMaxLength(100);
  SafeTyping(tnote);
  head->addWidget(new QLabel(QStringLiteral("单号："), page), 0, 0);
  head->addWidget(gldjh, 0, 1);
  head->addWidget(new QLabel(desc_.dateCaption, page), 0, 2);
  head->addWidget(dateCg, 0, 3);
  head->addWidget(new QLabel(desc_.warehouseCaption, page), 1, 0);
  head->addWidget(comCk, 1, 1);
  if (!desc_.targetCaption.isEmpty()) {
    comCk2 = new TKeyedComboBox(page);
    comCk2->setMinimumWidth(130);
    head->addWidget(new QLabel(desc_.targetCaption, page), 1, 2);
    head->addWidget(comCk2, 1, 3);
  }
  head->addWidget(new QLabel(QStringLiteral("经 办 人："), page), 1, 4);
  auto* user = new QHBoxLayout;
  user->addWidget(comUser, 1);
  user->addWidget(btnUser);
  head->addLayout(user, 1, 5);
  head->addWidget(new QLabel(QStringLiteral("备         注："), page), 2, 0);
  head->addWidget(tnote, 2, 1, 1, 5);
  head->setColumnStretch(1, 1);
  head->setColumnStretch(3, 1);
  head->setColumnStretch(5, 1);
  v->addLayout(head);

  RzGroupBox_Btns = new QWidget(page);
  auto* bl = new QHBoxLayout(RzGroupBox_Btns);
  bl->setContentsMargins(0, 0, 0, 0);
  btnAddOld = MakeButton(QStringLiteral("添加商品(F2)"), RzGroupBox_Btns);
  btnModi = MakeButton(QStringLiteral("修改"), RzGroupBox_Btns);
  btnDel = MakeButton(QStringLiteral("删除"), RzGroupBox_Btns);
  btnPrin = MakeButton(QStringLiteral("打印"), RzGroupBox_Btns);
  auto* printMenu = new QMenu(btnPrin);
  printMenu->addAction(QStringLiteral("打印单据(&W)"), this, [this] { printDraft(true); });
  printMenu->addAction(QStringLiteral("预览单据(&X)"), this, [this] { printDraft(false); });
  btnPrin->setMenu(printMenu);
  btnOK = MakeButton(QStringLiteral("保存(F5)"), RzGroupBox_Btns);
  for (QPushButton* b : {btnAddOld, btnModi, btnDel, btnPrin}) bl->addWidget(b);
  bl->addStretch(1);
  bl->addWidget(btnOK);
  auto* row = new QHBoxLayout;
  row->addWidget(RzGroupBox_Btns, 1);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), page);
  row->addWidget(btnCancel);
  v->addLayout(row);

  cxGridView = new TDataGrid(page);
  v->addWidget(cxGridView, 1);
  RzPanel_Tm = new TBarcodePanel(page);
  RzPanel_Tm->resize(340, 36);
  RzPanel_Tm->onEnter = [this](const QString& code) { scan(code); };

  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &TStockDocWindow::reject);
  connect(btnUser, &QPushButton::clicked, this, [this] { btnUserClick(); });
  connect(dateCg, &QDateEdit::editingFinished, this, [this] {
    QString number = shownNumber();
    if (EntryDateChanged(*spec_, dateCg, &acceptedDate_, &number)) {
      setShownNumber(number);
      reloadLines();
    }
  });
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  cxGridView->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("增加商品(&W)"), this, [this] { btnAddOldClick(); })->setEnabled(entryAllowed());
    m.addAction(QStringLiteral("修改商品(&X)"), this, [this] { btnModiClick(); })->setEnabled(!btnModi->isHidden());
    m.addAction(QStringLiteral("删除商品(&Y)"), this, [this] { btnDelClick(); })->setEnabled(!btnDel->isHidden());
    QMenu* sub = m.addMenu(QStringLiteral("打印单据(&Z)"));
    sub->addAction(QStringLiteral("打印单据(&Y)"), this, [this] { printDraft(true); });
    sub->addAction(QStringLiteral("预览单据(&Z)"), this, [this] { printDraft(false); });
    sub->setEnabled(!btnPrin->isHidden());
    m.addSeparator();
    const bool shown = RzPanel_Tm->isVisible();
    QAction* a = m.addAction(shown ? QStringLiteral("隐藏条码输入面板(&T)") : QStringLiteral("显示条码输入面板(&T)"), this,
                             [this, shown] { RzPanel_Tm->setVisible(!shown); });
    a->setEnabled(entryAllowed());
  };
}

bool TStockDocWindow::entryAllowed() const { return HasRight(spec_->rights.module, spec_->rights.entry); }

QString TStockDocWindow::shownNumber() const { return gldjh->text(); }

void TStockDocWindow::setShownNumber(const QString& number) { gldjh->setText(number); }

void TStockDocWindow::FormActivate() {
  TSessionState& s = Session();
  ApplyFormFont(this);
  // The business analysis window opens on the pending documents.
  const bool pendingFirst = s.PickerCaller == QLatin1String("yyfx");
  btnOK->setEnabled(true);
  s.DocFormKind = desc_.formKind;
  FillClerkCombo(comUser, QStringLiteral("u_kc"), QString());
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  FillComboItems(comCk, StockWarehouseItems(false, true));
  if (comCk2) {
    // The target may be any warehouse.
    FillLookupCombo(comCk2, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(), QStringLiteral("id"),
                    QStringLiteral("ck_sn"));
    comCk2->setCurrentIndex(comCk2->count() > 1 ? 1 : comCk2->count() - 1);
  }
  SetupGridColumns(cxGridView, desc_.lineColumns());
  SetupGridColumns(cxGrid21View, desc_.pendingColumns());
  SetupGridColumns(cxGrid22View, desc_.query.documentLineColumns);
  ShowRowCountFooter(cxGrid21View, QStringLiteral("gl_djh"));
  ShowRowCountFooter(cxGrid22View, QStringLiteral("g_sn"));
  initEntry();
  {
    const QSignalBlocker b(cxPage);
    cxPage->setCurrentIndex(pendingFirst ? 1 : 0);
  }
  if (cxPage->currentIndex() == 1) btnSearchClick();
  applyRights();
  applyPriceColumns();
}

void TStockDocWindow::initEntry() {
  TSessionState& s = Session();
  btnOK->setEnabled(true);
  s.DocFormKind = desc_.formKind;
  comCk->setEnabled(true);
  tnote->clear();
  clearQueryKeys();
  {
    const QSignalBlocker b(dateCg);
    dateCg->setDate(QDate::currentDate());
  }
  acceptedDate_ = dateCg->dateText();
  setShownNumber(EntryDocNo(*spec_, acceptedDate_));
  if (!comCk->setCurrentName(DefaultWarehouseName())) comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
  s.PickerCaller.clear();
  reloadLines();
}

void TStockDocWindow::reloadLines(qint64 keepId) {
  TQuery q;
  OpenQuery(q, desc_.draftLinesSql, {shownNumber(), Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), keepId);
  cxGridView->setFooterVisible(true);
  linesChanged();
}

void TStockDocWindow::linesChanged() {
  const bool lines = cxGridView->rowCount() > 0;
  btnModi->setVisible(lines);
  btnDel->setVisible(lines);
  btnPrin->setVisible(lines && !On(Session().NoPrintBeforeSave));
  // The source cannot change while the draft holds lines.
  comCk->setEnabled(!lines);
}

void TStockDocWindow::applyRights() {
  const TDocRights& r = spec_->rights;
  const bool entry = entryAllowed();
  RzGroupBox_Btns->setEnabled(entry);
  RzPanel_Tm->setVisible(entry);
  if (entry) {
    placeBarcodePanel();
    RzPanel_Tm->raise();
    RzPanel_Tm->tSptm->setFocus();
  }
  const bool approve = HasRight(r.module, r.approve);
  btn_Check->setEnabled(approve);
  btn_UnChk->setEnabled(HasRight(r.module, r.cancel));
  btn_Date->setEnabled(Session().CanChangeDocDate);
  btn_Prin->setEnabled(Session().CanSeeCostPrice);
  btn_Prin3->setEnabled(Session().CanSeeCostPrice);
}

void TStockDocWindow::placeBarcodePanel() {
  QWidget* page = RzPanel_Tm->parentWidget();
  const int y = height() <= 650 ? 388 : page->height() - 150;
  RzPanel_Tm->move(16, qBound(0, y, qMax(0, page->height() - RzPanel_Tm->height())));
}

void TStockDocWindow::resizeEvent(QResizeEvent* e) {
  TDocWindow::resizeEvent(e);
  if (RzPanel_Tm) placeBarcodePanel();
}

void TStockDocWindow::btnAddOldClick() {
  if (!entryAllowed() || !RzGroupBox_Btns->isEnabled()) return;
  if (comCk->count() == 0) {
    ShowInfo(spec_->texts.noWarehouse);
    return;
  }
  addGoods(false, shownNumber());
  reloadLines(-1);
  comUser->setFocus();
}

void TStockDocWindow::btnModiClick() {
  if (btnModi->isHidden() || !entryAllowed()) return;
  const qint64 id = CurrentRowId(cxGridView);
  if (!id) return;
  editLine(false, shownNumber(), id);
  reloadLines(id);
}

void TStockDocWindow::btnDelClick() {
  const qint64 id = CurrentRowId(cxGridView);
  if (btnDel->isHidden() || !id || !entryAllowed() || !AskYesNo(spec_->texts.askDeleteLine)) return;
  ExecSql(QStringLiteral("delete from ") + spec_->lineTable() + QStringLiteral(" where id=? and a_name=?"),
          {id, Session().CurOperatorName});
  reloadLines();
}

void TStockDocWindow::btnOKClick() {
  if (!btnOK->isEnabled()) return;
  const TSaveResult r = saveDocument();
  if (!r.saved) return;
  initEntry();
}

void TStockDocWindow::btnUserClick() {
  TSessionState& s = Session();
  s.PickerCaller = desc_.formKind;
  TF_User2 dlg(TPickerTarget{desc_.formKind, comUser, nullptr}, this);
  RunModal(&dlg);
  s.PickerCaller.clear();
}

void TStockDocWindow::scan(const QString& text) {
  if (!entryAllowed()) return;
  scanCode(text);
}

void TStockDocWindow::printDraft(bool toPrinter) {
  if (cxGridView->rowCount() == 0 || On(Session().NoPrintBeforeSave)) return;
  try {
    TReport report;
    if (!prepareDraftPrint(report)) return;
    if (toPrinter) {
      const QString printer = ChoosePrinter(QStringLiteral("打印"));
      if (!printer.isEmpty()) PrintReportDirect(report, printer);
    } else {
      ShowReport(report, this);
    }
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
}

void TStockDocWindow::previewSaved(const QString& number) {
  if (number.isEmpty()) return;
  try {
    TReport report;
    prepareSavedPrint(report, number);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
}

void TStockDocWindow::printList(const QString& list, const TDataGrid* grid, bool withRange) {
  if (grid->rowCount() == 0) return;
  const QString name = desc_.listTemplate + list;
  try {
    TReport report;
    LoadReportTemplate(report, name);
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    if (withRange) {
      v.set(QStringLiteral("date1"), query->dateFrom->dateText());
      v.set(QStringLiteral("date2"), query->dateTo->dateText());
    }
    ApplyPrintVars(report, v);
    report.setDataset(name, grid->fields(), ListRowsForPrint(grid));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TStockDocWindow::showEvent(QShowEvent* e) {
  TDocWindow::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TStockDocWindow::keyPressEvent(QKeyEvent* e) {
  const int tab = cxPage->currentIndex();
  switch (e->key()) {
    case Qt::Key_F2:
      if (tab == 0) btnAddOldClick();
      else if (tab == 1) btnSearchClick();
      else searchQuery();
      return;
    case Qt::Key_F5:  // the entry tab's draft, from every tab
      btnOKClick();
      return;
    default: break;
  }
  TDocWindow::keyPressEvent(e);
}

// ---------------------------------------------------------------- pending tab

void TStockDocWindow::buildPending(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  auto* tools = new QHBoxLayout;
  auto* btn_Chakan2 = MakeButton(QStringLiteral("查看单据"), page);
  auto* btn_Dele2 = MakeButton(QStringLiteral("删除单据"), page);
  btn_Check = MakeButton(QStringLiteral("审核全部"), page);
  btn_Date = MakeButton(QStringLiteral("更改日期"), page);
  auto* btn_Export2 = MakeButton(QStringLiteral("导出"), page);
  btn_Prin = MakeButton(QStringLiteral("打印"), page);
  auto* btn_Exit2 = MakeButton(QStringLiteral("退出"), page);
  for (QPushButton* b : {btn_Chakan2, btn_Dele2, btn_Check, btn_Date, btn_Export2, btn_Prin, btn_Exit2}) tools->addWidget(b);
  tools->addStretch(1);
  v->addLayout(tools);
  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("请输入单据相关信息进行查询："), page));
  tchkKey = new QLineEdit(page);
  SafeTyping(tchkKey);
  search->addWidget(tchkKey, 1);
  auto* btnSearch = MakeButton(QStringLiteral("查询(F2)"), page);
  search->addWidget(btnSearch);
  auto* note = new QVBoxLayout;
  for (const QString& line : desc_.pendingNote) {
    auto* l = new QLabel(line, page);
    l->setStyleSheet(QStringLiteral("color: #0000c0"));
    note->addWidget(l);
  }
  search->addLayout(note);
  v->addLayout(search);
  cxGrid21View = new TDataGrid(page);
  v->addWidget(cxGrid21View, 3);
  auto* lines = new QHBoxLayout;
  LabelDjh = new QLabel(QStringLiteral("单据编号："), page);
  lines->addWidget(LabelDjh, 1);
  btnAdd = MakeButton(QStringLiteral("新增商品"), page);
  btnTab2Modi = MakeButton(QStringLiteral("修改商品"), page);
  btnDele = MakeButton(QStringLiteral("删除商品"), page);
  lines->addWidget(btnAdd);
  lines->addWidget(btnTab2Modi);
  lines->addWidget(btnDele);
  v->addLayout(lines);
  cxGrid22View = new TDataGrid(page);
  v->addWidget(cxGrid22View, 2);

  connect(btn_Chakan2, &QPushButton::clicked, this, [this] { btn_Chakan2Click(); });
  connect(btn_Dele2, &QPushButton::clicked, this, [this] { btn_Dele2Click(); });
  connect(btn_Check, &QPushButton::clicked, this, [this] { btn_CheckClick(); });
  connect(btn_Date, &QPushButton::clicked, this, [this] { btn_DateClick(); });
  connect(btn_Export2, &QPushButton::clicked, this, [this] { ExportShownList(cxGrid21View); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Exit2, &QPushButton::clicked, this, &TStockDocWindow::reject);
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(tchkKey, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  cxGrid21View->onCurrentRowChanged = [this](int) { showPendingLines(); };
  cxGrid21View->onDoubleClick = [this](int) { btn_Chakan2Click(); };
  cxGrid21View->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("审核单据(&Y)"), this, [this] { approveSelected(); })
        ->setEnabled(HasRight(spec_->rights.module, spec_->rights.approve));
    m.addAction(QStringLiteral("删除单据(&Z)"), this, [this] { btn_Dele2Click(); });
  };
  cxGrid22View->onDoubleClick = [this](int) { btnTab2ModiClick(); };
}

QString TStockDocWindow::pendingNumber() const { return SelectedDocNumber(cxGrid21View, QStringLiteral("gl_djh")); }

void TStockDocWindow::btnSearchClick() {
  const TQueryStatement st = desc_.pendingList(tchkKey->text());
  ReloadPendingList(cxGrid21View, st.sql, st.params, QStringLiteral("gl_djh"));
  showPendingLines();
}

void TStockDocWindow::showPendingLines() {
  const QString n = pendingNumber();
  LabelDjh->setText(QStringLiteral("单据编号：") + n);
  ShowPendingLines(cxGrid22View, desc_.pendingLinesSql, n);
  const bool any = cxGrid21View->rowCount() > 0;
  for (QPushButton* b : {btnAdd, btnTab2Modi, btnDele}) b->setEnabled(any);
}

void TStockDocWindow::approveSelected() {
  const QString n = pendingNumber();
  if (n.isEmpty() || !HasRight(spec_->rights.module, spec_->rights.approve) || !AskYesNo(spec_->texts.askApproveOne))
    return;
  const QString can = CanCheckDoc(n, cxGrid21View->currentValue(desc_.pendingDateField).toString().left(10));
  if (can != QLatin1String("ok")) {
    ShowInfo(can);
    return;
  }
  ApproveOne(*spec_, n);
  btnSearchClick();
}

void TStockDocWindow::btn_CheckClick() {
  if (cxGrid21View->rowCount() == 0 || !btn_Check->isEnabled() || !AskYesNo(spec_->texts.askApproveAll)) return;
  ApproveAll(*spec_, ListedDocs(cxGrid21View, QStringLiteral("gl_djh"), desc_.pendingDateField),
             [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
  btnSearchClick();
}

void TStockDocWindow::btn_Dele2Click() {
  const QString n = pendingNumber();
  if (n.isEmpty()) return;
  if (DeletePendingDoc(*spec_, n)) btnSearchClick();
}

void TStockDocWindow::btn_DateClick() {
  const QString n = pendingNumber();
  if (n.isEmpty() || !btn_Date->isEnabled()) return;
  TSessionState& s = Session();
  s.ModiDateKind.clear();
  TF_ModiDate dlg(this);
  dlg.setDocument(n, cxGrid21View->currentValue(desc_.pendingDateField).toString(),
                  cxGrid21View->currentValue(desc_.pendingNoteField).toString());
  RunModal(&dlg);
  if (s.ModiDateKind == QLatin1String("1")) {
    try {
      const QString moved = desc_.redate(n, dlg.dateCg->dateText(), dlg.tnote->text());
      btnSearchClick();
      for (int r = 0; r < cxGrid21View->rowCount(); ++r)
        if (cxGrid21View->value(r, QStringLiteral("gl_djh")).toString() == moved) cxGrid21View->setCurrentRow(r);
      // The entry tab's number for today may have changed with it.
      setShownNumber(RedrawEntryNumber(*spec_, shownNumber(), dateCg->dateText()));
      reloadLines();
    } catch (const std::exception& e) {
      ShowInfo(RolledBackText(ExceptionText(e)));
    }
  }
  s.ModiDateKind.clear();
}

void TStockDocWindow::btnAddClick() {
  const QString n = pendingNumber();
  if (n.isEmpty() || !CheckPendingLineRight(*spec_) || !PendingDocStillThere(*spec_, n)) return;
  TSessionState& s = Session();
  s.DocFormKind = desc_.pendingFormKind;
  addGoods(true, n);
  s.DocFormKind = desc_.formKind;
  btnSearchClick();
}

void TStockDocWindow::btnTab2ModiClick() {
  const QString n = pendingNumber();
  const qint64 id = CurrentRowId(cxGrid22View);
  if (n.isEmpty() || !id || !CheckPendingLineRight(*spec_)) return;
  TSessionState& s = Session();
  s.DocFormKind = desc_.pendingFormKind;
  editLine(true, n, id);
  s.DocFormKind = desc_.formKind;
  ShowPendingLines(cxGrid22View, desc_.pendingLinesSql, n);
}

void TStockDocWindow::btnDeleClick() {
  const QString n = pendingNumber();
  const qint64 id = CurrentRowId(cxGrid22View);
  if (n.isEmpty() || !id) return;
  if (DeletePendingLine(*spec_, n, id)) btnSearchClick();
}

void TStockDocWindow::btn_Chakan2Click() { previewSaved(pendingNumber()); }

void TStockDocWindow::btn_PrinClick() {
  if (btn_Prin->isEnabled()) printList(QStringLiteral("dsh"), cxGrid21View, false);
}

// ---------------------------------------------------------------- query tab

void TStockDocWindow::buildQuery(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  TDocQuerySpec q = desc_.query;
  query = new TDocQueryTab(q, page);
  v->addWidget(query);
  // The dates only: the views are filtered by the advanced query.
  for (QLabel* l : query->findChildren<QLabel*>()) {
    if (l->text() == QStringLiteral("开单日期：")) l->setText(QStringLiteral("查询日期："));
    if (l->text() == QStringLiteral("关键字：")) l->hide();
  }
  query->tkey->hide();
  query->views->setTabText(0, QStringLiteral("单据表"));
  query->views->setTabText(1, QStringLiteral("汇总表"));
  query->views->setTabText(2, QStringLiteral("明细表"));
  QHBoxLayout* bar = query->topBar;
  bar->insertWidget(4, MakeDateMenuButton(query, query->dateFrom, query->dateTo, [this] { searchQuery(); }));
  auto* btn_Cx = MakeButton(QStringLiteral("高级查询"), query);
  auto* btn_ChaKan = MakeButton(QStringLiteral("查看单据"), query);
  btn_Prin3 = MakeButton(QStringLiteral("打印"), query);
  auto* btn_Export = MakeButton(QStringLiteral("导出"), query);
  btn_UnChk = MakeButton(QStringLiteral("取消审核"), query);
  auto* btn_Exit = MakeButton(QStringLiteral("退出"), query);
  for (QPushButton* b : {btn_Cx, btn_ChaKan, btn_Prin3, btn_Export, btn_UnChk, btn_Exit}) bar->addWidget(b);
  bar->addStretch(1);
  connect(btn_Cx, &QPushButton::clicked, this, [this] { btn_CxClick(); });
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_Prin3, &QPushButton::clicked, this, [this] { btn_Prin3Click(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] {
    const TDataGrid* grids[] = {query->gridDocuments, query->gridSummary, query->gridDetails};
    ExportShownList(grids[qBound(0, query->currentView(), 2)]);
  });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, &TStockDocWindow::reject);
  // Another view goes without the advanced query's keys (read again when it was read with them).
  connect(query->views, &QTabWidget::currentChanged, this, [this] {
    if (clearQueryKeys()) searchQuery();
  });
  query->gridDocuments->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  if (query->gridGoodsRows) query->gridGoodsRows->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  ShowRowCountFooter(query->gridDocuments, QStringLiteral("gl_djh"));
  ShowRowCountFooter(query->gridSummary, QStringLiteral("g_sn"));
  ShowRowCountFooter(query->gridDetails, QStringLiteral("gl_djh"));
  if (query->gridDocLines) ShowRowCountFooter(query->gridDocLines, QStringLiteral("g_sn"));
  if (query->gridGoodsRows) ShowRowCountFooter(query->gridGoodsRows, QStringLiteral("gl_djh"));
}

void TStockDocWindow::searchQuery() { query->searchView(query->currentView()); }

void TStockDocWindow::btn_CxClick() {
  if (advancedQuery()) searchQuery();
}

void TStockDocWindow::btn_ChaKanClick() { previewSaved(query->selectedNumber()); }

void TStockDocWindow::btn_Prin3Click() {
  if (!btn_Prin3->isEnabled()) return;
  static const char* const lists[] = {"djb", "hzb", "mxb"};
  const TDataGrid* grids[] = {query->gridDocuments, query->gridSummary, query->gridDetails};
  const int view = qBound(0, query->currentView(), 2);
  printList(QString::fromLatin1(lists[view]), grids[view], true);
}

void TStockDocWindow::btn_UnChkClick() {
  if (!btn_UnChk->isEnabled()) return;
  if (query->currentView() != 0) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  const QString n = query->selectedNumber();
  if (n.isEmpty()) return;
  if (CancelApprovalOf(n)) searchQuery();
}
