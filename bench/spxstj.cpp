// Times the goods sales statistics on a 1,000,000-row stock ledger: 10,000 goods of 200
// suppliers in 5 warehouses, 20 sales, return and purchase rows each spread over three years,
// 300 customers, and 200,000 approved sales lines. Targets: each page of the first tab, the
// supplier tab and the customer tab for a year under 2 s, the single-item table under 300 ms.
//
//   bench_spxstj
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "platform/datagrid.h"
#include "statistics/spxstjfxlogic.h"
#include "statistics/spxstjlogic.h"
#include "statistics/spxstjpartnerlogic.h"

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
constexpr int kDocLines = 200000;

void Seed() {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_jy, gc_sn, ghs_sn) "
              "select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '个', 1, 0, '1000'||(i % 10), 'S'||(i % 200) "
              "from n"),
          {kGoods});
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<200) "
                         "insert into tzb_ghsxx (ghs_sn, ghs_name) select 'S'||i, '供货商'||i from n"));
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<300) "
                         "insert into tzb_khxx (kh_sn, kh_name, kt_sn) select 'K'||i, '客户'||i, '1000' from n"));
  // Of every seven rows one a return, one a purchase, the others sales, each run's days spread
  // over three years.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "ghs_sn, u_name, gl_dj, gl_cbj, gl_sl, gl_je, gl_taxje, gl_zje, gl_zcb, gl_lr, a_name) "
              "select case when k%7=6 then 'xt' when k%7=5 then 'cj' else 'xs' end, 'XS'||i, "
              "datetime('now', 'localtime', '-'||(? - k*? - (g % 50))||' days'), "
              "'1'||substr('0000000'||g, -7), '商品'||g, 'SP'||g, '个', '10000'||(w+1), '仓库', case when k%7=5 then 'S'||(g % 200) else 'K'||(g % 300) end, "
              "'张三', 10, 6, case when k%7=6 then -1 else 3 end, case when k%7=6 then -10 else 30 end, "
              "0, case when k%7=6 then -10 else 30 end, case when k%7=6 then -6 else 18 end, "
              "case when k%7=6 then -4 else 12 end, 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods, kSpanDays,
           (kSpanDays - 50) / (kRowsPerRun - 1)});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxsd (gl_djh, ls_xsrq, ls_status) "
              "select 'XS'||i, datetime('now', 'localtime', '-'||(i % 400)||' days'), 1 from n"),
          {kDocLines / 4});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxssp (gl_djh, g_sn, ls_zsl, ls_zje) "
              "select 'XS'||(i / 4), '1'||substr('0000000'||(i % ?), -7), 2, 20 from n"),
          {kDocLines, kGoods});
  tx.commit();
  SettleDatabase(true);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  BenchSession();
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d ledger rows (%d goods x %d warehouses, %d days) in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), kGoods, kWarehouses, kSpanDays,
              seed.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  TSpxsFilter year;
  year.from = today.addYears(-1);
  year.to = today;
  TQuery q;
  double ms = MedianMs(3, [&] { RunSpxsDetail(q, year); });
  std::printf("detail of a year: %d rows, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  // As the window shows it: read, then handed to its grid.
  TDataGrid grid;
  ms = MedianMs(3, [&] {
    RunSpxsDetail(q, year);
    ShowQueryInGrid(&grid, q);
  });
  std::printf("detail of a year into the grid: %d rows, %.0f ms median (target 2000 ms)\n", grid.rowCount(), ms);
  ms = MedianMs(3, [&] { RunSpxsGoods(q, year); });
  std::printf("goods summary of a year: %d goods, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunSpxsClasses(q, year); });
  std::printf("class summary of a year: %d classes, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  TSpxsPartnerFilter partners;
  partners.from = year.from;
  partners.to = year.to;
  ms = MedianMs(3, [&] { RunSpxsSuppliers(q, partners); });
  std::printf("supplier tab of a year: %d suppliers, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunSpxsSupplierLines(q, partners, QStringLiteral("S42")); });
  std::printf("one supplier's lines of a year: %d rows, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunSpxsCustomers(q, partners); });
  std::printf("customer tab of a year: %d customers, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunSpxsCustomerClasses(q, partners); });
  std::printf("customers by class of a year: %d rows, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunSpxsCustomerGoods(q, partners, QStringLiteral("K42")); });
  std::printf("one customer's goods of a year: %d goods, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { SpxsSingleItemTable(QStringLiteral("10000042"), today); });
  std::printf("single-item table: %.0f ms median (target 300 ms)\n", ms);
  return 0;
}
