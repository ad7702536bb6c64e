/*
 * Keeps the goods chosen in a picker as rows of tzb_tempspxf2 until they are used. The selects,
 * updates and deletes here reach only rows carrying the operator name from Op() and the work-row
 * key qw_wkey() gives in SQL. StageGoods adds a row, and the setters and UnstageGoods reach one by
 * the id that StagedGoods reported. StagingLineSpec describes the same table to the line
 * arithmetic.
 */
#include "document/staging.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "document/docspec.h"
#include "document/linecalc.h"
#include "ledger/postingutil.h"

namespace {
}  // namespace

StageResult StageGoods(const QString& goods, double typedQty, double price, bool allowRepeat, const QString& gift) {
  // The check below and the insert both use the quantity KeptQty returns, so what is tested is
  // exactly what is stored.
  const double qty = posting::KeptQty(typedQty);
  RequireLineValue(LineField::Qty, qty);
  RequireLineValue(LineField::Price, price);
  Transaction tx;
  // Counted inside the same transaction as the insert. With 299 rows one more goes in, with 300
  // the answer is Full. This return and the next leave before anything is written.
  if (StagedCount() >= kMaxStagedGoods) return StageResult::Full;
  if (!allowRepeat &&
      !QueryScalar(QStringLiteral("select id from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {Op(), goods})
           .isEmpty())
    return StageResult::AlreadyStaged;
  posting::InsertRow("tzb_tempspxf2", {{"g_sn", goods}, {"ts_sl", qty}, {"ts_dj", price}, {"a_name", Op()}, {"t_zp", gift}});
  tx.commit();
  return StageResult::Added;
}

QList<TStagedGoods> StagedGoods() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select id, g_sn, ts_sl, ts_dj, t_zp from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"), {Op()});
  QList<TStagedGoods> out;
  for (; !q.eof(); q.next()) {
    TStagedGoods g;
    g.id = q.field(QStringLiteral("id")).toLongLong();
    g.goods = q.text(QStringLiteral("g_sn"));
    g.qty = q.num(QStringLiteral("ts_sl"));
    g.price = q.num(QStringLiteral("ts_dj"));
    g.gift = q.text(QStringLiteral("t_zp"));
    out << g;
  }
  return out;
}

int StagedCount() {
  return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()}));
}

void SetStagedQty(qint64 id, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  RequireLineValue(LineField::Qty, qty);
  // An id belonging to another operator or work-row key matches no row, so the call then changes
  // nothing and reports nothing.
  ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_sl=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {qty, id, Op()});
}

void SetStagedPrice(qint64 id, double price) {
  RequireLineValue(LineField::Price, price);
  ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_dj=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {price, id, Op()});
}

void UnstageGoods(qint64 id) { ExecSql(QStringLiteral("delete from tzb_tempspxf2 where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Op()}); }

void ClearStaging() { ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()}); }

bool PickRowMatches(const QStringList& values, const QString& text) {
  // Both sides are upper-cased and the key is trimmed, so " ab " finds "xAB1". Spaces inside the
  // key still count.
  const QString key = text.trimmed().toUpper();
  if (key.isEmpty()) return true;
  for (const QString& v : values)
    if (v.toUpper().contains(key)) return true;
  return false;
}

const TDocSpec& StagingLineSpec() {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference.
  static const TDocSpec spec = [] {
    TDocSpec s;
    s.lineTables = {QStringLiteral("tzb_tempspxf2")};
    s.line.price = QStringLiteral("ts_dj");
    s.line.taxPrice = QStringLiteral("ts_taxdj");
    s.line.taxRate = QStringLiteral("ts_tax");
    s.line.discount = QStringLiteral("ts_dzl");
    s.line.qty = QStringLiteral("ts_sl");
    s.line.baseQty = QStringLiteral("ts_zsl");
    s.line.amount = QStringLiteral("ts_je");
    s.line.taxAmount = QStringLiteral("ts_taxje");
    s.line.total = QStringLiteral("ts_zje");
    s.line.cost = QStringLiteral("ts_cbj");
    s.line.totalCost = QStringLiteral("ts_zcb");
    return s;
  }();
  return spec;
}
