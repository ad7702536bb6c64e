#pragma once
// "产品配料导入": the two-step dialogs that read bills of materials from a workbook
// (imports/bomimport.h): TF_Cppl_Import for the product in PickedGoodsSn, TF_Cppl_Import2 for
// the products the workbook names. The BOM window opens them through the form registry.
#include <QDialog>

#include "imports/bomimport.h"

class QPushButton;
class QStackedWidget;
class TDataGrid;

class TBomImportDialog : public QDialog {
public:
  TBomImportDialog(bool manyProducts, QWidget* owner);
  void btnOpenClick();
  void btnNextClick();
  void btnPrevClick();
  void btnImportClick();

  QStackedWidget* panels;
  QPushButton* btnNext;
  TDataGrid* grid;
  TBomImportCount count;
  QString product;  // the one-product import's product

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool many_;
};

class TF_Cppl_Import : public TBomImportDialog {
public:
  explicit TF_Cppl_Import(QWidget* owner = nullptr);
};
class TF_Cppl_Import2 : public TBomImportDialog {
public:
  explicit TF_Cppl_Import2(QWidget* owner = nullptr) : TBomImportDialog(true, owner) {}
};

void RegisterBomImportForms();
