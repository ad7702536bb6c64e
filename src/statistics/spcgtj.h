#pragma once
// "商品采购统计": what was bought in a period, from the posted purchase receipts and returns of
// the stock ledger: the detail list, the summary per goods item, the summary per goods class
// with its chart, and the suppliers' prices per goods item. A thin window over spcgtjlogic.h,
// put together from the statistics kit; its search dialog TF_Spcgtj_Cx narrows the next query
// only.
#include <QDialog>

#include "base/datamodule.h"
#include "statistics/spcgtjlogic.h"
#include "statistics/statdialogs.h"
#include "statistics/statwidgets.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataGrid;
class TKeyedComboBox;
class TChartView;

// Registers the goods purchase statistics window with the form registry.
void RegisterSpcgtjForms();

// "查找": warehouse, document kind, handler and supplier (picked, or typed) for the next query.
class TF_Spcgtj_Cx : public TStatQueryDialog {
public:
  explicit TF_Spcgtj_Cx(QWidget* owner = nullptr);
  void FormActivate() override;
  void btnSearchClick();  // shows the supplier panel
  void tGhsChanged();     // filters the supplier panel by the typed text
  void btnOk2Click();     // takes the panel's current supplier

  QLineEdit* tGhs;
  TStatPartnerPicker* RzPanel_Ghs;
  TDataGrid* cxGridGhsView;
  QPushButton* btnOk2;
  QPushButton* btnExit2;

protected:
  bool partnerKey(int key) override;
};

class TF_Spcgtj : public TStatWindow {
public:
  explicit TF_Spcgtj(QWidget* owner = nullptr);

  // Every showing: conditions cleared, the current month, the first tab, rights applied, one
  // query.
  void FormActivate() override;
  // The query of the tab shown; the search dialog's conditions are spent by it.
  void btnSearch1Click();
  void btn_Search1Click();  // "高级查找", on the first two tabs only
  void btn_ChaKanClick();
  void btn_PrinClick();
  void btn_ExportClick();
  void setChartValue();

  // The conditions of the next query: the controls and the pending search conditions.
  TSpcgFilter filter() const;
  TDataGrid* shownGrid() const;  // nullptr on the chart tab

  QTabWidget* cxPage;
  QPushButton* btn_Search1;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Prin;
  QPushButton* btn_Export;
  QPushButton* btn_Exit;
  TStatPeriodBar* period;
  QLineEdit* tsplb;
  QLineEdit* tName;
  QPushButton* btnSearch1;
  TDataGrid* cxGrid1;
  TDataGrid* cxGrid2;
  TDataGrid* cxGrid3;
  TDataGrid* cxGrid5;
  TChartView* DBChart_Tjh;
  QRadioButton* rZxt;
  QRadioButton* rBzt;
  TStatClassPanel* classPanel;
  TQuery Q_GList10;
  TQuery Q_GHZ;
  TQuery Q_GHZ2;
  TQuery Q_Cwbb5;
  // The search dialog's conditions until the next query has run.
  TSpcgFilter search;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setupGrids();
  void closeQueries() override;
  TStatQuiet quiet_;
  TF_Spcgtj_Cx* searchDlg_ = nullptr;
};
