#pragma once
// The operators of the rights tests, each logged in as a login leaves the session (the account
// is read again at every write): "nobody" (a role that holds no right), "boss" (every right,
// not the administrator), "gone" (every right, his account disabled) and "chief" (the
// administrator role). The changes another workstation makes while a question is open:
// boss's role loses every right, or boss is disabled.
#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "common/undoscope.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
// His account deleted, and another one opened under his name (it is not his session's account).
inline void DeleteBoss() {
  ExecSql(QStringLiteral("delete from tzb_admin where a_name='boss'"));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                         "values ('900006','boss','900002','',0,0,0,0)"));
}

// One write of a rights table: its name, and the write (the refusal it returns or raises).
using RightsWrite = std::pair<const char*, std::function<QString()>>;
// Writes that only raise their refusal.
inline std::vector<RightsWrite> RaisingWrites(const std::vector<std::pair<const char*, std::function<void()>>>& writes) {
  std::vector<RightsWrite> out;
  for (const auto& [name, run] : writes) out.push_back({name, [run] { run(); return QString(); }});
  return out;
}

// Runs each write as every operator of the table, each undone after: "nobody", "gone", and "boss"
// whose role loses every right, who is disabled, or whose account is deleted (a new one opened
// under his name) after the window let him in (the window asks right n of module) are refused with `refusal` and leave what `state` reads as it was; "chief"
// and "boss" holding the right write.
inline void ExpectTheRightAskedInsideEachWrite(const QString& module, int n, const QString& refusal,
                                              const std::vector<RightsWrite>& writes,
                                              const std::function<QString()>& state) {
  const struct {
    const char* actor;
    void (*afterTheWindowsCheck)();
    bool refused;
  } actors[] = {{"nobody", nullptr, true}, {"gone", nullptr, true}, {"boss", &WithdrawEveryRight, true},
                {"boss", &DisableBoss, true}, {"boss", &DeleteBoss, true}, {"chief", nullptr, false}, {"boss", nullptr, false}};
  for (const auto& a : actors) {
    for (const auto& [name, run] : writes) {
      SCOPED_TRACE(std::string(a.actor) + (a.afterTheWindowsCheck ? " withdrawn " : " ") + name);
      TestUndo undo;
      Login(QString::fromLatin1(a.actor));
      if (a.afterTheWindowsCheck) {
        ASSERT_TRUE(HasRight(module, n));
        a.afterTheWindowsCheck();
      }
      const QString before = state();
      QString said;
      DialogScript unanswered;  // a question the write did not expect fails it rather than waiting
      try {
        said = run();
      } catch (const AppError& e) {
        said = e.message();
      }
      EXPECT_EQ(said.toStdString(), a.refused ? refusal.toStdString() : std::string());
      EXPECT_EQ(state() == before, a.refused);
      Logout();
    }
  }
}

}  // namespace rightslogins
