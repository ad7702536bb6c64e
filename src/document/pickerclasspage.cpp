/*
 * Adds a page bar and a goods class tree to a goods picker and tells its list query which class to
 * limit to. AddPickerClassPage builds the widgets with the picker as parent, fills the tree
 * through FillClassTree and only then connects the signals that run reload. The returned struct
 * just holds pointers to them. It keeps no state of its own, so its methods read the page and
 * class from the widgets at each call.
 */
#include "document/pickerclasspage.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QHash>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "document/docwidgets.h"
#include "platform/datagrid.h"

bool TPickerClassPage::classPage() const { return tabs && tabs->currentIndex() == 1; }

bool TPickerClassPage::classChosen() const { return tree && tree->currentItem(); }

// An empty result has several causes: the first page, no class chosen, or a class whose gc_sn is
// empty. Callers tell them apart with classPage and classChosen.
QString TPickerClassPage::classSn() const {
  if (!classPage() || !classChosen()) return {};
  return tree->currentItem()->data(0, Qt::UserRole).toString();
}

QIcon ClassTreeIcon(bool leaf) {
  return QIcon::fromTheme(leaf ? QStringLiteral("text-x-generic") : QStringLiteral("folder"));
}

namespace {
// Walks the whole tree, so the former choice turns plain again without having to be remembered.
void MarkChosenClass(QTreeWidget* tree) {
  for (QTreeWidgetItemIterator i(tree); *i; ++i) {
    const bool chosen = *i == tree->currentItem();
    QFont f = (*i)->font(0);
    f.setBold(chosen);
    (*i)->setFont(0, f);
    (*i)->setForeground(0, chosen ? QBrush(Qt::red) : QBrush(Qt::black));
  }
}
}  // namespace

void FillClassTree(QTreeWidget* tree) {
  // The property keeps a refill of the same tree from connecting the marking a second time.
  if (!tree->property("qw_marksChosen").toBool()) {
    tree->setProperty("qw_marksChosen", true);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [tree] { MarkChosenClass(tree); });
  }
  // Holds until the function returns, so neither clearing nor choosing a class runs a reload on a
  // half-built tree.
  const QSignalBlocker block(tree);
  tree->clear();
  QHash<int, QTreeWidgetItem*> byKey;
  QList<QPair<int, QTreeWidgetItem*>> items;
  TQuery q;
  OpenQuery(q, QStringLiteral("select gc_key, gc_name, gc_pid, gc_sn from tzb_goodsclass where gc_pid<>0 order by gc_sn, gc_key"));
  for (; !q.eof(); q.next()) {
    auto* it = new QTreeWidgetItem({q.text(QStringLiteral("gc_name"))});
    it->setData(0, Qt::UserRole, q.text(QStringLiteral("gc_sn")));
    byKey.insert(q.integer(QStringLiteral("gc_key")), it);
    items << qMakePair(q.integer(QStringLiteral("gc_pid")), it);
  }
  // Parents are linked in a second pass because a child may be read before its parent. A class
  // whose parent was not read becomes a top item: with a root of key 1 left out by the query, a
  // class with gc_pid 1 lands there.
  for (const auto& [parentKey, it] : items) {
    if (QTreeWidgetItem* parent = byKey.value(parentKey)) parent->addChild(it);
    else tree->addTopLevelItem(it);
  }
  tree->expandAll();
  const QIcon leaf = ClassTreeIcon(true), branch = ClassTreeIcon(false);
  for (QTreeWidgetItemIterator i(tree); *i; ++i) (*i)->setIcon(0, (*i)->childCount() == 0 ? leaf : branch);
  for (QTreeWidgetItemIterator i(tree); *i; ++i)
    if ((*i)->childCount() == 0) {
      tree->setCurrentItem(*i);
      break;
    }
  MarkChosenClass(tree);  // the choice above was made with the signals blocked
}

TPickerClassPage AddPickerClassPage(TGoodsPicker* picker, const std::function<void()>& reload) {
  TPickerClassPage p;
  p.tabs = new QTabBar(picker);
  p.tabs->addTab(QStringLiteral("商品清单"));
  p.tabs->addTab(QStringLiteral("商品列表"));
  p.tabs->setExpanding(false);
  p.tree = new QTreeWidget(picker);
  p.tree->setObjectName(QStringLiteral("DBTreeView"));
  p.tree->setHeaderHidden(true);
  p.tree->setMaximumWidth(220);
  p.tree->hide();
  if (auto* lay = qobject_cast<QVBoxLayout*>(picker->layout())) {
    // Taken before the grid is removed, so the tabs get its old place and the tree and grid the
    // next one.
    const int at = lay->indexOf(picker->gridGoods);
    lay->removeWidget(picker->gridGoods);
    auto* list = new QHBoxLayout;
    list->addWidget(p.tree);
    list->addWidget(picker->gridGoods, 1);
    lay->insertWidget(at, p.tabs);
    lay->insertLayout(at + 1, list, 3);
  }
  FillClassTree(p.tree);
  QTreeWidget* tree = p.tree;
  // Connected after the tabs were added, since adding the first tab changes the current index and
  // would already run reload.
  QObject::connect(p.tabs, &QTabBar::currentChanged, picker, [tree, reload](int page) {
    tree->setVisible(page == 1);
    reload();
  });
  QTabBar* tabs = p.tabs;
  QObject::connect(p.tree, &QTreeWidget::currentItemChanged, picker, [tabs, reload] {
    if (tabs->currentIndex() == 1) reload();
  });
  return p;
}
