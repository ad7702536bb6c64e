#pragma once
// The shared pickers' work without widgets: staff for the handler picker, stored remarks,
// and the number a redated document would get. No widget header here.
#include "base/datamodule.h"

#include <QString>

// The staff the handler picker lists: active staff, limited to the staff of the operator's
// warehouses when parties are bound to warehouses (the rule of the handler lists).
void OpenStaffForPicker(TQuery& q);
// Whether a staff row matches the search text (name, pinyin code, duty, phone or address
// contains it; an empty text matches every row).
bool StaffMatches(const QString& name, const QString& code, const QString& duty, const QString& phone,
                  const QString& address, const QString& search);

// How the handler list of the opening form is refilled, by the opener's code.
enum class HandlerListKind { Purchasing, Sales, Stock, AllStaff };
HandlerListKind HandlerListFor(const QString& callerCode);
// The flag column of tzb_user for a kind ("" for all active staff).
QString HandlerFlagColumn(HandlerListKind kind);

// Stored remarks (tzb_djbz). SaveRemark returns "" on success, else the refusal text.
// editingSn empty = add, else the dj_sn of the remark being changed.
QString SaveRemark(const QString& typed, const QString& editingSn);
void DeleteRemark(const QString& sn);
// The first ten non-empty purchase receipt notes, oldest first.
QStringList RemarkHistory();

// The table and column a document number's kind is counted in for redating; false for a
// kind whose number never changes (plans, loan returns, ...).
bool RedateNumberSource(const QString& prefix, QString* table, QString* column);
// The number proposed for a document shown with shownNumber/shownDate and redated to
// newDate (all dates yyyy-MM-dd).
QString ProposedNumber(const QString& shownNumber, const QString& shownDate, const QString& newDate);
