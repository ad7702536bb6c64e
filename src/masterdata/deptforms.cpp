// The department window "部门管理".
#include "masterdata/deptforms.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/deptlogic.h"
#include "masterdata/partnerwidgets.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TF_Dept::TF_Dept(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("部门管理"));
  resize(520, 460);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btnAddClick(); });
  AddBarButton(bar, this, QStringLiteral("修改"), [this] { btn_ModiClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  AddBarButton(bar, this, QStringLiteral("确定"), [this] { btnOKClick(); });
  AddBarButton(bar, this, QStringLiteral("退出"), [this] { reject(); });
  bar->addStretch();
  v->addLayout(bar);
  auto* key = new QHBoxLayout;
  key->addWidget(new QLabel(QStringLiteral("部门信息："), this));
  tbmkey = new QLineEdit(this);
  tbmkey->setMaxLength(16);
  FilterKeyEdit(tbmkey);
  key->addWidget(tbmkey, 1);
  v->addLayout(key);
  grid = new TDataGrid(this);
  TGridColumn& sn = grid->addColumn(QStringLiteral("de_sn"), QStringLiteral("部门编号"), 100);
  // The count appears in the footer, which setFooterVisible below switches on.
  sn.summary().setKind(SummaryKind::Count);
  sn.summary().setPrefix(QStringLiteral("记录数："));
  grid->addColumn(QStringLiteral("de_name"), QStringLiteral("部门名称"), 300);
  grid->setAutoColumnWidth(true);
  grid->setFooterVisible(true);
  // The row number is ignored, as btn_ModiClick reads the grid's current row itself.
  grid->onDoubleClick = [this](int) { btn_ModiClick(); };
  v->addWidget(grid, 1);
  connect(tbmkey, &QLineEdit::textChanged, this, [this] { tBmmcPropertiesChange(); });
  FormActivate();
}

void TF_Dept::FormActivate() {
  ApplyFormFont(this);
  tbmkey->clear();
  reload();
}

void TF_Dept::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored; the font is applied again only when the program shows the window.
  if (!e->spontaneous()) ApplyFormFont(this);
}

void TF_Dept::reload() {
  TQuery q;
  OpenQuery(q, DeptListSql());
  ShowRowsKeepingCurrent(grid, q);
  // The key field may still hold text after an add, rename or delete, so its filter is put on the
  // new rows too.
  tBmmcPropertiesChange();
}

QString TF_Dept::currentSn() const { return CurrentText(grid, QStringLiteral("de_sn")); }

void TF_Dept::tBmmcPropertiesChange() {
  // Matches the key against name or number. Trimming makes a key of spaces count as empty.
  FilterAnyField(grid, {QStringLiteral("de_name"), QStringLiteral("de_sn")}, tbmkey->text().trimmed());
}

// Runs the name dialog for both modes. EditMode is set in the session only while the dialog is
// open. The dialog lives on the stack, so saved() can still be asked after it closes, and the list
// is read again only when something was stored.
void TF_Dept::openEditor(const QString& mode) {
  Session().EditMode = mode;
  TF_Dept_Sele dlg(mode, mode == QLatin1String("modi") ? currentSn() : QString(), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  if (dlg.saved()) reload();
}

void TF_Dept::btnAddClick() { openEditor(QStringLiteral("add")); }

void TF_Dept::btn_ModiClick() {
  if (currentSn().isEmpty()) return;
  openEditor(QStringLiteral("modi"));
}

void TF_Dept::btnDeleClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  // The refusal is worked out before the question is put to the user. DeleteDept asks for it again
  // inside its transaction, because the department may come into use while the question is open.
  if (ConfirmDelete(DeptDeleteRefusal(sn), QStringLiteral("您确定要删除该部门信息吗！"), [&] { DeleteDept(sn); }))
    reload();
}

void TF_Dept::btnOKClick() {
  // The opener is found as this window's parent, so a form using it as a picker must pass itself
  // as owner.
  HandDeptBack(parentWidget(), Session().PickerCaller, currentSn());
  accept();
}

void TF_Dept::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return reject();
  QDialog::keyPressEvent(e);
}

// Refills the opener's combo box and sets its selection by key. With caller "bmly" and "100001"
// selected, the box is refilled and "100001" is selected again; with "wfjg" the department current
// in this window is selected instead. An unknown caller, a missing opener or a form without
// "comDept" leaves everything as it was.
void HandDeptBack(QWidget* opener, const QString& caller, const QString& currentSn) {
  const DeptHandBack how = DeptHandBackFor(caller);
  if (how == DeptHandBack::None || !opener) return;
  auto* box = opener->findChild<QComboBox*>(QStringLiteral("comDept"));
  if (!box) return;
  // Read before the refill replaces the items. The key is kept, not the index, since a
  // department's position may change.
  const int keep = box->currentIndex();
  const QString keptKey = keep >= 0 ? box->itemData(keep).toString() : QString();
  FillComboItems(box, DeptPickItems());
  const QString want = how == DeptHandBack::RefillAndSelect ? currentSn : keptKey;
  // findData returns -1 for a key no longer in the list, such as a department just deleted, and
  // the box then shows no selection.
  box->setCurrentIndex(want.isEmpty() ? -1 : box->findData(want));
}

// ============================================================ name dialog

TF_Dept_Sele::TF_Dept_Sele(const QString& mode, const QString& sn, QWidget* owner)
    : QDialog(owner), mode_(mode), sn_(sn) {
  setWindowTitle(QStringLiteral("部门信息"));
  ApplyFormFont(this);
  auto* g = new QGridLayout(this);
  tname = AddLabeledEdit(g, 0, this, QStringLiteral("部门名称："), 32, 2);
  tname->setMinimumWidth(220);
  auto* save = MakeButton(QStringLiteral("保存(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  g->addWidget(save, 1, 1);
  g->addWidget(exit, 1, 2);
  connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  if (mode_ == QLatin1String("modi"))
    tname->setText(QueryScalar(QStringLiteral("select de_name from tzb_dept where de_sn = ? order by id limit 1"), {sn_}));
}

void TF_Dept_Sele::btnSaveClick() {
  // AddDept and RenameDept raise an AppError for an empty name, and RenameDept also for a
  // department deleted meanwhile. saved_ then stays false and the dialog remains open with the
  // typed text.
  saved_ = SaveShowingErrors([this] {
    if (mode_ == QLatin1String("modi"))
      RenameDept(sn_, tname->text());
    else
      sn_ = AddDept(tname->text());
  });
  if (saved_) accept();
}

void TF_Dept_Sele::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

void RegisterDeptForms() {
  RegisterForm(QStringLiteral("TF_Dept"), [](QWidget* o) -> QDialog* { return new TF_Dept(o); });
}
