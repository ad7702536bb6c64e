// The class tree beside a goods picker's list: every class below the root, the leaf image on
// classes without sub-classes, the first of those chosen, and the chosen class bold in red;
// and the selection group beside the list, its width following the picker's.
#include "base/datamodule.h"
#include "common/testdb.h"
#include "document/docwidgets.h"
#include "document/pickerclasspage.h"
#include "platform/application.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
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

TEST(PickerClassPage, TheSelectionGroupBesideTheListIsNarrowUpTo1300PixelsThenHalfLess100) {
  TestDb db;
  TGoodsPicker picker(QStringLiteral("增加商品"), QString(), nullptr);
  const TPickerClassPage page = AddPickerClassPage(&picker, [] {});
  picker.placeSelectionBeside(503);
  ASSERT_TRUE(picker.selectionBox);
  EXPECT_EQ(picker.selectionBox->title(), QStringLiteral("所选商品"));
  // The selection with OK and Cancel in the group; the search, the pages and the list beside it.
  EXPECT_TRUE(picker.selectionBox->isAncestorOf(picker.gridStaged));
  QPushButton* ok = nullptr;
  for (QPushButton* b : picker.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("确定(F5)")) ok = b;
  ASSERT_TRUE(ok);
  EXPECT_TRUE(picker.selectionBox->isAncestorOf(ok));
  for (QWidget* w : {static_cast<QWidget*>(picker.gridGoods), static_cast<QWidget*>(picker.tkey),
                     static_cast<QWidget*>(page.tabs), static_cast<QWidget*>(page.tree)}) {
    EXPECT_FALSE(picker.selectionBox->isAncestorOf(w));
    auto* search = qobject_cast<QGroupBox*>(w->parentWidget());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->title(), QStringLiteral("查询商品列表"));
  }
  struct Case {
    int pickerWidth, groupWidth;
  };
  for (const Case c : {Case{1200, 503}, Case{1300, 503}, Case{1301, 550}, Case{1400, 600}}) {
    picker.resize(c.pickerWidth, 700);
    picker.show();
    QApplication::processEvents();
    EXPECT_EQ(picker.selectionBox->width(), c.groupWidth) << c.pickerWidth;
    EXPECT_GT(picker.gridGoods->width(), 300) << c.pickerWidth;
    EXPECT_LE(picker.selectionBox->geometry().right(), picker.width()) << c.pickerWidth;
  }
  picker.hide();
}
