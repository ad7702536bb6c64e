// TF_Spxs "商品销售": the sales document window.
#include "sales/spxs.h"
#include "document/partnerpanel.h"
#include "sales/wxfk.h"
#include "sales/spck.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "platform/apperror.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docmenus.h"
#include "document/docpending.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "ledger/stockpost.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/prinsele.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "forms/pickers.h"
#include "platform/xlsxexport.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "sales/salesdoc.h"
#include "sales/salesentry.h"
#include "sales/saleswidgets.h"
#include "sales/modidatexs.h"
#include "sales/spxsadd.h"
#include "sales/spxssele.h"
#include "sales/xsdjcx.h"
#include "print/gridprint.h"
#include "sales/xsth.h"
#include "sales/spdd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QResizeEvent>
#include <QToolButton>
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

// The line columns of the entry grid, and (pending = true) of the pending tab's lines grid,
// which adds the cost columns and the operator.
QList<TColumnSpec> SaleLineColumns(bool pending) {
  // The two grids differ in more than extra columns: the entry grid puts the unit before
  // specification and colour, the pending grid puts it after them and adds the cost price.
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80}, {"g_name", "商品名称", 170}};
  const QList<TColumnSpec> goods = {{"gg_name", "规格型号", 80}, {"color_name", "颜色", 50}};
  const TColumnSpec unit{"dw_name", "单位", 45};
  if (pending) {
    c << goods << unit << TColumnSpec{"ls_cbj", "成本价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice};
  } else {
    c << unit << goods;
  }
  // The first flag after the kind marks a column as editable. The marked ones are ls_dj, ls_sl,
  // ls_tax, ls_taxdj and ls_dzl, exactly the names EditField knows. A further editable column
  // needs an entry there too, or its edits are dropped.
  c << TColumnSpec{"ls_lsj", "零售价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_dj", "单价", 75, ColumnKind::Money, true, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_sl", "数量", 65, ColumnKind::Qty, true, true}
    << TColumnSpec{"ls_tax", "税率", 60, ColumnKind::Rate, true, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxdj", "含税单价", 75, ColumnKind::Money, true, false, ColumnView::SalePrice};
  // The discount has its own caption in each grid. Beside it the pending grid shows the total
  // cost, under the cost right, and the entry grid the discounted price.
  if (pending)
    c << TColumnSpec{"ls_dzl", "打折率", 60, ColumnKind::Rate, true, false, ColumnView::SalePrice}
      << TColumnSpec{"ls_zcb", "总成本", 75, ColumnKind::Money, false, true, ColumnView::CostPrice};
  else
    c << TColumnSpec{"ls_dzl", "折扣", 60, ColumnKind::Rate, true, false, ColumnView::SalePrice}
      << TColumnSpec{"sj", "折后价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice};
  c << TColumnSpec{"ls_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"t_ddh", "制造单号", 80} << TColumnSpec{"ls_bz", "备注", 80} << TColumnSpec{"ls_bz2", "补充备注", 80};
  if (pending) c << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

// Built once on first use and returned by reference. It lists every column the pending list can
// have; applyRights later hides those whose feature is switched off, so nothing here depends on
// the session.
const QList<TColumnSpec>& PendingColumns() {
  static const QList<TColumnSpec> c = {
      {"gl_djh", "单据号", 135},
      {"ls_fdmc", "制造单号", 80},
      {"ls_xsrq", "开单日期", 90},
      {"kh_name", "客户名称", 120},
      {"ck_name", "仓库名称", 80},
      {"ls_yfje", "应收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"ls_sfje", "实收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"ls_yhje", "优惠金额", 75, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"wfje", "欠款金额", 75, ColumnKind::Money, false, true, ColumnView::SalePrice},
      {"ls_kmmc", "结算方式", 70},
      {"ls_yf", "运费", 60, ColumnKind::Money, false, true},
      {"ls_bzf", "包装费", 60, ColumnKind::Money, false, true},
      {"ls_yffs", "付费方式", 70},
      {"ls_ckrq", "交货日期", 80},
      {"gl_djh2", "原始单号", 80},
      {"ht_sn", "合同编号", 70},
      {"u_name", "经办人", 60},
      {"a_name", "操作员", 60},
      {"ls_note", "备注", 120},
  };
  return c;
}

// The grid field of an editable line column as the line arithmetic names it.
QString EditField(const QString& column) {
  // Case does not matter: LS_TAXDJ gives taxdj. An unknown column such as ls_bz gives an empty
  // string, which both edit handlers take as a sign to store nothing.
  static const QHash<QString, QString> m = {{"ls_dj", "dj"}, {"ls_sl", "sl"}, {"ls_tax", "tax"},
                                            {"ls_taxdj", "taxdj"}, {"ls_dzl", "dzl"}};
  return m.value(column.toLower());
}


}  // namespace

// As in the order window, the whole description is assembled before buildWindow creates the
// widgets, and the members below it are filled from the result.
TF_Spxs::TF_Spxs(QWidget* owner) : TSalesDocWindow(owner, SalesPickKind::Sale) {
  // These conditions are functions so that they are evaluated when the form asks and not while the
  // description is written. Several fields share one, which keeps a feature's fields appearing and
  // disappearing together.
  const auto prices = [] { return Session().CanSeeSalePrice; };
  const auto invoices = [] { return IsTrueText(Session().InvoicesEnabled); };
  const auto courier = [] { return IsTrueText(Session().CourierPrintEnabled); };
  const auto plan = [] { return IsTrueText(Session().ProductionPlanEnabled); };
  const auto contracts = [] { return IsTrueText(Session().ContractsEnabled); };
  // Starts from the description common to the sales windows, including its standard pending
  // commands, which are extended by position further down.
  TDocWindowSpec d = describe(QStringLiteral("F_Spxs"), QStringLiteral("商品销售"), QStringLiteral("商品销售"),
                              QStringLiteral("待审核销售单"), QStringLiteral("您没有权限进行商品销售！"));
  TDocEntrySpec& e = d.entry;
  // Rows 0 to 2 hold the basic header; row 3 holds invoice and freight, row 4 production plan,
  // contract and payment. Optional fields carry a condition in shown, and bindCaption keeps the
  // label in a member as well as the input.
  e.fields = {
      {DocField::Customer, "客户名称：", 0, 0, Into(tkh), LinesLock::Unlocks},
      {DocField::Warehouse, "出货仓库：", 0, 2, Into(comCk), LinesLock::Locked},
      {DocField::DateTime, "开单日期：", 0, 4, Into(dateCg)},
      {DocField::Handler, "经办人：", 0, 6, Into(comUser)},
      {.kind = DocField::Picker, .col = -1, .bind = Into(btnUser), .run = [this] { btnUserClick(); },
       .alsoFor = {DocField::Settle}},
      {.kind = DocField::Due, .caption = "应收金额：", .row = 1, .col = 0, .bind = Into(tyfje), .shown = prices},
      {.kind = DocField::Paid, .caption = "实收金额：", .row = 1, .col = 2, .bind = Into(tssje), .shown = prices},
      {DocField::Settle, "结算方式：", 1, 4, Into(comJsfs)},
      {DocField::AccountPanel, "", 1, 6, {}, LinesLock::None, 0, 2},
      {DocField::Note, "备         注：", 2, 0, Into(tnote), LinesLock::None, 200, 3},
      {.kind = DocField::Picker, .col = -1, .bind = Into(btnDjbz), .run = [this] { btnDjbzClick(); }},
      {.kind = DocField::Text, .caption = "原始单号：", .row = 2, .col = 4, .bind = Into(tsn2), .maxLength = 16,
       .shown = [] { return IsTrueText(Session().UseOriginalDocNo); }, .bindCaption = Into(LSN2), .safeTyping = true},
      {.kind = DocField::Check, .caption = "本单商品直接出库", .row = 2, .col = 6, .bind = Into(chkZj), .span = 2,
       .shown = [] { return IsTrueText(Session().GoodsIssueEnabled); }},
      {.kind = DocField::Text, .caption = "发票号：", .row = 3, .col = 0, .bind = Into(tfpno), .maxLength = 32,
       .shown = invoices, .bindCaption = Into(lFp)},
      {.kind = DocField::Amount, .caption = "发票金额：", .row = 3, .col = 2, .bind = Into(tfpje), .shown = invoices,
       .bindCaption = Into(lFpje)},
      {.kind = DocField::Amount, .caption = "运         费：", .row = 3, .col = 4, .bind = Into(tyf), .shown = courier,
       .bindCaption = Into(lYf)},
      {.kind = DocField::Amount, .caption = "包   装   费：", .row = 3, .col = 6, .bind = Into(tbzf), .shown = courier,
       .bindCaption = Into(lBzf)},
      {.kind = DocField::Check, .caption = "我方付费", .col = -1, .bind = Into(chkYf), .shown = courier, .keep = true},
      {.kind = DocField::Text, .caption = "制造单号：", .row = 4, .col = 0, .bind = Into(tfdmc), .maxLength = 32,
       .shown = plan, .bindCaption = Into(lddh)},
      {.kind = DocField::Date, .caption = "交货日期：", .row = 4, .col = 2, .bind = Into(dateJh), .shown = plan,
       .keep = true, .bindCaption = Into(Ljhrq)},
      {.kind = DocField::Button, .caption = "添加合同", .row = 4, .col = 4, .bind = Into(btnHt), .span = 3,
       .shown = contracts, .run = [this] { pickContract(LHtMsg, QStringLiteral("1"), QStringLiteral("spddadd")); }},
      {.kind = DocField::Label, .col = -1, .bind = Into(LHtMsg), .shown = contracts},
      {.kind = DocField::Button, .caption = "微信收款(F6)", .row = 4, .col = 7, .bind = Into(btnWxsk),
       .shown = [] {
         // Three things are needed: the feature switched on, a merchant number and a merchant key.
         // If one is missing the button stays hidden, and since kindKey and btnWxskClick test for
         // that, F6 has no effect either.
         const TSessionState& s = Session();
         return IsTrueText(s.WxPayEnabled) && !s.PayMerchantId.isEmpty() && !s.PayMerchantKey.isEmpty();
       },
       .run = [this] { btnWxskClick(); }}};
  // The buttons for new goods and for importing an order are also bound to members, because
  // applyRights decides on their visibility.
  e.commands = {{"商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"新商品添加", [this] { btnAddNewClick(); }, 0, Into(btnAddNew)},
                {"添加赠品", [this] { btnZpAddClick(); }, 0, Into(btnZpAdd)},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true},
                {"导入、导出",
                 {},
                 0,
                 Into(btnInOut),
                 {{"从Excel导入商品销售单(&E)", [this] { runOnDraft(QStringLiteral("TF_Spxs_Import")); }},
                  {"导出商品销售单到Excel(&X)", [this] { btnExportClick(); }}}},
                {"导入订单", [this] { btnCgdImportClick(); }, 0, Into(btnCgdImport)}};
  e.barcode = BarcodeAt::BelowLines;
  e.lineColumns = [] { return SaleLineColumns(false); };
  e.partnerOptions = {QStringLiteral("查询："), QStringLiteral("添加(F8)"), true, 220};

  TPendingTabSpec& p = d.pending;
  p.partnerCaption = QStringLiteral("客户：");
  p.keyCaption = QStringLiteral("关键字：");
  p.note = QStringLiteral("说明：“待审核”的销售单不会使库存减少，\n不影响帐务，且允许修改。“已审核”的单据会影响\n帐务，且不允许修改。");
  // Position 5 assumes at least five standard commands in the list. Both inserts use it, so the
  // second pushes the first to position 6 and 查看合同 ends up before 连续打印. Swapping the two
  // statements swaps the buttons.
  p.documentCommands.insert(5, TPendingCommand{"连续打印", [this] { btn_LxdyClick(); }, "", {}, Into(btn_Lxdy)});
  p.documentCommands.insert(5, TPendingCommand{"查看合同", [this] { btnCkHtClick(); }, "", contracts, Into(btnCkHt), true, true});
  // Appended at the end, so it does not shift the positions used above. Printing the list needs
  // the right to see sale prices, as its amounts go onto the paper.
  p.documentCommands << TPendingCommand{"打印", [this] { btn_PrinClick(); }, "", [] { return Session().CanSeeSalePrice; },
                                        Into(btn_Prin)};
  // Adding a gift takes over the permission of the first standard line command, so the two cannot
  // drift apart. first() requires that the list is not empty.
  p.lineCommands << TPendingCommand{"添加赠品", [this] { btnZpAdd2Click(); }, "", p.lineCommands.first().allowed, {},
                                    false, false, true};
  p.linesPartnerCaption = QStringLiteral("客户：");
  p.listColumns = PendingColumns();
  p.lineColumns = SaleLineColumns(true);
  buildWindow(d);
  approveRefusal_ = QStringLiteral("您没有权限进行商品销售审核！");
  sizedPendingLines_ = true;
  // Further names for widgets that buildWindow made; the tabs and panels still hold them. These
  // lines cannot move above the build.
  lTitle = titleLabel;
  comSx = partnerPanel->order;
  btnSeleGhs2 = pending->partnerButton;
  gridKh2 = pending->panel->grid;
  chkAllKh = pending->panel->chkAll;
  pendingLines = pending->linesPanel;
  // Cell edits take two routes: in the entry grid they change a draft line, in the pending grid a
  // line of a document that is already saved.
  cxGridView->onCellEdited = [this](int r, const QString& f, const QVariant& v) { gridCellEdited(r, f, v); };
  cxGrid3View->onCellEdited = [this](int r, const QString& f, const QVariant& val) { pendingCellEdited(r, f, val); };
  // A change of the delivery date runs the document date's check as well.
  connect(dateJh, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
}

TF_Spxs::~TF_Spxs() = default;

// An unset default counts as 0, so with no configuration the paid amount follows the amount due.
bool TF_Spxs::paidFollowsDue() const {
  const QString& s = Session().SalesPaidDefault;
  return s == QLatin1String("0") || s.isEmpty();
}

TSaveResult TF_Spxs::saveDocument() { return SaveSalesDoc(entryInput()); }

void TF_Spxs::btnExportClick() { ExportShownList(cxGridView); }

void TF_Spxs::gridCellEdited(int row, const QString& field, const QVariant& value) {
  const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  // A row without an id or a column outside EditField stores nothing.
  if (id && !f.isEmpty()) EditSalesLine(id, f, value.toString(), false);
  // The lines are redrawn even if nothing was stored. The grid then shows the stored values,
  // including amounts that depend on the changed cell, and not the typed text.
  refreshDraft();
}

// The counterpart for a saved document: true selects the pending lines, and the document number
// goes along with the line id.
void TF_Spxs::pendingCellEdited(int row, const QString& field, const QVariant& value) {
  const QString no = pending->selectedNumber();
  const qint64 id = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  const QString f = EditField(field);
  if (!no.isEmpty() && id && !f.isEmpty()) EditSalesLine(id, f, value.toString(), true, no);
  // Searching again refreshes more than the edited line, as a new price or quantity also changes
  // the amounts in the document list.
  btnSearch2Click();
}

// Prints the pending list as it stands in the grid, not the selected document, yet it needs a
// selection to start. Errors from the report are shown and leave the window usable.
void TF_Spxs::btn_PrinClick() {
  if (!btn_Prin->isEnabled() || pending->selectedNumber().isEmpty()) return;
  try {
    PreviewGridReport(QStringLiteral("spxsdsh"), *cxGrid2View, {}, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// The note picker gets the note field itself as its target, so there is no result to copy back
// here. The caller mark in the session lives just as long as the dialog.
void TF_Spxs::btnDjbzClick() {
  TSessionState& s = Session();
  s.PickerCaller = QStringLiteral("xs");
  TF_Djbz dlg(TPickerTarget{QStringLiteral("xs"), nullptr, tnote}, this);
  RunModal(&dlg);
  s.PickerCaller.clear();
}

// Collects a payment for the draft. The payment form has no parameters of its own: number, amount
// and kind of document go in through the session, and the amount paid comes back the same way.
void TF_Spxs::btnWxskClick() {
  if (btnWxsk->isHidden()) return;
  if (cxGridView->rowCount() == 0) {
    ShowInfo(QStringLiteral("单据中没有业务发生，不能收款！"));
    return;
  }
  TSessionState& s = Session();
  s.PassedDocNo = number_;
  // The amount travels as text with the configured number of decimals: 128.5 with two decimals
  // becomes 128.50. A negative setting counts as 0.
  s.AuxDialogMode = QString::number(tssje->value(), 'f', qMax(0, s.MoneyDecimals));
  s.ModiDateKind = QStringLiteral("spxs");
  if (RunRegisteredForm(QStringLiteral("TF_Wxfk"), this)) {
    bool ok = false;
    // AuxDialogMode now holds the form's answer in place of the amount sent. If it is not a
    // number, the paid field keeps its value.
    const double paid = s.AuxDialogMode.toDouble(&ok);
    if (ok) tssje->setValue(paid);
  }
  // Cleared after success and cancellation alike, because other forms read the same session
  // fields.
  s.PassedDocNo.clear();
  s.AuxDialogMode.clear();
  s.ModiDateKind.clear();
}

// Creates goods and sells them in one go: the goods form runs first, then a line is stored, then
// the line editor opens on it. Cancelling the editor takes the line out again, but the new goods
// remain.
void TF_Spxs::btnAddNewClick() {
  // Tested before the goods form opens, so that no goods are created for a line that could not be
  // added.
  if (btnAddNew->isHidden() || !entryAllowed() || !warehouseChosen()) return;
  TSessionState& s = Session();
  // Emptied first, so a value found after the form has closed can only come from this run.
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    // A local copy, as the session field is shared with the forms called in between; it is written
    // back before the editor opens.
    const QString goods = s.PickedGoodsSn;
    try {
      // The line is stored with quantity 1 before the editor opens, because the editor works on an
      // existing line id. The number returned becomes the one shown.
      setShownNumber(AddSalesLines(number_, warehouseKey(), header().date, {TPickedGoods{goods, 1}}));
      // The lines are read back to learn the id the database gave the new one. The last row is
      // taken as the new line, so the order of SalesDraftLinesSql must keep the newest line at the
      // end.
      TQuery q;
      OpenQuery(q, SalesDraftLinesSql(), {number_, s.CurOperatorName});
      FillGrid(cxGridView, std::move(q), -1);
      // The new goods' line is written when the editor is confirmed, as a line entered
      // through the editor is.
      const int row = cxGridView->rowCount() - 1;
      TSalesLineContext ctx;
      ctx.mode = SalesLineMode::New;
      ctx.goodsSn = s.PickedGoodsSn = goods;
      ctx.warehouseSn = warehouseKey();
      ctx.customerSn = s.PickedCustomerSn;
      ctx.date = date10();
      ctx.lineId = cxGridView->value(row, QStringLiteral("id")).toLongLong();
      s.EditMode = QStringLiteral("spxs_new");
      // A false result means the editor was cancelled, and the line stored above must not stay in
      // the draft.
      if (!RunSalesLineEditor(this, ctx))
        DeleteDraftLine(docSpec(), shownNumber(), ctx.lineId);
    } catch (const std::exception& e) {
      ShowInfo(ExceptionText(e));
    }
  }
  // Reached after success, cancellation and a caught error alike, so no later editor starts in
  // this mode, and the grid shows what is really stored.
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  refreshDraft();
}

// Shows the contract of the selected pending sale; a sale without one is passed over in silence.
// The contract number reaches the form through CallerModule and is removed afterwards.
void TF_Spxs::btnCkHtClick() {
  const QString contract = cxGrid2View->currentValue(QStringLiteral("ht_sn")).toString();
  if (pending->selectedNumber().isEmpty() || contract.isEmpty()) return;
  Session().CallerModule = contract;
  RunRegisteredForm(QStringLiteral("TF_Htgl_Chakan"), this);
  Session().CallerModule.clear();
}

void TF_Spxs::btnCgdImportClick() {
  if (btnCgdImport->isHidden()) return;
  // Forgets the source of an earlier import, so the form does not start out with an order chosen
  // before.
  Session().PickedSourceRef.clear();
  runOnDraft(QStringLiteral("TF_Spxs_ImportDD"));
}

// The one place where the sale's header is gathered, for saving and for printing the draft. The
// common part comes from header(), the rest is particular to sales.
TSalesHeaderInput TF_Spxs::entryInput() const {
  TSalesHeaderInput in;
  TakeSalesHeader(in, header());
  in.directIssueShown = IsTrueText(Session().GoodsIssueEnabled);  // chkZj is shown exactly then
  in.directIssue = chkZj->isChecked();
  // The contract number has no input field; it is kept in the session while the sale is being
  // entered. startDocument clears it, otherwise the next sale would be booked to the same
  // contract.
  in.contractSn = Session().DialogArgument;
  // Filled even when the production plan is off and the field is hidden. It then holds the default
  // from startDocument, 30 days after the document date.
  in.deliveryDate = dateJh->date().toString(QStringLiteral("yyyy-MM-dd"));
  in.manufacturingNo = tfdmc->text();
  return in;
}

// Adapts the built window to the settings. Missing columns are skipped, so the entry and pending
// grids go through one loop although their columns differ.
void TF_Spxs::applyRights() {
  const TSessionState& s = Session();
  dateCg->setDisplayFormat(IsTrueText(s.SalesTimeToSecond) ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
  btnAddNew->setVisible(HasRight(QStringLiteral("qtcz"), 1));
  btnCgdImport->setVisible(IsTrueText(s.SalesOrdersEnabled));
  // Anything but 0 ticks the box, and that includes an unset default.
  chkYf->setChecked(s.FreightPayerDefault != QLatin1String("0"));
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs"));
  const bool discount = IsTrueText(s.DiscountEnabled) && s.CanSeeSalePrice;
  for (TDataGrid* grid : {cxGridView, cxGrid3View}) {
    // As in the order window, the total ls_zje is left out, so hiding the tax columns still leaves
    // an amount.
    for (const char* f : {"ls_je", "ls_tax", "ls_taxdj", "ls_taxje"})
      if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setVisible(tax);
    for (const char* f : {"ls_dzl", "sj"})
      if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setVisible(discount);
    if (TGridColumn* c = grid->columnByField(QStringLiteral("ls_lsj"))) c->setVisible(IsTrueText(s.RetailPriceEnabled) && s.CanSeeSalePrice);
    if (TGridColumn* c = grid->columnByField(QStringLiteral("ls_bz2"))) c->setVisible(IsTrueText(s.ExtraRemarks));
    // Shown only while the production plan is off. With the plan on, the manufacturing number
    // belongs to the whole document: it is entered in the header and listed as ls_fdmc.
    if (TGridColumn* c = grid->columnByField(QStringLiteral("t_ddh"))) c->setVisible(!IsTrueText(s.ProductionPlanEnabled));
    const bool priceEdit = IsTrueText(s.AllowSalePriceEdit);
    // Price and price with tax are locked together, since leaving one open would be a way to
    // change the other. Quantity, tax rate and discount stay editable.
    for (const char* f : {"ls_dj", "ls_taxdj"})
      if (TGridColumn* c = grid->columnByField(QString::fromLatin1(f))) c->setReadOnly(!priceEdit);
  }
  // Freight columns follow the same setting as the freight fields of the header, and the plan
  // columns below follow theirs, so list and form match.
  for (const char* f : {"ls_yf", "ls_bzf", "ls_yffs"})
    if (TGridColumn* c = cxGrid2View->columnByField(QString::fromLatin1(f))) c->setVisible(IsTrueText(s.CourierPrintEnabled));
  for (const char* f : {"ls_fdmc", "ls_ckrq"})
    if (TGridColumn* c = cxGrid2View->columnByField(QString::fromLatin1(f))) c->setVisible(IsTrueText(s.ProductionPlanEnabled));
  if (TGridColumn* c = cxGrid2View->columnByField(QStringLiteral("gl_djh2"))) c->setVisible(IsTrueText(s.UseOriginalDocNo));
  if (TGridColumn* c = cxGrid2View->columnByField(QStringLiteral("ht_sn"))) c->setVisible(IsTrueText(s.ContractsEnabled));
}

void TF_Spxs::startDocument() {
  TSessionState& s = Session();
  lTitle->setText(IsTrueText(s.ProductionPlanEnabled) ? QStringLiteral("销售排单") : QStringLiteral("商品销售"));
  // Drops the contract of the previous sale; entryInput would otherwise still find it.
  s.DialogArgument.clear();
  // Needs the new document date to be set already. Changing the field also runs dateCgChange,
  // through the connection made in the constructor.
  dateJh->setDate(dateCg->date().addDays(30));
  s.CallerModule.clear();
}

// F6 counts as handled even when the payment button is hidden, so the key does not go on to do
// something else.
bool TF_Spxs::kindKey(int key) {
  if (key != Qt::Key_F6) return false;
  if (!btnWxsk->isHidden()) btnWxskClick();
  return true;
}

// Prints the unsaved draft with the header as entered. The template is chosen first, possibly by
// the user.
void TF_Spxs::prepareDraftPrint(TReport& report) {
  LoadDraftReport(report, OfferPrintChoice(QStringLiteral("spxs"), this), number_, QStringLiteral("XS"),
                  SalesEntryPrintVars(entryInput()));
}

// Registers the sales forms in one call, including the order window and its dialogs. It has to run
// before a window opens another by name: btnWxskClick, for example, needs TF_Wxfk to be known.
void RegisterSalesForms() {
  RegisterModiDateXs();
  RegisterWxfk();
  RegisterSalesQueryForms();
  RegisterSalesReturnForms();
  RegisterSalesOrderForms();
  RegisterForm(QStringLiteral("TF_Spxs"), [](QWidget* o) -> QDialog* { return new TF_Spxs(o); });
  RegisterSpck();
}
