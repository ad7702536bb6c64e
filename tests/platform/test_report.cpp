/*
 * Checks reports from template to paper. Most tests load a template, give it variables and
 * datasets, call prepare() and compare the resulting items, whose positions are in millimetres;
 * values may change afterwards, but then prepare() has to run again. Where the items are not
 * enough, a page is rendered and its dark pixels are counted, or a PDF is written and its text
 * read back with the pdftotext program. Dialogs block until they are answered, so a script holding
 * the answers is set up before each one opens. Some pictures are left in an artifacts folder for
 * people to look at.
 */
#include "platform/apperror.h"
#include "platform/application.h"
#include "platform/barcode.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/reportpreview.h"
#include "common/printdialogdriver.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zint.h>

namespace {

// A document template: title, page header (not on page 1), column header, one line per row,
// footer with totals, page footer with page totals and page numbers.
const char* kDocTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="测试单" page="A5" margins="10" size="10">
  <variables>
    <var name="comName">模板公司</var>
    <var name="comLxr">模板联系人</var>
    <var name="Note"></var>
  </variables>
  <band type="title" height="20">
    <text x="0" y="0" w="128" h="10" size="14" bold="true" align="center">[comName]销售单</text>
    <text x="0" y="10" w="128" h="6">客户：[khName] 备注：[Note]</text>
  </band>
  <band type="pageheader" height="6" firstpage="false">
    <text x="0" y="0" w="128" h="6">续页 [Page#]</text>
  </band>
  <band type="header" height="6">
    <text x="0" y="0" w="20" h="6" frame="all">序号</text>
    <text x="20" y="0" w="60" h="6" frame="all">商品名称</text>
    <text x="80" y="0" w="48" h="6" frame="all">金额</text>
  </band>
  <band type="data" dataset="frxDBDataset1" height="6">
    <text x="0" y="0" w="20" h="6" frame="all">[Line#]</text>
    <text x="20" y="0" w="60" h="6" frame="all">[frxDBDataset1."g_name"]</text>
    <text x="80" y="0" w="48" h="6" frame="all" align="right" format="#,##0.00">[frxDBDataset1."ls_je"]</text>
  </band>
  <band type="footer" height="8">
    <text x="0" y="0" w="128" h="8">合计：[SUM(frxDBDataset1."ls_je")|#,##0.00] 行数：[COUNT()]</text>
  </band>
  <band type="pagefooter" height="6">
    <text x="0" y="0" w="128" h="6">本页：[SUM(frxDBDataset1."ls_je")|0.00] 第[Page#]页 共[TotalPages#]页</text>
  </band>
</report>)";

// The binary is expected one level below the build folder; the artifacts folder is made beside the
// binary's own.
QString BuildDir() { return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(".."); }
QString ArtifactsDir() {
  const QString d = QDir(BuildDir()).absoluteFilePath("artifacts");
  QDir().mkpath(d);
  return d;
}
// Goes up two levels from this source file's path as compiled in, so the source tree has to be
// still where it was built from.
QString SourceRoot() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../.."); }

// Row i holds the amount 1.5 × i, so n rows add up to 1.5 × n(n + 1) / 2: 40 rows give 1230.
std::vector<QVariantList> ReportLines(int n) {
  std::vector<QVariantList> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({QStringLiteral("商品%1").arg(i), i * 1.5});
  return rows;
}

QStringList Texts(const TPreparedPage& p) {
  QStringList out;
  for (const auto& it : p.items)
    if (it.kind == TPreparedItem::Kind::Text) out << it.text;
  return out;
}

QStringList TextsStartingWith(const TPreparedPage& p, const QString& prefix) {
  QStringList out;
  for (const QString& t : Texts(p))
    if (t.startsWith(prefix)) out << t;
  return out;
}

// Dark pixels of an image inside a rectangle (the whole image when r is empty).
int DarkPixels(const QImage& img, QRect r = {}) {
  if (r.isEmpty()) r = img.rect();
  // Clipped to the image, since reading a pixel outside it is an error in Qt. The corners of a
  // QRect are inclusive, hence the <= in the loops.
  r = r.intersected(img.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

// A one-text template whose single text object holds `content` (with extra attributes).
QString OneText(const QString& content, const QString& attrs = {}) {
  // On a page 100 mm wide the 5 mm margins leave 90 mm, which the text fills. The content goes
  // into the XML as it is, so a caller has to escape markup characters itself.
  return QStringLiteral(R"(<report page="100x50" margins="5"><band type="title" height="10">)"
                        R"(<text x="0" y="0" w="90" h="10" %1>%2</text></band></report>)")
      .arg(attrs, content);
}

QString RenderOne(TReport& r, const QString& content, const QString& attrs = {}) {
  r.loadFromString(OneText(content, attrs));
  const auto& pages = r.prepare();
  if (pages.empty() || pages[0].items.empty()) return QStringLiteral("<nothing>");
  return pages[0].items[0].text;
}

QString PdfText(const QString& pdf) {
  QProcess p;
  // The trailing "-" sends the text to standard output, and -layout keeps what stands on one
  // printed line together, which the searches for "第2页 共2页" rely on.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // A missing program, a failure and a run of over 30 seconds all give an empty text, so the
  // callers' searches fail instead of passing by accident.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Report, FortyLinesPaginateWithRepeatedBandsAndTotals) {
  TReport r;
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  r.setVariable("khName", "张三商行");
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, ReportLines(40));
  const auto& pages = r.prepare();
  // 40 rows of 6 mm take 240 mm, more than the 190 mm between the margins of an A5 page, so a
  // second page is certain.
  ASSERT_GE(pages.size(), 2u);
  const int n = int(pages.size());

  // Every row exactly once, in order, numbered by Line#.
  QStringList names;
  // The pattern is anchored at both ends, so the column title 商品名称 and the footers do not count as
  // rows.
  for (const auto& p : pages) names << Texts(p).filter(QRegularExpression("^商品\\d+$"));
  ASSERT_EQ(names.size(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(names[i], QStringLiteral("商品%1").arg(i + 1));

  double pageSums = 0;
  for (int i = 0; i < n; ++i) {
    const QStringList t = Texts(pages[size_t(i)]);
    // Title on page 1 only, the page header on the others, column header on every page.
    EXPECT_EQ(t.contains("模板公司销售单"), i == 0) << "page " << i + 1;
    // The number is part of the expected text, so this also proves that [Page#] follows the page:
    // the second page has to read 续页 2.
    EXPECT_EQ(t.contains(QStringLiteral("续页 %1").arg(i + 1)), i > 0) << "page " << i + 1;
    EXPECT_TRUE(t.contains("商品名称")) << "page " << i + 1;
    // Page footer with this page's rows only, and the page count known on every page.
    const QStringList foot = TextsStartingWith(pages[size_t(i)], "本页：");
    ASSERT_EQ(foot.size(), 1);
    // The page count stands on page 1 too, although it is known only after the last row has been
    // placed.
    EXPECT_TRUE(foot[0].endsWith(QStringLiteral("第%1页 共%2页").arg(i + 1).arg(n))) << foot[0].toStdString();
    // Takes the number between the full-width colon and the next space: "本页：12.00 第1页 共2页" gives
    // 12.
    pageSums += foot[0].section(u'：', 1).section(u' ', 0, 0).toDouble();
    // Nothing below the page's bottom margin.
    for (const auto& it : pages[size_t(i)].items) EXPECT_LE(it.rect.bottom(), 210 - 10 + 1e-6);
  }
  const double total = 1.5 * 40 * 41 / 2;  // 1230
  // The page totals add up to the whole only if each row is counted on exactly one page; a row
  // moved to the next page but still summed on the old one would show here.
  EXPECT_NEAR(pageSums, total, 1e-6);
  // The footer's totals cover every row and appear once, on the last page.
  EXPECT_TRUE(TextsStartingWith(pages.back(), "合计：").contains("合计：1,230.00 行数：40"));
  // The report footer belongs after the last row, so the pages before the last must not carry it,
  // unlike the page footer with its similar totals.
  for (int i = 0; i + 1 < n; ++i) EXPECT_TRUE(TextsStartingWith(pages[size_t(i)], "合计：").isEmpty());
  EXPECT_TRUE(Texts(pages[0]).contains("客户：张三商行 备注："));
  EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();
}

TEST(Report, EmptyOrMissingDatasetStillPrintsHeaderAndZeroTotals) {
  TReport r;
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, {});
  // A copy, because the report is prepared a second time below and the variable is then assigned
  // again.
  auto pages = r.prepare();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Texts(pages[0]).contains("合计：0.00 行数：0"));
  EXPECT_TRUE(TextsStartingWith(pages[0], "本页：").contains("本页：0.00 第1页 共1页"));

  // Now the dataset is not empty but absent. The page is still produced, but the warnings have to
  // name what was not supplied.
  r.clearDatasets();
  pages = r.prepare();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_FALSE(r.warnings().filter("frxDBDataset1").isEmpty());
}

TEST(Report, VariablesAreDataNeverExpressions) {
  TReport r;
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  // Values that the old quoted-expression variables could break on or be steered by.
  const QStringList nasty = {QStringLiteral("A\"B'[C]"), QStringLiteral("[comName]"),
                             QStringLiteral("[SUM(frxDBDataset1.\"ls_je\")]"), QStringLiteral("''"),
                             QStringLiteral("<b>&amp;</b> [[x]]"), QStringLiteral("[")};
  // Each value looks like template syntax and has to print letter for letter: "[comName]" must
  // appear as those nine characters and not as 模板公司. A value is tried as variable and as dataset
  // column, since both reach the page through expressions.
  for (const QString& v : nasty) {
    r.setVariable("khName", v);
    r.setVariable("Note", v);
    r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, {{v, 1.0}});
    const auto& pages = r.prepare();
    ASSERT_EQ(pages.size(), 1u);
    const QStringList t = Texts(pages[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("客户：%1 备注：%1").arg(v))) << v.toStdString();
    EXPECT_TRUE(t.contains(v)) << "dataset value " << v.toStdString();
  }
  // Names ignore case; the template's defaults are there until the list is cleared.
  EXPECT_EQ(r.variable("COMNAME"), "模板公司");
  EXPECT_EQ(r.variable("comLxr"), "模板联系人");
  // Another spelling of the template's own variable replaces its default instead of adding a
  // second one, as the title shows on the next line.
  r.setVariable("ComName", "新公司");
  EXPECT_TRUE(Texts(r.prepare()[0]).contains("新公司销售单"));
  r.clearVariables();
  EXPECT_FALSE(r.hasVariable("comLxr"));
  r.setVariable("comName", "甲");
  // After clearing, the template's defaults are gone as well, so the one variable set since then
  // is the whole list.
  EXPECT_EQ(r.variableNames(), QStringList{"comName"});
  EXPECT_TRUE(Texts(r.prepare()[0]).contains("甲销售单"));
}

TEST(Report, ExpressionsAndNumberFormats) {
  TReport r;
  struct Case {
    const char* vars;  // name=value;…
    const char* content;
    const char* attrs;
    const char* expected;
  };
  // In the arithmetic case a is 2 and b is 3.5, both given as text: 2 × 3.5 prints as 7 without
  // decimals, and 2 / 3.5 = 0.5714 becomes 0.571 under its own format. A format after the bar
  // applies to that one expression, the attribute to the object's text.
  const Case cases[] = {
      {"amt=1234.5", "[amt]", "", "1234.5"},
      {"amt=1234.5", "[amt]", "format=\"#,##0.00\"", "1,234.50"},
      {"amt=1234.5", "￥[amt|#,##0.00]元", "", "￥1,234.50元"},
      {"amt=-3.456", "[amt|0.00]", "", "-3.46"},
      {"amt=", "[amt]", "format=\"0.00\"", ""},                   // empty stays empty
      {"name=ABC", "[name]", "format=\"0.00\"", "ABC"},            // text is not a number
      {"a=2;b=3.5", "[a*b] [a+b] [b-a] [a/b|0.000] [-a]", "", "7 5.5 1.5 0.571 -2"},
      {"a=2;b=0", "[a/b]|[(a+1)*2]", "", "|6"},                   // no division by zero
      {"", "[[方括号]] [Page#]/[TotalPages#] ['字面'] [1+2*3]", "", "[方括号]] 1/1 字面 7"},
      {"", "[unknown]", "", ""},
  };
  for (const Case& c : cases) {
    r.loadFromString(OneText(QString::fromUtf8(c.content), QString::fromUtf8(c.attrs)));
    // Splits at semicolons and then at the first equals sign, so a value may itself contain one,
    // and "amt=" sets an empty value instead of leaving the variable unknown.
    for (const QString& kv : QString::fromUtf8(c.vars).split(u';', Qt::SkipEmptyParts))
      r.setVariable(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    EXPECT_EQ(r.prepare()[0].items[0].text, QString::fromUtf8(c.expected)) << c.content;
  }
  // The last case prepared was the one with [unknown]: it prints as nothing, but its name is
  // reported.
  EXPECT_FALSE(r.warnings().filter("unknown").isEmpty());
}

TEST(Report, DatasetValuesAndBlankFillerRows) {
  // Filler rows (every column null) print as empty framed rows: no "0.00", no barcode.
  const QString tpl = QStringLiteral(R"(<report page="A4"><band type="data" dataset="d" height="6">
    <text x="0" y="0" w="40" h="6" frame="all" format="#,##0.00">[d."je"]</text>
    <text x="40" y="0" w="40" h="6" frame="all">[d."n"]|[d.dt]|[d."big"]</text>
    <barcode x="80" y="0" w="40" h="6" type="code128">[d."n"]</barcode>
    </band><band type="footer" height="6"><text x="0" y="0" w="40" h="6">[SUM(d."je")] [AVG(d."je")] [MIN(d."je")] [MAX(d."je")] [COUNT(d."n")]</text></band></report>)");
  TReport r;
  r.loadFromString(tpl);
  // The dataset and the columns are given in other letter case than in the template, D for d and
  // JE for je, and still have to be found.
  r.setDataset("D", {"JE", "n", "dt", "big"},
               {{1234.5, QString("A1"), QDate(2024, 3, 5), 6901234567890.0},
                {QVariant(), QVariant(), QVariant(), QVariant()},
                {-2.0, QString("B2"), QVariant(), 0.1}});
  const auto& p = r.prepare()[0];
  // Three objects in each of three rows and one footer text. Row r starts at index 3 × r, so the
  // filler row is items 3 to 5 and the footer is item 9.
  ASSERT_EQ(p.items.size(), 3u * 3 + 1);
  EXPECT_EQ(p.items[0].text, "1,234.50");
  // A date prints in ISO form, and a number of thirteen digits held as a double prints in full,
  // without an exponent.
  EXPECT_EQ(p.items[1].text, "A1|2024-03-05|6901234567890");
  EXPECT_TRUE(p.items[2].barcode && p.items[2].barcode->ok());
  EXPECT_EQ(p.items[3].text, "");
  EXPECT_EQ(p.items[3].frameSides, 15);
  EXPECT_EQ(p.items[4].text, "||");
  // An empty value makes no symbol at all, which differs from a symbol that was tried and refused:
  // that one would bring a warning.
  EXPECT_FALSE(p.items[5].barcode);
  EXPECT_EQ(p.items[6].text, "-2.00");
  EXPECT_EQ(p.items[7].text, "B2||0.1");
  // Empty values are left out of the totals: 1234.5 − 2 = 1232.5, and the average divides by 2 and
  // gives 616.25, not by the three rows. The count of n is 2 for the same reason.
  EXPECT_EQ(p.items[9].text, "1232.5 616.25 -2 1234.5 2");
}

TEST(Report, TemplateErrorsNameTheLineInChinese) {
  struct Case {
    const char* xml;
    const char* fragment;
  };
  // Each fragment is the part of the message that leads to the fault: the line, counted from 1, or
  // the name that was not understood. In the first case the misspelt attribute stands after the
  // line break, so the message has to say 第2行.
  const Case cases[] = {
      {"<report><band type=\"title\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"9\" h=\"5\" algin=\"left\">x</text></band></report>",
       "第2行"},
      {"<report><band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"9\" h=\"5\">[abc</text></band></report>", "“]”"},
      {"<report><band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"9\" h=\"5\">[FOO(1)]</text></band></report>", "FOO"},
      {"<report><band type=\"title\" height=\"5\"><barcode x=\"0\" y=\"0\" w=\"9\" h=\"5\" type=\"zz\">1</barcode></band></report>", "zz"},
      {"<report><band type=\"data\" height=\"5\"/></report>", "dataset"},
      {"<report><band type=\"title\" height=\"5\"/><band type=\"title\" height=\"5\"/></report>", "重复"},
      {"<report><band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"9\" h=\"5\">a</report>", "格式错误"},
      {"<report page=\"A9\"/>", "A9"},
      {"<page/>", "<report>"},
      {"<report><band type=\"title\" height=\"x\"/></report>", "height"},
      // bands of several lists, groups and details
      {"<report><band type=\"data\" dataset=\"a\" height=\"5\"/>\n<band type=\"data\" dataset=\"b\" master=\"zz\" key=\"k\" height=\"5\"/></report>",
       "zz"},
      {"<report><band type=\"data\" dataset=\"b\" master=\"a\" height=\"5\"/></report>", "key"},
      {"<report><band type=\"groupheader\" height=\"5\"/><band type=\"data\" dataset=\"a\" height=\"5\"/></report>",
       "condition"},
      {"<report><band type=\"data\" dataset=\"a\" height=\"5\"/><band type=\"groupfooter\" height=\"5\"/></report>",
       "组尾带多于组头带"},
      {"<report><band type=\"data\" dataset=\"a\" height=\"5\"/><band type=\"data\" dataset=\"b\" height=\"5\"/>"
       "<band type=\"header\" height=\"5\"/></report>",
       "后面没有数据带"},
      // the XML reader's own complaints, in Chinese whether or not Qt's texts are loaded
      {"<report><band type=\"title\" height=\"5\"></bnad></report>", "XML 格式错误："},
      {"<report name=\"A&B\"/>", "XML 格式错误："},
      {"<report><band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"9\" h=\"5\">a<b</text></band></report>",
       "XML 格式错误："},
      {"<report", "XML 格式错误："},
  };
  // as in the programs, which load Qt's Chinese texts at start
  InstallChineseQtTexts();
  for (const Case& c : cases) {
    TReport r;
    try {
      r.loadFromString(QString::fromUtf8(c.xml), "t.qrt");
      // Reached only when the load did not throw. The failure is not fatal, so the remaining
      // templates are still tried.
      ADD_FAILURE() << "accepted: " << c.xml;
    } catch (const AppError& e) {
      // The name handed over with the template text comes back in the message, so that an operator
      // can tell which template is meant.
      EXPECT_TRUE(e.message().startsWith("报表模板格式错误（t.qrt 第")) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.message().toStdString();
      // In Chinese, the XML reader's complaints too: no English phrase, only the names of
      // the template's own elements and attributes.
      EXPECT_FALSE(e.message().contains(QRegularExpression("[A-Za-z]{2,} [A-Za-z]{2,}"))) << e.message().toStdString();
    }
    // A load that failed halfway must not leave a half-read template behind that could be printed.
    EXPECT_FALSE(r.isLoaded());
  }
  TReport r;
  try {
    r.load("/nonexistent/report/x.qrt");
    ADD_FAILURE() << "missing file accepted";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith("报表模板不存在")) << e.message().toStdString();
  }
  // After a failed load there is no template, and preparing has to say so by throwing instead of
  // giving an empty report.
  EXPECT_THROW(r.prepare(), AppError);
}

TEST(Barcode, EncodesEveryFamilyAndRefusesBadData) {
  struct Case {
    const char* type;
    const char* data;
    bool ok;
  };
  // Twelve digits of an EAN-13 get their check digit added; with thirteen the last one is checked.
  // For 690123456789 the weighted sum is 26 + 3 × 34 = 128, so 2 completes it to 130 and an ending
  // in 1 is refused.
  const Case cases[] = {
      {"code128", "QW-000123", true},    {"EAN-13", "690123456789", true},   {"ean13", "6901234567892", true},
      {"ean13", "6901234567891", false},  // wrong check digit
      {"ean8", "1234567", true},          {"code39", "ABC-123", true},        {"itf14", "1234567890123", true},
      {"qr", "销售单 XS24010110001", true}, {"pdf417", "快递单号 SF123", true}, {"datamatrix", "DM-01", true},
      {"aztec", "AZ 12", true},           {"maxicode", "MAXI 0001", true},    {"databar", "0123456789012", true},
      {"databar-expanded", "[01]90614141000015[3202]000150", true},          {"gs1-128", "[01]90614141000015", true},
      {"code128", "", false},             {"ean13", "ABC", false},            {"nosuch", "1", false},
  };
  for (const Case& c : cases) {
    TBarcode b;
    EXPECT_EQ(b.encode(QString::fromUtf8(c.type), QString::fromUtf8(c.data)), c.ok) << c.type << " " << c.data;
    if (c.ok) {
      // Zint's warnings lie below ZINT_ERROR, so a symbol made with a warning still counts as
      // encoded.
      EXPECT_LT(b.errorCode(), ZINT_ERROR) << c.type;
      const QImage img = b.toImage(3);
      ASSERT_FALSE(img.isNull()) << c.type;
      EXPECT_GT(DarkPixels(img), 50) << c.type;
      EXPECT_GT(DarkPixels(img), img.width() * img.height() / 10) << c.type;  // really drawn, not specks
    } else {
      EXPECT_FALSE(b.error().isEmpty()) << c.type;
      EXPECT_TRUE(b.toImage().isNull());
    }
  }
  EXPECT_NE(TBarcode::symbologyByName("QR"), TBarcode::symbologyByName("datamatrix"));
  // Every name the class offers has to be one its own lookup knows; a name added to the list alone
  // would fail here.
  for (const QString& n : TBarcode::typeNames()) EXPECT_NE(TBarcode::symbologyByName(n), 0) << n.toStdString();
}

TEST(Report, LabelTemplateWithFiveBarcodesOnePagePerLabel) {
  // A 70×50 mm label per row: goods name, price, and five symbols of the row's data.
  const QString tpl = QStringLiteral(R"(<report name="条码标签" page="70x50" margins="2">
  <band type="data" dataset="frxDBDataset1" height="46">
    <text x="0" y="0" w="66" h="5" bold="true">[frxDBDataset1."g_name"] ￥[frxDBDataset1."g_sj"|0.00]</text>
    <barcode x="0" y="5" w="40" h="16" type="ean13">[frxDBDataset1."tm_code"]</barcode>
    <barcode x="0" y="22" w="40" h="12" type="code128">[frxDBDataset1."g_sn"]</barcode>
    <barcode x="42" y="5" w="22" h="22" type="qr">[frxDBDataset1."g_name"] [frxDBDataset1."tm_code"]</barcode>
    <barcode x="0" y="35" w="40" h="10" type="pdf417">[frxDBDataset1."g_sn"]</barcode>
    <barcode x="44" y="28" w="18" h="18" type="datamatrix">[frxDBDataset1."tm_code"]</barcode>
  </band></report>)");
  TReport r;
  r.loadFromString(tpl);
  r.setDataset("frxDBDataset1", {"tm_code", "g_sn", "g_name", "g_sj"},
               {{"690123456789", "G0001", "可口可乐", 3.5}, {"690123456790", "G0002", "雪碧", 3}});
  const auto& pages = r.prepare();
  // The page is 50 mm high and the margins take 2 mm each, which leaves exactly the 46 mm of the
  // band: a second row cannot fit, so each row gets its own label.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();
  const double dpi = 300;
  for (int p = 0; p < 2; ++p) {
    int barcodes = 0;
    const QImage img = r.pageImage(p, dpi);
    for (const auto& it : pages[size_t(p)].items) {
      if (it.kind != TPreparedItem::Kind::Barcode) continue;
      ++barcodes;
      ASSERT_TRUE(it.barcode);
      EXPECT_TRUE(it.barcode->ok()) << it.barcode->error().toStdString();
      EXPECT_LT(it.barcode->errorCode(), ZINT_ERROR);
      EXPECT_FALSE(it.barcode->toImage().isNull());
      // The rendered page carries the symbol inside the object's box.
      const double s = dpi / 25.4;
      // At 300 dpi a millimetre is about 11.8 pixels, so the 40 × 16 mm EAN symbol is looked for
      // in a box of 472 × 188 pixels. A tenth of the box has to be dark, which a frame or stray
      // text would not reach.
      const QRect box(int(it.rect.x() * s), int(it.rect.y() * s), int(it.rect.width() * s), int(it.rect.height() * s));
      EXPECT_GT(DarkPixels(img, box), box.width() * box.height() / 10) << it.text.toStdString();
    }
    EXPECT_EQ(barcodes, 5);
  }
  // The items keep the template's order, so after the text at index 0 comes the EAN symbol. Its
  // data are the twelve digits as supplied, without the added check digit.
  EXPECT_EQ(pages[1].items[1].barcode->data(), "690123456790");
  EXPECT_TRUE(Texts(pages[0]).contains("可口可乐 ￥3.50"));
  r.exportPng(QDir(ArtifactsDir()).filePath("report_label.png"), 300);

  // A refused symbol is reported and marked on the page, not silently left blank.
  r.setDataset("frxDBDataset1", {"tm_code", "g_sn", "g_name", "g_sj"}, {{"6901234567891", "G1", "x", 1}});
  const auto& bad = r.prepare();
  // The item is still there, with a barcode object that carries the error, because the renderer
  // needs it to draw the mark.
  EXPECT_FALSE(bad[0].items[1].barcode->ok());
  EXPECT_FALSE(r.warnings().filter("ean13").isEmpty());
  const QImage img = r.pageImage(0, 150);
  // Counts strongly red pixels. The template sets no colour, so red on the page can come only from
  // the mark of the refused symbol.
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
    }
  EXPECT_GT(red, 20);
}

TEST(Report, LabelSheetColumnsPlaceRowsSideBySide) {
  const QString tpl = QStringLiteral(R"(<report page="A4" margins="10"><band type="data" dataset="d" height="30" columns="3">
    <text x="0" y="0" w="60" h="6">[d."n"]</text></band></report>)");
  TReport r;
  r.loadFromString(tpl);
  std::vector<QVariantList> rows;
  for (int i = 0; i < 7; ++i) rows.push_back({i});
  r.setDataset("d", {"n"}, rows);
  const auto& items = r.prepare()[0].items;
  ASSERT_EQ(items.size(), 7u);
  // The 190 mm between the margins are shared by three columns of 63.3 mm. Row i goes to column i
  // % 3 of line i / 3, so the seventh row stands alone at the left of the third line, 60 mm down.
  EXPECT_DOUBLE_EQ(items[1].rect.x() - items[0].rect.x(), 190.0 / 3);
  EXPECT_DOUBLE_EQ(items[2].rect.x(), 10 + 2 * 190.0 / 3);
  EXPECT_DOUBLE_EQ(items[2].rect.y(), items[0].rect.y());
  EXPECT_DOUBLE_EQ(items[3].rect.x(), 10);
  EXPECT_DOUBLE_EQ(items[3].rect.y(), items[0].rect.y() + 30);
  EXPECT_DOUBLE_EQ(items[6].rect.y(), items[0].rect.y() + 60);
}

TEST(Report, ImagesOnlyFromUnderTheProgramFolder) {
  QTemporaryDir root;
  QDir(root.path()).mkpath("prog/picture");
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::black);
  ASSERT_TRUE(logo.save(root.filePath("prog/picture/logo.png")));
  // The file does exist, so that it is refused for its place and not because it is missing; the
  // third image covers the missing one.
  ASSERT_TRUE(logo.save(root.filePath("outside.png")));
  const QString tpl = QStringLiteral(R"(<report page="60x30" margins="0"><band type="title" height="30">
    <image x="0" y="0" w="20" h="10" file="picture/logo.png"/>
    <image x="20" y="0" w="20" h="10" file="[pic]"/>
    <image x="40" y="0" w="20" h="10" file="picture/none.png"/></band></report>)");
  TReport r;
  // The folder that relative image names start from and that they may not leave.
  r.setProgramDir(root.filePath("prog"));
  r.loadFromString(tpl);
  r.setVariable("pic", "../outside.png");
  const auto& items = r.prepare()[0].items;
  // Images that could not be loaded keep their item, so the indices still match the template.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_FALSE(items[0].image.isNull());
  EXPECT_TRUE(items[1].image.isNull());  // a value cannot reach outside the program folder
  EXPECT_TRUE(items[2].image.isNull());
  EXPECT_EQ(r.warnings().filter("不在程序目录下").size(), 1);
  EXPECT_EQ(r.warnings().filter("不存在").size(), 1);
  const QImage page = r.pageImage(0, 254);  // 10 px per mm
  // The 20 × 10 mm logo covers 200 × 100 = 20000 pixels when fully black; 15000 leaves room for
  // softened edges. The next check spans both other images, which must leave the paper white.
  EXPECT_GT(DarkPixels(page, QRect(0, 0, 200, 100)), 15000);
  EXPECT_EQ(DarkPixels(page, QRect(200, 0, 400, 100)), 0);

  r.setVariable("pic", "picture/logo.png");
  // The same variable is accepted once it leads inside the folder, so what was refused was the
  // path and not the use of a variable.
  EXPECT_FALSE(r.prepare()[0].items[1].image.isNull());
}

TEST(Report, ExampleTemplateExportsPdfWithReadableChineseText) {
  TReport r;
  r.load(QDir(SourceRoot()).filePath("report/example.qrt"));
  EXPECT_EQ(r.reportName(), "商品销售单");
  r.setVariable("comName", "快乐小超市");
  r.setVariable("gldjh", "XS24010110001");
  r.setVariable("jhDate", "2024-01-01");
  r.setVariable("khName", "王五\"老店\"[东门]");
  r.setVariable("xxyf", "1230");
  r.setVariable("yf", "壹仟贰佰叁拾元整");
  r.setVariable("Note", "含税价；请当面点清");
  std::vector<QVariantList> rows;
  // The amounts 1.5 × i add up to 1.5 × 820 = 1230, in agreement with the sums given as variables
  // above.
  for (int i = 1; i <= 40; ++i)
    rows.push_back({QStringLiteral("G%1").arg(i, 4, 10, QChar('0')), QStringLiteral("中文商品%1").arg(i), "500ml",
                    2.0, 0.75 * i, 1.5 * i});
  r.setDataset("frxDBDataset1", {"g_sn", "g_name", "gg_name", "ls_sl", "sj", "ls_je"}, rows);
  ASSERT_GE(r.pageCount(), 2);
  EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();

  const QString pdf = QDir(ArtifactsDir()).filePath("report_example.pdf");
  // Removed first, so that a file left by an earlier run cannot satisfy the checks below.
  QFile::remove(pdf);
  r.exportPdf(pdf);
  ASSERT_TRUE(QFileInfo(pdf).size() > 1000);
  const QString text = PdfText(pdf);
  ASSERT_FALSE(text.isEmpty()) << "pdftotext failed";
  for (const char* expected : {"快乐小超市", "商品销售单", "XS24010110001", "王五\"老店\"[东门]", "中文商品1",
                               "中文商品40", "1,230.00", "壹仟贰佰叁拾元整", "含税价；请当面点清", "共2页"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  // Page 1 as a picture for anyone to look at.
  const QStringList png = r.exportPng(QDir(ArtifactsDir()).filePath("report_example.png"), 150);
  ASSERT_EQ(png.size(), r.pageCount());
  // One picture is written per page, and the page number goes before the extension.
  EXPECT_TRUE(png[1].endsWith("report_example_2.png"));
  const QImage page1(png[0]);
  ASSERT_FALSE(page1.isNull());
  // 210 mm at 150 dpi are 1240.2 pixels; the tolerance absorbs the rounding to whole ones.
  EXPECT_NEAR(page1.width(), 210 * 150 / 25.4, 1.5);
  EXPECT_GT(DarkPixels(page1), 20000);

  // No directory can be created under /proc, so the export has to fail with an error the caller
  // can show, whatever rights the test runs with.
  EXPECT_THROW(r.exportPdf("/proc/no/such/dir/x.pdf"), AppError);

  // The printer path shares the renderer: a PDF printer gets the same pages and text.
  QTemporaryDir tmp;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(tmp.filePath("printed.pdf"));
  r.print(printer);
  const QString printed = PdfText(tmp.filePath("printed.pdf"));
  EXPECT_TRUE(printed.contains("第2页 共2页")) << printed.left(300).toStdString();
  EXPECT_TRUE(printed.contains("中文商品40"));
  EXPECT_EQ(printer.pageLayout().fullRectPoints().size(), QPageSize(QPageSize::A4).sizePoints());
}

TEST(ReportPreview, NavigatesZoomsAndExportsOffscreen) {
  TReport r;
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, ReportLines(60));
  const int n = r.pageCount();
  ASSERT_GE(n, 3);
  TReportPreview dlg(r);
  EXPECT_EQ(dlg.pageText(), QStringLiteral("第 1 / %1 页").arg(n));
  dlg.previousPage();
  // Turning back on the first page stays there, just as turning on from the last page does below;
  // the pages do not go round.
  EXPECT_EQ(dlg.currentPage(), 0);
  dlg.nextPage();
  EXPECT_EQ(dlg.currentPage(), 1);
  dlg.lastPage();
  EXPECT_EQ(dlg.currentPage(), n - 1);
  dlg.nextPage();
  EXPECT_EQ(dlg.currentPage(), n - 1);
  dlg.setZoom(1.0);
  const QSize at100 = dlg.shownImage().size();
  dlg.setZoom(2.0);
  // Twice the zoom gives twice the width. The two pixels allow for each size being rounded on its
  // own.
  EXPECT_NEAR(dlg.shownImage().width(), at100.width() * 2, 2);
  EXPECT_GT(DarkPixels(dlg.shownImage()), 1000);

  QTemporaryDir tmp;
  DialogScript s;
  // The answer has to be in the script before the dialog opens, because exportPdfFile returns only
  // after the dialog is closed.
  s.choose(tmp.filePath("preview"));  // the extension is added
  dlg.exportPdfFile();
  EXPECT_TRUE(QFileInfo::exists(tmp.filePath("preview.pdf")));
  s.choose("");  // a cancelled printer choice prints nothing and says nothing
  dlg.printPages();
  // Exactly the two dialogs were shown: neither the export nor the cancelled print brought up a
  // message of its own.
  ASSERT_EQ(s.shown().size(), 2u);
  EXPECT_EQ(s.shown()[0].kind, "save");
  EXPECT_EQ(s.shown()[1].kind, "printer");
}

namespace {

// Text items of a page whose text matches, in page order.
std::vector<const TPreparedItem*> ItemsWith(const TPreparedPage& p, const QString& text) {
  // The pointers lead into the page's own items, so the page has to outlive them and must not be
  // prepared anew in between.
  std::vector<const TPreparedItem*> out;
  for (const auto& it : p.items)
    if (it.kind == TPreparedItem::Kind::Text && it.text == text) out.push_back(&it);
  return out;
}

// Each row has four objects that differ in how they meet the band's bottom at 6 mm: the number
// cell and the rule reach it, the name may grow past it, and the amount ends at 4 mm. That tells
// stretching with the row apart from keeping one's height.
const char* kGrowTemplate = R"(<report page="A5" margins="10"><band type="header" height="6">
    <text x="0" y="0" w="60" h="6" frame="all">名称</text></band>
  <band type="data" dataset="d" height="6">
    <text x="0" y="0" w="10" h="6" frame="all">[Line#]</text>
    <text x="10" y="0" w="40" h="6" frame="all" grow="true">[d."n"]</text>
    <text x="50" y="0" w="30" h="4">[d."je"]</text>
    <line x1="80" y1="0" x2="80" y2="6"/>
  </band></report>)";

}  // namespace

TEST(Report, GrowingTextStretchesItsRowAndKeepsTheRowTogether) {
  const QString longName = QStringLiteral("特级手工精选东北五常有机稻花香大米礼盒装十公斤每箱附赠环保提袋一个");
  TReport r;
  r.loadFromString(QString::fromUtf8(kGrowTemplate));
  r.setDataset("d", {"n", "je"}, {{QStringLiteral("短名"), 1}, {longName, 2}, {QStringLiteral("短名2"), 3}});
  auto pages = r.prepare();
  ASSERT_EQ(pages.size(), 1u);
  const auto& items = pages[0].items;
  // header text, then 4 objects per row
  ASSERT_EQ(items.size(), 1u + 3 * 4);
  // The header text is item 0 and row k starts at 1 + 4k, so the names are items 2, 6 and 10. The
  // grown row has its number at 5, its amount at 7 and its rule at 8.
  const TPreparedItem& shortCell = items[2];
  const TPreparedItem& longCell = items[6];
  EXPECT_DOUBLE_EQ(shortCell.rect.height(), 6);
  // The long name needs several lines: its cell grows, and so do the row's number cell and
  // the rule that reach the band's bottom; the amount (4 mm high) keeps its height.
  EXPECT_GT(longCell.rect.height(), 10);
  EXPECT_DOUBLE_EQ(items[5].rect.height(), longCell.rect.height());
  EXPECT_DOUBLE_EQ(items[7].rect.height(), 4);
  EXPECT_DOUBLE_EQ(items[8].line.y2() - items[8].line.y1(), longCell.rect.height());
  // The next row starts below the grown one.
  EXPECT_DOUBLE_EQ(items[10].rect.y(), longCell.rect.bottom());
  // What was measured is what the renderer needs: every line of the name lies inside the cell.
  const QImage img = r.pageImage(0, 254);
  // 254 dpi make 10 pixels per millimetre. The 3 pixels taken off each side keep the cell's own
  // frame out of the count, so dark pixels inside are text.
  const QRect cell(int(longCell.rect.x() * 10) + 3, int(longCell.rect.y() * 10) + 3,
                   int(longCell.rect.width() * 10) - 6, int(longCell.rect.height() * 10) - 6);
  const QRect below(cell.x(), cell.bottom() + 8, cell.width(), 30);
  EXPECT_GT(DarkPixels(img, cell), 300);
  // The last 4 pixel rows inside the cell must be empty; text measured too low would run into
  // them.
  EXPECT_EQ(DarkPixels(img, QRect(cell.x(), cell.bottom() - 4, cell.width(), 4)), 0) << "text reaches the frame";
  EXPECT_GT(DarkPixels(img, below), 0);  // the next row's short name

  // Rows of long names break over pages without leaving the page or splitting a row.
  std::vector<QVariantList> many;
  for (int i = 0; i < 30; ++i) many.push_back({longName, i});
  r.setDataset("d", {"n", "je"}, many);
  // Replaces the copied pages, so the references to items and cells taken from them above must not
  // be used from here on.
  pages = r.prepare();
  ASSERT_GE(pages.size(), 3u);
  int rows = 0;
  for (const auto& p : pages) {
    ASSERT_FALSE(ItemsWith(p, "名称").empty());  // the column header on every page
    for (const auto* it : ItemsWith(p, longName)) {
      // The whole name is compared, so a row split between two pages would be missing from the
      // count and the total of 30 would fail.
      ++rows;
      EXPECT_LE(it->rect.bottom(), 210 - 10 + 1e-6);
    }
  }
  EXPECT_EQ(rows, 30);

  // A growing text in a page footer would push into the margin: refused with its line.
  try {
    r.loadFromString(QStringLiteral("<report>\n<band type=\"pagefooter\" height=\"5\">"
                                    "<text x=\"0\" y=\"0\" w=\"9\" h=\"5\" grow=\"true\">x</text></band></report>"));
    ADD_FAILURE() << "accepted";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().contains("第2行")) << e.message().toStdString();
  }
}

// An empty collapsing text gives its line back: what stands below moves up and a roll of
// paper ends as much sooner. A filled one, one with a neighbour on its line, or one that
// does not collapse keeps its room.
TEST(Report, EmptyCollapsingTextsTakeNoRoom) {
  const QString tpl = QStringLiteral(R"(<report width="58" height="auto" margins="5,2,5,2">
    <variables><var name="a"/><var name="b"/><var name="c"/><var name="d"/></variables>
    <band type="title" height="30">
      <text x="0" y="0" w="48" h="5">上</text>
      <text x="0" y="5" w="48" h="5" collapse="true">[a]</text>
      <text x="0" y="10" w="48" h="5" collapse="true">[b]</text>
      <text x="0" y="15" w="20" h="5" collapse="true">[c]</text>
      <text x="20" y="15" w="28" h="5">旁边</text>
      <text x="0" y="20" w="48" h="5">[d]</text>
      <line x1="0" y1="26" x2="48" y2="26"/>
    </band></report>)");
  struct Case {
    const char *a, *b;
    double freed;
  } cases[] = {{"甲", "乙", 0}, {"", "乙", 5}, {"甲", " ", 5}, {"", "", 10}};
  // Freed is the height in mm that the empty lines give back, 5 for each. A value of one blank
  // counts as empty, as the third case shows.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.a) + "/" + k.b);
    TReport r;
    r.loadFromString(tpl);
    r.setVariable("a", QString::fromUtf8(k.a));
    r.setVariable("b", QString::fromUtf8(k.b));
    const TPreparedPage& page = r.prepare().front();
    // The roll is 34 mm long when both texts are filled and 24 mm when both are empty.
    EXPECT_NEAR(page.size.height(), 2 + 30 - k.freed + 2, 1e-6);
    const auto at = [&](const QString& text) {
      for (const TPreparedItem& it : page.items)
        if (it.kind == TPreparedItem::Kind::Text && it.text == text) return it.rect.y();
      // No text stands at a negative height, so a text that is not found fails the position checks
      // below.
      return -1.0;
    };
    EXPECT_NEAR(at(QStringLiteral("上")), 2, 1e-6);
    // This text has no collapse of its own and moves only by what was freed above it: from 17 mm
    // to 7 mm when both lines are empty.
    EXPECT_NEAR(at(QStringLiteral("旁边")), 2 + 15 - k.freed, 1e-6);  // [c] stays beside it
    // The rule comes last in the template and therefore last on the page, which saves searching
    // for it.
    const TPreparedItem& rule = page.items.back();
    ASSERT_EQ(rule.kind, TPreparedItem::Kind::Line);
    EXPECT_NEAR(rule.line.y1(), 2 + 26 - k.freed, 1e-6);
    // The empty texts left: [c] beside its neighbour, and [d], which does not collapse.
    std::vector<QRectF> empties;
    for (const TPreparedItem& it : page.items)
      if (it.kind == TPreparedItem::Kind::Text && it.text.isEmpty()) empties.push_back(it.rect);
    // Collapsed texts leave no item behind, not even one without height. The two that remain are
    // told apart by the 20 mm width of [c] and the position of [d].
    ASSERT_EQ(empties.size(), 2u);
    EXPECT_NEAR(empties[0].width(), 20, 1e-6);
    EXPECT_NEAR(empties[1].y(), 2 + 20 - k.freed, 1e-6);
  }
  // A page footer keeps its height: a collapsing text there is refused with its line.
  TReport r;
  try {
    r.loadFromString(QStringLiteral("<report>\n<band type=\"pagefooter\" height=\"5\">"
                                    "<text x=\"0\" y=\"0\" w=\"9\" h=\"5\" collapse=\"true\">x</text></band></report>"));
    ADD_FAILURE() << "accepted";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().contains("第2行")) << e.message().toStdString();
  }
}

TEST(Report, GroupHeadersAndFootersAroundRowsWithGroupTotals) {
  // Group headers are nested from the outside in, groups by cls around groups by sub, and the
  // footers from the inside out: the first one closes sub and the second cls.
  const QString tpl = QStringLiteral(R"(<report page="A4">
    <band type="groupheader" height="6" condition="[d.&quot;cls&quot;]"><text x="0" y="0" w="90" h="6">类别：[d."cls"] [COUNT()]行</text></band>
    <band type="groupheader" height="6" condition="[d.sub]"><text x="0" y="0" w="90" h="6">小类：[d.sub]</text></band>
    <band type="data" dataset="d" height="6"><text x="0" y="0" w="90" h="6">[Line#] [d."n"]</text></band>
    <band type="groupfooter" height="6"><text x="0" y="0" w="90" h="6">小计[d.sub]：[SUM(d.je)]</text></band>
    <band type="groupfooter" height="6"><text x="0" y="0" w="90" h="6">合计[d.cls]：[SUM(d.je)]</text></band>
    <band type="footer" height="6"><text x="0" y="0" w="90" h="6">总计：[SUM(d.je)]</text></band>
  </report>)");
  TReport r;
  r.loadFromString(tpl);
  // The rows come sorted by group, since a group ends where the value of the next row differs; a
  // value that returns later would open a new group.
  r.setDataset("d", {"cls", "sub", "n", "je"},
               {{"饮料", "水", "a", 1}, {"饮料", "水", "b", 2}, {"饮料", "茶", "c", 4},
                {"零食", "茶", "d", 8}, {"零食", "茶", "e", 16}});
  // The header prints its row count before its rows, so a group has to be counted ahead. A footer
  // shows the value of the group that has ended (小计水), not that of the row that ended it, and
  // Line# runs on through all groups.
  const QStringList t = Texts(r.prepare()[0]);
  // An outer change starts the inner group again even where the inner value stays ("茶").
  EXPECT_EQ(t, QStringList({"类别：饮料 3行", "小类：水", "1 a", "2 b", "小计水：3", "小类：茶", "3 c", "小计茶：4",
                            "合计饮料：7", "类别：零食 2行", "小类：茶", "4 d", "5 e", "小计茶：24", "合计零食：24",
                            "总计：31"}));
  EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();
}

TEST(Report, MasterAndDetailBands) {
  // A header stands before the data band it belongs to and a footer after it, so the first footer
  // closes the detail list and the second one the documents.
  const QString tpl = QStringLiteral(R"(<report page="A5" margins="10">
    <band type="title" height="8"><text x="0" y="0" w="90" h="8">单据汇总</text></band>
    <band type="header" height="6"><text x="0" y="0" w="90" h="6">单号 客户</text></band>
    <band type="data" dataset="docs" height="6"><text x="0" y="0" w="90" h="6">[Line#]. [docs.dh] [docs.kh]</text></band>
    <band type="header" height="6"><text x="10" y="0" w="80" h="6">商品 金额</text></band>
    <band type="data" dataset="lines" master="docs" key="djh" masterkey="dh" height="6">
      <text x="10" y="0" w="80" h="6">[Line#] [lines.g_name] [lines.je] ([docs.kh])</text></band>
    <band type="footer" height="6"><text x="10" y="0" w="80" h="6">本单[COUNT()]行 [SUM(lines.je)]</text></band>
    <band type="footer" height="6"><text x="0" y="0" w="90" h="6">共[COUNT()]单 [SUM(lines.je)]</text></band>
    <band type="summary" height="6"><text x="0" y="0" w="90" h="6">末单[docs.dh]</text></band>
  </report>)");
  TReport r;
  r.loadFromString(tpl);
  r.setDataset("docs", {"dh", "kh"}, {{"XS1", "甲"}, {"XS2", "乙"}, {"XS3", "丙"}});
  // The key djh ties a line to the document with the same dh, in whatever order the lines come.
  // XS9 matches no document, so its line is not printed, yet the total outside the details covers
  // the whole dataset: 5 + 1 + 2 + 100 = 108.
  r.setDataset("lines", {"djh", "g_name", "je"},
               {{"XS1", "苹果", 5}, {"XS3", "香蕉", 1}, {"XS1", "梨", 2}, {"XS9", "无主", 100}});
  const QStringList t = Texts(r.prepare()[0]);
  // XS2 has no lines: no detail header or footer under it.
  EXPECT_EQ(t, QStringList({"单据汇总", "单号 客户", "1. XS1 甲", "商品 金额", "1 苹果 5 (甲)", "2 梨 2 (甲)",
                            "本单2行 7", "2. XS2 乙", "3. XS3 丙", "商品 金额", "1 香蕉 1 (丙)", "本单1行 1",
                            "共3单 108", "末单XS3"}));
  EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();

  // Many details break over pages; the detail's header repeats, every line once, in order.
  std::vector<QVariantList> lines;
  // Odd numbers go to XS1 and even ones to XS3, 30 each, so the print order differs from the order
  // of the data: 品1, 品3 and so on first, then from index 30 on 品2, 品4.
  for (int i = 1; i <= 60; ++i) lines.push_back({i % 2 ? "XS1" : "XS3", QStringLiteral("品%1").arg(i), i});
  r.setDataset("lines", {"djh", "g_name", "je"}, lines);
  const auto& pages = r.prepare();
  // The lines alone take 360 mm, and the title, headers, documents and footers add 68 mm even
  // without repeats; two A5 pages offer only 380 mm.
  ASSERT_GE(pages.size(), 3u);
  QStringList printed;
  for (const auto& p : pages) {
    const QStringList pt = Texts(p);
    // Keeps the detail lines only: a document line has a dot after its number, and the column
    // titles begin with no digit.
    printed << pt.filter(QRegularExpression("^\\d+ 品"));
    // On a page that continues the list, the repeated detail header has to be the very first text,
    // above the lines.
    if (&p != &pages.front()) EXPECT_EQ(pt.value(0), "商品 金额");
  }
  ASSERT_EQ(printed.size(), 60);
  EXPECT_TRUE(printed[0].startsWith("1 品1 1 (甲)"));
  EXPECT_TRUE(printed[30].startsWith("1 品2 2 (丙)"));
  r.exportPng(QDir(ArtifactsDir()).filePath("report_master_detail.png"), 110);
}

TEST(Report, ShippedTemplatesLoadWithoutNotesAndWrapLongGoodsNames) {
  const QDir dir(QDir(SourceRoot()).filePath("report"));
  const QStringList files = dir.entryList({"*.qrt"}, QDir::Files);
  // Guards the loop: with a wrong folder it would run over nothing, and the test would pass
  // without having looked at a template.
  ASSERT_GT(files.size(), 40);
  const QString longName = QStringLiteral("特级手工精选东北五常有机稻花香大米礼盒装十公斤每箱附赠环保提袋");
  int documents = 0;
  for (const QString& f : files) {
    SCOPED_TRACE(f.toStdString());
    QFile file(dir.filePath(f));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(xml.contains("<!--"));
    EXPECT_FALSE(xml.contains("src/"));
    TReport r;
    r.load(dir.filePath(f));
    // fixed-size labels and price tags: the name stays on one line
    if (f == "txm.qrt" || f == "goodsprice.qrt") continue;
    // A template without this column has been tested by loading it; only those that list goods go
    // on to the wrapping check.
    if (!xml.contains("[frxDBDataset1.\"g_name\"]")) continue;
    ++documents;
    r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, {{longName, 1.0}});
    const auto& pages = r.prepare();
    ASSERT_FALSE(pages.empty());
    const auto cells = ItemsWith(pages[0], longName);
    // The name has to arrive as one whole item; cut off or split into pieces it would not be
    // found.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0]->wrap);
    EXPECT_GT(cells[0]->rect.height(), 8.5) << "the name is not given room for its lines";
    if (f == "xsd.qrt") r.exportPng(QDir(ArtifactsDir()).filePath("report_long_name.png"), 110);
  }
  // Counts the templates that really reached the wrapping check, so that a renamed column cannot
  // empty the test unnoticed.
  EXPECT_GT(documents, 40);
}

TEST(ReportPreview, OpensWithinTheScreenAtPageWidth) {
  const double dpmm = 96 / 25.4;
  const QSizeF a4(210, 297);
  for (const QRect& screen : {QRect(0, 0, 1366, 728), QRect(0, 0, 1440, 860), QRect(0, 0, 1920, 1040)}) {
    const QSize s = TReportPreview::initialSize(a4, dpmm, screen);
    // The 40 pixels are kept free for the title bar, which is not part of the size of the window's
    // content.
    EXPECT_LE(s.height() + 40, screen.height()) << screen.height();
    EXPECT_LE(s.width(), screen.width());
    // At 96 dpi an A4 page is 793.7 pixels wide, which fits even the narrowest of the three
    // screens.
    EXPECT_GE(s.width(), 210 * dpmm);  // the page at real size fits across
  }
  TReport r;
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, ReportLines(10));
  TReportPreview dlg(r);
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(dlg.height(), avail.height());
  dlg.show();
  // The window gets its final size, and the page its fit to the width, only when the events that
  // follow show() are handled.
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.fit(), TReportPreview::Fit::Width);
  // At page width the page fills the window's width, not a thumbnail in its corner.
  const int shown = int(dlg.shownImage().width() / dlg.devicePixelRatioF());
  EXPECT_GT(shown, dlg.width() - 80);
  EXPECT_LE(shown, dlg.width());
  dlg.grab().save(QDir(ArtifactsDir()).filePath("report_preview.png"));
  dlg.resize(dlg.width() + 200, dlg.height());
  QCoreApplication::processEvents();
  // The picture has to follow a window made 200 pixels wider; 150 leaves some slack.
  EXPECT_GT(int(dlg.shownImage().width() / dlg.devicePixelRatioF()), shown + 150);
}

namespace {

// The page numbers printed, in the order of the PDF's pages ("第n页" of the page footer).
QList<int> PrintedPageNumbers(const QString& pdf) {
  QList<int> out;
  // pdftotext ends each page with a form feed, so splitting there gives one text per printed page,
  // in the order of printing.
  const QStringList pages = PdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
  static const QRegularExpression re(QStringLiteral("第(\\d+)页"));
  for (const QString& p : pages) {
    const auto m = re.match(p);
    // A page without a number is left out of the list, so the comparison with the expected numbers
    // fails instead of meeting a zero.
    if (m.hasMatch()) out << m.captured(1).toInt();
  }
  return out;
}

TReport& ThreePages(TReport& r) {
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  r.setVariable("khName", "张三商行");
  // Title, column header and page footer leave 158 mm on page 1, room for 26 rows; page 2 has 172
  // mm for 28, so the last 6 rows need page 3.
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, ReportLines(60));
  return r;
}

}  // namespace

// The print dialog's choice reaches the printing whole: "打印到文件(PDF)" with its file name
// writes that file, from the preview's print button as from a direct print.
TEST(PrintDialog, FileOutputChosenInTheDialogIsWritten) {
  TReport r;
  ThreePages(r);
  ASSERT_EQ(r.pageCount(), 3);
  QTemporaryDir tmp;
  const QString direct = tmp.filePath("直接打印.pdf");
  DialogScript s;
  s.drivePrintDialog(PrintToPdfFile(direct));
  const TPrinterChoice choice = ChoosePrinter(QStringLiteral("打印"), r.pageCount(), r.reportName());
  ASSERT_FALSE(choice.isEmpty());
  // The choice is examined before printing: the output kind and the file name from the dialog have
  // to be in it, since print(choice) has nothing else to go by.
  EXPECT_TRUE(choice.toFile());
  EXPECT_EQ(choice.target(), QDir::toNativeSeparators(direct));
  r.print(choice);
  EXPECT_EQ(PrintedPageNumbers(direct), (QList<int>{1, 2, 3}));
  EXPECT_TRUE(PdfText(direct).contains("张三商行"));

  const QString fromPreview = tmp.filePath("预览打印.pdf");
  TReportPreview preview(r);
  s.drivePrintDialog(PrintToPdfFile(fromPreview));
  preview.printPages();
  EXPECT_EQ(PrintedPageNumbers(fromPreview), (QList<int>{1, 2, 3}));
  ASSERT_EQ(s.shown().size(), 2u);  // the two dialogs, no message
  EXPECT_EQ(s.shown()[1].kind, "printer");

  // Cancelled: nothing chosen, nothing written.
  const QString none = tmp.filePath("取消.pdf");
  s.drivePrintDialog(CancelPrintDialog());
  preview.printPages();
  EXPECT_FALSE(QFileInfo::exists(none));
  // A cancelled dialog is counted like the others but is not followed by a message.
  EXPECT_EQ(s.shown().size(), 3u);
}

// The page sizes of a PDF as Qt writes it, in whole mm.
QList<QSize> PdfPageSizes(const QString& pdf) {
  QFile f(pdf);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<QSize> out;
  // The character after /Page must not be an s, which keeps the page tree's /Pages entry out, and
  // the search for the MediaBox stops at a closing bracket so that it stays within one page
  // object.
  static const QRegularExpression box(
      QStringLiteral("/Type\\s*/Page[^s][^>]*?/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
  // Latin-1 turns each byte into one character, so the binary parts of the file do not disturb the
  // search.
  for (auto it = box.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();) {
    const auto m = it.next();
    // From points to millimetres: 842 × 25.4 / 72 = 297.04, rounded to the 297 mm of A4.
    out << QSize(qRound(m.captured(1).toDouble() * 25.4 / 72), qRound(m.captured(2).toDouble() * 25.4 / 72));
  }
  return out;
}

// A report keeps its own paper unless the operator changes the paper in the print dialog:
// the dialog's own switch to a printer's default paper (Letter, say) is no choice of theirs.
TEST(PrintDialog, AReportKeepsItsPaperUnlessTheOperatorChangesIt) {
  TReport r;
  r.loadFromString(QStringLiteral(R"(<report name="横向报表" page="A4" orientation="landscape" margins="10">
    <band type="title" height="10"><text x="0" y="0" w="200" h="10">标题</text></band></report>)"));
  QTemporaryDir tmp;
  // Both are widths by heights as printed: A4 turned on its side, and Letter, whose 612 × 792
  // points round to 216 × 279 mm.
  const QSize ownPaper(297, 210), letter(216, 279);

  // The printer comes back from the dialog on Letter portrait, as after choosing a queue
  // whose default paper that is; nobody touched the paper.
  const QString untouched = tmp.filePath("untouched.pdf");
  DialogScript s;
  s.drivePrintDialog([&](QPrintDialog& dlg) {
    // The layout is set on the printer directly and not through the dialog's controls, so it must
    // not count as a choice of the operator.
    dlg.printer()->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    PrintToPdfFile(untouched)(dlg);
  });
  TPrinterChoice choice = ChoosePrinter(QStringLiteral("打印"), 1, r.reportName());
  ASSERT_FALSE(choice.isEmpty());
  // This flag decides which paper print() uses; if it were true here, the landscape report would
  // come out on Letter portrait.
  EXPECT_FALSE(choice.paperChosen());
  r.print(choice);
  EXPECT_EQ(PdfPageSizes(untouched), QList<QSize>{ownPaper});

  // The operator picks Letter with the keyboard in the properties' page setup: that counts.
  const QString picked = tmp.filePath("picked.pdf");
  s.drivePrintDialog([&](QPrintDialog& dlg) {
    QComboBox* printers = PrinterList(dlg);
    ASSERT_NE(printers, nullptr);
    printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
    bool pickedInProperties = false;
    // Set before the click below, because the properties dialog runs its own event loop and the
    // click does not return until it is closed. The timer fires inside that loop and works the
    // dialog from there.
    QTimer::singleShot(0, [&] {
      QDialog* props = nullptr;
      for (QDialog* d : dlg.findChildren<QDialog*>())
        if (d->inherits("QPrintPropertiesDialog") && d->isVisible()) props = d;
      auto* size = props ? props->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")) : nullptr;
      if (!size) {
        // Without the size list the dialog still has to be closed, or the click that opened it
        // would never return and the test would hang.
        if (props) props->close();
        return;
      }
      // Found by the size it stands for: its name is translated.
      int to = -1;
      for (int i = 0; i < size->count() && to < 0; ++i)
        if (size->itemData(i).value<QPageSize>().id() == QPageSize::Letter) to = i;
      // Key presses act as the operator would, and each moves the list by one entry; setting the
      // index in code would not send the list's signal for a user's choice. When Letter is not in
      // the list the loop does not start.
      while (to >= 0 && size->currentIndex() != to)
        QTest::keyClick(size, size->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
      // Noted before OK is pressed, while the list still exists and shows the choice.
      pickedInProperties = size->currentIndex() == to;
      if (auto* box = props->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Ok)->click();
    });
    auto* properties = dlg.findChild<QPushButton*>(QStringLiteral("properties"));
    ASSERT_NE(properties, nullptr);
    QTest::mouseClick(properties, Qt::LeftButton);
    // By now the properties dialog is closed and the timer's code has run, so the flag tells
    // whether the choice was really made.
    EXPECT_TRUE(pickedInProperties);
    PrintToPdfFile(picked)(dlg);
  });
  choice = ChoosePrinter(QStringLiteral("打印"), 1, r.reportName());
  ASSERT_FALSE(choice.isEmpty());
  EXPECT_TRUE(choice.paperChosen());
  r.print(choice);
  // Now the report gives up its own landscape A4: the operator's paper wins, orientation included.
  EXPECT_EQ(PdfPageSizes(picked), QList<QSize>{letter});
}

// With no printer installed the dialog starts on the file output, named after the document,
// so that pressing 打印 writes a PDF instead of doing nothing.
TEST(PrintDialog, WithoutPrintersTheFileOutputIsOffered) {
  // With printers installed the dialog starts on one of them, so there would be nothing to check.
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
  DialogScript s;
  s.drivePrintDialog(AcceptPrintDialog());
  const TPrinterChoice choice = ChoosePrinter(QStringLiteral("打印"), 1, QStringLiteral("销售单/XS1"));
  ASSERT_FALSE(choice.isEmpty());
  EXPECT_TRUE(choice.toFile());
  // The slash of the document name has become an underscore; left as it was, it would name a
  // folder that need not exist.
  EXPECT_TRUE(choice.target().endsWith(QStringLiteral("销售单_XS1.pdf"))) << choice.target().toStdString();
}

TEST(Report, PrintingFollowsRangeCopiesCollationAndOrder) {
  TReport r;
  ThreePages(r);
  struct Case {
    const char* name;
    int from, to, copies;
    bool collate, lastFirst;
    QList<int> pages;
  };
  // A from of 0 stands for no range. Two copies of pages 2 and 3 come as 2, 3, 2, 3 when collated
  // and as 2, 2, 3, 3 when not; last page first turns the range 1 to 2 round.
  const Case cases[] = {
      {"all", 0, 0, 1, true, false, {1, 2, 3}},
      {"range", 2, 3, 1, true, false, {2, 3}},
      {"collated copies", 2, 3, 2, true, false, {2, 3, 2, 3}},
      {"uncollated copies", 2, 3, 2, false, false, {2, 2, 3, 3}},
      {"last page first", 1, 2, 1, true, true, {2, 1}},
  };
  QTemporaryDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString pdf = tmp.filePath(QString::fromLatin1(c.name) + ".pdf");
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    // The printer prints everything by default, so a range is set only in the cases that have one.
    if (c.from > 0) {
      p.setPrintRange(QPrinter::PageRange);
      p.setFromTo(c.from, c.to);
    }
    p.setCopyCount(c.copies);
    p.setCollateCopies(c.collate);
    p.setPageOrder(c.lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    r.print(p);
    EXPECT_EQ(PrintedPageNumbers(pdf), c.pages);
  }
  // A range past the last page prints nothing and says why.
  QPrinter p(QPrinter::HighResolution);
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(tmp.filePath("none.pdf"));
  p.setPrintRange(QPrinter::PageRange);
  // The report has three pages, so 5 to 6 selects none of them.
  p.setFromTo(5, 6);
  EXPECT_THROW(r.print(p), AppError);
}

TEST(Report, PaperChosenInTheDialogIsKept) {
  TReport r;
  ThreePages(r);  // an A5 template
  QTemporaryDir tmp;
  QPrinter own(QPrinter::HighResolution);
  own.setOutputFormat(QPrinter::PdfFormat);
  own.setOutputFileName(tmp.filePath("a4.pdf"));
  own.setPageSize(QPageSize(QPageSize::A4));
  // The second argument says that the printer's paper was chosen on purpose, so the A5 report has
  // to leave the A4 setting alone.
  r.print(own, true);
  EXPECT_EQ(own.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(PrintedPageNumbers(tmp.filePath("a4.pdf")), (QList<int>{1, 2, 3}));
  // Without a choice of paper the template's page is the paper.
  QPrinter plain(QPrinter::HighResolution);
  plain.setOutputFormat(QPrinter::PdfFormat);
  plain.setOutputFileName(tmp.filePath("a5.pdf"));
  // Starts from the same A4 setting as above, so that the missing argument is the only difference
  // and the change to A5 must come from print().
  plain.setPageSize(QPageSize(QPageSize::A4));
  r.print(plain);
  EXPECT_EQ(plain.pageLayout().pageSize().id(), QPageSize::A5);
}
