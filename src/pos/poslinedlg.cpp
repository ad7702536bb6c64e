// The till's small dialogs for the line functions: the supervisor's consent "柜长授权" and the quantity/price panel.
#include "pos/poslinedlg.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Runs two modal dialogs of the till: one asks a supervisor for a password, the other edits price,
// rate and quantity of one sale line. The first leaves its result in the shared PosSupervisor()
// record, which AskPosSupervisor clears before the dialog and reads after it. The second loads the
// line into edit_, keeps price and rate in step while the user types, and on saving builds a
// changed copy that must pass PosLineEditRefusal before ApplyPosLineEdit gets it.
QString Num(double v) { return QString::number(v, 'g', 12); }

QHBoxLayout* Buttons(QPushButton* ok, QPushButton* cancel) {
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  h->addWidget(ok);
  h->addWidget(cancel);
  return h;
}
}  // namespace

TF_Posxs_Login::TF_Posxs_Login(TPosConsentFor action, QWidget* owner) : QDialog(owner), action_(action) {
  setObjectName(QStringLiteral("F_Posxs_Login"));
  setWindowTitle(QStringLiteral("退货-柜长授权"));
  comAdmin = new QComboBox(this);
  comAdmin->setEditable(false);
  comAdmin->setMinimumWidth(200);
  tpwd = new QLineEdit(this);
  tpwd->setEchoMode(QLineEdit::Password);
  btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
  // Without auto-default Qt does not turn Enter into a click on one of these buttons, so
  // keyPressEvent decides what Enter does.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("柜长："), comAdmin);
  form->addRow(QStringLiteral("密码："), tpwd);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(Buttons(btnOK, btnCancel));
  v->setSizeConstraint(QLayout::SetFixedSize);
  QObject::connect(btnOK, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnOKClick(); }); });
  QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TF_Posxs_Login::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs at each showing, so a password typed earlier does not stay in the field. With no supervisor
// names the combo stays at index -1, which btnOKClick treats like a wrong password.
void TF_Posxs_Login::FormActivate() {
  comAdmin->clear();
  comAdmin->addItems(PosSupervisorNames());
  comAdmin->setCurrentIndex(0);
  tpwd->clear();
  tpwd->setFocus();
}

bool TF_Posxs_Login::btnOKClick() {
  if (comAdmin->currentIndex() >= 0 && PosCheckSupervisor(comAdmin->currentText(), tpwd->text(), action_)) {
    accept();
    return true;
  }
  ShowMessage(QStringLiteral("用户密码不正确，请重新输入！"));
  tpwd->clear();
  tpwd->setFocus();
  return false;
}

void TF_Posxs_Login::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5: TApplication::guarded([this] { btnOKClick(); }); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(e);
  }
}

// The answer is read from PosSupervisor() and not from the dialog's result. Clearing the record
// first keeps an earlier consent from counting when this dialog is cancelled.
bool AskPosSupervisor(QWidget* owner, const QString& caption, TPosConsentFor action) {
  PosSupervisor().clear();
  TF_Posxs_Login dlg(action, owner);
  dlg.setWindowTitle(caption);
  RunModal(&dlg);
  return !PosSupervisor().name.isEmpty();
}

// The line is loaded once, before the fields are built from it. Mode 2 opens price, rate and both
// check boxes; in mode 1 they stay disabled and just the new quantity can be typed.
TF_PosSpsl::TF_PosSpsl(const QString& number, int lineId, int mode, const QString& goodsName, QWidget* owner)
    : QDialog(owner), edit_(LoadPosLineEdit(number, lineId)), mode_(mode) {
  setObjectName(QStringLiteral("RzPanel_Spsl"));
  setWindowTitle(mode == 1 ? QStringLiteral("修改数量") : QStringLiteral("修改折扣"));
  QFont f = font();
  f.setPointSize(14);
  setFont(f);
  const auto field = [this](const QString& text, bool enabled) {
    auto* e = new QLineEdit(text, this);
    e->setEnabled(enabled);
    e->setMinimumWidth(220);
    return e;
  };
  const bool price = mode == 2;
  g_name = field(goodsName, false);
  // Num limits the text to 12 significant digits, so a stored 0.30000000000000004 appears as 0.3.
  spyj = field(Num(edit_.listPrice), false);
  spdj = field(Num(edit_.unitPrice), price);
  dzl = field(Num(edit_.rate), price);
  ls_sl = field(Num(edit_.qty), false);
  xsl = field(Num(edit_.qty), true);
  chkDj = new QCheckBox(QStringLiteral("永久改变该商品的价格(F7)"), this);
  chkZdzk = new QCheckBox(QStringLiteral("整单折扣(F8)"), this);
  chkDj->setEnabled(price);
  chkZdzk->setEnabled(price);
  btnSave = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
  btnSave->setAutoDefault(false);
  btnExit->setAutoDefault(false);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("商品名称："), g_name);
  form->addRow(QStringLiteral("商品原价："), spyj);
  form->addRow(QStringLiteral("商品单价："), spdj);
  form->addRow(QString(), chkDj);
  form->addRow(QStringLiteral("折  扣  率："), dzl);
  form->addRow(QString(), chkZdzk);
  form->addRow(QStringLiteral("原  数  量："), ls_sl);
  form->addRow(QStringLiteral("新  数  量："), xsl);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(Buttons(btnSave, btnExit));
  v->setSizeConstraint(QLayout::SetFixedSize);
  // textEdited fires for typing but not for setText, so priceEdited and rateEdited can write each
  // other's fields without setting off a loop.
  QObject::connect(spdj, &QLineEdit::textEdited, this, [this] { priceEdited(); });
  QObject::connect(dzl, &QLineEdit::textEdited, this, [this] { rateEdited(); });
  QObject::connect(xsl, &QLineEdit::textEdited, this, [this] {
    // Typing "-2" turns the field into "1". A lone "-" reads as 0 and is left until more is typed.
    if (xsl->text().trimmed().toDouble() < 0) xsl->setText(QStringLiteral("1"));
  });
  QObject::connect(btnSave, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSaveClick(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  QLineEdit* first = price ? dzl : xsl;
  first->setFocus();
  first->selectAll();
}

// A typed price becomes the new list price at rate 1. With 20 as list price, typing 18 gives list
// price 18 and rate 1; a rate typed afterwards is taken from 18, not from 20.
void TF_PosSpsl::priceEdited() {
  dzl->setText(QStringLiteral("1"));
  spyj->setText(spdj->text());
}

void TF_PosSpsl::rateEdited() {
  spdj->setText(Num(PosPriceOfRate(spyj->text().trimmed().toDouble(), dzl->text().trimmed().toDouble())));
}

// Works on a copy, so a refusal leaves edit_ as loaded. Text that is not a number reads as 0 and
// is left to PosLineEditRefusal to judge. In mode 1 the disabled price fields are read back too
// and still hold the loaded values.
bool TF_PosSpsl::btnSaveClick() {
  TPosLineEdit e = edit_;
  e.listPrice = spyj->text().trimmed().toDouble();
  e.unitPrice = spdj->text().trimmed().toDouble();
  e.rate = dzl->text().trimmed().toDouble();
  e.qty = xsl->text().trimmed().toDouble();
  e.wholeSale = chkZdzk->isEnabled() && chkZdzk->isChecked();
  e.permanent = chkDj->isEnabled() && chkDj->isChecked();
  const QString refusal = PosLineEditRefusal(e);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return false;
  }
  ApplyPosLineEdit(e);
  accept();
  return true;
}

void TF_PosSpsl::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter steps through the fields and saves only from the new quantity, the last field, so a
      // price or rate can be entered before the line is written.
      if (xsl->hasFocus()) TApplication::guarded([this] { btnSaveClick(); });
      else focusNextChild();
      return;
    case Qt::Key_F5: TApplication::guarded([this] { btnSaveClick(); }); return;
    case Qt::Key_F7:
      if (chkDj->isEnabled()) chkDj->setChecked(!chkDj->isChecked());
      return;
    case Qt::Key_F8:
      if (chkZdzk->isEnabled()) chkZdzk->setChecked(!chkZdzk->isChecked());
      return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(e);
  }
}
