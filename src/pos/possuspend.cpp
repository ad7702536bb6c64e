/*
 * Moves a till sale between the open lines in tzb_lsxssp and the stored pair tzb_posxsd (header)
 * and tzb_posxssp (lines), where pos_note 'gd' on the header marks the sale as suspended.
 * Suspending copies the lines out and writes the header; resuming copies them back and removes
 * both. The number gl_djh links header and lines, and deletions test the 'gd' mark, so a sale
 * stored under another mark keeps its rows. The list functions return SQL text and, for the
 * headers, the values in the order of its placeholders.
 */
#include "pos/possuspend.h"
#include "base/formats.h"

#include "ledger/poshandover.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/writecheck.h"
#include "pos/posentry.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "pos/poscheckout.h"
#include "pos/posentry.h"

#include <QDate>
#include <QVariantList>

const QString kSuspendedSaleTaken = QStringLiteral("该挂单已被其他收银台解挂或删除，不能再解挂！");

namespace {

// Lines go before the header because their delete looks for a 'gd' header: with the header gone
// first, the exists would find nothing and the lines would stay behind. Runs inside the caller's
// transaction.
void DeleteSuspendedRows(const QString& number) {
  ExecSql(QStringLiteral("delete from tzb_posxssp where gl_djh=? and exists (select 1 from tzb_posxsd h where"
                         " h.gl_djh=? and h.pos_note='gd')"),
          {number, number});
  ExecSql(QStringLiteral("delete from tzb_posxsd where gl_djh=? and pos_note='gd'"), {number});
}
}  // namespace

// All checks run before the first write, and an exception on the way leaves the transaction
// uncommitted.
void PosSuspend(const TPosSuspendInput& in) {
  RequireRealFigure(in.total, QStringLiteral("应付金额"));
  Transaction tx;
  RefuseWithoutTillRight();
  // Only the till's own open sale is suspended, never lines another till stored meanwhile.
  if (PosLineCount(in.number) == 0) throw AppError(QStringLiteral("没有可挂单的商品！"));
  RefuseMissingClerk(in.clerk);
  // The stored due is what the lines come to, as money is stored: the total the screen handed
  // over is compared.
  const double due = posting::TypedMoney(PosTotalText(in.number).toDouble());
  // Negated so that a NaN is refused as well. With a due of 12.50 a total of 12.50 passes, while
  // 12.49 is 0.01 off and is refused.
  if (!(std::fabs(due - in.total) < 0.005)) throw AppError(QStringLiteral("商品已有变动，应付金额与商品金额不符，请重新结账！"));
  CopyOpenLinesToPosLines(in.number);
  posting::InsertRow("tzb_posxsd", {{"gl_djh", in.number},
                                    {"hy_sn", QString()},
                                    {"pos_xsrq", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
                                    {"pos_yfje", due},
                                    {"pos_sfje", 0},
                                    {"pos_note", QStringLiteral("gd")},
                                    {"a_name", Op()},
                                    {"u_sn", in.clerk},
                                    {"ck_sn", in.warehouse},
                                    {"kh_sn", in.customer}});
  // The open lines may go only after they have been copied to the stored lines above.
  DeletePosOpenLines(in.number);
  EndPosOpenSale(in.number);
  tx.commit();
}

QString PosSuspendedSql() {
  return QStringLiteral(
      "select d.gl_djh, d.pos_xsrq, d.kh_sn, k.kh_name, d.pos_yfje, d.a_name from tzb_posxsd d left join tzb_khxx k on"
      " k.kh_sn=d.kh_sn where d.pos_note='gd' and d.a_name=? and (instr(coalesce(k.kh_name,''),?)>0 or"
      " instr(coalesce(k.kh_jm,''),?)>0 or instr(coalesce(d.kh_sn,''),?)>0) and d.pos_xsrq>=? and d.pos_xsrq<=?"
      " order by d.id");
}

// The order must follow the placeholders of PosSuspendedSql: cashier, the key three times (name,
// kh_jm, kh_sn), then the two dates. The end date is widened to the end of its day.
QVariantList PosSuspendedParams(const QString& key, const QString& date1, const QString& date2) {
  const QString k = SanitizeText(key.trimmed());
  return {Op(), k, k, k, date1, DayEndText(date2)};
}

// The left join keeps a line whose goods record is missing; its name is then just t_zp. The column
// dhdj is computed as pos_dj times pos_dzl, so a price of 20 at 0.9 shows 18.
QString PosSuspendedLinesSql() {
  return QStringLiteral(
      "select p.g_sn, coalesce(g.g_name,'')||coalesce(p.t_zp,'') as g_name, p.pos_dj, p.pos_dzl, p.pos_dj*p.pos_dzl as dhdj,"
      " p.pos_sl, p.pos_zje from tzb_posxssp p left join tzb_goods g on g.g_sn=p.g_sn where p.gl_djh=? order by p.id");
}

TPosResumed PosResume(const QString& number) {
  Transaction tx;
  TPosResumed r;
  TQuery h;
  OpenQuery(h, QStringLiteral("select d.kh_sn, k.kh_name from tzb_posxsd d left join tzb_khxx k on k.kh_sn=d.kh_sn"
                              " where d.gl_djh=? and d.pos_note='gd'"),
            {number});
  // Another till may have resumed (and stored) or deleted the sale since the list was read:
  // then the rows under the number are no longer a suspended sale and nothing comes back.
  if (h.eof() || !QueryValue(QStringLiteral("select 1 from tzb_posxsd where gl_djh=? and coalesce(pos_note,'')<>'gd'"
                                            " limit 1"),
                             {number})
                      .isNull())
    throw AppError(kSuspendedSaleTaken);
  // Customer and name are read here, while the header row still exists; they are all the caller
  // gets back, the lines being in the open table.
  r.customer = h.value(0).toString();
  r.customerName = h.value(1).toString();
  // The lines return under the current operator, in their stored order by id. The stored amount
  // pos_zje fills ls_zje, ls_zhje and ls_je alike, pos_dj serves as ls_dj and ls_taxdj, and the
  // tax fields start at 0.
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh, g_sn, ls_dj, ls_sl, ls_zje, ls_zhje, ls_je, a_name, ls_dzl, t_zp,"
                         " ls_tax, ls_taxdj, ls_taxje, ls_lsj, ls_cksl, ls_cbj, ls_cbj2, ls_zcb, ls_dhdj, ls_zsl, dw_name,"
                         " g_sptm, g_zhxs, g_tmbz)"
                         " select ?, g_sn, pos_dj, pos_sl, pos_zje, pos_zje, pos_zje, ?, pos_dzl, t_zp, 0, pos_dj, 0, pos_lsj,"
                         " pos_sl, pos_cbj, pos_cbj, pos_zcb, pos_dj*pos_dzl, pos_zsl, dw_name, g_sptm, g_zhxs, g_tmbz"
                         " from tzb_posxssp where gl_djh=? order by id"),
          {number, Op(), number});
  DeleteSuspendedRows(number);
  RecordPosOpenSale(number);
  tx.commit();
  return r;
}

// Makes no check of its own: if the number is no longer suspended, both deletes match no row.
void PosDeleteSuspended(const QString& number) {
  Transaction tx;
  DeleteSuspendedRows(number);
  tx.commit();
}

// A setting of "0" or "False" in any case skips the purge; any other value lets it run. It covers
// the suspended sales of all cashiers, not just the current one.
void PurgeOldSuspendedSales() {
  const QString keep = Session().PosKeepTodaySuspended;
  if (keep == QLatin1String("0") || keep.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return;
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  Transaction tx;
  // Lines first, since the subquery finds them through headers the next statement removes. Dates
  // compare as text, which works because yyyy-MM-dd sorts by time; today's sales are not below
  // today and stay.
  ExecSql(QStringLiteral("delete from tzb_posxssp where gl_djh in (select gl_djh from tzb_posxsd where pos_note='gd' and"
                         " pos_xsrq<?)"),
          {today});
  ExecSql(QStringLiteral("delete from tzb_posxsd where pos_note='gd' and pos_xsrq<?"), {today});
  tx.commit();
}

// The field names and the values in each row must be in the same order. The rows are moved into
// the report, so a caller that still needs them has to pass a copy.
void PreparePosSuspendedList(TReport& report, bool detail, const QStringList& fields, std::vector<QVariantList> rows,
                             const QString& date1, const QString& date2) {
  LoadReportTemplate(report, detail ? QStringLiteral("posjgmxb") : QStringLiteral("posjghzb"));
  TPrintVars vars;
  SetCompanyPrintVars(vars);
  vars.set(QStringLiteral("date1"), date1);
  vars.set(QStringLiteral("date2"), date2);
  ApplyPrintVars(report, vars);
  report.setDataset(detail ? QStringLiteral("frxDBDataset2") : QStringLiteral("frxDBDataset1"), fields, std::move(rows));
}
