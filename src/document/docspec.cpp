#include "document/docspec.h"

#include "base/session.h"
#include "base/textutil.h"
#include "ledger/dockinds.h"
#include "platform/apperror.h"

void FillSpecFromKind(TDocSpec& spec, const QString& prefix) {
  const DocKind* k = FindDocKind(prefix);
  if (!k) throw AppError(QStringLiteral("未知的单据类型：%1").arg(prefix));
  spec.kind = k;
  spec.prefix = prefix;
  spec.headerTable = QString::fromLatin1(k->headerTable);
  spec.numberCol = QString::fromLatin1(k->headerNumberCol);
  spec.lineTables.clear();
  if (*k->lineTable) spec.lineTables << QString::fromLatin1(k->lineTable);
  if (*k->materialTable) spec.lineTables << QString::fromLatin1(k->materialTable);
  spec.lineNumberCol = QString::fromLatin1(k->lineNumberCol);
  spec.dateCol = QString::fromLatin1(k->dateCol);
  spec.statusCol = QString::fromLatin1(k->statusCol);
  spec.checkerCol = QString::fromLatin1(k->checkerCol);
  spec.checkDateCol = QString::fromLatin1(k->checkDateCol);
}

bool TDocSpec::deliveredLater() const {
  return deliversLater ? deliversLater() : IsTrueText(Session().GoodsIssueEnabled);
}
