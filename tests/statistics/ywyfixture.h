/*
 * Seeds one month of sales and purchases per salesman, twice over: as document headers, some with
 * goods lines, and as ledger rows. The two sides are joined by document number and written
 * separately, so a changed quantity or price has to be carried into both. Headers name the
 * salesman by number (U1), ledger rows by name (张三). SetUp resets the shared session first and
 * then seeds; master data comes before the ledger, which copies names from it.
 */
#pragma once
// Salesmen's sales and purchases in February 2025: 张三 and 李四 sell, 王五 and 张三 buy.
// A sale with discount and later return by 张三, a goods exchange by 李四, a till sale without
// a clerk and one with 李四, a sale in the end day's last minute, a draft, a sale in March;
// purchases by 张三 and 王五, a purchase return on the end day, and a purchase by 李四 from a
// supplier whose row is gone.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"

#include <QDate>
#include <gtest/gtest.h>

inline const QString kYwyW1 = QStringLiteral("100001");
inline const QString kYwyW2 = QStringLiteral("100002");
// The period ends on a date without a time, yet sales of that whole day belong to it.
inline const QDate kYwyFrom(2025, 2, 1);
inline const QDate kYwyTo(2025, 2, 28);

// One ledger line as a test states it: quantity, unit price, unit cost and the tax of the whole
// line. addLedger works out the amounts, the cost total and the profit.
struct YwyLedgerRow {
  const char* flag;
  const char* djh;
  const char* date;
  const char* goods;
  const char* partner;  // kh_sn or ghs_sn; "" walk-in
  const char* handler;  // u_name
  QString warehouse;
  double sl, dj, taxje, cbj;
  double dzl = 1;  // discount factor on the unit price
};

class YwyFixture : public ::testing::Test {
protected:
  TestDb db;
  void SetUp() override {
    resetSession();
    seed();
  }
  // The administrator who sees every price and warehouse, with no picks left behind.
  static void resetSession() {
    TSessionState& s = Session();
    s.CurOperatorName = QStringLiteral("admin");
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.BindOperatorToWarehouse = QStringLiteral("0");
    s.CanSeeCostPrice = true;
    s.CanSeeSalePrice = true;
    s.MoneyDecimals = 2;  // the shop's amounts, as its settings give them
    s.TaxInclusiveEnabled = QStringLiteral("1");
    // Customer, supplier and dialog argument are cleared because the session survives from one
    // test to the next.
    s.PickedCustomerSn.clear();
    s.PickSupplierSn.clear();
    s.DialogArgument.clear();
    // Without a where clause this gives operator 100001 access to each warehouse. The entry ends
    // in a comma, as the list format has it.
    ExecSql("update tzb_ckxx set ck_asn='100001,'");
  }
  static void seed() {
    // u_xs and u_cg mark who sells and who buys: U1 does both, U2 only sells and U3 only buys.
    ExecSql("insert into tzb_user (u_sn, u_name, u_jm, u_xs, u_cg, u_tc, u_tcfs, u_zdlr) values "
            "('U1','张三','ZS',1,1,0,0,0),('U2','李四','LS',1,0,0,0,0),('U3','王五','WW',0,1,0,0,0)");
    ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_jm, kh_tele) values ('K1','华联超市','HLCS','0571-1'),"
            "('K2','明珠饭店','MZFD','0571-2')");
    // Both customers get the lowest existing customer type, so the fixture doesn't depend on a
    // fixed type number.
    ExecSql("update tzb_khxx set kt_sn=(select min(kt_sn) from tzb_khtype)");
    ExecSql("insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_jm) values ('S1','恒通五金','HTWJ')");
    addGoods("A", "不锈钢螺丝 M4×20", "BXGLS");
    addGoods("B", "平垫片 8mm", "PDP");
    addGoods("C", "压缩饼干", "YSBG");

    // Sales headers: number, customer, warehouse, date, due, paid, discount, salesman, profit, status.
    addSale("XS2502030001", "K1", kYwyW1, "2025-02-03 09:15:00", 113, 100, 3, "U1", 40);
    // Returns are stored with negative amounts, so plain sums come out net: -2 * 10 = -20, with
    // tax -22.6, and a profit of -20 + 12 = -8.
    addReturn("XT2502050001", "K1", kYwyW1, "2025-02-05 10:00:00", -22.6, -22.6, "U1", -8);
    // The exchange sends out three B and takes back one A: 30 - 10 = 20 due, and a profit of 15 -
    // 4 = 11.
    addSale("XH2502060001", "K2", kYwyW2, "2025-02-06 11:00:00", 20, 20, 0, "U2", 11);
    addSale("XS2502100002", "", kYwyW1, "2025-02-10 18:30:12", 8, 8, 0, "", 3);
    addSale("XS2502100003", "", kYwyW1, "2025-02-10 18:40:00", 16, 16, 0, "U2", 6);
    // Half a minute before the period ends; the sale of 1 March at 00:00:00 is the first moment
    // after it. Together they pin the upper limit from both sides.
    addSale("XS2502280001", "K2", kYwyW1, "2025-02-28 23:59:30", 45.2, 45.2, 0, "U1", 16);
    // Status 0 marks the draft. It has no ledger row, so only queries on the headers can meet it.
    addSale("XS2502150001", "K1", kYwyW1, "2025-02-15 10:00:00", 50, 0, 0, "U1", 20, 0);  // draft
    addSale("XS2503010001", "K1", kYwyW1, "2025-03-01 00:00:00", 70, 70, 0, "U1", 28);
    // Agrees with its header: 10 * 10 = 100 plus 13 tax makes 113 due, and 100 - 60 cost leaves 40
    // profit. Of the 113, 100 was paid and 3 allowed as discount, so 10 stays open.
    addLedger({"xs", "XS2502030001", "2025-02-03 09:15:00", "A", "K1", "张三", kYwyW1, 10, 10, 13, 6});
    addLedger({"xt", "XT2502050001", "2025-02-05 10:00:00", "A", "K1", "张三", kYwyW1, -2, 10, -2.6, 6});
    addLedger({"xs", "XH2502060001", "2025-02-06 11:00:00", "B", "K2", "李四", kYwyW2, 3, 10, 0, 5});
    // Goods taken back in an exchange keep the flag xs; only the negative quantity tells them from
    // a sale.
    addLedger({"xs", "XH2502060001", "2025-02-06 11:00:00", "A", "K2", "李四", kYwyW2, -1, 10, 0, 6});
    addLedger({"xs", "XS2502100002", "2025-02-10 18:30:12", "B", "", "", kYwyW1, 1, 8, 0, 5});
    addLedger({"xs", "XS2502100003", "2025-02-10 18:40:00", "C", "", "李四", kYwyW1, 2, 8, 0, 5});
    addLedger({"xs", "XS2502280001", "2025-02-28 23:59:30", "C", "K2", "张三", kYwyW1, 4, 10, 5.2, 6});
    addLedger({"xs", "XS2503010001", "2025-03-01 00:00:00", "A", "K1", "张三", kYwyW1, 7, 10, 9.1, 6});

    // Purchases: receipts and a return with their lines and ledger rows.
    addPurchase("CJ2502040001", "S1", kYwyW1, "2025-02-04", 250, 200, "U1");
    // S9 is never added to tzb_ghsxx, and U2 isn't marked as a buyer, yet the receipt has to be
    // counted.
    addPurchase("CJ2502200001", "S9", kYwyW1, "2025-02-20", 80, 80, "U2");  // supplier row gone
    addPurchase("CJ2503020001", "S1", kYwyW1, "2025-03-02", 10, 10, "U1");
    // The return is the one purchase document of the second warehouse, and the only one handled by
    // U3.
    ExecSql("insert into tzb_thd (gl_djh, ghs_sn, ck_sn, th_thrq, th_yfje, th_sfje, u_sn, th_note, a_name, th_status) "
            "values ('CT2502280001','S1',?,'2025-02-28',-30,-30,'U3','坏货','admin',1)",
            {kYwyW2});
    // The lines add up to their headers: 200 + 50 = 250 for the first receipt and 16 * 5 = 80 for
    // the second.
    ExecSql("insert into tzb_jhsp (j_sn, g_sn, jh_sl, jh_dj, jh_je, jh_tax, jh_taxdj, jh_taxje, jh_zje, dw_name) values "
            "('CJ2502040001','A',40,5,200,0,5,0,200,'个'),('CJ2502040001','B',10,5,50,0,5,0,50,'个'),"
            "('CJ2502200001','C',16,5,80,0,5,0,80,'个')");
    ExecSql("insert into tzb_thsp (gl_djh, g_sn, th_sl, th_dj, th_je, th_tax, th_taxdj, th_taxje, th_zje, dw_name) "
            "values ('CT2502280001','B',-6,5,-30,0,5,0,-30,'个')");
    addLedger({"cj", "CJ2502040001", "2025-02-04", "A", "S1", "张三", kYwyW1, 40, 5, 0, 5});
    addLedger({"cj", "CJ2502040001", "2025-02-04", "B", "S1", "张三", kYwyW1, 10, 5, 0, 5});
    addLedger({"cj", "CJ2502200001", "2025-02-20", "C", "S9", "李四", kYwyW1, 16, 5, 0, 5});
    addLedger({"ct", "CT2502280001", "2025-02-28", "B", "S1", "王五", kYwyW2, -6, 5, 0, 5});
    addLedger({"cj", "CJ2503020001", "2025-03-02", "A", "S1", "张三", kYwyW1, 2, 5, 0, 5});
    // It lies inside the period, so a total that includes it is too high by one piece and 5.
    addLedger({"cj", "", "2025-02-10", "A", "S1", "张三", kYwyW1, 1, 5, 0, 5});  // no document number
  }
  static void addGoods(const QString& sn, const QString& name, const QString& jm) {
    ExecSql("insert into tzb_goods (g_sn, g_name, g_jm, gg_name, dw_name, color_name, g_sccs, g_bz, g_kc) "
            "values (?,?,?,'标准','个','白','厂家','',100)",
            {sn, name, jm});
  }
  // An empty customer number is a walk-in sale. Status comes last here so that it can default to
  // 1, while the statement binds it before the profit; keep the two orders apart when adding a
  // column.
  static void addSale(const QString& djh, const QString& kh, const QString& ck, const QString& date, double yf,
                      double sf, double yh, const QString& u, double lr, int status = 1) {
    ExecSql("insert into tzb_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, ls_yhje, ls_hkje, u_sn, ls_note, "
            "a_name, ls_status, ls_lr) values (?,?,?,?,?,?,?,0,?,'','admin',?,?)",
            {djh, kh, ck, date, yf, sf, yh, u, status, lr});
  }
  // Amounts and profit are stored with the sign given, so callers pass them negative. There is no
  // discount, and the status is fixed at 1.
  static void addReturn(const QString& djh, const QString& kh, const QString& ck, const QString& date, double yf,
                        double sf, const QString& u, double lr) {
    ExecSql("insert into tzb_xsthd (gl_djh, kh_sn, ck_sn, th_xsrq, th_yfje, th_sfje, th_hkje, u_sn, th_note, a_name, "
            "th_status, th_lr) values (?,?,?,?,?,?,0,?,'','admin',1,?)",
            {djh, kh, ck, date, yf, sf, u, lr});
  }
  static void addPurchase(const QString& djh, const QString& ghs, const QString& ck, const QString& date, double yf,
                          double sf, const QString& u) {
    ExecSql("insert into tzb_jhd (j_sn, ghs_sn, ck_sn, j_jhrq, j_yfje, j_sfje, u_sn, j_note, a_name, j_status) "
            "values (?,?,?,?,?,?,?,'','admin',1)",
            {djh, ghs, ck, date, yf, sf, u});
  }
  // Writes one ledger row and derives its amounts from the few given values. Goods, partner and
  // warehouse have to exist already, because their names are copied into the row.
  static void addLedger(const YwyLedgerRow& r) {
    const QString g = QString::fromUtf8(r.goods);
    const QString flag = QString::fromUtf8(r.flag);
    // The flags cj and ct are purchases, the others sales. This decides where the partner's name
    // is looked up and whether the row has a profit.
    const bool purchase = flag.startsWith(u'c');
    const QString partner = QString::fromUtf8(r.partner);
    // A missing partner, such as S9 or the empty walk-in, leaves the name empty and the row is
    // still written.
    const QString partnerName =
        purchase ? QueryScalar("select ghs_name from tzb_ghsxx where ghs_sn=?", {partner})
                 : QueryScalar("select kh_name from tzb_khxx where kh_sn=?", {partner});
    // For the first sale: 10 * 10 * 1 = 100, with 13 tax 113, and a cost of 10 * 6 = 60.
    const double je = r.sl * r.dj * r.dzl;
    const double zje = je + r.taxje;
    const double zcb = r.sl * r.cbj;
    // Selecting from tzb_goods fills in the goods' texts, but an unknown goods number inserts no
    // row and raises no error. A sale's customer goes into the ghs columns too. The rate is 0.13
    // whenever there is tax, and the taxed unit price is total over quantity, 113 / 10 = 11.3, or
    // 0 for a quantity of 0.
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, gg_name, dw_name, color_name, "
            "ck_sn, ck_name, ghs_sn, ghs_name, u_name, gl_sl, gl_dj, gl_dzl, gl_je, gl_tax, gl_taxdj, gl_taxje, gl_zje, "
            "gl_cbj, gl_zcb, gl_lr, gl_bz, a_name) select ?,?,?,g_sn,g_name,g_jm,gg_name,dw_name,color_name,?,"
            "(select ck_name from tzb_ckxx where ck_sn=?),?,?,?,?,?,?,?,?,?,?,?,?,?,?,'','admin' from tzb_goods "
            "where g_sn=?",
            {flag, QString::fromUtf8(r.djh), QString::fromUtf8(r.date), r.warehouse, r.warehouse, partner, partnerName,
             QString::fromUtf8(r.handler), r.sl, r.dj, r.dzl, je, r.taxje == 0 ? 0.0 : 0.13,
             r.sl == 0 ? 0 : zje / r.sl, r.taxje, zje, r.cbj, zcb, purchase ? 0.0 : je - zcb, g});
  }
};
