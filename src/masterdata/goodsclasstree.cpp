/*
 * Shows the goods classes as a tree and turns its menu, in-place edits and double clicks into
 * calls to the class routines and the owner's callbacks. Every item carries its class key and code
 * as item data, and selection and writes go by the key. reload() rebuilds all items, so a handler
 * that changes the tree finds its class again by key instead of keeping item pointers. loading_ is
 * the shared guard: while it is set, signals raised by the tree's own changes start no rename and
 * no onSelected.
 */
#include "masterdata/goodsclasstree.h"

#include "forms/formhost.h"
#include "masterdata/goodsclass.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QMouseEvent>
#include <QHash>
#include <QMenu>

namespace {
constexpr int kKeyRole = Qt::UserRole;
constexpr int kSnRole = Qt::UserRole + 1;
}  // namespace

TGoodsClassTree::TGoodsClassTree(Variant variant, const TMenuRight& openedUnder, QWidget* parent)
    : QTreeWidget(parent), variant_(variant), openedUnder_(openedUnder) {
  setHeaderHidden(true);
  setColumnCount(1);
  // Double clicks must only activate a node, so editing starts from btnRenameClick() alone.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  menu = new QMenu(this);
  const bool list = variant == Variant::List;
  QAction* add = menu->addAction(list ? QStringLiteral("创建类别(&W)") : QStringLiteral("创建类别(&X)"));
  QAction* ren = menu->addAction(list ? QStringLiteral("重命名(&X)") : QStringLiteral("重命名(&Y)"));
  QAction* del = menu->addAction(list ? QStringLiteral("删除类别(&Y)") : QStringLiteral("删除类别(&Z)"));
  QAction* mov = list ? menu->addAction(QStringLiteral("类别移动(&Z)")) : nullptr;
  connect(add, &QAction::triggered, this, [this] { btnAddClick(); });
  connect(ren, &QAction::triggered, this, [this] { btnRenameClick(); });
  connect(del, &QAction::triggered, this, [this] { btnDelClick(); });
  if (mov) connect(mov, &QAction::triggered, this, [this] { btnMoveLevelClick(); });
  // The state is worked out at each opening, since the selection may have changed since the last
  // one. The root can take new subclasses but cannot be renamed, deleted or moved.
  connect(menu, &QMenu::aboutToShow, this, [this, ren, del, mov] {
    const bool root = isRootSelected();
    ren->setEnabled(!root);
    del->setEnabled(!root);
    if (mov) mov->setEnabled(!root);
  });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The list selects the node under the mouse first; the dialogs keep their selection.
    if (variant_ == Variant::List)
      if (QTreeWidgetItem* it = itemAt(pos)) setCurrentItem(it);
    popupMenu(viewport()->mapToGlobal(pos));
  });
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
    paintSelection();
    if (!loading_ && onSelected) onSelected();
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
    if (onActivated) onActivated();
  });
  // Qt raises this for any change of an item's data, fonts and icons included, not just for edited
  // text. Without the loading_ test, painting the selection would write names.
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int) {
    if (loading_) return;
    const int key = it->data(0, kKeyRole).toInt();
    try {
      RenameGoodsClassByKey(key, it->text(0), openedUnder_);
    } catch (const AppError& e) {
      ShowInfo(e.message());
    }
    // The name is read again after success and failure alike, so a refused edit falls back to the
    // stored name. The guard keeps this setText from starting a second rename.
    loading_ = true;
    it->setText(0, GoodsClassByKey(key).name);
    loading_ = false;
    if (onRenamed) onRenamed();
  });
}

void TGoodsClassTree::reload() {
  // Must be read before clear(), which deletes the items and the selection with them.
  const int keep = currentKey();
  loading_ = true;
  clear();
  QHash<int, QTreeWidgetItem*> byKey;
  const std::vector<GoodsClassNode> nodes = LoadGoodsClasses();
  // Holds pointers into nodes, which therefore must stay unchanged until the last loop is done.
  std::vector<std::pair<const GoodsClassNode*, QTreeWidgetItem*>> made;
  for (const GoodsClassNode& n : nodes) {
    auto* it = new QTreeWidgetItem(QStringList{n.name});
    it->setData(0, kKeyRole, n.key);
    it->setData(0, kSnRole, n.sn);
    it->setFlags(it->flags() | (n.pid != 0 ? Qt::ItemIsEditable : Qt::ItemFlags()));
    byKey.insert(n.key, it);
    made.push_back({&n, it});
  }
  // Linking is a second pass, so a class may come before its parent in the list. A class with pid
  // 0, with itself as parent or with an unknown parent goes to the top level and stays visible.
  for (auto& [n, it] : made) {
    QTreeWidgetItem* parent = n->pid != 0 && n->pid != n->key ? byKey.value(n->pid) : nullptr;
    if (parent) parent->addChild(it);
    else addTopLevelItem(it);
  }
  const QIcon leaf = QIcon::fromTheme(QStringLiteral("text-x-generic"));
  const QIcon branch = QIcon::fromTheme(QStringLiteral("folder"));
  for (auto& [n, it] : made) it->setIcon(0, it->childCount() > 0 ? branch : leaf);
  loading_ = false;
  // loading_ is off again here, so the selection made now does reach onSelected. A class that has
  // gone leads to the root.
  if (!(keep && selectKey(keep))) expandAndSelectRoot();
}

QTreeWidgetItem* TGoodsClassTree::itemOfKey(int key) const {
  // The iterator takes only a non-const tree; nothing is changed through it.
  QTreeWidgetItemIterator it(const_cast<TGoodsClassTree*>(this));
  for (; *it; ++it)
    if ((*it)->data(0, kKeyRole).toInt() == key) return *it;
  return nullptr;
}

bool TGoodsClassTree::selectKey(int key) {
  QTreeWidgetItem* it = itemOfKey(key);
  if (!it) return false;
  for (QTreeWidgetItem* p = it->parent(); p; p = p->parent()) p->setExpanded(true);
  it->setExpanded(true);
  setCurrentItem(it);
  scrollToItem(it);
  return true;
}

void TGoodsClassTree::selectNth(int n) {
  // The iterator visits a parent before its children, collapsed branches included. An n past the
  // last node leaves the selection as it was.
  QTreeWidgetItemIterator it(this);
  for (int i = 0; *it; ++it, ++i)
    if (i == n) {
      selectKey((*it)->data(0, kKeyRole).toInt());
      return;
    }
}

void TGoodsClassTree::expandAndSelectRoot() {
  if (topLevelItemCount() == 0) return;
  topLevelItem(0)->setExpanded(true);
  setCurrentItem(topLevelItem(0));
}

int TGoodsClassTree::currentKey() const { return currentItem() ? currentItem()->data(0, kKeyRole).toInt() : 0; }
QString TGoodsClassTree::currentSn() const {
  return currentItem() ? currentItem()->data(0, kSnRole).toString() : QString();
}
QString TGoodsClassTree::currentName() const { return currentItem() ? currentItem()->text(0) : QString(); }
// Goes by the place in the tree, not by pid, so any top-level item counts as root. It is also
// false with no selection, which callers test separately.
bool TGoodsClassTree::isRootSelected() const { return currentItem() && !currentItem()->parent(); }

int TGoodsClassTree::nodeCount() const {
  int n = 0;
  for (QTreeWidgetItemIterator it(const_cast<TGoodsClassTree*>(this)); *it; ++it) ++n;
  return n;
}

void TGoodsClassTree::paintSelection() {
  // Walks all nodes because the previously selected one is not known here and must lose its bold
  // red.
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    const bool sel = *it == currentItem();
    QFont f = (*it)->font(0);
    f.setBold(sel);
    // Restores the former value instead of false, as this can run inside reload() while the guard
    // is already set.
    const bool was = loading_;
    loading_ = true;
    (*it)->setFont(0, f);
    (*it)->setForeground(0, sel ? QBrush(Qt::red) : QBrush(Qt::black));
    loading_ = was;
  }
}

void TGoodsClassTree::btnAddClick() {
  const int parent = currentKey();
  if (!parent) return ShowInfo(QStringLiteral("请选择类别！"));
  try {
    const GoodsClassNode n = CreateGoodsClass(parent, openedUnder_);
    reload();
    selectKey(n.key);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

void TGoodsClassTree::btnRenameClick() {
  // The edited text comes back through the itemChanged handler, which does the write.
  if (currentItem() && !isRootSelected()) editItem(currentItem(), 0);
}

void TGoodsClassTree::btnDelClick() {
  const int key = currentKey();
  if (!key) return;
  const QString refusal = GoodsClassDeleteRefusal(key);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  if (!AskYesNo(QStringLiteral("您确定要删除当前类别吗?"))) return;
  try {
    DeleteGoodsClass(key, openedUnder_);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
  // Runs after a failed delete too, so the tree shows what is stored. After a successful one the
  // old key is not found and the root is selected.
  reload();
  if (onSelected) onSelected();
}

void TGoodsClassTree::btnMoveLevelClick() {
  if (currentSn().isEmpty()) return;
  if (!currentItem()) return ShowInfo(QStringLiteral("请选择类别！"));
  QDialog* dlg = CreateRegisteredForm(QStringLiteral("TF_Spxxgl_Move"), window());
  if (!dlg) return ShowInfo(QStringLiteral("该功能尚未包含在本版本中。"));
  RunModal(dlg);
  delete dlg;
  reload();
}

void TGoodsClassTree::popupMenu(const QPoint& globalPos) { menu->popup(globalPos); }

void TGoodsClassTree::mousePressEvent(QMouseEvent* e) {
  // With no node there is nothing to select, so the click goes to the owner, if it asked for it,
  // and the base class does not see it.
  if (nodeCount() == 0 && onEmptyClick) {
    onEmptyClick();
    return;
  }
  QTreeWidget::mousePressEvent(e);
}
