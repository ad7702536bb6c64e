#pragma once
// TF_Cfkb "商品拆分捆绑保存": splits and bundles in six tabs, put together from the document
// kit: two entry tabs (TCfkbEntry, one per kind, each with its own draft, entered in three
// steps: the header goods from the goods panel, the lines, the result preview), the kit's
// pending tab for each kind (TDocPendingTab) and the kit's query tab for each kind as one
// document list with its lines (TDocQueryTab). The advanced query's keys serve both query tabs
// until the next advanced query. Closing, and coming back to an entry tab, ask about a draft
// that has lines. The work is in splitbundle.h; the dialogs in cfkbdialogs.h.
#include <QDialog>
#include <QWidget>
#include <functional>

#include "inventory/splitbundle.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TDocPendingTab;
class TDocQueryTab;
class TKeyedComboBox;
class TReport;

// One entry tab: split (bundle false) or bundle.
class TCfkbEntry : public QWidget {
public:
  TCfkbEntry(bool bundle, QWidget* parent);

  // A fresh draft: today, a number from the header table, lists filled, fields cleared, the
  // operator's lines of the number shown (a draft left there is asked about by the window).
  void init();
  bool hasDraft() const;
  void discardDraft();
  // Saves the draft as the question on closing or leaving asks: the step checks, then the save.
  bool saveFromQuestion();

  void btnGoodsSeleClick();  // opens the goods panel
  void goodsFilter();        // the panel's search text
  void btnOkClick();         // takes the panel's goods
  void btnAddClick();        // "新增商品(F2)"
  void btnImportClick();     // "从模板导入"
  void btnModiClick();       // "修改"
  void btnDelClick();        // "删除"
  void btnPrinClick();       // "预览单据(&Z)"
  bool btnNextClick();       // "下一步(&N)"
  void btnPrevClick();       // "上一步(&P)"
  bool btnOkSaveClick();     // "确定(F5)" of step 3
  void setButtons();
  void setKbdZje();          // a bundle's cost and total from its lines
  void quantityChanged();
  void warehouseChanged();
  void dateChanged();

  bool step3Shown() const;
  bool goodsPanelShown() const;
  void hideGoodsPanel();
  TSplitBundleInput input() const;
  QString number() const { return number_; }
  // Shows the draft under another number (its lines moved there).
  void setNumber(const QString& number);
  QString chosenGoods() const { return goods_; }

  bool bundle;
  QLabel *gldjh, *titleLabel;
  TKeyedComboBox* comCk;
  TDateEdit* date;
  QLineEdit* tsp;
  QPushButton* btnGoodsSele;
  TCurrencyEdit* tsl;
  QCheckBox* chkMb;
  QLabel *g_name, *gg_name, *dw_name, *color_name, *kc_sl, *kc_cbj, *zje;
  QLabel *costCaption, *zjeCaption;
  QWidget *step2, *step3;
  QPushButton *btnAdd, *btnImport, *btnModi, *btnDel, *btnPrin, *btnNext, *btnExit2;
  TDataGrid *lines, *preview;
  TKeyedComboBox* comUser;
  QLineEdit* tnote;
  QPushButton *btnPrev, *btnOk3, *btnExit3;
  QFrame* RzPanel_Goods;
  QLineEdit* tGoods;
  TDataGrid* cxGridGoodsView;
  QPushButton *btnOk, *btnExit;
  std::function<void()> closeWindow;

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void showLines();
  void clearGoodsInfo();
  void showGoodsInfo(const QString& goods, const QString& name, const QString& gg, const QString& dw,
                     const QString& color);
  void lockHeader(bool locked);
  void placeGoodsPanel();
  void loadGoodsPanel();
  bool entryAllowed() const;
  TSplitBundleContext context() const;
  QString number_, goods_, acceptedDate_;
  bool initialising_ = false;
  QString sortField_;
  bool sortDesc_ = false;
};

class TF_Cfkb : public QDialog {
public:
  explicit TF_Cfkb(QWidget* owner = nullptr);

  void FormActivate();
  // Pending tabs (kind: false split, true bundle).
  void searchPending(bool bundle);
  void btnChakanPending(bool bundle);  // "查看单据"
  void btnDelePending(bool bundle);    // "删除单据"
  void btnCheckOne(bool bundle);       // "审核单据(&Y)"
  void btnCheckAll(bool bundle);       // "审核全部"
  void btnDatePending(bool bundle);    // "更改日期"
  void btnAddPending(bool bundle);     // "新增商品"
  void btnModiPending(bool bundle);    // "修改商品"
  void btnDelePendingLine(bool bundle);  // "删除商品"
  void btnPrinPending(bool bundle);    // "打印": the pending list
  // Query tabs.
  void searchQuery(bool bundle);
  void btnCxClick(bool bundle);        // "高级查询"
  void btnChakanQuery(bool bundle);
  void btnUnChkClick(bool bundle);     // "取消审核"
  void btnPrinQuery(bool bundle);
  TSplitBundleFilter queryFilter() const { return filter_; }
  bool FormKeyDown(int key);
  void reject() override;

  QTabWidget* pages;
  QWidget *cxTab1, *cxTab2, *cxTab3, *cxTab4, *cxTab5, *cxTab6;
  TCfkbEntry *split, *bundleEntry;
  TDocPendingTab *pending3, *pending4;
  TDocQueryTab *query5, *query6;
  QPushButton *btn_Check3 = nullptr, *btn_Check4 = nullptr, *btn_Date = nullptr, *btn_DateKb = nullptr;
  QPushButton *btn_Prin3 = nullptr, *btn_Prin4 = nullptr, *btn_Prin5 = nullptr, *btn_Prin6 = nullptr;
  QPushButton *btn_UnChk5 = nullptr, *btn_UnChk6 = nullptr;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  TCfkbEntry* entry(bool bundle) const { return bundle ? bundleEntry : split; }
  TDocPendingTab* pendingTab(bool bundle) const { return bundle ? pending4 : pending3; }
  TDocQueryTab* queryTab(bool bundle) const { return bundle ? query6 : query5; }
  TDocPendingTab* buildPending(bool bundle);
  TDocQueryTab* buildQuery(bool bundle);
  void tabChanged(int index);
  // Initialises an entry tab, asking first about a draft it holds; false when the draft stays.
  bool startEntry(bool bundle);
  void previewSaved(const QString& number);
  void printList(const QString& name, const TDataGrid* grid, const TDocQueryTab* range);
  void applyRights();
  TSplitBundleFilter filter_;
  int lastTab_ = 0;
  bool activating_ = false;
};

void RegisterSplitBundleForms();
