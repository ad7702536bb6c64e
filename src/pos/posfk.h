#pragma once
// The payment dialog "付款": amounts by payment kind, rounding-off and change; 确定(F5)
// stores and posts the sale (poscheckout.h) and prints the receipt.
#include <QDialog>

#include "pos/poscheckout.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Posxs_Fk : public QDialog {
public:
  // The sale to store: number, warehouse, customer, clerk and note as the screen holds them.
  TF_Posxs_Fk(const TPosSaleInput& sale, const QString& totalText, QWidget* owner = nullptr);

  void FormActivate();
  bool FormKeyDown(int key);
  // Entering a payment field: an empty one (or the one holding the dialog's offer) is offered
  // what the other fields leave to pay; an amount the cashier typed stays as it is.
  void enterPayField(QLineEdit* field);
  // The cashier changed the amount of a payment field or of the rounding-off.
  void payFieldKeyUp(QLineEdit* field);
  void tmljeKeyUp();
  void setJeChg();
  // Stores the sale; false when refused (the message is shown) or already stored.
  bool btnSaveClick();

  TPosPayment payment() const;
  // Reads the five amounts; "" or the message of the first field that holds no amount
  // (which then has the focus).
  QString readPayment(TPosPayment* p);
  double due() const { return due_; }
  QString storedNumber() const { return stored_; }

  QLabel* yfje;
  QLineEdit* tfkje;
  QLineEdit* tyhk;
  QLineEdit* twxje;
  QLineEdit* tzfbje;
  QLineEdit* tmlje;
  QLineEdit* tzlje;
  QLabel* lblZl;  // "找零金额：", or "还需支付：" while the payments fall short
  QCheckBox* chkLh;
  QCheckBox* chkXp;
  QLineEdit* txp;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  TPosSaleInput sale_;
  QString totalText_;
  double due_ = 0;
  double maxRoundOff_ = 0;
  bool activating_ = false;
  // The field holding the amount the dialog offered, and that amount's text: the offer gives
  // way when another field is entered, a typed amount never does.
  QLineEdit* offered_ = nullptr;
  QString offeredText_;
  bool armed_ = false;  // one store per dialog
  QString stored_;
};
