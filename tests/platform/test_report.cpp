#include "platform/apperror.h"
#include "platform/barcode.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/reportpreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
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

QString BuildDir() { return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(".."); }
QString ArtifactsDir() {
  const QString d = QDir(BuildDir()).absoluteFilePath("artifacts");
  QDir().mkpath(d);
  return d;
}
QString SourceRoot() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../.."); }

std::vector<QVariantList> Lines(int n) {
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
  r = r.intersected(img.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

// A one-text template whose single text object holds `content` (with extra attributes).
QString OneText(const QString& content, const QString& attrs = {}) {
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
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Report, FortyLinesPaginateWithRepeatedBandsAndTotals) {
  TReport r;
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  r.setVariable("khName", "张三商行");
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, Lines(40));
  const auto& pages = r.prepare();
  ASSERT_GE(pages.size(), 2u);
  const int n = int(pages.size());

  // Every row exactly once, in order, numbered by Line#.
  QStringList names;
  for (const auto& p : pages) names << Texts(p).filter(QRegularExpression("^商品\\d+$"));
  ASSERT_EQ(names.size(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(names[i], QStringLiteral("商品%1").arg(i + 1));

  double pageSums = 0;
  for (int i = 0; i < n; ++i) {
    const QStringList t = Texts(pages[size_t(i)]);
    // Title on page 1 only, the page header on the others, column header on every page.
    EXPECT_EQ(t.contains("模板公司销售单"), i == 0) << "page " << i + 1;
    EXPECT_EQ(t.contains(QStringLiteral("续页 %1").arg(i + 1)), i > 0) << "page " << i + 1;
    EXPECT_TRUE(t.contains("商品名称")) << "page " << i + 1;
    // Page footer with this page's rows only, and the page count known on every page.
    const QStringList foot = TextsStartingWith(pages[size_t(i)], "本页：");
    ASSERT_EQ(foot.size(), 1);
    EXPECT_TRUE(foot[0].endsWith(QStringLiteral("第%1页 共%2页").arg(i + 1).arg(n))) << foot[0].toStdString();
    pageSums += foot[0].section(u'：', 1).section(u' ', 0, 0).toDouble();
    // Nothing below the page's bottom margin.
    for (const auto& it : pages[size_t(i)].items) EXPECT_LE(it.rect.bottom(), 210 - 10 + 1e-6);
  }
  const double total = 1.5 * 40 * 41 / 2;  // 1230
  EXPECT_NEAR(pageSums, total, 1e-6);
  // The footer's totals cover every row and appear once, on the last page.
  EXPECT_TRUE(TextsStartingWith(pages.back(), "合计：").contains("合计：1,230.00 行数：40"));
  for (int i = 0; i + 1 < n; ++i) EXPECT_TRUE(TextsStartingWith(pages[size_t(i)], "合计：").isEmpty());
  EXPECT_TRUE(Texts(pages[0]).contains("客户：张三商行 备注："));
  EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();
}

TEST(Report, EmptyOrMissingDatasetStillPrintsHeaderAndZeroTotals) {
  TReport r;
  r.loadFromString(QString::fromUtf8(kDocTemplate));
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, {});
  auto pages = r.prepare();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Texts(pages[0]).contains("合计：0.00 行数：0"));
  EXPECT_TRUE(TextsStartingWith(pages[0], "本页：").contains("本页：0.00 第1页 共1页"));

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
  r.setVariable("ComName", "新公司");
  EXPECT_TRUE(Texts(r.prepare()[0]).contains("新公司销售单"));
  r.clearVariables();
  EXPECT_FALSE(r.hasVariable("comLxr"));
  r.setVariable("comName", "甲");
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
    for (const QString& kv : QString::fromUtf8(c.vars).split(u';', Qt::SkipEmptyParts))
      r.setVariable(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    EXPECT_EQ(r.prepare()[0].items[0].text, QString::fromUtf8(c.expected)) << c.content;
  }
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
  r.setDataset("D", {"JE", "n", "dt", "big"},
               {{1234.5, QString("A1"), QDate(2024, 3, 5), 6901234567890.0},
                {QVariant(), QVariant(), QVariant(), QVariant()},
                {-2.0, QString("B2"), QVariant(), 0.1}});
  const auto& p = r.prepare()[0];
  ASSERT_EQ(p.items.size(), 3u * 3 + 1);
  EXPECT_EQ(p.items[0].text, "1,234.50");
  EXPECT_EQ(p.items[1].text, "A1|2024-03-05|6901234567890");
  EXPECT_TRUE(p.items[2].barcode && p.items[2].barcode->ok());
  EXPECT_EQ(p.items[3].text, "");
  EXPECT_EQ(p.items[3].frameSides, 15);
  EXPECT_EQ(p.items[4].text, "||");
  EXPECT_FALSE(p.items[5].barcode);
  EXPECT_EQ(p.items[6].text, "-2.00");
  EXPECT_EQ(p.items[7].text, "B2||0.1");
  EXPECT_EQ(p.items[9].text, "1232.5 616.25 -2 1234.5 2");
}

TEST(Report, TemplateErrorsNameTheLine) {
  struct Case {
    const char* xml;
    const char* fragment;
  };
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
  };
  for (const Case& c : cases) {
    TReport r;
    try {
      r.loadFromString(QString::fromUtf8(c.xml), "t.qrt");
      ADD_FAILURE() << "accepted: " << c.xml;
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().startsWith("报表模板格式错误（t.qrt 第")) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.message().toStdString();
    }
    EXPECT_FALSE(r.isLoaded());
  }
  TReport r;
  try {
    r.load("/nonexistent/report/x.qrt");
    ADD_FAILURE() << "missing file accepted";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith("报表模板不存在")) << e.message().toStdString();
  }
  EXPECT_THROW(r.prepare(), AppError);
}

TEST(Barcode, EncodesEveryFamilyAndRefusesBadData) {
  struct Case {
    const char* type;
    const char* data;
    bool ok;
  };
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
      const QRect box(int(it.rect.x() * s), int(it.rect.y() * s), int(it.rect.width() * s), int(it.rect.height() * s));
      EXPECT_GT(DarkPixels(img, box), box.width() * box.height() / 10) << it.text.toStdString();
    }
    EXPECT_EQ(barcodes, 5);
  }
  EXPECT_EQ(pages[1].items[1].barcode->data(), "690123456790");
  EXPECT_TRUE(Texts(pages[0]).contains("可口可乐 ￥3.50"));
  r.exportPng(QDir(ArtifactsDir()).filePath("report_label.png"), 300);

  // A refused symbol is reported and marked on the page, not silently left blank.
  r.setDataset("frxDBDataset1", {"tm_code", "g_sn", "g_name", "g_sj"}, {{"6901234567891", "G1", "x", 1}});
  const auto& bad = r.prepare();
  EXPECT_FALSE(bad[0].items[1].barcode->ok());
  EXPECT_FALSE(r.warnings().filter("ean13").isEmpty());
  const QImage img = r.pageImage(0, 150);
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
  ASSERT_TRUE(logo.save(root.filePath("outside.png")));
  const QString tpl = QStringLiteral(R"(<report page="60x30" margins="0"><band type="title" height="30">
    <image x="0" y="0" w="20" h="10" file="picture/logo.png"/>
    <image x="20" y="0" w="20" h="10" file="[pic]"/>
    <image x="40" y="0" w="20" h="10" file="picture/none.png"/></band></report>)");
  TReport r;
  r.setProgramDir(root.filePath("prog"));
  r.loadFromString(tpl);
  r.setVariable("pic", "../outside.png");
  const auto& items = r.prepare()[0].items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_FALSE(items[0].image.isNull());
  EXPECT_TRUE(items[1].image.isNull());  // a value cannot reach outside the program folder
  EXPECT_TRUE(items[2].image.isNull());
  EXPECT_EQ(r.warnings().filter("不在程序目录下").size(), 1);
  EXPECT_EQ(r.warnings().filter("不存在").size(), 1);
  const QImage page = r.pageImage(0, 254);  // 10 px per mm
  EXPECT_GT(DarkPixels(page, QRect(0, 0, 200, 100)), 15000);
  EXPECT_EQ(DarkPixels(page, QRect(200, 0, 400, 100)), 0);

  r.setVariable("pic", "picture/logo.png");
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
  for (int i = 1; i <= 40; ++i)
    rows.push_back({QStringLiteral("G%1").arg(i, 4, 10, QChar('0')), QStringLiteral("中文商品%1").arg(i), "500ml",
                    2.0, 0.75 * i, 1.5 * i});
  r.setDataset("frxDBDataset1", {"g_sn", "g_name", "gg_name", "ls_sl", "sj", "ls_je"}, rows);
  ASSERT_GE(r.pageCount(), 2);
  EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();

  const QString pdf = QDir(ArtifactsDir()).filePath("report_example.pdf");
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
  EXPECT_TRUE(png[1].endsWith("report_example_2.png"));
  const QImage page1(png[0]);
  ASSERT_FALSE(page1.isNull());
  EXPECT_NEAR(page1.width(), 210 * 150 / 25.4, 1.5);
  EXPECT_GT(DarkPixels(page1), 20000);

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
  r.setDataset("frxDBDataset1", {"g_name", "ls_je"}, Lines(60));
  const int n = r.pageCount();
  ASSERT_GE(n, 3);
  TReportPreview dlg(r);
  EXPECT_EQ(dlg.pageText(), QStringLiteral("第 1 / %1 页").arg(n));
  dlg.previousPage();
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
  EXPECT_NEAR(dlg.shownImage().width(), at100.width() * 2, 2);
  EXPECT_GT(DarkPixels(dlg.shownImage()), 1000);

  QTemporaryDir tmp;
  DialogScript s;
  s.choose(tmp.filePath("preview"));  // the extension is added
  dlg.exportPdfFile();
  EXPECT_TRUE(QFileInfo::exists(tmp.filePath("preview.pdf")));
  s.choose("");  // a cancelled printer choice prints nothing and says nothing
  dlg.printPages();
  ASSERT_EQ(s.shown().size(), 2u);
  EXPECT_EQ(s.shown()[0].kind, "save");
  EXPECT_EQ(s.shown()[1].kind, "printer");
}
