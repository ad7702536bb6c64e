#pragma once
// Till rows written by the till's own checkout, return and suspend code, for the back office's
// point-of-sale reports. All of today, warehouse 100001, goods G1 "螺丝" (10 a piece, box "盒"
// of 10 at 95) and G2 "螺母" (3):
//   sale1   amy, clerk 张三 (100001): 3 × G1, 1 × G2 = 33, paid 40 in cash (change 7)
//   sale2   amy, no clerk: 1 box of G1 = 95, paid by bank card; customer K2 since removed from the master data
//   ret     amy: 2 × G1 of sale1 back, refund 20 in cash
//   held    amy: 2 × G2 suspended (6), never paid
//   sale3   amy2 (a name containing amy): 1 × G2 = 3, WeChat
// Every sold line is posted to the ledger marked "99"; the suspended sale is not.
#include "ledger/poscash.h"
#include "pos/posfixture.h"
#include "pos/posreturn.h"
#include "pos/possuspend.h"

class PosxsFixture : public ::testing::Test {
protected:
  PosDb db;
  QString sale1, sale2, ret, held, sale3;
  QDate today = QDate::currentDate();

  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.CanSeeSalePrice = true;
    s.CurOperatorSn = QStringLiteral("100009");
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje, a_pos, a_jy, a_jyt) "
                           "values ('100010','amy2','100001','',0.5,1,0,0)"));
    ExecSql(QStringLiteral("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_sj, g_lsj) "
                           "values ('G1','盒','69010',10,95,110)"));
    ExecSql(QStringLiteral("update tzb_goods set g_jm='LS' where g_sn='G1'"));

    QString n = NewPosSaleNumber();
    for (const char* code : {"6901", "6901", "6901", "6902"}) n = PosDb::add(n, QString::fromLatin1(code));
    TPosPayment cash40;
    cash40.cash = 40;
    sale1 = PosCheckout(PosDb::sale(n, 33, cash40));

    n = PosDb::add(NewPosSaleNumber(), QStringLiteral("69010"));
    TPosPayment bank;
    bank.bank = 95;
    TPosSaleInput in2 = PosDb::sale(n, 95, bank);
    in2.clerk.clear();
    in2.customer = QStringLiteral("K2");
    // A customer that existed at the sale and was removed from the master data since.
    ExecSql(QStringLiteral("insert into tzb_khxx (kh_sn, kh_name) values ('K2', 'K2')"));
    sale2 = PosCheckout(in2);
    ExecSql(QStringLiteral("delete from tzb_khxx where kh_sn='K2'"));

    ret = InitPosReturn();
    const TPosReturnSale rs = PosLookUpSale(ret, sale1);
    TQuery lines;
    OpenQuery(lines, QStringLiteral("select id, g_sn from tzb_xsthsp where gl_djh=?"), {ret});
    for (; !lines.eof(); lines.next())
      SetPosReturnQty(ret, lines.value(0).toInt(), lines.text(QStringLiteral("g_sn")) == QStringLiteral("G1") ? 2 : 0);
    ExecSql(QStringLiteral("delete from tzb_xsthsp where gl_djh=? and g_sn='G2'"), {ret});
    TPosRefund refund;
    refund.cash = 20;
    ConsentedPosReturn(ret, rs, 20, refund);

    held = NewPosSaleNumber();
    for (const char* code : {"6902", "6902"}) held = PosDb::add(held, QString::fromLatin1(code));
    PosSuspend({held, PosDb::wh(), QStringLiteral("K1"), QStringLiteral("100001"), 6});

    s.CurOperatorName = QStringLiteral("amy2");
    n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6902"));
    TPosPayment wx;
    wx.wechat = 3;
    TPosSaleInput in3 = PosDb::sale(n, 3, wx);
    sale3 = PosCheckout(in3);
    s.CurOperatorName = QStringLiteral("amy");
  }

  TPosxsPeriod period() const { return {today, today}; }
  TPosxsMoments wholeDay() const {
    return {QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today, QTime(23, 59, 59))};
  }
};
