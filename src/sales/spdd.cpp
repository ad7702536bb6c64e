// TF_Spdd "销售订单": the sales order window.
#include "sales/spdd.h"

#include "document/partnerpanel.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docmenus.h"
#include "document/docpending.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "sales/salesentry.h"
#include "sales/saleswidgets.h"
#include "sales/spddmodi.h"
#include "sales/spxsadd.h"
#include "sales/spxssele.h"
#include "sales/xsdd.h"
#include "sales/xsddimportform.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// The line columns of the entry grid and (pending) of the pending order's lines.
QList<TColumnSpec> SpddLineColumns(bool pending) {
  // Entry and pending grid share one column list, so a field added to an order line goes in here
  // once and the flag decides which grid gets it. Order lines are not edited in the cells: no
  // column is marked editable and this window sets no onCellEdited handler, unlike the sale
  // window.
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80}, {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  // Cost price, and total cost further down, carry the CostPrice view instead of SalePrice, so the
  // right to see costs stays separate from the right to see sale prices.
  if (pending) c << TColumnSpec{"ls_cbj", "成本价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice};
  c << TColumnSpec{"ls_lsj", "零售价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_dzl", pending ? "打折率" : "折扣", 60, ColumnKind::Rate, false, false, ColumnView::SalePrice};
  // The discounted price exists in the entry grid alone. applyRights looks columns up by field
  // name and skips those it does not find, so it can use one loop for both grids.
  if (!pending) c << TColumnSpec{"sj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice};
  c << TColumnSpec{"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true};
  if (pending) c << TColumnSpec{"ls_zcb", "总成本", 75, ColumnKind::Money, false, true, ColumnView::CostPrice};
  c << TColumnSpec{"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_tax", "税率", 60, ColumnKind::Rate, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxdj", "含税单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_bz", "备注", 100};
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

// The order list of the pending tab (query = false) and of the query tab, which shows the
// approval and the void mark in place of the account.
QList<TColumnSpec> OrderListColumns(bool query) {
  // These leading columns are common to both tabs. Amounts carry the SalePrice view, as the
  // order's totals would otherwise give away its prices.
  QList<TColumnSpec> c = {{"gl_djh", "单据号", 135},
                          {"ls_xsrq", "开单日期", 85},
                          {"kh_name", "客户名称", 130},
                          {"ck_name", "仓库名称", 80},
                          {"ls_yfje", "应收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"ls_sfje", "实收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"ls_ckrq", "交货日期", 85}};
  // Both are kept aside because the two lists show them in opposite order: the query tab has the
  // operator first, the pending tab the handler.
  const TColumnSpec handler{"u_name", "经办人", 60}, op{"a_name", "操作员", 60};
  if (query)
    c << TColumnSpec{"ls_checker", "审核人", 60} << TColumnSpec{"ls_chkrq", "审核日期", 85}
      << TColumnSpec{"gl_djh2", "原始单号", 80} << op << handler << TColumnSpec{"zf", "作废", 40};
  else
    c << TColumnSpec{"ls_kmmc", "结算方式", 70} << TColumnSpec{"gl_djh2", "原始单号", 80} << handler << op;
  c << TColumnSpec{"ls_note", "备注", 140};
  return c;
}

// Lines of the order chosen on the query tab. Ordered, sold and remaining quantity stand in
// separate columns, so a partly delivered order can be told from an open one.
QList<TColumnSpec> QueryLineColumns() {
  return {{"gl_djh", "单据号", 135},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 50},
          {"dw_name", "单位", 45},
          {"ls_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_dzl", "折扣", 55, ColumnKind::Rate},
          {"dj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_cksl", "销售数量", 70, ColumnKind::Qty, false, true},
          {"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true},
          {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
          {"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_tax", "税率", 55, ColumnKind::Rate, false, false, ColumnView::SalePrice},
          {"ls_taxdj", "含税单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_taxje", "税金", 70, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"a_name", "操作员", 60},
          {"ls_bz", "备注", 100}};
}

// One row per order line with the order's own data repeated beside it. Customer, warehouse,
// approval and void mark are therefore columns here, while the plain line list leaves them to the
// order list.
QList<TColumnSpec> QueryDetailColumns() {
  return {{"ls_xsrq", "开单日期", 85},
          {"gl_djh", "单据号", 135},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"ls_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_dzl", "折扣", 55, ColumnKind::Rate},
          {"ls_tax", "税率", 55, ColumnKind::Rate, false, false, ColumnView::SalePrice},
          {"ls_taxdj", "含税单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
          {"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"ls_cksl", "销售数量", 70, ColumnKind::Qty, false, true},
          {"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true},
          {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
          {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
          {"zf", "作废", 40},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80},
          {"kh_name", "客户名称", 120},
          {"ck_name", "仓库名称", 80},
          {"u_name", "经办人", 60},
          {"ls_checker", "审核人", 60},
          {"ls_chkrq", "审核日期", 85},
          {"ls_note", "备注", 120}};
}

}  // namespace

// The window is described first and built afterwards: the constructor fills d, hands it to
// buildWindow and then picks up the widgets that were made.
TF_Spdd::TF_Spdd(QWidget* owner) : TSalesDocWindow(owner, SalesPickKind::Order) {
  // A function, not a value: the right is read from the session when the form asks, not frozen
  // while the description is being written.
  const auto prices = [] { return Session().CanSeeSalePrice; };
  // The description starts from the one shared by the sales windows. e, p and q below are
  // references into d, so whatever is set through them has to be in place before buildWindow(d).
  TDocWindowSpec d = describe(QStringLiteral("F_Spdd"), QStringLiteral("销售订单"), QStringLiteral("销售订单"),
                              QStringLiteral("待审核销售订单"), QStringLiteral("您没有权限进行销售订单操作！"));
  TDocEntrySpec& e = d.entry;
  // Each entry puts a header field at a row and column; captioned fields advance by two columns
  // (0, 2, 4, 6). Into names the member that receives the widget, so tkh, comCk, dateJh and the
  // others must not be used before buildWindow has run.
  e.fields = {
      {DocField::Customer, "客户名称：", 0, 0, Into(tkh), LinesLock::Unlocks},
      {DocField::Warehouse, "出货仓库：", 0, 2, Into(comCk), LinesLock::Locked},
      {DocField::Date, "开单日期：", 0, 4, Into(dateCg)},
      {.kind = DocField::Date, .caption = "交货日期：", .row = 0, .col = 6, .bind = Into(dateJh), .keep = true},
      {.kind = DocField::Due, .caption = "应收金额：", .row = 1, .col = 0, .bind = Into(tyfje), .shown = prices},
      {.kind = DocField::Paid, .caption = "实收金额：", .row = 1, .col = 2, .bind = Into(tssje), .shown = prices},
      {DocField::Settle, "结算方式：", 1, 4, Into(comJsfs)},
      {DocField::Handler, "经办人：", 1, 6, Into(comUser)},
      {.kind = DocField::Picker, .col = -1, .bind = Into(btnUser), .run = [this] { btnUserClick(); },
       .alsoFor = {DocField::Settle}},
      {DocField::Note, "备         注：", 2, 0, Into(tnote), LinesLock::None, 200, 3},
      {DocField::AccountPanel, "", 2, 4, {}, LinesLock::None, 0, 2},
      {.kind = DocField::Text, .caption = "原始单号：", .row = 2, .col = 6, .bind = Into(tsn2), .maxLength = 16,
       .shown = [] { return IsTrueText(Session().UseOriginalDocNo); }, .safeTyping = true}};
  // The key in the caption is plain text; the shortcut itself is the Qt key passed beside it, so
  // F2 has to be changed in both places. The import is started by its registered form name through
  // runOnDraft, while the export writes the lines the entry grid shows.
  e.commands = {{"商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true},
                {"导入、导出",
                 {},
                 0,
                 {},
                 {{"从Excel导入商品销售单(&E)", [this] { runOnDraft(QStringLiteral("TF_Spdd_Import")); }},
                  {"导出商品销售单到Excel(&X)", [this] { ExportShownList(cxGridView); }}},
                 false,
                 true,
                 QStringLiteral("模板中标题为红色的列,要求必须输入！")}};
  e.barcode = BarcodeAt::BelowLines;
  e.lineColumns = [] { return SpddLineColumns(false); };
  e.partnerOptions.addCaption = QStringLiteral("添加客户(F8)");
  TPendingTabSpec& p = d.pending;
  p.partnerCaption = QStringLiteral("客户名称：");
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.orderCaption = QStringLiteral("日期排列：");
  p.linesPartnerCaption = QStringLiteral("客户名称：");
  p.listColumns = OrderListColumns(false);
  p.lineColumns = SpddLineColumns(true);
  d.queryCaption = QStringLiteral("销售订单查询");
  TApprovedTabSpec& q = d.query;
  q.keyCaption = QStringLiteral("单据号/备注/客户信息：");
  q.documentColumns = OrderListColumns(true);
  q.lineColumns = QueryLineColumns();
  q.detailColumns = QueryDetailColumns();
  q.detailCountField = QStringLiteral("ls_xsrq");
  q.partnerNameField = QStringLiteral("kh_name");
  // The void state has two field names: the column lists show zf, while the tab is given ls_qk
  // here. Renaming one in the query does not cover the other.
  q.voidField = QStringLiteral("ls_qk");
  q.voidQuestion = QStringLiteral("单据作废后不能继续导入到商品销售单，确认吗？");
  q.unvoidQuestion = QStringLiteral("您的操作将取消该单据的作废状态，确认吗？");
  q.exitButton = true;
  // Translates the tab's filter into the arguments of the order query. The braces fill the members
  // by position, so the sequence from, to, warehouse, key, void, details must match the receiving
  // struct. The same function serves the order list and the detail list, told apart by the last
  // value.
  q.open = [](TQuery& query, const TApprovedFilter& f) {
    OpenSalesOrderQuery(query, {f.from, f.to, f.warehouseSn, f.key, f.showVoid, f.details});
  };
  q.linesSql = SalesOrderLinesSql();
  // The preview needs the window and captures it; cancelling an approval and voiding are free
  // functions that work without it.
  q.preview = [this](const QString& n) { previewNumber(n); };
  q.cancelApproval = CancelSalesOrderApproval;
  q.setVoid = SetSalesOrderVoid;
  // From here on the widgets exist. Everything above only describes them, everything below refers
  // to them.
  buildWindow(d);
  // These members are second names for widgets that the tabs created, not new ones. applyRights
  // walks cxGrid31 to cxGrid33, so it must not run before they are set.
  cxGrid31 = queryTab->documents;
  cxGrid32 = queryTab->lines;
  cxGrid33 = queryTab->details;
  tGhsName = pending->partner;
  btnSearchGhs = pending->partnerButton;
  cxGrid4 = pending->panel->grid;
  chkKhAll = pending->panel->chkAll;
  // The delivery date goes through the same handler as the document date. startDocument sets this
  // field too, so starting an order can trigger the handler without any typing.
  connect(dateJh, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
}

TF_Spdd::~TF_Spdd() = default;

// The base class fills the lists shared by the sales windows; what is added here is the warehouse
// filter of the query tab.
void TF_Spdd::fillLists() {
  const TSessionState& s = Session();
  TSalesDocWindow::fillLists();
  // An operator bound to warehouses gets a list made for that operator, and no 所有仓库 entry is
  // requested for it. Everyone else gets that entry on top, followed by the warehouses.
  if (OperatorBoundToWarehouses())
    FillOperatorWarehouses(comCk3);
  else
    FillLookupComboWhereAllFirst(comCk3, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("所有仓库"),
                                 QString(), QStringLiteral("id"), QStringLiteral("ck_sn"));
  // Starts on the first entry, which for an unbound operator is 所有仓库. With an empty list the index
  // must be -1, as there is no row 0 to select.
  comCk3->setCurrentIndex(comCk3->count() > 0 ? 0 : -1);
}

// Shows or hides columns according to the settings and rights of the session. A column that a grid
// does not have comes back as null and is passed over, which lets grids with different columns
// share the loops.
void TF_Spdd::applyRights() {
  const TSessionState& s = Session();
  for (TDataGrid* g : {cxGrid2View, cxGrid31})
    if (TGridColumn* c = g->columnByField(QStringLiteral("gl_djh2"))) c->setVisible(IsTrueText(s.UseOriginalDocNo));
  // The tax columns follow a joint decision on the tax setting and the sales price flag, named xs
  // here as in the sale window, so both windows agree.
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs"));
  // The discount needs the feature switched on and the right to see sale prices: together with a
  // known retail price, a rate would reveal the price paid.
  const bool discount = IsTrueText(s.DiscountEnabled) && s.CanSeeSalePrice;
  for (TDataGrid* g : {cxGridView, cxGrid3View, cxGrid32, cxGrid33}) {
    // The net amount ls_je is hidden along with the tax fields. The total ls_zje is not in this
    // list, so one amount column remains when tax is off.
    for (const char* f : {"ls_je", "ls_tax", "ls_taxdj", "ls_taxje"})
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(tax);
    if (TGridColumn* c = g->columnByField(QStringLiteral("ls_lsj"))) c->setVisible(IsTrueText(s.RetailPriceEnabled) && s.CanSeeSalePrice);
  }
  // For the entry and pending grids the stricter discount rule applies, covering the rate and the
  // discounted price; the pending grid has no sj and is skipped for it.
  for (TDataGrid* g : {cxGridView, cxGrid3View})
    for (const char* f : {"ls_dzl", "sj"})
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(discount);
  for (TDataGrid* g : {cxGrid32, cxGrid33})
    if (TGridColumn* c = g->columnByField(QStringLiteral("ls_dzl"))) c->setVisible(IsTrueText(s.DiscountEnabled));
}

void TF_Spdd::startDocument() {
  TSessionState& s = Session();
  // Delivery defaults to 30 days after the document date, so dateCg must already hold the new
  // order's date. The days are calendar days: 31 January gives 2 March, or 1 March in a leap year.
  dateJh->setDate(dateCg->date().addDays(30));
  // These session fields carry values between windows. They are emptied so that a new order does
  // not pick up what an earlier dialog left behind.
  s.CallerModule.clear();
  s.DialogResult.clear();
  s.DialogArgument.clear();
}

// Reads the header from the widgets at the moment of the call. Saving and printing both go through
// here, so a printed draft shows the values that a save at that moment would take.
TOrderHeaderInput TF_Spdd::entryInput() const {
  TOrderHeaderInput in;
  TakeSalesHeader(in, header());
  // The text format is fixed here and does not depend on how the date field displays its value.
  in.deliveryDate = dateJh->date().toString(QStringLiteral("yyyy-MM-dd"));
  return in;
}

TSaveResult TF_Spdd::saveDocument() { return SaveSalesOrder(entryInput()); }

// Prints the draft that is still being entered, by its draft number and the current header. The
// template is fixed, whereas the sale window lets the user choose one.
void TF_Spdd::prepareDraftPrint(TReport& report) {
  LoadDraftReport(report, SalesOrderTemplate(), number_, QStringLiteral("XD"), SalesOrderEntryPrintVars(entryInput()));
}

// Opens the header change for the selected pending order. Without a selection or without the right
// to change document dates it does nothing and shows no message.
void TF_Spdd::btn_DateClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  // The dialog takes its order from this session field when it is shown, so it has to be set
  // before the form runs. It is cleared afterwards whether the change was saved or cancelled, or a
  // later form could act on this order.
  Session().PassedDocNo = no;
  RunRegisteredForm(QStringLiteral("TF_Spdd_Modi"), this);
  Session().PassedDocNo.clear();
  // Another order may now carry the entry page's number.
  redrawEntryNumber();
}

// Forms are opened by name, so these registrations must come before the first use. btn_DateClick,
// for example, relies on TF_Spdd_Modi being known. The factory makes a new window for each call,
// with the caller as its parent.
void RegisterSalesOrderForms() {
  RegisterForm(QStringLiteral("TF_Spdd"), [](QWidget* o) -> QDialog* { return new TF_Spdd(o); });
  RegisterSalesOrderImportForm();
  RegisterSpddModi();
}
