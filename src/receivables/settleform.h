#pragma once
// The settlement dialogs TF_Yskgl_Sk "单据收款" and TF_Yfkgl_Fk "单据付款". The opener puts the
// document number into PickedGoodsSn and clears AuxDialogMode; after a save AuxDialogMode
// holds the amount, after a close it stays empty.
#include "receivables/settlelogic.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TDateEdit;

class TSettleDialog : public QDialog {
public:
  // side "kh" collects, "ghs" pays.
  explicit TSettleDialog(const QString& side, QWidget* parent = nullptr);

  void FormActivate();
  void chkQkClick();
  void btnSaveClick();

  QLabel *gldjh, *partnerName, *balance;
  TDateEdit* dateCg;
  TCurrencyEdit *tyfje, *tsfje, *thkje, *tje;
  QComboBox *comUser, *comYhzh;
  QLineEdit* tnote;
  QCheckBox* chkQk;
  QPushButton *btnSave, *btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString side_;
  TSettleDoc doc_;
};

void RegisterSettleForms();
