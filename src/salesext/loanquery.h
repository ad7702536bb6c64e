#pragma once
// The loan window's third tab: approved loan-outs ("借货查询") or settlements ("还货查询"), as
// documents with their lines or as lines, over a date range and optionally one customer; from
// it a return or a conversion starts and an approval is cancelled.
#include <QString>
#include <QWidget>

#include "document/docquery.h"

class QComboBox;
class QSplitter;
class QToolButton;
class TPartnerFilterPanel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataGrid;
class TDateEdit;

struct TLoanQueryFilter {
  bool settlements = false;  // 还货查询
  bool details = false;      // 明细表
  QString from, to;          // yyyy-MM-dd, both included
  QString key;               // number or note (documents), goods code, name or short code (lines)
  QString customerSn;        // "" every customer
};
// The list of the filter (widget-free); the operator's warehouses only when he is bound.
TQueryStatement LoanQueryStatement(const TLoanQueryFilter& f);
// The lines of one document under the document table.
QString LoanQueryLinesSql();  // bound: the number

// Refusals of the tab's commands ("" when the command may run).
QString LoanReturnRefusal(bool details, double lent, double returned, double sold);
QString LoanConversionRefusal(bool details, double lent, double returned, double sold);
QString LoanCancelRefusal(bool details);

class TLoanQueryTab : public QWidget {
public:
  explicit TLoanQueryTab(QWidget* parent = nullptr);
  void reset();           // 借货查询, 单据表, this month
  void search();          // "查询(F2)"
  void showLines();
  void btn_KhhhClick();   // "整单还货" / "客户还货"
  void btn_JzxsClick();   // "借转销售"
  void btn_unCheckClick();  // "取消审核"
  void btnChakan2Click();   // "查看单据"
  void btn_Export3Click();  // "导出"
  void btn_Prin3Click();    // "打印": the shown list in khjhdjb / khjhmxb
  void switched();          // kind or view changed

  QComboBox* comDjlx;
  TDateEdit *tdate31, *tdate32;
  QLabel* lMsg;
  QLineEdit *tKhName3, *tKhName1;
  QRadioButton *rDjb, *rMxb;
  QPushButton *btnSearch3, *btn_Khhh, *btn_Jzxs, *btn_unCheck, *btnChakan2, *btn_Export3, *btn_Prin3, *btnKhSele;
  QToolButton* btnDateMenu;
  TPartnerFilterPanel* RzPanel_Kh;  // customer list with "查询全部客户"
  QSplitter* documentSplit;         // documents above, their lines below, divider movable
  TDataGrid *documents, *lines, *details;
  QWidget* documentPanel;

private:
  TLoanQueryFilter filter() const;
  bool settlements() const;
  bool resetting_ = false;
  QString customerSn_;  // the customer chosen in the panel; "" every customer
};
