/*
 * Builds the scheduling list queries and carries out the changes to a schedule, with all table and
 * column names taken from the kind. The two list functions join column, join, state and filter
 * fragments into one statement; its placeholders are positional, so the parameter list must follow
 * the order of the fragments in the text. Each change opens a transaction, checks the edit right
 * inside it, writes and commits last, so an early return or an exception leaves it uncommitted.
 */
#include "document/schedule.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "platform/apperror.h"

// Table and column names below come from the kinds' descriptions in code, never from input.
namespace schedule_detail {

// An empty quantity counts as 0; a null would make the comparisons and differences built on it
// null as well.
QString lineCol(const QString& c) { return QStringLiteral("coalesce(l.%1,0)").arg(c); }

// The kind's own scheduling rows: their numbers begin with its prefix (bound as the value).
QString ofKindSql(const TScheduleKind& k, const QString& col) {
  return QStringLiteral("substr(%1,1,%2)=?").arg(col).arg(k.prefix.size());
}

// Ends inside the where clause with the kind test, so callers append conditions starting with
// "and". A row without its document or lines drops out, while missing goods, partner, user or
// ck_sn matches only leave empty columns.
QString joinSql(const TScheduleKind& k) {
  return QStringLiteral(
             " from tzb_planpd p join %1 d on d.%2=p.gl_djh join %3 l on l.%4=d.%2 left join tzb_goods g on "
             "g.g_sn=l.g_sn left join %5 s on s.%6=d.%6 left join tzb_user u on u.u_sn=d.u_sn left join tzb_ckxx c "
             "on c.ck_sn=d.ck_sn where ")
             .arg(k.headTable, k.headKey, k.lineTable, k.lineKey, k.partnerTable, k.partnerCol) +
         ofKindSql(k, QStringLiteral("p.gl_djh"));
}

// A line is done when delivered and cancelled reach the ordered quantity, or it was closed.
QString doneSql(const TScheduleKind& k) {
  // Ordered 10, delivered 7 and cancelled 3 is done (10<=10); with 2 cancelled it is still open
  // (10<=9 fails). The outer brackets let callers put "not" or "or" around the whole test.
  QString c = lineCol(k.qty) + QStringLiteral("<=") + lineCol(k.done) + QStringLiteral("+") + lineCol(k.cancelled);
  if (!k.closedFlag.isEmpty()) c += QStringLiteral(" or ") + lineCol(k.closedFlag) + QStringLiteral("=1");
  return QStringLiteral("(") + c + QStringLiteral(")");
}

QString filtersSql(const TScheduleKind& k, const TScheduleFilter& f, QVariantList& p) {
  // Belongs to the placeholder at the end of joinSql, which stands before this function's
  // conditions in the finished statement.
  p << k.prefix;
  QString w = QStringLiteral(" and d.%1>=? and d.%1<=?").arg(k.dateCol);
  p << f.from.left(10) << DayEndText(f.to);
  if (!f.partnerSn.isEmpty()) {
    w += QStringLiteral(" and d.%1=?").arg(k.partnerCol);
    p << f.partnerSn;
  }
  const QString key = SanitizeText(f.key.trimmed());
  if (!key.isEmpty()) {
    w += QStringLiteral(" and ") + LikeAnyCond(k.keyCols);
    // The same pattern is bound once for each key column: three columns take three values.
    for (int i = 0; i < k.keyCols.size(); ++i) p << LikeContains(key);
  }
  return w;
}

// With 10 ordered, 4 delivered and 1 cancelled, wdh and wjh are both 6, or both 5 when
// netOfCancelled is set.
QString lineColsSql(const TScheduleKind& k, bool netOfCancelled) {
  const QString open = lineCol(k.qty) + QStringLiteral("-") + lineCol(k.done);
  const QString due = netOfCancelled ? open + QStringLiteral("-") + lineCol(k.cancelled) : open;
  return QStringLiteral(
             "select p.id as plan_id, l.id, p.gl_djh, p.plan_note, p.plan_sort, p.plan_up, p.plan_down, p.plan_flag, "
             "l.g_sn, l.dw_name, g.g_name, g.gg_name, g.color_name, d.%1, s.%2, u.u_name, c.ck_name, l.%3, l.%4, l.%5, "
             "l.%6, %7, %8 as wdh, %8 as wjh")
      .arg(k.partnerCol, k.partnerName, k.qty, k.done, k.cancelled, k.dueDate, k.columns, due);
}

qint64 planDocumentCheck(const TScheduleKind& k, qint64 planId) {
  return QueryValue(
             QStringLiteral("select count(*) from tzb_planpd where id=? and ") + ofKindSql(k, QStringLiteral("gl_djh")),
             {planId, k.prefix})
      .toLongLong();
}

// Every change of a schedule is the kind's edit right, asked of the account as it stands inside
// the write (the window's check is for the eye).
void refuseEditInWrite(const TScheduleKind& k) {
  // Must run after the transaction is opened and before the first write. A kind without its own
  // text still gets a general one here, whereas the window's check then says nothing.
  RefuseWithoutRight(k.rightModule, k.editRight,
                     k.noRightText.isEmpty() ? QStringLiteral("您没有权限进行此操作！") : k.noRightText);
}

// Sets the row's flag and, where lines close, the flag of every line of its document.
void setScheduleFlags(const TScheduleKind& k, qint64 planId, int flag) {
  Transaction tx;
  refuseEditInWrite(k);
  // A row of another kind, or one that is gone, ends the call with nothing written.
  if (planDocumentCheck(k, planId) == 0) return;
  ExecSql(QStringLiteral("update tzb_planpd set plan_flag=? where id=?"), {flag, planId});
  if (!k.closedFlag.isEmpty())
    ExecSql(QStringLiteral("update %1 set %2=? where %3=(select gl_djh from tzb_planpd where id=?)")
                .arg(k.lineTable, k.closedFlag, k.lineKey),
            {flag, planId});
  tx.commit();
}

}  // namespace schedule_detail

// The state test mirrors the one in ScheduleHistorySql: with plan_flag 0, null or 1, a line falls
// into exactly one of the two lists. A change to either test has to be made in both.
TScheduleSql ScheduleOpenSql(const TScheduleKind& k, const TScheduleFilter& f) {
  QVariantList p;
  const QString w = schedule_detail::filtersSql(k, f, p);
  return {schedule_detail::lineColsSql(k, false) + schedule_detail::joinSql(k) +
              QStringLiteral(" and coalesce(p.plan_flag,0)=0 and not ") + schedule_detail::doneSql(k) + w +
              QStringLiteral(" order by p.plan_sort, l.id"),
          p};
}

TScheduleSql ScheduleHistorySql(const TScheduleKind& k, const TScheduleFilter& f, bool summary) {
  QVariantList p;
  const QString w = schedule_detail::filtersSql(k, f, p);
  const QString cond =
      QStringLiteral(" and (") + schedule_detail::doneSql(k) + QStringLiteral(" or coalesce(p.plan_flag,0)=1)");
  if (!summary)
    return {schedule_detail::lineColsSql(k, true) + schedule_detail::joinSql(k) + cond + w +
                QStringLiteral(" order by p.plan_sort, l.id"),
            p};
  // The first arg call fills %1 to %9 and leaves %10 and %11 to the second, so the two calls can't
  // be swapped. The joins, conditions and parameters are those of the line view, so both views
  // cover the same lines. wjh can stay above zero, as closed lines count too: 5 ordered, 3
  // delivered and 1 cancelled adds 1.
  return {QStringLiteral("select d.%1, s.%2, l.g_sn, g.g_name, l.dw_name, g.gg_name, g.color_name, sum(l.%3) as %4, "
                         "sum(l.%5) as %6, sum(l.%7) as %8, sum(%9-%10-%11) as wjh")
                  .arg(k.partnerCol, k.partnerName, k.qty, k.sumQty, k.done, k.sumDone, k.cancelled, k.sumCancelled,
                       schedule_detail::lineCol(k.qty))
                  .arg(schedule_detail::lineCol(k.done), schedule_detail::lineCol(k.cancelled)) +
              schedule_detail::joinSql(k) + cond + w +
              QStringLiteral(" group by d.%1, l.g_sn, l.dw_name order by d.%1, l.g_sn").arg(k.partnerCol),
          p};
}

bool ScheduleMayEdit(const TScheduleKind& k) { return HasRight(k.rightModule, k.editRight); }

bool MoveSchedule(const TScheduleKind& k, qint64 planId, bool up) {
  Transaction tx;
  schedule_detail::refuseEditInWrite(k);
  const QString ofKind = schedule_detail::ofKindSql(k, QStringLiteral("gl_djh"));
  const QVariant sortV =
      QueryValue(QStringLiteral("select plan_sort from tzb_planpd where id=? and ") + ofKind, {planId, k.prefix});
  // Null means the row is not of this kind or has no position to swap.
  if (sortV.isNull()) return false;
  const qint64 sort = sortV.toLongLong();
  TQuery n;
  // The strict comparison finds the nearest different position. With positions 3, 5 and 9, moving
  // 9 up picks 5, and the two rows then exchange 5 and 9. Among neighbours sharing a position, id
  // decides.
  OpenQuery(n,
            QStringLiteral("select id, plan_sort from tzb_planpd where ") + ofKind +
                (up ? QStringLiteral(" and plan_sort<? order by plan_sort desc, id desc limit 1")
                    : QStringLiteral(" and plan_sort>? order by plan_sort, id limit 1")),
            {k.prefix, sort});
  if (n.rows().empty()) return false;
  // Both positions were read beforehand, so the second update still has the old value of the moved
  // row.
  ExecSql(QStringLiteral("update tzb_planpd set plan_sort=? where id=?"), {n.rows().front()[1], planId});
  ExecSql(QStringLiteral("update tzb_planpd set plan_sort=? where id=?"), {sort, n.rows().front()[0]});
  tx.commit();
  return true;
}

void TakeScheduleOff(const TScheduleKind& k, qint64 planId) { schedule_detail::setScheduleFlags(k, planId, 1); }

// Also opens lines that were closed singly with CloseScheduleLine, because the flag is cleared on
// every line of the document.
void ReopenSchedule(const TScheduleKind& k, qint64 planId) { schedule_detail::setScheduleFlags(k, planId, 0); }

void CloseScheduleLine(const TScheduleKind& k, qint64 lineId) {
  // Without a flag column there is nothing to set, so this stops before a transaction is opened.
  if (k.closedFlag.isEmpty()) throw AppError(QStringLiteral("该排单不能取消单个商品！"));
  Transaction tx;
  schedule_detail::refuseEditInWrite(k);
  ExecSql(QStringLiteral("update %1 set %2=1 where id=?").arg(k.lineTable, k.closedFlag), {lineId});
  tx.commit();
}

void SetScheduleNote(const TScheduleKind& k, const TScheduleNote& n) {
  const QString note = SanitizeText(n.note.trimmed()).left(200);
  Transaction tx;
  schedule_detail::refuseEditInWrite(k);
  if (k.orderCodeCol.isEmpty())
    ExecSql(QStringLiteral("update tzb_planpd set plan_note=? where gl_djh=?"), {note, n.number});
  else
    ExecSql(QStringLiteral("update tzb_planpd set plan_note=?, %1=? where gl_djh=?").arg(k.orderCodeCol),
            {note, SanitizeText(n.orderCode.trimmed()).left(32), n.number});
  // The test on the document number keeps a line id of another document from being changed.
  ExecSql(QStringLiteral("update %1 set %2=? where id=? and %3=?").arg(k.lineTable, k.dueDate, k.lineKey),
          {n.dueDate.left(10), n.lineId, n.number});
  if (!k.orderNoCol.isEmpty()) {
    const QString newNo = n.orderNo.trimmed().left(32);
    const QString oldNo = n.oldOrderNo.trimmed();
    ExecSql(QStringLiteral("update %1 set %2=? where %3=?").arg(k.headTable, k.orderNoCol, k.headKey),
            {newNo, n.number});
    // An empty number ties nothing together, so it is never renamed.
    if (!oldNo.isEmpty())
      for (const auto& [table, col] : k.orderNoFollowers)
        ExecSql(QStringLiteral("update %1 set %2=? where %2=?").arg(table, col), {newNo, oldNo});
    // Runs before the commit, so an exception from it also leaves the renaming uncommitted. It is
    // skipped when the new number is empty, though header and followers have then been emptied.
    if (k.orderNoRenamed && !newNo.isEmpty()) k.orderNoRenamed(newNo);
  }
  tx.commit();
}
