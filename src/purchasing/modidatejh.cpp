// TF_ModiDateJh "修改开单日期".
#include "purchasing/modidatejh.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "purchasing/purchasedoc.h"
#include "ledger/postingutil.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Selects the entry with exactly this text. A text not in the list falls back to the first entry,
// and an empty list gives -1.
void SelectPurchaseDateText(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}
}  // namespace

// Creates the fields of both document kinds; the kind is not known until FormActivate reads it and
// hides what does not apply.
TF_ModiDateJh::TF_ModiDateJh(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_ModiDateJh"));
  setWindowTitle(QStringLiteral("修改开单日期"));
  auto* form = new QFormLayout;
  gldjh = new QLabel(this);
  dateCg = new TDateEdit(QDate::currentDate(), this);
  tGhsName = new QComboBox(this);
  comCk2 = new QComboBox(this);
  comUser = new QComboBox(this);
  tnote = new QLineEdit(this);
  // The same limit to which ApplyPendingPurchaseChange cuts the note.
  tnote->setMaxLength(200);
  tfpno = new QLineEdit(this);
  tfpje = new TCurrencyEdit(this);
  tyfje = new TCurrencyEdit(this);
  // The due is shown for information: btnSaveClick does not pass it on.
  tyfje->setReadOnly(true);
  tsfje = new TCurrencyEdit(this);
  comYhzh = new QComboBox(this);
  comJsfs = new QComboBox(this);
  tyf = new TCurrencyEdit(this);
  tbzf = new TCurrencyEdit(this);
  chkYf = new QCheckBox(QStringLiteral("我方付费"), this);
  tsn2 = new QLineEdit(this);
  form->addRow(QStringLiteral("单号："), gldjh);
  form->addRow(QStringLiteral("开单日期："), dateCg);
  form->addRow(QStringLiteral("供货商名称："), tGhsName);
  form->addRow(QStringLiteral("进货仓库："), comCk2);
  form->addRow(QStringLiteral("经办人："), comUser);
  form->addRow(QStringLiteral("单据备注："), tnote);
  form->addRow(QStringLiteral("发票号码："), tfpno);
  form->addRow(QStringLiteral("发票金额："), tfpje);
  form->addRow(QStringLiteral("应付金额："), tyfje);
  form->addRow(QStringLiteral("实付金额："), tsfje);
  form->addRow(QStringLiteral("付款账户："), comYhzh);
  form->addRow(QStringLiteral("结算方式："), comJsfs);
  form->addRow(QStringLiteral("运费："), tyf);
  form->addRow(QStringLiteral("包装费："), tbzf);
  form->addRow(QString(), chkYf);
  form->addRow(QStringLiteral("原始单号："), tsn2);
  btnSave = MakeButton(QStringLiteral("保存(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnExit);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addLayout(buttons);
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads on the first show only; loading again on a later show would overwrite what the operator
// has typed.
void TF_ModiDateJh::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) FormActivate();
}

// Reads kind and number from the session, so the opener must set ModiDateKind and PassedDocNo
// before the dialog is shown.
void TF_ModiDateJh::FormActivate() {
  activated_ = true;
  const TSessionState& s = Session();
  change_ = {};
  // Whatever is not "cgth" is treated as a receipt.
  change_.kind = s.ModiDateKind == QLatin1String("cgth") ? QStringLiteral("cgth") : QStringLiteral("cgjh");
  change_.formerNumber = s.PassedDocNo;
  const bool ret = change_.kind == QLatin1String("cgth");
  TQuery h;
  // Both statements give their columns the same aliases, so the code below reads either kind
  // alike. Returns keep their amounts negated: a stored th_sfje of -150 is shown as 150, and the
  // save turns the sign back.
  OpenQuery(h,
            ret ? QStringLiteral("select d.th_thrq as rq, d.ghs_sn, s.ghs_name, c.ck_name, u.u_name, d.th_note as note, "
                                 "d.th_fpno as fpno, d.th_fpje as fpje, -d.th_yfje as yfje, -d.th_sfje as sfje, "
                                 "d.th_kmmc as kmmc from tzb_thd d left join tzb_ghsxx s on s.ghs_sn=d.ghs_sn "
                                 "left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn "
                                 "where d.gl_djh=? order by d.id limit 1")
                : QStringLiteral("select d.j_jhrq as rq, d.ghs_sn, s.ghs_name, c.ck_name, u.u_name, d.j_note as note, "
                                 "d.j_fpno as fpno, d.j_fpje as fpje, d.j_yfje as yfje, d.j_sfje as sfje, "
                                 "d.j_kmmc as kmmc, d.j_jsfs, d.j_yf, d.j_bzf, d.j_yffs, d.j_sn2 from tzb_jhd d "
                                 "left join tzb_ghsxx s on s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn "
                                 "left join tzb_user u on u.u_sn=d.u_sn where d.j_sn=? order by d.id limit 1"),
            {change_.formerNumber});
  // The lists must be filled before the document's values are selected, because
  // SelectPurchaseDateText can only find texts that are already in them.
  FillComboBoxLookup(tGhsName, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                     QStringLiteral("ghs_sn"));
  FillPurchaseWarehouses(comCk2);
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  FillComboBoxLookup(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QStringLiteral("id"),
                     QStringLiteral("yh_sn"));
  FillSettleModeCombo(comJsfs, QStringLiteral("cg"));
  gldjh->setText(change_.formerNumber);
  // Without a header row the fields keep their starting values and formerDate stays empty.
  if (h.eof()) return;
  // Cut to yyyy-MM-dd, so "2024-03-05 10:20:00" becomes "2024-03-05"; dateCgChange compares this
  // text with the one from the date field.
  change_.formerDate = h.text(QStringLiteral("rq")).left(10);
  // Loading is not a change by the operator: with signals on, dateCgChange would run here and
  // could draw a number for nothing.
  dateCg->blockSignals(true);
  dateCg->setDateText(change_.formerDate);
  dateCg->blockSignals(false);
  SelectPurchaseDateText(tGhsName, h.text(QStringLiteral("ghs_name")));
  SelectPurchaseDateText(comCk2, h.text(QStringLiteral("ck_name")));
  SelectPurchaseDateText(comUser, h.text(QStringLiteral("u_name")));
  SelectPurchaseDateText(comYhzh, h.text(QStringLiteral("kmmc")));
  tnote->setText(h.text(QStringLiteral("note")));
  tfpno->setText(h.text(QStringLiteral("fpno")));
  tfpje->setValue(h.num(QStringLiteral("fpje")));
  tyfje->setValue(h.num(QStringLiteral("yfje")));
  tsfje->setValue(h.num(QStringLiteral("sfje")));
  // These fields have no counterpart in the return's statement above, so a return hides them.
  for (QWidget* w : std::initializer_list<QWidget*>{comJsfs, tyf, tbzf, chkYf, tsn2}) w->setVisible(!ret);
  if (!ret) {
    // The stored settlement mode is the index in the list itself, and btnSaveClick writes the
    // index back, so the order of the entries must not change.
    comJsfs->setCurrentIndex(int(h.num(QStringLiteral("j_jsfs"))));
    tyf->setValue(h.num(QStringLiteral("j_yf")));
    tbzf->setValue(h.num(QStringLiteral("j_bzf")));
    chkYf->setChecked(h.text(QStringLiteral("j_yffs")) == posting::kOurFreight);
    tsn2->setText(h.text(QStringLiteral("j_sn2")));
    // Narrows what the loop above showed. A hidden field still holds its loaded value, and
    // btnSaveClick sends it back with the rest.
    tyf->setVisible(IsTrueText(s.CourierPrintEnabled));
    tbzf->setVisible(IsTrueText(s.CourierPrintEnabled));
    chkYf->setVisible(IsTrueText(s.CourierPrintEnabled));
    tsn2->setVisible(IsTrueText(s.UseOriginalDocNo));
  }
  tfpno->setVisible(IsTrueText(s.InvoicesEnabled));
  tfpje->setVisible(IsTrueText(s.InvoicesEnabled));
  // Amounts are hidden from operators who may not see cost prices, but the paid amount is still
  // loaded and saved.
  tyfje->setVisible(s.CanSeeCostPrice);
  tsfje->setVisible(s.CanSeeCostPrice);
}

void TF_ModiDateJh::dateCgChange() {
  const QString date = dateCg->dateText();
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Text in yyyy-MM-dd form sorts like the dates themselves: "2024-03-10" is greater than
  // "2024-03-09". The document's own former date is not questioned, even if it lies ahead.
  if (date != change_.formerDate && date > today &&
      !AskYesNo(QStringLiteral("您选择的日期：") + date + QStringLiteral("，\r\n\r\n大于计算机的当前日期：") + today +
                QStringLiteral("，\r\n\r\n确认继续吗？"))) {
    // Signals are blocked so that putting the former date back does not enter this method again.
    dateCg->blockSignals(true);
    dateCg->setDateText(change_.formerDate);
    dateCg->blockSignals(false);
    return;
  }
  change_.date = date;
  // A preview only: the save draws the number again inside its transaction, so the final one can
  // differ. The former date gives the former number.
  gldjh->setText(PendingChangeNumber(change_));
}

// Works on a copy, so after a refusal change_ still describes the stored document and the operator
// can correct the fields and save again.
void TF_ModiDateJh::btnSaveClick() {
  TPendingPurchaseChange c = change_;
  // Taken from the field, because change_.date is empty as long as dateCgChange has not run.
  c.date = dateCg->dateText();
  c.supplierSn = CurrentComboKey(tGhsName);
  c.warehouseSn = CurrentComboKey(comCk2);
  c.clerkSn = CurrentComboKey(comUser);
  c.note = tnote->text();
  c.invoiceNo = tfpno->text();
  c.invoiceAmount = tfpje->value();
  // Passed as shown, positive for returns too; ApplyPendingPurchaseChange negates it for them.
  c.paid = tsfje->value();
  c.account = comYhzh->currentText();
  // No selection (-1) is saved as mode 0. For a return the value is not used.
  c.settleMode = qMax(0, comJsfs->currentIndex());
  c.freight = tyf->value();
  c.packing = tbzf->value();
  c.ourFreight = chkYf->isChecked();
  c.originalNo = tsn2->text();
  const QString n = ApplyPendingPurchaseChange(c);
  if (n.isEmpty()) return;  // refused; the reason was shown
  // Set only after a successful save, so an empty savedNumber tells the opener that nothing
  // changed.
  saved_ = n;
  gldjh->setText(n);
  accept();
}

void TF_ModiDateJh::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnSaveClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Makes the dialog available to the form host by name; each request creates a new one, so each
// loads its own document.
void RegisterPendingChangeForm() {
  RegisterForm(QStringLiteral("TF_ModiDateJh"), [](QWidget* o) -> QDialog* { return new TF_ModiDateJh(o); });
}
