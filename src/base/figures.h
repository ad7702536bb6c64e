#pragma once
#include <QString>
#include <cmath>

#include "platform/apperror.h"

// The one rule for every amount, price and quantity a writer stores: a finite number whose
// magnitude stays below kLargestFigure. Above it no figure is real, and products and sums of
// such values overflow the money columns (a price of 1e200 times a quantity of 1e200 is inf).
// Checked at save and again inside the approval's transaction.
constexpr double kLargestFigure = 1e15;

inline bool IsRealFigure(double v) { return std::isfinite(v) && std::fabs(v) < kLargestFigure; }

// The system's refusal naming the field when v is no real figure, "" when it is one: for the
// checks that hand their refusal back instead of throwing it.
inline QString RealFigureRefusal(double v, const QString& caption) {
  return IsRealFigure(v) ? QString() : QStringLiteral("%1不是有效的数值！").arg(caption);
}

// Throws the system's refusal naming the field when v is no real figure.
inline void RequireRealFigure(double v, const QString& caption) {
  if (!IsRealFigure(v)) throw AppError(RealFigureRefusal(v, caption));
}
