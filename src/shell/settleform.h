/*
 * Declares the dialog that lists the settlement summary rows and lets the user start a settlement,
 * delete a row or export the list; the constructor calls FormShow itself, so callers need not.
 */
#pragma once
// The settlement dialog TF_Nzjs ("数据结算"); the work is in settle.h.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TDataGrid;
class TDateEdit;

class TF_Nzjs : public QDialog {
public:
  explicit TF_Nzjs(QWidget* owner = nullptr);

  void FormShow();
  void btnOKClick();
  void btnDelClick();
  void btnExportClick();
  void btnExitClick();
  void dtpChange();
  void LoadList();
  bool FormKeyDown(int key);

  // The widgets belong to the dialog through Qt's parent ownership and are destroyed with it.
  QPushButton* btnOK;
  QPushButton* btnDel;
  QPushButton* btnExport;
  QPushButton* btnExit;
  TDateEdit* dtp;
  QCheckBox* chkBackup;
  QLabel* lWarn;
  TDataGrid* grid;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};
