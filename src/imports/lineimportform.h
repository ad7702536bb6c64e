#pragma once
// The dialogs that read document lines from a workbook into the document being entered in
// the window that opens them (sales, sales order, purchase receipt, purchase order, department
// requisition, production receipt). The work is in document/lineimport.h.
#include <QDialog>

#include "document/lineimport.h"

class QPushButton;
class QStackedWidget;
class TDataGrid;

class TLineImportDialog : public QDialog {
public:
  TLineImportDialog(LineImportKind kind, QWidget* owner);
  ~TLineImportDialog() override;
  void btnOpenClick();
  void btnNext3Click();
  void btnPrev4Click();
  void btnImportClick();
  // The document of the window that opened the dialog.
  TLineImportTarget target() const;
  // A window the dialog does not know gives its document itself, and writes the staged lines
  // itself when it numbers them its own way (returns the number they carry).
  TLineImportTargetFn targetOf;
  std::function<QString()> importLines;

  QStackedWidget* panels;
  QPushButton* btnNext3;
  TDataGrid* cxGrid4View;
  TLineImportCount count;
  // The number the imported lines carry (the draft's, or the next free one when another
  // operator took it meanwhile): the window that opened the dialog shows it afterwards.
  QString importedNumber;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  LineImportKind kind_;
  QWidget* owner_;
};

class TF_Spxs_Import : public TLineImportDialog {
public:
  explicit TF_Spxs_Import(QWidget* owner = nullptr) : TLineImportDialog(LineImportKind::Sales, owner) {}
};
class TF_Spdd_Import : public TLineImportDialog {
public:
  explicit TF_Spdd_Import(QWidget* owner = nullptr) : TLineImportDialog(LineImportKind::SalesOrder, owner) {}
};
class TF_Cgjh_Import : public TLineImportDialog {
public:
  explicit TF_Cgjh_Import(QWidget* owner = nullptr) : TLineImportDialog(LineImportKind::PurchaseReceipt, owner) {}
};
class TF_Cgd_Import : public TLineImportDialog {
public:
  explicit TF_Cgd_Import(QWidget* owner = nullptr) : TLineImportDialog(LineImportKind::PurchaseOrder, owner) {}
};

// The requisition and production receipt windows open these through the form registry
// (RunRegisteredForm("TF_Bmly_Import" / "TF_Scrk_Import", window)) and implement
// TLineImportHost: the dialog takes their draft from it and hands back the number the lines
// carry. A caller that links the dialogs may set targetOf and read importedNumber instead.
class TF_Bmly_Import : public TLineImportDialog {
public:
  explicit TF_Bmly_Import(QWidget* owner = nullptr) : TLineImportDialog(LineImportKind::Requisition, owner) {}
};
class TF_Scrk_Import : public TLineImportDialog {
public:
  explicit TF_Scrk_Import(QWidget* owner = nullptr) : TLineImportDialog(LineImportKind::ProductionReceipt, owner) {}
};

void RegisterLineImportForms();
