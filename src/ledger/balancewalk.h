#pragma once
// Walks of the running balances from a row just appended (its date and id on), for the posting
// writers of the ledger library: the rows before it keep their balances, so the walk leaves them
// out. Everything else recomputes from a date (balances.h).
#include <QString>

// rowDate is the date the row was written with.
void RecalcPartnerBalancesFromRow(const QString& partner, const QString& type, qint64 rowId, const QString& rowDate);
void RecalcInvoiceBalancesFromRow(const QString& partner, const QString& type, qint64 rowId, const QString& rowDate);
void RecalcAccountBalancesFromRow(const QString& account, qint64 rowId, const QString& rowDate);
