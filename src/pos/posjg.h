#pragma once
// The resume dialog "解挂": the cashier's suspended sales found by date and customer, the
// lines of the selected one, resume (F5), delete (F3), search (F2), leave (Esc).
#include <QDialog>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TDataGrid;

class TF_Posxs_Jg : public QDialog {
public:
  explicit TF_Posxs_Jg(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch2Click();
  void setDjList();
  // Resumes the selected sale; its number ("" when none was resumed).
  QString btnSaveClick();
  void btnDelClick();
  // The date menu's item (今天 … 所有时间): both dates set, then a search.
  void dateMenuClick(int item);
  // The summary of the headers found, the detail of the selected sale's lines, in the preview.
  void btnPrinHzClick();
  void btnPrinMxClick();
  bool FormKeyDown(int key);

  QString resumedNumber() const { return resumed_; }
  QString resumedCustomerName() const { return customerName_; }

  QLineEdit* tdate1;
  QLineEdit* tdate2;
  QLineEdit* tkey;
  QPushButton* btnSave;
  QPushButton* btnDel;
  QPushButton* btnSearch2;
  QPushButton* btnExit;
  QToolButton* btnPrint;
  QMenu* printMenu;
  QPushButton* btnMenu;
  QMenu* dateMenu;
  TDataGrid* cxGrid1;
  QLabel* Label1;
  TDataGrid* cxGrid2;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QString resumed_, customerName_;
};
