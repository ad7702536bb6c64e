/*
 * Turns what is read inside a write's transaction into acceptance or a refusal. The database
 * checks first make sure a transaction is open, directly or through the helper they end in, and
 * then run one select. Where a check has a text form and a throwing form, the text form holds the
 * logic and its twin hands the text to RefuseInWrite, which takes empty text as acceptance.
 * WriteOrTell is the outer frame: it opens the transaction, runs the caller's checks and
 * statements, and turns a WriteRefusal into a message.
 */
#include "base/writecheck.h"

#include <stdexcept>

#include "base/datamodule.h"
#include "platform/dialogs.h"

namespace {

// A missing data module counts as no open transaction. The logic_error is not a WriteRefusal, so
// WriteOrTell lets it through instead of showing it as a refusal.
void RequireOpenTransaction() {
  if (!F_DataModule || F_DataModule->txDepth <= 0)
    throw std::logic_error("a write's check must run inside the write's transaction");
}

}  // namespace

void RefuseInWrite(const QString& refusal) {
  // Tested before the text, so a misplaced call fails even when there is nothing to refuse.
  RequireOpenTransaction();
  if (!refusal.isEmpty()) throw WriteRefusal(refusal);
}

void RefuseApprovalMeanwhile(const char* table, const char* numberColumn, const QString& number,
                             const char* approvedCondition, bool approving) {
  RequireOpenTransaction();
  TQuery q;
  // An aggregate without "group by" gives one row even for no matches, so the values are read
  // without an eof test; coalesce turns the null sum of no rows into 0.
  OpenQuery(q,
            QStringLiteral("select count(*), coalesce(sum(case when %3 then 1 else 0 end),0) from %1 where %2=?")
                .arg(QLatin1String(table), QLatin1String(numberColumn), QLatin1String(approvedCondition)),
            {number});
  if (q.value(0).toLongLong() == 0) throw WriteRefusal(kDocGoneMeanwhile);
  // One approved row is enough: with 1 of 3 rows approved, approving is refused and cancelling
  // goes on.
  const bool approved = q.value(1).toLongLong() > 0;
  if (approving && approved) throw WriteRefusal(DocApprovedMeanwhileText(number));
  if (!approving && !approved) throw WriteRefusal(DocCancelledMeanwhileText(number));
}

bool ValueTaken(const char* table, const char* column, const QVariant& value, qint64 exceptId) {
  RequireOpenTransaction();
  // With the default exceptId of 0 the exclusion spares only a row whose id is 0, which suits a
  // new record.
  return !QueryScalar(QStringLiteral("select 1 from %1 where %2=? and id<>? limit 1")
                          .arg(QLatin1String(table), QLatin1String(column)),
                      {value, exceptId})
              .isEmpty();
}

void RefuseTaken(const char* table, const char* column, const QVariant& value, qint64 exceptId, const QString& message) {
  if (ValueTaken(table, column, value, exceptId)) throw WriteRefusal(message);
}

void RefuseMissing(const QString& sql, const QVariantList& params, const QString& message) {
  RequireOpenTransaction();
  // The test is on the first value, so the select must return something non-null for a row, such
  // as the constant 1; RefuseFound needs the same.
  if (QueryValue(sql, params).isNull()) throw WriteRefusal(message);
}

void RefuseFound(const QString& sql, const QVariantList& params, const QString& message) {
  RequireOpenTransaction();
  if (!QueryValue(sql, params).isNull()) throw WriteRefusal(message);
}

QString OverLimitRefusal(double qty, const QString& limitSql, const QVariantList& params, const QString& message,
                         const std::function<double(double)>& round) {
  RequireOpenTransaction();
  const QVariant limit = QueryValue(limitSql, params);
  // No limit row is a refusal, not a limit of 0: the source line may be gone.
  if (limit.isNull()) return message;
  // An empty std::function throws when called, so without a rounding the value passes unchanged.
  const auto r = [&round](double v) { return round ? round(v) : v; };
  // The tolerance of the quantities' comparison everywhere: a figure stored at its decimals is
  // not over its limit by a binary remainder.
  return r(qty) - r(limit.toDouble()) > 0.000000001 ? message : QString();
}

void RefuseOverLimit(double qty, const QString& limitSql, const QVariantList& params, const QString& message,
                     const std::function<double(double)>& round) {
  RefuseInWrite(OverLimitRefusal(qty, limitSql, params, message, round));
}

QString MissingWarehouseRefusal(const QString& warehouseSn) {
  RequireOpenTransaction();
  if (!QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {warehouseSn}).isNull()) return {};
  return QStringLiteral("该仓库不存在，可能已被其他操作员删除！");
}

void RefuseMissingWarehouse(const QString& warehouseSn) { RefuseInWrite(MissingWarehouseRefusal(warehouseSn)); }

void RefuseMissingClerk(const QString& clerkSn) {
  RefuseMissingClerk(clerkSn, QStringLiteral("该经办人不存在，可能已被其他操作员删除！"));
}

void RefuseMissingClerk(const QString& clerkSn, const QString& message) {
  // No clerk is acceptable, but the call still has to come from inside a transaction.
  if (clerkSn.isEmpty()) {
    RequireOpenTransaction();
    return;
  }
  RefuseMissing(QStringLiteral("select 1 from tzb_user where u_sn=? limit 1"), {clerkSn}, message);
}

QString AccountGoneText() { return QStringLiteral("该银行账户不存在，可能已被其他操作员删除！"); }

QString MissingAccountRefusal(const QString& name) {
  RequireOpenTransaction();
  return QueryValue(QStringLiteral("select 1 from tzb_yhzh where yh_name=? limit 1"), {name}).isNull() ? AccountGoneText()
                                                                                                    : QString();
}

void RefuseMissingAccount(const QString& name) { RefuseInWrite(MissingAccountRefusal(name)); }

QString StagedRowOutdated(const QString& item, const QString& why) {
  return why + QStringLiteral("：") + item +
         QStringLiteral("\r\n\r\n读取工作簿之后数据已被其他操作员修改，本次未导入任何数据，请重新读取工作簿后再导入。");
}

bool WriteOrTell(const std::function<void()>& write) {
  // Declared outside the try so the text outlives it: tx is destroyed during unwinding, before the
  // catch body runs, and the dialog opens only after that.
  QString refused;
  try {
    Transaction tx;
    write();
    tx.commit();
    return true;
  } catch (const WriteRefusal& e) {
    refused = e.message();
  }
  ShowInfo(refused);
  return false;
}

QString TooLongText(const QString& label, int max) {
  QString l = label;
  l.remove(QStringLiteral("："));
  l.remove(QLatin1Char(' '));
  return l + QStringLiteral("不能超过") + QString::number(max) + QStringLiteral("个字！");
}

QString TooLongRefusal(const QString& label, const QString& text, int max) {
  // size() counts UTF-16 units, so a character outside the basic plane counts as two; a text of
  // exactly max units passes.
  if (text.size() <= max) return {};
  return TooLongText(label, max);
}
