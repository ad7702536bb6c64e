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

// Where a handover of the cashier over start..end may start: never before the end of a handover
// the cashier saved that reaches into the span (one second after it), so that two tills of one
// cashier never hand the same takings over twice. Later than end when the span is handed over;
// an empty end reaches as far as any saved handover.
QString PosHandoverStart(const QString& cashier, const QString& start, const QString& end);

// start and end as yyyy-MM-dd HH:mm:ss, compared as text.
TPosShiftFigures CountPosShift(const QString& cashier, const QString& start, const QString& end);

inline const QString kPosShiftHandedOver = QStringLiteral("该时段已经交班，不能重复交班！");
// The question after a save that found other figures than the window showed.
inline const QString kPosShiftChanged = QStringLiteral("交班期间的销售或出入款已经变化，请核对后重新确认交班！");

// Why the amount handed over cannot be saved ("" when it can): no real amount, or below 0.
QString PosHandedOverRefusal(double handedOver);
// Saves the handover in one transaction; returns the row's id. Inside it the start is taken
// past the cashier's saved handovers (PosHandoverStart) and the figures are counted again
// over the span: when either differs from what the window showed (another till of the
// cashier handed over, sold or moved cash meanwhile) nothing is written and 0 comes back, so
// that the window shows them again and asks once more. A handed-over amount
// PosHandedOverRefusal refuses, and a span handed over already, raise an AppError.
qint64 SavePosHandover(const QString& cashier, const QString& start, const QString& end, const TPosShiftFigures& f,
                       double handedOver, const QString& note);
