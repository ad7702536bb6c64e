#include "base/rights.h"

#include <QDateTime>

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "base/sqlname.h"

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

}  // namespace

bool HasRight(const QString& module, int n) {
  const QString column = RightsColumn(module);
  const TSessionState& s = Session();
  if (OperatorBoundToWarehouses()) {
    const QVariant hit = QueryValue(
        QStringLiteral("select 1 from tzb_ckxx where %1 limit 1").arg(WarehouseOperatorCond()), {s.CurOperatorSn});
    if (hit.isNull()) return false;
  }
  const QString rights = QueryScalar(
      QStringLiteral("select %1 from tzb_role where r_sn = ? order by id limit 1").arg(column),
      {s.CurRoleSn});
  return RightAt(rights, n);
}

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
