#pragma once
// TF_Xsth_Search "高级查询": the filters the sales query applies on top of its own: a date
// range, a customer text, a warehouse, an operator and a goods class. "查询(F5)" leaves
// CallerModule "1" and the class's gc_sn in PickedGoodsSn; the caller reads the controls.
// TF_Xsth_Search_KhSele is its customer list.
#include <QDialog>

#include "base/rights.h"
#include "shell/couriers.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TDateEdit;
class TGoodsClassTree;

// The customer return window's right (xsgl 2, 8 or 12 "顾客退货"): the sales query it opens
// runs under it.
const TMenuRight& SalesReturnWindowRight();

class TF_Xsth_Search : public QDialog {
public:
  // openedUnder: the right the sales query was opened under; the class tree's writes ask it.
  explicit TF_Xsth_Search(QWidget* owner = nullptr, const TMenuRight& openedUnder = SalesQueryRight());
  void FormActivate();
  void btnOKClick();
  void btnGhsClick();
  void takeClass();  // "确定" of the class panel

  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QLineEdit* tkh;
  QComboBox* comCk;
  QComboBox* comAdmin;
  QLineEdit* tsplb;
  QFrame* RzPanel_GClass;
  TGoodsClassTree* tree;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TF_Xsth_Search_KhSele : public QDialog {
public:
  TF_Xsth_Search_KhSele(QLineEdit* target, QWidget* owner = nullptr);
  void filter(const QString& text);
  void btnKhOKClick();
  void btnKhModiClick();  // "修改(F9)": the current customer in the customer dialog
  QLineEdit* tkey;
  TDataGrid* cxGridKh;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QLineEdit* target_;
};
