#pragma once
// The account ledgers TF_WlzwKh "往来账务(客户)" and TF_WlzwGhs "往来账务(供货商)": the approved
// documents of a period with what each still owes and its goods lines, the freight summary,
// the partner statement, and the goods bought (supplied) as a summary, a journal or, for
// customers, a monthly chart.
#include "receivables/accountlogic.h"
#include "receivables/sideform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TDataGrid;
class TDateEdit;
class TPartnerPanel;
class TChartView;

// One statistics sub-tab of the customer analysis (per type or per zone).
struct TStatsPage {
  TDateEdit *from = nullptr, *to = nullptr;
  QComboBox *filter = nullptr, *nr = nullptr;
  QPushButton* search = nullptr;
  QRadioButton *table = nullptr, *graph = nullptr;
  QLabel* label = nullptr;
  TDataGrid *grid = nullptr, *detail = nullptr;
  QStackedWidget* views = nullptr;
  TChartView* chart = nullptr;
};

class TAccountForm : public TSideForm {
public:
  explicit TAccountForm(const QString& side, QWidget* parent = nullptr);

  void FormActivate() override;
  void btnSearch1Click();  // documents tab
  void btnSearch2Click();  // goods tab
  void setDjDetailList();
  void setGoodsList();
  void btnChaKanClick();
  void btnFukuanClick();
  void btnPrinClick();   // statement or freight summary
  void btnPrin1Click();  // goods tab
  void btnExportClick();
  // Suppliers' third tab: how the goods a supplier provides have sold.
  void btnSearch3Click();
  void btnPrin3Click();
  // The advanced query of the goods tab (1) or of the suppliers' third tab (2).
  void btnSearchAdvClick(int tab);
  // The quick filter of the documents list (PopupMenu_Filter and the popup's submenu).
  void filterDocs(TDocQuickFilter mode, const QString& key);

  // documents tab
  QPushButton *btnChaKan, *btnFukuan, *btnGuoLv, *btnExport, *btnPrin, *btnExit;
  QMenu* filterMenu;  // PopupMenu_Filter
  TDateEdit *tdate11, *tdate12;
  QLineEdit *tName1, *tKey1;
  QRadioButton *rDjb, *rFyb;
  QComboBox* comSort;
  QLabel* info;
  TPartnerPanel* panel1;
  QStackedWidget* views1;
  TDataGrid *gridDj, *gridDjList, *gridQk;
  // goods tab
  QPushButton *btnSearchAdv1, *btnExport1, *btnPrin1, *btnExit1;
  QMenu* dateMenu2;
  TDateEdit *tdate21, *tdate22;
  QLineEdit *tName2, *tKey2;
  QRadioButton *rHzb, *rLsb, *rChart;
  QComboBox *comSort2, *comChartKind, *comNr;
  QLabel* gname;
  TPartnerPanel* panel2;
  QStackedWidget* views2;
  TDataGrid *gridHz, *gridGList, *gridLs;
  TChartView* chart;
  QString goodsKey;  // set by the advanced query; tabs 2 and 3
  // suppliers' sales tab
  QPushButton *btnSearchAdv3 = nullptr, *btnExport3 = nullptr, *btnPrin3 = nullptr;
  TDateEdit *tdate31 = nullptr, *tdate32 = nullptr;
  QLineEdit* tName3 = nullptr;
  QRadioButton *rHzb3 = nullptr, *rLsb3 = nullptr;
  TPartnerPanel* panel3 = nullptr;
  QStackedWidget* views3 = nullptr;
  TDataGrid *gridGhsXs = nullptr, *gridGlist7 = nullptr;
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
  TPartnerPanel* shownPanel() const override;
  void searchShown() override;

private:
  TDataGrid* goodsGrid() const;
  void drawChart();
  void buildAnalysis();
  void buildSupplierSales();
  void enterSupplierSales();
  void enterAnalysis();
  QWidget* buildStatsPage(TStatsPage& p, bool zone);
  // Which columns and commands the settings and the operator's rights leave visible.
  void applyColumnRules();
};

void RegisterAccountForms();

// The advanced query TF_WlzwKh_Cx "客户消费情况高级查询" (suppliers: TF_WlzwGhs_GhsGh
// "供货商供货情况高级查询"): shows the tab's period and partner and takes a goods key. OK sets
// the session's DialogResult to "1".
class TGoodsQueryDialog : public QDialog {
public:
  explicit TGoodsQueryDialog(const QString& side, QWidget* parent = nullptr);
  void setConditions(const QString& period, const QString& partner);
  void btnOKClick();

  QLabel *lPeriod, *lPartner;
  QLineEdit* tkey;
  QPushButton *btnOK, *btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
