// Product scrap of an approved processing order line and its deletion, FIFO off and on: the
// scrap moves stock, goods total, month row and FIFO layers by exactly its quantity, the
// deletion restores every figure, and the refusals write nothing.
#include "base/datamodule.h"
#include "ledger/ledgercheck.h"
#include "ledger/productionpost.h"
#include "ledger/postingutil.h"
#include "ledger/productscrap.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "prodfixture.h"

#include <gtest/gtest.h>

namespace productscraptest {

QString ScrapBooks() {
  QString out;
  for (const char* sql :
       {"select group_concat(g_sn||':'||ck_sn||':'||round(kc_sl,6)||':'||round(kc_zsl,6), ' ') from tzb_kcsp",
        "select group_concat(g_sn||':'||round(coalesce(g_kc,0),6), ' ') from tzb_goods",
        "select group_concat(js_rq||':'||ck_sn||':'||round(js_sl,6)||':'||round(js_zje,6), ' ') from tzb_kcjs",
        "select group_concat(gl_flag||':'||g_sn||':'||gl_sl||':'||round(coalesce(gl_kc,0),6), ' ') from tzb_goodslist",
        "select group_concat(gl_djh||':'||g_sn||':'||gl_sysl, ' ') from tzb_rklist",
        "select group_concat(gl_djh||':'||g_sn||':'||gl_sl, ' ') from tzb_cklist",
        "select group_concat(id||':'||coalesce(jg_bfsl,0), ' ') from tzb_scjgdlb"})
    out += Text(sql) + "\n";
  return out;
}

class ProductScrapTest : public ::testing::TestWithParam<bool> {
protected:
  ProductionDb db;
  bool fifo = false;
  qint64 line = 0;
  void SetUp() override {
    fifo = GetParam();
    TSessionState& s = Session();
    s.CostMethod = fifo ? "1" : "0";
    s.ProcessingReceiptEnabled = "0";
    s.AllowZeroStockOut = "0";
    db.openingStock("M1", "100002", "2025-01-01", 100, 10);
    ExecSql("update tzb_goods set g_pjjj=10 where g_sn='M1'");
    EnsureMonthStockRows("2025-03");
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, pl_flag, "
            "a_name) values ('JG250310001','P1',10,20,200,0,0,0,0,'1','admin')");
    line = LastInsertId().toLongLong();
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, a_name) "
            "values ('JG250310001','P1','M1',2,10,20,20,200,'100002','1','admin')");
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
            "('JG250310001','100001','100002','2025-03-10',0,'','','100001','admin')");
    ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "boss"), "JG250310001");
  }
  // An approved order making 10 of P2 at 20 in the main warehouse; its product line's id.
  static qint64 order(const QString& no, const QString& date) {
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, pl_flag, "
            "a_name) values (?,'P2',10,20,200,0,0,0,0,'1','admin')",
            {no});
    const qint64 l = LastInsertId().toLongLong();
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
            "(?,'100001','100002',?,0,'','','100001','admin')",
            {no, date});
    EXPECT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "boss"), no);
    return l;
  }
  // allIssued off: products of an order approved with the finished-goods receipt on wait in the
  // book stock alone until they are received.
  void expectClean(bool allIssued = true) {
    LedgerCheckOptions o;
    o.fifo = fifo;
    o.allIssued = allIssued;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
  }
};

TEST_P(ProductScrapTest, ScrapLowersStockAndDeletionRestoresEveryFigure) {
  const QString before = ScrapBooks();
  ASSERT_EQ(PostProductScrap(line, 2), "");
  EXPECT_EQ(Num("select jg_bfsl from tzb_scjgdlb where id=?", {line}), 2);
  EXPECT_EQ(Text("select group_concat(gl_kdrq||'/'||gl_sl) from tzb_goodslist where gl_flag='bf'"), "2025-03-10/-2");
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 8);
  EXPECT_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 8);
  EXPECT_EQ(Num("select g_kc from tzb_goods where g_sn='P1'"), 8);
  EXPECT_EQ(Text("select group_concat(log_note) from tzb_log where log_note like '%报废产品%'"), "增加报废产品JG250310001(P1)");
  if (fifo) EXPECT_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_flag='bf'"), 2);
  expectClean();

  ASSERT_EQ(DeleteProductScrap(line), "");
  EXPECT_EQ(ScrapBooks(), before);
  EXPECT_EQ(Num("select count(*) from tzb_log where log_note='删除报废产品JG250310001(P1)'"), 1);
  expectClean();
  // The whole line may go.
  EXPECT_EQ(PostProductScrap(line, 10), "");
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 0);
  expectClean();
}

TEST_P(ProductScrapTest, RefusalsWriteNothing) {
  const QString before = ScrapBooks();
  const std::pair<double, const char*> refused[] = {
      {0.0, "报废数量不能为0！"}, {-1.0, "报废数量必须大于0！"}, {10.5, "报废数量不能大于加工数量！"}};
  for (const auto& [q, text] : refused) EXPECT_EQ(PostProductScrap(line, q), QString::fromUtf8(text)) << q;
  EXPECT_FALSE(DeleteProductScrap(line).isEmpty());
  EXPECT_EQ(ScrapBooks(), before);
  ASSERT_EQ(PostProductScrap(line, 1), "");
  const QString once = ScrapBooks();
  EXPECT_EQ(PostProductScrap(line, 1), "该产品已有报废记录，请先删除报废！");
  EXPECT_EQ(ScrapBooks(), once);
}

TEST_P(ProductScrapTest, OrderCancelWaitsForTheScrapDeletion) {
  const auto unpost = [] {
    DialogScript script;
    script.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostProcessingOrder("JG250310001");
    return Session().UnpostResult == "ok";
  };
  ASSERT_EQ(PostProductScrap(line, 3), "");
  EXPECT_FALSE(unpost());
  EXPECT_EQ(Num("select jg_status from tzb_scjgd where gl_djh='JG250310001'"), 1);
  ASSERT_EQ(DeleteProductScrap(line), "");
  EXPECT_TRUE(unpost());
  EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh='JG250310001'"), 0);
  expectClean();
}

// A line flagged '2' with its own goods and legs flagged '2' as materials: the approval took
// both out of the material warehouse, so its scrap takes the board from the order's warehouse
// and leaves the legs alone, and its deletion leaves another line's scrap where it is.
TEST_P(ProductScrapTest, ScrapOfALineFlagged2LeavesItsMaterialsAndDeletionKeepsOtherScraps) {
  db.openingStock("S1", "100002", "2025-01-01", 50, 3);
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, pl_flag, "
          "a_name) values ('JG250311001','M1',5,10,50,0,0,0,0,'2','admin')");
  const qint64 raw = LastInsertId().toLongLong();
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, a_name) "
          "values ('JG250311001','M1','M1',1,10,10,5,50,'100002','1','admin'), "
          "('JG250311001','M1','S1',4,3,12,20,60,'100002','2','admin')");
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
          "('JG250311001','100001','100002','2025-03-11',0,'','','100001','admin')");
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "boss"), "JG250311001");
  const auto stockOf = [](const char* g, const char* wh) {
    return Num("select kc_sl from tzb_kcsp where g_sn=? and ck_sn=?", {g, wh});
  };
  const double boardIn = stockOf("M1", "100001"), legs = stockOf("S1", "100002");
  const double legsTotal = Num("select g_kc from tzb_goods where g_sn='S1'");
  const QString before = ScrapBooks();

  ASSERT_EQ(PostProductScrap(raw, 2), "");
  EXPECT_EQ(Text("select group_concat(g_sn||'@'||ck_sn||':'||gl_sl||':'||gl_kdrq, ' ') from (select * from "
                 "tzb_goodslist where gl_flag='bf' order by id)"),
            "M1@100001:-2:2025-03-11");
  EXPECT_EQ(stockOf("M1", "100001"), boardIn - 2);
  EXPECT_EQ(stockOf("S1", "100002"), legs);
  EXPECT_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='S1' and ck_sn='100002'"), legs);
  EXPECT_EQ(Num("select g_kc from tzb_goods where g_sn='S1'"), legsTotal);
  if (fifo) EXPECT_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_flag='bf'"), 2);
  expectClean();

  // The other order's line and its scrap stay apart from this one.
  ASSERT_EQ(PostProductScrap(line, 1), "");
  ASSERT_EQ(DeleteProductScrap(raw), "");
  EXPECT_EQ(Text("select group_concat(g_sn||':'||gl_sl) from tzb_goodslist where gl_flag='bf'"), "P1:-1");
  expectClean();
  ASSERT_EQ(DeleteProductScrap(line), "");
  EXPECT_EQ(ScrapBooks(), before);
  expectClean();
}

// A product line flagged '2' is brought in at approval like any product and its material lines
// taken out, whatever their flag: its own goods as the line dialog makes it without a bill, the
// legs of a bill flagged '2' (what a pending line gets once the goods became a finished product
// with a raw material's bill). A scrap takes the line's goods alone from the order's
// warehouse: its materials left at approval already. The deletion gives back what it took.
TEST_P(ProductScrapTest, AScrapOfALineFlagged2TakesTheLinesGoodsAlone) {
  db.openingStock("S1", "100002", "2025-01-01", 500, 3);
  const struct {
    const char* materials;
    bool own, legs;
  } cases[] = {{"its own goods", true, false}, {"legs flagged 2", false, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.materials);
    const QString no = QStringLiteral("JG25031100%1").arg(++n);
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, pl_flag, "
            "a_name) values (?,'M1',5,10,50,0,0,0,0,'2','admin')",
            {no});
    const qint64 raw = LastInsertId().toLongLong();
    if (c.own)
      ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, a_name) "
              "values (?,'M1','M1',1,10,10,5,50,'100002','1','admin')",
              {no});
    if (c.legs)
      ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, a_name) "
              "values (?,'M1','S1',4,3,12,20,60,'100002','2','admin')",
              {no});
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
            "(?,'100001','100002','2025-03-11',0,'','','100001','admin')",
            {no});
    ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "boss"), no);
    const QString books = ScrapBooks();
    const auto at = [](const QString& g, const QString& wh) {
      return Num("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn=? and ck_sn=?", {g, wh});
    };
    const double legs = at("S1", "100002"), boards = at("M1", "100001");

    ASSERT_EQ(PostProductScrap(raw, 2), "");
    EXPECT_EQ(Text("select group_concat(g_sn||'/'||ck_sn||'/'||gl_sl) from tzb_goodslist where gl_flag='bf' and gl_djh=?",
                   {no}),
              "M1/100001/-2");
    EXPECT_DOUBLE_EQ(at("S1", "100002"), legs);
    EXPECT_DOUBLE_EQ(at("M1", "100001"), boards - 2);
    expectClean();
    ASSERT_EQ(DeleteProductScrap(raw), "");
    EXPECT_EQ(ScrapBooks(), books);
    expectClean();
  }
}

// With the finished-goods receipt on, the order brings its products into the book stock and
// each receipt into the current stock; a scrapped quantity is never received. The scrap takes
// from the current stock only what was received beyond the rest still open, so that current
// = book − open holds before, after and once the scrap is deleted.
TEST_P(ProductScrapTest, WithTheReceiptTheScrapTakesTheOpenRestFromTheBookStockOnly) {
  Session().ProcessingReceiptEnabled = "1";
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, pl_flag, "
          "a_name) values ('JG250312001','P2',10,20,200,0,0,0,0,'1','admin')");
  const qint64 p2 = LastInsertId().toLongLong();
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
          "('JG250312001','100001','100002','2025-03-12',0,'','','100001','admin')");
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "boss"), "JG250312001");
  const auto current = [] { return Num("select coalesce(kc_sl,0) from tzb_kcsp where g_sn='P2' and ck_sn='100001'"); };
  const auto book = [] { return Num("select coalesce(kc_zsl,0) from tzb_kcsp where g_sn='P2' and ck_sn='100001'"); };
  const auto goods = [] { return Num("select coalesce(g_kc,0) from tzb_goods where g_sn='P2'"); };
  const auto open = [p2] {
    return std::max(0.0, Num("select jg_sl-jg_rksl-coalesce(jg_bfsl,0) from tzb_scjgdlb where id=?", {p2}));
  };
  ASSERT_EQ(book(), 10);
  ASSERT_EQ(current(), 0);
  struct Case {
    double received, scrap, currentDrop;
  };
  for (const Case c : {Case{0, 2, 0}, Case{9, 3, 2}, Case{10, 2, 2}, Case{4, 6, 0}}) {
    SCOPED_TRACE(testing::Message() << c.received << "/" << c.scrap);
    // What a finished-goods receipt of that much leaves behind.
    ExecSql("update tzb_scjgdlb set jg_rksl=? where id=?", {c.received, p2});
    ExecSql("update tzb_kcsp set kc_sl=? where g_sn='P2' and ck_sn='100001'", {c.received});
    ExecSql("update tzb_goods set g_kc=? where g_sn='P2'", {c.received});
    ASSERT_EQ(PostProductScrap(p2, c.scrap), "");
    EXPECT_EQ(book(), 10 - c.scrap);
    EXPECT_EQ(current(), c.received - c.currentDrop);
    EXPECT_EQ(goods(), current());
    EXPECT_EQ(current(), book() - open());
    expectClean(false);  // the month row follows the book stock, whatever the current stock lost
    ASSERT_EQ(DeleteProductScrap(p2), "");
    EXPECT_EQ(book(), 10);
    EXPECT_EQ(current(), c.received);
    EXPECT_EQ(current(), book() - open());
    expectClean(false);
  }
}

// The order's own lines say what its approval brought into the current stock, whatever the
// receipt switch says now: an order approved with the receipt on and scrapped after the switch
// went off still has its products in the book stock alone.
TEST_P(ProductScrapTest, AScrapFollowsWhatTheOrderReceivedNotTheSwitchOfToday) {
  Session().ProcessingReceiptEnabled = "1";
  const qint64 p2 = order("JG250312001", "2025-03-12");
  Session().ProcessingReceiptEnabled = "0";
  const auto stock = [] {
    return Text("select round(kc_sl,6)||'/'||round(kc_zsl,6) from tzb_kcsp where g_sn='P2' and ck_sn='100001'");
  };
  ASSERT_EQ(stock(), "0.0/10.0");
  ASSERT_EQ(PostProductScrap(p2, 3), "");
  EXPECT_EQ(stock(), "0.0/7.0");
  EXPECT_EQ(Num("select coalesce(g_kc,0) from tzb_goods where g_sn='P2'"), 0);
  expectClean(false);
  ASSERT_EQ(DeleteProductScrap(p2), "");
  EXPECT_EQ(stock(), "0.0/10.0");
  expectClean(false);
}

// P2 had 10 in stock at 40 before an order made 10 at 20: the running cost is 30, and a scrap
// writes off what the stock loses, not the order's material cost.
TEST_P(ProductScrapTest, ScrapLeavesAtTheRunningCost) {
  db.openingStock("P2", "100001", "2025-01-01", 10, 40);
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, pl_flag, "
          "a_name) values ('JG250312001','P2',10,20,200,0,0,0,0,'1','admin')");
  const qint64 p2 = LastInsertId().toLongLong();
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
          "('JG250312001','100001','100002','2025-03-12',0,'','','100001','admin')");
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "boss"), "JG250312001");
  const auto value = [] { return Num("select sum(gl_zje) from tzb_goodslist where g_sn='P2' and ck_sn='100001'"); };
  ASSERT_DOUBLE_EQ(value(), 600);
  ASSERT_EQ(PostProductScrap(p2, 1), "");
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_flag='bf'"), -30);
  // What stays is valued at the same running cost: 19 × 30.
  EXPECT_DOUBLE_EQ(value(), 19 * 30);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='P2' and ck_sn='100001'"), 30);
  expectClean();
  ASSERT_EQ(DeleteProductScrap(p2), "");
  EXPECT_DOUBLE_EQ(value(), 600);
  expectClean();
}

// Stock that comes in later on the order's day comes after the scrap in the walk: the scrap
// leaves at the running cost at its own place (30), not at the day's end (40).
TEST_P(ProductScrapTest, ScrapLeavesAtTheCostOfItsPlaceNotOfTheDaysEnd) {
  db.openingStock("P2", "100001", "2025-01-01", 10, 40);
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_bfsl, jg_rksl, pl_flag, "
          "a_name) values ('JG250312001','P2',10,20,200,0,0,0,0,'1','admin')");
  const qint64 p2 = LastInsertId().toLongLong();
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
          "('JG250312001','100001','100002','2025-03-12',0,'','','100001','admin')");
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "boss"), "JG250312001");
  db.openingStock("P2", "100001", "2025-03-12 15:00:00", 10, 60);
  ASSERT_EQ(PostProductScrap(p2, 1), "");
  EXPECT_DOUBLE_EQ(Num("select gl_zje from tzb_goodslist where gl_flag='bf'"), -30);
}

// A scrap dated in a month before rows of a later month exist: that month's row, and the later
// one, follow the ledger once the scrap walked it, and again once its deletion did.
TEST_P(ProductScrapTest, ABackDatedScrapAndItsDeletionKeepLaterMonthRowsToTheLedger) {
  EnsureMonthStockRows("2025-04");
  ASSERT_EQ(PostProductScrap(line, 4), "");
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-04' and ck_sn='100001'"), 6);
  expectClean();
  ASSERT_EQ(DeleteProductScrap(line), "");
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-04' and ck_sn='100001'"), 10);
  expectClean();
}

// A scrap takes goods out at cost as a loss does: when an earlier document is cancelled, the
// scrap leaves at the running cost the walk now reaches at its place (30, once the order that
// made 10 at 20 before it is gone), not at the cost of its own day (26.67).
TEST_P(ProductScrapTest, AnEarlierCancelRepricesTheScrapAsItRepricesALoss) {
  db.openingStock("P2", "100001", "2025-01-01", 10, 40);
  order("JG250305001", "2025-03-05");
  const qint64 p2 = order("JG250312001", "2025-03-12");
  ASSERT_EQ(PostProductScrap(p2, 1), "");
  EXPECT_NEAR(Num("select gl_zje from tzb_goodslist where gl_flag='bf'"), -26.67, 1e-9);
  DialogScript script;
  for (int i = 0; i < 4; ++i) script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostProcessingOrder("JG250305001");
  ASSERT_EQ(Session().UnpostResult, "ok");
  // Under FIFO the scrap's value comes from its layers, which the cancel leaves as they are.
  if (!fifo) EXPECT_NEAR(Num("select gl_zje from tzb_goodslist where gl_flag='bf'"), -30, 1e-9);
  expectClean();
}

// Taking a scrap back changes the running cost after it, as a cancel does: a later scrap leaves
// at the cost the walk now reaches at its place. P2: 10 at 40 and 10 at 20 (30), 2 scrapped, 10
// more at 20, 1 scrapped at 740 / 28; once the first scrap is gone, at 800 / 30.
TEST_P(ProductScrapTest, DeletingAnEarlierScrapRepricesALaterOne) {
  db.openingStock("P2", "100001", "2025-01-01", 10, 40);
  const qint64 first = order("JG250305001", "2025-03-05");
  ASSERT_EQ(PostProductScrap(first, 2), "");
  const qint64 second = order("JG250312001", "2025-03-12");
  ASSERT_EQ(PostProductScrap(second, 1), "");
  const auto later = [] { return Num("select gl_zje from tzb_goodslist where gl_flag='bf' and gl_djh='JG250312001'"); };
  if (!fifo) EXPECT_NEAR(later(), -posting::RoundMoney(740.0 / 28), 1e-9);
  ASSERT_EQ(DeleteProductScrap(first), "");
  // Under FIFO the scrap's value comes from the layers it took, which stay.
  if (!fifo) EXPECT_NEAR(later(), -posting::RoundMoney(800.0 / 30), 1e-9);
  expectClean();
}

INSTANTIATE_TEST_SUITE_P(Costing, ProductScrapTest, ::testing::Values(false, true));

}  // namespace productscraptest

namespace productscraptest {

// Products that left stock are not scrapped below zero: refused inside the scrap where negative
// stock is forbidden; where it is allowed the window asks first with the same words.
TEST_P(ProductScrapTest, AScrapOfProductsThatLeftStockIsCheckedAsASale) {
  db.addCustomer("K1", "甲公司");
  DocHead h;
  h.no = "XS250311001";
  h.date = "2025-03-11";
  h.partner = "K1";
  h.warehouse = "100001";
  h.due = h.paid = 90;
  ApproveSalesDoc(db.saveSale(h, {{"P1", 9, 10}}), "admin");
  ASSERT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 1);
  const QString before = ScrapBooks();
  const QString shortage = ProductScrapShortage(line, 3);
  EXPECT_TRUE(shortage.contains("P1")) << shortage.toStdString();
  EXPECT_EQ(PostProductScrap(line, 3), shortage);
  EXPECT_EQ(ScrapBooks(), before);
  EXPECT_EQ(ProductScrapShortage(line, 1), "");
  expectClean();
  // Allowed: the question is the operator's say, the scrap goes through.
  Session().AllowZeroStockOut = "1";
  EXPECT_TRUE(ProductScrapShortage(line, 3).contains("是否继续")) << ProductScrapShortage(line, 3).toStdString();
  EXPECT_EQ(PostProductScrap(line, 3), "");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), -2);
}

}  // namespace productscraptest
