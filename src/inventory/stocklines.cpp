// What the stock documents' line work does alike.
#include "inventory/stocklines.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "document/docnumber.h"
#include "document/docpending.h"

QString TakeStagingInto(const TDocSpec& spec, bool pending, const QString& number, const QString& date,
                        const std::function<void(const QString& number)>& copy) {
  if (!pending) return AddUnderNumber(spec, number, date, copy);
  if (!CheckPendingLineRight(spec)) return {};
  const bool ok = ChangePendingDocLine(spec, number, [&] {
    copy(number);
    return true;
  });
  return ok ? number : QString();
}

bool WriteStockDocLine(const TDocSpec& spec, bool pending, const QString& number, const QString& lineTable, qint64 rowId,
                       const std::function<bool(const QString* op)>& write) {
  if (!pending) {
    Transaction tx;
    write(nullptr);
    tx.commit();
    return true;
  }
  if (!CheckPendingLineRight(spec)) return false;
  const QString op = Op();
  // A refusal or failure inside is shown there; the dialog closes either way.
  ChangePendingDocLine(spec, number, [&] {
    return !QueryValue(QStringLiteral("select 1 from ") + lineTable + QStringLiteral(" where id=? and gl_djh=?"), {rowId, number})
                .isNull() &&
           write(&op);
  });
  return true;
}
