// Times the stock reports on a 1,000,000-row stock ledger: 10,000 goods in 5 warehouses, 20 rows
// each (opening, receipts and sales spread over the last 360 days, half of them kept to the
// second). Targets: the month stock rows of a year rebuilt under 30 s; a daily stock-in report
// of one month under 1 s. The stock-out daily report and the cost statistics of the year are
// printed for reference; the
// cost statistics of the year under 1 s, measured against the statement grouped by month text.
//
//   bench_stockreports
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "inventory/monthstocklogic.h"
#include "inventory/stockreportlogic.h"
#include "ledger/schema.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGoods = 10000;
constexpr int kWarehouses = 5;
constexpr int kRowsPerRun = 20;
constexpr int kSpanDays = 360;

void Seed() {
  Transaction tx;
  SeedWarehouses(kWarehouses);
  SeedGoods(kGoods);
  // Row k of a goods and warehouse: k = 0 the opening 100, odd k a receipt of 5 from one of 50
  // suppliers, even k a sale of 3 to one of 200 customers; odd rows carry a time of day.
  const QString balance = QStringLiteral("(100 + 5*((k+1)/2) - 3*(k/2))");
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "ghs_sn, ghs_name, gl_dj, gl_sl, gl_je, gl_zje, gl_taxje, gl_zcb, gl_lr, gl_kc, gl_kczje, gl_dzl, "
              "a_name) "
              "select case when k=0 then 'qc' when k%2=1 then 'cj' else 'xs' end, 'D'||i, "
              "date('now', 'localtime', '-'||(? - k*?)||' days') || case when k%2=1 then ' 10:'||(10+g%50)||':00' "
              "else '' end, '1'||substr('0000000'||g, -7), '商品', 'SP', '个', '10000'||(w+1), '仓库', "
              "case when k%2=1 then 'S'||(g%50) else 'K'||(g%200) end, "
              "case when k%2=1 then '供货商'||(g%50) else '客户'||(g%200) end, 10, "
              "case when k=0 then 100 when k%2=1 then 5 else 3 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 45 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 45 end, 0, "
              "case when k%2=0 and k>0 then 30 else 0 end, case when k%2=0 and k>0 then 15 else 0 end, ") +
              balance + QStringLiteral(", ") + balance + QStringLiteral("*10, 1, 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods, kSpanDays,
           kSpanDays / kRowsPerRun});
  tx.commit();
  SettleDatabase();
}

double TimeStatement(const TQueryStatement& st, int* rows) {
  TQuery q;
  QElapsedTimer t;
  t.start();
  OpenQuery(q, st.sql, st.params);
  *rows = q.recordCount();
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d ledger rows (%d goods x %d warehouses) in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), kGoods, kWarehouses,
              seed.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
  const QDate last = first.addDays(first.daysInMonth() - 1);
  std::vector<double> in, out;
  int inRows = 0, outRows = 0;
  for (int r = 0; r < 5; ++r) {
    in.push_back(TimeStatement(StockDailyLinesSql(StockInReportSide(), first, last, {}), &inRows));
    out.push_back(TimeStatement(StockDailyLinesSql(StockOutReportSide(), first, last, {}), &outRows));
  }
  std::printf("stock-in daily report of %s: %d lines, %.0f ms median (target 1000 ms)\n",
              qPrintable(first.toString(QStringLiteral("yyyy-MM"))), inRows, Median(in));
  std::printf("stock-out daily report of the same month: %d lines, %.0f ms median\n", outRows, Median(out));

  const QString from = today.addMonths(-11).toString(QStringLiteral("yyyy-MM"));
  const QString to = today.toString(QStringLiteral("yyyy-MM"));
  QElapsedTimer t;
  t.start();
  const int months = RebuildMonthStockRows(from, to, [](int done, int total) {
    std::printf("  month %d of %d\r", done, total);
    std::fflush(stdout);
  });
  std::printf("\nmonth stock rows of %s to %s: %d months rebuilt in %.1f s (target 30 s)\n", qPrintable(from),
              qPrintable(to), months, t.elapsed() / 1000.0);
  // The cost statistics against the form that grouped the whole range by month text, in
  // alternating rounds; the rows of both compared.
  const QString allName = QStringLiteral("所有仓库");
  const TQueryStatement fast = StockCostStatsSql(from, to, QStringLiteral("-1"), allName);
  const TQueryStatement grouped = StockCostStatsGroupedSql(from, to, QStringLiteral("-1"), allName);
  TQuery oldQ, newQ;
  const TOldNew stats = TimeOldNew(5, [&] { OpenQuery(oldQ, grouped.sql, grouped.params); },
                                   [&] { OpenQuery(newQ, fast.sql, fast.params); });
  std::printf("cost statistics of those months: %d rows, %.0f ms median (target 1000 ms; grouped by month text "
              "%.0f ms, ratio %.2f), %d rows differ\n",
              newQ.recordCount(), stats.newMs, stats.oldMs, stats.ratio(), DifferingRows(oldQ.rows(), newQ.rows()));
  const TQueryStatement fastOne = StockCostStatsSql(from, to, QStringLiteral("100003"), QStringLiteral("仓库3"));
  const TQueryStatement groupedOne = StockCostStatsGroupedSql(from, to, QStringLiteral("100003"), QStringLiteral("仓库3"));
  const TOldNew one = TimeOldNew(5, [&] { OpenQuery(oldQ, groupedOne.sql, groupedOne.params); },
                                 [&] { OpenQuery(newQ, fastOne.sql, fastOne.params); });
  std::printf("the same for one warehouse: %d rows, %.0f ms median (grouped %.0f ms, ratio %.2f), %d rows differ\n",
              newQ.recordCount(), one.newMs, one.oldMs, one.ratio(), DifferingRows(oldQ.rows(), newQ.rows()));
  return 0;
}
