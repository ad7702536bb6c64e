// The staff window "员工信息" with its search dialog and the entry and edit dialogs.
#include "masterdata/staffforms.h"

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "masterdata/stafflogic.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>


// Builds the window from top to bottom: button bar, key line, grid, context menu. The bar, the
// menu and the grid's double click call the same btn_ handlers, so a changed rule belongs in the
// handler and not in one of its callers. FormActivate at the end loads the list, which needs the
// grid and its columns to exist by then.
TF_User::TF_User(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("员工信息"));
  resize(1000, 560);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btn_AddClick(); });
  AddBarButton(bar, this, QStringLiteral("修改"), [this] { btn_ModiClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btn_DeleClick(); });
  AddBarButton(bar, this, QStringLiteral("查找"), [this] { btn_SearchClick(); });
  AddBarButton(bar, this, QStringLiteral("全部"), [this] { btn_AllClick(); });
  AddBarButton(bar, this, QStringLiteral("打印"), [this] { btn_PrinClick(); });
  AddBarButton(bar, this, QStringLiteral("退出"), [this] { close(); });
  bar->addStretch();
  bar->addWidget(BlueLabel(QStringLiteral("(被“禁用”的员工，做业务时将不再显示)"), this));
  v->addLayout(bar);
  tkey = AddKeyLine(v, this, QStringLiteral("请输入员工的相关信息进行查询："), [this] { btnSearch2Click(); });

  grid = new TDataGrid(this);
  TGridColumn& name = grid->addColumn(QStringLiteral("u_name"), QStringLiteral("员工姓名"), 80);
  // The head count is drawn in the grid's footer, which is switched on further down; with the
  // footer hidden the total would not be seen.
  name.summary().setKind(SummaryKind::Count);
  name.summary().setPrefix(QStringLiteral("合计人数："));
  grid->addColumn(QStringLiteral("u_duty"), QStringLiteral("所任职务"), 80);
  // u_tc holds the percent figure itself and not a fraction: a member entered with "5" or "5%" is
  // stored as 5.
  grid->addColumn(QStringLiteral("u_tc"), QStringLiteral("提成比例"), 70).setDisplayFormat(QStringLiteral("0.00%;-0.00%"));
  grid->addColumn(QStringLiteral("u_tctxt"), QStringLiteral("提成方式"), 90);
  grid->addColumn(QStringLiteral("u_zdlr"), QStringLiteral("最低提成毛利"), 80).setDisplayFormat(QStringLiteral("0;-0"));
  grid->addColumn(QStringLiteral("u_tele"), QStringLiteral("联系电话"), 100);
  grid->addColumn(QStringLiteral("u_address"), QStringLiteral("联系地址"), 140);
  // mark_jy is no table column. StaffListSql computes it as a tick from u_jy, while the menu reads
  // the raw u_jy that "select *" brings along.
  grid->addColumn(QStringLiteral("mark_jy"), QStringLiteral("禁用"), 40);
  grid->addColumn(QStringLiteral("u_note"), QStringLiteral("备注"), 120);
  grid->addColumn(QStringLiteral("ck_name"), QStringLiteral("所属仓库"), 80);
  grid->setAutoColumnWidth(false);
  grid->setFooterVisible(true);
  grid->onDoubleClick = [this](int) { btn_ModiClick(); };
  v->addWidget(grid, 1);

  popup = new QMenu(this);
  popup->addAction(QStringLiteral("增加(&T)"), this, [this] { btn_AddClick(); });
  popup->addAction(QStringLiteral("修改(&U)"), this, [this] { btn_ModiClick(); });
  popup->addAction(QStringLiteral("删除(&V)"), this, [this] { btn_DeleClick(); });
  actJy = popup->addAction(QStringLiteral("禁用(&W)"), this, [this] { btnRJyClick(); });
  // Qt flips a checkable action before its handler runs, so btnRJyClick reads the state the user
  // wants and not the one before the click.
  actJy->setCheckable(true);
  popup->addAction(QStringLiteral("查找(&X)"), this, [this] { btn_SearchClick(); });
  popup->addAction(QStringLiteral("全部(&Y)"), this, [this] { btn_AllClick(); });
  popup->addAction(QStringLiteral("打印(&Z)"), this, [this] { btn_PrinClick(); });
  // Copies the current row's flag into the menu item. The click only inverts what the item shows,
  // so a check left over from another row would write the wrong flag to this one.
  AttachGridMenu(grid, popup, [this] {
    if (grid->currentRow() >= 0) actJy->setChecked(grid->currentValue(QStringLiteral("u_jy")).toInt() != 0);
  });
  FormActivate();
}

// Runs once from the constructor and again from showEvent. The warehouse column's visibility is
// asked each time, so a changed setting shows at the next opening.
void TF_User::FormActivate() {
  ApplyFormFont(this);
  grid->columnByField(QStringLiteral("ck_name"))->setVisible(PartyWarehouseVisible());
  reload();
}

void TF_User::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored; they do not cause a new query.
  if (!e->spontaneous()) FormActivate();
}

// Reads the list from the database again. The handlers call it after a successful change, because
// the grid holds fetched rows and would go on showing the old values.
void TF_User::reload() {
  QString sql;
  QVariantList params;
  StaffListSql(&sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  ShowRowsKeepingCurrent(grid, q);
}

// An empty result means that no staff member is selected; the edit, delete and disable handlers
// return on it without a message.
QString TF_User::currentSn() const { return CurrentText(grid, QStringLiteral("u_sn")); }

// Narrows the rows already in the grid, without a query. u_jm is the pinyin code made from the
// name at each save, so a member can be found by that code as well as by the name.
void TF_User::searchKeys() {
  FilterAnyField(grid,
                 {QStringLiteral("u_name"), QStringLiteral("u_jm"), QStringLiteral("u_duty"), QStringLiteral("u_tele"),
                  QStringLiteral("u_address")},
                 tkey->text().trimmed());
}

// Criteria are read by position: 0 name, 1 post, 2 phone, 3 address. They are joined by "or", so
// name "张" with post "经理" shows everyone whose name contains 张 and also everyone whose post
// contains 经理.
void TF_User::filterData(const QStringList& c) {
  bool any = false;
  for (const QString& s : c) any = any || !s.isEmpty();
  // With four blank criteria the filter below would accept no row, because a blank text never
  // matches there; the full list is shown instead.
  if (!any) return btn_AllClick();
  // The filter stays in the grid after the search dialog has gone, so it takes its own copy of the
  // criteria. The inner helper may capture by reference, since it lives only for one call.
  grid->setFilter([this, c](int r) {
    auto has = [&](const char* f, const QString& t) {
      // QString::contains finds an empty text in everything, so without the isEmpty test one blank
      // criterion would let every row through.
      return !t.isEmpty() && grid->value(r, QString::fromLatin1(f)).toString().contains(t, Qt::CaseInsensitive);
    };
    return has("u_name", c.value(0)) || has("u_jm", c.value(0)) || has("u_duty", c.value(1)) ||
           has("u_tele", c.value(2)) || has("u_address", c.value(3));
  });
}

void TF_User::btnSearch2Click() { searchKeys(); }

// Goes through searchKeys with the key line emptied, so that the text on screen and the grid's
// filter agree. filterData ends here too when nothing was entered.
void TF_User::btn_AllClick() {
  tkey->clear();
  searchKeys();
}

void TF_User::btn_AddClick() {
  // An empty key puts the dialog into entry mode. The list is reread only if the dialog reports a
  // completed save, so cancelling costs no query.
  TF_User_Edit dlg(QString(), this);
  RunModal(&dlg);
  if (dlg.saved()) reload();
}

void TF_User::btn_ModiClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  TF_User_Edit dlg(sn, this);
  RunModal(&dlg);
  if (dlg.saved()) reload();
}

void TF_User::btn_DeleClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  // The refusal is worked out before ConfirmDelete is called, as its argument. DeleteStaff asks
  // for it again inside its transaction, because business may be recorded for the member while the
  // question is on screen.
  if (ConfirmDelete(StaffDeleteRefusal(sn), QStringLiteral("您确定要删除当前员工吗！"), [&] { DeleteStaff(sn); })) reload();
}

void TF_User::btn_SearchClick() {
  // Nothing is read back from the dialog: it sets the filter on this window through filterData
  // before it closes.
  TF_User_Search dlg(this);
  RunModal(&dlg);
}

void TF_User::btn_PrinClick() {
  // Looks at the rows left by the filter and not at the loaded ones, so a search without hits
  // prints nothing.
  if (grid->shownRows().empty()) return;
  PrintListGrid(QStringLiteral("user"), *grid, this);
}

// The menu item already carries the new state here. The reload afterwards refreshes both the tick
// column and the u_jy value that the next menu opening reads.
void TF_User::btnRJyClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  SetStaffDisabled(sn, actJy->isChecked());
  reload();
}

void TF_User::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnSearch2Click();
  // close() returns a bool; the cast allows it in the return statement of a void method.
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// ============================================================ entry and edit

TF_User_Edit::TF_User_Edit(const QString& sn, QWidget* owner) : QDialog(owner), sn_(sn) {
  // An empty key means entry and a filled one means editing; FormActivate and btnOKClick make the
  // same distinction on sn_.
  setWindowTitle(sn.isEmpty() ? QStringLiteral("增加员工") : QStringLiteral("修改员工"));
  auto* g = new QGridLayout(this);
  int r = 0;
  // Each call moves the shared row counter on, so the order of the calls is the order on screen.
  // The rows laid out by hand in between must advance r themselves.
  auto line = [&](const QString& label, int max) { return AddLabeledEdit(g, r++, this, label, max, 2); };
  tname = line(QStringLiteral("员工姓名："), 16);
  tduty = line(QStringLiteral("所任职务："), 16);
  comTcfs = new QComboBox(this);
  // The order of the items is fixed: index 1 must be the profit mode, since loading, saving and
  // the enabling of the threshold field all test for index 1 and store it as mode 1.
  comTcfs->addItems({kStaffModeAmount, kStaffModeProfit});
  g->addWidget(new QLabel(QStringLiteral("提成方式："), this), r, 0);
  g->addWidget(comTcfs, r++, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("单个商品毛利超过："), this), r, 0);
  tzdlr = new QLineEdit(this);
  // The length limits of this field and the rate field are the ones CheckStaffInput applies, 5 and
  // 6 characters; change them together.
  tzdlr->setMaxLength(5);
  g->addWidget(tzdlr, r, 1);
  g->addWidget(new QLabel(QStringLiteral("元开始提成"), this), r++, 2);
  g->addWidget(new QLabel(QStringLiteral("提成比例："), this), r, 0);
  ttc = new QLineEdit(this);
  ttc->setMaxLength(6);
  g->addWidget(ttc, r, 1);
  g->addWidget(BlueLabel(QStringLiteral("(例如,输入5表示提成5%)"), this), r++, 2);
  ttele = line(QStringLiteral("联系电话："), 32);
  taddress = line(QStringLiteral("联系地址："), 64);
  tnote = line(QStringLiteral("备        注："), 100);
  Lck = new QLabel(QStringLiteral("绑定仓库："), this);
  comCk = new TKeyedComboBox(this);
  g->addWidget(Lck, r, 0);
  g->addWidget(comCk, r++, 1, 1, 2);
  chkJy = new QCheckBox(QStringLiteral("禁用"), this);
  g->addWidget(chkJy, r++, 1);
  g->addWidget(new QLabel(QStringLiteral("业务权限："), this), r, 0);
  chkCg = new QCheckBox(QStringLiteral("进货管理"), this);
  chkXs = new QCheckBox(QStringLiteral("销售管理"), this);
  chkKc = new QCheckBox(QStringLiteral("库存管理"), this);
  auto* rights = new QHBoxLayout;
  rights->addWidget(chkCg);
  rights->addWidget(chkXs);
  rights->addWidget(chkKc);
  g->addLayout(rights, r++, 1, 1, 2);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* cancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  auto* b = new QHBoxLayout;
  b->addStretch();
  b->addWidget(ok);
  b->addWidget(cancel);
  g->addLayout(b, r, 0, 1, 3);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(comTcfs, &QComboBox::currentIndexChanged, this, [this] { comTcfsPropertiesChange(); });
  FormActivate();
}

// Fills the warehouse choices first, because both branches below select one of them. Entry mode
// then sets defaults, while edit mode loads the stored row.
void TF_User_Edit::FormActivate() {
  ApplyFormFont(this);
  const TPartyWarehouses w = PartyWarehouseItems();
  FillComboItems(comCk, w.items);
  // Hiding the box does not clear its selection; btnOKClick reads the selected warehouse whether
  // the box is visible or not.
  comCk->setVisible(PartyWarehouseVisible());
  Lck->setVisible(PartyWarehouseVisible());
  if (sn_.isEmpty()) {
    comTcfs->setCurrentIndex(0);
    ttc->setText(QStringLiteral("0.00"));
    tzdlr->setText(QStringLiteral("0"));
    chkCg->setChecked(true);
    chkXs->setChecked(true);
    chkKc->setChecked(true);
    // With no warehouses the index is -1. btnOKClick then leaves the warehouse key empty, and
    // AddStaff stores the member as belonging to "所有仓库".
    comCk->setCurrentIndex(w.items.isEmpty() ? -1 : w.defaultIndex);
    // Called directly, because currentIndexChanged stays silent when the index set is the one
    // already current.
    comTcfsPropertiesChange();
    return;
  }
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_user where u_sn=?"), {sn_});
  if (q.eof()) return;
  tname->setText(q.text(QStringLiteral("u_name")));
  tduty->setText(q.text(QStringLiteral("u_duty")));
  comTcfs->setCurrentIndex(q.integer(QStringLiteral("u_tcfs")) == 1 ? 1 : 0);
  ttc->setText(q.text(QStringLiteral("u_tc")));
  // Shown without decimals, in line with saving, which cuts the threshold to whole units.
  tzdlr->setText(QString::number(qint64(q.num(QStringLiteral("u_zdlr")))));
  ttele->setText(q.text(QStringLiteral("u_tele")));
  taddress->setText(q.text(QStringLiteral("u_address")));
  tnote->setText(q.text(QStringLiteral("u_note")));
  chkJy->setChecked(q.flag(QStringLiteral("u_jy")));
  chkCg->setChecked(q.flag(QStringLiteral("u_cg")));
  chkXs->setChecked(q.flag(QStringLiteral("u_xs")));
  chkKc->setChecked(q.flag(QStringLiteral("u_kc")));
  // The stored warehouse is looked up by name. Without a match findText gives -1, no key is passed
  // on saving, and ModifyStaff keeps the stored binding.
  comCk->setCurrentIndex(comCk->findText(q.text(QStringLiteral("ck_name"))));
  // The built-in member's warehouse cannot be chosen here; ModifyStaff holds the same rule on its
  // own.
  comCk->setEnabled(sn_ != QLatin1String("100001"));
  comTcfsPropertiesChange();
}

// The threshold counts only in the profit mode. Its text stays in the disabled field, but saving
// in the other mode stores 0.
void TF_User_Edit::comTcfsPropertiesChange() { tzdlr->setEnabled(comTcfs->currentIndex() == 1); }

// Collects the fields as typed, trimming being left to the logic, then checks, saves and closes. A
// refusal or a failed save leaves the dialog open with the input intact.
void TF_User_Edit::btnOKClick() {
  TStaffInput in;
  in.name = tname->text();
  in.duty = tduty->text();
  in.mode = comTcfs->currentIndex() == 1 ? 1 : 0;
  in.rateText = ttc->text();
  in.thresholdText = tzdlr->text();
  in.phone = ttele->text();
  in.address = taddress->text();
  in.note = tnote->text();
  in.purchase = chkCg->isChecked();
  in.sales = chkXs->isChecked();
  in.stock = chkKc->isChecked();
  in.disabled = chkJy->isChecked();
  if (comCk->currentIndex() >= 0) {
    in.warehouseSn = comCk->currentKey();
    in.warehouseName = comCk->currentText();
  }
  // Checked here so that a refusal is shown before a write starts. Passing sn_ keeps an edited
  // member from colliding with its own name.
  const QString refusal = CheckStaffInput(in, sn_);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  // AddStaff's new key replaces the empty sn_. saved_ takes the outcome, and the list window reads
  // it after the dialog has closed.
  saved_ = SaveShowingErrors([&] {
    if (sn_.isEmpty())
      sn_ = AddStaff(in);
    else
      ModifyStaff(sn_, in);
  });
  if (saved_) accept();
}

void TF_User_Edit::keyPressEvent(QKeyEvent* e) {
  // Keys that DialogKey does not take go on to QDialog.
  if (!DialogKey(this, e, [this] { btnOKClick(); }, true)) QDialog::keyPressEvent(e);
}

// ============================================================ search

TF_User_Search::TF_User_Search(TF_User* list) : QDialog(list), list_(list) {
  // The list window is both the parent and the target of the search. Cancelling leaves the filter
  // it had before.
  setWindowTitle(QStringLiteral("员工查询"));
  ApplyFormFont(this);
  auto* g = new QGridLayout(this);
  auto line = [&](int r, const QString& label, int max) { return AddLabeledEdit(g, r, this, label, max); };
  tname = line(0, QStringLiteral("员工姓名："), 64);
  tduty = line(1, QStringLiteral("所任职务："), 16);
  ttele = line(2, QStringLiteral("联系电话："), 32);
  taddress = line(3, QStringLiteral("联系地址："), 64);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("取消(Esc)"), this);
  g->addWidget(ok, 4, 0);
  g->addWidget(exit, 4, 1);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  tname->setFocus();
}

void TF_User_Search::btnOKClick() {
  // The order must match the positions filterData reads: name, post, phone, address. Trimming
  // makes a field holding only spaces count as blank.
  list_->filterData({tname->text().trimmed(), tduty->text().trimmed(), ttele->text().trimmed(),
                     taddress->text().trimmed()});
  accept();
}

void TF_User_Search::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}
