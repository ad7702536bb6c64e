// Times the stock maintenance on a 1,000,000-row stock ledger: 10,000 goods in 5 warehouses,
// 20 rows each (opening, receipts and sales spread over the last 360 days), with 1% of the stock
// rows off their balance. Targets: the check of all warehouses under 2 s; the rebuild from the
// first day of last month under 30 s. The rebuild of the whole ledger is printed for reference.
//
//   bench_stockcheck
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "inventory/stockchecklogic.h"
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
  SeedGoods(kGoods, 123 * kWarehouses);
  // Row k of a goods and warehouse: k = 0 the opening 100, odd k a receipt of 5, even k a sale
  // of 3, all at 10; the balance after row k is 100 + 5·⌈k/2⌉ − 3·⌊k/2⌋.
  const QString balance = QStringLiteral("(100 + 5*((%1+1)/2) - 3*((%1)/2))");
  const QString after = balance.arg(QStringLiteral("k")), before = balance.arg(QStringLiteral("(k-1)"));
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, dw_name, ck_sn, ck_name, ghs_name, "
              "gl_dj, gl_sl, gl_je, gl_zje, gl_sqsl, gl_sqje, gl_kc, gl_kczje, gl_pjjj, gl_dzl, a_name, gl_checker) "
              "select case when k=0 then 'qc' when k%2=1 then 'cj' else 'xs' end, "
              "case when k=0 then '' else 'D'||i end, date('now', 'localtime', '-'||(? - k*?)||' days'), "
              "'1'||substr('0000000'||g, -7), '商品', '个', '10000'||(w+1), '仓库', '', 10, "
              "case when k=0 then 100 when k%2=1 then 5 else 3 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 30 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 30 end, "
              "case when k=0 then 0 else ") +
              before + QStringLiteral(" end, case when k=0 then 0 else ") + before + QStringLiteral("*10 end, ") +
              after + QStringLiteral(", ") + after + QStringLiteral("*10, 10, 1, 'admin', 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods, kSpanDays,
           kSpanDays / kRowsPerRun});
  const int finalBalance = 100 + 5 * (kRowsPerRun / 2) - 3 * ((kRowsPerRun - 1) / 2);
  ExecSql(QStringLiteral(
              "insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj, kc_xssl) "
              "select g.g_sn, c.ck_sn, ? + case when g.id % 100 = 0 then 1 else 0 end, ?, 10, ? "
              "from tzb_goods g cross join tzb_ckxx c where g.g_sn<>'00000000'"),
          {finalBalance, finalBalance, 3 * ((kRowsPerRun - 1) / 2)});
  tx.commit();
  SettleDatabase();
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d ledger rows (%d goods x %d warehouses) in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), kGoods, kWarehouses,
              seed.elapsed() / 1000.0);

  std::vector<double> checks, text;
  int listed = 0;
  for (int r = 0; r < 5; ++r) {
    TQuery q;
    QElapsedTimer t;
    t.start();
    RunStockCheck(q, QStringLiteral("-1"), QString());
    checks.push_back(t.nsecsElapsed() / 1e6);
    listed = q.recordCount();
    t.restart();
    RunStockCheck(q, QStringLiteral("-1"), QStringLiteral("商品12"));
    text.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("check, all warehouses: %d rows listed, %.0f ms median (target 2000 ms)\n", listed, Median(checks));
  std::printf("check with a search text: %.0f ms median\n", Median(text));

  const QDate today = QDate::currentDate();
  const QString from = QDate(today.year(), today.month(), 1).addMonths(-1).toString(kDay);
  // Every running balance in the range broken, so that the walks write each row they pass.
  const int broken = ExecSql(QStringLiteral("update tzb_goodslist set gl_kc=0, gl_kczje=0 where gl_kdrq>=?"), {from});
  QElapsedTimer t;
  t.start();
  const TRebuildResult r = RebuildStockFigures(from, QStringLiteral("-1"));
  std::printf("rebuild from %s: %d walks, %d broken rows rewritten, in %.1f s (target 30 s)\n", qPrintable(from),
              r.runsWalked, broken, t.elapsed() / 1000.0);
  const int all = ExecSql(QStringLiteral("update tzb_goodslist set gl_kc=0, gl_kczje=0"));
  t.restart();
  const TRebuildResult whole = RebuildStockFigures(QStringLiteral("2000-01-01"), QStringLiteral("-1"));
  std::printf("rebuild of the whole ledger: %d walks, %d broken rows rewritten, in %.1f s\n", whole.runsWalked, all,
              t.elapsed() / 1000.0);
  TQuery after;
  RunStockCheck(after, QStringLiteral("-1"), QString());
  std::printf("check after the rebuilds: %d rows listed\n", after.recordCount());
  return 0;
}
