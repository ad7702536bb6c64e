// TF_Kcpd "库存盘点": the stock document window described for the stocktaking, with its hooks.
#include "inventory/kcpdform.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docnumber.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using KcpdK = ColumnKind;

// The number column leads the pending tab's lines. The query's lines go without it, since their
// caption already shows the document number.
QList<TColumnSpec> KcpdLineColumns(bool withNumber) {
  QList<TColumnSpec> c;
  if (withNumber) c << TColumnSpec{"gl_djh", "单据号", 120};
  c << TColumnSpec{"g_sn", "商品编号", 90} << TColumnSpec{"g_name", "商品名称", 160} << TColumnSpec{"gg_name", "规格型号", 90}
    << TColumnSpec{"color_name", "颜色", 60} << TColumnSpec{"dw_name", "单位", 50}
    << TColumnSpec{"pd_sl", "盘点数量", 80, KcpdK::Qty, false, true} << TColumnSpec{"kc_sl", "库存数量", 80, KcpdK::Qty, false, true}
    << TColumnSpec{"cysl", "差异数量", 80, KcpdK::Qty, false, true} << TColumnSpec{"pd_dj", "核算单价", 80, KcpdK::Money}
    << TColumnSpec{"pd_zje", "盈亏金额", 90, KcpdK::Money, false, true};
  return c;
}

// Makes a box for a total that is computed and never typed; linesShown fills both of them.
QLineEdit* KcpdTotalEdit(QWidget* owner, bool red) {
  auto* e = new QLineEdit(owner);
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight);
  e->setMaximumWidth(140);
  if (red) e->setStyleSheet(QStringLiteral("color: red"));
  return e;
}

// Describes the stocktaking for build and also creates the two total boxes in w, because
// extraFields needs their pointers. The callbacks capture w and look at w->query only when they
// run; it must not be read directly here, before build has been called.
TStockDocDesc DescribeKcpd(TF_Kcpd* w) {
  TStockDocDesc d;
  d.spec = &StocktakingDocSpec();
  d.objectName = QStringLiteral("F_Kcpd");
  d.caption = QStringLiteral("库存盘点");
  d.entryTab = QStringLiteral("库存盘点单");
  d.pendingTab = QStringLiteral("待审核盘点单");
  d.queryTab = QStringLiteral("库存盘点查询");
  d.pendingNote = QStringLiteral(
      "说明：\n“待审核”的盘点单只有变成“已审核”状态后，\n才会使库存量发生变化。“已审核”状态的单\n据不允许再修改，“待审核”的单据允许修改");
  d.dateCaption = QStringLiteral("开单日期：");
  d.warehouseCaption = QStringLiteral("盘点仓库：");
  d.formKind = QStringLiteral("kcpd");
  d.pendingFormKind = QStringLiteral("kcpd_wsh");
  // The draft shows count and book quantity alone. Difference, price and profit or loss appear in
  // the pending and query lines, so applyPriceColumns has no need to touch the entry grid.
  d.lineColumns = [] {
    return QList<TColumnSpec>{{"g_sn", "商品编号", 100},
                              {"g_name", "商品名称", 200},
                              {"dw_name", "单位", 50},
                              {"gg_name", "规格型号", 100},
                              {"color_name", "颜色", 60},
                              {"pd_sl", "盘点数量", 90, KcpdK::Qty, false, true},
                              {"kc_sl", "库存数量", 90, KcpdK::Qty, false, true}};
  };
  d.pendingColumns = [] {
    return QList<TColumnSpec>{{"gl_djh", "单据号", 130},
                              {"pd_rq", "盘点日期", 90},
                              {"pd_sl", "盘点数量", 90, KcpdK::Qty, false, true},
                              {"kc_sl", "库存数量", 90, KcpdK::Qty, false, true},
                              {"cysl", "差异数量", 90, KcpdK::Qty, false, true},
                              {"ck_name", "仓库名称", 100},
                              {"a_name", "操作员", 80},
                              {"pd_note", "备注", 200}};
  };
  d.pendingLineColumns = [] { return KcpdLineColumns(true); };
  d.draftLinesSql = CountDraftLinesSql();
  d.pendingLinesSql = CountLinesSql();
  // Both fields also appear in pendingColumns and have to be renamed together with them.
  d.pendingDateField = QStringLiteral("pd_rq");
  d.pendingNoteField = QStringLiteral("pd_note");
  d.pendingList = [](const QString& key) { return PendingStocktakingsStatement(key); };
  d.redate = [](const QString& n, const QString& date, const QString& note) { return RedatePendingStocktaking(n, date, note); };
  TDocQuerySpec& q = d.query;
  // Without the summary, view 0 is the document list and the other view the details. statementOf,
  // the search caption and btnUnChkAllClick rely on this numbering.
  q.summaryView = false;
  q.documentColumns = {{"gl_djh", "单据号", 130},
                       {"pd_rq", "盘点日期", 90},
                       {"pd_sl", "盘点数量", 90, KcpdK::Qty, false, true},
                       {"kc_sl", "库存数量", 90, KcpdK::Qty, false, true},
                       {"cysl", "差异数量", 90, KcpdK::Qty, false, true},
                       {"ck_name", "仓库名称", 100},
                       {"a_name", "操作员", 70},
                       {"pd_checker", "审核人", 70},
                       {"pd_chkrq", "审核日期", 90},
                       {"pd_note", "备注", 160}};
  q.documentLineColumns = KcpdLineColumns(false);
  q.detailColumns = {{"gl_djh", "单据号", 130},
                     {"pd_rq", "盘点日期", 90},
                     {"g_sn", "商品编号", 90},
                     {"g_name", "商品名称", 150},
                     {"dw_name", "单位", 50},
                     {"gg_name", "规格型号", 80},
                     {"color_name", "颜色", 60},
                     {"pd_sl", "盘点数量", 80, KcpdK::Qty, false, true},
                     {"kc_sl", "库存数量", 80, KcpdK::Qty, false, true},
                     {"cysl", "差异数量", 80, KcpdK::Qty, false, true},
                     {"pd_dj", "核算单价", 80, KcpdK::Money},
                     {"pd_zje", "盈亏金额", 90, KcpdK::Money, false, true},
                     {"ck_name", "仓库名称", 90},
                     {"a_name", "操作员", 60},
                     {"pd_checker", "审核人", 60},
                     {"pd_chkrq", "审核日期", 80}};
  // Folds each view other than 0 into 1, the details: view 2 would ask for 1 as well. Dates and
  // search text are read from the query tab at the time of the call.
  q.statementOf = [w](int view) {
    return StocktakingQueryStatement(view == 0 ? 0 : 1, w->query->dateFrom->date(), w->query->dateTo->date(),
                                     w->query->tkey->text());
  };
  q.documentLinesOf = [](const TDataGrid* g, int row) {
    return TQueryStatement{CountLinesSql(), {g->value(row, QStringLiteral("gl_djh"))}};
  };
  q.documentLinesCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("gl_djh")).toString(); };
  d.listTemplate = QStringLiteral("kcpd");
  d.commands = {{"产品添加(F2)", [w] { w->btnAddOldClick(); }, Qt::Key_F2, Into(w->btnAddOld)},
                {"盘点数据导入", [w] { w->btnInOutClick(); }, 0, Into(w->btnInOut), {}, false, true,
                 QStringLiteral("模板中标题为红色的列,要求必须输入！")},
                {"修改", [w] { w->btnModiClick(); }, 0, Into(w->btnModi), {}, true},
                {"删除", [w] { w->btnDelGoodsClick(); }, 0, Into(w->btnDel), {}, true}};
  // Kept in members as well as in the description, since linesShown writes the totals to them
  // later.
  w->tkcsl = KcpdTotalEdit(w, false);
  w->tpdsl = KcpdTotalEdit(w, true);
  TDocField book{DocField::Widget, "库存数量：", 1, 2};
  book.widget = w->tkcsl;
  TDocField count{DocField::Widget, "盘点数量：", 0, 4};
  count.widget = w->tpdsl;
  d.extraFields = {book, count};
  // Neither a scan hook nor an advanced query is defined below, so switching one of these on calls
  // for its hook too.
  d.barcode = false;
  d.draftPrintMenu = false;
  d.approveAll = [w] { w->approveAllClick(); };
  d.advancedQueryButton = false;
  d.pendingPrintNeedsCostRight = false;
  d.tabsClearSearch = true;
  d.pendingMenu = {QStringLiteral("查看单据(&X)"), QStringLiteral("删除单据(&Y)"), QStringLiteral("审核单据(&Z)")};
  return d;
}

}  // namespace

TF_Kcpd::TF_Kcpd(QWidget* owner) : TStockDocWindow(owner) {
  // Has to come first: the query tab, its labels, views and top bar are used right below.
  build(DescribeKcpd(this));
  // The query searches by a text of its own: the document number, or the goods in the details.
  query->tkey->show();
  query->tkey->setMaxLength(50);
  // The label is found by its exact caption, so a changed caption in the query tab must be changed
  // here too, or the search box stays without its label.
  for (QLabel* l : query->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("关键字：")) {
      l->setText(QStringLiteral("单据编号信息："));
      l->show();
    }
  // One search box serves both views, so its label follows the view. The lookup accepts either
  // caption because it cannot know which one is showing.
  connect(query->views, &QTabWidget::currentChanged, this, [this](int v) {
    for (QLabel* l : query->findChildren<QLabel*>())
      if (l->text() == QStringLiteral("单据编号信息：") || l->text() == QStringLiteral("商品名称编号："))
        l->setText(v == 0 ? QStringLiteral("单据编号信息：") : QStringLiteral("商品名称编号："));
  });
  btnUnChkAll = MakeButton(QStringLiteral("取消盘点之后的全部单据"), query);
  // indexOf + 1 puts the button directly after btn_UnChk: if that sits at 4, this one goes to 5.
  query->topBar->insertWidget(query->topBar->indexOf(btn_UnChk) + 1, btnUnChkAll);
  connect(btnUnChkAll, &QPushButton::clicked, this, [this] { btnUnChkAllClick(); });
}

// The search text is the only key of this query. The result tells whether there was something to
// clear.
bool TF_Kcpd::clearQueryKeys() {
  if (query->tkey->text().isEmpty()) return false;
  query->tkey->clear();
  return true;
}

TCountContext TF_Kcpd::entryContext() const { return {shownNumber(), comCk->currentKey(), dateCg->dateText(), false}; }

// Warehouse and date come from the stored document, since the boxes belong to the entry tab. The
// date is cut to its first ten characters, as in "2024-03-05".
TCountContext TF_Kcpd::pendingContext(const QString& number) const {
  TQuery h;
  OpenQuery(h, QStringLiteral("select ck_sn, pd_rq from tzb_kcpd where gl_djh=? order by id limit 1"), {number});
  return {number, h.text(QStringLiteral("ck_sn")), h.text(QStringLiteral("pd_rq")).left(10), true};
}

// Collects the entry tab's values, keys with their shown texts, and leaves the checking and the
// result to SaveStocktaking.
TSaveResult TF_Kcpd::saveDocument() {
  TStocktakingInput in;
  in.number = shownNumber();
  in.date = dateCg->dateText();
  in.warehouseSn = comCk->currentKey();
  in.warehouseText = comCk->currentText();
  in.clerkSn = comUser->currentKey();
  in.clerkText = comUser->currentText();
  in.note = tnote->text();
  return SaveStocktaking(in);
}

void TF_Kcpd::addGoods(bool pending, const QString& number) {
  const TCountContext c = pending ? pendingContext(number) : entryContext();
  TF_Kcpd_Add picker(c, this);
  RunModal(&picker);
  // A draft takes over the number the picker ended with. A pending document keeps its number but
  // needs its totals brought up to date after its lines may have changed, and this is done however
  // the picker was closed.
  if (!pending) setShownNumber(picker.number());
  else UpdateStocktakingTotals(number);
}

// The line id identifies the row, so no goods number is given; the mode decides which kind of row
// is read and written.
void TF_Kcpd::editLine(bool pending, const QString& number, qint64 lineId) {
  RunCountDialog(this, pending ? CountMode::Pending : CountMode::Entry, pending ? pendingContext(number) : entryContext(),
                 {}, lineId);
}

void TF_Kcpd::btnInOutClick() {
  // The import is tied to one warehouse, so it does not open until one is chosen.
  if (!entryAllowed() || !warehouseChosen()) return;
  TF_Kcpd_Import dlg(entryContext(), comCk->currentText(), this);
  RunModal(&dlg);
  // The number must be set before refreshDraft, which would otherwise list the draft under the old
  // one.
  setShownNumber(dlg.number());
  refreshDraft();
}

void TF_Kcpd::btnDelGoodsClick() {
  // The id only shows that a row is selected, 0 meaning none. The deletion itself goes by document
  // number and goods number.
  const qint64 id = CurrentRowId(cxGridView);
  if (!id || !entryAllowed()) return;
  if (!AskYesNo(docSpec().texts.askDeleteLine)) return;
  DeleteDraftGoods(shownNumber(), cxGridView->currentValue(QStringLiteral("g_sn")).toString());
  refreshDraft();
}

// Approves the documents the pending grid holds, so a narrowed list approves just those. An empty
// grid returns before the question is asked.
void TF_Kcpd::approveAllClick() {
  if (cxGrid2View->rowCount() == 0 || !AskYesNo(docSpec().texts.askApproveAll)) return;
  QList<TListedStocktaking> docs;
  // The list is complete before the first approval, so the grid is not read while documents
  // change. ck_sn is not among pendingColumns and has to come with the rows of the pending
  // statement.
  for (int r = 0; r < cxGrid2View->rowCount(); ++r)
    docs << TListedStocktaking{cxGrid2View->value(r, QStringLiteral("gl_djh")).toString(),
                               cxGrid2View->value(r, QStringLiteral("pd_rq")).toString(),
                               cxGrid2View->value(r, QStringLiteral("ck_sn")).toString()};
  ApproveAllStocktakings(docs);
  // Reloads the pending list, as its rows date from before the approval.
  btnSearch2Click();
}

// Relies on btn_UnChk being enabled, which applyRights sets from the cancel right. The document
// view must be open and not empty, but no row is passed on: what gets cancelled does not depend on
// the selection.
void TF_Kcpd::btnUnChkAllClick() {
  if (!btn_UnChk->isEnabled()) return;
  if (query->currentView() != 0) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  if (query->gridDocuments->rowCount() == 0) return;
  CancelEverythingAfterLastStocktaking();
}

void TF_Kcpd::startDocument() {
  TStockDocWindow::startDocument();
  // Runs after the base call, so it clears the rows stored under the number now shown; leftovers
  // there would turn up in the new sheet.
  DeleteDraftRows(docSpec(), shownNumber());
  // The query's dates start on this month with each new document and then stay as the operator sets them.
  const QDate today = QDate::currentDate();
  // On 17 May this sets 1 May to 17 May. The check covers a call made while there is no query tab.
  if (query) query->setRange(QDate(today.year(), today.month(), 1), today);
}

// Takes the totals from CountTotals for the shown number instead of adding up the grid. With two
// quantity decimals 12.5 is written as "12.50".
void TF_Kcpd::linesShown() {
  const TCountTotals t = CountTotals(shownNumber());
  tkcsl->setText(QString::number(t.book, 'f', Session().QtyDecimals));
  tpdsl->setText(QString::number(t.count, 'f', Session().QtyDecimals));
}

void TF_Kcpd::applyRights() {
  // The base goes first because the lines below override button states it may have set.
  // btnUnChkAll is created after build in the constructor, so this method must not run before
  // that.
  TStockDocWindow::applyRights();
  const TDocRights& r = docSpec().rights;
  btn_UnChk->setEnabled(HasRight(r.module, r.cancel));
  btnUnChkAll->setVisible(HasRight(r.module, r.cancel));
  // The lists print without a right of their own.
  btn_Prin3->setEnabled(true);
  ShowRowCountFooter(cxGridView, QStringLiteral("g_sn"));
}

void TF_Kcpd::applyPriceColumns() {
  const bool cost = Session().CanSeeCostPrice;
  // The entry grid is left out because it has no cost columns. Grids that are missing, or lack a
  // column, are skipped.
  for (TDataGrid* g : {cxGrid3View, query->gridDocLines, query->gridDetails}) {
    if (!g) continue;
    for (const char* f : {"pd_dj", "pd_zje"})
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(cost);
  }
}

void TF_Kcpd::prepareDraftPrint(TReport& report) {
  LoadReportTemplate(report, QStringLiteral("kcpdd"));
  const TPrintSql lines = BuildPrintLinesSql(shownNumber(), QStringLiteral("PD"));
  // Fills the data module's shared print query with the lines stored under the shown number; the
  // heading values that follow come from the entry tab's boxes, so they print as they stand on
  // screen.
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  TPrintVars v;
  SetCompanyPrintVars(v, false);
  v.set(QStringLiteral("ckName"), comCk->currentText());
  v.set(QStringLiteral("jhDate"), dateCg->dateText());
  v.set(QStringLiteral("Note"), tnote->text());
  ApplyPrintVars(report, v);
  BindPrintQuery(report);
}

// Needs only the number, so it does not depend on what the entry tab shows.
void TF_Kcpd::prepareSavedPrint(TReport& report, const QString& number) {
  LoadReportTemplate(report, QStringLiteral("kcpdd"));
  PrepareStoredDocPrint(report, number, QStringLiteral("kcpd"), QStringLiteral("PD"));
}

void RegisterStocktakingForms() {
  // The window becomes a child of the owner and is deleted with it; with a null owner the caller
  // has to delete it.
  RegisterForm(QStringLiteral("TF_Kcpd"), [](QWidget* owner) -> QDialog* { return new TF_Kcpd(owner); });
}
