// Financial statements and charts against seeded ledgers whose figures are worked by hand.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTabWidget>

#include "base/datamodule.h"
#include "base/sessionfixture.h"
#include "finance/statementforms.h"
#include "finance/statementlogic.h"
#include "platform/chart.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/report.h"
#include "print/printdoc.h"

namespace {

// Seeds one small ledger for the tests below, so the expected figures can be added up from these
// rows. Some rows are there to be left out: a settled partner, a disabled one, an unchecked
// expense. Changing a row can shift the expected texts of several tests.
class StatementTest : public SessionDbTest {
protected:
  StatementTest() {
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy) values ('U1','张三',0)");
    ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_jm, kh_lwje, kh_forbid) values "
            "('K1','华联','HL',950,0), ('K2','步步高','BBG',0,0), ('K3','停用户','TYH',10,1)");
    ExecSql("insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_jm, ghs_lwje, ghs_forbid) values ('S1','钢材厂','GCC',180,0)");
    // k_ljje is the partner's running balance: K1 goes 50, 1050, 950 and S1 goes 150, 180,
    // matching the kh_lwje and ghs_lwje seeded above. The WX row bills and settles 999 at once, so
    // it leaves K2 at 0.
    const char* ledger[][9] = {
        // gl_djh, k_rq, k_type, partner, k_djlx, k_yfje, k_sfje, k_ljje, u_sn
        {"YS23120110001", "2023-12-01", "kh", "K1", "YS", "50", "0", "50", "U1"},
        {"XS24021010001", "2024-02-10", "kh", "K1", "XS", "1000", "0", "1050", "U1"},
        {"XT24021210001", "2024-02-12", "kh", "K1", "XT", "-100", "0", "950", "U1"},
        {"WX24021310001", "2024-02-13", "kh", "K2", "XS", "999", "999", "0", "U1"},
        {"YF24011510001", "2024-01-15", "ghs", "S1", "YF", "200", "50", "150", "U1"},
        {"WS24020510001", "2024-02-05", "ghs", "S1", "WS", "30", "0", "180", "U1"},
    };
    for (const auto& r : ledger)
      ExecSql("insert into tzb_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_djlx,k_yfje,k_sfje,k_ljje,u_sn,k_djtxt) "
              "values (?,?,?,?,?,?,?,?,?,'摘要')",
              {r[0], r[1], r[2], r[3], r[4], QString(r[5]).toDouble(), QString(r[6]).toDouble(), QString(r[7]).toDouble(), r[8]});
    // The return carries negative cost and revenue, so the cost of goods nets to 600 - 60 = 540.
    ExecSql("insert into tzb_goodslist (gl_djh,gl_flag,gl_kdrq,gl_zcb,gl_zje,gl_lr,ck_sn,u_name,g_name) values "
            "('XS24021010001','xs','2024-02-10',600,1000,400,'01','张三','钢笔'), "
            "('XT24021210001','xt','2024-02-12',-60,-100,-40,'01','张三','钢笔')");
    ExecSql("insert into tzb_ckxx (ck_sn, ck_name) values ('01','总仓')");
    // Expenses are stored negative and income positive. The -999 row has fy_chk '0' and stays out
    // of the totals, leaving 80 of income, 40 of 费用 and 300 of wages.
    ExecSql("insert into tzb_yyfy (gl_djh,fy_rq,fy_lx,fy_je,fy_chk,fy_sc,fy_flag,u_sn,de_sn) values "
            "('SR24022010001','2024-02-20','收入',80,'1','收入','2','U1','100001'), "
            "('FY24020310001','2024-02-03','费用',-40,'1','费用','1','U1','100001'), "
            "('FY24022510001','2024-02-25','应付工资',-300,'1','费用','1','U1','100001'), "
            "('FY24022610001','2024-02-26','费用',-999,'0','费用','1','U1','100001')");
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_cbj) values ('G1','01',10,5)");
    ExecSql("insert into tzb_gdzc (zc_je, zc_rq) values (1000,'2024-01-01'), (500,'2024-03-01')");
    // Cash stands at 100 from January and at 300 after the February entry. The bank entry of 5 has
    // xj_chk '0' and does not count towards the 70.
    ExecSql("update tzb_xjyh set xj_rq='2024-01-01', xj_ljje=100 where xj_kmmc='现金'");
    ExecSql("insert into tzb_xjyh (gl_djh,xj_rq,xj_chk,xj_je,xj_ljje,xj_kmmc) values "
            "('XJ24021010001','2024-02-10','1',200,300,'现金'), ('XJ24020110001','2024-02-01','1',70,70,'工行帐号'), "
            "('XJ24022810001','2024-02-28','0',5,0,'工行帐号')");
  }
  // One text, so a failure shows the lines readably.
  static QString Lines(bool period) {
    QString sql;
    QVariantList params;
    StatementLinesSql(&sql, &params);
    TQuery q;
    OpenQuery(q, sql, params);
    QStringList out;
    for (; !q.eof(); q.next())
      out << q.text("g_sn") + u'=' + QString::number(period ? q.num("ts_dj") : q.num("ts_zje"));
    return out.join(u' ');
  }
};

}  // namespace

TEST_F(StatementTest, PartnersThatOweOrAreOwed) {
  QString sql;
  QVariantList params;
  // An empty key lists the partners with an open balance: K2 at 0 is left out, and so is the
  // disabled K3 although it carries 10.
  PartnerBalancesSql({}, &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  QStringList rows;
  for (; !q.eof(); q.next()) rows << q.text("dwname") + u':' + QString::number(q.num("ysje")) + u'/' + QString::number(q.num("yfje"));
  EXPECT_EQ(rows, QStringList({"钢材厂:0/180", "华联:950/0"}));  // 供货商 sorts before 客户
  PartnerBalancesSql(QStringLiteral("hl"), &sql, &params);
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 0);  // the pinyin code is stored upper-case
  PartnerBalancesSql(QStringLiteral("HL"), &sql, &params);
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 1);

  // K1 has three entries, but the one of 2023-12-01 lies before the range.
  PartnerLedgerSql("K1", false, QDate(2024, 2, 1), QDate(2024, 2, 29), 0, &sql, &params);
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 2);
  // With 1 the ledger keeps entries not yet settled: 200 against 50 paid, and 30 against 0. With 2
  // neither of them qualifies.
  PartnerLedgerSql("S1", true, QDate(2024, 1, 1), QDate(2024, 2, 29), 1, &sql, &params);
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 2);  // both still owed
  PartnerLedgerSql("S1", true, QDate(2024, 1, 1), QDate(2024, 2, 29), 2, &sql, &params);
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 0);
}

TEST_F(StatementTest, OperatingStatementLines) {
  // In the running total the costs are 540 + 340 + 30 + 150 = 1060, and 1030 - 1060 = -30. For
  // February alone the January purchase debt drops out, so the costs are 910 and the profit is 980
  // - 910 = 70.
  BuildOperatingStatement(QDate(2024, 2, 1), QDate(2024, 2, 29));
  // 101 revenue 950 (WX excluded) / Feb 900; 102101 income type; cost 540; 202101-2 types;
  // 203 outsourcing 30; 204 payable 150 / Feb 0.
  EXPECT_EQ(Lines(false), QStringLiteral("100=1030 101=950 102=80 102101=80 200=1060 201=540 202=340 202101=300 202102=40 203=30 204=150 300=-30"));
  EXPECT_EQ(Lines(true), QStringLiteral("100=980 101=900 102=80 102101=80 200=910 201=540 202=340 202101=300 202102=40 203=30 204=0 300=70"));

  // Wages counted into the product cost leave the expense lines; the rows behind still list them.
  Session().LabourCostIntoCost = "1";
  BuildOperatingStatement(QDate(2024, 2, 1), QDate(2024, 2, 29));
  // Taking out the 300 of wages lowers the costs to 760, so the profit becomes 1030 - 760 = 270.
  // The spaces around the match keep it from hitting a longer number.
  EXPECT_TRUE(Lines(false).contains(" 202=40 "));
  EXPECT_TRUE(Lines(false).endsWith(" 300=270"));
  QString sql;
  QVariantList params;
  ASSERT_TRUE(LineDetailSql("  其他费用", "202", QDate(2024, 2, 1), QDate(2024, 2, 29), &sql, &params));
  TQuery q;
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 2);
  ASSERT_TRUE(LineDetailSql("    费用", "202102", QDate(2024, 2, 1), QDate(2024, 2, 29), &sql, &params));
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 1);
  EXPECT_FALSE(LineDetailSql("[总利润]", "300", QDate(2024, 2, 1), QDate(2024, 2, 29), &sql, &params));

  // Without outsourcing the line is left out.
  ExecSql("delete from tzb_ysyfk where gl_djh like 'WS%'");
  BuildOperatingStatement(QDate(2024, 2, 1), QDate(2024, 2, 29));
  EXPECT_FALSE(Lines(false).contains(" 203=")) << Lines(false).toStdString();
}

TEST_F(StatementTest, AssetStatementAsOfADay) {
  // The parts add up as 50 + 1000 + 300 + 70 + 950 = 2370. The 500 asset dated 2024-03-01 is too
  // late to count.
  BuildAssetStatement(QDate(2024, 2, 29));
  EXPECT_EQ(Lines(false), QStringLiteral("100=2370 101=50 102=1000 103=300 104=70 1041=70 109=950 200=180 201=180"));
  BuildAssetStatement(QDate(2024, 1, 31));
  // The stock value stays; cash, bank, assets, receivables and payables follow the day.
  EXPECT_EQ(Lines(false), QStringLiteral("100=1200 101=50 102=1000 103=100 104=0 109=50 200=150 201=150"));
}

TEST_F(StatementTest, ChartDataAndTheWindow) {
  BuildIncomePie("2024-02", "2024-02");
  EXPECT_EQ(QueryScalar("select count(*) from tzb_tempspxf where a_name='admin'"), "2");
  QString sql;
  QVariantList params;
  // These rows put expenses on both sides of February, so the monthly query has three months to
  // group. It returns them with the sign turned, -15 as 15.
  ExecSql("insert into tzb_yyfy (gl_djh,fy_rq,fy_lx,fy_je,fy_chk,fy_sc,fy_flag) values "
          "('FY24011010001','2024-01-10','费用',-15,'1','费用','1'), ('FY24031010001','2024-03-10','费用',-5,'1','费用','1')");
  MonthlyExpenseSql("2024-01", "2024-12", &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  QStringList months;
  for (; !q.eof(); q.next()) months << q.text("js_rq") + u'=' + QString::number(q.num("xslr"));
  EXPECT_EQ(months, QStringList({"2024-01=15", "2024-02=340", "2024-03=5"}));
  MonthlyExpenseSql("2024-05", "2024-01", &sql, &params);  // end before start
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 0);

  QDir().mkpath(db.dir().file("report"));
  QFile::copy(QCoreApplication::applicationDirPath() + "/report/cwbbjyqkb.qrt", db.dir().file("report/cwbbjyqkb.qrt"));
  TF_Cwbb w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.cxGrid11View->rowCount(), 2);
  w.cxPage->setCurrentIndex(3);  // entering the tab draws the income pie
  EXPECT_EQ(w.chartKind(), 0);
  for (QSpinBox* y : {w.nian1, w.nian2}) y->setValue(2024);
  w.drawChart(3);
  EXPECT_EQ(w.chartPoints(), 3);
  EXPECT_EQ(w.chartView->chart()->series().size(), 1);
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(w.grab().save(dir + "/cwbb_chart.png"));

  w.cxPage->setCurrentIndex(1);
  w.tdate21->setDate(QDate(2024, 2, 1));
  w.tdate22->setDate(QDate(2024, 2, 29));
  w.btnSearch2Click();
  // One grid row for each of the twelve lines in the operating statement test, 203 included.
  EXPECT_EQ(w.cxGrid21View->rowCount(), 12);
  int printed = 0;
  // Three outcomes stay distinguishable: 0 if no report arrives, 1 for the right start date, -1
  // for a wrong one. The viewer refers to a local variable, so it is taken out again before the
  // test ends.
  SetReportViewer([&](TReport& r) { printed = r.variable("date1") == "2024-02-01" ? 1 : -1; });
  w.btnPrinClick();
  SetReportViewer({});
  EXPECT_EQ(printed, 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(dir + "/cwbb.png"));
}
