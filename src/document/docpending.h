#pragma once
// Commands on pending (saved, not yet approved) documents: delete a document with its lines
// and contract, delete or change one of its lines, and recompute its header. Each checks
// its right when it runs (whatever path called it: button, popup, key or grid edit), asks
// its question first and then writes in one transaction.
#include <QString>
#include <functional>

#include "base/contracts.h"
#include "document/linecalc.h"

struct TDocSpec;

// Whether the operator holds the right to add or change / to delete lines and documents
// on the pending tab; without it the command shows the kind's refusal and returns false.
bool CheckPendingLineRight(const TDocSpec& spec);
bool CheckPendingDeleteRight(const TDocSpec& spec);

// Asks, then deletes the pending headers and all lines of the number, logs it, and deletes
// the attached contract. False when nothing was deleted (no right, No, approved meanwhile,
// failure).
bool DeletePendingDoc(const TDocSpec& spec, const QString& number);

// Asks, then deletes one line; when the document keeps lines its header is recomputed,
// otherwise its header is deleted too and logged.
bool DeletePendingLine(const TDocSpec& spec, const QString& number, qint64 lineId);

// A grid edit on a line of a pending document: the right, the typed value, then the line
// and the header in one transaction. The value must already be accepted (ParseLineValue).
bool ChangePendingLine(const TDocSpec& spec, const QString& number, qint64 lineId, LineField field, double value);
// Runs write (a change of one line of the pending document, false when the line is gone) in
// one transaction, after checking the document is still pending, and recomputes the header's
// amounts. Refusals and failures are shown; returns whether the change was stored. The
// caller checks the right before its questions; the write asks it again (pendingAdd).
bool ChangePendingDocLine(const TDocSpec& spec, const QString& number, const std::function<bool()>& write);

// Changes the date of a pending document. A new day gives it a fresh number of that day,
// which its header and all its lines take in one transaction. Returns the number it carries
// afterwards; a document gone meanwhile, or an account that no longer holds the right to
// change a date (qtcz 8), raises an AppError (nothing changes).
QString RedatePendingDoc(const TDocSpec& spec, const QString& number, const QString& newDate);

// Whether the number still has a pending header (another operator may have approved or
// deleted it meanwhile); shows "单据不存在..." when not.
bool PendingDocStillThere(const TDocSpec& spec, const QString& number);
// The same without a message, for the check repeated inside a write's transaction; and the
// text to show (after the transaction) when the document is gone.
bool PendingDocHeld(const TDocSpec& spec, const QString& number);
// Inside a write of a pending document's lines: the kind's line right (spec.rights.pendingAdd,
// refused with spec.texts.noRightLineEdit) of the account as it stands now, and the document
// still pending (refused with PendingGoneText()); raises WriteRefusal.
void RequirePendingDocInWrite(const TDocSpec& spec, const QString& number);
QString PendingGoneText();

// Adds lines to the pending document named (a picker's transfer): the right first, then in
// one transaction the document must still be pending, write(number, owner) inserts the lines
// (owner: the document's operator, whose lines they become) and the header is recomputed.
// A document approved or deleted meanwhile writes nothing; the refusal is shown after the
// rollback. Returns the number, or "" when nothing was added.
QString AddToPendingDoc(const TDocSpec& spec, const QString& number,
                        const std::function<void(const QString& number, const QString& owner)>& write);


// A typed edit of a line of the kind: a draft line of the entry tab (needs the entry right,
// else noEntryRight is shown) or, with pending, a line of the pending document with that
// number (its own right; the header is recomputed with it). adjust, when given, may change
// the accepted value first (a minimum discount). Refusals are shown; false when nothing
// changed.
bool EditKindLine(const TDocSpec& spec, qint64 lineId, const QString& fieldName, const QString& text, bool pending,
                  const QString& pendingNumber, const QString& noEntryRight,
                  const std::function<double(LineField field, double value)>& adjust = {});
