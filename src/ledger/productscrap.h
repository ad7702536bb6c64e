#pragma once
// Scrap of the products of an approved processing order line, outside any document flow:
// the line's scrapped quantity, one "bf" stock-ledger row dated with the order, the stock,
// the goods total, the month row and the FIFO layers; and its deletion, which takes back
// exactly what the scrap wrote. Each is one transaction.
#include <QString>

// Why qty cannot be scrapped from the product line ("" when it can); writes nothing.
QString ProductScrapRefusal(qint64 lineId, double qty);
// The shortage the scrap would leave in the current stock ("" when none), worded as
// CheckRowsStock words it: the window asks it where negative stock is allowed.
QString ProductScrapShortage(qint64 lineId, double qty);
// Scraps qty of the product line; returns the refusal ("" when done). Where negative stock is
// forbidden a shortage refuses inside the transaction.
QString PostProductScrap(qint64 lineId, double qty);
// Deletes the scrap of the product line; returns the refusal ("" when done).
QString DeleteProductScrap(qint64 lineId);
