#pragma once
#include <QList>
#include <QString>
#include <cmath>

#include "platform/apperror.h"

// The one rule for every amount, price and quantity a writer stores: a finite number whose
// magnitude stays below kLargestFigure. Above it no figure is real, and products and sums of
// such values overflow the money columns (a price of 1e200 times a quantity of 1e200 is inf).
// Checked at save and again inside the approval's transaction.
constexpr double kLargestFigure = 1e15;

inline bool IsRealFigure(double v) { return std::isfinite(v) && std::fabs(v) < kLargestFigure; }

// Rounds to n decimals (0 to 10) as every figure of the books is rounded, in C++ and in SQL
// (qw_round): a nudge of 0.000000001 away from zero first, so that 100.005 (stored as
// 100.00499…) rounds to 100.01 and -100.005 to -100.01, a cancel mirroring its approval to the
// cent; no negative zero.
inline double RoundHalfAway(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 10) decimals = 10;
  const double scale = std::pow(10.0, decimals);
  const double r = std::round((value + std::copysign(0.000000001, value)) * scale) / scale;
  return r == 0.0 ? 0.0 : r;
}

// The system's refusal naming the field when v is no real figure, "" when it is one: for the
// checks that hand their refusal back instead of throwing it.
inline QString RealFigureRefusal(double v, const QString& caption) {
  return IsRealFigure(v) ? QString() : QStringLiteral("%1不是有效的数值！").arg(caption);
}

// Throws the system's refusal naming the field when v is no real figure.
inline void RequireRealFigure(double v, const QString& caption) {
  if (!IsRealFigure(v)) throw AppError(RealFigureRefusal(v, caption));
}

// What a field accepts beyond being a real figure: any sign (a collection may be negative), no
// negative figure (a price, a rent, a deposit), only a figure above 0 (a quantity moved), or
// any figure but 0 (a quantity whose sign says its direction, as material given or returned).
enum class FigureSign { Any, NotNegative, Positive, NonZero };

// The system's refusal naming the field when v breaks the field's rule, "" when it keeps it:
// first "is no real figure", then the field's sign. A Positive or NonZero field with decimals
// >= 0 takes v as stored at that many decimals, so a quantity that rounds to 0 there is 0.
inline QString FigureRefusal(double v, const QString& caption, FigureSign sign = FigureSign::Any, int decimals = -1) {
  if (!IsRealFigure(v)) return RealFigureRefusal(v, caption);
  if (sign == FigureSign::NotNegative && v < 0) return QStringLiteral("%1不能为负数！").arg(caption);
  if (sign == FigureSign::Positive || sign == FigureSign::NonZero) {
    const double stored = decimals >= 0 ? std::round(v * std::pow(10.0, decimals)) : v;
    if (sign == FigureSign::NonZero && stored == 0) return QStringLiteral("%1不能为0！").arg(caption);
    if (sign == FigureSign::Positive && stored <= 0) return QStringLiteral("%1必须大于0！").arg(caption);
  }
  return {};
}

// Throws FigureRefusal's refusal when v breaks the field's rule.
inline void RequireFigure(double v, const QString& caption, FigureSign sign = FigureSign::Any, int decimals = -1) {
  if (const QString r = FigureRefusal(v, caption, sign, decimals); !r.isEmpty()) throw AppError(r);
}

// The first refusal of several fields, "" when every one keeps its rule.
struct FigureField {
  double value;
  QString caption;
  FigureSign sign = FigureSign::Any;
  int decimals = -1;
};
inline QString FiguresRefusal(const QList<FigureField>& fields) {
  for (const FigureField& f : fields)
    if (const QString r = FigureRefusal(f.value, f.caption, f.sign, f.decimals); !r.isEmpty()) return r;
  return {};
}

// Throws the first refusal of several fields.
inline void RequireFigures(const QList<FigureField>& fields) {
  if (const QString r = FiguresRefusal(fields); !r.isEmpty()) throw AppError(r);
}
