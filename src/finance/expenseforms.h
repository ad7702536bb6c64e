#pragma once
// "费用及收入" (pending entries and the statistics of approved expense and income rows), its
// entry dialogs "费用信息"/"收入信息" and the type list "类型". Logic in expenselogic.h.
#include <QDialog>

#include "finance/bookwindow.h"
#include "finance/expenselogic.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;

class TF_Fyjsr_Add : public QDialog {
public:
  // rowId 0 for a new entry.
  TF_Fyjsr_Add(bool income, qint64 rowId, QWidget* owner = nullptr);
  void btnOKClick();
  void btnPrinClick();
  void btnTypeClick();
  void fillTypes();
  TExpenseInput input() const;
  QString savedNumber() const { return number_; }
  bool printAsked() const { return print_; }

  QComboBox* comFy;
  QComboBox* comYhzh;
  QComboBox* comUser;
  QComboBox* comDept;
  TCurrencyEdit* tfyje;
  TDateEdit* dateCg;
  QLineEdit* tnote;
  QPushButton* btnPrin;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool save();
  void fillDepartments();
  bool income_;
  qint64 rowId_;
  QString number_;
  bool print_ = false;
};

class TF_Fylx : public QDialog {
public:
  TF_Fylx(bool income, QWidget* owner = nullptr);
  void reload();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  TDataGrid* grid;

private:
  bool income_;
};

// "类型设置": add (id 0) or rename a type.
class TF_Fylx_Sele : public QDialog {
public:
  TF_Fylx_Sele(bool income, qint64 id, QWidget* owner = nullptr);
  void btnOKClick();
  QLineEdit* tname;
  QLineEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool income_;
  qint64 id_;
};

class TF_Fyjsr : public TFinanceBookWindow {
public:
  explicit TF_Fyjsr(QWidget* owner = nullptr);
  void FormActivate() override;
  void btnSearch1Click() override;
  void btnSearch2Click() override;
  void btnNewClick(bool income);
  void btnModiClick();
  void btnDeleClick();
  void btnCheckOneClick();
  void btnCheckClick();  // approve every listed entry
  void btnUnChkClick();
  void preview(qint64 rowId);
  void btnPrinClick();
  void btnPrin2Click();

  QComboBox *comFylx, *comDept, *comFylx2, *comDept2;
  QLineEdit* tkey;
  TDataGrid* cxGrid2View;  // pending
  TDataGrid* cxGrid1View;  // detail
  TDataGrid* cxGrid3View;  // summary

private:
  TExpenseFilter filter(bool pending) const;
};

void RegisterExpenseForms();
