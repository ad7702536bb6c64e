#include "ledger/posmoney.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {
// Sign, currency mark, digits with thousands commas, one decimal point.
const QRegularExpression& AmountPattern() {
  static const QRegularExpression re(QStringLiteral("^[-+]?￥?(?:[0-9][0-9,]*(?:\\.[0-9]*)?|\\.[0-9]+)$"));
  return re;
}
}  // namespace

bool ParsePosMoney(const QString& text, double* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *value = 0;
    return true;
  }
  if (!AmountPattern().match(t).hasMatch()) return false;
  QString plain = t;
  plain.remove(QLatin1Char(',')).remove(QStringLiteral("￥"));
  bool ok = false;
  const double v = plain.toDouble(&ok);
  // Twenty digits of text can still overflow nothing, but a value beyond any till's
  // takings is no amount either.
  if (!ok || !std::isfinite(v) || std::fabs(v) >= 1e12) return false;
  *value = v;
  return true;
}

QString PosMoneyFieldMessage(const QString& caption) {
  return QStringLiteral("请输入正确的") + caption + QStringLiteral("！");
}

QString ReadPosMoney(const QString& text, const QString& caption, double* value) {
  return ParsePosMoney(text, value) ? QString() : PosMoneyFieldMessage(caption);
}

QValidator* NewPosMoneyValidator(QObject* parent) {
  // Lets every prefix of an amount through (a lone sign or point while typing).
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?￥?[0-9,]*\\.?[0-9]*")), parent);
}
