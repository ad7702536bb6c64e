#include "ledger/poshandover.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "ledger/postingutil.h"
#include "ledger/posmoney.h"
#include "platform/apperror.h"

#include <QDateTime>
#include <cmath>

QString PosTakingsCondition(const QString& alias) {
  const QString column = alias.isEmpty() ? QStringLiteral("pos_note") : alias + QStringLiteral(".pos_note");
  return QStringLiteral("coalesce(%1,'')<>'gd'").arg(column);
}

TPosShiftFigures CountPosShift(const QString& cashier, const QString& start, const QString& end) {
  TPosShiftFigures f;
  const QString window = QStringLiteral(" and a_name=? and pos_xsrq>=? and pos_xsrq<=? and ") + PosTakingsCondition();
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select coalesce(sum(pos_yfje),0), coalesce(sum(pos_xj),0), coalesce(sum(pos_czk),0),"
                           " coalesce(sum(pos_yhk),0), coalesce(sum(pos_djq),0), coalesce(sum(pos_mlje),0),"
                           " coalesce(sum(pos_zlje),0), coalesce(sum(pos_wxje),0), coalesce(sum(pos_zfbje),0)"
                           " from tzb_posxsd where pos_yfje>0") +
                window,
            {cashier, start, end});
  if (!q.eof()) {
    f.sales = q.value(0).toDouble();
    f.cash = q.value(1).toDouble();
    f.card = q.value(2).toDouble();
    f.bank = q.value(3).toDouble();
    f.voucher = q.value(4).toDouble();
    f.roundOff = q.value(5).toDouble();
    f.change = q.value(6).toDouble();
    f.wechat = q.value(7).toDouble();
    f.alipay = q.value(8).toDouble();
  }
  f.returns = QueryNumber(QStringLiteral("select coalesce(sum(pos_yfje),0) from tzb_posxsd where pos_yfje<0") + window,
                          {cashier, start, end});
  const QString crk = QStringLiteral("select coalesce(sum(crk_je),0) from tzb_crk where crk_rq>=? and crk_rq<=? and a_name=?"
                                     " and crk_flag=?");
  f.cashOut = QueryNumber(crk, {start, end, cashier, QStringLiteral("c")});
  f.cashIn = QueryNumber(crk, {start, end, cashier, QStringLiteral("r")});
  return f;
}

namespace {
bool SameShiftFigures(const TPosShiftFigures& a, const TPosShiftFigures& b) {
  const double x[] = {a.sales, a.cash, a.card, a.bank, a.voucher, a.roundOff, a.change, a.wechat, a.alipay, a.returns,
                      a.cashIn, a.cashOut};
  const double y[] = {b.sales, b.cash, b.card, b.bank, b.voucher, b.roundOff, b.change, b.wechat, b.alipay, b.returns,
                      b.cashIn, b.cashOut};
  // Written so that a figure that is not a number differs from every count.
  for (size_t i = 0; i < std::size(x); ++i)
    if (!(std::fabs(x[i] - y[i]) <= 1e-6)) return false;
  return true;
}
}  // namespace

QString PosHandedOverRefusal(double handedOver) {
  if (!IsRealFigure(handedOver)) return PosMoneyFieldMessage(QStringLiteral("实交款额"));
  if (handedOver < 0) return QStringLiteral("实交款额不能为负数，请重新输入！");
  return {};
}

namespace {
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The first ("min") or latest ("max") moment after `after` at which the cashier took or moved
// money at a till: a receipt that counts as takings or a cash movement, stamped with a time.
QString MovementAfter(const QString& cashier, const QString& after, const QString& which) {
  return QueryScalar(QStringLiteral("select %1(t) from (select %1(pos_xsrq) as t from tzb_posxsd where a_name=? and"
                                    " pos_xsrq>? and length(pos_xsrq)>10 and %2 union all select %1(crk_rq) from tzb_crk"
                                    " where a_name=? and crk_rq>? and length(crk_rq)>10)")
                         .arg(which, PosTakingsCondition()),
                     {cashier, after, cashier, after});
}

// One second after a stored moment; the moment itself when it names none.
QString SecondAfter(const QString& at) {
  const QDateTime t = QDateTime::fromString(at.left(19), kStamp);
  return t.isValid() ? t.addSecs(1).toString(kStamp) : at;
}
}  // namespace

qint64 SavePosHandover(const QString& cashier, const QString& start, const QString& typedEnd, const TPosShiftFigures& f,
                       double typedHandedOver, const QString& note) {
  const double handedOver = posting::TypedMoney(typedHandedOver);  // as money is kept
  if (const QString r = PosHandedOverRefusal(handedOver); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  // A handover is saved at the till, for the cashier logged in there, as her account stands now.
  RefuseUnlessPosCashier(cashier, true);
  // No handover reaches past the moment it is saved: what is sold after it belongs to the next.
  const QString latest = PosHandoverEnd(cashier, QDateTime::currentDateTime());
  const QString end = typedEnd > latest ? latest : typedEnd;
  const QString from = PosHandoverFrom(cashier, start, end);
  if (from > end) throw AppError(kPosShiftHandedOver);
  if (from != start || !SameShiftFigures(CountPosShift(cashier, from, end), f)) return 0;
  const qint64 id = posting::InsertRow(
      "tzb_poshb", {{"jb_begintime", start}, {"jb_endtime", end},     {"a_name", cashier},      {"jb_xjje", f.cash},
                    {"jb_czkje", f.card},     {"jb_yhkje", f.bank},    {"jb_djqje", f.voucher},  {"jb_wxje", f.wechat},
                    {"jb_zfbje", f.alipay},   {"jb_thje", f.returns},  {"jb_rkje", f.cashIn},    {"jb_ckje", f.cashOut},
                    {"jb_xsje", f.sales},     {"jb_mlje", f.roundOff}, {"jb_zlje", f.change},    {"jb_yjje", f.due()},
                    {"jb_sjje", handedOver},  {"jb_note", note.trimmed()}});
  tx.commit();
  return id;
}

QString PosHandoverFrom(const QString& cashier, const QString& typedStart, const QString& end) {
  const QString shift = PosHandoverStart(cashier, QDateTime::currentDateTime());
  const QString start = shift < typedStart ? shift : typedStart;
  const QString handed = QueryScalar(QStringLiteral("select max(jb_endtime) from tzb_poshb where a_name=? and jb_endtime>=?"
                                                    " and (coalesce(?,'')='' or jb_begintime<=?)"),
                                     {cashier, start, end, end});
  return handed.isEmpty() ? start : SecondAfter(handed);
}

QString PosHandoverStart(const QString& cashier, const QDateTime& now) {
  // After her last handover, on whichever till she saved it.
  const QString handed = QueryScalar(QStringLiteral("select coalesce(max(jb_endtime),'') from tzb_poshb where a_name=?"), {cashier});
  if (handed.left(10) == now.date().toString(QStringLiteral("yyyy-MM-dd"))) return SecondAfter(handed);
  // Saved on an earlier day, or never: her first movement that names a moment after it, on
  // whatever day. Takings left when a till closed without a handover, or before her first
  // handover ever, are the next shift's, never no shift's.
  const QString first = MovementAfter(cashier, handed, QStringLiteral("min"));
  return first.isEmpty() ? now.toString(kStamp) : first;
}

QString PosShiftStart(const QString& cashier, const QDateTime& now) { return PosHandoverStart(cashier, now); }

QString PosHandoverEnd(const QString& cashier, const QDateTime& now) {
  const QString at = now.toString(kStamp);
  const QString latest = MovementAfter(cashier, at, QStringLiteral("max"));
  return latest.isEmpty() ? at : latest.left(19);
}

QString PosMovementStamp(const QString& cashier) {
  const QString now = QDateTime::currentDateTime().toString(kStamp);
  const QString handed =
      QueryScalar(QStringLiteral("select max(jb_endtime) from tzb_poshb where a_name=? and jb_endtime>=?"), {cashier, now});
  return handed.isEmpty() ? now : SecondAfter(handed);
}

QString PosReceiptHandedOverRefusal(const QString& number) {
  const bool handed = !QueryValue(QStringLiteral("select 1 from tzb_posxsd d join tzb_poshb h on h.a_name=d.a_name and"
                                                 " d.pos_xsrq between h.jb_begintime and h.jb_endtime where d.gl_djh=? and"
                                                 " coalesce(d.pos_note,'')<>'gd' limit 1"),
                                  {number})
                           .isNull();
  return handed ? QStringLiteral("该单据%1已经交班，不能取消审核！").arg(number) : QString();
}

void RefuseWithoutTillRight() { RefuseWithoutRight(QStringLiteral("xsgl"), 23, kNoTillRight); }

void RefuseUnlessPosCashier(const QString& cashier, bool atTheTill) {
  if (cashier.trimmed().isEmpty()) throw WriteRefusal(kPosNoSuchCashier);
  const TSessionState& s = Session();
  if (atTheTill && cashier != s.CurOperatorName) throw WriteRefusal(kPosNoSuchCashier);
  const TOperatorAccount a = atTheTill && !s.CurAccountId.isEmpty() ? OperatorAccountById(s.CurAccountId)
                                                                    : OperatorAccountByName(cashier);
  if (!a.found || !a.active || a.name != cashier) throw WriteRefusal(kPosNoSuchCashier);
}

TPosSupervisor& PosSupervisor() {
  static TPosSupervisor s;
  return s;
}

bool HoldPosConsent(const QString& name, TPosConsentFor action) {
  TPosSupervisor& s = PosSupervisor();
  s.clear();
  TQuery q;
  OpenQuery(q, QStringLiteral("select id, r_sn from tzb_admin where a_name=? and ") + kPosSupervisorCond +
                   QStringLiteral(" order by id limit 1"),
            {name});
  if (q.eof() || action == TPosConsentFor::Nothing) return false;
  s.name = name;
  s.role = q.value(1).toString();
  s.accountId = q.value(0).toLongLong();
  s.action = action;
  return true;
}

void RefuseWithoutSupervisorConsent(TPosConsentFor action) {
  const TPosSupervisor& s = PosSupervisor();
  if (s.name.isEmpty() || action == TPosConsentFor::Nothing || s.action != action ||
      QueryValue(QStringLiteral("select 1 from tzb_admin where id=? and a_name=? and ") + kPosSupervisorCond,
                 {s.accountId, s.name})
          .isNull())
    throw WriteRefusal(kPosSupervisorRefused);
}

void SetPosLinesPostedCost(const QString& number) {
  // Per goods of the receipt: what the ledger booked (a return's rows book the goods coming back
  // with the sign its till lines carry) over the lines' base quantity.
  ExecSql(QStringLiteral(
              "update tzb_posxssp set pos_zcb=(select coalesce(sum(g.gl_zcb),0) from tzb_goodslist g where"
              " g.gl_djh=tzb_posxssp.gl_djh and g.g_sn=tzb_posxssp.g_sn and g.gl_flag in ('xs','xt')) *"
              " (case when abs((select sum(coalesce(p.pos_zsl,0)) from tzb_posxssp p where p.gl_djh=tzb_posxssp.gl_djh and"
              " p.g_sn=tzb_posxssp.g_sn))<1e-12 then 0 else 1.0*coalesce(pos_zsl,0)/(select sum(coalesce(p.pos_zsl,0)) from"
              " tzb_posxssp p where p.gl_djh=tzb_posxssp.gl_djh and p.g_sn=tzb_posxssp.g_sn) end)"
              " where gl_djh=? and exists (select 1 from tzb_goodslist g where g.gl_djh=tzb_posxssp.gl_djh and"
              " g.g_sn=tzb_posxssp.g_sn and g.gl_flag in ('xs','xt'))"),
          {number});
  // The cost price per entered unit, as the lines were copied with it.
  ExecSql(QStringLiteral("update tzb_posxssp set pos_cbj=1.0*pos_zcb/pos_sl where gl_djh=? and abs(coalesce(pos_sl,0))>=1e-12"),
          {number});
}
