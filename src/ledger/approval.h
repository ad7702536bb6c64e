#pragma once
// The approval pattern shared by the documents with a header and draft lines.
#include <QString>
#include <functional>

#include <QList>
#include <QPair>
#include <QStringList>

// Separates drafts that several operators saved under one number (kinds CJ, CT, XS, XT and the
// orders CD, XD; any other kind changes nothing). With keepHeaderId the header being approved keeps its number
// (or, when another operator's document with that number is approved already, moves to a new
// one) and every other operator's pending header moves, with all of that operator's lines,
// to a new number. With keepHeaderId, draft lines of another operator who saved no header of
// the number (a draft begun under the same number before this document was saved) move, whole,
// to a new number as well, so that the approval never posts them; lines of the kept header's
// operator and of the approver (who may have edited a line of the pending document) stay.
// Returns the number that the kept header carries afterwards.
QString RenumberConflictingDrafts(const QString& docNo, const QString& kind, qint64 keepHeaderId = 0,
                                  const QString& approver = {});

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

// The line figures a trade entry dialog refuses, refused again by the approval inside its
// transaction (lines also arrive by pending-line edits, imports and a second workstation): a
// document without lines, a quantity that is empty or 0 at the quantity decimals or below, and
// a price that is empty or below 0. The pseudo goods' lines (discount, rounding) are left out.
// qtyDecimals: the decimals the lines' quantities are kept at (-1: the quantity decimals); a
// till receipt keeps a scale's weight at the stock's decimals (TradeLineQtyDecimals).
void RequireTradeLineFigures(const QString& lineTable, const QString& numberCol, const QString& docNo,
                             const QString& qtyCol, const QString& priceCol, int qtyDecimals = -1);
// The decimals a sale's or return's line quantities are judged at: a till receipt's at the
// stock's decimals (the till keeps the weight a scale printed or an amount bought, 0.003 kg,
// and moves the stock by it), any other document's at the quantity decimals.
int TradeLineQtyDecimals(const QString& docNo);
// As qtyDecimals of the two routines around: TradeLineQtyDecimals' rule, judged inside the
// statement that reads the lines.
constexpr int kTillOrQtyDecimals = -2;
// The same rule for a line of several quantities and typed prices (an exchange's goods out and
// back, a loan's rent and deposit): no quantity below 0 at the quantity decimals and at least
// one above it, and no price (column, caption) empty or below 0.
void RequireLineFigures(const QString& lineTable, const QString& numberCol, const QString& docNo,
                        const QStringList& qtyCols, const QList<QPair<QString, QString>>& priceCols,
                        int qtyDecimals = -1);

// The partner of a money document or invoice, a customer (type "kh") or a supplier ("ghs"): the
// refusal when sn is empty or names none that exists (its ledger and cash rows would belong to
// nobody), "" when it exists.
QString MissingPartnerRefusal(const QString& type, const QString& sn, const QString& docNo);

// The customer (kh_sn) or supplier (ghs_sn) a header names must exist when it is approved:
// a partner deleted or never entered leaves nothing to post its account to. The refusal, or ""
// when the header names none or one that exists. Every approval of a header with a partner
// column calls it inside its own transaction.
QString UnknownPartnerRefusal(const QString& headerTable, qint64 headerId, const QString& number);
// The same, thrown.
void RequireKnownPartner(const QString& headerTable, qint64 headerId, const QString& number);
