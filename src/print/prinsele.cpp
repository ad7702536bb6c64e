// The print template choice "选择打印单据样式".
#include "print/prinsele.h"

#include "platform/widgets.h"

#include "base/session.h"
#include "platform/modal.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// PrintChoiceKind is set by OfferPrintChoice only while its dialog runs. With it empty, this test
// and IsPurchase both fail, so FormActivate sets up no choice and the click handlers store
// nothing.
bool IsSale() { return Session().PrintChoiceKind == QLatin1String("spxs"); }
bool IsPurchase() { return Session().PrintChoiceKind == QLatin1String("cgjh"); }
}  // namespace

TF_PrinSele::TF_PrinSele(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_PrinSele"));
  setWindowTitle(QStringLiteral("选择打印单据样式"));
  Label1 = new QLabel(QStringLiteral("请选择需要的单据样式："), this);
  rPrin1 = new QRadioButton(QStringLiteral("销售单"), this);
  rPrin2 = new QRadioButton(QStringLiteral("销售单(不含售价)"), this);
  rPrin3 = new QRadioButton(QStringLiteral("销售单(含零售价)"), this);
  auto* group = new QButtonGroup(this);
  group->addButton(rPrin1);
  group->addButton(rPrin2);
  group->addButton(rPrin3);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  // Wired to clicked, not toggled: setChecked in FormActivate emits no clicked signal, so
  // preselecting a button never writes to the session.
  connect(rPrin1, &QRadioButton::clicked, this, [this] { rPrin1Click(); });
  connect(rPrin2, &QRadioButton::clicked, this, [this] { rPrin2Click(); });
  connect(rPrin3, &QRadioButton::clicked, this, [this] { rPrin3Click(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(Label1);
  auto* choices = new QVBoxLayout;
  choices->setContentsMargins(24, 4, 24, 4);
  choices->addWidget(rPrin1);
  choices->addWidget(rPrin2);
  choices->addWidget(rPrin3);
  lay->addLayout(choices);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  setFixedSize(320, 200);
}

// Showing the dialog initialises it once. When FormActivate was already called directly, as
// OfferPrintChoice does, activated_ is set and the show does not repeat it.
void TF_PrinSele::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

// Fits the three buttons to the current kind and checks the one matching the session's template.
// PrintChoiceKind must be set before the call.
void TF_PrinSele::FormActivate() {
  activated_ = true;
  ApplyFontSize(this);
  TSessionState& s = Session();
  if (IsSale()) {
    rPrin3->setVisible(true);
    rPrin1->setText(QStringLiteral("销售单"));
    rPrin2->setText(QStringLiteral("销售单(不含售价)"));
    rPrin3->setText(QStringLiteral("销售单(含零售价)"));
    // The default goes into the session itself, not just onto the button, so confirming without a
    // click still yields a template name.
    if (s.SalesTemplate.isEmpty()) s.SalesTemplate = QStringLiteral("spxs.fr3");
    // The comparison is exact: a session template other than these three names checks no button
    // and stays in force until one is clicked.
    rPrin1->setChecked(s.SalesTemplate == QLatin1String("spxs.fr3"));
    rPrin2->setChecked(s.SalesTemplate == QLatin1String("spxs4.fr3"));
    rPrin3->setChecked(s.SalesTemplate == QLatin1String("spxs2.fr3"));
    rPrin1->setEnabled(s.CanSeeSalePrice);
    rPrin2->setEnabled(true);
    rPrin3->setEnabled(s.CanSeeSalePrice);
  } else if (IsPurchase()) {
    // A purchase has two forms only; the sale branch shows the third button again.
    rPrin3->setVisible(false);
    rPrin1->setText(QStringLiteral("采购进货单"));
    rPrin2->setText(QStringLiteral("采购进货单(无进价)"));
    if (s.PurchaseTemplate.isEmpty()) s.PurchaseTemplate = QStringLiteral("cgjh.fr3");
    rPrin1->setChecked(s.PurchaseTemplate == QLatin1String("cgjh.fr3"));
    rPrin2->setChecked(s.PurchaseTemplate == QLatin1String("cgjh2.fr3"));
    rPrin1->setEnabled(s.CanSeeCostPrice);
    rPrin2->setEnabled(true);
  }
}

// The click stores the choice at once. The two closing buttons therefore carry no data, and
// leaving with Esc keeps a choice already clicked.
void TF_PrinSele::rPrin1Click() {
  if (IsSale()) Session().SalesTemplate = QStringLiteral("spxs.fr3");
  else if (IsPurchase()) Session().PurchaseTemplate = QStringLiteral("cgjh.fr3");
}

void TF_PrinSele::rPrin2Click() {
  if (IsSale()) Session().SalesTemplate = QStringLiteral("spxs4.fr3");
  else if (IsPurchase()) Session().PurchaseTemplate = QStringLiteral("cgjh2.fr3");
}

void TF_PrinSele::rPrin3Click() {
  if (IsSale()) Session().SalesTemplate = QStringLiteral("spxs2.fr3");
}

void TF_PrinSele::btnOKClick() { accept(); }

void TF_PrinSele::btnCancelClick() { reject(); }

// Returns true for a key it has used; keyPressEvent hands the others to QDialog, which keeps its
// usual keyboard handling.
bool TF_PrinSele::FormKeyDown(int key) {
  if (key == Qt::Key_F5) {
    btnOKClick();
    return true;
  }
  if (key == Qt::Key_Escape) {
    btnCancelClick();
    return true;
  }
  return false;
}

void TF_PrinSele::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

QString OfferPrintChoice(const QString& kind, QWidget* owner) {
  TSessionState& s = Session();
  const bool sale = kind == QLatin1String("spxs");
  // A kind other than "spxs" and "cgjh" never opens the dialog and falls through to the purchase
  // template below.
  const bool on = sale ? IsTrueText(s.ChooseSalesPrintFormat)
                       : kind == QLatin1String("cgjh") && IsTrueText(s.ChoosePurchasePrintFormat);
  if (on) {
    s.PrintChoiceKind = kind;
    TF_PrinSele dlg(owner);
    // Called after PrintChoiceKind is set and before the dialog is shown, since the captions and
    // checks depend on the kind.
    dlg.FormActivate();
    RunModal(&dlg);
    s.PrintChoiceKind.clear();
  }
  // The dialog's result is not consulted: the session holds the answer. With the parameter off no
  // default is filled in here, so the name comes back as the session has it, possibly empty.
  return sale ? s.SalesTemplate : s.PurchaseTemplate;
}
