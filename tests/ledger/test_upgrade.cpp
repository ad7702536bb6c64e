#include "ledger/postingutil.h"
#include "common/testdb.h"

#include "base/session.h"
#include "ledger/schema.h"
#include "ledger/schemadump.h"
#include "ledger/postfixture.h"
#include "ledger/upgrade.h"
#include "ledger/ledgercheck.h"
#include "ledger/purchasepost.h"
#include "inventory/stockchecklogic.h"
#include "platform/apperror.h"

#include <QDate>
#include <QSqlDriver>
#include <sqlite3.h>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString Marker() { return QueryScalar("select cs_employdate from tzb_xtcs"); }
void SetMarker(const QString& m) { ExecSql("update tzb_xtcs set cs_employdate=?", {m}); }
qint64 Changes() { return QueryValue("select total_changes()").toLongLong(); }

// Every described table exists with exactly its described columns (in any order; columns of an
// older layout named table.column aside), and every described index exists.
void ExpectCurrentLayout(const QStringList& olderColumns = {}) {
  for (const TableDesc& t : SchemaTables()) {
    QStringList want;
    for (const ColumnDesc& c : t.columns) want << c.name;
    QStringList have;
    for (const QString& c : DatabaseColumns(t.name))
      if (!olderColumns.contains(t.name + '.' + c)) have << c;
    QStringList missing, extra;
    for (const QString& c : want)
      if (!have.contains(c)) missing << c;
    for (const QString& c : have)
      if (!want.contains(c)) extra << c;
    EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
        << t.name.toStdString() << " missing: " << missing.join(' ').toStdString()
        << " extra: " << extra.join(' ').toStdString();
    for (const IndexDesc& ix : t.indexes)
      EXPECT_EQ(IndexColumns(t.name, ix.name), ix.columns) << ix.name.toStdString();
  }
}

}  // namespace

TEST(Upgrade, NewDatabaseIsCurrentAndNeedsNoStep) {
  TestDb db;
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  ExpectCurrentLayout();
  const QMap<QString, QStringList> before = DumpAllTables();
  const qint64 changes = Changes();
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Changes(), changes);
  EXPECT_EQ(DumpAllTables(), before);
}

TEST(Upgrade, EmptyMarkerRunsEveryStepOnceThenNothing) {
  TestDb db;
  Session().CurOperatorName = "admin";
  ExecSql("insert into tzb_tempspxf (a_name, g_sn) values (?,?)", {"li", "G1"});  // another operator's work row
  SetMarker("");
  const QMap<QString, QStringList> before = DumpAllTables();
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_EQ(CurrentSchemaDate(), "2027-01-21");

  // The first run is harmless: defaults stay, only the marker and the cleared goods marks change
  // (and the work table that the last step re-creates).
  const QMap<QString, QStringList> after = DumpAllTables();
  ASSERT_EQ(after.keys(), before.keys());
  for (const QString& t : before.keys())
    if (t != "tzb_xtcs" && t != "tzb_goods" && t != "tzb_tempspxf")
      EXPECT_EQ(after[t], before[t]) << t.toStdString();
  EXPECT_EQ(QueryScalar("select g_tssp || '/' || g_tsjf from tzb_goods"), "0/0");
  EXPECT_EQ(RowCount("tzb_tempspxf"), 0);
  ExpectCurrentLayout();

  // The second run writes nothing at all.
  const qint64 changes = Changes();
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Changes(), changes);
  EXPECT_EQ(DumpAllTables(), after);
}

TEST(Upgrade, RestoringDefaultSettingsKeepsTheMarker) {
  TestDb db;
  UpgradeDatabaseSchema();
  ExecSql("update tzb_xtcs set cs_xsws=?, cs_hbfh=?", {4, "$"});
  ExecSql("insert into tzb_kdgs (kg_sn, kg_name) values (?,?)", {"1099", "本地快递"});
  ExecSql("insert into tzb_nj (nj_jsrq) values (?)", {"2024-12-31"});
  ExecSql("update tzb_goods set g_tssp=?, g_tsjf=?", {1, 50});
  RecreateXtcsKeepingMarker();
  EXPECT_EQ(RowCount("tzb_xtcs"), 1);
  EXPECT_EQ(QueryScalar("select cs_xsws || cs_hbfh from tzb_xtcs"), "2￥");
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  const qint64 changes = Changes();
  UpgradeDatabaseSchema();
  EXPECT_EQ(Changes(), changes);
  EXPECT_EQ(RowCount("tzb_kdgs", "kg_sn='1099'"), 1);
  EXPECT_EQ(RowCount("tzb_nj"), 1);
  EXPECT_EQ(QueryScalar("select g_tssp || '/' || g_tsjf from tzb_goods"), "1/50");

  // An older marker survives as well; the steps after it still run.
  SetMarker("2020-06-18");
  RecreateXtcsKeepingMarker();
  EXPECT_EQ(Marker(), "2020-06-18");
  UpgradeDatabaseSchema();
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_EQ(QueryScalar("select g_tssp || '/' || g_tsjf from tzb_goods"), "0/0");  // step 2020-06-19/21
}

namespace {

// A database of early 2013: documents without approval columns, ledgers without running
// figures, a few tables still missing, and rows that the steps have to fill.
void MakeOlderDatabase() {
  // Rows entered in the current layout first; the rebuilds below drop the newer columns.
  ExecSql("insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_sptm, gg_name, color_name, g_sj, g_pjjj) "
          "values ('G1','螺丝','LS','盒','6901','M3','黑',12,2.5)");
  ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl) values ('G1','100001',4,4)");
  ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl) values ('G1','100099',9,9)");  // no such warehouse
  ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl) values ('GX','100001',9,9)");  // no such goods
  ExecSql("insert into tzb_jhd (j_sn, ghs_sn, a_name, j_jhrq, j_yfje, j_sfje, j_yhje) "
          "values ('CJ1','100009','zhang','2013-05-06',100,100,5)");
  ExecSql("insert into tzb_jhd (j_sn, ghs_sn, a_name, j_jhrq, j_yfje, j_sfje, j_yhje) "
          "values ('CJ2','100008','wang','2013-05-07 09:10:11',50,40,5)");
  ExecSql("insert into tzb_jhsp (j_sn, g_sn, jh_sl, jh_rksl, jh_qxsl) values ('CJ1','G1',10,4,0)");
  ExecSql("insert into tzb_jhsp (j_sn, g_sn, jh_sl, jh_rksl, jh_qxsl) values ('CJ2','G1',3,2,1)");
  ExecSql("insert into tzb_lsxsd (gl_djh, kh_sn, a_name, ls_xsrq, ls_dhbz) "
          "values ('XS1','100007','li','2013-06-01 08:00:00',1)");
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_cksl, ls_qxsl) values ('XS1','G1',2,2,0)");
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, g_sn, ck_sn, gl_kdrq, gl_dj, gl_sl, gl_lr, a_name) "
          "values ('xs','XS1','G1','100001','2013-06-01 08:00:00',3,-1,3,'li')");
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, g_sn, ck_sn, gl_kdrq, gl_dj, gl_sl, gl_lr, a_name) "
          "values ('xs','XS1','G1','100001','2013-06-01 08:00:00',3,-1,4.5,'li')");
  ExecSql("insert into tzb_rkd (gl_djh, ghs_sn) values ('RK1','')");
  ExecSql("insert into tzb_rksp (gl_djh, j_sn, g_sn) values ('RK1','CJ1','G1')");
  ExecSql("insert into tzb_ckd (gl_djh, kh_sn) values ('CK1','')");
  ExecSql("insert into tzb_cksp (gl_djh, gl_djh2, g_sn) values ('CK1','XS1','G1')");
  ExecSql("insert into tzb_dbsp (gl_djh, g_sn, db_sl) values ('DB1','G1',4)");
  ExecSql("insert into tzb_dbsp (gl_djh, g_sn, db_sl) values ('DB1','GX',4)");
  ExecSql("insert into tzb_wfshd (gl_djh, ws_yfje, ws_sl, a_name, ws_shrq) values ('WS1',10,4,'wu','2013-07-01')");
  ExecSql("insert into tzb_wfshd (gl_djh, ws_yfje, ws_sl) values ('WS2',10,0)");
  ExecSql("insert into tzb_khxx (kh_sn, kh_name) values ('100007','老客户')");
  ExecSql("insert into tzb_yyfy (gl_djh, fy_sc, fy_je) values ('SR1','收入',30)");
  ExecSql("insert into tzb_htgl (ht_sn) values ('100001')");
  ExecSql("insert into tzb_kdgs (kg_sn, kg_name) values ('1099','本地快递')");
  ExecSql("delete from tzb_fylx where fy_lx='应付工资'");

  const struct {
    const char* table;
    QStringList drop;
  } older[] = {
      {"tzb_jhd", {"j_status", "j_checker", "j_chkrq", "j_jsfs", "j_kmmc", "j_crk"}},
      {"tzb_thd", {"th_status", "th_checker", "th_chkrq", "th_jsfs", "th_kmmc"}},
      {"tzb_lsxsd", {"ls_status", "ls_checker", "ls_chkrq", "ls_jsfs", "ls_kmmc", "ls_crk", "ls_lr"}},
      {"tzb_xsthd", {"th_status", "th_checker", "th_chkrq", "th_jsfs", "th_kmmc"}},
      {"tzb_kcdbd", {"db_status", "db_checker", "db_chkrq"}},
      {"tzb_bsd", {"bs_status", "bs_checker", "bs_chkrq"}},
      {"tzb_byd", {"by_status", "by_checker", "by_chkrq"}},
      {"tzb_cfd", {"cf_status", "cf_checker", "cf_chkrq"}},
      {"tzb_kbd", {"kb_status", "kb_checker", "kb_chkrq"}},
      {"tzb_scjgd", {"jg_status", "jg_checker", "jg_chkrq"}},
      {"tzb_scjgdpl", {"a_name"}},
      {"tzb_wfjgd", {"wf_status", "wf_checker", "wf_chkrq"}},
      {"tzb_wfshd", {"ws_status", "ws_checker", "ws_chkrq", "ws_kmmc", "ws_dj"}},
      {"tzb_wftzd", {"wt_status", "wt_checker", "wt_chkrq"}},
      {"tzb_scrkd", {"sc_status", "sc_checker", "sc_chkrq"}},
      {"tzb_bmlyd", {"ly_status", "ly_checker", "ly_chkrq"}},
      {"tzb_plan", {"jg_status", "jg_checker", "jg_chkrq"}},
      {"tzb_planpl", {"a_name"}},
      {"tzb_goodslist",
       {"gl_sqsl", "gl_sqje", "gl_pjjj", "gl_kc", "gl_kczje", "gl_checker", "gl_chkrq", "gl_note"}},
      {"tzb_dbsp", {"db_dj", "db_zje", "db_sj"}},
      {"tzb_goods", {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"}},
      {"tzb_khxx", {"kt_sn"}},
      {"tzb_xjyh", {"xj_ljje", "xj_chk"}},
      {"tzb_yyfy", {"de_sn", "fy_kmmc", "fy_chk"}},
      {"tzb_thsp", {"gl_djh2"}},
  };
  for (const auto& o : older) RebuildWithout(o.table, o.drop);
  for (const char* t : {"tzb_ftpcs", "tzb_xshhd", "tzb_bbgl", "tzb_cklist", "tzb_numeric", "tzb_email"})
    ExecSql(QStringLiteral("drop table %1").arg(t));
  SetMarker("2013-01-01");
}

}  // namespace

TEST(Upgrade, OlderDatabaseIsBroughtToTheCurrentLayout) {
  TestDb db;
  Session().CurOperatorName = "zhou";
  MakeOlderDatabase();
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  ExpectCurrentLayout();
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");

  // 2013-10-31: every document approved by the operator who entered it, on its own date.
  EXPECT_EQ(QueryScalar("select j_status || '|' || j_checker || '|' || j_chkrq || '|' || j_kmmc || '|' || j_jsfs "
                        "from tzb_jhd where j_sn='CJ2'"),
            "1|wang|2013-05-07|现金|0");
  EXPECT_EQ(QueryScalar("select ls_status || '|' || ls_checker || '|' || ls_chkrq || '|' || ls_dhbz "
                        "from tzb_lsxsd"),
            "1|li|2013-06-01|0");
  // ... ledger rows get their running columns ...
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_flag='xs' and gl_pjjj=3 and gl_checker='li' and gl_chkrq='2013-06-01' "
                                      "and gl_note='[-前期数据-]' and gl_kc=0"),
            2);
  // ... and one opening row per stock row whose goods item and warehouse exist.
  ASSERT_EQ(RowCount("tzb_goodslist", "gl_flag='qc'"), 1);
  TQuery& qc = OpenSelect("select * from tzb_goodslist where gl_flag='qc'");
  EXPECT_EQ(qc.text("g_sn"), "G1");
  EXPECT_EQ(qc.text("g_name"), "螺丝");
  EXPECT_EQ(qc.text("ck_name"), "主仓库");
  EXPECT_EQ(qc.text("gl_kdrq"), today);
  EXPECT_EQ(qc.text("gl_chkrq"), today);
  EXPECT_EQ(qc.num("gl_kc"), 4.0);
  EXPECT_EQ(qc.num("gl_sqsl"), 0.0);  // the older rows stand at nothing: the row brings the stock in
  EXPECT_EQ(qc.num("gl_sl"), 4.0);
  EXPECT_EQ(qc.num("gl_je"), 10.0);
  EXPECT_EQ(qc.num("gl_pjjj"), 2.5);
  EXPECT_EQ(qc.num("gl_kczje"), 10.0);
  EXPECT_EQ(qc.text("a_name"), "zhou");
  EXPECT_EQ(qc.text("ghs_name"), "期初结转");
  EXPECT_EQ(qc.text("gl_djh"), "");
  // Transfer lines priced at the goods' average cost (0 without goods item).
  EXPECT_EQ(QueryScalar("select group_concat(db_dj || '/' || db_zje || '/' || db_sj, ' ') from "
                        "(select * from tzb_dbsp order by id)"),
            "2.5/10/2.5 0/0/0");

  // 2013-12-15: grade prices from the selling price, customers in the retail class.
  EXPECT_EQ(Num("select g_sj1+g_sj2+g_sj3+g_sj4+g_sj5 from tzb_goods where g_sn='G1'"), 60.0);
  EXPECT_EQ(RowCount("tzb_khxx", "kt_sn='1000' and kt_name='零售客户'"), 2);
  EXPECT_EQ(RowCount("tzb_khtype"), 6);

  // 2013-12-18: the discount of a receipt paid in full counts into its amount due.
  EXPECT_EQ(Num("select j_yfje from tzb_jhd where j_sn='CJ1'"), 105.0);
  EXPECT_EQ(Num("select j_yfje from tzb_jhd where j_sn='CJ2'"), 50.0);

  // 2014-01-04: stock-in and goods-issue headers take their partner from the source document.
  EXPECT_EQ(QueryScalar("select ghs_sn from tzb_rkd where gl_djh='RK1'"), "100009");
  EXPECT_EQ(QueryScalar("select kh_sn from tzb_ckd where gl_djh='CK1'"), "100007");

  // 2014-02-14 and 2014-02-18: cash rows counted, expenses with their account and kind.
  EXPECT_EQ(RowCount("tzb_xjyh", "xj_chk='1' and xj_ljje=xj_je"), 3);
  EXPECT_EQ(QueryScalar("select de_sn || fy_chk || fy_kmmc || fy_flag from tzb_yyfy"), "1000011现金2");

  // Re-created and created tables: contracts lost with the re-created contract table (as the
  // step has always done), couriers back to their defaults, catalogues complete.
  EXPECT_EQ(RowCount("tzb_htgl"), 0);
  EXPECT_EQ(RowCount("tzb_ftpcs"), 0);
  EXPECT_EQ(RowCount("tzb_kdgs"), 23);
  EXPECT_EQ(RowCount("tzb_bbgl"), 249);
  EXPECT_EQ(RowCount("tzb_email"), 1);
  EXPECT_EQ(RowCount("tzb_numeric"), 0);
  EXPECT_EQ(RowCount("tzb_fylx", "fy_lx='应付工资'"), 1);

  // 2015-02-22: unit price of outsourced receipts (a fraction, and 0 without quantity).
  EXPECT_EQ(QueryScalar("select group_concat(ws_dj, ' ') from (select ws_dj from tzb_wfshd order by id)"), "2.5 0");
  EXPECT_EQ(QueryScalar("select ws_status || ws_checker || ws_chkrq || ws_kmmc from tzb_wfshd where gl_djh='WS1'"),
            "1wu2013-07-01现金");

  // 2021-01-18: receipts and sales not yet fully stocked in or issued are open.
  EXPECT_EQ(QueryScalar("select group_concat(j_crk, ' ') from (select j_crk from tzb_jhd order by id)"), "0 1");
  EXPECT_EQ(QueryScalar("select ls_crk from tzb_lsxsd"), "1");

  // 2023-01-22: the gross profit of a sale from its ledger rows; the scratch rows are gone
  // with the last step, another operator's work rows too (the table is re-created).
  EXPECT_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh='XS1'"), 7.5);
  EXPECT_EQ(RowCount("tzb_tempspxf"), 0);

  // Nothing is written by a further run.
  const qint64 changes = Changes();
  UpgradeDatabaseSchema();
  EXPECT_EQ(Changes(), changes);
}

TEST(Upgrade, StepsRunStrictlyAfterTheMarker) {
  TestDb db;
  UpgradeDatabaseSchema();
  // Courier companies without "1022": the step of 2015-03-18 would re-create them.
  ExecSql("insert into tzb_kdgs (kg_sn, kg_name) values (?,?)", {"1099", "本地快递"});
  ExecSql("delete from tzb_kdgs where kg_sn=?", {"1022"});
  ExecSql("delete from tzb_fylx where fy_lx=?", {"应付工资"});
  // A marker equal to that step's date does not run it.
  SetMarker("2015-03-18");
  UpgradeDatabaseSchema();
  EXPECT_EQ(RowCount("tzb_kdgs", "kg_sn='1099'"), 1);
  EXPECT_EQ(RowCount("tzb_kdgs", "kg_sn='1022'"), 0);
  EXPECT_EQ(RowCount("tzb_fylx", "fy_lx='应付工资'"), 1);  // 2020-10-14 ran
  // A marker one day earlier does.
  SetMarker("2015-03-17");
  UpgradeDatabaseSchema();
  EXPECT_EQ(RowCount("tzb_kdgs"), 23);
  EXPECT_EQ(RowCount("tzb_kdgs", "kg_sn='1022'"), 1);
  EXPECT_EQ(RowCount("tzb_kdgs", "kg_sn='1099'"), 0);
}

// A database one step behind lacks the commission computations' indexes; the upgrade adds them.
TEST(Upgrade, PreviousSchemaGainsTheCommissionIndexes) {
  TestDb db;
  DropIndexIfExists("ix_tzbhz_aname", "tzb_tzbhz");
  DropIndexIfExists("ix_ysyfk_type_rq", "tzb_ysyfk");
  SetMarker("2026-12-21");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_EQ(IndexColumns("tzb_tzbhz", "ix_tzbhz_aname"), QStringList{"a_name"});
  EXPECT_EQ(IndexColumns("tzb_ysyfk", "ix_ysyfk_type_rq"), (QStringList{"k_type", "k_rq"}));
}

// A database one step behind has work tables without the window key; the upgrade adds it and
// keeps the rows staged before (they belong to no window).
TEST(Upgrade, PreviousSchemaGivesTheWorkRowsTheirWindowKey) {
  TestDb db;
  const std::vector<const char*>& tables = posting::WorkTables();
  for (const char* t : tables) ExecSql(QStringLiteral("alter table %1 drop column w_key").arg(t));
  ExecSql("insert into tzb_tempspxf (a_name, g_sn) values ('admin', 'G1')");
  SetMarker("2026-12-29");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  for (const char* t : tables) EXPECT_TRUE(ColumnExists(t, "w_key")) << t;
  EXPECT_EQ(RowCount("tzb_tempspxf", "a_name='admin' and g_sn='G1' and w_key is null"), 1);
  SetMarker("2026-12-28");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());  // a second run finds the columns and adds nothing
  // A database that ran the first key step has the split preview and the goods staging without it.
  for (const char* t : {"tzb_cfsptmp", "tzb_goodstmp", "tzb_goodsdwtmp", "tzb_khjhsptmp"})
    ExecSql(QStringLiteral("alter table %1 drop column w_key").arg(t));
  SetMarker("2026-12-30");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  for (const char* t : {"tzb_cfsptmp", "tzb_goodstmp", "tzb_goodsdwtmp", "tzb_khjhsptmp"}) EXPECT_TRUE(ColumnExists(t, "w_key")) << t;
}

// A database one step behind has the ledger's walk index with its earlier columns; the upgrade
// makes it again with the figures the goods summaries read.
TEST(Upgrade, PreviousSchemaWidensTheLedgerWalkIndex) {
  TestDb db;
  DropIndexIfExists("ix_goodslist_walk", "tzb_goodslist");
  ExecSql("create index ix_goodslist_walk on tzb_goodslist (g_sn,ck_sn,gl_kdrq,id)");
  SetMarker("2026-12-22");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_EQ(IndexColumns("tzb_goodslist", "ix_goodslist_walk"),
            (QStringList{"g_sn", "ck_sn", "gl_kdrq", "id", "gl_flag", "ghs_sn", "gl_sl", "gl_je", "gl_zje", "gl_taxje",
                         "gl_chkrq", "gl_zcb", "gl_lr"}));
}

// A database one step behind (`marker`) has the ledger index `index` as `oldSql` made it and the
// row `rowSql`; the upgrade makes it again with `columns`, keeping the row (`check` reads it
// through the index and must give `expected`), and a second run leaves it alone.
namespace {
void ExpectLedgerIndexMadeAgain(const char* index, const char* oldSql, const char* rowSql, const char* marker,
                                const QStringList& columns, const char* check, double expected) {
  TestDb db;
  DropIndexIfExists(index, "tzb_goodslist");
  ExecSql(oldSql);
  ExecSql(rowSql);
  SetMarker(marker);
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_EQ(IndexColumns("tzb_goodslist", index), columns);
  EXPECT_EQ(QueryValue(check).toDouble(), expected);
  SetMarker(marker);
  const qint64 schema = QueryValue("PRAGMA schema_version").toLongLong();
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(QueryValue("PRAGMA schema_version").toLongLong(), schema);
}
}  // namespace

// The walk index without the cost column gets it.
TEST(Upgrade, PreviousSchemaGivesTheLedgerWalkIndexTheCost) {
  ExpectLedgerIndexMadeAgain(
      "ix_goodslist_walk",
      "create index ix_goodslist_walk on tzb_goodslist "
      "(g_sn,ck_sn,gl_kdrq,id,gl_flag,ghs_sn,gl_sl,gl_je,gl_zje,gl_taxje,gl_chkrq)",
      "insert into tzb_goodslist (gl_flag, gl_kdrq, g_sn, ck_sn, gl_sl, gl_zcb) values ('xs', '2026-12-01', 'G1', "
      "'100001', 2, 7.5)",
      "2026-12-27",
      {"g_sn", "ck_sn", "gl_kdrq", "id", "gl_flag", "ghs_sn", "gl_sl", "gl_je", "gl_zje", "gl_taxje", "gl_chkrq",
       "gl_zcb", "gl_lr"},
      "select sum(gl_zcb) from tzb_goodslist indexed by ix_goodslist_walk where g_sn='G1'", 7.5);
}

// The walk index without the profit, the salesman index without the cost and the index by
// movement code and date without the columns the commissions read (as the step before left
// them) get those columns, each keeping the ledger's rows.
TEST(Upgrade, PreviousSchemaWidensTheLedgerIndexesTheSalesReportsRead) {
  ExpectLedgerIndexMadeAgain(
      "ix_goodslist_walk",
      "create index ix_goodslist_walk on tzb_goodslist "
      "(g_sn,ck_sn,gl_kdrq,id,gl_flag,ghs_sn,gl_sl,gl_je,gl_zje,gl_taxje,gl_chkrq,gl_zcb)",
      "insert into tzb_goodslist (gl_flag, gl_kdrq, g_sn, ck_sn, gl_sl, gl_lr) values ('xs', '2026-12-01', 'G1', "
      "'100001', 2, 4.25)",
      "2027-01-20",
      {"g_sn", "ck_sn", "gl_kdrq", "id", "gl_flag", "ghs_sn", "gl_sl", "gl_je", "gl_zje", "gl_taxje", "gl_chkrq",
       "gl_zcb", "gl_lr"},
      "select sum(gl_lr) from tzb_goodslist indexed by ix_goodslist_walk where g_sn='G1'", 4.25);
  ExpectLedgerIndexMadeAgain(
      "ix_goodslist_salesman",
      "create index ix_goodslist_salesman on tzb_goodslist "
      "(g_sn,u_name,gl_flag,gl_kdrq,ck_sn,g_name,gl_sl,gl_je,gl_taxje,gl_zje,gl_lr)",
      "insert into tzb_goodslist (gl_flag, gl_kdrq, g_sn, u_name, ck_sn, gl_sl, gl_zcb) values ('xs', '2026-12-01', "
      "'G1', '员工1', '100001', 2, 6.5)",
      "2027-01-20",
      {"g_sn", "u_name", "gl_flag", "gl_kdrq", "ck_sn", "g_name", "gl_sl", "gl_je", "gl_taxje", "gl_zje", "gl_lr",
       "gl_zcb"},
      "select sum(gl_zcb) from tzb_goodslist indexed by ix_goodslist_salesman where g_sn='G1'", 6.5);
  ExpectLedgerIndexMadeAgain(
      "ix_goodslist_flag_kdrq",
      "create index ix_goodslist_flag_kdrq on tzb_goodslist "
      "(gl_flag,gl_kdrq,ck_sn,gl_sl,gl_je,gl_zje,gl_taxje,gl_lr,gl_zcb)",
      "insert into tzb_goodslist (gl_flag, gl_kdrq, g_sn, u_name, ck_sn, gl_sl, gl_cbj) values ('xs', '2026-12-01', "
      "'G1', '员工1', '100001', 2, 3.5)",
      "2027-01-20",
      {"gl_flag", "gl_kdrq", "ck_sn", "gl_sl", "gl_je", "gl_zje", "gl_taxje", "gl_lr", "gl_zcb", "g_sn", "u_name", "gl_dj",
       "gl_dzl", "gl_cbj", "g_name"},
      "select sum(gl_cbj) from tzb_goodslist indexed by ix_goodslist_flag_kdrq where gl_flag='xs'", 3.5);
}

// The index by movement code and date on those two columns only gets the warehouse and figures.
TEST(Upgrade, PreviousSchemaWidensTheLedgerFlagDateIndex) {
  ExpectLedgerIndexMadeAgain(
      "ix_goodslist_flag_kdrq", "create index ix_goodslist_flag_kdrq on tzb_goodslist (gl_flag,gl_kdrq)",
      "insert into tzb_goodslist (gl_flag, gl_kdrq, g_sn, ck_sn, gl_sl) values ('cj', '2026-12-01', 'G1', "
      "'100001', 3)",
      "2026-12-26",
      {"gl_flag", "gl_kdrq", "ck_sn", "gl_sl", "gl_je", "gl_zje", "gl_taxje", "gl_lr", "gl_zcb", "g_sn", "u_name", "gl_dj",
       "gl_dzl", "gl_cbj", "g_name"},
      "select count(*) from tzb_goodslist indexed by ix_goodslist_flag_kdrq where gl_flag='cj'", 1);
}

// A database one step behind lacks the ledger's index by goods and salesman and the staff's by
// name: the upgrade makes them, the ledger's with the columns the salesman statistics sum, and
// the rows read through it.
TEST(Upgrade, PreviousSchemaGetsTheLedgerSalesmanIndex) {
  TestDb db;
  DropIndexIfExists("ix_goodslist_salesman", "tzb_goodslist");
  DropIndexIfExists("ix_user_name", "tzb_user");
  ExecSql("insert into tzb_goodslist (gl_flag, gl_kdrq, g_sn, u_name, ck_sn, gl_sl, gl_lr) values ('xs', '2026-12-01', "
          "'G1', '员工1', '100001', 2, 4.5)");
  SetMarker("2026-12-31");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_EQ(IndexColumns("tzb_goodslist", "ix_goodslist_salesman"),
            (QStringList{"g_sn", "u_name", "gl_flag", "gl_kdrq", "ck_sn", "g_name", "gl_sl", "gl_je", "gl_taxje", "gl_zje",
                         "gl_lr", "gl_zcb"}));
  EXPECT_EQ(QueryValue("select sum(gl_lr) from tzb_goodslist indexed by ix_goodslist_salesman where g_sn='G1'").toDouble(),
            4.5);
  EXPECT_EQ(IndexColumns("tzb_user", "ix_user_name"), QStringList{"u_name"});
}

// A database that a build of the walk index's first widening upgraded (marker 2026-12-24, later
// also 2026-12-25) keeps the narrow walk index and the goods-summary index beside it; the
// upgrade brings both to the description, and the summary index is gone.
TEST(Upgrade, DatabaseOfTheFirstWalkIndexWideningGetsTheCurrentIndexes) {
  for (const char* marker : {"2026-12-24", "2026-12-25"}) {
    SCOPED_TRACE(marker);
    TestDb db;
    DropIndexIfExists("ix_goodslist_walk", "tzb_goodslist");
    ExecSql("create index ix_goodslist_walk on tzb_goodslist (g_sn,ck_sn,gl_kdrq,id)");
    ExecSql("create index ix_goodslist_gsum on tzb_goodslist "
            "(g_sn,gl_flag,gl_kdrq,ghs_sn,ck_sn,gl_sl,gl_je,gl_zje,gl_taxje)");
    SetMarker(marker);
    ASSERT_NO_THROW(UpgradeDatabaseSchema());
    EXPECT_EQ(Marker(), CurrentSchemaDate());
    EXPECT_TRUE(IndexColumns("tzb_goodslist", "ix_goodslist_gsum").isEmpty());
    ExpectCurrentLayout();
  }
  // A walk index as described is not made again.
  TestDb db;
  SetMarker("2026-12-25");
  const qint64 schema = QueryValue("PRAGMA schema_version").toLongLong();
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(QueryValue("PRAGMA schema_version").toLongLong(), schema);
}

// The step that makes the walk index again stands or falls whole: when the index cannot be made
// (here the database refuses it), the step rolls back, the narrow index and the summary index
// are back, the marker stays, and the next run takes the step up again.
TEST(Upgrade, WalkIndexThatCannotBeMadeAgainFailsItsStep) {
  TestDb db;
  DropIndexIfExists("ix_goodslist_walk", "tzb_goodslist");
  ExecSql("create index ix_goodslist_walk on tzb_goodslist (g_sn,ck_sn,gl_kdrq,id)");
  ExecSql("create index ix_goodslist_gsum on tzb_goodslist (g_sn,gl_flag,gl_kdrq)");
  SetMarker("2026-12-25");
  sqlite3* h = *static_cast<sqlite3* const*>(F_DataModule->ADOConn().driver()->handle().constData());
  const auto refuseWalkIndex = [](void*, int action, const char* name, const char*, const char*, const char*) {
    return action == SQLITE_CREATE_INDEX && name && qstrcmp(name, "ix_goodslist_walk") == 0 ? SQLITE_DENY : SQLITE_OK;
  };
  sqlite3_set_authorizer(h, refuseWalkIndex, nullptr);
  EXPECT_ANY_THROW(UpgradeDatabaseSchema());
  sqlite3_set_authorizer(h, nullptr, nullptr);
  EXPECT_EQ(Marker(), "2026-12-25");
  EXPECT_EQ(IndexColumns("tzb_goodslist", "ix_goodslist_walk"), (QStringList{"g_sn", "ck_sn", "gl_kdrq", "id"}));
  EXPECT_EQ(IndexColumns("tzb_goodslist", "ix_goodslist_gsum"), (QStringList{"g_sn", "gl_flag", "gl_kdrq"}));

  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_TRUE(IndexColumns("tzb_goodslist", "ix_goodslist_gsum").isEmpty());
  ExpectCurrentLayout();
}

// The first login after an update reads the settings before the upgrade adds its columns, the
// main window reads them again afterwards: the second read sees every column, so the settings
// after the new ones (the costing method among them) are the database's.
TEST(Upgrade, SettingsReadAgainAfterTheUpgradeSeeTheNewColumns) {
  TestDb db;
  RebuildWithout("tzb_xtcs", {"cs_payhost"});
  ExecSql("update tzb_xtcs set cs_cs032='1', cs_posblur='1', cs_rgf='1', cs_cs012='1', cs_cs024='1', cs_cs027='1'");
  SetMarker("2026-12-16");
  Session().clear();
  LoadSystemParams();  // the login, before the upgrade
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  ExecSql("update tzb_xtcs set cs_payhost=?", {"pay.example.test"});
  LoadSystemParams();  // the main window
  const TSessionState& s = Session();
  EXPECT_EQ(s.PayGatewayHost, "pay.example.test");
  EXPECT_EQ(s.CostMethod, "1");
  for (const QString* v : {&s.ProductionReceiptEnabled, &s.LabourCostEnabled, &s.ShelfInfoEnabled,
                           &s.LabourCostIntoCost, &s.SyncCostOnSalesApproval})
    EXPECT_EQ(*v, "1");
  Session().clear();
}

// A database before the sales lines' goods indexes gains them.
TEST(Upgrade, PreviousSchemaGainsTheSalesLinesGoodsIndexes) {
  TestDb db;
  DropIndexIfExists("ix_lsxssp_gsn", "tzb_lsxssp");
  DropIndexIfExists("ix_xsthsp_gsn", "tzb_xsthsp");
  SetMarker("2026-12-24");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_EQ(IndexColumns("tzb_lsxssp", "ix_lsxssp_gsn"), (QStringList{"g_sn", "gl_djh", "ls_zsl", "ls_zje"}));
  EXPECT_EQ(IndexColumns("tzb_xsthsp", "ix_xsthsp_gsn"), (QStringList{"g_sn", "gl_djh", "th_zsl", "th_zje"}));
}

TEST(Upgrade, FailingStepIsUndoneWholeAndRetried) {
  TestDb db;
  UpgradeDatabaseSchema();
  // A receipt table without j_crk beside a sales table that already has ls_crk: the step of
  // 2021-01-18 fails at its second column.
  RebuildWithout("tzb_jhd", {"j_crk"});
  ExecSql("delete from tzb_fylx where fy_lx=?", {"应付工资"});
  SetMarker("2020-01-01");
  EXPECT_THROW(UpgradeDatabaseSchema(), DbError);
  EXPECT_FALSE(ColumnExists("tzb_jhd", "j_crk"));            // the failing step left nothing
  EXPECT_EQ(RowCount("tzb_fylx", "fy_lx='应付工资'"), 1);     // the steps before it stay done
  EXPECT_EQ(Marker(), "2021-01-17");

  // Once the cause is gone the next run takes up the failed step and finishes.
  RebuildWithout("tzb_lsxsd", {"ls_crk"});
  ExecSql("delete from tzb_fylx where fy_lx=?", {"应付工资"});
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_TRUE(ColumnExists("tzb_jhd", "j_crk"));
  EXPECT_EQ(RowCount("tzb_fylx", "fy_lx='应付工资'"), 0);  // 2020-10-14 did not run again
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  ExpectCurrentLayout();
}

TEST(Upgrade, FailureBetweenStepsOutOfDateOrderRetriesBoth) {
  TestDb db;
  UpgradeDatabaseSchema();
  // Step 2015-05-04 comes after 2015-05-05 in the list; when it fails, the marker must not
  // stay at 2015-05-05, or the failed step and the second step of 2015-05-05 would be skipped.
  RebuildWithout("tzb_jhsp", {"jh_bz"});  // the step adds jh_bz, then th_bz, which tzb_thsp has
  RebuildWithout("tzb_scrksp", {"sc_bz"});
  RebuildWithout("tzb_scjgdlb", {"jg_bz"});
  ExecSql("drop table tzb_bbgl");
  SetMarker("2015-05-01");
  EXPECT_THROW(UpgradeDatabaseSchema(), DbError);
  EXPECT_TRUE(ColumnExists("tzb_scrksp", "sc_bz"));
  EXPECT_FALSE(ColumnExists("tzb_jhsp", "jh_bz"));
  EXPECT_LT(Marker(), QString("2015-05-04"));
  EXPECT_GE(Marker(), QString("2015-05-01"));
  RebuildWithout("tzb_thsp", {"th_bz"});
  RebuildWithout("tzb_xsthsp", {"th_bz"});
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(RowCount("tzb_bbgl"), 249);
  ExpectCurrentLayout();
}

namespace {

// Every column that some step adds, by table: a database from before the first step.
const struct {
  const char* table;
  const char* columns;
} kAddedByTheSteps[] = {
    {"tzb_jhd", "j_status j_checker j_chkrq j_jsfs j_kmmc j_hkje j_fpno j_fpje j_yf j_bzf j_yffs "
                "ht_sn j_crk"},
    {"tzb_thd", "th_status th_checker th_chkrq th_jsfs th_kmmc th_fpno th_fpje th_hkje"},
    {"tzb_lsxsd", "ls_status ls_checker ls_chkrq ls_jsfs ls_kmmc ls_hkje ls_fpno ls_fpje ls_yf ls_bzf "
                  "ls_yffs ht_sn ls_zftype ls_transactionid ls_crk ls_lr"},
    {"tzb_xsthd", "th_status th_checker th_chkrq th_jsfs th_kmmc th_fpno th_fpje th_hkje th_lr"},
    {"tzb_scjgdpl", "a_name pl_flag jg_rksl id2 pl_wh"},
    {"tzb_wfshd", "ws_status ws_checker ws_chkrq ws_kmmc g_sn ws_dj ws_shbz ghs_sn ws_bz id2 ws_cb "
                  "ws_zcb"},
    {"tzb_planpl", "a_name pl_jgzsl"},
    {"tzb_goodslist", "gl_sqsl gl_sqje gl_pjjj gl_kc gl_kczje gl_checker gl_chkrq gl_note gl_je "
                      "gl_tax gl_taxdj gl_taxje gl_lsj gl_cbj gl_zcb gl_djh2 id2 gl_bz t_ddh gl_qxsl "
                      "gl_bz2"},
    {"tzb_tempspxf", "gl_djh2 t_zp rid"},
    {"tzb_xsthsp", "gl_djh2 th_je th_tax th_taxdj th_taxje th_zsl th_lsj dw_name g_sptm g_zhxs th_cbj "
                   "th_zcb id2 th_bz"},
    {"tzb_dbsp", "db_dj db_zje db_sj db_zsl dw_name g_sptm g_tmbz"},
    {"tzb_skin", "a_name"},
    {"tzb_lsxssp", "t_zp ls_je ls_tax ls_taxdj ls_taxje ls_lsj ls_cksl ls_zsl dw_name g_sptm g_zhxs "
                   "ls_cbj ls_zcb id2 ls_bz t_ddh t_jhrq t_yjrq ls_qxsl ls_cbj2 id3 ls_bz2 g_tmbz"},
    {"tzb_ckxx", "ck_aname ck_asn"},
    {"tzb_khxx", "kh_uname kh_usn kt_sn ck_sn ck_name"},
    {"tzb_goods", "g_sj1 g_sj2 g_sj3 g_sj4 g_sj5 g_lsj hj_name g_rgf g_zhxs dw_name2 g_sptm2 g_tssp "
                  "g_tsjf g_gdcbj g_tclr g_hyrdz"},
    {"tzb_kcsp", "kc_zsl kc_zcb"},
    {"tzb_kcpdsp", "kc_zsl id2"},
    {"tzb_ysyfk", "gl_djh2"},
    {"tzb_jhsp", "jh_je jh_tax jh_taxdj jh_taxje jh_rksl jh_zsl jh_dzl dw_name g_sptm id2 jh_qxsl "
                 "jh_bz gl_djh2 id3 jh_bz2 g_tmbz"},
    {"tzb_thsp", "th_je th_tax th_taxdj th_taxje th_zsl th_dzl dw_name g_sptm id2 th_bz gl_djh2"},
    {"tzb_wfjgd", "wf_cb wf_zcb wf_zzdh wf_bz wf_thsl id2 wf_pl wf_status wf_checker wf_chkrq"},
    {"tzb_zone", "z_jm"},
    {"tzb_scjgdlb", "jg_rksl id2 jg_zzdh jg_bz jg_rgf jg_zrgf pl_flag"},
    {"tzb_posxssp", "pos_zsl dw_name g_sptm g_zhxs pos_cbj pos_zcb pos_lsj t_zp g_tmbz"},
    {"tzb_rkd", "ghs_sn"},
    {"tzb_rksp", "rk_zsl dw_name g_sptm t_jhrq"},
    {"tzb_ckd", "kh_sn"},
    {"tzb_cksp", "ck_zsl dw_name g_sptm t_jhrq"},
    {"tzb_backup", "back_days"},
    {"tzb_poscs", "pos_kxjk"},
    {"tzb_plan", "jg_ddbh jg_khbh jg_status jg_checker jg_chkrq"},
    {"tzb_yyfy", "gl_djh fy_flag de_sn fy_kmmc fy_chk"},
    {"tzb_xjyh", "xj_ljje xj_chk"},
    {"tzb_planpd", "jg_ddbh"},
    {"tzb_xtcs", "cs_ht cs_rgf cs_sms cs_tax cs_zdzk cs_djrq cs_hcj cs_zjews cs_wxzf cs_mchid cs_key "
                 "cs_jews cs_bcqdy cs_cs001 cs_cs002 cs_cs003 cs_dysx cs_cs004 cs_cs005 cs_cs006 "
                 "cs_cs007 cs_cs008 cs_cs009 cs_cs010 cs_cs011 cs_cs012 cs_cs013 cs_cs014 cs_cs015 "
                 "cs_cs016 cs_cs017 cs_cs018 cs_cs019 cs_cs020 cs_hbfh cs_cs021 cs_cs022 cs_cs023 "
                 "cs_cs024 cs_cs025 cs_cs026 cs_cs027 cs_cs028 cs_cs029 cs_cs030 cs_cs031 cs_cs032 "
                 "cs_cs033"},
    {"tzb_htgl", "gl_djh a_name ht_fujian2 ht_fjname2 ht_fujian3 ht_fjname3"},
    {"tzb_smscs", "sms_cznote sms_xfnote"},
    {"tzb_smshy", "sms_rq sms_note"},
    {"tzb_bmlysp", "gl_djh2 id2 ly_hhsl ly_qxsl ly_zsl dw_name g_sptm g_zhxs"},
    {"tzb_bmlyd", "ly_flag ly_status ly_checker ly_chkrq"},
    {"tzb_posprint", "pp_kd"},
    {"tzb_posxsd", "pos_wxje pos_zftype pos_transactionid pos_zfbje"},
    {"tzb_hyxf", "gl_djh xf_wxje xf_zfbje xf_zlje xf_zsrq hs_zsfs hs_myje hs_zsje"},
    {"tzb_hyxx", "hy_zjf"},
    {"tzb_khjhsp", "jh_zje jh_sl2 jh_yj jh_yj2 jh_zj jh_ts jh_zzj jh_thyj jh_kmmc id2"},
    {"tzb_scrksp", "sc_bz"},
    {"tzb_user", "ck_sn ck_name u_jy u_tcfs u_zdlr u_tctxt"},
    {"tzb_khjh", "jh_flag"},
    {"tzb_fpdjb", "fp_kprq"},
    {"tzb_goodsclass", "gc_key"},
    {"tzb_jfsz", "jf_hyr jf_hyr1 jf_hyr2 jf_hyrmy1 jf_hyrmy2 jf_hyrzk"},
    {"tzb_tzbhz", "id2 ck_sn"},
    {"tzb_ysyfk_dj", "k_mlje"},
    {"tzb_company", "c_lxr c_note"},
    {"tzb_wfshlist", "id2"},
    {"tzb_goodstm", "g_tmbz"},
    {"tzb_goodstmp", "g_tmbz"},
    {"tzb_cgsp", "g_tmbz"},
    {"tzb_xssp", "g_tmbz"},
    {"tzb_tempspxf2", "g_tmbz"},
    {"tzb_admin", "a_pos a_jy a_jyt a_dbsn a_ip a_time"},
    {"tzb_hyczzs", "hs_zsfs hs_txt hs_myje"},
    {"tzb_gdzc", "zc_ms zc_sn zc_sccs zc_cfdd zc_bgr zc_zt zc_syr zc_sl zc_dj zc_czlv zc_czje zc_zjfs "
                 "zc_djrq zc_syrq zc_zjtxt zc_synx zc_bf zc_tm zc_fj zc_fjname zc_bz zc_zsl zc_jcsl "
                 "zc_bfsl zc_byjz zc_ljzj zc_byzj zc_ns zc_ys"},
    {"tzb_planlb", "jg_scsl g_tsjf id2 jg_bz"},
    {"tzb_plxx", "pl_flag pl_wh"},
    {"tzb_scjgdwshlb", "pl_flag"},
    {"tzb_scjgdwshpl", "pl_flag"},
    {"tzb_scjgdpltmp", "pl_flag"},
    {"tzb_ghsxx", "ck_sn ck_name"},
    {"tzb_wfjgdpl", "pl_wh"},
    {"tzb_wftzdpl", "pl_wh"},
    {"tzb_kcdbd", "db_status db_checker db_chkrq"},
    {"tzb_bsd", "bs_status bs_checker bs_chkrq"},
    {"tzb_byd", "by_status by_checker by_chkrq"},
    {"tzb_cfd", "cf_status cf_checker cf_chkrq"},
    {"tzb_kbd", "kb_status kb_checker kb_chkrq"},
    {"tzb_scjgd", "jg_status jg_checker jg_chkrq"},
    {"tzb_wftzd", "wt_status wt_checker wt_chkrq"},
    {"tzb_scrkd", "sc_status sc_checker sc_chkrq"},
};

}  // namespace

TEST(Upgrade, OldestDatabaseRunsEveryGuardedBlock) {
  TestDb db;
  Session().CurOperatorName = "zhou";
  ExecSql("insert into tzb_gdzc (zc_bh, zc_mc, zc_je, u_name) values ('ZC1','车床',9000,'老周')");
  ExecSql("insert into tzb_zone (z_name) values (?)", {" 华东 "});
  for (const auto& a : kAddedByTheSteps) {
    QStringList extra;
    if (QLatin1String(a.table) == QLatin1String("tzb_gdzc")) extra << "zc_ghs TEXT";  // an older column
    RebuildWithout(a.table, QString(a.columns).split(' '), extra);
  }
  ExecSql("update tzb_gdzc set zc_ghs=?", {"机床厂"});
  for (const char* t : {"tzb_ftpcs", "tzb_xshhd", "tzb_bbgl", "tzb_cfkbmb", "tzb_hyczzs", "tzb_email",
                        "tzb_planpltmp", "tzb_numeric", "tzb_cklist"})
    ExecSql(QStringLiteral("drop table %1").arg(t));
  SetMarker("");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  ExpectCurrentLayout({"tzb_gdzc.zc_ghs"});
  // The fixed assets in their new layout, numbered from their row key.
  EXPECT_EQ(QueryScalar("select zc_sn || '|' || zc_sccs || '|' || zc_syr || '|' || zc_synx || '|' || zc_zjtxt "
                        "from tzb_gdzc"),
            "100001|机床厂|老周|5|年限平均法");
  // Zones get their short codes.
  EXPECT_EQ(QueryScalar("select z_jm from tzb_zone where z_name=?", {" 华东 "}), "HD");
  const qint64 changes = Changes();
  UpgradeDatabaseSchema();
  EXPECT_EQ(Changes(), changes);
}

// A database one step behind has no unique index on the goods code. Where the stored codes are
// unique the step makes it; where codes repeat, it names them, leaves the index and finishes,
// and a later run makes it once the codes are put right.
TEST(Upgrade, GoodsCodeIndexIsMadeWhereTheCodesAreUnique) {
  TestDb db;
  auto indexed = [] { return !QueryScalar("select 1 from sqlite_master where name='ux_goods_gsn'").isEmpty(); };
  EXPECT_TRUE(indexed());
  ExecSql("drop index ux_goods_gsn");
  ExecSql("insert into tzb_goods (g_sn, g_name) values ('A1', '一'), ('A2', '二')");
  SetMarker("2026-12-28");
  {
    DialogScript s;
    ASSERT_NO_THROW(UpgradeDatabaseSchema());
    EXPECT_TRUE(s.shown().empty()) << s.lastText().toStdString();
  }
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_TRUE(indexed());
  EXPECT_THROW(ExecSql("insert into tzb_goods (g_sn, g_name) values ('A1', '三')"), DbError);
}

TEST(Upgrade, RepeatedGoodsCodesAreNamedAndTheIndexWaits) {
  TestDb db;
  ExecSql("drop index ux_goods_gsn");
  ExecSql("insert into tzb_goods (g_sn, g_name) values ('B1', '一'), ('B1', '二'), ('B2', '三'), ('B3', '四'), ('B3', '五')");
  SetMarker("2026-12-28");
  {
    DialogScript s;
    ASSERT_NO_THROW(UpgradeDatabaseSchema());
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_TRUE(s.lastText().contains("B1、B3")) << s.lastText().toStdString();
    EXPECT_FALSE(s.lastText().contains("B2"));
  }
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  EXPECT_TRUE(QueryScalar("select 1 from sqlite_master where name='ux_goods_gsn'").isEmpty());
  // Put right, the next start makes the index.
  ExecSql("update tzb_goods set g_sn='B4' where g_name='二'");
  ExecSql("update tzb_goods set g_sn='B5' where g_name='五'");
  {
    DialogScript s;
    ASSERT_NO_THROW(UpgradeDatabaseSchema());
    EXPECT_TRUE(s.shown().empty());
  }
  EXPECT_FALSE(QueryScalar("select 1 from sqlite_master where name='ux_goods_gsn'").isEmpty());
}

// A database one step behind has the till's receipt and line indexes on their numbers alone: the upgrade makes each again with the columns the point-of-sale reports read, keeps the
// rows readable through them, and a second run leaves them alone.
TEST(Upgrade, PreviousSchemaWidensTheTillReceiptIndexes) {
  struct Case {
    const char* table;
    const char* index;
    const char* column;
    QStringList columns;
  };
  const Case cases[] = {
      {"tzb_posxsd", "ix_posxsd_djh", "gl_djh", {"gl_djh", "pos_xsrq", "ck_sn", "pos_note"}},
      {"tzb_posxssp", "ix_posxssp_djh", "gl_djh", {"gl_djh", "g_sn", "pos_zsl", "pos_zje"}},
  };
  TestDb db;
  for (const Case& c : cases) {
    DropIndexIfExists(c.index, c.table);
    ExecSql(QStringLiteral("create index %1 on %2 (%3)").arg(c.index, c.table, c.column));
  }
  ExecSql("insert into tzb_posxsd (gl_djh, pos_xsrq, ck_sn, pos_note) values ('XS1', '2027-01-05 10:00:00', '100001', '')");
  ExecSql("insert into tzb_posxssp (gl_djh, g_sn, pos_zsl, pos_zje) values ('XS1', 'G1', 2, 7.5)");
  SetMarker("2027-01-01");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(Marker(), CurrentSchemaDate());
  for (const Case& c : cases) EXPECT_EQ(IndexColumns(c.table, c.index), c.columns) << c.index;
  EXPECT_EQ(QueryValue("select sum(pos_zje) from tzb_posxssp indexed by ix_posxssp_djh where gl_djh='XS1'").toDouble(), 7.5);
  EXPECT_EQ(QueryValue("select count(*) from tzb_posxsd indexed by ix_posxsd_djh where gl_djh='XS1'").toInt(), 1);
  SetMarker("2027-01-01");
  const qint64 schema = QueryValue("PRAGMA schema_version").toLongLong();
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(QueryValue("PRAGMA schema_version").toLongLong(), schema);
}

// The upgrade's opening rows carry the stock that the rows before them made: a document dated
// before them, posted after the upgrade, moves the stock by its own quantity only, however far
// back it lies, and the books still add up.
TEST(Upgrade, BackdatedPostingBeforeTheOpeningRowsCountsTheOldRowsOnce) {
  PostingDb db;
  Session().CurOperatorName = "zhou";
  Session().CurRoleSn = "100001";
  MakeOlderDatabase();
  // Only the goods and its stock stay, with two rows of older data that made the stock of 4.
  for (const char* t : {"tzb_jhd", "tzb_jhsp", "tzb_lsxsd", "tzb_lsxssp", "tzb_rkd", "tzb_rksp", "tzb_ckd", "tzb_cksp",
                        "tzb_dbsp", "tzb_wfshd", "tzb_goodslist"})
    ExecSql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
  ExecSql("delete from tzb_kcsp where ck_sn<>'100001' or g_sn<>'G1'");
  ExecSql("update tzb_goods set g_kc=4");
  ExecSql("update tzb_kcsp set kc_cbj=2.5");
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, g_sn, ck_sn, gl_kdrq, gl_dj, gl_sl, gl_je, a_name) values "
          "('qc','','G1','100001','2013-04-01',2.5,6,15,'li'), ('qc','','G1','100001','2013-06-01',2.5,-2,-5,'li')");
  ASSERT_NO_THROW(UpgradeDatabaseSchema());
  EXPECT_EQ(CheckLedgers().join('\n'), "");
  db.addSupplier("S1", "乙工厂");
  const auto stockRow = [] { return Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); };
  const auto ledger = [] {
    return Num("select gl_kc from tzb_goodslist where g_sn='G1' and ck_sn='100001' order by gl_kdrq desc, id desc "
               "limit 1");
  };
  ASSERT_EQ(stockRow(), 4.0);
  ASSERT_EQ(ledger(), 4.0);
  for (const char* date : {"2013-07-01", "2013-05-01", "2013-03-01"}) {
    SCOPED_TRACE(date);
    const double before = stockRow();
    DocHead h;
    h.no = QStringLiteral("CJ%1").arg(QString::fromLatin1(date).remove('-'));
    h.date = date;
    h.partner = "S1";
    h.due = h.paid = 25;
    ASSERT_EQ(ApprovePurchaseReceipt(db.saveReceipt(h, {{"G1", 10, 2.5}}), "admin"), h.no);
    EXPECT_EQ(stockRow(), before + 10);
    EXPECT_EQ(ledger(), stockRow());
    EXPECT_EQ(CheckLedgers().join('\n'), "");
  }
  // The stock check's rebuild takes the opening rows away: the older rows then count again, from
  // the first of them, and the ledger still ends at the stock.
  RebuildStockFigures("2025-01-01", "-1");
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_flag='qc' and ghs_name='期初结转'"), 0);
  EXPECT_EQ(ledger(), stockRow());
  EXPECT_EQ(CheckLedgers().join('\n'), "");
}
