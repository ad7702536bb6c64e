// Times the goods purchase statistics and the goods sales rankings on a 1,000,000-row stock
// ledger: 10,000 goods of 200 suppliers in 5 warehouses, 20 rows each (receipts, purchase
// returns, sales, sales returns) spread over three years, 300 customers. Targets: every tab of
// either window for a year under 2 s, the slow movers over all time under 3 s.
//
//   bench_spcgtj
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "statistics/spcgtjlogic.h"
#include "statistics/spxsphlogic.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The product of these three is the ledger's row count: 10000 * 5 * 20 = 1,000,000.
constexpr int kGoods = 10000;
constexpr int kWarehouses = 5;
constexpr int kRowsPerRun = 20;
// Row k of a run is dated 1095 - 55*k - (g % 50) days ago, the step being (1095 - 50) / 19 = 55.
// Row 0 is thus 1046 to 1095 days old and row 19 is 1 to 50, so no row falls in the future.
constexpr int kSpanDays = 3 * 365;

// Each ledger row is worked out from its number i by integer division. For i = 200047, k = 7, g =
// 2 and w = 1: a receipt (7 % 7 = 0) of goods 10000002 in warehouse 100002, 708 days ago.
void Seed() {
  Transaction tx;
  // The code is '1' and the last seven characters of the padded number, so 42 gives 10000042. The
  // ledger insert builds its codes the same way, and the two must stay alike for its rows to find
  // their goods.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_jy, gc_sn, ghs_sn, g_kc) "
              "select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '个', 1, 0, '1000'||(i % 10), "
              "'S'||(i % 200), i % 50 from n"),
          {kGoods});
  // The 200 here and the 300 below are also the moduli of the partner codes in the ledger insert;
  // change them together, or rows will name partners that have no record.
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<200) "
                         "insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_jm) select 'S'||i, '供货商'||i, 'GHS'||i from n"));
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<300) "
                         "insert into tzb_khxx (kh_sn, kh_name, kt_sn, kt_name, z_name) "
                         "select 'K'||i, '客户'||i, '1000', '零售客户', '地区'||(i % 5) from n"));
  // Of every seven rows: a receipt, a purchase return, a sales return and four sales.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "ghs_sn, ghs_name, u_name, gl_dj, gl_cbj, gl_sl, gl_je, gl_taxje, gl_zje, gl_zcb, gl_lr, a_name) "
              "select case k%7 when 0 then 'cj' when 1 then 'ct' when 2 then 'xt' else 'xs' end, 'D'||i, "
              "date('now', 'localtime', '-'||(? - k*? - (g % 50))||' days'), "
              "'1'||substr('0000000'||g, -7), '商品'||g, 'SP'||g, '个', '10000'||(w+1), '仓库', "
              "case when k%7<2 then 'S'||(g % 200) else 'K'||(g % 300) end, "
              "case when k%7<2 then '供货商'||(g % 200) else '客户'||(g % 300) end, '张三', 10, 6, "
              "case when k%7 in (1,2) then -1 else 3 end, case when k%7 in (1,2) then -10 else 30 end, 0, "
              "case when k%7 in (1,2) then -10 else 30 end, case when k%7 in (1,2) then -6 else 18 end, "
              "case when k%7 in (1,2) then -4 else 12 end, 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods, kSpanDays,
           (kSpanDays - 50) / (kRowsPerRun - 1)});
  tx.commit();
  // This has to follow the commit, as SQLite cannot checkpoint inside an open write transaction.
  // It empties the write-ahead log into the database file before anything is timed.
  QueryScalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  // Gathers the statistics by which SQLite's planner chooses indexes for the timed statements.
  QueryScalar(QStringLiteral("analyze"));
}

// Needs at least one run, since an empty list has no element to return. An even count gives the
// upper of the two middle values.
double MedianMs(int runs, const std::function<void()>& job) {
  std::vector<double> v;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    job();
    v.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The target is only printed, not compared with the time. The row count is that of the last run: q
// comes by reference, and MedianMs has finished before this body starts.
void Report(const char* what, const TQuery& q, double ms, int target) {
  std::printf("%s: %d rows, %.0f ms median (target %d ms)\n", what, q.recordCount(), ms, target);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which loads the platform plugin when constructed; a platform set by
  // the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TSessionState& s = Session();
  s.CurOperatorName = QStringLiteral("admin");
  s.CurOperatorSn = QStringLiteral("100001");
  s.CurRoleSn = QStringLiteral("100001");
  // Declared before dm so that it is destroyed after it: the directory is removed only once the
  // data module is gone.
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TF_DataModule dm;
  CreateAllTables();
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d ledger rows in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), seed.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  TQuery q;
  TSpcgFilter cg;
  // In a year the ledger holds about 100,000 purchase rows: rows 14 and 15 of each of the 50,000
  // runs, a receipt and a return.
  cg.from = today.addYears(-1);
  cg.to = today;
  Report("purchase detail of a year", q, MedianMs(3, [&] { RunSpcgDetail(q, cg); }), 2000);
  Report("purchase goods summary of a year", q, MedianMs(3, [&] { RunSpcgGoods(q, cg); }), 2000);
  Report("purchase class summary of a year", q, MedianMs(3, [&] { RunSpcgClasses(q, cg); }), 2000);
  Report("price comparison of a year", q, MedianMs(3, [&] { RunSpcgPrices(q, cg); }), 2000);
  // Set last, so that the four reports above run without it. Eleven seeded short codes begin with
  // this text: GHS4 and GHS40 to GHS49.
  cg.supplierText = QStringLiteral("GHS4");
  Report("purchase detail of a year, supplier text", q, MedianMs(3, [&] { RunSpcgDetail(q, cg); }), 2000);

  TSpxsphFilter ph;
  ph.from = today.addYears(-1);
  ph.to = today;
  Report("goods ranking of a year", q, MedianMs(3, [&] { RunSpxsphGoods(q, ph); }), 2000);
  Report("class ranking of a year", q, MedianMs(3, [&] { RunSpxsphClassGoods(q, ph); }), 2000);
  Report("customer ranking of a year", q, MedianMs(3, [&] { RunSpxsphCustomers(q, ph); }), 2000);
  ph.key = QStringLiteral("商品42");
  Report("one item by customer type of a year", q,
         MedianMs(3, [&] { RunSpxsphItem(q, ph, SpxsphItemView::Type); }), 2000);
  // The filter is shared by the reports, so the item's key must go before the slow movers are
  // read.
  ph.key.clear();
  Report("slow movers of a year", q, MedianMs(3, [&] { RunSpxsphSlow(q, ph); }), 2000);
  // Wide enough to take in every seeded date, hence the whole ledger.
  ph.from = QDate(2000, 1, 1);
  ph.to = QDate(9999, 12, 31);
  Report("slow movers of all time", q, MedianMs(3, [&] { RunSpxsphSlow(q, ph); }), 3000);
  return 0;
}
