#pragma once
// The save and approval flows every document kind runs: the checks in their order (each a
// refusal or a Yes/No question), all of them before anything is written; then ONE write
// transaction that holds the number test, the header, the steps after it, the approval with
// its posting and the log. A failure inside rolls everything back, is reported, and leaves
// the draft as it was.
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

#include "base/figures.h"
#include "document/docspec.h"

// Runs checks in order. A refusal is shown ("系统提示") and ends with false; a question is
// asked ("信息提醒", Yes/No) and No ends with false.
bool RunDocChecks(const QList<TDocCheckFn>& checks);

struct TSaveRequest {
  QString number;  // the shown number
  QString date;    // the document date, yyyy-MM-dd...
  QList<TDocCheckFn> checks;  // in the order the kind asks them
  // The header's typed figures (due, paid, ...): each refused with its field's message before
  // the checks and again inside the write's transaction.
  QList<FigureField> figures;
  // A typed amount the header stores (paid, freight, packing charge, invoice amount): added to
  // figures under its caption, and returned as money is stored, at the amount decimals with
  // halves away from zero (a figure that is not real comes back as it is, for its refusal).
  double storedMoney(double typed, const QString& caption);
  // The warehouses and the clerk the header names: each must exist when the save writes
  // (WriteRefusal inside the transaction); an empty clerk is "no clerk".
  QStringList warehouses;
  QString clerk;
  // Writes the header (and the steps after it) under the number; returns the header id.
  std::function<qint64(const QString& number)> write;
  bool approveOnSave = false;
  // With approveOnSave: the approval's questions the operator answered while entering the lines
  // (a row dialog's), as the draft stands before the write. The approval inside the save does
  // not count them as new, nor asks them again once the save is over.
  std::function<QStringList(const QString& number)> answeredAtEntry;
  // With approveOnSave: "ok" lets the approval run, anything else is shown and the document
  // stays saved as pending.
  std::function<QString(const QString& number)> canApprove;
  // Without approveOnSave: the log of a document saved as pending.
  std::function<void(const QString& number, int lineCount)> logPending;
  // The header's due as its lines make it, computed inside the save's transaction (unset: the
  // kind keeps no due). The due the window showed is compared with it: lines changed behind
  // the window's back (another window of the operator) refuse the save with
  // DueChangedText(); the header stores what the lines make.
  std::function<double(const QString& number)> dueOfLines;
  double shownDue = 0;
  // The cash or bank account the document names (empty: none): it must still exist when the
  // save writes, another workstation may have deleted it since the window listed it.
  QString account;
};

// The refusal of a save or checkout whose shown due is not what its lines come to.
QString DueChangedText();
// Whether two amounts differ by a cent or more (the stored figures are rounded to cents).
bool DueDiffers(double a, double b);

struct TSaveResult {
  bool saved = false;
  bool approved = false;
  QString number;   // the number the document was saved under
  QString message;  // the failure or the refusal of the approval, when there was one
};

// The save asks the kind's entry right of the account as it stands now inside its write
// (refused with the kind's noRightEntry, nothing written); a save that approves at once also
// its approval right there, and without it the document is saved pending and the refusal
// shown. ApproveOne asks the approval right inside its write the same way.
TSaveResult RunSaveFlow(const TDocSpec& spec, const TSaveRequest& request);

// The refusal of a kind's right (spec.rights.entry, approve, ...): the kind's text or the
// system's "您没有权限进行此操作！".
QString DocRightRefusal(const TDocSpec& spec, const QString& kindText);
// Inside a write's transaction: WriteRefusal(refusal) unless the account as it stands now
// holds right n of the kind's module (a kind without a module or right asks none).
void RefuseWithoutDocRight(const TDocSpec& spec, int n, const QString& refusal);
// The same refusal returned ("" when the right is held), for a writer that returns its refusals.
QString DocRightRefusalInWrite(const TDocSpec& spec, int n, const QString& refusal);

// The save request of a trade document as far as every kind shares it: the refusals asked
// first (no line, no partner with the kind's own text, no handler, no warehouse), the
// approval's date check when it approves on save, and the log of a document left pending.
// A kind without a partner (the stock documents) passes an empty noPartner. The kind adds its
// own checks, then SaveConfirmation, and its write.
TSaveRequest TradeSaveRequest(const TDocSpec& spec, const QString& number, const QString& date,
                              const QString& partnerText, const QString& noPartner, const QString& clerkText,
                              const QString& warehouseText, bool approveOnSave);
// The last question of a save: approved at once or left pending.
TDocCheckFn SaveConfirmation(const TDocSpec& spec, bool approveOnSave);

enum class ApproveOutcome {
  NoLines,          // the number has no line: nothing happened
  AlreadyApproved,  // only pending copies of the number were deleted
  Declined,         // a check refused or was answered No
  Approved,
  Failed            // the transaction failed and was rolled back (reported)
};

// Approves the document with the number (the header row of the kind with the lowest id
// decides): its checks first (questions and refusals shown before any transaction), then in
// one transaction its refusals again (another operator may have approved it or built on what
// it stands on since), alsoWrite(headerId) when given (what the approving dialog writes with
// the approval) and the kind's approval. A refusal found inside is shown after the rollback.
ApproveOutcome ApproveOne(const TDocSpec& spec, const QString& number,
                          const std::function<void(qint64 headerId)>& alsoWrite = {});
// ApproveOne for a save that approves once its write is over: the questions answered stand
// (not asked again), and approvedNumber takes the number the approval leaves the document under.
ApproveOutcome ApproveOneAnswered(const TDocSpec& spec, const QString& number, const QStringList& answered,
                                  QString* approvedNumber);

// Approves every listed number: a number the approval hook refuses (CanCheckDoc) is
// reported and skipped, each of the others runs ApproveOne with its own questions.
// Returns the numbers approved.
struct TListedDoc {
  QString number;
  QString date;
};
QStringList ApproveAll(const TDocSpec& spec, const QList<TListedDoc>& docs,
                       const std::function<QString(const QString& number, const QString& date)>& canApprove);
// The same for a list that holds several kinds (a window of two kinds): each number is
// approved by the description specOf gives it (nullptr: skipped).
QStringList ApproveAllBy(const std::function<const TDocSpec*(const QString& number)>& specOf, const QList<TListedDoc>& docs,
                         const std::function<QString(const QString& number, const QString& date)>& canApprove);

// What a trade document does right after its header is written, inside the save's
// transaction: its lines count as delivered at once when the kind delivers nothing later or
// the "directly" box was ticked (then also with no cancelled rest), the attached contract
// records the partner and the document, and a document settled by the amount paid has the
// difference between due and paid spread by the kind's pay-difference routine.
struct TAfterHeader {
  bool deliverNow = false;  // the "directly delivered" box shown and ticked
  QString contractSn, partnerSn;
  int settleMode = 0;
  double due = 0, paid = 0;
  std::function<void(const QString& number, double due, double paid)> payDifference;
};
void RunStepsAfterHeader(const TDocSpec& spec, const QString& number, const TAfterHeader& a);

// At approval, inside its transaction: the discount of a header settled by the amount paid
// is what was not paid (due − paid); settled to the partner's account it is 0. The columns
// are the kind's prefix + yfje, sfje, yhje, jsfs.
void StoreSettledDiscount(const QString& headerTable, const QString& prefix, qint64 headerId);

// The text shown when a transaction failed and was rolled back.
QString RolledBackText(const QString& error);
