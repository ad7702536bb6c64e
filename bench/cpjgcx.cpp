// Times the production query over a year of production documents: 20,000 approved processing
// orders with 200,000 material lines, 20,000 production receipts and 20,000 requisitions.
// Targets: a month's document view in under 500 ms, a year's statistics tab in under 2 s.
//
//   bench_cpjgcx
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "production/cpjgcxlogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Fills a temporary database with generated rows, then passes the statements built by the query
// logic through CountRows, which opens them, and MedianMs, which repeats that five times and keeps
// the middle time. This one constant sizes the documents, and the material lines are ten times as
// many. The program folder has to be set before the data module is made, and the tables have to
// exist before seeding. A missed target does not change the exit code: the times are only printed
// beside it.
constexpr int kDocsCx = 20000;

void SeedCpjgcx() {
  Transaction tx;
  // Yields i from 0 to one less than the bound number, so the parameter of each insert is its row
  // count.
  const QString n = QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) ");
  // Integer division spreads the documents evenly over 2025: i=0 falls on 1 January, and i=19999
  // gives 7299635/20000 = 364 days later, 31 December. June, the month queried in main, gets i
  // from 8274 to 9917, so 1644 documents of each kind.
  const QString day = QStringLiteral("date('2025-01-01', '+'||(i*365/%1)||' days')").arg(kDocsCx);
  ExecSql(n + QStringLiteral("insert into tzb_goods (g_sn, g_name, dw_name, g_jy) select 'G'||i, '商品'||i, '个', 0 from n"),
          {500});
  ExecSql(n + QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) select 'G'||i, '100001', 10 from n"), {500});
  ExecSql(n + QStringLiteral("insert into tzb_scjgd (gl_djh, jg_scrq, jg_status, ck_sn, de_sn, u_sn) select 'JG'||(10000000+i), ") +
              day + QStringLiteral(", 1, '100001', '10000'||(1+i%5), '100001' from n"),
          {kDocsCx});
  ExecSql(n + QStringLiteral("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_bfsl, pl_flag) select "
                             "'JG'||(10000000+i), 'G'||(i%100), 2, 5, 10, i%3, '1' from n"),
          {kDocsCx});
  // Ten successive lines share i/10 and so one order: i=25 goes to JG10000002 with product G2, the
  // same pair the order-line insert above makes for i=2. Materials run from G100 to G499 and
  // products from G0 to G99, so the two never overlap.
  ExecSql(n + QStringLiteral("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, pl_dj, pl_zcb, pl_flag, ck_sn) select "
                             "'JG'||(10000000+i/10), 'G'||((i/10)%100), 'G'||(100+i%400), 1, 2, 1, 2, '1', '100001' from n"),
          {kDocsCx * 10});
  ExecSql(n + QStringLiteral("insert into tzb_scrkd (gl_djh, sc_rq, sc_flag, sc_status, de_sn, ck_sn, sc_sfje) select "
                             "'SC'||(10000000+i), ") + day + QStringLiteral(", 1, 1, '10000'||(1+i%5), '100001', 10 from n"),
          {kDocsCx});
  ExecSql(n + QStringLiteral("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_zje, sc_flag) select 'SC'||(10000000+i), "
                             "'G'||(i%100), 2, 10, 1 from n"),
          {kDocsCx});
  ExecSql(n + QStringLiteral("insert into tzb_bmlyd (gl_djh, ly_rq, ly_flag, ly_status, de_sn, ck_sn, ly_zje) select "
                             "'LY'||(10000000+i), ") + day + QStringLiteral(", 1, 1, '10000'||(1+i%5), '100001', 4 from n"),
          {kDocsCx});
  ExecSql(n + QStringLiteral("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_zsl, ly_zje, ly_flag) select "
                             "'LY'||(10000000+i), 'G'||(100+i%400), 2, 2, 4, 1 from n"),
          {kDocsCx});
  tx.commit();
}

double MedianMs(const std::function<int()>& run, int* rows) {
  std::vector<double> ms;
  for (int r = 0; r < 5; ++r) {
    QElapsedTimer t;
    t.start();
    *rows = run();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  // With five runs, index 2 is the true middle, so one slow first run does not move the result
  // much.
  return ms[ms.size() / 2];
}

int CountRows(const TQueryStatement& st) {
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  return static_cast<int>(q.rows().size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TSessionState& s = Session();
  s.CurOperatorName = QStringLiteral("admin");
  s.CurRoleSn = QStringLiteral("100001");
  // Declared before dm and so destroyed after it: the folder stays in place until the data module
  // is gone.
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TF_DataModule dm;
  CreateAllTables();
  QElapsedTimer seed;
  seed.start();
  SeedCpjgcx();
  std::printf("seeded %d orders, %d material lines in %.1f s\n", kDocsCx, kDocsCx * 10, seed.elapsed() / 1000.0);
  TCpjgcxFilter month;
  month.from = QDate(2025, 6, 1);
  month.to = QDate(2025, 6, 30);
  TCpjgcxFilter year;
  year.from = QDate(2025, 1, 1);
  year.to = QDate(2025, 12, 31);
  int rows = 0;
  double t = MedianMs([&] { return CountRows(CpjgcxOrderLines(month, false)); }, &rows);
  std::printf("a month's processing-order lines: %d rows, %.1f ms median (target 500 ms)\n", rows, t);
  t = MedianMs([&] { return CountRows(CpjgcxReceipts(month, 0)); }, &rows);
  std::printf("a month's receipts: %d rows, %.1f ms median (target 500 ms)\n", rows, t);
  t = MedianMs([&] { return CountRows(CpjgcxRequisitions(month, 0)); }, &rows);
  std::printf("a month's requisitions: %d rows, %.1f ms median (target 500 ms)\n", rows, t);
  t = MedianMs([&] { return CountRows(CpjgcxProductionStats(year)); }, &rows);
  std::printf("a year's 生产统计: %d rows, %.1f ms median (target 2000 ms)\n", rows, t);
  // Both statements run inside one timing, so the target covers them together and the row count
  // printed is their sum.
  t = MedianMs([&] { return CountRows(CpjgcxProductStats(year)) + CountRows(CpjgcxMaterialStats(year)); }, &rows);
  std::printf("a year's 产品统计 and 材料统计: %d rows, %.1f ms median (target 2000 ms)\n", rows, t);
  return 0;
}
