// TF_Cgd "采购订单": the purchase order window.
#include "purchasing/cgd.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docpendinglist.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchaseorderprint.h"
#include "purchasing/purchasewindow.h"
#include "document/docmenus.h"
#include "masterdata/partnerwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {


// Describes the purchase order window as data and hands it to the shared document window, which
// builds the entry, pending and query tabs from it. The constructor fills one TDocWindowSpec,
// passes it to buildWindow and then attaches the handlers that store an arrival date typed into a
// grid. Header values travel from the entry fields through entryInput to both saving and draft
// printing, while the draft lines are already stored under number_ and are reloaded after changes.
// A newly created goods item comes back through the session's PickedGoodsSn, so that field is
// emptied before and after its use.
QList<TColumnSpec> OrderColumns() {
  return {{"gl_djh", "单据号", 120},
          {"j_jhrq", "开单日期", 85},
          {"ghs_name", "供货商", 150},
          {"ck_name", "仓库名称", 80},
          {"j_yfje", "应付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"j_sfje", "实付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"j_checker", "审核人", 70},
          {"j_chkrq", "审核日期", 85},
          {"a_name", "操作员", 70},
          {"u_name", "经办人", 70},
          {"j_qk", "作废", 45},
          {"j_note", "备注", 120}};
}

// The query tab's lines of every listed order ("明细表").
QList<TColumnSpec> OrderQueryLineColumns() {
  // Header values such as date, number and supplier are repeated on each line, because the rows
  // come from many orders. The discount column is fixed here, while PurchaseOrderLineColumns adds
  // it only when DiscountEnabled is on.
  return {{"j_jhrq", "开单日期", 85},
          {"gl_djh", "单据号", 120},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 150},
          {"jh_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"jh_dzl", "折扣", 55, ColumnKind::Rate, false, false, ColumnView::CostPrice},
          {"jh_je", "金额", 75, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"jh_rksl", "采购数量", 70, ColumnKind::Qty, false, true},
          {"jh_sl", "订单数量", 70, ColumnKind::Qty, false, true},
          {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
          {"jh_zje", "总金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"j_qk", "作废", 40},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 70},
          {"ghs_name", "供货商名称", 120},
          {"ck_name", "仓库名称", 70},
          {"u_name", "经办人", 60},
          {"j_checker", "审核人", 60},
          {"j_chkrq", "审核日期", 85},
          {"jh_bz", "备注", 90},
          {"t_scrq", "到货日期", 85}};
}


}  // namespace

// The description has to be complete before buildWindow receives it. The grid aliases and edit
// handlers follow that call because they work on the window's finished grids.
TF_Cgd::TF_Cgd(QWidget* owner) : TPurchaseDocWindow(owner, PurchaseKind::Order) {
  TDocWindowSpec d = describe(QStringLiteral("F_Cgd"), QStringLiteral("采购订单"), QStringLiteral("待审核采购订单"),
                              QStringLiteral("单据审核"), QStringLiteral("修改"), false, true);
  TDocEntrySpec& e = d.entry;
  // The short entries rely on position: kind, caption, row, column, then the member that receives
  // the widget. The longer ones name their members and must keep the same order, as C++ requires.
  // The original number field is shown only while UseOriginalDocNo is on.
  e.fields = {
      {DocField::Number, "单号：", 0, 0, Into(jsn)},
      {DocField::Supplier, "供货商：", 0, 2, Into(tghs)},
      {DocField::Warehouse, "收货仓库：", 0, 4, Into(comCk)},
      {DocField::Date, "订购日期：", 1, 0, Into(dateCg)},
      {DocField::Handler, "经办人：", 1, 2, Into(comUser)},
      {.kind = DocField::Text, .caption = "原始单号：", .row = 1, .col = 4, .bind = Into(tsn2), .maxLength = 16,
       .shown = [] { return IsTrueText(Session().UseOriginalDocNo); }},
      {DocField::Note, "备注：", 2, 0, Into(tnote), LinesLock::None, 200, 5},
      {.kind = DocField::Due, .caption = "应付金额：", .bind = Into(tyfje), .bottom = true},
      {.kind = DocField::Paid, .caption = "实付金额：", .col = 2, .bind = Into(tsfje), .bottom = true},
      {.kind = DocField::Settle, .col = 4, .bind = Into(comJsfs), .bottom = true},
      {.kind = DocField::Account, .caption = "付款账户：", .col = 5, .bind = Into(comYhzh), .bottom = true}};
  e.stretch = {3, 5};
  // The last entry has no action or shortcut of its own, only a submenu whose item runs
  // TF_Cgd_Import on the draft.
  e.commands = {{"老商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"新商品添加(F9)", [this] { btnAddNewClick(); }, Qt::Key_F9, Into(btnAddNew), {}, false, false},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true, false},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true, false},
                {"导入、导出",
                 {},
                 0,
                 {},
                 {{"从Excel导入采购进货单(&E)", [this] { runOnDraft(QStringLiteral("TF_Cgd_Import")); }}},
                 false,
                 false,
                 QStringLiteral("模板中标题为红色的列,要求必须输入！")}};
  e.prints = {{"预览单据(&X)", "预览单据(&Z)", false, Into(btnPrin)}};
  e.printAt = 4;
  e.lineMenu = {"新增商品(&V)", "修改商品(&W)", "删除商品(&X)"};
  e.printMenuCaption = QStringLiteral("打印单据(&Y)");
  e.barcode = BarcodeAt::BelowLines;
  // Passed as a function, so DiscountEnabled is read when the columns are asked for. The pending
  // and query tabs get lists computed here, which is why fillLists sets their grids again.
  e.lineColumns = [] { return PurchaseOrderLineColumns(false); };
  TPendingTabSpec& p = d.pending;
  p.listColumns = OrderColumns();
  p.lineColumns = PurchaseOrderLineColumns(false);
  p.dateField = QStringLiteral("j_jhrq");
  // The one-row subquery p binds each parameter once although the conditions use it several times;
  // its order is key, then supplier, as in the list at the end. A null or empty parameter switches
  // its condition off. With key "12" and no supplier, the list holds pending orders with "12" in
  // the number, supplier name or note. A null j_status counts as pending, and the id at the end
  // keeps orders of equal date and number in a fixed sequence.
  p.listStatement = [](const QString& supplier, const QString& key, bool descending) {
    return TQueryStatement{
        QStringLiteral("select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_cgd d left join tzb_ghsxx s on "
                       "s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on "
                       "u.u_sn=d.u_sn cross join (select coalesce(?,'') as k, coalesce(?,'') as g) p "
                       "where coalesce(d.j_status,0)=0 and (p.k='' or instr(d.gl_djh,p.k)>0 or "
                       "instr(coalesce(s.ghs_name,''),p.k)>0 or instr(coalesce(d.j_note,''),p.k)>0) and (p.g='' or "
                       "instr(coalesce(s.ghs_name,''),p.g)>0 or instr(coalesce(s.ghs_jm,''),p.g)>0 or "
                       "instr(coalesce(s.ghs_sn,''),p.g)>0)") +
            (descending ? QStringLiteral(" order by d.j_jhrq desc, d.gl_djh desc, d.id desc")
                        : QStringLiteral(" order by d.j_jhrq, d.gl_djh, d.id")),
        {key, supplier}};
  };
  p.linesSql = PurchaseOrderLinesSql();
  d.queryCaption = QStringLiteral("采购订单查询");
  TApprovedTabSpec& q = d.query;
  q.keyCaption = QStringLiteral("单据号/备注/供货商信息：");
  q.documentColumns = OrderColumns();
  q.lineColumns = PurchaseOrderLineColumns(true);
  q.detailColumns = OrderQueryLineColumns();
  // The row count stands under the detail list's first column; fillLists names the same field for
  // its footer, so the two should change together.
  q.detailCountField = QStringLiteral("j_jhrq");
  q.voidField = QStringLiteral("j_qk");
  q.voidQuestion = QStringLiteral("单据作废后不能继续导入到采购进货，确认吗？");
  q.unvoidQuestion = QStringLiteral("您的操作将取消该单据的作废状态，确认吗？");
  q.voidButton = true;
  // The filter is built by position, so these values must follow the field order of
  // TApprovedOrderQuery.
  q.open = [](TQuery& query, const TApprovedFilter& f) {
    OpenApprovedOrders(query, {f.from, f.to, f.warehouseSn, f.key, f.showVoid, f.details, true});
  };
  q.linesSql = PurchaseOrderLinesSql();
  q.preview = [this](const QString& n) { preview(n); };
  q.cancelApproval = CancelPurchaseOrderApproval;
  q.setVoid = SetPurchaseOrderVoid;
  buildWindow(d);
  // This is a second name for the base window's pending line grid, so the handler set on
  // cxGrid21View below acts on cxGrid3View.
  cxGrid21View = cxGrid3View;
  cxGrid31View = queryTab->documents;
  cxGrid32View = queryTab->lines;
  cxGrid33View = queryTab->details;
  // Only the arrival date is written, with false marking a draft line. The reload runs after an
  // edit of any column, so the grid shows the stored values again.
  cxGridView->onCellEdited = [this](int row, const QString& field, const QVariant& value) {
    if (field.compare(QLatin1String("t_scrq"), Qt::CaseInsensitive) == 0)
      SetPurchaseOrderLineArrival(cxGridView->value(row, QStringLiteral("id")).toLongLong(), value.toString(), false);
    openGridViewData(number_);
  };
  // Same rule for a line of a pending order: true selects the stored lines, and the order's number
  // goes along with the line id. setShspList then refreshes the view.
  cxGrid21View->onCellEdited = [this](int row, const QString& field, const QVariant& value) {
    if (field.compare(QLatin1String("t_scrq"), Qt::CaseInsensitive) == 0)
      SetPurchaseOrderLineArrival(cxGrid21View->value(row, QStringLiteral("id")).toLongLong(), value.toString(), true,
                                  pending->selectedNumber());
    setShspList();
  };
}

// The base runs first so that the settings made here have the last word. Columns are built afresh
// from the session's current settings, and only cxGrid32View gets the received and open
// quantities. The warehouse filter offers "所有仓库" unless the operator is bound to warehouses.
void TF_Cgd::fillLists() {
  TPurchaseDocWindow::fillLists();
  SetupGridColumns(cxGrid21View, PurchaseOrderLineColumns(false));
  SetupGridColumns(cxGrid32View, PurchaseOrderLineColumns(true));
  SetupGridColumns(cxGrid2View, OrderColumns());
  SetupGridColumns(cxGrid31View, OrderColumns());
  SetupGridColumns(cxGrid33View, OrderQueryLineColumns());
  ShowRowCountFooter(cxGrid33View, QStringLiteral("j_jhrq"));
  ShowRowCountFooter(cxGrid2View, QStringLiteral("gl_djh"));
  ShowRowCountFooter(cxGrid31View, QStringLiteral("gl_djh"));
  FillOrderWarehouses(comCk3, true);
}

// Visibility doubles as the permission: btnAddNewClick returns when this button is hidden, so the
// F9 path obeys the same right.
void TF_Cgd::applyRights() { btnAddNew->setVisible(entryAllowed(false) && HasRight(QStringLiteral("qtcz"), 1)); }

// Saving and draft printing both call this, so a printed draft carries the header values that a
// save at that moment would use.
TPurchaseOrderInput TF_Cgd::entryInput() const {
  TPurchaseOrderInput in;
  TakePurchaseHeader(in, header());
  return in;
}

TSaveResult TF_Cgd::saveDocument() { return SavePurchaseOrder(entryInput()); }

void TF_Cgd::savedDocument(const TSaveResult& r) {
  // Orders print on save with the purchase documents' switch.
  if (!IsTrueText(Session().AutoPrintPurchaseOnSave)) return;
  // The order has been saved by now, so a printing error is only shown and does not travel back
  // into the save.
  try {
    PrintSavedPurchaseOrder(r.number);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgd::prepareDraftPrint(TReport& report) { PreparePurchaseOrderEntryPrint(report, entryInput()); }

// Serves the query tab and the pending tab's view button. An empty number means that no order is
// selected, and errors end in a message.
void TF_Cgd::preview(const QString& number) {
  if (number.isEmpty()) return;
  try {
    PreviewStoredPurchaseOrder(number, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cgd::btn_ChaKanClick() { preview(pending->selectedNumber()); }

// Creates a goods item, adds it to the draft with quantity 1 at its purchase price, and then opens
// the line editor on it. The line therefore exists before the operator confirms it, and cancelling
// the editor has to delete it again.
void TF_Cgd::btnAddNewClick() {
  if (btnAddNew->isHidden() || !entryAllowed()) return;
  TSessionState& s = Session();
  // A number left from an earlier pick would otherwise pass for the new item if the form returned
  // without setting one.
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    // The local copy stays valid for the row check below even if a later dialog changes the
    // session's pick.
    const QString goods = s.PickedGoodsSn;
    s.EditMode = QStringLiteral("cgjh_new");
    try {
      TPurchasePick p;
      p.goods = goods;
      p.qty = 1;
      p.price = PurchasePriceOf(goods);
      // The call returns the number of the draft that holds the line, and the window shows that
      // number from here on.
      setShownNumber(AddPurchaseOrderLines(number_, date10(), {p}));
    } catch (const std::exception& e) {
      ShowInfo(ExceptionText(e));
    }
    // Runs after a failed insert too, so the grid matches what is stored before the last row is
    // examined.
    openGridViewData(number_);
    // The new goods' line is the last one; the editor sets its quantity and price, and a
    // line the operator did not confirm is not kept.
    const int row = cxGridView->rowCount() - 1;
    // An empty draft gives row -1 and skips the editor, as does a last line with different goods.
    if (row >= 0 && cxGridView->value(row, QStringLiteral("g_sn")).toString() == goods) {
      cxGridView->setCurrentRow(row);
      // The id is taken before the editor opens, because both the edit callback and the deletion
      // need it, whatever happens to the grid rows meanwhile.
      const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
      if (!RunLineEditorOnRow(this, cxGridView, row, PurchaseOrderSpec().line,
                              [id](const QString& f, const QString& t) { return EditPurchaseOrderLine(id, f, t, false); }))
        DeleteDraftLine(PurchaseOrderSpec(), shownNumber(), id);
    }
  }
  // Reached whether the goods form was cancelled, the insert failed or the line was confirmed, so
  // no edit mode or pick is left for the next dialog.
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  refreshDraft();
}

// ------------------------------------------------------------- pending tab

void TF_Cgd::btn_DateClick() {
  const QString number = pending->selectedNumber();
  // Without a selection, or without the right to change pending lines, the dialog is not opened.
  if (number.isEmpty() || !CheckPendingLineRight(PurchaseOrderSpec())) return;
  TF_Cgd_Modi dialog(number, this);
  if (RunModal(&dialog) != QDialog::Accepted) return;
  redrawEntryNumber();
  // The row is sought by the dialog's number rather than the one read above, since changing the
  // header may return a different number.
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    if (cxGrid2View->value(r, QStringLiteral("gl_djh")).toString() == dialog.number()) cxGrid2View->setCurrentRow(r);
}

// RegisterPurchaseForms does not include this registration, so it needs its own call before the
// window can be opened by name.
void RegisterPurchaseOrderForms() {
  RegisterForm(QStringLiteral("TF_Cgd"), [](QWidget* o) -> QDialog* { return new TF_Cgd(o); });
}
