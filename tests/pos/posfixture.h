#pragma once
// A till on a fixture database: the sales fixture's goods in stock (G1 "螺丝" barcode 6901 at
// 10, G2 "螺母" 6902 at 3), a weighed goods G3 whose barcode 12345 a scale prints, the
// cashier "amy" with a rounding-off allowance of 0.50 and today's date for every sale.
#include <QDate>

#include "ledger/ledgercheck.h"
#include "ledger/poscash.h"
#include "ledger/poshandover.h"
#include "ledger/postingutil.h"
#include "pos/poscheckout.h"
#include "pos/posedit.h"
#include "pos/posentry.h"
#include "pos/posreturn.h"
#include "sales/salesfixture.h"

class PosDb : public SalesDb {
public:
  PosDb() {
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje, a_pos, a_jy, a_jyt) "
                           "values ('100009','amy','100001','',0.5,1,0,0)"));
    addGoods(QStringLiteral("G3"), QStringLiteral("散装大米"), 2);
    ExecSql(QStringLiteral("update tzb_goods set g_sj=4, g_lsj=5, g_sptm='12345', g_jy=0, dw_name='公斤' where g_sn='G3'"));
    openingStock(QStringLiteral("G3"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 100, 2);
    TSessionState& s = Session();
    s.ScanAccumulates = QStringLiteral("1");
    s.ExtraUnitsEnabled = QStringLiteral("1");
    s.SalesTimeToSecond = QStringLiteral("1");
    s.PayDifferenceMode = QStringLiteral("1");
    s.PosPayDecimals = QStringLiteral("2");
  }
  ~PosDb() { PosSupervisor().clear(); }
  static QString wh() { return QStringLiteral("100001"); }
  // The supervisor amy's consent for one action, as her dialog leaves it when the till's window
  // asks it before that action.
  static void consent(TPosConsentFor action) { EXPECT_TRUE(HoldPosConsent(QStringLiteral("amy"), action)); }
  // Adds the single goods a text finds; returns the number the lines carry.
  static QString add(const QString& number, const QString& text) {
    const QList<TPosGoodsRow> rows = PosFindGoods(text, wh());
    EXPECT_EQ(rows.size(), 1) << text.toStdString();
    return rows.isEmpty() ? number : PosAddGoodsLine(number, wh(), rows.first());
  }
  static TPosSaleInput sale(const QString& number, double due, TPosPayment pay) {
    TPosSaleInput in;
    in.number = number;
    in.warehouse = wh();
    in.customer = QStringLiteral("K1");
    in.clerk = QStringLiteral("100001");
    in.note = QStringLiteral(" 早班 ");
    in.due = due;
    in.pay = pay;
    return in;
  }
};

// Goods with a stock row holding qty in the fixture warehouse.
inline void addGoodsWithStock(const char* sn, const char* name, double qty) {
  posting::InsertRow("tzb_goods", {{"g_sn", QString::fromUtf8(sn)}, {"g_name", QString::fromUtf8(name)},
                                   {"dw_name", QStringLiteral("个")}, {"g_zhxs", 1}, {"g_sj", 1}, {"g_jy", 0}});
  ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj) values (?, '100001', ?, ?, 1)"),
          {QString::fromUtf8(sn), qty, qty});
}

// The till's writes as its windows call them: each with the supervisor's consent asked for its
// own action first, and none held afterwards. Tests of the consent itself call the writes bare.
struct PosConsentSpent {
  ~PosConsentSpent() { PosSupervisor().clear(); }
};
inline QString ConsentedPosCash(bool cashIn, double amount, const QString& shown, const QString& cashier = {}) {
  PosConsentSpent spent;
  PosDb::consent(cashIn ? TPosConsentFor::CashIn : TPosConsentFor::CashOut);
  return SavePosCash(cashIn, amount, shown, cashier);
}
inline void ConsentedPosReturn(const QString& number, const TPosReturnSale& sale, double refund, const TPosRefund& pay) {
  PosConsentSpent spent;
  PosDb::consent(TPosConsentFor::Return);
  PosWriteReturn(number, sale, refund, pay);
}
inline void ConsentedPosLineEdit(const TPosLineEdit& e) {
  PosConsentSpent spent;
  PosDb::consent(TPosConsentFor::PriceChange);
  ApplyPosLineEdit(e);
}
