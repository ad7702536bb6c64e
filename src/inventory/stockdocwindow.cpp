// The window of the stock documents.
#include "inventory/stockdocwindow.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "inventory/stockquery.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Gives the stock document kinds one common window: a draft entry tab, a tab of pending documents
// and a query tab. A kind passes its TStockDocDesc to build, which translates it into the
// TDocWindowSpec of TDocWindow; the kind's virtual hooks then supply the pickers, the line editor,
// the barcode entry and the saved print. The handlers here check rights and selection, call the
// hook or desc_ function, and refresh the list concerned. The entry tab works on number_, the
// pending tab on pending->selectedNumber() and the query tab on query->selectedNumber().
TStockDocWindow::TStockDocWindow(QWidget* owner) : TDocWindow(owner) {}

// Call once from the kind's constructor. The functions lineColumns, pendingColumns,
// pendingLineColumns, pendingList and redate are used without a test and must be set; approveAll
// and listPrintVars may stay empty.
void TStockDocWindow::build(const TStockDocDesc& s) {
  // Copied first, because the handlers below run long after build has returned and read desc_,
  // while s may be a temporary of the caller.
  desc_ = s;
  const TDocRights& r = s.spec->rights;
  // Makes a check that asks HasRight each time it is called, not once at build time. Module and
  // position are captured by value, so the check doesn't depend on s.
  const auto right = [module = r.module](int position) { return [module, position] { return HasRight(module, position); }; };

  TDocWindowSpec d = TDocWindowSpec::Named(s.objectName, s.caption, s.entryTab, s.pendingTab);
  TDocEntrySpec& e = d.entry;
  e.fields = {{DocField::Number, "单号：", 0, 0, Into(gldjh)},
              {DocField::Date, s.dateCaption, 0, 2, Into(dateCg)},
              {DocField::Warehouse, s.warehouseCaption, 1, 0, Into(comCk), LinesLock::Locked}};
  // A kind without a target caption gets no second warehouse field and comCk2 stays null, which
  // fillLists tests for.
  if (!s.targetCaption.isEmpty()) e.fields << TDocField{DocField::Warehouse, s.targetCaption, 1, 2, Into(comCk2)};
  TDocField handler{DocField::Handler, "经 办 人：", 1, 4, Into(comUser)};
  TDocField picker{DocField::Picker, {}, 0, -1};
  picker.run = [this] { RunHandlerPicker(desc_.formKind, comUser, this); };
  TDocField note{DocField::Note, "备         注：", 2, 0, Into(tnote), LinesLock::None, 100, 5};
  note.safeTyping = true;
  e.fields << handler << picker << note << s.extraFields;
  e.stretch = {1, 3, 5};
  e.commands = {{"添加商品(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  // A kind's own list replaces all three default commands, whereas extraCommands are added behind
  // whichever list is in force.
  if (!s.commands.isEmpty()) e.commands = s.commands;
  e.commands << s.extraCommands;
  if (s.draftPrintMenu) {
    e.printCaption = QStringLiteral("打印");
    e.printBind = Into(btnPrin);
    e.prints = {{"打印单据(&W)", "打印单据(&Y)", true}, {"预览单据(&X)", "预览单据(&Z)", false}};
    e.lineMenu = {QStringLiteral("增加商品(&W)"), QStringLiteral("修改商品(&X)"), QStringLiteral("删除商品(&Y)")};
    e.printMenuCaption = QStringLiteral("打印单据(&Z)");
  } else {
    e.prints = {{"打印", "", false, Into(btnPrin)}};
  }
  e.barcode = s.barcode ? BarcodeAt::BelowLines : BarcodeAt::None;
  e.lineColumns = s.lineColumns;
  e.columnsFollowSettings = true;
  e.draftLinesSql = s.draftLinesSql;
  e.draftLinesOf = s.draftLinesSqlOf;
  e.formKind = s.formKind;

  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.commandsOwnRow = true;
  p.note = s.pendingNote;
  p.exitCaption = QStringLiteral("退出");
  const auto approve = right(r.approve);
  // Finds a command's place in the popup by the start of its text, since the entries carry a
  // shortcut suffix. With the default menu "审核单据" gives 0, "删除单据" gives 1 and "查看单据" gives -1. The
  // reference to s is fine here because the lambda is used only during build.
  const auto menuAt = [&s](QStringView command) {
    for (int i = 0; i < s.pendingMenu.size(); ++i)
      if (s.pendingMenu.at(i).startsWith(command)) return i;
    return -1;
  };
  // value() returns an empty string for the index -1, so a command the kind doesn't name gets an
  // empty popup text.
  const auto menu = [&s, menuAt](QStringView command) { return s.pendingMenu.value(menuAt(command)); };
  p.documentCommands = {
      {"查看单据", [this] { btn_Chakan2Click(); }, menu(u"查看单据"), {}, Into(btn_Chakan2), true, false, false,
       menuAt(u"查看单据")},
      {"删除单据", [this] { deletePendingDoc(); }, menu(u"删除单据"), right(r.pendingDelete), Into(btn_Dele2), true,
       false, false, menuAt(u"删除单据")},
      {"审核全部", [this] { btn_CheckClick(); }, "", approve, Into(btn_Check)},
      {"更改日期", [this] { btn_DateClick(); }, "", [] { return Session().CanChangeDocDate; }, Into(btn_Date)},
      {"导出", [this] { ExportShownList(cxGrid2View); }, "", {}, Into(btn_Export)},
      {"打印", [this] { btn_PrinClick(); }, "",
       [needRight = s.pendingPrintNeedsCostRight] { return !needRight || Session().CanSeeCostPrice; }, Into(btn_Prin)},
      {"", [this] { btnRCheckClick(); }, menu(u"审核单据"), approve, {}, true, false, false, menuAt(u"审核单据")}};
  p.lineCommands = {
      {"新增商品", [this] { btnAddClick(); }, "", right(r.pendingAdd), Into(btnAdd), false, false, true},
      {"修改商品", [this] { btnTab2ModiClick(); }, "", right(r.pendingAdd), Into(btnTab2Modi)},
      {"删除商品", [this] { deleteSelectedLine(); }, "", right(r.pendingDelete), Into(btnDele)}};
  p.linesPartnerCaption = QStringLiteral("单据编号：");
  p.partnerNameField = QStringLiteral("gl_djh");
  p.listColumns = s.pendingColumns();
  p.lineColumns = s.pendingLineColumns();
  p.dateField = s.pendingDateField;
  p.listStatement = [this](const QString&, const QString& key, bool) { return desc_.pendingList(key); };
  p.linesSql = s.pendingLinesSql;
  p.linesSqlOf = s.pendingLinesSqlOf;

  d.extraCaption = s.queryTab;
  d.extraTab = [this] { return buildQuery(); };
  d.extraSearch = [this] { searchQuery(); };
  d.extraShown = [this] {
    // The query opens on this month and the document view, without the advanced keys.
    const QDate today = QDate::currentDate();
    // From the first of the month to today: on 17 May the range is 1 May to 17 May. Set before the
    // search below so that the search uses it.
    if (!desc_.tabsClearSearch) query->setRange(QDate(today.year(), today.month(), 1), today);
    clearQueryKeys();
    // setCurrentIndex emits nothing when the document view is already current, so that case has to
    // search by itself. The keys are cleared beforehand; the view change handler in buildQuery
    // then finds none and doesn't search once more.
    if (query->views->currentIndex() != 0)
      query->views->setCurrentIndex(0);  // searches
    else
      searchQuery();
  };
  TDocWindow::build(d);
  // Must follow TDocWindow::build, which creates pages. Page 1 is the pending tab; it is searched
  // again only if there was search text to remove.
  if (s.tabsClearSearch)
    connect(pages, &QTabWidget::currentChanged, this, [this](int i) {
      if (i == 1 && tchkKey && !tchkKey->text().isEmpty()) {
        tchkKey->clear();
        btnSearch2Click();
      }
    });
  sizedPendingLines_ = true;
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  if (pending->noteLabel) pending->noteLabel->setStyleSheet(QStringLiteral("color: #0000c0"));
}

// ---------------------------------------------------------------- activation and entry tab

void TStockDocWindow::fillLists() {
  FillClerkCombo(comUser, QStringLiteral("u_kc"), QString());
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  FillComboItems(comCk, StockWarehouseItems(false, true));
  if (comCk2) {
    // The target may be any warehouse.
    FillLookupCombo(comCk2, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(), QStringLiteral("id"),
                    QStringLiteral("ck_sn"));
    // Prefers the second warehouse: 3 entries give index 1, a single entry gives 0, and an empty
    // list gives -1, which selects nothing.
    comCk2->setCurrentIndex(comCk2->count() > 1 ? 1 : comCk2->count() - 1);
  }
}

// Calls the description's column functions anew, so the columns follow settings changed since the
// last activation. The footers are set after the columns because they refer to fields of them.
void TStockDocWindow::setUpPendingGrids() {
  SetupGridColumns(cxGrid2View, desc_.pendingColumns());
  SetupGridColumns(cxGrid3View, desc_.pendingLineColumns());
  ShowRowCountFooter(cxGrid2View, QStringLiteral("gl_djh"));
  ShowRowCountFooter(cxGrid3View, QStringLiteral("g_sn"));
}

void TStockDocWindow::applyRights() {
  // The command group as a whole needs the entry right (the print entries with it).
  RzGroupBox_Btns->setEnabled(entryAllowed(false));
  btn_Prin3->setEnabled(Session().CanSeeCostPrice);
  setUpPendingGrids();
  // Last, so that the kind shows or hides price columns on the freshly set up grids.
  applyPriceColumns();
}

void TStockDocWindow::startDocument() {
  clearQueryKeys();
  // The business analysis window opens the window on its pending documents.
  TSessionState& s = Session();
  // PickerCaller works once: it is cleared right after the test, so the next opening starts on the
  // entry tab unless a caller sets it again.
  if (s.PickerCaller == QLatin1String("yyfx")) pages->setCurrentIndex(1);
  s.PickerCaller.clear();
}

// True means the key has been dealt with. On the entry tab the answer is false, which leaves F5 to
// the skeleton.
bool TStockDocWindow::kindKey(int key) {
  // F5 saves the entry tab's draft from every tab.
  if (key != Qt::Key_F5 || pages->currentIndex() == 0) return false;
  btnOKClick();
  return true;
}

bool TStockDocWindow::saveDraft() {
  // A refused save still lets the window close: the draft stays for the next opening.
  btnOKClick();
  return true;
}

// The conditions are checked before the picker opens, so no goods are chosen for a document that
// can't take them. The test of the command group matters because F2 leads here as well as the
// button.
void TStockDocWindow::btnAddOldClick() {
  if (!entryAllowed() || !RzGroupBox_Btns->isEnabled() || !warehouseChosen()) return;
  addGoods(false, number_);
  refreshDraft();
  comUser->setFocus();
}

void TStockDocWindow::btnModiClick() {
  // An id of 0 means that no draft line is selected; then nothing happens.
  const qint64 id = CurrentRowId(cxGridView);
  if (!id || !entryAllowed()) return;
  editLine(false, number_, id);
  refreshDraft();
}

TDocWindow::TScan TStockDocWindow::scan(const QString& code) {
  // Without the entry right the scan changes nothing: the shown number is handed back with both
  // flags false and a zero, and scanLine isn't called.
  if (!entryAllowed(false)) return {number_, false, false, 0};
  return scanLine(code);
}

// ---------------------------------------------------------------- pending tab

void TStockDocWindow::btnRCheckClick() {
  // In a window of two kinds the rights depend on the selected document, so they come from specOf
  // its number and not from docSpec(). The lambda keeps a copy of them.
  const TDocRights& r = specOf(pending->selectedNumber()).rights;
  approveSelected([r] { return HasRight(r.module, r.approve); }, true);
}

void TStockDocWindow::btn_CheckClick() {
  // A kind's own approveAll takes the place of the listed approval completely. It is given no
  // right check, so the right is tested here; without it the click does nothing.
  if (desc_.approveAll) {
    if (HasRight(docSpec().rights.module, docSpec().rights.approve)) desc_.approveAll();
    return;
  }
  approveListed([this] { return HasRight(docSpec().rights.module, docSpec().rights.approve); }, true);
}

void TStockDocWindow::deletePendingDoc() {
  if (!pending->selectedNumber().isEmpty()) deleteSelectedDoc();
}

void TStockDocWindow::btn_DateClick() {
  const QString n = pending->selectedNumber();
  if (n.isEmpty() || !Session().CanChangeDocDate) return;
  TSessionState& s = Session();
  // TF_ModiDate reports through this session field, and "1" is taken as confirmed. A value left
  // from an earlier run would pass for a confirmation, so it is cleared before the dialog and
  // again at the end.
  s.ModiDateKind.clear();
  TF_ModiDate dlg(this);
  dlg.setDocument(n, cxGrid2View->currentValue(desc_.pendingDateField).toString(),
                  cxGrid2View->currentValue(desc_.pendingNoteField).toString());
  RunModal(&dlg);
  if (s.ModiDateKind == QLatin1String("1")) {
    try {
      // The document may carry another number after the change, so the row is looked up below by
      // the returned number and not by n.
      const QString moved = desc_.redate(n, dlg.dateCg->dateText(), dlg.tnote->text());
      // The entry tab's number for its date may have changed with it.
      redrawEntryNumber();
      for (int r = 0; r < cxGrid2View->rowCount(); ++r)
        if (cxGrid2View->value(r, QStringLiteral("gl_djh")).toString() == moved) cxGrid2View->setCurrentRow(r);
      // After the row is selected, so that the lines shown belong to the redated document.
      pending->showLines();
    } catch (const std::exception& e) {
      ShowInfo(RolledBackText(ExceptionText(e)));
    }
  }
  s.ModiDateKind.clear();
}

void TStockDocWindow::btnAddClick() {
  const QString n = pending->selectedNumber();
  // The list may be older than the database, so the document is looked up again before goods are
  // added to it. The selection is tested first because the other two checks need a number.
  if (n.isEmpty() || !CheckPendingLineRight(specOf(n)) || !PendingDocStillThere(specOf(n), n)) return;
  TSessionState& s = Session();
  // The pending form kind holds only while the picker runs; afterwards the session is set to the
  // entry tab's kind. btnTab2ModiClick does the same around its editor.
  s.DocFormKind = desc_.pendingFormKind;
  addGoods(true, n);
  s.DocFormKind = desc_.formKind;
  btnSearch2Click();
}

void TStockDocWindow::btnTab2ModiClick() {
  const QString n = pending->selectedNumber();
  const qint64 id = pending->selectedLineId();
  if (n.isEmpty() || !id || !CheckPendingLineRight(specOf(n))) return;
  TSessionState& s = Session();
  s.DocFormKind = desc_.pendingFormKind;
  editLine(true, n, id);
  s.DocFormKind = desc_.formKind;
  // Only the lines are read again here, while btnAddClick repeats the whole list search.
  pending->showLines();
}

void TStockDocWindow::btn_Chakan2Click() { previewSaved(pending->selectedNumber()); }

void TStockDocWindow::btn_PrinClick() {
  if (!desc_.pendingPrintNeedsCostRight || Session().CanSeeCostPrice) printList(QStringLiteral("dsh"), cxGrid2View, false);
}

// ---------------------------------------------------------------- prints

void TStockDocWindow::previewSaved(const QString& number) {
  if (number.isEmpty()) return;
  try {
    TReport report;
    prepareSavedPrint(report, number);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  // Reached after success and after a caught failure, so the print query doesn't stay open between
  // previews.
  F_DataModule->Q_GoodsPrin.close();
}

void TStockDocWindow::printList(const QString& list, const TDataGrid* grid, bool withRange) {
  if (grid->rowCount() == 0) return;
  // One name serves as both template and dataset name: "kcdb" with "djb" gives "kcdbdjb". A new
  // list therefore needs a template whose dataset has that same name.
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
    // The kind's variables must be in v before ApplyPrintVars hands them to the report.
    if (desc_.listPrintVars) desc_.listPrintVars(v, list);
    ApplyPrintVars(report, v);
    report.setDataset(name, grid->fields(), ListRowsForPrint(grid));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// ---------------------------------------------------------------- query tab

QWidget* TStockDocWindow::buildQuery() {
  query = new TDocQueryTab(desc_.query, this);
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
  auto* btn_Export3 = MakeButton(QStringLiteral("导出"), query);
  btn_UnChk = MakeButton(QStringLiteral("取消审核"), query);
  auto* btn_Exit = MakeButton(QStringLiteral("退出"), query);
  for (QPushButton* b : {btn_Cx, btn_ChaKan, btn_Prin3, btn_Export3, btn_UnChk, btn_Exit}) bar->addWidget(b);
  btn_Cx->setVisible(desc_.advancedQueryButton);
  bar->addStretch(1);
  connect(btn_Cx, &QPushButton::clicked, this, [this] { btn_CxClick(); });
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_Prin3, &QPushButton::clicked, this, [this] { btn_Prin3Click(); });
  connect(btn_Export3, &QPushButton::clicked, this, [this] {
    // In the order of the views. qBound keeps the index inside the array, so a view of -1 would
    // export the document list.
    const TDataGrid* grids[] = {query->gridDocuments, query->gridSummary, query->gridDetails};
    ExportShownList(grids[qBound(0, query->currentView(), 2)]);
  });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, [this] { reject(); });
  // Another view goes without the advanced query's keys (read again when it was read with them).
  connect(query->views, &QTabWidget::currentChanged, this, [this] {
    if (clearQueryKeys()) searchQuery();
  });
  query->gridDocuments->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  // Some grids exist only in certain layouts of the query tab, hence the null tests here and
  // below.
  if (query->gridGoodsRows) query->gridGoodsRows->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  ShowRowCountFooter(query->gridDocuments, QStringLiteral("gl_djh"));
  ShowRowCountFooter(query->gridSummary, QStringLiteral("g_sn"));
  ShowRowCountFooter(query->gridDetails, QStringLiteral("gl_djh"));
  if (query->gridDocLines) ShowRowCountFooter(query->gridDocLines, QStringLiteral("g_sn"));
  if (query->gridGoodsRows) ShowRowCountFooter(query->gridGoodsRows, QStringLiteral("gl_djh"));
  return query;
}

void TStockDocWindow::searchQuery() { query->searchView(query->currentView()); }

void TStockDocWindow::btn_CxClick() {
  // The base advancedQuery returns false, so a kind without such a dialog doesn't search here; nor
  // does one whose dialog set no keys.
  if (advancedQuery()) searchQuery();
}

void TStockDocWindow::btn_ChaKanClick() { previewSaved(query->selectedNumber()); }

void TStockDocWindow::btn_Prin3Click() {
  if (!Session().CanSeeCostPrice) return;
  // Runs parallel to grids below: view 1 takes "hzb" and gridSummary. Both arrays must be changed
  // together.
  static const char* const lists[] = {"djb", "hzb", "mxb"};
  const TDataGrid* grids[] = {query->gridDocuments, query->gridSummary, query->gridDetails};
  const int view = qBound(0, query->currentView(), 2);
  printList(QString::fromLatin1(lists[view]), grids[view], true);
}

void TStockDocWindow::btn_UnChkClick() {
  if (!HasRight(docSpec().rights.module, docSpec().rights.cancel)) return;
  // Only the document view has one row per document to cancel; in the other two the user is told
  // so. The list is read again only when CancelApprovalOf returns true.
  if (query->currentView() != 0) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  const QString n = query->selectedNumber();
  if (n.isEmpty()) return;
  if (CancelApprovalOf(n)) searchQuery();
}
