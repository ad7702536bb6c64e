// Times the approval of a goods exchange of 200 lines, each with goods issued and goods taken
// back (400 sales lines and 400 stock-ledger rows), on a ledger with 20 earlier rows per goods.
// Target: under 300 ms per approval.
//
//   bench_exchange
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "salesext/exchangedoc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Seeds goods, stock and ledger history once, then for each run saves a new exchange document and
// times only its approval. SaveExchange returns the document number, which is all that the
// approval is given. The runs share one database, so later approvals work on what earlier ones
// left behind. A failed approval ends the program with 1, while a missed target is only printed.
constexpr int kLines = 200;
constexpr int kRuns = 5;

void SeedGoods() {
  Transaction tx;
  ExecSql(QStringLiteral("insert into tzb_khxx (kh_sn, kh_name) values ('K1', '客户')"));
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, dw_name, g_zhxs, g_kc, g_pjjj, g_jy) "
              "select 'G'||substr('0000'||i, -4), '商品'||i, '个', 1, 1000, 5, 0 from n"),
          {kLines});
  ExecSql(QStringLiteral(
              "insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj, kc_xssl) "
              "select g_sn, '100001', 1000, 1000, 5, 0 from tzb_goods where g_sn like 'G%'"));
  // The running balance has to end at the stock seeded above: the last row, k=19, starts from 950
  // pieces worth 4750, adds 50 worth 250 and ends at 1000 worth 5000, a cost of 5 each. The dates
  // run from 1 to 20 January, before the exchange of 1 February.
  ExecSql(QStringLiteral(
              "with recursive n(k) as (select 0 union all select k+1 from n where k+1<20) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, ck_sn, gl_dj, gl_sl, gl_je, gl_zje, "
              "gl_sqsl, gl_sqje, gl_kc, gl_kczje, gl_pjjj, gl_cbj) select 'qc', 'Q'||k, date('2025-01-01', '+'||k||' days'), "
              "g.g_sn, g.g_name, '100001', 5, 50, 250, 250, 50*k, 250*k, 50*(k+1), 250*(k+1), 5, 5 "
              "from tzb_goods g cross join n where g.g_sn like 'G%'"));
  tx.commit();
}

QString SaveExchange(int run) {
  const QString number = QStringLiteral("XH2502011%1").arg(run + 1, 4, 10, QLatin1Char('0'));
  Transaction tx;
  // Each line comes to 2 x 10 less 1 x 9 = 11, which is why the header below carries 11 x 200 =
  // 2200. Five runs issue 10 pieces of each goods, well within the 1000 in stock.
  ExecSql(QStringLiteral(
              "insert into tzb_xshhsp (gl_djh, g_sn, ls_dj, ls_sl, ls_dj2, ls_sl2, ls_zje, ls_cbj, ls_zcb, ls_dzl, a_name) "
              "select ?, g_sn, 10, 2, 9, 1, 11, 5, 5, 1, 'admin' from tzb_goods where g_sn like 'G%' order by g_sn"),
          {number});
  ExecSql(QStringLiteral("insert into tzb_xshhd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, a_name, ls_status, "
                         "ls_jsfs, ls_kmmc, ls_dhbz) values (?, 'K1', '100001', '2025-02-01', ?, 0, '100001', 'admin', 0, "
                         "1, '现金', 0)"),
          {number, 11.0 * kLines});
  tx.commit();
  return number;
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  s.AllowZeroStockOut = QStringLiteral("0");
  TBenchDatabase db;
  SeedGoods();
  std::vector<double> times;
  for (int r = 0; r < kRuns; ++r) {
    const QString number = SaveExchange(r);
    QElapsedTimer t;
    t.start();
    const ApproveOutcome o = ApproveExchangeNumber(number);
    // The time is taken before the outcome is checked, so neither the check nor saving the
    // document counts towards it.
    times.push_back(t.nsecsElapsed() / 1e6);
    if (o != ApproveOutcome::Approved) {
      std::printf("approval of %s failed\n", qPrintable(number));
      return 1;
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("approval of a %d-line exchange (%d ledger rows): %.0f ms median, %.0f ms worst (target 300 ms)\n", kLines,
              2 * kLines, times[times.size() / 2], times.back());
  return 0;
}
