// Returns and conversions of lent goods: stock, loan line, rent income, the sale and its
// receivable, and the refusals that change nothing.
#include "common/statementtrace.h"
#include "common/rightslogins.h"
#include "common/onnextwrite.h"
#include "common/restarts.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postingutil.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "salesext/loanfixture.h"
#include "salesext/loansettle.h"
#include "platform/workkey.h"

#include <QDate>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class LoanSettle : public ::testing::Test {
protected:
  LoanDb db;
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  const QString lentOn = QDate::currentDate().addDays(-4).toString("yyyy-MM-dd");  // 5 days lent

  // An approved loan-out dated lentOn with the lines given; returns its number.
  QString lend(const QList<std::tuple<QString, double, double, double, QString>>& lines) {
    const QString shown = "JH" + QDate::currentDate().addDays(-4).toString("yyMMdd") + "10001";
    QString no = shown;
    for (const auto& [g, qty, rent, deposit, account] : lines) {
      TLoanLineWrite w;
      w.goods = g;
      w.warehouseSn = "100001";
      w.date = lentOn;
      w.v = {qty, rent, deposit, account};
      EXPECT_EQ(WriteLoanLine(w), "");
      no = TakeStagedLoanLines(no, lentOn);
    }
    TLoanSaveInput in = LoanDb::input(no);
    in.date = lentOn;
    DialogScript d;
    d.answer(MsgResult::Yes);
    const TSaveResult r = SaveLoan(in);
    EXPECT_TRUE(r.approved) << d.texts().join("|").toStdString();
    return r.number;
  }
  static qint64 line(const QString& no, const QString& goods) {
    return qint64(Num("select min(id) from tzb_khjhsp where gl_djh=? and g_sn=?", {no, goods}));
  }
  static double stock(const QString& g) { return Num("select kc_sl from tzb_kcsp where g_sn=? and ck_sn='100001'", {g}); }
  static double col(qint64 id, const char* c) {
    return Num(QString("select %1 from tzb_khjhsp where id=?").arg(c), {id});
  }
  TLoanSettleHeader header() const { return {today, "100001", "还货"}; }
  static void expectClean() {
    const QStringList e = CheckLedgers();
    EXPECT_TRUE(e.isEmpty()) << e.join("\n").toStdString();
  }
};

// Settling a loan (a conversion into a sale, a return) is the loan window's right (rcgl 4), asked
// of the account as it stands after the save's question; a refused one writes nothing.
TEST_F(LoanSettle, SettlingAsksTheLoanWindowsRightInsideTheWrite) {
  namespace rl = rightslogins;
  const QString no = lend({{"G1", 10, 2, 100, "现金"}});
  rl::Create();
  const TLoanConversion c{line(no, "G1"), header(), 100, 550, 1, false, 60, "现金", 10};
  rl::ExpectTheRightAskedInsideEachWrite("rcgl", 4, MenuRefusalText("客户借货管理！"),
                                        {{"SaveLoanConversion", [&] {
                                            DialogScript d;
                                            d.answer(MsgResult::Yes);
                                            return SaveLoanConversion(c).isEmpty() ? d.lastText() : QString();
                                          }}},
                                        [] { return DatabaseSnapshot(); });
  expectClean();
}

// A return of ten goods (G1 on two lines, X9 with a fixed sales cost) values each line at its
// goods' running cost on the return date, what the stock gains back (X9 too: its fixed cost is a
// sales cost only), read for all the lines by one statement and written by one.
TEST_F(LoanSettle, ATenLineReturnIsValuedByOneReadAndOneWrite) {
  QList<std::tuple<QString, double, double, double, QString>> lines{{"G1", 2, 0, 0, "现金"}, {"G2", 1, 0, 0, "现金"}};
  for (int i = 1; i <= 9; ++i) {
    const QString g = QString("X%1").arg(i);
    db.addGoods(g, g, i);
    db.openingStock(g, "100001", "2025-01-01", 10, i * 1.255);
    lines.append({g, 3, 0, 0, "现金"});
  }
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='X9'");
  lines.append({"G1", 1, 0, 0, "现金"});
  const QString no = lend(lines);
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  ASSERT_EQ(RowCount("tzb_khjhsptmp"), 12);
  StatementTrace trace;
  QString hh;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh = SaveLoanReturn(header());
    ASSERT_FALSE(hh.isEmpty()) << d.texts().join("|").toStdString();
  }
  trace.stop();
  const int reads = trace.count("x.gl_pjjj is not null"), writes = trace.count("update tzb_khjhsp set jh_dj");
  EXPECT_EQ(reads, 1) << "the goods' running costs, read per goods";
  EXPECT_EQ(writes, 1) << "the lines' values, written per goods";
  EXPECT_EQ(Text("select group_concat(g_sn||':'||jh_dj||':'||jh_zje, ' ') from (select * from tzb_khjhsp where gl_djh=? "
                 "order by id)",
                 {hh}),
            "G1:5:10 G2:2:2 X1:1.26:3.78 X2:2.51:7.53 X3:3.77:11.31 X4:5.02:15.06 X5:6.28:18.84 X6:7.53:22.59 "
            "X7:8.79:26.37 X8:10.04:30.12 X9:11.3:33.9 G1:5:5");
  expectClean();
}

// A return dated on the day the books were settled (whose rows are folded into the carried
// opening rows) is refused with the system's message inside its write: nothing is written, the
// staged return stays for another date.
TEST_F(LoanSettle, AReturnOnASettledDayIsRefusedAndWritesNothing) {
  const QString no = lend({{"G1", 2, 0, 0, "现金"}, {"G2", 1, 0, 0, "现金"}});
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  ExecSql("insert into tzb_nj (nj_year) values (?)", {today});
  const QString before = DatabaseSnapshot();
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_EQ(SaveLoanReturn(header()), "");
  EXPECT_TRUE(d.lastText().contains("不能审核")) << d.lastText().toStdString();
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(LoanSettle, LendReturnThenConvertTheRest) {
  ExecSql("update tzb_goods set g_sj=100, g_lsj=120 where g_sn='G1'");
  const QString no = lend({{"G1", 10, 2, 100, "现金"}, {"G2", 2, 1, 0, "银行"}});
  const qint64 a = line(no, "G1"), b = line(no, "G2");
  EXPECT_DOUBLE_EQ(stock("G1"), 0);

  // Return 4 of G1 and both of G2: rent 4·2·5 = 40 on 现金 and 2·1·5 = 10 on 银行.
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  ASSERT_EQ(RowCount("tzb_khjhsptmp"), 2);
  const qint64 sa = qint64(Num("select id from tzb_khjhsptmp where id2=?", {a}));
  EXPECT_DOUBLE_EQ(Num("select jh_ts from tzb_khjhsptmp where id=?", {sa}), 5);
  EXPECT_DOUBLE_EQ(Num("select jh_zzj from tzb_khjhsptmp where id=?", {sa}), 100);  // all 10 proposed
  EXPECT_DOUBLE_EQ(Num("select jh_thyj from tzb_khjhsptmp where id=?", {sa}), 0);   // 100 − 100
  EXPECT_DOUBLE_EQ(Num("select jh_thyj from tzb_khjhsptmp where id2=?", {b}), 0);   // no deposit: never negative
  ASSERT_EQ(ChangeStagedReturnLine({sa, 4, 5, 2, 100, 40, 60, "现金"}), "");
  QString hh;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh = SaveLoanReturn(header());
    ASSERT_FALSE(hh.isEmpty()) << d.texts().join("|").toStdString();
  }
  EXPECT_DOUBLE_EQ(stock("G1"), 4);
  EXPECT_DOUBLE_EQ(stock("G2"), 3);
  EXPECT_DOUBLE_EQ(col(a, "jh_hhsl"), 4);
  EXPECT_DOUBLE_EQ(col(a, "jh_yj2"), 40);
  EXPECT_DOUBLE_EQ(col(b, "jh_hhsl"), 2);
  EXPECT_EQ(Text("select group_concat(fy_kmmc||':'||fy_je, ',') from tzb_yyfy where gl_djh=?", {hh}), "现金:40,银行:10");
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and gl_flag='hh' and gl_fdmc='hh'", {hh}), 2);
  EXPECT_EQ(RowCount("tzb_log", "log_note=?", {"增加还货单" + hh + "，共2种商品"}), 1);
  expectClean();
  // The rest is proposed by a later return.
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  EXPECT_DOUBLE_EQ(Num("select jh_hhsl from tzb_khjhsptmp"), 6);

  // Convert the other 6 with the rent charged: 6 · 2 · 5 = 60; due 600, paid 550, rest owed.
  EXPECT_DOUBLE_EQ(LoanLineOutstanding(a), 6);
  EXPECT_DOUBLE_EQ(ConversionRent(a, 5), 60);
  TLoanConversion c{a, header(), 100, 550, 1, false, 60, "现金", 6};
  const double owedBefore = GetPartnerBalanceNow("K1", "kh").toDouble();
  QString xs;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    xs = SaveLoanConversion(c);
    ASSERT_FALSE(xs.isEmpty()) << d.texts().join("|").toStdString();
  }
  EXPECT_DOUBLE_EQ(stock("G1"), 4);  // back in with hh, out again with the sale
  EXPECT_DOUBLE_EQ(col(a, "jh_xssl"), 6);
  EXPECT_DOUBLE_EQ(col(a, "jh_yj2"), 100);
  EXPECT_EQ(OpenLoanLines(no).size(), 0);
  const QString conv = Text("select gl_djh from tzb_khjh where jh_flag='hh' and gl_djh<>? ", {hh});
  EXPECT_EQ(Text("select group_concat(fy_kmmc||':'||fy_je) from tzb_yyfy where gl_djh=?", {conv}), "现金:60");
  EXPECT_EQ(Text("select gl_fdmc from tzb_goodslist where gl_djh=?", {conv}), "xs");
  EXPECT_EQ(Text("select ls_yfje||'/'||ls_sfje||'/'||ls_status from tzb_lsxsd where gl_djh=?", {xs}), "600/550/1");
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and gl_flag='xs'", {xs}), 1);
  EXPECT_NEAR(GetPartnerBalanceNow("K1", "kh").toDouble() - owedBefore, 50, 1e-6);
  expectClean();
  {
    // The conversion's settlement stays while its sale is approved.
    const QString before = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostCustomerLoanReturn(conv);
    EXPECT_TRUE(d.lastText().contains("销售单" + xs)) << d.lastText().toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before);
  }

  // A second loan converted with the rent waived and settled by the amount paid.
  const QString no2 = lend({{"G1", 3, 2, 30, "现金"}});
  const qint64 l2 = line(no2, "G1");
  const int incomeRows = RowCount("tzb_yyfy");
  const double owed = GetPartnerBalanceNow("K1", "kh").toDouble();
  QString xs2;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    xs2 = SaveLoanConversion({l2, header(), 200, 550, 0, true, 999, "现金", 3});
    ASSERT_FALSE(xs2.isEmpty());
  }
  EXPECT_EQ(RowCount("tzb_yyfy"), incomeRows);
  EXPECT_DOUBLE_EQ(col(l2, "jh_yj2"), 0);
  EXPECT_EQ(Text("select ls_yfje||'/'||ls_sfje from tzb_lsxsd where gl_djh=?", {xs2}), "550/550");
  EXPECT_NEAR(GetPartnerBalanceNow("K1", "kh").toDouble(), owed, 1e-6);
  EXPECT_DOUBLE_EQ(stock("G1"), 1);  // 4 − 3 lent, converted without coming back
  expectClean();
}

// Conversions add to what the line sold: a return cancelled between two conversions gives its
// quantity back to the line without making the first sale's units outstanding again.
// The rent of a first return used more than the deposit: what is left of it is 0, not below,
// so the rest can still be returned (proposed and accepted at 0; more than 0 is refused).
TEST_F(LoanSettle, TheRestOfALineWhoseRentPassedItsDepositIsReturned) {
  const QString no = lend({{"G1", 10, 2, 10, "现金"}});
  const qint64 a = line(no, "G1");
  const auto save = [&] {
    DialogScript d;
    d.answer(MsgResult::Yes);
    const QString hh = SaveLoanReturn(header());
    EXPECT_FALSE(hh.isEmpty()) << d.texts().join("|").toStdString();
    return hh;
  };
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  qint64 staged = qint64(Num("select id from tzb_khjhsptmp where id2=?", {a}));
  ASSERT_EQ(ChangeStagedReturnLine({staged, 4, 5, 2, 10, 40, 0, "现金"}), "");
  save();
  EXPECT_DOUBLE_EQ(col(a, "jh_yj2"), 40);
  EXPECT_DOUBLE_EQ(LoanDepositLeft(a), 0);

  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  staged = qint64(Num("select id from tzb_khjhsptmp where id2=?", {a}));
  EXPECT_DOUBLE_EQ(Num("select jh_yj from tzb_khjhsptmp where id=?", {staged}), 0);
  EXPECT_DOUBLE_EQ(Num("select jh_thyj from tzb_khjhsptmp where id=?", {staged}), 0);
  EXPECT_EQ(ChangeStagedReturnLine({staged, 6, 5, 2, 0.01, 60, 0, "现金"}), "可用押金不能大于剩余押金，重新输入！");
  ASSERT_EQ(ChangeStagedReturnLine({staged, 6, 5, 2, 0, 60, 0, "现金"}), "");
  save();
  EXPECT_DOUBLE_EQ(col(a, "jh_hhsl"), 10);
  EXPECT_EQ(OpenLoanLines(no).size(), 0);
  EXPECT_DOUBLE_EQ(stock("G1"), 10);
  expectClean();
}

TEST_F(LoanSettle, ConversionsAddUpAndNeverSellMoreThanWasLent) {
  const QString no = lend({{"G1", 10, 0, 0, "现金"}});
  const qint64 a = line(no, "G1");
  StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  ASSERT_EQ(ChangeStagedReturnLine({qint64(Num("select id from tzb_khjhsptmp")), 4, 5, 0, 0, 0, 0, "现金"}), "");
  QString hh;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh = SaveLoanReturn(header());
    ASSERT_FALSE(hh.isEmpty()) << d.texts().join("|").toStdString();
  }
  auto convert = [&] {
    DialogScript d;
    d.answer(MsgResult::Yes);
    const QString xs = SaveLoanConversion({a, header(), 100, 0, 1, true, 0, "现金", LoanLineOutstanding(a)});
    return std::make_pair(xs, d.lastText());
  };
  ASSERT_FALSE(convert().first.isEmpty());
  EXPECT_DOUBLE_EQ(col(a, "jh_xssl"), 6);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostCustomerLoanReturn(hh);
    ASSERT_EQ(Session().UnpostResult, "ok") << d.texts().join("|").toStdString();
  }
  EXPECT_DOUBLE_EQ(LoanLineOutstanding(a), 4);
  ASSERT_FALSE(convert().first.isEmpty());
  EXPECT_DOUBLE_EQ(col(a, "jh_xssl"), 10);
  EXPECT_DOUBLE_EQ(LoanLineOutstanding(a), 0);
  EXPECT_TRUE(OpenLoanLines(no).isEmpty());

  // Nothing is left to sell: a third conversion writes nothing.
  const QString before = DatabaseSnapshot();
  const auto [third, text] = convert();
  EXPECT_EQ(third, "");
  EXPECT_EQ(text, "该商品已经还货结束，不能销售！");
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh2=?", {no}), 2);
  EXPECT_DOUBLE_EQ(Num("select sum(ls_sl) from tzb_lsxssp l join tzb_lsxsd d on d.gl_djh=l.gl_djh where d.gl_djh2=?", {no}),
                   10);
  EXPECT_DOUBLE_EQ(stock("G1"), 0);  // all ten lent, all ten sold
  expectClean();
}

// The conversion dialog showed what was still out and priced, paid and charged rent for it; a
// return saved meanwhile on another workstation leaves less out. The conversion is refused
// instead of selling a quantity nobody priced at an amount paid for more.
TEST_F(LoanSettle, AConversionSellsWhatItsDialogShowedOrNothing) {
  const QString no = lend({{"G1", 10, 1, 0, "现金"}});
  const qint64 a = line(no, "G1");
  const double shown = LoanLineOutstanding(a);
  ASSERT_DOUBLE_EQ(shown, 10);
  Session().CurOperatorName = "bob";
  StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  ASSERT_EQ(ChangeStagedReturnLine({qint64(Num("select id from tzb_khjhsptmp")), 4, 5, 1, 0, 20, 0, "现金"}), "");
  Session().CurOperatorName = "amy";
  TF_DataModule second{"tzb.db", "second"};
  TLoanConversion c{a, header(), 100, 1000, 0, true, 0, "现金", shown};
  {
    DialogScript d;
    d.answer(MsgResult::Yes);  // the conversion's question
    d.answer(MsgResult::Yes);  // the return's, on the other workstation
    OnNextWrite returned(db.dm(), second, [&] {
      Session().CurOperatorName = "bob";
      EXPECT_FALSE(SaveLoanReturn(header()).isEmpty());
      Session().CurOperatorName = "amy";
    });
    EXPECT_EQ(SaveLoanConversion(c), "");
    EXPECT_TRUE(returned.fired());
    EXPECT_EQ(d.lastText(), "该商品未还数量已变为：6，请重新打开！") << d.texts().join("|").toStdString();
  }
  F_DataModule = &db.dm();
  EXPECT_DOUBLE_EQ(col(a, "jh_hhsl"), 4);
  EXPECT_DOUBLE_EQ(col(a, "jh_xssl"), 0);
  EXPECT_EQ(RowCount("tzb_lsxsd"), 0);
  // Opened again, it shows 6 and sells them.
  c.quantity = LoanLineOutstanding(a);
  c.paid = 600;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveLoanConversion(c).isEmpty()) << d.texts().join("|").toStdString();
  }
  EXPECT_DOUBLE_EQ(col(a, "jh_xssl"), 6);
  EXPECT_DOUBLE_EQ(Num("select sum(ls_yfje) from tzb_lsxsd"), 600);
  expectClean();
}

// Price, amount paid and rent are figures the sale and the income carry: a conversion called
// with one that is no real figure writes nothing.
TEST_F(LoanSettle, AConversionRefusesFiguresThatAreNoRealAmounts) {
  const QString no = lend({{"G1", 10, 1, 0, "现金"}});
  const qint64 a = line(no, "G1");
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    double price, paid, rent;
    bool waived;
    const char* caption;
  } cases[] = {
      {"price nan", nan, 0, 0, true, "销售单价"},     {"price inf", inf, 0, 0, true, "销售单价"},
      {"price 1e300", 1e300, 0, 0, true, "销售单价"}, {"price at the bound", 1e15, 0, 0, true, "销售单价"},
      {"paid nan", 10, nan, 0, true, "实付金额"},     {"paid -inf", 10, -inf, 0, true, "实付金额"},
      {"paid 1e300", 10, 1e300, 0, true, "实付金额"}, {"rent nan", 10, 0, nan, false, "扣除押金"},
      {"rent 1e300", 10, 0, 1e300, false, "扣除押金"},    {"due beyond the bound", 2e14, 0, 0, true, "应付金额"},
  };
  const QString before = DatabaseSnapshot();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanConversion({a, header(), k.price, k.paid, 1, k.waived, k.rent, "现金", 10}), "");
    EXPECT_EQ(d.lastText(), QString::fromUtf8(k.caption) + "不是有效的数值！") << d.texts().join("|").toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // A payment or a deducted rent below 0 would write cash and income the other way.
  for (const auto& [paid, rent, refusal] : {std::tuple{-100.0, 0.0, "实付金额不能为负数！"}, {0.0, -1.0, "扣除押金不能为负数！"}}) {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanConversion({a, header(), 10, paid, 1, false, rent, "现金", 10}), "");
    EXPECT_EQ(d.lastText(), QString::fromUtf8(refusal));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // A waived rent is not charged, whatever the field held.
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_FALSE(SaveLoanConversion({a, header(), 10, 0, 1, true, nan, "现金", 10}).isEmpty()) << d.lastText().toStdString();
  expectClean();
}

// The typed rent, deposit back and payment are kept as money is kept: at the amount decimals,
// halves away from zero.
TEST_F(LoanSettle, TypedAmountsAreStoredAtTheAmountDecimals) {
  Session().MoneyDecimals = 2;
  const QString no = lend({{"G1", 4, 1, 100, "现金"}, {"G2", 2, 1, 0, "现金"}});
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  const qint64 staged = qint64(Num("select id from tzb_khjhsptmp where id2=?", {line(no, "G1")}));
  ASSERT_EQ(ChangeStagedReturnLine({staged, 4, 5, 1, 100, 20.005, 0.004, "现金"}), "");
  EXPECT_DOUBLE_EQ(Num("select jh_zzj from tzb_khjhsptmp where id=?", {staged}), 20.01);
  EXPECT_DOUBLE_EQ(Num("select jh_thyj from tzb_khjhsptmp where id=?", {staged}), 0);
  ExecSql("delete from tzb_khjhsptmp where id<>?", {staged});
  QString hh;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh = SaveLoanReturn(header());
    ASSERT_FALSE(hh.isEmpty()) << d.texts().join("|").toStdString();
  }
  EXPECT_EQ(Text("select group_concat(fy_kmmc||':'||fy_je) from tzb_yyfy where gl_djh=?", {hh}), "现金:20.01");
  expectClean();

  QString xs;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    xs = SaveLoanConversion({line(no, "G2"), header(), 10, 10.005, 0, true, 0, "现金", 2});
    ASSERT_FALSE(xs.isEmpty()) << d.texts().join("|").toStdString();
  }
  EXPECT_DOUBLE_EQ(Num("select ls_sfje from tzb_lsxsd where gl_djh=?", {xs}), 10.01);
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {xs}), 10.01);
  expectClean();
}

TEST_F(LoanSettle, DaysLentCountTheLoanDay) {
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_EQ(LoanDaysLent(today, now), 1);
  EXPECT_EQ(LoanDaysLent(QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"), now), 2);
}

TEST_F(LoanSettle, RefusalsChangeNothing) {
  const QString no = lend({{"G1", 5, 1, 10, "现金"}});
  const qint64 a = line(no, "G1");
  StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  const qint64 s = qint64(Num("select id from tzb_khjhsptmp"));
  const struct {
    const char* name;
    TStagedReturnChange change;
    QString text;
  } lineCases[] = {
      {"zero", {s, 0, 1, 1, 0, 0, 0, "现金"}, "数量不能为0或负数，重新输入！"},
      {"above outstanding", {s, 6, 1, 1, 0, 0, 0, "现金"}, "还货数量不能超过：5"},
      {"deposit above rest", {s, 1, 1, 1, 11, 0, 0, "现金"}, "可用押金不能大于剩余押金，重新输入！"},
      {"rent total 1e300", {s, 1, 1, 1, 0, 1e300, 0, "现金"}, "租金合计不是有效的数值！"},
      {"daily rent nan", {s, 1, 1, std::nan(""), 0, 0, 0, "现金"}, "每天租金不是有效的数值！"},
      {"days inf", {s, 1, std::numeric_limits<double>::infinity(), 1, 0, 0, 0, "现金"}, "租借天数不是有效的数值！"},
      {"deposit back at the bound", {s, 1, 1, 1, 0, 0, -1e15, "现金"}, "退回押金不是有效的数值！"},
      {"deposit nan", {s, 1, 1, 1, std::nan(""), 0, 0, "现金"}, "可用押金不是有效的数值！"},
      {"days negative", {s, 1, -3, 1, 0, 0, 0, "现金"}, "租借天数不能为负数！"},
      {"daily rent negative", {s, 1, 1, -1, 0, 0, 0, "现金"}, "每天租金不能为负数！"},
      {"deposit negative", {s, 1, 1, 1, -10, 0, 0, "现金"}, "可用押金不能为负数！"},
      {"rent total negative", {s, 1, 1, 1, 0, -50, 0, "现金"}, "租金合计不能为负数！"},
      {"deposit back negative", {s, 1, 1, 1, 0, 0, -10, "现金"}, "退回押金不能为负数！"},
  };
  for (const auto& c : lineCases) {
    SCOPED_TRACE(c.name);
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(ChangeStagedReturnLine(c.change), c.text);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  {
    // A staged row that holds no real figure (written around the line dialog) is not saved.
    ExecSql("update tzb_khjhsptmp set jh_zzj=1e300 where id=?", {s});
    const QString before = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanReturn(header()), "");
    EXPECT_TRUE(d.lastText().contains("jh_zzj")) << d.lastText().toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before);
    ExecSql("update tzb_khjhsptmp set jh_zzj=0 where id=?", {s});
  }
  {
    // A negative rent staged around the line dialog would book negative income: refused inside
    // the save's transaction.
    ExecSql("update tzb_khjhsptmp set jh_zzj=-50 where id=?", {s});
    const QString before = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanReturn(header()), "");
    EXPECT_TRUE(d.lastText().contains("租金合计不能为负数！")) << d.lastText().toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before);
    ExecSql("update tzb_khjhsptmp set jh_zzj=0 where id=?", {s});
  }
  const QString before = DatabaseSnapshot();
  {
    DialogScript d;
    EXPECT_EQ(SaveLoanReturn({today, "", ""}), "");
    EXPECT_EQ(d.lastText(), "请选择经办人！");
  }
  {
    DialogScript d;
    EXPECT_EQ(SaveLoanConversion({a, {today, "100001", ""}, -1, 0, 1, true, 0, "现金", 5}), "");
    EXPECT_EQ(d.lastText(), "销售单价不能小于0，重新输入！");
  }
  {
    // A handler deleted meanwhile, a customer deleted meanwhile: refused before anything is written.
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanReturn({today, "999999", ""}), "");
    EXPECT_EQ(d.lastText(), "请选择经办人！");
    ExecSql("update tzb_khxx set kh_sn='K9' where kh_sn='K1'");
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanConversion({a, {today, "100001", ""}, 10, 0, 1, true, 0, "现金", 5}), "");
    EXPECT_TRUE(d.lastText().contains("客户“K1”不存在")) << d.lastText().toStdString();
    ExecSql("update tzb_khxx set kh_sn='K1' where kh_sn='K9'");
  }
  EXPECT_EQ(DatabaseSnapshot(), before);

  // Two operators returning one line: the second save finds it settled and writes nothing.
  Session().CurOperatorName = "bob";
  StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_FALSE(SaveLoanReturn(header()).isEmpty());
  }
  Session().CurOperatorName = "amy";
  const QString afterBob = DatabaseSnapshot();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanReturn(header()), "");
    EXPECT_EQ(d.lastText(), "还货数量不能超过：0");
  }
  EXPECT_EQ(DatabaseSnapshot(), afterBob);
  EXPECT_DOUBLE_EQ(col(a, "jh_hhsl"), 5);
  expectClean();
}

// The account a returned line's rent is paid into is deleted by the other workstation at the
// moment the return is saved: the rent income would name an account that is gone. Refused
// inside the save, nothing written.
TEST_F(LoanSettle, AReturnWhoseRentAccountWasDeletedMeanwhileIsRefused) {
  const QString no = lend({{"G1", 5, 1, 0, "银行"}});
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  ASSERT_GT(Num("select jh_zzj from tzb_khjhsptmp"), 0);
  TF_DataModule second{"tzb.db", "second"};
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    OnNextWrite other(db.dm(), second, [] { ExecSql("delete from tzb_yhzh where yh_name='银行'"); });
    EXPECT_EQ(SaveLoanReturn(header()), "");
    EXPECT_TRUE(other.fired());
    EXPECT_EQ(d.lastText(), "该银行账户不存在，可能已被其他操作员删除！") << d.texts().join("|").toStdString();
  }
  F_DataModule = &db.dm();
  EXPECT_EQ(RowCount("tzb_khjh", "jh_flag='hh'"), 0);
  EXPECT_EQ(RowCount("tzb_yyfy", "fy_kmmc='银行'"), 0);
  EXPECT_DOUBLE_EQ(stock("G1"), 5);  // 10 before the loan of 5, none back
}

TEST_F(LoanSettle, CancellingAReturnGivesBackQuantityAndRentButTheLoanStaysWhileSettled) {
  const QString no = lend({{"G1", 5, 1, 10, "现金"}});
  const qint64 a = line(no, "G1");
  StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  QString hh;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh = SaveLoanReturn(header());
    ASSERT_FALSE(hh.isEmpty());
  }
  EXPECT_DOUBLE_EQ(col(a, "jh_yj2"), 25);  // 5 units, 1 a day, 5 days
  {
    // The loan-out cannot be cancelled while goods of it were returned.
    const QString before = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostCustomerLoan(no);
    EXPECT_TRUE(d.lastText().contains("还货查询")) << d.lastText().toStdString();
    EXPECT_NE(Session().UnpostResult, "ok");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostCustomerLoanReturn(hh);
    EXPECT_EQ(Session().UnpostResult, "ok") << d.texts().join("|").toStdString();
  }
  EXPECT_DOUBLE_EQ(col(a, "jh_hhsl"), 0);
  EXPECT_DOUBLE_EQ(col(a, "jh_yj2"), 0);
  EXPECT_EQ(RowCount("tzb_yyfy"), 0);
  EXPECT_DOUBLE_EQ(stock("G1"), 5);
  expectClean();
}

}  // namespace

namespace {

// A return or a conversion dated before its loan is refused and writes nothing.
TEST_F(LoanSettle, ASettlementDatedBeforeItsLoanIsRefused) {
  const QString no = lend({{"G1", 4, 0, 0, "现金"}});
  const qint64 a = line(no, "G1");
  const QString before = QDate::currentDate().addDays(-5).toString("yyyy-MM-dd");
  StageLoanReturn("HH", OpenLoanLines(no), QDateTime::currentDateTime());
  const QString snapshot = DatabaseSnapshot();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanReturn({before, "100001", ""}), "");
    EXPECT_TRUE(d.lastText().contains("还货日期不能早于借货日期")) << d.lastText().toStdString();
  }
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanConversion({a, {before, "100001", ""}, 10, 40, 1, true, 0, "现金", 4}), "");
    EXPECT_TRUE(d.lastText().contains("还货日期不能早于借货日期")) << d.lastText().toStdString();
  }
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
  {
    // On the loan's own day both are fine.
    const qint64 staged = qint64(Num("select id from tzb_khjhsptmp"));
    ASSERT_EQ(ChangeStagedReturnLine({staged, 1, 1, 0, 0, 0, 0, "现金"}), "");
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    EXPECT_NE(SaveLoanReturn({lentOn, "100001", ""}), "") << d.lastText().toStdString();
    EXPECT_NE(SaveLoanConversion({a, {lentOn, "100001", ""}, 10, 30, 1, true, 0, "现金", 3}), "") << d.lastText().toStdString();
  }
  EXPECT_DOUBLE_EQ(stock("G1"), 7);  // 10 − 4 lent, 1 given back, 3 back and sold again
  expectClean();
}

// The operator's second window saves the staging the first saved already: nothing is left.
TEST_F(LoanSettle, TheSameStagedReturnIsSavedOnce) {
  const QString no = lend({{"G1", 10, 0, 0, "现金"}});
  const qint64 a = line(no, "G1");
  StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  const qint64 staged = qint64(Num("select id from tzb_khjhsptmp"));
  ASSERT_EQ(ChangeStagedReturnLine({staged, 4, 5, 0, 0, 0, 0, "现金"}), "");
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_NE(SaveLoanReturn(header()), "");
  EXPECT_EQ(SaveLoanReturn(header()), "");  // the second window, its staged lines still shown
  EXPECT_EQ(RowCount("tzb_khjh", "jh_flag='hh'"), 1);
  EXPECT_DOUBLE_EQ(stock("G1"), 4);
  EXPECT_DOUBLE_EQ(LoanLineOutstanding(a), 6);
  expectClean();
}

// One loan line staged twice (the picker's list named it twice): the two rows together may not
// bring back more than is outstanding; the refusal changes nothing.
TEST_F(LoanSettle, ALoanLineStagedTwiceReturnsNoMoreThanIsOutstanding) {
  const QString no = lend({{"G1", 10, 0, 0, "现金"}});
  const qint64 a = line(no, "G1");
  StageLoanReturn("HH", {a, a}, QDateTime::currentDateTime());
  ASSERT_EQ(RowCount("tzb_khjhsptmp"), 2);
  ExecSql("update tzb_khjhsptmp set jh_hhsl=6");
  const QString before = DatabaseSnapshot();
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_EQ(SaveLoanReturn(header()), "");
  EXPECT_TRUE(d.texts().contains("还货数量不能超过：10")) << d.texts().join("|").toStdString();
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(LoanLineOutstanding(a), 10);
  expectClean();
}

// A conversion's settlement stays while its sale exists, approved or pending: otherwise the
// sale approved again would take the lent goods out a second time.
TEST_F(LoanSettle, AConversionsSettlementStaysWhileItsSaleExists) {
  const QString no = lend({{"G1", 4, 0, 0, "现金"}});
  const qint64 a = line(no, "G1");
  DialogScript d;
  d.answer(MsgResult::Yes);
  const QString xs = SaveLoanConversion({a, header(), 10, 40, 1, true, 0, "现金", 4});
  ASSERT_FALSE(xs.isEmpty());
  const QString conv = Text("select gl_djh from tzb_khjh where jh_xsdjh=?", {xs});
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(UnpostDocument(xs));
  ASSERT_DOUBLE_EQ(stock("G1"), 10);
  const QString before = DatabaseSnapshot();
  Session().UnpostResult.clear();
  UnpostCustomerLoanReturn(conv);
  EXPECT_TRUE(d.lastText().contains("销售单" + xs)) << d.lastText().toStdString();
  EXPECT_EQ(Session().UnpostResult, "");
  EXPECT_EQ(DatabaseSnapshot(), before);
  expectClean();
}

}  // namespace

// Two return windows of one operator: the second opens (staging its lines anew) and saves;
// the first window's staged lines stay and are saved by the first alone.
TEST_F(LoanSettle, TwoReturnWindowsOfOneOperatorSaveOnlyTheirOwnLines) {
  const QString no = lend({{"G1", 10, 2, 100, "现金"}, {"G2", 2, 1, 0, "银行"}});
  const qint64 a = line(no, "G1"), b = line(no, "G2");
  const QString first = NewWorkKey(), second = NewWorkKey();
  {
    TWorkKeyScope key(first);
    StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  }
  QString hh;
  {
    TWorkKeyScope key(second);
    StageLoanReturn("HH", {b}, QDateTime::currentDateTime());
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh = SaveLoanReturn(header());
    ASSERT_FALSE(hh.isEmpty()) << d.texts().join("|").toStdString();
  }
  EXPECT_EQ(Text("select group_concat(g_sn) from tzb_khjhsp where gl_djh=?", {hh}), "G2");
  EXPECT_DOUBLE_EQ(col(a, "jh_hhsl"), 0);
  EXPECT_EQ(RowCount("tzb_khjhsptmp", "w_key=?", {first}), 1);
  expectClean();
}

namespace {

// The loan's rules with the program started again before each step: a return dated before the
// loan is refused, the same staged return is saved once, and a conversion's settlement stays
// while its sale exists.
TEST_F(LoanSettle, TheLoansRulesHoldAcrossARestart) {
  ProgramRestarts r(db.dm());
  const QString no = lend({{"G1", 10, 0, 0, "现金"}});
  const qint64 a = line(no, "G1");
  r.restart();
  StageLoanReturn("HH", {a}, QDateTime::currentDateTime());
  const qint64 staged = qint64(Num("select id from tzb_khjhsptmp"));
  ASSERT_EQ(ChangeStagedReturnLine({staged, 4, 5, 0, 0, 0, 0, "现金"}), "");
  r.restart();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    TLoanSettleHeader early = header();
    early.date = QDate::currentDate().addDays(-6).toString("yyyy-MM-dd");
    EXPECT_EQ(SaveLoanReturn(early), "");
    EXPECT_TRUE(d.lastText().contains("还货日期不能早于借货日期")) << d.lastText().toStdString();
    EXPECT_NE(SaveLoanReturn(header()), "");
  }
  r.restart();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(SaveLoanReturn(header()), "");
  }
  EXPECT_DOUBLE_EQ(stock("G1"), 4);
  EXPECT_DOUBLE_EQ(LoanLineOutstanding(a), 6);
  r.restart();
  DialogScript d;
  d.answer(MsgResult::Yes);
  const QString xs = SaveLoanConversion({a, header(), 10, 60, 1, true, 0, "现金", 6});
  ASSERT_FALSE(xs.isEmpty()) << d.texts().join("|").toStdString();
  const QString conv = Text("select gl_djh from tzb_khjh where jh_xsdjh=?", {xs});
  r.restart();
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(UnpostDocument(xs));
  r.restart();
  Session().UnpostResult.clear();
  UnpostCustomerLoanReturn(conv);
  EXPECT_EQ(Session().UnpostResult, "");
  EXPECT_DOUBLE_EQ(stock("G1"), 10);  // the sale of the 6 converted is cancelled: they are back, off the loan
  EXPECT_DOUBLE_EQ(LoanLineOutstanding(a), 0);
  expectClean();
}

}  // namespace

// A loan of a goods whose preset purchase price is its sales cost (2.345, average 11.25) turned
// into a sale: the goods come back at the running cost, what the stock gains, and the sale
// costs them at the fixed sales cost.
TEST_F(LoanSettle, AConversionOfAFixedCostGoodsBringsItBackAtTheRunningCost) {
  db.addGoods("X9", "X9", 11.25);
  db.openingStock("X9", "100001", "2025-01-01", 10, 11.25);
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='X9'");
  const QString no = lend({{"X9", 3, 0, 0, "现金"}});
  const TLoanConversion c{line(no, "X9"), header(), 20, 60, 1, true, 0, "现金", 3};
  QString xs;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    xs = SaveLoanConversion(c);
    ASSERT_FALSE(xs.isEmpty()) << d.texts().join("|").toStdString();
  }
  EXPECT_EQ(Text("select group_concat(gl_flag||':'||gl_sl||':'||gl_je||':'||coalesce(gl_zcb,0), ' ') from (select * "
                 "from tzb_goodslist where g_sn='X9' and gl_flag in ('hh','xs') order by id)").toStdString(),
            "hh:3:33.75:0 xs:3:60:7.05");
  EXPECT_DOUBLE_EQ(stock("X9"), 7);
  expectClean();
}
