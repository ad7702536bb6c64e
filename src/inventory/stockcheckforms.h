#pragma once
// The stock maintenance windows: the check "库存核对" with its rebuild and sync dialogs, and the
// set-average dialog "修改当前库存均价". Logic in stockchecklogic.h.
#include <QDialog>

#include "base/datamodule.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;

// Registers TF_kccx_Hd and TF_Kccx_Jj, which the current stock query opens by name.
void RegisterStockCheckForms();

// Fills a warehouse box with the warehouses the operator may check; the first is chosen.
void FillStockCheckWarehouses(TKeyedComboBox* box);

class TF_kccx_Hd : public QDialog {
public:
  explicit TF_kccx_Hd(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();  // runs the check
  void btn_CxjsClick();    // the rebuild dialog
  void btnKchdClick();     // the sync dialog, when the list has rows
  void btn_ExportClick();

  TKeyedComboBox* comCk;
  QLineEdit* tKey;
  TDataGrid* cxGrid1View;
  QPushButton* btn_Cxjs;
  QPushButton* btnKchd;
  QPushButton* btn_Export;
  QPushButton* btn_Exit;
  TQuery Q_GhsDjFk;  // the check list as last loaded

protected:
  void showEvent(QShowEvent* e) override;
};

class TF_Kccx_Js : public QDialog {
public:
  // check: the window whose list is read again after the rebuild.
  explicit TF_Kccx_Js(TF_kccx_Hd* check);
  void FormActivate();
  void btnSaveClick();

  TDateEdit* tdate1;
  TKeyedComboBox* comCk;
  QProgressBar* progress;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TF_kccx_Hd* check_;
};

class TF_Kccx_Tb : public QDialog {
public:
  explicit TF_Kccx_Tb(TF_kccx_Hd* check);
  void FormActivate();
  void btnSaveClick();

  QComboBox* comKctb;

private:
  TF_kccx_Hd* check_;
};

// The opener fills the labels gsn (goods code), gname, gkc (warehouse name), gbz (current
// average), the edit txjj (proposed average) and the hidden label RSN (warehouse key, "-1" for
// all warehouses): directly or, through the form registry, by their object names. Accepted after
// a save, so the opener reloads its list.
class TF_Kccx_Jj : public QDialog {
public:
  explicit TF_Kccx_Jj(QWidget* owner = nullptr);
  void setGoods(const QString& goods, const QString& name, const QString& warehouseKey,
                const QString& warehouseName, double average);
  void btnOKClick();

  QLabel* gsn;
  QLabel* gname;
  QLabel* gkc;
  QLabel* gbz;
  QLabel* RSN;
  TCurrencyEdit* txjj;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};
