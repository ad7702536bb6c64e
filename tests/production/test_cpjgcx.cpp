// The production query's statements over seeded approved documents.
#include "production/cpjgcxlogic.h"
#include "prodfixture.h"

#include <gtest/gtest.h>

namespace {

// The helpers insert documents straight into the tables instead of approving them through the
// program. A test therefore has to seed each table its statement reads, including the stock rows,
// which do not follow from the documents.
class CpjgcxTest : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    // Warehouse 100003 does not list operator 100002.
    db.addWarehouse("100003", "外仓");
    // The operators of a warehouse are kept as one text, with a comma after each code, the last
    // one included.
    ExecSql("update tzb_ckxx set ck_asn='100001,100002,' where ck_sn in ('100001','100002')");
    ExecSql("update tzb_ckxx set ck_asn='100001,' where ck_sn='100003'");
  }
  // Status 1 stands for an approved order, which the statements count. Pass 0 for a pending one.
  static void order(const QString& no, const QString& date, const QString& dept, const QString& wh = "100001",
                    int status = 1) {
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name) values (?,?,?,?,?,'100001','admin')",
            {no, wh, dept, date, status});
  }
  // The totals are derived from the quantity: 4 pieces at a wage of 1.5 store 6. Scrap is a
  // separate figure and is not taken off the quantity.
  static void product(const QString& no, const QString& g, double qty, double cost, double scrap = 0,
                      const QString& flag = "1", double wage = 0) {
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_bfsl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, pl_flag) values "
            "(?,?,?,?,?,?,?,?,?)",
            {no, g, qty, scrap, cost, qty * cost, wage, qty * wage, flag});
  }
  // Only the cost is worked out here, total × price. The need per unit and the total are both
  // given by the caller and are not checked against each other or against the product line. The
  // default warehouse differs from the order's own.
  static void material(const QString& no, const QString& g, const QString& m, double perUnit, double total,
                       double price, const QString& flag = "1", const QString& wh = "100002") {
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, pl_dj, pl_zcb, pl_flag, ck_sn) values "
            "(?,?,?,?,?,?,?,?,?)",
            {no, g, m, perUnit, total, price, total * price, flag, wh});
  }
  static void stock(const QString& g, const QString& wh, double qty) {
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values (?,?,?)", {g, wh, qty});
  }
  // Fills head, line and stock movement together, since the views read from different tables. Head
  // and line keep positive figures beside the flag, while the movement carries the sign: a return
  // of 3 at the fixed price of 5 is booked as -3 and -15.
  static void receipt(const QString& no, const QString& date, int flag, const QString& dept, const QString& g,
                      double qty, const QString& wh = "100001") {
    ExecSql("insert into tzb_scrkd (gl_djh, sc_rq, sc_flag, sc_status, de_sn, ck_sn, sc_sfje, u_sn, a_name) values "
            "(?,?,?,1,?,?,?,'100001','admin')",
            {no, date, flag, dept, wh, qty * 5});
    ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag) values (?,?,?,5,?,?)",
            {no, g, qty, qty * 5, flag});
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, gl_zje, ck_sn, ghs_sn, u_name, a_name) "
            "values (?,?,?,?,?,?,?,?,'admin','admin')",
            {flag == 1 ? "sc" : "st", no, date, g, flag * qty, flag * qty * 5, wh, dept});
  }
  // The quantity is in the entered unit, and perUnit converts it: 2 boxes of 12 are stored as
  // ly_sl 2 and ly_zsl 24, worth 48 at the fixed price of 2. The movement is booked in base units
  // with the sign of the flag.
  static void requisition(const QString& no, const QString& date, int flag, const QString& dept, const QString& g,
                          double qty, double perUnit) {
    ExecSql("insert into tzb_bmlyd (gl_djh, ly_rq, ly_flag, ly_status, de_sn, ck_sn, ly_zje, u_sn, a_name) values "
            "(?,?,?,1,?,'100001',?,'100001','admin')",
            {no, date, flag, dept, qty * perUnit * 2});
    ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_zsl, g_zhxs, ly_dj, ly_zje, ly_flag, dw_name) values "
            "(?,?,?,?,?,2,?,?,'箱')",
            {no, g, qty, qty * perUnit, perUnit, qty * perUnit * 2, flag});
    // The kind of movement is cut from the number, so the first two letters passed in must be the
    // document prefix: LY1 gives "ly".
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, ck_sn, ghs_sn) values (?,?,?,?,?,'100001',?)",
            {no.left(2).toLower(), no, date, g, flag * qty * perUnit, dept});
  }
  // Sets the date range alone and leaves the other filters at their defaults, so a test changes
  // just the one it is about.
  static TCpjgcxFilter march() {
    TCpjgcxFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    return f;
  }
  // Runs a statement and joins the chosen fields of a row with slashes. Rows keep the order of the
  // statement, so comparing the list also checks the sorting, unless a test sorts it first.
  static QStringList rows(const TQueryStatement& st, const QStringList& fields) {
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
      QStringList parts;
      for (const QString& f : fields) parts << q.text(f);
      out << parts.join('/');
    }
    return out;
  }
  // Changes the shared session, so the tests call it after their checks for an unbound operator.
  // Role and operator 100002 are listed in warehouses 100001 and 100002, not in 100003.
  static void bindOperator() {
    Session().BindOperatorToWarehouse = "1";
    Session().CurRoleSn = "100002";
    Session().CurOperatorSn = "100002";
  }
};

TEST_F(CpjgcxTest, ReceiptsAreSignedAndTheKindFilterLimitsEveryView) {
  receipt("SC1", "2026-03-02", 1, "100002", "P1", 10);
  receipt("ST1", "2026-03-05", -1, "100002", "P1", 3);
  receipt("SC2", "2026-04-02", 1, "100002", "P1", 50);  // out of range
  TCpjgcxFilter f = march();
  // The later document comes first, and a return is shown with a negative quantity although its
  // line stores a positive one.
  EXPECT_EQ(rows(CpjgcxReceipts(f, 0), {"gl_djh", "djlx", "scsl"}), QStringList({"ST1/退库单/-3", "SC1/入库单/10"}));
  // One row per department and goods: 10 - 3 = 7 pieces, and 50 - 15 = 35 in cost. The April
  // receipt of 50 would show at once if the range were ignored.
  EXPECT_EQ(rows(CpjgcxReceipts(f, 1), {"de_sn", "g_sn", "scsl", "zcb"}), QStringList({"100002/P1/7/35"}));
  EXPECT_EQ(rows(CpjgcxReceipts(f, 2), {"gl_djh", "djlx", "gl_sl"}), QStringList({"ST1/退库单/-3", "SC1/入库单/10"}));

  // -1 keeps only the returns and 0 lifts the limit again.
  f.receiptKind = -1;
  EXPECT_EQ(rows(CpjgcxReceipts(f, 0), {"gl_djh"}), QStringList({"ST1"}));
  EXPECT_EQ(rows(CpjgcxReceipts(f, 1), {"scsl"}), QStringList({"-3"}));
  EXPECT_EQ(rows(CpjgcxReceipts(f, 2), {"gl_djh"}), QStringList({"ST1"}));
  // The department limits; "-1" and empty do not.
  f.receiptKind = 0;
  f.deptSn = "100003";
  EXPECT_TRUE(rows(CpjgcxReceipts(f, 1), {"g_sn"}).isEmpty());
  f.deptSn = "-1";
  EXPECT_EQ(rows(CpjgcxReceipts(f, 1), {"scsl"}), QStringList({"7"}));
}

TEST_F(CpjgcxTest, RequisitionSummaryInBaseUnitsDocumentsInEnteredUnits) {
  requisition("LY1", "2026-03-02", 1, "100002", "M1", 2, 12);  // 2 boxes of 12
  requisition("LT1", "2026-03-03", -1, "100002", "M1", 1, 1);   // 1 piece back
  requisition("LF1", "2026-03-04", 1, "100002", "M2", 4, 1);
  TCpjgcxFilter f = march();
  // Quantities appear as entered, 2 for the two boxes. LF1 has the same flag as LY1, so its name
  // as a scrap document has to come from the number's prefix.
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 0), {"gl_djh", "djlx", "sl"}),
            QStringList({"LY1/领用单/2", "LT1/退回单/-1", "LF1/报废单/4"}));
  // Here the units are converted before adding: 2 × 12 - 1 × 1 = 23.
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 1), {"g_sn", "zsl"}), QStringList({"M1/23", "M2/4"}));
  // This filter takes the two letters of the number, unlike the receipts' filter, which takes a
  // sign.
  f.requisitionKind = "LT";
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 0), {"gl_djh"}), QStringList({"LT1"}));
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 1), {"zsl"}), QStringList({"-1"}));
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 2), {"gl_djh", "djlx"}), QStringList({"LT1/退回单"}));
}

TEST_F(CpjgcxTest, ClassFilterReachesSubClassesInSummaryAndDetailsOnly) {
  // A sub-class begins with the code of the class above it, so 200001 lies under 2000 and 3000
  // does not.
  ExecSql("insert into tzb_goodsclass (gc_sn, gc_name) values ('2000','木料'), ('200001','板材'), ('3000','五金')");
  ExecSql("update tzb_goods set gc_sn='200001' where g_sn='M1'");
  ExecSql("update tzb_goods set gc_sn='3000' where g_sn='M2'");
  requisition("LY1", "2026-03-02", 1, "100002", "M1", 1, 1);
  requisition("LY2", "2026-03-02", 1, "100002", "M2", 1, 1);
  receipt("SC1", "2026-03-02", 1, "100002", "M1", 1);
  receipt("SC2", "2026-03-02", 1, "100002", "M2", 1);
  TCpjgcxFilter f = march();
  f.classSn = "2000";
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 1), {"g_sn"}), QStringList({"M1"}));
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 2), {"g_sn"}), QStringList({"M1"}));
  // A document can hold goods of several classes, and the list of whole documents ignores this
  // filter: both stay.
  EXPECT_EQ(rows(CpjgcxRequisitions(f, 0), {"gl_djh"}).size(), 2);
  EXPECT_EQ(rows(CpjgcxReceipts(f, 1), {"g_sn"}), QStringList({"M1"}));
  EXPECT_EQ(rows(CpjgcxReceipts(f, 2), {"g_sn"}), QStringList({"M1"}));
  EXPECT_EQ(rows(CpjgcxReceipts(f, 0), {"gl_djh"}).size(), 2);
  // A class code with a LIKE wildcard is taken literally.
  f.classSn = "2_00";
  EXPECT_TRUE(rows(CpjgcxReceipts(f, 1), {"g_sn"}).isEmpty());
}

TEST_F(CpjgcxTest, ProductionStatsScrapTimesMaterialNeedAndEqualRowsBothCount) {
  order("JG1", "2026-03-02", "100002");
  // 10 made at 20, 2 of them scrap. With 3 of M1 per piece the material row must show 30 used, 30
  // × 4 = 120 in cost and 2 × 3 = 6 lost to scrap.
  product("JG1", "P1", 10, 20, 2);
  material("JG1", "P1", "M1", 3, 30, 4);
  // Two orders of another department with equal lines: both count.
  order("JG2", "2026-03-03", "100003");
  product("JG2", "P2", 1, 5);
  order("JG3", "2026-03-04", "100003");
  // Equal to the line of JG2 in goods, quantity and cost. If equal rows were folded into one, the
  // sum would be 1 instead of 2.
  product("JG3", "P2", 1, 5);
  // Outside the range: only the cumulative quantity sees it.
  order("JG4", "2026-01-04", "100003");
  product("JG4", "P2", 4, 5);
  order("JG5", "2026-03-05", "100003", "100001", 0);  // pending: never counted
  product("JG5", "P2", 100, 5);
  TCpjgcxFilter f = march();
  const QStringList cols{"de_sn", "g_sn", "remark", "fss", "fscb", "bfsl", "ljsl"};
  // The last figure is cumulative and ignores the date range: P2 has 1 + 1 in March and 4 in
  // January, so 6. The pending 100 appear nowhere.
  EXPECT_EQ(rows(CpjgcxProductionStats(f), cols),
            QStringList({"100002/M1/配料消耗/30/120/6/30", "100002/P1/生产增加/10/200/2/10",
                         "100003/P2/生产增加/2/10/0/6"}));
  f.deptSn = "100003";
  EXPECT_EQ(rows(CpjgcxProductionStats(f), cols), QStringList({"100003/P2/生产增加/2/10/0/6"}));
}

// The flags of the lines tell how the order was built, not which way its goods moved: the
// approval brings every product line in and takes every material line out. M3 processed
// without a bill (line '2', its own goods its material) and P2 made from a raw material's bill
// (legs S1 flagged '2') count as produced products and consumed materials like P1.
TEST_F(CpjgcxTest, ProductLinesAreProducedAndMaterialLinesConsumedWhateverTheirFlag) {
  order("JG1", "2026-03-02", "100002");
  product("JG1", "P1", 4, 10, 1);
  order("JG2", "2026-03-03", "100003");
  product("JG2", "P1", 6, 10);
  order("JG3", "2026-03-04", "100002");
  product("JG3", "M3", 5, 8, 0, "2");
  // M3 is product and material of the same order, so it has to turn up once on each side of the
  // statistics.
  material("JG3", "M3", "M3", 1, 5, 8);
  order("JG4", "2026-03-05", "100002");
  product("JG4", "P2", 2, 8);
  material("JG4", "P2", "S1", 2, 4, 4, "2");
  const TCpjgcxFilter f = march();
  // Cost is quantity times unit cost, 5 × 8 = 40 for M3. P1 stays split by department, 4 and 6.
  EXPECT_EQ(rows(CpjgcxProductStats(f), {"de_sn", "g_sn", "sczl", "bfsl", "sccb"}),
            QStringList({"100002/M3/5/0/40", "100002/P1/4/1/40", "100002/P2/2/0/16", "100003/P1/6/0/60"}));
  EXPECT_EQ(rows(CpjgcxMaterialStats(f), {"de_sn", "g_sn", "clsl", "clzcb"}),
            QStringList({"100002/M3/5/40", "100002/S1/4/16"}));
  // The cumulative figure belongs to the goods, over both departments and both directions: P1
  // shows 4 + 6 = 10 in each of its rows, and M3 shows 5 made plus 5 used.
  QStringList stats = rows(CpjgcxProductionStats(f), {"de_sn", "g_sn", "remark", "fss", "ljsl"});
  // Sorted here because only the content of the rows matters in this check, not their order.
  stats.sort();
  EXPECT_EQ(stats, QStringList({"100002/M3/生产增加/5/10", "100002/M3/配料消耗/5/10", "100002/P1/生产增加/4/10",
                                "100002/P2/生产增加/2/2", "100002/S1/配料消耗/4/4", "100003/P1/生产增加/6/10"}));
  // The lists under a row read the lines the same way.
  EXPECT_EQ(rows(CpjgcxProductStatRows(f, "100002", "M3"), {"gl_djh", "g_sn", "scsl", "cb"}), QStringList({"JG3/M3/5/40"}));
  // S1 was only used up, so there is no product line to list for it.
  EXPECT_TRUE(rows(CpjgcxProductStatRows(f, "100002", "S1"), {"gl_djh"}).isEmpty());
  // cp_sn names the product the material went into; 4 of S1 at 4 cost 16.
  EXPECT_EQ(rows(CpjgcxMaterialStatRows(f, "100002", "S1"), {"gl_djh", "cp_sn", "clsl", "clcb"}),
            QStringList({"JG4/P2/4/16"}));
  EXPECT_EQ(rows(CpjgcxMaterialStatRows(f, "100002", "M3"), {"gl_djh", "cp_sn", "clsl", "clcb"}),
            QStringList({"JG3/M3/5/40"}));
}

TEST_F(CpjgcxTest, StatisticsRowsAddUpToTheirRow) {
  // P1 made in two departments, scrap 1 in 100002; M1 consumed (3 per P1) there; 5 of M3 made
  // in 100002 from two materials of a raw material's bill (S1 and M2, flagged '2').
  order("JG1", "2026-03-02", "100002");
  product("JG1", "P1", 4, 10, 1);
  material("JG1", "P1", "M1", 3, 12, 2);
  order("JG2", "2026-03-03", "100003");
  product("JG2", "P1", 6, 10);
  order("JG3", "2026-03-04", "100002");
  product("JG3", "M3", 5, 8, 0, "2");
  material("JG3", "M3", "S1", 2, 10, 3, "2");
  // A second material under the same product line. Joining products to their materials would count
  // the 5 pieces of M3 twice, and the checks below expect them once.
  material("JG3", "M3", "M2", 1, 5, 2, "2");
  order("JG4", "2026-04-04", "100002");  // out of range
  product("JG4", "P1", 50, 10);
  const TCpjgcxFilter f = march();
  // Neither the other department's 6 nor the 50 made in April may enter this list, whose sum has
  // to match the row it belongs to.
  EXPECT_EQ(rows(CpjgcxProductStatRows(f, "100002", "P1"), {"gl_djh", "scsl", "bfsl", "cb"}),
            QStringList({"JG1/4/1/40"}));
  EXPECT_EQ(rows(CpjgcxProductStatRows(f, "100002", "M3"), {"gl_djh", "g_sn", "scsl", "cb"}),
            QStringList({"JG3/M3/5/40"}));
  EXPECT_EQ(rows(CpjgcxMaterialStatRows(f, "100002", "M1"), {"gl_djh", "cp_sn", "cp_name", "clsl", "clcb"}),
            QStringList({"JG1/P1/桌子/12/24"}));
  EXPECT_EQ(rows(CpjgcxMaterialStatRows(f, "100002", "S1"), {"gl_djh", "cp_sn", "clsl", "clcb"}),
            QStringList({"JG3/M3/10/30"}));
  // Each sum equals the list under it: M1 12 × 2 = 24, M2 5 × 2 = 10, S1 10 × 3 = 30.
  EXPECT_EQ(rows(CpjgcxMaterialStats(f), {"g_sn", "clsl", "clzcb"}), QStringList({"M1/12/24", "M2/5/10", "S1/10/30"}));
  // A bound operator sees the lines of his warehouses only.
  bindOperator();
  // JG1 moves to the warehouse that does not list the bound operator, and it holds the only P1
  // line of this department in range.
  ExecSql("update tzb_scjgd set ck_sn='100003' where gl_djh='JG1'");
  EXPECT_TRUE(rows(CpjgcxProductStatRows(f, "100002", "P1"), {"gl_djh"}).isEmpty());
}

TEST_F(CpjgcxTest, SummaryRowListsOfReceiptsRequisitionsAndMaterials) {
  receipt("SC1", "2026-03-02", 1, "100002", "P1", 10);
  receipt("ST1", "2026-03-05", -1, "100002", "P1", 3);
  receipt("SC2", "2026-03-06", 1, "100003", "P1", 1);  // another department
  TCpjgcxFilter f = march();
  f.receiptKind = -1;
  // The kind filter narrows the lists above, not the goods' lines under a summary row.
  EXPECT_EQ(rows(CpjgcxReceiptSummaryRows(f, "100002", "P1"), {"gl_djh", "scsl", "sczje"}),
            QStringList({"SC1/10/50", "ST1/-3/-15"}));
  // As a department, "-1" stands for all of them, so the receipt of 100003 joins the two others.
  EXPECT_EQ(rows(CpjgcxReceiptSummaryRows(f, "-1", "P1"), {"gl_djh"}).size(), 3);
  // The receipts were booked into 100001, so the warehouse filter, unlike the kind, does apply to
  // these rows and empties them.
  f.warehouseSn = "100002";
  EXPECT_TRUE(rows(CpjgcxReceiptSummaryRows(f, "100002", "P1"), {"gl_djh"}).isEmpty());

  requisition("LY1", "2026-03-02", 1, "100002", "M1", 2, 12);
  requisition("LT1", "2026-03-03", -1, "100002", "M1", 1, 1);
  TCpjgcxFilter r = march();
  // The line's own quantity is listed, in the entered unit and without a sign: 2 boxes, and 1 for
  // the return that the document list shows as -1.
  EXPECT_EQ(rows(CpjgcxRequisitionSummaryRows(r, "100002", "M1"), {"gl_djh", "ly_sl"}),
            QStringList({"LY1/2", "LT1/1"}));
  // Here the kind does narrow the rows, which is the opposite of the receipts above.
  r.requisitionKind = "LT";
  EXPECT_EQ(rows(CpjgcxRequisitionSummaryRows(r, "100002", "M1"), {"gl_djh"}), QStringList({"LT1"}));

  order("JG1", "2026-03-02", "100002");
  product("JG1", "P1", 4, 10);
  material("JG1", "P1", "M1", 2, 8, 3);
  material("JG1", "P1", "M1", 1, 4, 5);  // another unit cost: another summary row
  order("JG2", "2026-03-03", "100002");
  product("JG2", "P1", 1, 10);
  material("JG2", "P1", "M1", 2, 2, 3);
  // The unit cost is part of the key: the 4 pieces bought at 5 belong to another summary row,
  // which leaves 8 and 2 at a cost of 3.
  EXPECT_EQ(rows(CpjgcxMaterialSummaryRows(march(), "M1", "P1", 3, "100002"), {"gl_djh", "pl_zsl"}),
            QStringList({"JG1/8", "JG2/2"}));
}

// Plain lookups that need no data, hence no fixture and no database.
TEST(CpjgcxTemplates, TemplatesByViewAndDocumentsByPrefix) {
  // Views of one tab may share a template, as 0 and 2 of the first tab do. A pair without a list
  // to print gives an empty name instead of an error.
  const struct {
    int tab, view;
    const char* name;
  } lists[] = {{0, 0, "cpjgdjb"},  {0, 1, "cpjghzb"},   {0, 2, "cpjgdjb"},  {1, 0, "cpjgplhz"}, {1, 2, "cpjgplmx"},
               {2, 0, "cpjgbmsc"}, {2, 1, "cpjgbmcp"},  {2, 2, "cpjgbmcl"}, {3, 0, "scrkdjb"},  {3, 1, "scrkhzb"},
               {3, 2, "scrkmxb"},  {4, 0, "bmlydjb"},   {4, 1, "bmlyhzb"},  {4, 2, "bmlymxb"},  {5, 0, "cpjggzmxb"},
               {5, 1, "cpjggzhzb"}, {1, 1, ""},         {5, 2, ""},         {6, 0, ""}};
  for (const auto& c : lists) EXPECT_EQ(CpjgcxListTemplate(c.tab, c.view), c.name) << c.tab << "/" << c.view;
  // The prefix picks the template, and a user who may not see costs gets the variant ending in 2.
  // The kind groups returns and scrap with their main document, so ST belongs to SC, and LT and LF
  // to LY. An unknown prefix leaves both fields empty.
  const struct {
    const char* number;
    bool cost;
    const char* templ;
    const char* kind;
  } docs[] = {{"JG2603001", true, "cpjgd", "JG"}, {"JG2603001", false, "cpjgd2", "JG"},
              {"SC2603001", true, "scrkd", "SC"}, {"ST2603001", true, "sctkd", "SC"},
              {"ST2603001", false, "sctkd2", "SC"}, {"LY2603001", true, "bmlyd", "LY"},
              {"LT2603001", false, "bmthd2", "LY"}, {"LF2603001", true, "bmbfd", "LY"},
              {"XS2603001", true, "", ""}};
  for (const auto& d : docs) {
    const TCpjgcxDocPrint p = CpjgcxDocPrint(d.number, d.cost);
    EXPECT_EQ(p.templateName, d.templ) << d.number;
    EXPECT_EQ(p.kind, d.kind) << d.number;
  }
}

TEST_F(CpjgcxTest, BoundOperatorSeesOnlyHisWarehousesInSummaryToo) {
  order("JG1", "2026-03-02", "100002", "100001");
  product("JG1", "P1", 4, 10);
  order("JG2", "2026-03-03", "100002", "100003");
  product("JG2", "P2", 6, 10);
  // P1 is made in both warehouses, so binding the operator has to shrink its row, not merely hide
  // other rows.
  product("JG2", "P1", 1, 10);
  stock("P1", "100001", 7);
  stock("P1", "100003", 100);
  stock("P2", "100003", 6);
  TCpjgcxFilter f = march();
  const QStringList cols{"g_sn", "kcsl", "scsl", "sczcb"};
  // For P1 the stock is 7 + 100 = 107 and the output 4 + 1 = 5, which costs 50.
  EXPECT_EQ(rows(CpjgcxProductSummary(f), cols), QStringList({"P1/107/5/50", "P2/6/6/60"}));
  EXPECT_EQ(rows(CpjgcxOrderLines(f, false), {"gl_djh", "g_sn"}).size(), 3);
  bindOperator();
  EXPECT_EQ(rows(CpjgcxOrderLines(f, false), {"gl_djh", "g_sn"}), QStringList({"JG1/P1"}));
  // Stock and output are both cut to the operator's warehouses: 7 on hand, 4 made, 40 in cost. P2
  // was made only in 100003, so its row is gone.
  EXPECT_EQ(rows(CpjgcxProductSummary(f), cols), QStringList({"P1/7/4/40"}));
}

TEST_F(CpjgcxTest, OrderLinesKeyScrapViewAndMaterialsWithStockRow) {
  order("JG1", "2026-03-02", "100002");
  product("JG1", "P1", 4, 10, 1);
  product("JG1", "P2", 2, 10);
  material("JG1", "P1", "M1", 2, 8, 3);
  material("JG1", "P1", "M2", 1, 4, 1);
  stock("M1", "100002", 50);  // M2 has no stock row there: not listed under the order
  TCpjgcxFilter f = march();
  // The key is looked for in the goods' name, and 桌 occurs in that of P1 but not in that of P2.
  f.key = "桌";
  EXPECT_EQ(rows(CpjgcxOrderLines(f, false), {"g_sn"}), QStringList({"P1"}));
  // Taken literally, the percent sign matches no name. As a wildcard it would list both lines.
  f.key = "%";
  EXPECT_TRUE(rows(CpjgcxOrderLines(f, false), {"g_sn"}).isEmpty());
  f.key.clear();
  // The second argument keeps only the lines with scrap; P2 has none.
  EXPECT_EQ(rows(CpjgcxOrderLines(f, true), {"g_sn", "jg_bfsl"}), QStringList({"P1/1"}));
  // The stock shown is that of the material's warehouse, 100002, not of the warehouse the order
  // names.
  EXPECT_EQ(rows(CpjgcxOrderMaterials("JG1", "P1"), {"pl_gsn", "pl_zsl", "kc_sl"}), QStringList({"M1/8/50"}));
  // The material tab lists M2 in its detail view but not in its summary (no stock row).
  EXPECT_EQ(rows(CpjgcxMaterialSummary(f), {"pl_gsn", "plzsl", "cbhj"}), QStringList({"M1/8/24"}));
  // The details do not depend on a stock row, so M2 is back. A total of this view can therefore
  // differ from the summary's.
  EXPECT_EQ(rows(CpjgcxMaterialDetails(f), {"pl_gsn"}), QStringList({"M1", "M2"}));
}

TEST_F(CpjgcxTest, WagesByScope) {
  order("JG1", "2026-03-02", "100002");
  // Two P1 lines at 1.5 and one P2 line without a wage: the stored totals are 6, 3 and 0.
  product("JG1", "P1", 4, 10, 0, "1", 1.5);
  product("JG1", "P2", 3, 10, 0, "1", 0);
  product("JG1", "P1", 2, 10, 0, "1", 1.5);
  TCpjgcxFilter f = march();
  // Scope 0 lists the lines that carry a wage, so P2 is missing.
  EXPECT_EQ(rows(CpjgcxWages(f, 0), {"g_sn", "jg_zrgf"}), QStringList({"P1/6", "P1/3"}));
  // Lines of the same goods are added up: 4 + 2 = 6 pieces and 6 + 3 = 9 in wages.
  EXPECT_EQ(rows(CpjgcxWages(f, 1), {"g_sn", "zsl", "zfy"}), QStringList({"P1/6/9"}));
  // Scope 1 turns the choice round and leaves the lines without a wage.
  f.wageScope = 1;
  EXPECT_EQ(rows(CpjgcxWages(f, 0), {"g_sn", "jg_zrgf"}), QStringList({"P2/0"}));
  // Scope 2 takes both kinds, one summary row each for P1 and P2.
  f.wageScope = 2;
  EXPECT_EQ(rows(CpjgcxWages(f, 1), {"g_sn"}).size(), 2);
}

TEST(CpjgcxLayout, DetailPanelHeight) {
  // The two smaller heights share a fixed 245. The larger ones fit half the height less 130 in
  // whole numbers: 350 - 130 = 220, and 901 halves to 450, which gives 320. The panel is therefore
  // lower at 700 than at 650.
  for (auto [h, want] : std::initializer_list<std::pair<int, int>>{{600, 245}, {650, 245}, {700, 220}, {901, 320}})
    EXPECT_EQ(CpjgcxDetailPanelHeight(h), want) << h;
}

}  // namespace
