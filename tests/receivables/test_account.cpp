// The account ledgers read back from documents approved through the real postings: amounts
// owed per document, returns shown positive, the period's last minute, statement balances,
// the goods views net of returns and the monthly chart without returns.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "receivables/accountlogic.h"
#include "receivables/regsfixture.h"

#include <gtest/gtest.h>

namespace {

// Checks the account queries against documents that went through the real approval calls, so the
// expected figures follow from postings rather than hand-written ledger rows. The constructor
// posts one small fixed history. A test then narrows it with march(), runs a query into a TQuery
// and flattens the result with rows() for comparison with literal text. Where a case needs a state
// the postings don't give, the test changes a column by SQL and queries again. Such changes stay
// in force until the test ends, so the order of steps inside a test matters.
class AccountTest : public RegsDb {
protected:
  // Goods come first, then their opening stock, then the documents that move it. The amounts here
  // feed the expected figures of all tests below, so changing one means recalculating them.
  AccountTest() {
    db.addGoods(QStringLiteral("G1"), QStringLiteral("茶叶"));
    db.addGoods(QStringLiteral("G2"), QStringLiteral("咖啡"));
    db.openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2026-01-01"), 100, 5);
    db.openingStock(QStringLiteral("G2"), QStringLiteral("100001"), QStringLiteral("2026-01-01"), 100, 5);
    // Balances before the documents: C1 owes 100 then pays 30, C2 owes 40.
    for (const auto& [kind, partner, date, amount] : std::vector<std::tuple<const char*, const char*, const char*, double>>{
             {"YS", "C1", "2026-02-20", 100}, {"YS", "C2", "2026-02-25", 40}, {"SK", "C1", "2026-03-05", 30}})
      ApproveRegistration(RegKind(QString::fromLatin1(kind)), add(kind, partner, date, amount));
    // 2 pieces at 50 make 100; 30 is paid at once, which leaves 70 owed.
    ApproveSalesDoc(db.saveSale(head("XS26031010001", "2026-03-10", "C1", 100, 30), {{"G1", 2, 50, 1, 5}}), "admin");
    // A return's head carries negative amounts while its line has a positive quantity: −50 due and
    // −20 paid leave −30, which the document list shows as 30.
    ApproveSalesReturn(db.saveSalesReturn(head("XT26031210001", "2026-03-12", "C1", -50, -20), {{"G1", 1, 50, 1, 5}}),
                       "admin");
    // Dated on the last day of march(), so that the period test can push it over the edge by
    // changing its date alone.
    ApproveSalesDoc(db.saveSale(head("XS26033110001", "2026-03-31", "C2", 40, 0), {{"G2", 1, 40, 1, 5}}), "admin");
    // 10 pieces at 6 make 60. With the return of 2 for 12 that follows, the supplier's goods
    // summary comes to 8 pieces and 48.
    ApprovePurchaseReceipt(db.saveReceipt(head("CJ26031110001", "2026-03-11", "S1", 60, 10), {{"G1", 10, 6}}), "admin");
    ApprovePurchaseReturn(db.savePurchaseReturn(head("CT26031510001", "2026-03-15", "S1", -12, 0), {{"G1", 2, 6}}),
                          "admin");
  }
  static DocHead head(const char* no, const char* date, const char* partner, double due, double paid) {
    DocHead h;
    h.no = QString::fromLatin1(no);
    h.date = QString::fromLatin1(date);
    h.partner = QString::fromLatin1(partner);
    h.due = due;
    h.paid = paid;
    return h;
  }
  // The partner filter is switched on only when a number is given; march() therefore covers all
  // customers or suppliers.
  static TAccountFilter march(const char* partner = "") {
    TAccountFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    f.partnerSn = QString::fromLatin1(partner);
    f.partnerFiltered = !f.partnerSn.isEmpty();
    return f;
  }
  // Rewinds the query first, so it can be called wherever the cursor stands, and leaves it at the
  // end.
  static QStringList rows(TQuery& q, const QStringList& fields) {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
      QStringList r;
      for (const QString& f : fields) {
        const QVariant v = q.field(f);
        // Numbers go through double, so 100 reads "100" whether the column comes back as integer
        // or floating point, and 87.5 stays "87.5". Without this the expected texts would depend
        // on the column's type.
        r << (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                  ? QString::number(v.toDouble())
                  : v.toString());
      }
      out << r.join(QLatin1Char('|'));
    }
    return out;
  }
};

TEST_F(AccountTest, DocumentsShowWhatIsDuePaidAndOwedWithReturnsPositive) {
  TQuery q;
  TAccountFilter f = march("C1");
  const QStringList cols = {"djh", "partner_name", "fktype", "yfje", "sfje", "wfje", "hkje"};
  OpenAccountDocs(q, QStringLiteral("kh"), f);
  EXPECT_EQ(rows(q, cols), (QStringList{"XS26031010001|张三商行|商品销售付款|100|30|70|0",
                                        "XT26031210001|张三商行|销售退货支出|50|20|30|0"}));
  // The key is matched against the document number here: of C1's two documents the XT one remains.
  f.key = QStringLiteral("XT");
  OpenAccountDocs(q, QStringLiteral("kh"), f);
  EXPECT_EQ(q.recordCount(), 1);

  OpenAccountDocs(q, QStringLiteral("ghs"), march("S1"));
  EXPECT_EQ(rows(q, cols), (QStringList{"CJ26031110001|王五批发|进货支付|60|10|50|0",
                                        "CT26031510001|王五批发|退货还款|12|0|12|0"}));
  // Settling later moves the amount from owed to settled.
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_hkje=25, ls_yhje=5 where gl_djh='XS26031010001'"));
  // A new filter, without the XT key. Owed is now 100 − 30 paid − 25 settled − 5 discount = 40.
  OpenAccountDocs(q, QStringLiteral("kh"), march("C1"));
  EXPECT_EQ(rows(q, {"yfje", "wfje", "hkje", "yhje"}).value(0), QStringLiteral("100|40|25|5"));
}

TEST_F(AccountTest, PeriodEndsAtTheLastSecondAndOrdersSalesBeforeReturns) {
  struct Case {
    const char* stamp;
    bool listed;
  };
  // C2 has a single document, so the count is 1 or 0. The stamp 23:59:30 guards against an end of
  // period cut at 23:59:00, and the dates without a time check that the first day counts from its
  // start and the day after the last is out.
  for (const Case& c : {Case{"2026-03-31 23:59:00", true}, Case{"2026-03-31 23:59:30", true}, Case{"2026-04-01", false},
                        Case{"2026-03-01", true}, Case{"2026-02-28 23:59:59", false}}) {
    ExecSql(QStringLiteral("update tzb_lsxsd set ls_xsrq=? where gl_djh='XS26033110001'"), {QString::fromLatin1(c.stamp)});
    TQuery q;
    OpenAccountDocs(q, QStringLiteral("kh"), march("C2"));
    EXPECT_EQ(q.recordCount(), c.listed ? 1 : 0) << c.stamp;
  }
  // A sale and a return of the same date text: the sale first in both orders.
  ExecSql(QStringLiteral("update tzb_xsthd set th_xsrq='2026-03-10'"));
  TQuery q;
  TAccountFilter f = march("C1");
  // The direction must not reverse the tie: with equal dates the kind of document decides, and
  // that part of the order stays the same.
  for (bool desc : {false, true}) {
    f.descending = desc;
    OpenAccountDocs(q, QStringLiteral("kh"), f);
    EXPECT_EQ(rows(q, {"djh"}), (QStringList{"XS26031010001", "XT26031210001"})) << desc;
  }
}

TEST_F(AccountTest, DocumentLinesShowReturnsPositive) {
  TQuery q;
  // The goods journal shows this same line as −1; the sign is dropped only in the view of a
  // document's lines.
  OpenAccountDocLines(q, QStringLiteral("XT26031210001"));
  EXPECT_EQ(rows(q, {"g_sn", "sl", "zje"}), QStringList{"G1|1|50"});
  OpenAccountDocLines(q, QStringLiteral("XS26031010001"));
  EXPECT_EQ(rows(q, {"g_sn", "sl", "zje"}), QStringList{"G1|2|100"});
}

TEST_F(AccountTest, StatementBalanceIsTheLastRunningBalanceUpToTheDate) {
  // C1 was charged 100 on 02-20 and paid 30 on 03-05. On 03-01 the balance is still 100; on 03-05
  // it is 70, as the asked date itself counts.
  EXPECT_DOUBLE_EQ(StatementBalance(QStringLiteral("kh"), QStringLiteral("C1"), QDate(2026, 3, 1)), 100);
  EXPECT_DOUBLE_EQ(StatementBalance(QStringLiteral("kh"), QStringLiteral("C1"), QDate(2026, 3, 5)), 70);
  // Without a partner the last balances of all customers are added: 100 for C1 and 40 for C2.
  EXPECT_DOUBLE_EQ(StatementBalance(QStringLiteral("kh"), QString(), QDate(2026, 3, 1)), 140);
  // Before a partner's first entry, and for a number nobody has, the balance is 0 and not an
  // error.
  EXPECT_DOUBLE_EQ(StatementBalance(QStringLiteral("kh"), QStringLiteral("C1"), QDate(2026, 2, 1)), 0);
  EXPECT_DOUBLE_EQ(StatementBalance(QStringLiteral("kh"), QStringLiteral("NOBODY"), QDate(2026, 3, 31)), 0);
  // Every customer's closing balance adds up to the whole.
  const QDate end(2026, 3, 31);
  EXPECT_NEAR(StatementBalance(QStringLiteral("kh"), QString(), end),
              StatementBalance(QStringLiteral("kh"), QStringLiteral("C1"), end) +
                  StatementBalance(QStringLiteral("kh"), QStringLiteral("C2"), end),
              1e-9);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccountTest, GoodsViewsAreNetOfReturns) {
  TQuery q;
  // 2 sold less 1 returned gives 1 piece, and 100 − 50 gives 50.
  OpenGoodsSummary(q, QStringLiteral("kh"), march("C1"));
  EXPECT_EQ(rows(q, {"g_sn", "sl", "zje"}), QStringList{"G1|1|50"});
  OpenGoodsSummary(q, QStringLiteral("kh"), march());
  EXPECT_EQ(rows(q, {"g_sn", "sl", "zje"}), (QStringList{"G1|1|50", "G2|1|40"}));
  OpenGoodsSummary(q, QStringLiteral("ghs"), march("S1"));
  EXPECT_EQ(rows(q, {"g_sn", "sl", "zje"}), QStringList{"G1|8|48"});
  // The pseudo goods and disabled goods are not among the goods supplied.
  ExecSql(QStringLiteral("update tzb_goods set g_jy=1 where g_sn='G1'"));
  // The lines of G1 are still there, but its disabled flag takes it out of the supplier's summary.
  // The flag stays set for the rest of the test, so the customer's journal below also shows that
  // disabled goods remain listed there.
  OpenGoodsSummary(q, QStringLiteral("ghs"), march("S1"));
  EXPECT_TRUE(q.isEmpty());

  TAccountFilter f = march("C1");
  f.key = QStringLiteral("茶");
  OpenGoodsJournal(q, QStringLiteral("kh"), f);
  EXPECT_EQ(rows(q, {"gl_djh", "gl_sl"}), (QStringList{"XS26031010001|2", "XT26031210001|-1"}));
  f.descending = true;
  OpenGoodsJournal(q, QStringLiteral("kh"), f);
  EXPECT_EQ(rows(q, {"gl_djh"}).value(0), QStringLiteral("XT26031210001"));
  f.key = QStringLiteral("咖啡");
  OpenGoodsJournal(q, QStringLiteral("kh"), f);
  EXPECT_TRUE(q.isEmpty());

  // The text 全部客户 means no restriction and is not searched as a name; 李四 below is matched as part
  // of a name, and that customer bought no G1.
  OpenGoodsSales(q, QStringLiteral("G1"), march(), QStringLiteral("全部客户"));
  EXPECT_EQ(q.recordCount(), 2);
  OpenGoodsSales(q, QStringLiteral("G1"), march(), QStringLiteral("李四"));
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(AccountTest, SupplierGoodsSalesFollowTheGoodsOwnSupplier) {
  // S1 provides the tea; the coffee is provided by S2 although only S1 ever delivered goods.
  db.addSupplier(QStringLiteral("S2"), QStringLiteral("赵六贸易"));
  ExecSql(QStringLiteral("update tzb_goods set ghs_sn=case g_sn when 'G1' then 'S1' else 'S2' end"));
  // The profit rate is worked out on the net sale with a cost of 5 a piece: (50 − 5) / 50 = 90 %
  // for the tea and (40 − 5) / 40 = 87.5 % for the coffee. The summary has one row for a goods
  // item, the journal one for each sale or return line.
  const struct {
    const char* text;
    const char* goodsKey;
    QStringList summary;
    int journalRows;
  } cases[] = {
      {"王五", "", {"G1|1|50|90"}, 2},   // sold 2, 1 returned; profit 90 % of the net amount
      {"S1", "", {"G1|1|50|90"}, 0},     // the key matches the summary only
      {"赵六", "", {"G2|1|40|87.5"}, 1},
      {"王五", "咖啡", {}, 0},
      {"", "", {}, 0},
  };
  for (const auto& c : cases) {
    TAccountFilter f = march();
    // The keys and supplier texts hold Chinese characters, so they need fromUtf8; fromLatin1, used
    // for the plain numbers, would garble them.
    f.key = QString::fromUtf8(c.goodsKey);
    TQuery q;
    OpenSupplierGoodsSales(q, f, QString::fromUtf8(c.text));
    EXPECT_EQ(rows(q, {"g_sn", "xssl", "xsje", "lrl"}), c.summary) << c.text << c.goodsKey;
    OpenSupplierGoodsSalesJournal(q, f, QString::fromUtf8(c.text));
    EXPECT_EQ(q.recordCount(), c.journalRows) << c.text << c.goodsKey;
  }
  // The journal is newest first, and its customer is the buyer of the line.
  TQuery q;
  OpenSupplierGoodsSalesJournal(q, march(), QStringLiteral("王五"));
  EXPECT_EQ(rows(q, {"gl_djh", "ghs_name", "ghsjm"}),
            (QStringList{"XT26031210001|张三商行|", "XS26031010001|张三商行|"}));
}

TEST_F(AccountTest, MonthlyChartLeavesReturnsOut) {
  // Moves the goods line and leaves the document's own date in March; the chart must go by the
  // line's date.
  ExecSql(QStringLiteral("update tzb_goodslist set gl_kdrq='2026-02-27' where gl_djh='XS26033110001'"));
  TQuery q;
  TAccountFilter f = march();
  f.from = QDate(2026, 1, 1);
  OpenMonthlySales(q, f, QString());
  // Net of the return March would read 1|50; the chart counts the sale alone. The newest month
  // comes first.
  EXPECT_EQ(rows(q, {"kdrq", "xssl", "xsje"}), (QStringList{"2026-03|2|100", "2026-02|1|40"}));
  OpenMonthlySales(q, f, QStringLiteral("李四"));
  EXPECT_EQ(rows(q, {"kdrq", "xsje"}), QStringList{"2026-02|40"});
}

TEST_F(AccountTest, LapsedCustomersAreThoseQuietForMoreThanNDays) {
  // C1 last bought on 2026-03-12 (the return), C2 on 2026-03-31; S1 buys nothing.
  db.addCustomer(QStringLiteral("C3"), QStringLiteral("从未购买"));
  struct Case {
    int days;
    QDate today;
    QStringList lapsed;
  };
  // C1's gap on 03-22 is exactly 10 days, which is not yet lapsed; on 03-23 it is 11. With 0 days
  // a purchase on the same day still keeps C2 out, and one day later C2 is in. C3 never bought and
  // is never listed.
  for (const Case& c : {Case{10, QDate(2026, 3, 22), {}}, Case{10, QDate(2026, 3, 23), {"C1"}},
                        Case{0, QDate(2026, 3, 31), {"C1"}}, Case{0, QDate(2026, 4, 1), {"C1", "C2"}}}) {
    TQuery q;
    OpenLapsedCustomers(q, c.days, c.today);
    EXPECT_EQ(rows(q, {"kh_sn"}), c.lapsed) << c.days << " " << c.today.toString().toStdString();
  }
  // The sums and the history cover every date, returns taken off.
  TQuery q;
  OpenLapsedCustomers(q, 1, QDate(2027, 1, 1));
  EXPECT_EQ(rows(q, {"kh_sn", "xssl", "xsje"}), (QStringList{"C1|1|50", "C2|1|40"}));
  OpenCustomerHistory(q, QStringLiteral("C1"));
  EXPECT_EQ(rows(q, {"gl_djh", "gl_sl"}), (QStringList{"XT26031210001|-1", "XS26031010001|2"}));
}

TEST_F(AccountTest, SalesByTypeAndZone) {
  ExecSql(QStringLiteral("insert into tzb_khtype (kt_sn, kt_name) values ('T1', '批发客户'), ('T2', '零售客户')"));
  ExecSql(QStringLiteral("update tzb_khxx set kt_sn='T2', z_name='华南' where kh_sn='C2'"));
  ExecSql(QStringLiteral("update tzb_khxx set kt_sn='T1', z_name='' where kh_sn='C1'"));
  TQuery q;
  OpenSalesByType(q, QDate(2026, 3, 1), QDate(2026, 3, 31), QString());
  EXPECT_EQ(rows(q, {"khtype", "xssl", "xsje"}), (QStringList{"批发客户|1|50", "零售客户|1|40"}));
  // Part of the type's name is enough here, while the list of a type's customers below is asked
  // with the full name.
  OpenSalesByType(q, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("零售"));
  EXPECT_EQ(rows(q, {"khtype"}), QStringList{"零售客户"});
  // A customer of an unknown type does not enter the type statistics.
  ExecSql(QStringLiteral("update tzb_khxx set kt_sn='9999' where kh_sn='C2'"));
  // The inner figures of C2 are unchanged; its type number 9999 simply has no row in tzb_khtype.
  OpenSalesByType(q, QDate(2026, 3, 1), QDate(2026, 3, 31), QString());
  EXPECT_EQ(rows(q, {"khtype"}), QStringList{"批发客户"});
  OpenTypeCustomers(q, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("批发客户"));
  EXPECT_EQ(rows(q, {"kh_name", "xsje"}), QStringList{"张三商行|50"});

  OpenSalesByZone(q, QDate(2026, 3, 1), QDate(2026, 3, 31), QString());
  EXPECT_EQ(rows(q, {"khtype", "xsje"}), (QStringList{"华南|40", "无地区|50"}));
  // The group label shown in the zone statistics is also what opens its customers, so 无地区 must be
  // understood as a value here as well.
  OpenZoneCustomers(q, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("无地区"));
  EXPECT_EQ(rows(q, {"kh_name"}), QStringList{"张三商行"});
  OpenZoneCustomers(q, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("华南"));
  EXPECT_EQ(rows(q, {"kh_name"}), QStringList{"李四超市"});
}

}  // namespace
