// "费用及收入" (pending entries and the statistics of approved expense and income rows).
#include "finance/expenseforms.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/rights.h"
#include "base/session.h"
#include "finance/cashlogic.h"
#include "finance/financewidgets.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

namespace {

// Lets the user enter expense and income rows, approve them and query the approved ones. The
// window has a tab of pending rows and a tab of statistics, and a modal dialog writes one row at a
// time. The window reads the outcome (saved number, print wish) from that dialog once it has
// closed, then approves, previews and reloads the list. The rules and writes sit in functions such
// as CheckExpense and ApproveExpense, with write errors shown by SaveShowingErrors. Combo boxes
// carry the stored key as item data, and some carry an extra entry such as this one, recognised by
// its text.
const QString kNewDept = QStringLiteral("添加新部门...");
const QString kAllDepts = QStringLiteral("所有部门");

// Items with their keys as item data.
void FillKeyed(QComboBox* box, const QString& sql, const QString& text, const QString& key, const QString& firstText = {},
               const QString& firstKey = {}) {
  // Clearing first makes the function reusable for refills; the previous selection is lost.
  box->clear();
  // The leading item depends on firstText alone: with an empty text, firstKey is ignored.
  if (!firstText.isEmpty()) box->addItem(firstText, firstKey);
  TQuery q;
  OpenQuery(q, sql);
  for (; !q.eof(); q.next()) box->addItem(q.text(text), q.text(key));
  // An empty list gets index -1, so currentData() is invalid and reads as an empty key.
  box->setCurrentIndex(box->count() ? 0 : -1);
}

// The key "-1" is passed in both cases but reaches the box only with withAll, because FillKeyed
// drops a leading item that has no text. The filter therefore receives "-1" for all departments
// and de_sn otherwise.
void FillDepartments(QComboBox* box, bool withAll) {
  FillKeyed(box, QStringLiteral("select de_sn,de_name from tzb_dept order by id"), QStringLiteral("de_name"),
            QStringLiteral("de_sn"), withAll ? kAllDepts : QString(), QStringLiteral("-1"));
}

// Takes the types of both directions, with no condition on fy_fx, since expense and income rows
// share one list. The items have no keys; filter() passes the text itself, kAllTypes included.
void FillTypeFilter(QComboBox* box) {
  box->clear();
  box->addItem(kAllTypes);
  TQuery q;
  OpenQuery(q, QStringLiteral("select fy_lx from tzb_fylx order by id"));
  for (; !q.eof(); q.next()) box->addItem(q.text(QStringLiteral("fy_lx")));
  box->setCurrentIndex(0);
}

// Builds either the summary columns (one total per row) or the columns of single entries. The
// field names must match the result columns of the statements shown in the grid. The handlers also
// read id and fy_flag through CurrentText, so the statements have to deliver those although no
// column shows them.
TDataGrid* EntryGrid(QWidget* owner, bool summary) {
  auto* g = new TDataGrid(owner);
  auto money = [g](const char* field, const char* caption) {
    TGridColumn& c = g->addColumn(QLatin1String(field), QString::fromUtf8(caption), 100);
    FormatMoneyColumn(c);
    c.summary().setKind(SummaryKind::Sum);
    FormatMoneySummary(c.summary());
  };
  // The row count is placed under the first column of either layout, the sum under the money
  // column.
  auto count = [g](const char* field, const char* caption, int width) {
    TGridColumn& c = g->addColumn(QLatin1String(field), QString::fromUtf8(caption), width);
    c.summary().setKind(SummaryKind::Count);
    c.summary().setPrefix(QStringLiteral("记录数："));
  };
  if (summary) {
    count("de_name", "部门名称", 120);
    g->addColumn(QStringLiteral("fy_lx"), QStringLiteral("项目名称"), 120);
    money("zje", "总金额");
    g->addColumn(QStringLiteral("fy_note"), QStringLiteral("附加说明"), 220);
  } else {
    count("gl_djh", "单据号", 120);
    g->addColumn(QStringLiteral("fy_rq"), QStringLiteral("日期"), 90);
    money("fy_je", "金额");
    g->addColumn(QStringLiteral("de_name"), QStringLiteral("部门名称"), 90);
    g->addColumn(QStringLiteral("fy_kmmc"), QStringLiteral("账户名称"), 90);
    g->addColumn(QStringLiteral("fy_lx"), QStringLiteral("费用类型"), 90);
    g->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
    g->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    g->addColumn(QStringLiteral("fy_note"), QStringLiteral("备注"), 200);
  }
  g->setAutoColumnWidth(false);
  g->setFooterVisible(true);
  return g;
}

}  // namespace

// ============================================================ entry dialog

TF_Fyjsr_Add::TF_Fyjsr_Add(bool income, qint64 rowId, QWidget* owner) : QDialog(owner), income_(income), rowId_(rowId) {
  setWindowTitle(income ? QStringLiteral("收入信息") : QStringLiteral("费用信息"));
  auto* g = new QGridLayout;
  int row = 0;
  // Places one caption and field per grid row, with an optional button in the third column. The
  // counter is captured by reference, so the order of the calls is the order on screen.
  auto add = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
    g->addWidget(new QLabel(caption, this), row, 0);
    g->addWidget(w, row, 1);
    if (extra) g->addWidget(extra, row, 2);
    ++row;
  };
  comFy = new QComboBox(this);
  auto* btnType = new QPushButton(QStringLiteral("..."), this);
  btnType->setFixedWidth(28);
  // Buttons in a QDialog are auto-default; without this, Enter in a field could open the type
  // list.
  btnType->setAutoDefault(false);
  connect(btnType, &QPushButton::clicked, this, [this] { btnTypeClick(); });
  add(income ? QStringLiteral("收入名称：") : QStringLiteral("费用名称："), comFy, btnType);
  tfyje = new TCurrencyEdit(this);
  tfyje->setDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
  tfyje->setMaxLength(10);
  add(income ? QStringLiteral("收入金额：") : QStringLiteral("费用金额："), tfyje);
  comYhzh = new QComboBox(this);
  add(income ? QStringLiteral("收款账户：") : QStringLiteral("付款账户："), comYhzh);
  comUser = new QComboBox(this);
  add(QStringLiteral("经办人："), comUser);
  comDept = new QComboBox(this);
  add(QStringLiteral("部门名称："), comDept);
  dateCg = new TDateEdit(this);
  dateCg->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  add(QStringLiteral("发生日期："), dateCg);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(50);
  FilterKeyEdit(tnote);
  add(QStringLiteral("备注："), tnote);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  auto* b = new QHBoxLayout;
  b->addStretch();
  AddBarButton(b, this, QStringLiteral("确定(F5)"), [this] { btnOKClick(); });
  btnPrin = AddBarButton(b, this, QStringLiteral("打印(F4)"), [this] { btnPrinClick(); });
  AddBarButton(b, this, QStringLiteral("退出(Esc)"), [this] { reject(); });
  v->addLayout(b);

  ApplyFormFont(this);
  // Hiding the button also disables F4, because btnPrinClick() tests the hidden state.
  btnPrin->setVisible(!IsTrueText(Session().NoPrintBeforeSave));
  // Real accounts come first, so index 0 below preselects the first of them; kNoAccount is the
  // default only when there is no account.
  comYhzh->addItems(AccountNames());
  comYhzh->addItem(kNoAccount);
  FillKeyed(comUser, QStringLiteral("select u_sn,u_name from tzb_user where coalesce(u_jy,0)=0 and coalesce(u_name,'')<>'' order by id"),
            QStringLiteral("u_name"), QStringLiteral("u_sn"));
  fillTypes();
  fillDepartments();
  // activated fires on a choice by the user, not on setCurrentIndex(), so filling the box never
  // opens the department form. EditMode is session-wide and is put back in case the form changes
  // it. The refill then shows new departments and moves the selection off the "add" entry if there
  // is a department.
  connect(comDept, &QComboBox::activated, this, [this](int i) {
    if (comDept->itemText(i) != kNewDept) return;
    const QString mode = Session().EditMode;
    RunRegisteredForm(QStringLiteral("TF_Dept"), this);
    Session().EditMode = mode;
    fillDepartments();
  });
  comYhzh->setCurrentIndex(0);
  dateCg->setDate(QDate::currentDate());
  tfyje->setValue(0);
  // Must follow the filling of the boxes, because the stored values are looked up among their
  // items. A value missing from its list gives index -1 and leaves that box unselected, so input()
  // reads it as empty.
  if (rowId_) {
    const TExpenseInput in = StoredExpense(rowId_);
    comFy->setCurrentIndex(comFy->findText(in.type));
    comYhzh->setCurrentIndex(comYhzh->findText(in.account));
    comUser->setCurrentIndex(comUser->findData(in.handlerSn));
    comDept->setCurrentIndex(comDept->findData(in.deptSn));
    tnote->setText(in.note);
    tfyje->setValue(in.amount);
    // A stored row without a valid date keeps today's date from above.
    if (in.date.isValid()) dateCg->setDate(in.date);
  }
}

// Only types of the dialog's own direction are offered. Each refill selects the first one again,
// whatever was chosen before.
void TF_Fyjsr_Add::fillTypes() {
  comFy->clear();
  comFy->addItems(ExpenseTypeNames(income_));
  comFy->setCurrentIndex(comFy->count() ? 0 : -1);
}

// The "add" entry goes last and has no key. In a table without departments it is the only item and
// Qt makes it current, which is why input() has to handle it.
void TF_Fyjsr_Add::fillDepartments() {
  FillDepartments(comDept, false);
  comDept->addItem(kNewDept);
}

TExpenseInput TF_Fyjsr_Add::input() const {
  TExpenseInput in;
  in.income = income_;
  in.type = comFy->currentText();
  in.account = comYhzh->currentText();
  in.handlerSn = comUser->currentData().toString();
  // The "add" entry is not a department; it is passed on as an empty key, as is an empty
  // selection.
  in.deptSn = comDept->currentText() == kNewDept ? QString() : comDept->currentData().toString();
  in.amount = tfyje->value();
  in.date = dateCg->date();
  in.note = tnote->text();
  return in;
}

// Checks first and writes second: a refusal from CheckExpense is shown and nothing is written. The
// result tells the callers whether the dialog may close as saved.
bool TF_Fyjsr_Add::save() {
  const TExpenseInput in = input();
  if (const QString r = CheckExpense(in); !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  // number_ is set only for a new entry. After an edit or a cancelled dialog it stays empty, and
  // btnNewClick() relies on that to skip the approval.
  return SaveShowingErrors([&] {
    if (rowId_)
      ModifyExpense(rowId_, in);
    else
      number_ = AddExpense(in);
  });
}

// A refused or failed save leaves the dialog open with the input intact, unlike btnPrinClick().
void TF_Fyjsr_Add::btnOKClick() {
  if (save()) accept();
}

void TF_Fyjsr_Add::btnPrinClick() {
  // F4 reaches this method without the button, so the setting that hides the button is enforced
  // here too. isHidden() reports the explicit hiding.
  if (btnPrin->isHidden()) return;
  // A refused save closes the dialog without printing.
  print_ = save();
  // Only the wish to print is recorded; the window opens the preview after the dialog has closed,
  // when the row is stored.
  if (print_) accept();
  else reject();
}

// The types are reloaded however the list was closed, since they may have been added, renamed or
// deleted in it.
void TF_Fyjsr_Add::btnTypeClick() {
  TF_Fylx list(income_, this);
  RunModal(&list);
  fillTypes();
}

void TF_Fyjsr_Add::keyPressEvent(QKeyEvent* e) {
  // F4 is taken before DialogKey() sees the event. Keys that neither handles go to QDialog, which
  // rejects the dialog on Esc.
  if (e->key() == Qt::Key_F4) return btnPrinClick();
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ types

TF_Fylx::TF_Fylx(bool income, QWidget* owner) : QDialog(owner), income_(income) {
  setWindowTitle(QStringLiteral("类型"));
  resize(460, 360);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btnAddClick(); });
  AddBarButton(bar, this, QStringLiteral("修改"), [this] { btnModiClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  AddBarButton(bar, this, QStringLiteral("退出"), [this] { close(); });
  bar->addStretch();
  v->addLayout(bar);
  grid = new TDataGrid(this);
  grid->addColumn(QStringLiteral("fy_lx"), QStringLiteral("类型名称"), 140);
  grid->addColumn(QStringLiteral("fy_note"), QStringLiteral("附加说明"), 240);
  grid->setAutoColumnWidth(false);
  // A double click edits the row, like the button.
  grid->onDoubleClick = [this](int) { btnModiClick(); };
  v->addWidget(grid, 1);
  ApplyFormFont(this);
  // Comes last, because the grid needs its columns before the first load.
  reload();
}

// In this table fy_fx is 1 for income and 0 for expense. The entries use another coding: fy_flag
// is 2 for income and 1 for expense.
void TF_Fylx::reload() {
  ShowStatement(grid, QStringLiteral("select id,fy_lx,fy_note from tzb_fylx where fy_fx=? order by id"), {income_ ? 1 : 0});
}

// Id 0 opens the editor for a new type.
void TF_Fylx::btnAddClick() {
  TF_Fylx_Sele dlg(income_, 0, this);
  RunModal(&dlg);
  reload();
}

void TF_Fylx::btnModiClick() {
  // Without a current row the text is empty and converts to 0, which ends the method.
  const qint64 id = CurrentText(grid, QStringLiteral("id")).toLongLong();
  if (!id) return;
  TF_Fylx_Sele dlg(income_, id, this);
  RunModal(&dlg);
  reload();
}

void TF_Fylx::btnDeleClick() {
  const qint64 id = CurrentText(grid, QStringLiteral("id")).toLongLong();
  if (!id) return;
  // The refusal is determined before the question and handed over with it; the list is reloaded
  // only when ConfirmDelete reports success.
  if (ConfirmDelete(ExpenseTypeDeleteRefusal(id), QStringLiteral("您确定要删除该类型信息吗！"), [&] { DeleteExpenseType(id); }))
    reload();
}

TF_Fylx_Sele::TF_Fylx_Sele(bool income, qint64 id, QWidget* owner) : QDialog(owner), income_(income), id_(id) {
  setWindowTitle(QStringLiteral("类型设置"));
  auto* g = new QGridLayout;
  tname = AddLabeledEdit(g, 0, this, QStringLiteral("类型名称："), 32);
  tnote = AddLabeledEdit(g, 1, this, QStringLiteral("附加说明："), 100);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  ApplyFormFont(this);
  // Id 0 means a new type and leaves both fields empty. They also stay empty when the row no
  // longer exists.
  if (id) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select fy_lx,fy_note from tzb_fylx where id=?"), {id});
    if (!q.eof()) {
      tname->setText(q.text(QStringLiteral("fy_lx")));
      tnote->setText(q.text(QStringLiteral("fy_note")));
    }
  }
}

void TF_Fylx_Sele::btnOKClick() {
  // A blank name is ignored without a message and the dialog stays open.
  if (tname->text().trimmed().isEmpty()) return;
  if (const QString r = ExpenseTypeRefusal(tname->text(), id_); !r.isEmpty()) return ShowInfo(r);
  // The direction is passed only for a new type; renaming has no parameter for it. The dialog
  // closes only after a successful write.
  if (SaveShowingErrors([&] {
        if (id_)
          RenameExpenseType(id_, tname->text(), tnote->text());
        else
          AddExpenseType(tname->text(), tnote->text(), income_);
      }))
    accept();
}

void TF_Fylx_Sele::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ window

TF_Fyjsr::TF_Fyjsr(QWidget* owner) : TFinanceBookWindow(QStringLiteral("费用及收入"), owner) {
  // Builds the filter row shared by both tabs. The pointers are taken by reference so that each
  // call fills that tab's own members, and the layout is returned so that the caller can append
  // the search button.
  auto filterRow = [&](QWidget* tab, TDateEdit*& d1, TDateEdit*& d2, QComboBox*& type, QComboBox*& dept) {
    auto* h = new QHBoxLayout;
    AddDateRange(h, tab, &d1, &d2, [this](int i) { setDatePreset(i); });
    type = AddLabeledCombo(h, tab, QStringLiteral("项目类型："));
    dept = AddLabeledCombo(h, tab, QStringLiteral("部门名称："));
    return h;
  };

  auto* tab1 = new QWidget;
  auto* v1 = new QVBoxLayout(tab1);
  auto* bar1 = new QHBoxLayout;
  AddBarButton(bar1, this, QStringLiteral("查看单据"), [this] {
    if (cxGrid2View->currentRow() >= 0) preview(CurrentText(cxGrid2View, QStringLiteral("id")).toLongLong());
  });
  AddBarButton(bar1, this, QStringLiteral("增加费用"), [this] { btnNewClick(false); });
  AddBarButton(bar1, this, QStringLiteral("增加收入"), [this] { btnNewClick(true); });
  AddBarButton(bar1, this, QStringLiteral("修改"), [this] { btnModiClick(); });
  AddBarButton(bar1, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  btn_Check = AddBarButton(bar1, this, QStringLiteral("审核全部"), [this] { btnCheckClick(); });
  AddBarButton(bar1, this, QStringLiteral("导出"), [this] {
    if (cxGrid2View->rowCount()) ExportListGrid(*cxGrid2View);
  });
  AddBarButton(bar1, this, QStringLiteral("打印"), [this] { btnPrinClick(); });
  AddBarButton(bar1, this, QStringLiteral("退出"), [this] { close(); });
  bar1->addStretch();
  v1->addLayout(bar1);
  QHBoxLayout* f1 = filterRow(tab1, tdate11, tdate12, comFylx, comDept);
  AddBarButton(f1, this, QStringLiteral("查询(F2)"), [this] { btnSearch1Click(); });
  f1->addStretch();
  v1->addLayout(f1);
  // Both members point to the same grid; the handlers below use cxGrid2View.
  cxGrid2View = cxPendingGrid_ = EntryGrid(tab1, false);
  cxGrid2View->onDoubleClick = [this](int) { btnModiClick(); };
  v1->addWidget(cxGrid2View, 1);
  // The menu approves only the current row, while the bar button approves the whole list.
  auto* menu1 = new QMenu(this);
  menu1->addAction(QStringLiteral("审核(&Z)"), this, [this] { btnCheckOneClick(); });
  AttachGridMenu(cxGrid2View, menu1);
  cxPage->addTab(tab1, QStringLiteral("费用及收入"));

  auto* tab2 = new QWidget;
  auto* v2 = new QVBoxLayout(tab2);
  auto* bar2 = new QHBoxLayout;
  // The preview needs the id of a single entry, so it is off while the summary is chosen.
  AddBarButton(bar2, this, QStringLiteral("查看单据"), [this] {
    if (!rHzb->isChecked() && cxGrid1View->currentRow() >= 0)
      preview(CurrentText(cxGrid1View, QStringLiteral("id")).toLongLong());
  });
  btn_UnChk = AddBarButton(bar2, this, QStringLiteral("取消审核"), [this] { btnUnChkClick(); });
  AddBarButton(bar2, this, QStringLiteral("导出"), [this] { exportStatistics(); });
  AddBarButton(bar2, this, QStringLiteral("打印"), [this] { btnPrin2Click(); });
  AddBarButton(bar2, this, QStringLiteral("退出"), [this] { close(); });
  bar2->addStretch();
  v2->addLayout(bar2);
  // Two rows, so that the filter fits a 1024-pixel screen: period, type and department with the
  // search, then the text, the view and its hint.
  QHBoxLayout* f2 = filterRow(tab2, tdate21, tdate22, comFylx2, comDept2);
  AddBarButton(f2, this, QStringLiteral("查询(F2)"), [this] { btnSearch2Click(); });
  f2->addStretch();
  v2->addLayout(f2);
  auto* f3 = new QHBoxLayout;
  f3->addWidget(new QLabel(QStringLiteral("单据号/账户/备注："), tab2));
  tkey = new QLineEdit(tab2);
  tkey->setMinimumWidth(200);
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnSearch2Click(); });
  f3->addWidget(tkey);
  addViewSwitch(f3, tab2);
  auto* hint = new QLabel(QStringLiteral("明细表可以查询经办人"), tab2);
  hint->setStyleSheet(QStringLiteral("color: gray"));
  f3->addWidget(hint);
  f3->addStretch();
  v2->addLayout(f3);
  cxGrid1View = EntryGrid(tab2, false);
  cxGrid3View = EntryGrid(tab2, true);
  // Both grids share one place in the layout. btnSearch2Click() fills whichever visibleStatGrid()
  // returns.
  setStatGrids(cxGrid1View, cxGrid3View);
  v2->addWidget(cxGrid1View, 1);
  v2->addWidget(cxGrid3View, 1);
  auto* menu2 = new QMenu(this);
  menu2->addAction(QStringLiteral("取消审核(&Z)"), this, [this] { btnUnChkClick(); });
  // Only the detail grid gets the menu, because btnUnChkClick() does nothing in the summary.
  AttachGridMenu(cxGrid1View, menu2);
  cxPage->addTab(tab2, QStringLiteral("费用及收入统计"));
}

// The filter boxes are refilled on each call, so types and departments added meanwhile appear, and
// every box returns to its "all" entry.
void TF_Fyjsr::FormActivate() {
  resetView(HasRight(QStringLiteral("rcgl"), 13));
  tkey->clear();
  FillTypeFilter(comFylx);
  FillTypeFilter(comFylx2);
  FillDepartments(comDept, true);
  FillDepartments(comDept2, true);
  showStatisticsTab();
}

// The values are positional and must follow the member order of TExpenseFilter: from, to, type
// text, department key, search text. The pending tab has no search field and passes an empty one.
TExpenseFilter TF_Fyjsr::filter(bool pending) const {
  if (pending) return {tdate11->date(), tdate12->date(), comFylx->currentText(), comDept->currentData().toString(), {}};
  return {tdate21->date(), tdate22->date(), comFylx2->currentText(), comDept2->currentData().toString(), tkey->text()};
}

void TF_Fyjsr::btnSearch1Click() {
  QString sql;
  QVariantList params;
  PendingExpensesSql(filter(true), &sql, &params);
  ShowStatement(cxGrid2View, sql, params);
}

void TF_Fyjsr::btnSearch2Click() {
  QString sql;
  QVariantList params;
  // The radio button chooses the statement and visibleStatGrid() the grid; the two must agree,
  // because the two grids have different columns.
  if (rHzb->isChecked())
    ExpenseSummarySql(filter(false), &sql, &params);
  else
    ExpenseDetailSql(filter(false), &sql, &params);
  ShowStatement(visibleStatGrid(), sql, params);
}

// Order matters: save in the dialog, then approve if the session asks for it, then preview, then
// reload. A cancelled dialog leaves the number empty, so nothing is approved.
void TF_Fyjsr::btnNewClick(bool income) {
  TF_Fyjsr_Add dlg(income, 0, this);
  RunModal(&dlg);
  const QString number = dlg.savedNumber();
  if (!number.isEmpty() && IsTrueText(Session().ApproveOnSave)) {
    // A refused approval was shown; it is not reported as done after it.
    if (SaveShowingErrors([&] { ApproveExpense(number); }))
      ShowInfo(QStringLiteral("数据审核结束，在费用及收入统计界面查询！"));
  }
  // A print wish implies a successful save, so the number is set here. The preview works by row
  // id, which is looked up from the number; if no row is found the id is 0 and preview() returns
  // at once.
  if (dlg.printAsked())
    preview(QueryValue(QStringLiteral("select id from tzb_yyfy where gl_djh=? order by id limit 1"), {number}).toLongLong());
  btnSearch1Click();
}

void TF_Fyjsr::btnModiClick() {
  if (cxGrid2View->currentRow() < 0) return;
  const QString flag = CurrentText(cxGrid2View, QStringLiteral("fy_flag"));
  // Only 1 (expense) and 2 (income) can be edited in this dialog; any other flag, or none, is
  // ignored.
  if (flag != QLatin1String("1") && flag != QLatin1String("2")) return;
  const qint64 id = CurrentText(cxGrid2View, QStringLiteral("id")).toLongLong();
  TF_Fyjsr_Add dlg(flag == QLatin1String("2"), id, this);
  RunModal(&dlg);
  // The id is known from the grid, so no lookup by number is needed as for a new entry.
  if (dlg.printAsked()) preview(id);
  btnSearch1Click();
}

void TF_Fyjsr::btnDeleClick() {
  // A row without a flag is not deleted.
  if (cxGrid2View->currentRow() < 0 || CurrentText(cxGrid2View, QStringLiteral("fy_flag")).isEmpty()) return;
  const QString number = CurrentText(cxGrid2View, QStringLiteral("gl_djh"));
  // The empty first argument means there is no refusal to show, in contrast to the deletion of a
  // type.
  if (ConfirmDelete({}, QStringLiteral("您确定要删除该信息吗！"), [&] { DeleteExpense(number); })) btnSearch1Click();
}

void TF_Fyjsr::btnCheckOneClick() {
  // A missing right ends the method without a message; the same right guards the other approval
  // handlers.
  if (cxGrid2View->currentRow() < 0 || !HasRight(QStringLiteral("rcgl"), 13)) return;
  if (!AskYesNo(QStringLiteral("您确定要审核当前信息吗！"))) return;
  SaveShowingErrors([&] { ApproveExpense(CurrentText(cxGrid2View, QStringLiteral("gl_djh"))); });
  // Reloads even after a failed approval, so the list shows the stored state.
  btnSearch1Click();
}

void TF_Fyjsr::btnCheckClick() {
  if (!cxGrid2View->rowCount() || !HasRight(QStringLiteral("rcgl"), 13)) return;
  if (!AskYesNo(QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
    return;
  // The numbers are copied from the grid before the first approval, so exactly the loaded list the
  // user confirmed is processed, not rows entered since the last search.
  QStringList numbers;
  for (int r = 0; r < cxGrid2View->rowCount(); ++r) numbers << cxGrid2View->value(r, QStringLiteral("gl_djh")).toString();
  // Stops at the first failure so that one cause does not raise a message per row. With five
  // numbers and an error at the third, the first two have been approved and the last two are not
  // tried.
  for (const QString& n : numbers)
    if (!SaveShowingErrors([&] { ApproveExpense(n); })) break;
  btnSearch1Click();
}

void TF_Fyjsr::btnUnChkClick() {
  // A summary row has no document number to undo, so the detail view must be chosen.
  if (rHzb->isChecked() || cxGrid1View->currentRow() < 0 || !HasRight(QStringLiteral("rcgl"), 13)) return;
  const QString number = CurrentText(cxGrid1View, QStringLiteral("gl_djh"));
  // Rows other approvals wrote under their source document's number are not this window's.
  if (!IsOwnExpenseNumber(number)) return;
  if (!AskYesNo(QStringLiteral("您确定要取消审核当前信息吗！"))) return;
  SaveShowingErrors([&] { UnapproveExpense(number); });
  btnSearch2Click();
}

// Accepts 0 as "no row" and does nothing, so callers can pass a failed lookup or an empty cell
// straight on.
void TF_Fyjsr::preview(qint64 rowId) {
  if (!rowId) return;
  PreviewWithVariables(QStringLiteral("fyd"), ExpenseVoucherVars(rowId), this);
}


void TF_Fyjsr::btnPrinClick() { printPending(QStringLiteral("fyjsrdsh")); }

void TF_Fyjsr::btnPrin2Click() { printStatistics(QStringLiteral("fyjsrmxb"), QStringLiteral("fyjsrhzb")); }

void RegisterExpenseForms() {
  // Registered by name, so the window can be opened without its class, as this file itself does
  // with TF_Dept. The factory creates a new window on each call and gives it the caller's widget
  // as owner.
  RegisterForm(QStringLiteral("TF_Fyjsr"), [](QWidget* o) -> QDialog* { return new TF_Fyjsr(o); });
}
