/*
 * Describes sales scheduling as one TScheduleKind and runs each operation on it through the shared
 * schedule functions. SalesScheduleKind supplies the tables, columns and message texts, and the
 * functions below pass it on together with the caller's ids, filter or note. Rules special to
 * sales therefore belong in that description, while a change in the shared functions also reaches
 * the other kinds that use them.
 */
#include "production/xspclogic.h"
#include "ledger/productionpost.h"

const TScheduleKind& SalesScheduleKind() {
  // Filled on the first call and kept until the program ends, so callers may hold the reference.
  static const TScheduleKind k = [] {
    TScheduleKind s;
    s.prefix = QStringLiteral("XS");
    s.headTable = QStringLiteral("tzb_lsxsd");
    s.lineTable = QStringLiteral("tzb_lsxssp");
    s.headKey = s.lineKey = QStringLiteral("gl_djh");
    s.dateCol = QStringLiteral("ls_xsrq");
    s.partnerCol = QStringLiteral("kh_sn");
    s.partnerTable = QStringLiteral("tzb_khxx");
    s.partnerName = QStringLiteral("kh_name");
    s.qty = QStringLiteral("ls_sl");
    s.done = QStringLiteral("ls_cksl");
    s.cancelled = QStringLiteral("ls_qxsl");
    s.sumQty = QStringLiteral("lssl");
    s.sumDone = QStringLiteral("cksl");
    s.sumCancelled = QStringLiteral("qxsl");
    s.closedFlag = QStringLiteral("ls_dhbz");
    s.dueDate = QStringLiteral("t_yjrq");
    // The prefixes p, d and l are table aliases, which the query built from these strings has to
    // define.
    s.columns = QStringLiteral("p.jg_ddbh, d.ls_xsrq, l.t_jhrq, d.ls_fdmc");
    s.keyCols = {QStringLiteral("p.gl_djh"), QStringLiteral("d.ls_fdmc")};
    s.orderCodeCol = QStringLiteral("jg_ddbh");
    s.orderNoCol = QStringLiteral("ls_fdmc");
    // A production plan made for the number follows it with the processing that fills it, so
    // that its progress stays what the approved processing under its number produced.
    s.orderNoFollowers = {{QStringLiteral("tzb_scjgdlb"), QStringLiteral("jg_zzdh")},
                          {QStringLiteral("tzb_wfjgd"), QStringLiteral("wf_zzdh")},
                          {QStringLiteral("tzb_plan"), QStringLiteral("jg_ddh")}};
    s.orderNoRenamed = [](const QString& newNo) { RecomputePlanProgressForOrder(newNo); };
    s.noRightText = kSalesPlanNoRight;
    s.dueCaption = QStringLiteral("交货日期：");
    s.dueHint = QStringLiteral("只修改当前商品的交货日期");
    s.askReopen = QStringLiteral("您的操作将恢复该单据的排单，\r\n\r\n在销售排单中继续排单！确定恢复吗？");
    s.reopenOnlyLines = QStringLiteral("恢复排单操作只能在“明细表”进行。");
    return s;
  }();
  return k;
}

namespace xspc_detail {
// Filled by position: customer and key change places here, since the window gives the key third
// and the customer fourth.
TScheduleFilter salesScheduleFilter(const TSalesPlanFilter& f) { return {f.from, f.to, f.customerSn, f.key}; }
}  // namespace xspc_detail

TSalesPlanSql SalesPlanSql(const TSalesPlanFilter& f) {
  return ScheduleOpenSql(SalesScheduleKind(), xspc_detail::salesScheduleFilter(f));
}

TSalesPlanSql SalesPlanHistorySql(const TSalesPlanFilter& f, bool summary) {
  return ScheduleHistorySql(SalesScheduleKind(), xspc_detail::salesScheduleFilter(f), summary);
}

// An empty result means editing is allowed.
QString SalesPlanEditRefusal() { return ScheduleMayEdit(SalesScheduleKind()) ? QString() : kSalesPlanNoRight; }

bool MoveSalesPlan(qint64 planId, bool up) { return MoveSchedule(SalesScheduleKind(), planId, up); }
void TakeSalesPlanOff(qint64 planId) { TakeScheduleOff(SalesScheduleKind(), planId); }
void CloseSalesPlanLine(qint64 lineId) { CloseScheduleLine(SalesScheduleKind(), lineId); }
void ReopenSalesPlan(qint64 planId) { ReopenSchedule(SalesScheduleKind(), planId); }

void SetSalesPlanNote(const TSalesPlanNote& n) {
  // Also filled by position: the old order number has to stay ahead of the new one.
  SetScheduleNote(SalesScheduleKind(),
                  {n.number, n.lineId, n.oldOrderNo, n.orderNo, n.orderCode, n.note, n.deliveryDate});
}
