// The goods sales statistics by supplier and by customer over a seeded ledger: purchases against
// the sales of the goods recorded with each supplier (also after a goods item changed supplier),
// completion and margin, the customer figures per customer and per class with zone and type,
// and one customer's lines and goods adding up to his row.
#include "spxspartnerfixture.h"
#include "statistics/spxstjpartnerlogic.h"

#include <QSet>

#include <functional>
#include <map>

namespace {

TSpxsPartnerFilter SpxsPartnerFeb() {
  TSpxsPartnerFilter f;
  f.from = kSpxsFrom;
  f.to = kSpxsTo;
  return f;
}

std::map<QString, int> SpxsPartnerIndex(TQuery& q, const QString& key) {
  std::map<QString, int> at;
  for (q.first(); !q.eof(); q.next()) at[q.text(key)] = q.recNo();
  return at;
}

// jhsl, jhje, xssl, xsje, xslr, xswcl, lrl of one supplier row.
struct SupplierFigures {
  const char* sn;
  double jhsl, jhje, xssl, xsje, xslr, xswcl, lrl;
};

void ExpectSuppliers(TQuery& q, const std::vector<SupplierFigures>& expected) {
  QStringList order, want;
  for (q.first(); !q.eof(); q.next()) order << q.text("ghs_sn");
  for (const SupplierFigures& e : expected) want << QString::fromUtf8(e.sn);
  ASSERT_EQ(order, want);
  for (q.first(); !q.eof(); q.next()) {
    const SupplierFigures& e = expected.at(q.recNo());
    SCOPED_TRACE(e.sn);
    EXPECT_NEAR(q.num("jhsl"), e.jhsl, 1e-9);
    EXPECT_NEAR(q.num("jhje"), e.jhje, 1e-9);
    EXPECT_NEAR(q.num("xssl"), e.xssl, 1e-9);
    EXPECT_NEAR(q.num("xsje"), e.xsje, 1e-9);
    EXPECT_NEAR(q.num("xslr"), e.xslr, 1e-9);
    EXPECT_NEAR(q.num("xswcl"), e.xswcl, 1e-9);
    EXPECT_NEAR(q.num("lrl"), e.lrl, 1e-9);
  }
}

class SpxsPartnerLogic : public SpxsPartnerFixture {};

TEST_F(SpxsPartnerLogic, SuppliersSetPurchasesAgainstTheSalesOfTheirGoods) {
  TQuery q;
  RunSpxsSuppliers(q, SpxsPartnerFeb());
  // S1: 50 bought, 5 returned; A sold 7 net (80.4 with tax, profit 28: margin on the amount
  // with tax). S2 delivered 5 of A, but A's sales stay with A's recorded supplier S1; B's
  // purchase is left out, its recorded supplier being gone. The pseudo goods belong to the
  // default supplier. The blocked S3 is listed without figures.
  EXPECT_NO_FATAL_FAILURE(ExpectSuppliers(q, {{"100001", 0, 0, 1, -5, -5, 0, 100},
                                              {"S1", 45, 225, 7, 80.4, 28, 15.56, 34.83},
                                              {"S2", 5, 30, 0, 0, 0, 0, 0},
                                              {"S3", 0, 0, 0, 0, 0, 0, 0}}));
  q.setRecNo(1);
  EXPECT_EQ(q.text("ghs_name"), "恒通五金");

  // A changes supplier: its earlier sales move to S2, which now sold more than it delivered;
  // the receipts stay with the supplier of each receipt.
  ExecSql("update tzb_goods set ghs_sn='S2' where g_sn='A'");
  RunSpxsSuppliers(q, SpxsPartnerFeb());
  EXPECT_NO_FATAL_FAILURE(ExpectSuppliers(q, {{"100001", 0, 0, 1, -5, -5, 0, 100},
                                              {"S1", 45, 225, 0, 0, 0, 0, 0},
                                              {"S2", 5, 30, 7, 80.4, 28, 140, 34.83},
                                              {"S3", 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(SpxsPartnerLogic, SupplierConditionsNarrowTheList) {
  struct Case {
    const char* what;
    std::function<void(TSpxsPartnerFilter&)> set;
    std::vector<SupplierFigures> rows;
  };
  const Case cases[] = {
      {"picked", [](TSpxsPartnerFilter& f) { f.partnerSn = "S2"; }, {{"S2", 5, 30, 0, 0, 0, 0, 0}}},
      {"zone", [](TSpxsPartnerFilter& f) { f.zone = "地市区域"; }, {{"S1", 45, 225, 7, 80.4, 28, 15.56, 34.83}}},
      {"type", [](TSpxsPartnerFilter& f) { f.type = "A级供货商"; }, {{"S3", 0, 0, 0, 0, 0, 0, 0}}},
      {"zone and type", [](TSpxsPartnerFilter& f) { f.zone = "地市区域", f.type = "A级供货商"; }, {}},
      // Food holds none of the suppliers' goods: everyone is listed with nothing.
      {"class", [](TSpxsPartnerFilter& f) { f.classSn = "1002"; },
       {{"100001", 0, 0, 0, 0, 0, 0, 0}, {"S1", 0, 0, 0, 0, 0, 0, 0}, {"S2", 0, 0, 0, 0, 0, 0, 0},
        {"S3", 0, 0, 0, 0, 0, 0, 0}}},
      // The return of the 7th alone: negative figures.
      {"returns only", [](TSpxsPartnerFilter& f) { f.from = f.to = QDate(2025, 2, 7); f.partnerSn = "S1"; },
       {{"S1", -5, -25, 0, 0, 0, 0, 0}}},
      {"the 5th", [](TSpxsPartnerFilter& f) { f.from = f.to = QDate(2025, 2, 5); f.partnerSn = "S1"; },
       {{"S1", 0, 0, -2, -22.6, -8, 0, 35.4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSpxsPartnerFilter f = SpxsPartnerFeb();
    c.set(f);
    TQuery q;
    RunSpxsSuppliers(q, f);
    EXPECT_NO_FATAL_FAILURE(ExpectSuppliers(q, c.rows));
  }
}

TEST_F(SpxsPartnerLogic, SupplierLinesHoldPurchasesAndSalesOfHisGoods) {
  TQuery q;
  RunSpxsSupplierLines(q, SpxsPartnerFeb(), "S1");
  QStringList djh;
  for (q.first(); !q.eof(); q.next()) djh << q.text("gl_djh");
  // Every row of A (recorded with S1), the receipt from S2 included, newest first.
  EXPECT_EQ(djh, (QStringList{"CJ2502090001", "CT2502070001", "XH2502060001", "XT2502050001", "CJ2502040001",
                              "XS2502030001"}));
  q.first();
  EXPECT_EQ(q.text("ghs_name"), "老供货商");
  EXPECT_EQ(q.num("lrl"), 0);
  q.setRecNo(3);
  EXPECT_NEAR(q.num("lrl"), 40, 1e-9);
  EXPECT_TRUE(q.hasField("ck_name"));
  TSpxsPartnerFilter f = SpxsPartnerFeb();
  f.classSn = "1002";
  RunSpxsSupplierLines(q, f, "S1");
  EXPECT_TRUE(q.isEmpty());
  RunSpxsSupplierLines(q, SpxsPartnerFeb(), "S3");
  EXPECT_TRUE(q.isEmpty());
}

struct CustomerFigures {
  double xssl, je, taxje, xsje, zcb, xslr, lrl;
};

void ExpectCustomer(const TQuery& q, const CustomerFigures& e) {
  EXPECT_NEAR(q.num("xssl"), e.xssl, 1e-9);
  EXPECT_NEAR(q.num("je"), e.je, 1e-9);
  EXPECT_NEAR(q.num("taxje"), e.taxje, 1e-9);
  EXPECT_NEAR(q.num("xsje"), e.xsje, 1e-9);
  EXPECT_NEAR(q.num("zcb"), e.zcb, 1e-9);
  EXPECT_NEAR(q.num("xslr"), e.xslr, 1e-9);
  EXPECT_NEAR(q.num("lrl"), e.lrl, 1e-9);
}

TEST_F(SpxsPartnerLogic, CustomersWithZoneTypeAndClass) {
  const CustomerFigures k1{11, 75, 10.4, 85.4, 51, 24, 32};
  const CustomerFigures k2{6, 60, 5.2, 65.2, 33, 27, 45};
  struct Case {
    const char* what;
    std::function<void(TSpxsPartnerFilter&)> set;
    std::map<QString, CustomerFigures> rows;
  };
  // The walk-in sale has no customer of the table and is missing throughout.
  const Case cases[] = {
      {"all", [](TSpxsPartnerFilter&) {}, {{"K1", k1}, {"K2", k2}}},
      {"picked", [](TSpxsPartnerFilter& f) { f.partnerSn = "K2"; }, {{"K2", k2}}},
      {"zone", [](TSpxsPartnerFilter& f) { f.zone = "省会地区"; }, {{"K1", k1}}},
      {"type key", [](TSpxsPartnerFilter& f) { f.type = "1002"; }, {{"K2", k2}}},
      {"type name", [](TSpxsPartnerFilter& f) { f.type = "二级"; }, {}},
      {"class", [](TSpxsPartnerFilter& f) { f.classSn = "1001"; },
       {{"K1", {8, 80, 10.4, 90.4, 48, 32, 40}}, {"K2", {2, 20, 0, 20, 9, 11, 55}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSpxsPartnerFilter f = SpxsPartnerFeb();
    c.set(f);
    TQuery q;
    RunSpxsCustomers(q, f);
    ASSERT_EQ(q.recordCount(), int(c.rows.size()));
    for (q.first(); !q.eof(); q.next()) {
      ASSERT_TRUE(c.rows.count(q.text("ghs_sn"))) << q.text("ghs_sn").toStdString();
      ExpectCustomer(q, c.rows.at(q.text("ghs_sn")));
    }
  }
  TQuery q;
  RunSpxsCustomers(q, SpxsPartnerFeb());
  q.first();
  EXPECT_EQ(q.text("khname"), "华联超市");
}

TEST_F(SpxsPartnerLogic, CustomerClassesSumToTheCustomers) {
  TQuery q;
  RunSpxsCustomerClasses(q, SpxsPartnerFeb());
  QStringList keys;
  for (q.first(); !q.eof(); q.next()) keys << q.text("ghs_sn") + "/" + q.text("gcname");
  const QString pseudo = QueryScalar(
      "select c.gc_name from tzb_goods g join tzb_goodsclass c on c.gc_sn=g.gc_sn where g.g_sn='00000000'");
  QStringList want{"K1/" + pseudo, "K1/螺丝类", "K1/食品", "K2/五金", "K2/螺丝类", "K2/食品"};
  // Ordered by customer, then class code (the pseudo goods' class sorts by its own code).
  ASSERT_EQ(keys.size(), want.size());
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(want.begin(), want.end()));
  EXPECT_EQ(keys.mid(3), want.mid(3));
  q.setRecNo(keys.indexOf("K1/螺丝类"));
  ExpectCustomer(q, {8, 80, 10.4, 90.4, 48, 32, 40});
  q.setRecNo(keys.indexOf("K1/食品"));
  ExpectCustomer(q, {2, 0, 0, 0, 3, -3, 0});  // a gift: margin 0 without amount
  EXPECT_EQ(q.text("khname"), "华联超市");
  TSpxsPartnerFilter f = SpxsPartnerFeb();
  f.type = "1001";
  RunSpxsCustomerClasses(q, f);
  for (q.first(); !q.eof(); q.next()) EXPECT_EQ(q.text("ghs_sn"), "K1");
  EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(SpxsPartnerLogic, CustomerLinesAndGoodsAddUpToHisRow) {
  for (const char* kh : {"K1", "K2"}) {
    SCOPED_TRACE(kh);
    TQuery lines, goods, row;
    TSpxsPartnerFilter f = SpxsPartnerFeb();
    RunSpxsCustomerLines(lines, f, kh);
    RunSpxsCustomerGoods(goods, f, kh);
    f.partnerSn = kh;
    RunSpxsCustomers(row, f);
    ASSERT_EQ(row.recordCount(), 1);
    double lsl = 0, lzje = 0, gsl = 0, gzje = 0, glr = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
      lsl += lines.num("gl_sl"), lzje += lines.num("gl_zje");
      EXPECT_EQ(lines.text("ghs_sn"), kh);
    }
    for (goods.first(); !goods.eof(); goods.next())
      gsl += goods.num("xssl"), gzje += goods.num("xsje"), glr += goods.num("xslr");
    EXPECT_NEAR(lsl, row.num("xssl"), 1e-9);
    EXPECT_NEAR(gsl, row.num("xssl"), 1e-9);
    EXPECT_NEAR(lzje, row.num("xsje"), 1e-9);
    EXPECT_NEAR(gzje, row.num("xsje"), 1e-9);
    EXPECT_NEAR(glr, row.num("xslr"), 1e-9);
  }
  // K2's goods: B's recorded supplier is gone, yet its sales stay (with no supplier name).
  TQuery goods;
  RunSpxsCustomerGoods(goods, SpxsPartnerFeb(), "K2");
  auto at = SpxsPartnerIndex(goods, "g_sn");
  ASSERT_EQ(at.size(), 3u);
  goods.setRecNo(at.at("B"));
  EXPECT_EQ(goods.text("ghsname"), "");
  EXPECT_NEAR(goods.num("xsje"), 30, 1e-9);
  EXPECT_NEAR(goods.num("lrl"), 50, 1e-9);
  goods.setRecNo(at.at("A"));
  EXPECT_EQ(goods.text("ghsname"), "恒通五金");
  EXPECT_EQ(goods.text("gname"), "不锈钢螺丝 M4×20");
  goods.first();
  EXPECT_EQ(goods.text("g_sn"), "A");
}

}  // namespace
