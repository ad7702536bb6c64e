#include "ledger/fifo.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/poshandover.h"
#include "ledger/postingutil.h"

#include <algorithm>
#include <cmath>
#include <vector>

using posting::Num;

namespace {

// Quantities below this are float noise of earlier subtractions, not goods.
constexpr double kQtyEps = posting::kQtyTolerance;

struct Matching {
  QString docNo, goods, code, date10;
  qint64 link = 0;
  double rest = 0;  // quantity still to match
  double cost = 0;  // accumulated cost of the outbound line
};

// Takes from the open layers that the statement yields, in its order, until the rest is matched
// or the layers are used up. The layers are read first and written after the read is done (each
// layer is taken from once, so the read never needs to see its own writes).
void takeFromLayers(Matching& m, const QString& layersSql, const QVariantList& params) {
  if (m.rest <= kQtyEps) return;
  struct Piece {
    QVariant layer, receipt, receiptLine;
    double piece, price, left, total;
  };
  std::vector<Piece> pieces;
  {
    TCursor layers(layersSql, params);
    while (m.rest > kQtyEps && layers.next()) {
      const double open = layers.num(3);
      const double price = layers.num(4);
      const double piece = std::min(open, m.rest);
      double left = open - piece;
      if (left < kQtyEps) left = 0;
      m.cost += piece * price;
      m.rest -= piece;
      if (m.rest < kQtyEps) m.rest = 0;
      pieces.push_back({layers.value(0), layers.value(1), layers.value(2), piece, price, left,
                        posting::RoundTotals(m.cost)});
    }
  }
  for (const Piece& p : pieces) {
    ExecSql(QStringLiteral("update tzb_rklist set gl_sysl=? where id=?"), {p.left, p.layer});
    ExecSql(QStringLiteral("insert into tzb_cklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_cbj,gl_zcb,gl_djh2,rkid,ckid) "
                           "values (?,?,?,?,?,?,?,?,?,?)"),
            {m.code, m.docNo, m.date10, m.goods, p.piece, p.price, p.total, p.receipt, p.receiptLine, m.link});
  }
}

// The open layers that a condition selects, oldest first.
QString openLayers(const char* condition) {
  return QStringLiteral("select id,gl_djh,id2,gl_sysl,gl_dj from tzb_rklist where ") + QLatin1String(condition) +
         QStringLiteral(" and gl_sysl>0 order by gl_kdrq, id");
}

Matching start(const QString& docNo, const QString& goods, const QString& code, qint64 link, const QString& date,
               double quantity) {
  Matching m;
  m.docNo = docNo;
  m.goods = goods;
  m.code = code;
  m.link = link;
  m.date10 = posting::Date10(date);
  m.rest = quantity;
  return m;
}

// A goods item's open layers, the warehouse's own first, then those of every other one.
const QString& warehouseFirst() {
  static const QString layers = QStringLiteral(
      "select id,gl_djh,id2,gl_sysl,gl_dj from tzb_rklist where g_sn=? and gl_sysl>0 "
      "order by case when ck_sn=? then 0 else 1 end, gl_kdrq, id");
  return layers;
}

void consumeRest(Matching& m, const QString& warehouse, double quantity) {
  // The warehouse's own layers first, then those of every other warehouse, each oldest first.
  // The rest reaches the others only when the warehouse's layers were all used up, so one read
  // in this order takes the same pieces as reading the warehouse's layers and then the goods'.
  takeFromLayers(m, warehouseFirst(), {m.goods, warehouse});
  if (m.code != QLatin1String("xs")) return;  // other kinds leave an uncovered rest unmatched
  TQuery line;
  OpenQuery(line, QStringLiteral("select id,ls_cbj from tzb_lsxssp where gl_djh=? and id2=? order by id limit 1"),
            {m.docNo, m.link});
  if (m.rest > 0) m.cost += m.rest * line.num(QStringLiteral("ls_cbj"));
  const double total = posting::RoundTotals(m.cost);
  const double unit = posting::IsZeroQty(quantity) ? 0.0 : m.cost / quantity;
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_zcb=?, ls_cbj=? where gl_djh=? and id2=?"),
          {total, unit, m.docNo, m.link});
}

// The layer (receipt number, line link) is gone with the row that opened it: each match that
// took from it takes its quantity again from the open layers, the taker's warehouse first (a
// rest no layer covers stays unmatched, as at approval). A sales line's cost follows the
// pieces that changed; the rest keeps the price it was costed at.
void rematchTakersOf(const QString& receiptNo, qint64 layerLink, const QString& warehouse) {
  TQuery taken;
  OpenQuery(taken,
            QStringLiteral("select id, gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, gl_cbj, ckid from tzb_cklist where "
                           "coalesce(gl_djh2,'')=coalesce(?,'') and rkid=? order by id"),
            {receiptNo, layerLink});
  for (const QVariantList& t : taken.rows()) {
    ExecSql(QStringLiteral("delete from tzb_cklist where id=?"), {t.value(0)});
    const double piece = Num(t.value(5)), price = Num(t.value(6));
    Matching m = start(VariantText(t.value(2)), VariantText(t.value(4)), VariantText(t.value(1)),
                       t.value(7).toLongLong(), VariantText(t.value(3)), piece);
    takeFromLayers(m, warehouseFirst(), {m.goods, warehouse});
    if (m.code != QLatin1String("xs")) continue;  // other kinds are valued by their rows, not their matches
    const double change = m.cost + m.rest * price - piece * price;
    if (std::fabs(change) < 1e-12) continue;
    const QVariantList line{m.docNo, m.link};
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_zcb=round(coalesce(ls_zcb,0)+?+0.000000001,?), ls_cbj=case when "
                           "coalesce(ls_zsl,0)=0 then ls_cbj else (coalesce(ls_zcb,0)+?)/ls_zsl end where gl_djh=? and id2=?"),
            QVariantList{change, Session().TotalsDecimals, change} + line);
    ExecSql(QStringLiteral("update tzb_goodslist set gl_zcb=(select l.ls_zcb from tzb_lsxssp l where l.gl_djh=tzb_goodslist.gl_djh "
                           "and l.id2=tzb_goodslist.id2), gl_cbj=(select l.ls_cbj from tzb_lsxssp l where "
                           "l.gl_djh=tzb_goodslist.gl_djh and l.id2=tzb_goodslist.id2) where gl_djh=? and id2=? and gl_flag='xs'"),
            line);
    ExecSql(QStringLiteral("update tzb_goodslist set gl_lr=round(coalesce(gl_je,0)-coalesce(gl_zcb,0)+0.000000001,?) "
                           "where gl_djh=? and id2=? and gl_flag='xs'"),
            QVariantList{Session().MoneyDecimals} + line);
    ExecSql(QStringLiteral("update tzb_lsxsd set ls_lr=(select coalesce(sum(coalesce(ls_je,0)-coalesce(ls_zcb,0)),0) "
                           "from tzb_lsxssp where gl_djh=?) where gl_djh=?"),
            {m.docNo, m.docNo});
    SetPosLinesPostedCost(m.docNo);
  }
}

}  // namespace

void ConsumeFifoLots(const QString& docNo, const QString& goods, const QString& warehouse, double quantity,
                     const QString& code, qint64 link, const QString& date) {
  Matching m = start(docNo, goods, code, link, date, quantity);
  consumeRest(m, warehouse, quantity);
}

void ConsumeFifoLotsForPurchaseReturn(const QString& docNo, const QString& goods, const QString& warehouse,
                                      double quantity, const QString& sourceReceipt, qint64 link,
                                      const QString& date) {
  Matching m = start(docNo, goods, QStringLiteral("ct"), link, date, quantity);
  takeFromLayers(m, openLayers("g_sn=? and gl_djh=?"), {goods, sourceReceipt});
  // The rest is a matching of its own: its accumulated cost starts again at 0.
  if (m.rest > 0) ConsumeFifoLots(docNo, goods, warehouse, m.rest, m.code, link, date);
}

void ConsumeFifoLotsForProductionReturn(const QString& docNo, const QString& goods, const QString& warehouse,
                                        double quantity, const QString& code, qint64 link, const QString& date) {
  Q_UNUSED(code);  // the pieces are always production-return matches
  Matching m = start(docNo, goods, QStringLiteral("st"), link, date, quantity);
  takeFromLayers(m, openLayers("g_sn=? and gl_flag='sc'"), {goods});
  if (m.rest > 0) ConsumeFifoLots(docNo, goods, warehouse, m.rest, m.code, link, date);
}

void ReleaseFifoLots(const QString& docNo) {
  TQuery matches;
  OpenQuery(matches, QStringLiteral("select gl_djh2,rkid,gl_sl from tzb_cklist where gl_djh=? order by id"), {docNo});
  for (; !matches.eof(); matches.next()) {
    // Given back, but never above what the layer received.
    ExecSql(QStringLiteral("update tzb_rklist set gl_sysl=case when coalesce(gl_sysl,0)+? > gl_sl then gl_sl "
                           "else coalesce(gl_sysl,0)+? end where gl_djh=? and id2=?"),
            {matches.num(QStringLiteral("gl_sl")), matches.num(QStringLiteral("gl_sl")),
             matches.field(QStringLiteral("gl_djh2")), matches.field(QStringLiteral("rkid"))});
  }
  ExecSql(QStringLiteral("delete from tzb_cklist where gl_djh=?"), {docNo});
}

void PostStockDocumentLayers(const QString& docNo, const QStringList& codes) {
  if (!posting::FifoCosting() || codes.isEmpty()) return;
  // What an earlier approval matched or opened is taken back first.
  ReleaseFifoLots(docNo);
  ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {docNo});
  QStringList marks;
  QVariantList params{docNo, kPseudoGoodsSn};
  for (const QString& c : codes) {
    marks << QStringLiteral("?");
    params << c;
  }
  TQuery rows;
  OpenQuery(rows,
            QStringLiteral("select id, gl_flag, g_sn, ck_sn, gl_kdrq, gl_sl, gl_dj, gl_zje from tzb_goodslist where gl_djh=? "
                           "and g_sn<>? and gl_flag in (") +
                marks.join(QLatin1Char(',')) + QStringLiteral(") order by id"),
            params);
  const auto all = rows.rows();
  // The goods that leave consume first, so that they never take from a layer the same document
  // opens; each row is its own link (the ledger row's id), as a production receipt's layer is.
  for (const QVariantList& r : all) {
    const double q = Num(r.value(5));
    if (q < -kQtyEps)
      ConsumeFifoLots(docNo, VariantText(r.value(2)), VariantText(r.value(3)), -q, VariantText(r.value(1)),
                      r.value(0).toLongLong(), VariantText(r.value(4)));
  }
  for (const QVariantList& r : all) {
    const double q = Num(r.value(5));
    if (q > kQtyEps)
      ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,id2) "
                             "values (?,?,?,?,?,?,?,?,?,0,?)"),
              {r.value(1), docNo, posting::Date10(VariantText(r.value(4))), r.value(2), Num(r.value(6)), q,
               Num(r.value(7)), r.value(3), q, r.value(0)});
  }
}

void SyncOpeningLayer(qint64 rowId) {
  if (!posting::FifoCosting()) return;
  TQuery r;
  OpenQuery(r, QStringLiteral("select g_sn, ck_sn, gl_kdrq, gl_sl, gl_dj, gl_zje from tzb_goodslist where id=? and "
                              "gl_flag='qc' and coalesce(gl_djh,'')=''"),
            {rowId});
  const double q = r.eof() ? 0.0 : r.num(QStringLiteral("gl_sl"));
  const QString layer = QStringLiteral(" from tzb_rklist where coalesce(gl_djh,'')='' and id2=?");
  // What the row took as a lowering sync row goes back first (it may have changed or gone).
  TQuery lowered;
  OpenQuery(lowered,
            QStringLiteral("select id, gl_djh2, rkid, gl_sl from tzb_cklist where coalesce(gl_djh,'')='' and "
                           "gl_flag='qc' and ckid=? order by id"),
            {rowId});
  for (; !lowered.eof(); lowered.next()) {
    ExecSql(QStringLiteral("update tzb_rklist set gl_sysl=min(gl_sl, coalesce(gl_sysl,0)+?) where "
                           "coalesce(gl_djh,'')=coalesce(?,'') and id2=?"),
            {lowered.num(QStringLiteral("gl_sl")), lowered.field(QStringLiteral("gl_djh2")),
             lowered.field(QStringLiteral("rkid"))});
    ExecSql(QStringLiteral("delete from tzb_cklist where id=?"), {lowered.field(QStringLiteral("id"))});
  }
  if (q <= kQtyEps) {
    const QString warehouse = r.eof() ? VariantText(QueryValue(QStringLiteral("select ck_sn") + layer, {rowId}))
                                      : r.text(QStringLiteral("ck_sn"));
    ExecSql(QStringLiteral("delete") + layer, {rowId});
    // What documents took from the layer comes from the other layers now.
    rematchTakersOf(QString(), rowId, warehouse);
    // A row that lowers stock (a sync row) takes its goods from the oldest layers, as a loss does.
    if (q < -kQtyEps)
      ConsumeFifoLots(QString(), r.text(QStringLiteral("g_sn")), r.text(QStringLiteral("ck_sn")), -q,
                      QStringLiteral("qc"), rowId, r.text(QStringLiteral("gl_kdrq")));
    return;
  }
  const double taken = QueryNumber(
      QStringLiteral("select coalesce(sum(gl_sl),0) from tzb_cklist where coalesce(gl_djh2,'')='' and rkid=?"), {rowId});
  const double open = std::max(0.0, q - taken);
  const QVariantList figures{r.field(QStringLiteral("g_sn")),  r.field(QStringLiteral("ck_sn")),
                             posting::Date10(r.text(QStringLiteral("gl_kdrq"))),
                             r.num(QStringLiteral("gl_dj")),    q,
                             r.num(QStringLiteral("gl_zje")),   open};
  if (ExecSql(QStringLiteral("update tzb_rklist set g_sn=?, ck_sn=?, gl_kdrq=?, gl_dj=?, gl_sl=?, gl_zje=?, gl_sysl=? "
                             "where coalesce(gl_djh,'')='' and id2=?"),
              figures + QVariantList{rowId}) == 0)
    ExecSql(QStringLiteral("insert into tzb_rklist (g_sn,ck_sn,gl_kdrq,gl_dj,gl_sl,gl_zje,gl_sysl,gl_flag,gl_djh,gl_dqkc,id2) "
                           "values (?,?,?,?,?,?,?,'qc','',0,?)"),
            figures + QVariantList{rowId});
}

QString OpeningLayerTakenBy(const QString& goods, const QString& warehouse) {
  // A sync row of the same warehouse goes with the entry; one of another warehouse names itself
  // by its note, having no number.
  return QueryScalar(QStringLiteral("select coalesce(nullif(m.gl_djh,''),'库存同步') from tzb_cklist m join tzb_goodslist o "
                                    "on o.id=m.rkid and o.gl_flag='qc' and coalesce(o.gl_djh,'')='' where "
                                    "coalesce(m.gl_djh2,'')='' and o.g_sn=? and o.ck_sn=? and m.gl_sl>0 and not "
                                    "(coalesce(m.gl_djh,'')='' and exists (select 1 from tzb_goodslist s where "
                                    "s.id=m.ckid and s.ck_sn=o.ck_sn)) order by m.id limit 1"),
                     {goods, warehouse});
}

QString CarriedRowUnderFifo(const QString& goods, const QString& warehouse) {
  if (!posting::FifoCosting()) return {};
  return QueryScalar(QStringLiteral("select gl_note from tzb_goodslist where g_sn=? and ck_sn=? and gl_flag='qc' and "
                                    "coalesce(gl_djh,'')='' and gl_note=? limit 1"),
                     {goods, warehouse, QStringLiteral("数据结算结转")});
}
