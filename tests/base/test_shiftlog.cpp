#include "base/shiftlog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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
