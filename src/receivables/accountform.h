#pragma once
// The account ledgers TF_WlzwKh "往来账务(客户)" and TF_WlzwGhs "往来账务(供货商)": the approved
// documents of a period with what each still owes and its goods lines, the freight summary,
// the partner statement, and the goods bought (supplied) as a summary, a journal or, for
// customers, a monthly chart.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TDataGrid;
class TDateEdit;
class TPartnerPanel;
class QChartView;

// One statistics sub-tab of the customer analysis (per type or per zone).
struct TStatsPage {
  TDateEdit *from = nullptr, *to = nullptr;
  QComboBox *filter = nullptr, *nr = nullptr;
  QPushButton* search = nullptr;
  QRadioButton *table = nullptr, *graph = nullptr;
  QLabel* label = nullptr;
  TDataGrid *grid = nullptr, *detail = nullptr;
  QStackedWidget* views = nullptr;
  QChartView* chart = nullptr;
};

class TAccountForm : public QDialog {
public:
  explicit TAccountForm(const QString& side, QWidget* parent = nullptr);

  void FormActivate();
  void btnSearch1Click();  // documents tab
  void btnSearch2Click();  // goods tab
  void setDjDetailList();
  void setGoodsList();
  void btnChaKanClick();
  void btnFukuanClick();
  void btnPrinClick();   // statement or freight summary
  void btnPrin1Click();  // goods tab
  void btnExportClick();

  QTabWidget* tabs;
  // documents tab
  QPushButton *btnChaKan, *btnFukuan, *btnExport, *btnPrin, *btnExit;
  TDateEdit *tdate11, *tdate12;
  QLineEdit *tName1, *tKey1;
  QRadioButton *rDjb, *rFyb;
  QComboBox* comSort;
  QLabel* info;
  TPartnerPanel* panel1;
  QStackedWidget* views1;
  TDataGrid *gridDj, *gridDjList, *gridQk;
  // goods tab
  QPushButton *btnExport1, *btnPrin1, *btnExit1;
  TDateEdit *tdate21, *tdate22;
  QLineEdit *tName2, *tKey2;
  QRadioButton *rHzb, *rLsb, *rChart;
  QComboBox *comSort2, *comChartKind, *comNr;
  QLabel* gname;
  TPartnerPanel* panel2;
  QStackedWidget* views2;
  TDataGrid *gridHz, *gridGList, *gridLs;
  QChartView* chart;
  // customer analysis tab
  QTabWidget* analysis = nullptr;
  TStatsPage byType, byZone;
  QLineEdit* tlsts = nullptr;
  QPushButton* btnSearch63 = nullptr;
  QLabel* lMsg = nullptr;
  TDataGrid *gridLapsed = nullptr, *gridHistory = nullptr;
  QPushButton *btnPrin6 = nullptr, *btnExport6 = nullptr;
  void btnSearchStats(bool zone);
  void setStatsDetail(bool zone);
  void btnSearch63Click();
  void setKhList8();
  void btnPrin6Click();

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool customer() const;
  QString& pickedSn() const;
  TDataGrid* goodsGrid() const;
  void drawChart();
  void buildAnalysis();
  void enterAnalysis();
  QWidget* buildStatsPage(TStatsPage& p, bool zone);
  QString side_;
};

void RegisterAccountForms();
