// Stock transfers without a screen: the save's checks in their order, approval on save and
// pending, numbers shared by two operators, the pending-tab rights, redating, and the lists.
#include "common/undoscope.h"
#include "base/datamodule.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/staging.h"
#include "inventory/invfixture.h"
#include "inventory/transfer.h"
#include "inventory/transferlines.h"
#include "ledger/ledgercheck.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture object for each test, so every test starts with its own db member.
// The usual path has three steps: pick() stages goods and hands them over as draft lines, input()
// supplies a header that passes the checks, and SaveTransfer makes a document of both.
// DialogScript answers in the operator's place and keeps the texts shown; results are read back
// from the tables.
class TransferDoc : public ::testing::Test {
protected:
  InventoryDb db;

  // The operator's draft lines under the number, through the picker's staging.
  QString pick(const QString& number, const QList<TTransferPickRow>& rows, double qty) {
    const TTransferContext c{number, W1, kDocDay};
    StageTransferRows(c, rows, qty);
    // The number returned is the one the lines now stand under. It differs from the argument when
    // another operator already has lines there, so later steps must use the result.
    return TakeTransferStaging(c);
  }
  // This header passes the save's checks as it stands, so a test spoils just the field it is
  // about. Warehouses and clerk come both as code and as text: the empty-field and same-warehouse
  // checks react to the texts, the existence checks to the codes.
  static TTransferInput input(const QString& number) {
    TTransferInput in;
    in.number = number;
    in.date = kDocDay;
    in.fromSn = W1;
    in.fromText = "主仓库";
    in.toSn = W2;
    in.toText = "配料仓库";
    in.clerkSn = "100001";
    in.clerkText = "默认员工";
    in.note = "补货'";
    return in;
  }
  // Switches the name alone, which is what ends up in a_name; the operator code and the role in
  // the session stay as they were.
  static void as(const QString& op) { Session().CurOperatorName = op; }
};

}  // namespace

// The rows follow the order of the checks: lines, handler, source, target, same warehouse, stock,
// confirmation. The second row drops handler and source together and expects the handler's
// message, which fixes the order of those two. The same-warehouse row copies the text while toSn
// remains W2, so it is the names that are compared.
TEST_F(TransferDoc, SaveRefusesInTheOrderOfItsChecks) {
  const QString n = EntryDocNo(TransferDocSpec(), kDocDay);
  const struct {
    const char* name;
    std::function<void(TTransferInput&)> arrange;
    std::vector<MsgResult> answers;
    const char* text;
  } cases[] = {
      {"no lines", [](TTransferInput&) { ExecSql("delete from tzb_dbsp"); }, {}, "没有调拨商品，不能保存！"},
      {"no handler, no source either", [](TTransferInput& in) { in.clerkText.clear(), in.fromText.clear(); }, {},
       "请选择经办人！"},
      {"no source", [](TTransferInput& in) { in.fromText.clear(); }, {}, "请选择调出仓库！"},
      {"no target", [](TTransferInput& in) { in.toText.clear(); }, {}, "请选择调入仓库！"},
      {"same warehouse", [](TTransferInput& in) { in.toText = in.fromText; }, {}, "调出仓库与调入仓库不能相同！"},
      {"short, may not go below zero",
       [](TTransferInput&) {
         Session().AllowZeroStockOut = "0";
         // One more than the 100 pieces of G1 in W1. Only db_zsl, the quantity in base units, is
         // raised, so the stock check has to read that column and not db_sl.
         ExecSql("update tzb_dbsp set db_zsl=101");
       },
       {}, "该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能出库！"},
      {"short, answered no", [](TTransferInput&) { ExecSql("update tzb_dbsp set db_zsl=101"); }, {MsgResult::No},
       "该单据中至少一种商品库存不足，\r\n\r\n“G1”：出库将会出现负库存，是否继续？"},
      {"confirmation no", [](TTransferInput&) {}, {MsgResult::No},
       "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“库存调拨查询”功能中取消审核！"},
  };
  pick(n, {{"G1", 100}}, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The draft is picked once for the whole table, so a row's deleted or inflated lines must be
    // undone, or the rows after it would stop at the wrong check.
    TestUndo undo;
    TTransferInput in = input(n);
    c.arrange(in);
    const QString before = DatabaseSnapshot();
    DialogScript s;
    for (MsgResult a : c.answers) s.answer(a);
    EXPECT_FALSE(SaveTransfer(in).saved);
    EXPECT_EQ(s.lastText(), QString::fromUtf8(c.text));
    // No answer left over proves that the question a row scripts an answer for was really asked.
    EXPECT_EQ(s.pendingAnswers(), 0);
    EXPECT_EQ(DatabaseSnapshot(), before);
    // The row that forbids negative stock sets "0", and the next one expects a question instead of
    // a flat refusal, so the setting is put back after each round.
    Session().AllowZeroStockOut = "1";
  }
}

// Another workstation deleted a warehouse or the clerk after the window listed them (or a
// caller without the window names one never entered): refused inside the save.
TEST_F(TransferDoc, SaveRefusesAWarehouseOrClerkThatDoesNotExist) {
  const QString n = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G1", 100}}, 2);
  const struct {
    const char* name;
    std::function<void(TTransferInput&)> spoil;
    const char* text;
  } cases[] = {{"target", [](TTransferInput& in) { in.toSn = "NOPE"; }, "该仓库不存在，可能已被其他操作员删除！"},
               {"clerk", [](TTransferInput& in) { in.clerkSn = "NOPE"; }, "该经办人不存在，可能已被其他操作员删除！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTransferInput in = input(n);
    c.spoil(in);
    const QString before = DatabaseSnapshot();
    DialogScript s;
    // The Yes is for the save's confirmation; the last text must then be the refusal and not that
    // question. The header's texts stay filled, so the empty-field checks do not catch these rows
    // first.
    s.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveTransfer(in).saved);
    EXPECT_EQ(s.lastText(), QString::fromUtf8(c.text));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(TransferDoc, SaveApprovesAtOnceOrLeavesItPending) {
  const struct {
    const char* approveOnSave;
    bool approved;
    const char* log;
  } cases[] = {
      {"", true, "增加已审核库存调拨单%1，共2种商品"},  // empty counts as on for the stock windows
      {"False", false, "增加未审核库存调拨单%1，共2种商品"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.approveOnSave);
    Session().ApproveOnSave = c.approveOnSave;
    const QString n = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G1", 100}, {"G3", 50}}, 2);
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult r = SaveTransfer(input(n));
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.approved, c.approved);
    EXPECT_EQ(Text("select db_status||'/'||ck_out||'/'||ck_in||'/'||db_note||'/'||a_name from tzb_kcdbd where gl_djh=?",
                   {r.number}),
              QStringLiteral("%1/100001/100002/%2/admin").arg(c.approved ? 1 : 0).arg(SanitizeName("补货'")));
    EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), QString::fromUtf8(c.log).arg(r.number));
    // Approval posts two ledger rows per goods item, so two goods give 4; a pending document has
    // posted nothing yet.
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {r.number}), c.approved ? 4 : 0);
  }
  EXPECT_TRUE(CheckLedgers().isEmpty());
  // The pending one is approved from the list; approving it again changes nothing.
  const QString pending = Text("select gl_djh from tzb_kcdbd where db_status=0");
  EXPECT_EQ(ApproveAllTransfers({{pending, kDocDay}}), QStringList{pending});
  // Compared after the second approval, because posting the same transfer again would move the
  // stock twice.
  const QString after = DatabaseSnapshot();
  EXPECT_EQ(ApproveTransferNumber(pending), ApproveOutcome::AlreadyApproved);
  EXPECT_EQ(DatabaseSnapshot(), after);
  EXPECT_TRUE(CheckLedgers().isEmpty());
}

TEST_F(TransferDoc, TwoOperatorsOnOneNumberKeepSeparateDocuments) {
  Session().ApproveOnSave = "0";
  const QString shown = EntryDocNo(TransferDocSpec(), kDocDay);
  as("admin");
  EXPECT_EQ(pick(shown, {{"G1", 100}}, 1), shown);
  as("bob");
  const QString bobs = pick(shown, {{"G3", 50}}, 4);  // bob drew the same number
  EXPECT_NE(bobs, shown);
  // Bob saves first although the admin picked first. Getting back the number passed in shows that
  // a save neither renumbers nor takes up the other operator's draft.
  for (const auto& [op, number] : {std::pair{QStringLiteral("bob"), bobs}, std::pair{QStringLiteral("admin"), shown}}) {
    as(op);
    DialogScript s;
    s.answer(MsgResult::Yes);
    EXPECT_EQ(SaveTransfer(input(number)).number, number);
  }
  EXPECT_EQ(Text("select group_concat(gl_djh||':'||g_sn||':'||a_name) from tzb_dbsp order by id"),
            shown + ":G1:admin," + bobs + ":G3:bob");
  EXPECT_EQ(RowCount("tzb_kcdbd"), 2);
}

TEST_F(TransferDoc, LinesPickedBeforeARenumberMoveAlong) {
  const QString shown = EntryDocNo(TransferDocSpec(), kDocDay);
  pick(shown, {{"G1", 100}}, 1);
  // Another program wrote a line under the number meanwhile.
  posting::InsertRow("tzb_dbsp", {{"gl_djh", shown}, {"g_sn", "G2"}, {"db_sl", 1}, {"a_name", "bob"}});
  DialogScript s;
  // The context still carries the old number. With bob's line under it, the scan moves the admin's
  // draft to a new number and adds 6903 (G3) there, so scan.number replaces the old one from here
  // on.
  const TTransferScan scan = ScanTransferCode({shown, W1, kDocDay}, "6903", false);
  ASSERT_TRUE(scan.added);
  EXPECT_NE(scan.number, shown);
  EXPECT_EQ(Text("select group_concat(g_sn) from tzb_dbsp where gl_djh=? and a_name='admin'", {scan.number}), "G1,G3");
  EXPECT_EQ(Text("select group_concat(g_sn) from tzb_dbsp where gl_djh=?", {shown}), "G2");
}

TEST_F(TransferDoc, OnlyTheEntryRightChangesPendingDocuments) {
  Session().ApproveOnSave = "0";
  const QString n = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G1", 100}, {"G3", 50}}, 1);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveTransfer(input(n)).saved);
  }
  // An approver: kcgl 8 and 12, not 1.
  posting::InsertRow("tzb_role", {{"r_sn", "200001"}, {"r_name", "审核员"}, {"kcgl", "000000010001"}});
  Session().CurRoleSn = "200001";
  const qint64 line = QueryValue("select id from tzb_dbsp where g_sn='G1'").toLongLong();
  // The fourth member marks work on the pending tab; contexts for a draft leave it out.
  const TTransferContext c{n, W1, kDocDay, true};
  const QString before = DatabaseSnapshot();
  const struct {
    const char* name;
    std::function<void()> run;
    const char* text;
  } cases[] = {
      {"add goods",
       [&] {
         StageTransferRows(c, {{"G2", 1}}, 1);
         TakeTransferStaging(c);
         ClearStaging();
       },
       "您没有权限在“待审核调拨单”中添加或修改商品！"},
      {"change a line", [&] { SaveTransferLine(TransferLineMode::Pending, c, TransferLineStart(TransferLineMode::Pending, c, {}, line)); },
       "您没有权限在“待审核调拨单”中添加或修改商品！"},
      {"delete a line", [&] { DeletePendingLine(TransferDocSpec(), n, line); }, "您没有权限删除“待审核”的调拨单！"},
      {"delete the document", [&] { DeletePendingDoc(TransferDocSpec(), n); }, "您没有权限删除“待审核”的调拨单！"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // No answer is scripted, although a permitted delete asks first: the right has to be checked
    // before the question.
    DialogScript s;
    k.run();
    EXPECT_EQ(s.lastText(), QString::fromUtf8(k.text));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // The approver approves it.
  DialogScript s;
  // Approval rests on another right than entry, so the role refused in all the cases above
  // succeeds here.
  EXPECT_EQ(ApproveTransferNumber(n), ApproveOutcome::Approved);
}

TEST_F(TransferDoc, APendingLineChangedOnThePendingTabBelongsToItsChanger) {
  Session().ApproveOnSave = "0";
  const QString n = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G1", 100}}, 1);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    SaveTransfer(input(n));
  }
  as("bob");
  const TTransferContext c{n, W1, kDocDay, true};
  TTransferLineValues v = TransferLineStart(TransferLineMode::Pending, c, {}, QueryValue("select id from tzb_dbsp").toLongLong());
  v.qty = 3;
  EXPECT_TRUE(SaveTransferLine(TransferLineMode::Pending, c, v));
  // 3 pieces at 2 give 6, so the amount is recalculated with the quantity, and a_name turns from
  // admin to bob.
  EXPECT_EQ(Text("select a_name||'/'||db_sl||'/'||db_zje from tzb_dbsp"), "bob/3/6");
  // The last line deleted takes the document with it.
  DialogScript s;
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(DeletePendingLine(TransferDocSpec(), n, QueryValue("select id from tzb_dbsp").toLongLong()));
  EXPECT_EQ(RowCount("tzb_kcdbd"), 0);
}

TEST_F(TransferDoc, RedatingMovesNumberLinesAndNoteTogether) {
  Session().ApproveOnSave = "0";
  const QString n = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G1", 100}}, 1);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    SaveTransfer(input(n));
  }
  // The note tests three rules at once: leading blanks go, the quote is stored in its sanitized
  // form, and the 300 extra characters are cut so that 200 remain in all.
  const QString moved = RedatePendingTransfer(n, "2025-01-12", "  改到周日'  " + QString(300, u'x'));
  // The number contains the date as yymmdd, so a move to 2025-01-12 needs a new number beginning
  // with DB250112.
  EXPECT_TRUE(moved.startsWith("DB250112"));
  EXPECT_EQ(Text("select db_dbrq||'/'||length(db_note)||'/'||substr(db_note,1,5) from tzb_kcdbd where gl_djh=?", {moved}),
            "2025-01-12/200/" + SanitizeName("改到周日'"));
  EXPECT_EQ(RowCount("tzb_dbsp", "gl_djh=?", {moved}), 1);
  // The same day keeps the number.
  EXPECT_EQ(RedatePendingTransfer(moved, "2025-01-12", "x"), moved);
}

TEST_F(TransferDoc, ListsFollowTheOperatorsWarehousesAndTheFilters) {
  Session().ApproveOnSave = "0";
  // ck_asn is a comma-ended list of the operators bound to the warehouse. ck_jm is the short code
  // that the lower-case filter "mdc" has to match.
  posting::InsertRow("tzb_ckxx", {{"ck_sn", "100003"}, {"ck_name", "门店仓"}, {"ck_jm", "MDC"}, {"ck_asn", "100009,"}});
  // Three pending documents: W1→W2, W1→门店, W2→门店.
  const QList<std::pair<QString, QString>> docs = {{W1, W2}, {W1, "100003"}, {W2, "100003"}};
  db.openingStock("G3", W2, "2025-01-01", 50, 4);
  QStringList numbers;
  for (const auto& [from, to] : docs) {
    const QString n = EntryDocNo(TransferDocSpec(), kDocDay);
    StageTransferRows({n, from, kDocDay}, {{"G3", 50}}, 1);
    TakeTransferStaging({n, from, kDocDay});
    TTransferInput in = input(n);
    // toText gets the code instead of the name, so a later hit on "门店" must come from the
    // warehouse table and not from the text in the header.
    in.fromSn = from, in.toSn = to, in.toText = to;
    DialogScript s;
    s.answer(MsgResult::Yes);
    numbers << SaveTransfer(in).number;
  }
  // Keeps the query's own order, so the comparisons check the sorting as well as the selection.
  auto listed = [](const TQueryStatement& st) {
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text("gl_djh");
    return out;
  };
  EXPECT_EQ(listed(PendingTransfersStatement("")), numbers);
  EXPECT_EQ(listed(PendingTransfersStatement("门店")), (QStringList{numbers[1], numbers[2]}));
  EXPECT_EQ(listed(PendingTransfersStatement("mdc")), (QStringList{numbers[1], numbers[2]}));
  // The percent sign is matched literally; as a LIKE wildcard it would list all three documents.
  EXPECT_EQ(listed(PendingTransfersStatement("%")), QStringList{});
  // Operator 100009 is bound to 门店仓 only.
  Session().BindOperatorToWarehouse = "1";
  Session().CurRoleSn = "200001";
  Session().CurOperatorSn = "100009";
  // Being bound to the target is enough: both documents leave from warehouses this operator is not
  // bound to.
  EXPECT_EQ(listed(PendingTransfersStatement("")), (QStringList{numbers[1], numbers[2]}));
  Session().BindOperatorToWarehouse = "0";
  Session().CurRoleSn = "100001";  // the approvals are the administrator's

  for (const QString& n : numbers) ApproveTransferNumber(n);
  TTransferFilter f;
  f.from = QDate(2025, 1, 10);
  f.to = QDate(2025, 1, 10);
  // Approved transfers come newest first, the reverse of the pending list. Both bounds are January
  // 10, so the range includes its ends.
  EXPECT_EQ(listed(TransferQueryStatement(0, f)), (QStringList{numbers[2], numbers[1], numbers[0]}));
  f.out = W1;
  EXPECT_EQ(listed(TransferQueryStatement(2, f)), (QStringList{numbers[1], numbers[0]}));
  TQuery sum;
  const TQueryStatement st = TransferQueryStatement(1, f);
  OpenQuery(sum, st.sql, st.params);
  ASSERT_EQ(sum.recordCount(), 1);
  // Two documents leave W1 with 1 piece of G3 each: quantity 2, amount 2 × 4 = 8.
  EXPECT_DOUBLE_EQ(sum.num("sl"), 2);
  EXPECT_DOUBLE_EQ(sum.num("zje"), 8);
  EXPECT_EQ(listed(TransferGoodsRowsStatement(f, "G3", "个")), (QStringList{numbers[1], numbers[0]}));
  f.to = QDate(2025, 1, 9);
  EXPECT_TRUE(listed(TransferQueryStatement(0, f)).isEmpty());
}

// The same operator with the window open twice: the second window saves the draft the first
// saved and approved already. It finds no draft, says so and leaves the approved transfer, its
// lines and its postings alone, also when it is then closed with "No".
TEST_F(TransferDoc, ADraftSavedInAnotherWindowIsNotSavedAgain) {
  const QString n = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G1", 100}}, 20);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult first = SaveTransfer(input(n));
    ASSERT_TRUE(first.approved);
    ASSERT_EQ(first.number, n);
  }
  const QString before = DatabaseSnapshot();
  DialogScript s;
  // The Yes would let a second save through, so the refusal cannot come from an unanswered
  // confirmation.
  s.answer(MsgResult::Yes);
  EXPECT_FALSE(SaveTransfer(input(n)).saved);
  EXPECT_EQ(s.lastText(), "没有调拨商品，不能保存！");
  // This is the closing with "No": deleting a draft by its number must spare lines that now belong
  // to a saved document.
  DeleteDraftRows(TransferDocSpec(), n);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(RowCount("tzb_dbsp", "gl_djh=?", {n}), 1);
  // 100 - 20 = 80 remain in W1 and 20 arrived in W2; a second posting would give 60 and 40.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W1}), 80);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W2}), 20);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {n}), 2);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
}

TEST_F(TransferDoc, AStaleTabNeverChangesAnApprovedTransfersLine) {
  Session().ApproveOnSave = "0";
  // Serves the third combination below: a number that really is pending, paired with a line id
  // from another document.
  const QString other = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G3", 50}}, 1);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveTransfer(input(other)).saved);  // a pending transfer of its own
  }
  Session().ApproveOnSave = "1";
  const QString n = pick(EntryDocNo(TransferDocSpec(), kDocDay), {{"G1", 100}}, 10);
  const qint64 line = QueryValue("select id from tzb_dbsp where gl_djh=?", {n}).toLongLong();
  // The first window's line dialog opened on the draft; the operator's other window saves it.
  TTransferLineValues v = TransferLineStart(TransferLineMode::Entry, {n, W1, kDocDay}, {}, line);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveTransfer(input(n)).approved);
  }
  // 50 would fit into the 90 pieces left in W1, so a stock refusal cannot be what keeps the line
  // unchanged.
  v.qty = 50;
  const QString before = DatabaseSnapshot();
  // The stale values carry the id of a line that is approved by now. They are saved as a draft
  // line, as a pending line under their own number, and under a number that is truly pending. The
  // last one shows that checking the document's status is not enough: the line must belong to that
  // document.
  for (const auto& [mode, number] : {std::pair{TransferLineMode::Entry, n}, std::pair{TransferLineMode::Pending, n},
                                     std::pair{TransferLineMode::Pending, other}}) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    SaveTransferLine(mode, {number, W1, kDocDay, mode == TransferLineMode::Pending}, v);
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(Num("select db_sl from tzb_dbsp where id=?", {line}), 10);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
}
