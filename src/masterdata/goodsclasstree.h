#pragma once
// The goods class tree as the goods list and the goods dialogs show it, with its menu
// (create, rename, delete and, in the list, move). The work is in goodsclass.h.
#include <QTreeWidget>
#include <functional>

class QMenu;

class TGoodsClassTree : public QTreeWidget {
public:
  enum class Variant { List, Dialog };
  explicit TGoodsClassTree(Variant variant, QWidget* parent = nullptr);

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
  bool loading_ = false;
};
