#pragma once
// The operators of the rights tests, each logged in as a login leaves the session (the account
// is read again at every write): "nobody" (a role that holds no right), "boss" (every right,
// not the administrator), "gone" (every right, his account disabled) and "chief" (the
// administrator role). The changes another workstation makes while a question is open:
// boss's role loses every right, or boss is disabled.
#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"

#include <QString>

namespace rightslogins {

inline const QString kAll(64, u'1'), kNone(64, u'0');

inline void Create() {
  for (const auto& [sn, rights] : {std::pair{QStringLiteral("900002"), kAll}, std::pair{QStringLiteral("900003"), kNone}})
    ExecSql(QStringLiteral("insert into tzb_role (r_sn,r_name,cggl,xsgl,scjg,scjh,kcgl,wlzk,tjgl,rcgl,qtcz) "
                           "values (?,?,?,?,?,?,?,?,?,?,?)"),
            {sn, QStringLiteral("角色") + sn, rights, rights, rights, rights, rights, rights, rights, rights, rights});
  for (const auto& [sn, name, role, off] :
       {std::tuple{"900002", "nobody", "900003", 0}, std::tuple{"900003", "boss", "900002", 0},
        std::tuple{"900004", "gone", "900002", 1}, std::tuple{"900005", "chief", "100001", 0}})
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                           "values (?,?,?,'',0,0,0,?)"),
            {QString::fromLatin1(sn), QString::fromLatin1(name), QString::fromLatin1(role), off});
}

inline void Login(const QString& name) {
  TSessionState& s = Session();
  const TOperatorAccount a = OperatorAccountByName(name);
  s.CurOperatorSn = a.sn;
  s.CurOperatorName = a.name;
  s.CurRoleSn = a.roleSn;
  s.CurAccountId = a.id.toString();
  s.AccountEnded = false;
  s.AccountFresh = false;
}

// Back to the session the fixtures fill without a login (the administrator role, kept).
inline void Logout(const QString& name = QStringLiteral("admin")) {
  TSessionState& s = Session();
  s.CurAccountId.clear();
  s.AccountEnded = false;
  s.CurRoleSn = kAdministratorRoleSn;
  s.CurOperatorName = name;
}

inline void WithdrawEveryRight() { ExecSql(QStringLiteral("update tzb_role set " \
    "cggl=?,xsgl=?,scjg=?,scjh=?,kcgl=?,wlzk=?,tjgl=?,rcgl=?,qtcz=? where r_sn='900002'"),
    {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}); }
inline void DisableBoss() { ExecSql(QStringLiteral("update tzb_admin set a_jyt=1 where a_name='boss'")); }

}  // namespace rightslogins
