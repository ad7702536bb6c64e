#pragma once
// Departments (tzb_dept): the internal receivers of production and outsourcing documents and
// the cost centres of expenses. Entry, rename (carried into the stock ledger), delete checks,
// and the department list the openers of the department window refill. No widgets.
#include <QString>

#include "base/lookups.h"

inline const QString kBuiltInDept = QStringLiteral("100001");

// "select * from tzb_dept order by id": the window's list.
QString DeptListSql();

// The checked, sanitised name of a dialog's input; an empty one raises "部门名称必须填写！".
QString DeptNameFromInput(const QString& typed);
// Adds a department; returns its key.
QString AddDept(const QString& typedName);
// Renames a department and the stock-ledger rows that name it (by key and old name), in one
// transaction.
void RenameDept(const QString& sn, const QString& typedName);

// "" when the department may be deleted, else the refusal: the built-in one, or one that an
// outsourcing order, a processing order or a requisition refers to.
QString DeptDeleteRefusal(const QString& sn);
void DeleteDept(const QString& sn);

// The department list of the openers' lists: every department in entry order, then
// "添加新部门..." with the key "-1".
TLookupItems DeptPickItems();

// What "确定" hands back to the window's opener, by PickerCaller.
enum class DeptHandBack {
  None,             // not opened as a picker
  RefillAndSelect,  // the opener's department list refilled, the window's department chosen
  Refill,           // the opener's department list refilled, its own choice kept
};
DeptHandBack DeptHandBackFor(const QString& pickerCaller);
