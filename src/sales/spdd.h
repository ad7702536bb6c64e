#pragma once
// TF_Spdd "销售订单": the sales order window. Tab "销售订单" enters one order (header,
// customer panel, draft lines with barcode entry and the goods picker); tab "待审核销售订单"
// lists the pending orders with their lines, approval and deletion; tab "销售订单查询" lists
// approved orders with their delivered and open quantities, cancels approvals and voids
// orders. The work is done by sales/xsdd.h on the document kit.
#include "document/docwidgets.h"
#include "sales/salesentry.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TBarcodePanel;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TReport;
struct TOrderHeaderInput;

class TF_Spdd : public TDocWindow {
public:
  explicit TF_Spdd(QWidget* owner = nullptr);
  ~TF_Spdd() override;

  void FormActivate();
  void initTab();
  void openGridViewData(const QString& number);
  void updateBottomJe();
  void setButtons();

  // Entry tab.
  void btnOKClick();       // "保存(F5)"
  void btnAddOldClick();   // "商品添加(F2)"
  void btnModiClick();     // "修改"
  void btnDelClick();      // "删除"
  void tSptmEnter(const QString& code);
  void dateCgChange();
  void btnSeleGhsClick();
  void takeCustomer();
  void filterCustomers(const QString& text);
  void btnKhAddClick();    // "添加客户(F8)" of the customer panel
  void btnKhModiClick();   // "修改(F9)" of the customer panel
  void btnUserClick();     // the handler picker
  void btnPrin_WClick();   // "打印单据(&W)"
  void btnPrin_XClick();   // "预览单据(&X)"

  // Pending tab.
  void btnSearch2Click();
  void setShspList();
  void updateCheckShdjYfje();
  void btnRCheckClick();   // "单据审核(&W)"
  void btn_CheckClick();   // "审核全部"
  void btn_DeleClick();    // "删除单据"
  void btn_ChaKanClick();  // "查看单据"
  void btn_DateClick();    // "修改": the header change
  void btnAddClick();      // "新增商品"
  void btnTab2ModiClick(); // "修改商品"
  void btnDeleClick();     // "删除商品"

  // Query tab.
  void btnSearch3Click();
  void setCgsp();
  void btn_Chakan3Click();
  void btn_UnChkClick();   // "取消审核"
  void btnRZfClick();      // "单据作废(&Z)" / "取消作废(&Z)"
  void setPeriod(int item);

  bool FormKeyDown(int key);
  QString shownNumber() const override { return number_; }

  QTabWidget* pages;
  QWidget *cxTab1, *cxTab2, *cxTab3;
  QLabel* gldjh;
  QLineEdit* tkh;
  QPushButton* btnSeleGhs;
  QComboBox* comCk;
  QDateEdit* dateCg;
  QDateEdit* dateJh;
  QComboBox* comUser;
  TCurrencyEdit* tyfje;
  TCurrencyEdit* tssje;
  QComboBox* comJsfs;
  QFrame* RzPanel_Yhzh;  // account panel "同时选择收款账户："
  QComboBox* comYhzh;
  QPushButton* btnYhzhClose;
  QToolButton* btnUser;
  QLineEdit* tnote;
  QLabel* LSN2;
  QLineEdit* tsn2;
  QFrame* RzPanelKh;
  TDataGrid* gridKh;
  QLineEdit* tkey;
  QPushButton *btnKhAdd, *btnKhModi;
  QWidget* RzGroupBox_Btns;
  QPushButton *btnAddOld, *btnModi, *btnDel, *btnInOut, *btnPrin, *btnOK, *btnExit;
  TDataGrid* cxGridView;
  TBarcodePanel* RzPanel_Tm;

  QLineEdit* tGhsName;
  QPushButton* btnSearchGhs;
  QFrame* RzPanel_Kh2;  // the pending tab's customer list
  TDataGrid* cxGrid4;
  QCheckBox* chkKhAll;
  QLineEdit* tchkKey;
  QComboBox* comSort;
  TDataGrid* cxGrid2View;
  TDataGrid* cxGrid3View;
  QLabel* ghsname;
  QPushButton *btn_ChaKan, *btn_Check, *btn_Dele, *btn_Date, *btn_Export, *btn_Exit;
  QPushButton *btnAdd, *btnTab2Modi, *btnDele;

  TDateEdit* tdate31;
  TDateEdit* tdate32;
  QToolButton* btnMenu;
  QComboBox* comCk3;
  QLineEdit* tKey3;
  QCheckBox* chkZf;
  QRadioButton* rDjb;
  QRadioButton* rMxb;
  QWidget* RzPanel_Djb;
  QWidget* RzPanel_Mxb;
  TDataGrid* cxGrid31;
  TDataGrid* cxGrid32;
  TDataGrid* cxGrid33;
  QLabel* LMsg;
  QPushButton *btn_Chakan3, *btn_Export3, *btn_UnChk, *btn_Exit3;

protected:
  const TDocSpec& docSpec() const override;
  void saveDraft() override { btnOKClick(); }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void buildEntryTab();
  void buildPendingTab();
  void buildQueryTab();
  void applyRights();
  QString date10() const;
  QString warehouseKey() const;
  QString selectedPending() const;
  TOrderHeaderInput entryInput() const;
  void previewStored(const QString& number);
  void setPrinPara(TReport& report);  // the order being entered as a report
  std::unique_ptr<TEntryCustomerPanel> customers_;
  std::unique_ptr<TPendingCustomerPanel> pendingCustomers_;
  QString number_;
  TEntryDate date_;
  bool printing_ = false;
};

// Registers the sales order window and the import of order lines into a sale.
void RegisterSalesOrderForms();
