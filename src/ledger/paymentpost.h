#pragma once
// Approval of collections (SK, money from a customer) and payments (FK, money to a supplier):
// the partner-ledger row, the round-off given up as a reduction of the receivable or payable
// (with a pseudo-goods stock-ledger row for the statistics), the approval mark, the cash
// journal row and the running balances.
#include <QString>

// Both run in one transaction (joining the caller's); the caller has checked that the
// document is not approved yet.
void PostCollection(const QString& docNo);
void PostPayment(const QString& docNo);

// Approval entry points: refuse a document that is missing or approved already, then post it
// in one transaction.
void ApproveCollection(const QString& docNo);
void ApprovePayment(const QString& docNo);
