#pragma once
// TF_Cgd "采购订单": the purchase order window. Tab "采购订单" enters one order (header and
// draft lines from the goods picker); "待审核采购订单" lists the pending orders with their
// lines, approval and deletion; "采购订单查询" lists approved orders with their receiving
// progress, void and cancelling approval. purchasing/purchaseorder.h does the work.
#include "document/docwidgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSupplierFilterPanel;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
struct TPurchaseOrderInput;

class TF_Cgd : public TDocWindow {
public:
  explicit TF_Cgd(QWidget* owner = nullptr);

  void FormActivate();
  void initTab();
  void openGridViewData(const QString& number);
  void updateBottomJe();
  void btnOKClick();      // "保存(F5)"
  void btnAddOldClick();  // "老商品添加(F2)"
  void btnAddNewClick();  // "新商品添加(F9)": a new goods item, then its line in the line editor
  void btnDelClick();     // "删除"
  void btnModiClick();    // "修改": the line editor on the current line
  void tSptmEnter(const QString& code);
  void dateCgChange();
  void btnPrin_XClick();      // "预览单据(&X)": the order being entered
  void btn_ChakanClick();     // "查看单据" of the pending tab
  void btn_Chakan3Click();    // "查看单据" of the query tab

  // Pending tab.
  void btnSearch2Click();
  void setShspList();
  void btnRCheckClick();  // "单据审核"
  void btn_CheckClick();  // "审核全部"
  void btn_DeleClick();   // "删除单据"
  void btnDeleClick();    // "删除商品"
  void btnTab2ModiClick();  // "修改商品": the line editor on the current pending line
  void btnAddClick();       // "新增商品": the order picker for the current pending order
  void btnModiHeadClick();  // "修改": the header change of the current pending order
  void btn_ExportClick();   // "导出": the pending list to a workbook

  // Query tab.
  void btnSearch3Click();
  void setCgsp();
  void btn_UnChkClick();  // "取消审核"
  void btnRZfClick();     // "单据作废(&Z)" / "取消作废(&Z)"
  void btn_Export3Click();  // "导出": the list of the view shown

  QString shownNumber() const override { return number_; }

  QTabWidget* pages;
  QLabel* jsn;
  QComboBox* tghs;
  QComboBox* comCk;
  TDateEdit* dateCg;
  QComboBox* comUser;
  TCurrencyEdit* tyfje;
  TCurrencyEdit* tsfje;
  QComboBox* comJsfs;
  QComboBox* comYhzh;
  QLineEdit* tnote;
  QLineEdit* tsn2;
  QLabel* Lsn2;
  QPushButton* btnAddOld;
  QPushButton* btnAddNew;
  QPushButton* btnDel;
  QPushButton* btnModi;
  QPushButton* btnPrin;
  TBarcodePanel* RzPanel_Tm;
  QPushButton* btnOK;
  TDataGrid* cxGridView;

  QLineEdit* tchkKey;
  TDataGrid* cxGrid2View;
  TDataGrid* cxGrid21View;
  QPushButton* btnRCheck;
  QPushButton* btnAdd;      // "新增商品" of the pending tab
  QComboBox* comSort;       // "日期排列：" of the pending list
  QLabel* lblGhsName;       // the current pending order's supplier
  QPushButton* btn_Check;
  QPushButton* btn_Dele;
  QPushButton* btn_Export;
  QLineEdit* tGhsName;  // "供货商名称：" of the pending list
  QPushButton* btnSearchGhs;
  TSupplierFilterPanel* RzPanel_Ghs2;

  TDateEdit* tdate31;
  TDateEdit* tdate32;
  QLineEdit* tKey3;
  QCheckBox* chkZf;
  QComboBox* comCk3;      // "收货仓库：", "所有仓库" first for an unbound operator
  QRadioButton* rDjb;     // "单据表"
  QRadioButton* rMxb;     // "明细表": the lines of the listed orders
  TDataGrid* cxGrid33View;
  QLabel* LCgsp;
  QPushButton* btn_Export3;
  TDataGrid* cxGrid31View;
  TDataGrid* cxGrid32View;
  QPushButton* btn_UnChk;
  QPushButton* btnRZf;

protected:
  const TDocSpec& docSpec() const override;
  void saveDraft() override { btnOKClick(); }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void buildEntryTab();
  void buildPendingTab();
  void buildQueryTab();
  TPurchaseOrderInput entryInput() const;
  QString currentNumber(const TDataGrid* grid) const;
  void preview(const QString& number);
  QString number_;
  QString acceptedDate_;
};

// TF_Cgd_Modi "修改采购订单": the header of a pending order (date, supplier, warehouse,
// handler, note).
class TF_Cgd_Modi : public QDialog {
public:
  TF_Cgd_Modi(const QString& number, QWidget* owner = nullptr);
  void btnOKClick();
  TDateEdit* dateCg;
  QComboBox* comGhs;
  QComboBox* comCk;
  QComboBox* comUser;
  QLineEdit* tnote;
  QString number() const { return number_; }

private:
  QString number_, loadedDate_;
};

// TF_Cgjh_ImportDD "导入采购订单": copies the open lines of approved orders into the receipt
// being entered. onImported receives the header the receipt takes from the order.
struct TOrderImportResult;
class TF_Cgjh_ImportDD : public QDialog {
public:
  TF_Cgjh_ImportDD(const QString& receiptNumber, const QString& receiptDate, QWidget* owner = nullptr);
  void btnSearch3Click();
  void setCgsp();
  void btnOKClick();  // "确定": the whole order, or the chosen lines in the line view

  QCheckBox* rMxb;      // "明细表": order lines instead of orders
  QCheckBox* chkYssl;   // "导入单据的原始数量"
  QCheckBox* chkWc;     // "显示已完成单据"
  QComboBox* comCk3;
  QLineEdit* tKey3;
  TDateEdit* tdate31;
  TDateEdit* tdate32;
  TDataGrid* gridOrders;
  TDataGrid* gridLines;
  QLabel* LMsg;
  std::function<void(const TOrderImportResult&)> onImported;

private:
  QString receipt_, date_;
};

void RegisterPurchaseOrderForms();
