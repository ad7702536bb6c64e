#pragma once
// Expenses (FY) and other income (SR) of tzb_yyfy entered by hand, their approval into the
// cash journal, the statistics of every approved expense and income row, and the expense
// and income types (tzb_fylx). Approval, cancel and delete act only on this window's own
// entries (numbers FY/SR): rows other approvals wrote under a source document's number are
// listed, never changed here. Every change is one transaction.
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariantList>

inline const QString kNoAccount = QStringLiteral("不记入账户");
inline const QString kAllTypes = QStringLiteral("全部项目");

struct TExpenseInput {
  bool income = false;
  QString type;        // type name
  QString account;     // account name or kNoAccount
  QString handlerSn;   // u_sn
  QString deptSn;      // de_sn
  double amount = 0;   // as typed: positive for a normal expense or income
  QDate date;
  QString note;
};

// The refusal of a save, in its order; "" when it may be saved.
QString CheckExpense(const TExpenseInput& in);
// Saves a new pending entry; returns its number.
QString AddExpense(const TExpenseInput& in);
// Rewrites a pending entry (number, kind and operator stay).
void ModifyExpense(qint64 rowId, const TExpenseInput& in);
TExpenseInput StoredExpense(qint64 rowId);

// Whether the number is an entry of this window (FY/SR).
bool IsOwnExpenseNumber(const QString& number);
// Approves the entry: status, then its journal row unless it goes to no account. False when
// nothing pending of that number was left.
bool ApproveExpense(const QString& number);
// Cancels the approval: status back and its own journal row removed.
bool UnapproveExpense(const QString& number);
// Deletes a pending entry (an approved one is refused).
void DeleteExpense(const QString& number);

struct TExpenseFilter {
  QDate from, to;
  QString type;    // kAllTypes for every type
  QString deptSn;  // "-1" for every department
  QString key;     // statistics only
};
void PendingExpensesSql(const TExpenseFilter& f, QString* sql, QVariantList* params);
void ExpenseDetailSql(const TExpenseFilter& f, QString* sql, QVariantList* params);
void ExpenseSummarySql(const TExpenseFilter& f, QString* sql, QVariantList* params);

// The voucher's report variables for a row.
QMap<QString, QString> ExpenseVoucherVars(qint64 rowId);

// ---------------------------------------------------------------- types

QStringList ExpenseTypeNames(bool income);
// "" when the name may be stored (excludeId: the type itself when renaming).
QString ExpenseTypeRefusal(const QString& name, qint64 excludeId = 0);
void AddExpenseType(const QString& name, const QString& note, bool income);
void RenameExpenseType(qint64 id, const QString& name, const QString& note);
QString ExpenseTypeDeleteRefusal(qint64 id);
void DeleteExpenseType(qint64 id);
