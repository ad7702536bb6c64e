// The settlement dialogs TF_Yskgl_Sk "单据收款" and TF_Yfkgl_Fk "单据付款".
#include "receivables/settleform.h"

#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "ledger/balances.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "receivables/regsform.h"
#include "receivables/regslogic.h"
#include "print/gridprint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

// Shows a document's amounts and books a collection from a customer or a payment to a supplier
// against it. One class serves both sides: side_ picks the captions here and the tables and checks
// in the settlement logic. The constructor builds the widgets and ends with FormActivate, which
// reads the document number from the session and loads doc_, so the session must be filled before
// construction. Saving passes the typed values to SettleDocument, which does the checking and
// writing, and hands the amount back through the session.
TSettleDialog::TSettleDialog(const QString& side, QWidget* parent) : QDialog(parent), side_(side) {
  const bool customer = side == QLatin1String("kh");
  setObjectName(customer ? QStringLiteral("TF_Yskgl_Sk") : QStringLiteral("TF_Yfkgl_Fk"));
  setWindowTitle(customer ? QStringLiteral("单据收款") : QStringLiteral("单据付款"));
  const QString w = customer ? QStringLiteral("收") : QStringLiteral("付");
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(customer ? QStringLiteral("客户信息") : QStringLiteral("供货商信息"), this);
  auto* g = new QGridLayout(box);
  gldjh = new QLabel(box);
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  partnerName = new QLabel(box);
  balance = new QLabel(box);
  g->addWidget(new QLabel(QStringLiteral("单据编号："), box), 0, 0);
  g->addWidget(gldjh, 0, 1);
  g->addWidget(new QLabel(customer ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称："), box), 1, 0);
  g->addWidget(partnerName, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("应") + w + QStringLiteral("金额："), box), 1, 2);
  g->addWidget(balance, 1, 3);
  v->addWidget(box);

  auto* f = new QGridLayout;
  auto money = [this](bool readOnly) {
    auto* e = new TCurrencyEdit(this);
    FormatMoneyEdit(*e);
    e->setReadOnly(readOnly);
    return e;
  };
  tyfje = money(true);
  tsfje = money(true);
  thkje = money(true);
  tje = money(false);
  dateCg = new TDateEdit(this);
  comUser = new QComboBox(this);
  comYhzh = new QComboBox(this);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(64);
  DropOddCharacters(tnote);
  f->addWidget(new QLabel(QStringLiteral("应") + w + QStringLiteral("金额："), this), 0, 0);
  f->addWidget(tyfje, 0, 1);
  f->addWidget(new QLabel(QStringLiteral("实") + w + QStringLiteral("金额："), this), 0, 2);
  f->addWidget(tsfje, 0, 3);
  f->addWidget(new QLabel(customer ? QStringLiteral("回款金额：") : QStringLiteral("已付金额："), this), 1, 0);
  f->addWidget(thkje, 1, 1);
  f->addWidget(new QLabel(w + QStringLiteral("款金额："), this), 1, 2);
  f->addWidget(tje, 1, 3);
  f->addWidget(new QLabel(w + QStringLiteral("款日期："), this), 2, 0);
  f->addWidget(dateCg, 2, 1);
  f->addWidget(new QLabel(QStringLiteral("经办人："), this), 2, 2);
  f->addWidget(comUser, 2, 3);
  f->addWidget(new QLabel(w + QStringLiteral("款账户："), this), 3, 0);
  f->addWidget(comYhzh, 3, 1);
  f->addWidget(new QLabel(QStringLiteral("备注："), this), 3, 2);
  f->addWidget(tnote, 3, 3);
  v->addLayout(f);
  // Ticked, the save writes no registration and needs no account: SettleDocument only raises the
  // document's settled amount and appends a clearance line to its note.
  chkQk = new QCheckBox(customer ? QStringLiteral("该单据已收款，直接清除本单据的欠款(不改变该客户的应收款)")
                                 : QStringLiteral("该单据已付款，直接清除本单据的欠款(不改变该供货商的应付款)"),
                        this);
  v->addWidget(chkQk);
  // Nothing caps the amount at what is still open. With 100 due and nothing paid, typing 150 makes
  // the settled amount 150 and OutstandingAmount -50.
  auto* note = new QLabel(customer ? QStringLiteral("注：超出本单据应收金额部分，将计入该客户的应收账款，\n该客户的应收款将减少。")
                                   : QStringLiteral("注：超出本单据应付金额部分，将计入该供货商的应付账款，\n该供货商的应付款将减少。"),
                          this);
  note->setStyleSheet(QStringLiteral("color: red;"));
  v->addWidget(note);
  const TDialogButtons b =
      AddDialogButtons(this, v, QStringLiteral("保存(F5)"), QStringLiteral("退出(Esc)"), [this] { btnSaveClick(); });
  btnSave = b.ok;
  btnExit = b.exit;
  connect(chkQk, &QCheckBox::toggled, this, [this] { chkQkClick(); });
  FormActivate();
}

void TSettleDialog::FormActivate() {
  ApplyFormFont(this);
  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                       QStringLiteral("where u_jy=0"), QStringLiteral("id"), QStringLiteral("u_sn"));
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  TSessionState& s = Session();
  // Must come before the check box is reset: unticking a ticked box fires chkQkClick, which reads
  // doc_. A number with an unknown prefix still opens the dialog, but with found false, and the
  // save refuses it.
  doc_ = LoadSettleDoc(side_, s.PickedGoodsSn);
  gldjh->setText(s.PickedGoodsSn);
  chkQk->setChecked(false);
  tnote->clear();
  dateCg->setDate(QDate::currentDate());
  partnerName->setText(doc_.partnerName);
  if (side_ == QLatin1String("ghs")) s.PickSupplierSn = doc_.partnerSn;
  const int clerk = comUser->findText(doc_.clerkName);
  // A clerk missing from the list falls back to the first entry; an empty list gives -1, hence an
  // empty key that SettleDocument refuses.
  comUser->setCurrentIndex(clerk >= 0 ? clerk : (comUser->count() > 0 ? 0 : -1));
  comYhzh->setCurrentIndex(comYhzh->count() > 0 ? 0 : -1);
  // An account no longer listed gives -1 and a blank choice, so the user must pick one unless only
  // clearing.
  if (doc_.found) comYhzh->setCurrentIndex(comYhzh->findText(doc_.account));
  tyfje->setValue(doc_.due);
  tsfje->setValue(doc_.paid);
  thkje->setValue(doc_.settled);
  tje->setValue(doc_.proposal());
  // This is the partner's whole balance, while tyfje, under the same caption, is this document's
  // amount.
  balance->setText(MoneyText(GetPartnerBalanceNow(doc_.partnerSn, side_).toDouble()));
  // Only a convenience, since MoneyDateInWrite asks for the right again inside the write and
  // otherwise stores today.
  dateCg->setEnabled(HasRight(QStringLiteral("wlzk"), 11));
  tje->setFocus();
}

// Ticking and unticking both discard a typed amount.
void TSettleDialog::chkQkClick() { tje->setValue(doc_.proposal()); }

void TSettleDialog::btnSaveClick() {
  TSettleInput in;
  in.date = dateCg->dateText();
  in.amount = tje->value();
  in.clerkSn = comUser->currentIndex() >= 0 ? ComboItemKey(comUser, comUser->currentIndex()) : QString();
  in.account = comYhzh->currentIndex() >= 0 ? comYhzh->currentText() : QString();
  in.remark = tnote->text();
  in.clearOnly = chkQk->isChecked();
  QString error;
  // Success is judged by the error text, because the returned number is also empty after a
  // clearance.
  SettleDocument(side_, gldjh->text(), in, &error);
  if (!error.isEmpty()) {
    ShowInfo(error);
    return;
  }
  Session().AuxDialogMode = PlainAmount(in.amount);
  accept();
}

void TSettleDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  // Enter moves to the next field; left to QDialog it could press the default button and save
  // half-filled input.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return (void)focusNextChild();
  QDialog::keyPressEvent(e);
}

void RegisterSettleForms() {
  RegisterForm(QStringLiteral("TF_Yskgl_Sk"), [](QWidget* o) -> QDialog* { return new TSettleDialog(QStringLiteral("kh"), o); });
  RegisterForm(QStringLiteral("TF_Yfkgl_Fk"), [](QWidget* o) -> QDialog* { return new TSettleDialog(QStringLiteral("ghs"), o); });
}
