#pragma once
// The stock-in and stock-out daily and monthly reports: one window configured by its side
// ("入库日报月报" per supplier, "出库日报月报" per customer with cost and profit). Each tab
// lists summed lines with the ledger rows of the selected line below. Logic in
// stockreportlogic.h. The window only reads.
#include <QDialog>

#include "base/datamodule.h"
#include "inventory/stockreportlogic.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TDataGrid;
class TDateEdit;
class TPartnerSearchPanel;

// Registers the report windows of stock: TF_Rkrbyb, TF_Ckrbyb, TF_Kccb, TF_Kccb_Tj, TF_Kcbj.
void RegisterStockReportForms();

class TStockReportWindow : public QDialog {
public:
  TStockReportWindow(const TStockReportSide& side, QWidget* owner);
  const TStockReportSide& side() const { return side_; }

  void FormActivate();
  void btnSearch1Click();  // daily query, then the detail of its current line
  void btnSearch2Click();  // monthly query
  void setRbList();        // daily detail
  void setYbList();        // monthly detail
  void btn_PrinClick();
  void btn_Prin1Click();
  void btn_ExportClick();
  void btn_Export1Click();
  // The partner panel: opened by the buttons and by typing in a partner field; a pick puts the
  // partner into the field of the tab shown and runs that tab's query.
  void showPartnerPanel(QLineEdit* field, bool filtered);
  void pickPartner();
  // The picked partner's serial (PickSupplierSn or PickedCustomerSn).
  QString& partnerSn() const;

  QTabWidget* cxPage;
  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QToolButton* btnMenu;
  QLineEdit* tGhsName;   // daily partner field (tKhName on the stock-out side)
  QLineEdit* tghsname1;  // monthly partner field (tKhName1)
  QLineEdit* tKey1;
  QLineEdit* tKey2;
  QSpinBox* nian1;
  QSpinBox* yue1;
  QSpinBox* nian2;
  QSpinBox* yue2;
  TDataGrid* cxGrid1View;  // daily lines
  TDataGrid* cxGrid2View;  // monthly lines
  TDataGrid* cxGrid3View;  // daily detail
  TDataGrid* cxGrid4View;  // monthly detail
  QLabel* LGhsName;
  QLabel* LGhsName2;
  QPushButton* btn_Prin;
  QPushButton* btn_Prin1;
  QPushButton* btn_Export;
  QPushButton* btn_Export1;
  TPartnerSearchPanel* partnerPanel;

  // The window's own data sets: lines and details of both tabs.
  TQuery qDaily, qDailyDetail, qMonthly, qMonthlyDetail;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void applyVisibility();
  void placePanel();
  const TStockReportSide& side_;
  QLineEdit* panelField_ = nullptr;
};

class TF_Rkrbyb : public TStockReportWindow {
public:
  explicit TF_Rkrbyb(QWidget* owner = nullptr) : TStockReportWindow(StockInReportSide(), owner) {}
};

class TF_Ckrbyb : public TStockReportWindow {
public:
  explicit TF_Ckrbyb(QWidget* owner = nullptr) : TStockReportWindow(StockOutReportSide(), owner) {}
};
