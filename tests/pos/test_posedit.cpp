// Supervisor consent and the line functions of the till.
#include "posfixture.h"

#include "pos/posedit.h"
#include "ledger/ledgercheck.h"
#include "pos/poscheckout.h"
#include "platform/apperror.h"
#include <cmath>
#include <limits>
#include "shell/passwords.h"

class PosEditTest : public ::testing::Test {
protected:
  PosDb db;
  QString number = NewPosSaleNumber();
  void SetUp() override {
    // "amy" (the cashier) is a supervisor; "ted" is an operator who is not.
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_pos, a_jy, a_jyt) "
                           "values ('100010','ted','100001','',0,0,0)"));
    SetOperatorPassword(QStringLiteral("amy"), QStringLiteral("boss1"));
    SetOperatorPassword(QStringLiteral("ted"), QStringLiteral("t1"));
    PosSupervisor().clear();
  }
  int lineOf(const char* goods) {
    return int(QueryNumber(QStringLiteral("select id from tzb_lsxssp where gl_djh=? and g_sn=?"),
                           {number, QString::fromLatin1(goods)}));
  }
  double col(int id, const char* c) {
    return QueryNumber(QStringLiteral("select ") + QString::fromLatin1(c) + QStringLiteral(" from tzb_lsxssp where id=?"), {id});
  }
};

TEST_F(PosEditTest, OnlyAFlaggedSupervisorWithTheRightPasswordConsents) {
  EXPECT_TRUE(PosSupervisorNames().contains(QStringLiteral("amy")));
  EXPECT_FALSE(PosSupervisorNames().contains(QStringLiteral("ted")));
  EXPECT_FALSE(PosCheckSupervisor(QStringLiteral("amy"), QStringLiteral("wrong"), TPosConsentFor::PriceChange));
  EXPECT_TRUE(PosSupervisor().name.isEmpty());
  EXPECT_FALSE(PosCheckSupervisor(QStringLiteral("ted"), QStringLiteral("t1"), TPosConsentFor::PriceChange));
  EXPECT_TRUE(PosSupervisor().name.isEmpty());
  EXPECT_TRUE(PosCheckSupervisor(QStringLiteral("amy"), QStringLiteral(" boss1 "), TPosConsentFor::PriceChange));
  EXPECT_EQ(PosSupervisor().name, QStringLiteral("amy"));
  EXPECT_EQ(PosSupervisor().role, QStringLiteral("100001"));
  EXPECT_EQ(PosSupervisor().action, TPosConsentFor::PriceChange);
  ExecSql(QStringLiteral("update tzb_admin set a_pos=0"));
  EXPECT_TRUE(PosSupervisorNames().isEmpty());
}

TEST_F(PosEditTest, ADisabledSupervisorIsNeitherListedNorAccepted) {
  ExecSql(QStringLiteral("update tzb_admin set a_pos=1 where a_name='ted'"));
  ExecSql(QStringLiteral("update tzb_admin set a_jyt=1, a_jy=1 where a_name='amy'"));
  EXPECT_FALSE(PosSupervisorNames().contains(QStringLiteral("amy")));
  EXPECT_TRUE(PosSupervisorNames().contains(QStringLiteral("ted")));
  // His old password still matches the stored hash, yet approves nothing.
  EXPECT_FALSE(PosCheckSupervisor(QStringLiteral("amy"), QStringLiteral("boss1"), TPosConsentFor::PriceChange));
  EXPECT_TRUE(PosSupervisor().name.isEmpty());
  EXPECT_TRUE(PosCheckSupervisor(QStringLiteral("ted"), QStringLiteral("t1"), TPosConsentFor::PriceChange));
}

TEST_F(PosEditTest, DiscountAndQuantityOfOneLine) {
  number = PosDb::add(number, QStringLiteral("6901"));
  const int id = lineOf("G1");
  TPosLineEdit e = LoadPosLineEdit(number, id);
  EXPECT_DOUBLE_EQ(e.listPrice, 10);
  e.rate = 0.85;
  e.unitPrice = PosPriceOfRate(e.listPrice, e.rate);
  EXPECT_DOUBLE_EQ(e.unitPrice, 8.5);
  e.qty = 2;
  ConsentedPosLineEdit(e);
  EXPECT_DOUBLE_EQ(col(id, "ls_zje"), 17);
  EXPECT_DOUBLE_EQ(col(id, "ls_dj"), 10);
  EXPECT_DOUBLE_EQ(col(id, "ls_dhdj"), 8.5);
  EXPECT_DOUBLE_EQ(col(id, "ls_dzl"), 0.85);
  EXPECT_DOUBLE_EQ(col(id, "ls_cksl"), 2);
  EXPECT_DOUBLE_EQ(col(id, "ls_zcb"), 2 * col(id, "ls_cbj"));
  EXPECT_EQ(PosTotalText(number), QStringLiteral("17"));
}

TEST_F(PosEditTest, RefusalsLeaveTheLineAsItWas) {
  number = PosDb::add(number, QStringLiteral("6901"));
  const int id = lineOf("G1");
  Session().MinSaleDiscount = QStringLiteral("0.8");
  struct Case {
    double price, rate, qty;
    const char* start;
  } cases[] = {{-1, 1, 1, "单价不能为负数"}, {10, 1, 0, "数量必须大于0"}, {10, 0.7, 1, "商品的最低折扣为：“0.8”"}};
  for (const Case& c : cases) {
    TPosLineEdit e = LoadPosLineEdit(number, id);
    e.unitPrice = c.price;
    e.rate = c.rate;
    e.qty = c.qty;
    EXPECT_TRUE(PosLineEditRefusal(e).startsWith(QString::fromUtf8(c.start))) << c.start;
    EXPECT_THROW(ConsentedPosLineEdit(e), AppError);
    EXPECT_DOUBLE_EQ(col(id, "ls_zje"), 10);
  }
  // A line already below the allowed rate cannot even have its quantity changed.
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_dzl=0.5 where id=?"), {id});
  TPosLineEdit e = LoadPosLineEdit(number, id);
  e.qty = 3;
  EXPECT_FALSE(PosLineEditRefusal(e).isEmpty());
}

// A quantity, price or rate that is no real figure is refused with its field's message and
// the line stays as it was (a NaN line would drop out of the total while its goods leave).
TEST_F(PosEditTest, FiguresThatAreNotRealLeaveTheLineAsItWas) {
  number = PosDb::add(number, QStringLiteral("6901"));
  const int id = lineOf("G1");
  const double inf = std::numeric_limits<double>::infinity();
  const QString before = DatabaseSnapshot();
  struct Case {
    double TPosLineEdit::*field;
    const char* refusal;
  } cases[] = {{&TPosLineEdit::qty, "数量不是有效的数值！"},
               {&TPosLineEdit::unitPrice, "单价不是有效的数值！"},
               {&TPosLineEdit::rate, "打折率不是有效的数值！"}};
  for (const Case& c : cases)
    for (const double bad : {std::nan(""), inf, 1e300}) {
      SCOPED_TRACE(std::string(c.refusal) + std::to_string(bad));
      TPosLineEdit e = LoadPosLineEdit(number, id);
      e.*c.field = bad;
      EXPECT_EQ(PosLineEditRefusal(e), QString::fromUtf8(c.refusal));
      EXPECT_THROW(ConsentedPosLineEdit(e), AppError);
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
}

TEST_F(PosEditTest, WholeSaleDiscountPermanentPriceAndGift) {
  number = PosDb::add(number, QStringLiteral("6901"));
  number = PosDb::add(number, QStringLiteral("6902"));
  const int g1 = lineOf("G1"), g2 = lineOf("G2");
  TPosLineEdit e = LoadPosLineEdit(number, g1);
  e.rate = 0.9;
  e.unitPrice = PosPriceOfRate(e.listPrice, e.rate);
  e.wholeSale = true;
  e.permanent = true;  // the whole-sale discount wins; the goods price stays
  ConsentedPosLineEdit(e);
  EXPECT_DOUBLE_EQ(col(g2, "ls_zje"), 2.7);
  EXPECT_DOUBLE_EQ(col(g2, "ls_dzl"), 0.9);
  EXPECT_DOUBLE_EQ(col(g2, "ls_zhje"), 3);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select g_sj from tzb_goods where g_sn='G1'")), 10);

  e = LoadPosLineEdit(number, g2);
  e.unitPrice = 2.5;
  e.rate = 1;
  e.permanent = true;
  ConsentedPosLineEdit(e);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select g_sj from tzb_goods where g_sn='G2'")), 2.5);

  ASSERT_TRUE(SetPosGift(number, g2));
  EXPECT_DOUBLE_EQ(col(g2, "ls_zje"), 0);
  EXPECT_DOUBLE_EQ(col(g2, "ls_sl"), 1);
  EXPECT_GT(col(g2, "ls_zcb"), 0);
  EXPECT_EQ(QueryScalar(QStringLiteral("select t_zp from tzb_lsxssp where id=?"), {g2}), QStringLiteral("(赠品)"));
}

// Line ids of a stored sale (a stale screen, another till) reach nothing: the quantity panel
// and the gift key are refused, the sale stays as its header and books say.
TEST_F(PosEditTest, AStoredSalesLinesTakeNoEdit) {
  number = PosDb::add(number, QStringLiteral("6901"));
  number = PosDb::add(number, QStringLiteral("6902"));
  const int g1 = lineOf("G1");
  TPosLineEdit e = LoadPosLineEdit(number, g1);
  TPosPayment pay;
  pay.cash = 13;
  const QString sold = PosCheckout(PosDb::sale(number, 13, pay));
  ASSERT_FALSE(sold.isEmpty());
  const int line = int(QueryNumber(QStringLiteral("select id from tzb_lsxssp where gl_djh=? and g_sn='G1'"), {sold}));
  const QString open = NewPosSaleNumber();
  for (const QString& n : {sold, open}) {
    e.number = n;
    e.lineId = line;
    e.qty = 1;
    e.unitPrice = 1;
    EXPECT_THROW(ConsentedPosLineEdit(e), AppError);
    EXPECT_FALSE(SetPosGift(n, line));
  }
  EXPECT_DOUBLE_EQ(col(line, "ls_zje"), 10);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A line in a fractional unit (a box of 0.3333): the till keeps the quantity it was given, but
// the base quantity that moves the stock keeps no more digits than the stock (three, as a
// scale's codes carry, though the quantity decimals are two), on the scan, on a quantity edit
// and through the checkout.
TEST_F(PosEditTest, TheBaseQuantityOfATillLineKeepsTheStocksDecimals) {
  Session().QtyDecimals = 2;
  ExecSql(QStringLiteral("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_sj, g_lsj) values ('G1','盒','69010',0.3333,3,4)"));
  number = PosDb::add(number, QStringLiteral("69010"));
  const int id = lineOf("G1");
  EXPECT_DOUBLE_EQ(col(id, "ls_zsl"), 0.333);
  TPosLineEdit e = LoadPosLineEdit(number, id);
  e.qty = 1.5;
  ConsentedPosLineEdit(e);
  EXPECT_DOUBLE_EQ(col(id, "ls_sl"), 1.5);
  EXPECT_DOUBLE_EQ(col(id, "ls_zsl"), 0.5);
  TPosPayment pay;
  pay.cash = 4.5;
  ASSERT_EQ(PosCheckout(PosDb::sale(number, 4.5, pay)), number);
  EXPECT_DOUBLE_EQ(col(id, "ls_zsl"), 0.5);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A quantity whose base quantity keeps to 0 at the stock's decimals would sell goods that move no
// stock: it is refused as 0 is, on a line of the base unit and on one of a fractional unit, and
// the line stays as it was.
TEST_F(PosEditTest, AQuantityWhoseBaseQuantityKeepsToZeroIsRefused) {
  Session().QtyDecimals = 2;
  ExecSql(QStringLiteral("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_sj, g_lsj) values ('G1','盒','69010',0.3333,3,4)"));
  number = PosDb::add(number, QStringLiteral("6901"));
  number = PosDb::add(number, QStringLiteral("69010"));
  const int base = int(QueryNumber(QStringLiteral("select id from tzb_lsxssp where gl_djh=? and g_zhxs=1"), {number}));
  const int box = int(QueryNumber(QStringLiteral("select id from tzb_lsxssp where gl_djh=? and g_zhxs<>1"), {number}));
  const struct {
    int line;
    double qty;
  } cases[] = {{base, 0.0004}, {box, 0.001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qty);
    TPosLineEdit e = LoadPosLineEdit(number, c.line);
    const double before = col(c.line, "ls_sl");
    e.qty = c.qty;
    EXPECT_EQ(PosLineEditRefusal(e), QStringLiteral("数量必须大于0，请重新输入！"));
    EXPECT_THROW(ConsentedPosLineEdit(e), AppError);
    EXPECT_DOUBLE_EQ(col(c.line, "ls_sl"), before);
    EXPECT_GT(col(c.line, "ls_zsl"), 0);
  }
}
