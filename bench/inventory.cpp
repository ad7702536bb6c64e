// Times the current stock query and the stock transfer: 10,000 goods in 5 warehouses with a
// stock ledger of 1,000,000 rows (20 per goods and warehouse over the year). Targets: the
// current stock summed over all warehouses under 100 ms; the stock at the end of a day from the
// ledger under 1 s; approving a 300-line transfer on that ledger under 1 s.
//
//   bench_inventory
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "inventory/stockquery.h"
#include "ledger/schema.h"
#include "ledger/stockpost.h"
#include "ledger/transferpost.h"
#include "platform/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The three counts multiply to the ledger size: 10,000 goods in 5 warehouses with 20 rows each
// give 1,000,000 rows. kWarehouses has to stay one digit, because the seeding builds a warehouse
// number as 10000 followed by that digit.
constexpr int kGoods = 10000;
constexpr int kWarehouses = 5;
constexpr int kRowsPerStock = 20;
constexpr int kTransferLines = 300;

QString Goods(int i) { return QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0')); }

// The number i of a ledger row decides its contents. i = 1234 gives goods 1234 / 100 = 12, so
// 10000012; warehouse 1234 / 20 % 5 + 1 = 2, so 100002; and receipt 1234 % 20 = 14, dated 14 * 18
// = 252 days after 2025-01-01, with 140 pieces before it and 150 after. Values are bound to the
// question marks in order, so a new one in the SQL needs its value at the same place in the list.
void Seed() {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_kc, g_sj, g_jj, g_pjjj, g_jy, g_zdkc, gc_sn, "
              "gg_name, color_name) select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '个', 1, ?, 12, 5, 5, 0, "
              "i % 300, '1000', 'M'||(i % 50), '本色' from n"),
          {kGoods, kWarehouses * kRowsPerStock * 10});
  // Starts at 3 because 100001 and 100002 have to be in the table already; the ledger rows below
  // use 100001 to 100005.
  for (int w = 3; w <= kWarehouses; ++w)
    ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn, ck_name, ck_jm, ck_asn, ck_default) values (?, ?, ?, '100001,', 0)"),
            {QStringLiteral("10000%1").arg(w), QStringLiteral("分仓%1").arg(w), QStringLiteral("FC%1").arg(w)});
  // Each stock of 20 receipts of 10 at 5, spread over the year, running figures consistent.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, ck_sn, ck_name, gl_dj, gl_sl, gl_je, gl_zje, "
              "gl_sqsl, gl_sqje, gl_kc, gl_kczje, gl_pjjj) select 'qc', '', date('2025-01-01', '+'||((i % ?)*18)||' days'), "
              "'1'||substr('0000000'||(i / (? * ?)), -7), '10000'||((i / ?) % ? + 1), '仓库', 5, 10, 50, 50, "
              "10*(i % ?), 50*(i % ?), 10*(i % ? + 1), 50*(i % ? + 1), 5 from n"),
          {kGoods * kWarehouses * kRowsPerStock, kRowsPerStock, kWarehouses, kRowsPerStock, kRowsPerStock, kWarehouses,
           kRowsPerStock, kRowsPerStock, kRowsPerStock, kRowsPerStock});
  // One stock row for each goods and warehouse. The quantity of 200 equals the running figure of
  // the last ledger receipt, 10 * (19 + 1), and five such stocks make the 1,000 written to g_kc
  // above.
  ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_xssl, kc_cbj) select g.g_sn, w.ck_sn, ?, ?, 0, 5 "
                         "from tzb_goods g, tzb_ckxx w where g.g_sn<>'00000000'"),
          {kRowsPerStock * 10, kRowsPerStock * 10});
  tx.commit();
  // June 2025 is the month in which SaveTransfer dates its transfers.
  EnsureMonthStockRows(QStringLiteral("2025-06"));
  SettleDatabase();
}

struct Stat {
  double median = 0, worst = 0;
};
// Takes the vector by value, so sorting leaves the caller's order alone. It must not be empty.
// With 7 runs the median is index 3, the fourth smallest.
Stat Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// Milliseconds to open the query and fill the grid. The caller has already built the statement
// when the clock starts, so that work isn't counted.
double Fill(TDataGrid& grid, const TQueryStatement& st) {
  QElapsedTimer t;
  t.start();
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  FillGrid(&grid, std::move(q));
  return t.nsecsElapsed() / 1e6;
}

// A pending transfer of goods first .. first+299 from the main warehouse to the second.
qint64 SaveTransfer(const QString& number, int first) {
  Transaction tx;
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                         "insert into tzb_dbsp (gl_djh, g_sn, db_sl, db_dj, db_sj, db_zje, db_zsl, dw_name, a_name) "
                         "select ?, '1'||substr('0000000'||(i+?), -7), 2, 5, 12, 10, 2, '个', 'admin' from n"),
          {kTransferLines, number, first});
  ExecSql(QStringLiteral("insert into tzb_kcdbd (gl_djh, ck_out, ck_in, db_dbrq, db_status, db_checker, db_chkrq, u_sn, "
                         "db_note, a_name) values (?, '100001', '100002', '2025-06-15', 0, '', '', '100001', '', 'admin')"),
          {number});
  // Read straight after the header insert, since a further insert would replace the id;
  // ApproveStockTransfer is given this one.
  const qint64 id = LastInsertId().toLongLong();
  tx.commit();
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  s.AllowZeroStockOut = QStringLiteral("0");
  s.CanSeeSalePrice = s.CanSeeCostPrice = true;
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  std::printf("seeded %d goods in %d warehouses, %d ledger rows in %.1f s\n", kGoods, kWarehouses,
              kGoods * kWarehouses * kRowsPerStock, seed.elapsed() / 1000.0);

  TDataGrid grid;
  std::vector<double> all, one, day;
  TStockFilter every;
  TStockFilter main;
  main.warehouse = QStringLiteral("100001");
  // The day's stock must stay last in the round: the row count printed for it is read from the
  // grid, which then holds the latest fill.
  for (int r = 0; r < 7; ++r) {
    all.push_back(Fill(grid, CurrentStockStatement(every)));
    one.push_back(Fill(grid, CurrentStockStatement(main)));
    day.push_back(Fill(grid, StockAtDayStatement(QStringLiteral("100001"), QDate(2025, 6, 30), {}, {})));
  }
  std::vector<double> readOnly;
  // Same statement as in the first series but without FillGrid, so the gap between the two medians
  // is roughly the cost of the grid.
  for (int r = 0; r < 7; ++r) {
    QElapsedTimer t;
    t.start();
    TQuery q;
    const TQueryStatement st = CurrentStockStatement(every);
    OpenQuery(q, st.sql, st.params);
    readOnly.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("current stock, all warehouses, statement alone: %.1f ms median\n", Of(readOnly).median);
  // What reading as many rows and values costs at all: the goods rows with as many columns.
  std::vector<double> floorMs;
  for (int r = 0; r < 7; ++r) {
    QElapsedTimer t;
    t.start();
    TQuery q;
    OpenQuery(q, QStringLiteral("select g.*, 1, 2 from tzb_goods g where g.g_sn>'' order by g.g_sn limit 10000"));
    floorMs.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("reading 10,000 goods rows alone: %.1f ms median\n", Of(floorMs).median);
  const Stat a = Of(all), o = Of(one), d = Of(day);
  std::printf("current stock, all warehouses: %d rows, %.1f ms median, %.1f ms worst (target 100 ms)\n", kGoods,
              a.median, a.worst);
  std::printf("current stock, one warehouse: %.1f ms median, %.1f ms worst\n", o.median, o.worst);
  std::printf("stock at the end of 2025-06-30: %d rows, %.1f ms median, %.1f ms worst (target 1000 ms)\n",
              grid.rowCount(), d.median, d.worst);

  std::vector<double> approve;
  // Each transfer takes the next 300 goods (0 to 299, 300 to 599, up to 1499), so no goods is
  // moved twice and each stock of 200 covers the 2 pieces taken. Saving happens before the clock
  // starts, which leaves only the approval in the time.
  for (int r = 0; r < 5; ++r) {
    const qint64 id = SaveTransfer(QStringLiteral("DB250615%1").arg(10001 + r), r * kTransferLines);
    QElapsedTimer t;
    t.start();
    ApproveStockTransfer(id, QStringLiteral("admin"));
    approve.push_back(t.nsecsElapsed() / 1e6);
  }
  const Stat p = Of(approve);
  std::printf("approving a %d-line transfer: %.1f ms median, %.1f ms worst (target 1000 ms)\n", kTransferLines, p.median,
              p.worst);
  return 0;
}
