// The back office's point-of-sale reports over rows the till itself wrote.
#include "common/rightslogins.h"
#include "statistics/posxslogic.h"
#include "posxsfixture.h"

#include "ledger/poshandover.h"
#include "platform/apperror.h"
#include "statistics/statfilter.h"

namespace {

// Rows of a query as field -> value maps keyed by one column.
QMap<QString, QVariantMap> PosxsRowsBy(TQuery& q, const QString& key) {
  // The map is keyed by text, so a second row with the same key replaces the first and size()
  // counts distinct keys. Looking up an absent key with rows[...] yields an empty map that reads
  // as 0 or "", which is why the tests check the size before they look at fields.
  QMap<QString, QVariantMap> out;
  for (q.first(); !q.eof(); q.next()) {
    QVariantMap m;
    for (int c = 0; c < q.fieldCount(); ++c) m.insert(q.fieldName(c), q.value(c));
    out.insert(q.text(key), m);
  }
  return out;
}

// Keeps the order of the query, so callers can also test sorting, as with last() for the held
// sale. The cursor is left past the last row; a caller that wants the current row afterwards has
// to call first() or run the query again.
QStringList PosxsColumn(TQuery& q, const QString& field) {
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.text(field);
  return out;
}

// Adds in double, hence the EXPECT_NEAR in the callers. An empty result gives 0, so a sum expected
// to be 0 would not by itself show that rows were read.
double PosxsSum(TQuery& q, const QString& field) {
  double s = 0;
  for (q.first(); !q.eof(); q.next()) s += q.value(q.columnIndex(field)).toDouble();
  return s;
}

}  // namespace

// The five receipts of the fixture are sale1 (33), sale2 (95), the return (-20), the held sale (6,
// nothing paid) and sale3 (3). The first four are amy's and sale3 is amy2's. The figures in the
// other tests are built from these.
TEST_F(PosxsFixture, JournalListsEveryReceiptAndFiltersByEquality) {
  TQuery q;
  RunPosReceipts(q, period(), {}, {});
  auto rows = PosxsRowsBy(q, QStringLiteral("gl_djh"));
  ASSERT_EQ(rows.size(), 5);
  // The suspended sale: remark gd, paid 0, date without time, sorted below the timed receipts.
  EXPECT_EQ(rows[held][QStringLiteral("pos_note")].toString(), QStringLiteral("gd"));
  EXPECT_DOUBLE_EQ(rows[held][QStringLiteral("pos_sfje")].toDouble(), 0);
  // As text, a date without time is a prefix of the same date with a time and therefore the
  // smaller one, so it comes last when the larger values come first.
  EXPECT_EQ(PosxsColumn(q, QStringLiteral("gl_djh")).last(), held);
  // Cash tendered and change apart; the return negative.
  EXPECT_DOUBLE_EQ(rows[sale1][QStringLiteral("pos_xj")].toDouble(), 40);
  // 40 tendered less 7 change leaves 33, the amount the takings tests count for sale1.
  EXPECT_DOUBLE_EQ(rows[sale1][QStringLiteral("pos_zlje")].toDouble(), 7);
  EXPECT_DOUBLE_EQ(rows[ret][QStringLiteral("pos_sfje")].toDouble(), -20);
  // A receipt without clerk is listed, its clerk empty.
  EXPECT_EQ(rows[sale2][QStringLiteral("u_name")].toString(), QString());
  EXPECT_EQ(rows[sale1][QStringLiteral("u_name")].toString(), QStringLiteral("张三"));

  // An empty clerk or cashier means no restriction. Amy alone has four receipts; adding clerk
  // 100001 drops sale2, which has no clerk, and leaves 3. The clerk alone also finds sale3 and
  // gives 4. The cashier amy must not take in amy2, so a prefix or contains match would fail here.
  struct Case {
    const char* clerk;
    const char* cashier;
    int count;
  } cases[] = {{"", "amy", 4}, {"", "amy2", 1}, {"100001", "amy", 3}, {"100001", "", 4}, {"", "bob", 0}};
  for (const Case& c : cases) {
    RunPosReceipts(q, period(), QString::fromUtf8(c.clerk), QString::fromUtf8(c.cashier));
    EXPECT_EQ(q.recordCount(), c.count) << c.clerk << "/" << c.cashier;
  }
  // Yesterday holds nothing.
  RunPosReceipts(q, {today.addDays(-1), today.addDays(-1)}, {}, {});
  EXPECT_EQ(q.recordCount(), 0);
}

TEST_F(PosxsFixture, JournalLinesAndTheirKeyword) {
  // Marks sale1's G2 line as a gift after the till has written it. Its amount of 3 stays, so the
  // sum below still includes it.
  ExecSql(QStringLiteral("update tzb_posxssp set t_zp='(赠品)' where gl_djh=? and g_sn='G2'"), {sale1});
  TQuery q;
  RunPosLines(q, period(), {});
  EXPECT_EQ(q.recordCount(), 6);  // 2 + 1 + 1 + 1 held + 1
  // In order: the two lines of sale1, then sale2, the return, the held sale and sale3, 117 in all.
  // Unlike the goods totals, this list includes the held sale.
  EXPECT_NEAR(PosxsSum(q, QStringLiteral("pos_zje")), 30 + 3 + 95 - 20 + 6 + 3, 1e-9);
  // One key is tried against several columns: shown name, customer name, customer code and goods
  // code. The % in the last key has to count as an ordinary character; as a wildcard it would let
  // the key match whatever contains 100.
  struct Case {
    const char* key;
    int count;
  } cases[] = {{"赠品", 1},  // the name as shown, gift marker included
               {"甲公司", 5},   // customer K1's name: sale1's two lines, the return, the held sale, sale3 (K2 has no row)
               {"K2", 1},       // sale2's customer code without a master row
               {"g1", 3},       // goods code, letter case ignored
               {"100%", 0}};
  for (const Case& c : cases) {
    RunPosLines(q, period(), QString::fromUtf8(c.key));
    EXPECT_EQ(q.recordCount(), c.count) << c.key;
  }
  // A receipt number works as a key too. The run leaves the cursor on the first row, so q.text()
  // can be read without first(). This line is shown in its selling unit 盒, while the goods totals
  // count the same sale as 10 base units.
  RunPosLines(q, period(), sale2);
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.text(QStringLiteral("dw_name")), QStringLiteral("盒"));
}

// The lines a keyword can reach other than through their receipt: a key that spans the goods
// name and the gift marker (a marker without brackets, which the key would lose), and a line
// whose goods code has no goods row left.
TEST_F(PosxsFixture, KeywordSpanningNameAndMarkerOrOnACodeWithoutGoods) {
  ExecSql(QStringLiteral("update tzb_posxssp set t_zp='赠品' where gl_djh=? and g_sn='G2'"), {sale1});
  ExecSql(QStringLiteral("update tzb_posxssp set g_sn='ZZ9' where gl_djh=? and g_sn='G2'"), {sale3});
  TQuery q;
  // Neither 螺母 nor 赠品 contains 母赠 on its own; it exists only where the two meet in 螺母赠品. Searching
  // the two columns separately would find nothing.
  RunPosLines(q, period(), QStringLiteral("母赠"));
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.text(QStringLiteral("gl_djh")), sale1);
  EXPECT_EQ(q.text(QStringLiteral("gname")), QStringLiteral("螺母赠品"));
  RunPosLines(q, period(), QStringLiteral("zz9"));
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.text(QStringLiteral("gl_djh")), sale3);
  // The line has to come back with an empty name. If the report required a matching goods row, the
  // sale would vanish from the list together with its amount.
  EXPECT_EQ(q.text(QStringLiteral("gname")), QString());
}

TEST_F(PosxsFixture, GoodsTotalsInBaseUnitsWithoutTheHeldSale) {
  TQuery q;
  // Totals are grouped by goods code over the whole period, and the empty key means all goods. Two
  // rows are expected because the fixture sells just G1 and G2.
  RunPosGoodsTotals(q, period(), {});
  auto rows = PosxsRowsBy(q, QStringLiteral("g_sn"));
  ASSERT_EQ(rows.size(), 2);
  // 3 pieces from sale1, 10 from the box of sale2 and 2 taken back give 11. Adding the quantities
  // in their selling units would count the box as 1.
  EXPECT_DOUBLE_EQ(rows[QStringLiteral("G1")][QStringLiteral("sl")].toDouble(), 3 + 10 - 2);
  EXPECT_DOUBLE_EQ(rows[QStringLiteral("G1")][QStringLiteral("zje")].toDouble(), 30 + 95 - 20);
  EXPECT_DOUBLE_EQ(rows[QStringLiteral("G2")][QStringLiteral("sl")].toDouble(), 2);
  EXPECT_DOUBLE_EQ(rows[QStringLiteral("G2")][QStringLiteral("zje")].toDouble(), 6);
  // The key ls stands neither in the code G1 nor in the name 螺丝, so this match depends on a
  // further goods field being searched.
  RunPosGoodsTotals(q, period(), QStringLiteral("ls"));
  EXPECT_EQ(PosxsColumn(q, QStringLiteral("g_sn")), QStringList{QStringLiteral("G1")});

  // The detail adds up to the total; its cashier is an exact match.
  struct Case {
    // For G1 the amounts 30, 95 and -20 give 105, all of them amy's. For G2 amy has 3 from sale1
    // and amy2 has 3 from sale3, together the 6 of the total. Amy's count of 1 for G2 also shows
    // that the held sale stays out of the detail, and that amy does not match amy2.
    const char* goods;
    const char* cashier;
    int count;
    double zje;
  } cases[] = {{"G1", "", 3, 105}, {"G1", "amy", 3, 105}, {"G2", "amy", 1, 3}, {"G2", "", 2, 6}, {"G2", "amy2", 1, 3}};
  for (const Case& c : cases) {
    RunPosGoodsDetail(q, QString::fromLatin1(c.goods), period(), QString::fromLatin1(c.cashier));
    EXPECT_EQ(q.recordCount(), c.count) << c.goods << c.cashier;
    EXPECT_NEAR(PosxsSum(q, QStringLiteral("pos_zje")), c.zje, 1e-9) << c.goods << c.cashier;
  }
}

TEST_F(PosxsFixture, RankingsFromTheMarkedLedgerRows) {
  // Class codes nest by prefix: 0101 and 0102 lie under 01. The goods are put into the two lower
  // classes, so a search for 01 has to reach them through the prefix.
  ExecSql(QStringLiteral("insert into tzb_goodsclass (gc_sn, gc_name) values ('01','五金'),('0101','螺丝类'),('0102','螺母类')"));
  ExecSql(QStringLiteral("update tzb_goods set gc_sn='0101' where g_sn='G1'"));
  ExecSql(QStringLiteral("update tzb_goods set gc_sn='0102' where g_sn='G2'"));
  // A sale posted without the till's mark is not the till's.
  ExecSql(QStringLiteral("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, gl_sl, gl_zje, gl_lr, a_name, ck_sn) "
                         "values ('xs','XS9',?,'G1','螺丝',1,100,100,'amy','100001')"),
          {today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00")});
  const auto sum = [](const char* sql, const QVariantList& p) { return QueryNumber(QString::fromUtf8(sql), p); };
  TQuery q;
  RunPosRankGoods(q, period(), {});
  auto goods = PosxsRowsBy(q, QStringLiteral("g_sn"));
  ASSERT_EQ(goods.size(), 2);
  EXPECT_EQ(PosxsColumn(q, QStringLiteral("g_sn")), (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
  // The expected profit is read from the ledger instead of being written as a number, since the
  // cost is settled when the till posts. The condition gl_fdmc='99' is the till's mark; the
  // unmarked row XS9 would otherwise raise the amount from 105 to 205 and the profit by 100.
  const double g1lr = sum("select sum(gl_lr) from tzb_goodslist where g_sn=? and gl_fdmc='99'", {QStringLiteral("G1")});
  EXPECT_NEAR(goods[QStringLiteral("G1")][QStringLiteral("zje")].toDouble(), 105, 1e-9);
  EXPECT_NEAR(goods[QStringLiteral("G1")][QStringLiteral("lr")].toDouble(), g1lr, 1e-9);
  // Guards the comparison above: with a profit of 0 on both sides it would hold even if the report
  // read nothing.
  EXPECT_NE(g1lr, 0);
  EXPECT_DOUBLE_EQ(goods[QStringLiteral("G1")][QStringLiteral("lrl")].toDouble(), StatRatio(g1lr, 105, true));
  EXPECT_NEAR(goods[QStringLiteral("G2")][QStringLiteral("zje")].toDouble(), 6, 1e-9);  // held sale not counted

  RunPosRankCashiers(q, period(), {});
  auto cashiers = PosxsRowsBy(q, QStringLiteral("a_name"));
  ASSERT_EQ(cashiers.size(), 2);
  EXPECT_EQ(cashiers[QStringLiteral("amy")][QStringLiteral("a_sn")].toString(), QStringLiteral("100009"));
  // 33 + 95 - 20 for amy and 3 for amy2 make 111, the same as 105 + 6 in the goods ranking. The
  // two rankings group the same ledger rows differently, so their totals must agree.
  EXPECT_NEAR(cashiers[QStringLiteral("amy")][QStringLiteral("zje")].toDouble(), 108, 1e-9);
  EXPECT_NEAR(cashiers[QStringLiteral("amy2")][QStringLiteral("zje")].toDouble(), 3, 1e-9);
  // Highest margin first.
  q.first();
  const double first = q.value(q.columnIndex(QStringLiteral("lrl"))).toDouble();
  q.next();
  EXPECT_GE(first, q.value(q.columnIndex(QStringLiteral("lrl"))).toDouble());
  // An exact match again: a contains search would return amy2 as well.
  RunPosRankCashiers(q, period(), QStringLiteral("amy"));
  EXPECT_EQ(PosxsColumn(q, QStringLiteral("a_name")), QStringList{QStringLiteral("amy")});

  // An empty class means all classes, 01 takes in both of its subclasses, and 02 matches none. The
  // result is sorted before comparing because this check is about which classes appear, not about
  // their rank.
  struct Case {
    const char* classSn;
    QStringList classes;
  } cases[] = {{"", {"0101", "0102"}}, {"01", {"0101", "0102"}}, {"0102", {"0102"}}, {"02", {}}};
  for (const Case& c : cases) {
    RunPosRankClasses(q, period(), QString::fromLatin1(c.classSn));
    QStringList got = PosxsColumn(q, QStringLiteral("gc_sn"));
    got.sort();
    EXPECT_EQ(got, c.classes) << c.classSn;
  }
  RunPosRankClasses(q, period(), QStringLiteral("0102"));
  EXPECT_EQ(q.text(QStringLiteral("gcname")), QStringLiteral("螺母类"));
}

// Uses a bare TestDb and rows inserted by hand instead of the fixture, because the till's own
// sales do not give an amount of exactly 0. The warehouse binding is switched off so that it
// cannot hide these rows.
TEST(PosxsRanking, SaleAndFullReturnGiveMarginZero) {
  TestDb db;
  Session().BindOperatorToWarehouse = QStringLiteral("0");
  const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // The xs row carries 1, 10 and 4 for quantity, amount and profit, and the xt row the same values
  // negated. The group nets to amount 0 and profit 0, which would be 0 divided by 0 as a ratio.
  for (const char* flag : {"xs", "xt"}) {
    const double sign = QLatin1String(flag) == QLatin1String("xs") ? 1 : -1;
    ExecSql(QStringLiteral("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, gl_sl, gl_zje, gl_lr, a_name, "
                           "ck_sn, gl_fdmc) values (?, 'XS1', ?, 'G', 'g', ?, ?, ?, 'amy', '100001', '99')"),
            {QString::fromLatin1(flag), day + QStringLiteral(" 09:00:00"), sign, sign * 10, sign * 4});
  }
  // Net amount 0 with profit left over: margin 0 as well.
  ExecSql(QStringLiteral("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, gl_sl, gl_zje, gl_lr, a_name, "
                         "ck_sn, gl_fdmc) values ('xs','XS2',?,'H','h',1,0,2,'amy','100001','99')"),
          {day});
  TQuery q;
  RunPosRankGoods(q, {QDate::currentDate(), QDate::currentDate()}, {});
  for (q.first(); !q.eof(); q.next()) EXPECT_DOUBLE_EQ(q.value(q.columnIndex(QStringLiteral("lrl"))).toDouble(), 0);
  // Without this count the loop above would pass on an empty result. It also shows that goods with
  // a net amount of 0 stay in the ranking.
  EXPECT_EQ(q.recordCount(), 2);
}

// Takings are grouped by cashier over exact moments instead of whole dates. Amy's 108 comes from
// sale1, sale2 and the return; her held sale adds nothing.
TEST_F(PosxsFixture, CashierTakingsCountWhatTheHandoverCounts) {
  TQuery q;
  RunPosTakingsCashiers(q, wholeDay(), {});
  auto rows = PosxsRowsBy(q, QStringLiteral("a_name"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[QStringLiteral("amy")][QStringLiteral("sn")].toString(), QStringLiteral("100009"));
  EXPECT_NEAR(rows[QStringLiteral("amy")][QStringLiteral("yfje")].toDouble(), 33 + 95 - 20, 1e-9);
  EXPECT_NEAR(rows[QStringLiteral("amy")][QStringLiteral("sfje")].toDouble(), 33 + 95 - 20, 1e-9);
  // The handover of the same moments agrees.
  const TPosxsMoments d = wholeDay();
  const TPosShiftFigures f = CountPosShift(QStringLiteral("amy"), d.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                           d.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  // The returns of a shift are negative, so adding them to the sales gives the net figure. Both
  // sides use the same two moments to the second; if report and handover selected receipts
  // differently, a cashier's drawer would not match the back office.
  EXPECT_NEAR(f.sales + f.returns, rows[QStringLiteral("amy")][QStringLiteral("yfje")].toDouble(), 1e-9);
  RunPosTakingsCashiers(q, wholeDay(), QStringLiteral("amy"));
  EXPECT_EQ(q.recordCount(), 1);

  // The receipts of one cashier list the held sale; a period starting today at 00:00:00 does not.
  RunPosTakingsReceipts(q, wholeDay(), QStringLiteral("amy"));
  // Three completed receipts and the held one. The list shows more than the totals count, so its
  // rows may not be used to count paid receipts.
  EXPECT_EQ(PosxsColumn(q, QStringLiteral("gl_djh")).size(), 4);
  EXPECT_TRUE(PosxsColumn(q, QStringLiteral("pos_note")).contains(QStringLiteral("gd")));
  // The held sale has only a date. Compared as text that is smaller than the same day at 00:00:00,
  // so this period leaves it out and three receipts remain.
  RunPosTakingsReceipts(q, {QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59))}, QStringLiteral("amy"));
  EXPECT_EQ(q.recordCount(), 3);
  // A period of a second that holds nothing.
  RunPosTakingsReceipts(q, {QDateTime(today, QTime(23, 59, 59)), QDateTime(today, QTime(23, 59, 59))}, QStringLiteral("amy"));
  EXPECT_EQ(q.recordCount(), 0);

  // Lines with cost and profit, exactly the cashier's.
  RunPosTakingsLines(q, wholeDay(), QStringLiteral("amy"));
  // Two lines of sale1, one of sale2 and one of the return. The held sale appears among the
  // receipts but not here.
  EXPECT_EQ(q.recordCount(), 4);
  EXPECT_NEAR(PosxsSum(q, QStringLiteral("lr")), PosxsSum(q, QStringLiteral("pos_zje")) - PosxsSum(q, QStringLiteral("pos_zcb")),
              1e-9);
  // A cost of 0 would turn the check above into profit equals amount, so the cost must be shown to
  // be present.
  EXPECT_GT(PosxsSum(q, QStringLiteral("pos_zcb")), 0);
  RunPosTakingsLines(q, wholeDay(), QStringLiteral("amy2"));
  EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(PosxsFixture, BackOfficeCashMovementJoinsTheTillsSequenceAndShift) {
  const QString day = today.toString(QStringLiteral("yyMMdd"));
  // A till movement first, then one recorded in the back office on amy's behalf by admin.
  const QString till = ConsentedPosCash(true, 10, NextPosCashNumber(true));
  // The number is made of RK for money in or CK for money out, the day as yyMMdd, and a counter
  // that starts at 10001.
  EXPECT_EQ(till, QStringLiteral("RK") + day + QStringLiteral("10001"));
  Session().CurOperatorName = QStringLiteral("admin");
  const QString shown = NextPosCashNumber(true);
  // Another till takes the shown number while the dialog is open.
  Session().CurOperatorName = QStringLiteral("amy2");
  ConsentedPosCash(true, 1, shown);
  Session().CurOperatorName = QStringLiteral("admin");
  // The number shown in the dialog is only a proposal. It was 10002, amy2 has used it meanwhile,
  // and saving moves on to 10003. Callers must go by the returned number, not the one they passed
  // in.
  const QString office = SavePosCash(true, 50, shown, QStringLiteral("amy"));
  EXPECT_EQ(office, QStringLiteral("RK") + day + QStringLiteral("10003"));
  // Money out has its own sequence: three RK numbers are already used today, yet the first CK is
  // 10001.
  EXPECT_EQ(SavePosCash(false, 5, NextPosCashNumber(false), QStringLiteral("amy")), QStringLiteral("CK") + day + QStringLiteral("10001"));
  // The movement belongs to amy, whose drawer it changes, although admin is the current operator.
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_crk where gl_djh=?"), {office}), QStringLiteral("amy"));
  // 19 characters are a full yyyy-MM-dd HH:mm:ss. With a bare date the movement would sort before
  // the 00:00:01 start of the shift counted below and be missed.
  EXPECT_EQ(QueryScalar(QStringLiteral("select length(crk_rq) from tzb_crk where gl_djh=?"), {office}), QStringLiteral("19"));

  // The shift that began this morning counts it.
  const TPosShiftFigures f = CountPosShift(QStringLiteral("amy"), today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:01"),
                                           QDateTime::currentDateTime().addSecs(5).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  // 10 booked at the till plus 50 from the back office. The 1 that amy2 booked is not in amy's
  // shift.
  EXPECT_DOUBLE_EQ(f.cashIn, 60);
  EXPECT_DOUBLE_EQ(f.cashOut, 5);

  TQuery q;
  RunPosCashList(q, period(), QStringLiteral("amy"));
  // Amy's two receipts of cash and one withdrawal. Each row fills one of the columns rkje (in) and
  // ckje (out) and has 0 in the other. Without a cashier amy2's movement joins them, which makes
  // four.
  ASSERT_EQ(q.recordCount(), 3);
  EXPECT_EQ(q.text(QStringLiteral("dnote")), QStringLiteral("POS 出款"));  // newest first
  EXPECT_DOUBLE_EQ(q.value(q.columnIndex(QStringLiteral("ckje"))).toDouble(), 5);
  EXPECT_DOUBLE_EQ(q.value(q.columnIndex(QStringLiteral("rkje"))).toDouble(), 0);
  EXPECT_NEAR(PosxsSum(q, QStringLiteral("rkje")), 60, 1e-9);
  EXPECT_EQ(q.text(QStringLiteral("a_name2")), QString());
  RunPosCashList(q, period(), {});
  EXPECT_EQ(q.recordCount(), 4);
  RunPosCashList(q, {today.addDays(1), today.addDays(1)}, {});
  EXPECT_EQ(q.recordCount(), 0);
}

// A movement recorded in the back office on a cashier's behalf asks its window's right (tjgl 18)
// of the account as it stands when it writes: without it no cash is booked to anyone's shift.
TEST_F(PosxsFixture, BackOfficeCashMovementAsksItsWindowsRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  // Money in and money out are tried separately, both for amy. The number is drawn inside each
  // lambda, so it is taken when the write runs and not when the list is built.
  rl::ExpectTheRightAskedInsideEachWrite(
      "tjgl", 18, MenuRefusalText("收银员出入款管理！"),
      rl::RaisingWrites({{"SavePosCash (in, for amy)", [] { SavePosCash(true, 50, NextPosCashNumber(true), "amy"); }},
                         {"SavePosCash (out, for amy)", [] { SavePosCash(false, 5, NextPosCashNumber(false), "amy"); }}}),
      [] { return DatabaseSnapshot(); });
}

TEST(PosxsCash, RefusalsAndQuestions) {
  // Zero has a message of its own, a negative amount gets the one PosCashRefusal gives, and an
  // empty string means accepted. The smallest positive amount tried, 0.01, passes.
  EXPECT_EQ(PosCashAddRefusal(0), QStringLiteral("金额不能为0，请重新输入！"));
  EXPECT_EQ(PosCashAddRefusal(-5), PosCashRefusal(-5));
  EXPECT_FALSE(PosCashAddRefusal(-5).isEmpty());
  EXPECT_EQ(PosCashAddRefusal(0.01), QString());
  EXPECT_EQ(PosCashAddQuestion(true, QStringLiteral("RK1")), QStringLiteral("您确认生成入款单吗 RK1？"));
  EXPECT_EQ(PosCashAddQuestion(false, QStringLiteral("CK1")), QStringLiteral("您确认生成出款单 CK1 吗？"));
  TestDb db;
  // The refusal also holds when SavePosCash is called without the dialog: it throws, and the count
  // after it shows that no row was written.
  EXPECT_THROW(SavePosCash(true, 0, QStringLiteral("RK"), QStringLiteral("amy")), AppError);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_crk")), 0);
}

// With the binding on, an operator sees only receipts of warehouses assigned to him through
// ck_asn. Operator 100077 starts with none and sees nothing; after the update he has warehouse
// 100001 and sees the five receipts and two goods totals again.
TEST_F(PosxsFixture, BoundOperatorSeesOnlyHisWarehouses) {
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = QStringLiteral("1");
  s.CurRoleSn = QStringLiteral("100002");
  s.CurOperatorSn = QStringLiteral("100077");
  TQuery q;
  RunPosReceipts(q, period(), {}, {});
  EXPECT_EQ(q.recordCount(), 0);
  RunPosRankGoods(q, period(), {});
  EXPECT_EQ(q.recordCount(), 0);
  ExecSql(QStringLiteral("update tzb_ckxx set ck_asn='100077' where ck_sn='100001'"));
  RunPosReceipts(q, period(), {}, {});
  EXPECT_EQ(q.recordCount(), 5);
  RunPosGoodsTotals(q, period(), {});
  EXPECT_EQ(q.recordCount(), 2);
  // The session is shared state, so the binding and the role are put back for code that runs
  // afterwards.
  s.BindOperatorToWarehouse = QStringLiteral("0");
  s.CurRoleSn = QStringLiteral("100001");
}
