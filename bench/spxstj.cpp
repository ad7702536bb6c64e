// Times the goods sales statistics on a 1,000,000-row stock ledger: 10,000 goods of 200
// suppliers in 5 warehouses, 20 sales, return and purchase rows each spread over three years,
// 300 customers, and 200,000 approved sales lines. Targets: the year's detail into the grid and
// the goods, class, supplier, customer and customers-by-class summaries of a year under 1 s
// (each summary also read through the ledger indexes as they were, its rows compared), one
// partner's lines and goods under 2 s, the single-item table under 300 ms.
// QW_BENCH_KEEP=<file> keeps a copy of the seeded database for a look at the query plans.
//
//   bench_spxstj
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "platform/datagrid.h"
#include "statistics/spxstjfxlogic.h"
#include "statistics/statfilter.h"
#include "statistics/spxstjlogic.h"
#include "statistics/spxstjpartnerlogic.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kGoods = 10000;
constexpr int kWarehouses = 5;
constexpr int kRowsPerRun = 20;
constexpr int kSpanDays = 3 * 365;
constexpr int kDocLines = 200000;

void Seed() {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_jy, gc_sn, ghs_sn) "
              "select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '个', 1, 0, '1000'||(i % 10), 'S'||(i % 200) "
              "from n"),
          {kGoods});
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<200) "
                         "insert into tzb_ghsxx (ghs_sn, ghs_name) select 'S'||i, '供货商'||i from n"));
  ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<300) "
                         "insert into tzb_khxx (kh_sn, kh_name, kt_sn) select 'K'||i, '客户'||i, '1000' from n"));
  // Of every seven rows one a return, one a purchase, the others sales, each run's days spread
  // over three years.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "ghs_sn, u_name, gl_dj, gl_cbj, gl_sl, gl_je, gl_taxje, gl_zje, gl_zcb, gl_lr, a_name) "
              "select case when k%7=6 then 'xt' when k%7=5 then 'cj' else 'xs' end, 'XS'||i, "
              "datetime('now', 'localtime', '-'||(? - k*? - (g % 50))||' days'), "
              "'1'||substr('0000000'||g, -7), '商品'||g, 'SP'||g, '个', '10000'||(w+1), '仓库', case when k%7=5 then 'S'||(g % 200) else 'K'||(g % 300) end, "
              "'张三', 10, 6, case when k%7=6 then -1 else 3 end, case when k%7=6 then -10 else 30 end, "
              "0, case when k%7=6 then -10 else 30 end, case when k%7=6 then -6 else 18 end, "
              "case when k%7=6 then -4 else 12 end, 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods, kSpanDays,
           (kSpanDays - 50) / (kRowsPerRun - 1)});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxsd (gl_djh, ls_xsrq, ls_status) "
              "select 'XS'||i, datetime('now', 'localtime', '-'||(i % 400)||' days'), 1 from n"),
          {kDocLines / 4});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_lsxssp (gl_djh, g_sn, ls_zsl, ls_zje) "
              "select 'XS'||(i / 4), '1'||substr('0000000'||(i % ?), -7), 2, 20 from n"),
          {kDocLines, kGoods});
  tx.commit();
  SettleDatabase(true);
}


// ---- The detail of a year as it was read before it was kept compactly (for the comparison).
// One character as SQLite's NOCASE collation sees it: ASCII letters folded, and UTF-16 units
// moved into code point order (so that comparing them orders as the stored UTF-8 bytes do).
inline char16_t SpxsNocaseUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + (u'a' - u'A'));
  if (c >= 0xE000) return char16_t(c - 0x800);
  if (c >= 0xD800) return char16_t(c + 0x2000);
  return c;
}

// The order of two texts under NOCASE: <0, 0 or >0.
int SpxsNocaseCompare(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = SpxsNocaseUnit(a[i].unicode()), y = SpxsNocaseUnit(b[i].unicode());
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The key of a goods code under NOCASE (ASCII letters folded only).
QString SpxsNocaseKey(const QString& s) {
  QString k = s;
  for (QChar& c : k)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
  return k;
}

// Sorts the rows newest first: date text descending under NOCASE, then row key descending.
// The distinct date texts (a few thousand in a year) are ranked once, so that the rows are
// sorted by two numbers rather than by comparing texts.
void SpxsSortNewestFirst(std::vector<QVariantList>& rows, int dateCol, int idCol) {
  struct Key {
    int rank;  // first the position of the row's date text in dates, then that text's rank
    qint64 id;
    size_t at;
  };
  std::vector<Key> keys;
  keys.reserve(rows.size());
  QHash<QString, int> dateAt;
  std::vector<QString> dates;
  QString last;
  int lastAt = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const QVariantList& r = rows[i];
    QString d = r.at(dateCol).toString();
    if (lastAt < 0 || d != last) {
      auto it = dateAt.constFind(d);
      if (it == dateAt.cend()) {
        it = dateAt.insert(d, int(dates.size()));
        dates.push_back(d);
      }
      lastAt = *it;
      last = std::move(d);
    }
    keys.push_back({lastAt, r.at(idCol).toLongLong(), i});
  }
  std::vector<int> order(dates.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return SpxsNocaseCompare(dates[size_t(a)], dates[size_t(b)]) < 0; });
  // Texts equal under NOCASE share a rank, so that their rows fall back to the row key.
  std::vector<int> rank(dates.size());
  for (size_t i = 0; i < order.size(); ++i)
    rank[size_t(order[i])] =
        i > 0 && SpxsNocaseCompare(dates[size_t(order[i - 1])], dates[size_t(order[i])]) == 0
            ? rank[size_t(order[i - 1])]
            : int(i);
  for (Key& k : keys) k.rank = rank[size_t(k.rank)];
  std::sort(keys.begin(), keys.end(),
            [](const Key& a, const Key& b) { return a.rank != b.rank ? a.rank > b.rank : a.id > b.id; });
  std::vector<QVariantList> sorted;
  sorted.reserve(rows.size());
  for (const Key& k : keys) sorted.push_back(std::move(rows[k.at]));
  rows = std::move(sorted);
}

// Fills the maker column from the first goods row of each row's code, asking once per code
// that occurs (bound as one JSON list) rather than once per row.
void SpxsFillMakers(std::vector<QVariantList>& rows, int goodsCol, int makerCol) {
  // The codes as they occur; codes differing only in letter case are asked for once.
  QHash<QString, QVariant> byCode;
  QSet<QString> keys;
  QJsonArray codes;
  QString last;
  for (const QVariantList& r : rows) {
    const QVariant& v = r.at(goodsCol);
    if (v.isNull()) continue;
    QString code = v.toString();
    if (code == last) continue;
    last = code;
    if (byCode.contains(code)) continue;
    byCode.insert(code, QVariant());
    const QString key = SpxsNocaseKey(code);
    if (keys.contains(key)) continue;
    keys.insert(key);
    codes.append(code);
  }
  if (codes.isEmpty()) return;
  TQuery m;
  OpenQuery(m,
            QStringLiteral("select j.value, (select g.g_sccs from tzb_goods g where g.g_sn=j.value collate nocase "
                           "order by g.id limit 1) from json_each(?) j"),
            {QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact))});
  QHash<QString, QVariant> byKey;
  for (m.first(); !m.eof(); m.next())
    if (!m.value(1).isNull()) byKey.insert(SpxsNocaseKey(m.value(0).toString()), m.value(1));
  if (byKey.isEmpty()) return;  // the column stays NULL throughout
  for (auto it = byCode.begin(); it != byCode.end(); ++it) it.value() = byKey.value(SpxsNocaseKey(it.key()));
  last.clear();
  QVariant lastMaker;
  for (QVariantList& r : rows) {
    const QVariant& v = r.at(goodsCol);
    if (v.isNull()) continue;
    const QString code = v.toString();
    if (code != last || last.isNull()) {
      last = code;
      lastMaker = byCode.value(code);
    }
    if (!lastMaker.isNull()) r[makerCol] = lastMaker;
  }
}


// The conditions of the statement for the filters the bench sets (the period, every warehouse).
QString OldSpxsWhere(const TSpxsFilter& f, QVariantList& params) {
  TStatWhere w;
  AddLedgerRowsCond(w, QStringLiteral("l"), {QStringLiteral("xs"), QStringLiteral("xt")}, f.from, f.to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), f.warehouse, f.operatorBinding);
  params = w.params;
  return QStringLiteral(" where 1=1") + w.sql;
}

// The detail as it was read before: every row made into values, sorted and filled here.
void OldSpxsDetail(TQuery& q, const TSpxsFilter& f) {
  QVariantList params;
  // A year holds a large share of the ledger: the rows are read in one pass over the table and
  // sorted here, and the maker is looked up once per goods code. Sorted by SQLite, the wide rows
  // overflow the sorter's memory into temporary files; read per row, the maker costs an index
  // search on every row.
  const QString from = QStringLiteral(" from tzb_goodslist l") + OldSpxsWhere(f, params);
  q.close();  // the previous result is freed before the next is read
  TQuery raw;
  OpenQuery(raw,
            QStringLiteral("select l.id, l.g_sn, l.g_name, l.gl_djh, l.gl_kdrq, l.dw_name, l.gl_dj, l.gl_sl, l.gl_zje, "
                           "l.gl_tax, l.gl_taxdj, l.gl_je, l.gl_taxje, l.gl_lr, l.gg_name, l.color_name, l.ghs_name, "
                           "l.u_name, l.ck_name, l.g_jm, l.gl_cbj, l.gl_zcb, l.gl_bz, l.gl_dzl, ") +
                SpxsMarginSql(QStringLiteral("l.gl_lr"), QStringLiteral("l.gl_je")) +
                QStringLiteral(" as lrl, null as g_sccs") + from,
            params);
  const QStringList columns = raw.columns();
  std::vector<QVariantList> rows = raw.rows();
  raw.close();  // the rows are ours alone now: filling the maker does not copy them
  // The makers first: in the table's order a goods code mostly repeats from row to row.
  SpxsFillMakers(rows, 1, int(columns.size()) - 1);
  SpxsSortNewestFirst(rows, 4, 0);
  q.setSql(QString(), {});  // the rows are not those of a statement to run again
  q.setRows(columns, std::move(rows));
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  BenchSession();
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  if (!qEnvironmentVariableIsEmpty("QW_BENCH_KEEP"))
    ExecSql(QStringLiteral("vacuum into ?"), {qEnvironmentVariable("QW_BENCH_KEEP")});
  std::printf("seeded %d ledger rows (%d goods x %d warehouses, %d days) in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), kGoods, kWarehouses, kSpanDays,
              seed.elapsed() / 1000.0);

  {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("process peak after seeding: %.0f MB\n", ru.ru_maxrss / 1024.0);
  }
  const QDate today = QDate::currentDate();
  TSpxsFilter year;
  year.from = today.addYears(-1);
  year.to = today;
  // As the window shows it: the rows kept compactly and handed to its grid, which makes values
  // of the rows it paints (and of the footers' fields). First, so that the process peak is its.
  TDataGrid grid;
  grid.resize(1000, 600);
  grid.show();
  {
    // Every field a column, as in the window, the quantity, amount and profit summed below.
    const std::shared_ptr<const TGridSource> src = LoadSpxsDetail(year);
    for (const QString& f : src->fields()) {
      TGridColumn& c = grid.addColumn(f, f, 60);
      if (f == QLatin1String("gl_sl") || f == QLatin1String("gl_zje") || f == QLatin1String("gl_lr"))
        c.summary().setKind(SummaryKind::Sum);
    }
    grid.setSource(src);
  }
  QApplication::processEvents();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("detail of a year into the grid: %d rows, process peak %.0f MB (target 200 MB)\n", grid.rowCount(),
              ru.ru_maxrss / 1024.0);
  // Old and new forms in alternating rounds, their rows compared.
  TQuery q, o;
  const TOldNew t = TimeOldNew(3, [&] { OldSpxsDetail(o, year); },
                               [&] {
                                 grid.setSource(LoadSpxsDetail(year));
                                 QApplication::processEvents();
                               });
  RunSpxsDetail(q, year);
  std::printf("detail of a year into the grid: %.0f ms median, before (read as values) %.0f ms: ratio %.2f "
              "(target 1000 ms; %d rows, %d differ)\n",
              t.newMs, t.oldMs, t.ratio(), q.recordCount(), DifferingRows(o.rows(), q.rows()));
  o.close();
  // The summaries of a year, first read through the ledger's indexes as they were before they
  // carried every column these statements sum (the walk index without the profit, the goods and
  // salesman index without the cost), then through the indexes as described: medians of each,
  // and the rows compared.
  TSpxsPartnerFilter partners;
  partners.from = year.from;
  partners.to = year.to;
  struct TSummary {
    const char* label;
    const char* unit;
    std::function<void(TQuery&)> run;
    double oldMs = 0;
    std::vector<QVariantList> oldRows;
  };
  std::vector<TSummary> summaries{
      {"goods summary of a year", "goods", [&](TQuery& x) { RunSpxsGoods(x, year); }},
      {"class summary of a year", "classes", [&](TQuery& x) { RunSpxsClasses(x, year); }},
      {"supplier tab of a year", "suppliers", [&](TQuery& x) { RunSpxsSuppliers(x, partners); }},
      {"customer tab of a year", "customers", [&](TQuery& x) { RunSpxsCustomers(x, partners); }},
      {"customers by class of a year", "rows", [&](TQuery& x) { RunSpxsCustomerClasses(x, partners); }}};
  auto ledgerIndex = [](const QString& name, const QString& columns) {
    ExecSql(QStringLiteral("drop index if exists ") + name);
    ExecSql(QStringLiteral("create index %1 on tzb_goodslist (%2)").arg(name, columns));
  };
  auto describedIndex = [&](const QString& name) {
    for (const IndexDesc& ix : FindTableDesc(QStringLiteral("tzb_goodslist"))->indexes)
      if (ix.name == name) ledgerIndex(name, ix.columns.join(QLatin1Char(',')));
  };
  ledgerIndex(QStringLiteral("ix_goodslist_walk"),
              QStringLiteral("g_sn,ck_sn,gl_kdrq,id,gl_flag,ghs_sn,gl_sl,gl_je,gl_zje,gl_taxje,gl_chkrq,gl_zcb"));
  ledgerIndex(QStringLiteral("ix_goodslist_salesman"),
              QStringLiteral("g_sn,u_name,gl_flag,gl_kdrq,ck_sn,g_name,gl_sl,gl_je,gl_taxje,gl_zje,gl_lr"));
  SettleDatabase(true);
  for (TSummary& x : summaries) {
    x.oldMs = MedianMs(3, [&] { x.run(q); });
    x.oldRows = q.rows();
  }
  describedIndex(QStringLiteral("ix_goodslist_walk"));
  describedIndex(QStringLiteral("ix_goodslist_salesman"));
  SettleDatabase(true);
  for (TSummary& x : summaries) {
    const double ms = MedianMs(3, [&] { x.run(q); });
    std::printf("%s: %d %s, %.0f ms median (target 1000 ms; through the earlier indexes %.0f ms), %d rows differ\n",
                x.label, q.recordCount(), x.unit, ms, x.oldMs, DifferingRows(x.oldRows, q.rows()));
  }
  double ms = 0;
  ms = MedianMs(3, [&] { RunSpxsSupplierLines(q, partners, QStringLiteral("S42")); });
  std::printf("one supplier's lines of a year: %d rows, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunSpxsCustomerGoods(q, partners, QStringLiteral("K42")); });
  std::printf("one customer's goods of a year: %d goods, %.0f ms median (target 2000 ms)\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { SpxsSingleItemTable(QStringLiteral("10000042"), today); });
  std::printf("single-item table: %.0f ms median (target 300 ms)\n", ms);
  return 0;
}
