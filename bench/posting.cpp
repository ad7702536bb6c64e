// Times the approval of 10-line sales on stock ledgers of growing size (1,000 goods, 5
// warehouses), for sales dated today and sales dated 30 days back.
//
//   bench_posting [sizes...]      default: 0 100000 1000000
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <time.h>
#include <vector>

namespace {

constexpr int kGoods = 1000;
constexpr int kWarehouses = 5;
constexpr int kCustomers = 100;
int kDocs = 40;  // QW_BENCH_DOCS overrides
constexpr int kLines = 10;
const char* const kAccounts[] = {"现金", "工行帐号", "建行帐号"};

QString goodsSn(int i) { return QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0')); }
QString warehouseSn(int i) { return QString::number(100001 + i); }
QString customerSn(int i) { return QString::number(200001 + i); }

double r2(double v) { return std::round(v * 100) / 100; }

void masterData() {
  Transaction tx;
  for (int w = 2; w < kWarehouses; ++w)
    posting::InsertRow("tzb_ckxx", {{"ck_sn", warehouseSn(w)}, {"ck_name", QStringLiteral("仓库%1").arg(w + 1)}});
  for (int g = 0; g < kGoods; ++g)
    posting::InsertRow("tzb_goods", {{"g_sn", goodsSn(g)},
                                     {"g_name", QStringLiteral("商品%1").arg(g)},
                                     {"dw_name", QStringLiteral("个")},
                                     {"g_zhxs", 1},
                                     {"g_pjjj", 5},
                                     {"g_kc", 0}});
  for (int c = 0; c < kCustomers; ++c)
    posting::InsertRow("tzb_khxx", {{"kh_sn", customerSn(c)}, {"kh_name", QStringLiteral("客户%1").arg(c)}, {"kh_lwje", 0}});
  tx.commit();
}

// A consistent history of `rows` stock-ledger rows over the two years before today (receipts
// and sales), with stock rows to match, and a tenth as many partner-ledger and cash rows.
void history(int rows, std::mt19937& rng) {
  if (rows == 0) return;
  Transaction tx;
  const QDate today = QDate::currentDate();
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1), qty(1, 20);
  struct Run {
    double s = 0, v = 0, a = 5;
  };
  std::vector<Run> runs(kGoods * kWarehouses);
  for (int i = 0; i < rows; ++i) {
    const QString date = today.addDays(-730 + qint64(i) * 730 / rows).toString("yyyy-MM-dd");
    const int g = goods(rng), w = wh(rng);
    Run& r = runs[g * kWarehouses + w];
    const bool receipt = r.s < 40 || (rng() % 10) < 3;
    const double q = qty(rng);
    const double price = receipt ? 4 + (rng() % 200) / 100.0 : 9;
    const double sq = r.s, sv = r.v;
    if (receipt) {
      // Stock stays non-negative here, so the average is plain weighing.
      r.a = r2((r.v + q * price) / (r.s + q));
      r.s += q;
    } else {
      r.s -= q;
    }
    r.v = r2(r.a * r.s);
    posting::InsertRow("tzb_goodslist", {{"gl_flag", receipt ? QStringLiteral("cj") : QStringLiteral("xs")},
                                         {"gl_djh", QStringLiteral("H%1").arg(i)},
                                         {"gl_kdrq", date},
                                         {"g_sn", goodsSn(g)},
                                         {"ck_sn", warehouseSn(w)},
                                         {"gl_dj", price},
                                         {"gl_sl", q},
                                         {"gl_je", r2(q * price)},
                                         {"gl_zje", r2(q * price)},
                                         {"gl_sqsl", sq},
                                         {"gl_sqje", sv},
                                         {"gl_kc", r.s},
                                         {"gl_kczje", r.v},
                                         {"gl_pjjj", r.a}});
  }
  for (int g = 0; g < kGoods; ++g)
    for (int w = 0; w < kWarehouses; ++w) {
      const Run& r = runs[g * kWarehouses + w];
      posting::InsertRow("tzb_kcsp", {{"g_sn", goodsSn(g)},
                                      {"ck_sn", warehouseSn(w)},
                                      {"kc_sl", r.s},
                                      {"kc_zsl", r.s},
                                      {"kc_cbj", r.a},
                                      {"kc_xssl", 0}});
    }
  std::vector<double> partner(kCustomers, 0);
  double cash[3] = {0, 0, 0};
  for (int i = 0; i < rows / 10; ++i) {
    const QString date = today.addDays(-730 + qint64(i) * 730 / (rows / 10)).toString("yyyy-MM-dd");
    const int c = int(rng() % kCustomers), a = int(rng() % 3);
    partner[c] += 10;
    cash[a] += 90;
    posting::InsertRow("tzb_ysyfk", {{"k_ghskh", customerSn(c)}, {"k_type", "kh"}, {"k_rq", date}, {"k_yfje", 100},
                                     {"k_sfje", 90}, {"k_qcje", 0}, {"k_ljje", partner[c]}, {"gl_djh", "H"}});
    posting::InsertRow("tzb_xjyh", {{"xj_kmmc", QString::fromUtf8(kAccounts[a])}, {"xj_rq", date}, {"xj_je", 90},
                                    {"xj_ljje", cash[a]}, {"xj_chk", "1"}, {"gl_djh", "H"}});
  }
  tx.commit();
}

struct Timing {
  double mean = 0, median = 0, worst = 0, cpu = 0;
};

double cpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

Timing postSales(const QString& date, int first, std::mt19937& rng) {
  std::vector<double> ms;
  double cpu = 0;
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1), cust(0, kCustomers - 1);
  const QString stem = QStringLiteral("XS") + QDate::fromString(date, "yyyy-MM-dd").toString("yyMMdd");
  for (int d = 0; d < kDocs; ++d) {
    const QString no = stem + QString::number(10001 + first + d);
    const QString w = warehouseSn(wh(rng));
    double total = 0;
    Transaction draft;  // the draft as the form writes it; not part of the timing
    for (int l = 0; l < kLines; ++l) {
      const double q = 1 + rng() % 3, price = 12;
      total += q * price;
      posting::InsertRow("tzb_lsxssp", {{"gl_djh", no}, {"g_sn", goodsSn(goods(rng))}, {"ls_sl", q}, {"ls_zsl", q},
                                        {"g_zhxs", 1}, {"ls_dj", price}, {"ls_taxdj", price}, {"ls_je", q * price},
                                        {"ls_zje", q * price}, {"ls_cbj", 5}, {"ls_zcb", q * 5}, {"ls_cksl", q},
                                        {"ls_dzl", 1}, {"a_name", "admin"}});
    }
    const qint64 id = posting::InsertRow("tzb_lsxsd", {{"gl_djh", no}, {"kh_sn", customerSn(cust(rng))}, {"ck_sn", w},
                                                       {"ls_xsrq", date}, {"ls_yfje", total}, {"ls_sfje", total},
                                                       {"u_sn", "100001"}, {"a_name", "admin"}, {"ls_status", 0},
                                                       {"ls_jsfs", 1}, {"ls_kmmc", "现金"}});
    draft.commit();
    QElapsedTimer t;
    const double c0 = cpuMs();
    t.start();
    ApproveSalesDoc(id, QStringLiteral("admin"));
    ms.push_back(t.nsecsElapsed() / 1e6);
    cpu += cpuMs() - c0;
  }
  Timing r;
  for (double v : ms) r.mean += v / ms.size();
  std::sort(ms.begin(), ms.end());
  r.median = ms[ms.size() / 2];
  r.worst = ms.back();
  r.cpu = cpu / ms.size();
  return r;
}

// What one durable commit costs on this machine (the floor under every approval).
double commitMs() {
  std::vector<double> ms;
  for (int i = 0; i < 40; ++i) {
    QElapsedTimer t;
    t.start();
    Transaction tx;
    posting::InsertRow("tzb_log", {{"log_time", "bench"}, {"a_name", "bench"}, {"log_note", "commit"}});
    tx.commit();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("QW_BENCH_DOCS")) kDocs = qEnvironmentVariableIntValue("QW_BENCH_DOCS");
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLocal8Bit(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {0, 100000, 1000000};

  TSessionState& s = Session();
  s.CurOperatorName = QStringLiteral("admin");
  s.MoneyDecimals = 2;
  s.QtyDecimals = 2;
  s.TotalsDecimals = QStringLiteral("2");
  s.CostMethod = QStringLiteral("0");
  s.AllowZeroStockOut = QStringLiteral("1");

  std::printf("Approval of a %d-line sale (ApproveSalesDoc), %d goods x %d warehouses, %d documents each\n", kLines,
              kGoods, kWarehouses, kDocs);
  std::printf("%10s  %9s  %-40s  %-40s\n", "ledger", "build", "today: mean / median / worst (cpu)",
              "30 days back: mean / median / worst (cpu)");
  for (int rows : sizes) {
    QTemporaryDir dir;
    // QW_BENCH_KEEP=1 keeps the database for a look at the query plans.
    if (qEnvironmentVariableIsSet("QW_BENCH_KEEP")) {
      dir.setAutoRemove(false);
      std::printf("database: %s/data/tzb.db\n", qPrintable(dir.path()));
    }
    SetProgramDir(dir.path());
    TF_DataModule dm;
    CreateAllTables();
    std::mt19937 rng(rows + 1);
    QElapsedTimer build;
    build.start();
    masterData();
    history(rows, rng);
    // Fold the bulk load into the database file so that the timings see a steady state.
    QueryScalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const double buildS = build.elapsed() / 1000.0;
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString back = QDate::currentDate().addDays(-30).toString("yyyy-MM-dd");
    const double commit = commitMs();
    const Timing now = postSales(today, 0, rng);
    const Timing old = postSales(back, 0, rng);
    const double after = QueryNumber(QStringLiteral("select count(*) from tzb_goodslist where gl_kdrq>=?"), {back});
    const double cashAfter = QueryNumber(QStringLiteral("select count(*) from tzb_xjyh where xj_rq>=?"), {back});
    std::printf("%10d  %7.1f s  %7.2f / %6.2f / %6.2f ms (%5.2f)        %7.2f / %6.2f / %6.2f ms (%5.2f)      "
                "rows after the back date: ledger %.0f (%.1f per goods x warehouse), cash %.0f; "
                "one empty commit: %.2f ms\n",
                rows, buildS, now.mean, now.median, now.worst, now.cpu, old.mean, old.median, old.worst, old.cpu,
                after, after / (kGoods * kWarehouses), cashAfter, commit);
    std::fflush(stdout);
  }
  return 0;
}
