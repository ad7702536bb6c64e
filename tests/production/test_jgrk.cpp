// Processed-goods receipts: the over-receipt refusal leaves everything as it was, approve-all goes
// on past a refusal, the cancel restores every figure, the barcode prefers product lines of the
// lowest order, every entry takes product lines of either kind and none a material line (the
// order consumed it), and the books stay consistent with the book stock raised by the orders.
#include "document/linegate.h"
#include "base/datamodule.h"
#include "common/onnextwrite.h"
#include "common/rightslogins.h"
#include "ledger/ledgercheck.h"
#include "ledger/productionpost.h"
#include "ledger/productscrap.h"
#include "ledger/stockpost.h"
#include "prodfixture.h"
#include "qstringprint.h"
#include "production/jgrklogic.h"
#include "production/processinglogic.h"
#include "document/stockmove.h"
#include "common/onnextwrite.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kJgDay = QStringLiteral("2025-03-10");

struct JrProduct {
  QString goods;
  double qty;
  QString flag = QStringLiteral("1");
  QString order = {};
};

// An approved processing order into the main store (100001) whose products use M1 from 100002.
void ApprovedOrder(const QString& no, const QList<JrProduct>& products) {
  for (const JrProduct& p : products) {
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
            "pl_flag, a_name) values (?,?,?,10,?,0,0,?,0,0,?,'admin')",
            {no, p.goods, p.qty, 10 * p.qty, p.order, p.flag});
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, "
            "a_name) values (?,?,'M1',1,10,10,?,?,'100002','1','admin')",
            {no, p.goods, p.qty, 10 * p.qty});
  }
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) "
          "values (?,'100001','100001',?,0,'','','100001','admin')",
          {no, kJgDay});
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "admin"), no);
}

// A pending receipt with one line per (order line id2, quantity, flag).
void PendingReceipt(const QString& no, const QList<std::tuple<QString, double, int>>& lines) {
  for (const auto& [goods, qty, flag] : lines) {
    const QString table = flag == 2 ? "tzb_scjgdpl" : "tzb_scjgdlb";
    const QString goodsCol = flag == 2 ? "pl_gsn" : "g_sn";
    TQuery q;
    OpenQuery(q, "select id2, gl_djh from " + table + " where " + goodsCol + "=? order by gl_djh limit 1", {goods});
    ExecSql("insert into tzb_jgrksp (gl_djh, sc_sl, g_sn, a_name, gl_djh2, id2, sc_flag) values (?,?,?,'admin',?,?,?)",
            {no, qty, goods, q.rows().front()[1], q.rows().front()[0], flag});
  }
  ExecSql("insert into tzb_jgrkd (gl_djh, ghs_sn, de_sn, ck_sn, u_sn, a_name, sc_flag, sc_rq, sc_zsl, sc_status, "
          "sc_checker, sc_chkrq) values (?,'','','100001','100001','admin',1,?,0,0,'','')",
          {no, kJgDay});
}

// The figures a receipt moves.
QString Moved() {
  return Text("select group_concat(x, ';') from (select g_sn||'/'||ck_sn||':'||round(kc_sl,4)||'/'||round(kc_zsl,4) as x "
              "from tzb_kcsp where g_sn<>'00000000' order by g_sn, ck_sn)") +
         "|" + Text("select group_concat(g_sn||':'||round(g_kc,4), ';') from tzb_goods") + "|" +
         Text("select group_concat(gl_djh||'/'||g_sn||':'||round(jg_rksl,4), ';') from tzb_scjgdlb") + "|" +
         Text("select group_concat(gl_djh||'/'||pl_gsn||':'||round(coalesce(jg_rksl,0),4), ';') from tzb_scjgdpl") +
         "|" + Text("select group_concat(gl_djh||':'||sc_status||':'||sc_checker, ';') from tzb_jgrkd");
}

void ExpectBooksClean() {
  LedgerCheckOptions o;
  o.allIssued = false;  // products of approved orders are in book stock until received
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
  // Current stock lags book stock by exactly what approved orders made and no receipt took in.
  EXPECT_EQ(Text("select group_concat(k.g_sn||'/'||k.ck_sn, ';') from tzb_kcsp k where abs(coalesce(k.kc_zsl,0)-"
                 "coalesce(k.kc_sl,0)-coalesce((select sum(l.jg_sl-coalesce(l.jg_rksl,0)-coalesce(l.jg_bfsl,0)) from "
                 "tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh and h.jg_status=1 where l.g_sn=k.g_sn and "
                 "h.ck_sn=k.ck_sn),0))>0.000001"),
            "");
}

class JgrkTest : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    Session().ProcessingReceiptEnabled = "1";
    Session().ProductionPlanEnabled = "0";
    db.openingStock("M1", "100002", "2025-01-01", 100, 10);
    EnsureMonthStockRows("2025-03");
  }
  double stock(const QString& goods) {
    return Num("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn=? and ck_sn='100001'", {goods});
  }
};

TEST_F(JgrkTest, OverReceiptRefusedWithNothingChangedScrapCounts) {
  // scrap, received quantity, approved
  const struct {
    double scrap, qty;
    bool ok;
  } cases[] = {{0, 5, true}, {0, 6, false}, {1, 4, true}, {1, 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("scrap %1 qty %2").arg(c.scrap).arg(c.qty).toStdString());
    ExecSql("delete from tzb_jgrksp");
    ExecSql("delete from tzb_jgrkd");
    ExecSql("delete from tzb_scjgdlb");
    ExecSql("delete from tzb_scjgdpl");
    ExecSql("delete from tzb_scjgd");
    ExecSql("delete from tzb_goodslist where gl_djh like 'JG%'");
    ExecSql("delete from tzb_kcsp where g_sn='P1'");
    ExecSql("update tzb_goods set g_kc=0 where g_sn='P1'");
    ExecSql("update tzb_kcsp set kc_sl=100, kc_zsl=100 where g_sn='M1'");
    ExecSql("update tzb_goods set g_kc=100 where g_sn='M1'");
    ApprovedOrder("JG250310001", {{"P1", 5}});
    ExecSql("update tzb_scjgdlb set jg_bfsl=?", {c.scrap});
    PendingReceipt("JR250310001", {{"P1", c.qty, 1}});
    const QString before = DatabaseSnapshot();
    const QString r = ApproveJr("JR250310001");
    if (c.ok) {
      EXPECT_TRUE(r.isEmpty()) << r.toStdString();
      EXPECT_DOUBLE_EQ(stock("P1"), c.qty);
      EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='P1'"), c.qty);
      EXPECT_DOUBLE_EQ(Num("select jg_rksl from tzb_scjgdlb"), c.qty);
      EXPECT_EQ(Text("select sc_checker from tzb_jgrkd"), "admin");
      EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh like 'JR%'"), 0);
    } else {
      EXPECT_EQ(r, "产品加工单【JG250310001】的商品【P1】\r\n\r\n已经完成入库或入库数量大于加工数量，\r\n\r\n不能重复入库，请检查！");
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
  }
}

// A line changed to zero or below (a pending-line edit) is refused at approval with the line
// editor's message, and nothing moves.
TEST_F(JgrkTest, LineOfZeroOrBelowIsRefusedAndMovesNothing) {
  ApprovedOrder("JG250310001", {{"P1", 5}});
  PendingReceipt("JR250310001", {{"P1", 4, 1}});
  const qint64 line = Num("select id from tzb_jgrksp where gl_djh='JR250310001'");
  for (double qty : {-3.0, 0.0}) {
    SCOPED_TRACE(qty);
    ASSERT_TRUE(ChangeJrLineQty(TLineScope::Pending(QStringLiteral("JR250310001")), line, qty));
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(ApproveJr("JR250310001"), "数量必须大于0！");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  EXPECT_DOUBLE_EQ(stock("P1"), 0);
}

// A window still showing the receipt pending changes or deletes nothing of it once approved
// (nor under another pending receipt's number): its cancel takes back the 4 it brought in.
TEST_F(JgrkTest, AnApprovedReceiptsLinesStayAsPosted) {
  ApprovedOrder("JG250310001", {{"P1", 5}});
  PendingReceipt("JR250310001", {{"P1", 4, 1}});
  PendingReceipt("JR250310002", {{"P1", 1, 1}});
  ASSERT_EQ(ApproveJr("JR250310001"), "");
  const qint64 line = Num("select id from tzb_jgrksp where gl_djh='JR250310001'");
  const QString header = Text("select sc_zsl||'/'||sc_yfje from tzb_jgrkd where gl_djh='JR250310001'");
  for (const TLineScope& scope : {TLineScope::Pending(QStringLiteral("JR250310001")), TLineScope::Draft(),
                                  TLineScope::Pending(QStringLiteral("JR250310002"))})
    EXPECT_FALSE(ChangeJrLineQty(scope, line, 2));
  EXPECT_FALSE(DeleteJrPendingLine(QStringLiteral("JR250310001"), line));
  EXPECT_FALSE(DeleteJrPendingLine(QStringLiteral("JR250310002"), line));
  UpdateJrTotals(QStringLiteral("JR250310001"));
  EXPECT_DOUBLE_EQ(Num("select sc_sl from tzb_jgrksp where id=?", {line}), 4);
  EXPECT_EQ(Text("select sc_zsl||'/'||sc_yfje from tzb_jgrkd where gl_djh='JR250310001'"), header);
  EXPECT_DOUBLE_EQ(stock("P1"), 4);
  ASSERT_EQ(UnapproveJr("JR250310001"), "");
  EXPECT_DOUBLE_EQ(stock("P1"), 0);
  EXPECT_DOUBLE_EQ(Num("select jg_rksl from tzb_scjgdlb where gl_djh='JG250310001'"), 0);
  ExpectBooksClean();
}

// Quantities typed finer than the quantity decimals (two), added to a pending receipt and
// changed on one of its lines, are kept as the field would; the books agree after approval.
TEST_F(JgrkTest, FineQuantitiesAreKeptAtTheQuantityDecimals) {
  ApprovedOrder("JG250310001", {{"P1", 5}, {"P2", 5}});
  PendingReceipt("JR250310001", {{"P1", 1, 1}});
  const qint64 line = Num("select id from tzb_jgrksp where gl_djh='JR250310001'");
  ASSERT_TRUE(ChangeJrLineQty(TLineScope::Pending(QStringLiteral("JR250310001")), line, 2.3456));
  const qint64 p2 = Num("select id2 from tzb_scjgdlb where g_sn='P2'");
  ASSERT_TRUE(AddJrLine("JR250310001", p2, 1, 1.2345, kJgDay, false).refusal.isEmpty());
  EXPECT_EQ(Text("select group_concat(sc_sl, ' ') from (select sc_sl from tzb_jgrksp order by id)"), "2.35 1.23");
  ASSERT_EQ(ApproveJr("JR250310001"), "");
  EXPECT_DOUBLE_EQ(stock("P1"), 2.35);
  ExpectBooksClean();
}

// The date change of a pending receipt that another workstation approves the moment the change
// begins to write: the approved receipt keeps its number and its line (no draft appears under
// the new number to be saved and approved a second time).
TEST_F(JgrkTest, ADateChangeLeavesAReceiptApprovedMeanwhileAlone) {
  ApprovedOrder("JG250310001", {{"P1", 5}});
  PendingReceipt("JR250310001", {{"P1", 4, 1}});
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  QString moved;
  {
    OnNextWrite approve(db.dm(), second, [] { ASSERT_EQ(ApproveJr("JR250310001"), ""); });
    moved = ChangeJrDate("JR250310001", "JR250311001", "2025-03-11", "");
    EXPECT_TRUE(approve.fired());
  }
  F_DataModule = &db.dm();
  EXPECT_EQ(moved, "JR250310001");
  EXPECT_EQ(Num("select count(*) from tzb_jgrksp where gl_djh='JR250310001'"), 1);
  EXPECT_EQ(Num("select count(*) from tzb_jgrksp where gl_djh='JR250311001'"), 0);
  EXPECT_DOUBLE_EQ(stock("P1"), 4);
  ExpectBooksClean();
}

TEST_F(JgrkTest, ApproveAllGoesOnPastARefusalAndCancelRestores) {
  ApprovedOrder("JG250310001", {{"P1", 5}, {"P2", 4}});
  ExpectBooksClean();
  PendingReceipt("JR250310001", {{"P1", 2, 1}});
  PendingReceipt("JR250310002", {{"P2", 9, 1}});
  PendingReceipt("JR250310003", {{"P1", 3, 1}, {"P2", 4, 1}});
  QStringList refusals;
  for (const QString& no : {"JR250310001", "JR250310002", "JR250310003"}) refusals << ApproveJr(no);
  EXPECT_TRUE(refusals[0].isEmpty());
  EXPECT_TRUE(refusals[1].contains("P2"));
  EXPECT_TRUE(refusals[2].isEmpty());
  EXPECT_EQ(Text("select group_concat(sc_status) from (select sc_status from tzb_jgrkd order by gl_djh)"), "1,0,1");
  EXPECT_DOUBLE_EQ(stock("P1"), 5);
  EXPECT_DOUBLE_EQ(stock("P2"), 4);
  ExpectBooksClean();

  // Cancelling the third puts back current stock, goods total and received quantities.
  ASSERT_TRUE(UnapproveJr("JR250310003").isEmpty());
  EXPECT_DOUBLE_EQ(stock("P1"), 2);
  EXPECT_DOUBLE_EQ(stock("P2"), 0);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='P1'"), 2);
  EXPECT_EQ(Text("select group_concat(round(jg_rksl,2)) from (select jg_rksl from tzb_scjgdlb order by id)"), "2.0,0.0");
  EXPECT_EQ(Text("select sc_status||'/'||sc_checker||'/'||sc_chkrq from tzb_jgrkd where gl_djh='JR250310003'"), "0//");
  ExpectBooksClean();
  // What is not received stays open on the order: no rest is closed by a return.
  EXPECT_FALSE(CancelStockMoveRestRefusal(ProcessingReceiptSide()).isEmpty());
  const QString before = DatabaseSnapshot();
  EXPECT_TRUE(CancelStockMoveRest(ProcessingReceiptSide(), "JG250310001").isEmpty());
  EXPECT_EQ(DatabaseSnapshot(), before);
  // Approved again it moves the same again; a pending receipt's cancel changes nothing.
  const QString pending = Moved();
  EXPECT_TRUE(UnapproveJr("JR250310002").isEmpty());
  EXPECT_EQ(Moved(), pending);
  ASSERT_TRUE(ApproveJr("JR250310003").isEmpty());
  EXPECT_DOUBLE_EQ(stock("P1"), 5);
}

// A scrap between a receipt and its cancel: the scrap took from the current stock what had been
// received; once the receipt is taken back that part of the scrap is the open rest's again, so
// receiving the open rest brings current and book stock together.
TEST_F(JgrkTest, ReceiptCancelledAfterAScrapLeavesTheScrapCountedOnce) {
  ApprovedOrder("JG250310001", {{"P1", 10}});
  const auto figures = [] {
    return Text("select round(kc_sl,4)||'/'||round(kc_zsl,4) from tzb_kcsp where g_sn='P1' and ck_sn='100001'") + "/" +
           Text("select round(g_kc,4) from tzb_goods where g_sn='P1'");
  };
  PendingReceipt("JR250310001", {{"P1", 10, 1}});
  ASSERT_TRUE(ApproveJr("JR250310001").isEmpty());
  ASSERT_EQ(PostProductScrap(qint64(Num("select id from tzb_scjgdlb where g_sn='P1'")), 3), "");
  EXPECT_EQ(figures(), "7.0/7.0/7");
  ASSERT_TRUE(UnapproveJr("JR250310001").isEmpty());
  EXPECT_EQ(figures(), "0.0/7.0/0");
  PendingReceipt("JR250310002", {{"P1", 7, 1}});
  ASSERT_TRUE(ApproveJr("JR250310002").isEmpty());
  EXPECT_EQ(figures(), "7.0/7.0/7");
  LedgerCheckOptions o;
  o.allIssued = false;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
}

TEST_F(JgrkTest, BarcodeTakesTheProductLineOfTheLowestOrderNeverAMaterialLine) {
  ExecSql("update tzb_goods set g_sptm='690001' where g_sn='S1'");
  // JG…000 makes M3 from S1 (a material line flagged '2' whose bill names the main store); S1 is
  // also a product of two orders, the later one entered first.
  ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) values ('M3','S1','100001',2,'2')");
  ApprovedOrder("JG250310002", {{"S1", 1}});
  ApprovedOrder("JG250310001", {{"S1", 1}});
  ApprovedOrder("JG250310000", {{"M3", 3, "2"}});
  ExecSql("update tzb_scjgdpl set pl_gsn='S1', pl_flag='2', pl_zsl=6 where gl_djh='JG250310000'");

  QString number = "JR250310001";
  const auto scan = [&] {
    const TJrAddResult r = ScanJrBarcode(number, " 690001 ", "100001", kJgDay);
    number = r.number;
    return r;
  };
  TJrAddResult r = scan();
  ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
  EXPECT_EQ(Text("select gl_djh2||'/'||sc_flag||'/'||sc_sl from tzb_jgrksp where id=?", {r.lineId}), "JG250310001/1/1");
  EXPECT_EQ(scan().refusal, kJrTwice);

  // Both product lines received: the material line the order consumed is not offered.
  ExecSql("update tzb_scjgdlb set jg_rksl=jg_sl where g_sn='S1'");
  ExecSql("delete from tzb_jgrksp");
  EXPECT_EQ(scan().refusal, kJrNoBarcode);
  // Nothing open (what is not received is scrapped), or another warehouse: not found.
  ExecSql("update tzb_scjgdlb set jg_rksl=0, jg_bfsl=jg_sl where g_sn='S1'");
  EXPECT_EQ(scan().refusal, kJrNoBarcode);
  ExecSql("update tzb_scjgdlb set jg_bfsl=0 where g_sn='S1'");
  EXPECT_EQ(ScanJrBarcode("JR250310009", "690001", "100002", kJgDay).refusal, kJrNoBarcode);
  EXPECT_EQ(Num("select count(*) from tzb_jgrksp"), 0);
}

TEST_F(JgrkTest, WholeOrderTakesProductLinesAsProductsNetOfScrap) {
  ApprovedOrder("JG250310001", {{"P1", 3}, {"M3", 2, "2"}, {"P2", 1}});
  ExecSql("update tzb_scjgdlb set jg_bfsl=1 where g_sn='P1'");
  ExecSql("update tzb_scjgdlb set jg_rksl=1 where g_sn='P2'");
  // The draft had a line already; another operator's lines hold the shown number.
  ExecSql("insert into tzb_jgrksp (gl_djh, g_sn, sc_sl, a_name) values ('JR250310001','P9',1,'other')");
  const TJrAddResult r = TakeWholeJrOrder("JR250310001", "JG250310001", kJgDay);
  EXPECT_NE(r.number, "JR250310001");
  EXPECT_EQ(r.lineId, 2);
  EXPECT_EQ(Text("select group_concat(g_sn||'/'||sc_sl||'/'||sc_flag, ';') from (select * from tzb_jgrksp where "
                 "gl_djh=? order by id)",
                 {r.number}),
            "P1/2/1;M3/2/1");
  EXPECT_EQ(JrOrderWarehouseHandler("JG250310001"), (QStringList{"100001", "100001"}));
  PendingReceipt(r.number, {});
  ASSERT_TRUE(ApproveJr(r.number).isEmpty());
  EXPECT_EQ(Text("select group_concat(g_sn||':'||jg_rksl, ';') from (select * from tzb_scjgdlb order by id)"),
            "P1:2;M3:2;P2:1");
  EXPECT_DOUBLE_EQ(Num("select coalesce(sum(jg_rksl),0) from tzb_scjgdpl"), 0);
}

TEST_F(JgrkTest, PickerStagesEachOrderLineOnceAndWritesTheStagingInOrder) {
  // JG…001 makes P1, and M3 from S1 (flagged '2', a raw material's bill line): the product line
  // and the material line share their id2 number, each in its own table.
  ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) values ('M3','S1','100001',2,'2')");
  ApprovedOrder("JG250310001", {{"P1", 5}, {"M3", 3, "2"}});
  ExecSql("update tzb_scjgdpl set pl_gsn='S1', pl_flag='2', pl_zsl=6 where g_sn='M3'");
  const qint64 p1 = static_cast<qint64>(Num("select id2 from tzb_scjgdlb where g_sn='P1'"));
  const qint64 s1 = static_cast<qint64>(Num("select id2 from tzb_scjgdpl where pl_gsn='S1'"));
  const auto listed = [](const QString& warehouse) {
    const TJrSql q = JrPickableSql(warehouse, {});
    return Text("select group_concat(g_sn||'/'||flag||'/'||printf('%g',dsl), ';') from (" + q.sql + ")", q.params);
  };
  // Product lines of either kind offered with the open quantity net of scrap, in the order's
  // warehouse; the material line S1 was consumed by the order and is never offered or staged.
  ExecSql("update tzb_scjgdlb set jg_bfsl=1 where g_sn='P1'");
  EXPECT_EQ(listed("100001"), "M3/1/3;P1/1/4");
  EXPECT_EQ(listed("100002"), "");

  QString number = "JR250310001";
  EXPECT_EQ(StageJrLine(number, p1, 1, 0), kJrZeroQty);
  EXPECT_EQ(StageJrLine(number, s1, 2, 4), kJrNoBarcode);
  ASSERT_TRUE(StageJrLine(number, p1, 1, 2).isEmpty());
  EXPECT_EQ(StageJrLine(number, p1, 1, 1), kJrTwice);
  // Another operator's line of the same order line under the number is refused too.
  const qint64 m3 = static_cast<qint64>(Num("select id2 from tzb_scjgdlb where g_sn='M3'"));
  ExecSql("insert into tzb_jgrksp (gl_djh, g_sn, sc_sl, a_name, gl_djh2, id2, sc_flag) values (?,'M3',1,'other',"
          "'JG250310001',?,1)",
          {number, m3});
  EXPECT_EQ(StageJrLine(number, m3, 1, 1), kJrTwice);
  EXPECT_EQ(JrStagedCount(), 1);
  const qint64 staged = static_cast<qint64>(Num("select id from tzb_tempspxf where g_sn='P1'"));
  ChangeStagedJrLine(staged, 5);

  // OK: the number another operator holds moves on; lines in the order staged; staging empty.
  const TJrAddResult r = TransferJrStaging(number, kJgDay, true);
  EXPECT_NE(r.number, number);
  EXPECT_EQ(r.lineId, 1);
  EXPECT_EQ(Text("select group_concat(g_sn||'/'||sc_sl||'/'||sc_flag||'/'||gl_djh2, ';') from (select * from "
                 "tzb_jgrksp where gl_djh=? order by id)",
                 {r.number}),
            "P1/5/1/JG250310001");
  EXPECT_EQ(JrStagedCount(), 0);
  ASSERT_TRUE(StageJrLine(r.number, m3, 1, 1).isEmpty());
  UnstageJrLine(static_cast<qint64>(Num("select id from tzb_tempspxf")));
  EXPECT_EQ(JrStagedCount(), 0);
}

TEST_F(JgrkTest, SaveRefusalsAndApproveOnSave) {
  ApprovedOrder("JG250310001", {{"P1", 5}});
  TJrHeader h{"JR250310001", kJgDay, "100001", "100001", " 一批 "};
  EXPECT_EQ(SaveJr(h, false), kJrEmpty);
  const TJrAddResult added = AddJrLine(h.number, static_cast<qint64>(Num("select id2 from tzb_scjgdlb")), 1, 5, kJgDay);
  ASSERT_TRUE(added.refusal.isEmpty());
  EXPECT_EQ(AddJrLine(h.number, static_cast<qint64>(Num("select id2 from tzb_scjgdlb")), 1, 0, kJgDay).refusal, kJrZeroQty);
  EXPECT_EQ(AddJrLine(h.number, static_cast<qint64>(Num("select id2 from tzb_scjgdlb")), 1, 1, kJgDay).refusal, kJrTwice);
  h.handler.clear();
  EXPECT_EQ(SaveJr(h, false), kJrNoHandler);
  h.handler = "100001";
  h.warehouse.clear();
  EXPECT_EQ(SaveJr(h, false), kJrNoWarehouse);
  h.warehouse = "100001";
  EXPECT_TRUE(SaveJr(h, true).isEmpty());
  EXPECT_EQ(Text("select sc_status||'/'||sc_zsl||'/'||sc_note from tzb_jgrkd"), "1/5/一批");
  EXPECT_DOUBLE_EQ(stock("P1"), 5);
  ExpectBooksClean();
}

// Every write of the receipt window asks its entry right (scjg 23) of the account as it stands
// when it writes: its buttons only hide themselves.
TEST_F(JgrkTest, EveryReceiptWriteAsksTheEntryRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  ApprovedOrder("JG250310001", {{"P1", 5}, {"P2", 4}});
  ExecSql("update tzb_goods set g_sptm='690001' where g_sn='P1'");
  const auto id2 = [](const char* goods) {
    return static_cast<qint64>(Num("select id2 from tzb_scjgdlb where g_sn=?", {QString::fromLatin1(goods)}));
  };
  // Each operator's own draft line, and a pending receipt.
  QMap<QString, QString> draft;
  int k = 21;
  for (const char* actor : {"nobody", "gone", "boss", "chief"}) {
    draft[actor] = QString("JR2503100%1").arg(k++);
    ExecSql("insert into tzb_jgrksp (gl_djh, sc_sl, g_sn, a_name, gl_djh2, id2, sc_flag) values (?,1,'P1',?,'JG250310001',?,1)",
            {draft[actor], QString::fromLatin1(actor), id2("P1")});
  }
  PendingReceipt("JR250310040", {{"P1", 1, 1}});
  const qint64 pendingLine = static_cast<qint64>(Num("select id from tzb_jgrksp where gl_djh='JR250310040'"));
  const auto mine = [&] { return draft.value(Session().CurOperatorName); };
  const auto lineOf = [&](const QString& number) {
    return static_cast<qint64>(Num("select id from tzb_jgrksp where gl_djh=?", {number}));
  };
  std::vector<rl::RightsWrite> writes = {
      {"ScanJrBarcode", [] { return ScanJrBarcode("JR250310031", "690001", "100001", kJgDay).refusal; }},
      {"AddJrLine (pending)", [&] { return AddJrLine("JR250310040", id2("P2"), 1, 1, kJgDay, false).refusal; }},
      {"TakeWholeJrOrder", [] { return TakeWholeJrOrder("JR250310032", "JG250310001", kJgDay).refusal; }},
      {"TransferJrStaging", [&] {
         StageJrLine("JR250310033", id2("P2"), 1, 2);  // the operator's own scratch rows
         return TransferJrStaging("JR250310033", kJgDay, true).refusal;
       }},
      {"SaveJr", [&] { return SaveJr({mine(), kJgDay, "100001", "100001", ""}, false); }},
  };
  for (auto& w : rl::RaisingWrites({
           {"ChangeJrLineQty", [&] { ChangeJrLineQty(TLineScope::Pending("JR250310040"), pendingLine, 2); }},
           {"DeleteJrDraftLine", [&] { DeleteJrDraftLine(lineOf(mine())); }},
           {"ChangeJrDate", [] { ChangeJrDate("JR250310040", "", "2025-03-11", "改期"); }},
       }))
    writes.push_back(w);
  const auto state = [] {
    return Text("select group_concat(gl_djh||'/'||g_sn||'/'||sc_sl||'/'||a_name, ';') from "
                "(select * from tzb_jgrksp order by id)") +
           Text("select group_concat(gl_djh||'/'||sc_rq||'/'||sc_zsl, ';') from tzb_jgrkd");
  };
  rl::ExpectTheRightAskedInsideEachWrite("scjg", 23, "您没有权限进行加工产品入库！", writes, state);
}

TEST_F(JgrkTest, ATakenDraftNumberMovesTheDraftAlongAPendingReceiptKeepsItsNumber) {
  ApprovedOrder("JG250310001", {{"P1", 5}, {"P2", 4}});
  const qint64 p1 = static_cast<qint64>(Num("select id2 from tzb_scjgdlb where g_sn='P1'"));
  const qint64 p2 = static_cast<qint64>(Num("select id2 from tzb_scjgdlb where g_sn='P2'"));
  // The operator's draft holds P1; another operator's lines take the number meanwhile.
  ASSERT_TRUE(AddJrLine("JR250310001", p1, 1, 2, kJgDay).refusal.isEmpty());
  ExecSql("insert into tzb_jgrksp (gl_djh, g_sn, sc_sl, a_name) values ('JR250310001','P9',1,'other')");
  const TJrAddResult r = AddJrLine("JR250310001", p2, 1, 1, kJgDay);
  ASSERT_TRUE(r.refusal.isEmpty());
  EXPECT_NE(r.number, "JR250310001");
  EXPECT_EQ(Text("select group_concat(g_sn) from (select g_sn from tzb_jgrksp where gl_djh=? order by id)", {r.number}),
            "P1,P2");
  // Lines added to another operator's pending receipt stay under its number.
  ExecSql("delete from tzb_jgrksp where gl_djh=?", {r.number});
  ExecSql("insert into tzb_jgrkd (gl_djh, sc_status, a_name) values ('JR250310001', 0, 'other')");
  const TJrAddResult pending = AddJrLine("JR250310001", p2, 1, 1, kJgDay, false);
  EXPECT_EQ(pending.number, "JR250310001");
  EXPECT_EQ(Num("select count(*) from tzb_jgrksp where gl_djh='JR250310001'"), 2);
}

// The operator's second window still shows the number the first one saved a receipt under: its
// save finds no draft, and its adds, whole-order take, date change, line delete and "No" on
// closing leave the saved receipt's line where it is.
TEST_F(JgrkTest, ASecondWindowNeverTouchesTheReceiptTheFirstSaved) {
  ApprovedOrder("JG250310001", {{"P1", 5}, {"P2", 4}});
  const qint64 p1 = static_cast<qint64>(Num("select id2 from tzb_scjgdlb where g_sn='P1'"));
  const qint64 p2 = static_cast<qint64>(Num("select id2 from tzb_scjgdlb where g_sn='P2'"));
  const QString no = "JR250310001";
  ASSERT_TRUE(AddJrLine(no, p1, 1, 2, kJgDay).refusal.isEmpty());
  const TJrHeader h{no, kJgDay, "100001", "100001", {}};
  ASSERT_TRUE(SaveJr(h, false).isEmpty());
  const qint64 saved = static_cast<qint64>(Num("select id from tzb_jgrksp where gl_djh=?", {no}));
  const auto savedLines = [&] { return Text("select group_concat(id||':'||g_sn||':'||sc_sl) from tzb_jgrksp where gl_djh=?", {no}); };
  const QString before = savedLines();

  EXPECT_EQ(SaveJr(h, true), kJrEmpty);
  EXPECT_EQ(Num("select count(*) from tzb_jgrkd"), 1);
  const TJrAddResult added = AddJrLine(no, p2, 1, 1, kJgDay);
  ASSERT_TRUE(added.refusal.isEmpty());
  EXPECT_NE(added.number, no);
  const TJrAddResult whole = TakeWholeJrOrder(no, "JG250310001", kJgDay);
  EXPECT_NE(whole.number, no);
  EXPECT_NE(RedateJrDraft(no, "2025-03-11"), no);
  DeleteJrDraftLine(saved);
  DiscardJrDraft(no);
  EXPECT_EQ(savedLines(), before);

  ASSERT_TRUE(ApproveJr(no).isEmpty());
  EXPECT_DOUBLE_EQ(stock("P1"), 2);
  // A pending tab still showing it adds nothing to the approved receipt.
  const QString approved = DatabaseSnapshot();
  EXPECT_EQ(AddJrLine(no, p2, 1, 1, kJgDay, false).refusal, LineGateRefusedText());
  EXPECT_EQ(DatabaseSnapshot(), approved);
  ExpectBooksClean();
}

}  // namespace

namespace {
// The rows of a list statement as "col:col|..." lines, one per row.
QString JrListRows(const TSql& q, const QStringList& cols) {
  TQuery r;
  OpenQuery(r, q.sql, q.params);
  QStringList rows;
  for (; !r.eof(); r.next()) {
    QStringList v;
    for (const QString& c : cols) v << r.text(c);
    rows << v.join(':');
  }
  return rows.join('|');
}
}  // namespace

// The stock-move core's lists read receipts, which have no partner and whose lines keep no unit
// or delivery day: a material line never shows the quantity of a product line of the same id2.
TEST_F(JgrkTest, CoreListsReadReceiptsWithoutPartnerAndMaterialLinesApart) {
  ExecSql("update tzb_goods set dw_name='个' where g_sn in ('P1','S1')");
  ApprovedOrder("JG250310001", {{"P1", 5}, {"M3", 3, "2"}});
  ExecSql("update tzb_scjgdpl set pl_gsn='S1', pl_flag='2', pl_zsl=6 where g_sn='M3'");
  ASSERT_EQ(Num("select count(*) from tzb_scjgdpl p join tzb_scjgdlb l on l.id2=p.id2 and l.gl_djh=p.gl_djh "
                "where p.pl_gsn='S1' and l.g_sn='M3'"),
            1);  // the material line shares its id2 with the order's second product line
  PendingReceipt("JR250310001", {{"P1", 4, 1}, {"S1", 2, 2}});
  ExecSql("update tzb_jgrksp set t_scrq='2025-03-12', t_ph='MO7'");
  const TStockMoveSide& side = ProcessingReceiptSide();
  EXPECT_EQ(JrListRows(PendingStockMovesSql(side, "JR2503"), {"gl_djh", "partner_name", "partner_sn"}),
            "JR250310001::");
  EXPECT_EQ(JrListRows(StockMoveLinesSql(side, "JR250310001"), {"g_sn", "dw_name", "qty", "src_no", "t_jhrq"}),
            "P1:个:4:JG250310001:2025-03-12|S1:个:2:JG250310001:2025-03-12");
  const auto rows = [](const TJrSql& q, const QStringList& cols) { return JrListRows(TSql{q.sql, q.params}, cols); };
  EXPECT_EQ(rows(JrPendingSql("JR2503"), {"gl_djh", "sc_rq", "ck_sn"}), "JR250310001:2025-03-10:100001");
  EXPECT_EQ(rows(JrLinesSql("JR250310001"), {"g_sn", "sc_flag", "sc_sl", "gl_djh2"}),
            "P1:1:4:JG250310001|S1:2:2:JG250310001");
  // The approval refuses the material line, which the order consumed; the lists read a receipt
  // stored approved with one by an earlier approval.
  EXPECT_TRUE(ApproveJr("JR250310001").contains("S1"));
  ExecSql("update tzb_jgrkd set sc_status=1, sc_checker=?, sc_chkrq=? where gl_djh='JR250310001'",
          {Session().CurOperatorName, kJgDay});

  TStockMoveFilter f;
  f.from = "2025-03-01";
  f.to = "2025-03-31";
  for (const auto& [key, rows] : {std::pair{QString(), 1}, {"MO7", 1}, {"JR2503", 1}, {"zz", 0}}) {
    f.key = key;
    EXPECT_EQ(JrListRows(StockMoveDocumentsSql(side, f), {"gl_djh"}).count("JR250310001"), rows) << key.toStdString();
  }
  f.key.clear();
  EXPECT_EQ(JrListRows(StockMoveSummarySql(side, f), {"g_sn", "dw_name", "moved", "src_qty"}), "P1:个:4:5|S1:个:2:");
  EXPECT_EQ(JrListRows(StockMoveDetailsSql(side, f), {"g_sn", "dw_name", "qty", "src_qty", "t_jhrq"}),
            "P1:个:4:5:2025-03-12|S1:个:2::2025-03-12");
  EXPECT_EQ(JrListRows(StockMoveGoodsLinesSql(side, f, "S1"), {"gl_djh", "qty", "src_qty"}), "JR250310001:2:");

  // The receipt window's lists read the same under its own names: one row per receipt though its
  // lines carry two manufacturing numbers, found by the order number too.
  ExecSql("update tzb_jgrksp set t_ph='MO8' where g_sn='S1'");
  TJrFilter jf;
  jf.from = f.from;
  jf.to = f.to;
  for (const QString& key : {"", "JG250310001", "MO8"}) {
    jf.key = key;
    EXPECT_EQ(rows(JrDocumentsSql(jf), {"gl_djh", "sc_rq", "sc_checker"}), QString("JR250310001:2025-03-10:") + Session().CurOperatorName) << key.toStdString();
  }
  jf.key.clear();
  EXPECT_EQ(rows(JrSummarySql(jf), {"g_sn", "rksl", "jhsl"}), "P1:4:5|S1:2:");
  EXPECT_EQ(rows(JrDetailsSql(jf), {"g_sn", "gl_djh2", "sc_sl", "jg_sl"}), "P1:JG250310001:4:5|S1:JG250310001:2:");
  EXPECT_EQ(rows(JrGoodsLinesSql(jf, "P1"), {"gl_djh", "sc_sl", "ck_sn"}), "JR250310001:4:100001");
  jf.warehouse = "100002";
  EXPECT_EQ(rows(JrDetailsSql(jf), {"g_sn"}), "");

  // Receipts keep no approver guard and close no rest by a return: another operator's cancel
  // meets no refusal.
  TSessionState& ss = Session();
  const QString role = ss.CurRoleSn, name = ss.CurOperatorName;
  ss.CurRoleSn = "100009";
  ss.CurOperatorName = "李四";
  EXPECT_EQ(StockMoveUnapproveRefusal(side, "JR250310001"), "");
  ss.CurRoleSn = role;
  ss.CurOperatorName = name;
}

namespace {

// A receipt line added while another workstation cancels the processing order: its approval,
// inside its transaction, finds the order no longer approved and moves nothing.
TEST_F(JgrkTest, AReceiptOfAnOrderCancelledMeanwhileIsRefusedAtApproval) {
  ApprovedOrder("JG250310001", {{"P1", 5}});
  const qint64 orderLine = static_cast<qint64>(Num("select id2 from tzb_scjgdlb"));
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  {
    OnNextWrite cancel(db.dm(), second, [] {
      DialogScript d;
      d.answer(MsgResult::Yes);
      UnpostProcessingOrder("JG250310001");
    });
    EXPECT_TRUE(AddJrLine("JR250310001", orderLine, 1, 5, kJgDay).refusal.isEmpty());
    EXPECT_TRUE(cancel.fired());
  }
  F_DataModule = &db.dm();
  ASSERT_EQ(Num("select jg_status from tzb_scjgd where gl_djh='JG250310001'"), 0);
  ExecSql("insert into tzb_jgrkd (gl_djh, ghs_sn, de_sn, ck_sn, u_sn, a_name, sc_flag, sc_rq, sc_zsl, sc_status, "
          "sc_checker, sc_chkrq) values ('JR250310001','','','100001','100001','admin',1,?,5,0,'','')",
          {kJgDay});
  const QString before = DatabaseSnapshot();
  const QString r = ApproveJr("JR250310001");
  EXPECT_TRUE(r.contains("JG250310001")) << r.toStdString();
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(stock("P1"), 0);
  ExpectBooksClean();
}

}  // namespace

namespace {

// Orders made through the line dialog's routine, as the window builds them: the product's
// material lines from its bill (or the goods itself when it has none), then the approval.
class JgrkDialogTest : public JgrkTest {
protected:
  void SetUp() override {
    JgrkTest::SetUp();
    db.openingStock("S1", "100002", "2025-01-01", 50, 3);
    db.openingStock("M3", "100002", "2025-01-01", 40, 4);
    ExecSql("update tzb_goods set g_sptm='69'||g_sn");
  }
  // One product line of qty, approved; the order's number.
  QString dialogOrder(const QString& product, double qty, const QString& shown = "JG250310001") {
    TProcessingLineInput in;
    in.mode = ProcessingLineMode::StageAdd;
    in.number = shown;
    in.product = product;
    in.qty = qty;
    in.materialWarehouse = "100002";
    in.receivingWarehouse = "100001";
    in.date = kJgDay;
    EXPECT_EQ(SetProcessingLine(in), "");
    const QString no = CommitStagedProcessing(shown, kJgDay, false);
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) "
            "values (?,'100001','100001',?,0,'','','100001','admin')",
            {no, kJgDay});
    EXPECT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "admin"), no);
    return no;
  }
  double stockAt(const QString& goods, const QString& wh) {
    return Num("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn=? and ck_sn=?", {goods, wh});
  }
};

// M3's bill was made while it was a raw material (its lines flagged '2'); it is a finished
// product now. Its order consumes the legs at approval, so scanning the legs at the bill's
// warehouse finds nothing to receive; the product comes in, and the books hold at every step.
TEST_F(JgrkDialogTest, AMaterialLineFlagged2IsConsumedAndNeverReceived) {
  ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) values ('M3','S1','100002',2,'2')");
  ExecSql("update tzb_goods set g_lx='成品' where g_sn='M3'");
  const QString jg = dialogOrder("M3", 3);
  ASSERT_EQ(Text("select l.pl_flag||'/'||p.pl_gsn||'/'||p.pl_flag||'/'||p.pl_zsl from tzb_scjgdlb l join tzb_scjgdpl p on "
                 "p.gl_djh=l.gl_djh and p.g_sn=l.g_sn where l.gl_djh=?",
                 {jg}),
            "1/S1/2/6");
  EXPECT_DOUBLE_EQ(stockAt("S1", "100002"), 44);
  ExpectBooksClean();

  QString number = "JR250310001";
  const TJrAddResult legs = ScanJrBarcode(number, "69S1", "100002", kJgDay);
  EXPECT_EQ(legs.refusal, kJrNoBarcode);
  ExpectBooksClean();
  const TJrAddResult product = ScanJrBarcode(number, "69M3", "100001", kJgDay);
  ASSERT_TRUE(product.refusal.isEmpty()) << product.refusal.toStdString();
  number = product.number;
  ASSERT_TRUE(ChangeJrLineQty(TLineScope::Draft(), product.lineId, 3));
  ASSERT_EQ(SaveJr({number, kJgDay, "100001", "100001", {}}, true), "");
  EXPECT_DOUBLE_EQ(stockAt("M3", "100001"), 3);
  EXPECT_DOUBLE_EQ(stockAt("S1", "100002"), 44);
  ExpectBooksClean();
}

// A product line flagged '2' (a goods processed without a bill, its own material) enters only
// the book stock at approval: each entry of the receipt offers it, and the receipt books it
// against the product line; its cancel takes back what it brought.
TEST_F(JgrkDialogTest, AProductLineFlagged2IsReceivedByEveryEntry) {
  const auto byBarcode = [](const QString& number, const QString&) {
    const TJrAddResult r = ScanJrBarcode(number, "69M3", "100001", kJgDay);
    if (r.refusal.isEmpty()) ChangeJrLineQty(TLineScope::Draft(), r.lineId, 4);
    return r;
  };
  const auto byPicker = [](const QString& number, const QString&) {
    const TJrSql q = JrPickableSql("100001", "M3");
    TQuery rows;
    OpenQuery(rows, q.sql, q.params);
    if (rows.eof()) return TJrAddResult{QStringLiteral("not offered"), number, 0};
    return AddJrLine(number, rows.field("id").toLongLong(), rows.field("flag").toInt(), rows.num("dsl"), kJgDay);
  };
  const auto byWholeOrder = [](const QString& number, const QString& order) {
    TJrFilter f;
    f.from = "2025-03-01";
    f.to = "2025-03-31";
    const TJrSql q = JrOpenOrderLinesSql(f);
    if (Text("select group_concat(gl_djh||'/'||g_sn||'/'||printf('%g',dsl)) from (" + q.sql + ")", q.params) != order + "/M3/4")
      return TJrAddResult{QStringLiteral("not offered"), number, 0};
    return TakeWholeJrOrder(number, order, kJgDay);
  };
  const struct {
    const char* entry;
    std::function<TJrAddResult(const QString&, const QString&)> take;
  } cases[] = {{"barcode", byBarcode}, {"picker", byPicker}, {"whole order", byWholeOrder}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const QString jg = dialogOrder("M3", 4, QStringLiteral("JG25031000%1").arg(++n));
    ASSERT_EQ(Text("select l.pl_flag||'/'||p.pl_gsn||'/'||p.pl_flag from tzb_scjgdlb l join tzb_scjgdpl p on "
                   "p.gl_djh=l.gl_djh and p.g_sn=l.g_sn where l.gl_djh=?",
                   {jg}),
              "2/M3/1");
    const double own = stockAt("M3", "100001");
    const TJrAddResult r = c.take(QStringLiteral("JR25031000%1").arg(n), jg);
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(Text("select group_concat(g_sn||'/'||printf('%g',sc_sl)||'/'||sc_flag) from tzb_jgrksp where gl_djh=?",
                   {r.number}),
              "M3/4/1");
    ASSERT_EQ(SaveJr({r.number, kJgDay, "100001", "100001", {}}, true), "");
    EXPECT_DOUBLE_EQ(stockAt("M3", "100001"), own + 4);
    EXPECT_DOUBLE_EQ(Num("select jg_rksl from tzb_scjgdlb where gl_djh=?", {jg}), 4);
    EXPECT_DOUBLE_EQ(Num("select coalesce(sum(jg_rksl),0) from tzb_scjgdpl where gl_djh=?", {jg}), 0);
    ExpectBooksClean();
    ASSERT_EQ(UnapproveJr(r.number), "");
    EXPECT_DOUBLE_EQ(stockAt("M3", "100001"), own);
    ExpectBooksClean();
    ASSERT_EQ(SaveJr({r.number, kJgDay, "100001", "100001", {}}, false), kJrEmpty);  // pending again, not a draft
    ASSERT_EQ(ApproveJr(r.number), "");
  }
}

// Receipts stored before material lines stopped being received: one still pending is refused at
// approval with nothing written; one approved then is taken back by its cancel exactly as its
// approval booked it (the material's current stock and the material line's received quantity).
TEST_F(JgrkDialogTest, StoredReceiptsOfMaterialLinesAreRefusedPendingAndTakenBackApproved) {
  ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) values ('M3','S1','100002',2,'2')");
  ExecSql("update tzb_goods set g_lx='成品' where g_sn='M3'");
  const QString jg = dialogOrder("M3", 3);
  const QVariant legs = QueryValue("select id2 from tzb_scjgdpl where gl_djh=? and pl_gsn='S1'", {jg});
  const auto stored = [&](const QString& no, int status) {
    ExecSql("insert into tzb_jgrksp (gl_djh, sc_sl, g_sn, a_name, gl_djh2, id2, sc_flag) values (?,2,'S1','admin',?,?,2)",
            {no, jg, legs});
    ExecSql("insert into tzb_jgrkd (gl_djh, ghs_sn, de_sn, ck_sn, u_sn, a_name, sc_flag, sc_rq, sc_zsl, sc_status, "
            "sc_checker, sc_chkrq) values (?,'','','100002','100001','admin',1,?,2,?,?,?)",
            {no, kJgDay, status, status ? "admin" : "", status ? kJgDay : ""});
  };
  stored("JR250310001", 0);
  const QString before = DatabaseSnapshot();
  const QString refusal = ApproveJr("JR250310001");
  EXPECT_TRUE(refusal.contains(jg) && refusal.contains("S1")) << refusal.toStdString();
  EXPECT_EQ(DatabaseSnapshot(), before);
  ExpectBooksClean();

  // What the approval of then wrote for the stored approved receipt.
  stored("JR250310002", 1);
  ExecSql("update tzb_kcsp set kc_sl=kc_sl+2 where g_sn='S1' and ck_sn='100002'");
  ExecSql("update tzb_goods set g_kc=g_kc+2 where g_sn='S1'");
  ExecSql("update tzb_scjgdpl set jg_rksl=2 where id2=?", {legs});
  ASSERT_EQ(UnapproveJr("JR250310002"), "");
  EXPECT_DOUBLE_EQ(stockAt("S1", "100002"), 44);
  EXPECT_DOUBLE_EQ(Num("select jg_rksl from tzb_scjgdpl where id2=?", {legs}), 0);
  ExpectBooksClean();
  // Pending again, it is refused like the other.
  EXPECT_TRUE(ApproveJr("JR250310002").contains(jg));
}

}  // namespace
