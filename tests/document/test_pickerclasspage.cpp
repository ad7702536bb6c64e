// The class tree beside a goods picker's list: every class below the root, the leaf image on
// classes without sub-classes, the first of those chosen, and the chosen class bold in red.
#include "base/datamodule.h"
#include "common/testdb.h"
#include "document/docwidgets.h"
#include "document/pickerclasspage.h"
#include "platform/application.h"

#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& name) {
  for (QTreeWidgetItemIterator i(tree); *i; ++i)
    if ((*i)->text(0) == name) return *i;
  return nullptr;
}

}  // namespace

TEST(PickerClassPage, LeavesCarryTheLeafImageAndTheChosenClassIsBoldInRed) {
  TestDb db;
  UseCommandIconTheme();
  // Below the root: 默认类别 (1000, no sub-class), 家具 (2000) with 桌子 (200001) under it.
  ExecSql(QStringLiteral("insert into tzb_goodsclass (gc_key, gc_name, gc_pid, gc_sn) values "
                         "(3, '家具', 1, '2000'), (4, '桌子', 3, '200001')"));
  TGoodsPicker picker(QStringLiteral("增加商品"), QString(), nullptr);
  int reloads = 0;
  const TPickerClassPage page = AddPickerClassPage(&picker, [&] { ++reloads; });
  QTreeWidget* tree = page.tree;
  ASSERT_EQ(tree->topLevelItemCount(), 2);  // the root itself is not listed
  QTreeWidgetItem* plain = ItemNamed(tree, QStringLiteral("默认类别"));
  QTreeWidgetItem* branch = ItemNamed(tree, QStringLiteral("家具"));
  QTreeWidgetItem* leaf = ItemNamed(tree, QStringLiteral("桌子"));
  ASSERT_TRUE(plain && branch && leaf);
  ASSERT_EQ(leaf->parent(), branch);

  const QString leafImage = ClassTreeIcon(true).name(), branchImage = ClassTreeIcon(false).name();
  ASSERT_FALSE(leafImage.isEmpty());
  ASSERT_NE(leafImage, branchImage);
  EXPECT_EQ(plain->icon(0).name(), leafImage);
  EXPECT_EQ(leaf->icon(0).name(), leafImage);
  EXPECT_EQ(branch->icon(0).name(), branchImage);

  // The first class without sub-classes is chosen, and drawn so from the start.
  const auto drawnChosen = [](const QTreeWidgetItem* it) {
    return it->font(0).bold() && it->foreground(0).color() == QColor(Qt::red);
  };
  EXPECT_EQ(tree->currentItem(), plain);
  EXPECT_TRUE(drawnChosen(plain));
  EXPECT_FALSE(drawnChosen(branch));

  // Another choice moves the drawing with it and, on the class page, lists that class.
  page.tabs->setCurrentIndex(1);
  tree->setCurrentItem(leaf);
  EXPECT_TRUE(drawnChosen(leaf));
  EXPECT_FALSE(drawnChosen(plain));
  EXPECT_FALSE(plain->font(0).bold());
  EXPECT_EQ(plain->foreground(0).color(), QColor(Qt::black));
  EXPECT_EQ(page.classSn(), QStringLiteral("200001"));
  EXPECT_EQ(reloads, 2);  // the page, then the class

  // Filled again (each time the picker opens), the drawing follows the new choice once only.
  FillClassTree(tree);
  plain = ItemNamed(tree, QStringLiteral("默认类别"));
  EXPECT_TRUE(drawnChosen(plain));
  tree->setCurrentItem(ItemNamed(tree, QStringLiteral("桌子")));
  EXPECT_FALSE(drawnChosen(plain));
}
