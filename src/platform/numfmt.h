#pragma once
// Number display formats of edit fields, grid columns and footers.
#include <QString>

// Renders a value through a float format:
//   "0"  a digit always shown        "#"  a digit shown when significant
//   ","  thousands separators (anywhere before the decimal point)
//   "."  the decimal point (shown only when decimals follow)
//   ";"  separates the sections: positive;negative;zero. A negative value uses the
//        negative section as written (it carries its own "-"); without one it uses the
//        positive section with "-" before it. A value that rounds to zero uses the zero
//        section, else the positive one, never with a minus.
//   "..." or '...'  literal text; every other character (a currency symbol) is literal too.
// The value is rounded to the section's decimal placeholders, halves away from zero,
// from its 15 significant digits (so 1.005 shows 1.01 with two decimals).
// An empty format gives the plain number text.
QString FormatFloat(const QString& format, double value);

// The plain text of a number: up to 15 significant digits, no trailing zeros, no
// exponent for ordinary magnitudes (12, 12.5, 0.1, 6901234567890).
QString PlainNumberText(double value);

// The text of a stored number: the shortest decimal text that reads back as exactly that
// number (as SQLite gives a REAL column's text), without an exponent ("600000.07", "0.1524",
// "12"; negative zero is "0"). Every print and export that hands a stored figure on as text
// uses it, so that what is printed from it (capital figures, the template's own format) starts
// from the stored number itself and not from a rounding of it. Not finite: "nan", "inf".
QString StoredNumberText(double value);
// A figure as the text of a field or a message: StoredNumberText, but digits beyond the
// eighth decimal (the longest a stored figure keeps) are the binary remainder of a sum and
// are rounded away ("0.3" for 0.1 + 0.2, "99999999.99" stays). A fixed 'f', 8 would instead
// print the binary value of a large amount ("99999999.98999999").
QString StoredFigureText(double value);

// A component whose numbers are shown through a display format: currency edit fields,
// grid columns and footer summaries implement it; the format routines configure it.
struct NumberFormatTarget {
  virtual void setDisplayFormat(const QString& format) = 0;
  virtual void setDecimalPlaces(int places) = 0;
  virtual void setMaxLength(int length) = 0;
  // A grid column is switched to edit its values as currency (a numeric editor limited to
  // its decimal places); edit fields are currency edits already.
  virtual void useCurrencyEditProperties() = 0;
  virtual ~NumberFormatTarget() = default;
};
