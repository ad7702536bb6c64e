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

// Where the cashier's shift starts (yyyy-MM-dd HH:mm:ss), whatever the number of tills she
// works on and however often they restart: one second after the end of her last handover when
// she saved it today; otherwise (an earlier day, or never) her first till receipt or cash
// movement after it, whatever its day: what a till closed without a handover left is the next
// shift's. A suspended sale, stamped with the day alone, names no moment. With none, now.
QString PosHandoverStart(const QString& cashier, const QDateTime& now);
// The shift start the cashier screen shows: PosHandoverStart.
QString PosShiftStart(const QString& cashier, const QDateTime& now);
// Where a handover of the cashier saved now ends at the latest: now, or her latest till
// receipt or cash movement when one is stamped later (another till whose clock is ahead, or a
// movement stamped after a handover saved by one): the takings she holds are handed over at
// once, not refused as handed over until this clock has caught up.
QString PosHandoverEnd(const QString& cashier, const QDateTime& now);

// Where a handover of the cashier over start..end starts: never later than her shift's start
// now (a start typed later would leave takings before it out of every handover), and never
// before the end of a handover she saved that reaches into the span (one second after it), so
// that two tills of one cashier never hand the same takings over twice. Later than end when the
// span is handed over; an empty end reaches as far as any saved handover.
QString PosHandoverFrom(const QString& cashier, const QString& start, const QString& end);

// The moment a till movement of the cashier (a sale, a return, a cash movement) is stamped
// with, asked inside its write: now, but never inside a span the cashier has handed over
// already (another till, or one whose clock is ahead, may have saved a handover up to a later
// moment): then one second after its end.
QString PosMovementStamp(const QString& cashier);

// The text a cashier without the till's right is told (right 23 of xsgl).
inline const QString kNoTillRight = QStringLiteral("您没有使用POS系统的权限，系统将退出！");
// The till's right asked of the account as it stands now, inside a till write (checkout,
// return, suspend, cash in and out): refused with kNoTillRight.
void RefuseWithoutTillRight();
// What a till write for a cashier who is not the logged-in one, or whose account is gone or
// disabled, is refused with.
inline const QString kPosNoSuchCashier = QStringLiteral("该收银员不存在或已被停用！");
// Asked inside a write of a cashier's till figures (a handover, a cash movement recorded for
// her): refused with kPosNoSuchCashier unless an enabled operator account of that name stands
// now. With atTheTill, the cashier must also be the one logged in, by the account her login
// opened (not a new one of her name). The till's right is not asked: a cashier whose right was
// withdrawn still hands over the takings she holds.
void RefuseUnlessPosCashier(const QString& cashier, bool atTheTill);

// The till's actions a supervisor consents to, each on its own: a consent given for one action
// lets no write of another through.
enum class TPosConsentFor { Nothing, CashIn, CashOut, Return, PriceChange };
// The accepted supervisor of the action under way; empty = no consent. Every action that
// asks clears it before asking and again when it is done; nothing is stored or logged.
struct TPosSupervisor {
  QString name;
  QString role;
  qint64 accountId = 0;  // the account that consented: a new account of the same name is another
  TPosConsentFor action = TPosConsentFor::Nothing;
  void clear() { *this = TPosSupervisor(); }
};
TPosSupervisor& PosSupervisor();
// The condition on tzb_admin of an operator who may consent as a supervisor now: flagged
// (a_pos) and not disabled.
inline const QString kPosSupervisorCond = QStringLiteral("coalesce(a_pos,0)<>0 and coalesce(a_jyt,0)=0");
// What the supervisor's check says of a consent it does not accept.
inline const QString kPosSupervisorRefused = QStringLiteral("用户密码不正确，请重新输入！");
// Holds the consent of supervisor `name`, as his account stands now, for that one action; false
// (and no consent held) when he is no supervisor now. The password is the caller's to check.
bool HoldPosConsent(const QString& name, TPosConsentFor action);
// The consent a till write needs (a return, cash in or out, a price or discount change while the
// till may not change prices itself), asked inside the write for the write's own action: refused
// with kPosSupervisorRefused when none is held (a caller that never asked the supervisor's
// dialog), when the one held was given for another action, and when the supervisor's account
// that gave it was disabled, deleted or is no longer flagged meanwhile (on another desk while the
// cashier's window was open).
void RefuseWithoutSupervisorConsent(TPosConsentFor action);

// Why a till receipt (sale or return) may not be cancelled ("" when it may): its cashier has
// handed it over, so its takings are in a saved handover's figures.
QString PosReceiptHandedOverRefusal(const QString& number);

// The till's lines of the receipt cost what its posting booked in the ledger (a sale re-costed
// at approval, or re-priced later when an earlier document changed the cost): each line its
// share, by base quantity, of what the ledger booked for its goods on the receipt. Every till
// report that reads the lines' cost then says what the ledger says. No-op for other documents.
void SetPosLinesPostedCost(const QString& number);

// start and end as yyyy-MM-dd HH:mm:ss, compared as text.
TPosShiftFigures CountPosShift(const QString& cashier, const QString& start, const QString& end);

inline const QString kPosShiftHandedOver = QStringLiteral("该时段已经交班，不能重复交班！");
// The question after a save that found other figures than the window showed.
inline const QString kPosShiftChanged = QStringLiteral("交班期间的销售或出入款已经变化，请核对后重新确认交班！");

// Why the amount handed over cannot be saved ("" when it can): no real amount, or below 0.
QString PosHandedOverRefusal(double handedOver);
// Saves the handover in one transaction; returns the row's id. Inside it the start is taken
// as PosHandoverFrom takes it, an end after PosHandoverEnd (now, or a later stamped movement)
// is taken as that, and the
// figures are counted again
// (the cashier must be the one logged in at the till, RefuseUnlessPosCashier)
// over the span: when either differs from what the window showed (another till of the
// cashier handed over, sold or moved cash meanwhile) nothing is written and 0 comes back, so
// that the window shows them again and asks once more. A handed-over amount
// PosHandedOverRefusal refuses, and a span handed over already, raise an AppError.
qint64 SavePosHandover(const QString& cashier, const QString& start, const QString& end, const TPosShiftFigures& f,
                       double handedOver, const QString& note);
