// TF_Cgth "采购退货": the purchase return window.
#include "purchasing/cgth.h"

#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docpending.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "ledger/stockpost.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "purchasing/cgthcheck.h"
#include "purchasing/purchaseprint.h"
#include "purchasing/purchasereturn.h"

#include <QComboBox>
#include <QLineEdit>

namespace {


// Runs the purchase return window, where a return is built as a draft on the entry tab and stored
// returns wait on the pending tab to be approved, deleted or previewed. The constructor describes
// both tabs as data and the base class builds them, so most methods here are steps the base calls
// or commands bound to buttons. A return of a whole receipt passes through two pieces of state:
// startWholeReturn() puts the receipt number into Session().PickedSalesDocNo, from where
// entryInput() hands it to saving and draft printing, and sets wholeReturn_ so that the next
// activation keeps the filled header. startDocument() clears the session value, so an ordinary
// return names no receipt.
QList<TColumnSpec> PurchaseReturnLineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80},   {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  c << TColumnSpec{"th_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice};
  // The optional columns depend on the session's settings at the moment of the call, so a list
  // built earlier does not follow a later change of them.
  if (IsTrueText(Session().DiscountEnabled))
    c << TColumnSpec{"th_dzl", "打折率", 60, ColumnKind::Rate, false, false, ColumnView::CostPrice};
  c << TColumnSpec{"th_sl", "数量", 65, ColumnKind::Qty, false, true};
  if (IsTrueText(Session().TaxInclusiveEnabled))
    c << TColumnSpec{"th_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice}
      << TColumnSpec{"th_tax", "税率", 60, ColumnKind::Rate, false, false, ColumnView::CostPrice}
      << TColumnSpec{"th_taxdj", "含税单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice}
      << TColumnSpec{"th_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::CostPrice};
  c << TColumnSpec{"th_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice}
    << TColumnSpec{"th_bz", "备注", 80};
  // Only stored returns show the operator; the entry grid asks for the same columns without it.
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

}  // namespace

TF_Cgth::TF_Cgth(QWidget* owner) : TPurchaseDocWindow(owner, PurchaseKind::Return) {
  // Handed over as functions rather than values, so the session is asked when the field is laid
  // out and not fixed at this point.
  const auto invoices = [] { return IsTrueText(Session().InvoicesEnabled); };
  const auto costs = [] { return Session().CanSeeCostPrice; };
  TDocWindowSpec d = describe(QStringLiteral("F_Cgth"), QStringLiteral("采购退货"), QStringLiteral("待审核退货单"),
                              QStringLiteral("审核单据"), QStringLiteral("更改"), true, true);
  TDocEntrySpec& e = d.entry;
  e.fields = {{DocField::Number, "单号：", 0, 0, Into(jsn)},
              {DocField::Supplier, "供货商：", 0, 2, Into(tghs), LinesLock::Locked},
              {DocField::Warehouse, "出货仓库：", 0, 4, Into(comCk), LinesLock::Locked},
              {DocField::Date, "退货日期：", 1, 0, Into(dateCg)},
              {DocField::Handler, "经办人：", 1, 2, Into(comUser)},
              {DocField::Note, "备注：", 2, 0, Into(tnote), LinesLock::None, 200, 3},
              {DocField::Text, "发票号：", 1, 4, Into(tfpno), LinesLock::None, 32, 1, invoices},
              {DocField::Amount, "发票金额：", 2, 4, Into(tfpje), LinesLock::None, 0, 1, invoices},
              {.kind = DocField::Due, .caption = "应收金额：", .bind = Into(tyfje), .shown = costs, .bottom = true},
              {.kind = DocField::Paid, .caption = "实收金额：", .col = 2, .bind = Into(tsfje), .shown = costs, .bottom = true},
              {.kind = DocField::Label, .caption = "余款记入应付帐款", .col = 4, .keep = true, .bottom = true},
              {.kind = DocField::Account, .caption = "收款账户：", .col = 5, .bind = Into(comYhzh), .bottom = true}};
  e.stretch = {3, 5};
  e.commands = {{"添加商品(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"整单退货", [this] { btnZdthClick(); }},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.prints = {{"打印单据(&W)", "打印单据(&Y)", true, Into(btnPrin)}, {"预览单据(&X)", "预览单据(&Z)", false}};
  e.lineMenu = {"增加商品(&W)", "修改商品(&X)", "删除商品(&Y)"};
  // The entry grid gets a function, while the pending grid below gets a finished list; fillLists()
  // makes up for that by setting the pending columns again.
  e.lineColumns = [] { return PurchaseReturnLineColumns(false); };
  TPendingTabSpec& p = d.pending;
  p.listColumns = {{"gl_djh", "单据号", 120},
                   {"th_thrq", "开单日期", 85},
                   {"ghs_name", "供货商", 150},
                   {"ck_name", "仓库名称", 80},
                   {"th_yfje", "应收金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"th_sfje", "实收金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"th_kmmc", "结算方式", 80},
                   {"u_name", "经办人", 70},
                   {"a_name", "操作员", 70},
                   {"th_note", "备注", 120}};
  p.lineColumns = PurchaseReturnLineColumns(true);
  p.dateField = QStringLiteral("th_thrq");
  // The search key is bound first and the supplier second, the reverse of the argument order. The
  // list must keep the order of the placeholders in PendingPurchaseReturnSql().
  p.listStatement = [](const QString& supplier, const QString& key, bool descending) {
    return TQueryStatement{PendingPurchaseReturnSql(descending), {key, supplier}};
  };
  p.linesSql = PendingPurchaseReturnLinesSql();
  buildWindow(d);
  // These aliases are taken after buildWindow(), so they point at the widgets of the finished
  // window. btnRCheckClick() reads the date of the selected return through cxGrid6View.
  btnCancel = btnExit;
  sizedPendingLines_ = true;
  cxGrid6View = cxGrid2View;
  cxGrid7View = cxGrid3View;
}

// Sets the pending line columns anew each time the lists are filled, because the set made in the
// constructor reflects the discount and tax settings of that time.
void TF_Cgth::fillLists() {
  TPurchaseDocWindow::fillLists();
  SetupGridColumns(cxGrid7View, PurchaseReturnLineColumns(true));
}

// A new document belongs to no receipt. Without this, a return entered line by line could be saved
// with the receipt number of an earlier whole return.
void TF_Cgth::startDocument() { Session().PickedSalesDocNo.clear(); }

// Answers true once after startWholeReturn(): the flag is dropped on the way, so a later
// activation is treated as an ordinary one.
bool TF_Cgth::resumesPrepared() {
  if (!wholeReturn_) return false;
  // Filled from a receipt before it was shown: only the lines are read again.
  wholeReturn_ = false;
  return true;
}

// Collects the header for both saving and draft printing, so the two work from the same values.
// sourceReceipt is empty unless a receipt is being returned whole.
TPurchaseReturnInput TF_Cgth::entryInput() const {
  TPurchaseReturnInput in;
  TakePurchaseHeader(in, header());
  in.sourceReceipt = Session().PickedSalesDocNo;
  return in;
}

TSaveResult TF_Cgth::saveDocument() { return SavePurchaseReturn(entryInput()); }

void TF_Cgth::prepareDraftPrint(TReport& report) { PreparePurchaseReturnEntryPrint(report, entryInput()); }

void TF_Cgth::btnAddOldClick() {
  if (!entryAllowed()) return;
  // A supplier made up of blanks counts as none.
  if (tghs->currentText().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请选择供货商！"));
    return;
  }
  TPurchaseDocWindow::btnAddOldClick();
}

void TF_Cgth::btnZdthClick() {
  if (!entryAllowed()) return;
  // The first condition that holds gives the message. With two draft lines and no supplier, for
  // example, the user is told to save first and hears nothing about the supplier yet. Existing
  // lines come first because the whole receipt is meant to start from an empty draft.
  const QString refusal = cxGridView->rowCount() > 0                  ? QStringLiteral("请先保存本次的退货单据！")
                          : tghs->currentText().trimmed().isEmpty() ? QStringLiteral("请选择供货商！")
                          : comCk->count() == 0                       ? QStringLiteral("请选择仓库！")
                          : comUser->count() == 0                     ? QStringLiteral("请选择经办人！")
                                                                      : QString();
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  // The query window compares Session().EditMode with "cgth" to know that it was opened from here,
  // and then fills this window through startWholeReturn().
  runOnDraft(QStringLiteral("TF_Jthcx"), QStringLiteral("cgth"));
}

// Returns false when entry is not allowed or the copy is refused; the header fields are written
// only after the copy has succeeded. Callers use the result to decide whether to close the query
// or show this window.
bool TF_Cgth::startWholeReturn(const QString& receipt) {
  if (!entryAllowed()) return false;
  if (number_.isEmpty()) FormActivate();  // lists and a number of today before the copy
  TWholeReturnSource src;
  QString number;
  if (!CopyReceiptForWholeReturn(receipt, number_, date10(), &src, &number)) return false;
  setShownNumber(number);
  // findText() gives -1 for a name missing from the list, which leaves the box without a selection
  // instead of keeping a wrong one.
  const auto select = [](QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); };
  select(tghs, src.supplierName);
  // The supplier is held as a name in the box and as a number in the session; both have to change
  // together.
  Session().PickSupplierSn = src.supplierSn;
  select(comCk, src.warehouseName);
  select(comUser, src.clerkName);
  // The account is not taken from the receipt; the first in the list is the default.
  if (comYhzh->count() > 0) comYhzh->setCurrentIndex(0);
  tnote->setText(src.note);
  tfpno->setText(src.invoiceNo);
  tfpje->setValue(src.invoiceAmount);
  openGridViewData(number_);
  // Due and paid are written after the lines are loaded, so the receipt's own figures are the last
  // ones set.
  tyfje->setValue(src.due);
  tsfje->setValue(src.paid);
  // Set only now that the copy has succeeded, so a refused receipt is not recorded as the source.
  Session().PickedSalesDocNo = receipt;
  wholeReturn_ = true;
  return true;
}

void TF_Cgth::done(int r) {
  TDocWindow::done(r);
  // Only a window that really closed forgets the receipt being returned whole: Cancel on the
  // close question keeps it, so the later save still marks the receipt.
  Session().PickedSalesDocNo.clear();
}

void TF_Cgth::btnRCheckClick() {
  const QString number = pending->selectedNumber();
  if (number.isEmpty() || !HasRight(QStringLiteral("cggl"), 7)) return;
  // CanCheckDoc() answers "ok" or the text of the refusal, which is shown to the user as it is.
  const QString ok = CanCheckDoc(number, cxGrid6View->currentValue(QStringLiteral("th_thrq")).toString());
  if (ok != QLatin1String("ok")) {
    ShowInfo(ok);
    return;
  }
  TF_Cgth_Check dlg(number, this);
  RunModal(&dlg);
  // The list is read again whatever the dialog's outcome, since its result is not looked at.
  btnSearch2Click();
}

void TF_Cgth::btn_DeleClick() {
  // Read before the deletion, while the row is still selected; afterwards the selection may be
  // another return or none.
  const QString number = pending->selectedNumber();
  deleteSelectedDoc();
  if (!number.isEmpty()) ClearWholeReturnMark(number);
}

void TF_Cgth::btnDeleClick() {
  const QString number = pending->selectedNumber();
  deleteSelectedLine();
  // With its last line the return itself went; its receipt can be returned whole again.
  if (!number.isEmpty()) ClearWholeReturnMark(number);
}

void TF_Cgth::btn_ChaKanClick() {
  const QString number = pending->selectedNumber();
  if (number.isEmpty()) return;
  // An error while the report is being prepared ends in a message, and the preview does not open.
  try {
    TReport report;
    PrepareStoredPurchaseReturnPrint(report, number);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void RegisterPurchaseReturnForm() {
  RegisterForm(QStringLiteral("TF_Cgth"), [](QWidget* o) -> QDialog* { return new TF_Cgth(o); });
}
