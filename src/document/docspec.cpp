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

QString TDocSpec::pendingCond() const {
  if (rowDocument) return statusCol + QStringLiteral("=0");
  return QStringLiteral("coalesce(") + statusCol + QStringLiteral(",0)=0");
}

QString TDocSpec::draftCond(const QString& table) const {
  // Lines whose number has a header belong to that saved document, whoever entered them: a
  // draft is only what stands under a number no header carries yet.
  if (!rowDocument) {
    QString cond = QStringLiteral("a_name=? and not exists (select 1 from ") + headerTable + QStringLiteral(" kit_d where kit_d.") +
                   numberCol + QStringLiteral("=") + table + QStringLiteral(".") + lineNumberCol + QStringLiteral(")");
    // A sales or return number the till recorded as its open sale or return carries the till's
    // lines, even when the till runs under this operator's name: they are never this window's
    // draft.
    if (prefix == QLatin1String("XS") || prefix == QLatin1String("XT"))
      cond += QStringLiteral(" and not exists (select 1 from tzb_lsxssptemp kit_t where kit_t.gl_djh=") + table +
              QStringLiteral(".") + lineNumberCol + QStringLiteral(")");
    return cond;
  }
  // A row document's rows tell a draft by their own status (NULL), whatever else shares the
  // number. Kinds that share one table (single and bulk receipts) tell their drafts apart by
  // the kind's own filter.
  if (table == headerTable)
    return QStringLiteral("a_name=? and ") + statusCol + QStringLiteral(" is null") +
           (pendingFilter.isEmpty() ? QString() : QStringLiteral(" and ") + pendingFilter);
  // A further row (material line) is the draft's when the operator's draft row of its number
  // carries its link; one the operator added to a pending document stays that document's.
  return QStringLiteral("a_name=? and exists (select 1 from ") + headerTable + QStringLiteral(" kit_h where kit_h.") +
         numberCol + QStringLiteral("=") + table + QStringLiteral(".") + lineNumberCol + QStringLiteral(" and kit_h.") +
         rowLinkCol + QStringLiteral("=") + table + QStringLiteral(".") + rowLinkCol + QStringLiteral(" and kit_h.a_name=") +
         table + QStringLiteral(".a_name and kit_h.") + statusCol + QStringLiteral(" is null)");
}

bool TDocSpec::deliveredLater() const {
  return deliversLater ? deliversLater() : IsTrueText(Session().GoodsIssueEnabled);
}

TDocTexts TradeDocTexts() {
  TDocTexts t;
  t.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
  t.askApproveOne = QStringLiteral("您的操作将审核当前选中的单据，确认吗？");
  t.askApproveAll =
      QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
  t.askDeleteDoc = QStringLiteral("您确定要删除“待审核”单据吗！");
  t.askDeleteLine = QStringLiteral("您确定要删除当前选中的商品吗！");
  t.logLinesMid = QStringLiteral("，共");
  t.logLinesEnd = QStringLiteral("种商品");
  t.futureDate1 = QStringLiteral("您选择的日期：");
  t.futureDate2 = QStringLiteral("，\r\n\r\n大于计算机的当前日期：");
  t.futureDate3 = QStringLiteral("，\r\n\r\n确认继续吗？");
  t.closeUnsaved = QStringLiteral("当前单据还未保存，是否保存？");
  return t;
}
