// Goods issue (CK) against approved sales and goods stock-in (RK) against approved purchase
// receipts: the shared core, run for both sides from one table of cases where they agree.
#include "document/linegate.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "document/stockmove.h"
#include "common/onnextwrite.h"
#include "common/refusal.h"
#include "common/rightslogins.h"
#include "common/restarts.h"
#include "base/writecheck.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postingutil.h"
#include "document/stockmovefixture.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <limits>
#include <functional>
#include <string>
#include "platform/apperror.h"
#include <gtest/gtest.h>

namespace {

struct Side {
  const char* name;
  const TStockMoveSide& (*side)();
  double factor;  // base units per line unit of the source line
};

// A pending movement of one line of qty for the source line, in the main store on the 12th.
void PendingMove(const TStockMoveSide& s, const QString& no, qint64 sourceLine, double qty, const QString& note = {}) {
  ASSERT_EQ(AddStockMoveLine(s, no, sourceLine, qty, QStringLiteral("admin"), QStringLiteral("2025-01-12")), "");
  const QString partner = s.kind == QLatin1String("CK") ? QStringLiteral("K1") : QStringLiteral("S1");
  TStockMoveHeader h{no, QStringLiteral("100001"), partner, QStringLiteral("100001"), QStringLiteral("2025-01-12"), note};
  ASSERT_EQ(SaveStockMoveHeader(s, h, QStringLiteral("admin")), "");
}

class StockMove : public ::testing::TestWithParam<Side> {
protected:
  PostingDb db;
  const TStockMoveSide& s = GetParam().side();
  double f = GetParam().factor;
  QString source = issue() ? QStringLiteral("XS1") : QStringLiteral("CJ1");

  bool issue() const { return s.kind == QLatin1String("CK"); }

  void SetUp() override { SeedAwaitingSource(db, s, QStringLiteral("2025-01-10"), f, 200); }

  qint64 sourceLine() { return Num("select id2 from " + s.srcLines + " where " + s.srcNo + "=?", {source}); }
  double current() { return Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
  double book() { return Num("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
  double goodsTotal() { return Num("select g_kc from tzb_goods where g_sn='G1'"); }
  double done() { return Num("select " + s.srcDone + " from " + s.srcLines + " where " + s.srcNo + "=?", {source}); }
  double cancelled() { return Num("select " + s.srcCancelled + " from " + s.srcLines + " where " + s.srcNo + "=?", {source}); }
  int closed() { return int(Num("select " + s.srcClosed + " from " + s.srcHeader + " where " + s.srcNo + "=?", {source})); }

  // A pending document of one line for the source line.
  void pending(const QString& no, double qty) { PendingMove(s, no, sourceLine(), qty, QStringLiteral("备注")); }
  void approved(const QString& no, double qty) {
    pending(no, qty);
    ASSERT_EQ(ApproveStockMove(s, no, QStringLiteral("admin")), "");
  }
  // A second approved source of 3 of G1 on the 11th, in the warehouse; its number.
  QString secondSource(const QString& warehouse) {
    DocHead h;
    h.no = issue() ? "XS2" : "CJ2";
    h.date = "2025-01-11";
    h.partner = issue() ? "K1" : "S1";
    h.warehouse = warehouse;
    h.due = 3 * 8;
    const DocLine line{"G1", 3, 8, f, 5, {}, 0};
    if (issue())
      ApproveSalesDoc(db.saveSale(h, {line}), "admin");
    else
      ApprovePurchaseReceipt(db.saveReceipt(h, {line}), "admin");
    return h.no;
  }
  LedgerCheckOptions allMoved() const { return LedgerCheckOptions{2, 2, 2, true, false}; }
};

TEST_P(StockMove, SourceApprovalBooksTheLedgerButLeavesCurrentStock) {
  EXPECT_DOUBLE_EQ(current(), 200);
  EXPECT_DOUBLE_EQ(goodsTotal(), 200);
  EXPECT_DOUBLE_EQ(book(), 200 + s.direction * 10 * f);
  EXPECT_DOUBLE_EQ(done(), 0);
  EXPECT_EQ(closed(), 0);
}

TEST_P(StockMove, ApprovalMovesCurrentStockAndMarksTheSource) {
  approved(s.kind + "1", 6);
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(goodsTotal(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(book(), 200 + s.direction * 10 * f);  // untouched
  EXPECT_DOUBLE_EQ(done(), 6);
  EXPECT_EQ(closed(), 0);
  EXPECT_EQ(Text("select " + s.status + " from " + s.header + " where gl_djh=?", {s.kind + "1"}), "1");
  EXPECT_FALSE(Text("select " + s.srcDay + " from " + s.srcLines + " where " + s.srcNo + "=?", {source}).isEmpty());

  // The rest exactly: the source line is done and its document closed.
  ASSERT_DOUBLE_EQ(done(), 6);
  approved(s.kind + "2", 4);
  EXPECT_DOUBLE_EQ(done(), 10);
  EXPECT_EQ(closed(), 1);
  if (issue()) EXPECT_EQ(Text("select ls_dhbz from tzb_lsxssp where gl_djh=?", {source}), "1");
  EXPECT_TRUE(CheckLedgers(allMoved()).isEmpty()) << CheckLedgers(allMoved()).join('\n').toStdString();

  // Approving again (another workstation's window still showed it pending) moves nothing a
  // second time and says so instead of reporting an approval of its own.
  EXPECT_EQ(ApproveStockMove(s, s.kind + "2", QStringLiteral("admin")),
            QStringLiteral("单据%1已被其他操作员审核，不能重复审核！").arg(s.kind + "2"));
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 10 * f);
}

// A month row holds the book stock, what the month-end rebuild makes from the ledger: while the
// source's goods wait for their movement (the rows of the month made by its approval), after a
// second source in a month whose rows exist already, after the movement and after its cancel.
TEST_P(StockMove, TheMonthRowHoldsTheBookStockWhetherOrNotTheGoodsMoved) {
  const auto monthRow = [] {
    return std::pair{Num("select js_sl from tzb_kcjs where ck_sn='100001' and js_rq='2025-01'"),
                     Num("select js_zje from tzb_kcjs where ck_sn='100001' and js_rq='2025-01'")};
  };
  const auto expectRebuilt = [&](const char* when) {
    SCOPED_TRACE(when);
    const auto held = monthRow();
    EXPECT_NEAR(held.first, book(), 1e-9);
    RebuildMonthStockFigures("100001", "2025-01");
    EXPECT_NEAR(held.first, monthRow().first, 1e-9);
    EXPECT_NEAR(held.second, monthRow().second, 0.011);
    LedgerCheckOptions o;
    o.allIssued = false;
    EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
  };
  expectRebuilt("source approved");
  secondSource("100001");
  expectRebuilt("second source approved");
  approved(s.kind + "1", 6);
  expectRebuilt("moved in part");
  ASSERT_EQ(UnapproveStockMove(s, s.kind + "1"), "");
  expectRebuilt("movement cancelled");
}

TEST_P(StockMove, OverMovementIsRefusedAndChangesNothing) {
  pending(s.kind + "1", 6);
  pending(s.kind + "2", 6);
  ASSERT_EQ(ApproveStockMove(s, s.kind + "1", QStringLiteral("admin")), "");
  const QString before = DatabaseSnapshot();
  const QString refusal = ApproveStockMove(s, s.kind + "2", QStringLiteral("admin"));
  EXPECT_TRUE(refusal.contains(source) && refusal.contains("G1") && refusal.contains(s.srcKindName)) << refusal.toStdString();
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// What the source line leaves to move is read inside each line write: the other workstation
// approves a document of 8 of the 10 the moment this one's write begins, after its window
// checked 5 against the 10. The write is refused and nothing changes; without the other
// approval the same write goes through.
TEST_P(StockMove, ALinesQuantityIsHeldToTheRestInsideItsWrite) {
  pending(s.kind + "1", 3);
  pending(s.kind + "2", 8);
  const qint64 line = Num("select id from " + s.lines + " where gl_djh=?", {s.kind + "1"});
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  const auto refusal = [](const std::function<QString()>& write) {
    try {
      return write();
    } catch (const WriteRefusal& e) {
      return e.message();
    }
  };
  struct Writer {
    const char* name;
    std::function<void()> before;
    std::function<QString()> write;
  } writers[] = {
      {"pending line changed", [] {},
       [&] {
         ChangeStockMoveLine(s, TLineScope::Pending(s.kind + "1"), line, 5, "2025-01-12", "admin");
         return QString();
       }},
      {"line added", [] {}, [&] { return AddStockMoveLine(s, "D9", sourceLine(), 5, "admin", "2025-01-12"); }},
      {"staging transferred", [&] { ASSERT_EQ(StageStockMoveLine(s, "D8", sourceLine(), 5, "2025-01-12"), StockMoveStage::Added); },
       [&] {
         TransferStockMoveStaging(s, TLineScope::Draft("D8"), "admin");
         return QString();
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    w.before();
    ASSERT_EQ(CheckStockMoveQty(s, sourceLine(), 5, "100001").refusal, "");
    {
      OnNextWrite meanwhile(*F_DataModule, second, [&] { ASSERT_EQ(ApproveStockMove(s, s.kind + "2", "admin"), ""); });
      EXPECT_TRUE(refusal(w.write).contains("不能大于")) << w.name;
      ASSERT_TRUE(meanwhile.fired());
    }
    EXPECT_DOUBLE_EQ(done(), 8);
    EXPECT_DOUBLE_EQ(Num("select " + s.qty + " from " + s.lines + " where id=?", {line}), 3);
    EXPECT_EQ(Num("select count(*) from " + s.lines + " where gl_djh in ('D8','D9')"), 0);
    EXPECT_EQ(CheckLedgers(LedgerCheckOptions{2, 2, 2, false, false}).join('\n').toStdString(), "");
    ASSERT_EQ(UnapproveStockMove(s, s.kind + "2"), "");
    EXPECT_EQ(refusal(w.write), "");
    ExecSql("delete from " + s.lines + " where gl_djh in ('D8','D9')");
    ExecSql("update " + s.lines + " set " + s.qty + "=3, " + s.baseQty + "=? where id=?", {3 * f, line});
  }
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 0);
}

// A pending line of zero or below (written by another path than the line routines, which
// refuse it) is refused at approval with the line editor's message; nothing moves and the
// source line stays as it was.
TEST_P(StockMove, LineOfZeroOrBelowIsRefusedAndMovesNothing) {
  pending(s.kind + "1", 6);
  const qint64 line = Num("select id from " + s.lines + " where gl_djh=?", {s.kind + "1"});
  for (double qty : {-3.0, 0.0}) {
    SCOPED_TRACE(qty);
    ExecSql("update " + s.lines + " set " + s.qty + "=?, " + s.baseQty + "=? where id=?", {qty, qty * f, line});
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(ApproveStockMove(s, s.kind + "1", QStringLiteral("admin")), "数量必须大于0！");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  EXPECT_DOUBLE_EQ(current(), 200);
  EXPECT_DOUBLE_EQ(done(), 0);
}

// A pending header or line that no editor writes (a foreign or damaged writer) is refused at
// approval with the editor's message, and nothing moves: a date that is no date filed month rows
// under it for every warehouse, and an unknown warehouse got stock rows of its own.
TEST_P(StockMove, AHeaderOrLineNoEditorWritesIsRefusedAndMovesNothing) {
  pending(s.kind + "1", 6);
  const QString no = s.kind + "1";
  const struct {
    const char* what;
    QString column, value;
    QString refusal;
  } cases[] = {
      {"an empty date", s.date, "", "单据" + no + "的日期“”无效，不能审核！"},
      {"a date that is none", s.date, "2025-13-45", "单据" + no + "的日期“2025-13-45”无效，不能审核！"},
      {"an unknown warehouse", "ck_sn", "999999", "单据" + no + "的仓库“999999”不存在，不能审核！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString kept = Text("select " + c.column + " from " + s.header + " where gl_djh=?", {no});
    ExecSql("update " + s.header + " set " + c.column + "=? where gl_djh=?", {c.value, no});
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(ApproveStockMove(s, no, QStringLiteral("admin")), c.refusal);
    EXPECT_EQ(DatabaseSnapshot(), before);
    ExecSql("update " + s.header + " set " + c.column + "=? where gl_djh=?", {kept, no});
  }
  for (const char* figure : {"9e999", "1e300"}) {
    SCOPED_TRACE(figure);
    ExecSql("update " + s.lines + " set " + s.qty + "=" + figure + " where gl_djh=?", {no});
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(ApproveStockMove(s, no, QStringLiteral("admin")), "数量不是有效的数值！");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  EXPECT_DOUBLE_EQ(current(), 200);
  EXPECT_EQ(RowCount("tzb_kcjs", "length(js_rq)<>7"), 0);
}

// The line writers called past the editor's check (a stale grid, a second workstation) refuse a
// quantity that is no real figure or not above 0 at the quantity decimals, writing nothing.
TEST_P(StockMove, LineWritersRefuseQuantitiesTheEditorRefuses) {
  pending(s.kind + "1", 6);
  const qint64 line = Num("select id from " + s.lines + " where gl_djh=?", {s.kind + "1"});
  ASSERT_EQ(StageStockMoveLine(s, "D1", sourceLine(), 2, "2025-02-01"), StockMoveStage::Added);
  const qint64 staged = Num("select id from tzb_tempspxf2");
  const auto refusal = [](const std::function<void()>& write) {
    try {
      write();
    } catch (const AppError& e) {
      return e.message();
    }
    return QString();
  };
  const std::function<QString(double)> writers[] = {
      [&](double q) { return AddStockMoveLine(s, "D2", sourceLine(), q, "admin", "2025-01-12"); },
      [&](double q) { return refusal([&] { StageStockMoveLine(s, "D3", sourceLine(), q, "2025-02-01"); }); },
      [&](double q) { return refusal([&] { ChangeStagedStockMoveLine(s, staged, q, "2025-02-01"); }); },
      [&](double q) {
        return refusal([&] {
          ChangeStockMoveLine(s, TLineScope::Pending(s.kind + "1"), line, q, "2025-01-12", "admin");
        });
      }};
  const struct {
    double qty;
    const char* refusal;
  } cases[] = {{std::numeric_limits<double>::quiet_NaN(), "数量不是有效的数值！"},
               {1e300, "数量不是有效的数值！"},
               {-3, "数量必须大于0！"},
               {0, "数量必须大于0！"},
               {1e-12, "数量必须大于0！"}};
  for (std::size_t w = 0; w < std::size(writers); ++w)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(w) + " " + std::to_string(c.qty));
      const QString before = DatabaseSnapshot();
      EXPECT_EQ(writers[w](c.qty), QString::fromUtf8(c.refusal));
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
}

// A stale pending tab (another workstation approved the document meanwhile) changes or
// deletes nothing of it: the cancel moves back what was moved, and the source's moved
// quantity goes back with it. The entry tab's draft edit of that line is refused alike.
TEST_P(StockMove, StaleTabsNeverChangeAnApprovedLine) {
  approved(s.kind + "1", 5);
  const qint64 line = Num("select id from " + s.lines + " where gl_djh=?", {s.kind + "1"});
  EXPECT_FALSE(ChangeStockMoveLine(s, TLineScope::Pending(s.kind + "1"), line, 2, QStringLiteral("2025-01-12"),
                                   QStringLiteral("admin")));
  EXPECT_FALSE(ChangeStockMoveLine(s, TLineScope::Draft(), line, 2, QStringLiteral("2025-01-12"), QStringLiteral("admin")));
  EXPECT_FALSE(DeleteStockMoveLine(s, s.kind + "1", line));
  EXPECT_DOUBLE_EQ(Num("select " + s.qty + " from " + s.lines + " where id=?", {line}), 5);
  // Another pending document's number does not open the line either.
  pending(s.kind + "2", 1);
  EXPECT_FALSE(ChangeStockMoveLine(s, TLineScope::Pending(s.kind + "2"), line, 2, QStringLiteral("2025-01-12"),
                                   QStringLiteral("admin")));
  EXPECT_FALSE(DeleteStockMoveLine(s, s.kind + "2", line));
  EXPECT_DOUBLE_EQ(Num("select " + s.qty + " from " + s.lines + " where id=?", {line}), 5);
  EXPECT_EQ(UnapproveStockMove(s, s.kind + "1"), "");
  EXPECT_DOUBLE_EQ(current(), 200);
  EXPECT_DOUBLE_EQ(done(), 0);
  LedgerCheckOptions open = allMoved();
  open.allIssued = false;  // the source's rest waits for a later movement again
  EXPECT_TRUE(CheckLedgers(open).isEmpty()) << CheckLedgers(open).join('\n').toStdString();
}

// A pending tab's picker still showing a document another workstation approved meanwhile: its
// transfer adds no line to the approved document and its whole take replaces none of its
// lines (nor does an entry tab's take handed that number); the cancel then gives back exactly
// what was posted. A document still pending takes both, its total following its lines.
TEST_P(StockMove, AStalePendingPickerAddsNoLineToAnApprovedDocument) {
  const QString no = s.kind + "1";
  approved(no, 5);
  const QString lines = "select group_concat(id || ':' || " + s.qty + " || ':' || coalesce(" + s.baseQty + ",0)) from " +
                        s.lines + " where gl_djh=?";
  const QString posted = Text(lines, {no});
  ASSERT_EQ(StageStockMoveLine(s, "", sourceLine(), 2, "2025-01-12"), StockMoveStage::Added);
  EXPECT_EQ(TransferStockMoveStaging(s, TLineScope::Pending(no), "admin"), -1);
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 1);  // the staging waits for a document that takes it
  EXPECT_EQ(AddWholeSourceDoc(s, TLineScope::Pending(no), source, "admin"), -1);
  EXPECT_EQ(AddWholeSourceDoc(s, TLineScope::Draft(no), source, "admin"), -1);
  EXPECT_EQ(Text(lines, {no}), posted);
  LedgerCheckOptions partly = allMoved();
  partly.allIssued = false;  // half the source's line waits for a later movement
  EXPECT_EQ(CheckLedgers(partly).join('\n').toStdString(), "");

  const QString open = s.kind + "2";
  ExecSql("delete from tzb_tempspxf2");
  pending(open, 1);
  EXPECT_EQ(AddWholeSourceDoc(s, TLineScope::Pending(open), source, "admin"), 1);
  const double rest = Num("select " + s.qty + " from " + s.lines + " where gl_djh=?", {open});
  EXPECT_GT(rest, 1);
  EXPECT_DOUBLE_EQ(Num("select " + s.total + " from " + s.header + " where gl_djh=?", {open}), StockMoveTotal(s, open));
  EXPECT_EQ(Text(lines, {no}), posted);

  EXPECT_EQ(UnapproveStockMove(s, no), "");
  EXPECT_DOUBLE_EQ(current(), 200);
  EXPECT_DOUBLE_EQ(done(), 0);
  EXPECT_EQ(CheckLedgers(partly).join('\n').toStdString(), "");
}

// A line of an approved document changed to zero or below afterwards (another workstation's
// edit from a window still showing it pending) no longer tells what moved: the cancel refuses
// it and changes nothing, rather than reversing the wrong way.
TEST_P(StockMove, CancelOfALineChangedToZeroOrBelowIsRefused) {
  approved(s.kind + "1", 6);
  const qint64 line = Num("select id from " + s.lines + " where gl_djh=?", {s.kind + "1"});
  for (double qty : {-3.0, 0.0}) {
    SCOPED_TRACE(qty);
    // No line writer reaches an approved line any more (the line gate): the damage is made by hand.
    ExecSql(QStringLiteral("update %1 set %2=? where id=?").arg(s.lines, s.qty), {qty, line});
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(UnapproveStockMove(s, s.kind + "1"), "数量必须大于0！");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(done(), 6);
}

TEST_P(StockMove, CancellingAnApprovalReversesItExactly) {
  approved(s.kind + "1", 10);
  ASSERT_EQ(closed(), 1);
  EXPECT_EQ(StockMoveUnapproveRefusal(s, s.kind + "1"), "");
  ASSERT_EQ(UnapproveStockMove(s, s.kind + "1"), "");
  EXPECT_DOUBLE_EQ(current(), 200);
  EXPECT_DOUBLE_EQ(goodsTotal(), 200);
  EXPECT_DOUBLE_EQ(done(), 0);
  EXPECT_EQ(closed(), 0);
  EXPECT_EQ(Text("select " + s.srcDay + " from " + s.srcLines + " where " + s.srcNo + "=?", {source}), "");
  EXPECT_EQ(Text("select " + s.status + " || '/' || " + s.checker + " from " + s.header + " where gl_djh=?", {s.kind + "1"}),
            "0/");
  if (issue()) EXPECT_EQ(Text("select ls_dhbz from tzb_lsxssp where gl_djh=?", {source}), "0");
}

TEST_P(StockMove, CancellingTheRestBooksAnApprovedReturnOverIt) {
  approved(s.kind + "1", 6);
  const double bookBefore = book();
  const QString ret = CancelStockMoveRest(s, source);
  ASSERT_FALSE(ret.isEmpty());
  EXPECT_TRUE(ret.startsWith(s.returnKind));
  EXPECT_DOUBLE_EQ(cancelled(), 4);
  EXPECT_EQ(closed(), 1);
  // Book stock set back by the rest; the current stock stays where the goods are.
  EXPECT_DOUBLE_EQ(book(), bookBefore - s.direction * 4 * f);
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(goodsTotal(), 200 + s.direction * 6 * f);
  const QString flag = s.returnKind.toLower();
  // Return rows carry the base quantity negative, whichever way the goods go.
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where gl_djh=? and gl_flag=?", {ret, flag}), -4 * f);
  const QString retHeader = issue() ? QStringLiteral("tzb_xsthd") : QStringLiteral("tzb_thd");
  EXPECT_EQ(Text("select th_status from " + retHeader + " where gl_djh=?", {ret}), "1");
  EXPECT_DOUBLE_EQ(Num("select th_yfje from " + retHeader + " where gl_djh=?", {ret}), -4 * 8);
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk where gl_djh=?", {ret}), -4 * 8);
  EXPECT_TRUE(CheckLedgers(allMoved()).isEmpty()) << CheckLedgers(allMoved()).join('\n').toStdString();
  // Nothing is open any more: a second cancel books nothing.
  EXPECT_EQ(CancelStockMoveRest(s, source), "");

  // The movement cannot be taken back while the return stands.
  EXPECT_TRUE(StockMoveUnapproveRefusal(s, s.kind + "1").contains(ret));
  // Cancelling the return's approval reopens the rest and leaves the current stock alone.
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    ASSERT_TRUE(UnpostDocument(ret));
    ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  }
  EXPECT_DOUBLE_EQ(cancelled(), 0);
  EXPECT_EQ(closed(), 0);
  EXPECT_DOUBLE_EQ(book(), bookBefore);
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(goodsTotal(), 200 + s.direction * 6 * f);
  EXPECT_EQ(StockMoveUnapproveRefusal(s, s.kind + "1"), "");
}

// A rest return whose approval was taken back no longer stands for the rest: the rest is open
// and may be moved, so approved again the return brings its goods into the current stock like
// any return. Kept as a rest return it would close nothing while the units were moved as well.
TEST_P(StockMove, RestReturnApprovedAgainAfterItsCancelIsAnOrdinaryReturn) {
  approved(s.kind + "1", 6);
  const QString ret = CancelStockMoveRest(s, source);
  ASSERT_FALSE(ret.isEmpty());
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    ASSERT_TRUE(UnpostDocument(ret));
    ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  }
  const QString retLines = issue() ? QStringLiteral("tzb_xsthsp") : QStringLiteral("tzb_thsp");
  const QString retHeader = issue() ? QStringLiteral("tzb_xsthd") : QStringLiteral("tzb_thd");
  EXPECT_EQ(Text("select coalesce(th_bz,'') || '/' || coalesce(gl_djh2,'') || '/' || coalesce(id2,0) from " + retLines +
                     " where gl_djh=?",
                 {ret}),
            "//0");
  EXPECT_EQ(Text("select coalesce(th_note,'') from " + retHeader + " where gl_djh=?", {ret}), "");

  const qint64 id = QueryValue("select id from " + retHeader + " where gl_djh=?", {ret}).toLongLong();
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    const QString approvedNo = issue() ? ApproveSalesReturn(id, QStringLiteral("admin"))
                                       : ApprovePurchaseReturn(id, QStringLiteral("admin"));
    ASSERT_FALSE(approvedNo.isEmpty()) << script.texts().join('|').toStdString();
  }
  EXPECT_DOUBLE_EQ(cancelled(), 0);
  EXPECT_DOUBLE_EQ(book(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 2 * f);
  // The rest is moved after all: book and current stock meet again.
  approved(s.kind + "2", 4);
  EXPECT_EQ(closed(), 1);
  EXPECT_DOUBLE_EQ(book(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 6 * f);
  EXPECT_DOUBLE_EQ(goodsTotal(), current());
  EXPECT_TRUE(CheckLedgers(allMoved()).isEmpty()) << CheckLedgers(allMoved()).join('\n').toStdString();
}

// The line check counts what was cancelled as well as what moved.
TEST_P(StockMove, LineCheckLeavesOutTheCancelledRest) {
  approved(s.kind + "1", 2);
  const qint64 link = sourceLine();
  EXPECT_EQ(CheckStockMoveQty(s, link, 8, "100001").refusal, "");
  EXPECT_TRUE(CheckStockMoveQty(s, link, 9, "100001").refusal.contains("不能大于"));
  ASSERT_FALSE(CancelStockMoveRest(s, source).isEmpty());
  for (const double q : {5.0, 1.0, 0.5}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(CheckStockMoveQty(s, link, q, "100001").refusal,
              s.moveWord + QStringLiteral("数量不能大于") + s.srcWord + QStringLiteral("数量！"));
  }
}

// Cancelling the rest changes what the side moves and books an approved return: it needs the
// right of entry and the right to approve such returns, whenever it runs.
TEST_P(StockMove, CancellingTheRestNeedsEntryAndReturnApprovalRights) {
  const auto rights = [&](const QList<int>& granted) {
    QString r(30, QLatin1Char('0'));
    for (int n : granted) r[n - 1] = QLatin1Char('1');
    return r;
  };
  ExecSql("insert into tzb_role (r_sn, r_name) values ('100002', '仓管')");
  Session().CurRoleSn = QStringLiteral("100002");
  struct Case {
    QList<int> granted;
    const char* refusalHas;  // empty: allowed
  };
  const Case cases[] = {
      {{}, "的权限"},
      {{s.rightEnter}, "审核"},
      {{s.rightReturnApprove}, s.direction < 0 ? "商品出库" : "商品入库"},
      {{s.rightEnter, s.rightReturnApprove}, ""},
  };
  for (const Case& c : cases) {
    ExecSql("update tzb_role set " + s.rightModule + "=? where r_sn='100002'", {rights(c.granted)});
    const QString refusal = CancelStockMoveRestRefusal(s);
    SCOPED_TRACE(refusal.toStdString());
    if (*c.refusalHas)
      EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusalHas)));
    else
      EXPECT_EQ(refusal, "");
  }
  Session().CurRoleSn = QStringLiteral("100001");
}

TEST_P(StockMove, SecondCancelOfARestReturnsOnlyWhatReopened) {
  approved(s.kind + "1", 6);
  ASSERT_FALSE(CancelStockMoveRest(s, source).isEmpty());
  // Another line's movement can reopen the document; here a fresh movement of 0 is impossible,
  // so reopen the same line by lowering its cancelled quantity as a partial return cancel would.
  ExecSql("update " + s.srcLines + " set " + s.srcCancelled + "=1 where " + s.srcNo + "=?", {source});
  ExecSql("update " + s.srcHeader + " set " + s.srcClosed + "=0 where " + s.srcNo + "=?", {source});
  const QString ret = CancelStockMoveRest(s, source);
  ASSERT_FALSE(ret.isEmpty());
  const QString retLines = issue() ? QStringLiteral("tzb_xsthsp") : QStringLiteral("tzb_thsp");
  EXPECT_DOUBLE_EQ(Num("select th_sl from " + retLines + " where gl_djh=?", {ret}), 3);
  EXPECT_DOUBLE_EQ(cancelled(), 4);
}

TEST_P(StockMove, SourceWithMovementsCannotBeUnposted) {
  pending(s.kind + "1", 2);
  DialogScript script;
  Session().UnpostResult.clear();
  ASSERT_TRUE(UnpostDocument(source));
  EXPECT_NE(Session().UnpostResult, "ok");
  EXPECT_TRUE(script.lastText().contains(source)) << script.lastText().toStdString();
}

// A sale or receipt whose rest was closed by a return keeps its approval while that return
// stands: taking it back would take the closed rest out of the book stock a second time.
TEST_P(StockMove, SourceWithARestReturnCannotBeUnposted) {
  const QString ret = CancelStockMoveRest(s, source);
  ASSERT_FALSE(ret.isEmpty());
  DialogScript script;
  Session().UnpostResult.clear();
  ASSERT_TRUE(UnpostDocument(source));
  EXPECT_NE(Session().UnpostResult, "ok");
  EXPECT_TRUE(script.lastText().contains(ret)) << script.lastText().toStdString();
  EXPECT_TRUE(CheckLedgers(allMoved()).isEmpty());
}

// The window lets only an operator holding its entry right add, change or take lines; the line
// writers ask it again of the account as it stands when they write, on drafts and pending
// documents alike, and a refused one writes nothing.
TEST_P(StockMove, LineWritersAskTheEntryRightInsideTheWrite) {
  namespace rl = rightslogins;
  pending("D1", 2);
  rl::Create();
  const qint64 line = Num("select id from " + s.lines + " where gl_djh='D1'");
  const auto said = [](const std::function<QString()>& write) { return RefusalOf(write); };
  rl::ExpectTheRightAskedInsideEachWrite(
      s.rightModule, s.rightEnter, "您没有权限进行" + s.caption + "！",
      {{"AddStockMoveLine", [&] { return said([&] { return AddStockMoveLine(s, "D2", sourceLine(), 1, "admin", "2025-01-12"); }); }},
       {"ChangeStockMoveLine (pending)", [&] {
          return said([&] {
            ChangeStockMoveLine(s, TLineScope::Pending("D1"), line, 3, "2025-01-12", "admin");
            return QString();
          });
        }},
       {"AddWholeSourceDoc (pending)", [&] {
          return said([&] {
            AddWholeSourceDoc(s, TLineScope::Pending("D1"), source, "admin");
            return QString();
          });
        }}},
      [] { return DatabaseSnapshot(); });
  EXPECT_EQ(CheckLedgers(LedgerCheckOptions{2, 2, 2, false, false}).join('\n').toStdString(), "");
}

TEST_P(StockMove, ApproverGuardNeedsTheApproversCancelRight) {
  approved(s.kind + "1", 2);
  ExecSql("update " + s.header + " set " + s.checker + "='bob' where gl_djh=?", {s.kind + "1"});
  Session().CurRoleSn = QStringLiteral("100002");
  EXPECT_TRUE(StockMoveUnapproveRefusal(s, s.kind + "1").contains("不允许其他人取消审核"));
  Session().CurRoleSn = QStringLiteral("100001");
  EXPECT_EQ(StockMoveUnapproveRefusal(s, s.kind + "1"), "");
}

// The approver's lock is asked again inside the cancel: an administrator moved to another role
// after the window let him cancel bob's approval overrules no one, and nothing is taken back.
TEST_P(StockMove, TheApproverLockIsAskedAgainInsideTheCancel) {
  namespace rl = rightslogins;
  approved(s.kind + "1", 2);
  ExecSql("update " + s.header + " set " + s.checker + "='bob' where gl_djh=?", {s.kind + "1"});
  rl::Create();
  rl::Login("chief");
  ASSERT_EQ(StockMoveUnapproveRefusal(s, s.kind + "1"), "");
  ExecSql("update tzb_admin set r_sn='900002' where a_name='chief'");
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(UnapproveStockMove(s, s.kind + "1"), "单据：" + s.kind + "1，的审核人：bob\r\n\r\n不允许其他人取消审核！");
  EXPECT_EQ(DatabaseSnapshot(), before);
  ExecSql("update tzb_admin set r_sn='100001' where a_name='chief'");
  EXPECT_EQ(UnapproveStockMove(s, s.kind + "1"), "");
  rl::Logout();
}

TEST_P(StockMove, LineChecksAndWholeDocument) {
  const qint64 link = sourceLine();
  EXPECT_TRUE(CheckStockMoveQty(s, link, 11, "100001").refusal.contains("不能大于"));
  EXPECT_EQ(CheckStockMoveQty(s, link, 0, "100001").refusal, "数量必须大于0！");
  EXPECT_EQ(CheckStockMoveQty(s, link, 10, "100001").refusal, "");
  // Twice the same source line in one document is refused.
  ASSERT_EQ(AddStockMoveLine(s, "D1", link, 3, "admin", "2025-01-12"), "");
  EXPECT_TRUE(AddStockMoveLine(s, "D1", link, 3, "admin", "2025-01-12").contains("不能重复添加"));
  // The whole document replaces the draft by every open rest.
  EXPECT_EQ(AddWholeSourceDoc(s, TLineScope::Draft("D1"), source, "admin"), 1);
  EXPECT_DOUBLE_EQ(StockMoveTotal(s, "D1"), 10);
  EXPECT_DOUBLE_EQ(Num("select " + s.baseQty + " from " + s.lines + " where gl_djh='D1'"), 10 * f);
  // Barcode: the open line of the warehouse with the code.
  ExecSql("update " + s.srcLines + " set g_sptm='6901'");
  EXPECT_EQ(ScanStockMoveBarcode(s, "D2", "6901，x", "100001", "admin"), "");
  EXPECT_TRUE(ScanStockMoveBarcode(s, "D2", "6901", "100001", "admin").contains("不能重复添加"));
  EXPECT_TRUE(ScanStockMoveBarcode(s, "D3", "0000", "100001", "admin").contains("没有找到"));
}

// A stock-in's goods that left since (here by a loss) are checked when its approval is taken
// back, as a sale's goods are: refused inside the cancel where negative stock is forbidden,
// asked where it is allowed. A goods issue's cancel brings its goods back and is never short.
TEST_P(StockMove, ACancelTakingOutWhatLeftSinceIsCheckedAsASale) {
  const QString no = s.kind + "1";
  approved(no, 6);
  if (issue()) {
    EXPECT_EQ(StockMoveUnapproveShortage(s, no), "");
    return;
  }
  const double left = current() - 3 * f;
  posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", left}, {"bs_dj", 2}, {"bs_zje", left * 2},
                                  {"a_name", "admin"}});
  ApproveLossOverflow("BS", posting::InsertRow("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", "100001"}, {"bs_bsrq", "2025-01-13"},
                                                           {"bs_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                      "admin");
  ASSERT_DOUBLE_EQ(current(), 3 * f);
  Session().AllowZeroStockOut = "0";
  EXPECT_EQ(UnapproveStockMove(s, no), QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能出库！"));
  EXPECT_DOUBLE_EQ(current(), 3 * f);
  EXPECT_EQ(Text("select " + s.status + " from " + s.header + " where gl_djh=?", {no}), "1");
  Session().AllowZeroStockOut = "1";
  EXPECT_TRUE(StockMoveUnapproveShortage(s, no).endsWith(QStringLiteral("是否继续？")));
  // With the loss taken back the cancel goes through.
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    ASSERT_TRUE(UnpostDocument("BS1"));
    ASSERT_EQ(Session().UnpostResult, "ok");
  }
  Session().AllowZeroStockOut = "0";
  EXPECT_EQ(StockMoveUnapproveShortage(s, no), "");
  EXPECT_EQ(UnapproveStockMove(s, no), "");
  EXPECT_DOUBLE_EQ(current(), 200);
  LedgerCheckOptions o;
  o.allIssued = false;
  EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
}

// A staged row the line writer refuses (its source line gone) refuses the whole transfer with
// the row's message: no line written, the staging kept for the operator to mend.
TEST_P(StockMove, ARefusedStagedRowRefusesTheWholeTransfer) {
  ASSERT_EQ(StageStockMoveLine(s, "D1", sourceLine(), 2, "2025-02-01"), StockMoveStage::Added);
  ExecSql("insert into tzb_tempspxf2 (g_sn, ts_sl, a_name, id3) values ('G1', 1, 'admin', ?)", {sourceLine() + 1000});
  const QString before = DatabaseSnapshot();
  QString refusal;
  try {
    TransferStockMoveStaging(s, TLineScope::Draft("D1"), "admin");
  } catch (const AppError& e) {
    refusal = e.message();
  }
  EXPECT_EQ(refusal, "没有找到该商品！");
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// A header naming a warehouse or clerk that does not exist is not saved.
TEST_P(StockMove, AHeaderOfAnUnknownWarehouseOrClerkIsNotSaved) {
  ASSERT_EQ(AddStockMoveLine(s, "D1", sourceLine(), 1, "admin", "2025-01-12"), "");
  const QString partner = issue() ? "K1" : "S1";
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(SaveStockMoveHeader(s, {"D1", "NOPE", partner, "100001", "2025-01-12", {}}, "admin"),
            "该仓库不存在，可能已被其他操作员删除！");
  EXPECT_EQ(SaveStockMoveHeader(s, {"D1", "100001", partner, "NOPE", "2025-01-12", {}}, "admin"),
            "该经办人不存在，可能已被其他操作员删除！");
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(SaveStockMoveHeader(s, {"D1", "100001", partner, "100001", "2025-01-12", {}}, "admin"), "");
}

// A movement acts only on lines its source holds in its own warehouse: a line of another
// warehouse's source (a picker of that warehouse, another workstation) or one whose goods is not
// its source line's is refused at approval and nothing moves; the books stay sound.
TEST_P(StockMove, ALineItsSourceDoesNotHoldInItsWarehouseIsRefused) {
  db.addWarehouse("100002", "二号仓");
  db.addGoods("G2", "螺母", 5);
  db.openingStock("G1", "100002", "2025-01-01", 50, 5);
  const QString second = secondSource("100002");
  const qint64 otherLine = Num("select id2 from " + s.srcLines + " where " + s.srcNo + "=?", {second});
  QString no;
  const struct {
    const char* what;
    std::function<void()> plant;
    QString refusal;
  } cases[] = {
      {"a line of another warehouse's source",
       [&] { ASSERT_EQ(AddStockMoveLine(s, no, otherLine, 1, "admin", "2025-01-12"), ""); },
       s.srcKindName + "【" + second + "】的仓库不是本" + s.docWord + "的仓库，不能" + s.moveWord + "，请检查！"},
      {"a line whose goods is not its source line's",
       [&] { ExecSql("update " + s.lines + " set g_sn='G2' where gl_djh=?", {no}); },
       s.srcKindName + "【" + source + "】中没有该行商品【G2】，不能" + s.moveWord + "，请检查！"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    no = s.kind + QString::number(++n);
    pending(no, 2);
    c.plant();
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(ApproveStockMove(s, no, "admin"), c.refusal);
    EXPECT_EQ(DatabaseSnapshot(), before);
    LedgerCheckOptions o;
    o.allIssued = false;
    EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
    DeletePendingStockMove(s, no);
  }
  approved(s.kind + "9", 2);
  EXPECT_DOUBLE_EQ(current(), 200 + s.direction * 2 * f);
}

INSTANTIATE_TEST_SUITE_P(Sides, StockMove,
                         ::testing::Values(Side{"Issue", GoodsIssueSide, 1}, Side{"IssueInDozens", GoodsIssueSide, 12},
                                           Side{"StockIn", StockInSide, 1}, Side{"StockInInDozens", StockInSide, 6}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(StockMoveIssue, WholeSaleIsRefusedWhenStockIsShort) {
  PostingDb db;
  Session().GoodsIssueEnabled = QStringLiteral("1");
  Session().CurOperatorName = QStringLiteral("admin");
  db.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 5);
  db.addCustomer(QStringLiteral("K1"), QStringLiteral("甲公司"));
  db.openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 10, 5);
  DocHead h;
  h.no = QStringLiteral("XS1");
  h.date = QStringLiteral("2025-01-10");
  h.partner = QStringLiteral("K1");
  Session().AllowZeroStockOut = QStringLiteral("1");
  ApproveSalesDoc(db.saveSale(h, {{QStringLiteral("G1"), 2, 8, 6, 5, {}, 0}}), QStringLiteral("admin"));
  EXPECT_EQ(WholeSourceShortGoods(GoodsIssueSide(), QStringLiteral("XS1")), "G1");  // 12 > 10
  EXPECT_EQ(WholeSourceShortGoods(StockInSide(), QStringLiteral("XS1")), "");
}

// A whole return of a sale under goods issue: what the sale never issued never left the
// warehouse, so it returns to the book stock only and the sale stops offering it for issue;
// what was issued comes back into the current stock. Cancelling the return undoes both.
TEST(StockMoveIssue, WholeReturnTakesBackTheUnissuedRestOnlyInTheBooks) {
  const struct {
    double factor, issued;
  } cases[] = {{1, 0}, {1, 6}, {12, 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << k.factor << ", issued " << k.issued);
    PostingDb db;
    const TStockMoveSide& s = GoodsIssueSide();
    SeedAwaitingSource(db, s, QStringLiteral("2025-01-10"), k.factor, 200);
    const LedgerCheckOptions withIssue{2, 2, 2, false, false};
    const auto current = [] { return Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); };
    const auto book = [] { return Num("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); };
    const auto sale = [](const char* column) { return Num(QStringLiteral("select %1 from tzb_lsxsd where gl_djh='XS1'").arg(column)); };
    const auto saleLine = [](const char* column) {
      return Num(QStringLiteral("select %1 from tzb_lsxssp where gl_djh='XS1'").arg(column));
    };
    const qint64 link = qint64(saleLine("id2"));
    if (k.issued > 0) {
      PendingMove(s, "CK1", link, k.issued);
      ASSERT_EQ(ApproveStockMove(s, "CK1", "admin"), "");
    }
    ASSERT_EQ(CheckLedgers(withIssue).join('\n').toStdString(), "");

    DocHead h;
    h.no = QStringLiteral("XT1");
    h.date = QStringLiteral("2025-01-15");
    h.partner = QStringLiteral("K1");
    h.due = -80;
    ApproveSalesReturn(db.saveSalesReturn(h, {{"G1", 10, 8, k.factor, 5, {}, -1, "XS1", link}}), "admin");
    EXPECT_DOUBLE_EQ(current(), 200);
    EXPECT_DOUBLE_EQ(book(), 200);
    EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), 200);
    EXPECT_DOUBLE_EQ(saleLine("ls_qxsl"), 10 - k.issued);
    EXPECT_EQ(sale("ls_crk"), 1);
    EXPECT_EQ(AddWholeSourceDoc(s, TLineScope::Draft("CK2"), "XS1", "admin"), 0);  // nothing left to issue
    EXPECT_EQ(CheckLedgers(withIssue).join('\n').toStdString(), "");
    // Issued goods that came back cannot be taken back from the issue as well.
    if (k.issued > 0) EXPECT_TRUE(StockMoveUnapproveRefusal(s, "CK1").contains("XT1"));

    {
      DialogScript d;
      d.answer(MsgResult::Yes);
      Session().UnpostResult.clear();
      ASSERT_TRUE(UnpostDocument("XT1"));
      ASSERT_EQ(Session().UnpostResult, "ok") << d.texts().join('|').toStdString();
    }
    EXPECT_DOUBLE_EQ(current(), 200 - k.issued * k.factor);
    EXPECT_DOUBLE_EQ(book(), 200 - 10 * k.factor);
    EXPECT_DOUBLE_EQ(saleLine("ls_qxsl"), 0);
    EXPECT_EQ(sale("ls_crk"), 0);
    EXPECT_EQ(CheckLedgers(withIssue).join('\n').toStdString(), "");
    if (k.issued > 0) EXPECT_EQ(StockMoveUnapproveRefusal(s, "CK1"), "");

    // The walk sees a stored open rest or a current stock that the lines do not explain.
    ExecSql("update tzb_lsxssp set ls_qxsl=1 where gl_djh='XS1'");
    EXPECT_FALSE(CheckLedgers(withIssue).isEmpty());
    ExecSql("update tzb_lsxssp set ls_qxsl=0 where gl_djh='XS1'");
    ExecSql("update tzb_kcsp set kc_sl=kc_sl+1 where g_sn='G1'");
    EXPECT_FALSE(CheckLedgers(withIssue).isEmpty());
  }
}

// The unissued goods of a sale wait in the sale's warehouse: a return of its lines into another
// warehouse brings goods there in full and leaves the rest open, to be issued where it waits.
TEST(StockMoveIssue, AReturnIntoAnotherWarehouseLeavesTheUnissuedRestOpen) {
  PostingDb db;
  const TStockMoveSide& s = GoodsIssueSide();
  SeedAwaitingSource(db, s, QStringLiteral("2025-01-10"), 1, 200);
  db.addWarehouse("100002", "二号仓");
  const qint64 link = qint64(Num("select id2 from tzb_lsxssp where gl_djh='XS1'"));
  DocHead h;
  h.no = QStringLiteral("XT1");
  h.date = QStringLiteral("2025-01-15");
  h.partner = QStringLiteral("K1");
  h.warehouse = QStringLiteral("100002");
  h.due = -32;
  ASSERT_EQ(ApproveSalesReturn(db.saveSalesReturn(h, {{"G1", 4, 8, 1, 5, {}, -1, "XS1", link}}), "admin"), "XT1");
  EXPECT_DOUBLE_EQ(Num("select ls_qxsl from tzb_lsxssp where gl_djh='XS1'"), 0);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100002'"), 4);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn='100002'"), 4);
  const LedgerCheckOptions withIssue{2, 2, 2, false, false};
  EXPECT_EQ(CheckLedgers(withIssue).join('\n').toStdString(), "");
  // The rest is still issued from the sale's warehouse.
  ASSERT_EQ(AddWholeSourceDoc(s, TLineScope::Draft("CK1"), "XS1", "admin"), 1);
  ASSERT_EQ(SaveStockMoveHeader(s, {"CK1", "100001", "K1", "100001", "2025-01-16", {}}, "admin"), "");
  ASSERT_EQ(ApproveStockMove(s, "CK1", "admin"), "");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 190);
  EXPECT_EQ(CheckLedgers(withIssue).join('\n').toStdString(), "");
}

// The purchase twin: a return against a receipt not wholly stocked in gives back first what never
// came in (book stock only, the receipt stops offering it for stock-in); the stocked part leaves
// the current stock. Into another warehouse the return takes real goods and the rest stays open.
// Cancelling the return, after a restart, reopens the rest; so it does for a return dated before
// its receipt.
TEST(StockMoveStockIn, ReturnTakesBackTheUnstockedRestOnlyInTheBooks) {
  const struct {
    double factor, stocked;
    bool otherWarehouse;
    const char* date;
  } cases[] = {{1, 0, false, "2025-01-15"}, {1, 6, false, "2025-01-15"}, {6, 6, false, "2025-01-15"},
               {1, 6, true, "2025-01-15"},  {1, 0, false, "2025-01-05"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << k.factor << ", stocked " << k.stocked << ", other " << k.otherWarehouse
                                    << ", dated " << k.date);
    PostingDb db;
    ProgramRestarts restarts(db.dm());
    const TStockMoveSide& s = StockInSide();
    SeedAwaitingSource(db, s, QStringLiteral("2025-01-10"), k.factor, 200);
    db.addWarehouse("100002", "二号仓");
    db.openingStock(QStringLiteral("G1"), QStringLiteral("100002"), QStringLiteral("2025-01-01"), 100, 5);
    const LedgerCheckOptions withStockIn{2, 2, 2, false, false};
    const QString wh = k.otherWarehouse ? QStringLiteral("100002") : QStringLiteral("100001");
    const auto current = [&] { return Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {wh}); };
    const auto book = [&] { return Num("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn=?", {wh}); };
    const auto line = [](const char* column) { return Num(QStringLiteral("select %1 from tzb_jhsp where j_sn='CJ1'").arg(column)); };
    const qint64 link = qint64(line("id2"));
    if (k.stocked > 0) {
      PendingMove(s, "RK1", link, k.stocked);
      ASSERT_EQ(ApproveStockMove(s, "RK1", "admin"), "");
    }
    ASSERT_EQ(CheckLedgers(withStockIn).join('\n').toStdString(), "");
    const double current0 = current(), book0 = book();

    DocHead h;
    h.no = QStringLiteral("CT1");
    h.date = QString::fromLatin1(k.date);
    h.partner = QStringLiteral("S1");
    h.warehouse = wh;
    h.due = -80;
    ASSERT_EQ(ApprovePurchaseReturn(db.savePurchaseReturn(h, {{"G1", 10, 8, k.factor, 5, {}, -1, "CJ1", link}}), "admin"),
              "CT1");
    const double unstocked = k.otherWarehouse ? 0 : 10 - k.stocked;
    EXPECT_DOUBLE_EQ(book(), book0 - 10 * k.factor);
    EXPECT_DOUBLE_EQ(current(), current0 - (10 - unstocked) * k.factor);
    EXPECT_DOUBLE_EQ(line("jh_qxsl"), unstocked);
    EXPECT_EQ(Num("select j_crk from tzb_jhd where j_sn='CJ1'"), k.otherWarehouse ? 0 : 1);
    EXPECT_EQ(CheckLedgers(withStockIn).join('\n').toStdString(), "");
    if (k.stocked > 0 && !k.otherWarehouse) EXPECT_TRUE(StockMoveUnapproveRefusal(s, "RK1").contains("CT1"));

    restarts.restart();
    {
      DialogScript d;
      d.answer(MsgResult::Yes);
      Session().UnpostResult.clear();
      ASSERT_TRUE(UnpostDocument("CT1"));
      ASSERT_EQ(Session().UnpostResult, "ok") << d.texts().join('|').toStdString();
    }
    EXPECT_DOUBLE_EQ(current(), current0);
    EXPECT_DOUBLE_EQ(book(), book0);
    EXPECT_DOUBLE_EQ(line("jh_qxsl"), 0);
    EXPECT_EQ(Num("select j_crk from tzb_jhd where j_sn='CJ1'"), 0);
    EXPECT_EQ(CheckLedgers(withStockIn).join('\n').toStdString(), "");
  }
}

}  // namespace

namespace {

TEST_P(StockMove, ListsFollowTheOpenLines) {
  TStockMoveFilter f;
  f.from = QStringLiteral("2025-01-01");
  f.to = QStringLiteral("2025-12-31");
  const auto count = [](const TSql& q) {
    TQuery r;
    OpenQuery(r, q.sql, q.params);
    return int(r.rows().size());
  };
  EXPECT_EQ(count(AwaitingSourcesSql(s, f)), 1);
  f.key = issue() ? QStringLiteral("甲") : QStringLiteral("乙");
  EXPECT_EQ(count(AwaitingSourcesSql(s, f)), 1);
  f.key = QStringLiteral("无此");
  EXPECT_EQ(count(AwaitingSourcesSql(s, f)), 0);
  f.key.clear();

  pending(s.kind + "1", 4);
  EXPECT_EQ(count(PendingStockMovesSql(s, {})), 1);
  // Deleting the last line of a pending document deletes the document.
  EXPECT_TRUE(DeleteStockMoveLine(s, s.kind + "1", qint64(Num("select id from " + s.lines))));
  EXPECT_EQ(count(PendingStockMovesSql(s, {})), 0);

  approved(s.kind + "2", 4);
  f.from = QStringLiteral("2025-01-01");
  f.to = QStringLiteral("2025-12-31");
  EXPECT_EQ(count(StockMoveDocumentsSql(s, f)), 1);
  EXPECT_EQ(count(StockMoveDetailsSql(s, f)), 1);
  TQuery sum;
  const TSql q = StockMoveSummarySql(s, f);
  OpenQuery(sum, q.sql, q.params);
  ASSERT_EQ(sum.rows().size(), 1u);
  EXPECT_DOUBLE_EQ(sum.num("moved"), 4);
  EXPECT_DOUBLE_EQ(sum.num("src_qty"), 10);
  f.goodsKey = QStringLiteral("螺母");
  EXPECT_EQ(count(StockMoveSummarySql(s, f)), 0);

  approved(s.kind + "3", 6);
  f.goodsKey.clear();
  EXPECT_EQ(count(AwaitingSourcesSql(s, f)), 0);
}

TEST(StockMoveSwitch, ReceiptsStayConsistentWhenStockInIsSwitchedOffAndOn) {
  PostingDb db;
  TSessionState& ss = Session();
  ss.CurOperatorName = QStringLiteral("admin");
  ss.CurRoleSn = QStringLiteral("100001");
  db.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 5);
  db.addSupplier(QStringLiteral("S1"), QStringLiteral("乙工厂"));
  const auto receipt = [&](const QString& no, double issued) {
    DocHead h;
    h.no = no;
    h.date = QStringLiteral("2025-01-10");
    h.partner = QStringLiteral("S1");
    h.due = 60;
    ApprovePurchaseReceipt(db.saveReceipt(h, {{QStringLiteral("G1"), 10, 6, 1, 0, {}, issued}}), QStringLiteral("admin"));
  };
  ss.GoodsReceiptEnabled = QStringLiteral("1");
  receipt(QStringLiteral("CJ1"), 0);
  ss.GoodsReceiptEnabled = QStringLiteral("0");
  receipt(QStringLiteral("CJ2"), -1);  // stocked in at once
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 10);
  ss.GoodsReceiptEnabled = QStringLiteral("1");
  const TStockMoveSide& s = StockInSide();
  ASSERT_EQ(AddWholeSourceDoc(s, TLineScope::Draft("RK1"), QStringLiteral("CJ1"), QStringLiteral("admin")), 1);
  // The receipt stocked in at once offers nothing.
  EXPECT_EQ(AddWholeSourceDoc(s, TLineScope::Draft("RK2"), QStringLiteral("CJ2"), QStringLiteral("admin")), 0);
  TStockMoveHeader h{QStringLiteral("RK1"), QStringLiteral("100001"), QStringLiteral("S1"), QStringLiteral("100001"),
                     QStringLiteral("2025-01-12"), {}};
  ASSERT_EQ(SaveStockMoveHeader(s, h, QStringLiteral("admin")), "");
  ASSERT_EQ(ApproveStockMove(s, QStringLiteral("RK1"), QStringLiteral("admin")), "");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 20);
  const QStringList problems = CheckLedgers(LedgerCheckOptions{2, 2, 2, true, false});
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace

#include "document/stockmoveprint.h"
#include "platform/report.h"
#include "print/printdoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

TEST_P(StockMove, PrintsTheDraftAndTheSavedDocument) {
  ASSERT_TRUE(InstallStockMoveTemplates(s));
  const QString partner = issue() ? QStringLiteral("kh") : QStringLiteral("ghs");

  ASSERT_EQ(AddStockMoveLine(s, "D1", sourceLine(), 3, "admin", "2025-01-12"), "");
  const TStockMoveEntryPrint e{issue() ? "K1" : "S1", {}, "主仓库", "2025-01-12", "草稿", "张三"};
  TPrintVars draft = StockMovePrintVars(s, "D1", &e);
  EXPECT_EQ(draft.value(partner + "Name"), issue() ? "甲公司" : "乙工厂");
  EXPECT_EQ(draft.value("chkName"), "");
  EXPECT_EQ(draft.value("Note"), "草稿");

  approved(s.kind + "1", 4);
  TPrintVars saved = StockMovePrintVars(s, s.kind + "1", nullptr);
  EXPECT_EQ(saved.value("chkName"), "admin");
  EXPECT_EQ(saved.value("jhDate"), "2025-01-12");
  EXPECT_EQ(saved.value("Note"), "备注");
  TReport report;
  PrepareStockMovePrint(report, s, s.kind + "1", nullptr);
  ASSERT_EQ(F_DataModule->Q_GoodsPrin.rows().size(), 1u);
  EXPECT_DOUBLE_EQ(F_DataModule->Q_GoodsPrin.num("qty"), 4);
  // One file per parameter: ctest runs the parameters of one kind side by side.
  const QString param = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).section('/', -1);
  const QString pdf = QCoreApplication::applicationDirPath() + "/../artifacts/print_" + s.kind + "_" + param + ".pdf";
  QDir().mkpath(QFileInfo(pdf).absolutePath());
  report.exportPdf(pdf);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  F_DataModule->Q_GoodsPrin.close();

  // Every list of the window prints through its own template.
  TStockMoveFilter f;
  f.from = QStringLiteral("2025-01-01");
  f.to = QStringLiteral("2025-12-31");
  const struct {
    const char* list;
    TSql sql;
  } lists[] = {{"dsh", PendingStockMovesSql(s, {})},
               {"djb", StockMoveDocumentsSql(s, f)},
               {"hzb", StockMoveSummarySql(s, f)},
               {"mxb", StockMoveDetailsSql(s, f)}};
  for (const auto& l : lists) {
    TQuery q;
    OpenQuery(q, l.sql.sql, l.sql.params);
    QStringList fields;
    for (int i = 0; i < q.fieldCount(); ++i) fields << q.fieldName(i);
    TReport r;
    PrepareStockMoveListPrint(r, s, l.list, fields, q.rows(), f.from, f.to);
    const QString listPdf = QFileInfo(pdf).absolutePath() + "/print_" + s.kind + l.list + "_" + param + ".pdf";
    r.exportPdf(listPdf);
    EXPECT_GT(QFileInfo(listPdf).size(), 0) << l.list;
  }
}

}  // namespace

#include "ledger/postingutil.h"

#include <stdexcept>

namespace {

// A failure while the return of a cancelled rest is posted takes the whole cancel back: the
// source lines stay open and no return is left behind.
TEST_P(StockMove, AnInterruptedApprovalLeavesTheDocumentPending) {
  pending(s.kind + "1", 6);
  const QString before = DatabaseSnapshot();
  posting::SetCheckpointHook([](const char* step) {
    if (QByteArray(step) == "stockmove.line") throw std::runtime_error("power cut");
  });
  EXPECT_THROW(ApproveStockMove(s, s.kind + "1", "admin"), std::exception);
  posting::SetCheckpointHook({});
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(Text("select " + s.status + " from " + s.header + " where gl_djh=?", {s.kind + "1"}), "0");
}

TEST_P(StockMove, CancellingTheRestIsOneTransaction) {
  approved(s.kind + "1", 6);
  const QString before = DatabaseSnapshot();
  posting::SetCheckpointHook([](const char* step) {
    if (QByteArray(step).endsWith(".ledger")) throw std::runtime_error("disk full");
  });
  EXPECT_THROW(CancelStockMoveRest(s, source), std::exception);
  posting::SetCheckpointHook({});
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(cancelled(), 0);
}

}  // namespace

namespace {

// A picker's staging: the base quantity follows the unit, a source line is staged once and
// never for a document that has it already, and the transfer writes the operator's rows only.
TEST_P(StockMove, StagedLinesWaitForTheTransfer) {
  const qint64 link = sourceLine();
  ASSERT_EQ(StageStockMoveLine(s, "D1", link, 2, "2025-02-01"), StockMoveStage::Added);
  EXPECT_DOUBLE_EQ(Num("select ts_zsl from tzb_tempspxf2"), 2 * f);
  EXPECT_EQ(StageStockMoveLine(s, "D1", link, 1, "2025-02-01"), StockMoveStage::AlreadyAdded);
  EXPECT_EQ(StageStockMoveLine(s, "D1", link + 1000, 1, "2025-02-01"), StockMoveStage::NotFound);
  ChangeStagedStockMoveLine(s, qint64(Num("select id from tzb_tempspxf2")), 3, "2025-02-03");
  EXPECT_DOUBLE_EQ(Num("select ts_zsl from tzb_tempspxf2"), 3 * f);
  ExecSql("insert into tzb_tempspxf2 (g_sn, ts_sl, a_name, id3) values ('G1', 5, 'other', ?)", {link});

  EXPECT_EQ(TransferStockMoveStaging(s, TLineScope::Draft("D1"), "owner"), 1);
  EXPECT_DOUBLE_EQ(Num("select " + s.qty + " from " + s.lines + " where gl_djh='D1'"), 3);
  EXPECT_DOUBLE_EQ(Num("select " + s.baseQty + " from " + s.lines + " where gl_djh='D1'"), 3 * f);
  EXPECT_EQ(Text("select a_name || '/' || t_jhrq || '/' || " + s.sourceRef + " from " + s.lines), "owner/2025-02-03/" + source);
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2 where a_name='admin'"), 0);
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2 where a_name='other'"), 1);
  EXPECT_EQ(StageStockMoveLine(s, "D1", link, 1, "2025-02-01"), StockMoveStage::AlreadyAdded);
  EXPECT_EQ(StageStockMoveLine(s, "D2", link, 1, "2025-02-01"), StockMoveStage::Added);
}

// The lines under a summary row: that goods item's approved lines within the filter, whatever
// the goods key says.
TEST_P(StockMove, SummaryGoodsLinesFollowTheFilter) {
  approved(s.kind + "1", 4);
  approved(s.kind + "2", 3);
  pending(s.kind + "3", 1);
  TStockMoveFilter flt;
  flt.from = QStringLiteral("2025-01-01");
  flt.to = QStringLiteral("2025-12-31");
  flt.goodsKey = QStringLiteral("无此");
  const auto numbers = [](const TSql& q) {
    TQuery r;
    OpenQuery(r, q.sql, q.params);
    QStringList out;
    for (; !r.eof(); r.next()) out << r.text("gl_djh") + ":" + QString::number(r.num("qty"));
    return out.join(',');
  };
  EXPECT_EQ(numbers(StockMoveGoodsLinesSql(s, flt, "G1")), s.kind + "1:4," + s.kind + "2:3");
  EXPECT_EQ(numbers(StockMoveGoodsLinesSql(s, flt, "G2")), "");
  flt.to = QStringLiteral("2025-01-11");
  EXPECT_EQ(numbers(StockMoveGoodsLinesSql(s, flt, "G1")), "");
}

}  // namespace
