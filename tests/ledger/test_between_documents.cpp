// Rules between documents kept in the back office when another document changed meanwhile:
// returns of a sale or receipt whose approval is cancelled, and the other way round; a count
// under a later count; the rules kept across a restart between their steps.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/restarts.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/tradefixture.h"
#include "platform/apperror.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace {

class BetweenDocuments : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (opening_) db_.openingStock("G1", "100001", "2025-01-01", 30, 2);
  }
  bool opening_ = true;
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
  // An approved receipt of qty of the goods at 2.
  void receipt(const char* no, const char* date, double qty, const char* goods = "G1") {
    ApprovePurchaseReceipt(db_.saveReceipt(head(no, date, "S1", qty * 2), {{goods, qty, 2}}), "admin");
  }
  // A supplier return of qty of the goods copied from the receipt, saved pending; returns its
  // header id.
  qint64 supplierReturn(const char* no, const char* receiptNo, double qty, const char* goods = "G1") {
    DocLine line{goods, qty, 2};
    line.source = receiptNo;
    line.link = QueryValue("select id2 from tzb_jhsp where j_sn=?", {QString::fromLatin1(receiptNo)}).toLongLong();
    return db_.savePurchaseReturn(head(no, "2025-01-05", "S1", -qty * 2), {line});
  }
  // A cancel answered Yes to its questions; true when it went through.
  static bool cancelled(void (*unpost)(const QString&), const char* no, DialogScript& d) {
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    unpost(QString::fromLatin1(no));
    return Session().UnpostResult == "ok";
  }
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

// A supplier return copied from a receipt is saved pending; the receipt's approval is then
// cancelled (no return of it stood approved) and the return approved: under FIFO and under the
// average alike it would send back goods of a receipt the books no longer hold.
// (Without opening stock, which holds no FIFO layer.)
class BetweenDocumentsFromNothing : public BetweenDocuments {
protected:
  BetweenDocumentsFromNothing() { opening_ = false; }
};

TEST_F(BetweenDocumentsFromNothing, ASupplierReturnOfAReceiptNoLongerApprovedIsRefused) {
  const struct {
    const char* method;
    const char* receipt;
    const char* ret;
  } cases[] = {{"1", "CJ1", "CT1"}, {"0", "CJ2", "CT2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    Session().CostMethod = c.method;
    receipt(c.receipt, "2025-01-02", 10);
    const qint64 ret = supplierReturn(c.ret, c.receipt, 10);
    DialogScript d;
    ASSERT_TRUE(cancelled(&UnpostPurchaseReceipt, c.receipt, d));
    ASSERT_DOUBLE_EQ(stock(), 0);
    EXPECT_THROW(ApprovePurchaseReturn(ret, "admin"), AppError);
    EXPECT_DOUBLE_EQ(QueryNumber("select th_status from tzb_thd where gl_djh=?", {QString::fromLatin1(c.ret)}), 0);
    EXPECT_DOUBLE_EQ(stock(), 0);
    EXPECT_EQ(problems(), QString());
  }
}

// A count of G1 in the main warehouse saved pending: book as it stands, counted `counted`.
qint64 SaveCount(const char* no, const char* date, double counted) {
  const double book = QueryNumber("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn='G1' and ck_sn='100001'");
  posting::InsertRow("tzb_kcpdsp", {{"gl_djh", no}, {"g_sn", "G1"}, {"pd_sl", counted}, {"pd_dj", 2}, {"kc_sl", book},
                                    {"kc_zsl", book}, {"pd_zje", 0}, {"a_name", "admin"}});
  return posting::InsertRow("tzb_kcpd", {{"gl_djh", no}, {"ck_sn", "100001"}, {"pd_rq", date}, {"pd_status", 0},
                                         {"u_sn", "100001"}, {"a_name", "admin"}});
}

// A count of the 10th and a later count of the 20th of the same goods, both approved, the later
// one equal to the books (it writes no ledger row): taking the first back would set the stock
// to its book figure of the 10th, 30, under the later count that found 28.
TEST_F(BetweenDocuments, ACountKeepsItsApprovalUnderALaterCount) {
  ApproveStocktaking(SaveCount("PD1", "2025-01-10", 28), "admin");
  ApproveStocktaking(SaveCount("PD2", "2025-01-20", 28), "admin");
  ASSERT_DOUBLE_EQ(stock(), 28);
  ASSERT_EQ(RowCount("tzb_goodslist", "gl_djh='PD2'"), 0);
  const QString before = DatabaseSnapshot();
  DialogScript d;
  EXPECT_FALSE(cancelled(&UnpostStocktaking, "PD1", d));
  EXPECT_EQ(DatabaseSnapshot(), before);
  // The later one is taken back first; then the earlier one may be.
  ASSERT_TRUE(cancelled(&UnpostStocktaking, "PD2", d));
  EXPECT_TRUE(cancelled(&UnpostStocktaking, "PD1", d));
  EXPECT_DOUBLE_EQ(stock(), 30);
  EXPECT_EQ(problems(), QString());
}

// Each rule between two documents with a restart before each step: the return limit over a
// till-style and a back-office return, a receipt's cancel under a standing supplier return,
// a cancel that would take out what has left since, and a count under a later count.
TEST_F(BetweenDocuments, TheRulesHoldAcrossARestartBetweenTheirSteps) {
  ProgramRestarts r(db_.dm());
  // The return limit: 2 of 3 returned the till's way, then the back office asks for 3.
  sale("XS1", 3);
  r.restart();
  DocLine till{"G1", 2, 10, 1, 2};
  till.source = "XS1";  // as the till writes it: the sale's number, no line link
  ApproveSalesReturn(db_.saveSalesReturn(head("XT1", "2025-01-03", "K1", -20), {till}), "admin");
  r.restart();
  DocLine office{"G1", 3, 10, 1, 2};
  office.source = "XS1";
  office.link = QueryValue("select id2 from tzb_lsxssp where gl_djh='XS1'").toLongLong();
  const qint64 office2 = db_.saveSalesReturn(head("XT2", "2025-01-03", "K1", -30), {office});
  r.restart();
  EXPECT_THROW(ApproveSalesReturn(office2, "admin"), AppError);
  EXPECT_DOUBLE_EQ(stock(), 29);
  EXPECT_EQ(problems(), QString());

  // A receipt under a standing supplier return, and a cancel short of stock.
  Session().AllowZeroStockOut = "0";
  receipt("CJ1", "2025-01-04", 10);
  r.restart();
  ApprovePurchaseReturn(supplierReturn("CT1", "CJ1", 1), "admin");
  r.restart();
  DialogScript d;
  EXPECT_FALSE(cancelled(&UnpostPurchaseReceipt, "CJ1", d));
  ASSERT_TRUE(cancelled(&UnpostPurchaseReturn, "CT1", d));
  sale("XS2", 35);  // 39 in stock: what the receipt brought is sold
  r.restart();
  EXPECT_FALSE(cancelled(&UnpostPurchaseReceipt, "CJ1", d));
  EXPECT_DOUBLE_EQ(stock(), 4);
  EXPECT_EQ(problems(), QString());

  // A count of the 10th saved, a count of the 20th approved, then the first one's approval.
  const qint64 first = SaveCount("PD1", "2025-01-10", 5);
  r.restart();
  ApproveStocktaking(SaveCount("PD2", "2025-01-20", 4), "admin");
  r.restart();
  EXPECT_THROW(ApproveStocktaking(first, "admin"), AppError);
  EXPECT_DOUBLE_EQ(stock(), 4);
  EXPECT_EQ(problems(), QString());
}

}  // namespace
