// TF_Kcdb "库存调拨": the stock document window described for the transfer, with its hooks.
#include "inventory/kcdbform.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

using V = ColumnView;
using K = ColumnKind;

// The line grids (draft, pending, the documents' lines): price, selling price, quantity,
// amount; which price shows is decided by applyPriceColumns.
QList<TColumnSpec> LineColumns(bool entry) {
  // The entry grid sets unit, model and colour between the name and the prices, while the pending
  // and query line grids carry the same three after the amount. The fields do not differ, so a new
  // line column is added once here, unless its place depends on the grid.
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 90},     {"g_name", "商品名称", 180}};
  if (entry) c << TColumnSpec{"dw_name", "单位", 50} << TColumnSpec{"gg_name", "规格型号", 90}
               << TColumnSpec{"color_name", "颜色", 60};
  c << TColumnSpec{"db_dj", "单价", 80, K::Money} << TColumnSpec{"db_sj", "售价", 80, K::Money}
    << TColumnSpec{"db_sl", "数量", 80, K::Qty, false, true} << TColumnSpec{"db_zje", "总金额", 90, K::Money, false, true};
  if (!entry) c << TColumnSpec{"dw_name", "单位", 50} << TColumnSpec{"gg_name", "规格型号", 90}
                << TColumnSpec{"color_name", "颜色", 60};
  return c;
}

// Gathers texts, columns and SQL in one description that the constructor hands to build. It reads
// nothing from w itself: statementOf and goodsRowsOf only capture the pointer and ask for
// queryFilter when they run, so they see the dates and keys of that moment.
TStockDocDesc Describe(TF_Kcdb* w) {
  TStockDocDesc d;
  d.spec = &TransferDocSpec();
  d.objectName = QStringLiteral("F_Kcdb");
  d.caption = QStringLiteral("库存调拨");
  d.entryTab = QStringLiteral("库存调拨单");
  d.pendingTab = QStringLiteral("待审核调拨单");
  d.queryTab = QStringLiteral("库存调拨查询");
  d.pendingNote = QStringLiteral(
      "说明：\n“待审核”的库存调拨单只有变成“已审核”状态后，\n才能使库存量、账务等信息发生变化。“已审核”状态\n"
      "的单据不允许再修改，“待审核”的允许修改。");
  d.dateCaption = QStringLiteral("调拨日期：");
  d.warehouseCaption = QStringLiteral("调出仓库：");
  d.targetCaption = QStringLiteral("调入仓库：");
  d.formKind = QStringLiteral("kcdb");
  d.pendingFormKind = QStringLiteral("kcdbsh");
  d.lineColumns = [] { return LineColumns(true); };
  d.pendingColumns = [] {
    return QList<TColumnSpec>{{"gl_djh", "单据号", 130},   {"dcck", "调出仓库", 100}, {"drck", "调入仓库", 100},
                              {"db_dbrq", "调拨日期", 90}, {"u_name", "经办人", 80},  {"a_name", "操作员", 80},
                              {"db_note", "备注", 200}};
  };
  d.pendingLineColumns = [] { return LineColumns(false); };
  d.draftLinesSql = TransferDraftLinesSql();
  d.pendingLinesSql = TransferLinesSql();
  // These two name fields that pendingColumns also lists, db_dbrq and db_note, so a renamed field
  // has to change in both places.
  d.pendingDateField = QStringLiteral("db_dbrq");
  d.pendingNoteField = QStringLiteral("db_note");
  d.pendingList = [](const QString& key) { return PendingTransfersStatement(key); };
  d.redate = [](const QString& n, const QString& date, const QString& note) { return RedatePendingTransfer(n, date, note); };
  TDocQuerySpec& q = d.query;
  q.documentColumns = {{"gl_djh", "单据号", 130},   {"dcck", "调出仓库", 100},    {"drck", "调入仓库", 100},
                       {"db_dbrq", "调拨日期", 90}, {"db_checker", "审核人", 70}, {"db_chkrq", "审核日期", 90},
                       {"u_name", "经办人", 70},    {"a_name", "操作员", 70},     {"db_note", "备注", 160}};
  q.summaryColumns = {{"g_sn", "商品编号", 100},
                      {"g_name", "商品名称", 200},
                      {"sl", "调拨数量", 90, K::Qty, false, true},
                      {"zje", "总金额", 100, K::Money, false, true},
                      {"dw_name", "单位", 50},
                      {"gg_name", "规格型号", 90},
                      {"color_name", "颜色", 60},
                      {"g_bz", "备注", 150}};
  q.detailColumns = {{"gl_djh", "调拨单号", 130},
                     {"db_dbrq", "调拨日期", 90},
                     {"g_sn", "商品编号", 90},
                     {"g_name", "商品名称", 150},
                     {"gg_name", "规格型号", 80},
                     {"dcck", "调出仓库", 90},
                     {"drck", "调入仓库", 90},
                     {"db_dj", "单价", 70, K::Money},
                     {"db_sj", "售价", 70, K::Money},
                     {"db_sl", "调拨数量", 70, K::Qty, false, true},
                     {"db_zje", "总金额", 80, K::Money, false, true},
                     {"db_checker", "审核人", 60},
                     {"db_chkrq", "审核日期", 80},
                     {"u_name", "经办人", 60},
                     {"a_name", "操作员", 60},
                     {"db_note", "备注", 120}};
  q.documentLineColumns = LineColumns(false);
  q.goodsRowColumns = {{"gl_djh", "调拨单号", 130},
                       {"g_sn", "商品编号", 90},
                       {"db_dj", "单价", 70, K::Money},
                       {"db_sj", "售价", 70, K::Money},
                       {"db_sl", "调拨数量", 70, K::Qty, false, true},
                       {"db_zje", "总金额", 80, K::Money, false, true},
                       {"dcck", "调出仓库", 90},
                       {"drck", "调入仓库", 90},
                       {"db_dbrq", "调拨日期", 90},
                       {"db_checker", "审核人", 60},
                       {"db_chkrq", "审核日期", 80},
                       {"u_name", "经办人", 60},
                       {"a_name", "操作员", 60},
                       {"db_note", "备注", 120}};
  q.statementOf = [w](int view) { return TransferQueryStatement(view, w->queryFilter()); };
  // Uses the same SQL as the pending tab's lines and binds the document number of the given row,
  // so a change to TransferLinesSql shows in both tabs.
  q.documentLinesOf = [](const TDataGrid* g, int row) {
    return TQueryStatement{TransferLinesSql(), {g->value(row, QStringLiteral("gl_djh"))}};
  };
  q.documentLinesCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("gl_djh")).toString(); };
  // A summary row is identified by goods number and unit name together, so the same goods listed
  // in two units leads to two separate lists. The filter is passed along too, which keeps the rows
  // within the dates and warehouses that are set.
  q.goodsRowsOf = [w](const TDataGrid* g, int row) {
    return TransferGoodsRowsStatement(w->queryFilter(), g->value(row, QStringLiteral("g_sn")).toString(),
                                      g->value(row, QStringLiteral("dw_name")).toString());
  };
  q.goodsRowsCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("g_name")).toString(); };
  d.listTemplate = QStringLiteral("kcdb");
  return d;
}

}  // namespace

// build is called from this body and not from the base constructor because virtual calls reach the
// overrides below only once the base part is complete. keys_ and cx_ are constructed by then as
// well.
TF_Kcdb::TF_Kcdb(QWidget* owner) : TStockDocWindow(owner) { build(Describe(this)); }

// The last value tells the line functions which kind of document they work on: false for the entry
// tab's draft, true in pendingContext.
TTransferContext TF_Kcdb::entryContext() const { return {shownNumber(), comCk->currentKey(), dateCg->dateText(), false}; }

// The entry tab's boxes describe another document, so source warehouse and date are read from the
// stored row with the lowest id under this number. left(10) keeps the date part alone: "2024-03-05
// 00:00:00" becomes "2024-03-05".
TTransferContext TF_Kcdb::pendingContext(const QString& number) const {
  TQuery h;
  OpenQuery(h, QStringLiteral("select ck_out, db_dbrq from tzb_kcdbd where gl_djh=? order by id limit 1"), {number});
  return {number, h.text(QStringLiteral("ck_out")), h.text(QStringLiteral("db_dbrq")).left(10), true};
}

// Fills a copy of keys_, so the dates are taken fresh from the query tab on each call and keys_
// itself is left as it was.
TTransferFilter TF_Kcdb::queryFilter() const {
  TTransferFilter f = keys_;
  f.from = query->dateFrom->date();
  f.to = query->dateTo->date();
  return f;
}

// Passes key and shown text of each box together and makes no check of its own; whatever
// SaveTransfer returns goes back to the caller unchanged.
TSaveResult TF_Kcdb::saveDocument() {
  TTransferInput in;
  in.number = shownNumber();
  in.date = dateCg->dateText();
  in.fromSn = comCk->currentKey();
  in.fromText = comCk->currentText();
  in.toSn = comCk2->currentKey();
  in.toText = comCk2->currentText();
  in.clerkSn = comUser->currentKey();
  in.clerkText = comUser->currentText();
  in.note = tnote->text();
  return SaveTransfer(in);
}

void TF_Kcdb::addGoods(bool pending, const QString& number) {
  const TTransferContext c = pending ? pendingContext(number) : entryContext();
  TF_Kcdb_Add picker(c, this);
  RunModal(&picker);
  // The picker works on its own copy of the context and may end with another number. The entry tab
  // has to take that number over, or its later steps would look for the lines under the old one. A
  // pending document keeps its number.
  if (!pending) setShownNumber(picker.number());
}

// The row is found by lineId, so the goods argument stays empty.
void TF_Kcdb::editLine(bool pending, const QString& number, qint64 lineId) {
  RunTransferLineDialog(this, pending ? TransferLineMode::Pending : TransferLineMode::Entry,
                        pending ? pendingContext(number) : entryContext(), {}, lineId);
}

TDocWindow::TScan TF_Kcdb::scanLine(const QString& text) {
  // What follows the first "，" of a scanned text is not part of the code.
  const QString code = ScannedTransferCode(text);
  RzPanel_Tm->tSptm->setText(code);
  // With no code left nothing is looked up: the number stays, the field is not cleared and the
  // line id is 0.
  if (code.isEmpty()) return {shownNumber(), false, false, 0};
  const TTransferScan r = ScanTransferCode(entryContext(), code, RzPanel_Tm->actNoDuplicates->isChecked());
  // The number from the scan is taken over only when a line was added; otherwise the document
  // keeps the one it shows.
  return {r.added ? r.number : shownNumber(), r.clearField, r.added, r.lineId};
}

// Compares the names shown in the two boxes, so two empty boxes count as equal too and stop the
// print.
bool TF_Kcdb::mayPrintDraft() {
  if (comCk->currentText() != comCk2->currentText()) return true;
  ShowInfo(QStringLiteral("调出仓库与调入仓库不能相同！"));
  return false;
}

void TF_Kcdb::prepareDraftPrint(TReport& report) {
  LoadReportTemplate(report, Session().TransferTemplate.isEmpty() ? QStringLiteral("kcdbd") : Session().TransferTemplate);
  const TPrintSql lines = BuildPrintLinesSql(shownNumber(), QStringLiteral("DB"));
  // The lines come from the database under the shown number, while the heading values below are
  // read from the entry tab's boxes. Q_GoodsPrin belongs to the data module, so opening it here
  // replaces the rows of an earlier print.
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  TPrintVars v;
  SetCompanyPrintVars(v, false);
  v.set(QStringLiteral("jhDate"), dateCg->dateText());
  v.set(QStringLiteral("uName"), comUser->currentText());
  v.set(QStringLiteral("ckOut"), comCk->currentText());
  v.set(QStringLiteral("ckIn"), comCk2->currentText());
  v.set(QStringLiteral("Note"), tnote->text());
  ApplyPrintVars(report, v);
  BindPrintQuery(report);
}

// Uses the draft's template choice but no box of the entry tab: the document is identified by
// number alone.
void TF_Kcdb::prepareSavedPrint(TReport& report, const QString& number) {
  LoadReportTemplate(report, Session().TransferTemplate.isEmpty() ? QStringLiteral("kcdbd") : Session().TransferTemplate);
  PrepareStoredDocPrint(report, number, QStringLiteral("kcdb"), QStringLiteral("DB"));
}

bool TF_Kcdb::advancedQuery() {
  TSessionState& s = Session();
  // The window is the dialog's parent and cx_ owns it as well. That does not delete it twice: a
  // deleted child leaves its parent's list, and cx_ is destroyed before the base class deletes the
  // remaining children.
  if (!cx_) cx_ = std::make_unique<TF_Kcdb_Cx>(this);
  // DialogResult is shared by the session. Without this clearing, a "1" left by another dialog
  // would make a cancelled query look confirmed.
  s.DialogResult.clear();
  RunModal(cx_.get());
  if (s.DialogResult != QLatin1String("1")) return false;
  s.DialogResult.clear();
  // The keys must be copied out before reset destroys the dialog and its boxes.
  cx_->fillFilter(keys_);
  cx_.reset();
  return true;
}

bool TF_Kcdb::clearQueryKeys() {
  // Has to be worked out before the keys are overwritten. With a source key of "3" the first call
  // returns true and a second one false. The dates are not touched.
  const bool had = keys_.out != QLatin1String("-1") || keys_.in != QLatin1String("-1") || keys_.clerk != QLatin1String("-1");
  keys_.out = keys_.in = keys_.clerk = QStringLiteral("-1");
  return had;
}

// Shows at most one of the two price columns, depending on the basis and on the user's rights. On
// the selling basis with the sale price right db_sj shows and db_dj is hidden; on another basis
// without the cost price right, both prices and the amount are hidden.
void TF_Kcdb::applyPriceColumns() {
  const TSessionState& s = Session();
  const bool selling = CurrentTransferBasis() == TransferBasis::Selling;
  const bool price = !selling && s.CanSeeCostPrice;
  const bool sale = selling && s.CanSeeSalePrice;
  const bool amount = selling || s.CanSeeCostPrice;
  for (TDataGrid* g : {cxGridView, cxGrid3View, query->gridDocLines, query->gridGoodsRows, query->gridDetails}) {
    // Tolerates a grid that does not exist and, below, a grid without the column.
    if (!g) continue;
    if (TGridColumn* c = g->columnByField(QStringLiteral("db_dj"))) c->setVisible(price);
    if (TGridColumn* c = g->columnByField(QStringLiteral("db_sj"))) c->setVisible(sale);
    if (TGridColumn* c = g->columnByField(QStringLiteral("db_zje"))) c->setVisible(amount);
  }
  // The summary has no unit price and names its amount zje instead of db_zje, so the loop above
  // would not find it.
  if (TGridColumn* c = query->gridSummary->columnByField(QStringLiteral("zje"))) c->setVisible(amount);
}
