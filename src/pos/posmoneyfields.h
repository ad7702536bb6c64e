#pragma once
// Reads the money fields of a till dialog in their order.
#include <QString>

#include <initializer_list>

class QLineEdit;

struct TPosMoneyField {
  QLineEdit* edit;
  const char* caption;  // the field's name in its refusal, UTF-8
  double* value;
};

// The first field whose text is no amount takes the focus with its text selected and its
// refusal is returned; "" when every field holds an amount.
QString ReadPosMoneyFields(std::initializer_list<TPosMoneyField> fields);
