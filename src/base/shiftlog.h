#pragma once
// qw_shift(amount, date, id, movement, balance), the SQL function a running-balance ledger moves
// its later rows by in one pass of an update: it gives the balance moved by the amount (NULL for
// a balance that is no number, as '' + 25 would read as 25) and proves, row by row as the update
// visits them, that the rows were in step (each balance its predecessor's plus its own
// movement), so the writer learns it without the update handing every row back.
#include <QtGlobal>

#include <string>

struct sqlite3;

// The proof a shift gathers. The rows must come in the ledger's order (date, then id; dates
// compared without letter case, as the database compares them); a row out of that order leaves
// the proof unordered and the writer walks the rows instead.
struct ShiftProof {
  double previous = 0;  // the balance the next row must build on
  bool inStep = true;
  bool ordered = true;
  long rows = 0;
  // One row as it stands after the move: its date, id, own movement and balance.
  void take(const char* date, int dateBytes, qint64 id, double movement, double balance, bool number);
  bool holds() const { return inStep && ordered; }

private:
  std::string lastDate_;
  qint64 lastId_ = 0;
};

// This thread's proof, started from the balance of the row before the first one to come.
ShiftProof& StartShiftProof(double startBalance);
const ShiftProof& LastShiftProof();

void RegisterShiftFunction(sqlite3* db);
