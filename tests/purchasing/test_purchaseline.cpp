// The line editor's arithmetic and its five destinations.
#include "purchasefixture.h"

#include "ledger/postingutil.h"
#include "purchasing/purchaseline.h"
#include "purchasing/purchasestaging.h"

#include <gtest/gtest.h>

namespace {

class LineEditor : public ::testing::Test {
protected:
  PurchaseDb db;
  // Must stay below db: members are initialised in the order of declaration, so the database is
  // set up before a number is asked for.
  QString N = PurchaseDb::firstNumber();
  // Fills the fields as the editor would after typing a net price: 100 at 13 % gives a taxed price
  // of 113, and the total follows from it. totalTyped is left alone, so the total does not
  // override the price. The blanks around the remark let a test check that they are trimmed.
  static TPurchaseLineInput input(double price, double rate, double discount, double qty) {
    TPurchaseLineInput in;
    in.goods = "G1";
    in.price = price;
    in.taxRate = rate;
    in.taxPrice = price * (1 + rate / 100);
    in.discount = discount;
    in.qty = qty;
    in.total = PurchaseEditorTotal(in.taxPrice, discount, qty);
    in.remark = " 批号A ";
    return in;
  }
};

TEST_F(LineEditor, ValuesOfTheEnteredFields) {
  TPurchaseLineValues v;
  DialogScript d;
  ASSERT_TRUE(ComputePurchaseLine(input(100, 13, 0.9, 2), &v));
  EXPECT_DOUBLE_EQ(v.taxPrice, 113);
  EXPECT_DOUBLE_EQ(v.total, 203.4);     // 101.7 × 2
  EXPECT_DOUBLE_EQ(v.amount, 180);      // 90 × 2
  EXPECT_DOUBLE_EQ(v.taxAmount, 23.4);  // (101.7 − 90) × 2
  EXPECT_EQ(v.unit, "个");
  EXPECT_EQ(v.remark, "批号A");
  // Only a total typed: it becomes the unit price.
  TPurchaseLineInput only;
  only.goods = "G1";
  only.qty = 4;
  only.total = 30;
  only.totalTyped = true;
  only.taxRate = 13;
  ASSERT_TRUE(ComputePurchaseLine(only, &v));
  EXPECT_DOUBLE_EQ(v.price, 7.5);
  EXPECT_DOUBLE_EQ(v.taxPrice, 7.5);
  EXPECT_DOUBLE_EQ(v.taxRate, 0);
  EXPECT_DOUBLE_EQ(v.amount, 30);
  // With quantity 0 there is nothing to divide the total by. The call returns false and tells the
  // user why.
  only.qty = 0;
  EXPECT_FALSE(ComputePurchaseLine(only, &v));
  EXPECT_EQ(d.lastText(), kQtyNotAboveZero);
}

// The steps build on each other: the line made under the fresh number is the one changed next, and
// the staged row is added before it is modified. Their order matters.
TEST_F(LineEditor, EachModeWritesItsOwnRow) {
  DialogScript d;
  PurchaseLineMode mode;
  ASSERT_TRUE(PurchaseLineModeFromText("cgjh_new", &mode));
  // New line under a number somebody else uses: a fresh number.
  posting::InsertRow("tzb_jhsp", {{"j_sn", N}, {"g_sn", "G2"}, {"a_name", "bob"}});
  const QString n = ApplyPurchaseLineEdit(mode, input(10, 0, 1, 3), {0, N, PurchaseDb::date()});
  EXPECT_NE(n, N);
  const qint64 line = QueryValue("select id from tzb_jhsp where j_sn=? and a_name='amy'", {n}).toLongLong();
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where id=?", {line}), 30);
  // On a receipt line this quantity follows the entered one, here and after the change to 5.
  EXPECT_DOUBLE_EQ(Num("select jh_rksl from tzb_jhsp where id=?", {line}), 3);

  ASSERT_TRUE(PurchaseLineModeFromText("cgjh", &mode));
  ApplyPurchaseLineEdit(mode, input(12, 0, 1, 5), {line, n, {}});
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where id=?", {line}), 60);
  EXPECT_DOUBLE_EQ(Num("select jh_rksl from tzb_jhsp where id=?", {line}), 5);

  ASSERT_TRUE(PurchaseLineModeFromText("cgjh_add", &mode));
  ApplyPurchaseLineEdit(mode, input(2, 0, 1, 7), {0, n, {}});
  const qint64 staged = QueryValue("select id from tzb_tempspxf2 where a_name='amy'").toLongLong();
  EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf2 where id=?", {staged}), 14);
  ASSERT_TRUE(PurchaseLineModeFromText("cgjh_modi", &mode));
  ApplyPurchaseLineEdit(mode, input(2, 0, 1, 8), {staged, n, {}});
  EXPECT_DOUBLE_EQ(Num("select ts_sl from tzb_tempspxf2 where id=?", {staged}), 8);
  EXPECT_EQ(Text("select ts_note from tzb_tempspxf2 where id=?", {staged}), "批号A");
  // An unknown mode text is reported by false, so callers must check the result before using the
  // mode.
  EXPECT_FALSE(PurchaseLineModeFromText("xs", &mode));
}

TEST_F(LineEditor, ChangedPendingLineStaysWithItsReceiptThroughApproval) {
  N = PurchaseDb::scan(N, "6901");
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(N)).saved);
  const qint64 line = QueryValue("select id from tzb_jhsp where j_sn=?", {N}).toLongLong();
  Session().CurOperatorName = "bob";
  DialogScript d;
  PurchaseLineMode mode;
  ASSERT_TRUE(PurchaseLineModeFromText("cgjh_modish", &mode));
  // The header is recalculated along with the line: 6 × 10 = 60.
  EXPECT_EQ(ApplyPurchaseLineEdit(mode, input(6, 0, 1, 10), {line, N, {}}), N);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {N}), 60);
  // the line stays the receipt's own: approved by its operator, it is posted with it
  EXPECT_EQ(Text("select a_name from tzb_jhsp where id=?", {line}), Text("select a_name from tzb_jhd where j_sn=?", {N}));
  // Back to the receipt's own operator for the approval, because the line must be posted together
  // with its receipt.
  Session().CurOperatorName = Text("select a_name from tzb_jhd where j_sn=?", {N});
  ASSERT_EQ(ApprovePurchaseNumber(N), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select j_sn from tzb_jhsp where id=?", {line}), N);
  // Approval adds the changed quantity to G1's opening stock: 20 + 10 = 30.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 30);
}

TEST_F(LineEditor, HistoryOfApprovedPurchases) {
  N = AddPurchaseLines(N, PurchaseDb::date(), {{"G1", {}, 1, 2, 9}});
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(N)).saved);
  TQuery q;
  // The statement takes the goods first and then the supplier twice, so both supplier values must
  // be the same.
  OpenQuery(q, PurchaseHistorySql(), {"G1", "S1", "S1"});
  EXPECT_TRUE(q.eof());  // pending receipts are no history
  DialogScript d;
  ApprovePurchaseNumber(N);
  OpenQuery(q, PurchaseHistorySql(), {"G1", "S1", "S1"});
  ASSERT_FALSE(q.eof());
  EXPECT_DOUBLE_EQ(q.num("jh_dj"), 9);
  // The same goods under a supplier without purchases gives no rows, so the history really is
  // limited to the supplier.
  OpenQuery(q, PurchaseHistorySql(), {"G1", "S9", "S9"});
  EXPECT_TRUE(q.eof());
}

}  // namespace
