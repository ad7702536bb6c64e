#pragma once
// The opening-stock window "库存商品期初建帐" with its entry, batch and delete dialogs. Logic in
// openingstocklogic.h.
#include <QDialog>
#include <functional>
#include <vector>

#include "inventory/openingstocklogic.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TCurrencyEdit;
class TDataGrid;
class TKeyedComboBox;

// Registers TF_Qcjz, which the system maintenance window and the start-up guide open by name.
void RegisterOpeningStockForms();

class TF_Qcjz : public QDialog {
public:
  explicit TF_Qcjz(QWidget* owner = nullptr);
  void FormActivate();
  void comCkxxChange();
  void loadGoods();        // the goods list of the active tab
  void loadStock();        // the stock list
  void filterGoods();      // tKey on the goods list of the active tab
  void btnSearchClick();   // tkey2 on the stock list
  void btnAddClick();      // single entry of the current goods item
  void btnModiClick();     // correction of the current stock row
  void btnPlAddClick();    // batch entry
  void btnDeleClick();     // the delete dialog
  void showClassClick();   // "显示该类别商品"
  void showAllClick();     // "显示所有商品"
  QString warehouseSn() const;
  TDataGrid* activeGoodsGrid() const;
  // The selected rows of the stock list (the current one when none is selected), in selection order.
  std::vector<TOpeningDeleteItem> selectedStock() const;

  TKeyedComboBox* comCkxx;
  QLineEdit* tKey;
  QLineEdit* tkey2;
  QTabWidget* pages;
  TDataGrid* gridGoods1;  // "商品信息清单"
  TDataGrid* gridGoods2;  // the goods of the chosen class
  QTreeWidget* DBTreeView;
  TDataGrid* cxGridView;  // the warehouse's stock
  QLabel* lHint;
  QGroupBox* stockBox;
  QMenu* stockMenu;
  bool closedForWarehouses = false;  // no warehouse: the window closed and opened the warehouse list

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  bool loading_ = false;
};

// "库存商品期初建帐": the entry (btnFlag "1") or the correction ("2") of one goods item.
class TF_Qcjz_Add : public QDialog {
public:
  TF_Qcjz_Add(const QString& goodsSn, const QString& warehouseSn, QWidget* owner = nullptr);
  void btnOKClick();

  QString btnFlag = QStringLiteral("1");
  QString oldSl, OldCbj;
  QLabel* gsn;
  QLabel* gname;
  QLabel* dwname;
  QLabel* ckname;
  TCurrencyEdit* tsl;
  TCurrencyEdit* tcbj;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString goods_, warehouse_;
};

// "批量建账": every goods item of the current class or all goods not yet in the warehouse.
class TF_Qcjz_Pl : public QDialog {
public:
  TF_Qcjz_Pl(const QString& classSn, const QString& className, const QString& warehouseSn,
             const QString& warehouseName, QWidget* owner = nullptr);
  void btnOKClick();
  int entered() const { return entered_; }

  QLabel* lbName;
  QComboBox* comFw;
  QLabel* ckname;
  TCurrencyEdit* tsl;
  QProgressBar* progress;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString classSn_, warehouse_;
  int entered_ = 0;
};

// "批量删除期初建账商品": deletes the entries of the selected stock rows; stays open.
class TF_Qcjz_Dele : public QDialog {
public:
  TF_Qcjz_Dele(const QString& warehouseSn, std::function<std::vector<TOpeningDeleteItem>()> selected,
               std::function<void()> reload, QWidget* owner = nullptr);
  void btnDeleClick();

  QLabel* lNum;
  QPlainTextEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString warehouse_;
  std::function<std::vector<TOpeningDeleteItem>()> selected_;
  std::function<void()> reload_;
};
