// New goods from a workbook bound by header, and the positional imports of prices, shelves
// and extra units.
#include "base/session.h"
#include "common/onnextwrite.h"
#include "common/rightslogins.h"
#include "common/testdb.h"
#include "imports/goodsimport.h"
#include "imports/importfixture.h"
#include "ledger/ledgercheck.h"
#include "platform/apperror.h"

namespace {

// Fixture for adding new goods: a test writes a workbook, binds its headers, lists its rows and
// then hands the same sheet and options to ImportGoods, which works on the rows as listed and
// leaves a status on them.
class GoodsImportTest : public ImportTest {
protected:
  // Binds the sheet's headers and lists its rows, as the dialog's steps do.
  ExcelSheet prepare(const std::vector<QVariantList>& rows, const TGoodsImportOptions& opt, bool all = true) {
    // The first inner list is the header row, so data row 1 is the second list.
    const ExcelSheet sheet = ReadImportSheet(book("goods.xlsx", rows));
    // The order matters: clearing first keeps headers bound for an earlier sheet of the same test
    // from applying to this one, and listing needs the binding, since without a bound name column
    // it lists nothing.
    ClearImportBinding();
    BindImportColumns("tzb_goods", sheet.columns);
    ListGoodsRows(sheet, opt, all);
    return sheet;
  }
  // classSn and classKey must describe the same class: 1000 goes with key 2 here, as 1001 goes
  // with 7 further down. Fields not set keep the struct's defaults, so a test sets uniqueName,
  // uniqueBarcode or autoCode itself.
  static TGoodsImportOptions inDefaultClass() {
    TGoodsImportOptions o;
    o.classSn = "1000";
    o.classKey = 2;
    o.warehouseSn = "100001";
    return o;
  }
};

}  // namespace

TEST_F(GoodsImportTest, ImportsRowsWithOpeningStockAndReportsEachRow) {
  TGoodsImportOptions opt = inDefaultClass();
  opt.uniqueName = true;
  const ExcelSheet sheet =
      prepare({{"商品名称", "单位", "预设进价", "预设售价", "期初库存", "商品类型", "规格型号", "备注", "无关列"},
               {"可乐", "瓶", 2.5, 3.0, 10.0, "成品", "500ml", "冰", "x"},
               {"", "瓶", 1.0, 1.0, 1.0, "", "", "", ""},           // no name: neither listed nor imported
               {"雪碧", "", 2.0, 3.0, 1.0, "", "", "", ""},          // no unit
               {"芬达", "瓶", "二元", 3.0, 1.0, "", "", "", ""},      // price is no number
               {"可乐", "瓶", 2.5, 3.0, 1.0, "成品", "", "", ""},     // name taken by row 1
               {"矿泉水", "瓶", "", "", "", "饮品", "500ml", "", ""}},  // unknown type, empty numbers
              opt);
  // Six data rows go in and the one without a name is dropped at listing, so seen counts 5 below,
  // made up of 2 imported and 3 failed.
  EXPECT_EQ(ImportRowIds().size(), 5u);
  const TImportCount n = ImportGoods(sheet, opt);
  EXPECT_EQ(n.seen, 5);
  EXPECT_EQ(n.imported, 2);
  EXPECT_EQ(n.failed, 3);
  // There is one status per listed row, in workbook order. A row imported under the default type
  // carries that note instead of 导入成功, so a failure is told by the prefix 导入失败 and not by the lack
  // of the success text.
  EXPECT_EQ(ImportStatuses(), QStringList({"导入成功", "导入失败,单位不能为空!", "导入失败,预设进价必须为数字!",
                                     "导入失败,商品名称已经存在!", "类型未定义,默认为其他"}));

  TQuery g;
  OpenQuery(g, "select * from tzb_goods where g_name='可乐'");
  ASSERT_EQ(g.recordCount(), 1);
  EXPECT_EQ(g.text("gc_sn"), "1000");
  EXPECT_DOUBLE_EQ(g.num("g_jj"), 2.5);
  // The sheet has no column for g_cbj; it starts out as the purchase price of 2.5.
  EXPECT_DOUBLE_EQ(g.num("g_cbj"), 2.5);
  EXPECT_DOUBLE_EQ(g.num("g_kc"), 10);
  EXPECT_EQ(g.text("gg_name"), "500ml");
  // g_jm is not in the sheet either: it is made from the name, the pinyin initials of Ke Le giving
  // KL.
  EXPECT_EQ(g.text("g_jm"), "KL");
  EXPECT_EQ(QueryScalar("select g_lx from tzb_goods where g_name='矿泉水'"), "其他");
  // Automatic codes of one class follow each other.
  const QStringList codes = {QueryScalar("select g_sn from tzb_goods where g_name='可乐'"),
                             QueryScalar("select g_sn from tzb_goods where g_name='矿泉水'")};
  // The two imported rows are the first and the last listed, with three refused rows between them.
  // A difference of 1 therefore also shows that a refused row uses up no code.
  EXPECT_EQ(codes[1].toLongLong(), codes[0].toLongLong() + 1);
  // Opening stock, also for a quantity of 0, and books that a fresh walk agrees with.
  EXPECT_EQ(RowCount("tzb_kcsp", "ck_sn='100001' and g_sn in (?,?)", {codes[0], codes[1]}), 2);
  // The opening value is quantity times purchase price: 10 x 2.5 = 25.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_flag='qc' and g_sn=? and gl_sl=10 and gl_je=25", {codes[0]}), 1);
  // The empty number cells of 矿泉水 count as 0 and do not refuse the row, which still gets its
  // opening row.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_flag='qc' and g_sn=? and gl_sl=0", {codes[1]}), 1);
  // Both imported rows name 500ml, yet the specification is stored once.
  EXPECT_EQ(RowCount("tzb_ggxh", "gg_name='500ml'"), 1);
  // CheckLedgers returns a list of disagreements, so empty means the books agree; the joined text
  // shows them when the check fails.
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

// A workbook's opening stock is kept at the quantity decimals, in the goods' stock as in the
// opening rows, so that the books agree.
TEST_F(GoodsImportTest, OpeningStockKeepsTheQuantityDecimals) {
  // Set before the rows are read and imported, because the rounding follows the session's setting.
  Session().QtyDecimals = 2;
  const ExcelSheet sheet = prepare({{"商品名称", "单位", "预设进价", "期初库存"},
                                    {"细一", "瓶", 2.0, 1.2345},
                                    {"细二", "瓶", 3.0, 0.0049}},
                                   inDefaultClass());
  EXPECT_EQ(ImportGoods(sheet, inDefaultClass()).imported, 2);
  // At two decimals 1.2345 becomes 1.23 and 0.0049 becomes 0, so the second row is imported with
  // no stock at all.
  EXPECT_DOUBLE_EQ(QueryNumber("select g_kc from tzb_goods where g_name='细一'"), 1.23);
  EXPECT_DOUBLE_EQ(QueryNumber("select g_kc from tzb_goods where g_name='细二'"), 0);
  // The stock rows must hold the same rounded figures as g_kc; a 1.2345 kept unrounded in one of
  // them would be counted here.
  EXPECT_EQ(RowCount("tzb_kcsp", "kc_sl not in (1.23, 0)"), 0);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(GoodsImportTest, NegativePricesAndStockAreRefusedAndTheLowerLimitIsWhole) {
  ExecSql("insert into tzb_goods (g_sn, g_name, dw_name) values ('OLD', '旧', '个')");
  // EXTRA stands only in tzb_goodstm and not in the item's own g_sptm, so 戊 is refused only if the
  // barcode check looks in both places.
  ExecSql("insert into tzb_goodstm (g_sn, g_sptm) values ('OLD', 'EXTRA')");
  TGoodsImportOptions opt = inDefaultClass();
  opt.uniqueBarcode = true;
  const ExcelSheet sheet = prepare({{"商品名称", "单位", "预设进价", "期初库存", "一级价格", "最低库存", "商品条码"},
                                    {"甲", "个", -5.0, 10.0, "", "", ""},
                                    {"乙", "个", 2.0, -1.0, "", "", ""},
                                    {"丙", "个", 2.0, 1.0, -0.5, "", ""},
                                    {"丁", "个", 2.0, 1.0, "", 3.6, ""},
                                    {"戊", "个", 2.0, 1.0, "", "", "EXTRA"}},  // another goods item's extra barcode
                                   opt);
  const TImportCount n = ImportGoods(sheet, opt);
  EXPECT_EQ(n.imported, 1);
  // Each refusal names the column at fault, and rows are judged one by one: 丁 is imported although
  // its neighbours on both sides fail. The sheet has no type column, which gives 丁 the same note
  // as an unknown type.
  EXPECT_EQ(ImportStatuses(), QStringList({"导入失败,预设进价不能为负数!", "导入失败,期初库存不能为负数!",
                                     "导入失败,一级价格不能为负数!", "类型未定义,默认为其他",
                                     "导入失败,商品条码已经存在!"}));
  // 3.6 is stored as 4, so the limit is rounded to the nearest whole number and not cut to 3.
  EXPECT_EQ(QueryScalar("select g_zdkc from tzb_goods where g_name='丁'"), "4");
  // Had 甲 been let through, its opening row would hold 10 x -5 = -50.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_je < 0 or gl_sl < 0"), 0);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

// A figure beyond the money columns' range, or an opening value made of two figures within it
// that no money column holds, is refused before anything of the row is written.
TEST_F(GoodsImportTest, FiguresAndOpeningValuesBeyondTheMoneyRangeAreRefused) {
  TGoodsImportOptions opt = inDefaultClass();
  // Each row tries another edge. 甲 has figures whose product overflows a double, 乙 has two
  // acceptable figures whose product is 1e8 x 1e8 = 1e16, and 丙 has exactly 1e15, which is already
  // too large.
  const ExcelSheet sheet = prepare({{"商品名称", "单位", "预设进价", "期初库存", "预设售价"},
                                    {"甲", "个", 1e200, 1e200, ""},
                                    {"乙", "个", 1e8, 1e8, ""},
                                    {"丙", "个", 2.0, 1.0, 1e15},
                                    {"丁", "个", 2.0, 3.0, 4.0}},
                                   opt);
  const TImportCount n = ImportGoods(sheet, opt);
  EXPECT_EQ(n.imported, 1);
  // 甲 is refused for its price, so the single figures are checked before the opening value is made
  // of them; only 乙 gets as far as the message about the value.
  EXPECT_EQ(ImportStatuses(), QStringList({"导入失败,预设进价不是有效的数值!", "导入失败,期初金额不是有效的数值!",
                                     "导入失败,预设售价不是有效的数值!", "类型未定义,默认为其他"}));
  EXPECT_EQ(RowCount("tzb_goods", "g_name in ('甲','乙','丙')"), 0);
  // The one opening row is that of 丁, so the refused rows left none behind.
  EXPECT_EQ(RowCount("tzb_goodslist"), 1);
  EXPECT_EQ(RowCount("tzb_goodslist", "abs(gl_je) >= 1e15 or abs(gl_zje) >= 1e15 or abs(gl_kczje) >= 1e15"), 0);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(GoodsImportTest, ClassPerRowCodesAndUnselectedRows) {
  TGoodsImportOptions opt;
  // With an empty classSn the class comes from the 商品类别 column, looked up by name; an empty or
  // unknown name refuses the row.
  opt.classSn = "";  // the root: each row names its class
  opt.classKey = 1;
  // Codes are now taken from the 商品编码 column, and one is made only where that cell is empty.
  opt.autoCode = false;
  // An empty barcode is no duplicate: 庚 is imported although 乙, imported before it, has none
  // either.
  opt.uniqueBarcode = true;
  opt.warehouseSn = "100001";
  const ExcelSheet sheet = prepare({{"商品编码", "商品名称", "单位", "商品类别", "商品条码"},
                                    {"A1", "甲", "个", "默认类别", "690001"},
                                    {"", "乙", "个", "默认类别", ""},         // empty code: next code of its class
                                    {"A3", "丙", "个", "", ""},
                                    {"A4", "丁", "个", "没有的类别", ""},
                                    {"A1", "戊", "个", "默认类别", ""},      // code taken by row 1
                                    {"A6", "己", "个", "默认类别", "690001"},  // barcode taken by row 1
                                    {"A7", "庚", "个", "默认类别", ""},
                                    {"A8", "辛", "个", "默认类别", ""}},      // both without barcode
                                   opt);
  // Rows can be unselected only after listing, as the ids come from there. The last row, 辛, is
  // taken out; it counts as cancelled and its status stays empty.
  SetImportRowSelected(ImportRowIds().back(), false);
  const TImportCount n = ImportGoods(sheet, opt);
  EXPECT_EQ(ImportStatuses(), QStringList({"类型未定义,默认为其他", "类型未定义,默认为其他", "导入失败,商品类别不能为空!",
                                     "导入失败,商品类别不存在!", "导入失败,商品编号已经存在!",
                                     "导入失败,商品条码已经存在!", "类型未定义,默认为其他", ""}));
  // The counts cover all eight listed rows: 甲, 乙 and 庚 are imported, 辛 is cancelled, and 丙, 丁, 戊
  // and 己 fail.
  EXPECT_EQ(n.imported, 3);
  EXPECT_EQ(n.cancelled, 1);
  EXPECT_EQ(n.failed, 4);
  // The class name 默认类别 from the cell was turned into the class code 1000.
  EXPECT_EQ(QueryScalar("select gc_sn from tzb_goods where g_sn='A1'"), "1000");
  // The code made for the empty cell has eight characters, unlike the short ones given in the
  // sheet.
  EXPECT_EQ(QueryScalar("select g_sn from tzb_goods where g_name='乙'").size(), 8);
}

// Without a class column the import does not throw: it runs, and each row is refused with the text
// used for an empty class cell.
TEST_F(GoodsImportTest, RootClassWithoutClassColumnRefusesEveryRow) {
  TGoodsImportOptions opt;
  opt.classSn = "";
  opt.warehouseSn = "100001";
  const ExcelSheet sheet = prepare({{"商品名称", "单位"}, {"甲", "个"}, {"乙", "个"}}, opt);
  const TImportCount n = ImportGoods(sheet, opt);
  EXPECT_EQ(n.failed, 2);
  EXPECT_EQ(ImportStatuses(), QStringList({"导入失败,商品类别不能为空!", "导入失败,商品类别不能为空!"}));
}

TEST_F(GoodsImportTest, NothingListedOrAFailureHalfwayWritesNothing) {
  const TGoodsImportOptions opt = inDefaultClass();
  // No name column bound: nothing is listed, and the import refuses.
  const ExcelSheet unnamed = prepare({{"名字", "单位"}, {"甲", "个"}}, opt);
  EXPECT_TRUE(ImportRowIds().empty());
  try {
    ImportGoods(unnamed, opt);
    // FAIL() leaves the test at once if nothing was thrown, so the second half does not start from
    // an unexpected import.
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), kImportNoData);
  }
  // A write that fails on the second row takes the first row back with it.
  const ExcelSheet sheet = prepare({{"商品名称", "单位"}, {"甲", "个"}, {"乙", "个"}}, opt);
  // Compared with the count taken beforehand, so the check does not depend on which goods the test
  // database starts with.
  const int goodsBefore = RowCount("tzb_goods");
  // The trigger lets 甲 in and aborts on 乙, so the failure comes when a whole row has already been
  // written.
  ExecSql("create trigger no_yi before insert on tzb_goods when new.g_name='乙' begin select raise(abort, 'x'); end");
  EXPECT_ANY_THROW(ImportGoods(sheet, opt));
  EXPECT_EQ(RowCount("tzb_goods"), goodsBefore);
  EXPECT_EQ(RowCount("tzb_kcsp"), 0);
  EXPECT_EQ(RowCount("tzb_goodslist"), 0);
  // The statuses go back as well: 甲 shows none, although it was handled before the failure.
  EXPECT_EQ(ImportStatuses(), QStringList({"", ""}));
}

TEST_F(GoodsImportTest, AWorkbookReadRowByRowImportsAndAChangedOneIsRefusedWhole) {
  const TGoodsImportOptions opt = inDefaultClass();
  const QString path = book("streamed.xlsx", {{"商品名称", "单位", "预设进价"}, {"甲", "个", 1.5}, {"", "个", 1.0}, {"乙", "箱", 2.0}});
  // The header is there at once, while the rows are read from the file by the listing and again by
  // the import. That is why the file must stay the same between the two.
  const ExcelRows streamed = OpenImportSheet(path);
  EXPECT_EQ(streamed.columns(), QStringList({"商品名称", "单位", "预设进价"}));
  ClearImportBinding();
  BindImportColumns("tzb_goods", streamed.columns());
  // Two of three rows are listed. The nameless one lies between them on purpose, so that positions
  // among the listed rows and in the file differ.
  EXPECT_EQ(ListGoodsRows(streamed, opt, true), 2);
  const TImportCount n = ImportGoods(streamed, opt);
  EXPECT_EQ(n.imported, 2);
  // Price 2 and unit 箱 belong to the file's third data row. Had the import simply taken the second
  // one, 乙 would have got 1 and 个.
  EXPECT_DOUBLE_EQ(QueryValue("select g_jj from tzb_goods where g_name='乙'").toDouble(), 2);
  EXPECT_EQ(QueryScalar("select dw_name from tzb_goods where g_name='乙'"), "箱");

  // The workbook is saved again between listing and importing: the listed rows no longer
  // stand for its rows, so nothing of it is imported.
  const ExcelRows listed = OpenImportSheet(book("changed.xlsx", {{"商品名称", "单位"}, {"丙", "个"}}));
  // The binding made for the first workbook is still in force and serves this one, as both begin
  // with 商品名称 and 单位.
  ListGoodsRows(listed, opt, true);
  // Writing under the same name replaces the file that listed was opened on.
  book("changed.xlsx", {{"商品名称", "单位"}, {"丁", "个"}, {"戊", "个"}});
  const int goodsBefore = RowCount("tzb_goods");
  try {
    ImportGoods(listed, opt);
    FAIL();
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith("Excel文件在打开后已被修改")) << e.message().toStdString();
  }
  EXPECT_EQ(RowCount("tzb_goods"), goodsBefore);
  // There is a single empty status: listing 丙 replaced the rows of the first workbook, and the
  // refusal marked nothing.
  EXPECT_EQ(ImportStatuses(), QStringList({""}));
}

// ---------------------------------------------------------------- prices, shelves, extra units

namespace {

// Fixture for the imports that change goods already there. They bind no headers and read columns
// by position, which is why the factor column can be headed 转换系数 in one test and 系数 in another.
// Each row's outcome is kept in a staging table that results() reads.
class GoodsChangeTest : public ImportTest {
protected:
  // The figures matter to the tests below: purchase price 2 and retail price 6 are what a unit's
  // factor multiplies, 个 is the base unit, and G1-TM and G2-TM are barcodes already taken.
  GoodsChangeTest() {
    for (const char* sn : {"G1", "G2"})
      ExecSql("insert into tzb_goods (g_sn, g_name, dw_name, g_jj, g_sj, g_sj1, g_lsj, g_cbj, g_pjjj, g_scjj, g_sj2, "
              "g_sj3, g_sj4, g_sj5, g_zhxs, g_sptm) values (?, ?, '个', 2, 5, 4, 6, 2, 2, 2, 0, 0, 0, 0, 1, ?)",
              {sn, QString(sn) == "G1" ? "铅笔" : "橡皮", QString(sn) + "-TM"});
  }
  // Gives each staged row of admin as "mark:text" in workbook order. ghs_sn holds the mark: 0 can
  // be imported, 2 is refused, and 1 stands for a name that does not match the code, which is not
  // imported either.
  static QStringList results(const QString& table, const QString& textColumn) {
    QStringList out;
    TQuery q;
    OpenQuery(q, "select ghs_sn, " + textColumn + " from " + table + " where a_name='admin' order by id");
    for (; !q.eof(); q.next()) out << q.text("ghs_sn") + ":" + q.text(textColumn);
    return out;
  }
};

}  // namespace

TEST_F(GoodsChangeTest, PricesOfExistingGoodsOnly) {
  const ExcelSheet sheet = ReadImportSheet(book("p.xlsx", {{"编号", "名称", "单价"},
                                                           {"G1", "铅笔", 7.5},
                                                           {"NO", "没有", 1.0},
                                                           {"G2", "橡皮", ""},
                                                           {"G2", "橡皮", "abc"},
                                                           {"G2", "橡皮", -1.0},
                                                           {"G2", "橡皮", 1e300},
                                                           {"G2", "橡皮", "1e300"},
                                                           {"G2", "橡皮", 1e16},
                                                           {"G2", "橡皮", "８"}}));
  // The price is chosen by its display name, 零售价 standing for g_lsj. The refused rows for G2 do
  // not keep its last row from being imported.
  const TImportCount n = ImportGoodsPrices(sheet, "零售价");
  EXPECT_EQ(n.seen, 9);
  EXPECT_EQ(n.imported, 2);
  // The range check covers numbers given as text too, as "1e300" shows, and the full-width ８ is
  // read as 8.
  EXPECT_EQ(results("tzb_tempspxf", "t_zp"),
            QStringList({"0:可顺利导入", "2:商品不存在", "2:单价不能为空", "2:单价必须为数字", "2:单价不能为负数",
                         "2:单价不是有效的数值", "2:单价不是有效的数值", "2:单价不是有效的数值", "0:可顺利导入"}));
  EXPECT_DOUBLE_EQ(QueryNumber("select g_lsj from tzb_goods where g_sn='G1'"), 7.5);
  EXPECT_DOUBLE_EQ(QueryNumber("select g_lsj from tzb_goods where g_sn='G2'"), 8);
  EXPECT_DOUBLE_EQ(QueryNumber("select g_sj from tzb_goods where g_sn='G1'"), 5);
  // A choice that is not one of the known price names throws; it is not used as a column name.
  EXPECT_ANY_THROW(ImportGoodsPrices(sheet, "g_sj; drop table tzb_goods"));
}

TEST_F(GoodsChangeTest, PriceChoicesFollowTheSwitches) {
  Session().GradePricesEnabled = "0";
  Session().RetailPriceEnabled = "0";
  Session().LabourCostEnabled = "0";
  EXPECT_EQ(GoodsPriceChoices(), QStringList({"预设售价", "预设进价"}));
  Session().RetailPriceEnabled = "1";
  Session().GradePricesEnabled = "1";
  // The labour cost stays switched off, so the eight are the two basic prices, the retail price
  // and five grade prices, matching g_sj1 to g_sj5.
  EXPECT_EQ(GoodsPriceChoices().size(), 8);
  EXPECT_EQ(GoodsPriceChoices().last(), "零售价");
  EXPECT_EQ(GoodsPriceColumn("三级批发价"), "g_sj3");
}

// The goods list's imports change goods: each asks the list's right (qtcz 1) of the account as
// it stands when it writes, and a refused one leaves the goods as they were.
TEST_F(GoodsChangeTest, TheImportsAskTheGoodsListsRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  // The sheets are read beforehand, so that each lambda below holds nothing but the import call
  // under test.
  const ExcelSheet prices = ReadImportSheet(book("p.xlsx", {{"编号", "名称", "单价"}, {"G1", "铅笔", 7.5}}));
  const ExcelSheet shelves = ReadImportSheet(book("k.xlsx", {{"编号", "名称", "库位"}, {"G1", "", "A-01"}}));
  const ExcelSheet units = ReadImportSheet(book("u.xlsx", {{"编号", "名称", "单位", "转换系数", "条码"}, {"G1", "铅笔", "新单位", 12.0, ""}}));
  // Staging extra units belongs in this list although it gives no goods item a unit yet, because
  // it already writes new unit names. The snapshot function lets the state of the database be
  // compared around a refusal.
  rl::ExpectTheRightAskedInsideEachWrite(
      "qtcz", 1, MenuRefusalText("商品信息管理！"),
      rl::RaisingWrites({{"ImportGoodsPrices", [&] { ImportGoodsPrices(prices, "零售价"); }},
                         {"ImportGoodsShelves", [&] { ImportGoodsShelves(shelves); }},
                         {"StageExtraUnits (adds its units to the list)", [&] { StageExtraUnits(units); }}}),
      [] { return DatabaseSnapshot(); });
}

TEST_F(GoodsChangeTest, ShelvesAreSetEvenWithoutAShelfRow) {
  const ExcelSheet sheet =
      ReadImportSheet(book("k.xlsx", {{"编号", "名称", "库位"}, {"G1", "", "A-01"}, {"G2", "", ""}, {"NO", "", "B"}}));
  // The name cell is empty in each row, and G1 is still imported: the code alone decides. An empty
  // shelf cell is refused, so this import cannot be used to clear a shelf.
  const TImportCount n = ImportGoodsShelves(sheet);
  EXPECT_EQ(n.imported, 1);
  EXPECT_EQ(results("tzb_tempspxf", "t_zp"), QStringList({"0:可顺利导入", "2:库位不能为空", "2:商品不存在"}));
  EXPECT_EQ(QueryScalar("select hj_name from tzb_goods where g_sn='G1'"), "A-01");
}

TEST_F(GoodsChangeTest, ExtraUnitsAreCheckedThenWrittenWithPricesTimesTheFactor) {
  // G1 already has 盒 with factor 5 and price 10, so the first row of the workbook has something to
  // replace.
  ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_zhxs, g_jj) values ('G1', '盒', 5, 10)");
  const ExcelSheet sheet = ReadImportSheet(book("u.xlsx", {{"编号", "名称", "单位", "系数", "条码"},
                                                           {"G1", "铅笔", "盒", 12.0, ""},
                                                           {"G1", "铅笔", "箱", 1.0, ""},
                                                           {"G1", "铅笔", "箱", 0.0, ""},
                                                           {"G1", "铅笔", "箱", -2.0, ""},
                                                           {"G1", "铅笔", "箱", "一打", ""},
                                                           {"G1", "铅笔", "包", "1.00", ""},
                                                           {"G2", "别名", "箱", 10.0, ""},
                                                           {"G2", "橡皮", "个", 10.0, ""},
                                                           {"G2", "橡皮", "新单位", 10.0, "G1-TM"},
                                                           {"NO", "", "袋", 3.0, ""},
                                                           {"G1", "铅笔", "车", 1e300, ""},
                                                           {"G1", "铅笔", "船", 1e20, ""}}));
  const TImportCount n = StageExtraUnits(sheet);
  EXPECT_EQ(n.seen, 12);
  // The ten are nine rows marked 2 and the one marked 1, so a name mismatch counts as failed.
  EXPECT_EQ(n.failed, 10);
  EXPECT_EQ(results("tzb_tempspxf2", "ts_note"),
            QStringList({"0:可顺利导入", "2:转换系数不能为0或1", "2:转换系数不能为零或负数", "2:转换系数不能为零或负数",
                         "2:转换系数必须为数字", "0:可顺利导入", "1:商品名称和编号不一致", "2:单位不能重复",
                         "2:商品条码已存在", "2:商品不存在", "2:转换系数不是有效的数值", "2:转换系数不是有效的数值"}));
  // Unit names are added to the list at the check, whatever the row's mark.
  EXPECT_EQ(RowCount("tzb_dw", "dw_name in ('箱','新单位','袋')"), 3);
  EXPECT_EQ(RowCount("tzb_goodsdw"), 1);  // nothing written before the import

  // The second step takes its rows from the staging table and writes those marked 0.
  EXPECT_EQ(ImportStagedExtraUnits(), 2);
  TQuery q;
  OpenQuery(q, "select * from tzb_goodsdw where g_sn='G1' and dw_name='盒'");
  ASSERT_EQ(q.recordCount(), 1);  // replaced, not added
  EXPECT_DOUBLE_EQ(q.num("g_zhxs"), 12);
  // Prices are worked out anew from the goods item: 2 x 12 = 24 replaces the old 10, and the
  // retail price becomes 6 x 12 = 72.
  EXPECT_DOUBLE_EQ(q.num("g_jj"), 24);
  EXPECT_DOUBLE_EQ(q.num("g_lsj"), 72);
  EXPECT_EQ(RowCount("tzb_goodsdw", "g_sn='G2'"), 0);
  // A successful import empties the staging table, refused rows included.
  EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
  EXPECT_EQ(QueryScalar("select dw_name2 from tzb_goods where g_sn='G1'"), "盒");
}

// A workbook that gives a goods item the same extra unit twice: the first row counts, the
// second is refused and marked instead of silently replacing it. Another goods item may use
// the unit, and a refused row does not hold it.
TEST_F(GoodsChangeTest, TheSameExtraUnitTwiceInOneWorkbookIsRefusedTheSecondTime) {
  const ExcelSheet sheet = ReadImportSheet(book("u.xlsx", {{"编号", "名称", "单位", "系数", "条码"},
                                                           {"G1", "铅笔", "打", 0.0, ""},
                                                           {"G1", "铅笔", "打", 10.0, ""},
                                                           {"G1", "铅笔", "打", 12.0, ""},
                                                           {"G2", "橡皮", "打", 12.0, ""}}));
  const TImportCount n = StageExtraUnits(sheet);
  // At this step imported counts the rows marked 0; no unit is written until
  // ImportStagedExtraUnits.
  EXPECT_EQ(n.imported, 2);
  EXPECT_EQ(n.failed, 2);
  EXPECT_EQ(results("tzb_tempspxf2", "ts_note"),
            QStringList({"2:转换系数不能为零或负数", "0:可顺利导入", "2:单位不能重复", "0:可顺利导入"}));
  EXPECT_EQ(ImportStagedExtraUnits(), 2);
  // 10 comes from the second row, the first one accepted, and was not overwritten by the 12 of the
  // third.
  EXPECT_EQ(QueryScalar("select g_zhxs from tzb_goodsdw where g_sn='G1' and dw_name='打'"), "10");
  EXPECT_EQ(QueryScalar("select g_zhxs from tzb_goodsdw where g_sn='G2' and dw_name='打'"), "12");
}

TEST_F(GoodsChangeTest, OneBarcodeOneGoodsAlsoWithinTheWorkbookAndAUnitNeedsAName) {
  const ExcelSheet sheet = ReadImportSheet(book("u.xlsx", {{"编号", "名称", "单位", "系数", "条码"},
                                                           {"G1", "铅笔", "盒", 12.0, "BOX"},
                                                           {"G2", "橡皮", "盒", 10.0, "BOX"},  // the row above has it
                                                           {"G2", "橡皮", "", 10.0, ""}}));
  const TImportCount n = StageExtraUnits(sheet);
  EXPECT_EQ(n.failed, 2);
  // BOX is not yet stored with any goods when the second row is checked, so the check must also
  // look at the rows staged before it. The unit 盒 itself is no clash, as the two rows are for
  // different goods.
  EXPECT_EQ(results("tzb_tempspxf2", "ts_note"),
            QStringList({"0:可顺利导入", "2:商品条码已存在", "2:单位不能为空"}));
  EXPECT_EQ(ImportStagedExtraUnits(), 1);
  EXPECT_EQ(RowCount("tzb_goodsdw", "g_sptm='BOX'"), 1);
  // coalesce counts a null unit name along with an empty one.
  EXPECT_EQ(RowCount("tzb_goodsdw", "coalesce(dw_name,'')=''"), 0);
}

// The reading found barcode TM9 free; before the import another goods item took it (here as an
// extra barcode). The import looks again inside its transaction and writes nothing.
TEST_F(GoodsChangeTest, ABarcodeTakenAfterTheReadingRefusesTheImportWhole) {
  // The row for G2 is sound and comes first, so the empty tzb_goodsdw below shows that it is not
  // written ahead of the refusal.
  const ExcelSheet sheet = ReadImportSheet(book("u.xlsx", {{"编号", "名称", "单位", "系数", "条码"},
                                                           {"G2", "橡皮", "盒", 10.0, ""},
                                                           {"G1", "铅笔", "盒", 12.0, "TM9"}}));
  EXPECT_EQ(StageExtraUnits(sheet).failed, 0);
  ExecSql("insert into tzb_goodstm (g_sn, g_sptm) values ('G2', 'TM9')");
  try {
    ImportStagedExtraUnits();
    ADD_FAILURE() << "a barcode taken meanwhile was written";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith("商品条码已存在：TM9")) << e.message().toStdString();
  }
  EXPECT_EQ(RowCount("tzb_goodsdw"), 0);
  // Both staged rows are still there after the refusal, unlike after a successful import.
  EXPECT_EQ(RowCount("tzb_tempspxf2", "a_name='admin'"), 2);
}

// The warehouse or class the import was given is deleted at another workstation as the import
// begins: the import is refused inside its write, and no goods, stock or opening row names
// what no longer exists.
TEST_F(GoodsImportTest, AWarehouseOrClassDeletedMeanwhileRefusesTheImport) {
  TGoodsImportOptions opt = inDefaultClass();
  opt.warehouseSn = "100003";
  opt.classSn = "1001";
  // Must equal the gc_key of the class row inserted in the loop.
  opt.classKey = 7;
  const struct {
    const char* deletes;
    const char* refusal;
  } cases[] = {{"delete from tzb_ckxx where ck_sn='100003'", "该仓库不存在，可能已被其他操作员删除！"},
               {"delete from tzb_goodsclass where gc_sn='1001'", "该类别已被删除，请重新选择类别！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deletes);
    // Each pass puts both rows back, since the pass before may have deleted one. Deleting first
    // avoids a second copy of the row that survived.
    ExecSql("delete from tzb_ckxx where ck_sn='100003'");
    ExecSql("delete from tzb_goodsclass where gc_sn='1001'");
    ExecSql("insert into tzb_ckxx (ck_sn, ck_name) values ('100003', '空仓库')");
    ExecSql("insert into tzb_goodsclass (gc_sn, gc_name, gc_key, gc_pid, gc_cid) values ('1001', '饮料', 7, 1, 7)");
    const ExcelSheet sheet = prepare({{"商品名称", "单位", "预设进价", "期初库存"}, {"甲", "个", 2.0, 50.0}, {"乙", "个", 1.0, 30.0}}, opt);
    // A second connection to the same database file plays the other workstation.
    TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
    // Armed only after prepare(), so that the listing cannot set it off and the deletion falls
    // into the import. Being declared after other, it is also destroyed before it.
    OnNextWrite meanwhile(*F_DataModule, other, [&] { ExecSql(QString::fromLatin1(c.deletes)); });
    try {
      ImportGoods(sheet, opt);
      ADD_FAILURE() << "imported";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
    }
    // Shows that the deletion really took place during the import, and that the refusal was not
    // caused by something else.
    EXPECT_TRUE(meanwhile.fired());
    EXPECT_EQ(RowCount("tzb_goods", "g_name in ('甲','乙')"), 0);
    EXPECT_EQ(RowCount("tzb_kcsp", "ck_sn='100003'"), 0);
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_flag='qc'"), 0);
    EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
  }
}
