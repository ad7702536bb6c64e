// Times the approval of 10-line sales on stock ledgers of growing size (1,000 goods, 5
// warehouses), for sales dated today and sales dated 30 days back, against the floor: the bare
// SQLite writes of the very rows each approval inserted or changed, replayed through the
// SQLite C interface in one transaction with the same durable commit (synchronous=FULL).
//
//   bench_posting [sizes...]      default: 0 100000 1000000
//
// QW_BENCH_DOCS sets the documents per date (default 40). Histories are cached in the folder
// bench_cache beside the program, so that the 1M-row ledger is built only once.
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/outsourcingpost.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/salespost.h"
#include "ledger/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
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
constexpr int kHistoryVersion = 4;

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

double cpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// ---------------------------------------------------------------- what an approval wrote

struct RowWrite {
  QString table;
  qint64 id = 0;  // 0: an insert
  QStringList columns;
  QVariantList values;
};

using RowImages = std::map<std::pair<QString, qint64>, std::pair<QStringList, QVariantList>>;

struct Watch {
  QString table, where;
  QVariantList params;
};

// The rows a sale's approval may change, read whole: later ledger rows of its goods in its
// warehouse, their stock and goods rows, the document, the month rows of the warehouse, the
// customer's and the account's later rows, the customer and the handler.
std::vector<Watch> watched(const QString& no, const QString& date, const QString& warehouse,
                           const QString& customer, const QStringList& goods) {
  QString in;
  QVariantList g;
  for (const QString& s : goods) {
    in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
    g << s;
  }
  in = QStringLiteral("(") + in + QStringLiteral(")");
  return {{"tzb_goodslist", QStringLiteral("ck_sn=? and gl_kdrq>=? and g_sn in ") + in,
           QVariantList{warehouse, date} + g},
          {"tzb_kcsp", QStringLiteral("g_sn in ") + in, g},
          {"tzb_goods", QStringLiteral("g_sn in ") + in, g},
          {"tzb_lsxsd", "gl_djh=?", {no}},
          {"tzb_lsxssp", "gl_djh=?", {no}},
          {"tzb_kcjs", "ck_sn=?", {warehouse}},
          {"tzb_ysyfk", "k_ghskh=? and k_rq>=?", {customer, date}},
          {"tzb_xjyh", "xj_kmmc=? and xj_rq>=?", {QString::fromUtf8(kAccounts[0]), date}},
          {"tzb_khxx", "kh_sn=?", {customer}},
          {"tzb_user", "u_sn=?", {"100001"}}};
}

RowImages readImages(const std::vector<Watch>& ws) {
  RowImages out;
  for (const Watch& w : ws) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select * from ") + w.table + QStringLiteral(" where ") + w.where, w.params);
    const int idCol = q.columnIndex(QStringLiteral("id"));
    for (const QVariantList& r : q.rows()) out[{w.table, r.value(idCol).toLongLong()}] = {q.columns(), r};
  }
  return out;
}

std::map<QString, qint64> maxIds() {
  std::map<QString, qint64> m;
  for (const QString& t : AllTablesInOrder())
    m[t] = QueryValue(QStringLiteral("select coalesce(max(id),0) from ") + t).toLongLong();
  return m;
}

bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a.toString() == b.toString();
}

// Every row inserted since `before` (without its id) and every watched row whose values changed
// (only the changed columns).
std::vector<RowWrite> writesOf(const std::map<QString, qint64>& before, const RowImages& was, const RowImages& now) {
  std::vector<RowWrite> out;
  for (const auto& [table, id] : before) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select * from ") + table + QStringLiteral(" where id>? order by id"), {id});
    for (const QVariantList& r : q.rows()) {
      RowWrite w{table, 0, {}, {}};
      for (int c = 0; c < q.fieldCount(); ++c) {
        if (q.fieldName(c).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) continue;
        w.columns << q.fieldName(c);
        w.values << r.value(c);
      }
      out.push_back(std::move(w));
    }
  }
  for (const auto& [key, image] : now) {
    if (key.second > before.at(key.first)) continue;  // inserted, counted above
    auto old = was.find(key);
    RowWrite w{key.first, key.second, {}, {}};
    for (int c = 0; c < image.first.size(); ++c) {
      if (old != was.end() && sameValue(old->second.second.value(c), image.second.value(c))) continue;
      w.columns << image.first[c];
      w.values << image.second.value(c);
    }
    if (!w.columns.isEmpty()) out.push_back(std::move(w));
  }
  return out;
}

// A value ready for binding.
struct Value {
  enum Kind { Null, Int, Real, Text } kind = Null;
  qint64 i = 0;
  double d = 0;
  QByteArray text;
  static Value of(const QVariant& v) {
    Value x;
    if (v.isNull()) return x;
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong: x.kind = Int; x.i = v.toLongLong(); break;
      case QMetaType::Double: x.kind = Real; x.d = v.toDouble(); break;
      default: x.kind = Text; x.text = v.toString().toUtf8();
    }
    return x;
  }
  void bind(sqlite3_stmt* st, int n) const {
    switch (kind) {
      case Null: sqlite3_bind_null(st, n); break;
      case Int: sqlite3_bind_int64(st, n, i); break;
      case Real: sqlite3_bind_double(st, n, d); break;
      case Text: sqlite3_bind_text(st, n, text.constData(), int(text.size()), SQLITE_STATIC); break;
    }
  }
};

// The bare SQLite connection that replays the rows.
class Floor {
public:
  explicit Floor(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open the database for the floor");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA wal_autocheckpoint=0");  // checkpoints run when idle, as in the programs
    exec("PRAGMA cache_size=-32768");     // the page cache the programs' connection has
    sqlite3_busy_timeout(db_, 8000);
  }
  ~Floor() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }

  // One transaction with the same rows, committed durably; returns its milliseconds. The
  // statements are prepared and the values converted before the clock starts.
  double replay(const std::vector<RowWrite>& writes) {
    struct Step {
      sqlite3_stmt* st;
      std::vector<Value> values;
      qint64 id;
    };
    std::vector<Step> steps;
    for (const RowWrite& w : writes) {
      QString sql;
      if (w.id == 0) {
        QString marks;
        for (int i = 0; i < w.columns.size(); ++i) marks += i ? QStringLiteral(",?") : QStringLiteral("?");
        sql = QStringLiteral("insert into ") + w.table + QStringLiteral(" (") + w.columns.join(',') +
              QStringLiteral(") values (") + marks + QStringLiteral(")");
      } else {
        sql = QStringLiteral("update ") + w.table + QStringLiteral(" set ") + w.columns.join(QStringLiteral("=?,")) +
              QStringLiteral("=? where id=?");
      }
      Step step{statement(sql), {}, w.id};
      for (const QVariant& v : w.values) step.values.push_back(Value::of(v));
      steps.push_back(std::move(step));
    }
    QElapsedTimer t;
    t.start();
    exec("BEGIN IMMEDIATE");
    for (const Step& step : steps) {
      int i = 1;
      for (const Value& v : step.values) v.bind(step.st, i++);
      if (step.id != 0) sqlite3_bind_int64(step.st, i, step.id);
      if (sqlite3_step(step.st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
      sqlite3_reset(step.st);
    }
    exec("COMMIT");
    return t.nsecsElapsed() / 1e6;
  }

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
    if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    statements_[sql] = st;
    return st;
  }
  sqlite3* db_ = nullptr;
  std::map<QString, sqlite3_stmt*> statements_;
};

// ---------------------------------------------------------------- the timed runs

struct Stats {
  std::vector<double> ms;
  double cpu = 0;
  double mean() const {
    double s = 0;
    for (double v : ms) s += v;
    return ms.empty() ? 0 : s / ms.size();
  }
  double median() const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// QW_BENCH_STAGES=1: the mean time from the approval's start to each of its named points.
std::map<std::string, double> gStageMs;
QElapsedTimer gStageClock;
void stageHook(const char* step) { gStageMs[step] += gStageClock.nsecsElapsed() / 1e6; }

// Lets the work that the programs do between two operator actions run (the idle checkpoint).
void idle() { QCoreApplication::processEvents(); }

bool gApprovalsOnly = false;  // QW_BENCH_PROFILE=1: approvals only, no floor

struct Pair {
  Stats approval, floor;
  int rowsWritten = 0;
};

Pair postSales(const QString& date, std::mt19937& rng, Floor& floor) {
  Pair r;
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1), cust(0, kCustomers - 1);
  const QString stem = QStringLiteral("XS") + QDate::fromString(date, "yyyy-MM-dd").toString("yyMMdd");
  for (int d = 0; d < kDocs; ++d) {
    const QString no = stem + QString::number(10001 + d);
    const QString w = warehouseSn(wh(rng));
    const QString customer = customerSn(cust(rng));
    double total = 0;
    QStringList docGoods;
    {
      Transaction draft;  // the draft as the form writes it; not part of the timing
      for (int l = 0; l < kLines; ++l) {
        const double q = 1 + rng() % 3, price = 12;
        total += q * price;
        docGoods << goodsSn(goods(rng));
        posting::InsertRow("tzb_lsxssp", {{"gl_djh", no}, {"g_sn", docGoods.last()}, {"ls_sl", q}, {"ls_zsl", q},
                                          {"g_zhxs", 1}, {"ls_dj", price}, {"ls_taxdj", price}, {"ls_je", q * price},
                                          {"ls_zje", q * price}, {"ls_cbj", 5}, {"ls_zcb", q * 5}, {"ls_cksl", q},
                                          {"ls_dzl", 1}, {"a_name", "admin"}});
      }
      draft.commit();
    }
    const qint64 id = [&] {
      Transaction tx;
      const qint64 i = posting::InsertRow("tzb_lsxsd", {{"gl_djh", no}, {"kh_sn", customer}, {"ck_sn", w},
                                                        {"ls_xsrq", date}, {"ls_yfje", total}, {"ls_sfje", total},
                                                        {"u_sn", "100001"}, {"a_name", "admin"}, {"ls_status", 0},
                                                        {"ls_jsfs", 1}, {"ls_kmmc", "现金"}});
      tx.commit();
      return i;
    }();
    idle();
    if (gApprovalsOnly) {  // for a profile of the approvals alone
      QElapsedTimer t;
      t.start();
      ApproveSalesDoc(id, QStringLiteral("admin"));
      r.approval.ms.push_back(t.nsecsElapsed() / 1e6);
      r.floor.ms.push_back(1);
      idle();
      continue;
    }
    const std::vector<Watch> ws = watched(no, date, w, customer, docGoods);
    const std::map<QString, qint64> before = maxIds();
    const RowImages was = readImages(ws);

    QElapsedTimer t;
    const double c0 = cpuMs();
    t.start();
    gStageClock.start();
    ApproveSalesDoc(id, QStringLiteral("admin"));
    r.approval.ms.push_back(t.nsecsElapsed() / 1e6);
    r.approval.cpu += cpuMs() - c0;
    idle();

    const std::vector<RowWrite> writes = writesOf(before, was, readImages(ws));
    r.rowsWritten += int(writes.size());
    const std::map<QString, qint64> after = maxIds();
    const double f0 = cpuMs();
    r.floor.ms.push_back(floor.replay(writes));
    r.floor.cpu += cpuMs() - f0;
    // The replayed inserts are copies: take them out again (the updates wrote the same values).
    {
      Transaction tx;
      for (const auto& [table, maxId] : after) ExecSql(QStringLiteral("delete from ") + table + QStringLiteral(" where id>?"), {maxId});
      tx.commit();
    }
    idle();
  }
  r.approval.cpu /= kDocs;
  r.floor.cpu /= kDocs;
  r.rowsWritten /= kDocs;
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

// The rows a material document's approval may change: later ledger rows of its materials in
// the material warehouse, their stock, goods and FIFO rows, the document and the month rows.
std::vector<Watch> watchedOrder(const MaterialDoc& kind, const QString& no, const QString& date,
                                const QString& warehouse, const QStringList& goods) {
  QString in;
  QVariantList g;
  for (const QString& s : goods) {
    in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
    g << s;
  }
  in = QStringLiteral("(") + in + QStringLiteral(")");
  std::vector<Watch> w = {
      {"tzb_goodslist", QStringLiteral("(ck_sn=? and gl_kdrq>=? and g_sn in ") + in + QStringLiteral(") or gl_djh=?"),
       QVariantList{warehouse, date} + g + QVariantList{no}},
      {"tzb_kcsp", QStringLiteral("g_sn in ") + in, g},
      {"tzb_goods", QStringLiteral("g_sn in ") + in, g},
      {"tzb_rklist", QStringLiteral("g_sn in ") + in, g},
      {kind.headerTable, "gl_djh=?", {no}},
      {kind.materialTable, "gl_djh=?", {no}},
      {"tzb_kcjs", "ck_sn=?", {warehouse}}};
  return w;
}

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
Pair postMaterialDocs(const MaterialDoc& kind, const QString& date, std::mt19937& rng, Floor& floor) {
  Pair r;
  std::uniform_int_distribution<int> goods(0, kGoods - 1), wh(0, kWarehouses - 1);
  const QString stem = QString::fromLatin1(kind.stem) + QDate::fromString(date, "yyyy-MM-dd").toString("yyMMdd");
  for (int d = 0; d < kDocs; ++d) {
    const QString no = stem + QString::number(10001 + d);
    const QString w = warehouseSn(wh(rng));
    QStringList materials;
    qint64 id = 0;
    {
      Transaction draft;  // the pending document as the window saves it; not part of the timing
      id = kind.write(no, date, w, [&] { return goodsSn(goods(rng)); }, materials);
      draft.commit();
    }
    idle();
    const std::vector<Watch> ws = watchedOrder(kind, no, date, w, materials);
    const std::map<QString, qint64> before = maxIds();
    const RowImages was = readImages(ws);
    QElapsedTimer t;
    const double c0 = cpuMs();
    t.start();
    gStageClock.start();
    kind.approve(id);
    r.approval.ms.push_back(t.nsecsElapsed() / 1e6);
    r.approval.cpu += cpuMs() - c0;
    idle();
    const std::vector<RowWrite> writes = writesOf(before, was, readImages(ws));
    r.rowsWritten += int(writes.size());
    const std::map<QString, qint64> after = maxIds();
    const double f0 = cpuMs();
    r.floor.ms.push_back(floor.replay(writes));
    r.floor.cpu += cpuMs() - f0;
    {
      Transaction tx;
      for (const auto& [table, maxId] : after) ExecSql(QStringLiteral("delete from ") + table + QStringLiteral(" where id>?"), {maxId});
      tx.commit();
    }
    idle();
  }
  r.approval.cpu /= kDocs;
  r.floor.cpu /= kDocs;
  r.rowsWritten /= kDocs;
  return r;
}

// A copy of the database with master data and history, built once per size and version.
QString cachedHistory(int rows) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_cache");
  QDir().mkpath(dir);
  return dir + QStringLiteral("/posting_%1_v%2.db").arg(rows).arg(kHistoryVersion);
}

void print(const char* label, const Pair& p) {
  std::printf("  %-13s approval %6.2f / %6.2f / %6.2f ms (cpu %5.2f)   floor %6.2f / %6.2f / %6.2f ms (cpu %5.2f)   "
              "ratio median %4.2f, mean %4.2f   (%d rows written per document)\n",
              label, p.approval.mean(), p.approval.median(), p.approval.worst(), p.approval.cpu, p.floor.mean(),
              p.floor.median(), p.floor.worst(), p.floor.cpu, p.approval.median() / p.floor.median(),
              p.approval.mean() / p.floor.mean(), p.rowsWritten);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("QW_BENCH_DOCS")) kDocs = qEnvironmentVariableIntValue("QW_BENCH_DOCS");
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLocal8Bit(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {0, 100000, 1000000};

  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  s.CostMethod = QStringLiteral("0");
  s.AllowZeroStockOut = QStringLiteral("1");

  std::printf("Approval of a %d-line sale (ApproveSalesDoc), %d goods x %d warehouses, %d documents per date;\n"
              "floor: the same inserted and changed rows written through the bare SQLite C interface in one\n"
              "durable transaction. Figures: mean / median / worst.\n",
              kLines, kGoods, kWarehouses, kDocs);
  const bool stages = qEnvironmentVariableIsSet("QW_BENCH_STAGES");
  gApprovalsOnly = qEnvironmentVariableIsSet("QW_BENCH_PROFILE");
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
        QFile::remove(cache);
        ExecSql(QStringLiteral("VACUUM INTO ?"), {cache});
      }
    }
    rng.seed(rows + 7);  // the same documents whether the history was built or taken from the cache
    // Fold the bulk load into the database file so that the timings see a steady state.
    SettleDatabase();
    const double buildS = build.elapsed() / 1000.0;
    Floor floor(dm.databasePath());
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString back = QDate::currentDate().addDays(-30).toString("yyyy-MM-dd");
    const Pair now = postSales(today, rng, floor);
    const Pair old = postSales(back, rng, floor);
    const double after = QueryNumber(QStringLiteral("select count(*) from tzb_goodslist where gl_kdrq>=?"), {back});
    std::printf("ledger %d rows (%s %.1f s; %.0f rows after the back date, %.1f per goods x warehouse)\n", rows,
                cached ? "cached" : "built", buildS, after, after / (kGoods * kWarehouses));
    print("today", now);
    print("30 days back", old);
    if (!gApprovalsOnly) {
      // Outsourcing and processing orders of 10 and 20 products x 10 materials with FIFO on: within
      // twice the floor.
      s.CostMethod = QStringLiteral("1");
      print("WF 10x10 FIFO", postMaterialDocs(kOutsourcingDoc, today, rng, floor));
      print("JG 20x10 FIFO", postMaterialDocs(kProcessingDoc, today, rng, floor));
      s.CostMethod = QStringLiteral("0");
    }
    if (stages) {
      for (const auto& [step, ms] : gStageMs) std::printf("    by %-16s %6.2f ms\n", step.c_str(), ms / (2 * kDocs));
      gStageMs.clear();
    }
    std::fflush(stdout);
  }
  return 0;
}
