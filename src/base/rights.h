#pragma once
// Rights of the logged-in operator, the operation log and the operator's work rows.
//
// A role holds one rights string per module column (cggl, xsgl, kcgl, tjgl, rcgl, qtcz,
// scjg, wlzk, scjh): character n is "1" when the role holds right n of that module.
#include <QString>
#include <QList>
#include <QVariant>
#include <functional>

// ---- The operator's account ----
// One operator's account as it is stored now.
struct TOperatorAccount {
  bool found = false;
  bool active = false;  // a_jyt = 0; every operator on a database that lacks a_jyt (not upgraded yet)
  QVariant id;
  QString sn, name, roleSn, storedPwd;
};
// The operator of that name (the first by id) / of that row id.
TOperatorAccount OperatorAccountByName(const QString& name);
TOperatorAccount OperatorAccountById(const QVariant& id);

inline const QString kAdministratorRoleSn = QStringLiteral("100001");

// The role of the logged-in operator. A session that a login opened (CurAccountId set) is
// answered from the account as it is now, read again at most once per user action: the first
// question of an action reads it, and the action ends when control returns to the event loop
// or when BeginUserAction starts the next one. When the account is found disabled or deleted,
// the session ends: the operator is told "操作员帐号已被停用，系统将退出！" once, the
// session-end routine runs, and from then on he holds no role ("") and no right.
// A session filled without a login keeps the role it was given.
QString CurrentRoleSn();
// Whether the logged-in operator holds the administrator role "100001" (CurrentRoleSn).
bool IsAdministratorRole();
// Starts a user action (a command of a program's dispatcher): the account is read again now.
// False when the session has ended (the operator was told).
bool BeginUserAction();
// What ending a session does beyond the message (the programs end themselves).
void SetSessionEndRoutine(std::function<void()> routine);
// The text said when a disabled operator's session ends.
QString SessionEndedText();

// Whether the logged-in operator holds right n (counting from 1) of the module column, from
// the role of his account as it is now (CurrentRoleSn).
// With BindOperatorToWarehouse exactly "1", an operator other than the administrator
// role "100001" who is listed on no warehouse holds no right at all.
// A module name outside the nine columns raises an AppError (a programming fault).
bool HasRight(const QString& module, int n);

// The rights gate of a write, called inside the write's transaction after its questions: the
// operator's account is read again here (not the action's earlier read), and WriteRefusal(refusal)
// is raised unless its role holds right n of the module column, by HasRight's rules. An account
// disabled or deleted meanwhile holds no right. A session filled without a login keeps its role.
// Every routine that a menu or button guards with a right asks it here; the menu's check is for
// the eye.
void RefuseWithoutRight(const QString& module, int n, const QString& refusal);
// The same for what only the administrator role may do.
void RefuseUnlessAdministrator(const QString& refusal);
// The main window's refusal of a command whose right the operator lacks (name: the
// command's, "商品信息管理！"): "您没有权限进行" + name, and the warehouse rule's line.
QString MenuRefusalText(const QString& name);
// RefuseWithoutRight with the main window's refusal of the command name: for the routines
// behind a menu command, asked inside their writes.
void RefuseWithoutMenuRight(const QString& module, int n, const QString& name);
// The right a window was opened under, handed on to a dialog it opens that writes (the report
// template editor is opened by the report catalogue, the barcode window and the couriers'
// window, each under its own right): right n of the module column, refused with the main
// window's text of the command name.
// A window opened under any one of several rights (the customer return window: xsgl 2, 8 or
// 12) names the others in orElse; the account is read once. A window that needs several
// rights at once (the bill of materials: scjg 1 and qtcz 16) names the others in andAlso.
struct TRightAt {
  QString module;
  int n = 0;
};
struct TMenuRight {
  QString module;
  int n = 0;
  QString name;  // the command's name, "报表设计！"
  QList<TRightAt> orElse;
  QList<TRightAt> andAlso;  // each held too
};
void RefuseWithoutMenuRight(const TMenuRight& right);
// Runs a rights gate (one of the RefuseWithout… calls above) in a short transaction of its own
// that writes nothing, for a routine about to write a file, which no transaction rolls back: the
// refusal is raised before the file is touched.
void RefuseBeforeFile(const std::function<void()>& gate);
// The same for a write of a window whose approvals ask a right of their own: the window's
// right n (refused as RefuseWithoutMenuRight refuses, name "现金银行！"), and for an approval
// or its cancelling also right approve, refused with "您没有权限进行现金银行审核！". The
// account is read once.
// approveTitle, when given, names the approval instead ("应收款登记": "您没有权限进行应收款登记审核！").
void RefuseWithoutWindowRight(const QString& module, int n, const QString& name, int approve = 0,
                              const QString& approveTitle = {});
// The same when any one of several rights lets the routine run (a new goods item from the
// goods list, qtcz 1, or from a purchase receipt, cggl 18): the account is read once.
void RefuseWithoutAnyRight(const QList<TRightAt>& rights, const QString& refusal);
// Whether the account as it stands now, read inside the caller's write as the gates read it,
// holds the administrator role: for a write that keeps as stored what only the administrator
// may change, where the rest of it stays the operator's.
bool IsAdministratorInWrite();
// Whether the account as it stands now, read inside the caller's write as the gates read it,
// holds right n of the module column: for a write that does part of its work without the
// right (a document saved but left pending when its approval's right is gone).
bool HoldsRightInWrite(const QString& module, int n);

// The approver's lock on cancelling an approval of document `number`: the refusal
// "单据：N，的审核人：A" + "不允许其他人取消审核！" unless the operator holds the administrator
// role, is the approver himself, or the approver holds right n of the module (an approver who
// may cancel may be overruled); "" when it lets him. ApproverLockRefusal reads the account as
// the current action read it (for the window, before its question); ApproverLockRefusalInWrite
// reads it again inside the cancel's write, as the gates do.
QString ApproverLockRefusal(const QString& module, int n, const QString& approver, const QString& number);
QString ApproverLockRefusalInWrite(const QString& module, int n, const QString& approver, const QString& number);

// Sets the session's right switches (CanSeeCostPrice, CanChangeDocDate, CanSeeSalePrice,
// CanChangeSaleCost) from the current role; a session opened by a login sets them again
// whenever its account is read (once per user action).
void LoadSessionRightFlags();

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
