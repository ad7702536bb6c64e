#include "base/shiftlog.h"

#include <QByteArray>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Row {
  const char* date;
  qint64 id;
  double movement, balance;
  bool number = true;
};

}  // namespace

// The proof a shift gathers decides between moving the later rows by an amount and rewriting
// them all; a proof that holds where it should not leaves stale balances in the books.
TEST(ShiftProof, HoldsOnlyForNumbersInStepInTheLedgersOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::vector<Row> rows;
    bool inStep, ordered;
  } cases[] = {
      {"no rows", {}, true, true},
      {"in step", {{"2026-01-02", 5, 10, 110}, {"2026-01-02", 7, -30, 80}, {"2026-01-03", 2, 5, 85}}, true, true},
      {"off by a cent", {{"2026-01-02", 5, 10, 110.01}}, false, true},
      // at ten billion the sums of amounts round by some millionths, but a cent is still a fault
      {"the rounding at ten billion", {{"2026-01-02", 5, 1e10, 1e10 + 100}, {"2026-01-03", 6, 10.01, 1e10 + 110.01 + 4e-6}},
       true, true},
      {"a cent off at ten billion", {{"2026-01-02", 5, 1e10, 1e10 + 100}, {"2026-01-03", 6, 10, 1e10 + 110.01}}, false,
       true},
      {"within the rounding of sums", {{"2026-01-02", 5, 0.1, 100.1 + 1e-9}}, true, true},
      {"a balance that is no number", {{"2026-01-02", 5, 10, 0, false}}, false, true},
      {"a NaN movement", {{"2026-01-02", 5, nan, 110}}, false, true},
      {"an infinite balance", {{"2026-01-02", 5, 10, inf}, {"2026-01-03", 6, 0, inf}}, false, true},
      {"an earlier date after a later", {{"2026-01-03", 5, 10, 110}, {"2026-01-02", 6, 10, 120}}, true, false},
      {"the same date, a lower id", {{"2026-01-02", 7, 10, 110}, {"2026-01-02", 6, 10, 120}}, true, false},
      {"one row twice", {{"2026-01-02", 7, 10, 110}, {"2026-01-02", 7, 0, 110}}, true, false},
      // the database orders dates without letter case: "a" before "B"
      {"letters compared without case", {{"2026-01-02a", 9, 10, 110}, {"2026-01-02B", 3, 10, 120}}, true, true},
  };
  for (const auto& c : cases) {
    ShiftProof& p = StartShiftProof(100);
    for (const Row& r : c.rows) p.take(r.date, int(strlen(r.date)), r.id, r.movement, r.balance, r.number);
    const ShiftProof& last = LastShiftProof();
    EXPECT_EQ(last.inStep, c.inStep) << c.what;
    EXPECT_EQ(last.ordered, c.ordered) << c.what;
    EXPECT_EQ(last.holds(), c.inStep && c.ordered) << c.what;
    EXPECT_EQ(last.rows, long(c.rows.size())) << c.what;
    if (!c.rows.empty() && c.rows.back().number) EXPECT_EQ(last.previous, c.rows.back().balance) << c.what;
  }
  // a new proof starts afresh
  ShiftProof& p = StartShiftProof(0);
  EXPECT_TRUE(p.holds());
  EXPECT_EQ(p.rows, 0);
}

namespace {

struct Dated {
  QByteArray date;
  bool blob = false;
};

// Writes the rows in the given order (ids 1, 2, ...), each moving 10 and its balance in step in
// that order from 100, shifts them all by 5 with qw_shift, and answers whether the proof held
// and whether the rows are then in step in the database's own order (date, id).
std::pair<bool, bool> shiftRows(const std::vector<Dated>& rows, bool rowidOrder) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  RegisterShiftFunction(db);
  sqlite3_exec(db,
               "create table j (id integer primary key autoincrement, d text collate nocase, m numeric, b numeric);"
               "create index ix_j on j (d, id);",
               nullptr, nullptr, nullptr);
  // an update with a trigger visits its rows in id order, not in the index's
  if (rowidOrder) sqlite3_exec(db, "create trigger t_j after update on j begin select 1; end", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "insert into j (d, m, b) values (?, 10, ?)", -1, &ins, nullptr);
  double b = 100;
  for (const Dated& r : rows) {
    b += 10;
    if (r.blob)
      sqlite3_bind_blob(ins, 1, r.date.constData(), int(r.date.size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_text(ins, 1, r.date.constData(), int(r.date.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 2, b);
    EXPECT_EQ(sqlite3_step(ins), SQLITE_DONE);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  StartShiftProof(105);
  EXPECT_EQ(sqlite3_exec(db, "update j set b=qw_shift(5, d, id, m, b) where (d, id) > ('', 0)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const bool held = LastShiftProof().holds();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "select b from j order by d, id", -1, &q, nullptr);
  bool inStep = true;
  double previous = 105;
  while (sqlite3_step(q) == SQLITE_ROW) {
    const double balance = sqlite3_column_double(q, 0);
    if (std::fabs(balance - (previous + 10)) > 1e-9) inStep = false;
    previous = balance;
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return {held, inStep};
}

}  // namespace

// The proof trusts its own comparison of dates to tell the rows' order; where it compares two
// dates otherwise than the database does, an update visiting the rows in another order than the
// index's (one with a trigger goes by id) would pass a chain that is not in step in the ledger's
// order, and the stale balances would stay.
TEST(ShiftProof, ComparesDatesAsTheDatabaseOrdersThem) {
  const auto text = [](const char* s, int n = -1) { return Dated{QByteArray(s, n < 0 ? int(strlen(s)) : n)}; };
  const struct {
    const char* what;
    std::vector<Dated> rows;
    bool sound;  // in step in the database's order as written, and so to be passed
  } cases[] = {
      {"dates in order", {text("2026-01-02"), text("2026-01-02 10:00:00"), text("2026-01-03")}, true},
      {"letters without case, in order", {text("2026-01-02a"), text("2026-01-02B")}, true},
      {"letters without case, out of order", {text("2026-01-02B"), text("2026-01-02a")}, false},
      {"a later date first", {text("2026-01-05"), text("2026-01-03")}, false},
      // the database stops comparing at a zero byte and lets the length decide
      {"a zero byte in a date, in order", {text("x\0b", 3), text("x\0aa", 4)}, true},
      {"a zero byte in a date, out of order", {text("x\0aa", 4), text("x\0b", 3)}, false},
      // a date kept as bytes sorts after every text
      {"a date kept as bytes before a text", {Dated{"2026", true}, text("2026-01-05")}, false},
  };
  for (const auto& c : cases)
    for (const bool rowidOrder : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (rowidOrder ? ", visited by id" : ", visited by the index"));
      const auto [held, inStep] = shiftRows(c.rows, rowidOrder);
      EXPECT_TRUE(!held || inStep) << "passed a chain that is not in step in the ledger's order";
      EXPECT_EQ(inStep, c.sound);
      // a sound chain visited in the ledger's order is passed, not walked again
      if (c.sound) EXPECT_TRUE(held);
    }
}
