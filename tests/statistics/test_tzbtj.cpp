// The stock movement summary over a seeded ledger: every detail kind with its band, price,
// quantity and amount (also in cost mode), the summary's opening, receipts, issues, closing and
// difference per goods item, the filters and the warehouse binding.
#include "statistics/tzbtjlogic.h"
#include "tzbfixture.h"

#include <cmath>
#include <map>

namespace {

const QDate kFeb1(2025, 2, 1);
const QDate kFeb28(2025, 2, 28);

TTzbFilter Feb(const QString& warehouse = QStringLiteral("-1")) {
  TTzbFilter f;
  f.from = kFeb1;
  f.to = kFeb28;
  f.warehouse = warehouse;
  return f;
}

QStringList Column(TQuery& q, const QString& field) {
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.text(field);
  return out;
}

// ------------------------------------------------------------------ detail kinds

struct KindCase {
  const char* flag;
  double sl;
  const char* dnote;  // nullptr: no detail line
  bool receipt;
  double price, qty, amount;
  double costPrice, costAmount;  // in cost mode
};

// Each ledger row: gl_dj 2, gl_cbj 1.5, gl_je = 2 * gl_sl, gl_zje = 2.2 * gl_sl, gl_zcb = 1.5 * gl_sl.
const KindCase kKindCases[] = {
    {"qc", 5, "期初数", true, 2, 5, 11, 2, 11},
    {"qc", 0, nullptr, true, 0, 0, 0, 0, 0},
    {"cj", 3, "采购入库单", true, 2, 3, 6, 2, 6},
    {"ct", -2, "采购退货单", false, 2, 2, 4, 2, 4},
    {"xs", 4, "商品销售单", false, 2, 4, 8, 1.5, 6},
    {"xs", 0, "商品销售单", false, 2, 0, 0, 1.5, 0},
    {"xs", -1, "顾客退货单", true, 2, 1, 2, 1.5, 1.5},
    {"xt", -2, "顾客退货单", true, 2, 2, 4, 1.5, 3},
    {"pd", 1, "库存盘点单", true, 2, 1, 2.2, 2, 2.2},
    {"pd", -3, "库存盘点单", false, 2, 3, 6.6, 2, 6.6},
    {"db", 2, "库存调拨入库", true, 2, 2, 4.4, 2, 4.4},
    {"db", -2, "库存调拨出库", false, 2, 2, 4.4, 2, 4.4},
    {"bs", -1, "商品报损", false, 2, 1, 2.2, 2, 2.2},
    {"by", 1, "商品报溢", true, 2, 1, 2.2, 2, 2.2},
    {"cf", -1, "被拆分出库", false, 2, 1, 2.2, 2, 2.2},
    {"cf", 1, "拆分入库", true, 2, 1, 2.2, 2, 2.2},
    {"kb", -1, "被捆绑出库", false, 2, 1, 2.2, 2, 2.2},
    {"kb", 1, "捆绑入库", true, 2, 1, 2.2, 2, 2.2},
    {"dh", 1, "积分换赠品", false, 2, 1, 2, 2, 2},
    {"sc", 1, "生产入库单", true, 2, 1, 2.2, 2, 2.2},
    {"st", -1, "次品返工单", false, 2, 1, 2.2, 2, 2.2},
    {"ly", 1, "部门领用单", false, 2, 1, 2.2, 2, 2.2},
    {"lt", -1, "部门退回单", true, 2, 1, 2.2, 2, 2.2},
    {"jg", 1, "加工入库", true, 2, 1, 2.2, 2, 2.2},
    {"pl", -1, "配料出库", false, 2, 1, 2.2, 2, 2.2},
    {"ws", 1, "外发加工收货", true, 2, 1, 2.2, 2, 2.2},
    {"wp", -1, "外发配料消耗", false, 2, 1, 2.2, 2, 2.2},
    {"wt", -1, "外发配料调整", false, 2, 1, 2.2, 2, 2.2},
    {"jh", 1, "客户借货", false, 2, 1, 2.2, 2, 2.2},
    {"hh", 1, "客户还货", true, 2, 1, 2.2, 2, 2.2},
    {"bf", -1, nullptr, false, 0, 0, 0, 0, 0},
    {"bh", 1, nullptr, false, 0, 0, 0, 0, 0},
    {"xh", -1, nullptr, false, 0, 0, 0, 0, 0},
};

class TzbDetail : public TzbFixture {
protected:
  void SetUp() override {
    TzbFixture::SetUp();
    addGoods("A", "螺丝", "100101", "LS", "M4");
    int n = 0;
    for (const KindCase& c : kKindCases) {
      const QByteArray djh = QByteArray("D") + QByteArray::number(++n);
      TzbRow r{c.flag, djh.constData(), "2025-02-10", "A"};
      r.sl = c.sl;
      r.je = 2 * c.sl;
      r.zje = 2.2 * c.sl;
      r.zcb = 1.5 * c.sl;
      addRow(r);
    }
  }
};

TEST_F(TzbDetail, EveryKindFillsOneBandWithItsPriceQuantityAndAmount) {
  for (bool cost : {false, true}) {
    SCOPED_TRACE(cost ? "cost mode" : "price mode");
    TTzbFilter f = Feb();
    f.costMode = cost;
    TQuery q;
    RunTzbDetail(q, f);
    std::map<QString, int> rowOf;
    for (q.first(); !q.eof(); q.next()) rowOf[q.text("gl_djh")] = q.recNo();
    int n = 0;
    for (const KindCase& c : kKindCases) {
      const QString djh = QStringLiteral("D%1").arg(++n);
      SCOPED_TRACE((QString::fromLatin1(c.flag) + " " + QString::number(c.sl)).toStdString());
      const auto it = rowOf.find(djh);
      if (!c.dnote) {
        EXPECT_EQ(it, rowOf.end());
        continue;
      }
      ASSERT_NE(it, rowOf.end());
      q.setRecNo(it->second);
      EXPECT_EQ(q.text("dnote"), QString::fromUtf8(c.dnote));
      const QString in = c.receipt ? "rk" : "ck", out = c.receipt ? "ck" : "rk";
      EXPECT_NEAR(q.num(in + "dj"), cost ? c.costPrice : c.price, 1e-9);
      EXPECT_NEAR(q.num(in + "sl"), c.qty, 1e-9);
      EXPECT_NEAR(q.num(in + "je"), cost ? c.costAmount : c.amount, 1e-9);
      EXPECT_EQ(q.num(out + "dj"), 0);
      EXPECT_EQ(q.num(out + "sl"), 0);
      EXPECT_EQ(q.num(out + "je"), 0);
      EXPECT_EQ(q.text("gc_name"), "螺丝类");
    }
  }
}

TEST_F(TzbDetail, JoinsOrderAndPeriodEnd) {
  ExecSql("delete from tzb_goodslist");
  addGoods("B", "无类商品", "9999");  // its class row is missing
  addRow({"cj", "X1", "2025-02-28 23:59:30", "A", kW2, 1, 2});
  addRow({"cj", "X2", "2025-02-05", "B", kW1, 1, 2});
  addRow({"cj", "X3", "2025-02-05", "A", kW1, 1, 2});
  addRow({"cj", "X4", "2025-02-05", "A", "999999", 1, 2});   // warehouse missing
  addRow({"cj", "X5", "2025-02-05", "ZZ", kW1, 1, 2});       // goods missing
  addRow({"cj", "X6", "2025-03-01", "A", kW1, 1, 2});        // after the period
  addRow({"cj", "X7", "2025-01-31 23:59:59", "A", kW1, 1, 2});  // before it
  TQuery q;
  RunTzbDetail(q, Feb());
  // By warehouse name (主仓库 before 配料仓库 in the database's order), goods code, date.
  EXPECT_EQ(Column(q, "gl_djh"), (QStringList{"X3", "X2", "X1"}));
  EXPECT_EQ(Column(q, "gc_name"), (QStringList{"螺丝类", "", "螺丝类"}));
}

TEST_F(TzbDetail, FiltersByClassKeyAndWarehouse) {
  addGoods("B", "垫片_大", "1002", "DP", "M4");
  addRow({"cj", "B1", "2025-02-11", "B", kW2, 1, 2});
  auto numbers = [](TTzbFilter f) {
    TQuery q;
    RunTzbDetail(q, f);
    QStringList n = Column(q, "g_sn");
    n.removeDuplicates();
    return n;
  };
  TTzbFilter f = Feb();
  EXPECT_EQ(numbers(f), (QStringList{"A", "B"}));
  f.classSn = "1001";  // the parent class takes in its sub-classes
  EXPECT_EQ(numbers(f), QStringList{"A"});
  f.classSn = "1002";
  EXPECT_EQ(numbers(f), QStringList{"B"});
  f.classSn.clear();
  f.warehouse = kW2;
  EXPECT_EQ(numbers(f), QStringList{"B"});
  f.warehouse = "-1";
  const struct {
    const char* key;
    bool exact;
    QStringList expected;
  } keys[] = {
      {"螺", false, {"A"}},       {"ls", false, {"A"}},  // pinyin, letter case ignored
      {"m4", false, {"A", "B"}},  // specification
      {"_", false, {"B"}},        // a plain character, not a wildcard
      {"%", false, {}},           // dropped by the sanitising, then no match
      {"螺", true, {}},           {"B", true, {"B"}},    {"", true, {"A", "B"}},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    f.key = QString::fromUtf8(k.key);
    f.exact = k.exact;
    EXPECT_EQ(numbers(f), k.expected);
  }
}

TEST_F(TzbDetail, OpeningViewListsOpeningRowsOfAnyDate) {
  addRow({"qc", "Q0", "2020-01-01", "A", kW2, 0, 0});
  addRow({"qc", "Q1", "2019-05-01", "A", kW2, 3, 6, 0, 3, 6, 2, 6.6});
  TTzbFilter f = Feb();
  TQuery q;
  RunTzbOpening(q, f, false);
  EXPECT_EQ(Column(q, "gl_djh"), (QStringList{"Q1", "Q0", "D1", "D2"}));
  RunTzbOpening(q, f, true);
  EXPECT_EQ(Column(q, "gl_djh"), (QStringList{"Q1", "D1"}));
  q.first();
  EXPECT_EQ(q.text("dnote"), "期初数");
  EXPECT_NEAR(q.num("rksl"), 3, 1e-9);
  EXPECT_NEAR(q.num("rkje"), 6.6, 1e-9);
  EXPECT_EQ(q.num("cksl"), 0);
  f.warehouse = kW1;
  RunTzbOpening(q, f, true);
  EXPECT_EQ(Column(q, "gl_djh"), QStringList{"D1"});
}

// ------------------------------------------------------------------ summary

class TzbSummary : public TzbFixture {
protected:
  void SetUp() override {
    TzbFixture::SetUp();
    addGoods("A", "螺丝", "100101");
    addGoods("B", "垫片", "100101");
    addGoods("C", "无类商品", "9999");  // class row missing
    addGoods("D", "弹簧", "1002");
    // A in W1; the row of the period's last day comes first so its id is the lowest: the
    // latest date decides before the id.
    addRow({"xt", "XT1", "2025-02-28 23:59:30", "A", kW1, -1, -10, -5, 9, 45});
    addRow({"qc", "QC1", "2025-01-05", "A", kW1, 10, 50, 0, 10, 50});
    addRow({"xs", "XS1", "2025-01-20", "A", kW1, 3, 30, 15, 7, 35});
    addRow({"cj", "CJ1", "2025-02-03", "A", kW1, 5, 25, 0, 12, 60});
    addRow({"xs", "XS2", "2025-02-10", "A", kW1, 4, 40, 20, 8, 40});
    addRow({"cj", "CJ2", "2025-03-02", "A", kW1, 10, 50, 0, 19, 95});
    addRow({"db", "DB1", "2025-02-15", "A", kW2, 2, 10, 0, 2, 10});
    // B: nothing in the period.
    addRow({"qc", "QC2", "2025-01-10", "B", kW1, 4, 8, 0, 4, 8});
    // C: class missing, one receipt.
    addRow({"cj", "CJ3", "2025-02-04", "C", kW1, 1, 3, 0, 1, 3});
    // D: an opening row inside the period counts as a receipt; a sale of 0 as nothing.
    addRow({"qc", "QC3", "2025-02-02", "D", kW1, 6, 12, 0, 6, 12});
    addRow({"xs", "XS3", "2025-02-03", "D", kW1, 0, 0, 0, 6, 12});
    // The pseudo goods of discount lines: amounts only.
    addRow({"cj", "CJ4", "2025-02-05", "00000000", kW1, 0, -3, 0, 0, 0});
    addRow({"xs", "XS4", "2025-02-06", "00000000", kW1, 0, -2, 0, 0, 0});
  }
  struct Line {
    double kc, kczje, rksl, rkzje, cksl, ckzje, glkc, glkczje, cesl, ceje;
  };
  std::map<QString, Line> run(TTzbFilter f, bool periodOnly) {
    TQuery q;
    RunTzbSummary(q, f, periodOnly);
    std::map<QString, Line> out;
    for (q.first(); !q.eof(); q.next())
      out[q.text("g_sn")] = {q.num("gl_kc"), q.num("gl_kczje"), q.num("rksl"),  q.num("rkzje"), q.num("cksl"),
                             q.num("ckzje"), q.num("glkc"),     q.num("glkczje"), q.num("cesl"), q.num("ceje")};
    return out;
  }
  static void expectLine(const Line& got, const Line& want) {
    const double* g = &got.kc;
    const double* w = &want.kc;
    const char* names[] = {"kc", "kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje", "cesl", "ceje"};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(g[i], w[i], 1e-9) << names[i];
  }
};

TEST_F(TzbSummary, OpeningMovementsAndClosingPerGoods) {
  const struct {
    const char* name;
    QString warehouse;
    bool periodOnly;
    bool cost;
    std::map<QString, Line> expected;
  } cases[] = {
      {"all warehouses",
       "-1",
       false,
       false,
       {{"A", {7, 35, 8, 40, 4, 20, 11, 55, 0, 0}},
        {"B", {4, 8, 0, 0, 0, 0, 4, 8, 0, 0}},
        {"C", {0, 0, 1, 3, 0, 0, 1, 3, 0, 0}},
        {"D", {0, 0, 6, 12, 0, 0, 6, 12, 0, 0}},
        {"00000000", {0, 0, 0, -3, 0, -2, 0, -1, 0, 0}}}},
      {"period only",
       "-1",
       true,
       false,
       {{"A", {7, 35, 8, 40, 4, 20, 11, 55, 0, 0}},
        {"C", {0, 0, 1, 3, 0, 0, 1, 3, 0, 0}},
        {"D", {0, 0, 6, 12, 0, 0, 6, 12, 0, 0}},
        {"00000000", {0, 0, 0, -3, 0, -2, 0, -1, 0, 0}}}},
      {"main warehouse", kW1, false, false,
       {{"A", {7, 35, 6, 30, 4, 20, 9, 45, 0, 0}},
        {"B", {4, 8, 0, 0, 0, 0, 4, 8, 0, 0}},
        {"C", {0, 0, 1, 3, 0, 0, 1, 3, 0, 0}},
        {"D", {0, 0, 6, 12, 0, 0, 6, 12, 0, 0}},
        {"00000000", {0, 0, 0, -3, 0, -2, 0, -1, 0, 0}}}},
      {"second warehouse", kW2, false, false, {{"A", {0, 0, 2, 10, 0, 0, 2, 10, 0, 0}}}},
      // Sales and returns count at their booked cost in both modes; cost mode adds the differences.
      {"cost mode",
       "-1",
       false,
       true,
       {{"A", {7, 35, 8, 40, 4, 20, 11, 55, 0, 0}},
        {"B", {4, 8, 0, 0, 0, 0, 4, 8, 0, 0}},
        {"C", {0, 0, 1, 3, 0, 0, 1, 3, 0, 0}},
        {"D", {0, 0, 6, 12, 0, 0, 6, 12, 0, 0}},
        {"00000000", {0, 0, 0, -3, 0, -2, 0, -1, 0, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTzbFilter f = Feb(c.warehouse);
    f.costMode = c.cost;
    const auto got = run(f, c.periodOnly);
    ASSERT_EQ(got.size(), c.expected.size());
    for (const auto& [goods, line] : c.expected) {
      SCOPED_TRACE(goods.toStdString());
      ASSERT_TRUE(got.count(goods));
      expectLine(got.at(goods), line);
    }
  }
}

// A period that reaches back before the first ledger row ("所有时间" up to the end of February):
// no opening, every row up to the end a movement, and the closing of each warehouse its last row
// up to the end (A's March receipt in the main warehouse is after it; its last February row has
// the lowest id).
TEST_F(TzbSummary, FromBeforeTheFirstRowEveryRowUpToTheEndMovesAndTheLastOneCloses) {
  const Line b{0, 0, 4, 8, 0, 0, 4, 8, 0, 0}, c{0, 0, 1, 3, 0, 0, 1, 3, 0, 0}, d{0, 0, 6, 12, 0, 0, 6, 12, 0, 0},
      pseudo{0, 0, 0, -3, 0, -2, 0, -1, 0, 0};
  const struct {
    const char* name;
    QString warehouse;
    bool cost;
    std::map<QString, Line> expected;
  } cases[] = {
      {"all warehouses", "-1", false,
       {{"A", {0, 0, 18, 90, 7, 35, 11, 55, 0, 0}}, {"B", b}, {"C", c}, {"D", d}, {"00000000", pseudo}}},
      {"at cost", "-1", true,
       {{"A", {0, 0, 18, 90, 7, 35, 11, 55, 0, 0}}, {"B", b}, {"C", c}, {"D", d}, {"00000000", pseudo}}},
      {"main warehouse", kW1, false,
       {{"A", {0, 0, 16, 80, 7, 35, 9, 45, 0, 0}}, {"B", b}, {"C", c}, {"D", d}, {"00000000", pseudo}}},
      {"second warehouse", kW2, false, {{"A", {0, 0, 2, 10, 0, 0, 2, 10, 0, 0}}}},
  };
  for (const auto& cs : cases)
    for (bool periodOnly : {false, true}) {
      SCOPED_TRACE(std::string(cs.name) + (periodOnly ? ", period only" : ""));
      TTzbFilter f = Feb(cs.warehouse);
      f.from = QDate(2000, 1, 1);
      f.costMode = cs.cost;
      const auto got = run(f, periodOnly);
      ASSERT_EQ(got.size(), cs.expected.size());
      for (const auto& [goods, line] : cs.expected) {
        SCOPED_TRACE(goods.toStdString());
        ASSERT_TRUE(got.count(goods));
        expectLine(got.at(goods), line);
      }
    }
}

// A period that holds every dated row ("所有时间"): every row moves and the last one closes, A's
// March receipt too; a row without a date belongs to no period, so it neither moves nor closes.
TEST_F(TzbSummary, OverTheWholeLedgerEveryDatedRowMovesAndARowWithoutADateDoesNot) {
  const qint64 undated = addRow({"cj", "CJ9", "2025-01-11", "B", kW1, 100, 200, 0, 104, 208});
  ExecSql("update tzb_goodslist set gl_kdrq=null where id=?", {undated});
  const std::map<QString, Line> expected{{"A", {0, 0, 28, 140, 7, 35, 21, 105, 0, 0}},
                                         {"B", {0, 0, 4, 8, 0, 0, 4, 8, 0, 0}},
                                         {"C", {0, 0, 1, 3, 0, 0, 1, 3, 0, 0}},
                                         {"D", {0, 0, 6, 12, 0, 0, 6, 12, 0, 0}},
                                         {"00000000", {0, 0, 0, -3, 0, -2, 0, -1, 0, 0}}};
  for (bool periodOnly : {false, true}) {
    SCOPED_TRACE(periodOnly ? "period only" : "every goods item");
    TTzbFilter f = Feb();
    f.from = QDate(2000, 1, 1);
    f.to = QDate(9999, 12, 31);
    const auto got = run(f, periodOnly);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [goods, line] : expected) {
      SCOPED_TRACE(goods.toStdString());
      ASSERT_TRUE(got.count(goods));
      expectLine(got.at(goods), line);
    }
  }
}

// Every movement code and sign of kKindCases once for K, and again in capitals with a row of an
// unknown code for U: each code counts in its band by the sign of its quantity (also the codes
// without a detail line), a code in capitals as its lower-case code, an unknown code not at all.
TEST_F(TzbSummary, EveryCodeCountsInItsBandWhateverItsCase) {
  addGoods("K", "扳手", "1002");
  addGoods("U", "扳手大写", "1002");
  int n = 0;
  for (const KindCase& c : kKindCases) {
    for (const char* goods : {"K", "U"}) {
      const QByteArray flag = goods[0] == 'U' ? QByteArray(c.flag).toUpper() : QByteArray(c.flag);
      const QByteArray djh = QByteArray("E") + QByteArray::number(++n);
      TzbRow r{flag.constData(), djh.constData(), "2025-02-10", goods};
      r.sl = c.sl;
      r.je = 2 * c.sl;
      r.zcb = 1.5 * c.sl;
      addRow(r);
    }
  }
  TzbRow unknown{"zz", "Z1", "2025-02-11", "U"};
  unknown.sl = 5;
  unknown.je = 10;
  addRow(unknown);
  for (bool cost : {false, true})
    for (bool periodOnly : {false, true}) {
      SCOPED_TRACE(std::string(cost ? "cost" : "amounts") + (periodOnly ? ", period only" : ""));
      TTzbFilter f = Feb();
      f.costMode = cost;
      const auto got = run(f, periodOnly);
      ASSERT_TRUE(got.count("K") && got.count("U"));
      // Receipts: 17 by absolute value and 6 of opening rows and gains; issues: 23. The returns
      // (xt -2, xs -1) count at their cost 3 + 1.5 and the sale (xs 4) at 6, in both modes.
      const Line want = cost ? Line{0, 0, 23, 44.5, 23, 44, 0, 0, 0, 0.5} : Line{0, 0, 23, 44.5, 23, 44, 0, 0, 0, 0};
      expectLine(got.at("K"), want);
      expectLine(got.at("U"), want);
    }
}

// Opening + receipts − issues = closing on every line, also with 统计本期, where E holds stock
// in a warehouse in which it did not move during the period.
TEST_F(TzbSummary, ClosingFollowsFromOpeningAndMovementsOverTheSameWarehouses) {
  addGoods("E", "投影仪", "1002");
  addRow({"qc", "QC5", "2025-01-05", "E", kW1, 19, 38, 0, 19, 38});
  addRow({"qc", "QC6", "2025-01-06", "E", kW2, 5, 10, 0, 5, 10});
  addRow({"cj", "CJ5", "2025-02-07", "E", kW1, 1, 2, 0, 20, 40});
  addRow({"xs", "XS5", "2025-02-08", "E", kW1, 5, 50, 10, 15, 30});
  const struct {
    const char* name;
    QString warehouse;
    bool periodOnly;
    Line e;
  } cases[] = {
      {"period only", "-1", true, {24, 48, 1, 2, 5, 10, 20, 40, 0, 0}},
      {"all goods", "-1", false, {24, 48, 1, 2, 5, 10, 20, 40, 0, 0}},
      {"period only, main warehouse", kW1, true, {19, 38, 1, 2, 5, 10, 15, 30, 0, 0}},
      {"period only, second warehouse (E did not move there)", kW2, true, {}},
  };
  for (const auto& c : cases) {
   for (bool cost : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (cost ? ", at cost" : ""));
    TTzbFilter f = Feb(c.warehouse);
    f.costMode = cost;
    const auto got = run(f, c.periodOnly);
    if (c.e.kc == 0) {
      EXPECT_EQ(got.count("E"), 0u);
    } else {
      ASSERT_EQ(got.count("E"), 1u);
      expectLine(got.at("E"), c.e);
    }
    EXPECT_EQ(got.count("B"), c.periodOnly ? 0u : 1u);  // B did not move in February
    for (const auto& [goods, l] : got) {
      EXPECT_NEAR(l.kc + l.rksl - l.cksl, l.glkc, 1e-9) << goods.toStdString();
      if (goods != "00000000") EXPECT_NEAR(l.kczje + l.rkzje - l.ckzje, l.glkczje, 1e-9) << goods.toStdString();
    }
   }
  }
}

TEST_F(TzbSummary, DifferenceShowsWhereBalancesAndMovementsDisagree) {
  // A stored balance that drifted: the last February row of A says 40 where the movements
  // give 45.
  ExecSql("update tzb_goodslist set gl_kczje=40, gl_kc=8.5 where gl_djh='XT1'");
  TTzbFilter f = Feb(kW1);
  f.costMode = true;
  const auto got = run(f, false);
  // 7 + 6 - 4 - 8.5 and 35 + (25 + 5) - 20 - 40.
  EXPECT_NEAR(got.at("A").cesl, 0.5, 1e-9);
  EXPECT_NEAR(got.at("A").ceje, 5, 1e-9);
  EXPECT_TRUE(TzbShowsDifference(f));
  Session().StockSummaryShowsDifference = "0";
  EXPECT_FALSE(TzbShowsDifference(f));
  Session().StockSummaryShowsDifference = "1";
  f.costMode = false;
  EXPECT_FALSE(TzbShowsDifference(f));
}

TEST_F(TzbSummary, LastRowOfADayIsTheHighestIdAndWorkRowsBelongToTheOperator) {
  // Two rows of the same date before the period: the later one (higher id) is the opening.
  addRow({"by", "BY1", "2025-01-31", "B", kW1, 1, 2, 0, 5, 10});
  addRow({"bs", "BS1", "2025-01-31", "B", kW1, -2, -4, 0, 3, 6});
  // Another operator's rows stay untouched.
  ExecSql("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, a_name) values ('B', ?, 99, 'other')", {kW1});
  const auto got = run(Feb(), false);
  EXPECT_NEAR(got.at("B").kc, 3, 1e-9);
  EXPECT_NEAR(got.at("B").kczje, 6, 1e-9);
  EXPECT_EQ(RowCount("tzb_tzbhz", "a_name='other'"), 1);
  // A second run replaces the operator's rows rather than adding to them.
  const int rows = RowCount("tzb_tzbhz", "a_name='admin'");
  run(Feb(), false);
  EXPECT_EQ(RowCount("tzb_tzbhz", "a_name='admin'"), rows);
}

TEST_F(TzbSummary, ClassAndKeyFilters) {
  TTzbFilter f = Feb();
  f.classSn = "1001";
  auto got = run(f, false);
  EXPECT_EQ(got.size(), 2u);  // A and B
  EXPECT_TRUE(got.count("A") && got.count("B"));
  f.classSn.clear();
  f.key = "A";
  f.exact = true;
  got = run(f, false);
  ASSERT_EQ(got.size(), 1u);
  expectLine(got.at("A"), {7, 35, 8, 40, 4, 20, 11, 55, 0, 0});
}

// ------------------------------------------------------------------ summary over all time

// Over all time without a search text the summary sums the ledger in one pass of its own; with
// a search text it sums by statement. Goods named alike ("批次…") let both run over the same
// goods, so every figure of the pass can be held against the statement's: integers as integers,
// reals as the same reals, summed in walk order (date, then id) per warehouse, then over the
// warehouses.
class TzbWholeLedger : public TzbFixture {
protected:
  void SetUp() override {
    TzbFixture::SetUp();
    for (const char* g : {"P", "Q", "R", "S"}) addGoods(g, QStringLiteral("批次") + g, "1001");
    // P: reals whose sum depends on its order; the rows are entered last date first, so the
    // ids run against the dates.
    addRow({"cj", "P3", "2025-03-03", "P", kW1, 0.3, 0.7, 0, 0.6, 1.3});
    addRow({"cj", "P2", "2025-03-02", "P", kW1, 0.2, 0.2, 0, 0.3, 0.6});
    addRow({"cj", "P1", "2025-03-01", "P", kW1, 0.1, 0.4, 0, 0.1, 0.4});
    const qint64 huge = addRow({"xs", "P4", "2025-03-01", "P", kW2, 5, 3, 1, 5, 2});
    ExecSql("update tzb_goodslist set gl_sl=1e20, gl_kc=1e20 where id=?", {huge});  // a real beyond any integer
    addRow({"xs", "P5", "2025-03-02", "P", kW2, 1, 3, 1, 7, 1});
    // Q: whole numbers only, in two warehouses on equal dates, the second warehouse's rows
    // entered first; its closing in each warehouse is that warehouse's last row.
    addRow({"cj", "Q3", "2025-03-05", "Q", kW2, 4, 40, 0, 4, 40});
    addRow({"cj", "Q1", "2025-03-05", "Q", kW1, 5, 50, 0, 5, 50});
    addRow({"xs", "Q2", "2025-03-05", "Q", kW1, 2, 30, 20, 3, 30});
    // R: codes in capitals, a code outside every rule, a missing code and missing figures.
    addRow({"XS", "R1", "2025-03-06", "R", kW1, -1, -5, -2, 1, 5});
    addRow({"Pd", "R2", "2025-03-07", "R", kW1, -2, -4, 0, -1, 1});
    addRow({"zz", "R3", "2025-03-08", "R", kW1, 9, 9, 9, -1, 1});
    const qint64 noCode = addRow({"cj", "R4", "2025-03-09", "R", kW1, 1, 1, 0, 0, 2});
    ExecSql("update tzb_goodslist set gl_flag=null, gl_je=null where id=?", {noCode});
    // S: a row without a warehouse has no pair of its own.
    const qint64 noWarehouse = addRow({"cj", "S1", "2025-03-10", "S", kW1, 3, 3, 0, 3, 3});
    ExecSql("update tzb_goodslist set ck_sn=null where id=?", {noWarehouse});
    addRow({"cj", "S2", "2025-03-10", "S", kW2, 2, 2, 0, 2, 2});
  }
  static TTzbFilter allTime() {
    TTzbFilter f;
    f.from = QDate(2000, 1, 1);
    f.to = QDate(9999, 12, 31);
    return f;
  }
  // The rows of the summary of these goods, as stored and read back.
  static std::vector<QVariantList> rows(TTzbFilter f, bool periodOnly, bool byStatement) {
    if (byStatement) f.key = QStringLiteral("批次");
    TQuery q;
    RunTzbSummary(q, f, periodOnly);
    std::vector<QVariantList> out;
    for (const QVariantList& r : q.rows())
      if (QueryScalar("select g_name from tzb_goods where g_sn=?", {r.value(0)}).startsWith(QStringLiteral("批次")))
        out.push_back(r);
    return out;
  }
  static QVariant field(const std::vector<QVariantList>& rows, const QString& goods, int col) {
    for (const QVariantList& r : rows)
      if (r.value(0).toString() == goods) return r.value(col);
    return {};
  }
  // Both ways over every filter the pass serves, row by row and value by value (type too).
  static void expectPassIsStatement() {
    struct Case {
      const char* name;
      QString warehouse;
      QDate to;
      bool cost;
    };
    const Case cases[] = {{"all time", "-1", QDate(9999, 12, 31), false},
                          {"all time at cost", "-1", QDate(9999, 12, 31), true},
                          {"one warehouse", kW1, QDate(9999, 12, 31), false},
                          {"up to a day with rows after it", "-1", QDate(2025, 3, 2), false}};
    for (const Case& c : cases)
      for (bool periodOnly : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (periodOnly ? ", period only" : ""));
        TTzbFilter f = allTime();
        f.warehouse = c.warehouse;
        f.to = c.to;
        f.costMode = c.cost;
        const auto pass = rows(f, periodOnly, false), statement = rows(f, periodOnly, true);
        ASSERT_EQ(pass.size(), statement.size());
        ASSERT_FALSE(pass.empty());
        for (size_t r = 0; r < pass.size(); ++r)
          for (int col = 0; col < statement[r].size(); ++col) {
            SCOPED_TRACE(pass[r].value(0).toString().toStdString() + " column " + std::to_string(col));
            EXPECT_EQ(pass[r].value(col).typeId(), statement[r].value(col).typeId());
            EXPECT_EQ(pass[r].value(col).toString(), statement[r].value(col).toString());
          }
      }
  }
};

TEST_F(TzbWholeLedger, SumsAsTheStatementDoesIntegersRealsAndOrder) {
  expectPassIsStatement();
  const auto got = rows(allTime(), false, false);
  // Receipts of P: 0.1, 0.2, 0.3 added in date order; its issues 1e20 then 1, a real sum that
  // lost the 1.
  EXPECT_EQ(field(got, "P", 3).toDouble(), (0.1 + 0.2) + 0.3);
  EXPECT_NE((0.1 + 0.2) + 0.3, 0.1 + (0.2 + 0.3));
  EXPECT_EQ(field(got, "P", 5).typeId(), QMetaType::Double);
  EXPECT_EQ(field(got, "P", 5).toDouble(), 1e20);
  // Q's figures stay integers: its quantity 5 + 4 received, 2 issued, closing 3 + 4.
  for (int col : {3, 5, 7}) EXPECT_EQ(field(got, "Q", col).typeId(), QMetaType::LongLong) << col;
  EXPECT_EQ(field(got, "Q", 3).toLongLong(), 9);
  EXPECT_EQ(field(got, "Q", 7).toLongLong(), 7);
  // R: the return in capitals (1) and nothing of the gain of -2 (an issue) received; the
  // unknown and the missing code add nothing. S: only the warehouse it has.
  EXPECT_EQ(field(got, "R", 3).toDouble(), 1);
  EXPECT_EQ(field(got, "R", 5).toDouble(), 2);
  EXPECT_EQ(field(got, "S", 3).toDouble(), 2);
  EXPECT_EQ(field(got, "S", 7).toDouble(), 2);
}

// A figure stored as text is compared and summed by SQLite's own rules for text: the pass
// leaves such a ledger to the statement, and both ways still agree.
TEST_F(TzbWholeLedger, AFigureStoredAsTextIsSummedAsTheStatementSumsIt) {
  const qint64 id = addRow({"xs", "T1", "2025-03-11", "Q", kW1, 1, 1, 1, 2, 20});
  ExecSql("update tzb_goodslist set gl_sl='x1', gl_zcb='7' where id=?", {id});
  ASSERT_EQ(QueryScalar("select typeof(gl_sl) from tzb_goodslist where id=?", {id}), "text");
  expectPassIsStatement();
}

// A large ledger is read in two parts of the goods codes at once, on two connections: the
// parts meet without losing or doubling a goods item or a pair, and the figures are the same.
TEST_F(TzbWholeLedger, ALargeLedgerReadInTwoPartsSumsTheSame) {
  for (int g = 0; g < 40; ++g) addGoods(QStringLiteral("F%1").arg(g, 2, 10, QLatin1Char('0')), "填充", "1001");
  ExecSql("with recursive n(i) as (select 0 union all select i+1 from n where i+1<100000) "
          "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, ck_sn, gl_sl, gl_je, gl_zcb, gl_kc, "
          "gl_kczje, a_name) select case i % 3 when 0 then 'cj' when 1 then 'xs' else 'pd' end, 'F'||i, "
          "date('2025-01-01', '+'||(i % 300)||' days'), 'F'||substr('0'||(i % 40), -2), '填充', "
          "case i % 2 when 0 then ? else ? end, (i % 7) - 3 + (i % 2) * 0.25, i % 11, i % 5, i, i * 0.5, 'admin' "
          "from n",
          {kW1, kW2});
  expectPassIsStatement();
  // The filler goods against their own sums.
  TQuery q;
  RunTzbSummary(q, allTime(), false);
  TQuery want;
  OpenQuery(want, QStringLiteral("select count(distinct g_sn) from tzb_goodslist where g_sn like 'F%'"));
  int filler = 0;
  for (const QVariantList& r : q.rows()) filler += r.value(0).toString().startsWith('F');
  EXPECT_EQ(filler, want.value(0, 0).toInt());
}

// ------------------------------------------------------------------ bound operator

TEST_F(TzbSummary, BoundOperatorSeesOnlyHisWarehousesInEveryView) {
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";
  s.CurRoleSn = "100002";
  s.CurOperatorSn = "100005";
  ExecSql("update tzb_ckxx set ck_asn='100001,100005,' where ck_sn=?", {kW2});
  addRow({"qc", "QC9", "2024-12-01", "A", kW2, 0, 0});
  TTzbFilter f = Feb();  // "所有仓库"
  TQuery q;
  RunTzbDetail(q, f);
  EXPECT_EQ(Column(q, "gl_djh"), QStringList{"DB1"});
  RunTzbOpening(q, f, false);
  EXPECT_EQ(Column(q, "gl_djh"), QStringList{"QC9"});
  const auto got = run(f, false);
  ASSERT_EQ(got.size(), 1u);
  expectLine(got.at("A"), {0, 0, 2, 10, 0, 0, 2, 10, 0, 0});
  // Choosing a warehouse of someone else's gives nothing.
  f.warehouse = kW1;
  RunTzbDetail(q, f);
  EXPECT_TRUE(q.isEmpty());
}

}  // namespace
