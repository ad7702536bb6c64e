// Rules between documents kept in the back office when another document changed meanwhile:
// returns of a sale or receipt whose approval is cancelled, and the other way round.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace {

class BetweenDocuments : public ::testing::Test {
protected:
  void SetUp() override {
    Session().CurRoleSn = "100001";
    Session().AllowZeroStockOut = "1";
    db_.addCustomer("K1", "甲公司");
    db_.addSupplier("S1", "乙工厂");
    db_.addGoods("G1", "G1", 2);
    db_.openingStock("G1", "100001", "2025-01-01", 30, 2);
  }
  static double stock() { return QueryNumber("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn='G1'"); }
  static QString problems() { return CheckLedgers().join('\n'); }
  qint64 sale(const char* no, double qty) {
    DocHead s;
    s.no = no;
    s.date = "2025-01-02";
    s.partner = "K1";
    s.due = s.paid = qty * 10;
    const qint64 id = db_.saveSale(s, {{"G1", qty, 10, 1, 2}});
    ApproveSalesDoc(id, "admin");
    return id;
  }
  PostingDb db_;
};

// A return copied from a sale is saved pending; the sale's approval is then cancelled (no
// return of it stands approved) and the return approved: it takes back goods that never left.
TEST_F(BetweenDocuments, AReturnOfASaleNoLongerApprovedIsRefused) {
  sale("XS1", 3);
  const qint64 link = QueryValue("select id2 from tzb_lsxssp where gl_djh='XS1'").toLongLong();
  DocLine line{"G1", 3, 10, 1, 2};
  line.source = "XS1";
  line.link = link;
  DocHead t;
  t.no = "XT1";
  t.date = "2025-01-03";
  t.partner = "K1";
  t.due = t.paid = -30;
  const qint64 ret = db_.saveSalesReturn(t, {line});
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    UnpostSalesDoc("XS1");
  }
  ASSERT_EQ(Session().UnpostResult, "ok");
  EXPECT_DOUBLE_EQ(stock(), 30);
  EXPECT_THROW(ApproveSalesReturn(ret, "admin"), std::exception);
  EXPECT_DOUBLE_EQ(stock(), 30);
  EXPECT_EQ(problems(), QString());
}

// A purchase return copied from a receipt sent its goods back: cancelling the receipt while
// that return stands leaves a return of a receipt the books no longer hold (stock 20 where 30
// stood before the receipt). Refused as a sale's cancel is while a return of it stands.
TEST_F(BetweenDocuments, AReceiptKeepsItsApprovalWhileAReturnOfItStands) {
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-02";
  r.partner = "S1";
  r.due = r.paid = 20;
  ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 10, 2}}), "admin");
  DocLine line{"G1", 10, 2};
  line.source = "CJ1";
  line.link = QueryValue("select id2 from tzb_jhsp where j_sn='CJ1'").toLongLong();
  DocHead t;
  t.no = "CT1";
  t.date = "2025-01-03";
  t.partner = "S1";
  t.due = t.paid = -20;
  ApprovePurchaseReturn(db_.savePurchaseReturn(t, {line}), "admin");
  ASSERT_DOUBLE_EQ(stock(), 30);
  DialogScript d;
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostPurchaseReceipt("CJ1");
  EXPECT_NE(Session().UnpostResult, "ok");
  EXPECT_EQ(d.lastText(), "该单据已有审核的退货单CT1，不能取消审核！\r\n\r\n请先取消审核退货单CT1！");
  EXPECT_DOUBLE_EQ(QueryNumber("select j_status from tzb_jhd where j_sn='CJ1'"), 1);
  EXPECT_DOUBLE_EQ(stock(), 30);
  EXPECT_EQ(problems(), QString());
  // Once the return is cancelled, the receipt's cancel goes through.
  Session().UnpostResult.clear();
  UnpostPurchaseReturn("CT1");
  ASSERT_EQ(Session().UnpostResult, "ok");
  Session().UnpostResult.clear();
  UnpostPurchaseReceipt("CJ1");
  EXPECT_EQ(Session().UnpostResult, "ok");
  EXPECT_DOUBLE_EQ(stock(), 30);
  EXPECT_EQ(problems(), QString());
}

}  // namespace
