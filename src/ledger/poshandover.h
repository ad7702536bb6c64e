#pragma once
// The shift handover: the cashier's till receipts and cash movements between the shift's
// start and end added up by payment kind, the amount to hand over, and the handover saved as
// one row of tzb_poshb. Suspended sales are not takings and stay out. No widgets.
#include <QString>

class QDateTime;

struct TPosShiftFigures {
  double sales = 0, cash = 0, card = 0, bank = 0, voucher = 0, roundOff = 0, change = 0, wechat = 0, alipay = 0;
  double returns = 0;  // negative
  double cashIn = 0, cashOut = 0;
  double due() const { return sales + returns - cashOut + cashIn; }
};
// The condition on till headers (tzb_posxsd, under the alias when given) that keeps the
// takings: every receipt but an unpaid suspended sale (note 'gd'). Whatever adds up a
// cashier's takings — the handover, the cashier detail — counts through it.
QString PosTakingsCondition(const QString& alias = {});

// Where the cashier's shift starts (yyyy-MM-dd HH:mm:ss): the first till movement of the
// day — a receipt or a cash movement — after the last receipt of another cashier, or now
// without one; never before the end of a
// handover the cashier saved today (one second after it), so that no shift is counted twice.
QString PosShiftStart(const QString& cashier, const QDateTime& now);

// start and end as yyyy-MM-dd HH:mm:ss, compared as text.
TPosShiftFigures CountPosShift(const QString& cashier, const QString& start, const QString& end);

// Why the amount handed over cannot be saved ("" when it can): no real amount, or below 0.
QString PosHandedOverRefusal(double handedOver);
// Saves the handover in one transaction; returns the row's id. A handed-over amount
// PosHandedOverRefusal refuses raises an AppError with its message.
qint64 SavePosHandover(const QString& cashier, const QString& start, const QString& end, const TPosShiftFigures& f,
                       double handedOver, const QString& note);
