// Times the outsourcing query over a year of outsourcing: 10,000 approved order lines with
// 100,000 material lines and 20,000 receipts. Targets: a month's order list in under 500 ms, a
// year's statistics tab (both views) in under 2 s.
//
//   bench_wfcx
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "outsourcing/wfcxquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The receipt dates in SeedWfcx spell out 20000, twice this number, so both change together.
constexpr int kWfcxOrders = 10000;
constexpr int kWfcxMaterials = 10;

// Fills the tables in one transaction from a counter running from 0; the first bound value of each
// insert is its row count. Keys are computed from the counter, so rows of different tables match
// without lookups.
void SeedWfcx() {
  Transaction tx;
  const QString n = QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) ");
  // Integer division spreads the orders evenly over the year: order 0 falls on 2025-01-01, order
  // 9999 gets 9999*365/10000 = 364 days and falls on 2025-12-31.
  const QString day = QStringLiteral("date('2025-01-01', '+'||(i*365/%1)||' days')").arg(kWfcxOrders);
  // Orders use G0 to G99 and material lines G100 to G299, so the two never share goods.
  ExecSql(n + QStringLiteral("insert into tzb_goods (g_sn, g_name, dw_name, g_jy) select 'G'||i, '商品'||i, '个', 0 from n"),
          {300});
  ExecSql(n + QStringLiteral("insert into tzb_ghsxx (ghs_sn, ghs_name) select 'S'||i, '加工厂'||i from n"), {50});
  ExecSql(n + QStringLiteral("insert into tzb_wfjgd (gl_djh, g_sn, ghs_sn, de_sn, u_sn, wf_sl, wf_shsl, wf_thsl, wf_dj, "
                             "wf_cb, wf_yfje, wf_status, wf_fdrq, id2) select 'WF'||(10000000+i), 'G'||(i%100), 'S'||(i%50), "
                             "'100001', '100001', 10, 4, 0, 2, 3, 20, 1, ") +
              day + QStringLiteral(", i+1 from n"),
          {kWfcxOrders});
  // Row i belongs to order i/10: row 25 gives WF10000002 with that order's own goods G2 and
  // material G125.
  ExecSql(n + QStringLiteral("insert into tzb_wfjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, pl_zcb, ck_sn) select "
                             "'WF'||(10000000+i/?), 'G'||((i/?)%100), 'G'||(100+i%200), 1, 10, 10, '100001' from n"),
          {kWfcxOrders * kWfcxMaterials, kWfcxMaterials, kWfcxMaterials});
  // Two receipts of 2 per order add up to the 4 in its wf_shsl, and i/2+1 repeats the order's id2.
  ExecSql(n + QStringLiteral("insert into tzb_wfshd (gl_djh, gl_djh2, id2, g_sn, ws_sl, ws_status, ws_shrq, ck_sn) select "
                             "'WS'||(10000000+i), 'WF'||(10000000+i/2), i/2+1, 'G'||((i/2)%100), 2, 1, date('2025-01-01', "
                             "'+'||(i*365/20000)||' days'), '100001' from n"),
          {2 * kWfcxOrders});
  tx.commit();
  // Must follow the commit, as SQLite cannot checkpoint inside an open write transaction.
  QueryScalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Runs the whole list five times and returns the median in milliseconds, so one slow first run
// does not count. The row total restarts each round and covers all statements of the list.
double WfcxTime(const std::vector<TQueryStatement>& statements, int* rows) {
  std::vector<double> ms;
  for (int r = 0; r < 5; ++r) {
    QElapsedTimer t;
    t.start();
    *rows = 0;
    for (const TQueryStatement& st : statements) {
      TQuery q;
      OpenQuery(q, st.sql, st.params);
      *rows += static_cast<int>(q.rows().size());
    }
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TSessionState& s = Session();
  s.CurOperatorName = QStringLiteral("admin");
  s.CurRoleSn = QStringLiteral("100001");
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  // Declared after dir, so it is destroyed before the temporary directory is removed.
  TF_DataModule dm;
  CreateAllTables();
  SeedWfcx();
  TWfcxFilter month;
  month.from = QDate(2025, 6, 1);
  month.to = QDate(2025, 6, 30);
  TWfcxFilter year = month;
  year.from = QDate(2025, 1, 1);
  year.to = QDate(2025, 12, 31);
  int rows = 0;
  double t = WfcxTime({WfcxStatement(WfcxTab::Orders, 0, month)}, &rows);
  std::printf("a month's order list: %d rows, %.1f ms median (target 500 ms)\n", rows, t);
  t = WfcxTime({WfcxStatement(WfcxTab::Orders, 1, month)}, &rows);
  std::printf("a month's material summary: %d rows, %.1f ms median\n", rows, t);
  t = WfcxTime({WfcxStatement(WfcxTab::Receipts, 1, year)}, &rows);
  std::printf("a year's pending summary: %d rows, %.1f ms median\n", rows, t);
  for (WfcxTab tab : {WfcxTab::Departments, WfcxTab::Processors}) {
    t = WfcxTime({WfcxStatement(tab, 0, year), WfcxStatement(tab, 1, year)}, &rows);
    std::printf("a year's %s statistics (both views): %d rows, %.1f ms median (target 2000 ms)\n",
                tab == WfcxTab::Departments ? "department" : "processor", rows, t);
  }
  // Missed targets do not change the exit code; they are only printed beside the times.
  return 0;
}
