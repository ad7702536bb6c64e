#pragma once
// The department requisition window (TF_Bmly) and the department return window (TF_Bmth) on the
// kit's document window, with their line dialogs (TF_Bmly_Sele, TF_Bmth_Sele), pickers
// (TF_Bmly_Add, TF_Bmth_Add) and the kit dialog (TF_Spxs_Clsele). Their writes are bmlylogic's.
#include <QDialog>
#include <QString>

#include "document/docwidgets.h"
#include "document/docwindow.h"
#include "document/pickerclasspage.h"
#include "production/bmlylogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TDataGrid;
class TDeptSearchPanel;
class TDocQueryTab;

// "领用商品设置": quantity, unit, cost and remark of one requisition line.
class TF_Bmly_Sele : public QDialog {
public:
  TF_Bmly_Sele(const TBmlyLineInput& in, QWidget* owner = nullptr);
  bool btnOKClick();
  TCurrencyEdit *tsl, *tcbj;
  QComboBox* comDw;
  QLineEdit* tph;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TBmlyLineInput in_;
};

// "领用商品添加": goods with a stock row in the warehouse, staged and copied on OK.
class TF_Bmly_Add : public TGoodsPicker {
public:
  TF_Bmly_Add(const QString& number, const QString& date, const QString& warehouse, bool pendingDoc,
              QWidget* owner = nullptr);
  const QString& number() const { return number_; }

private:
  QString number_, date_, warehouse_;
  bool pendingDoc_;
  TPickerClassPage page_;
};

// "商品套料选择": a goods with a bill of materials and the number of sets.
class TF_Spxs_Clsele : public QDialog {
public:
  explicit TF_Spxs_Clsele(QWidget* owner = nullptr);
  QString product() const;
  double sets() const;
  QLineEdit* tkey;
  TDataGrid *gridGoods, *gridBom;
  TCurrencyEdit* tts;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void showBom();
};

// "退回商品设置": quantity, cost and remark of a return line against a requisition line.
class TF_Bmth_Sele : public QDialog {
public:
  TF_Bmth_Sele(const TBmthLineInput& in, const QString& warehouse, const QString& date, bool scrap,
               QWidget* owner = nullptr);
  bool btnOKClick();
  TCurrencyEdit *tsl, *tcbj;
  QLineEdit* tph;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TBmthLineInput in_;
};

// "退回商品添加": open lines of approved requisitions of the warehouse and department.
class TF_Bmth_Add : public TGoodsPicker {
public:
  TF_Bmth_Add(const QString& number, const QString& date, const QString& warehouse, const QString& dept,
              bool pendingDoc, QWidget* owner = nullptr);
  const QString& number() const { return number_; }
  void btnWholeClick();  // "整单退回"

private:
  QString number_, date_, warehouse_, dept_;
  bool pendingDoc_;
  TPickerClassPage page_;
};

// What the two windows share: department panel and field, pending commands, line dialogs.
class TBmlyWindowBase : public TDocWindow {
public:
  void btnDeptClick();
  void btnChaKanClick();  // "查看单据" of the pending tab
  void btn_DateClick();   // "更改": the header of the selected pending document
  void exportGrid(const TDataGrid* grid);
  QLineEdit* tBmmc = nullptr;
  TDeptSearchPanel* deptPanel = nullptr;

protected:
  explicit TBmlyWindowBase(QWidget* owner, bool returns);
  double dueOf(const QString& number) const override;
  void fillLists() override;
  void startDocument() override;
  bool kindKey(int key) override;
  void linesShown() override;
  void prepareDraftPrint(TReport& report) override;
  TBmlyInput input() const;
  QString deptSn_;
  bool returns_;
  QLineEdit* deptTarget_ = nullptr;  // the field the department panel fills (entry or query)
};

class TF_Bmly : public TBmlyWindowBase {
public:
  explicit TF_Bmly(QWidget* owner = nullptr);
  void btnAddOldClick();  // "领用商品添加(F2)"
  void btnKitClick();     // "材料套料领用(F3)"
  void btnAddClick();     // "新增商品" of the pending tab
  void btnTab2ModiClick();
  void btn_PrinClick();   // "打印" of the pending tab
  void btn_Prin3Click();  // "打印" of the query tab
  TDocQueryTab* query = nullptr;
  QLineEdit* tDept3 = nullptr;
  QPushButton* btnImport = nullptr;

protected:
  const TDocSpec& docSpec() const override { return RequisitionSpec(); }
  TSaveResult saveDocument() override { return SaveRequisition(input()); }
  void startDocument() override;
  void modifyLine() override;
  TScan scan(const QString& code) override;
};

class TF_Bmth : public TBmlyWindowBase {
public:
  explicit TF_Bmth(QWidget* owner = nullptr);
  void btnAddOldClick();  // "商品添加(F2)"
  void btnAddClick();
  void btnTab2ModiClick();
  void btn_PrinClick();
  void searchOpen();       // "查询(F2)" of "待退回单据查询"
  void showOpenLines();    // setDjcx
  void btnWholeClick();    // "整单退回"
  void btnWriteOffClick(); // "取消退回"
  TDateEdit *tdate1 = nullptr, *tdate2 = nullptr;
  QLineEdit *tDept3 = nullptr, *tKey = nullptr;
  TDataGrid *gridOpen = nullptr, *gridOpenLines = nullptr;

protected:
  const TDocSpec& docSpec() const override { return DeptReturnSpec(); }
  const TDocSpec& specOf(const QString& number) const override { return BmlySpecOf(number); }
  TSaveResult saveDocument() override { return SaveDeptReturn(input()); }
  void modifyLine() override;

private:
  QWidget* buildOpenTab();
};

void RegisterBmlyForms();
