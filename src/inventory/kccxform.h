#pragma once
// The current stock windows: TF_Kccx "当前库存查询" (current stock per warehouse or summed,
// the stock at the end of a day, the goods list), its search dialog TF_Kccx_Cx, and the
// top-bar variant TF_Kccx2 "库存查询". The statements are in stockquery.h.
#include <QDialog>
#include <QFrame>
#include <functional>

#include "inventory/stockquery.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;

// The class panel "RzPanel_GClass": the class tree with "确定" and "退出"; a choice (also a
// double-click) hands over the class and hides the panel.
class TStockClassPanel : public QFrame {
public:
  explicit TStockClassPanel(QWidget* parent);
  void reload();  // the classes read again, the root chosen
  void btnOKClick();
  QTreeWidget* tree;
  // name, code; root: "所有类别" was chosen (no class filter).
  std::function<void(const QString& name, const QString& sn, bool root)> onChosen;
};

// The search dialog "查找".
class TF_Kccx_Cx : public QDialog {
public:
  explicit TF_Kccx_Cx(QWidget* owner = nullptr);
  void FormActivate();
  void tGhsKeyUp();        // the supplier panel filtered by the typed text
  void pickSupplier();     // the panel's "确定" or a double-click
  void btnOkClick();       // "确定(F5)": DialogArgument "1", close
  // The dialog's filters for the one query after it.
  void fillFilter(TStockFilter& f) const;

  TKeyedComboBox* comCk;
  QLineEdit* tGhs;
  QComboBox* comKc;
  QLineEdit* tkc;
  QPushButton* btnOk;
  QPushButton* btnExit;
  QFrame* RzPanel_Ghs;
  TDataGrid* gridGhs;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TF_Kccx : public QDialog {
public:
  explicit TF_Kccx(QWidget* owner = nullptr);

  void FormActivate();
  // Tab 1.
  void btnCx1Click();      // the query (with the dialog's filters right after the dialog)
  void btn_AllClick();
  void btn_CzClick();
  void btn_CkmxClick();    // goods-flow statistics of the row
  void btnKchdClick();
  void btn_XgjjClick();
  void btn_PrinClick();
  void btn_ExportClick();
  // Tab 2.
  void btnSearch1Click();
  // Tab 3.
  void loadGoods();
  void filterGoods();
  void tlbKeyUp();

  QTabWidget* cxPage;
  // tab 1
  TKeyedComboBox* comCk;
  QLineEdit* tsplb;
  QLineEdit* tkey;
  QCheckBox* chk0;
  QCheckBox* chkJy;
  QPushButton* btnCx1;
  QPushButton* btn_Cz;
  QPushButton* btn_All;
  QPushButton* btn_Ckmx;
  QPushButton* btnKchd;
  QPushButton* btn_Xgjj;
  QPushButton* btn_Prin;
  QPushButton* btn_Export;
  TDataGrid* cxGrid1View;
  TStockClassPanel* RzPanel_GClass;
  // tab 2
  TKeyedComboBox* comCk2;
  QLineEdit* tsplb2;
  TDateEdit* tdate1;
  QLineEdit* tName;
  TDataGrid* cxGrid2View;
  // tab 3
  QTreeWidget* DBTreeView1;
  QLineEdit* tlb;
  QLineEdit* tbm;
  QCheckBox* chkDisp;
  TDataGrid* cxGrid3View;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void buildTab1(QWidget* page);
  void buildTab2(QWidget* page);
  void buildTab3(QWidget* page);
  void applyColumns();
  void runQuery(const TF_Kccx_Cx* dialog);
  bool suppress_ = false;  // the window sets its own boxes: no query from their signals
  bool classTab2_ = false; // the class panel serves tab 2
  QString class1_, class2_;
  bool allClasses1_ = true, allClasses2_ = true;
};

// The top-bar variant "库存查询".
class TF_Kccx2 : public QDialog {
public:
  explicit TF_Kccx2(QWidget* owner = nullptr);
  void FormActivate();
  void btnCx1Click();
  void btn_PrinClick();
  void btn_ExportClick();

  TKeyedComboBox* comCk;
  QLineEdit* tsplb;
  QLineEdit* tkey;
  QCheckBox* chk0;
  QCheckBox* chkJy;
  QPushButton* btnCx1;
  TDataGrid* cxGrid1View;
  TStockClassPanel* RzPanel_GClass;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool suppress_ = false;
  QString class_;
  bool allClasses_ = true;
};
