#pragma once
// TF_Jthcx "进退货查询": approved purchase receipts and returns in three views (documents with
// the lines of the selected one, a summary per goods, the ledger lines), with the kind and
// date filters, viewing a document, export, and cancelling approvals. The statements and the
// cancelling are in purchasing/purchasequery.h; the views are the kit's query tab.
#include <QDialog>

#include "purchasing/purchasequery.h"

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QPushButton;
class QVBoxLayout;
class TDataGrid;
class TDocQueryTab;

class TF_Jthcx : public QDialog {
public:
  explicit TF_Jthcx(QWidget* owner = nullptr);

  void FormActivate();
  void btnSearch2Click();
  void setJhspList();       // the lines of the selected document
  void btn_UnChkClick();    // "取消审核"
  void btn_UnChkAllClick(); // "全部取消"
  void btn_ChaKanClick();   // "查看单据"
  void btn_ExportClick();   // "导出": the list of the view shown, or a menu of the view's two lists
  void btn_PrinClick();     // "打印": the list of the view shown in its template
  void btn_LxdyClick();     // "连续打印": every listed document printed without preview
  void setKindFilter(const QString& kind);  // the "数据过滤" menu: "", "cj", "ct" or "qk"
  void btnRHtClick();       // "查看合同(&Z)"
  void btn_ZdthClick();     // "整单退货": the selected receipt into a new return
  void btn_FukuanClick();   // "采购付款" / "单据付款(&Y)": the payment dialog on the selected document
  void btn_SearchClick();   // "高级查询"
  bool FormKeyDown(int key);
  // The filters of the window; kept while the program runs.
  TPurchaseQueryFilter& filter();

  QToolButton* btn_GuoLv;  // "数据过滤"
  QMenu* exportMenu;       // the export menu of the documents and the summary
  QComboBox* comRq;    // "开单日期" / "审核日期"
  QComboBox* comSort;  // "倒序" / "顺序"
  TDocQueryTab* query = nullptr;
  TDataGrid* cxGrid3View;  // lines of the selected document
  QPushButton *btn_ChaKan, *btn_UnChk, *btn_UnChkAll, *btn_Export, *btn_Prin, *btn_Lxdy, *btn_Fukuan;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void rebuildQuery();
  // The number of the document chosen in the view shown: the document row, the ledger row
  // under the summary, or the ledger line; empty when that grid has no row.
  QString currentNumber() const;
  bool paymentAllowed() const;  // DocPaymentEnabled and right wlzk 5
  QVBoxLayout* body_ = nullptr;
  QLabel* lDocLines_ = nullptr;
  bool openedFromReturn_ = false;  // by the purchase return window (EditMode "cgth")
};

void RegisterPurchaseQueryForm();
