// "顾客退货": customer returns entered on the first tab.
#include "sales/xsth.h"
#include "sales/xsthcheck.h"
#include "sales/xsdjcxlogic.h"

#include "document/partnerpanel.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docmenus.h"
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

#include <QComboBox>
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


// The line columns of both tabs; the pending tab adds cost and operator.
QList<TColumnSpec> ReturnLineColumns(bool pending) {
  // The list is built in display order, so each column that only the pending tab has is appended
  // between fixed ones: cost price before retail price, total cost before amount, operator before
  // note. Moving one of these lines moves the column on screen.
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
  // A switch can only take a column away. Because the present visibility is part of the condition,
  // a column already hidden stays hidden even when its switch is on, and running this twice does
  // no harm. A field the grid does not have is skipped.
  auto show = [grid](const char* f, bool on) {
    if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setVisible(on && c->visible());
  };
  show("th_lsj", IsTrueText(s.RetailPriceEnabled));
  // One flag governs four columns: the amount th_je goes together with the tax rate, taxed price
  // and tax. With the flag off the unit price and the total th_zje are left as they were.
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs"));
  for (const char* f : {"th_je", "th_tax", "th_taxdj", "th_taxje"}) show(f, tax);
  show("th_dzl", PriceFlagVisible(s.DiscountEnabled, QStringLiteral("xs")));
}

}  // namespace

// The window is described, not laid out by hand: entry fields bound to members through Into,
// commands, save placement and the pending tab are collected in one spec, which buildWindow turns
// into the window. The conditions are lambdas, so the session is read when the kit asks for them
// and not copied here.
TF_Xsth::TF_Xsth(QWidget* owner) : TSalesDocWindow(owner, SalesPickKind::Return) {
  const auto prices = [] { return Session().CanSeeSalePrice; };
  const auto invoices = [] { return IsTrueText(Session().InvoicesEnabled); };
  // The refund's account is asked only where cash and bank accounts are kept.
  const auto cash = [] {
    // Anything except "0" and "False" counts as switched on, an empty setting included. The
    // approval dialog uses the same test and has to change together with this one.
    const QString& c = Session().CashBankEnabled;
    return c != QLatin1String("0") && c != QLatin1String("False");
  };
  TDocWindowSpec d = describe(QStringLiteral("F_Xsth"), QStringLiteral("顾客退货"), QStringLiteral("销售退货"),
                              QStringLiteral("待审核退货单"), QString());
  TDocEntrySpec& e = d.entry;
  // The two amounts share one condition and so do invoice number and invoice amount, so neither
  // half of a pair is offered without the other. The account follows its own condition and does
  // not depend on the right to see prices.
  e.fields = {
      {DocField::Customer, "客户名称：", 0, 0, Into(tkh), LinesLock::Locked},
      {DocField::Warehouse, "收货仓库：", 0, 2, Into(comCk), LinesLock::Locked},
      {DocField::Date, "收货日期：", 0, 4, Into(dateCg)},
      {.kind = DocField::Due, .caption = "应付金额：", .bind = Into(tyfje), .shown = prices, .bottom = true},
      {.kind = DocField::Paid, .caption = "实付金额：", .col = 2, .bind = Into(tssje), .shown = prices, .bottom = true},
      {.kind = DocField::Label, .caption = "余款记入应收帐款", .col = 4, .keep = true, .bottom = true},
      {.kind = DocField::Account, .caption = "付款账户：", .col = 5, .bind = Into(comYhzh), .shown = cash, .bottom = true},
      {.kind = DocField::Handler, .caption = "经办人：", .row = 1, .bind = Into(comUser), .bottom = true},
      {.kind = DocField::Button, .caption = "…", .col = -1, .run = [this] { btnUserClick(); }, .bottom = true},
      {.kind = DocField::Note, .caption = "备注：", .row = 1, .col = 2, .bind = Into(tnote), .maxLength = 200, .span = 2,
       .bottom = true},
      {.kind = DocField::Text, .caption = "发票号：", .row = 1, .col = 5, .bind = Into(tfpno), .maxLength = 32,
       .shown = invoices, .bottom = true},
      {.kind = DocField::Amount, .caption = "金额：", .col = -1, .bind = Into(tfpje), .shown = invoices, .bottom = true}};
  e.stretch = {1, 3, 5};
  e.bottomStretch = {1, 3, 6};
  e.commands = {{"添加商品(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"整单退货(F7)", [this] { btnAllClick(); }, Qt::Key_F7},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.save = SaveAt::OwnRow;
  e.lineColumns = [] { return ReturnLineColumns(false); };
  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("单号或客户：");
  p.documentMenuWithoutRow = true;
  // Printing is tied to the right to see sale prices, the same condition that governs the amounts
  // of the entry tab.
  p.documentCommands << TPendingCommand{"打印", [this] { btn_LxdyClick(); }, "", [] { return Session().CanSeeSalePrice; },
                                        Into(btn_Lxdy)};
  // The line commands come ready made from describe, so this loop has to run after it. Only their
  // menu captions are emptied; whatever else describe set in them stays.
  for (TPendingCommand& c : p.lineCommands) c.menuCaption.clear();
  p.listColumns = {{"gl_djh", "单据编号", 120},
                   {"th_xsrq", "退货日期", 90},
                   {"kh_name", "客户名称", 160},
                   {"ck_name", "收货仓库", 90},
                   {"yfje", "应付金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                   {"sfje", "实付金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                   {"wfje", "欠款金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                   {"u_name", "经办人", 70},
                   {"a_name", "操作员", 70},
                   {"th_note", "备注", 160}};
  p.lineColumns = ReturnLineColumns(true);
  // The search text is bound three times, once for each placeholder of the pending statement. A
  // condition added to or removed from that statement needs the same change in this list. The
  // other two arguments of the callback are not used.
  p.listStatement = [](const QString&, const QString& key, bool) {
    return TQueryStatement{PendingReturnsSql(), {key, key, key}};
  };
  // The spec must be complete at this point. The footer call comes after it because it works on
  // the entry grid of the built window.
  buildWindow(d);
  ShowRowCountFooter(cxGridView, QStringLiteral("g_sn"));
}

TF_Xsth::~TF_Xsth() = default;

void TF_Xsth::fillLists() {
  // The customer list is this window's own: it may be the first window of the session.
  FilterCustomerGrid(gridKh, QString());
  TSalesDocWindow::fillLists();
}

void TF_Xsth::applyRights() {
  // Both line grids show the same columns of the sales prices, so the switches are applied to the
  // entry tab and the pending tab alike.
  ApplyLineSwitches(cxGridView);
  ApplyLineSwitches(cxGrid3View);
}

bool TF_Xsth::resumesPrepared() {
  // A whole return filled from a sale before the window was shown: its header stays.
  if (!wholeReturn_) return false;
  // The flag is used up by this one answer: the next activation gets false and is treated as an
  // ordinary one.
  wholeReturn_ = false;
  return true;
}

// A new document must not inherit the sale of an earlier whole return, because entryInput hands
// this session value to the save as the source sale.
void TF_Xsth::startDocument() { Session().PickedSalesDocNo.clear(); }

void TF_Xsth::done(int r) {
  TSalesDocWindow::done(r);
  // Only a window that really closed forgets the sale being returned whole: Cancel on the close
  // question keeps it, so the later save still marks the sale.
  Session().PickedSalesDocNo.clear();
}

// Fills the draft from a sale in a fixed order: source header read, lines copied, shown number
// updated, header fields set, and the sale noted last. False means that entry is not allowed, the
// sale was not found or the copy failed; the header fields are untouched in these cases.
bool TF_Xsth::startWholeReturn(const QString& sale) {
  if (!entryAllowed()) return false;
  if (number_.isEmpty()) FormActivate();  // lists and a number of today before the copy
  TWholeReturnSource src;
  // Read before anything is copied, so a sale that is not found adds no lines to the draft.
  if (!ReadWholeReturnSource(sale, src)) return false;
  QString number;
  try {
    // The copy takes its number as an argument and not from number_, because the lines may end up
    // under another number when the shown one is taken. From here on the returned number is the
    // one that counts.
    number = AddUnderNumber(SalesReturnDocSpec(), number_, date10(),
                            [&](const QString& n) { CopySaleLinesToReturn(sale, n); });
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return false;
  }
  setShownNumber(number);
  tkh->setText(src.customerName);
  Session().PickedCustomerSn = src.customerSn;
  // A name that is not in the list gives index -1 and leaves the box at its present choice instead
  // of emptying it.
  const auto select = [](QComboBox* box, const QString& text) {
    if (const int i = box->findText(text); i >= 0) box->setCurrentIndex(i);
  };
  select(comCk, src.warehouseName);
  select(comUser, src.clerkName);
  tnote->setText(src.note);
  tfpno->setText(src.invoiceNo);
  tfpje->setValue(src.invoiceAmount);
  refreshDraft();
  // Noted only after FormActivate and the copy: starting a document clears this value, and a
  // failed copy must not leave a sale behind for the next save.
  Session().PickedSalesDocNo = sale;
  // Tells resumesPrepared to keep the header just filled when the window is activated for the
  // first time after this.
  wholeReturn_ = true;
  return true;
}

void TF_Xsth::runEntryPicker(SalesPickKind kind) {
  // The checks run in the order entry allowed, warehouse, customer, and the picker opens only when
  // all three hold. A customer name of blanks counts as missing.
  if (!entryAllowed() || !warehouseChosen()) return;
  if (tkh->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请选择客户！"));
    return;
  }
  TSalesDocWindow::runEntryPicker(kind);
}

void TF_Xsth::btnAllClick() {
  if (!entryAllowed()) return;
  // The first condition that holds supplies the message, so only one is shown: with three lines
  // entered and no customer, the user is told to save first. The grid must be empty because the
  // copied sale lines go into this same draft and would mix with lines entered by hand.
  const QString refusal = comCk->count() == 0                     ? SalesReturnDocSpec().texts.noWarehouse
                          : cxGridView->rowCount() > 0            ? QStringLiteral("请先保存本次的退货单据！")
                          : tkh->text().trimmed().isEmpty() ? QStringLiteral("请选择客户！")
                                                                  : QString();
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  // The query fills this window's draft through startWholeReturn.
  runOnDraft(QStringLiteral("TF_Xsdjcx"), QStringLiteral("xsth"));
  wholeReturn_ = false;  // the window is on screen: nothing to keep for an activation
}

// Used by both the save and the draft print, so the printout carries the header that a save at
// that moment would store.
TReturnHeaderInput TF_Xsth::entryInput() const {
  TReturnHeaderInput in;
  TakeSalesHeader(in, header());
  in.sourceSale = Session().PickedSalesDocNo;
  return in;
}

TSaveResult TF_Xsth::saveDocument() {
  const TSaveResult r = SaveSalesReturn(entryInput());
  // A message is shown whether or not the save succeeded; the result goes back unchanged for the
  // caller to judge.
  if (!r.message.isEmpty()) ShowInfo(r.message);
  return r;
}

// Once saved, the sale is dealt with; keeping it would tie the next return to the same sale.
void TF_Xsth::savedDocument(const TSaveResult&) { Session().PickedSalesDocNo.clear(); }

void TF_Xsth::prepareDraftPrint(TReport& report) {
  // The lines belong to the draft number, while the header variables come from the form as it
  // stands, including edits not saved yet.
  LoadDraftReport(report, Session().SalesReturnTemplate, number_, QStringLiteral("XT"),
                  ReturnEntryPrintVars(entryInput()));
}

void TF_Xsth::btnRCheckClick() {
  // Number and row are taken together: the number serves the checks, the row supplies the header
  // values for the dialog.
  const QString no = pending->selectedNumber();
  const int row = cxGrid2View->currentRow();
  if (no.isEmpty() || row < 0 || !btnRCheck->isEnabled()) return;
  // The right as it stands now, not as the button was set when the window opened.
  if (!HasRight(docSpec().rights.module, docSpec().rights.approve)) return;
  // Only the date part is compared: "2024-05-17 08:30:00" becomes "2024-05-17".
  const QString can = CanCheckDoc(no, cxGrid2View->currentValue(QStringLiteral("th_xsrq")).toString().left(10));
  if (can != QLatin1String("ok")) {
    ShowInfo(can);
    return;
  }
  QVariantMap header;
  // The pending statement has to deliver all ten fields, also those without a list column such as
  // th_yfje, th_sfje and th_kmmc. These two amounts carry the stored sign, which the dialog turns
  // round; a field that is lacking would arrive there as empty text or 0.
  for (const char* f : {"gl_djh", "kh_name", "th_xsrq", "ck_name", "u_name", "a_name", "th_yfje", "th_sfje", "th_note",
                        "th_kmmc"})
    header.insert(QString::fromLatin1(f), cxGrid2View->value(row, QString::fromLatin1(f)));
  TF_Xsth_Check dlg(header, this);
  RunModal(&dlg);
  // The list is read again however the dialog ended: it also closes without approving when the
  // document can no longer be approved, and then the list is out of date as well.
  btnSearch2Click();
}

void RegisterSalesReturnForms() {
  // Registered under its class name, the key by which a window is opened without its header; the
  // factory makes a new window for the given owner on each call.
  RegisterForm(QStringLiteral("TF_Xsth"), [](QWidget* o) -> QDialog* { return new TF_Xsth(o); });
}
