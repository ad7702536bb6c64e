#pragma once
// TF_Cgjh "采购进货": the purchase receipt window. Tab "采购进货" enters one receipt (header,
// draft lines with barcode entry, the goods picker and the line editor); tab "待审核采购单"
// lists the pending receipts with their lines and the commands on them. The window gathers
// input and shows results; purchasing/purchasedoc.h does the work on the document kit.
#include "document/docwidgets.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBarcodePanel;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TSupplierFilterPanel;
struct TPurchaseHeaderInput;

class TF_Cgjh : public TDocWindow {
public:
  explicit TF_Cgjh(QWidget* owner = nullptr);

  void FormActivate();
  void initTab();
  void openGridViewData(const QString& number);
  void updateBottomJe();

  void btnOKClick();        // "保存(F5)"
  void btnAddOldClick();    // "老商品添加(F2)": the goods picker
  void btnAddNewClick();    // "新商品添加(F9)": a new goods item, then its line in the line editor
  void btnUserClick();      // the handler picker beside "经办人："
  void btnHtClick();        // "添加合同"
  void btnImportClick();    // "从Excel导入采购进货单(&E)"
  void btnExportClick();    // "导出采购进货单到Excel(&X)"
  void btnGhsClick();       // opens the supplier panel
  void filterSuppliers(const QString& text);
  void btnGhsOKClick();     // "确定(F5)" of the supplier panel
  void btnModiClick();      // "修改": the line editor on the current line
  void btnDelClick();       // "删除"
  void tSptmEnter(const QString& code);
  void dateCgChange();
  void gridCellEdited(int row, const QString& field, const QVariant& value);
  void btnPrin_XClick();    // "预览单据(&X)": the receipt being entered in the preview
  void btn_ChaKanClick();   // "查看单据": the selected pending receipt in the preview
  void btn_LxdyClick();     // "连续打印": every listed receipt without preview
  void btnImportDDClick();  // "导入订单": open lines of approved purchase orders

  // Pending tab.
  void btnSearch2Click();
  void setShspList();
  void btnRCheckClick();    // "单据审核(&W)": the selected receipt
  void btn_CheckClick();    // "审核全部"
  void btn_DeleClick();     // "删除单据"
  void btnDeleClick();      // "删除商品"
  void btnTab2ModiClick();  // "修改商品": the line editor on the selected pending line
  void btnTab2AddClick();   // "新增商品": the goods picker for the selected pending receipt
  void btn_ExportClick();   // "导出": the pending list to a workbook
  void btn_PrinClick();     // "打印": the pending list
  void btn_DateClick();     // "修改": the date of the selected pending receipt
  void pendingCellEdited(int row, const QString& field, const QVariant& value);

  // F2: the goods picker (entry tab) or the search (pending tab); F5: save. True when used.
  bool FormKeyDown(int key);
  QString shownNumber() const override { return number_; }

  QTabWidget* pages;
  QWidget* cxTab1;
  QWidget* cxTab2;
  QLabel* jsn;
  QComboBox* tghs;          // supplier
  QComboBox* comCk;
  TDateEdit* dateCg;
  TDateEdit* dateJh;
  QLabel* Ljhrq;
  QComboBox* comUser;
  TCurrencyEdit* tyfje;
  TCurrencyEdit* tsfje;
  QComboBox* comJsfs;
  QComboBox* comYhzh;
  QLineEdit* tnote;
  QLineEdit* tsn2;
  QCheckBox* chkZj;
  QPushButton* btnUser;
  QPushButton* btnHt;
  QLabel* LHtMsg;
  QLineEdit* tfpno;
  TCurrencyEdit* tfpje;
  TCurrencyEdit* tyf;
  TCurrencyEdit* tbzf;
  QCheckBox* chkYf;
  QLabel *Lfp, *Lfpje, *Lyf, *Lbzf;
  QPushButton* btnAddNew;
  QPushButton* btnInOut;
  QPushButton* btnSeleGhs;
  QFrame* RzPanelGhs;       // "查找供货商(F2)："
  QLineEdit* tGhsKey;
  TDataGrid* gridGhs;
  QPushButton* btnAddOld;
  QPushButton* btnModi;
  QPushButton* btnDel;
  QPushButton* btnPrin;
  QPushButton* btnImportDD;
  QPushButton* btnOK;
  QPushButton* btnExit;
  TDataGrid* cxGridView;
  TBarcodePanel* RzPanel_Tm;

  QLineEdit* tchkKey;
  QLineEdit* tGhsName2;  // "供货商名称：" of the pending list
  TSupplierFilterPanel* RzPanel_Ghs2;
  TDataGrid* cxGrid2View;
  TDataGrid* cxGrid3View;
  QPushButton* btnRCheck;
  QPushButton* btn_Check;
  QPushButton* btn_Dele;
  QPushButton* btnDele;
  QPushButton* btnTab2Modi;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Lxdy;
  QPushButton* btnTab2Add;
  QPushButton* btn_Export;
  QPushButton* btn_Prin;
  QPushButton* btn_Date;

protected:
  const TDocSpec& docSpec() const override;
  void saveDraft() override { btnOKClick(); }
  void done(int r) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void buildEntryTab();
  void buildPendingTab();
  void buildSupplierPanel(QWidget* parent);
  void attachMenus();
  void setButtons();
  TPurchaseHeaderInput entryInput() const;
  QString selectedPending() const;
  bool entryAllowed() const;
  QString number_;
  QString acceptedDate_;
};

// Registers TF_Cgjh with the form registry so that the main window's purchase command opens it.
void RegisterPurchaseForms();
