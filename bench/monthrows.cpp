// Times the postings that keep a warehouse's month rows, on warehouses of growing size with two
// years of month rows: 10-line production receipts, requisitions and sales dated today, sales
// dated 90 days back (three later months' rows to move), and the cancels of the sales and the
// receipts. Each posting touches ten goods; its time should not grow with the goods of the
// warehouse nor with its months.
//
//   bench_monthrows [goods per warehouse...]      default: 1000 10000
//
// QW_BENCH_DOCS sets the documents per case (default 20); QW_BENCH_PROFILE=1 prints the
// statements that took the most time in each case.
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "ledger/prodreceiptpost.h"
#include "ledger/requisitionpost.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QSqlDriver>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kWarehouses = 3;
constexpr int kLines = 10;
constexpr int kMonths = 24;
// Not a constant, since QW_BENCH_DOCS can replace it at the start of main; printProfile divides by
// it too.
int kDocs = 20;

QString goodsSn(int i) { return QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0')); }
QString warehouseSn(int i) { return QString::number(100001 + i); }

// Every goods in every warehouse: an opening row two years back and a receipt in every fourth
// month; stock rows to match; month rows for every month of the two years.
void seed(int goods) {
  // A single transaction for all rows, as one commit per row would make the seeding very slow:
  // 10,000 goods mean 180,000 ledger rows.
  Transaction tx;
  // Starts at index 2, which is number 100003; the first two warehouses have to be in the table
  // already.
  for (int w = 2; w < kWarehouses; ++w)
    posting::InsertRow("tzb_ckxx", {{"ck_sn", warehouseSn(w)}, {"ck_name", QStringLiteral("仓库%1").arg(w + 1)}});
  posting::InsertRow("tzb_dept", {{"de_sn", "100001"}, {"de_name", QStringLiteral("车间")}});
  posting::InsertRow("tzb_khxx", {{"kh_sn", "200001"}, {"kh_name", QStringLiteral("客户")}, {"kh_lwje", 0}});
  const QDate today = QDate::currentDate();
  // Counting back from the first of the month, addMonths never has to shorten a day, as it would
  // from the 31st.
  const QDate first(today.year(), today.month(), 1);
  for (int g = 0; g < goods; ++g) {
    posting::InsertRow("tzb_goods", {{"g_sn", goodsSn(g)}, {"g_name", QStringLiteral("商品%1").arg(g)},
                                     {"dw_name", QStringLiteral("个")}, {"g_zhxs", 1}, {"g_pjjj", 5}, {"g_kc", 0}});
    for (int w = 0; w < kWarehouses; ++w) {
      double s = 0;
      // m runs through 23, 19, 15, 11, 7 and 3 months back, so each stock gets six rows of 100
      // pieces at 5. s is the running quantity: the third row has 200 before it and 300 after. It
      // ends at 600, which the stock row below takes, so ledger and stock agree. Going from oldest
      // to newest is what makes the running figures right.
      for (int m = kMonths - 1; m >= 0; m -= 4) {
        const double q = 100;
        s += q;
        posting::InsertRow("tzb_goodslist",
                           {{"gl_flag", m == kMonths - 1 ? "qc" : "cj"}, {"gl_djh", QStringLiteral("H%1").arg(g)},
                            {"gl_kdrq", first.addMonths(-m).toString("yyyy-MM-dd")}, {"g_sn", goodsSn(g)},
                            {"ck_sn", warehouseSn(w)}, {"gl_dj", 5}, {"gl_sl", q}, {"gl_je", q * 5}, {"gl_zje", q * 5},
                            {"gl_sqsl", s - q}, {"gl_sqje", (s - q) * 5}, {"gl_kc", s}, {"gl_kczje", s * 5},
                            {"gl_pjjj", 5}});
      }
      posting::InsertRow("tzb_kcsp", {{"g_sn", goodsSn(g)}, {"ck_sn", warehouseSn(w)}, {"kc_sl", s}, {"kc_zsl", s},
                                      {"kc_cbj", 5}, {"kc_xssl", 0}});
    }
  }
  // 24 months times 3 warehouses give 72 rows, the current month being the last. With them in
  // place, a sale dated back finds rows of later months after its own.
  for (int m = kMonths - 1; m >= 0; --m)
    for (int w = 0; w < kWarehouses; ++w)
      posting::InsertRow("tzb_kcjs", {{"js_rq", first.addMonths(-m).toString("yyyy-MM")}, {"ck_sn", warehouseSn(w)},
                                      {"js_sl", 0}, {"js_zje", 0}, {"js_xssl", 0}, {"js_xsje", 0}, {"js_cgsl", 0},
                                      {"js_cgje", 0}, {"js_xslr", 0}, {"js_xscb", 0}});
  posting::InsertRow("tzb_kcsp", {{"g_sn", "00000000"}, {"ck_sn", warehouseSn(2)}, {"kc_sl", 0}, {"kc_zsl", 0},
                                  {"kc_cbj", 0}, {"kc_xssl", 0}});
  tx.commit();
}

struct Timing {
  std::vector<double> ms;
  // Sorts a copy, so ms keeps the order of the runs. An empty list gives 0; with 20 runs the
  // result is index 10, the upper of the two middle values.
  double median() const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  double mean() const {
    double t = 0;
    for (double m : ms) t += m;
    return ms.empty() ? 0 : t / double(ms.size());
  }
};

// Time by statement text, with the run counts in the map below. The trace callback writes both
// maps under the same key, so each text that printProfile finds here has a count there.
std::map<std::string, qint64> gProfileNs;
std::map<std::string, int> gProfileRuns;

// SQLite calls this when a statement finishes: the third argument is the prepared statement, the
// fourth points to its run time in nanoseconds. sqlite3_sql gives the text with its placeholders,
// so runs with different bound values add up under one entry.
int profiled(unsigned, void*, void* statement, void* ns) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  gProfileNs[sql] += *static_cast<qint64*>(ns);
  ++gProfileRuns[sql];
  return 0;
}

void printProfile(const char* label) {
  // Without QW_BENCH_PROFILE no callback is registered, so the map stays empty and nothing is
  // printed.
  if (gProfileNs.empty()) return;
  std::vector<std::pair<qint64, std::string>> top;
  // Time goes first in the pair so that sorting orders by it; the reverse iterators below put the
  // largest first.
  for (const auto& [sql, ns] : gProfileNs) top.push_back({ns, sql});
  std::sort(top.rbegin(), top.rend());
  std::printf("    %s:\n", label);
  // Only the five costliest are shown, as an average per document: 40,000,000 ns over 20 documents
  // print as 2.00 ms.
  for (size_t i = 0; i < top.size() && i < 5; ++i)
    std::printf("    %8.2f ms per document, %5.1f runs  %s\n", top[i].first / 1e6 / kDocs,
                gProfileRuns[top[i].second] / double(kDocs), top[i].second.substr(0, 150).c_str());
  gProfileNs.clear();
  gProfileRuns.clear();
}

// Runs f once and appends its time in milliseconds. If f throws, nothing is appended.
template <class F>
void timed(Timing& t, F&& f) {
  QElapsedTimer e;
  e.start();
  f();
  t.ms.push_back(e.nsecsElapsed() / 1e6);
}

// One counter for all kinds and sizes, so no document number comes twice: the first round in main
// takes SC10001, LY10002, XS10003 and XS10004, the second begins at SC10005.
int serial = 10001;

// Ten goods of one warehouse, drawn anew for every document.
QStringList tenGoods(std::mt19937& rng, int goods) {
  std::uniform_int_distribution<int> pick(0, goods - 1);
  QStringList out;
  // Repeats are drawn again until ten different goods are found, so a warehouse must hold at least
  // ten goods for the loop to end.
  while (out.size() < kLines) {
    const QString g = goodsSn(pick(rng));
    if (!out.contains(g)) out << g;
  }
  return out;
}

// Writes lines and header in one transaction, with 2 pieces at 6 making the 12 of a line. The
// header has status 1 from the start and the posting is called by number; a sale, in contrast,
// starts at 0 and goes through ApproveSalesDoc.
QString productionReceipt(std::mt19937& rng, int goods, const QString& w, const QString& date) {
  const QString no = QStringLiteral("SC") + QString::number(serial++);
  Transaction tx;
  for (const QString& g : tenGoods(rng, goods))
    posting::InsertRow("tzb_scrksp", {{"gl_djh", no}, {"g_sn", g}, {"sc_sl", 2}, {"sc_dj", 6}, {"sc_zje", 12},
                                      {"sc_flag", 1}, {"a_name", "admin"}});
  posting::InsertRow("tzb_scrkd", {{"gl_djh", no}, {"sc_rq", date}, {"ck_sn", w}, {"de_sn", "100001"},
                                   {"u_sn", "100001"}, {"sc_status", 1}, {"a_name", "admin"}});
  tx.commit();
  return no;
}

QString requisition(std::mt19937& rng, int goods, const QString& w, const QString& date) {
  const QString no = QStringLiteral("LY") + QString::number(serial++);
  Transaction tx;
  for (const QString& g : tenGoods(rng, goods))
    posting::InsertRow("tzb_bmlysp", {{"gl_djh", no}, {"g_sn", g}, {"ly_sl", 1}, {"ly_zsl", 1}, {"g_zhxs", 1},
                                      {"ly_dj", 5}, {"ly_zje", 5}, {"a_name", "admin"}});
  posting::InsertRow("tzb_bmlyd", {{"gl_djh", no}, {"ly_rq", date}, {"ck_sn", w}, {"de_sn", "100001"},
                                   {"u_sn", "100001"}, {"ly_status", 1}, {"a_name", "admin"}});
  tx.commit();
  return no;
}

// The header comes after the lines because it carries their sum, ten times 12, so 120. The result
// is the header's row id, since ApproveSalesDoc takes that and gives back the number the cancels
// need.
qint64 sale(std::mt19937& rng, int goods, const QString& w, const QString& date) {
  const QString no = QStringLiteral("XS") + QString::number(serial++);
  Transaction tx;
  double total = 0;
  for (const QString& g : tenGoods(rng, goods)) {
    total += 12;
    posting::InsertRow("tzb_lsxssp", {{"gl_djh", no}, {"g_sn", g}, {"ls_sl", 1}, {"ls_zsl", 1}, {"g_zhxs", 1},
                                      {"ls_dj", 12}, {"ls_taxdj", 12}, {"ls_je", 12}, {"ls_zje", 12}, {"ls_cbj", 5},
                                      {"ls_zcb", 5}, {"ls_cksl", 1}, {"ls_dzl", 1}, {"a_name", "admin"}});
  }
  const qint64 id = posting::InsertRow(
      "tzb_lsxsd", {{"gl_djh", no}, {"kh_sn", "200001"}, {"ck_sn", w}, {"ls_xsrq", date}, {"ls_yfje", total},
                    {"ls_sfje", total}, {"u_sn", "100001"}, {"a_name", "admin"}, {"ls_status", 0}, {"ls_jsfs", 1},
                    {"ls_kmmc", "现金"}});
  tx.commit();
  return id;
}

void print(const char* label, const Timing& t) {
  std::printf("  %-28s %7.2f ms median, %7.2f ms mean\n", label, t.median(), t.mean());
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  if (qEnvironmentVariableIsSet("QW_BENCH_DOCS")) kDocs = qEnvironmentVariableIntValue("QW_BENCH_DOCS");
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLocal8Bit(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {1000, 10000};
  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  s.CostMethod = QStringLiteral("0");
  s.AllowZeroStockOut = QStringLiteral("1");
  s.CallerModule = QStringLiteral("kcpd");  // no confirmation per cancel
  std::printf("10-line postings dated today, %d warehouses, %d months of month rows, %d documents per case\n",
              kWarehouses, kMonths, kDocs);
  for (int goods : sizes) {
    TBenchDatabase db;
    // The callback belongs to one connection, so it is registered again for each new database. The
    // driver's handle is a QVariant holding an sqlite3*, and constData points to that pointer,
    // hence the cast to a pointer to a pointer.
    if (qEnvironmentVariableIsSet("QW_BENCH_PROFILE"))
      sqlite3_trace_v2(*static_cast<sqlite3* const*>(F_DataModule->ADOConn().driver()->handle().constData()),
                       SQLITE_TRACE_PROFILE, profiled, nullptr);
    seed(goods);
    SettleDatabase();
    std::printf("%d goods per warehouse (%.0f ledger rows)\n", goods,
                QueryNumber(QStringLiteral("select count(*) from tzb_goodslist")));
    // Seeded with the size, so a repeated run of the same build draws the same goods.
    std::mt19937 rng(goods);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString back = QDate::currentDate().addDays(-90).toString("yyyy-MM-dd");
    Timing receipts, requisitions, sales, saleCancels, receiptCancels, backSales, backSaleCancels;
    QStringList receiptNos, saleNos, backSaleNos;
    DialogScript answers;
    // Each case's documents are written first, so that a profile holds the postings alone.
    std::vector<std::pair<QString, QString>> receiptDocs, requisitionDocs;
    std::vector<qint64> saleDocs, backSaleDocs;
    for (int d = 0; d < kDocs; ++d) {
      // Documents go round the warehouses: with 20 of them, two warehouses get 7 and the third
      // gets 6.
      const QString w = warehouseSn(d % kWarehouses);
      receiptDocs.push_back({productionReceipt(rng, goods, w, today), w});
      requisitionDocs.push_back({requisition(rng, goods, w, today), w});
      saleDocs.push_back(sale(rng, goods, w, today));
      backSaleDocs.push_back(sale(rng, goods, w, back));
    }
    gProfileNs.clear();
    // The cases build on one another and must keep their order: the approvals return the sale
    // numbers that the cancels take, and a receipt has to be posted before it can be cancelled.
    for (const auto& [sc, w] : receiptDocs) {
      timed(receipts, [&] { PostProductionReceipt(sc); });
      receiptNos << sc;
    }
    printProfile("production receipt");
    for (const auto& [ly, w] : requisitionDocs) timed(requisitions, [&] { PostRequisition(ly); });
    printProfile("requisition");
    for (qint64 id : saleDocs) timed(sales, [&] { saleNos << ApproveSalesDoc(id, QStringLiteral("admin")); });
    printProfile("sale");
    for (qint64 id : backSaleDocs)
      timed(backSales, [&] { backSaleNos << ApproveSalesDoc(id, QStringLiteral("admin")); });
    printProfile("sale 90 days back");
    // Cancelled in the order of posting, so the later sales still stand while an earlier one is
    // taken out.
    for (const QString& no : saleNos) timed(saleCancels, [&] { UnpostSalesDoc(no); });
    printProfile("sale cancelled");
    for (const QString& no : backSaleNos) timed(backSaleCancels, [&] { UnpostSalesDoc(no); });
    printProfile("sale 90 days back cancelled");
    for (const QString& no : receiptNos) timed(receiptCancels, [&] { UnpostProductionReceipt(no); });
    printProfile("production receipt cancelled");
    print("production receipt", receipts);
    print("requisition", requisitions);
    print("sale", sales);
    print("sale 90 days back", backSales);
    print("sale cancelled", saleCancels);
    print("sale 90 days back cancelled", backSaleCancels);
    print("production receipt cancelled", receiptCancels);
    std::fflush(stdout);
  }
  return 0;
}
