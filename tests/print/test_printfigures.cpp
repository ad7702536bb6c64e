// Printed figures are the stored figures: capital figures of amounts stored as doubles, and
// quantities, prices and amounts with the decimals of their kind.
#include "base/formats.h"
#include "base/session.h"
#include "base/textutil.h"
#include "platform/numfmt.h"
#include "platform/report.h"
#include "print/labels.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "printfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace {

// Amounts whose binary value lies just below their decimal text (and the largest amount the
// money columns are meant for), written as the user typed them.
const char* const kAmounts[] = {"600000.07", "1234567.89", "3456789.01", "524288.01", "8388607.99",
                                "12345678.9", "99999999.99", "0.07", "-600000.07"};

TEST(StoredNumberText, IsTheShortestTextThatReadsBack) {
  for (const char* a : kAmounts) {
    const double v = QString::fromLatin1(a).toDouble();
    EXPECT_EQ(StoredNumberText(v), QString::fromLatin1(a)) << a;
    EXPECT_EQ(VariantText(QVariant(v)), QString::fromLatin1(a)) << a;
  }
  const struct {
    double v;
    const char* text;
  } cases[] = {{12, "12"}, {0.1524, "0.1524"}, {-0.0, "0"}, {1e-7, "0.0000001"}, {0.1 + 0.2, "0.30000000000000004"},
               {123456789012345.0, "123456789012345"}};
  for (const auto& c : cases) {
    EXPECT_EQ(StoredNumberText(c.v), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(StoredNumberText(c.v).toDouble(), c.v) << c.text;
  }
}

// Field and message texts keep every stored digit and no binary remainder; the till's and the
// dialogs' amount fields show at least the money decimals.
TEST(StoredFigureText, KeepsTheStoredDigitsOfFieldsAndMessages) {
  const struct {
    double v;
    const char* figure;
    const char* field0;
    const char* field2;
    const char* field4;
  } cases[] = {{99999999.99, "99999999.99", "99999999.99", "99999999.99", "99999999.9900"},
               {0.1 + 0.2, "0.3", "0.3", "0.30", "0.3000"},
               {35.123, "35.123", "35.123", "35.123", "35.1230"},
               {12, "12", "12", "12.00", "12.0000"},
               {-600000.07, "-600000.07", "-600000.07", "-600000.07", "-600000.0700"},
               {-0.0, "0", "0", "0.00", "0.0000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(StoredFigureText(c.v), QString::fromLatin1(c.figure)) << c.figure;
    const std::pair<int, const char*> fields[] = {{0, c.field0}, {2, c.field2}, {4, c.field4}};
    for (const auto& [d, text] : fields) {
      Session().MoneyDecimals = d;
      EXPECT_EQ(MoneyFieldText(c.v), QString::fromLatin1(text)) << c.figure << " at " << d;
    }
  }
  Session().MoneyDecimals = 2;
}

TEST(AmountInCapitals, SaysTheStoredFen) {
  EXPECT_EQ(AmountInCapitals(600000.07), QStringLiteral("陆拾万元零柒分"));
  EXPECT_TRUE(AmountInCapitals(1234567.89).endsWith(QStringLiteral("捌角玖分")));
  EXPECT_TRUE(AmountInCapitals(3456789.01).endsWith(QStringLiteral("玖元零壹分")));
  for (const char* a : kAmounts)
    EXPECT_EQ(AmountInCapitals(QString::fromLatin1(a).toDouble()), MoneyToChineseUpper(QString::fromLatin1(a))) << a;
}

class PrintFiguresTest : public PrintTest {
protected:
  PrintFiguresTest() { InstallTemplates(); }
  ~PrintFiguresTest() override {
    F_DataModule->Q_GoodsPrin.close();
    Session().QtyDecimals = 2;
    Session().MoneyDecimals = 2;
  }

  static QStringList Cells(TReport& report) {
    QStringList cells;
    for (const auto& page : report.pages())
      for (const auto& item : page.items) cells << item.text;
    return cells;
  }
};

// Every kind whose print variables carry the amount due in capitals, stored as a double.
TEST_F(PrintFiguresTest, CapitalsOfEveryDocumentKindSayTheStoredAmount) {
  Sale("XS2612160001", 1, 0);
  Insert("tzb_jhd", {{"j_sn", "CJ2612160001"}, {"ghs_sn", "G001"}, {"ck_sn", "01"}, {"j_jhrq", "2026-12-16"}});
  Insert("tzb_xsd", {{"gl_djh", "XD2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"ls_xsrq", "2026-12-16"}});
  Insert("tzb_cgd", {{"gl_djh", "CD2612160001"}, {"ghs_sn", "G001"}, {"ck_sn", "01"}, {"j_jhrq", "2026-12-16"}});
  Insert("tzb_xshhd", {{"gl_djh", "XH2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"ls_xsrq", "2026-12-16"}});
  Insert("tzb_kcdbd", {{"gl_djh", "DB2612160001"}, {"ck_out", "01"}, {"ck_in", "02"}, {"db_dbrq", "2026-12-16"}});
  Insert("tzb_dbsp", {{"gl_djh", "DB2612160001"}, {"g_sn", "C003"}, {"db_sl", 1}});
  Insert("tzb_posxsd", {{"gl_djh", "XS2612169001"}, {"pos_xsrq", "2026-12-16"}});
  struct Kind {
    const char* kind;
    const char* number;
    const char* update;
  };
  const Kind kinds[] = {
      {"spxs", "XS2612160001", "update tzb_lsxsd set ls_yfje=?, ls_sfje=? where gl_djh='XS2612160001'"},
      {"cgjh", "CJ2612160001", "update tzb_jhd set j_yfje=?, j_sfje=? where j_sn='CJ2612160001'"},
      {"spdd", "XD2612160001", "update tzb_xsd set ls_yfje=?, ls_sfje=? where gl_djh='XD2612160001'"},
      {"cgd", "CD2612160001", "update tzb_cgd set j_yfje=?, j_sfje=? where gl_djh='CD2612160001'"},
      {"xshh", "XH2612160001", "update tzb_xshhd set ls_yfje=?, ls_sfje=? where gl_djh='XH2612160001'"},
  };
  for (const char* a : kAmounts) {
    const double v = QString::fromLatin1(a).toDouble();
    const QString words = MoneyToChineseUpper(QString::fromLatin1(a));
    ASSERT_FALSE(words.isEmpty()) << a;
    for (const Kind& k : kinds) {
      ExecSql(QString::fromLatin1(k.update), {v, v});
      const TPrintVars vars = DocPrintVars(k.number, k.kind);
      EXPECT_EQ(vars.value("yf"), words) << k.kind << " " << a;
      EXPECT_EQ(vars.value("sf"), words) << k.kind << " " << a;
    }
    // A transfer says the value of its goods at their selling price.
    ExecSql("update tzb_goods set g_sj=? where g_sn='C003'", {v});
    EXPECT_EQ(DocPrintVars("DB2612160001", "kcdb").value("yf"), words) << "kcdb " << a;
    // The back office's print of a till document.
    ExecSql("update tzb_posxsd set pos_yfje=?, pos_sfje=? where gl_djh='XS2612169001'", {v, v});
    TReport pos;
    PreparePosSaleDoc(pos, "XS2612169001");
    EXPECT_EQ(pos.variable("yf"), words) << "posxsd " << a;
    EXPECT_EQ(pos.variable("sf"), words) << "posxsd " << a;
    F_DataModule->Q_GoodsPrin.close();
  }
}

// A slip printed while the document is entered says the same capitals as the stored one.
TEST_F(PrintFiguresTest, EntrySlipCapitalsMatchTheStoredDocument) {
  for (int decimals : {2, 4}) {
    Session().MoneyDecimals = decimals;
    for (const char* a : kAmounts) {
      const double v = QString::fromLatin1(a).toDouble();
      TPrintVars entry;
      SetEntryMoneyPrintVars(entry, {QStringLiteral("0"), {}, {}, {}, {}, 0, 0, v, v, 0});
      TPrintVars ret;
      SetReturnEntryPrintVars(ret, {{}, QStringLiteral("2026-12-16"), {}, {}, {}, v, v});
      const QString words = MoneyToChineseUpper(QString::fromLatin1(a));
      EXPECT_EQ(entry.value("yf"), words) << decimals << " " << a;
      EXPECT_EQ(ret.value("sf"), words) << decimals << " " << a;
    }
  }
}

// The sale slip laid out at each decimal setting: a line of 1.235 × 0.1234 and a line of the
// largest amount, as the save would store them at that setting.
TEST_F(PrintFiguresTest, SaleSlipShowsEachFigureWithTheDecimalsOfItsKind) {
  struct Setting {
    int qty, money;
    QStringList shown;     // quantity, price, amount of the small line; big line's amount; total
    QStringList notShown;  // the figures the old fixed formats printed
  };
  const Setting settings[] = {
      {0, 0, {"1", "0", "100,000,000"}, {"1.24", "0.12", "99,999,999.99"}},
      {1, 1, {"1.2", "0.1", "100,000,000.0", "100,000,000.1"}, {"1.24", "0.12"}},
      {2, 2, {"1.24", "0.12", "0.15", "99,999,999.99", "100,000,000.14"}, {}},
      {3, 4, {"1.235", "0.1234", "0.1524", "99,999,999.9900", "100,000,000.1424"}, {"1.24", "0.12", "0.15"}},
      {4, 3, {"1.2350", "0.123", "0.152", "99,999,999.990", "100,000,000.142"}, {"1.24", "0.12"}},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(testing::Message() << s.qty << "/" << s.money);
    Session().QtyDecimals = s.qty;
    Session().MoneyDecimals = s.money;
    ExecSql("delete from tzb_lsxsd");
    ExecSql("delete from tzb_lsxssp");
    Sale("XS2612160009", 1, 0);
    const auto round = [](double v, int d) { return QString::number(v, 'f', d).toDouble(); };
    const double small = round(round(1.235, s.qty) * round(0.1234, s.money), s.money);
    Insert("tzb_lsxssp", {{"gl_djh", "XS2612160009"}, {"g_sn", "A001"}, {"ls_sl", round(1.235, s.qty)},
                          {"ls_dj", round(0.1234, s.money)}, {"ls_taxdj", round(0.1234, s.money)}, {"ls_dzl", 1},
                          {"ls_je", small}, {"ls_zje", small}, {"dw_name", "千克"}});
    Insert("tzb_lsxssp", {{"gl_djh", "XS2612160009"}, {"g_sn", "B002"}, {"ls_sl", 1}, {"ls_dj", round(99999999.99, s.money)},
                          {"ls_taxdj", round(99999999.99, s.money)}, {"ls_dzl", 1},
                          {"ls_je", round(99999999.99, s.money)}, {"ls_zje", round(99999999.99, s.money)},
                          {"dw_name", "箱"}});
    TReport report;
    LoadReportTemplate(report, QStringLiteral("spxs"));
    PrepareStoredDocPrint(report, "XS2612160009", "spxs", "XS");
    const QStringList cells = Cells(report);
    F_DataModule->Q_GoodsPrin.close();
    for (const QString& t : s.shown) EXPECT_TRUE(cells.contains(t)) << t.toStdString() << " in " << cells.join('|').toStdString();
    for (const QString& t : s.notShown) EXPECT_FALSE(cells.contains(t)) << t.toStdString();
  }
}

// A label prints the selling price with the money decimals.
TEST_F(PrintFiguresTest, LabelPriceFollowsTheMoneyDecimals) {
  ExecSql("update tzb_goods set g_sj=0.125 where g_sn='A001'");
  AddLabels("A001", 1);
  ASSERT_EQ(FillLabelRows(), 1);
  const struct {
    int decimals;
    const char* price;
  } cases[] = {{0, "￥0"}, {2, "￥0.13"}, {3, "￥0.125"}, {4, "￥0.1250"}};
  for (const auto& c : cases) {
    Session().MoneyDecimals = c.decimals;
    OpenLabelPrintQuery();
    TReport report;
    LoadReportTemplate(report, kLabelTemplate);
    BindPrintQuery(report);
    const QStringList cells = Cells(report);
    F_DataModule->Q_GoodsPrin.close();
    EXPECT_TRUE(cells.contains(QString::fromUtf8(c.price))) << c.decimals << ": " << cells.join('|').toStdString();
  }
}

}  // namespace

namespace {

// Every template of report/ laid out with each of its fields and variables holding the same
// stored figure, at 0 to 4 decimals: every printed number that renders that figure must be
// the figure itself, or the figure with the decimals of the setting (quantity, price and
// amount alike, as all three are set equal). A template that fixes its own decimals, or a
// kind that drops a stored digit, prints another figure.
struct TemplateFields {
  QMap<QString, QStringList> datasets;  // dataset → fields it reads
  QStringList variables;
};

TemplateFields FieldsOf(const QString& xml) {
  TemplateFields t;
  static const QRegularExpression field(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.(?:&quot;|\")?([A-Za-z_][A-Za-z0-9_]*)"));
  static const QRegularExpression expr(QStringLiteral("\\[([^\\[\\]]*)\\]"));
  static const QRegularExpression var(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(\\|.*)?$"));
  for (auto e = expr.globalMatch(xml); e.hasNext();) {
    const QString inner = e.next().captured(1);
    for (auto f = field.globalMatch(inner); f.hasNext();) {
      const auto m = f.next();
      QStringList& cols = t.datasets[m.captured(1)];
      if (!cols.contains(m.captured(2))) cols << m.captured(2);
    }
    const auto v = var.match(inner);
    if (v.hasMatch() && !t.variables.contains(v.captured(1))) t.variables << v.captured(1);
  }
  // A dataset named on a band only.
  static const QRegularExpression band(QStringLiteral("dataset=\"([^\"]+)\""));
  for (auto b = band.globalMatch(xml); b.hasNext();) t.datasets[b.next().captured(1)];
  return t;
}

// Fields that hold rates, shares, weights or points, which print with their own fixed decimals.
bool IsRateField(const QString& name) {
  static const QStringList rates{"lrl", "pos_dzl", "ls_dzl", "u_tc", "zzbl", "xswcl", "kd_zl", "hyjf", "zc_czlv", "xsmll"};
  return rates.contains(name, Qt::CaseInsensitive);
}

}  // namespace

TEST_F(PrintFiguresTest, EveryTemplatePrintsEachStoredFigureWithTheDecimalsOfTheSetting) {
  const QDir src(TemplateSourceDir());
  const QStringList files = src.entryList({QStringLiteral("*.qrt")}, QDir::Files, QDir::Name);
  ASSERT_GT(files.size(), 200);
  static const QRegularExpression number(QStringLiteral("-?[0-9][0-9,]*(?:\\.[0-9]+)?"));
  QStringList wrong;
  for (const QString& file : files) {
    QFile f(src.filePath(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QString xml = QString::fromUtf8(f.readAll());
    const TemplateFields fields = FieldsOf(xml);
    for (const double stored : {99999999.99, 7654.3219, -600000.07}) {
      for (int d = 0; d <= 4; ++d) {
        Session().QtyDecimals = d;
        Session().MoneyDecimals = d;
        TReport report;
        report.load(src.filePath(file));
        const QString text = StoredNumberText(stored);
        // Rates, shares, weights and points print with decimals of their own: they hold a
        // figure far from the stored one, so that no printed number is taken for it.
        for (const QString& v : fields.variables) report.setVariable(v, IsRateField(v) ? QStringLiteral("3.5") : text);
        for (auto it = fields.datasets.cbegin(); it != fields.datasets.cend(); ++it) {
          QVariantList row;
          for (const QString& c : it.value()) row << (IsRateField(c) ? QVariant(3.5) : QVariant(stored));
          report.setDataset(it.key(), it.value(), {row});
        }
        const QStringList allowed{text, FormatFloat(PrintMoneyFormat(), stored), FormatFloat(PrintQtyFormat(), stored)};
        for (const auto& page : report.pages())
          for (const auto& item : page.items) {
            if (item.kind != TPreparedItem::Kind::Text) continue;
            for (auto m = number.globalMatch(item.text); m.hasNext();) {
              const QString token = m.next().captured(0);
              bool ok = false;
              const double x = QString(token).remove(u',').toDouble(&ok);
              if (!ok || std::fabs(x - stored) > 1 || allowed.contains(token)) continue;
              wrong << QStringLiteral("%1 at %2 decimals: %3 printed as %4 in \"%5\"")
                           .arg(file).arg(d).arg(text, token, item.text);
            }
          }
      }
    }
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " figures differ:\n" << wrong.mid(0, 60).join('\n').toStdString();
}
