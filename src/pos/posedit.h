#pragma once
// Supervisor consent and the line functions of the till: the supervisors' list and the check
// of one's password, the quantity/price panel's arithmetic, its refusals and the storing of
// an edited line (with the whole-sale discount or the permanent price), and gift lines.
// No widgets.
#include <QString>
#include <QStringList>

#include "ledger/poshandover.h"  // TPosSupervisor, PosSupervisor()


// Names of the operators flagged as supervisors, in list order.
QStringList PosSupervisorNames();
// Checks the typed password of the supervisor named; on success PosSupervisor() holds his
// consent for that one action.
bool PosCheckSupervisor(const QString& name, const QString& typed, TPosConsentFor action);

// The panel's values for one line.
struct TPosLineEdit {
  QString number;         // the till's open sale the line is written under
  int lineId = 0;
  double listPrice = 0;   // 商品原价
  double unitPrice = 0;   // 商品单价
  double rate = 1;        // 折扣率
  double qty = 0;         // 新数量
  bool wholeSale = false; // 整单折扣, applied when true
  bool permanent = false; // 永久改变该商品的价格, applied when true (and not wholeSale)
};
// Fills the panel from the stored line of the till's open sale with the number.
TPosLineEdit LoadPosLineEdit(const QString& number, int lineId);
// Typing a rate: the unit price follows (rounded half away from zero to 2 decimals).
double PosPriceOfRate(double listPrice, double rate);
// Why the panel cannot be applied ("" when it can).
QString PosLineEditRefusal(const TPosLineEdit& e);
// Stores the edit in one transaction (refused edits raise an AppError with the refusal),
// through the line gate: only a line of the till's open sale e.number (a stored or another
// till's sale is refused). A change of price or discount (the whole-sale rate and the goods'
// lasting price included) needs the supervisor's consent while the till may not change prices
// itself (PosPriceEdit off), asked inside the write (RefuseWithoutSupervisorConsent); a
// quantity alone needs none.
void ApplyPosLineEdit(TPosLineEdit e);
// Makes the line of the till's open sale a gift: its prices and amounts 0, quantity and cost
// kept. False when the line is not the open sale's (nothing changed).
bool SetPosGift(const QString& number, int lineId);
