// Stock transfers: the approval posts two "db" rows per line (target first, then source), moves
// the per-warehouse figures only, stands or falls as a whole, and the cancellation gives the
// books back.
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace {

// G1 starts in kSource alone and G2 in both warehouses, so a transfer of G1 has to open a target
// row while one of G2 has to average with stock already there.
const QString kSource = QStringLiteral("100001");
const QString kTarget = QStringLiteral("100002");  // a default warehouse of the schema
const QString kTransferDay = QStringLiteral("2025-01-10");

class Transfer : public ::testing::Test {
protected:
  PostingDb db;
  // The tests' numbers rest on this opening state: kSource holds 100 G1 and 10 G2 at cost 2,
  // kTarget holds 10 G2 at cost 4. G1 is added with 3, not 2, so a posting that took the wrong one
  // of the two figures would show.
  void SetUp() override {
    Session().CurRoleSn = "100001";
    db.addGoods("G1", "螺丝", 3);
    db.addGoods("G2", "垫片", 2);
    db.openingStock("G1", kSource, "2025-01-01", 100, 2);
    db.openingStock("G2", kSource, "2025-01-01", 10, 2);
    db.openingStock("G2", kTarget, "2025-01-01", 10, 4);
    // The rows of 2025-01 must exist before a test reads them through month() or books(), and
    // kTransferDay lies in that same month.
    EnsureMonthStockRows("2025-01");
    for (const QString& w : {kSource, kTarget}) UpdateMonthStockRow(w, "2025-01");
  }

  // factor turns the entered quantity into base units: {"G1", 2, 24, 12} is stored with db_zsl 24
  // and db_zje 48, which makes 2 per base unit. An amount of exactly 0 is kept as given, since
  // only negative values ask for the product.
  struct Line {
    QString goods;
    double qty, price, factor = 1, sellingPrice = 0, amount = -1;  // amount -1: price × qty
  };
  // Writes an unapproved document (db_status 0, no checker) and leaves the approval to the test.
  // Lines and header are tied together by the number in gl_djh.
  qint64 save(const QString& no, const QList<Line>& lines, const QString& clerk = QStringLiteral("100001"),
              const QString& from = kSource, const QString& to = kTarget) {
    // Lines are inserted in list order, and the test of the ledger's row order relies on that.
    for (const Line& l : lines)
      posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", l.goods}, {"db_sl", l.qty}, {"db_dj", l.price},
                                      {"db_sj", l.sellingPrice}, {"db_zsl", l.qty * l.factor},
                                      {"db_zje", l.amount < 0 ? l.qty * l.price : l.amount}, {"a_name", "admin"}});
    // The id handed back is the header's, which is what ApproveStockTransfer takes; the ids of the
    // lines are not kept.
    return posting::InsertRow("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", from}, {"ck_in", to}, {"db_dbrq", kTransferDay},
                                            {"db_status", 0}, {"db_checker", ""}, {"db_chkrq", ""}, {"u_sn", clerk},
                                            {"db_note", "换仓"}, {"a_name", "admin"}});
  }
  // A missing stock row reads as 0, so this alone cannot tell an empty row from none. With kc_cbj
  // the sum is a cost only while the goods have a single row in the warehouse.
  static double stock(const QString& goods, const QString& wh, const char* col = "kc_sl") {
    return Num(QStringLiteral("select coalesce(sum(%1),0) from tzb_kcsp where g_sn=? and ck_sn=?").arg(QLatin1String(col)),
               {goods, wh});
  }
  static double month(const QString& wh, const char* col) {
    return Num(QStringLiteral("select %1 from tzb_kcjs where js_rq='2025-01' and ck_sn=?").arg(QLatin1String(col)), {wh});
  }
  // Flattens stock, month figures, company totals and the number of ledger rows into one text, so
  // that a single comparison shows whether a cancellation restored them. Costs and month figures
  // are rounded to six places, so tiny floating-point residue from posting and unposting does not
  // count as a difference.
  static QString books() {
    QString out;
    // A stock row the approval opened stays, empty, after the cancellation.
    for (const char* t : {"select g_sn,ck_sn,kc_sl,kc_zsl,round(kc_cbj,6) from tzb_kcsp where kc_sl<>0 or kc_zsl<>0 "
                          "order by id",
                          "select ck_sn,js_rq,round(js_sl,6),round(js_zje,6) from tzb_kcjs order by id",
                          "select g_sn,g_kc,g_pjjj from tzb_goods order by id", "select count(*) from tzb_goodslist"}) {
      TQuery q;
      OpenQuery(q, QString::fromLatin1(t));
      for (const QVariantList& r : q.rows())
        for (const QVariant& v : r) out += VariantText(v) + QLatin1Char('|');
      // The separators keep neighbouring values apart: 1 and 23 must not read like 12 and 3.
      out += QLatin1Char('\n');
    }
    return out;
  }
  static void expectClean() {
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

}  // namespace

TEST_F(Transfer, ALineInADozenPostsBaseQuantitiesAndOpensTheTargetRow) {
  // G1 has no stock row in the target: the approval opens one at the base-unit price.
  const qint64 id = save("DB1", {{"G1", 2, 24, 12}});
  const QString before = books();
  const double monthOut = month(kSource, "js_zje"), monthIn = month(kTarget, "js_zje");
  EXPECT_EQ(ApproveStockTransfer(id, "carol"), "DB1");

  TQuery r;
  OpenQuery(r, "select ck_sn, gl_sl, gl_dj, gl_je, gl_zje, gl_sysl, ghs_name, gl_checker, u_name, gl_note from tzb_goodslist "
               "where gl_djh='DB1' order by id");
  // The loop below steps through r once per expected row, so a wrong count has to end the test
  // here.
  ASSERT_EQ(r.recordCount(), 2);
  const struct {
    QString wh;
    double sl, je;
    const char* text;
  } want[] = {{kTarget, 24, 48, "调拨入库"}, {kSource, -24, -48, "调拨出库"}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.text);
    EXPECT_EQ(r.text("ck_sn"), w.wh);
    EXPECT_DOUBLE_EQ(r.num("gl_sl"), w.sl);
    EXPECT_DOUBLE_EQ(r.num("gl_dj"), 2);
    EXPECT_DOUBLE_EQ(r.num("gl_je"), w.je);
    EXPECT_DOUBLE_EQ(r.num("gl_zje"), w.je);
    EXPECT_DOUBLE_EQ(r.num("gl_sysl"), 2);
    EXPECT_EQ(r.text("ghs_name"), QString::fromUtf8(w.text));
    EXPECT_EQ(r.text("gl_checker"), "carol");
    // The header carries only the clerk's number 100001 in u_sn; the ledger row shows the name
    // that belongs to it.
    EXPECT_EQ(r.text("u_name"), "默认员工");
    EXPECT_EQ(r.text("gl_note"), "换仓");
    r.next();
  }
  EXPECT_DOUBLE_EQ(stock("G1", kTarget), 24);
  EXPECT_DOUBLE_EQ(stock("G1", kTarget, "kc_zsl"), 24);
  EXPECT_DOUBLE_EQ(stock("G1", kTarget, "kc_cbj"), 2);
  EXPECT_DOUBLE_EQ(stock("G1", kSource), 76);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), 100);  // the company's stock stays
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G1'"), 3);
  EXPECT_DOUBLE_EQ(month(kSource, "js_zje"), monthOut - 48);
  EXPECT_DOUBLE_EQ(month(kTarget, "js_zje"), monthIn + 48);
  EXPECT_EQ(Text("select db_status||db_checker from tzb_kcdbd where gl_djh='DB1'"), "1carol");
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加已审核库存调拨单DB1，共1种商品");
  expectClean();

  DialogScript s;
  // The answer must be queued before the call, because the cancellation asks its question while it
  // runs.
  s.answer(MsgResult::Yes);
  // Cleared first, so that the "ok" below can only come from this cancellation.
  Session().UnpostResult.clear();
  UnpostStockTransfer("DB1");
  EXPECT_EQ(Session().UnpostResult, "ok");
  EXPECT_EQ(books(), before);
  expectClean();
}

TEST_F(Transfer, TheTargetAverageTakesTheTransferValue) {
  // G2: 10 at 4 in the target; 10 more arrive at 2 → average 3; the source keeps its 2.
  save("DB1", {{"G2", 10, 2}});
  // The header saved above is the only one in the table, so the query needs no condition.
  ApproveStockTransfer(QueryValue("select id from tzb_kcdbd").toLongLong(), "admin");
  EXPECT_DOUBLE_EQ(stock("G2", kTarget, "kc_cbj"), 3);
  EXPECT_DOUBLE_EQ(stock("G2", kSource), 0);
  // The cost of 2 survives although the source row is now down to quantity 0.
  EXPECT_DOUBLE_EQ(stock("G2", kSource, "kc_cbj"), 2);
  expectClean();
}

TEST_F(Transfer, TheLedgerValuesTheSourcesRunningCostNotTheSellingValue) {
  // With the selling price as the document's basis db_zje is the selling value and stays so;
  // the ledger takes the source's running cost (2 for both goods), not the line's price of 3.
  Session().TransferPriceBasis = "1";
  // The first line is 2 pieces at price 3 with selling price 5, and its amount of 10 is 2 × 5
  // rather than 2 × 3.
  const qint64 id = save("DB1", {{"G1", 2, 3, 1, 5, 10}, {"G2", 1, 2}, {"G1", 1, 2}});
  ApproveStockTransfer(id, "admin");
  // Only the inbound rows are summed; with the outbound ones the total would cancel to 0.
  EXPECT_DOUBLE_EQ(Num("select sum(gl_je) from tzb_goodslist where gl_djh='DB1' and gl_sl>0"), 4 + 2 + 2);
  // The approval rewrites the first line's db_dj from 3 to the running cost 2 but leaves its
  // db_zje at 10.
  EXPECT_EQ(Text("select group_concat(db_dj||'/'||db_zje, ',') from (select db_dj, db_zje from tzb_dbsp order by id)"),
            "2/10,2/2,2/2");
  // The log counts lines, not distinct goods: G1 appears twice and the text still says 3.
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加已审核库存调拨单DB1，共3种商品");
  // Inbound rows first, in line order, then the outbound ones.
  EXPECT_EQ(Text("select group_concat(ck_sn||g_sn, ',') from (select ck_sn, g_sn from tzb_goodslist where gl_djh='DB1' "
                 "order by id)"),
            "100002G1,100002G2,100002G1,100001G1,100001G2,100001G1");
  expectClean();
}

TEST_F(Transfer, ApprovingTwicePostsOnce) {
  const qint64 id = save("DB1", {{"G1", 5, 2}});
  ApproveStockTransfer(id, "admin");
  const QString after = DatabaseSnapshot();
  EXPECT_THROW(ApproveStockTransfer(id, "admin"), AppError);
  EXPECT_EQ(DatabaseSnapshot(), after);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh='DB1'"), 2);
}

TEST_F(Transfer, WhatAJoinWouldDropRefusesTheApproval) {
  const struct {
    const char* name;
    QString clerk, from, to, goods;
    const char* error;
  } cases[] = {
      {"handler gone", "999999", kSource, kTarget, "G1", "单据DB1的经办人“999999”不存在，不能审核！"},
      {"source gone", "100001", "999999", kTarget, "G1", "单据DB1的仓库“999999”不存在，不能审核！"},
      {"target gone", "100001", kSource, "999999", "G1", "单据DB1的仓库“999999”不存在，不能审核！"},
      {"goods gone", "100001", kSource, kTarget, "G9", "单据DB1中的商品“G9”不存在，不能审核！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The good G1 line comes first, so in the last case the bad goods is met only on the second
    // line.
    const qint64 id = save("DB1", {{"G1", 1, 2}, {c.goods, 1, 2}}, c.clerk, c.from, c.to);
    const QString before = DatabaseSnapshot();
    try {
      ApproveStockTransfer(id, "admin");
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_EQ(ExceptionText(e), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
    // Every case reuses the number DB1, so header and lines must both go before the next one is
    // saved.
    ExecSql("delete from tzb_kcdbd");
    ExecSql("delete from tzb_dbsp");
  }
}

TEST_F(Transfer, ShortStockRefusesWhenZeroStockMayNotGoOut) {
  Session().AllowZeroStockOut = "0";
  // Either line alone would fit into the stock of 10.
  const qint64 id = save("DB1", {{"G2", 8, 2}, {"G2", 3, 2}});  // 11 of 10, summed over lines
  const QString before = DatabaseSnapshot();
  try {
    ApproveStockTransfer(id, "admin");
    ADD_FAILURE() << "approved";
  } catch (const AppError& e) {
    EXPECT_EQ(ExceptionText(e), "该单据中至少一种商品库存不足，\r\n\r\n“G2”：不能出库！");
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(Transfer, AFailureAtAnyStepLeavesTheDatabaseAsItWas) {
  // A type of its own lets EXPECT_THROW tell the injected failure from an ordinary refusal, which
  // is a plain AppError.
  struct Injected : AppError {
    Injected() : AppError(QStringLiteral("injected")) {}
  };
  const qint64 id = save("DB1", {{"G1", 2, 24, 12}, {"G2", 3, 2}});
  const QString before = DatabaseSnapshot();
  // The same document is approved again in each round, which works only if the failure before it
  // left the document unapproved.
  for (const char* step : {"renumbered", "approved", "transfer.ledger", "transfer.stock", "transfer.walk", "posted"}) {
    SCOPED_TRACE(step);
    bool reached = false;
    posting::SetCheckpointHook([&](const char* s) {
      if (QLatin1String(step) == QLatin1String(s)) {
        reached = true;
        throw Injected();
      }
    });
    EXPECT_THROW(ApproveStockTransfer(id, "admin"), Injected);
    // The hook refers to locals of this round, so it is removed before they go out of scope.
    posting::SetCheckpointHook({});
    EXPECT_TRUE(reached);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // With the hook gone the same document posts normally, so the failed attempts left nothing in
  // its way.
  ApproveStockTransfer(id, "admin");
  expectClean();
}
