#pragma once
// Roles, their rights and the operators: the rights vocabulary (nine modules, each with
// numbered rights), the conversion between a role's ticked rights and its nine rights
// strings, and the saves, deletes and copies of the role and operator windows.
//
// Only the administrator role "100001" manages roles: an operator who may manage operators
// (right qtcz 6) but is no administrator can neither reach the role list from the operator
// dialogs, nor give anyone the administrator role, nor change an administrator's password.
#include "base/rights.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct RightsModule {
  QString column;      // cggl
  QString root;        // "采购管理"
  QStringList rights;  // right n is rights[n-1]
};

// The nine modules in tree order: cggl, xsgl, scjg, scjh, kcgl, wlzk, tjgl, rcgl, qtcz.
const std::vector<RightsModule>& RightsModules();

// Ticks of a rights tree: one vector per module in RightsModules() order; a module left out
// of the tree (production planning switched off) has an empty vector.
using RightsTicks = std::vector<std::vector<bool>>;

// The tree of a role: right n of a module ticked when character n of its string is '1'.
// planEnabled false leaves the planning module out (empty).
RightsTicks TicksFromStrings(const QStringList& nineStrings, bool planEnabled);
// The nine strings of a tree: '1'/'0' per right of each module present, "" for one absent.
QStringList StringsFromTicks(const RightsTicks& ticks);
// Every right of every module present ticked (a new role).
RightsTicks AllTicks(bool planEnabled);

inline const QString kAdminRoleSn = QStringLiteral("100001");
// IsAdministratorRole (base/rights.h): whether the logged-in operator's account holds it now.

// ---- Roles ----
// Adds (id <= 0) or modifies the role; refusals are shown. True when saved.
bool SaveRole(int id, const QString& typedName, const QStringList& nineStrings);
// Modify and delete refusals of the role list; the delete asks first. True when deleted.
bool CanModifyRole(const QString& roleSn);
bool DeleteRole(int id, const QString& roleSn);

// ---- Operators ----
// The longest operator name, the same in the add and modify dialogs and for a pasted
// operator; a longer name is refused, never cut.
inline constexpr int kOperatorNameMax = 32;
struct OperatorInput {
  int id = 0;            // modify: the row's id
  QString name;          // as typed
  QString roleSn;        // key of the chosen role item
  QString pwd, pwd1;     // as typed
  double zreoje = 0;     // round-off limit
  bool pos = false;      // supervisor
  bool disabled = false; // modify only
};
// Adds an operator (saveValue of the add dialog). True when saved.
bool AddOperator(const OperatorInput& in);
// Modifies an operator (saveValue of the modify dialog). True when saved.
bool ModifyOperator(const OperatorInput& in);
// Deletes an operator after the refusals and the question. True when deleted.
bool DeleteOperator(const QString& operatorSn);

struct OperatorCopy {
  bool held = false;
  QString name;  // "复制 " + name
  QString roleSn;
  QString storedPwd;
  double zreoje = 0;
};
OperatorCopy CopyOperator(const QString& operatorSn);
// Appends the copy as a new operator; the new serial, or "" when refused.
QString PasteOperator(const OperatorCopy& copy);

// Whether the logged-in operator may open the role list from an operator dialog (shows the
// refusal when not).
bool MayOpenRolesFromOperator();

// The statement of the operator list.
QString OperatorListSql();
