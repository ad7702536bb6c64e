#pragma once
// "现金银行" (the pending movements and the approved journal), its payment and transfer
// dialogs, and "现金银行期初建账" (the accounts with their opening amounts). Logic in
// cashlogic.h.
#include <QDialog>

#include "finance/bookwindow.h"
#include "finance/cashlogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;

class TF_Yhzh : public QDialog {
public:
  explicit TF_Yhzh(QWidget* owner = nullptr);
  void FormActivate();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnQcjeClick();
  qint64 currentId() const;
  TDataGrid* cxGridView;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// "增加银行账户" (id 0) and "修改银行账户".
class TF_Yhzh_Edit : public QDialog {
public:
  TF_Yhzh_Edit(qint64 id, QWidget* owner = nullptr);
  void btnOkClick();
  bool saved() const { return saved_; }
  QLineEdit* ttype;
  QLineEdit* tname;
  TCurrencyEdit* tzje;
  TDateEdit* dateCg;
  QLineEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 id_;
  bool saved_ = false;
};

// "期初金额".
class TF_Yhzh_Qcjz : public QDialog {
public:
  TF_Yhzh_Qcjz(qint64 id, QWidget* owner = nullptr);
  void btnOkClick();
  QLabel* yhzh;
  TCurrencyEdit* tfyje;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 id_;
};

// "出款" / "进款" (rowId 0 for a new one) and "转账".
class TF_Xjyh_Pay : public QDialog {
public:
  TF_Xjyh_Pay(TMoveKind kind, qint64 rowId, QWidget* owner = nullptr);
  void btnOKClick();
  void btnPrinClick();
  TMoveInput input() const;
  // The new number after a save of a new movement; "" otherwise.
  QString savedNumber() const { return number_; }
  bool saved() const { return saved_; }

  QComboBox* comYhzh;
  QComboBox* comYhzh1 = nullptr;  // transfers: the receiving account
  TCurrencyEdit* tfyje;
  QComboBox* comUser;
  QLineEdit* tnote;
  TDateEdit* dateCg;
  QPushButton* btnPrin = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TMoveKind kind_;
  qint64 rowId_;
  QString number_;
  bool saved_ = false;
};

class TF_Xjyh : public TFinanceBookWindow {
public:
  explicit TF_Xjyh(QWidget* owner = nullptr);
  void FormActivate() override;
  void btnSearch1Click() override;
  void btnSearch2Click() override;
  void btnNewClick(TMoveKind kind);
  void btnModiClick();
  void btnDeleClick();
  void btnCheckClick();
  void btnUnChkClick();
  void btnCxjsClick();
  void btnChaKanClick();
  void btnQcjzClick();
  void btnPrinClick();
  void btnPrin2Click();
  void setPrinPara(qint64 rowId);
  bool checkDj(const QString& number);

  QComboBox* comYhzh;
  QComboBox* comYhzh2;
  QLineEdit* tKey1;
  QLineEdit* tKey2;
  TDataGrid* cxGrid2View;  // pending
  TDataGrid* cxGrid3View;  // detail
  TDataGrid* cxGrid1View;  // summary

private:
  TCashFilter filter(bool pending) const;
};

void RegisterCashForms();
