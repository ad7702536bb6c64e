// The trade driver with a year-end settlement in the middle of its run, under average costing
// and FIFO: pending returns of settled sales and receipts, sales, receipts, collections and
// payments wait across it; the book check holds before and after it, and every later step
// leaves exactly the figures the same run leaves without the settlement.
#include "ledger/tradedriver.h"
#include "shell/settle.h"

namespace {

// One run of a driver, with the settlement at its settle step or without it: the figures each
// later step left.
template <class Driver, class Variant>
QStringList SettleRun(const Variant& v, bool settled, int steps) {
  Driver books(v);
  if (settled) books.settle = [](const QDate& cut) { RunSettlement(cut, QDate(2025, 6, 1)); };
  SCOPED_TRACE(settled ? "with the settlement" : "without the settlement");
  books.run(steps);
  EXPECT_GT(books.approvals, steps / 3);
  if (settled) EXPECT_GT(RowCount("tzb_nj"), 0);
  return books.trace;
}

// Each variant run without and with the settlement: more than `minTrace` later figures, the same
// in both runs.
template <class Driver, class Variant, size_t N>
void ExpectSettlementChangesNothingLater(const Variant (&variants)[N], int steps, int minTrace) {
  for (const Variant& v : variants) {
    SCOPED_TRACE(VariantTrace(v));
    const QStringList without = SettleRun<Driver>(v, false, steps);
    if (::testing::Test::HasFatalFailure()) return;
    const QStringList with = SettleRun<Driver>(v, true, steps);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(with.size(), without.size());
    ASSERT_GT(with.size(), minTrace);
    for (qsizetype i = 0; i < with.size(); ++i)
      ASSERT_EQ(with[i].toStdString(), without[i].toStdString()) << "trace entry " << i;
  }
}

TEST(RandomTradeSettled, LaterStepsGoOnAsWithoutTheSettlement) {
  const TradeVariant variants[] = {
      {"average, negative stock allowed, settled", false, true, false, DriverSeed(9601u), 24},
      {"average, negative stock forbidden, settled", false, false, false, DriverSeed(9701u), 30},
      {"FIFO, negative stock forbidden, settled", true, false, false, DriverSeed(9801u), 24},
      {"FIFO, negative stock forbidden, settled late", true, false, false, DriverSeed(9901u), 36},
      {"FIFO, negative stock allowed, settled", true, true, false, DriverSeed(9931u), 28},
  };
  ExpectSettlementChangesNothingLater<RandomTrade>(variants, 50, 5);
}

}  // namespace

// The stock driver with a year-end settlement in the middle of its run: receipts, sales (some
// with goods still to issue), transfers, losses, overflows, counts, splits and bundles pending
// across it, under average costing and FIFO, negative stock allowed and forbidden.
#include "ledger/stockdriver.h"

namespace {

TEST(RandomStockSettled, LaterStepsGoOnAsWithoutTheSettlement) {
  const StockVariant variants[] = {
      {"average, negative stock allowed, settled", false, false, true, DriverSeed(9611u), 27, false, false, 40},
      {"FIFO, negative stock forbidden, settled", true, false, false, DriverSeed(9711u), 27, false, false, 40},
      {"FIFO, separate issue, negative stock allowed, settled", true, true, true, DriverSeed(9811u), 27, false, false, 50},
      {"average, separate issue, three months, settled in the second", false, true, false, DriverSeed(9911u), 85, false,
       false, 60},
      {"FIFO, three months with their rows made ahead, negative stock allowed, settled", true, false, true,
       DriverSeed(9921u), 85, true, false, 70},
  };
  ExpectSettlementChangesNothingLater<RandomStock>(variants, 120, 20);
}

}  // namespace
