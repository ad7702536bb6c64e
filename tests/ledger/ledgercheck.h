#pragma once
// An independent checker of the books: recomputes, from the ledger rows alone, the running
// stock, value and moving-average cost of every goods and warehouse, and the running balances
// of every partner, invoice account and cash account, and lists every figure that disagrees
// with what the posting routines wrote. It shares no code with them.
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
};

QStringList CheckLedgers(const LedgerCheckOptions& options = {});
