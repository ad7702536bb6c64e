// A seeded random sequence of trade and money documents (receipts, sales, customer returns of
// what a sale sold, supplier returns, collections, payments), many back-dated, approved,
// cancelled and approved again in shuffled order, with FIFO on and off and negative stock
// allowed and forbidden. After every step the whole book check must be clean, and a refused
// approval or cancellation must leave the database as it was. Probes hand an approval lines
// whose quantity is not a real, positive figure: each must be refused without a write.
#include "ledger/tradedriver.h"

namespace {

void RunTrade(const TradeVariant& v, int steps) { DriveVariant<RandomTrade>(v, steps, steps / 3, 0); }

}  // namespace

TEST(RandomTrade, ShuffledTradeAndMoneyDocumentsKeepTheBooksWhole) {
  const TradeVariant variants[] = {
      {"average, negative stock allowed", false, true, false, DriverSeed(9101u)},
      {"average, negative stock forbidden", false, false, false, DriverSeed(9201u)},
      {"FIFO, negative stock allowed", true, true, false, DriverSeed(9301u)},
      {"FIFO, negative stock forbidden", true, false, false, DriverSeed(9401u)},
  };
  for (const TradeVariant& v : variants) RunTrade(v, 50);
}

TEST(RandomTrade, ApprovalsRefuseQuantitiesThatAreNotRealPositiveFigures) {
  RunTrade({"average, figure probes", false, true, true, DriverSeed(9501u)}, 50);
}
