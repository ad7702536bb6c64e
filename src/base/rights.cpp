#include "base/rights.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "base/sqlname.h"
#include "base/writecheck.h"
#include "platform/dialogs.h"

namespace {

// Module names become part of the statement text, so only the nine columns pass.
QString RightsColumn(const QString& module) {
  static const char* const columns[] = {"cggl", "xsgl", "kcgl", "tjgl", "rcgl",
                                        "qtcz", "scjg", "wlzk", "scjh"};
  for (const char* c : columns)
    if (module == QLatin1String(c)) return module;
  throw AppError(QStringLiteral("未知的权限模块：%1").arg(module));
}

bool RightAt(const QString& rights, int n) {
  return n >= 1 && n <= rights.size() && rights.at(n - 1) == QLatin1Char('1');
}

TOperatorAccount ReadOperatorAccount(const QString& keyColumn, const QVariant& key) {
  // Before its upgrade a database has no a_jyt: every operator counts as active then.
  const bool flagged = ColumnExists(QStringLiteral("tzb_admin"), QStringLiteral("a_jyt"));
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select id, a_sn, a_name, r_sn, a_pwd, %1 as active from tzb_admin where %2 = ? "
                           "order by id limit 1")
                .arg(flagged ? QStringLiteral("coalesce(a_jyt, 0) = 0") : QStringLiteral("1"), keyColumn),
            {key});
  TOperatorAccount a;
  if (q.eof()) return a;
  a.found = true;
  a.active = q.field(QStringLiteral("active")).toInt() != 0;
  a.id = q.field(QStringLiteral("id"));
  a.sn = q.text(QStringLiteral("a_sn"));
  a.name = q.text(QStringLiteral("a_name"));
  a.roleSn = q.text(QStringLiteral("r_sn"));
  a.storedPwd = q.text(QStringLiteral("a_pwd"));
  return a;
}

// Whether the role holds right n of the module column, with the warehouse rule of a bound
// operator (an operator listed on no warehouse holds no right).
bool RoleHoldsRight(const QString& role, const QString& module, int n) {
  const QString column = RightsColumn(module);
  if (role.isEmpty()) return false;
  if (Session().BindOperatorToWarehouse == QLatin1String("1") && role != kAdministratorRoleSn) {
    const QVariant hit = QueryValue(
        QStringLiteral("select 1 from tzb_ckxx where %1 limit 1").arg(WarehouseOperatorCond()), {Session().CurOperatorSn});
    if (hit.isNull()) return false;
  }
  const QString rights = QueryScalar(
      QStringLiteral("select %1 from tzb_role where r_sn = ? order by id limit 1").arg(column), {role});
  return RightAt(rights, n);
}

// The rights the session keeps as switches (price columns, changing a date, a sale's cost),
// taken from the role as it is now.
void SetRightFlags(TSessionState& s, const QString& role) {
  s.CanSeeCostPrice = RoleHoldsRight(role, QStringLiteral("qtcz"), 7);
  s.CanChangeDocDate = RoleHoldsRight(role, QStringLiteral("qtcz"), 8);
  s.CanSeeSalePrice = RoleHoldsRight(role, QStringLiteral("qtcz"), 9);
  s.CanChangeSaleCost = RoleHoldsRight(role, QStringLiteral("xsgl"), 17);
}

std::function<void()>& SessionEndRoutine() {
  static std::function<void()> routine;
  return routine;
}

// Reads the session's account when the current action has not read it yet; ends the session
// when the account is no longer active.
void RefreshSessionAccount() {
  TSessionState& s = Session();
  if (s.CurAccountId.isEmpty() || s.AccountEnded || s.AccountFresh) return;
  const TOperatorAccount a = OperatorAccountById(s.CurAccountId);
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    s.AccountFresh = true;
    // The action ends when control returns to the event loop: the next one reads again.
    QTimer::singleShot(0, app, [] { Session().AccountFresh = false; });
  }
  if (a.found && a.active) {
    s.CurRoleSn = a.roleSn;
    // Renamed on another workstation: his documents, drafts and log rows now carry the new
    // name (the rename moved them), and the old one may be given to someone else.
    s.CurOperatorName = a.name;
    s.CurOperatorSn = a.sn;
    // The switches follow the role too: a role changed or edited elsewhere counts now.
    SetRightFlags(s, a.roleSn);
    return;
  }
  s.AccountEnded = true;
  s.CurRoleSn.clear();
  SetRightFlags(s, QString());
  ShowMessage(SessionEndedText(), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
  if (SessionEndRoutine()) SessionEndRoutine()();
}

}  // namespace

TOperatorAccount OperatorAccountByName(const QString& name) {
  return ReadOperatorAccount(QStringLiteral("a_name"), name);
}

TOperatorAccount OperatorAccountById(const QVariant& id) { return ReadOperatorAccount(QStringLiteral("id"), id); }

TSessionRight::operator bool() const {
  RefreshSessionAccount();
  return on;
}

QString SessionEndedText() { return QStringLiteral("操作员帐号已被停用，系统将退出！"); }

void SetSessionEndRoutine(std::function<void()> routine) { SessionEndRoutine() = std::move(routine); }

QString CurrentRoleSn() {
  RefreshSessionAccount();
  const TSessionState& s = Session();
  return s.AccountEnded ? QString() : s.CurRoleSn;
}

bool IsAdministratorRole() { return CurrentRoleSn() == kAdministratorRoleSn; }

bool BeginUserAction() {
  TSessionState& s = Session();
  s.AccountFresh = false;
  RefreshSessionAccount();
  return !s.AccountEnded;
}

bool OperatorBoundToWarehouses() {
  return Session().BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole();
}

bool HasRight(const QString& module, int n) { return RoleHoldsRight(CurrentRoleSn(), module, n); }

namespace {

// The role of the session's account as it is stored now, read inside the caller's write;
// empty when the account was disabled or deleted meanwhile.
QString RoleInWrite() {
  const TSessionState& s = Session();
  if (s.AccountEnded) return QString();
  if (s.CurAccountId.isEmpty()) return s.CurRoleSn;
  const TOperatorAccount a = OperatorAccountById(s.CurAccountId);
  return a.found && a.active ? a.roleSn : QString();
}

}  // namespace

void RefuseWithoutRight(const QString& module, int n, const QString& refusal) {
  RefuseInWrite(RoleHoldsRight(RoleInWrite(), module, n) ? QString() : refusal);
}

void RefuseUnlessAdministrator(const QString& refusal) {
  RefuseInWrite(RoleInWrite() == kAdministratorRoleSn ? QString() : refusal);
}

QString MenuRefusalText(const QString& name) {
  return QStringLiteral("您没有权限进行") + name + QStringLiteral("\r\n\r\n") + QStringLiteral("或者没有可用的仓库。");
}

void RefuseWithoutMenuRight(const QString& module, int n, const QString& name) {
  RefuseWithoutRight(module, n, MenuRefusalText(name));
}

void RefuseWithoutMenuRight(const TMenuRight& right) {
  const QString role = RoleInWrite();
  bool held = RoleHoldsRight(role, right.module, right.n);
  for (const TRightAt& r : right.orElse) held = held || RoleHoldsRight(role, r.module, r.n);
  for (const TRightAt& r : right.andAlso) held = held && RoleHoldsRight(role, r.module, r.n);
  RefuseInWrite(held ? QString() : MenuRefusalText(right.name));
}

void RefuseBeforeFile(const std::function<void()>& gate) {
  Transaction tx;
  gate();
  // Nothing was written: the guard rolls back. A commit would wait for readers that other
  // programs hold on the file (a rollback journal).
}

void RefuseWithoutWindowRight(const QString& module, int n, const QString& name, int approve,
                              const QString& approveTitle) {
  const QString role = RoleInWrite();
  RefuseInWrite(RoleHoldsRight(role, module, n) ? QString() : MenuRefusalText(name));
  QString title = approveTitle.isEmpty() ? name : approveTitle;
  if (title.endsWith(u'！')) title.chop(1);
  RefuseInWrite(!approve || RoleHoldsRight(role, module, approve)
                    ? QString()
                    : QStringLiteral("您没有权限进行") + title + QStringLiteral("审核！"));
}

void RefuseWithoutAnyRight(const QList<TRightAt>& rights, const QString& refusal) {
  const QString role = RoleInWrite();
  bool held = false;
  for (const TRightAt& r : rights) held = held || RoleHoldsRight(role, r.module, r.n);
  RefuseInWrite(held ? QString() : refusal);
}

bool IsAdministratorInWrite() {
  RefuseInWrite(QString());  // outside a write it proves nothing: a fault of the caller
  return RoleInWrite() == kAdministratorRoleSn;
}

bool HoldsRightInWrite(const QString& module, int n) {
  RefuseInWrite(QString());  // outside a write it proves nothing: a fault of the caller
  return RoleHoldsRight(RoleInWrite(), module, n);
}

namespace {

QString approverLock(const QString& role, const QString& module, int n, const QString& approver, const QString& number) {
  if (role == kAdministratorRoleSn || approver == Session().CurOperatorName || UserHasRight(module, n, approver))
    return {};
  return QStringLiteral("单据：") + number + QStringLiteral("，的审核人：") + approver + QStringLiteral("\r\n\r\n") +
         QStringLiteral("不允许其他人取消审核！");
}

}  // namespace

QString ApproverLockRefusal(const QString& module, int n, const QString& approver, const QString& number) {
  return approverLock(CurrentRoleSn(), module, n, approver, number);
}

QString ApproverLockRefusalInWrite(const QString& module, int n, const QString& approver, const QString& number) {
  RefuseInWrite(QString());  // outside a write it proves nothing: a fault of the caller
  return approverLock(RoleInWrite(), module, n, approver, number);
}

void LoadSessionRightFlags() { SetRightFlags(Session(), CurrentRoleSn()); }

bool UserHasRight(const QString& module, int n, const QString& operatorName) {
  const QString column = RightsColumn(module);
  const QString rights = QueryScalar(
      QStringLiteral("select r.%1 from tzb_admin a join tzb_role r on r.r_sn = a.r_sn "
                     "where a.a_name = ? order by a.id, r.id limit 1")
          .arg(column),
      {operatorName});
  return RightAt(rights, n);
}

bool PriceFlagVisible(const QString& switchText, const QString& scope) {
  const bool on = switchText != QLatin1String("0") && switchText != QLatin1String("False");
  const TSessionState& s = Session();
  if (scope == QLatin1String("all")) return on && s.CanSeeCostPrice && s.CanSeeSalePrice;
  if (scope == QLatin1String("cj")) return on && s.CanSeeCostPrice;
  if (scope == QLatin1String("xs")) return on && s.CanSeeSalePrice;
  return on;
}

void WriteLog(const QString& text) {
  ExecSql(QStringLiteral("insert into tzb_log (log_time, a_name, log_note) values (?, ?, ?)"),
          {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
           Session().CurOperatorName, text.left(200)});
}

void ClearOperatorTemp() {
  const QVariantList who{Session().CurOperatorName};
  ExecSql(QStringLiteral("delete from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), who);
  ExecSql(QStringLiteral("delete from tzb_scjgdpltmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), who);
  ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), who);
}
