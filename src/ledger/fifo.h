#pragma once
// First-in-first-out cost layers (CostMethod "1"). Inbound approvals write one layer per line
// into tzb_rklist; outbound approvals take their quantities from the oldest open layers and
// record each piece in tzb_cklist; cancelling an outbound document gives its pieces back.
#include <QString>
#include <QStringList>

// One outbound line of a document: its quantity of the goods out of the warehouse, its kind's
// code (the matches' gl_flag), its link (the matches' ckid) and date. A purchase return takes
// first from the layers of the receipt it returns to, a production return from the production
// layers (code sc); the rest, as every other line, from the open layers of the goods.
struct FifoTake {
  QString goods, warehouse;
  double quantity = 0;
  QString code;
  qint64 link = 0;
  QString date;
  enum class First { None, Receipt, ProductionLayers } first = First::None;
  QString sourceReceipt;
};
// Matches the document's lines, in their order, as ConsumeFifoLots and its two variants match
// them one after the other, with the same pieces; the layers of all the lines are read by one
// statement and the pieces written by a few.
void ConsumeFifoLotsOfLines(const QString& docNo, const QList<FifoTake>& takes);

// ConsumeFifoLotsOfLines for the rows linesSql selects, in its order: goods, warehouse,
// quantity and link, each of the code and date given.
void ConsumeFifoLotsOfRows(const QString& docNo, const QString& linesSql, const QVariantList& params,
                           const QString& code, const QString& date, FifoTake::First first = FifoTake::First::None);

// Matches the quantity against the open layers of the goods, first in the warehouse, then in
// every warehouse. For code "xs" the sales line (id2 = link) gets its FIFO cost; a rest that
// no layer covers is costed at that line's own cost price.
void ConsumeFifoLots(const QString& docNo, const QString& goods, const QString& warehouse, double quantity,
                     const QString& code, qint64 link, const QString& date);
// A purchase return takes first from the layers of the receipt it returns to.
void ConsumeFifoLotsForPurchaseReturn(const QString& docNo, const QString& goods, const QString& warehouse,
                                      double quantity, const QString& sourceReceipt, qint64 link,
                                      const QString& date);
// A production return takes first from the production layers (code sc).
void ConsumeFifoLotsForProductionReturn(const QString& docNo, const QString& goods, const QString& warehouse,
                                        double quantity, const QString& code, qint64 link, const QString& date);
// Gives the document's matched quantities back to their layers and deletes its matches.
void ReleaseFifoLots(const QString& docNo);
// The layers of a stock document (loss, overflow, count, split, bundle): each of its rows of
// the codes that takes goods out consumes the oldest open layers as a sale does, each that
// brings goods in opens a layer at the unit cost its row books (the row's id links both).
// Layers and matches of an earlier approval are taken back first. Nothing without FIFO.
void PostStockDocumentLayers(const QString& docNo, const QStringList& codes);
// The layer of an opening-stock row (code qc, no document number; the row's id links it): opened
// at the row's unit cost for its quantity, brought to a corrected quantity and cost (less what
// matches took from it), and gone with the row or its quantity. Nothing without FIFO.
void SyncOpeningLayer(qint64 rowId);
// The first document whose FIFO matches took from an opening layer of the goods in the
// warehouse (empty when none did): such an entry can be neither corrected nor deleted, as its
// matches would then cost goods that no longer stand or at a cost that no longer holds.
QString OpeningLayerTakenBy(const QString& goods, const QString& warehouse);
// Under FIFO, whether the goods in the warehouse holds a row a year-end settlement carried
// forward (its note "数据结算结转", empty when not or without FIFO). The stock it carries stands
// in the settled receipts' layers, which stay: corrected, it would open a layer for the same goods
// again; deleted, it would leave those layers open against no stock. Such an entry can be neither
// corrected nor deleted under FIFO (under average costing it carries figures only).
QString CarriedRowUnderFifo(const QString& goods, const QString& warehouse);
