#include "base/shiftlog.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How far a stored running balance may stray from its predecessor's plus its own movement and
// still count as in step: the rounding of sums of amounts, far below a cent, plus a few units
// of the last place of the figures added. Sums taken in another order (a walk's running sum
// from its start, a shift's balance plus amount) differ by that much, which at a balance of
// ten billion is more than a millionth; without it such a ledger would never be in step and
// every back-dated row would rewrite all its later rows.
constexpr double kInStep = 1e-6;
constexpr double kLastPlaces = 8 * std::numeric_limits<double>::epsilon();

ShiftProof& proof() {
  thread_local ShiftProof p;
  return p;
}

// Compares as the database's NOCASE collation does: ASCII letters without case, bytes otherwise,
// up to the shorter length or a zero byte in the first (where the collation stops and counts
// the rest equal), then the shorter first. Any other comparison could pass rows that came out
// of the ledger's order as in order.
int compareNoCase(const char* a, size_t na, const char* b, size_t nb) {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int(c); };
  const size_t n = na < nb ? na : nb;
  for (size_t i = 0; i < n; ++i) {
    const int x = lower(static_cast<unsigned char>(a[i])), y = lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

void ShiftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // a date that is no text (bytes sort after every text, NULL before it) is not compared as one
  // (asked before the text is read, which converts the value)
  const bool textDate = sqlite3_value_type(argv[1]) == SQLITE_TEXT;
  const char* date = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const int dateBytes = date ? sqlite3_value_bytes(argv[1]) : 0;
  const qint64 id = sqlite3_value_int64(argv[2]);
  const double movement = sqlite3_value_double(argv[3]);
  const int type = sqlite3_value_type(argv[4]);
  const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  const auto take = [&](double balance, bool isNumber) {
    ShiftProof& p = proof();
    p.take(date, dateBytes, id, movement, balance, isNumber);
    if (!textDate) p.ordered = false;
  };
  if (!number) {
    sqlite3_result_null(ctx);
    take(0, false);
    return;
  }
  // the sum SQLite's own balance+amount gives: whole numbers stay whole while they fit
  if (type == SQLITE_INTEGER && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    sqlite3_int64 s;
    if (!__builtin_add_overflow(sqlite3_value_int64(argv[4]), sqlite3_value_int64(argv[0]), &s)) {
      sqlite3_result_int64(ctx, s);
      take(double(s), true);
      return;
    }
  }
  const double balance = sqlite3_value_double(argv[4]) + sqlite3_value_double(argv[0]);
  sqlite3_result_double(ctx, balance);
  take(balance, true);
}

}  // namespace

void ShiftProof::take(const char* date, int dateBytes, qint64 id, double movement, double balance, bool number) {
  const size_t n = date ? size_t(dateBytes) : 0;
  if (rows > 0) {
    const int c = compareNoCase(lastDate_.data(), lastDate_.size(), date ? date : "", n);
    if (c > 0 || (c == 0 && id <= lastId_)) ordered = false;
  }
  ++rows;
  lastDate_.assign(date ? date : "", n);
  lastId_ = id;
  // written so that a balance or movement that is no number (NaN) fails as well
  const double scale = std::max({std::fabs(previous), std::fabs(movement), std::fabs(balance)});
  if (!number || !(std::fabs(balance - (previous + movement)) <= kInStep + kLastPlaces * scale)) inStep = false;
  previous = balance;
}

ShiftProof& StartShiftProof(double startBalance) {
  ShiftProof& p = proof();
  p = ShiftProof();
  p.previous = startBalance;
  return p;
}

const ShiftProof& LastShiftProof() { return proof(); }

void RegisterShiftFunction(sqlite3* db) {
  sqlite3_create_function_v2(db, "qw_shift", 5, SQLITE_UTF8, nullptr, &ShiftFunction, nullptr, nullptr, nullptr);
}
