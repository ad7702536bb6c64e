/*
 * Seeds one month in three separate groups that the tests add up by hand: documents with their
 * lines, current stock and payments, and ledger rows with monthly stock totals. The groups aren't
 * derived from each other and don't match in full, for instance 28 pieces purchased in the
 * documents but 24 in the ledger. A changed row therefore alters only the figures read from its
 * own group. SetUp prepares the shared session first, then the master data, then the groups.
 */
#pragma once
// A March 2025 of every document kind the business analysis counts, in two warehouses
// (100001, 100002): approved purchases (one in boxes of 12), a pending purchase, a purchase
// return, sales (one in the end day's last minute), a sales return, a transfer, a loss and an
// overflow; the stock now; payments, one of a blocked supplier, and a collection; and the
// ledger rows behind the daily and monthly tables.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "ledger/postingutil.h"

#include <QDate>
#include <gtest/gtest.h>

inline const QDate kYyfxFrom(2025, 3, 1);
inline const QDate kYyfxTo(2025, 3, 31);

// The helpers doc, line and ledger write straight into the tables, so no posting runs and stock
// isn't moved by the documents.
class YyfxFixture : public ::testing::Test {
protected:
  TestDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CurOperatorName = QStringLiteral("admin");
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.BindOperatorToWarehouse = QStringLiteral("0");
    s.CanSeeCostPrice = true;
    s.CanSeeSalePrice = true;
    s.MoneyDecimals = 2;  // the shop's amounts, as its settings give them
    // Held as text, and the number of decimals to which the stock value is rounded.
    s.TotalsDecimals = QStringLiteral("2");
    ExecSql("update tzb_ckxx set ck_name='二号仓' where ck_sn='100002'");
    // G3 is blocked through g_jy, S2 below through ghs_forbid; both exist to be left out of the
    // figures.
    ExecSql("insert into tzb_goods (g_sn, g_name, g_jy) values ('G1','螺丝',0),('G2','螺母',0),('G3','停用品',1)");
    ExecSql("insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_forbid) values ('S1','恒通',0),('S2','停供',1)");
    ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_forbid) values ('K1','华联',0)");

    doc("tzb_jhd", "j_sn", "J1", "j_status", 1, "j_jhrq", "2025-03-05", "ck_sn", "100001");
    doc("tzb_jhd", "j_sn", "J2", "j_status", 1, "j_jhrq", "2025-03-06", "ck_sn", "100002");
    doc("tzb_jhd", "j_sn", "J3", "j_status", 0, "j_jhrq", "2025-03-06", "ck_sn", "100001");  // pending
    doc("tzb_jhd", "j_sn", "J4", "j_status", 1, "j_jhrq", "2025-04-01", "ck_sn", "100001");  // next month
    // The panel counts jh_zsl, the pieces, and not jh_sl, the boxes: 24 + 3 + 1 = 28.
    line("tzb_jhsp", "j_sn", "J1", "jh_sl", 2, "jh_zsl", 24, "jh_zje", 200);  // two boxes of 12
    line("tzb_jhsp", "j_sn", "J1", "jh_sl", 3, "jh_zsl", 3, "jh_zje", 30);
    line("tzb_jhsp", "j_sn", "J2", "jh_sl", 1, "jh_zsl", 1, "jh_zje", 10);
    line("tzb_jhsp", "j_sn", "J3", "jh_sl", 5, "jh_zsl", 5, "jh_zje", 50);
    line("tzb_jhsp", "j_sn", "J4", "jh_sl", 1, "jh_zsl", 1, "jh_zje", 10);
    doc("tzb_thd", "gl_djh", "T1", "th_status", 1, "th_thrq", "2025-03-07", "ck_sn", "100001");
    // Returns are positive in the documents, where the panel subtracts them, but negative in the
    // ledger below.
    line("tzb_thsp", "gl_djh", "T1", "th_sl", 1, "th_zsl", 1, "th_zje", 8);
    doc("tzb_lsxsd", "gl_djh", "XS1", "ls_status", 1, "ls_xsrq", "2025-03-10 10:00:00", "ck_sn", "100001");
    doc("tzb_lsxsd", "gl_djh", "XS2", "ls_status", 1, "ls_xsrq", "2025-03-31 23:59:30", "ck_sn", "100002");
    line("tzb_lsxssp", "gl_djh", "XS1", "ls_sl", 2, "ls_zsl", 2, "ls_zje", 40);
    line("tzb_lsxssp", "gl_djh", "XS2", "ls_sl", 1, "ls_zsl", 1, "ls_zje", 25);
    doc("tzb_xsthd", "gl_djh", "XT1", "th_status", 1, "th_xsrq", "2025-03-12 09:00:00", "ck_sn", "100002");
    line("tzb_xsthsp", "gl_djh", "XT1", "th_sl", 1, "th_zsl", 1, "th_zje", 20);
    doc("tzb_kcdbd", "gl_djh", "DB1", "db_status", 1, "db_dbrq", "2025-03-15", "ck_out", "100001");
    // doc() fills a single warehouse column, so the receiving one is set afterwards. This is the
    // only transfer, so no condition is needed.
    ExecSql("update tzb_kcdbd set ck_in='100002'");
    line("tzb_dbsp", "gl_djh", "DB1", "db_sl", 4, "db_zsl", 4, "db_zje", 0);
    doc("tzb_bsd", "gl_djh", "BS1", "bs_status", 1, "bs_bsrq", "2025-03-16", "ck_sn", "100002");
    // Losses and overflows put the unit price in the second slot, where the other lines have the
    // pieces: 2 * 3 = 6.
    line("tzb_bssp", "gl_djh", "BS1", "bs_sl", 2, "bs_dj", 3, "bs_zje", 6);
    doc("tzb_byd", "gl_djh", "BY1", "by_status", 1, "by_byrq", "2025-03-17", "ck_sn", "100001");
    line("tzb_bysp", "gl_djh", "BY1", "by_sl", 1, "by_dj", 3, "by_zje", 3);

    // Only the first two rows count: 10 + 4 = 14 pieces, worth 10 * 5 + 4 * 2.5 = 60. The blocked
    // G3 and the number 00000000 have to stay out.
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj) values ('G1','100001',10,10,5),"
            "('G2','100002',4,4,2.5),('G3','100001',100,100,1),('00000000','100001',7,7,1)");

    // Only FK1 counts for suppliers, 100 due and 80 paid: FK2 belongs to the blocked S2 and FK3 to
    // April.
    ExecSql("insert into tzb_ysyfk (gl_djh, k_rq, k_djlx, k_type, k_ghskh, k_yfje, k_sfje) values "
            "('FK1','2025-03-08','FK','ghs','S1',100,80),('FK2','2025-03-09','FK','ghs','S2',50,50),"
            "('SK1','2025-03-11','SK','kh','K1',60,60),('FK3','2025-04-02','FK','ghs','S1',9,9)");

    // Sales cost and profit come from these rows: 20 - 12 + 3 + 15 = 26 and 20 - 8 - 3 + 10 = 19.
    ledger("cj", "2025-03-05", "100001", 24, 200, 200, 0, 0);
    ledger("ct", "2025-03-07", "100001", -1, -8, -8, 0, 0);
    ledger("xs", "2025-03-10 10:00:00", "100001", 2, 40, 40, 20, 20);
    ledger("xt", "2025-03-12 09:00:00", "100002", -1, -20, -20, -12, -8);  // a day of returns only
    ledger("xs", "2025-03-20 11:00:00", "100001", 1, 0, 0, 3, -3);         // a gift: no amount
    ledger("xs", "2025-03-31 23:59:30", "100002", 1, 25, 25, 15, 10);
    ledger("xs", "2025-01-15 08:00:00", "100001", 5, 50, 50, 30, 20);     // a month without stock rows
    // The third decimal of 150.004 shows whether the monthly table rounds, and the two March rows
    // whether it adds up the warehouses.
    ExecSql("insert into tzb_kcjs (js_rq, js_sl, js_zje, ck_sn) values ('2025-02',30,150.004,'100001'),"
            "('2025-03',20,100,'100001'),('2025-03',5,12.5,'100002')");
  }

  // Table and column names can't be bound as parameters, so they are put into the text, while the
  // values are bound.
  static void doc(const char* table, const char* key, const char* no, const char* status, int st, const char* date,
                  const char* day, const char* ck, const char* wh) {
    ExecSql(QStringLiteral("insert into %1 (%2, %3, %4, %5) values (?,?,?,?)")
                .arg(QLatin1String(table), QLatin1String(key), QLatin1String(status), QLatin1String(date), QLatin1String(ck)),
            {QString::fromLatin1(no), st, QString::fromLatin1(day), QString::fromLatin1(wh)});
  }
  // Adds a line of G1 to a document; the three columns are named by the caller because each table
  // has its own prefix.
  static void line(const char* table, const char* key, const char* no, const char* c1, double v1, const char* c2, double v2,
                   const char* c3, double v3) {
    ExecSql(QStringLiteral("insert into %1 (%2, g_sn, %3, %4, %5) values (?, 'G1', ?, ?, ?)")
                .arg(QLatin1String(table), QLatin1String(key), QLatin1String(c1), QLatin1String(c2), QLatin1String(c3)),
            {QString::fromLatin1(no), v1, v2, v3});
  }
  // Quantity and amounts carry their sign, so returns are passed negative. All rows share the
  // number D, so they can't be told apart by document.
  static void ledger(const char* flag, const char* date, const char* wh, double sl, double je, double zje, double zcb,
                     double lr) {
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, ck_sn, gl_sl, gl_je, gl_zje, gl_taxje, gl_zcb, gl_lr) "
            "values (?, 'D', ?, 'G1', ?, ?, ?, ?, 0, ?, ?)",
            {QString::fromLatin1(flag), QString::fromLatin1(date), QString::fromLatin1(wh), sl, je, zje, zcb, lr});
  }
};
