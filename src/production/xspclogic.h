#pragma once
// Sales scheduling without widgets: the ordered list of approved sales documents awaiting
// production and delivery (the tzb_planpd rows their posting makes while production planning is
// on). A document is moved up or down by swapping its position with its neighbour among all sales
// scheduling rows; it is taken off the list as a whole, a single line is closed, and the history
// puts closed documents back. The note dialog renames the manufacturing number everywhere it ties
// the sale to its processing and outsourcing orders. Every change is one transaction.
#include <QString>
#include <QVariantList>

#include "document/schedule.h"

struct TSalesPlanFilter {
  QString from, to;     // yyyy-MM-dd of the sales date
  QString key;          // part of the sales number or the manufacturing number
  QString customerSn;   // empty: every customer
};
using TSalesPlanSql = TScheduleSql;

// Where sales scheduling finds its documents: lines close by ls_dhbz too, and the note carries
// the customer's order code and the manufacturing number with its processing and outsourcing
// orders.
const TScheduleKind& SalesScheduleKind();

// Open lines of the scheduled documents, by position: the shared schedule's fields (plan_id, id
// = the line) with jg_ddbh, ls_xsrq, t_jhrq, ls_fdmc; wjh is "未交付" (cancelled still counts).
TSalesPlanSql SalesPlanSql(const TSalesPlanFilter& f);
// Closed lines (delivered and cancelled, closed, or of a document taken off), by position, with
// wjh net of cancelled ("未交货"); or summed per goods, customer and unit (lssl, cksl, qxsl, wjh).
TSalesPlanSql SalesPlanHistorySql(const TSalesPlanFilter& f, bool summary);

// Moves, the note, closing and reopening need scjh 5; the refusal, or empty when the operator
// holds it.
QString SalesPlanEditRefusal();
inline const QString kSalesPlanNoRight = QStringLiteral("您没有权限修改销售排单！");

// Swaps the position of the scheduling row with its neighbour above (up) or below among every
// sales scheduling row. False when there is none.
bool MoveSalesPlan(qint64 planId, bool up);
// Takes the document off the schedule: the row off, every line closed.
void TakeSalesPlanOff(qint64 planId);
// Closes one sales line (its sales business is over).
void CloseSalesPlanLine(qint64 lineId);
// Puts a closed document back: the row on, every line open again.
void ReopenSalesPlan(qint64 planId);

struct TSalesPlanNote {
  QString number;          // sales number
  qint64 lineId = 0;       // the line whose requested delivery date changes
  QString oldOrderNo;      // manufacturing number shown when the dialog opened
  QString orderNo;         // new manufacturing number
  QString orderCode;       // customer order code
  QString note;
  QString deliveryDate;    // yyyy-MM-dd
};
// The note dialog's OK: notes and order code of the document's rows, the sale's manufacturing
// number, the line's requested date, and the rename of the old manufacturing number on processing
// order lines and outsourcing orders (never of an empty one).
void SetSalesPlanNote(const TSalesPlanNote& n);
