#pragma once
// The goods class tree as the goods list and the goods dialogs show it, with its menu
// (create, rename, delete and, in the list, move). The work is in goodsclass.h. The window
// that holds the tree names the right it was opened under: the tree's writes ask it inside the
// write.
#include <QTreeWidget>
#include <functional>

#include "base/rights.h"

class QMenu;

class TGoodsClassTree : public QTreeWidget {
public:
  enum class Variant { List, Dialog };
  TGoodsClassTree(Variant variant, const TMenuRight& openedUnder, QWidget* parent = nullptr);
  // The right the tree's writes ask (a kept window opened by several callers names its current one).
  void setOpenedUnder(const TMenuRight& right) { openedUnder_ = right; }
  const TMenuRight& openedUnder() const { return openedUnder_; }

  // Reads the classes again; keeps the selection when its class still exists.
  void reload();
  // Selects (and shows) the class of the key; false when there is none.
  bool selectKey(int key);
  // Selects the n-th class in tree order (0 = the root).
  void selectNth(int n);
  void expandAndSelectRoot();
  int currentKey() const;       // 0 when nothing is selected
  QString currentSn() const;
  QString currentName() const;
  bool isRootSelected() const;
  int nodeCount() const;

  // Menu handlers.
  void btnAddClick();
  void btnRenameClick();
  void btnDelClick();
  void btnMoveLevelClick();
  void popupMenu(const QPoint& globalPos);

  // Called when the selection changes, after a rename and after a delete.
  std::function<void()> onSelected;
  std::function<void()> onRenamed;
  std::function<void()> onActivated;  // double click on a node
  std::function<void()> onEmptyClick; // a click on the tree when it holds no class

  QMenu* menu = nullptr;

protected:
  void mousePressEvent(QMouseEvent* e) override;

private:
  void paintSelection();
  QTreeWidgetItem* itemOfKey(int key) const;
  Variant variant_;
  TMenuRight openedUnder_;
  bool loading_ = false;
};
