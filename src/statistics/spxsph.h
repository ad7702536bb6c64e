#pragma once
// "商品销售排行": five rankings of what was sold in a period, thin over spxsphlogic.h and the
// statistics kit. Every tab has its own dates, goods text (with the goods picker), "查询(F2)",
// "打印", "导出" and "退出"; tabs 1, 2 and 5 also a warehouse.
#include <QDialog>

#include "base/datamodule.h"
#include "statistics/spxsphlogic.h"
#include "statistics/statwidgets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataGrid;
class TKeyedComboBox;
class TChartView;

// Registers the goods sales ranking window with the form registry.
void RegisterSpxsphForms();

// The controls every ranking tab has.
struct TSpxsphBar {
  TStatPeriodBar* period = nullptr;
  QLineEdit* tName = nullptr;
  QPushButton* btnGoods = nullptr;
  TKeyedComboBox* comCk = nullptr;  // tabs 1, 2 and 5
  QPushButton* btnSearch = nullptr;
  QPushButton* btnPrin = nullptr;
  QPushButton* btnExport = nullptr;
  QPushButton* btnExit = nullptr;
};

class TF_Spxsph : public QDialog {
public:
  explicit TF_Spxsph(QWidget* owner = nullptr);

  // Every showing: tab 1 for the current month, warehouses refilled, rights applied, one query.
  void FormActivate();
  // The query of the tab shown.
  void search();
  // Entering a tab: its dates and text reset and one query (tab 3 takes the picker's goods).
  void cxPageChange();
  void btn_PrinClick();
  void btn_ExportClick();
  void setChartValue();   // tab 1
  void setChartValue4();  // tab 4
  void showGoodsPanel();  // the picker, filtered by the active tab's text
  void btnGoodsOkClick(); // the picker's goods into the active tab

  TSpxsphFilter filter(int tab) const;
  TDataGrid* shownGrid() const;  // the grid the active tab prints and exports

  QTabWidget* cxPage;
  TSpxsphBar bars[5];
  // Tab 1
  QTabWidget* cxPage1;
  TDataGrid* cxGrid1;
  QRadioButton* rZxt;
  QRadioButton* rBzt;
  QComboBox* comNr;
  TChartView* DBChart_Tjh;
  // Tab 2
  TStatClassPanel* classTree;
  TDataGrid* cxGrid2;
  // Tab 3
  QLabel* lGsn;
  QLabel* lGname;
  QLabel* lDw;
  QLabel* lGg;
  QTabWidget* cxPage3;
  TDataGrid* cxGrid31;
  TDataGrid* cxGrid32;
  TDataGrid* cxGrid33;
  // Tab 4
  QTabWidget* cxPage4;
  TDataGrid* cxGrid4;
  QComboBox* comNr4;
  TChartView* DBChart4;
  // Tab 5
  TDataGrid* cxGrid5;
  // The goods picker
  QFrame* RzPanel_Goods;
  TDataGrid* cxGridGoods;
  QPushButton* btnGoodsOk;
  QPushButton* btnGoodsExit;

  TQuery Q_Xsph1, Q_Xsph2, Q_Xsph3, Q_Xsph4, Q_Xsph5, Q_Xsph6, Q_Xsph7;
  TQuery Q_Goods6;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  QWidget* makeTab(int tab, const char* caption, const char* textCaption, bool warehouse, QWidget*& body);
  void setupGrids();
  void closeQueries();
  void fillPie(TChartView* chart, const TQuery& q, const TDataGrid* grid, const QString& labelField,
               QComboBox* content, bool bars);
  TStatQuiet quiet_;
};
