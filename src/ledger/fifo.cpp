#include "ledger/fifo.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/poshandover.h"
#include "ledger/postingutil.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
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

// The open layers that the takes of one posting read, each once, with what is still open of
// each as the takes leave it, and the pieces the takes recorded. A take reads the layers of
// its source in the source's order and skips the ones an earlier take emptied, which is what
// reading them anew after each take's writes gave (a take changes nothing but the open
// quantities of the layers it takes from and its own pieces). Written all at once at the end.
class LayerTaker {
 public:
  // Adds the layers a cursor yields (id, receipt number, receipt line, open, price) as one
  // source, in the cursor's order; a layer read before keeps what is open of it now.
  void addLayer(std::vector<int>& source, const TCursor& c, int from) {
    const qint64 id = c.int64(from);
    auto it = byId_.constFind(id);
    if (it == byId_.cend()) {
      it = byId_.insert(id, int(layers_.size()));
      layers_.push_back({c.value(from), c.value(from + 1), c.value(from + 2), c.num(from + 3), c.num(from + 4), false});
    }
    source.push_back(*it);
  }

  // Takes from the source's open layers, in its order, until the rest is matched or the
  // layers are used up.
  void take(Matching& m, const std::vector<int>& source) {
    for (int i : source) {
      if (m.rest <= kQtyEps) return;
      Layer& l = layers_[size_t(i)];
      if (!(l.open > 0)) continue;  // as the read's gl_sysl>0 leaves it out
      const double piece = std::min(l.open, m.rest);
      double left = l.open - piece;
      if (left < kQtyEps) left = 0;
      m.cost += piece * l.price;
      m.rest -= piece;
      if (m.rest < kQtyEps) m.rest = 0;
      l.open = left;
      l.touched = true;
      pieces_.append(posting::Fields{{"gl_flag", m.code},
                                     {"gl_djh", m.docNo},
                                     {"gl_kdrq", m.date10},
                                     {"g_sn", m.goods},
                                     {"gl_sl", piece},
                                     {"gl_cbj", l.price},
                                     {"gl_zcb", posting::RoundTotals(m.cost)},
                                     {"gl_djh2", l.receipt},
                                     {"rkid", l.receiptLine},
                                     {"ckid", m.link}});
    }
  }

  // The layers' open quantities and the pieces, by a few statements for all the takes (the
  // pieces in the order taken, so their ids follow it).
  void write() {
    QList<QVariantList> open;
    for (const Layer& l : layers_)
      if (l.touched) open << QVariantList{l.id, l.open};
    if (open.size() == 1)
      ExecSql(QStringLiteral("update tzb_rklist set gl_sysl=?2 where id=?1"), open.front());
    else if (!open.isEmpty())
      posting::ExecWithRows(QStringLiteral("i,s"),
                            QStringLiteral("update tzb_rklist set gl_sysl=v.s from v where tzb_rklist.id=v.i"), open);
    posting::InsertRows("tzb_cklist", pieces_);
    for (Layer& l : layers_) l.touched = false;
    pieces_.clear();
  }

 private:
  struct Layer {
    QVariant id, receipt, receiptLine;
    double open, price;
    bool touched;
  };
  std::vector<Layer> layers_;
  QHash<qint64, int> byId_;
  QList<posting::Fields> pieces_;
};

// A goods item's open layers, the warehouse's own first, then those of every other one.
const QString& warehouseFirst() {
  static const QString layers = QStringLiteral(
      "select id,gl_djh,id2,gl_sysl,gl_dj from tzb_rklist where g_sn=? and gl_sysl>0 "
      "order by case when ck_sn=? then 0 else 1 end, gl_kdrq, id");
  return layers;
}

// The sources a take reads: the goods' layers, its warehouse's first (kind 0), the goods'
// production layers (1) or those of one receipt (2), oldest first. A take from 1 or 2 takes
// its rest from 0 as a matching of its own.
enum SourceKind { kWarehouseFirst = 0, kProductionLayers = 1, kReceiptLayers = 2 };

// The sources of all takes read by one statement (one row per layer and source, the sources
// as the rows of a JSON text): per source, what reading it alone yields, in the same order.
class SourceSet {
 public:
  int add(int kind, const QString& goods, const QString& other) {
    // Keys keep the texts exactly (a null text binds as NULL, which matches no warehouse).
    const QString key = QString::number(kind) + QLatin1Char('\x1f') + goods + QLatin1Char('\x1f') +
                        (other.isNull() ? QStringLiteral("\x1e") : other);
    auto it = byKey_.constFind(key);
    if (it != byKey_.cend()) return *it;
    QJsonArray r{kind, goods.isNull() ? QJsonValue() : QJsonValue(goods), other.isNull() ? QJsonValue() : QJsonValue(other)};
    list_.append(r);
    sources_.emplace_back();
    return *byKey_.insert(key, int(sources_.size() - 1));
  }

  void read(LayerTaker& taker) {
    if (list_.isEmpty()) return;
    TCursor c(QStringLiteral(
                  "with v(k,f,g,x) as (select key,value->>0,value->>1,value->>2 from json_each(?)) "
                  "select v.k,r.id,r.gl_djh,r.id2,r.gl_sysl,r.gl_dj from v join tzb_rklist r on r.g_sn=v.g and "
                  "r.gl_sysl>0 and (v.f=0 or (v.f=1 and r.gl_flag='sc') or (v.f=2 and r.gl_djh=v.x)) "
                  "order by v.k, case when v.f=0 and r.ck_sn=v.x then 0 when v.f=0 then 1 else 0 end, r.gl_kdrq, r.id"),
              {QString::fromUtf8(QJsonDocument(list_).toJson(QJsonDocument::Compact))});
    while (c.next()) taker.addLayer(sources_[size_t(c.int64(0))], c, 1);
  }

  const std::vector<int>& operator[](int source) const { return sources_[size_t(source)]; }

 private:
  QJsonArray list_;
  QHash<QString, int> byKey_;
  std::vector<std::vector<int>> sources_;
};

// The sales lines take the cost of their pieces; a rest that no layer covers is costed at the
// cost price per base unit the line was entered at (ls_cbj2), which no costing rewrites: the
// costing leaves on ls_cbj / ls_zcb the blend of layers and rest, so an approval after a cancel
// that priced its rest from them would cost it differently at every round. A line that carries
// no such price (a writer that left it empty) is priced as entered, from its cost price (per
// base unit for a line in its base unit; for one in a larger unit, per that unit until it is
// costed, so its total cost over its base quantity), and keeps that price in ls_cbj2 at this
// first costing. The document's lines are read once and written by one statement; a link given
// twice finds what the earlier costing of it left, as costing the lines one after the other did.
void costSalesLines(const QString& docNo, const std::vector<std::pair<Matching, double>>& sales) {
  if (sales.empty()) return;
  struct Line {
    double cbj, zcb, zsl, factor;
    double entered;  // the cost price per base unit the rest is costed at
    bool kept;       // entered comes from ls_cbj2 (else it is kept there now)
  };
  QHash<qint64, Line> byLink;  // the first line of each link, as a read by link finds it
  {
    TCursor c(QStringLiteral("select id2, ls_cbj, ls_zcb, ls_zsl, g_zhxs, ls_cbj2 from tzb_lsxssp where gl_djh=? and "
                             "id2 is not null order by id"),
              {docNo});
    while (c.next()) {
      const qint64 link = c.int64(0);
      if (byLink.contains(link)) continue;
      Line l{c.num(1), c.num(2), c.num(3), posting::UnitFactor(c.num(4)), 0.0, false};
      const QVariant entered = c.value(5);
      bool ok = false;
      const double e = VariantText(entered).trimmed().isEmpty() ? 0.0 : entered.toDouble(&ok);
      l.kept = ok;  // a figure that is not real is refused before the costing
      l.entered = l.kept ? e : l.factor == 1.0 ? l.cbj : posting::BaseUnitCost(l.zcb, l.zsl, l.cbj, l.factor);
      byLink.insert(link, l);
    }
  }
  QList<QVariantList> rows;
  QHash<qint64, int> rowOf;  // a link costed twice keeps its last costing
  for (const auto& [sale, quantity] : sales) {
    Matching m = sale;
    auto it = byLink.find(m.link);
    if (m.rest > 0 && it != byLink.end()) m.cost += m.rest * it->entered;
    const double total = posting::RoundTotals(m.cost);
    const double unit = posting::IsZeroQty(quantity) ? 0.0 : m.cost / quantity;
    if (it != byLink.end()) {
      it->cbj = unit;
      it->zcb = total;
    }
    // Null leaves a line's own ls_cbj2 as it is.
    const QVariant keep = it != byLink.end() && !it->kept ? QVariant(it->entered) : QVariant();
    const QVariantList row{m.link, total, unit, keep};
    auto at = rowOf.constFind(m.link);
    if (at == rowOf.cend())
      rowOf.insert(m.link, int(rows.size())), rows.append(row);
    else
      rows[*at] = row;
  }
  posting::ExecWithRows(QStringLiteral("l,z,c,e"),
                        QStringLiteral("update tzb_lsxssp set ls_zcb=v.z, ls_cbj=v.c, ls_cbj2=coalesce(v.e, tzb_lsxssp.ls_cbj2) "
                                       "from v where tzb_lsxssp.gl_djh=? and tzb_lsxssp.id2=v.l"),
                        rows, {docNo});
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
    // Each match reads the layers as the matches before it left them.
    LayerTaker taker;
    std::vector<int> layers;
    {
      TCursor c(warehouseFirst(), {m.goods, warehouse});
      while (c.next()) taker.addLayer(layers, c, 0);
    }
    taker.take(m, layers);
    taker.write();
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

void ConsumeFifoLotsOfLines(const QString& docNo, const QList<FifoTake>& takes) {
  if (takes.isEmpty()) return;
  struct Planned {
    int first = -1, rest = -1;
  };
  SourceSet sources;
  std::vector<Planned> plan;
  plan.reserve(size_t(takes.size()));
  for (const FifoTake& t : takes) {
    Planned p;
    if (t.first == FifoTake::First::ProductionLayers)
      p.first = sources.add(kProductionLayers, t.goods, QString());
    else if (t.first == FifoTake::First::Receipt)
      p.first = sources.add(kReceiptLayers, t.goods, t.sourceReceipt);
    p.rest = sources.add(kWarehouseFirst, t.goods, t.warehouse);
    plan.push_back(p);
  }
  LayerTaker taker;
  sources.read(taker);
  std::vector<std::pair<Matching, double>> sales;
  for (qsizetype i = 0; i < takes.size(); ++i) {
    const FifoTake& t = takes[i];
    const Planned& p = plan[size_t(i)];
    Matching m = start(docNo, t.goods, t.code, t.link, t.date, t.quantity);
    if (p.first >= 0) {
      taker.take(m, sources[p.first]);
      // The rest is a matching of its own: its accumulated cost starts again at 0.
      if (m.rest > 0) {
        Matching r = start(docNo, t.goods, t.code, t.link, t.date, m.rest);
        taker.take(r, sources[p.rest]);
      }
      continue;
    }
    // The warehouse's own layers first, then those of every other warehouse, each oldest first.
    taker.take(m, sources[p.rest]);
    if (m.code == QLatin1String("xs")) sales.push_back({m, t.quantity});  // other kinds leave a rest unmatched
  }
  taker.write();
  costSalesLines(docNo, sales);
}

void ConsumeFifoLotsOfRows(const QString& docNo, const QString& linesSql, const QVariantList& params,
                           const QString& code, const QString& date, FifoTake::First first) {
  TQuery l;
  OpenQuery(l, linesSql, params);
  QList<FifoTake> takes;
  for (const QVariantList& r : l.rows())
    takes.append(FifoTake{VariantText(r.value(0)), VariantText(r.value(1)), Num(r.value(2)), code,
                          r.value(3).toLongLong(), date, first});
  ConsumeFifoLotsOfLines(docNo, takes);
}

void ConsumeFifoLots(const QString& docNo, const QString& goods, const QString& warehouse, double quantity,
                     const QString& code, qint64 link, const QString& date) {
  ConsumeFifoLotsOfLines(docNo, {FifoTake{goods, warehouse, quantity, code, link, date}});
}

void ConsumeFifoLotsForPurchaseReturn(const QString& docNo, const QString& goods, const QString& warehouse,
                                      double quantity, const QString& sourceReceipt, qint64 link,
                                      const QString& date) {
  ConsumeFifoLotsOfLines(docNo, {FifoTake{goods, warehouse, quantity, QStringLiteral("ct"), link, date,
                                          FifoTake::First::Receipt, sourceReceipt}});
}

void ConsumeFifoLotsForProductionReturn(const QString& docNo, const QString& goods, const QString& warehouse,
                                        double quantity, const QString& code, qint64 link, const QString& date) {
  Q_UNUSED(code);  // the pieces are always production-return matches
  ConsumeFifoLotsOfLines(docNo, {FifoTake{goods, warehouse, quantity, QStringLiteral("st"), link, date,
                                          FifoTake::First::ProductionLayers}});
}

void ReleaseFifoLots(const QString& docNo) {
  TQuery matches;
  OpenQuery(matches, QStringLiteral("select gl_djh2,rkid,gl_sl from tzb_cklist where gl_djh=? order by id"), {docNo});
  // Given back match by match in their order (a layer that several matches took from takes
  // each back in turn), never above what the layer received.
  QList<QVariantList> back;
  QStringList keys;
  for (const QVariantList& m : matches.rows()) {
    back << QVariantList{m.value(0), m.value(1), Num(m.value(2))};
    keys << posting::CodeKey(VariantText(m.value(0)), VariantText(m.value(1)));
  }
  posting::ExecByKeyRounds(QStringLiteral("r,l,q"),
                           {QStringLiteral("update tzb_rklist set gl_sysl=case when coalesce(gl_sysl,0)+v.q > gl_sl then gl_sl "
                                           "else coalesce(gl_sysl,0)+v.q end from v where tzb_rklist.gl_djh=v.r and "
                                           "tzb_rklist.id2=v.l")},
                           keys, back);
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
  QList<FifoTake> takes;
  QList<posting::Fields> layers;
  for (const QVariantList& r : all) {
    const double q = Num(r.value(5));
    if (q < -kQtyEps)
      takes.append(FifoTake{VariantText(r.value(2)), VariantText(r.value(3)), -q, VariantText(r.value(1)),
                            r.value(0).toLongLong(), VariantText(r.value(4))});
    else if (q > kQtyEps)
      layers.append(posting::Fields{{"gl_flag", r.value(1)},
                                    {"gl_djh", docNo},
                                    {"gl_kdrq", posting::Date10(VariantText(r.value(4)))},
                                    {"g_sn", r.value(2)},
                                    {"gl_dj", Num(r.value(6))},
                                    {"gl_sl", q},
                                    {"gl_zje", Num(r.value(7))},
                                    {"ck_sn", r.value(3)},
                                    {"gl_sysl", q},
                                    {"gl_dqkc", 0},
                                    {"id2", r.value(0)}});
  }
  ConsumeFifoLotsOfLines(docNo, takes);
  posting::InsertRows("tzb_rklist", layers);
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
