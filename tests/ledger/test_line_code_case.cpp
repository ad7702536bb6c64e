// Two lines of one document whose goods codes differ in letter case alone name one goods, as
// the database compares codes: each trade kind's approval moves that goods' stock row and goods
// figures by both lines, though it writes them by a few statements for the whole document.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class LineCodeCase : public ::testing::Test {
public:
  PostingDb db;
  void SetUp() override {
    db.addGoods("AB1", "螺丝", 2);
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.openingStock("AB1", "100001", "2025-01-01", 100, 2);
    ExecSql("update tzb_goods set g_kc=100 where g_sn='AB1'");
    EnsureMonthStockRows("2025-01");
    UpdateMonthStockRow("100001", "2025-01");
  }
  DocHead head(const QString& no, const QString& partner, double due) {
    DocHead h;
    h.no = no;
    h.date = "2025-01-10";
    h.partner = partner;
    h.due = h.paid = due;
    return h;
  }
  static double stock(const char* col) {
    return Num(QStringLiteral("select %1 from tzb_kcsp where g_sn='AB1' and ck_sn='100001'").arg(QLatin1String(col)));
  }
};

}  // namespace

TEST_F(LineCodeCase, BothLinesMoveTheOneGoods) {
  const QList<DocLine> lines = {{"AB1", 3, 10, 1, 2}, {"ab1", 4, 10, 1, 2}};
  const struct {
    const char* kind;
    std::function<void(LineCodeCase&)> approve;
    double stockMove;  // of kc_sl and kc_zsl, and of the goods' g_kc
  } cases[] = {
      {"sale", [&](LineCodeCase& t) { ApproveSalesDoc(t.db.saveSale(t.head("XS25011010001", "K1", 70), lines), "admin"); },
       -7},
      {"receipt",
       [&](LineCodeCase& t) { ApprovePurchaseReceipt(t.db.saveReceipt(t.head("CJ25011010001", "S1", 70), lines), "admin"); },
       7},
      {"sales return",
       [&](LineCodeCase& t) {
         ApproveSalesReturn(t.db.saveSalesReturn(t.head("XT25011010001", "K1", -70), lines), "admin");
       },
       7},
      {"purchase return",
       [&](LineCodeCase& t) {
         ApprovePurchaseReturn(t.db.savePurchaseReturn(t.head("CT25011010001", "S1", -70), lines), "admin");
       },
       -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const double sl = stock("kc_sl"), zsl = stock("kc_zsl"), kc = Num("select g_kc from tzb_goods where g_sn='AB1'");
    c.approve(*this);
    EXPECT_EQ(Num("select count(*) from tzb_kcsp where g_sn='AB1' and ck_sn='100001'"), 1);
    EXPECT_NEAR(stock("kc_sl") - sl, c.stockMove, 1e-9);
    EXPECT_NEAR(stock("kc_zsl") - zsl, c.stockMove, 1e-9);
    EXPECT_NEAR(Num("select g_kc from tzb_goods where g_sn='AB1'") - kc, c.stockMove, 1e-9);
    EXPECT_EQ(CheckLedgers().join('\n'), QString());
  }
}
