// What a warehouse's stock is worth and what leaving goods take with them, where the price a
// document carries is not the running cost at its place: a place that a sale or a return opens. The book check after each: the stock row's cost, the month rows and every leaving row
// agree with the walk of the ledger.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/undoscope.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CostAtPlace : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    Session().AllowZeroStockOut = "1";
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.addGoods("G1", "螺丝", 2);
    db.openingStock("G1", "100001", "2025-01-01", 10, 2);
    EnsureMonthStockRows("2025-01");
    for (const char* w : {"100001", "100002"}) UpdateMonthStockRow(w, "2025-01");
  }
  void sale(const char* no, const char* wh, const char* date, double qty, double cost) {
    DocHead s;
    s.no = no;
    s.warehouse = wh;
    s.date = date;
    s.partner = "K1";
    s.due = s.paid = qty * 10;
    ApproveSalesDoc(db.saveSale(s, {{"G1", qty, 10, 1, cost}}), "admin");
  }
  static QString problems() { return CheckLedgers().join('\n'); }
  // The stock row's cost price and the month row's value of the second warehouse, against the
  // average and value its ledger rows leave.
  static void expectPlaceFollowsLedger() {
    const char* last = "select %1 from tzb_goodslist where g_sn='G1' and ck_sn='100002' order by gl_kdrq desc, id desc limit 1";
    EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100002'"),
                     Num(QString::fromLatin1(last).arg("gl_pjjj")));
    EXPECT_NEAR(Num("select js_zje from tzb_kcjs where js_rq='2025-01' and ck_sn='100002'"),
                Num(QString::fromLatin1(last).arg("gl_kczje")), 1e-6);
  }
};

// The goods' average is 2; the lines came with an entered cost of 7. The place opens at 2 in
// the ledger; its stock row was made at 7, so the stock, the month row and the goods' book
// average were valued at 7 (the month row -21 where the ledger leaves -6).
TEST_F(CostAtPlace, APlaceThatASaleOrAReturnOpensIsCostedAtTheAverageItsRowsCarry) {
  const struct {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"a sale into negative stock", [&] { sale("XS1", "100002", "2025-01-03", 3, 7); }},
      {"a return into a warehouse without the goods",
       [&] {
         DocHead t;
         t.no = "XT1";
         t.warehouse = "100002";
         t.date = "2025-01-03";
         t.partner = "K1";
         t.due = t.paid = -30;
         ApproveSalesReturn(db.saveSalesReturn(t, {{"G1", 3, 10, 1, 7}}), "admin");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUndo undo;
    c.run();
    expectPlaceFollowsLedger();
    EXPECT_EQ(problems(), QString());
  }
}

}  // namespace
