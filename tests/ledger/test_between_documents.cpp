// Rules between documents kept from the back office's side when another document changed
// meanwhile.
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

}  // namespace
