#pragma once
// The production query window: six query tabs over approved production documents sharing a
// handful of filters (department, document kinds, the advanced filters of tabs 4 and 5).
#include <QDialog>

#include "production/cpjgcxlogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TDocQueryTab;
class TDataGrid;

class TF_Cpjgcx : public QDialog {
public:
  explicit TF_Cpjgcx(QWidget* owner = nullptr);
  enum Tab { Orders, Materials, DeptStats, Receipts, Requisitions, Wages, TabCount };

  QTabWidget* cxPage;
  TDocQueryTab* tabs[TabCount] = {};
  QComboBox* comUser = nullptr;   // tab 1 handler
  QLineEdit* tKey21 = nullptr;    // tab 2 product key
  QComboBox* comJjdj = nullptr;   // tab 6 wage scope
  // The department field of tabs 3 to 6 (index by tab); each search reads its own tab's.
  QComboBox* tBmmc[TabCount] = {};
  QToolButton* btnFilter4 = nullptr;
  QToolButton* btnFilter5 = nullptr;

  // The filter state of a tab as its controls and the shared filters show it.
  TCpjgcxFilter filterOf(int tab) const;
  void search(int tab);
  void FormActivate();
  void cxPageChange(int tab);
  void btnAdvancedClick(int tab);  // "高级查询"
  int detailPanelHeight() const;
  void btnAllClick(int tab);      // "全部": every date, no key
  // "取消审核" of the current document of the 单据表 view; true when it was cancelled.
  bool btnCancelClick(int tab);
  TDataGrid* shownGrid(int tab) const;
  bool btnScrapClick();        // "产品报废" on the current line of 单据表
  bool btnDeleteScrapClick();  // "删除报废" on the current line of 报废表

  // The shared filter state.
  int receiptKind = 0;
  QString requisitionKind;
  QString advWarehouse, advOperator, advClass, advHandler;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void buildTabs();
  void addButtonBars();
  void applyResize();
};

// The advanced query of tabs 4 and 5: dates, class, department, warehouse, operator, handler.
class TF_Cpjgcx_Cx : public QDialog {
public:
  explicit TF_Cpjgcx_Cx(QWidget* owner = nullptr);
  QComboBox *comCk, *comOperator, *comUser, *comDept, *comClass;
  QString warehouseSn() const;
  QString operatorName() const;
  QString handlerSn() const;
  QString deptSn() const;
  QString classSn() const;
};

// The scrap quantity of one product line.
class TF_Cpjg_Bf : public QDialog {
public:
  TF_Cpjg_Bf(const QString& number, const QString& product, double produced, QWidget* owner = nullptr);
  QLineEdit* tsl;
  double quantity() const;
};

void RegisterCpjgcxForms();
