#pragma once
// TF_Xsdjcx "销售退货查询": the query over the approved sales, exchanges and customer
// returns, on the kit's query tab: the document list with the posted lines of the selected
// document, the goods summary with the ledger rows of the selected goods, the detail list,
// and the daily chart; with a kind filter, the advanced filter, list print and export, and
// the actions on the selected document. The statements are in sales/xsdjcxlogic.h.
//
// Opened by the return form to pick the source of a whole-document return: EditMode "xsth"
// and the return's number in DialogArgument; the lines go into that return and the window
// closes.
#include <QDialog>

#include "base/rights.h"
#include "sales/xsdjcxlogic.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDataGrid;
class TDocQueryTab;
class TSalesChart;

struct TColumnSpec;
// The columns of the document list (SalesDocListSql), shared with the daily report mail.
QList<TColumnSpec> SalesDocListColumns();

class TF_Xsdjcx : public QDialog {
public:
  explicit TF_Xsdjcx(QWidget* owner = nullptr);

  void FormActivate();
  void btnSearch2Click();
  void setKindFilter(const QString& kind);  // "数据过滤": "", "xs", "xt", "qk"
  void setDateMenu(int item);                // an item of the date menu
  void btn_ChaZhaoClick();                   // "高级查询"
  void btn_ExportClick(int which = 0);       // "导出" (which: 0 the upper list, 1 the one below)
  void btn_PrinClick();                      // "打印" of the list shown
  // Actions on the selected document.
  void btn_ChaKanClick();    // "查看单据"
  void btn_LxdyClick();      // "连续打印"
  void btn_UnChkClick();     // "取消审核"
  void btn_UnChkAllClick();  // "全部取消"
  void btn_FukuanClick();    // "销售收款"
  void btnKddClick();        // "打快递单"
  void btnRHtClick();        // "查看合同(&Z)"
  void btn_ZdthClick();      // "整单退货"
  // Chart view.
  void setChartValue();
  void btnKhOKClick();       // picks the goods of the chart
  const TMenuRight& openedUnder() const { return openedUnder_; }

  TDocQueryTab* tab;
  QToolButton* btnMenu;
  QComboBox* comRq;
  QComboBox* comSort;
  QToolButton* btn_GuoLv;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Lxdy;
  QPushButton* btn_UnChk;
  QPushButton* btn_UnChkAll;
  QPushButton* btn_Zdth;
  QPushButton* btn_Fukuan;
  QPushButton* btnKdd;
  QPushButton* btn_ChaZhao;
  QPushButton* btn_Prin;
  QPushButton* btn_Export;
  QPushButton* btn_Exit;
  // Chart page.
  QComboBox* comNr;
  QRadioButton* rZxt;
  QRadioButton* rQxt;
  QLineEdit* tTjtKey;
  QPushButton* btnGoods;
  QFrame* RzPanel_Goods;
  TDataGrid* cxGrid6;
  TSalesChart* chart;

  // The filters of the current search (for tests and the print variables).
  TSalesQueryFilter filter() const;
  QString kindFilter() const { return kind_; }

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void buildChartPage();
  void applyVisibility();
  void searchChart();
  bool inDocumentList(const QString& refusal) const;
  QStringList listedNumbers() const;
  void previewDocument(const QString& number, bool printNow);
  // The right this window was opened under: the main window's, or the return window's when
  // that window opened it; the dialogs it opens that write ask it.
  TMenuRight openedUnder_;
  QString kind_;
  QString warehouse_, operator_, goodsClass_;
  QString chartGoods_;
  QList<TSalesDay> chartDays_;
  bool batch_ = false;
};

// Registers TF_Xsdjcx and its filter dialog with the form registry.
void RegisterSalesQueryForms();
