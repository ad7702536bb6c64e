/*
 * Runs the statements that BuildPrintLinesSql makes for the lines of a printed document and checks
 * the rows they deliver. A test inserts rows for a document number, Open passes the number and a
 * kind code to the builder and runs the resulting text with its parameters, and the test reads the
 * query directly or through Column. The builder also depends on shared session settings for line
 * order and lines per page, so these must be set before Open. Building is not free of effects: it
 * can write a log row, which the log test counts separately from running the statement.
 */
#include "platform/apperror.h"
#include "print/printlines.h"
#include "printfixture.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

// Goods A001, B002 and C003, their classes and warehouse 02 are not inserted in these tests; they
// come with the PrintTest base. Changing their names or classes there breaks the expected texts
// and sort orders here.
class PrintLinesTest : public PrintTest {
protected:
  // Opens the statement and returns the query; the caller reads rows and columns.
  static TQuery Open(const QString& number, const QString& kind) {
    const TPrintSql s = BuildPrintLinesSql(number, kind);
    TQuery q;
    OpenQuery(q, s.sql, s.params);
    return q;
  }

  // Walks the whole result and then returns to the first row, so a test can mix Column with direct
  // reads such as num or text, which look at the current row. An empty result gives an empty list.
  static QStringList Column(TQuery& q, const QString& field) {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << VariantText(q.field(field));
    q.first();
    return out;
  }

  // A sale of n lines; line i sells goods A001/B002/C003 in turn.
  static void SaleOfLines(const QString& no, int n) {
    Sale(no, 0, 1);
    // The cycle starts with C003, so entry order differs from code order and a sort by code is
    // visible. The quantity is i + 1 and so records the entry position: of 23 lines, A001 falls on
    // i = 1, 4, ... 22, which is 8 lines.
    const char* goods[] = {"C003", "A001", "B002"};
    for (int i = 0; i < n; ++i)
      Insert("tzb_lsxssp", {{"gl_djh", no}, {"g_sn", goods[i % 3]}, {"ls_sl", i + 1}, {"ls_dj", 1},
                            {"ls_je", i + 1}, {"ls_taxdj", 1}, {"ls_dzl", 1}, {"a_name", "admin"}});
  }
};

// A statement for every kind: its lines, with the columns the templates print.
TEST_F(PrintLinesTest, EveryKindSelectsItsLinesAndColumns) {
  Insert("tzb_jhsp", {{"j_sn", "CJ1"}, {"g_sn", "A001"}, {"jh_sl", 2}});
  Insert("tzb_jhsp", {{"j_sn", "CJ1"}, {"g_sn", ""}, {"jh_sl", 9}});  // no goods: left out
  Insert("tzb_thsp", {{"gl_djh", "CT1"}, {"g_sn", "A001"}, {"th_sl", 1}});
  Insert("tzb_xsthsp", {{"gl_djh", "XT1"}, {"g_sn", "B002"}, {"th_sl", 1}});
  Insert("tzb_xshhsp", {{"gl_djh", "XH1"}, {"g_sn", "B002"}, {"ls_sl", 1}});
  Insert("tzb_cgsp", {{"gl_djh", "CD1"}, {"g_sn", "A001"}, {"jh_sl", 1}});
  Insert("tzb_xssp", {{"gl_djh", "XD1"}, {"g_sn", "A001"}, {"ls_taxdj", 10}, {"ls_dzl", 0.9}});
  // A zero discount factor keeps a line off the order print, so XD1 has two stored lines but its
  // case expects one row.
  Insert("tzb_xssp", {{"gl_djh", "XD1"}, {"g_sn", "B002"}, {"ls_taxdj", 10}, {"ls_dzl", 0}});
  Insert("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "A001"}, {"db_sl", 1}});
  // Scrap and surplus lines store their values under bs_ and by_ names. Their statements rename
  // both sets to sl, dj, zje and dnote, so the BS and BY cases below expect the same columns.
  Insert("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "A001"}, {"bs_sl", 2}, {"bs_dj", 3}, {"bs_zje", 6}, {"bs_note", "碎"}});
  Insert("tzb_bysp", {{"gl_djh", "BY1"}, {"g_sn", "A001"}, {"by_sl", 4}, {"by_dj", 1}, {"by_zje", 4}});
  Insert("tzb_cfsp", {{"gl_djh", "CF1"}, {"g_sn", "A001"}, {"ck_sn", "02"}, {"cf_sl", 1}});
  Insert("tzb_kbsp", {{"gl_djh", "KB1"}, {"g_sn", "A001"}, {"ck_sn", "01"}, {"kb_sl", 1}});
  Insert("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "A001"}, {"pd_sl", 8}, {"kc_sl", 10}});
  Insert("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "B002"}, {"pd_sl", 5}, {"kc_sl", 3}});
  Insert("tzb_khjhsp", {{"gl_djh", "JH1"}, {"g_sn", "A001"}, {"jh_sl", 1}});
  Insert("tzb_scrksp", {{"gl_djh", "SC1"}, {"g_sn", "A001"}, {"sc_sl", 1}});
  Insert("tzb_bmlysp", {{"gl_djh", "LY1"}, {"g_sn", "A001"}, {"ly_sl", 1}});
  // The two goods codes differ on purpose: if the statement looked up the name by g_sn instead of
  // pl_gsn, the last check of this test would read 苹果 and not 香蕉.
  Insert("tzb_wftzdpl", {{"gl_djh", "WT1"}, {"g_sn", "A001"}, {"pl_gsn", "B002"}, {"pl_sl", 1}});
  struct Case {
    const char* kind;
    const char* number;
    int rows;
    QStringList columns;
  };
  // LT is opened with the number LY1 because returns to and requisitions from the same table share
  // their lines: the one tzb_bmlysp row must come back under both kinds.
  const QList<Case> cases = {
      {"CJ", "CJ1", 1, {"jh_sl", "g_name", "gg_name", "color_name", "hj_name", "g_bz", "g_sccs", "gc_name", "gc_sn"}},
      {"CT", "CT1", 1, {"th_sl", "g_name", "gg_name", "color_name", "hj_name", "g_bz", "g_sccs", "gc_name"}},
      {"XT", "XT1", 1, {"th_sl", "g_name", "gg_name", "color_name", "hj_name", "g_bz", "g_sccs", "gc_name"}},
      {"XH", "XH1", 1, {"ls_sl", "g_name", "gg_name", "color_name", "dw_name", "g_bz", "g_sccs", "gc_name"}},
      {"CD", "CD1", 1, {"jh_sl", "g_name", "gg_name", "color_name", "g_bz", "g_sccs"}},
      {"XD", "XD1", 1, {"ls_dzl", "g_name", "gg_name", "color_name", "sj", "g_bz", "g_sccs"}},
      {"DB", "DB1", 1, {"db_sl", "g_name", "gg_name", "color_name", "hj_name"}},
      {"BS", "BS1", 1, {"sl", "dj", "zje", "dnote", "gl_djh", "g_name", "dw_name", "gg_name", "color_name", "hj_name", "g_sn"}},
      {"BY", "BY1", 1, {"sl", "dj", "zje", "dnote", "gl_djh", "g_name", "dw_name", "gg_name", "color_name", "hj_name", "g_sn"}},
      {"CF", "CF1", 1, {"cf_sl", "g_name", "dw_name", "gg_name", "color_name", "hj_name", "ck_name"}},
      {"KB", "KB1", 1, {"kb_sl", "g_name", "dw_name", "gg_name", "color_name", "hj_name", "ck_name"}},
      {"PD", "PD1", 2, {"pd_sl", "g_name", "dw_name", "gg_name", "color_name", "cysl", "g_sptm"}},
      {"khjh", "JH1", 1, {"jh_sl", "g_name", "dw_name", "gg_name", "color_name"}},
      {"SC", "SC1", 1, {"sc_sl", "g_name", "dw_name", "gg_name", "color_name", "g_sptm", "gc_name"}},
      {"LY", "LY1", 1, {"ly_sl", "g_name", "gg_name", "color_name", "hj_name", "gc_name", "g_bz"}},
      {"LT", "LY1", 1, {"ly_sl", "g_name", "gg_name", "color_name", "hj_name", "gc_name", "g_bz"}},
      {"WT", "WT1", 1, {"pl_sl", "g_name", "dw_name", "gg_name", "color_name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TQuery q = Open(c.number, c.kind);
    EXPECT_EQ(q.recordCount(), c.rows);
    // The column check also holds for a result without rows, since the field list belongs to the
    // statement. The goods name is read only when there is a row to read it from.
    for (const QString& col : c.columns) EXPECT_TRUE(q.hasField(col)) << col.toStdString();
    if (q.recordCount() > 0 && q.hasField("g_name")) EXPECT_FALSE(q.text("g_name").isEmpty());
  }
  // Column values that are computed or come from a second table.
  TQuery bs = Open("BS1", "BS");
  EXPECT_EQ(bs.num("zje"), 6);
  EXPECT_EQ(bs.text("dnote"), "碎");
  TQuery cf = Open("CF1", "CF");
  EXPECT_EQ(cf.text("ck_name"), "二号仓库");
  TQuery xd = Open("XD1", "XD");
  // The price after discount is computed by the statement: 10 * 0.9 = 9.
  EXPECT_DOUBLE_EQ(xd.num("sj"), 9);
  TQuery pd = Open("PD1", "PD");  // newest line first, counted minus book quantity
  EXPECT_EQ(Column(pd, "g_sn"), (QStringList{"B002", "A001"}));
  // The difference is pd_sl minus kc_sl: 5 - 3 = 2 for B002 and 8 - 10 = -2 for A001, so a
  // shortage prints as a negative number.
  EXPECT_EQ(Column(pd, "cysl"), (QStringList{"2", "-2"}));
  TQuery wt = Open("WT1", "WT");  // the goods of the material
  EXPECT_EQ(wt.text("g_name"), "香蕉");
}

TEST_F(PrintLinesTest, SaleLinesJoinNameNotesAndFilterZeroDiscount) {
  Sale("XS1", 0, 1);
  Insert("tzb_lsxssp", {{"gl_djh", "XS1"}, {"g_sn", "A001"}, {"ls_taxdj", 20}, {"ls_dzl", 0.5}, {"g_tmbz", "(散)"},
                        {"t_zp", "赠"}, {"g_zhxs", 6}});
  Insert("tzb_lsxssp", {{"gl_djh", "XS1"}, {"g_sn", "B002"}, {"ls_taxdj", 20}, {"ls_dzl", 0}});
  TQuery q = Open("XS1", "XS");
  ASSERT_EQ(q.recordCount(), 1);
  // The printed name is the goods name followed by the line's g_tmbz and t_zp, without separators.
  // The price below it is 20 * 0.5 = 10.
  EXPECT_EQ(q.text("g_name"), "苹果(散)赠");
  EXPECT_DOUBLE_EQ(q.num("sj"), 10);
  EXPECT_EQ(q.text("dw_name2"), "个");
  EXPECT_EQ(q.num("gzhxs"), 10);  // the goods' factor in the plain form
  EXPECT_EQ(q.text("gc_sn"), "1000");
  EXPECT_EQ(q.text("gc_name"), "默认类别");

  // Page filling: the zero-discount line becomes a blank row; the factor is the line's.
  Session().SalesLinesPerPage = "5";
  q = Open("XS1", "XS");
  // Two stored lines at five per page make one page of five rows. Only A001 carries goods, which
  // leaves four blank rows behind it.
  ASSERT_EQ(q.recordCount(), 5);
  EXPECT_EQ(q.num("gzhxs"), 6);
  EXPECT_EQ(Column(q, "g_sn"), (QStringList{"A001", "", "", "", ""}));
}

TEST_F(PrintLinesTest, PageFillingPadsTheLastPageWithBlankRowsAfterTheLines) {
  SaleOfLines("XS23", 23);
  Session().SalesLinesPerPage = "10";
  // An empty goods code would sort before A001, so the statement has to place blank rows last by a
  // rule of its own. Running through the four order settings shows that none of them moves a blank
  // row in between the lines.
  for (const char* order : {"0", "1", "2", "3"}) {
    SCOPED_TRACE(order);
    Session().PrintLineOrder = order;
    TQuery q = Open("XS23", "XS");
    // 23 lines at 10 per page need three pages, hence 30 rows: indexes 0 to 22 are lines and 23 to
    // 29 are padding.
    ASSERT_EQ(q.recordCount(), 30);
    const QStringList sn = Column(q, "g_sn");
    for (int i = 0; i < 23; ++i) EXPECT_FALSE(sn[i].isEmpty()) << i;
    for (int i = 23; i < 30; ++i) EXPECT_TRUE(sn[i].isEmpty()) << i;
  }
  // Order "0" keeps entry order; "1" sorts by goods code.
  Session().PrintLineOrder = "0";
  TQuery q = Open("XS23", "XS");
  EXPECT_EQ(Column(q, "ls_sl").mid(0, 3), (QStringList{"1", "2", "3"}));
  Session().PrintLineOrder = "1";
  q = Open("XS23", "XS");
  // Exactly 8 of the 23 lines are A001, so in code order they fill the first 8 rows.
  EXPECT_EQ(Column(q, "g_sn").mid(0, 8).join(','), "A001,A001,A001,A001,A001,A001,A001,A001");

  // Whole pages and empty sales get no blank row.
  Session().PrintLineOrder = "0";
  SaleOfLines("XS20", 20);
  // 20 is a multiple of 10, so the last page is already full; rounding up carelessly would add a
  // page of 10 blank rows.
  EXPECT_EQ(Open("XS20", "XS").recordCount(), 20);
  Sale("XS0", 0, 1);
  EXPECT_EQ(Open("XS0", "XS").recordCount(), 0);
}

// Printing writes no work row: the goods another window of the same operator has picked
// (and another operator's rows) stay as they were, on every work table.
TEST_F(PrintLinesTest, PageFillingLeavesEveryWorkRowAlone) {
  SaleOfLines("XS3", 3);
  Insert("tzb_tempspxf", {{"rid", 77}, {"a_name", "other"}});
  // These rows belong to admin, the operator name the sale lines carry too. If page filling used
  // the work tables as scratch space, the counts at the end would change.
  Insert("tzb_tempspxf", {{"g_sn", "P1"}, {"ts_sl", 1}, {"a_name", "admin"}});
  Insert("tzb_tempspxf2", {{"g_sn", "A001"}, {"ts_sl", 2}, {"a_name", "admin"}});
  Insert("tzb_tempspxf2", {{"g_sn", "B002"}, {"ts_sl", 3}, {"a_name", "admin"}});
  Insert("tzb_scjgdpltmp", {{"g_sn", "P1"}, {"pl_gsn", "A001"}, {"a_name", "admin"}});
  Session().SalesLinesPerPage = "4";
  Session().PurchaseLinesPerPage = "5";
  Insert("tzb_jhsp", {{"j_sn", "CJ2"}, {"g_sn", "A001"}});
  EXPECT_EQ(Open("XS3", "XS").recordCount(), 4);
  // The second run must give the same 4 rows; anything left behind by the first one would show up
  // as a larger count.
  EXPECT_EQ(Open("XS3", "XS").recordCount(), 4);
  EXPECT_EQ(Open("CJ2", "CJ").recordCount(), 5);
  EXPECT_EQ(RowCount("tzb_tempspxf", "a_name='admin'"), 1);
  EXPECT_EQ(RowCount("tzb_tempspxf", "a_name='other'"), 1);
  EXPECT_EQ(RowCount("tzb_tempspxf2", "a_name='admin'"), 2);
  EXPECT_EQ(RowCount("tzb_scjgdpltmp", "a_name='admin'"), 1);
}

TEST_F(PrintLinesTest, PurchaseReceiptOrderByNameOrClass) {
  // C003 is entered twice, so the sorts also have to keep both equal lines.
  for (const char* g : {"C003", "B002", "A001", "C003"}) Insert("tzb_jhsp", {{"j_sn", "CJ9"}, {"g_sn", g}});
  Session().PrintLineOrder = "2";  // 橙子 < 苹果 < 香蕉 by the goods table's name
  TQuery q = Open("CJ9", "CJ");
  QStringList names = Column(q, "g_name");
  QStringList sortedNames = names;
  // Sorting compares the code points of the first characters, 橙 (6A59), 苹 (82F9) and 香 (9999),
  // which gives the same order as the statement must deliver.
  std::sort(sortedNames.begin(), sortedNames.end());
  EXPECT_EQ(names, sortedNames);
  Session().PrintLineOrder = "3";  // class 1000 (C003, A001, C003 in entry order), then 2000
  q = Open("CJ9", "CJ");
  EXPECT_EQ(Column(q, "g_sn"), (QStringList{"C003", "A001", "C003", "B002"}));
  // Purchase page filling uses its own setting.
  Session().PurchaseLinesPerPage = "3";
  // Four lines at 3 per page round up to two pages, so 6 rows.
  EXPECT_EQ(Open("CJ9", "CJ").recordCount(), 6);
  Session().PurchaseLinesPerPage = "abc";
  // A page setting that is not a number stops the builder itself, before any query runs, and is
  // not taken to mean that page filling is off.
  EXPECT_THROW(BuildPrintLinesSql("CJ9", "CJ"), AppError);
}

TEST_F(PrintLinesTest, ProcessingOrderMaterialsAndProductsWithout) {
  Insert("tzb_scjgdlb", {{"gl_djh", "JG1"}, {"g_sn", "A001"}, {"jg_sl", 10}});
  Insert("tzb_scjgdlb", {{"gl_djh", "JG1"}, {"g_sn", "B002"}, {"jg_sl", 5}});
  Insert("tzb_scjgdpl", {{"gl_djh", "JG1"}, {"g_sn", "A001"}, {"pl_gsn", "C003"}, {"pl_sl", 2}, {"pl_wh", "W1"}});
  Insert("tzb_scjgdpl", {{"gl_djh", "JG1"}, {"g_sn", "A001"}, {"pl_gsn", "B002"}, {"pl_sl", 3}});
  // Two equal material lines both print.
  Insert("tzb_scjgdpl", {{"gl_djh", "JG1"}, {"g_sn", "A001"}, {"pl_gsn", "B002"}, {"pl_sl", 3}});
  TQuery q = Open("JG1", "JG");
  // A product gives one row per material line, and a product without materials still gives one
  // row: three for A001 and one for B002. An inner join would lose B002, and removing duplicates
  // would merge the two equal B002 material lines.
  ASSERT_EQ(q.recordCount(), 4);
  EXPECT_EQ(Column(q, "g_sn"), (QStringList{"A001", "A001", "A001", "B002"}));
  EXPECT_EQ(Column(q, "gname"), (QStringList{"橙子", "香蕉", "香蕉", ""}));
  EXPECT_EQ(Column(q, "pl_gsn"), (QStringList{"C003", "B002", "B002", ""}));
  // For a product without materials the text columns come back empty but the quantity comes back
  // as 0, so numeric columns need a default in the statement.
  EXPECT_EQ(Column(q, "pl_sl"), (QStringList{"2", "3", "3", "0"}));
  // The class is that of the material, not of the product: the A001 rows show two different
  // classes.
  EXPECT_EQ(Column(q, "gc_name"), (QStringList{"默认类别", "饮料", "饮料", ""}));
  for (const char* c : {"gsn", "pl_dj", "pl_cb", "pl_zsl", "pl_zcb", "pl_wh", "pl_note", "dwname", "ggnme", "colorname", "g_bz"})
    EXPECT_TRUE(q.hasField(c)) << c;
  EXPECT_EQ(Column(q, "ggnme")[0], "500g");
}

TEST_F(PrintLinesTest, OutsourcedOrderAndReceipts) {
  Insert("tzb_wfjgd", {{"gl_djh", "WF1"}, {"g_sn", "A001"}, {"wf_sl", 10}, {"wf_dj", 3}});
  Insert("tzb_wfjgd", {{"gl_djh", "WF1"}, {"g_sn", "B002"}, {"wf_sl", 4}, {"wf_dj", 2}});
  Insert("tzb_wfjgdpl", {{"gl_djh", "WF1"}, {"g_sn", "A001"}, {"pl_gsn", "C003"}, {"pl_sl", 1}});
  TQuery wf = Open("WF1", "WF");
  ASSERT_EQ(wf.recordCount(), 2);
  EXPECT_EQ(Column(wf, "colorname"), (QStringList{"本色", ""}));
  EXPECT_TRUE(wf.hasField("g_sptm"));

  // A receipt against one order prints the order's quantity and price.
  const int orderId = QueryScalar("select id from tzb_wfjgd where gl_djh='WF1' and g_sn='A001'").toInt();
  Insert("tzb_wfshd", {{"gl_djh", "WS1"}, {"gl_djh2", "WF1"}, {"g_sn", "A001"}, {"id2", orderId}, {"ws_sl", 6},
                       {"ws_dj", 2.5}, {"ws_shbz", "0"}});
  TQuery one = Open("WS1", "WS");
  ASSERT_EQ(one.recordCount(), 1);
  // The received values are 6 at 2.5, so 10 and 3 can only come from the order line. The next
  // receipt has the same values and differs only in its number and in ws_shbz, which makes the
  // statement take the receipt's own figures.
  EXPECT_EQ(one.num("wf_sl"), 10);
  EXPECT_EQ(one.num("wf_dj"), 3);
  // A bulk receipt prints its own received quantity and price.
  Insert("tzb_wfshd", {{"gl_djh", "WS2"}, {"gl_djh2", "WF1"}, {"g_sn", "A001"}, {"id2", orderId}, {"ws_sl", 6},
                       {"ws_dj", 2.5}, {"ws_shbz", "1"}});
  TQuery bulk = Open("WS2", "WS");
  ASSERT_EQ(bulk.recordCount(), 1);
  EXPECT_EQ(bulk.num("wf_sl"), 6);
  EXPECT_EQ(bulk.num("wf_dj"), 2.5);
}

TEST_F(PrintLinesTest, EveryCallWritesOneLogRow) {
  const QList<QPair<const char*, const char*>> kinds = {
      {"CJ", "打印采购进货单"}, {"XS", "打印商品销售单"}, {"XT", "打印顾客退货单"}, {"khjh", "打印客户借货单"},
      {"LT", "打印部门退回单"}, {"WS", "打印外发收货单"}, {"PD", "打印库存盘点单"}, {"ST", "打印生产退回单"}};
  for (const auto& [kind, text] : kinds) {
    const int before = RowCount("tzb_log");
    // The result is dropped because building alone writes the log row. N1 is not a stored
    // document, so the row is written whether or not there is anything to print.
    BuildPrintLinesSql("N1", kind);
    EXPECT_EQ(RowCount("tzb_log"), before + 1) << kind;
    EXPECT_EQ(QueryScalar("select log_note from tzb_log order by id desc limit 1"), QString::fromUtf8(text));
  }
  // A scrap note prints the requisition lines and writes no log row.
  const int beforeScrap = RowCount("tzb_log");
  EXPECT_FALSE(BuildPrintLinesSql("N1", "LF").sql.isEmpty());
  EXPECT_EQ(RowCount("tzb_log"), beforeScrap);
  const int before = RowCount("tzb_log");
  // An unknown kind raises no error: the statement is empty, yet one log row with an empty note is
  // still written. Callers have to test sql for emptiness before opening it.
  const TPrintSql unknown = BuildPrintLinesSql("N1", "ZZ");
  EXPECT_TRUE(unknown.sql.isEmpty());
  EXPECT_EQ(RowCount("tzb_log"), before + 1);
  EXPECT_EQ(QueryScalar("select coalesce(log_note,'') from tzb_log order by id desc limit 1"), "");
}

TEST_F(PrintLinesTest, NumberIsBoundNeverPasted) {
  // Pasted into the text, the quote would end the literal and the condition '1'='1' would hold for
  // every row. The stored sale XS5 is there so that this would show up as rows instead of none.
  const QString number = QStringLiteral("X' or '1'='1");
  SaleOfLines("XS5", 2);
  for (const char* kind : {"XS", "CJ", "JG", "WS", "PD"}) {
    const TPrintSql s = BuildPrintLinesSql(number, kind);
    EXPECT_FALSE(s.sql.contains(number)) << kind;
    EXPECT_TRUE(s.params.contains(number)) << kind;
    TQuery q;
    OpenQuery(q, s.sql, s.params);
    EXPECT_EQ(q.recordCount(), 0) << kind;
  }
}

}  // namespace
