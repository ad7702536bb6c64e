// The three views of receivables management against a table worked out by hand, the
// recalculation and the test of what may be settled.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "receivables/mgmtlogic.h"
#include "receivables/regsfixture.h"

#include <gtest/gtest.h>

namespace {

// Checks the ledger, summary and detail views of customer accounts, the recalculation and the
// settling rules against figures worked out by hand. The fixture adds and approves six
// registrations from February to April and writes one sales line; most view tests then start from
// the March filter and change one field at a time. Rows are read into texts joined by bars, so a
// comparison covers order and amounts together. The settling test brings its own documents,
// because its answers depend on what their header tables hold.
class MgmtTest : public RegsDb {
protected:
  MgmtTest() {
    // C1 opens March owing 100, pays 30, owes 50 more; C2 owed 40 and paid it in February.
    for (const auto& [kind, partner, date, amount, note] :
         std::vector<std::tuple<const char*, const char*, const char*, double, const char*>>{
             {"YS", "C1", "2026-02-20", 100, ""},
             {"YS", "C2", "2026-02-25", 40, ""},
             {"SK", "C2", "2026-02-26", 40, ""},
             {"SK", "C1", "2026-03-05", 30, ""},
             {"YS", "C1", "2026-03-10", 50, "房租"},
             {"YS", "C1", "2026-04-02", 7, ""}}) {
      const QString no = add(kind, partner, date, amount, 0, QString::fromUtf8(note));
      // The number add returns is approved at once, so that the amounts count in the balances the
      // views show.
      ApproveRegistration(RegKind(QString::fromLatin1(kind)), no);
    }
    // This line has no ledger row to go with it. The detail view lists its 80, but the closing
    // balance stays 100 - 30 + 50 = 120.
    posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("xs")}, {"gl_djh", QStringLiteral("XS26030710001")},
                                         {"gl_kdrq", QStringLiteral("2026-03-07")}, {"ghs_sn", QStringLiteral("C1")},
                                         {"g_sn", QStringLiteral("G1")}, {"g_name", QStringLiteral("茶叶")},
                                         {"gl_sl", 2}, {"gl_dj", 40}, {"gl_je", 80}, {"gl_zje", 80},
                                         {"u_name", QStringLiteral("默认员工")}, {"gl_bz", QString()}});
  }
  static TMgmtFilter march() {
    TMgmtFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    return f;
  }
  // Each row as "partner|kind|due|paid|balance" (or the view's own columns).
  static QStringList rows(TQuery& q, const QStringList& fields) {
    QStringList out;
    // The query is read from its first row to its end in its own order, so a changed sort order
    // fails the comparison too.
    for (q.first(); !q.eof(); q.next()) {
      QStringList r;
      for (const QString& f : fields) r << q.text(f);
      out << r.join('|');
    }
    return out;
  }
  static QStringList ledger(const TMgmtFilter& f) {
    TQuery q;
    OpenLedgerView(q, QStringLiteral("kh"), f);
    return rows(q, {"k_ghskh", "k_rq", "k_djtxt", "k_qcje", "k_yfje", "k_sfje", "k_ljje"});
  }
  static QStringList summary(const TMgmtFilter& f) {
    TQuery q;
    OpenSummaryView(q, QStringLiteral("kh"), f);
    return rows(q, {"k_ghskh", "kh_name", "qcje", "yfje", "sfje", "wfje"});
  }
};

TEST_F(MgmtTest, LedgerViewOpensEachPartnerWithItsBalance) {
  // The last column is the running balance: C1 goes 100, 100 - 30 = 70, 70 + 50 = 120. C2 has 40 -
  // 40 = 0 and no March document, yet still gets an opening row.
  const QStringList all{"C1|2026-03-01|期初应收|100|0|0|100", "C1|2026-03-05|收款|0|0|30|70",
                        "C1|2026-03-10|增加应收款|0|50|0|120", "C2|2026-03-01|期初应收|0|0|0|0"};
  EXPECT_EQ(ledger(march()), all);
  TMgmtFilter f = march();
  f.hideZero = true;
  // The only row dropped is C2's opening row with balance 0.
  EXPECT_EQ(ledger(f), all.mid(0, 3));
  // The text narrows the documents, never the opening rows.
  f = march();
  f.text = QStringLiteral("房租");
  // The row found keeps its balance of 120, although the collection of 30 before it is hidden;
  // filtering does not add the balance up again.
  EXPECT_EQ(ledger(f), (QStringList{all[0], all[2], all[3]}));
  // With a handler chosen there are no opening rows.
  f = march();
  f.clerkSn = QStringLiteral("100001");
  EXPECT_EQ(ledger(f), all.mid(1, 2));
  // A typed name that was never picked matches nobody.
  f = march();
  // The flag says that a name was typed, while partnerSn is still empty. The view must then come
  // back empty instead of falling back to every partner.
  f.partnerFiltered = true;
  EXPECT_TRUE(ledger(f).isEmpty());
  f.partnerSn = QStringLiteral("C2");
  EXPECT_EQ(ledger(f), QStringList{all[3]});
}

TEST_F(MgmtTest, SummaryViewAddsUpThePeriod) {
  TMgmtFilter f = march();
  // 100 + 50 - 30 = 120. C2 has no movement in March and no balance, so by default it is left out.
  EXPECT_EQ(summary(f), QStringList{"C1|张三商行|100|50|30|120"});
  f.allPartners = true;
  EXPECT_EQ(summary(f), (QStringList{"C1|张三商行|100|50|30|120", "C2|李四超市|0|0|0|0"}));
  // hideZero wins over allPartners: C2 disappears again though all partners are asked for.
  f.hideZero = true;
  EXPECT_EQ(summary(f), QStringList{"C1|张三商行|100|50|30|120"});
  f = march();
  f.text = QStringLiteral("房租");
  // The text filter drops the collection from the sums, so here the balance does follow the
  // filter: 100 + 50 - 0 = 150, where the ledger view keeps 120.
  EXPECT_EQ(summary(f), QStringList{"C1|张三商行|100|50|0|150"});
}

TEST_F(MgmtTest, DetailViewListsLinesAndRegistrationsBetweenOpeningAndClosing) {
  TQuery q;
  OpenDetailView(q, QStringLiteral("kh"), march());
  // Collections show as negative amounts. The closing row carries the last second of the period,
  // so it sorts after a document of the last day.
  EXPECT_EQ(rows(q, {"k_ghskh", "k_rq", "djlx", "g_name", "gl_sl", "gl_zje"}),
            (QStringList{"C1|2026-03-01|上期应收||0|100", "C1|2026-03-05|收款||0|-30", "C1|2026-03-07|商品销售|茶叶|2|80",
                         "C1|2026-03-10|应收款||0|50", "C1|2026-03-31 23:59:59|期末应收||0|120"}));
}

TEST_F(MgmtTest, RecalculationMendsBalancesAndNeedsAPickedPartner) {
  // Both the running balances and the customers' totals are spoiled, because the recalculation has
  // to mend the two of them.
  ExecSql(QStringLiteral("update tzb_ysyfk set k_ljje=999"));
  ExecSql(QStringLiteral("update tzb_khxx set kh_lwje=999"));
  QString error;
  // True asks for a single partner, and the empty number names none, so the call must fail before
  // it writes: C1 keeps 999.
  EXPECT_FALSE(RecalcPartners(QStringLiteral("kh"), true, QString(), QDate(2000, 1, 1), &error));
  EXPECT_EQ(error, QStringLiteral("请选择客户！"));
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 999);
  ASSERT_TRUE(RecalcPartners(QStringLiteral("kh"), true, QStringLiteral("C2"), QDate(2000, 1, 1), &error));
  // C2 comes back to 40 - 40 = 0, while C1 still has the spoiled 999, so the run stayed with the
  // partner it was given.
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C2'"), 0);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 999);
  ASSERT_TRUE(RecalcPartners(QStringLiteral("kh"), false, QString(), QDate(2000, 1, 1), &error));
  // The total takes in April as well: 100 - 30 + 50 + 7 = 127. The start date lies before every
  // document, so nothing is left out.
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 127);
  EXPECT_EQ(ledger(march())[2], QStringLiteral("C1|2026-03-10|增加应收款|0|50|0|120"));
}

TEST_F(MgmtTest, WhatMayBeSettled) {
  // XS1 still owes 500 - 100 = 400; XS2 is cleared by 500 - 100 - 100 - 300 = 0.
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, kh_sn, ls_yfje, ls_sfje, ls_yhje, ls_hkje) values "
                         "('XS1', 'C1', 500, 100, 0, 0), ('XS2', 'C1', 500, 100, 100, 300)"));
  // Returns carry negative amounts: XT1 leaves -100 + 40 = -60 open, XT2 leaves -100 + 40 + 60 =
  // 0. The test must therefore be for zero, not for a positive rest.
  ExecSql(QStringLiteral("insert into tzb_xsthd (gl_djh, kh_sn, th_yfje, th_sfje, th_hkje) values "
                         "('XT1', 'C1', -100, -40, 0), ('XT2', 'C1', -100, -40, -60)"));
  const QString none = QStringLiteral("该单据不欠款，不需要收款！");
  struct Case {
    const char* no;
    double due, paid;
    // An empty answer means that the document may be settled.
    QString answer;
  } cases[] = {
      {"XS1", 500, 100, {}},
      {"XS1", 500, 500, none},
      {"XS2", 500, 100, none},  // the discount and the settled amount leave nothing
      {"XT1", -100, -40, {}},
      {"XT2", -100, -40, none},
      {"XT1", -100, -100, none},
      {"", 0, 0, QStringLiteral("只能对销售单或退货单进行收款！")},
      {"SK26030510001", 0, 30, QStringLiteral("只能对销售单或退货单进行收款！")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SettleRefusal(QStringLiteral("kh"), QString::fromLatin1(c.no), c.due, c.paid), c.answer) << c.no;

  // The supplier side reads purchase receipts by j_sn and purchase returns by number.
  ExecSql(QStringLiteral("insert into tzb_jhd (j_sn, ghs_sn, j_yfje, j_sfje, j_yhje, j_hkje) values "
                         "('CJ1', 'S1', 300, 0, 50, 250)"));
  ExecSql(QStringLiteral("insert into tzb_thd (gl_djh, ghs_sn, th_yfje, th_sfje, th_hkje) values ('CT1', 'S1', -80, 0, 0)"));
  const QString paidUp = QStringLiteral("该单据不欠款，不需要付款！");
  // The discount and the settled amount come from the receipt's header: 300 - 0 - 50 - 250 = 0.
  EXPECT_EQ(SettleRefusal(QStringLiteral("ghs"), QStringLiteral("CJ1"), 300, 0), paidUp);
  EXPECT_EQ(SettleRefusal(QStringLiteral("ghs"), QStringLiteral("CT1"), -80, 0), QString());
  // XS1 exists and still owes money, but on the supplier side its kind alone is enough to refuse
  // it.
  EXPECT_EQ(SettleRefusal(QStringLiteral("ghs"), QStringLiteral("XS1"), 500, 100),
            QStringLiteral("只能对采购单或采购退货单进行付款！"));
}

}  // namespace
