#pragma once
// "财务报表管理": receivables and payables, the operating statement, the statement of assets
// and liabilities, and the financial charts. Logic in statementlogic.h.
#include <QDialog>

class QComboBox;
class TChartView;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TDataGrid;
class TDateEdit;

class TF_Cwbb : public QDialog {
public:
  explicit TF_Cwbb(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();
  void btnCxClick();
  void btnSearch2Click();
  void dispList();
  void btnSearch3Click();
  void btnPrinClick();
  void btnExportClick();
  // Charts: 0 income pie, 1 expenditure pie, 2 monthly profit, 3 monthly expenses.
  void drawChart(int node);
  int chartKind() const { return chart_; }
  int chartPoints() const { return points_; }

  QTabWidget* cxPage;
  QLineEdit* tkey;
  TDataGrid* cxGrid11View;
  TDataGrid* cxGrid12View;
  QLabel* ysyfmx;
  TDateEdit *tdate11, *tdate12, *tdate21, *tdate22, *tdate31;
  QComboBox* comGl;
  TDataGrid* cxGrid21View;
  TDataGrid* cxGrid22View;
  QLabel* zcfzr;
  TDataGrid* cxGrid2View;
  QTreeWidget* xmTreeView;
  QSpinBox *nian11, *yue11, *nian12, *yue12, *nian1, *yue1, *nian2, *yue2;
  QRadioButton *rZxt, *rQxt;
  TChartView* chartView;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void tabChanged(int index);
  bool activating_ = false;
  int chart_ = -1;
  int points_ = 0;
};

void RegisterStatementForms();
