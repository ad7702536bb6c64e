#pragma once
// "tzb统计": the stock movements of a period from the stock ledger, as the detail table (one line
// per ledger row), the opening-stock view or the summary per goods item. A thin window over
// tzbtjlogic.h, put together from the statistics kit (statwidgets.h).
#include <QDialog>

#include "base/datamodule.h"
#include "statistics/statwidgets.h"
#include "statistics/tzbtjlogic.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataGrid;
class TKeyedComboBox;

// Registers the statistics windows with the form registry (TF_Tzbtj).
void RegisterStatisticsForms();

class TF_Tzbtj : public QDialog {
public:
  explicit TF_Tzbtj(QWidget* owner = nullptr);

  // Every showing: controls reset (a goods code handed in through StockQueryGoodsSn becomes an
  // exact key), the current month, the detail table, rights applied, one search.
  void FormActivate();
  void btnSearch1Click();
  void chkBqClick();  // the four check boxes
  void rMxbClick();
  void rHzbClick();
  void tsplbClick();
  void btn_PrinClick();
  void btn_ExportClick();
  // 查看单据 (and a double click on a detail line): the current line's document in the preview.
  void btnChakan2Click();
  // 取消审核: the un-posting routine of the current line's document kind; the detail is read
  // again only when it reports "ok".
  void btn_UnChkClick();
  // 价格核对: the cost synchronisation from the detail table, the difference check from the
  // summary in cost mode with the difference band.
  void btn_JgtbClick();
  // The detail rows read again with the statement they were read with.
  void reopenDetail();

  // The filter the controls describe.
  TTzbFilter filter() const;
  TDataGrid* shownGrid() const;

  QPushButton* btnChakan2;
  QPushButton* btn_UnChk;
  QPushButton* btn_Jgtb;
  QPushButton* btn_Prin;
  QPushButton* btn_Export;
  QPushButton* btn_Exit;
  QCheckBox* chkZero;
  QCheckBox* chkQcjz;
  QCheckBox* chkBq;
  QCheckBox* chkJq;
  QCheckBox* chkCbj;
  TStatPeriodBar* period;
  QLineEdit* tsplb;
  TKeyedComboBox* comCk;
  QLineEdit* tkey;
  QPushButton* btnSearch1;
  QRadioButton* rMxb;
  QRadioButton* rHzb;
  TDataGrid* cxGrid1;  // detail
  TDataGrid* cxGrid2;  // summary
  TStatClassPanel* classPanel;
  TQuery Q_Tzbmx;
  TQuery Q_Tzbhz;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setupGrids();
  void showDifference(bool on);
  TStatQuiet quiet_;
};
