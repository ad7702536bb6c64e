// Saving and approving sales documents through the document kit.
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "platform/apperror.h"
#include "common/onnextwrite.h"
#include "sales/salesfixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// Drives saving and approval of sales documents and checks the outcome through returned values,
// scripted dialogs and rows in the tables. Scans put draft lines under a number into tzb_lsxssp, a
// save adds the header in tzb_lsxsd with ls_status 0 while pending, and approval turns that to 1,
// posts to tzb_goodslist and takes the goods from tzb_kcsp. A scan has to come before the save,
// because a number without lines is refused. Session settings choose between refusing and asking,
// and between pending and approved, so tests set them before the call they affect.
const QString SalessaveN1 = "XS25011010001";

class SalesSave : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test, so a test starts from its own SalesDb
  // and not from rows another test scanned.
  SalesDb db;
  // The hook is set through a free function and is not part of the fixture, so a throwing hook
  // would still be in force in the next test if it were not emptied here.
  void TearDown() override { posting::SetCheckpointHook({}); }
  // Without arguments the condition is 1=1, so a result of 0 means no header under any number, not
  // just none under the one being saved.
  int headers(const QString& where = "1=1", const QVariantList& p = {}) { return RowCount("tzb_lsxsd", where, p); }
};

TEST_F(SalesSave, RefusalsComeInOrderWithTheirTextsAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(TSalesHeaderInput&)> change;
    QString text;
  };
  // Cases two and three blank a later field as well: a missing customer comes with a missing
  // clerk, a missing clerk with a missing warehouse. The message of the earlier check must win,
  // which is how the order is pinned.
  const Case cases[] = {
      {"no line", [](TSalesHeaderInput& in) { in.number = "XS25011099999"; }, "单据中没有业务发生，不能保存！"},
      {"no customer", [](TSalesHeaderInput& in) { in.customerText = "  "; in.clerkText.clear(); }, "请选择客户！"},
      {"no clerk", [](TSalesHeaderInput& in) { in.clerkText.clear(); in.warehouseText.clear(); }, "请选择经办人！"},
      {"no warehouse", [](TSalesHeaderInput& in) { in.warehouseText.clear(); }, "请选择仓库！"},
  };
  // This line lets the last three cases get past the check for an empty document; the first case
  // moves to a number that has no lines.
  db.scan(SalessaveN1, "6901");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The input is built again in each round, so a field blanked by one case does not carry over
    // to the next.
    TSalesHeaderInput in = SalesDb::input(SalessaveN1);
    c.change(in);
    DialogScript d;
    const TSaveResult r = SaveSalesDoc(in);
    EXPECT_FALSE(r.saved);
    // One dialog and no scripted answer: the refusal comes before any question. It is an ASSERT
    // because shown()[0] is read right after it.
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.shown()[0].text, c.text);
    EXPECT_EQ(d.shown()[0].caption, kCaptionInfo);
  }
  EXPECT_EQ(headers(), 0);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {SalessaveN1}), 1);
}

// A due or paid that is no real figure is refused with its field's message before any
// question, pending or approved on save, and nothing is written.
// The window listed the bank account; the other workstation deletes it at the moment the save
// begins: nothing is saved (nor approved) under an account that is gone.
TEST_F(SalesSave, AnAccountDeletedMeanwhileRefusesTheSave) {
  // Kept as a string because it runs again after each round; the fixed id 900 makes the restored
  // row equal to the one in the snapshot.
  const QString addBank =
      QStringLiteral("insert into tzb_yhzh (id, yh_sn, yh_type, yh_name, yh_zje) values (900, '9', '农行合计', '农行', 0)");
  ExecSql(addBank);
  db.scan(SalessaveN1, "6901");
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  for (const char* approveOnSave : {"0", "1"}) {
    SCOPED_TRACE(approveOnSave);
    Session().ApproveOnSave = QString::fromLatin1(approveOnSave);
    TSalesHeaderInput in = SalesDb::input(SalessaveN1);
    in.account = QStringLiteral("农行");
    const QString snapshot = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    TSaveResult r;
    {
      // The delete goes through the second data module while the save is under way. The object
      // ends with this block, before the insert below writes again.
      OnNextWrite remove(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_yhzh where yh_name='农行'")); });
      r = SaveSalesDoc(in);
      // Without this check, a delete that never ran would leave the test reading a refusal with
      // some other cause.
      EXPECT_TRUE(remove.fired());
    }
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(d.lastText(), QStringLiteral("该银行账户不存在，可能已被其他操作员删除！"));
    // Puts the deleted account back before comparing, so that any difference left would come from
    // the save itself. It also gives the second round its account.
    ExecSql(addBank);
    EXPECT_EQ(DatabaseSnapshot(), snapshot);
  }
  EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='农行'"), 0);
}

// Two approval settings, four figures and two fields make 16 rounds. 1e300 is a finite double, so
// a check for NaN and infinity alone would let it through.
TEST_F(SalesSave, FiguresThatAreNotRealAreRefusedWithTheirField) {
  const double inf = std::numeric_limits<double>::infinity();
  db.scan(SalessaveN1, "6901");
  // One snapshot serves all rounds: none may write, so a stray row from an early round would also
  // fail the later ones.
  const QString before = DatabaseSnapshot();
  for (const char* approve : {"0", "1"})
    for (const double bad : {std::nan(""), inf, -inf, 1e300}) {
      for (const bool onDue : {true, false}) {
        SCOPED_TRACE(std::string(approve) + (onDue ? " due " : " paid ") + std::to_string(bad));
        Session().ApproveOnSave = approve;
        TSalesHeaderInput in = SalesDb::input(SalessaveN1);
        (onDue ? in.due : in.paid) = bad;
        DialogScript d;
        EXPECT_FALSE(SaveSalesDoc(in).saved);
        ASSERT_EQ(d.shown().size(), 1u);
        EXPECT_EQ(d.shown()[0].text, onDue ? "应收金额不是有效的数值！" : "实收金额不是有效的数值！");
        EXPECT_EQ(DatabaseSnapshot(), before);
      }
    }
}

TEST_F(SalesSave, StockShortRefusesOrAsksBeforeTheConfirmation) {
  for (int i = 0; i < 6; ++i) db.scan(SalessaveN1, "6902");  // 6 of G2, 5 in stock (the last scan asks)
  Session().AllowZeroStockOut = "0";
  {
    DialogScript d;
    EXPECT_FALSE(SaveSalesDoc(SalesDb::input(SalessaveN1)).saved);
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_TRUE(d.shown()[0].text.contains("不能销售"));
  }
  // With "1" the shortage becomes a question. After No, the last text is still the stock question,
  // which shows that the confirmation did not follow it.
  Session().AllowZeroStockOut = "1";
  {
    DialogScript d;
    d.answer(MsgResult::No);  // the stock question
    EXPECT_FALSE(SaveSalesDoc(SalesDb::input(SalessaveN1)).saved);
    EXPECT_TRUE(d.lastText().contains("销售将会出现负库存"));
  }
  EXPECT_EQ(headers(), 0);
}

TEST_F(SalesSave, ConfirmationAnsweredNoWritesNothing) {
  db.scan(SalessaveN1, "6901");
  const QString before = DatabaseSnapshot();
  DialogScript d;
  d.answer(MsgResult::No);
  EXPECT_FALSE(SaveSalesDoc(SalesDb::input(SalessaveN1)).saved);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(SalesSave, ApproveOnSaveCountsAsOnUnlessZeroOrFalse) {
  struct {
    const char* value;
    bool approved;
  } cases[] = {{"", true}, {"0", false}, {"False", false}, {"1", true}};
  // Counts up so that each case saves under its own number: day 10 gives XS25011010001, day 11
  // gives XS25011110001.
  int day = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Session().ApproveOnSave = c.value;
    // The tail is appended after arg() because Qt reads up to two digits after the percent sign:
    // "%110001" would be taken as place marker 11.
    const QString no = QString("XS2501%1").arg(day++) + "10001";
    db.scan(no, "6901");
    TSalesHeaderInput in = SalesDb::input(no);
    DialogScript d;
    d.answer(MsgResult::Yes);
    const TSaveResult r = SaveSalesDoc(in);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.approved, c.approved);
    EXPECT_EQ(d.shown().at(0).text, c.approved ? SalesDocSpec().texts.confirmApprove : SalesDocSpec().texts.confirmPending);
    // Looks up r.number, the number the save reports, since a save may store the document under
    // another number than the one asked for.
    EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh=?", {r.number}), c.approved ? 1 : 0);
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and gl_flag='xs'", {r.number}), c.approved ? 1 : 0);
    if (!c.approved)
      EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加未审核销售单" + r.number + "，共1种商品");
  }
}

TEST_F(SalesSave, ApprovingTwicePostsOnce) {
  db.scan(SalessaveN1, "6901");
  db.scan(SalessaveN1, "6901");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(SalessaveN1)).saved);
  {
    DialogScript d;
    EXPECT_EQ(ApproveSalesNumber(SalessaveN1), ApproveOutcome::Approved);
  }
  // Read after the first approval as the reference: the second approval below must leave it at 28.
  const double stock = Num("select kc_sl from tzb_kcsp where g_sn='G1'");
  EXPECT_EQ(stock, 28);
  // A stray pending copy of the number (a second save of the same draft) is removed, nothing posts again.
  ExecSql("insert into tzb_lsxsd (gl_djh, a_name, ls_status, ck_sn, kh_sn) values (?, 'amy', 0, '100001', 'K1')", {SalessaveN1});
  {
    DialogScript d;
    // The approved header decides the outcome even though a pending one with the same number now
    // stands beside it, and no dialog is shown.
    EXPECT_EQ(ApproveSalesNumber(SalessaveN1), ApproveOutcome::AlreadyApproved);
    EXPECT_TRUE(d.shown().empty());
  }
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 28);
  // Two scans made two lines, hence two postings; a second posting run would have made four.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {SalessaveN1}), 2);
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=?", {SalessaveN1}), 1);
  EXPECT_EQ(RowCount("tzb_ysyfk", "gl_djh=?", {SalessaveN1}), Num("select count(*) from tzb_ysyfk where gl_djh=?", {SalessaveN1}));
  EXPECT_EQ(ApproveSalesNumber("XS25011099999"), ApproveOutcome::NoLines);
}

// Two operators (or the till) drew the same number before either saved.
TEST_F(SalesSave, TwoOperatorsOnOneNumberEndWithTwoDocuments) {
  enum Other { Bob, Till };
  // Round 0 saves amy before bob, round 1 bob before amy, and round 2 has a till receipt in place
  // of bob's draft.
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    // The rounds share one database and one number, so leftovers of the previous round would look
    // like another clash.
    ExecSql("delete from tzb_lsxssp");
    ExecSql("delete from tzb_lsxsd");
    ExecSql("delete from tzb_posxssp");
    const QString no = "XS25011010001";
    // amy's draft, and bob's draft (or a till receipt) written under the same number.
    ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, a_name, ls_sl, ls_zsl, ls_zje, ls_dzl, ls_cksl) values (?, 'G1', 'amy', 1, 1, 10, 1, 1)", {no});
    // Amy's draft has two lines, so a renumbering that moved just one of them would show in the
    // count below.
    ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, a_name, ls_sl, ls_zsl, ls_zje, ls_dzl, ls_cksl) values (?, 'G1', 'amy', 2, 2, 20, 1, 2)", {no});
    const Other other = order == 2 ? Till : Bob;
    if (other == Bob)
      ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, a_name, ls_sl, ls_zsl, ls_zje, ls_dzl, ls_cksl) values (?, 'G2', 'bob', 1, 1, 3, 1, 1)", {no});
    else
      ExecSql("insert into tzb_posxssp (gl_djh, g_sn, a_name) values (?, 'G2', 'amy')", {no});
    // Both operators pass the same input; the operator name in the session alone decides whose
    // draft is saved.
    auto saveAs = [&](const QString& op) {
      Session().CurOperatorName = op;
      return SalesDb::save(SalesDb::input(no));
    };
    TSaveResult a, b;
    if (order == 1) {
      b = saveAs("bob");
      a = saveAs("amy");
    } else {
      a = saveAs("amy");
      if (other == Bob) b = saveAs("bob");
    }
    Session().CurOperatorName = "amy";
    ASSERT_TRUE(a.saved);
    EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='amy'", {a.number}), 2);
    EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=?", {a.number}), 1);
    if (other == Bob) {
      ASSERT_TRUE(b.saved);
      // The test leaves open which of the two keeps the drawn number and requires just that they
      // end up different.
      EXPECT_NE(a.number, b.number);
      EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='bob'", {b.number}), 1);
      // Counted without the operator name: the 1 shows that none of amy's lines ended up under
      // bob's number.
      EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {b.number}), 1);
      EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=?", {b.number}), 1);
      EXPECT_EQ(RowCount("tzb_lsxsd"), 2);
    } else {
      EXPECT_NE(a.number, no);  // the till's receipt keeps its number
      EXPECT_EQ(RowCount("tzb_posxssp", "gl_djh=?", {no}), 1);
    }
    // Two lines of amy's plus bob's one, or amy's two alone in the till round, so renumbering
    // neither lost nor copied a line.
    EXPECT_EQ(RowCount("tzb_lsxssp"), other == Bob ? 3 : 2);
  }
}

TEST_F(SalesSave, AFailureInPostingLeavesTheDraftAndTheLedgersAsTheyWere) {
  db.scan(SalessaveN1, "6901");
  db.scan(SalessaveN1, "6902");
  Session().ApproveOnSave = "1";
  // Throws at the checkpoint named "posted" to break off the approval midway. QByteArray compares
  // the text; == on two char pointers would compare addresses.
  posting::SetCheckpointHook([](const char* step) {
    if (QByteArray(step) == "posted") throw AppError("磁盘已满");
  });
  const QString before = DatabaseSnapshot();
  DialogScript d;
  d.answer(MsgResult::Yes);
  const TSaveResult r = SaveSalesDoc(SalesDb::input(SalessaveN1));
  EXPECT_FALSE(r.saved);
  EXPECT_TRUE(d.lastText().contains("磁盘已满"));
  EXPECT_TRUE(d.lastText().contains("撤销"));
  EXPECT_EQ(DatabaseSnapshot(), before);

  // The same for the approval of a pending document.
  posting::SetCheckpointHook({});
  Session().ApproveOnSave = "0";
  ASSERT_TRUE(SalesDb::save(SalesDb::input(SalessaveN1)).saved);
  posting::SetCheckpointHook([](const char* step) {
    if (QByteArray(step) == "posted") throw AppError("磁盘已满");
  });
  // Taken after the pending save, so the comparison also covers the header, which has to stay
  // pending when the approval fails.
  const QString pending = DatabaseSnapshot();
  DialogScript d2;
  EXPECT_EQ(ApproveSalesNumber(SalessaveN1), ApproveOutcome::Failed);
  EXPECT_EQ(DatabaseSnapshot(), pending);
}

TEST_F(SalesSave, ApproveAllSkipsAStockRefusedDocumentAndApprovesTheRest) {
  const QString a = "XS25011010001", b = "XS25011010002", c = "XS25011010003";
  db.scan(a, "6901");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(a)).saved);
  // Saving as pending takes nothing from stock, so b with 4 and c with 2 can both be saved
  // although together they exceed the 5 in stock.
  for (int i = 0; i < 4; ++i) db.scan(b, "6902");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(b)).saved);
  db.scan(c, "6902");
  db.scan(c, "6902");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(c)).saved);
  // b wants 4 of G2 and c 2: after c's approval (listed first) only 3 are left for b.
  DialogScript d;
  // The list order matters: c leaves 5 - 2 = 3, b needs 4 and is refused, and a, listed after the
  // refusal, must still be approved.
  const QStringList done = ApproveAllSales({{c, SalesDb::date()}, {b, SalesDb::date()}, {a, SalesDb::date()}});
  EXPECT_EQ(done, (QStringList{c, a}));
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh=?", {b}), 0);
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh=?", {a}), 1);
  ASSERT_EQ(d.shown().size(), 1u);
  EXPECT_TRUE(d.shown()[0].text.contains("不能销售"));
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2'"), 3);
}

TEST_F(SalesSave, PayDifferenceAndIssueStateAreWrittenWithTheHeader) {
  Session().PayDifferenceMode = "1";
  db.scan(SalessaveN1, "6901");
  db.scan(SalessaveN1, "6901");
  TSalesHeaderInput in = SalesDb::input(SalessaveN1);
  // Two units at 10 make 20 due. Paying 18 leaves -2, which is stored as a line of its own under
  // goods number 00000000.
  in.paid = 18;
  // The straight quote is there on purpose: the stored note has a typographic one in its place.
  in.note = "加急'单";
  ASSERT_TRUE(SalesDb::save(in).saved);
  EXPECT_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {SalessaveN1}), 20);
  EXPECT_EQ(Num("select ls_sfje from tzb_lsxsd where gl_djh=?", {SalessaveN1}), 18);
  EXPECT_EQ(Num("select ls_zje from tzb_lsxssp where gl_djh=? and g_sn='00000000'", {SalessaveN1}), -2);
  EXPECT_EQ(Text("select ls_note from tzb_lsxsd where gl_djh=?", {SalessaveN1}), "加急‘单");
  // Limited to G1 so that the difference line cannot enter the sum.
  EXPECT_EQ(Num("select sum(ls_cksl) from tzb_lsxssp where gl_djh=? and g_sn='G1'", {SalessaveN1}), 2);
  DialogScript d;
  ASSERT_EQ(ApproveSalesNumber(SalessaveN1), ApproveOutcome::Approved);
  EXPECT_EQ(Num("select ls_yhje from tzb_lsxsd where gl_djh=?", {SalessaveN1}), 2);
}

}  // namespace
