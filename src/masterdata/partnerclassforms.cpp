// The classification windows.
#include "masterdata/partnerclassforms.h"

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "base/textutil.h"
#include "forms/formhost.h"
#include "masterdata/partnerforms.h"
#include "masterdata/partnerwidgets.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// True while the list was opened from this side's partner dialog. That dialog sets PickerCaller
// just before running the list and clears it afterwards, so a list opened from elsewhere hands
// nothing back.
bool HandsBackTo(const TPartnerConfig& c) {
  const QString& caller = Session().PickerCaller;
  return caller == c.pickerAdd || caller == c.pickerModi;
}
}  // namespace

// ============================================================ customer types

TF_Khgl_Type::TF_Khgl_Type(TF_PartnerEdit* editor, QWidget* owner) : QDialog(owner), editor_(editor) {
  setWindowTitle(QStringLiteral("客户类型"));
  resize(420, 320);
  auto* h = new QHBoxLayout(this);
  grid = new TDataGrid(this);
  grid->addColumn(QStringLiteral("kt_sn"), QStringLiteral("类型编号"), 80);
  grid->addColumn(QStringLiteral("kt_name"), QStringLiteral("类型名称"), 160);
  grid->setAutoColumnWidth(true);
  grid->setFooterVisible(false);
  grid->onDoubleClick = [this](int) { btnOKClick(); };
  h->addWidget(grid, 1);
  auto* side = new QVBoxLayout;
  auto* modi = MakeButton(QStringLiteral("修改"), this);
  auto* ok = MakeButton(QStringLiteral("确定"), this);
  auto* exit = MakeButton(QStringLiteral("退出"), this);
  side->addWidget(modi);
  side->addWidget(ok);
  side->addWidget(exit);
  side->addStretch();
  h->addLayout(side);
  connect(modi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  // Comes last because it fills the grid created above.
  FormActivate();
}

// Reads the types again; the constructor uses it for the first fill and btnModiClick after the
// rename dialog closes.
void TF_Khgl_Type::FormActivate() {
  ApplyFormFont(this);
  TQuery q;
  OpenQuery(q, QStringLiteral("select kt_sn, kt_name from tzb_khtype order by id"));
  ShowRowsKeepingCurrent(grid, q);
}

// The rename dialog gets the key as well as the name, since the name is what changes. The list is
// read again whether the dialog saved or was left.
void TF_Khgl_Type::btnModiClick() {
  const int r = grid->currentRow();
  if (r < 0) return;
  TF_Khgl_Type_Sele dlg(grid->value(r, QStringLiteral("kt_sn")).toString(),
                        grid->value(r, QStringLiteral("kt_name")).toString(), this);
  RunModal(&dlg);
  FormActivate();
}

// Closes the window in every case, but passes the type on only when an editor, a current row and a
// matching caller are all present.
void TF_Khgl_Type::btnOKClick() {
  const int r = grid->currentRow();
  if (editor_ && r >= 0 && HandsBackTo(PartnerConfig(PartnerSide::Customer))) {
    // The built-in retail type of a customer being edited stays as it is.
    const bool keep = Session().PickerCaller == PartnerConfig(PartnerSide::Customer).pickerModi &&
                      QueryScalar(QStringLiteral("select kt_sn from tzb_khxx where kh_sn=?"), {editor_->savedSn()}) ==
                          QLatin1String("1000");
    // The name is enough: refillType loads the combo box again from the table, so a type renamed
    // in this window is found under its new name.
    if (!keep) editor_->refillType(grid->value(r, QStringLiteral("kt_name")).toString());
  }
  accept();
}

TF_Khgl_Type_Sele::TF_Khgl_Type_Sele(const QString& ktSn, const QString& name, QWidget* owner)
    : QDialog(owner), sn_(ktSn) {
  setWindowTitle(QStringLiteral("客户类型修改"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("类型名称："), this));
  tname = new QLineEdit(name, this);
  // The same limit as in RenameCustomerType, which checks it again on the trimmed text.
  tname->setMaxLength(16);
  row->addWidget(tname);
  v->addLayout(row);
  auto* b = new QHBoxLayout;
  auto* save = MakeButton(QStringLiteral("保存(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  b->addWidget(save);
  b->addWidget(exit);
  v->addLayout(b);
  connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
}

// There are two ways to fail: an exception, which SaveShowingErrors reports as false, and a
// refusal returned as text. Both leave the dialog open with the typed name; only a successful
// rename closes it.
void TF_Khgl_Type_Sele::btnSaveClick() {
  QString refusal;
  if (!SaveShowingErrors([&] { refusal = RenameCustomerType(sn_, tname->text()); })) return;
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  accept();
}

void TF_Khgl_Type_Sele::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ zones, supplier types, settlement modes

TF_ClassList::TF_ClassList(ClassList list, PartnerSide openedFrom, TF_PartnerEdit* editor, QWidget* owner)
    : QDialog(owner), c_(ClassListConfig(list)), openedFrom_(openedFrom), editor_(editor) {
  setWindowTitle(c_.caption);
  resize(560, 380);
  auto* outer = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  outer->addWidget(tabs);
  auto* page = new QWidget(tabs);
  tabs->addTab(page, c_.tabCaption);
  auto* v = new QVBoxLayout(page);
  // Only zones have a search line. For the other lists tKey stays null, and the code that reaches
  // it tests for that.
  if (list == ClassList::Zone) {
    auto* k = new QHBoxLayout;
    k->addWidget(new QLabel(QStringLiteral("输入地区信息查询："), page));
    tKey = new QLineEdit(page);
    k->addWidget(tKey, 1);
    v->addLayout(k);
    connect(tKey, &QLineEdit::textChanged, this, [this] { tKeyChange(); });
  }
  auto* h = new QHBoxLayout;
  v->addLayout(h, 1);
  grid = new TDataGrid(page);
  // The order must match gridCaptions. Skipping the unset columns keeps the indexes aligned:
  // settlement modes give two fields and two captions. Index 1 is the name, which gets the wider
  // column.
  QStringList fields{c_.keyColumn, c_.nameColumn};
  if (!c_.codeColumn.isEmpty()) fields << c_.codeColumn;
  if (!c_.defaultColumn.isEmpty()) fields << c_.defaultColumn;
  for (int i = 0; i < fields.size(); ++i) grid->addColumn(fields[i], c_.gridCaptions.value(i), i == 1 ? 160 : 70);
  grid->setAutoColumnWidth(true);
  grid->setFooterVisible(false);
  grid->onDoubleClick = [this](int) { cxGridViewCellDblClick(); };
  h->addWidget(grid, 1);
  auto* side = new QVBoxLayout;
  btnAdd = MakeButton(QStringLiteral("添加"), page);
  btnModi = MakeButton(QStringLiteral("修改"), page);
  auto* dele = MakeButton(QStringLiteral("删除"), page);
  auto* exit = MakeButton(QStringLiteral("退出"), page);
  for (QPushButton* b : {btnAdd, btnModi, dele, exit}) side->addWidget(b);
  side->addStretch();
  h->addLayout(side);
  RzPanel_Operate = new QWidget(page);
  auto* p = new QHBoxLayout(RzPanel_Operate);
  p->addWidget(new QLabel(c_.nameLabel, RzPanel_Operate));
  tname = new QLineEdit(RzPanel_Operate);
  tname->setMaxLength(c_.nameMax);
  p->addWidget(tname, 1);
  // Settlement modes have no default column, so chkDefault stays null for them and each use tests
  // it.
  if (!c_.defaultColumn.isEmpty()) {
    chkDefault = new QCheckBox(QStringLiteral("默认选择"), RzPanel_Operate);
    p->addWidget(chkDefault);
  }
  auto* ok = MakeButton(QStringLiteral("确定"), RzPanel_Operate);
  auto* exit2 = MakeButton(QStringLiteral("退出"), RzPanel_Operate);
  p->addWidget(ok);
  p->addWidget(exit2);
  v->addWidget(RzPanel_Operate);
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(dele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit2, &QPushButton::clicked, this, [this] { btnExit2Click(); });
  FormActivate();
}

// Puts the window in its starting state: no search text, fresh rows and the edit line closed.
void TF_ClassList::FormActivate() {
  ApplyFormFont(this);
  if (tKey) tKey->clear();
  reload();
  btnExit2Click();
}

// The column set differs per list, hence "select *". The search is applied again at the end, so
// that it also holds for the newly loaded rows.
void TF_ClassList::reload() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from ") + c_.table + QStringLiteral(" order by id"));
  ShowRowsKeepingCurrent(grid, q);
  if (tKey) tKeyChange();
}

void TF_ClassList::tKeyChange() {
  // The text is upper-cased before matching, so typing "bj" searches for "BJ" in key, name and
  // short code.
  FilterAnyField(grid, {c_.keyColumn, c_.nameColumn, c_.codeColumn}, SanitizeText(tKey->text().trimmed()).toUpper());
}

// Opens the edit line for a new row. The empty editingSn_ is what makes SaveClassRow insert
// instead of update. Both buttons stay disabled until btnExit2Click enables them.
void TF_ClassList::btnAddClick() {
  editing_ = true;
  editingSn_.clear();
  tname->clear();
  if (chkDefault) chkDefault->setChecked(false);
  btnAdd->setEnabled(false);
  btnModi->setEnabled(false);
  RzPanel_Operate->show();
  tname->setFocus();
}

void TF_ClassList::btnModiClick() {
  const int r = grid->currentRow();
  if (r < 0) return;
  editing_ = true;
  // The key is taken now, so selecting another grid row while the edit line is open does not
  // change which row gets saved.
  editingSn_ = grid->value(r, c_.keyColumn).toString();
  tname->setText(grid->value(r, c_.nameColumn).toString());
  if (chkDefault) chkDefault->setChecked(grid->value(r, c_.defaultColumn).toInt() != 0);
  btnAdd->setEnabled(false);
  btnModi->setEnabled(false);
  RzPanel_Operate->show();
  tname->setFocus();
}

// A failed or refused save returns early and keeps the edit line open with its text. After a
// success the rows are read again and the edit line closes.
void TF_ClassList::btnOKClick() {
  if (!editing_) return;
  QString refusal;
  if (!SaveShowingErrors([&] {
        refusal = SaveClassRow(c_.list, openedFrom_, editingSn_, tname->text(), chkDefault && chkDefault->isChecked());
      }))
    return;
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  reload();
  btnExit2Click();
}

// Leaves editing but not the window. It also runs after a successful save and at activation.
// editingSn_ may keep its old key, because btnOKClick does nothing while editing_ is false.
void TF_ClassList::btnExit2Click() {
  editing_ = false;
  RzPanel_Operate->hide();
  btnAdd->setEnabled(true);
  btnModi->setEnabled(true);
}

void TF_ClassList::btnDeleClick() {
  const int r = grid->currentRow();
  if (r < 0) return;
  const QString sn = grid->value(r, c_.keyColumn).toString();
  // Asked before the confirmation, so the user is not asked about a row that cannot go.
  // DeleteClassRow asks again inside its transaction, because a partner may take the class while
  // the question is open.
  const QString refusal = ClassDeleteRefusal(c_.list, sn);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  if (ShowMessage(c_.msgAskDelete, kCaptionInfo, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes) return;
  if (!SaveShowingErrors([&] { DeleteClassRow(c_.list, openedFrom_, sn); })) return;
  reload();
}

// Refills the editor's combo box from the table and selects the current row's name, so entries
// added here appear there too. Zones are left out: the partner dialog reads them again itself
// after this window closes.
void TF_ClassList::handBack() {
  if (!editor_ || c_.list == ClassList::Zone || !HandsBackTo(PartnerConfig(PartnerSide::Supplier))) return;
  const int r = grid->currentRow();
  const QString name = r >= 0 ? grid->value(r, c_.nameColumn).toString() : QString();
  if (c_.list == ClassList::SupplierType)
    editor_->refillType(name);
  else
    editor_->refillSettle(name);
}

void TF_ClassList::btnExitClick() {
  handBack();
  accept();
}

// A double click picks the settlement mode and closes the window; for zones and supplier types it
// opens the row for editing.
void TF_ClassList::cxGridViewCellDblClick() {
  if (c_.list == ClassList::SettleMode) return btnExitClick();
  btnModiClick();
}

void TF_ClassList::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    if (c_.list == ClassList::SettleMode) return;  // closes only through its buttons
    return reject();                                // closes without hand-back
  }
  // Enter saves only while the edit line is open and the name has the focus. Otherwise it is
  // swallowed, because QDialog would press its default button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (!RzPanel_Operate->isHidden() && tname->hasFocus()) return btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}
