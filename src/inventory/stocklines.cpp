// What the stock documents' line work does alike.
#include "inventory/stocklines.h"

#include "base/writecheck.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/linegate.h"
#include "platform/dialogs.h"

// Puts staged rows or one changed line into a draft or a pending document, with the pending flag
// choosing the path. The pending path checks the right first and works inside
// ChangePendingDocLine, whose result decides the outcome. The draft path goes through
// AddUnderNumber or WriteOrTell.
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
                       const std::function<QString(const QString* op, QVariantList& values)>& set) {
  const auto write = [&](const QString* op) {
    QVariantList values;
    // set fills values while it builds the column text, so it runs before the gate takes both.
    const QString sets = set(op, values);
    return GatedLineUpdate(spec, lineTable, TLineScope::Of(pending, number), rowId, sets, values) > 0;
  };
  if (!pending)
    return WriteOrTell([&] {
      if (!write(nullptr)) throw WriteRefusal(QStringLiteral("该商品已被删除！"));
    });
  if (!CheckPendingLineRight(spec)) return false;
  // Held in a local so write can pass its address.
  const QString op = Op();
  // A refusal or failure inside is shown there.
  return ChangePendingDocLine(spec, number, [&] { return write(&op); });
}
