#pragma once
// What the stock documents' line work does alike (loss/overflow, split/bundle, transfer): the
// staged rows handed to a document, and one changed line written to a draft or to a pending
// document. No widgets.
#include <QString>
#include <QVariantList>
#include <functional>

struct TDocSpec;

// Hands the operator's staged rows to a document through copy(number): the entry tab's number
// through AddUnderNumber, or (pending) the pending document of that number, with the pending
// right, while it is still pending. The number the lines carry; empty when refused.
QString TakeStagingInto(const TDocSpec& spec, bool pending, const QString& number, const QString& date,
                        const std::function<void(const QString& number)>& copy);

// Writes one changed line of lineTable through the line gate: a draft line of the operator in
// its own transaction, or (pending) a line of the pending document of that number, with the
// pending right; the header follows. set(op, values) gives the columns written ("a=?, b=?")
// with their values, stamping op as the operator when given. A line that is no longer the
// draft's or that pending document's is left alone and refused ("该商品已被删除！" / the
// document gone). False when the right is missing or the line was refused.
bool WriteStockDocLine(const TDocSpec& spec, bool pending, const QString& number, const QString& lineTable, qint64 rowId,
                       const std::function<QString(const QString* op, QVariantList& values)>& set);
