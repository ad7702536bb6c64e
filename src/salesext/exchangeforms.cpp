// TF_Xshh "商品换货": the goods exchange window on the document window skeleton.
#include "salesext/exchangeforms.h"
#include "ledger/postingutil.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docquery.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "document/pickerclasspage.h"
#include "forms/formhost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/numfmt.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "sales/salesentry.h"
#include "sales/salespicking.h"
#include "sales/saleswidgets.h"
#include "print/gridprint.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The session keeps its on/off switches as text, so a switch such as AutoPrintSalesOnSave or
// EnterStartsSearch is read through IsTrueText and not compared by hand.
bool XhOn(const QString& s) { return IsTrueText(s); }

// The exchange's lines as the entry tab, the pending tab and the query tab show them.
QList<TColumnSpec> XhLineColumns(bool pending) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 170}};
  const QList<TColumnSpec> goods = {{"gg_name", "规格型号", 90}, {"color_name", "颜色", 55}};
  const TColumnSpec unit{"dw_name", "单位", 45};
  // Only the place of the unit differs: the pending tab shows specification, colour, unit, while
  // the entry tab shows unit, specification, colour. The price and quantity columns that follow
  // are shared.
  if (pending)
    c << goods << unit;
  else
    c << unit << goods;
  // Each line has two sides: ls_dj and ls_sl are the price and quantity issued, ls_dj2 and ls_sl2
  // those taken back. Prices and the amount carry ColumnView::SalePrice and the quantities do not;
  // a new price column needs the same mark to be treated like the others.
  c << TColumnSpec{"ls_dj", "换出单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_sl", "换出数量", 75, ColumnKind::Qty, false, true}
    << TColumnSpec{"ls_dj2", "退回单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice}
    << TColumnSpec{"ls_sl2", "退回数量", 75, ColumnKind::Qty, false, true}
    << TColumnSpec{"ls_zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice}
    << TColumnSpec{"ls_bz", "备注", 120};
  return c;
}

// Binds two values, the number and then the operator. Drafts of two operators can carry the same
// number until one of them has to give it up, so the number alone would mix their lines. The left
// join keeps a line whose goods record is gone, with empty goods columns, and the order by id is
// the order of entry.
const QString kXhDraftLinesSql = QStringLiteral(
    "select l.*, g.g_name, g.g_jm, g.g_jj, g.gg_name, g.color_name, g.dw_name, g.g_sccs, g.g_kc, g.g_bz, "
    "l.ls_dj*l.ls_dzl as sj from tzb_xshhsp l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? "
    "order by l.id");
// Binds the number alone: a pending exchange shows its lines whichever operator entered them. The
// missing a_name condition is therefore a real difference from the draft statement above.
const QString kXhPendingLinesSql = QStringLiteral(
    "select l.*, g.g_name, g.gg_name, g.color_name, g.dw_name, g.g_sccs, g.g_kc, g.g_bz from tzb_xshhsp l "
    "left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? order by l.id");

// In the rights group xsgl this window uses three numbers: 14 to enter exchanges and edit pending
// ones, 15 to approve, and 16, tested in applyRights, to cancel an approval.
bool XhEntryRight() { return HasRight(QStringLiteral("xsgl"), 14); }
bool XhApproveRight() { return HasRight(QStringLiteral("xsgl"), 15); }

}  // namespace

// ======================================================================= TF_Xshh

TF_Xshh::TF_Xshh(QWidget* owner) : TDocWindow(owner) {
  // Handed over as a function and not as a value, so the right is looked up when the skeleton asks
  // for it. It governs both the amount due and the amount paid.
  const auto prices = [] { return Session().CanSeeSalePrice; };
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Xshh"), QStringLiteral("商品换货"), QStringLiteral("商品换货"),
                                           QStringLiteral("待审核换货单"));
  TDocEntrySpec& e = d.entry;
  e.title = QStringLiteral("商品换货");
  e.rightCaptions = true;
  // Captions sit in the even grid columns 0, 2, 4 and 6 and the inputs beside them in the odd
  // ones, so the stretch goes to the inputs. The note shows the pattern: its caption is in column
  // 2, and its input starts in column 3 and spans five columns, up to column 7.
  e.stretch = {1, 3, 5, 7};
  e.fields = {
      {DocField::Customer, "客户名称：", 0, 0, Into(tkh), LinesLock::Unlocks, 32},
      {DocField::Warehouse, "换货仓库：", 0, 2, Into(comCk), LinesLock::Locked},
      {DocField::Date, "出货日期：", 0, 4, Into(dateCg)},
      {DocField::Handler, "经办人：", 0, 6, Into(comUser)},
      {.kind = DocField::Due, .caption = "应收金额：", .row = 1, .col = 0, .bind = Into(tyfje), .shown = prices},
      {.kind = DocField::Paid, .caption = "实收金额：", .row = 1, .col = 2, .bind = Into(tssje), .shown = prices},
      {.kind = DocField::Label, .caption = "余款记入应收帐款", .row = 1, .col = 4, .bind = Into(Label6), .keep = true},
      {DocField::AccountPanel, "", 1, 6, {}, LinesLock::None, 0, 2},
      {.kind = DocField::Text, .caption = "原始单号：", .row = 2, .col = 0, .bind = Into(tsn2), .maxLength = 16,
       .safeTyping = true},
      {DocField::Note, "备         注：", 2, 2, Into(tnote), LinesLock::None, 200, 5}};
  e.commands = {{"商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"打印单据(&W)", "打印单据(&X)", true}, {"预览单据(&X)", "预览单据(&Z)", false}};
  e.lineMenu = {"增加商品(&V)", "修改商品(&W)", "删除商品(&X)"};
  e.printMenuCaption = QStringLiteral("打印单据(&Y)");
  e.lineColumns = [] { return XhLineColumns(false); };
  // The statement and lineColumns belong together: a grid column finds its value by the field name
  // the statement returns, so a renamed field has to change in both places.
  e.draftLinesSql = kXhDraftLinesSql;
  e.formKind = QStringLiteral("spxs");
  e.entryRefusal = QStringLiteral("您没有权限进行商品换货！");
  e.partnerPanel = true;

  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.commandsOwnRow = true;
  p.exitCaption = QStringLiteral("退出");
  p.note = QStringLiteral("说明：“待审核”的换货单不会使库存减少，\n不影响帐务，且允许修改。“已审核”的单据会影响\n帐务，且不允许修改。");
  p.partnerNameField = QStringLiteral("kh_name");
  p.linesPartnerCaption = QStringLiteral("客户名称：");
  p.dateField = QStringLiteral("ls_xsrq");
  // The first and third arguments of the skeleton are ignored, because the exchange has no use for
  // them here. The pending condition comes from ExchangeDocSpec, so the list and the rest of the
  // document kit agree on what counts as a pending exchange. The inner function receives the
  // warehouse or operator restriction decision as its flag and passes it on.
  p.listStatement = [](const QString&, const QString& key, bool) {
    return PendingSalesStatement(QString(), key, [](bool restrict) {
      return PendingSalesKindSql(QStringLiteral("tzb_xshhd"), ExchangeDocSpec().pendingFilter, false, restrict, false);
    });
  };
  p.linesSql = kXhPendingLinesSql;
  p.listColumns = {{"gl_djh", "单据号", 135},
                   {"ls_xsrq", "开单日期", 90},
                   {"kh_name", "客户名称", 130},
                   {"ck_name", "仓库名称", 90},
                   {"ls_yfje", "应收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                   {"ls_sfje", "实收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                   {"ls_kmmc", "结算方式", 80},
                   {"u_name", "经办人", 70},
                   {"a_name", "操作员", 70},
                   {"gl_djh2", "原始单号", 90},
                   {"ls_note", "备注", 150}};
  p.lineColumns = XhLineColumns(true);
  // The rights are passed as functions next to each command. Approving one exchange and approving
  // all share the right 15 test, while deleting a document and the three line commands share the
  // entry right.
  const auto approve = [] { return XhApproveRight(); };
  const auto entry = [] { return XhEntryRight(); };
  // The closing numbers 1 to 5 follow the menu letters W, X, Y, Z and E, so approval is number 1
  // although its button comes second. A command with an empty menu caption, such as 审核全部, has no
  // such number.
  p.documentCommands = {
      {"查看单据", [this] { btn_ChaKanClick(); }, "查看单据(&X)", {}, Into(btn_ChaKan), true, false, false, 2},
      {"", [this] { btnRCheckClick(); }, "单据审核(&W)", approve, Into(btnRCheck), true, false, false, 1},
      {"删除单据", [this] { deleteSelectedDoc(); }, "删除单据(&Y)", entry, Into(btn_Dele), true, false, false, 3},
      {"审核全部", [this] { btn_CheckClick(); }, "", approve, Into(btn_Check)},
      {"修改", [this] { btn_DateClick(); }, "更改日期(&Z)", [] { return Session().CanChangeDocDate; }, Into(btn_Date), true,
       false, false, 4},
      {"导出", [this] { ExportShownList(cxGrid2View); }, "导出Excel表(&E)", {}, Into(btn_Export), true, false, false, 5},
      {"打印", [this] { btn_PrinClick(); }, "", [] { return Session().CanSeeSalePrice; }, Into(btn_Prin)}};
  p.lineCommands = {{"新增商品", [this] { btnAddClick(); }, "增加商品(&X)", entry, Into(btnAdd), false, false, true},
                    {"修改商品", [this] { btnTab2ModiClick(); }, "修改商品(&Y)", entry, Into(btnTab2Modi)},
                    {"删除商品", [this] { deleteSelectedLine(); }, "删除商品(&Z)", entry, Into(btnDele)}};
  d.extraCaption = QStringLiteral("商品销售查询");
  d.extraTab = [this] { return buildQueryTab(); };
  // The customer text is cleared and the first view chosen before the search, because
  // btnSearch1Click reads both: it searches the view that is current and takes the customer from
  // tKhName1. Searching first would show rows for the old filter.
  d.extraSearch = [this] {
    RzPanel_Kh2->hide();
    tKhName1->clear();
    query3->views->setCurrentIndex(0);
    btnSearch1Click();
  };
  // The lines below use widgets that exist only after build has run, so nothing that touches
  // account_, the pending tab or the grids may move above this call.
  build(d);
  // The cast is unchecked. It relies on the AccountPanel entry in the field list, whose account
  // box has to be a TKeyedComboBox; fillLists later fills it through comYhzh.
  comYhzh = static_cast<TKeyedComboBox*>(account_);
  sizedPendingLines_ = true;
  ghsname = pending->linesPartner;
  cxGrid3View->onDoubleClick = [this](int) { btnTab2ModiClick(); };
}

TF_Xshh::~TF_Xshh() = default;

// Compared as text with "0" exactly, so an empty or any other setting means that the amount paid
// does not follow the amount due.
bool TF_Xshh::paidFollowsDue() const { return Session().SalesPaidDefault == QLatin1String("0"); }

// The exchange has no box for the second list the shared helper can fill, hence the nullptr.
void TF_Xshh::fillLists() { FillSalesEntryLists(comUser, nullptr, comCk, comYhzh); }

void TF_Xshh::applyRights() {
  // DocFormKind is shared session state. The pending tab's commands switch it to "spxssh" while
  // their dialogs run and set it back to this value, which is the window's resting state.
  Session().DocFormKind = QStringLiteral("spxs");
  Label6->setText(QStringLiteral("余款记入应收帐款"));
  // Both cancel buttons follow right 16. Their click handlers test isEnabled again, so this is the
  // one place where that right is decided.
  const bool cancel = HasRight(QStringLiteral("xsgl"), 16);
  btn_UnChk3->setEnabled(cancel);
  btn_UnChkAll3->setEnabled(cancel);
  const QDate today = QDate::currentDate();
  // The query tab starts with the current month up to today: on 17 May the range is 1 May to 17
  // May, and on the first of a month it is that single day.
  query3->setRange(QDate(today.year(), today.month(), 1), today);
  RzPanel_Kh2->hide();
}

// Collects the entry tab into the plain structure that both the save and the draft print use, so
// the printed draft and the saved document start from the same values.
TExchangeHeaderInput TF_Xshh::entryInput() const {
  TExchangeHeaderInput in;
  const TDocHeaderValues h = header();
  in.number = h.number;
  in.customerText = h.partnerText;
  in.customerSn = h.partnerSn;
  in.warehouseText = h.warehouseText;
  in.warehouseSn = h.warehouseSn;
  in.clerkText = h.clerkText;
  in.clerkSn = h.clerkSn;
  // Keeps the yyyy-MM-dd part: "2024-05-17 10:30:00" becomes "2024-05-17", and a text that is
  // already ten characters long stays as it is.
  in.date = h.date.left(10);
  in.due = h.due;
  in.paid = h.paid;
  in.note = h.note;
  in.account = h.account;
  in.originalNo = tsn2->text();
  return in;
}

TSaveResult TF_Xshh::saveDocument() { return SaveExchangeDoc(entryInput()); }

// Chosen by the operator's right to see sale prices. Printing after a save, the draft print and
// both previews of stored documents come through here, so the choice of template cannot differ
// between them.
QString TF_Xshh::printTemplate() const {
  return Session().CanSeeSalePrice ? QStringLiteral("xshh") : QStringLiteral("xshh4");
}

void TF_Xshh::savedDocument(const TSaveResult& r) {
  if (!XhOn(Session().AutoPrintSalesOnSave)) return;
  printing_ = true;
  // Prints under the number the save returned and not the one shown in the window, since the save
  // tests the number inside its transaction.
  PrintSavedDoc(printTemplate(), r.number, QStringLiteral("xshh"), QStringLiteral("XH"));
  printing_ = false;
}

void TF_Xshh::prepareDraftPrint(TReport& report) {
  const TExchangeHeaderInput x = entryInput();
  TSalesHeaderInput in;
  // Assigns just the common base part of the header, so fields that the exchange adds itself are
  // not carried over. That is why originalNo is copied by hand on the next line; a field added to
  // TExchangeHeaderInput would need the same.
  static_cast<TSalesEntryHeader&>(in) = x;
  in.originalNo = x.originalNo.trimmed();
  in.settleMode = 1;
  LoadDraftReport(report, printTemplate(), number_, QStringLiteral("XH"), SalesEntryPrintVars(in));
}

void TF_Xshh::btnAddOldClick() {
  // The warehouse has to be chosen first, because the chooser lists the goods and their stock for
  // that warehouse and passes it on to each line dialog.
  if (!entryAllowed() || !warehouseChosen()) return;
  TF_Xshh_Add picker({number_, warehouseKey(), Session().PickedCustomerSn, date10(), false}, this);
  RunModal(&picker);
  // The transfer may have replaced the draft's number because another operator holds it, with the
  // operator's lines moving along. The new number must be taken over before refreshDraft, which
  // would otherwise look for the lines under the old one.
  if (picker.transferred()) setShownNumber(picker.number());
  refreshDraft();
  if (picker.transferred() && comUser) comUser->setFocus();
}

void TF_Xshh::btnModiClick() {
  const int row = cxGridView->currentRow();
  if (row < 0 || !entryAllowed()) return;
  TSessionState& s = Session();
  // The session's EditMode and the context's mode describe the same situation and have to agree:
  // "spxs" goes with Draft here, "spxs_modish" with Pending and "spxs_modi" with StagedModi. The
  // session values are cleared after the dialog so that they do not leak into the next one.
  s.EditMode = QStringLiteral("spxs");
  s.PickedGoodsSn = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  TExchangeLineContext ctx;
  ctx.mode = ExchangeLineMode::Draft;
  ctx.goodsSn = s.PickedGoodsSn;
  ctx.warehouseSn = warehouseKey();
  ctx.customerSn = s.PickedCustomerSn;
  ctx.lineId = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  RunExchangeLineDialog(this, ctx);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  // Reloads whether the dialog was confirmed or not, which is why the result of
  // RunExchangeLineDialog is not used.
  refreshDraft();
}

void TF_Xshh::btnAddClick() {
  const QString no = pending->selectedNumber();
  // The list may be older than the database: another workstation can have approved or deleted the
  // exchange since it was loaded. The check runs before the chooser opens, so the operator does
  // not pick goods for a document that is gone.
  if (no.isEmpty() || !CheckPendingLineRight(docSpec()) || !PendingDocStillThere(docSpec(), no)) return;
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("spxssh");
  // Warehouse, customer and date come from the selected row of the pending list and not from the
  // entry tab, which may hold a different draft. The last value, true, makes the chooser transfer
  // its rows into the pending exchange.
  TF_Xshh_Add picker({no, cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString(),
                      cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString(),
                      cxGrid2View->currentValue(QStringLiteral("ls_xsrq")).toString().left(10), true},
                     this);
  RunModal(&picker);
  s.DocFormKind = QStringLiteral("spxs");
  // Searches again because the transfer adds lines and recomputes the exchange's amounts, both of
  // which the tab shows.
  btnSearch2Click();
}

void TF_Xshh::btnTab2ModiClick() {
  const QString no = pending->selectedNumber();
  const int row = cxGrid3View->currentRow();
  if (no.isEmpty() || row < 0) return;
  // This method is also reached by a double click on a line, which does not go through the button,
  // so the right and the state of the document are tested here and not left to the button.
  if (!CheckPendingLineRight(docSpec()) || !PendingDocStillThere(docSpec(), no)) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("spxs_modish");
  s.DocFormKind = QStringLiteral("spxssh");
  s.PickedGoodsSn = cxGrid3View->value(row, QStringLiteral("g_sn")).toString();
  TExchangeLineContext ctx;
  ctx.mode = ExchangeLineMode::Pending;
  ctx.goodsSn = s.PickedGoodsSn;
  ctx.lineId = cxGrid3View->value(row, QStringLiteral("id")).toLongLong();
  // With the number in the context, StoreExchangeLine can check that the exchange is still there
  // and recompute its amounts in the same transaction as the line.
  ctx.pendingNumber = no;
  ctx.warehouseSn = cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString();
  ctx.customerSn = cxGrid2View->currentValue(QStringLiteral("kh_sn")).toString();
  RunExchangeLineDialog(this, ctx);
  s.DocFormKind = QStringLiteral("spxs");
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  btnSearch2Click();
}

void TF_Xshh::btnRCheckClick() {
  // The function passed in tests the right and also tells the operator why nothing happens;
  // returning false stops the approval. The approval itself runs in the window skeleton.
  approveSelected([] {
    if (XhApproveRight()) return true;
    ShowInfo(QStringLiteral("您没有权限进行商品换货审核！"));
    return false;
  });
}

void TF_Xshh::btn_CheckClick() {
  approveListed(
      [] {
        if (XhApproveRight()) return true;
        ShowInfo(QStringLiteral("您没有权限进行商品换货审核！"));
        return false;
      },
      true);
}

void TF_Xshh::btn_ChaKanClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  try {
    PreviewStoredDoc(printTemplate(), no, QStringLiteral("xshh"), QStringLiteral("XH"), this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Xshh::btn_DateClick() {
  // The right is tested again here although the command already carries it as its condition, so
  // another way of reaching this method is covered too.
  if (pending->selectedNumber().isEmpty() || !Session().CanChangeDocDate) return;
  ChangeListedDocHeader(cxGrid2View, this);
  redrawEntryNumber();
}

void TF_Xshh::btn_PrinClick() {
  if (!Session().CanSeeSalePrice || pending->selectedNumber().isEmpty()) return;
  try {
    PreviewGridReport(QStringLiteral("xshhdsh"), *cxGrid2View, {}, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// ----------------------------------------------------------------------- query tab

QWidget* TF_Xshh::buildQueryTab() {
  TDocQuerySpec spec;
  // These fields are the names ExchangeQueryStatement gives the Documents view (djh, rq, yfje,
  // sfje), not the table's own names. The line and detail lists further down use gl_djh and
  // ls_xsrq for the number and the date.
  spec.documentColumns = {{"kh_name", "客户名称", 130},
                          {"rq", "日期", 90},
                          {"djh", "单据号", 130},
                          {"yfje", "应收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"sfje", "实收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"ck_name", "仓库名称", 90},
                          {"u_name", "经办人", 70},
                          {"a_name", "操作员", 70},
                          {"dnote", "备注", 130},
                          {"ls_checker", "审核人", 70},
                          {"ls_chkrq", "审核日期", 90}};
  spec.documentLineColumns = {{"g_sn", "商品编号", 90},
                              {"g_name", "商品名称", 170},
                              {"dw_name", "单位", 45},
                              {"gg_name", "商品规格", 90},
                              {"ls_dj", "换出单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                              {"ls_sl", "换出数量", 75, ColumnKind::Qty, false, true},
                              {"ls_dj2", "退回单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                              {"ls_sl2", "退回数量", 75, ColumnKind::Qty, false, true},
                              {"ls_zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                              {"ls_bz", "备注", 120}};
  spec.summaryColumns = {{"g_sn", "商品编号", 90},
                         {"g_name", "商品名称", 170},
                         {"dw_name", "单位", 45},
                         {"sl", "换出数量", 80, ColumnKind::Qty, false, true},
                         {"sl2", "退回数量", 80, ColumnKind::Qty, false, true},
                         {"zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                         {"gg_name", "规格型号", 90},
                         {"color_name", "颜色", 60},
                         {"g_bz", "备注", 120}};
  // Shown for one row of the goods summary: each exchange line of that goods item, hence customer,
  // number and date come first and the goods' own name is left to the caption.
  spec.goodsRowColumns = {{"kh_name", "客户名称", 120},
                          {"gl_djh", "单据号", 130},
                          {"ls_xsrq", "开单日期", 90},
                          {"ls_dj", "换出单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                          {"ls_sl", "换出数量", 75, ColumnKind::Qty, false, true},
                          {"ls_dj2", "退回单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                          {"ls_sl2", "退回数量", 75, ColumnKind::Qty, false, true},
                          {"ls_zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                          {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 90},
                          {"color_name", "颜色", 55},
                          {"ck_name", "仓库名称", 80},
                          {"u_name", "经办人", 70}};
  spec.detailColumns = {{"ls_xsrq", "开单日期", 90},
                        {"gl_djh", "单据号", 130},
                        {"g_sn", "商品编号", 90},
                        {"g_name", "商品名称", 160},
                        {"ls_dj", "换出单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                        {"ls_sl", "换出数量", 75, ColumnKind::Qty, false, true},
                        {"ls_dj2", "退回单价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                        {"ls_sl2", "退回数量", 75, ColumnKind::Qty, false, true},
                        {"ls_zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                        {"dw_name", "单位", 45},
                        {"gg_name", "规格型号", 90},
                        {"color_name", "颜色", 55},
                        {"kh_name", "客户名称", 120},
                        {"ck_name", "仓库", 80},
                        {"u_name", "经办人", 70},
                        {"ls_checker", "审核人", 70},
                        {"ls_chkrq", "审核日期", 90},
                        {"ls_bz", "备注", 120}};
  // The tab index is cast straight to ExchangeView, so the order of the tabs (单据表 0, 汇总表 1, 明细表 2)
  // must stay equal to the enum's values. The filter is read from the controls each time a
  // statement is built.
  spec.statementOf = [this](int view) { return ExchangeQueryStatement(ExchangeView(view), queryFilter()); };
  spec.documentLinesOf = [](const TDataGrid* g, int row) {
    return ExchangeDocumentLines(g->value(row, QStringLiteral("djh")).toString());
  };
  // Passes the filter along with the goods, so the opened lines cover a chosen range and customer
  // and not every exchange of that item.
  spec.goodsRowsOf = [this](const TDataGrid* g, int row) {
    return ExchangeGoodsLines(queryFilter(), g->value(row, QStringLiteral("g_sn")).toString());
  };
  spec.documentLinesCaption = [](const TDataGrid* g, int row) {
    return g->value(row, QStringLiteral("djh")).toString() + QStringLiteral(" ") + g->value(row, QStringLiteral("kh_name")).toString();
  };
  spec.goodsRowsCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("g_name")).toString(); };

  auto* page = new QWidget(this);
  auto* lay = new QVBoxLayout(page);
  query3 = new TDocQueryTab(spec, page);
  query3->views->setTabText(0, QStringLiteral("单据表"));
  query3->views->setTabText(1, QStringLiteral("汇总表"));
  query3->views->setTabText(2, QStringLiteral("明细表"));
  QHBoxLayout* top = query3->topBar;
  // Positions 0 and 4 are the captions in the top bar as TDocQueryTab builds it. The cast leaves
  // the text alone when another kind of widget sits there, but a changed bar would also shift the
  // insertions below.
  if (auto* l = qobject_cast<QLabel*>(top->itemAt(0)->widget())) l->setText(QStringLiteral("查询时间："));
  // The customer text takes the place of the search text.
  query3->tkey->hide();
  if (auto* l = qobject_cast<QLabel*>(top->itemAt(4)->widget())) l->setText(QStringLiteral("客户名称："));
  tKhName1 = new QLineEdit(page);
  tKhName1->setMaxLength(32);
  DropUnsafeTyping(tKhName1);
  btnGhsSele = MakeButton(QStringLiteral("…"), page);
  btnGhsSele->setMaximumWidth(28);
  // The positions depend on the order of the calls. With the caption at 4, the customer text goes
  // to 5 and its button to 6; the date menu is then inserted at 4 and moves them to 5, 6 and 7.
  // Inserting the menu first would put the text before its caption.
  top->insertWidget(5, tKhName1, 1);
  top->insertWidget(6, btnGhsSele);
  auto* menu = new QToolButton(page);
  menu->setText(QStringLiteral("▼"));
  // A preset sets both dates and searches at once, so the operator needs no second click.
  // PresetPeriod fills from and to for the chosen entry, counted from today's date.
  menu->setMenu(BuildDateMenu(menu, [this](int i) {
    QDate from, to;
    PresetPeriod(i, QDate::currentDate(), QDate(2000, 1, 1), &from, &to);
    query3->setRange(from, to);
    btnSearch1Click();
  }));
  menu->setPopupMode(QToolButton::InstantPopup);
  top->insertWidget(4, menu);
  auto* bar = new QHBoxLayout;
  // The button pointer is taken by reference so that each call fills the member the rest of the
  // window uses. The exit button needs no member, since nothing refers to it later.
  const auto button = [&](const char* text, QPushButton*& b, std::function<void()> run) {
    b = MakeButton(QString::fromUtf8(text), page);
    bar->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(run));
  };
  button("查看单据", btn_ChaKan3, [this] { btn_ChaKan3Click(); });
  button("打印", btn_Prin3, [this] { btn_Prin3Click(); });
  button("导出", btn_Export3, [this] { btn_Export3Click(); });
  button("取消审核", btn_UnChk3, [this] { btn_UnChk3Click(); });
  button("全部取消", btn_UnChkAll3, [this] { btn_UnChkAll3Click(); });
  QPushButton* exit = nullptr;
  button("退出", exit, [this] { reject(); });
  bar->addStretch(1);
  lay->addLayout(bar);
  lay->addWidget(query3, 1);
  RzPanel_Kh2 = new TPartnerFilterPanel(TPartnerSearchPanel::Kind::Customer, page);
  lay->addWidget(RzPanel_Kh2);
  RzPanel_Kh2->attach(tKhName1, btnGhsSele, [this] { btnSearch1Click(); });
  RzPanel_Kh2->hide();
  ShowRowCountFooter(query3->gridDocuments, QStringLiteral("kh_name"));
  ShowRowCountFooter(query3->gridDocLines, QStringLiteral("g_sn"));
  ShowRowCountFooter(query3->gridSummary, QStringLiteral("g_sn"));
  ShowRowCountFooter(query3->gridGoodsRows, QStringLiteral("kh_name"));
  ShowRowCountFooter(query3->gridDetails, QStringLiteral("gl_djh"));
  // These three grids have rows that belong to one exchange, so a double click can preview it. A
  // row of the goods summary adds up several exchanges and has no single document to open.
  for (TDataGrid* g : {query3->gridDocuments, query3->gridGoodsRows, query3->gridDetails})
    g->onDoubleClick = [this](int) { btn_ChaKan3Click(); };
  // Removes what the query tab itself connected to the button before the window's own handler is
  // added; with both in place one click would search twice.
  disconnect(query3->btnSearch, nullptr, query3, nullptr);
  connect(query3->btnSearch, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  return page;
}

TExchangeQueryFilter TF_Xshh::queryFilter() const {
  return {query3->dateFrom->date(), query3->dateTo->date(), tKhName1->text()};
}

void TF_Xshh::btnSearch1Click() { query3->searchView(query3->currentView()); }

bool TF_Xshh::onDocumentTable() {
  // Cancelling takes its numbers from the documents grid, so it is refused in the other views,
  // where that grid is out of sight and its current row may not be what the operator means.
  if (query3->currentView() == 0) return true;
  ShowInfo(QStringLiteral("取消审核只能在单据表进行！"));
  return false;
}

void TF_Xshh::btn_ChaKan3Click() {
  // In the document view the number is in the current row under djh. In the other views the query
  // tab works out the number that belongs to the selection.
  const QString no = query3->currentView() == 0 ? query3->gridDocuments->currentValue(QStringLiteral("djh")).toString()
                                                 : query3->selectedNumber();
  if (no.isEmpty()) return;
  try {
    PreviewStoredDoc(printTemplate(), no, QStringLiteral("xshh"), QStringLiteral("XH"), this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Xshh::btn_Prin3Click() {
  const int view = query3->currentView();
  TReportVars vars{{QStringLiteral("date1"), query3->dateFrom->date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("date2"), query3->dateTo->date().toString(QStringLiteral("yyyy-MM-dd"))}};
  try {
    if (view == 0) {
      const QString who = tKhName1->text().trimmed();
      // Only the document list has a title that depends on the filter: with no customer text it
      // reads 所有客户销售单据, otherwise the trimmed text takes the place of 所有客户.
      vars << qMakePair(QStringLiteral("bTitle"), (who.isEmpty() ? QStringLiteral("所有客户") : who) + QStringLiteral("销售单据"));
      PreviewGridReport(QStringLiteral("xshhdjb"), *query3->gridDocuments, vars, this);
    } else if (view == 1) {
      PreviewGridReport(QStringLiteral("xshhhzb"), *query3->gridSummary, vars, this);
    } else if (view == 2) {
      PreviewGridReport(QStringLiteral("xshhmxb"), *query3->gridDetails, vars, this);
    }
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Xshh::btn_Export3Click() {
  const int view = query3->currentView();
  ExportShownList(view == 0 ? query3->gridDocuments : view == 1 ? query3->gridSummary : query3->gridDetails);
}

void TF_Xshh::btn_UnChk3Click() {
  if (!btn_UnChk3->isEnabled() || !onDocumentTable()) return;
  const QString no = query3->gridDocuments->currentValue(QStringLiteral("djh")).toString();
  if (no.isEmpty()) return;
  // The list is searched again only after a successful cancel, since the exchange then no longer
  // belongs to the approved ones.
  if (CancelApprovalOf(no)) btnSearch1Click();
}

void TF_Xshh::btn_UnChkAll3Click() {
  if (!btn_UnChkAll3->isEnabled() || !onDocumentTable()) return;
  TDataGrid* g = query3->gridDocuments;
  if (g->shownRows().empty()) return;
  if (!AskYesNo(QStringLiteral("您的操作将取消当前界面中所有已审核的单据，\r\n\r\n（如需取消审核某个单据，请按【否(N)】！），"
                               "\r\n\r\n如果在取消审核结束后仍有未取消审核的单据，\r\n\r\n请单独取消审核！")))
    return;
  QStringList numbers;
  // The numbers are collected from the shown rows before anything is cancelled, because the later
  // search refills the grid. The report comes last, so the operator reads it over the refreshed
  // list.
  for (int r : g->shownRows()) numbers << g->value(r, QStringLiteral("djh")).toString();
  const TCancelAllResult res = CancelApprovalOfAll(numbers);
  btnSearch1Click();
  ShowInfo(CancelAllReport(res));
}

// ======================================================================= TF_Xshh_Sele

TF_Xshh_Sele::TF_Xshh_Sele(const TExchangeLineContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx) {
  setObjectName(QStringLiteral("F_Xshh_Sele"));
  setWindowTitle(QStringLiteral("商品信息(商品销售)"));
  const TSessionState& s = Session();
  auto* lay = new QVBoxLayout(this);
  auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
  auto* g = new QGridLayout(info);
  facts = AddGoodsFacts(info, g, kGoodsFactsPlain, 2);
  g->setColumnMinimumWidth(1, 150);
  g->setColumnMinimumWidth(3, 150);
  lay->addWidget(info);

  auto* f = new QGridLayout;
  // Turns a pair position into grid columns: pair 0 uses columns 0 and 1, pair 1 uses 2 and 3. The
  // length limit is in characters and says nothing about the value; the figures are judged when
  // the line is confirmed.
  const auto edit = [&](int row, int col, const QString& caption, int len) {
    f->addWidget(new QLabel(caption, this), row, col * 2);
    auto* e = new QLineEdit(this);
    e->setMaxLength(len);
    f->addWidget(e, row, col * 2 + 1);
    return e;
  };
  tsl = edit(0, 0, QStringLiteral("换出数量："), 9);
  tgsj = edit(0, 1, QStringLiteral("换出单价："), 9);
  tsl2 = edit(1, 0, QStringLiteral("退回数量："), 9);
  tgsj2 = edit(1, 1, QStringLiteral("退回单价："), 9);
  tbz = edit(2, 0, QStringLiteral("备注："), 32);
  f->addWidget(tbz, 2, 1, 1, 3);
  lay->addLayout(f);

  auto* tabs = new QTabWidget(this);
  gridXsLs = new TDataGrid(tabs);
  gridXsLs->setObjectName(QStringLiteral("cxGridXsLsView"));
  SetupSalesHistoryGrid(gridXsLs);
  tabs->addTab(gridXsLs, QStringLiteral("客户消费该商品记录"));
  lay->addWidget(tabs, 1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* cancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  lay->addLayout(ButtonsAtRight({ok, cancel}));
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Takes over price and quantity of an earlier sale into the issued side only; the figures for
  // the goods taken back stay as they are.
  gridXsLs->onDoubleClick = [this](int row) {
    if (row < 0) return;
    tgsj->setText(gridXsLs->value(row, QStringLiteral("ls_dj")).toString());
    tsl->setText(gridXsLs->value(row, QStringLiteral("ls_sl")).toString());
  };

  const TExchangeLineStart st = OpenExchangeLine(ctx_);
  // Kept for btnOKClick, so the stock question compares with the figure the operator sees in the
  // dialog and not with a stock read again at confirmation.
  stock_ = st.stock;
  ShowGoodsFacts(facts, {ctx_.goodsSn, st.goodsName, st.spec, st.unit, st.colour, st.maker, PlainNumberText(st.stock),
                         st.remark});
  const auto num = [](double v) { return PlainNumberText(v); };
  tsl->setText(num(st.input.qty));
  tgsj->setText(num(st.input.price));
  tsl2->setText(num(st.input.qty2));
  tgsj2->setText(num(st.input.price2));
  tbz->setText(st.input.note);
  // ExchangeHistorySql fills params to match the placeholders of the text it returns, which depend
  // on the ShowCustomerHistory switch; the two must be used together.
  QVariantList params;
  const QString sql = ExchangeHistorySql(ctx_, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  FillGrid(gridXsLs, std::move(q));
  const bool see = s.CanSeeSalePrice;
  // Seeing and changing prices are separate settings. A hidden or disabled field still holds the
  // price set above, and btnOKClick reads it, so the line is stored with its price even when the
  // operator cannot see or edit it.
  for (QLineEdit* e : {tgsj, tgsj2}) {
    e->setVisible(see);
    e->setEnabled(XhOn(s.AllowSalePriceEdit));
  }
  Session().DialogResult.clear();
  resize(640, 460);
  ApplyFontSize(this);
  tsl->setFocus();
}

void TF_Xshh_Sele::btnOKClick() {
  TExchangeLineInput in;
  in.qty = tsl->text().trimmed().toDouble();
  in.price = tgsj->text().trimmed().toDouble();
  in.qty2 = tsl2->text().trimmed().toDouble();
  in.price2 = tgsj2->text().trimmed().toDouble();
  in.note = tbz->text();
  QList<TDocCheckFn> checks;
  // The checks are already worked out here; RunDocChecks wants functions, so each result is
  // wrapped in one. The capture is by value because the list goes away when the loop ends.
  for (const TDocCheck& c : ExchangeLineChecks(in, stock_)) checks << [c] { return c; };
  if (!RunDocChecks(checks)) return;
  QString message;
  if (!StoreExchangeLine(ctx_, in, &message)) {
    if (!message.isEmpty()) ShowInfo(message);
    // After a failed store the dialog closes if there was a message or the line belongs to a
    // pending exchange. It stays open, with the input kept, just when a draft or selection line
    // fails without a message.
    if (ctx_.mode == ExchangeLineMode::Pending || !message.isEmpty()) reject();
    return;
  }
  accept();
}

void TF_Xshh_Sele::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  // Enter moves to the next field. Passed on to QDialog, it could press a default button and
  // confirm or leave the dialog after the first figure. Esc still reaches QDialog below and closes
  // the dialog.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool RunExchangeLineDialog(QWidget* owner, const TExchangeLineContext& ctx) {
  TF_Xshh_Sele dlg(ctx, owner);
  return RunModal(&dlg) == QDialog::Accepted;
}

// ======================================================================= TF_Xshh_Add

TF_Xshh_Add::TF_Xshh_Add(const Target& t, QWidget* owner)
    : TGoodsPicker(QStringLiteral("增加商品(商品销售)"), t.warehouseSn, nullptr, owner), t_(t) {
  setObjectName(QStringLiteral("F_Xshh_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  tkey->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^!\"%&',=?\\[\\\\\\]^@]*")), tkey));
  // The list either filters with each character or waits for Enter, never both; showEvent words
  // Label5 by the same switch.
  filterWhileTyping = !XhOn(Session().EnterStartsSearch);
  Label5 = new QLabel(this);
  chkKh = new QCheckBox(QStringLiteral("只显示当前客户的商品信息"), this);
  btnSele = MakeButton(QStringLiteral("加入所选商品"), this);
  QFont bold = btnSele->font();
  bold.setBold(true);
  btnSele->setFont(bold);
  btnModi = MakeButton(QStringLiteral("修改(F9)"), this);
  auto* hint = new QLabel(QStringLiteral("请输入商品编号或名称查询商品,双击列表或按回车键可以直接选择商品"), this);
  hint->setStyleSheet(QStringLiteral("color: #0000a0"));
  // Relies on the base chooser having a vertical layout as its main one; position 0 puts the hint
  // above everything the base has placed.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, hint);
  options->addWidget(Label5);
  options->addWidget(chkKh);
  options->addStretch(1);
  options->addWidget(btnSele);
  options->addWidget(btnModi);

  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 100},
                               {"g_name", "商品名称", 200},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 100},
                               {"color_name", "颜色", 60},
                               {"g_sj", "预设售价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                               {"kc_sl", "库存数", 80, ColumnKind::Qty}});
  ShowRowCountFooter(gridGoods, QStringLiteral("g_sn"));
  gridGoods->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("加入选中商品(&Z)"), this, [this] { pickCurrent(); });
  };
  // The selection table's column names do not match their use here: ts_taxdj holds the price taken
  // back and ts_lsj the quantity taken back, while ts_dj and ts_sl are the issued side.
  SetupGridColumns(gridStaged, {{"g_name", "商品名称", 160},
                                {"dw_name", "单位", 45},
                                {"gg_name", "规格型号", 80},
                                {"ts_dj", "换出单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                {"ts_sl", "换出数量", 70, ColumnKind::Qty, false, true},
                                {"ts_taxdj", "退回单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                {"ts_lsj", "退回数量", 70, ColumnKind::Qty, false, true},
                                {"ts_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_name"));
  useStagingMenu();
  askDelete = kPickAskDelete;
  askDeleteAll = kPickAskDeleteAll;
  askTakeStaged = kPickAskSaveStaged;
  ownStaging.count = [] {
    // Counts the operator's rows under the current qw_wkey() value, with a missing w_key treated
    // as empty. Rows whose ts_dzl is empty or not above 0 are left out.
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and coalesce(ts_dzl,0)>0"), {Op()}));
  };
  // The id alone would find the row; the operator and w_key conditions make sure that a delete
  // cannot touch a row of someone else's selection.
  ownStaging.remove = [](qint64 id) { ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Op()}); };
  ownStaging.clear = [] { ClearOperatorTemp(); };
  {
    const TPickerClassPage page = AddPickerClassPage(this, [this] { reloadGoods(); });
    cxPage = page.tabs;
    DBTreeView = page.tree;
  }
  loadGoods = [this] {
    TSalesPickContext ctx;
    // The chooser uses the goods list of an ordinary sale, for the exchange's own warehouse and
    // customer.
    ctx.kind = SalesPickKind::Sale;
    ctx.warehouseSn = t_.warehouseSn;
    ctx.customerSn = t_.customerSn;
    TPickListFilter f;
    f.customerOnly = chkKh->isChecked();
    if (cxPage->currentIndex() == 1) {
      const QTreeWidgetItem* it = DBTreeView->currentItem();
      // On the class tab with no class selected the grid is emptied. Going on without a class
      // would list the goods of every class.
      if (!it) {
        gridGoods->clearData();
        return;
      }
      f.classSn = it->data(0, Qt::UserRole).toString();
    }
    QVariantList p;
    const QString sql = SalesPickListSql(ctx, f, &p);
    TQuery q;
    OpenQuery(q, sql, p);
    FillGrid(gridGoods, std::move(q));
  };
  // g_jm and g_sptm are matched although the grid does not show them as columns, so the goods
  // statement has to keep returning them.
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("g_sptm"), QStringLiteral("gg_name"), QStringLiteral("color_name")});
  onPickRows = [this](const std::vector<int>& rows) { pickRows(rows); };
  loadStaged = [this] {
    TQuery q;
    OpenQuery(q, ExchangeStagingSql(), {Op()});
    FillGrid(gridStaged, std::move(q), CurrentRowId(gridStaged));
  };
  onEditStaged = [this](qint64 id) {
    TSessionState& ss = Session();
    ss.EditMode = QStringLiteral("spxs_modi");
    // The goods is read from the selection row itself, through the condition for the operator's
    // own rows, and not from the grid. The same key then goes into the context.
    ss.PickedGoodsSn = QueryScalar(QStringLiteral("select g_sn from tzb_tempspxf where ") + posting::OwnWorkRowById(), {id});
    TExchangeLineContext c;
    c.mode = ExchangeLineMode::StagedModi;
    c.goodsSn = ss.PickedGoodsSn;
    c.warehouseSn = t_.warehouseSn;
    c.customerSn = t_.customerSn;
    c.lineId = id;
    RunExchangeLineDialog(this, c);
    ss.EditMode.clear();
    ss.PickedGoodsSn.clear();
  };
  // The list passed in is not used, because TransferExchangeStaging reads the selection rows from
  // the database. An empty number means the pending exchange was gone and the operator has been
  // told, so the exception carries no text; it leaves transferred_ and the number unchanged.
  onTransfer = [this](const QList<TStagedGoods>&) {
    const QString n = TransferExchangeStaging(t_.number, t_.pending, t_.date);
    if (n.isEmpty()) throw AppError(QString());
    t_.number = n;
    transferred_ = true;
  };
  // Enter in the search text moves to the goods grid, where a second Enter picks the current row,
  // so goods can be added without the mouse.
  connect(tkey, &QLineEdit::returnPressed, this, [this] { gridGoods->setFocus(); });
  gridGoods->onEnterKey = [this](int) {
    pickCurrent();
    return true;
  };
  gridGoods->onDoubleClick = [this](int) { pickCurrent(); };
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
  connect(btnSele, &QPushButton::clicked, this, [this] { pickCurrent(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { editStaged(); });
  // Listens to clicked and not toggled: showEvent unchecks the box by program, which does not emit
  // clicked and so starts no extra reload.
  connect(chkKh, &QCheckBox::clicked, this, [this] { reloadGoods(); });
  // Narrow enough that the search row's texts stay whole beside it on a 1024-pixel screen.
  placeSelectionBeside(470);
}

void TF_Xshh_Add::showEvent(QShowEvent* e) {
  // Spontaneous show events come from the window system, for example when a minimised window
  // returns. They must not reset the tab, the customer box and the class tree while the operator
  // is working.
  if (!e->spontaneous()) {
    ApplyFontSize(this);
    Label5->setText(XhOn(Session().EnterStartsSearch) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                      : QStringLiteral("输入商品编号或名称查询商品："));
    chkKh->setChecked(false);
    // The signals are blocked so that going back to the first tab does not start a reload through
    // the class page; the tree is hidden by hand to match that tab.
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    DBTreeView->hide();
    FillClassTree(DBTreeView);
  }
  TGoodsPicker::showEvent(e);
  tkey->setFocus();
}

void TF_Xshh_Add::pickRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  // Takes the first of the given rows only, since each item needs its own dialog for quantities
  // and prices. The question about a repeated item covers the selection rows and the lines the
  // exchange already has; a yes adds a second row.
  const QString goods = gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString();
  if (ExchangeGoodsPicked(t_.number, t_.pending, goods) && !AskYesNo(kExchangeAskRepeat)) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("spxs_add");
  s.PickedGoodsSn = goods;
  TExchangeLineContext c;
  c.mode = ExchangeLineMode::StagedAdd;
  c.goodsSn = goods;
  c.warehouseSn = t_.warehouseSn;
  c.customerSn = t_.customerSn;
  RunExchangeLineDialog(this, c);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  // Reloads the selection after a cancelled dialog too, and puts the cursor back in the search
  // text for the next item.
  reloadStaged();
  tkey->setFocus();
}

void RegisterExchangeForms() {
  // Only the main window is registered by name. The line dialog and the chooser need a context or
  // target in their constructors and are opened directly. The new window gets o as its Qt parent.
  RegisterForm(QStringLiteral("TF_Xshh"), [](QWidget* o) -> QDialog* { return new TF_Xshh(o); });
}
