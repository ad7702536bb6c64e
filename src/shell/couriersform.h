#pragma once
// Courier companies (TF_Kdgs, TF_Kdgs_Add), the waybill window (TF_Kdddy) and the waybill
// dialog (TF_Kdddy_Sele). The work is in couriers.h.
#include <QDate>
#include <QDialog>

#include "shell/couriers.h"
#include <QMap>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TDataGrid;
class TDateEdit;
class TCurrencyEdit;

// Each window of the couriers carries the right it was reached under (CourierWindowRight, or the
// sales query's for the waybill of a sale there) and hands it to the writes and dialogs it opens.
class TF_Kdgs : public QDialog {
public:
  explicit TF_Kdgs(QWidget* owner = nullptr, const TMenuRight& openedUnder = CourierWindowRight());
  void FormActivate();
  void btnAddClick();
  void btn_ModiClick();
  void btnDeleClick();
  void btn_BdsjClick();
  void btnOKClick();
  // The company chosen with "确定" (empty when left with "退出").
  QString chosenSn;

  TDataGrid* grid;

private:
  TMenuRight openedUnder_;
};

class TF_Kdgs_Add : public QDialog {
public:
  // id 0 adds a company, otherwise renames it.
  TF_Kdgs_Add(qint64 id, const QString& name, const TMenuRight& openedUnder, QWidget* owner = nullptr);
  void btnSaveClick();
  QLineEdit* tname;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 id_;
  TMenuRight openedUnder_;
};

class TF_Kdddy_Sele : public QDialog {
public:
  explicit TF_Kdddy_Sele(QWidget* owner = nullptr, const TMenuRight& openedUnder = CourierWindowRight());
  void FormActivate();
  void btnSaveClick();
  void btnPrinClick();
  void comKdgsChange();
  void btnReceiverPickClick();
  void receiverKeyUp();
  void btnReceiverOKClick();
  void btnCustomerClick();
  void customerKeyUp();
  void btnCustomerOKClick();
  qint64 waybillId() const { return waybill_.value(QStringLiteral("id")).toLongLong(); }
  QDate today = QDate::currentDate();

  QComboBox* comKdgs;
  TDateEdit* tdate;
  TCurrencyEdit *tzl, *tje;
  QMap<QString, QLineEdit*> edits;  // by column of tzb_kdd
  QCheckBox* chkPrinter;
  QFrame *pnlReceivers, *pnlCustomers;
  TDataGrid *gridReceivers, *gridCustomers;
  QLineEdit* tCustomerKey;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void fillCompanies(const QString& selectSn);
  void showWaybill();
  bool gather();
  bool save();
  QVariantMap waybill_;
  TMenuRight openedUnder_;
  bool loading_ = false;
  bool printing_ = false;
};

class TF_Kdddy : public QDialog {
public:
  explicit TF_Kdddy(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearchClick();
  void periodClick(int item);
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnViewClick();
  void btnExportClick();
  void btn_BdsjClick();
  QDate today = QDate::currentDate();

  TDateEdit *tdate1, *tdate2;
  QComboBox* comKdgs;
  QLineEdit* tkey;
  QRadioButton *rbList, *rbSummary;
  TDataGrid *grid, *gridSum;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool loading_ = false;
};

void RegisterCourierForms();
