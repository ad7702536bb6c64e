#pragma once
// TF_Cgth "采购退货": the purchase return window. Tab "采购退货" enters one return (header,
// draft lines through the goods picker and the line editor); tab "待审核退货单" lists the
// pending returns with their lines and the commands on them. purchasing/purchasereturn.h
// does the work on the document kit.
#include "document/docwidgets.h"
#include "purchasing/purchasewindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TSupplierFilterPanel;
struct TPurchaseReturnInput;

class TF_Cgth : public TDocWindow {
public:
  explicit TF_Cgth(QWidget* owner = nullptr);

  void FormActivate();
  void initTab();
  void openGridViewData(const QString& number);
  void updateBottomJe();
  void setButtons();

  void btnOKClick();      // "保存(F5)"
  void btnAddOldClick();  // "添加商品(F2)"
  void btnModiClick();    // "修改"
  void btnDelClick();     // "删除"
  void dateCgChange();
  void btnZdthClick();  // "整单退货": picks the receipt in the purchase query
  // Fills the entry tab with the lines and header of an approved receipt returned whole.
  bool startWholeReturn(const QString& receipt);

  // Pending tab.
  void btnSearch2Click();
  void setShspList();
  void btnRCheckClick();    // "审核单据(&W)"
  void btn_CheckClick();    // "审核全部"
  void btn_DeleClick();     // "删除单据"
  void btnDeleClick();      // "删除商品"
  void btnTab2ModiClick();  // "修改商品"
  void btnAddClick();       // "新增商品": the return picker for the selected pending return
  void btn_DateClick();     // "更改": the header of the selected pending return
  void btn_Chakan2Click();  // "查看单据": the selected pending return in the preview
  void btn_PrinClick();     // "打印": the pending list
  void btn_LxdyClick();     // "连续打印": every listed return without preview
  void btn_ExportClick();   // "导出": the pending list to a workbook
  void btnPrinClick();      // "打印单据(&W)": the return being entered, on the printer chosen
  void btnPreviewClick();   // "预览单据(&X)": the return being entered in the preview

  bool FormKeyDown(int key);
  QString shownNumber() const override { return number_; }

  QTabWidget* pages;
  QLabel* jsn;
  QComboBox* tghs;
  QComboBox* comCk;
  TDateEdit* dateCg;
  QComboBox* comUser;
  QLineEdit* tnote;
  QLineEdit* tfpno;
  TCurrencyEdit* tfpje;
  TCurrencyEdit* tyfje;
  TCurrencyEdit* tsfje;
  QComboBox* comYhzh;
  QPushButton *btnAddOld, *btnModi, *btnDel, *btnZdth, *btnOK, *btnCancel;
  TDataGrid* cxGridView;
  QLineEdit* tchkKey;
  TDataGrid* cxGrid6View;  // pending returns
  TDataGrid* cxGrid7View;  // their lines
  QPushButton *btnRCheck, *btn_Check, *btn_Dele, *btnAdd, *btnDele, *btnTab2Modi, *btn_Date, *btn_Export;
  QComboBox* comSort;     // "日期排列：" of the pending list
  QLabel* lblGhsName;     // the selected pending return's supplier
  QPushButton *btnPrin, *btnPreview;
  QLineEdit* tGhsName;  // "供货商名称：" of the pending list
  QPushButton* btnSearchGhs;
  TSupplierFilterPanel* RzPanel_Ghs2;

protected:
  const TDocSpec& docSpec() const override;
  void saveDraft() override { btnOKClick(); }
  void done(int r) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  TPurchaseReturnInput entryInput() const;
  QString selectedPending() const;
  bool entryAllowed() const;
  bool entryPrintOffered() const;  // lines entered and printing before saving allowed
  QString number_;
  QString acceptedDate_;
  QLabel *Lfp, *Lfpje;
  TPendingTab pendingTab_;
  bool printing_ = false;
  bool wholeReturn_ = false;  // filled from a receipt: the next activation keeps the header
};

void RegisterPurchaseReturnForm();
