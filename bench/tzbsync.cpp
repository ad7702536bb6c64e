// Times the outbound cost synchronisation and the cross-document query on a 1,000,000-row
// stock ledger: 10,000 goods in 5 warehouses, 20 rows each over three years, the last row of
// every run a sale dated within the last month at a stale cost, so that a synchronisation from
// a month back rewrites 50,000 rows. Beside it 100,000 sales and 50,000 purchase headers over
// the same three years for the query. Targets: the synchronisation under 20 s, the query of one
// month under 500 ms.
//
//   bench_tzbsync
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "statistics/djcxlogic.h"
#include "ledger/tzbsync.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kGoods = 10000;
constexpr int kWarehouses = 5;
constexpr int kRowsPerRun = 20;
constexpr int kSpanDays = 3 * 365;

void SeedLedger() {
  Transaction tx;
  SeedWarehouses(kWarehouses);
  SeedGoods(kGoods);
  // Row k: k = 0 the opening 100 at 10, odd k a receipt of 5 at 12, even k a sale of 3 carrying
  // cost 10; k = 19 is the last row, a sale 1 to 20 days ago carrying the stale cost 9.
  const QString after = QStringLiteral("(100 + 5*((k+1)/2) - 3*(k/2))");
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, ck_sn, ck_name, "
              "gl_dj, gl_cbj, gl_sl, gl_je, gl_zje, gl_zcb, gl_lr, gl_kc, gl_kczje, gl_pjjj, a_name) "
              "select case when k=0 then 'qc' when k=? then 'xs' when k%2=1 then 'cj' else 'xs' end, 'D'||i, "
              "case when k=? then date('now', 'localtime', '-'||(1 + g % 20)||' days') "
              "else date('now', 'localtime', '-'||(? - k*50 - (g % 40))||' days') end, "
              "'1'||substr('0000000'||g, -7), '商品'||g, '10000'||(w+1), '仓库', "
              "case when k%2=1 then 12 else 10 end, case when k=? then 9 else 10 end, "
              "case when k=0 then 100 when k%2=1 then 5 else 3 end, "
              "case when k=0 then 1000 when k%2=1 then 60 else 45 end, "
              "case when k=0 then 1000 when k%2=1 then 60 else 45 end, "
              "case when k%2=0 and k>0 then 30 else 0 end, case when k%2=0 and k>0 then 15 else 0 end, ") +
              after + QStringLiteral(", ") + after + QStringLiteral("*10, 10, 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods,
           kRowsPerRun - 1, kRowsPerRun - 1, kSpanDays, kRowsPerRun - 1});
  ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj) "
                         "select g_sn, ck_sn, 100, 100, 10 from (select distinct g_sn, ck_sn from tzb_goodslist)"));
  tx.commit();
}

void SeedHeaders() {
  Transaction tx;
  ExecSql(QStringLiteral("insert into tzb_khxx (kh_sn, kh_name, kh_lwje, kh_forbid) values ('K1', '顾客', 0, 0)"));
  ExecSql(QStringLiteral("insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_lwje, ghs_forbid) values ('S1', '供货商', 0, 0)"));
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxsd (gl_djh, ls_xsrq, ls_status, kh_sn, u_sn, ck_sn, ls_yfje, ls_sfje, a_name) "
              "select 'XS'||substr('0000000'||i, -8), date('now', 'localtime', '-'||(i % ?)||' days')||' 10:00:00', "
              "1, 'K1', '100001', '100001', 10, 10, 'admin' from n"),
          {100000, kSpanDays});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_jhd (j_sn, j_jhrq, j_status, ghs_sn, u_sn, ck_sn, j_yfje, j_sfje, a_name) "
              "select 'CJ'||substr('0000000'||i, -8), date('now', 'localtime', '-'||(i % ?)||' days'), "
              "1, 'S1', '100001', '100001', 10, 10, 'admin' from n"),
          {50000, kSpanDays});
  tx.commit();
  SettleDatabase(true);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  TBenchDatabase db;
  QElapsedTimer t;
  t.start();
  SeedLedger();
  SeedHeaders();
  std::printf("seeded %d ledger rows and %d headers in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), 150000, t.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  const QString start = today.addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
  t.restart();
  const QList<TCostSyncPair> pairs = CostSyncPairs(start, QStringLiteral("-1"));
  const double listed = t.elapsed() / 1000.0;
  t.restart();
  const int rewritten = RunCostSync(pairs, true, start);
  std::printf("synchronisation from %s: %d pairs (listed in %.1f s), %d rows rewritten in %.1f s (target 20 s)\n",
              qPrintable(start), int(pairs.size()), listed, rewritten, t.elapsed() / 1000.0);

  TQuery q;
  TDjcxFilter month{QDate(today.year(), today.month(), 1).addMonths(-1), QDate(today.year(), today.month(), 1).addDays(-1), {}};
  RunDjcxList(q, month);  // warm
  t.restart();
  for (int i = 0; i < 3; ++i) RunDjcxList(q, month);
  std::printf("cross-document query of one month: %d documents, %.0f ms per run (target 500 ms)\n", q.recordCount(),
              t.elapsed() / 3.0);
  month.text = QStringLiteral("XS0001");
  t.restart();
  RunDjcxList(q, month);
  std::printf("the same with a search text: %d documents, %.0f ms\n", q.recordCount(), double(t.elapsed()));
  return 0;
}
