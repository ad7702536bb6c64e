#pragma once
// The operator login "操作员登录", shown at start, at every re-login (change of operator) and
// by the till in its own mode (DialogResult "PosLogin").
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TKeyedComboBox;

// "1" once a login succeeded, or once Cancel was pressed in re-login mode; cleared at each
// activation. Closing the dialog while it is not "1" ends the program.
extern QString LoginAccepted;

class TF_Login : public QDialog {
public:
  explicit TF_Login(QWidget* owner = nullptr);

  void FormActivate();
  void comAdminPropertiesChange();
  void btnOKClick();
  void btnCancelClick();
  // Returns whether the key was handled.
  bool FormKeyDown(int key);
  void FormClose();

  QLabel* Label1;
  TKeyedComboBox* comAdmin;
  QLabel* Label2;
  QLineEdit* tpwd;
  QLabel* lMsg;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QLabel* Image1;

  void done(int r) override;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool filling_ = false;
};
