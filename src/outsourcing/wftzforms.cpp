// The outsourcing material adjustment window (TF_Wftz).
#include "outsourcing/wftzforms.h"
#include "outsourcing/wfprint.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docmenus.h"
#include "document/docpending.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"

namespace {

// Whether the pending list is limited to the operator's warehouses: the setting must be "1", and
// the administrator role is exempt.
bool WftzBound() {
  const TSessionState& s = Session();
  return s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole();
}

// Serves both tabs. The product name is added for the pending tab only, because the entry tab's
// query returns no cpname field.
QList<TColumnSpec> WftzLineColumns(bool withProduct) {
  QList<TColumnSpec> c;
  if (withProduct) c << TColumnSpec{"cpname", "产品名称", 120};
  c << TColumnSpec{"pl_gsn", "物料编号", 85} << TColumnSpec{"g_name", "物料名称", 140} << TColumnSpec{"gg_name", "规格型号", 80}
    << TColumnSpec{"dw_name", "单位", 45} << TColumnSpec{"pl_zsl", "调整数量", 75, ColumnKind::Qty, false, true};
  // Without the right to see cost prices the two cost columns are not created at all, so they
  // cannot appear in the grid or in its totals.
  if (Session().CanSeeCostPrice)
    c << TColumnSpec{"pl_cb", "单位成本", 75, ColumnKind::Money} << TColumnSpec{"pl_zcb", "调整成本", 85, ColumnKind::Money, false, true};
  c << TColumnSpec{"gl_djh2", "外发单号", 110};
  return c;
}

}  // namespace

// ---------------------------------------------------------------- the quantity dialog

TF_Wftz_Sele::TF_Wftz_Sele(WftzLineMode mode, qint64 id, const QString& material, double qty, QWidget* owner)
    : QDialog(owner), mode_(mode), id_(id) {
  // The mode decides what the id means: a candidate row of the picker for Add, a staged row for
  // StageModify, and a row of the adjustment itself for Draft and Pending. The two must be passed
  // as a matching pair.
  setObjectName(QStringLiteral("F_Wftz_Sele"));
  setWindowTitle(QStringLiteral("物料调整"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  TQuery g;
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"), {material});
  // The helper adds the material's rows to the grid and hands back the quantity field, which the
  // OK handler reads later.
  tsl = AddMaterialQtyRows(this, f, g, QStringLiteral("物料"), QStringLiteral("调整数量："));
  // A new line keeps the field's own starting value; the other modes begin with the quantity
  // already stored.
  if (mode != WftzLineMode::Add) tsl->setValue(qty);
  v->addLayout(f);
  // The sign carries the direction: 5 gives the processor five more units, -5 takes five back. A
  // negative entry is therefore ordinary input here.
  v->addWidget(new QLabel(QStringLiteral("注：正数为增加物料，负数为减少(退回)物料。"), this));
  AddOkExitRow(this, v, [this] { btnOKClick(); });
  tsl->setFocus();
  resize(420, 380);
}

bool TF_Wftz_Sele::btnOKClick() {
  // The mode and id kept from the constructor lead the quantity to its row. The dialog itself
  // tests nothing; a refusal comes back as text.
  const QString r = SetAdjustmentLine(mode_, id_, tsl->value());
  return AcceptUnlessRefused(this, r);
}

void TF_Wftz_Sele::keyPressEvent(QKeyEvent* e) {
  // F5 is handled here completely and does not go on to the base class; other keys, Esc among
  // them, keep the usual dialog behaviour.
  if (e->key() == Qt::Key_F5) return void(btnOKClick());
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the picker

TF_Wftz_Add::TF_Wftz_Add(const QString& number, const QString& date, const QString& supplier,
                         const QString& supplierName, const QString& pendingNumber, QWidget* owner)
    : QDialog(owner), number_(number), date_(date), supplier_(supplier), pendingNumber_(pendingNumber) {
  // The pending number is empty when the picker is opened from the entry tab and names the stored
  // document when lines are added to a pending one. It is only kept here and handed on when OK is
  // pressed.
  setObjectName(QStringLiteral("F_Wftz_Add"));
  setWindowTitle(QStringLiteral("调整商品添加"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  const QDate today = QDate::currentDate();
  // Starts at the first day of the previous month. The month is stepped back from day 1, so its
  // length does not matter: on 31 March the range runs from 1 February to 31 March.
  date1 = new TDateEdit(QDate(today.year(), today.month(), 1).addMonths(-1), this);
  date2 = new TDateEdit(today, this);
  tkey = new QLineEdit(this);
  DropUnsafeTyping(tkey);
  auto* ghs = new QLabel(supplierName, this);
  // A supplier name is data, and a label would otherwise render a name that looks like markup as
  // formatted text.
  ghs->setTextFormat(Qt::PlainText);
  auto* find = MakeButton(QStringLiteral("查询(F2)"), this);
  bar->addWidget(new QLabel(QStringLiteral("外发厂商："), this));
  bar->addWidget(ghs);
  bar->addWidget(new QLabel(QStringLiteral("外发日期："), this));
  bar->addWidget(date1);
  bar->addWidget(new QLabel(QStringLiteral("至"), this));
  bar->addWidget(date2);
  // The menu fills the two date fields and gets the search as its callback, so a chosen range can
  // be listed without a click on the query button.
  btnMenu = MakeDateMenuButton(this, date1, date2, [this] { search(); });
  bar->addWidget(btnMenu);
  bar->addWidget(new QLabel(QStringLiteral("查找："), this));
  bar->addWidget(tkey, 1);
  bar->addWidget(find);
  v->addLayout(bar);
  cxGrid1 = new TDataGrid(this);
  QList<TColumnSpec> listed = {{"gl_djh", "外发单号", 110}, {"g_name", "产品名称", 120}, {"pl_gsn", "物料编号", 85},
                               {"plname", "物料名称", 130}, {"pl_sl", "单位用量", 70, ColumnKind::Qty},
                               {"pl_zsl", "外发数量", 75, ColumnKind::Qty}};
  // Added between the quantities and the department, and only for operators who may see cost
  // prices.
  if (Session().CanSeeCostPrice) listed << TColumnSpec{"pl_cb", "单位成本", 75, ColumnKind::Money};
  listed << TColumnSpec{"de_name", "外发部门", 75} << TColumnSpec{"zt", "状态", 60};
  SetupGridColumns(cxGrid1, listed);
  // The caption and the count sit in the footers of two neighbouring columns, so together they
  // read as one text.
  cxGrid1->columnByField(QStringLiteral("gl_djh"))->summary().setKind(SummaryKind::Label);
  cxGrid1->columnByField(QStringLiteral("gl_djh"))->summary().setPrefix(QStringLiteral("记录数："));
  cxGrid1->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  v->addWidget(cxGrid1, 3);
  auto* mid = new QHBoxLayout;
  mid->addWidget(new QLabel(QStringLiteral("所选物料："), this));
  mid->addStretch(1);
  auto* add = MakeButton(QStringLiteral("加入所选商品(F8)"), this);
  auto* modi = MakeButton(QStringLiteral("修改(F9)"), this);
  auto* del = MakeButton(QStringLiteral("删除(Del)"), this);
  mid->addWidget(add);
  mid->addWidget(modi);
  mid->addWidget(del);
  v->addLayout(mid);
  cxGrid2 = new TDataGrid(this);
  SetupGridColumns(cxGrid2, {{"gl_djh", "外发单号", 110},
                             {"pl_gsn", "物料编号", 85},
                             {"g_name", "物料名称", 140},
                             {"pl_zsl", "调整数量", 75, ColumnKind::Qty, false, true}});
  cxGrid2->columnByField(QStringLiteral("gl_djh"))->summary().setKind(SummaryKind::Label);
  cxGrid2->columnByField(QStringLiteral("gl_djh"))->summary().setPrefix(QStringLiteral("记录数："));
  cxGrid2->columnByField(QStringLiteral("pl_gsn"))->summary().setKind(SummaryKind::Count);
  v->addWidget(cxGrid2, 2);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  row->addWidget(ok);
  row->addWidget(exit);
  v->addLayout(row);
  connect(find, &QPushButton::clicked, this, [this] { search(); });
  connect(add, &QPushButton::clicked, this, [this] { btnSeleClick(); });
  connect(modi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(del, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  // With DoubleClickPicks on, a double click stages the line at once with one unit.
  cxGrid1->onDoubleClick = [this](int) { IsTrueText(Session().DoubleClickPicks) ? quickAdd() : btnSeleClick(); };
  // A double click below always opens the dialog; the setting for picking at once concerns the
  // upper list only.
  cxGrid2->onDoubleClick = [this](int) { btnModiClick(); };
  // Lines staged earlier and not taken over are dropped.
  ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Session().CurOperatorName});
  search();
  // Runs after the old staging has been deleted, so the lower list opens empty.
  reloadStaged();
  resize(1100, 640);
}

void TF_Wftz_Add::search() {
  TQuery q;
  AdjustmentCandidates(q, supplier_, date1->dateText(), date2->dateText(), tkey->text());
  // The opened query is moved into the grid call and must not be used here afterwards.
  FillGrid(cxGrid1, std::move(q));
}

void TF_Wftz_Add::reloadStaged() {
  TQuery q;
  AdjustmentStaged(q);
  // The id of the selected row is read before the grid is refilled and passed along, so the
  // selection can return to the same line after a change.
  FillGrid(cxGrid2, std::move(q), CurrentRowId(cxGrid2));
}

// Opens the quantity dialog for the selected candidate. The staged list is read again whether the
// dialog was confirmed or left; the upper list is not searched again.
void TF_Wftz_Add::btnSeleClick() {
  const int r = cxGrid1->currentRow();
  if (r < 0) return;
  TF_Wftz_Sele dlg(WftzLineMode::Add, CurrentRowId(cxGrid1), cxGrid1->value(r, QStringLiteral("pl_gsn")).toString(), 0, this);
  RunModal(&dlg);
  reloadStaged();
}

// The way around the dialog: the same write as its OK with the quantity fixed at 1. As no dialog
// is open to show a refusal, it is reported here.
void TF_Wftz_Add::quickAdd() {
  if (cxGrid1->currentRow() < 0) return;
  const QString refusal = SetAdjustmentLine(WftzLineMode::Add, CurrentRowId(cxGrid1), 1);
  if (!refusal.isEmpty()) ShowInfo(refusal);
  reloadStaged();
}

// Works on the lower list, so the id is that of the staged row and the dialog starts from its
// current quantity.
void TF_Wftz_Add::btnModiClick() {
  const int r = cxGrid2->currentRow();
  if (r < 0) return;
  TF_Wftz_Sele dlg(WftzLineMode::StageModify, CurrentRowId(cxGrid2), cxGrid2->value(r, QStringLiteral("pl_gsn")).toString(),
                   cxGrid2->value(r, QStringLiteral("pl_zsl")).toDouble(), this);
  RunModal(&dlg);
  reloadStaged();
}

void TF_Wftz_Add::btnDelClick() {
  // The row test comes first, so the question does not appear while nothing is selected.
  if (cxGrid2->currentRow() < 0 || !AskYesNo(QStringLiteral("您确定要删除当前选中的物料吗！"))) return;
  // The operator and the work key are tested with the id, which limits the deletion to the
  // operator's own staging.
  ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {CurrentRowId(cxGrid2), Session().CurOperatorName});
  reloadStaged();
}

bool TF_Wftz_Add::btnOKClick() {
  try {
    // The number is replaced only once the commit has returned. After an exception the picker
    // stays open with its old number and the operator can try again.
    number_ = CommitStagedAdjustment(number_, date_, pendingNumber_);
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return false;
  }
  accept();
  return true;
}

// These keys arrive only if the focused control has not used them: while the cursor is in the
// search field, Delete edits the text and removes no staged line.
void TF_Wftz_Add::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2: return search();
    case Qt::Key_F8: return btnSeleClick();
    case Qt::Key_F9: return btnModiClick();
    case Qt::Key_Delete: return btnDelClick();
    case Qt::Key_F5: return void(btnOKClick());
    default: QDialog::keyPressEvent(e);
  }
}

// ---------------------------------------------------------------- the window

TF_Wftz::TF_Wftz(QWidget* owner) : TOutsourcingDocWindow(owner) {
  // The whole window is described first and created by build at the end. The command functions may
  // therefore name fields and grids that do not exist yet, because they run only after the window
  // is up.
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Wftz"), QStringLiteral("外发加工物料调整"),
                                           QStringLiteral("物料调整单"), QStringLiteral("待审核调整单"));
  TDocEntrySpec& e = d.entry;
  e.title = QStringLiteral("外发物料调整单");
  // The picker lists lines of the supplier shown here, so supplier, its button and the warehouse
  // carry the lines lock, while date, handler and note do not.
  e.fields = {{.kind = DocField::Text, .caption = "外发厂商：", .row = 0, .col = 0, .bind = Into(tghs), .lock = LinesLock::Locked},
              {.kind = DocField::Button, .caption = "...", .col = -1, .lock = LinesLock::Locked, .run = [this] { btnSeleGhsClick(); }},
              {DocField::Date, "调整日期：", 0, 2, {}},
              {DocField::Warehouse, "调整仓库：", 1, 0, Into(comCk), LinesLock::Locked},
              {DocField::Handler, "经办人：", 1, 2, Into(comUser)},
              {DocField::Note, "备注：", 2, 0, Into(tnote), LinesLock::None, 100, 3}};
  e.stretch = {1, 3};
  e.commands = {{"调整商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"预览单据(&X)", "预览单据(&Z)", false}};
  // A function, not a finished list, so the cost price right can be read again when the columns
  // are needed.
  e.lineColumns = [] { return WftzLineColumns(false); };
  // The two values are the document number and the operator, in this order, so another operator's
  // rows under the same number are not shown.
  e.draftLinesSql = QStringLiteral(
      "select l.id, l.pl_gsn, g.g_name, g.gg_name, g.dw_name, l.pl_zsl, l.pl_cb, l.pl_zcb, l.gl_djh2 from tzb_wftzdpl l "
      "left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.pl_gsn) where l.gl_djh=? and "
      "l.a_name=? order by l.id");
  e.formKind = QStringLiteral("wftz");
  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  // Kept as functions so that the right is read when a command is asked for and not once at
  // construction. Entry and changes need right 9, approval 18.
  const auto entryRight = [] { return HasRight(QStringLiteral("scjg"), 9); };
  const auto approveRight = [] { return HasRight(QStringLiteral("scjg"), 18); };
  // The entry without a caption exists through its menu text alone. The commands hold copies of
  // the right functions, since the local ones end with this constructor.
  p.documentCommands = {
      {.caption = "查看单据", .run = [this] { btnChaKanClick(); }},
      {.caption = "删除单据", .run = [this] { deleteSelectedDoc(); }, .menuCaption = "删除单据(&Z)", .allowed = entryRight},
      {.caption = "审核全部", .run = [this, approveRight] { approveListed(approveRight, true); }, .allowed = approveRight},
      {.caption = "", .run = [this, approveRight] { approveSelected(approveRight, true); }, .menuCaption = "审核单据(&Y)",
       .allowed = approveRight},
      {.caption = "导出", .run = [this] {
         // An empty list ends the export before a file name is asked for; no path chosen means
         // that no file is written.
         if (pending->list->rowCount() == 0) return;
         const QString path = ChooseSaveFile(QStringLiteral("导出"), QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
         if (!path.isEmpty()) ExportGridToXlsx(*pending->list, path);
       }},
      {.caption = "打印", .run = [this] { btn_PrinClick(); }, .allowed = [] { return Session().CanSeeCostPrice; }}};
  p.lineCommands = {
      {.caption = "新增材料", .run = [this] { btnAddClick(); }, .allowed = entryRight, .addsLine = true},
      {.caption = "修改材料", .run = [this] { btnTab2ModiClick(); }, .allowed = entryRight},
      {.caption = "删除材料", .run = [this] { deleteSelectedLine(); }, .allowed = entryRight}};
  p.listColumns = {{"gl_djh", "单据号", 110}, {"wt_rq", "调整日期", 85}, {"ck_name", "调整仓库", 90},
                   {"ghs_name", "外发厂商", 120}, {"u_name", "经办人", 60},   {"a_name", "操作员", 60},
                   {"wt_note", "备注", 140}};
  // Unlike the entry tab's columns this list is made here, with the cost price right as it stands
  // when the window is constructed.
  p.lineColumns = WftzLineColumns(true);
  p.lineCountField = QStringLiteral("pl_gsn");
  p.dateField = QStringLiteral("wt_rq");
  // Text and values are built with the same warehouse limit, because the limit can add a question
  // mark that needs its value. Only the search key of the three arguments is used.
  p.listStatement = [](const QString&, const QString& key, bool) {
    return TQueryStatement{AdjustmentPendingSql(WftzBound()), AdjustmentPendingParams(key, WftzBound())};
  };
  p.linesSql = AdjustmentLinesSql();
  build(d);
  sizedPendingLines_ = true;
  // Has to follow build, which creates the search field; the same holds for the double click
  // handler below.
  DropUnsafeTyping(pending->key);
  buildProcessorPanel();
  pending->lines->onDoubleClick = [this](int) { btnTab2ModiClick(); };
  resize(1200, 680);
}

void TF_Wftz::fillLists() {
  fillHandlers();
  FillOperatorWarehouses(comCk);
  // Preselects the first warehouse the operator may use; with none available the index is -1, and
  // saveDocument then passes an empty warehouse code.
  comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
}

TSaveResult TF_Wftz::saveDocument() {
  TWftzInput in;
  in.number = shownNumber();
  in.date = date10();
  // The supplier's code comes from the session, where it is kept as the picked supplier; the field
  // on the form holds only the name.
  in.supplier = Session().PickSupplierSn;
  // Code and text are passed separately: with no entry selected the code is empty, whatever the
  // box shows.
  in.warehouseSn = comCk->currentIndex() >= 0 ? comCk->currentKey() : QString();
  in.warehouseText = comCk->currentText();
  in.handlerSn = comUser->currentIndex() >= 0 ? comUser->currentKey() : QString();
  in.handlerText = comUser->currentText();
  in.note = tnote->text();
  return SaveOutsourcingAdjustment(in);
}

// The picker needs a supplier, so an empty name ends the command with a message before anything
// opens.
void TF_Wftz::btnAddOldClick() {
  if (!entryAllowed()) return;
  if (tghs->text().trimmed().isEmpty()) return ShowInfo(QStringLiteral("请选择外发厂商！"));
  Session().DocFormKind = QStringLiteral("wftz");
  TF_Wftz_Add picker(shownNumber(), date10(), Session().PickSupplierSn, tghs->text(), {}, this);
  RunModal(&picker);
  // Committing the picked lines can give the document another number. It must be shown before the
  // refresh, which reads the draft under the shown number; after a cancelled picker the number is
  // unchanged.
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  refreshDraft();
}

void TF_Wftz::modifyLine() {
  const int r = cxGridView->currentRow();
  // The dialog gets the draft row's own id, so its OK changes the document's row directly and not
  // a staged one.
  if (r < 0 || !entryAllowed()) return;
  TF_Wftz_Sele dlg(WftzLineMode::Draft, CurrentRowId(cxGridView), cxGridView->value(r, QStringLiteral("pl_gsn")).toString(),
                   cxGridView->value(r, QStringLiteral("pl_zsl")).toDouble(), this);
  RunModal(&dlg);
  refreshDraft();
}

// Adds lines to the selected pending document. Supplier code and name come from its row in the
// list, not from the session, which belongs to the entry tab; the number is passed twice, the
// second time to mark the document as a pending one.
void TF_Wftz::btnAddClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !CheckPendingLineRight(docSpec())) return;
  // The form kind says "wftzsh" only while the picker is open and is set back afterwards, because
  // the entry tab works under "wftz".
  Session().DocFormKind = QStringLiteral("wftzsh");
  TF_Wftz_Add picker(no, date10(), pending->list->currentValue(QStringLiteral("ghs_sn")).toString(),
                     pending->list->currentValue(QStringLiteral("ghs_name")).toString(), no, this);
  RunModal(&picker);
  Session().DocFormKind = QStringLiteral("wftz");
  btnSearch2Click();
}

void TF_Wftz::btnTab2ModiClick() {
  const int r = pending->lines->currentRow();
  if (r < 0) return;
  TF_Wftz_Sele dlg(WftzLineMode::Pending, CurrentRowId(pending->lines),
                   pending->lines->value(r, QStringLiteral("pl_gsn")).toString(),
                   pending->lines->value(r, QStringLiteral("pl_zsl")).toDouble(), this);
  RunModal(&dlg);
  // Searches again instead of refreshing one row, so the document list and its lines both show the
  // stored state.
  btnSearch2Click();
}

void TF_Wftz::prepareDraftPrint(TReport& report) {
  // The header values are taken from the fields as they stand on the form, so changes that have
  // not been saved yet are printed too.
  PrepareOutsourcingDraftPrint(report, QStringLiteral("wftzd"), QStringLiteral("WT"),
                               {shownNumber(), comUser->currentText(), date10(), QStringLiteral("ckName"),
                                comCk->currentText(), tnote->text()});
}

void TF_Wftz::btnChaKanClick() {
  ShowStoredOutsourcingDoc(this, pending->selectedNumber(), QStringLiteral("wftzd"), QStringLiteral("WT"));
}

void TF_Wftz::btn_PrinClick() {
  // The same right that enables the button is tested again, so a call that does not come through
  // the button prints nothing without it.
  if (Session().CanSeeCostPrice) PrintOutsourcingPendingList(this, pending->list, QStringLiteral("wftzdsh"));
}

void RegisterOutsourcingAdjustmentForms() {
  // Only a factory is registered under the class name; the window is created when the name is
  // opened, with the given owner as its parent.
  RegisterForm(QStringLiteral("TF_Wftz"), [](QWidget* o) -> QDialog* { return new TF_Wftz(o); });
}
