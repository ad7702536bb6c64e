// Returns at the till: the refund's rounding, the draft lines from a sale, the written
// return in both forms, and the bound of what is left to return.
#include "posfixture.h"
#include "common/onnextwrite.h"

#include "ledger/unpost.h"
#include "platform/apperror.h"
#include <cmath>
#include <limits>
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "pos/posedit.h"
#include "pos/poslinedlg.h"
#include "pos/posth.h"
#include "shell/passwords.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include "pos/posreturn.h"
#include "document/docnumber.h"
#include "document/linegate.h"
#include "sales/returndoc.h"
#include "sales/xsdjcxlogic.h"

TEST(PosRefund, RoundsUpToTheSettlementDecimals) {
  struct Case {
    const char* sum;
    int decimals;
    const char* refund;
  } cases[] = {{"35.123", 2, "35.13"}, {"35.12", 2, "35.12"}, {"35.12", 1, "35.2"}, {"35.01", 0, "36"},
               {"35", 0, "35"},        {"35.1234", 3, "35.124"}, {"0", 2, "0"},     {"0.001", 2, "0.01"}};
  for (const Case& c : cases)
    EXPECT_EQ(PosRefundText(QString::fromLatin1(c.sum), c.decimals), QString::fromLatin1(c.refund)) << c.sum;
}

class PosReturnTest : public ::testing::Test {
protected:
  PosDb db;
  QString sale;
  void SetUp() override {
    // A till sale: 3 × G1 at 10 and 1 × G2 at 3.
    QString n = NewPosSaleNumber();
    for (const char* code : {"6901", "6901", "6901", "6902"}) n = PosDb::add(n, QString::fromLatin1(code));
    TPosPayment pay;
    pay.cash = 33;
    sale = PosCheckout(PosDb::sale(n, 33, pay));
  }
  static double num(const QString& sql, const QVariantList& p = {}) { return QueryNumber(sql, p); }
  double stock(const char* goods) {
    return num(QStringLiteral("select kc_sl from tzb_kcsp where g_sn=? and ck_sn='100001'"), {QString::fromLatin1(goods)});
  }
  int lineOf(const QString& number, const char* goods) {
    return int(num(QStringLiteral("select id from tzb_xsthsp where gl_djh=? and g_sn=?"), {number, QString::fromLatin1(goods)}));
  }
};

TEST_F(PosReturnTest, WrittenAsApprovedXtAndNegativeTillRows) {
  QString number = InitPosReturn();
  EXPECT_TRUE(number.startsWith(QStringLiteral("XT")));
  const TPosReturnSale s = PosLookUpSale(number, QStringLiteral(" ") + sale + QStringLiteral(" "));
  EXPECT_EQ(s.customer, QStringLiteral("K1"));
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_xsthsp where gl_djh=?"), {number}), 2);
  // The quantity panel's bounds.
  const int g1 = lineOf(number, "G1");
  EXPECT_EQ(SetPosReturnQty(number, g1, 0), QStringLiteral("数量必须大于0！"));
  EXPECT_EQ(SetPosReturnQty(number, g1, 4), QStringLiteral("退货数量不能大于销售数量！"));
  EXPECT_EQ(SetPosReturnQty(number, g1, 2), QString());
  EXPECT_EQ(SetPosReturnQty(number, g1, 3), QStringLiteral("退货数量不能大于销售数量！"));
  // Line amounts of 35.123 in all round up to 35.13 — but more than the 33 the customer paid
  // for the whole sale never goes back.
  ExecSql(QStringLiteral("update tzb_xsthsp set th_zje=35.123-3, th_je=35.123-3 where id=?"), {g1});
  EXPECT_EQ(PosReturnSumText(number), QStringLiteral("35.123"));
  EXPECT_DOUBLE_EQ(PosRefundText(PosReturnSumText(number), 2).toDouble(), 35.13);
  const double refund = PosReturnRefund(number, s.sale);
  EXPECT_DOUBLE_EQ(refund, 33);

  TPosRefund pay;
  pay.cash = 40;
  EXPECT_THROW(ConsentedPosReturn(number, s, 35.13, pay), AppError);  // above what was paid
  pay.cash = 30;
  EXPECT_THROW(ConsentedPosReturn(number, s, refund, pay), AppError);  // below the refund
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_posxsd where gl_djh=?"), {number}), 0);
  pay.cash = 40;
  pay.note = QStringLiteral(" 质量问题 ");
  const double before = stock("G1");
  ConsentedPosReturn(number, s, refund, pay);

  TQuery h;
  OpenQuery(h, QStringLiteral("select pos_yfje, pos_sfje, pos_xj, pos_zlje, pos_note, kh_sn from tzb_posxsd where gl_djh=?"), {number});
  ASSERT_FALSE(h.eof());
  EXPECT_DOUBLE_EQ(h.value(0).toDouble(), -33);
  EXPECT_DOUBLE_EQ(h.value(1).toDouble(), -33);
  EXPECT_DOUBLE_EQ(h.value(2).toDouble(), -40);
  EXPECT_NEAR(h.value(3).toDouble(), 7, 1e-9);
  EXPECT_EQ(h.value(4).toString(), QStringLiteral("质量问题"));
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select pos_sl from tzb_posxssp where gl_djh=? and g_sn='G1'"), {number}), -2);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select th_status from tzb_xsthd where gl_djh=?"), {number}), 1);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select th_yfje from tzb_xsthd where gl_djh=?"), {number}), -33);
  // The lines of the return add up to its refund.
  EXPECT_NEAR(num(QStringLiteral("select sum(th_zje) from tzb_xsthsp where gl_djh=?"), {number}), 33, 1e-9);
  EXPECT_DOUBLE_EQ(stock("G1"), before + 2);
  EXPECT_GT(num(QStringLiteral("select count(*) from tzb_goodslist where gl_djh=?"), {number}), 0);
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_goodslist where gl_djh=? and coalesce(gl_fdmc,'')<>'99'"), {number}), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A typed refund and its split are kept as money is kept: at the amount decimals, halves away
// from zero.
TEST_F(PosReturnTest, TypedRefundIsStoredAtTheAmountDecimals) {
  Session().MoneyDecimals = 2;
  QString number = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(number, sale);
  ASSERT_EQ(SetPosReturnQty(number, lineOf(number, "G1"), 1), QString());
  const double refund = PosRefundText(PosReturnSumText(number), 2).toDouble();
  TPosRefund pay;
  pay.cash = refund - 0.005;
  pay.wechat = 0.004;
  ConsentedPosReturn(number, s, refund - 0.005, pay);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select th_yfje from tzb_xsthd where gl_djh=?"), {number}), -refund);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select pos_sfje from tzb_posxsd where gl_djh=?"), {number}), -refund);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select pos_xj from tzb_posxsd where gl_djh=?"), {number}), -refund);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select pos_wxje from tzb_posxsd where gl_djh=?"), {number}), 0);
  EXPECT_NEAR(num(QStringLiteral("select sum(th_zje) from tzb_xsthsp where gl_djh=?"), {number}), refund, 1e-9);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosReturnTest, NoMoreThanIsLeftOfTheSale) {
  QString first = InitPosReturn();
  TPosReturnSale s = PosLookUpSale(first, sale);
  SetPosReturnQty(first, lineOf(first, "G1"), 2);
  DeletePosReturnLines(first);
  s = PosLookUpSale(first, sale);  // a second look-up restores the sold quantities
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select th_sl from tzb_xsthsp where id=?"), {lineOf(first, "G1")}), 3);
  SetPosReturnQty(first, lineOf(first, "G1"), 2);
  TPosRefund pay;
  pay.cash = 100;
  ConsentedPosReturn(first, s, PosRefundText(PosReturnSumText(first), 2).toDouble(), pay);

  // The next return of the sale offers one G1 and nothing of G2.
  QString second = InitPosReturn();
  EXPECT_NE(second, first);
  s = PosLookUpSale(second, sale);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select th_sl from tzb_xsthsp where id=?"), {lineOf(second, "G1")}), 1);
  EXPECT_EQ(lineOf(second, "G2"), 0);
  // A draft raised behind the window's back is refused when written.
  ExecSql(QStringLiteral("update tzb_xsthsp set th_sl=3 where gl_djh=?"), {second});
  EXPECT_THROW(ConsentedPosReturn(second, s, 100, pay), AppError);
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_xsthd where gl_djh=?"), {second}), 0);
}

TEST_F(PosReturnTest, ASaleCancelledInTheBackOfficeMeanwhileIsNotTakenBack) {
  QString number = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(number, sale);
  // While the return window is open, the back office cancels the sale's approval: its goods
  // are back in stock and its till receipt is gone.
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(UnpostDocument(sale));
  const double g1 = stock("G1");
  const QString before = DatabaseSnapshot();
  TPosRefund pay;
  pay.cash = 33;
  try {
    ConsentedPosReturn(number, s, 33, pay);
    ADD_FAILURE() << "the return was written";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("该销售单不存在！"));
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(stock("G1"), g1);
  // A new look-up refuses it as well.
  QString again = InitPosReturn();
  EXPECT_THROW(PosLookUpSale(again, sale), AppError);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosReturnTest, UnknownSuspendedAndGiftMoneySalesAreRefused) {
  QString number = InitPosReturn();
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_note, a_name) values ('XSGD', 'gd', 'amy')"));
  for (const char* bad : {"XS000", "XSGD"}) {
    try {
      PosLookUpSale(number, QString::fromLatin1(bad));
      ADD_FAILURE() << bad;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("该销售单不存在！"));
    }
  }
  ExecSql(QStringLiteral("update tzb_posxsd set pos_zftype='1' where gl_djh=?"), {sale});
  EXPECT_THROW(PosLookUpSale(number, sale), AppError);
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_xsthsp where gl_djh=?"), {number}), 0);
}

TEST(PosRefund, SplitRefusals) {
  const QString negative = QStringLiteral("付款金额不能为负数，不能保存！");
  const QString shortOf = QStringLiteral("付款金额不足，不能保存！");
  const QString nonCash = QStringLiteral("银行卡、代金券、微信和支付宝的金额不能超过退款金额，只能用现金找零！");
  struct Case {
    double refund, cash, bank, voucher, wechat, alipay;
    const QString* refusal;  // nullptr: accepted
  } cases[] = {
      {10, -100, 110, 0, 0, 0, &negative},  // would store 100 cash coming in on a refund
      {12.3, 5, 0, 0, 0, 0, &shortOf},
      {12.3, 0, 1000, 0, 0, 0, &nonCash},
      {12.3, 10, 5, 0, 0, 0, &nonCash},
      {12.3, 0, 0, 0, 0, 12.31, &nonCash},
      {12.3, 20, 0, 0, 0, 0, nullptr},  // change in cash
      {12.3, 10, 2.3, 0, 0, 0, nullptr},
      {12.3, 0, 0, 12.3, 0, 0, nullptr},
      {12.3, 2, 0, 5, 5.3, 0, nullptr},
  };
  for (const Case& c : cases) {
    TPosRefund p;
    p.cash = c.cash;
    p.bank = c.bank;
    p.voucher = c.voucher;
    p.wechat = c.wechat;
    p.alipay = c.alipay;
    EXPECT_EQ(PosRefundRefusal(c.refund, p), c.refusal ? *c.refusal : QString()) << c.refund << " " << c.cash << " " << c.bank;
  }
}

TEST_F(PosReturnTest, ANegativeSplitWritesNothing) {
  QString number = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(number, sale);
  const QString before = DatabaseSnapshot();
  TPosRefund pay;
  pay.cash = -100;
  pay.bank = 133;
  EXPECT_THROW(ConsentedPosReturn(number, s, 33, pay), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// A return quantity or refund that is no real figure, a quantity that rounds to 0 and a refund
// below 0 (the handover would count it as a sale) write nothing.
TEST_F(PosReturnTest, UnrealQuantitiesAndRefundsWriteNothing) {
  QString number = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(number, sale);
  const int g1 = lineOf(number, "G1");
  const QString before = DatabaseSnapshot();
  const double inf = std::numeric_limits<double>::infinity();
  Session().QtyDecimals = 2;
  struct {
    double qty;
    const char* refusal;
  } qtys[] = {{std::nan(""), "数量不是有效的数值！"}, {inf, "数量不是有效的数值！"}, {0.001, "数量必须大于0！"}, {-1, "数量必须大于0！"}};
  for (const auto& c : qtys) {
    EXPECT_EQ(SetPosReturnQty(number, g1, c.qty), QString::fromUtf8(c.refusal)) << c.qty;
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  struct {
    double refund;
    const char* refusal;
  } refunds[] = {{std::nan(""), "退款金额不是有效的数值！"}, {-5, "退款金额不能为负数！"}, {inf, "退款金额不是有效的数值！"}};
  for (const auto& c : refunds) {
    TPosRefund pay;
    pay.cash = 0;
    try {
      ConsentedPosReturn(number, s, c.refund, pay);
      ADD_FAILURE() << "written " << c.refund;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

namespace {
// A till sale of G1 (10) and G2 (3) paid with the payment given; the amount typed for the
// screen total is cut to the settlement decimals as the payment dialog cuts it.
QString PaidReturnSale(const QString& totalText, double roundOff, const char* g2Amount = nullptr) {
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6902"));
  if (g2Amount)
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_dj=?, ls_zje=?, ls_je=? where g_sn='G2' and gl_djh=?"),
            {QString::fromLatin1(g2Amount), QString::fromLatin1(g2Amount), QString::fromLatin1(g2Amount), n});
  EXPECT_EQ(PosTotalText(n), totalText);
  const double due = PayDueText(totalText, Session().PosPayDecimals).toDouble();
  TPosPayment pay;
  pay.cash = due - roundOff;
  pay.roundOff = roundOff;
  return PosCheckout(PosDb::sale(n, due, pay));
}

// Returns the goods of the sale (all of them when goods is empty) and gives the refund.
double ReturnGoods(const QString& sale, const char* goods = nullptr) {
  QString number = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(number, sale);
  if (goods)
    ExecSql(QStringLiteral("delete from tzb_xsthsp where gl_djh=? and g_sn<>?"), {number, QString::fromLatin1(goods)});
  const double refund = PosReturnRefund(number, sale);
  TPosRefund pay;
  pay.cash = refund;
  ConsentedPosReturn(number, s, refund, pay);
  // The return's lines add up to its refund; the till's lines carry the goods only.
  EXPECT_NEAR(QueryNumber(QStringLiteral("select sum(th_zje) from tzb_xsthsp where gl_djh=?"), {number}), refund, 1e-9);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_posxssp where gl_djh=? and g_sn='00000000'"), {number}), 0);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select -pos_yfje from tzb_posxsd where gl_djh=?"), {number}), refund, 1e-9);
  return refund;
}
}  // namespace

TEST(PosRefund, NeverMoreThanWasPaidForTheGoods) {
  PosDb db;
  // Due 13, rounded off to 12.50: the whole return refunds 12.50, not 13.
  const QString whole = PaidReturnSale(QStringLiteral("13"), 0.5);
  EXPECT_DOUBLE_EQ(ReturnGoods(whole), 12.5);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select sum(pos_yhzkje) from tzb_posxsd where gl_djh in (?, ?)"),
                          {whole, QueryScalar(QStringLiteral("select max(gl_djh) from tzb_xsthd"))}),
              0, 1e-9);
  // A part gets its share of the payment, cut to the decimals; the last goods what is left.
  const QString parts = PaidReturnSale(QStringLiteral("13"), 0.5);
  EXPECT_DOUBLE_EQ(ReturnGoods(parts, "G1"), 9.61);  // 10 × 12.5 / 13 = 9.615…
  EXPECT_DOUBLE_EQ(ReturnGoods(parts, "G2"), 2.89);
  // Due cut to one decimal: 12.35 paid with 12.3 gives back 12.3, not 12.4.
  Session().PosPayDecimals = QStringLiteral("1");
  const QString cut = PaidReturnSale(QStringLiteral("12.35"), 0, "2.35");
  EXPECT_DOUBLE_EQ(ReturnGoods(cut), 12.3);
  // Nothing is left to refund on a sale returned in full.
  QString again = InitPosReturn();
  PosLookUpSale(again, cut);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_xsthsp where gl_djh=?"), {again}), 0);
  EXPECT_DOUBLE_EQ(PosReturnRefund(again, cut), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

namespace {
// A key pressed and released in a widget, as a keyboard delivers it (with the typed text).
void PressKey(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_Minus;
    PressKey(w, key, QString(c));
  }
}

void Retype(QLineEdit* e, const QString& text) {
  while (!e->text().isEmpty()) PressKey(e, Qt::Key_Backspace);
  Type(e, text);
}
}  // namespace

TEST_F(PosReturnTest, TheWindowByKeys) {
  DialogScript script;
  PosDb::consent(TPosConsentFor::Return);  // the cashier screen asked it before opening the window
  TF_Posxs_Th w;
  w.init();
  const QString number = w.number();
  w.txsdh->setText(sale);
  w.setPosxsd();  // what Enter in the sale number runs
  ASSERT_EQ(w.cxGrid1->rowCount(), 2);
  QWidget* grid = w.cxGrid1->view();
  EXPECT_TRUE(w.RzPanel_Sl->isHidden());

  // F4 shows the current line (3 × 螺丝) in the quantity panel.
  w.cxGrid1->setCurrentRow(0);
  w.resize(900, 560);
  PressKey(grid, Qt::Key_F4);
  ASSERT_FALSE(w.RzPanel_Sl->isHidden());
  EXPECT_EQ(w.g_name->text(), QStringLiteral("螺丝"));
  EXPECT_EQ(w.pos_sl->text().toDouble(), 3);
  EXPECT_EQ(w.txsl->text(), QStringLiteral("3"));
  QDir shots(QCoreApplication::applicationDirPath());
  shots.mkpath(QStringLiteral("screenshots"));
  w.grab().save(shots.filePath(QStringLiteral("screenshots/till_return_qty.png")));

  // Only whole numbers can be typed; 15 is more than the line holds.
  Retype(w.txsl, QStringLiteral("-1.5"));
  EXPECT_EQ(w.txsl->text(), QStringLiteral("15"));
  // While the panel is up the window's own keys do nothing: no question, no line gone.
  PressKey(grid, Qt::Key_F3);
  PressKey(w.txsl, Qt::Key_F5);
  EXPECT_EQ(w.cxGrid1->rowCount(), 2);
  EXPECT_TRUE(script.shown().empty());
  PressKey(w.txsl, Qt::Key_F7);
  EXPECT_EQ(script.lastText(), QStringLiteral("退货数量不能大于销售数量！"));
  EXPECT_FALSE(w.RzPanel_Sl->isHidden());
  Retype(w.txsl, QStringLiteral("0"));
  PressKey(w.txsl, Qt::Key_F7);
  EXPECT_EQ(script.lastText(), QStringLiteral("数量必须大于0！"));
  EXPECT_DOUBLE_EQ(w.cxGrid1->value(0, QStringLiteral("th_sl")).toDouble(), 3);
  // 2 of the 3: quantity and amount change, the panel goes.
  Retype(w.txsl, QStringLiteral("2"));
  PressKey(w.txsl, Qt::Key_F7);
  EXPECT_TRUE(w.RzPanel_Sl->isHidden());
  EXPECT_DOUBLE_EQ(w.cxGrid1->value(0, QStringLiteral("th_sl")).toDouble(), 2);
  EXPECT_DOUBLE_EQ(w.cxGrid1->value(0, QStringLiteral("th_zje")).toDouble(), 20);
  // The lowered quantity is the new bound, and Esc only hides the panel.
  PressKey(grid, Qt::Key_F4);
  Retype(w.txsl, QStringLiteral("3"));
  PressKey(w.txsl, Qt::Key_F7);
  EXPECT_EQ(script.lastText(), QStringLiteral("退货数量不能大于销售数量！"));
  PressKey(w.txsl, Qt::Key_Escape);
  EXPECT_TRUE(w.RzPanel_Sl->isHidden());
  EXPECT_DOUBLE_EQ(w.cxGrid1->value(0, QStringLiteral("th_sl")).toDouble(), 2);

  // F3 deletes the current line once the question is answered Yes.
  w.cxGrid1->setCurrentRow(1);
  script.answer(MsgResult::No);
  PressKey(grid, Qt::Key_F3);
  EXPECT_EQ(w.cxGrid1->rowCount(), 2);
  script.answer(MsgResult::Yes);
  PressKey(grid, Qt::Key_F3);
  EXPECT_EQ(script.lastText(), QStringLiteral("您确定要删除该商品信息吗！"));
  ASSERT_EQ(w.cxGrid1->rowCount(), 1);
  EXPECT_EQ(w.cxGrid1->value(0, QStringLiteral("g_sn")).toString(), QStringLiteral("G1"));
  // The buttons run the same commands.
  w.btnSl->click();
  EXPECT_FALSE(w.RzPanel_Sl->isHidden());
  w.btnExit2->click();
  EXPECT_TRUE(w.RzPanel_Sl->isHidden());

  // F5: the refund dialog offers the 20 left in cash; a short split is refused first.
  int shown = 0, consents = 0;
  SetOperatorPassword(QStringLiteral("amy"), QStringLiteral("boss1"));
  ScopedModalRunner runner([&](QDialog* d) {
    if (auto* login = dynamic_cast<TF_Posxs_Login*>(d)) {
      ++consents;
      login->FormActivate();
      login->comAdmin->setCurrentIndex(login->comAdmin->findText(QStringLiteral("amy")));
      login->tpwd->setText(QStringLiteral("boss1"));
      return login->btnOKClick() ? 1 : 0;
    }
    auto* je = dynamic_cast<TF_Posxs_Thje*>(d);
    if (!je) return 0;
    ++shown;
    EXPECT_EQ(je->posyfje->text(), QStringLiteral("20.00"));
    je->tfkje->setText(QStringLiteral("5"));
    EXPECT_FALSE(je->btnOkClick());
    je->tfkje->setText(QStringLiteral("20"));
    return je->btnOkClick() ? int(QDialog::Accepted) : 0;
  });
  w.FormKeyDown(Qt::Key_F5);
  EXPECT_EQ(shown, 1);
  // The cashier is told that the return is done, and under which number.
  EXPECT_EQ(script.lastText(), QStringLiteral("退货成功！退货单号：%1，退款金额：20元").arg(number));
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select pos_yfje from tzb_posxsd where gl_djh=?"), {number}), -20);
  EXPECT_NE(w.number(), number);
  EXPECT_EQ(w.cxGrid1->rowCount(), 0);
  // An unknown sale number is refused and emptied (the next return asks for consent first).
  w.txsdh->setText(QStringLiteral("XS404"));
  w.setPosxsd();
  EXPECT_EQ(consents, 1);
  EXPECT_EQ(script.lastText(), QStringLiteral("该销售单不存在！"));
  EXPECT_TRUE(w.txsdh->text().isEmpty());
}

TEST_F(PosReturnTest, OneConsentCoversOneReturn) {
  SetOperatorPassword(QStringLiteral("amy"), QStringLiteral("boss1"));
  DialogScript script;
  int asked = 0;
  bool consent = false;
  ScopedModalRunner runner([&](QDialog* d) {
    if (auto* login = dynamic_cast<TF_Posxs_Login*>(d)) {
      ++asked;
      EXPECT_EQ(login->windowTitle(), QStringLiteral("退货-柜长授权"));
      if (!consent) return 0;
      login->FormActivate();
      login->comAdmin->setCurrentIndex(login->comAdmin->findText(QStringLiteral("amy")));
      login->tpwd->setText(QStringLiteral("boss1"));
      return login->btnOKClick() ? 1 : 0;
    }
    if (auto* je = dynamic_cast<TF_Posxs_Thje*>(d)) return je->btnOkClick() ? int(QDialog::Accepted) : 0;
    return 0;
  });
  // The window opened on the cashier screen's consent: the first return asks nothing more.
  PosDb::consent(TPosConsentFor::Return);
  TF_Posxs_Th w;
  w.init();
  w.txsdh->setText(sale);
  w.setPosxsd();
  ASSERT_EQ(w.cxGrid1->rowCount(), 2);
  w.cxGrid1->setCurrentRow(0);
  script.answer(MsgResult::Yes);
  w.btnDelClick();
  ASSERT_TRUE(w.btnOkClick());
  EXPECT_EQ(asked, 0);
  // The next return asks again; without consent no sale is looked up.
  w.txsdh->setText(sale);
  w.setPosxsd();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w.cxGrid1->rowCount(), 0);
  EXPECT_TRUE(PosSupervisor().name.isEmpty());
  // With consent it goes on, and that consent serves this one return.
  consent = true;
  w.setPosxsd();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(w.cxGrid1->rowCount(), 1);
  w.setPosxsd();
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(w.btnOkClick());
  consent = false;
  w.btnImportClick();  // the sale list is no way around it
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// Till and back-office returns of one sale share one limit, whichever comes first: what is
// left of the sale. While any return of it stands, the back office keeps the sale's approval.
class PosAndOfficeReturns : public PosReturnTest {
protected:
  QString tillReturn(double g1) {
    QString number = InitPosReturn();
    const TPosReturnSale s = PosLookUpSale(number, sale);
    if (g1 < 3) {
      EXPECT_EQ(SetPosReturnQty(number, lineOf(number, "G1"), g1), QString());
      ExecSql(QStringLiteral("delete from tzb_xsthsp where gl_djh=? and g_sn='G2'"), {number});
    }
    TPosRefund pay;
    pay.cash = 100;
    ConsentedPosReturn(number, s, PosReturnRefund(number, sale), pay);
    return number;
  }
  TSaveResult officeWholeReturn() {
    Session().ApproveOnSave = QStringLiteral("1");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString no = EntryDocNo(SalesReturnDocSpec(), today);
    EXPECT_EQ(CopySaleLinesToReturn(sale, no), 2);
    TReturnHeaderInput in;
    in.number = no;
    in.customerText = QStringLiteral("甲公司");
    in.customerSn = QStringLiteral("K1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = PosDb::wh();
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = today;
    in.due = ReturnDueOfNumber(no);
    in.paid = in.due;
    in.account = QStringLiteral("现金");
    in.sourceSale = sale;
    DialogScript d;
    d.answer(MsgResult::Yes);
    return SaveSalesReturn(in);
  }
};

TEST_F(PosAndOfficeReturns, ASaleReturnedInTheBackOfficeIsNotReturnedAgainAtTheTill) {
  const double g1 = stock("G1");
  ASSERT_TRUE(officeWholeReturn().saved);
  ASSERT_DOUBLE_EQ(stock("G1"), g1 + 3);
  // The look-up offers nothing; a return written anyway is refused.
  QString number = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(number, sale);
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_xsthsp where gl_djh=?"), {number}), 0);
  TPosRefund pay;
  pay.cash = 33;
  EXPECT_THROW(ConsentedPosReturn(number, s, 0, pay), AppError);
  EXPECT_DOUBLE_EQ(stock("G1"), g1 + 3);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosAndOfficeReturns, TheBackOfficeKeepsASaleWithATillReturnApproved) {
  const QString ret = tillReturn(2);
  const double g1 = stock("G1");
  DialogScript d;
  d.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostDocument(sale);
  EXPECT_NE(Session().UnpostResult, QStringLiteral("ok"));
  EXPECT_EQ(d.lastText(), QStringLiteral("该单据已有审核的退货单") + ret + QStringLiteral("，不能取消审核！\r\n\r\n请先取消审核退货单") +
                              ret + QStringLiteral("！"));
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select ls_status from tzb_lsxsd where gl_djh=?"), {sale}), 1);
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_posxsd where gl_djh=?"), {sale}), 1);
  EXPECT_DOUBLE_EQ(stock("G1"), g1);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosReturnTest, AWrittenReturnsLineTakesNoQuantity) {
  QString first = InitPosReturn();
  TPosReturnSale s = PosLookUpSale(first, sale);
  const int line = lineOf(first, "G1");
  ASSERT_EQ(SetPosReturnQty(first, line, 2), QString());
  TPosRefund pay;
  pay.cash = 100;
  ConsentedPosReturn(first, s, PosRefundText(PosReturnSumText(first), 2).toDouble(), pay);
  // A stale panel of the written return, and the next open return handed its line id.
  QString second = InitPosReturn();
  PosLookUpSale(second, sale);
  const QString before = DatabaseSnapshot();
  for (const QString& number : {first, second})
    EXPECT_EQ(SetPosReturnQty(number, line, 1), LineGateRefusedText()) << number.toStdString();
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select th_sl from tzb_xsthsp where id=?"), {line}), 2);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// The back office cancels the sale on another workstation the moment the till begins writing
// its return: the till's write finds the sale no longer approved and returns nothing.
TEST_F(PosAndOfficeReturns, ATillReturnOfASaleCancelledMeanwhileIsRefused) {
  const double g1 = stock("G1");
  QString number = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(number, sale);
  TPosRefund pay;
  pay.cash = 33;
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  {
    DialogScript d;
    d.answer(MsgResult::Yes);  // the cancel's question, on the other workstation
    OnNextWrite cancelled(db.dm(), second, [&] {
      Session().UnpostResult.clear();
      UnpostDocument(sale);
      EXPECT_EQ(Session().UnpostResult, QStringLiteral("ok"));
    });
    EXPECT_THROW(ConsentedPosReturn(number, s, PosReturnRefund(number, sale), pay), AppError);
    EXPECT_TRUE(cancelled.fired());
  }
  F_DataModule = &db.dm();
  EXPECT_DOUBLE_EQ(num(QStringLiteral("select ls_status from tzb_lsxsd where gl_djh=?"), {sale}), 0);
  EXPECT_DOUBLE_EQ(stock("G1"), g1 + 3);  // the cancel's, and nothing returned on top
  EXPECT_EQ(num(QStringLiteral("select count(*) from tzb_xsthd where gl_djh=?"), {number}), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}
