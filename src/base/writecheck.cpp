#include "base/writecheck.h"

#include <cmath>
#include <stdexcept>

#include "base/datamodule.h"
#include "platform/dialogs.h"

namespace {

void RequireOpenTransaction() {
  if (!F_DataModule || F_DataModule->txDepth <= 0)
    throw std::logic_error("a write's check must run inside the write's transaction");
}

bool SameStored(const QVariant& stored, const QVariant& read) {
  if (stored.isNull() || read.isNull()) return stored.isNull() == read.isNull() || stored.toString() == read.toString();
  bool a = false, b = false;
  const double x = stored.toDouble(&a), y = read.toDouble(&b);
  const bool numeric = read.typeId() == QMetaType::Double || read.typeId() == QMetaType::Int ||
                       read.typeId() == QMetaType::LongLong;
  if (numeric && a && b) return std::fabs(x - y) < 1e-9;
  return stored.toString() == read.toString();
}

}  // namespace

void RefuseInWrite(const QString& refusal) {
  RequireOpenTransaction();
  if (!refusal.isEmpty()) throw WriteRefusal(refusal);
}

bool ValueTaken(const char* table, const char* column, const QVariant& value, qint64 exceptId) {
  RequireOpenTransaction();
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
  if (QueryValue(sql, params).isNull()) throw WriteRefusal(message);
}

void RefuseFound(const QString& sql, const QVariantList& params, const QString& message) {
  RequireOpenTransaction();
  if (!QueryValue(sql, params).isNull()) throw WriteRefusal(message);
}

void RefuseChanged(const char* table, qint64 id, const QStringList& columns, const QVariantList& read,
                   const QString& message) {
  RequireOpenTransaction();
  TQuery q;
  OpenQuery(q, QStringLiteral("select %1 from %2 where id=?").arg(columns.join(QLatin1Char(',')), QLatin1String(table)),
            {id});
  if (q.eof()) throw WriteRefusal(message);
  for (int i = 0; i < columns.size(); ++i)
    if (!SameStored(q.field(columns[i]), read.value(i))) throw WriteRefusal(message);
}

QString StagedRowOutdated(const QString& item, const QString& why) {
  return why + QStringLiteral("：") + item +
         QStringLiteral("\r\n\r\n读取工作簿之后数据已被其他操作员修改，本次未导入任何数据，请重新读取工作簿后再导入。");
}

bool WriteOrTell(const std::function<void()>& write) {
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
