// The outsourcing query's statements over a seeded database: orders with their materials and
// adjustments, receipts with a bulk one, what is pending, and the statistics.
#include "outsourcing/wfcxquery.h"
#include "wfjgfixture.h"

namespace {

// Runs a statement and turns each row into its chosen fields joined by colons, in the order the
// query returns them. The comparisons therefore check sorting as well as values, and a null field
// becomes an empty cell.
QStringList WfcxRows(const TQueryStatement& st, const QStringList& fields) {
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  QStringList out;
  for (; !q.eof(); q.next()) {
    QStringList cells;
    for (const QString& f : fields) {
      const QVariant v = q.field(f);
      // Doubles are written with up to 12 significant digits and no trailing zeros, so 12.0 reads
      // 12 and 2.5 stays 2.5, while a tiny binary rounding remainder does not break a comparison.
      cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString());
    }
    out << cells.join(':');
  }
  return out;
}

// Each test starts from the same small set of documents in March 2025: one approved order of
// processor G1 with two lines, two adjustments of which one is pending, and two receipts. Each
// expected total can be worked out from the quantities in SetUp.
class WfcxQueryTest : public ::testing::Test {
protected:
  OutsourcingDb db;
  QString no;
  TWfcxFilter f;
  void SetUp() override {
    db.addSupplier("G2", "加工厂乙");
    // Five of P1 use 2 of M1 and 1 of M2 each, which gives 10 of M1 and 5 of M2. P2 is processed
    // directly, so it is its own material with quantity 4.
    OutsourcingDb::stage("P1", 5, 4);
    OutsourcingDb::stage("P2", 4, 2.5, "100001");
    const TSaveResult saved = OutsourcingDb::save(OutsourcingDb::commit("WF250310001"));
    ASSERT_TRUE(saved.saved);
    // The tests go by the number the save returns, not by the one given to the commit.
    no = saved.number;
    ASSERT_EQ(OutsourcingDb::approve(no), ApproveOutcome::Approved);
    // An approved adjustment with two equal lines of M1 for P1, and one still pending.
    for (const auto& [wt, status] : {std::pair{"WT250312001", 1}, std::pair{"WT250312002", 0}}) {
      // The two adjustments differ only in number and status, so a query that forgets the status
      // shows up as a doubled adjustment quantity.
      ExecSql("insert into tzb_wftzd (gl_djh, ck_sn, ghs_sn, wt_rq, wt_status, u_sn, a_name) values "
              "(?, '100002', 'G1', '2025-03-12', ?, '100001', 'op')",
              {wt, status});
      // The two lines are equal in every column given here. Together they must count as 2 of M1
      // costing 20; a query that merges equal rows would give 1 and 10.
      for (int i = 0; i < 2; ++i)
        ExecSql("insert into tzb_wftzdpl (gl_djh, g_sn, pl_gsn, pl_zsl, pl_zcb, ck_sn, gl_djh2) values "
                "(?, 'P1', 'M1', 1, 10, '100002', ?)",
                {wt, no});
    }
    // A receipt of 2 of P1 and a bulk receipt without order.
    const qint64 p1 = qint64(Num("select id2 from tzb_wfjgd where gl_djh=? and g_sn='P1'", {no}));
    ExecSql("insert into tzb_wfshd (gl_djh, gl_djh2, id2, g_sn, ck_sn, ws_shrq, ws_sl, ws_dj, ws_yfje, ws_sfje, "
            "ws_status, ghs_sn, u_sn) values ('WS250315001', ?, ?, 'P1', '100001', '2025-03-15', 2, 4, 8, 8, 1, 'G1', "
            "'100001')",
            {no, p1});
    // The bulk receipt has an empty order number and no line link, and it is the only document of
    // G2, so a filter on G2 singles it out.
    ExecSql("insert into tzb_wfshd (gl_djh, gl_djh2, g_sn, ck_sn, ws_shrq, ws_sl, ws_dj, ws_yfje, ws_sfje, ws_status, "
            "ghs_sn, u_sn, ws_shbz) values ('WS250316001', '', 'P2', '100001', '2025-03-16', 1, 2.5, 2.5, 0, 1, 'G2', "
            "'100001', 1)");
    // The receipts are inserted directly, so the order line's received quantity is set here to
    // match the 2 received.
    ExecSql("update tzb_wfjgd set wf_shsl=2 where gl_djh=? and g_sn='P1'", {no});
    f.from = QDate(2025, 3, 1);
    f.to = QDate(2025, 3, 31);
  }
};

TEST_F(WfcxQueryTest, OrderViewsWithMaterialsAndAdjustments) {
  // P1 has 2 of 5 received and still shows the same open mark as P2, which has none.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Orders, 0, f), {"g_sn", "wf_sl", "wf_shsl", "ghs_name", "de_name", "wfsh"}),
            (QStringList{"P1:5:2:加工厂甲:生产部:未收货", "P2:4:0:加工厂甲:生产部:未收货"}));
  // One summary row per material: order rows and every adjustment row (two equal ones both count).
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Orders, 1, f), {"pl_gsn", "zsl", "zcb"}),
            (QStringList{"M1:12:120", "M2:5:5", "P2:4:24"}));
  // The detail view lists the order's own materials only: M1 stands at 10, not at the 12 of the
  // summary. The last field names the product the material is for.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Orders, 2, f), {"pl_gsn", "pl_zsl", "pname"}),
            (QStringList{"P2:4:" + Text("select g_name from tzb_goods where g_sn='P2'"),
                         "M2:5:" + Text("select g_name from tzb_goods where g_sn='P1'"),
                         "M1:10:" + Text("select g_name from tzb_goods where g_sn='P1'")}));
  // The order's materials come first and then each adjustment line on its own: for M1, 10 + 1 + 1
  // = 12, the summary's total.
  EXPECT_EQ(WfcxRows(WfcxOrderMaterials(no, "P1"), {"pl_gsn", "pl_zsl", "pllx"}),
            (QStringList{"M1:10:原始配料", "M2:5:原始配料", "M1:1:调整配料", "M1:1:调整配料"}));
  // The rows behind the summary's M1 total again add up to 12, and the pending adjustment is not
  // among them.
  EXPECT_EQ(WfcxRows(WfcxMaterialRows("M1", f), {"gl_djh", "pl_zsl", "pllx"}),
            (QStringList{no + ":10:原始配料", "WT250312001:1:调整配料", "WT250312001:1:调整配料"}));

  // Each case holds a whole filter and the row counts it must give in the documents view and in
  // the material summary.
  struct Case {
    const char* what;
    TWfcxFilter change;
    int documents, summary;
  };
  // Each filter is a copy of the base one with a single field changed, so a wrong count points to
  // that field.
  TWfcxFilter other = f, goods = f, literal = f, number = f, dept = f, range = f;
  other.supplier = "G2";
  goods.goods = "P2";
  // Used as a wildcard, the percent sign would match every product; taken as plain text it matches
  // none.
  literal.goods = "%";
  // The last three digits are enough to find the order, with both its lines and all three
  // materials.
  number.orderNo = no.right(3);
  // An unknown department empties the documents view, while the summary keeps its three rows: it
  // does not apply this filter.
  dept.dept = "999999";
  range.from = QDate(2025, 3, 11);  // orders outside, adjustments inside
  for (const Case& c : {Case{"other processor", other, 0, 0}, Case{"goods text", goods, 1, 1},
                        Case{"percent is literal", literal, 0, 0}, Case{"order number", number, 2, 3},
                        Case{"department", dept, 0, 3}, Case{"range", range, 0, 1}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Orders, 0, c.change), {"id"}).size(), c.documents);
    EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Orders, 1, c.change), {"pl_gsn"}).size(), c.summary);
  }
  // The order of 10 March falls outside the range, so only the two adjustment lines of 12 March
  // remain: 1 + 1 = 2.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Orders, 1, range), {"pl_gsn", "zsl"}), QStringList{"M1:2"});
}

TEST_F(WfcxQueryTest, ReceiptsWithBulkOnesAndPendingViews) {
  // The later receipt comes first. The bulk one has no order to take a department from, so a fixed
  // text stands in that column.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 0, f), {"gl_djh", "ghs_name", "de_name"}),
            (QStringList{"WS250316001:加工厂乙:集中收货", "WS250315001:加工厂甲:生产部"}));
  TWfcxFilter number = f, dept = f, other = f;
  // Filtering by order or by department drops the bulk receipt, which has neither. Filtering by G2
  // leaves only that one.
  number.orderNo = no;
  dept.dept = "100002";
  other.supplier = "G2";
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 0, number), {"gl_djh"}), QStringList{"WS250315001"});
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 0, dept), {"gl_djh"}), QStringList{"WS250315001"});
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 0, other), {"gl_djh"}), QStringList{"WS250316001"});

  // The rest of P1 went back: still open (not fully received), pending 0, the largest price shown.
  ExecSql("update tzb_wfjgd set wf_thsl=3 where gl_djh=? and g_sn='P1'", {no});
  // Pending is ordered less received less returned: 4 - 0 - 0 = 4 for P2, worth 4 * 2.5 = 10, and
  // 5 - 2 - 3 = 0 for P1, worth 0.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 1, f), {"g_sn", "dssl", "shsl", "wfsl", "thsl", "wfdj", "dfje"}),
            (QStringList{"P2:4:0:4:0:2.5:10", "P1:0:2:5:3:4:0"}));
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 2, f), {"g_sn", "dssl"}), (QStringList{"P2:4", "P1:0"}));
  EXPECT_EQ(WfcxRows(WfcxPendingLines("P1", "100002", "G1", f), {"gl_djh", "dssl"}), QStringList{no + ":0"});
  // Fully received lines only with "all".
  ExecSql("update tzb_wfjgd set wf_shsl=4 where gl_djh=? and g_sn='P2'", {no});
  // P2 is dropped at 4 received of 4. P1 stays at 2 received of 5, because the 3 returned do not
  // count as received.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 2, f), {"g_sn"}), QStringList{"P1"});
  TWfcxFilter all = f;
  all.showAll = true;
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 2, all), {"g_sn"}), (QStringList{"P2", "P1"}));
  // The list of pending lines leaves out the fully received P2 even when the filter asks for all.
  EXPECT_TRUE(WfcxRows(WfcxPendingLines("P2", "100002", "G1", all), {"id"}).isEmpty());
}

// Each warehouse is bound to a different operator through its list of operator numbers, written
// with a closing comma. The receipts are in 100001 and the adjustments in 100002, so each operator
// must see one kind and none of the other.
TEST_F(WfcxQueryTest, WarehouseBindingHidesOtherWarehouses) {
  ExecSql("update tzb_ckxx set ck_asn='100009,' where ck_sn='100001'");
  ExecSql("update tzb_ckxx set ck_asn='100001,' where ck_sn='100002'");
  f.boundOperator = "100009";
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Receipts, 0, f), {"gl_djh"}).size(), 2);  // both in 100001
  EXPECT_TRUE(WfcxRows(WfcxStatement(WfcxTab::Adjustments, 0, f), {"gl_djh"}).isEmpty());
  // The same number is a warehouse and an operator here: operator 100001 is bound to warehouse
  // 100002, so the results swap.
  f.boundOperator = "100001";
  EXPECT_TRUE(WfcxRows(WfcxStatement(WfcxTab::Receipts, 0, f), {"gl_djh"}).isEmpty());
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Adjustments, 0, f), {"gl_djh"}), QStringList{"WT250312001"});
}

TEST_F(WfcxQueryTest, AdjustmentViewsAndStatistics) {
  // Only the approved adjustment is listed; the one with status 0 is left out.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Adjustments, 0, f), {"gl_djh", "ghs_name"}),
            QStringList{"WT250312001:加工厂甲"});
  EXPECT_EQ(WfcxRows(WfcxAdjustmentLines("WT250312001"), {"g_sn", "pl_gsn", "pl_zsl", "gl_djh2"}),
            (QStringList{"P1:M1:1:" + no, "P1:M1:1:" + no}));
  // The summary joins the two equal lines into one row, 2 * 1 = 2 of M1 costing 2 * 10 = 20, while
  // the two checks after it keep them as separate rows.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Adjustments, 1, f), {"g_sn", "pl_gsn", "zsl", "zcb"}),
            QStringList{"P1:M1:2:20"});
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Adjustments, 2, f), {"gl_djh", "pl_zsl"}).size(), 2);
  EXPECT_EQ(WfcxRows(WfcxAdjustmentMaterialRows("M1", f), {"gl_djh"}).size(), 2);

  // One row for each department and product, with the amount as quantity times price: 5 * 4 = 20
  // and 4 * 2.5 = 10. The last field is the quantity received.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Departments, 0, f), {"skey", "kname", "g_sn", "zsl", "yfje", "shsl"}),
            (QStringList{"100002:生产部:P1:5:20:2", "100002:生产部:P2:4:10:0"}));
  // With a single processor holding the order, these totals equal those of the order tab's
  // material summary.
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Processors, 1, f), {"kname", "pl_gsn", "zsl", "zcb"}),
            (QStringList{"加工厂甲:M1:12:120", "加工厂甲:M2:5:5", "加工厂甲:P2:4:24"}));
  // An adjustment inside the range counts though its order is dated before it.
  TWfcxFilter late = f;
  late.from = QDate(2025, 3, 11);
  EXPECT_EQ(WfcxRows(WfcxStatement(WfcxTab::Departments, 1, late), {"kname", "pl_gsn", "zsl"}),
            QStringList{"生产部:M1:2"});
  // The flag says what the key is: false takes a department, true a processor, as in the next
  // check.
  EXPECT_EQ(WfcxRows(WfcxStatLines(false, "100002", "P1", f), {"gl_djh", "wf_sl"}), QStringList{no + ":5"});
  EXPECT_EQ(WfcxRows(WfcxStatMaterialRows(true, "G1", "M1", f), {"gl_djh", "pl_zsl", "pllx"}),
            (QStringList{no + ":10:原始配料", "WT250312001:1:调整配料", "WT250312001:1:调整配料"}));
  // The lists under a total keep to the processor the total keeps to.
  TWfcxFilter other = f;
  // G2 has no order line and no adjustment, only the bulk receipt, so both the list and the total
  // must be empty.
  other.supplier = "G2";
  EXPECT_TRUE(WfcxRows(WfcxStatLines(false, "100002", "P1", other), {"id"}).isEmpty());
  EXPECT_TRUE(WfcxRows(WfcxStatement(WfcxTab::Departments, 1, other), {"skey"}).isEmpty());
}

}  // namespace
