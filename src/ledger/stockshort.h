#pragma once
// Stock checks of goods that leave a warehouse outside a kind's own lines: the rows of a
// cancellation, a bundle's lines in their own warehouses, a product scrap.
#include <QString>
#include <QVariantList>

// The stock check of CheckDocStock (stockpost.h) for goods that leave by the rows a statement
// selects, each from a warehouse of its own: columns g (goods), c (warehouse) and s (quantity
// leaving the current stock), summed
// per goods and warehouse. Empty when every stock row holds them (a goods without one holds 0),
// otherwise the message naming the first goods that falls short, worded as the goods issue's:
// a question when AllowZeroStockOut is on, a refusal otherwise. What writes such rows asks it
// before its transaction (AskStockShortage) and refuses it again inside when negative stock is
// forbidden, as sales do.
QString CheckRowsStock(const QString& rows, const QVariantList& params);
// Before a transaction, with a shortage CheckDocStock or CheckRowsStock found: true when there
// is none, or when negative stock is allowed and the operator answers Yes; otherwise the
// refusal is shown and false comes back.
bool AskStockShortage(const QString& shortage);
