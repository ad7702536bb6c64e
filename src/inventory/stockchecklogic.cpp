#include "base/figures.h"
#include "inventory/stockchecklogic.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "ledger/tzbsync.h"

#include <QHash>
#include <QSet>
#include <cmath>

using posting::Num;

// The check's sync and rebuild (kcgl 16) and the cost average (kcgl 17) have no refusal of their
// own: the window only disables their buttons.
const QString kStockCheckNoRight = QStringLiteral("您没有权限进行此操作！");

namespace {

const QString kSyncMark = QStringLiteral("同步");

bool boundToWarehouses() {
  return OperatorBoundToWarehouses();
}

// A LIKE pattern that finds the text anywhere; the text's own % _ and \ are escaped.
QString checkContainsPattern(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + t + QLatin1Char('%');
}

// Goods code and warehouse as one key that compares as the database compares them.
QString pairKey(const QString& goods, const QString& warehouse) {
  return goods.toLower() + QLatin1Char('\x1f') + warehouse.toLower();
}

void recomputeGoodsStock(const QString& goods) {
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce((select sum(k.kc_sl) from tzb_kcsp k "
                         "where k.g_sn=tzb_goods.g_sn),0) where g_sn=?"),
          {goods});
}

struct LastRow {
  bool found = false;
  QVariant id;
  double balance = 0, value = 0;
};

LastRow lastLedgerRow(const QString& goods, const QString& warehouse) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select id, gl_kc, gl_kczje from tzb_goodslist where g_sn=? and ck_sn=? "
                           "order by gl_kdrq desc, id desc limit 1"),
            {goods, warehouse});
  LastRow r;
  if (q.eof()) return r;
  r.found = true;
  r.id = q.field(QStringLiteral("id"));
  r.balance = q.num(QStringLiteral("gl_kc"));
  r.value = q.num(QStringLiteral("gl_kczje"));
  return r;
}

// The balancing row that brings the balance of the goods item in the warehouse to newBalance.
// False when there is nothing to balance.
bool writeBalancingRow(const QString& goods, const QString& warehouse, const LastRow& last, double newBalance) {
  const double diff = newBalance - last.balance;
  if (posting::IsZeroQty(diff)) return false;
  const QString today = posting::TodayText();
  const double cost = GetCostPrice(goods, warehouse, today);
  TQuery g;
  OpenQuery(g,
            QStringLiteral("select g_name, g_jm, dw_name, gg_name, color_name from tzb_goods where g_sn=? "
                           "order by id limit 1"),
            {goods});
  const QString whName =
      QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {warehouse});
  const double amount = posting::RoundTotals(cost * diff);
  const qint64 id = posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("qc")},
                                                         {"gl_djh", QString()},
                                                         {"gl_kdrq", today},
                                                         {"gl_chkrq", today},
                                                         {"g_sn", goods},
                                                         {"g_name", g.text(QStringLiteral("g_name"))},
                                                         {"g_jm", g.text(QStringLiteral("g_jm"))},
                                                         {"dw_name", g.text(QStringLiteral("dw_name"))},
                                                         {"gg_name", g.text(QStringLiteral("gg_name"))},
                                                         {"color_name", g.text(QStringLiteral("color_name"))},
                                                         {"gl_dj", cost},
                                                         {"gl_pjjj", cost},
                                                         {"gl_taxdj", cost},
                                                         {"gl_sl", diff},
                                                         {"gl_sysl", diff},
                                                         {"gl_zje", amount},
                                                         {"gl_je", amount},
                                                         {"gl_lr", 0},
                                                         {"gl_dqkc", 0},
                                                         {"gl_tax", 0},
                                                         {"gl_taxje", 0},
                                                         {"gl_lsj", 0},
                                                         {"gl_dzl", 1},
                                                         {"u_name", QString()},
                                                         {"ghs_sn", QString()},
                                                         {"gl_fdmc", QString()},
                                                         {"gl_checker", QString()},
                                                         {"a_name", Session().CurOperatorName},
                                                         {"ck_sn", warehouse},
                                                         {"ck_name", whName},
                                                         {"ghs_name", kSyncMark},
                                                         {"gl_sqsl", last.balance},
                                                         {"gl_sqje", last.value},
                                                         {"gl_kc", newBalance},
                                                         {"gl_kczje", posting::RoundTotals(cost * newBalance)},
                                                         {"gl_note", QStringLiteral("库存同步")}});
  // Stock it brings in opens a FIFO layer, as an opening entry's does.
  SyncOpeningLayer(id);
  // Rows dated after today (documents entered ahead) follow the new row.
  RecalcMovingCost(QString::number(id), QStringLiteral("0"));
  return true;
}

}  // namespace

bool StockCheckUsesBookStock() {
  const TSessionState& s = Session();
  return IsTrueText(s.GoodsReceiptEnabled) || IsTrueText(s.GoodsIssueEnabled);
}

std::vector<TWarehouseChoice> StockCheckWarehouses() {
  std::vector<TWarehouseChoice> out;
  TQuery q;
  if (boundToWarehouses()) {
    OpenQuery(q,
              QStringLiteral("select ck_sn, ck_name from tzb_ckxx where instr(coalesce(ck_asn,''), ?) > 0 order by id"),
              {Session().CurOperatorSn});
  } else {
    out.push_back({QStringLiteral("-1"), QStringLiteral("所有仓库")});
    OpenQuery(q, QStringLiteral("select ck_sn, ck_name from tzb_ckxx order by id"));
  }
  for (; !q.eof(); q.next()) out.push_back({q.text(QStringLiteral("ck_sn")), q.text(QStringLiteral("ck_name"))});
  return out;
}

void RunStockCheck(TQuery& list, const QString& warehouse, const QString& text) {
  const QString figure = StockCheckUsesBookStock() ? QStringLiteral("k.kc_zsl") : QStringLiteral("k.kc_sl");
  QString sql = QStringLiteral(
      "select g.g_sn, g.g_name, g.g_jm, g.dw_name, g.g_pjjj, k.kc_sl, k.kc_zsl, k.ck_sn, "
      "coalesce(nullif(l.ck_name,''), (select c.ck_name from tzb_ckxx c where c.ck_sn=k.ck_sn order by c.id limit 1)) "
      "as ck_name, l.gl_kc, l.gl_kczje, g.gg_name, g.color_name, k.id as kc_id, l.id as gl_id "
      "from tzb_kcsp k "
      "join tzb_goodslist l on l.id=(select l2.id from tzb_goodslist l2 where l2.g_sn=k.g_sn and l2.ck_sn=k.ck_sn "
      "order by l2.gl_kdrq desc, l2.id desc limit 1) "
      "join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=k.g_sn) "
      "where k.g_sn<>? and abs(coalesce(") +
                figure + QStringLiteral(",0)-coalesce(l.gl_kc,0)) > ?");
  QVariantList params{kPseudoGoodsSn, posting::kQtyTolerance};
  if (!warehouse.isEmpty() && warehouse != QLatin1String("-1")) {
    sql += QStringLiteral(" and k.ck_sn=?");
    params << warehouse;
  }
  if (boundToWarehouses()) {
    sql += QStringLiteral(" and k.ck_sn in (select ck_sn from tzb_ckxx where instr(coalesce(ck_asn,''), ?) > 0)");
    params << Session().CurOperatorSn;
  }
  const QString key = SanitizeText(text.trimmed());
  if (!key.isEmpty()) {
    sql += QStringLiteral(
        " and (g.g_sn like ? escape '\\' or g.g_name like ? escape '\\' or g.g_jm like ? escape '\\' or "
        "g.gg_name like ? escape '\\' or g.color_name like ? escape '\\' or l.ck_name like ? escape '\\' or "
        "k.ck_sn in (select c.ck_sn from tzb_ckxx c where c.ck_name like ? escape '\\'))");
    const QString p = checkContainsPattern(key);
    for (int i = 0; i < 7; ++i) params << p;
  }
  sql += QStringLiteral(" order by g.g_sn, k.ck_sn, k.id");
  OpenQuery(list, sql, params);
}

TRebuildResult RebuildStockFigures(const QString& fromDate, const QString& warehouse, const TStockProgress& progress) {
  TRebuildResult r;
  const bool one = !warehouse.isEmpty() && warehouse != QLatin1String("-1");
  const QVariantList upgradeMarks{QStringLiteral("期初结转"), QStringLiteral("库存同步")};
  Transaction tx;
  RefuseWithoutRight(QStringLiteral("kcgl"), 16, kStockCheckNoRight);

  // The upgrade's opening rows go, in every warehouse. The balances after them are walked again
  // from their date, also where that lies before the start date, so the ledger still adds up.
  struct Run {
    QString goods, warehouse, from;
  };
  std::vector<Run> runs;
  QHash<QString, int> byKey;
  auto addRun = [&](const QString& goods, const QString& wh, const QString& from) {
    const QString k = pairKey(goods, wh);
    auto it = byKey.constFind(k);
    if (it == byKey.cend()) {
      byKey.insert(k, int(runs.size()));
      runs.push_back({goods, wh, from});
    } else if (from < runs[size_t(*it)].from) {
      runs[size_t(*it)].from = from;
    }
  };
  // An upgrade's opening row carried the rows of older data before it (entered before it, so of
  // lower ids), which the walk moved nothing by: without it they count again, from the first.
  TQuery removed;
  OpenQuery(removed,
            QStringLiteral("select o.g_sn, o.ck_sn, min(min(o.gl_kdrq, coalesce(case when o.ghs_name=? then "
                           "(select min(p.gl_kdrq) from tzb_goodslist p where p.g_sn=o.g_sn and p.ck_sn=o.ck_sn and "
                           "p.id<o.id) end, o.gl_kdrq))) from tzb_goodslist o where o.gl_flag='qc' and o.ghs_name in (?,?) "
                           "and o.g_sn<>? group by o.g_sn, o.ck_sn"),
            QVariantList{upgradeMarks.front()} + upgradeMarks + QVariantList{kPseudoGoodsSn});
  // Their FIFO layers go with them (and what a lowering one took goes back), as an opening
  // entry's do when it is deleted: a layer left behind would offer goods the ledger no longer has.
  TQuery removedIds;
  OpenQuery(removedIds, QStringLiteral("select id from tzb_goodslist where gl_flag='qc' and ghs_name in (?,?) order by id"),
            upgradeMarks);
  const std::vector<QVariantList> removedRows = removedIds.rows();
  // The leaving rows after them left at a cost the removed rows made: they are re-priced from
  // the removed rows' dates on, as a cancel re-prices what follows the rows it takes out.
  const QList<TCostSyncRun> removedRuns =
      CostSyncRunsOf(QStringLiteral("gl_flag='qc' and ghs_name in (?,?)"), upgradeMarks);
  r.openingRowsRemoved = ExecSql(
      QStringLiteral("delete from tzb_goodslist where gl_flag='qc' and ghs_name in (?,?)"), upgradeMarks);
  for (const QVariantList& id : removedRows) SyncOpeningLayer(id.value(0).toLongLong());

  // Duplicate stock rows: the first one stays.
  QString dupSql = QStringLiteral(
      "delete from tzb_kcsp where exists (select 1 from tzb_kcsp k2 where k2.g_sn=tzb_kcsp.g_sn "
      "and k2.ck_sn=tzb_kcsp.ck_sn and k2.id<tzb_kcsp.id)");
  QVariantList dupParams;
  if (one) {
    dupSql += QStringLiteral(" and ck_sn=?");
    dupParams << warehouse;
  }
  r.duplicatesRemoved = ExecSql(dupSql, dupParams);

  // Every stock row's goods and warehouse from its first ledger row on or after the start date.
  QString stockSql = QStringLiteral(
      "select k.g_sn, k.ck_sn, (select l.gl_kdrq from tzb_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn "
      "and l.gl_kdrq>=? order by l.gl_kdrq, l.id limit 1) as d from tzb_kcsp k where k.g_sn<>?");
  QVariantList stockParams{fromDate, kPseudoGoodsSn};
  if (one) {
    stockSql += QStringLiteral(" and k.ck_sn=?");
    stockParams << warehouse;
  }
  stockSql += QStringLiteral(" order by k.ck_sn, k.g_sn");
  TQuery stock;
  OpenQuery(stock, stockSql, stockParams);
  for (const QVariantList& row : stock.rows()) {
    const QString d = VariantText(row.value(2));
    if (!d.isEmpty()) addRun(VariantText(row.value(0)), VariantText(row.value(1)), d);
  }
  for (const QVariantList& row : removed.rows()) {
    // The removed row's date: the walk starts there unless it starts earlier anyway.
    const QString d = VariantText(row.value(2));
    const QString goods = VariantText(row.value(0)), wh = VariantText(row.value(1));
    const auto it = byKey.constFind(pairKey(goods, wh));
    if (it == byKey.cend() || d < runs[size_t(*it)].from) addRun(goods, wh, d);
  }
  const int total = int(runs.size());
  QHash<QString, QString> monthsFrom;  // per warehouse, the earliest date walked
  for (int i = 0; i < total; ++i) {
    const Run& run = runs[size_t(i)];
    RecalcStockRun(run.goods, run.warehouse, run.from, QString(), true);
    QString& from = monthsFrom[run.warehouse];
    if (from.isEmpty() || run.from < from) from = run.from;
    ++r.runsWalked;
    if (progress && (i % 200 == 0 || i + 1 == total)) progress(i + 1, total);
  }
  RepriceAfterRemoval(removedRuns);
  // The month rows from the earliest walked date on follow the ledger the walks rewrote (rows
  // taken out lie in months before the current one).
  for (auto it = monthsFrom.cbegin(); it != monthsFrom.cend(); ++it) RebuildMonthStockFigures(it.key(), it.value());

  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce((select sum(k.kc_sl) from tzb_kcsp k "
                         "where k.g_sn=tzb_goods.g_sn),0)"));

  // Net quantities sold: the sum of the sales rows (returns carry negative quantities).
  TQuery sold;
  OpenQuery(sold,
            QStringLiteral("select g_sn, ck_sn, sum(gl_sl) from tzb_goodslist where gl_flag in ('xs','xt') "
                           "group by g_sn, ck_sn"));
  for (const QVariantList& row : sold.rows()) {
    const double q = posting::RoundQty(Num(row.value(2)));
    r.soldFixed += ExecSql(QStringLiteral("update tzb_kcsp set kc_xssl=? where g_sn=? and ck_sn=? "
                                          "and abs(coalesce(kc_xssl,0)-?) > ?"),
                           {q, row.value(0), row.value(1), q, posting::kQtyTolerance});
  }
  tx.commit();
  return r;
}

QString StockSyncModeText(StockSyncMode mode) {
  switch (mode) {
    case StockSyncMode::BalanceToCurrent: return QStringLiteral("用结存数量替换当前库存数量");
    case StockSyncMode::CurrentToBalance: return QStringLiteral("用当前库存数量替换结存数量");
    case StockSyncMode::BalanceToBook: return QStringLiteral("用结存数量替换帐面库存数量");
    case StockSyncMode::BookToBalance: return QStringLiteral("用帐面库存数量替换结存数量");
    case StockSyncMode::CurrentToBook: return QStringLiteral("用当前库存数量替换帐面库存数量");
    case StockSyncMode::BookToCurrent: return QStringLiteral("用帐面库存数量替换当前库存数量");
  }
  return {};
}

std::vector<StockSyncMode> StockSyncModes() {
  if (StockCheckUsesBookStock())
    return {StockSyncMode::BalanceToBook, StockSyncMode::BookToBalance, StockSyncMode::CurrentToBook,
            StockSyncMode::BookToCurrent};
  return {StockSyncMode::BalanceToCurrent, StockSyncMode::CurrentToBalance};
}

std::vector<TStockSyncRow> StockSyncRows(const TQuery& list) {
  std::vector<TStockSyncRow> out;
  const int g = list.columnIndex(QStringLiteral("g_sn")), w = list.columnIndex(QStringLiteral("ck_sn"));
  if (g < 0 || w < 0) return out;
  for (const QVariantList& row : list.rows()) out.push_back({VariantText(row.value(g)), VariantText(row.value(w))});
  return out;
}

TStockSyncResult SyncStock(StockSyncMode mode, const std::vector<TStockSyncRow>& rows) {
  TStockSyncResult r;
  Transaction tx;
  RefuseWithoutRight(QStringLiteral("kcgl"), 16, kStockCheckNoRight);
  QSet<QString> done;  // duplicate stock rows are listed once each; one pass per pair
  QSet<QString> balanced;  // warehouses that got a balancing row
  for (const TStockSyncRow& row : rows) {
    const QString k = pairKey(row.goods, row.warehouse);
    if (done.contains(k)) continue;
    done.insert(k);
    TQuery s;
    OpenQuery(s, QStringLiteral("select kc_sl, kc_zsl from tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1"),
              {row.goods, row.warehouse});
    const LastRow last = lastLedgerRow(row.goods, row.warehouse);
    if (s.eof() || !last.found) continue;
    const double current = s.num(QStringLiteral("kc_sl")), book = s.num(QStringLiteral("kc_zsl"));
    const QVariantList key{row.goods, row.warehouse};
    auto setStock = [&](const QString& assignments, const QVariantList& values) {
      r.rowsChanged += ExecSql(QStringLiteral("update tzb_kcsp set ") + assignments +
                                   QStringLiteral(" where g_sn=? and ck_sn=?"),
                               values + key);
    };
    switch (mode) {
      case StockSyncMode::BalanceToCurrent:
        setStock(QStringLiteral("kc_sl=?, kc_zsl=?"), {last.balance, last.balance});
        recomputeGoodsStock(row.goods);
        break;
      case StockSyncMode::CurrentToBalance:
        setStock(QStringLiteral("kc_zsl=?"), {current});
        if (writeBalancingRow(row.goods, row.warehouse, last, current)) {
          ++r.balancingRows;
          balanced.insert(row.warehouse);
        }
        break;
      case StockSyncMode::BalanceToBook:
        setStock(QStringLiteral("kc_zsl=?"), {last.balance});
        recomputeGoodsStock(row.goods);
        break;
      case StockSyncMode::BookToBalance:
        if (writeBalancingRow(row.goods, row.warehouse, last, book)) {
          ++r.balancingRows;
          balanced.insert(row.warehouse);
        }
        break;
      case StockSyncMode::CurrentToBook:
        setStock(QStringLiteral("kc_zsl=?"), {current});
        break;
      case StockSyncMode::BookToCurrent:
        setStock(QStringLiteral("kc_sl=?"), {book});
        recomputeGoodsStock(row.goods);
        break;
    }
  }
  // The balancing rows are dated today, before rows entered ahead: the month rows of their
  // warehouses from this month on follow the ledger (once per warehouse, after every row).
  if (!balanced.isEmpty()) {
    const QString today = posting::TodayText();
    EnsureMonthStockRows(today.left(7));
    for (const QString& wh : balanced) RebuildMonthStockFigures(wh, today);
  }
  tx.commit();
  return r;
}

namespace {

// A set average revalues the stock of one warehouse: a ledger row of no quantity dated today
// carries the value difference (the stock as of today's end at the new average, less what it
// is worth), so that every later walk, rebuild and cancel keeps it and the books show it. The
// walk from the row on makes the row's average the stock's and re-prices what follows.
void revalueStock(const QString& goods, const QString& warehouse, double average) {
  const QString today = posting::TodayText();
  TQuery last;
  OpenQuery(last,
            QStringLiteral("select gl_kc, gl_kczje, gl_pjjj from tzb_goodslist where g_sn=? and ck_sn=? and gl_kdrq<=? "
                           "order by gl_kdrq desc, id desc limit 1"),
            {goods, warehouse, DayEndText(today)});
  const bool anyRow =
      !last.eof() ||
      !QueryValue(QStringLiteral("select 1 from tzb_goodslist where g_sn=? and ck_sn=? limit 1"), {goods, warehouse}).isNull();
  ExecSql(QStringLiteral("update tzb_kcsp set kc_cbj=? where g_sn=? and ck_sn=?"), {average, goods, warehouse});
  if (!anyRow) return;  // no ledger row: no stock the books hold a value of
  const double stock = last.eof() ? 0.0 : last.num(QStringLiteral("gl_kc"));
  const double value = last.eof() ? 0.0 : last.num(QStringLiteral("gl_kczje"));
  const double before = last.eof() ? 0.0 : last.num(QStringLiteral("gl_pjjj"));
  const double difference = posting::RoundTotals(stock == 0 ? 0.0 : posting::RoundTotals(stock * average) - value);
  TQuery g;
  OpenQuery(g, QStringLiteral("select g_name, g_jm, dw_name, gg_name, color_name from tzb_goods where g_sn=? order by id limit 1"),
            {goods});
  const QString whName =
      QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {warehouse});
  posting::InsertRow(
      "tzb_goodslist",
      {{"gl_flag", QStringLiteral("qc")}, {"gl_djh", QString()}, {"gl_kdrq", today}, {"gl_chkrq", today},
       {"g_sn", goods}, {"g_name", g.text(QStringLiteral("g_name"))}, {"g_jm", g.text(QStringLiteral("g_jm"))},
       {"dw_name", g.text(QStringLiteral("dw_name"))}, {"gg_name", g.text(QStringLiteral("gg_name"))},
       {"color_name", g.text(QStringLiteral("color_name"))}, {"gl_dj", average}, {"gl_pjjj", average},
       {"gl_taxdj", average}, {"gl_sl", 0}, {"gl_sysl", 0}, {"gl_zje", difference}, {"gl_je", difference},
       {"gl_lr", 0}, {"gl_dqkc", 0}, {"gl_tax", 0}, {"gl_taxje", 0}, {"gl_lsj", 0}, {"gl_dzl", 1},
       {"u_name", QString()}, {"ghs_sn", QString()}, {"gl_fdmc", QString()}, {"gl_checker", Session().CurOperatorName},
       {"a_name", Session().CurOperatorName}, {"ck_sn", warehouse}, {"ck_name", whName}, {"ghs_name", kSetAverageMark},
       {"gl_sqsl", stock}, {"gl_sqje", value}, {"gl_kc", stock}, {"gl_kczje", posting::RoundTotals(stock * average)},
       {"gl_note", QStringLiteral("均价由%1调整为%2").arg(before).arg(average)}});
  const StockWalkResult walked = RecalcStockRun(goods, warehouse, today, QString(), true);
  // Under a fixed cost price the walk leaves the stock's cost price alone: the set average is it.
  ExecSql(QStringLiteral("update tzb_kcsp set kc_cbj=? where g_sn=? and ck_sn=?"),
          {IsTrueText(Session().FixedCostPrice) ? average : walked.average, goods, warehouse});
  EnsureMonthStockRows(today.left(7));
  RebuildMonthStockFigures(warehouse, today);
}

}  // namespace

QString SetStockAverage(const QString& goods, const QString& warehouse, double average) {
  if (const QString r = FigureRefusal(average, QStringLiteral("商品均价"), FigureSign::NotNegative); !r.isEmpty()) return r;
  Transaction tx;
  if (!HoldsRightInWrite(QStringLiteral("kcgl"), 17)) return kStockCheckNoRight;  // nothing written yet
  if (!warehouse.isEmpty() && warehouse != QLatin1String("-1")) {
    revalueStock(goods, warehouse, average);
    double a = 0;
    if (posting::GoodsBookAverage(goods, &a) && !posting::IsZeroQty(a))
      ExecSql(QStringLiteral("update tzb_goods set g_pjjj=?, g_cbj=? where g_sn=?"), {a, a, goods});
  } else {
    TQuery w;
    OpenQuery(w, QStringLiteral("select distinct ck_sn from tzb_kcsp where g_sn=? and ck_sn in (select ck_sn from tzb_ckxx) "
                                "union select distinct ck_sn from tzb_goodslist where g_sn=? and ck_sn in (select ck_sn from "
                                "tzb_ckxx) order by 1"),
              {goods, goods});
    for (const QVariantList& r : w.rows()) revalueStock(goods, VariantText(r.value(0)), average);
    ExecSql(QStringLiteral("update tzb_goods set g_pjjj=?, g_cbj=? where g_sn=?"), {average, average, goods});
  }
  tx.commit();
  return {};
}
