#pragma once
// "顾客退货": customer returns entered on the first tab (goods coming back into a warehouse,
// money refunded or booked to the customer), saved returns approved on the second. A kit
// window: numbering, save, approval and the pending commands come from the document kit
// configured by the return kind.
#include "document/docwidgets.h"
#include "sales/returndoc.h"

#include <memory>

class TEntryCustomerPanel;

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QFrame;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;
class TReport;

class TF_Xsth : public TDocWindow {
public:
  explicit TF_Xsth(QWidget* owner = nullptr);
  ~TF_Xsth() override;

  void FormActivate();
  void initTab();
  void openGridViewData(const QString& number);
  void updateBottomJe();
  void dateCgChange();
  void takeCustomer();
  void btnUserClick();    // the handler picker
  void btnKhModiClick();  // "修改(F9)" of the customer panel
  void btnAddOldClick();  // "添加商品(F2)"
  void btnAllClick();     // "整单退货(F7)"
  void btnModiClick();    // "修改"
  void btnDelClick();     // "删除"
  void btnOKClick();      // "保存(F5)"
  void btnPrin_WClick();  // "打印单据(&W)"
  void btnPrin_XClick();  // "预览单据(&X)"

  // Pending tab.
  void btnSearch2Click();
  void setShspList();
  void btnCheckClick();     // "审核单据(&W)"
  void btnCheckAllClick();  // "审核全部"
  void btn_DeleClick();     // "删除单据"
  void btnAddClick();       // "新增商品"
  void btnDeleClick();      // "删除商品"
  void btnTab2ModiClick();  // "修改商品"
  void btn_ChaKanClick();   // "查看单据"
  void btn_DateClick();     // "更改"
  void btn_ExportClick();   // "导出"
  void btn_LxdyClick();     // "打印": every listed return, without preview

  QString shownNumber() const override { return number_; }

  QTabWidget* pages;
  QWidget *cxTab1, *cxTab2;
  QLabel* gldjh;
  QLineEdit* tkh;
  QPushButton* btnSeleGhs;
  TKeyedComboBox *comCk, *comUser, *comYhzh;
  TDateEdit* dateCg;
  TDataGrid* cxGridView;
  TCurrencyEdit *tyfje, *tssje, *tfpje;
  QLineEdit *tnote, *tfpno;
  QLabel *lFp, *lFpje, *lYhzh;
  QPushButton *btnAddOld, *btnAll, *btnModi, *btnDel, *btnPrin, *btnOK, *btnClose, *btnUser;
  QFrame* RzPanelKh;
  TDataGrid* gridKh;
  QLineEdit* tkey;
  QPushButton* btnKhModi;

  QLineEdit* tchkKey;
  TDataGrid *cxGrid2View, *cxGrid3View;
  QPushButton *btnSearch2, *btnCheck, *btnCheckAll, *btn_Dele, *btn_ChaKan, *btn_Date, *btn_Export, *btn_Lxdy, *btnAdd, *btnDele, *btnTab2Modi;

protected:
  const TDocSpec& docSpec() const override;
  void saveDraft() override { btnOKClick(); }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void buildEntryTab();
  void buildPendingTab();
  void applyRights();
  QString selectedPending() const;
  TReturnHeaderInput entryInput() const;
  void setPrinPara(TReport& report);

  std::unique_ptr<TEntryCustomerPanel> customers_;
  QString number_;
  QString acceptedDate_;
  bool reverting_ = false;
};

// "单据审核确认": the pending return shown for approval, with its refund, note and account
// still to be corrected; "审核通过(F5)" approves it with them.
class TF_Xsth_Check : public QDialog {
public:
  // header: the listed pending return (gl_djh, kh_name, th_xsrq, ck_name, u_name, a_name,
  // th_yfje, th_sfje, th_note, th_kmmc).
  TF_Xsth_Check(const QVariantMap& header, QWidget* owner = nullptr);
  void btnOKClick();

  QLabel *lDjh, *lKh, *lRq, *lCk, *lUser, *lOp, *lYfje, *lYhzh;
  TCurrencyEdit* tssje;
  QLineEdit* tnote;
  TKeyedComboBox* comYhzh;
  QPushButton *btnOK, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString number_, date_;
};

// Registers the customer return window for the main window.
void RegisterSalesReturnForms();
