// The screen lock (F2) and the password change of the logged-in operator.
#include "shell/lockpwd.h"

#include "base/rights.h"

#include "platform/widgets.h"

#include "base/session.h"
#include "platform/dialogs.h"
#include "forms/formhost.h"
#include "shell/passwords.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
void LockpwdInfo(const QString& text) { ShowMessage(text, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information); }

// Used by both the input validator and IsRefusedPasswordChar, so a change here reaches the two
// together.
const QString kRefused = QStringLiteral("!%&',=?@[\\]^\"");

// A validator that drops the refused characters as they are typed.
QValidator* NewPasswordValidator(QObject* parent) {
  // Each character is escaped because "]", "^" and "\" have a meaning of their own inside a
  // character class. The finished pattern accepts any run of other characters, the empty one
  // included.
  QString cls;
  for (QChar c : kRefused) cls += QRegularExpression::escape(QString(c));
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^") + cls + QStringLiteral("]*")), parent);
}
}  // namespace

bool IsRefusedPasswordChar(QChar c) { return kRefused.contains(c); }

// ---------------------------------------------------------------- screen lock

TF_Xtsd::TF_Xtsd(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Xtsd"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(504, 294);
  setModal(true);
  Image1 = new QLabel(QStringLiteral("系统已锁定"), this);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setStyleSheet(QStringLiteral("background:#1f4f99; color:white; font-size:26px; font-weight:bold;"));
  lAdmin = new QLabel(this);
  tpwd = new QLineEdit(this);
  tpwd->setEchoMode(QLineEdit::Password);
  btnOK = MakeButton(QStringLiteral("解    锁(F5)"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("操作员："), this));
  row->addWidget(lAdmin);
  row->addSpacing(12);
  row->addWidget(new QLabel(QStringLiteral("密码："), this));
  row->addWidget(tpwd, 1);
  row->addWidget(btnOK);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(Image1, 1);
  lay->addLayout(row);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

// The base class goes first, so the password field is already part of a window being shown when it
// takes the focus.
void TF_Xtsd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Xtsd::FormActivate() {
  lAdmin->setText(Session().CurOperatorName);
  tpwd->clear();
  tpwd->setFocus();
}

void TF_Xtsd::btnOKClick() {
  // An operator disabled while the screen was locked unlocks nothing: his session ends here
  // (the program is ending, the lock stays until it has).
  if (!BeginUserAction()) return;
  if (CheckOperatorPassword(Session().CurOperatorName, tpwd->text())) {
    // Must be set before done(), which does nothing while the flag is false.
    unlocked_ = true;
    done(QDialog::Accepted);
    return;
  }
  LockpwdInfo(QStringLiteral("用户密码错误，请重新输入！"));
  // A failed try empties the field, so the next one starts from scratch.
  tpwd->clear();
  tpwd->setFocus();
}

// True means the key is used up. F4 and Esc are reported as handled although nothing is done, so
// they go no further.
bool TF_Xtsd::FormKeyDown(int key) {
  if (key == Qt::Key_F5 || key == Qt::Key_Return || key == Qt::Key_Enter) {
    btnOKClick();
    return true;
  }
  // F4 (Alt+F4), Esc and every other key leave the lock standing.
  return key == Qt::Key_F4 || key == Qt::Key_Escape;
}

void TF_Xtsd::keyPressEvent(QKeyEvent* e) {
  // Passes the remaining keys to QWidget, not QDialog, whose handler would turn Esc into a reject
  // and Enter into a click on the default button.
  if (!FormKeyDown(e->key())) QWidget::keyPressEvent(e);
}

// Refuses a close request from the window system for as long as the lock stands.
void TF_Xtsd::closeEvent(QCloseEvent* e) {
  if (!unlocked_) e->ignore();
  else QDialog::closeEvent(e);
}

// accept() and reject() both end in done(), so this one test also stops those ways out.
void TF_Xtsd::done(int r) {
  if (unlocked_) QDialog::done(r);
}

// ---------------------------------------------------------------- password change

TF_PwdModi::TF_PwdModi(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_PwdModi"));
  setWindowTitle(QStringLiteral("修改密码"));
  setFixedSize(262, 208);
  Label1 = new QLabel(QStringLiteral("操  作  员："), this);
  aname = new QLabel(this);
  Label3 = new QLabel(QStringLiteral("当前密码："), this);
  tOldPwd = new QLineEdit(this);
  Label4 = new QLabel(QStringLiteral("新 密  码："), this);
  tnewpwd = new QLineEdit(this);
  Label5 = new QLabel(QStringLiteral("再次输入新密码："), this);
  tnewpwd2 = new QLineEdit(this);
  for (QLineEdit* e : {tOldPwd, tnewpwd, tnewpwd2}) e->setEchoMode(QLineEdit::Password);
  // Only the new password is filtered. The current one has no validator, so a password that
  // already contains a refused character can still be entered. The edits own their validators and
  // delete them.
  tnewpwd->setValidator(NewPasswordValidator(tnewpwd));
  tnewpwd2->setValidator(NewPasswordValidator(tnewpwd2));
  btnOK = MakeButton(QStringLiteral("修改(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* form = new QFormLayout;
  form->addRow(Label1, aname);
  form->addRow(Label3, tOldPwd);
  form->addRow(Label4, tnewpwd);
  form->addRow(Label5, tnewpwd2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnExit);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
}

void TF_PwdModi::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs on each showing, so passwords typed earlier do not remain in the fields.
void TF_PwdModi::FormActivate() {
  ApplyFormFont(this);
  aname->setText(Session().CurOperatorName);
  tOldPwd->clear();
  tnewpwd->clear();
  tnewpwd2->clear();
}

void TF_PwdModi::btnOKClick() {
  // Outer spaces are cut from both entries before comparing, so " ab" and "ab " agree and "ab" is
  // stored. The current password is checked exactly as typed.
  const QString fresh = tnewpwd->text().trimmed();
  const QString again = tnewpwd2->text().trimmed();
  if (fresh != again) {
    LockpwdInfo(QStringLiteral("两次密码输入不一致，不能修改密码！"));
    return;
  }
  // Checked after the comparison, so two differing entries are reported without testing the
  // current password. The account is the name FormActivate put in the label, and the same name is
  // used for the change below.
  if (!CheckOperatorPassword(aname->text(), tOldPwd->text())) {
    LockpwdInfo(QStringLiteral("当前密码错误，不能修改密码！"));
    return;
  }
  SetOperatorPassword(aname->text(), fresh);
  LockpwdInfo(QStringLiteral("密码修改成功！"));
  done(QDialog::Accepted);
}

void TF_PwdModi::btnExitClick() { done(QDialog::Rejected); }

bool TF_PwdModi::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Return:
    // Enter moves on to the next field instead of submitting; F5 or the button makes the change.
    case Qt::Key_Enter: focusNextChild(); return true;
    case Qt::Key_F5: btnOKClick(); return true;
    case Qt::Key_Escape: btnExitClick(); return true;
    default: return false;
  }
}

void TF_PwdModi::keyPressEvent(QKeyEvent* e) {
  // Keys used above do not reach QDialog, which would otherwise also act on Enter and Esc.
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}
