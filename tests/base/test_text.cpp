/*
 * Checks the text helpers: the replacement of characters by three sanitizers, pinyin initials,
 * amounts in Chinese capital numerals and the search for the nth occurrence. Each helper maps its
 * arguments to a result, so most tests are tables of inputs and expected outputs, turned into
 * QString by U(). The raw pinyin table is also checked entry by entry for its layout.
 */
#include "base/textutil.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

struct Case {
  const char* in;
  const char* out;
};

QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(Sanitize, EachRoutineReplacesItsOwnSet) {
  // in, SanitizeText, SanitizeName, SanitizeKeyword
  struct Row {
    const char* in;
    const char* text;
    const char* name;
    const char* keyword;
  };
  // All three replace ' ? and % and drop the backtick; * and # stay. SanitizeText also widens
  // brackets, plus, minus and slash, which SanitizeName keeps. SanitizeKeyword changes the least:
  // comma, caret and double quote stay as typed.
  const Row rows[] = {
      {"O'Neil (A-1) 50%", "O‘Neil （A－1） 50％", "O‘Neil (A-1) 50％", "O‘Neil (A-1) 50％"},
      {"a,b?", "a，b？", "a，b？", "a,b？"},
      {"'?%!$&,()+-/@^~`\"", "‘？％！￥＆，（）＋－／＠～“", "‘？％！￥＆，()+-/＠～“", "‘？％!$&,()+-/@^~\""},
      {"*#", "*#", "*#", "*#"},
      {"a^b`c", "abc", "abc", "a^bc"},
      {"", "", "", ""},
      {"已是全角：（）％", "已是全角：（）％", "已是全角：（）％", "已是全角：（）％"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(SanitizeText(U(r.in)), U(r.text));
    EXPECT_EQ(SanitizeName(U(r.in)), U(r.name));
    EXPECT_EQ(SanitizeKeyword(U(r.in)), U(r.keyword));
  }
}

TEST(Sanitize, ResultHoldsNoSqlQuoteOrWildcard) {
  const QString all = U("x'y\"z%w?v`u");
  // SanitizeKeyword is not in this list because it keeps the double quote, as the rows above show.
  for (const QString& s : {SanitizeText(all), SanitizeName(all)})
    for (QChar bad : {u'\'', u'"', u'%', u'?', u'`'}) EXPECT_FALSE(s.contains(bad)) << s.toStdString();
}

TEST(Pinyin, InitialsOfTexts) {
  // A character with several readings gives its first one in upper case: 行 has x and h, and yields
  // X.
  const Case cases[] = {
      {"12号仓库A", "12HCKA"},
      {"中", "Z"},
      {"行", "X"},
      {"长", "C"},
      {"重", "Z"},
      {"乐", "L"},
      {"单", "D"},
      {"abc-Z 9", "ABC-Z 9"},
      {"可口可乐（大）", "KKKL（D）"},   // full-width punctuation kept
      {"αé한", "αé한"},                  // other blocks kept unchanged, not upper-cased
      {"一龥", "YY"},                     // both ends of the table
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PinyinInitials(U(c.in)), U(c.out)) << c.in;
}

TEST(Pinyin, OneOutputCharacterPerInputUnit) {
  const QString text = U("𠮷野家 Co.,Ltd（北京）");  // U+20BB7 is a surrogate pair
  const QString code = PinyinInitials(text);
  // Sizes count UTF-16 units, so the surrogate pair takes two places in both texts and every later
  // initial stands at the index of its character.
  EXPECT_EQ(code.size(), text.size());
  EXPECT_TRUE(code.startsWith(U("𠮷YJ CO.,LTD（BJ）")));
}

TEST(Pinyin, OfCharFirstOrAllReadings) {
  struct Row {
    const char* ch;
    const char* first;
    const char* all;
  };
  const Row rows[] = {
      {"中", "z", "z"},  {"行", "x", "xh"}, {"长", "c", "cz"}, {"重", "z", "zc"}, {"乐", "l", "ly"},
      {"单", "d", "dcs"}, {"仓", "c", "c"},  {"库", "k", "k"},  {"A", "A", "A"},   {"，", "，", "，"},
      {"", "", ""},       {"行李", "x", "xh"},  // only the first character counts
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PinyinOfChar(U(r.ch)), U(r.first)) << r.ch;
    // With false as second argument all readings come back in table order, the first one leading.
    // Letters are lower case here, unlike in PinyinInitials.
    EXPECT_EQ(PinyinOfChar(U(r.ch), false), U(r.all)) << r.ch;
  }
  // The first character is a whole code point: the surrogate pair must not be split.
  EXPECT_EQ(PinyinOfChar(U("𠮷")), U("𠮷"));
}

TEST(Pinyin, CodeGoesThroughLegacyCodePage) {
  // Unlike PinyinInitials, this routine may change the length: 苹果😀 has four units and gives three
  // characters.
  EXPECT_EQ(GetPinyinCode(U("12号仓库A")), U("12HCKA"));
  // Not in GBK: the emoji (one character, two units) and the Ext-B character become "?".
  EXPECT_EQ(GetPinyinCode(U("苹果😀")), U("PG?"));
  EXPECT_EQ(GetPinyinCode(U("𠮷野")), U("?Y"));
  // In GBK: kept.
  EXPECT_EQ(GetPinyinCode(U("（米）")), U("（M）"));
}

TEST(PinyinTable, Shape) {
  const QLatin1String t = PinyinTable();
  // Three places for each of the 20902 characters from U+4E00 to U+9FA5 make 62706. Entry k starts
  // at 3 * k, and the loop below relies on this size.
  ASSERT_EQ(t.size(), 62706);
  const QSet<QChar> allowed = [] {
    QSet<QChar> s;
    // i, u and v are left out because no pinyin syllable begins with them. QByteArray also keeps
    // the literal's closing zero out of the set.
    for (char c : QByteArray("abcdefghjklmnopqrstwxyz")) s.insert(QLatin1Char(c));
    return s;
  }();
  int two = 0, three = 0;
  for (qsizetype k = 0; k < t.size() / 3; ++k) {
    const QChar a = t.at(3 * k), b = t.at(3 * k + 1), c = t.at(3 * k + 2);
    ASSERT_TRUE(allowed.contains(a)) << "entry U+" << std::hex << (0x4E00 + k);
    // Further readings fill from the left, are letters and differ from each other.
    ASSERT_TRUE(b == QLatin1Char(' ') || (allowed.contains(b) && b != a)) << std::hex << (0x4E00 + k);
    ASSERT_TRUE(c == QLatin1Char(' ') || (allowed.contains(c) && b != QLatin1Char(' ') && c != a && c != b))
        << std::hex << (0x4E00 + k);
    // The third place is tested first, since an entry that fills it has the second filled too and
    // would otherwise count as two.
    if (c != QLatin1Char(' ')) ++three;
    else if (b != QLatin1Char(' ')) ++two;
  }
  // Polyphones are a small minority of the block, but do exist in both widths.
  EXPECT_GT(two, 300);
  EXPECT_LT(two, 2000);
  EXPECT_GT(three, 5);
  EXPECT_LT(three, 200);
}

TEST(MoneyUpper, Amounts) {
  // A run of zeros between digits gives a single 零 and trailing zeros give none: 10001 against
  // 100000. 整 appears only when neither 角 nor 分 follows. 0.29 guards against arithmetic in
  // doubles, where 0.29 * 100 falls just below 29 and would lose a 分 when cut. Malformed text
  // gives an empty result, but empty input counts as zero.
  const Case cases[] = {
      {"0", "零元整"},
      {"0.00", "零元整"},
      {"", "零元整"},
      {"12.05", "壹拾贰元零伍分"},
      {"12.50", "壹拾贰元伍角"},
      {"12.5", "壹拾贰元伍角"},
      {"12", "壹拾贰元整"},
      {"12.", "壹拾贰元整"},
      {"12.345", "壹拾贰元叁角肆分"},  // further decimals dropped, not rounded
      {"100", "壹佰元整"},
      {"100000", "壹拾万元整"},
      {"10001", "壹万零壹元整"},
      {"100000000", "壹亿元整"},
      {"110000000", "壹亿壹仟万元整"},
      {"100010000", "壹亿零壹万元整"},
      {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
      {"1000000000000", "壹万亿元整"},
      {"1001.01", "壹仟零壹元零壹分"},
      {"0012", "壹拾贰元整"},
      {"-5", "负伍元整"},
      {"-1234.5", "负壹仟贰佰叁拾肆元伍角"},
      {"0.05", "零伍分"},
      {".05", "伍分"},
      {"0.29", "贰角玖分"},
      {".29", "贰角玖分"},
      {"0.5", "伍角"},
      {"1,000", ""},
      {"12a", ""},
      {" 12", ""},
      {"1.2.3", ""},
      {"--5", ""},
      // Zero has no sign.
      {"-0", "零元整"},
      {"-0.00", "零元整"},
      {"-", "零元整"},
      // 28 digits before the point is the largest amount with units.
      {"1000000000000000000000000000", "壹仟亿亿亿元整"},
      {"10000000000000000000000000000", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MoneyToChineseUpper(U(c.in)), U(c.out)) << c.in;
}

TEST(PosNth, Occurrences) {
  struct Row {
    const char* ch;
    const char* text;
    int n;
    int pos;
  };
  // Positions start at 1 and count characters, not bytes; 0 means not found. When n exceeds the
  // number of occurrences the last one is returned, so the fifth "-" in a-b-c is at 4, while n
  // below 1 gives 0.
  const Row rows[] = {
      {"-", "a-b-c", 1, 2}, {"-", "a-b-c", 2, 4}, {"-", "a-b-c", 5, 4}, {"x", "abc", 1, 0},
      {"-", "a-b-c", 0, 0}, {"-", "a-b-c", -1, 0}, {"-", "", 1, 0},    {"", "abc", 1, 0},
      {"-", "--", 2, 2},    {"号", "1号2号", 2, 4},
  };
  for (const Row& r : rows) EXPECT_EQ(PosNth(U(r.ch), U(r.text), r.n), r.pos) << r.ch << " in " << r.text << " n=" << r.n;
}
