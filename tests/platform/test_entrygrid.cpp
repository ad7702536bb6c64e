// The data grid as entry windows use it: a result read in place, per-column editors, rows
// inserted and deleted through the form's hooks, several selected rows, key and context-menu
// hooks and the layout menu. Offscreen, through the grid's own API.
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridlayout.h"
#include "platform/modal.h"
#include "platform/widgets.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A result whose values the test can change behind the grid's back: what the grid shows
// must be what the source holds now.
class LiveSource : public TGridSource {
public:
  LiveSource(QStringList f, std::vector<QVariantList> r) : fields_(std::move(f)), rows(std::move(r)) {}
  const QStringList& fields() const override { return fields_; }
  int rowCount() const override { return int(rows.size()); }
  QVariant value(int row, int field) const override { return rows.at(row).value(field); }
  QStringList fields_;
  std::vector<QVariantList> rows;
};

// Sales lines: goods code, name, unit, quantity, price, date.
std::shared_ptr<LiveSource> Lines() {
  return std::make_shared<LiveSource>(
      QStringList{"sp_sn", "sp_name", "dw", "sl", "dj", "rq"},
      std::vector<QVariantList>{{"0001", "螺丝", "个", 10.0, 1.5, "2026-01-05"},
                                {"0002", "垫片", "箱", 2.0, 30.0, "2026-01-06"},
                                {"0003", "扳手", "个", 1.0, 25.0, "2026-01-07"}});
}

// An entry grid: quantity and price by number, unit by combo, date by date, goods by lookup.
void DesignLines(TDataGrid& g, std::vector<int>* lookups = nullptr) {
  g.addColumn("sp_sn", "商品编号", 80).useLookupEditor([lookups](int row) {
    if (lookups) lookups->push_back(row);
  });
  g.addColumn("sp_name", "商品名称", 120);
  g.addColumn("dw", "单位", 50).useComboEditor({"个", "箱"});
  g.addColumn("sl", "数量", 60).useNumberEditor(2);
  g.addColumn("dj", "单价", 60).useNumberEditor(4);
  g.addColumn("rq", "日期", 90).useDateEditor();
  for (const char* f : {"sp_sn", "dw", "sl", "dj", "rq"}) g.columnByField(f)->setReadOnly(false);
  g.columnByField("sl")->summary().setKind(SummaryKind::Sum);
}

QStringList Codes(const TDataGrid& g) {
  QStringList out;
  for (int r = 0; r < g.rowCount(); ++r) out << g.value(r, "sp_sn").toString();
  return out;
}

void Press(TDataGrid& g, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(g.view(), &e);
}

}  // namespace

TEST(EntryGrid, ReadsTheResultInPlaceAndKeepsItsChangesToItself) {
  auto src = Lines();
  TDataGrid g;
  DesignLines(g);
  g.setSource(src);
  EXPECT_EQ(src.use_count(), 2);  // shared, not copied
  EXPECT_EQ(g.rowCount(), 3);
  src->rows[2][1] = QStringLiteral("大扳手");
  EXPECT_EQ(g.value(2, "sp_name").toString(), "大扳手");

  g.setValue(1, "sl", 5.0);
  EXPECT_DOUBLE_EQ(g.value(1, "sl").toDouble(), 5.0);
  EXPECT_DOUBLE_EQ(src->rows[1][3].toDouble(), 2.0);  // the result stays as it was
  EXPECT_DOUBLE_EQ(g.summaryValue("sl").toDouble(), 16.0);
  src->rows[0][3] = 20.0;  // rows the grid did not change are still read in place
  EXPECT_DOUBLE_EQ(g.value(0, "sl").toDouble(), 20.0);

  g.sortBy("sl", Qt::DescendingOrder);
  EXPECT_EQ(g.shownRows(), (std::vector<int>{0, 1, 2}));
  g.setValue(2, "sl", 30.0);
  g.sortBy("sl", Qt::DescendingOrder);
  EXPECT_EQ(g.shownRows(), (std::vector<int>{2, 0, 1}));

  // Plain rows handed over are kept the same way.
  std::vector<QVariantList> rows{{1}, {2}};
  g.setData({"sl"}, std::move(rows));
  EXPECT_EQ(g.rowCount(), 2);
  EXPECT_EQ(src.use_count(), 1);  // the grid let go of the earlier result
  EXPECT_EQ(g.value(5, "sl"), QVariant());
}

TEST(EntryGrid, EachEditorTakesOnlyWhatItsColumnAllows) {
  TDataGrid g;
  DesignLines(g);
  g.setSource(Lines());
  QAbstractItemModel* m = g.view()->model();
  struct Case {
    const char* field;
    QVariant typed;
    QVariant stored;  // invalid: refused, the cell keeps its value
  };
  const Case cases[] = {
      {"sl", "12.345", 12.35},           {"sl", "abc", {}},
      {"dj", "1.23456", 1.2346},         {"dw", "箱", "箱"},
      {"dw", "盒", {}},                  {"rq", "2026-02-03 10:00:00", "2026-02-03"},
      {"rq", QDate(2026, 3, 1), "2026-03-01"}, {"rq", "2026-02-30", {}},
      {"rq", "昨天", {}},                {"sp_sn", "0009", "0009"},
  };
  for (const Case& c : cases) {
    const QString field = QString::fromLatin1(c.field);
    const QVariant before = g.value(0, field);
    const QModelIndex idx = m->index(0, g.columnByField(field)->index());
    const bool ok = m->setData(idx, c.typed);
    const std::string what = field.toStdString() + " <- " + c.typed.toString().toStdString();
    EXPECT_EQ(ok, c.stored.isValid()) << what;
    if (c.stored.isValid()) {
      if (c.stored.metaType().id() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(g.value(0, field).toDouble(), c.stored.toDouble()) << what;
      else
        EXPECT_EQ(g.value(0, field).toString(), c.stored.toString()) << what;
    } else {
      EXPECT_EQ(g.value(0, field), before) << what;
    }
  }
  // An editable combo takes any text; an emptied cell holds nothing.
  g.columnByField("dw")->useComboEditor({"个"}, true);
  EXPECT_TRUE(m->setData(m->index(0, g.columnByField("dw")->index()), "盒"));
  EXPECT_EQ(g.value(0, "dw").toString(), "盒");
  EXPECT_TRUE(m->setData(m->index(0, g.columnByField("sl")->index()), ""));
  EXPECT_FALSE(g.value(0, "sl").isValid());
}

TEST(EntryGrid, WriteBackHookRefusesOrFailsWithoutChangingTheCell) {
  TDataGrid g;
  DesignLines(g);
  g.setSource(Lines());
  QAbstractItemModel* m = g.view()->model();
  const QModelIndex qty = m->index(1, g.columnByField("sl")->index());
  std::vector<QString> written, edited;
  g.onCellChanging = [&](int row, const QString& field, const QVariant& v) {
    if (v.toDouble() > 100) return false;
    if (v.toDouble() < 0) throw AppError("写入失败");
    written.push_back(QStringLiteral("%1/%2=%3").arg(row).arg(field, v.toString()));
    return true;
  };
  g.onCellEdited = [&](int row, const QString& field, const QVariant&) {
    edited.push_back(QStringLiteral("%1/%2").arg(row).arg(field));
  };
  EXPECT_FALSE(m->setData(qty, 500.0));
  EXPECT_THROW(m->setData(qty, -1.0), AppError);
  EXPECT_DOUBLE_EQ(g.value(1, "sl").toDouble(), 2.0);
  EXPECT_TRUE(edited.empty());
  EXPECT_TRUE(m->setData(qty, "7"));
  EXPECT_EQ(written, (std::vector<QString>{"1/sl=7"}));
  EXPECT_EQ(edited, (std::vector<QString>{"1/sl"}));
  EXPECT_DOUBLE_EQ(g.value(1, "sl").toDouble(), 7.0);
}

TEST(EntryGrid, EditorsOpenPerColumnAndCommitLikeTyping) {
  std::vector<int> lookups;
  TDataGrid g;
  DesignLines(g, &lookups);
  g.setSource(Lines());
  g.resize(600, 300);
  g.show();

  EXPECT_FALSE(g.editCell(0, "sp_name"));  // read-only column
  EXPECT_EQ(g.cellEditor(), nullptr);

  ASSERT_TRUE(g.editCell(1, "dw"));
  auto* box = qobject_cast<QComboBox*>(g.cellEditor());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), "箱");
  box->setCurrentIndex(0);
  g.commitCellEditor();
  EXPECT_EQ(g.value(1, "dw").toString(), "个");

  ASSERT_TRUE(g.editCell(2, "rq"));
  auto* date = dynamic_cast<TDateEdit*>(g.cellEditor());
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->dateText(), "2026-01-07");
  date->setDateText("2026-01-31");
  g.commitCellEditor();
  EXPECT_EQ(g.value(2, "rq").toString(), "2026-01-31");

  ASSERT_TRUE(g.editCell(0, "dj"));
  auto* num = dynamic_cast<TCurrencyEdit*>(g.cellEditor());
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->decimalPlaces(), 4);
  num->setValue(2.25);
  g.commitCellEditor();
  EXPECT_DOUBLE_EQ(g.value(0, "dj").toDouble(), 2.25);

  // The lookup button: the typed text goes in, then the hook runs for the cell's row.
  ASSERT_TRUE(g.editCell(2, "sp_sn"));
  QWidget* lookupEditor = g.cellEditor();
  ASSERT_NE(lookupEditor, nullptr);
  lookupEditor->findChild<QLineEdit*>()->setText("00");
  lookupEditor->findChild<QToolButton*>()->click();
  EXPECT_EQ(lookups, (std::vector<int>{2}));
  EXPECT_EQ(g.value(2, "sp_sn").toString(), "00");
  QApplication::processEvents();
  EXPECT_EQ(g.cellEditor(), nullptr);
  EXPECT_TRUE(g.lookup(0, "sp_sn"));
  EXPECT_FALSE(g.lookup(0, "sp_name"));
  EXPECT_EQ(lookups, (std::vector<int>{2, 0}));
}

TEST(EntryGrid, InsertAndDeleteGoThroughTheFormsHooks) {
  auto src = Lines();
  TDataGrid g;
  DesignLines(g);
  g.setSource(src);

  // Insert: the hook writes the row back; the grid keeps it, made current.
  std::vector<int> inserted;
  g.onRowInserted = [&](int row) {
    inserted.push_back(row);
    g.setValue(row, "sp_name", "已写入");
    return true;
  };
  EXPECT_EQ(g.insertRow(1, {{"SP_SN", "0009"}, {"sl", 4.0}}), 1);
  EXPECT_EQ(Codes(g), (QStringList{"0001", "0009", "0002", "0003"}));
  EXPECT_EQ(g.value(1, "sp_name").toString(), "已写入");
  EXPECT_EQ(g.currentRow(), 1);
  EXPECT_DOUBLE_EQ(g.summaryValue("sl").toDouble(), 17.0);
  EXPECT_EQ(g.insertRow(), 4);  // appended
  EXPECT_EQ(inserted, (std::vector<int>{1, 4}));

  // A refused or failed insert leaves the rows and the current row as they were.
  g.setCurrentRow(2);
  g.onRowInserted = [](int) { return false; };
  EXPECT_EQ(g.insertRow(0, {{"sp_sn", "X"}}), -1);
  g.onRowInserted = [](int) -> bool { throw AppError("写入失败"); };
  EXPECT_THROW(g.insertRow(0, {{"sp_sn", "Y"}}), AppError);
  EXPECT_EQ(Codes(g), (QStringList{"0001", "0009", "0002", "0003", ""}));

  // Delete: the hook sees the rows before they go and may refuse.
  QStringList asked;
  bool agree = false;
  g.onRowsDeleting = [&](const std::vector<int>& rows) {
    for (int r : rows) asked << g.value(r, "sp_sn").toString();
    return agree;
  };
  EXPECT_FALSE(g.deleteRows({3, 1, 3}));
  EXPECT_EQ(asked, (QStringList{"0009", "0003"}));
  EXPECT_EQ(g.rowCount(), 5);
  agree = true;
  EXPECT_TRUE(g.deleteRows({1, 3}));
  EXPECT_EQ(Codes(g), (QStringList{"0001", "0002", ""}));
  EXPECT_EQ(g.currentRow(), 2);  // the row after the last deleted one
  EXPECT_FALSE(g.deleteRows({7}));
  EXPECT_EQ(src->rows.size(), 3u);  // the result itself is never changed
  EXPECT_EQ(src->rows[1][0].toString(), "0002");
  EXPECT_TRUE(g.deleteRows({2}));
  EXPECT_EQ(g.currentRow(), 1);  // no row after: the one before
  EXPECT_TRUE(g.deleteRows({0, 1}));
  EXPECT_EQ(g.rowCount(), 0);
  EXPECT_EQ(g.currentRow(), -1);
  g.onRowInserted = nullptr;
  EXPECT_EQ(g.insertRow(), 0);
}

TEST(EntryGrid, SelectedRowsAreDataRowsInTheOrderShown) {
  TDataGrid g;
  DesignLines(g);
  g.setSource(Lines());
  g.setMultiSelect(true);
  EXPECT_TRUE(g.multiSelect());
  g.sortBy("sl", Qt::AscendingOrder);  // shown: 0003, 0002, 0001
  g.selectRows({0, 2, 9});
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{2, 0}));
  // Grouped, the group header and subtotal rows are never among the selected.
  g.groupBy("dw");
  g.view()->selectAll();
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{2, 0, 1}));  // 个: 0003, 0001; 箱: 0002
  g.clearSelection();
  EXPECT_TRUE(g.selectedRows().empty());
  g.groupBy("");
  g.selectRows({0, 1});
  EXPECT_TRUE(g.deleteSelectedRows());
  EXPECT_EQ(Codes(g), (QStringList{"0003"}));
  // With nothing selected, the current row is the one deleted.
  g.clearSelection();
  g.setCurrentRow(0);
  EXPECT_TRUE(g.deleteSelectedRows());
  EXPECT_EQ(g.rowCount(), 0);
}

TEST(EntryGrid, EnterAndDeleteReachTheFormsHooksOnlyOutsideAnEditor) {
  TDataGrid g;
  DesignLines(g);
  g.setSource(Lines());
  g.resize(600, 300);
  g.show();
  g.setCurrentRow(1);
  Press(g, Qt::Key_Delete);  // no hook: nothing is deleted
  EXPECT_EQ(g.rowCount(), 3);

  std::vector<QString> keys;
  g.onEnterKey = [&](int row) {
    keys.push_back(QStringLiteral("enter %1").arg(row));
    return true;
  };
  g.onDeleteKey = [&](int row) {
    keys.push_back(QStringLiteral("delete %1").arg(row));
    return g.deleteRows({row});
  };
  Press(g, Qt::Key_Return);
  Press(g, Qt::Key_Delete);
  EXPECT_EQ(keys, (std::vector<QString>{"enter 1", "delete 1"}));
  EXPECT_EQ(Codes(g), (QStringList{"0001", "0003"}));

  // While a cell is edited, Enter belongs to the editor.
  ASSERT_TRUE(g.editCell(0, "sl"));
  auto* num = dynamic_cast<TCurrencyEdit*>(g.cellEditor());
  ASSERT_NE(num, nullptr);
  num->setValue(8);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(num, &enter);
  QApplication::processEvents();  // the editor commits on the next turn of the loop
  EXPECT_EQ(g.cellEditor(), nullptr);
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_DOUBLE_EQ(g.value(0, "sl").toDouble(), 8.0);
}

TEST(EntryGrid, ContextMenuHoldsTheFormsItemsAndTheLayoutItem) {
  QTemporaryDir tmp;
  QString flag;
  BindLayoutAdjusting(&flag);
  TDataGrid g;
  DesignLines(g);
  g.setSource(Lines());
  int menuRow = -2;
  g.onContextMenu = [&](QMenu& menu, int row) {
    menuRow = row;
    menu.addAction(QStringLiteral("删除商品"));
  };
  {
    QMenu menu;
    g.buildContextMenu(menu, 1);
    EXPECT_EQ(menuRow, 1);
    ASSERT_EQ(menu.actions().size(), 1);  // no layout name: no layout item
  }
  g.setLayoutName("xsmx", tmp.path());
  auto layoutItem = [&](QMenu& menu) {
    g.buildContextMenu(menu, -1);
    return menu.actions().last();
  };
  {
    QMenu menu;
    QAction* item = layoutItem(menu);
    EXPECT_EQ(menu.actions().size(), 3);  // the form's item, a separator, the layout item
    EXPECT_EQ(item->text(), "定义列表布局(&B)");
    ScopedModalRunner runner([](QDialog* d) {
      if (auto* hint = dynamic_cast<TF_GridMsg*>(d)) hint->btnOKClick();
      return 1;
    });
    item->trigger();
    EXPECT_EQ(flag, "1");
  }
  {
    QMenu menu;
    QAction* item = layoutItem(menu);
    EXPECT_EQ(item->text(), "保存当前列表布局(&B)");
    DialogScript s;
    g.columnByField("sl")->setWidth(111);
    item->trigger();
    EXPECT_EQ(s.lastText(), "布局调整成功！");
  }
  EXPECT_TRUE(QFileInfo::exists(tmp.filePath("xsmx.ini")));
  EXPECT_EQ(flag, "");
  TDataGrid again;
  DesignLines(again);
  again.setLayoutName("xsmx", tmp.path());
  again.loadLayout();
  EXPECT_EQ(again.columnByField("sl")->width(), 111);
  BindLayoutAdjusting(nullptr);
}

TEST(EntryGrid, RendersWithSelectedRowsAndAnOpenEditorToPng) {
  TDataGrid g;
  DesignLines(g);
  g.setSource(Lines());
  g.insertRow(-1, {{"sp_sn", "0004"}, {"sp_name", "钳子"}, {"dw", "个"}, {"sl", 3.0}, {"dj", 12.5}});
  g.setMultiSelect(true);
  g.resize(640, 260);
  g.show();
  g.selectRows({0, 2});
  ASSERT_TRUE(g.editCell(3, "sp_sn"));
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{0, 2}));  // editing keeps the selection
  QApplication::processEvents();
  const QImage img = g.grab().toImage();
  ASSERT_FALSE(img.isNull());
  const QString out = QDir(QCoreApplication::applicationDirPath()).filePath("../entrygrid.png");
  EXPECT_TRUE(img.save(out)) << out.toStdString();
}
