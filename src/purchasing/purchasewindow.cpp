// The purchase kinds' windows.
#include "purchasing/purchasewindow.h"

#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchaseprint.h"
#include "purchasing/purchasereturn.h"

// Gives the purchase kinds one window class: kind_ selects the statements, due amounts, form codes
// and print templates, and the TDocWindow skeleton calls the overrides defined here. A derived
// window takes a description from describe, adds its own parts and passes it to buildWindow, which
// creates the widgets the click handlers use. Entry tab handlers work on number_, pending tab
// handlers on pending->selectedNumber(). Some dialogs read their input from Session(), so handlers
// set those fields before the call and clear the temporary ones after it.
TPurchaseDocWindow::TPurchaseDocWindow(QWidget* owner, PurchaseKind kind) : TDocWindow(owner), kind_(kind) {}

// Only describes the window; the commands are lambdas on this object that run later. The order of
// the appends is the order of the commands, so the two prints stand between the date change and
// the export.
TDocWindowSpec TPurchaseDocWindow::describe(const QString& objectName, const QString& caption,
                                            const QString& pendingCaption, const QString& approveCaption,
                                            const QString& dateCaption, bool lists, bool ordered) {
  const bool returns = kind_ == PurchaseKind::Return;
  TDocWindowSpec d = TDocWindowSpec::Named(objectName, caption, caption, pendingCaption);
  TDocEntrySpec& e = d.entry;
  e.save = SaveAt::BottomRow;
  e.columnsFollowSettings = true;
  e.draftLinesSql = returns ? PurchaseReturnDraftLinesSql()
                    : kind_ == PurchaseKind::Order ? PurchaseOrderDraftLinesSql()
                                                   : PurchaseDraftLinesSql();
  // An order has no code of its own here and uses cgjh like a receipt. btnAddOldClick, btnAddClick
  // and btn_DateClick make the same choice and must stay in step with it.
  e.formKind = returns ? QStringLiteral("cgth") : QStringLiteral("cgjh");
  TPendingTabSpec& p = d.pending;
  p.partner = PendingPartner::Supplier;
  p.partnerCaption = QStringLiteral("供货商名称：");
  p.keyCaption = QStringLiteral("查找：");
  p.dateOrder = ordered;
  if (ordered) {
    p.orderCaption = QStringLiteral("日期排列：");
    p.linesPartnerCaption = QStringLiteral("供货商：");
    p.partnerNameField = QStringLiteral("ghs_name");
  }
  p.lineCountField.clear();
  const TDocRights& r = docSpec().rights;
  // Module and position are captured by value because the predicate is called after describe has
  // ended. HasRight runs at each call, so the answer is the right as it stands then.
  const auto right = [module = r.module](int position) { return [module, position] { return HasRight(module, position); }; };
  const auto dateRight = [] { return Session().CanChangeDocDate; };
  p.documentCommands = {
      {"查看单据", [this] { btn_ChaKanClick(); }, "查看单据(&X)", {}, Into(btn_ChaKan), true, false, false, 2},
      {approveCaption, [this] { btnRCheckClick(); }, approveCaption + QStringLiteral("(&W)"), right(r.approve),
       Into(btnRCheck), true, true, false, 1},
      {"审核全部", [this] { btn_CheckClick(); }, "", right(r.approve), Into(btn_Check), true, true},
      {"删除单据", [this] { btn_DeleClick(); }, "删除单据(&Y)", right(r.pendingDelete), Into(btn_Dele), true, true, false, 3},
      {dateCaption, [this] { btn_DateClick(); }, "更改日期(&Z)", dateRight, Into(btn_Date), true, true, false, 4}};
  if (lists)
    p.documentCommands << TPendingCommand{"连续打印", [this] { btn_LxdyClick(); }, "", {}, Into(btn_Lxdy)}
                       << TPendingCommand{"打印", [this] { btn_PrinClick(); }, "", {}, Into(btn_Prin)};
  p.documentCommands << TPendingCommand{"导出", [this] { btn_ExportClick(); }, "导出Excel表(&E)", {}, Into(btn_Export),
                                        true, false, false, 5};
  p.lineCommands = {
      {"新增商品", [this] { btnAddClick(); }, "增加商品(&X)", right(r.pendingAdd), Into(btnAdd), false, false, true},
      {"修改商品", [this] { btnTab2ModiClick(); }, "修改商品(&Y)", right(r.pendingAdd), Into(btnTab2Modi)},
      {"删除商品", [this] { btnDeleClick(); }, "删除商品 (&Z)", right(r.pendingDelete), Into(btnDele)}};
  return d;
}

void TPurchaseDocWindow::buildWindow(const TDocWindowSpec& d) {
  // Must come first: the members copied below are read through pending, which needs the built tab.
  // They are second names for its widgets, not new ones.
  build(d);
  btnSearchGhs = pending->partnerButton;
  RzPanel_Ghs2 = pending->panel;
  lblGhsName = pending->linesPartner;
}

const TDocSpec& TPurchaseDocWindow::docSpec() const { return PurchaseKindSpec(kind_); }

double TPurchaseDocWindow::dueOf(const QString& number) const {
  switch (kind_) {
    case PurchaseKind::Return: return PurchaseReturnDueOfNumber(number);
    case PurchaseKind::Order: return PurchaseOrderDue(number);
    case PurchaseKind::Receipt: break;
  }
  return PurchaseDueOfNumber(number);
}

// Only the exact text "0" means yes here, so an empty setting means no. keepsDate is the reverse:
// an empty setting keeps the date.
bool TPurchaseDocWindow::paidFollowsDue() const { return Session().PurchasePaidDefault == QLatin1String("0"); }

bool TPurchaseDocWindow::keepsDate() const { return Session().DocDateDefault != QLatin1String("0"); }

void TPurchaseDocWindow::fillLists() {
  FillComboBoxLookup(tghs, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                     QStringLiteral("ghs_sn"));
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  if (comUser->count() > 0) comUser->setCurrentIndex(0);
  // This combo may be absent and is tested for null; the others in this method are used untested
  // and must exist by now.
  if (comJsfs) FillSettleModeCombo(comJsfs, QStringLiteral("cg"));
  FillPurchaseWarehouses(comCk);
  FillComboBoxLookup(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QStringLiteral("id"),
                     QStringLiteral("yh_sn"));
}

TDocWindow::TScan TPurchaseDocWindow::scan(const QString& code) {
  const bool noDuplicates = RzPanel_Tm->actNoDuplicates->isChecked();
  const TPurchaseScan r = kind_ == PurchaseKind::Order ? ScanPurchaseOrderBarcode(code, number_, date10(), noDuplicates)
                                                       : ScanPurchaseBarcode(code, number_, date10(), noDuplicates);
  return {r.number, r.clearField, r.added, r.lineId};
}

void TPurchaseDocWindow::btnAddOldClick() {
  if (!entryAllowed()) return;
  TSessionState& s = Session();
  s.DocFormKind = kind_ == PurchaseKind::Return ? QStringLiteral("cgth") : QStringLiteral("cgjh");
  // The number can change while the goods are being picked, so the returned one is taken over
  // before the draft is read again.
  setShownNumber(RunPurchasePicker(this, {number_, false, date10(), warehouseKey(), s.PickSupplierSn, kind_}));
  refreshDraft();
}

void TPurchaseDocWindow::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !entryAllowed()) return;
  TSessionState& s = Session();
  const QString goods = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  const bool receipt = kind_ == PurchaseKind::Receipt;
  // Only the receipt editor is also told its mode and goods through the session. Both fields are
  // cleared after the editor closes, so a form opened later does not find them set.
  if (receipt) {
    s.EditMode = QStringLiteral("cgjh");
    s.PickedGoodsSn = goods;
  }
  RunPurchaseLineEditor(this, {PurchaseLineMode::EntryLine, goods, cxGridView->value(row, QStringLiteral("id")).toLongLong(),
                               number_, date10(), warehouseKey(), s.PickSupplierSn, kind_});
  if (receipt) {
    s.EditMode.clear();
    s.PickedGoodsSn.clear();
  }
  refreshDraft();
}

// ------------------------------------------------------------- pending tab

void TPurchaseDocWindow::btnRCheckClick() {
  // The right is passed as a function and not as a result, so it is read when approveSelected asks
  // for it.
  approveSelected([this] { return HasRight(docSpec().rights.module, docSpec().rights.approve); });
}

void TPurchaseDocWindow::btn_CheckClick() {
  approveListed([this] { return HasRight(docSpec().rights.module, docSpec().rights.approve); },
                kind_ != PurchaseKind::Order);
}

void TPurchaseDocWindow::btnTab2ModiClick() {
  const QString number = pending->selectedNumber();
  const int row = cxGrid3View->currentRow();
  // The early return also skips the new search at the end; btnAddClick, by contrast, searches
  // again even when nothing was selected.
  if (number.isEmpty() || row < 0 || !CheckPendingLineRight(docSpec())) return;
  TSessionState& s = Session();
  const bool receipt = kind_ == PurchaseKind::Receipt;
  if (receipt) {
    s.EditMode = QStringLiteral("cgjh_modish");
    s.PickedGoodsSn = cxGrid3View->value(row, QStringLiteral("g_sn")).toString();
  }
  RunPendingPurchaseLineEditor(this, kind_, number, cxGrid2View, cxGrid3View);
  if (receipt) {
    s.EditMode.clear();
    s.PickedGoodsSn.clear();
  }
  btnSearch2Click();
}

void TPurchaseDocWindow::btnAddClick() {
  const QString number = pending->selectedNumber();
  if (!number.isEmpty() && CheckPendingLineRight(docSpec())) {
    TSessionState& s = Session();
    const QString kind = kind_ == PurchaseKind::Return ? QStringLiteral("cgth") : QStringLiteral("cgjh");
    // The suffix tells the picker's session code for a pending document from that of the entry
    // tab: cgjh becomes cgjhsh, cgth becomes cgthsh. The plain code is put back after the picker
    // closes.
    s.DocFormKind = kind + QStringLiteral("sh");
    // A pending document keeps its number, so the returned one is not used. Date, warehouse and
    // supplier come from the selected header row, not from the entry tab. left(10) cuts a time
    // part off: "2024-05-01 08:30:00" gives "2024-05-01".
    RunPurchasePicker(this, {number, true, cxGrid2View->currentValue(pending->dateField()).toString().left(10),
                             cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString(),
                             cxGrid2View->currentValue(QStringLiteral("ghs_sn")).toString(), kind_});
    s.DocFormKind = kind;
  }
  btnSearch2Click();
}

void TPurchaseDocWindow::btn_DateClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  RunPendingHeaderChange(this, kind_ == PurchaseKind::Return ? QStringLiteral("cgth") : QStringLiteral("cgjh"), no);
  redrawEntryNumber();
}

void TPurchaseDocWindow::btn_LxdyClick() {
  QStringList numbers;
  for (const TListedDoc& d : pending->listedDocs()) numbers << d.number;
  if (numbers.isEmpty()) return;
  try {
    // Errors are turned into a message here because Qt does not support exceptions that leave an
    // event handler.
    kind_ == PurchaseKind::Return ? PrintPurchaseReturnList(numbers) : PrintPurchaseList(numbers);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TPurchaseDocWindow::btn_PrinClick() {
  if (pending->selectedNumber().isEmpty()) return;
  try {
    PrintListGrid(kind_ == PurchaseKind::Return ? QStringLiteral("cgthdsh") : QStringLiteral("cgjhdsh"), *cxGrid2View,
                  this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TPurchaseDocWindow::btn_ExportClick() { ExportShownList(cxGrid2View); }

void RunPendingHeaderChange(QWidget* owner, const QString& kind, const QString& number) {
  // The registered form receives only its owner, so kind and number travel through the session.
  // Clearing them below relies on the call returning after the form has closed.
  TSessionState& s = Session();
  s.ModiDateKind = kind;
  s.PassedDocNo = number;
  RunRegisteredForm(QStringLiteral("TF_ModiDateJh"), owner);
  s.ModiDateKind.clear();
  s.PassedDocNo.clear();
}

void PrintShownList(const QString& templateName, const TDataGrid* grid, QWidget* owner, const QString& date1,
                    const QString& date2) {
  if (!grid || grid->rowCount() == 0) return;
  try {
    TReport report;
    PrepareListReport(report, templateName, *grid);
    // An omitted date leaves the report's variable untouched instead of setting it to empty text.
    if (!date1.isEmpty()) report.setVariable(QStringLiteral("date1"), date1);
    if (!date2.isEmpty()) report.setVariable(QStringLiteral("date2"), date2);
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}
