// Times the document kit on the sales document:
//   - save and approve a 10-line sale through the kit's save flow (SaveSalesDoc with
//     ApproveOnSave on) against ApproveSalesDoc alone, on an empty ledger and on a ledger of
//     1,000,000 stock rows;
//   - filling the pending tab of the sales window with 10,000 pending documents (100,000
//     lines).
//
//   bench_kit [ledger sizes...]      default: 0 1000000
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/schema.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "sales/salesdoc.h"
#include "sales/spxs.h"
#include "sales/salesquery.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each ledger size gets 60 drafts of ten lines (30 runs, two documents a run), which use goods 0
// to 599. With fewer than 600 goods the numbers would wrap and documents would share stock rows.
constexpr int kGoods = 1000;
constexpr int kRuns = 30;

// Goods "1xxxxxxx" with stock in warehouse 100001, and `rows` stock-ledger rows spread over
// the two years before today, written by one statement each.
void Seed(int rows) {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_pjjj, g_kc, g_sj, g_jy) "
              "select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '个', 1, 5, 100000, 12, 0 from n"),
          {kGoods});
  ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj, kc_xssl) "
                         "select g_sn, '100001', 100000, 100000, 5, 0 from tzb_goods where g_sn like '1%'"));
  // The recursive query yields its first row, 0, whatever the limit, so without this test an empty
  // ledger would get a row. Otherwise row i = 5003 is goods 10000003 with 5 pieces before it and 6
  // after, since 5003 / 1000 = 5. Dates rise with i, so the running figures follow the calendar.
  if (rows > 0)
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, ck_sn, gl_dj, gl_sl, gl_je, gl_zje, gl_sqsl, "
                "gl_sqje, gl_kc, gl_kczje, gl_pjjj) "
                "select 'cj', 'H'||i, date('now', '-730 days', '+'||(i*730/?)||' days'), "
                "'1'||substr('0000000'||(i % ?), -7), '100001', 5, 1, 5, 5, i/?, (i/?)*5, i/?+1, (i/?+1)*5, 5 from n"),
            {rows, rows, kGoods, kGoods, kGoods, kGoods, kGoods});
  tx.commit();
  SettleDatabase();
}

// Seven digits after the leading 1, as in Seed; 1003 wraps to goods 3 and gives 10000003.
QString Goods(int i) { return QStringLiteral("1%1").arg(i % kGoods, 7, 10, QLatin1Char('0')); }

// Ten draft lines of the operator under the number, as the window writes them.
void Draft(const QString& no, int seed) {
  Transaction tx;
  // Seed 3 takes goods 30 to 39. A line is 2 pieces at 12, so 24, and ten lines make the 240 that
  // the headers carry; if price or quantity changes here, the headers have to follow.
  for (int l = 0; l < 10; ++l)
    posting::InsertRow("tzb_lsxssp", {{"gl_djh", no}, {"g_sn", Goods(seed * 10 + l)}, {"ls_sl", 2}, {"ls_zsl", 2},
                                      {"g_zhxs", 1}, {"ls_dj", 12}, {"ls_taxdj", 12}, {"ls_je", 24}, {"ls_zje", 24},
                                      {"ls_cbj", 5}, {"ls_zcb", 10}, {"ls_cksl", 2}, {"ls_dzl", 1}, {"a_name", "admin"}});
  tx.commit();
}

struct Stat {
  double median = 0, mean = 0, worst = 0;
};
// Needs at least one value. For an even count the median is the upper of the two middle ones: of
// 30 runs it is index 15, the sixteenth smallest.
Stat Of(std::vector<double> v) {
  Stat s;
  for (double x : v) s.mean += x / v.size();
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.worst = v.back();
  return s;
}

TSalesHeaderInput Header(const QString& no, const QString& date) {
  TSalesHeaderInput in;
  in.number = no;
  in.customerText = QStringLiteral("普通客户");
  in.customerSn = QStringLiteral("100001");
  in.warehouseText = QStringLiteral("主仓库");
  in.warehouseSn = QStringLiteral("100001");
  in.clerkText = QStringLiteral("默认员工");
  in.clerkSn = QStringLiteral("100001");
  in.date = date;
  in.due = in.paid = 240;
  in.settleMode = 1;
  in.account = QStringLiteral("现金");
  return in;
}

void SaveAndApprove(int ledgerRows) {
  // A new database for each ledger size, so documents posted for one size don't add to the next.
  TBenchDatabase db;
  Seed(ledgerRows);
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const QString stem = QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
  std::vector<double> alone, kit;
  // Both ways are timed in turn within a run, so they meet the same growing ledger. Run r uses the
  // numbers 10001 + 2r and 10002 + 2r after the date and the draft seeds 2r and 2r + 1, so neither
  // numbers nor goods clash.
  for (int r = 0; r < kRuns; ++r) {
    // ApproveSalesDoc alone: draft and pending header written beforehand.
    const QString a = stem + QString::number(10001 + 2 * r);
    Draft(a, 2 * r);
    qint64 id = 0;
    {
      // The inner block ends the transaction before the clock starts. InsertRow hands back the row
      // id that ApproveSalesDoc works from.
      Transaction tx;
      id = posting::InsertRow("tzb_lsxsd", {{"gl_djh", a}, {"kh_sn", "100001"}, {"ck_sn", "100001"}, {"ls_xsrq", today},
                                            {"ls_yfje", 240}, {"ls_sfje", 240}, {"u_sn", "100001"}, {"a_name", "admin"},
                                            {"ls_status", 0}, {"ls_jsfs", 1}, {"ls_kmmc", "现金"}});
      tx.commit();
    }
    QElapsedTimer t;
    t.start();
    ApproveSalesDoc(id, QStringLiteral("admin"));
    alone.push_back(t.nsecsElapsed() / 1e6);

    // The kit: checks, number test, header, approval and posting in one transaction.
    const QString b = stem + QString::number(10002 + 2 * r);
    Draft(b, 2 * r + 1);
    DialogScript d;
    d.answer(MsgResult::Yes);
    // Restarted only here, so writing the second draft isn't counted.
    t.restart();
    const TSaveResult res = SaveSalesDoc(Header(b, today));
    kit.push_back(t.nsecsElapsed() / 1e6);
    // The time has been recorded already, so a line printed here means the kit figures include a
    // save that stopped short of approval.
    if (!res.approved) std::printf("  save of %s did not approve: %s\n", qPrintable(b), qPrintable(res.message));
  }
  const Stat sa = Of(alone), sk = Of(kit);
  std::printf("%10d  ApproveSalesDoc %6.2f / %6.2f / %6.2f ms   kit save flow %6.2f / %6.2f / %6.2f ms   ratio %.2f\n",
              ledgerRows, sa.median, sa.mean, sa.worst, sk.median, sk.mean, sk.worst, sk.median / sa.median);
  // Flushed so that each size shows its result at once, even when the output goes to a pipe.
  std::fflush(stdout);
}

void PendingTab() {
  TBenchDatabase db;
  Seed(0);
  const int docs = 10000;
  {
    Transaction tx;
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, ls_yhje, u_sn, a_name, ls_status, "
                "ls_dhbz, ls_jsfs, ls_kmmc, ls_note) select 'XS250101'||(10001+i), '100001', '100001', "
                "date('2025-01-01', '+'||(i % 300)||' days'), 240, 200, 0, '100001', 'admin', 0, 0, 1, '现金', '备注'||i from n"),
            {docs});
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_zsl, ls_dj, ls_zje, a_name) "
                "select 'XS250101'||(10001+i/10), '1'||substr('0000000'||(i % 1000), -7), 2, 2, 12, 24, 'admin' from n"),
            {docs * 10});
    tx.commit();
  }
  TF_Spxs f;
  // Opening the window is left out of the time; only the work of the search button is measured.
  f.FormActivate();
  std::vector<double> ms;
  for (int r = 0; r < 10; ++r) {
    QElapsedTimer t;
    t.start();
    f.btnSearch2Click();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  const Stat s = Of(ms);
  std::printf("pending tab, %d documents (%d lines): %d rows listed, fill %.1f / %.1f / %.1f ms (median / mean / worst)\n",
              docs, docs * 10, f.cxGrid2View->rowCount(), s.median, s.mean, s.worst);

  // The query tab: the documents view alone, and all three views.
  const TDocQuerySpec spec = SalesQuerySpec();
  TDocQueryTab tab(spec);
  // The same dates as the two bound by hand below, so that both timings cover the same documents.
  // The seeded dates end 299 days after 2025-01-01, on 2025-10-27, so the range takes them all.
  tab.setRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
  std::vector<double> docsMs, allMs;
  for (int r = 0; r < 10; ++r) {
    QElapsedTimer t;
    t.start();
    TQuery q;
    // The upper bound ends in 23:59:59 because a date text with a time on the last day sorts after
    // the bare date.
    OpenQuery(q, spec.documentsSql, {QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31 23:59:59")});
    FillGrid(tab.gridDocuments, q);
    docsMs.push_back(t.nsecsElapsed() / 1e6);
    t.restart();
    tab.btnSearchClick();
    allMs.push_back(t.nsecsElapsed() / 1e6);
  }
  const Stat d = Of(docsMs), a = Of(allMs);
  std::printf("query tab: documents view %d rows %.1f / %.1f / %.1f ms; all three views (%d summary, %d detail rows) "
              "%.1f / %.1f / %.1f ms\n",
              tab.gridDocuments->rowCount(), d.median, d.mean, d.worst, tab.gridSummary->rowCount(),
              tab.gridDetails->rowCount(), a.median, a.mean, a.worst);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  QList<int> sizes;
  // Text that is no number becomes 0 and so runs the empty ledger.
  for (int i = 1; i < argc; ++i) sizes << QString::fromLocal8Bit(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {0, 1000000};
  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  s.CostMethod = QStringLiteral("0");
  s.AllowZeroStockOut = QStringLiteral("1");
  // SaveSalesDoc approves and posts within the save only with this on; the comparison with
  // ApproveSalesDoc depends on it.
  s.ApproveOnSave = QStringLiteral("1");
  s.CanSeeSalePrice = true;
  s.CanSeeCostPrice = true;
  std::printf("Save and approval of a 10-line sale, %d runs each: median / mean / worst\n", kRuns);
  for (int rows : sizes) SaveAndApprove(rows);
  PendingTab();
  return 0;
}
