// Goods issue and stock-in against a sale or receipt in boxes whose rest was partly taken by a
// return in pieces: the rest left is a fraction of a box, which a line kept at the quantity
// decimals cannot say. Moving or cancelling the whole rest moves exactly the pieces left, and
// closes the source.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/linegate.h"
#include "document/stockmove.h"
#include "document/stockmovefixture.h"
#include "common/onnextwrite.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

struct RestCase {
  const char* name;
  bool issue;
  double factor, boxes, piecesBack;  // the source in boxes of factor, the return in pieces
  int qtyDecimals;
};

class MoveRestInBoxes : public ::testing::TestWithParam<RestCase> {
protected:
  PostingDb db;
  const RestCase c = GetParam();
  const TStockMoveSide& s = c.issue ? GoodsIssueSide() : StockInSide();
  QString source = c.issue ? QStringLiteral("XS9") : QStringLiteral("CJ9");

  void SetUp() override {
    SeedAwaitingSource(db, s, QStringLiteral("2025-01-10"), 1, 200);  // XS1/CJ1: another source, in pieces
    Session().QtyDecimals = c.qtyDecimals;
    DocHead h;
    h.no = source;
    h.date = "2025-01-11";
    h.partner = c.issue ? "K1" : "S1";
    h.due = c.boxes * 8;
    const DocLine line{"G1", c.boxes, 8, c.factor, 5, {}, 0};
    if (c.issue)
      ApproveSalesDoc(db.saveSale(h, {line}), "admin");
    else
      ApprovePurchaseReceipt(db.saveReceipt(h, {line}), "admin");
    DocLine r{"G1", c.piecesBack, 2, 1};
    r.source = source;
    r.link = sourceLine();
    DocHead rh = h;
    rh.no = c.issue ? "XT9" : "CT9";
    rh.due = -c.piecesBack * 2;
    if (c.issue)
      ApproveSalesReturn(db.saveSalesReturn(rh, {r}), "admin");
    else
      ApprovePurchaseReturn(db.savePurchaseReturn(rh, {r}), "admin");
    ASSERT_EQ(Num("select count(*) from " + QString(c.issue ? "tzb_xsthd" : "tzb_thd") + " where gl_djh=? and th_status=1",
                  {rh.no}),
              1);
    expectSound(false);
  }
  qint64 sourceLine() { return Num("select id2 from " + s.srcLines + " where " + s.srcNo + "=?", {source}); }
  double rest() {
    return Num("select " + s.srcQty + "-" + s.srcDone + "-" + s.srcCancelled + " from " + s.srcLines + " where " + s.srcNo +
                   "=?",
               {source});
  }
  int closed() { return int(Num("select " + s.srcClosed + " from " + s.srcHeader + " where " + s.srcNo + "=?", {source})); }
  static double current() { return Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
  static double book() { return Num("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
  // The pieces the source still has to move.
  double piecesLeft() const { return c.boxes * c.factor - c.piecesBack; }
  static void expectSound(bool allMoved) {
    LedgerCheckOptions o;
    o.allIssued = allMoved;
    o.qtyDecimals = Session().QtyDecimals;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

}  // namespace

// The clerk types the least quantity the field can say that covers the rest (2 for a rest of
// 1.5 boxes at whole quantities, 1 for a third of a box):
// the line takes the whole rest, the approval moves the pieces left and closes the source; its
// cancel gives them back.
TEST_P(MoveRestInBoxes, TheRestTypedAsShownMovesThePiecesLeft) {
  const double before = current();
  const double place = std::pow(10.0, c.qtyDecimals);
  const double shown = std::ceil(rest() * place - 1e-6) / place;
  ASSERT_GT(shown, 0);
  const QString no = s.kind + "9";
  ASSERT_EQ(AddStockMoveLine(s, no, sourceLine(), shown, "admin", "2025-01-12"), "");
  TStockMoveHeader h{no, "100001", c.issue ? "K1" : "S1", "100001", "2025-01-12", {}};
  ASSERT_EQ(SaveStockMoveHeader(s, h, "admin"), "");
  ASSERT_EQ(ApproveStockMove(s, no, "admin"), "");
  EXPECT_NEAR(current(), before + s.direction * piecesLeft(), 1e-9);
  EXPECT_NEAR(rest(), 0, 1e-9);
  EXPECT_EQ(closed(), 1);
  expectSound(false);  // XS1/CJ1 still waits
  ASSERT_EQ(UnapproveStockMove(s, no), "");
  EXPECT_NEAR(current(), before, 1e-9);
  EXPECT_NEAR(rest() * c.factor, piecesLeft(), 1e-6);
  expectSound(false);
}

// The whole source added at once and approved, and then the rest cancelled instead: each
// moves or books back exactly the pieces left.
TEST_P(MoveRestInBoxes, TheWholeSourceAndTheCancelledRestCountThePiecesLeft) {
  const double before = current(), bookBefore = book();
  const QString no = s.kind + "9";
  ASSERT_EQ(AddWholeSourceDoc(s, TLineScope::Of(false, no), source, "admin"), 1);
  EXPECT_NEAR(Num("select " + s.baseQty + " from " + s.lines + " where gl_djh=?", {no}), piecesLeft(), 1e-9);
  TStockMoveHeader h{no, "100001", c.issue ? "K1" : "S1", "100001", "2025-01-12", {}};
  ASSERT_EQ(SaveStockMoveHeader(s, h, "admin"), "");
  ASSERT_EQ(ApproveStockMove(s, no, "admin"), "");
  EXPECT_NEAR(current(), before + s.direction * piecesLeft(), 1e-9);
  ASSERT_EQ(UnapproveStockMove(s, no), "");

  const QString ret = CancelStockMoveRest(s, source);
  ASSERT_FALSE(ret.isEmpty());
  EXPECT_NEAR(current(), before, 1e-9);
  // The rest return books back the pieces left, no more: the source's goods are all back.
  EXPECT_NEAR(book(), bookBefore - s.direction * piecesLeft(), 1e-9);
  EXPECT_NEAR(rest(), 0, 1e-9);
  expectSound(false);
}

INSTANTIATE_TEST_SUITE_P(Sides, MoveRestInBoxes,
                         ::testing::Values(RestCase{"IssueTensWhole", true, 10, 2, 5, 0}, RestCase{"IssueThrees", true, 3, 2, 5, 2},
                                           RestCase{"IssueThreesWhole", true, 3, 2, 1, 0},
                                           RestCase{"StockInTensWhole", false, 10, 2, 5, 0},
                                           RestCase{"StockInThrees", false, 3, 2, 5, 3}),
                         [](const ::testing::TestParamInfo<RestCase>& i) { return std::string(i.param.name); });

// A customer return of the issued part of a line whose unissued rest was cancelled brought its
// goods through the door. Cancelling the rest return reopens the rest, which that return then
// takes first: its pieces leave the current stock. Where too few are left the cancel is asked or refused as any cancel that takes
// stock is, and what it would take is not taken.
class ReopenedRest : public ::testing::Test {
protected:
  PostingDb db;
  const TStockMoveSide& s = GoodsIssueSide();
  void SetUp() override {
    TSessionState& ss = Session();
    ss.CurOperatorName = QStringLiteral("admin");
    ss.CurRoleSn = QStringLiteral("100001");
    ss.GoodsIssueEnabled = QStringLiteral("1");
    ss.AllowZeroStockOut = QStringLiteral("1");
    db.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 5);
    db.addCustomer(QStringLiteral("K1"), QStringLiteral("甲公司"));
    ExecSql(QStringLiteral("update tzb_user set u_name='张三', u_xs=1, u_cg=1, u_jy=0 where u_sn='100001'"));
    db.openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 20, 5);
    sale("XS1", 15, 1);  // 15 pieces
    sale("XS9", 2, 10);  // 2 boxes of 10
  }
  void sale(const QString& no, double qty, double factor) {
    DocHead h;
    h.no = no;
    h.date = "2025-01-10";
    h.partner = "K1";
    h.due = qty * 8;
    ApproveSalesDoc(db.saveSale(h, {DocLine{"G1", qty, 8, factor, 5, {}, 0}}), "admin");
  }
  void issueOf(const QString& no, const QString& sale, double qty) {
    ASSERT_EQ(AddStockMoveLine(s, no, Num("select id2 from tzb_lsxssp where gl_djh=?", {sale}), qty, "admin", "2025-01-12"), "");
    ASSERT_EQ(SaveStockMoveHeader(s, TStockMoveHeader{no, "100001", "K1", "100001", "2025-01-12", {}}, "admin"), "");
    ASSERT_EQ(ApproveStockMove(s, no, "admin"), "");
  }
  void returnOf(const QString& no, double pieces) {
    DocLine r{"G1", pieces, 2, 1};  // pieces back of the boxes sold
    r.source = "XS9";
    r.link = Num("select id2 from tzb_lsxssp where gl_djh='XS9'");
    DocHead rh;
    rh.no = no;
    rh.date = "2025-01-13";
    rh.partner = "K1";
    rh.due = -2 * pieces;
    ApproveSalesReturn(db.saveSalesReturn(rh, {r}), "admin");
  }
  static double current() { return Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
};

TEST_F(ReopenedRest, TakingBackWhatAReturnBroughtInAsksForTheStock) {
  issueOf("CK8", "XS9", 1);  // one box of the two leaves
  const QString cancelled = CancelStockMoveRest(s, "XS9");
  ASSERT_FALSE(cancelled.isEmpty());
  returnOf("XT9", 5);  // nothing left unissued: through the door
  issueOf("CK9", "XS1", 13);
  const auto current = [] { return ReopenedRest::current(); };
  ASSERT_NEAR(current(), 2, 1e-9);
  LedgerCheckOptions o;
  o.allIssued = false;
  ASSERT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();

  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "negative stock allowed, the question answered no" : "negative stock forbidden");
    Session().AllowZeroStockOut = allowed ? QStringLiteral("1") : QStringLiteral("0");
    DialogScript script;
    script.answer(MsgResult::Yes);  // the cancel confirmed
    if (allowed) script.answer(MsgResult::No);
    Session().UnpostResult.clear();
    UnpostDocument(cancelled);
    EXPECT_NE(Session().UnpostResult, "ok");
    EXPECT_TRUE(script.texts().join('|').contains(QStringLiteral("库存不足"))) << script.texts().join('|').toStdString();
    EXPECT_NEAR(current(), 2, 1e-9);
    EXPECT_EQ(Num("select th_status from tzb_xsthd where gl_djh=?", {cancelled}), 1);
    EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
  }
  // Asked and answered yes, the later return's 5 pieces stand for the reopened rest.
  Session().AllowZeroStockOut = QStringLiteral("1");
  DialogScript script;
  script.answer(MsgResult::Yes);
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostDocument(cancelled);
  ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  EXPECT_NEAR(current(), -3, 1e-9);
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
}

// A movement line is always in its source line's unit: every writer (one line, the whole
// source, the staging and its transfer, the line and staged-line edits, a scanned barcode)
// takes the source line's unit, so its quantity is counted onto the source's moved count as it
// stands and its base quantity is the source's factor times it. The source's unit cannot change
// under it: the source's cancel is refused while any movement line, pending or approved, names it.
TEST(MovementLineUnit, EveryWriterKeepsTheSourceLinesUnit) {
  for (const bool issue : {true, false}) {
    SCOPED_TRACE(issue ? "goods issue" : "stock-in");
    PostingDb db;
    const TStockMoveSide& s = issue ? GoodsIssueSide() : StockInSide();
    const QString source = SeedAwaitingSource(db, s, QStringLiteral("2025-01-10"), 10, issue ? 500 : 0);  // 10 boxes
    ExecSql("update " + s.srcLines + " set dw_name='箱', g_sptm='BOX1' where " + s.srcNo + "=?", {source});
    const qint64 link = Num("select id2 from " + s.srcLines + " where " + s.srcNo + "=?", {source});
    const QString no = s.kind + "7";
    // The line each writer left: in boxes, its base quantity the pieces; then it is cleared.
    const auto inBoxes = [&](const char* writer, double boxes) {
      SCOPED_TRACE(writer);
      EXPECT_EQ(Text("select dw_name from " + s.lines + " where gl_djh=?", {no}), "箱");
      EXPECT_NEAR(Num("select " + s.qty + " from " + s.lines + " where gl_djh=?", {no}), boxes, 1e-9);
      EXPECT_NEAR(Num("select " + s.baseQty + " from " + s.lines + " where gl_djh=?", {no}), 10 * boxes, 1e-9);
    };
    const auto clear = [&] { ExecSql("delete from " + s.lines + " where gl_djh=?", {no}); };
    ASSERT_EQ(AddStockMoveLine(s, no, link, 3, "admin", "2025-01-11"), "");
    inBoxes("one line", 3);
    const qint64 line = Num("select id from " + s.lines + " where gl_djh=?", {no});
    ASSERT_TRUE(ChangeStockMoveLine(s, TLineScope::Of(false, no), line, 4, "2025-01-11", "admin"));
    inBoxes("the line edit", 4);
    clear();
    ASSERT_EQ(StageStockMoveLine(s, no, link, 2, "2025-01-11"), StockMoveStage::Added);
    ChangeStagedStockMoveLine(s, Num("select id from tzb_tempspxf2 where id3=?", {link}), 5, "2025-01-11");
    EXPECT_EQ(Text("select dw_name from tzb_tempspxf2 where id3=?", {link}), "箱");
    EXPECT_NEAR(Num("select ts_zsl from tzb_tempspxf2 where id3=?", {link}), 50, 1e-9);
    ASSERT_EQ(TransferStockMoveStaging(s, TLineScope::Of(false, no), "admin"), 1);
    inBoxes("the staging", 5);
    clear();
    ASSERT_EQ(ScanStockMoveBarcode(s, no, "BOX1", "100001", "admin"), "");
    inBoxes("a scanned barcode", 1);
    clear();
    ASSERT_EQ(AddWholeSourceDoc(s, TLineScope::Of(false, no), source, "admin"), 1);
    inBoxes("the whole source", 10);
    ASSERT_EQ(SaveStockMoveHeader(s, TStockMoveHeader{no, "100001", issue ? "K1" : "S1", "100001", "2025-01-11", {}}, "admin"), "");
    ASSERT_EQ(ApproveStockMove(s, no, "admin"), "");
    EXPECT_NEAR(Num("select " + s.srcDone + " from " + s.srcLines + " where " + s.srcNo + "=?", {source}), 10, 1e-9);
    {
      DialogScript script;
      script.answer(MsgResult::Yes);
      Session().UnpostResult.clear();
      UnpostDocument(source);
      EXPECT_NE(Session().UnpostResult, "ok");
      EXPECT_EQ(Num("select " + s.srcStatus + " from " + s.srcHeader + " where " + s.srcNo + "=?", {source}), 1);
    }
    LedgerCheckOptions o;
    o.allIssued = false;
    EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
    ASSERT_EQ(UnapproveStockMove(s, no), "");
    EXPECT_NEAR(Num("select " + s.srcDone + " from " + s.srcLines + " where " + s.srcNo + "=?", {source}), 0, 1e-9);
    EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
  }
}

// Two workstations against one sale line of 2 boxes of 10, nothing issued: one approves a goods
// issue of the whole line (or cancels its rest) while the other approves a customer return of
// 5 pieces of it inside that write, and the other way round. Whichever lands first takes what
// it finds; the later write is refused or takes what is left, and the books agree after each.
TEST_F(ReopenedRest, AnIssueAndAReturnInAnotherUnitOnTwoWorkstations) {
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  TF_DataModule& mine = *F_DataModule;
  LedgerCheckOptions o;
  o.allIssued = false;
  const qint64 link = Num("select id2 from tzb_lsxssp where gl_djh='XS9'");
  const auto rest = [] { return Num("select ls_sl-coalesce(ls_cksl,0)-coalesce(ls_qxsl,0) from tzb_lsxssp where gl_djh='XS9'"); };
  const auto pendingReturn = [&](const QString& no) {
    DocLine r{"G1", 5, 2, 1};
    r.source = "XS9";
    r.link = link;
    DocHead rh;
    rh.no = no;
    rh.date = "2025-01-13";
    rh.partner = "K1";
    rh.due = -10;
    return db.saveSalesReturn(rh, {r});
  };
  const auto onSecond = [&](const std::function<void()>& write) {
    return [&, write] {
      F_DataModule = &second;
      try {
        write();
      } catch (const AppError& e) {
        ADD_FAILURE() << e.what();
      }
      F_DataModule = &mine;
    };
  };
  const double before = current();

  // The return lands inside the issue's approval: the issue of 2 boxes is over what is left.
  const qint64 ret = pendingReturn("XT9");
  ASSERT_EQ(AddStockMoveLine(s, "CK9", link, 2, "admin", "2025-01-12"), "");
  ASSERT_EQ(SaveStockMoveHeader(s, TStockMoveHeader{"CK9", "100001", "K1", "100001", "2025-01-12", {}}, "admin"), "");
  {
    OnNextWrite meanwhile(mine, second, onSecond([&] { EXPECT_FALSE(ApproveSalesReturn(ret, "admin").isEmpty()); }));
    EXPECT_NE(ApproveStockMove(s, "CK9", "admin"), "");
    EXPECT_TRUE(meanwhile.fired());
  }
  EXPECT_NEAR(rest(), 1.5, 1e-9);
  EXPECT_NEAR(current(), before, 1e-9);  // the 5 pieces never left
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
  // The rest left moves the 15 pieces.
  ExecSql("delete from tzb_cksp where gl_djh='CK9'");
  ASSERT_EQ(AddStockMoveLine(s, "CK9", link, 1.5, "admin", "2025-01-12"), "");
  ASSERT_EQ(ApproveStockMove(s, "CK9", "admin"), "");
  EXPECT_NEAR(current(), before - 15, 1e-9);
  EXPECT_NEAR(rest(), 0, 1e-9);
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();

  // The issue's cancel: the return's 5 pieces stay counted against what never moved, the rest
  // is 1.5 boxes again.
  ASSERT_EQ(UnapproveStockMove(s, "CK9"), "");
  EXPECT_NEAR(rest(), 1.5, 1e-9);
  EXPECT_NEAR(current(), before, 1e-9);
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();

  // The rest cancelled on one workstation while the other approves the issue of it inside.
  {
    OnNextWrite meanwhile(mine, second, onSecond([&] { EXPECT_EQ(ApproveStockMove(s, "CK9", "admin"), ""); }));
    CancelStockMoveRest(s, "XS9");  // finds nothing left open
    EXPECT_TRUE(meanwhile.fired());
  }
  EXPECT_NEAR(rest(), 0, 1e-9);
  EXPECT_NEAR(current(), before - 15, 1e-9);
  EXPECT_EQ(Num("select count(*) from tzb_xsthd where th_status=1"), 1);  // only XT9
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
}

// Quantities that are no figure, or too big for any stock, are refused by every line writer
// called without its window, and by the approval when one was written around them; nothing is
// written, and the books stay whole.
TEST_F(ReopenedRest, NoFigureReachesAMovementLine) {
  LedgerCheckOptions o;
  o.allIssued = false;
  const qint64 link = Num("select id2 from tzb_lsxssp where gl_djh='XS9'");
  ASSERT_EQ(AddStockMoveLine(s, "CK9", link, 1, "admin", "2025-01-12"), "");
  const qint64 line = Num("select id from tzb_cksp where gl_djh='CK9'");
  ASSERT_EQ(SaveStockMoveHeader(s, TStockMoveHeader{"CK9", "100001", "K1", "100001", "2025-01-12", {}}, "admin"), "");
  const double inf = std::numeric_limits<double>::infinity();
  for (const double q : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -3.0, 0.0}) {
    SCOPED_TRACE(q);
    const QString before = DatabaseSnapshot();
    EXPECT_NE(AddStockMoveLine(s, "CK8", link, q, "admin", "2025-01-12"), "");
    EXPECT_THROW(ChangeStockMoveLine(s, TLineScope::Pending("CK9"), line, q, "2025-01-12", "admin"), AppError);
    EXPECT_THROW(StageStockMoveLine(s, "CK8", link, q, "2025-01-12"), AppError);
    EXPECT_FALSE(CheckStockMoveQty(s, link, q, "100001").refusal.isEmpty());
    EXPECT_EQ(DatabaseSnapshot(), before);
    // Written around the editors: the database layer takes no figure it could not hold (NaN,
    // infinity, 1e300) and stores nothing; what it does take the approval refuses, moving nothing.
    try {
      ExecSql("update tzb_cksp set ck_sl=?, ck_zsl=? where id=?", {q, q, line});
    } catch (const AppError&) {
      EXPECT_FALSE(std::isfinite(q) && std::fabs(q) < 1e15);
      EXPECT_EQ(DatabaseSnapshot(), before);
      continue;
    }
    const QString written = DatabaseSnapshot();
    EXPECT_NE(ApproveStockMove(s, "CK9", "admin"), "");
    EXPECT_EQ(DatabaseSnapshot(), written);
    ExecSql("update tzb_cksp set ck_sl=1, ck_zsl=10 where id=?", {line});
  }
  ASSERT_EQ(ApproveStockMove(s, "CK9", "admin"), "");
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
}

// Back-dated: an issue dated before its sale and a return in pieces dated before both. Whatever
// each is told, the books agree after each step, and the line's rest is what moved and was
// returned in base units.
TEST_F(ReopenedRest, BackDatedIssueAndReturnInAnotherUnit) {
  LedgerCheckOptions o;
  o.allIssued = false;
  const qint64 link = Num("select id2 from tzb_lsxssp where gl_djh='XS9'");
  const auto base = [] {
    return Num("select (ls_sl-coalesce(ls_cksl,0)-coalesce(ls_qxsl,0))*g_zhxs from tzb_lsxssp where gl_djh='XS9'");
  };
  ASSERT_EQ(AddStockMoveLine(s, "CK9", link, 1, "admin", "2025-01-02"), "");
  ASSERT_EQ(SaveStockMoveHeader(s, TStockMoveHeader{"CK9", "100001", "K1", "100001", "2025-01-02", {}}, "admin"), "");
  const bool issued = ApproveStockMove(s, "CK9", "admin").isEmpty();
  EXPECT_NEAR(base(), issued ? 10 : 20, 1e-9);
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
  DocLine r{"G1", 15, 2, 1};
  r.source = "XS9";
  r.link = link;
  DocHead rh;
  rh.no = "XT9";
  rh.date = "2025-01-01";
  rh.partner = "K1";
  rh.due = -30;
  bool returned = false;
  try {
    returned = !ApproveSalesReturn(db.saveSalesReturn(rh, {r}), "admin").isEmpty();
  } catch (const AppError&) {
  }
  // The return takes what never left first: all of it when nothing was issued, else the box left.
  EXPECT_NEAR(base(), !returned ? (issued ? 10 : 20) : issued ? 0 : 5, 1e-9);
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
}
