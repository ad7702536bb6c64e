// The cost prices and sales costs of many rows read by one statement: each row comes out as the
// single-goods lookup gives it (fixed cost, the fixed stock cost price, the place's ledger
// average up to the date, the stock's cost price, the goods' own average; codes in either letter
// case), and the whole set costs one statement.
#include "common/statementtrace.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

#include <gtest/gtest.h>

namespace {

const QString kMain = QStringLiteral("100001");
const QString kOther = QStringLiteral("100002");

class CostOfRows : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().MoneyDecimals = 2;
    Session().FixedCostPrice = "0";
    db.addGoods("G1", "螺丝", 3.333);
    db.addGoods("G2", "垫片", 2);
    db.addGoods("G3", "螺母", 1.5);
    db.addGoods("G4", "弹簧", 0.125);
    ExecSql("update tzb_goods set g_gdcbj=1, g_jj=4.567 where g_sn='G3'");
    // G1 in the main warehouse: 2 from the 1st, 2.5 from the 10th, a row without an average on
    // the 15th, 3.256 from a receipt late on the 20th.
    row("G1", kMain, "2025-01-01", 2);
    row("G1", kMain, "2025-01-10", 2.5);
    row("G1", kMain, "2025-01-15", QVariant());
    row("G1", kMain, "2025-01-20 15:00:00", 3.256);
    row("G2", kMain, "2025-01-05", 5.005);
    row("G3", kMain, "2025-01-05", 9);
    // Stock rows: G1 has one in the other warehouse (no ledger rows there), G2 none there.
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_cbj) values ('G1',?,0,7.777), ('G1',?,1,2.9), ('G2',?,1,5)",
            {kOther, kMain, kMain});
  }
  static void row(const char* g, const QString& w, const char* date, const QVariant& average) {
    posting::InsertRow("tzb_goodslist", {{"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_kdrq", date}, {"g_sn", g},
                                         {"ck_sn", w}, {"gl_sl", 1}, {"gl_pjjj", average}});
  }
  // The rows: every goods (G1 also in lower case, G5 unknown) in both warehouses.
  static QList<QVariantList> rows(const QString& date, bool sales) {
    const QString sql = QStringLiteral(
        "select n as i, g, w, n*10 as extra from (select 1 as n, 'G1' as g, ? as w union all select 2, 'g1', ? union "
        "all select 3, 'G2', ? union all select 4, 'G3', ? union all select 5, 'G4', ? union all select 6, 'G1', ? "
        "union all select 7, 'G2', ? union all select 8, 'G5', ? union all select 9, 'g3', ?)");
    const QVariantList p{kMain, kMain, kMain, kMain, kMain, kOther, kOther, kMain, kOther};
    return sales ? GetSalesCostsOfRows(sql, p, date) : GetCostPricesOfRows(sql, p, date);
  }
};

// Every row as the single-goods lookup has it, at dates before, between and after the rows, on
// the day of the late receipt (which the sales cost leaves out and the cost price counts), with
// and without the fixed stock cost price.
TEST_F(CostOfRows, EachRowIsCostedAsItsOwnLookupCostsIt) {
  for (const char* fixedPrice : {"0", "1"}) {
    Session().FixedCostPrice = fixedPrice;
    for (const char* date : {"2024-12-31", "2025-01-10", "2025-01-15", "2025-01-20", "2025-01-20 16:00:00", "2025-02-01"}) {
      for (const bool sales : {false, true}) {
        const QList<QVariantList> got = rows(date, sales);
        ASSERT_EQ(got.size(), 9);
        for (const QVariantList& r : got) {
          const QString g = r.value(1).toString(), w = r.value(2).toString();
          const double want = sales ? GetSalesCostAt(g, w, date) : GetCostPrice(g, w, date);
          EXPECT_EQ(r.value(0).toInt() * 10, r.value(3).toInt()) << "the row's own columns stay";
          EXPECT_DOUBLE_EQ(r.value(4).toDouble(), want)
              << g.toStdString() << "@" << w.toStdString() << " " << date << (sales ? " sales" : " cost") << " fixed "
              << fixedPrice;
        }
      }
    }
  }
}

// The figures themselves, so that a lookup and its companion cannot both go wrong together.
TEST_F(CostOfRows, TheFiguresOfTheRules) {
  const auto costs = [](const QList<QVariantList>& rs) {
    QStringList out;
    for (const QVariantList& r : rs) out << QString::number(r.value(4).toDouble());
    return out.join(' ');
  };
  // Cost price on the 20th: the late receipt counts; G1 in the other warehouse takes its stock
  // cost, G2 there (no stock row) and G4 the goods' average, rounded; the fixed cost of G3 in
  // either case; G5 nothing.
  EXPECT_EQ(costs(rows("2025-01-20", false)), "3.26 3.26 5.01 4.57 0.13 7.78 2 0 4.57");
  // Sales cost on the 20th: the receipt later that day does not count, the row without an
  // average on the 15th is passed over (2.5).
  EXPECT_EQ(costs(rows("2025-01-20", true)), "2.5 2.5 5.01 4.57 0.13 3.33 2 0 4.57");
  // The cost price on the 15th: that day's row carries no average: the stock's cost price.
  EXPECT_EQ(costs(rows("2025-01-15", false)).section(' ', 0, 1), "2.9 2.9");
  Session().FixedCostPrice = "1";
  EXPECT_EQ(costs(rows("2025-01-20", true)), "2.9 2.9 5 4.57 0.13 7.78 2 0 4.57");
}

// Nine rows (and 300, past a chunk) cost one statement each way.
TEST_F(CostOfRows, AllRowsAreReadByOneStatement) {
  for (const bool sales : {false, true}) {
    StatementTrace trace;
    const QList<QVariantList> got = sales ? GetSalesCostsOfRows("with recursive n(i) as (select 1 union all select i+1 "
                                                                "from n where i<300) select i, 'G2' as g, ? as w from n",
                                                                {kMain}, "2025-02-01")
                                          : rows("2025-02-01", false);
    trace.stop();
    EXPECT_EQ(trace.size(), 1);
    EXPECT_EQ(got.size(), sales ? 300 : 9);
  }
}

}  // namespace
