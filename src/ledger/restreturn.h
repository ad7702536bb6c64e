#pragma once
// Returns booked by cancelling what was never moved: the unissued rest of an approved sale
// (customer return XT) or the rest of an approved purchase receipt that never arrived
// (purchase return CT). Their lines name the source document (gl_djh2) and source line (id2)
// and carry a fixed remark. The sale or receipt booked the whole quantity in the stock ledger
// and book stock, but the goods never passed the warehouse door: posting and un-posting such
// a return move the book stock only, never the current stock kc_sl or the goods total g_kc.
#include <QString>
#include <QVariant>

// The remark of a rest line: "取消出库" for XT, "取消入库" for CT.
QString RestReturnRemark(const QString& kind);
// True when the line (its remark and source number) is a rest line of the kind.
bool IsRestReturnLine(const QString& kind, const QString& remark, const QString& source);
// True when the return document holds rest lines.
bool IsRestReturn(const QString& kind, const QString& docNo);
// After the approval of a rest return was cancelled: the source lines get back the quantities
// the return had cancelled (never below 0), every source header that is open again is marked
// open (ls_crk / j_crk 0), and the return loses its rest marks (the lines' remark, source
// number and id2, the header's note): approved again it is an ordinary return. Runs inside
// the caller's transaction.
void ReopenRestSources(const QString& kind, const QString& docNo);

// The rows (select g, c, s) of what cancelling the return docNo of the kind takes out of the
// current stock beyond its own goods, and their values: the rest it reopens (a rest line's, or
// the unmoved part another line took) is taken first by the other approved returns of its
// lines, whose goods came through the door (customer returns): up to the reopened rest, what
// those returns brought in no longer stands in the current stock. Nothing for a purchase
// return (a reopened receipt rest gives current stock back). Empty when none.
QString ReopenedRestStockRows(const QString& kind, const QString& docNo, QVariantList& params);

// A return copied line by line from an approved source (a customer return from a sale, a
// purchase return from a receipt) may come while goods issue or stock-in is on and the source
// has not (wholly) moved its goods. The unmoved part of a line never passed the warehouse door:
// it leaves (or returns to) the book stock only, and the source stops offering it for its goods
// movement (its cancelled quantity ls_qxsl / jh_qxsl grows by it). The ledger row of such a
// return line carries that part in gl_qxsl and the source line key in id2.
// Takes the unmoved part of the source line (source number, line key id2, goods) for a return
// of the kind ("XT" or "CT") of qty (the return line's unit; baseQty its base quantity) into
// the warehouse: returns that part in the return line's unit, 0 when the source line has no
// open rest or the source is of another warehouse. The two lines may be in different units of
// the goods: the part is counted in base units, and the source's cancelled quantity grows by
// it read in the source line's unit.
double TakeUnmovedRest(const QString& kind, const QString& source, const QVariant& lineKey, const QString& goods,
                       double qty, double baseQty, const QString& warehouse);
// After the approval of such a return was cancelled: the sources get back the rests its ledger
// rows took (gl_qxsl), which the other returns against their lines take first. Runs inside the caller's transaction, before the ledger rows go.
void ReopenUnmovedRests(const QString& kind, const QString& returnNo);
// The source's mark of having nothing left to move (ls_crk / j_crk) from its lines' open rests.
void MarkSourceMoveState(const QString& kind, const QString& source);
// After a cancel that reopened what a source had moved (a goods issue, a stock-in, a rest
// return): the approved returns into the source's warehouse count against what never moved
// first, as they do when they are approved. Each line's cancelled quantity grows to what those
// returns take of its unmoved part (in base units, read in the line's unit); the part of their
// ledger rows that came through the door now stands for that rest (gl_qxsl), and the current
// stock no longer holds it. The source's moved mark follows. Runs inside the caller's transaction.
// The return `exceptReturn` (being cancelled) counts for nothing.
void RecountReturnedRests(const QString& kind, const QString& sourceNo, const QString& exceptReturn = {});
