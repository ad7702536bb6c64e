#pragma once
// What a login does, apart from its dialog: the operators offered, the password check and
// the chain that follows an accepted login. No widget header here.
#include <QString>
#include <QStringList>
#include <functional>

struct TLoginChoice {
  QStringList names;  // a_name in id order
  QStringList keys;   // a_sn, empty when the database lacks a_jyt (no keys then)
};

// The operators offered by the login: those with a_jyt = 0; on a database without that
// column (before its upgrade) every operator, without keys.
TLoginChoice LoginOperators();

// The machine's first non-loopback IPv4 address ("127.0.0.1" when there is none).
QString LocalIpAddress();

// Checks the password and, when accepted, makes the operator the current one and runs what
// follows a login: the log row "登录系统", LoadSystemParams (its error swallowed) and the
// schema upgrade (skipped with posLogin), then the member top-up gifts. The skin is the
// form's affair. False (and nothing changed or written) when the name is unknown or the
// password wrong.
bool LoginOperator(const QString& name, const QString& typedPassword, bool posLogin);

// The steps after an accepted password, exposed for the dialog that repeats them after a
// failed schema upgrade.
void RunAfterLogin(const QString& name, bool posLogin);

// Routines the chain calls, replaceable by tests (defaults: the real ones).
struct TLoginHooks {
  std::function<void()> upgradeSchema;
  std::function<void()> topUpGifts;
};
TLoginHooks& LoginHooks();
