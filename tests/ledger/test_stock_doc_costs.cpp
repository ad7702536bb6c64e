// The running costs a stock document's approval reads for its lines: a transfer, a count and a
// split each price every line at the running cost of its place at the document's date (a
// receipt dated later does not count), a goods on two lines (in boxes and in pieces, or in two
// letter cases) at the same cost, and the whole document by one read of those costs, not one
// per line. The book check after each.
#include "common/statementtrace.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/splitpost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kCostsMain = QStringLiteral("100001");
const QString kCostsOther = QStringLiteral("100002");

class StockDocCosts : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    db.addSupplier("S1", "乙工厂");
    db.addGoods("G1", "螺丝", 3);
    db.addGoods("G2", "垫片", 2);
    db.addGoods("G3", "螺母", 1.5);
    db.openingStock("G1", kCostsMain, "2025-01-01", 100, 2);
    db.openingStock("G2", kCostsMain, "2025-01-01", 10, 5);
    EnsureMonthStockRows("2025-01");
    for (const QString& w : {kCostsMain, kCostsOther}) UpdateMonthStockRow(w, "2025-01");
    // After the documents dated 2025-01-10: G1's average in the main warehouse goes from 2 to 3.
    DocHead r;
    r.no = "CJ1";
    r.date = "2025-01-20";
    r.partner = "S1";
    r.due = r.paid = 160;
    ApprovePurchaseReceipt(db.saveReceipt(r, {{"G1", 20, 8}}), "admin");
  }
  static qint64 header(const char* table, posting::Fields fields) {
    fields.append(std::make_pair("u_sn", QVariant("100001")));
    fields.append(std::make_pair("a_name", QVariant("admin")));
    return posting::InsertRow(table, fields);
  }
  struct TransferLine {
    QString goods;
    double qty, factor;
  };
  static qint64 transfer(const QString& no, const QList<TransferLine>& lines, const QString& date = "2025-01-10") {
    for (const TransferLine& l : lines)
      posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", l.goods}, {"db_sl", l.qty}, {"db_dj", 1},
                                      {"db_zsl", l.qty * l.factor}, {"db_zje", l.qty}, {"a_name", "admin"}});
    return header("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", kCostsMain}, {"ck_in", kCostsOther}, {"db_dbrq", date}, {"db_status", 0}});
  }
  struct CountLine {
    QString goods;
    double book, counted, price;
  };
  static qint64 count(const QString& no, const QList<CountLine>& lines, const QString& date) {
    for (const CountLine& l : lines)
      posting::InsertRow("tzb_kcpdsp", {{"gl_djh", no}, {"g_sn", l.goods}, {"pd_sl", l.counted}, {"pd_dj", l.price},
                                        {"kc_sl", l.book}, {"kc_zsl", l.book}, {"pd_zje", (l.counted - l.book) * l.price}, {"a_name", "admin"}});
    return header("tzb_kcpd", {{"gl_djh", no}, {"ck_sn", kCostsMain}, {"pd_rq", date}, {"pd_status", 0}});
  }
  // The document's rows in id order: g_sn|ck_sn|gl_sl|gl_dj|gl_zje.
  static QStringList rows(const QString& no) {
    TQuery q;
    OpenQuery(q, "select g_sn, ck_sn, gl_sl, gl_dj, gl_zje from tzb_goodslist where gl_djh=? order by id", {no});
    QStringList out;
    for (const QVariantList& r : q.rows()) {
      QStringList f;
      for (const QVariant& v : r) f << VariantText(v);
      out << f.join('|');
    }
    return out;
  }
  static void expectClean() {
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
  // How many statements the approval ran that contain `text`, and how many it ran in all.
  static std::pair<int, int> statementsOf(const std::function<void()>& approve, const char* text) {
    StatementTrace trace;
    approve();
    trace.stop();
    return {trace.count(QLatin1String(text)), trace.size()};
  }
};

}  // namespace

// G1 on two lines (a box of 12 and 5 pieces, the second in lower case) and G2: every line leaves
// at its source's running cost of 2025-01-10 (2 and 5), not at the 3 the later receipt makes,
// and the target receives that same value.
TEST_F(StockDocCosts, ATransferPricesEveryLineAtTheRunningCostOfItsDate) {
  EXPECT_EQ(ApproveStockTransfer(transfer("DB1", {{"G1", 1, 12}, {"g1", 5, 1}, {"G2", 3, 1}}), "admin"), "DB1");
  EXPECT_EQ(rows("DB1"), QStringList({"G1|100002|12|2|24", "g1|100002|5|2|10", "G2|100002|3|5|15", "G1|100001|-12|2|-24",
                                      "g1|100001|-5|2|-10", "G2|100001|-3|5|-15"}));
  // The lines show what the ledger books, per entered unit.
  EXPECT_EQ(Text("select group_concat(db_dj||':'||db_zje, ' ') from (select * from tzb_dbsp where gl_djh='DB1' order by id)"),
            "24:24 2:10 5:15");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {kCostsOther}), 17);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn=?", {kCostsOther}), 2);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn=?", {kCostsMain}), 103);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2' and ck_sn=?", {kCostsMain}), 7);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加已审核库存调拨单DB1，共3种商品");
  expectClean();
}

// Shortages leave at the running cost of the count's date, whatever price the line was entered
// at: G1 (counted in lower case) at the 3 the receipt of 2025-01-20 made, G2 at 5; a surplus
// keeps its own price; the expense row is what the stock lost.
TEST_F(StockDocCosts, ACountValuesItsShortagesAtTheRunningCostOfItsDate) {
  EXPECT_EQ(ApproveStocktaking(count("PD1", {{"g1", 120, 110, 9}, {"G2", 10, 7, 9}, {"G3", 0, 2, 1.5}}, "2025-01-25"),
                               "admin"),
            "PD1");
  EXPECT_EQ(Text("select group_concat(pd_dj||':'||pd_zje, ' ') from (select * from tzb_kcpdsp where gl_djh='PD1' order by id)"),
            "3:-30 5:-15 1.5:3");
  EXPECT_EQ(rows("PD1"), QStringList({"g1|100001|-10|3|-30", "G2|100001|-3|5|-15", "G3|100001|2|1.5|3"}));
  EXPECT_DOUBLE_EQ(Num("select fy_je from tzb_yyfy where gl_djh='PD1'"), -42);
  expectClean();
}

// The split goods leaves at its running cost of 2025-01-10 (2); its parts come in at their own
// price, G2 in two warehouses (the second line in lower case), and G2's average is weighed over
// both warehouses' stock: (13 × 5 + 1 × 1.5) / 14.
TEST_F(StockDocCosts, ASplitLeavesAtTheRunningCostAndWeighsItsPartsOverEveryWarehouse) {
  for (const auto& [goods, wh, qty] : {std::tuple{"G2", kCostsMain, 3.0}, std::tuple{"g2", kCostsOther, 1.0}})
    posting::InsertRow("tzb_cfsp", {{"gl_djh", "CF1"}, {"g_sn", goods}, {"cf_sl", qty}, {"cf_dj", 1.5},
                                    {"cf_zje", qty * 1.5}, {"ck_sn", wh}, {"a_name", "admin"}});
  const double goodsStock = Num("select coalesce(g_kc,0) from tzb_goods where g_sn='G2'");
  const qint64 id = header("tzb_cfd", {{"gl_djh", "CF1"}, {"ck_sn", kCostsMain}, {"cf_cfrq", "2025-01-10"}, {"g_sn", "G1"},
                                       {"cf_cbj", 7}, {"cf_sl", 2}, {"cf_status", 0}});
  EXPECT_EQ(ApproveSplitBundle("CF", id, "admin"), "CF1");
  EXPECT_DOUBLE_EQ(Num("select cf_cbj from tzb_cfd where gl_djh='CF1'"), 2);
  EXPECT_EQ(rows("CF1"), QStringList({"G1|100001|-2|2|-4", "G2|100001|3|1.5|4.5", "g2|100002|1|1.5|1.5"}));
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G2'"), 4.75);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G2'"), goodsStock + 4);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G2' and ck_sn=?", {kCostsOther}), 1.5);
  EXPECT_DOUBLE_EQ(Num("select fy_je from tzb_yyfy where gl_djh='CF1'"), 2);
  expectClean();
}

// A document of ten lines reads the running costs of its lines (and a split the book averages
// of its parts) by one statement, as one of two lines does.
TEST_F(StockDocCosts, TenLinesReadTheirCostsByOneStatement) {
  QList<TransferLine> moved;
  QList<CountLine> counted;
  for (int i = 0; i < 10; ++i) {
    const QString g = QStringLiteral("T%1").arg(i);
    db.addGoods(g, g, 1);
    db.openingStock(g, kCostsMain, "2025-01-01", 20, 1 + i);
    moved << TransferLine{g, 2, 1};
    counted << CountLine{g, 18, 15, 1};
  }
  const char* kRunningCost = "x.gl_pjjj is not null";
  const auto [transferReads, transferAll] =
      statementsOf([&] { ApproveStockTransfer(transfer("DB2", moved, "2025-01-22"), "admin"); }, kRunningCost);
  EXPECT_EQ(transferReads, 1);
  const auto [countReads, countAll] =
      statementsOf([&] { ApproveStocktaking(count("PD2", counted, "2025-01-22"), "admin"); }, kRunningCost);
  EXPECT_EQ(countReads, 1);
  for (int i = 0; i < 10; ++i)
    posting::InsertRow("tzb_cfsp", {{"gl_djh", "CF2"}, {"g_sn", moved[i].goods}, {"cf_sl", 1}, {"cf_dj", 1}, {"cf_zje", 1},
                                    {"ck_sn", kCostsMain}, {"a_name", "admin"}});
  const qint64 split = header("tzb_cfd", {{"gl_djh", "CF2"}, {"ck_sn", kCostsMain}, {"cf_cfrq", "2025-01-22"}, {"g_sn", "G1"},
                                          {"cf_cbj", 1}, {"cf_sl", 1}, {"cf_status", 0}});
  int splitAll = 0;
  const auto [splitAverages, all] =
      statementsOf([&] { ApproveSplitBundle("CF", split, "admin"); }, "sum(kc_cbj*kc_zsl)");
  splitAll = all;
  EXPECT_EQ(splitAverages, 1);
  RecordProperty("statements", QStringLiteral("transfer %1, count %2, split %3")
                                   .arg(transferAll)
                                   .arg(countAll)
                                   .arg(splitAll)
                                   .toStdString());
  expectClean();
}

// A goods without a row in the source before the transfer's date leaves at its own average
// (1.5), where negative stock is allowed; a row stamped later that same day does not count.
TEST_F(StockDocCosts, AGoodsWithoutEarlierRowsLeavesAtItsOwnAverage) {
  Session().AllowZeroStockOut = "1";
  db.openingStock("G3", kCostsMain, "2025-01-10 15:00:00", 4, 6);
  EXPECT_EQ(ApproveStockTransfer(transfer("DB3", {{"G3", 2, 1}, {"G2", 1, 1}}), "admin"), "DB3");
  EXPECT_EQ(rows("DB3"), QStringList({"G3|100002|2|1.5|3", "G2|100002|1|5|5", "G3|100001|-2|1.5|-3", "G2|100001|-1|5|-5"}));
  expectClean();
}

// A quantity no form sends (beyond any real figure, or infinite) reaching a transfer, a count or
// a split by a pending-line edit is refused, and nothing of the document is posted.
TEST_F(StockDocCosts, QuantitiesNoFormSendsAreRefusedWithNothingPosted) {
  // Written as the statement's own text: the program binds no such value.
  int n = 0;
  for (const char* bad : {"1e300", "9e999", "-9e999"}) {
    const QString t = QStringLiteral("DBX%1").arg(n), c = QStringLiteral("PDX%1").arg(n), s = QStringLiteral("CFX%1").arg(n);
    ++n;
    const qint64 tid = transfer(t, {{"G1", 1, 1}, {"G2", 1, 1}});
    ExecSql(QStringLiteral("update tzb_dbsp set db_sl=%1, db_zsl=%1 where gl_djh=? and g_sn='G2'").arg(bad), {t});
    const qint64 cid = count(c, {{"G1", 120, 110, 2}, {"G2", 10, 7, 5}}, "2025-01-25");
    ExecSql(QStringLiteral("update tzb_kcpdsp set pd_sl=%1 where gl_djh=? and g_sn='G2'").arg(bad), {c});
    posting::InsertRow("tzb_cfsp", {{"gl_djh", s}, {"g_sn", "G2"}, {"cf_sl", 2}, {"cf_dj", 1.5}, {"cf_zje", 3},
                                    {"ck_sn", kCostsMain}, {"a_name", "admin"}});
    ExecSql(QStringLiteral("update tzb_cfsp set cf_sl=%1 where gl_djh=?").arg(bad), {s});
    const qint64 sid = header("tzb_cfd", {{"gl_djh", s}, {"ck_sn", kCostsMain}, {"cf_cfrq", "2025-01-10"}, {"g_sn", "G1"},
                                          {"cf_cbj", 2}, {"cf_sl", 1}, {"cf_status", 0}});
    const double stock = Num("select sum(kc_sl) from tzb_kcsp");
    const auto refused = [](const std::function<QString()>& approve, const QString& no) {
      QString result;
      try {
        result = approve();
      } catch (const AppError&) {
      }
      EXPECT_NE(result, no);
    };
    refused([&] { return ApproveStockTransfer(tid, "admin"); }, t);
    refused([&] { return ApproveStocktaking(cid, "admin"); }, c);
    refused([&] { return ApproveSplitBundle("CF", sid, "admin"); }, s);
    for (const QString& no : {t, c, s}) EXPECT_TRUE(rows(no).isEmpty()) << no.toStdString() << " " << bad;
    EXPECT_DOUBLE_EQ(Num("select sum(kc_sl) from tzb_kcsp"), stock) << bad;
  }
  expectClean();
}

// One goods on two lines of a document: a count refuses it in either letter case (its shortage
// and surplus would both be the same stock row's); a split whose part comes in on two lines at
// two prices moves the stock row by both and leaves books that agree.
TEST_F(StockDocCosts, OneGoodsOnTwoLines) {
  for (const char* second : {"G2", "g2"}) {
    const QString no = QStringLiteral("PDT") + second;
    const qint64 id = count(no, {{"G2", 10, 7, 5}, {second, 10, 12, 5}}, "2025-01-25");
    QString result;
    try {
      result = ApproveStocktaking(id, "admin");
    } catch (const AppError&) {
    }
    EXPECT_NE(result, no);
    EXPECT_TRUE(rows(no).isEmpty());
  }
  for (const auto& [goods, qty, price] : {std::tuple{"G2", 3.0, 1.5}, std::tuple{"g2", 2.0, 4.0}})
    posting::InsertRow("tzb_cfsp", {{"gl_djh", "CF9"}, {"g_sn", goods}, {"cf_sl", qty}, {"cf_dj", price},
                                    {"cf_zje", qty * price}, {"ck_sn", kCostsMain}, {"a_name", "admin"}});
  const qint64 id = header("tzb_cfd", {{"gl_djh", "CF9"}, {"ck_sn", kCostsMain}, {"cf_cfrq", "2025-01-10"}, {"g_sn", "G1"},
                                       {"cf_cbj", 7}, {"cf_sl", 2}, {"cf_status", 0}});
  EXPECT_EQ(ApproveSplitBundle("CF", id, "admin"), "CF9");
  EXPECT_DOUBLE_EQ(Num("select sum(kc_sl) from tzb_kcsp where g_sn='G2' and ck_sn=?", {kCostsMain}), 15);
  EXPECT_EQ(Num("select count(*) from tzb_kcsp where g_sn='G2' and ck_sn=?", {kCostsMain}), 1);
  // Weighed over the stock rows before the walk rewrites their costs, as with the part on one line.
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G2'"), 5);
  expectClean();
}
