// The stock-in and stock-out reports, the month stock rows with the cost statistics, and the
// stock alarms: their statements against small ledgers written row by row.
#include "base/datamodule.h"
#include "base/session.h"
#include "inventory/monthstocklogic.h"
#include "inventory/stockalarmlogic.h"
#include "inventory/stockreportlogic.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "platform/excelread.h"

#include <QDate>
#include <QMap>
#include <gtest/gtest.h>
#include <cmath>
#include <stdexcept>

namespace {

// Checks the SQL behind the stock reports, the month stock rows and the stock alarms on ledgers
// small enough to add up by hand. addRow writes ledger rows, read and keys turn a report statement
// into short text keys in the statement's order, and monthRows and alarms do the like for the
// month table and the alarm list. Balances and warehouse totals are typed in by the tests, not
// posted, so each test must keep them consistent itself. SetUp gives the session the administrator
// role; tests of the warehouse binding switch to another role.
const QString kMainWh = QStringLiteral("100001");
const QString kPartsWh = QStringLiteral("100002");

// One ledger row as a test writes it. kc and kczje are taken as given and not computed from qty
// and amount, so a test of balances has to fill them in.
struct LedgerRow {
  const char* flag;
  QString date;
  const char* goods;
  QString wh;
  const char* partner;
  double qty;
  double amount;  // gl_zje; gl_je is 90 % of it, the rest tax
  double cost = 0;
  double kc = 0;     // running balance after the row
  double kczje = 0;
};

// Profit is amount less cost, so 20 with cost 12 gives 8. The fixed g_name lets a test tell the
// ledger's name from the one in the goods master. Rows get rising ids in call order, which decides
// between rows of equal date.
qint64 addRow(const LedgerRow& r) {
  return posting::InsertRow("tzb_goodslist", {{"gl_flag", r.flag},
                                              {"gl_djh", QStringLiteral("D%1").arg(QString::fromLatin1(r.flag))},
                                              {"gl_kdrq", r.date},
                                              {"g_sn", r.goods},
                                              {"g_name", QStringLiteral("ledger name")},
                                              {"g_jm", r.goods},
                                              {"ck_sn", r.wh},
                                              {"ghs_sn", r.partner},
                                              {"ghs_name", QStringLiteral("名") + QString::fromLatin1(r.partner)},
                                              {"gl_sl", r.qty},
                                              {"gl_zje", r.amount},
                                              {"gl_je", r.amount * 0.9},
                                              {"gl_taxje", r.amount * 0.1},
                                              {"gl_zcb", r.cost},
                                              {"gl_lr", r.amount - r.cost},
                                              {"gl_kc", r.kc},
                                              {"gl_kczje", r.kczje}});
}

struct Line {
  QString partner, date, goods;
  double qty, amount;
};

// dateField names the date column to read: gl_kdrq in the daily lines, tjrq in the monthly ones.
std::vector<Line> read(const TQueryStatement& st, const char* dateField = "gl_kdrq") {
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  std::vector<Line> out;
  for (; !q.eof(); q.next())
    out.push_back({q.text("ghs_sn"), q.text(dateField), q.text("g_sn"), q.num("sl"), q.num("zje")});
  return out;
}

QStringList keys(const std::vector<Line>& lines) {
  QStringList out;
  for (const Line& l : lines) out << l.partner + "|" + l.date + "|" + l.goods;
  return out;
}

class StockReportTest : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CurRoleSn = QStringLiteral("100001");
    s.CurOperatorSn = QStringLiteral("100001");
    db.addGoods("G1", "螺丝");
    db.addGoods("G2", "垫片");
    // The built-in goods item, as these reports know it (one row per code).
    ExecSql("delete from tzb_goods where g_sn='00000000'");
    // Comes after the delete because this would otherwise add a second row for the code, and a
    // join to the master would double its ledger lines.
    db.addGoods("00000000", "折扣");
    db.addWarehouse("100003", "外仓");
    ExecSql("update tzb_ckxx set ck_asn='100009,' where ck_sn='100003'");
  }
  static TStockReportFilter none() { return {}; }
};

}  // namespace

// ---------------------------------------------------------------- daily and monthly reports

TEST_F(StockReportTest, StockInDailyKeepsTimesApartAndCountsReturnsPlaceholdersAndTheRangeEnd) {
  // Nine rows, of which five may appear: the April row, the sale, and the rows whose warehouse or
  // goods are missing from their master tables drop out.
  addRow({"cj", "2026-03-10 09:00:00", "G1", kMainWh, "S1", 5, 50});
  addRow({"cj", "2026-03-10 15:30:00", "G1", kMainWh, "S1", 3, 30});   // same day, another time
  addRow({"ct", "2026-03-11", "G2", kMainWh, "S1", -2, -20});           // a day with only a return
  addRow({"cj", "2026-03-12", "00000000", kMainWh, "S1", 1, -5});       // discount line
  addRow({"cj", "2026-03-31 23:59:30", "G1", kMainWh, "S1", 9, 90});    // the last day's last minute counts
  addRow({"cj", "2026-04-01 00:00:00", "G1", kMainWh, "S1", 8, 80});    // the next day does not
  addRow({"cj", "2026-03-12", "G1", "100099", "S1", 7, 70});       // warehouse no longer listed
  addRow({"xs", "2026-03-12", "G1", kMainWh, "K1", 4, 40});             // the other side
  addRow({"cj", "2026-03-12", "GX", kMainWh, "S1", 4, 40});             // goods left the master

  // Dates are text, some with a time. "2026-03-31 23:59:30" sorts after the bare "2026-03-31", so
  // an upper bound without a time would lose the last day's receipts. The lines come newest first.
  const auto lines = read(StockDailyLinesSql(StockInReportSide(), QDate(2026, 3, 1), QDate(2026, 3, 31), none()));
  EXPECT_EQ(keys(lines), (QStringList{"S1|2026-03-31 23:59:30|G1", "S1|2026-03-12|00000000", "S1|2026-03-11|G2", "S1|2026-03-10 15:30:00|G1",
                                      "S1|2026-03-10 09:00:00|G1"}));
  EXPECT_DOUBLE_EQ(lines[1].amount, -5);
  EXPECT_DOUBLE_EQ(lines[2].qty, -2);
  EXPECT_DOUBLE_EQ(lines[2].amount, -20);

  // A range that ends before it starts gives nothing.
  EXPECT_TRUE(read(StockDailyLinesSql(StockInReportSide(), QDate(2026, 3, 31), QDate(2026, 3, 1), none())).empty());

  // The monthly report puts both March times and the 23:59:30 row into March.
  const auto months = read(StockMonthlyLinesSql(StockInReportSide(), "2026-03", "2026-03", none()), "tjrq");
  // ASSERT, since the checks below index into the list. The monthly lines run by goods code here,
  // and G1 adds 5 + 3 + 9 = 17 pieces and 50 + 30 + 90 = 170.
  ASSERT_EQ(keys(months), (QStringList{"S1|2026-03|00000000", "S1|2026-03|G1", "S1|2026-03|G2"}));
  EXPECT_DOUBLE_EQ(months[1].qty, 17);
  EXPECT_DOUBLE_EQ(months[1].amount, 170);
  EXPECT_EQ(keys(read(StockMonthlyLinesSql(StockInReportSide(), "2026-04", "2026-12", none()), "tjrq")),
            QStringList{"S1|2026-04|G1"});
}

TEST_F(StockReportTest, StockOutSumsTimedSalesPerDayWithCostAndDetailListsEachRow) {
  addRow({"xs", "2026-03-10 09:00:00", "G1", kMainWh, "K1", 2, 20, 12});
  addRow({"xs", "2026-03-10 18:00:00", "G1", kMainWh, "K1", 1, 10, 6});
  addRow({"xt", "2026-03-10 19:00:00", "G1", kMainWh, "K2", -1, -10, -6});
  addRow({"cj", "2026-03-10", "G1", kMainWh, "S1", 9, 90});
  const TStockReportSide& out = StockOutReportSide();
  TQuery q;
  // The same day at both ends must take in all its times, here from 09:00 to 19:00. Two lines are
  // left, one per customer; the receipt belongs to the other side.
  const TQueryStatement st = StockDailyLinesSql(out, QDate(2026, 3, 10), QDate(2026, 3, 10), none());
  OpenQuery(q, st.sql, st.params);
  ASSERT_EQ(q.recordCount(), 2);
  q.first();
  EXPECT_EQ(q.text("ghs_sn"), "K1");
  // The stock-out side cuts the time off and sums the day, while the stock-in side keeps each time
  // as a line of its own.
  EXPECT_EQ(q.text("gl_kdrq"), "2026-03-10");
  EXPECT_EQ(q.text("g_name"), "螺丝");  // from the goods master
  // K1 has 2 + 1 = 3 pieces, 20 + 10 = 30 in amount, 12 + 6 = 18 in cost and 8 + 4 = 12 in profit.
  EXPECT_DOUBLE_EQ(q.num("sl"), 3);
  EXPECT_DOUBLE_EQ(q.num("zje"), 30);
  EXPECT_NEAR(q.num("je") + q.num("taxje"), 30, 1e-9);
  EXPECT_DOUBLE_EQ(q.num("zcb"), 18);
  EXPECT_DOUBLE_EQ(q.num("lr"), 12);

  TQuery d;
  const TQueryStatement ds = StockDailyDetailSql(out, "K1", "G1", "2026-03-10");
  OpenQuery(d, ds.sql, ds.params);
  ASSERT_EQ(d.recordCount(), 2);
  EXPECT_EQ(d.text("gl_kdrq"), "2026-03-10 18:00:00");  // newest first
  const TQueryStatement ms = StockMonthlyDetailSql(out, "K2", "G1", "2026-03");
  OpenQuery(d, ms.sql, ms.params);
  ASSERT_EQ(d.recordCount(), 1);
  EXPECT_DOUBLE_EQ(d.num("gl_sl"), -1);
}

TEST_F(StockReportTest, PartnerKeyAndOperatorWarehouseConditions) {
  addRow({"cj", "2026-03-10", "G1", kMainWh, "S1", 5, 50});
  addRow({"cj", "2026-03-10", "G2", kMainWh, "S2", 5, 50});
  addRow({"cj", "2026-03-10", "G1", "100003", "S1", 1, 10});
  const TStockReportSide& in = StockInReportSide();
  auto daily = [&](const TStockReportFilter& f) {
    return keys(read(StockDailyLinesSql(in, QDate(2026, 3, 1), QDate(2026, 3, 31), f)));
  };
  // A typed name without a pick finds nothing; a pick finds that partner whatever is shown.
  EXPECT_TRUE(daily({"名S1", "", ""}).isEmpty());
  EXPECT_EQ(daily({"anything", "S2", ""}), QStringList{"S2|2026-03-10|G2"});
  // Three ledger rows give two lines: S1's G1 rows in two warehouses fold into one.
  EXPECT_EQ(daily({"", "S2", ""}).size(), 2);  // an empty field means every partner
  // The goods key looks into the ledger's own code and name; wildcards are text.
  EXPECT_EQ(daily({"", "", "g2"}), QStringList{"S2|2026-03-10|G2"});
  EXPECT_TRUE(daily({"", "", "%"}).isEmpty());

  // An operator bound to warehouses sees only his, in the lines and in the detail.
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";
  // The role has to change too, because the administrator role is not held to the binding.
  s.CurRoleSn = "100002";
  s.CurOperatorSn = "100009";
  const auto lines = read(StockDailyLinesSql(in, QDate(2026, 3, 1), QDate(2026, 3, 31), none()));
  ASSERT_EQ(keys(lines), QStringList{"S1|2026-03-10|G1"});
  // 1 and not 6: the warehouse condition works on the ledger rows before they are summed.
  EXPECT_DOUBLE_EQ(lines[0].qty, 1);
  TQuery d;
  const TQueryStatement ds = StockDailyDetailSql(in, "S1", "G1", "2026-03-10");
  OpenQuery(d, ds.sql, ds.params);
  ASSERT_EQ(d.recordCount(), 1);
  EXPECT_EQ(d.text("ck_sn"), "100003");
}

TEST_F(StockReportTest, DailyWorkbookHoldsYesterdaysStockInLinesThroughTheLastSecond) {
  addRow({"cj", "2026-05-03 08:00:00", "G1", kMainWh, "S1", 5, 50});
  addRow({"cj", "2026-05-03 23:59:30", "G2", "100003", "S2", 2, 24});  // late, and a warehouse of others
  addRow({"cj", "2026-05-04", "G1", kMainWh, "S1", 1, 10});                 // today
  addRow({"xs", "2026-05-03", "G1", kMainWh, "K1", 1, 10});
  // The binding is on and the operator is not listed on 100003, yet the line from there is
  // expected: the workbook is not cut down to one operator's warehouses.
  Session().BindOperatorToWarehouse = "1";
  Session().CurRoleSn = "100002";
  // The name ends in .xls, but the file is written under the name with an x added, which is what
  // gets read back.
  const QString path = db.dir().file("入库日报.xls");
  // The given date is today; the lines are those of the day before, and their number is returned.
  EXPECT_EQ(WriteStockInDailyWorkbook(path, QDate(2026, 5, 4)), 2);
  const ExcelSheet sheet = ReadExcelSheet(path + "x", ExcelSheetNames(path + "x").value(0));
  EXPECT_EQ(sheet.columns, (QStringList{"供货商名称", "日期", "商品编号", "商品名称", "单位", "规格型号", "颜色",
                                        "数量", "金额", "税额", "合计金额", "备注"}));
  ASSERT_EQ(sheet.rows.size(), 2u);
  EXPECT_EQ(sheet.rows[0].value(1), "2026-05-03 23:59:30");
  EXPECT_EQ(sheet.rows[0].value(10), "24");
  EXPECT_EQ(sheet.rows[1].value(0), "名S1");
}

// ---------------------------------------------------------------- month stock rows

namespace {

// The month rows as "month|warehouse" → quantity and value.
QMap<QString, QPair<double, double>> monthRows() {
  QMap<QString, QPair<double, double>> out;
  TQuery q;
  OpenQuery(q, "select js_rq, ck_sn, js_sl, js_zje from tzb_kcjs");
  for (; !q.eof(); q.next())
    out.insert(q.text("js_rq") + "|" + q.text("ck_sn"), {q.num("js_sl"), q.num("js_zje")});
  return out;
}

}  // namespace

TEST_F(StockReportTest, RebuildGivesTheSumsOfEachGoodsLastBalanceAtEveryMonthEnd) {
  std::vector<LedgerRow> rows{
      {"qc", "2026-01-05", "G1", kMainWh, "", 10, 100, 0, 10, 100},
      {"cj", "2026-01-31 23:59:00", "G1", kMainWh, "S1", 5, 50, 0, 15, 150},   // still January
      {"xs", "2026-01-31 23:59:30", "G1", kMainWh, "K1", -2, 20, 0, 13, 130},  // January's last second
      {"qc", "2026-01-10", "G2", kMainWh, "", 4, 8, 0, 4, 8},
      {"xs", "2026-02-10", "G2", kMainWh, "K1", -4, 8, 0, 0, 0},               // leaves 0
      {"qc", "2026-02-01", "G1", kPartsWh, "", 6, 60, 0, 6, 60},
      {"cj", "2026-02-01", "G1", kPartsWh, "S1", 1, 10, 0, 7, 70},              // same date, higher id wins
      {"cj", "2026-03-02", "00000000", kMainWh, "S1", 1, 5, 0, 99, 99},        // placeholder
      {"qc", "2026-01-02", "G1", "100099", "", 50, 500, 0, 50, 500},      // warehouse gone
      {"cj", "2026-04-01", "G2", kMainWh, "S1", 3, 6, 0, 3, 6},                // after the range
      {"cj", "2026-01-20", "G2", kMainWh, "S1", 2, 4, 0, 6, 12},               // back-dated, posted last
  };
  for (const LedgerRow& r : rows) addRow(r);
  // A leftover row inside the range for a warehouse without ledger rows: the rebuild must remove
  // it. The row of the month after the range must stay.
  ExecSql("insert into tzb_kcjs (js_rq, ck_sn, js_sl, js_zje, js_xssl) values ('2026-02', '100003', 1, 1, 5)");
  ExecSql("insert into tzb_kcjs (js_rq, ck_sn, js_sl, js_zje, js_xssl) values ('2026-04', ?, 7, 7, 5)", {kMainWh});

  // The expected rows computed here from the list: per goods and warehouse the row with the
  // greatest date text up to the month end (greatest position among equal dates).
  QMap<QString, QPair<double, double>> expected;
  for (const QString& m : {QString("2026-01"), QString("2026-02"), QString("2026-03")}) {
    const QString end = MonthStockEndText(m);
    QMap<QString, int> last;  // goods|wh → index
    for (int i = 0; i < int(rows.size()); ++i) {
      const LedgerRow& r = rows[i];
      // Plain text comparison is enough because dates are written year first; the end text
      // includes 23:59:59, so January's last second still counts. The built-in goods and the
      // unlisted warehouse do not enter a sum.
      if (r.date > end || QString(r.goods) == "00000000" || r.wh == "100099") continue;
      const QString k = QString(r.goods) + "|" + r.wh;
      // <= lets the later of two equal dates win, so G1 in the parts warehouse ends at 7 and not
      // 6. A greater date beats a later position: the back-dated G2 row of the 20th wins over the
      // 10th in January but not over February's.
      if (!last.contains(k) || rows[last[k]].date <= r.date) last[k] = i;
    }
    // A balance carries on into months without movement, so March repeats February's sums: 13 and
    // 130, 7 and 70.
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
      auto& e = expected[m + "|" + rows[it.value()].wh];
      e.first += rows[it.value()].kc;
      e.second += rows[it.value()].kczje;
    }
  }
  expected.insert("2026-04|100001", {7, 7});  // outside the range: untouched
  ASSERT_EQ(MonthStockEndText("2026-02"), "2026-02-28 23:59:59");

  std::vector<int> progress;
  // Returns the number of months rebuilt and reports after each one, so the callback sees 1, 2, 3
  // of 3.
  EXPECT_EQ(RebuildMonthStockRows("2026-01", "2026-03", [&](int done, int total) {
              EXPECT_EQ(total, 3);
              progress.push_back(done);
            }),
            3);
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(monthRows(), expected);
  // Fixed figures guard against a mistake in the computed expectation. January is G1 13 + G2 6 =
  // 19 pieces and 130 + 12 = 142.
  EXPECT_EQ(expected.value("2026-01|100001"), qMakePair(19.0, 142.0));  // the back-dated row is January's last
  EXPECT_EQ(expected.value("2026-02|100001"), qMakePair(13.0, 130.0));  // G2 at 0 still counts
  EXPECT_EQ(expected.value("2026-02|100002"), qMakePair(7.0, 70.0));
  // A warehouse whose only goods left nothing still gets its row of 0.
  ExecSql("delete from tzb_goodslist where g_sn='G1' and ck_sn=?", {kMainWh});
  RebuildMonthStockRows("2026-02", "2026-02");
  EXPECT_EQ(monthRows().value("2026-02|100001"), qMakePair(0.0, 0.0));
  // value() also gives 0 and 0 for a key that is missing, so it takes contains() to prove that the
  // row was written.
  EXPECT_TRUE(monthRows().contains("2026-02|100001"));

  TQuery r;
  OpenQuery(r, "select * from tzb_kcjs where js_rq='2026-01' and ck_sn=?", {kMainWh});
  EXPECT_DOUBLE_EQ(r.num("js_xssl"), 0);
  EXPECT_DOUBLE_EQ(r.num("js_cgje"), 0);
  EXPECT_TRUE(r.field("js_jgsl").isNull());
  EXPECT_TRUE(r.field("js_wfcb").isNull());

  // A first month after the last rebuilds nothing.
  EXPECT_EQ(RebuildMonthStockRows("2026-03", "2026-01"), 0);
}

TEST_F(StockReportTest, RebuildThatFailsMidRunLeavesEveryMonthAsItWas) {
  addRow({"qc", "2026-01-05", "G1", kMainWh, "", 10, 100, 0, 10, 100});
  // Both existing rows are ones the rebuild would alter: January's 3 would become 10, and
  // February's row has no ledger behind it.
  ExecSql("insert into tzb_kcjs (js_rq, ck_sn, js_sl, js_zje, js_xssl) values ('2026-01', ?, 3, 3, 3)", {kMainWh});
  ExecSql("insert into tzb_kcjs (js_rq, ck_sn, js_sl, js_zje, js_xssl) values ('2026-02', ?, 4, 4, 4)", {kPartsWh});
  const QString before = DatabaseSnapshot();
  // The callback throws after the second month. Both months already rebuilt must be undone, so the
  // whole range has to be one transaction; committing month by month would leave a changed
  // snapshot.
  EXPECT_THROW(RebuildMonthStockRows("2026-01", "2026-03",
                                     [](int done, int) {
                                       if (done == 2) throw std::runtime_error("injected");
                                     }),
               std::runtime_error);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(StockReportTest, CostStatisticsJoinTheMonthsPurchasesAndSalesToTheMonthRows) {
  // 100.004 + 50 is expected as 150, so the value is rounded in the statement's result. The
  // warehouse 100099 is not listed, and its 1 must not reach February's 8.
  ExecSql("insert into tzb_kcjs (js_rq, ck_sn, js_sl, js_zje) values ('2026-01', ?, 10, 100.004), "
          "('2026-01', ?, 5, 50), ('2026-02', ?, 8, 80), ('2026-02', '100099', 1, 1)",
          {kMainWh, kPartsWh, kMainWh});
  addRow({"cj", "2026-01-03", "G1", kMainWh, "S1", 4, 40});
  addRow({"ct", "2026-01-09", "G1", kPartsWh, "S1", -1, -10});
  addRow({"xs", "2026-01-20", "G1", kMainWh, "K1", 2, 30, 20});
  addRow({"xs", "2026-03-20", "G1", kMainWh, "K1", 2, 30, 20});  // a month without month rows
  // The name is just the label that comes back as ckname; the code picks the rows, with "-1" for
  // all warehouses.
  auto stats = [](const QString& wh, const QString& name) {
    TQuery q;
    const TQueryStatement st = StockCostStatsSql("2026-01", "2026-03", wh, name);
    OpenQuery(q, st.sql, st.params);
    return q;
  };
  TQuery all = stats("-1", "所有仓库");
  // Two lines and not three: the month rows lead, so March's sale without a month row gives no
  // line.
  ASSERT_EQ(all.recordCount(), 2);
  all.first();
  EXPECT_EQ(all.text("js_rq"), "2026-02");
  EXPECT_EQ(all.text("ckname"), "所有仓库");
  EXPECT_DOUBLE_EQ(all.num("sl"), 8);  // the vanished warehouse left out
  EXPECT_TRUE(all.field("cgsl").isNull());  // stock but no purchases: empty
  EXPECT_TRUE(all.field("xsje").isNull());
  all.next();
  EXPECT_DOUBLE_EQ(all.num("sl"), 15);
  EXPECT_DOUBLE_EQ(all.num("zje"), 150);
  EXPECT_DOUBLE_EQ(all.num("cgsl"), 3);
  EXPECT_DOUBLE_EQ(all.num("cgje"), 30);
  EXPECT_NEAR(all.num("cgje3") + all.num("cgtaxje3"), 30, 1e-9);
  EXPECT_DOUBLE_EQ(all.num("xssl"), 2);
  EXPECT_DOUBLE_EQ(all.num("xslr"), 10);
  EXPECT_DOUBLE_EQ(all.num("xscb"), 20);

  TQuery one = stats(kPartsWh, "配料仓库");
  ASSERT_EQ(one.recordCount(), 1);
  EXPECT_EQ(one.text("ckname"), "配料仓库");
  EXPECT_DOUBLE_EQ(one.num("sl"), 5);
  EXPECT_DOUBLE_EQ(one.num("cgsl"), -1);
  EXPECT_TRUE(one.field("xssl").isNull());
}

// ---------------------------------------------------------------- stock alarms

namespace {

QStringList alarms(const QString& wh, const QString& key = {}) {
  TQuery q;
  const TQueryStatement st = StockAlarmSql(wh, key);
  OpenQuery(q, st.sql, st.params);
  QStringList out;
  for (; !q.eof(); q.next()) out << q.text("g_sn") + "=" + q.text("kc");
  return out;
}

// Sets the overall stock g_kc, which the list for all warehouses compares with the limit. A single
// warehouse is judged by kc_sl from setStock, so a test has to keep the two in step.
void setGoods(const QString& sn, double total, int limit, int disabled = 0) {
  ExecSql("update tzb_goods set g_kc=?, g_zdkc=?, g_jy=? where g_sn=?", {total, limit, disabled, sn});
}

// Inserts without looking for an existing row, so call it once per goods and warehouse.
void setStock(const QString& sn, const QString& wh, double qty) {
  posting::InsertRow("tzb_kcsp", {{"g_sn", sn}, {"ck_sn", wh}, {"kc_sl", qty}, {"kc_zsl", qty}});
}

}  // namespace

TEST_F(StockReportTest, AlarmListComparesStrictlyOverAllOrOneWarehouse) {
  db.addGoods("G3", "弹簧");
  db.addGoods("G4", "停用");
  db.addGoods("G5", "负数");
  setGoods("G1", 12, 10);  // total above, but one warehouse below
  setStock("G1", kMainWh, 2);
  setStock("G1", kPartsWh, 10);
  setGoods("G2", 5, 5);    // equal: no alarm
  setStock("G2", kMainWh, 5);
  setGoods("G3", 0, 0);    // limit 0, stock 0: no alarm
  setGoods("G4", 1, 9, 1);  // disabled
  setGoods("G5", -3, 0);   // negative stock under a 0 limit
  setStock("G5", kMainWh, -3);
  setGoods("00000000", -1, 5);

  EXPECT_EQ(alarms("-1"), QStringList{"G5=-3"});
  EXPECT_EQ(alarms(kMainWh), (QStringList{"G5=-3", "G1=2"}));
  EXPECT_EQ(alarms(kPartsWh), QStringList());  // equal to the limit there
  EXPECT_EQ(alarms("100003"), QStringList());  // no stock rows in it
  EXPECT_EQ(alarms(kMainWh, "螺"), QStringList{"G1=2"});
  EXPECT_EQ(alarms(kMainWh, "%"), QStringList());

  // Lowering the limit to the stock drops the goods out.
  SetGoodsStockLimit("G1", 2);
  EXPECT_EQ(alarms(kMainWh), QStringList{"G5=-3"});
  EXPECT_DOUBLE_EQ(Num("select g_zdkc from tzb_goods where g_sn='G1'"), 2);
}

TEST_F(StockReportTest, AlarmHistoryListsApprovedMovementsInKindOrderAsEntered) {
  db.addSupplier("S1", "甲供应");
  db.addCustomer("K1", "乙客户");
  ExecSql("insert into tzb_user (u_sn, u_name) values ('100007', '离职员工')");
  auto head = [](const char* no, const char* date, const char* partner, const QString& wh = kMainWh) {
    DocHead h;
    h.no = no;
    h.date = date;
    h.partner = partner;
    h.warehouse = wh;
    return h;
  };
  DocHead gone = head("JH2", "2026-03-06", "S1");
  // Saved with a clerk who is deleted further down: the movement must stay in the history with an
  // empty name.
  gone.clerk = "100007";
  db.saveReceipt(head("JH1", "2026-03-05", "S1"), {{"G1", 2, 10, 6}});  // 2 boxes of 6
  db.saveReceipt(gone, {{"G1", 1, 10}});
  db.saveReceipt(head("JH3", "2026-03-07", "S1"), {{"G1", 9, 10}});      // stays pending
  db.saveReceipt(head("JH4", "2026-03-07", "S1", kPartsWh), {{"G1", 4, 10}});  // other warehouse
  db.saveReceipt(head("JH5", "2026-04-01", "S1"), {{"G1", 4, 10}});      // after the range
  db.savePurchaseReturn(head("TH1", "2026-03-31 23:59:30", "S1"), {{"G1", 1, 10}});
  // The G2 line of the same sale must not show up in G1's history.
  db.saveSale(head("XS1", "2026-03-02", "K1"), {{"G1", 3, 10}, {"G2", 8, 10}});
  db.saveSalesReturn(head("XT1", "2026-03-01", "K1"), {{"G1", 1, 10}});
  for (const char* t : {"update tzb_jhd set j_status=1 where j_sn<>'JH3'", "update tzb_thd set th_status=1",
                        "update tzb_lsxsd set ls_status=1", "update tzb_xsthd set th_status=1"})
    ExecSql(t);
  ExecSql("delete from tzb_user where u_sn='100007'");  // the handler left

  auto history = [](const QString& wh) {
    TQuery q;
    const TQueryStatement st = StockAlarmHistorySql("G1", wh, QDate(2026, 3, 1), QDate(2026, 3, 31));
    OpenQuery(q, st.sql, st.params);
    QStringList out;
    for (; !q.eof(); q.next())
      out << QStringList{q.text("djh"), q.text("dnote"), q.text("ghskh"), q.text("rksl"), q.text("cksl"),
                         q.text("u_name")}
                 .join("/");
    return out;
  };
  // The kinds come in a fixed order, not by date: XT1 is the earliest and stands last. JH1 shows 2
  // boxes and not 12 pieces, and the return at 23:59:30 on the last day is inside the range.
  EXPECT_EQ(history(kMainWh), (QStringList{"JH1/进货入库/甲供应/2/0/默认员工", "JH2/进货入库/甲供应/1/0/",
                                      "TH1/退货出库/甲供应/0/1/默认员工", "XS1/销售出库/乙客户/0/3/默认员工",
                                      "XT1/退货入库/乙客户/1/0/默认员工"}));
  EXPECT_EQ(history("-1").size(), 6);
  EXPECT_EQ(history(kPartsWh).size(), 1);
}
