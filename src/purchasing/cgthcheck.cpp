// TF_Cgth_Check "单据审核确认".
#include "purchasing/cgthcheck.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "document/docflow.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "purchasing/purchasereturn.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shows one pending purchase return with its header and lets the user approve it after adjusting
// the amount received, the note and the receiving account. The constructor builds the form, reads
// the header by number and turns the stored amounts round for display. The button and F5 both lead
// to saveCheckedValueTab2(), which tests number_ and date_ again and then passes the edited fields
// to the approval.
TF_Cgth_Check::TF_Cgth_Check(const QString& number, QWidget* owner) : QDialog(owner), number_(number) {
  setObjectName(QStringLiteral("F_Cgth_Check"));
  setWindowTitle(QStringLiteral("单据审核确认"));
  auto* box = new QGroupBox(QStringLiteral("待审核单据信息"), this);
  auto* form = new QFormLayout(box);
  auto label = [this] { return new QLabel(this); };
  gl_djh = label(); sh_rq = label(); u_name = label(); sh_yfje = label(); ghs_name = label(); ck_name = label();
  a_name = label();
  tnote = new QLineEdit(this);
  tnote->setMaxLength(200);
  tsfje = new TCurrencyEdit(this);
  comYhzh = new QComboBox(this);
  form->addRow(QStringLiteral("单据编号："), gl_djh);
  form->addRow(QStringLiteral("开单日期："), sh_rq);
  form->addRow(QStringLiteral("经  办  人："), u_name);
  form->addRow(QStringLiteral("应收金额："), sh_yfje);
  form->addRow(QStringLiteral("单据备注："), tnote);
  form->addRow(QStringLiteral("供  货  商："), ghs_name);
  form->addRow(QStringLiteral("仓库名称："), ck_name);
  form->addRow(QStringLiteral("操  作  员："), a_name);
  form->addRow(QStringLiteral("实收金额："), tsfje);
  form->addRow(QStringLiteral("结算方式："), new QLabel(QStringLiteral("余款记入应付帐款"), this));
  form->addRow(QStringLiteral("收款账户："), comYhzh);
  btnOK = MakeButton(QStringLiteral("审核通过(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* root = new QVBoxLayout(this);
  root->addWidget(box);
  root->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { saveCheckedValueTab2(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  const TSessionState& s = Session();
  TQuery h;
  // The left joins keep the return visible even if its supplier, warehouse or clerk is missing
  // from its table; the name then stays empty. Should the number occur more than once, the row
  // with the lowest id is taken.
  OpenQuery(h,
            QStringLiteral("select d.*, s.ghs_name, c.ck_name, u.u_name from tzb_thd d left join tzb_ghsxx s on "
                           "s.ghs_sn=d.ghs_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on "
                           "u.u_sn=d.u_sn where d.gl_djh=? order by d.id limit 1"),
            {number});
  // The accounts must be in the box before the stored one is looked up below, or nothing would be
  // found.
  FillComboBoxLookup(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QStringLiteral("id"),
                     QStringLiteral("yh_sn"));
  gl_djh->setText(number);
  // When no header is found, the dialog shows just the number and date_ stays empty.
  if (!h.eof()) {
    date_ = h.text(QStringLiteral("th_thrq"));
    sh_rq->setText(date_);
    u_name->setText(h.text(QStringLiteral("u_name")));
    // Returns store their amounts as negatives, so the sign is turned for the user: -350 with two
    // decimals appears as "350.00 元".
    sh_yfje->setText(QString::number(-h.num(QStringLiteral("th_yfje")), 'f', s.MoneyDecimals) + QStringLiteral(" 元"));
    tnote->setText(h.text(QStringLiteral("th_note")));
    ghs_name->setText(h.text(QStringLiteral("ghs_name")));
    ck_name->setText(h.text(QStringLiteral("ck_name")));
    a_name->setText(h.text(QStringLiteral("a_name")));
    tsfje->setValue(-h.num(QStringLiteral("th_sfje")));
    // th_kmmc is matched as an account name; a name not in the list leaves the box unselected.
    comYhzh->setCurrentIndex(comYhzh->findText(h.text(QStringLiteral("th_kmmc"))));
  }
  // Hiding does not clear the field: without the cost price right, the stored amount is still what
  // the approval receives.
  sh_yfje->setVisible(s.CanSeeCostPrice);
  tsfje->setVisible(s.CanSeeCostPrice);
  comYhzh->setVisible(s.CashBankEnabled != QLatin1String("0") && s.CashBankEnabled != QLatin1String("False"));
}

void TF_Cgth_Check::saveCheckedValueTab2() {
  // F5 arrives through keyPressEvent() and not through the button, so disabling the button alone
  // would not stop a second approval.
  if (!btnOK->isEnabled()) return;
  // One approval per dialog, however often F5 is pressed.
  btnOK->setEnabled(false);
  // Tested again here because the return may have changed since the list was read or the dialog
  // opened.
  const QString ok = CanCheckDoc(number_, date_);
  if (ok != QLatin1String("ok"))
    ShowInfo(ok);
  else
    ApprovePurchaseReturnWith(number_, tsfje->value(), tnote->text(), comYhzh->currentText());
  // The dialog closes after a refusal too; the caller reloads its list in either case.
  accept();
}

void TF_Cgth_Check::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    saveCheckedValueTab2();
    return;
  }
  QDialog::keyPressEvent(e);
}
