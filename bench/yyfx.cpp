// Times the business analysis on three years of business: 100,000 approved documents of the
// seven kinds the panel counts (two lines each), 1,000,000 stock-ledger rows and the monthly
// stock rows of 5 warehouses. Targets: the panel of one month under 1 s, the daily table of
// one month under 500 ms, the monthly table of a year under 1 s.
//
//   bench_yyfx
#include "benchkit.h"
#include "statistics/yyfxlogic.h"

#include <QDate>
#include <cstdio>

namespace {

constexpr int kDocs = 100000;
constexpr int kLedger = 1000000;
constexpr int kSpanDays = 3 * 365;

// Runs all inserts inside one transaction, so a statement that throws rolls the whole seed back.
// The recursive selects count i from 0 and stop one below the bound value, which makes that value
// the number of rows.
void Seed() {
  Transaction tx;
  struct Kind {
    const char* header;
    const char* key;
    const char* status;
    const char* date;
    const char* ck;
    const char* lines;
    const char* cols;
    // The seven shares add up to 100, so the headers come to exactly kDocs: 20 gives 100000 * 20 /
    // 100 = 20,000 documents.
    int share;  // of 100
  } const kinds[] = {
      {"tzb_jhd", "j_sn", "j_status", "j_jhrq", "ck_sn", "tzb_jhsp", "jh_sl, jh_zsl, jh_zje", 20},
      {"tzb_thd", "gl_djh", "th_status", "th_thrq", "ck_sn", "tzb_thsp", "th_sl, th_zsl, th_zje", 5},
      {"tzb_lsxsd", "gl_djh", "ls_status", "ls_xsrq", "ck_sn", "tzb_lsxssp", "ls_sl, ls_zsl, ls_zje", 55},
      {"tzb_xsthd", "gl_djh", "th_status", "th_xsrq", "ck_sn", "tzb_xsthsp", "th_sl, th_zsl, th_zje", 8},
      {"tzb_kcdbd", "gl_djh", "db_status", "db_dbrq", "ck_out", "tzb_dbsp", "db_sl, db_zsl, db_zje", 6},
      {"tzb_bsd", "gl_djh", "bs_status", "bs_bsrq", "ck_sn", "tzb_bssp", "bs_sl, bs_dj, bs_zje", 3},
      {"tzb_byd", "gl_djh", "by_status", "by_byrq", "ck_sn", "tzb_bysp", "by_sl, by_dj, by_zje", 3},
  };
  for (const Kind& k : kinds) {
    const int n = kDocs * k.share / 100;
    // The header table's name starts each document number, so numbers of different kinds never
    // meet. The space in "i % 5" matters: written together, arg() would take it for its fifth
    // place marker.
    ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                           "insert into %1 (%2, %3, %4, %5) select '%1'||i, 1, "
                           "date('now', '-'||(i % ?)||' days'), '10000'||(i % 5 + 1) from n")
                .arg(QLatin1String(k.header), QLatin1String(k.key), QLatin1String(k.status), QLatin1String(k.date),
                     QLatin1String(k.ck)),
            {n, kSpanDays});
    // Integer division pairs the lines: i = 6 and i = 7 both go to document 3, so 2 * n rows give
    // each of the n headers two.
    ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                           "insert into %1 (%2, g_sn, %3) select '%4'||(i/2), 'G'||(i % 5000), 2, 2, 20 from n")
                .arg(QLatin1String(k.lines), QLatin1String(k.key), QLatin1String(k.cols), QLatin1String(k.header)),
            {2 * n});
  }
  SeedWarehouses(5);
  // The last digit of i picks the flag: 0 to 3 give cj, ct, xt and db 100,000 rows each, the other
  // six digits give xs 600,000.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, ck_sn, gl_sl, gl_je, gl_zje, gl_taxje, gl_zcb, gl_lr) "
              "select case i % 10 when 0 then 'cj' when 1 then 'ct' when 2 then 'xt' when 3 then 'db' else 'xs' end, "
              "'D'||i, datetime('now', '-'||(i % ?)||' days', '-'||(i % 3600)||' seconds'), 'G'||(i % 5000), "
              "'10000'||(i % 5 + 1), 1, 10, 10, 0, 6, 4 from n"),
          {kLedger, kSpanDays});
  // i / 5 steps back 0 to 35 months and i % 5 picks the warehouse: row 7 lies one month back in
  // warehouse 100003.
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                         "insert into tzb_kcjs (js_rq, js_sl, js_zje, ck_sn) "
                         "select strftime('%Y-%m', 'now', '-'||(i / 5)||' months'), 100, 500, '10000'||(i % 5 + 1) from n"),
          {36 * 5});
  // As 300 is even, a partner number keeps the parity of i and so stays on one side: P7 occurs
  // only with SK and kh.
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                         "insert into tzb_ysyfk (gl_djh, k_rq, k_djlx, k_type, k_ghskh, k_yfje, k_sfje) "
                         "select 'K'||i, date('now', '-'||(i % ?)||' days'), case when i%2=0 then 'FK' else 'SK' end, "
                         "case when i%2=0 then 'ghs' else 'kh' end, 'P'||(i % 300), 10, 10 from n"),
          {50000, kSpanDays});
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<5000) "
                         "insert into tzb_goods (g_sn, g_name, g_jy) select 'G'||i, 'g'||i, 0 from n"));
  // Copies its codes from tzb_goods, so the goods must be inserted first.
  ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_cbj) select g_sn, '100001', 10, 2 from tzb_goods"));
  tx.commit();
  SettleDatabase(true);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  BenchSession();
  // ExecSql and Transaction throw when no data module is connected, so the database has to stand
  // before Seed runs.
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d documents and %d ledger rows in %.1f s\n", kDocs,
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), seed.elapsed() / 1000.0);
  const QDate today = QDate::currentDate();
  // The month windows below run from the first to the last day of the previous month, a complete
  // one: a run on 15 March measures 1 February to the end of February.
  const QDate monthStart(today.year(), today.month(), 1);
  TYyfxPanel p;
  double ms = MedianMs(3, [&] { p = ComputeYyfxPanel(monthStart.addMonths(-1), monthStart.addDays(-1), QStringLiteral("-1")); });
  std::printf("panel of a month: %.0f sales documents, %.0f ms median (target 1000 ms)\n", p.value("xsds"), ms);
  ms = MedianMs(3, [&] { p = ComputeYyfxPanel(monthStart.addMonths(-1), monthStart.addDays(-1), QStringLiteral("100002")); });
  std::printf("panel of a month, one warehouse: %.0f ms median\n", ms);
  TQuery q;
  ms = MedianMs(3, [&] { RunYyfxDays(q, monthStart.addMonths(-1), monthStart.addDays(-1)); });
  std::printf("daily table of a month: %d days, %.0f ms median (target 500 ms)\n", q.recordCount(), ms);
  // The previous calendar year is complete and begins at most 731 days back, well within the 1095
  // days seeded.
  ms = MedianMs(3, [&] { RunYyfxMonths(q, YyfxMonth(today.year() - 1, 1), YyfxMonth(today.year() - 1, 12)); });
  std::printf("monthly table of a year: %d months, %.0f ms median (target 1000 ms)\n", q.recordCount(), ms);
  // The targets are only printed: a slow run still ends with 0.
  return 0;
}
