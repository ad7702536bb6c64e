// Checkout: the payment arithmetic and the stored, posted sale.
#include "posfixture.h"

#include "ledger/unpost.h"
#include "platform/apperror.h"

#include <cmath>
#include <limits>

TEST(PosPayment, AmountDueIsCutNotRounded) {
  struct Case {
    const char* total;
    const char* decimals;
    const char* due;
  } cases[] = {{"12.35", "1", "12.3"}, {"12.35", "0", "12"}, {"12.35", "2", "12.35"}, {"12", "2", "12"}, {"", "2", "0"}};
  for (const Case& c : cases)
    EXPECT_EQ(PayDueText(QString::fromLatin1(c.total), QString::fromLatin1(c.decimals)), QString::fromLatin1(c.due)) << c.total;
}

TEST(PosPayment, RoundOffChangeAndRefusals) {
  TPosPayment p;
  p.cash = 20;
  EXPECT_DOUBLE_EQ(PayChange(12.3, p), 7.7);
  // Rounding-off 0.30 on 12.30 paid in cash: the cash becomes 12.00, no change.
  p.cash = 12.3;
  p.roundOff = 0.3;
  TPosPayment r = ApplyRoundOff(12.3, p, 0.5);
  EXPECT_DOUBLE_EQ(r.cash, 12);
  EXPECT_DOUBLE_EQ(PayChange(12.3, r), 0);
  // Above the allowance it is held to it.
  p.roundOff = 0.8;
  r = ApplyRoundOff(12.3, p, 0.5);
  EXPECT_DOUBLE_EQ(r.roundOff, 0.5);
  EXPECT_DOUBLE_EQ(r.cash, 11.8);

  struct Case {
    double due, cash, bank, roundOff;
    const char* refusal;
  } cases[] = {
      {12.3, -1, 13.3, 0, "付款金额不能为负数，不能保存！"},
      {12.3, 5, 0, 0, "付款金额不足，不能保存！"},
      {12.3, 10, 2.3, 0, ""},  // split payment
      {12.3, 11.5, 0, 0.8, "您的最大抹零金额为：0.5元，不能超过这一数值！"},
      {120000, 150000, 0, 0, "付款金额太高，不能保存！"},
      {120000, 100000, 0, 0, "付款金额不足，不能保存！"},
      {0.3, 0.5, 0, -0.2, "抹零金额不能为负数，不能保存！"},
      {0.3, 0, 0, 0.4, "抹零金额不能超过应付金额，不能保存！"},
  };
  for (const Case& c : cases) {
    TPosPayment q;
    q.cash = c.cash;
    q.bank = c.bank;
    q.roundOff = c.roundOff;
    EXPECT_EQ(PayRefusal(c.due, q, 0.5), QString::fromUtf8(c.refusal)) << c.due << " " << c.cash;
  }
}

TEST(PosPayment, OnlyCashGivesChange) {
  const QString refused = kNonCashAboveDue;
  struct Case {
    double due, cash, bank, wechat, alipay, roundOff;
    bool ok;
  } cases[] = {
      {12.3, 0, 1000, 0, 0, 0, false},  // a card amount far above the due
      {12.3, 0, 12.3, 0, 0, 0, true},
      {12.3, 10, 2.3, 0, 0, 0, true},
      {12.3, 10, 5, 0, 0, 0, false},    // the card covers more than the cash leaves
      {12.3, 20, 0, 0, 0, 0, true},     // cash above the due: change from cash
      {12.3, 20, 0, 0.01, 0, 0, false},
      {12.3, 0, 0, 0, 12.4, 0, false},
      {12.3, 0, 6, 6, 0, 0.3, true},    // rounding-off lowers what is due
      {12.3, 0, 6, 6.3, 0, 0.3, false},
  };
  for (const Case& c : cases) {
    TPosPayment p;
    p.cash = c.cash;
    p.bank = c.bank;
    p.wechat = c.wechat;
    p.alipay = c.alipay;
    p.roundOff = c.roundOff;
    EXPECT_EQ(PayRefusal(c.due, p, 0.5), c.ok ? QString() : refused) << c.cash << " " << c.bank << " " << c.wechat;
  }
}

class PosCheckoutTest : public ::testing::Test {
protected:
  PosDb db;
};

// Settlement decimals 1 or 0 cut the due of lines worth 12.55 to 12.5 or 12: the cut is booked
// as a rounding-off is (here a balancing line), so the ledger says what was received, while the
// till's own figures keep the cut out of the rounding-off.
TEST_F(PosCheckoutTest, TheCutOfTheDueIsBookedAsWhatWasReceived) {
  struct Case {
    const char* decimals;
    const char* mode;  // PayDifferenceMode
    double received;
  } cases[] = {{"1", "1", 12.5}, {"0", "1", 12}, {"1", "0", 12.5}, {"0", "0", 12}};
  for (const Case& c : cases) {
    Session().PosPayDecimals = QString::fromLatin1(c.decimals);
    Session().PayDifferenceMode = QString::fromLatin1(c.mode);
    QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
    n = PosDb::add(n, QStringLiteral("6902"));
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_dj=2.55, ls_zje=2.55, ls_je=2.55 where g_sn='G2' and gl_djh=?"), {n});
    ASSERT_EQ(PosTotalText(n), QStringLiteral("12.55"));
    TPosPayment pay;
    pay.cash = c.received;
    n = PosCheckout(PosDb::sale(n, c.received, pay));
    const std::string what = std::string(c.decimals) + "/" + c.mode;
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("select sum(gl_zje) from tzb_goodslist where gl_djh=? and gl_flag='xs'"), {n}),
                     c.received) << what;
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("select sum(ls_zje) from tzb_lsxssp where gl_djh=?"), {n}), c.received) << what;
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("select ls_sfje from tzb_lsxsd where gl_djh=?"), {n}), c.received) << what;
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("select pos_sfje from tzb_posxsd where gl_djh=?"), {n}), c.received) << what;
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("select pos_mlje from tzb_posxsd where gl_djh=?"), {n}), 0) << what;
    EXPECT_EQ(CheckLedgers(), QStringList()) << what;
  }
}

TEST_F(PosCheckoutTest, CashWithRoundOffStoresAndPostsTheSale) {
  TScaleLayout l;
  l.layout = 1;
  l.qtyDecimals = 3;
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6902"));
  n = PosAddScaleLine(n, PosDb::wh(), QStringLiteral("2412345005009"), l).number;  // 0.5 kg at 4
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_zje=0.3, ls_je=0.3, ls_sl=0.1 where g_sn='G2' and gl_djh=?"), {n});
  ASSERT_EQ(PosTotalText(n), QStringLiteral("12.3"));
  EXPECT_TRUE(PosStockCheck(n, PosDb::wh()).text.isEmpty());

  TPosPayment pay;
  pay.cash = 12;
  pay.roundOff = 0.3;
  const QString stored = PosCheckout(PosDb::sale(n, 12.3, pay));
  EXPECT_EQ(stored, n);

  TQuery h;
  OpenQuery(h, QStringLiteral("select * from tzb_posxsd where gl_djh=?"), {n});
  ASSERT_EQ(h.recordCount(), 1);
  EXPECT_DOUBLE_EQ(h.num("pos_yfje"), 12);
  EXPECT_DOUBLE_EQ(h.num("pos_sfje"), 12);
  EXPECT_DOUBLE_EQ(h.num("pos_mlje"), 0.3);
  EXPECT_DOUBLE_EQ(h.num("pos_xj"), 12);
  EXPECT_DOUBLE_EQ(h.num("pos_zlje"), 0);
  EXPECT_EQ(h.text("pos_note"), QStringLiteral("早班"));
  EXPECT_EQ(h.text("pos_xsrq").size(), 19);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posxssp"), QStringLiteral("gl_djh=?"), {n}), 3);

  TQuery s;
  OpenQuery(s, QStringLiteral("select * from tzb_lsxsd where gl_djh=?"), {n});
  ASSERT_EQ(s.recordCount(), 1);
  EXPECT_EQ(s.integer("ls_status"), 1);
  EXPECT_EQ(s.text("ls_checker"), QStringLiteral("amy"));
  EXPECT_DOUBLE_EQ(s.num("ls_yfje"), 12.3);
  EXPECT_DOUBLE_EQ(s.num("ls_sfje"), 12);
  EXPECT_DOUBLE_EQ(s.num("ls_yhje"), 0.3);
  // The rounding-off is booked on the sale (a line of the pseudo goods), and the stock left.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=? and g_sn='00000000'"), {n}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist"), QStringLiteral("gl_djh=? and gl_flag='xs' and gl_fdmc='99'"), {n}), 4);  // three goods and the rounding-off line
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist"), QStringLiteral("gl_djh=? and coalesce(gl_fdmc,'')<>'99'"), {n}), 0);
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G3'")), 99.5);
  EXPECT_EQ(CheckLedgers(), QStringList());

  // The next sale draws the next number.
  EXPECT_NE(NewPosSaleNumber(), n);
  // Cancelling the approval in the back office takes the till's rows with it.
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_TRUE(UnpostDocument(n));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posxsd"), QStringLiteral("gl_djh=?"), {n}), 0);
}

TEST_F(PosCheckoutTest, AFailedCheckoutLeavesNothingBehind) {
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  const QString before = DatabaseSnapshot();
  TPosPayment pay;
  pay.cash = 10;
  TPosSaleInput in = PosDb::sale(n, 10, pay);
  in.warehouse = QStringLiteral("999999");  // the approval refuses an unknown warehouse
  EXPECT_THROW(PosCheckout(in), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// A due that is no real figure and a clerk code that names nobody are refused before anything
// is stored (NaN would be stored as empty amounts and posted as 0); an empty clerk is no clerk.
TEST_F(PosCheckoutTest, UnrealDueAndUnknownClerkAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  const QString before = DatabaseSnapshot();
  TPosPayment pay;
  pay.cash = 10;
  struct Case {
    double due;
    QString clerk;
    QString refusal;
  } cases[] = {{std::nan(""), "100001", "请输入正确的应付金额！"},
               {inf, "100001", "请输入正确的应付金额！"},
               {1e300, "100001", "请输入正确的应付金额！"},
               {10, "999999", "营业员“999999”不存在，不能结账！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due);
    TPosSaleInput in = PosDb::sale(n, c.due, pay);
    in.clerk = c.clerk;
    try {
      PosCheckout(in);
      ADD_FAILURE() << "stored";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), c.refusal);
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  TPosSaleInput in = PosDb::sale(n, 10, pay);
  in.clerk.clear();
  ASSERT_EQ(PosCheckout(in), n);
  EXPECT_EQ(Text(QStringLiteral("select coalesce(u_sn,'') from tzb_lsxsd where gl_djh=?"), {n}), QString());
}

// Typed payments and rounding-off are kept as money is kept: at the amount decimals, halves
// away from zero; a rounding-off of less than half a cent is none.
TEST_F(PosCheckoutTest, TypedPaymentsAreStoredAtTheAmountDecimals) {
  Session().MoneyDecimals = 2;
  struct Case {
    double cash, wechat, roundOff;
    double storedCash, storedWechat, storedRoundOff, change;
  } cases[] = {{10.005, 0, 0, 10.01, 0, 0, 0.01}, {9.996, 0, 0.004, 10, 0, 0, 0}, {5.004, 4.996, 0, 5, 5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash);
    const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
    TPosPayment pay;
    pay.cash = c.cash;
    pay.wechat = c.wechat;
    pay.roundOff = c.roundOff;
    ASSERT_EQ(PosCheckout(PosDb::sale(n, 10, pay)), n);
    TQuery h;
    OpenQuery(h, QStringLiteral("select * from tzb_posxsd where gl_djh=?"), {n});
    EXPECT_DOUBLE_EQ(h.num("pos_xj"), c.storedCash);
    EXPECT_DOUBLE_EQ(h.num("pos_wxje"), c.storedWechat);
    EXPECT_DOUBLE_EQ(h.num("pos_mlje"), c.storedRoundOff);
    EXPECT_DOUBLE_EQ(h.num("pos_sfje"), 10 - c.storedRoundOff);
    EXPECT_DOUBLE_EQ(h.num("pos_zlje"), c.change);
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("select ls_sfje from tzb_lsxsd where gl_djh=?"), {n}), 10 - c.storedRoundOff);
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosCheckoutTest, ANumberAlreadyStoredIsNeverPaidAgain) {
  // The first till stores the sale; the same cashier's second till still shows its number
  // and lines, and pays again.
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosPayment pay;
  pay.cash = 10;
  ASSERT_EQ(PosCheckout(PosDb::sale(n, 10, pay)), n);
  const QString before = DatabaseSnapshot();
  try {
    PosCheckout(PosDb::sale(n, 10, pay));
    ADD_FAILURE() << "paid twice";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("没有可结账的商品！"));
  }
  // The stored sale keeps its line, its stock left once.
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=?"), {n}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd")), 1);
  EXPECT_EQ(Num(QStringLiteral("select sum(gl_sl) from tzb_goodslist where gl_flag='xs'")), 1);
  EXPECT_EQ(CheckLedgers(), QStringList());

  // A header the back office saved under the till's open number: the lines under it are
  // that document's now, and the till does not carry them off to pay them.
  const QString m = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  DocHead h;
  h.no = m;
  h.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  h.partner = QStringLiteral("K1");
  h.op = QStringLiteral("bob");
  h.due = 3;
  db.saveSale(h, {DocLine{QStringLiteral("G2"), 1, 3}});
  EXPECT_THROW(PosCheckout(PosDb::sale(m, 10, pay)), AppError);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=?"), {m}), 2);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posxssp"), QStringLiteral("gl_djh=?"), {m}), 0);
}

TEST_F(PosCheckoutTest, TheHeaderIsTheSumOfTheScaleLinesItStores) {
  struct Case {
    int layout;
    int qtyDecimals;    // of the scale's weight field
    const char* code;
    double price;       // G3's price per kg
    const char* total;  // with one G1 at 10
    double scaleLine;   // the scale line as stored, 0 when it is dropped
    double weight;      // the weight the stock loses: what the scale weighed or the amount bought
  } cases[] = {
      {3, 2, "241234500000005009", 4, "10", 0, 0},           // amount 5.00 at weight 0: dropped, so not in the total
      {4, 2, "241234500123003559", 4, "14.37", 4.37, 1.23},  // 1.23 at 3.55: 4.3665 stored to the cent
      // Codes with more decimals than the shop's two quantity decimals keep what they say.
      {1, 3, "2412345012349", 4, "14.94", 4.94, 1.234},      // 1.234 kg at 4 is 4.936, not 1.23 for 4.92
      {2, 2, "2412345014609", 40, "24.6", 14.6, 0.365},      // 14.60 at 40 buys 0.365 kg, not 0.37
      {2, 2, "2412345014629", 4, "24.62", 14.62, 3.655},    // 14.62 at 4 buys 3.655 kg, not 3.66
  };
  for (const Case& c : cases) {
    ExecSql(QStringLiteral("update tzb_goods set g_sj=? where g_sn='G3'"), {c.price});
    TScaleLayout l;
    l.layout = c.layout;
    l.qtyDecimals = c.qtyDecimals;
    const double stockBefore = Num(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G3'"));
    const TPosScaleResult r = PosAddScaleLine(NewPosSaleNumber(), PosDb::wh(), QString::fromLatin1(c.code), l);
    ASSERT_TRUE(r.added) << c.code;
    const QString n = PosDb::add(r.number, QStringLiteral("6901"));
    const QString total = PosTotalText(n);
    EXPECT_EQ(total, QString::fromLatin1(c.total)) << c.code;
    TPosPayment pay;
    pay.cash = 30;
    ASSERT_EQ(PosCheckout(PosDb::sale(n, total.toDouble(), pay)), n);
    const double lines = Num(QStringLiteral("select sum(ls_zje) from tzb_lsxssp where gl_djh=?"), {n});
    EXPECT_NEAR(lines, total.toDouble(), 1e-9) << c.code;
    EXPECT_NEAR(Num(QStringLiteral("select sum(pos_zje) from tzb_posxssp where gl_djh=?"), {n}), lines, 1e-9);
    EXPECT_NEAR(Num(QStringLiteral("select ls_yfje from tzb_lsxsd where gl_djh=?"), {n}), lines, 1e-9);
    EXPECT_NEAR(Num(QStringLiteral("select pos_yfje from tzb_posxsd where gl_djh=?"), {n}), lines, 1e-9);
    EXPECT_NEAR(Num(QStringLiteral("select coalesce(sum(ls_zje),0) from tzb_lsxssp where gl_djh=? and g_sn='G3'"), {n}),
                c.scaleLine, 1e-9);
    EXPECT_NEAR(stockBefore - Num(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G3'")), c.weight, 1e-9) << c.code;
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << c.code << ": " << issues.join('\n').toStdString();
  }
  // A due that is not what the lines come to (a line added behind the dialog's back) pays
  // for nothing.
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  const QString before = DatabaseSnapshot();
  TPosPayment pay;
  pay.cash = 20;
  EXPECT_THROW(PosCheckout(PosDb::sale(n, 13, pay)), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosCheckoutTest, QuantityZeroLinesAreDroppedAndTheBelowCostQuestion) {
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6902"));
  EXPECT_TRUE(PosBelowCostCheck(n).text.isEmpty());
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_dj=1, ls_zje=1 where g_sn='G1'"));
  const TDocCheck c = PosBelowCostCheck(n);
  EXPECT_TRUE(c.ask);
  EXPECT_EQ(c.text, QStringLiteral("至少有一种商品： G1,螺丝 销售价格低于其成本价格，是否继续销售？"));
  ExecSql(QStringLiteral("update tzb_lsxssp set t_zp='(赠品)' where g_sn='G1'"));
  EXPECT_TRUE(PosBelowCostCheck(n).text.isEmpty());  // gifts are not asked about
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_sl=0 where g_sn='G2'"));
  TPosPayment pay;
  pay.cash = 1;
  PosCheckout(PosDb::sale(n, 1, pay));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posxssp"), QStringLiteral("gl_djh=?"), {n}), 1);
  EXPECT_EQ(Text(QStringLiteral("select t_zp from tzb_posxssp where gl_djh=?"), {n}), QStringLiteral("(赠品)"));
}

TEST_F(PosCheckoutTest, ASaleWithRoundOffOwesNothingWhateverTheDifferenceMode) {
  for (const char* mode : {"0", "1"}) {
    Session().PayDifferenceMode = QString::fromLatin1(mode);
    QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
    n = PosDb::add(n, QStringLiteral("6902"));
    TPosPayment pay;
    pay.cash = 12.5;
    pay.roundOff = 0.5;
    const QString stored = PosCheckout(PosDb::sale(n, 13, pay));
    TQuery h;
    OpenQuery(h, QStringLiteral("select * from tzb_lsxsd where gl_djh=?"), {stored});
    ASSERT_FALSE(h.eof());
    // What the account ledger shows as owed: due − paid − discount − settled.
    EXPECT_NEAR(h.num("ls_yfje") - h.num("ls_sfje") - h.num("ls_yhje") - h.num("ls_hkje"), 0, 1e-9) << mode;
    EXPECT_NEAR(h.num("ls_sfje"), 12.5, 1e-9) << mode;
    // Either way the lines add up to what was paid.
    EXPECT_NEAR(Num(QStringLiteral("select sum(ls_zje) from tzb_lsxssp where gl_djh=?"), {stored}), 12.5, 1e-9) << mode;
    // The till's own header keeps the rounding-off for the handover.
    EXPECT_NEAR(Num(QStringLiteral("select pos_mlje from tzb_posxsd where gl_djh=?"), {stored}), 0.5, 1e-9) << mode;
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosCheckoutTest, ACardAmountAboveTheDueStoresNothing) {
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  const QString before = DatabaseSnapshot();
  TPosPayment pay;
  pay.bank = 1000;  // on a due of 10: would give 990 cash change
  EXPECT_THROW(PosCheckout(PosDb::sale(n, 10, pay)), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
}
