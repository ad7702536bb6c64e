#pragma once
// The goods picker of the stock documents (loss/overflow, stocktaking, split/bundle, transfer):
// what the four kinds' pickers are alike — the search caption following the Enter setting,
// "加入所选商品" and "修改(F9)", the class page's tabs and tree, a double-click staging at once
// when the operator's setting says so, Delete deleting the staged row wherever the focus is,
// and the search box focused on showing.
#include "document/docwidgets.h"

class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidget;

class TStockGoodsPicker : public TGoodsPicker {
public:
  virtual void quickAdd(int row) = 0;  // a double-click with DoubleClickPicks on

  QLabel* Label5 = nullptr;  // the search caption
  QPushButton* btnSele = nullptr;
  QPushButton* btnModi = nullptr;
  QTabBar* cxPage = nullptr;
  QTreeWidget* DBTreeView = nullptr;

protected:
  TStockGoodsPicker(const QString& caption, const QString& warehouseSn, QWidget* owner);
  // onTransfer of a kind whose take writes the staged rows itself: take gives the document's
  // number, or nothing after a refusal it has shown (the picker then stays open).
  void transferBy(std::function<QString()> take, QString& number);
  // A kind's own settings applied on each showing, after the caption.
  virtual void showing() {}
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
