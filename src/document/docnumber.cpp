#include "document/docnumber.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/session.h"
#include "document/docspec.h"
#include "document/linegate.h"

namespace {
QString op() { return Session().CurOperatorName; }

// Moves the operator's draft rows of one number to another, in every line table of the kind
// (the further tables first: a row document's material lines are told by their product row).
void MoveDraftRows(const TDocSpec& spec, const QString& from, const QString& to) {
  for (auto it = spec.lineTables.crbegin(); it != spec.lineTables.crend(); ++it) {
    const QString& t = *it;
    ExecSql(QStringLiteral("update ") + t + QStringLiteral(" set ") + spec.lineNumberCol + QStringLiteral("=? where ") +
                spec.lineNumberCol + QStringLiteral("=? and ") + spec.draftCond(t),
            {to, from, op()});
  }
}
}  // namespace

QString EntryDocNo(const TDocSpec& spec, const QString& date) {
  if (!spec.numberTable.isEmpty()) return NextDocNo(spec.numberTable, spec.lineNumberCol, spec.prefix, date.left(10));
  return NextDocNo(spec.headerTable, spec.numberCol, spec.prefix, date.left(10));
}

QString FreshDocNo(const TDocSpec& spec, const QString& date) {
  // NextDocNo over each table; for "XS" every call also counts the till's tables.
  QString best = NextDocNo(spec.headerTable, spec.numberCol, spec.prefix, date.left(10));
  for (const QString& t : spec.lineTables) {
    const QString n = NextDocNo(t, spec.lineNumberCol, spec.prefix, date.left(10));
    if (n > best) best = n;
  }
  return best;
}

QString ClaimFreshNumber(const TDocSpec& spec, const QString& oldNumber, const QString& date) {
  Transaction tx;
  const QString fresh = FreshDocNo(spec, date);
  MoveDraftRows(spec, oldNumber, fresh);
  tx.commit();
  return fresh;
}

// A row document's number is free while every row under it, in each of its tables, is the
// operator's draft.
bool RowNumberFree(const TDocSpec& spec, const QString& number) {
  for (const QString& t : spec.lineTables)
    if (!QueryValue(QStringLiteral("select 1 from ") + t + QStringLiteral(" where ") + spec.lineNumberCol +
                        QStringLiteral("=? and not (") + spec.draftCond(t) + QStringLiteral(") limit 1"),
                    {number, op()})
             .isNull())
      return false;
  return true;
}

bool NumberHasHeader(const TDocSpec& spec, const QString& number) {
  return !QueryValue(QStringLiteral("select 1 from ") + spec.headerTable + QStringLiteral(" where ") + spec.numberCol +
                         QStringLiteral("=?") +
                         (spec.rowDocument ? QStringLiteral(" and ") + spec.statusCol + QStringLiteral(" is not null")
                                           : QString()) +
                         QStringLiteral(" limit 1"),
                     {number})
              .isNull();
}

bool LineNumberFree(const TDocSpec& spec, const QString& number) {
  if (spec.rowDocument) return RowNumberFree(spec, number);
  // A saved document's number never takes draft lines, not even its own operator's.
  if (NumberHasHeader(spec, number)) return false;
  return !IsDocNoTaken(spec.lineTable(), spec.lineNumberCol, number);
}

bool SaveNumberFree(const TDocSpec& spec, const QString& number) { return LineNumberFree(spec, number); }

QString AddUnderNumber(const TDocSpec& spec, const QString& shownNumber, const QString& date,
                       const std::function<void(const QString&)>& write) {
  Transaction tx;
  QString number = shownNumber;
  if (!LineNumberFree(spec, number)) number = ClaimFreshNumber(spec, number, date);
  write(number);
  tx.commit();
  return number;
}

QString RenumberForDate(const TDocSpec& spec, const QString& shownNumber, const QString& newDate) {
  Transaction tx;
  QString fresh = EntryDocNo(spec, newDate);
  if (!LineNumberFree(spec, fresh)) fresh = FreshDocNo(spec, newDate);
  MoveDraftRows(spec, shownNumber, fresh);
  tx.commit();
  return fresh;
}

void DeleteDraftRows(const TDocSpec& spec, const QString& number) {
  Transaction tx;
  for (auto it = spec.lineTables.crbegin(); it != spec.lineTables.crend(); ++it) {
    const QString& t = *it;
    ExecSql(QStringLiteral("delete from ") + t + QStringLiteral(" where ") + spec.lineNumberCol +
                QStringLiteral("=? and ") + spec.draftCond(t),
            {number, op()});
  }
  tx.commit();
}

void DeleteDraftLine(const TDocSpec& spec, const QString& number, qint64 lineId) {
  Transaction tx;
  // Only the operator's own draft line: another operator's row with that id, or a line of a
  // document saved meanwhile, is left alone.
  const TLineScope draft = TLineScope::Draft();
  if (LineInGate(spec, spec.lineTable(), draft, lineId)) {
    if (spec.lineDeleting) spec.lineDeleting(draft, lineId);
    GatedLineDelete(spec, spec.lineTable(), draft, lineId);
  }
  tx.commit();
}

int DraftLineCount(const TDocSpec& spec, const QString& number) {
  return int(QueryNumber(QStringLiteral("select count(*) from ") + spec.lineTable() + QStringLiteral(" where ") +
                             spec.lineNumberCol + QStringLiteral("=? and ") + spec.draftCond(spec.lineTable()),
                         {number, op()}));
}

QString ResumeDraftNumber(const TDocSpec& spec) {
  if (!spec.rowDocument) return {};
  return QueryScalar(QStringLiteral("select ") + spec.lineNumberCol + QStringLiteral(" from ") + spec.lineTable() +
                         QStringLiteral(" where ") + spec.draftCond(spec.lineTable()) +
                         QStringLiteral(" order by id desc limit 1"),
                     {op()});
}

QString RedrawEntryNumber(const TDocSpec& spec, const QString& shownNumber, const QString& date) {
  Transaction tx;
  // Committed on every path: a guard left without commit would roll back a caller's transaction.
  const QString fresh = EntryDocNo(spec, date);
  QString result = fresh;
  if (fresh == shownNumber || DraftLineCount(spec, shownNumber) == 0) {
    result = fresh;
  } else {
    bool used = false;
    for (const QString& t : spec.lineTables)
      used = used || !QueryValue(QStringLiteral("select 1 from ") + t + QStringLiteral(" where ") + spec.lineNumberCol +
                                     QStringLiteral("=? limit 1"),
                                 {fresh})
                          .isNull();
    if (used)
      result = shownNumber;
    else
      MoveDraftRows(spec, shownNumber, fresh);
  }
  tx.commit();
  return result;
}
