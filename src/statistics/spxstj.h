#pragma once
// "商品销售统计": what was sold in a period, from the posted sales and return rows of the stock
// ledger. The first tab shows the detail list, the summary per goods item, the summary per goods
// class and the class chart. A thin window over spxstjlogic.h, put together from the statistics
// kit (statwidgets.h); its filter dialog TF_Spxstj_Cx narrows it to a document kind, a handler
// and a customer.
#include <QDialog>

#include "base/datamodule.h"
#include "statistics/spxstjlogic.h"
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

#include "statistics/spxstjpartner.h"

// Registers the goods sales statistics windows with the form registry.
void RegisterSpxstjForms();
// The single-item analysis of the goods item in PickedGoodsSn, its name shown on top; modal,
// freed afterwards.
void SpxsRunSingleItem(QWidget* owner, const QString& goodsName);
// The single-item analysis of a goods row: nothing without a code or for the discount pseudo
// goods; otherwise PickedGoodsSn is set and the analysis shown.
void SpxsAnalyseItem(QWidget* owner, const QString& goodsSn, const QString& goodsName);

// "过滤": warehouse, document kind, handler and customer of the first tab.
class TF_Spxstj_Cx : public TStatQueryDialog {
public:
  explicit TF_Spxstj_Cx(QWidget* owner = nullptr);
  void FormActivate() override;
  void btnSearchClick();  // shows the customer panel
  void tKhChanged();      // filters the customer panel by the typed text
  void btnOk2Click();     // takes the panel's current customer

  QLineEdit* tKh;
  TStatPartnerPicker* RzPanel_Kh;
  TDataGrid* cxGridKhView;
  QPushButton* btnOk2;
  QPushButton* btnExit2;

protected:
  bool partnerKey(int key) override;
};

class TF_Spxstj : public TStatWindow {
public:
  explicit TF_Spxstj(QWidget* owner = nullptr);

  // Every showing: conditions cleared, the current month, the detail page, rights applied,
  // one search.
  void FormActivate() override;
  void btnSearch1Click();
  void btn_Search1Click();  // filter dialog
  void btn_ChaKanClick();
  void prinDj(const QString& number);
  void btn_FxClick();
  void btn_ExportClick();
  void btn_PrinClick();
  void setChartValue();
  void tsplb1Click();

  // The conditions the first tab's controls and the filter dialog describe.
  TSpxsFilter filter1() const;
  TDataGrid* shownGrid() const;  // nullptr on the chart page
  // The supplier or customer picker shown on the active tab; nullptr when none.
  TSpxsPartnerPicker* shownPicker() const;
  // The tab shown: nullptr on the first tab.
  TSpxsPartnerTab* partnerTab() const;

  QTabWidget* cxPage;
  QWidget* cxTab1;
  QPushButton* btn_Search1;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Fx;
  QPushButton* btn_Export;
  QPushButton* btn_Prin;
  QPushButton* btn_Exit;
  TStatPeriodBar* period1;
  QLineEdit* tsplb1;
  TKeyedComboBox* comCk;
  QLineEdit* tName;
  QPushButton* btnSearch1;
  QTabWidget* cxPage2;
  TDataGrid* cxGrid1;
  TDataGrid* cxGrid2;
  TDataGrid* cxGrid3;
  TChartView* DBChart_Tjh;
  QRadioButton* rZxt;
  QRadioButton* rBzt;
  TStatClassPanel* classPanel;
  TQuery Q_Sptj2;
  TQuery Q_Sptj3;
  TSpxsSupplierTab* tab2;
  TSpxsCustomerTab* tab3;
  // The zone and type of the last "高级查询" of either partner tab.
  TSpxsPartnerConds partnerConds;

  // Kept between queries from one confirmed filter dialog to the next, or the next showing.
  QString docKind;
  QString handler;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void showClasses(QLineEdit* box);
  void setupGrids();
  void closeQueries() override;
  TStatQuiet quiet_;
  TF_Spxstj_Cx* filterDlg_ = nullptr;
};
