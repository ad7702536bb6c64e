// Leaving rows re-priced one after the other: a row that takes goods out of stock at or below
// nothing weighs its value into the average, so the rows after it must be priced from the
// average it leaves once re-priced, not from the one it left before.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/tradefixture.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace {

class LeavingResync : public TradeTest {
protected:
  void SetUp() override {
    UseFirstWarehouse();
    Session().CostMethod = "0";
    db_.addSupplier("S1", "乙工厂");
    db_.addGoods("G1", "G1", 5);
  }
  static void transfer(const char* no, const char* date, double qty, int lines = 1, const char* out = "100001",
                       const char* in = "100002") {
    for (int i = 0; i < lines; ++i)
      posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", "G1"}, {"db_sl", qty}, {"db_dj", 1}, {"db_zsl", qty},
                                      {"db_zje", qty}, {"a_name", "admin"}});
    ApproveStockTransfer(header("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", out}, {"ck_in", in}, {"db_dbrq", date},
                                              {"db_status", 0}}),
                         "admin");
  }
  static void cancel(const char* no) {
    DialogScript answers;
    for (int i = 0; i < 4; ++i) answers.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(no);
    ASSERT_EQ(Session().UnpostResult, "ok");
  }
};

// 10 at 5, 10 more at 8 (average 6.5), all 20 lost, then two transfers out of the empty place.
// Cancelling the receipt leaves the loss taking 20 of 10 at 5: the first transfer, out of -10,
// weighs its value into the average, so once it is re-priced at 5 the second leaves at 5 too.
TEST_F(LeavingResync, ARowThatWeighsTheAverageIsWalkedBeforeTheNextIsPriced) {
  db_.openingStock("G1", "100001", "2025-01-01", 10, 5);
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-02";
  r.partner = "S1";
  r.due = r.paid = 80;
  ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 10, 8}}), "admin");
  posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", 20}, {"bs_dj", 1}, {"bs_zje", 20},
                                  {"a_name", "admin"}});
  ApproveLossOverflow("BS", header("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", "100001"}, {"bs_bsrq", "2025-01-03"},
                                               {"bs_status", 0}}),
                      "admin");
  transfer("DB1", "2025-01-04", 4);
  transfer("DB2", "2025-01-05", 3);
  ASSERT_EQ(CheckLedgers(), QStringList());

  cancel("CJ1");
  for (const char* no : {"BS1", "DB1", "DB2"})
    EXPECT_DOUBLE_EQ(Num("select gl_dj from tzb_goodslist where gl_djh=? and ck_sn='100001'", {no}), 5) << no;
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_djh='DB2' and ck_sn='100002'"), 15);
  EXPECT_EQ(CheckLedgers().join('\n'), QString());
}

// Value carried back and forth between two warehouses: cancelling the receipt re-prices the
// eight-line transfer to the second warehouse, whose transfer back moves the first again, whose
// later transfer moves the second once more. Each time a run is moved it is synchronised again,
// however many rows moved it at once, so the loss at the end leaves at the average it meets.
TEST_F(LeavingResync, ARunMovedAgainIsSynchronisedAgainHoweverManyRowsMovedIt) {
  db_.openingStock("G1", "100001", "2025-01-01", 100, 5);
  db_.openingStock("G1", "100002", "2025-01-01", 8, 5);
  receipt("CJ1", "2025-01-02", 100, 11);
  transfer("DB1", "2025-01-03", 1, 8);
  transfer("DB2", "2025-01-04", 16, 1, "100002", "100001");
  transfer("DB3", "2025-01-05", 5);
  posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", 2}, {"bs_dj", 1}, {"bs_zje", 2},
                                  {"a_name", "admin"}});
  ApproveLossOverflow("BS", header("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", "100002"}, {"bs_bsrq", "2025-01-06"},
                                               {"bs_status", 0}}),
                      "admin");
  // The month rows follow the ledger through the transfers and the loss as well: the second
  // warehouse's row of the month holds what its rows walk to, not the sum of what each moved.
  ASSERT_EQ(CheckLedgers().join('\n'), QString());
  cancel("CJ1");
  EXPECT_DOUBLE_EQ(Num("select gl_dj from tzb_goodslist where gl_djh='BS1'"), 5);
  EXPECT_EQ(CheckLedgers().join('\n'), QString());
}

}  // namespace
