#pragma once
// The print template choice "选择打印单据样式": a sale prints on the normal template, the
// one without selling prices or the one with retail prices; a purchase receipt on the
// normal one or the one without purchase prices. The choice goes into the session's
// SalesTemplate / PurchaseTemplate, which the caller then loads.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TF_PrinSele : public QDialog {
public:
  explicit TF_PrinSele(QWidget* owner = nullptr);

  void FormActivate();
  void rPrin1Click();
  void rPrin2Click();
  void rPrin3Click();
  void btnOKClick();
  void btnCancelClick();
  bool FormKeyDown(int key);

  QLabel* Label1;
  QRadioButton* rPrin1;
  QRadioButton* rPrin2;
  QRadioButton* rPrin3;
  QPushButton* btnOK;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool activated_ = false;
};

// The caller's side: when the kind's parameter is on ("spxs": ChooseSalesPrintFormat,
// "cgjh": ChoosePurchasePrintFormat), shows the dialog with PrintChoiceKind set and clears
// it afterwards. Returns the template name to load (SalesTemplate or PurchaseTemplate),
// whatever way the dialog was closed.
QString OfferPrintChoice(const QString& kind, QWidget* owner = nullptr);
