// Pending exchanges (lines of every operator, changes, deletion, approval of all, a new date)
// and the query of approved exchanges with the cancelling of their approval.
#include "document/docpending.h"
#include "document/docquery.h"
#include "ledger/ledgercheck.h"
#include "salesext/exchangefixture.h"

#include <gtest/gtest.h>

namespace {

const QString N2 = "XH25011010002";

// Each test starts from the same two pending exchanges in a new fixture object. N1 is worth 20 in
// all, 10 from amy's line and 10 from bob's; N2 is worth -6, because two pieces at 3 come back and
// none go out.
class ExchangePending : public ::testing::Test {
protected:
  ExchangeDb db;
  // Amy's exchange N1 (G3: 2 out, 1 back at 10, received 4) with a line of bob's added on the
  // pending tab, and amy's exchange N2 (G2 taken back only).
  ExchangePending() {
    ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10));
    // EXPECT is used because the ASSERT macros return from the function and can't be used in a
    // constructor.
    EXPECT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 4)).saved);
    Session().CurOperatorName = "bob";
    // Getting N1 back shows that the line joined the saved exchange and did not start a new one.
    EXPECT_EQ(ExchangeDb::addLine(N1, "G1", Line(1, 10, 0, 10), true), N1);
    Session().CurOperatorName = "amy";
    ExchangeDb::addLine(N2, "G2", Line(0, 3, 2, 3));
    EXPECT_TRUE(ExchangeDb::save(ExchangeDb::input(N2, 0)).saved);
  }
  // Builds the context for changing a stored line. The line id is looked up by number and goods,
  // which picks one row because no goods appears twice on an exchange here. For goods that aren't
  // on the exchange the lookup matches no row.
  static TExchangeLineContext pendingLine(const QString& number, const QString& goods) {
    TExchangeLineContext c;
    c.mode = ExchangeLineMode::Pending;
    c.goodsSn = goods;
    c.warehouseSn = kW;
    c.customerSn = "K1";
    c.pendingNumber = number;
    c.lineId = qint64(Num("select id from tzb_xshhsp where gl_djh=? and g_sn=?", {number, goods}));
    return c;
  }
};

// Approval works on the whole exchange, yet the posted sales and goods rows keep the name of the
// operator who entered the line.
TEST_F(ExchangePending, LinesOfEveryOperatorAreApprovedTogether) {
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=?", {N1}), 2);
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='bob' and g_sn='G1'", {N1}), 1);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and a_name='bob'", {N1}), 1);
  // An empty list means that the ledger check found no disagreement.
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(ExchangePending, ChangedLineTakesTheChangersNameAndAmountsFollowTheSwitch) {
  // SalesPaidDefault off: the amount received follows the new total; on: only the amount due.
  const struct {
    // The rows build on each other. With G3 at 3 out and 1 back plus G1, the due amount is 30 - 10
    // + 10 = 30 and the received amount follows. With 4 out it is 40, while the received amount
    // stays at the 30 left by the first row.
    const char* paidDefault;
    double due, paid;
  } cases[] = {{"0", 30, 30}, {"1", 40, 30}};
  double qty = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paidDefault);
    Session().SalesPaidDefault = c.paidDefault;
    Session().CurOperatorName = "carl";
    // The quantity rises after each pass, so 3 is stored first and then 4.
    ASSERT_TRUE(StoreExchangeLine(pendingLine(N1, "G3"), Line(qty++, 10, 1, 10), nullptr));
    Session().CurOperatorName = "amy";
    EXPECT_EQ(Text("select a_name from tzb_xshhsp where gl_djh=? and g_sn='G3'", {N1}), "carl");
    EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_xshhd where gl_djh=?", {N1}), c.due);
    EXPECT_DOUBLE_EQ(Num("select ls_sfje from tzb_xshhd where gl_djh=?", {N1}), c.paid);
  }
}

TEST_F(ExchangePending, LineCommandsNeedTheEntryRightAndAStillPendingExchange) {
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('200001', '仓管', '000000000000001000000000000000')");
  Session().CurRoleSn = "200001";  // approval (15) only
  DialogScript d;
  EXPECT_FALSE(StoreExchangeLine(pendingLine(N1, "G3"), Line(5, 10, 0, 10), nullptr));
  EXPECT_FALSE(DeletePendingDoc(ExchangeDocSpec(), N1));
  // Each of the two refused commands showed one message.
  EXPECT_EQ(d.shown().size(), 2u);
  EXPECT_DOUBLE_EQ(Num("select ls_sl from tzb_xshhsp where gl_djh=? and g_sn='G3'", {N1}), 2);
  // The full role is restored so that the refusals below come from the approved state and not from
  // a missing right.
  Session().CurRoleSn = "100001";
  // Approved by someone else meanwhile: reported, nothing changed.
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  // Comparing snapshots of the database catches a change in a table that the test doesn't name.
  const QString before = DatabaseSnapshot();
  EXPECT_FALSE(StoreExchangeLine(pendingLine(N1, "G3"), Line(5, 10, 0, 10), nullptr));
  EXPECT_EQ(DatabaseSnapshot(), before);
  // Staging a line still succeeds after the approval, since it doesn't touch the exchange itself.
  // The transfer is where it is refused: it returns an empty number and N1 keeps its two lines.
  TExchangeLineContext staged = pendingLine(N1, "G2");
  staged.mode = ExchangeLineMode::StagedAdd;
  ASSERT_TRUE(StoreExchangeLine(staged, Line(1, 3, 0, 3), nullptr));
  EXPECT_TRUE(TransferExchangeStaging(N1, true, "2025-01-10").isEmpty());
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=?", {N1}), 2);
}

// An approved exchange's line reached from a stale entry tab or through another pending
// exchange's number changes nothing: its query keeps agreeing with what was posted.
TEST_F(ExchangePending, AnApprovedExchangesLineTakesNoEdit) {
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  TExchangeLineContext c = pendingLine(N1, "G3");
  const QString before = DatabaseSnapshot();
  // The line id stays that of N1's G3 line while the mode and number vary: a draft without a
  // number, the still pending N2, and N1 itself. The refusal must therefore depend on the exchange
  // the line really belongs to, not on the number passed in.
  for (const auto& [mode, number] : {std::pair{ExchangeLineMode::Draft, QString()}, std::pair{ExchangeLineMode::Pending, N2},
                                     std::pair{ExchangeLineMode::Pending, N1}}) {
    c.mode = mode;
    c.pendingNumber = number;
    DialogScript d;
    EXPECT_FALSE(StoreExchangeLine(c, Line(7, 1, 0, 1), nullptr));
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(ExchangePending, DeletingTheLastLineDeletesTheExchange) {
  // N2 has a single line, so its number alone identifies the row.
  const qint64 line = qint64(Num("select id from tzb_xshhsp where gl_djh=?", {N2}));
  DialogScript d;
  d.answer(MsgResult::Yes);
  // Removing the line also removes the header, so no exchange without lines is left behind, and
  // the log records the deletion of the whole exchange.
  ASSERT_TRUE(DeletePendingLine(ExchangeDocSpec(), N2, line));
  EXPECT_EQ(RowCount("tzb_xshhd", "gl_djh=?", {N2}), 0);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "删除商品换货单：" + N2);
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(DeletePendingDoc(ExchangeDocSpec(), N1));
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=?", {N1}), 0);
  // N2 was deleted above, so no header remains at all.
  EXPECT_EQ(RowCount("tzb_xshhd"), 0);
}

TEST_F(ExchangePending, ApproveAllReportsARefusedExchangeAndGoesOn) {
  // 12 of G2 taken out on a third exchange: more than the 5 in stock, refused without
  // AllowZeroStockOut; the exchanges after it are approved.
  const QString n3 = "XH25011010003";
  // The switch is on just for saving, where the shortage is confirmed with the two queued answers.
  // It is turned off again before the approval so that the same quantity is then refused.
  Session().AllowZeroStockOut = "1";
  ExchangeDb::addLine(n3, "G2", Line(12, 3, 0, 3));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveExchangeDoc(ExchangeDb::input(n3, 0)).saved);
  }
  Session().AllowZeroStockOut = "0";
  DialogScript d;
  // The refused exchange comes first, so the two approved after it prove that the run continues.
  // The result holds the approved numbers in the order given.
  const QStringList done = ApproveAllExchanges({{n3, "2025-01-10"}, {N1, "2025-01-10"}, {N2, "2025-01-10"}});
  EXPECT_EQ(done, QStringList({N1, N2}));
  EXPECT_TRUE(d.lastText().contains("不能销售")) << d.lastText().toStdString();
  EXPECT_EQ(RowCount("tzb_xshhd", "gl_djh=? and ls_status=0", {n3}), 1);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(ExchangePending, NewDateRenumbersHeaderAndEveryLine) {
  const QString moved = RedatePendingDoc(ExchangeDocSpec(), N1, "2025-01-12");
  // The number carries the date as two-digit year, month and day, so moving to 2025-01-12 gives a
  // new number. Header and lines must change together or the lines would lose their exchange.
  EXPECT_TRUE(moved.startsWith("XH250112"));
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=?", {moved}), 2);
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=?", {N1}), 0);
  EXPECT_EQ(Text("select ls_xsrq from tzb_xshhd where gl_djh=?", {moved}), "2025-01-12");
}

// ---------------------------------------------------------------- approved exchanges

int Rows(ExchangeView v, const TExchangeQueryFilter& f) {
  const TQueryStatement st = ExchangeQueryStatement(v, f);
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  int n = 0;
  for (; !q.eof(); q.next()) ++n;
  return n;
}

TEST_F(ExchangePending, QueryViewsFollowDatesCustomerAndWarehouseBinding) {
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  ASSERT_EQ(ApproveExchangeNumber(N2), ApproveOutcome::Approved);
  // Puts N2 late on the last day. A query that compared with the bare end date would stop at
  // midnight and miss it.
  ExecSql("update tzb_xshhd set ls_xsrq='2025-01-31 23:59:30' where gl_djh=?", {N2});
  // Ties the warehouse to operator 7, while the loop runs as operator 8. The bound case must
  // therefore find nothing.
  ExecSql("update tzb_ckxx set ck_asn='7' where ck_sn=?", {kW});
  const QDate jan1(2025, 1, 1), jan31(2025, 1, 31);
  // Expected row counts per view. Without restrictions there are two documents, three goods and
  // three lines: G3 and G1 on N1, G2 on N2.
  const struct {
    const char* name;
    TExchangeQueryFilter f;
    bool bound;
    int documents, goods, lines;
  } cases[] = {
      {"january", {jan1, jan31, ""}, false, 2, 3, 3},
      {"end day whole", {QDate(2025, 1, 31), jan31, ""}, false, 1, 1, 1},
      {"all customers", {jan1, jan31, "全部客户"}, false, 2, 3, 3},
      {"by pinyin code", {jan1, jan31, "JGS"}, false, 2, 3, 3},
      {"no such customer", {jan1, jan31, "乙"}, false, 0, 0, 0},
      {"before", {QDate(2024, 1, 1), QDate(2024, 12, 31), ""}, false, 0, 0, 0},
      {"bound elsewhere", {jan1, jan31, ""}, true, 0, 0, 0},
  };
  ExecSql("update tzb_khxx set kh_jm='JGS' where kh_sn='K1'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session().BindOperatorToWarehouse = c.bound ? "1" : "0";
    // The bound case also switches to another role, while the other cases run under the role
    // restored after the loop.
    Session().CurRoleSn = c.bound ? "200001" : "100001";
    Session().CurOperatorSn = "8";
    EXPECT_EQ(Rows(ExchangeView::Documents, c.f), c.documents);
    EXPECT_EQ(Rows(ExchangeView::Summary, c.f), c.goods);
    EXPECT_EQ(Rows(ExchangeView::Lines, c.f), c.lines);
  }
  Session().BindOperatorToWarehouse = "0";
  Session().CurRoleSn = "100001";
  const TQueryStatement st = ExchangeGoodsLines({jan1, jan31, ""}, "G3");
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.text("gl_djh"), N1);
  EXPECT_EQ(q.text("kh_name"), "甲公司");
}

TEST_F(ExchangePending, CancelAllCountsARefusalAndLeavesThePostingUndone) {
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  ASSERT_EQ(ApproveExchangeNumber(N2), ApproveOutcome::Approved);
  // N2 approved by carl, whose role may not cancel: an operator of another role may not
  // cancel it either.
  ExecSql("update tzb_xshhd set ls_checker='carl' where gl_djh=?", {N2});
  // This role has all its rights set, so N2 is refused because carl approved it and not for lack
  // of a right.
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('200001', '销售', '111111111111111111111111111111')");
  Session().CurRoleSn = "200001";
  DialogScript d;
  // The refusal of N2 doesn't stop the run: both exchanges are counted and one is cancelled.
  const TCancelAllResult r = CancelApprovalOfAll({N1, N2});
  EXPECT_EQ(r.total, 2);
  EXPECT_EQ(r.cancelled, 1);
  EXPECT_TRUE(d.texts().join("\n").contains("不允许其他人取消审核"));
  EXPECT_EQ(Num("select ls_status from tzb_xshhd where gl_djh=?", {N1}), 0);
  // None of the posting tables may keep a row of the cancelled exchange.
  for (const char* table : {"tzb_lsxsd", "tzb_lsxssp", "tzb_goodslist", "tzb_ysyfk", "tzb_xjyh"})
    EXPECT_EQ(RowCount(table, "gl_djh=?", {N1}), 0) << table;
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {N2}), 1);
  // N1 sent out 2 of G3 and took back 1, so cancelling returns the net 1 and the stock stands at
  // 10.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G3' and ck_sn=?", {kW}), 10);
  EXPECT_EQ(CheckLedgers(), QStringList());
  // Pending again, it can be approved once more.
  Session().CurRoleSn = "100001";
  EXPECT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace
