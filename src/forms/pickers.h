#pragma once
// The small dialogs every document form shares: the handler picker "选择经办人", the remark
// picker "单据备注信息设置" with its editor, and the change-date dialog "修改开单日期".
// Each serves the form that opened it: the opener hands over its own controls.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TDateEdit;

// The controls of the opening form that a picker writes into, and the opener's code
// (the code it puts into PickerCaller: "jh", "xs", "wfsh", ...).
struct TPickerTarget {
  QString caller;
  QComboBox* comUser = nullptr;  // the handler list
  QLineEdit* tnote = nullptr;    // the note field
};

class TF_User2 : public QDialog {
public:
  explicit TF_User2(const TPickerTarget& target, QWidget* owner = nullptr);

  void FormActivate();
  void tkeyChange();
  void btnOKClick();
  void btnCancelClick();
  void btnAddClick();
  void btnModiClick();
  bool FormKeyDown(int key);

  QLineEdit* tkey;
  TDataGrid* grid;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnAdd;
  QPushButton* btnModi;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TPickerTarget target_;
};

class TF_Djbz : public QDialog {
public:
  explicit TF_Djbz(const TPickerTarget& target, QWidget* owner = nullptr);

  void FormActivate();
  void btnOKClick();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnCancelClick();

  QTabWidget* pages;
  TDataGrid* gridDjbz;
  TDataGrid* gridHistory;
  QPushButton* btnOK;
  QPushButton* btnAdd;
  QPushButton* btnModi;
  QPushButton* btnDele;
  QPushButton* btnCancel;

  void reloadRemarks();

protected:
  void showEvent(QShowEvent* e) override;

private:
  TPickerTarget target_;
};

class TF_Djbz_Add : public QDialog {
public:
  // editingSn empty: add mode; else modify the remark with that dj_sn.
  TF_Djbz_Add(const QString& editingSn, const QString& currentText, QWidget* owner = nullptr);

  void btnSaveClick();
  void btnExitClick();
  bool FormKeyDown(int key);

  QLineEdit* tname;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString sn_;
};

class TF_ModiDate : public QDialog {
public:
  explicit TF_ModiDate(QWidget* owner = nullptr);

  // The opener sets the number, date and note before showing the dialog.
  void setDocument(const QString& number, const QString& dateText, const QString& note);
  void FormActivate();
  void dateCgPropertiesChange();
  void btnSaveClick();
  void btnExitClick();
  bool FormKeyDown(int key);

  QLabel* gldjh;
  TDateEdit* dateCg;
  QLineEdit* tnote;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString shownDate_;
  QString shownNumber_;
  bool reverting_ = false;
};
