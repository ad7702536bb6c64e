#pragma once
// The checks a write depends on, made inside the write's own transaction, after its questions.
//
// A window looks before it writes (and asks its questions on what it saw), but another
// workstation may write between that look and the write. Each check a write depends on
// (uniqueness, existence, "not in use", the stored state the window read) is therefore made
// again here, with the write's lock held: a refusal raises WriteRefusal, and the open
// Transaction rolls back whatever the write had done. A check called outside a transaction
// proves nothing by the time the write runs and is a fault of the caller (std::logic_error).
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "platform/apperror.h"

// A refusal found inside a write's transaction; its message is the system's own text.
class WriteRefusal : public AppError {
public:
  using AppError::AppError;
};

// Raises WriteRefusal(refusal) when the refusal is not empty.
void RefuseInWrite(const QString& refusal);

// What a change of a document's approval says when another workstation changed it first: the
// document was deleted (or its approval cancelled, which takes some rows away), approved, or
// had its approval cancelled meanwhile.
inline const QString kDocGoneMeanwhile = QStringLiteral("单据不存在，可能已被其他操作员审核或删除！");
inline QString DocApprovedMeanwhileText(const QString& number) {
  return QStringLiteral("单据%1已被其他操作员审核，不能重复审核！").arg(number);
}
inline QString DocCancelledMeanwhileText(const QString& number) {
  return QStringLiteral("单据%1已被其他操作员取消审核，不能重复取消！").arg(number);
}
// Refuses (WriteRefusal) a change of the approval of the document `number` when, read inside
// the change's transaction, no row of it is left in `table`, or its rows already carry the state
// the change writes (`approving`: one row is approved, `approvedCondition` true; cancelling:
// none is). Writing again would stamp a second approver and date, post twice, or log a change
// not made here. Table, column and condition are the caller's constants.
void RefuseApprovalMeanwhile(const char* table, const char* numberColumn, const QString& number,
                             const char* approvedCondition, bool approving);

// Whether `table` holds a row other than `exceptId` whose `column` equals `value` (bound).
// Table and column are the caller's constants, never a user's text.
bool ValueTaken(const char* table, const char* column, const QVariant& value, qint64 exceptId = 0);
// Raises `message` when ValueTaken.
void RefuseTaken(const char* table, const char* column, const QVariant& value, qint64 exceptId, const QString& message);
// Raises `message` when the select (values bound) finds no row.
void RefuseMissing(const QString& sql, const QVariantList& params, const QString& message);
// Raises `message` when the select (values bound) finds a row.
void RefuseFound(const QString& sql, const QVariantList& params, const QString& message);
// A line's quantity held to a limit another workstation may use up meanwhile (what is left to
// deliver, stock in or bring back on a source line), read with the write's lock held: the
// refusal `message` when the select (values bound) finds no row or `qty` exceeds its first
// value (both passed through `round` when given, as the figures are stored); else empty.
QString OverLimitRefusal(double qty, const QString& limitSql, const QVariantList& params, const QString& message,
                         const std::function<double(double)>& round = {});
// The same, raised as WriteRefusal.
void RefuseOverLimit(double qty, const QString& limitSql, const QVariantList& params, const QString& message,
                     const std::function<double(double)>& round = {});
// The keys a document header names, refused (WriteRefusal) when none of the code exists: a
// warehouse, and a clerk unless empty (no clerk). Another workstation may have deleted it
// after the window listed it, and a caller without the window may name one never entered; a
// document naming it would post stock and sales to nobody.
void RefuseMissingWarehouse(const QString& warehouseSn);
// The same check for a writer that reports its refusals as text: the refusal, or empty.
QString MissingWarehouseRefusal(const QString& warehouseSn);
void RefuseMissingClerk(const QString& clerkSn);
// The same check refused with the caller's own message (the till names the clerk it cannot find).
void RefuseMissingClerk(const QString& clerkSn, const QString& message);

// Refuses (WriteRefusal) when no cash or bank account of the name exists, as when another
// workstation deleted it after the window listed it: a row naming it would post to an account
// that is gone.
void RefuseMissingAccount(const QString& name);
// The same check for a writer that reports its refusals as text: the refusal, or empty.
QString MissingAccountRefusal(const QString& name);
QString AccountGoneText();
// The refusal of an import whose staged row no longer holds since its workbook was read:
// what failed and for which item, and that the workbook is to be read again.
QString StagedRowOutdated(const QString& item, const QString& why);

// The message of a field longer than `max` characters ("备注不能超过200个字！"); the label may
// carry its caption's colon and spaces ("客户名称：").
QString TooLongText(const QString& label, int max);
// The refusal of a text longer than its column holds (TooLongText), or empty: the database's
// length check would otherwise throw its own error out of the write.
QString TooLongRefusal(const QString& label, const QString& text, int max);

// Runs `write` in one transaction. A WriteRefusal raised inside rolls everything back and its
// message is shown (after the rollback, never while the lock is held); false then.
bool WriteOrTell(const std::function<void()>& write);
