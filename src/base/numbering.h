#pragma once
// Keys the system draws itself: six-digit master serials, goods class and goods codes, and
// document numbers (two-letter kind + yymmdd + daily counter from 10001, 13 characters,
// e.g. XS25010510001). Also the existence questions the document forms ask before saving.
//
// Table and column names are code constants of the caller (checked as plain identifiers);
// every value is bound.
//
// Numbers are drawn without a lock. Two programs that draw a number of the same kind and
// day before either writes a row get the same number; whoever saves keeps a number only
// after checking it inside the save transaction:
//   - ReserveDocNo draws the number and writes the caller's first rows under it in one
//     write transaction, so no other program can draw the same number meanwhile;
//   - EnsureDocNoFree, called inside the transaction that writes a document, renumbers the
//     operator's draft rows when the number has been taken by somebody else meanwhile.
#include <QString>
#include <QVariantList>
#include <functional>

// Next master serial of a table: "100001" for an empty table, else max + 1.
QString NextSerial(const QString& table, const QString& column);

// Next document number of the kind for the date (its first ten characters, yyyy-MM-dd).
// "XS" and "XT" also count the till's lines and the open sales and returns it recorded
// (tzb_posxssp, tzb_lsxssptemp); "YS", "YF", "SK" and "FK"
// also count tzb_ysyfk_dj. A date that is not yyyy-MM-dd, or a day whose 89,999 numbers are
// used up, raises an AppError.
QString NextDocNo(const QString& table, const QString& column, const QString& prefix,
                  const QString& dateText);
QString NextDocNoToday(const QString& table, const QString& column, const QString& prefix);

// Whether the number is used by rows of another operator (a_name other than
// CurOperatorName), or, for "XS" and "XT" numbers, by the till's lines or its record of an
// open sale or return.
bool IsDocNoTaken(const QString& table, const QString& column, const QString& number);

// Draws the next number for the kind and date and calls write(number) to write the rows
// that carry it, all in one write transaction (joined when the caller already holds one).
// Returns the number.
QString ReserveDocNo(const QString& table, const QString& column, const QString& prefix,
                     const QString& dateText, const std::function<void(const QString&)>& write);

// To be called inside the transaction that saves a document. Returns the number when it is
// still the operator's alone; when another operator's rows (or the till's, for "XS") carry
// it, draws a new number of the same kind for dateText (above the greatest in table and in
// headerTable), moves the operator's rows in table from the old number to the new one and
// returns the new number. With headerTable given, a number whose saved header already
// stands there while only this operator's rows carry it (two programs under one operator
// name) cannot be untangled: an AppError refuses the save.
QString EnsureDocNoFree(const QString& table, const QString& column, const QString& number,
                        const QString& dateText, const QString& headerTable = {},
                        const QString& headerColumn = QStringLiteral("gl_djh"));

// Claims of draft numbers (tzb_djhzy). Draft lines are told by number and operator alone, and
// small shops log in under one name on every desk: a number an entry window shows is held in
// the database for this program, so that another program never shows it nor writes lines
// under it. A program is one opening of the database (workstation, process, opening), so two
// programs on one desk or a test's two connections are two claimants. A claim is given up when
// no window of its program shows the number any more, and all of them when the program ends;
// a claim whose program died holds no longer: at once when its process is gone from this
// workstation, else once its program stopped renewing it (kDraftClaimLapseSeconds, judged on
// this program's own clock: workstations' clocks differ).
constexpr int kDraftClaimLapseSeconds = 10 * 60;
// Whether a program other than this one holds a live claim on the number.
bool DraftNumberClaimedElsewhere(const QString& number);
// Claims the number for this program (in one statement, so two programs never both get it);
// false when another program holds it. Claims that no longer hold are given up first.
bool ClaimDraftNumber(const QString& number);
// This program's claims become the numbers given (those another program does not hold), and
// are renewed.
void KeepDraftClaims(const QStringList& numbers);
// Renews this program's claims.
void RenewDraftClaims();
// Gives up every claim of this program (its end).
void ReleaseDraftClaims();
// Moves on the steady clock by which this program judges the renewals of other
// workstations' claims (tests: a lapse without waiting for it).
void MoveDraftClaimClockOn(int seconds);

// A row with column = value exists.
bool ValueExists(const QString& table, const QString& column, const QVariant& value);
// The id of the first row (lowest id) with column = value, "" when none.
QString FirstIdWhere(const QString& table, const QString& column, const QVariant& value);
// Whether "select column from table <where>" yields a non-empty value in its first row.
// where is a code constant ("where a=? and b=?") whose values come in params.
bool RecordExists(const QString& table, const QString& column, const QString& where,
                  const QVariantList& params = {});
// i_fieldid of the Excel import field mapping of table.column, "" when none.
QString GetImportFieldId(const QString& column, const QString& table);

// Code for a new goods class whose node key gc_key is given: "1000", "1001", … at the top
// level, parent code + "100", "101", … below. A level that is full raises an AppError.
QString NextGoodsClassSn(int nodeKey);

// Completes a newly added tzb_goodsclass row (by its id): gc_jm := pinyin initials of
// gc_name, gc_sn := NextGoodsClassSn(gc_key), gc_cid := gc_key. Returns the new code.
QString CompleteNewGoodsClass(qint64 classId);
// Renames a class (by its id) and renews its pinyin short code.
void RenameGoodsClass(qint64 classId, const QString& newName);

// Next automatic goods code within the prefix (a class's gc_cid, padded to three
// characters with "0"): eight digits, the first one of a prefix ending in 1.
QString NextGoodsSn(const QString& prefix);

// Sets dw_name2 / g_zhxs of the goods item from its first extra unit (factor above 0), or to
// its base unit and 1 when it has none.
void EnsureSecondUnit(const QString& goodsSn);
