// Times the sales document query over a year of sales: 100,000 approved documents with
// 1,000,000 stock-ledger lines. Targets: the document list of one month under 500 ms, the
// goods summary of the year under 1 s (statement read and grid filled). The goods summary is
// timed in the same rounds beside the statement it replaced (which sorted the year's rows by
// goods and looked each one up in the table), so that a loaded machine slows both alike, and
// the two results are compared.
//
//   bench_salesquery
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "ledger/schema.h"
#include "platform/datagrid.h"
#include "sales/xsdjcx.h"
#include "sales/xsdjcxlogic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDocs = 100000;
constexpr int kLinesPerDoc = 10;
constexpr int kGoods = 1000;

void Seed() {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_kc, g_sj, g_jy, gc_sn) "
              "select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '个', 1, 100, 12, 0, '' from n"),
          {kGoods});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, ls_yhje, ls_hkje, u_sn, a_name, "
              "ls_status, ls_checker, ls_chkrq, ls_lr, ls_note) select 'XS'||(10000000+i), '100001', '100001', "
              "date('2025-01-01', '+'||(i*365/?)||' days')||' 10:00:00', 240, 200, 0, 0, '100001', 'admin', 1, 'admin', "
              "date('2025-01-01', '+'||(i*365/?)||' days'), 40, '备注'||i from n"),
          {kDocs, kDocs, kDocs});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, dw_name, ck_sn, ck_name, ghs_sn, ghs_name, "
              "gl_dj, gl_sl, gl_je, gl_zje, gl_taxje, gl_lr, gl_dzl, a_name, gl_checker, gl_chkrq) "
              "select 'xs', 'XS'||(10000000+i/?), date('2025-01-01', '+'||((i/?)*365/?)||' days')||' 10:00:00', "
              "'1'||substr('0000000'||(i % ?), -7), '商品', '个', '100001', '主仓库', '100001', '客户', 12, 2, 24, 24, 0, "
              "4, 1, 'admin', 'admin', date('2025-01-01', '+'||((i/?)*365/?)||' days') from n"),
          {kDocs * kLinesPerDoc, kLinesPerDoc, kLinesPerDoc, kDocs, kGoods, kLinesPerDoc, kDocs});
  tx.commit();
  SettleDatabase();
}

// The goods summary of the year as it was built before the ledger's walk index carried the
// figures it adds up.
TQueryStatement EarlierYearSummary(const TSalesQueryFilter& f) {
  return {QStringLiteral(
              "select s.g_sn, g.g_name, gc.gc_name, g.dw_name, s.sl, s.je, s.taxje, s.zje, g.g_kc, g.gg_name, "
              "g.color_name, g.g_sccs, g.g_bz from (select l.g_sn, sum(l.gl_sl) as sl, sum(l.gl_zje) as zje, "
              "sum(l.gl_je) as je, sum(l.gl_taxje) as taxje from tzb_goodslist l join tzb_khxx k on k.kh_sn = l.ghs_sn "
              "join tzb_ckxx c on c.ck_sn = l.ck_sn where l.gl_flag in ('xs','xt') and l.%1 between ? and ? "
              "group by l.g_sn) s join tzb_goods g on g.g_sn = s.g_sn left join tzb_goodsclass gc on gc.gc_sn = g.gc_sn "
              "order by g.id")
              .arg(f.byApproval ? QStringLiteral("gl_chkrq") : QStringLiteral("gl_kdrq")),
          QueryRangeParams(f.from, f.to)};
}

void PrintPlan(const char* what, const TQueryStatement& st) {
  TQuery plan;
  OpenQuery(plan, QStringLiteral("explain query plan ") + st.sql, st.params);
  std::printf("%s plan:\n", what);
  for (; !plan.eof(); plan.next()) std::printf("  %s\n", qPrintable(plan.text(QStringLiteral("detail"))));
}

// The rows of a grid as text, for comparing two results.
QStringList GridRows(const TDataGrid& grid) {
  QStringList out;
  for (int r = 0; r < grid.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid.fields().size(); ++c) cells << VariantText(grid.value(r, c));
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

struct Stat {
  double median = 0, worst = 0;
};
Stat Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// Reads the statement into the grid, timed.
double Fill(TDataGrid& grid, const TQueryStatement& st) {
  QElapsedTimer t;
  t.start();
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  FillGrid(&grid, std::move(q));
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  s.CanSeeSalePrice = s.CanSeeCostPrice = true;
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d documents, %d ledger lines in %.1f s\n", kDocs, kDocs * kLinesPerDoc, seed.elapsed() / 1000.0);
  // QW_BENCH_KEEP=<file> keeps a copy of the seeded database for a look at the plans by hand.
  if (qEnvironmentVariableIsSet("QW_BENCH_KEEP"))
    ExecSql(QStringLiteral("vacuum into ?"), {qEnvironmentVariable("QW_BENCH_KEEP")});

  TSalesQueryFilter month;
  month.from = QDate(2025, 6, 1);
  month.to = QDate(2025, 6, 30);
  TSalesQueryFilter year;
  year.from = QDate(2025, 1, 1);
  year.to = QDate(2025, 12, 31);
  PrintPlan("goods summary", SalesGoodsSummarySql(year));
  PrintPlan("earlier goods summary", EarlierYearSummary(year));
  TDataGrid docs, summary, earlier;
  std::vector<double> docMs, sumMs, earlierMs;
  for (int r = 0; r < 7; ++r) {
    docMs.push_back(Fill(docs, SalesDocListSql(month)));
    sumMs.push_back(Fill(summary, SalesGoodsSummarySql(year)));
    earlierMs.push_back(Fill(earlier, EarlierYearSummary(year)));
  }
  const Stat d = Of(docMs), g = Of(sumMs), e = Of(earlierMs);
  std::printf("document list, one month: %d rows, %.1f ms median, %.1f ms worst (target 500 ms)\n", docs.rowCount(),
              d.median, d.worst);
  std::printf("goods summary, the year: %d rows, %.1f ms median, %.1f ms worst (target 1000 ms)%s\n",
              summary.rowCount(), g.median, g.worst, g.median < 1000 ? "" : "  OVER TARGET");
  std::printf("  earlier statement, same rounds: %d rows, %.1f ms median, %.1f ms worst (%.2fx the new one)\n",
              earlier.rowCount(), e.median, e.worst, e.median / g.median);
  const bool same = GridRows(summary) == GridRows(earlier);
  std::printf("  results %s\n", same ? "identical" : "DIFFER");
  // By approval date the period is not a range of the index: both read every sale row of the
  // goods; the new statement must not be the slower one.
  TSalesQueryFilter approved = year;
  approved.byApproval = true;
  std::vector<double> apNow, apBefore;
  for (int r = 0; r < 3; ++r) {
    apNow.push_back(Fill(summary, SalesGoodsSummarySql(approved)));
    apBefore.push_back(Fill(earlier, EarlierYearSummary(approved)));
  }
  std::printf("goods summary by approval date: %d rows, %.1f ms median; earlier statement %d rows, %.1f ms; results %s\n",
              summary.rowCount(), Of(apNow).median, earlier.rowCount(), Of(apBefore).median,
              GridRows(summary) == GridRows(earlier) ? "identical" : "DIFFER");

  // The window's own search of the month (the list and the lines of its first document).
  TF_Xsdjcx w;
  w.FormActivate();
  w.tab->setRange(month.from, month.to);
  std::vector<double> winMs;
  for (int r = 0; r < 5; ++r) {
    QElapsedTimer t;
    t.start();
    w.btnSearch2Click();
    winMs.push_back(t.nsecsElapsed() / 1e6);
  }
  const Stat wm = Of(winMs);
  std::printf("query window, month search with the lines below: %d rows, %.1f ms median, %.1f ms worst\n",
              w.tab->gridDocuments->rowCount(), wm.median, wm.worst);
  return 0;
}
