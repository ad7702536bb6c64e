/*
 * Looks up which module, right number and refusal text an administration command needs, and uses
 * that row to refuse an account that lacks the right, either inside the caller's transaction or
 * before a file is touched.
 */
#include "shell/adminrights.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "shell/commands.h"

namespace {

// The rows are built once, on the first call, and stay in place afterwards, so the pointers and
// references handed out remain valid. Roles must stay first, because AdminRightOf falls back on
// rows[0].
const TAdminRight* Table(int* count) {
  static const TAdminRight rows[] = {
      {AdminCommand::Roles, QString(), 0, kAdministratorOnlyText},
      {AdminCommand::Operators, QStringLiteral("qtcz"), 6, RefusalText(QStringLiteral("操作员设置！"))},
      {AdminCommand::Settings, QStringLiteral("qtcz"), 10, RefusalText(QStringLiteral("系统设置！"))},
      {AdminCommand::BackupRestore, QStringLiteral("qtcz"), 11, PanelRefusalText(QStringLiteral("备份/恢复数据库！"))},
      {AdminCommand::ClearLog, QStringLiteral("qtcz"), 13, PanelRefusalText(QStringLiteral("清除日志！"))},
      {AdminCommand::OpeningStock, QStringLiteral("qtcz"), 14, PanelRefusalText(QStringLiteral("期初建账！"))},
      {AdminCommand::Cleanup, QString(), 0, kAdministratorOnlyText},
      {AdminCommand::Settlement, QString(), 0, kAdministratorOnlyText},
  };
  if (count) *count = int(std::size(rows));
  return rows;
}

}  // namespace

QString PanelRefusalText(const QString& name) { return QStringLiteral("您没有权限进行") + name; }

const TAdminRight* AdminRights(int* count) { return Table(count); }

const TAdminRight& AdminRightOf(AdminCommand command) {
  int n = 0;
  const TAdminRight* rows = Table(&n);
  for (int i = 0; i < n; ++i)
    if (rows[i].command == command) return rows[i];
  return rows[0];  // every command has its row; the strictest answers for a missing one
}

void RefuseWithoutAdminRight(AdminCommand command) {
  const TAdminRight& r = AdminRightOf(command);
  // An empty module marks an administrator-only row, whose right number is not used: Settlement
  // takes the first branch, while ClearLog asks for qtcz 13.
  if (r.module.isEmpty())
    RefuseUnlessAdministrator(r.refusal);
  else
    RefuseWithoutRight(r.module, r.right, r.refusal);
}

void RefuseWithoutAdminRightBeforeFile(AdminCommand command) {
  RefuseBeforeFile([command] { RefuseWithoutAdminRight(command); });
}
