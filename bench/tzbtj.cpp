// Times the stock movement summary on a 1,000,000-row stock ledger: 10,000 goods in 5
// warehouses, 20 rows each (opening, receipts and sales spread over three years). Targets: the
// detail of one month under 1 s, the summary of one month under 2 s, the summary over
// "所有时间" under 5 s.
//
//   bench_tzbtj
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "statistics/tzbtjlogic.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kGoods = 10000;
constexpr int kWarehouses = 5;
constexpr int kRowsPerRun = 20;
constexpr int kSpanDays = 3 * 365;

void Seed() {
  Transaction tx;
  SeedWarehouses(kWarehouses);
  SeedGoods(kGoods);
  // Row k of a goods and warehouse: k = 0 the opening 100, odd k a receipt of 5, even k a sale
  // of 3, all at 10, each run's days shifted so that every day of the three years has rows.
  const QString balance = QStringLiteral("(100 + 5*((%1+1)/2) - 3*((%1)/2))");
  const QString after = balance.arg(QStringLiteral("k"));
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "gl_dj, gl_cbj, gl_sl, gl_je, gl_zje, gl_zcb, gl_kc, gl_kczje, gl_pjjj, a_name) "
              "select case when k=0 then 'qc' when k%2=1 then 'cj' else 'xs' end, 'D'||i, "
              "date('now', 'localtime', '-'||(? - k*? - (g % 50))||' days'), "
              "'1'||substr('0000000'||g, -7), '商品'||g, 'SP'||g, '个', '10000'||(w+1), '仓库', 10, 10, "
              "case when k=0 then 100 when k%2=1 then 5 else 3 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 30 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 30 end, "
              "case when k%2=0 and k>0 then 30 else 0 end, ") +
              after + QStringLiteral(", ") + after + QStringLiteral("*10, 10, 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods, kSpanDays,
           (kSpanDays - 50) / (kRowsPerRun - 1)});
  tx.commit();
  SettleDatabase(true);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d ledger rows (%d goods x %d warehouses, %d days) in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), kGoods, kWarehouses, kSpanDays,
              seed.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  TTzbFilter month;
  month.from = QDate(today.year(), today.month(), 1).addMonths(-1);
  month.to = QDate(today.year(), today.month(), 1).addDays(-1);
  TTzbFilter all;
  all.from = QDate(2000, 1, 1);
  all.to = QDate(9999, 12, 31);
  TQuery q;
  double ms = MedianMs(3, [&] { RunTzbDetail(q, month); });
  std::printf("detail of %s..%s: %d rows, %.0f ms median (target 1000 ms)\n", qPrintable(month.from.toString(Qt::ISODate)),
              qPrintable(month.to.toString(Qt::ISODate)), q.recordCount(), ms);
  month.costMode = true;
  ms = MedianMs(3, [&] { RunTzbDetail(q, month); });
  std::printf("detail of the month at cost: %.0f ms median\n", ms);
  month.costMode = false;
  ms = MedianMs(3, [&] { RunTzbSummary(q, month, false); });
  std::printf("summary of the month: %d goods, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunTzbSummary(q, month, true); });
  std::printf("summary of the month, period only: %d goods, %.0f ms median\n", q.recordCount(), ms);
  month.warehouse = QStringLiteral("100003");
  ms = MedianMs(3, [&] { RunTzbSummary(q, month, false); });
  std::printf("summary of the month, one warehouse: %d goods, %.0f ms median\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunTzbSummary(q, all, false); });
  std::printf("summary over all time: %d goods, %.0f ms median (target 5000 ms)\n", q.recordCount(), ms);
  all.key = QStringLiteral("商品12");
  ms = MedianMs(3, [&] { RunTzbSummary(q, all, false); });
  std::printf("summary over all time with a search text: %d goods, %.0f ms median\n", q.recordCount(), ms);
  return 0;
}
