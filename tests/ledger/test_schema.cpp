/*
 * Checks the schema description and the databases built from it, from parsing and default tokens
 * through single tables to all 204 tables with their columns, indexes and default rows. The last
 * tests take a database with user rows and check what recreating, resetting and clearing leave
 * behind. Expected row counts and the tables a reset keeps are written out here, independently of
 * the description, so a schema change has to be repeated in them. Tests using TestDb db(false)
 * create their tables themselves, while a plain TestDb db already has them. AddUserRows supplies
 * the used state that the last two tests start from.
 */
#include "common/testdb.h"

#include "base/productinfo.h"
#include "ledger/schema.h"
#include "ledger/schemadump.h"
#include "platform/apperror.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>

TEST(SchemaMachinery, ParsesDescriptionsAndRejectsBadOnes) {
  auto ts = ParseSchemaText(
      "table tzb_a\ncol id Counter\ncol a_x varchar (4)\ncol a_n numeric(28,8)\n"
      "defaults a_x\ta_n\nrow \"ab\"\t1.5\nrow empty\tempty\nend\n");
  ASSERT_EQ(ts.size(), 1);
  // The blank between varchar and its length in the text above must not hide the 4.
  EXPECT_EQ(ts[0].columns[1].length, 4);
  EXPECT_EQ(ts[0].columns[2].kind, ColKind::Numeric);
  // Each of these three texts breaks one rule: a default for an undeclared column, a table without
  // its id Counter column, and an unknown column type.
  EXPECT_THROW(ParseSchemaText("table t\ncol id Counter\ndefaults nosuch\nend\n"), AppError);
  EXPECT_THROW(ParseSchemaText("table t\ncol a int\nend\n"), AppError);
  EXPECT_THROW(ParseSchemaText("table t\ncol id Counter\ncol a blob\nend\n"), AppError);
}

TEST(SchemaMachinery, DefaultTokens) {
  ColumnDesc text = MakeColumn("x", "nvarchar (64)");
  ColumnDesc num = MakeColumn("n", "int");
  EXPECT_EQ(DefaultTokenValue("empty", text), QVariant(QString()));
  // An empty text is stored as an empty text, not as NULL.
  EXPECT_FALSE(DefaultTokenValue("empty", text).toString().isNull());
  EXPECT_FALSE(DefaultTokenValue("\"\"", text).toString().isNull());
  // The same token depends on the column: empty means an empty string for text but NULL for a
  // number.
  EXPECT_TRUE(DefaultTokenValue("empty", num).isNull());
  // Inside a quoted token a doubled quote stands for one, so "a""b" becomes a"b.
  EXPECT_EQ(DefaultTokenValue("\"a\"\"b\"", text).toString(), "a\"b");
  // A name in braces is replaced by the product setting and joined directly to the quoted text
  // after it.
  EXPECT_EQ(DefaultTokenValue("{ProductBrand}\"旗舰店\"", text).toString(), GetProductInfo().ProductBrand + "旗舰店");
  EXPECT_EQ(DefaultTokenValue("12", num).toLongLong(), 12);
}

TEST(SchemaMachinery, XtcsDefaultRow) {
  TestDb db(false);
  CreateXtcsTable();
  EXPECT_EQ(RowCount("tzb_xtcs"), 1);
  TQuery& q = OpenSelect("select * from tzb_xtcs");
  EXPECT_EQ(q.fieldCount(), 101);
  EXPECT_EQ(q.text("cs_employdate"), "");
  EXPECT_EQ(q.text("cs_cbjs"), "2");
  EXPECT_EQ(q.text("cs_xsws"), "2");
  EXPECT_EQ(q.text("cs_hbfh"), "￥");
  EXPECT_EQ(q.text("cs_cgdj"), "2");
  // These are the bit columns that start at 1; the loop below demands 0 of every other bit column,
  // so a new one that starts switched on must be added here.
  const QStringList on = {"cs_xgdj", "cs_kc", "cs_spbh", "cs_poshooktoday", "cs_employ",
                          "cs_activate", "cs_cs013", "cs_posrq"};
  const TableDesc* t = FindTableDesc("tzb_xtcs");
  // The loop dereferences t, so a missing description has to stop the test.
  ASSERT_TRUE(t);
  for (const ColumnDesc& c : t->columns) {
    if (c.declared != "bit") continue;
    EXPECT_EQ(q.text(c.name), on.contains(c.name) ? "1" : "0") << c.name.toStdString();
  }
}

TEST(SchemaMachinery, LengthsAreEnforcedAndTextComparesWithoutCase) {
  TestDb db(false);
  CreateAdminTable();
  // The query asks for ADMIN and gets the stored spelling back, so only the comparison ignores
  // case.
  EXPECT_EQ(QueryScalar("select a_name from tzb_admin where a_name=?", {"ADMIN"}), "admin");
  // Nine characters are refused and the eight of the next line accepted, so the limit is
  // inclusive. SQLite itself does not enforce a declared text length, so the check has to come
  // from the way the table is created.
  EXPECT_THROW(ExecSql("insert into tzb_admin (a_sn) values (?)", {"123456789"}), DbError);
  EXPECT_NO_THROW(ExecSql("insert into tzb_admin (a_sn) values (?)", {"12345678"}));
}

TEST(SchemaMachinery, RecreatingKeepsOneSetOfDefaults) {
  TestDb db(false);
  CreateRoleTable();
  ExecSql("insert into tzb_role (r_sn, r_name) values ('100002', 'x')");
  CreateRoleTable();
  // The second creation removes the added role and leaves one default row, not two.
  EXPECT_EQ(RowCount("tzb_role"), 1);
  EXPECT_EQ(QueryScalar("select cggl from tzb_role").size(), 60);
}

// ---------------------------------------------------------------- whole schema

namespace {

// Tables with default rows and how many each gets.
const QMap<QString, int>& ExpectedDefaultRows() {
  // A table missing from this map is expected to be empty, because DefaultRowsOf turns a missing
  // key into 0.
  static const QMap<QString, int> m = {
      {"tzb_goodsclass", 2}, {"tzb_goods", 1},    {"tzb_color", 2},    {"tzb_dw", 2},       {"tzb_ggxh", 2},
      {"tzb_hjxx", 1},       {"tzb_import", 59},  {"tzb_ckxx", 2},     {"tzb_ghsxx", 1},    {"tzb_ghstype", 3},
      {"tzb_ghsjsfs", 4},    {"tzb_khxx", 1},     {"tzb_khtype", 6},   {"tzb_zone", 3},     {"tzb_user", 1},
      {"tzb_dept", 5},       {"tzb_xtcs", 1},     {"tzb_admin", 1},    {"tzb_role", 1},     {"tzb_company", 1},
      {"tzb_email", 1},      {"tzb_skin", 1},     {"tzb_txdisp", 1},   {"tzb_mryt", 16},    {"tzb_kdgs", 23},
      {"tzb_fd", 1},         {"tzb_bbgl", 249},   {"tzb_xjyh", 3},     {"tzb_yhzh", 3},     {"tzb_fylx", 5},
      {"tzb_gdzclb", 1},     {"tzb_gdzccs", 5},   {"tzb_poscs", 1},    {"tzb_posprint", 1}, {"tzb_gnb", 11},
      {"tzb_posfont", 1},    {"tzb_hyxx", 1},     {"tzb_hyfl", 2},     {"tzb_jfsz", 1},     {"tzb_fkfs", 2},
      {"tzb_hyyh", 1},       {"tzb_hyzdy", 6},    {"tzb_tmdy", 1}};
  return m;
}

// The 25 tables whose rows ResetBusinessTables keeps.
const QStringList& KeptByReset() {
  // The order is free, since both lists are sorted before they are compared, but a name entered
  // twice would break the count of 25.
  static const QStringList l = {
      "tzb_skin",  "tzb_goodsclass", "tzb_goods", "tzb_color",   "tzb_dw",     "tzb_ggxh",   "tzb_ckxx",
      "tzb_kcsp",  "tzb_ghsxx",      "tzb_ghstype", "tzb_zone",  "tzb_khxx",   "tzb_khtype", "tzb_user",
      "tzb_admin", "tzb_company",    "tzb_hyfl",  "tzb_hyxx",    "tzb_hyjbxx", "tzb_posprint", "tzb_gnb",
      "tzb_posfont", "tzb_role",     "tzb_mryt",  "tzb_xtcs"};
  return l;
}

// The storage class a declared type must get in the database.
QString TypeClass(const QString& declared) {
  // Blanks are removed and case is ignored, so "nvarchar (64)" becomes "nvarchar(64)" and is
  // recognised by the "char(" in it.
  const QString d = declared.toLower().remove(QLatin1Char(' '));
  if (d == "counter" || d == "int" || d == "integer" || d == "bit") return "INTEGER";
  if (d.startsWith("numeric")) return "NUMERIC";
  if (d == "text" || d.contains("char(")) return "TEXT";
  // An unrecognised type gives a text that matches no storage class, so the column comparison
  // fails and names the type.
  return "unknown " + declared;
}

int DefaultRowsOf(const QString& table) { return ExpectedDefaultRows().value(table, 0); }

}  // namespace

TEST(Schema, CreateAllTablesBuildsEveryDescribedTable) {
  TestDb db(false);
  CreateAllTables();
  const QStringList tables = DatabaseTables();
  // With equal counts here and every described table found in the loop, the database cannot hold a
  // table that is not described.
  ASSERT_EQ(tables.size(), 204);
  ASSERT_EQ(SchemaTables().size(), 204);
  int numeric = 0;
  QSet<QString> numericTables;
  for (const TableDesc& t : SchemaTables()) {
    SCOPED_TRACE(t.name.toStdString());
    ASSERT_TRUE(tables.contains(t.name));
    QStringList expected;
    for (const ColumnDesc& c : t.columns) {
      // Each entry is name and storage class, such as "id INTEGER"; the whole list is compared at
      // once, so the order of the columns is checked as well.
      expected << c.name + ' ' + TypeClass(c.declared);
      // Only this exact spelling is counted, so a numeric column of another precision does not
      // enter the 709.
      if (c.declared == "numeric(28,8)") {
        ++numeric;
        numericTables.insert(t.name);
      }
    }
    EXPECT_EQ(DatabaseColumns(t.name, true), expected);
    EXPECT_EQ(QueryScalar("select name from pragma_table_info(?) where pk=1", {t.name}), "id");
    // The comparison is of ordered lists, so an index with the right columns in another order
    // fails.
    for (const IndexDesc& ix : t.indexes) EXPECT_EQ(IndexColumns(t.name, ix.name), ix.columns) << ix.name.toStdString();
    EXPECT_EQ(RowCount(t.name), DefaultRowsOf(t.name));
  }
  // The amounts, prices, rates and quantities of the schema.
  EXPECT_EQ(numeric, 709);
  EXPECT_EQ(numericTables.size(), 138);
  EXPECT_EQ(RowCount("tzb_posfont"), 1);
  EXPECT_EQ(RowCount("tzb_poskx"), 0);
}

TEST(Schema, IndexesServeTheLedgerWalksAndLookups) {
  TestDb db;
  // The order of the columns matters, because an index helps a lookup only through its leading
  // columns. The one on g_sn, ck_sn, gl_kdrq, id also satisfies the need for g_sn alone, but would
  // not serve a search by ck_sn.
  const struct {
    const char* table;
    QStringList columns;
  } needed[] = {
      {"tzb_goods", {"g_sn"}},
      {"tzb_goods", {"g_sptm"}},
      {"tzb_goodslist", {"g_sn", "ck_sn", "gl_kdrq", "id"}},
      {"tzb_goodslist", {"gl_djh"}},
      {"tzb_ysyfk", {"k_ghskh", "k_type", "k_rq", "id"}},
      {"tzb_xjyh", {"xj_kmmc", "xj_rq", "id"}},
      {"tzb_kcsp", {"g_sn", "ck_sn"}},
      {"tzb_kcjs", {"js_rq", "ck_sn"}},
      {"tzb_jhd", {"j_sn"}},
      {"tzb_jhsp", {"j_sn"}},
      {"tzb_lsxsd", {"gl_djh"}},
      {"tzb_lsxssp", {"gl_djh"}},
      {"tzb_xsthsp", {"gl_djh"}},
      {"tzb_thsp", {"gl_djh"}},
      {"tzb_kcpdsp", {"gl_djh"}},
      {"tzb_scjgdpl", {"gl_djh"}},
      {"tzb_bmlysp", {"gl_djh"}},
      {"tzb_posxssp", {"gl_djh"}},
      {"tzb_cklist", {"gl_djh2"}},  // the FIFO matches against a receipt's layers
  };
  for (const auto& n : needed) {
    // One table may have several indexes, so all its names are gathered and one match is enough.
    TQuery& q = OpenSelect("select name from sqlite_master where type='index' and tbl_name=?", {n.table});
    QStringList names;
    for (; !q.eof(); q.next()) names << q.text("name");
    bool found = false;
    // An index whose leading columns are these serves the lookup (it may carry more).
    for (const QString& ix : names) found = found || IndexColumns(n.table, ix).mid(0, n.columns.size()) == n.columns;
    EXPECT_TRUE(found) << n.table << " (" << n.columns.join(',').toStdString() << ")";
  }
  // A walk of the stock ledger is answered from its index, without sorting.
  TQuery& plan = OpenSelect(
      "explain query plan select gl_kc from tzb_goodslist where g_sn=? and ck_sn=? and gl_kdrq>=? "
      "order by gl_kdrq, id",
      {"1", "100001", "2024-01-01"});
  QString detail;
  for (; !plan.eof(); plan.next()) detail += plan.text("detail") + "\n";
  // gl_kc is not among the columns needed from the index, so SQLite still visits the table and
  // reports USING INDEX. An index that also held gl_kc would be reported as USING COVERING INDEX,
  // which this text does not match.
  EXPECT_TRUE(detail.contains("USING INDEX")) << detail.toStdString();
  // SQLite names a temporary B-tree when it has to sort. Here g_sn and ck_sn are fixed by
  // equality, so the index already delivers the rows by gl_kdrq and id.
  EXPECT_FALSE(detail.contains("TEMP B-TREE")) << detail.toStdString();
}

TEST(Schema, DefaultRowValues) {
  TestDb db;
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  // The pseudo item of discount and round-off lines.
  TQuery& g = OpenSelect("select * from tzb_goods");
  EXPECT_EQ(g.text("g_sn"), "00000000");
  EXPECT_EQ(g.text("g_name"), "优惠商品");
  EXPECT_EQ(g.text("g_bz"), "在销售或进货有优惠时,平衡商品总额!");
  EXPECT_EQ(g.text("g_jy"), "1");
  EXPECT_EQ(g.text("ghs_sn"), "100001");
  EXPECT_EQ(g.text("gc_cid"), "2");
  EXPECT_EQ(g.text("g_dzll"), "1");
  EXPECT_EQ(g.text("g_zhxs"), "1");
  EXPECT_TRUE(g.field("g_tssp").isNull());  // "every other column null"
  EXPECT_TRUE(g.field("g_sptm2").isNull());
  EXPECT_EQ(g.field("g_sccs").toString(), "");  // empty, not null
  EXPECT_FALSE(g.field("g_sccs").isNull());

  // Three opening rows of the cash journal, dated the day of creation, in account order.
  TQuery& x = OpenSelect("select * from tzb_xjyh order by id");
  const QStringList accounts = {"现金", "工行帐号", "建行帐号"};
  const QStringList notes = {"现金期初数", "工行期初数", "建行期初数"};
  // x moves on together with i, so row i is compared with the account and the note at the same
  // position.
  for (int i = 0; i < 3; ++i, x.next()) {
    EXPECT_EQ(x.text("xj_rq"), today);
    EXPECT_EQ(x.text("xj_kmmc"), accounts[i]);
    EXPECT_EQ(x.text("xj_note"), notes[i]);
    EXPECT_EQ(x.text("xj_dlx"), "期初金额");
    EXPECT_EQ(x.text("xj_chk"), "1");
    EXPECT_EQ(x.text("a_name"), "admin");
    EXPECT_EQ(x.text("gl_djh"), "");
    EXPECT_EQ(x.num("xj_je"), 0.0);
  }
  // The blank at the end belongs to the stored value.
  EXPECT_EQ(QueryScalar("select yh_type from tzb_yhzh where yh_sn='100002'"), "工行合计 ");

  // Company and receipt texts from the product settings.
  TQuery& c = OpenSelect("select * from tzb_company");
  // The expected texts are read from the same product settings, so a change of those settings does
  // not break the test.
  EXPECT_EQ(c.text("c_name"), GetProductInfo().ProductCompany);
  EXPECT_EQ(c.text("c_jc"), GetProductInfo().ProductBrandSoftware);
  EXPECT_EQ(c.text("c_tele"), GetProductInfo().ProductPhone);
  EXPECT_EQ(c.text("c_address"), "系统设置---系统设置，修改公司信息资料");
  const QString brand = GetProductInfo().ProductBrand;
  EXPECT_EQ(QueryScalar("select fd_name from tzb_fd"), brand + "旗舰店");
  TQuery& p = OpenSelect("select * from tzb_posprint");
  EXPECT_EQ(p.text("pp_bt1"), brand + "旗舰店");
  EXPECT_EQ(p.text("pp_jz1"), "欢迎使用" + brand + "tzb");
  EXPECT_EQ(p.text("pp_jz2"), "管理软件 " + brand + "是专家");
  EXPECT_EQ(QueryScalar("select tm_foot from tzb_tmdy"), brand + "软件脚注");

  // Lists whose order matters: import catalogue, report catalogue, couriers, hotkeys, tips.
  auto at = [](const QString& sql, int row) {
    TQuery& q = OpenSelect(sql + " order by id limit 1 offset ?", {row});
    QStringList vals;
    for (int i = 0; i < q.fieldCount(); ++i) vals << q.text(q.fieldName(i));
    return vals.join('|');
  };
  EXPECT_EQ(at("select i_fieldid, i_fieldname, i_tablename from tzb_import", 0), "g_sn|商品编码|tzb_goods");
  EXPECT_EQ(at("select i_fieldid, i_fieldname, i_tablename from tzb_import", 21), "ghs_name|供货商名称|tzb_ghsxx");
  // Row 58 is the last of the 59, so together with rows 0 and 21 it would reveal a shifted or
  // shortened list. The report catalogue is probed the same way, its last row being 248 of 249.
  EXPECT_EQ(at("select i_fieldid, i_fieldname, i_tablename from tzb_import", 58), "db_sl|数量|tzb_dbsp");
  EXPECT_EQ(at("select b_sn, b_lx, b_lxmc, b_name, b_file from tzb_bbgl", 0),
            "100001|0|进货管理|采购进货单|cgjh.fr3");
  EXPECT_EQ(at("select b_sn, b_lx, b_lxmc, b_name, b_file from tzb_bbgl", 50),
            "200029|1|销售管理|往来账务客户地区统计|wlzwkhtype.fr3");
  EXPECT_EQ(at("select b_sn, b_lx, b_lxmc, b_name, b_file from tzb_bbgl", 248),
            "900012|8|生产计划|生产计划查询配料明细表|scjhplmxb.fr3");
  // The catalogue lists this report file twice, so b_file is not a unique key.
  EXPECT_EQ(RowCount("tzb_bbgl", "b_file='spxsphzone.fr3'"), 2);
  EXPECT_EQ(at("select kg_sn, kg_name from tzb_kdgs", 17), "1018|远成快运");
  EXPECT_EQ(at("select kg_sn, kg_name from tzb_kdgs", 22), "1023|联合快递");
  EXPECT_EQ(at("select gn_name, gn_jz from tzb_gnb", 0), "付款结账|187");
  EXPECT_EQ(at("select gn_name, gn_jz from tzb_gnb", 10), "设为赠品|123");
  EXPECT_EQ(RowCount("tzb_mryt", "mr_state='0' and mr_rq='2011-1-1'"), 16);
  EXPECT_EQ(at("select mr_ts from tzb_mryt", 10), "系统对商品成本价，采用加权平均算法! ");
  EXPECT_TRUE(at("select mr_ts from tzb_mryt", 13).startsWith("在\"tzb统计\"功能中，"));

  // Parties and operators.
  EXPECT_EQ(QueryScalar("select cggl from tzb_role where r_sn='100001'"), QString(60, '1'));
  EXPECT_EQ(QueryScalar("select qtcz from tzb_role where r_sn='100001'"), QString(60, '1'));
  EXPECT_EQ(at("select a_sn, a_name, r_sn, a_pwd, a_pos from tzb_admin", 0), "100001|admin|100001||1");
  // The lists of names and numbers end in a comma even with a single entry.
  EXPECT_EQ(at("select ck_sn, ck_name, ck_aname, ck_asn, ck_default from tzb_ckxx", 1),
            "100002|配料仓库|admin,|100001,|0");
  EXPECT_EQ(at("select kh_sn, kh_name, kh_uname, kh_usn, kt_sn, ck_sn, ck_name from tzb_khxx", 0),
            "100001|普通客户|默认员工,|100001,|1000|-1|所有仓库");
  EXPECT_EQ(at("select hy_sn, hy_bh, hy_name from tzb_hyxx", 0), "100001|0000|无卡客户");
  EXPECT_EQ(QueryScalar("select font_size from tzb_posfont"), "14");
}

namespace {

// Puts one user row into every table (and user values into the goods pseudo item).
void AddUserRows() {
  // Every column takes its database default here, which leaves g_sn and a_name NULL in the new
  // rows; the updates below find them by that.
  for (const QString& t : AllTablesInOrder()) ExecSql("insert into " + t + " default values");
  // Without a condition this also changes the pseudo item, so a later test can see whether its
  // values are put back.
  ExecSql("update tzb_goods set g_kc=?, ghs_sn=?", {7, "100009"});
  // The pseudo item has its number already, so only the row just added is renamed.
  ExecSql("update tzb_goods set g_sn=?, g_name=? where g_sn is null", {"10000001", "用户商品"});
  // tzb_kcsp has no default rows, so this touches only the row added above.
  ExecSql("update tzb_kcsp set g_sn=?, ck_sn=?, kc_sl=?", {"10000001", "100001", 7});
  ExecSql("update tzb_admin set a_name=? where a_name is null", {"zhang"});
}

}  // namespace

TEST(Schema, CreateAllTablesOnUsedDatabaseGivesTheNewDatabase) {
  QMap<QString, QStringList> fresh;
  {
    // The inner scope ends this database before the used one is opened.
    TestDb db(false);
    CreateAllTables();
    fresh = DumpAllTables();
  }
  TestDb db;
  AddUserRows();
  // TestDb has already built the tables, so this second creation runs over tables that hold user
  // rows.
  CreateAllTables();
  const QMap<QString, QStringList> again = DumpAllTables();
  ASSERT_EQ(again.keys(), fresh.keys());
  for (const QString& t : fresh.keys()) EXPECT_EQ(again[t], fresh[t]) << t.toStdString();
  // The added operator zhang is gone, although a reset would have kept him.
  EXPECT_EQ(QueryScalar("select group_concat(a_name) from tzb_admin"), "admin");
}

TEST(Schema, ResetKeepsTheTwentyFiveTablesAndClearEmptiesStock) {
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "ClearBusinessData" : "ResetBusinessTables");
    TestDb db;
    AddUserRows();
    QMap<QString, int> before;
    // The counts are taken after the user rows went in, so a table that is kept must still include
    // its user row.
    for (const QString& t : AllTablesInOrder()) before[t] = RowCount(t);
    clear ? ClearBusinessData() : ResetBusinessTables();
    // Keeping the stock rows, the reset opens them: an opening row each, the current month's rows
    // from them, and the warehouses' rows of the pseudo goods that the month rows need.
    const QStringList opened = {"tzb_goodslist", "tzb_kcjs", "tzb_kcsp"};
    for (const QString& t : AllTablesInOrder()) {
      if (!clear && opened.contains(t)) continue;
      // tzb_kcsp is the one table the two operations treat differently: the reset keeps its rows
      // and the clearing empties it.
      const bool kept = KeptByReset().contains(t) && !(clear && t == "tzb_kcsp");
      // A table that is not kept falls back to its default rows, not to nothing.
      EXPECT_EQ(RowCount(t), kept ? before[t] : DefaultRowsOf(t)) << t.toStdString();
    }
    EXPECT_EQ(RowCount("tzb_goods"), 2);
    // AddUserRows put 100009 into both goods, and neither may still show it.
    EXPECT_EQ(RowCount("tzb_goods", "ghs_sn<>'100001'"), 0);
    // The goods row survives both operations, but its stock of 7 survives only the reset.
    EXPECT_EQ(RowCount("tzb_goods", "g_kc=7 and g_name='用户商品'"), clear ? 0 : 1);
    EXPECT_EQ(RowCount("tzb_goodslist"), clear ? 0 : 1);
    // The single stock row of 7 becomes one opening row of 7 in the ledger; after a clearing there
    // is no stock to open.
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_flag='qc' and gl_sl=7 and g_sn='10000001'"), clear ? 0 : 1);
    EXPECT_EQ(RowCount("tzb_kcsp", "g_sn<>'00000000'"), clear ? 0 : 1);
    EXPECT_EQ(RowCount("tzb_goods", "g_name='用户商品'"), 1);
    EXPECT_EQ(RowCount("tzb_admin", "a_name='zhang'"), 1);
    EXPECT_EQ(RowCount("tzb_kcsp", "kc_sl=7"), clear ? 0 : 1);
    // tzb_kdgs is not kept, so the row added by AddUserRows is gone and the 23 defaults are back.
    EXPECT_EQ(RowCount("tzb_kdgs"), 23);
  }
  EXPECT_EQ(KeptByReset().size(), 25);
  // The program's own list must name the same tables as the one written here, so a table added to
  // one has to be added to the other.
  QStringList kept = TablesKeptByReset();
  QStringList expected = KeptByReset();
  kept.sort();
  expected.sort();
  EXPECT_EQ(kept, expected);
}
