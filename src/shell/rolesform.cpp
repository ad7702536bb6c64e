// The role list "角色管理".
#include "shell/rolesform.h"

#include "base/gridquery.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/textutil.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "forms/formhost.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The query lives only for this call: afterwards the lists read cells through grid->value, and a
// refresh means running the SQL again.
void FillGrid(TDataGrid* grid, const QString& sql) {
  TQuery q;
  OpenQuery(q, sql);
  ShowQueryInGrid(grid, q);
}

// Buttons stand in the bar in the order of these calls, and the returned pointer is what the
// caller connects.
QPushButton* RolesformButton(const QString& text, QLayout* lay, QWidget* parent) {
  auto* b = MakeButton(text, parent);
  lay->addWidget(b);
  return b;
}

// Read from the session at each call, so a rights tree is built for the setting in force when its
// dialog opens.
bool PlanEnabled() { return IsTrueText(Session().ProductionPlanEnabled); }

}  // namespace

// ---------------- TF_Role ----------------

TF_Role::TF_Role(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("角色管理"));
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* add = RolesformButton(QStringLiteral("增加"), bar, this);
  auto* modi = RolesformButton(QStringLiteral("修改"), bar, this);
  auto* del = RolesformButton(QStringLiteral("删除"), bar, this);
  auto* ex = RolesformButton(QStringLiteral("退出"), bar, this);
  bar->addStretch();
  v->addLayout(bar);
  grid = new TDataGrid(this);
  {
    TGridColumn& c = grid->addColumn(QStringLiteral("r_sn"), QStringLiteral("角色编号"), 100);
    c.summary().setKind(SummaryKind::Count);
    c.summary().setPrefix(QStringLiteral("记录数："));
  }
  grid->addColumn(QStringLiteral("r_name"), QStringLiteral("角色名称"), 200);
  grid->setFooterVisible(true);
  FitGridToColumns(grid);
  v->addWidget(grid);
  connect(add, &QPushButton::clicked, this, [this] { btn_AddClick(); });
  connect(modi, &QPushButton::clicked, this, [this] { btn_ModiClick(); });
  connect(del, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(ex, &QPushButton::clicked, this, [this] { btn_ExitClick(); });
  // The clicked row number is ignored: btn_ModiClick takes the grid's current row, as the button
  // does.
  grid->onDoubleClick = [this](int) { btn_ModiClick(); };
  FormActivate();
  FitWindowToScreen(this);
}

// Reloads the list and keeps the row position, not the role. With 5 roles, deleting row 2 leaves
// the next role current at 2; deleting row 4 fails the check 4 < 4 and falls back to row 0.
void TF_Role::FormActivate() {
  ApplyFormFont(this);
  const int cur = grid->currentRow();
  // The query brings id as well, which no column shows: modify and delete read it from the current
  // row.
  FillGrid(grid, QStringLiteral("select * from tzb_role order by id"));
  if (cur >= 0 && cur < grid->rowCount()) grid->setCurrentRow(cur);
  else if (grid->rowCount() > 0) grid->setCurrentRow(0);
}

void TF_Role::btn_AddClick() {
  // The mode is shared session state, so it is set just around the modal run and cleared before
  // the list reloads. The dialog itself tells add from modify by its roleId, here 0.
  Session().EditMode = QStringLiteral("add");
  TF_Role_Add dlg(0, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  FormActivate();
}

void TF_Role::btn_ModiClick() {
  const int row = grid->currentRow();
  if (grid->rowCount() == 0 || row < 0) return;
  // Refuses the administrator role before the dialog opens; SaveRole refuses it again inside the
  // write.
  if (!CanModifyRole(grid->value(row, QStringLiteral("r_sn")).toString())) return;
  Session().EditMode = QStringLiteral("modi");
  TF_Role_Add dlg(grid->value(row, QStringLiteral("id")).toInt(), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  FormActivate();
}

void TF_Role::btn_DeleClick() {
  const int row = grid->currentRow();
  if (grid->rowCount() == 0 || row < 0) return;
  // DeleteRole shows its own refusals and asks the question, so false means nothing was deleted
  // and the list need not be read again.
  if (DeleteRole(grid->value(row, QStringLiteral("id")).toInt(), grid->value(row, QStringLiteral("r_sn")).toString()))
    FormActivate();
}

void TF_Role::btn_ExitClick() { close(); }

// Hands the current role back to the operator dialog that opened this list. The opener calls it
// after the modal run and while PickerCaller is still set; without a callerDialog it does nothing.
// It takes the current row however the list was closed, and with no row the empty name makes
// fillRoles choose the first entry.
void TF_Role::FormClose() {
  const int row = grid->currentRow();
  const QString name = row >= 0 ? grid->value(row, QStringLiteral("r_name")).toString() : QString();
  const QString caller = Session().PickerCaller;
  if (callerDialog && (caller == QStringLiteral("admin_add") || caller == QStringLiteral("admin_modi")))
    callerDialog->fillRoles(name);
}

void TF_Role::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// ---------------- TF_Role_Add ----------------

TF_Role_Add::TF_Role_Add(int roleId, QWidget* parent) : QDialog(parent), roleId_(roleId) {
  setWindowTitle(QStringLiteral("增加角色"));
  auto* v = new QVBoxLayout(this);
  auto* info = new QGroupBox(QStringLiteral("角色信息"), this);
  auto* f = new QFormLayout(info);
  tname = new QLineEdit(info);
  tname->setMaxLength(16);
  f->addRow(QStringLiteral("角色名称："), tname);
  v->addWidget(info);
  auto* rights = new QGroupBox(QStringLiteral("操作权限"), this);
  auto* rv = new QVBoxLayout(rights);
  chkTree = new QTreeWidget(rights);
  chkTree->setHeaderHidden(true);
  rv->addWidget(chkTree);
  chkSele = new QCheckBox(QStringLiteral("全选"), rights);
  rv->addWidget(chkSele);
  v->addWidget(rights);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  auto* ok = RolesformButton(QStringLiteral("确定(F5)"), bar, this);
  auto* cancel = RolesformButton(QStringLiteral("取消(Esc)"), bar, this);
  v->addLayout(bar);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // Uses clicked, which only the user's click raises. syncFromRights sets this box from code, and
  // with toggled that would tick or clear the whole tree when a single right changes. The price is
  // that FormActivate must call chkSeleClick itself after setChecked.
  connect(chkSele, &QCheckBox::clicked, this, [this] { chkSeleClick(); });
  // Ticking a root ticks its rights; a right ticked or unticked updates its root and "全选".
  connect(chkTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int) {
    // itemChanged also fires for ticks set by code; without this guard each tick set below would
    // enter the handler again.
    if (syncing_) return;
    syncing_ = true;
    if (!it->parent()) {
      const Qt::CheckState s = it->checkState(0);
      // A partly ticked root has no single state to pass down, so its rights keep their own ticks.
      if (s != Qt::PartiallyChecked)
        for (int i = 0; i < it->childCount(); ++i) it->child(i)->setCheckState(0, s);
    }
    // Must be released before syncFromRights, which returns at once while the flag is set.
    syncing_ = false;
    syncFromRights();
  });
  FormActivate();
}

// The name is cleared before setChkTree, because that call loads the stored name of an existing
// role. A new role starts with every right ticked.
void TF_Role_Add::FormActivate() {
  ApplyFormFont(this);
  tname->clear();
  setChkTree();
  if (roleId_ <= 0) {
    chkSele->setChecked(true);
    chkSeleClick();
  }
}

// Builds one root per module with its rights below, ticked from the strings stored in the role's
// row. For a new role t stays empty, so all rights come out unticked here and FormActivate ticks
// them afterwards.
void TF_Role_Add::setChkTree() {
  chkTree->clear();
  moduleOfRoot_.clear();
  const bool plan = PlanEnabled();
  const auto& mods = RightsModules();
  RightsTicks t;
  if (roleId_ > 0) {
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_role where id=?"), {roleId_});
    if (!q.eof()) {
      tname->setText(q.text(QStringLiteral("r_name")));
      QStringList s;
      // The strings must follow the order of RightsModules, since TicksFromStrings finds them by
      // module index. Each character is one right: "101" for a module of 4 rights gives on, off,
      // on, off, as positions past the end count as off.
      for (const RightsModule& m : mods) s << q.text(m.column);
      t = TicksFromStrings(s, plan);
    }
  }
  for (size_t m = 0; m < mods.size(); ++m) {
    // Without production planning this module gets no root, so root numbers and module numbers
    // part from here on.
    if (!plan && mods[m].column == QStringLiteral("scjh")) continue;
    auto* root = new QTreeWidgetItem(chkTree, QStringList{mods[m].root});
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
    root->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < mods[m].rights.size(); ++i) {
      auto* it = new QTreeWidgetItem(root, QStringList{mods[m].rights[i]});
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      // The two size checks come first because t is empty for a new role and a row may be shorter
      // than the module's rights.
      const bool on = m < t.size() && size_t(i) < t[m].size() && t[m][i];
      it->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // Lets ticks() find the module of a root. With planning off the entries are 0, 1, 2, 4, 5 and
    // so on: root 3 belongs to module 4.
    moduleOfRoot_.push_back(int(m));
  }
  // The item signals already run this while the tree grows; the last call settles the roots and
  // "全选" on the finished tree.
  syncFromRights();
}

// Works upwards only, from rights to roots to "全选". It holds syncing_ so that the root ticks it
// sets are not passed back down to the rights.
void TF_Role_Add::syncFromRights() {
  if (syncing_) return;
  syncing_ = true;
  bool all = chkTree->topLevelItemCount() > 0;
  for (int r = 0; r < chkTree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = chkTree->topLevelItem(r);
    int on = 0;
    for (int i = 0; i < root->childCount(); ++i) on += root->child(i)->checkState(0) == Qt::Checked;
    // Zero is tested first, so a root without rights would show unticked. With 2 of 4 rights
    // ticked the root is partly ticked, and "全选" goes off.
    const Qt::CheckState s = on == 0 ? Qt::Unchecked : on == root->childCount() ? Qt::Checked : Qt::PartiallyChecked;
    if (root->checkState(0) != s) root->setCheckState(0, s);
    all = all && s == Qt::Checked;
  }
  chkSele->setChecked(all);
  syncing_ = false;
}

// Starts with a row for every module, shown or not, so that StringsFromTicks yields one string per
// module and SaveRole puts each into its own column.
RightsTicks TF_Role_Add::ticks() const {
  RightsTicks t(RightsModules().size());
  for (int r = 0; r < chkTree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = chkTree->topLevelItem(r);
    std::vector<bool>& row = t[size_t(moduleOfRoot_.at(r))];
    for (int i = 0; i < root->childCount(); ++i) row.push_back(root->child(i)->checkState(0) == Qt::Checked);
  }
  return t;
}

void TF_Role_Add::chkSeleClick() {
  const Qt::CheckState s = chkSele->isChecked() ? Qt::Checked : Qt::Unchecked;
  // Held for the whole loop: otherwise the first root changed would run syncFromRights on a
  // half-ticked tree and reset "全选". No sync is needed afterwards, as roots and rights all match
  // the box.
  syncing_ = true;
  for (int r = 0; r < chkTree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = chkTree->topLevelItem(r);
    root->setCheckState(0, s);
    for (int i = 0; i < root->childCount(); ++i) root->child(i)->setCheckState(0, s);
  }
  syncing_ = false;
}

void TF_Role_Add::btnOKClick() {
  // SaveRole tells the user why it refused, so on false the dialog just stays open with the typed
  // name and ticks. Role id 0 inserts a row, a greater one updates it.
  if (!SaveRole(roleId_, tname->text(), StringsFromTicks(ticks()))) return;
  saved = true;
  accept();
}

void TF_Role_Add::btnCancelClick() { reject(); }

void TF_Role_Add::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  if (e->key() == Qt::Key_Escape) return btnCancelClick();
  QDialog::keyPressEvent(e);
}

// ---------------- TF_Admin ----------------

TF_Admin::TF_Admin(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("操作员设置"));
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* add = RolesformButton(QStringLiteral("增加"), bar, this);
  auto* modi = RolesformButton(QStringLiteral("修改"), bar, this);
  auto* del = RolesformButton(QStringLiteral("删除"), bar, this);
  auto* ex = RolesformButton(QStringLiteral("退出"), bar, this);
  bar->addStretch();
  v->addLayout(bar);
  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("请输入操作员的相关信息进行查询："), this));
  tkey = new QLineEdit(this);
  search->addWidget(tkey);
  auto* go = RolesformButton(QStringLiteral("查询(F2)"), search, this);
  v->addLayout(search);
  grid = new TDataGrid(this);
  {
    TGridColumn& c = grid->addColumn(QStringLiteral("a_sn"), QStringLiteral("编号"), 80);
    c.summary().setKind(SummaryKind::Count);
    c.summary().setPrefix(QStringLiteral("数量："));
  }
  grid->addColumn(QStringLiteral("a_name"), QStringLiteral("用户名称"), 120);
  grid->addColumn(QStringLiteral("r_name"), QStringLiteral("所属角色"), 120);
  grid->addColumn(QStringLiteral("a_zreoje"), QStringLiteral("最多抹零金额"), 100).setDisplayFormat(QStringLiteral("￥,0.00;￥-,0.00"));
  grid->addColumn(QStringLiteral("a_pos"), QStringLiteral("POS柜长"), 60).useCheckMark();
  grid->addColumn(QStringLiteral("a_jy"), QStringLiteral("停用"), 50).useCheckMark();
  grid->setFooterVisible(true);
  FitGridToColumns(grid);
  v->addWidget(grid);

  menu_ = new QMenu(this);
  menu_->addAction(QStringLiteral("增加(&V)"), this, [this] { btn_AddClick(); });
  menu_->addAction(QStringLiteral("修改(&W)"), this, [this] { btn_ModiClick(); });
  menu_->addAction(QStringLiteral("删除(&X)"), this, [this] { btn_DeleClick(); });
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("复制操作员(&Y)"), this, [this] { btnRCopyClick(); });
  paste_ = menu_->addAction(QStringLiteral("粘贴操作员(&Z)"), this, [this] { btnRPasteClick(); });
  // Stays off until btnRCopyClick holds an operator.
  paste_->setEnabled(false);
  grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling view Qt gives this position in viewport coordinates, so it is mapped through
  // the viewport; through the view itself the menu would be off by the header.
  connect(grid->view(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(grid->view()->viewport()->mapToGlobal(p)); });

  connect(add, &QPushButton::clicked, this, [this] { btn_AddClick(); });
  connect(modi, &QPushButton::clicked, this, [this] { btn_ModiClick(); });
  connect(del, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(ex, &QPushButton::clicked, this, [this] { close(); });
  connect(go, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  // The search box ignores the characters that could disturb a search.
  connect(tkey, &QLineEdit::textEdited, this, [this](const QString& t) {
    QString s = t;
    s.remove(QRegularExpression(QStringLiteral("[!\"%&',=?@\\[\\\\\\]^]")));
    // textEdited comes from the user's editing only, so this setText does not call the handler
    // again. Typing "a%b" leaves "ab".
    if (s != t) tkey->setText(s);
  });
  grid->onDoubleClick = [this](int) { btn_ModiClick(); };
  // Has to follow the building of the menu, since FormActivate uses paste_, which is null until
  // then.
  FormActivate();
  FitWindowToScreen(this);
}

// Drops a copied operator. The add, modify, delete and paste commands call reopen() instead, so
// the copy survives them and can be pasted again.
void TF_Admin::FormActivate() {
  ApplyFormFont(this);
  copy = OperatorCopy{};
  paste_->setEnabled(false);
  reopen();
}

// Refills the grid and then applies the search text again, so a change to an operator does not
// lose the user's search. Only when no row is current does it pick one: the first shown by the
// filter, or row 0 if none is shown.
void TF_Admin::reopen() {
  FillGrid(grid, OperatorListSql());
  btnSearch2Click();
  if (grid->rowCount() > 0 && grid->currentRow() < 0) grid->setCurrentRow(grid->shownRows().empty() ? 0 : grid->shownRows().front());
}

void TF_Admin::btnSearch2Click() {
  const QString key = SanitizeText(tkey->text().trimmed());
  if (key.isEmpty()) return grid->setFilter(nullptr);
  // The key is captured by value because the grid keeps this function after the search returns. A
  // row is shown when the key occurs anywhere in the name or the number, ignoring case.
  grid->setFilter([this, key](int row) {
    return grid->value(row, QStringLiteral("a_name")).toString().contains(key, Qt::CaseInsensitive) ||
           grid->value(row, QStringLiteral("a_sn")).toString().contains(key, Qt::CaseInsensitive);
  });
}

void TF_Admin::btn_AddClick() {
  TF_Admin_Add dlg(this);
  RunModal(&dlg);
  reopen();
}

void TF_Admin::btn_ModiClick() {
  const int row = grid->currentRow();
  if (grid->rowCount() == 0 || row < 0) return;
  // No check for an administrator's row here, unlike the role list: ModifyOperator decides what
  // may be changed in it.
  TF_Admin_Modi dlg(grid->value(row, QStringLiteral("id")).toInt(), this);
  RunModal(&dlg);
  reopen();
}

void TF_Admin::btn_DeleClick() {
  const int row = grid->currentRow();
  if (grid->rowCount() == 0 || row < 0) return;
  if (DeleteOperator(grid->value(row, QStringLiteral("a_sn")).toString())) reopen();
}

void TF_Admin::btnRCopyClick() {
  const int row = grid->currentRow();
  if (row < 0) return;
  // The values are taken now, and pasting does not read the operator again. If the row is gone by
  // now, held is false and pasting is switched off.
  copy = CopyOperator(grid->value(row, QStringLiteral("a_sn")).toString());
  paste_->setEnabled(copy.held);
}

void TF_Admin::btnRPasteClick() {
  // An empty result means nothing was pasted. Each paste draws a new serial and adds it to the
  // name, so operator A becomes "复制 A" plus that serial, and repeated pastes get different names.
  if (!PasteOperator(copy).isEmpty()) reopen();
}

void TF_Admin::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnSearch2Click();
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// ---------------- TF_Admin_Add / TF_Admin_Modi ----------------

TF_Admin_Add::TF_Admin_Add(QWidget* parent, int operatorId) : QDialog(parent), operatorId_(operatorId) {
  setWindowTitle(operatorId > 0 ? QStringLiteral("修改操作员") : QStringLiteral("增加操作员"));
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("操作员信息"), this);
  auto* f = new QFormLayout(box);
  tname = new QLineEdit(box);
  // The limit of the name itself: a name loaded for modifying is never cut by the field.
  tname->setMaxLength(kOperatorNameMax);
  f->addRow(QStringLiteral("用户名称："), tname);
  comRole = new TKeyedComboBox(box);
  f->addRow(QStringLiteral("所属角色："), comRole);
  tpwd = new QLineEdit(box);
  tpwd1 = new QLineEdit(box);
  for (QLineEdit* e : {tpwd, tpwd1}) {
    e->setMaxLength(16);
    e->setEchoMode(QLineEdit::Password);
  }
  f->addRow(QStringLiteral("用户密码："), tpwd);
  f->addRow(QStringLiteral("再次输入密码："), tpwd1);
  tzreoje = new TCurrencyEdit(box);
  tzreoje->setDecimalPlaces(2);
  tzreoje->setDisplayFormat(QStringLiteral("￥,0.00;￥-,0.00"));
  tzreoje->setMaxLength(6);
  f->addRow(QStringLiteral("抹零金额："), tzreoje);
  chkPos = new QCheckBox(QStringLiteral("POS柜长"), box);
  f->addRow(chkPos);
  // Only an existing operator can be disabled here; in the add dialog chkJy stays null, which
  // saveValue tests for.
  if (operatorId > 0) {
    chkJy = new QCheckBox(QStringLiteral("停用"), box);
    f->addRow(chkJy);
  }
  v->addWidget(box);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  auto* ok = RolesformButton(QStringLiteral("确定(F5)"), bar, this);
  auto* cancel = RolesformButton(QStringLiteral("取消(Esc)"), bar, this);
  v->addLayout(bar);
  connect(ok, &QPushButton::clicked, this, [this] { saveValue(); });
  connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(comRole, &QComboBox::currentIndexChanged, this, [this] { comRolePropertiesChange(); });
  // Only the add dialog fills itself here. A virtual call in a base constructor runs the base
  // version, so TF_Admin_Modi calls its own FormActivate once this constructor is done.
  if (operatorId <= 0) FormActivate();
}

void TF_Admin_Add::fillRoles(const QString& selectName) {
  // Refilling changes the current entry, and comRolePropertiesChange must not take that for the
  // user's choice and open the role list.
  filling_ = true;
  FillLookupComboWhere(comRole, QStringLiteral("tzb_role"), QStringLiteral("r_name"), QString(),
                       QStringLiteral("where 1=1"), QStringLiteral("id"), QStringLiteral("r_sn"));
  // The key "-1" marks this entry as a command, not a role; CheckOperatorInput refuses it as a
  // role when saving.
  comRole->addKeyedItem(QStringLiteral("增加新角色..."), QStringLiteral("-1"));
  // An empty or unknown name falls back to the first entry, as when the role picked in the list no
  // longer exists.
  if (selectName.isEmpty() || !comRole->setCurrentName(selectName)) comRole->setCurrentIndex(0);
  filling_ = false;
}

void TF_Admin_Add::FormActivate() {
  ApplyFormFont(this);
  tname->clear();
  fillRoles();
  tpwd->clear();
  tpwd1->clear();
  tzreoje->setValue(0);
  chkPos->setChecked(false);
}

void TF_Admin_Add::comRolePropertiesChange() {
  if (filling_ || comRole->currentKey() != QStringLiteral("-1")) return;
  // Role management stays with the administrators.
  if (!MayOpenRolesFromOperator()) {
    // Moves the box off the command entry, so that it does not stay chosen after the refusal.
    filling_ = true;
    comRole->setCurrentIndex(0);
    filling_ = false;
    return;
  }
  // PickerCaller has to stay set until FormClose has run: FormClose checks it before handing the
  // chosen role to fillRoles. Clearing it earlier would leave "增加新角色..." chosen.
  Session().PickerCaller = operatorId_ > 0 ? QStringLiteral("admin_modi") : QStringLiteral("admin_add");
  TF_Role roles(this);
  roles.callerDialog = this;
  RunModal(&roles);
  roles.FormClose();
  Session().PickerCaller.clear();
}

// Gathers the fields and leaves all checks to the logic, which shows its own refusals. The dialog
// closes only on success, so a refused entry can be corrected.
bool TF_Admin_Add::saveValue() {
  OperatorInput in;
  in.id = operatorId_;
  in.name = tname->text();
  in.roleSn = comRole->currentKey();
  in.pwd = tpwd->text();
  in.pwd1 = tpwd1->text();
  in.zreoje = tzreoje->value();
  in.pos = chkPos->isChecked();
  in.disabled = chkJy && chkJy->isChecked();
  const bool ok = operatorId_ > 0 ? ModifyOperator(in) : AddOperator(in);
  if (ok) accept();
  return ok;
}

void TF_Admin_Add::btnCancelClick() { reject(); }

void TF_Admin_Add::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return (void)saveValue();
  if (e->key() == Qt::Key_Escape) return btnCancelClick();
  // Enter moves to the next field; passed on to QDialog it could press the default button instead.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return (void)focusNextChild();
  QDialog::keyPressEvent(e);
}

TF_Admin_Modi::TF_Admin_Modi(int operatorId, QWidget* parent) : TF_Admin_Add(parent, operatorId) {
  FormActivate();
}

void TF_Admin_Modi::FormActivate() {
  ApplyFormFont(this);
  fillRoles();
  // The left join still loads an operator whose role row is missing, whom the operator list's
  // plain join leaves out.
  TQuery& q = OpenSelect(QStringLiteral("select a.*,b.r_name from tzb_admin a left join tzb_role b on a.r_sn=b.r_sn where a.id=?"),
                         {operatorId_});
  // The operator was deleted meanwhile: the name stays blank, and saving is refused.
  if (q.eof()) return;
  tname->setText(q.text(QStringLiteral("a_name")));
  filling_ = true;
  comRole->setCurrentName(q.text(QStringLiteral("r_name")));
  filling_ = false;
  tzreoje->setValue(q.num(QStringLiteral("a_zreoje")));
  chkPos->setChecked(q.flag(QStringLiteral("a_pos")));
  // The stored password is never shown. Both fields left blank keep it, since ModifyOperator
  // writes a password only when one was typed.
  tpwd->clear();
  tpwd1->clear();
  chkJy->setChecked(q.flag(QStringLiteral("a_jy")));
  // The built-in account is known by its own number, not by its role: another operator with the
  // administrator role keeps both fields enabled. ModifyOperator holds to the same rule, keeping
  // the built-in account's role and leaving it enabled whatever the dialog sends.
  const bool builtIn = q.text(QStringLiteral("a_sn")) == kAdminRoleSn;
  comRole->setEnabled(!builtIn);
  chkJy->setEnabled(!builtIn);
}

// Makes these dialogs available by name; each call of a factory creates a new dialog with the
// given owner as its Qt parent. TF_Admin_Modi is not among them, as it needs the id of an
// operator.
void RegisterRoleForms() {
  RegisterForm(QStringLiteral("TF_Role"), [](QWidget* o) -> QDialog* { return new TF_Role(o); });
  RegisterForm(QStringLiteral("TF_Role_Add"), [](QWidget* o) -> QDialog* {
    // Role id 0 opens it in add mode; modifying goes through the role list, which knows the id.
    return new TF_Role_Add(0, o);
  });
  RegisterForm(QStringLiteral("TF_Admin"), [](QWidget* o) -> QDialog* { return new TF_Admin(o); });
  RegisterForm(QStringLiteral("TF_Admin_Add"), [](QWidget* o) -> QDialog* { return new TF_Admin_Add(o); });
}
