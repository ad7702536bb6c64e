#pragma once
// TF_Cgth_Zdth_Search "高级查询": the criteria of an advanced search of the purchase query
// (supplier text, date range, warehouse, operator, goods class).
#include <QDialog>

#include "base/rights.h"
#include "purchasing/purchasequery.h"

class QComboBox;
class QLineEdit;
class TDateEdit;
class TGoodsClassTree;

class TF_Cgth_Zdth_Search : public QDialog {
public:
  // openedUnder: the right the purchase query was opened under; the class tree's writes ask it.
  explicit TF_Cgth_Zdth_Search(QWidget* owner, const TMenuRight& openedUnder);
  void btnSearchClick();  // "查询(F5)"
  // The criteria; valid after "查询(F5)". The filter keeps the query's kind and sorting.
  void applyTo(TPurchaseQueryFilter* f, QString* supplierText, QDate* from, QDate* to) const;

  QLineEdit* tghs;
  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QComboBox* comCk;
  QComboBox* comAdmin;
  TGoodsClassTree* DBTreeView;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};
