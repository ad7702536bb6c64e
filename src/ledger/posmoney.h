#pragma once
// Money typed into the till's fields (payment, refund, cash in and out, the amount handed
// over): plain decimal text only. "nan", "inf", exponents and letters are not amounts, and
// every field refuses them twice: its validator while typing, and its save with the
// field's own message. No widgets.
#include <QString>

class QObject;
class QValidator;

// The value of the text: digits with at most one decimal point, an optional sign, a leading
// "￥" and thousands commas; blank is 0. False (value untouched) for anything else.
bool ParsePosMoney(const QString& text, double* value);
// The refusal of a field whose text is not an amount: "请输入正确的" + caption + "！".
QString PosMoneyFieldMessage(const QString& caption);
// Reads the field's text into *value; "" or the field's message.
QString ReadPosMoney(const QString& text, const QString& caption, double* value);
// What a money field of the till lets the cashier type.
QValidator* NewPosMoneyValidator(QObject* parent);
