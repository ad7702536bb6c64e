#pragma once
// The one gate every writer of a document line goes through. A line (its goods, unit,
// quantity, price, discount, tax or amount; an insert or a delete) is written only while its
// document is the caller's draft (the operator's lines under a number no header carries) or
// the pending document the caller names (any operator's). The gate is part of the writing
// statement itself: the statement names the line's document number and the condition on it,
// so a line id taken from a stale grid or another window never reaches an approved document
// or another document than the one named. An approved document's lines change only by
// cancelling its approval; what posting writes on approved lines does not pass here.
#include <QString>
#include <QVariantList>

struct TDocSpec;

// Whose line the caller writes: its own draft, or the pending document it names.
struct TLineScope {
  QString pendingNumber;  // empty: the operator's draft
  QString draftNumber;    // with a draft: the draft's number when the caller knows it ("" any of its drafts)
  // The till's draft: its open sale or return, recorded for the cashier on this workstation
  // (tzb_lsxssptemp) and stored under no header yet.
  QString tillWorkstation;
  static TLineScope Draft(const QString& number = {}) { return {{}, number, {}}; }
  static TLineScope Pending(const QString& number) { return {number, {}, {}}; }
  static TLineScope Till(const QString& number, const QString& workstation) { return {{}, number, workstation}; }
  static TLineScope Of(bool pending, const QString& number) { return pending ? Pending(number) : Draft(number); }
  bool pending() const { return !pendingNumber.isEmpty(); }
  // The number the caller writes under: the pending document's, else the draft's.
  const QString& number() const { return pending() ? pendingNumber : draftNumber; }
};

// The condition (on table, unaliased; one of the kind's line tables or, for a kind whose
// rows are its documents, its header table) that holds only for rows of the scope's
// document, with its values appended to params.
QString LineGateCond(const TDocSpec& spec, const QString& table, const TLineScope& scope, QVariantList& params);

// Changes one line: "update table set <setSql> where id=? and <gate>". Returns the rows
// written (0: the line is not in the scope's document, nothing changed).
// alsoWhere (with alsoParams) narrows the row further (a line flag).
int GatedLineUpdate(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId,
                    const QString& setSql, QVariantList setParams, const QString& alsoWhere = {},
                    const QVariantList& alsoParams = {});
// Changes many lines of the scope's document by one statement (per chunk of rows): each row's
// first column is its line id, the rest named by names after "i" ("i,c,z"); setSql reads them
// as v.<name> ("jg_cb=v.c"). The same gate as GatedLineUpdate holds for every line: a line not in
// the scope's document is left as it is.
void GatedLinesUpdate(const TDocSpec& spec, const QString& table, const TLineScope& scope, const QString& names,
                      const QString& setSql, const QList<QVariantList>& rows);
// Deletes one line the same way; returns the rows deleted.
int GatedLineDelete(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId);
// Deletes, with one line of the scope's document, the rows of table (the line table or a
// further line table of the kind) that belong to that line's goods: a draft's other lines of
// the goods, a product line's material lines. Nothing when the line is not in the scope.
// Returns the rows deleted (the line itself is left to GatedLineDelete).
int GatedGoodsRowsDelete(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId,
                         const QString& goodsCol = QStringLiteral("g_sn"));
// Whether the line is in the scope's document (for a writer that reads the line first; the
// write itself still goes through GatedLineUpdate / GatedLineDelete).
bool LineInGate(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId);
// Whether lines may be added under the number for the scope: the pending document named is
// still pending, or the number is no saved document's. Called inside the inserting
// transaction.
bool NumberInGate(const TDocSpec& spec, const TLineScope& scope, const QString& number);

// The text shown when the gate refuses a write: the document was saved, approved or
// deleted by another window meanwhile.
QString LineGateRefusedText();
