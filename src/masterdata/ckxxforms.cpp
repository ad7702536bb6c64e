// The warehouse window "仓库管理" with its entry, edit and search dialogs.
#include "masterdata/ckxxforms.h"

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "forms/formhost.h"
#include "masterdata/ckxxlogic.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the button bar, the key line, the grid and its popup menu, and only then calls
// FormActivate, which clears tkey and fills grid and so needs both to exist. Buttons, menu entries
// and the double click share the same handlers, so a change in a handler reaches all of them.
TF_Ckgl::TF_Ckgl(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("仓库管理"));
  resize(1000, 560);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btnAddClick(); });
  AddBarButton(bar, this, QStringLiteral("修改"), [this] { btnModiClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  AddBarButton(bar, this, QStringLiteral("查找"), [this] { btnSearchClick(); });
  AddBarButton(bar, this, QStringLiteral("打印"), [this] { btnPrinClick(); });
  AddBarButton(bar, this, QStringLiteral("退出"), [this] { close(); });
  bar->addStretch();
  v->addLayout(bar);
  tkey = AddKeyLine(v, this, QStringLiteral("请输入仓库的相关信息进行查询："), [this] { search2Value(); });

  grid = new TDataGrid(this);
  // The footer shows the number of listed rows under this column, since its summary counts instead
  // of adding up.
  TGridColumn& name = grid->addColumn(QStringLiteral("ck_name"), QStringLiteral("仓库名称"), 120);
  name.summary().setKind(SummaryKind::Count);
  name.summary().setPrefix(QStringLiteral("合计:"));
  grid->addColumn(QStringLiteral("ck_fzr"), QStringLiteral("负责人"), 70);
  grid->addColumn(QStringLiteral("ck_aname"), QStringLiteral("操作员"), 120);
  grid->addColumn(QStringLiteral("ck_tele"), QStringLiteral("联系电话"), 100);
  grid->addColumn(QStringLiteral("ck_address"), QStringLiteral("仓库地址"), 140);
  // mark_default and mark_pos are not columns of tzb_ckxx. WarehouseKeySql and WarehouseSearchSql
  // compute them as ticks from ck_default and ck_pos, so a query handed to showSql has to select
  // them too.
  grid->addColumn(QStringLiteral("mark_default"), QStringLiteral("默认仓库"), 60);
  grid->addColumn(QStringLiteral("mark_pos"), QStringLiteral("默认POS仓库"), 80);
  grid->addColumn(QStringLiteral("ck_sn"), QStringLiteral("仓库编号"), 70);
  grid->addColumn(QStringLiteral("ck_note"), QStringLiteral("备注"), 140);
  grid->setAutoColumnWidth(false);
  grid->setFooterVisible(true);
  grid->onDoubleClick = [this](int) { btnModiClick(); };
  v->addWidget(grid, 1);

  auto* menu = new QMenu(this);
  menu->addAction(QStringLiteral("增加(&T)"), this, [this] { btnAddClick(); });
  menu->addAction(QStringLiteral("修改(&V)"), this, [this] { btnModiClick(); });
  menu->addAction(QStringLiteral("删除(&W)"), this, [this] { btnDeleClick(); });
  menu->addSeparator();
  menu->addAction(QStringLiteral("查找(&X)"), this, [this] { btnSearchClick(); });
  // Showing all warehouses again is offered in this menu only; the button bar has no such entry.
  menu->addAction(QStringLiteral("全部(&Y)"), this, [this] { btnRAllClick(); });
  menu->addAction(QStringLiteral("打印(&Z)"), this, [this] { btnPrinClick(); });
  AttachGridMenu(grid, menu);
  FormActivate();
}

// Returns the window to the unfiltered list. The key is cleared first because search2Value reads
// it, and an empty key selects every warehouse.
void TF_Ckgl::FormActivate() {
  ApplyFormFont(this);
  tkey->clear();
  search2Value();
}

void TF_Ckgl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Skipping them keeps the user's key and search result; only a show made by the
  // program resets the list.
  if (!e->spontaneous()) FormActivate();
}

// Both the key line and the search dialog end here. The values in params are bound by position, so
// they must stand in the order of the question marks in sql.
void TF_Ckgl::showSql(const QString& sql, const QVariantList& params) {
  TQuery q;
  OpenQuery(q, sql, params);
  ShowQueryInGrid(grid, q);
}

// Also serves as the refresh after an add, edit or delete, so the list stays filtered by the text
// still in tkey. After a search by TF_Ckgl_Search the key is empty, and such a refresh lists all
// warehouses.
void TF_Ckgl::search2Value() {
  QString sql;
  QVariantList params;
  WarehouseKeySql(tkey->text(), &sql, &params);
  showSql(sql, params);
}

void TF_Ckgl::btnRAllClick() {
  tkey->clear();
  search2Value();
}

QString TF_Ckgl::currentSn() const { return CurrentText(grid, QStringLiteral("ck_sn")); }

// An empty key puts the dialog into add mode. The list is read again only when something was
// stored, so leaving the dialog keeps the rows as they are.
void TF_Ckgl::btnAddClick() {
  TF_Ckgl_Edit dlg(QString(), this);
  RunModal(&dlg);
  if (dlg.saved()) search2Value();
}

// Only the key is taken from the grid; the dialog reads the row anew from the database, so it does
// not start from values that have gone stale in the list.
void TF_Ckgl::btnModiClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  TF_Ckgl_Edit dlg(sn, this);
  RunModal(&dlg);
  if (dlg.saved()) search2Value();
}

void TF_Ckgl::btnDeleClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  // The refusal is worked out before the question is asked. DeleteWarehouse tests it again in its
  // transaction, because a document may come to name the warehouse while the question is open.
  if (ConfirmDelete(WarehouseDeleteRefusal(sn), QStringLiteral("您确定要删除该仓库信息吗！"), [&] { DeleteWarehouse(sn); }))
    search2Value();
}

// No refresh follows here: the dialog itself puts its rows into the grid through showSql, and
// search2Value would replace them with the key search.
void TF_Ckgl::btnSearchClick() {
  TF_Ckgl_Search dlg(this);
  RunModal(&dlg);
}

void TF_Ckgl::btnPrinClick() {
  if (grid->shownRows().empty()) return;
  PrintListGrid(QStringLiteral("ckgl"), *grid, this);
}

void TF_Ckgl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return search2Value();
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// ============================================================ entry and edit

TF_Ckgl_Edit::TF_Ckgl_Edit(const QString& sn, QWidget* owner) : QDialog(owner), sn_(sn) {
  // sn selects the mode for the whole dialog: empty adds a warehouse, anything else edits the one
  // with that key.
  setWindowTitle(sn.isEmpty() ? QStringLiteral("增加仓库") : QStringLiteral("修改仓库"));
  ApplyFormFont(this);
  auto* h = new QHBoxLayout(this);
  auto* g = new QGridLayout;
  h->addLayout(g, 3);
  // The lengths passed below are the same limits that CheckWarehouseInput tests, so the two places
  // must change together.
  auto line = [&](int r, const QString& label, int max) { return AddLabeledEdit(g, r, this, label, max); };
  tname = line(0, QStringLiteral("仓库名称："), 32);
  tfzr = line(1, QStringLiteral("负  责  人："), 16);
  ttele = line(2, QStringLiteral("联系电话："), 32);
  taddress = line(3, QStringLiteral("仓库地址："), 32);
  tnote = line(4, QStringLiteral("备        注："), 64);
  chkDefault = new QCheckBox(QStringLiteral("默认仓库"), this);
  chkPos = new QCheckBox(QStringLiteral("默认POS仓库"), this);
  g->addWidget(chkDefault, 5, 1);
  g->addWidget(chkPos, 6, 1);
  auto* ok = MakeButton(QStringLiteral("保存(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* b = new QHBoxLayout;
  b->addStretch();
  b->addWidget(ok);
  b->addWidget(exit);
  g->addLayout(b, 7, 0, 1, 2);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("操作员："), this));
  chkTree = new QTreeWidget(this);
  chkTree->setHeaderHidden(true);
  right->addWidget(chkTree);
  h->addLayout(right, 2);
  connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });

  TQuery q;
  // In add mode the query is never opened and counts as being at its end, so the fields stay
  // blank. An edited warehouse deleted in the meantime also ends up there, but sn_ keeps its key,
  // so saving goes to ModifyWarehouse, which refuses with a message.
  if (!sn_.isEmpty()) OpenQuery(q, QStringLiteral("select * from tzb_ckxx where ck_sn=?"), {sn_});
  if (q.eof()) {
    setTreeValue(QString());
    return;
  }
  tname->setText(q.text(QStringLiteral("ck_name")));
  tfzr->setText(q.text(QStringLiteral("ck_fzr")));
  ttele->setText(q.text(QStringLiteral("ck_tele")));
  taddress->setText(q.text(QStringLiteral("ck_address")));
  tnote->setText(q.text(QStringLiteral("ck_note")));
  chkDefault->setChecked(q.flag(QStringLiteral("ck_default")));
  chkPos->setChecked(q.flag(QStringLiteral("ck_pos")));
  setTreeValue(q.text(QStringLiteral("ck_aname")));
}

// The tree offers the operators now in tzb_admin; stored is the comma-separated ck_aname text that
// decides which of them start ticked. It is empty for a new warehouse.
void TF_Ckgl_Edit::setTreeValue(const QString& stored) {
  const QStringList names = WarehouseOperatorNames();
  FillCheckTree(chkTree, sn_.isEmpty() ? QStringLiteral("选择操作员") : QStringLiteral("选择负责人"), names,
                PrecheckedNames(names, stored));
}

QStringList TF_Ckgl_Edit::getTreeValue() const { return CheckedTreeNames(chkTree); }

void TF_Ckgl_Edit::btnOkClick() {
  // The texts are handed over as typed; the check and the writers trim them, so the dialog need
  // not.
  TWarehouseInput in;
  in.name = tname->text();
  in.keeper = tfzr->text();
  in.phone = ttele->text();
  in.address = taddress->text();
  in.note = tnote->text();
  in.isDefault = chkDefault->isChecked();
  in.isPos = chkPos->isChecked();
  in.operatorNames = getTreeValue();
  // Checking here lets the user correct the input with the dialog still open. AddWarehouse and
  // ModifyWarehouse run the same check again and throw on a refusal.
  const QString refusal = CheckWarehouseInput(in);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  saved_ = SaveShowingErrors([&] {
    // sn_ is assigned only when AddWarehouse returns, which is after its commit. An add that
    // throws leaves it empty, so the next attempt is an add again.
    if (sn_.isEmpty())
      sn_ = AddWarehouse(in);
    else
      ModifyWarehouse(sn_, in);
  });
  // After a failed save the dialog stays open with everything the user entered.
  if (saved_) accept();
}

void TF_Ckgl_Edit::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOkClick(); }, true)) QDialog::keyPressEvent(e);
}

// ============================================================ search

TF_Ckgl_Search::TF_Ckgl_Search(TF_Ckgl* list) : QDialog(list), list_(list) {
  setWindowTitle(QStringLiteral("仓库查找"));
  ApplyFormFont(this);
  auto* g = new QGridLayout(this);
  // Unlike the edit dialog, no maximum length is passed, as these texts are only searched for and
  // never stored.
  auto line = [&](int r, const QString& label) { return AddLabeledEdit(g, r, this, label); };
  tname = line(0, QStringLiteral("仓库名称："));
  tfzr = line(1, QStringLiteral("负  责  人："));
  ttele = line(2, QStringLiteral("联系电话："));
  taddress = line(3, QStringLiteral("仓库地址："));
  auto* ok = MakeButton(QStringLiteral("查询(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  g->addWidget(ok, 4, 0);
  g->addWidget(exit, 4, 1);
  connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
}

// Hands the result straight to the list window before closing. With all four fields blank it lists
// every warehouse. The key line is cleared because the rows shown no longer answer to its text.
void TF_Ckgl_Search::btnOkClick() {
  QString sql;
  QVariantList params;
  WarehouseSearchSql(tname->text(), tfzr->text(), ttele->text(), taddress->text(), &sql, &params);
  list_->showSql(sql, params);
  list_->tkey->clear();
  accept();
}

void TF_Ckgl_Search::keyPressEvent(QKeyEvent* e) {
  // Keys that DialogKey does not take go on to QDialog.
  if (!DialogKey(this, e, [this] { btnOkClick(); })) QDialog::keyPressEvent(e);
}
