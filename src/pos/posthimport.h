#pragma once
// The sale list "POS销售信息" of the return window: the till receipts of a date range (F2
// searches, the date menu sets a preset period), the lines of the one clicked, and the sale
// taken into the return window (F5 or a double click) to be looked up there. Esc leaves.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDataGrid;
class TDateEdit;
class TF_Posxs_Th;

class TF_Posxs_ThImport : public QDialog {
public:
  TF_Posxs_ThImport(TF_Posxs_Th* returnWindow, QWidget* owner = nullptr);
  void FormShow();
  void btnSearchClick();
  void showLines();
  // Puts the selected sale's number into the return window and looks it up there; false
  // without sales.
  bool btnOK3Click();
  void btnExportClick();
  bool FormKeyDown(int key);

  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QPushButton* btnMenu;
  QLineEdit* tkey;
  QPushButton* btnSearch;
  QPushButton* btn_OK3;
  QPushButton* btn_Export;
  QPushButton* btn_Exit;
  TDataGrid* cxGrid1;
  QLabel* ghsname;
  QWidget* linePanel;
  TDataGrid* cxGrid2;

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  TF_Posxs_Th* returnWindow_;
  bool shown_ = false;
};

// Registers the till's list windows with the form registry: the sale list of the return
// window and the cashier detail.
void RegisterPosListForms();
