#pragma once
// TF_ModiDateJh "修改开单日期": the header of one pending purchase receipt or return changed
// (date, supplier, warehouse, handler, note, invoice, paid amount, account; for receipts also
// freight, settlement mode and original number). Opened with ModiDateKind "cgjh" or "cgth"
// and the number in PassedDocNo; the work is in purchasing/purchasechange.h.
#include <QDialog>

#include "purchasing/purchasechange.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TDateEdit;

class TF_ModiDateJh : public QDialog {
public:
  explicit TF_ModiDateJh(QWidget* owner = nullptr);

  void FormActivate();
  void dateCgChange();
  void btnSaveClick();
  // The number the document carries after a save (empty before).
  QString savedNumber() const { return saved_; }

  QLabel* gldjh;
  TDateEdit* dateCg;
  QComboBox* tGhsName;
  QComboBox* comCk2;
  QComboBox* comUser;
  QLineEdit* tnote;
  QLineEdit* tfpno;
  TCurrencyEdit* tfpje;
  TCurrencyEdit* tyfje;
  TCurrencyEdit* tsfje;
  QComboBox* comYhzh;
  QComboBox* comJsfs;
  TCurrencyEdit* tyf;
  TCurrencyEdit* tbzf;
  QCheckBox* chkYf;
  QLineEdit* tsn2;
  QPushButton *btnSave, *btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TPendingPurchaseChange change_;
  QString saved_;
  bool activated_ = false;
};

void RegisterPendingChangeForm();
