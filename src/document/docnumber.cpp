#include "document/docnumber.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/session.h"
#include "document/docspec.h"
#include "document/linegate.h"
#include "platform/apperror.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <vector>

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

namespace {
// An entry window and the program (opening of the database) it belongs to.
struct TShownNumber {
  QObject* window;
  std::function<QString()> shown;
  quint64 program;
};
quint64 ThisProgram() { return F_DataModule ? F_DataModule->connectionSerial() : 0; }
std::vector<TShownNumber>& ShownNumbers() {
  static std::vector<TShownNumber> windows;
  return windows;
}

// This program's claims become the numbers its windows show. A database that is not open any
// more (the program ends) or is busy keeps them until the next look or their lapse.
bool& ProgramEnding() {
  static bool ending = false;
  return ending;
}

void KeepShownClaims() {
  // Once the program ends its claims are given up; windows closing after that claim nothing.
  if (!F_DataModule || ProgramEnding()) return;
  QStringList numbers;
  for (const TShownNumber& w : ShownNumbers())
    if (w.program == ThisProgram() && w.shown) numbers << w.shown();
  try {
    KeepDraftClaims(numbers);
  } catch (const std::exception&) {
  }
}

// Renews the claims while the program runs, and gives them up when it ends.
void WatchClaims() {
  static bool watching = false;
  if (watching || !QCoreApplication::instance()) return;
  watching = true;
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [] {
    try {
      if (F_DataModule) RenewDraftClaims();
    } catch (const std::exception&) {
    }
  });
  timer->start(60 * 1000);
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    ProgramEnding() = true;
    try {
      if (F_DataModule) ReleaseDraftClaims();
    } catch (const std::exception&) {
    }
  });
}

// The first number from n on (same kind and day, counting up) that no other window shows nor
// another program holds; with claim, claimed for this program (a number another program
// claims between the look and the claim is passed over too).
QString PassShownNumbers(QString n, const QString& own, bool claim = false) {
  while (DraftNumberShownElsewhere(n, own) || (claim && !ClaimDraftNumber(n))) {
    // prefix + yymmdd + a five-digit daily counter
    const QString stem = n.left(n.size() - 5);
    const int counter = n.right(5).toInt() + 1;
    if (n.size() < 13 || counter > 99999) throw AppError(QStringLiteral("%1 当天的单据编号已用完").arg(stem));
    n = stem + QString::number(counter);
  }
  return n;
}
}  // namespace

void ShowsDraftNumber(QObject* window, std::function<QString()> shown) {
  const quint64 program = ThisProgram();
  ShownNumbers().push_back({window, std::move(shown), program});
  WatchClaims();
  QObject::connect(window, &QObject::destroyed, [window, program] {
    auto& all = ShownNumbers();
    all.erase(std::remove_if(all.begin(), all.end(), [window](const TShownNumber& w) { return w.window == window; }),
              all.end());
    // The window's number is given up (the draft under it comes back at any desk).
    if (program == ThisProgram()) KeepShownClaims();
  });
  KeepShownClaims();
}

bool DraftNumberShownElsewhere(const QString& number, const QString& own) {
  if (number.isEmpty()) return false;
  if (number != own)
    for (const TShownNumber& w : ShownNumbers())
      if (w.program == ThisProgram() && w.shown && w.shown() == number) return true;
  return DraftNumberClaimedElsewhere(number);
}


QString EntryDocNo(const TDocSpec& spec, const QString& date, const QString& own) {
  KeepShownClaims();
  const QString next = !spec.numberTable.isEmpty()
                           ? NextDocNo(spec.numberTable, spec.lineNumberCol, spec.prefix, date.left(10))
                           : NextDocNo(spec.headerTable, spec.numberCol, spec.prefix, date.left(10));
  return PassShownNumbers(next, own, true);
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

namespace {
// A fresh number for a draft: one no other entry window shows either.
QString FreshDraftNo(const TDocSpec& spec, const QString& date, const QString& own) {
  return PassShownNumbers(FreshDocNo(spec, date), own, true);
}

// Draft rows under a number another program holds are that program's window's (one login on
// two desks): they never move with this window's draft.
void MoveOwnDraftRows(const TDocSpec& spec, const QString& from, const QString& to) {
  if (!DraftNumberClaimedElsewhere(from)) MoveDraftRows(spec, from, to);
}
}  // namespace

QString ClaimFreshNumber(const TDocSpec& spec, const QString& oldNumber, const QString& date) {
  Transaction tx;
  const QString fresh = FreshDraftNo(spec, date, oldNumber);
  MoveOwnDraftRows(spec, oldNumber, fresh);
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
  // Another program's window shows the number: the lines under it are that window's draft.
  if (DraftNumberClaimedElsewhere(number)) return false;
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
  else ClaimDraftNumber(number);
  write(number);
  tx.commit();
  return number;
}

QString RenumberForDate(const TDocSpec& spec, const QString& shownNumber, const QString& newDate) {
  Transaction tx;
  QString fresh = EntryDocNo(spec, newDate, shownNumber);
  if (!LineNumberFree(spec, fresh)) fresh = FreshDraftNo(spec, newDate, shownNumber);
  MoveOwnDraftRows(spec, shownNumber, fresh);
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

QString ResumeDraftNumber(const TDocSpec& spec, const QString& own) {
  if (!spec.rowDocument) return {};
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select ") + spec.lineNumberCol + QStringLiteral(" as n, max(id) as last from ") +
                spec.lineTable() + QStringLiteral(" where ") + spec.draftCond(spec.lineTable()) +
                QStringLiteral(" group by ") + spec.lineNumberCol + QStringLiteral(" order by last desc"),
            {op()});
  KeepShownClaims();
  for (; !q.eof(); q.next()) {
    const QString n = q.text(QStringLiteral("n"));
    if (!DraftNumberShownElsewhere(n, own) && ClaimDraftNumber(n)) return n;
  }
  return {};
}

QString RedrawEntryNumber(const TDocSpec& spec, const QString& shownNumber, const QString& date) {
  Transaction tx;
  // Committed on every path: a guard left without commit would roll back a caller's transaction.
  const QString fresh = EntryDocNo(spec, date, shownNumber);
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
    if (used || DraftNumberClaimedElsewhere(shownNumber))
      result = shownNumber;
    else
      MoveDraftRows(spec, shownNumber, fresh);
  }
  tx.commit();
  return result;
}
