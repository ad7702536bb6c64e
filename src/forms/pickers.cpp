// The small dialogs every document form shares.
#include "forms/pickers.h"

#include "base/gridquery.h"

#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "forms/formhost.h"
#include "forms/pickerlogic.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
void Info(const QString& text) { ShowMessage(text, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information); }

// Typing the double quote or one of ! % & ' , = ? @ [ \ ] ^ enters nothing.
void RefuseSpecialChars(QLineEdit* e) {
  const QString refused = QStringLiteral("!%&',=?@[\\]^\"");
  QString cls;
  for (QChar c : refused) cls += QRegularExpression::escape(QString(c));
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^") + cls + QStringLiteral("]*")), e));
}

// The small dialogs with fields above a save and an exit button: lays them out, wires the
// buttons and returns the form layout for the fields.
QFormLayout* LayOutSaveExit(QDialog* dlg, QPushButton* save, QPushButton* exit, const std::function<void()>& onSave,
                            const std::function<void()>& onExit) {
  // The form layout is returned empty but already sits above the buttons, so rows added later by
  // the caller appear in the right place.
  auto* form = new QFormLayout;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(exit);
  auto* lay = new QVBoxLayout(dlg);
  lay->addLayout(form);
  lay->addLayout(buttons);
  QObject::connect(save, &QPushButton::clicked, dlg, onSave);
  QObject::connect(exit, &QPushButton::clicked, dlg, onExit);
  return form;
}

// F5 saves and Esc leaves, in the small dialogs with a save and an exit button.
bool SaveOrExitKey(int key, const std::function<void()>& save, const std::function<void()>& exit) {
  if (key == Qt::Key_F5) save();
  else if (key == Qt::Key_Escape) exit();
  else return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- handler picker

TF_User2::TF_User2(const TPickerTarget& target, QWidget* owner) : QDialog(owner), target_(target) {
  setObjectName(QStringLiteral("F_User2"));
  setWindowTitle(QStringLiteral("选择经办人"));
  resize(720, 420);
  tkey = new QLineEdit(this);
  RefuseSpecialChars(tkey);
  auto* search = MakeButton(QStringLiteral("查询"), this);
  grid = new TDataGrid(this);
  grid->addColumn(QStringLiteral("u_name"), QStringLiteral("员工姓名"), 100);
  grid->addColumn(QStringLiteral("u_duty"), QStringLiteral("所任职务"), 90);
  grid->addColumn(QStringLiteral("u_tc"), QStringLiteral("提成比例"), 70);
  grid->addColumn(QStringLiteral("u_tele"), QStringLiteral("联系电话"), 110);
  grid->addColumn(QStringLiteral("u_address"), QStringLiteral("联系地址"), 160);
  grid->addColumn(QStringLiteral("u_note"), QStringLiteral("备注"), 120);
  // The footer of the name column shows the number of staff, with the prefix in front of it.
  TGridSummary& count = grid->column(0).summary();
  count.setKind(SummaryKind::Count);
  count.setPrefix(QStringLiteral("合计人数："));
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  btnAdd = MakeButton(QStringLiteral("添加(F8)"), this);
  btnModi = MakeButton(QStringLiteral("修改(F9)"), this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("请输入员工信息查询："), this));
  top->addWidget(tkey, 1);
  top->addWidget(search);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnModi);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addWidget(grid, 1);
  lay->addLayout(buttons);
  // The list narrows with each keystroke; the search button only applies the same filter again.
  connect(tkey, &QLineEdit::textChanged, this, [this] { tkeyChange(); });
  connect(search, &QPushButton::clicked, this, [this] { tkeyChange(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  grid->onDoubleClick = [this](int) { btnOKClick(); };
}

// Data is loaded when the window is shown, not when it is constructed, so each showing reads the
// staff afresh.
void TF_User2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// This also runs after a staff member was added or changed. The filter is applied last because it
// has to work on the newly loaded rows and the text still in the search field.
void TF_User2::FormActivate() {
  ApplyFormFont(this);
  TQuery q;
  OpenStaffForPicker(q);
  ShowQueryInGrid(grid, std::move(q));
  // Without this right both buttons are hidden. Their handlers test the visibility too, because F8
  // and F9 reach them without the button.
  const bool canEdit = HasRight(QStringLiteral("qtcz"), 4);
  btnAdd->setVisible(canEdit);
  btnModi->setVisible(canEdit);
  tkeyChange();
}

void TF_User2::tkeyChange() {
  const QString key = tkey->text();
  // The grid keeps the filter after this method returns, so the key is captured by value. u_jm is
  // searched although it has no column: values are read from the loaded row by field name.
  grid->setFilter([this, key](int row) {
    auto t = [&](const char* f) { return VariantText(grid->value(row, QString::fromLatin1(f))); };
    return StaffMatches(t("u_name"), t("u_jm"), t("u_duty"), t("u_tele"), t("u_address"), key);
  });
  // Moving to the first match lets F5 take it right after typing, without a click in the grid.
  if (!grid->shownRows().empty()) grid->setCurrentRow(grid->shownRows().front());
}

// Puts the choice into the opener's combo box by refilling the whole list and then selecting by
// name. Refilling matters because staff may have been added or changed in this window since the
// box was filled. Without a current row or a target box the dialog closes as rejected and the box
// is not touched.
void TF_User2::btnOKClick() {
  const int row = grid->currentRow();
  if (row < 0 || !target_.comUser) {
    done(QDialog::Rejected);
    return;
  }
  const QString name = VariantText(grid->value(row, QStringLiteral("u_name")));
  const HandlerListKind kind = HandlerListFor(target_.caller);
  QComboBox* box = target_.comUser;
  // This branch needs both a sales document and the binding switch set to "1". The picked name is
  // not used in it.
  if (kind == HandlerListKind::Sales && Session().BindClerkToCustomer == QLatin1String("1")) {
    // The customer's own handler stays first and chosen.
    FillCustomerClerkCombo(box, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  } else {
    // For an opener with code "kcdb" the kind is Stock and the box is filled by u_kc. If the
    // picked person is not in that list, findText returns -1 and the box shows no selection.
    FillClerkCombo(box, HandlerFlagColumn(kind), QString());
    box->setCurrentIndex(box->findText(name));
  }
  done(QDialog::Accepted);
}

void TF_User2::btnCancelClick() { done(QDialog::Rejected); }

void TF_User2::btnAddClick() {
  // F8 arrives here even when the button is hidden for lack of the right.
  if (!btnAdd->isVisible()) return;
  QDialog* dlg = CreateRegisteredForm(QStringLiteral("TF_User_Add"), this);
  if (!dlg) return Info(QStringLiteral("该功能尚未包含在本版本中。"));
  RunModal(dlg);
  delete dlg;
  FormActivate();
}

void TF_User2::btnModiClick() {
  if (!btnModi->isVisible() || grid->currentRow() < 0) return;
  // The staff number reaches the edit dialog through the session, so it has to be set before the
  // dialog is created. Both ways out clear it, so a dialog opened later does not find an old
  // number.
  Session().DialogArgument = VariantText(grid->value(grid->currentRow(), QStringLiteral("u_sn")));
  QDialog* dlg = CreateRegisteredForm(QStringLiteral("TF_User_Modi"), this);
  if (!dlg) {
    Session().DialogArgument.clear();
    return Info(QStringLiteral("该功能尚未包含在本版本中。"));
  }
  RunModal(dlg);
  delete dlg;
  Session().DialogArgument.clear();
  FormActivate();
}

// Takes a plain key code and returns whether it was used, so the keys can also be driven without a
// key event.
bool TF_User2::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_F5: btnOKClick(); return true;
    case Qt::Key_Escape: btnCancelClick(); return true;
    case Qt::Key_F8: btnAddClick(); return true;
    case Qt::Key_F9: btnModiClick(); return true;
    default: return false;
  }
}

void TF_User2::keyPressEvent(QKeyEvent* e) {
  // Keys not used here go to QDialog, which keeps its default handling of them.
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- remark picker

TF_Djbz::TF_Djbz(const TPickerTarget& target, QWidget* owner) : QDialog(owner), target_(target) {
  setObjectName(QStringLiteral("F_Djbz"));
  setWindowTitle(QStringLiteral("单据备注信息设置"));
  resize(560, 400);
  pages = new QTabWidget(this);
  gridDjbz = new TDataGrid(pages);
  gridDjbz->addColumn(QStringLiteral("dj_sn"), QStringLiteral("编号"), 80);
  gridDjbz->addColumn(QStringLiteral("dj_name"), QStringLiteral("内容"), 380);
  gridHistory = new TDataGrid(pages);
  gridHistory->addColumn(QStringLiteral("no"), QStringLiteral("序号"), 50);
  gridHistory->addColumn(QStringLiteral("j_note"), QStringLiteral("内容"), 400);
  gridHistory->setFooterVisible(false);
  gridDjbz->setFooterVisible(false);
  // The order of the tabs matters: btnOKClick takes index 0 to be the stored remarks and reads the
  // other page as the history.
  pages->addTab(gridDjbz, QStringLiteral("单据常用备注信息"));
  pages->addTab(gridHistory, QStringLiteral("单据备注录入历史"));
  btnOK = MakeButton(QStringLiteral("确定"), this);
  btnAdd = MakeButton(QStringLiteral("新增"), this);
  btnModi = MakeButton(QStringLiteral("修改"), this);
  btnDele = MakeButton(QStringLiteral("删除"), this);
  btnCancel = MakeButton(QStringLiteral("取消"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnAdd, btnModi, btnDele}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(pages, 1);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  gridDjbz->onDoubleClick = [this](int) { btnOKClick(); };
  gridHistory->onDoubleClick = [this](int) { btnOKClick(); };
}

void TF_Djbz::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Called on showing and after each add, change or delete. The grid is filled anew, so the
// selection goes back to the first row instead of staying on the edited one.
void TF_Djbz::reloadRemarks() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_djbz order by id"));
  ShowQueryInGrid(gridDjbz, std::move(q));
  if (gridDjbz->rowCount() > 0) gridDjbz->setCurrentRow(0);
}

void TF_Djbz::FormActivate() {
  ApplyFormFont(this);
  pages->setCurrentIndex(0);
  reloadRemarks();
  // The history comes as a plain list of texts, so its rows are built by hand. The values in a row
  // must follow the order of the field names given to setData: the number counted from 1, then the
  // note.
  std::vector<QVariantList> rows;
  const QStringList notes = RemarkHistory();
  for (int i = 0; i < notes.size(); ++i) rows.push_back({i + 1, notes[i]});
  gridHistory->setData({QStringLiteral("no"), QStringLiteral("j_note")}, std::move(rows));
  if (gridHistory->rowCount() > 0) gridHistory->setCurrentRow(0);
}

void TF_Djbz::btnOKClick() {
  // Without a chosen row there is nothing to take: the opener's note stays as it is.
  const bool stored = pages->currentIndex() == 0;
  // The two grids name their text field differently, so the grid and the field are both chosen by
  // the page in front.
  TDataGrid* grid = stored ? gridDjbz : gridHistory;
  if (grid->currentRow() < 0) return;
  const QString text = VariantText(grid->currentValue(stored ? QStringLiteral("dj_name") : QStringLiteral("j_note")));
  // An opener without a note field is allowed; the dialog then closes as accepted and the text
  // goes nowhere.
  if (target_.tnote) target_.tnote->setText(text);
  done(QDialog::Accepted);
}

void TF_Djbz::btnAddClick() {
  // An empty number puts the dialog in add mode. The list is read again whatever the dialog
  // returns, so a cancelled add costs only a query.
  TF_Djbz_Add dlg(QString(), QString(), this);
  RunModal(&dlg);
  reloadRemarks();
}

void TF_Djbz::btnModiClick() {
  if (gridDjbz->currentRow() < 0) return;
  // The number and text are copied out of the grid before the dialog runs. The number marks the
  // row to update, and the text fills the field.
  const QString sn = VariantText(gridDjbz->currentValue(QStringLiteral("dj_sn")));
  TF_Djbz_Add dlg(sn, VariantText(gridDjbz->currentValue(QStringLiteral("dj_name"))), this);
  RunModal(&dlg);
  reloadRemarks();
}

void TF_Djbz::btnDeleClick() {
  if (gridDjbz->currentRow() < 0) return;
  // The deletion is carried out at once after the question, with no later save step to undo it.
  if (!AskYesNo(QStringLiteral("您确定要删除当前备注信息吗！"))) return;
  DeleteRemark(VariantText(gridDjbz->currentValue(QStringLiteral("dj_sn"))));
  reloadRemarks();
}

void TF_Djbz::btnCancelClick() { done(QDialog::Rejected); }

// One dialog serves both adding and changing: an empty editingSn means a new remark. It decides
// the title here and, kept in sn_, the kind of write in SaveRemark.
TF_Djbz_Add::TF_Djbz_Add(const QString& editingSn, const QString& currentText, QWidget* owner)
    : QDialog(owner), sn_(editingSn) {
  setObjectName(QStringLiteral("F_Djbz_Add"));
  setWindowTitle(editingSn.isEmpty() ? QStringLiteral("增加常用备注信息") : QStringLiteral("修改常用备注信息"));
  tname = new QLineEdit(this);
  tname->setMaxLength(64);
  RefuseSpecialChars(tname);
  tname->setText(currentText);
  btnSave = MakeButton(QStringLiteral("保存(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  QFormLayout* form = LayOutSaveExit(this, btnSave, btnExit, [this] { btnSaveClick(); }, [this] { btnExitClick(); });
  form->addRow(QStringLiteral("内容："), tname);
}

void TF_Djbz_Add::btnSaveClick() {
  const QString refusal = SaveRemark(tname->text(), sn_);
  // A refused text, empty or duplicate, leaves the dialog open with what was typed, so the
  // operator can correct it.
  if (!refusal.isEmpty()) return Info(refusal);
  done(QDialog::Accepted);
}

void TF_Djbz_Add::btnExitClick() { done(QDialog::Rejected); }

bool TF_Djbz_Add::FormKeyDown(int key) {
  return SaveOrExitKey(key, [this] { btnSaveClick(); }, [this] { btnExitClick(); });
}

void TF_Djbz_Add::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- change-date dialog

TF_ModiDate::TF_ModiDate(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_ModiDate"));
  setWindowTitle(QStringLiteral("修改开单日期"));
  gldjh = new QLabel(this);
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  dateCg = new TDateEdit(QDate::currentDate(), this);
  tnote = new QLineEdit(this);
  btnSave = MakeButton(QStringLiteral("保存(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  QFormLayout* form = LayOutSaveExit(this, btnSave, btnExit, [this] { btnSaveClick(); }, [this] { btnExitClick(); });
  form->addRow(QStringLiteral("单号："), gldjh);
  form->addRow(QStringLiteral("开单日期："), dateCg);
  form->addRow(QStringLiteral("单据备注："), tnote);
  // Dates set by the program also raise dateChanged. The flag keeps those from being treated as a
  // choice by the operator, which could ask questions or change the number.
  connect(dateCg, &QDateEdit::dateChanged, this, [this] {
    if (!reverting_) dateCgPropertiesChange();
  });
}

// Fills the dialog for one document. Without the guard, setting the date would run the change
// handler against the date and number of the previous document and overwrite the number just set.
// FormActivate then takes the new values as the starting point.
void TF_ModiDate::setDocument(const QString& number, const QString& dateText, const QString& note) {
  reverting_ = true;
  gldjh->setText(number);
  dateCg->setDateText(dateText);
  tnote->setText(note);
  reverting_ = false;
  FormActivate();
}

void TF_ModiDate::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_ModiDate::FormActivate() {
  ApplyFormFont(this);
  // These two values are the base for every later proposal and for going back. They are read from
  // the fields, so the fields must hold the document's own date and number at this moment.
  shownDate_ = dateCg->dateText();
  shownNumber_ = gldjh->text();
}

void TF_ModiDate::dateCgPropertiesChange() {
  const QString newDate = dateCg->dateText();
  // Returning to the starting date restores the starting number without asking the database.
  if (newDate == shownDate_) {
    gldjh->setText(shownNumber_);
    return;
  }
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Text in the form yyyy-MM-dd sorts like the dates themselves, so a string comparison is enough:
  // "2024-10-01" is greater than "2024-09-30".
  if (newDate > today) {
    const QString ask = QStringLiteral("您选择的日期：") + newDate + QStringLiteral("，") + QStringLiteral("\r\n\r\n") +
                        QStringLiteral("大于计算机的当前日期：") + today + QStringLiteral("，") +
                        QStringLiteral("\r\n\r\n") + QStringLiteral("确认继续吗？");
    if (!AskYesNo(ask)) {
      // Back to the date the dialog was shown with, and so to its number as well.
      reverting_ = true;
      dateCg->setDateText(shownDate_);
      reverting_ = false;
      gldjh->setText(shownNumber_);
      return;
    }
  }
  // The proposal starts from the number first shown, not from the one now on the label, so trying
  // several dates in a row does not build one proposal on another.
  gldjh->setText(ProposedNumber(shownNumber_, shownDate_, newDate));
}

void TF_ModiDate::btnSaveClick() {
  // Nothing is written to the database here. The dialog marks the session and closes as accepted,
  // while the chosen date, number and note stay in its fields.
  Session().ModiDateKind = QStringLiteral("1");
  done(QDialog::Accepted);
}

// Leaving this way does not touch ModiDateKind, so the result code is what tells a cancelled
// dialog from a saved one.
void TF_ModiDate::btnExitClick() { done(QDialog::Rejected); }

bool TF_ModiDate::FormKeyDown(int key) {
  return SaveOrExitKey(key, [this] { btnSaveClick(); }, [this] { btnExitClick(); });
}

void TF_ModiDate::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}
