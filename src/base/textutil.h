#pragma once
#include <QLatin1String>
#include <QString>

// Pure text routines: input sanitising, pinyin initials, amounts in capital
// numerals. None of them touches the database or the session.

// Replaces the ASCII punctuation of typed text by full-width forms (' ? % ! $ & , ( ) + - / @ ~ ")
// and removes ^ and `, so stored and compared text never holds the SQL quote and
// wildcard characters. * and # stay.
QString SanitizeText(const QString& text);
// As SanitizeText but keeps ( ) + - / : names, contacts, phone numbers, addresses, notes.
QString SanitizeName(const QString& text);
// Search keys: only ' ? % are replaced and ` removed.
QString SanitizeKeyword(const QString& text);
// A LIKE pattern that finds the text anywhere, its own % _ and \ escaped; the statement
// says "like ? escape '\'".
QString ContainsPattern(const QString& text);

// The short code of a text: one character per input UTF-16 unit; ASCII is kept,
// each character of U+4E00..U+9FA5 becomes the initial of its first reading, any
// other character is kept; ASCII letters are upper-cased. "12号仓库A" -> "12HCKA".
QString PinyinInitials(const QString& text);
// The lower-case initials of the first character of `ch`: only the first
// reading, or every reading's initial of a polyphone when firstOnly is false.
// Empty text gives empty text; a character outside U+4E00..U+9FA5 comes back unchanged.
QString PinyinOfChar(const QString& ch, bool firstOnly = true);
// The pinyin code stored for a name: PinyinInitials of the name after a round trip
// through the legacy Chinese code page (GBK), so that a character that code page
// cannot hold turns into "?", as it always has in stored codes.
QString GetPinyinCode(const QString& name);

// An amount text ("-1234.5") in capital numerals for printed documents
// ("负壹仟贰佰叁拾肆元伍角"). A text holding anything but digits and "." after an
// optional leading "-", more than one ".", or more than 28 digits before the
// point gives the empty text. Zero gives "零元整", with or without a sign.
QString MoneyToChineseUpper(const QString& amount);
// The capital figures of a number: MoneyToChineseUpper of its stored text (StoredNumberText),
// what every print hands a stored or entered amount to, so that a slip printed before its
// document is saved and after it say the same.
QString AmountInCapitals(double amount);

// Position (from 1) of the n-th occurrence of `ch` in `text`; the position of
// the last one when there are fewer; 0 when there is none, n < 1 or ch is empty.
int PosNth(const QString& ch, const QString& text, int n);

// The generated table behind PinyinOfChar: 3 characters per code point from
// U+4E00 to U+9FA5 (62,706 characters), letters and blanks.
QLatin1String PinyinTable();
