#pragma once
// Numbers of draft documents. A window shows the number its header table gives for the date
// (so that a draft left unsaved under it comes back); whenever lines are added or a document
// is saved, the number is checked and, when somebody else uses it, replaced by a fresh one
// to which ALL of the operator's draft rows of the old number move, in every line table of
// the kind. Check and move happen in one write transaction, so two operators (or the back
// office and the till) never end up sharing a number.
//
// Draft lines are keyed by number and operator, so two entry windows of one operator must never
// show one draft number: the second window's lines would join the first's draft, and its save
// take them. Every entry window tells which number it shows (ShowsDraftNumber); a number another
// open window shows is never drawn for a window nor resumed as its draft — the lines under it
// are that window's, not a draft left unsaved. The windows of other programs (one login on two
// desks) are known by the claims each program holds in the database for the numbers its
// windows show (base/numbering.h): a number is claimed when it is drawn or taken up for a
// window, given up when no window of the program shows it any more and when the program ends.
// Lines are never written under, nor moved away from, a number another program holds; a draft
// that no window shows comes back to its operator at any desk.
#include <QString>
#include <functional>

class QObject;
struct TDocSpec;

// Registers an entry window of this program: shown() gives the number it shows now. The window
// is forgotten when it is destroyed, and its number given up.
void ShowsDraftNumber(QObject* window, std::function<QString()> shown);
// Whether an open entry window of this program shows the number, other than a window showing
// own (the number of the window that asks; "" when it shows none yet), or another program holds
// it (also when it is own: the two programs drew it at once).
bool DraftNumberShownElsewhere(const QString& number, const QString& own = {});

// The number a new document of the kind shows for the date (yyyy-MM-dd...), passing over
// numbers other entry windows show (own: the number the asking window shows now).
QString EntryDocNo(const TDocSpec& spec, const QString& date, const QString& own = {});
// A number that neither the header table nor any line table of the kind (nor, for sales,
// the till's tables) carries yet for the date (a saved document moving to it takes along the
// draft an entry window shows there, RedrawEntryNumber).
QString FreshDocNo(const TDocSpec& spec, const QString& date);
// Draws a fresh number and moves every draft row of the current operator under oldNumber,
// in every line table of the kind, to it. Returns the fresh number.
QString ClaimFreshNumber(const TDocSpec& spec, const QString& oldNumber, const QString& date);
// Whether a saved document (a header; a row document's row with a status) carries the number.
bool NumberHasHeader(const TDocSpec& spec, const QString& number);
// Whether draft lines may be added under the number: false when a header carries it,
// another operator's lines (or the till's, for sales) use it or another program holds it.
bool LineNumberFree(const TDocSpec& spec, const QString& number);
// Whether a document may be saved under the number: no header carries it and no other
// operator's (or the till's) lines use it.
bool SaveNumberFree(const TDocSpec& spec, const QString& number);

// Every add path of a document window: in one write transaction, takes a fresh number when
// the shown one is used by somebody else (moving the operator's lines), then calls
// write(number) to write the new rows under it. Returns the number the lines carry.
QString AddUnderNumber(const TDocSpec& spec, const QString& shownNumber, const QString& date,
                       const std::function<void(const QString& number)>& write);

// Moves the operator's draft rows of the shown number to a number drawn for a new date
// (the document date was changed). Returns the new number.
QString RenumberForDate(const TDocSpec& spec, const QString& shownNumber, const QString& newDate);

// Deletes the operator's draft rows of the number in every line table of the kind.
void DeleteDraftRows(const TDocSpec& spec, const QString& number);
// Deletes one of the operator's draft lines of lineTable() with what hangs on it (the kind's
// lineDeleting), in one transaction.
void DeleteDraftLine(const TDocSpec& spec, const QString& number, qint64 lineId);
// Number of the operator's draft lines under the number.
int DraftLineCount(const TDocSpec& spec, const QString& number);

// The number of the operator's newest draft of a row document (rows without status) that no
// other open entry window shows (own: the number the asking window shows now), so that a draft left unsaved comes back when its window opens; ""
// when there is none (or the kind keeps headers apart, whose window shows EntryDocNo and
// finds its draft there).
QString ResumeDraftNumber(const TDocSpec& spec, const QString& own = {});

// After a pending document of the kind moved to another number, the entry tab's number for
// its date may have changed: returns the number the entry tab shows now, with the operator's
// draft lines moved along to it. The draft keeps its number when the new one is used by
// any line already.
QString RedrawEntryNumber(const TDocSpec& spec, const QString& shownNumber, const QString& date);
