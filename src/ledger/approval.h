#pragma once
// The approval pattern shared by the documents with a header and draft lines.
#include <QString>
#include <functional>

#include <QStringList>

// Approves the header of the kind with the given id in one transaction: renumbers drafts that
// clash with it, refuses a warehouse of the header that does not exist and a line whose goods
// do not, runs the stock check when the kind is checked on approval, marks the header
// approved, deletes stray pending headers of its number and calls post(number).
// warehouseCols are the header's warehouse columns (a transfer has two: source, then target);
// every one must name a warehouse, and the stock is checked in the first. handlerCol, when
// given, is the header's handler column, which must name a staff row.
// Returns the number the document carries.
QString ApproveDocument(const QString& kind, qint64 headerId, const QString& approver, bool checkStock,
                        const std::function<void(const QString&)>& post,
                        const QStringList& warehouseCols = {QStringLiteral("ck_sn")},
                        const QString& handlerCol = {});

// The customer (kh_sn) or supplier (ghs_sn) a header names must exist when it is approved:
// a partner deleted or never entered leaves nothing to post its account to. The refusal, or ""
// when the header names none or one that exists. Every approval of a header with a partner
// column calls it inside its own transaction.
QString UnknownPartnerRefusal(const QString& headerTable, qint64 headerId, const QString& number);
// The same, thrown.
void RequireKnownPartner(const QString& headerTable, qint64 headerId, const QString& number);
