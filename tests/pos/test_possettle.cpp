// A till sale across a year-end settlement: the return the till was taking of it when the books
// were settled is written after the settlement as it would be without it, its till receipt and
// sales document kept for it; a till sale nothing names is settled history.
#include "posfixture.h"

#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "pos/posreturn.h"
#include "shell/settle.h"

namespace possettle {

// The till writes its sales dated now; the fixture moves one back to a day before the cut-off,
// every row it wrote with it (its month row stays where the till made it).
void DateBack(const QString& sale, const QString& day) {
  const QString at = day + QStringLiteral(" 10:00:00");
  ExecSql(QStringLiteral("update tzb_posxsd set pos_xsrq=? where gl_djh=?"), {at, sale});
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_xsrq=? where gl_djh=?"), {at, sale});
  ExecSql(QStringLiteral("update tzb_goodslist set gl_kdrq=? where gl_djh=?"), {at, sale});
  ExecSql(QStringLiteral("update tzb_ysyfk set k_rq=? where gl_djh=?"), {at, sale});
  ExecSql(QStringLiteral("update tzb_xjyh set xj_rq=? where gl_djh=?"), {at, sale});
  for (const char* t : {"tzb_rklist", "tzb_cklist"})
    ExecSql(QStringLiteral("update %1 set gl_kdrq=? where gl_djh=?").arg(QLatin1String(t)), {day, sale});
  // The running figures follow the rows to their new place.
  TQuery q;
  OpenQuery(q, "select distinct g_sn, ck_sn from tzb_goodslist where gl_djh=?", {sale});
  for (const QVariantList& r : q.rows()) RecalcStockRun(r[0].toString(), r[1].toString(), QStringLiteral("2000-01-01"));
  OpenQuery(q, "select distinct xj_kmmc from tzb_xjyh where gl_djh=?", {sale});
  for (const QVariantList& r : q.rows()) RecalcAccountBalances(r[0].toString(), QStringLiteral("2000-01-01"));
  OpenQuery(q, "select distinct k_ghskh, k_type from tzb_ysyfk where gl_djh=?", {sale});
  for (const QVariantList& r : q.rows()) RecalcPartnerBalances(r[0].toString(), r[1].toString(), QStringLiteral("2000-01-01"));
}

QString Checked() {
  LedgerCheckOptions o;
  o.monthRows = false;  // the moved sale's month row is where the till made it
  o.till = false;       // and so is its shift
  return CheckLedgers(o).join('\n');
}

TEST(PosSettled, AReturnUnderWayAtTheTillIsWrittenAfterTheSettlement) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "not settled");
    PosDb db;
    QString n = NewPosSaleNumber();
    for (const char* code : {"6901", "6901", "6901", "6902"}) n = PosDb::add(n, QString::fromLatin1(code));
    TPosPayment paid;
    paid.cash = 33;
    const QString sale = PosCheckout(PosDb::sale(n, 33, paid));
    QString other = NewPosSaleNumber();
    other = PosDb::add(other, QStringLiteral("6901"));
    paid.cash = 10;
    const QString history = PosCheckout(PosDb::sale(other, 10, paid));
    const QString day = QDate::currentDate().addDays(-10).toString(QStringLiteral("yyyy-MM-dd"));
    DateBack(sale, day);
    DateBack(history, day);
    ASSERT_EQ(Checked().toStdString(), "");
    QString number = InitPosReturn();
    const TPosReturnSale s = PosLookUpSale(number, sale);
    if (settled) {
      RunSettlement(QDate::currentDate().addDays(-5), QDate::currentDate());
      EXPECT_EQ(Checked().toStdString(), "");
      EXPECT_EQ(RowCount("tzb_posxsd", "gl_djh=?", {history}), 0);
      EXPECT_THROW(PosLookUpSale(number, history), AppError);
      number = InitPosReturn();
      PosLookUpSale(number, sale);
    }
    TPosRefund pay;
    pay.cash = 100;
    ConsentedPosReturn(number, s, PosReturnRefund(number, sale), pay);
    EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 29);
    EXPECT_DOUBLE_EQ(Num("select -sum(pos_sfje) from tzb_posxsd where gl_djh=?", {number}), 33);
    EXPECT_EQ(Checked().toStdString(), "");
  }
}

// A handover saved before the cut-off stays after the settlement while the receipts of its span
// that nothing names are settled history: the books are sound with the till's checks on.
TEST(PosSettled, AHandoverOfSettledTakingsIsHistoryToo) {
  PosDb db;
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosPayment paid;
  paid.cash = 10;
  const QString sale = PosCheckout(PosDb::sale(n, 10, paid));
  const QString day = QDate::currentDate().addDays(-10).toString(QStringLiteral("yyyy-MM-dd"));
  DateBack(sale, day);
  const QString cashier = QueryScalar(QStringLiteral("select a_name from tzb_posxsd where gl_djh=?"), {sale});
  ExecSql(QStringLiteral("insert into tzb_poshb (a_name, jb_begintime, jb_endtime, jb_xsje, jb_thje, jb_xjje, jb_yhkje, "
                         "jb_wxje, jb_zfbje, jb_czkje, jb_djqje, jb_mlje, jb_zlje, jb_rkje, jb_ckje, jb_yjje) "
                         "values (?, ?, ?, 10, 0, ?, 0, 0, 0, 0, 0, 0, ?, 0, 0, 10)"),
          {cashier, day + QStringLiteral(" 00:00:00"), day + QStringLiteral(" 23:59:59"),
           Num("select pos_xj from tzb_posxsd where gl_djh=?", {sale}), Num("select pos_zlje from tzb_posxsd where gl_djh=?", {sale})});
  LedgerCheckOptions o;
  o.monthRows = false;  // the moved sale's month row is where the till made it
  ASSERT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
  RunSettlement(QDate::currentDate().addDays(-5), QDate::currentDate());
  EXPECT_EQ(RowCount("tzb_posxsd", "gl_djh=?", {sale}), 0);
  EXPECT_EQ(RowCount("tzb_poshb", "1=1", {}), 1);
  EXPECT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
}

}  // namespace possettle
