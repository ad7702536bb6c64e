#include "ledger/stockdriver.h"

TEST(RandomStock, ShuffledStockDocumentsKeepTheBooksWhole) {
  const StockVariant variants[] = {
      {"average, negative stock allowed", false, false, true, DriverSeed(8801u)},
      {"FIFO, negative stock forbidden", true, false, false, DriverSeed(8802u)},
      {"average, separate issue, negative stock forbidden", false, true, false, DriverSeed(8803u)},
      {"FIFO, separate issue, negative stock allowed", true, true, true, DriverSeed(8804u)},
      // Across three months: back-dated documents and cancels reach the months after theirs.
      {"average, three months, negative stock allowed", false, false, true, DriverSeed(8805u), 85},
      {"FIFO, three months with their rows made ahead, negative stock forbidden", true, false, false, DriverSeed(8806u), 85,
       true},
      {"average, fixed cost price, separate issue, three months, negative stock allowed", false, true, true,
       DriverSeed(8807u), 85, false, true},
      {"FIFO, fixed cost price, negative stock forbidden", true, false, false, DriverSeed(8808u), 27, false, true},
  };
  // A refused approval must leave the books as they were: the run as a whole meets some (one
  // variant's sequence, negative stock allowed, may well meet none).
  int refusals = 0;
  for (const StockVariant& v : variants)
    DriveVariant<RandomStock>(v, 150, 60, 10, [&](const RandomStock& books) { refusals += books.refusals; });
  EXPECT_GT(refusals, 0);
}
