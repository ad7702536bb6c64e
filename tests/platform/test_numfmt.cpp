#include "platform/numfmt.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FormatCase {
  const char* format;
  double value;
  const char* shown;
};

}  // namespace

TEST(FormatFloat, Sections) {
  const std::vector<FormatCase> cases = {
      // money with a symbol and thousands; the negative section carries its own sign
      {"￥,0.00;-￥,0.00", 1234.5, "￥1,234.50"},
      {"￥,0.00;-￥,0.00", -1234.5, "-￥1,234.50"},
      {"￥,0.00;-￥,0.00", 0, "￥0.00"},
      {"￥,0.00;-￥,0.00", 1234567.891, "￥1,234,567.89"},
      {"￥,0.00;-￥,0.00", 999.995, "￥1,000.00"},  // the carry runs into a new group
      {"#,0.00;-#,0.00", -1234.5, "-1,234.50"},
      {"#,0;-#,0", 1234.5, "1,235"},
      {"#,0;-#,0", 999, "999"},
      // "#" shows no digit for zero, "0" does
      {"#;-#", 0, ""},
      {"#;-#", 0.4, ""},
      {"#;-#", -7, "-7"},
      {"#0;-#0", 0, "0"},
      {"#0.00;-#.00", -0.5, "-.50"},
      {"#0.00;-#.00", 0.5, "0.50"},
      {"#0.00;-#.00", -12.5, "-12.50"},
      {"#.##", 1.5, "1.5"},
      {"#.##", 1, "1"},
      {"000", 7, "007"},
      // one section: negatives get a minus in front; an empty negative section is absent
      {"0.00", -3.456, "-3.46"},
      {"0.00;", -2, "-2.00"},
      // a zero section, and a value that rounds to zero is zero (no "-0.00")
      {"0.00;-0.00;\"零\"", 0, "零"},
      {"0.00;-0.00;\"零\"", -0.001, "零"},
      {"￥,0.00;-￥,0.00", -0.004, "￥0.00"},
      {"0.00", -0.001, "0.00"},
      {"#0;-#0", -0.4, "0"},
      // quoted and plain literal text
      {"\"Rs.\",0.00", 1234.5, "Rs.1,234.50"},
      {"0.00元", 12.5, "12.50元"},
      {"'#'0", 3, "#3"},
      // no format: the plain number
      {"", 12.5, "12.5"},
      {"", -0.1, "-0.1"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.shown))
        << c.format << " on " << c.value;
}

TEST(FormatFloat, RoundsHalvesAwayFromZeroOnTheDecimalValue) {
  const std::vector<FormatCase> cases = {
      {"0.00", 0.005, "0.01"},   {"0.00", -0.005, "-0.01"},  {"0.00", 1.005, "1.01"},
      {"0.00", 2.675, "2.68"},   {"0.00", 1.004999, "1.00"}, {"0", 2.5, "3"},
      {"0", -2.5, "-3"},         {"0.000", 0.1 + 0.2, "0.300"},
      {"#,0.00", 123456789012.345, "123,456,789,012.35"},
      {"0.00000000", 0.123456785, "0.12345679"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.shown))
        << c.format << " on " << c.value;
}

TEST(PlainNumberText, ShortestOrdinaryText) {
  const std::vector<std::pair<double, QString>> cases = {
      {12, "12"}, {12.5, "12.5"}, {-0.25, "-0.25"}, {0.1 + 0.2, "0.3"}, {1e15, "1000000000000000"},
      {0.0000001, "0.0000001"}, {-0.0, "0"}, {1e25, "1e+25"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(PlainNumberText(v), text) << v;
}
