/*
 * Fills a test database with classes, goods, suppliers and customers, then writes ledger rows
 * straight into tzb_goodslist, so that statistics have known figures to add up. Master data must
 * go in before the ledger rows, because names are looked up and copied into each row as it is
 * inserted. A row states quantity, amount, tax, cost and profit; unit prices and the total with
 * tax are derived from them. A derived fixture runs this SetUp first and then adds its own rows
 * with the same static helpers.
 */
#pragma once
// Posted sales for the goods sales statistics: in February 2025 a taxed sale, its return whose
// sale lies in January, a goods exchange (goods out and goods taken back), a till sale, a gift
// line without amount and the discount pseudo goods (seeded with the database); around them
// rows outside the period and of other movement codes.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"

#include <QDate>
#include <gtest/gtest.h>

inline const QString kSpxsW1 = QStringLiteral("100001");
inline const QString kSpxsW2 = QStringLiteral("100002");
inline const QDate kSpxsFrom(2025, 2, 1);
// The last day counts whole: the row at 23:50:00 on it lies inside the period, the one at
// 2025-03-01 00:00:00 outside.
inline const QDate kSpxsTo(2025, 2, 28);

// Filled by position, so the order of the fields matters, above all among the five numbers at the
// end. Nothing checks them against each other: in the sales rows here lr equals je minus zcb, as
// in 100 - 60 = 40, while purchase rows leave both zcb and lr at 0.
struct SpxsRow {
  const char* flag;
  const char* djh;
  const char* date;
  const char* goods;
  const char* customer;  // kh_sn; "" walk-in
  const char* handler;
  QString warehouse;
  double sl, je, taxje, zcb, lr;
};

class SpxsFixture : public ::testing::Test {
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
    s.MoneyDecimals = 2;  // the shop's amounts and quantities, as its settings give them
    s.QtyDecimals = 2;
    s.TaxInclusiveEnabled = QStringLiteral("1");
    s.PickedCustomerSn.clear();
    addClass("1001", "五金", 3, 1);
    addClass("100101", "螺丝类", 4, 3);
    addClass("1002", "食品", 5, 1);
    ExecSql("insert into tzb_ghsxx (ghs_sn, ghs_name) values ('S1','恒通五金'),('S2','老供货商')");
    ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_jm) values ('K1','华联超市','HLCS'),('K2','明珠饭店','MZFD')");
    // The three goods cover three supplier cases: one with a supplier row, one whose supplier
    // number has no row, and one with no supplier number.
    addGoods("A", "不锈钢螺丝 M4×20", "100101", "BXGLS", "S1");
    addGoods("B", "平垫片 8mm", "1001", "PDP", "S9");  // its supplier row is gone
    addGoods("C", "压缩饼干", "1002", "YSBG", "");
    // In the period.
    addRow({"xs", "XS2502030001", "2025-02-03 09:15:00", "A", "K1", "张三", kSpxsW1, 10, 100, 13, 60, 40});
    // Goods coming back carry negative quantity, amount, tax and cost, so plain sums net them off;
    // the unit price stays positive, -20 / -2 = 10.
    addRow({"xt", "XT2502050001", "2025-02-05 10:00:00", "A", "K1", "张三", kSpxsW1, -2, -20, -2.6, -12, -8});
    // Both lines of the exchange share one document number and the code xs; only the sign tells
    // goods out from goods taken back. The document nets 30 - 10 = 20.
    addRow({"xs", "XH2502060001", "2025-02-06 11:00:00", "B", "K2", "李四", kSpxsW2, 3, 30, 0, 15, 15});
    addRow({"xs", "XH2502060001", "2025-02-06 11:00:00", "A", "K2", "李四", kSpxsW2, -1, -10, 0, -6, -4});
    addRow({"xs", "XS2502100002", "2025-02-10 18:30:12", "B", "", "", kSpxsW1, 1, 8, 0, 5, 3});
    addRow({"xs", "XS2502110001", "2025-02-11 08:00:00", "C", "K1", "张三", kSpxsW1, 2, 0, 0, 3, -3});  // gift
    // The discount is a line of its own on the gift's document: quantity 1, amount -5 and no cost,
    // so it lowers profit by the full 5.
    addRow({"xs", "XS2502110001", "2025-02-11 08:00:00", "00000000", "K1", "张三", kSpxsW1, 1, -5, 0, 0, -5});
    addRow({"xs", "XS2502280001", "2025-02-28 23:50:00", "C", "K2", "张三", kSpxsW1, 4, 40, 5.2, 24, 16});
    // Outside: the sale of the return, the next month, other movement codes.
    addRow({"xs", "XS2501200001", "2025-01-20 09:00:00", "A", "K1", "张三", kSpxsW1, 5, 50, 6.5, 30, 20});
    addRow({"xs", "XS2503010001", "2025-03-01 00:00:00", "A", "K1", "张三", kSpxsW1, 7, 70, 9.1, 42, 28});
    // S1 is a supplier, so the name lookup among the customers finds no row for it.
    addRow({"cj", "CJ2502040001", "2025-02-04", "A", "S1", "张三", kSpxsW1, 50, 250, 0, 0, 0});
    // Dated inside the period with the same figures as the till sale of B, so a query that ignores
    // the movement code would count 8 too much.
    addRow({"jh", "JH2502040001", "2025-02-04", "B", "K1", "张三", kSpxsW1, 1, 8, 0, 5, 3});
  }
  // The key is stored in both gc_key and gc_cid, and parent is the gc_key of the class above:
  // 100101 with parent 3 hangs under 1001, whose key is 3.
  static void addClass(const QString& sn, const QString& name, int key, int parent) {
    ExecSql("insert into tzb_goodsclass (gc_sn, gc_name, gc_key, gc_pid, gc_cid) values (?,?,?,?,?)",
            {sn, name, key, parent, key});
  }
  static void addGoods(const QString& sn, const QString& name, const QString& cls, const QString& jm,
                       const QString& supplier) {
    ExecSql("insert into tzb_goods (g_sn, g_name, g_jm, gg_name, dw_name, gc_sn, ghs_sn, g_sccs) "
            "values (?,?,?,'','个',?,?,'厂家')",
            {sn, name, jm, cls, supplier});
  }
  // Names are copied at insertion, so the goods and partner must exist by then, and later changes
  // to the master tables leave the row as it is.
  static void addRow(const SpxsRow& r) {
    const QString g = QString::fromUtf8(r.goods);
    const QString name = QueryScalar("select g_name from tzb_goods where g_sn=?", {g});
    const QString jm = QueryScalar("select g_jm from tzb_goods where g_sn=?", {g});
    const QString ckName = QueryScalar("select ck_name from tzb_ckxx where ck_sn=?", {r.warehouse});
    const QString kh = QString::fromUtf8(r.customer);
    const QString khName = QueryScalar("select kh_name from tzb_khxx where kh_sn=?", {kh});
    const double zje = r.je + r.taxje;
    // Quantity 0 yields price 0 instead of a division by zero. For 10 pieces, amount 100, tax 13
    // and cost 60, the price is 10, the total 113, the price with tax 11.3 and the unit cost 6.
    const double dj = r.sl == 0 ? 0 : r.je / r.sl;
    // Customer or supplier, the partner goes into ghs_sn and ghs_name. The tax rate is not
    // computed but set to 0.13 whenever there is tax, so taxje has to be 13% of je for the row to
    // agree with itself.
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, gg_name, dw_name, ck_sn, ck_name, "
            "ghs_sn, ghs_name, u_name, gl_sl, gl_dj, gl_je, gl_tax, gl_taxdj, gl_taxje, gl_zje, gl_cbj, gl_zcb, gl_lr, "
            "gl_bz, a_name) values (?,?,?,?,?,?,'','个',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'','admin')",
            {QString::fromUtf8(r.flag), QString::fromUtf8(r.djh), QString::fromUtf8(r.date), g, name, jm, r.warehouse,
             ckName, kh, khName, QString::fromUtf8(r.handler), r.sl, dj, r.je, r.taxje == 0 ? 0.0 : 0.13,
             r.sl == 0 ? 0 : zje / r.sl, r.taxje, zje, r.sl == 0 ? 0 : r.zcb / r.sl, r.zcb, r.lr});
  }
};
