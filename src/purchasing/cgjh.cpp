// TF_Cgjh "采购进货": the purchase receipt window.
#include "purchasing/cgjh.h"
#include "purchasing/cgrk.h"

#include "base/contracts.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docmenus.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/cgd.h"
#include "purchasing/cgth.h"
#include "purchasing/jthcx.h"
#include "purchasing/modidatejh.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchaseprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {


// Runs the purchase receipt window: it describes the entry and pending tabs for the shared
// document window, saves and prints receipts, and takes lines from goods dialogs or approved
// orders. Cell edits are written at once through EditPurchaseLine and the view is then reloaded,
// so the grid is not where line values are kept. Header fields are gathered in entryInput for both
// saving and draft printing. A contract made during entry is held in the session's DialogArgument:
// startDocument empties it, a save passes it on and clears it, and done deletes the contract if
// the argument is still set.
QList<TColumnSpec> ReceiptLineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80},   {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  c << TColumnSpec{"jh_dj", "单价", 75, ColumnKind::Money, true, false, ColumnView::CostPrice}
    << TColumnSpec{"jh_sl", "数量", 65, ColumnKind::Qty, true, true};
  // The tax setting is tested here and again further down, so that the discount columns stand
  // between the taxed price and the amounts.
  if (IsTrueText(Session().TaxInclusiveEnabled))
    c << TColumnSpec{"jh_tax", "税率", 60, ColumnKind::Rate, true, false, ColumnView::CostPrice}
      << TColumnSpec{"jh_taxdj", "含税单价", 75, ColumnKind::Money, true, false, ColumnView::CostPrice};
  if (IsTrueText(Session().DiscountEnabled))
    c << TColumnSpec{"jh_dzl", "折扣", 60, ColumnKind::Rate, true, false, ColumnView::CostPrice}
      << TColumnSpec{"dj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice};
  if (IsTrueText(Session().TaxInclusiveEnabled))
    c << TColumnSpec{"jh_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice}
      << TColumnSpec{"jh_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::CostPrice};
  c << TColumnSpec{"jh_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice}
    << TColumnSpec{"jh_bz", "备注", 80};
  if (IsTrueText(Session().ExtraRemarks)) c << TColumnSpec{"jh_bz2", "补充备注", 80};
  // The operator column belongs to the pending list only; the draft being entered goes without it.
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

// The text must match an entry exactly. An unknown or empty name usually gives -1 and clears the
// selection rather than keeping the old one.
void SelectReceiptText(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

// The grid column a typed edit changes, as the line arithmetic names it.
QString EditField(const QString& column) {
  // The keys are the five columns that ReceiptLineColumns makes editable; another column gives an
  // empty name, which callers take as nothing to write. Note that "jh_dj" becomes "dj", while the
  // grid column called "dj" is the discounted price and has no entry. A new editable column needs
  // an entry here to be stored.
  static const QHash<QString, QString> m = {{"jh_dj", "dj"}, {"jh_sl", "sl"}, {"jh_tax", "tax"},
                                            {"jh_taxdj", "taxdj"}, {"jh_dzl", "dzl"}};
  return m.value(column.toLower());
}

}  // namespace

// As in the order window, the description is completed first, buildWindow turns it into widgets,
// and only then are tooltips and edit handlers attached.
TF_Cgjh::TF_Cgjh(QWidget* owner) : TPurchaseDocWindow(owner, PurchaseKind::Receipt) {
  // These conditions are kept as functions, so the session is read when a field's visibility is
  // asked for and not while the list is written.
  const auto invoices = [] { return IsTrueText(Session().InvoicesEnabled); };
  const auto courier = [] { return IsTrueText(Session().CourierPrintEnabled); };
  const auto contracts = [] { return IsTrueText(Session().ContractsEnabled); };
  TDocWindowSpec d = describe(QStringLiteral("F_Cgjh"), QStringLiteral("采购进货"), QStringLiteral("待审核采购单"),
                              QStringLiteral("单据审核"), QStringLiteral("修改"), true, false);
  TDocEntrySpec& e = d.entry;
  // Optional fields are described even when their setting is off. startDocument and entryInput use
  // the arrival date and the direct stock-in box without asking whether they are shown, so both
  // must stay bound.
  e.fields = {
      {DocField::Number, "单号：", 0, 0, Into(jsn)},
      {DocField::Supplier, "供货商：", 0, 2, Into(tghs)},
      {DocField::Warehouse, "收货仓库：", 0, 4, Into(comCk)},
      {DocField::Date, "开单日期：", 1, 0, Into(dateCg)},
      {.kind = DocField::Date, .caption = "到货日期：", .row = 1, .col = 2, .bind = Into(dateJh),
       .shown = [] { return IsTrueText(Session().ProductionPlanEnabled); }},
      {DocField::Handler, "经办人：", 1, 4, Into(comUser)},
      {.kind = DocField::Button, .caption = "...", .col = -1, .bind = Into(btnUser), .run = [this] { btnUserClick(); }},
      {DocField::Note, "备注：", 2, 0, Into(tnote), LinesLock::None, 0, 3},
      {.kind = DocField::Text, .caption = "原始单号：", .row = 2, .col = 4, .bind = Into(tsn2), .safeTyping = true},
      {.kind = DocField::Text, .caption = "发票号码：", .row = 3, .col = 0, .bind = Into(tfpno), .shown = invoices,
       .safeTyping = true},
      {.kind = DocField::Amount, .caption = "发票金额：", .row = 3, .col = 2, .bind = Into(tfpje), .shown = invoices},
      {.kind = DocField::Amount, .caption = "运费：", .row = 3, .col = 4, .bind = Into(tyf), .shown = courier},
      {.kind = DocField::Amount, .caption = "包装费：", .col = -1, .bind = Into(tbzf), .shown = courier},
      {.kind = DocField::Check, .caption = "我方付费", .col = -1, .bind = Into(chkYf), .shown = courier, .keep = true},
      {.kind = DocField::Button, .caption = "添加合同", .row = 4, .col = 0, .bind = Into(btnHt), .span = 4,
       .shown = contracts, .run = [this] { btnHtClick(); }},
      {.kind = DocField::Label, .col = -1, .bind = Into(LHtMsg), .shown = contracts},
      {.kind = DocField::Due, .caption = "应付金额：", .bind = Into(tyfje), .bottom = true},
      {.kind = DocField::Paid, .caption = "实付金额：", .col = 2, .bind = Into(tsfje), .bottom = true},
      {.kind = DocField::Settle, .col = 4, .bind = Into(comJsfs), .bottom = true},
      {.kind = DocField::Account, .caption = "付款账户：", .col = 5, .bind = Into(comYhzh), .bottom = true},
      {.kind = DocField::Check, .caption = "直接入库", .col = 7, .bind = Into(chkZj), .shown = PurchaseStockInLater,
       .bottom = true}};
  e.stretch = {3, 5};
  e.commands = {
      {"老商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
      {"新商品添加(F9)", [this] { btnAddNewClick(); }, Qt::Key_F9, Into(btnAddNew)},
      {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
      {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true},
      {"导入、导出",
       {},
       0,
       {},
       {{"从Excel导入采购进货单(&E)", [this] { btnImportClick(); }}, {"导出采购进货单到Excel(&X)", [this] { btnExportClick(); }}}},
      {"导入订单", [this] { btnImportDDClick(); }, 0, Into(btnImportDD), {}, false, false}};
  e.prints = {{"预览单据(&X)", "预览单据(&Z)", false, Into(btnPrin)}};
  e.printAt = 5;
  e.lineMenu = {"新增商品(&V)", "修改商品(&W)", "删除商品(&X)"};
  e.printMenuCaption = QStringLiteral("打印单据(&Y)");
  e.barcode = BarcodeAt::BelowLines;
  e.lineColumns = [] { return ReceiptLineColumns(false); };
  e.partnerPanel = true;
  e.partnerOptions.addCaption = QStringLiteral("添加(F8)");
  e.partnerOptions.minHeight = 220;
  TPendingTabSpec& p = d.pending;
  p.listColumns = {{"j_sn", "单号", 120},
                   {"j_jhrq", "日期", 85},
                   {"ghs_name", "供货商", 150},
                   {"ck_name", "仓库", 80},
                   {"j_yfje", "应付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"j_sfje", "实付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"wfje", "未付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"u_name", "经办人", 70},
                   {"a_name", "操作员", 70},
                   {"j_note", "备注", 120}};
  p.lineColumns = ReceiptLineColumns(true);
  // Receipts carry their number in j_sn, unlike orders, so the pending tab has to be told which
  // field identifies a document.
  p.numberField = QStringLiteral("j_sn");
  p.dateField = QStringLiteral("j_jhrq");
  // The sort flag is left unnamed because the sequence is not chosen here. The values must stay in
  // the order key, then supplier, to match the statement's parameters.
  p.listStatement = [](const QString& supplier, const QString& key, bool) {
    return TQueryStatement{PendingPurchaseSql(), {key, supplier}};
  };
  p.linesSql = PendingPurchaseLinesSql();
  buildWindow(d);
  btn_Date->setToolTip(QStringLiteral("修改开单日期"));
  btnUser->setToolTip(QStringLiteral("选择经办人"));
  btnSeleGhs = partnerButton;
  // Both grids write an edit immediately but through different handlers, because draft lines and
  // lines of a pending receipt are addressed differently.
  cxGridView->onCellEdited = [this](int r, const QString& f, const QVariant& val) { gridCellEdited(r, f, val); };
  cxGrid3View->onCellEdited = [this](int r, const QString& f, const QVariant& val) { pendingCellEdited(r, f, val); };
}

// The pending columns are built again after the base has run, so they follow the current tax,
// discount and remark settings.
void TF_Cgjh::fillLists() {
  TPurchaseDocWindow::fillLists();
  SetupGridColumns(cxGrid3View, ReceiptLineColumns(true));
}

// Sets what the operator may use: order import depends on a setting, and new goods need both entry
// permission and a right. btnAddNewClick tests whether its button is hidden, so the result here
// also governs the F9 key.
void TF_Cgjh::applyRights() {
  const TSessionState& s = Session();
  btnImportDD->setVisible(IsTrueText(s.PurchaseOrdersEnabled));
  btnAddNew->setVisible(entryAllowed(false) && HasRight(QStringLiteral("cggl"), 18));
  btnHt->setEnabled(entryAllowed(false));
  // The text "0" ticks the box; anything else, an empty setting included, leaves it unticked.
  chkYf->setChecked(s.FreightPayerDefault == QLatin1String("0"));
}

void TF_Cgjh::startDocument() {
  // Starts without a contract, so one named for an earlier document is not attached to this
  // receipt.
  Session().DialogArgument.clear();
  // Arrival is proposed 30 days after the document date, so dateCg must already hold the new
  // document's date.
  dateJh->setDate(dateCg->date().addDays(30));
}

// Adds the receipt's own values to the common header. The contract comes from the session and not
// from a field, so it must still be there when the save runs.
TPurchaseHeaderInput TF_Cgjh::entryInput() const {
  TPurchaseHeaderInput in;
  TakePurchaseHeader(in, header());
  in.arrivalDate = dateJh->dateText();
  // The box applies whenever stock-in comes later, also while another tab hides it (the save
  // of the close question).
  in.directStockInShown = PurchaseStockInLater();
  in.directStockIn = chkZj->isChecked();
  in.contractSn = Session().DialogArgument;
  return in;
}

TSaveResult TF_Cgjh::saveDocument() { return SavePurchaseReceipt(entryInput()); }

// The contract is released before the print switch is tested, since the early return would
// otherwise leave it for done to delete.
void TF_Cgjh::savedDocument(const TSaveResult& r) {
  // The contract now belongs to the saved receipt.
  Session().DialogArgument.clear();
  if (!IsTrueText(Session().AutoPrintPurchaseOnSave)) return;
  // The receipt is already saved, so a printing error becomes a message only.
  try {
    PrintSavedPurchase(r.number, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// Prints the receipt as it stands in the entry fields, without saving it first, using the template
// chosen for this print.
void TF_Cgjh::prepareDraftPrint(TReport& report) {
  PreparePurchaseEntryPrint(report, entryInput(), ChoosePurchaseTemplate(this));
}

void TF_Cgjh::btnAddOldClick() {
  TPurchaseDocWindow::btnAddOldClick();
  comUser->setFocus();
}

// Here the line editor creates the line itself, unlike in the order window, where the line is
// added first and removed on cancel. Nothing has to be undone when the operator gives up.
void TF_Cgjh::btnAddNewClick() {
  if (btnAddNew->isHidden() || !entryAllowed()) return;
  TSessionState& s = Session();
  // Emptied first, so that a number found after the form closes comes from this run.
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    s.EditMode = QStringLiteral("cgjh_new");
    // An empty result means that no line was added and leaves the shown number alone. Otherwise it
    // is the number of the draft holding the line, which may have been started by this very line.
    const QString n = RunPurchaseLineEditor(
        this, {PurchaseLineMode::NewLine, s.PickedGoodsSn, 0, number_, date10(), warehouseKey(), s.PickSupplierSn});
    if (!n.isEmpty()) setShownNumber(n);
  }
  // Cleared on the cancelled path too, so that neither the mode nor the pick affects the next
  // dialog.
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  refreshDraft();
}

void TF_Cgjh::btnUserClick() { RunHandlerPicker(QStringLiteral("jh"), comUser, this); }

void TF_Cgjh::btnExportClick() { ExportShownList(cxGridView); }

// Accepting and rejecting a dialog both pass through done, which makes this the one place for the
// clean-up. The base goes first, because a save made while closing clears DialogArgument, and the
// contract must then be kept.
void TF_Cgjh::done(int r) {
  TDocWindow::done(r);
  // A contract made for a receipt that was never saved has nothing to belong to.
  TSessionState& s = Session();
  if (!s.DialogArgument.isEmpty()) {
    DeleteContract(s.DialogArgument);
    s.DialogArgument.clear();
  }
}

// A row without an id or a column that EditField does not know is not written. The draft is
// refreshed in either case, so the cell returns to its stored value and dependent amounts are
// shown anew.
void TF_Cgjh::gridCellEdited(int row, const QString& field, const QVariant& value) {
  const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  if (id && !f.isEmpty()) EditPurchaseLine(id, f, value.toString(), false);
  refreshDraft();
}

// Prints from the stored receipt rather than the entry fields. The template is asked for on each
// call, and an error while preparing or showing the report becomes a message.
void TF_Cgjh::btn_ChaKanClick() {
  const QString number = pending->selectedNumber();
  if (number.isEmpty()) return;
  try {
    TReport report;
    PrepareStoredPurchasePrint(report, number, ChoosePurchaseTemplate(this));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// Passes true and the receipt's number, which mark the line as part of a pending document. The
// search then runs again, so the list above can show changed totals.
void TF_Cgjh::pendingCellEdited(int row, const QString& field, const QVariant& value) {
  const qint64 id = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  if (id && !f.isEmpty()) EditPurchaseLine(id, f, value.toString(), true, pending->selectedNumber());
  btnSearch2Click();
}

// The receipt window's import of purchase order lines: the dialog writes the lines, the
// receipt takes the order's header values and shows its lines again.
void TF_Cgjh::btnImportDDClick() {
  // The button is merely hidden when orders are off, so the setting is tested again before the
  // dialog opens.
  if (!IsTrueText(Session().PurchaseOrdersEnabled)) return;
  TF_Cgjh_ImportDD dialog(number_, date10(), this);
  dialog.onImported = [this](const TPurchaseOrderImportResult& r) {
    // Comes before the supplier test, because the imported lines are stored under this number even
    // when there is no header to take over.
    setShownNumber(r.receiptNumber);
    const TOrderHeaderFill& h = r.header;
    // Without a supplier the order has no header values to offer, and what the operator has
    // entered stays.
    if (h.supplierSn.isEmpty()) return;
    tnote->setText(h.note);
    SelectReceiptText(tghs, h.supplierName);
    // The supplier's number is kept apart from the name shown in the box, and the line editor
    // reads it from the session, so both must change together.
    Session().PickSupplierSn = h.supplierSn;
    // The mode is used as a list index and held within the list: with four entries, 5 becomes 3
    // and -1 becomes 0. For an empty list the inner qMax keeps the upper bound at 0 instead of -1.
    comJsfs->setCurrentIndex(qBound(0, h.settleMode, qMax(0, comJsfs->count() - 1)));
    SelectReceiptText(comCk, h.warehouseName);
    SelectReceiptText(comUser, h.clerkName);
    SelectReceiptText(comYhzh, h.account);
    // The order's number becomes the receipt's original number; without one, the text already
    // typed is kept.
    if (!h.orderNumber.isEmpty()) tsn2->setText(h.orderNumber);
  };
  RunModal(&dialog);
  // Follows a cancelled dialog as well, when it simply shows the unchanged draft again.
  refreshDraft();
}

// Registers the receipt window and its companions in one call. The purchase order window is not
// among them and has RegisterPurchaseOrderForms.
void RegisterPurchaseForms() {
  RegisterForm(QStringLiteral("TF_Cgjh"), [](QWidget* o) -> QDialog* { return new TF_Cgjh(o); });
  RegisterCgrk();
  RegisterPurchaseReturnForm();
  RegisterPurchasePickers();
  RegisterPurchaseQueryForm();
  RegisterPendingChangeForm();
}
