/*
 * Adds up one cashier's takings and cash movements between two times and writes the result as a
 * handover row. The count fills a figures struct from the receipts and from tzb_crk, and the save
 * takes such a struct back, so the caller can show the figures in between. Both ends of the period
 * are inclusive.
 */
#include "pos/poshandover.h"

#include "base/datamodule.h"
#include "ledger/postingutil.h"

// The coalesce keeps receipts whose pos_note is null: a plain comparison with null is not true and
// would drop them. With alias "x" the column becomes x.pos_note.
QString PosTakingsCondition(const QString& alias) {
  const QString column = alias.isEmpty() ? QStringLiteral("pos_note") : alias + QStringLiteral(".pos_note");
  return QStringLiteral("coalesce(%1,'')<>'gd'").arg(column);
}

TPosShiftFigures CountPosShift(const QString& cashier, const QString& start, const QString& end) {
  TPosShiftFigures f;
  // Starts with " and", so it must follow a where condition, and its values bind in the order
  // cashier, start, end.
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
  // Receipts below zero are summed apart from the sales, so this figure is zero or negative.
  f.returns = QueryNumber(QStringLiteral("select coalesce(sum(pos_yfje),0) from tzb_posxsd where pos_yfje<0") + window,
                          {cashier, start, end});
  const QString crk = QStringLiteral("select coalesce(sum(crk_je),0) from tzb_crk where crk_rq>=? and crk_rq<=? and a_name=?"
                                     " and crk_flag=?");
  // The parameters follow the order in crk, where the cashier comes after the two times.
  f.cashOut = QueryNumber(crk, {start, end, cashier, QStringLiteral("c")});
  f.cashIn = QueryNumber(crk, {start, end, cashier, QStringLiteral("r")});
  return f;
}

// Keeps the amount due (jb_yjje) beside the amount handed over (jb_sjje), so a difference can
// still be seen later.
qint64 SavePosHandover(const QString& cashier, const QString& start, const QString& end, const TPosShiftFigures& f,
                       double handedOver, const QString& note) {
  Transaction tx;
  const qint64 id = posting::InsertRow(
      "tzb_poshb", {{"jb_begintime", start}, {"jb_endtime", end},     {"a_name", cashier},      {"jb_xjje", f.cash},
                    {"jb_czkje", f.card},     {"jb_yhkje", f.bank},    {"jb_djqje", f.voucher},  {"jb_wxje", f.wechat},
                    {"jb_zfbje", f.alipay},   {"jb_thje", f.returns},  {"jb_rkje", f.cashIn},    {"jb_ckje", f.cashOut},
                    {"jb_xsje", f.sales},     {"jb_mlje", f.roundOff}, {"jb_zlje", f.change},    {"jb_yjje", f.due()},
                    {"jb_sjje", handedOver},  {"jb_note", note.trimmed()}});
  tx.commit();
  return id;
}
