#pragma once
// The number fields of a line editor dialog bound to the line arithmetic: a change of a field
// goes to TLineEditCalc, and what it recomputes goes back into the other fields. The sales,
// purchase and return editors differ in their fields' names and extras, not in this.
#include <functional>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QObject;
class TLineEditCalc;

class TLineEditFields {
public:
  explicit TLineEditFields(TLineEditCalc& calc) : calc_(calc) {}

  // The dialog's fields; a field the dialog lacks stays null.
  QLineEdit *qty = nullptr, *price = nullptr, *discount = nullptr, *taxRate = nullptr, *taxPrice = nullptr,
            *total = nullptr;
  QLabel* discounted = nullptr;  // round(price × discount)
  // Set while the dialog fills its fields itself: those changes are no edits.
  bool syncing = false;
  // A field of the dialog's own that feeds the arithmetic (the sales cost field runs the
  // tax-inclusive price's handler); returns whether it handled the field.
  std::function<bool(QLineEdit* field)> otherField;

  // Names the dialog's fields (null for a field it lacks).
  void bind(QLineEdit* qtyField, QLineEdit* priceField, QLineEdit* discountField, QLineEdit* taxRateField,
            QLineEdit* taxPriceField, QLineEdit* totalField, QLabel* discountedLabel);
  // Plain decimal numbers only (Qt's parser reads some non-ASCII digits too), below the
  // largest line value; an empty field reads 0.
  static bool ReadNumber(const QLineEdit* e, double* v);
  // Quantity, price, discount and tax rate follow every change; the tax-inclusive price, the
  // total and the extra fields only what the operator types.
  void connectFields(QObject* context, std::initializer_list<QLineEdit*> extraTyped = {});
  // A change of one field. Text that is no number waits for the confirmation to refuse it.
  void edited(QLineEdit* field);
  // Puts the arithmetic's values into the fields. Only a field whose number changed is
  // rewritten: what the operator types (also text that is no number yet) stays as typed.
  void show(QLineEdit* except = nullptr);

private:
  TLineEditCalc& calc_;
};
