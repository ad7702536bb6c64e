// Goods sales rankings over the purchase fixture with more sales: goods by net quantity (returns
// exceeding sales last), within a class, one goods item by customer type, zone and name, the
// customers of the matching goods, and the slow movers by turnover.
#include "spcgfixture.h"
#include "statistics/spxsphlogic.h"

#include <functional>

namespace {

QStringList SpxsphColumn(TQuery& q, const QString& field) {
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.text(field);
  return out;
}

class SpxsphLogic : public SpcgFixture {
protected:
  void SetUp() override {
    SpcgFixture::SetUp();
    addGoods("E", "退多于卖", "1002", "TDYM", "S1");
    addGoods("F", "卖退相抵", "1002", "MTXD", "S1");
    addGoods("G", "只进不卖", "1002", "ZJBM", "S1");
    addRow({"xs", "XS2502150001", "2025-02-15", "E", "K2", "张三", kSpxsW1, 1, 10, 0, 6, 4});
    addRow({"xt", "XT2502160001", "2025-02-16", "E", "K2", "张三", kSpxsW1, -3, -30, 0, -18, -12});
    addRow({"xs", "XS2502170001", "2025-02-17", "F", "K2", "张三", kSpxsW1, 2, 20, 0, 12, 8});
    addRow({"xt", "XT2502180001", "2025-02-18", "F", "K2", "张三", kSpxsW1, -2, -20, 0, -12, -8});
    addRow({"xs", "XS2502190001", "2025-02-19", "D", "K1", "张三", kSpxsW1, 9, 90, 0, 50, 40});  // blocked
    addRow({"cj", "CJ2502200001", "2025-02-20", "G", "S1", "张三", kSpxsW1, 1, 5, 0, 0, 0});
    ExecSql("update tzb_goodslist set gg_name='M8' where g_sn in ('E','F')");
    ExecSql("update tzb_goods set g_kc=20 where g_sn='A'");
    ExecSql("update tzb_goods set g_kc=5 where g_sn='B'");
    ExecSql("update tzb_goods set g_kc=-3 where g_sn='C'");
    ExecSql("update tzb_khxx set kt_name='一级', z_name='省会地区' where kh_sn='K1'");
    ExecSql("update tzb_khxx set kt_name='二级', z_name='地市区域' where kh_sn='K2'");
  }
  static TSpxsphFilter feb() {
    TSpxsphFilter f;
    f.from = kSpcgFrom;
    f.to = kSpcgTo;
    return f;
  }
};

TEST_F(SpxsphLogic, GoodsRankByNetQuantityWithReturnsExceedingSalesLast) {
  TQuery q;
  RunSpxsphGoods(q, feb());
  // Neither the blocked D nor the pseudo goods; F nets to nothing, E to a return.
  EXPECT_EQ(SpxsphColumn(q, "g_sn"), (QStringList{"A", "C", "B", "F", "E"}));
  q.first();
  EXPECT_NEAR(q.num("xssl"), 7, 1e-9);
  EXPECT_NEAR(q.num("xsje"), 80.4, 1e-9);
  EXPECT_NEAR(q.num("xslr"), 28, 1e-9);
  EXPECT_NEAR(q.num("lrl"), 40, 1e-9);
  EXPECT_NEAR(q.num("g_kc"), 20, 1e-9);
  q.setRecNo(3);
  EXPECT_EQ(q.num("lrl"), 0);  // no amount left
  struct Case {
    const char* what;
    std::function<void(TSpxsphFilter&)> set;
    QStringList order;
  };
  const Case cases[] = {
      {"text in the name", [](TSpxsphFilter& f) { f.key = "M4"; }, {"A"}},
      {"pinyin code", [](TSpxsphFilter& f) { f.key = "ysbg"; }, {"C"}},
      {"warehouse", [](TSpxsphFilter& f) { f.warehouse = kSpxsW2; }, {"B", "A"}},
      {"class with sub-class", [](TSpxsphFilter& f) { f.classSn = "1001"; }, {"A", "B"}},
      {"sub-class", [](TSpxsphFilter& f) { f.classSn = "100101"; }, {"A"}},
      {"root class", [](TSpxsphFilter& f) { f.classSn.clear(); }, {"A", "C", "B", "F", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSpxsphFilter f = feb();
    c.set(f);
    if (f.classSn.isEmpty() && QString(c.what) != "root class")
      RunSpxsphGoods(q, f);
    else
      RunSpxsphClassGoods(q, f);
    EXPECT_EQ(SpxsphColumn(q, "g_sn"), c.order);
  }
  // A goods item whose class row is missing is ranked overall, not within the classes.
  ExecSql("update tzb_goods set gc_sn='9999' where g_sn='C'");
  RunSpxsphClassGoods(q, feb());
  EXPECT_EQ(SpxsphColumn(q, "g_sn"), (QStringList{"A", "B", "F", "E"}));
  RunSpxsphGoods(q, feb());
  EXPECT_EQ(q.recordCount(), 5);
  // The stock is the total over every warehouse, whichever is chosen.
  TSpxsphFilter f = feb();
  f.warehouse = kSpxsW2;
  f.classSn = "1001";
  RunSpxsphClassGoods(q, f);
  q.setRecNo(1);
  EXPECT_EQ(q.text("g_sn"), "A");
  EXPECT_NEAR(q.num("g_kc"), 20, 1e-9);
  EXPECT_EQ(q.text("gc_name"), "螺丝类");
}

TEST_F(SpxsphLogic, OneGoodsItemByCustomerTypeZoneAndName) {
  struct Case {
    const char* key;
    SpxsphItemView view;
    QStringList names;
    std::vector<double> xssl;
  };
  const Case cases[] = {
      {"A", SpxsphItemView::Type, {"一级", "二级"}, {8, -1}},
      {"A", SpxsphItemView::Zone, {"省会地区", "地市区域"}, {8, -1}},
      {"A", SpxsphItemView::Customer, {"华联超市", "明珠饭店"}, {8, -1}},
      // The exact name as written in the rows; part of a name matches nothing.
      {"不锈钢螺丝 M4×20", SpxsphItemView::Customer, {"华联超市", "明珠饭店"}, {8, -1}},
      {"不锈钢", SpxsphItemView::Customer, {}, {}},
      // Part of a specification takes every goods item with it: E and F together.
      {"m8", SpxsphItemView::Type, {"二级"}, {-2}},
      // The walk-in sale of B has no customer of the table: left out by type, listed by name.
      {"B", SpxsphItemView::Type, {"二级"}, {3}},
      {"B", SpxsphItemView::Customer, {"明珠饭店", ""}, {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TSpxsphFilter f;
    f.from = kSpcgFrom;
    f.to = kSpcgTo;
    f.key = c.key;
    TQuery q;
    RunSpxsphItem(q, f, c.view);
    EXPECT_EQ(SpxsphColumn(q, c.view == SpxsphItemView::Customer ? "khname" : "kt_name"), c.names);
    std::vector<double> sl;
    for (q.first(); !q.eof(); q.next()) sl.push_back(q.num("xssl"));
    EXPECT_EQ(sl, c.xssl);
  }
  TSpxsphFilter f = feb();
  f.key = "A";
  TQuery q;
  RunSpxsphItem(q, f, SpxsphItemView::Customer);
  q.first();
  EXPECT_NEAR(q.num("xsje"), 90.4, 1e-9);
  EXPECT_NEAR(q.num("lrl"), 40, 1e-9);
}

TEST_F(SpxsphLogic, CustomersOfTheMatchingGoodsOrOfAllGoods) {
  TQuery q;
  RunSpxsphCustomers(q, feb());
  // Over all goods (the blocked D and the pseudo goods included: the rows are ranked as sold).
  EXPECT_EQ(SpxsphColumn(q, "ghs_sn"), (QStringList{"K1", "K2", ""}));
  q.first();
  EXPECT_NEAR(q.num("xssl"), 20, 1e-9);
  EXPECT_EQ(q.text("khname"), "华联超市");
  TSpxsphFilter f = feb();
  f.key = "pdp";
  RunSpxsphCustomers(q, f);
  EXPECT_EQ(SpxsphColumn(q, "ghs_sn"), (QStringList{"K2", ""}));
  q.first();
  EXPECT_NEAR(q.num("xsje"), 30, 1e-9);
  EXPECT_NEAR(q.num("lrl"), 50, 1e-9);
}

TEST_F(SpxsphLogic, SlowMoversNeedPurchasesAndSalesAndSortSlowestFirst) {
  TQuery q;
  RunSpxsphSlow(q, feb());
  // C: stock -3 against 3 bought: no turnover; A: 7 of 60 + 20; B: 4 of 10 + 5. E and F were
  // sold only, G bought only, D is blocked.
  EXPECT_EQ(SpxsphColumn(q, "g_sn"), (QStringList{"C", "A", "B"}));
  std::vector<double> zzbl;
  for (q.first(); !q.eof(); q.next()) zzbl.push_back(q.num("zzbl"));
  EXPECT_EQ(zzbl, (std::vector<double>{0, 8.75, 26.67}));
  q.setRecNo(1);
  EXPECT_NEAR(q.num("cgsl"), 60, 1e-9);
  EXPECT_NEAR(q.num("xssl"), 7, 1e-9);
  EXPECT_NEAR(q.num("g_kc"), 20, 1e-9);
  TSpxsphFilter f = feb();
  f.warehouse = kSpxsW2;  // A bought 10 and sold -1 there; B sold only
  RunSpxsphSlow(q, f);
  EXPECT_EQ(SpxsphColumn(q, "g_sn"), QStringList{"A"});
}

}  // namespace
