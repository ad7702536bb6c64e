#pragma once
// The till's small dialogs for the line functions: the supervisor's consent "柜长授权" and
// the quantity/price panel. Both are worked by keyboard: Enter moves on, F5 confirms, Esc
// leaves.
#include <QDialog>

#include "pos/posedit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TF_Posxs_Login : public QDialog {
public:
  // The consent asked is for that one action.
  explicit TF_Posxs_Login(TPosConsentFor action, QWidget* owner = nullptr);
  void FormActivate();
  // Checks the chosen supervisor's password; true (and the dialog accepted) on consent.
  bool btnOKClick();

  QComboBox* comAdmin;
  QLineEdit* tpwd;
  QPushButton* btnOK;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TPosConsentFor action_;
};

// Asks a supervisor's consent under the caption; true when given. PosSupervisor() then holds
// the supervisor until the caller clears it.
// The consent is given for that one action.
bool AskPosSupervisor(QWidget* owner, const QString& caption, TPosConsentFor action);

// The quantity/price panel on one line: mode 1 changes only the quantity, mode 2 the price,
// the discount rate and the quantity.
class TF_PosSpsl : public QDialog {
public:
  TF_PosSpsl(const QString& number, int lineId, int mode, const QString& goodsName, QWidget* owner = nullptr);
  // Applies the panel; false (the message shown, the panel open) when refused.
  bool btnSaveClick();
  void priceEdited();
  void rateEdited();

  QLineEdit* g_name;
  QLineEdit* spyj;
  QLineEdit* spdj;
  QCheckBox* chkDj;
  QLineEdit* dzl;
  QCheckBox* chkZdzk;
  QLineEdit* ls_sl;
  QLineEdit* xsl;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TPosLineEdit edit_;
  int mode_;
};
