// The sales kinds' windows (sales, orders, returns) on the document window skeleton.
#include "sales/salesentry.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "document/docpending.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "sales/returndoc.h"
#include "sales/salesdoc.h"
#include "sales/saleswidgets.h"
#include "sales/spxsadd.h"
#include "sales/spxssele.h"

#include "base/rights.h"
#include "document/docmenus.h"
#include "platform/widgets.h"
#include "sales/xsdd.h"

#include <QComboBox>
#include <QFrame>
#include <QToolButton>

namespace {
// Shows the goods picker modally and reports its outcome through the return value: the document
// number once goods were transferred, an empty string when the picker closed without a transfer.
// runEntryPicker relies on the empty case to leave its shown number alone.
QString RunSalesPicker(QWidget* owner, TSalesPickContext ctx) {
  TSalesGoodsPicker picker(ctx, owner);
  // The picker's line editor is replaced for orders only. The context arrives as const, so a copy
  // gets the order kind while its other values pass through as the picker filled them.
  if (ctx.kind == SalesPickKind::Order)
    picker.runLineEditor = [](QWidget* o, const TSalesLineContext& c) {
      TSalesLineContext order = c;
      order.kind = SalesLineKind::Order;
      return RunSalesLineEditor(o, order);
    };
  RunModal(&picker);
  return picker.transferred() ? picker.number() : QString();
}

// Adds goods to a saved document that is still pending. The context comes by value and is
// completed here from the current row of the list, so the caller supplies only kind, number and,
// for orders, the spec.
void RunPendingSalesPicker(QWidget* owner, TSalesPickContext ctx, const TDataGrid* list, const QString& dateField,
                           const QString& pickingKind, const QString& afterKind) {
  // Without a spec in the context the choice falls between return and sale, so an order has to
  // bring its own spec or it would be checked as a sale.
  const TDocSpec& spec = ctx.spec ? *ctx.spec : (ctx.kind == SalesPickKind::Return ? SalesReturnDocSpec() : SalesDocSpec());
  // The tests run left to right: an empty selection ends silently before the right is asked, and
  // the document is looked up last.
  if (ctx.number.isEmpty() || !CheckPendingLineRight(spec) || !PendingDocStillThere(spec, ctx.number)) return;
  // Lines of a saved document stay under its number: the header holds it.
  ctx.pending = true;
  ctx.warehouseSn = list->currentValue(QStringLiteral("ck_sn")).toString();
  ctx.customerSn = list->currentValue(QStringLiteral("kh_sn")).toString();
  // Only the day is kept: a stored "2024-05-01 13:20:05" becomes "2024-05-01".
  ctx.date = list->currentValue(dateField).toString().left(10);
  // The form kind is session state, so it is set before the modal picker runs and replaced by
  // afterKind once it returns.
  Session().DocFormKind = pickingKind;
  RunSalesPicker(owner, ctx);
  Session().DocFormKind = afterKind;
}
}  // namespace

void FillSalesEntryLists(QComboBox* clerks, QComboBox* settle, QComboBox* warehouses, QComboBox* accounts) {
  // Clerks bound to customers ("1") come from the customer's clerk list and nobody is preselected
  // here; otherwise the first clerk is chosen, provided the list has one.
  if (Session().BindClerkToCustomer != QLatin1String("1")) {
    FillClerkCombo(clerks, QStringLiteral("u_xs"), QString());
    if (clerks->count() > 0) clerks->setCurrentIndex(0);
  } else {
    FillCustomerClerkCombo(clerks, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  }
  // A kind without settlement modes passes null for this combo; the other three combos are used
  // without such a test.
  if (settle) FillSettleModeCombo(settle, QStringLiteral("xs"));
  FillOperatorWarehouses(warehouses);
  FillLookupCombo(accounts, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
}

// Builds the SQL and its positional values together. The placeholders must stand in the order
// operator (only when restricted), four times customer, five times key, which makes 10 values when
// restricted and 9 otherwise. A change to the SQL of one kind has to keep that order.
TQueryStatement PendingSalesStatement(const QString& customer, const QString& key,
                                      const std::function<QString(bool restrict)>& sql) {
  const TSessionState& s = Session();
  const bool restrict = OperatorBoundToWarehouses();
  QVariantList p;
  if (restrict) p << s.CurOperatorSn;
  p << customer << customer << customer << customer << key << key << key << key << key;
  // The same flag decides both the operator value above and the SQL text, so placeholders and
  // values stay in step.
  return {sql(restrict), p};
}

// Loads the template first, then prepares the stored document on it and prints. A std::exception
// from these steps ends in a message here and does not reach the saving code.
void PrintSavedDoc(const QString& templateName, const QString& number, const QString& kind, const QString& lineKind) {
  try {
    TReport report;
    LoadReportTemplate(report, templateName);
    PrepareStoredDocPrint(report, number, kind, lineKind);
    PrintReportDirect(report);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  // The print query is shared through the data module, so it is closed after a successful print
  // and after a caught failure alike.
  F_DataModule->Q_GoodsPrin.close();
}

// Opens the shared print query on the draft's lines, then loads the template, applies the
// variables and binds the query last. The query is left open on return because the report still
// reads from it.
void LoadDraftReport(TReport& report, const QString& templateName, const QString& number, const QString& lineKind,
                     const TPrintVars& vars) {
  const TPrintSql lines = BuildPrintLinesSql(number, lineKind);
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  LoadReportTemplate(report, templateName);
  ApplyPrintVars(report, vars);
  BindPrintQuery(report);
}


// ----------------------------------------------------------------- the sales kinds' window

TSalesDocWindow::TSalesDocWindow(QWidget* owner, SalesPickKind kind)
    : TDocWindow(owner),
      kind_(kind),
      printKind_(kind == SalesPickKind::Return  ? QStringLiteral("xsth")
                 : kind == SalesPickKind::Order ? QStringLiteral("spdd")
                                                : QStringLiteral("spxs")) {}

// Turns kind_ into the description that buildWindow takes. Captions come from the caller; menus,
// SQL, rights and commands follow from the kind. The Into targets are members of this window, to
// be filled with the created buttons.
TDocWindowSpec TSalesDocWindow::describe(const QString& objectName, const QString& caption, const QString& entryCaption,
                                         const QString& pendingCaption, const QString& entryRefusal) {
  const bool returns = kind_ == SalesPickKind::Return;
  const bool orders = kind_ == SalesPickKind::Order;
  TDocWindowSpec d = TDocWindowSpec::Named(objectName, caption, entryCaption, pendingCaption);
  TDocEntrySpec& e = d.entry;
  e.title = caption;
  e.rightCaptions = true;
  e.stretch = {1, 3, 5, 7};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"打印单据(&W)", "打印单据(&X)", true}, {"预览单据(&X)", "预览单据(&Z)", false}};
  if (!returns) {
    e.lineMenu = {"增加商品(&V)", "修改商品(&W)", "删除商品(&X)"};
    e.printMenuCaption = QStringLiteral("打印单据(&Y)");
  }
  e.draftLinesSql = returns ? ReturnDraftLinesSql() : orders ? SalesOrderDraftLinesSql() : SalesDraftLinesSql();
  // Orders share the form kind "spxs" with sales; printing tells them apart through printKind_,
  // which is "spdd" for orders.
  e.formKind = returns ? QStringLiteral("xsth") : QStringLiteral("spxs");
  e.entryRefusal = entryRefusal;
  e.partnerPanel = true;
  TPendingTabSpec& p = d.pending;
  if (!returns) {
    p.partner = PendingPartner::Customer;
    p.dateOrder = true;
    p.commandsOwnRow = true;
    p.exitCaption = QStringLiteral("退出");
    p.partnerNameField = QStringLiteral("kh_name");
    // Kind and sort direction are captured by value because the statement is built later, when
    // this method's locals are gone. The inner function receives the warehouse restriction from
    // PendingSalesStatement.
    p.listStatement = [orders](const QString& customer, const QString& key, bool descending) {
      return PendingSalesStatement(customer, key, [orders, descending](bool r) {
        return orders ? PendingSalesOrdersSql(descending, r) : PendingSalesSql(descending, r);
      });
    };
  }
  p.dateField = returns ? QStringLiteral("th_xsrq") : QStringLiteral("ls_xsrq");
  p.linesSql = returns ? PendingReturnLinesSql() : orders ? SalesOrderLinesSql() : PendingSalesLinesSql();
  const TDocRights& r = docSpec().rights;
  // Makes a right test that asks HasRight each time it is called, so the answer is not frozen at
  // the moment of description. Module and position are copied into it.
  const auto right = [module = r.module](int position) { return [module, position] { return HasRight(module, position); }; };
  p.documentCommands = {
      {"查看单据", [this] { btn_ChaKanClick(); }, "查看单据(&X)", {}, Into(btn_ChaKan), true, false, false, 2},
      {orders ? QString() : QStringLiteral("审核单据"), [this] { btnRCheckClick(); },
       returns ? QStringLiteral("审核单据(&W)") : QStringLiteral("单据审核(&W)"), right(r.approve), Into(btnRCheck), true,
       false, false, 1},
      {"审核全部", [this] { btn_CheckClick(); }, "", right(r.approve), Into(btn_Check)},
      {"删除单据", [this] { btn_DeleClick(); }, "删除单据(&Y)", right(r.pendingDelete), Into(btn_Dele), true, false, false, 3},
      {returns ? QStringLiteral("更改") : QStringLiteral("修改"), [this] { btn_DateClick(); }, "更改日期(&Z)",
       [] { return Session().CanChangeDocDate; }, Into(btn_Date), true, false, false, 4},
      {"导出", [this] { btn_ExportClick(); }, "导出Excel表(&E)", {}, Into(btn_Export), true, false, false, 5}};
  p.lineCommands = {
      {"新增商品", [this] { btnAddClick(); }, "增加商品(&X)", right(r.pendingAdd), Into(btnAdd), false, false, true},
      {"修改商品", [this] { btnTab2ModiClick(); }, "修改商品(&Y)", {}, Into(btnTab2Modi)},
      {"删除商品", [this] { btnDeleClick(); }, "删除商品(&Z)", right(r.pendingDelete), Into(btnDele)}};
  return d;
}

// The widgets exist only after build, so the members named here are taken from the skeleton
// afterwards. They are second pointers to the same widgets, not further ones.
void TSalesDocWindow::buildWindow(const TDocWindowSpec& d) {
  build(d);
  gldjh = numberLabel;
  btnSeleGhs = partnerButton;
  RzPanelKh = partnerPanel->frame;
  gridKh = partnerPanel->grid;
  tkey = partnerPanel->search;
  btnKhAdd = partnerPanel->add;
  btnKhModi = partnerPanel->modify;
  // A kind may have no account panel; its three pointers then stay null, and code using them has
  // to allow for that.
  if (accountPanel_) {
    RzPanel_Yhzh = static_cast<QFrame*>(accountPanel_);
    comYhzh = static_cast<TKeyedComboBox*>(account_);
    btnYhzhClose = accountClose_;
  }
  RzPanel_Kh2 = pending->panel;
  ghsname = pending->linesPartner;
}

QString TSalesDocWindow::printTemplate() const {
  switch (kind_) {
    case SalesPickKind::Return: return Session().SalesReturnTemplate;
    case SalesPickKind::Order: return SalesOrderTemplate();
    default: return Session().SalesTemplate;
  }
}

// Rights, the line prefix for printing and the pending checks in this class are read through this
// spec. Sale is the default branch, so a new kind needs its own case here and in printTemplate and
// dueOf.
const TDocSpec& TSalesDocWindow::docSpec() const {
  switch (kind_) {
    case SalesPickKind::Return: return SalesReturnDocSpec();
    case SalesPickKind::Order: return SalesOrderSpec();
    default: return SalesDocSpec();
  }
}

double TSalesDocWindow::dueOf(const QString& number) const {
  switch (kind_) {
    case SalesPickKind::Return: return ReturnDueOfNumber(number);
    case SalesPickKind::Order: return SalesOrderDue(number);
    default: return SalesDueOfNumber(number);
  }
}

// Just the setting "0" makes the paid amount follow the due one; an empty setting does not.
bool TSalesDocWindow::paidFollowsDue() const { return Session().SalesPaidDefault == QLatin1String("0"); }

// Empty counts like "0": the date is kept only under some other value.
bool TSalesDocWindow::keepsDate() const {
  const QString& keep = Session().DocDateDefault;
  return keep != QLatin1String("0") && !keep.isEmpty();
}

void TSalesDocWindow::fillLists() { FillSalesEntryLists(comUser, comJsfs, comCk, comYhzh); }

// Prints after a save when the setting asks for it; returns leave at once whatever the setting
// says. PrintSavedDoc handles std::exception itself, so printing_ is lowered again after such a
// failure too.
void TSalesDocWindow::savedDocument(const TSaveResult& r) {
  if (kind_ == SalesPickKind::Return || !IsTrueText(Session().AutoPrintSalesOnSave)) return;
  printing_ = true;
  PrintSavedDoc(printTemplate(), r.number, printKind_, docSpec().prefix);
  printing_ = false;
}

TDocWindow::TScan TSalesDocWindow::scan(const QString& code) {
  const bool noDuplicates = RzPanel_Tm->actNoDuplicates->isChecked();
  // Orders are scanned with the plain day from date10(), the other kinds with the date of the
  // shared header.
  const TScanResult r = kind_ == SalesPickKind::Order
                            ? ScanSalesOrderBarcode(code, number_, warehouseKey(), date10(), noDuplicates)
                            : ScanSalesBarcode(code, number_, warehouseKey(), header().date, noDuplicates);
  return {r.number, r.clearField, r.added, r.lineId};
}

// The kind is a parameter and not kind_, so a caller can open another picker, such as gifts, on
// the same draft. The warehouse is tested only once entry is allowed.
void TSalesDocWindow::runEntryPicker(SalesPickKind kind) {
  if (!entryAllowed() || !warehouseChosen()) return;
  TSalesPickContext ctx;
  ctx.kind = kind;
  if (kind == SalesPickKind::Order) ctx.spec = &SalesOrderSpec();
  ctx.number = number_;
  ctx.warehouseSn = warehouseKey();
  ctx.customerSn = Session().PickedCustomerSn;
  ctx.date = date10();
  const QString taken = RunSalesPicker(this, ctx);
  // A cancelled picker returns an empty number, which must not wipe the one shown; the draft is
  // read again in both cases.
  if (!taken.isEmpty()) setShownNumber(taken);
  refreshDraft();
}

void TSalesDocWindow::runPendingPicker(SalesPickKind kind) {
  TSalesPickContext ctx;
  ctx.kind = kind;
  if (kind == SalesPickKind::Order) ctx.spec = &SalesOrderSpec();
  ctx.number = pending->selectedNumber();
  // During picking the form kind carries the suffix "sh", for example "xsthsh" on a return, and
  // goes back to "xsth" afterwards.
  const QString formKind = kind_ == SalesPickKind::Return ? QStringLiteral("xsth") : QStringLiteral("spxs");
  RunPendingSalesPicker(this, ctx, cxGrid2View, pending->dateField(), formKind + QStringLiteral("sh"), formKind);
  btnSearch2Click();
}

namespace {
// Return and order are decided by the window's kind before the row is looked at. The gift mark in
// t_zp therefore matters only for the remaining kinds.
SalesLineKind LineKindOf(SalesPickKind kind, const TDataGrid* grid, int row) {
  if (kind == SalesPickKind::Return) return SalesLineKind::Return;
  if (kind == SalesPickKind::Order) return SalesLineKind::Order;
  // A gift line keeps its document's operator like any line.
  if (grid->value(row, QStringLiteral("t_zp")).toString() == QStringLiteral("(赠品)")) return SalesLineKind::Gift;
  return SalesLineKind::Sale;
}
}  // namespace

// Edits the current draft line. The edit mode and picked goods are put in the session before the
// modal editor opens and cleared after it, so they do not carry over into the next entry.
void TSalesDocWindow::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !entryAllowed()) return;
  TSessionState& s = Session();
  s.EditMode = kind_ == SalesPickKind::Return ? QStringLiteral("xsth") : QStringLiteral("spxs");
  s.PickedGoodsSn = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  TSalesLineContext ctx;
  ctx.kind = LineKindOf(kind_, cxGridView, row);
  ctx.mode = SalesLineMode::Draft;
  ctx.goodsSn = s.PickedGoodsSn;
  ctx.warehouseSn = warehouseKey();
  ctx.customerSn = s.PickedCustomerSn;
  ctx.date = date10();
  ctx.lineId = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  RunSalesLineEditor(this, ctx);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  refreshDraft();
}

// The pending counterpart of btnModiClick: right and document are checked first, and the line is
// addressed by its id together with the document number.
void TSalesDocWindow::btnTab2ModiClick() {
  const QString no = pending->selectedNumber();
  const int row = cxGrid3View->currentRow();
  if (no.isEmpty() || row < 0) return;
  if (!CheckPendingLineRight(docSpec()) || !PendingDocStillThere(docSpec(), no)) return;
  TSessionState& s = Session();
  const QString formKind = kind_ == SalesPickKind::Return ? QStringLiteral("xsth") : QStringLiteral("spxs");
  s.EditMode = formKind + QStringLiteral("_modish");
  s.DocFormKind = formKind + QStringLiteral("sh");
  s.PickedGoodsSn = cxGrid3View->value(row, QStringLiteral("g_sn")).toString();
  TSalesLineContext ctx;
  ctx.kind = LineKindOf(kind_, cxGrid3View, row);
  ctx.mode = SalesLineMode::Pending;
  ctx.goodsSn = s.PickedGoodsSn;
  ctx.lineId = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  ctx.pendingNumber = no;
  // Warehouse, customer and date come from the selected document's row in the upper list, since
  // the entry tab may hold quite different values.
  ctx.warehouseSn = cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString();
  ctx.customerSn = cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString();
  ctx.date = cxGrid2View->currentValue(pending->dateField()).toString().left(10);
  RunSalesLineEditor(this, ctx);
  s.DocFormKind = formKind;
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  btnSearch2Click();  // the document and the line stay selected
}

// The right is asked in a callback handed to approveSelected. Without it the refusal text is shown
// if there is one, and false is returned.
void TSalesDocWindow::btnRCheckClick() {
  approveSelected([this] {
    if (HasRight(docSpec().rights.module, docSpec().rights.approve)) return true;
    if (!approveRefusal_.isEmpty()) ShowInfo(approveRefusal_);
    return false;
  });
}

void TSalesDocWindow::btn_CheckClick() {
  approveListed(
      [this] {
        if (HasRight(docSpec().rights.module, docSpec().rights.approve)) return true;
        if (!approveRefusal_.isEmpty()) ShowInfo(approveRefusal_);
        return false;
      },
      kind_ != SalesPickKind::Order);
}

// Sales use the caller name "xs" here, not the "spxs" of printKind_, so the two cannot be swapped.
void TSalesDocWindow::btnUserClick() {
  const QString caller = kind_ == SalesPickKind::Return  ? QStringLiteral("xsth")
                         : kind_ == SalesPickKind::Order ? QStringLiteral("spdd")
                                                         : QStringLiteral("xs");
  RunHandlerPicker(caller, comUser, this);
}

// An empty number, as when nothing is selected, does nothing; a failing preview ends in a message
// and leaves the window usable.
void TSalesDocWindow::previewNumber(const QString& number) {
  if (number.isEmpty()) return;
  try {
    PreviewStoredDoc(printTemplate(), number, printKind_, docSpec().prefix, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TSalesDocWindow::btn_ChaKanClick() { previewNumber(pending->selectedNumber()); }

void TSalesDocWindow::btn_LxdyClick() { PrintListedDocs(cxGrid2View, printTemplate(), printKind_, docSpec().prefix); }

void TSalesDocWindow::btn_DateClick() {
  ChangeListedDocHeader(cxGrid2View, this);
  redrawEntryNumber();  // the moved document may now carry the entry tab's number
}

void TSalesDocWindow::btn_ExportClick() { ExportShownList(cxGrid2View); }
