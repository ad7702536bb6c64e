#pragma once
// An independent checker of the books: recomputes, from the ledger rows alone, the running
// stock, value and moving-average cost of every goods and warehouse, and the running balances
// of every partner, invoice account and cash account, and lists every figure that disagrees
// with what the posting routines wrote. It shares no code with them. Beyond the running figures
// it checks what those figures rest on: the value each leaving row carries, the FIFO layers,
// documents against their ledger rows, headers against their lines, the month rows, what a
// processor holds and a loan has outstanding, the till's returns and handovers, and that every
// key names something that exists. Each problem names its document, goods, warehouse or partner.
#include <QStringList>

struct LedgerCheckOptions {
  int moneyDecimals = 2;
  int qtyDecimals = 2;
  int totalsDecimals = 2;
  // Every line moved its goods at once (no separate goods issue or stock-in): current stock
  // equals book stock. Off: the current stock must differ from the book stock by the open rests
  // of approved sales and receipts, recomputed from their lines and the returns against them,
  // and each line's stored open rest must agree.
  bool allIssued = true;
  bool fifo = false;       // also check the FIFO layers and matches
  double tolerance = 1e-6;
  // The invariants below are all checked by default. A fixture may turn one off only where it
  // builds books that cannot satisfy it on purpose, or where a known fault of the code is still
  // open (then its comment names the fault).
  bool leavingValues = true;   // a transfer's, split's or bundle's sides carry one value (less its expense row)
  bool leavingAtRunningCost = true;  // rows taking goods out carry the running cost at their place
  bool warehouseValues = true;  // a warehouse's stock at its stock rows' cost is worth what its ledger rows leave
  bool stockCostIsAverage = true;  // a stock row's cost price is the average its ledger rows leave
  bool layers = true;          // under FIFO the open layers add up to the book stock and the unmatched rest
  bool documents = true;       // approved documents' lines equal their ledger rows; others have none
  bool headers = true;         // a header's due is what its lines add up to
  bool monthRows = true;       // month rows equal what the rebuild makes from the ledger
  bool processorsAndLoans = true;  // material at a processor never below zero; loans never over-returned
  bool till = true;            // returns within what was sold; handovers neither overlap nor leave gaps
  bool names = true;           // every key names something that exists; codes and names are unique
};

QStringList CheckLedgers(const LedgerCheckOptions& options = {});
