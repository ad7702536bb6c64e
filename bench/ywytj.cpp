// Times the salesman statistics on a year of 100,000 sales documents, a 1,000,000-row stock
// ledger and 300,000 partner-ledger rows, 20 salesmen with each kind of commission rule and
// goods with their own rules. Targets: the document list of one month under 500 ms; the goods
// totals of the year and the commissions of one month ("全部类别", either rule set, also without
// gifts in the operator's warehouses) under 1 s. Each of those is timed against its statements as
// they were (ywytc_before.h) in the same run, with their rows compared, on the seeded ledger and
// again after back-dated documents and cancels; any difference fails the bench (exit code 1).
// The first round prints each statement's time. QW_BENCH_KEEP=<file> keeps a copy of the seeded
// database for a look at the query plans.
//
//   bench_ywytj
#include "benchkit.h"
#include "ywytc_before.h"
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
  if (!qEnvironmentVariableIsEmpty("QW_BENCH_KEEP"))
    ExecSql(QStringLiteral("vacuum into ?"), {qEnvironmentVariable("QW_BENCH_KEEP")});
  std::printf("seeded %d documents, %d ledger rows, %d partner rows in %.1f s\n", kDocs, kLedgerRows, kPartnerRows,
              seed.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  TYwyxsFilter month;
  month.from = today.addMonths(-1);
  month.to = today;
  TQuery q;
  double ms = YwyMedianMs(3, [&] { RunYwyxsDocs(q, month); });
  std::printf("document list of a month: %d rows, %.0f ms median (target 500 ms)\n", q.recordCount(), ms);

  // Each window against its statements as they were, in alternating rounds, with their rows
  // compared; any difference fails the bench.
  int failures = 0;
  TQuery o;
  auto report = [&](const char* label, int rows, const TOldNew& t, int differ) {
    std::printf("%s: %d rows, %.0f ms median (was %.0f ms, ratio %.2f; target 1000 ms), %d rows differ\n", label, rows,
                t.newMs, t.oldMs, t.ratio(), differ);
    if (differ) {
      std::printf("FAILED: %s gives other rows than before\n", label);
      ++failures;
    }
  };
  TYwyxsFilter year = month;
  year.from = today.addYears(-1);
  // A goods code or salesman name the ledger holds in several letter cases is one row, shown in
  // one of its spellings: the statement as it was took whichever its sort left last, the new one
  // takes the first as written. Rows are compared with those two columns folded, and the rows
  // that differ only in that spelling are counted apart.
  auto folded = [](std::vector<QVariantList> rows) {
    for (QVariantList& r : rows)
      for (int c = 0; c < 2 && c < r.size(); ++c)
        if (!r[c].isNull()) r[c] = r[c].toString().toUpper();
    return rows;
  };
  auto goods = [&](const char* label, bool profile) {
    const TOldNew t = TimeOldNew(3, [&] { before::RunYwyxsGoods(o, year); }, [&] { RunYwyxsGoods(q, year); });
    const int differ = DifferingRows(folded(o.rows()), folded(q.rows()));
    report(label, q.recordCount(), t, differ);
    std::printf("  (%d more rows differ only in the spelling of a code or name held in several letter cases)\n",
                DifferingRows(o.rows(), q.rows()) - differ);
    if (profile) {
      ProfileStatements("the goods totals as they were", [&] { before::RunYwyxsGoods(o, year); });
      ProfileStatements("the goods totals", [&] { RunYwyxsGoods(q, year); });
    }
  };
  // The operator's summary rows without their row ids.
  auto summary = [](TQuery& into) {
    OpenQuery(into, QStringLiteral("select g_sn, hz_txt1, hz_txt2, hz_flag, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, "
                                   "hz_glkczje, hz_glkc, hz_ckzje from tzb_tzbhz where a_name=? order by g_sn, hz_flag"),
              {Session().CurOperatorName});
  };
  auto commissions = [&](const char* label, const TYwyTcInput& tc, bool profile) {
    const TOldNew t = TimeOldNew(3, [&] { before::ComputeYwyTc(tc); }, [&] { ComputeYwyTc(tc); });
    before::ComputeYwyTc(tc);
    summary(o);
    ComputeYwyTc(tc);
    summary(q);
    report(label, q.recordCount(), t, DifferingRows(o.rows(), q.rows()));
    if (profile) {
      ProfileStatements("the commissions as they were", [&] { before::ComputeYwyTc(tc); });
      ProfileStatements("the commissions", [&] { ComputeYwyTc(tc); });
    }
  };
  TYwyTcInput tc;
  tc.from = month.from;
  tc.to = today;
  TYwyTcInput till = tc;
  till.rules = YwyTcRules::Till;
  TYwyTcInput own = tc;
  own.noGifts = true;
  own.restrict = true;
  auto all = [&](const char* when, bool profile) {
    std::printf("%s\n", when);
    goods("goods totals of a year", profile);
    commissions("commissions of a month", tc, profile);
    commissions("till commissions of a month", till, false);
    commissions("commissions of a month without gifts, own warehouses", own, false);
  };
  all("the seeded ledger:", true);

  // Documents entered back-dated into the period (with gifts, a discount row and a goods code in
  // other letter case among their rows), then some documents cancelled: the windows compared
  // once more.
  {
    Transaction tx;
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, dw_name, ck_sn, ck_name, ghs_sn, "
                "u_name, gl_dj, gl_dzl, gl_cbj, gl_sl, gl_je, gl_zje, gl_zcb, gl_lr, a_name) "
                "select case when i % 5 = 4 then 'xt' else 'xs' end, 'XB'||(i / 3), "
                "datetime('now', 'localtime', '-'||(i % 40)||' days'), "
                "case when i % 11 = 0 then '00000000' when i % 7 = 0 then 'g'||(i % 97) else 'G'||(i % 97) end, "
                "case when i % 6 = 0 then '商品'||(i % 97)||'(赠品)' else '商品'||(i % 97) end, '个', "
                "case when i % 2 = 0 then '100001' else '100002' end, '仓库', 'K'||(i % 300), '员工'||(i % 23), "
                "12.5, 0.75, 6.25, case when i % 5 = 4 then -2 else 2 end, case when i % 5 = 4 then -18.75 else 18.75 end, "
                "case when i % 5 = 4 then -25 else 25 end, case when i % 5 = 4 then -12.5 else 12.5 end, "
                "case when i % 5 = 4 then -6.25 else 6.25 end, 'admin' from n"),
            {3000});
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, ls_status, ls_lr) "
                "select 'XB'||i, 'K'||(i % 300), case when i % 2 = 0 then '100001' else '100002' end, "
                "datetime('now', 'localtime', '-'||(i % 40)||' days'), 75, 50, 'U'||(i % 20), 1, 12.5 from n"),
            {1000});
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_ysyfk (gl_djh, k_type, k_djlx, k_rq, k_yfje, k_sfje, k_ghskh, u_sn) "
                "select 'XB'||i, 'kh', 'XS', datetime('now', 'localtime', '-'||(i % 40)||' days'), 75, 50, "
                "'K'||(i % 300), 'U'||(i % 20) from n"),
            {1000});
    // Cancelled: a document's ledger and partner rows go, its header stays unapproved.
    ExecSql(QStringLiteral("delete from tzb_goodslist where gl_djh in (select 'XS'||(i*97) from (with recursive n(i) as "
                           "(select 0 union all select i+1 from n where i+1<500) select i from n))"));
    ExecSql(QStringLiteral("delete from tzb_ysyfk where gl_djh in (select 'XS'||(i*97) from (with recursive n(i) as "
                           "(select 0 union all select i+1 from n where i+1<500) select i from n))"));
    ExecSql(QStringLiteral("update tzb_lsxsd set ls_status=0 where gl_djh in (select 'XS'||(i*97) from (with recursive "
                           "n(i) as (select 0 union all select i+1 from n where i+1<500) select i from n))"));
    tx.commit();
  }
  all("after back-dated documents and cancels:", false);

  // The commissions' parts one by one (each category alone reads only its own part), with gifts
  // left out in every warehouse, at the till with gifts left out, and for one salesman paid by
  // profit with a minimum: rows compared once each.
  {
    const std::pair<const char*, TYwyTcInput> bases[] = {{"", tc}, {", till", till}};
    for (const auto& [name, base] : bases)
      for (bool noGifts : {false, true})
        for (const char* who : {"-1", "U1"})
          for (int k = 0; k <= int(YwyTcCategory::GoodsProfit); ++k) {
            TYwyTcInput in = base;
            in.noGifts = noGifts;
            in.salesmanSn = QString::fromLatin1(who);
            in.category = YwyTcCategory(k);
            before::ComputeYwyTc(in);
            summary(o);
            ComputeYwyTc(in);
            summary(q);
            const int differ = DifferingRows(o.rows(), q.rows());
            if (differ) {
              std::printf("FAILED: commissions%s, category %d, salesman %s%s give other rows than before (%d)\n", name, k,
                          who, noGifts ? ", without gifts" : "", differ);
              ++failures;
            }
          }
    std::printf("commissions of each category, rule set, salesman and gift choice compared\n");
  }
  if (failures) {
    std::printf("FAILED: %d windows give other rows than before\n", failures);
    return 1;
  }
  return 0;
}
