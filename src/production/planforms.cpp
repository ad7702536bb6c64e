// The plan window (TF_Plan).
#include "production/planforms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/partnerpanel.h"
#include "document/pickerclasspage.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "production/bomforms.h"
#include "production/planlogic.h"
#include "production/linedialogs.h"
#include "production/prodprint.h"

namespace planforms {

void ExportPlanGrid(const TDataGrid* grid, const QString& filter) { ExportListToChosenFile(grid, filter); }

// Shows a stored plan. An empty number, as when no row is selected, does nothing, so callers pass
// the grid's value without testing it.
void PreviewPlan(const QString& number, QWidget* owner) {
  if (number.isEmpty()) return;
  try {
    TReport report;
    PreparePlanPrint(report, number);
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  // Reached after a failure too, because the catch block does not return. The query belongs to the
  // shared data module and would otherwise stay open after the preview.
  F_DataModule->Q_GoodsPrin.close();
}

QLineEdit* PlanSafeEdit(QWidget* parent, int maxLength = 0) {
  auto* e = new QLineEdit(parent);
  // The limit is set only when it is positive, since setMaxLength(0) would let the field take no
  // text at all. Leaving the argument out keeps Qt's own default.
  if (maxLength > 0) e->setMaxLength(maxLength);
  DropUnsafeTyping(e);
  return e;
}

// One hit in any of the four fields is enough, and case is ignored. An empty text would match
// every row, so the search box removes the filter instead of calling this with nothing.
bool PlanRowMatches(const TDataGrid* grid, int row, const QString& text) {
  for (const char* f : {"g_name", "g_jm", "g_sn", "gg_name"})
    if (grid->value(row, QString::fromLatin1(f)).toString().contains(text, Qt::CaseInsensitive)) return true;
  return false;
}

QList<TColumnSpec> DraftColumns() {
  // The names are the fields of the draft statement. modifyLine reads g_sn, jg_sl and jg_bz back
  // from the same grid, so renaming a field means changing it there too.
  return {{"g_sn", "产品编号", 100},
          {"g_name", "产品名称", 200},
          {"dw_name", "单位", 50},
          {"gg_name", "规格型号", 100},
          {"jg_sl", "计划生产数量", 100, ColumnKind::Qty, false, true},
          {"jg_cb", "生产成本", 90, ColumnKind::Money},
          {"jg_zcb", "产品总成本", 100, ColumnKind::Money, false, true},
          {"jg_bz", "备注", 160}};
}

// A date range row with the quick ranges menu.
QHBoxLayout* DateRow(QWidget* parent, TDateEdit*& from, TDateEdit*& to, const std::function<void()>& search) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("开单日期："), parent));
  // Both pointers are references to the caller's members and must be set before the menu button
  // below receives them. Today is only a first value: fillLists later sets the whole month.
  from = new TDateEdit(QDate::currentDate(), parent);
  to = new TDateEdit(QDate::currentDate(), parent);
  row->addWidget(from);
  row->addWidget(new QLabel(QStringLiteral("至"), parent));
  row->addWidget(to);
  // "本月" runs to the month's last day here (plans are dated ahead).
  row->addWidget(MakeDateMenuButton(parent, from, to, search, [](int item, const QDate& today) {
    // Only item 5 is replaced; the other items keep the common ranges. On 10 February 2024 it
    // gives 1 to 29 February, with the length taken from daysInMonth so that leap years come out
    // right.
    if (item == 5) return qMakePair(QDate(today.year(), today.month(), 1),
                                    QDate(today.year(), today.month(), today.daysInMonth()));
    return QueryDateMenuRange(item, today);
  }));
  return row;
}

}  // namespace planforms

using namespace planforms;

// ============================================================ product-line dialog

TF_Plan_Sele::TF_Plan_Sele(const TPlanLineDialogInput& in, QWidget* owner) : QDialog(owner), in_(in) {
  // The same dialog serves a new staged product, a staged product being changed, and a line of an
  // entered or a pending plan. The constructor treats them alike; the mode matters only when OK is
  // pressed.
  setObjectName(QStringLiteral("F_Plan_Sele"));
  setWindowTitle(QStringLiteral("计划产品设置"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(ProductionGoodsInfo(in.product, this));
  auto* f = new QGridLayout;
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tsl->setValue(in.qty);
  tnote = PlanSafeEdit(this, 64);
  tnote->setText(in.note);
  f->addWidget(new QLabel(QStringLiteral("计划生产数量："), this), 0, 0);
  f->addWidget(tsl, 0, 1);
  f->addWidget(new QLabel(QStringLiteral("备　注："), this), 1, 0);
  f->addWidget(tnote, 1, 1);
  v->addLayout(f);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  tsl->setFocus();
}

// Each branch yields a refusal text that is empty on success, and an exception is turned into the
// same kind of text. Either way the dialog stays open with the typed values and the focus returns
// to the quantity.
void TF_Plan_Sele::btnOKClick() {
  QString refusal;
  try {
    switch (in_.mode) {
      // A product not yet staged has no row, so it is identified by its goods code; the next case
      // changes an existing staged row by its id.
      case PlanLineMode::StageAdd: refusal = StagePlanProduct(in_.product, tsl->value(), tnote->text()); break;
      case PlanLineMode::StageModify: refusal = RestagePlanProduct(in_.id, tsl->value(), tnote->text()); break;
      // Entered and pending lines go through the same function, and its last argument is true only
      // for a pending plan.
      case PlanLineMode::EntryLine:
      case PlanLineMode::PendingLine:
        refusal = ChangePlanLine(in_.number, in_.id, tsl->value(), tnote->text(), in_.mode == PlanLineMode::PendingLine);
        break;
    }
  } catch (const std::exception& e) {
    refusal = ExceptionText(e);
  }
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    tsl->setFocus();
    return;
  }
  accept();
}

void TF_Plan_Sele::keyPressEvent(QKeyEvent* e) {
  // F5 does the same as the OK button. The other keys go to QDialog, which turns Escape into a
  // reject.
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}

// Callers set EditMode in the session before calling, and this function adds the goods code before
// the dialog is built. It returns true only when the dialog was accepted, so callers can skip
// their reload after a cancel.
bool RunPlanLineDialog(const TPlanLineDialogInput& in, QWidget* owner) {
  TSessionState& s = Session();
  s.PickedGoodsSn = in.product;
  TF_Plan_Sele dlg(in, owner);
  const bool ok = RunModal(&dlg) == QDialog::Accepted;
  // Both values describe this one dialog run. They are cleared after OK and after cancel, so the
  // next dialog does not start with an old product or mode; a caller must set EditMode again each
  // time.
  s.PickedGoodsSn.clear();
  s.EditMode.clear();
  return ok;
}

// ============================================================ product dialog

TF_Plan_Add::TF_Plan_Add(const QString& number, const QString& date, bool pendingPlan, QWidget* owner)
    : QDialog(owner), number_(number), date_(date), pending_(pendingPlan) {
  // Products chosen on the left are first staged in the operator's temporary rows shown on the
  // right. They reach the plan together when OK commits them, and cancelling can still drop them
  // all.
  setObjectName(QStringLiteral("F_Plan_Add"));
  setWindowTitle(QStringLiteral("添加计划产品"));
  ApplyFormFont(this);
  resize(1180, 640);
  auto* h = new QHBoxLayout(this);
  auto* left = new QGroupBox(QStringLiteral("查询商品列表"), this);
  auto* lv = new QVBoxLayout(left);
  auto* hint = new QLabel(QStringLiteral("请输入商品编号或名称查询商品,查询到商品后添加到右边所选商品"), left);
  hint->setStyleSheet(QStringLiteral("color:#003399"));
  lv->addWidget(hint);
  auto* search = new QHBoxLayout;
  tkey = PlanSafeEdit(left);
  search->addWidget(tkey, 1);
  rAll = new QRadioButton(QStringLiteral("成品和半成品"), left);
  rCp = new QRadioButton(QStringLiteral("成品"), left);
  rBcp = new QRadioButton(QStringLiteral("半成品"), left);
  auto* group = new QButtonGroup(this);
  for (QRadioButton* r : {rAll, rCp, rBcp}) {
    group->addButton(r);
    search->addWidget(r);
    // The clicked signal fires on a user's click but not on setChecked. The preselection below
    // therefore does not start a reload while the tabs, the tree and the grids do not exist yet.
    connect(r, &QRadioButton::clicked, this, [this] { reloadCandidates(); });
  }
  rAll->setChecked(true);
  lv->addLayout(search);
  // "商品清单" lists every candidate; "商品列表" shows the class tree beside the list and limits
  // the list to the chosen class.
  tabs = new QTabBar(left);
  // The order of the tabs matters: index 1 means the list limited by class, both in the tab
  // handler and in reloadCandidates. That handler is connected only after the widgets it touches
  // have been made.
  tabs->addTab(QStringLiteral("商品清单"));
  tabs->addTab(QStringLiteral("商品列表"));
  lv->addWidget(tabs);
  const QList<TColumnSpec> cols = {{"g_sn", "商品编号", 90},  {"g_name", "商品名称", 150}, {"dw_name", "单位", 45},
                                   {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50},
                                   {"g_kc", "库存数", 70, ColumnKind::Qty}};
  auto* listRow = new QHBoxLayout;
  classTree = new QTreeWidget(left);
  classTree->setHeaderHidden(true);
  classTree->setMaximumWidth(170);
  // Tab 0 is the first one shown and has no class tree, so the tree starts hidden and the tab
  // handler shows it for page 1.
  classTree->hide();
  listRow->addWidget(classTree);
  gridCandidates = new TDataGrid(left);
  SetupGridColumns(gridCandidates, cols);
  ShowRowCountFooter(gridCandidates, QStringLiteral("g_sn"));
  listRow->addWidget(gridCandidates, 1);
  lv->addLayout(listRow, 3);
  lv->addWidget(new QLabel(QStringLiteral("配料明细："), left));
  // This grid follows the current candidate: showCandidateBom refills it after a row change, a
  // reload or a new search text.
  gridBom = new TDataGrid(left);
  SetupGridColumns(gridBom, {{"pl_gsn", "配料编号", 90},
                             {"g_name", "配料名称", 140},
                             {"ck_name", "仓库", 70},
                             {"dw_name", "单位", 45},
                             {"gg_name", "规格型号", 70},
                             {"color_name", "颜色", 45},
                             {"pl_sl", "配料数量", 70, ColumnKind::Qty}});
  lv->addWidget(gridBom, 2);
  auto* btnAdd = MakeButton(QStringLiteral("加入所选商品"), left);
  lv->addWidget(btnAdd, 0, Qt::AlignRight);
  h->addWidget(left, 5);

  auto* right = new QGroupBox(QStringLiteral("所选商品"), this);
  auto* rv = new QVBoxLayout(right);
  gridStaged = new TDataGrid(right);
  // btnModiClick reads g_sn and ts_sl back from these columns. It also reads ts_note, which has no
  // column here, so the staged rows must keep supplying that field.
  SetupGridColumns(gridStaged, {{"g_sn", "产品编号", 90},
                                {"g_name", "产品名称", 140},
                                {"dw_name", "单位", 45},
                                {"gg_name", "规格型号", 70},
                                {"ts_dj", "生产成本", 75, ColumnKind::Money},
                                {"ts_sl", "数量", 65, ColumnKind::Qty, false, true},
                                {"ts_zje", "生产总成本", 85, ColumnKind::Money, false, true}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_sn"));
  rv->addWidget(gridStaged, 1);
  auto* row = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), right);
  auto* modi = MakeButton(QStringLiteral("修改(F9)"), right);
  auto* del = MakeButton(QStringLiteral("删除(Del)"), right);
  auto* cancel = MakeButton(QStringLiteral("取消(Esc)"), right);
  for (QPushButton* b : {ok, modi, del, cancel}) row->addWidget(b);
  rv->addLayout(row);
  h->addWidget(right, 4);

  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(modi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(del, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // Typing filters the rows already loaded and runs no new candidate query. The materials are
  // refreshed afterwards, because the filter can hide the product they belong to.
  connect(tkey, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString text = t.trimmed();
    if (text.isEmpty()) gridCandidates->setFilter({});
    else gridCandidates->setFilter([this, text](int r) { return PlanRowMatches(gridCandidates, r, text); });
    showCandidateBom();
  });
  connect(tabs, &QTabBar::currentChanged, this, [this](int page) {
    classTree->setVisible(page == 1);
    reloadCandidates();
  });
  // Choosing a class reloads the candidates, with the class code taken from the item's UserRole
  // data rather than from its caption.
  connect(classTree, &QTreeWidget::currentItemChanged, this, [this] { reloadCandidates(); });
  gridCandidates->onCurrentRowChanged = [this](int) { showCandidateBom(); };
  gridCandidates->onDoubleClick = [this](int) { btnAddClick(); };
  gridStaged->onDoubleClick = [this](int) { btnModiClick(); };

  FillClassTree(classTree);
  // Staged rows left from an earlier run must go before the first load; otherwise they would
  // appear on the right and be committed to this plan by OK.
  ClearOperatorTemp();
  reloadCandidates();
  reloadStaged();
}

void TF_Plan_Add::reloadCandidates() {
  // The three buttons form one exclusive group, so neither of these two being checked means that
  // finished and semi-finished products are both wanted.
  const BomProductType type = rCp->isChecked() ? BomProductType::Finished
                              : rBcp->isChecked() ? BomProductType::SemiFinished
                                                  : BomProductType::All;
  QTreeWidgetItem* cls = classTree->currentItem();
  TQuery q;
  // The class code is passed on either tab, and the flag before it says whether the class tab is
  // active. With no item selected the code is empty.
  PlanCandidates(q, type, number_, tabs->currentIndex() == 1, cls ? cls->data(0, Qt::UserRole).toString() : QString());
  FillGrid(gridCandidates, std::move(q));
  // Refilling can change the current row, so the materials are read again for whichever product is
  // current now.
  showCandidateBom();
}

void TF_Plan_Add::showCandidateBom() {
  const int r = gridCandidates->currentRow();
  // A current row can remain while the search text hides all rows, so the visible rows are tested
  // as well. With no product to show, the materials grid is emptied instead of keeping the last
  // product's materials.
  if (r < 0 || gridCandidates->shownRows().empty()) return gridBom->clearData();
  TQuery q;
  PlanCandidateBom(q, gridCandidates->value(r, QStringLiteral("g_sn")).toString());
  FillGrid(gridBom, std::move(q));
}

void TF_Plan_Add::reloadStaged() {
  TQuery q;
  StagedPlanProducts(q);
  // The id of the current row is handed to the refill so that the selection can stay on the same
  // staged product after a change.
  FillGrid(gridStaged, std::move(q), CurrentRowId(gridStaged));
}

void TF_Plan_Add::btnAddClick() {
  const int r = gridCandidates->currentRow();
  // The same test as in showCandidateBom: with all rows filtered out, neither the button nor a
  // double click may stage a product the user cannot see.
  if (r < 0 || gridCandidates->shownRows().empty()) return;
  TPlanLineDialogInput in;
  in.mode = PlanLineMode::StageAdd;
  in.product = gridCandidates->value(r, QStringLiteral("g_sn")).toString();
  // Set just before the call because RunPlanLineDialog clears it at its end. Quantity and note are
  // left at the defaults of the input structure.
  Session().EditMode = QStringLiteral("plan_add");
  if (!RunPlanLineDialog(in, this)) return;
  reloadStaged();
  // Staging and unstaging a product reload both lists; changing a staged quantity in btnModiClick
  // reloads only the right one.
  reloadCandidates();
}

void TF_Plan_Add::btnModiClick() {
  const int r = gridStaged->currentRow();
  if (r < 0) return;
  TPlanLineDialogInput in;
  in.mode = PlanLineMode::StageModify;
  // The staged row's id decides which row RestagePlanProduct changes. The product code is passed
  // along for the information shown at the top of the dialog.
  in.id = CurrentRowId(gridStaged);
  in.product = gridStaged->value(r, QStringLiteral("g_sn")).toString();
  in.qty = gridStaged->value(r, QStringLiteral("ts_sl")).toDouble();
  in.note = gridStaged->value(r, QStringLiteral("ts_note")).toString();
  Session().EditMode = QStringLiteral("plan_modi");
  if (RunPlanLineDialog(in, this)) reloadStaged();
}

void TF_Plan_Add::btnDelClick() {
  const qint64 id = CurrentRowId(gridStaged);
  // An id of 0 means that no staged row is current. It is tested first, so the question appears
  // only when there is something to delete.
  if (!id || !AskYesNo(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
  UnstagePlanProduct(id);
  reloadStaged();
  reloadCandidates();
}

void TF_Plan_Add::btnOKClick() {
  try {
    // The commit returns the plan's number, which may differ from the one passed in, and the plan
    // window reads it after the dialog closes. On an exception the dialog stays open and the
    // number is unchanged.
    number_ = CommitStagedPlanProducts(number_, date_, pending_);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  // Marks the staged products as dealt with, so that a reject arriving after this point does not
  // ask about saving them.
  closing_ = true;
  accept();
}

// The cancel button, Escape and closing the window all arrive here. With staged products, Cancel
// keeps the dialog open, Yes commits through btnOKClick and No clears the staged rows before
// closing. A failed commit after Yes leaves the dialog open too.
void TF_Plan_Add::reject() {
  if (!closing_ && StagedPlanCount() > 0) {
    const MsgResult a = AskYesNoCancel(QStringLiteral("所选商品还未保存，是否保存？"));
    if (a == MsgResult::Cancel) return;
    if (a == MsgResult::Yes) return btnOKClick();
    ClearOperatorTemp();
  }
  QDialog::reject();
}

void TF_Plan_Add::keyPressEvent(QKeyEvent* e) {
  // A key arrives here only when the focused control did not take it, so Delete pressed in the
  // search field edits its text and does not unstage a product.
  switch (e->key()) {
    case Qt::Key_F5: return btnOKClick();
    case Qt::Key_F9: return btnModiClick();
    case Qt::Key_Delete: return btnDelClick();
    case Qt::Key_Escape: return reject();
    default: QDialog::keyPressEvent(e);
  }
}

// ============================================================ the plan window

TF_Plan::TF_Plan(QWidget* owner) : TDocWindow(owner) {
  // The window is described completely in this spec and then created by one call of build. Members
  // bound with Into receive their controls there, so code in this constructor may use them only
  // after that call; the lambdas run later and are free to use them.
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Plan"), QStringLiteral("计划制定"),
                                           QStringLiteral("生产计划单"), QStringLiteral("待审核计划单"));
  TDocEntrySpec& e = d.entry;
  e.title = QString();
  e.fields = {
      {DocField::Number, "计划单号：", 0, 0, {}},
      {DocField::Date, "制定日期：", 0, 2, Into(dateCg)},
      {DocField::Date, "交货日期：", 0, 4, Into(tJhrq)},
      {.kind = DocField::Text, .caption = "订单号：", .row = 1, .col = 0, .bind = Into(tddh), .maxLength = 32,
       .safeTyping = true},
      {.kind = DocField::Text, .caption = "生产部门：", .row = 1, .col = 2, .bind = Into(tBmmc)},
      {.kind = DocField::Button, .caption = "...", .col = -1, .run = [this] { btnDeptClick(0); }},
      {DocField::Handler, "经办人：", 1, 4, Into(comUser)},
      {DocField::Note, "备注：", 2, 0, Into(tnote), LinesLock::None, 100, 5}};
  // The fields start in columns 0, 2 and 4, and the odd columns beside them take the spare width.
  e.stretch = {1, 3, 5};
  e.commands = {{"产品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"打印单据(&W)", "", true}, {"预览单据(&X)", "", false}};
  e.lineColumns = [] { return DraftColumns(); };
  e.draftLinesSql = PlanDraftLinesSql();
  e.formKind = QStringLiteral("plan");

  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  // The right is looked up each time the function is called, not once when the window is built.
  // Deleting, approving, changing and the three line commands share it; viewing and exporting
  // carry no such condition.
  const auto right = [] { return HasRight(QStringLiteral("scjh"), 1); };
  p.documentCommands = {
      {.caption = "查看单据", .run = [this] { btnViewClick(); }, .menuCaption = "查看单据(&X)"},
      {.caption = "删除单据", .run = [this] { btnDeleteDocClick(); }, .menuCaption = "删除单据(&Y)", .allowed = right},
      {.caption = "审核", .run = [this] { btnApproveClick(); }, .menuCaption = "审核单据(&Z)", .allowed = right},
      {.caption = "更改", .run = [this] { btnRedateClick(); }, .allowed = right},
      {.caption = "导出", .run = [this] {
         ExportPlanGrid(pending->list, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
       }}};
  p.lineCommands = {
      {.caption = "新增商品", .run = [this] { btnAddProductClick(); }, .allowed = right, .addsLine = true},
      {.caption = "修改商品", .run = [this] { btnModiProductClick(); }, .allowed = right, .addsLine = true},
      {.caption = "删除商品", .run = [this] { btnDelProductClick(); }, .allowed = right, .addsLine = true}};
  // A row is one product of a plan, so a plan with three products takes three rows. Document
  // commands use the row's plan number, while changing or deleting a product uses the row's own
  // id.
  p.listColumns = {{"gl_djh", "计划单号", 110},
                   {"jg_ddh", "订单号", 90},
                   {"jg_rq", "开单日期", 80},
                   {"g_sn", "产品编号", 80},
                   {"g_name", "产品名称", 120},
                   {"gg_name", "规格型号", 75},
                   {"dw_name", "单位", 40},
                   {"jg_sl", "计划数量", 70, ColumnKind::Qty, false, true},
                   {"jg_jhrq", "交货日期", 80},
                   {"de_name", "部门名称", 70},
                   {"jg_note", "备注", 80},
                   {"jg_bz", "产品备注", 80},
                   {"u_name", "经办人", 60},
                   {"a_name", "操作员", 60}};
  p.lineColumns = {{"pl_gsn", "配料编号", 90},
                   {"g_name", "配料名称", 160},
                   {"pl_sl", "单位配料", 75, ColumnKind::Qty},
                   {"pl_zsl", "配料总数量", 85, ColumnKind::Qty, false, true},
                   {"g_kc", "当前库存", 80, ColumnKind::Qty},
                   {"dw_name", "单位", 45},
                   {"gg_name", "规格型号", 90},
                   {"pl_note", "备注", 140}};
  p.dateField = QStringLiteral("jg_rq");
  p.lineCountField = QStringLiteral("pl_gsn");
  p.linesPartnerCaption = QStringLiteral("产品配料信息：");
  p.partnerNameField = QStringLiteral("g_name");
  // The search text is bound three times, once for each placeholder in the pending statement. If
  // that SQL gains or loses a placeholder, this list has to change with it.
  p.listStatement = [](const QString&, const QString& key, bool) {
    const QString like = LikeContains(key);
    return TQueryStatement{PendingPlanSql(), {like, like, like}};
  };
  p.linesSql = PlanMaterialLinesSql();
  // Materials belong to one product within one plan, so both codes are needed. Their order must
  // match the placeholders of the materials statement.
  p.linesParams = [](const TDataGrid* list, int row) -> QVariantList {
    return {list->value(row, QStringLiteral("gl_djh")), list->value(row, QStringLiteral("g_sn"))};
  };

  d.extraCaption = QStringLiteral("生产计划查询");
  d.extraTab = [this] { return buildPlanQuery(); };
  d.extraSearch = [this] { planSearch(); };
  d.moreTabs = {{QStringLiteral("配料信息查询"), [this] { return buildMaterialQuery(); }, [this] { materialSearch(); }}};
  build(d);
  sizedPendingLines_ = true;
  // The name cannot be typed, only picked in the panel or set by startDocument. That keeps the
  // shown name and the code in deptSn_ together.
  tBmmc->setReadOnly(true);
  deptPanel = new TDeptSearchPanel(this);
  // One panel serves the entry page and both query tabs, and deptTab_ tells which of them opened
  // it. The entry keeps its own code, while the query tabs share queryDeptSn_, so the picked name
  // is written into both of their fields.
  deptPanel->onPicked = [this](const QString& sn, const QString& name) {
    if (deptTab_ == 0) {
      deptSn_ = sn;
      Session().PickedDeptSn = sn;
      tBmmc->setText(name);
    } else {
      queryDeptSn_ = sn;
      planDept->setText(name);
      matDept->setText(name);
      // Tab 2 is the plan query and the remaining case is the material query; only the one that
      // opened the panel searches again.
      deptTab_ == 2 ? planSearch() : materialSearch();
    }
  };
  resize(1180, 660);
}

const TDocSpec& TF_Plan::docSpec() const { return PlanSpec(); }

void TF_Plan::fillLists() {
  // The list shows names but carries u_sn as its key, which saveDocument stores as the handler.
  // Users with a nonzero u_jy, a zero or null u_cg, or no name are left out.
  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                       QStringLiteral("where coalesce(u_jy,0)=0 and coalesce(u_cg,0)<>0 and coalesce(u_name,'')<>''"),
                       QStringLiteral("id"), QStringLiteral("u_sn"));
  // With no user in the list the index becomes -1, and saveDocument then sends an empty handler.
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  // Both query tabs start on this month, the plan list by document, the needs summed, only the
  // short materials, no department.
  const QDate today = QDate::currentDate();
  // The date fields of both query tabs are created by buildPlanQuery and buildMaterialQuery, so
  // those tabs must exist before this runs.
  for (TDateEdit* from : {planFrom, matFrom}) from->setDate(QDate(today.year(), today.month(), 1));
  for (TDateEdit* to : {planTo, matTo}) to->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
  planDocs->setChecked(true);
  matSummary->setChecked(true);
  chkDelivered->setChecked(false);
  chkByDelivery->setChecked(false);
  chkShort->setChecked(true);
  planDept->clear();
  matDept->clear();
  // The code is cleared together with both names. Otherwise a name typed later would bring back
  // the department picked earlier.
  queryDeptSn_.clear();
}

void TF_Plan::startDocument() {
  // Delivery is proposed ten days after today and crosses the month end correctly: on 25 January
  // it shows 4 February.
  tJhrq->setDate(QDate::currentDate().addDays(10));
  TQuery dept;
  // The department with the lowest id is the default. Its code goes to the member and the session
  // and its name to the field, the same three places that a pick in the panel fills.
  OpenQuery(dept, QStringLiteral("select de_sn, de_name from tzb_dept order by id limit 1"));
  deptSn_ = dept.text(QStringLiteral("de_sn"));
  Session().PickedDeptSn = deptSn_;
  tBmmc->setText(dept.text(QStringLiteral("de_name")));
  // The panel is made after build in the constructor, so the pointer is tested here and in kindKey
  // before use.
  if (deptPanel) deptPanel->hide();
}

// Only the header is collected here. The products were already written under the same number when
// the product dialog was accepted, so the number passed must be the one the window shows.
TSaveResult TF_Plan::saveDocument() {
  TPlanInput in;
  in.number = shownNumber();
  in.orderNo = tddh->text();
  in.dept = deptSn_;
  // Without a selected user there is no current key to read, so an empty handler is passed and
  // SavePlan has to deal with it.
  in.handler = comUser->currentIndex() >= 0 ? comUser->currentKey() : QString();
  in.date = dateCg->dateText();
  in.deliveryDate = tJhrq->dateText();
  in.note = tnote->text();
  return SavePlan(in);
}

void TF_Plan::prepareDraftPrint(TReport& report) {
  // The header values come from the controls and not from a stored plan, so a draft prints as it
  // stands on screen. They are matched to the structure by position, so their order must follow
  // its fields.
  TPlanEntryPrint entry{tBmmc->text(), comUser->currentText(), dateCg->dateText(), tJhrq->dateText(), tnote->text(),
                        tddh->text().trimmed()};
  PreparePlanPrint(report, shownNumber(), &entry);
}

void TF_Plan::btnAddOldClick() {
  if (!entryAllowed()) return;
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("plan");
  QString number;
  {
    // The argument false marks a plan still being entered. The inner block copies the number out
    // before the dialog is destroyed.
    TF_Plan_Add dlg(shownNumber(), date10(), false, this);
    RunModal(&dlg);
    number = dlg.number();
  }
  s.DocFormKind = QStringLiteral("plan");
  // The window takes over a changed number before it refreshes, so that the draft lines are read
  // for the plan that now holds the products. An empty number keeps the old one.
  if (!number.isEmpty() && number != shownNumber()) setShownNumber(number);
  // The draft is read again even when the dialog was cancelled; the session's form kind has been
  // set back to the plan by then.
  refreshDraft();
}

// Changes one line of the plan being entered. The plan number goes along with the line id, since
// ChangePlanLine takes both; the staging modes leave the number unset.
void TF_Plan::modifyLine() {
  const int r = cxGridView->currentRow();
  if (r < 0) return;
  TPlanLineDialogInput in;
  in.mode = PlanLineMode::EntryLine;
  in.id = CurrentRowId(cxGridView);
  in.number = shownNumber();
  in.product = cxGridView->value(r, QStringLiteral("g_sn")).toString();
  in.qty = cxGridView->value(r, QStringLiteral("jg_sl")).toDouble();
  in.note = cxGridView->value(r, QStringLiteral("jg_bz")).toString();
  Session().EditMode = QStringLiteral("plan");
  if (RunPlanLineDialog(in, this)) refreshDraft();
}

void TF_Plan::btnDeptClick(int tab) {
  // Remembered until a department is picked, when the panel's callback reads it to decide which
  // fields and which search are meant.
  deptTab_ = tab;
  // The panel is at most 520 wide and otherwise leaves 40 of the window free. A window of 1180
  // gives 520 placed at 330, and one of 500 gives 460 placed at 20.
  deptPanel->resize(qMin(width() - 40, 520), 320);
  deptPanel->move((width() - deptPanel->width()) / 2, 90);
  deptPanel->showAll();
  // The panel is a child of this window and shares its area with the tabs, so it has to be brought
  // to the front to be seen.
  deptPanel->raise();
}

// The department panel gets the first chance at a key. False means that it does not exist yet or
// did not use the key.
bool TF_Plan::kindKey(int key) { return deptPanel && deptPanel->key(key); }

void TF_Plan::resizeEvent(QResizeEvent* e) { TDocWindow::resizeEvent(e); }

// ---- pending plans

QString TF_Plan::pendingProduct() const { return pending->list->currentValue(QStringLiteral("g_sn")).toString(); }

void TF_Plan::btnViewClick() { PreviewPlan(pending->selectedNumber(), this); }

void TF_Plan::btnDeleteDocClick() {
  deleteSelectedDoc();
}

// The right is handed to the approval itself as well, beside the condition already placed on the
// command.
void TF_Plan::btnApproveClick() { approveSelected([] { return HasRight(QStringLiteral("scjh"), 1); }); }

void TF_Plan::btnRedateClick() {
  const QString no = pending->selectedNumber();
  // The list may be older than the database, so the plan is looked up again before the dialog
  // opens. Otherwise the user could edit a plan that is no longer pending.
  if (no.isEmpty() || !PendingDocStillThere(PlanSpec(), no)) return;
  TSessionState& s = Session();
  // The dialog reports its outcome through this session field. It is emptied first so that a value
  // from an earlier run cannot pass for a confirmation; only acceptance together with "1" goes on
  // to the change.
  s.ModiDateKind.clear();
  TF_ModiDate dlg(this);
  dlg.setDocument(no, pending->list->currentValue(QStringLiteral("jg_rq")).toString(),
                  pending->list->currentValue(QStringLiteral("jg_note")).toString());
  if (RunModal(&dlg) != QDialog::Accepted || s.ModiDateKind != QLatin1String("1")) return;
  s.ModiDateKind.clear();
  try {
    RedatePlan(no, dlg.dateCg->dateText(), dlg.tnote->text());
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  // Runs after a successful and after a failed change, as the catch block does not return. A
  // cancelled dialog has already left the function above.
  redrawEntryNumber();
}

void TF_Plan::btnAddProductClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !CheckPendingLineRight(PlanSpec())) return;
  // The product dialog runs under its own form kind while it works on a pending plan, and the
  // normal kind is restored as soon as it has closed.
  Session().DocFormKind = QStringLiteral("plan_wsh");
  {
    // The date is that of the selected plan, not of the entry page, and true tells the commit that
    // the plan is already pending.
    TF_Plan_Add dlg(no, pending->list->currentValue(QStringLiteral("jg_rq")).toString(), true, this);
    RunModal(&dlg);
  }
  Session().DocFormKind = QStringLiteral("plan");
  // The list is searched again after a cancel too, so it shows the stored state in either case.
  btnSearch2Click();
}

void TF_Plan::btnModiProductClick() {
  const int r = pending->list->currentRow();
  // The row is tested first, so the rights check, with whatever it shows, runs only when there is
  // a product to change.
  if (r < 0 || !CheckPendingLineRight(PlanSpec())) return;
  TPlanLineDialogInput in;
  // This mode makes the dialog save to the pending plan. The values shown come from the list row
  // and may be as old as the last search.
  in.mode = PlanLineMode::PendingLine;
  in.id = CurrentRowId(pending->list);
  in.number = pending->selectedNumber();
  in.product = pendingProduct();
  in.qty = pending->list->value(r, QStringLiteral("jg_sl")).toDouble();
  in.note = pending->list->value(r, QStringLiteral("jg_bz")).toString();
  Session().EditMode = QStringLiteral("plan_wsh");
  if (RunPlanLineDialog(in, this)) btnSearch2Click();
}

void TF_Plan::btnDelProductClick() {
  const qint64 id = CurrentRowId(pending->list);
  if (!id) return;
  // The list is read again only after a deletion that took place. The number and the row id go
  // together, as they do when a line is changed.
  if (DeletePendingLine(PlanSpec(), pending->selectedNumber(), id)) btnSearch2Click();
}

// ---- the plan query

QWidget* TF_Plan::buildPlanQuery() {
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  // DateRow fills planFrom and planTo, which planFilter reads later. The search function is passed
  // in so that the quick range menu can use it.
  QHBoxLayout* top = DateRow(w, planFrom, planTo, [this] { planSearch(); });
  top->addWidget(new QLabel(QStringLiteral("单号或产品信息："), w));
  planKey = PlanSafeEdit(w);
  top->addWidget(planKey, 1);
  top->addWidget(new QLabel(QStringLiteral("生产部门："), w));
  planDept = new QLineEdit(w);
  top->addWidget(planDept);
  auto* deptButton = MakeButton(QStringLiteral("..."), w);
  deptButton->setMaximumWidth(28);
  top->addWidget(deptButton);
  v->addLayout(top);
  auto* row = new QHBoxLayout;
  planSummary = new QRadioButton(QStringLiteral("汇总表"), w);
  planDocs = new QRadioButton(QStringLiteral("单据表"), w);
  auto* group = new QButtonGroup(w);
  group->addButton(planSummary);
  group->addButton(planDocs);
  planDocs->setChecked(true);
  auto* search = MakeButton(QStringLiteral("查询(F2)"), w);
  chkDelivered = new QCheckBox(QStringLiteral("查看已交货的单据"), w);
  chkByDelivery = new QCheckBox(QStringLiteral("按照交货日期查询"), w);
  auto* view = MakeButton(QStringLiteral("查看单据"), w);
  auto* cancel = MakeButton(QStringLiteral("取消审核"), w);
  auto* exportButton = MakeButton(QStringLiteral("导出"), w);
  auto* exit = MakeButton(QStringLiteral("退出"), w);
  for (QWidget* x : std::initializer_list<QWidget*>{planSummary, planDocs, search, chkDelivered, chkByDelivery, view,
                                                   cancel, exportButton})
    row->addWidget(x);
  row->addStretch(1);
  row->addWidget(exit);
  v->addLayout(row);
  planList = new TDataGrid(w);
  v->addWidget(planList, 3);
  planMaterialsCaption = new QLabel(w);
  // The caption contains product names. As plain text, a name with angle brackets is shown as it
  // is and not read as markup.
  planMaterialsCaption->setTextFormat(Qt::PlainText);
  v->addWidget(planMaterialsCaption);
  planMaterials = new TDataGrid(w);
  v->addWidget(planMaterials, 2);

  connect(search, &QPushButton::clicked, this, [this] { planSearch(); });
  // These react to clicked, not toggled: fillLists can set the starting values without running a
  // query, and switching between the two tables runs one search instead of two.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{planSummary, planDocs, chkDelivered, chkByDelivery})
    connect(b, &QAbstractButton::clicked, this, [this] { planSearch(); });
  connect(planKey, &QLineEdit::returnPressed, this, [this] { planSearch(); });
  // Emptying the field by hand also drops the department code. setText does not emit textEdited,
  // so a name filled in by the panel keeps its code.
  connect(planDept, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t.trimmed().isEmpty()) queryDeptSn_.clear();
  });
  // The 2 makes the panel's callback run the plan search after a pick; the material tab passes 3.
  connect(deptButton, &QPushButton::clicked, this, [this] { btnDeptClick(2); });
  connect(view, &QPushButton::clicked, this, [this] { planView(); });
  connect(cancel, &QPushButton::clicked, this, [this] { planCancelApproval(); });
  connect(exportButton, &QPushButton::clicked, this, [this] {
    ExportListToChosenFile(planList, QStringLiteral("(*.xls)|*.xls"));
  });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  planList->onCurrentRowChanged = [this](int) { planLines(); };
  planList->onDoubleClick = [this](int) { planView(); };
  return w;
}

// Read afresh from the controls on every call, for the list and again for the materials of a
// summary row. A department counts only while its field has text.
TPlanQueryFilter TF_Plan::planFilter() const {
  TPlanQueryFilter f;
  f.from = planFrom->date();
  f.to = planTo->date();
  f.dept = planDept->text().trimmed().isEmpty() ? QString() : queryDeptSn_;
  f.text = planKey->text();
  f.delivered = chkDelivered->isChecked();
  f.byDeliveryDate = chkByDelivery->isChecked();
  return f;
}

void TF_Plan::planSearch() {
  TQuery q;
  if (planSummary->isChecked()) {
    // Both tables share the same two grids, so the columns are set again on each search. A summary
    // row stands for one product and shows planned, produced and open quantities without a plan
    // number.
    SetupGridColumns(planList, {{"g_sn", "产品编号", 100},
                                {"g_name", "产品名称", 180},
                                {"jhs", "计划数", 80, ColumnKind::Qty, false, true},
                                {"ysc", "已生产", 80, ColumnKind::Qty, false, true},
                                {"wsc", "未生产", 80, ColumnKind::Qty, false, true},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 100},
                                {"g_sccs", "生产厂商", 140}});
    SetupGridColumns(planMaterials, {{"pl_gsn", "配料编号", 100},
                                     {"g_name", "配料名称", 180},
                                     {"pl_sl", "单位数量", 80, ColumnKind::Qty},
                                     {"pl_zsl", "配料总数", 90, ColumnKind::Qty, false, true},
                                     {"pl_jgzsl", "已生产", 80, ColumnKind::Qty, false, true},
                                     {"wsc", "未生产", 80, ColumnKind::Qty, false, true},
                                     {"kc_sl", "当前库存", 80, ColumnKind::Qty}});
    ShowRowCountFooter(planMaterials, QStringLiteral("pl_gsn"));
    PlanSummary(q, planFilter());
  } else {
    // Here a row is one product of one plan. gl_djh must stay among the fields, because planLines,
    // planView and planCancelApproval read it from the current row.
    SetupGridColumns(planList, {{"gl_djh", "计划单号", 110},
                                {"jg_ddh", "订单号", 90},
                                {"g_sn", "产品编号", 75},
                                {"g_name", "产品名称", 110},
                                {"dw_name", "单位", 40},
                                {"jg_sl", "计划数", 65, ColumnKind::Qty, false, true},
                                {"jg_scsl", "已加工数", 65, ColumnKind::Qty, false, true},
                                {"sysl", "剩余数量", 65, ColumnKind::Qty, false, true},
                                {"jg_jhrq", "交货日期", 80},
                                {"jg_rq", "开单日期", 80},
                                {"de_name", "部门名称", 70},
                                {"u_name", "经办人", 55},
                                {"a_name", "操作员", 55},
                                {"jg_bz", "产品备注", 70},
                                {"jg_note", "备注", 70}});
    SetupGridColumns(planMaterials, {{"pl_gsn", "配料编号", 90},
                                     {"g_name", "配料名称", 150},
                                     {"pl_sl", "单位配料", 75, ColumnKind::Qty},
                                     {"pl_zsl", "配料总数量", 85, ColumnKind::Qty, false, true},
                                     {"pl_jgzsl", "已加工数", 75, ColumnKind::Qty, false, true},
                                     {"sysl", "剩余数量", 75, ColumnKind::Qty, false, true},
                                     {"kc_sl", "当前库存", 75, ColumnKind::Qty},
                                     {"dw_name", "单位", 45},
                                     {"gg_name", "规格型号", 80},
                                     {"ck_name", "所在仓库", 80},
                                     {"pl_note", "备注", 100}});
    ShowRowCountFooter(planMaterials, QStringLiteral("pl_gsn"));
    PlanDocs(q, planFilter());
  }
  // The counted field has to exist in the table just set up: the summary has no plan number
  // column, so it counts products instead.
  ShowRowCountFooter(planList, planSummary->isChecked() ? QStringLiteral("g_sn") : QStringLiteral("gl_djh"));
  FillGrid(planList, std::move(q));
  if (planList->rowCount() > 0) planList->setCurrentRow(0);
  // Called directly so that an empty result is covered as well: with no row to select, the
  // materials of the previous search still have to be cleared.
  planLines();
}

void TF_Plan::planLines() {
  const int r = planList->currentRow();
  // Without a current row the caption falls back to its bare heading, so it does not keep the name
  // of a product no longer listed.
  if (r < 0) {
    planMaterials->clearData();
    planMaterialsCaption->setText(planSummary->isChecked() ? QStringLiteral("产品配料明细：")
                                                           : QStringLiteral("产品配料信息："));
    return;
  }
  const QString product = planList->value(r, QStringLiteral("g_sn")).toString();
  TQuery q;
  if (planSummary->isChecked()) {
    // A summary row covers the plans matching the filter, so its materials need the same filter
    // plus the product. In the document table below, plan number and product are enough.
    PlanSummaryMaterials(q, planFilter(), product);
    planMaterialsCaption->setText(QStringLiteral("产品配料明细：") + planList->value(r, QStringLiteral("g_name")).toString());
  } else {
    PlanDocMaterials(q, planList->value(r, QStringLiteral("gl_djh")).toString(), product);
    planMaterialsCaption->setText(QStringLiteral("产品配料信息：") + planList->value(r, QStringLiteral("g_name")).toString());
  }
  FillGrid(planMaterials, std::move(q));
}

void TF_Plan::planView() {
  // A product row of the summary belongs to no single plan, so there the number is taken from the
  // materials grid. If it is empty, PreviewPlan returns without showing anything.
  const QString no = planSummary->isChecked() ? planMaterials->currentValue(QStringLiteral("gl_djh")).toString()
                                              : planList->currentValue(QStringLiteral("gl_djh")).toString();
  PreviewPlan(no, this);
}

void TF_Plan::planCancelApproval() {
  // Approval is withdrawn for one plan, and only the document table has a plan number in each row,
  // so the summary is refused with a message.
  if (!planDocs->isChecked()) return ShowInfo(QStringLiteral("取消审核必须在单据表中进行！"));
  const QString no = planList->currentValue(QStringLiteral("gl_djh")).toString();
  // The question is asked only when a plan is selected. A plan with several products is cancelled
  // by its number, whichever of its rows is current.
  if (no.isEmpty() || !AskYesNo(kPlanAskCancel)) return;
  try {
    CancelPlanApproval(no);
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
  }
  // The search is repeated after a failure as well, so the list shows what is stored and not what
  // was attempted.
  planSearch();
}

// ---- the material query

QWidget* TF_Plan::buildMaterialQuery() {
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  QHBoxLayout* top = DateRow(w, matFrom, matTo, [this] { materialSearch(); });
  matBy = new QComboBox(w);
  // The order counts: materialFilter treats index 1 as a search by material class and index 0 as a
  // search by number or material.
  matBy->addItems({QStringLiteral("单号或配料信息"), QStringLiteral("配料类型")});
  top->addWidget(matBy);
  matKey = PlanSafeEdit(w);
  top->addWidget(matKey, 1);
  top->addWidget(new QLabel(QStringLiteral("生产部门："), w));
  matDept = new QLineEdit(w);
  top->addWidget(matDept);
  auto* deptButton = MakeButton(QStringLiteral("..."), w);
  deptButton->setMaximumWidth(28);
  top->addWidget(deptButton);
  v->addLayout(top);
  auto* row = new QHBoxLayout;
  matSummary = new QRadioButton(QStringLiteral("汇总表"), w);
  matDetail = new QRadioButton(QStringLiteral("明细表"), w);
  auto* group = new QButtonGroup(w);
  group->addButton(matSummary);
  group->addButton(matDetail);
  matSummary->setChecked(true);
  chkShort = new QCheckBox(QStringLiteral("只显示库存不足的配料"), w);
  chkShort->setChecked(true);
  auto* search = MakeButton(QStringLiteral("查询(F2)"), w);
  auto* exportButton = MakeButton(QStringLiteral("导出"), w);
  auto* exit = MakeButton(QStringLiteral("退出"), w);
  for (QWidget* x : std::initializer_list<QWidget*>{matSummary, matDetail, chkShort, search, exportButton}) row->addWidget(x);
  row->addStretch(1);
  row->addWidget(exit);
  v->addLayout(row);
  // The summary and the detail table each have a grid of their own with fixed columns, unlike the
  // plan query. materialSearch only switches which of the two is visible.
  matList = new TDataGrid(w);
  SetupGridColumns(matList, {{"pl_gsn", "配料编号", 100},
                             {"g_name", "配料名称", 170},
                             {"gg_name", "规格型号", 90},
                             {"gc_name", "配料类别", 80},
                             {"dw_name", "单位", 45},
                             {"xqzs", "需求总数", 85, ColumnKind::Qty, false, true},
                             {"yjh", "已交货", 80, ColumnKind::Qty, false, true},
                             {"wjh", "未交货", 80, ColumnKind::Qty, false, true},
                             {"g_kc", "当前库存", 80, ColumnKind::Qty},
                             {"g_sccs", "生产厂商", 120},
                             {"g_bz", "备注", 120}});
  ShowRowCountFooter(matList, QStringLiteral("pl_gsn"));
  matDetailList = new TDataGrid(w);
  SetupGridColumns(matDetailList, {{"gl_djh", "计划单号", 120},
                                   {"jg_ddh", "订单号", 90},
                                   {"jg_rq", "开单日期", 85},
                                   {"jg_jhrq", "交货日期", 85},
                                   {"cp_name", "所属商品", 120},
                                   {"pl_gsn", "配料编号", 90},
                                   {"g_name", "配料名称", 130},
                                   {"gc_name", "配料类型", 75},
                                   {"ck_name", "所在仓库", 75},
                                   {"pl_sl", "单位数量", 70, ColumnKind::Qty},
                                   {"pl_zsl", "配料总数", 75, ColumnKind::Qty, false, true},
                                   {"pl_jgzsl", "已交货数", 75, ColumnKind::Qty, false, true},
                                   {"wjh", "未交货", 75, ColumnKind::Qty, false, true},
                                   {"u_name", "经办人", 65},
                                   {"a_name", "操作员", 65},
                                   {"pl_note", "备注", 100}});
  ShowRowCountFooter(matDetailList, QStringLiteral("gl_djh"));
  v->addWidget(matList, 1);
  v->addWidget(matDetailList, 1);
  // The summary is preselected above, so the detail grid stays hidden until a search in detail
  // mode shows it.
  matDetailList->hide();

  connect(search, &QPushButton::clicked, this, [this] { materialSearch(); });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{matSummary, matDetail, chkShort})
    connect(b, &QAbstractButton::clicked, this, [this] { materialSearch(); });
  connect(matKey, &QLineEdit::returnPressed, this, [this] { materialSearch(); });
  // The department code is the one the plan query uses too, so emptying this field clears it for
  // both tabs.
  connect(matDept, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t.trimmed().isEmpty()) queryDeptSn_.clear();
  });
  connect(deptButton, &QPushButton::clicked, this, [this] { btnDeptClick(3); });
  connect(exportButton, &QPushButton::clicked, this, [this] {
    // The choice is made at the click, so the exported table is the one selected by the radio
    // buttons at that moment.
    ExportListToChosenFile(matSummary->isChecked() ? matList : matDetailList, QStringLiteral("(*.xls)|*.xls"));
  });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  return w;
}

TMaterialQueryFilter TF_Plan::materialFilter() const {
  TMaterialQueryFilter f;
  f.from = matFrom->date();
  f.to = matTo->date();
  // The same rule as in planFilter: an empty field means all departments, whatever code was picked
  // before.
  f.dept = matDept->text().trimmed().isEmpty() ? QString() : queryDeptSn_;
  f.text = matKey->text();
  f.byClass = matBy->currentIndex() == 1;
  f.shortOnly = chkShort->isChecked();
  return f;
}

void TF_Plan::materialSearch() {
  // The mode is read once, so that the visible grid, the checkbox and the query all follow the
  // same choice.
  const bool summary = matSummary->isChecked();
  matList->setVisible(summary);
  matDetailList->setVisible(!summary);
  // The option for short materials is offered only with the summary. Hiding it keeps its state, so
  // it returns as the user left it.
  chkShort->setVisible(summary);
  TQuery q;
  if (summary) {
    MaterialSummary(q, materialFilter());
    FillGrid(matList, std::move(q));
  } else {
    MaterialDetail(q, materialFilter());
    FillGrid(matDetailList, std::move(q));
  }
}

void RegisterPlanForms() {
  // Ties the name to a factory, so the window can be opened by name without its class being known
  // there. Each call makes a new window with the given owner as its Qt parent.
  RegisterForm(QStringLiteral("TF_Plan"), [](QWidget* o) -> QDialog* { return new TF_Plan(o); });
}
