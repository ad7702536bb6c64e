#include "ledger/poshandover.h"

#include "base/datamodule.h"
#include "base/figures.h"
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

qint64 SavePosHandover(const QString& cashier, const QString& start, const QString& end, const TPosShiftFigures& f,
                       double typedHandedOver, const QString& note) {
  const double handedOver = posting::TypedMoney(typedHandedOver);  // as money is kept
  if (const QString r = PosHandedOverRefusal(handedOver); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  const QString from = PosHandoverStart(cashier, start, end);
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

QString PosHandoverStart(const QString& cashier, const QString& start, const QString& end) {
  const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  const QString handed = QueryScalar(QStringLiteral("select max(jb_endtime) from tzb_poshb where a_name=? and jb_endtime>=?"
                                                    " and (coalesce(?,'')='' or jb_begintime<=?)"),
                                     {cashier, start, end, end});
  if (handed.isEmpty()) return start;
  const QDateTime after = QDateTime::fromString(handed.left(19), stamp).addSecs(1);
  return after.isValid() ? after.toString(stamp) : start;
}

QString PosShiftStart(const QString& cashier, const QDateTime& now) {
  const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
  QString start = now.toString(stamp);
  // The cashier's first receipt of the day after the last receipt of another cashier. A suspended
  // sale is stamped with the day alone and names no moment: the first receipt that does opens it.
  const QVariant other = QueryValue(QStringLiteral("select id from tzb_posxsd where substr(pos_xsrq,1,10)=? and a_name<>?"
                                                   " order by id desc limit 1"),
                                    {today, cashier});
  const QString taken =
      other.isNull()
          ? QueryScalar(QStringLiteral("select pos_xsrq from tzb_posxsd where substr(pos_xsrq,1,10)=? and a_name=?"
                                       " and length(pos_xsrq)>10 order by id limit 1"),
                        {today, cashier})
          : QueryScalar(QStringLiteral("select pos_xsrq from tzb_posxsd where substr(pos_xsrq,1,10)=? and a_name=? and id>?"
                                       " and length(pos_xsrq)>10 order by id limit 1"),
                        {today, cashier, other});
  if (taken.size() > 10) start = taken;
  // A cash movement is a till movement too: a cash in made before the first sale opens the
  // shift (movements stamped with the day alone, as the back office writes them, name no
  // moment and open nothing).
  const QString otherAt =
      other.isNull() ? QString() : QueryScalar(QStringLiteral("select pos_xsrq from tzb_posxsd where id=?"), {other});
  const QString cashAt = QueryScalar(QStringLiteral("select min(crk_rq) from tzb_crk where a_name=? and length(crk_rq)>10"
                                                    " and substr(crk_rq,1,10)=? and crk_rq>coalesce(?,'')"),
                                     {cashier, today, otherAt});
  if (!cashAt.isEmpty() && cashAt < start) start = cashAt;
  // A shift the cashier has handed over is counted: the next one starts after it, also when the
  // till was restarted in between.
  return PosHandoverStart(cashier, start, QString());
}
