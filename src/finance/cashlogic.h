#pragma once
// Cash and bank: the accounts (tzb_yhzh) with their opening rows, and the movements of the
// cash journal (tzb_xjyh) that belong to no business document: payments out (XC), payments
// in (XJ) and transfers (XZ, two rows under one number). Movements start pending; approval
// counts them in the running balances. Every change is one transaction.
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariantList>

inline const QString kCashAccount = QStringLiteral("现金");
inline const QString kAllAccounts = QStringLiteral("全部账户");

// ---------------------------------------------------------------- accounts

struct TAccountInput {
  QString type, name, note;
  double amount = 0;
  QDate date;  // opening date (new accounts only)
};

// "" when the input may be saved; excludeId leaves the account itself out of the
// uniqueness check (0 for a new account).
QString CheckAccountInput(const TAccountInput& in, qint64 excludeId = 0);
// Appends the account and its approved opening row; returns the new id.
qint64 AddAccount(const TAccountInput& in);
// Whether the journal holds rows of the account other than its opening row (any status).
bool AccountHasBusiness(const QString& name);
// Rewrites the account; the amount only when setAmount (no business yet). A new name moves
// every journal row and every document that names the account.
void ModifyAccount(qint64 id, const TAccountInput& in, bool setAmount);
QString AccountModifyRefusal(const QString& name);
QString AccountDeleteRefusal(const QString& name);
void DeleteAccount(qint64 id);
// Sets the opening amount and recomputes the running balances from the opening date.
void SetOpeningAmount(qint64 id, double amount);
QStringList AccountNames();

// ---------------------------------------------------------------- movements

enum class TMoveKind { Out, In, Transfer };

struct TMoveInput {
  TMoveKind kind = TMoveKind::Out;
  QString account;    // the account (the "from" account of a transfer)
  QString toAccount;  // transfers only
  double amount = 0;
  QString handler, note;
  QDate date;
};

QString MovePrefix(TMoveKind kind);
QString MoveKindText(TMoveKind kind);
// The refusal of a save in its order; "" when the movement may be saved.
QString CheckMove(const TMoveInput& in);
// Saves a new movement as pending rows; returns its number.
QString AddMove(const TMoveInput& in);
// Rewrites a pending payment out or in in place (number, kind and operator stay).
void ModifyMove(qint64 rowId, const TMoveInput& in);
// The input a stored pending payment is edited with (amount shown positive for a payment out).
TMoveInput StoredMove(qint64 rowId);

QString MoveModifyRefusal(const QString& number);
QString MoveUnapproveRefusal(const QString& number);
// Approves every row of the number; false when no pending row of it was left (approved or
// deleted meanwhile).
bool ApproveMove(const QString& number);
bool UnapproveMove(const QString& number);
void DeleteMove(const QString& number);
// Recomputes the running balances of one account (or all, kAllAccounts) from the date.
void RecomputeBalances(const QString& account, const QDate& from);
QString RecomputeQuestion(const QString& account, const QDate& from);

// ---------------------------------------------------------------- lists

struct TCashFilter {
  QDate from, to;
  QString account;  // kAllAccounts for every account
  QString key;
};
void PendingMovesSql(const TCashFilter& f, QString* sql, QVariantList* params);
void JournalDetailSql(const TCashFilter& f, QString* sql, QVariantList* params);
void JournalSummarySql(const TCashFilter& f, QString* sql, QVariantList* params);

// ---------------------------------------------------------------- receipt

// The digit slots of a receipt amount: fen, jiao, yuan ... shiyi.
QMap<QString, QString> ReceiptDigitSlots(double amount, const QString& currencySymbol);
// sf (the amount in capital figures) and the digit slots of a voucher's amount.
void AddReceiptAmountVars(QMap<QString, QString>& vars, double amount);
// Report variables of the receipt of a stored row.
QMap<QString, QString> StoredReceiptVars(qint64 rowId);
// Report variables of the receipt of a payment on screen (not saved).
QMap<QString, QString> DialogReceiptVars(const TMoveInput& in);
