#pragma once
// "业务员采购统计": what each handler bought in a period: the approved purchase receipts and
// returns with the lines of the current document, every purchase and return line of the stock
// ledger, and the goods totals per goods item and handler. A thin window over ywycgtjlogic.h,
// put together from the statistics kit; its query dialog TF_Ywycgtj_Cx narrows it to a
// warehouse, a document kind, a handler and a supplier.
#include <QDialog>

#include "base/datamodule.h"
#include "statistics/statdialogs.h"
#include "statistics/statwidgets.h"
#include "statistics/ywycgtjlogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TKeyedComboBox;
class TPartnerSearchPanel;

// "查找": warehouse, document kind, handler and supplier.
class TF_Ywycgtj_Cx : public TStatQueryDialog {
public:
  explicit TF_Ywycgtj_Cx(QWidget* owner = nullptr);
  void FormActivate() override;

  QLineEdit* tGhs;
  TPartnerSearchPanel* RzPanel_Ghs;

protected:
  bool partnerKey(int key) override;
};

class TF_Ywycgtj : public TStatWindow {
public:
  explicit TF_Ywycgtj(QWidget* owner = nullptr);

  // Every showing: the current month, the handler of DialogArgument (or the first), the
  // document list searched once, columns and print set by the cost-price right.
  void FormActivate() override;
  void btnSearch1Click();
  void btn_Search1Click();  // "查找": the query dialog
  void btn_ChaKanClick();
  void btn_ExportClick();
  void btn_PrinClick();
  void setYwyDetailList();
  void cxPageChange();

  TYwycgFilter filter() const;
  TDataGrid* shownGrid() const;

  QTabWidget* cxPage;
  QPushButton* btn_Search1;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Export;
  QPushButton* btn_Prin;
  QPushButton* btn_Exit;
  TStatPeriodBar* period;
  QComboBox* comUser;
  QPushButton* btnSearch1;
  TDataGrid* cxGrid1;
  TDataGrid* cxGrid11;
  QLabel* lblDoc;
  TDataGrid* cxGrid2;
  TDataGrid* cxGrid3;
  TQuery Q_Ywytj, Q_Ywytj1, Q_Ywytj2, Q_GHZ;

private:
  void setupGrids();
  void closeQueries() override;
  TStatQuiet quiet_;
};
