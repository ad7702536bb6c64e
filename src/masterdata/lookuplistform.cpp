// The list dialogs of units "单位管理".
#include "masterdata/lookuplistform.h"

#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/goodsfieldsui.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// One class serves the four list windows: captions, column names and headings come from the
// LookupInfo entry of the kind. callerList may be null, as it is for the registered forms;
// refillCaller then does nothing. The constructor ends with FormShow, so the grid must exist by
// then.
TF_LookupList::TF_LookupList(LookupKind kind, QComboBox* callerList, QWidget* parent)
    : QDialog(parent), kind_(kind), callerList_(callerList) {
  const LookupListInfo& info = LookupInfo(kind);
  setWindowTitle(info.listCaption);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  btnAdd = MakeButton(QStringLiteral("增加"), this);
  btnDele = MakeButton(QStringLiteral("删除"), this);
  btnOK = MakeButton(QStringLiteral("确定"), this);
  btnExit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btnAdd, btnDele, btnOK, btnExit}) bar->addWidget(b);
  bar->addStretch();
  v->addLayout(bar);
  grid = new TDataGrid(this);
  grid->addColumn(QString::fromLatin1(info.keyColumn), info.keyCaption, 90);
  grid->addColumn(QString::fromLatin1(info.nameColumn), info.nameCaption, 200);
  grid->setFooterVisible(false);
  v->addWidget(grid);
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  grid->onDoubleClick = [this](int) { btnOKClick(); };
  resize(360, 420);
  FormShow();
}

// Reads the whole list again instead of patching the grid, so the constructor, an add and a delete
// all end in the same state: rows in LookupRows order and the first shown row current.
void TF_LookupList::FormShow() {
  ApplyFormFont(this);
  const LookupListInfo& info = LookupInfo(kind_);
  std::vector<QVariantList> rows;
  for (const LookupRow& r : LookupRows(kind_)) rows.push_back({r.key, r.name});
  grid->setData({QString::fromLatin1(info.keyColumn), QString::fromLatin1(info.nameColumn)}, std::move(rows));
  // front() needs at least one row, so an empty list is left without a current row.
  if (grid->rowCount() > 0) grid->setCurrentRow(grid->shownRows().front());
}

// Field 0 is the key and field 1 the name, in the order FormShow hands them to setData. Without a
// current row both getters return an empty text.
QString TF_LookupList::currentKey() const {
  const int r = grid->currentRow();
  return r < 0 ? QString() : grid->value(r, 0).toString();
}
QString TF_LookupList::currentName() const {
  const int r = grid->currentRow();
  return r < 0 ? QString() : grid->value(r, 1).toString();
}

void TF_LookupList::btnAddClick() {
  TF_LookupAdd add(kind_, this);
  RunModal(&add);
  // An empty addedKey means nothing was stored, so the grid keeps its rows and its current row.
  if (add.addedKey.isEmpty()) return;
  FormShow();
}

void TF_LookupList::btnDeleClick() {
  if (grid->rowCount() == 0 || currentKey().isEmpty()) return;
  if (!DeleteLookupValue(kind_, currentKey())) return;
  // FormShow moves to the first row before refillCaller reads the current name, so after a delete
  // the caller's list is set to the first remaining value. It is refilled at once, so that leaving
  // with "退出" does not keep the deleted name on offer.
  FormShow();
  refillCaller();
}

void TF_LookupList::refillCaller() {
  if (!callerList_ || !RefillsCallerList(Session().PickerCaller)) return;
  // The name is matched by text because the refilled list may start with an extra item that shifts
  // the positions. A name that is not found gives index -1, which leaves the list without a
  // choice.
  const QString chosen = currentName();
  callerList_->clear();
  callerList_->addItems(LookupCallerItems(kind_, Session().PickerCaller));
  callerList_->setCurrentIndex(callerList_->findText(chosen));
}

void TF_LookupList::btnOKClick() {
  refillCaller();
  accept();
}

TF_LookupAdd::TF_LookupAdd(LookupKind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
  const LookupListInfo& info = LookupInfo(kind);
  setWindowTitle(info.addCaption);
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  h->addWidget(new QLabel(info.nameLabel, this));
  tname = new QLineEdit(this);
  tname->setMaxLength(info.maxLength);
  // Specifications refuse these punctuation marks while typing: "10x20" is accepted, but the "="
  // of "10=20" is not.
  if (kind == LookupKind::Spec)
    tname->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^!\"%&',=?@\\[\\\\\\]^]*")), tname));
  h->addWidget(tname);
  v->addLayout(h);
  auto* b = new QHBoxLayout;
  b->addStretch();
  QPushButton* save = MakeButton(QStringLiteral("保存(F5)"), this);
  QPushButton* ex = MakeButton(QStringLiteral("退出(Esc)"), this);
  b->addWidget(save);
  b->addWidget(ex);
  v->addLayout(b);
  connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(ex, &QPushButton::clicked, this, [this] { reject(); });
  ApplyFormFont(this);
}

void TF_LookupAdd::btnSaveClick() {
  // An empty key keeps the dialog open with the typed name, so that it can be corrected. The list
  // window reads addedKey after the dialog has closed.
  addedKey = AddLookupValue(kind_, tname->text());
  if (!addedKey.isEmpty()) accept();
}

void TF_LookupAdd::keyPressEvent(QKeyEvent* e) {
  if (!HandleDialogKeys(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

void RegisterLookupListForms() {
  const std::pair<const char*, LookupKind> forms[] = {
      {"TF_Dwgl", LookupKind::Unit}, {"TF_Color", LookupKind::Colour}, {"TF_Ggxh", LookupKind::Spec}, {"TF_HJxx", LookupKind::Shelf}};
  for (const auto& [name, kind] : forms) {
    // A lambda cannot portably capture a structured binding before C++20, so the kind is copied
    // into a plain variable first.
    const LookupKind k = kind;
    RegisterForm(QString::fromLatin1(name), [k](QWidget* o) -> QDialog* { return new TF_LookupList(k, nullptr, o); });
  }
}
