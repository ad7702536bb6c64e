#pragma once
// Rights of the logged-in operator, the operation log and the operator's work rows.
//
// A role holds one rights string per module column (cggl, xsgl, kcgl, tjgl, rcgl, qtcz,
// scjg, wlzk, scjh): character n is "1" when the role holds right n of that module.
#include <QString>

// Whether the logged-in operator holds right n (counting from 1) of the module column.
// With BindOperatorToWarehouse exactly "1", an operator other than the administrator
// role "100001" who is listed on no warehouse holds no right at all.
// A module name outside the nine columns raises an AppError (a programming fault).
bool HasRight(const QString& module, int n);

// The same question for a named operator, from his role alone (no warehouse rule).
bool UserHasRight(const QString& module, int n, const QString& operatorName);

// Whether a price column governed by a switch (DiscountEnabled, TaxInclusiveEnabled) may be
// shown: the switch is on unless it is "0" or "False" (empty counts as on); scope "cj" also
// needs CanSeeCostPrice, "xs" CanSeeSalePrice, "all" both.
bool PriceFlagVisible(const QString& switchText, const QString& scope);

// Appends a row to the operation log (tzb_log) under the current operator; the note is cut
// to its first 200 characters.
void WriteLog(const QString& text);

// Deletes the current window's rows (the operator's rows carrying the current work-row key,
// platform/workkey.h) from the operator work tables tzb_tempspxf, tzb_scjgdpltmp and
// tzb_tempspxf2: another window of the same operator keeps its rows.
void ClearOperatorTemp();
