#pragma once
// Sales scheduling without widgets: the ordered list of approved sales documents awaiting
// production and delivery (the tzb_planpd rows their posting makes while production planning is
// on). A document is moved up or down by swapping its position with its neighbour among all sales
// scheduling rows; it is taken off the list as a whole, a single line is closed, and the history
// puts closed documents back. The note dialog renames the manufacturing number everywhere it ties
// the sale to its processing and outsourcing orders. Every change is one transaction.
#include <QString>
#include <QVariantList>

struct TSalesPlanFilter {
  QString from, to;     // yyyy-MM-dd of the sales date
  QString key;          // part of the sales number or the manufacturing number
  QString customerSn;   // empty: every customer
};
struct TSalesPlanSql {
  QString sql;
  QVariantList params;
};

// Open lines of the scheduled documents, by position: id (scheduling row), id2 (the line), gl_djh,
// plan_note, plan_sort, plan_up, plan_down, jg_ddbh, t_yjrq, ls_xsrq, g_sn, ls_sl, ls_cksl, t_jhrq,
// g_name, dw_name, gg_name, color_name, kh_name, u_name, ck_name, wjh ("未交付"), ls_fdmc.
TSalesPlanSql SalesPlanSql(const TSalesPlanFilter& f);
// Closed lines (delivered and cancelled, closed, or of a document taken off), by position, with
// ls_qxsl and wjh net of cancelled ("未交货"); or summed per goods, customer and unit.
TSalesPlanSql SalesPlanHistorySql(const TSalesPlanFilter& f, bool summary);

// Moves, closing and the note need scjh 5; the refusal, or empty when the operator holds it.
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
