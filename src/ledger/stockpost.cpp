#include "ledger/stockpost.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

using posting::Num;

// ---------------------------------------------------------------- month rows

bool EnsureMonthStockRows(const QString& month) {
  // Every warehouse carries one row of the pseudo goods, so that grouped sums over tzb_kcsp
  // give one row per warehouse.
  ExecSql(QStringLiteral(
              "insert into tzb_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl,kc_zsl) "
              "select ?,c.ck_sn,0,0,0,0 from tzb_ckxx c where c.ck_sn is not null and not exists "
              "(select 1 from tzb_kcsp k where k.g_sn=? and k.ck_sn=c.ck_sn) order by c.ck_sn"),
          {kPseudoGoodsSn, kPseudoGoodsSn});
  const int created = ExecSql(
      QStringLiteral("insert into tzb_kcjs (js_rq,ck_sn,js_sl,js_zje,js_xssl,js_xsje,js_cgsl,js_cgje,js_xslr,js_xscb) "
                     "select ?,c.ck_sn,0,0,0,0,0,0,0,0 from tzb_ckxx c where c.ck_sn is not null and not exists "
                     "(select 1 from tzb_kcjs j where j.js_rq=? and j.ck_sn=c.ck_sn) "
                     "group by c.ck_sn order by c.ck_sn"),
      {month, month});
  if (created <= 0) return false;  // rows that existed keep their figures; UpdateMonthStockRow keeps them current
  ExecSql(QStringLiteral(
              "update tzb_kcjs set "
              "js_sl=(select coalesce(sum(k.kc_sl),0) from tzb_kcsp k where k.ck_sn=tzb_kcjs.ck_sn),"
              "js_zje=(select coalesce(sum(k.kc_sl*k.kc_cbj),0) from tzb_kcsp k where k.ck_sn=tzb_kcjs.ck_sn) "
              "where js_rq=? and ck_sn in (select ck_sn from tzb_kcsp)"),
          {month});
  return true;
}

void UpdateMonthStockRow(const QString& warehouse, const QString& month) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select coalesce(sum(kc_sl),0) as sl, coalesce(sum(kc_sl*kc_cbj),0) as zje "
                           "from tzb_kcsp where ck_sn=?"),
            {warehouse});
  ExecSql(QStringLiteral("update tzb_kcjs set js_sl=?, js_zje=? where ck_sn=? and js_rq=?"),
          {q.num("sl"), q.num("zje"), warehouse, month});
}

MonthStockChange::MonthStockChange(const QString& warehouse, const QString& goodsSql, const QVariantList& params)
    : warehouse_(warehouse), goodsSql_(goodsSql), params_(params) {
  before_ = figures();
}

std::pair<double, double> MonthStockChange::figures() const {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select coalesce(sum(kc_sl),0) as sl, coalesce(sum(kc_sl*kc_cbj),0) as zje from tzb_kcsp "
                           "where ck_sn=? and g_sn in (") +
                goodsSql_ + QStringLiteral(")"),
            QVariantList{warehouse_} + params_);
  return {q.num(QStringLiteral("sl")), q.num(QStringLiteral("zje"))};
}

void MonthStockChange::apply(const QString& month) {
  if (EnsureMonthStockRows(month)) return;  // just filled from the current stock
  const std::pair<double, double> now = figures();
  ExecSql(QStringLiteral("update tzb_kcjs set js_sl=coalesce(js_sl,0)+?, js_zje=coalesce(js_zje,0)+? "
                         "where ck_sn=? and js_rq=?"),
          {now.first - before_.first, now.second - before_.second, warehouse_, month});
}

// ---------------------------------------------------------------- the moving-average walk

namespace {

bool ruleApplies(CostRule r, double q) {
  switch (r) {
    case CostRule::Always: return true;
    case CostRule::WhenIncoming: return q > 0;
    case CostRule::Never: return false;
  }
  return false;
}

}  // namespace


StockWalkResult RecalcStockRun(const QString& goods, const QString& warehouse, const QString& fromDate,
                               const QString& excludeDoc, bool setStockCost) {
  const TSessionState& s = Session();
  const bool exclude = !excludeDoc.isEmpty();
  StockWalkResult res;

  // One statement reads the opening row (the last row of the goods and warehouse dated before
  // the walk, k = 0) and then the rows of the walk (k = 1) in their order.
  const QString cols = QStringLiteral(
      "id,gl_flag,gl_sl,gl_je,gl_dj,gl_sqsl,gl_sqje,gl_kc,gl_kczje,gl_pjjj,gl_kdrq from tzb_goodslist "
      "where g_sn=? and ck_sn=? and gl_kdrq");
  const QString excl = exclude ? QStringLiteral(" and coalesce(gl_djh,'')<>?") : QString();
  QVariantList p{goods, warehouse, fromDate};
  if (exclude) p << excludeDoc;
  p << goods << warehouse << fromDate;
  if (exclude) p << excludeDoc;
  TQuery w;
  OpenQuery(w,
            QStringLiteral("select * from (select 0 as k,") + cols + QStringLiteral("<?") + excl +
                QStringLiteral(" order by gl_kdrq desc, id desc limit 1) union all select * from (select 1 as k,") +
                cols + QStringLiteral(">=?") + excl + QStringLiteral(") order by 1, 12, 2"),
            p);
  double S = 0, V = 0, A = 0;
  int first = 0;
  if (w.recordCount() > 0 && w.value(0, 0).toInt() == 0) {
    S = Num(w.value(0, w.columnIndex(QStringLiteral("gl_kc"))));
    A = Num(w.value(0, w.columnIndex(QStringLiteral("gl_pjjj"))));
    V = Num(w.value(0, w.columnIndex(QStringLiteral("gl_kczje"))));
    first = 1;
  } else {
    A = QueryNumber(QStringLiteral("select g_pjjj from tzb_goods where g_sn=? order by id limit 1"), {goods});
  }

  const int cId = w.columnIndex(QStringLiteral("id"));
  const int cFlag = w.columnIndex(QStringLiteral("gl_flag"));
  const int cSl = w.columnIndex(QStringLiteral("gl_sl"));
  const int cJe = w.columnIndex(QStringLiteral("gl_je"));
  const int cDj = w.columnIndex(QStringLiteral("gl_dj"));
  const int cOld[5] = {w.columnIndex(QStringLiteral("gl_sqsl")), w.columnIndex(QStringLiteral("gl_sqje")),
                       w.columnIndex(QStringLiteral("gl_pjjj")), w.columnIndex(QStringLiteral("gl_kc")),
                       w.columnIndex(QStringLiteral("gl_kczje"))};
  // Whether the walk changed the average that a later receipt-like row had set before.
  bool laterAverageMoved = false;

  const QString upd = QStringLiteral(
      "update tzb_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? where id=?");
  const int n = w.recordCount();
  for (int r = first; r < n; ++r) {
    const QVariantList& row = w.rows()[r];
    const MovementCode* code = FindMovementCode(row.value(cFlag).toString());
    const double q = Num(row.value(cSl));
    const double a = Num(row.value(cJe));
    const double p = Num(row.value(cDj));
    const double sq = S, sv = V;

    double Q = 0, X = 0;
    if (code && code->group == StockGroup::In) {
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
    if (code && ruleApplies(code->recomputeAverage, q)) {
      if (S != 0 && !posting::IsZeroQty(Q)) {
        S = posting::RoundQty(S);
        if (S != 0) A = std::fabs(X / Q);
      }
    }
    if (code && ruleApplies(code->zeroStockTakesPrice, q)) {
      if (S == 0 && !posting::IsZeroQty(Q)) A = std::fabs(p);
    }
    A = posting::RoundMoney(A);
    S = posting::RoundQty(S);
    V = S == 0 ? 0.0 : posting::RoundTotals(A * S);

    const double now[5] = {sq, sv, A, S, V};
    bool changed = false;
    for (int i = 0; i < 5 && !changed; ++i) {
      const QVariant& old = row.value(cOld[i]);
      // Exact comparison on purpose: this only decides whether the row must be rewritten.
      changed = old.isNull() || Num(old) != now[i];
    }
    if (code && (ruleApplies(code->recomputeAverage, q) || ruleApplies(code->zeroStockTakesPrice, q))) {
      const QVariant& oldAverage = row.value(cOld[2]);
      // Exact comparison on purpose: any change of a stored average counts.
      if (!oldAverage.isNull() && Num(oldAverage) != A) laterAverageMoved = true;
    }
    if (changed) {
      // One short prepared statement per row: an UPDATE ... FROM (VALUES ...) of the rows of a
      // whole document measured some twenty times slower than these.
      ExecSql(upd, {sq, sv, A, S, V, row.value(cId)});
      ++res.rowsWritten;
    }
    ++res.rowsWalked;
  }

  res.stock = S;
  res.value = V;
  res.average = A;

  // The stock's cost price follows the walk after receipts and other average-changing
  // movements, and also when a back-dated movement changed a later average.
  if ((setStockCost || laterAverageMoved) && !IsTrueText(s.FixedCostPrice))
    ExecSql(QStringLiteral("update tzb_kcsp set kc_cbj=? where g_sn=? and ck_sn=?"), {A, goods, warehouse});
  return res;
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
  struct Run {
    QString goods, warehouse, from;
    bool setsCost = false;
  };
  std::vector<Run> runs;
  QHash<QString, int> byKey;
  for (const QVariantList& row : r.rows()) {
    const QString goods = VariantText(row.value(0)), warehouse = VariantText(row.value(1));
    const QString date = VariantText(row.value(2));
    // Codes and keys compare without letter case, as the database compares them.
    const QString key = goods.toLower() + QLatin1Char('\x1f') + warehouse.toLower();
    auto it = byKey.constFind(key);
    if (it == byKey.cend()) {
      it = byKey.insert(key, int(runs.size()));
      runs.push_back({goods, warehouse, date});
    }
    Run& run = runs[size_t(*it)];
    if (run.from.isEmpty() || (!date.isEmpty() && date < run.from)) run.from = date;  // as min() skips NULL
    const MovementCode* m = FindMovementCode(VariantText(row.value(3)));
    run.setsCost = run.setsCost || (m && m->setsStockCost);
  }
  for (const Run& run : runs)
    RecalcStockRun(run.goods, run.warehouse, run.from, mode == QLatin1String("1") ? docNo : QString(), run.setsCost);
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
  double cost = 0;
  if (fixedGoodsCost(goods, &cost)) return posting::RoundMoney(cost);
  QVariant v;
  if (!IsTrueText(Session().FixedCostPrice)) {
    v = QueryValue(QStringLiteral("select gl_pjjj from tzb_goodslist where g_sn=? and ck_sn=? and gl_kdrq<=? "
                                  "order by gl_kdrq desc, id desc limit 1"),
                   {goods, warehouse, posting::EndOfDay(date)});
  }
  if (VariantText(v).isEmpty()) v = stockOrGoodsCost(goods, warehouse);
  return posting::RoundMoney(Num(v));
}

double GetRunningCost(const QString& goods, const QString& warehouse, const QString& date) {
  const QVariant v = QueryValue(QStringLiteral("select gl_pjjj from tzb_goodslist where g_sn=? and ck_sn=? and gl_kdrq<=? "
                                               "and gl_pjjj is not null order by gl_kdrq desc, id desc limit 1"),
                                {goods, warehouse, posting::EndOfDay(posting::Date10(date))});
  if (!v.isNull()) return Num(v);
  return posting::RoundMoney(
      QueryNumber(QStringLiteral("select g_pjjj from tzb_goods where g_sn=? order by id limit 1"), {goods}));
}

double GetCostPriceBefore(const QString& goods, const QString& warehouse, const QString& date,
                          const QString& rowId) {
  double cost = 0;
  if (fixedGoodsCost(goods, &cost)) return posting::RoundMoney(cost);
  const QString last = QStringLiteral(" order by gl_kdrq desc, id desc limit 1");
  const QString base = QStringLiteral("select gl_pjjj from tzb_goodslist where g_sn=? and ck_sn=? and ");
  const QString dayEnd = posting::EndOfDay(date);
  QVariant v = QueryValue(base + QStringLiteral("gl_flag<>'qc' and gl_kdrq>=? and gl_kdrq<=? and id<?") + last,
                          {goods, warehouse, date, dayEnd, rowId.toLongLong()});
  if (VariantText(v).isEmpty())
    v = QueryValue(base + QStringLiteral("gl_flag<>'qc' and gl_kdrq<?") + last, {goods, warehouse, date});
  if (VariantText(v).isEmpty()) v = QueryValue(base + QStringLiteral("gl_kdrq<?") + last, {goods, warehouse, date});
  if (VariantText(v).isEmpty())
    v = QueryValue(base + QStringLiteral("gl_kdrq<=?") + last, {goods, warehouse, dayEnd});
  if (VariantText(v).isEmpty()) v = stockOrGoodsCost(goods, warehouse);
  return posting::RoundMoney(Num(v));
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

QString CanCheckDoc(const QString& docNo, const QString& date) {
  Q_UNUSED(docNo);
  Q_UNUSED(date);
  return QStringLiteral("ok");
}

QString CanUncheckDoc(const QString& docNo) {
  Q_UNUSED(docNo);
  return QStringLiteral("ok");
}
