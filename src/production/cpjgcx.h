#pragma once
// The production query window: six query tabs over approved production documents sharing a
// handful of filters (department, document kinds, the advanced filters of tabs 4 and 5).
#include <QDialog>

#include "production/cpjgcxlogic.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class QTabWidget;
class QToolButton;
class TDateEdit;
class TDocQueryTab;
class TDataGrid;
class TGoodsClassTree;
class TPartnerSearchPanel;

class TF_Cpjgcx : public QDialog {
public:
  explicit TF_Cpjgcx(QWidget* owner = nullptr);
  enum Tab { Orders, Materials, DeptStats, Receipts, Requisitions, Wages, TabCount };

  QTabWidget* cxPage;
  TDocQueryTab* tabs[TabCount] = {};
  QComboBox* comUser = nullptr;   // tab 1 handler
  QLineEdit* tKey21 = nullptr;    // tab 2 product key
  QComboBox* comJjdj = nullptr;   // tab 6 wage scope
  // The department field of tabs 3 to 6 (index by tab) with its picker button; each search
  // reads the department its own tab's field shows (an empty field: all departments).
  QLineEdit* tBmmc[TabCount] = {};
  QToolButton* btnBm[TabCount] = {};
  TPartnerSearchPanel* cxPanelBm = nullptr;  // the department list the picker buttons open
  QPushButton* btnView[TabCount] = {};       // "查看单据" (tabs 1, 4, 5)
  QPushButton* btnPrint[TabCount] = {};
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
  bool btnDeleteScrapClick();  // "删除报废(&Z)" of the 报废表 list's menu on its current line
  // The department picker of a tab's field: the list shown, then a pick fills that field.
  void btnBm3Click(int tab);
  void pickDept(const QString& sn, const QString& name);
  QString deptSnOf(int tab) const;
  // "查看单据" and a double click: the document of the chosen row of the shown view as printed;
  // returns the number shown ("" when there was none).
  QString btnChaKanClick(int tab);
  // "打印": the shown view through its list template.
  void btnPrintClick(int tab);

  // The shared filter state.
  int receiptKind = 0;
  QString requisitionKind;
  QString advWarehouse, advOperator, advClass, advHandler;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  const TDataGrid* numberGrid(int tab) const;
  QString deptSn_[TabCount];
  void buildTabs();
  void addButtonBars();
  void applyResize();
};

// The advanced query of tabs 4 and 5: dates, class, department, warehouse, operator, handler.
class TF_Cpjgcx_Cx : public QDialog {
public:
  explicit TF_Cpjgcx_Cx(QWidget* owner = nullptr);
  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QLineEdit* tsplb;  // the chosen class's name; a click opens the class panel
  QComboBox *comCk, *comAdmin, *comUser, *comDept;
  QFrame* RzPanel_GClass;
  TGoodsClassTree* DBTreeView;
  void tsplbClick();   // the class panel shown
  void btnOk2Click();  // "确定" and a double click in the tree: the current class chosen
  QString warehouseSn() const;
  QString operatorName() const;
  QString handlerSn() const;
  QString deptSn() const;
  QString deptName() const;
  QString classSn() const { return classSn_; }

protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QString classSn_;
};

// The scrap quantity of one product line: the line's goods facts, the quantity field; a
// refused quantity keeps the dialog open with its message.
class TF_Cpjg_Bf : public QDialog {
public:
  explicit TF_Cpjg_Bf(qint64 lineId, QWidget* owner = nullptr);
  TCurrencyEdit* tsl;
  double quantity() const;
  bool btnOKClick();

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 lineId_;
};

void RegisterCpjgcxForms();
