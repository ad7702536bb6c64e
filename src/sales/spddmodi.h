#pragma once
// "修改开单日期" of a pending sales order (its number in PassedDocNo): customer, warehouse,
// handler, date and note. A new date gives the order a number of that day, which all its
// lines take. The work is ChangeSalesOrderHeader (sales/xsdd.h).
#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDateEdit;

class TF_Spdd_Modi : public QDialog {
public:
  explicit TF_Spdd_Modi(QWidget* owner = nullptr);

  void FormActivate();
  void dateCgChange();
  void btnSaveClick();
  // The number the order carries after saving ("" before).
  QString savedNumber() const { return saved_; }

  QLabel* gldjh;
  QComboBox* comKh;
  QComboBox* comCk2;
  QComboBox* comUser;
  TDateEdit* dateCg;
  QPlainTextEdit* tnote;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString number_, loadedDate_, saved_;
  bool loading_ = false;
};

void RegisterSpddModi();
