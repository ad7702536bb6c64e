/*
 * Recovers an exception's text, reading what() as UTF-8 outside AppError.
 */
#include "platform/apperror.h"

QString ExceptionText(const std::exception& e) {
  if (auto* a = dynamic_cast<const AppError*>(&e)) return a->message();
  return QString::fromUtf8(e.what());
}
