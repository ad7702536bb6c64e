#pragma once
// TF_Cprk "加工产品入库": the processed-goods receipt window. Tab "产品入库单" enters a receipt
// against open lines of approved processing orders (barcode, the picker TF_Cprk_Add with the
// whole-order take, quantities through TF_Cprk_Sele); "待审核入库单" edits, approves and deletes
// pending receipts; "产品入库查询" lists approved receipts in three views and cancels approvals;
// "待入库单据查询" lists the order lines still to receive and takes a whole order onto the entry
// tab. production/jgrklogic.h does the work.
#include <QDialog>

#include "document/docwidgets.h"
#include "document/pickerclasspage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TBarcodePanel;

// The quantity of one receipt line: the order line's goods, processing and received quantities
// and the warehouse's stock, and the quantity to receive (zero refused).
class TF_Cprk_Sele : public QDialog {
public:
  TF_Cprk_Sele(qint64 id2, int flag, const QString& warehouse, double initial, QWidget* owner = nullptr);
  bool btnOKClick();
  double quantity() const;
  TCurrencyEdit* tsl;
  QLabel *gname, *tjhsl, *trksl, *gkc;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// The product picker: open product lines of either kind of approved orders in the receipt's
// warehouse, picked through the quantity dialog into the
// operator's staged list, changed or deleted there, and written into the receipt on OK; closing
// with staged rows asks whether to take them. "整单入库" takes the current row's whole order,
// offered while the draft and the staged list are empty.
class TF_Cprk_Add : public TGoodsPicker {
public:
  // draft: the entry tab's draft (else a pending receipt, whose number stays).
  TF_Cprk_Add(const QString& number, const QString& warehouse, const QString& date, bool draft, bool wholeOrder,
              QWidget* owner = nullptr);
  void btnSeleClick();  // "加入所选商品" (F8)
  void autoSelect(int row);
  void btnZdrkClick();
  void setZdrk();
  const QString& number() const { return number_; }
  TDataGrid* grid;  // the open order lines (the kit's goods list)
  QPushButton* btnSele;
  QPushButton* btnModi;
  QPushButton* btnZdrk;
  TPickerClassPage classes;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool rowTaken(int row);
  void editStagedRow(qint64 id);
  QString number_, warehouse_, date_;
  bool draft_, wholeOrder_;
};

class TF_Cprk : public QDialog {
public:
  explicit TF_Cprk(QWidget* owner = nullptr);
  void FormActivate();
  // Entry tab.
  void openGridViewData();
  void setButtons();
  void scanBarcode(const QString& code);
  void btnAddOldClick();
  void btnModiClick();
  void btnDelClick();
  void dateChanged();
  bool btnOKClick();
  void previewDraft();
  // Pending tab.
  void btnSearch2Click();
  void setShList();
  void btnRChkClick();
  void btn_CheckClick();
  void btn_DeleClick();
  void btn_DateClick();
  void btnAddClick();
  void btnTab2ModiClick();
  void btnDeleClick();
  // Query tab.
  void btnSearch3Click();
  void setRksp();
  void btn_UnChkClick();
  // "打印" of the pending list and of the query's current view, in the list's template.
  void printPendingList();
  void printQueryList();
  // Open order lines.
  void btnSearch4Click();
  void setScjgd4();
  void btn_Zdrk4Click();

  QString shownNumber() const { return number_; }
  // Closing with a draft asks whether to save it (Yes saves, No drops it, Cancel stays).
  void reject() override;

  QTabWidget* cxPage;
  QLabel* gldjh;
  TDateEdit* dateCg;
  QComboBox *comCk, *comUser, *comCk3;
  QLineEdit* tnote;
  TCurrencyEdit* trksl;
  TBarcodePanel* barcode;
  TDataGrid* gridDraft;
  QPushButton *btnAddOld, *btnModi, *btnDel, *btnPrin, *btnOK;
  QLineEdit *tKey2, *tKey3, *tKey4;
  TDataGrid *gridPending, *gridPendingLines;
  QPushButton *btn_Check, *btnAdd, *btnTab2Modi, *btnDele;
  TDateEdit *tdate1, *tdate2, *tdate41, *tdate42;
  QRadioButton *rDjb, *rHzb, *rMxb;
  TDataGrid *gridQuery, *gridQueryLines;
  QLabel* lDjb;
  QPushButton* btn_UnChk;
  TDataGrid *gridOpen, *gridMaterials;
  QLabel* lg_name1;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString warehouseKey() const;
  void previewSaved(const QString& number);
  void printList(const QString& list, const TDataGrid* grid, const QString& from = {}, const QString& to = {});
  QString number_;
};

void RegisterProcessingReceiptForms();  // TF_Cprk, TF_Xspd, TF_Cpzz
