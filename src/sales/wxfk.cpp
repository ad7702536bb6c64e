// "微信支付宝付款": collects a customer's WeChat or Alipay payment code for the sales document the opener handed.
#include "sales/wxfk.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "base/formats.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

namespace {
// Shared by the whole process rather than held by a dialog, so it outlasts the window and can be
// read through the accessors below. send() changes it and btnCancelClick() depends on it.
bool g_waiting = false;
}

bool PayWaitingForQuery() { return g_waiting; }
void SetPayWaitingForQuery(bool on) { g_waiting = on; }

TF_Wxfk::TF_Wxfk(QWidget* owner, std::function<TPayContext()> context)
    : QDialog(owner), context_(std::move(context)) {
  setObjectName(QStringLiteral("F_Wxfk"));
  setWindowTitle(QStringLiteral("微信支付宝付款"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  tsqm = new QLineEdit(this);
  tsqm->setObjectName(QStringLiteral("tsqm"));
  tsqm->setMaxLength(64);
  tddh = new QLineEdit(this);
  tddh->setObjectName(QStringLiteral("tddh"));
  tddh->setMaxLength(32);
  tzje = new TCurrencyEdit(this);
  tzje->setObjectName(QStringLiteral("tzje"));
  tzje->setMaxLength(10);
  btnFk = new QPushButton(QStringLiteral("付款(F5)"), this);
  btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
  btnFkcx = new QPushButton(QStringLiteral("付款查询(F6)"), this);
  // In a QDialog, Enter would otherwise press an auto-default button; here Enter is meant to move
  // the focus.
  for (QPushButton* b : {btnFk, btnCancel, btnFkcx}) b->setAutoDefault(false);
  rfk = new QTextEdit(this);
  rfk->setObjectName(QStringLiteral("rfk"));
  rfk->setReadOnly(true);
  rfk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  rfk->setMinimumHeight(90);

  auto* hint = new QLabel(QStringLiteral("手机微信钱包或支付宝付款的二维码"), this);
  hint->setStyleSheet(QStringLiteral("color: gray"));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("授权码："), this), 0, 0);
  grid->addWidget(tsqm, 0, 1, 1, 2);
  grid->addWidget(hint, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("销售单号："), this), 2, 0);
  grid->addWidget(tddh, 2, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("付款金额："), this), 3, 0);
  grid->addWidget(tzje, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("元"), this), 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("返回信息："), this), 4, 0, Qt::AlignTop);
  grid->addWidget(rfk, 4, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnFk);
  buttons->addWidget(btnFkcx);
  buttons->addWidget(btnCancel);
  auto* root = new QVBoxLayout(this);
  root->addLayout(grid);
  root->addLayout(buttons);
  setFixedSize(460, 300);

  // This chain is also the path of the Enter key, which moves to the next child: code, amount,
  // then the pay button.
  setTabOrder(tsqm, tzje);
  setTabOrder(tzje, btnFk);
  setTabOrder(btnFk, rfk);
  setTabOrder(rfk, tddh);
  setTabOrder(tddh, btnCancel);
  setTabOrder(btnCancel, btnFkcx);
  // Key presses go to the focused child first, so each control is filtered; otherwise a text field
  // could consume a key before the dialog saw it.
  for (QWidget* w : std::initializer_list<QWidget*>{tsqm, tddh, tzje, btnFk, btnCancel, btnFkcx, rfk})
    w->installEventFilter(this);

  connect(btnFk, &QPushButton::clicked, this, [this] { btnFkClick(); });
  connect(btnFkcx, &QPushButton::clicked, this, [this] { btnFkcxClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  btnFkcx->hide();
}

// Resets the dialog for the document in the session: PassedDocNo carries its number and
// AuxDialogMode carries the amount as text.
void TF_Wxfk::FormActivate() {
  ApplyFontSize(this);
  FormatMoneyEdit(*tzje);
  rfk->clear();
  btnFkcx->hide();
  tsqm->clear();
  const TSessionState& s = Session();
  tddh->setText(s.PassedDocNo);
  bool ok = false;
  const double amount = s.AuxDialogMode.toDouble(&ok);
  // Text that is not a number gives 0: "12.50" becomes 12.5, an empty text 0.
  tzje->setValue(ok ? amount : 0);
  tsqm->setFocus();
}

void TF_Wxfk::send(bool pay) {
  // A new payment drops the waiting state before the request, so a refusal or transport error
  // leaves it off. A query keeps the state until its outcome ends it.
  if (pay) SetPayWaitingForQuery(false);
  // Without a provider from the opener, the context is derived from the session.
  const TPayContext ctx = context_ ? context_() : SessionPayContext(Session().ModiDateKind);
  // The two calls take the code and the document number in opposite order; both are texts, so a
  // swap would still compile.
  const TPayExchange x = pay ? RunPay(ctx, tsqm->text(), tddh->text(), tzje->value())
                             : RunQuery(ctx, tddh->text(), tsqm->text(), tzje->value());
  // A refusal or transport error returns before the reply box and the waiting state are touched,
  // so an earlier reply stays on display.
  if (!x.refusal.isEmpty()) {
    ShowMessage(x.refusal, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    return;
  }
  if (!x.transportError.isEmpty()) {
    ShowMessage(x.transportError, kCaptionInfo);
    return;
  }
  rfk->setPlainText(QString::fromUtf8(x.rawReply));
  if (x.outcome.asksQuery) {
    btnFkcx->show();
    SetPayWaitingForQuery(true);
  }
  // Tested last, so an outcome that sets both flags ends up not waiting. The query button stays
  // visible.
  if (x.outcome.endsWaiting) SetPayWaitingForQuery(false);
  ShowMessage(x.outcome.message, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
}

void TF_Wxfk::btnFkClick() { send(true); }

void TF_Wxfk::btnFkcxClick() { send(false); }

void TF_Wxfk::btnCancelClick() {
  // The amount goes back to the session only when no payment is waiting; otherwise the earlier
  // text stays. With two decimals 12.5 is written as "12.50", and a negative setting counts as 0.
  if (!PayWaitingForQuery())
    Session().AuxDialogMode = QString::number(tzje->value(), 'f', qMax(0, Session().MoneyDecimals));
  accept();
}

// Returning true consumes the key. F6 is consumed even while the query button is hidden, but then
// does nothing.
bool TF_Wxfk::handleKey(int key) {
  switch (key) {
    case Qt::Key_F5:
      btnFkClick();
      return true;
    case Qt::Key_F6:
      if (!btnFkcx->isHidden()) btnFkcxClick();
      return true;
    case Qt::Key_Escape:
      // Escape takes the same route as the exit button, because QDialog's own handling would
      // reject the dialog and skip writing the amount back.
      btnCancelClick();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // This applies on the buttons too, so Enter passes over the pay button without starting a
      // payment.
      focusNextChild();
      return true;
    default:
      return false;
  }
}

void TF_Wxfk::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Filling the fields on show rather than in the constructor lets a reused dialog pick up the
  // session's current document.
  FormActivate();
}

bool TF_Wxfk::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(e)->key())) return true;
  return QDialog::eventFilter(watched, e);
}

void RegisterWxfk() {
  // No context provider is passed here, unlike when an opener constructs the dialog with one.
  RegisterForm(QStringLiteral("TF_Wxfk"), [](QWidget* o) -> QDialog* { return new TF_Wxfk(o); });
}
