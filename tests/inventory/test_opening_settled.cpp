// An opening entry that is a settlement's carried row, under FIFO: the stock it carries stands in
// the settled receipts' layers, so correcting it (a layer for the same goods again) or deleting
// it (layers open against no stock) is refused, and the book check names either fault when it
// is written anyway. Under average costing the carried row is corrected as an entry is.
#include "base/datamodule.h"
#include "base/session.h"
#include "inventory/openingstocklogic.h"
#include "ledger/fifo.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "shell/settle.h"

#include <gtest/gtest.h>

namespace {

// CJ1 10 at 5, CJ2 4 at 8, XS1 8 (open layers 2 at 5 and 4 at 8), settled at 2025-06-30.
void SettledBooks(PostingDb& db, bool fifo) {
  TSessionState& ss = Session();
  ss.CostMethod = fifo ? "1" : "0";
  ss.CurRoleSn = QStringLiteral("100001");
  ss.CurOperatorName = QStringLiteral("admin");
  db.addCustomer("K1", "甲公司");
  db.addSupplier("S1", "乙工厂");
  db.addGoods("G1", "G1", 5);
  EnsureMonthStockRows("2025-03");
  for (auto [no, q, p] : {std::tuple{"CJ1", 10.0, 5.0}, {"CJ2", 4.0, 8.0}}) {
    DocHead h{no, "2025-03-01", "S1"};
    h.due = h.paid = q * p;
    ASSERT_FALSE(ApprovePurchaseReceipt(db.saveReceipt(h, {{"G1", q, p}}), "admin").isEmpty());
  }
  DocHead xs{"XS1", "2025-03-05", "K1"};
  xs.due = xs.paid = 80;
  ASSERT_FALSE(ApproveSalesDoc(db.saveSale(xs, {{"G1", 8, 10, 1, 5}}), "admin").isEmpty());
  RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 2));
}

LedgerCheckOptions Fifo() {
  LedgerCheckOptions o;
  o.fifo = true;
  return o;
}

TEST(OpeningSettled, UnderFifoACarriedRowIsNeitherCorrectedNorDeleted) {
  PostingDb db;
  SettledBooks(db, true);
  ASSERT_EQ(CheckLedgers(Fifo()).join('\n').toStdString(), "");
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(CorrectOpeningEntry("G1", "100001", 6, 5), QStringLiteral("该商品发生过业务，不能修改建账信息！"));
  EXPECT_TRUE(DatabaseSnapshot() == before);
  const auto stockBooks = [] {
    return Text("select group_concat(id||gl_flag||gl_sl, ';') from tzb_goodslist") + "|" +
           Text("select group_concat(kc_sl, ';') from tzb_kcsp") + "|" +
           Text("select group_concat(gl_djh||id2||'/'||gl_sysl, ';') from tzb_rklist");
  };
  const QString books = stockBooks();
  const TOpeningDeleteResult r = DeleteOpeningEntries("100001", {{"G1", "G1"}});
  EXPECT_EQ(r.deleted, 0);
  ASSERT_EQ(r.refusals.size(), 1);
  EXPECT_TRUE(r.refusals[0].contains(QStringLiteral("数据结算结转"))) << r.refusals[0].toStdString();
  EXPECT_EQ(stockBooks(), books);

  // Written anyway, each is named by the check.
  const qint64 carried = qint64(Num("select id from tzb_goodslist where gl_flag='qc' and g_sn='G1'"));
  {
    Transaction tx;
    SyncOpeningLayer(carried);  // what the correction to the same 6 did
    EXPECT_TRUE(CheckLedgers(Fifo()).join('\n').contains(QStringLiteral("goods G1: open FIFO layers 12, book stock 6")));
  }
  {
    Transaction tx;
    ExecSql("delete from tzb_goodslist where id=?", {carried});
    ExecSql("delete from tzb_kcsp where g_sn='G1'");
    EXPECT_TRUE(CheckLedgers(Fifo()).join('\n').contains(QStringLiteral("goods G1 in 100001: settled FIFO layers, yet no carried row")));
  }
  // Business after the settlement goes on from the settled layers: 2 at 5 first.
  DocHead xs{"XS2", "2025-07-03", "K1"};
  xs.due = xs.paid = 20;
  ASSERT_FALSE(ApproveSalesDoc(db.saveSale(xs, {{"G1", 2, 10, 1, 5}}), "admin").isEmpty());
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where gl_djh='XS2'"), 10);
  EXPECT_EQ(CheckLedgers(Fifo()).join('\n').toStdString(), "");
}

TEST(OpeningSettled, UnderAverageCostingTheCarriedRowIsCorrectedAsAnEntry) {
  PostingDb db;
  SettledBooks(db, false);
  EXPECT_EQ(CorrectOpeningEntry("G1", "100001", 7, 6), QString());
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 7);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

}  // namespace
