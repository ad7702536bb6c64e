#include "shell/loginlogic.h"

#include "base/datamodule.h"
#include "base/membergifts.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "ledger/upgrade.h"
#include "shell/passwords.h"
#include "shell/secrets.h"


#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

TLoginHooks& LoginHooks() {
  static TLoginHooks hooks{[] { UpgradeDatabaseSchema(); }, [] { ProcessMemberTopUpGifts(); }};
  return hooks;
}

TLoginChoice LoginOperators() {
  TLoginChoice c;
  try {
    TQuery q;
    OpenQuery(q, QStringLiteral("select a_name, a_sn from tzb_admin where a_jyt=0 order by id"));
    for (; !q.eof(); q.next()) {
      c.names << q.text(QStringLiteral("a_name"));
      c.keys << q.text(QStringLiteral("a_sn"));
    }
  } catch (const std::exception&) {
    // An older database without a_jyt: every operator, without keys.
    c = {};
    TQuery q;
    OpenQuery(q, QStringLiteral("select a_name from tzb_admin order by id"));
    for (; !q.eof(); q.next()) c.names << q.text(QStringLiteral("a_name"));
  }
  return c;
}

QString LocalIpAddress() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return QStringLiteral("127.0.0.1");
}

void RunAfterLogin(const QString& name, bool posLogin) {
  TSessionState& s = Session();
  const TOperatorAccount a = OperatorAccountByName(name);
  s.LocalIp = LocalIpAddress();
  s.CurOperatorName = a.name;
  s.CurOperatorSn = a.sn;
  s.CurRoleSn = a.roleSn;
  // From here on rights follow this account as it is now; a disabled account ends the program.
  s.CurAccountId = a.found ? a.id.toString() : QString();
  s.AccountFresh = false;
  s.AccountEnded = false;
  SetSessionEndRoutine([] { TerminateApplication(); });
  s.CurDatabaseFile = F_DataModule ? QFileInfo(F_DataModule->databasePath()).fileName()
                                   : QStringLiteral("tzb.db");
  if (!posLogin) {
    WriteLog(QStringLiteral("登录系统"));
    try {
      LoadSystemParams();
    } catch (const std::exception&) {
      // The login goes on with whatever parameters were loaded.
    }
    if (LoginHooks().upgradeSchema) LoginHooks().upgradeSchema();
  }
  // The till's login too: a shop that runs only the till keeps no secret in the clear either.
  ProtectLegacySecrets();
  if (LoginHooks().topUpGifts) LoginHooks().topUpGifts();
}

bool LoginOperator(const QString& name, const QString& typedPassword, bool posLogin) {
  if (name.isEmpty() || !CheckOperatorPassword(name, typedPassword)) return false;
  RunAfterLogin(name, posLogin);
  return true;
}
