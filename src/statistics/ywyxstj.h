#pragma once
// "业务员销售统计": what each salesman sold in a period. The first tab lists the approved sales
// and returns with the lines of the current document, the goods totals per goods item and
// salesman with the ledger lines behind the current total, and every sales and return line;
// the second computes the salesmen's commissions. A thin window over ywyxstjlogic.h, put
// together from the statistics kit (statwidgets.h); its query dialog TF_Ywyxstj_Cx narrows the
// first tab to a warehouse, a document kind and a customer.
#include <QDialog>

#include "base/datamodule.h"
#include "statistics/statdialogs.h"
#include "statistics/statwidgets.h"
#include "statistics/ywyxstjlogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataGrid;
class TKeyedComboBox;
class TPartnerSearchPanel;

// Registers the salesman statistics windows (sales, purchases) and the till commission window
// with the form registry.
void RegisterYwytjForms();

// "查询": warehouse, document kind and customer of the first tab.
class TF_Ywyxstj_Cx : public TStatQueryDialog {
public:
  explicit TF_Ywyxstj_Cx(QWidget* owner = nullptr);
  // Every showing: the customer emptied, the warehouses read again; the kind stays.
  void FormActivate() override;

  QLineEdit* tKh;
  TPartnerSearchPanel* RzPanel_Kh;

protected:
  bool partnerKey(int key) override;
};

class TF_Ywyxstj : public TStatWindow {
public:
  explicit TF_Ywyxstj(QWidget* owner = nullptr);

  // Every showing: customer emptied, the current month, the salesman of DialogArgument (or the
  // first), the document list searched once, columns and print set by the operator's rights.
  void FormActivate() override;
  void btnSearch1Click();   // "统计(F2)": the query of the sub-tab on display
  void btn_Search1Click();  // "查询": the query dialog
  void btn_ChaKanClick();
  void btn_ExportClick();
  void btn_PrinClick();
  void btnRExcelClick();    // the ledger lines of the current goods total
  void setYwyDetailList();
  void setYwyDetailList2();
  void cxPage2Change();

  // The commissions tab.
  void enterTab2();          // salesmen read again, the summary shown and computed
  void btnSearch2Click();    // "统计(F2)" on the commissions tab
  void btn_Chakan2Click();   // back to the document list
  void btn_Export2Click();
  void btn_Prin2Click();

  TYwyxsFilter filter1() const;
  TDataGrid* shownGrid1() const;  // the list of the sub-tab on display

  QTabWidget* cxPage;
  QWidget* cxTab1;
  QWidget* cxTab2;
  QPushButton* btn_Search1;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Export;
  QPushButton* btn_Prin;
  QPushButton* btn_Exit;
  TStatPeriodBar* period1;
  QComboBox* comUser;
  QLabel* lblKey;
  QLineEdit* tkey;
  QPushButton* btnSearch1;
  QTabWidget* cxPage2;
  TDataGrid* cxGrid1;
  TDataGrid* cxGrid11;
  QLabel* lblDoc;
  TDataGrid* cxGrid2;
  TDataGrid* cxGrid21;
  QLabel* lblGoods;
  TDataGrid* cxGrid3;
  TQuery Q_Xstj, Q_Xstj1, Q_Xstj2, Q_Xstj3, Q_Xstj4;

  QPushButton* btn_Chakan2;
  QPushButton* btn_Export2;
  QPushButton* btn_Prin2;
  QPushButton* btn_Exit2;
  QCheckBox* chkZp;
  TStatPeriodBar* period2;
  QComboBox* comUser1;
  QRadioButton* rBg;
  QRadioButton* rLr;
  QComboBox* comTcfs;
  QPushButton* btnSearch2;
  TDataGrid* cxGrid4;   // summary
  TDataGrid* cxGrid41;  // detail
  TQuery Q_Xstj5;
  TQuery Q_Ckjth1;

private:
  void setupGrids();
  void closeQueries() override;
  void buildTab2();
  TStatQuiet quiet_;
  TF_Ywyxstj_Cx* queryDlg_ = nullptr;
};
