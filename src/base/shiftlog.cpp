#include "base/shiftlog.h"

#include <sqlite3.h>

std::vector<ShiftedRow>& ShiftedRows() {
  thread_local std::vector<ShiftedRow> rows;
  return rows;
}

namespace {
void ShiftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ShiftedRow r;
  const unsigned char* d = sqlite3_value_text(argv[1]);
  r.date = QString::fromUtf8(reinterpret_cast<const char*>(d), d ? sqlite3_value_bytes(argv[1]) : 0);
  r.id = sqlite3_value_int64(argv[2]);
  r.movement = sqlite3_value_double(argv[3]);
  const int type = sqlite3_value_type(argv[4]);
  r.number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  if (r.number) {
    // the sum SQLite's own balance+amount gives: whole numbers stay whole while they fit
    if (type == SQLITE_INTEGER && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
      sqlite3_int64 s;
      if (!__builtin_add_overflow(sqlite3_value_int64(argv[4]), sqlite3_value_int64(argv[0]), &s)) {
        r.balance = double(s);
        sqlite3_result_int64(ctx, s);
        ShiftedRows().push_back(std::move(r));
        return;
      }
    }
    r.balance = sqlite3_value_double(argv[4]) + sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, r.balance);
  } else {
    sqlite3_result_null(ctx);
  }
  ShiftedRows().push_back(std::move(r));
}
}  // namespace

void RegisterShiftFunction(sqlite3* db) {
  sqlite3_create_function_v2(db, "qw_shift", 5, SQLITE_UTF8, nullptr, &ShiftFunction, nullptr, nullptr, nullptr);
}
