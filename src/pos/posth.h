#pragma once
// The return window "退货" and its refund dialog "退货金额": the sale's lines looked up by
// its number (Enter), a line deleted (F3) or its quantity lowered (F4), the return confirmed
// (F5) through the refund split, Esc leaves (asking while lines are listed). The sale can
// also be picked from the list of till sales (F8), and the lines narrowed by goods (F2).
// Each return is taken on its own supervisor's consent.
#include <QDialog>
#include <QVariant>

#include "pos/posreturn.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;

class TF_Posxs_Thje : public QDialog {
public:
  TF_Posxs_Thje(double refund, QWidget* owner = nullptr);
  void amountsChanged();
  // Accepts the split; false (the message shown) when a field holds no amount or the split
  // is refused (PosRefundRefusal).
  bool btnOkClick();
  // Reads the five amounts and the note; "" or the message of the first field that holds no
  // amount (which then has the focus).
  QString readRefund(TPosRefund* r);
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
  // Shows the quantity panel for the current line (nothing while the list is empty).
  void btnSlClick();
  void hideQtyPanel();
  bool qtyPanelShown() const;
  // Sets the panel's line to the typed quantity; "" or the refusal shown.
  QString changeQty(double qty);
  // Confirms through the refund dialog; true when the return was written.
  bool btnOkClick();
  bool FormKeyDown(int key);
  QString number() const { return number_; }
  // A supervisor's consent covers one return: once a return is written, looking up the next
  // sale (or opening the sale list) asks for consent again; false when it was not given.
  bool haveConsent();
  // Leaving asks while lines are listed: Yes returns them, No drops them, Cancel stays.
  void reject() override;

  QLabel* gldjh;
  QLineEdit* txsdh;
  QLabel* pos_xsrq;
  QPushButton* btnImport;
  QLineEdit* tspbh;
  TDataGrid* cxGrid1;
  QPushButton* btnDel;
  QPushButton* btnSl;
  QPushButton* btnOk;
  QPushButton* btnExit;
  // The quantity panel, shown over the grid.
  QFrame* RzPanel_Sl;
  QLabel* g_name;
  QLabel* pos_sl;
  QLineEdit* txsl;  // whole numbers only
  QPushButton* btnOk2;
  QPushButton* btnExit2;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QString number_;
  TPosReturnSale sale_;
  bool ready_ = false;
  bool consentSpent_ = false;
  QVariant panelLine_;  // id of the line the quantity panel shows
  void placeQtyPanel();
};
