#pragma once
// TF_Wxcx "微信支付宝业务查询": the scan-to-pay records (receivables/wxcxlogic.h) by date, key
// and payment kind, with the fee in yuan and its footer sum; deleting one record after its
// question, printing the list and exporting it.
#include <QDialog>

class QComboBox;
class QLineEdit;
class TDataGrid;
class TDateEdit;

class TF_Wxcx : public QDialog {
public:
  explicit TF_Wxcx(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();
  void btn_DeleClick();
  void btn_PrinClick();

  TDateEdit *tdate11, *tdate12;
  QLineEdit* tKey1;
  QComboBox* comZffs;
  TDataGrid* grid;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

void RegisterScanPayRecordForms();
