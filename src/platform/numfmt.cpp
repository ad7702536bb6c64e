/*
 * Turns doubles into text by working on strings of decimal digits instead of doing arithmetic on
 * the binary value. FormatFloat has SplitDigits cut the number to 15 significant digits, picks a
 * section of the format, parses it into tokens, rounds the digits to that section's decimals and
 * lets Render lay them over the tokens. PlainNumberText uses the same digit split without a
 * format, while the two Stored routines start from Qt's shortest exact text. No state is kept
 * between calls.
 */
#include "platform/numfmt.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

// |value| as decimal digits: 15 significant digits, the integer part without leading
// zeros ("" for zero) and the fraction part as written.
struct DecimalDigits {
  QString intPart;
  QString fracPart;
};

// The exponent is worked into the digits by hand. 0.05 has exponent -2, so point is -1: one zero
// goes in front, the integer part is empty and the fraction starts "05". 1.5e20 has point 21 but
// only 15 digits, so six zeros are appended.
DecimalDigits SplitDigits(double absValue) {
  const QString sci = QString::number(absValue, 'e', 14);  // d.dddddddddddddde±XX
  const qsizetype e = sci.indexOf(u'e');
  QString digits = sci.left(e);
  digits.remove(u'.');
  int point = sci.mid(e + 1).toInt() + 1;  // digits before the decimal point
  if (point <= 0) {
    digits.prepend(QString(-point, u'0'));
    point = 0;
  } else if (point > digits.size()) {
    digits.append(QString(point - digits.size(), u'0'));
  }
  DecimalDigits d{digits.left(point), digits.mid(point)};
  while (!d.intPart.isEmpty() && d.intPart.front() == u'0') d.intPart.remove(0, 1);
  return d;
}

// Rounds to `decimals` fraction digits, halves away from zero; the fraction comes back
// exactly `decimals` long.
DecimalDigits RoundDigits(DecimalDigits d, int decimals) {
  if (d.fracPart.size() > decimals) {
    const bool up = d.fracPart[decimals] >= u'5';
    d.fracPart.truncate(decimals);
    if (up) {
      // Both parts are joined so that a carry can cross the decimal point: 9.995 at two decimals
      // leaves "999", which turns into "000", gets a 1 in front and splits into "10" and "00".
      QString all = d.intPart + d.fracPart;
      qsizetype i = all.size() - 1;
      for (; i >= 0; --i) {
        if (all[i] == u'9') {
          all[i] = u'0';
        } else {
          all[i] = QChar(all[i].unicode() + 1);
          break;
        }
      }
      if (i < 0) all.prepend(u'1');
      d.intPart = all.left(all.size() - decimals);
      d.fracPart = all.right(decimals);
    }
  }
  d.fracPart.append(QString(decimals - d.fracPart.size(), u'0'));
  while (!d.intPart.isEmpty() && d.intPart.front() == u'0') d.intPart.remove(0, 1);
  return d;
}

// Two empty parts count as zero too, which lets DecimalDigits{} stand for zero.
bool IsZero(const DecimalDigits& d) {
  for (QChar c : d.intPart + d.fracPart)
    if (c != u'0') return false;
  return true;
}

// Quotes stay in the section text because ParseSection still has to read them; a ";" between them
// does not separate. The result holds at least one section, so the first may be indexed without a
// check.
QStringList SplitSections(const QString& format) {
  QStringList sections;
  QString cur;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      sections << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  sections << cur;
  return sections;
}

// One section taken apart.
struct Token {
  enum Kind { Literal, IntDigit, Thousands, Point, FracDigit } kind;
  QString text;  // Literal: the text; digits: "0" or "#"
};

struct Section {
  std::vector<Token> tokens;
  int fracCount = 0;      // fraction placeholders
  int lastFracZero = 0;   // 1-based position of the last "0" among them (0: none)
  int minInt = 0;         // integer digits always shown
  bool thousands = false;
  bool hasDigits = false;
};

Section ParseSection(const QString& s) {
  Section sec;
  bool afterPoint = false;
  int intCount = 0, firstIntZero = -1;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u'"' || c == u'\'') {
      qsizetype end = s.indexOf(c, i + 1);
      if (end < 0) end = s.size();
      sec.tokens.push_back({Token::Literal, s.mid(i + 1, end - i - 1)});
      i = end;
    } else if (c == u'0' || c == u'#') {
      sec.hasDigits = true;
      if (afterPoint) {
        ++sec.fracCount;
        if (c == u'0') sec.lastFracZero = sec.fracCount;
        sec.tokens.push_back({Token::FracDigit, QString(c)});
      } else {
        if (c == u'0' && firstIntZero < 0) firstIntZero = intCount;
        ++intCount;
        sec.tokens.push_back({Token::IntDigit, QString(c)});
      }
    } else if (c == u',') {
      if (!afterPoint) {
        sec.thousands = true;
        sec.tokens.push_back({Token::Thousands, {}});
      }
    } else if (c == u'.' && !afterPoint) {
      afterPoint = true;
      sec.hasDigits = true;
      sec.tokens.push_back({Token::Point, {}});
    } else {
      sec.tokens.push_back({Token::Literal, QString(c)});
    }
  }
  // Counted from the first "0" to the last integer placeholder: "#,##0" gives 4 - 3 = 1 and "000"
  // gives 3. With "#" alone it is 0, so a zero shows no integer digit.
  sec.minInt = firstIntZero < 0 ? 0 : intCount - firstIntZero;
  return sec;
}

QString GroupThousands(const QString& digits) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

QString Render(const Section& sec, const DecimalDigits& d) {
  QString intStr = d.intPart;
  // Padding comes before grouping so that the added zeros are grouped as well: 12 through "0,000"
  // becomes "0012" and then "0,012".
  if (intStr.size() < sec.minInt) intStr.prepend(QString(sec.minInt - intStr.size(), u'0'));
  if (sec.thousands) intStr = GroupThousands(intStr);
  QString fracStr = d.fracPart.left(sec.fracCount);
  while (fracStr.size() > sec.lastFracZero && fracStr.endsWith(u'0')) fracStr.chop(1);

  QString out;
  bool intDone = false;
  int frac = 0;
  for (const Token& t : sec.tokens) {
    switch (t.kind) {
      case Token::Literal: out += t.text; break;
      case Token::Thousands: break;
      case Token::IntDigit:
        // The whole integer part goes out at the first integer placeholder, or at the point when
        // there is none before it. Later placeholders add nothing, so a literal between them lands
        // after the number.
        if (!intDone) out += intStr;
        intDone = true;
        break;
      case Token::Point:
        if (!intDone) out += intStr;
        intDone = true;
        if (!fracStr.isEmpty()) out += u'.';
        break;
      case Token::FracDigit:
        if (frac < fracStr.size()) out += fracStr[frac];
        ++frac;
        break;
    }
  }
  return out;
}

}  // namespace

QString PlainNumberText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  const double a = std::fabs(value);
  if (a != 0 && (a < 1e-10 || a >= 1e21)) return QString::number(value, 'g', 15);
  DecimalDigits d = SplitDigits(a);
  while (d.fracPart.endsWith(u'0')) d.fracPart.chop(1);
  if (IsZero(d)) return QStringLiteral("0");
  QString text = d.intPart.isEmpty() ? QStringLiteral("0") : d.intPart;
  if (!d.fracPart.isEmpty()) text += u'.' + d.fracPart;
  return value < 0 ? u'-' + text : text;
}

QString StoredNumberText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  if (value == 0) return QStringLiteral("0");
  return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString StoredFigureText(double value) {
  QString t = StoredNumberText(value);
  const int point = t.indexOf(u'.');
  // "nan" and "inf" hold no point and leave here unchanged.
  if (point < 0 || t.size() - point - 1 <= 8) return t;
  t = QString::number(value, 'f', 8);
  while (t.endsWith(u'0')) t.chop(1);
  if (t.endsWith(u'.')) t.chop(1);
  // A tiny negative such as -0.000000001 rounds to "-0.00000000" and is cut down to "-0", which
  // must not be shown.
  return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString FormatFloat(const QString& format, double value) {
  if (format.isEmpty() || !std::isfinite(value)) return PlainNumberText(value);
  const QStringList sections = SplitSections(format);
  const bool negative = value < 0;
  const DecimalDigits digits = SplitDigits(std::fabs(value));

  // An empty negative section, as in "0.00;;", counts as missing, so the positive one is used with
  // a minus.
  bool ownNegative = negative && sections.size() >= 2 && !sections[1].isEmpty();
  Section sec = ParseSection(sections[ownNegative ? 1 : 0]);
  DecimalDigits rounded = RoundDigits(digits, sec.fracCount);
  if (IsZero(rounded)) {
    const bool zeroSection = sections.size() >= 3 && !sections[2].isEmpty();
    sec = ParseSection(sections[zeroSection ? 2 : 0]);
    // Whether the value is zero is judged by the section first chosen, then the section is
    // replaced: -0.004 through "0.00" ends here as "0.00". Rounding the empty digits again fills
    // in the zeros for the new section's decimals.
    return Render(sec, RoundDigits(DecimalDigits{}, sec.fracCount));
  }
  const QString text = Render(sec, rounded);
  return negative && !ownNegative ? u'-' + text : text;
}
