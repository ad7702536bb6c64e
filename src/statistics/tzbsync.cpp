#include "statistics/tzbsync.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

#include <QSet>
#include <cmath>

namespace {

// Where a code's document line keeps its price: the line table, the goods column, the price
// column, the amount column and the quantity it multiplies.
struct TSyncLine {
  const char* code;
  const char* table;
  const char* goodsCol;
  const char* priceCol;
  const char* amountCol;
  const char* qtyCol;
};

// Sales and returns keep the cost per base unit with the total over the base quantity, as the
// sales posting writes them when it synchronises costs.
const TSyncLine kSyncLines[] = {
    {"bs", "tzb_bssp", "g_sn", "bs_dj", "bs_zje", "bs_sl"},
    {"by", "tzb_bysp", "g_sn", "by_dj", "by_zje", "by_sl"},
    {"jh", "tzb_khjhsp", "g_sn", "jh_dj", "jh_zje", "jh_sl"},
    {"hh", "tzb_khjhsp", "g_sn", "jh_dj", "jh_zje", "jh_sl"},
    {"ly", "tzb_bmlysp", "g_sn", "ly_dj", "ly_zje", "ly_sl"},
    {"lt", "tzb_bmlysp", "g_sn", "ly_dj", "ly_zje", "ly_sl"},
    {"pl", "tzb_scjgdpl", "pl_gsn", "pl_dj", "pl_zcb", "pl_zsl"},
    {"wp", "tzb_wfjgdpl", "pl_gsn", "pl_dj", "pl_zcb", "pl_zsl"},
    {"wt", "tzb_wftzdpl", "pl_gsn", "pl_dj", "pl_zcb", "pl_zsl"},
    {"xs", "tzb_lsxssp", "g_sn", "ls_cbj", "ls_zcb", "ls_zsl"},
    {"xt", "tzb_xsthsp", "g_sn", "th_cbj", "th_zcb", "th_zsl"},
};

const TSyncLine* syncLineOf(const QString& code) {
  for (const TSyncLine& l : kSyncLines)
    if (code == QLatin1String(l.code)) return &l;
  return nullptr;  // dh: no line
}

QString codeList() {
  QStringList quoted;
  for (const QString& c : CostSyncCodes()) quoted << QLatin1Char('\'') + c + QLatin1Char('\'');
  return quoted.join(QLatin1Char(','));
}

bool samePrice(double a, double b) { return std::fabs(a - b) < 0.0000005; }

void rewriteLine(const TSyncLine& l, const QString& docNo, const QString& goods, double c) {
  const QString t = QString::fromLatin1(l.table);
  const QString price = QString::fromLatin1(l.priceCol);
  ExecSql(QStringLiteral("update ") + t + QStringLiteral(" set ") + price + QStringLiteral("=?, ") +
              QString::fromLatin1(l.amountCol) + QStringLiteral("=round(coalesce(") + QString::fromLatin1(l.qtyCol) +
              QStringLiteral(",0)*?+0.000000001,?) where gl_djh=? and ") + QString::fromLatin1(l.goodsCol) +
              QStringLiteral("=?"),
          {c, c, Session().MoneyDecimals, docNo, goods});
  const QString code = QString::fromLatin1(l.code);
  if (code == QLatin1String("ly") || code == QLatin1String("lt"))
    ExecSql(QStringLiteral("update tzb_bmlyd set ly_zje=(select coalesce(sum(ly_zje),0) from tzb_bmlysp where gl_djh=?) "
                           "where gl_djh=?"),
            {docNo, docNo});
}

// A sale's or sales return's profit in its header is the sum of its ledger rows' profits (as
// its posting made it), so the document lists that read the header agree with the statistics
// that read the ledger once the rows' cost was rewritten.
void syncHeaderProfit(const QString& code, const QString& docNo) {
  const bool sale = code == QLatin1String("xs");
  if (!sale && code != QLatin1String("xt")) return;
  ExecSql(QStringLiteral("update %1 set %2=(select coalesce(sum(gl_lr),0) from tzb_goodslist where gl_djh=? and gl_flag=?) "
                         "where gl_djh=?")
              .arg(sale ? QStringLiteral("tzb_lsxsd") : QStringLiteral("tzb_xsthd"),
                   sale ? QStringLiteral("ls_lr") : QStringLiteral("th_lr")),
          {docNo, code, docNo});
}

}  // namespace

const QStringList& CostSyncCodes() {
  static const QStringList codes = {"bs", "by", "pl", "wp", "wt", "hh", "xt", "lt", "xs", "ly", "dh", "jh"};
  return codes;
}

QList<TCostSyncPair> CostSyncPairs(const QString& start, const QString& warehouse) {
  QString sql = QStringLiteral("select distinct g_sn, ck_sn from tzb_goodslist where g_sn<>? and gl_flag in (") +
                codeList() + QStringLiteral(") and gl_kdrq>=?");
  QVariantList p{kPseudoGoodsSn, start};
  if (warehouse != QLatin1String("-1")) {
    sql += QStringLiteral(" and ck_sn=?");
    p << warehouse;
  }
  TQuery q;
  OpenQuery(q, sql + QStringLiteral(" order by g_sn, ck_sn"), p);
  QList<TCostSyncPair> pairs;
  for (; !q.eof(); q.next()) pairs.append({q.text(QStringLiteral("g_sn")), q.text(QStringLiteral("ck_sn"))});
  return pairs;
}

int SyncGoodsCost(const QString& goods, const QString& warehouse, bool rewriteLines, const QString& start) {
  if (goods == kPseudoGoodsSn) return 0;
  TQuery rows;
  OpenQuery(rows,
            QStringLiteral("select id, gl_flag, gl_djh, gl_kdrq, gl_sl, gl_dj, gl_cbj, gl_je from tzb_goodslist "
                           "where g_sn=? and ck_sn=? and gl_flag in (") +
                codeList() + QStringLiteral(") and gl_kdrq>=? order by gl_kdrq, id"),
            {goods, warehouse, start});
  int changed = 0;
  QSet<QString> touched;  // code and number of the sales and returns rewritten
  for (; !rows.eof(); rows.next()) {
    const QString id = rows.text(QStringLiteral("id"));
    const QString code = rows.text(QStringLiteral("gl_flag"));
    const QString docNo = rows.text(QStringLiteral("gl_djh"));
    // Each row reads the ledger as the rows before it left it.
    const double c = GetCostPriceBefore(goods, warehouse, rows.text(QStringLiteral("gl_kdrq")), id);
    const double sl = rows.num(QStringLiteral("gl_sl"));
    const bool atCost = code == QLatin1String("xs") || code == QLatin1String("xt");
    if (atCost) {
      if (!samePrice(rows.num(QStringLiteral("gl_cbj")), c)) {
        const double zcb = posting::RoundMoney(sl * c);
        // Profit is the amount without tax less the cost, as the sales posting defines it.
        ExecSql(QStringLiteral("update tzb_goodslist set gl_cbj=?, gl_zcb=?, gl_lr=? where id=?"),
                {c, zcb, posting::RoundMoney(rows.num(QStringLiteral("gl_je")) - zcb), id});
        ++changed;
        touched.insert(code + QLatin1Char('|') + docNo);
      }
    } else if (!samePrice(rows.num(QStringLiteral("gl_dj")), c)) {
      const double amount = posting::RoundMoney(sl * c);
      ExecSql(QStringLiteral("update tzb_goodslist set gl_dj=?, gl_zje=?, gl_je=? where id=?"), {c, amount, amount, id});
      ++changed;
    }
    if (rewriteLines)
      if (const TSyncLine* l = syncLineOf(code)) rewriteLine(*l, docNo, goods, c);
  }
  for (const QString& t : touched) syncHeaderProfit(t.section(QLatin1Char('|'), 0, 0), t.section(QLatin1Char('|'), 1));
  return changed;
}

int RunCostSync(const QList<TCostSyncPair>& pairs, bool rewriteLines, const QString& start,
                const TCostSyncProgress& progress) {
  Transaction tx;
  int changed = 0;
  int done = 0;
  for (const TCostSyncPair& p : pairs) {
    const int n = SyncGoodsCost(p.goods, p.warehouse, rewriteLines, start);
    changed += n;
    // The walk keeps the running figures and the stock's cost price in step with the ledger.
    if (n > 0) RecalcStockRun(p.goods, p.warehouse, start, {}, true);
    posting::Checkpoint("costsync.pair");
    if (progress) progress(++done, int(pairs.size()));
  }
  tx.commit();
  return changed;
}

QStringList CostSyncWarehouses(const QString& warehouse) {
  if (warehouse != QLatin1String("-1")) return {warehouse};
  QStringList all;
  TQuery q;
  OpenQuery(q, QStringLiteral("select ck_sn from tzb_ckxx order by id"));
  for (; !q.eof(); q.next()) all << q.text(QStringLiteral("ck_sn"));
  return all;
}

QList<TCostSyncPair> DifferencePairs(const QList<TDifferenceRow>& rows, const QStringList& warehouses) {
  QList<TCostSyncPair> pairs;
  for (const QString& wh : warehouses)
    for (const TDifferenceRow& r : rows)
      if (std::fabs(r.ceje) - 1 > 0.0000005 && r.goods != kPseudoGoodsSn) pairs.append({r.goods, wh});
  return pairs;
}
