#pragma once
// "修改开单日期" of the sales side: the header of the pending sale, return or exchange whose
// number the opener puts into PassedDocNo. The logic lives in salesheader.h.
#include <QDialog>

#include "sales/salesheader.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;

class TF_ModiDateXs : public QDialog {
public:
  explicit TF_ModiDateXs(QWidget* owner = nullptr);

  void FormActivate();
  void dateCgChange();
  void tKhNameChange();
  void btnGhsSeleClick();
  void takeCustomer();
  void btnSaveClick();
  void btnExitClick();
  bool FormKeyDown(int key);

  // The document as loaded at activation (kind empty when the number has no pending header).
  const THeaderChange& document() const { return doc_; }

  QLabel* gldjh;
  QLineEdit* tKhName;
  QPushButton* btnGhsSele;
  QComboBox* comCk2;
  QComboBox* comUser;
  TDateEdit* dateCg;
  TCurrencyEdit* tyfje;
  TCurrencyEdit* tsfje;
  QComboBox* comYhzh;
  QComboBox* comJsfs;
  QLineEdit* tsn2;
  QLineEdit* tnote;
  QLineEdit* tfpno;
  TCurrencyEdit* tfpje;
  TCurrencyEdit* tyf;
  TCurrencyEdit* tbzf;
  QCheckBox* chkYf;
  QPushButton* btnSave;
  QPushButton* btnExit;
  QFrame* RzPanelKh;
  TDataGrid* cxGridKh1;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void showRow(QWidget* field, bool on);
  THeaderChange doc_;
  bool activated_ = false;
  bool loading_ = false;
};

void RegisterModiDateXs();
