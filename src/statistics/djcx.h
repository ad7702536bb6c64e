#pragma once
// "单据查询": the documents of every stock kind of a period in one list with the goods lines of
// the selected one below, and its preview. A thin window over djcxlogic.h.
#include <QDialog>

#include "base/datamodule.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDataGrid;
class TStatPeriodBar;

class TF_Djcx : public QDialog {
public:
  explicit TF_Djcx(QWidget* owner = nullptr);

  // Every showing: this month, no search text, one search.
  void FormActivate();
  void btnSearch3Click();
  void setInitValue();
  void setDjDetail();
  // 查看单据 (and a double click on a document): the preview, with till receipts on the till's form.
  void btnChakan2Click();

  QLineEdit* tname;
  TStatPeriodBar* period;
  QPushButton* btnSearch3;
  QPushButton* btnChakan2;
  QPushButton* btn_Exit3;
  TDataGrid* cxGrid1;
  QLabel* xxnr;
  TDataGrid* cxGrid2;
  QWidget* lowerPanel;
  TQuery Q_Djcx1;
  TQuery Q_Djcx2;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void reject() override;
};
