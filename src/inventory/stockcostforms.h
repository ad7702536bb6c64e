#pragma once
// The stock cost statistics "库存成本统计" (the month rows beside the month's purchases and
// sales, as a table or a bar chart of the stock value) and the month rows rebuild
// "库存数量金额统计". Logic in monthstocklogic.h.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "base/datamodule.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TChartView;
class TDataGrid;
class TKeyedComboBox;

class TF_Kccb_Tj : public QDialog {
public:
  explicit TF_Kccb_Tj(QWidget* owner = nullptr);
  // Rebuilds the months lrq1 to lrq2 with the progress shown; "统计完成！" and the dialog
  // closes. A failure is reported and leaves every month as it was.
  void btnSaveClick();

  QLabel* lrq1;
  QLabel* lrq2;
  QProgressBar* progress;
  // Run after a successful rebuild (the opener reads its list again).
  std::function<void()> onRebuilt;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

class TF_Kccb : public QDialog {
public:
  explicit TF_Kccb(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();  // the query of the page shown
  void btn_CxjsClick();    // the rebuild dialog for the period
  void btnPrin1Click();
  void btnExport1Click();
  QString firstMonth() const;
  QString lastMonth() const;

  QSpinBox* nian1;
  QSpinBox* yue1;
  QSpinBox* nian2;
  QSpinBox* yue2;
  TKeyedComboBox* comCk;
  QTabWidget* cxPage;
  TDataGrid* cxGrid1View;
  TChartView* DBChart_Kccbtj;
  QPushButton* btn_Cxjs;
  QPushButton* btnPrin1;
  QPushButton* btnExport1;
  TQuery Q_Kcjs;     // the table page
  TQuery Q_Kccbtj;   // the chart page: one bar per month

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void setChartValue();
};
