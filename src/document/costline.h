#pragma once
// The arithmetic of lines that carry a cost and no trade price (department requisitions and
// returns, production receipts and returns): quantity in the line's unit, the unit's factor,
// the base quantity, the unit cost per line unit and the amount. Shared by the line dialogs,
// the pickers' staging and the pending line changes of those kinds.

struct TCostLine {
  double qty = 0;
  double factor = 1;    // base units per line unit (an empty or zero factor counts as 1)
  double unitCost = 0;  // per line unit, rounded to the money decimals
  double baseQty = 0;   // qty × factor at the quantity decimals (the stock keeps no finer figure)
  double amount = 0;    // unitCost × qty, rounded to the money decimals (the totals decimals when on)
};

TCostLine CostLineOf(double qty, double factor, double enteredCost);
