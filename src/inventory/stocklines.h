#pragma once
// What the stock documents' line work does alike (loss/overflow, split/bundle, transfer): the
// staged rows handed to a document, and one changed line written to a draft or to a pending
// document. No widgets.
#include <QString>
#include <functional>

struct TDocSpec;

// Hands the operator's staged rows to a document through copy(number): the entry tab's number
// through AddUnderNumber, or (pending) the pending document of that number, with the pending
// right, while it is still pending. The number the lines carry; empty when refused.
QString TakeStagingInto(const TDocSpec& spec, bool pending, const QString& number, const QString& date,
                        const std::function<void(const QString& number)>& copy);

// Writes one changed line of lineTable: a draft line in its own transaction, or (pending) a
// line of the pending document of that number, with the pending right, while the document is
// pending and the line still its own; the header follows. write(op) updates the row, stamping
// op as its operator when given. False only when the right is missing (refusal shown).
bool WriteStockDocLine(const TDocSpec& spec, bool pending, const QString& number, const QString& lineTable, qint64 rowId,
                       const std::function<bool(const QString* op)>& write);
