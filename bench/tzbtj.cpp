// Times the stock movement summary on a 1,000,000-row stock ledger: 10,000 goods in 5
// warehouses, 20 rows each (opening, receipts and sales spread over three years). Targets: the
// detail of one month and every summary (one month or "所有时间") under 1 s. Each summary is
// timed against the form it replaced (its median, the former one's and their ratio) and their
// rows are compared, on the seeded ledger, again after back-dated documents and cancels, and
// over rows of every movement code added at the end; any difference fails the bench. A summary
// over all time without a search text (summed in a pass over the ledger) is also timed and
// compared exactly, integers and reals alike, against the statement that pass replaced.
//
//   bench_tzbtj
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "ledger/dockinds.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "statistics/statfilter.h"
#include "statistics/tzbtj.h"
#include "statistics/tzbtjlogic.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kGoods = 10000;
constexpr int kWarehouses = 5;
constexpr int kRowsPerRun = 20;
constexpr int kSpanDays = 3 * 365;

void Seed() {
  Transaction tx;
  SeedWarehouses(kWarehouses);
  SeedGoods(kGoods);
  // Row k of a goods and warehouse: k = 0 the opening 100, odd k a receipt of 5, even k a sale
  // of 3, all at 10, each run's days shifted so that every day of the three years has rows.
  const QString balance = QStringLiteral("(100 + 5*((%1+1)/2) - 3*((%1)/2))");
  const QString after = balance.arg(QStringLiteral("k"));
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "r as (select i, i % ? as k, (i / ?) % ? as g, (i / ?) / ? as w from n) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "gl_dj, gl_cbj, gl_sl, gl_je, gl_zje, gl_zcb, gl_kc, gl_kczje, gl_pjjj, a_name) "
              "select case when k=0 then 'qc' when k%2=1 then 'cj' else 'xs' end, 'D'||i, "
              "date('now', 'localtime', '-'||(? - k*? - (g % 50))||' days'), "
              "'1'||substr('0000000'||g, -7), '商品'||g, 'SP'||g, '个', '10000'||(w+1), '仓库', 10, 10, "
              "case when k=0 then 100 when k%2=1 then 5 else 3 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 30 end, "
              "case when k=0 then 1000 when k%2=1 then 50 else 30 end, "
              "case when k%2=0 and k>0 then 30 else 0 end, ") +
              after + QStringLiteral(", ") + after + QStringLiteral("*10, 10, 'admin' from r"),
          {kGoods * kWarehouses * kRowsPerRun, kRowsPerRun, kRowsPerRun, kGoods, kRowsPerRun, kGoods, kSpanDays,
           (kSpanDays - 50) / (kRowsPerRun - 1)});
  tx.commit();
  SettleDatabase(true);
}

// Rows of every movement code (and of capitals and unknown codes) for goods 0..199 and the
// pseudo goods item in every warehouse, over the three years.
void SeedEveryCode() {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?), "
              "c(k, code) as (values (0,'qc'),(1,'cj'),(2,'ct'),(3,'xs'),(4,'xt'),(5,'pd'),(6,'db'),(7,'bs'),"
              "(8,'by'),(9,'cf'),(10,'kb'),(11,'dh'),(12,'sc'),(13,'st'),(14,'ly'),(15,'lt'),(16,'jg'),(17,'pl'),"
              "(18,'ws'),(19,'wp'),(20,'wt'),(21,'jh'),(22,'hh'),(23,'bh'),(24,'bf'),(25,'xh'),(26,'XS'),(27,'Cj'),"
              "(28,'PD'),(29,'zz'),(30,null)) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "gl_sl, gl_je, gl_zje, gl_zcb, gl_kc, gl_kczje, a_name) "
              "select c.code, 'E'||n.i||'-'||c.k, date('now', 'localtime', '-'||((n.i*37 + c.k*11) % ?)||' days'), "
              "case when n.i % 41 = 0 then '00000000' else '1'||substr('0000000'||(n.i % 200), -7) end, "
              "'商品'||(n.i % 200), 'SP'||(n.i % 200), '个', '10000'||(n.i % 5 + 1), '仓库', "
              "case (n.i + c.k) % 5 when 0 then -2.5 when 1 then 0 when 2 then 3.25 when 3 then null else 1.75 end, "
              "case when (n.i + c.k) % 7 = 0 then null else ((n.i + c.k) % 9 - 4) * 1.25 end, "
              "((n.i + c.k) % 9 - 4) * 1.25, "
              "case when (n.i + c.k) % 6 = 0 then null else ((n.i + c.k) % 3 - 1) * 0.75 end, "
              "((n.i + c.k) % 11) * 0.5, ((n.i + c.k) % 13) * 2.25, 'admin' from n cross join c"),
          {2000, kSpanDays});
  tx.commit();
  SettleDatabase(true);
}

// Documents entered back-dated and documents cancelled, moving the running stock and value of
// the later rows of their goods and warehouse as posting does: 3,000 receipts and sales of 2 at
// 10, each on the day of a seeded row (so that it is the last row of that day by id), then 500
// seeded documents and 100 of the back-dated ones cancelled.
void BackDateAndCancel() {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, ck_sn, ck_name, "
              "gl_dj, gl_cbj, gl_sl, gl_je, gl_zje, gl_zcb, gl_kc, gl_kczje, gl_pjjj, a_name) "
              "select case when n.i % 2 = 0 then 'cj' else 'xs' end, 'B'||n.i, d.gl_kdrq, d.g_sn, d.g_name, d.g_jm, '个', "
              "d.ck_sn, '仓库', 10, 10, 2, 20, 20, case when n.i % 2 = 0 then 0 else 20 end, "
              "d.gl_kc + case when n.i % 2 = 0 then 2 else -2 end, d.gl_kczje + case when n.i % 2 = 0 then 20 else -20 end, "
              "10, 'admin' from n join tzb_goodslist d on d.gl_djh='D'||((n.i * 7919) % ?)"),
          {3000, kGoods * kWarehouses * kRowsPerRun});
  // The running figures of the rows after each of the given rows in its goods and warehouse
  // move by that row's signed quantity at 10 (times sign: +1 entered, -1 cancelled).
  auto shiftLater = [](const QString& which, int sign) {
    ExecSql(QStringLiteral(
                "update tzb_goodslist set gl_kc=gl_kc+b.q, gl_kczje=gl_kczje+10*b.q from (select l.id as id, "
                "sum(?*case when lower(n.gl_flag)='xs' then -n.gl_sl else n.gl_sl end) as q from tzb_goodslist n "
                "join tzb_goodslist l on l.g_sn=n.g_sn and l.ck_sn=n.ck_sn and (l.gl_kdrq>n.gl_kdrq or "
                "(l.gl_kdrq=n.gl_kdrq and l.id>n.id)) where n.gl_djh in (") +
                which + QStringLiteral(") group by l.id) b where tzb_goodslist.id=b.id"),
            {sign});
  };
  // The numbers 0..n-1 as column i.
  auto upTo = [](int n) {
    return QStringLiteral("(with recursive n(i) as (select 0 union all select i+1 from n where i+1<%1) select i from n)")
        .arg(n);
  };
  shiftLater(QStringLiteral("select 'B'||i from ") + upTo(3000), 1);
  // Cancelled: never an opening row (k = 0), a receipt or a sale of every run position else.
  const QString cancelled = QStringLiteral("select 'D'||(i*2000 + 1 + i % 19) from ") + upTo(500) +
                            QStringLiteral(" union all select 'B'||(i*30) from ") + upTo(100);
  shiftLater(cancelled, -1);
  ExecSql(QStringLiteral("delete from tzb_goodslist where gl_djh in (") + cancelled + u')');
  tx.commit();
  SettleDatabase(true);
}

// Rows of two results whose values differ, numbers compared by value (exactly), plus the
// difference in row count.
int DifferingValues(const std::vector<QVariantList>& a, const std::vector<QVariantList>& b) {
  const size_t n = std::min(a.size(), b.size());
  int diff = int(std::max(a.size(), b.size()) - n);
  auto same = [](const QVariant& x, const QVariant& y) {
    if (x.isNull() || y.isNull()) return x.isNull() == y.isNull();
    bool xn = false, yn = false;
    const double dx = x.toDouble(&xn), dy = y.toDouble(&yn);
    if (xn && yn && x.typeId() != QMetaType::QString && y.typeId() != QMetaType::QString) return dx == dy;
    return x.toString() == y.toString();
  };
  for (size_t r = 0; r < n; ++r) {
    bool differs = a[r].size() != b[r].size();
    for (int c = 0; !differs && c < a[r].size(); ++c) differs = !same(a[r][c], b[r][c]);
    diff += differs;
  }
  return diff;
}

// Goods columns the key is compared with.
QStringList TzbKeyColumns(const QString& alias) {
  return {alias + QStringLiteral(".g_sn"), alias + QStringLiteral(".g_jm"), alias + QStringLiteral(".g_name"),
          alias + QStringLiteral(".gg_name")};
}

// The summary as it was before it summed each goods item in the order of the ledger's walk
// index: grouped on the lower-cased movement code and the quantity's sign (a sort of the
// period's rows), one work row per group and per goods item and warehouse, with a key tested on
// every ledger row. Kept to time the new form against and to compare their rows.
// Both balances of a goods item and warehouse come from one pass over its pairs: the last row
// at the end (closing) and the last row before the start (opening). Taken over the same pairs,
// opening + receipts − issues = closing on every line. goodsFilter narrows the goods (统计本期:
// those with rows in the period).
void TzbInsertBalances(const QString& op, const TStatWhere& pairFilter, const QString& start, const QString& end,
                       const TStatWhere& goodsFilter = {}) {
  const QString last = QStringLiteral(
      "(select y.id from tzb_goodslist y where y.g_sn=p.g_sn and y.ck_sn=p.ck_sn and y.gl_kdrq%1? "
      "order by y.gl_kdrq desc, y.id desc limit 1)");
  const QString sql =
      QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                     "hz_glkc, hz_glkczje, a_name) select r.g_sn, r.ck_sn, coalesce(o.gl_kc,0), coalesce(o.gl_kczje,0), "
                     "0, 0, 0, 0, coalesce(c.gl_kc,0), coalesce(c.gl_kczje,0), ? from (select p.g_sn as g_sn, "
                     "p.ck_sn as ck_sn, ") +
      last.arg(QStringLiteral("<=")) + QStringLiteral(" as cid, ") + last.arg(QStringLiteral("<")) +
      QStringLiteral(" as oid from (select distinct l.g_sn, l.ck_sn from tzb_goodslist l where l.g_sn<>? and "
                     "l.gl_kdrq<=?") +
      pairFilter.sql + goodsFilter.sql +
      QStringLiteral(") p) r join tzb_goodslist c on c.id=r.cid left join tzb_goodslist o on o.id=r.oid");
  ExecSql(sql, QVariantList{op, end, start, kPseudoGoodsSn, end} + pairFilter.params + goodsFilter.params);
}

// Whether the period holds a large share of the ledger: then one plain pass over the table
// beats reaching each row through an index (which the planner would otherwise choose for the
// grouping). Counted on the date index, which takes a few milliseconds per 100,000 rows.
bool TzbPeriodIsLarge(const QString& start, const QString& end) {
  const double total = QueryNumber(QStringLiteral("select count(*) from tzb_goodslist"));
  if (total < 50000) return false;
  const double inPeriod =
      QueryNumber(QStringLiteral("select count(*) from tzb_goodslist where gl_kdrq between ? and ?"), {start, end});
  return inPeriod > total / 5;
}


void OldTzbSummary(TQuery& q, const TTzbFilter& f, bool periodOnly) {
  const QString op = Session().CurOperatorName;
  const QString start = StatPeriodStart(f.from);
  const QString end = StatPeriodEnd(f.to);
  const QString key = StatSearchText(f.key);

  // Movements of the period, warehouse and key, on the ledger row's own goods columns.
  TStatWhere rows;
  rows.add(QStringLiteral("l.gl_kdrq between ? and ?"), {start, end});
  AddWarehouseCond(rows, QStringLiteral("l.ck_sn"), f.warehouse);
  AddKeyCond(rows, TzbKeyColumns(QStringLiteral("l")), key, f.exact);
  TStatWhere pairs;  // the same without the period: which goods and warehouses have a balance
  AddWarehouseCond(pairs, QStringLiteral("l.ck_sn"), f.warehouse);
  AddKeyCond(pairs, TzbKeyColumns(QStringLiteral("l")), key, f.exact);

  // The period's rows are first summed per goods item, warehouse, movement code and sign of
  // the quantity (cheap sums in one pass); the receipt and issue rules then run over those few
  // groups, each group one work row.
  const QString groups = QStringLiteral(
      "select l.g_sn as g_sn, l.ck_sn as ck_sn, lower(l.gl_flag) as fl, "
      "case when coalesce(l.gl_sl,0)>0 then 1 when coalesce(l.gl_sl,0)<0 then -1 else 0 end as sg, "
      "sum(coalesce(l.gl_sl,0)) as s_sl, sum(abs(coalesce(l.gl_sl,0))) as a_sl, sum(coalesce(l.gl_je,0)) as s_je, "
      "sum(abs(coalesce(l.gl_je,0))) as a_je, sum(abs(coalesce(l.gl_zcb,0))) as a_zcb "
      "from tzb_goodslist l") + (TzbPeriodIsLarge(start, end) ? QStringLiteral(" not indexed") : QString()) +
      QStringLiteral(" where 1=1") + rows.sql + QStringLiteral(" group by l.g_sn, l.ck_sn, fl, sg");
  const QString pseudo = QStringLiteral("m.g_sn='") + kPseudoGoodsSn + u'\'';
  const QString real = QStringLiteral("m.g_sn<>'") + kPseudoGoodsSn + u'\'';
  // Receipts counted by their absolute values, and the sales returns among them.
  const QString inCodes = QStringLiteral(
      "(m.fl in ('cj','xt','lt','sc','jg','ws','by','hh') or (m.fl in ('db','cf','kb','bh') and m.sg>0) "
      "or (m.fl='xs' and m.sg<0))");
  const QString inReturns = QStringLiteral("(m.fl='xt' or (m.fl='xs' and m.sg<0))");
  // Opening rows and stock gains, counted signed.
  const QString gains = QStringLiteral("(m.fl='qc' or (m.fl='pd' and m.sg>=0))");
  const QString outCodes = QStringLiteral(
      "(m.fl in ('ct','ly','st','pl','wp','bs','wt','dh','bf','jh','xh') or (m.fl='xs' and m.sg>0) "
      "or (m.fl in ('db','pd','cf','kb','bh') and m.sg<0))");
  const QString outSales = QStringLiteral("(m.fl='xs' and m.sg>0)");
  const bool cost = f.costMode;

  // Sales and sales returns count at the cost they booked in either mode, as the window does.
  const QString rkzje =
      QStringLiteral("case when %1 and m.fl='cj' then m.s_je").arg(pseudo) +
      QStringLiteral(" when %1 and %2 then m.a_zcb").arg(real, inReturns) +
      QStringLiteral(" when %1 and %2 then m.a_je when %1 and %3 then m.s_je else 0 end").arg(real, inCodes, gains);
  const QString rksl =
      QStringLiteral("case when %1 and %2 then m.a_sl when %1 and %3 then m.s_sl else 0 end").arg(real, inCodes, gains);
  const QString ckzje =
      QStringLiteral("case when %1 and m.fl='xs' then m.s_je").arg(pseudo) +
      QStringLiteral(" when %1 and %2 then m.a_zcb").arg(real, outSales) +
      QStringLiteral(" when %1 and %2 then m.a_je else 0 end").arg(real, outCodes);
  const QString cksl = QStringLiteral("case when %1 and %2 then m.a_sl else 0 end").arg(real, outCodes);
  // Discount and round-off lines have no stock row of their own: their amounts make the
  // pseudo goods item's closing value.
  const QString pseudoClosing =
      QStringLiteral("case when %1 and m.fl='cj' then m.s_je when %1 and m.fl='xs' then m.a_je else 0 end").arg(pseudo);

  Transaction t;
  ExecSql(QStringLiteral("delete from tzb_tzbhz where a_name=?"), {op});
  ExecSql(QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                         "hz_glkc, hz_glkczje, a_name) select m.g_sn, m.ck_sn, 0, 0, ") +
              rksl + QStringLiteral(", ") + rkzje + QStringLiteral(", ") + cksl + QStringLiteral(", ") + ckzje +
              QStringLiteral(", 0, ") + pseudoClosing + QStringLiteral(", ? from (") + groups +
              QStringLiteral(") m where ") + pseudo + QStringLiteral(" and m.fl in ('cj','xs') or ") + real +
              QStringLiteral(" and (") + inCodes + QStringLiteral(" or ") + gains + QStringLiteral(" or ") + outCodes +
              QStringLiteral(")"),
          QVariantList{op} + rows.params);
  if (periodOnly) {
    // Only the goods with rows in the period, but each with all its warehouses: a warehouse
    // where the goods did not move still holds its stock at both ends of the period.
    TStatWhere moved;
    AddWarehouseCond(moved, QStringLiteral("z.ck_sn"), f.warehouse);
    AddKeyCond(moved, TzbKeyColumns(QStringLiteral("z")), key, f.exact);
    TStatWhere goods;
    goods.add(QStringLiteral("l.g_sn in (select z.g_sn from tzb_goodslist z where z.gl_kdrq between ? and ?") +
                  moved.sql + QStringLiteral(")"),
              QVariantList{start, end} + moved.params);
    TzbInsertBalances(op, pairs, start, end, goods);
  } else {
    TzbInsertBalances(op, pairs, start, end);
  }
  t.commit();

  OpenTzbSummaryRows(q, f, op, key);
}


// The summary as one statement summed it before the pass over the ledger did, over all time
// without a search text (nothing before the period): per goods item and warehouse, in walk order,
// the four movement sums and the pair's last row up to the end, then per goods item. Kept to time
// the pass against and to compare their rows exactly (integers and reals alike).
void StatementTzbSummary(TQuery& q, const TTzbFilter& f) {
  const QString op = Session().CurOperatorName;
  const QString start = StatPeriodStart(f.from);
  const QString end = StatPeriodEnd(f.to);
  Transaction t;
  ExecSql(QStringLiteral("delete from tzb_tzbhz where a_name=?"), {op});
  const bool wholeLedger =
      QueryNumber(QStringLiteral("select exists (select 1 from tzb_goodslist where gl_kdrq>?) or "
                                 "exists (select 1 from tzb_goodslist where gl_kdrq is null)"),
                  {end}) == 0;
  TStatWhere rows;
  if (!wholeLedger)
    rows.add((StatPeriodIsLarge(QStringLiteral("tzb_goodslist"), QStringLiteral("gl_kdrq"), start, end)
                  ? QStringLiteral("+")
                  : QString()) +
                 QStringLiteral("l.gl_kdrq between ? and ?"),
             {start, end});
  AddWarehouseCond(rows, QStringLiteral("l.ck_sn"), f.warehouse);
  ExecSql(QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                         "hz_glkc, hz_glkczje, a_name) select r.g_sn, null, 0, 0, sum(r.rksl), sum(r.rkzje), "
                         "sum(r.cksl), sum(r.ckzje), sum(coalesce(c.gl_kc,0)), sum(coalesce(c.gl_kczje,0)), ? "
                         "from (select l.g_sn as g_sn, ") +
              TzbMovementSumsSql() +
              QStringLiteral(", (select y.id from tzb_goodslist y where y.g_sn=l.g_sn and y.ck_sn=l.ck_sn and "
                             "y.gl_kdrq<=? order by y.gl_kdrq desc, y.id desc limit 1) as cid "
                             "from tzb_goodslist l where l.g_sn<>?") +
              rows.sql +
              QStringLiteral(" group by l.g_sn, l.ck_sn) r join tzb_goodslist c on c.id=r.cid group by r.g_sn"),
          QVariantList{op, end, kPseudoGoodsSn} + rows.params);
  ExecSql(QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                         "hz_glkc, hz_glkczje, a_name) select m.g_sn, m.ck_sn, 0, 0, 0, "
                         "case when m.fl='cj' then m.s_je else 0 end, 0, case when m.fl='xs' then m.s_je else 0 end, 0, "
                         "case when m.fl='cj' then m.s_je else m.a_je end, ? from (select l.g_sn as g_sn, "
                         "l.ck_sn as ck_sn, lower(l.gl_flag) as fl, case when coalesce(l.gl_sl,0)>0 then 1 "
                         "when coalesce(l.gl_sl,0)<0 then -1 else 0 end as sg, sum(coalesce(l.gl_je,0)) as s_je, "
                         "sum(abs(coalesce(l.gl_je,0))) as a_je from tzb_goodslist l where l.g_sn=?") +
              rows.sql + QStringLiteral(" group by l.g_sn, l.ck_sn, fl, sg) m where m.fl in ('cj','xs')"),
          QVariantList{op, kPseudoGoodsSn} + rows.params);
  t.commit();
  OpenTzbSummaryRows(q, f, op, QString());
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  TBenchApp app(argc, argv);
  TSessionState& s = BenchSession();
  TBenchDatabase db;
  QElapsedTimer seed;
  seed.start();
  Seed();
  if (!qEnvironmentVariableIsEmpty("QW_BENCH_KEEP"))
    ExecSql(QStringLiteral("vacuum into ?"), {qEnvironmentVariable("QW_BENCH_KEEP")});
  std::printf("seeded %d ledger rows (%d goods x %d warehouses, %d days) in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_goodslist")).toInt(), kGoods, kWarehouses, kSpanDays,
              seed.elapsed() / 1000.0);

  const QDate today = QDate::currentDate();
  TTzbFilter month;
  month.from = QDate(today.year(), today.month(), 1).addMonths(-1);
  month.to = QDate(today.year(), today.month(), 1).addDays(-1);
  TTzbFilter all;
  all.from = QDate(2000, 1, 1);
  all.to = QDate(9999, 12, 31);
  TQuery q;
  double ms = MedianMs(3, [&] { RunTzbDetail(q, month); });
  std::printf("detail of %s..%s: %d rows, %.0f ms median (target 1000 ms)\n", qPrintable(month.from.toString(Qt::ISODate)),
              qPrintable(month.to.toString(Qt::ISODate)), q.recordCount(), ms);
  month.costMode = true;
  ms = MedianMs(3, [&] { RunTzbDetail(q, month); });
  std::printf("detail of the month at cost: %.0f ms median\n", ms);
  month.costMode = false;
  // Each summary against the form it replaced, in alternating rounds, with their rows compared.
  TQuery o;
  int failures = 0;  // cases whose rows differ: the bench fails
  auto compare = [&](const char* label, TTzbFilter f, bool periodOnly) {
    const TOldNew t = TimeOldNew(3, [&] { OldTzbSummary(o, f, periodOnly); }, [&] { RunTzbSummary(q, f, periodOnly); });
    const int differ = DifferingRows(o.rows(), q.rows());
    std::printf("%s: %d goods, %.0f ms median (was %.0f ms, ratio %.2f), %d rows differ\n", label, q.recordCount(),
                t.newMs, t.oldMs, t.ratio(), differ);
    if (differ) {
      std::printf("FAILED: %s gives other rows than before\n", label);
      ++failures;
    }
  };
  // A summary over all time against the one statement its pass over the ledger replaced: every
  // figure must come out the same, an integer as an integer and a real as the same real.
  auto compareStatement = [&](const char* label, TTzbFilter f, bool periodOnly) {
    const TOldNew t = TimeOldNew(3, [&] { StatementTzbSummary(o, f); }, [&] { RunTzbSummary(q, f, periodOnly); });
    const int differ = DifferingRows(o.rows(), q.rows());
    std::printf("%s: %.0f ms median (the statement the pass replaced %.0f ms, ratio %.2f), %d rows differ\n", label,
                t.newMs, t.oldMs, t.ratio(), differ);
    if (differ) {
      std::printf("FAILED: %s gives other rows than the statement\n", label);
      ++failures;
    }
  };
  auto windows = [&](const char* when, bool profile) {
    std::printf("%s\n", when);
    TTzbFilter m = month, a = all;
    compare("summary of the month", m, false);
    if (profile) ProfileStatements("the summary of the month", [&] { RunTzbSummary(q, m, false); });
    compare("summary of the month, period only", m, true);
    m.costMode = true;
    compare("summary of the month at cost", m, false);
    m.costMode = false;
    m.warehouse = QStringLiteral("100003");
    compare("summary of the month, one warehouse", m, false);
    compare("summary over all time", a, false);
    compareStatement("summary over all time", a, false);
    a.warehouse = QStringLiteral("100003");
    compareStatement("summary over all time, one warehouse", a, false);
    a.warehouse = all.warehouse;
    if (profile) ProfileStatements("the summary over all time", [&] { RunTzbSummary(q, a, false); });
    a.costMode = true;
    compare("summary over all time at cost, period only", a, true);
    compareStatement("summary over all time at cost, period only", a, true);
    if (profile)
      ProfileStatements("the summary over all time at cost, period only", [&] { RunTzbSummary(q, a, true); });
    a.costMode = false;
    a.key = QStringLiteral("商品12");
    compare("summary over all time with a search text", a, false);
    compare("summary over all time with a search text, period only", a, true);
  };
  windows("the seeded ledger:", true);

  // The window as the operator opens the summary: its own search reads the rows into its grid.
  {
    TF_Tzbtj w;
    w.show();
    QApplication::processEvents();
    w.rHzbClick();
    w.chkBq->setChecked(false);
    auto timeWindow = [&](const char* label, const QDate& from, const QDate& to, const QString& warehouse) {
      w.period->setRange(from, to);
      w.comCk->setCurrentKey(warehouse);
      const double ms = MedianMs(3, [&] { w.btnSearch1Click(); });
      std::printf("window: %s into the grid: %d goods, %.0f ms median (target 1000 ms)\n", label, w.cxGrid2->rowCount(),
                  ms);
    };
    timeWindow("summary of the month", month.from, month.to, QStringLiteral("-1"));
    timeWindow("summary of the month, one warehouse", month.from, month.to, QStringLiteral("100003"));
    timeWindow("summary over all time", all.from, today, QStringLiteral("-1"));
  }
  BackDateAndCancel();
  windows("after back-dated documents and cancels:", false);

  // The seeded ledger holds three codes with positive quantities. For the rules of every other
  // code, rows of every movement code are added to 200 goods and the pseudo goods item: both
  // signs and zero quantities, codes in capitals and unknown codes, missing figures, amounts in
  // quarters (exact in binary, so the order of summing cannot change a figure). Each case is
  // compared once more. Values are also compared as numbers: a sum of fractions that comes out
  // whole is stored as an integer in the work table, which two groupings of the same rows can
  // reach on different sides.
  SeedEveryCode();
  auto check = [&](const char* label, TTzbFilter f, bool periodOnly) {
    OldTzbSummary(o, f, periodOnly);
    RunTzbSummary(q, f, periodOnly);
    const int byValue = DifferingValues(o.rows(), q.rows());
    if (byValue) {
      std::printf("FAILED: every code, %s gives other figures than before\n", label);
      ++failures;
    }
    std::printf("every code, %s: %d goods, %d rows differ by value (%d more only in storing a whole number as an "
                "integer or a real)\n",
                label, q.recordCount(), byValue, DifferingRows(o.rows(), q.rows()) - byValue);
  };
  // Over all time without a search text the pass serves: against the statement it replaced,
  // exactly.
  auto checkStatement = [&](const char* label, const TTzbFilter& f, bool periodOnly) {
    StatementTzbSummary(o, f);
    RunTzbSummary(q, f, periodOnly);
    const int differ = DifferingRows(o.rows(), q.rows());
    if (differ) {
      std::printf("FAILED: every code, %s gives other rows than the statement\n", label);
      ++failures;
    }
    std::printf("every code, %s: %d rows differ from the statement the pass replaced\n", label, differ);
  };
  month.warehouse = all.warehouse;
  all.key.clear();
  for (bool cost : {false, true}) {
    month.costMode = all.costMode = cost;
    for (bool periodOnly : {false, true}) {
      const QByteArray tail = QByteArray(cost ? " at cost" : "") + (periodOnly ? ", period only" : "");
      check(("the month" + tail).constData(), month, periodOnly);
      check(("all time" + tail).constData(), all, periodOnly);
      checkStatement(("all time" + tail).constData(), all, periodOnly);
      TTzbFilter one = all;
      one.warehouse = QStringLiteral("100003");
      check(("all time, one warehouse" + tail).constData(), one, periodOnly);
      checkStatement(("all time, one warehouse" + tail).constData(), one, periodOnly);
      TTzbFilter key = all;
      key.key = QStringLiteral("商品1");
      check(("all time with a search text" + tail).constData(), key, periodOnly);
      // From before the first row to the end of last month: nothing lies before, but rows lie
      // after the end, which the closing must leave out.
      TTzbFilter upTo = month;
      upTo.from = all.from;
      check(("up to last month" + tail).constData(), upTo, periodOnly);
      checkStatement(("up to last month" + tail).constData(), upTo, periodOnly);
      upTo.warehouse = QStringLiteral("100002");
      upTo.classSn = QStringLiteral("10");
      check(("up to last month, one warehouse and class" + tail).constData(), upTo, periodOnly);
      checkStatement(("up to last month, one warehouse and class" + tail).constData(), upTo, periodOnly);
      TTzbFilter other = all;
      other.classSn = QStringLiteral("2");
      check(("all time, a class without goods" + tail).constData(), other, periodOnly);
    }
  }
  if (failures) {
    std::printf("FAILED: %d cases give other rows than before\n", failures);
    return 1;
  }
  return 0;
}
