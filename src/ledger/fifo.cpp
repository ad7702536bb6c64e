#include "ledger/fifo.h"

#include "base/datamodule.h"
#include "ledger/postingutil.h"

#include <algorithm>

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

// Takes from the open layers that the condition selects, oldest first, until the rest is
// matched or the layers are used up.
void takeFromLayers(Matching& m, const QString& condition, const QVariantList& params) {
  if (m.rest <= kQtyEps) return;
  TQuery layers;
  OpenQuery(layers,
            QStringLiteral("select id,gl_djh,id2,gl_sysl,gl_dj from tzb_rklist where ") + condition +
                QStringLiteral(" and gl_sysl>0 order by gl_kdrq, id"),
            params);
  for (; !layers.eof() && m.rest > kQtyEps; layers.next()) {
    const double open = layers.num(QStringLiteral("gl_sysl"));
    const double price = layers.num(QStringLiteral("gl_dj"));
    const double piece = std::min(open, m.rest);
    double left = open - piece;
    if (left < kQtyEps) left = 0;
    m.cost += piece * price;
    m.rest -= piece;
    if (m.rest < kQtyEps) m.rest = 0;
    ExecSql(QStringLiteral("update tzb_rklist set gl_sysl=? where id=?"), {left, layers.field(QStringLiteral("id"))});
    ExecSql(QStringLiteral("insert into tzb_cklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_cbj,gl_zcb,gl_djh2,rkid,ckid) "
                           "values (?,?,?,?,?,?,?,?,?,?)"),
            {m.code, m.docNo, m.date10, m.goods, piece, price, posting::RoundTotals(m.cost),
             layers.field(QStringLiteral("gl_djh")), layers.field(QStringLiteral("id2")), m.link});
  }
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

void consumeRest(Matching& m, const QString& warehouse, double quantity) {
  takeFromLayers(m, QStringLiteral("g_sn=? and ck_sn=?"), {m.goods, warehouse});
  takeFromLayers(m, QStringLiteral("g_sn=?"), {m.goods});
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
  takeFromLayers(m, QStringLiteral("g_sn=? and gl_djh=?"), {goods, sourceReceipt});
  // The rest is a matching of its own: its accumulated cost starts again at 0.
  if (m.rest > 0) ConsumeFifoLots(docNo, goods, warehouse, m.rest, m.code, link, date);
}

void ConsumeFifoLotsForProductionReturn(const QString& docNo, const QString& goods, const QString& warehouse,
                                        double quantity, const QString& code, qint64 link, const QString& date) {
  Q_UNUSED(code);  // the pieces are always production-return matches
  Matching m = start(docNo, goods, QStringLiteral("st"), link, date, quantity);
  takeFromLayers(m, QStringLiteral("g_sn=? and gl_flag='sc'"), {goods});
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
