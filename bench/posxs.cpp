// Times the back office's point-of-sale reports on a month of till business: 100,000
// receipts with 400,000 lines over 2,000 goods in 3 warehouses, every tenth receipt a return
// and every fiftieth a suspended sale. Targets: the journal and the goods totals of the
// month under 500 ms each, the lines with a keyword under 1 s; the goods totals and the lines
// with a keyword are timed again with earlier months added (a million lines in all).
//
//   bench_posxs
#include "benchkit.h"
#include "statistics/posxslogic.h"
#include "document/docquery.h"
#include "statistics/statfilter.h"

#include <QDate>
#include <cstdio>

namespace {

// Lines pick their goods by i * 7 % 2000. As 7 and 2000 share no factor, the 400,000 lines of the
// month give each goods number exactly 200 lines.
constexpr int kGoods = 2000;
constexpr int kReceipts = 100000;
// The receipt amounts of 40 in the seeding statements are this count times the line amount of 10.
// Changing it means changing those literals too, or receipts and lines no longer agree.
constexpr int kLinesPerReceipt = 4;
constexpr int kHistoryReceipts = 150000;  // earlier months, so that the lines number a million

// Fills goods, receipts and lines in one transaction, with every value computed from the row
// counter i, so the same first day gives the same data. Call it once per database: the numbers
// restart at 0 and a second call would insert them again. The first day is bound as yyyy-MM-dd
// text because SQLite's date functions work on it.
void Seed(const QDate& first) {
  Transaction tx;
  // The recursion stops at i+1 < ?, so i runs from 0 to 1999. Numbers are padded to five digits: i
  // = 12 gives G00012, named 商品12. The lines build their goods numbers the same way, and the joins
  // depend on that.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_jy, gc_sn) "
              "select 'G'||substr('00000'||i, -5), '商品'||i, 'SP'||i, '个', 1, 0, '1000'||(i % 10) from n"),
          {kGoods});
  // The count goes with i % 3 + 1 below, which spreads the receipts over the warehouse numbers
  // 100001 to 100003.
  SeedWarehouses(3);
  // Receipts spread over the month's 30 days by the second; amounts negative on returns.
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_posxsd (gl_djh, pos_xsrq, ck_sn, u_sn, a_name, kh_sn, pos_yfje, pos_sfje, pos_xj, "
              "pos_zlje, pos_note) "
              "select case when i%10=9 then 'XT' else 'XS' end||i, "
              "case when i%50=7 then date(?, '+'||(i % 30)||' days') "
              "else datetime(?, '+'||(i % 30)||' days', '+'||(i % 86000)||' seconds') end, "
              "'10000'||(i % 3 + 1), case when i%4=0 then '' else '100001' end, 'cashier'||(i % 8), '', "
              "case when i%10=9 then -40 else 40 end, case when i%50=7 then 0 when i%10=9 then -40 else 40 end, "
              "case when i%10=9 then -50 else 50 end, 10, case when i%50=7 then 'gd' else '' end from n"),
          {kReceipts, first.toString(QStringLiteral("yyyy-MM-dd")), first.toString(QStringLiteral("yyyy-MM-dd"))});
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_posxssp (gl_djh, g_sn, pos_dj, pos_sl, pos_zsl, pos_zje, pos_cbj, pos_zcb, a_name, dw_name, t_zp) "
              "select case when (i/?)%10=9 then 'XT' else 'XS' end||(i/?), 'G'||substr('00000'||((i*7) % ?), -5), 10, "
              "case when (i/?)%10=9 then -1 else 1 end, case when (i/?)%10=9 then -1 else 1 end, "
              "case when (i/?)%10=9 then -10 else 10 end, 6, case when (i/?)%10=9 then -6 else 6 end, "
              "'cashier'||((i/?) % 8), '个', '' from n"),
          {kReceipts * kLinesPerReceipt, kLinesPerReceipt, kLinesPerReceipt, kGoods, kLinesPerReceipt, kLinesPerReceipt,
           kLinesPerReceipt, kLinesPerReceipt, kLinesPerReceipt});
  tx.commit();
  // Runs after the commit and before anything is timed.
  SettleDatabase(true);
}

}  // namespace

// Seeds the month, times the journal, then runs the old and new statements side by side twice: on
// the month alone and after the earlier months are added. The order matters, since the first round
// and the floor need tables that hold only the month.
int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  BenchSession();
  TBenchDatabase db;
  const QDate today = QDate::currentDate();
  // 29 days back makes 30 days with today included, matching the offsets 0 to 29 from i % 30 in
  // the seeding.
  const QDate first = today.addDays(-29);
  QElapsedTimer seed;
  seed.start();
  Seed(first);
  // The copy is taken before the earlier months are added, so it holds the month alone. VACUUM
  // cannot run inside a transaction, so it has to come after the seeding has committed. Its time
  // counts in the seeding time printed next.
  if (!qEnvironmentVariableIsEmpty("QW_BENCH_KEEP"))
    ExecSql(QStringLiteral("vacuum into ?"), {qEnvironmentVariable("QW_BENCH_KEEP")});
  std::printf("seeded %d receipts with %d lines in %.1f s\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_posxsd")).toInt(),
              QueryScalar(QStringLiteral("select count(*) from tzb_posxssp")).toInt(), seed.elapsed() / 1000.0);

  const TPosxsPeriod month{first, today};
  // Shared by all the runs below. Each run replaces its rows, so the count is printed before the
  // next one starts.
  TQuery q;
  // Has no period or note condition, so it reads every receipt, suspended ones included, and shows
  // what fetching and sorting these columns costs by itself.
  double ms = MedianMs(3, [&] {
    OpenQuery(q, QStringLiteral("select d.id, d.pos_xsrq, d.gl_djh, d.pos_yfje, d.pos_sfje, d.pos_xj, d.pos_czk, d.pos_yhk, "
                           "d.pos_djq, d.pos_mlje, d.pos_wxje, d.pos_zfbje, d.pos_yhzkje, d.pos_zlje, d.a_name, d.u_sn, "
                           "d.u_sn as u_name, d.pos_note, d.ck_sn from tzb_posxsd d order by d.pos_xsrq desc"));
  });
  std::printf("bare fetch of the receipts (the floor): %d rows, %.0f ms median\n", q.recordCount(), ms);
  ms = MedianMs(3, [&] { RunPosReceipts(q, month, {}, {}); });
  std::printf("journal of the month: %d receipts, %.0f ms median (target 500 ms)\n", q.recordCount(), ms);
  // Cashiers are given out by i % 8, so this name stands on 12,500 of the 100,000 receipts.
  ms = MedianMs(3, [&] { RunPosReceipts(q, month, {}, QStringLiteral("cashier3")); });
  std::printf("journal of one cashier: %d receipts, %.0f ms median\n", q.recordCount(), ms);
  // Kept as one lambda so that both rounds run the same statements and only the size of the tables
  // differs.
  auto windows = [&](const char* when) {
    std::printf("%s\n", when);
    {
      // The goods totals as they were read before: every line of the period tested against the
      // list of the period's receipt numbers, then sorted by goods.
      const QString oldSql = QStringLiteral(
          "select x.g_sn, g.g_name as gname, x.sl, x.zje from (select s.g_sn, coalesce(sum(s.pos_zsl),0) as sl, "
          "coalesce(sum(s.pos_zje),0) as zje from tzb_posxssp s where s.gl_djh in (select d.gl_djh from tzb_posxsd d "
          "where 1=1 and (d.pos_xsrq between ? and ?) and (coalesce(d.pos_note,'')<>'gd')) group by s.g_sn) x "
          "join (select g_sn, min(g_name) as g_name, min(g_jm) as g_jm from tzb_goods group by g_sn) g on g.g_sn=x.g_sn "
          "where 1=1 order by x.g_sn");
      TQuery o;
      // Old and new rows go to separate queries so both are still there to compare. Suspended
      // receipts are left out by their note gd. Goods repeat every 500 receipts, so 40 goods occur
      // in the month only on suspended receipts and get no total: G00196 is sold on receipts 7,
      // 507, 1007 and so on.
      const TOldNew t = TimeOldNew(5, [&] { OpenQuery(o, oldSql, QueryRangeParams(month.from, month.to)); },
                                   [&] { RunPosGoodsTotals(q, month, {}); });
      std::printf("goods totals of the month: %d goods, %.0f ms median, before %.0f ms: ratio %.2f (target 500 ms; "
                  "%d rows differ)\n",
                  q.recordCount(), t.newMs, t.oldMs, t.ratio(), DifferingRows(o.rows(), q.rows()));
    }
    {
      // The lines with a keyword as they were read before: every line of the period joined and
      // the key tested on six texts of each.
      const QString key = QStringLiteral("商品12");
      const QString like = QStringLiteral("instr(upper(coalesce(%1,'')), upper(?))>0");
      QStringList keyCond;
      for (const char* c : {"z.gl_djh", "z.kh_sn", "z.kh_name", "z.kh_jm", "z.g_sn", "z.gname"})
        keyCond << like.arg(QLatin1String(c));
      // The key is tested outside the inner select because gname and the customer columns exist
      // only once the joins are done. Lines of one receipt share its time, so z.id settles their
      // order.
      const QString oldSql = QStringLiteral(
          "select z.* from (select s.id, d.pos_xsrq, s.gl_djh, s.g_sn, "
          "coalesce(g.g_name,'')||coalesce(s.t_zp,'') as gname, s.pos_dj, s.pos_dzl, s.pos_sl, s.pos_zje, "
          "coalesce(nullif(s.dw_name,''),g.dw_name,'') as dw_name, coalesce(g.gg_name,'') as gg_name, "
          "coalesce(g.color_name,'') as color_name, d.kh_sn, coalesce(k.kh_name,'') as kh_name, "
          "coalesce(k.kh_jm,'') as kh_jm from tzb_posxssp s join tzb_posxsd d on d.gl_djh=s.gl_djh "
          "left join (select g_sn, min(g_name) as g_name, min(g_jm) as g_jm, min(dw_name) as dw_name, min(gg_name) as gg_name, "
          "min(color_name) as color_name, min(g_bz) as g_bz, min(g_sccs) as g_sccs from tzb_goods group by g_sn) g on g.g_sn=s.g_sn "
          "left join (select kh_sn, min(kh_name) as kh_name, min(kh_jm) as kh_jm from tzb_khxx group by kh_sn) k on k.kh_sn=d.kh_sn "
          "where 1=1 and (d.pos_xsrq between ? and ?)) z where 1=1 and (") +
          keyCond.join(QStringLiteral(" or ")) + QStringLiteral(") order by z.pos_xsrq desc, z.id");
      // The period comes first because its question marks stand before those of the key. The key
      // then follows once for each of the six columns in keyCond, and the two counts must stay
      // equal.
      QVariantList oldParams = QueryRangeParams(month.from, month.to);
      for (int i = 0; i < 6; ++i) oldParams << key;
      TQuery o;
      const TOldNew t = TimeOldNew(5, [&] { OpenQuery(o, oldSql, oldParams); }, [&] { RunPosLines(q, month, key); });
      std::printf("journal lines with a keyword: %d lines, %.0f ms median, before %.0f ms: ratio %.2f "
                  "(target 1000 ms; %d rows differ)\n",
                  q.recordCount(), t.newMs, t.oldMs, t.ratio(), DifferingRows(o.rows(), q.rows()));
    }
  };
  windows("a month of till business alone:");
  // The same month among earlier months of receipts, so that the lines number a million: the
  // month is then a smaller share of the tables.
  {
    Transaction tx;
    // The offset 1 + i % 330 puts even the latest receipt on the day before the first, at 23:53:19
    // at most, so the month's own results stay the same. The prefix XH keeps these numbers apart
    // from the XS and XT ones with the same i.
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_posxsd (gl_djh, pos_xsrq, ck_sn, u_sn, a_name, kh_sn, pos_yfje, pos_sfje, pos_xj, "
                "pos_zlje, pos_note) "
                "select 'XH'||i, datetime(?, '-'||(1 + i % 330)||' days', '+'||(i % 86000)||' seconds'), "
                "'10000'||(i % 3 + 1), '100001', 'cashier'||(i % 8), '', 40, 40, 50, 10, '' from n"),
            {kHistoryReceipts, first.toString(QStringLiteral("yyyy-MM-dd"))});
    // Adds 600,000 lines to the 400,000 of the month, all of them sales with positive amounts.
    ExecSql(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                "insert into tzb_posxssp (gl_djh, g_sn, pos_dj, pos_sl, pos_zsl, pos_zje, pos_cbj, pos_zcb, a_name, "
                "dw_name, t_zp) "
                "select 'XH'||(i/?), 'G'||substr('00000'||((i*7) % ?), -5), 10, 1, 1, 10, 6, 6, "
                "'cashier'||((i/?) % 8), '个', '' from n"),
            {kHistoryReceipts * kLinesPerReceipt, kLinesPerReceipt, kGoods, kLinesPerReceipt});
    tx.commit();
    SettleDatabase(true);
  }
  std::printf("seeded earlier months: %d receipts with %d lines in all\n",
              QueryScalar(QStringLiteral("select count(*) from tzb_posxsd")).toInt(),
              QueryScalar(QStringLiteral("select count(*) from tzb_posxssp")).toInt());
  windows("the month among a million lines:");
  // This period carries times, so the end is given as 23:59:59 to take in the receipts of today.
  ms = MedianMs(3, [&] { RunPosTakingsCashiers(q, {QDateTime(first, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59))}, {}); });
  std::printf("takings per cashier: %d cashiers, %.0f ms median\n", q.recordCount(), ms);
  // The targets are only printed: a slow run or differing rows still end with 0.
  return 0;
}
