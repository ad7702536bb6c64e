#pragma once
// The stock alarm window "库存报警查询" (goods below their lower limit, with the purchase and
// sales movements of the selected goods) and the lower-limit editor "修改商品库存下限".
// Logic in stockalarmlogic.h.
#include <QDialog>

#include "base/datamodule.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;

class TF_Kcbj : public QDialog {
public:
  explicit TF_Kcbj(QWidget* owner = nullptr);
  void FormActivate();
  void btnCxClick();        // the alarm list, then the history of its first goods
  void btnSearch1Click();   // the history of the current goods
  void btnModi1Click();     // the limit editor (under "所有仓库" only), then the list read again
  void btn_PrinClick();
  void btn_ExportClick();

  TKeyedComboBox* comCk;
  QLineEdit* tkey;
  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QToolButton* btnMenu;
  QLabel* khmsg;
  TDataGrid* cxGrid1View;
  TDataGrid* cxGrid2View;
  QPushButton* btnModi1;
  TQuery Q_Goods5;   // the alarm list
  TQuery Q_Jhxsmx;   // the history

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  QString warehouseKey() const;
  bool activating_ = false;
};

class TF_Kcbj_Modi : public QDialog {
public:
  // Shows the goods PickedGoodsSn.
  explicit TF_Kcbj_Modi(QWidget* owner = nullptr);
  void btnOKClick();  // writes the new limit and closes

  QLabel* gsn;
  QLabel* gname;
  QLabel* ggname;
  QLabel* colorname;
  QLabel* gkc;
  QLabel* dwname;
  QLabel* gzdkc;
  QLabel* gbz;
  QLineEdit* tsl;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};
