#pragma once
// Purchase scheduling: the ordered list of approved purchase receipts whose goods have not
// all arrived (rows of tzb_planpd that the receipt's approval makes while production planning
// is on). The list's work is the shared schedule's (document/schedule.h) over the receipts'
// tables; a note, an expected arrival date per line, and taking a receipt off the list or
// putting it back are the only changes. No widgets.
#include <QString>

#include "document/schedule.h"

class TQuery;

struct TPlanFilter {
  QString from, to;   // yyyy-MM-dd of the receipt date
  QString supplierSn; // empty: every supplier
  QString number;     // part of the receipt number; empty: all
};

// Where purchase scheduling finds its receipts; lines close only by their quantities.
const TScheduleKind& PurchaseScheduleKind();

// The open list: one row per line not yet complete of every receipt on the list, by position.
void OpenPurchasePlan(TQuery& q, const TPlanFilter& f);
// The history: lines complete or taken off the list, by position; or summed per goods,
// supplier and unit.
void OpenPurchasePlanHistory(TQuery& q, const TPlanFilter& f, bool summary);

// Swaps the position of the scheduling row with its neighbour above (up) or below among the
// receipts' rows. False when there is none.
bool MovePurchasePlan(qint64 planId, bool up);
// The note of the receipt's scheduling rows and the expected arrival date of one of its lines.
void SetPurchasePlanNote(const QString& number, const QString& note, qint64 lineId, const QString& expected);
// Takes the receipt off the open list (off) or puts it back.
void SetPurchasePlanOff(qint64 planId, bool off);
