// Losses and overflows without a screen: what the approval posts for each kind, the absent stock
// check, the line prices fixed at entry, the pending list of both kinds, the stocktaking flag of
// the summary, and the cancellation, all with the ledgers walked after each step.
#include "common/undoscope.h"
#include "base/datamodule.h"
#include "base/rights.h"
#include "document/docnumber.h"
#include "inventory/invfixture.h"
#include "inventory/lossoverflow.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// Checks loss and overflow documents below the window level, calling the document functions
// directly and reading the tables afterwards. Goods are staged for the operator, taken into a
// document, saved, and then approved either at once or later; most tests use saved() for this
// path. Both kinds run through the same code, told apart by the overflow flag, which selects the
// tables, the number prefix and the sign of the posting. Several tests compare a snapshot of the
// database before and after a refused step to prove that nothing was written. The empty struct is
// an exception type of its own, so a failure injected at a checkpoint cannot be confused with a
// real error.
struct LossInjected {};

class LossOverflowDoc : public ::testing::Test {
protected:
  InventoryDb db;

  void SetUp() override {
    // Amounts are rounded to two decimals; the expected 37.04 for 3 x 12.345 = 37.035 depends on
    // it.
    Session().TotalsDecimals = "2";
    // Each of the goods stands for one case: G4 has an easy cost, G5 a cost with three decimals,
    // G6 stock at cost 0, and G7 no stock row at all.
    db.addGoods("G4", "胶带", 2.5);
    db.addGoods("G5", "轴承", 12.345);
    db.addGoods("G6", "赠品", 0);
    db.addGoods("G7", "无库存");
    db.openingStock("G4", W1, "2025-01-01", 4, 2.5);
    db.openingStock("G5", W1, "2025-01-01", 10, 12.345);
    db.openingStock("G6", W1, "2025-01-01", 5, 0);
    // The opening stock is written first and then summed into the month rows of both warehouses,
    // so the ledger checks start from agreeing books.
    for (const QString& w : {W1, W2}) UpdateMonthStockRow(w, "2025-01");
  }

  // Without a number the context gets the next entry number of its kind for the fixed test day, so
  // results do not depend on today's date.
  static TLossContext entry(bool overflow, const QString& number = {}) {
    TLossContext c;
    c.overflow = overflow;
    c.number = number.isEmpty() ? EntryDocNo(LossOverflowSpec(overflow), kDocDay) : number;
    c.warehouse = W1;
    c.date = kDocDay;
    return c;
  }
  // Goods staged in the picker and taken into the context's document.
  static QString pick(const TLossContext& c, const QList<QPair<QString, double>>& goods) {
    // Drops what an earlier call may have staged; otherwise those goods would be taken into this
    // document too.
    ClearOperatorTemp();
    for (const auto& g : goods) StageLossGoods(g.first, g.second, QStringLiteral("破损"));
    // Callers must go on with the returned number, not with the one in the context: the lines move
    // to a fresh number when another operator already holds the shown one.
    return TakeLossStaging(c);
  }
  static TLossOverflowInput input(bool overflow, const QString& number, const QString& note = QStringLiteral("月末")) {
    TLossOverflowInput in;
    in.overflow = overflow;
    in.number = number;
    in.date = kDocDay;
    in.warehouseSn = W1;
    in.warehouseText = "主仓库";
    in.clerkSn = "100001";
    in.clerkText = "默认员工";
    in.note = note;
    return in;
  }
  // A saved document of the goods: approved at once, or left pending.
  static QString saved(bool overflow, const QList<QPair<QString, double>>& goods, bool approve = true,
                       const QString& note = QStringLiteral("月末")) {
    // An empty setting approves on saving and "0" leaves the document pending. The value stays in
    // the session after the call, so tests that save by themselves set it again.
    Session().ApproveOnSave = approve ? "" : "0";
    const QString n = pick(entry(overflow), goods);
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult r = SaveLossOverflow(input(overflow, n, note));
    EXPECT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(r.approved, approve);
    // The prepared yes must have been used up, which proves that the save really asked its
    // question.
    EXPECT_EQ(s.pendingAnswers(), 0);
    return r.number;
  }
  // The sum turns a missing stock row into 0 instead of an empty result.
  static double stock(const QString& goods) {
    return Num("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn=? and ck_sn=?", {goods, W1});
  }
  static void expectClean() {
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

}  // namespace

// Runs the same three pieces of G4 as a loss and then as an overflow. The loss takes the stock
// from 4 to 1 and the overflow brings it back to 4.
TEST_F(LossOverflowDoc, ApprovalPostsEachKindWithItsSignAndValueRow) {
  const struct {
    bool overflow;
    double sign;
    const char* valueKind;
    const char* flag;
    const char* valueNote;
  } cases[] = {{false, -1, "费用", "1", "报损单%1成本差额"}, {true, 1, "收入", "2", "报溢单%1成本差额"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overflow ? "overflow" : "loss");
    // Read again in each pass, because the overflow starts from the stock the loss has left.
    const double g4Before = Num("select g_kc from tzb_goods where g_sn='G4'");
    const QString n = saved(c.overflow, {{"G4", 3}});
    const char* lines = c.overflow ? "tzb_bysp" : "tzb_bssp";
    const char* col = c.overflow ? "by" : "bs";
    // The first placeholder is the line table and the second its column prefix. The line holds the
    // cost at entry and 3 x 2.5 = 7.5, without a sign in either kind.
    EXPECT_EQ(Text(QStringLiteral("select %2_dj||'/'||%2_zje||'/'||%2_note from %1 where gl_djh=?").arg(lines, col), {n}),
              "2.5/7.5/破损");
    TQuery r;
    OpenQuery(r, "select * from tzb_goodslist where gl_djh=?", {n});
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.text("gl_flag"), c.overflow ? "by" : "bs");
    // The sign belongs to the ledger: -3 for a loss and +3 for an overflow, while gl_sysl beside
    // it keeps the plain 3.
    EXPECT_DOUBLE_EQ(r.num("gl_sl"), 3 * c.sign);
    EXPECT_DOUBLE_EQ(r.num("gl_sysl"), 3);
    EXPECT_DOUBLE_EQ(r.num("gl_dj"), 2.5);
    EXPECT_DOUBLE_EQ(r.num("gl_zje"), 7.5 * c.sign);
    EXPECT_DOUBLE_EQ(r.num("gl_je"), 7.5 * c.sign);
    EXPECT_EQ(r.text("gl_bz"), "破损");
    EXPECT_EQ(r.text("gl_note"), "月末");
    EXPECT_EQ(r.text("ghs_name"), c.overflow ? "商品报溢" : "商品报损");
    EXPECT_EQ(r.text("u_name"), Text("select u_name from tzb_user where u_sn='100001'"));
    EXPECT_DOUBLE_EQ(r.num("gl_pjjj"), 2.5);  // the average is carried, not changed
    // The value of the document is booked as one expense or income row of -7.5 or +7.5, with the
    // document number worked into its note.
    EXPECT_EQ(Text("select fy_lx||'/'||fy_sc||'/'||fy_flag||'/'||fy_je||'/'||fy_note||'/'||de_sn||'/'||fy_kmmc||'/'||fy_chk "
                   "from tzb_yyfy where gl_djh=?",
                   {n}),
              QStringLiteral("%1/%1/%2/%3/%4/100001/现金/1")
                  .arg(QString::fromUtf8(c.valueKind), c.flag, QString::number(7.5 * c.sign),
                       QString::fromUtf8(c.valueNote).arg(n)));
    EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G4'"), g4Before + 3 * c.sign);
    // Losing or finding goods at their own cost leaves the warehouse's cost price where it was.
    EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G4' and ck_sn=?", {W1}), 2.5);
    expectClean();
  }
  // Lines at cost 0 book no value; a loss of three goods logs them.
  const QString zero = saved(false, {{"G6", 2}});
  // Without a value there is no expense row, yet the quantity is still posted.
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {zero}), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {zero}), 1);
  const QString three = saved(false, {{"G1", 1}, {"G3", 1}, {"G5", 1}});
  EXPECT_EQ(Text("select log_note from tzb_log where log_note like '增加已审核%' order by id desc limit 1"),
            QStringLiteral("增加已审核商品报损单%1，共3种商品").arg(three));
  expectClean();
}

TEST_F(LossOverflowDoc, ALossBeyondTheStockIsSavedAndApprovedWithoutAQuestion) {
  // The goods total and the month total are read before the document exists, so the checks below
  // measure only its effect.
  const double gkc = Num("select g_kc from tzb_goods where g_sn='G4'");
  const double month = Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn=?", {W1});
  Session().ApproveOnSave = "";
  const QString n = pick(entry(false), {{"G4", 10}});
  DialogScript s;
  s.answer(MsgResult::Yes);
  ASSERT_TRUE(SaveLossOverflow(input(false, n)).approved);
  // The approval question is the only text shown: a loss of 10 with 4 in stock brings up no
  // warning about the shortage.
  EXPECT_EQ(s.texts(), QStringList{LossDocSpec().texts.confirmApprove});
  // 4 - 10 = -6. The stock may go below zero, and the goods total and the month row fall by the
  // same 10.
  EXPECT_DOUBLE_EQ(stock("G4"), -6);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G4' and ck_sn=?", {W1}), -6);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G4'"), gkc - 10);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-01' and ck_sn=?", {W1}), month - 10);
  expectClean();
}

TEST_F(LossOverflowDoc, SaveRefusesWithoutLinesHandlerOrWarehouse) {
  // One proper overflow line is ready, so each case below fails only through the one field it
  // changes.
  const QString n = pick(entry(true), {{"G1", 1}});
  const struct {
    const char* name;
    std::function<void(TLossOverflowInput&)> arrange;
    const char* text;
  } cases[] = {
      {"no lines", [](TLossOverflowInput& in) { in.number = EntryDocNo(LossDocSpec(), kDocDay); }, "请选择商品！"},
      {"no handler", [](TLossOverflowInput& in) { in.clerkText = " "; }, "请选择经办人！"},
      {"no warehouse", [](TLossOverflowInput& in) { in.warehouseText.clear(); }, "请选择仓库！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the change made by one does not carry into the next.
    TLossOverflowInput in = input(true, n);
    c.arrange(in);
    const QString before = DatabaseSnapshot();
    DialogScript s;
    EXPECT_FALSE(SaveLossOverflow(in).saved);
    // Exactly one message per refusal. The blank handler name in the second case counts as
    // missing.
    EXPECT_EQ(s.texts(), QStringList{QString::fromUtf8(c.text)});
    // A refused save writes nothing, and the prepared line stays in place for the next case.
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

// The operator's second window still shows the lines of a loss the first saved and approved:
// its entry-tab and pending-tab edits reach nothing (the line gate), the ledger and the line
// keep agreeing.
TEST_F(LossOverflowDoc, AnApprovedLossLineTakesNoEdit) {
  const QString n = saved(false, {{"G4", 3}});
  // A second loss that is still pending. Its number is used below to try to pass off the approved
  // line as one of its own.
  const QString pendingOther = saved(false, {{"G5", 1}}, false);
  const qint64 id = Num("select id from tzb_bssp where gl_djh=?", {n});
  TLossContext c = entry(false, n);
  // The values are loaded from the stored line, so only the quantity differs when it is written
  // back.
  TLossLineValues v = LossLineStart(LossLineMode::Entry, c, {}, id);
  v.qty = 1;
  const QString before = DatabaseSnapshot();
  // Three ways to reach the line: as a draft, as a pending line of its own document, and as a line
  // of the other pending document. The last must fail because the line does not belong to that
  // number.
  for (const auto& [mode, number] : {std::pair{LossLineMode::Entry, n}, std::pair{LossLineMode::Pending, n},
                                     std::pair{LossLineMode::Pending, pendingOther}}) {
    c.number = number;
    DialogScript s;
    EXPECT_FALSE(SaveLossLine(mode, c, v));
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  // Still 4 - 3 = 1; the attempted quantity of 1 has not touched the stock.
  EXPECT_DOUBLE_EQ(stock("G4"), 1);
  expectClean();
}

TEST_F(LossOverflowDoc, LinesKeepThePriceOfTheirEntryWhenTheQuantityChanges) {
  for (const bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "pending line" : "draft line");
    // The first pass ends with this cost at 20, so it is put back before the second pass picks its
    // goods.
    ExecSql("update tzb_kcsp set kc_cbj=12.345 where g_sn='G5'");
    // The pending pass switches the operator, so the name is reset here as well.
    Session().CurOperatorName = "admin";
    TLossContext c = entry(false);
    c.number = pick(c, {{"G5", 2}});
    if (pending) {
      Session().ApproveOnSave = "0";
      DialogScript s;
      s.answer(MsgResult::Yes);
      ASSERT_TRUE(SaveLossOverflow(input(false, c.number)).saved);
      c = PendingLossContext(c.number);
      Session().CurOperatorName = "王五";  // another operator changes the pending line
    }
    const qint64 id = Num("select max(id) from tzb_bssp where gl_djh=?", {c.number});
    // The line starts with the warehouse cost at the time of picking: 2 x 12.345 = 24.69.
    EXPECT_EQ(Text("select bs_dj||'/'||bs_zje from tzb_bssp where id=?", {id}), "12.345/24.69");
    ExecSql("update tzb_kcsp set kc_cbj=20 where g_sn='G5'");  // the warehouse's cost moves on
    TLossLineValues v = LossLineStart(pending ? LossLineMode::Pending : LossLineMode::Entry, c, {}, id);
    EXPECT_EQ(v.goods, "G5");
    EXPECT_DOUBLE_EQ(v.qty, 2);
    v.qty = 3;
    // 85 characters with a leading blank; the stored note loses the blank and is cut to 64
    // characters.
    v.note = QStringLiteral(" 碎了'!") + QString(80, QChar('x'));
    DialogScript s;
    ASSERT_TRUE(SaveLossLine(pending ? LossLineMode::Pending : LossLineMode::Entry, c, v));
    // The amount is 3 x 12.345 = 37.035, rounded to 37.04, and not 3 x 20 = 60. The line also
    // takes the name of the operator who changed it last.
    EXPECT_EQ(Text("select bs_dj||'/'||bs_zje||'/'||a_name from tzb_bssp where id=?", {id}),
              QStringLiteral("12.345/37.04/%1").arg(pending ? "王五" : "admin"));
    const QString note = Text("select bs_note from tzb_bssp where id=?", {id});
    EXPECT_TRUE(note.startsWith(QStringLiteral("碎了"))) << note.toStdString();
    EXPECT_EQ(note.size(), 64);
    // A quantity not above 0 is refused and changes nothing.
    v.qty = 0;
    EXPECT_FALSE(SaveLossLine(LossLineMode::Entry, c, v));
    EXPECT_EQ(s.lastText(), "数量不能为0或负数，重新输入！");
    EXPECT_DOUBLE_EQ(Num("select bs_sl from tzb_bssp where id=?", {id}), 3);
    const QString before = DatabaseSnapshot();
    // These get past a plain test for zero or less. 1e300 is a finite number, so the check needs
    // an upper limit besides refusing NaN and infinity.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
      v.qty = bad;
      EXPECT_FALSE(SaveLossLine(pending ? LossLineMode::Pending : LossLineMode::Entry, c, v));
      EXPECT_EQ(s.lastText(), "数量不是有效的数值！");
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
  }
}

TEST_F(LossOverflowDoc, PickerListsStockedGoodsAndTakesOnlyThemUnderAFreeNumber) {
  // Puts G2 below zero, to show that the picker asks for a stock row and not for a positive
  // quantity.
  ExecSql("update tzb_kcsp set kc_sl=-2 where g_sn='G2'");
  TQuery q;
  OpenQuery(q, LossPickerGoodsSql(false), {W1});
  QStringList listed;
  for (; !q.eof(); q.next()) listed << q.text("g_sn");
  EXPECT_TRUE(listed.contains("G2"));  // negative stock is listed
  EXPECT_FALSE(listed.contains("G7"));  // no stock row in the warehouse
  // A sort column outside the fixed list sorts by code rather than reaching the statement.
  EXPECT_EQ(LossPickerGoodsSql(false, "g_sn; drop table tzb_goods"), LossPickerGoodsSql(false));
  // A column from the fixed list does reach the statement, with the direction asked for.
  EXPECT_NE(LossPickerGoodsSql(false, "kc_sl", true).indexOf("k.kc_sl desc"), -1);

  // Another operator's lines hold the shown number: ours move to a fresh one with the earlier ones.
  const TLossContext c = entry(false);
  // The other operator takes goods under the number that the first operator's window still shows.
  Session().CurOperatorName = "王五";
  pick(c, {{"G1", 1}});
  Session().CurOperatorName = "admin";
  // An earlier line of our own operator under the same number; it has to move along with the newly
  // picked goods.
  ExecSql("insert into tzb_bssp (gl_djh, g_sn, bs_sl, bs_dj, bs_zje, a_name) values (?, 'G3', 1, 4, 4, 'admin')", {c.number});
  // The earlier G3 and the two entries of G2 make three lines: goods picked twice are not merged,
  // and G7 is left out for want of a stock row.
  const QString mine = pick(c, {{"G2", 1}, {"G7", 5}, {"G2", 1}});
  EXPECT_NE(mine, c.number);
  EXPECT_EQ(RowCount("tzb_bssp", "gl_djh=? and a_name='admin'", {mine}), 3);  // G7 gives no line
  EXPECT_EQ(RowCount("tzb_bssp", "gl_djh=? and a_name='王五'", {c.number}), 1);
  // Taking the goods into the document empties the operator's staging rows, so a second take
  // cannot add them again.
  EXPECT_EQ(RowCount("tzb_tempspxf2", "a_name='admin'"), 0);
}

TEST_F(LossOverflowDoc, PendingListHoldsBothKindsAndEachIsApprovedByItsOwn) {
  const QString loss = saved(false, {{"G4", 1}}, false);
  const QString over = saved(true, {{"G4", 2}}, false);
  // Goods added to the pending overflow go to its table whatever the entry tab shows.
  EXPECT_EQ(pick(PendingLossContext(over), {{"G1", 5}}), over);
  // The kind comes from the pending document's own context, so the line lands in the overflow
  // table and the loss table gets none.
  EXPECT_EQ(RowCount("tzb_bysp", "gl_djh=? and g_sn='G1'", {over}), 1);
  EXPECT_EQ(RowCount("tzb_bssp", "g_sn='G1'"), 0);

  const TQueryStatement st = PendingLossOverflowStatement({});
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  QStringList listed;
  QList<TListedDoc> docs;
  for (; !q.eof(); q.next()) {
    listed << q.text("gl_djh") + "/" + q.text("djlx") + "/" + q.text("ck_name");
    // Collects number and date of each listed document, which is the form the joint approval takes
    // them in.
    docs << TListedDoc{q.text("gl_djh"), q.text("rq")};
  }
  const QString wh = Text("select ck_name from tzb_ckxx where ck_sn=?", {W1});
  EXPECT_EQ(listed, QStringList({loss + "/商品报损/" + wh, over + "/商品报溢/" + wh}));
  // With a document number as keyword, the list of both kinds narrows to that one document.
  const TQueryStatement found = PendingLossOverflowStatement(over);
  OpenQuery(q, found.sql, found.params);
  EXPECT_EQ(q.recordCount(), 1);

  const double g1 = stock("G1"), g4 = stock("G4");
  EXPECT_EQ(ApproveAllLossOverflow(docs), QStringList({loss, over}));
  // The loss takes 1 and the overflow adds 2, so G4 ends one higher; the G1 line added while
  // pending is posted with its document.
  EXPECT_DOUBLE_EQ(stock("G4"), g4 - 1 + 2);
  EXPECT_DOUBLE_EQ(stock("G1"), g1 + 5);
  // One row for the loss and two for the overflow, posted in the order of the list.
  EXPECT_EQ(Text("select group_concat(gl_flag) from (select gl_flag from tzb_goodslist where gl_djh in (?,?) order by id)",
                 {loss, over}),
            "bs,by,by");
  expectClean();
}

TEST_F(LossOverflowDoc, StocktakingFlagNarrowsTheLossSummaryOnly) {
  // Both documents are losses of G1 and differ only in the note; this one carries the note that
  // marks a stocktaking loss, the other the default note.
  saved(false, {{"G1", 2}}, true, kStocktakingLossNote);
  const QString other = saved(false, {{"G1", 3}});
  TLossFilter f;
  f.from = QDate(2025, 1, 1);
  f.to = QDate(2025, 1, 31);
  // Changes the shared filter through the reference, so the flag set last stays in force. The -1
  // for no row keeps an empty result apart from a real sum of 0.
  const auto summed = [&f](const QString& flag) {
    f.stocktaking = flag;
    const TQueryStatement st = LossQueryStatement(1, f, {});
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    return q.eof() ? -1.0 : q.num("sl");
  };
  EXPECT_DOUBLE_EQ(summed("1"), 2);
  EXPECT_DOUBLE_EQ(summed("0"), 3);
  f.stocktaking = "1";
  // With the flag still at "1", the goods rows list both losses, so this statement does not follow
  // it.
  const TQueryStatement rows = LossGoodsRowsStatement(f, {}, "G1");
  TQuery q;
  OpenQuery(q, rows.sql, rows.params);
  EXPECT_EQ(q.recordCount(), 2);
  // The document view follows the keyword and the warehouse key.
  const TQueryStatement docs = LossQueryStatement(0, f, other);
  OpenQuery(q, docs.sql, docs.params);
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.text("gl_djh"), other);
  // Both losses were booked in W1, so asking for W2 must return nothing.
  f.warehouse = W2;
  const TQueryStatement none = LossQueryStatement(2, f, {});
  OpenQuery(q, none.sql, none.params);
  EXPECT_TRUE(q.eof());
}

TEST_F(LossOverflowDoc, CancelGivesTheBooksBackAndAFailedApprovalLeavesNothing) {
  // Puts stock, goods totals and month totals into one string for comparison. The month figures
  // are rounded to 6 places, so the tiny remainders of adding and subtracting decimals do not
  // count as differences.
  const auto books = [] {
    return Text("select group_concat(x, '|') from (select g_sn||':'||kc_sl||':'||kc_zsl as x from tzb_kcsp order by id)") +
           Text("select group_concat(x, '|') from (select g_sn||':'||g_kc as x from tzb_goods order by id)") +
           Text("select group_concat(x, '|') from (select ck_sn||':'||round(js_sl,6)||':'||round(js_zje,6) as x from "
                "tzb_kcjs order by id)");
  };
  for (const bool overflow : {false, true}) {
    SCOPED_TRACE(overflow ? "overflow" : "loss");
    const QString before = books();
    const QString n = saved(overflow, {{"G4", 3}, {"G5", 1}});
    expectClean();
    // Cleared first, so the "ok" checked below can only come from this cancellation.
    Session().UnpostResult.clear();
    {
      DialogScript s;
      s.answer(MsgResult::Yes);
      overflow ? UnpostOverflowDoc(n) : UnpostLossDoc(n);
    }
    EXPECT_EQ(Session().UnpostResult, "ok");
    // Cancelling has to restore every figure, while the document itself remains as pending for the
    // failures tried next.
    EXPECT_EQ(books(), before);
    EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {n}), 0);
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {n}), 0);
    expectClean();

    // Pending again: a failure at any step of the approval leaves the database as it was.
    const qint64 id = Num(QStringLiteral("select id from %1 where gl_djh=?").arg(overflow ? "tzb_byd" : "tzb_bsd"), {n});
    const QString prefix = overflow ? "BY" : "BS";
    const QString snapshot = DatabaseSnapshot();
    // The checkpoints of an approval from marking the document to the end of posting. Each pass
    // breaks off at one of them, so by the later ones ledger and stock writes have already been
    // made and must be taken back.
    for (const char* step : {"approved", "lossoverflow.ledger", "lossoverflow.stock", "lossoverflow.walk",
                             "lossoverflow.value", "posted"}) {
      SCOPED_TRACE(step);
      bool reached = false;
      posting::SetCheckpointHook([&](const char* at) {
        if (QLatin1String(step) == QLatin1String(at)) {
          reached = true;
          throw LossInjected();
        }
      });
      EXPECT_THROW(ApproveLossOverflow(prefix, id, "admin"), LossInjected);
      // Removed at once, because the hook refers to locals of this pass and would also break off
      // the approvals that follow.
      posting::SetCheckpointHook({});
      // Shows that the approval really passed this checkpoint; a step name that no longer exists
      // is noticed.
      EXPECT_TRUE(reached);
      EXPECT_EQ(DatabaseSnapshot(), snapshot);
    }
    // A handler or goods that no longer exists refuses the approval instead of posting less.
    for (const char* damage : {"update %1 set u_sn='999' where id=?", "update %1 set ck_sn='999' where id=?"}) {
      SCOPED_TRACE(damage);
      // Confines the damage to this pass, so each one tests a single unknown key.
      TestUndo undo;
      ExecSql(QString::fromLatin1(damage).arg(overflow ? "tzb_byd" : "tzb_bsd"), {id});
      EXPECT_THROW(ApproveLossOverflow(prefix, id, "admin"), std::exception);
    }
    // Only the G5 line is broken; the G4 line is still good. That no ledger row is left afterwards
    // shows the approval does not post part of a document.
    ExecSql(QStringLiteral("update %1 set g_sn='GX' where gl_djh=? and g_sn='G5'").arg(overflow ? "tzb_bysp" : "tzb_bssp"),
            {n});
    EXPECT_THROW(ApproveLossOverflow(prefix, id, "admin"), std::exception);
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {n}), 0);
    // The document must still be pending, so its status change was taken back along with the
    // postings.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from %1 where gl_djh=? and coalesce(%2_status,0)=0")
                      .arg(overflow ? "tzb_byd" : "tzb_bsd", overflow ? "by" : "bs"),
                  {n}),
              1);
    // The pending line names its goods again: the books hold no line of goods that do not exist.
    ExecSql(QStringLiteral("update %1 set g_sn='G5' where gl_djh=? and g_sn='GX'").arg(overflow ? "tzb_bysp" : "tzb_bssp"),
            {n});
  }
}
