#pragma once
// The return window "退货" and its refund dialog "退货金额": the sale's lines looked up by
// its number (Enter), a line deleted (F3) or its quantity lowered (F4), the return confirmed
// (F5) through the refund split, Esc leaves (asking while lines are listed). The sale can
// also be picked from the list of till sales (F8), and the lines narrowed by goods (F2).
#include <QDialog>

#include "pos/posreturn.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;

class TF_Posxs_Thje : public QDialog {
public:
  TF_Posxs_Thje(double refund, QWidget* owner = nullptr);
  void amountsChanged();
  // Accepts the split; false (the message shown) when it is below the refund.
  bool btnOkClick();
  TPosRefund refund() const;

  QLabel* posyfje;
  QLineEdit *tfkje, *tyhk, *tdjq, *tzfbje, *twxje;
  QLabel* zlje;
  QLineEdit* tnote;
  QCheckBox* chkXp;
  QPushButton* btnOk;
  QPushButton* btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  double refund_;
};

class TF_Posxs_Th : public QDialog {
public:
  explicit TF_Posxs_Th(QWidget* owner = nullptr);
  void init();
  void setPosxsd();
  void openGridViewData();
  // The list of till sales; a sale taken there is looked up here.
  void btnImportClick();
  // Shows the lines whose goods match the filter text (all when it is empty).
  void filterLines();
  void btnDelClick();
  // Lowers the current line's quantity to the typed one; "" or the refusal shown.
  QString changeQty(double qty);
  // Confirms through the refund dialog; true when the return was written.
  bool btnOkClick();
  bool FormKeyDown(int key);
  QString number() const { return number_; }
  // Leaving asks while lines are listed: Yes returns them, No drops them, Cancel stays.
  void reject() override;

  QLabel* gldjh;
  QLineEdit* txsdh;
  QLabel* pos_xsrq;
  QPushButton* btnImport;
  QLineEdit* tspbh;
  QLineEdit* txsl;
  TDataGrid* cxGrid1;
  QPushButton* btnOk;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QString number_;
  TPosReturnSale sale_;
  bool ready_ = false;
};
