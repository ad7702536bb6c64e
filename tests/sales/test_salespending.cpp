// Commands on pending sales documents.
#include "document/docpending.h"
#include "platform/apperror.h"
#include "sales/spxsselelogic.h"
#include "sales/salesfixture.h"

#include <gtest/gtest.h>

namespace {

// Drives the commands that edit, redate and delete a saved sale still awaiting approval, and
// checks what each leaves in the tables. The fixture saves a sale with two lines, 10 for G1 and 3
// for G2; the tests call a command and read the result back with SQL. Refusals are proved by
// comparing a database snapshot from before the call with one from after it. DialogScript takes
// the user's place: answers are queued before the call and the shown texts are read afterwards.
// Two further tests stand outside the fixture and switch the session's operator between changing a
// document and approving it.
const QString kPendingNo = "XS25011010001";

class SalesPending : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override {
    ASSERT_TRUE(db.saveTwoLineSale(kPendingNo));
  }
  // Finds the row id the line commands take. This relies on a goods item standing on a single line
  // of the saved sale; a second line for it would make the result ambiguous.
  qint64 lineOf(const QString& goods) {
    return QueryValue("select id from tzb_lsxssp where gl_djh=? and g_sn=?", {kPendingNo, goods}).toLongLong();
  }
  // Puts the session under a new role whose rights string is the argument, one character per right
  // counted from 1, with "0" withholding it. The insert itself changes the database, so a snapshot
  // meant to prove a refusal must be taken after this call.
  void limitRole(const char* xsgl) {
    ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '开单员', ?)", {QString(xsgl)});
    Session().CurRoleSn = "100002";
  }
};

TEST_F(SalesPending, ChangingAPriceRecomputesTheHeader) {
  DialogScript d;
  ASSERT_TRUE(EditSalesLine(lineOf("G1"), "dj", "12.5", true, kPendingNo));
  EXPECT_EQ(Num("select ls_zje from tzb_lsxssp where id=?", {lineOf("G1")}), 12.5);
  // The new 12.5 for G1 plus the unchanged 3 for G2. The paid amount follows here because the sale
  // was saved as paid in full.
  EXPECT_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {kPendingNo}), 15.5);
  EXPECT_EQ(Num("select ls_sfje from tzb_lsxsd where gl_djh=?", {kPendingNo}), 15.5);
  // settled to the receivables with "paid" defaulting to zero: only the amount due follows
  ExecSql("update tzb_lsxsd set ls_jsfs=1, ls_sfje=0 where gl_djh=?", {kPendingNo});
  Session().SalesPaidDefault = "1";
  ASSERT_TRUE(EditSalesLine(lineOf("G1"), "sl", "2", true, kPendingNo));
  // 2 × 12.5 = 25, plus 3 for G2: the quantity edit has to build on the price stored by the first
  // edit, not on the original 10.
  EXPECT_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {kPendingNo}), 28);
  EXPECT_EQ(Num("select ls_sfje from tzb_lsxsd where gl_djh=?", {kPendingNo}), 0);
}

TEST_F(SalesPending, BadInputAndMissingRightsChangeNothing) {
  const QString before = DatabaseSnapshot();
  {
    DialogScript d;
    EXPECT_FALSE(EditSalesLine(lineOf("G1"), "sl", "两个", true, kPendingNo));
    EXPECT_EQ(d.lastText(), "请输入正确的数字！");
    // Unlike the words above, 1e20 does parse as a number, so it must be refused for its size. The
    // wording is left open; the test asks for some message.
    EXPECT_FALSE(EditSalesLine(lineOf("G1"), "dj", "1e20", true, kPendingNo));
    EXPECT_FALSE(d.lastText().isEmpty());
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  limitRole("111111111111111111110011");  // without 21 and 22
  const QString limited = DatabaseSnapshot();
  {
    DialogScript d;
    // The value is a valid price, which leaves the missing right as the reason for the refusal.
    EXPECT_FALSE(EditSalesLine(lineOf("G1"), "dj", "12", true, kPendingNo));
    EXPECT_EQ(d.lastText(), SalesDocSpec().texts.noRightLineEdit);
    EXPECT_FALSE(DeletePendingLine(SalesDocSpec(), kPendingNo, lineOf("G1")));
    EXPECT_FALSE(DeletePendingDoc(SalesDocSpec(), kPendingNo));
    EXPECT_EQ(d.lastText(), SalesDocSpec().texts.noRightDelete);
  }
  EXPECT_EQ(DatabaseSnapshot(), limited);
}

TEST_F(SalesPending, MinimumDiscountRestoresNoDiscount) {
  Session().MinSaleDiscount = "0.8";
  DialogScript d;
  // The call succeeds although 0.5 is under the minimum of 0.8: the edit is carried out with the
  // rate replaced by 1, and the user is told so.
  ASSERT_TRUE(EditSalesLine(lineOf("G1"), "dzl", "0.5", true, kPendingNo));
  EXPECT_EQ(d.lastText(), "商品的最低折扣为：“0.8”，\r\n\r\n打折率不能低于最低折扣！\r\n\r\n已恢复到无折扣状态！");
  EXPECT_EQ(Num("select ls_dzl from tzb_lsxssp where id=?", {lineOf("G1")}), 1);
}

TEST_F(SalesPending, DeletingTheLastLineDeletesTheDocument) {
  DialogScript d;
  // Each deletion asks for confirmation, so a Yes is queued before each of the two calls.
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(DeletePendingLine(SalesDocSpec(), kPendingNo, lineOf("G2")));
  EXPECT_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {kPendingNo}), 10);
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(DeletePendingLine(SalesDocSpec(), kPendingNo, lineOf("G1")));
  // A header without lines must not remain. The log text names this cause and so differs from the
  // one written when the whole document is deleted.
  EXPECT_EQ(RowCount("tzb_lsxsd"), 0);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "因删除单据的所有商品而删除商品销售单：" + kPendingNo);
}

TEST_F(SalesPending, DeletingADocumentTakesItsLinesAndContract) {
  // The shared ht_sn value ties the contract row to the sale; the deletion has to follow it to
  // remove the contract too.
  ExecSql("update tzb_lsxsd set ht_sn='HT001' where gl_djh=?", {kPendingNo});
  ExecSql("insert into tzb_htgl (ht_sn, ht_fujian) values ('HT001', '../../secret.txt')");
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(DeletePendingDoc(SalesDocSpec(), kPendingNo));
  EXPECT_EQ(d.shown()[0].text, "您确定要删除“待审核”单据吗！");
  EXPECT_EQ(RowCount("tzb_lsxsd"), 0);
  EXPECT_EQ(RowCount("tzb_lsxssp"), 0);
  EXPECT_EQ(RowCount("tzb_htgl"), 0);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "删除商品销售单：" + kPendingNo);
}

TEST_F(SalesPending, RedatingToAnotherDayRenumbersHeaderAndLinesTogether) {
  // another operator's draft already uses the new day's first number
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, a_name) values ('XS25011210001', 'G1', 'bob')");
  // A number is XS, the date as yymmdd and a counter starting at 10001. The draft above has a line
  // but no header, so the counter must also look at the lines: 10001 is taken and 10002 comes
  // next.
  const QString n = RedatePendingDoc(SalesDocSpec(), kPendingNo, "2025-01-12 10:00:00");
  EXPECT_EQ(n, "XS25011210002");
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {n}), 2);
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=? and ls_xsrq='2025-01-12 10:00:00'", {n}), 1);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {kPendingNo}), 0);
  // the same day keeps the number
  EXPECT_EQ(RedatePendingDoc(SalesDocSpec(), n, "2025-01-12"), n);
  // The document now lives under its new number, so the old one finds nothing to redate. That
  // raises an error instead of returning a number.
  EXPECT_THROW(RedatePendingDoc(SalesDocSpec(), kPendingNo, "2025-01-13"), AppError);
}

TEST_F(SalesPending, ADocumentGoneMeanwhileIsSaidAndNothingChanges) {
  ExecSql("update tzb_lsxsd set ls_status=1 where gl_djh=?", {kPendingNo});  // approved by somebody else
  const QString before = DatabaseSnapshot();
  DialogScript d;
  // With the confirmation answered Yes, a refusal must come from the document's changed status and
  // not from the user declining.
  d.answer(MsgResult::Yes);
  EXPECT_FALSE(DeletePendingLine(SalesDocSpec(), kPendingNo, lineOf("G1")));
  EXPECT_TRUE(d.lastText().contains("单据不存在"));
  EXPECT_FALSE(EditSalesLine(lineOf("G1"), "sl", "3", true, kPendingNo));
  EXPECT_EQ(DatabaseSnapshot(), before);
}

}  // namespace

// Another operator adds goods to a saved document on the pending tab; the owner approves.
// The added line is part of the document and is posted with it, not moved off as a draft.
TEST(SalesPendingOwners, LinesAddedByAnotherOperatorArePostedWithTheDocument) {
  SalesDb db;
  db.scan(kPendingNo, "6901");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(kPendingNo)).saved);
  Session().CurOperatorName = "bob";
  // The picked quantity of G2 is 2, added while bob is the session's operator.
  ASSERT_TRUE(AddPendingSalesLines(kPendingNo, "100001", SalesDb::date(), {TPickedGoods{"G2", 2, 3}}));
  // Both lines carry amy's name, bob's addition included. Approval goes by that name, so a line
  // stored under bob would be treated as his own draft.
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp where gl_djh=? and a_name='amy'", {kPendingNo}), 2);
  Session().CurOperatorName = "amy";
  DialogScript d;
  ASSERT_EQ(ApproveSalesNumber(kPendingNo), ApproveOutcome::Approved);
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp where gl_djh=?", {kPendingNo}), 2);
  EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh=? and g_sn='G2'", {kPendingNo}), 1);
  // The opening stock of 5 less the 2 that bob added, which shows that his line was posted.
  EXPECT_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G2' and ck_sn='100001'"), 3);
}

// Another operator edits a line of a saved document in the line editor; the owner approves.
TEST(SalesPendingOwners, LinesEditedByAnotherOperatorArePostedWithTheDocument) {
  SalesDb db;
  db.scan(kPendingNo, "6901");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(kPendingNo)).saved);
  const qint64 line = QueryValue("select id from tzb_lsxssp where gl_djh=?", {kPendingNo}).toLongLong();
  Session().CurOperatorName = "bob";
  TSalesLineContext ctx;
  ctx.mode = SalesLineMode::Pending;
  ctx.goodsSn = "G1";
  ctx.warehouseSn = "100001";
  ctx.customerSn = "K1";
  ctx.date = "2025-01-10";
  ctx.lineId = line;
  ctx.pendingNumber = kPendingNo;
  TLineStored v;
  // The caller hands over finished figures. Without discount or tax the four prices agree, the
  // amount is 2 × 11 = 22 and the cost 2 × 5 = 10.
  v.price = v.discountedPrice = v.taxPrice = v.discountedTaxPrice = 11;
  v.qty = v.baseQty = 2;
  v.amount = v.total = 22;
  v.unitCost = v.baseCost = 5;
  v.costAmount = 10;
  TSalesLineTexts t;
  t.unit = "个";
  QString message;
  DialogScript d;
  ASSERT_TRUE(StoreSalesLine(ctx, v, t, &message)) << message.toStdString();
  EXPECT_EQ(Num("select ls_sl from tzb_lsxssp where id=?", {line}), 2);
  Session().CurOperatorName = "amy";
  ASSERT_EQ(ApproveSalesNumber(kPendingNo), ApproveOutcome::Approved);
  // Looked up by row id, because a line moved off to another number would still exist but no
  // longer belong to this sale.
  EXPECT_EQ(QueryScalar("select gl_djh from tzb_lsxssp where id=?", {line}), kPendingNo);
  EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh=? and g_sn='G1'", {kPendingNo}), 1);
}
