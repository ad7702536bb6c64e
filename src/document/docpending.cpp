/*
 * Changes or deletes saved documents for as long as their header still meets the kind's pending
 * condition. The work runs inside a write transaction that checks the operator's right and counts
 * the pending headers again, because another operator may have audited or deleted the document
 * since the window last looked. Lines and header therefore change together or not at all. Problems
 * found during a write are thrown to abandon it; most entry points turn them into a message and a
 * false or empty result, while RedatePendingDoc and RequirePendingDocInWrite leave them to the
 * caller.
 */
#include "document/docpending.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/writecheck.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "document/docspec.h"
#include "document/linegate.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kGone = QStringLiteral("单据不存在，可能已被其他操作员审核或删除！");

// The count may exceed one, as several header rows can carry one number; callers here only compare
// it with zero.
int PendingHeaders(const TDocSpec& spec, const QString& number) {
  return int(QueryNumber(QStringLiteral("select count(*) from ") + spec.headerTable + QStringLiteral(" where ") +
                             spec.numberCol + QStringLiteral("=? and ") + spec.pendingCond(),
                         {number}));
}

void DeleteHeaders(const TDocSpec& spec, const QString& number) {
  ExecSql(QStringLiteral("delete from ") + spec.headerTable + QStringLiteral(" where ") + spec.numberCol +
              QStringLiteral("=? and ") + spec.pendingCond(),
          {number});
}

// Runs fn as one unit and reports whether it was committed. An exception destroys tx before the
// handler runs, so the message box never keeps a transaction open. A WriteRefusal shows its own
// message, while other exceptions get the rolled-back wording.
template <class Fn>
bool InTransaction(Fn&& fn) {
  try {
    Transaction tx;
    // A false from fn drops the transaction without any message, so fn should throw when the user
    // needs a reason.
    if (!fn()) return false;
    tx.commit();
    return true;
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());  // a refusal in the system's words, not a failure
    return false;
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return false;
  }
}

}  // namespace

bool CheckPendingLineRight(const TDocSpec& spec) {
  if (HasRight(spec.rights.module, spec.rights.pendingAdd)) return true;
  ShowInfo(spec.texts.noRightLineEdit);
  return false;
}

bool CheckPendingDeleteRight(const TDocSpec& spec) {
  if (HasRight(spec.rights.module, spec.rights.pendingDelete)) return true;
  ShowInfo(spec.texts.noRightDelete);
  return false;
}

bool PendingDocHeld(const TDocSpec& spec, const QString& number) { return PendingHeaders(spec, number) > 0; }

// For code already inside a write: it throws instead of showing a message, so the surrounding
// write is abandoned as a whole.
void RequirePendingDocInWrite(const TDocSpec& spec, const QString& number) {
  RefuseWithoutDocRight(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit);
  if (!PendingDocHeld(spec, number)) throw WriteRefusal(kGone);
}

QString PendingGoneText() { return kGone; }

// The answer holds only for the moment of asking; the writing functions count the headers again in
// their own transaction.
bool PendingDocStillThere(const TDocSpec& spec, const QString& number) {
  if (PendingHeaders(spec, number) > 0) return true;
  ShowInfo(kGone);
  return false;
}

QString AddToPendingDoc(const TDocSpec& spec, const QString& number,
                        const std::function<void(const QString& number, const QString& owner)>& write) {
  if (!CheckPendingLineRight(spec)) return {};
  const bool added = WriteOrTell([&] {
    RefuseWithoutDocRight(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit);
    if (!PendingDocHeld(spec, number)) throw WriteRefusal(kGone);
    // Lines added to a saved document belong to it, not to the adding operator's drafts.
    const QString owner = QueryScalar(QStringLiteral("select a_name from ") + spec.headerTable + QStringLiteral(" where ") +
                                          spec.numberCol + QStringLiteral("=? and ") + spec.pendingCond() +
                                          QStringLiteral(" order by id limit 1"),
                                      {number});
    write(number, owner);
    // Comes after write so that the header can take the new lines into account, and within the
    // same transaction so that neither is stored without the other.
    if (spec.recomputeHeader) spec.recomputeHeader(number);
  });
  return added ? number : QString();
}

bool DeletePendingDoc(const TDocSpec& spec, const QString& number) {
  if (!CheckPendingDeleteRight(spec)) return false;
  if (!AskYesNo(spec.texts.askDeleteDoc)) return false;
  QStringList contracts;
  const bool ok = InTransaction([&] {
    // The question above may stay open for a long time, so both the right and the document are
    // checked afresh here.
    RefuseWithoutDocRight(spec, spec.rights.pendingDelete, spec.texts.noRightDelete);
    if (PendingHeaders(spec, number) == 0) throw AppError(kGone);
    // The contract numbers stand only in the headers, so they must be collected before
    // DeleteHeaders removes those rows.
    if (!spec.contractCol.isEmpty()) {
      TQuery c;
      OpenQuery(c, QStringLiteral("select ") + spec.contractCol + QStringLiteral(" as ht from ") + spec.headerTable +
                       QStringLiteral(" where ") + spec.numberCol + QStringLiteral("=? and ") + spec.pendingCond(),
                {number});
      for (; !c.eof(); c.next())
        if (!c.text(QStringLiteral("ht")).trimmed().isEmpty()) contracts << c.text(QStringLiteral("ht")).trimmed();
    }
    DeleteHeaders(spec, number);
    // Unlike DeleteDraftRows this has no operator condition: every row under the number goes,
    // whoever entered it.
    for (const QString& t : spec.lineTables)
      ExecSql(QStringLiteral("delete from ") + t + QStringLiteral(" where ") + spec.lineNumberCol + QStringLiteral("=?"),
              {number});
    for (const QString& ht : contracts) DeleteContract(ht);
    if (spec.pendingDeleted) spec.pendingDeleted(number);
    WriteLog(spec.texts.logDeleteDoc + number);
    return true;
  });
  return ok;
}

bool DeletePendingLine(const TDocSpec& spec, const QString& number, qint64 lineId) {
  if (!CheckPendingDeleteRight(spec)) return false;
  if (!AskYesNo(spec.texts.askDeleteLine)) return false;
  return InTransaction([&] {
    RefuseWithoutDocRight(spec, spec.rights.pendingDelete, spec.texts.noRightDelete);
    if (PendingHeaders(spec, number) == 0) throw AppError(kGone);
    if (!LineInGate(spec, spec.lineTable(), TLineScope::Pending(number), lineId)) throw AppError(QStringLiteral("该商品已被删除！"));
    // The hook runs while the line still exists, so it can look up what hangs on it.
    if (spec.lineDeleting) spec.lineDeleting(TLineScope::Pending(number), lineId);
    GatedLineDelete(spec, spec.lineTable(), TLineScope::Pending(number), lineId);
    // Decides by what is left after the delete. With two lines, deleting the first finds the other
    // and recomputes the header; deleting the second finds none, and the whole document goes.
    if (!FirstIdWhere(spec.lineTable(), spec.lineNumberCol, number).isEmpty()) {
      if (spec.recomputeHeader) spec.recomputeHeader(number);
    } else {
      // A pending document never stays without lines.
      for (int i = 1; i < spec.lineTables.size(); ++i)
        ExecSql(QStringLiteral("delete from ") + spec.lineTables.at(i) + QStringLiteral(" where ") + spec.lineNumberCol +
                    QStringLiteral("=?"),
                {number});
      DeleteHeaders(spec, number);
      if (spec.pendingDeleted) spec.pendingDeleted(number);
      WriteLog(spec.texts.logDeleteEmptied + number);
    }
    return true;
  });
}

bool ChangePendingLine(const TDocSpec& spec, const QString& number, qint64 lineId, LineField field, double value) {
  if (!CheckPendingLineRight(spec)) return false;
  // Refused before the write with the field's message; the line's writer asks again.
  if (const QString r = LineValueRefusal(field, value); !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  // StoreLineEdit only returns false when the line is gone; ChangePendingDocLine turns that into
  // an exception, which rolls back and tells the user.
  return ChangePendingDocLine(spec, number,
                              [&] { return StoreLineEdit(spec, TLineScope::Pending(number), lineId, field, value); });
}

// Wraps any single-line change of a pending document. A false from write means the line was not
// found and undoes everything; on success the header is recomputed before the commit.
bool ChangePendingDocLine(const TDocSpec& spec, const QString& number, const std::function<bool()>& write) {
  return InTransaction([&] {
    RefuseWithoutDocRight(spec, spec.rights.pendingAdd, spec.texts.noRightLineEdit);
    if (PendingHeaders(spec, number) == 0) throw AppError(kGone);
    if (!write()) throw AppError(QStringLiteral("该商品已被删除！"));
    if (spec.recomputeHeader) spec.recomputeHeader(number);
    return true;
  });
}

// Shows no message itself: exceptions reach the caller, and the transaction rolls back on the way.
// The caller must go on with the returned number, which may differ from the one passed in.
QString RedatePendingDoc(const TDocSpec& spec, const QString& number, const QString& newDate) {
  Transaction tx;
  // Changing a document's date is right qtcz 8 of the account as it stands now.
  RefuseWithoutRight(QStringLiteral("qtcz"), 8, DocRightRefusal(spec, QString()));
  if (PendingHeaders(spec, number) == 0) throw AppError(kGone);
  const QString oldDate = QueryScalar(QStringLiteral("select ") + spec.dateCol + QStringLiteral(" from ") + spec.headerTable +
                                          QStringLiteral(" where ") + spec.numberCol + QStringLiteral("=? order by id limit 1"),
                                      {number});
  QString result = number;
  // Only the day counts, since numbers are drawn per day. Going from 2024-05-02 08:30 to
  // 2024-05-02 17:00 keeps the number; going to 2024-05-03 draws a fresh one and moves the lines
  // to it.
  if (oldDate.left(10) != newDate.left(10)) {
    result = FreshDocNo(spec, newDate);
    for (const QString& t : spec.lineTables)
      ExecSql(QStringLiteral("update ") + t + QStringLiteral(" set ") + spec.lineNumberCol + QStringLiteral("=? where ") +
                  spec.lineNumberCol + QStringLiteral("=?"),
              {result, number});
  }
  // Runs even when the number stays the same, because the time part of the date may still have
  // changed.
  ExecSql(QStringLiteral("update ") + spec.headerTable + QStringLiteral(" set ") + spec.numberCol + QStringLiteral("=?, ") +
              spec.dateCol + QStringLiteral("=? where ") + spec.numberCol + QStringLiteral("=? and ") +
              spec.pendingCond(),
          {result, newDate, number});
  tx.commit();
  return result;
}

// Takes text typed into a grid cell through field lookup, right check, parsing and adjustment,
// then stores it in a pending document or in the operator's draft.
bool EditKindLine(const TDocSpec& spec, qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                  const QString& pendingNumber, const QString& noEntryRight,
                  const std::function<double(LineField field, double value)>& adjust) {
  LineField field;
  // A column that is not an editable line field ends here without a message.
  if (!LineFieldFromName(fieldName, &field)) return false;
  if (pending) {
    if (!CheckPendingLineRight(spec)) return false;
  } else if (!HasRight(spec.rights.module, spec.rights.entry)) {
    ShowInfo(noEntryRight);
    return false;
  }
  double value = 0;
  QString msg;
  if (!ParseLineValue(text, field, &value, &msg)) {
    ShowInfo(msg);
    return false;
  }
  // The adjusted value is not parsed again; on the pending path ChangePendingLine still tests it
  // with LineValueRefusal.
  if (adjust) value = adjust(field, value);
  if (pending) return ChangePendingLine(spec, pendingNumber, lineId, field, value);
  // The draft path has no try block, so an exception from StoreLineEdit goes on to the caller,
  // whereas the pending path shows it.
  if (!StoreLineEdit(spec, TLineScope::Draft(), lineId, field, value)) {
    // Gone, or no longer a draft: another window saved (or deleted) the document meanwhile.
    ShowInfo(QStringLiteral("该商品已被删除！"));
    return false;
  }
  return true;
}
