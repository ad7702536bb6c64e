// The approval dialog of a pending customer return.
#include "sales/xsthcheck.h"

#include "base/rights.h"

#include "base/formats.h"
#include "base/lookups.h"
#include "base/session.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "sales/returndoc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* Caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}
}  // namespace

// The document shown comes entirely from the header map; a missing key yields empty text or 0.
// Number and date are kept as members because btnOKClick checks the document again with them, the
// date cut to its first ten characters as in the list.
TF_Xsth_Check::TF_Xsth_Check(const QVariantMap& h, QWidget* owner)
    : QDialog(owner), number_(h.value(QStringLiteral("gl_djh")).toString()),
      date_(h.value(QStringLiteral("th_xsrq")).toString().left(10)) {
  setObjectName(QStringLiteral("F_Xsth_Check"));
  setWindowTitle(QStringLiteral("单据审核确认"));
  ApplyFontSize(this);
  const TSessionState& s = Session();
  auto* g = new QGridLayout;
  // Returns the caption so that the caller can hide it together with its field.
  auto row = [&](int r, const QString& caption, QWidget* w) {
    auto* l = Caption(caption, this);
    g->addWidget(l, r, 0);
    g->addWidget(w, r, 1);
    return l;
  };
  auto text = [this](const QVariant& v) { return new QLabel(v.toString(), this); };
  lDjh = text(number_);
  lKh = text(h.value(QStringLiteral("kh_name")));
  lRq = text(date_);
  lCk = text(h.value(QStringLiteral("ck_name")));
  lUser = text(h.value(QStringLiteral("u_name")));
  lOp = text(h.value(QStringLiteral("a_name")));
  // The amounts of a return are stored negative, and the sign is turned for display: a stored
  // -120.50 appears as 120.50 to be refunded.
  lYfje = new QLabel(MoneyText(-h.value(QStringLiteral("th_yfje")).toDouble()), this);
  tssje = new TCurrencyEdit(this);
  FormatMoneyEdit(*tssje);
  // The same turn of sign as above, so the refund is edited, and later passed to the approval, as
  // a positive amount.
  tssje->setValue(-h.value(QStringLiteral("th_sfje")).toDouble());
  tnote = new QLineEdit(h.value(QStringLiteral("th_note")).toString(), this);
  tnote->setMaxLength(200);
  comYhzh = new TKeyedComboBox(this);
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  // The account is found by its name, so the list has to be filled first.
  comYhzh->setCurrentName(h.value(QStringLiteral("th_kmmc")).toString());
  row(0, QStringLiteral("单据编号："), lDjh);
  row(1, QStringLiteral("客户名称："), lKh);
  row(2, QStringLiteral("退货日期："), lRq);
  row(3, QStringLiteral("收货仓库："), lCk);
  row(4, QStringLiteral("经办人："), lUser);
  row(5, QStringLiteral("操作员："), lOp);
  QLabel* due = row(6, QStringLiteral("应付金额："), lYfje);
  QLabel* paid = row(7, QStringLiteral("实付金额："), tssje);
  row(8, QStringLiteral("备注："), tnote);
  lYhzh = row(9, QStringLiteral("付款账户："), comYhzh);
  const bool cash = s.CashBankEnabled != QLatin1String("0") && s.CashBankEnabled != QLatin1String("False");
  // Hiding the box does not empty it: the account name it holds still goes to the approval.
  lYhzh->setVisible(cash);
  comYhzh->setVisible(cash);
  // Without the right to see prices the refund field is hidden but keeps the value from the
  // header, so approving passes that amount on unchanged.
  for (QWidget* w : std::initializer_list<QWidget*>{due, lYfje, paid, tssje}) w->setVisible(s.CanSeeSalePrice);
  btnOK = MakeButton(QStringLiteral("审核通过(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  auto* b = new QHBoxLayout;
  b->addStretch(1);
  b->addWidget(btnOK);
  b->addWidget(btnCancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  v->addLayout(b);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Xsth_Check::btnOKClick() {
  // F5 calls this method directly and not through the button, so the disabled state has to be
  // tested here to stop a second approval.
  if (!btnOK->isEnabled()) return;
  // The right may have been taken away while the dialog was open.
  const TDocRights& rights = SalesReturnDocSpec().rights;
  if (!HasRight(rights.module, rights.approve)) {
    reject();
    return;
  }
  // The list's check may be outdated by now, as someone else can have handled the document
  // meanwhile. The dialog closes with accept although nothing was approved; the caller does not
  // look at the result and reloads its list.
  const QString can = CanCheckDoc(number_, date_);
  if (can != QLatin1String("ok")) {
    ShowInfo(can);
    accept();
    return;
  }
  // Disabled before the approval starts, so that a further click or F5 cannot enter it again.
  btnOK->setEnabled(false);
  ApproveCheckedReturn(number_, tssje->value(), tnote->text(), comYhzh->currentText());
  accept();
}

void TF_Xsth_Check::keyPressEvent(QKeyEvent* e) {
  // F5 works wherever the focus is, as long as the focused field does not consume the key. Other
  // keys go to QDialog, which closes on Esc.
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}
