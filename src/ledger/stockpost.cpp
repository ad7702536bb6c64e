#include "ledger/stockpost.h"
#include "base/formats.h"
#include "ledger/stockshort.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <vector>

using posting::Num;

// ---------------------------------------------------------------- month rows

namespace {

// The missing placeholder rows (pseudo goods per warehouse) and month rows of the month made;
// the warehouses whose rows from the month on were then filled from the ledger (none when
// nothing was missing). One read when nothing is.
QStringList ensureMonthRows(const QString& month) {
  if (QueryValue(QStringLiteral("select 1 from tzb_ckxx c where c.ck_sn is not null and (not exists (select 1 from "
                                "tzb_kcsp k where k.g_sn=? and k.ck_sn=c.ck_sn) or not exists (select 1 from tzb_kcjs j "
                                "where j.js_rq=? and j.ck_sn=c.ck_sn)) limit 1"),
                 {kPseudoGoodsSn, month})
          .isNull())
    return {};
  // Every warehouse carries one row of the pseudo goods, so that grouped sums over tzb_kcsp
  // give one row per warehouse.
  ExecSql(QStringLiteral(
              "insert into tzb_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl,kc_zsl) "
              "select ?,c.ck_sn,0,0,0,0 from tzb_ckxx c where c.ck_sn is not null and not exists "
              "(select 1 from tzb_kcsp k where k.g_sn=? and k.ck_sn=c.ck_sn) order by c.ck_sn"),
          {kPseudoGoodsSn, kPseudoGoodsSn});
  TQuery missing;
  OpenQuery(missing,
            QStringLiteral("select distinct c.ck_sn from tzb_ckxx c where c.ck_sn is not null and not exists "
                           "(select 1 from tzb_kcjs j where j.js_rq=? and j.ck_sn=c.ck_sn) order by c.ck_sn"),
            {month});
  if (missing.eof()) return {};  // rows that existed keep their figures; the postings keep them current
  ExecSql(QStringLiteral("insert into tzb_kcjs (js_rq,ck_sn,js_sl,js_zje,js_xssl,js_xsje,js_cgsl,js_cgje,js_xslr,js_xscb) "
                         "select ?,c.ck_sn,0,0,0,0,0,0,0,0 from tzb_ckxx c where c.ck_sn is not null and not exists "
                         "(select 1 from tzb_kcjs j where j.js_rq=? and j.ck_sn=c.ck_sn) "
                         "group by c.ck_sn order by c.ck_sn"),
          {month, month});
  // A new row holds the book stock, as the month-end rebuild makes it from the ledger: the
  // current stock differs from it by what sales and receipts still wait to issue or stock in.
  // A month before one that has its rows already (a back-dated document) takes its stock as of
  // its own end, and so do the later months.
  QStringList rebuilt;
  for (const QVariantList& w : missing.rows()) rebuilt << VariantText(w.value(0));
  TQuery later;
  OpenQuery(later, QStringLiteral("select distinct ck_sn from tzb_kcjs where js_rq>? order by ck_sn"), {month.left(7)});
  for (const QVariantList& w : later.rows())
    if (!rebuilt.contains(VariantText(w.value(0)), Qt::CaseInsensitive)) rebuilt << VariantText(w.value(0));
  for (const QString& w : rebuilt) RebuildMonthStockFigures(w, month);
  return rebuilt;
}

}  // namespace

bool EnsureMonthStockRows(const QString& month) { return !ensureMonthRows(month).isEmpty(); }

namespace {

// The month-end rebuild's cut: the last second of the month's last day; empty for no month.
QString monthEndCut(const QString& month) {
  const QDate first = QDate::fromString(month.left(7) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
  if (!first.isValid()) return {};
  return DayEndText(first.addDays(first.daysInMonth() - 1));
}

// The stock and value the ledger holds at the cut for the warehouse's goods that goodsSql
// selects: each goods item's last row up to the cut.
std::pair<double, double> ledgerMonthFigures(const QString& warehouse, const QString& end, const QString& goodsSql,
                                             const QVariantList& params) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select coalesce(sum(l.gl_kc),0) as sl, coalesce(sum(l.gl_kczje),0) as zje from (") + goodsSql +
                QStringLiteral(") p join tzb_goodslist l on l.id=(select x.id from tzb_goodslist x where x.g_sn=p.g_sn "
                               "and x.ck_sn=? and x.gl_kdrq<=? order by x.gl_kdrq desc, x.id desc limit 1)"),
            params + QVariantList{warehouse, end});
  return {q.num(QStringLiteral("sl")), q.num(QStringLiteral("zje"))};
}

// After every date text: each goods item's last ledger row of all, its book stock.
const QString kLedgerEnd = QStringLiteral("9999-12-31 23:59:59");
// The goods a posting touches (the first column of goodsSql, whatever its name) as g_sn, the
// pseudo goods left out: its rows carry discount amounts, no stock.
// Codes that differ in letter case alone name one goods, as the database compares them: each
// goods is counted once, whether or not goodsSql's column compares without case (a bound list
// does not).
QString goodsOf(const QString& goodsSql) {
  return QStringLiteral("with t(g_sn) as (") + goodsSql +
         QStringLiteral(") select min(g_sn) collate nocase as g_sn from t where g_sn<>'") + kPseudoGoodsSn +
         QStringLiteral("' collate nocase group by g_sn collate nocase");
}

// How often the month rows of each warehouse (keyed without letter case) were summed again from
// the ledger on this run: a change measured before a rebuild that ran amid its posting (the
// posting's own making of a month's rows, say) cannot move the rebuilt rows by its difference.
QHash<QString, quint64>& monthRebuilds() {
  static QHash<QString, quint64> counts;
  return counts;
}
quint64 monthRebuildsOf(const QString& warehouse) { return monthRebuilds().value(warehouse.toLower()); }

}  // namespace

void RebuildMonthStockFigures(const QString& warehouse, const QString& fromMonth) {
  ++monthRebuilds()[warehouse.toLower()];
  // Every month row of the warehouse from the month on in one statement: each month's sum of
  // the warehouse's goods' last row up to the month's end.
  ExecSql(QStringLiteral("update tzb_kcjs set js_sl=f.sl, js_zje=f.zje from (select m.js_rq, coalesce(sum(l.gl_kc),0) "
                         "as sl, coalesce(sum(l.gl_kczje),0) as zje from (select distinct js_rq, date(substr(js_rq,1,7)||"
                         "'-01','+1 month','-1 day')||' 23:59:59' as cut from tzb_kcjs where ck_sn=? and js_rq>=?) m left "
                         "join (select distinct g_sn from tzb_kcsp where ck_sn=? and g_sn<>?) p on 1 left join tzb_goodslist "
                         "l on l.id=(select x.id from tzb_goodslist x where x.g_sn=p.g_sn and x.ck_sn=? and "
                         "x.gl_kdrq<=m.cut order by x.gl_kdrq desc, x.id desc limit 1) where m.cut is not null group "
                         "by m.js_rq) f where tzb_kcjs.ck_sn=? and tzb_kcjs.js_rq=f.js_rq"),
          {warehouse, fromMonth.left(7), warehouse, kPseudoGoodsSn, warehouse, warehouse});
}

bool RefreshBackdatedMonths(const QString& warehouse, const QString& month) {
  if (month.isEmpty()) return false;
  if (QueryValue(QStringLiteral("select 1 from tzb_kcjs where ck_sn=? and js_rq>? limit 1"), {warehouse, month.left(7)})
          .isNull())
    return false;
  RebuildMonthStockFigures(warehouse, month);
  return true;
}

void UpdateMonthStockRow(const QString& warehouse, const QString& month) {
  if (month.isEmpty()) return;
  RebuildMonthStockFigures(warehouse, month);
}

MonthStockChange::MonthStockChange(const QString& warehouse, const QString& goodsSql, const QVariantList& params)
    : warehouse_(warehouse), goodsSql_(goodsSql), params_(params) {
  before_ = ledgerMonthFigures(warehouse_, kLedgerEnd, goodsOf(goodsSql_), params_);
  lastRowBefore_ = qint64(QueryNumber(QStringLiteral("select coalesce(max(id),0) from tzb_kcjs")));
}

MonthStockChange::MonthStockChange(const QString& warehouse, const QString& goodsSql, const QVariantList& params,
                                   const QString& ledgerMonth)
    : warehouse_(warehouse), goodsSql_(goodsSql), params_(params), ledgerMonth_(ledgerMonth.left(7)) {
  months_ = monthFigures();
  rebuildsBefore_ = monthRebuildsOf(warehouse_);
}

MonthStockChange::MonthFigures MonthStockChange::monthFigures() const {
  // Each month row of the warehouse from the month on (and the month itself, whether it has its
  // row yet or not) with the document's goods' closing stock and value at its end, all in one
  // read; and the newest of those rows, by which apply() sees rows made in between.
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select m.js_rq, coalesce(sum(l.gl_kc),0), coalesce(sum(l.gl_kczje),0), (select "
                           "coalesce(max(k.id),0) from tzb_kcjs k where k.ck_sn=? and k.js_rq>=?) from (select js_rq, "
                           "date(substr(js_rq,1,7)||'-01','+1 month','-1 day')||' 23:59:59' as cut from (select ? as js_rq union "
                           "select js_rq from tzb_kcjs where ck_sn=? and js_rq>?)) m cross join (") +
                goodsOf(goodsSql_) +
                QStringLiteral(") p left join tzb_goodslist l on l.id=(select x.id from tzb_goodslist x where "
                               "x.g_sn=p.g_sn and x.ck_sn=? and x.gl_kdrq<=m.cut order by x.gl_kdrq desc, x.id desc "
                               "limit 1) where m.cut is not null group by m.js_rq order by m.js_rq"),
            QVariantList{warehouse_, ledgerMonth_, ledgerMonth_, warehouse_, ledgerMonth_} + params_ +
                QVariantList{warehouse_});
  MonthFigures f;
  for (const QVariantList& r : q.rows()) {
    f.byMonth.insert(VariantText(r.value(0)), {Num(r.value(1)), Num(r.value(2))});
    f.lastRow = r.value(3).toLongLong();
  }
  if (f.byMonth.isEmpty())  // goods none (only the pseudo goods): still the newest row
    f.lastRow = qint64(QueryNumber(QStringLiteral("select coalesce(max(id),0) from tzb_kcjs where ck_sn=? and js_rq>=?"),
                                   {warehouse_, ledgerMonth_}));
  return f;
}

void MonthStockChange::apply(const QString& month) {
  if (!ledgerMonth_.isEmpty()) {
    applyByMonths();
    return;
  }
  EnsureMonthStockRows(month);
  // A row made since the change was measured (here, or by the posting before its walk) holds no
  // figure the change could move: it takes the ledger's as the walk left it.
  if (!QueryValue(QStringLiteral("select 1 from tzb_kcjs where ck_sn=? and js_rq=? and id>? limit 1"),
                  {warehouse_, month.left(7), lastRowBefore_})
           .isNull()) {
    RebuildMonthStockFigures(warehouse_, month);
    return;
  }
  if (RefreshBackdatedMonths(warehouse_, month)) return;
  // The book stock of all the ledger moved by as much as the month's end did, unless the goods
  // have rows dated after the month (with no month rows of their own yet).
  if (!QueryValue(QStringLiteral("select 1 from (") + goodsOf(goodsSql_) +
                      QStringLiteral(") p join tzb_goodslist l on l.g_sn=p.g_sn and l.ck_sn=? and l.gl_kdrq>? limit 1"),
                  params_ + QVariantList{warehouse_, monthEndCut(month)})
           .isNull()) {
    RebuildMonthStockFigures(warehouse_, month);
    return;
  }
  const std::pair<double, double> now = ledgerMonthFigures(warehouse_, kLedgerEnd, goodsOf(goodsSql_), params_);
  ExecSql(QStringLiteral("update tzb_kcjs set js_sl=coalesce(js_sl,0)+?, js_zje=coalesce(js_zje,0)+? "
                         "where ck_sn=? and js_rq=?"),
          {now.first - before_.first, now.second - before_.second, warehouse_, month});
}

void MonthStockChange::applyByMonths() {
  // Every month row from the month on moves by what the document changed in its own goods'
  // closing at that month's end: the walk re-costs later rows, so a later month moves by its
  // own change, not the document month's. The rest of the warehouse's goods stay as they were.
  if (ensureMonthRows(ledgerMonth_).contains(warehouse_, Qt::CaseInsensitive)) return;  // filled from the ledger
  const MonthFigures now = monthFigures();
  // Rows summed again from the ledger since the change was measured (amid the posting, its rows
  // half written) hold no figure the change could move either.
  if (now.lastRow != months_.lastRow || monthRebuildsOf(warehouse_) != rebuildsBefore_) {
    // A row made since the change was measured (here, or by the posting before its walk) holds
    // no figure the change could move: the rows take the ledger's as the walk left it.
    RebuildMonthStockFigures(warehouse_, ledgerMonth_);
    return;
  }
  QList<QVariantList> moves;
  for (auto it = now.byMonth.cbegin(); it != now.byMonth.cend(); ++it) {
    const std::pair<double, double> was = months_.byMonth.value(it.key());
    const double dSl = it.value().first - was.first, dZje = it.value().second - was.second;
    if (dSl != 0 || dZje != 0) moves << QVariantList{it.key(), dSl, dZje};
  }
  posting::ExecWithRows(QStringLiteral("m,sl,zje"),
                        QStringLiteral("update tzb_kcjs set js_sl=coalesce(js_sl,0)+v.sl, js_zje=coalesce(js_zje,0)+v.zje "
                                       "from v where tzb_kcjs.ck_sn=? and tzb_kcjs.js_rq=v.m"),
                        moves, {warehouse_});
}

MonthStockChanges::MonthStockChanges(const QList<Place>& places, const QString& goodsSql, const QVariantList& params) {
  // One change per warehouse, from its earliest month: each covers its later months as well.
  QList<Place> earliest;
  for (const Place& p : places) {
    const QString month = p.second.left(7);
    if (month.isEmpty()) continue;
    auto it = std::find_if(earliest.begin(), earliest.end(), [&](const Place& e) { return e.first.compare(p.first, Qt::CaseInsensitive) == 0; });
    if (it == earliest.end())
      earliest.append({p.first, month});
    else if (month < it->second)
      it->second = month;
  }
  for (const Place& place : earliest)
    changes_.append({place.second, MonthStockChange(place.first, goodsSql, params, place.second)});
}

void MonthStockChanges::apply() {
  for (auto& c : changes_) c.second.apply(c.first);
}

// ---------------------------------------------------------------- the moving-average walk

namespace {

// The running stock is kept to the quantity decimals, but never to fewer than the three that a
// weighing scale's codes carry: a till line of 1.234 kg lowers the ledger's stock by exactly
// what it lowers the stock rows by.
double roundStock(double s) { return posting::RoundTo(s, posting::StockQtyDecimals()); }

bool ruleApplies(CostRule r, double q) {
  switch (r) {
    case CostRule::Always: return true;
    case CostRule::WhenIncoming: return q > 0;
    case CostRule::Never: return false;
  }
  return false;
}

}  // namespace

WalkWeighing WalkWeighingOf(const MovementCode* code, double q, double stock) {
  if (!code) return WalkWeighing::None;
  if (code->leavesAtCost && q < 0 && stock > 0) return WalkWeighing::KeepsAverage;
  const bool weighs = ruleApplies(code->recomputeAverage, q);
  // Weighing such a row in with absolute values, as if it came in, would make value from nothing
  // above the average and lose it below; a row that empties the stock or takes it below zero
  // keeps the general rule (no value is sound there).
  if (weighs && code->group == StockGroup::In && q < 0 && stock > 0 && roundStock(stock + q) > 0)
    return WalkWeighing::TakesBookedValue;
  // A revaluation of no quantity (a set average) on positive stock moves its value by what it
  // books, and one that books less than the stock is worth (a back-dated loss took stock from
  // under it) leaves it worth nothing, never a negative value weighed as a positive one.
  if (weighs && code->group == StockGroup::In && q == 0 && stock > 0) return WalkWeighing::TakesBookedValue;
  if (weighs || ruleApplies(code->zeroStockTakesPrice, q)) return WalkWeighing::Weighs;
  return WalkWeighing::None;
}

namespace {

// One goods × warehouse to walk from a date on.
struct WalkRun {
  QString goods, warehouse, from;
  bool setStockCost = false;
};

// Writes rows of values through the shared chunked statement; one or two rows (a posting dated
// today changes one row per goods and warehouse, and the stock check's rebuild walks one run at
// a time) through the plain one-row statement, which is cheaper to run than the chunked one.
void writeRows(const QList<QVariantList>& rows, const char* names, const char* chunked, const char* oneRow) {
  if (rows.size() > 2) {
    posting::ExecWithRows(QString::fromLatin1(names), QString::fromLatin1(chunked), rows);
    return;
  }
  for (const QVariantList& row : rows) ExecSql(QString::fromLatin1(oneRow), row);
}

// Each value row finds its ledger row by its id (the ledger is never scanned).
void writeLedgerRows(const QList<QVariantList>& rows) {
  writeRows(rows, "i,a,b,c,d,e",
            "update tzb_goodslist set gl_sqsl=v.a,gl_sqje=v.b,gl_pjjj=v.c,gl_kc=v.d,gl_kczje=v.e "
            "from v where tzb_goodslist.id=v.i",
            "update tzb_goodslist set gl_sqsl=?2,gl_sqje=?3,gl_pjjj=?4,gl_kc=?5,gl_kczje=?6 where id=?1");
}

void writeStockCosts(const QList<QVariantList>& rows) {
  writeRows(rows, "g,c,a", "update tzb_kcsp set kc_cbj=v.a from v where tzb_kcsp.g_sn=v.g and tzb_kcsp.ck_sn=v.c",
            "update tzb_kcsp set kc_cbj=?3 where g_sn=?1 and ck_sn=?2");
}

// The walks of several goods × warehouses at once. One read yields, per run in the order given,
// its opening row (the last row dated before the walk; the goods' average when there is none)
// and then the rows of the walk in their order (gl_kdrq, id). The runs are independent of each
// other: a walk writes only its own rows and its own stock's cost price, so reading them all
// before writing any gives what walking them one after the other did. The changed rows are
// then written a chunk at a time and the cost prices with them.
std::vector<StockWalkResult> walkRuns(const std::vector<WalkRun>& runs, const QString& excludeDoc) {
  std::vector<StockWalkResult> results(runs.size());
  if (runs.empty()) return results;
  const bool exclude = !excludeDoc.isEmpty();

  // The runs come as the rows of r: one run bound as it is, several as one JSON text (so
  // that one statement serves any number of runs).
  QVariantList params;
  if (runs.size() == 1) {
    params << runs[0].goods << runs[0].warehouse << runs[0].from;
  } else {
    QJsonArray list;
    for (const WalkRun& run : runs) {
      QJsonArray r;
      for (const QString* t : {&run.goods, &run.warehouse, &run.from})
        r.append(t->isNull() ? QJsonValue() : QJsonValue(*t));  // a null text binds as NULL
      list.append(r);
    }
    params << QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
  }
  if (exclude) params << excludeDoc << excludeDoc;

  // The ledger's columns on the left, so that codes compare as the columns do (without letter
  // case) and the walk index serves both the opening row and the walk.
  auto walkSql = [](bool one, bool excluding) {
    const QString cols = QStringLiteral(
        "t.id,t.gl_flag,t.gl_sl,t.gl_je,t.gl_dj,t.gl_sqsl,t.gl_sqje,t.gl_kc,t.gl_kczje,t.gl_pjjj,t.gl_kdrq");
    return QStringLiteral("with r(n,g,c,d) as (") +
           (one ? QStringLiteral("values (0,?,?,?)")
                : QStringLiteral("select key,value->>0,value->>1,value->>2 from json_each(?)")) +
           QStringLiteral(") select r.n,0 as k,") + cols +
           QStringLiteral(",case when t.id is null then "
                          "(select g.g_pjjj from tzb_goods g where g.g_sn=r.g order by g.id limit 1) end,"
                          "(select min(u.id) from tzb_goodslist u where u.g_sn=r.g and u.ck_sn=r.c and "
                          "u.gl_kdrq>=r.d and u.gl_flag='qc' and u.ghs_name='期初结转') "
                          "from r left join tzb_goodslist t on t.id=(select o.id from tzb_goodslist o "
                          "where o.g_sn=r.g and o.ck_sn=r.c and o.gl_kdrq<r.d") +
           (excluding ? QStringLiteral(" and coalesce(o.gl_djh,'')<>?") : QString()) +
           QStringLiteral(" order by o.gl_kdrq desc, o.id desc limit 1) union all select r.n,1,") + cols +
           QStringLiteral(",null,null from r cross join tzb_goodslist t "
                          "where t.g_sn=r.g and t.ck_sn=r.c and t.gl_kdrq>=r.d") +
           (excluding ? QStringLiteral(" and coalesce(t.gl_djh,'')<>?") : QString()) +
           QStringLiteral(" order by 1,2,13,3");
  };
  static const QString reads[2][2] = {{walkSql(false, false), walkSql(false, true)},
                                      {walkSql(true, false), walkSql(true, true)}};

  enum { cN, cK, cId, cFlag, cSl, cJe, cDj, cSqsl, cSqje, cKc, cKczje, cPjjj, cKdrq, cGoodsAverage, cCarriedBelow };
  const int cOld[5] = {cSqsl, cSqje, cPjjj, cKc, cKczje};

  QList<QVariantList> rowWrites, costWrites;
  {
    TCursor w(reads[runs.size() == 1][exclude], params);
    int cur = -1;
    double S = 0, V = 0, A = 0;
    // Whether the walk changed the average that a later receipt-like row had set before.
    bool laterAverageMoved = false;
    // A run with no row before the walk opens at the average its first row carries (the goods'
    // average when that row was written, at which a loss, an overflow or a transfer from the empty
    // place was priced), not at the goods' average of today: that moves with every other
    // warehouse, and a walk reading it would re-value stock that no row of this place moved.
    bool openAtFirstRow = false;
    // Whether the walk began at the place's first row: it then leaves the average of the whole
    // place, which its stock row takes. A place that a sale, a return or a loss opened got its
    // stock row at that document's price (a sale's entered cost), not at the average its ledger
    // rows carry, and its stock would be valued apart from the ledger.
    bool fromFirstRow = false;
    // The upgrade's opening rows carry the stock that the rows of older data before them made
    // (those rows were entered before them, so their ids are lower): a walk passing such a row
    // moves nothing by it, or a document dated before the upgrade would count them twice.
    qint64 carriedBelow = 0;
    auto finish = [&]() {
      if (cur < 0) return;
      StockWalkResult& res = results[size_t(cur)];
      res.stock = S;
      res.value = V;
      res.average = A;
      // The stock's cost price follows the walk after receipts and other average-changing
      // movements, also when a back-dated movement changed a later average, and when the walk
      // went over the place from its first row.
      if ((runs[size_t(cur)].setStockCost || laterAverageMoved || (fromFirstRow && res.rowsWalked > 0)) &&
          !IsTrueText(Session().FixedCostPrice))
        costWrites.append(QVariantList{runs[size_t(cur)].goods, runs[size_t(cur)].warehouse, A});
    };
    while (w.next()) {
      if (w.int64(cK) == 0) {
        // A run's opening row (or its absence) starts the run.
        finish();
        cur = int(w.int64(cN));
        laterAverageMoved = false;
        if (!w.isNull(cId)) {
          S = w.num(cKc);
          A = w.num(cPjjj);
          V = w.num(cKczje);
        } else {
          S = 0;
          V = 0;
          A = w.num(cGoodsAverage);
        }
        openAtFirstRow = w.isNull(cId);
        fromFirstRow = openAtFirstRow;
        carriedBelow = w.isNull(cCarriedBelow) ? 0 : w.int64(cCarriedBelow);
        continue;
      }
      if (openAtFirstRow && !w.isNull(cPjjj)) A = w.num(cPjjj);
      openAtFirstRow = false;
      StockWalkResult& res = results[size_t(cur)];
      if (carriedBelow > 0 && w.int64(cId) < carriedBelow) {
        const double now[5] = {S, V, A, S, V};
        bool changed = false;
        for (int i = 0; i < 5 && !changed; ++i) changed = w.isNull(cOld[i]) || w.num(cOld[i]) != now[i];
        if (changed) {
          rowWrites.append(QVariantList{w.value(cId), S, V, A, S, V});
          ++res.rowsWritten;
        }
        ++res.rowsWalked;
        continue;
      }
      const MovementCode* code = FindMovementCode(w.value(cFlag).toString());
      const double q = w.num(cSl);
      const double a = w.num(cJe);
      const double p = w.num(cDj);
      const double sq = S, sv = V;

      double Q = 0, X = 0;
      // Goods taken out of positive stock at cost leave the average where it was: weighing their
      // booked value in would bend it whenever that value is older than a back-dated receipt.
      const WalkWeighing how = WalkWeighingOf(code, q, S);
      const bool keepsAverage = how == WalkWeighing::KeepsAverage;
      if (how == WalkWeighing::TakesBookedValue) {
        S = S + q;
        Q = S;
        X = std::max(0.0, V + a);
      } else if (code && code->group == StockGroup::In) {
        Q = S;
        X = V;
        double q2 = q, a2 = a;
        // A movement against the sign of the stock is weighed with absolute values.
        if ((q > 0 && S < 0) || (q < 0 && S > 0)) {
          Q = std::fabs(Q);
          X = std::fabs(X);
          q2 = std::fabs(q2);
          a2 = std::fabs(a2);
        }
        S = S + q;
        Q = Q + q2;
        X = X + a2;
      } else if (code && code->group == StockGroup::Out) {
        S = S - q;
      }
      if (code && !keepsAverage && ruleApplies(code->recomputeAverage, q)) {
        if (S != 0 && !posting::IsZeroQty(Q)) {
          S = roundStock(S);
          if (S != 0) A = std::fabs(X / Q);
        }
      }
      if (code && !keepsAverage && ruleApplies(code->zeroStockTakesPrice, q)) {
        if (S == 0 && !posting::IsZeroQty(Q)) A = std::fabs(p);
      }
      // A revaluation of no quantity (a set average) at an empty place sets the price it carries.
      if (code && q == 0 && S == 0 && ruleApplies(code->recomputeAverage, q)) A = std::fabs(p);
      A = posting::RoundMoney(A);
      S = roundStock(S);
      V = S == 0 ? 0.0 : posting::RoundTotals(A * S);

      const double now[5] = {sq, sv, A, S, V};
      bool changed = false;
      for (int i = 0; i < 5 && !changed; ++i) {
        // Exact comparison on purpose: this only decides whether the row must be rewritten.
        changed = w.isNull(cOld[i]) || w.num(cOld[i]) != now[i];
      }
      // Exact comparison on purpose: any change of a stored average counts, of a row that weighs
      // the average or of one that carries it on from a run's first row moved ahead of it.
      if (!w.isNull(cPjjj) && w.num(cPjjj) != A) laterAverageMoved = true;
      if (changed) {
        rowWrites.append(QVariantList{w.value(cId), sq, sv, A, S, V});
        ++res.rowsWritten;
      }
      ++res.rowsWalked;
    }
    finish();
  }
  writeLedgerRows(rowWrites);
  writeStockCosts(costWrites);
  return results;
}

}  // namespace

StockWalkResult RecalcStockRun(const QString& goods, const QString& warehouse, const QString& fromDate,
                               const QString& excludeDoc, bool setStockCost) {
  return walkRuns({{goods, warehouse, fromDate, setStockCost}}, excludeDoc).front();
}

void RecalcMovingCost(const QString& rowId, const QString& mode) {
  TQuery r;
  OpenQuery(r, QStringLiteral("select gl_djh,g_sn,ck_sn,gl_kdrq,gl_flag from tzb_goodslist where id=?"), {rowId});
  if (r.eof()) return;
  const MovementCode* code = FindMovementCode(r.text("gl_flag"));
  RecalcStockRun(r.text("g_sn"), r.text("ck_sn"), r.text("gl_kdrq"),
                 mode == QLatin1String("1") ? r.text("gl_djh") : QString(), code && code->setsStockCost);
}

void RecalcDocumentStock(const QString& docNo, const QString& mode) {
  // The document's rows, grouped here per goods and warehouse (in the order of their first row)
  // rather than by the database, which would sort them through temporary trees.
  TQuery r;
  OpenQuery(r, QStringLiteral("select g_sn,ck_sn,gl_kdrq,gl_flag from tzb_goodslist where gl_djh=? and g_sn<>? order by id"),
            {docNo, kPseudoGoodsSn});
  std::vector<WalkRun> runs;
  QHash<QString, int> byKey;
  for (const QVariantList& row : r.rows()) {
    const QString goods = VariantText(row.value(0)), warehouse = VariantText(row.value(1));
    const QString date = VariantText(row.value(2));
    const QString key = posting::CodeKey(goods, warehouse);
    auto it = byKey.constFind(key);
    if (it == byKey.cend()) {
      it = byKey.insert(key, int(runs.size()));
      runs.push_back({goods, warehouse, date});
    }
    WalkRun& run = runs[size_t(*it)];
    if (run.from.isEmpty() || (!date.isEmpty() && date < run.from)) run.from = date;  // as min() skips NULL
    const MovementCode* m = FindMovementCode(VariantText(row.value(3)));
    run.setStockCost = run.setStockCost || (m && m->setsStockCost);
  }
  // The month rows follow through the posting's or cancellation's own month changes
  // (MonthStockChange), which move every later month by what this walk changed.
  walkRuns(runs, mode == QLatin1String("1") ? docNo : QString());
}

// ---------------------------------------------------------------- cost lookups

namespace {

// The goods' own fixed cost price, when it has one.
bool fixedGoodsCost(const QString& goods, double* cost) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_gdcbj,g_jj,g_pjjj from tzb_goods where g_sn=? order by id limit 1"), {goods});
  if (q.eof()) return false;
  if (!IsTrueText(q.text("g_gdcbj"))) return false;
  *cost = q.num("g_jj");
  return true;
}

// The stock's cost price, then the goods' average; empty when neither has a value.
QVariant stockOrGoodsCost(const QString& goods, const QString& warehouse) {
  QVariant v = QueryValue(
      QStringLiteral("select kc_cbj from tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1"), {goods, warehouse});
  if (!VariantText(v).isEmpty()) return v;
  v = QueryValue(QStringLiteral("select g_pjjj from tzb_goods where g_sn=? order by id limit 1"), {goods});
  return v;
}

}  // namespace

double GetCostPrice(const QString& goods, const QString& warehouse, const QString& date) {
  // One goods is a document of one row: the rule is the set-based reader's.
  const QList<QVariantList> r =
      GetCostPricesOfRows(QStringLiteral("select 0 as i, ? as g, ? as w"), {goods, warehouse}, date);
  return r.isEmpty() ? 0.0 : Num(r.first().last());
}

namespace {

// The running cost of goods g in warehouse w (SQL expressions) at the date bound after them:
// the average the walk left with the place's last row up to the date that carries one, and
// the goods' own average, for where there is none (runningCostOf picks).
QString runningCostColumns(const QString& g, const QString& w) {
  return QStringLiteral("(select x.gl_pjjj from tzb_goodslist x where x.g_sn=%1 and x.ck_sn=%2 and x.gl_kdrq<=? and "
                        "x.gl_pjjj is not null order by x.gl_kdrq desc, x.id desc limit 1), (select g.g_pjjj from "
                        "tzb_goods g where g.g_sn=%1 order by g.id limit 1)")
      .arg(g, w);
}

double runningCostOf(const QVariant& ledger, const QVariant& goods) {
  if (!ledger.isNull()) return Num(ledger);
  return posting::RoundMoney(Num(goods));
}

}  // namespace

double GetRunningCost(const QString& goods, const QString& warehouse, const QString& date) {
  TCursor c(QStringLiteral("select ") + runningCostColumns(QStringLiteral("?"), QStringLiteral("?")),
            {goods, warehouse, date, goods});
  if (!c.next()) return 0;
  return runningCostOf(c.value(0), c.value(1));
}

double GetSalesCostAt(const QString& goods, const QString& warehouse, const QString& date) {
  const QList<QVariantList> r =
      GetSalesCostsOfRows(QStringLiteral("select 0 as i, ? as g, ? as w"), {goods, warehouse}, date);
  return r.isEmpty() ? 0.0 : Num(r.first().last());
}

double GetRunningCostBefore(const QString& goods, const QString& warehouse, const QString& date, const QString& rowId) {
  // The average the walk reached with the row just before this one, in the walk's own order
  // (date text, then id): a row later the same day, or today's stock cost, is no cost the row
  // could have left at.
  QVariant v = QueryValue(QStringLiteral("select gl_pjjj from tzb_goodslist where g_sn=? and ck_sn=? and (gl_kdrq<? or "
                                         "(gl_kdrq=? and id<?)) order by gl_kdrq desc, id desc limit 1"),
                          {goods, warehouse, date, date, rowId.toLongLong()});
  // None: the place opens at the average its first row carries, as the walk opens it.
  if (VariantText(v).isEmpty())
    v = QueryValue(QStringLiteral("select gl_pjjj from tzb_goodslist where id=? and g_sn=? and ck_sn=?"),
                   {rowId.toLongLong(), goods, warehouse});
  if (VariantText(v).isEmpty()) v = stockOrGoodsCost(goods, warehouse);
  return posting::RoundMoney(Num(v));
}

QList<QVariantList> GetRunningCostsOfRows(const QString& linesSql, const QVariantList& params, const QString& date) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("with l as (") + linesSql + QStringLiteral(") select l.*, ") +
                runningCostColumns(QStringLiteral("l.g"), QStringLiteral("l.w")) + QStringLiteral(" from l order by l.i"),
            params + QVariantList{date});
  QList<QVariantList> out;
  for (QVariantList r : q.rows()) {
    const QVariant goods = r.takeLast(), ledger = r.takeLast();
    r.append(runningCostOf(ledger, goods));
    out.append(r);
  }
  return out;
}

namespace {

// What a row's cost price or sales cost is made of, read beside the rows linesSql selects in
// one statement: the place's ledger average (ledgerSql, an expression over l.g and l.w whose
// parameters are ledgerParams), the goods' fixed-cost flag and fixed cost, the stock's cost
// price and the goods' own average, each read as the single-goods lookups read it.
struct CostSources {
  QVariant ledger, fixedFlag, fixedCost, stockCost, goodsAverage;
  // fixedGoodsCost's rule.
  bool fixedCostOf(double* cost) const {
    if (!IsTrueText(VariantText(fixedFlag))) return false;
    *cost = Num(fixedCost);
    return true;
  }
  // stockOrGoodsCost's rule.
  QVariant stockOrGoods() const { return VariantText(stockCost).isEmpty() ? goodsAverage : stockCost; }
};

template <typename CostOf>
QList<QVariantList> costsOfRows(const QString& linesSql, const QVariantList& params, const QString& ledgerSql,
                                const QVariantList& ledgerParams, CostOf costOf) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("with l as (") + linesSql + QStringLiteral(") select l.*, ") + ledgerSql +
                QStringLiteral(", (select g.g_gdcbj from tzb_goods g where g.g_sn=l.g order by g.id limit 1), (select "
                               "g.g_jj from tzb_goods g where g.g_sn=l.g order by g.id limit 1), (select k.kc_cbj from "
                               "tzb_kcsp k where k.g_sn=l.g and k.ck_sn=l.w order by k.id limit 1), (select g.g_pjjj "
                               "from tzb_goods g where g.g_sn=l.g order by g.id limit 1) from l order by l.i"),
            params + ledgerParams);
  QList<QVariantList> out;
  for (QVariantList r : q.rows()) {
    CostSources s;
    s.goodsAverage = r.takeLast();
    s.stockCost = r.takeLast();
    s.fixedCost = r.takeLast();
    s.fixedFlag = r.takeLast();
    s.ledger = r.takeLast();
    r.append(costOf(s));
    out.append(r);
  }
  return out;
}

}  // namespace

QList<QVariantList> GetCostPricesOfRows(const QString& linesSql, const QVariantList& params, const QString& date) {
  const bool fixedPrice = IsTrueText(Session().FixedCostPrice);
  // The place's last row up to the day's end, whether or not it carries an average.
  const QString ledger = fixedPrice ? QStringLiteral("null")
                                    : QStringLiteral("(select x.gl_pjjj from tzb_goodslist x where x.g_sn=l.g and "
                                                     "x.ck_sn=l.w and x.gl_kdrq<=? order by x.gl_kdrq desc, x.id desc "
                                                     "limit 1)");
  return costsOfRows(linesSql, params, ledger, fixedPrice ? QVariantList{} : QVariantList{posting::EndOfDay(date)},
                     [](const CostSources& s) {
                       double cost = 0;
                       if (s.fixedCostOf(&cost)) return posting::RoundMoney(cost);
                       const QVariant v = VariantText(s.ledger).isEmpty() ? s.stockOrGoods() : s.ledger;
                       return posting::RoundMoney(Num(v));
                     });
}

QList<QVariantList> GetSalesCostsOfRows(const QString& linesSql, const QVariantList& params, const QString& date) {
  const bool fixedPrice = IsTrueText(Session().FixedCostPrice);
  // The place's last row dated up to the date that carries an average (GetRunningCost's).
  const QString ledger = QStringLiteral("(select x.gl_pjjj from tzb_goodslist x where x.g_sn=l.g and x.ck_sn=l.w and "
                                        "x.gl_kdrq<=? and x.gl_pjjj is not null order by x.gl_kdrq desc, x.id desc limit 1)");
  return costsOfRows(linesSql, params, ledger, {date}, [fixedPrice](const CostSources& s) {
    double cost = 0;
    if (s.fixedCostOf(&cost)) return posting::RoundMoney(cost);
    if (fixedPrice) return posting::RoundMoney(Num(s.stockOrGoods()));
    return posting::RoundMoney(runningCostOf(s.ledger, s.goodsAverage));
  });
}

void PriceMaterialLinesAtRunningCost(const char* table, const QString& docNo, const QString& date,
                                     const char* extraCond, const QString& warehouse, MaterialUnitCost unitCost) {
  const QString T = QString::fromLatin1(table);
  // Every line's cost is read before any line is written.
  const bool own = warehouse.isEmpty();
  QList<QVariantList> priced;
  for (const QVariantList& r : GetRunningCostsOfRows(
           QStringLiteral("select id as i, pl_gsn as g, ") + (own ? QStringLiteral("ck_sn") : QStringLiteral("?")) +
               QStringLiteral(" as w from ") + T + QStringLiteral(" where gl_djh=? ") + QString::fromLatin1(extraCond),
           own ? QVariantList{docNo} : QVariantList{warehouse, docNo}, date))
    priced << QVariantList{r.value(0), r.value(3)};
  const QString perUnit = unitCost == MaterialUnitCost::PerProduct ? QStringLiteral("coalesce(pl_sl,0)*v.c")
                                                                   : QStringLiteral("v.c");
  posting::ExecWithRows(QStringLiteral("i,c"),
                        QStringLiteral("update ") + T + QStringLiteral(" set pl_dj=v.c, pl_cb=") + perUnit +
                            QStringLiteral(", pl_zcb=coalesce(pl_zsl,0)*v.c from v where ") + T +
                            QStringLiteral(".id=v.i"),
                        priced);
}

double GetCostPriceBefore(const QString& goods, const QString& warehouse, const QString& date,
                          const QString& rowId) {
  double cost = 0;
  if (fixedGoodsCost(goods, &cost)) return posting::RoundMoney(cost);
  return GetRunningCostBefore(goods, warehouse, date, rowId);
}

// ---------------------------------------------------------------- stock check

QString CheckDocStock(const QString& docNo, const QString& warehouse, const QString& kind) {
  const DocKind* k = FindDocKind(kind);
  if (!k || kind.size() != 2 || !*k->stockCheckQtyCol) return {};
  const bool allowShort = IsTrueText(Session().AllowZeroStockOut);
  const QString qty = QString::fromLatin1(k->stockCheckQtyCol);
  const bool materials = *k->materialTable != 0;
  QString goods;
  // The document's goods are summed first and each looks up its own stock row (a goods without
  // one has a stock of 0 there), so the check reads only the rows of the document's goods.
  // Quantities are compared with a hair of tolerance so that float noise in sums of fractional
  // quantities does not report a shortage that is not there.
  const QString stock = QStringLiteral(
      "coalesce((select k.kc_sl from tzb_kcsp k where k.g_sn=t.g and k.ck_sn=%1 order by k.id limit 1),0)");
  const QString shortWhere = QStringLiteral(" where t.s > ") + stock + QStringLiteral(" + ") +
                             QString::number(posting::kQtyTolerance, 'g', 3) + QStringLiteral(" order by t.g limit 1");
  if (materials) {
    goods = QueryScalar(QStringLiteral("select t.g from (select pl_gsn as g, ck_sn as c, sum(") + qty +
                            QStringLiteral(") as s from ") + QString::fromLatin1(k->materialTable) +
                            QStringLiteral(" where gl_djh=? and pl_gsn<>? group by pl_gsn, ck_sn) t") +
                            shortWhere.arg(QStringLiteral("t.c")),
                        {docNo, kPseudoGoodsSn});
  } else {
    goods = QueryScalar(QStringLiteral("select t.g from (select g_sn as g, sum(") + qty + QStringLiteral(") as s from ") +
                            QString::fromLatin1(k->lineTable) + QStringLiteral(" where ") +
                            QString::fromLatin1(k->lineNumberCol) + QStringLiteral("=? and g_sn<>? group by g_sn) t") +
                            shortWhere.arg(QStringLiteral("?")),
                        {docNo, kPseudoGoodsSn, warehouse});
  }
  if (goods.isEmpty()) return {};
  QString head;
  if (materials)
    head = QStringLiteral("该单据中至少一种配料库存不足，\r\n\r\n");
  else if (kind == QLatin1String("XS") && allowShort)
    head = QStringLiteral("该单据中至少一种商品库存不足\r\n\r\n");
  else
    head = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n");
  return head + QStringLiteral("“") + goods +
         QString::fromUtf8(allowShort ? k->stockShortAsk : k->stockShortStop);
}

QString CheckRowsStock(const QString& rows, const QVariantList& params) {
  const QString goods = QueryScalar(
      QStringLiteral("select t.g from (select g, c, sum(s) as s from (") + rows +
          QStringLiteral(") group by g, c) t where t.g<>? and t.s > coalesce((select k.kc_sl from tzb_kcsp k where k.g_sn=t.g "
                         "and k.ck_sn=t.c order by k.id limit 1),0) + ") +
          QString::number(posting::kQtyTolerance, 'g', 3) + QStringLiteral(" order by t.g limit 1"),
      params + QVariantList{kPseudoGoodsSn});
  if (goods.isEmpty()) return {};
  // Worded as the goods issue words a shortage.
  const DocKind* issue = FindDocKind(QStringLiteral("CJ"));
  return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + goods +
         QString::fromUtf8(IsTrueText(Session().AllowZeroStockOut) ? issue->stockShortAsk : issue->stockShortStop);
}

bool AskStockShortage(const QString& shortage) {
  if (shortage.isEmpty()) return true;
  if (IsTrueText(Session().AllowZeroStockOut)) return AskYesNo(shortage);
  ShowMessage(shortage);
  return false;
}


QString SettlementCutoffOf(const QString& day) { return DayEndText(day); }

namespace {
// The latest settled day (yyyy-MM-dd), empty when the books were never settled. The summary
// rows record each run; the carried stock rows record it too, should summary rows have been
// deleted in the settlement dialog since.
QString latestSettledDay() {
  return QueryScalar(QStringLiteral("select max(d) from (select max(nj_year) as d from tzb_nj union all "
                                    "select max(substr(gl_kdrq,1,10)) from tzb_goodslist where gl_flag='qc' and "
                                    "gl_note=? and coalesce(gl_djh,'')='')"),
                     {QStringLiteral("数据结算结转")})
      .left(10);
}
}  // namespace

namespace {
// The refusal of a document dated up to the latest settlement's cut-off, ending in `tail`;
// empty when the date is after it or the books were never settled.
QString settledRefusal(const QString& docNo, const QString& date, const char* tail) {
  const QString day = latestSettledDay();
  if (day.isEmpty() || date.isEmpty() || date > SettlementCutoffOf(day)) return {};
  return QStringLiteral("单据") + docNo + QStringLiteral("的日期在数据结算日期") + day + QString::fromUtf8(tail);
}
}  // namespace

QString CanUncheckDocDated(const QString& docNo, const QString& date) {
  const QString why = settledRefusal(docNo, date, "及之前，其账目已结转为期初数据，不能取消审核！");
  return why.isEmpty() ? QStringLiteral("ok") : why;
}

QString CanCheckDoc(const QString& docNo, const QString& date) {
  const QString why = settledRefusal(docNo, date, "及之前，该期间的账目已结转为期初数据，不能审核！");
  return why.isEmpty() ? QStringLiteral("ok") : why;
}

QString CanUncheckDoc(const QString& docNo) {
  const DocKind* k = FindDocKind(docNo);
  if (!k || !*k->dateCol) return QStringLiteral("ok");
  const QString date = QueryScalar(QStringLiteral("select min(%1) from %2 where %3=?")
                                       .arg(QLatin1String(k->dateCol), QLatin1String(k->headerTable),
                                            QLatin1String(k->headerNumberCol)),
                                   {docNo});
  return CanUncheckDocDated(docNo, date);
}

void RefuseCheckInWrite(const QString& docNo, const QString& date) {
  const QString ok = CanCheckDoc(docNo, date);
  RefuseInWrite(ok == QLatin1String("ok") ? QString() : ok);
}

void RefuseUncheckInWrite(const QString& docNo) {
  const QString ok = CanUncheckDoc(docNo);
  RefuseInWrite(ok == QLatin1String("ok") ? QString() : ok);
}
