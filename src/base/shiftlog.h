#pragma once
// qw_shift(amount, date, id, movement, balance), the SQL function a running-balance ledger moves
// its later rows by in one pass of an update: it gives the balance moved by the amount (NULL for
// a balance that is no number, as '' + 25 would read as 25) and notes each row it moved, so the
// writer can prove the rows were in step without the update handing every row back.
#include <QString>

#include <vector>

struct sqlite3;

struct ShiftedRow {
  QString date;
  qint64 id = 0;
  double movement = 0;
  double balance = 0;  // after the move
  bool number = false;  // the balance was a number
};

// The rows the last updates moved (this thread's); the writer clears it before its update.
std::vector<ShiftedRow>& ShiftedRows();

void RegisterShiftFunction(sqlite3* db);
