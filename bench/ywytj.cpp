// Times the salesman statistics on a year of 100,000 sales documents, a 1,000,000-row stock
// ledger and 300,000 partner-ledger rows, 20 salesmen with each kind of commission rule and
// goods with their own rules. Targets: the document list of one month under 500 ms, the goods
// totals of the year under 2 s, the commissions of one month ("全部类别") under 2 s for either
// rule set.
//
//   bench_ywytj
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "statistics/ywytclogic.h"
#include "statistics/ywyxstjlogic.h"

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
constexpr int kDocs = 100000;
constexpr int kLedgerRows = 1000000;
constexpr int kPartnerRows = 300000;
constexpr int kStaff = 20;

void Seed() {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_user (u_sn, u_name, u_xs, u_tcfs, u_tc, u_zdlr) "
              "select 'U'||i, '员工'||i, 1, i % 2, 3, case when i % 4 = 1 then 2 else 0 end from n"),
          {kStaff});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_jy, g_tclb, g_tc) "
              "select 'G'||i, '商品'||i, 'SP'||i, '个', 1, 0, case when i % 10 < 4 then i % 10 else 0 end, 5 from n"),
          {kGoods});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, ls_status, ls_lr) "
              "select 'XS'||i, 'K'||(i % 300), '100001', "
              "datetime('now', 'localtime', '-'||(i % 365)||' days'), 100, 90, 'U'||(i % ?), 1, 20 from n"),
          {kDocs, kStaff});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxssp (gl_djh, g_sn, ls_zsl, ls_zje, t_zp) "
              "select 'XS'||(i / 4), 'G'||(i % ?), 2, 25, '' from n"),
          {kDocs * 4, kGoods});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, dw_name, ck_sn, ck_name, ghs_sn, "
              "u_name, gl_dj, gl_dzl, gl_cbj, gl_sl, gl_je, gl_zje, gl_zcb, gl_lr, a_name) "
              "select case when i % 9 = 8 then 'xt' else 'xs' end, 'XS'||(i % ?), "
              "datetime('now', 'localtime', '-'||(i % 365)||' days'), 'G'||(i % ?), '商品'||(i % ?), '个', '100001', "
              "'主仓库', 'K'||(i % 300), '员工'||(i % ?), 10, 1, 6, case when i % 9 = 8 then -1 else 1 end, "
              "case when i % 9 = 8 then -10 else 10 end, case when i % 9 = 8 then -10 else 10 end, "
              "case when i % 9 = 8 then -6 else 6 end, case when i % 9 = 8 then -4 else 4 end, 'admin' from n"),
          {kLedgerRows, kDocs, kGoods, kGoods, kStaff});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_ysyfk (gl_djh, k_type, k_djlx, k_rq, k_yfje, k_sfje, k_ghskh, u_sn) "
              "select case when i % 3 = 2 then 'SK'||i else 'XS'||(i % ?) end, 'kh', "
              "case when i % 3 = 2 then 'SK' else 'XS' end, datetime('now', 'localtime', '-'||(i % 365)||' days'), "
              "100, 90, 'K'||(i % 300), 'U'||(i % ?) from n"),
          {kPartnerRows, kDocs, kStaff});
  tx.commit();
  QueryScalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  QueryScalar(QStringLiteral("analyze"));
}

double YwyMedianMs(int runs, const std::function<void()>& job) {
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TSessionState& s = Session();
  s.CurOperatorName = QStringLiteral("admin");
  s.CurOperatorSn = QStringLiteral("100001");
  s.CurRoleSn = QStringLiteral("100001");
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TF_DataModule dm;
  CreateAllTables();
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d documents, %d ledger rows, %d partner rows in %.1f s\n", kDocs, kLedgerRows, kPartnerRows,
              seed.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  TYwyxsFilter month;
  month.from = today.addMonths(-1);
  month.to = today;
  TQuery q;
  double ms = YwyMedianMs(3, [&] { RunYwyxsDocs(q, month); });
  std::printf("document list of a month: %d rows, %.0f ms median (target 500 ms)\n", q.recordCount(), ms);
  TYwyxsFilter year = month;
  year.from = today.addYears(-1);
  ms = YwyMedianMs(3, [&] { RunYwyxsGoods(q, year); });
  std::printf("goods totals of a year: %d rows, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  TYwyTcInput tc;
  tc.from = month.from;
  tc.to = today;
  ms = YwyMedianMs(3, [&] { ComputeYwyTc(tc); });
  OpenYwyTcSummary(q);
  std::printf("commissions of a month: %d rows, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  tc.rules = YwyTcRules::Till;
  ms = YwyMedianMs(3, [&] { ComputeYwyTc(tc); });
  OpenYwyTcSummary(q);
  std::printf("till commissions of a month: %d rows, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  tc.rules = YwyTcRules::Salesman;
  tc.noGifts = true;
  tc.restrict = true;
  ms = YwyMedianMs(3, [&] { ComputeYwyTc(tc); });
  OpenYwyTcSummary(q);
  std::printf("commissions of a month without gifts, own warehouses: %d rows, %.0f ms median (target 2000 ms)\n",
              q.recordCount(), ms);
  return 0;
}
