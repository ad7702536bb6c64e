// Times the approval of 10-line sales on stock ledgers of growing size (1,000 goods, 5
// warehouses), dated today and 30 days back, with the stock check on (as a shop runs) and off,
// against its floor in the same run: the very statements the approval ran (the same reads and
// writes, with the same values, read row by row as far as the approval read them) replayed
// through the bare SQLite C interface on a twin of the database, with the same durability
// (WAL, synchronous=FULL, the log folded at the same sizes and moments as the programs fold it). Each document
// is first written as a draft to both databases, so the twin stays equal to the programs'
// database. The flushes (xSync calls SQLite asks of the file system) are counted for both.
// Beside them, at each size, the rewrites alone that a back-dated cash sale demands of the stored
// running balances (its cash row and the later rows of the account, its ledger rows and the later
// rows of its goods), bare, on a third copy: the least that grows with the ledger.
//
//   bench_posting [sizes...]      default: 0 100000 1000000
//   eatmydata bench_posting ...   the same with the flushes taken out
//
// QW_BENCH_DOCS sets the documents per case (default 40). Histories are cached in the folder
// bench_cache beside the program, so that the 1M-row ledger is built only once for each form of the
// schema. At the end each case at each size is printed as a ratio to the same case at the first
// size, beside its statement count. QW_BENCH_CASE=n runs only the n-th sale case, QW_BENCH_TRACE=1 lists the
// statements of each case's first approval, QW_BENCH_PROFILE=1 the floor's time by statement.
#include "base/shiftlog.h"
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/datamodulesync.h"
#include "base/figures.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/outsourcingpost.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/productionpost.h"
#include "ledger/salespost.h"
#include "ledger/schema.h"
#include "ledger/tzbsync.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QSqlDriver>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <time.h>
#include <vector>

namespace {

constexpr int kGoods = 1000;
constexpr int kWarehouses = 5;
constexpr int kCustomers = 100;
int kDocs = 40;  // QW_BENCH_DOCS overrides
constexpr int kLines = 10;
const char* const kAccounts[] = {"现金", "工行帐号", "建行帐号"};
// Bump when the history below or the schema changes, so that cached ledgers are built again.
constexpr int kHistoryVersion = 8;

QString goodsSn(int i) { return QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0')); }
QString warehouseSn(int i) { return QString::number(100001 + i); }
QString customerSn(int i) { return QString::number(200001 + i); }

const QString kProcessor = QStringLiteral("300001");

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
  posting::InsertRow("tzb_ghsxx", {{"ghs_sn", kProcessor}, {"ghs_name", QStringLiteral("加工厂")}, {"ghs_lwje", 0}});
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

// ---------------------------------------------------------------- the floor

using Trace = std::vector<TF_DataModule::TraceEntry>;

// A value ready for binding, as the program's connection binds it: a null text, byte array,
// date or time goes in as NULL (a QVariant holding a null QString is not itself null), dates and
// times as their ISO texts.
struct Value {
  enum Kind { Null, Int, Real, Text, Blob } kind = Null;
  qint64 i = 0;
  double d = 0;
  QByteArray bytes;
  static bool isNullParam(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
      case QMetaType::QString: return v.toString().isNull();
      case QMetaType::QByteArray: return v.toByteArray().isNull();
      case QMetaType::QDateTime: return v.toDateTime().isNull();
      case QMetaType::QDate: return v.toDate().isNull();
      case QMetaType::QTime: return v.toTime().isNull();
      default: return false;
    }
  }
  static Value of(const QVariant& v) {
    Value x;
    if (isNullParam(v)) return x;
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::Bool:
      case QMetaType::LongLong:
      case QMetaType::UInt: x.kind = Int; x.i = v.toLongLong(); break;
      case QMetaType::Double: x.kind = Real; x.d = v.toDouble(); break;
      case QMetaType::QByteArray: x.kind = Blob; x.bytes = v.toByteArray(); break;
      case QMetaType::QDateTime: x.kind = Text; x.bytes = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8(); break;
      case QMetaType::QTime: x.kind = Text; x.bytes = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8(); break;
      default: x.kind = Text; x.bytes = v.toString().toUtf8();
    }
    return x;
  }
  void bind(sqlite3_stmt* st, int n) const {
    switch (kind) {
      case Null: sqlite3_bind_null(st, n); break;
      case Int: sqlite3_bind_int64(st, n, i); break;
      case Real: sqlite3_bind_double(st, n, d); break;
      case Text: sqlite3_bind_text(st, n, bytes.constData(), int(bytes.size()), SQLITE_STATIC); break;
      case Blob: sqlite3_bind_blob(st, n, bytes.constData(), int(bytes.size()), SQLITE_STATIC); break;
    }
  }
};

bool gProfile = false;
std::map<std::string, qint64> gProfileNs;
std::map<std::string, qint64> gProfileMisses;

// The bare SQLite connection to the twin database that runs the traced statements.
// The twin's qw_round, the rounding the programs' connection gives its statements.
void floorRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_double(ctx, RoundHalfAway(sqlite3_value_double(argv[0]), argc > 1 ? sqlite3_value_int(argv[1]) : 0));
}

class Floor {
public:
  Floor(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open the twin database for the floor");
    sqlite3_busy_timeout(db_, 8000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA cache_size=-32768");  // the page cache the programs' connection has
    // The log folded as the programs' connection folds it: between two approvals once it holds
    // kWalFoldWhenIdlePages, inside the commit beyond kWalFoldNowPages.
    sqlite3_wal_hook(db_, &Floor::committed, this);
    for (int argc : {1, 2})
      sqlite3_create_function_v2(db_, "qw_round", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &floorRound, nullptr,
                                 nullptr, nullptr);
    RegisterShiftFunction(db_);  // the programs' own: it notes the rows it moves, as theirs does
  }
  // A statement of the bench's own on the twin (an index dropped or made), untimed.
  void run(const char* sql) { exec(sql); }
  // A count of the bench's own on the twin, untimed.
  double count(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = statement(sql);
    std::vector<Value> values;  // bound without a copy: they outlive the step
    for (const QVariant& v : params) values.push_back(Value::of(v));
    int i = 1;
    for (const Value& v : values) v.bind(st, i++);
    const double n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
    sqlite3_reset(st);
    return n;
  }
  // What the programs do between two operator actions, untimed as theirs is.
  void idle() {
    if (logPages_ < kWalFoldWhenIdlePages) return;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    logPages_ = 0;
  }
  ~Floor() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }

  struct Step {
    sqlite3_stmt* st;
    std::vector<Value> values;
    int rows;  // -1: to the end
  };
  // The statements compiled and the values converted: not part of the timing.
  std::vector<Step> prepare(const Trace& trace) {
    std::vector<Step> steps;
    steps.reserve(trace.size());
    for (const auto& e : trace) {
      Step step{statement(e.sql), {}, e.rows};
      for (const QVariant& v : e.params) step.values.push_back(Value::of(v));
      steps.push_back(std::move(step));
    }
    return steps;
  }
  // Runs the steps; every cell of every row stepped is read as SQLite holds it.
  double run(const std::vector<Step>& steps) {
    QElapsedTimer t;
    t.start();
    qint64 sink = 0;
    for (const Step& step : steps) {
      const qint64 s0 = gProfile ? t.nsecsElapsed() : 0;
      int i = 1;
      for (const Value& v : step.values) v.bind(step.st, i++);
      const int n = sqlite3_column_count(step.st);
      int rc = SQLITE_DONE, stepped = 0;
      while ((step.rows < 0 || stepped < step.rows) && (rc = sqlite3_step(step.st)) == SQLITE_ROW) {
        ++stepped;
        for (int c = 0; c < n; ++c) switch (sqlite3_column_type(step.st, c)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(step.st, c); break;
            case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(step.st, c)); break;
            case SQLITE_TEXT: sink += sqlite3_column_bytes(step.st, c) + *sqlite3_column_text(step.st, c); break;
            case SQLITE_BLOB: sink += sqlite3_column_bytes(step.st, c); break;
            default: break;
          }
      }
      if (step.rows < 0 && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
      sqlite3_reset(step.st);
      if (gProfile) {
        gProfileNs[sqlite3_sql(step.st)] += t.nsecsElapsed() - s0;
        int misses = 0, hi = 0;
        sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &misses, &hi, 1);
        gProfileMisses[sqlite3_sql(step.st)] += misses;
      }
    }
    sink_ += sink;
    return t.nsecsElapsed() / 1e6;
  }
  void replay(const Trace& trace) { run(prepare(trace)); }

private:
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string e = err ? err : "error";
      sqlite3_free(err);
      throw std::runtime_error(e);
    }
  }
  sqlite3_stmt* statement(const QString& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + u.toStdString());
    statements_[sql] = st;
    return st;
  }
  static int committed(void* self, sqlite3* db, const char* name, int pages) {
    auto* f = static_cast<Floor*>(self);
    f->logPages_ = pages;
    if (pages >= kWalFoldNowPages) {
      sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      f->logPages_ = 0;
    }
    return SQLITE_OK;
  }
  sqlite3* db_ = nullptr;
  int logPages_ = 0;
  std::map<QString, sqlite3_stmt*> statements_;
  volatile qint64 sink_ = 0;
};

// ---------------------------------------------------------------- the timed runs

struct Stats {
  std::vector<double> ms;
  double cpu = 0;
  long flushes = 0;
  double pagesRead = 0, pagesWritten = 0;  // the connection's page cache misses and pages written, per approval
  double mean() const {
    double s = 0;
    for (double v : ms) s += v;
    return ms.empty() ? 0 : s / ms.size();
  }
  double median() const { return Median(ms); }
  double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// QW_BENCH_STAGES=1: the mean time from the approval's start to each of its named points.
std::map<std::string, double> gStageMs;
QElapsedTimer gStageClock;
void stageHook(const char* step) { gStageMs[step] += gStageClock.nsecsElapsed() / 1e6; }

// QW_BENCH_TRACE=1: the statements of each case's first approval, counted by their text.
bool gDumpTrace = false;
void dumpTrace(const Trace& t) {
  std::map<QString, int> bySql;
  for (const auto& e : t) ++bySql[e.sql];
  std::vector<std::pair<int, QString>> order;
  for (const auto& [sql, n] : bySql) order.push_back({n, sql});
  std::sort(order.rbegin(), order.rend());
  std::printf("    -- %d statements\n", int(t.size()));
  for (const auto& [n, sql] : order) std::printf("    %4d  %s\n", n, qPrintable(sql.left(160)));
}

// Lets the work that the programs do between two operator actions run, on both databases.
Floor* gFloor = nullptr;
void idle() {
  QCoreApplication::processEvents();
  if (gFloor) gFloor->idle();
}

struct Pair {
  Stats approval, floor;
  int statements = 0;  // per approval
  int refused = 0;
};

double cpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs work on the programs' database and then the same statements on the twin, untimed.
void mirrored(TF_DataModule& dm, Floor& floor, const std::function<void()>& work) {
  Trace t;
  dm.setTrace(&t);
  try {
    work();
  } catch (...) {
    dm.setTrace(nullptr);
    throw;
  }
  dm.setTrace(nullptr);
  floor.replay(t);
}

// One approval timed, then its statements timed on the twin. False: the approval refused.
bool timedApproval(TF_DataModule& dm, Floor& floor, Pair& r, const std::function<void()>& approve) {
  Trace t;
  dm.setTrace(&t);
  QElapsedTimer clock;
  const long f0 = syncCount::Flushes();
  sqlite3* h = *static_cast<sqlite3* const*>(dm.ADOConn().driver()->handle().constData());
  int cur = 0, hi = 0;
  sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &cur, &hi, 1);
  sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_WRITE, &cur, &hi, 1);
  const double c0 = cpuMs();
  clock.start();
  gStageClock.start();
  bool ok = true;
  try {
    approve();
  } catch (const std::exception&) {
    ok = false;
  }
  const double ms = clock.nsecsElapsed() / 1e6;
  const double cpu = cpuMs() - c0;
  const long flushes = syncCount::Flushes() - f0;
  int misses = 0, writes = 0;
  sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &misses, &hi, 1);
  sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_WRITE, &writes, &hi, 1);
  dm.setTrace(nullptr);
  if (gDumpTrace && r.approval.ms.empty()) dumpTrace(t);
  idle();
  const std::vector<Floor::Step> steps = floor.prepare(t);
  const long g0 = syncCount::Flushes();
  const double d0 = cpuMs();
  const double floorMs = floor.run(steps);
  const double floorCpu = cpuMs() - d0;
  const long floorFlushes = syncCount::Flushes() - g0;
  if (!ok) {
    ++r.refused;
    return false;
  }
  r.approval.ms.push_back(ms);
  r.approval.cpu += cpu;
  r.approval.flushes += flushes;
  r.approval.pagesRead += misses;
  r.approval.pagesWritten += writes;
  r.floor.ms.push_back(floorMs);
  r.floor.cpu += floorCpu;
  r.floor.flushes += floorFlushes;
  r.statements += int(t.size());
  return true;
}

void averageOver(Pair& r) {
  const int n = std::max<int>(1, int(r.approval.ms.size()));
  r.approval.cpu /= n;
  r.approval.pagesRead /= n;
  r.approval.pagesWritten /= n;
  r.floor.cpu /= n;
  r.statements /= n;
}

Pair postSales(TF_DataModule& dm, const QString& date, std::mt19937& rng, Floor& floor, int docs = kDocs) {
  Pair r;
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1), cust(0, kCustomers - 1);
  const QString stem = QStringLiteral("XS") + QDate::fromString(date, "yyyy-MM-dd").toString("yyMMdd");
  static int serial = 10001;  // each case its own numbers
  for (int d = 0; d < docs; ++d) {
    const QString no = stem + QString::number(serial++);
    const QString w = warehouseSn(wh(rng));
    const QString customer = customerSn(cust(rng));
    qint64 id = 0;
    mirrored(dm, floor, [&] {
      Transaction draft;  // the draft as the form writes it; not part of the timing
      double total = 0;
      for (int l = 0; l < kLines; ++l) {
        const double q = 1 + rng() % 3, price = 12;
        total += q * price;
        posting::InsertRow("tzb_lsxssp", {{"gl_djh", no}, {"g_sn", goodsSn(goods(rng))}, {"ls_sl", q}, {"ls_zsl", q},
                                          {"g_zhxs", 1}, {"ls_dj", price}, {"ls_taxdj", price}, {"ls_je", q * price},
                                          {"ls_zje", q * price}, {"ls_cbj", 5}, {"ls_zcb", q * 5}, {"ls_cksl", q},
                                          {"ls_dzl", 1}, {"a_name", "admin"}});
      }
      id = posting::InsertRow("tzb_lsxsd", {{"gl_djh", no}, {"kh_sn", customer}, {"ck_sn", w}, {"ls_xsrq", date},
                                            {"ls_yfje", total}, {"ls_sfje", total}, {"u_sn", "100001"},
                                            {"a_name", "admin"}, {"ls_status", 0}, {"ls_jsfs", 1}, {"ls_kmmc", "现金"}});
      draft.commit();
    });
    idle();
    timedApproval(dm, floor, r, [&] { ApproveSalesDoc(id, QStringLiteral("admin")); });
    idle();
  }
  averageOver(r);
  return r;
}

// 10-line supplier returns of goods in stock (lines not against a receipt), as the return
// window saves them.
Pair postPurchaseReturns(TF_DataModule& dm, const QString& date, std::mt19937& rng, Floor& floor) {
  Pair r;
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1);
  const QString stem = QStringLiteral("CT") + QDate::fromString(date, "yyyy-MM-dd").toString("yyMMdd");
  static int serial = 10001;
  for (int d = 0; d < kDocs; ++d) {
    const QString no = stem + QString::number(serial++);
    const QString w = warehouseSn(wh(rng));
    qint64 id = 0;
    mirrored(dm, floor, [&] {
      Transaction draft;  // the draft as the form writes it; not part of the timing
      double total = 0;
      for (int l = 0; l < kLines; ++l) {
        const double q = 1, price = 5;
        total += q * price;
        posting::InsertRow("tzb_thsp", {{"gl_djh", no}, {"g_sn", goodsSn(goods(rng))}, {"th_dj", price},
                                        {"th_taxdj", price}, {"th_sl", q}, {"th_zsl", q}, {"th_je", q * price},
                                        {"th_zje", q * price}, {"th_tax", 0}, {"th_taxje", 0}, {"th_dzl", 1},
                                        {"a_name", "admin"}});
      }
      id = posting::InsertRow("tzb_thd", {{"gl_djh", no}, {"ghs_sn", kProcessor}, {"ck_sn", w}, {"th_thrq", date},
                                          {"th_yfje", -total}, {"th_sfje", -total}, {"u_sn", "100001"},
                                          {"a_name", "admin"}, {"th_status", 0}, {"th_jsfs", 1}, {"th_kmmc", "现金"}});
      draft.commit();
    });
    idle();
    timedApproval(dm, floor, r, [&] { ApprovePurchaseReturn(id, QStringLiteral("admin")); });
    idle();
  }
  averageOver(r);
  return r;
}

// A document of products with 10 material lines each, drawn from one warehouse: an
// outsourcing order ("WF", 10 products) or a processing order ("JG", 20 products). The kind writes the pending document
// as its window saves it and approves it; the rest is shared.
struct MaterialDoc {
  const char* stem;
  const char* headerTable;  // the table that carries the status: the order's rows or its header
  const char* materialTable;
  // Writes the pending document and returns the id to approve; goods gets every goods item
  // whose stock the approval moves.
  std::function<qint64(const QString& no, const QString& date, const QString& warehouse,
                       const std::function<QString()>& nextGoods, QStringList& goods)>
      write;
  std::function<void(qint64 id)> approve;
};

const MaterialDoc kOutsourcingDoc{
    "WF", "tzb_wfjgd", "tzb_wfjgdpl",
    [](const QString& no, const QString& date, const QString& w, const std::function<QString()>& nextGoods,
       QStringList& materials) {
      qint64 id = 0;
      for (int p = 0; p < 10; ++p) {
        const QString product = nextGoods();
        const qint64 row = posting::InsertRow(
            "tzb_wfjgd", {{"gl_djh", no}, {"g_sn", product}, {"wf_sl", 2}, {"wf_cb", 50}, {"wf_zcb", 100}, {"wf_dj", 3},
                          {"wf_yfje", 6}, {"wf_status", 0}, {"ghs_sn", kProcessor}, {"de_sn", "100001"},
                          {"u_sn", "100001"}, {"wf_fdrq", date}, {"ck_sn", ""}, {"a_name", "admin"}});
        if (!id) id = row;
        for (int m = 0; m < 10; ++m) {
          materials << nextGoods();
          posting::InsertRow("tzb_wfjgdpl", {{"gl_djh", no}, {"g_sn", product}, {"pl_gsn", materials.last()},
                                             {"pl_sl", 1}, {"pl_dj", 5}, {"pl_cb", 5}, {"pl_zsl", 2}, {"pl_zcb", 10},
                                             {"ck_sn", w}, {"a_name", "admin"}});
        }
      }
      return id;
    },
    [](qint64 id) { ApproveOutsourcingOrder(id, QStringLiteral("admin")); }};

const MaterialDoc kProcessingDoc{
    "JG", "tzb_scjgd", "tzb_scjgdpl",
    [](const QString& no, const QString& date, const QString& w, const std::function<QString()>& nextGoods,
       QStringList& materials) {
      QStringList products;  // a processing order names each product once
      for (int p = 0; p < 20; ++p) {
        QString product = nextGoods();
        while (products.contains(product)) product = nextGoods();
        products << product;
        materials << product;  // its stock grows in the same warehouse
        posting::InsertRow("tzb_scjgdlb", {{"gl_djh", no}, {"g_sn", product}, {"jg_sl", 2}, {"jg_cb", 50},
                                           {"jg_zcb", 100}, {"jg_bfsl", 0}, {"jg_rksl", 0}, {"a_name", "admin"}});
        for (int m = 0; m < 10; ++m) {
          materials << nextGoods();
          posting::InsertRow("tzb_scjgdpl", {{"gl_djh", no}, {"g_sn", product}, {"pl_gsn", materials.last()},
                                             {"pl_sl", 1}, {"pl_dj", 5}, {"pl_cb", 5}, {"pl_zsl", 2}, {"pl_zcb", 10},
                                             {"ck_sn", w}, {"a_name", "admin"}});
        }
      }
      return posting::InsertRow("tzb_scjgd", {{"gl_djh", no}, {"ck_sn", w}, {"de_sn", "100001"}, {"u_sn", "100001"},
                                              {"jg_scrq", date}, {"jg_status", 0}, {"jg_note", ""}, {"a_name", "admin"}});
    },
    [](qint64 id) { ApproveProcessingOrder(id, QStringLiteral("admin")); }};

// Material documents approved with FIFO costing (each material line consumes layers).
Pair postMaterialDocs(TF_DataModule& dm, const MaterialDoc& kind, const QString& date, std::mt19937& rng,
                      Floor& floor) {
  Pair r;
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1);
  const QString stem = QString::fromLatin1(kind.stem) + QDate::fromString(date, "yyyy-MM-dd").toString("yyMMdd");
  for (int d = 0; d < kDocs; ++d) {
    const QString no = stem + QString::number(10001 + d);
    const QString w = warehouseSn(wh(rng));
    QStringList materials;
    qint64 id = 0;
    mirrored(dm, floor, [&] {
      Transaction draft;  // the pending document as the window saves it; not part of the timing
      id = kind.write(no, date, w, [&] { return goodsSn(goods(rng)); }, materials);
      draft.commit();
    });
    idle();
    timedApproval(dm, floor, r, [&] { kind.approve(id); });
    idle();
  }
  averageOver(r);
  return r;
}

// The rewrites alone that a cash sale dated back demands of a ledger that stores its running
// balances on every row, through the bare SQLite interface on a copy of the database: the cash
// row and the later rows of its account moved by its amount, and for each of its goods the
// ledger row and the later rows of the goods in the warehouse moved by what it took, in one
// transaction. Nothing is read to compute them, so no approval can do less; what this costs
// more on a large ledger than on an empty one is the least a back-dated sale costs more.
Stats bareRewrites(const QString& path, const QString& date, std::mt19937& rng, double* laterCash, double* laterLedger) {
  Floor bare(path);
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1);
  const QString account = QString::fromUtf8(kAccounts[0]);
  Stats st;
  double cash = 0, ledger = 0;
  for (int d = 0; d < kDocs + 5; ++d) {
    const QString w = warehouseSn(wh(rng));
    Trace t{{QStringLiteral("BEGIN IMMEDIATE"), {}, -1},
            {QStringLiteral("insert into tzb_xjyh (xj_rq,gl_djh,xj_dlx,xj_je,xj_kmmc,xj_chk,xj_ljje) values "
                            "(?,'XB','商品销售',36,?,'1',0)"),
             {date, account}, -1},
            {QStringLiteral("update tzb_xjyh set xj_ljje=xj_ljje+36 where xj_kmmc=? and xj_chk='1' and "
                            "(xj_rq,id)>(?,(select max(id) from tzb_xjyh))"),
             {account, date}, -1}};
    cash += bare.count(QStringLiteral("select count(*) from tzb_xjyh where xj_kmmc=? and xj_chk='1' and xj_rq>?"),
                       {account, date});
    for (int l = 0; l < kLines; ++l) {
      const QString g = goodsSn(goods(rng));
      t.push_back({QStringLiteral("insert into tzb_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,u_name,gl_dj,gl_sl,"
                                  "gl_je,gl_zje,gl_taxje,gl_dzl,gl_cbj,gl_zcb,gl_lr,gl_sqsl,gl_sqje,gl_kc,gl_kczje,gl_pjjj) "
                                  "values ('xs','XB',?,?,'商品',?,'张三',12,-3,36,36,0,1,5,15,21,0,0,0,0,5)"),
                   {date, g, w}, -1});
      t.push_back({QStringLiteral("update tzb_goodslist set gl_sqsl=gl_sqsl-3, gl_sqje=gl_sqje-15, gl_kc=gl_kc-3, "
                                  "gl_kczje=gl_kczje-15 where g_sn=? and ck_sn=? and gl_kdrq>?"),
                   {g, w, date}, -1});
      ledger += bare.count(QStringLiteral("select count(*) from tzb_goodslist where g_sn=? and ck_sn=? and gl_kdrq>?"),
                           {g, w, date});
    }
    t.push_back({QStringLiteral("COMMIT"), {}, -1});
    const auto steps = bare.prepare(t);
    const double ms = bare.run(steps);
    bare.idle();
    if (d >= 5) st.ms.push_back(ms);  // the first few read the upper levels of the indexes
  }
  *laterCash = cash / (kDocs + 5);
  *laterLedger = ledger / (kDocs + 5);
  return st;
}

// A short fingerprint of the tables and indexes as the programs describe them, so that a cached
// history made before an index changed is not timed as if it were today's database.
QString schemaFingerprint() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (const TableDesc& t : SchemaTables()) {
    h.addData(CreateTableSql(t).toUtf8());
    for (const IndexDesc& i : t.indexes) h.addData((i.name + QLatin1Char('(') + i.columns.join(',') + ')').toUtf8());
  }
  return QString::fromLatin1(h.result().toHex().left(10));
}

// A copy of the database with master data and history, built once per size, version and schema.
QString cachedHistory(int rows) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_cache");
  QDir().mkpath(dir);
  return dir + QStringLiteral("/posting_%1_v%2_%3.db").arg(rows).arg(kHistoryVersion).arg(schemaFingerprint());
}

void print(const char* label, const Pair& p) {
  if (p.approval.ms.empty()) {
    std::printf("  %-22s every approval refused for want of stock (%d)\n", label, p.refused);
    return;
  }
  const double n = double(p.approval.ms.size());
  std::printf("  %-22s approval %6.2f / %6.2f / %6.2f ms (cpu %5.2f, %4.2f flushes)   floor %6.2f / %6.2f / %6.2f ms "
              "(cpu %5.2f, %4.2f flushes)   ratio median %4.2f, mean %4.2f   (%d statements",
              label, p.approval.mean(), p.approval.median(), p.approval.worst(), p.approval.cpu,
              p.approval.flushes / n, p.floor.mean(), p.floor.median(), p.floor.worst(), p.floor.cpu, p.floor.flushes / n,
              p.approval.median() / p.floor.median(), p.approval.mean() / p.floor.mean(), p.statements);
  std::printf(", %.0f pages read, %.0f written", p.approval.pagesRead, p.approval.pagesWritten);
  if (p.refused) std::printf(", %d refused for want of stock", p.refused);
  std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
  syncCount::Install();  // before any connection opens
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("QW_BENCH_DOCS")) kDocs = qEnvironmentVariableIntValue("QW_BENCH_DOCS");
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLocal8Bit(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {0, 100000, 1000000};

  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  s.CostMethod = QStringLiteral("0");

  const bool noFlush = qgetenv("LD_PRELOAD").contains("eatmydata");
  std::printf("Approval of a %d-line sale (ApproveSalesDoc), %d goods x %d warehouses, %d documents per case;\n"
              "floor: the approval's own statements and values run through the bare SQLite C interface on a twin\n"
              "database with the same durability. Figures: mean / median / worst; flushes per approval (the commit's\n"
              "own and SQLite's automatic checkpoints, which fold the log at a size).%s\n",
              kLines, kGoods, kWarehouses, kDocs, noFlush ? "\nFlushes taken out (eatmydata)." : "");
  // Each case's results at each size, in the order run, for the ratios at the end.
  std::vector<std::pair<std::string, std::vector<std::pair<int, Pair>>>> bySizeOrder;
  struct BySize {
    std::vector<std::pair<std::string, std::vector<std::pair<int, Pair>>>>& order;
    std::vector<std::pair<int, Pair>>& operator[](const char* label) {
      for (auto& [l, v] : order)
        if (l == label) return v;
      order.push_back({label, {}});
      return order.back().second;
    }
  } bySize{bySizeOrder};
  std::vector<std::pair<int, double>> bareBySize;  // the demanded rewrites' median at each size
  const bool stages = qEnvironmentVariableIsSet("QW_BENCH_STAGES");
  gDumpTrace = qEnvironmentVariableIsSet("QW_BENCH_TRACE");
  gProfile = qEnvironmentVariableIsSet("QW_BENCH_PROFILE");
  if (stages) posting::SetCheckpointHook(stageHook);
  for (int rows : sizes) {
    QTemporaryDir dir;
    // QW_BENCH_KEEP=1 keeps the database for a look at the query plans.
    if (qEnvironmentVariableIsSet("QW_BENCH_KEEP")) {
      dir.setAutoRemove(false);
      std::printf("database: %s/data/tzb.db\n", qPrintable(dir.path()));
    }
    SetProgramDir(dir.path());
    QDir().mkpath(dir.path() + QStringLiteral("/data"));
    const QString cache = cachedHistory(rows);
    const bool cached = rows > 0 && QFile::exists(cache);
    if (cached) QFile::copy(cache, dir.path() + QStringLiteral("/data/tzb.db"));
    QElapsedTimer build;
    build.start();
    TF_DataModule dm;
    std::mt19937 rng(rows + 1);
    if (!cached) {
      CreateAllTables();
      masterData();
      history(rows, rng);
      if (rows > 0) {
        // A plain copy, not VACUUM INTO: the ledger's pages stay filled as two years of postings
        // leave them, where a packed copy would split a page at nearly every insert.
        QFile::remove(cache);
        QueryScalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (!QFile::copy(dm.databasePath(), cache)) throw std::runtime_error("cannot keep the history");
      }
    }
    rng.seed(rows + 7);  // the same documents whether the history was built or taken from the cache
    // Fold the bulk load into the database file so that the timings see a steady state, and
    // make the twin from it.
    SettleDatabase();
    const QString twin = dir.path() + QStringLiteral("/data/floor.db");
    if (!QFile::copy(dm.databasePath(), twin)) throw std::runtime_error("cannot copy the database for the floor");
    const QString bareCopy = dir.path() + QStringLiteral("/data/bare.db");
    if (!QFile::copy(dm.databasePath(), bareCopy)) throw std::runtime_error("cannot copy the database for the rewrites");
    const double buildS = build.elapsed() / 1000.0;
    Floor floor(twin);
    gFloor = &floor;
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString back = QDate::currentDate().addDays(-30).toString("yyyy-MM-dd");
    const double after = QueryNumber(QStringLiteral("select count(*) from tzb_goodslist where gl_kdrq>=?"), {back});
    std::printf("ledger %d rows (%s %.1f s; %.0f rows after the back date, %.1f per goods x warehouse)\n", rows,
                cached ? "cached" : "built", buildS, after, after / (kGoods * kWarehouses));
    // Rounds interleaved: each case runs twice, alternating, and the two runs are pooled.
    auto pooled = [](Pair a, const Pair& b) {
      a.approval.ms.insert(a.approval.ms.end(), b.approval.ms.begin(), b.approval.ms.end());
      a.floor.ms.insert(a.floor.ms.end(), b.floor.ms.begin(), b.floor.ms.end());
      a.approval.cpu = (a.approval.cpu + b.approval.cpu) / 2;
      a.floor.cpu = (a.floor.cpu + b.floor.cpu) / 2;
      a.approval.flushes += b.approval.flushes;
      a.approval.pagesRead = (a.approval.pagesRead + b.approval.pagesRead) / 2;
      a.approval.pagesWritten = (a.approval.pagesWritten + b.approval.pagesWritten) / 2;
      a.floor.flushes += b.floor.flushes;
      a.statements = (a.statements + b.statements) / 2;
      a.refused += b.refused;
      return a;
    };
    struct Case {
      const char* label;
      const QString* date;
      bool stockCheck;
    };
    // The programs have been running: the first approvals after opening a database read the
    // upper levels of its indexes from the file. A few sales, untimed, before the cases.
    s.AllowZeroStockOut = QStringLiteral("1");
    postSales(dm, today, rng, floor, 5);
    const Case cases[] = {{"today, check off", &today, false},
                          {"30 days back, check off", &back, false},
                          {"today, check on", &today, true},
                          {"30 days back, check on", &back, true}};
    std::vector<Pair> results(std::size(cases));
    for (int round = 0; round < 2; ++round)
      for (size_t c = 0; c < std::size(cases); ++c) {
        if (qEnvironmentVariableIsSet("QW_BENCH_CASE") && qEnvironmentVariableIntValue("QW_BENCH_CASE") != int(c)) continue;
        s.AllowZeroStockOut = cases[c].stockCheck ? QStringLiteral("0") : QStringLiteral("1");
        const Pair p = postSales(dm, *cases[c].date, rng, floor);
        results[c] = round == 0 ? p : pooled(results[c], p);
      }
    for (size_t c = 0; c < std::size(cases); ++c) {
      if (!results[c].approval.ms.empty()) print(cases[c].label, results[c]);
      bySize[cases[c].label].push_back({rows, results[c]});
    }
    if (gProfile) {
      std::vector<std::pair<qint64, std::string>> top;
      for (const auto& [sql, ns] : gProfileNs) top.push_back({ns, sql});
      std::sort(top.rbegin(), top.rend());
      for (size_t i = 0; i < top.size() && i < 25; ++i)
        std::printf("    %8.3f ms, %5.1f pages read per approval  %s\n", top[i].first / 1e6 / (2 * kDocs),
                    gProfileMisses[top[i].second] / double(2 * kDocs), top[i].second.substr(0, 150).c_str());
      gProfileNs.clear();
      gProfileMisses.clear();
    }
    {
      double cash = 0, ledger = 0;
      const Stats b = bareRewrites(bareCopy, back, rng, &cash, &ledger);
      std::printf("  %-22s %6.2f / %6.2f / %6.2f ms   (the rewrites alone, bare SQLite: %.0f later cash rows, %.0f later "
                  "ledger rows)\n",
                  "demanded rewrites", b.mean(), b.median(), b.worst(), cash, ledger);
      bareBySize.push_back({rows, b.median()});
    }
    if (qEnvironmentVariableIsSet("QW_BENCH_CASE")) continue;
    // What the ledger's index by goods and salesman costs a 10-line sale (it is there for the
    // salesman statistics' goods totals of a long period, whose gain bench_ywytj prints): the
    // same case approved without the index and with it, in alternating rounds, on both databases.
    {
      const QByteArray make =
          QueryScalar(QStringLiteral("select sql from sqlite_master where type='index' and name='ix_goodslist_salesman'"))
              .toUtf8();
      if (make.isEmpty()) throw std::runtime_error("the database lacks ix_goodslist_salesman");
      s.AllowZeroStockOut = QStringLiteral("1");
      Pair with, without;
      for (int round = 0; round < 2; ++round) {
        ExecSql(QStringLiteral("drop index ix_goodslist_salesman"));
        floor.run("drop index ix_goodslist_salesman");
        const Pair a = postSales(dm, today, rng, floor);
        without = round == 0 ? a : pooled(without, a);
        ExecSql(QString::fromUtf8(make));
        floor.run(make.constData());
        SettleDatabase();
        const Pair b = postSales(dm, today, rng, floor);
        with = round == 0 ? b : pooled(with, b);
      }
      print("without salesman index", without);
      print("with salesman index", with);
      std::printf("  the goods-and-salesman index costs a 10-line sale %+.2f ms median (%+.0f%%), %+.2f ms mean\n",
                  with.approval.median() - without.approval.median(),
                  100.0 * (with.approval.median() / without.approval.median() - 1),
                  with.approval.mean() - without.approval.mean());
    }
    // A receipt dated 30 days back whose goods left since: its approval and the cost
    // synchronisation of its goods from its date (which re-prices the leaving rows after it),
    // beside the approval of a sale 30 days back.
    {
      s.AllowZeroStockOut = QStringLiteral("1");
      Stats repricing;
      std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1);
      static int receiptSerial = 10001;
      for (int d = 0; d < kDocs; ++d) {
        const QString no = QStringLiteral("CJB") + QString::number(receiptSerial++);
        const QString w = warehouseSn(wh(rng));
        QList<TCostSyncPair> pairs;
        qint64 id = 0;
        {
          Transaction draft;  // the receipt as its window saves it; not part of the timing
          double total = 0;
          for (int l = 0; l < kLines; ++l) {
            const QString g = goodsSn(goods(rng));
            const double q = 5, price = 7;
            total += q * price;
            if (!pairs.contains(TCostSyncPair{g, w})) pairs.append({g, w});
            posting::InsertRow("tzb_jhsp", {{"j_sn", no}, {"g_sn", g}, {"jh_dj", price}, {"jh_taxdj", price},
                                            {"jh_sl", q}, {"jh_zsl", q}, {"jh_je", q * price}, {"jh_zje", q * price},
                                            {"jh_tax", 0}, {"jh_taxje", 0}, {"jh_rksl", q}, {"jh_qxsl", 0},
                                            {"jh_dzl", 1}, {"a_name", "admin"}});
          }
          id = posting::InsertRow("tzb_jhd", {{"j_sn", no}, {"ghs_sn", kProcessor}, {"ck_sn", w}, {"j_jhrq", back},
                                              {"j_yfje", total}, {"j_sfje", total}, {"u_sn", "100001"},
                                              {"a_name", "admin"}, {"j_status", 0}, {"j_jsfs", 1},
                                              {"j_kmmc", "现金"}});
          draft.commit();
        }
        idle();
        QElapsedTimer t;
        t.start();
        if (ApprovePurchaseReceipt(id, QStringLiteral("admin")) != no) throw std::runtime_error("a receipt was not approved");
        RunCostSync(pairs, true, back);
        repricing.ms.push_back(t.nsecsElapsed() / 1e6);
        idle();
      }
      const Stats& sale = results[1].approval;  // the sale 30 days back
      std::printf("  %-22s approval and re-pricing %6.2f / %6.2f / %6.2f ms   beside the sale 30 days back %6.2f / "
                  "%6.2f ms: %4.2fx median, %4.2fx mean\n",
                  "receipt 30 days back", repricing.mean(), repricing.median(), repricing.worst(), sale.mean(),
                  sale.median(), sale.median() > 0 ? repricing.median() / sale.median() : 0.0,
                  sale.mean() > 0 ? repricing.mean() / sale.mean() : 0.0);
    }
    // Outsourcing and processing orders of 10 and 20 products x 10 materials with FIFO on.
    s.AllowZeroStockOut = QStringLiteral("1");
    s.CostMethod = QStringLiteral("1");
    // 10-line sales and supplier returns with FIFO on, each line taking from the goods' layers
    // (two per goods and warehouse, opened once here, untimed).
    mirrored(dm, floor, [] {
      Transaction layers;
      ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,id2) "
                             "select 'cj','FIFO',d.d,k.g_sn,5,2,10,k.ck_sn,2,0,k.id from tzb_kcsp k, (select '2000-01-01' d "
                             "union all select '2000-01-02') d where not exists (select 1 from tzb_rklist where gl_djh='FIFO') "
                             "order by k.id, d.d"));
      layers.commit();
    });
    {
      const Pair sale = postSales(dm, today, rng, floor);
      print("XS 10 lines FIFO", sale);
      bySize["XS 10 lines FIFO"].push_back({rows, sale});
      const Pair back = postPurchaseReturns(dm, today, rng, floor);
      print("CT 10 lines FIFO", back);
      bySize["CT 10 lines FIFO"].push_back({rows, back});
    }
    for (const auto& [label, kind] : {std::pair{"WF 10x10 FIFO", &kOutsourcingDoc}, {"JG 20x10 FIFO", &kProcessingDoc}}) {
      const Pair p = postMaterialDocs(dm, *kind, today, rng, floor);
      print(label, p);
      bySize[label].push_back({rows, p});
    }
    s.CostMethod = QStringLiteral("0");
    if (stages) {
      for (const auto& [step, ms] : gStageMs) std::printf("    by %-16s %6.2f ms\n", step.c_str(), ms / (8 * kDocs));
      gStageMs.clear();
    }
    std::fflush(stdout);
    gFloor = nullptr;
  }
  if (sizes.size() > 1) {
    std::printf("Each case against the same case on the ledger of %d rows (median / mean approval time):\n", sizes.first());
    for (const auto& [label, runs] : bySizeOrder) {
      const Pair& base = runs.front().second;
      if (base.approval.ms.empty()) continue;
      for (size_t i = 1; i < runs.size(); ++i) {
        const Pair& p = runs[i].second;
        if (p.approval.ms.empty()) continue;
        std::printf("  %-24s %8d rows: %4.2fx / %4.2fx   (%d statements against %d; floor ratio %4.2f)\n", label.c_str(),
                    runs[i].first, p.approval.median() / base.approval.median(), p.approval.mean() / base.approval.mean(),
                    p.statements, base.statements, p.approval.median() / p.floor.median());
      }
    }
    // The targets of the two sales without the stock check: statements per approval at every
    // size, and at the largest the back-dated sale's median against the first size's and its floor.
    const struct {
      const char* label;
      int statements;
      bool timed;
    } targets[] = {{"today, check off", 48, false}, {"30 days back, check off", 56, true}};
    std::printf("Against the targets:\n");
    for (const auto& t : targets)
      for (const auto& [label, runs] : bySizeOrder) {
        if (label != t.label || runs.empty()) continue;
        for (const auto& [rows, p] : runs)
          std::printf("  %-24s %8d rows: %d statements (target %d) %s\n", label.c_str(), rows, p.statements, t.statements,
                      p.statements <= t.statements ? "met" : "NOT met");
        const Pair& base = runs.front().second;
        const Pair& last = runs.back().second;
        if (!t.timed || runs.size() < 2 || base.approval.ms.empty() || last.approval.ms.empty()) continue;
        const double vsEmpty = last.approval.median() / base.approval.median();
        const double vsFloor = last.approval.median() / last.floor.median();
        std::printf("  %-24s %8d rows: %4.2fx the first size (target 2) %s, %4.2fx its floor (target 1.5) %s\n",
                    label.c_str(), runs.back().first, vsEmpty, vsEmpty <= 2 ? "met" : "NOT met", vsFloor,
                    vsFloor <= 1.5 ? "met" : "NOT met");
        if (bareBySize.size() >= 2) {
          // The target leaves the large ledger the first size's whole sale in time beyond it; the
          // rewrites alone take this much of it.
          const double more = bareBySize.back().second - bareBySize.front().second;
          std::printf("  %-24s %8d rows: the demanded rewrites alone take %.2f ms more than at %d rows, %.0f%% of the "
                      "%.2f ms the target leaves for all that grows with the ledger\n",
                      label.c_str(), runs.back().first, more, bareBySize.front().first,
                      100.0 * more / base.approval.median(), base.approval.median());
        }
      }
  }
  return 0;
}
