/*
 * Checks how the money and quantity routines turn decimals and a currency symbol into settings on
 * an edit field, column or footer. A recording target stands in for the control: some tests
 * compare the exact list of calls it received, others pass the recorded format to FormatFloat and
 * compare the text a user would see. The last test changes the shared session and puts it back.
 */
#include "base/formats.h"
#include "base/session.h"
#include "platform/numfmt.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Records what a routine configures, in order.
struct RecordingTarget : NumberFormatTarget {
  // Compared as a whole list, so an extra, absent or reordered call fails the test; format keeps
  // just the latest format string for rendering.
  QStringList calls;
  QString format;
  void setDisplayFormat(const QString& f) override {
    calls << "format " + f;
    format = f;
  }
  void setDecimalPlaces(int n) override { calls << QString("decimals %1").arg(n); }
  void setMaxLength(int n) override { calls << QString("maxlength %1").arg(n); }
  void useCurrencyEditProperties() override { calls << "currency"; }
};

using Routine = void (*)(NumberFormatTarget&, const DisplayDecimals&);

struct RoutineCase {
  const char* name;
  Routine routine;
  QStringList calls;
};

QStringList Calls(const Routine& r, const DisplayDecimals& d) {
  RecordingTarget t;
  r(t, d);
  return t.calls;
}

}  // namespace

TEST(Formats, RoutinesConfigureTheirTargets) {
  // Money with two decimals, whole quantities, totals with four decimals.
  const DisplayDecimals d{2, 0, "4", "￥"};
  const QString money = "format ￥,0.00;-￥,0.00";
  // The length limit is 13 plus the decimals: 15 for two money decimals, 13 for whole quantities.
  // Plain money footers take their decimals from the totals text "4", banded ones from the money
  // decimals, hence four places against two.
  const std::vector<RoutineCase> cases = {
      {"FormatMoneyEdit", FormatMoneyEdit, {"decimals 2", "maxlength 15", money}},
      {"FormatMoneyColumn", FormatMoneyColumn, {"currency", money, "decimals 2"}},
      {"FormatMoneyBandedColumn", FormatMoneyBandedColumn, {"currency", money}},
      {"FormatMoneySummary", FormatMoneySummary, {"format #,0.0000;-#,0.0000"}},
      {"FormatMoneyBandedSummary", FormatMoneyBandedSummary, {"format #,0.00;-#,0.00"}},
      {"FormatQtyEdit", FormatQtyEdit, {"decimals 0", "maxlength 13", "format #;-#"}},
      {"FormatQtyColumn", FormatQtyColumn, {"currency", "format #0;-#0", "decimals 0"}},
      {"FormatQtyBandedColumn", FormatQtyBandedColumn, {"currency", "format #;-#"}},
      {"FormatQtySummary", FormatQtySummary, {"format #0;-#0"}},
      {"FormatQtyBandedSummary", FormatQtyBandedSummary, {"format #;-#"}},
  };
  for (const RoutineCase& c : cases) EXPECT_EQ(Calls(c.routine, d), c.calls) << c.name;

  // No symbol, whole amounts, three quantity decimals.
  const DisplayDecimals e{0, 3, "0", ""};
  // Without a symbol the format starts with "#", giving "#,0" where a symbol would otherwise stand
  // before the comma.
  EXPECT_EQ(Calls(FormatMoneyEdit, e), QStringList({"decimals 0", "maxlength 13", "format #,0;-#,0"}));
  EXPECT_EQ(Calls(FormatMoneyBandedColumn, e), QStringList({"currency", "format #,0;-#,0"}));
  EXPECT_EQ(Calls(FormatMoneySummary, e), QStringList({"format #,0;-#,0"}));
  EXPECT_EQ(Calls(FormatQtyEdit, e), QStringList({"decimals 3", "maxlength 16", "format #0.000;-#.000"}));
  EXPECT_EQ(Calls(FormatQtyColumn, e), QStringList({"currency", "format #0.000;-#.000", "decimals 3"}));
  EXPECT_EQ(Calls(FormatQtyBandedSummary, e), QStringList({"format #0.000;-#.000"}));
}

TEST(Formats, DecimalsOutsideTheRangeSetNoFormat) {
  const DisplayDecimals d{9, -1, "12", "￥"};
  // An edit still receives its decimals and length limit (9 + 13 = 22) when the decimals are out
  // of range; only the format is left out.
  EXPECT_EQ(Calls(FormatMoneyEdit, d), QStringList({"decimals 9", "maxlength 22"}));
  EXPECT_EQ(Calls(FormatQtyEdit, d), QStringList({"decimals -1", "maxlength 12"}));
  // Columns drop the decimals call as well as the format, and footers get no call at all.
  EXPECT_EQ(Calls(FormatMoneyColumn, d), QStringList({"currency"}));
  EXPECT_EQ(Calls(FormatQtyBandedColumn, d), QStringList({"currency"}));
  EXPECT_EQ(Calls(FormatMoneySummary, d), QStringList());
  // An empty totals text sets no format either, even though the money decimals are valid here; it
  // does not fall back to them.
  EXPECT_EQ(Calls(FormatMoneySummary, DisplayDecimals{2, 2, "", "￥"}), QStringList());
  EXPECT_EQ(Calls(FormatMoneyBandedSummary, d), QStringList());
  EXPECT_EQ(Calls(FormatQtySummary, d), QStringList());
  EXPECT_EQ(MoneyFormat(9, "￥"), "");
  EXPECT_EQ(QtyFormat(-1, QtyZeroStyle::Zero), "");
  EXPECT_EQ(MoneyFooterFormat(9), "");
}

// What the user sees through the configured formats.
TEST(Formats, ShownValues) {
  // Each call uses a fresh target, so no format carries over from an earlier case.
  auto shown = [](const Routine& r, const DisplayDecimals& d, double v) {
    RecordingTarget t;
    r(t, d);
    return FormatFloat(t.format, v);
  };
  const DisplayDecimals yuan{2, 0, "2", "￥"};
  EXPECT_EQ(shown(FormatMoneyColumn, yuan, 1234.5), "￥1,234.50");
  EXPECT_EQ(shown(FormatMoneyColumn, yuan, -1234.5), "-￥1,234.50");
  EXPECT_EQ(shown(FormatMoneyEdit, DisplayDecimals{2, 2, "2", ""}, 1234.5), "1,234.50");
  EXPECT_EQ(shown(FormatMoneyEdit, DisplayDecimals{0, 2, "0", "￥"}, 1234.5), "￥1,235");
  // Whole quantities: an edit field shows zero as nothing, a plain column as 0.
  EXPECT_EQ(shown(FormatQtyEdit, yuan, 0), "");
  EXPECT_EQ(shown(FormatQtyBandedSummary, yuan, 0), "");
  EXPECT_EQ(shown(FormatQtyColumn, yuan, 0), "0");
  EXPECT_EQ(shown(FormatQtySummary, yuan, 0), "0");
  // The negative section is "-#.00", with no required digit before the point, so -0.5 shows as
  // "-.50" and not "-0.50".
  EXPECT_EQ(shown(FormatQtyColumn, DisplayDecimals{2, 2, "2", "￥"}, -0.5), "-.50");
  // Totals with their own decimals: plain footers use them, banded footers keep the money ones.
  const DisplayDecimals totals{2, 2, "4", "￥"};
  EXPECT_EQ(shown(FormatMoneySummary, totals, 1234.5), "1,234.5000");
  EXPECT_EQ(shown(FormatMoneyBandedSummary, totals, 1234.5), "1,234.50");
}

TEST(Formats, SymbolsHoldingFormatCharactersStayText) {
  EXPECT_EQ(MoneyFormat(2, "￥"), "￥,0.00;-￥,0.00");
  EXPECT_EQ(MoneyFormat(2, ""), "#,0.00;-#,0.00");
  // The point in "Rs." would otherwise be read as the decimal point of the format, so the symbol
  // is put in quotes.
  EXPECT_EQ(MoneyFormat(2, "Rs."), "\"Rs.\",0.00;-\"Rs.\",0.00");
  EXPECT_EQ(FormatFloat(MoneyFormat(2, "Rs."), -1234.5), "-Rs.1,234.50");
  // Unquoted, # and 0 would act as digit placeholders. The symbol's own double quote does not
  // appear in the result: #0 is followed directly by 2.0.
  EXPECT_EQ(FormatFloat(MoneyFormat(1, "#0\""), 2), "#02.0");
  // The zero style matters only for whole quantities: with decimals, Blank still gives "#0.00",
  // which shows a zero, whereas at no decimals it gives "#" and shows nothing.
  EXPECT_EQ(QtyFormat(2, QtyZeroStyle::Blank), "#0.00;-#.00");
  EXPECT_EQ(QtyFormat(0, QtyZeroStyle::Blank), "#;-#");
  EXPECT_EQ(QtyFormat(0, QtyZeroStyle::Zero), "#0;-#0");
}

// Forms call the one-argument routines: they must follow the session's decimals.
TEST(Formats, SessionOverloadsReadTheSession) {
  TSessionState& s = Session();
  // The session is shared by the whole process, so it is copied here and restored at the end. The
  // checks in between are EXPECTs, which do not return on failure, so the restore is still
  // reached.
  const TSessionState saved = s;
  s.MoneyDecimals = 3;
  s.QtyDecimals = 1;
  s.TotalsDecimals = "5";
  s.CurrencySymbol = "$";
  RecordingTarget money, footer, qty;
  FormatMoneyEdit(money);
  FormatMoneySummary(footer);
  FormatQtyColumn(qty);
  EXPECT_EQ(FormatFloat(money.format, 1234.5), "$1,234.500");
  EXPECT_EQ(FormatFloat(footer.format, 1234.5), "1,234.50000");
  EXPECT_EQ(FormatFloat(qty.format, 2), "2.0");
  s = saved;
}
