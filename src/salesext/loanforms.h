#pragma once
// TF_Khjhgl "客户借货管理": goods lent to customers. Tab "客户借货" enters a loan-out (customer,
// warehouse, loan date, lines with quantity, rent and deposit), tab "待审核借货单" keeps the
// saved ones until they are approved. The goods picker TF_Khjhgl_Add and the line dialog
// TF_Khjhgl_Sele put the lines in. The forms gather input; salesext/loanlogic.h does the work.
#include <QDialog>

#include "document/goodsfacts.h"
#include "document/docwidgets.h"
#include "document/docwindow.h"
#include "document/pickerclasspage.h"
#include "salesext/loanlogic.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TKeyedComboBox;
class TLoanQueryTab;

// Where the picker and the line dialog put their lines: the entry's draft ("khjh") or the
// selected pending loan-out ("khjhsh"), valued at its warehouse and date.
struct TLoanTarget {
  bool pending = false;
  QString number;     // the entry's shown number, or the pending document's
  QString warehouseSn;
  QString date;       // yyyy-MM-dd
};

class TF_Khjhgl : public TDocWindow {
public:
  explicit TF_Khjhgl(QWidget* owner = nullptr);

  // Approves a pending loan-out (questions, then one transaction).
  void checkDj(const QString& number);
  void btnAddOldClick();    // "添加商品(F2)"
  void btnModiClick();      // "修改" of an entry line
  void btnAddClick();       // "新增商品" to the selected pending document
  void btnTab2ModiClick();  // "修改商品"
  void btnRCheckClick() { approveSelected({}); }  // "审核单据(&X)"
  void btn_CheckClick() { approveListed({}, true); }  // "审核全部"
  void btn_DateClick();     // "更改日期"
  void btnChaKan1Click();   // "查看单据"
  void btn_ExportClick();

  QLabel* gldjh = nullptr;
  QLineEdit* tkh = nullptr;
  QPushButton* btnSeleGhs = nullptr;
  QDateEdit* dateCg = nullptr;
  QPushButton* btnChaKan1 = nullptr;
  TLoanQueryTab* cxTab3 = nullptr;

protected:
  const TDocSpec& docSpec() const override { return LoanDocSpec(); }
  TSaveResult saveDocument() override;
  double dueOf(const QString&) const override { return 0; }
  void fillLists() override;
  void prepareDraftPrint(TReport& report) override;
  void modifyLine() override { btnModiClick(); }

private:
  TLoanTarget entryTarget() const;
  TLoanTarget pendingTarget() const;
};

// "增加借货商品": goods with a stock row in the target's warehouse, staged with quantity, rent,
// deposit and account, written as loan lines on OK.
class TF_Khjhgl_Add : public TGoodsPicker {
public:
  TF_Khjhgl_Add(const TLoanTarget& target, QWidget* owner = nullptr);
  void btnSeleClick() { pickCurrent(); }  // "加入所选商品"
  // The number the lines carry afterwards (the entry's may have moved).
  QString number() const { return target_.number; }

  TPickerClassPage classes;

private:
  TLoanTarget target_;
};

// "商品信息(商品借货)": one loan line's quantity, rent per unit and day, deposit and account.
class TF_Khjhgl_Sele : public QDialog {
public:
  TF_Khjhgl_Sele(LoanLineMode mode, const QString& goods, qint64 id, const TLoanTarget& target,
                 QWidget* owner = nullptr);
  void btnOKClick();

  TGoodsFactLabels facts;
  TCurrencyEdit *tsl, *tzj, *tyj;
  TKeyedComboBox* comYhzh;
  QPushButton *btnOK, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  LoanLineMode mode_;
  QString goods_;
  qint64 id_;
  TLoanTarget target_;
};

void RegisterLoanForms();
