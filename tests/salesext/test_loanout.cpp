// The loan-out: lines staged and taken, the save with its refusals and stock check, the
// approval's posting, and the pending document's date change.
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/ledgercheck.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "salesext/loanfixture.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

const QString N1 = "JH25011010001";

class LoanOut : public ::testing::Test {
protected:
  LoanDb db;
  void TearDown() override { posting::SetCheckpointHook({}); }
  static double stock(const QString& g, const QString& w = "100001") {
    return Num("select kc_sl from tzb_kcsp where g_sn=? and ck_sn=?", {g, w});
  }
};

TEST_F(LoanOut, SaveWithApprovalPostsOneRowPerLineAndChecksTheSum) {
  // The same goods twice: 6 + 5 = 11 of G1 against 10 in stock, each line alone would pass.
  ASSERT_EQ(LoanDb::add(N1, "G1", 6, 2, 100), N1);
  ASSERT_EQ(LoanDb::add(N1, "G1", 5, 2, 50), N1);
  ASSERT_EQ(LoanDb::add(N1, "G2", 1), N1);
  {
    DialogScript d;
    EXPECT_FALSE(SaveLoan(LoanDb::input(N1)).saved);
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.lastText(), "该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能借货！");
    EXPECT_EQ(RowCount("tzb_khjh"), 0);
  }
  Session().AllowZeroStockOut = "1";
  {
    DialogScript d;
    d.answer(MsgResult::No);
    EXPECT_FALSE(SaveLoan(LoanDb::input(N1)).saved);
    EXPECT_EQ(d.lastText(), "该单据中至少一种商品库存不足，\r\n\r\n“G1”：借货将会出现负库存，是否继续？");
    EXPECT_EQ(RowCount("tzb_khjh"), 0);
  }
  // Yes to the stock question, then the approval on save is asked after. The approval asks the
  // stock question again.
  DialogScript d;
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  const TSaveResult r = SaveLoan(LoanDb::input(N1));
  ASSERT_TRUE(r.saved) << d.texts().join("|").toStdString();
  EXPECT_TRUE(r.approved);
  EXPECT_TRUE(d.texts().contains("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“借货查询”功能中取消审核！"));
  EXPECT_EQ(Num("select jh_status from tzb_khjh where gl_djh=?", {N1}), 1);
  EXPECT_EQ(Text("select jh_checker from tzb_khjh where gl_djh=?", {N1}), "amy");
  EXPECT_EQ(Text("select jh_note||'|'||jh_flag||'|'||kh_sn from tzb_khjh where gl_djh=?", {N1}), "展会借用|jh|K1");
  EXPECT_EQ(RowCount("tzb_khjhsp", "gl_djh=? and id2=id", {N1}), 3);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and gl_flag='jh' and gl_fdmc='jh'", {N1}), 3);
  EXPECT_DOUBLE_EQ(Num("select sum(gl_zje) from tzb_goodslist where gl_djh=?", {N1}), 11 * 5 + 2);
  EXPECT_DOUBLE_EQ(stock("G1"), -1);
  EXPECT_DOUBLE_EQ(stock("G2"), 2);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), -1);
  // The month row exists and follows the stock of the warehouse.
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 1);
  EXPECT_EQ(RowCount("tzb_log", "log_note=?", {"增加未审核借货单" + N1 + "，共3种商品"}), 1);
  EXPECT_EQ(RowCount("tzb_yyfy"), 0);  // rent and deposit stay on the lines
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();

  // Approving again posts nothing.
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(ApproveLoan(N1), ApproveOutcome::AlreadyApproved);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// A quantity typed finer than the quantity decimals (two) is kept as the field would: the loan
// line, the stock it takes out and the books agree.
TEST_F(LoanOut, AFineQuantityIsKeptAtTheQuantityDecimals) {
  ASSERT_EQ(LoanDb::add(N1, "G1", 2.3456), N1);
  EXPECT_EQ(Text("select jh_sl||'/'||jh_sl2 from tzb_khjhsp where gl_djh=?", {N1}), "2.35/2.35");
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).saved) << d.lastText().toStdString();
  EXPECT_DOUBLE_EQ(stock("G1"), 7.65);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(LoanOut, SaveRefusalsInOrderWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(TLoanSaveInput&)> change;
    QString text;
  };
  const Case cases[] = {
      {"no line", [](TLoanSaveInput& in) { in.number = "JH25011099999"; in.clerkText.clear(); }, "还没有添加商品信息，不能保存！"},
      {"no handler", [](TLoanSaveInput& in) { in.clerkText.clear(); in.warehouseText.clear(); }, "请选择经办人！"},
      {"no warehouse", [](TLoanSaveInput& in) { in.warehouseSn.clear(); }, "请选择仓库！"},
  };
  LoanDb::add(N1, "G1", 1);
  const QString before = DatabaseSnapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLoanSaveInput in = LoanDb::input(N1);
    c.change(in);
    DialogScript d;
    EXPECT_FALSE(SaveLoan(in).saved);
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.lastText(), c.text);
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(LoanOut, PendingSaveThenApprovalByAnotherOperatorTakesEveryLine) {
  Session().ApproveOnSave = "0";
  LoanDb::add(N1, "G1", 2);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).saved);
    EXPECT_EQ(d.lastText().left(20), QString("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的借货单").left(20));
  }
  EXPECT_EQ(Num("select jh_status from tzb_khjh where gl_djh=?", {N1}), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {N1}), 0);
  // A line added on the pending tab by a second operator.
  Session().CurOperatorName = "bob";
  TLoanLineWrite w;
  w.goods = "G2";
  w.warehouseSn = "100001";
  w.date = LoanDb::date();
  w.v = {1, 0, 0, "现金"};
  ASSERT_TRUE(WriteLoanLine(w).isEmpty());
  TakeStagedLoanLinesPending(N1);
  EXPECT_EQ(RowCount("tzb_tempspxf"), 0);
  EXPECT_EQ(ApproveLoan(N1), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select group_concat(a_name) from (select a_name from tzb_goodslist where gl_djh=? order by id)", {N1}),
            "amy,bob");
  EXPECT_EQ(Text("select jh_checker from tzb_khjh where gl_djh=?", {N1}), "bob");
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
  // Lines of an approved document are no longer open to the pending tab.
  EXPECT_THROW(TakeStagedLoanLinesPending(N1), AppError);
}

// An approved loan's line rewritten from a stale entry tab or through another pending loan's
// number changes nothing: the books keep the 10 lent.
TEST_F(LoanOut, AnApprovedLoansLineTakesNoEdit) {
  ASSERT_EQ(LoanDb::add(N1, "G1", 10), N1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).approved);
  }
  Session().ApproveOnSave = "0";
  const QString other = EntryDocNo(LoanDocSpec(), LoanDb::date());
  ASSERT_EQ(LoanDb::add(other, "G2", 1), other);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(other)).saved);
  }
  const qint64 line = qint64(Num("select id from tzb_khjhsp where gl_djh=?", {N1}));
  const QString before = DatabaseSnapshot();
  for (const auto& [mode, number] : {std::pair{LoanLineMode::ModifyEntry, QString()},
                                     std::pair{LoanLineMode::ModifyPending, other}}) {
    TLoanLineWrite w;
    w.mode = mode;
    w.id = line;
    w.goods = "G1";
    w.warehouseSn = "100001";
    w.date = LoanDb::date();
    w.pendingNumber = number;
    w.v = {3, 0, 0, "现金"};
    EXPECT_FALSE(WriteLoanLine(w).isEmpty());
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(stock("G1"), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(LoanOut, ApprovalInAMonthWithoutMonthRowCreatesIt) {
  ASSERT_EQ(RowCount("tzb_kcjs", "js_rq='2025-01'"), 0);
  LoanDb::add(N1, "G1", 4);
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).approved);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn='100001'"), 6 + 3);
}

TEST_F(LoanOut, AFailingPostingRollsBackTheWholeSave) {
  LoanDb::add(N1, "G1", 4);
  const QString before = DatabaseSnapshot();
  posting::SetCheckpointHook([](const char* step) {
    if (QString(step) == "loan.ledger") throw AppError("boom");
  });
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_FALSE(SaveLoan(LoanDb::input(N1)).saved);
  EXPECT_TRUE(d.lastText().contains("boom"));
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(LoanOut, TwoOperatorsUnderOneNumberEndWithTheirOwnNumbers) {
  const QString shown = EntryDocNo(LoanDocSpec(), LoanDb::date());
  EXPECT_EQ(shown, N1);
  EXPECT_EQ(LoanDb::add(shown, "G1", 1), N1);
  Session().CurOperatorName = "bob";
  const QString bobs = LoanDb::add(shown, "G2", 1);
  EXPECT_NE(bobs, N1);
  EXPECT_TRUE(bobs.startsWith("JH250110"));
  EXPECT_EQ(RowCount("tzb_khjhsp", "gl_djh=? and a_name='bob'", {bobs}), 1);
  EXPECT_EQ(RowCount("tzb_khjhsp", "gl_djh=?", {N1}), 1);
  // A header saved meanwhile under bob's number (his other window saved the draft) makes the
  // lines its own: the save finds no draft and says so, and the header keeps its line.
  posting::InsertRow("tzb_khjh", {{"gl_djh", bobs}, {"jh_status", 0}, {"jh_flag", "jh"}, {"jh_rq", LoanDb::date()}});
  Session().ApproveOnSave = "0";
  DialogScript d;
  const TSaveResult r = SaveLoan(LoanDb::input(bobs));
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(d.lastText(), "还没有添加商品信息，不能保存！");
  EXPECT_EQ(RowCount("tzb_khjh"), 1);
  EXPECT_EQ(RowCount("tzb_khjhsp", "gl_djh=? and a_name='bob'", {bobs}), 1);
}

TEST_F(LoanOut, DateChangeRenumbersHeaderAndLines) {
  Session().ApproveOnSave = "0";
  LoanDb::add(N1, "G1", 1);
  LoanDb::add(N1, "G2", 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).saved);
  }
  // The same day keeps the number and takes the note.
  EXPECT_EQ(RedateLoan(N1, "2025-01-10", " 新备注 "), N1);
  EXPECT_EQ(Text("select jh_note from tzb_khjh where gl_djh=?", {N1}), "新备注");
  const QString moved = RedateLoan(N1, "2025-01-12", "x");
  EXPECT_EQ(moved, "JH25011210001");
  EXPECT_EQ(Text("select jh_rq from tzb_khjh where gl_djh=?", {moved}), "2025-01-12");
  EXPECT_EQ(RowCount("tzb_khjhsp", "gl_djh=?", {moved}), 2);
  EXPECT_EQ(RowCount("tzb_khjhsp", "gl_djh=?", {N1}), 0);
  // The entry's number for the old day is free again.
  EXPECT_EQ(EntryDocNo(LoanDocSpec(), "2025-01-10"), N1);
  // A document gone meanwhile is reported, nothing changes.
  EXPECT_THROW(RedateLoan(N1, "2025-01-13", ""), AppError);
}

TEST_F(LoanOut, PendingDeletionAsksAndLogs) {
  Session().ApproveOnSave = "0";
  LoanDb::add(N1, "G1", 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).saved);
  }
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_TRUE(DeletePendingDoc(LoanDocSpec(), N1));
  EXPECT_EQ(d.shown()[0].text, "您确定要删除“待审核”单据吗！");
  EXPECT_EQ(RowCount("tzb_khjh"), 0);
  EXPECT_EQ(RowCount("tzb_khjhsp"), 0);
  EXPECT_EQ(RowCount("tzb_log", "log_note=?", {"删除客户借货单：" + N1}), 1);
}

TEST_F(LoanOut, PendingSearchMatchesCustomerNumberWarehouseAndNote) {
  Session().ApproveOnSave = "0";
  LoanDb::add(N1, "G1", 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).saved);
  }
  const struct {
    const char* key;
    int rows;
  } cases[] = {{"", 1}, {"甲公", 1}, {"25011", 1}, {"主仓", 1}, {"展会", 1}, {"乙", 0}, {"%", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const TQueryStatement st = PendingLoansStatement(c.key);
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    EXPECT_EQ(int(q.rows().size()), c.rows);
  }
}

TEST_F(LoanOut, LineDialogModesAndRefusals) {
  // G1 costs 5 until a second lot at 11 on 2025-02-01 makes it 8: a line is valued at the
  // date it is given (the loan's), not at the day it is changed.
  db.openingStock("G1", "100001", "2025-02-01", 10, 11);
  LoanDb::add(N1, "G1", 2, 1, 10, "银行");
  const qint64 line = qint64(Num("select id from tzb_khjhsp where gl_djh=?", {N1}));
  struct Case {
    const char* name;
    LoanLineMode mode;
    TLoanLineValues v;
    QString date;
    QString refusal;
    double cost;
  };
  const Case cases[] = {
      {"zero quantity", LoanLineMode::Add, {0, 0, 0, "现金"}, "2025-01-10", kLoanQtyRefusal, 0},
      {"negative quantity", LoanLineMode::ModifyEntry, {-1, 0, 0, "现金"}, "2025-01-10", kLoanQtyRefusal, 0},
      {"negative rent", LoanLineMode::ModifyEntry, {1, -0.5, 0, "现金"}, "2025-01-10", kLoanNegativeRefusal, 0},
      {"negative deposit", LoanLineMode::Add, {1, 0, -1, "现金"}, "2025-01-10", kLoanNegativeRefusal, 0},
      // Called past the dialog: figures that are no real amount, a quantity below the decimals.
      {"quantity NaN", LoanLineMode::Add, {std::numeric_limits<double>::quiet_NaN(), 0, 0, "现金"}, "2025-01-10",
       "数量不是有效的数值！", 0},
      {"quantity below the decimals", LoanLineMode::ModifyEntry, {1e-12, 0, 0, "现金"}, "2025-01-10", kLoanQtyRefusal, 0},
      {"quantity 1e300", LoanLineMode::ModifyEntry, {1e300, 0, 0, "现金"}, "2025-01-10", "数量不是有效的数值！", 0},
      {"rent NaN", LoanLineMode::Add, {1, std::numeric_limits<double>::quiet_NaN(), 0, "现金"}, "2025-01-10",
       "每天租金不是有效的数值！", 0},
      {"deposit inf", LoanLineMode::ModifyEntry, {1, 0, std::numeric_limits<double>::infinity(), "现金"}, "2025-01-10",
       "借货押金不是有效的数值！", 0},
      {"entry line at the loan date", LoanLineMode::ModifyEntry, {3, 1.5, 20, "现金"}, "2025-01-10", "", 5},
      {"entry line at a later date", LoanLineMode::ModifyEntry, {3, 1.5, 20, "现金"}, "2025-02-15", "", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString before = DatabaseSnapshot();
    TLoanLineWrite w;
    w.mode = c.mode;
    w.id = line;
    w.goods = "G1";
    w.warehouseSn = "100001";
    w.date = c.date;
    w.v = c.v;
    EXPECT_EQ(WriteLoanLine(w), c.refusal);
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(DatabaseSnapshot(), before);
      continue;
    }
    const TLoanLineValues v = LoanLineStart(LoanLineMode::ModifyEntry, line, "");
    EXPECT_DOUBLE_EQ(v.qty, 3);
    EXPECT_DOUBLE_EQ(v.rent, 1.5);
    EXPECT_DOUBLE_EQ(v.deposit, 20);
    EXPECT_EQ(v.account, "现金");
    EXPECT_DOUBLE_EQ(Num("select jh_dj from tzb_khjhsp where id=?", {line}), c.cost);
    EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_khjhsp where id=?", {line}), c.cost * 3);
    EXPECT_DOUBLE_EQ(Num("select jh_sl2 from tzb_khjhsp where id=?", {line}), 3);
  }
  // Staged rows: a new one opens with 1, 0, 0 and the first account; a change rewrites it.
  const TLoanLineValues fresh = LoanLineStart(LoanLineMode::Add, 0, "现金");
  EXPECT_DOUBLE_EQ(fresh.qty, 1);
  EXPECT_EQ(fresh.account, "现金");
  TLoanLineWrite add;
  add.goods = "G2";
  add.warehouseSn = "100001";
  add.date = "2025-01-10";
  add.v = {2, 0.5, 30, "银行"};
  ASSERT_EQ(WriteLoanLine(add), "");
  ASSERT_EQ(WriteLoanLine(add), "");  // a goods item chosen twice: two rows
  EXPECT_EQ(RowCount("tzb_tempspxf", "a_name='amy' and g_sn='G2'"), 2);
  const qint64 staged = qint64(Num("select min(id) from tzb_tempspxf"));
  TLoanLineWrite modi = add;
  modi.mode = LoanLineMode::ModifyStaged;
  modi.id = staged;
  modi.v = {4, 1, 40, "现金"};
  ASSERT_EQ(WriteLoanLine(modi), "");
  const TLoanLineValues s = LoanLineStart(LoanLineMode::ModifyStaged, staged, "");
  EXPECT_DOUBLE_EQ(s.qty, 4);
  EXPECT_DOUBLE_EQ(s.deposit, 40);
  EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf where id=?", {staged}), 8);
  // Taken in the order chosen, with rent, deposit and account.
  TakeStagedLoanLines(N1, "2025-01-10");
  EXPECT_EQ(Text("select group_concat(v, ';') from (select g_sn||','||jh_sl||','||jh_zj||','||jh_yj||','||jh_kmmc||','||jh_flag "
                 "as v from tzb_khjhsp where gl_djh=? order by id)",
                 {N1}),
            "G1,3,1.5,20,现金,借货;G2,4,1,40,现金,借货;G2,2,0.5,30,银行,借货");
  // A pending line changed after the document was approved is refused.
  Session().ApproveOnSave = "1";
  Session().AllowZeroStockOut = "1";
  {
    DialogScript d;
    d.answer(MsgResult::Yes);  // 6 of G2 against 3 in stock
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).approved);
  }
  TLoanLineWrite late;
  late.mode = LoanLineMode::ModifyPending;
  late.id = line;
  late.goods = "G1";
  late.warehouseSn = "100001";
  late.date = "2025-01-10";
  late.pendingNumber = N1;
  late.v = {9, 0, 0, "现金"};
  EXPECT_THROW(WriteLoanLine(late), AppError);
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_khjhsp where id=?", {line}), 3);
}

// A bank account deleted by another workstation after the line named it: neither the staged
// line nor a stored line's edit writes a loan line on an account that is gone.
TEST_F(LoanOut, ALineOnAnAccountDeletedMeanwhileIsNotWritten) {
  ASSERT_EQ(LoanDb::add(N1, "G1", 1, 2, 10), N1);
  TLoanLineWrite add;
  add.goods = "G1";
  add.warehouseSn = "100001";
  add.date = "2025-01-10";
  add.v = {2, 0.5, 30, "银行"};
  ASSERT_EQ(WriteLoanLine(add), "");
  const qint64 line = qint64(Num("select min(id) from tzb_khjhsp where gl_djh=?", {N1}));
  ExecSql("delete from tzb_yhzh where yh_name='银行'");
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(TakeStagedLoanLines(N1, "2025-01-10"), AppError);
  TLoanLineWrite modi = add;
  modi.mode = LoanLineMode::ModifyEntry;
  modi.id = line;
  EXPECT_THROW(WriteLoanLine(modi), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(LoanOut, PickableGoodsHaveAStockRowInTheWarehouseAndSortByAListedColumn) {
  db.addGoods("G3", "无库存");
  TQuery q;
  TQueryStatement st = LoanPickableGoods("100001", false, "", "kc_sl", true);
  OpenQuery(q, st.sql, st.params);
  ASSERT_EQ(q.rows().size(), 2u);
  EXPECT_EQ(q.text("g_sn"), "G1");  // 10 before 3
  st = LoanPickableGoods("100001", false, "", "g_sn; drop table tzb_goods", false);
  OpenQuery(q, st.sql, st.params);
  EXPECT_EQ(q.rows().size(), 2u);
  st = LoanPickableGoods("100002", false, "", "g_sn", false);
  OpenQuery(q, st.sql, st.params);
  EXPECT_TRUE(q.eof());
}

}  // namespace

namespace {

// The approval refuses again what the line dialog refuses (a line written behind its back),
// posting nothing; a loan naming a clerk or warehouse that does not exist is not saved.
TEST_F(LoanOut, TheApprovalRefusesLineFiguresTheDialogRefusesAndTheSaveUnknownKeys) {
  Session().AllowZeroStockOut = "1";  // a stock question is answered Yes
  Session().ApproveOnSave = "0";
  LoanDb::add(N1, "G1", 2, 3, 50);
  for (const bool clerk : {true, false}) {
    TLoanSaveInput in = LoanDb::input(N1);
    (clerk ? in.clerkSn : in.warehouseSn) = "NOPE";
    const QString before = DatabaseSnapshot();
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveLoan(in).saved);
    EXPECT_EQ(d.lastText(), clerk ? "该经办人不存在，可能已被其他操作员删除！" : "该仓库不存在，可能已被其他操作员删除！");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveLoan(LoanDb::input(N1)).saved);
  }
  const struct {
    const char* set;
    const char* refusal;
  } cases[] = {{"jh_sl=0", "数量不能为0或负数"},
               {"jh_sl=-3", "数量不能为0或负数"},
               {"jh_zj=-1", "每天租金不能为负数"},
               {"jh_yj=null", "借货押金不是有效的数值"}};
  for (const auto& c : cases) {
    ExecSql(QString("update tzb_khjhsp set %1 where gl_djh=?").arg(c.set), {N1});
    const QString before = DatabaseSnapshot();
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    EXPECT_NE(ApproveLoan(N1), ApproveOutcome::Approved) << c.set;
    EXPECT_TRUE(d.lastText().contains(QString("单据%1中商品“G1”的").arg(N1) + c.refusal)) << c.set << ": " << d.lastText().toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before) << c.set;
    ExecSql("update tzb_khjhsp set jh_sl=2, jh_zj=3, jh_yj=50 where gl_djh=?", {N1});
  }
  DialogScript d;
  for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
  EXPECT_EQ(ApproveLoan(N1), ApproveOutcome::Approved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace
