/*
 * Adapts purchase receipts to the shared schedule. PurchaseScheduleKind describes the tables,
 * columns and texts, and the other functions pass that description on with their arguments, so the
 * statements and changes themselves are made by the schedule functions. The two list functions
 * first fetch a statement with its values and then open the caller's query with them.
 */
#include "purchasing/purchaseplan.h"

#include "base/datamodule.h"

const TScheduleKind& PurchaseScheduleKind() {
  // Built once, on the first call, and kept until the program ends, so callers may hold on to the
  // reference.
  static const TScheduleKind k = [] {
    TScheduleKind s;
    s.prefix = QStringLiteral("CJ");
    s.headTable = QStringLiteral("tzb_jhd");
    s.headKey = s.lineKey = QStringLiteral("j_sn");
    s.lineTable = QStringLiteral("tzb_jhsp");
    s.dateCol = QStringLiteral("j_jhrq");
    s.partnerCol = QStringLiteral("ghs_sn");
    s.partnerTable = QStringLiteral("tzb_ghsxx");
    s.partnerName = QStringLiteral("ghs_name");
    // The same column serves the line and the sum here, so a change of one quantity column has to
    // reach both fields.
    s.qty = s.sumQty = QStringLiteral("jh_sl");
    s.done = s.sumDone = QStringLiteral("jh_rksl");
    s.cancelled = s.sumCancelled = QStringLiteral("jh_qxsl");
    // The expected arrival date of a line is kept in t_ph.
    s.dueDate = QStringLiteral("t_ph");
    s.columns = QStringLiteral("d.j_jhrq, l.t_scrq");
    s.keyCols = {QStringLiteral("p.gl_djh")};
    s.dueCaption = QStringLiteral("到货日期：");
    s.dueHint = QStringLiteral("只修改当前商品的到货日期");
    s.askReopen = QStringLiteral("您的操作将恢复该单据的排单，确定恢复吗？");
    s.reopenNeedsRight = false;  // putting a receipt back is open to everyone using the window
    return s;
  }();
  return k;
}

namespace {
// Filled by position: the supplier goes third and the receipt number last.
TScheduleFilter PurchaseScheduleFilter(const TPlanFilter& f) { return {f.from, f.to, f.supplierSn, f.number}; }
}  // namespace

void OpenPurchasePlan(TQuery& q, const TPlanFilter& f) {
  const TScheduleSql s = ScheduleOpenSql(PurchaseScheduleKind(), PurchaseScheduleFilter(f));
  OpenQuery(q, s.sql, s.params);
}

void OpenPurchasePlanHistory(TQuery& q, const TPlanFilter& f, bool summary) {
  const TScheduleSql s = ScheduleHistorySql(PurchaseScheduleKind(), PurchaseScheduleFilter(f), summary);
  OpenQuery(q, s.sql, s.params);
}

bool MovePurchasePlan(qint64 planId, bool up) { return MoveSchedule(PurchaseScheduleKind(), planId, up); }

void SetPurchasePlanNote(const QString& number, const QString& note, qint64 lineId, const QString& expected) {
  TScheduleNote n;
  n.number = number;
  n.note = note;
  n.lineId = lineId;
  n.dueDate = expected;
  SetScheduleNote(PurchaseScheduleKind(), n);
}

void SetPurchasePlanOff(qint64 planId, bool off) {
  off ? TakeScheduleOff(PurchaseScheduleKind(), planId) : ReopenSchedule(PurchaseScheduleKind(), planId);
}
