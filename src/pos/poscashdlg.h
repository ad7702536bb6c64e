#pragma once
// The cash-in window "入款" and the cash-out window "出款": the cashier, the number, the
// amount; Enter or F5 saves and closes, Esc leaves.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPosCashWindow : public QDialog {
public:
  TPosCashWindow(bool cashIn, QWidget* owner = nullptr);
  void FormActivate();
  // Saves the movement; false (the message shown, the window open) when refused.
  bool btnOKClick();
  QString savedNumber() const { return saved_; }

  QLabel* a_name;
  QLabel* gldjh;
  QLineEdit* tje;
  QPushButton* btnOK;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool cashIn_;
  QString saved_;
};
