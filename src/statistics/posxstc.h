#pragma once
// "POS销售提成": each salesman's commission over the period's approved sales and returns of the
// back office and the tills alike, under the till's rules (ywytclogic.h), one row per salesman
// and kind. A thin window over the commission computation, put together from the statistics kit.
#include <QDialog>

#include "base/datamodule.h"
#include "statistics/statwidgets.h"

class QComboBox;
class QPushButton;
class TDataGrid;

class TF_Posxs_Tc : public QDialog {
public:
  explicit TF_Posxs_Tc(QWidget* owner = nullptr);
  // Every showing: picks cleared, the current month, every salesman, computed once.
  void FormActivate();
  void btnSearch2Click();
  void btn_Export2Click();

  QPushButton* btn_Export2;
  QPushButton* btn_Exit2;
  TStatPeriodBar* period;
  QComboBox* comUser1;
  QComboBox* comTcfs;
  QPushButton* btnSearch2;
  TDataGrid* cxGrid;
  TQuery Q_Xstj5;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  TStatQuiet quiet_;
};
