#pragma once
// "营业分析": the period's business on one panel whose section titles open the detailed
// windows, purchases and sales per day, and stock with purchases and sales per month. A thin
// window over yyfxlogic.h; the daily and monthly lists are report pages of the point-of-sale
// reports' kind (TPosxsPage) with a chart beside the grid.
#include "statistics/posxs.h"
#include "statistics/yyfxlogic.h"

class QSpinBox;

// Registers TF_Yyfx.
void RegisterYyfxForms();

class TF_Yyfx : public TPosxsWindow {
public:
  explicit TF_Yyfx(QWidget* owner = nullptr);
  void FormActivate() override;
  void btnTjClick();     // 统计(F2) on the panel
  void btnJrtjClick();   // 今日统计(F3)
  void printPanel();
  void openLink(int i);  // the i-th section title
  void cxPageChange();
  void searchDays();
  void searchMonths();
  void setChart(int tab);  // 2 or 3
  void btnKctjClick();     // 库存统计
  void printMonths();

  // Tab 1
  QWidget* cxTab1;
  TStatPeriodBar* period1;
  TKeyedComboBox* comCk;
  QPushButton* btnTj;
  QPushButton* btnJrtj;
  QPushButton* btnPrint1;
  QPushButton* btnExit1;
  QMap<QString, QLabel*> figures;  // by label name, the header labels date1 date2 date3 week included
  QList<QLabel*> links;
  // Tabs 2 and 3
  TPosxsPage* tab2;
  TPosxsPage* tab3;
  QRadioButton* rBg2;
  QRadioButton* rTb2;
  QRadioButton* rBg3;
  QRadioButton* rTb3;
  QStackedWidget* views2;
  QStackedWidget* views3;
  TChartView* DBChart_Tjh;
  TChartView* DBChart3;
  QComboBox* comNr;
  QComboBox* comNr3;
  QSpinBox* nian1;
  QSpinBox* yue1;
  QSpinBox* nian2;
  QSpinBox* yue2;
  QPushButton* btnKctj;

protected:
  void searchCurrent() override;

private:
  QString fromMonth() const;
  QString toMonth() const;
};
