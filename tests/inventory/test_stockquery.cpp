// The current stock query: one warehouse or the operator's warehouses summed (cost weighted by
// book stock), the search dialog's filters, the stock at the end of a day, the top-bar variant.
#include "base/datamodule.h"
#include "inventory/invfixture.h"
#include "inventory/stockquery.h"

#include <gtest/gtest.h>

namespace {

// Runs the stock statements against a small test database and compares each result with one
// expected string. SetUp adds to the fixture's goods the cases the statements must tell apart, and
// rows() opens a statement and flattens it, so a wrong value, a missing row and a changed row
// order all fail the same comparison. The tests steer the statements through a TStockFilter or
// through the session's operator, role and binding fields.
class StockQuery : public ::testing::Test {
protected:
  InventoryDb db;
  void SetUp() override {
    // G1 also lies in the second warehouse, dearer; G2's book stock sums to 0 there while
    // its current stock does not.
    db.openingStock("G1", W2, "2025-01-02", 50, 5);
    posting::InsertRow("tzb_kcsp", {{"g_sn", "G2"}, {"ck_sn", W2}, {"kc_sl", 2}, {"kc_zsl", -1}, {"kc_cbj", 8}, {"kc_xssl", 0}});
    // The goods' own cost of 9 differs from the 8 on G2's second-warehouse row, so the expected
    // values show which of the two was used.
    ExecSql("update tzb_goods set g_pjjj=9, ghs_sn='S1', g_zdkc=5 where g_sn='G2'");
    ExecSql("update tzb_goods set g_zdkc=100 where g_sn='G1'");
  }
  // Rows of a statement as "code:field:field..." joined by blanks.
  static QString rows(const TQueryStatement& st, const QStringList& fields) {
    // An empty field list leaves just the codes, and a statement without rows gives an empty
    // string. The loop does not call first(), so it counts on OpenQuery standing on the first row.
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    QStringList out;
    for (; !q.eof(); q.next()) {
      QStringList r{q.text("g_sn")};
      for (const QString& f : fields) r << q.text(f);
      out << r.join(':');
    }
    return out.join(' ');
  }
};

}  // namespace

TEST_F(StockQuery, AllWarehousesWeighTheCostByBookStock) {
  TStockFilter f;
  EXPECT_EQ(rows(CurrentStockStatement(f), {"kcsl", "kczsl", "cbjj", "kczje", "xszje"}),
            // G1: (100×2 + 50×5) / 150 = 3; G2: book stock 0, so g_pjjj 9 × current stock 3.
            "G1:150:150:3:450:1500 G2:3:0:9:27:15 G3:50:50:4:200:300");
  // With one warehouse picked, its row's own cost counts even though G2's book stock there is -1:
  // current stock 2 × 8 = 16.
  f.warehouse = W2;
  EXPECT_EQ(rows(CurrentStockStatement(f), {"kcsl", "cbjj", "kczje", "gc_name"}), "G1:50:5:250:默认类别 G2:2:8:16:默认类别");
}

TEST_F(StockQuery, ABoundOperatorSumsOnlyHisWarehouses) {
  Session().BindOperatorToWarehouse = "1";
  // The operator is named in ck_asn of the second warehouse, with a closing comma. G3 has no stock
  // there, so it drops out of the result.
  ExecSql("update tzb_ckxx set ck_asn='100009,' where ck_sn=?", {W2});
  Session().CurOperatorSn = "100009";
  Session().CurRoleSn = "200001";
  EXPECT_EQ(rows(CurrentStockStatement({}), {"kcsl", "cbjj"}), "G1:50:5 G2:2:8");
  const TLookupItems items = StockWarehouseItems(true, false);
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].key.comboS, "-1");
  EXPECT_EQ(items[1].text, "配料仓库");
  EXPECT_EQ(StockWarehouseItems(true, true).size(), 1);  // the search dialog: his warehouses only
  // The top bar's sum reads every stock row.
  EXPECT_EQ(rows(TopBarStockStatement({}), {"kcsl"}), "G1:150 G2:3 G3:50");
  // The administrator role sees everything even with the binding on.
  Session().CurRoleSn = "100001";
  EXPECT_EQ(rows(CurrentStockStatement({}), {"kcsl"}), "G1:150 G2:3 G3:50");
  EXPECT_EQ(StockWarehouseItems(true, true).size(), 3);
}

TEST_F(StockQuery, FiltersOfTheQueryBarAndTheSearchDialog) {
  ExecSql("update tzb_goods set g_jy=1 where g_sn='G3'");
  // A row with zero stock gives the two zero-stock cases something to show or hide; G3 has no
  // other row in this warehouse.
  posting::InsertRow("tzb_kcsp", {{"g_sn", "G3"}, {"ck_sn", W2}, {"kc_sl", 0}, {"kc_zsl", 0}, {"kc_cbj", 4}});
  // Each case starts from a default filter and changes just the fields it is about; codes lists
  // the goods expected, in order.
  const struct {
    const char* name;
    std::function<void(TStockFilter&)> set;
    const char* codes;
  } cases[] = {
      {"disabled hidden", [](TStockFilter&) {}, "G1 G2"},
      {"disabled shown", [](TStockFilter& f) { f.showDisabled = true; }, "G1 G2 G3"},
      {"class and its sub-classes", [](TStockFilter& f) { f.showDisabled = true, f.anyClass = false, f.classSn = "100"; },
       "G1 G2 G3"},
      {"one class", [](TStockFilter& f) { f.showDisabled = true, f.anyClass = false, f.classSn = "1001"; }, "G3"},
      {"text in the name", [](TStockFilter& f) { f.text = " 垫 "; }, "G2"},
      {"wildcards are text", [](TStockFilter& f) { f.text = "_"; }, ""},
      {"zero stock shown", [](TStockFilter& f) { f.warehouse = W2, f.showDisabled = true; }, "G1 G2 G3"},
      {"zero stock hidden", [](TStockFilter& f) { f.warehouse = W2, f.showDisabled = true, f.hideZero = true; }, "G1 G2"},
      {"supplier picked", [](TStockFilter& f) { f.fromDialog = true, f.supplierText = "乙", f.supplierSn = "S1"; }, "G2"},
      {"supplier typed, not picked", [](TStockFilter& f) { f.fromDialog = true, f.supplierText = "乙"; }, ""},
      {"stock at least 100", [](TStockFilter& f) { f.fromDialog = true, f.compare = ">=", f.compareQty = 100; }, "G1"},
      {"an unknown comparison is ignored", [](TStockFilter& f) { f.fromDialog = true, f.compare = "or 1=1 --"; },
       "G1 G2"},
      {"dialog filters only right after it", [](TStockFilter& f) { f.compare = "<", f.compareQty = 0; }, "G1 G2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStockFilter f;
    c.set(f);
    EXPECT_EQ(rows(CurrentStockStatement(f), {}), QString::fromUtf8(c.codes));
  }
  EXPECT_TRUE(BelowMinimumStock(4, 5));
  // Equal to the minimum is not below it.
  EXPECT_FALSE(BelowMinimumStock(5, 5));
  EXPECT_FALSE(BelowMinimumStock(5.0000000001, 5));
}

TEST_F(StockQuery, StockAtTheEndOfADayComesFromTheLastLedgerRowByThen) {
  // A second opening of 10 for G1 raises its balance from 100 to 110 on the 20th. Asking for the
  // 1st must still give gl_kc 100, while kc_sl beside it is the present 110.
  db.openingStock("G1", W1, "2025-01-20", 10, 2);
  const QString codes = "gl_kc";
  // Before a goods' first ledger row there is no row for it, not a row of zero.
  EXPECT_EQ(rows(StockAtDayStatement(W1, QDate(2024, 12, 31), {}, {}), {codes}), "");
  EXPECT_EQ(rows(StockAtDayStatement(W1, QDate(2025, 1, 1), {}, {}), {codes, "kc_sl", "ck_name"}),
            "G1:100:110: G2:1:1: G3:50:50:");
  EXPECT_EQ(rows(StockAtDayStatement(W1, QDate(2025, 1, 20), {}, {}), {codes}), "G1:110 G2:1 G3:50");
  EXPECT_EQ(rows(StockAtDayStatement(W2, QDate(2025, 1, 1), {}, {}), {codes}), "");  // G1 arrives there on the 2nd
  EXPECT_EQ(rows(StockAtDayStatement(W1, QDate(2025, 1, 20), "1001", {}), {codes}), "G3:50");
  EXPECT_EQ(rows(StockAtDayStatement(W1, QDate(2025, 1, 20), {}, "螺丝"), {codes}), "G1:110");
}

TEST_F(StockQuery, TheGoodsListAndItsSearch) {
  ExecSql("update tzb_goods set g_jy=1 where g_sn='G3'");
  EXPECT_EQ(rows(GoodsListStatement(false), {"gc_name"}), "G1:默认类别 G2:默认类别");
  EXPECT_EQ(rows(GoodsListStatement(true), {}), "G1 G2 G3");
  // Blanks around the search text and its case do not count, and an empty text matches.
  EXPECT_TRUE(GoodsListRowMatches("LS", "螺丝", "G1", "", " ls "));
  EXPECT_FALSE(GoodsListRowMatches("LS", "螺丝", "G1", "", "x"));
  EXPECT_TRUE(GoodsListRowMatches("LS", "螺丝", "G1", "", ""));
}
