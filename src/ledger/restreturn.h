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
// After a rest return of the warehouse was posted: its sources' rest is closed, so the
// warehouse's month rows from the earliest source's month on take what the ledger holds (the
// months between the source and the return held the current stock while the rest was open).
// Does nothing when the return holds no rest lines. Runs inside the caller's transaction.
void FollowRestSourcesInMonths(const QString& kind, const QString& docNo, const QString& warehouse);

// A customer return copied line by line from an approved sale (a whole return) may come while
// goods issue is on and the sale is not (wholly) issued. The unissued part of a line never
// left the warehouse: it returns to the book stock only, and the sale stops offering it for
// issue (its cancelled quantity ls_qxsl grows by it).
// Takes the unissued part of the sale line (sale number, line key id2, goods) for a return
// line of qty (line unit) into the warehouse: returns that part, 0 when the sale line has no
// open rest or the sale is of another warehouse.
double TakeUnissuedRest(const QString& sale, const QVariant& lineKey, const QString& goods, double qty,
                        const QString& warehouse);
// After the approval of such a return was cancelled: the sales get back the rests its ledger
// rows took (gl_qxsl). Runs inside the caller's transaction, before the ledger rows go.
void ReopenUnissuedRests(const QString& returnNo);
// The sale's mark of having nothing left to issue (ls_crk) from its lines' open rests.
void MarkSaleIssueState(const QString& sale);
