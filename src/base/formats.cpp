/*
 * Builds number format texts from a decimals count and a symbol, and applies them to edit fields,
 * grid columns and footers. The builders answer decimals outside 0 to 8 with an empty text, and
 * the routines that apply formats test the range first, so a bad setting leaves the target's
 * format as it was. The two-argument routines work from the settings handed in, while their
 * one-argument overloads read the session at the moment of the call. The text functions at the end
 * format a value directly and need a usable format, so most of them fall back on two decimals.
 */
#include "base/formats.h"

#include <QDate>

#include "base/session.h"

#include <algorithm>
#include <cmath>

namespace {

bool InRange(int decimals) { return decimals >= 0 && decimals <= 8; }

// "" or "." followed by the decimal zeros.
QString Decimals(int decimals) {
  return decimals > 0 ? u'.' + QString(decimals, u'0') : QString();
}

// The symbol as literal text of a format. A symbol holding a format character ("Rs.",
// "kr.") would otherwise move the decimal point or add digits, so it is quoted then.
QString SymbolPart(const QString& symbol) {
  // The optional digit stands in for the symbol, so with two decimals an empty symbol gives
  // "#,0.00;-#,0.00", the same text as MoneyFooterFormat(2).
  if (symbol.isEmpty()) return QStringLiteral("#");
  static const QString kSpecial = QStringLiteral("0#,.;'\"");
  for (QChar c : symbol)
    if (kSpecial.contains(c)) {
      QString plain = symbol;
      // A double quote inside the symbol would end the quoted text early, so it is dropped before
      // the symbol is wrapped.
      plain.remove(u'"');
      return u'"' + plain + u'"';
    }
  return symbol;
}

}  // namespace

QString MoneyFormat(int decimals, const QString& symbol) {
  if (!InRange(decimals)) return {};
  const QString s = SymbolPart(symbol);
  const QString body = QStringLiteral(",0") + Decimals(decimals);
  // The section after the semicolon serves negative values and has to write its own minus, which
  // lands before the symbol: -5 shows as -￥5.00.
  return s + body + QStringLiteral(";-") + s + body;
}

QString MoneyFooterFormat(int decimals) {
  if (!InRange(decimals)) return {};
  const QString body = QStringLiteral("#,0") + Decimals(decimals);
  return body + QStringLiteral(";-") + body;
}

QString QtyFormat(int decimals, QtyZeroStyle zeroStyle) {
  if (!InRange(decimals)) return {};
  if (decimals == 0) return zeroStyle == QtyZeroStyle::Blank ? QStringLiteral("#;-#") : QStringLiteral("#0;-#0");
  const QString zeros(decimals, u'0');
  // With two decimals 0.5 shows as "0.50" but -0.5 as "-.50". The zero style plays no part once
  // there are decimals.
  return QStringLiteral("#0.") + zeros + QStringLiteral(";-#.") + zeros;
}

void FormatMoneyEdit(NumberFormatTarget& edit, const DisplayDecimals& d) {
  // Decimal places and length are set even when the decimals are out of range; only the format is
  // held back. Two decimals give a length of 15.
  edit.setDecimalPlaces(d.MoneyDecimals);
  edit.setMaxLength(d.MoneyDecimals + 13);
  if (InRange(d.MoneyDecimals)) edit.setDisplayFormat(MoneyFormat(d.MoneyDecimals, d.CurrencySymbol));
}

void FormatQtyEdit(NumberFormatTarget& edit, const DisplayDecimals& d) {
  edit.setDecimalPlaces(d.QtyDecimals);
  edit.setMaxLength(d.QtyDecimals + 13);
  if (InRange(d.QtyDecimals)) edit.setDisplayFormat(QtyFormat(d.QtyDecimals, QtyZeroStyle::Blank));
}

void FormatMoneyColumn(NumberFormatTarget& column, const DisplayDecimals& d) {
  // The column becomes a currency edit column even when the decimals are out of range and the rest
  // is skipped.
  column.useCurrencyEditProperties();
  if (!InRange(d.MoneyDecimals)) return;
  column.setDisplayFormat(MoneyFormat(d.MoneyDecimals, d.CurrencySymbol));
  column.setDecimalPlaces(d.MoneyDecimals);
}

void FormatQtyColumn(NumberFormatTarget& column, const DisplayDecimals& d) {
  column.useCurrencyEditProperties();
  if (!InRange(d.QtyDecimals)) return;
  column.setDisplayFormat(QtyFormat(d.QtyDecimals, QtyZeroStyle::Zero));
  column.setDecimalPlaces(d.QtyDecimals);
}

// Unlike FormatMoneyColumn, this leaves the column's decimal places alone.
void FormatMoneyBandedColumn(NumberFormatTarget& column, const DisplayDecimals& d) {
  column.useCurrencyEditProperties();
  if (InRange(d.MoneyDecimals)) column.setDisplayFormat(MoneyFormat(d.MoneyDecimals, d.CurrencySymbol));
}

void FormatQtyBandedColumn(NumberFormatTarget& column, const DisplayDecimals& d) {
  column.useCurrencyEditProperties();
  // Without decimals a zero shows as blank here, while FormatQtyColumn shows 0.
  if (InRange(d.QtyDecimals)) column.setDisplayFormat(QtyFormat(d.QtyDecimals, QtyZeroStyle::Blank));
}

void FormatMoneySummary(NumberFormatTarget& summary, const DisplayDecimals& d) {
  bool ok = false;
  // The setting is text: " 3 " counts as 3, while an empty or non-numeric text fails the
  // conversion and leaves the summary's format untouched.
  const int decimals = d.TotalsDecimals.trimmed().toInt(&ok);
  if (ok && InRange(decimals)) summary.setDisplayFormat(MoneyFooterFormat(decimals));
}

void FormatMoneyBandedSummary(NumberFormatTarget& summary, const DisplayDecimals& d) {
  if (InRange(d.MoneyDecimals)) summary.setDisplayFormat(MoneyFooterFormat(d.MoneyDecimals));
}

void FormatQtySummary(NumberFormatTarget& summary, const DisplayDecimals& d) {
  if (InRange(d.QtyDecimals)) summary.setDisplayFormat(QtyFormat(d.QtyDecimals, QtyZeroStyle::Zero));
}

void FormatQtyBandedSummary(NumberFormatTarget& summary, const DisplayDecimals& d) {
  if (InRange(d.QtyDecimals)) summary.setDisplayFormat(QtyFormat(d.QtyDecimals, QtyZeroStyle::Blank));
}

DisplayDecimals SessionDisplayDecimals() {
  const TSessionState& s = Session();
  DisplayDecimals d;
  d.MoneyDecimals = s.MoneyDecimals;
  d.QtyDecimals = s.QtyDecimals;
  // Totals decimals that are no setting (a session whose parameters are not loaded yet holds
  // "") count as the money decimals, as with the totals switch off; otherwise plain footers
  // would fall back on the column's own format and show the currency symbol until some load
  // set the text.
  bool ok = false;
  const int totals = s.TotalsDecimals.trimmed().toInt(&ok);
  // With two money decimals, both "" and "9" become "2". MoneyDecimals itself is not checked here,
  // so the routines that use the result still test the range.
  d.TotalsDecimals = ok && InRange(totals) ? s.TotalsDecimals.trimmed() : QString::number(s.MoneyDecimals);
  d.CurrencySymbol = s.CurrencySymbol;
  return d;
}

// Each use defines the one-argument overload, which forwards to the two-argument one of the same
// name. The session is read once per call, so a target formatted earlier does not follow a later
// change of settings until it is formatted again.
#define QW_SESSION_FORMAT(Routine) \
  void Routine(NumberFormatTarget& target) { Routine(target, SessionDisplayDecimals()); }
QW_SESSION_FORMAT(FormatMoneyEdit)
QW_SESSION_FORMAT(FormatQtyEdit)
QW_SESSION_FORMAT(FormatMoneyColumn)
QW_SESSION_FORMAT(FormatQtyColumn)
QW_SESSION_FORMAT(FormatMoneyBandedColumn)
QW_SESSION_FORMAT(FormatQtyBandedColumn)
QW_SESSION_FORMAT(FormatMoneySummary)
QW_SESSION_FORMAT(FormatMoneyBandedSummary)
QW_SESSION_FORMAT(FormatQtySummary)
QW_SESSION_FORMAT(FormatQtyBandedSummary)
#undef QW_SESSION_FORMAT

QString MoneyText(double value) {
  const DisplayDecimals d = SessionDisplayDecimals();
  const QString f = MoneyFormat(d.MoneyDecimals, d.CurrencySymbol);
  // The fallback keeps the currency symbol and replaces only the unusable decimals.
  return FormatFloat(f.isEmpty() ? MoneyFormat(2, d.CurrencySymbol) : f, value);
}

QString QtyText(double value) {
  const DisplayDecimals d = SessionDisplayDecimals();
  const QString f = QtyFormat(d.QtyDecimals, QtyZeroStyle::Zero);
  return FormatFloat(f.isEmpty() ? QtyFormat(2, QtyZeroStyle::Zero) : f, value);
}

// Only the first ten characters are kept, so a text that already carries a time gets it replaced
// rather than doubled.
QString DayEndText(const QString& day) { return day.left(10) + QStringLiteral(" 23:59:59"); }

QString DayEndText(const QDate& day) { return DayEndText(day.toString(QStringLiteral("yyyy-MM-dd"))); }
QString PrintQtyFormat() {
  const QString f = QtyFormat(Session().QtyDecimals, QtyZeroStyle::Zero);
  return f.isEmpty() ? QtyFormat(2, QtyZeroStyle::Zero) : f;
}

QString PrintMoneyFormat() {
  const QString f = MoneyFooterFormat(Session().MoneyDecimals);
  return f.isEmpty() ? MoneyFooterFormat(2) : f;
}

// Prices are shown with the amounts' decimals, as every price column and edit field is.
QString PrintPriceFormat() { return PrintMoneyFormat(); }

QString MoneyFieldText(double value) {
  // Out-of-range decimals are pulled to the nearest limit here, not replaced by two: -1 counts as
  // 0 and 9 as 8.
  const int decimals = std::clamp(Session().MoneyDecimals, 0, 8);
  QString t = StoredFigureText(value);
  // Infinity and NaN have no decimals to fill up, so their text goes back unchanged.
  if (!std::isfinite(value)) return t;
  const int point = t.indexOf(u'.');
  const int held = point < 0 ? 0 : int(t.size()) - point - 1;
  // Zeros are only added, never digits cut. With two decimals "12.5" holds one and becomes
  // "12.50", "12" gets a point and two zeros, and "35.123" stays as it is.
  if (held < decimals) t += (point < 0 ? QStringLiteral(".") : QString()) + QString(decimals - held, u'0');
  return t;
}

QString MoneyFigureText(double value) { return FormatFloat(PrintMoneyFormat(), value); }
