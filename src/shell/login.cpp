// The operator login "操作员登录", shown at start, at every re-login.
#include "shell/login.h"

#include "base/session.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "forms/formhost.h"
#include "shell/loginlogic.h"
#include "shell/passwords.h"
#include "shell/skin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Read by FormClose on the way out of the dialog, so it must hold its final value before done() is
// called.
QString LoginAccepted;

TF_Login::TF_Login(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Login"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(459, 250);
  Image1 = new QLabel(this);
  Image1->setFixedWidth(150);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setText(QStringLiteral("Quarrow"));
  Image1->setStyleSheet(QStringLiteral(
      "background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3d7bd9, stop:1 #1f4f99);"
      "color: white; font-size: 22px; font-weight: bold;"));
  Label1 = new QLabel(QStringLiteral("用户名称："), this);
  comAdmin = new TKeyedComboBox(this);
  Label2 = new QLabel(QStringLiteral("用户密码："), this);
  tpwd = new QLineEdit(this);
  tpwd->setEchoMode(QLineEdit::Password);
  lMsg = new QLabel(this);
  lMsg->setStyleSheet(QStringLiteral("color: #c00000;"));
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("取消(Esc)"), this);

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(comAdmin, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(tpwd, 1, 1);
  grid->addWidget(lMsg, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* right = new QVBoxLayout;
  right->addStretch();
  right->addLayout(grid);
  right->addStretch();
  right->addLayout(buttons);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 12, 12);
  lay->addWidget(Image1);
  lay->addLayout(right, 1);

  // Filling the list also moves its current index, so filling_ mutes this slot until FormActivate
  // has the whole list and refreshes the hint itself.
  connect(comAdmin, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!filling_) comAdminPropertiesChange();
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TF_Login::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs at each show through showEvent, so a reused dialog starts afresh. LoginAccepted must be
// cleared here: a "1" left by an earlier login would let the next closing pass as accepted.
void TF_Login::FormActivate() {
  ApplyFormFont(this);
  setWindowTitle(Session().ProductBrand + QStringLiteral("Quarrow管理系统 ---- 操作员登录"));
  btnOK->setEnabled(true);
  filling_ = true;
  comAdmin->clear();
  const TLoginChoice choice = LoginOperators();
  for (int i = 0; i < choice.names.size(); ++i)
    comAdmin->addKeyedItem(choice.names[i], choice.keys.value(i));
  filling_ = false;
  comAdmin->setCurrentIndex(choice.names.isEmpty() ? -1 : 0);
  // Needed beside setCurrentIndex: the first item added has already made index 0 current, so
  // setting 0 again emits no change and the hint would be missing.
  comAdminPropertiesChange();
  tpwd->clear();
  tpwd->setFocus();
  LoginAccepted.clear();
}

void TF_Login::comAdminPropertiesChange() {
  lMsg->clear();
  if (OperatorHasEmptyPassword(comAdmin->currentText())) lMsg->setText(QStringLiteral("初始密码为空"));
}

void TF_Login::btnOKClick() {
  const QString name = comAdmin->currentText();
  const bool pos = Session().DialogResult == QLatin1String("PosLogin");
  // One check for name and password: a refusal never tells which of the two was wrong.
  if (name.isEmpty() || !CheckOperatorPassword(name, tpwd->text())) {
    ShowMessage(QStringLiteral("用户密码不正确，请重新输入！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    tpwd->clear();
    tpwd->setFocus();
    return;
  }
  btnOK->setEnabled(false);
  // An error of the schema upgrade leaves the dialog open with OK disabled; Enter or F5
  // repeat the whole action.
  RunAfterLogin(name, pos);
  // Set only once RunAfterLogin has returned: after an error it stays empty, and closing the
  // dialog from its title bar then ends the program.
  LoginAccepted = QStringLiteral("1");
  SkinForm()->setAdminSkin();
  done(QDialog::Accepted);
}

// In "hb" mode the session still holds the previous operator, since only an accepted password
// changes it, so Cancel counts as accepted and the program goes on.
void TF_Login::btnCancelClick() {
  if (Session().EditMode == QLatin1String("hb")) LoginAccepted = QStringLiteral("1");
  done(QDialog::Rejected);
}

// Escape is taken here before QDialog sees it: its own handling would call reject() and miss the
// "hb" case of btnCancelClick, ending the program during a re-login.
bool TF_Login::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5: btnOKClick(); return true;
    case Qt::Key_Escape: btnCancelClick(); return true;
    default: return false;
  }
}

void TF_Login::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void TF_Login::FormClose() {
  if (LoginAccepted != QLatin1String("1")) TerminateApplication();
}

// OK, Cancel and the title bar's close button (through QDialog's reject) all arrive here, so the
// one test in FormClose covers them.
void TF_Login::done(int r) {
  FormClose();
  QDialog::done(r);
}
