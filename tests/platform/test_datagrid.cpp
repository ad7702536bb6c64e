#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridlayout.h"
#include "platform/xlsxexport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QMap>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include "platform/excelfixture.h"
#include "common/gridfigures.h"

namespace {

const QString kMoney = QStringLiteral("￥,0.00;-￥,0.00");
const QString kMoneyFooter = QStringLiteral("#,0.00;-#,0.00");
const QString kQty = QStringLiteral("#0.00;-#.00");

// A small stock list: warehouse, goods code, name, quantity, amount. Amounts come both as
// numbers and as number texts (as a database may hand them over), one is empty.
void FillStock(TDataGrid& g) {
  g.setData({"ck_name", "g_sn", "g_name", "kc_sl", "kc_je"},
            {
                {"总仓", "0003", "螺丝", 10.0, 1234.5},
                {"分仓", "0001", "垫片", -0.5, QVariant()},
                {"总仓", "0002", "扳手", 2.0, QStringLiteral("-200")},
                {"分仓", "0004", "钳子", 1.0, 0.1},
                {"总仓", "0005", "", 0.0, 0.2},
            });
}

// Designed columns as a form declares them, with money and quantity formats applied
// through the number-format interface.
void DesignStockGrid(TDataGrid& g) {
  g.addColumn("ck_name", "仓库", 90);
  g.addColumn("G_SN", "商品编号", 80);  // field names bind without regard to letter case
  g.addColumn("g_name", "商品名称", 120);
  TGridColumn& qty = g.addColumn("kc_sl", "数量", 70);
  NumberFormatTarget& q = qty;
  q.useCurrencyEditProperties();
  q.setDisplayFormat(kQty);
  q.setDecimalPlaces(2);
  TGridColumn& amt = g.addColumn("kc_je", "金额", 100);
  NumberFormatTarget& a = amt;
  a.useCurrencyEditProperties();
  a.setDisplayFormat(kMoney);
  a.setDecimalPlaces(2);
  NumberFormatTarget& footer = amt.summary();
  footer.setDisplayFormat(kMoneyFooter);
  amt.summary().setKind(SummaryKind::Sum);
}

QString Cell(const TDataGrid& g, int viewRow, const QString& field) {
  const TGridColumn* c = g.columnByField(field);
  return g.view()->model()->index(viewRow, c->index()).data(Qt::DisplayRole).toString();
}

QStringList Column(const TDataGrid& g, const QString& field) {
  QStringList out;
  for (int r : g.shownRows()) out << g.value(r, field).toString();
  return out;
}

}  // namespace

TEST(DataGrid, ShowsRowsThroughColumnFormats) {
  TDataGrid g;
  DesignStockGrid(g);
  FillStock(g);
  EXPECT_EQ(g.view()->model()->rowCount(), 5);
  EXPECT_EQ(g.view()->model()->headerData(4, Qt::Horizontal).toString(), "金额");
  EXPECT_EQ(Cell(g, 0, "kc_je"), "￥1,234.50");
  EXPECT_EQ(Cell(g, 2, "kc_je"), "-￥200.00");  // a number held as text
  EXPECT_EQ(Cell(g, 1, "kc_je"), "");           // empty stays empty, not ￥0.00
  EXPECT_EQ(Cell(g, 1, "kc_sl"), "-.50");
  EXPECT_EQ(Cell(g, 0, "g_sn"), "0003");        // codes stay text
  EXPECT_EQ(g.displayText(0, "kc_je"), "￥1,234.50");
  const auto align = g.view()->model()->index(0, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
  EXPECT_TRUE(align & Qt::AlignRight);
  const auto alignText = g.view()->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
  EXPECT_TRUE(alignText & Qt::AlignLeft);

  // A format applied after the data is there shows at once.
  static_cast<NumberFormatTarget&>(*g.columnByField("kc_sl")).setDisplayFormat("#0;-#0");
  EXPECT_EQ(Cell(g, 0, "kc_sl"), "10");
  EXPECT_EQ(Cell(g, 4, "kc_sl"), "0");
}

TEST(DataGrid, ColumnsFromFieldsAndFieldsWithoutColumns) {
  TDataGrid auto_;
  FillStock(auto_);
  ASSERT_EQ(auto_.columnCount(), 5);
  EXPECT_EQ(auto_.column(3).caption(), "kc_sl");
  EXPECT_EQ(Cell(auto_, 0, "kc_je"), "1234.5");  // no format: the plain number

  TDataGrid designed;
  designed.addColumn("g_name", "商品名称");
  designed.addColumn("missing", "没有的字段");
  FillStock(designed);
  EXPECT_EQ(designed.columnCount(), 2);
  EXPECT_EQ(Cell(designed, 0, "g_name"), "螺丝");
  EXPECT_EQ(Cell(designed, 0, "missing"), "");
  EXPECT_DOUBLE_EQ(designed.value(0, "kc_je").toDouble(), 1234.5);  // readable though not shown
  EXPECT_FALSE(designed.value(0, "no_such_field").isValid());
  EXPECT_FALSE(designed.value(99, "g_name").isValid());
  EXPECT_THROW(designed.setValue(0, "no_such_field", 1), AppError);
}

TEST(DataGrid, FooterTotalsAreFormattedAndFollowFilterAndEdits) {
  TDataGrid g;
  DesignStockGrid(g);
  TGridColumn& name = *g.columnByField("g_name");
  name.summary().setKind(SummaryKind::Count);
  name.summary().setPrefix("合计人数：");
  g.columnByField("kc_sl")->summary().setKind(SummaryKind::Average);
  FillStock(g);

  // 1234.5 - 200 + 0.1 + 0.2 (the empty amount is left out); no binary noise in the text.
  EXPECT_NEAR(g.summaryValue("kc_je").toDouble(), 1034.8, 1e-9);
  EXPECT_EQ(g.footerText("kc_je"), "1,034.80");
  EXPECT_EQ(g.footerText("g_name"), "合计人数：4");  // the empty name is not counted
  // Average without its own format uses the column's: (10 - 0.5 + 2 + 1 + 0) / 5.
  EXPECT_EQ(g.footerText("kc_sl"), "2.50");
  EXPECT_EQ(g.footerText("g_sn"), "");  // no summary

  g.setFilter([&g](int r) { return g.value(r, "ck_name").toString() == "总仓"; });
  EXPECT_EQ(g.shownRows(), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(g.footerText("kc_je"), "1,034.70");
  EXPECT_EQ(g.footerText("g_name"), "合计人数：2");

  g.setValue(2, "kc_je", -2000.0);
  EXPECT_EQ(g.footerText("kc_je"), "-765.30");
  g.setFilter(nullptr);
  EXPECT_EQ(g.rowCount(), 5);
  EXPECT_EQ(g.footerText("kc_je"), "-765.20");

  g.clearData();
  EXPECT_EQ(g.footerText("kc_je"), "0.00");
  EXPECT_EQ(g.footerText("kc_sl"), "");  // no rows, no average
  EXPECT_EQ(g.footerText("g_name"), "合计人数：0");
}

// A list that shows a return's amount as a positive figure totals the amounts with their
// sign, held in another field.
TEST(DataGrid, SummaryReadsTheFieldItIsGiven) {
  TDataGrid g;
  g.addColumn("kind", "类型");
  TGridColumn& owed = g.addColumn("wfje", "欠款金额");
  owed.summary().setKind(SummaryKind::Sum);
  g.setData({"kind", "wfje", "wfje_s"}, {{"销售", 90.0, 90.0}, {"退货", 4.0, -4.0}});
  EXPECT_DOUBLE_EQ(g.summaryValue("wfje").toDouble(), 94);
  owed.summary().setField("wfje_s");
  EXPECT_DOUBLE_EQ(g.summaryValue("wfje").toDouble(), 86);
  EXPECT_EQ(g.displayText(1, "wfje"), "4");  // the row keeps its shown figure
}

TEST(DataGrid, YesNoColumnsShowMarksAndCaptionsStayWhole) {
  TDataGrid g;
  g.addColumn("a_name", "用户名称", 80);
  g.addColumn("a_jy", "停用", 10).useCheckMark();
  g.setData({"a_name", "a_jy"}, {{"甲", 1}, {"乙", 0}, {"丙", QString("1")}, {"丁", QVariant()}});
  EXPECT_EQ(g.displayText(0, "a_jy"), "√");
  EXPECT_EQ(g.displayText(1, "a_jy"), "");
  EXPECT_EQ(g.displayText(2, "a_jy"), "√");
  EXPECT_EQ(g.displayText(3, "a_jy"), "");
  // The 10-pixel column is widened to its caption, also after the font grows.
  QHeaderView* h = g.header();
  const int col = g.columnByField("a_jy")->index();
  EXPECT_GE(h->sectionSize(col), h->fontMetrics().horizontalAdvance("停用"));
  QFont big = g.font();
  big.setPointSize(big.pointSize() + 6);
  g.setFont(big);
  EXPECT_GE(h->sectionSize(col), QFontMetrics(big).horizontalAdvance("停用"));
  EXPECT_EQ(g.columnByField("a_jy")->width(), 10);  // the designed width is kept
}

TEST(DataGrid, MinMaxSummariesCompareNumbersByValue) {
  TDataGrid g;
  g.addColumn("v").summary().setKind(SummaryKind::Max);
  g.addColumn("w").summary().setKind(SummaryKind::Min);
  g.setData({"v", "w"}, {{9.0, QStringLiteral("10")}, {10.0, QStringLiteral("9")}, {QVariant(), QStringLiteral("-1")}});
  EXPECT_EQ(g.footerText("v"), "10");
  EXPECT_EQ(g.footerText("w"), "-1");  // "10" < "9" as texts, but these are numbers
}

TEST(DataGrid, GroupingShowsHeadersRowsAndSubtotals) {
  TDataGrid g;
  DesignStockGrid(g);
  FillStock(g);
  g.sortBy("g_sn");
  g.groupBy("ck_name");
  ASSERT_EQ(g.groupCount(), 2);
  EXPECT_EQ(g.groupValueText(0), "分仓");  // groups in ascending order of their value
  EXPECT_EQ(g.groupValueText(1), "总仓");
  EXPECT_EQ(g.groupRows(0), (std::vector<int>{1, 3}));     // sorted by code inside the group
  EXPECT_EQ(g.groupRows(1), (std::vector<int>{2, 0, 4}));
  EXPECT_EQ(g.groupSummaryText(0, "kc_je"), "0.10");
  EXPECT_EQ(g.groupSummaryText(1, "kc_je"), "1,034.70");
  EXPECT_EQ(g.footerText("kc_je"), "1,034.80");  // the footer still covers every row

  // What the view shows: header, rows, subtotal per group.
  using K = TDataGrid::RowKind;
  const std::vector<K> kinds{K::GroupHeader, K::Data, K::Data, K::GroupFooter,
                             K::GroupHeader, K::Data, K::Data, K::Data, K::GroupFooter};
  ASSERT_EQ(g.viewRowCount(), int(kinds.size()));
  for (int i = 0; i < g.viewRowCount(); ++i) EXPECT_EQ(g.viewRowKind(i), kinds[i]) << i;
  EXPECT_EQ(g.view()->model()->rowCount(), 9);
  EXPECT_EQ(Cell(g, 0, "ck_name"), "仓库：分仓（2）");
  EXPECT_EQ(Cell(g, 3, "kc_je"), "0.10");
  EXPECT_EQ(Cell(g, 3, "ck_name"), "小计");
  EXPECT_EQ(Cell(g, 8, "kc_je"), "1,034.70");
  EXPECT_EQ(Cell(g, 5, "g_sn"), "0002");

  // The group text moves with the column shown first.
  g.columnByField("g_name")->setVisualIndex(0);
  EXPECT_EQ(Cell(g, 0, "g_name"), "仓库：分仓（2）");
  EXPECT_EQ(Cell(g, 0, "ck_name"), "");

  // A group row has no data row behind it.
  g.view()->setCurrentIndex(g.view()->model()->index(0, 0));
  EXPECT_EQ(g.currentRow(), -1);
  g.view()->setCurrentIndex(g.view()->model()->index(1, 0));
  EXPECT_EQ(g.currentRow(), 1);

  g.groupBy("");
  EXPECT_EQ(g.groupCount(), 0);
  EXPECT_EQ(g.viewRowCount(), 5);
}

TEST(DataGrid, SortingByValueStableAndFromHeaderClicks) {
  TDataGrid g;
  DesignStockGrid(g);
  FillStock(g);
  g.sortBy("kc_sl");
  EXPECT_EQ(Column(g, "g_sn"), QStringList({"0001", "0005", "0004", "0002", "0003"}));
  g.sortBy("ck_name", Qt::DescendingOrder);  // equal values keep the data order
  EXPECT_EQ(Column(g, "g_sn"), QStringList({"0003", "0002", "0005", "0001", "0004"}));
  // Empty values sort first; the amount held as text ("-200") sorts by value among numbers.
  g.sortBy("kc_je");
  EXPECT_EQ(Column(g, "g_sn"), QStringList({"0001", "0002", "0004", "0005", "0003"}));
  g.sortBy("");
  EXPECT_EQ(Column(g, "g_sn"), QStringList({"0003", "0001", "0002", "0004", "0005"}));

  // A click on a caption sorts ascending, a second click descending.
  const int codeCol = g.columnByField("g_sn")->index();
  Q_EMIT g.header()->sectionClicked(codeCol);
  EXPECT_EQ(g.sortField(), "G_SN");  // the column's field as designed
  EXPECT_EQ(Column(g, "g_sn").first(), "0001");
  Q_EMIT g.header()->sectionClicked(codeCol);
  EXPECT_EQ(g.sortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(Column(g, "g_sn").first(), "0005");
  EXPECT_EQ(g.header()->sortIndicatorSection(), codeCol);
}

TEST(DataGrid, CurrentRowFollowsDataAcrossSortAndFilter) {
  TDataGrid g;
  DesignStockGrid(g);
  std::vector<int> seen;
  g.onCurrentRowChanged = [&](int r) { seen.push_back(r); };
  FillStock(g);
  EXPECT_EQ(g.currentRow(), 0);  // new data: the first row has the focus
  g.setCurrentRow(2);
  EXPECT_EQ(g.currentValue("g_name").toString(), "扳手");
  g.sortBy("g_sn", Qt::DescendingOrder);  // the same row keeps the focus
  EXPECT_EQ(g.currentRow(), 2);
  EXPECT_EQ(g.view()->currentIndex().row(), 3);
  g.setFilter([](int r) { return r != 2; });  // the focused row is filtered out
  EXPECT_EQ(g.currentRow(), -1);
  EXPECT_FALSE(g.currentValue("g_name").isValid());
  EXPECT_EQ(seen, (std::vector<int>{0, 2, -1}));
  g.setFilter(nullptr);
  g.setData({"g_name"}, {});
  EXPECT_EQ(g.currentRow(), -1);
}

TEST(DataGrid, CurrencyColumnEditsKeepItsDecimals) {
  TDataGrid g;
  DesignStockGrid(g);
  FillStock(g);
  QString editedField;
  QVariant editedValue;
  g.onCellEdited = [&](int, const QString& f, const QVariant& v) { editedField = f; editedValue = v; };
  QAbstractItemModel* m = g.view()->model();
  const QModelIndex amount = m->index(0, g.columnByField("kc_je")->index());
  EXPECT_FALSE(m->flags(amount) & Qt::ItemIsEditable);  // read-only until opened for input
  EXPECT_FALSE(m->setData(amount, 5.0));
  g.columnByField("kc_je")->setReadOnly(false);
  ASSERT_TRUE(m->flags(amount) & Qt::ItemIsEditable);
  ASSERT_TRUE(m->setData(amount, QStringLiteral("12.345")));
  EXPECT_DOUBLE_EQ(g.value(0, "kc_je").toDouble(), 12.35);  // two decimals, half away from zero
  EXPECT_EQ(editedField, "kc_je");
  EXPECT_DOUBLE_EQ(editedValue.toDouble(), 12.35);
  EXPECT_EQ(g.footerText("kc_je"), "-187.35");
  EXPECT_FALSE(m->setData(amount, QStringLiteral("abc")));  // refused, value kept
  EXPECT_DOUBLE_EQ(g.value(0, "kc_je").toDouble(), 12.35);
  // Quantity decimals 0 elsewhere do not cut money: a money column with 2 decimals keeps 2.
  g.columnByField("kc_sl")->setDecimalPlaces(0);
  ASSERT_TRUE(m->setData(amount, -7.125));
  EXPECT_DOUBLE_EQ(g.value(0, "kc_je").toDouble(), -7.13);
}

// A load widens a numeric column to its widest figure, its subtotals and its total; a
// column whose figures fit keeps its width, and a width the user drags holds until the
// next load.
TEST(DataGrid, NumericColumnsWidenToTheirFiguresAfterALoad) {
  TDataGrid g;
  DesignStockGrid(g);
  TGridColumn& amt = *g.columnByField("kc_je");
  amt.setWidth(40);
  g.resize(600, 300);
  g.show();
  FillStock(g);
  QApplication::processEvents();
  QHeaderView* h = g.header();
  EXPECT_TRUE(CutGridFigures(&g).isEmpty()) << CutGridFigures(&g).join("\n").toStdString();
  EXPECT_EQ(h->sectionSize(g.columnByField("kc_sl")->index()), 70);
  EXPECT_EQ(amt.width(), 40);  // the set width stays the floor
  const int fitted = h->sectionSize(amt.index());
  EXPECT_GT(fitted, 40);

  const int dragged = h->sectionSizeHint(amt.index()) + 2;  // narrower than the figures, caption whole
  ASSERT_LT(dragged, fitted);
  h->resizeSection(amt.index(), dragged);
  g.sortBy("g_sn");
  EXPECT_EQ(h->sectionSize(amt.index()), dragged);

  // The most negative amount is the widest; grouped, the subtotals are bold.
  g.setData({"ck_name", "g_sn", "g_name", "kc_sl", "kc_je"},
            {{"总仓", "0003", "螺丝", 10.0, -12345.5}, {"总仓", "0002", "扳手", 2.0, 99.0}});
  EXPECT_TRUE(CutGridFigures(&g).isEmpty()) << CutGridFigures(&g).join("\n").toStdString();
  EXPECT_GT(h->sectionSize(amt.index()), fitted);
  g.groupBy("ck_name");
  EXPECT_TRUE(CutGridFigures(&g).isEmpty()) << CutGridFigures(&g).join("\n").toStdString();
}

TEST(DataGrid, LeavingAutoWidthKeepsTheWidthsOnScreen) {
  TDataGrid g;
  g.addColumn("a", "甲", 80);
  g.addColumn("b", "乙", 80);
  g.resize(600, 200);
  g.setAutoColumnWidth(true);
  g.show();
  QApplication::processEvents();
  const int shownA = g.header()->sectionSize(0);
  ASSERT_GT(shownA, 200);  // stretched over the grid
  g.setAutoColumnWidth(false);
  EXPECT_EQ(g.column(0).width(), shownA);
  EXPECT_EQ(g.header()->sectionSize(0), shownA);
  g.column(1).setWidth(50);  // and from now on widths are the user's
  EXPECT_EQ(g.header()->sectionSize(1), 50);
}

// ------------------------------------------------------------------ layouts

namespace {

struct ColumnState {
  QString field, caption;
  int width;
  bool visible;
  bool operator==(const ColumnState&) const = default;
};

std::vector<ColumnState> States(const TDataGrid& g) {
  std::vector<ColumnState> out;
  for (auto* c : g.columnsInOrder()) out.push_back({c->fieldName(), c->caption(), c->width(), c->visible()});
  return out;
}

void PrintTo(const ColumnState& s, std::ostream* os) {
  *os << s.field.toStdString() << "/" << s.caption.toStdString() << "/" << s.width << "/" << s.visible;
}

}  // namespace

TEST(GridLayout, SaveAndLoadRoundTripThroughTheIniFile) {
  QTemporaryDir tmp;
  const QString folder = tmp.filePath("Layout");  // created by the save
  TDataGrid a;
  DesignStockGrid(a);
  FillStock(a);
  a.columnByField("kc_je")->setWidth(155);
  a.columnByField("g_name")->setVisualIndex(0);
  a.columnByField("g_sn")->setVisible(false);
  a.columnByField("ck_name")->setCaption("存放仓库");
  a.sortBy("kc_sl", Qt::DescendingOrder);
  a.groupBy("ck_name");
  // The header (what the user sees and drags) carries the same arrangement.
  EXPECT_EQ(a.header()->visualIndex(a.columnByField("g_name")->index()), 0);
  EXPECT_TRUE(a.header()->isSectionHidden(a.columnByField("g_sn")->index()));
  EXPECT_EQ(a.header()->sectionSize(a.columnByField("kc_je")->index()), 155);

  SetLayoutAdjusting("1");
  {
    DialogScript s;
    SaveGridLayout("kccx", a, folder);
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_EQ(s.lastText(), "布局调整成功！");
    EXPECT_EQ(s.shown()[0].caption, "系统提示");
  }
  EXPECT_EQ(LayoutAdjusting(), "");
  EXPECT_TRUE(QFileInfo::exists(folder + "/kccx.ini"));
  EXPECT_EQ(GridLayoutMenuCaption(), "定义列表布局(&B)");

  TDataGrid b;
  DesignStockGrid(b);
  b.setAutoColumnWidth(true);
  FillStock(b);
  SetLayoutAdjusting("1");
  LoadGridLayout("kccx", b, folder);
  EXPECT_EQ(LayoutAdjusting(), "");
  EXPECT_FALSE(b.autoColumnWidth());
  EXPECT_EQ(States(b), States(a));
  EXPECT_EQ(b.sortField(), "kc_sl");
  EXPECT_EQ(b.sortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(b.groupField(), "ck_name");
  EXPECT_EQ(b.groupRows(1), a.groupRows(1));
  EXPECT_EQ(b.header()->visualIndex(b.columnByField("g_name")->index()), 0);
  EXPECT_TRUE(b.header()->isSectionHidden(b.columnByField("g_sn")->index()));
  EXPECT_EQ(b.header()->sectionSize(b.columnByField("kc_je")->index()), 155);
  // Footer summaries are the form's, not the file's.
  EXPECT_EQ(b.columnByField("kc_je")->summary().kind(), SummaryKind::Sum);
}

TEST(GridLayout, LoadKeepsUnnamedColumnsAndCreatesMissingOnes) {
  QTemporaryDir tmp;
  TDataGrid a;
  a.addColumn("g_name", "商品名称", 120);
  a.addColumn("extra", "附加", 60);
  a.columnByField("extra")->setVisualIndex(0);
  WriteGridLayoutFile(a, GridLayoutFile("x", tmp.path()));

  TDataGrid b;  // designed with another column the file does not know, and without "extra"
  b.addColumn("g_sn", "商品编号", 80);
  b.addColumn("g_name", "名称", 90);
  LoadGridLayout("x", b, tmp.path());
  ASSERT_EQ(b.columnCount(), 3);
  const auto st = States(b);
  EXPECT_EQ(st[0], (ColumnState{"extra", "附加", 60, true}));
  EXPECT_EQ(st[1], (ColumnState{"g_name", "商品名称", 120, true}));
  EXPECT_EQ(st[2], (ColumnState{"g_sn", "商品编号", 80, true}));

  // A missing file leaves the grid as designed (and still clears the flag).
  TDataGrid c;
  c.addColumn("g_sn", "商品编号", 80);
  c.setAutoColumnWidth(true);
  SetLayoutAdjusting("1");
  LoadGridLayout("nothing", c, tmp.path());
  EXPECT_EQ(LayoutAdjusting(), "");
  EXPECT_TRUE(c.autoColumnWidth());
  EXPECT_EQ(States(c), (std::vector<ColumnState>{{"g_sn", "商品编号", 80, true}}));

  // A file that names a sort or group field the grid no longer has is not an error.
  QFile f(GridLayoutFile("old", tmp.path()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[View]\nSortField=gone\nGroupField=gone\n");
  f.close();
  LoadGridLayout("old", c, tmp.path());
  EXPECT_EQ(c.sortField(), "");
  EXPECT_EQ(c.groupField(), "");
}

TEST(GridLayout, UnwritableFolderRaisesAndKeepsTheFlag) {
  QTemporaryDir tmp;
  const QString notAFolder = tmp.filePath("file");
  QFile f(notAFolder);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TDataGrid g;
  g.addColumn("a");
  SetLayoutAdjusting("1");
  DialogScript s;
  EXPECT_THROW(SaveGridLayout("kccx", g, notAFolder + "/Layout"), AppError);
  EXPECT_TRUE(s.shown().empty());  // no success message for a failed save
  EXPECT_EQ(LayoutAdjusting(), "1");
  SetLayoutAdjusting("");
}

TEST(GridLayout, HintDialogAndMenuItemDriveTheAdjustment) {
  QTemporaryDir tmp;
  QString sessionFlag;
  BindLayoutAdjusting(&sessionFlag);
  TDataGrid grid, other;
  grid.addColumn("a");
  other.addColumn("b");
  grid.setAutoColumnWidth(true);
  other.setAutoColumnWidth(true);

  // "退出(Esc)": the grid is switched to free widths all the same, no adjustment pending.
  QTimer::singleShot(0, [] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(TF_GridMsg::instance(), &esc);
  });
  GridLayoutMenuChosen("one", grid, tmp.path());
  EXPECT_FALSE(grid.autoColumnWidth());
  EXPECT_EQ(sessionFlag, "");
  EXPECT_EQ(GridLayoutMenuCaption(), "定义列表布局(&B)");

  // "确定(F5)" (the key): the adjustment is under way.
  QTimer::singleShot(0, [] {
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(TF_GridMsg::instance(), &f5);
  });
  GridLayoutMenuChosen("one", grid, tmp.path());
  EXPECT_EQ(sessionFlag, "1");
  EXPECT_EQ(GridLayoutMenuCaption(), "保存当前列表布局(&B)");
  EXPECT_EQ(TF_GridMsg::instance()->windowTitle(), "列表信息界面布局调整操作提示");

  // The flag is one for the program: choosing the item on another grid saves that grid.
  {
    DialogScript s;
    GridLayoutMenuChosen("two", other, tmp.path());
    EXPECT_EQ(s.lastText(), "布局调整成功！");
  }
  EXPECT_TRUE(QFileInfo::exists(tmp.filePath("two.ini")));
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("one.ini")));
  EXPECT_EQ(sessionFlag, "");

  // Showing the hint clears a pending adjustment; its OK button sets it again.
  sessionFlag = "1";
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(sessionFlag, "");
    TF_GridMsg::instance()->btnOK->click();
  });
  BeginGridLayout(other);
  EXPECT_EQ(sessionFlag, "1");
  EXPECT_FALSE(other.autoColumnWidth());
  BindLayoutAdjusting(nullptr);
  EXPECT_EQ(LayoutAdjusting(), "");  // back on the private copy
}

// ------------------------------------------------------------------ export

namespace {

// The cells of the first sheet of a workbook: "B2" -> text (numbers as written).
QMap<QString, QString> ReadSheetCells(const QString& path) {
  QMap<QString, QString> cells;
  auto read = [&](const QString& name) { return ReadZipEntry(path, name); };
  QStringList shared;
  {
    QXmlStreamReader x(read("xl/sharedStrings.xml"));
    while (!x.atEnd()) {
      if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
        shared << x.readElementText(QXmlStreamReader::IncludeChildElements);
    }
  }
  QXmlStreamReader x(read("xl/worksheets/sheet1.xml"));
  QString ref, type;
  while (!x.atEnd()) {
    if (x.readNext() != QXmlStreamReader::StartElement) continue;
    if (x.name() == u"c") {
      ref = x.attributes().value("r").toString();
      type = x.attributes().value("t").toString();
    } else if (x.name() == u"v") {
      const QString v = x.readElementText();
      cells[ref] = type == u"s" ? shared.value(v.toInt()) : v;
    }
  }
  return cells;
}

QByteArray ZipEntry(const QString& path, const QString& name) { return ReadZipEntry(path, name); }

}  // namespace

TEST(XlsxExport, WritesWhatTheGridShows) {
  QTemporaryDir tmp;
  TDataGrid g;
  DesignStockGrid(g);
  g.columnByField("g_name")->summary().setKind(SummaryKind::Count);
  g.columnByField("g_name")->summary().setPrefix("共计：");
  FillStock(g);
  g.columnByField("g_sn")->setVisible(false);
  g.columnByField("kc_je")->setVisualIndex(0);
  g.sortBy("kc_je", Qt::DescendingOrder);

  // A form offering ".xls" gets a .xlsx workbook.
  const QString written = ExportGridToXlsx(g, tmp.filePath("库存.xls"));
  EXPECT_EQ(written, tmp.filePath("库存.xlsx"));
  ASSERT_TRUE(QFileInfo::exists(written));
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("库存.xls")));

  const auto cells = ReadSheetCells(written);
  // Captions of the visible columns in the order shown; the hidden code column is left out.
  EXPECT_EQ(cells.value("A1"), "金额");
  EXPECT_EQ(cells.value("B1"), "仓库");
  EXPECT_EQ(cells.value("C1"), "商品名称");
  EXPECT_EQ(cells.value("D1"), "数量");
  EXPECT_FALSE(cells.contains("E1"));
  // Rows in the shown order, numbers as numbers (also the one held as text).
  EXPECT_EQ(cells.value("A2"), "1234.5");
  EXPECT_EQ(cells.value("C2"), "螺丝");
  EXPECT_EQ(cells.value("A3"), "0.2");
  EXPECT_EQ(cells.value("A5"), "-200");
  EXPECT_EQ(cells.value("D5"), "2");
  EXPECT_FALSE(cells.contains("A6"));  // the empty amount stays an empty cell
  EXPECT_EQ(cells.value("C6"), "垫片");
  // Footer: the sum as a number, the prefixed count as its text.
  EXPECT_NEAR(cells.value("A7").toDouble(), 1034.8, 1e-9);
  EXPECT_EQ(cells.value("C7"), "共计：4");
  // The money format travels with the numbers.
  QStringList formats;
  QXmlStreamReader styles(ZipEntry(written, "xl/styles.xml"));
  while (!styles.atEnd())
    if (styles.readNext() == QXmlStreamReader::StartElement && styles.name() == u"numFmt")
      formats << styles.attributes().value("formatCode").toString();
  EXPECT_TRUE(formats.contains("\"￥\"#,##0.00;-\"￥\"#,##0.00")) << formats.join(" | ").toStdString();
}

TEST(XlsxExport, GroupedGridWritesGroupRowsAndSubtotals) {
  QTemporaryDir tmp;
  TDataGrid g;
  DesignStockGrid(g);
  FillStock(g);
  g.groupBy("ck_name");
  const auto cells = ReadSheetCells(ExportGridToXlsx(g, tmp.filePath("g.xlsx")));
  EXPECT_EQ(cells.value("A2"), "仓库：分仓（2）");
  EXPECT_EQ(cells.value("C3"), "垫片");
  EXPECT_EQ(cells.value("A5"), "小计");
  EXPECT_NEAR(cells.value("E5").toDouble(), 0.1, 1e-12);
  EXPECT_EQ(cells.value("A6"), "仓库：总仓（3）");
  EXPECT_NEAR(cells.value("E10").toDouble(), 1034.7, 1e-9);  // subtotal of 总仓
  EXPECT_NEAR(cells.value("E11").toDouble(), 1034.8, 1e-9);  // footer
}

TEST(XlsxExport, FileNamesAlwaysEndInXlsx) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/库存", "/tmp/库存.xlsx"},           {"/tmp/库存.xls", "/tmp/库存.xlsx"},
      {"/tmp/库存.XLS", "/tmp/库存.xlsx"},       {"/tmp/库存.xlsx", "/tmp/库存.xlsx"},
      {"/tmp/库存.XLSX", "/tmp/库存.XLSX"},      {"/tmp/库存.", "/tmp/库存.xlsx"},
      {"/tmp/库存.2026.03", "/tmp/库存.2026.03.xlsx"}, {"/tmp/a.txt", "/tmp/a.txt.xlsx"},
  };
  for (const auto& [typed, written] : cases) EXPECT_EQ(XlsxFileName(QString::fromUtf8(typed)), QString::fromUtf8(written));
}

TEST(XlsxExport, SaveDialogOffersWorkbooksAndNamesTheFileWritten) {
  QTemporaryDir tmp;
  TDataGrid g;
  DesignStockGrid(g);
  FillStock(g);
  DialogScript s;
  // A bare name gets its extension, in the dialog's answer and in the file written.
  s.choose(tmp.filePath("库存"));
  const QString chosen = ChooseXlsxFile();
  ASSERT_EQ(s.shown().size(), 1u);
  EXPECT_EQ(s.shown()[0].filter, "Excel 工作簿 (*.xlsx)");
  EXPECT_EQ(chosen, tmp.filePath("库存.xlsx"));
  EXPECT_EQ(ExportGridToXlsx(g, tmp.filePath("库存")), tmp.filePath("库存.xlsx"));
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("库存")));
  EXPECT_EQ(ReadSheetCells(tmp.filePath("库存.xlsx")).value("A1"), "仓库");
  // The dialog only asked about "库存.xls": replacing the existing "库存.xlsx" is asked here.
  s.choose(tmp.filePath("库存.xls"));
  s.answer(MsgResult::No);
  EXPECT_EQ(ChooseXlsxFile(), "");
  EXPECT_TRUE(s.lastText().contains("已存在"));
  s.choose(tmp.filePath("库存.xls"));
  s.answer(MsgResult::Yes);
  EXPECT_EQ(ChooseXlsxFile(), tmp.filePath("库存.xlsx"));
  s.choose("");
  EXPECT_EQ(ChooseXlsxFile(), "");
  EXPECT_EQ(s.pendingAnswers(), 0);
}

TEST(XlsxExport, FailureRaisesAndLeavesNoFile) {
  QTemporaryDir tmp;
  TDataGrid g;
  FillStock(g);
  const QString path = tmp.filePath("no/such/folder/x.xlsx");
  EXPECT_THROW(ExportGridToXlsx(g, path), AppError);
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(XlsxExport, NumberFormatsTranslateToExcel) {
  const std::vector<std::pair<QString, QString>> cases{
      {"￥,0.00;-￥,0.00", "\"￥\"#,##0.00;-\"￥\"#,##0.00"},
      {"#,0.00;-#,0.00", "#,##0.00;-#,##0.00"},
      {"#,0;-#,0", "#,##0;-#,##0"},
      {"#0.00;-#.00", "#0.00;-#.00"},
      {"#;-#", "#;-#"},
      {"#0;-#0", "#0;-#0"},
      {"$,0.0", "\"$\"#,##0.0"},
      {"0.00'元'", "0.00\"元\""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ExcelNumberFormat(in), out) << in.toStdString();
}

// ------------------------------------------------------------------ visual check

TEST(DataGrid, RendersToPng) {
  TDataGrid g;
  DesignStockGrid(g);
  g.columnByField("g_name")->summary().setKind(SummaryKind::Count);
  g.columnByField("g_name")->summary().setPrefix("合计：");
  FillStock(g);
  g.groupBy("ck_name");
  g.resize(560, 320);
  g.show();
  QApplication::processEvents();
  const QImage img = g.grab().toImage();
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), int(560 * img.devicePixelRatio()));
  const QString out = QDir(QCoreApplication::applicationDirPath()).filePath("../datagrid.png");
  EXPECT_TRUE(img.save(out)) << out.toStdString();
}

// A total or its prefix set after the figures were loaded (a statistics window names its
// footers once the query ran) widens its column too: the total is never drawn cut.
TEST(DataGrid, AFooterTotalSetAfterTheLoadWidensItsColumn) {
  TDataGrid g;
  g.addColumn("g_name", "商品名称", 120);
  TGridColumn& profit = g.addColumn("gl_lr", "毛利", 40);
  profit.setDisplayFormat(QStringLiteral("#,##0.00"));
  g.resize(600, 300);
  g.show();
  g.setData({"g_name", "gl_lr"}, {{"实木餐桌", 9.5}, {"餐椅", 8.5}, {"书柜", 999999.4}});
  QApplication::processEvents();
  profit.summary().setKind(SummaryKind::Sum);
  QApplication::processEvents();
  EXPECT_EQ(g.footerText("gl_lr"), "1,000,017.40");
  EXPECT_TRUE(CutGridFigures(&g).isEmpty()) << CutGridFigures(&g).join("\n").toStdString();
  profit.summary().setPrefix(QStringLiteral("合计："));
  QApplication::processEvents();
  EXPECT_TRUE(CutGridFigures(&g).isEmpty()) << CutGridFigures(&g).join("\n").toStdString();
}
