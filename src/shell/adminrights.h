#pragma once
// The rights of the administration's routines, one row per command as the main window's menu
// and the maintenance panel ask them, with the refusal the menu shows.
//
// The menu's check is for the eye: a window left open while the rights changed, or a caller
// without the menu, reaches the routine all the same. Every routine of the administration
// therefore asks its right itself, of the account as it stands now, inside its write after
// its questions (RefuseWithoutRight / RefuseUnlessAdministrator, base/rights.h); a routine
// that writes a file (a backup, a restore) asks before it touches the file.
#include <QString>

enum class AdminCommand {
  Roles,          // the role list: the administrator role
  Operators,      // 操作员设置, qtcz 6
  Settings,       // 系统设置, qtcz 10
  BackupRestore,  // 备份/恢复数据库, qtcz 11
  ClearLog,       // 清除日志, qtcz 13
  OpeningStock,   // 期初建账, qtcz 14
  Cleanup,        // 软件数据清理 and the first-use guide it opens: the administrator role
  Settlement,     // 数据结算: the administrator role
};

struct TAdminRight {
  AdminCommand command;
  QString module;  // "" for what only the administrator role may do
  int right = 0;
  QString refusal;  // the menu's text
};

// Every command of the administration, in the order above.
const TAdminRight& AdminRightOf(AdminCommand command);
const TAdminRight* AdminRights(int* count);

// The menu's refusals.
inline const QString kAdministratorOnlyText = QStringLiteral("只有系统管理员才能使用此功能！");
// The maintenance panel's "您没有权限进行" + name.
QString PanelRefusalText(const QString& name);

// Inside the write's transaction: WriteRefusal(the menu's text) unless the account as it
// stands now holds the command's right.
void RefuseWithoutAdminRight(AdminCommand command);
// The same in a short transaction of its own, for a routine about to write a file (a backup,
// a restore) that cannot run inside a transaction: raises WriteRefusal before the file is
// touched.
void RefuseWithoutAdminRightBeforeFile(AdminCommand command);
