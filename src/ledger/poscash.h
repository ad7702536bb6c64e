#pragma once
// Cash put into the till drawer (入款, "RK" numbers) or taken out of it (出款, "CK"): one
// row of tzb_crk each. No widgets.
#include <QString>

// The number the window shows for the next movement of the kind today.
QString NextPosCashNumber(bool cashIn);
// Why the amount cannot be saved ("" when it can): only real amounts above 0 move cash.
QString PosCashRefusal(double amount);
// Saves the movement in one transaction and returns its number: the shown one, or a fresh
// one when another till took the shown number meanwhile. It is stamped with the moment it is
// written (PosMovementStamp), so the handover of a shift that began earlier that day counts it.
// The movement belongs to cashier (the logged-in operator when empty): the back office records
// movements on a cashier's behalf; one recorded at the till (no cashier named) asks the till's
// right inside the write. Refusals raise an AppError.
QString SavePosCash(bool cashIn, double amount, const QString& shownNumber, const QString& cashier = {});
