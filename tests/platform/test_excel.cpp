/*
 * Checks the Excel reader by building workbooks in temporary folders, reading them back as text
 * and comparing headings, rows and error messages. Some workbooks come from libxlsxwriter. Others
 * are zip packages put together from the XML constants below, or .xls files from the fixture
 * helpers, so that each oddity can be placed exactly. The constants are tied together by position:
 * cells refer to shared strings and styles by index, and the package parts find each other through
 * relationship targets. Whole-sheet reading, row streaming and the import through the data module
 * are all held to the same sample table, and two tests lower the process-wide limits or choose a
 * workbook and put that state back.
 */
#include "platform/excelread.h"
#include "platform/apperror.h"
#include "platform/excelfixture.h"

#include "common/testdb.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <functional>
#include <optional>

namespace {

// Runs the call and turns its outcome into text, so a test can compare success and failure alike.
// Only AppError is caught: any other exception escapes to the test framework and fails the test.
// The marker for success is compared literally further down, so both places must change together.
QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    return e.message();
  }
  return QStringLiteral("<no error>");
}

// Returns an empty array when the file cannot be opened. An empty but readable file still gives a
// 32-byte hash, so an empty result means failure and nothing else.
QByteArray Digest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Truncating matters because some tests write one path several times, and a shorter file must not
// keep the tail of the longer one. A short write counts as failure.
bool WriteBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A workbook as a spreadsheet program writes it: shared strings (or inline strings in
// constant-memory mode), a blank cell in the middle, a date, a boolean, formulas with
// their results, an empty row, a formatted but empty cell far outside the data, and a
// second sheet whose data starts at B2.
bool WriteSampleXlsx(const QString& path, bool inlineStrings) {
  // In constant-memory mode libxlsxwriter flushes a row as soon as a later one is begun, so cells
  // must be written from the top row down. Keep that order when adding cells, or they are lost in
  // the inline variant only.
  lxw_workbook_options opt{};
  opt.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &opt);
  if (!wb) return false;
  lxw_format* dateFmt = workbook_add_format(wb);
  format_set_num_format(dateFmt, "yyyy-mm-dd");
  lxw_format* stampFmt = workbook_add_format(wb);
  format_set_num_format(stampFmt, "yyyy/m/d h:mm");
  // A display format must not leak into the text read: 12.5 under this format shows as 12.50 in a
  // spreadsheet, yet the expected text is "12.5".
  lxw_format* moneyFmt = workbook_add_format(wb);
  format_set_num_format(moneyFmt, "#,##0.00");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);

  lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
  const char* head[] = {"编码", "名称", "单价", "数量", "日期", "备注"};
  for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), head[c], bold);
  worksheet_write_string(ws, 1, 0, "A001", nullptr);
  worksheet_write_string(ws, 1, 1, "苹果", nullptr);
  worksheet_write_number(ws, 1, 2, 12.5, moneyFmt);
  worksheet_write_number(ws, 1, 3, 3, nullptr);
  // With the time at midnight the serial number has no fraction, and the expected text is the date
  // alone. The stamp in the next row has 12:30 and must come back with its time.
  lxw_datetime day = {2024, 3, 15, 0, 0, 0};
  worksheet_write_datetime(ws, 1, 4, &day, dateFmt);
  worksheet_write_string(ws, 1, 5, "  含空格 ", nullptr);
  // row 3: the name (B3) is left out
  worksheet_write_string(ws, 2, 0, "A002", nullptr);
  // Column 1 was skipped in this row, so the reader has to go by the cell's reference. Counting
  // cells instead would move this price under the name heading.
  worksheet_write_number(ws, 2, 2, 1234567.89, nullptr);
  worksheet_write_number(ws, 2, 3, 0.1, nullptr);
  lxw_datetime stamp = {2024, 3, 15, 12, 30, 0};
  worksheet_write_datetime(ws, 2, 4, &stamp, stampFmt);
  worksheet_write_string(ws, 2, 5, "注：红色", nullptr);
  // Thirteen digits do not fit in 32 bits and must be read without an exponent, as happens with
  // barcodes kept as numbers.
  worksheet_write_number(ws, 3, 0, 6901234567890.0, nullptr);
  worksheet_write_boolean(ws, 3, 1, 1, nullptr);
  // libxlsxwriter does not calculate; the last argument is stored as the formula's result. It is
  // given as 12.5 * 3 = 37.5, and the reader is expected to return that stored value.
  worksheet_write_formula_num(ws, 3, 2, "=C2*D2", nullptr, 37.5);
  worksheet_write_number(ws, 3, 3, -0.25, nullptr);
  // Column 4 is left out before this cell, so the expected row has an empty date between "-0.25"
  // and the formula's text.
  worksheet_write_formula_str(ws, 3, 5, "=\"公\"&\"式\"", nullptr, "公式");
  // row 5 stays empty, row 6 has data again
  worksheet_write_string(ws, 5, 0, "A003", nullptr);
  // The library drops a blank cell that has no format, so one is passed to get K21 into the file.
  // Were that cell counted as data, the table would grow from 6 to 11 columns and from 5 to 20
  // rows below the heading.
  worksheet_write_blank(ws, 20, 10, moneyFmt);

  lxw_worksheet* ws2 = workbook_add_worksheet(wb, "Sheet2");
  worksheet_write_string(ws2, 1, 1, "名称", nullptr);
  worksheet_write_string(ws2, 1, 3, "数", nullptr);
  worksheet_write_string(ws2, 2, 1, "梨", nullptr);
  worksheet_write_number(ws2, 3, 3, 7, nullptr);
  lxw_format* timeFmt = workbook_add_format(wb);
  format_set_num_format(timeFmt, "h:mm");
  // Year, month and day of zero give a bare time: 8:30 is stored as about 0.354 of a day and has
  // to read as "08:30:00", without a date in front.
  lxw_datetime morning = {0, 0, 0, 8, 30, 0};
  worksheet_write_datetime(ws2, 3, 1, &morning, timeFmt);
  // Closing is what assembles the file and frees the workbook with its sheets and formats, so none
  // of the pointers above may be used afterwards.
  return workbook_close(wb) == LXW_NO_ERROR;
}

// The first row of the used range supplies the headings, so it is kept apart from the data rows.
const QStringList kGoodsColumns = {"编码", "名称", "单价", "数量", "日期", "备注"};
// Every row is filled up to the six headings, and the empty sheet row stays as six empty strings.
// Dropping it would shift the record count that the import test compares with this table.
const std::vector<QStringList> kGoodsRows = {
    {"A001", "苹果", "12.5", "3", "2024-03-15", "  含空格 "},
    {"A002", "", "1234567.89", "0.1", "2024-03-15 12:30:00", "注：红色"},
    {"6901234567890", "TRUE", "37.5", "-0.25", "", "公式"},
    {"", "", "", "", "", ""},
    {"A003", "", "", "", "", ""},
};

// Shared by the shared-string and inline-string variants, which differ inside the package but must
// read the same.
void ExpectSample(const QString& path) {
  EXPECT_EQ(ExcelSheetNames(path), QStringList({"商品", "Sheet2"}));
  const ExcelSheet goods = ReadExcelSheet(path, "商品");
  EXPECT_EQ(goods.columns, kGoodsColumns);
  EXPECT_EQ(goods.rows, kGoodsRows);

  // The used range starts at B2; an empty heading gets the column's position as name.
  const ExcelSheet second = ReadExcelSheet(path, "Sheet2");
  // The number in a made-up heading counts from the left edge of the used range, not from column
  // A. The range is B to D, so the unnamed column C is second and becomes F2.
  EXPECT_EQ(second.columns, QStringList({"名称", "F2", "数"}));
  EXPECT_EQ(second.rows, std::vector<QStringList>({{"梨", "", ""}, {"08:30:00", "", "7"}}));
}

// The workbook part sits at an unusual path. The reader can find it only by following this
// relationship, not by assuming a fixed folder.
const QByteArray kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/wb.xml"/>)"
    R"(</Relationships>)";
// Both namespaces use unusual prefixes, so elements and the id attribute must be matched by
// namespace or local name. The date1904 flag shifts the dates of every package built on this
// constant: serial 1 becomes 1904-01-02.
const QByteArray kWorkbook =
    R"(<?xml version="1.0"?><x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<x:workbookPr date1904="1"/><x:sheets><x:sheet name="数据" sheetId="1" rel:id="r7"/>)"
    R"(<x:sheet name="坏" sheetId="2" rel:id="r8"/></x:sheets></x:workbook>)";
// The targets are spelled in three ways: absolute from the package root, relative to the
// workbook's folder, and relative with a step up. All must resolve to parts below book/, which is
// how the zip entries are named in the tests.
const QByteArray kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="r7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/sheets/data.xml"/>)"
    R"(<Relationship Id="r8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/bad.xml"/>)"
    R"(<Relationship Id="r9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
    R"(<Relationship Id="r10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="../book/styles.xml"/>)"
    R"(</Relationships>)";
// Cells refer to these entries by index, 0 to 2, so new ones belong at the end. In the last entry
// the line break inside the raw literal is part of the data: together with the escaped carriage
// return it yields "\r\n".
const QByteArray kStrings =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>代码</t></si>)"
    R"(<si><r><rPr><b/></rPr><t>品</t></r><r><t xml:space="preserve">名 </t></r><rPh sb="0" eb="1"><t>ピン</t></rPh></si>)"
    R"(<si><t>一行_x000D_
二行</t></si></sst>)";
// A cell's style number indexes cellXfs alone: 0 plain, 1 a date, 2 a custom number, 3 a time of
// day, 4 elapsed time. The xf under cellStyleXfs is a trap. If it were counted too, each index
// would be off by one and style 2 would turn the number 5 into a date. The custom formats are
// split over two numFmts blocks, and both must be collected.
const QByteArray kStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="170" formatCode="&quot;第&quot;0&quot;号&quot;"/></numFmts>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
    R"(<numFmts count="1"><numFmt numFmtId="171" formatCode="[h]:mm:ss"/></numFmts>)"
    R"(<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="170"/><xf numFmtId="20"/>)"
    R"(<xf numFmtId="171"/></cellXfs></styleSheet>)";
// Rows and cells without references, as some writers leave them out.
const QByteArray kDataSheet =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c><v>1</v></c></row>)"
    R"(<row><c><v>0012</v></c><c t="inlineStr"><is><t>内联</t></is></c><c s="2"><v>5</v></c></row>)"
    R"(<row r="4"><c r="B4" t="s"><v>2</v></c><c r="C4" s="1"><v>1</v></c></row>)"
    R"(</sheetData></worksheet>)";

}  // namespace

TEST(ExcelRead, XlsxWithSharedAndInlineStrings) {
  QTemporaryDir dir;
  // The same cells are stored once through the shared string table and once inside the sheet,
  // which takes the reader through both kinds of string cell.
  for (bool inlineStrings : {false, true}) {
    SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
    const QString path = dir.filePath(inlineStrings ? "inline.xlsx" : "shared.xlsx");
    ASSERT_TRUE(WriteSampleXlsx(path, inlineStrings));
    ExpectSample(path);
  }
}

// A name matches without regard to case and with a trailing dollar sign. An empty name is an error
// and does not fall back to the first sheet.
TEST(ExcelRead, SheetNamesMatchIgnoringCaseAndDollar) {
  QTemporaryDir dir;
  const QString path = dir.filePath("b.xlsx");
  ASSERT_TRUE(WriteSampleXlsx(path, false));
  // Asking by value() gives an empty string when there are no columns, so a failed match shows up
  // as a mismatch and not as a crash.
  EXPECT_EQ(ReadExcelSheet(path, "sheet2").columns.value(0), "名称");
  EXPECT_EQ(ReadExcelSheet(path, "Sheet2$").columns.value(0), "名称");
  EXPECT_EQ(ErrorOf([&] { ReadExcelSheet(path, "Sheet3"); }), "Excel文件中没有工作表：Sheet3");
  EXPECT_EQ(ErrorOf([&] { ReadExcelSheet(path, ""); }), "Excel文件中没有工作表：");
}

TEST(ExcelRead, XlsxFromOtherWriters) {
  QTemporaryDir dir;
  const QString path = dir.filePath("other.xlsx");
  ASSERT_TRUE(WriteStoredZip(path, {{"_rels/.rels", kRootRels},
                                    {"book/wb.xml", kWorkbook},
                                    {"book/_rels/wb.xml.rels", kWorkbookRels},
                                    {"book/strings.xml", kStrings},
                                    {"book/styles.xml", kStyles},
                                    {"book/sheets/data.xml", kDataSheet},
                                    {"book/sheets/bad.xml", "<worksheet><sheetData><row><c>"}}));
  // The broken sheet is listed as well: the names come from the workbook part, and a sheet's own
  // XML matters only when that sheet is read.
  EXPECT_EQ(ExcelSheetNames(path), QStringList({"数据", "坏"}));
  const ExcelSheet s = ReadExcelSheet(path, "数据");
  // Rich-text runs are joined and phonetic hints dropped; _x000D_ is a carriage return;
  // a custom number format with quoted letters is no date; the 1904 date system counts
  // from 1904-01-01.
  EXPECT_EQ(s.columns, QStringList({"代码", "品名 ", "1"}));
  // The first two rows carry no number and count as 1 and 2, the next says 4, so an empty row 3
  // appears between them. The unnumbered cells fill columns from A in the same way, and 0012 is
  // read as the number 12.
  EXPECT_EQ(s.rows, std::vector<QStringList>({{"12", "内联", "5"}, {"", "", ""}, {"", "一行\r\n二行", "1904-01-02"}}));
  EXPECT_TRUE(ErrorOf([&] { ReadExcelSheet(path, "坏"); }).startsWith("Excel文件已损坏或格式不正确："));

  // Two cells at opposite corners of the sheet would need billions of blanks.
  QByteArray corners = kDataSheet;
  // XFD is column 16384, so the range from A1 would hold 1048576 * 16384, about 17 billion cells,
  // although only a handful are stored. The reader has to refuse by the size of the range before
  // making any blanks.
  corners.replace("<row r=\"4\">", "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row><row r=\"4\">");
  ASSERT_TRUE(WriteStoredZip(path, {{"_rels/.rels", kRootRels},
                                    {"book/wb.xml", kWorkbook},
                                    {"book/_rels/wb.xml.rels", kWorkbookRels},
                                    {"book/strings.xml", kStrings},
                                    {"book/sheets/data.xml", corners}}));
  EXPECT_EQ(ErrorOf([&] { ReadExcelSheet(path, "数据"); }), "Excel工作表的数据太多，无法读取：数据");
}

TEST(ExcelRead, XlsWorkbook) {
  QTemporaryDir dir;
  const QString path = dir.filePath("old.XLS");
  // Fixture cells are given as row, column and value, counted from zero. Column 2 is never filled,
  // so it gets the heading F3 and an empty text in each row.
  ASSERT_TRUE(WriteXlsWorkbook(path, {{"商品",
                                       {{0, 0, QString("编码")}, {0, 1, QString("名称")}, {0, 3, QString("单价")},
                                        {1, 0, QString("A001")}, {1, 1, QString("苹果")}, {1, 3, 12.5},
                                        {2, 0, 6901234567890.0}, {2, 3, -0.1}, {3, 1, QString("梨")}}},
                                      {"Sheet2", {{2, 1, QString("x")}}}}));
  EXPECT_EQ(ExcelSheetNames(path), QStringList({"商品", "Sheet2"}));
  const ExcelSheet s = ReadExcelSheet(path, "商品");
  EXPECT_EQ(s.columns, QStringList({"编码", "名称", "F3", "单价"}));
  EXPECT_EQ(s.rows, std::vector<QStringList>({{"A001", "苹果", "", "12.5"},
                                              {"6901234567890", "", "", "-0.1"},
                                              {"", "梨", "", ""}}));
  const ExcelSheet second = ReadExcelSheet(path, "sheet2");
  // The only cell lies at row 2, column 1. The used range is that single cell, which serves as the
  // heading and leaves no data rows.
  EXPECT_EQ(second.columns, QStringList({"x"}));
  EXPECT_TRUE(second.rows.empty());
  EXPECT_EQ(ErrorOf([&] { ReadExcelSheet(path, "Sheet3"); }), "Excel文件中没有工作表：Sheet3");
}

// The format has to be recognised from the content. Going by the extension would send each of
// these files to the wrong reader and report it as damaged.
TEST(ExcelRead, WorkbookUnderTheOtherExtensionStillReads) {
  QTemporaryDir dir;
  const QString xlsxAsXls = dir.filePath("really-xlsx.xls");
  ASSERT_TRUE(WriteSampleXlsx(xlsxAsXls, false));
  EXPECT_EQ(ReadExcelSheet(xlsxAsXls, "商品").rows, kGoodsRows);
  const QString xlsAsXlsx = dir.filePath("really-xls.xlsx");
  ASSERT_TRUE(WriteXlsWorkbook(xlsAsXlsx, {{"S", {{0, 0, QString("a")}, {1, 0, 2.0}}}}));
  EXPECT_EQ(ReadExcelSheet(xlsAsXlsx, "S").rows, std::vector<QStringList>({{"2"}}));
}

TEST(ExcelRead, MissingDamagedAndForeignFiles) {
  QTemporaryDir dir;
  QByteArray noise(3000, '\0');
  for (char& c : noise) c = char(QRandomGenerator::global()->bounded(256));
  noise[0] = 'x';  // not by chance a zip or compound-file signature
  QByteArray xlsx, xls;
  {
    const QString p = dir.filePath("good.xlsx");
    ASSERT_TRUE(WriteSampleXlsx(p, false));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    xlsx = f.readAll();
    // Built in memory, without a file of its own, because the table below only needs the bytes to
    // cut them short.
    xls = MakeXlsWorkbook({{"S", {{0, 0, QString("a")}}}});
  }
  const ZipParts package = {{"_rels/.rels", kRootRels},           {"book/wb.xml", kWorkbook},
                            {"book/_rels/wb.xml.rels", kWorkbookRels}, {"book/strings.xml", kStrings},
                            {"book/styles.xml", kStyles},            {"book/sheets/data.xml", kDataSheet}};
  ZipParts badIndex = package;
  // The string table has entries 0 to 2, so 99 points past its end. The edit relies on the sheet
  // being the last part in the package list.
  badIndex.back().second.replace("<v>2</v>", "<v>99</v>");  // no such shared string
  // Stored entries are not compressed, so the XML text can be found and altered directly in the
  // finished archive. Both texts are 6 bytes in UTF-8, which keeps all sizes and offsets valid.
  QByteArray badCrc = MakeStoredZip(package);
  badCrc.replace("<t>代码</t>", "<t>XYZ码</t>");  // same length, so only the checksum tells

  struct Case {
    const char* file;
    // No value and an empty array are different cases: the first leaves the file missing, the
    // second creates a file of zero bytes, and they must give different messages.
    std::optional<QByteArray> bytes;  // the file's content; none: no file
    const char* message;
    bool namesFail;  // the sheet list alone already fails
    // The default is enough where the file fails before any sheet is looked up. Cases that fail
    // inside the sheet must name the real one, or they would only report a missing sheet.
    const char* sheet = "S";
  };
  // Half an .xlsx has lost the zip directory, which stands at the end of the archive. The readme
  // case is a sound zip with no workbook in it. The last two have an intact workbook part, so the
  // sheet list still succeeds and only reading the sheet fails.
  const std::vector<Case> cases = {
      {"missing.xlsx", {}, "无法打开Excel文件：", true},
      {"missing.xls", {}, "无法打开Excel文件：", true},
      {"noise.xlsx", noise, "Excel文件已损坏或格式不正确：", true},
      {"noise.xls", noise, "Excel文件已损坏或格式不正确：", true},
      {"empty.xlsx", QByteArray(), "Excel文件已损坏或格式不正确：", true},
      {"half.xlsx", xlsx.left(xlsx.size() / 2), "Excel文件已损坏或格式不正确：", true},
      {"half.xls", xls.left(1024), "Excel文件已损坏或格式不正确：", true},
      {"readme.xlsx", MakeStoredZip({{"readme.txt", "hello"}}), "Excel文件已损坏或格式不正确：", true},
      {"badindex.xlsx", MakeStoredZip(badIndex), "Excel文件已损坏或格式不正确：", false, "数据"},
      {"badcrc.xlsx", badCrc, "Excel文件已损坏或格式不正确：", false, "数据"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(c.file);
    if (c.bytes) ASSERT_TRUE(WriteBytes(path, *c.bytes));
    const QString readError = ErrorOf([&] { ReadExcelSheet(path, c.sheet); });
    EXPECT_TRUE(readError.startsWith(c.message)) << readError.toStdString();
    // The message has to name the file at its end, which is why the prefixes in the table stop at
    // the colon.
    EXPECT_TRUE(readError.endsWith(QFileInfo(path).fileName())) << readError.toStdString();
    const QString namesError = ErrorOf([&] { ExcelSheetNames(path); });
    // Where the list fails too, the two messages must be identical, so a user sees the same reason
    // whichever call comes first.
    if (c.namesFail)
      EXPECT_EQ(namesError, readError);
    else
      EXPECT_EQ(namesError, "<no error>");
  }
}

TEST(ExcelRead, ReadingLeavesTheFileUntouched) {
  QTemporaryDir dir;
  const QString xlsx = dir.filePath("keep.xlsx");
  const QString xls = dir.filePath("keep.xls");
  ASSERT_TRUE(WriteSampleXlsx(xlsx, false));
  ASSERT_TRUE(WriteXlsWorkbook(xls, {{"S", {{0, 0, QString("a")}, {1, 0, 1.5}}}}));
  for (const QString& path : {xlsx, xls}) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray before = Digest(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    // Without this check, two failed reads would give two empty digests and compare as equal.
    ASSERT_FALSE(before.isEmpty());
    for (const QString& name : ExcelSheetNames(path)) ReadExcelSheet(path, name);
    EXPECT_EQ(Digest(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    // Hidden files are counted too, since a lock or temporary file may carry a leading dot. The
    // two workbooks are all the folder may hold.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no lock or temp files
  }
}

TEST(ExcelRead, NumberText) {
  // The text hides binary rounding, so 0.1 + 0.2 gives "0.3", and negative zero loses its sign.
  // Whole numbers stay in plain digits at 1e15, while 1e25 takes an exponent.
  const std::vector<std::pair<double, QString>> cases = {
      {12, "12"},          {12.5, "12.5"},        {-0.25, "-0.25"},
      {0.1, "0.1"},        {0.1 + 0.2, "0.3"},    {1234567.89, "1234567.89"},
      {6901234567890.0, "6901234567890"},         {1e15, "1000000000000000"},
      {0.0000001, "0.0000001"},                   {-0.0, "0"},
      {100, "100"},        {2.675, "2.675"},      {1e25, "1e+25"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(ExcelNumberText(v), text) << v;
}

// The chosen workbook is state kept between calls: opening a sheet throws before one is set and
// again after it is closed. Closing at the end also keeps the choice from reaching later tests.
TEST(ExcelRead, ImportSheetThroughTheDataModule) {
  TestDb db(false);
  const QString path = db.dir().file("goods.xlsx");
  ASSERT_TRUE(WriteSampleXlsx(path, false));
  EXPECT_THROW(OpenExcelSheet("商品"), AppError);  // no workbook chosen yet
  SetExcelFile(path);
  TQuery& q = OpenExcelSheet("商品");
  // The empty sheet row counts as a record, so the query holds five.
  ASSERT_EQ(q.recordCount(), int(kGoodsRows.size()));
  EXPECT_EQ(q.text("名称"), "苹果");
  EXPECT_EQ(q.num("单价"), 12.5);
  // The second record has no name cell, and the field must read as empty text.
  q.next();
  EXPECT_EQ(q.text("名称"), "");
  EXPECT_THROW(OpenExcelSheet("没有"), AppError);
  CloseExcelFile();
  EXPECT_THROW(OpenExcelSheet("商品"), AppError);
}

namespace {

// Lowers the reader's limits for one test.
class LimitsGuard {
public:
  // The old limits are copied in the initializer, before the body overwrites them. ExcelLimits()
  // hands out the one shared object, so the change holds for every read until the guard is
  // destroyed.
  LimitsGuard(qint64 cells, qint64 partBytes) : saved_(ExcelLimits()) {
    ExcelLimits().maxCells = cells;
    ExcelLimits().maxPartBytes = partBytes;
  }
  // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
  ~LimitsGuard() { ExcelLimits() = saved_; }

private:
  // Held by value: a reference would follow the lowered limits and leave nothing to restore.
  ExcelReadLimits saved_;
};

// Wraps worksheet XML in a package where it is the sheet named "数据". It brings along the 1904 date
// system, the three shared strings and styles 0 to 4, so cells in the tests can use those indexes.
ZipParts PackageWithSheet(const QByteArray& sheet) {
  return {{"_rels/.rels", kRootRels},         {"book/wb.xml", kWorkbook},
          {"book/_rels/wb.xml.rels", kWorkbookRels}, {"book/strings.xml", kStrings},
          {"book/styles.xml", kStyles},          {"book/sheets/data.xml", sheet}};
}

QByteArray SheetXml(const QByteArray& rows) {
  return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         rows + "</sheetData></worksheet>";
}

}  // namespace

TEST(ExcelRead, XlsFormulaResultsBooleansAndErrorsReadAsShown) {
  using K = XlsFixtureCell::Kind;
  QTemporaryDir dir;
  const QString path = dir.filePath("computed.xls");
  const double day = 45366;  // 2024-03-15
  // Results are stored with the formulas, and each must read like a plain cell of the same type:
  // numbers, dates, text, booleans and error codes. The day value appears once as a formula result
  // and once as a plain number, and both must become the same date. A formula whose result is an
  // empty string gives an empty text.
  ASSERT_TRUE(WriteXlsWorkbook(
      path, {{"算",
              {{0, 0, QString("名称")}, {0, 1, QString("金额")}, {0, 2, QString("日期")}, {0, 3, QString("文字")},
               {0, 4, QString("逻辑")}, {0, 5, QString("错误")},
               {1, 0, QString("A")}, {1, 1, 37.5, K::Formula}, {1, 2, day, K::Formula, 1},
               {1, 3, QString("公式"), K::Formula}, {1, 4, true, K::Formula}, {1, 5, 0x07, K::FormulaError},
               {2, 0, QString("B")}, {2, 1, 0.1, K::Formula}, {2, 2, day, K::Plain, 1},
               {2, 3, QString(""), K::Formula}, {2, 4, false}, {2, 5, 0x2A, K::Error},
               {3, 0, QString("C")}, {3, 1, -2.0, K::Plain}, {3, 3, QString("文"), K::Plain}, {3, 4, true},
               {3, 5, 0x0F, K::Error}}}}));
  const ExcelSheet s = ReadExcelSheet(path, "算");
  EXPECT_EQ(s.columns, QStringList({"名称", "金额", "日期", "文字", "逻辑", "错误"}));
  EXPECT_EQ(s.rows, std::vector<QStringList>({{"A", "37.5", "2024-03-15", "公式", "TRUE", "#DIV/0!"},
                                              {"B", "0.1", "2024-03-15", "", "FALSE", "#N/A"},
                                              {"C", "-2", "", "文", "TRUE", "#VALUE!"}}));
}

TEST(ExcelRead, XlsThatCannotBeReadSaysWhyNeverDamaged) {
  QTemporaryDir dir;
  const QString locked = dir.filePath("locked.xls");
  // The password message must come up for the sheet list as well as for the sheet, and must not be
  // replaced by the one for damaged files.
  ASSERT_TRUE(WriteXlsWorkbook(locked, {{"S", {{0, 0, QString("a")}, {1, 0, 1.0}}}}, {true}));
  EXPECT_EQ(ErrorOf([&] { ReadExcelSheet(locked, "S"); }),
            QStringLiteral("Excel文件设有密码保护，无法读取：%1").arg(QDir::toNativeSeparators(locked)));
  EXPECT_EQ(ErrorOf([&] { ExcelSheetNames(locked); }),
            QStringLiteral("Excel文件设有密码保护，无法读取：%1").arg(QDir::toNativeSeparators(locked)));

  // A sheet with an embedded chart holds its cells all the same.
  const QString chart = dir.filePath("chart.xls");
  XlsFixtureSheet sheet{"图", {{0, 0, QString("x")}, {1, 0, 5.0}, {1, 1, 2.5, XlsFixtureCell::Kind::Formula}}};
  sheet.embeddedChart = true;
  ASSERT_TRUE(WriteXlsWorkbook(chart, {sheet}));
  // Two outcomes are accepted: the cells are read in full, or the file is refused as having
  // unsupported content. Calling it damaged is wrong in either case.
  const QString e = ErrorOf([&] { ReadExcelSheet(chart, "图"); });
  EXPECT_FALSE(e.contains("损坏")) << e.toStdString();
  if (e == "<no error>")
    EXPECT_EQ(ReadExcelSheet(chart, "图").rows, std::vector<QStringList>({{"5", "2.5"}}));
  else
    EXPECT_TRUE(e.startsWith("Excel文件含有本程序不支持的内容")) << e.toStdString();
}

TEST(ExcelRead, HostileSheetsStopAtTheLimitsAtOnce) {
  // At most 1000 cells and 4 MiB for one unpacked part. The guard lives to the end of the test, so
  // every sheet below is read under these limits.
  LimitsGuard limits(1000, 4 << 20);
  QTemporaryDir dir;
  const QString path = dir.filePath("big.xlsx");
  const QString tooMuch = QStringLiteral("Excel工作表的数据太多，无法读取：数据");

  // Counting stops the reading at the limit: the broken end of the part is never reached.
  QByteArray rows;
  // 300 rows of 4 cells make 1200. The limit of 1000 is used up after row 250, well before the
  // broken end, so a message about damage would mean that the reader went on too far.
  for (int r = 1; r <= 300; ++r)
    rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>1</v></c><c r=\"B%1\"><v>2</v></c><c r=\"C%1\"><v>3</v></c>"
                           "<c r=\"D%1\"><v>4</v></c></row>")
                .arg(r)
                .toUtf8();
  ASSERT_TRUE(WriteStoredZip(path, PackageWithSheet(SheetXml(rows + "<row><c><v>"))));
  EXPECT_EQ(ErrorOf([&] { ReadExcelSheet(path, "数据"); }), tooMuch);

  // Cells written again at one position take its place instead of adding up to the limit.
  QByteArray again = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名</t></is></c></row>";
  // 5000 cells are written, but only A1 and A2 are occupied, which is far below the limit. The
  // last write wins, hence 4999.
  for (int i = 0; i < 5000; ++i)
    again += QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>%1</v></c></row>").arg(i).toUtf8();
  ASSERT_TRUE(WriteStoredZip(path, PackageWithSheet(SheetXml(again))));
  const ExcelSheet s = ReadExcelSheet(path, "数据");
  EXPECT_EQ(s.columns, QStringList({"名"}));
  EXPECT_EQ(s.rows, std::vector<QStringList>({{"4999"}}));

  // Cells out of order (a column written backwards, a cell emptied and written again) land
  // where they belong.
  QByteArray backwards = "<row r=\"1\">";
  // Runs from D1 back to A1 with the texts h3 to h0, so each heading's number equals its column
  // counted from zero.
  for (int c = 3; c >= 0; --c)
    backwards += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>h%3</t></is></c>").arg(QChar(u'A' + c)).arg(1).arg(c).toUtf8();
  backwards += "</row><row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"D3\"><v>4</v></c><c r=\"B3\"><v>2</v></c>"
               "<c r=\"D3\" t=\"inlineStr\"><is><t></t></is></c><c r=\"B3\"><v>5</v></c><c r=\"C3\"><v>3</v></c></row>"
               "<row r=\"2\"><c r=\"C2\"><v>9</v></c></row>";
  // D3 is first 4 and then emptied, and B3 goes from 2 to 5: a later cell replaces an earlier one
  // even when it is empty. Row 2 comes after row 3 in the XML and must still be returned first.
  ASSERT_TRUE(WriteStoredZip(path, PackageWithSheet(SheetXml(backwards))));
  const ExcelSheet b = ReadExcelSheet(path, "数据");
  EXPECT_EQ(b.columns, QStringList({"h0", "h1", "h2", "h3"}));
  EXPECT_EQ(b.rows, std::vector<QStringList>({{"", "", "9", ""}, {"1", "5", "3", ""}}));

  // A small part that inflates beyond the bound is refused, not unpacked into memory.
  const QByteArray padded = SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(8 << 20, ' '));
  ASSERT_TRUE(WriteDeflatedZip(path, PackageWithSheet(padded)));
  // Makes sure the file on disk is small, so that the refusal cannot come from the size of the
  // archive.
  ASSERT_LT(QFileInfo(path).size(), 100000);
  EXPECT_EQ(ErrorOf([&] { ReadExcelSheet(path, "数据"); }), tooMuch);
}

TEST(ExcelRead, IsoDatesTimesOf1904BooksAndElapsedTimes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("dates.xlsx");
  // The package is a 1904 workbook; style 3 is a time of day (h:mm), style 4 elapsed time.
  const QByteArray sheet = SheetXml(
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>日</t></is></c><c r="B1" t="inlineStr"><is><t>时</t></is></c></row>)"
      R"(<row r="2"><c r="A2" t="d"><v>2024-03-15T00:00:00</v></c><c r="B2" s="3"><v>0.5</v></c></row>)"
      R"(<row r="3"><c r="A3" t="d"><v>2024-03-15T12:30:05Z</v></c><c r="B3" s="4"><v>1.5</v></c></row>)"
      R"(<row r="4"><c r="A4" t="d"><v>2024-03-16</v></c><c r="B4" s="4"><v>0.0416666666666667</v></c></row>)"
      R"(<row r="5"><c r="A5" t="d"><v>不是日期</v></c><c r="B5" s="1"><v>1</v></c></row>)");
  ASSERT_TRUE(WriteDeflatedZip(path, PackageWithSheet(sheet)));
  const ExcelSheet s = ReadExcelSheet(path, "数据");
  // An ISO date at midnight loses its time, a trailing Z does not shift the hour, and text that is
  // no date is kept as it stands. Half a day in style 3 is 12:00:00. Elapsed time runs past a day,
  // so 1.5 is 36:00:00, and 0.0416666666666667 * 24 rounds to a full hour. Neither kind of time
  // picks up a date from the 1904 system.
  EXPECT_EQ(s.rows, std::vector<QStringList>({{"2024-03-15", "12:00:00"},
                                              {"2024-03-15 12:30:05", "36:00:00"},
                                              {"2024-03-16", "01:00:00"},
                                              {"不是日期", "1904-01-02"}}));
}

TEST(ExcelRead, NumberCellsReadAsTheirValueWhateverTheWriterWrote) {
  // However a writer spells a number, the cell reads as ExcelNumberText of its value.
  const QStringList raw = {"12",   "-3.25", "0012", "1.50",     "-0",    "0",     ".5",    "1e3",
                           "1E-7", "0.30000000000000004", "123456789012345678", "1234567.891234567",
                           "-0.000123", " 7 ", "5."};
  QByteArray cells;
  // Fifteen values fill columns A to O. One letter per column is enough here; beyond 26 values the
  // references would need two letters.
  for (int i = 0; i < raw.size(); ++i)
    cells += QStringLiteral("<c r=\"%1%2\"><v>%3</v></c>").arg(QChar(u'A' + i % 26)).arg(2).arg(raw[i]).toUtf8();
  QByteArray head;
  // The first row is taken as headings, so the numbers go into row 2 below a heading for each.
  for (int i = 0; i < raw.size(); ++i)
    head += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>h%3</t></is></c>").arg(QChar(u'A' + i)).arg(1).arg(i).toUtf8();
  QTemporaryDir dir;
  const QString path = dir.filePath("numbers.xlsx");
  ASSERT_TRUE(WriteStoredZip(path, PackageWithSheet(SheetXml("<row r=\"1\">" + head + "</row><row r=\"2\">" + cells + "</row>"))));
  const ExcelSheet s = ReadExcelSheet(path, "数据");
  ASSERT_EQ(s.rows.size(), 1u);
  // The expected text comes from the value and not from the spelling: "0012" and " 7 " become 12
  // and 7. This holds any shortcut for simple digits in the reader to the result of the full
  // conversion.
  for (int i = 0; i < raw.size(); ++i)
    EXPECT_EQ(s.rows[0].value(i), ExcelNumberText(raw[i].trimmed().toDouble())) << raw[i].toStdString();
}

namespace {

// The flag tells a sheet without headings, where the callback got an empty list, from a read that
// never reported any columns.
struct StreamedSheet {
  bool columnsSeen = false;
  ExcelSheet sheet;
};

// Reads the sheet through the streaming form, stopping after `stopAfter` rows (-1: never).
StreamedSheet StreamSheet(const QString& path, const QString& name, int stopAfter = -1) {
  // Collects what the callbacks deliver into the same structure that whole-sheet reading returns,
  // so both can be compared with one table.
  StreamedSheet out;
  ReadExcelRows(
      path, name,
      [&](const QStringList& columns) {
        out.columnsSeen = true;
        out.sheet.columns = columns;
      },
      [&](const QStringList& row) {
        out.sheet.rows.push_back(row);
        // The row is stored before the count is checked, so a limit of 2 answers true after the
        // first row and false after the second, leaving exactly two. A limit of 0 would still keep
        // one row.
        return stopAfter < 0 || int(out.sheet.rows.size()) < stopAfter;
      });
  return out;
}

}  // namespace

TEST(ExcelRead, RowsStreamOneByOneAndStopWhenAsked) {
  QTemporaryDir dir;
  for (bool inlineStrings : {false, true}) {
    const QString path = dir.filePath(inlineStrings ? "inline.xlsx" : "shared.xlsx");
    ASSERT_TRUE(WriteSampleXlsx(path, inlineStrings));
    const StreamedSheet all = StreamSheet(path, "商品");
    EXPECT_EQ(all.sheet.columns, kGoodsColumns);
    EXPECT_EQ(all.sheet.rows, kGoodsRows);
    const StreamedSheet two = StreamSheet(path, "商品", 2);
    EXPECT_EQ(two.sheet.rows, std::vector<QStringList>(kGoodsRows.begin(), kGoodsRows.begin() + 2));
    // A sheet that starts lower and further right.
    EXPECT_EQ(StreamSheet(path, "Sheet2").sheet.rows, std::vector<QStringList>({{"梨", "", ""}, {"08:30:00", "", "7"}}));
  }
  const QString xls = dir.filePath("old.xls");
  // Row 2 of the sheet has no cells at all, yet it must be streamed as a row of empty texts
  // between its neighbours.
  ASSERT_TRUE(WriteXlsWorkbook(xls, {{"S", {{0, 0, QString("a")}, {0, 1, QString("b")}, {1, 0, 1.0}, {3, 1, 2.5}}}}));
  const StreamedSheet old = StreamSheet(xls, "S");
  EXPECT_EQ(old.sheet.columns, QStringList({"a", "b"}));
  EXPECT_EQ(old.sheet.rows, std::vector<QStringList>({{"1", ""}, {"", ""}, {"", "2.5"}}));
  EXPECT_EQ(StreamSheet(xls, "S", 1).sheet.rows.size(), 1u);

  // A sheet without cells: no columns, no rows.
  const QString empty = dir.filePath("empty.xlsx");
  // The single cell has a style but no value, so it does not count as data. The columns callback
  // must still run once, with an empty list.
  ASSERT_TRUE(WriteStoredZip(empty, PackageWithSheet(SheetXml(R"(<row r="3"><c r="B3" s="1"/></row>)"))));
  const StreamedSheet none = StreamSheet(empty, "数据");
  EXPECT_TRUE(none.columnsSeen);
  EXPECT_TRUE(none.sheet.columns.isEmpty());
  EXPECT_TRUE(none.sheet.rows.empty());
}

TEST(ExcelRead, DamageAnywhereInTheSheetIsFoundBeforeTheFirstRow) {
  QTemporaryDir dir;
  const QString path = dir.filePath("late.xlsx");
  QByteArray rows;
  // The first row becomes the heading, which leaves 1999 rows that could be streamed before the
  // damage at the end is reached.
  for (int r = 1; r <= 2000; ++r) rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c></row>").arg(r).toUtf8();
  const QString damaged = QStringLiteral("Excel文件已损坏或格式不正确：%1").arg(QDir::toNativeSeparators(path));

  // Broken XML at the end, a cell reference that is no reference, and a byte changed in a
  // stored part (only its checksum tells).
  QByteArray badCrc = MakeStoredZip(PackageWithSheet(SheetXml(rows)));
  // The new number has as many digits as the old one, so the XML stays well formed and the
  // archive's sizes still fit.
  badCrc.replace("<v>1999</v>", "<v>1899</v>");
  // Cutting 20 characters removes only part of the 24 in the two closing tags, so every row is
  // still complete. In the second case the reference has its digit before its letter.
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"cut off", MakeStoredZip(PackageWithSheet(SheetXml(rows).chopped(20)))},
      {"bad reference", MakeStoredZip(PackageWithSheet(SheetXml(rows + R"(<row r="2001"><c r="1A"><v>1</v></c></row>)")))},
      {"checksum", badCrc},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(WriteBytes(path, bytes));
    bool columnsSeen = false;
    int rowsSeen = 0;
    const QString e = ErrorOf([&] {
      ReadExcelRows(
          path, "数据", [&](const QStringList&) { columnsSeen = true; },
          [&](const QStringList&) {
            ++rowsSeen;
            return true;
          });
    });
    EXPECT_EQ(e, damaged);
    // Neither callback may have run, so the whole part has to be checked before anything is handed
    // out. A caller that stores rows as they arrive then has nothing to undo when the file turns
    // out to be damaged.
    EXPECT_FALSE(columnsSeen);
    EXPECT_EQ(rowsSeen, 0);
  }
}

TEST(ExcelRead, WorksheetXmlReadsTheSameHoweverItIsSpelled) {
  // Each sheet is read as it stands and once more with a document type declaration, which
  // sends it through the general XML reader: both readings give the same sheet.
  struct Case {
    const char* what;
    QByteArray xml;
    QStringList columns;
    std::vector<QStringList> rows;
  };
  const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // The commented-out B1 must not be read, so its column gets the made-up heading F2. Line ends
  // follow the XML rule that "\r\n" and a lone "\r" both become "\n", unlike the escaped carriage
  // return in the shared strings. Blanks around a shared string index are ignored, while preserved
  // blanks in inline text are kept.
  const std::vector<Case> cases = {
      {"prefixed names",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><x:worksheet xmlns:x=")" + ns +
           R"("><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>名</x:t></x:is></x:c>)"
           R"(<x:c r="B1" t="s"><x:v>0</x:v></x:c></x:row><x:row r="2"><x:c r="B2"><x:v>3</x:v></x:c></x:row>)"
           R"(</x:sheetData></x:worksheet>)",
       {"名", "代码"},
       {{"", "3"}}},
      {"comments, instructions, blanks and quotes",
       "<?xml version='1.0' encoding='utf-8'?>\n<!-- written by hand -->\n<worksheet xmlns=\"" + ns +
           "\">\n  <sheetData>\n    <row r = \"1\" >\n      <c r='A1' t='inlineStr'><is><t>a</t></is></c>"
           "<?keep going?><!-- <c r=\"B1\"><v>9</v></c> -->\n    </row>\n    <row>\n      <c><v>1</v></c>\n"
           "      <c t=\"inlineStr\" ><is><t xml:space=\"preserve\"> b </t></is></c>\n    </row>\n  </sheetData>\n"
           "</worksheet>\n",
       {"a", "F2"},
       {{"1", " b "}}},
      {"references, sections and line ends",
       SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lt;A&amp;B&gt; &#x4E2D;&#25991;</t></is></c>"
                "<c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[x<y&z]]></t></is></c></row>"
                "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>A1&amp;\"x\"</f><v>ab&quot;c</v></c>"
                "<c r=\"B2\" t=\"inlineStr\"><is><t>一\r\n二\r三</t></is></c></row>"),
       {"<A&B> 中文", "x<y&z"},
       {{"ab\"c", "一\n二\n三"}}},
      {"empty, boolean, error and rich cells",
       SheetXml(R"(<row r="1"><c r="A1" t="s"><v> 0 </v></c><c r="B1" s="1"/><c r="C1"><v></v></c>)"
                R"(<c r="D1" t="b"><v>1</v></c></row><row r="2"><c r="A2" t="e"><v>#N/A</v></c>)"
                R"(<c r="B2" t="inlineStr"><is><r><t>红</t></r><r><rPr><b/></rPr><t>色</t></r>)"
                R"(<rPh sb="0" eb="1"><t>ホン</t></rPh></is></c><c r="D2" t="b"><v>0</v></c></row>)"),
       {"代码", "F2", "F3", "TRUE"},
       {{"#N/A", "红色", "", "FALSE"}}},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("spelled.xlsx");
  for (const Case& c : cases) {
    QByteArray withType = c.xml;
    // A document type must follow the XML declaration, so the search for the next tag begins at
    // the end of the declaration, if there is one. In the case with comments it lands before the
    // leading comment, which is still a valid place.
    const qsizetype root = withType.indexOf("<", withType.startsWith("<?") ? withType.indexOf("?>") : 0);
    withType.insert(root, "<!DOCTYPE worksheet>");
    for (const QByteArray& xml : {c.xml, withType}) {
      SCOPED_TRACE(std::string(c.what) + (xml == c.xml ? "" : ", with a document type"));
      ASSERT_TRUE(WriteStoredZip(path, PackageWithSheet(xml)));
      const ExcelSheet s = ReadExcelSheet(path, "数据");
      EXPECT_EQ(s.columns, c.columns);
      EXPECT_EQ(s.rows, c.rows);
    }
  }

  // Malformed XML is a damaged workbook either way.
  for (const QByteArray& rows : {QByteArray(R"(<row r="1"><c r="A1"><v>1</v></row>)"),
                                 QByteArray(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&bogus;</t></is></c></row>)"),
                                 QByteArray(R"(<row r="1"><c r="A1" t="s"><v>0<b/></v></c></row>)")}) {
    // The three bodies have a cell that is never closed, an entity that is not declared, and an
    // element nested inside a value. The last one is balanced XML and must be refused all the
    // same.
    const QByteArray xml = SheetXml(rows);
    QByteArray withType = xml;
    // The 2 steps over the "?>" itself. SheetXml puts a declaration in front of every body, so the
    // search cannot come up empty.
    withType.insert(withType.indexOf("?>") + 2, "<!DOCTYPE worksheet>");
    for (const QByteArray& spelled : {xml, withType}) {
      SCOPED_TRACE(spelled.toStdString());
      ASSERT_TRUE(WriteStoredZip(path, PackageWithSheet(spelled)));
      EXPECT_TRUE(ErrorOf([&] { ReadExcelSheet(path, "数据"); }).startsWith("Excel文件已损坏或格式不正确："));
    }
  }
}
