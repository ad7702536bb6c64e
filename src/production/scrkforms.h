#pragma once
// The production receipt window (TF_Scrk) and the production return window (TF_Sctk): one
// window class with a side, on the kit's document window; the picker (TF_Scrk_Add), the line
// dialog (TF_Scrk_Sele) and the header change of pending production documents (TF_ModiDateLy).
#include <QDialog>
#include <QString>

#include "document/docwidgets.h"
#include "document/docwindow.h"
#include "document/pickerclasspage.h"
#include "production/scrklogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TDeptSearchPanel;
class TKeyedComboBox;

class TF_Scrk_Sele : public QDialog {
public:
  TF_Scrk_Sele(const TScrkLineInput& in, const QString& warehouse, QWidget* owner = nullptr);
  bool btnOKClick();
  const QString& number() const { return number_; }
  TCurrencyEdit *tsl, *tcbj;
  QLineEdit* tbz;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TScrkLineInput in_;
  QString number_;
};

class TF_Scrk_Add : public TGoodsPicker {
public:
  TF_Scrk_Add(ScrkSide side, const QString& number, const QString& date, const QString& warehouse, bool pendingDoc,
              QWidget* owner = nullptr);
  const QString& number() const { return number_; }
  QPushButton* btnAddNew = nullptr;

private:
  ScrkSide side_;
  QString number_, date_, warehouse_;
  bool pendingDoc_;
  TPickerClassPage page_;
};

class TF_Scrk : public TDocWindow {
public:
  explicit TF_Scrk(QWidget* owner = nullptr, ScrkSide side = ScrkSide::Receipt);
  void btnAddOldClick();   // "产品添加(F2)"
  void btnAddNewClick();   // "新商品添加"
  void btnBmClick();       // the department panel
  void btnChaKanClick();   // "查看单据"
  void btnAddClick();      // "新增商品"
  void btnTab2ModiClick(); // "修改商品"
  void btn_PrinClick();    // "打印" of the pending list
  void btn_DateClick();    // "更改"
  QLineEdit* tBmmc = nullptr;
  TDeptSearchPanel* deptPanel = nullptr;
  QPushButton *btnInOut = nullptr, *btnAddNew = nullptr;

protected:
  const TDocSpec& docSpec() const override { return ScrkSpec(side_); }
  TSaveResult saveDocument() override;
  double dueOf(const QString& number) const override;
  void fillLists() override;
  void applyRights() override;
  void startDocument() override;
  void modifyLine() override;
  void prepareDraftPrint(TReport& report) override;
  bool kindKey(int key) override;
  void linesShown() override;
  TScan scan(const QString& code) override;

private:
  ScrkSide side_;
  QString deptSn_;
};

class TF_Sctk : public TF_Scrk {
public:
  explicit TF_Sctk(QWidget* owner = nullptr) : TF_Scrk(owner, ScrkSide::Return) {}
};

// "修改开单日期": date (with its number), warehouse, department, handler and note of a pending
// production document. Accepted when the document changed; number() is the one it carries.
class TF_ModiDateLy : public QDialog {
public:
  TF_ModiDateLy(const QString& number, QWidget* owner = nullptr);
  bool btnOKClick();
  const QString& number() const { return number_; }
  QLabel* lNumber;
  TDateEdit* tdate;
  TKeyedComboBox *comCk, *comUser, *comDept;
  QLineEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void dateChanged();
  QString opening_, openingDate_, number_;
  bool reverting_ = false;
};

void RegisterScrkForms();
