#pragma once
// The dialogs beside the purchase order window: the header change of a pending order, and the
// import of approved orders' open lines into the receipt being entered.
#include <QDialog>
#include <functional>

#include "document/docwidgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TDataGrid;
class TDateEdit;

// TF_Cgd_Modi "修改采购订单": the header of a pending order (date, supplier, warehouse,
// handler, note).
class TF_Cgd_Modi : public QDialog {
public:
  TF_Cgd_Modi(const QString& number, QWidget* owner = nullptr);
  void btnOKClick();
  TDateEdit* dateCg;
  QComboBox* comGhs;
  QComboBox* comCk;
  QComboBox* comUser;
  QLineEdit* tnote;
  QString number() const { return number_; }

private:
  QString number_, loadedDate_;
};

// TF_Cgjh_ImportDD "导入采购订单": copies the open lines of approved orders into the receipt
// being entered. onImported receives the header the receipt takes from the order.
struct TPurchaseOrderImportResult;
class TF_Cgjh_ImportDD : public QDialog {
public:
  TF_Cgjh_ImportDD(const QString& receiptNumber, const QString& receiptDate, QWidget* owner = nullptr);
  void btnSearch3Click();
  void setCgsp();
  void btnOKClick();  // "确定": the whole order, or the chosen lines in the line view

  QCheckBox* rMxb;      // "明细表": order lines instead of orders
  QCheckBox* chkYssl;   // "导入单据的原始数量"
  QCheckBox* chkWc;     // "显示已完成单据"
  QComboBox* comCk3;
  QLineEdit* tKey3;
  TDateEdit* tdate31;
  TDateEdit* tdate32;
  TDataGrid* gridOrders;
  TDataGrid* gridLines;
  QLabel* LMsg;
  std::function<void(const TPurchaseOrderImportResult&)> onImported;

private:
  QString receipt_, date_;
};

// The lines of a purchase order; progress adds what was received and what is still open.
QList<TColumnSpec> PurchaseOrderLineColumns(bool progress);
// The warehouses an order may name: the operator's when bound to warehouses, else all of them
// (with allItem, "所有仓库" first).
void FillOrderWarehouses(QComboBox* box, bool allItem);
