// The payment dialog "付款": amounts by payment kind, rounding-off and change.
#include "pos/posfk.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/session.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "ledger/posmoney.h"
#include "pos/posmoneyfields.h"
#include "pos/posreceipt.h"

#include <algorithm>

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The amount of a field for the running figures; a text that is no amount counts 0 there
// and is refused when the dialog is confirmed.
double Value(const QLineEdit* e) {
  double v = 0;
  return ParsePosMoney(e->text(), &v) ? v : 0.0;
}
QString Money(double v) { return MoneyFieldText(v); }
}  // namespace

TF_Posxs_Fk::TF_Posxs_Fk(const TPosSaleInput& sale, const QString& totalText, QWidget* owner)
    : QDialog(owner), sale_(sale), totalText_(totalText) {
  setObjectName(QStringLiteral("F_Posxs_Fk"));
  setWindowTitle(QStringLiteral("付款"));
  QFont f = font();
  f.setPointSize(16);
  setFont(f);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(8);
  yfje = new QLabel(this);
  QFont big = f;
  big.setPointSize(26);
  big.setBold(true);
  yfje->setFont(big);
  yfje->setStyleSheet(QStringLiteral("color: #c00000;"));
  tfkje = new QLineEdit(this);
  tyhk = new QLineEdit(this);
  twxje = new QLineEdit(this);
  tzfbje = new QLineEdit(this);
  tmlje = new QLineEdit(this);
  tmlje->setMaxLength(6);
  tzlje = new QLineEdit(this);
  tzlje->setReadOnly(true);
  tzlje->setFont(big);
  tzlje->setStyleSheet(QStringLiteral("color: #006000;"));
  int row = 0;
  const auto add = [&](const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row++, 1);
    return l;
  };
  add(QStringLiteral("应付金额："), yfje);
  add(QStringLiteral("付款金额："), tfkje);
  add(QStringLiteral("银行卡："), tyhk);
  add(QStringLiteral("微信："), twxje);
  add(QStringLiteral("支付宝："), tzfbje);
  add(QStringLiteral("抹零金额："), tmlje);
  lblZl = add(QStringLiteral("找零金额："), tzlje);
  // Wide enough for the longer of its two captions: the grid keeps its place when it changes.
  lblZl->setMinimumWidth(lblZl->fontMetrics().horizontalAdvance(QStringLiteral("还需支付：")));
  chkLh = new QCheckBox(QStringLiteral("使用联合结账(F8)"), this);
  chkXp = new QCheckBox(QStringLiteral("打印小票(F4)"), this);
  txp = new QLineEdit(this);
  txp->setMaxLength(1);
  txp->setFixedWidth(40);
  btnSave = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnExit = new QPushButton(QStringLiteral("取消(Esc)"), this);
  auto* opts = new QHBoxLayout;
  opts->addWidget(chkXp);
  opts->addWidget(txp);
  opts->addWidget(new QLabel(QStringLiteral("份"), this));
  opts->addStretch(1);
  opts->addWidget(chkLh);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnExit);
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addLayout(opts);
  v->addLayout(buttons);
  setTabOrder(tfkje, tyhk);
  setTabOrder(tyhk, twxje);
  setTabOrder(twxje, tzfbje);
  setTabOrder(tzfbje, tmlje);
  setTabOrder(tmlje, tzlje);
  setTabOrder(tzlje, btnSave);
  setTabOrder(btnSave, btnExit);
  setTabOrder(btnExit, chkXp);
  setTabOrder(chkXp, txp);
  setTabOrder(txp, chkLh);
  for (QLineEdit* e : {tfkje, tyhk, twxje, tzfbje, tmlje}) {
    e->setValidator(NewPosMoneyValidator(e));
    e->installEventFilter(this);
  }
  // Only a change of the text counts: Enter, Tab and the function keys are released in the
  // field they moved to and must leave its amount and the others alone.
  for (QLineEdit* e : {tfkje, tyhk, twxje, tzfbje})
    QObject::connect(e, &QLineEdit::textEdited, this, [this, e] { payFieldKeyUp(e); });
  QObject::connect(tmlje, &QLineEdit::textEdited, this, [this] { tmljeKeyUp(); });
  QObject::connect(btnSave, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSaveClick(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  v->setSizeConstraint(QLayout::SetFixedSize);
  tfkje->setMinimumWidth(260);
}

void TF_Posxs_Fk::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Posxs_Fk::FormActivate() {
  activating_ = true;
  btnSave->setEnabled(true);
  chkLh->setChecked(false);
  armed_ = Session().DialogArgument == QLatin1String("1");
  const QString dueText = PayDueText(totalText_, Session().PosPayDecimals);
  due_ = dueText.toDouble();
  yfje->setText(dueText);
  for (QLineEdit* e : {tmlje, tyhk, tzlje, twxje, tzfbje}) e->setText(Money(0));
  tfkje->setText(Money(due_));
  offered_ = tfkje;
  offeredText_ = tfkje->text();
  setJeChg();
  maxRoundOff_ = MaxRoundOff();
  TQuery p;
  OpenQuery(p, QStringLiteral("select pp_zjdy, pp_fs from tzb_posprint order by id limit 1"));
  chkXp->setChecked(!p.eof() && p.flag(QStringLiteral("pp_zjdy")));
  txp->setText(p.eof() ? QStringLiteral("1") : p.text(QStringLiteral("pp_fs")));
  txp->setEnabled(true);
  tfkje->setFocus();
  tfkje->selectAll();
  activating_ = false;
}

TPosPayment TF_Posxs_Fk::payment() const {
  TPosPayment p;
  p.cash = Value(tfkje);
  p.bank = Value(tyhk);
  p.wechat = Value(twxje);
  p.alipay = Value(tzfbje);
  p.roundOff = Value(tmlje);
  return p;
}

void TF_Posxs_Fk::enterPayField(QLineEdit* field) {
  if (activating_) return;
  const bool holdsOffer = offered_ && offered_->text() == offeredText_;
  // The dialog's offer in another field gives way; what the cashier typed there stays.
  if (holdsOffer && offered_ != field) {
    offered_->setText(Money(0));
    offered_ = nullptr;
  }
  if (Value(field) == 0 || (holdsOffer && offered_ == field)) {
    double others = Value(tmlje);
    for (QLineEdit* e : {tfkje, tyhk, twxje, tzfbje})
      if (e != field) others += Value(e);
    const double left = std::max(0.0, due_ - others);
    field->setText(Money(left));
    offered_ = left > 0 ? field : nullptr;
    offeredText_ = field->text();
  }
  field->selectAll();  // typing replaces the amount
  setJeChg();
}

void TF_Posxs_Fk::payFieldKeyUp(QLineEdit* field) {
  if (activating_) return;
  if (field == offered_) offered_ = nullptr;  // the cashier's own amount now
  if (!chkLh->isChecked() && Value(field) > 0)
    for (QLineEdit* e : {tfkje, tyhk, twxje, tzfbje})
      if (e != field) e->setText(Money(0));
  setJeChg();
}

void TF_Posxs_Fk::tmljeKeyUp() {
  if (activating_) return;
  const TPosPayment p = ApplyRoundOff(due_, payment(), maxRoundOff_);
  // Cut to the cashier's maximum, and said so: the amounts paid change with it.
  if (Value(tmlje) > maxRoundOff_) {
    tmlje->setText(VariantText(maxRoundOff_));
    ShowMessage(RoundOffAboveMaximum(maxRoundOff_));
  }
  tfkje->setText(Money(p.cash));
  tyhk->setText(Money(p.bank));
  twxje->setText(Money(p.wechat));
  tzfbje->setText(Money(p.alipay));
  if (offered_) offeredText_ = offered_->text();  // still the dialog's offer, less the rounding-off
  setJeChg();
}

void TF_Posxs_Fk::setJeChg() {
  const double change = PayChange(due_, payment());
  // Short of the due the figure is what is still to pay, not a change below zero.
  const bool owed = change < 0;
  lblZl->setText(owed ? QStringLiteral("还需支付：") : QStringLiteral("找零金额："));
  tzlje->setText(Money(owed ? -change : change));
  tzlje->setStyleSheet(owed ? QStringLiteral("color: #c00000;") : QStringLiteral("color: #006000;"));
}

QString TF_Posxs_Fk::readPayment(TPosPayment* p) {
  return ReadPosMoneyFields({{tfkje, "付款金额", &p->cash},
                             {tyhk, "银行卡金额", &p->bank},
                             {twxje, "微信金额", &p->wechat},
                             {tzfbje, "支付宝金额", &p->alipay},
                             {tmlje, "抹零金额", &p->roundOff}});
}

bool TF_Posxs_Fk::btnSaveClick() {
  if (!armed_ || !btnSave->isEnabled()) return false;
  TPosPayment p;
  QString refusal = readPayment(&p);
  if (refusal.isEmpty()) refusal = PayRefusal(due_, p, maxRoundOff_);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return false;
  }
  btnSave->setEnabled(false);
  repaint();
  armed_ = false;
  Session().DialogArgument.clear();
  TPosSaleInput sale = sale_;
  sale.due = due_;
  sale.pay = p;
  try {
    stored_ = PosCheckout(sale);
  } catch (...) {
    btnSave->setEnabled(true);
    armed_ = true;
    Session().DialogArgument = QStringLiteral("1");
    throw;
  }
  accept();
  if (chkXp->isEnabled() && chkXp->isChecked()) {
    const int copies = std::max(1, txp->text().trimmed().toInt());
    // A printer fault must not undo or hide a stored sale: it is reported on its own.
    TApplication::guarded([&] { PrintStoredPosReceipt(stored_, copies); });
  }
  return true;
}

bool TF_Posxs_Fk::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_F4: chkXp->setChecked(true); txp->setFocus(); return true;
    case Qt::Key_F5: TApplication::guarded([this] { btnSaveClick(); }); return true;
    case Qt::Key_F8: chkLh->setChecked(!chkLh->isChecked()); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    default: return false;
  }
}

void TF_Posxs_Fk::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TF_Posxs_Fk::eventFilter(QObject* watched, QEvent* e) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (!field) return false;
  if (e->type() == QEvent::KeyPress) {
    // The dialog sees its keys before the fields.
    if (FormKeyDown(static_cast<QKeyEvent*>(e)->key())) return true;
  } else if (e->type() == QEvent::FocusIn && field != tmlje) {
    // Only a move between the fields hands the due over; the dialog's own activation does not.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && why != Qt::OtherFocusReason)
      enterPayField(field);
  }
  return false;
}
