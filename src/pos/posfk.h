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
  // Entering a payment field (without split payment: the whole due goes there).
  void enterPayField(QLineEdit* field);
  // A key released in a payment field or in the rounding-off.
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
  bool armed_ = false;  // one store per dialog
  QString stored_;
};
