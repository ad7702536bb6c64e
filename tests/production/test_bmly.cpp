// Department requisitions, returns and scrap: approval and cancel round trips (FIFO off and
// on), the outstanding quantity a return may take, returns in a box unit, the write-off of
// what a department keeps, the kit issue, the base-unit stock check and the draft commands.
#include "common/statementtrace.h"
#include "base/datamodule.h"
#include "common/rightslogins.h"
#include "base/rights.h"
#include "base/session.h"
#include "common/onnextwrite.h"
#include "document/barcode.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "ledger/ledgercheck.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/requisitionpost.h"
#include "ledger/stockpost.h"
#include "ledger/tzbsync.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "platform/workkey.h"
#include "prodfixture.h"
#include "production/bmlylogic.h"

#include <gtest/gtest.h>

namespace bmlytest {

const QString kWh = QStringLiteral("100001");
const QString kDept = QStringLiteral("100002");
const QString kDay = QStringLiteral("2025-03-10");

struct BmLine {
  QString goods;
  double qty;
  double cost;
  double factor = 1;
  qint64 source = 0;  // return: the requisition line
  QString sourceNo;
};

// Draft lines as the dialogs write them, then the window's save (left pending).
QString SaveBm(const QString& no, const QList<BmLine>& lines, bool isReturn, const QString& op = "admin") {
  for (const BmLine& l : lines)
    ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, dw_name, a_name, "
            "gl_djh2, id2, ly_hhsl, ly_qxsl) values (?,?,?,?,?,?,?,?,'个',?,?,?,0,0)",
            {no, l.goods, l.qty, l.cost, l.qty * l.cost, isReturn ? -1 : 1, l.factor, l.qty * l.factor, op,
             l.sourceNo, l.source ? QVariant(l.source) : QVariant()});
  Session().ApproveOnSave = "0";
  DialogScript s;
  s.answer(MsgResult::Yes);
  TBmlyInput in{no, kDay, kWh, kDept, "100001", "备注"};
  const TSaveResult r = isReturn ? SaveDeptReturn(in) : SaveRequisition(in);
  EXPECT_TRUE(r.saved) << s.lastText().toStdString();
  return r.number;
}

ApproveOutcome Approve(const QString& no, QString* shown = nullptr) {
  DialogScript s;
  const ApproveOutcome o = ApproveOne(BmlySpecOf(no), no);
  if (shown) *shown = s.lastText();
  return o;
}

bool Cancel(const QString& no, QString* shown = nullptr) {
  DialogScript s;
  s.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  if (no.startsWith("LY"))
    UnpostRequisition(no);
  else if (no.startsWith("LF"))
    EXPECT_TRUE(UnpostDocument(no)) << "the query window cancels a scrap by its number";
  else
    UnpostRequisitionReturn(no);
  if (shown) *shown = s.lastText();
  return Session().UnpostResult == "ok";
}

qint64 LineId(const QString& no, const QString& goods) {
  return qint64(Num("select id from tzb_bmlysp where gl_djh=? and g_sn=? order by id limit 1", {no, goods}));
}

QString Books() {
  QString out;
  const char* sql[] = {
      "select g_sn, ck_sn, round(kc_sl,6), round(kc_zsl,6) from tzb_kcsp where kc_sl<>0 or kc_zsl<>0 order by g_sn, ck_sn",
      "select g_sn, round(g_kc,6) from tzb_goods order by g_sn",
      "select js_rq, ck_sn, round(js_sl,6), round(js_zje,6) from tzb_kcjs order by id",
      "select gl_flag, gl_djh, g_sn, gl_sl, round(gl_kc,6), round(gl_pjjj,6) from tzb_goodslist order by id",
      "select gl_djh, g_sn, gl_sl, round(gl_sysl,6) from tzb_rklist order by id",
      "select gl_djh, g_sn, gl_sl from tzb_cklist order by id",
      "select id, round(coalesce(ly_hhsl,0),6), round(coalesce(ly_qxsl,0),6) from tzb_bmlysp where ly_flag=1 order by id"};
  for (const char* s : sql) {
    TQuery q;
    OpenQuery(q, QString::fromLatin1(s));
    for (const QVariantList& r : q.rows()) {
      QStringList cells;
      for (const QVariant& v : r) cells << v.toString();
      out += cells.join(',') + ";";
    }
    out += "\n";
  }
  return out;
}

class BmlyTest : public ::testing::TestWithParam<bool> {
protected:
  ProductionDb db;
  bool fifo = false;
  void SetUp() override {
    fifo = GetParam();
    TSessionState& s = Session();
    s.CostMethod = fifo ? "1" : "0";
    s.AllowZeroStockOut = "0";
    s.ExtraUnitsEnabled = "0";
    s.TotalsDecimalsOn = "0";
    db.openingStock("M1", kWh, "2025-01-01", 100, 10);
    db.openingStock("M2", kWh, "2025-01-01", 50, 1);
    ExecSql("update tzb_goods set g_pjjj=10 where g_sn='M1'");
    ExecSql("update tzb_goods set g_pjjj=1 where g_sn='M2'");
    EnsureMonthStockRows("2025-03");
  }
  void expectClean() {
    LedgerCheckOptions o;
    o.fifo = fifo;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
  }
};

TEST_P(BmlyTest, RequisitionAndReturnRoundTripTheBooks) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}, {"M2", 5, 1}, {"M1", 2, 10}}, false);
  const QString before = Books();
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  // Two lines of one goods: two rows, two decreases.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 88);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 88);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='M1'"), 88);
  EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh=? and gl_flag='ly' and g_sn='M1'", {ly}), 2);
  EXPECT_EQ(Text("select ghs_name from tzb_goodslist where gl_djh=? order by id limit 1", {ly}), "生产部");
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn=?", {kWh}), 133);
  if (fifo) EXPECT_DOUBLE_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_djh=?", {ly}), 17);
  expectClean();

  const qint64 line = LineId(ly, "M1");
  const QString lt = SaveBm("LT250310001", {{"M1", 4, 10, 1, line, ly}}, true);
  EXPECT_DOUBLE_EQ(Num("select ly_zje from tzb_bmlyd where gl_djh=?", {lt}), -40);
  const QString afterLy = Books();
  ASSERT_EQ(Approve(lt), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 92);
  EXPECT_DOUBLE_EQ(Num("select ly_hhsl from tzb_bmlysp where id=?", {line}), 4);
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where gl_djh=?", {lt}), -4);
  EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_goodslist where gl_djh=?", {lt}), 4);
  if (fifo) EXPECT_DOUBLE_EQ(Num("select gl_sysl from tzb_rklist where gl_djh=?", {lt}), 4);
  expectClean();

  // The requisition cannot be cancelled while the return stands: it would come back with 0 returned.
  QString shown;
  EXPECT_FALSE(Cancel(ly, &shown));
  EXPECT_TRUE(shown.contains(lt)) << shown.toStdString();

  ASSERT_TRUE(Cancel(lt));
  EXPECT_EQ(Books(), afterLy);
  expectClean();
  ASSERT_TRUE(Cancel(ly));
  EXPECT_EQ(Books(), before);
  expectClean();
  // Approving again starts from the same books.
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  expectClean();
}

// Between the cancel's question and its transaction another operator requisitions the stock
// that the return brought back: with negative stock forbidden the cancel refuses inside its
// transaction and writes nothing.
TEST_P(BmlyTest, AReturnsCancelChecksStockAgainInsideItsTransaction) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const QString lt = SaveBm("LT250310001", {{"M1", 4, 10, 1, LineId(ly, "M1"), ly}}, true);
  ASSERT_EQ(Approve(lt), ApproveOutcome::Approved);
  const double rest = Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh});
  const QString other = SaveBm("LY250310002", {{"M1", rest, 10}}, false);
  bool taken = false;
  posting::SetCheckpointHook([&](const char* step) {
    if (taken || QLatin1String(step) != QLatin1String("unpost.begin")) return;
    taken = true;
    EXPECT_EQ(Approve(other), ApproveOutcome::Approved);
  });
  const QString before = Books();
  QString shown;
  EXPECT_FALSE(Cancel(lt, &shown));
  posting::SetCheckpointHook({});
  ASSERT_TRUE(taken);
  // FIFO: the other requisition took the return's layers; average: the stock is short.
  EXPECT_TRUE(shown.contains(fifo ? other : QStringLiteral("“M1”"))) << shown.toStdString();
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 0);
  EXPECT_GT(Num("select count(*) from tzb_goodslist where gl_djh=?", {lt}), 0);
  expectClean();
  // With the other requisition cancelled the return is cancelled as before.
  ASSERT_TRUE(Cancel(other));
  EXPECT_EQ(Books(), before);
  EXPECT_TRUE(Cancel(lt));
  expectClean();
}

TEST_P(BmlyTest, AReturnTakesNoMoreThanIsOutstanding) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const qint64 line = LineId(ly, "M1");
  ASSERT_EQ(Approve(SaveBm("LT250310001", {{"M1", 4, 10, 1, line, ly}}, true)), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(ReturnOutstanding(line), 6);

  struct Case {
    double qty;
    QString refusal;
  } cases[] = {{6.5, kBmthOverOutstanding}, {0, kBmlyQtyRefusal}, {-1, kBmlyQtyRefusal}, {6, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qty);
    ClearOperatorTemp();
    TBmthLineInput in;
    in.sourceLine = line;
    in.qty = c.qty;
    in.cost = 10;
    EXPECT_EQ(SetReturnLine(in), c.refusal);
    EXPECT_EQ(Num("select count(*) from tzb_tempspxf2 where a_name='admin'"), c.refusal.isEmpty() ? 1 : 0);
  }
  // Two pending returns of 4 each against the 6 left: the first goes, the second is refused.
  const QString a = SaveBm("LT250310002", {{"M1", 4, 10, 1, line, ly}}, true);
  const QString b = SaveBm("LT250310003", {{"M1", 4, 10, 1, line, ly}}, true);
  ASSERT_EQ(Approve(a), ApproveOutcome::Approved);
  const QString books = Books();
  QString shown;
  EXPECT_EQ(Approve(b, &shown), ApproveOutcome::Failed);
  EXPECT_TRUE(shown.contains("剩余")) << shown.toStdString();
  EXPECT_EQ(Books(), books);
  EXPECT_EQ(Num("select ly_status from tzb_bmlyd where gl_djh=?", {b}), 0);
  EXPECT_DOUBLE_EQ(Num("select ly_hhsl from tzb_bmlysp where id=?", {line}), 8);
  expectClean();
  // A line of other goods than the requisition line it names brings back nothing of it.
  const QString other = SaveBm("LT250310004", {{"M2", 1, 1, 1, line, ly}}, true);
  const QString before = Books();
  EXPECT_EQ(Approve(other, &shown), ApproveOutcome::Failed);
  EXPECT_TRUE(shown.contains("不存在或未审核")) << shown.toStdString();
  EXPECT_EQ(Books(), before);
  EXPECT_DOUBLE_EQ(Num("select ly_hhsl from tzb_bmlysp where id=?", {line}), 8);
  expectClean();
}

// What a requisition line has left to bring back is read inside the return line's write: the
// other workstation approves a return, writes the rest off or cancels the requisition the
// moment this one's line write begins, after its dialog read the line.
TEST_P(BmlyTest, AReturnLineReadsWhatIsLeftInsideItsWrite) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const qint64 line = LineId(ly, "M1");
  const QString pending = SaveBm("LT250310001", {{"M1", 1, 10, 1, line, ly}}, true);
  const qint64 pendingLine = LineId(pending, "M1");
  const QString other = SaveBm("LT250310002", {{"M1", 4, 10, 1, line, ly}}, true);
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  struct Case {
    const char* meanwhile;
    std::function<void()> act, undo;
    double qty;  // fits what was left before, not what is left after
  } cases[] = {
      {"a return of 4 approved", [&] { ASSERT_EQ(Approve(other), ApproveOutcome::Approved); },
       [&] { ASSERT_TRUE(Cancel(other)); }, 8},
      {"the rest written off", [&] { ASSERT_TRUE(WriteOffOutstanding(ly)); },
       [&] { ExecSql("update tzb_bmlysp set ly_qxsl=0 where id=?", {line}); }, 1},
  };
  const BmlyLineMode modes[] = {BmlyLineMode::StageAdd, BmlyLineMode::Pending};
  for (const Case& c : cases)
    for (BmlyLineMode mode : modes) {
      SCOPED_TRACE(std::string(c.meanwhile) + (mode == BmlyLineMode::Pending ? ", pending line" : ", staged"));
      ClearOperatorTemp();
      TBmthLineInput in;
      in.mode = mode;
      in.number = pending;
      in.rowId = pendingLine;
      in.sourceLine = line;
      in.qty = c.qty;
      in.cost = 10;
      const QString books = Books();
      {
        OnNextWrite meanwhile(*F_DataModule, second, c.act);
        EXPECT_EQ(SetReturnLine(in), kBmthOverOutstanding);
        ASSERT_TRUE(meanwhile.fired());
      }
      EXPECT_EQ(Num("select count(*) from tzb_tempspxf2 where a_name='admin'"), 0);
      EXPECT_DOUBLE_EQ(Num("select ly_sl from tzb_bmlysp where id=?", {pendingLine}), 1);
      expectClean();
      c.undo();
      EXPECT_EQ(Books(), books);
    }
  // Nothing meanwhile: the same line is written.
  TBmthLineInput in;
  in.mode = BmlyLineMode::Pending;
  in.number = pending;
  in.rowId = pendingLine;
  in.sourceLine = line;
  in.qty = 8;
  in.cost = 10;
  EXPECT_EQ(SetReturnLine(in), "");
  EXPECT_DOUBLE_EQ(Num("select ly_sl from tzb_bmlysp where id=?", {pendingLine}), 8);
  expectClean();
}

TEST_P(BmlyTest, ReturnsCountInTheRequisitionLinesUnit) {
  // 2 boxes of 12.
  const QString ly = SaveBm("LY250310001", {{"M1", 2, 120, 12}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 76);
  const qint64 line = LineId(ly, "M1");
  const QString draft = "LT250310001";
  TBmthLineInput in;
  in.sourceLine = line;
  in.qty = 1;
  in.cost = 120;
  ASSERT_EQ(SetReturnLine(in), "");
  EXPECT_EQ(CommitStagedReturn(draft, kDay, false), draft);
  EXPECT_DOUBLE_EQ(Num("select ly_zsl from tzb_bmlysp where gl_djh=?", {draft}), 12);
  const QString lt = SaveBm(draft, {}, true);
  ASSERT_EQ(Approve(lt), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select ly_hhsl from tzb_bmlysp where id=?", {line}), 1);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 88);
  EXPECT_DOUBLE_EQ(ReturnOutstanding(line), 1);
  expectClean();
  ASSERT_TRUE(Cancel(lt));
  EXPECT_DOUBLE_EQ(Num("select ly_hhsl from tzb_bmlysp where id=?", {line}), 0);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 76);
  expectClean();
}

// The write-off is the return window's (部门退回, scjg 14, 22 or 33), asked of the account as it
// stands when it writes; a refused one leaves the requisition open.
TEST_P(BmlyTest, TheWriteOffAsksTheReturnWindowsRightInsideTheWrite) {
  namespace rl = rightslogins;
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  rl::Create();
  rl::ExpectTheRightAskedInsideEachWrite("scjg", 14, MenuRefusalText("部门退回！"),
                                        rl::RaisingWrites({{"WriteOffOutstanding", [&] { WriteOffOutstanding(ly); }}}),
                                        [] { return DatabaseSnapshot(); });
}

TEST_P(BmlyTest, WriteOffClosesWhatIsLeftAndBlocksTheCancel) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}, {"M2", 5, 1}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const qint64 l1 = LineId(ly, "M1"), l2 = LineId(ly, "M2");
  ASSERT_EQ(Approve(SaveBm("LT250310001", {{"M1", 4, 10, 1, l1, ly}, {"M2", 5, 1, 1, l2, ly}}, true)),
            ApproveOutcome::Approved);
  const QString stock = Books().section('\n', 0, 4);
  EXPECT_TRUE(WriteOffOutstanding(ly));
  EXPECT_DOUBLE_EQ(Num("select ly_qxsl from tzb_bmlysp where id=?", {l1}), 6);
  EXPECT_DOUBLE_EQ(Num("select ly_qxsl from tzb_bmlysp where id=?", {l2}), 0);
  EXPECT_EQ(Books().section('\n', 0, 4), stock) << "a write-off moves no stock";
  TQuery open;
  OpenQuery(open, OpenRequisitionsStatement(QDate(2025, 1, 1), QDate(2025, 12, 31), "", "").sql,
            OpenRequisitionsStatement(QDate(2025, 1, 1), QDate(2025, 12, 31), "", "").params);
  EXPECT_TRUE(open.eof()) << "the requisition leaves the list of open requisitions";
  EXPECT_FALSE(WriteOffOutstanding(ly));
  // A pending return against the written-off line is refused at approval.
  const QString late = SaveBm("LT250310002", {{"M1", 1, 10, 1, l1, ly}}, true);
  EXPECT_EQ(Approve(late), ApproveOutcome::Failed);
  // The written-off quantity would be lost by approving the requisition again.
  ExecSql("delete from tzb_bmlysp where gl_djh like 'LT%'");
  ExecSql("update tzb_bmlysp set ly_hhsl=0 where gl_djh=?", {ly});
  QString shown;
  EXPECT_FALSE(Cancel(ly, &shown));
  EXPECT_TRUE(shown.contains("消耗")) << shown.toStdString();
}

TEST_P(BmlyTest, ScrapApprovalOnlySetsItsStatus) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const qint64 line = LineId(ly, "M1");
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, a_name, gl_djh2, id2) "
          "values ('LF250310001','M1',3,10,30,-1,1,3,'admin',?,?)",
          {ly, line});
  ExecSql("insert into tzb_bmlyd (gl_djh, ck_sn, de_sn, u_sn, a_name, ly_rq, ly_zje, ly_status, ly_checker, ly_chkrq, "
          "ly_flag) values ('LF250310001',?,?,'100001','admin',?,-30,0,'','',-1)",
          {kWh, kDept, kDay});
  const QString books = Books();
  ASSERT_EQ(Approve("LF250310001"), ApproveOutcome::Approved);
  EXPECT_EQ(Books(), books);
  EXPECT_EQ(Num("select ly_status from tzb_bmlyd where gl_djh='LF250310001'"), 1);
  EXPECT_EQ(Text("select ly_checker from tzb_bmlyd where gl_djh='LF250310001'"), "admin");
  ASSERT_TRUE(Cancel("LF250310001"));
  EXPECT_EQ(Num("select ly_status from tzb_bmlyd where gl_djh='LF250310001'"), 0);
  EXPECT_EQ(Books(), books);
}

// Lines of 0 or below reach the approval by pending-line edits and imports: refused with the
// entry dialog's message, nothing written, the document still pending.
TEST_P(BmlyTest, ApprovalRefusesQuantitiesTheDialogsRefuse) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const qint64 line = LineId(ly, "M1");
  struct Case {
    const char* what;
    QList<BmLine> lines;
    bool isReturn;
  } cases[] = {
      {"requisition of 0", {{"M1", 0, 10}}, false},
      {"requisition below 0", {{"M2", 1, 1}, {"M1", -2, 10}}, false},
      {"return of 0", {{"M1", 0, 10, 1, line, ly}}, true},
      {"return below 0", {{"M1", -1, 10, 1, line, ly}}, true},
  };
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString no = SaveBm(QStringLiteral("%1250310%2").arg(c.isReturn ? "LT" : "LY").arg(++n, 3, 10, QChar('0')),
                              c.lines, c.isReturn);
    const QString before = DatabaseSnapshot();
    QString shown;
    EXPECT_NE(Approve(no, &shown), ApproveOutcome::Approved);
    EXPECT_TRUE(shown.contains(kBmlyQtyRefusal)) << shown.toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before);
    EXPECT_EQ(Num("select ly_status from tzb_bmlyd where gl_djh=?", {no}), 0);
  }
  expectClean();
}

// Goods leave by a requisition, and come back by a return, at the warehouse's running cost: a
// price typed on the line (or captured before the average moved) would book a value the stock
// never lost. A line in boxes of 12 prices its box; the cost synchronisation after a back-dated
// receipt prices both kinds again, a box as a box, a return's header negated.
TEST_P(BmlyTest, RequisitionAndReturnMoveGoodsAtTheRunningCostNotTheLinePrice) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 1}, {"M1", 1, 7, 12}, {"M2", 5, 9}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const qint64 box = qint64(Num("select id from tzb_bmlysp where gl_djh=? and g_zhxs=12", {ly}));
  const QString lt = SaveBm("LT250310001", {{"M1", 1, 50, 12, box, ly}}, true);
  ASSERT_EQ(Approve(lt), ApproveOutcome::Approved);
  expectClean();
  struct Expected {
    double m1, box, m2;
  };
  auto expectPrices = [&](const char* when, Expected e) {
    SCOPED_TRACE(when);
    TQuery l;
    OpenQuery(l, "select ly_dj, ly_zje from tzb_bmlysp where gl_djh=? order by id", {ly});
    const auto rows = l.rows();
    ASSERT_EQ(rows.size(), 3u);
    const double want[3][2] = {{e.m1, 10 * e.m1}, {e.box, e.box}, {e.m2, 5 * e.m2}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(rows[i][0].toDouble(), want[i][0], 1e-9) << "line " << i;
      EXPECT_NEAR(rows[i][1].toDouble(), want[i][1], 1e-9) << "line " << i;
    }
    const double total = 10 * e.m1 + e.box + 5 * e.m2;
    EXPECT_NEAR(Num("select ly_zje from tzb_bmlyd where gl_djh=?", {ly}), total, 1e-9);
    EXPECT_NEAR(Num("select sum(gl_zje) from tzb_goodslist where gl_djh=?", {ly}), total, 1e-9);
    EXPECT_NEAR(Num("select ly_dj from tzb_bmlysp where gl_djh=?", {lt}), e.box, 1e-9);
    EXPECT_NEAR(Num("select ly_zje from tzb_bmlysp where gl_djh=?", {lt}), e.box, 1e-9);
    EXPECT_NEAR(Num("select ly_zje from tzb_bmlyd where gl_djh=?", {lt}), -e.box, 1e-9);
    EXPECT_NEAR(Num("select gl_zje from tzb_goodslist where gl_djh=?", {lt}), -e.box, 1e-9);
  };
  expectPrices("at approval", {10, 120, 1});

  // 100 more of M1 at 30 before both: the average they met is 20, under FIFO too (the walk
  // takes the requisition out at it whatever layer it matched, and the return's layer follows
  // the price its row books).
  DocHead h;
  h.no = "CJ250301001";
  h.date = "2025-03-01";
  h.partner = "S1";
  h.warehouse = kWh;
  h.due = h.paid = 3000;
  db.addSupplier("S1", "乙工厂");
  ApprovePurchaseReceipt(db.saveReceipt(h, {{"M1", 100, 30}}), "admin");
  ASSERT_EQ(Num("select j_status from tzb_jhd where j_sn=?", {h.no}), 1);
  RunCostSync(CostSyncPairs("2025-01-01", "-1"), true, "2025-01-01");
  expectPrices("synchronised", {20, 240, 1});
  if (fifo)
    EXPECT_NEAR(Num("select gl_dj from tzb_rklist where gl_djh=?", {lt}), 20, 1e-9) << "the return's layer, per unit";
  expectClean();
}

// A whole requisition taken back: every return line at its goods' cost price in the warehouse on
// the day, per entered unit (M1 in a box of 12 as well; M2 at its fixed cost), read for all the
// lines by one statement and written by one gated update.
TEST_P(BmlyTest, AWholeReturnIsCostedByOneReadAndOneWrite) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}, {"M2", 5, 1}, {"M1", 2, 10, 12}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='M2'");
  StatementTrace trace;
  const QString lt = ReturnWholeRequisition("LT250310001", kDay, kWh, ly, false, true);
  trace.stop();
  ASSERT_FALSE(lt.isEmpty());
  const int reads = trace.count("g_gdcbj"), writes = trace.count("update tzb_bmlysp set ly_dj");
  EXPECT_EQ(reads, 1) << "the goods' cost prices, read per line";
  EXPECT_EQ(writes, 1) << "the lines' costs, written per line";
  EXPECT_EQ(Text("select group_concat(g_sn||':'||ly_sl||':'||ly_dj||':'||ly_zje, ' ') from (select * from tzb_bmlysp "
                 "where gl_djh=? order by id)",
                 {lt})
                .toStdString(),
            "M1:10:10:100 M2:5:2.35:11.75 M1:2:120:240");
}

// Picked requisition lines staged for a return: one row per pick in the order picked (a line
// picked twice twice, a return line left out), each at its goods' cost price per entered unit,
// all the picks read with their costs by one statement and staged by one insert.
TEST_P(BmlyTest, PickedReturnLinesAreStagedByOneReadAndOneInsert) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}, {"M2", 5, 1}, {"M1", 2, 10, 12}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='M2'");
  const qint64 a = LineId(ly, "M1"), b = LineId(ly, "M2");
  const qint64 box = qint64(Num("select max(id) from tzb_bmlysp where gl_djh=?", {ly}));
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_flag, a_name) values ('LT250310009','M1',1,-1,'admin')");
  const qint64 returned = qint64(Num("select max(id) from tzb_bmlysp"));
  StatementTrace trace;
  EXPECT_EQ(StageReturnLines({box, b, returned, a, b}, kWh, kDay), "");
  trace.stop();
  const int reads = trace.count("g_gdcbj"), writes = trace.count("insert into tzb_tempspxf2");
  EXPECT_EQ(reads, 1) << "the goods' cost prices, read per pick";
  EXPECT_EQ(writes, 1) << "the staged rows, written per pick";
  EXPECT_EQ(Text("select group_concat(g_sn||':'||ts_sl||':'||ts_dj||':'||ts_zje||':'||ts_zsl||':'||ghs_sn||':'||t_zp, ' ') "
                 "from (select * from tzb_tempspxf2 order by id)")
                .toStdString(),
            QString("M1:2:120:240:24:%1:%4 M2:5:2.35:11.75:5:%2:%4 M1:10:10:100:10:%3:%4 M2:5:2.35:11.75:5:%2:%4")
                .arg(box).arg(b).arg(a).arg(ly).toStdString());
}

// Two windows of one login pick lines for a return at once: each window's staged picks are its
// own, so each commits only what it picked and neither takes or loses the other's.
TEST_P(BmlyTest, PickedReturnLinesBelongToTheWindowThatPickedThem) {
  const QString ly = SaveBm("LY250310001", {{"M1", 10, 10}, {"M2", 5, 1}}, false);
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  const qint64 a = LineId(ly, "M1"), b = LineId(ly, "M2");
  {
    const TWorkKeyScope window(QStringLiteral("desk1.run1.1"));
    ASSERT_EQ(StageReturnLines({a}, kWh, kDay), "");
  }
  {
    const TWorkKeyScope window(QStringLiteral("desk1.run1.2"));
    ASSERT_EQ(StageReturnLines({b}, kWh, kDay), "");
    EXPECT_EQ(Text("select group_concat(g_sn) from (" + BmlyStagedSql() + ")", {Session().CurOperatorName}), "M2");
    EXPECT_EQ(CommitStagedReturn("LT250310001", kDay, false), "LT250310001");
  }
  {
    const TWorkKeyScope window(QStringLiteral("desk1.run1.1"));
    EXPECT_EQ(Text("select group_concat(g_sn) from (" + BmlyStagedSql() + ")", {Session().CurOperatorName}), "M1");
    EXPECT_EQ(CommitStagedReturn("LT250310002", kDay, false), "LT250310002");
  }
  EXPECT_EQ(Text("select group_concat(gl_djh||':'||g_sn, ' ') from (select * from tzb_bmlysp where ly_flag=-1 order by id)"),
            "LT250310001:M2 LT250310002:M1");
}

INSTANTIATE_TEST_SUITE_P(Fifo, BmlyTest, ::testing::Bool(), [](const auto& i) { return i.param ? "Fifo" : "Average"; });

class BmlyDraft : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    Session().AllowZeroStockOut = "0";
    Session().TotalsDecimalsOn = "0";
    Session().ExtraUnitsEnabled = "0";
    db.openingStock("M1", kWh, "2025-01-01", 20, 10);
    db.openingStock("M2", kWh, "2025-01-01", 0.5, 1);
    ExecSql("update tzb_goods set g_pjjj=4 where g_sn='M3'");
  }
};

TEST_F(BmlyDraft, KitIssueAddsEachBillLineForTheSets) {
  ProductionDb::bom("P1", "M1", 2, "100002");  // the bill's own warehouse does not matter
  ProductionDb::bom("P1", "M3", 1.5);         // no stock row in the requisition's warehouse
  Session().AllowZeroStockOut = "1";
  DialogScript s;
  s.answer(MsgResult::Yes);  // M3 has no stock there
  const TKitIssue k = IssueKit("LY250310001", kDay, kWh, "P1", 2);
  ASSERT_TRUE(k.done);
  EXPECT_TRUE(s.lastText().contains("M3")) << s.lastText().toStdString();
  EXPECT_EQ(k.note, "桌子：【数量：2】  配料领用出库。");
  TQuery l;
  OpenQuery(l, "select g_sn, ly_sl, ly_zsl, ly_dj, ly_zje, g_zhxs, ly_flag from tzb_bmlysp where gl_djh=? order by id",
            {k.number});
  ASSERT_EQ(l.rows().size(), 2u);
  EXPECT_EQ(l.text("g_sn"), "M1");
  EXPECT_DOUBLE_EQ(l.num("ly_sl"), 4);
  EXPECT_DOUBLE_EQ(l.num("ly_zje"), 40);
  l.next();
  EXPECT_EQ(l.text("g_sn"), "M3");
  EXPECT_DOUBLE_EQ(l.num("ly_zsl"), 3);
  EXPECT_DOUBLE_EQ(l.num("ly_dj"), 4);
  EXPECT_DOUBLE_EQ(l.num("ly_zje"), 12);

  // Without negative stock the short material stops the kit.
  Session().AllowZeroStockOut = "0";
  DialogScript s2;
  EXPECT_FALSE(IssueKit(k.number, kDay, kWh, "P1", 1).done);
  EXPECT_EQ(s2.lastText(), "至少一个配料：M3，库存数量小于出库数量，不能出库！");
  EXPECT_EQ(Num("select count(*) from tzb_bmlysp where gl_djh=?", {k.number}), 2);
}

// A bill's quantity per set may carry more decimals than quantities keep (an import stores it as
// read): each material goes out as per set × sets at the quantity decimals, its amount follows
// that quantity, and the shortage check weighs what goes out. M1 costs 10, M2 1 (0.5 in stock).
TEST_F(BmlyDraft, KitIssueTakesEachMaterialAtTheQuantityDecimals) {
  ProductionDb::bom("P2", "M1", 0.333);
  ProductionDb::bom("P2", "M2", 0.1667);
  ProductionDb::bom("P2", "M3", 0.001);  // 0.002 for two sets: nothing at two decimals
  struct Case {
    double sets, m1, m2;
  };
  for (const Case c : {Case{3, 1, 0.5}, Case{2, 0.67, 0.33}, Case{1, 0.33, 0.17}}) {
    SCOPED_TRACE(testing::Message() << c.sets << " sets");
    ExecSql("delete from tzb_bmlysp");
    DialogScript s;
    const TKitIssue k = IssueKit("LY250310001", kDay, kWh, "P2", c.sets);
    ASSERT_TRUE(k.done);
    EXPECT_TRUE(s.texts().isEmpty()) << s.texts().join("|").toStdString();
    EXPECT_EQ(Text("select group_concat(g_sn||':'||ly_sl||':'||ly_zsl||':'||ly_zje, ' ') from (select * from tzb_bmlysp "
                   "where gl_djh=? order by id)",
                   {k.number}),
              QStringLiteral("M1:%1:%1:%2 M2:%3:%3:%3").arg(c.m1).arg(c.m1 * 10).arg(c.m2));
  }
}

TEST_F(BmlyDraft, StockChecksCompareBaseQuantities) {
  // 2 boxes of 12 = 24 > 20 in stock, though 2 < 20.
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, a_name) values "
          "('LY250310001','M1',2,120,240,1,12,24,'admin')");
  EXPECT_FALSE(CheckDocStock("LY250310001", kWh, "LY").isEmpty());
  DialogScript s;
  const TSaveResult r = SaveRequisition({"LY250310001", kDay, kWh, kDept, "100001", ""});
  EXPECT_FALSE(r.saved);
  EXPECT_TRUE(s.lastText().contains("M1")) << s.lastText().toStdString();
  EXPECT_EQ(Num("select count(*) from tzb_bmlyd"), 0);

  // The line dialog compares the base quantity too.
  TBmlyLineInput in;
  in.mode = BmlyLineMode::StageAdd;
  in.goods = "M1";
  in.qty = 21;
  in.cost = 10;
  in.warehouse = kWh;
  EXPECT_EQ(SetRequisitionLine(in), kBmlyShortStop);
  in.qty = 20;
  EXPECT_EQ(SetRequisitionLine(in), "");
  EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf2 where a_name='admin'"), 200);
}

// Goods picked for a requisition (M2 in two letter cases, M9 unknown) are staged at their cost
// prices of the date, their units and barcodes beside them, the window's own rows, all read by
// one statement and staged by one insert.
TEST_F(BmlyDraft, PickedGoodsAreStagedByOneReadAndOneInsert) {
  Session().AllowZeroStockOut = "1";
  ExecSql("update tzb_goods set dw_name='箱', g_sptm='690' where g_sn='M1'");
  DialogScript s;
  s.answer(MsgResult::Yes);
  int added = 0;
  StatementTrace trace;
  {
    const TWorkKeyScope window(QStringLiteral("desk1.run1.1"));
    EXPECT_EQ(StageRequisitionGoods({"M3", "M1", "m2", "M9", "M2"}, kWh, kDay, &added), "");
  }
  trace.stop();
  EXPECT_EQ(added, 5);
  EXPECT_EQ(trace.count("g_gdcbj"), 1) << "the goods' cost prices, read per goods";
  EXPECT_EQ(trace.count("insert into tzb_tempspxf2"), 1) << "the staged rows, written per goods";
  EXPECT_EQ(Text("select group_concat(g_sn||':'||ts_dj||':'||ts_zje||':'||coalesce(dw_name,'')||':'||coalesce(g_sptm,'')||':'||"
                 "w_key, ' ') from (select * from tzb_tempspxf2 order by id)")
                .toStdString(),
            "M3:4:4:个::desk1.run1.1 M1:10:10:箱:690:desk1.run1.1 m2:1:1:个::desk1.run1.1 M9:0:0:::desk1.run1.1 "
            "M2:1:1:个::desk1.run1.1");
}

TEST_F(BmlyDraft, PickerBatchAsksOnceForShortGoods) {
  db.openingStock("M3", kWh, "2025-01-01", 0, 4);
  const QStringList goods{"M1", "M2", "M3"};
  {
    DialogScript s;  // refused once, both short goods skipped
    int added = 0;
    EXPECT_EQ(StageRequisitionGoods(goods, kWh, kDay, &added), "");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(s.texts(), QStringList{kBmlyShortStop});
  }
  ClearOperatorTemp();
  Session().AllowZeroStockOut = "1";
  {
    DialogScript s;
    s.answer(MsgResult::Yes);  // one question for both
    int added = 0;
    EXPECT_EQ(StageRequisitionGoods(goods, kWh, kDay, &added), "");
    EXPECT_EQ(added, 3);
    EXPECT_EQ(s.texts().size(), 1);
  }
  QStringList many;
  for (int i = 0; i < 301; ++i) many << "M1";
  EXPECT_EQ(StageRequisitionGoods(many, kWh, kDay), kBmlyBatchTooLarge);
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2 where a_name='admin'"), 3);
  // OK: the staged rows become the draft's lines, in order.
  EXPECT_EQ(CommitStagedRequisition("LY250310001", kDay, false), "LY250310001");
  EXPECT_EQ(Text("select group_concat(g_sn) from (select g_sn from tzb_bmlysp where gl_djh='LY250310001' order by id)"),
            "M1,M2,M3");
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2 where a_name='admin'"), 0);
}

// The first window's entry tab still shows the draft the operator's other window saved: its
// line editor and its delete reach neither the pending requisition nor, once approved, the
// posted one.
TEST_F(BmlyDraft, AStaleEntryTabNeverWritesASavedRequisitionsLine) {
  const QString ly = SaveBm("LY250310001", {{"M1", 5, 10}, {"M1", 1, 10}}, false);
  const qint64 line = LineId(ly, "M1");
  TBmlyLineInput in;
  in.mode = BmlyLineMode::Draft;
  in.number = ly;
  in.rowId = line;
  in.goods = "M1";
  in.qty = 8;
  in.cost = 10;
  in.warehouse = kWh;
  // The operator's other requisition, pending: its tab handed the stale id names it.
  const QString other = SaveBm("LY250310002", {{"M1", 1, 10}}, false);
  const auto staleTab = [&] {
    const QString before = DatabaseSnapshot();
    for (const auto& [mode, number] : {std::pair{BmlyLineMode::Draft, ly}, std::pair{BmlyLineMode::Pending, other}}) {
      in.mode = mode;
      in.number = number;
      DialogScript s;
      try {
        EXPECT_NE(SetRequisitionLine(in), QString());
      } catch (const std::exception&) {  // refused as a rolled-back write
      }
    }
    DeleteDraftGoodsLines(RequisitionSpec(), ly, line);
    EXPECT_EQ(DatabaseSnapshot(), before);
  };
  staleTab();
  ASSERT_EQ(Approve(ly), ApproveOutcome::Approved);
  staleTab();
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {kWh}), 14);
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
}

TEST_F(BmlyDraft, DraftDeleteTakesOnlyTheOperatorsLinesOfThatGoods) {
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_flag, a_name) values ('LY250310001','M1',1,1,'admin'), "
          "('LY250310001','M1',2,1,'admin'), ('LY250310001','M2',1,1,'admin'), ('LY250310001','M1',5,1,'other')");
  DeleteDraftGoodsLines(RequisitionSpec(), "LY250310001", LineId("LY250310001", "M1"));
  EXPECT_EQ(Text("select group_concat(g_sn || '/' || a_name) from (select * from tzb_bmlysp order by id)"),
            "M2/admin,M1/other");
}

}  // namespace bmlytest

namespace bmlytest {

TEST_F(BmlyDraft, ScannedCodeBeforeTheFullWidthCommaAddsOneLine) {
  ExecSql("update tzb_goods set g_sptm='6901' where g_sn='M1'");
  ExecSql("update tzb_goods set g_sptm='6902' where g_sn='M2'");
  const TBarcodeMatch m1 = FindBarcode(QStringLiteral("6901，木板").section(QStringLiteral("，"), 0, 0), kWh, false, true);
  ASSERT_TRUE(m1.found);
  const TBmlyScan s = AddScannedRequisitionLine("LY250310001", kDay, kWh, m1, "6901");
  ASSERT_NE(s.lineId, 0);
  EXPECT_EQ(Text("select g_sn||'/'||ly_sl||'/'||ly_zsl||'/'||g_sptm from tzb_bmlysp where id=?", {s.lineId}), "M1/1/1/6901");
  EXPECT_DOUBLE_EQ(Num("select ly_dj from tzb_bmlysp where id=?", {s.lineId}), 10);
  // 0.5 in stock: refused without negative stock, nothing added.
  const TBarcodeMatch m2 = FindBarcode("6902", kWh, false, true);
  ASSERT_TRUE(m2.found);
  DialogScript d;
  EXPECT_EQ(AddScannedRequisitionLine("LY250310001", kDay, kWh, m2, "6902").lineId, 0);
  EXPECT_EQ(d.lastText(), "库存数量小于领用数量，不能出库！");
  EXPECT_EQ(Num("select count(*) from tzb_bmlysp"), 1);
}

}  // namespace bmlytest
