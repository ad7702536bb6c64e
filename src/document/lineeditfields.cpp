/*
 * Keeps the edit fields of a line dialog and the calculator in step, in both directions. A signal
 * from a field reaches edited, which parses the text, hands the number to the matching calculator
 * setter and then calls show to write the recomputed values to the other fields. The syncing flag
 * is raised during that write, so the signals it causes are not taken for new edits.
 */
#include "document/lineeditfields.h"

#include "base/session.h"
#include "document/lineeditcalc.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

namespace {
QString Money(double v) { return QString::number(v, 'f', Session().MoneyDecimals); }
QString Plain(double v) { return QString::number(v, 'g', 15); }
}  // namespace

void TLineEditFields::bind(QLineEdit* qtyField, QLineEdit* priceField, QLineEdit* discountField, QLineEdit* taxRateField,
                           QLineEdit* taxPriceField, QLineEdit* totalField, QLabel* discountedLabel) {
  qty = qtyField;
  price = priceField;
  discount = discountField;
  taxRate = taxRateField;
  taxPrice = taxPriceField;
  total = totalField;
  discounted = discountedLabel;
}

bool TLineEditFields::ReadNumber(const QLineEdit* e, double* v) {
  const QString t = e->text().trimmed();
  if (t.isEmpty()) {
    *v = 0;
    return true;
  }
  static const QRegularExpression plain(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
  if (!plain.match(t).hasMatch()) return false;
  bool ok = false;
  *v = t.toDouble(&ok);
  return ok && std::abs(*v) < kMaxLineValue;
}

void TLineEditFields::connectFields(QObject* context, std::initializer_list<QLineEdit*> extraTyped) {
  // setText emits textChanged but not textEdited, so values set by the dialog's code also count
  // for these four.
  for (QLineEdit* e : {qty, price, discount, taxRate})
    if (e) QObject::connect(e, &QLineEdit::textChanged, context, [this, e] { edited(e); });
  for (QLineEdit* e : {taxPrice, total})
    if (e) QObject::connect(e, &QLineEdit::textEdited, context, [this, e] { edited(e); });
  for (QLineEdit* e : extraTyped) QObject::connect(e, &QLineEdit::textEdited, context, [this, e] { edited(e); });
}

void TLineEditFields::edited(QLineEdit* field) {
  if (syncing) return;
  if (otherField && otherField(field)) {
    show(field);
    return;
  }
  double v = 0;
  if (!ReadNumber(field, &v)) return;
  if (field == qty) calc_.SetQty(v);
  else if (field == price) calc_.SetPrice(v);
  else if (field == discount) calc_.SetDiscount(v);
  else if (field == taxRate) calc_.SetTaxRate(v);
  else if (field == taxPrice) calc_.TaxPriceTyped(v);
  else if (field == total) calc_.TotalTyped(v);
  else return;
  show(field);
}

void TLineEditFields::show(QLineEdit* except) {
  // The earlier value is restored at the end, so a dialog that raised syncing before calling keeps
  // it raised.
  const bool was = syncing;
  syncing = true;
  auto put = [&](QLineEdit* e, const QString& text) {
    // Numbers are compared, not texts: "1.5" stays when the new text is "1.50", while an empty
    // field is filled even for 0.
    double shown = 0;
    if (!e || e == except || !ReadNumber(e, &shown) || (!e->text().trimmed().isEmpty() && shown == text.toDouble()))
      return;
    e->setText(text);
  };
  put(price, Money(calc_.price()));
  put(discount, Plain(calc_.discount()));
  put(qty, Plain(calc_.qty()));
  put(taxRate, Plain(calc_.taxRate()));
  put(taxPrice, Money(calc_.taxPrice()));
  put(total, QString::number(calc_.total(), 'f', SessionLineDecimals().totals));
  if (discounted) discounted->setText(Money(calc_.discountedPrice()));
  syncing = was;
}
