#pragma once
// TF_Spxs_ImportDD "导入销售订单": open lines of approved sales orders into the sale being
// entered in TF_Spxs, a whole order ("单据表") or chosen lines ("明细表"); the sale's header
// follows the order. The work is sales/xsddimport.h.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;
class TDataGrid;
class TDateEdit;
class TF_Spxs;
struct TOrderImportResult;

class TF_Spxs_ImportDD : public QDialog {
public:
  explicit TF_Spxs_ImportDD(TF_Spxs* sales, QWidget* owner = nullptr);

  void FormActivate();
  void btnSearch1Click();
  void setCgsp();
  void btn_OK3Click();  // "确定": the whole order, or the chosen lines in the line view
  void btnRAddClick();  // "添加选中商品(&Z)": the chosen lines

  QRadioButton* rDjb;
  QRadioButton* rMxb;
  TDateEdit* tdate11;
  TDateEdit* tdate12;
  QToolButton* btnMenu1;
  QLineEdit* tchkKey;
  QCheckBox* chkDr;
  QCheckBox* chkYs;
  QWidget* RzPanel_Djb;
  QWidget* RzPanel_Mxb;
  TDataGrid* cxGrid1;
  TDataGrid* cxGrid11;
  TDataGrid* cxGrid21;
  QLabel* ghsname;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void setPeriod(int item);
  // Puts the imported lines and the order's header into the sales window and closes.
  void takeResult(const TOrderImportResult& r, bool wholeOrder);
  TF_Spxs* sales_;
};

void RegisterSalesOrderImportForm();
