// The shared pieces of every import: number cells, reading a workbook, the column binding
// kept per operator, the template workbooks.
#include <QDir>
#include <QFile>

#include "common/testdb.h"
#include "imports/importkit.h"
#include "imports/importfixture.h"
#include "platform/apperror.h"
#include "platform/excelfixture.h"

// Checks the helpers that the workbook imports have in common, from a single cell up to a whole
// sheet. A sheet is read first, then BindImportColumns stores one row per column in tzb_importchk,
// and a TImportColumns built from the same sheet looks up cells through that stored binding.
// Binding and row list belong to the logged-in operator, so the session decides what a call sees.
// Failures to read a workbook arrive as AppError with a text meant for the user.
TEST(ImportNumberTest, ReadsPlainAndFullWidthNumbersAndRefusesTheRest) {
  struct Case {
    const char* cell;
    bool ok;
    double value;
  };
  // The literal with the UTF-8 ideographic space is split before the 7, because a hex escape takes
  // in every hex digit that follows it. A number with a unit behind it is refused as a whole
  // instead of being cut to 12, and 1e400 is refused because it overflows a double.
  const Case cases[] = {{"12.5", true, 12.5},     {" 3 ", true, 3},        {"１２．５", true, 12.5},
                        {"－２", true, -2},       {"\xE3\x80\x80" "7", true, 7}, {"", false, 0},
                        {"abc", false, 0},        {"12元", false, 0},      {"inf", false, 0},
                        {"1e400", false, 0}};
  for (const Case& c : cases) {
    // The starting value differs from every expected result, so a call that returns true without
    // storing a number is caught.
    double v = -99;
    EXPECT_EQ(ImportNumber(QString::fromUtf8(c.cell), &v), c.ok) << c.cell;
    if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.cell;
  }
}

TEST_F(ImportTest, AFileThatIsNoWorkbookIsReportedPlainly) {
  QFile f(tmp.filePath("fake.xlsx"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("this is not a workbook");
  f.close();
  // One path exists but holds plain text, the other names no file at all. Both must end in the
  // same message.
  for (const QString& path : {f.fileName(), tmp.filePath("missing.xls")}) {
    try {
      ReadImportSheet(path);
      FAIL() << "no error for " << path.toStdString();
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), kImportNotExcel);
    }
  }
}

TEST_F(ImportTest, HeadersBindToCatalogueCaptionsAndTheLastColumnOfAFieldWins) {
  // The caption 商品名称 appears in columns 0 and 3. Both are bound to g_name, and the lookup below
  // must give 乙 from column 3, not 甲.
  const ExcelSheet sheet = ReadImportSheet(book("b.xlsx", {{"商品名称", "别的列", "单位", "商品名称"},
                                                           {"甲", "x", "个", "乙"}}));
  BindImportColumns(QStringLiteral("tzb_goods"), sheet.columns);
  TQuery q;
  OpenQuery(q, QStringLiteral("select i_fieldid, i_sele, a_name from tzb_importchk order by id"));
  // One row per column is stored, the unknown header and the repeated caption included, so four
  // headers give four rows.
  ASSERT_EQ(q.recordCount(), 4);
  EXPECT_EQ(q.text("i_fieldid"), "g_name");
  EXPECT_EQ(q.integer("i_sele"), 1);
  EXPECT_EQ(q.text("a_name"), "admin");
  q.next();
  EXPECT_EQ(q.text("i_fieldid"), "");  // unknown header: unbound and unticked
  EXPECT_EQ(q.integer("i_sele"), 0);

  TImportColumns cols(sheet);
  EXPECT_EQ(cols.cell(sheet.rows[0], "g_name"), "乙");
  EXPECT_EQ(cols.cell(sheet.rows[0], "dw_name"), "个");
  // A field without a column reads as an empty cell and raises no error, so callers need bound()
  // to tell a missing column from a blank cell.
  EXPECT_FALSE(cols.bound("g_sptm"));
  EXPECT_EQ(cols.cell(sheet.rows[0], "g_sptm"), "");

  // Unticking a column takes its field away; choosing a field ticks it again.
  const qint64 unitRow = QueryValue("select id from tzb_importchk where i_fieldid='dw_name'").toLongLong();
  // The row is addressed by its id, which still finds it once its field is changed. A new
  // TImportColumns is built for each check, since the binding has changed after cols was made.
  SetImportColumnTicked(unitRow, false);
  EXPECT_FALSE(TImportColumns(sheet).bound("dw_name"));
  SetImportColumnField(unitRow, "tzb_goods", "单位");
  EXPECT_TRUE(TImportColumns(sheet).bound("dw_name"));
}

TEST_F(ImportTest, TwoOperatorsKeepTheirOwnBindingAndRowList) {
  BindImportColumns(QStringLiteral("tzb_khxx"), {"客户名称"});
  AddImportRow("甲", true);
  LoginAs("100002", "lisi", "100002");
  // Clearing as the second operator must leave the first operator's binding and rows in place. The
  // counts at the end depend on it.
  ClearImportBinding();
  ClearImportRows();
  BindImportColumns(QStringLiteral("tzb_khxx"), {"联系人"});
  AddImportRow("乙", true);
  EXPECT_EQ(ImportRowIds().size(), 1u);
  SetAllImportRowsSelected(false);
  LoginAs("100001", "admin", "100001");
  // Back as the first operator, the list still has its own single row, and that row is still
  // selected although the other operator deselected everything on their side.
  ASSERT_EQ(ImportRowIds().size(), 1u);
  EXPECT_TRUE(ImportRowSelected(ImportRowIds()[0]));
  EXPECT_EQ(RowCount("tzb_importchk", "a_name='admin' and i_fieldid='kh_name'"), 1);
  EXPECT_EQ(RowCount("tzb_importchk"), 2);
}

TEST_F(ImportTest, TemplateIsWrittenOnceWithItsHeaders) {
  // The returned path is the one that later reads use. The second call passes other headers, and
  // the unchanged columns afterwards show that the existing file was not rewritten.
  const QString path = EnsureImportTemplate(QStringLiteral("客户模板.xlsx"), {"客户名称", "联系人"});
  EXPECT_TRUE(path.endsWith(QStringLiteral("模板文件/客户模板.xlsx")));
  EXPECT_EQ(ReadImportSheet(path).columns, QStringList({"客户名称", "联系人"}));
  // An existing workbook (perhaps edited by the user) is left alone.
  EnsureImportTemplate(QStringLiteral("客户模板.xlsx"), {"别的"});
  EXPECT_EQ(ReadImportSheet(path).columns, QStringList({"客户名称", "联系人"}));
}

TEST(ImportSummaryTest, CountsInTheirOrder) {
  // The counts run total, imported, failed, cancelled: 5 = 3 + 1 + 1. Without the fourth argument
  // the cancelled part is left out of the text altogether, as in the next check.
  EXPECT_EQ(ImportSummary(5, 3, 1, 1), "导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败1条\r\n\r\n取消导入1条");
  EXPECT_EQ(ImportSummary(2, 2, 0), "导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条");
}

TEST_F(ImportTest, XlsWorkbooksAreReadAndAPasswordIsNamed) {
  // Cells are given as row, column and value, with row 0 as the header, so two data rows remain
  // after reading.
  const std::vector<XlsFixtureSheet> sheets = {
      {"商品", {{0, 0, QString("编号")}, {0, 1, QString("名称")}, {0, 2, QString("单价")},
                {1, 0, QString("G1")}, {1, 1, QString("铅笔")}, {1, 2, 2.5},
                {2, 0, QString("G2")}, {2, 1, QString("=A1")}, {2, 2, 7.0, XlsFixtureCell::Kind::Formula}}}};
  ASSERT_TRUE(WriteXlsWorkbook(tmp.filePath("p.xls"), sheets));
  const ExcelSheet s = ReadImportSheet(tmp.filePath("p.xls"));
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].value(2), "2.5");
  EXPECT_EQ(s.rows[1].value(2), "7");  // a formula gives its computed value

  // The same sheets are written with password protection. The message must name the password,
  // which sets this case apart from a file that is no workbook.
  ASSERT_TRUE(WriteXlsWorkbook(tmp.filePath("secret.xls"), sheets, {true}));
  try {
    ReadImportSheet(tmp.filePath("secret.xls"));
    FAIL();
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().contains("密码保护")) << e.message().toStdString();
  }
}

TEST_F(ImportTest, AnEmptySheetListsNothing) {
  const ExcelSheet s = ReadImportSheet(book("empty.xlsx", {}));
  EXPECT_TRUE(s.rows.empty());
}
