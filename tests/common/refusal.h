#pragma once
// What a writer called without its dialog answers: the refusal it returned, the message it
// showed, or the error it raised; "" when it wrote. A statement the database refused (the data
// module's net under every writer) reads "net: " + its text, so a case that expects the
// writer's own message fails on it.
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <type_traits>

#include <gtest/gtest.h>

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
// The same for a writer whose result says nothing of why: what it showed or raised.
inline QString RefusalOfWrite(const std::function<void()>& write) {
  return RefusalOf([&] {
    write();
    return QString();
  });
}

// One figure handed to a writer and the refusal it must answer with.
struct FigureCase {
  const char* name;
  double value;
  const char* refusal;
};

// Every case of one writer: refused with its message, nothing written, the books clean. The
// writer either returns its refusal or shows/raises it.
template <class Call>
void ExpectRefused(const char* writer, Call call, std::initializer_list<FigureCase> cases) {
  for (const FigureCase& c : cases) {
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(RefusalOf([&] {
                if constexpr (std::is_void_v<decltype(call(c.value))>) {
                  call(c.value);
                  return QString();
                } else {
                  return QString(call(c.value));
                }
              }),
              QString::fromUtf8(c.refusal))
        << writer << " " << c.name;
    EXPECT_EQ(DatabaseSnapshot(), before) << writer << " " << c.name;
  }
  EXPECT_EQ(CheckLedgers(), QStringList()) << writer;
}
