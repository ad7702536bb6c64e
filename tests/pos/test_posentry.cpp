// Goods entry of the till: typed text, scale codes, the lookups, lines and their number.
#include "common/refusal.h"
#include "posfixture.h"

#include "document/barcode.h"
#include "pos/posedit.h"

#include <limits>

TEST(PosScaleCode, EveryLayoutReadsItsFields) {
  struct Case {
    int layout;
    const char* code;
    double goodsPrice;
    double qty, price, amount;
  };
  TScaleLayout l;
  l.qtyDecimals = 3;
  l.amountDecimals = 2;
  l.priceDecimals = 2;
  // 13 characters: prefix, barcode 12345, field, check; 18: a second field before the check.
  const Case cases[] = {
      {1, "2412345012349", 4, 1.234, 4, 4.936},           // weight 1.234 kg at the goods' price
      {2, "2512345012349", 4, 3.085, 4, 12.34},           // amount 12.34 at 4 a unit
      {2, "2412345012349", 0, 1, 0, 12.34},               // no price: quantity 1
      {3, "241234501500002990", 0, 1.5, 1.993, 2.99},     // quantity + amount: price 2.99 / 1.5
      {3, "241234500000002990", 0, 0, 2.99, 2.99},        // quantity 0: the price is the amount
      {4, "241234502000003509", 9, 2, 3.5, 7},            // quantity + unit price
      {5, "241234500700020009", 0, 2, 3.5, 7},           // amount 7.00 + quantity 2.000
      {6, "241234500350020009", 0, 2, 3.5, 7},            // unit price 3.50 + quantity 2.000
  };
  for (const Case& c : cases) {
    l.layout = c.layout;
    const TScaleCode code = ParseScaleBarcode(QString::fromLatin1(c.code), l);
    ASSERT_TRUE(code.ok) << c.code;
    EXPECT_EQ(code.barcode, QStringLiteral("12345"));
    const TScaleLine v = ScaleLineValues(code, c.goodsPrice);
    EXPECT_NEAR(v.quantity, c.qty, 1e-9) << c.code;
    EXPECT_NEAR(v.price, c.price, 1e-9) << c.code;
    EXPECT_NEAR(v.amount, c.amount, 1e-9) << c.code;
  }
}

TEST(PosScaleCode, CodesThatAreNotScaleCodes) {
  TScaleLayout l;
  l.layout = 1;
  EXPECT_FALSE(ParseScaleBarcode(QStringLiteral("2612345012349"), l).ok);  // another prefix
  EXPECT_FALSE(ParseScaleBarcode(QStringLiteral("241234501234"), l).ok);   // 12 characters
  EXPECT_FALSE(ParseScaleBarcode(QStringLiteral("24123450A2349"), l).ok);  // a letter in the field
  l.layout = 4;
  EXPECT_FALSE(ParseScaleBarcode(QStringLiteral("2412345012349"), l).ok);  // two fields need 18
  l.layout = 0;
  EXPECT_FALSE(ParseScaleBarcode(QStringLiteral("2412345012349"), l).ok);  // decoding is off
  EXPECT_DOUBLE_EQ(ScaleField(QStringLiteral("01234"), 0), 1234);
  EXPECT_DOUBLE_EQ(ScaleField(QStringLiteral("01234"), 3), 1.234);
}

TEST(PosTyping, DroppedCharactersAndTheFullWidthComma) {
  EXPECT_EQ(PosFilterTyped(QStringLiteral("ab'c%d\"e=f?g@h[i]j^k!l&m,n\\o")), QStringLiteral("ABCDEFGHIJKLMNO"));
  EXPECT_EQ(PosFilterTyped(QStringLiteral("螺丝x1")), QStringLiteral("螺丝X1"));
  EXPECT_EQ(PosLookupText(QStringLiteral("  6901，备注文字 ")), QStringLiteral("6901"));
  EXPECT_EQ(PosLookupText(QStringLiteral(" 6901 ")), QStringLiteral("6901"));
}

class PosEntryTest : public ::testing::Test {
protected:
  PosDb db;
};

TEST_F(PosEntryTest, LookupFindsBarcodesNamesAndRespectsStock) {
  // 6901 is G1's barcode and part of G4's name: both are offered.
  addGoodsWithStock("G4", "赠品6901套装", 3);
  QList<TPosGoodsRow> rows = PosFindGoods(QStringLiteral("6901"), PosDb::wh());
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].goods, QStringLiteral("G1"));
  EXPECT_EQ(rows[1].goods, QStringLiteral("G4"));

  // An extra unit's barcode finds its goods in that unit; an extra barcode in the base unit.
  ExecSql(QStringLiteral("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_sj, g_lsj) values ('G1','盒','69010',10,95,110)"));
  ExecSql(QStringLiteral("insert into tzb_goodstm (g_sn, g_sptm, g_tmbz) values ('G2','69020','红色')"));
  rows = PosFindGoods(QStringLiteral("69010"), PosDb::wh());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].unit, QStringLiteral("盒"));
  rows = PosFindGoods(QStringLiteral("69020"), PosDb::wh());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].goods, QStringLiteral("G2"));
  EXPECT_EQ(rows[0].barcode, QStringLiteral("69020"));

  // No stock: not found unless stock may go below zero; disabled goods never.
  ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=0 where g_sn='G4'"));
  EXPECT_EQ(PosFindGoods(QStringLiteral("套装"), PosDb::wh()).size(), 0);
  Session().AllowZeroStockOut = QStringLiteral("1");
  EXPECT_EQ(PosFindGoods(QStringLiteral("套装"), PosDb::wh()).size(), 1);
  ExecSql(QStringLiteral("update tzb_goods set g_jy=1 where g_sn='G4'"));
  EXPECT_EQ(PosFindGoods(QStringLiteral("套装"), PosDb::wh()).size(), 0);
  // Quotes, percent signs and underscores are plain text; Latin letters match in either case.
  EXPECT_EQ(PosFindGoods(QStringLiteral("%' or 1=1 --"), PosDb::wh()).size(), 0);
  addGoodsWithStock("G6", "usb_hub", 4);
  EXPECT_EQ(PosFindGoods(QStringLiteral("USB_H"), PosDb::wh()).size(), 1);
  EXPECT_EQ(PosFindGoods(QStringLiteral("USBXH"), PosDb::wh()).size(), 0);
}

TEST_F(PosEntryTest, LinesAccumulateAndTheExtraUnitIsPricedInItsUnit) {
  ExecSql(QStringLiteral("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_sj, g_lsj) values ('G1','盒','69010',10,95,110)"));
  ExecSql(QStringLiteral("insert into tzb_goodstm (g_sn, g_sptm, g_tmbz) values ('G1','69011','促销装')"));
  QString n = NewPosSaleNumber();
  n = PosDb::add(n, QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("69011"));
  n = PosDb::add(n, QStringLiteral("69010"));
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sptm, ls_sl, ls_zsl, ls_zje, ls_cbj, ls_zcb, g_tmbz, dw_name, ls_lsj from tzb_lsxssp "
                              "where gl_djh=? order by id"),
            {n});
  ASSERT_EQ(q.recordCount(), 3);
  EXPECT_EQ(q.text("g_sptm"), QStringLiteral("6901"));
  EXPECT_DOUBLE_EQ(q.num("ls_sl"), 2);
  EXPECT_DOUBLE_EQ(q.num("ls_zje"), 20);
  EXPECT_DOUBLE_EQ(q.num("ls_zcb"), 10);  // cost 5 a piece
  q.next();
  EXPECT_EQ(q.text("g_tmbz"), QStringLiteral(" 促销装"));
  EXPECT_DOUBLE_EQ(q.num("ls_sl"), 1);
  q.next();
  EXPECT_EQ(q.text("dw_name"), QStringLiteral("盒"));
  EXPECT_DOUBLE_EQ(q.num("ls_zsl"), 10);
  EXPECT_DOUBLE_EQ(q.num("ls_cbj"), 50);
  EXPECT_DOUBLE_EQ(q.num("ls_lsj"), 110);
  EXPECT_EQ(PosLineCount(n), 3);
}

TEST_F(PosEntryTest, AScanAfterAGiftIsCharged) {
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  SetPosGift(n, int(Num(QStringLiteral("select id from tzb_lsxssp where gl_djh=?"), {n})));
  n = PosDb::add(n, QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6901"));
  // The gift stays one free unit; the scans after it make a charged line of two.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=? and t_zp='(赠品)' and ls_sl=1"), {n}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=? and coalesce(t_zp,'')='' and ls_sl=2"), {n}), 1);
  EXPECT_EQ(PosTotalText(n), QStringLiteral("20"));
  TPosPayment pay;
  pay.cash = 20;
  ASSERT_EQ(PosCheckout(PosDb::sale(n, 20, pay)), n);
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select sum(ls_zje) from tzb_lsxssp where gl_djh=?"), {n}), 20);
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PosEntryTest, ATakenNumberMovesTheWholeSale) {
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  // Another operator's draft appears under the same number (another program drew it too).
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_zje, a_name) values (?, 'G2', 1, 3, 'bob')"), {n});
  const QString moved = PosDb::add(n, QStringLiteral("6902"));
  EXPECT_NE(moved, n);
  EXPECT_EQ(PosLineCount(moved), 2);  // the line entered before moved along
  EXPECT_EQ(PosLineCount(n), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=? and a_name='bob'"), {n}), 1);
}

TEST_F(PosEntryTest, ScaleCodesAddTheirOwnLine) {
  TScaleLayout l;
  l.layout = 4;
  l.qtyDecimals = 3;
  const TPosScaleResult r = PosAddScaleLine(NewPosSaleNumber(), PosDb::wh(), QStringLiteral("241234501500003509"), l);
  ASSERT_TRUE(r.added);
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sn, ls_sl, ls_dj, ls_zje, ls_zcb, g_sptm from tzb_lsxssp where gl_djh=?"), {r.number});
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.text("g_sn"), QStringLiteral("G3"));
  EXPECT_DOUBLE_EQ(q.num("ls_sl"), 1.5);
  EXPECT_DOUBLE_EQ(q.num("ls_dj"), 3.5);
  EXPECT_DOUBLE_EQ(q.num("ls_zje"), 5.25);
  EXPECT_DOUBLE_EQ(q.num("ls_zcb"), 3);  // 1.5 × cost 2
  EXPECT_EQ(q.text("g_sptm"), QStringLiteral("12345"));
  // Without stock a scale code finds nothing, even when stock may go below zero.
  ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=0 where g_sn='G3'"));
  Session().AllowZeroStockOut = QStringLiteral("1");
  const TPosScaleResult none = PosAddScaleLine(r.number, PosDb::wh(), QStringLiteral("241234501500003509"), l);
  EXPECT_FALSE(none.added);
  EXPECT_TRUE(none.notFound);
}

// The till still shows its open sale while the cashier's other window stores a sale under the
// same number (a header now carries it): those lines are that sale's, not the till's. The screen
// neither lists, totals nor clears them.
TEST_F(PosEntryTest, TheOpenLinesAreNeverThoseOfASaleStoredUnderTheNumber) {
  const QString n = NewPosSaleNumber();
  RecordPosOpenSale(n);
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_zje, a_name) values (?, 'G1', 1, 13, 'amy')"), {n});
  ASSERT_EQ(PosLineCount(n), 1);
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, ls_status, ls_yfje, a_name) values (?, 1, 13, 'amy')"), {n});
  EXPECT_EQ(PosLineCount(n), 0);
  EXPECT_EQ(PosTotalText(n), QString());
  DeletePosLines(n);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=?"), {n}), 1);
}

TEST_F(PosEntryTest, TotalRoundsToTwoDecimalsAndListsLinesWithoutStockRow) {
  const QString n = NewPosSaleNumber();
  EXPECT_EQ(PosTotalText(n), QString());
  RecordPosOpenSale(n);
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_zje, a_name) values (?, 'G1', 1, 12.346, 'amy')"), {n});
  EXPECT_EQ(PosTotalText(n), QStringLiteral("12.35"));
  // G5 has no stock row in the warehouse: still listed and counted.
  db.addGoods(QStringLiteral("G5"), QStringLiteral("无库存"));
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_zje, a_name) values (?, 'G5', 1, 0.654, 'amy')"), {n});
  EXPECT_EQ(PosTotalText(n), QStringLiteral("13"));
  TQuery q;
  QVariantList p;
  const QString sql = PosLinesSql(PosDb::wh(), n, p);
  OpenQuery(q, sql, p);
  EXPECT_EQ(q.recordCount(), 2);
  Session().TotalsDecimalsOn = QStringLiteral("1");
  Session().TotalsDecimals = QStringLiteral("1");
  EXPECT_EQ(PosTotalText(n), QStringLiteral("13"));  // 12.3 + 0.7
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select ls_zje from tzb_lsxssp where g_sn='G1'")), 12.3);
}

// A row handed in from a list another workstation changed meanwhile (or by a caller without the
// list): prices that are no real figure or below 0, and goods deleted since, add no line.
TEST_F(PosEntryTest, ARowWithUnrealPricesOrGoneGoodsAddsNoLine) {
  const QList<TPosGoodsRow> found = PosFindGoods(QStringLiteral("6901"), PosDb::wh());
  ASSERT_EQ(found.size(), 1);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double price, retail;
    const char* goods;
    const char* refusal;
  } cases[] = {
      {"price NaN", nan, 12, "G1", "单价不是有效的数值！"},
      {"price inf", inf, 12, "G1", "单价不是有效的数值！"},
      {"price 1e300", 1e300, 12, "G1", "单价不是有效的数值！"},
      {"price -5", -5, 12, "G1", "单价不能为负数！"},
      {"retail NaN", 10, nan, "G1", "商品原价不是有效的数值！"},
      {"goods gone", 10, 12, "NOPE", "商品“NOPE”已不存在，请重新选择！"},
  };
  const QString n = NewPosSaleNumber();
  for (const Case& c : cases) {
    TPosGoodsRow row = found[0];
    row.price = c.price;
    row.retail = c.retail;
    row.goods = QString::fromLatin1(c.goods);
    const QString before = DatabaseSnapshot();
    EXPECT_EQ(RefusalOf([&] {
                PosAddGoodsLine(n, PosDb::wh(), row);
                return QString();
              }),
              QString::fromUtf8(c.refusal))
        << c.name;
    EXPECT_EQ(DatabaseSnapshot(), before) << c.name;
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}
