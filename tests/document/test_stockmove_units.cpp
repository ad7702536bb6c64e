// Goods issue and stock-in against a sale or receipt in boxes whose rest was partly taken by a
// return in pieces: the rest left is a fraction of a box, which a line kept at the quantity
// decimals cannot say. Moving or cancelling the whole rest moves exactly the pieces left, and
// closes the source.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/stockmove.h"
#include "document/stockmovefixture.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"

#include <cmath>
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
