// The cash-in window "入款" and the cash-out window "出款": the cashier, the number, the amount.
#include "pos/poscashdlg.h"

#include "base/session.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "ledger/poscash.h"
#include "ledger/posmoney.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds both variants from one flag, which later also selects the number sequence and the
// direction of the saved movement.
TPosCashWindow::TPosCashWindow(bool cashIn, QWidget* owner) : QDialog(owner), cashIn_(cashIn) {
  setObjectName(cashIn ? QStringLiteral("F_Posxs_Rk") : QStringLiteral("F_Posxs_Ck"));
  setWindowTitle(cashIn ? QStringLiteral("入款") : QStringLiteral("出款"));
  QFont f = font();
  f.setPointSize(14);
  setFont(f);
  a_name = new QLabel(this);
  gldjh = new QLabel(this);
  tje = new QLineEdit(this);
  tje->setMaxLength(cashIn ? 8 : 9);
  tje->setMinimumWidth(200);
  tje->setValidator(NewPosMoneyValidator(tje));
  btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
  // With auto-default on, a focused button would take Enter as its own click, Cancel included,
  // before keyPressEvent() saw it.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("收银员："), a_name);
  form->addRow(cashIn ? QStringLiteral("入款单号：") : QStringLiteral("出款单号："), gldjh);
  form->addRow(cashIn ? QStringLiteral("入款金额：") : QStringLiteral("出款金额："), tje);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(buttons);
  v->setSizeConstraint(QLayout::SetFixedSize);
  QObject::connect(btnOK, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnOKClick(); }); });
  QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TPosCashWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs on showing, not in the constructor, so a window shown again starts with a newly fetched
  // number and amount.
  FormActivate();
}

void TPosCashWindow::FormActivate() {
  a_name->setText(Session().CurOperatorName);
  gldjh->setText(NextPosCashNumber(cashIn_));
  tje->setText(QStringLiteral("0.00"));
  tje->setFocus();
  // The selected "0.00" is replaced by the first digit typed.
  tje->selectAll();
}

bool TPosCashWindow::btnOKClick() {
  double amount = 0;
  QString refusal = ReadPosMoney(tje->text(), cashIn_ ? QStringLiteral("入款金额") : QStringLiteral("出款金额"), &amount);
  // The amount is judged only once the text has been read as money; the first refusal is the one
  // shown.
  if (refusal.isEmpty()) refusal = PosCashRefusal(amount);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    tje->setFocus();
    tje->selectAll();
    return false;
  }
  // Keeps the number SavePosCash() returns, not the label's. If saving throws, accept() is not
  // reached and the window stays open.
  saved_ = SavePosCash(cashIn_, amount, gldjh->text());
  accept();
  return true;
}

// Handled keys return without reaching QDialog, so one Enter cannot trigger a second action there.
// Saving runs under TApplication::guarded here as it does for the button, because Qt does not
// support exceptions leaving an event handler.
void TPosCashWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5: TApplication::guarded([this] { btnOKClick(); }); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(e);
  }
}
