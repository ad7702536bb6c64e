#pragma once
// Scheduling lists without widgets. Approved documents that wait for goods (purchase receipts)
// or for production and delivery (sales) get one tzb_planpd row each; the planner orders those
// rows, annotates them, takes documents off the list and puts them back. Every line of a document
// is listed under its one row, so a move or a take-off acts on the whole document. One kind
// description says where a list's documents live; everything else is the same code for all.
// Every change is one transaction.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <QStringList>
#include <QVariantList>

struct TScheduleKind {
  QString prefix;                       // number prefix of the kind's scheduling rows
  QString headTable, headKey;           // document header and its number column
  QString lineTable, lineKey;           // document lines and their number column
  QString dateCol;                      // header date the lists filter on
  QString partnerCol;                   // header partner key; the partner table has a column of that name
  QString partnerTable, partnerName;
  QString qty, done, cancelled;         // line quantities: ordered, delivered or received, cancelled
  QString closedFlag;                   // line flag closing it ahead of its quantities; empty: none
  QString dueDate;                      // line's expected date, set by the note dialog
  QString columns;                      // the kind's own list columns (p plan row, d header, l line)
  QStringList keyCols;                  // where the lists' key filter looks
  QString sumQty, sumDone, sumCancelled; // names of the summed quantities in the summary
  // The note dialog's extras: the customer's order code on the scheduling row, and the
  // manufacturing number of the header together with the columns that carry it elsewhere.
  QString orderCodeCol;
  QString orderNoCol;
  QList<QPair<QString, QString>> orderNoFollowers;  // table, column
  // Run inside the note's transaction with the new manufacturing number once the followers
  // carry it (figures that hang on the number are counted again); empty: nothing.
  std::function<void(const QString& newOrderNo)> orderNoRenamed;
  // Edits need this right; reopening too when reopenNeedsRight.
  QString rightModule = QStringLiteral("scjh");
  int editRight = 5;
  bool reopenNeedsRight = true;
  QString noRightText;                  // said on a refused edit; empty: refused silently
  // Texts of the window: the due date's caption and hint in the note dialog, the question before
  // reopening, and what a reopen in the summary view says (empty: nothing happens).
  QString dueCaption, dueHint;
  QString askReopen;
  QString reopenOnlyLines;
};

struct TScheduleFilter {
  QString from, to;    // yyyy-MM-dd of the document date
  QString partnerSn;   // empty: every partner
  QString key;         // part of the document number (or another key column); empty: all
};
struct TScheduleSql {
  QString sql;
  QVariantList params;
};

// Open lines of the documents on the list, by position. Fields: plan_id (scheduling row), id
// (the line), gl_djh, plan_note, plan_sort, plan_up, plan_down, plan_flag, g_sn, dw_name, g_name,
// gg_name, color_name, the partner key and name, u_name, ck_name, the three quantities, the due
// date, the kind's columns, wdh and wjh (ordered − delivered: cancelled quantities still count).
TScheduleSql ScheduleOpenSql(const TScheduleKind& k, const TScheduleFilter& f);
// Lines that are done (delivered and cancelled in full, closed, or of a document taken off), by
// position, fields as the open list with wdh = wjh net of cancelled; or summed per partner, goods
// and unit (the kind's sum names and wjh), by partner and goods.
TScheduleSql ScheduleHistorySql(const TScheduleKind& k, const TScheduleFilter& f, bool summary);

// Whether the operator holds the edit right.
bool ScheduleMayEdit(const TScheduleKind& k);

// Swaps the row's position with its neighbour above (up) or below among all the kind's rows,
// open or taken off, shown or not. False when there is none.
bool MoveSchedule(const TScheduleKind& k, qint64 planId, bool up);
// Takes the document off the list: the row off and, where lines can be closed, every line closed.
void TakeScheduleOff(const TScheduleKind& k, qint64 planId);
// Closes one line (its business is over). Only for kinds with a closing flag.
void CloseScheduleLine(const TScheduleKind& k, qint64 lineId);
// Puts a document back: the row on and its lines open again (those done by quantity stay done).
void ReopenSchedule(const TScheduleKind& k, qint64 planId);

struct TScheduleNote {
  QString number;        // document number
  qint64 lineId = 0;     // the line whose due date changes
  QString oldOrderNo;    // manufacturing number shown when the dialog opened
  QString orderNo;       // new manufacturing number
  QString orderCode;     // customer order code
  QString note;
  QString dueDate;       // yyyy-MM-dd
};
// The note dialog's OK: the note (and order code) of the document's rows, the due date of the one
// line, and where the kind has one, the manufacturing number of the header, renamed also in the
// columns that carry it (an empty old number ties nothing together and is never renamed).
void SetScheduleNote(const TScheduleKind& k, const TScheduleNote& n);
