#pragma once
// The screen lock (F2) and the password change of the logged-in operator.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_Xtsd : public QDialog {
public:
  explicit TF_Xtsd(QWidget* owner = nullptr);

  void FormActivate();
  void btnOKClick();
  bool FormKeyDown(int key);
  bool unlocked() const { return unlocked_; }

  QLabel* Image1;
  QLabel* lAdmin;
  QLineEdit* tpwd;
  QPushButton* btnOK;

  // Only the right password ends the lock: every other way of closing it is refused.
  void done(int r) override;
  void reject() override {}

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  bool unlocked_ = false;
};

class TF_PwdModi : public QDialog {
public:
  explicit TF_PwdModi(QWidget* owner = nullptr);

  void FormActivate();
  void btnOKClick();
  void btnExitClick();
  bool FormKeyDown(int key);

  QLabel* Label1;
  QLabel* aname;
  QLabel* Label3;
  QLineEdit* tOldPwd;
  QLabel* Label4;
  QLineEdit* tnewpwd;
  QLabel* Label5;
  QLineEdit* tnewpwd2;
  QPushButton* btnOK;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// The characters a new password may not hold (typing them enters nothing).
bool IsRefusedPasswordChar(QChar c);
