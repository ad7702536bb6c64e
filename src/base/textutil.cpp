/*
 * Prepares typed text for storage and searching, derives pinyin codes from names and writes
 * amounts in Chinese capital numerals. The sanitisers share one replacement table and differ in
 * the characters they hand to Replace. GetPinyinCode passes a name through GBK and then to
 * PinyinInitials, which looks up each Han character with PinyinOfChar. AmountInCapitals turns a
 * number into text, and MoneyToChineseUpper works on that text digit by digit, so large amounts
 * lose nothing to floating point there.
 */
#include "base/textutil.h"

#include "platform/numfmt.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <string_view>

namespace {

struct Replacement {
  char16_t from;
  char16_t to;  // 0: the character is removed
};

// Full-width forms used by every sanitiser; each routine takes the subset it needs.
constexpr Replacement kTextReplacements[] = {
    {u'\'', u'\u2018'}, {u'?', u'\uFF1F'}, {u'%', u'\uFF05'}, {u'!', u'\uFF01'}, {u'$', u'\uFFE5'},
    {u'&', u'\uFF06'},  {u',', u'\uFF0C'}, {u'(', u'\uFF08'}, {u')', u'\uFF09'}, {u'+', u'\uFF0B'},
    {u'-', u'\uFF0D'},  {u'/', u'\uFF0F'}, {u'@', u'\uFF20'}, {u'^', 0},         {u'~', u'\uFF5E'},
    {u'`', 0},          {u'"', u'\u201C'},
};

// Replaces (or removes) every character of `chars` as kTextReplacements says.
QString Replace(const QString& text, std::u16string_view chars) {
  // A character listed in chars but absent from kTextReplacements is dropped, just like one mapped
  // to 0, so a new entry in a sanitiser's list needs a row in the table as well.
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (chars.find(u) == std::u16string_view::npos) {
      out += c;
      continue;
    }
    for (const Replacement& r : kTextReplacements) {
      if (r.from == u) {
        if (r.to) out += QChar(r.to);
        break;
      }
    }
  }
  return out;
}

constexpr char16_t kFirstHan = 0x4E00;
constexpr char16_t kLastHan = 0x9FA5;

const char16_t kNumerals[] = u"零壹贰叁肆伍陆柒捌玖";

// Unit of the digit at position p of the fen digit string (1 = fen).
QString UnitOf(int p) {
  switch (p) {
    case 1: return QStringLiteral("分");
    case 2: return QStringLiteral("角");
    // The yuan position has no unit here because the caller's loop appends 元 itself, even when the
    // digit is zero.
    case 3: return QString();
    case 7: return QStringLiteral("万");
    case 11: return QStringLiteral("亿");
    case 15: return QStringLiteral("万亿");
    case 19: return QStringLiteral("亿亿");
    case 23: return QStringLiteral("万亿亿");
    case 27: return QStringLiteral("亿亿亿");
  }
  switch (p % 4) {
    case 0: return QStringLiteral("拾");
    case 1: return QStringLiteral("佰");
    default: return QStringLiteral("仟");
  }
}

// Positions 7, 11, 15 and so on close a group of four digits and carry 万, 亿 and the like. Position
// 3 also fits the modulus but is excluded, since 元 is handled apart.
bool IsGroupBoundary(int p) { return p > 4 && (p + 1) % 4 == 0; }

constexpr int kMaxFenDigits = 30;  // units exist up to position 30

}  // namespace

QString SanitizeText(const QString& text) { return Replace(text, u"'?%!$&,()+-/@^~`\""); }

// Unlike SanitizeText, leaves ( ) + - and / as typed.
QString SanitizeName(const QString& text) { return Replace(text, u"'?%!$&,@^~`\""); }

QString SanitizeKeyword(const QString& text) { return Replace(text, u"'?%`"); }

QString ContainsPattern(const QString& text) {
  // The LIKE that receives this pattern must declare the backslash as its escape character.
  // Backslashes are doubled first so that those added for % and _ stay single.
  QString t = text;
  t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + t + QLatin1Char('%');
}

QString PinyinOfChar(const QString& ch, bool firstOnly) {
  if (ch.isEmpty()) return QString();
  const QChar c = ch.at(0);
  if (c.unicode() < kFirstHan || c.unicode() > kLastHan) {
    // A surrogate pair is one character.
    return ch.left(c.isHighSurrogate() && ch.size() > 1 && ch.at(1).isLowSurrogate() ? 2 : 1);
  }
  const QLatin1String table = PinyinTable();
  // Each character owns three table cells in code point order, so U+4E01 starts at 3. The table
  // must hold 20902 * 3 = 62706 cells, as nothing checks the index; shorter entries are padded
  // with blanks, skipped below.
  const qsizetype at = qsizetype(c.unicode() - kFirstHan) * 3;
  QString out(QChar::fromLatin1(table.at(at).toLatin1()));
  if (!firstOnly) {
    for (qsizetype i = at + 1; i < at + 3; ++i)
      if (table.at(i) != QLatin1Char(' ')) out += QChar::fromLatin1(table.at(i).toLatin1());
  }
  return out;
}

QString PinyinInitials(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= kFirstHan && u <= kLastHan) out += PinyinOfChar(QString(c));
    else out += c;  // ASCII, punctuation, other blocks, each surrogate half: kept
  }
  // Raises a to z alone, so letters outside ASCII keep their case.
  for (QChar& c : out)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(char16_t(c.unicode() - u'a' + u'A'));
  return out;
}

QString GetPinyinCode(const QString& name) {
  // Opening an ICU converter costs far more than converting one name: keep one per thread.
  thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
  thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  if (!encoder.isValid() || !decoder.isValid()) return PinyinInitials(name);
  // Characters GBK cannot hold do not come back as themselves, so the code may differ from
  // PinyinInitials on the raw name, which is used when the converter is unavailable.
  const QByteArray bytes = encoder.encode(name);
  const QString legacy = decoder.decode(bytes);
  return PinyinInitials(legacy);
}

QString AmountInCapitals(double amount) { return MoneyToChineseUpper(StoredNumberText(amount)); }

// Returns an empty string for text it cannot write: a character other than an ASCII digit or point
// after an optional minus, a second point, or too many digits. An exponent such as "1e+20" is
// refused this way. Empty text gives 零元整.
QString MoneyToChineseUpper(const QString& amount) {
  QString sign;
  QString rest = amount;
  if (rest.startsWith(u'-')) {
    sign = QStringLiteral("负");
    rest = rest.mid(1);
  }
  // Digits of other scripts pass isDigit but would index outside kNumerals below, hence the ASCII
  // test.
  for (QChar c : rest)
    if (!(c.isDigit() && c.unicode() < 0x80) && c != u'.') return QString();
  if (rest.count(u'.') > 1) return QString();

  QString fen;
  bool ok = false;
  const double value = rest.toDouble(&ok);
  if (rest.size() < 4 && (!ok || value < 1)) {
    // At most two decimals fit in three characters below 1: the small offset only
    // guards the binary representation (.29 * 100 = 28.999...).
    const qint64 cents = ok ? qint64(std::floor(value * 100 + 1e-6)) : 0;
    fen = QString::number(cents);
  } else {
    qsizetype lead = 0;
    while (lead < rest.size() && rest.at(lead) == u'0') ++lead;
    rest = rest.mid(lead);
    const qsizetype point = rest.indexOf(u'.');
    const QString whole = point < 0 ? rest : rest.left(point);
    const QString decimals = point < 0 ? QString() : rest.mid(point + 1);
    // Decimals past the second are cut, not rounded: "1.999" gives "199", and "5" gives "500".
    fen = whole + (decimals + QStringLiteral("00")).left(2);
  }
  if (fen.size() > kMaxFenDigits) return QString();

  QString out;
  // zeroPending holds back a run of zeros until a nonzero digit follows, so "1005.30" reads
  // 壹仟零伍元叁角 with a single 零. groupOpen tells whether the current group still needs its unit.
  bool zeroPending = false;
  bool groupOpen = true;
  const qsizetype n = fen.size();
  for (qsizetype i = 0; i < n; ++i) {
    const int p = int(n - i);
    const int digit = fen.at(i).unicode() - u'0';
    if (digit != 0) {
      if (zeroPending) out += QChar(kNumerals[0]);
      out += QChar(kNumerals[digit]);
      out += UnitOf(p);
      zeroPending = false;
      groupOpen = !IsGroupBoundary(p);
    } else {
      zeroPending = true;
      // A zero at the boundary still writes the unit if the group had a nonzero digit: 100000
      // gives 壹拾万元整. For 100000000 the 亿 has closed its group, so the empty one after it gets no
      // 万: 壹亿元整.
      if (IsGroupBoundary(p) && groupOpen) {
        out += UnitOf(p);
        zeroPending = false;
        groupOpen = false;
      }
    }
    if (p == 3) {
      out += QStringLiteral("元");
      // A zero in the yuan place must not leak past 元: "10.50" gives 壹拾元伍角, while "10.05" sets the
      // flag anew at the jiao and gives 壹拾元零伍分.
      zeroPending = false;
    }
  }
  if (n >= 2 && fen.endsWith(QStringLiteral("00"))) out += QStringLiteral("整");
  // Zero carries no sign: "-0.00" is 零元整, not 负整.
  if (out.isEmpty() || out == QStringLiteral("整")) return QStringLiteral("零元整");
  return sign + out;
}

// Gives the 1-based position of the nth occurrence, or 0 if there is none or n is below 1. With
// fewer than n occurrences the last one found counts: "," in "a,b" with n = 3 gives 2.
int PosNth(const QString& ch, const QString& text, int n) {
  if (ch.isEmpty()) return 0;
  int result = 0;
  qsizetype from = 0;
  for (int i = 0; i < n; ++i) {
    const qsizetype at = text.indexOf(ch, from);
    if (at < 0) break;
    result = int(at + 1);
    // Advancing by one character lets occurrences overlap: the second "aa" in "aaa" is at 2.
    from = at + 1;
  }
  return result;
}
