// TF_Cprk "加工产品入库": the processed-goods receipt window.
#include "production/jgrkforms.h"
#include "document/linegate.h"

#include "document/stockmove.h"
#include "document/stockmoveprint.h"
#include "document/stockmovewindow.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docflow.h"
#include "document/docmenus.h"
#include "document/partnerpanel.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "production/djgzforms.h"
#include "document/docnumber.h"
#include "production/jgrklogic.h"
#include "base/writecheck.h"
#include "production/prodlistprint.h"
#include "production/xspcforms.h"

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
#include <QTabWidget>
#include <QVBoxLayout>

namespace jgrkforms_detail {
const QString kCaptionJr = QStringLiteral("加工产品入库");

// Serves the draft, the lines of a pending receipt and the lines under an approved one, so a
// change here shows on three pages. The names must match the fields returned by both
// JrDraftLinesSql and JrLinesSql.
QList<TColumnSpec> draftColumnsJr() {
  return {{"g_sn", "商品编号", 85},      {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 90},   {"color_name", "颜色", 55},  {"sc_sl", "数量", 75, ColumnKind::Qty, false, true},
          {"gl_djh2", "加工单号", 120}};
}

QList<TColumnSpec> pendingColumnsJr() {
  return {{"gl_djh", "单据号", 120},  {"sc_rq", "开单日期", 85}, {"ck_name", "仓库", 90},
          {"u_name", "经办人", 70},   {"sc_zsl", "总数量", 80, ColumnKind::Qty, false, true},
          {"sc_note", "备注", 160},   {"a_name", "操作员", 70}};
}

QList<TColumnSpec> approvedColumnsJr() {
  return {{"gl_djh", "单据号", 120},      {"sc_rq", "开单日期", 85},       {"ck_name", "仓库", 90},
          {"u_name", "经办人", 70},       {"sc_zsl", "总数量", 80, ColumnKind::Qty, false, true},
          {"sc_checker", "审核人", 70},   {"sc_chkrq", "审核日期", 85},    {"sc_note", "备注", 150}};
}

QList<TColumnSpec> summaryColumnsJr() {
  return {{"g_sn", "商品编号", 85},   {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 90}, {"color_name", "颜色", 55},
          {"jhsl", "加工数量", 80, ColumnKind::Qty, false, true},
          {"rksl", "入库数量", 80, ColumnKind::Qty, false, true}};
}

// Used twice on the query page: as the main grid of the detail table and as the lower grid of the
// summary table, where it lists the receipts of one goods item.
QList<TColumnSpec> detailColumnsJr() {
  return {{"gl_djh", "单据号", 120},     {"sc_rq", "开单日期", 85},    {"ck_name", "仓库", 80},
          {"gl_djh2", "加工单号", 120},  {"g_sn", "商品编号", 85},     {"g_name", "商品名称", 160},
          {"dw_name", "单位", 45},       {"gg_name", "规格型号", 80},
          {"jg_sl", "加工数量", 75, ColumnKind::Qty, false, true},
          {"sc_sl", "入库数量", 75, ColumnKind::Qty, false, true},
          {"sc_checker", "审核人", 65},  {"sc_chkrq", "审核日期", 85}};
}

QList<TColumnSpec> openColumnsJr() {
  return {{"gl_djh", "加工单号", 120},   {"jg_scrq", "开单日期", 85},  {"ck_name", "仓库", 80},
          {"de_name", "生产部门", 80},   {"g_sn", "商品编号", 85},     {"g_name", "商品名称", 160},
          {"dw_name", "单位", 45},       {"gg_name", "规格型号", 80},
          {"jg_sl", "加工数量", 75, ColumnKind::Qty, false, true},
          {"jg_rksl", "已入库", 70, ColumnKind::Qty, false, true},
          {"jg_bfsl", "报废数量", 70, ColumnKind::Qty, false, true},
          {"dsl", "待入库", 70, ColumnKind::Qty, false, true},
          {"jg_cb", "成本单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"jg_zcb", "总成本", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"jg_zzdh", "制造单号", 90},   {"u_name", "经办人", 65},     {"jg_checker", "审核人", 65}};
}

QList<TColumnSpec> materialColumnsJr() {
  return {{"pl_gsn", "材料编号", 85},  {"g_name", "材料名称", 160}, {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80}, {"pl_sl", "单位用量", 75, ColumnKind::Qty},
          {"pl_zsl", "总用量", 75, ColumnKind::Qty, false, true},
          {"pl_dj", "成本单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"pl_zcb", "总成本", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"ck_name", "材料仓库", 80}, {"kc_sl", "库存", 70, ColumnKind::Qty}};
}

// The picker also reads the fields id and flag from these rows. They are not columns here, but the
// query must still return them.
QList<TColumnSpec> pickColumnsJr() {
  return {{"g_sn", "商品编号", 80},     {"g_name", "商品名称", 140}, {"dw_name", "单位", 40},
          {"gg_name", "规格型号", 80},  {"gl_djh", "加工单号", 110},
          {"jg_sl", "加工数量", 68, ColumnKind::Qty}, {"jg_rksl", "入库数量", 68, ColumnKind::Qty},
          {"dsl", "待入库数量", 75, ColumnKind::Qty},   {"color_name", "颜色", 50}};
}

// Callers pass the id of the current row as keep when the user's place should survive a reload.
// The default 0 is for lists that start afresh.
void fillJr(TDataGrid* grid, const TJrSql& s, qint64 keep = 0) { FillProductionGrid(grid, s.sql, s.params, keep); }

QDate monthStartJr() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }

QPushButton* buttonJr(const QString& caption, QHBoxLayout* row) {
  auto* b = new QPushButton(caption);
  row->addWidget(b);
  return b;
}

// The receipt's lines for printing, with the variables of the entry tab (warehouse, handler,
// date, note) or, when none are given, of the saved header.
void prepareReceiptPrintJr(TReport& report, const QString& number, const QStringList& entry) {
  // An empty list selects the saved header, so the entry tab must hand over its four values even
  // when some of them are blank.
  if (entry.isEmpty()) {
    PrepareStockMovePrint(report, ProcessingReceiptSide(), number, nullptr);
    return;
  }
  // The order of the list is fixed: warehouse, handler, date, note. A position past the end reads
  // as an empty text, so a short list does not fail but prints blanks.
  TStockMoveEntryPrint e;
  e.warehouseText = entry.value(0);
  e.clerkText = entry.value(1);
  e.date = entry.value(2);
  e.note = entry.value(3);
  PrepareStockMovePrint(report, ProcessingReceiptSide(), number, &e);
}

}  // namespace jgrkforms_detail

using namespace jgrkforms_detail;

// ---------------------------------------------------------------- quantity dialog

TF_Cprk_Sele::TF_Cprk_Sele(qint64 id2, int flag, const QString& warehouse, double initial, QWidget* owner)
    : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cprk_Sele"));
  setWindowTitle(QStringLiteral("加工产品入库设置"));
  ApplyFormFont(this);
  // The order line is identified by id2 together with flag. The callers hand over just this pair,
  // and the dialog gets goods, order number and quantities itself, whichever grid it was opened
  // from.
  const TJrOrderLine l = JrOrderLine(id2, flag);
  auto* g = new QGridLayout(this);
  const QString name = QueryScalar(QStringLiteral("select g_name from tzb_goods where g_sn=?"), {l.goods});
  gname = new QLabel(l.goods + QStringLiteral("  ") + name);
  tjhsl = new QLabel(QString::number(l.qty));
  trksl = new QLabel(QString::number(l.received));
  // A sum over no rows is null, so coalesce turns goods without a stock row in this warehouse into
  // 0.
  gkc = new QLabel(QString::number(
      QueryValue(QStringLiteral("select coalesce(sum(kc_sl),0) from tzb_kcsp where ck_sn=? and g_sn=?"), {warehouse, l.goods})
          .toDouble()));
  tsl = new TCurrencyEdit;
  // The caller decides the proposal: the open quantity for a line about to be staged, the present
  // quantity for a line being changed.
  tsl->setValue(initial);
  int r = 0;
  // The label uses r and the widget beside it then advances r. Six pairs fill rows 0 to 5, which
  // leaves r at 6 for the two buttons below them.
  for (const auto& [caption, w] : QList<QPair<QString, QWidget*>>{{QStringLiteral("商品："), gname},
                                                                  {QStringLiteral("加工单号："), new QLabel(l.order)},
                                                                  {QStringLiteral("加工数量"), tjhsl},
                                                                  {QStringLiteral("已入库数"), trksl},
                                                                  {QStringLiteral("库存："), gkc},
                                                                  {QStringLiteral("数量"), tsl}}) {
    g->addWidget(new QLabel(caption), r, 0);
    g->addWidget(w, r++, 1);
  }
  auto* ok = new QPushButton(QStringLiteral("确定(F5)"));
  auto* cancel = new QPushButton(QStringLiteral("退出(Esc)"));
  g->addWidget(ok, r, 0);
  g->addWidget(cancel, r, 1);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  tsl->setFocus();
}

// Read by the callers after the dialog was accepted. The dialog stores nothing itself, so leaving
// it by cancel changes no line.
double TF_Cprk_Sele::quantity() const { return tsl->value(); }

// A value within 1e-9 of zero counts as zero, because the edit returns a double: 0.001 passes, 0
// keeps the dialog open with a message. The button and F5 both come through here, so neither can
// accept a zero.
bool TF_Cprk_Sele::btnOKClick() {
  if (std::abs(tsl->value()) < 1e-9) {
    ShowInfo(kJrZeroQty);
    return false;
  }
  accept();
  return true;
}

void TF_Cprk_Sele::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  if (e->key() == Qt::Key_Minus) return;  // no negative quantity can be typed
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- picker

TF_Cprk_Add::TF_Cprk_Add(const QString& number, const QString& warehouse, const QString& date, bool draft,
                         bool wholeOrder, QWidget* owner)
    : TGoodsPicker(QStringLiteral("添加商品"), warehouse, nullptr, owner),
      number_(number),
      warehouse_(warehouse),
      date_(date),
      draft_(draft),
      wholeOrder_(wholeOrder) {
  setObjectName(QStringLiteral("F_Cprk_Add"));
  ApplyFormFont(this);
  resize(960, 620);
  grid = gridGoods;
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码、规格型号进行查询"));
  DropUnsafeTyping(tkey);
  connect(tkey, &QLineEdit::textEdited, this, [this] { btnSearchClick(); });  // again on the cleaned text
  // The select button belongs to the base picker and is recognised by its caption. The text
  // compared here must stay the same as the one the base class gives it, because btnSele is used
  // right after the loop.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("选择")) btnSele = b;
  btnSele->setText(QStringLiteral("加入所选商品(F8)"));
  options->addStretch(1);
  btnModi = MakeButton(QStringLiteral("修改(F9)"), this);
  btnZdrk = MakeButton(QStringLiteral("整单入库"), this);
  options->addWidget(btnModi);
  options->addWidget(btnZdrk);
  SetupGridColumns(gridGoods, pickColumnsJr());
  ShowRowCountFooter(gridGoods, QStringLiteral("g_sn"));
  SetupGridColumns(gridStaged, {{"g_sn", "商品编号", 85},
                                {"g_name", "商品名称", 170},
                                {"dw_name", "单位", 45},
                                {"gg_name", "规格型号", 90},
                                {"color_name", "颜色", 55},
                                {"ts_sl", "数量", 80, ColumnKind::Qty, false, true},
                                {"gl_djh", "加工单号", 120}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_sn"));

  classes = AddPickerClassPage(this, [this] { reloadGoods(); });
  // The lambda reads the class page when the list is loaded, not when it is set up, so a later
  // choice of class takes effect. With the class page off, an empty class is passed. The warehouse
  // is the one given to the constructor.
  listGoodsByClass(classes, [this](TQuery& q) {
    const TJrSql s = JrPickableSql(warehouse_, {}, classes.classPage() ? classes.classSn() : QString());
    OpenQuery(q, s.sql, s.params);
  });
  // These are the four fields promised by the placeholder text of the search box, so the two
  // should be changed together.
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name")});
  // The whole-order button depends on the number of staged rows, so it is updated after the grid
  // has been filled and not before.
  loadStaged = [this] {
    const TJrSql s = JrStagedSql();
    fillJr(gridStaged, s, CurrentRowId(gridStaged));
    setZdrk();
  };
  // The base picker counts, removes and clears staged rows through these hooks. All three must
  // work on the same staging as loadStaged, or the grid and the base class would disagree about
  // what is waiting.
  ownStaging.count = [] { return JrStagedCount(); };
  ownStaging.remove = [](qint64 id) { UnstageJrLine(id); };
  ownStaging.clear = [] { ClearJrStaging(); };
  // The row list is ignored: each order line needs its own quantity dialog, so the current row
  // alone is taken.
  onPickRows = [this](const std::vector<int>&) { btnSeleClick(); };
  onEditStaged = [this](qint64 id) { editStagedRow(id); };
  // The staged list handed in is not used, since the transfer works on this module's own staging.
  // The returned number replaces number_ because the window reads it back through number() once
  // the picker closes. After a refusal number_ stays as it was.
  onTransfer = [this](const QList<TStagedGoods>&) {
    const TJrAddResult r = TransferJrStaging(number_, date_, draft_);
    if (!r.refusal.isEmpty()) return ShowInfo(r.refusal);
    number_ = r.number;
  };
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("当前单据还未保存，是否保存？");
  useStagingMenu();

  connect(btnModi, &QPushButton::clicked, this, [this] { editStaged(); });
  connect(btnZdrk, &QPushButton::clicked, this, [this] { btnZdrkClick(); });
  // A double click takes the row at once when the settings say so, else as the button does.
  gridGoods->onDoubleClick = [this](int row) {
    if (IsTrueText(Session().DoubleClickPicks))
      autoSelect(row);
    else
      btnSeleClick();
  };
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
}

// Tells whether the order line behind this row already belongs to the document, and shows the
// message itself, so callers just stop. The test uses id and flag and not the goods number, since
// two orders may hold the same goods.
bool TF_Cprk_Add::rowTaken(int row) {
  if (!JrLineTaken(number_, gridGoods->value(row, QStringLiteral("id")).toLongLong(),
                   gridGoods->value(row, QStringLiteral("flag")).toInt()))
    return false;
  ShowInfo(kJrTwice);
  return true;
}

// The duplicate test comes before the dialog, so nobody enters a quantity for a line that cannot
// be added. The dialog proposes the open quantity. The staged grid is reloaded after a refusal as
// well, and the focus returns to the search box for the next item.
void TF_Cprk_Add::btnSeleClick() {
  const int row = gridGoods->currentRow();
  // A search that matches nothing can leave a current row behind, so the shown rows are tested as
  // well.
  if (row < 0 || gridGoods->shownRows().empty() || rowTaken(row)) return;
  const qint64 id2 = gridGoods->value(row, QStringLiteral("id")).toLongLong();
  const int flag = gridGoods->value(row, QStringLiteral("flag")).toInt();
  TF_Cprk_Sele sele(id2, flag, warehouse_,
                    gridGoods->value(row, QStringLiteral("dsl")).toDouble(), this);
  if (RunModal(&sele) != QDialog::Accepted) return;
  const QString refusal = StageJrLine(number_, id2, flag, sele.quantity());
  if (!refusal.isEmpty()) ShowInfo(refusal);
  reloadStaged();
  tkey->setFocus();
}

// Stages the row without asking: a row showing 6 as open is staged with 6. The duplicate test and
// the refusal message are the same as on the way through the dialog.
void TF_Cprk_Add::autoSelect(int row) {
  if (row < 0 || rowTaken(row)) return;
  const QString refusal = StageJrLine(number_, gridGoods->value(row, QStringLiteral("id")).toLongLong(),
                                      gridGoods->value(row, QStringLiteral("flag")).toInt(),
                                      gridGoods->value(row, QStringLiteral("dsl")).toDouble());
  if (!refusal.isEmpty()) ShowInfo(refusal);
  reloadStaged();
}

// Staged rows name the order line id2 and sc_flag, where the goods grid calls the same pair id and
// flag. The argument id is the staged row's own key, and the change is written to that key.
void TF_Cprk_Add::editStagedRow(qint64 id) {
  const int row = gridStaged->currentRow();
  if (row < 0 || !id) return;
  TF_Cprk_Sele sele(gridStaged->value(row, QStringLiteral("id2")).toLongLong(),
                    gridStaged->value(row, QStringLiteral("sc_flag")).toInt(), warehouse_,
                    gridStaged->value(row, QStringLiteral("ts_sl")).toDouble(), this);
  if (RunModal(&sele) == QDialog::Accepted) ChangeStagedJrLine(id, sele.quantity());
}

// A whole order may be taken only into an empty document: wholeOrder_ says whether the caller
// allows it, and one staged line is enough to hide the button.
void TF_Cprk_Add::setZdrk() { btnZdrk->setVisible(wholeOrder_ && gridStaged->rowCount() == 0); }

// Repeats the conditions that show the button, this time with the staging counted afresh. The
// order number of the current row is passed, not the line, and the lines bypass the staging, so
// the picker closes at once with the resulting number.
void TF_Cprk_Add::btnZdrkClick() {
  const int row = gridGoods->currentRow();
  if (row < 0 || gridGoods->shownRows().empty() || !wholeOrder_ || JrStagedCount() > 0) return;
  const TJrAddResult r = TakeWholeJrOrder(number_, gridGoods->value(row, QStringLiteral("gl_djh")).toString(), date_);
  if (!r.refusal.isEmpty()) return ShowInfo(r.refusal);
  number_ = r.number;
  accept();
}

void TF_Cprk_Add::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F8) {
    btnSeleClick();
    return;
  }
  TGoodsPicker::keyPressEvent(e);
}

// ---------------------------------------------------------------- window

TF_Cprk::TF_Cprk(QWidget* owner) : QDialog(owner) {
  // The entry tab's draft is this window's alone: no other entry window draws its number.
  ShowsDraftNumber(this, [this] { return number_; });
  // The constructor builds the four pages and connects them but loads no data. Lists of warehouses
  // and handlers, the document number and the rights are set by FormActivate each time the window
  // is shown.
  setObjectName(QStringLiteral("F_Cprk"));
  setWindowTitle(kCaptionJr);
  resize(1000, 640);  // fits a 1024×768 screen; the grids scroll their columns
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget;
  v->addWidget(cxPage);

  // Entry.
  auto* p1 = new QWidget;
  cxPage->addTab(p1, QStringLiteral("产品入库单"));
  auto* v1 = new QVBoxLayout(p1);
  auto* h1 = new QHBoxLayout;
  v1->addLayout(h1);
  gldjh = new QLabel;
  dateCg = new TDateEdit(QDate::currentDate());
  comCk = new QComboBox;
  comCk->setMinimumWidth(120);
  comUser = new QComboBox;
  comUser->setMinimumWidth(100);
  h1->addWidget(new QLabel(QStringLiteral("单据号：")));
  h1->addWidget(gldjh);
  h1->addSpacing(16);
  h1->addWidget(new QLabel(QStringLiteral("开单日期：")));
  h1->addWidget(dateCg);
  h1->addWidget(new QLabel(QStringLiteral("入库仓库：")));
  h1->addWidget(comCk);
  h1->addWidget(new QLabel(QStringLiteral("经办人：")));
  h1->addWidget(comUser);
  h1->addStretch();
  auto* hb = new QHBoxLayout;
  v1->addLayout(hb);
  btnAddOld = buttonJr(QStringLiteral("产品添加(F2)"), hb);
  btnModi = buttonJr(QStringLiteral("修改"), hb);
  btnDel = buttonJr(QStringLiteral("删除"), hb);
  btnPrin = buttonJr(QStringLiteral("打印"), hb);
  hb->addStretch();
  btnOK = buttonJr(QStringLiteral("保存(F5)"), hb);
  auto* cancel = buttonJr(QStringLiteral("退出(Esc)"), hb);
  gridDraft = new TDataGrid(p1);
  v1->addWidget(gridDraft, 1);
  // The barcode panel under the lines.
  barcode = new TBarcodePanel(p1);
  v1->addWidget(barcode);
  barcode->actNoDuplicates->setVisible(false);  // an order line is never added twice anyway
  barcode->actHide->setText(QStringLiteral("隐藏条码输入面板(&Y)"));
  auto* h1b = new QHBoxLayout;
  v1->addLayout(h1b);
  tnote = new QLineEdit;
  tnote->setMaxLength(100);
  // Read-only because it is a result: setButtons fills it with the total of the draft after each
  // reload.
  trksl = new TCurrencyEdit;
  trksl->setReadOnly(true);
  trksl->setMaximumWidth(120);
  h1b->addWidget(new QLabel(QStringLiteral("备注：")));
  h1b->addWidget(tnote, 1);
  h1b->addWidget(new QLabel(QStringLiteral("入库总数：")));
  h1b->addWidget(trksl);
  SetupGridColumns(gridDraft, draftColumnsJr());
  ShowRowCountFooter(gridDraft, QStringLiteral("g_sn"));

  // Pending.
  auto* p2 = new QWidget;
  cxPage->addTab(p2, QStringLiteral("待审核入库单"));
  auto* v2 = new QVBoxLayout(p2);
  auto* h2 = new QHBoxLayout;
  v2->addLayout(h2);
  tKey2 = new QLineEdit;
  tKey2->setMinimumWidth(150);
  h2->addWidget(new QLabel(QStringLiteral("单据号/仓库/备注：")));
  h2->addWidget(tKey2);
  auto* search2 = buttonJr(QStringLiteral("查询(F2)"), h2);
  auto* view2 = buttonJr(QStringLiteral("查看单据"), h2);
  auto* dele2 = buttonJr(QStringLiteral("删除单据"), h2);
  btn_Check = buttonJr(QStringLiteral("审核全部"), h2);
  auto* date2 = buttonJr(QStringLiteral("更改日期"), h2);
  auto* prin2 = buttonJr(QStringLiteral("打印"), h2);
  auto* export2 = buttonJr(QStringLiteral("导出"), h2);
  h2->addStretch();
  auto* exit2 = buttonJr(QStringLiteral("退出"), h2);
  gridPending = new TDataGrid(p2);
  v2->addWidget(gridPending, 1);
  auto* h2b = new QHBoxLayout;
  v2->addLayout(h2b);
  btnAdd = buttonJr(QStringLiteral("新增商品"), h2b);
  btnTab2Modi = buttonJr(QStringLiteral("修改商品"), h2b);
  btnDele = buttonJr(QStringLiteral("删除商品"), h2b);
  h2b->addStretch();
  gridPendingLines = new TDataGrid(p2);
  gridPendingLines->setFixedHeight(209);
  v2->addWidget(gridPendingLines);
  SetupGridColumns(gridPending, pendingColumnsJr());
  ShowRowCountFooter(gridPending, QStringLiteral("gl_djh"));
  SetupGridColumns(gridPendingLines, draftColumnsJr());
  ShowRowCountFooter(gridPendingLines, QStringLiteral("g_sn"));

  // Approved.
  auto* p3 = new QWidget;
  cxPage->addTab(p3, QStringLiteral("产品入库查询"));
  auto* v3 = new QVBoxLayout(p3);
  auto* h3 = new QHBoxLayout;
  v3->addLayout(h3);
  tdate1 = new TDateEdit(monthStartJr());
  tdate2 = new TDateEdit(QDate::currentDate());
  comCk3 = new QComboBox;
  comCk3->setMinimumWidth(110);
  tKey3 = new QLineEdit;
  tKey3->setMinimumWidth(120);
  h3->addWidget(new QLabel(QStringLiteral("开单日期：")));
  h3->addWidget(tdate1);
  h3->addWidget(new QLabel(QStringLiteral("至")));
  h3->addWidget(tdate2);
  // Choosing a range from the menu runs the search at once through this callback, so the user need
  // not press the search button.
  h3->addWidget(MakeDateMenuButton(p3, tdate1, tdate2, [this] { btnSearch3Click(); }, QueryDateMenuRange));
  h3->addWidget(new QLabel(QStringLiteral("仓库：")));
  h3->addWidget(comCk3);
  h3->addWidget(new QLabel(QStringLiteral("单据号：")));
  h3->addWidget(tKey3);
  h3->addStretch();
  auto* h3b = new QHBoxLayout;
  v3->addLayout(h3b);
  rDjb = new QRadioButton(QStringLiteral("单据表"));
  rHzb = new QRadioButton(QStringLiteral("汇总表"));
  rMxb = new QRadioButton(QStringLiteral("明细表"));
  // Checked before the toggled signals are connected further down, so building the page starts no
  // query.
  rDjb->setChecked(true);
  for (QRadioButton* r : {rDjb, rHzb, rMxb}) h3b->addWidget(r);
  h3b->addStretch();
  auto* search3 = buttonJr(QStringLiteral("查询(F2)"), h3b);
  auto* view3 = buttonJr(QStringLiteral("查看单据"), h3b);
  auto* prin3 = buttonJr(QStringLiteral("打印"), h3b);
  auto* export3 = buttonJr(QStringLiteral("导出"), h3b);
  btn_UnChk = buttonJr(QStringLiteral("取消审核"), h3b);
  auto* exit3 = buttonJr(QStringLiteral("退出"), h3b);
  // No columns are set here, unlike on the other pages, because btnSearch3Click lays out both
  // grids anew for the table chosen.
  gridQuery = new TDataGrid(p3);
  v3->addWidget(gridQuery, 1);
  lDjb = new QLabel;
  v3->addWidget(lDjb);
  gridQueryLines = new TDataGrid(p3);
  gridQueryLines->setFixedHeight(209);
  v3->addWidget(gridQueryLines);

  // Open order lines.
  auto* p4 = new QWidget;
  cxPage->addTab(p4, QStringLiteral("待入库单据查询"));
  auto* v4 = new QVBoxLayout(p4);
  auto* h4 = new QHBoxLayout;
  v4->addLayout(h4);
  tdate41 = new TDateEdit(monthStartJr());
  tdate42 = new TDateEdit(QDate::currentDate());
  tKey4 = new QLineEdit;
  tKey4->setMinimumWidth(140);
  h4->addWidget(new QLabel(QStringLiteral("开单日期：")));
  h4->addWidget(tdate41);
  h4->addWidget(new QLabel(QStringLiteral("至")));
  h4->addWidget(tdate42);
  h4->addWidget(MakeDateMenuButton(p4, tdate41, tdate42, [this] { btnSearch4Click(); }, QueryDateMenuRange));
  h4->addWidget(new QLabel(QStringLiteral("商品：")));
  h4->addWidget(tKey4);
  h4->addStretch();
  auto* search4 = buttonJr(QStringLiteral("查询(F2)"), h4);
  auto* zdrk4 = buttonJr(QStringLiteral("整单入库"), h4);
  auto* export4 = buttonJr(QStringLiteral("导出"), h4);
  auto* exit4 = buttonJr(QStringLiteral("退出"), h4);
  gridOpen = new TDataGrid(p4);
  v4->addWidget(gridOpen, 1);
  lg_name1 = new QLabel;
  v4->addWidget(lg_name1);
  gridMaterials = new TDataGrid(p4);
  gridMaterials->setFixedHeight(209);
  v4->addWidget(gridMaterials);
  SetupGridColumns(gridOpen, openColumnsJr());
  ShowRowCountFooter(gridOpen, QStringLiteral("gl_djh"));
  SetupGridColumns(gridMaterials, materialColumnsJr());
  ShowRowCountFooter(gridMaterials, QStringLiteral("pl_gsn"));

  // Wiring.
  barcode->onEnter = [this](const QString& code) { scanBarcode(code); };
  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { previewDraft(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  gridDraft->onDoubleClick = [this](int) { btnModiClick(); };
  // Connected after the field has received its first date. Code that sets the date later blocks
  // the signal, so the handler is meant for changes made by the user.
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
  connect(search2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(view2, &QPushButton::clicked, this, [this] {
    if (gridPending->currentRow() >= 0) previewSaved(gridPending->value(gridPending->currentRow(), QStringLiteral("gl_djh")).toString());
  });
  gridPending->onDoubleClick = [this](int row) { previewSaved(gridPending->value(row, QStringLiteral("gl_djh")).toString()); };
  connect(dele2, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(btn_Check, &QPushButton::clicked, this, [this] { btn_CheckClick(); });
  connect(date2, &QPushButton::clicked, this, [this] { btn_DateClick(); });
  connect(prin2, &QPushButton::clicked, this, [this] { printPendingList(); });
  connect(export2, &QPushButton::clicked, this, [this] { ExportShownList(gridPending); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
  gridPendingLines->onDoubleClick = [this](int) { btnTab2ModiClick(); };
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  gridPending->onCurrentRowChanged = [this](int) { setShList(); };
  // The menu is filled when it opens, so the approval right is looked up at that moment. It is the
  // same right, scjg 24, that enables the button for approving the whole list.
  gridPending->onContextMenu = [this](QMenu& menu, int) {
    if (gridPending->rowCount() == 0) return;
    menu.addAction(QStringLiteral("审核单据(&Y)"), this, [this] { btnRChkClick(); })->setEnabled(HasRight(QStringLiteral("scjg"), 24));
    menu.addAction(QStringLiteral("删除单据(&Z)"), this, [this] { btn_DeleClick(); });
  };
  connect(search3, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  // A change of choice makes two buttons toggle, the one going off and the one going on. Testing
  // on keeps that to a single search.
  for (QRadioButton* r : {rDjb, rHzb, rMxb})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) btnSearch3Click();
    });
  connect(view3, &QPushButton::clicked, this, [this] {
    const int row = gridQuery->currentRow();
    // Rows of the summary table stand for goods and carry no document number, so there is nothing
    // to preview from them.
    if (row >= 0 && !rHzb->isChecked()) previewSaved(gridQuery->value(row, QStringLiteral("gl_djh")).toString());
  });
  connect(prin3, &QPushButton::clicked, this, [this] { printQueryList(); });
  connect(export3, &QPushButton::clicked, this, [this] { ExportShownList(gridQuery); });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  gridQuery->onCurrentRowChanged = [this](int) { setRksp(); };
  connect(search4, &QPushButton::clicked, this, [this] { btnSearch4Click(); });
  connect(zdrk4, &QPushButton::clicked, this, [this] { btn_Zdrk4Click(); });
  connect(export4, &QPushButton::clicked, this, [this] { ExportShownList(gridOpen); });
  gridOpen->onCurrentRowChanged = [this](int) { setScjgd4(); };
  for (QPushButton* b : {exit2, exit3, exit4}) connect(b, &QPushButton::clicked, this, [this] { reject(); });
  // Pages 1 to 3 are searched again whenever they are opened, which picks up receipts saved or
  // approved meanwhile. Page 0 is left out because the entry tab reloads itself after each change
  // to the draft.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) btnSearch2Click();
    if (i == 2) btnSearch3Click();
    if (i == 3) btnSearch4Click();
  });
}

void TF_Cprk::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Empty when no warehouse is selected. btnOKClick relies on this to refuse a save without a
// warehouse.
QString TF_Cprk::warehouseKey() const { return comCk->currentIndex() < 0 ? QString() : ComboItemKey(comCk, comCk->currentIndex()); }

// Puts the window into its starting state. It runs on each show and again after btnOKClick has
// tried to save, so what is set here must also suit a window that has been in use.
void TF_Cprk::FormActivate() {
  ApplyFormFont(this);
  const TSessionState& s = Session();
  cxPage->blockSignals(true);
  cxPage->setCurrentIndex(0);
  cxPage->blockSignals(false);
  // Without the block, dateChanged would give the draft a number for the new date and reload the
  // grid before the number is settled further down.
  dateCg->blockSignals(true);
  dateCg->setDate(QDate::currentDate());
  dateCg->blockSignals(false);
  for (TDateEdit* d : {tdate1, tdate41}) d->setDate(monthStartJr());
  for (TDateEdit* d : {tdate2, tdate42}) d->setDate(QDate::currentDate());
  // If another table was chosen before, this toggles the button and so runs the search of page 3.
  // The dates are therefore set first.
  rDjb->setChecked(true);
  tnote->clear();
  tKey2->clear();
  // The number already held is passed in with today's date, and the result becomes the window's
  // draft number, which every later call for the draft uses.
  number_ = JrEntryNumber(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), number_);
  gldjh->setText(number_);
  // Refilling the combo loses the selection, so the handler is kept by name and looked up again. A
  // name no longer listed gives -1, which leaves the combo without a choice, and btnOKClick then
  // asks for a handler.
  const QString handler = comUser->currentText();
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  comUser->setCurrentIndex(comUser->findText(handler));
  // An operator bound to warehouses, unless an administrator, gets just those warehouses in both
  // combos. The entry for all warehouses is added in the other branch alone, so index 0 of comCk3
  // means all warehouses there and the operator's first warehouse here.
  if (s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole()) {
    FillWarehouseCombo(comCk, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                       QStringLiteral("where ") + WarehouseOperatorCond(), QStringLiteral("id"), QStringLiteral("ck_sn"),
                       {s.CurOperatorSn});
    FillWarehouseCombo(comCk3, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                       QStringLiteral("where ") + WarehouseOperatorCond(), QStringLiteral("id"), QStringLiteral("ck_sn"),
                       {s.CurOperatorSn});
  } else {
    FillLookupCombo(comCk, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(), QStringLiteral("id"),
                    QStringLiteral("ck_sn"));
    FillLookupComboWhereAllFirst(comCk3, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("所有仓库"),
                                 QString(), QStringLiteral("id"), QStringLiteral("ck_sn"));
  }
  // findText gives -1 when the default warehouse is not in the list, for example for a bound
  // operator. qMax turns that into 0, the first entry.
  comCk->setCurrentIndex(qMax(0, comCk->findText(DefaultWarehouseName())));
  comCk3->setCurrentIndex(0);
  // Right 23 covers entering and changing receipts, 24 approving and 34 taking an approval back.
  // The handlers for the lines of pending receipts test 23 themselves.
  const bool enter = HasRight(QStringLiteral("scjg"), 23);
  btnAddOld->setEnabled(enter);
  btnOK->setEnabled(enter);
  barcode->setVisible(enter);
  btn_Check->setEnabled(HasRight(QStringLiteral("scjg"), 24));
  btn_UnChk->setEnabled(HasRight(QStringLiteral("scjg"), 34));
  openGridViewData();
}

// Called after whatever changes the draft or its number, so that the grid, the buttons and the
// total agree with number_.
void TF_Cprk::openGridViewData() {
  fillJr(gridDraft, JrDraftLinesSql(number_), CurrentRowId(gridDraft));
  setButtons();
}

void TF_Cprk::setButtons() {
  const bool lines = gridDraft->rowCount() > 0;
  btnModi->setVisible(lines);
  btnDel->setVisible(lines);
  btnPrin->setVisible(lines && !IsTrueText(Session().NoPrintBeforeSave));
  // The lines were picked for one warehouse, and the save gives the whole receipt the warehouse in
  // the combo. It is therefore fixed as soon as a line exists and free again once the last one is
  // deleted.
  comCk->setEnabled(!lines);
  trksl->setValue(JrTotal(number_));
}

void TF_Cprk::scanBarcode(const QString& code) {
  if (!HasRight(QStringLiteral("scjg"), 23)) return;
  const TJrAddResult r = ScanJrBarcode(number_, code, warehouseKey(), dateCg->dateText());
  if (!r.refusal.isEmpty()) {
    ShowInfo(r.refusal);
    return;
  }
  // The scan may return another number than the one passed in, so it is taken over before the
  // reload, which lists the lines of number_.
  number_ = r.number;
  gldjh->setText(number_);
  openGridViewData();
  if (!barcode->actOpenEditor->isChecked()) return;
  // The editor opens on the line the code added, wherever the reload put it.
  for (int row = 0; row < gridDraft->rowCount(); ++row)
    if (gridDraft->value(row, QStringLiteral("id")).toLongLong() == r.lineId) {
      gridDraft->setCurrentRow(row);
      btnModiClick();
      return;
    }
}

void TF_Cprk::btnAddOldClick() {
  // F2 calls this without going through the button, so the enabled state, set from the user's
  // right, is tested here.
  if (!btnAddOld->isEnabled()) return;
  // The flags mean that the lines go to the draft, and that a whole order is offered while the
  // draft has no lines yet.
  TF_Cprk_Add add(number_, warehouseKey(), dateCg->dateText(), true, gridDraft->rowCount() == 0, this);
  RunModal(&add);
  // The result of the dialog does not matter here: number() holds either the number passed in or
  // the one a transfer returned, and the reload shows whatever was added.
  number_ = add.number();
  gldjh->setText(number_);
  openGridViewData();
}

void TF_Cprk::btnModiClick() {
  const int row = gridDraft->currentRow();
  if (row < 0) return;
  TF_Cprk_Sele sele(gridDraft->value(row, QStringLiteral("id2")).toLongLong(),
                    gridDraft->value(row, QStringLiteral("sc_flag")).toInt(), warehouseKey(),
                    gridDraft->value(row, QStringLiteral("sc_sl")).toDouble(), this);
  if (RunModal(&sele) != QDialog::Accepted) return;
  // The change is tied to the draft's number as well as the line's id, and false means it was not
  // made. The reload that follows shows the stored quantity in both cases.
  if (!ChangeJrLineQty(TLineScope::Draft(number_), gridDraft->value(row, QStringLiteral("id")).toLongLong(), sele.quantity()))
    ShowInfo(LineGateRefusedText());
  openGridViewData();
}

void TF_Cprk::btnDelClick() {
  const int row = gridDraft->currentRow();
  if (row < 0) return;
  if (!AskYesNo(QStringLiteral("您确定要删除当前选中的产品吗！"))) return;
  DeleteJrDraftLine(gridDraft->value(row, QStringLiteral("id")).toLongLong());
  openGridViewData();
}

// Asks before a date in the future is accepted, then moves the draft to the new date.
void TF_Cprk::dateChanged() {
  const QString day = dateCg->dateText();
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Comparing as text works because yyyy-MM-dd sorts like the dates themselves: "2024-10-02" is
  // greater than "2024-09-30". Today's date passes without a question.
  if (day > today &&
      !AskYesNo(QStringLiteral("您选择的日期：") + day + QStringLiteral("，") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("大于计算机的当前日期：") + today + QStringLiteral("，") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("确认继续吗？"))) {
    // Putting today's date back would otherwise call this handler a second time.
    dateCg->blockSignals(true);
    dateCg->setDate(QDate::currentDate());
    dateCg->blockSignals(false);
    return;
  }
  // The draft may get another number with its new date, so the label and the grid follow the
  // returned one.
  number_ = RedateJrDraft(number_, day);
  gldjh->setText(number_);
  openGridViewData();
}

// Returns true only when the receipt was saved. reject() depends on this: after a missing handler,
// a declined question or a refused save, the window must stay open with its draft.
bool TF_Cprk::btnOKClick() {
  if (!btnOK->isEnabled()) return false;
  if (gridDraft->rowCount() == 0) {
    ShowInfo(kJrEmpty);
    return false;
  }
  if (comUser->currentIndex() < 0 || comUser->currentText().isEmpty()) {
    ShowInfo(kJrNoHandler);
    return false;
  }
  if (warehouseKey().isEmpty()) {
    ShowInfo(kJrNoWarehouse);
    return false;
  }
  // The setting is read once and decides both the wording of the question and the flag given to
  // SaveJr, so the user confirms exactly what is then done.
  const bool approve = IsTrueText(Session().ApproveOnSave);
  const QString ask =
      approve ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产查询”功能中取消审核！")
              : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的入库单，可以在“待审核入\r\n\r\n库单”面板中，进行修改及审核操作！");
  if (!AskYesNo(ask)) return false;
  const QString r =
      SaveJr({number_, dateCg->dateText(), warehouseKey(), ComboItemKey(comUser, comUser->currentIndex()), tnote->text()},
             approve);
  if (!r.isEmpty()) ShowInfo(r);
  // Starts the next entry with its number, date and note. The return value is taken from r, since
  // the fields have been reset by now.
  FormActivate();
  return r.isEmpty();
}

void TF_Cprk::previewDraft() {
  if (gridDraft->rowCount() == 0) return;
  try {
    TReport report;
    // The header of a draft is not saved yet, so its values come from the controls, in the order
    // prepareReceiptPrintJr expects.
    prepareReceiptPrintJr(report, number_, {comCk->currentText(), comUser->currentText(), dateCg->dateText(), tnote->text()});
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cprk::previewSaved(const QString& number) {
  if (number.isEmpty()) return;
  try {
    TReport report;
    // The empty list makes the print take its header from the saved receipt and not from the entry
    // tab.
    prepareReceiptPrintJr(report, number, {});
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// The lines are loaded explicitly, because a reload may leave the current row where it was while
// its document has changed.
void TF_Cprk::btnSearch2Click() {
  fillJr(gridPending, JrPendingSql(tKey2->text()), CurrentRowId(gridPending));
  setShList();
}

// Shows the lines of the current pending receipt, with an empty number when no row is current. The
// three line buttons need at least one receipt in the list and the right to enter.
void TF_Cprk::setShList() {
  const int row = gridPending->currentRow();
  fillJr(gridPendingLines, JrLinesSql(row < 0 ? QString() : gridPending->value(row, QStringLiteral("gl_djh")).toString()),
         CurrentRowId(gridPendingLines));
  const bool any = gridPending->rowCount() > 0;
  for (QPushButton* b : {btnAdd, btnTab2Modi, btnDele}) b->setEnabled(any && HasRight(QStringLiteral("scjg"), 23));
}

// The shared stock-move routine does the approval; this window supplies the kind of document and
// the name of its date field. The list is reloaded only if the routine reports a change, as in the
// two handlers below.
void TF_Cprk::btnRChkClick() {
  if (ApproveSelectedStockMove(ProcessingReceiptSide(), gridPending, QStringLiteral("sc_rq"))) btnSearch2Click();
}

void TF_Cprk::btn_CheckClick() {
  if (ApproveListedStockMoves(ProcessingReceiptSide(), gridPending, QStringLiteral("sc_rq"))) btnSearch2Click();
}

void TF_Cprk::btn_DeleClick() {
  if (DeleteSelectedPendingStockMove(ProcessingReceiptSide(), gridPending)) btnSearch2Click();
}

void TF_Cprk::btn_DateClick() {
  const int row = gridPending->currentRow();
  if (row < 0 || !HasRight(QStringLiteral("scjg"), 23)) return;
  const QString number = gridPending->value(row, QStringLiteral("gl_djh")).toString();
  // The dialog reports through the session: ModiDateKind is cleared before it opens, and still
  // empty afterwards means the user gave up. It is cleared again after the test so that the value
  // does not reach the next use.
  Session().ModiDateKind.clear();
  TF_ModiDate dlg(this);
  dlg.setDocument(number, gridPending->value(row, QStringLiteral("sc_rq")).toString(),
                  gridPending->value(row, QStringLiteral("sc_note")).toString());
  RunModal(&dlg);
  if (Session().ModiDateKind.isEmpty()) return;
  Session().ModiDateKind.clear();
  QString moved;
  try {
    // A new date can bring a new document number, so the number returned is kept to find the
    // receipt again in the reloaded list.
    moved = ChangeJrDate(number, dlg.gldjh->text(), dlg.dateCg->dateText(), dlg.tnote->text());
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return;
  }
  btnSearch2Click();
  for (int r = 0; r < gridPending->rowCount(); ++r)
    if (gridPending->value(r, QStringLiteral("gl_djh")).toString() == moved) gridPending->setCurrentRow(r);
  // Document numbers may just have changed, so the entry tab works out its own draft number again
  // and reloads.
  number_ = JrEntryNumber(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), number_);
  gldjh->setText(number_);
  openGridViewData();
}

// Adds lines to a receipt already saved, so warehouse and date come from that receipt's row and
// not from the entry tab. Both flags are false: the lines do not go to the draft, and no whole
// order is offered.
void TF_Cprk::btnAddClick() {
  const int row = gridPending->currentRow();
  if (row < 0 || !HasRight(QStringLiteral("scjg"), 23)) return;
  const QString number = gridPending->value(row, QStringLiteral("gl_djh")).toString();
  TF_Cprk_Add add(number, gridPending->value(row, QStringLiteral("ck_sn")).toString(),
                  gridPending->value(row, QStringLiteral("sc_rq")).toString(), false, false, this);
  RunModal(&add);
  // The header keeps its own total, which is brought up to date before the list is read again.
  // This also runs when the picker was left without adding anything.
  UpdateJrTotals(number);
  btnSearch2Click();
}

// Needs a current row in both grids: the line gives the order line and the quantity, the header
// above it the document number and the warehouse whose stock the dialog shows.
void TF_Cprk::btnTab2ModiClick() {
  const int row = gridPendingLines->currentRow();
  const int head = gridPending->currentRow();
  if (row < 0 || head < 0 || !HasRight(QStringLiteral("scjg"), 23)) return;
  TF_Cprk_Sele sele(gridPendingLines->value(row, QStringLiteral("id2")).toLongLong(),
                    gridPendingLines->value(row, QStringLiteral("sc_flag")).toInt(),
                    gridPending->value(head, QStringLiteral("ck_sn")).toString(),
                    gridPendingLines->value(row, QStringLiteral("sc_sl")).toDouble(), this);
  if (RunModal(&sele) != QDialog::Accepted) return;
  // The pending scope names the receipt, as the draft scope does on the entry tab, so that the
  // line is changed as part of this document.
  if (!ChangeJrLineQty(TLineScope::Pending(gridPending->value(head, QStringLiteral("gl_djh")).toString()),
                       gridPendingLines->value(row, QStringLiteral("id")).toLongLong(), sele.quantity()))
    ShowInfo(LineGateRefusedText());
  btnSearch2Click();
}

void TF_Cprk::btnDeleClick() {
  const int row = gridPendingLines->currentRow();
  const int head = gridPending->currentRow();
  if (row < 0 || head < 0 || !HasRight(QStringLiteral("scjg"), 23)) return;
  if (!AskYesNo(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
  try {
    // There are two ways to be refused: false leads to the general text, while a WriteRefusal
    // brings its own message. Other exceptions are not caught here. The reload runs after each of
    // these outcomes.
    if (!DeleteJrPendingLine(gridPending->value(head, QStringLiteral("gl_djh")).toString(),
                             gridPendingLines->value(row, QStringLiteral("id")).toLongLong()))
      ShowInfo(LineGateRefusedText());
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
  }
  btnSearch2Click();
}

// One pair of grids serves three tables, so the columns are laid out before each fill, according
// to the radio button.
void TF_Cprk::btnSearch3Click() {
  TJrFilter f;
  f.from = tdate1->dateText();
  f.to = tdate2->dateText();
  f.key = tKey3->text();
  // With nothing selected "-1" is sent, so that a missing choice is not passed on as an empty key.
  f.warehouse = comCk3->currentIndex() < 0 ? QStringLiteral("-1") : ComboItemKey(comCk3, comCk3->currentIndex());
  if (rDjb->isChecked()) {
    SetupGridColumns(gridQuery, approvedColumnsJr());
    SetupGridColumns(gridQueryLines, draftColumnsJr());
    fillJr(gridQuery, JrDocumentsSql(f));
  } else if (rHzb->isChecked()) {
    SetupGridColumns(gridQuery, summaryColumnsJr());
    SetupGridColumns(gridQueryLines, detailColumnsJr());
    fillJr(gridQuery, JrSummarySql(f));
  } else {
    SetupGridColumns(gridQuery, detailColumnsJr());
    fillJr(gridQuery, JrDetailsSql(f));
  }
  // The counted column must exist in the layout just set: summary rows have g_sn but no gl_djh,
  // and the lower grid has it the other way round.
  ShowRowCountFooter(gridQuery, rHzb->isChecked() ? QStringLiteral("g_sn") : QStringLiteral("gl_djh"));
  ShowRowCountFooter(gridQueryLines, rHzb->isChecked() ? QStringLiteral("gl_djh") : QStringLiteral("g_sn"));
  // The detail table already shows each line, so it has no lower grid, and setRksp returns early
  // for it.
  gridQueryLines->setVisible(!rMxb->isChecked());
  lDjb->setVisible(!rMxb->isChecked());
  setRksp();
}

void TF_Cprk::setRksp() {
  const int row = gridQuery->currentRow();
  if (rMxb->isChecked()) return;
  if (rDjb->isChecked()) {
    const QString number = row < 0 ? QString() : gridQuery->value(row, QStringLiteral("gl_djh")).toString();
    lDjb->setText(row < 0 ? QString() : number + QStringLiteral(" ") + gridQuery->value(row, QStringLiteral("ck_name")).toString());
    fillJr(gridQueryLines, JrLinesSql(number));
    return;
  }
  // The filter is built again from the same controls as in btnSearch3Click, so that the receipts
  // listed for one goods item follow the conditions of the summary. A condition added there is
  // needed here too.
  TJrFilter f;
  f.from = tdate1->dateText();
  f.to = tdate2->dateText();
  f.key = tKey3->text();
  f.warehouse = comCk3->currentIndex() < 0 ? QStringLiteral("-1") : ComboItemKey(comCk3, comCk3->currentIndex());
  lDjb->setText(row < 0 ? QString() : gridQuery->value(row, QStringLiteral("g_name")).toString());
  fillJr(gridQueryLines, JrGoodsLinesSql(f, row < 0 ? QString() : gridQuery->value(row, QStringLiteral("g_sn")).toString()));
}

// Prints the rows taken from the grid, without another query here. The list code tells the print
// which of the lists it is, and an empty grid prints nothing.
void TF_Cprk::printList(const QString& list, const TDataGrid* grid, const QString& from, const QString& to) {
  if (grid->rowCount() == 0) return;
  try {
    TReport report;
    PrepareStockMoveListPrint(report, ProcessingReceiptSide(), list, grid->fields(), ListRowsForPrint(grid), from, to);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Cprk::printPendingList() { printList(QStringLiteral("dsh"), gridPending); }

void TF_Cprk::printQueryList() {
  // The code must belong to the table now in gridQuery, so it follows the same radio buttons that
  // chose the columns.
  printList(rDjb->isChecked()   ? QStringLiteral("djb")
            : rHzb->isChecked() ? QStringLiteral("hzb")
                                : QStringLiteral("mxb"),
            gridQuery, tdate1->dateText(), tdate2->dateText());
}

void TF_Cprk::btn_UnChkClick() {
  // The last argument tells the routine whether the grid shows the document table, where one row
  // stands for one receipt.
  if (UnapproveSelectedStockMove(ProcessingReceiptSide(), gridQuery, rDjb->isChecked())) btnSearch3Click();
}

void TF_Cprk::btnSearch4Click() {
  TJrFilter f;
  f.from = tdate41->dateText();
  f.to = tdate42->dateText();
  f.key = tKey4->text();
  fillJr(gridOpen, JrOpenOrderLinesSql(f), CurrentRowId(gridOpen));
  setScjgd4();
}

// The materials depend on the order and the goods together, since one order can contain several
// products. Without a current row both are passed empty.
void TF_Cprk::setScjgd4() {
  const int row = gridOpen->currentRow();
  lg_name1->setText(row < 0 ? QString() : gridOpen->value(row, QStringLiteral("g_name")).toString());
  fillJr(gridMaterials, JrOrderMaterialsSql(row < 0 ? QString() : gridOpen->value(row, QStringLiteral("gl_djh")).toString(),
                                            row < 0 ? QString() : gridOpen->value(row, QStringLiteral("g_sn")).toString()));
}

// Takes all of an order into the entry tab's draft, with the date set there, and then shows that
// tab. A refusal leaves the draft number, the combos and the page as they are.
void TF_Cprk::btn_Zdrk4Click() {
  const int row = gridOpen->currentRow();
  if (row < 0 || !HasRight(QStringLiteral("scjg"), 23)) return;
  const QString order = gridOpen->value(row, QStringLiteral("gl_djh")).toString();
  const TJrAddResult taken = TakeWholeJrOrder(number_, order, dateCg->dateText());
  if (!taken.refusal.isEmpty()) return ShowInfo(taken.refusal);
  number_ = taken.number;
  gldjh->setText(number_);
  // The receipt takes over the warehouse and handler of the order. The combos are searched by
  // name, so the keys are first turned into names; one that is not listed leaves its combo without
  // a choice, and the save then asks for it.
  const QStringList wh = JrOrderWarehouseHandler(order);
  comCk->setCurrentIndex(comCk->findText(QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=?"), {wh.value(0)})));
  comUser->setCurrentIndex(comUser->findText(QueryScalar(QStringLiteral("select u_name from tzb_user where u_sn=?"), {wh.value(1)})));
  openGridViewData();
  // Done last, when the draft is complete. Switching to page 0 starts no search.
  cxPage->setCurrentIndex(0);
}

// F5 is consumed on the other pages too, without effect. Keys not handled here go to QDialog,
// where Esc ends in reject() and so in the question about the draft.
void TF_Cprk::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F5:
      if (cxPage->currentIndex() == 0) btnOKClick();
      return;
    case Qt::Key_F2:
      if (cxPage->currentIndex() == 0) btnAddOldClick();
      if (cxPage->currentIndex() == 1) btnSearch2Click();
      if (cxPage->currentIndex() == 2) btnSearch3Click();
      if (cxPage->currentIndex() == 3) btnSearch4Click();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// The exit buttons, Esc and closing the window all arrive here, so this is the one place that
// looks after an unsaved draft. Cancel keeps the window open, yes closes it only if the save
// succeeds, and no discards the draft before closing.
void TF_Cprk::reject() {
  if (gridDraft->rowCount() > 0) {
    const MsgResult r = AskYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"));
    if (r == MsgResult::Cancel) return;
    if (r == MsgResult::Yes) {
      if (!btnOKClick()) return;
    } else {
      DiscardJrDraft(number_);
    }
  }
  QDialog::reject();
}

// Also registers the sales plan and tracking windows, so a single call at startup makes all of
// them available.
void RegisterProcessingReceiptForms() {
  RegisterForm(QStringLiteral("TF_Cprk"), [](QWidget* o) -> QDialog* { return new TF_Cprk(o); });
  RegisterSalesPlanForms();
  RegisterTrackingForms();
}
