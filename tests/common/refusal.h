#pragma once
// What a writer called without its dialog answers: the refusal it returned, the message it
// showed, or the error it raised; "" when it wrote. A statement the database refused (the data
// module's net under every writer) reads "net: " + its text, so a case that expects the
// writer's own message fails on it.
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QString>
#include <functional>

inline QString RefusalOf(const std::function<QString()>& call) {
  DialogScript d;
  try {
    const QString r = call();
    if (!r.isEmpty()) return r;
  } catch (const DbError& e) {
    return QStringLiteral("net: ") + e.message();
  } catch (const AppError& e) {
    return e.message();
  }
  return d.lastText();
}
